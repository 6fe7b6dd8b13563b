#include "vxTableDataPage.h"

#include <cctype>
#include <memory>

#include "access/qorConnection_ADODB.h"
#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"
#include "access/tabledata/qorTableDataDialect.h"
#include "model/base/qorUtils.h"
#include "qor_DataProfile.h"
#include "vxSQLEditorText.h"

namespace qor {

std::vector<std::string> ParseFieldList(std::string_view aText) {
  std::vector<std::string> list;
  std::size_t start = 0;
  while (start <= aText.size()) {
    std::size_t comma = aText.find(',', start);
    if (comma == std::string_view::npos) comma = aText.size();
    std::string piece = TrimSQLText(aText.substr(start, comma - start));
    if (!piece.empty()) {
      const unsigned char first = static_cast<unsigned char>(piece.front());
      list.push_back(first < 0x80 && std::isalpha(first) ? AnsiUpperCase(piece) : piece);
    }
    start = comma + 1;
  }
  return list;
}

std::string DefaultSelectSQL(const std::string& aQuotedTable, std::string_view aDataFields,
                             std::string_view aKeyFields) {
  std::string fields = TrimSQLText(aDataFields);
  if (fields.empty()) fields = "*";
  return "select " + fields + " from " + aQuotedTable + "\r\norder by " +
         (aKeyFields.empty() ? std::string("1") : std::string(aKeyFields));
}

std::vector<std::string> TableListSQL(TDatabaseType aType) {
  // The type's own catalog query (its table-data record).
  return TableDataDialect(aType).TableList;
}

bool LoadTableList(TQORConnection& aConnection, const TDatabaseData& aAlias, std::vector<std::string>& aNames,
                   std::string& aError) {
  aConnection.SetConnected(false);
  aConnection.SetConnectionType(DefaultConnectionType(aAlias.DatabaseType()));
  aAlias.AssignToConnection(aConnection);
  const std::vector<std::string> sql = TableListSQL(aConnection.DatabaseType());
  // MS Access and custom OLE DB sources have no catalog query of one form:
  // their tables come from the source's own catalog.
  const bool catalog = TableDataDialect(aConnection.DatabaseType()).SourceCatalog;
  if (sql.empty() && !catalog) {
    aError = "Not supported DatabaseType select...";
    return false;
  }
  bool ok = false;
  // The connection's own handler is the page's; the list reports its failure itself.
  TErrorMessageEvent handler = std::move(aConnection.OnErrorMessage);
  try {
    std::string failure;
    aConnection.OnErrorMessage = [&failure](TObject*, const std::string& aText) { failure = aText; };
    aConnection.SetConnected(true);
    aConnection.OnErrorMessage = nullptr;
    if (!aConnection.Connected()) {
      aError = failure.empty() ? "Connection failed" : failure;
    } else if (catalog) {
      aNames.clear();
      if (std::unique_ptr<TOLEDBCatalog> tables = OLEDBCatalogOf(aConnection))
        for (const TOLEDBTable& t : tables->Tables())
          if (t.Type == "TABLE" || (t.Type == "SYSTEM TABLE" && aAlias.AllowSystemTables)) aNames.push_back(t.Name);
      ok = true;
    } else {
      std::unique_ptr<TQORQuery> q = aConnection.CreateQuery();
      if (!q) throw EDatabaseError("Not supported connection kind");
      for (const std::string& line : sql) q->AddSQL(line);
      q->Open();
      aNames.clear();
      const bool pervasive = aConnection.DatabaseType() == TDatabaseType::dbPervasiveSQL;
      for (; !q->Eof(); q->Next())
        aNames.push_back(TrimRight(pervasive ? q->FieldByName("TABLE_NAME").AsString() : q->Fields()[0].AsString()));
      ok = true;
    }
  } catch (const std::exception& e) {
    aError = e.what();
  }
  aConnection.OnErrorMessage = nullptr;
  aConnection.SetConnected(false);
  aConnection.OnErrorMessage = std::move(handler);
  return ok;
}

}  // namespace qor
