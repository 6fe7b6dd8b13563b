// The catalog of an MS Access file (Jet 3/4 .mdb, ACE .accdb) through
// libmdb of mdbtools, loaded on first use: its tables with their columns,
// keys and indexes as an OLE DB catalog reports them.
// glib comes first: mdbtools.h includes it inside its extern "C" block,
// where glib's C++ parts cannot be declared.
#include <glib.h>
#include <mdbtools.h>

#include <map>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ADODB.h"

#define MDB_FUNCTIONS(X)                                                                                         \
  X(mdb_open) X(mdb_close) X(mdb_read_catalog) X(mdb_read_table) X(mdb_read_columns) X(mdb_read_indices)        \
  X(mdb_free_tabledef) X(mdb_is_system_table)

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

  // Saved queries are not views of the file's design as other servers have
  // them: their text is kept in pieces the reader does not put together.
  std::vector<std::string> Views() override { return {}; }

 private:
  static std::string QuotedFile(const std::string& aName) { return "\"" + aName + "\""; }

  MdbHandle* fMdb = nullptr;
  std::map<std::string, MdbCatalogEntry*> fEntries;
};

}  // namespace

std::unique_ptr<TOLEDBCatalog> OpenMSAccessCatalog(const std::string& aFileName) {
  return std::make_unique<TMDBCatalog>(aFileName);
}

}  // namespace qor
