// The multi-database kind's PostgreSQL driver, on libpq.
#include <libpq-fe.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ZEOSDB.h"
#include "model/base/qorUtils.h"

namespace qor {

TFieldType PGFieldType(unsigned aTypeOid) {
  using enum TFieldType;
  // The OIDs are fixed in the server's catalog (pg_type.dat).
  switch (aTypeOid) {
    case 16: return ftBoolean;        // bool
    case 17: return ftBlob;           // bytea
    case 18: return ftFixedChar;      // "char"
    case 19: return ftString;         // name
    case 20: return ftLargeint;       // int8
    case 21: return ftSmallint;       // int2
    case 23: return ftInteger;        // int4
    case 25: return ftMemo;           // text
    case 26: return ftLargeint;       // oid (unsigned 32 bits)
    case 114: return ftMemo;          // json
    case 142: return ftMemo;          // xml
    case 700:                         // float4
    case 701: return ftFloat;         // float8
    case 790: return ftCurrency;      // money
    case 1042: return ftFixedChar;    // bpchar
    case 1043: return ftString;       // varchar
    case 1082: return ftDate;         // date
    case 1083:                        // time
    case 1266: return ftTime;         // timetz
    case 1114:                        // timestamp
    case 1184: return ftDateTime;     // timestamptz
    case 1700: return ftBCD;          // numeric
    case 2950: return ftGuid;         // uuid
    case 3802: return ftMemo;         // jsonb
    default: break;
  }
  // Arrays and every other type come as the server's text.
  return ftMemo;
}

namespace {

// The client library's functions this kind calls, loaded on first use.
#define SORVANE_LIBPQ_FUNCTIONS(X) \
  X(PQclear) \
  X(PQcmdTuples) \
  X(PQconnectdbParams) \
  X(PQerrorMessage) \
  X(PQexec) \
  X(PQexecParams) \
  X(PQfinish) \
  X(PQfmod) \
  X(PQfname) \
  X(PQfreemem) \
  X(PQftype) \
  X(PQgetisnull) \
  X(PQgetlength) \
  X(PQgetvalue) \
  X(PQnfields) \
  X(PQntuples) \
  X(PQresultErrorMessage) \
  X(PQresultStatus) \
  X(PQsetNoticeProcessor) \
  X(PQstatus) \
  X(PQtransactionStatus) \
  X(PQunescapeBytea)

struct TLibPq {
  SORVANE_LIBPQ_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { SORVANE_LIBPQ_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TLibPq& Pq() { return ClientTable<TLibPq>("PostgreSQL client library", {"libpq.so.5", "libpq.so"}); }

// Pipeline mode (libpq 14 and later): many statements sent before their
// results are read. An older library runs a batch a statement at a time.
#define SORVANE_LIBPQ_PIPELINE_FUNCTIONS(X) \
  X(PQenterPipelineMode) \
  X(PQexitPipelineMode) \
  X(PQgetResult) \
  X(PQpipelineSync) \
  X(PQsendQueryParams)

struct TLibPqPipeline {
  SORVANE_LIBPQ_PIPELINE_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { SORVANE_LIBPQ_PIPELINE_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TLibPqPipeline* PqPipeline() {
  try {
    return &ClientTable<TLibPqPipeline>("PostgreSQL client library", {"libpq.so.5", "libpq.so"});
  } catch (const EDatabaseError&) {
    return nullptr;
  }
}

// The values of a statement's parameters as libpq takes them.
struct TPGParamValues {
  explicit TPGParamValues(const TParams& aParams) {
    const int n = aParams.Count();
    const auto size = static_cast<std::size_t>(n);
    texts.resize(size);
    values.assign(size, nullptr);
    lengths.assign(size, 0);
    formats.assign(size, 0);
    types.assign(size, 0);
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const TDataValue& v = aParams.ValueAt(i).Value();
      if (v.IsNull()) continue;
      if (v.IsBytes()) {
        // Bytes go in binary, unchanged, of the type the statement gives
        // the place: bytea stays bytea, and a text column (a memo read
        // back from a BLOB file) takes the bytes as its text, not as the
        // bytea's escaped form.
        texts[k] = v.AsBytes();
        formats[k] = 1;
      } else if (v.IsBoolean()) {
        texts[k] = v.AsBoolean() ? "true" : "false";
      } else {
        texts[k] = v.AsString();
      }
      values[k] = texts[k].c_str();
      lengths[k] = static_cast<int>(texts[k].size());
    }
  }
  int Count() const { return static_cast<int>(values.size()); }
  std::vector<std::string> texts;
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  std::vector<Oid> types;
};

std::string PGServerSQL(std::string_view aSQL, bool aParamCheck, const TParams& aParams) {
  return ZEOSServerSQL(aSQL, aParamCheck, aParams, [](std::size_t i) { return "$" + std::to_string(i + 1); }, false);
}

std::string ErrorText(const PGconn* aConn) {
  std::string text = Trim(Pq().PQerrorMessage(aConn));
  return text.empty() ? "PostgreSQL error" : text;
}

// Frees a result at the end of a scope.
struct TPGResultFree {
  void operator()(PGresult* r) const { Pq().PQclear(r); }
};
using TPGResultPtr = std::unique_ptr<PGresult, TPGResultFree>;

// "+HH", "+HH:MM" or "+HH:MM:SS" (or "-") at the end of a time: its offset
// in seconds and the text before it.
bool SplitZone(std::string_view aText, std::string_view& aLocal, int& aOffsetSeconds) {
  const std::size_t pos = aText.find_last_of("+-");
  if (pos == std::string_view::npos || pos < 8) return false;
  const std::string_view zone = aText.substr(pos + 1);
  int parts[3] = {0, 0, 0};
  std::size_t k = 0;
  for (std::size_t i = 0; i < zone.size();) {
    if (k == 3) return false;
    const auto [ptr, ec] = std::from_chars(zone.data() + i, zone.data() + zone.size(), parts[k++]);
    if (ec != std::errc()) return false;
    i = static_cast<std::size_t>(ptr - zone.data());
    if (i < zone.size()) {
      if (zone[i] != ':') return false;
      ++i;
    }
  }
  aOffsetSeconds = (parts[0] * 3600 + parts[1] * 60 + parts[2]) * (aText[pos] == '-' ? -1 : 1);
  aLocal = aText.substr(0, pos);
  return true;
}

// A value of the server's text form, as the field's class holds it.
void SetFromText(TDataValue& aValue, TFieldType aType, const char* aText, int aLength) {
  using enum TFieldType;
  const std::string_view text(aText, static_cast<std::size_t>(aLength));
  if (aType == ftBoolean) return aValue.SetAsBoolean(text == "t");
  if (aType == ftBlob) {
    std::size_t size = 0;
    unsigned char* bytes = Pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(aText), &size);
    if (!bytes) throw EDatabaseError("Out of memory reading a bytea value");
    std::string data(reinterpret_cast<const char*>(bytes), size);
    Pq().PQfreemem(bytes);
    return aValue.SetAsBytes(std::move(data));
  }
  // A time stamp with time zone is the same moment in UTC.
  std::string_view local = text;
  int offset = 0;
  TDateTime v{};
  if (aType == ftDateTime && text.size() > 19 && SplitZone(text, local, offset) && TryStrToDateTime(local, v))
    return aValue.SetAsDateTime(v - std::chrono::seconds(offset));
  aValue = ZEOSValueFromText(aType, text);
}

// A result as libpq holds it; rows are converted as they are read.
class TPGResult : public TZEOSResult {
 public:
  explicit TPGResult(TPGResultPtr aResult) : fResult(std::move(aResult)) {
    const int n = Pq().PQnfields(fResult.get());
    for (int i = 0; i < n; ++i) fTypes.push_back(PGFieldType(Pq().PQftype(fResult.get(), i)));
  }
  std::size_t RowCount() const override { return static_cast<std::size_t>(Pq().PQntuples(fResult.get())); }
  void DefineFields(TFields& aFields) const override {
    for (int i = 0; i < static_cast<int>(fTypes.size()); ++i) {
      // varchar(n) and char(n) give their declared length.
      const int mod = Pq().PQfmod(fResult.get(), i);
      const bool sized = fTypes[static_cast<std::size_t>(i)] == TFieldType::ftString ||
                         fTypes[static_cast<std::size_t>(i)] == TFieldType::ftFixedChar;
      // real is a single-precision value: its size says so.
      const int size = sized && mod > 4 ? mod - 4 : (Pq().PQftype(fResult.get(), i) == 700 ? 4 : 0);
      aFields.Add(Pq().PQfname(fResult.get(), i), fTypes[static_cast<std::size_t>(i)], size);
    }
  }
  void ReadRow(std::size_t aRow, TFields& aFields) const override {
    const int row = static_cast<int>(aRow);
    for (int i = 0; i < static_cast<int>(fTypes.size()); ++i) {
      TDataValue& value = aFields[i].MutableValue();
      if (Pq().PQgetisnull(fResult.get(), row, i)) {
        value.Clear();
      } else {
        SetFromText(value, fTypes[static_cast<std::size_t>(i)], Pq().PQgetvalue(fResult.get(), row, i),
                    Pq().PQgetlength(fResult.get(), row, i));
      }
    }
  }

 private:
  TPGResultPtr fResult;
  std::vector<TFieldType> fTypes;
};

class TPGDriver : public TZEOSDriver {
 public:
  ~TPGDriver() override { Disconnect(); }

  void Connect(const TZEOSLogin& aLogin) override {
    std::vector<std::string> keys, values;
    auto add = [&](const char* aKey, const std::string& aValue) {
      if (aValue.empty()) return;
      keys.emplace_back(aKey);
      values.push_back(aValue);
    };
    add("host", aLogin.HostName);
    add("port", aLogin.Port != 0 ? std::to_string(aLogin.Port) : std::string());
    add("dbname", aLogin.Database);
    add("user", aLogin.UserName);
    add("password", aLogin.Password);
    // A server that accepts the connection but never answers is given up.
    add("connect_timeout", std::to_string(aLogin.ConnectTimeout));
    // Our strings are UTF-8 whatever the database's encoding.
    add("client_encoding", "UTF8");
    // The literals we write double their quotes only, and the texts we read
    // name objects as seen from public: whatever the server, database or
    // role sets, the session reads a backslash as a character and searches
    // public (a setting given at connection outranks theirs).
    add("options", "-c standard_conforming_strings=on -c search_path=public");
    std::vector<const char*> k, v;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      k.push_back(keys[i].c_str());
      v.push_back(values[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // The database name is a name, never a connection string of its own.
    fConn = Pq().PQconnectdbParams(k.data(), v.data(), 0);
    if (!fConn) throw EDatabaseError("Out of memory connecting to PostgreSQL");
    if (Pq().PQstatus(fConn) != CONNECTION_OK) {
      const std::string text = ErrorText(fConn);
      Disconnect();
      throw EDatabaseError(text);
    }
    // The server's notices and warnings ("there is already a transaction in
    // progress", "... does not exist, skipping") are not the program's
    // output: libpq would write them to standard error, between the run's
    // own lines.
    Pq().PQsetNoticeProcessor(fConn, [](void*, const char*) {}, nullptr);
  }

  void Disconnect() override {
    if (fConn) Pq().PQfinish(fConn);
    fConn = nullptr;
  }

  bool Connected() const override { return fConn && Pq().PQstatus(fConn) == CONNECTION_OK; }

  void StartTransaction() override {
    if (!InTransaction()) Command("BEGIN ISOLATION LEVEL READ COMMITTED");
  }

  void Commit() override {
    if (!InTransaction()) return;
    // A transaction in which a statement failed ends with ROLLBACK, whatever
    // was asked: that is no success.
    const bool failed = Pq().PQtransactionStatus(fConn) == PQTRANS_INERROR;
    Command("COMMIT");
    if (failed) throw EDatabaseError("The transaction was rolled back: a statement in it had failed");
  }

  void Rollback() override {
    if (InTransaction()) Command("ROLLBACK");
  }

  bool InTransaction() const override {
    if (!fConn) return false;
    const PGTransactionStatusType s = Pq().PQtransactionStatus(fConn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }

  std::unique_ptr<TZEOSResult> Execute(std::string_view aSQL, bool aParamCheck, const TParams& aParams) override {
    if (!fConn) throw EDatabaseError("Database not connected");
    const std::string text = PGServerSQL(aSQL, aParamCheck, aParams);
    TPGResultPtr result;
    if (aParams.Empty()) {
      // The extended protocol even without parameters: it takes exactly one
      // statement, so that a text never runs a second one hidden in it.
      result.reset(Pq().PQexecParams(fConn, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    } else {
      TPGParamValues p(aParams);
      result.reset(Pq().PQexecParams(fConn, text.c_str(), p.Count(), p.types.data(), p.values.data(),
                                     p.lengths.data(), p.formats.data(), 0));
    }
    fRowsAffected = -1;
    if (!result) throw EDatabaseError(ErrorText(fConn));
    switch (Pq().PQresultStatus(result.get())) {
      case PGRES_TUPLES_OK: return std::make_unique<TPGResult>(std::move(result));
      case PGRES_COMMAND_OK:
        if (const char* rows = Pq().PQcmdTuples(result.get()); rows && *rows) fRowsAffected = std::atoll(rows);
        return nullptr;
      case PGRES_EMPTY_QUERY: return nullptr;
      default: break;
    }
    std::string message = Trim(Pq().PQresultErrorMessage(result.get()));
    throw EDatabaseError(message.empty() ? ErrorText(fConn) : message);
  }

  std::int64_t RowsAffected() const override { return fRowsAffected; }

  // The statements go in one pipeline and their results are read after
  // the last was sent: one wait for the server, not one per statement.
  // After a failure the server skips the rest of the pipeline. The batch
  // stays small (the comparer's are), since a blocking connection that
  // sends while the server's answers fill the socket would wait forever.
  TQORBatchResult ExecuteBatch(const std::vector<TQORBatchStatement>& aBatch) override {
    if (!fConn) throw EDatabaseError("Database not connected");
    const TLibPqPipeline* pipe = PqPipeline();
    if (!pipe || aBatch.size() < 2) return TZEOSDriver::ExecuteBatch(aBatch);
    fRowsAffected = -1;
    if (pipe->PQenterPipelineMode(fConn) != 1) throw EDatabaseError(ErrorText(fConn));
    TQORBatchResult result;
    std::size_t sent = 0;
    std::string sendError;
    for (const TQORBatchStatement& s : aBatch) {
      try {
        const std::string text = PGServerSQL(s.SQL, true, s.Params);
        TPGParamValues p(s.Params);
        if (pipe->PQsendQueryParams(fConn, text.c_str(), p.Count(), p.types.data(), p.values.data(),
                                    p.lengths.data(), p.formats.data(), 0) != 1) {
          sendError = ErrorText(fConn);
          break;
        }
      } catch (const std::exception& e) {
        sendError = e.what();
        break;
      }
      ++sent;
    }
    const bool synced = pipe->PQpipelineSync(fConn) == 1;
    // Each statement's results end with a null; the pipeline's end is a
    // PGRES_PIPELINE_SYNC.
    for (std::size_t i = 0; i < sent; ++i) {
      while (PGresult* got = pipe->PQgetResult(fConn)) {
        TPGResultPtr r(got);
        switch (Pq().PQresultStatus(r.get())) {
          case PGRES_COMMAND_OK:
          case PGRES_TUPLES_OK: {
            const char* rows = Pq().PQcmdTuples(r.get());
            if (result.Error.empty()) result.Rows.push_back(rows && *rows ? std::atoll(rows) : -1);
            break;
          }
          case PGRES_PIPELINE_ABORTED:
            if (result.Error.empty()) result.Error = "The statement was not run: one before it failed";
            break;
          default:
            if (result.Error.empty()) {
              const std::string message = Trim(Pq().PQresultErrorMessage(r.get()));
              result.Error = message.empty() ? ErrorText(fConn) : message;
            }
            break;
        }
      }
      if (Pq().PQstatus(fConn) != CONNECTION_OK) break;
    }
    if (synced) {
      for (int nulls = 0; nulls < 2;) {
        TPGResultPtr r(pipe->PQgetResult(fConn));
        if (!r) {
          ++nulls;
          continue;
        }
        if (Pq().PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
      }
    }
    if (pipe->PQexitPipelineMode(fConn) != 1) {
      const std::string text = ErrorText(fConn);
      throw EDatabaseError(result.Error.empty() ? text : result.Error + "\r\n" + text);
    }
    if (result.Error.empty() && result.Rows.size() < aBatch.size())
      result.Error = sent < aBatch.size() ? sendError : ErrorText(fConn);
    return result;
  }

 private:
  void Command(const char* aText) {
    TPGResultPtr r(Pq().PQexec(fConn, aText));
    if (!r || Pq().PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw EDatabaseError(r ? Trim(Pq().PQresultErrorMessage(r.get())) : ErrorText(fConn));
  }

  PGconn* fConn = nullptr;
  std::int64_t fRowsAffected = -1;
};

}  // namespace

std::unique_ptr<TZEOSDriver> NewPGDriver() { return std::make_unique<TPGDriver>(); }

}  // namespace qor
