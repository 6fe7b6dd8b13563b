// The multi-database kind's MySQL/MariaDB driver, on libmariadb.
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cstdint>
#include <cstring>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ZEOSDB.h"
#include "model/base/qorDBOptions.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// The client library's functions this kind calls, loaded on first use.
#define SORVANE_LIBMARIADB_FUNCTIONS(X) \
  X(mariadb_field_attr) \
  X(mysql_affected_rows) \
  X(mysql_close) \
  X(mysql_commit) \
  X(mysql_errno) \
  X(mysql_error) \
  X(mysql_fetch_fields) \
  X(mysql_fetch_lengths) \
  X(mysql_fetch_row) \
  X(mysql_field_count) \
  X(mysql_free_result) \
  X(mysql_init) \
  X(mysql_more_results) \
  X(mysql_next_result) \
  X(mysql_num_fields) \
  X(mysql_num_rows) \
  X(mysql_optionsv) \
  X(mysql_real_connect) \
  X(mysql_real_query) \
  X(mysql_rollback) \
  X(mysql_stmt_affected_rows) \
  X(mysql_stmt_attr_set) \
  X(mysql_stmt_bind_param) \
  X(mysql_stmt_bind_result) \
  X(mysql_stmt_close) \
  X(mysql_stmt_error) \
  X(mysql_stmt_execute) \
  X(mysql_stmt_fetch) \
  X(mysql_stmt_fetch_column) \
  X(mysql_stmt_init) \
  X(mysql_stmt_more_results) \
  X(mysql_stmt_next_result) \
  X(mysql_stmt_param_count) \
  X(mysql_stmt_prepare) \
  X(mysql_stmt_result_metadata) \
  X(mysql_stmt_store_result) \
  X(mysql_store_result)

