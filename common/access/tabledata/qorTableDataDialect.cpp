// The table-data comparison's record of each database type: the SQL forms
// and catalog spellings its comparison and its update script depend on.
#include "access/tabledata/qorTableDataDialect.h"

#include <array>

#include "access/tabledata/qorTableDataComparer.h"

namespace qor {

namespace {

std::string TddNullsLastAsIs(const std::string& aQuoted, const std::string& aTerm) {
  return aTerm == aQuoted ? std::string() : aTerm;
}

std::string TddDeleteAll(const std::string& aTable, const std::string& aCondition) {
  return "DELETE FROM " + aTable + " WHERE " + aCondition;
}

std::string TddHexX(const std::string& aHex) { return "X'" + aHex + "'"; }
std::string TddHex0x(const std::string& aHex) { return "0x" + aHex; }

TTableDataDialect TddGeneric() {
  TTableDataDialect d;
  d.TextKeyOrder = [](const std::string&, bool) { return std::string(); };
  d.NullsLast = TddNullsLastAsIs;
  d.DeleteOneRow = TddDeleteAll;
  d.BinaryLiteral = TddHexX;
  d.ReadCatalog = TTdcCatalog::None;
  d.ScriptHeader = [](const TTableDataComparer&, const TTdcAddStatement&) {};
  return d;
}

TTableDataDialect TddInterBase() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::InterBase;
  d.TableList = {"select rdb$relation_name NAME\r\nfrom rdb$relations\r\nwhere rdb$relation_name not like 'RDB$%'\r\n"
                 "order by rdb$relation_name"};
  d.ScriptHeader = [](const TTableDataComparer& c, const TTdcAddStatement& aAdd) {
    const TIBServerOptions& ib = c.IBServerOptions();
    if (c.ScriptOptions.DBCharSet && !ib.DBCharSetDef(c.Encode).empty()) aAdd(ib.DBCharSetDef(c.Encode), TStatType::stCharSet);
    if (c.ScriptOptions.SQLDialect && !ib.SQLDialectDef().empty()) aAdd(ib.SQLDialectDef(), TStatType::stSqlDialect);
    if (c.ScriptOptions.Connect) aAdd(ib.ConnectDatabaseDef(c.ConnectionOptions()), TStatType::stConnect);
  };
  d.TextKeyOrder = [](const std::string& aQuoted, bool aIgnoreCase) {
    return aIgnoreCase ? "upper(" + aQuoted + ")" : aQuoted;
  };
  // Firebird sorts NULL first; the walk takes NULL for the greatest value.
  d.NullsLast = [](const std::string&, const std::string& aTerm) { return aTerm + " NULLS LAST"; };
  d.DeleteOneRow = [](const std::string& aTable, const std::string& aCondition) {
    return "DELETE FROM " + aTable + " WHERE " + aCondition + " ROWS 1";
  };
  d.BooleanWords = true;
  d.BlobSideFile = true;
  d.HeadConnect = d.HeadCharSet = d.HeadDialect = true;
  d.NameFold = TTdcNameFold::UpperUnlessQuoted;
  return d;
}

TTableDataDialect TddSybaseASA() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::SybaseASA;
  d.TableList = {"select t.table_name, u.user_name\r\nfrom SYS.SYSTABLE T\r\njoin SYS.SYSUSERPERM u on u.user_id = "
                 "t.creator\r\nwhere t.table_type in('BASE')\r\n"
                 "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', "
                 "'sa_debug')\r\norder by u.user_name, t.table_name"};
  d.BinaryLiteral = TddHex0x;
  d.BlobsAsBytes = true;
  d.IsoDates = true;
  return d;
}

