// The OLE DB connection kind on unixODBC: the providers' connection strings,
// their ODBC form, the connection and query over the driver manager, and the
// catalog the OLE DB extractors read from the ODBC catalog functions. The
// MS Access catalog (libmdb) lives in qorConnection_ADODB_MDB.cpp.
#include "access/qorConnection_ADODB.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_set>
#include <utility>

#include "access/qorClientLibrary.h"
#include "access/qorConnection_ZEOSDB.h"
#include "model/base/qorUtils.h"
#include "model/dialects/qorDialect.h"

#define ODBC_FUNCTIONS(X)                                                                                           \
  X(SQLAllocHandle) X(SQLFreeHandle) X(SQLSetEnvAttr) X(SQLDriverConnectW) X(SQLDisconnect) X(SQLSetConnectAttr)   \
  X(SQLEndTran) X(SQLPrepareW) X(SQLNumParams) X(SQLBindParameter) X(SQLExecute) X(SQLNumResultCols)              \
  X(SQLDescribeColW) X(SQLFetch) X(SQLGetData) X(SQLGetDiagRecW) X(SQLTablesW) X(SQLColumnsW) X(SQLPrimaryKeysW)  \
  X(SQLStatisticsW) X(SQLGetConnectAttrW)

namespace qor {

namespace {

struct TLibODBC {
  ODBC_FUNCTIONS(SORVANE_CLIENT_POINTER)
  void Resolve(TClientLibrary& aLib) { ODBC_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
};

const TLibODBC& ODBC() {
  return ClientTable<TLibODBC>("unixODBC driver manager", {"libodbc.so.2", "libodbc.so"});
}

// ---- text between UTF-8 and the driver manager's UTF-16 ------------------------------

using TWide = std::basic_string<SQLWCHAR>;

TWide ADOWide(std::string_view aText) {
  TWide out;
  out.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size();) {
    const auto c = static_cast<unsigned char>(aText[i]);
    char32_t cp = c;
    std::size_t n = 1;
    if (c >= 0xF0 && i + 3 < aText.size()) {
      cp = ((c & 0x07u) << 18) | ((aText[i + 1] & 0x3Fu) << 12) | ((aText[i + 2] & 0x3Fu) << 6) | (aText[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < aText.size()) {
      cp = ((c & 0x0Fu) << 12) | ((aText[i + 1] & 0x3Fu) << 6) | (aText[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < aText.size()) {
      cp = ((c & 0x1Fu) << 6) | (aText[i + 1] & 0x3Fu);
      n = 2;
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<SQLWCHAR>(cp));
    }
  }
  return out;
}

std::string ADONarrow(const SQLWCHAR* aText, std::size_t aLength) {
  std::string out;
  out.reserve(aLength);
  for (std::size_t i = 0; i < aLength; ++i) {
    char32_t cp = aText[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < aLength) cp = 0x10000 + ((cp - 0xD800) << 10) + (aText[++i] - 0xDC00);
    AppendUtf8(out, cp);
  }
  return out;
}

// ---- diagnostics --------------------------------------------------------------------

std::string ODBCDiagnostics(SQLSMALLINT aType, SQLHANDLE aHandle) {
  std::string text;
  if (!aHandle) return text;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = ODBC().SQLGetDiagRecW(aType, aHandle, rec, state, &native, message,
                                               static_cast<SQLSMALLINT>(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (!text.empty()) text += "\r\n";
    text += ADONarrow(message, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                     std::size(message) - 1));
  }
  return text;
}

void ODBCCheck(SQLRETURN aResult, SQLSMALLINT aType, SQLHANDLE aHandle, const char* aWhat) {
  if (SQL_SUCCEEDED(aResult) || aResult == SQL_NO_DATA) return;
  std::string text = ODBCDiagnostics(aType, aHandle);
  if (text.empty()) text = std::string(aWhat) + " failed";
  throw EDatabaseError(text);
}

// A statement handle freed with its scope.
class TODBCStatement {
 public:
  explicit TODBCStatement(SQLHDBC aDbc) {
    ODBCCheck(ODBC().SQLAllocHandle(SQL_HANDLE_STMT, aDbc, &fStmt), SQL_HANDLE_DBC, aDbc, "SQLAllocHandle");
  }
  ~TODBCStatement() {
    if (fStmt) ODBC().SQLFreeHandle(SQL_HANDLE_STMT, fStmt);
  }
  TODBCStatement(const TODBCStatement&) = delete;
  TODBCStatement& operator=(const TODBCStatement&) = delete;
  SQLHSTMT Handle() const { return fStmt; }
  void Check(SQLRETURN aResult, const char* aWhat) const { ODBCCheck(aResult, SQL_HANDLE_STMT, fStmt, aWhat); }

 private:
  SQLHSTMT fStmt = nullptr;
};

TFieldType ADOFieldType(SQLSMALLINT aSQLType) {
  using enum TFieldType;
  switch (aSQLType) {
    case SQL_CHAR:
    case SQL_WCHAR: return ftFixedChar;
    case SQL_VARCHAR:
    case SQL_WVARCHAR: return ftString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_TINYINT:
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ftFloat;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return ftBCD;
    case SQL_BIT: return ftBoolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY: return ftVarBytes;
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_GUID: return ftGuid;
    default: return ftString;
  }
}

bool ADOBinary(TFieldType aType) {
  return aType == TFieldType::ftVarBytes || aType == TFieldType::ftBlob || aType == TFieldType::ftBytes;
}

// One column value: the bytes of a binary column, the text of the others,
// asked for in UTF-16. A driver built for 8-bit text alone (psqlODBC's ANSI
// one) refuses that; aNarrow then turns on, and its text is taken as the
// UTF-8 the server sends, from then on for the whole connection.
TDataValue ADOColumnValue(const TODBCStatement& aStmt, SQLUSMALLINT aColumn, TFieldType aType, bool& aNarrow) {
  const bool binary = ADOBinary(aType);
  alignas(SQLWCHAR) char buffer[8192];
  std::string bytes;
  TDataValue value;
  bool first = true;
  for (;;) {
    const bool narrow = aNarrow && !binary;
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : narrow ? SQL_C_CHAR : SQL_C_WCHAR;
    const std::size_t terminator = binary ? 0 : narrow ? 1 : sizeof(SQLWCHAR);
    SQLLEN indicator = 0;
    const SQLRETURN rc = ODBC().SQLGetData(aStmt.Handle(), aColumn, cType, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc) && first && !binary && !aNarrow) {
      aNarrow = true;
      continue;
    }
    first = false;
    aStmt.Check(rc, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return value;
    const std::size_t room = sizeof buffer - terminator;
    std::size_t got = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room
                          ? room
                          : static_cast<std::size_t>(indicator);
    if (!binary && !narrow) got -= got % sizeof(SQLWCHAR);
    bytes.append(buffer, got);
    if (rc == SQL_SUCCESS) break;
  }
  if (binary) {
    value.SetAsBytes(std::move(bytes));
    return value;
  }
  const std::string text =
      aNarrow ? bytes : ADONarrow(reinterpret_cast<const SQLWCHAR*>(bytes.data()), bytes.size() / sizeof(SQLWCHAR));
  if (aType == TFieldType::ftBoolean) {
    value.SetAsBoolean(text == "1" || text == "t" || CompareText(text, "true") == 0);
    return value;
  }
  return ZEOSValueFromText(aType, text);
}

// The result set of an executed statement: its columns into aFields (when
// given) and all its rows.
std::vector<std::vector<TDataValue>> ADOFetchAll(const TODBCStatement& aStmt, TFields* aFields, bool& aNarrow) {
  SQLSMALLINT count = 0;
  aStmt.Check(ODBC().SQLNumResultCols(aStmt.Handle(), &count), "SQLNumResultCols");
  std::vector<TFieldType> types;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    aStmt.Check(ODBC().SQLDescribeColW(aStmt.Handle(), i, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                       &sqlType, &size, &digits, &nullable),
                "SQLDescribeCol");
    const TFieldType type = ADOFieldType(sqlType);
    types.push_back(type);
    if (aFields)
      aFields->Add(ADONarrow(name, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)),
                                                         std::size(name) - 1)),
                   type, static_cast<int>(std::min<SQLULEN>(size, 0x7FFFFFFF)));
  }
  std::vector<std::vector<TDataValue>> rows;
  if (count == 0) return rows;
  for (;;) {
    const SQLRETURN rc = ODBC().SQLFetch(aStmt.Handle());
    if (rc == SQL_NO_DATA) break;
    aStmt.Check(rc, "SQLFetch");
    std::vector<TDataValue>& row = rows.emplace_back();
    row.reserve(types.size());
    for (std::size_t i = 0; i < types.size(); ++i)
      row.push_back(ADOColumnValue(aStmt, static_cast<SQLUSMALLINT>(i + 1), types[i], aNarrow));
  }
  return rows;
}

// ---- connection-string pieces -------------------------------------------------------------

struct TConnectionPair {
  std::string Key;
  std::string Value;
};

// The keyword list of a connection string: "key=value" pairs split at ";"
// outside braces and double quotes, blanks round keys trimmed.
std::vector<TConnectionPair> ADOPairs(std::string_view aText) {
  std::vector<TConnectionPair> pairs;
  std::size_t i = 0;
  while (i < aText.size()) {
    const std::size_t eq = aText.find('=', i);
    const std::size_t semi = aText.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    TConnectionPair p;
    p.Key = Trim(std::string(aText.substr(i, eq - i)));
    std::size_t j = eq + 1;
    if (j < aText.size() && aText[j] == '{') {
      for (++j; j < aText.size(); ++j) {
        if (aText[j] == '}') {
          if (j + 1 < aText.size() && aText[j + 1] == '}') {
            p.Value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        p.Value += aText[j];
      }
      while (j < aText.size() && aText[j] != ';') ++j;
    } else {
      bool quoted = false;
      const std::size_t start = j;
      for (; j < aText.size(); ++j) {
        if (aText[j] == '"') quoted = !quoted;
        if (aText[j] == ';' && !quoted) break;
      }
      p.Value = std::string(aText.substr(start, j - start));
      if (p.Value.size() >= 2 && p.Value.front() == '"' && p.Value.back() == '"')
        p.Value = p.Value.substr(1, p.Value.size() - 2);
    }
    pairs.push_back(std::move(p));
    i = j + 1;
  }
  return pairs;
}

const std::string* ADOFind(const std::vector<TConnectionPair>& aPairs, std::string_view aKey) {
  for (const TConnectionPair& p : aPairs)
    if (CompareText(p.Key, aKey) == 0) return &p.Value;
  return nullptr;
}

// A connection-string value in braces, each "}" in it doubled: read back
// as the value whatever it holds.
std::string InBraces(std::string_view aValue) {
  std::string out = "{";
  for (char c : aValue) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// A value as a connection string holds it: as it stands when nothing in it
// could end it or start another key, else in braces with "}" doubled, so
// that a database, user or host name never adds or replaces a key.
std::string ADOValue(std::string_view aValue) {
  const bool brace = aValue.find_first_of(";{}\"'") != std::string_view::npos ||
                     (!aValue.empty() && (aValue.front() <= ' ' || aValue.back() <= ' '));
  return brace ? InBraces(aValue) : std::string(aValue);
}

// A connection string that names a key twice is refused: which of the two
// a driver takes is its own choice, and the second is how a value smuggles
// in a server, a port or a login of its own.
void ADOCheckKeysOnce(const std::vector<TConnectionPair>& aPairs) {
  std::unordered_set<std::string> seen;
  for (const TConnectionPair& p : aPairs)
    if (!seen.insert(UpperCase(p.Key)).second)
      throw EDatabaseError("The connection string names the key \"" + p.Key + "\" twice");
}

bool ADOIsPasswordKey(std::string_view aKey) { return CompareText(aKey, "Password") == 0 || CompareText(aKey, "PWD") == 0; }

constexpr const char* kHiddenPassword = "*******";

}  // namespace

// ---- connection strings -------------------------------------------------------------

std::string GetADOConnectionString(TDatabaseType aDatabaseType, const std::string& aServer, const std::string& aDatabase,
                                   const std::string& aUser, const std::string& aPassword, bool aWindowsAuthentication,
                                   bool aHidePassword, std::int32_t aPort, TQORProtocol aProtocol) {
  using enum TDatabaseType;
  std::string s;
  // Each server's OLE DB provider and the keywords it reads: facts of this
  // connection kind's providers, not of the dialect's SQL, so they stay here.
  switch (aDatabaseType) {
    case dbSybaseASA: {
      s = "Provider=ASAProv;";
      if (!aServer.empty()) {
        const std::string value = "ServerName=" + aServer;
        s += "Extended Properties=" + (ADOValue(aServer) == aServer ? "\"" + value + "\"" : ADOValue(value)) + ";";
      }
      if (!aDatabase.empty()) {
        const bool file = aDatabase.find_first_of("/\\:.") != std::string::npos;
        s += (file ? "DBF=" : "DBN=") + ADOValue(aDatabase) + ";";
      }
      break;
    }
    case dbOracle:
      s = "Provider=OraOLEDB.Oracle;";
      s += "Data Source=" + ADOValue(aServer.empty() && !aDatabase.empty() ? aDatabase : aServer) + ";";
      break;
    case dbMSSQL:
      s = "Provider=SQLOLEDB;Initial Catalog=" + ADOValue(aDatabase) + ";Data Source=" + ADOValue(aServer) + ";";
      if (aProtocol == TQORProtocol::ptTCP) s += "Network Library=DBMSSOCN;";
      // Windows authentication is this provider's own keyword.
      if (aWindowsAuthentication) return s + "Integrated Security=SSPI;Persist Security Info=False;";
      s += "Persist Security Info=True;";
      break;
    case dbPostgreSQL:
      s = "Provider=PostgreSQL;";
      if (!aServer.empty()) s += "Data Source=" + ADOValue(aServer) + ";";
      if (!aDatabase.empty()) s += "Location=" + ADOValue(aDatabase) + ";";
      break;
    case dbDB2:
      s = "Provider=IBMDADB2;";
      if (!aServer.empty())
        s += "Location=" + ADOValue(aServer + ":" + (aPort == 0 ? std::string("50000") : std::to_string(aPort))) + ";";
      s += "Persist Security Info=True;";
      if (!aDatabase.empty()) s += "Data Source=" + ADOValue(aDatabase) + ";";
      break;
    case dbSybaseASE:
      s = "Provider=Sybase.ASEOLEDBProvider;";
      if (!aServer.empty())
        s += "Server Name=" + ADOValue(aServer + (aPort != 0 ? "," + std::to_string(aPort) : std::string())) + ";";
      if (!aDatabase.empty()) s += "Initial Catalog=" + ADOValue(aDatabase) + ";";
      s += "Optimize Prepare=Partial;Select Method=Direct;Raise Error Behavior=MS Compatible;"
           "Print Statement Behavior=MS Compatible;Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;";
      break;
    case dbPervasiveSQL:
      s = "Provider=PervasiveOLEDB;";
      if (!aServer.empty()) s += "Location=" + ADOValue(aServer) + ";";
      if (!aDatabase.empty()) s += "Data Source=" + ADOValue(aDatabase) + ";";
      s += "Persist Security Info=False;";
      break;
    case dbMSAccess:
    case dbCustomOLEDB: return aDatabase;
    default: return {};
  }
  if (!aUser.empty()) s += "User ID=" + ADOValue(aUser) + ";";
  if (!aPassword.empty())
    s += "Password=" + (aHidePassword ? std::string(kHiddenPassword) : ADOValue(aPassword)) + ";";
  // Sybase's ASE provider wants the empty password written out (a fact of
  // that provider, as the keywords above).
  else if (aDatabaseType == dbSybaseASE)
    s += "Password=\"\";";
  return s;
}

std::string ODBCValue(std::string_view aValue) {
  const bool brace = aValue.find_first_of(";{}=") != std::string_view::npos ||
                     (!aValue.empty() && (aValue.front() == ' ' || aValue.back() == ' '));
  return brace ? InBraces(aValue) : std::string(aValue);
}

std::string ODBCConnectionString(std::string_view aOLEDBString) {
  const std::vector<TConnectionPair> pairs = ADOPairs(aOLEDBString);
  ADOCheckKeysOnce(pairs);
  const std::string* provider = ADOFind(pairs, "Provider");
  if (!provider) return std::string(aOLEDBString);
  std::string out;
  auto add = [&out](std::string_view aKey, std::string_view aValue) {
    // A driver's name with blanks is braced, as the driver manager's examples write it.
    const bool brace = aKey == "Driver" && aValue.find(' ') != std::string_view::npos;
    out += std::string(aKey) + "=" + (brace ? "{" + std::string(aValue) + "}" : ODBCValue(aValue)) + ";";
  };
  const std::string p = UpperCase(*provider);
  std::string server;
  std::string port;
  std::string database;
  if (p == "SQLOLEDB" || p.starts_with("SQLNCLI") || p.starts_with("MSOLEDBSQL")) {
    add("Driver", "FreeTDS");
    if (const std::string* v = ADOFind(pairs, "Data Source")) server = *v;
    if (const std::string* v = ADOFind(pairs, "Initial Catalog")) database = *v;
  } else if (p.starts_with("SYBASE.ASEOLEDBPROVIDER")) {
    add("Driver", "FreeTDS");
    if (const std::string* v = ADOFind(pairs, "Server Name")) {
      server = *v;
      if (const std::size_t comma = server.find(','); comma != std::string::npos) {
        port = server.substr(comma + 1);
        server.resize(comma);
      }
    }
    if (const std::string* v = ADOFind(pairs, "Initial Catalog")) database = *v;
    add("TDS_Version", "5.0");
  } else if (p == "POSTGRESQL" || p.starts_with("PGNP")) {
    add("Driver", "PostgreSQL Unicode");
    if (const std::string* v = ADOFind(pairs, "Data Source")) server = *v;
    if (const std::string* v = ADOFind(pairs, "Location")) database = *v;
  } else if (p.starts_with("MICROSOFT.JET.OLEDB") || p.starts_with("MICROSOFT.ACE.OLEDB")) {
    add("Driver", "MDBTools");
    if (const std::string* v = ADOFind(pairs, "Data Source")) add("DBQ", *v);
  } else {
    // No driver of this platform reaches the provider's server: the driver
    // manager names it in its refusal.
    add("Driver", *provider);
    if (const std::string* v = ADOFind(pairs, "Data Source")) server = *v;
    if (const std::string* v = ADOFind(pairs, "Initial Catalog")) database = *v;
  }
  if (!server.empty()) {
    if (const std::size_t colon = server.rfind(':'); port.empty() && colon != std::string::npos && colon > 0) {
      port = server.substr(colon + 1);
      server.resize(colon);
    }
    add("Server", server);
  }
  if (!port.empty()) add("Port", port);
  if (!database.empty()) add("Database", database);
  if (const std::string* v = ADOFind(pairs, "Integrated Security"); v && CompareText(*v, "SSPI") == 0)
    add("Trusted_Connection", "Yes");
  if (const std::string* v = ADOFind(pairs, "User ID")) add("UID", *v);
  if (const std::string* v = ADOFind(pairs, "Password")) add("PWD", *v);
  return out;
}

std::string ODBCConnectionStringOf(TDatabaseType aDatabaseType, const TConnectionOptions& aOptions) {
  const TConnectionOptions& o = aOptions;
  std::string text = ODBCConnectionString(GetADOConnectionString(aDatabaseType, o.HostName, o.DatabaseName, o.UserName,
                                                                 "", o.UseWindowsAuthentication, false, o.Port, o.Protocol));
  // The empty password Sybase's provider wants written out.
  if (const std::size_t at = text.find("PWD=;"); at != std::string::npos) text.erase(at, 5);
  // A login of the operating system's own sends no password.
  if (!o.Password.empty() && !(DialectTraits(aDatabaseType).OsLogin && o.UseWindowsAuthentication))
    text += "PWD=" + ODBCValue(o.Password) + ";";
  return text;
}

std::string HidePasswordInConnectionString(std::string_view aConnectionString) {
  std::string out;
  std::size_t i = 0;
  while (i < aConnectionString.size()) {
    // One pair, braces and quotes kept as they stand.
    std::size_t j = i;
    bool quoted = false;
    const std::size_t eq = aConnectionString.find('=', i);
    std::size_t valueStart = std::string_view::npos;
    if (eq != std::string_view::npos) {
      valueStart = eq + 1;
      j = valueStart;
      if (j < aConnectionString.size() && aConnectionString[j] == '{') {
        for (++j; j < aConnectionString.size(); ++j)
          if (aConnectionString[j] == '}') {
            if (j + 1 < aConnectionString.size() && aConnectionString[j + 1] == '}') {
              ++j;
              continue;
            }
            ++j;
            break;
          }
      }
    }
    for (; j < aConnectionString.size(); ++j) {
      if (aConnectionString[j] == '"') quoted = !quoted;
      if (aConnectionString[j] == ';' && !quoted) break;
    }
    const std::string_view piece = aConnectionString.substr(i, j - i);
    const std::size_t pieceEq = piece.find('=');
    if (pieceEq != std::string_view::npos && ADOIsPasswordKey(Trim(std::string(piece.substr(0, pieceEq)))) &&
        pieceEq + 1 < piece.size() && piece.substr(pieceEq + 1) != "\"\"")
      out += std::string(piece.substr(0, pieceEq + 1)) + kHiddenPassword;
    else
      out += piece;
    if (j < aConnectionString.size()) out += ';';
    i = j + 1;
  }
  return out;
}

std::string MSAccessFileName(std::string_view aConnectionString) {
  // A file's name may hold "=" or ";": what names a file is that file, as given.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::path(aConnectionString), ec))
    return std::string(aConnectionString);
  const std::vector<TConnectionPair> pairs = ADOPairs(aConnectionString);
  if (pairs.empty()) return Trim(std::string(aConnectionString));
  if (const std::string* v = ADOFind(pairs, "DBQ")) return *v;
  if (const std::string* v = ADOFind(pairs, "Data Source")) return *v;
  // No key names the file: the text is its name, to be opened (or reported
  // missing) as written.
  return std::string(aConnectionString);
}

int OLEDBTypeOfODBC(int aSQLType) {
  switch (aSQLType) {
    case SQL_SMALLINT: return 2;
    case SQL_INTEGER: return 3;
    case SQL_REAL: return 4;
    case SQL_FLOAT:
    case SQL_DOUBLE: return 5;
    case SQL_BIT: return 11;
    case SQL_TINYINT: return 16;
    case SQL_BIGINT: return 20;
    case SQL_GUID: return 72;
    case SQL_BINARY: return 128;
    case SQL_CHAR: return 129;
    case SQL_WCHAR: return 130;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return 131;
    case SQL_TYPE_DATE:
    case SQL_DATE: return 133;
    case SQL_TYPE_TIME:
    case SQL_TIME: return 134;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return 135;
    case SQL_VARCHAR: return 200;
    case SQL_LONGVARCHAR: return 201;
    case SQL_WVARCHAR: return 202;
    case SQL_WLONGVARCHAR: return 203;
    case SQL_VARBINARY: return 204;
    case SQL_LONGVARBINARY: return 205;
    default: return 0;
  }
}

// ---- the ODBC catalog ------------------------------------------------------------------

namespace {

struct TODBCTableKey {
  std::string Catalog;
  std::string Schema;
};

class TODBCCatalog : public TOLEDBCatalog {
 public:
  TODBCCatalog(SQLHDBC aDbc, bool& aNarrow) : fDbc(aDbc), fNarrow(aNarrow) {}

  std::vector<TOLEDBTable> Tables() override { return List(false); }

  std::vector<TOLEDBView> Views() override {
    std::vector<TOLEDBView> views;
    for (TOLEDBTable& t : List(true))
      if (t.Type == "VIEW") views.push_back({std::move(t.Name), {}});
    return views;
  }

  void ReadTable(TOLEDBTable& aTable) override {
    const TODBCTableKey& key = fKeys[aTable.Name];
    const TWide cat = ADOWide(key.Catalog);
    const TWide schema = ADOWide(key.Schema);
    const TWide name = ADOWide(aTable.Name);
    auto catPtr = [](const TWide& w) { return w.empty() ? nullptr : const_cast<SQLWCHAR*>(w.c_str()); };
    auto len = [](const TWide& w) { return static_cast<SQLSMALLINT>(w.empty() ? 0 : w.size()); };
    {
      TODBCStatement st(fDbc);
      st.Check(ODBC().SQLColumnsW(st.Handle(), catPtr(cat), len(cat), catPtr(schema), len(schema),
                                  const_cast<SQLWCHAR*>(name.c_str()), len(name), nullptr, 0),
               "SQLColumns");
      for (const std::vector<TDataValue>& r : ADOFetchAll(st, nullptr, fNarrow)) {
        TOLEDBColumn c;
        c.Name = r.at(3).AsString();
        c.TypeCode = OLEDBTypeOfODBC(static_cast<int>(r.at(4).AsInteger()));
        const std::int64_t size = r.at(6).IsNull() ? 0 : r.at(6).AsInt64();
        // What an OLE DB catalog reports: a length for the character and
        // binary types of bounded length, precision and scale for the exact
        // numerics, nothing for the others.
        switch (c.TypeCode) {
          case 128:
          case 129:
          case 130:
          case 200:
          case 202:
          case 204: c.DefinedSize = size; break;
          case 131:
            c.Precision = static_cast<int>(size);
            c.NumericScale = r.at(8).IsNull() ? 0 : static_cast<int>(r.at(8).AsInteger());
            break;
          default: break;
        }
        // A driver that shows Booleans as text (psqlODBC's BoolsAsChar, its
        // default) still names their type.
        if (c.TypeCode == 200 && !r.at(5).IsNull() &&
            (SameText(r.at(5).AsString(), "bool") || SameText(r.at(5).AsString(), "boolean"))) {
          c.TypeCode = 11;
          c.DefinedSize = 0;
        }
        if (c.TypeCode == 0) c.TypeCode = -static_cast<int>(r.at(4).AsInteger());
        c.Required = r.size() > 10 && !r[10].IsNull() && r[10].AsInteger() == SQL_NO_NULLS;
        aTable.Columns.push_back(std::move(c));
      }
    }
    std::string pkName;
    std::vector<std::pair<int, std::string>> pkColumns;
    {
      TODBCStatement st(fDbc);
      st.Check(ODBC().SQLPrimaryKeysW(st.Handle(), catPtr(cat), len(cat), catPtr(schema), len(schema),
                                      const_cast<SQLWCHAR*>(name.c_str()), len(name)),
               "SQLPrimaryKeys");
      for (const std::vector<TDataValue>& r : ADOFetchAll(st, nullptr, fNarrow)) {
        pkColumns.emplace_back(r.at(4).AsInteger(), r.at(3).AsString());
        if (r.size() > 5 && !r[5].IsNull()) pkName = r[5].AsString();
      }
      std::sort(pkColumns.begin(), pkColumns.end());
    }
    std::vector<std::pair<TOLEDBIndex, std::vector<std::pair<int, std::string>>>> indexes;
    {
      TODBCStatement st(fDbc);
      st.Check(ODBC().SQLStatisticsW(st.Handle(), catPtr(cat), len(cat), catPtr(schema), len(schema),
                                     const_cast<SQLWCHAR*>(name.c_str()), len(name), SQL_INDEX_ALL, SQL_QUICK),
               "SQLStatistics");
      for (const std::vector<TDataValue>& r : ADOFetchAll(st, nullptr, fNarrow)) {
        if (r.at(6).IsNull() || r.at(6).AsInteger() == SQL_TABLE_STAT || r.at(5).IsNull()) continue;
        const std::string indexName = r.at(5).AsString();
        auto it = std::find_if(indexes.begin(), indexes.end(), [&](const auto& e) { return e.first.Name == indexName; });
        if (it == indexes.end()) {
          TOLEDBIndex idx;
          idx.Name = indexName;
          idx.Unique = !r.at(3).IsNull() && r.at(3).AsInteger() == 0;
          idx.Clustered = r.at(6).AsInteger() == SQL_INDEX_CLUSTERED;
          indexes.emplace_back(std::move(idx), std::vector<std::pair<int, std::string>>{});
          it = std::prev(indexes.end());
        }
        it->second.emplace_back(r.at(7).AsInteger(), r.at(8).AsString());
      }
    }
    bool pkSeen = false;
    for (auto& [idx, cols] : indexes) {
      std::sort(cols.begin(), cols.end());
      for (auto& c : cols) idx.Columns.push_back(std::move(c.second));
      if (!pkColumns.empty() && idx.Name == pkName) {
        idx.PrimaryKey = true;
        pkSeen = true;
      }
      aTable.Indexes.push_back(std::move(idx));
    }
    if (!pkColumns.empty() && !pkSeen) {
      // A driver whose statistics leave the key's index out.
      TOLEDBIndex pk;
      pk.Name = pkName;
      pk.PrimaryKey = true;
      pk.Unique = true;
      for (auto& c : pkColumns) pk.Columns.push_back(std::move(c.second));
      aTable.Indexes.insert(aTable.Indexes.begin(), std::move(pk));
    }
  }

 private:
  // The connection's own database: an OLE DB catalog shows that one alone,
  // where a server's ODBC driver may list every database it holds.
  TWide CurrentCatalog() const {
    SQLWCHAR name[512] = {};
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(ODBC().SQLGetConnectAttrW(fDbc, SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &length)))
      return {};
    return TWide(name, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLINTEGER>(length, 0)) / sizeof(SQLWCHAR),
                                             std::size(name) - 1));
  }

  std::vector<TOLEDBTable> List(bool aViews) {
    TODBCStatement st(fDbc);
    const TWide type = ADOWide(aViews ? "VIEW" : "TABLE");
    TWide catalog = CurrentCatalog();
    st.Check(ODBC().SQLTablesW(st.Handle(), catalog.empty() ? nullptr : catalog.data(),
                               static_cast<SQLSMALLINT>(catalog.size()), nullptr, 0, nullptr, 0,
                               const_cast<SQLWCHAR*>(type.c_str()), static_cast<SQLSMALLINT>(type.size())),
             "SQLTables");
    std::vector<TOLEDBTable> tables;
    for (const std::vector<TDataValue>& r : ADOFetchAll(st, nullptr, fNarrow)) {
      TOLEDBTable t;
      t.Name = r.at(2).AsString();
      t.Type = UpperCase(r.at(3).AsString());
      if (!aViews) fKeys[t.Name] = TODBCTableKey{r.at(0).AsString(), r.at(1).AsString()};
      tables.push_back(std::move(t));
    }
    return tables;
  }

  SQLHDBC fDbc;
  bool& fNarrow;
  std::map<std::string, TODBCTableKey> fKeys;
};

}  // namespace