// Runs SQL on a MySQL or MariaDB server through a table of client library functions, and turns
// what comes back into typed columns and values. Text without parameters goes through the text
// protocol, and text with parameters is prepared and run with bound values. A forward read leaves
// a server cursor open and hands out one row at a time. The buffered and cursor paths describe
// columns and convert values with the same helpers. Connect has to succeed before a statement can
// run. Failures are thrown as EDatabaseError, while a batch reports them in its result.
struct TLibMariaDB {
  SORVANE_LIBMARIADB_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { SORVANE_LIBMARIADB_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TLibMariaDB& MariaDB() { return ClientTable<TLibMariaDB>("MySQL/MariaDB client library", {"libmariadb.so.3", "libmariadb.so"}); }

// The character set number a column carries when it holds bytes, not text. BLOB and TEXT share
// their protocol types, as do BINARY and CHAR, so this number is what tells them apart.
constexpr unsigned kBinaryCharSet = 63;

}  // namespace

// Picks the field class wide enough for the column's whole range, so signedness matters as well as
// the protocol type. The extended name, where the server sends one, takes precedence over both.
TFieldType MySQLFieldType(int aType, bool aUnsigned, unsigned aCharSetNr, unsigned long aLength,
                          std::string_view aExtendedName) {
  using enum TFieldType;
  // These names are tested before the protocol type, which would class such a column as plain text
  // or bytes.
  if (SameText(aExtendedName, "uuid")) return ftGuid;
  if (SameText(aExtendedName, "json")) return ftMemo;
  const bool binary = aCharSetNr == kBinaryCharSet;
  switch (aType) {
    case MYSQL_TYPE_TINY: return ftSmallint;  // BOOLEAN is TINYINT(1): a number
    // An unsigned SMALLINT reaches 65535, past the 32767 a signed 16-bit value holds, so it moves
    // up one class.
    case MYSQL_TYPE_SHORT: return aUnsigned ? ftInteger : ftSmallint;
    case MYSQL_TYPE_INT24: return ftInteger;
    // An unsigned INT reaches 4294967295, which needs more than a signed 32-bit value.
    case MYSQL_TYPE_LONG: return aUnsigned ? ftLargeint : ftInteger;
    case MYSQL_TYPE_LONGLONG: return ftLargeint;
    case MYSQL_TYPE_YEAR: return ftSmallint;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return ftBCD;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return ftFloat;
    // The length of a BIT column is its number of bits: BIT(1) becomes a Boolean, BIT(8) an
    // integer.
    case MYSQL_TYPE_BIT: return aLength == 1 ? ftBoolean : ftLargeint;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return ftDate;
    case MYSQL_TYPE_TIME: return ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return ftDateTime;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING: return binary ? ftVarBytes : ftString;
    case MYSQL_TYPE_STRING: return binary ? ftBytes : ftFixedChar;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB: return binary ? ftBlob : ftMemo;
    case MYSQL_TYPE_JSON: return ftMemo;
    case MYSQL_TYPE_GEOMETRY: return ftBlob;
    default: break;  // ENUM, SET, NULL
  }
  return ftString;
}

namespace {

// The library gives an empty string when it has no message, so a fixed text stands in and the
// exception is not blank.
std::string ErrorText(MYSQL* aConn) {
  const char* text = MariaDB().mysql_error(aConn);
  return text && *text ? std::string(text) : std::string("MySQL error");
}

// Prepared statements keep their error on their own handle, so it is read from there and before
// the handle is closed.
std::string StmtErrorText(MYSQL_STMT* aStmt) {
  const char* text = MariaDB().mysql_stmt_error(aStmt);
  return text && *text ? std::string(text) : std::string("MySQL error");
}

// Describes one column from the library's metadata. The names are copied, so the column outlives
// the result it was read from.
TZEOSRowsResult::TColumn ColumnOf(const MYSQL_FIELD& aField) {
  // The library hands the name back as a pointer and a length, and the length is what bounds the
  // copy. The data type name is tried first, and the format name only when there is none.
  MARIADB_CONST_STRING name{};
  std::string extended;
  if (MariaDB().mariadb_field_attr(&name, &aField, MARIADB_FIELD_ATTR_DATA_TYPE_NAME) == 0 && name.length)
    extended.assign(name.str, name.length);
  else if (MariaDB().mariadb_field_attr(&name, &aField, MARIADB_FIELD_ATTR_FORMAT_NAME) == 0 && name.length)
    extended.assign(name.str, name.length);
  // ENUM and SET columns are described as CHAR with a flag.
  int protocolType = aField.type;
  // Restoring the real type sends ENUM and SET to the default case, hence ftString. Left as CHAR
  // they would become ftFixedChar or ftBytes.
  if (aField.flags & ENUM_FLAG) protocolType = MYSQL_TYPE_ENUM;
  if (aField.flags & SET_FLAG) protocolType = MYSQL_TYPE_SET;
  const TFieldType type =
      MySQLFieldType(protocolType, (aField.flags & UNSIGNED_FLAG) != 0, aField.charsetnr, aField.length, extended);
  using enum TFieldType;
  // Only text and byte classes with a declared length carry the server's length as their size.
  // FLOAT and DOUBLE both map to ftFloat, so the size tells them apart: 4 for FLOAT, 0 for DOUBLE.
  const bool sized = type == ftString || type == ftFixedChar || type == ftBytes || type == ftVarBytes;
  // A FLOAT column is a single-precision value: its size says so.
  const int size = sized ? static_cast<int>(aField.length) : (protocolType == MYSQL_TYPE_FLOAT ? 4 : 0);
  return {std::string(aField.name, aField.name_length), type, size};
}

// A value of the text form, as the column's class holds it.
TDataValue ValueOf(const TZEOSRowsResult::TColumn& aColumn, int aType, const char* aData, unsigned long aLength) {
  using enum TFieldType;
  // The length is taken from the library because a value may hold zero bytes.
  const std::string_view text(aData, aLength);
  if (aType != MYSQL_TYPE_BIT || aColumn.DataType == ftString) return ZEOSValueFromText(aColumn.DataType, text);
  // BIT values come as their bytes, most significant first.
  std::uint64_t bits = 0;
  // Bytes 01 02 give 1 * 256 + 2 = 258. The cast to unsigned char stops a byte such as 0x80 from
  // being sign-extended and setting the high bits.
  for (char c : text) bits = (bits << 8) | static_cast<unsigned char>(c);
  TDataValue value;
  if (aColumn.DataType == ftBoolean) {
    value.SetAsBoolean(bits != 0);
  } else {
    value.SetAsInteger(static_cast<std::int64_t>(bits));
  }
  return value;
}

// Lets a smart pointer free a stored result on every way out, exceptions included. The pointer
// does not call it for null, which is what a statement without rows gives.
struct TMySQLResultFree {
  void operator()(MYSQL_RES* r) const { MariaDB().mysql_free_result(r); }
};
using TMySQLResultPtr = std::unique_ptr<MYSQL_RES, TMySQLResultFree>;

// Closing the statement also gives up its pending rows and its cursor on the server.
struct TMySQLStmtClose {
  void operator()(MYSQL_STMT* s) const { MariaDB().mysql_stmt_close(s); }
};
using TMySQLStmtPtr = std::unique_ptr<MYSQL_STMT, TMySQLStmtClose>;

// A parameter's value in the binary protocol, and the storage it points to.
struct TBoundParam {
  std::string Data;
  long long Integer = 0;
  double Float = 0;
  signed char Boolean = 0;
  MYSQL_TIME Time{};
  unsigned long Length = 0;
};

// Fills aBind with pointers into aStore, so aStore must neither move nor die before the statement
// has executed. Callers size both vectors up front and do not resize them.
void BindParam(const TDataValue& aValue, TBoundParam& aStore, MYSQL_BIND& aBind) {
  // The cleared structure means "signed" and "not null" to the library, so the branches below set
  // only what differs.
  std::memset(&aBind, 0, sizeof aBind);
  if (aValue.IsNull()) {
    // The type alone says NULL, so no buffer is needed.
    aBind.buffer_type = MYSQL_TYPE_NULL;
  } else if (aValue.IsInteger()) {
    aStore.Integer = aValue.AsInt64();
    aBind.buffer_type = MYSQL_TYPE_LONGLONG;
    aBind.buffer = &aStore.Integer;
  } else if (aValue.IsFloat()) {
    aStore.Float = aValue.AsFloat();
    aBind.buffer_type = MYSQL_TYPE_DOUBLE;
    aBind.buffer = &aStore.Float;
  } else if (aValue.IsBoolean()) {
    aStore.Boolean = aValue.AsBoolean() ? 1 : 0;
    aBind.buffer_type = MYSQL_TYPE_TINY;
    aBind.buffer = &aStore.Boolean;
  } else if (aValue.IsDateTime()) {
    using namespace std::chrono;
    const TDateTime dt = aValue.AsDateTime();
    // Rounding down, not toward zero, keeps the time of day from going negative before 1970. For
    // 1969-12-31 18:00, which is 6 hours before the epoch, it gives 1969-12-31 and 18:00.
    const auto day = floor<days>(dt);
    const year_month_day ymd{day};
    const hh_mm_ss<microseconds> tod{dt - day};
    aStore.Time.year = static_cast<unsigned>(static_cast<int>(ymd.year()));
    aStore.Time.month = static_cast<unsigned>(ymd.month());
    aStore.Time.day = static_cast<unsigned>(ymd.day());
    aStore.Time.hour = static_cast<unsigned>(tod.hours().count());
    aStore.Time.minute = static_cast<unsigned>(tod.minutes().count());
    aStore.Time.second = static_cast<unsigned>(tod.seconds().count());
    // The fraction is in microseconds, so a quarter of a second is 250000.
    aStore.Time.second_part = static_cast<unsigned long>(tod.subseconds().count());
    aStore.Time.time_type = MYSQL_TIMESTAMP_DATETIME;
    aBind.buffer_type = MYSQL_TYPE_DATETIME;
    aBind.buffer = &aStore.Time;
  } else {
    // Text and bytes alike go unchanged; bytes as a BLOB.
    aStore.Data = aValue.AsBytes();
    aStore.Length = static_cast<unsigned long>(aStore.Data.size());
    aBind.buffer_type = aValue.IsBytes() ? MYSQL_TYPE_LONG_BLOB : MYSQL_TYPE_STRING;
    aBind.buffer = aStore.Data.data();
    aBind.buffer_length = aStore.Length;
    aBind.length = &aStore.Length;
  }
}

// The rows of an executed prepared statement, every column read as its
// text (numbers and dates converted by the library) into a buffer that
// grows when a value does not fit.
class TMySQLStmtRows {
 public:
  // Describes the columns and binds one text buffer to each. The metadata is needed only during
  // construction, but the statement and aColumns are kept by pointer and reference and must
  // outlive this object.
  TMySQLStmtRows(MYSQL_STMT* aStmt, MYSQL_RES* aMeta, std::vector<TZEOSRowsResult::TColumn>& aColumns)
      : fStmt(aStmt), fCols(MariaDB().mysql_num_fields(aMeta)), fColumns(aColumns) {
    const MYSQL_FIELD* fields = MariaDB().mysql_fetch_fields(aMeta);
    for (unsigned i = 0; i < fCols; ++i) {
      aColumns.push_back(ColumnOf(fields[i]));
      fTypes.push_back(fields[i].type);
    }
    // Each vector gets its final size before the loop takes addresses from it. A later resize
    // would leave the library writing through stale pointers.
    fOut.resize(fCols);
    // These 64 bytes serve short values. A longer one is read into a string of its own in Fetch,
    // and this buffer keeps its size.
    fBuffers.assign(fCols, std::string(64, '\0'));
    fLengths.assign(fCols, 0);
    fNulls.assign(fCols, 0);
    fErrors.assign(fCols, 0);
    for (unsigned i = 0; i < fCols; ++i) {
      std::memset(&fOut[i], 0, sizeof fOut[i]);
      fOut[i].buffer_type = MYSQL_TYPE_STRING;
      fOut[i].buffer = fBuffers[i].data();
      fOut[i].buffer_length = static_cast<unsigned long>(fBuffers[i].size());
      fOut[i].length = &fLengths[i];
      fOut[i].is_null = &fNulls[i];
      fOut[i].error = &fErrors[i];
    }
    if (MariaDB().mysql_stmt_bind_result(aStmt, fOut.data()) != 0) throw EDatabaseError(StmtErrorText(aStmt));
  }

