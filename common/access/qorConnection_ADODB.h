// The OLE DB connection kind, registered as "ADO". Its connection strings
// keep the OLE DB providers' form (they are what a user knows and what the
// aliases store); on this platform the kind stands on unixODBC: the string is
// translated into an ODBC connection string and opened through the driver
// manager, loaded on first use. MS Access files are read with libmdb
// (mdbtools). The catalog the OLE DB extractors read (tables, columns with
// their OLE DB type codes, keys and indexes, views) comes from the ODBC
// catalog functions, or for an MS Access file from libmdb.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/qorDBEngine.h"

namespace qor {

// ---- connection strings -------------------------------------------------------------

// The OLE DB provider's connection string of a database type; aHidePassword
// writes the password as asterisks (for a log line).
std::string GetADOConnectionString(TDatabaseType aDatabaseType, const std::string& aServer, const std::string& aDatabase,
                                   const std::string& aUser, const std::string& aPassword, bool aWindowsAuthentication,
                                   bool aHidePassword, std::int32_t aPort, TQORProtocol aProtocol);

// A value as an ODBC connection string takes it: in braces, "}" doubled,
// when it holds ";", "{", "}" or "=" or begins or ends with a blank.
std::string ODBCValue(std::string_view aValue);

// The ODBC connection string of an OLE DB one: the provider becomes the
// ODBC driver that reaches the same server (SQLOLEDB and Sybase ASE through
// FreeTDS, PostgreSQL through psqlODBC), its keywords the driver's. A string
// without a Provider keyword (an ODBC string, "DSN=...", "Driver=...") is
// already ODBC and passes unchanged; a provider this platform has no driver
// for names itself as the driver, and the driver manager refuses it.
std::string ODBCConnectionString(std::string_view aOLEDBString);

// The ODBC connection string a connection's options give when they hold no
// connection string of their own: the provider's string translated, with
// the password added as an ODBC value (so that ";" or "}" in it stay inside).
std::string ODBCConnectionStringOf(TDatabaseType aDatabaseType, const TConnectionOptions& aOptions);

// aConnectionString with the value of each password keyword ("Password",
// "PWD") replaced by asterisks.
std::string HidePasswordInConnectionString(std::string_view aConnectionString);

// For an MS Access alias, the file a connection string or database name
// names ("Data Source=" or "DBQ=", or the whole text when it is no
// keyword list); empty when none.
std::string MSAccessFileName(std::string_view aConnectionString);

// ---- the catalog the OLE DB extractors read ------------------------------------------

struct TOLEDBColumn {
  std::string Name;
  // The OLE DB type code (DBTYPE_...); 0 when the source's type has none.
  int TypeCode = 0;
  std::int64_t DefinedSize = 0;
  int Precision = 0;
  int NumericScale = 0;
  // The source refuses NULL in the column (what the ODBC catalog says).
  bool Required = false;
};

struct TOLEDBIndex {
  std::string Name;
  bool PrimaryKey = false;
  bool Unique = false;
  bool Clustered = false;
  std::vector<std::string> Columns;
};

struct TOLEDBTable {
  std::string Name;
  // "TABLE", "VIEW", "SYSTEM TABLE", "LINK" ...
  std::string Type;
  std::vector<TOLEDBColumn> Columns;
  std::vector<TOLEDBIndex> Indexes;
};

struct TOLEDBView {
  std::string Name;
  // The view's query (its command text); empty when the source gives none.
  std::string Text;
};

class TOLEDBCatalog {
 public:
  virtual ~TOLEDBCatalog() = default;
  // Every table of the source with its type; columns and indexes are read
  // by ReadTable, for the tables the reader keeps.
  virtual std::vector<TOLEDBTable> Tables() = 0;
  virtual void ReadTable(TOLEDBTable& aTable) = 0;
  virtual std::vector<TOLEDBView> Views() = 0;
};

// An MS Access file's catalog through libmdb; raises EDatabaseError when the
// library or the file cannot be had.
std::unique_ptr<TOLEDBCatalog> OpenMSAccessCatalog(const std::string& aFileName);

// The OLE DB type code of an ODBC SQL data type (SQL_VARCHAR ...); 0 when none.
int OLEDBTypeOfODBC(int aSQLType);

// ---- the ODBC connection under the kind ---------------------------------------------------

class TODBCConnection;

// An open ODBC connection (environment and connection handles); every
// failure raises EDatabaseError with the driver's diagnostics.
class TODBCLink {
 public:
  TODBCLink();
  ~TODBCLink();
  TODBCLink(const TODBCLink&) = delete;
  TODBCLink& operator=(const TODBCLink&) = delete;

  // Opens with an ODBC connection string; aTimeout in seconds (0: none).
  void Open(const std::string& aConnectionString, int aTimeout);
  // Adopts a connection handle (SQLHDBC) opened by someone else: it is not
  // freed here, only used.
  void Adopt(void* aConnectionHandle);
  void Close();
  bool Connected() const { return fDbc != nullptr && fOpen; }
  void* Handle() const { return fDbc; }

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return fInTransaction; }

  std::unique_ptr<TOLEDBCatalog> Catalog();

