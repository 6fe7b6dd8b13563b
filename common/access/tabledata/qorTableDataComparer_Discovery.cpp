// The columns of one side's table, read from its database's catalog.
#include <algorithm>

#include "access/qorConnection_ADODB.h"
#include "access/tabledata/qorTableDataComparer.h"
#include "model/base/qorUtils.h"
#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

void TdcCloseEmpty(TQORQuery& aQuery) {
  aQuery.Close();
  aQuery.ClearSQL();
}

void TdcSetLines(TQORQuery& aQuery, std::initializer_list<std::string> aLines) {
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& l : aLines) aQuery.AddSQL(l);
}

// Opens the query and appends the named column of every row, trimmed.
void TdcReadColumn(TQORQuery& aQuery, std::string_view aColumn, std::vector<std::string>& aOut) {
  aQuery.Open();
  for (; !aQuery.Eof(); aQuery.Next()) aOut.push_back(Trim(aQuery.FieldByName(aColumn).AsString()));
  TdcCloseEmpty(aQuery);
}

// Opens the exists query: the first row's value of aColumn, empty when none.
std::string TdcReadFirst(TQORQuery& aQuery, std::string_view aColumn) {
  aQuery.Open();
  std::string r = aQuery.Eof() ? std::string() : Trim(aQuery.FieldByName(aColumn).AsString());
  return r;
}

// One column of a unique key as the catalog lists it, the keys one after
// another and each key's columns in their order.
struct TdcKeyColumn {
  std::string Key;
  bool Primary = false;
  std::string Column;
  bool NotNull = false;
};

// The key that identifies a row: the primary key, else the unique key with
// the fewest columns all NOT NULL (a NULL is never equal in a condition),
// the first such in the catalog's order; empty when there is none.
std::vector<std::string> TdcChooseKey(const std::vector<TdcKeyColumn>& aColumns) {
  std::vector<std::string> best;
  for (std::size_t at = 0; at < aColumns.size();) {
    std::size_t end = at;
    bool notNull = true;
    std::vector<std::string> key;
    for (; end < aColumns.size() && aColumns[end].Key == aColumns[at].Key; ++end) {
      notNull = notNull && aColumns[end].NotNull;
      key.push_back(aColumns[end].Column);
    }
    if (aColumns[at].Primary) return key;
    if (notNull && (best.empty() || key.size() < best.size())) best = std::move(key);
    at = end;
  }
  return best;
}

// Reads the rows of the key query: KEY_NAME, IS_PRIMARY, COLUMN_NAME and
// NOT_NULL (integers 0 or 1) of each key column.
std::vector<std::string> TdcReadKey(TQORQuery& aQuery) {
  std::vector<TdcKeyColumn> columns;
  aQuery.Open();
  for (; !aQuery.Eof(); aQuery.Next())
    columns.push_back({Trim(aQuery.FieldByName("KEY_NAME").AsString()), aQuery.FieldByName("IS_PRIMARY").AsInteger() != 0,
                       Trim(aQuery.FieldByName("COLUMN_NAME").AsString()),
                       aQuery.FieldByName("NOT_NULL").AsInteger() != 0});
  TdcCloseEmpty(aQuery);
  return TdcChooseKey(columns);
}

}  // namespace

bool TCmpTableOptions::GetTableFields(TQORQuery* aQuery) {
  if (!aQuery || !fConnection) return true;
  TdcCloseEmpty(*aQuery);
  switch (TableDataDialect(fConnection->DatabaseType()).NameFold) {
    case TTdcNameFold::UpperUnlessQuoted:
      if (!IBNeedQuote(fTableName, fOwner->IBServerOptions().SQLServerVersion)) fTableName = UpperCase(fTableName);
      break;
    case TTdcNameFold::AsIs: break;
    case TTdcNameFold::Lower: fTableName = LowerCase(fTableName); break;
    case TTdcNameFold::Upper: fTableName = UpperCase(fTableName); break;
  }
  try {
    if (!ReadCatalogColumns(*aQuery)) return false;
  } catch (const std::exception& e) {
    fOwner->DoErrMsg(e.what());
    TdcCloseEmpty(*aQuery);
    return false;
  }
  if (!DropUnwritableColumns(*aQuery)) return false;
  std::string line = fTableName + ":";
  for (const std::string& f : fFlds) line += " " + f;
  fOwner->DoLogNextLine(line);
  return true;
}