  // The next row's values; false past the last.
  bool Fetch(std::vector<TDataValue>& aValues) {
    const int rc = MariaDB().mysql_stmt_fetch(fStmt);
    if (rc == MYSQL_NO_DATA) return false;
    // Truncation is expected here: it means that some value is longer than its buffer, and the
    // loop below reads that value again.
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) throw EDatabaseError(StmtErrorText(fStmt));
    // Resets every value first, so a NULL column, skipped below, does not keep the value of the
    // row before.
    aValues.assign(fCols, TDataValue());
    for (unsigned i = 0; i < fCols; ++i) {
      if (fNulls[i]) continue;
      // The library reports the full length even when it cut the value. A text of 200 bytes gives
      // 200 > 64 and is fetched again whole, while one of exactly 64 is used from the buffer.
      if (fLengths[i] > fOut[i].buffer_length) {
        std::string whole(fLengths[i], '\0');
        MYSQL_BIND one{};
        unsigned long length = 0;
        one.buffer_type = MYSQL_TYPE_STRING;
        one.buffer = whole.data();
        one.buffer_length = fLengths[i];
        one.length = &length;
        // Reads the column again from offset 0. It works on the current row only, so it has to run
        // before the next mysql_stmt_fetch.
        if (MariaDB().mysql_stmt_fetch_column(fStmt, &one, i, 0) != 0) throw EDatabaseError(StmtErrorText(fStmt));
        aValues[i] = ValueOf(fColumns[i], fTypes[i], whole.data(), fLengths[i]);
      } else {
        aValues[i] = ValueOf(fColumns[i], fTypes[i], fBuffers[i].data(), fLengths[i]);
      }
    }
    return true;
  }

