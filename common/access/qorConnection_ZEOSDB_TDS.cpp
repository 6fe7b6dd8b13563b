// The multi-database kind's MS SQL Server and Sybase ASE driver, on FreeTDS's
// db-lib (libsybdb). db-lib sends statements as text and binds no values,
// so a statement's parameters reach the server as literals in its text.
#include <sybfront.h>
#include <sybdb.h>

#include <cstdio>
#include <mutex>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ZEOSDB.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

#define SORVANE_LIBSYBDB_FUNCTIONS(X) \
  X(dbanydatecrack) \
  X(dbcancel) \
  X(dbclose) \
  X(dbcmd) \
  X(dbcolname) \
  X(dbcoltype) \
  X(dbconvert) \
  X(dbdata) \
  X(dbdatlen) \
  X(dberrhandle) \
  X(dbinit) \
  X(dblogin) \
  X(dbloginfree) \
  X(dbmsghandle) \
  X(dbnextrow) \
  X(dbnumcols) \
  X(dbresults) \
  X(dbsetlname) \
  X(dbsetlogintime) \
  X(dbsetlversion) \
  X(dbsqlexec) \
  X(dbuse) \
  X(tdsdbopen)

struct TLibSybDB {
  SORVANE_LIBSYBDB_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { SORVANE_LIBSYBDB_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TLibSybDB& SybDB() { return ClientTable<TLibSybDB>("FreeTDS db-lib client library", {"libsybdb.so.5", "libsybdb.so"}); }

// db-lib reports through two process-wide handlers: the text of the last
// error of the calling thread is kept for the call that failed.
thread_local std::string tdsLastError;

int TDSErrorHandler(DBPROCESS*, int, int, int, char* aText, char* aOSText) {
  tdsLastError = aText ? aText : "db-lib error";
  if (aOSText && *aOSText) tdsLastError += std::string(" (") + aOSText + ")";
  return INT_CANCEL;
}

int TDSMessageHandler(DBPROCESS*, DBINT, int, int aSeverity, char* aText, char*, char*, int) {
  // Informational messages ("Changed database context to ...") are no errors.
  if (aSeverity > 10 && aText) tdsLastError = aText;
  return 0;
}

void InitSybDB() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (SybDB().dbinit() == FAIL) throw EDatabaseError("FreeTDS db-lib could not be initialised");
    SybDB().dberrhandle(TDSErrorHandler);
    SybDB().dbmsghandle(TDSMessageHandler);
  });
}

TFieldType TDSFieldType(int aType) {
  using enum TFieldType;
  switch (aType) {
    case SYBINT1:
    case SYBINT2: return ftSmallint;
    case SYBINT4: return ftInteger;
    case SYBINT8: return ftLargeint;
    case SYBBIT:
    case SYBBITN: return ftBoolean;
    case SYBREAL:
    case SYBFLT8:
    case SYBFLTN: return ftFloat;
    case SYBDECIMAL:
    case SYBNUMERIC:
    case SYBMONEY:
    case SYBMONEY4:
    case SYBMONEYN: return ftBCD;
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBDATETIMN:
    case SYBMSDATETIME2:
    case SYBMSDATETIMEOFFSET:
    case SYBBIGDATETIME: return ftDateTime;
    case SYBMSDATE: return ftDate;
    case SYBMSTIME: return ftTime;
    case SYBBINARY:
    case SYBVARBINARY: return ftVarBytes;
    case SYBIMAGE: return ftBlob;
    case SYBTEXT: return ftMemo;
    default: break;
  }
  return ftString;
}

