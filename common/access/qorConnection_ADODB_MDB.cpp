// The catalog of an MS Access file (Jet 3/4 .mdb, ACE .accdb) through
// libmdb of mdbtools, loaded on first use: its tables with their columns,
// keys and indexes as an OLE DB catalog reports them. libmdb reads what a
// damaged file holds as if it were whole (a name with a flipped byte, a
// table that vanishes with its catalog page): the file is checked as it is
// read, and a damaged one is refused, since a comparison against a part of
// it would drop the rest from a target.
// glib comes first: mdbtools.h includes it inside its extern "C" block,
// where glib's C++ parts cannot be declared.
#include <glib.h>
#include <mdbtools.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ADODB.h"
#include "model/base/qorUtils.h"

#define MDB_FUNCTIONS(X)                                                                                         \
  X(mdb_open) X(mdb_close) X(mdb_read_catalog) X(mdb_read_table) X(mdb_read_columns) X(mdb_read_indices)        \
  X(mdb_free_tabledef) X(mdb_is_system_table) X(mdb_read_pg) X(mdb_map_find_next) X(mdb_read_table_by_name)      \
  X(mdb_bind_column_by_name) X(mdb_rewind_table) X(mdb_fetch_row)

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

// Why a name read from the file is none the format keeps, or empty. Every
// name is 1 to 64 characters of valid text without control characters; a
// table's or column's name (aStrict) also holds none of . ! [ ] and does
// not begin with a blank, which the engine refuses.
std::string MDBBadName(std::string_view aName, bool aStrict) {
  if (aName.empty()) return "an empty name";
  if (!IsValidUtf8(aName)) return "a name that is no text";
  if (Utf8Length(aName) > 64) return "a name longer than 64 characters";
  for (const char c : aName)
    if (static_cast<unsigned char>(c) < 0x20 || (aStrict && std::strchr(".![]", c)))
      return "a name with a character the format does not allow";
  if (aStrict && aName.front() == ' ') return "a name that begins with a blank";
  return {};
}

// The size a column of a fixed-size type has in the file, -1 for the
// types whose size varies (or is not checked).
int MDBFixedSize(int aColType) {
  switch (aColType) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return -1;
  }
}