// The catalog of each database type is read by its dialect record's reader.
bool TCmpTableOptions::ReadCatalogColumns(TQORQuery& q) {
  return TableDataDialect(fConnection->DatabaseType()).ReadCatalog(*this, q);
}

// Reports the table as missing from the side's database.
bool TTdcCatalog::Missing(TCmpTableOptions& o, TQORQuery& q) {
  TdcCloseEmpty(q);
  o.fOwner->DoErrMsg("Table: " + o.fTableName + " not exists.\r\nDatabase: " +
                     o.fConnection->ConnectionOptions().DatabaseName);
  return false;
}

// Firebird/InterBase: the system tables, ARRAY columns named apart, and the primary or a
// unique key.
bool TTdcCatalog::InterBase(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  if (o.fTableName.empty()) return true;
  TdcSetLines(q, {"Select rdb$relation_name", "from rdb$relations", "where rdb$relation_name = " + quoted});
  if (UpperCase(TdcReadFirst(q, "RDB$RELATION_NAME")) != UpperCase(o.fTableName)) {
    // A name given in lower case that names no table of its own spelling
    // is the server's folded name of an unquoted one.
    if (UpperCase(o.fTableName) == o.fTableName) return Missing(o, q);
    TdcSetLines(q, {"Select rdb$relation_name", "from rdb$relations",
                    "where rdb$relation_name = " + QuotedStr(UpperCase(o.fTableName))});
    if (TdcReadFirst(q, "RDB$RELATION_NAME").empty()) return Missing(o, q);
    o.fTableName = UpperCase(o.fTableName);
  }
  const std::string name = QuotedStr(o.fTableName);
  TdcSetLines(q, {"Select rf.rdb$field_position, rf.rdb$field_name, f.rdb$dimensions", "from rdb$relation_fields rf",
               "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source",
               "where rf.rdb$relation_name = " + name});
  if (o.fOwner->IgnoreComputedFields) q.AddSQL("and f.rdb$computed_blr is Null");
  q.AddSQL("order by rf.rdb$field_position, rf.rdb$field_name");
  q.Open();
  std::string arrays;
  for (; !q.Eof(); q.Next()) {
    const std::string name = Trim(q.FieldByName("RDB$FIELD_NAME").AsString());
    // An ARRAY column is compared by its elements, but no statement can
    // write them: it is named, and it is never a key.
    if (!q.FieldByName("RDB$DIMENSIONS").IsNull() && q.FieldByName("RDB$DIMENSIONS").AsInteger() > 0) {
      arrays += (arrays.empty() ? "" : ", ") + name;
      o.fArrayFlds.push_back(name);
    }
    o.fFlds.push_back(name);
  }
  TdcCloseEmpty(q);
  if (!arrays.empty())
    o.fOwner->DoWrnMsg("ARRAY columns are compared by their elements and never written. Table: " + o.fTableName +
                     " Columns: " + arrays);
  TdcSetLines(q, {"select rc.rdb$constraint_name as key_name,",
                  "  case when rc.rdb$constraint_type = 'PRIMARY KEY' then 1 else 0 end as is_primary,",
                  "  s.rdb$field_name as column_name,",
                  "  case when coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) = 1 then 1 else 0 end as not_null",
                  "from rdb$relation_constraints rc",
                  "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name",
                  "join rdb$relation_fields rf on rf.rdb$relation_name = rc.rdb$relation_name",
                  "  and rf.rdb$field_name = s.rdb$field_name",
                  "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source",
                  "where rc.rdb$relation_name = " + name,
                  "  and rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE')",
                  "order by rc.rdb$constraint_name, s.rdb$field_position"});
  o.fCatalogKey = TdcReadKey(q);
  return true;
}

// SQL Anywhere: SYS.SYSTABLE and SYS.SYSCOLUMN.
bool TTdcCatalog::SybaseASA(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  TdcSetLines(q, {"Select table_name, table_id", "from SYS.SYSTABLE", "where table_name = " + quoted});
  if (TdcReadFirst(q, "TABLE_NAME").empty()) return Missing(o, q);
  const std::string id = q.FieldByName("TABLE_ID").AsString();
  TdcSetLines(q, {"Select c.column_id, c.column_name", "from SYS.SYSCOLUMN c", "where c.table_id = " + id,
               "order by c.column_id, c.column_name"});
  TdcReadColumn(q, "COLUMN_NAME", o.fFlds);
  return true;
}