 private:
  MYSQL_STMT* fStmt;
  unsigned fCols;
  // Belongs to the result being built, which the constructor fills and Fetch reads for each
  // value's class.
  std::vector<TZEOSRowsResult::TColumn>& fColumns;
  // The protocol types, kept because ValueOf must recognise BIT, which the field class alone does
  // not show.
  std::vector<int> fTypes;
  std::vector<MYSQL_BIND> fOut;
  std::vector<std::string> fBuffers;
  std::vector<unsigned long> fLengths;
  std::vector<my_bool> fNulls, fErrors;
};

// A result on a server-side read-only cursor: the client holds the
// library's prefetched batch and the current row, never the whole set.
class TMySQLCursorResult : public TZEOSResult {
 public:
  // Takes over a statement that has already been executed. If the constructor throws, the members
  // built so far still close the statement and free the metadata.
  explicit TMySQLCursorResult(TMySQLStmtPtr aStmt) : fStmt(std::move(aStmt)) {
    fMeta.reset(MariaDB().mysql_stmt_result_metadata(fStmt.get()));
    if (!fMeta) throw EDatabaseError("The statement gives no result set: run it with ExecSQL");
    fRows = std::make_unique<TMySQLStmtRows>(fStmt.get(), fMeta.get(), fColumns);
  }
  // The row count is not known while walking forward. Rows come through FetchRow, and ReadRow
  // leaves the fields untouched.
  std::size_t RowCount() const override { return 0; }
  void DefineFields(TFields& aFields) const override {
    for (const TZEOSRowsResult::TColumn& c : fColumns) aFields.Add(c.Name, c.DataType, c.Size);
  }
  void ReadRow(std::size_t /*aRow*/, TFields& /*aFields*/) const override {}
  bool Forward() const override { return true; }
  // Values are assigned by position, so aFields must have the columns in the order DefineFields
  // added them.
  bool FetchRow(TFields& aFields) override {
    if (!fRows->Fetch(fValues)) return false;
    for (std::size_t i = 0; i < fValues.size(); ++i) aFields[static_cast<int>(i)].MutableValue() = std::move(fValues[i]);
    return true;
  }

