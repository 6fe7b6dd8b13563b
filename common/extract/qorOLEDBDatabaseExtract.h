// The OLE DB extractor: reads the catalog of a source reached through the
// OLE DB connection kind (an ODBC source, or an MS Access file) into a
// model: its tables with their columns, primary keys and indexes, and its
// views by name. It parses no stored text; foreign keys, unique and check
// constraints and column defaults are not read.
#pragma once

#include <string>

#include "access/qorConnection_ADODB.h"
#include "extract/qorDBExtract.h"
#include "model/kinds/qorComp_Tbl.h"

namespace qor {

// The column type of an OLE DB type code; iftUnknown for a code it does not map.
TDBFieldType OLEDBFieldType(int aTypeCode, bool& aKnown);

class TOLEDBExtract : public TCustomDBExtract {
 public:
  TOLEDBExtract();
  std::string ClassName() const override { return "TOLEDBExtract"; }

  // Taken from the alias; the reader keeps only objects of type TABLE
  // whatever it says.
  bool AllowSystemTables = false;
  // dbAbstract, or dbMSAccess for the MS Access extractor; informative.
  TDatabaseType OLEDBDatabaseType = TDatabaseType::dbAbstract;

  bool ExtractDatabase() override;

 protected:
  void ExtractAll() override;
  // No server version is logged: the source names none.
  void LogDefinedSQLVersion() override {}

 private:
  void ReadTables(TOLEDBCatalog& aCatalog);
  void ReadIndexes(const TOLEDBTable& aTable);
  void ReadViews(TOLEDBCatalog& aCatalog);
};

}  // namespace qor