// MySQL: the table matched without case among SHOW TABLES, its columns from
// an empty SELECT, and its unique keys from information_schema.
bool TTdcCatalog::MySQL(TCmpTableOptions& o, TQORQuery& q) {
  TdcSetLines(q, {"SHOW TABLES"});
  q.Open();
  std::string found;
  for (; !q.Eof(); q.Next()) {
    if (UpperCase(q.Fields()[0].AsString()) == UpperCase(o.fTableName)) {
      found = q.Fields()[0].AsString();
      break;
    }
  }
  if (found.empty()) return Missing(o, q);
  // The column names in order, without reading a row.
  TdcSetLines(q, {"Select * from " + o.QuoteIdent(found) + " where 1 = 0"});
  q.Open();
  for (int i = 0; i < q.Fields().Count(); ++i) o.fFlds.push_back(q.Fields()[i].FieldName);
  TdcCloseEmpty(q);
  // A unique index on a prefix of a column keeps the whole values apart
  // no more than the prefix does: no key.
  TdcSetLines(q, {"select index_name as key_name,",
                  "  case when index_name = 'PRIMARY' then 1 else 0 end as is_primary,",
                  "  column_name as column_name,",
                  "  case when nullable = 'YES' then 0 else 1 end as not_null",
                  "from information_schema.statistics",
                  "where table_schema = database() and table_name = " + QuotedStr(found),
                  "  and non_unique = 0 and column_name is not null",
                  "  and index_name not in (select index_name from information_schema.statistics",
                  "    where table_schema = database() and table_name = " + QuotedStr(found),
                  "      and (sub_part is not null or column_name is null))",
                  "order by index_name, seq_in_index"});
  o.fCatalogKey = TdcReadKey(q);
  return true;
}

