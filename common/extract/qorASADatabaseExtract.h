// The Sybase ASA live-database extractor: database options, rules,
// defaults and user data types, tables, publications, views, procedures,
// triggers, indexes, keys, checks and events, read from the SYS tables in
// the forms of the chosen server version (ASA 7, 8 or 9).
#pragma once

#include <string>

#include "extract/qorCatalogDBExtract.h"
#include "model/kinds/qorComp_Ctr.h"

namespace qor {

class TFldData;

class TASADBExtract : public TCatalogDBExtract {
 public:
  TASADBExtract();
  std::string ClassName() const override { return "TASADBExtract"; }
  std::string ServerCaption() const override { return "Sybase ASA"; }

  // A catalog type name (as SYS.SYSDOMAIN spells it), with its length,
  // precision and scale, into aFld.
  void ResolveType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision, int aScale,
                   bool aNullable);

 protected:
  // The readers branch on the connection's server version: it is the
  // version chosen for the model.
  void CopyServerOptionsToConnection() override;
  void ReadServerFacts() override;
  std::array<TCatalogStep, kCatalogSteps> CatalogSteps() override;
  void ReadDependencies() override;
  std::unique_ptr<TCustomSQLParser> NewBodyParser() override;
  std::string ParsePhaseLine() const override { return "Parsing bodys..."; }
  std::vector<TCustomObjs::TObjList*> ParsedLists() override;

 private:
  bool ModelFromASA8() const;
  bool ConnectionASA9() const;

  void ExtractRulesOrDefaults(bool aRules);
  void ExtractUserTypes();
  void ExtractTables();
  void ExtractPublications();
  void ExtractViews();
  void ExtractProcedures();
  void ExtractTriggers();
  void ExtractEvents();
  // qorASADatabaseExtract_Keys.cpp
  void ExtractIndexes();
  void ExtractPrimaryKeys();
  void ExtractUniques();
  void ExtractForeignKeys();
  void ExtractChecks();
  // The index columns of an index or unique constraint into aFlds.
  void ReadIndexColumns(TQORQuery& aQuery, TOwnedNamedList<TFldData>& aFlds, const std::string& aTableId,
                        const std::string& aIndexId);
};

// A constraint name as ASA's catalog gives it: the server's generated names
// (beginning "ASA") go to SysName and leave the constraint unnamed.
void SetASAConstraintName(TCtrData& aCtr, const std::string& aName);

}  // namespace qor