// The column types the format has: those above, the complex columns of
// ACE (attachments, lists of values) and the large numbers and extended
// dates of newer versions, which are read by their type code.
bool MDBKnownType(int aColType) { return aColType >= MDB_BOOL && aColType <= 0x14 && aColType != 0x0e; }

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
  explicit TMDBCatalog(const std::string& aFileName) : fFileName(aFileName) {
    fMdb = MDB().mdb_open(aFileName.c_str(), MDB_NOFLAGS);
    if (!fMdb) throw EDatabaseError("Cannot open the MS Access file " + QuotedFile(aFileName));
    try {
      CheckCatalogPages();
      if (!MDB().mdb_read_catalog(fMdb, MDB_ANY))
        throw EDatabaseError("Cannot read the catalog of the MS Access file " + QuotedFile(aFileName));
      CheckCatalog();
    } catch (...) {
      MDB().mdb_close(fMdb);
      throw;
    }
  }
  ~TMDBCatalog() override { MDB().mdb_close(fMdb); }
  TMDBCatalog(const TMDBCatalog&) = delete;
  TMDBCatalog& operator=(const TMDBCatalog&) = delete;

  std::vector<TOLEDBTable> Tables() override {
    std::vector<TOLEDBTable> tables;
    for (unsigned i = 0; i < fMdb->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(fMdb->catalog, i));
      if (!entry || entry->object_type != MDB_TABLE) continue;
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
    CheckDefinitionPage(found->second->table_pg, aTable.Name);
    TMDBTable table{MDB().mdb_read_table(found->second)};
    if (!table.Def) throw EDatabaseError("Cannot read the MS Access table " + aTable.Name);
    MDB().mdb_read_columns(table.Def);
    MDB().mdb_read_indices(table.Def);
    CheckTable(*found->second, *table.Def);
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
    std::set<std::string> plainSelects;        // the Ids whose Flags say "select"
    for (const auto& r : ReadRows("MSysObjects", {"Id", "Name", "Type", "Flags"}))
      if (r[2] == "5" && !r[1].empty() && r[1][0] != '~') {
        names.emplace(r[0], r[1]);
        // The kind bits of a query's Flags (crosstab 16 ... union 128) are
        // clear for a select query.
        if ((std::atoi(r[3].c_str()) & 0xF0) == 0) plainSelects.insert(r[0]);
      }
    std::map<std::string, std::vector<TMDBQueryRow>> pieces;
    for (auto& r : ReadRows("MSysQueries", {"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag"}))
      if (names.contains(r[0]))
        pieces[r[0]].push_back({std::atoi(r[1].c_str()), std::move(r[2]), std::move(r[3]), std::move(r[4]),
                                std::atoi(r[5].c_str())});
    // An .accdb keeps no query-type row (attribute 1) for its queries: the
    // object's Flags tell a select query there.
    for (auto& [id, rows] : pieces)
      if (std::none_of(rows.begin(), rows.end(), [](const TMDBQueryRow& r) { return r.Attribute == 1; }) &&
          plainSelects.contains(id))
        rows.insert(rows.begin(), TMDBQueryRow{1, {}, {}, {}, 1});
    std::vector<TOLEDBView> views;
    for (const auto& [id, rows] : pieces)
      if (std::string text = MDBSelectText(rows); !text.empty()) views.push_back({names[id], std::move(text)});
    std::sort(views.begin(), views.end(), [](const TOLEDBView& a, const TOLEDBView& b) { return a.Name < b.Name; });
    return views;
  }

 private:
  static std::string QuotedFile(const std::string& aName) { return "\"" + aName + "\""; }

  [[noreturn]] void Damaged(const std::string& aWhat) const {
    throw EDatabaseError("The MS Access file " + QuotedFile(fFileName) + " is damaged: " + aWhat);
  }

  // The head of a table's definition page: libmdb reads as many columns
  // and indexes as it says, past the page's end when it lies. A table holds
  // at most 255 columns and 32 indexes (those of its relationships counted
  // twice at most); the physical indexes are among the logical ones.
  void CheckDefinitionPage(unsigned long aPage, const std::string& aTable) {
    const MdbFormatConstants& fmt = *fMdb->fmt;
    if (aPage == 0 || aPage >= PageCount() || MDB().mdb_read_pg(fMdb, aPage) <= 0)
      Damaged("the definition of the table " + aTable + " lies outside the file");
    const unsigned char* page = fMdb->pg_buf;
    const auto int16 = [page](std::size_t aAt) { return static_cast<std::uint32_t>(page[aAt] | page[aAt + 1] << 8); };
    const auto int32 = [int16](std::size_t aAt) { return int16(aAt) | int16(aAt + 2) << 16; };
    const std::uint32_t cols = int16(fmt.tab_num_cols_offset), idxs = int32(fmt.tab_num_idxs_offset),
                        real = int32(fmt.tab_num_ridxs_offset);
    if (page[0] != 0x02) Damaged("the definition page of the table " + aTable + " is no definition page");
    if (cols == 0 || cols > 255 || idxs > 64 || real > idxs)
      Damaged("the definition of the table " + aTable + " counts " + std::to_string(cols) + " columns and " +
              std::to_string(idxs) + " indexes");
  }

  // The pages of the catalog table (MSysObjects, whose definition is page
  // 2) are data pages of that table: libmdb passes over a page whose head
  // says otherwise, and the tables its rows describe would be missing.
  void CheckCatalogPages() {
    CheckDefinitionPage(2, "MSysObjects");
    MdbCatalogEntry objects{};
    objects.mdb = fMdb;
    std::strcpy(objects.object_name, "MSysObjects");
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    TMDBTable table{MDB().mdb_read_table(&objects)};
    if (!table.Def || !table.Def->usage_map) Damaged("the definition of its catalog cannot be read");
    const std::uint64_t pages = PageCount();
    int count = 0;
    for (gint32 pg = MDB().mdb_map_find_next(fMdb, table.Def->usage_map, static_cast<unsigned>(table.Def->map_sz), 0);
         pg > 0; pg = MDB().mdb_map_find_next(fMdb, table.Def->usage_map, static_cast<unsigned>(table.Def->map_sz),
                                              static_cast<guint32>(pg))) {
      if (static_cast<std::uint64_t>(pg) >= pages || MDB().mdb_read_pg(fMdb, static_cast<unsigned long>(pg)) <= 0)
        Damaged("a page of its catalog lies beyond its end");
      const unsigned char* page = fMdb->pg_buf;
      const std::uint32_t owner = static_cast<std::uint32_t>(page[4]) | static_cast<std::uint32_t>(page[5]) << 8 |
                                  static_cast<std::uint32_t>(page[6]) << 16 | static_cast<std::uint32_t>(page[7]) << 24;
      if (page[0] != 0x01 || owner != 2) Damaged("page " + std::to_string(pg) + " of its catalog is no catalog page");
      ++count;
    }
    if (count == 0) Damaged("its catalog has no page");
  }

  // The pages of the file.
  std::uint64_t PageCount() const {
    struct stat sb {};
    const auto size = ::stat(fFileName.c_str(), &sb) == 0 ? static_cast<std::uint64_t>(sb.st_size) : 0;
    const auto page = fMdb->fmt && fMdb->fmt->pg_size > 0 ? static_cast<std::uint64_t>(fMdb->fmt->pg_size) : 4096;
    return size / page;
  }

  // Every table of the catalog has a name the format keeps, one no other
  // table has, and a definition page within the file.
  void CheckCatalog() const {
    const std::uint64_t pages = PageCount();
    std::set<std::string> names;
    for (unsigned i = 0; i < fMdb->num_catalog; ++i) {
      const auto* entry = static_cast<const MdbCatalogEntry*>(g_ptr_array_index(fMdb->catalog, i));
      if (!entry) Damaged("a row of its catalog is missing");
      if (entry->object_type != MDB_TABLE) continue;
      const std::string name = entry->object_name;
      const bool system = MDB().mdb_is_system_table(const_cast<MdbCatalogEntry*>(entry));
      if (const std::string bad = MDBBadName(name, !system); !bad.empty())
        Damaged("its catalog holds a table with " + bad + (name.empty() ? "" : ": " + name));
      if (!names.insert(UpperCase(name)).second) Damaged("its catalog holds the table " + name + " twice");
      if (entry->table_pg == 0 || entry->table_pg >= pages)
        Damaged("the definition of the table " + name + " lies outside the file");
    }
  }

  // A table's columns and indexes as the format keeps them: names it
  // allows, once each; types it has, with the size of their type; column
  // numbers within the table; index keys on its columns. A column's or a
  // property's name that another spelling of it contradicts is a damaged
  // byte: the properties the catalog keeps for each column name one of them.
  void CheckTable(const MdbCatalogEntry& aEntry, const MdbTableDef& aDef) const {
    const std::string table = aEntry.object_name;
    const auto damaged = [&](const std::string& aWhat) { Damaged("the table " + table + " has " + aWhat); };
    if (aDef.num_cols == 0 || !aDef.columns || aDef.columns->len != aDef.num_cols) damaged("no readable columns");
    const bool jet3 = fMdb->f->jet_version == MDB_VER_JET3;
    std::set<std::string> names, exact;
    std::vector<bool> numbers(aDef.num_cols, false);
    const bool system = MDB().mdb_is_system_table(const_cast<MdbCatalogEntry*>(&aEntry));
    for (unsigned i = 0; i < aDef.num_cols; ++i) {
      const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(aDef.columns, i));
      const std::string name = col->name;
      if (const std::string bad = MDBBadName(name, !system); !bad.empty())
        damaged("a column with " + bad + (name.empty() ? "" : ": " + name));
      if (!names.insert(UpperCase(name)).second) damaged("the column " + name + " twice");
      exact.insert(name);
      if (!MDBKnownType(col->col_type)) damaged("the column " + name + " of an unknown type");
      const int fixed = MDBFixedSize(col->col_type);
      const bool sizeOk =
          col->col_type == MDB_TEXT ? col->col_size > 0 && col->col_size <= (jet3 ? 255 : 510) && (jet3 || col->col_size % 2 == 0)
          : col->col_type == MDB_BOOL ? col->col_size == 0 || col->col_size == 1
                                      : fixed < 0 || col->col_size == fixed;
      if (!sizeOk) damaged("the column " + name + " of a size its type cannot have");
      if (col->col_num < 0 || static_cast<unsigned>(col->col_num) >= aDef.num_cols || numbers[static_cast<unsigned>(col->col_num)])
        damaged("the column " + name + " at a place no column can have");
      numbers[static_cast<unsigned>(col->col_num)] = true;
    }
    for (unsigned i = 0; i < aDef.num_idxs && aDef.indices; ++i) {
      const auto* idx = static_cast<const MdbIndex*>(g_ptr_array_index(aDef.indices, i));
      const std::string name = idx->name;
      if (const std::string bad = MDBBadName(name, false); !bad.empty())
        damaged("an index with " + bad + (name.empty() ? "" : ": " + name));
      // The indexes a relationship keeps for its foreign key list no columns.
      if (idx->index_type == 2) continue;
      if (idx->num_keys == 0 || idx->num_keys > MDB_MAX_IDX_COLS) damaged("the index " + name + " without its columns");
      for (unsigned k = 0; k < idx->num_keys; ++k)
        if (idx->key_col_num[k] < 1 || static_cast<unsigned>(idx->key_col_num[k]) > aDef.num_cols)
          damaged("the index " + name + " on a column it does not have");
    }
    if (aEntry.props)
      for (unsigned i = 0; i < aEntry.props->len; ++i) {
        const auto* props = static_cast<const MdbProperties*>(g_ptr_array_index(aEntry.props, i));
        if (props && props->name && !exact.count(props->name))
          damaged(std::string("properties of a column it does not have: ") + props->name);
      }
  }

  std::string fFileName;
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