 private:
  friend class TQORADOQuery;
  void* fEnv = nullptr;
  void* fDbc = nullptr;
  bool fOwned = true;
  bool fOpen = false;
  bool fInTransaction = false;
  // The driver takes and gives 8-bit text only (found at its first refusal
  // of UTF-16).
  bool fNarrow = false;
};

// ---- the kind ---------------------------------------------------------------------

class TConnectionADO : public TQORAbstractConnection {
 public:
  TConnectionADO();
  std::string ClassName() const override { return "TConnectionADO"; }

  std::unique_ptr<TQORDatabase> CreateDatabase(TQORCustomConnection& aOwner) override;
  std::unique_ptr<TQORQuery> CreateQuery() override;
};

// The wrapper: an ODBC connection, or for an MS Access file the file itself
// (its catalog read through libmdb, its rows through the MDBTools ODBC
// driver, opened at the first query), with transactions in "read committed"
// isolation.
class TQORADODatabase : public TQORDatabase {
 public:
  explicit TQORADODatabase(TQORCustomConnection* aConnection) : TQORDatabase(aConnection) {}
  ~TQORADODatabase() override;
  std::string ClassName() const override { return "TQORADODatabase"; }

  bool Connected() const override;
  void SetConnected(bool aValue) override;
  void StartTransaction() override { fLink.StartTransaction(); }
  void Commit() override { fLink.Commit(); }
  void Rollback() override { fLink.Rollback(); }
  bool InTransaction() const override { return fLink.InTransaction(); }

  TODBCLink& Link() { return fLink; }
  // The link queries run on: for an MS Access file the MDBTools driver's
  // over the file, opened on first use; raises when closed.
  TODBCLink& QueryLink();
  // An MS Access file is open: its driver answers SELECT without ORDER BY,
  // so its rows are ordered by the program.
  bool OrdersRowsInProgram() const { return !fAccessFile.empty(); }
  // The catalog of the open source; raises when closed.
  std::unique_ptr<TOLEDBCatalog> Catalog();

 private:
  TODBCLink fLink;
  // The MS Access file open in place of an ODBC connection; empty otherwise.
  std::string fAccessFile;
};

// A query over an ODBC connection: prepared, its markers counted by the
// driver and checked against the parameters before anything runs, its rows
// fetched whole.
class TQORADOQuery : public TQORQuery {
 public:
  TQORADOQuery();
  ~TQORADOQuery() override;
  std::string ClassName() const override { return "TQORADOQuery"; }

  // The link of a TQORConnectionADO, used in place of a wrapper's.
  TODBCLink* ExternalLink = nullptr;

  void Open() override;
  void ExecSQL() override;
  void Close() override;
  bool Active() const override { return fActive; }
  bool Eof() const override { return !fActive || fRow >= fRows.size(); }
  void First() override;
  void Next() override;
  void DatabaseGone() override {
    Close();
    TQORQuery::DatabaseGone();
  }

 protected:
  void SQLChanged() override { Close(); }

 private:
  TODBCLink& Link() const;
  // Runs the statement; true when it gave a result set (its rows read).
  bool Run();
  void ShowRow();

  bool fActive = false;
  std::vector<std::vector<TDataValue>> fRows;
  std::size_t fRow = 0;
};

// A connection over an ODBC connection handle someone else opened (the
// counterpart of an OLE DB connection component given to it): no kind is
// selected, the handle is used as it is, and transactions are the owner's.
class TQORConnectionADO : public TQORCustomConnection {
 public:
  TQORConnectionADO();
  ~TQORConnectionADO() override;
  std::string ClassName() const override { return "TQORConnectionADO"; }

  // The ODBC connection handle (SQLHDBC), not owned; nullptr releases it.
  void* Connection() const { return fHandle; }
  void SetConnection(void* aHandle);
  TODBCLink* Link() { return fHandle ? &fLink : nullptr; }

  TDatabaseSetType SupportedDatabases() const override;
  // Open and closed over the handle's own connection, which stays its
  // owner's: closing here neither disconnects nor frees it.
  bool Connected() const override { return fHandle != nullptr && fActive; }
  void SetConnected(bool aValue) override;
  std::unique_ptr<TQORQuery> CreateQuery() override;
  // No database is created over a handle: reports failure.
  bool CreateDatabase() override;
  void ReConnect(const std::string& aCharSet) override;

 private:
  void* fHandle = nullptr;
  bool fActive = false;
  TODBCLink fLink;
};

// The catalog under a connection of the OLE DB kind: a facade's wrapper's or
// a TQORConnectionADO's; nullptr when the connection has neither.
std::unique_ptr<TOLEDBCatalog> OLEDBCatalogOf(TQORCustomConnection& aConnection);
bool HasOLEDBSource(TQORCustomConnection& aConnection);
// The connection's source answers no ORDER BY (an MS Access file read
// through the MDBTools driver): its rows are read unordered and ordered by
// the caller.
bool OrdersRowsInProgram(const TQORCustomConnection& aConnection);
// The ODBC connection strings of the MDBTools driver over an MS Access
// file: by the driver's registered name, then by its library's path.
std::vector<std::string> MSAccessODBCStrings(const std::string& aFileName);

}  // namespace qor
