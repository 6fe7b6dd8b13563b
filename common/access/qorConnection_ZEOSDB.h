// The multi-database connection kind, registered as "ZEOS": one wrapper that
// reaches each server through that server's own client library (libpq for
// PostgreSQL, libmariadb for MySQL and MariaDB, the Firebird client for
// InterBase/Firebird, FreeTDS for MS SQL Server and Sybase ASE). The kind decides only the protocol per database type,
// the MySQL code page and the login prompt; the rest is the library's.
#pragma once

#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/qorDBEngine.h"

namespace qor {

// ---- the data-type class of the columns the servers describe ----------------------

// A PostgreSQL column by its type's OID. Arrays and types the table does not
// know (enumerations, ranges, geometric types, user types) are text.
TFieldType PGFieldType(unsigned aTypeOid);

// A MySQL/MariaDB column as the client library describes it: its protocol
// type (enum_field_types), whether it is UNSIGNED, its character set number
// (63 is binary), its length, and MariaDB's extended type name ("uuid",
// "inet6") or format name ("json"), empty when the server sends none.
TFieldType MySQLFieldType(int aType, bool aUnsigned, unsigned aCharSetNr, unsigned long aLength,
                          std::string_view aExtendedName);

// ---- the client libraries behind the kind -------------------------------------------

// What a driver logs in with.
struct TZEOSLogin {
  std::string HostName;
  int Port = 0;
  std::string Database;
  std::string UserName;
  std::string Password;
  // Seconds to wait for the server to answer a connect.
  int ConnectTimeout = kDefaultConnectTimeout;
  // "name=value" lines of the protocol ("codepage=utf8mb4" for MySQL).
  std::vector<std::string> Properties;
};

// A result set held by the client: its rows are all fetched when the
// statement runs, so that further statements may run on the connection
// while it is read (the extractors query columns while they walk tables).
// A forward result instead reads its rows from a server-side cursor a batch
// at a time as it is walked; further statements may run all the same.
class TZEOSResult {
 public:
  virtual ~TZEOSResult() = default;
  virtual std::size_t RowCount() const = 0;
  // Adds the result's columns to aFields, in order.
  virtual void DefineFields(TFields& aFields) const = 0;
  // The values of a row into the fields DefineFields made.
  virtual void ReadRow(std::size_t aRow, TFields& aFields) const = 0;
  // A forward result has no row count and no rows by number: FetchRow puts
  // its next row into the fields, false past the last.
  virtual bool Forward() const { return false; }
  virtual bool FetchRow(TFields& /*aFields*/) { return false; }
};

// Rows copied into memory as they were fetched (MySQL, Firebird).
class TZEOSRowsResult : public TZEOSResult {
 public:
  struct TColumn {
    std::string Name;
    TFieldType DataType;
    int Size;
  };
  std::vector<TColumn> Columns;
  std::vector<std::vector<TDataValue>> Rows;

