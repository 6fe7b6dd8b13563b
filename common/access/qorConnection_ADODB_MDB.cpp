// The catalog of an MS Access file (Jet 3/4 .mdb, ACE .accdb) through
// libmdb of mdbtools, loaded on first use: its tables with their columns,
// keys and indexes as an OLE DB catalog reports them.
// glib comes first: mdbtools.h includes it inside its extern "C" block,
// where glib's C++ parts cannot be declared.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ADODB.h"

#define MDB_FUNCTIONS(X)                                                                                         \
  X(mdb_open) X(mdb_close) X(mdb_read_catalog) X(mdb_read_table) X(mdb_read_columns) X(mdb_read_indices)        \
  X(mdb_free_tabledef) X(mdb_is_system_table) X(mdb_read_table_by_name) X(mdb_bind_column_by_name)            \
  X(mdb_rewind_table) X(mdb_fetch_row)

namespace qor {

namespace {

struct TLibMDB {
  MDB_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { MDB_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TLibMDB& MDB() { return ClientTable<TLibMDB>("mdbtools library (libmdb)", {"libmdb.so.3", "libmdb.so"}); }

// The OLE DB type code the Jet provider reports for a column type.
int MDBOLEDBType(int aColType) {
  switch (aColType) {
    case MDB_BOOL: return 11;
    case MDB_BYTE: return 17;
    case MDB_INT: return 2;
    case MDB_LONGINT: return 3;
    case MDB_MONEY: return 6;
    case MDB_FLOAT: return 4;
    case MDB_DOUBLE: return 5;
    case MDB_DATETIME: return 7;
    case MDB_BINARY: return 128;
    case MDB_TEXT: return 202;
    case MDB_OLE: return 205;
    case MDB_MEMO: return 203;
    case MDB_REPID: return 72;
    case MDB_NUMERIC: return 131;
    default: return 0;
  }
}

// A table definition freed with its scope.
struct TMDBTable {
  MdbTableDef* Def;
  ~TMDBTable() {
    if (Def) MDB().mdb_free_tabledef(Def);
  }
};

// One row of MSysQueries.
struct TMDBQueryRow {
  int Attribute;
  std::string Name1, Name2, Expression;
  int Flag;
};

std::string MDBBracket(const std::string& aName) { return "[" + aName + "]"; }

// The text of a saved select query from its rows; empty for any other kind.
std::string MDBSelectText(const std::vector<TMDBQueryRow>& aRows) {
  enum : int { kType = 1, kFlags = 3, kTable = 5, kColumn = 6, kJoin = 7, kWhere = 8, kGroup = 9, kHaving = 10,
               kOrder = 11 };
  const auto first = [&](int aAttribute) -> const TMDBQueryRow* {
    for (const TMDBQueryRow& r : aRows)
      if (r.Attribute == aAttribute) return &r;
    return nullptr;
  };
  const auto joined = [&](int aAttribute, const std::function<std::string(const TMDBQueryRow&)>& aText) {
    std::string list;
    for (const TMDBQueryRow& r : aRows)
      if (r.Attribute == aAttribute) list += (list.empty() ? "" : ", ") + aText(r);
    return list;
  };
  const TMDBQueryRow* type = first(kType);
  if (!type || type->Flag != 1) return {};
  std::string text = "SELECT ";
  const int flags = first(kFlags) ? first(kFlags)->Flag : 0;
  if (flags & 2) text += "DISTINCT ";
  if (flags & 8) text += "DISTINCTROW ";
  if ((flags & 16) && !first(kFlags)->Name1.empty()) text += "TOP " + first(kFlags)->Name1 + ((flags & 32) ? " PERCENT " : " ");
  std::string columns = joined(kColumn, [](const TMDBQueryRow& r) {
    return r.Expression + (r.Name1.empty() ? "" : " AS " + MDBBracket(r.Name1));
  });
  if (flags & 1) columns = columns.empty() ? "*" : "*, " + columns;
  text += columns;
  // The tables by the name their joins use (the alias when there is one).
  std::map<std::string, std::string> tables;
  std::vector<std::string> order;
  for (const TMDBQueryRow& r : aRows) {
    if (r.Attribute != kTable) continue;
    const std::string source = r.Name1.empty() ? "(" + r.Expression + ")" : MDBBracket(r.Name1);
    const std::string key = r.Name2.empty() ? r.Name1 : r.Name2;
    tables.emplace(key, source + (r.Name2.empty() ? "" : " AS " + MDBBracket(r.Name2)));
    order.push_back(key);
  }
  std::string from;
  std::set<std::string> used;
  const auto table = [&](const std::string& aKey) {
    used.insert(aKey);
    const auto it = tables.find(aKey);
    return it != tables.end() ? it->second : MDBBracket(aKey);
  };
  for (const TMDBQueryRow& r : aRows) {
    if (r.Attribute != kJoin) continue;
    const char* kind = r.Flag == 2 ? " LEFT JOIN " : r.Flag == 3 ? " RIGHT JOIN " : " INNER JOIN ";
    if (from.empty()) {
      from = table(r.Name1);
      from += kind + table(r.Name2) + " ON " + r.Expression;
    } else {
      const std::string& next = used.contains(r.Name2) ? r.Name1 : r.Name2;
      from = "(" + from + ")" + kind + table(next) + " ON " + r.Expression;
    }
  }
  for (const std::string& key : order)
    if (!used.contains(key)) from += (from.empty() ? "" : ", ") + table(key);
  if (!from.empty()) text += " FROM " + from;
  if (const TMDBQueryRow* w = first(kWhere)) text += " WHERE " + w->Expression;
  if (const std::string g = joined(kGroup, [](const TMDBQueryRow& r) { return r.Expression; }); !g.empty())
    text += " GROUP BY " + g;
  if (const TMDBQueryRow* h = first(kHaving)) text += " HAVING " + h->Expression;
  if (const std::string o = joined(kOrder, [](const TMDBQueryRow& r) {
        return r.Expression + (r.Name1 == "D" || r.Name1 == "d" ? " DESC" : "");
      });
      !o.empty())
    text += " ORDER BY " + o;
  return text;
}

class TMDBCatalog : public TOLEDBCatalog {
 public:
  explicit TMDBCatalog(const std::string& aFileName) {
    fMdb = MDB().mdb_open(aFileName.c_str(), MDB_NOFLAGS);
    if (!fMdb) throw EDatabaseError("Cannot open the MS Access file " + QuotedFile(aFileName));
    if (!MDB().mdb_read_catalog(fMdb, MDB_ANY)) {
      MDB().mdb_close(fMdb);
      throw EDatabaseError("Cannot read the catalog of the MS Access file " + QuotedFile(aFileName));
    }
  }
  ~TMDBCatalog() override { MDB().mdb_close(fMdb); }
  TMDBCatalog(const TMDBCatalog&) = delete;
  TMDBCatalog& operator=(const TMDBCatalog&) = delete;

  std::vector<TOLEDBTable> Tables() override {
    std::vector<TOLEDBTable> tables;
    for (unsigned i = 0; i < fMdb->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(fMdb->catalog, i));
      if (entry->object_type != MDB_TABLE) continue;
      TOLEDBTable t;
      t.Name = entry->object_name;
      t.Type = MDB().mdb_is_system_table(entry) ? "SYSTEM TABLE" : "TABLE";
      fEntries[t.Name] = entry;
      tables.push_back(std::move(t));
    }
    return tables;
  }

  void ReadTable(TOLEDBTable& aTable) override {
    const auto found = fEntries.find(aTable.Name);
    if (found == fEntries.end()) return;
    TMDBTable table{MDB().mdb_read_table(found->second)};
    if (!table.Def) throw EDatabaseError("Cannot read the MS Access table " + aTable.Name);
    MDB().mdb_read_columns(table.Def);
    MDB().mdb_read_indices(table.Def);
    std::vector<std::string> names;
    for (unsigned i = 0; i < table.Def->num_cols; ++i) {
      const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table.Def->columns, i));
      TOLEDBColumn c;
      c.Name = col->name;
      c.TypeCode = MDBOLEDBType(col->col_type);
      // A text column's length is in characters, as the provider counts it.
      if (col->col_type == MDB_TEXT) c.DefinedSize = col->col_size / (fMdb->f->jet_version == MDB_VER_JET3 ? 1 : 2);
      if (col->col_type == MDB_BINARY) c.DefinedSize = col->col_size;
      if (col->col_type == MDB_NUMERIC) {
        c.Precision = col->col_prec;
        c.NumericScale = col->col_scale;
      }
      if (c.TypeCode == 0) c.TypeCode = -col->col_type;
      names.push_back(c.Name);
      aTable.Columns.push_back(std::move(c));
    }
    for (unsigned i = 0; i < table.Def->num_idxs; ++i) {
      const auto* idx = static_cast<const MdbIndex*>(g_ptr_array_index(table.Def->indices, i));
      // The indexes a relationship keeps for its foreign key are no indexes
      // of the table's design.
      if (idx->index_type == 2) continue;
      TOLEDBIndex x;
      x.Name = idx->name;
      x.PrimaryKey = idx->index_type == 1;
      x.Unique = x.PrimaryKey || (idx->flags & MDB_IDX_UNIQUE) != 0;
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        const int n = idx->key_col_num[k];
        if (n >= 1 && static_cast<std::size_t>(n) <= names.size()) x.Columns.push_back(names[static_cast<std::size_t>(n - 1)]);
      }
      aTable.Indexes.push_back(std::move(x));
    }
  }

