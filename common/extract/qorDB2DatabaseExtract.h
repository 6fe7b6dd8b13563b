// The IBM DB2 live-database extractor: tables with their columns (identity
// and generated ones included), views, procedures by name, triggers,
// indexes and keys, read from the syscat catalog views of every schema but
// the server's own.
#pragma once

#include <string>
#include <vector>

#include "extract/qorCatalogDBExtract.h"
#include "model/kinds/qorComp_Ctr.h"

namespace qor {

class TFldData;

class TDB2DBExtract : public TCatalogDBExtract {
 public:
  TDB2DBExtract();
  std::string ClassName() const override { return "TDB2DBExtract"; }
  std::string ServerCaption() const override { return "IBM DB2"; }

  // The condition that leaves out the catalog and system schemas, for the
  // schema column aColumn.
  static std::string SchemaFilter(const std::string& aColumn);
  // A catalog type name, with its length, precision and scale, into aFld.
  void ResolveType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision, int aScale,
                   bool aNullable);
  // The column names of an index's COLNAMES text ("+ID+NAME").
  static std::vector<std::string> IndexColumns(std::string aColNames);

 protected:
  void ReadServerFacts() override;
  std::array<TCatalogStep, kCatalogSteps> CatalogSteps() override;
  std::unique_ptr<TCustomSQLParser> NewBodyParser() override;
  std::vector<TCustomObjs::TObjList*> ParsedLists() override;
  // A view is parsed under the path the catalog says it was created under.
  void BeforeParse(TDbObj& aObj) override;

 private:
  void ExtractTables();
  void ExtractViews();
  void ExtractProcedures();
  void ExtractTriggers();
  void ExtractIndexes();
  void ExtractKeys(TConstraintType aType);
  void ExtractForeignKeys();
};

}  // namespace qor
