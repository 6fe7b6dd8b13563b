// The InterBase/Firebird connection kind on the Firebird client library's
// ISC interface: attachment, transaction, statements with parameters and
// BLOBs, the database facts and the server facts of the services manager.
#include "access/qorConnection_FIBDB.h"

#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "access/qorClientLibrary.h"
#include "access/qorTextConverter.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// The client library's functions this kind calls, loaded on first use.
#define SORVANE_FBCLIENT_FUNCTIONS(X) \
  X(fb_interpret) \
  X(fb_shutdown) \
  X(isc_array_get_slice) \
  X(isc_array_lookup_bounds) \
  X(isc_attach_database) \
  X(isc_cancel_blob) \
  X(isc_close_blob) \
  X(isc_commit_transaction) \
  X(isc_create_blob2) \
  X(isc_database_info) \
  X(isc_detach_database) \
  X(isc_dsql_allocate_statement) \
  X(isc_dsql_describe) \
  X(isc_dsql_describe_bind) \
  X(isc_dsql_execute) \
  X(isc_dsql_execute2) \
  X(isc_dsql_execute_immediate) \
  X(isc_dsql_fetch) \
  X(isc_dsql_free_statement) \
  X(isc_dsql_prepare) \
  X(isc_dsql_sql_info) \
  X(isc_get_segment) \
  X(isc_open_blob2) \
  X(isc_put_segment) \
  X(isc_rollback_transaction) \
  X(isc_service_attach) \
  X(isc_service_detach) \
  X(isc_service_query) \
  X(isc_service_start) \
  X(isc_start_transaction) \
  X(isc_vax_integer)

struct TFbClient {
  SORVANE_FBCLIENT_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { SORVANE_FBCLIENT_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TFbClient& Fb() {
  static const TFbClient& table = [] () -> const TFbClient& {
    const TFbClient& t = ClientTable<TFbClient>("Firebird client library", {"libfbclient.so.2", "libfbclient.so"});
    // The library keeps threads of its own (and the embedded engine's, when
    // it opened a local file) until it is shut down.
    AtClientLibrariesShutdown([shutdown = t.fb_shutdown] { shutdown(0, fb_shutrsn_app_stopped); });
    return t;
  }();
  return table;
}

using namespace std::chrono;

// ---- status vectors -------------------------------------------------------------

// The client library's messages of a failed call, one line each.
std::string StatusText(const ISC_STATUS* aStatus) {
  std::string result;
  const ISC_STATUS* p = aStatus;
  char buf[1024];
  while (Fb().fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!result.empty()) result += "\r\n";
    result += buf;
  }
  return result.empty() ? "Unknown Firebird error" : result;
}

bool Failed(const ISC_STATUS* aStatus) { return aStatus[0] == 1 && aStatus[1] != 0; }

void Check(const ISC_STATUS* aStatus) {
  if (Failed(aStatus)) throw EDatabaseError(StatusText(aStatus));
}

// True when a failed call's status says the attachment is gone: the server
// went away, or shut the attachment or the database down. Nothing sent on
// the attachment can succeed after that.
bool AttachmentLost(const ISC_STATUS* aStatus) {
  for (const ISC_STATUS* p = aStatus; *p != isc_arg_end;) {
    const ISC_STATUS kind = *p++;
    if (kind == isc_arg_gds) {
      switch (*p) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_shutdown:
        case isc_att_shutdown: return true;
        default: break;
      }
    }
    // A counted string takes two words (length and text), every other argument one.
    p += kind == isc_arg_cstring ? 2 : 1;
  }
  return false;
}

// ---- parameter blocks -------------------------------------------------------------

// A database or service parameter block: tags with one-byte lengths.
class TParamBlock {
 public:
  explicit TParamBlock(std::initializer_list<char> aHead) : fData(aHead) {}
  void Add(char aTag, std::string_view aValue) {
    if (aValue.size() > 255) throw EDatabaseError("Connection parameter too long");
    fData.push_back(aTag);
    fData.push_back(static_cast<char>(aValue.size()));
    fData.insert(fData.end(), aValue.begin(), aValue.end());
  }
  // A number: four bytes, the least significant first.
  void AddInt(char aTag, std::uint32_t aValue) {
    fData.push_back(aTag);
    fData.push_back(4);
    for (int i = 0; i < 4; ++i) fData.push_back(static_cast<char>((aValue >> (8 * i)) & 0xFF));
  }
  const char* Data() const { return fData.data(); }
  short Size() const { return static_cast<short>(fData.size()); }

 private:
  std::vector<char> fData;
};

// The items of an information reply: tag, two-byte length, data.
template <class F>
void ForEachInfoItem(const char* aBuffer, std::size_t aSize, F&& aItem) {
  std::size_t i = 0;
  while (i + 3 <= aSize) {
    const unsigned char tag = static_cast<unsigned char>(aBuffer[i]);
    if (tag == isc_info_end || tag == isc_info_truncated) break;
    const auto len = static_cast<std::size_t>(Fb().isc_vax_integer(aBuffer + i + 1, 2));
    if (i + 3 + len > aSize) break;
    aItem(tag, aBuffer + i + 3, len);
    i += 3 + len;
  }
}

// ---- dates --------------------------------------------------------------------------

// ISC dates count days from 1858-11-17; times ten-thousandths of a second.
constexpr sys_days kIscEpoch = sys_days(year(1858) / November / 17);

TDateTime FromIsc(ISC_DATE aDate, ISC_TIME aTime) {
  return TDateTime(kIscEpoch + days(aDate)) + microseconds(static_cast<std::int64_t>(aTime) * 100);
}

void ToIsc(TDateTime aValue, ISC_DATE& aDate, ISC_TIME& aTime) {
  const auto day = floor<days>(aValue);
  aDate = static_cast<ISC_DATE>((day - kIscEpoch).count());
  aTime = static_cast<ISC_TIME>(duration_cast<microseconds>(aValue - day).count() / 100);
}

// A scaled integer as decimal text: -5 with scale -2 is "-0.05".
std::string ScaledText(std::int64_t aValue, int aScale) {
  if (aScale >= 0) {
    std::string text = std::to_string(aValue);
    if (aValue != 0) text.append(static_cast<std::size_t>(aScale), '0');
    return text;
  }
  const bool negative = aValue < 0;
  // Negate as unsigned so that the smallest value does not overflow.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(aValue) : static_cast<std::uint64_t>(aValue);
  std::string digits = std::to_string(magnitude);
  const auto places = static_cast<std::size_t>(-aScale);
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  digits.insert(digits.size() - places, ".");
  return negative ? "-" + digits : digits;
}

// A CHAR value in a UTF-8 character set comes padded to its length in
// bytes (four or three a character): cut it back to its declared length.
std::string FixedCharText(const char* aData, const XSQLVAR& aVar) {
  std::string text(aData, static_cast<std::size_t>(aVar.sqllen));
  const int charSet = aVar.sqlsubtype & 0xff;
  const int bytesPerChar = charSet == 4 ? 4 : charSet == 3 ? 3 : 1;  // UTF8, UNICODE_FSS
  if (bytesPerChar > 1) {
    const std::size_t chars = text.size() / static_cast<std::size_t>(bytesPerChar);
    if (Utf8Length(text) > chars) text = Utf8Substr(text, 0, chars);
  }
  return text;
}