  // The saved select queries, by name and text: Access keeps a query in the
  // rows of MSysQueries, one a piece (its tables, columns, joins, WHERE ...),
  // from which the text is put together. Action queries are no views, and
  // the queries Access keeps for its forms and reports ("~sq_...") are no
  // objects of the design.
  std::vector<TOLEDBView> Views() override {
    std::map<std::string, std::string> names;  // MSysObjects' Id -> name
    for (const auto& r : ReadRows("MSysObjects", {"Id", "Name", "Type"}))
      if (r[2] == "5" && !r[1].empty() && r[1][0] != '~') names.emplace(r[0], r[1]);
    std::map<std::string, std::vector<TMDBQueryRow>> pieces;
    for (auto& r : ReadRows("MSysQueries", {"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag"}))
      if (names.contains(r[0]))
        pieces[r[0]].push_back({std::atoi(r[1].c_str()), std::move(r[2]), std::move(r[3]), std::move(r[4]),
                                std::atoi(r[5].c_str())});
    std::vector<TOLEDBView> views;
    for (const auto& [id, rows] : pieces)
      if (std::string text = MDBSelectText(rows); !text.empty()) views.push_back({names[id], std::move(text)});
    std::sort(views.begin(), views.end(), [](const TOLEDBView& a, const TOLEDBView& b) { return a.Name < b.Name; });
    return views;
  }