 private:
  // Members are destroyed from last to first, so the row reader goes before the columns it refers
  // to and the statement it reads from, which is closed last.
  TMySQLStmtPtr fStmt;
  TMySQLResultPtr fMeta;
  std::vector<TZEOSRowsResult::TColumn> fColumns;
  std::unique_ptr<TMySQLStmtRows> fRows;
  std::vector<TDataValue> fValues;
};

// Owns one connection handle and the state that goes with it: whether a transaction was started
// here and how many rows the last statement affected.
class TMySQLDriver : public TZEOSDriver {
 public:
  ~TMySQLDriver() override { Disconnect(); }

  void Connect(const TZEOSLogin& aLogin) override {
    // The handle is kept in the member from the start, so that Disconnect can release it when a
    // later step fails.
    fConn = MariaDB().mysql_init(nullptr);
    if (!fConn) throw EDatabaseError("Out of memory connecting to MySQL");
    // The code page the connection talks in: "codepage=" of the properties,
    // else UTF-8, which our strings hold.
    std::string codePage = "utf8mb4";
    for (const std::string& p : aLogin.Properties)
      if (StartsText("codepage=", p)) codePage = p.substr(9);
    // Options take effect only when set before mysql_real_connect.
    MariaDB().mysql_optionsv(fConn, MYSQL_SET_CHARSET_NAME, codePage.c_str());
    // A server that accepts the connection but never answers is given up.
    const unsigned timeout = static_cast<unsigned>(aLogin.ConnectTimeout);
    MariaDB().mysql_optionsv(fConn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // A null host lets the library use the local server, and a null database connects without
    // selecting one.
    const char* host = aLogin.HostName.empty() ? nullptr : aLogin.HostName.c_str();
    const char* db = aLogin.Database.empty() ? nullptr : aLogin.Database.c_str();
    // CALL of a procedure gives a status result after its own: read them all.
    if (!MariaDB().mysql_real_connect(fConn, host, aLogin.UserName.c_str(), aLogin.Password.c_str(), db,
                            static_cast<unsigned>(aLogin.Port), nullptr, CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
      // The message is copied first because closing the connection frees the text it points to.
      const std::string text = ErrorText(fConn);
      Disconnect();
      throw EDatabaseError(text);
    }
    // A session that could not be set up is closed again, so that Connect does not leave a
    // connection with other isolation or SQL mode rules than callers expect.
    try {
      Command("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
      Command(TMySQLServerOptions::kSessionSqlMode);
    } catch (...) {
      Disconnect();
      throw;
    }
  }

  // May be called repeatedly, since the handle is null afterwards. The server rolls back a
  // transaction still open when the connection closes, so the flag is cleared too.
  void Disconnect() override {
    if (fConn) MariaDB().mysql_close(fConn);
    fConn = nullptr;
    fInTransaction = false;
  }

  // False too once the last call found the server gone: nothing more can
  // run on this connection (the library reconnects never).
  bool Connected() const override {
    if (!fConn) return false;
    // This reads the stored code of the last call and sends nothing, so a connection lost while
    // idle still counts as connected until a call fails.
    switch (MariaDB().mysql_errno(fConn)) {
      case CR_SERVER_GONE_ERROR:
      case CR_SERVER_LOST:
      case CR_SERVER_LOST_EXTENDED:
      case ER_SERVER_SHUTDOWN:
      case ER_CONNECTION_KILLED: return false;
      default: return true;
    }
  }

  void StartTransaction() override {
    // Starts do not nest: a second one is ignored, and a single Commit or Rollback ends the
    // transaction.
    if (fInTransaction) return;
    Command("START TRANSACTION");
    // Set only once the server has accepted the command, so a failed start leaves no transaction
    // to end.
    fInTransaction = true;
  }

  void Commit() override {
    if (!fInTransaction) return;
    // Cleared before the call, so after a failed commit the driver counts itself outside a
    // transaction and a following Rollback sends nothing.
    fInTransaction = false;
    if (MariaDB().mysql_commit(fConn) != 0) throw EDatabaseError(ErrorText(fConn));
  }

  void Rollback() override {
    if (!fInTransaction) return;
    fInTransaction = false;
    if (MariaDB().mysql_rollback(fConn) != 0) throw EDatabaseError(ErrorText(fConn));
  }

  bool InTransaction() const override { return fInTransaction; }

  // Returns the rows, or null for a statement that gives none, whose count is then in
  // RowsAffected.
  std::unique_ptr<TZEOSResult> Execute(std::string_view aSQL, bool aParamCheck, const TParams& aParams) override {
    if (!fConn) throw EDatabaseError("Database not connected");
    const std::string text =
        ZEOSServerSQL(aSQL, aParamCheck, aParams, [](std::size_t) { return std::string("?"); }, true, true);
    // Reset before running, so a failed statement or a query does not show the count of the one
    // before.
    fRowsAffected = -1;
    if (aParams.Empty()) return Query(text);
    return Prepared(text, aParams);
  }

  // With CLIENT_FOUND_ROWS an UPDATE counts the rows it matched, also those
  // it left as they were: a row found is a row written.
  std::int64_t RowsAffected() const override { return fRowsAffected; }

  // A text that repeats is prepared once and executed with each
  // statement's values: one round trip a statement instead of three.
  TQORBatchResult ExecuteBatch(const std::vector<TQORBatchStatement>& aBatch) override {
    if (!fConn) throw EDatabaseError("Database not connected");
    TQORBatchResult result;
    TMySQLStmtPtr stmt;
    // Points at the SQL text of the statement now prepared. It points into aBatch, which stays
    // unchanged throughout.
    const std::string* prepared = nullptr;
    for (const TQORBatchStatement& s : aBatch) {
      try {
        fRowsAffected = -1;
        if (s.Params.Empty()) {
          Execute(s.SQL, true, s.Params);
          result.Rows.push_back(fRowsAffected);
          // The count is stored before stopping, so the caller can see the mismatch: with 1 row
          // expected and 0 affected, Rows ends in 0 and Error stays empty. A negative ExpectRows
          // turns the check off.
          if (s.ExpectRows >= 0 && fRowsAffected >= 0 && fRowsAffected != s.ExpectRows) break;
          continue;
        }
        const std::size_t n = static_cast<std::size_t>(s.Params.Count());
        // Only the latest text is remembered, so the order A, A, B, A prepares three times.
        // Grouping equal texts saves round trips.
        if (!prepared || *prepared != s.SQL) {
          prepared = nullptr;
          const std::string text =
              ZEOSServerSQL(s.SQL, true, s.Params, [](std::size_t) { return std::string("?"); }, true, true);
          stmt.reset(MariaDB().mysql_stmt_init(fConn));
          if (!stmt) throw EDatabaseError(ErrorText(fConn));
          if (MariaDB().mysql_stmt_prepare(stmt.get(), text.data(), text.size()) != 0)
            throw EDatabaseError(StmtErrorText(stmt.get()));
          if (MariaDB().mysql_stmt_param_count(stmt.get()) != n)
            ZEOSParamCountError(MariaDB().mysql_stmt_param_count(stmt.get()), n);
          prepared = &s.SQL;
        }
        // The storage is new for each statement, so its addresses must be bound again even when
        // the prepared text is reused.
        std::vector<TBoundParam> store(n);
        std::vector<MYSQL_BIND> binds(n);
        for (std::size_t i = 0; i < n; ++i) BindParam(s.Params.ValueAt(static_cast<int>(i)).Value(), store[i], binds[i]);
        if (MariaDB().mysql_stmt_bind_param(stmt.get(), binds.data()) != 0 ||
            MariaDB().mysql_stmt_execute(stmt.get()) != 0)
          throw EDatabaseError(StmtErrorText(stmt.get()));
        // Read before the loop below, as moving to a further result replaces the count.
        fRowsAffected = static_cast<std::int64_t>(MariaDB().mysql_stmt_affected_rows(stmt.get()));
        // Leftover results must be read off, or the connection refuses the next command.
        while (MariaDB().mysql_stmt_more_results(stmt.get()) && MariaDB().mysql_stmt_next_result(stmt.get()) == 0) {
        }
        result.Rows.push_back(fRowsAffected);
        if (s.ExpectRows >= 0 && fRowsAffected >= 0 && fRowsAffected != s.ExpectRows) break;
      } catch (const std::exception& e) {
        result.Error = e.what();
        break;
      }
    }
    return result;
  }

  // A SELECT walked forward: a read-only cursor that the server fills when
  // the statement runs and the library fetches aBatchRows rows at a time.
  // The connection stays free meanwhile, for other statements and commits.
  std::unique_ptr<TZEOSResult> ExecuteForward(std::string_view aSQL, bool aParamCheck, const TParams& aParams,
                                              int aBatchRows) override {
    if (!fConn) throw EDatabaseError("Database not connected");
    const std::string text =
        ZEOSServerSQL(aSQL, aParamCheck, aParams, [](std::size_t) { return std::string("?"); }, true, true);
    // The original text is passed on, not the converted one, because Execute does the marker
    // conversion itself.
    if (!IsSelectSQL(text)) return Execute(aSQL, aParamCheck, aParams);
    return std::make_unique<TMySQLCursorResult>(PrepareAndExecute(text, aParams, aBatchRows));
  }

 private:
  // For the driver's own statements, whose rows do not matter. It leaves fRowsAffected alone.
  void Command(const std::string& aText) {
    if (MariaDB().mysql_real_query(fConn, aText.data(), aText.size()) != 0) throw EDatabaseError(ErrorText(fConn));
    DrainResults();
  }

  // Further results (the status of a CALL) are read and dropped.
  void DrainResults() {
    // The temporary pointer frees the result at once. A statement without rows gives null, and
    // there is nothing to free.
    TMySQLResultPtr(MariaDB().mysql_store_result(fConn));
    while (MariaDB().mysql_more_results(fConn)) {
      // Zero means another result is ready, -1 that there are no more, and a positive value is an
      // error.
      if (MariaDB().mysql_next_result(fConn) > 0) throw EDatabaseError(ErrorText(fConn));
      TMySQLResultPtr(MariaDB().mysql_store_result(fConn));
    }
  }

  // A statement without parameters, in the text protocol: it takes every
  // statement the server knows, prepared or not.
  std::unique_ptr<TZEOSResult> Query(const std::string& aText) {
    if (MariaDB().mysql_real_query(fConn, aText.data(), aText.size()) != 0) throw EDatabaseError(ErrorText(fConn));
    TMySQLResultPtr res(MariaDB().mysql_store_result(fConn));
    if (!res) {
      // A null result has two meanings. If the statement has columns, storing its rows failed;
      // with no columns, it simply returns none.
      if (MariaDB().mysql_field_count(fConn) != 0) throw EDatabaseError(ErrorText(fConn));
      // Taken before DrainResults, since each further result overwrites the count.
      fRowsAffected = static_cast<std::int64_t>(MariaDB().mysql_affected_rows(fConn));
      DrainResults();
      return nullptr;
    }
    auto result = std::make_unique<TZEOSRowsResult>();
    const unsigned n = MariaDB().mysql_num_fields(res.get());
    const MYSQL_FIELD* fields = MariaDB().mysql_fetch_fields(res.get());
    for (unsigned i = 0; i < n; ++i) result->Columns.push_back(ColumnOf(fields[i]));
    // The whole set is already on the client, so its row count is known here.
    result->Rows.reserve(static_cast<std::size_t>(MariaDB().mysql_num_rows(res.get())));
    while (MYSQL_ROW row = MariaDB().mysql_fetch_row(res.get())) {
      // The lengths belong to the row just fetched and must be asked for again after each one.
      const unsigned long* lengths = MariaDB().mysql_fetch_lengths(res.get());
      // Every value starts as the default, and a NULL column, which arrives as a null pointer,
      // keeps it.
      std::vector<TDataValue>& values = result->Rows.emplace_back(n);
      for (unsigned i = 0; i < n; ++i)
        if (row[i]) values[i] = ValueOf(result->Columns[i], fields[i].type, row[i], lengths[i]);
    }
    // The first result is released before the remaining ones are read. Only this first set is
    // returned to the caller.
    res.reset();
    DrainResults();
    return result;
  }

  // A statement with parameters, prepared: the values travel apart from
  // the text, in the binary protocol.
  std::unique_ptr<TZEOSResult> Prepared(const std::string& aText, const TParams& aParams) {
    TMySQLStmtPtr stmt = PrepareAndExecute(aText, aParams, 0);
    // Null metadata means the statement has no result set, so only its row count is of interest.
    TMySQLResultPtr meta(MariaDB().mysql_stmt_result_metadata(stmt.get()));
    if (!meta) {
      fRowsAffected = static_cast<std::int64_t>(MariaDB().mysql_stmt_affected_rows(stmt.get()));
      while (MariaDB().mysql_stmt_more_results(stmt.get()) && MariaDB().mysql_stmt_next_result(stmt.get()) == 0) {
      }
      return nullptr;
    }
    auto result = std::make_unique<TZEOSRowsResult>();
    // Fills the result's columns and binds the buffers that Fetch reads. Declared after the
    // statement, the metadata and the result, it is destroyed before them.
    TMySQLStmtRows rows(stmt.get(), meta.get(), result->Columns);
    // Brings all rows to the client, so nothing is left pending on the connection while they are
    // converted.
    if (MariaDB().mysql_stmt_store_result(stmt.get()) != 0) throw EDatabaseError(StmtErrorText(stmt.get()));
    // Fetch assigns the vector anew for each row, so moving it into the result is fine.
    for (std::vector<TDataValue> values; rows.Fetch(values);) result->Rows.push_back(std::move(values));
    while (MariaDB().mysql_stmt_more_results(stmt.get()) && MariaDB().mysql_stmt_next_result(stmt.get()) == 0) {
    }
    return result;
  }

  // aBatchRows above 0 opens the statement's result as a read-only cursor.
  TMySQLStmtPtr PrepareAndExecute(const std::string& aText, const TParams& aParams, int aBatchRows) {
    TMySQLStmtPtr stmt(MariaDB().mysql_stmt_init(fConn));
    if (!stmt) throw EDatabaseError(ErrorText(fConn));
    if (MariaDB().mysql_stmt_prepare(stmt.get(), aText.data(), aText.size()) != 0)
      throw EDatabaseError(StmtErrorText(stmt.get()));
    const std::size_t n = static_cast<std::size_t>(aParams.Count());
    // This comes before binding because the library reads one bind entry for each marker, whatever
    // the size of the array.
    if (MariaDB().mysql_stmt_param_count(stmt.get()) != n) ZEOSParamCountError(MariaDB().mysql_stmt_param_count(stmt.get()), n);
    // The cursor has to be asked for before the statement executes. With 0 the rows arrive the
    // ordinary way, and Prepared stores them on the client.
    if (aBatchRows > 0) {
      const unsigned long cursor = CURSOR_TYPE_READ_ONLY;
      const unsigned long prefetch = static_cast<unsigned long>(aBatchRows);
      if (MariaDB().mysql_stmt_attr_set(stmt.get(), STMT_ATTR_CURSOR_TYPE, &cursor) != 0 ||
          MariaDB().mysql_stmt_attr_set(stmt.get(), STMT_ATTR_PREFETCH_ROWS, &prefetch) != 0)
        throw EDatabaseError(StmtErrorText(stmt.get()));
    }
    // The storage may be local because the values are sent during mysql_stmt_execute and are not
    // needed after it.
    std::vector<TBoundParam> store(n);
    std::vector<MYSQL_BIND> binds(n);
    for (std::size_t i = 0; i < n; ++i) BindParam(aParams.ValueAt(static_cast<int>(i)).Value(), store[i], binds[i]);
    if (MariaDB().mysql_stmt_bind_param(stmt.get(), binds.data()) != 0 || MariaDB().mysql_stmt_execute(stmt.get()) != 0)
      throw EDatabaseError(StmtErrorText(stmt.get()));
    return stmt;
  }

  MYSQL* fConn = nullptr;
  // Follows StartTransaction, Commit, Rollback and Disconnect; it is not read from the server.
  bool fInTransaction = false;
  // -1 means there is no count: nothing has run yet, the last statement failed, or it returned
  // rows.
  std::int64_t fRowsAffected = -1;
};

}  // namespace

std::unique_ptr<TZEOSDriver> NewMySQLDriver() { return std::make_unique<TMySQLDriver>(); }

}  // namespace qor