// The data-type class of a column the server describes.
TFieldType FieldTypeOf(const XSQLVAR& aVar) {
  switch (aVar.sqltype & ~1) {
    case SQL_TEXT: return aVar.sqlsubtype == 1 ? TFieldType::ftBytes : TFieldType::ftFixedChar;
    case SQL_VARYING: return aVar.sqlsubtype == 1 ? TFieldType::ftVarBytes : TFieldType::ftString;
    case SQL_SHORT: return aVar.sqlscale < 0 ? TFieldType::ftBCD : TFieldType::ftSmallint;
    case SQL_LONG: return aVar.sqlscale < 0 ? TFieldType::ftBCD : TFieldType::ftInteger;
    case SQL_INT64: return aVar.sqlscale < 0 ? TFieldType::ftBCD : TFieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFieldType::ftFloat;
    case SQL_TIMESTAMP: return TFieldType::ftDateTime;
    case SQL_TYPE_DATE: return TFieldType::ftDate;
    case SQL_TYPE_TIME: return TFieldType::ftTime;
    case SQL_BLOB: return aVar.sqlsubtype == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
    case SQL_BOOLEAN: return TFieldType::ftBoolean;
    default: return TFieldType::ftUnknown;
  }
}

// An XSQLDA of a given capacity, with 8-byte aligned data buffers for its variables.
class TSqlda {
 public:
  explicit TSqlda(int aCapacity = 8) { Resize(aCapacity); }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(fHead.data()); }
  XSQLDA* operator->() { return get(); }
  void Resize(int aCapacity) {
    fHead.assign((XSQLDA_LENGTH(aCapacity) + sizeof(std::int64_t) - 1) / sizeof(std::int64_t), 0);
    get()->version = SQLDA_VERSION1;
    get()->sqln = static_cast<ISC_SHORT>(aCapacity);
  }
  // Gives every variable a buffer for its described length (and the
  // length word of a VARCHAR) and a null indicator.
  void AllocateBuffers() {
    const int n = get()->sqld;
    fData.assign(static_cast<std::size_t>(n), {});
    fInd.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) SetBuffer(i, static_cast<std::size_t>(get()->sqlvar[i].sqllen) + 2);
  }
  // A buffer of its own for one variable, of at least aSize bytes.
  char* SetBuffer(int aIndex, std::size_t aSize) {
    auto& buf = fData[static_cast<std::size_t>(aIndex)];
    buf.assign((aSize + sizeof(std::int64_t) - 1) / sizeof(std::int64_t) + 1, 0);
    XSQLVAR& v = get()->sqlvar[aIndex];
    v.sqldata = reinterpret_cast<char*>(buf.data());
    v.sqlind = &fInd[static_cast<std::size_t>(aIndex)];
    return v.sqldata;
  }

 private:
  std::vector<std::int64_t> fHead;
  std::vector<std::vector<std::int64_t>> fData;
  std::vector<ISC_SHORT> fInd;
};

// The client library reads the user's account entry (getpwuid, which keeps
// its answer in one buffer of the process) while it attaches: attachments
// to databases and to the services manager are made one at a time, so that
// tasks started together on several threads do not race inside it.
std::mutex& FbAttachMutex() {
  static std::mutex mutex;
  return mutex;
}

// The part of a connection string that names the server: empty for a
// database or service of this process (the embedded engine).
std::string ServerPrefix(const std::string& aHost, TQORProtocol aProtocol, std::int32_t aPort) {
  if (aHost.empty()) return {};
  switch (aProtocol) {
    case TQORProtocol::ptSPX: return aHost + "@";
    case TQORProtocol::ptNamedPipe: return "\\\\" + aHost + "\\";
    case TQORProtocol::ptTCP:
    case TQORProtocol::ptLocal: break;
  }
  return aHost + (aPort != 0 ? "/" + std::to_string(aPort) : std::string()) + ":";
}

}  // namespace

// ---- the wrapper's state -------------------------------------------------------------

struct TQORFIBDatabase::TImpl {
  isc_db_handle Db = 0;
  isc_tr_handle Tr = 0;
  // The dialect statements are prepared in, for this attachment.
  unsigned short Dialect = 3;
  // The login of this connect, asked once and kept for re-attaching.
  std::string UserName, Password, RoleName;
  // A call failed because the attachment is gone: the handles are stale.
  bool Lost = false;
  // The character set this attachment was made in (its lc_ctype; empty for
  // none, which is NONE) and, for a set that is neither UTF-8 nor bytes,
  // the conversion of every text that crosses it.
  std::string CharSet;
  std::unique_ptr<TTextConverter> Converter;
};

namespace {

// Text of a character set with this id is converted on a converting
// attachment: NONE (0) and OCTETS (1) are bytes, UNICODE_FSS (3) and
// UTF8 (4) are UTF-8 already; every other set is the attachment's, in which
// the server gives and takes text.
bool ConvertedCharSet(int aId) { return aId != 0 && aId != 1 && aId != 3 && aId != 4; }

}  // namespace

namespace {

// Raises a failed call's error; one that lost the attachment marks it lost.
void CheckOn(TQORFIBDatabase::TImpl& aDb, const ISC_STATUS* aStatus) {
  if (!Failed(aStatus)) return;
  if (AttachmentLost(aStatus)) aDb.Lost = true;
  throw EDatabaseError(StatusText(aStatus));
}

class TQORFIBQuery : public TQORQuery {
 public:
  TQORFIBQuery() = default;
  ~TQORFIBQuery() override { FreeStatement(); }
  std::string ClassName() const override { return "TQORFIBQuery"; }

  void Prepare() override;
  void Open() override;
  void ExecSQL() override;
  std::int64_t RowsAffected() const override { return fRowsAffected; }
  void Close() override;
  bool Active() const override { return fActive; }
  bool Eof() const override { return fEof; }
  void First() override;
  void Next() override;
  void DatabaseGone() override {
    FreeStatement();
    TQORQuery::DatabaseGone();
  }
  // The attachment ends: the statement handle is no more valid.
  void FreeStatement();

 protected:
  void SQLChanged() override {
    Close();
    fPrepared = false;
  }

 private:
  TQORFIBDatabase::TImpl& Db() const { return static_cast<TQORFIBDatabase&>(CheckDatabase()).Impl(); }
  // Raises a failed call's error; one that lost the attachment marks it lost.
  void Check(const ISC_STATUS* aStatus) const {
    if (!Failed(aStatus)) return;
    if (AttachmentLost(aStatus) && Database()) Db().Lost = true;
    throw EDatabaseError(StatusText(aStatus));
  }
  void EnsurePrepared();
  void Execute(bool aWantRows);
  void BindParams();
  void BindParam(int aIndex, const TParam& aParam);
  void FetchRow();
  void ReadRow();
  // The rows the executed statement inserted, updated and deleted.
  void ReadRowsAffected();
  std::string ReadBlob(ISC_QUAD aId);
  // An ARRAY value as the text of its elements ("{1,2,3}", a dimension a
  // brace pair, text elements in double quotes), so that two arrays compare
  // by their elements and not by their ids.
  std::string ReadArray(const XSQLVAR& aVar, ISC_QUAD aId);
  ISC_QUAD WriteBlob(std::string_view aData);