// A value of the current row as its class holds it.
TDataValue TDSValue(DBPROCESS* aProc, int aColumn, int aType, TFieldType aClass) {
  const BYTE* data = SybDB().dbdata(aProc, aColumn);
  const DBINT length = SybDB().dbdatlen(aProc, aColumn);
  TDataValue value;
  if (!data) return value;  // NULL
  if (aClass == TFieldType::ftVarBytes || aClass == TFieldType::ftBlob) {
    value.SetAsBytes(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
    return value;
  }
  if (aClass == TFieldType::ftDateTime || aClass == TFieldType::ftDate || aClass == TFieldType::ftTime) {
    DBDATEREC2 d{};
    if (SybDB().dbanydatecrack(aProc, &d, aType, data) != FAIL) {
      char text[64];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.dateyear, d.datemonth + 1, d.datedmonth,
                    d.datehour, d.dateminute, d.datesecond, d.datensecond / 1000000);
      return ZEOSValueFromText(aClass, text);
    }
  }
  if (aType == SYBCHAR || aType == SYBVARCHAR || aType == SYBTEXT) {
    value.SetAsString(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
    return value;
  }
  // Everything else through the library's own conversion to text.
  std::string text(static_cast<std::size_t>(length) * 2 + 64, '\0');
  const DBINT n = SybDB().dbconvert(aProc, aType, data, length, SYBCHAR, reinterpret_cast<BYTE*>(text.data()),
                                    static_cast<DBINT>(text.size()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return ZEOSValueFromText(aClass, Trim(text));
}

// A parameter's value written as a Transact-SQL literal.
std::string TDSLiteral(const TParam& aParam) {
  const TDataValue& v = aParam.Value();
  if (v.IsNull()) return "NULL";
  if (v.IsInteger() || v.IsFloat()) return v.AsString();
  if (v.IsBoolean()) return v.AsBoolean() ? "1" : "0";
  if (v.IsBytes()) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s = "0x";
    for (unsigned char c : v.AsBytes()) {
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
    return s;
  }
  return "N'" + ReplaceAll(v.AsString(), "'", "''") + "'";
}

class TTDSDriver : public TZEOSDriver {
 public:
  explicit TTDSDriver(bool aSybase) : fSybase(aSybase) {}
  ~TTDSDriver() override { Disconnect(); }

  void Connect(const TZEOSLogin& aLogin) override {
    InitSybDB();
    const std::string server =
        (aLogin.HostName.empty() ? std::string("localhost") : aLogin.HostName) + ":" +
        std::to_string(aLogin.Port > 0 ? aLogin.Port : (fSybase ? 5000 : 1433));
    LOGINREC* login = SybDB().dblogin();
    if (!login) throw EDatabaseError("FreeTDS db-lib could not make a login record");
    SybDB().dbsetlname(login, aLogin.UserName.c_str(), DBSETUSER);
    SybDB().dbsetlname(login, aLogin.Password.c_str(), DBSETPWD);
    SybDB().dbsetlname(login, "Sorvane", DBSETAPP);
    SybDB().dbsetlname(login, "UTF-8", DBSETCHARSET);
    SybDB().dbsetlversion(login, fSybase ? DBVERSION_100 : DBVERSION_74);
    SybDB().dbsetlogintime(aLogin.ConnectTimeout > 0 ? aLogin.ConnectTimeout : kDefaultConnectTimeout);
    tdsLastError.clear();
    fProc = SybDB().tdsdbopen(login, server.c_str(), 0);
    SybDB().dbloginfree(login);
    if (!fProc)
      throw EDatabaseError(std::string(fSybase ? "Cannot connect to Sybase ASE" : "Cannot connect to MS SQL Server") +
                           " at " + server + (tdsLastError.empty() ? std::string() : ": " + tdsLastError));
    try {
      if (!aLogin.Database.empty() && SybDB().dbuse(fProc, aLogin.Database.c_str()) == FAIL)
        throw EDatabaseError("Cannot use the database " + aLogin.Database + " at " + server +
                             (tdsLastError.empty() ? std::string() : ": " + tdsLastError));
      Run(fSybase ? "set transaction isolation level 1" : "SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    } catch (...) {
      Disconnect();
      throw;
    }
  }
  void Disconnect() override {
    if (!fProc) return;
    SybDB().dbclose(fProc);
    fProc = nullptr;
    fInTransaction = false;
  }
  bool Connected() const override { return fProc != nullptr; }
  void StartTransaction() override {
    Run("BEGIN TRANSACTION");
    fInTransaction = true;
  }
  void Commit() override {
    if (!fInTransaction) return;
    fInTransaction = false;
    Run("COMMIT TRANSACTION");
  }
  void Rollback() override {
    if (!fInTransaction) return;
    fInTransaction = false;
    Run("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
  }
  bool InTransaction() const override { return fInTransaction; }

  std::unique_ptr<TZEOSResult> Execute(std::string_view aSQL, bool aParamCheck, const TParams& aParams) override {
    const std::string text = ZEOSServerSQL(
        aSQL, aParamCheck, aParams, [&aParams](std::size_t i) { return TDSLiteral(aParams.ValueAt(static_cast<int>(i))); },
        true);
    return Run(text);
  }

 private:
  [[noreturn]] void Fail(const std::string& aWhat) {
    std::string text = tdsLastError.empty() ? aWhat : tdsLastError;
    SybDB().dbcancel(fProc);
    throw EDatabaseError(text);
  }

  // Runs a batch; the first result set with columns is kept, the others
  // (sp_helpdb's second one) are read past.
  std::unique_ptr<TZEOSRowsResult> Run(const std::string& aText) {
    if (!fProc) throw EDatabaseError("Database not connected");
    tdsLastError.clear();
    if (SybDB().dbcmd(fProc, aText.c_str()) == FAIL) Fail("The statement could not be sent");
    if (SybDB().dbsqlexec(fProc) == FAIL) Fail("The statement failed");
    std::unique_ptr<TZEOSRowsResult> result;
    RETCODE rc;
    while ((rc = SybDB().dbresults(fProc)) != NO_MORE_RESULTS) {
      if (rc == FAIL) Fail("The statement failed");
      const int columns = SybDB().dbnumcols(fProc);
      const bool keep = !result && columns > 0;
      std::vector<int> types;
      if (keep) {
        result = std::make_unique<TZEOSRowsResult>();
        for (int c = 1; c <= columns; ++c) {
          const int type = SybDB().dbcoltype(fProc, c);
          types.push_back(type);
          const char* name = SybDB().dbcolname(fProc, c);
          result->Columns.push_back({name ? name : "", TDSFieldType(type), 0});
        }
      }
      STATUS row;
      while ((row = SybDB().dbnextrow(fProc)) != NO_MORE_ROWS) {
        if (row == FAIL) Fail("Reading a row failed");
        if (!keep || row != REG_ROW) continue;
        std::vector<TDataValue> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int c = 1; c <= columns; ++c)
          values.push_back(TDSValue(fProc, c, types[static_cast<std::size_t>(c - 1)],
                                    result->Columns[static_cast<std::size_t>(c - 1)].DataType));
        result->Rows.push_back(std::move(values));
      }
    }
    return result;
  }

  bool fSybase;
  DBPROCESS* fProc = nullptr;
  bool fInTransaction = false;
};

}  // namespace

std::unique_ptr<TZEOSDriver> NewTDSDriver(bool aSybase) { return std::make_unique<TTDSDriver>(aSybase); }

}  // namespace qor
