// The table-data comparison's record of each database type: the SQL forms
// and catalog spellings its comparison and its update script depend on.
#include "access/tabledata/qorTableDataDialect.h"

#include <array>

#include "access/tabledata/qorTableDataComparer.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

std::string TddNullsLastAsIs(const std::string& aQuoted, const std::string& aTerm) {
  return aTerm == aQuoted ? std::string() : aTerm;
}

std::string TddDeleteAll(const std::string& aTable, const std::string& aCondition) {
  return "DELETE FROM " + aTable + " WHERE " + aCondition;
}

std::string TddHexX(const std::string& aHex) { return "X'" + aHex + "'"; }

// Text as Firebird's isql reads it back: isql drops a carriage return
// before a line end and a NUL ends its statement, so every control
// character but TAB is ASCII_CHAR(n), joined to the quoted runs by "||".
std::string TddFirebirdText(const std::string& aText) {
  std::string r, run;
  const auto join = [&](const std::string& aPart) { r += (r.empty() ? "" : " || ") + aPart; };
  for (const char ch : aText) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 || c == '\t') {
      run += ch;
      continue;
    }
    if (!run.empty()) join(SQLQuotedStr(run, TDatabaseType::dbInterBase));
    run.clear();
    join("ASCII_CHAR(" + std::to_string(c) + ")");
  }
  if (!run.empty() || r.empty()) join(SQLQuotedStr(run, TDatabaseType::dbInterBase));
  return r;
}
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
    // isql without -b goes on after a statement it refuses and commits the
    // rest at the end: told to bail, it stops there and commits nothing.
    aAdd("SET BAIL ON", TStatType::stSet);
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
  // isql takes BLOB values inline (x'...' and text literals), in pieces of
  // at most its statement length; it refuses the side file's markers.
  d.TextLiteral = TddFirebirdText;
  d.SingleFloat = [](const std::string& aValue) { return "CAST(" + aValue + " AS FLOAT)"; };
  d.StatementLimit = 65535;
  // isql opens the transaction by itself.
  d.ScriptCommit = "COMMIT";
  d.Transactions = true;
  d.BlobsInConditions = true;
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
    // TIMESTAMP values were read in UTC (below): the client writes them so.
    aAdd("SET time_zone = '+00:00'", TStatType::stSet);
    // The script's text is UTF-8 (Windows-1252 when written so): the client
    // is told, so that a character beyond three bytes arrives whole.
    if (my.Names.empty() && c.Encode != TqorEncode::encUnicode && c.Encode != TqorEncode::encBigEndianUnicode)
      aAdd(c.Encode == TqorEncode::encANSI ? "SET NAMES latin1" : "SET NAMES utf8mb4", TStatType::stSetNames);
    const std::string& db = c.ConnectionOptions().DatabaseName;
    if (c.ScriptOptions.Connect && !db.empty()) aAdd("USE " + db, TStatType::stConnect);
  };
  // Keys come in the order of their bytes, the order the walk compares
  // them in; keys the collation calls equal (case, trailing spaces) are
  // then different keys, whose DELETE goes first.
  d.TextKeyOrder = [](const std::string& aQuoted, bool) { return "CAST(" + aQuoted + " AS BINARY)"; };
  d.KeysEqualBeyondBytes = true;
  d.SingleFloat = [](const std::string& aValue) { return "CAST(" + aValue + " AS FLOAT)"; };
  // A TIMESTAMP is a moment, shown in the session's zone: both sides read
  // and write it in UTC (an offset, which needs no zone tables), whatever
  // zone the servers or their sessions are in.
  // Under a max_allowed_packet of 1 MB, the smallest a server has had.
  d.ScriptInsertRows = 1000;
  d.ScriptInsertBytes = 512u << 10;
  d.SessionSetup = {"SET time_zone = '+00:00'"};
  d.SessionReset = {"SET time_zone = DEFAULT"};
  d.ScriptBegin = "START TRANSACTION";
  d.ScriptCommit = "COMMIT";
  d.Transactions = true;
  d.BlobsInConditions = true;
  // MySQL sorts NULL first.
  d.NullsLast = [](const std::string& aQuoted, const std::string& aTerm) { return aQuoted + " IS NULL, " + aTerm; };
  d.DeleteOneRow = [](const std::string& aTable, const std::string& aCondition) {
    return "DELETE FROM " + aTable + " WHERE " + aCondition + " LIMIT 1";
  };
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
    aAdd("SET TIME ZONE 'UTC'", TStatType::stSet);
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
  d.SingleFloat = [](const std::string& aValue) { return "CAST(" + aValue + " AS real)"; };
  // json, xml and the types read as their text have no "=" of their own.
  d.MemoConditionColumn = [](const std::string& aQuoted) { return "CAST(" + aQuoted + " AS text)"; };
  // A number literal -0 is the integer 0; the text '-0' a float's -0.
  d.NegativeZero = "'-0'";
  // A timestamp with time zone is read as a moment in UTC and written
  // without an offset: the session reads it in UTC too, whatever zone the
  // server, the database or the role sets.
  d.SessionSetup = {"SET TIME ZONE 'UTC'"};
  d.SessionReset = {"RESET TimeZone"};
  d.ScriptInsertRows = 1000;
  d.ScriptInsertBytes = 1u << 20;
  d.ScriptBegin = "START TRANSACTION";
  d.ScriptCommit = "COMMIT";
  d.Transactions = true;
  d.BlobsInConditions = true;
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