  isc_stmt_handle fStmt = 0;
  bool fPrepared = false;
  int fStmtType = 0;
  TSqlda fIn, fOut;
  bool fCursorOpen = false;
  bool fActive = false;
  bool fEof = true;
  std::int64_t fRowsAffected = -1;
};

void TQORFIBQuery::FreeStatement() {
  Close();
  if (fStmt) {
    ISC_STATUS_ARRAY st{};
    Fb().isc_dsql_free_statement(st, &fStmt, DSQL_drop);
    fStmt = 0;
  }
  fPrepared = false;
}

void TQORFIBQuery::Prepare() { EnsurePrepared(); }

void TQORFIBQuery::EnsurePrepared() {
  auto& db = Db();
  if (!db.Db) throw EDatabaseError("Database not connected");
  if (!db.Tr) static_cast<TQORFIBDatabase&>(CheckDatabase()).StartTransaction();
  if (fPrepared) return;
  ISC_STATUS_ARRAY st{};
  if (!fStmt) {
    Fb().isc_dsql_allocate_statement(st, &db.Db, &fStmt);
    Check(st);
  }
  const std::string text = db.Converter ? db.Converter->FromUtf8(ServerSQL()) : ServerSQL();
  if (text.size() > std::numeric_limits<unsigned short>::max())
    throw EDatabaseError("Statement text longer than 65535 bytes");
  fOut.Resize(8);
  Fb().isc_dsql_prepare(st, &db.Tr, &fStmt, static_cast<unsigned short>(text.size()), text.c_str(), db.Dialect, fOut.get());
  Check(st);
  if (fOut->sqld > fOut->sqln) {
    fOut.Resize(fOut->sqld);
    Fb().isc_dsql_describe(st, &fStmt, 1, fOut.get());
    Check(st);
  }
  fOut.AllocateBuffers();
  fIn.Resize(8);
  Fb().isc_dsql_describe_bind(st, &fStmt, 1, fIn.get());
  Check(st);
  if (fIn->sqld > fIn->sqln) {
    fIn.Resize(fIn->sqld);
    Fb().isc_dsql_describe_bind(st, &fStmt, 1, fIn.get());
    Check(st);
  }
  const char item = isc_info_sql_stmt_type;
  char info[16] = {};
  Fb().isc_dsql_sql_info(st, &fStmt, 1, &item, sizeof info, info);
  Check(st);
  fStmtType = 0;
  ForEachInfoItem(info, sizeof info, [&](unsigned char aTag, const char* aData, std::size_t aLen) {
    if (aTag == isc_info_sql_stmt_type) fStmtType = static_cast<int>(Fb().isc_vax_integer(aData, static_cast<short>(aLen)));
  });
  fFields.Clear();
  for (int i = 0; i < fOut->sqld; ++i) {
    const XSQLVAR& v = fOut->sqlvar[i];
    std::string name(v.aliasname, static_cast<std::size_t>(v.aliasname_length));
    if (name.empty()) name.assign(v.sqlname, static_cast<std::size_t>(v.sqlname_length));
    if (db.Converter) name = db.Converter->ToUtf8(name);
    const TFieldType type = FieldTypeOf(v);
    const bool sized = (v.sqltype & ~1) == SQL_TEXT || (v.sqltype & ~1) == SQL_VARYING;
    // FLOAT is a single-precision value: its size says so.
    fFields.Add(std::move(name), type, sized ? v.sqllen : ((v.sqltype & ~1) == SQL_FLOAT ? 4 : 0));
  }
  fPrepared = true;
}

void TQORFIBQuery::BindParams() {
  const int n = fIn->sqld;
  if (n != Params().Count())
    throw EDatabaseError("The statement has " + std::to_string(n) + " parameters, " +
                         std::to_string(Params().Count()) + " given");
  fIn.AllocateBuffers();
  for (int i = 0; i < n; ++i) BindParam(i, Params().ValueAt(i));
}

void TQORFIBQuery::BindParam(int aIndex, const TParam& aParam) {
  XSQLVAR& v = fIn->sqlvar[aIndex];
  const int target = v.sqltype & ~1;
  const TDataValue& value = aParam.Value();
  if (value.IsNull()) {
    v.sqltype = static_cast<ISC_SHORT>(target | 1);
    *v.sqlind = -1;
    return;
  }
  *v.sqlind = 0;
  auto setType = [&v](int aType, int aLen) {
    v.sqltype = static_cast<ISC_SHORT>(aType | 1);
    v.sqllen = static_cast<ISC_SHORT>(aLen);
    v.sqlscale = 0;
  };
  if (target == SQL_BLOB) {
    // A text BLOB takes text in the attachment's set; bytes stay bytes.
    const TTextConverter* converter = Db().Converter.get();
    const bool text = converter && v.sqlsubtype == 1 && !value.IsBytes();
    const ISC_QUAD id = WriteBlob(text ? converter->FromUtf8(value.AsString()) : value.AsBytes());
    std::memcpy(fIn.SetBuffer(aIndex, sizeof id), &id, sizeof id);
    return;
  }
  if (target == SQL_BOOLEAN && (value.IsBoolean() || value.IsInteger())) {
    const FB_BOOLEAN b = value.AsBoolean() ? FB_TRUE : FB_FALSE;
    std::memcpy(fIn.SetBuffer(aIndex, sizeof b), &b, sizeof b);
    return;
  }
  if (value.IsInteger() || value.IsBoolean()) {
    const ISC_INT64 i = value.AsInt64();
    setType(SQL_INT64, sizeof i);
    std::memcpy(fIn.SetBuffer(aIndex, sizeof i), &i, sizeof i);
    return;
  }
  if (value.IsFloat()) {
    const double d = value.AsFloat();
    setType(SQL_DOUBLE, sizeof d);
    std::memcpy(fIn.SetBuffer(aIndex, sizeof d), &d, sizeof d);
    return;
  }
  if (value.IsDateTime()) {
    ISC_TIMESTAMP ts{};
    ToIsc(value.AsDateTime(), ts.timestamp_date, ts.timestamp_time);
    if (target == SQL_TYPE_DATE) {
      setType(SQL_TYPE_DATE, sizeof(ISC_DATE));
      std::memcpy(fIn.SetBuffer(aIndex, sizeof(ISC_DATE)), &ts.timestamp_date, sizeof(ISC_DATE));
    } else if (target == SQL_TYPE_TIME) {
      setType(SQL_TYPE_TIME, sizeof(ISC_TIME));
      std::memcpy(fIn.SetBuffer(aIndex, sizeof(ISC_TIME)), &ts.timestamp_time, sizeof(ISC_TIME));
    } else {
      setType(SQL_TIMESTAMP, sizeof ts);
      std::memcpy(fIn.SetBuffer(aIndex, sizeof ts), &ts, sizeof ts);
    }
    return;
  }
  // Text and bytes go as CHAR in the column's own character set; the
  // server converts them to any other type.
  const bool textTarget = target == SQL_TEXT || target == SQL_VARYING;
  const TTextConverter* converter = Db().Converter.get();
  const std::string text = converter && textTarget && ConvertedCharSet(v.sqlsubtype & 0xff) && !value.IsBytes()
                               ? converter->FromUtf8(value.AsString())
                               : value.AsString();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<ISC_SHORT>::max()))
    throw EDatabaseError("Value of parameter \"" + aParam.Name + "\" too long: " + std::to_string(text.size()) +
                         " bytes");
  const ISC_SHORT charSet = textTarget ? v.sqlsubtype : 0;
  setType(SQL_TEXT, static_cast<int>(text.size()));
  v.sqlsubtype = charSet;
  std::memcpy(fIn.SetBuffer(aIndex, text.size()), text.data(), text.size());
}

ISC_QUAD TQORFIBQuery::WriteBlob(std::string_view aData) {
  auto& db = Db();
  ISC_STATUS_ARRAY st{};
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  Fb().isc_create_blob2(st, &db.Db, &db.Tr, &blob, &id, 0, nullptr);
  Check(st);
  constexpr std::size_t kSegment = 32768;
  for (std::size_t pos = 0; pos < aData.size(); pos += kSegment) {
    const auto len = static_cast<unsigned short>(std::min(kSegment, aData.size() - pos));
    Fb().isc_put_segment(st, &blob, len, aData.data() + pos);
    if (Failed(st)) {
      const std::string error = StatusText(st);
      ISC_STATUS_ARRAY st2{};
      Fb().isc_cancel_blob(st2, &blob);
      throw EDatabaseError(error);
    }
  }
  Fb().isc_close_blob(st, &blob);
  Check(st);
  return id;
}