// ---- TODBCLink ----------------------------------------------------------------------------

TODBCLink::TODBCLink() = default;

TODBCLink::~TODBCLink() {
  try {
    Close();
  } catch (...) {
    // A connection that cannot close cleanly still lets go of its handles.
  }
}

void TODBCLink::Open(const std::string& aConnectionString, int aTimeout) {
  Close();
  const TLibODBC& odbc = ODBC();
  SQLHENV env = nullptr;
  if (!SQL_SUCCEEDED(odbc.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw EDatabaseError("unixODBC: no environment handle");
  odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = nullptr;
  if (!SQL_SUCCEEDED(odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    odbc.SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw EDatabaseError("unixODBC: no connection handle");
  }
  if (aTimeout > 0)
    odbc.SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(aTimeout)), 0);
  TWide text = ADOWide(aConnectionString);
  // Given as a terminated string, and with no buffer for the completed one:
  // unixODBC, converting either for a driver of narrow strings (the MS
  // Access one), reads a counted input past its end and converts the whole
  // output buffer, past what it allocated for the driver's answer.
  const SQLRETURN rc =
      odbc.SQLDriverConnectW(dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    std::string message = ODBCDiagnostics(SQL_HANDLE_DBC, dbc);
    odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    odbc.SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw EDatabaseError(message.empty() ? std::string("SQLDriverConnect failed") : message);
  }
  odbc.SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0);
  fEnv = env;
  fDbc = dbc;
  fOwned = true;
  fOpen = true;
  fInTransaction = false;
  fNarrow = false;
}