TTableDataDialect TddMySQL() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::MySQL;
  d.TableList = {"SHOW TABLES"};
  d.ScriptHeader = [](const TTableDataComparer& c, const TTdcAddStatement& aAdd) {
    const TMySQLServerOptions& my = c.MySQLServerOptions();
    if (c.ScriptOptions.DBCharSet && !my.CharSet.empty()) aAdd("SET CHARACTER SET " + my.CharSet, TStatType::stCharSet);
    if (c.ScriptOptions.DBCharSet && !my.Names.empty()) aAdd("SET NAMES " + my.Names, TStatType::stSetNames);
    // The literals are written with backslash escapes: the client running
    // the script reads them so whatever the server's own sql_mode says
    // (NO_BACKSLASH_ESCAPES would end a literal at an escaped quote).
    aAdd(TMySQLServerOptions::kSessionSqlMode, TStatType::stSet);
    const std::string& db = c.ConnectionOptions().DatabaseName;
    if (c.ScriptOptions.Connect && !db.empty()) aAdd("USE " + db, TStatType::stConnect);
  };
  d.TextKeyOrder = [](const std::string& aQuoted, bool) { return "CAST(UPPER(" + aQuoted + ") AS BINARY)"; };
  // MySQL sorts NULL first.
  d.NullsLast = [](const std::string& aQuoted, const std::string& aTerm) { return aQuoted + " IS NULL, " + aTerm; };
  d.DeleteOneRow = [](const std::string& aTable, const std::string& aCondition) {
    return "DELETE FROM " + aTable + " WHERE " + aCondition + " LIMIT 1";
  };
  d.KeysIgnoreCase = true;
  d.HeadConnect = d.HeadCharSet = true;
  // MySQL reads only the ISO order.
  d.IsoDates = true;
  d.NameFold = TTdcNameFold::AsIs;
  return d;
}

TTableDataDialect TddOracle() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::Oracle;
  d.TableList = {"Select t.table_name, t.tablespace_name,", "t.pct_free, t.pct_used, t.ini_trans, t.max_trans",
                 "from user_tables t", "order by t.table_name"};
  d.DeleteOneRow = [](const std::string& aTable, const std::string& aCondition) {
    return "DELETE FROM " + aTable + " WHERE " + aCondition + " AND ROWNUM = 1";
  };
  d.BinaryLiteral = [](const std::string& aHex) { return "HEXTORAW('" + aHex + "')"; };
  d.IsoDates = true;
  return d;
}

TTableDataDialect TddMSSQL() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::MSSQL;
  d.TableList = {"Select o.name, o.id,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                 "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from sysobjects o", "where o.xtype = 'U '",
                 "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name"};
  d.ScriptHeader = [](const TTableDataComparer& c, const TTdcAddStatement& aAdd) {
    const std::string& db = c.ConnectionOptions().DatabaseName;
    if (c.ScriptOptions.Connect && !db.empty()) aAdd("USE " + db, TStatType::stConnect);
  };
  d.DeleteOneRow = [](const std::string& aTable, const std::string& aCondition) {
    return "DELETE TOP (1) FROM " + aTable + " WHERE " + aCondition;
  };
  d.HeadConnect = true;
  d.BinaryLiteral = TddHex0x;
  d.BlobsAsBytes = true;
  d.IsoDates = true;
  return d;
}