std::string TQORFIBQuery::ReadBlob(ISC_QUAD aId) {
  auto& db = Db();
  ISC_STATUS_ARRAY st{};
  isc_blob_handle blob = 0;
  Fb().isc_open_blob2(st, &db.Db, &db.Tr, &blob, &aId, 0, nullptr);
  Check(st);
  std::string result;
  char buf[32768];
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS rc = Fb().isc_get_segment(st, &blob, &got, sizeof buf, buf);
    if (rc == 0 || st[1] == isc_segment) {
      result.append(buf, got);
      continue;
    }
    if (st[1] == isc_segstr_eof) break;
    const std::string error = StatusText(st);
    ISC_STATUS_ARRAY st2{};
    Fb().isc_close_blob(st2, &blob);
    throw EDatabaseError(error);
  }
  Fb().isc_close_blob(st, &blob);
  Check(st);
  return result;
}

namespace {

// One array element of the slice's buffer as text.
std::string FibArrayElement(const ISC_ARRAY_DESC& aDesc, const char* aData) {
  const auto integer = [&](std::int64_t aValue) {
    return aDesc.array_desc_scale < 0 ? ScaledText(aValue, aDesc.array_desc_scale) : std::to_string(aValue);
  };
  const auto quoted = [](std::string_view aText) {
    std::string r = "\"";
    for (char c : aText) {
      if (c == '"' || c == '\\') r += '\\';
      r += c;
    }
    return r + "\"";
  };
  switch (aDesc.array_desc_dtype) {
    case blr_short: {
      ISC_SHORT v;
      std::memcpy(&v, aData, sizeof v);
      return integer(v);
    }
    case blr_long: {
      ISC_LONG v;
      std::memcpy(&v, aData, sizeof v);
      return integer(v);
    }
    case blr_int64: {
      ISC_INT64 v;
      std::memcpy(&v, aData, sizeof v);
      return integer(v);
    }
    case blr_float: {
      float v;
      std::memcpy(&v, aData, sizeof v);
      char buf[32];
      return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    case blr_double: {
      double v;
      std::memcpy(&v, aData, sizeof v);
      char buf[32];
      return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    case blr_bool: return *reinterpret_cast<const FB_BOOLEAN*>(aData) ? "true" : "false";
    case blr_sql_date: {
      ISC_DATE d;
      std::memcpy(&d, aData, sizeof d);
      return DateTimeToStr(FromIsc(d, 0)).substr(0, 10);
    }
    case blr_sql_time: {
      ISC_TIME t;
      std::memcpy(&t, aData, sizeof t);
      return DateTimeToStr(TDateTime(microseconds(static_cast<std::int64_t>(t) * 100))).substr(11);
    }
    case blr_timestamp: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, aData, sizeof ts);
      return DateTimeToStr(FromIsc(ts.timestamp_date, ts.timestamp_time));
    }
    case blr_text: {
      std::string_view text(aData, aDesc.array_desc_length);
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      return quoted(text);
    }
    case blr_cstring: return quoted(std::string_view(aData, ::strnlen(aData, aDesc.array_desc_length)));
    case blr_varying: {
      ISC_USHORT len = 0;
      std::memcpy(&len, aData, sizeof len);
      return quoted(std::string_view(aData + sizeof len, std::min<std::size_t>(len, aDesc.array_desc_length)));
    }
    default: throw EDatabaseError("An ARRAY element of type " + std::to_string(aDesc.array_desc_dtype) + " cannot be read");
  }
}

}  // namespace

std::string TQORFIBQuery::ReadArray(const XSQLVAR& aVar, ISC_QUAD aId) {
  auto& db = Db();
  ISC_STATUS_ARRAY st{};
  const std::string relation(aVar.relname, static_cast<std::size_t>(aVar.relname_length));
  const std::string field(aVar.sqlname, static_cast<std::size_t>(aVar.sqlname_length));
  ISC_ARRAY_DESC desc{};
  Fb().isc_array_lookup_bounds(st, &db.Db, &db.Tr, relation.c_str(), field.c_str(), &desc);
  Check(st);
  // A varying element is its two length bytes and its characters.
  std::size_t size = desc.array_desc_length;
  if (desc.array_desc_dtype == blr_varying) size += sizeof(ISC_USHORT);
  std::size_t count = 1;
  std::vector<std::size_t> extents;
  for (int d = 0; d < desc.array_desc_dimensions; ++d) {
    const auto& b = desc.array_desc_bounds[d];
    extents.push_back(static_cast<std::size_t>(std::max(0, b.array_bound_upper - b.array_bound_lower + 1)));
    count *= extents.back();
  }
  std::string buffer(count * size, '\0');
  ISC_LONG length = static_cast<ISC_LONG>(buffer.size());
  Fb().isc_array_get_slice(st, &db.Db, &db.Tr, &aId, &desc, buffer.data(), &length);
  Check(st);
  // Row-major order: the last dimension varies fastest.
  std::string text;
  std::size_t element = 0;
  const std::function<void(std::size_t)> dimension = [&](std::size_t aDim) {
    text += '{';
    for (std::size_t i = 0; i < extents[aDim]; ++i) {
      if (i) text += ',';
      if (aDim + 1 < extents.size())
        dimension(aDim + 1);
      else
        text += FibArrayElement(desc, buffer.data() + size * element++);
    }
    text += '}';
  };
  if (!extents.empty()) dimension(0);
  return text;
}

void TQORFIBQuery::Execute(bool aWantRows) {
  Close();
  EnsurePrepared();
  BindParams();
  auto& db = Db();
  ISC_STATUS_ARRAY st{};
  XSQLDA* in = fIn->sqld > 0 ? fIn.get() : nullptr;
  const bool selects = fStmtType == isc_info_sql_stmt_select || fStmtType == isc_info_sql_stmt_select_for_upd;
  if (aWantRows && !selects && fOut->sqld == 0)
    throw EDatabaseError("The statement gives no result set: run it with ExecSQL");
  if (!selects && fOut->sqld > 0) {
    // EXECUTE PROCEDURE and RETURNING give their one row at once.
    Fb().isc_dsql_execute2(st, &db.Tr, &fStmt, db.Dialect, in, fOut.get());
    Check(st);
    ReadRow();
    fActive = aWantRows;
    fEof = !aWantRows;
    return;
  }
  fRowsAffected = -1;
  Fb().isc_dsql_execute(st, &db.Tr, &fStmt, db.Dialect, in);
  Check(st);
  if (!selects) {
    ReadRowsAffected();
    return;
  }
  fCursorOpen = true;
  if (!aWantRows) {
    Close();
    return;
  }
  fActive = true;
  fEof = false;
  FetchRow();
}

void TQORFIBQuery::ReadRowsAffected() {
  const char item = isc_info_sql_records;
  char info[64] = {};
  ISC_STATUS_ARRAY st{};
  Fb().isc_dsql_sql_info(st, &fStmt, 1, &item, sizeof info, info);
  if (Failed(st) || static_cast<unsigned char>(info[0]) != isc_info_sql_records) return;
  const auto len = static_cast<std::size_t>(Fb().isc_vax_integer(info + 1, 2));
  std::int64_t rows = 0;
  ForEachInfoItem(info + 3, std::min(len, sizeof info - 3), [&](unsigned char aTag, const char* aData, std::size_t aLen) {
    if (aTag == isc_info_req_insert_count || aTag == isc_info_req_update_count || aTag == isc_info_req_delete_count)
      rows += Fb().isc_vax_integer(aData, static_cast<short>(aLen));
  });
  fRowsAffected = rows;
}