// MS SQL Server: sysobjects and syscolumns.
bool TTdcCatalog::MSSQL(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  TdcSetLines(q, {"Select o.id, o.name,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
               "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from sysobjects o", "where o.xtype = 'U '",
               "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "and o.name = " + quoted});
  if (TdcReadFirst(q, "NAME").empty()) return Missing(o, q);
  const std::string id = q.FieldByName("ID").AsString();
  TdcSetLines(q, {"select c.name COLUMN_NAME", "from syscolumns c", "where c.id = " + id, "order by c.colorder"});
  TdcReadColumn(q, "COLUMN_NAME", o.fFlds);
  return true;
}

// ASE: sysobjects and syscolumns.
bool TTdcCatalog::SybaseASE(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  TdcSetLines(q, {"Select o.id, o.name", "from sysobjects o", "where o.type = 'U '", "and o.name = " + quoted});
  if (TdcReadFirst(q, "NAME").empty()) return Missing(o, q);
  const std::string id = q.FieldByName("ID").AsString();
  TdcSetLines(q, {"select c.name COLUMN_NAME", "from syscolumns c", "where c.id = " + id, "order by c.colid"});
  TdcReadColumn(q, "COLUMN_NAME", o.fFlds);
  return true;
}

// Oracle: user_tables and user_tab_columns.
bool TTdcCatalog::Oracle(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  TdcSetLines(q, {"Select t.table_name as name, t.tablespace_name", "from user_tables t",
               "where t.table_name = " + quoted});
  if (TdcReadFirst(q, "NAME").empty()) return Missing(o, q);
  TdcSetLines(q, {"select c.column_name, c.data_type, c.data_length,", "c.data_precision, c.data_scale, c.column_id,",
               "c.character_set_name, c.char_col_decl_length,", "c.char_length, c.Nullable",
               "from user_tab_columns c", "where c.table_name = " + quoted, "order by c.column_id"});
  TdcReadColumn(q, "COLUMN_NAME", o.fFlds);
  return true;
}

// PostgreSQL: pg_class on the search path (or the schema named), pg_attribute,
// and the unique indexes.
bool TTdcCatalog::PostgreSQL(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  // "schema.table" names a table of that schema; a bare name the first
  // table of that name on the search path.
  const std::size_t dot = o.fTableName.find('.');
  const std::string where =
      dot == std::string::npos
          ? "  and n.nspname = any (current_schemas(false)) and c.relname = " + quoted
          : "  and n.nspname = " + QuotedStr(o.fTableName.substr(0, dot)) +
                " and c.relname = " + QuotedStr(o.fTableName.substr(dot + 1));
  TdcSetLines(q, {"SELECT n.nspname AS schemaname, c.relname AS tablename, c.oid", "   FROM pg_catalog.pg_class c",
               "   JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
               "  WHERE c.relkind in ('r', 'p')",
               "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast')", where,
               "  order by array_position(current_schemas(false), n.nspname)"});
  if (TdcReadFirst(q, "TABLENAME").empty()) return Missing(o, q);
  const std::string oid = q.FieldByName("OID").AsString();
  TdcSetLines(q, {"select a.attname AS column_name", "from pg_catalog.pg_attribute a",
               "where a.attrelid = " + oid + " and a.attnum >= 1", "and not a.attisdropped", "order by a.attnum"});
  TdcReadColumn(q, "COLUMN_NAME", o.fFlds);
  // Unique indexes of plain columns over every row (no expression, no
  // WHERE), their key columns only (not those of INCLUDE, which servers
  // before 11 do not have: there every column is a key column).
  TdcSetLines(q, {"select i.indexrelid::regclass::text as key_name,",
                  "  case when i.indisprimary then 1 else 0 end as is_primary,",
                  "  a.attname as column_name, case when a.attnotnull then 1 else 0 end as not_null",
                  "from pg_catalog.pg_index i",
                  "cross join generate_series(0, coalesce((row_to_json(i)->>'indnkeyatts')::int, i.indnatts) - 1) k(n)",
                  "join pg_catalog.pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[k.n]",
                  "where i.indrelid = " + oid + " and i.indisunique and i.indisvalid",
                  "  and i.indpred is null and i.indexprs is null",
                  "order by i.indexrelid, k.n"});
  o.fCatalogKey = TdcReadKey(q);
  return true;
}

// Pervasive.SQL: its catalog procedure.
bool TTdcCatalog::PervasiveSQL(TCmpTableOptions& o, TQORQuery& q) {
  const std::string quoted = QuotedStr(o.fTableName);
  TdcSetLines(q, {"call psp_columns (null, " + quoted + ", null)"});
  TdcReadColumn(q, "COLUMN_NAME", o.fFlds);
  return true;
}

// Paradox and dBASE files: the columns of the table's own rows; every
// non-BLOB column is a key unless keys were given.
bool TTdcCatalog::DesktopFile(TCmpTableOptions& o, TQORQuery& q) {
  TdcSetLines(q, {"Select * from " + o.fTableName});
  q.Open();
  const bool keysEmpty = o.kFlds.empty();
  for (int i = 0; i < q.Fields().Count(); ++i) {
    const TField& f = q.Fields()[i];
    o.fFlds.push_back(UpperCase(f.FieldName));
    if (keysEmpty && !IsBlobKind(f.DataType)) o.kFlds.push_back(UpperCase(f.FieldName));
  }
  TdcCloseEmpty(q);
  return true;
}

// OLE DB sources: the columns of the table of exactly this name.
bool TTdcCatalog::OLEDB(TCmpTableOptions& o, TQORQuery& q) {
  // The source's own catalog (the ODBC catalog functions, or libmdb for
  // an MS Access file): the columns of the table of exactly this name.
  TdcCloseEmpty(q);
  std::unique_ptr<TOLEDBCatalog> catalog = OLEDBCatalogOf(*o.fConnection);
  if (!catalog) return true;
  for (TOLEDBTable& t : catalog->Tables()) {
    if (t.Name != o.fTableName) continue;
    catalog->ReadTable(t);
    for (const TOLEDBColumn& c : t.Columns) o.fFlds.push_back(c.Name);
    return true;
  }
  return Missing(o, q);
}

// Every other type.
bool TTdcCatalog::None(TCmpTableOptions&, TQORQuery&) {
  // No catalog reachable here (DB2): the list stays empty and
  // preparation reports it.
  return true;
}


bool TCmpTableOptions::DropUnwritableColumns(TQORQuery& aQuery) {
  if (fOwner->IncludeBlobs || fFlds.empty()) return true;
  try {
    TdcSetLines(aQuery, {"Select " + FieldList(fFlds) + " from " + QuoteIdent(fTableName) + " where 1 = 0"});
    aQuery.Open();
    for (int i = 0; i < aQuery.Fields().Count(); ++i) {
      const TField& f = aQuery.Fields()[i];
      if (!IsBlobKind(f.DataType)) continue;
      const auto it =
          std::find_if(fFlds.begin(), fFlds.end(), [&](const std::string& s) { return SameText(s, f.FieldName); });
      if (it != fFlds.end()) fFlds.erase(it);
    }
    TdcCloseEmpty(aQuery);
  } catch (const std::exception& e) {
    fOwner->DoErrMsg(std::string(e.what()) + "\r\n" + aQuery.SQLText());
    TdcCloseEmpty(aQuery);
    return false;
  }
  return true;
}

}  // namespace qor
