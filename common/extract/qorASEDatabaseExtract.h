// The Sybase ASE live-database extractor: the database's facts and options,
// rules, defaults and user data types, tables, views, procedures, triggers,
// indexes and keys, checks, roles, logins and users and their privileges,
// read from the database's system tables; stored texts come from
// syscomments and are read by the ASE parser.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "extract/qorCatalogDBExtract.h"
#include "model/kinds/qorComp_Ctr.h"

namespace qor {

class TFldData;

class TASEDBExtract : public TCatalogDBExtract {
 public:
  TASEDBExtract();
  std::string ClassName() const override { return "TASEDBExtract"; }
  std::string ServerCaption() const override { return "Sybase ASE"; }
  // FreeTDS reaches the server, through either connection kind.
  bool ReachableHere() const override { return true; }

  // A catalog base type name, with its length, precision, scale and
  // nullability, into aFld; a name that is neither a base type nor a user
  // type of the model leaves the column's type as it was.
  void ResolveType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision, int aScale,
                   bool aNullable) const;
  // The database options of sysdatabases' status words.
  static TASEDBOptions DatabaseOptions(std::int64_t aStatus, std::int64_t aStatus2, std::int64_t aStatus3);
  // The privilege of sysprotects' action code; false for a code it does not know.
  static bool PrivilegeOf(int aAction, TGrantPrivilege& aPrivilege);
  // The stored text of a catalog object: its syscomments rows joined in
  // colid order, line breaks made CR LF, outer blanks removed.
  std::string ObjectText(std::int32_t aID);
  // A catalog name in the model's case, as the ASE script reader gives it:
  // upper case unless names are compared case-sensitively.
  std::string NameCase(const std::string& aName) const;

 protected:
  void ReadServerFacts() override;
  std::array<TCatalogStep, kCatalogSteps> CatalogSteps() override;
  void ReadDependencies() override;
  std::unique_ptr<TCustomSQLParser> NewBodyParser() override;
  std::vector<TCustomObjs::TObjList*> ParsedLists() override;

 private:
  // Files aObj (logged under aLogName with ShowFullLog; not logged without
  // one) and remembers it under its catalog id for the dependency step.
  TDbObj* FileWithID(std::unique_ptr<TDbObj> aObj, std::int32_t aID, const std::string* aLogName);
  TDbObj* ObjectByID(std::int32_t aID) const;

  void ExtractRules();
  void ExtractDefaults();
  void ExtractUserTypes();
  void ExtractTables();
  void ExtractViews();
  void ExtractProcedures();
  void ExtractTriggers();
  // qorASEDatabaseExtract_Keys.cpp
  void ExtractIndexes();
  void ExtractKeys(TConstraintType aType);
  void ExtractForeignKeys();
  void ExtractChecks();
  void ExtractRoles();
  void ExtractGrants();
  // The up to sixteen columns of an index or key row into aFlds.
  void ReadKeyColumns(TQORQuery& aQuery, TOwnedNamedList<TFldData>& aFlds);

  // The objects filed in this run by their catalog id (the first filed wins).
  std::unordered_map<std::int32_t, TDbObj*> fByID;
};

}  // namespace qor