void TQORFIBQuery::Open() { Execute(true); }

void TQORFIBQuery::ExecSQL() { Execute(false); }

void TQORFIBQuery::Close() {
  if (fCursorOpen && fStmt) {
    ISC_STATUS_ARRAY st{};
    Fb().isc_dsql_free_statement(st, &fStmt, DSQL_close);
  }
  fCursorOpen = false;
  fActive = false;
  fEof = true;
}

void TQORFIBQuery::First() { Open(); }

void TQORFIBQuery::Next() {
  if (!fActive || fEof) return;
  if (!fCursorOpen) {
    fEof = true;
    return;
  }
  FetchRow();
}

void TQORFIBQuery::FetchRow() {
  ISC_STATUS_ARRAY st{};
  const ISC_STATUS rc = Fb().isc_dsql_fetch(st, &fStmt, Db().Dialect, fOut.get());
  if (rc == 100) {
    fEof = true;
    return;
  }
  if (Failed(st)) {
    Close();
    throw EDatabaseError(StatusText(st));
  }
  ReadRow();
}

void TQORFIBQuery::ReadRow() {
  const TTextConverter* converter = Db().Converter.get();
  // Text in the attachment's set comes to the engine as UTF-8.
  const auto text = [converter](std::string aText, int aCharSet) {
    return converter && ConvertedCharSet(aCharSet & 0xff) ? converter->ToUtf8(aText) : aText;
  };
  for (int i = 0; i < fOut->sqld; ++i) {
    const XSQLVAR& v = fOut->sqlvar[i];
    TDataValue& value = fFields[i].MutableValue();
    if ((v.sqltype & 1) && *v.sqlind < 0) {
      value.Clear();
      continue;
    }
    const char* data = v.sqldata;
    switch (v.sqltype & ~1) {
      case SQL_TEXT: value.SetAsString(text(FixedCharText(data, v), v.sqlsubtype)); break;
      case SQL_VARYING: {
        ISC_USHORT len = 0;
        std::memcpy(&len, data, sizeof len);
        value.SetAsString(
            text(std::string(data + 2, std::min<std::size_t>(len, static_cast<std::size_t>(v.sqllen))), v.sqlsubtype));
        break;
      }
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64: {
        std::int64_t n = 0;
        if ((v.sqltype & ~1) == SQL_SHORT) {
          ISC_SHORT s;
          std::memcpy(&s, data, sizeof s);
          n = s;
        } else if ((v.sqltype & ~1) == SQL_LONG) {
          ISC_LONG l;
          std::memcpy(&l, data, sizeof l);
          n = l;
        } else {
          ISC_INT64 l;
          std::memcpy(&l, data, sizeof l);
          n = l;
        }
        if (v.sqlscale < 0) {
          value.SetAsString(ScaledText(n, v.sqlscale));
        } else {
          value.SetAsInteger(n);
        }
        break;
      }
      case SQL_FLOAT: {
        float f;
        std::memcpy(&f, data, sizeof f);
        value.SetAsFloat(f);
        break;
      }
      case SQL_DOUBLE:
      case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, data, sizeof d);
        value.SetAsFloat(d);
        break;
      }
      case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        value.SetAsDateTime(FromIsc(ts.timestamp_date, ts.timestamp_time));
        break;
      }
      case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, data, sizeof d);
        value.SetAsDateTime(FromIsc(d, 0));
        break;
      }
      case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, data, sizeof t);
        value.SetAsDateTime(TDateTime(microseconds(static_cast<std::int64_t>(t) * 100)));
        break;
      }
      case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        std::string bytes = ReadBlob(id);
        if (v.sqlsubtype == 1) {
          // A text BLOB's set is in the scale.
          value.SetAsString(text(std::move(bytes), v.sqlscale));
        } else {
          value.SetAsBytes(std::move(bytes));
        }
        break;
      }
      case SQL_BOOLEAN: value.SetAsBoolean(*reinterpret_cast<const FB_BOOLEAN*>(data) != 0); break;
      case SQL_NULL: value.Clear(); break;
      case SQL_ARRAY: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        value.SetAsString(ReadArray(v, id));
        break;
      }
      default: value.SetAsString("(" + std::to_string(v.sqltype & ~1) + ")"); break;
    }
  }
}

}  // namespace

// ---- TConnectionFIB ------------------------------------------------------------------

TConnectionFIB::TConnectionFIB() {
  DatabaseType = TDatabaseType::dbInterBase;
  ConnectionType = TconnectionType::cnFIB;
  fSupportedDatabases = {TDatabaseType::dbInterBase};
}

std::unique_ptr<TQORDatabase> TConnectionFIB::CreateDatabase(TQORCustomConnection& aOwner) {
  return std::make_unique<TQORFIBDatabase>(&aOwner);
}

std::unique_ptr<TQORQuery> TConnectionFIB::CreateQuery() { return std::make_unique<TQORFIBQuery>(); }

std::string FIBCreateDatabaseSQL(const std::string& aDatabase, const std::string& aUserName,
                                 const std::string& aPassword, std::int32_t aPageSize, const std::string& aCharSet) {
  std::string sql = "CREATE DATABASE " + QuotedStr(aDatabase) + " ";
  if (!aUserName.empty()) sql += "USER " + QuotedStr(aUserName) + "\r\n";
  if (!aPassword.empty()) sql += "PASSWORD " + QuotedStr(aPassword) + "\r\n";
  if (aPageSize != 0) sql += "PAGE_SIZE " + std::to_string(aPageSize) + "\r\n";
  if (!aCharSet.empty()) {
    const bool plain = std::all_of(aCharSet.begin(), aCharSet.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
    });
    if (!plain) throw EDatabaseError("Invalid character set name: " + QuotedStr(aCharSet));
    sql += "DEFAULT CHARACTER SET " + aCharSet + "\r\n";
  }
  return sql;
}