  std::size_t RowCount() const override { return Rows.size(); }
  void DefineFields(TFields& aFields) const override;
  void ReadRow(std::size_t aRow, TFields& aFields) const override;
};

// One server's client library. Every failure raises EDatabaseError with the
// library's or the server's text.
class TZEOSDriver {
 public:
  virtual ~TZEOSDriver() = default;
  virtual void Connect(const TZEOSLogin& aLogin) = 0;
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Runs a statement: aSQL with its ":NAME" markers turned into the
  // library's own (when aParamCheck is on or parameters were given) and
  // the values of aParams. The result set, or nullptr for a statement that
  // gives none.
  virtual std::unique_ptr<TZEOSResult> Execute(std::string_view aSQL, bool aParamCheck, const TParams& aParams) = 0;
  // The rows the last Execute of a statement without a result set wrote;
  // -1 where the library cannot tell.
  virtual std::int64_t RowsAffected() const { return -1; }
  // As Execute, for a result walked once forward: a library that can keep
  // it on the server gives a forward result holding about aBatchRows rows
  // at a time; the others fetch it whole.
  virtual std::unique_ptr<TZEOSResult> ExecuteForward(std::string_view aSQL, bool aParamCheck, const TParams& aParams,
                                                      int /*aBatchRows*/) {
    return Execute(aSQL, aParamCheck, aParams);
  }
  // Runs statements without result sets in order, stopping at the first
  // that fails (TQORQuery::ExecBatch); by default one Execute each.
  virtual TQORBatchResult ExecuteBatch(const std::vector<TQORBatchStatement>& aBatch);
};

// The statement text a library receives: the markers of aSQL in its form
// (aMarker of each index), "::" kept where the dialect has casts. Raises
// when the markers and the parameters do not match one to one.
std::string ZEOSServerSQL(std::string_view aSQL, bool aParamCheck, const TParams& aParams,
                          const std::function<std::string(std::size_t)>& aMarker, bool aReduceDoubleColon,
                          bool aBackslashEscapes = false);

// A value in a server's text form, as the field's class holds it: numbers,
// dates and times converted, binary classes kept as bytes. What a class
// cannot hold ("infinity", zero dates, times beyond a day, integers beyond
// 64 bits) stays the server's text.
TDataValue ZEOSValueFromText(TFieldType aType, std::string_view aText);
// The error of a statement whose markers and parameters differ in number.
[[noreturn]] void ZEOSParamCountError(std::size_t aMarkers, std::size_t aGiven);

std::unique_ptr<TZEOSDriver> NewPGDriver();
std::unique_ptr<TZEOSDriver> NewMySQLDriver();
// InterBase/Firebird through the Firebird client, as the "FIB6" kind
// connects (character set and dialect adopted, the database's facts read).
std::unique_ptr<TZEOSDriver> NewFirebirdDriver(TQORCustomConnection& aConnection);
// MS SQL Server ("mssql") or Sybase ASE ("sybase", aSybase) through FreeTDS.
std::unique_ptr<TZEOSDriver> NewTDSDriver(bool aSybase);

// ---- the kind ---------------------------------------------------------------------

class TConnectionZEOS : public TQORAbstractConnection {
 public:
  TConnectionZEOS();
  std::string ClassName() const override { return "TConnectionZEOS"; }

  std::unique_ptr<TQORDatabase> CreateDatabase(TQORCustomConnection& aOwner) override;
  std::unique_ptr<TQORQuery> CreateQuery() override;
};

// The wrapper: the driver of the protocol the facade's database type names,
// chosen again at every connect (the type may change in between), with
// transactions in "read committed" isolation.
class TQORZEOSDatabase : public TQORDatabase {
 public:
  explicit TQORZEOSDatabase(TQORCustomConnection* aConnection) : TQORDatabase(aConnection) {}
  ~TQORZEOSDatabase() override;
  std::string ClassName() const override { return "TQORZEOSDatabase"; }

  bool Connected() const override;
  // Connecting logs in with the facade's DatabaseName (not
  // DBConnectionString), user, password, host and port. A database type
  // without a client library on this platform raises a clear error.
  void SetConnected(bool aValue) override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

  // The protocol and the properties of the last connect ("postgresql",
  // "mysql" with "codepage=...", "firebird"); empty before.
  const std::string& Protocol() const { return fProtocol; }
  const std::vector<std::string>& Properties() const { return fProperties; }
  // The open connection's driver; raises when not connected.
  TZEOSDriver& Driver() const;

 private:
  std::unique_ptr<TZEOSDriver> fDriver;
  std::string fProtocol;
  std::vector<std::string> fProperties;
};

// The query: statements run through the wrapper's driver, result sets are
// read from the rows the driver fetched.
class TQORZEOSQuery : public TQORQuery {
 public:
  std::string ClassName() const override { return "TQORZEOSQuery"; }

  void Open() override;
  void ExecSQL() override;
  std::int64_t RowsAffected() const override { return fRowsAffected; }
  TQORBatchResult ExecBatch(const std::vector<TQORBatchStatement>& aBatch) override;
  void Close() override;
  bool Active() const override { return fResult != nullptr; }
  bool Eof() const override { return !fResult || (fResult->Forward() ? fForwardEnd : fRow >= fResult->RowCount()); }
  void First() override;
  void Next() override;
  void DatabaseGone() override {
    Close();
    TQORQuery::DatabaseGone();
  }

 protected:
  // PostgreSQL numbers its markers ($1, $2 ...) and keeps "::" casts.
  std::string MarkerText(std::size_t aIndex) const override;
  bool ReduceDoubleColon() const override;
  // Our MySQL sessions run without NO_BACKSLASH_ESCAPES.
  bool BackslashEscapes() const override;
  void SQLChanged() override { Close(); }

 private:
  bool IsPostgreSQL() const;
  std::unique_ptr<TZEOSResult> Run(bool aForward);

  std::unique_ptr<TZEOSResult> fResult;
  std::size_t fRow = 0;
  // a forward result walked past its last row
  bool fForwardEnd = false;
  std::int64_t fRowsAffected = -1;
};

}  // namespace qor