TTableDataDialect TddPostgreSQL() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::PostgreSQL;
  // pg_class has had relhastriggers in place of reltriggers since 8.4. A
  // table outside the search path is listed with its schema, as the
  // comparer finds it.
  d.TableList = {" SELECT case when n.nspname = any (current_schemas(false)) then c.relname"
                 " else n.nspname || '.' || c.relname end AS tablename,",
                 "        n.nspname AS schemaname, pg_get_userbyid(c.relowner) AS tableowner,",
                 "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
                 "        c.relhastriggers AS hastriggers, c.oid",
                 "   FROM pg_catalog.pg_class c",
                 "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
                 "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
                 // a partitioned table's rows are those of all its partitions
                 "  WHERE c.relkind in ('r', 'p') ",
                 "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')",
                 "  and c.relname not like 'pg_%'",
                 "  order by 1"};
  // The literals keep their backslashes as they are (a bytea's "\x"
  // included): a server with standard_conforming_strings off would read
  // them as escapes, and an escaped quote would run the rest as SQL.
  d.ScriptHeader = [](const TTableDataComparer&, const TTdcAddStatement& aAdd) {
    aAdd("SET standard_conforming_strings = on", TStatType::stSet);
  };
  d.TextKeyOrder = [](const std::string& aQuoted, bool aIgnoreCase) {
    return (aIgnoreCase ? "upper(" + aQuoted + ")" : aQuoted) + " COLLATE \"C\"";
  };
  // ctid picks one of the equal rows.
  d.DeleteOneRow = [](const std::string& aTable, const std::string& aCondition) {
    return "DELETE FROM " + aTable + " WHERE ctid = (SELECT ctid FROM " + aTable + " WHERE " + aCondition +
           " LIMIT 1)";
  };
  d.BinaryLiteral = [](const std::string& aHex) { return "'\\x" + aHex + "'::bytea"; };
  d.ServerCursor = true;
  d.IsoDates = true;
  d.BooleanWords = true;
  d.SchemaQualifiedTable = true;
  d.NameFold = TTdcNameFold::Lower;
  return d;
}

TTableDataDialect TddSybaseASE() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::SybaseASE;
  d.TableList = {"Select o.name, o.id", "from sysobjects o", "where o.type = 'U '", "order by o.name"};
  d.BinaryLiteral = TddHex0x;
  d.BlobsAsBytes = true;
  d.IsoDates = true;
  return d;
}

TTableDataDialect TddDB2() {
  TTableDataDialect d = TddGeneric();
  d.TableList = {"select o.tabname, o.tabschema", " from syscat.tables o",
                 " where  (o.tabschema not like 'SYSCAT%' and  o.tabschema not in ('QSYS2', 'SYSFUN', 'SYSIBM', "
                 "'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))",
                 "and o.type = 'T' ", "order by o.tabname"};
  return d;
}

// Paradox and dBASE tables are files read whole.
TTableDataDialect TddDesktopFile() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::DesktopFile;
  return d;
}

TTableDataDialect TddParadox() {
  TTableDataDialect d = TddDesktopFile();
  d.BlobsAsBytes = true;
  return d;
}

// An OLE DB catalog names a table as it was created, and is searched for
// that name exactly.
TTableDataDialect TddOLEDB() {
  TTableDataDialect d = TddGeneric();
  d.ReadCatalog = TTdcCatalog::OLEDB;
  d.SourceCatalog = true;
  d.NameFold = TTdcNameFold::AsIs;
  return d;
}

}  // namespace

const TTableDataDialect& TableDataDialect(TDatabaseType aType) {
  using enum TDatabaseType;
  static const std::array<TTableDataDialect, EnumTraits<TDatabaseType>::Count> kRecords = [] {
    std::array<TTableDataDialect, EnumTraits<TDatabaseType>::Count> r;
    r.fill(TddGeneric());
    const auto set = [&](TDatabaseType aType, const TTableDataDialect& aRecord) {
      r[static_cast<std::size_t>(aType)] = aRecord;
    };
    set(dbInterBase, TddInterBase());
    set(dbSybaseASA, TddSybaseASA());
    set(dbMySQL, TddMySQL());
    set(dbOracle, TddOracle());
    set(dbMSSQL, TddMSSQL());
    set(dbPostgreSQL, TddPostgreSQL());
    set(dbDB2, TddDB2());
    set(dbSybaseASE, TddSybaseASE());
    set(dbPervasiveSQL, [] {
      TTableDataDialect d = TddGeneric();
      d.ReadCatalog = TTdcCatalog::PervasiveSQL;
      d.TableList = {"call psp_tables(null, null, 'USER TABLE')"};
      return d;
    }());
    set(dbParadox, TddParadox());
    set(dbDBASE, TddDesktopFile());
    set(dbMSAccess, TddOLEDB());
    set(dbCustomOLEDB, TddOLEDB());
    return r;
  }();
  return kRecords[static_cast<std::size_t>(aType)];
}

}  // namespace qor