bool TConnectionFIB::Create_Database() {
  TQORConnection* owner = OwnerConnection();
  if (!owner) {
    DoErrorMessage("CREATE DATABASE: no connection");
    return false;
  }
  try {
    std::string user = owner->ConnectionOptions().UserName;
    std::string password = owner->ConnectionOptions().Password;
    std::string role = owner->ConnectionOptions().RoleName;
    owner->AskLogin(user, password, role);
    const TIBEngineOptions& ib = owner->IBServerOptions();
    const std::string sql = FIBCreateDatabaseSQL(owner->DBConnectionString(), user, password,
                                                 ib.IBDatabaseOptions().PageSize, ib.DBCharSet());
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    Fb().isc_dsql_execute_immediate(st, &db, &tr, static_cast<unsigned short>(sql.size()), sql.c_str(),
                               static_cast<unsigned short>(ib.SQLDialect), nullptr);
    // The message never repeats the statement: it holds the password.
    Check(st);
    ISC_STATUS_ARRAY st2{};
    if (db) Fb().isc_detach_database(st2, &db);
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

// ---- TQORFIBDatabase ---------------------------------------------------------------------

TQORFIBDatabase::TQORFIBDatabase(TQORCustomConnection* aConnection)
    : TQORDatabase(aConnection), fImpl(std::make_unique<TImpl>()) {}

TQORFIBDatabase::~TQORFIBDatabase() {
  // Queries let go of their statements while the attachment still exists;
  // an open connection goes without events, its transaction rolled back.
  ReleaseQueries();
  ISC_STATUS_ARRAY st{};
  if (fImpl->Tr) Fb().isc_rollback_transaction(st, &fImpl->Tr);
  if (fImpl->Db) Fb().isc_detach_database(st, &fImpl->Db);
}

bool TQORFIBDatabase::Connected() const { return fImpl->Db != 0 && !fImpl->Lost; }

// The transaction of an attachment that is gone is gone with it.
bool TQORFIBDatabase::InTransaction() const { return fImpl->Tr != 0 && !fImpl->Lost; }

void TQORFIBDatabase::StartTransaction() {
  if (!fImpl->Db) throw EDatabaseError("Database not connected");
  if (fImpl->Tr) return;
  // A read-only database refuses a read-write transaction.
  const bool readOnly = Connection()->IBServerOptions().IBDatabaseOptions().ReadOnly != 0;
  const char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait, static_cast<char>(readOnly ? isc_tpb_read : isc_tpb_write)};
  ISC_STATUS_ARRAY st{};
  Fb().isc_start_transaction(st, &fImpl->Tr, 1, &fImpl->Db, static_cast<unsigned short>(sizeof tpb), tpb);
  CheckOn(*fImpl, st);
}

void TQORFIBDatabase::CloseQueries(bool aFreeStatements) {
  for (TQORQuery* q : Queries()) {
    if (auto* f = dynamic_cast<TQORFIBQuery*>(q)) {
      if (aFreeStatements) {
        f->FreeStatement();
      } else {
        f->Close();
      }
    }
  }
}

void TQORFIBDatabase::Commit() {
  if (!fImpl->Tr) return;
  CloseQueries(false);
  ISC_STATUS_ARRAY st{};
  Fb().isc_commit_transaction(st, &fImpl->Tr);
  CheckOn(*fImpl, st);
}

void TQORFIBDatabase::Rollback() {
  if (!fImpl->Tr || fImpl->Lost) return;
  CloseQueries(false);
  ISC_STATUS_ARRAY st{};
  Fb().isc_rollback_transaction(st, &fImpl->Tr);
  CheckOn(*fImpl, st);
}

void TQORFIBDatabase::Attach(const std::string& aCharSet) {
  // A set the program cannot convert is refused before the server is asked.
  const std::string encoding = FIBCharSetEncoding(aCharSet);
  fImpl->Converter = encoding.empty() ? nullptr : std::make_unique<TTextConverter>(UpperCase(aCharSet), encoding);
  fImpl->CharSet = UpperCase(aCharSet);
  TParamBlock dpb{isc_dpb_version1};
  if (!fImpl->UserName.empty()) dpb.Add(isc_dpb_user_name, fImpl->UserName);
  if (!fImpl->Password.empty()) dpb.Add(isc_dpb_password, fImpl->Password);
  if (!fImpl->RoleName.empty()) dpb.Add(isc_dpb_sql_role_name, fImpl->RoleName);
  if (!aCharSet.empty()) dpb.Add(isc_dpb_lc_ctype, aCharSet);
  // A server that accepts the connection but never answers is given up.
  dpb.AddInt(isc_dpb_connect_timeout, static_cast<std::uint32_t>(Connection()->ConnectTimeout));
  const std::string target = Connection()->DBConnectionString();
  ISC_STATUS_ARRAY st{};
  const auto start = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(FbAttachMutex());
    Fb().isc_attach_database(st, 0, target.c_str(), &fImpl->Db, dpb.Size(), dpb.Data());
  }
  ++fAttachCount;
  if (Failed(st)) {
    fImpl->Db = 0;
    // The client says only that the connection was rejected when the
    // server never answered: the wait says what happened.
    const std::chrono::seconds timeout(Connection()->ConnectTimeout);
    std::string text = StatusText(st);
    if (timeout.count() > 0 && std::chrono::steady_clock::now() - start >= timeout)
      text += "\r\nNo answer from the server within " + std::to_string(timeout.count()) + " seconds (timeout expired).";
    throw EDatabaseError(text);
  }
}

void TQORFIBDatabase::AttachFallingBack(const std::string& aCharSet, bool aMayFallBack) {
  try {
    Attach(aCharSet);
  } catch (const EDatabaseError& e) {
    // A server older than Firebird 2.0 knows UTF-8 only as UNICODE_FSS.
    const std::string message = e.what();
    if (!aMayFallBack || aCharSet != kFIBDefaultCharSet || message.find("UTF8") == std::string::npos) throw;
    Attach("UNICODE_FSS");
  }
}

void TQORFIBDatabase::DropLost() {
  // The server is gone: the handles are let go without asking it anything
  // more than once each, and whatever that answers is left unread.
  CloseQueries(true);
  ISC_STATUS_ARRAY st{};
  if (fImpl->Tr) Fb().isc_rollback_transaction(st, &fImpl->Tr);
  if (fImpl->Db) Fb().isc_detach_database(st, &fImpl->Db);
  fImpl->Tr = 0;
  fImpl->Db = 0;
  fImpl->Lost = false;
}

void TQORFIBDatabase::Detach() {
  if (fImpl->Lost) {
    DropLost();
    return;
  }
  if (!fImpl->Db) return;
  Commit();
  CloseQueries(true);
  ISC_STATUS_ARRAY st{};
  Fb().isc_detach_database(st, &fImpl->Db);
  CheckOn(*fImpl, st);
  fImpl->Db = 0;
}

void TQORFIBDatabase::SetConnected(bool aValue) {
  if (!aValue) {
    Detach();
    return;
  }
  if (fImpl->Lost) DropLost();
  if (fImpl->Db) return;
  TQORCustomConnection& c = *Connection();
  TIBEngineOptions& ib = c.IBServerOptions();
  fImpl->UserName = c.ConnectionOptions().UserName;
  fImpl->Password = c.ConnectionOptions().Password;
  fImpl->RoleName = c.ConnectionOptions().RoleName;
  c.AskLogin(fImpl->UserName, fImpl->Password, fImpl->RoleName);
  try {
    // Text crosses the attachment as UTF-8 unless the options name a set
    // (which the attachment then converts), whatever the database's own
    // set: the server converts between UTF-8 and each column's set, and
    // passes the bytes of NONE and OCTETS columns as they are. (Attached in
    // NONE, a server writes '?' for every character beyond ASCII of a
    // statement into its catalog.) The database's dialect is adopted with
    // one attachment more; the second pass is accepted as it is, so that a
    // server that reports another dialect every time cannot keep us looping.
    std::string charSet = ib.DBCharSet().empty() ? std::string(kFIBDefaultCharSet) : ib.DBCharSet();
    for (int pass = 0;; ++pass) {
      c.DoLogNextLine("Charset: " + charSet);
      fImpl->Dialect = ib.SQLDialect;
      AttachFallingBack(charSet, ib.DBCharSet().empty());
      ReadDatabaseFacts();
      StartTransaction();
      const std::int32_t dbDialect = ib.IBDatabaseOptions().DBSQLDialect;
      if (pass > 0 || dbDialect == ib.SQLDialect) break;
      Detach();
      // The set the first pass attached in (UNICODE_FSS where it fell back).
      charSet = fImpl->CharSet;
      ib.SQLDialect = static_cast<TIBSQLDialectType>(dbDialect);
    }
  } catch (...) {
    // Never half open: a failed step after attaching closes the attachment.
    ISC_STATUS_ARRAY st{};
    if (fImpl->Tr) Fb().isc_rollback_transaction(st, &fImpl->Tr);
    if (fImpl->Db) Fb().isc_detach_database(st, &fImpl->Db);
    fImpl->Tr = 0;
    fImpl->Db = 0;
    throw;
  }
  ReadServerFacts();
}