void TODBCLink::Adopt(void* aConnectionHandle) {
  // Another's handle is let go of as it is: neither closed nor freed.
  if (fOwned) Close();
  fEnv = nullptr;
  fDbc = aConnectionHandle;
  fOwned = false;
  fOpen = aConnectionHandle != nullptr;
  fInTransaction = false;
  fNarrow = false;
}

void TODBCLink::Close() {
  if (!fDbc) return;
  SQLHDBC dbc = std::exchange(fDbc, nullptr);
  SQLHENV env = std::exchange(fEnv, nullptr);
  const bool wasOpen = std::exchange(fOpen, false);
  fInTransaction = false;
  if (!fOwned) {
    if (wasOpen) ODBC().SQLDisconnect(dbc);
    return;
  }
  const TLibODBC& odbc = ODBC();
  if (wasOpen) odbc.SQLDisconnect(dbc);
  odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  if (env) odbc.SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void TODBCLink::StartTransaction() {
  if (!Connected()) throw EDatabaseError("Not connected");
  ODBCCheck(ODBC().SQLSetConnectAttr(fDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                     SQL_IS_UINTEGER),
            SQL_HANDLE_DBC, fDbc, "SQLSetConnectAttr");
  fInTransaction = true;
}

namespace {

void ADOEndTransaction(SQLHDBC aDbc, SQLSMALLINT aHow) {
  const SQLRETURN rc = ODBC().SQLEndTran(SQL_HANDLE_DBC, aDbc, aHow);
  ODBC().SQLSetConnectAttr(aDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
  ODBCCheck(rc, SQL_HANDLE_DBC, aDbc, "SQLEndTran");
}

}  // namespace

void TODBCLink::Commit() {
  if (!fInTransaction) return;
  fInTransaction = false;
  ADOEndTransaction(fDbc, SQL_COMMIT);
}

void TODBCLink::Rollback() {
  if (!fInTransaction) return;
  fInTransaction = false;
  ADOEndTransaction(fDbc, SQL_ROLLBACK);
}

std::unique_ptr<TOLEDBCatalog> TODBCLink::Catalog() {
  if (!Connected()) throw EDatabaseError("Not connected");
  return std::make_unique<TODBCCatalog>(fDbc, fNarrow);
}

// ---- the kind ---------------------------------------------------------------------

TConnectionADO::TConnectionADO() {
  DatabaseType = TDatabaseType::dbMSSQL;
  ConnectionType = TconnectionType::cnADO;
  using enum TDatabaseType;
  fSupportedDatabases = {dbSybaseASA, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE, dbCustomOLEDB};
}

std::unique_ptr<TQORDatabase> TConnectionADO::CreateDatabase(TQORCustomConnection& aOwner) {
  return std::make_unique<TQORADODatabase>(&aOwner);
}

std::unique_ptr<TQORQuery> TConnectionADO::CreateQuery() { return std::make_unique<TQORADOQuery>(); }

TQORADODatabase::~TQORADODatabase() { ReleaseQueries(); }

bool TQORADODatabase::Connected() const { return fLink.Connected() || !fAccessFile.empty(); }

void TQORADODatabase::SetConnected(bool aValue) {
  if (aValue == Connected()) return;
  if (!aValue) {
    fAccessFile.clear();
    if (fLink.InTransaction()) fLink.Commit();
    fLink.Close();
    return;
  }
  TQORCustomConnection& c = *Connection();
  const TConnectionOptions& o = c.ConnectionOptions();
  using enum TDatabaseType;
  const TDatabaseType type = c.DatabaseType();
  // The types this kind has a provider for (GetADOConnectionString).
  if (type != dbSybaseASA && type != dbOracle && type != dbMSSQL && type != dbPostgreSQL && type != dbDB2 &&
      type != dbSybaseASE && type != dbPervasiveSQL && type != dbMSAccess && type != dbCustomOLEDB)
    c.DoErrorMessage("Not supported DatabaseType select.");
  const std::string text =
      !o.ConnectionString.empty()
          ? o.ConnectionString
          : GetADOConnectionString(type, o.HostName, o.DatabaseName, o.UserName, o.Password, o.UseWindowsAuthentication,
                                   false, o.Port, o.Protocol);
  // The string goes to the log without its password.
  c.DoLogNextLine(HidePasswordInConnectionString(text));
  std::string odbc;
  try {
    std::error_code ec;
    if (type == dbMSAccess && (std::filesystem::is_regular_file(std::filesystem::path(text), ec) ||
                               (ADOFind(ADOPairs(text), "Driver") == nullptr && ADOFind(ADOPairs(text), "DSN") == nullptr))) {
      const std::string file = MSAccessFileName(text);
      if (file.empty()) throw EDatabaseError("No MS Access file given.");
      OpenMSAccessCatalog(file);  // the file is there and readable
      fAccessFile = file;
      return;
    }
    odbc = o.ConnectionString.empty() ? ODBCConnectionStringOf(type, o) : ODBCConnectionString(text);
    fLink.Open(odbc, c.ConnectTimeout);
  } catch (const EDatabaseError& e) {
    // A driver may echo its connection string: the password stays out. Only
    // the places where the program put it are masked, never the server's
    // own words that happen to hold the same letters.
    std::string message = e.what();
    for (const std::string& given : {odbc, text}) {
      if (given.empty()) continue;
      const std::string hidden = HidePasswordInConnectionString(given);
      for (std::size_t at = message.find(given); at != std::string::npos; at = message.find(given, at + hidden.size()))
        message.replace(at, given.size(), hidden);
    }
    // A pair of it quoted alone ("PWD=...").
    if (!o.Password.empty()) {
      const std::string lower = LowerCase(message);
      std::string masked;
      std::size_t from = 0;
      for (std::size_t at = 0; at < message.size(); ++at) {
        for (const char* key : {"pwd=", "password="}) {
          const std::size_t k = std::strlen(key);
          if (lower.compare(at, k, key) != 0) continue;
          for (const std::string& value : {ODBCValue(o.Password), o.Password})
            if (message.compare(at + k, value.size(), value) == 0) {
              masked += message.substr(from, at + k - from) + kHiddenPassword;
              from = at + k + value.size();
              at = from - 1;
              break;
            }
          break;
        }
      }
      message = masked + message.substr(std::min(from, message.size()));
    }
    throw EDatabaseError(message);
  }
}

std::vector<std::string> MSAccessODBCStrings(const std::string& aFileName) {
  const std::string file = ";DBQ=" + ODBCValue(aFileName);
  return {"Driver={MDBTools}" + file, "Driver=" SORVANE_ODBC_DRIVERS "/libmdbodbc.so" + file};
}

TODBCLink& TQORADODatabase::QueryLink() {
  if (fAccessFile.empty() || fLink.Connected()) return fLink;
  std::string first;
  for (const std::string& text : MSAccessODBCStrings(fAccessFile)) {
    try {
      fLink.Open(text, Connection() ? Connection()->ConnectTimeout : 0);
      return fLink;
    } catch (const EDatabaseError& e) {
      if (first.empty()) first = e.what();
    }
  }
  throw EDatabaseError("The rows of an MS Access file are read through the MDBTools ODBC driver (Debian package "
                       "odbc-mdbtools), which did not open " + fAccessFile + ": " + first);
}

bool OrdersRowsInProgram(const TQORCustomConnection& aConnection) {
  if (const auto* facade = dynamic_cast<const TQORConnection*>(&aConnection))
    if (const auto* db = dynamic_cast<const TQORADODatabase*>(facade->QORDatabase())) return db->OrdersRowsInProgram();
  return false;
}

std::unique_ptr<TOLEDBCatalog> TQORADODatabase::Catalog() {
  if (!fAccessFile.empty()) return OpenMSAccessCatalog(fAccessFile);
  return fLink.Catalog();
}

// ---- the query ------------------------------------------------------------------------

TQORADOQuery::TQORADOQuery() = default;

TQORADOQuery::~TQORADOQuery() { Close(); }

TODBCLink& TQORADOQuery::Link() const {
  if (ExternalLink) {
    if (!ExternalLink->Connected() || (Connection && !Connection->Connected())) throw EDatabaseError("Not connected");
    return *ExternalLink;
  }
  auto* db = dynamic_cast<TQORADODatabase*>(&CheckDatabase());
  if (!db) throw EDatabaseError("The query's database is not an OLE DB one");
  if (!db->Connected()) throw EDatabaseError("Not connected");
  return db->QueryLink();
}

void TQORADOQuery::Close() {
  fActive = false;
  fRows.clear();
  fRow = 0;
  fFields.Clear();
}

bool TQORADOQuery::Run() {
  TODBCLink& link = Link();
  Close();
  TODBCStatement st(link.fDbc);
  TWide text = ADOWide(ServerSQL());
  st.Check(ODBC().SQLPrepareW(st.Handle(), text.data(), static_cast<SQLINTEGER>(text.size())), "SQLPrepare");
  // The driver's own count of the markers against the parameters: a
  // mismatch would bind values to the wrong places, so nothing runs.
  SQLSMALLINT markers = 0;
  if (SQL_SUCCEEDED(ODBC().SQLNumParams(st.Handle(), &markers)) && markers != Params().Count())
    throw EDatabaseError("fQuery.Parameters.Count <> Params.Count (" + std::to_string(markers) + " <> " +
                         std::to_string(Params().Count()) + ")");
  const int count = Params().Count();
  std::vector<std::string> buffers(static_cast<std::size_t>(count));
  std::vector<SQLLEN> indicators(static_cast<std::size_t>(count));
  bool textBound = false;
  auto bind = [&](bool aNarrow) {
    for (int i = 0; i < count; ++i) {
      const TDataValue& v = Params().ValueAt(i).Value();
      std::string& buf = buffers[static_cast<std::size_t>(i)];
      SQLLEN& ind = indicators[static_cast<std::size_t>(i)];
      SQLSMALLINT cType = aNarrow ? SQL_C_CHAR : SQL_C_WCHAR;
      SQLSMALLINT sqlType = aNarrow ? SQL_VARCHAR : SQL_WVARCHAR;
      SQLULEN size = 0;
      buf.clear();
      if (v.IsNull()) {
        cType = SQL_C_CHAR;
        sqlType = SQL_VARCHAR;
        size = 1;
        ind = SQL_NULL_DATA;
      } else if (v.IsInteger()) {
        const std::int64_t n = v.AsInt64();
        buf.assign(reinterpret_cast<const char*>(&n), sizeof n);
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        ind = 0;
      } else if (v.IsFloat()) {
        const double d = v.AsFloat();
        buf.assign(reinterpret_cast<const char*>(&d), sizeof d);
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        ind = 0;
      } else if (v.IsBoolean()) {
        buf.assign(1, v.AsBoolean() ? '\1' : '\0');
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        ind = 0;
      } else if (v.IsBytes()) {
        buf = v.AsBytes();
        cType = SQL_C_BINARY;
        sqlType = SQL_LONGVARBINARY;
        size = std::max<std::size_t>(buf.size(), 1);
        ind = static_cast<SQLLEN>(buf.size());
      } else {
        textBound = true;
        if (aNarrow) {
          buf = v.AsString();
          size = std::max<std::size_t>(buf.size(), 1);
        } else {
          const TWide w = ADOWide(v.AsString());
          buf.assign(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(SQLWCHAR));
          size = std::max<std::size_t>(w.size(), 1);
        }
        if (v.IsDateTime()) sqlType = SQL_TYPE_TIMESTAMP;
        ind = static_cast<SQLLEN>(buf.size());
      }
      st.Check(ODBC().SQLBindParameter(st.Handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                                       size, 0, buf.empty() ? nullptr : buf.data(), static_cast<SQLLEN>(buf.size()), &ind),
               "SQLBindParameter");
    }
  };
  bind(link.fNarrow);
  SQLRETURN rc = ODBC().SQLExecute(st.Handle());
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && textBound && !link.fNarrow) {
    // A driver for 8-bit text alone refuses UTF-16 values before it sends
    // anything: the statement runs again with the text as UTF-8.
    const std::string first = ODBCDiagnostics(SQL_HANDLE_STMT, st.Handle());
    bind(true);
    rc = ODBC().SQLExecute(st.Handle());
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
      link.fNarrow = true;
    else if (!first.empty())
      throw EDatabaseError(first);
  }
  st.Check(rc, "SQLExecute");
  SQLSMALLINT columns = 0;
  st.Check(ODBC().SQLNumResultCols(st.Handle(), &columns), "SQLNumResultCols");
  if (columns == 0) return false;
  fRows = ADOFetchAll(st, &fFields, link.fNarrow);
  return true;
}

void TQORADOQuery::ShowRow() {
  if (fRow >= fRows.size()) return;
  const std::vector<TDataValue>& row = fRows[fRow];
  for (std::size_t i = 0; i < row.size(); ++i) fFields[static_cast<int>(i)].MutableValue() = row[i];
}

void TQORADOQuery::Open() {
  if (!Run()) throw EDatabaseError("The statement gives no result set");
  fActive = true;
  fRow = 0;
  ShowRow();
}

void TQORADOQuery::ExecSQL() {
  Run();
  Close();
}

void TQORADOQuery::First() {
  fRow = 0;
  ShowRow();
}

void TQORADOQuery::Next() {
  if (fRow < fRows.size()) ++fRow;
  ShowRow();
}

// ---- TQORConnectionADO --------------------------------------------------------------------

TQORConnectionADO::TQORConnectionADO() {
  fDatabaseType = TDatabaseType::dbMSSQL;
  fConnectionType = TconnectionType::cnADO;
}

TQORConnectionADO::~TQORConnectionADO() { fLink.Adopt(nullptr); }

TDatabaseSetType TQORConnectionADO::SupportedDatabases() const {
  using enum TDatabaseType;
  return {dbSybaseASA, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE, dbCustomOLEDB};
}

void TQORConnectionADO::SetConnection(void* aHandle) {
  if (aHandle == fHandle) return;
  // Letting go of a handle neither closes nor frees it: it is its owner's.
  fHandle = aHandle;
  fLink.Adopt(fHandle);
  fActive = fHandle != nullptr;
}

void TQORConnectionADO::SetConnected(bool aValue) {
  if (!fHandle || aValue == Connected()) return;
  if (aValue) {
    DoBeforeConnect();
    fActive = true;
    try {
      DoAfterConnect();
    } catch (const std::exception& e) {
      fActive = false;
      DoErrorMessage(e.what());
    }
    return;
  }
  DoBeforeDisconnect();
  try {
    if (fLink.InTransaction()) fLink.Commit();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  fActive = false;
  DoAfterDisconnect();
}

std::unique_ptr<TQORQuery> TQORConnectionADO::CreateQuery() {
  auto query = std::make_unique<TQORADOQuery>();
  query->Connection = this;
  query->ExternalLink = &fLink;
  return query;
}

bool TQORConnectionADO::CreateDatabase() {
  if (!fHandle) {
    DoErrorMessage(ClassName() + "(" + Name + "): Database not assigned.");
    return false;
  }
  DoErrorMessage(ClassName() + "(" + Name + "): no database is created over an ODBC connection handle.");
  return false;
}

void TQORConnectionADO::ReConnect(const std::string& /*aCharSet*/) {}

std::unique_ptr<TOLEDBCatalog> OLEDBCatalogOf(TQORCustomConnection& aConnection) {
  if (auto* adopted = dynamic_cast<TQORConnectionADO*>(&aConnection)) {
    TODBCLink* link = adopted->Link();
    return link ? link->Catalog() : nullptr;
  }
  if (auto* facade = dynamic_cast<TQORConnection*>(&aConnection))
    if (auto* db = dynamic_cast<TQORADODatabase*>(facade->QORDatabase())) return db->Catalog();
  return nullptr;
}

bool HasOLEDBSource(TQORCustomConnection& aConnection) {
  if (auto* adopted = dynamic_cast<TQORConnectionADO*>(&aConnection)) return adopted->Link() != nullptr;
  if (auto* facade = dynamic_cast<TQORConnection*>(&aConnection))
    return dynamic_cast<TQORADODatabase*>(facade->QORDatabase()) != nullptr;
  return false;
}

}  // namespace qor