 private:
  static std::string QuotedFile(const std::string& aName) { return "\"" + aName + "\""; }

  // The rows of a table of the file, the named columns as text; none when
  // the table or a column is not there.
  std::vector<std::vector<std::string>> ReadRows(const char* aTable, std::initializer_list<const char*> aColumns) {
    std::vector<std::vector<std::string>> rows;
    TMDBTable table{MDB().mdb_read_table_by_name(fMdb, const_cast<gchar*>(aTable), MDB_ANY)};
    if (!table.Def) return rows;
    MDB().mdb_read_columns(table.Def);
    MDB().mdb_rewind_table(table.Def);
    std::vector<std::vector<char>> buffers(aColumns.size(), std::vector<char>(MDB_BIND_SIZE + 1));
    std::vector<int> lengths(aColumns.size());
    std::size_t i = 0;
    for (const char* column : aColumns) {
      if (MDB().mdb_bind_column_by_name(table.Def, const_cast<gchar*>(column), buffers[i].data(), &lengths[i]) < 0)
        return rows;
      ++i;
    }
    while (MDB().mdb_fetch_row(table.Def)) {
      std::vector<std::string> row;
      for (std::size_t c = 0; c < buffers.size(); ++c)
        row.emplace_back(buffers[c].data(), static_cast<std::size_t>(std::clamp(lengths[c], 0, MDB_BIND_SIZE)));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  MdbHandle* fMdb = nullptr;
  std::map<std::string, MdbCatalogEntry*> fEntries;
};

}  // namespace

std::unique_ptr<TOLEDBCatalog> OpenMSAccessCatalog(const std::string& aFileName) {
  return std::make_unique<TMDBCatalog>(aFileName);
}

}  // namespace qor