void TQORFIBDatabase::ReConnect(const std::string& aCharSet) {
  if (fImpl->Db || fImpl->Lost) Detach();
  const TQORCustomConnection& c = *Connection();
  // Without a character set the attachment's stays.
  const std::string charSet = aCharSet.empty() ? fImpl->CharSet : aCharSet;
  if (fImpl->UserName.empty() && fImpl->Password.empty()) {
    fImpl->UserName = c.ConnectionOptions().UserName;
    fImpl->Password = c.ConnectionOptions().Password;
    fImpl->RoleName = c.ConnectionOptions().RoleName;
  }
  Attach(charSet);
  StartTransaction();
}

const std::string& TQORFIBDatabase::AttachedCharSet() const { return fImpl->CharSet; }

std::string TQORFIBDatabase::ReadCharSet() {
  TQORFIBQuery query;
  query.SetDatabase(this);
  query.SetSQL("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
  query.Open();
  std::string result = query.Eof() ? std::string() : Trim(query.FieldByName("RDB$CHARACTER_SET_NAME").AsString());
  query.Close();
  return result;
}

void TQORFIBDatabase::ReadDatabaseFacts() {
  static const char items[] = {isc_info_ods_version,     isc_info_ods_minor_version, isc_info_page_size,
                               isc_info_forced_writes,   isc_info_sweep_interval,    isc_info_db_read_only,
                               isc_info_num_buffers,     isc_info_implementation,    isc_info_db_sql_dialect,
                               isc_info_firebird_version, isc_info_version,          isc_info_end};
  char reply[1024] = {};
  ISC_STATUS_ARRAY st{};
  Fb().isc_database_info(st, &fImpl->Db, sizeof items, items, sizeof reply, reply);
  CheckOn(*fImpl, st);
  TIBDatabaseOptions& facts = Connection()->IBServerOptions().IBDatabaseOptions();
  std::string firebirdVersion, version;
  // Version items: a count, then each text with a one-byte length.
  auto firstText = [](const char* aData, std::size_t aLen) {
    if (aLen < 2) return std::string();
    const auto n = std::min<std::size_t>(static_cast<unsigned char>(aData[1]), aLen - 2);
    return std::string(aData + 2, n);
  };
  ForEachInfoItem(reply, sizeof reply, [&](unsigned char aTag, const char* aData, std::size_t aLen) {
    const auto number = [&] { return static_cast<std::int32_t>(Fb().isc_vax_integer(aData, static_cast<short>(aLen))); };
    switch (aTag) {
      case isc_info_ods_version: facts.ODSMajorVersion = number(); break;
      case isc_info_ods_minor_version: facts.ODSMinorVersion = number(); break;
      case isc_info_page_size: facts.PageSize = number(); break;
      case isc_info_forced_writes: facts.ForcedWrites = number(); break;
      case isc_info_sweep_interval: facts.SweepInterval = number(); break;
      case isc_info_db_read_only: facts.ReadOnly = number(); break;
      case isc_info_num_buffers: facts.NumBuffers = number(); break;
      case isc_info_db_sql_dialect: facts.DBSQLDialect = static_cast<std::int16_t>(number()); break;
      case isc_info_implementation:
        if (aLen >= 3) {
          facts.DBImplementationNo = static_cast<unsigned char>(aData[1]);
          facts.DBImplementationClass = static_cast<unsigned char>(aData[2]);
        }
        break;
      case isc_info_firebird_version: firebirdVersion = firstText(aData, aLen); break;
      case isc_info_version: version = firstText(aData, aLen); break;
      default: break;
    }
  });
  // Firebird gives its own version beside the InterBase-compatible one.
  facts.ServerVersion = firebirdVersion.empty() ? version : firebirdVersion;
  // Databases older than dialects are dialect 1.
  if (facts.DBSQLDialect == 0) facts.DBSQLDialect = 1;
}

void TQORFIBDatabase::ReadServerFacts() {
  // Only for the text of the server information: every error is ignored.
  const TConnectionOptions& o = Connection()->ConnectionOptions();
  std::string server = ServerPrefix(o.HostName, o.Protocol, o.Port);
  server += "service_mgr";
  try {
    TParamBlock spb{isc_spb_version, isc_spb_current_version};
    spb.Add(isc_spb_user_name, fImpl->UserName);
    spb.Add(isc_spb_password, fImpl->Password);
    spb.AddInt(isc_spb_connect_timeout, static_cast<std::uint32_t>(Connection()->ConnectTimeout));
    ISC_STATUS_ARRAY st{};
    isc_svc_handle svc = 0;
    {
      std::lock_guard lock(FbAttachMutex());
      Fb().isc_service_attach(st, 0, server.c_str(), &svc, static_cast<unsigned short>(spb.Size()), spb.Data());
    }
    if (Failed(st)) return;
    static const char request[] = {isc_info_svc_server_version, isc_info_svc_implementation};
    char reply[1024] = {};
    Fb().isc_service_query(st, &svc, nullptr, 0, nullptr, sizeof request, request, sizeof reply, reply);
    if (!Failed(st)) {
      ForEachInfoItem(reply, sizeof reply, [&](unsigned char aTag, const char* aData, std::size_t aLen) {
        if (aTag == isc_info_svc_implementation)
          Connection()->IBServerOptions().IBDatabaseOptions().ServerImplementation = std::string(aData, aLen);
      });
    }
    ISC_STATUS_ARRAY st2{};
    Fb().isc_service_detach(st2, &svc);
  } catch (const std::exception&) {
  }
}

// ---- the services manager ----------------------------------------------------------

namespace {

// The services API's flag of each stored option bit, bit 0 first.
constexpr std::uint32_t kFIBBackupFlags[] = {isc_spb_bkp_ignore_checksums, isc_spb_bkp_ignore_limbo,
                                             isc_spb_bkp_metadata_only,    isc_spb_bkp_no_garbage_collect,
                                             isc_spb_bkp_old_descriptions, isc_spb_bkp_non_transportable,
                                             isc_spb_bkp_convert};
constexpr std::uint32_t kFIBRestoreFlags[] = {isc_spb_res_deactivate_idx, isc_spb_res_no_shadow,
                                              isc_spb_res_no_validity,    isc_spb_res_one_at_a_time,
                                              isc_spb_res_replace,        isc_spb_res_create,
                                              isc_spb_res_use_all_space};
constexpr std::uint32_t kFIBValidateFlags[] = {isc_spb_rpr_list_limbo_trans, isc_spb_rpr_check_db,
                                               isc_spb_rpr_ignore_checksum,  isc_spb_rpr_kill_shadows,
                                               isc_spb_rpr_mend_db,          isc_spb_rpr_sweep_db,
                                               isc_spb_rpr_validate_db,      isc_spb_rpr_full};

// A service request block: strings with two-byte lengths, numbers of four bytes.
class TFIBServiceBlock {
 public:
  void Tag(char aTag) { fData.push_back(aTag); }
  void Text(char aTag, std::string_view aValue) {
    if (aValue.size() > 0xFFFF) throw EDatabaseError("Service parameter too long");
    fData.push_back(aTag);
    fData.push_back(static_cast<char>(aValue.size() & 0xFF));
    fData.push_back(static_cast<char>(aValue.size() >> 8));
    fData.append(aValue);
  }
  void Int(char aTag, std::uint32_t aValue) {
    fData.push_back(aTag);
    for (int i = 0; i < 4; ++i) fData.push_back(static_cast<char>((aValue >> (8 * i)) & 0xFF));
  }
  std::string Take() { return std::move(fData); }

 private:
  std::string fData;
};

isc_svc_handle* SvcHandle(std::uintptr_t& aHandle) { return reinterpret_cast<isc_svc_handle*>(&aHandle); }

}  // namespace

std::uint32_t FIBServiceOptionFlags(TFIBServiceAction aAction, std::uint32_t aBits) {
  const std::uint32_t* flags = kFIBBackupFlags;
  std::size_t count = std::size(kFIBBackupFlags);
  if (aAction == TFIBServiceAction::Restore) {
    flags = kFIBRestoreFlags;
    count = std::size(kFIBRestoreFlags);
  } else if (aAction == TFIBServiceAction::Validate) {
    flags = kFIBValidateFlags;
    count = std::size(kFIBValidateFlags);
  }
  std::uint32_t result = 0;
  for (std::size_t bit = 0; bit < count; ++bit)
    if (aBits & (1u << bit)) result |= flags[bit];
  return result;
}

std::string FIBServiceStartBlock(const TFIBServiceTask& aTask) {
  TFIBServiceBlock b;
  const std::uint32_t flags = FIBServiceOptionFlags(aTask.Action, aTask.Options);
  switch (aTask.Action) {
    case TFIBServiceAction::Backup:
      b.Tag(isc_action_svc_backup);
      b.Text(isc_spb_dbname, aTask.DatabaseName);
      b.Text(isc_spb_bkp_file, aTask.FileName);
      break;
    case TFIBServiceAction::Restore:
      b.Tag(isc_action_svc_restore);
      b.Text(isc_spb_bkp_file, aTask.FileName);
      b.Text(isc_spb_dbname, aTask.DatabaseName);
      if (aTask.PageSize != 0) b.Int(isc_spb_res_page_size, static_cast<std::uint32_t>(aTask.PageSize));
      break;
    case TFIBServiceAction::Validate:
      b.Tag(isc_action_svc_repair);
      b.Text(isc_spb_dbname, aTask.DatabaseName);
      break;
  }
  if (flags != 0) b.Int(isc_spb_options, flags);
  if (aTask.Verbose && aTask.Action != TFIBServiceAction::Validate) b.Tag(isc_spb_verbose);
  return b.Take();
}

TFIBDatabaseFacts ReadFIBDatabaseFacts(const TFIBServiceLogin& aLogin, const std::string& aDatabase) {
  TParamBlock dpb{isc_dpb_version1};
  if (!aLogin.UserName.empty()) dpb.Add(isc_dpb_user_name, aLogin.UserName);
  if (!aLogin.Password.empty()) dpb.Add(isc_dpb_password, aLogin.Password);
  dpb.AddInt(isc_dpb_connect_timeout, static_cast<std::uint32_t>(aLogin.ConnectTimeout));
  const std::string target = ServerPrefix(aLogin.HostName, aLogin.Protocol, aLogin.Port) + aDatabase;
  ISC_STATUS_ARRAY st{};
  isc_db_handle db = 0;
  {
    std::lock_guard lock(FbAttachMutex());
    Fb().isc_attach_database(st, 0, target.c_str(), &db, dpb.Size(), dpb.Data());
  }
  Check(st);
  static const char items[] = {isc_info_ods_version, isc_info_ods_minor_version, isc_info_forced_writes,
                               isc_info_sweep_interval, isc_info_db_sql_dialect, isc_info_end};
  char reply[256] = {};
  Fb().isc_database_info(st, &db, sizeof items, items, sizeof reply, reply);
  ISC_STATUS_ARRAY st2{};
  if (Failed(st)) {
    const std::string text = StatusText(st);
    Fb().isc_detach_database(st2, &db);
    throw EDatabaseError(text);
  }
  TFIBDatabaseFacts facts;
  ForEachInfoItem(reply, sizeof reply, [&](unsigned char aTag, const char* aData, std::size_t aLen) {
    const auto number = static_cast<std::int32_t>(Fb().isc_vax_integer(aData, static_cast<short>(aLen)));
    switch (aTag) {
      case isc_info_ods_version: facts.ODSMajorVersion = number; break;
      case isc_info_ods_minor_version: facts.ODSMinorVersion = number; break;
      case isc_info_forced_writes: facts.ForcedWrites = number != 0; break;
      case isc_info_sweep_interval: facts.SweepInterval = number; break;
      case isc_info_db_sql_dialect: facts.SQLDialect = number; break;
      default: break;
    }
  });
  // Databases older than dialects are dialect 1.
  if (facts.SQLDialect == 0) facts.SQLDialect = 1;
  Fb().isc_detach_database(st2, &db);
  return facts;
}

TFIBServiceManager::TFIBServiceManager(const TFIBServiceLogin& aLogin) {
  const std::string server = ServerPrefix(aLogin.HostName, aLogin.Protocol, aLogin.Port) + "service_mgr";
  TParamBlock spb{isc_spb_version, isc_spb_current_version};
  if (!aLogin.UserName.empty()) spb.Add(isc_spb_user_name, aLogin.UserName);
  if (!aLogin.Password.empty()) spb.Add(isc_spb_password, aLogin.Password);
  spb.AddInt(isc_spb_connect_timeout, static_cast<std::uint32_t>(aLogin.ConnectTimeout));
  ISC_STATUS_ARRAY st{};
  {
    std::lock_guard lock(FbAttachMutex());
    Fb().isc_service_attach(st, 0, server.c_str(), SvcHandle(fHandle), static_cast<unsigned short>(spb.Size()),
                            spb.Data());
  }
  if (Failed(st)) {
    fHandle = 0;
    throw EDatabaseError(StatusText(st));
  }
}

TFIBServiceManager::~TFIBServiceManager() {
  if (!fHandle) return;
  ISC_STATUS_ARRAY st{};
  Fb().isc_service_detach(st, SvcHandle(fHandle));
}

std::string TFIBServiceManager::QueryText(char aItem) {
  ISC_STATUS_ARRAY st{};
  char reply[1024] = {};
  Fb().isc_service_query(st, SvcHandle(fHandle), nullptr, 0, nullptr, 1, &aItem, sizeof reply, reply);
  Check(st);
  std::string result;
  ForEachInfoItem(reply, sizeof reply, [&](unsigned char aTag, const char* aData, std::size_t aLen) {
    if (aTag == static_cast<unsigned char>(aItem)) result.assign(aData, aLen);
  });
  return result;
}

std::string TFIBServiceManager::ServerVersion() { return QueryText(isc_info_svc_server_version); }
std::string TFIBServiceManager::ServerImplementation() { return QueryText(isc_info_svc_implementation); }

void TFIBServiceManager::Start(const TFIBServiceTask& aTask) {
  const std::string block = FIBServiceStartBlock(aTask);
  ISC_STATUS_ARRAY st{};
  Fb().isc_service_start(st, SvcHandle(fHandle), nullptr, static_cast<unsigned short>(block.size()), block.data());
  Check(st);
}

bool TFIBServiceManager::NextLine(std::string& aLine) {
  // One line a call; the server waits until the task writes one or ends.
  // An empty line is the end of the output.
  static const char request[] = {isc_info_svc_line};
  std::vector<char> reply(16384);
  ISC_STATUS_ARRAY st{};
  Fb().isc_service_query(st, SvcHandle(fHandle), nullptr, 0, nullptr, sizeof request, request,
                         static_cast<unsigned short>(reply.size()), reply.data());
  Check(st);
  if (static_cast<unsigned char>(reply[0]) != isc_info_svc_line) return false;
  const auto len = static_cast<std::size_t>(static_cast<unsigned short>(Fb().isc_vax_integer(reply.data() + 1, 2)));
  if (len == 0 || len + 3 > reply.size()) return false;
  aLine.assign(reply.data() + 3, len);
  return true;
}

}  // namespace qor
