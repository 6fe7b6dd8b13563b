#include "vxTableDataPage.h"

#include <cctype>
#include <memory>

#include "access/qorConnection_ADODB.h"
#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"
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
  // The page lists tables by a catalog query of each server of its own; the
  // model's readers build whole objects and are too heavy for a list.
  using enum TDatabaseType;
  switch (aType) {
    case dbInterBase:
      return {"select rdb$relation_name NAME\r\nfrom rdb$relations\r\nwhere rdb$relation_name not like 'RDB$%'\r\n"
              "order by rdb$relation_name"};
    case dbSybaseASA:
      return {"select t.table_name, u.user_name\r\nfrom SYS.SYSTABLE T\r\njoin SYS.SYSUSERPERM u on u.user_id = "
              "t.creator\r\nwhere t.table_type in('BASE')\r\nand u.user_name not in ('sys', 'dbo', 'rs_systabgroup', "
              "'sa_debug')\r\norder by u.user_name, t.table_name"};
    case dbMySQL: return {"SHOW TABLES"};
    case dbOracle:
      return {"Select t.table_name, t.tablespace_name,", "t.pct_free, t.pct_used, t.ini_trans, t.max_trans",
              "from user_tables t", "order by t.table_name"};
    case dbMSSQL:
      return {"Select o.name, o.id,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
              "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from sysobjects o", "where o.xtype = 'U '",
              "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name"};
    case dbPostgreSQL:
      // pg_class has had relhastriggers in place of reltriggers since 8.4. A
      // table outside the search path is listed with its schema, as the
      // comparer finds it.
      return {" SELECT case when n.nspname = any (current_schemas(false)) then c.relname"
              " else n.nspname || '.' || c.relname end AS tablename,",
              "        n.nspname AS schemaname, pg_get_userbyid(c.relowner) AS tableowner,",
              "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
              "        c.relhastriggers AS hastriggers, c.oid",
              "   FROM pg_catalog.pg_class c",
              "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
              "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
              "  WHERE c.relkind = 'r' ",
              "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')",
              "  and c.relname not like 'pg_%'",
              "  order by 1"};
    case dbDB2:
      return {"select o.tabname, o.tabschema", " from syscat.tables o",
              " where  (o.tabschema not like 'SYSCAT%' and  o.tabschema not in ('QSYS2', 'SYSFUN', 'SYSIBM', "
              "'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))",
              "and o.type = 'T' ", "order by o.tabname"};
    case dbSybaseASE: return {"Select o.name, o.id", "from sysobjects o", "where o.type = 'U '", "order by o.name"};
    case dbPervasiveSQL: return {"call psp_tables(null, null, 'USER TABLE')"};
    default: return {};
  }
}

bool LoadTableList(TQORConnection& aConnection, const TDatabaseData& aAlias, std::vector<std::string>& aNames,
                   std::string& aError) {
  aConnection.SetConnected(false);
  aConnection.SetConnectionType(DefaultConnectionType(aAlias.DatabaseType()));
  aAlias.AssignToConnection(aConnection);
  const std::vector<std::string> sql = TableListSQL(aConnection.DatabaseType());
  // MS Access and custom OLE DB sources have no catalog query of one form:
  // their tables come from the source's own catalog.
  const bool catalog = aConnection.DatabaseType() == TDatabaseType::dbMSAccess ||
                       aConnection.DatabaseType() == TDatabaseType::dbCustomOLEDB;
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
