// The multi-database connection kind: the protocol per database type, the
// wrapper that holds the driver of the open connection, and the query over it.
// The drivers live in qorConnection_ZEOSDB_PG.cpp, _MySQL.cpp, _IB.cpp and _TDS.cpp.
#include "access/qorConnection_ZEOSDB.h"

#include <charconv>
#include <cstdint>

#include "model/dialects/qorDialect.h"

namespace qor {

// ---- results and marker text ---------------------------------------------------------

void TZEOSRowsResult::DefineFields(TFields& aFields) const {
  for (const TColumn& c : Columns) aFields.Add(c.Name, c.DataType, c.Size);
}

void TZEOSRowsResult::ReadRow(std::size_t aRow, TFields& aFields) const {
  const std::vector<TDataValue>& row = Rows.at(aRow);
  for (std::size_t i = 0; i < row.size(); ++i) aFields[static_cast<int>(i)].MutableValue() = row[i];
}

std::string ZEOSServerSQL(std::string_view aSQL, bool aParamCheck, const TParams& aParams,
                          const std::function<std::string(std::size_t)>& aMarker, bool aReduceDoubleColon,
                          bool aBackslashEscapes) {
  // A text sent unchanged (the script executor's statements) is never scanned:
  // a ":x" in a procedure body is no parameter.
  if (!aParamCheck && aParams.Empty()) return std::string(aSQL);
  std::vector<std::string> names;
  std::string text = ReplaceSQLParams(aSQL, &names, aMarker, aReduceDoubleColon, aBackslashEscapes);
  // A marker in a comment, or parameters of another text: never bind values
  // to the wrong places.
  if (names.size() != static_cast<std::size_t>(aParams.Count()))
    ZEOSParamCountError(names.size(), static_cast<std::size_t>(aParams.Count()));
  return text;
}

void ZEOSParamCountError(std::size_t aMarkers, std::size_t aGiven) {
  throw EDatabaseError("The statement has " + std::to_string(aMarkers) + " parameters, " + std::to_string(aGiven) +
                       " given");
}

TDataValue ZEOSValueFromText(TFieldType aType, std::string_view aText) {
  using enum TFieldType;
  TDataValue value;
  const char* end = aText.data() + aText.size();
  switch (aType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
      std::int64_t v = 0;
      const auto [ptr, ec] = std::from_chars(aText.data(), end, v);
      if (ec == std::errc() && ptr == end) {
        value.SetAsInteger(v);
        return value;
      }
      break;
    }
    case ftFloat: {
      double v = 0;
      const auto [ptr, ec] = std::from_chars(aText.data(), end, v);
      if (ec == std::errc() && ptr == end) {
        value.SetAsFloat(v);
        return value;
      }
      break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      TDateTime v{};
      if (TryStrToDateTime(aText, v)) {
        value.SetAsDateTime(v);
        return value;
      }
      break;
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
      value.SetAsBytes(std::string(aText));
      return value;
    default: break;
  }
  value.SetAsString(std::string(aText));
  return value;
}

// ---- the kind --------------------------------------------------------------------------

TConnectionZEOS::TConnectionZEOS() {
  using enum TDatabaseType;
  DatabaseType = dbMySQL;
  ConnectionType = TconnectionType::cnZEOS;
  fSupportedDatabases = {dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL};
}

std::unique_ptr<TQORDatabase> TConnectionZEOS::CreateDatabase(TQORCustomConnection& aOwner) {
  return std::make_unique<TQORZEOSDatabase>(&aOwner);
}

std::unique_ptr<TQORQuery> TConnectionZEOS::CreateQuery() { return std::make_unique<TQORZEOSQuery>(); }

// ---- the wrapper -----------------------------------------------------------------------

namespace {

// Why a database type cannot connect through this kind here: the dialect's
// own text where its servers' client library is missing on this platform.
std::string NoProtocolText(TDatabaseType aType) {
  const std::string_view text = DialectTraits(aType).NoClientText;
  if (!text.empty()) return std::string(text);
  return "No protocol for this database type in the multi-database connection kind";
}

}  // namespace

TQORZEOSDatabase::~TQORZEOSDatabase() {
  // Queries keep only fetched rows; an open connection goes without events.
  ReleaseQueries();
  if (fDriver) {
    try {
      fDriver->Disconnect();
    } catch (...) {
    }
  }
}

bool TQORZEOSDatabase::Connected() const { return fDriver && fDriver->Connected(); }

TZEOSDriver& TQORZEOSDatabase::Driver() const {
  if (!Connected()) throw EDatabaseError("Database not connected");
  return *fDriver;
}

void TQORZEOSDatabase::SetConnected(bool aValue) {
  if (aValue == Connected()) return;
  if (!aValue) {
    // No explicit commit: an open transaction ends with the connection.
    std::unique_ptr<TZEOSDriver> driver = std::move(fDriver);
    driver->Disconnect();
    return;
  }
  TQORCustomConnection& c = *Connection();
  const TConnectionOptions& o = c.ConnectionOptions();
  fProperties.clear();
  std::unique_ptr<TZEOSDriver> driver;
  // The driver (the client protocol) of each type this kind reaches: a
  // fact of the connection kind, not of the dialect's SQL.
  switch (c.DatabaseType()) {
    case TDatabaseType::dbInterBase:
      fProtocol = "firebird";
      driver = NewFirebirdDriver(c);
      break;
    case TDatabaseType::dbMySQL:
      fProtocol = "mysql";
      if (!c.MySQLServerOptions().Names.empty()) fProperties.push_back("codepage=" + c.MySQLServerOptions().Names);
      driver = NewMySQLDriver();
      break;
    case TDatabaseType::dbPostgreSQL:
      fProtocol = "postgresql";
      driver = NewPGDriver();
      break;
    case TDatabaseType::dbMSSQL:
      fProtocol = "mssql";
      driver = NewTDSDriver(false);
      break;
    case TDatabaseType::dbSybaseASE:
      fProtocol = "sybase";
      driver = NewTDSDriver(true);
      break;
    default:
      fProtocol.clear();
      throw EDatabaseError(NoProtocolText(c.DatabaseType()));
  }
  TZEOSLogin login;
  login.HostName = o.HostName;
  login.Port = o.Port;
  login.Database = o.DatabaseName;
  login.UserName = o.UserName;
  login.Password = o.Password;
  login.ConnectTimeout = c.ConnectTimeout;
  login.Properties = fProperties;
  driver->Connect(login);
  fDriver = std::move(driver);
}

void TQORZEOSDatabase::StartTransaction() { Driver().StartTransaction(); }

void TQORZEOSDatabase::Commit() {
  if (Connected()) fDriver->Commit();
}

void TQORZEOSDatabase::Rollback() {
  if (Connected()) fDriver->Rollback();
}

bool TQORZEOSDatabase::InTransaction() const { return Connected() && fDriver->InTransaction(); }

// ---- the query -------------------------------------------------------------------------

// PostgreSQL's driver numbers its parameter markers ($1, $2): a fact of its
// client protocol, asked by type as the driver is chosen by it.
bool TQORZEOSQuery::IsPostgreSQL() const {
  return Connection && Connection->DatabaseType() == TDatabaseType::dbPostgreSQL;
}

std::string TQORZEOSQuery::MarkerText(std::size_t aIndex) const {
  return IsPostgreSQL() ? "$" + std::to_string(aIndex + 1) : "?";
}

bool TQORZEOSQuery::ReduceDoubleColon() const { return !IsPostgreSQL(); }

bool TQORZEOSQuery::BackslashEscapes() const {
  return Connection && DialectTraits(Connection->DatabaseType()).BackslashEscapes;
}

std::unique_ptr<TZEOSResult> TQORZEOSQuery::Run(bool aForward) {
  auto* db = dynamic_cast<TQORZEOSDatabase*>(&CheckDatabase());
  if (!db) throw EDatabaseError(ClassName() + ": no database connection");
  if (aForward) return db->Driver().ExecuteForward(SQLText(), ParamCheck(), Params(), ForwardBatchRows);
  return db->Driver().Execute(SQLText(), ParamCheck(), Params());
}

void TQORZEOSQuery::Open() {
  Close();
  std::unique_ptr<TZEOSResult> result = Run(ForwardBatchRows > 0);
  if (!result) throw EDatabaseError("The statement gives no result set: run it with ExecSQL");
  fFields.Clear();
  result->DefineFields(fFields);
  fResult = std::move(result);
  First();
}

void TQORZEOSQuery::ExecSQL() {
  Close();
  fRowsAffected = -1;
  Run(false);
  auto* db = dynamic_cast<TQORZEOSDatabase*>(&CheckDatabase());
  fRowsAffected = db ? db->Driver().RowsAffected() : -1;
}

TQORBatchResult TQORZEOSQuery::ExecBatch(const std::vector<TQORBatchStatement>& aBatch) {
  Close();
  fRowsAffected = -1;
  auto* db = dynamic_cast<TQORZEOSDatabase*>(&CheckDatabase());
  if (!db) throw EDatabaseError(ClassName() + ": no database connection");
  return db->Driver().ExecuteBatch(aBatch);
}

TQORBatchResult TZEOSDriver::ExecuteBatch(const std::vector<TQORBatchStatement>& aBatch) {
  TQORBatchResult result;
  for (const TQORBatchStatement& s : aBatch) {
    try {
      Execute(s.SQL, true, s.Params);
      result.Rows.push_back(RowsAffected());
      if (s.ExpectRows >= 0 && RowsAffected() >= 0 && RowsAffected() != s.ExpectRows) break;
    } catch (const std::exception& e) {
      result.Error = e.what();
      break;
    }
  }
  return result;
}

void TQORZEOSQuery::Close() {
  fResult.reset();
  fRow = 0;
  fForwardEnd = false;
}

void TQORZEOSQuery::First() {
  if (fResult && fResult->Forward()) {
    // Open stands on the first row; a forward result cannot go back to it.
    if (fRow > 0 || fForwardEnd) throw EDatabaseError("A result read forward cannot return to its first row");
    fForwardEnd = !fResult->FetchRow(fFields);
    return;
  }
  fRow = 0;
  if (!Eof()) fResult->ReadRow(fRow, fFields);
}

void TQORZEOSQuery::Next() {
  if (Eof()) return;
  ++fRow;
  if (fResult->Forward()) {
    fForwardEnd = !fResult->FetchRow(fFields);
  } else if (!Eof()) {
    fResult->ReadRow(fRow, fFields);
  }
}

}  // namespace qor
