// The connection facade, the base of the connection kinds and of their
// database wrappers, and the registry of the kinds.
#include "access/qorDBEngine.h"

#include <algorithm>
#include <cmath>

#include "access/qorConnection_ADODB.h"
#include "access/qorConnection_FIBDB.h"
#include "access/qorConnection_ZEOSDB.h"
#include "model/base/qorMsg.h"
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

std::string ErrorText(const std::exception& e) {
  std::string text = e.what();
  return text.empty() ? "Unknown error" : text;
}

// A character-set name goes into a statement only when it is a plain word.
bool IsPlainName(std::string_view aName) {
  return !aName.empty() && std::all_of(aName.begin(), aName.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  });
}

}  // namespace

// ---- TQORCustomConnection --------------------------------------------------------

std::string TQORCustomConnection::DBConnectionString() const {
  const TConnectionOptions& o = ConnectionOptions();
  // Only an InterBase/Firebird connection string names its server and the
  // protocol that reaches it.
  if (fDatabaseType != TDatabaseType::dbInterBase || o.HostName.empty()) return o.DatabaseName;
  switch (o.Protocol) {
    case TQORProtocol::ptSPX: return o.HostName + "@" + o.DatabaseName;
    case TQORProtocol::ptNamedPipe: return "\\\\" + o.HostName + "\\" + o.DatabaseName;
    case TQORProtocol::ptTCP:
    case TQORProtocol::ptLocal: break;
  }
  if (o.Port != 0) return o.HostName + "/" + std::to_string(o.Port) + ":" + o.DatabaseName;
  return o.HostName + ":" + o.DatabaseName;
}

bool TQORCustomConnection::CreateDatabase() {
  DoErrorMessage("CREATE DATABASE not implemented (" + ClassName() + ").");
  return false;
}

void TQORCustomConnection::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage) {
    OnErrorMessage(this, aText);
  } else {
    ShowMsg(aText);
  }
}

void TQORCustomConnection::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) OnLogNextLine(this, aText);
}

void TQORCustomConnection::AskLogin(std::string& aUserName, std::string& aPassword, std::string& aRoleName) {
  if ((aUserName.empty() || aPassword.empty()) && OnLoginPrompt)
    OnLoginPrompt(this, DBConnectionString(), aUserName, aPassword, aRoleName);
}

void TQORCustomConnection::Assign(const TQORCustomConnection& aSource) {
  if (&aSource == this) return;
  SetConnectionType(aSource.ConnectionType());
  SetDatabaseType(aSource.DatabaseType());
  AssignOptions(aSource);
  ConnectTimeout = aSource.ConnectTimeout;
}

void TQORCustomConnection::DoBeforeConnect() {
  const std::string target = DBConnectionString();
  if (!target.empty()) DoLogNextLine("Connect to: " + QuotedStr(target) + "...");
  Fire(OnBeforeConnect);
}

void TQORCustomConnection::DoBeforeDisconnect() { Fire(OnBeforeDisconnect); }

void TQORCustomConnection::DoAfterDisconnect() { Fire(OnAfterDisconnect); }

void TQORCustomConnection::DoAfterConnect() {
  const std::string info = Trim(TestConnectInfo(true));
  if (!info.empty()) DoLogNextLine("Server version: " + info);
  // The MySQL options alone are learnt from the server: whether it is MySQL 8,
  // and the character set a connection asks for after it connects.
  if (fDatabaseType == TDatabaseType::dbMySQL) {
    MySQLServerOptions().MySQL8 = info.starts_with("MySQL ") && IsMySQL8Release(std::string_view(info).substr(6));
    MySQLServerOptions().MariaDB = IsMariaDBRelease(info);
  }
  if (std::unique_ptr<TQORQuery> query = CreateQuery()) {
    if (fDatabaseType == TDatabaseType::dbMySQL && Connected() && !MySQLServerOptions().CharSet.empty()) {
      const std::string& charSet = MySQLServerOptions().CharSet;
      if (!IsPlainName(charSet)) throw EDatabaseError("Invalid character set name: " + QuotedStr(charSet));
      // Only a character set the server reports goes into the statement,
      // under the name the server gives it.
      query->SetSQL("SELECT CHARACTER_SET_NAME FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME = :NAME");
      query->ParamByName("NAME").SetAsString(charSet);
      query->Open();
      if (query->Eof()) throw EDatabaseError("Unknown character set: " + QuotedStr(charSet));
      const std::string serverName = query->Fields()[0].AsString();
      query->Close();
      if (!IsPlainName(serverName)) throw EDatabaseError("Invalid character set name: " + QuotedStr(serverName));
      const std::string text = "SET CHARACTER SET " + serverName;
      DoLogNextLine(text);
      query->SetSQL(text);
      query->ExecSQL();
    }
    const std::string& dbName = ConnectionOptions().DatabaseName;
    const std::string user = UpperCase(ConnectionOptions().UserName);
    // An Oracle administrator reads the schema the alias names as its own:
    // an Oracle schema is a user, and SYS and SYSTEM are Oracle's own
    // administrators.
    if (fDatabaseType == TDatabaseType::dbOracle && Connected() && !dbName.empty() &&
        ConnectionOptions().HostName != dbName && (user == "SYSTEM" || user == "SYS")) {
      const std::string text = "ALTER SESSION SET CURRENT_SCHEMA = " + QuoteIdentFor(dbName, TDatabaseType::dbOracle);
      DoLogNextLine(text);
      query->AddSQL(text);
      try {
        query->ExecSQL();
      } catch (const std::exception& e) {
        DoErrorMessage(query->SQLText() + "\r\n" + "\r\n" + ErrorText(e));
      }
    }
  }
  Fire(OnAfterConnect);
}

namespace {

// MS SQL Server's and Sybase ASE's server information, read in master. The
// session goes back to its own database afterwards, also when a query fails
// on the way (the failure then raises as it came).
std::string TransactSQLServerInfo(TQORQuery& aQuery, bool aMSSQL, const std::string& aDatabase, bool aShortVersion) {
  auto run = [&aQuery](std::string_view aText, bool aOpen) {
    aQuery.Close();
    aQuery.SetParamCheck(false);
    aQuery.SetSQL(aText);
    if (aOpen)
      aQuery.Open();
    else
      aQuery.ExecSQL();
  };
  auto field = [&aQuery](std::string_view aName) {
    const TField* f = aQuery.Eof() ? nullptr : aQuery.FindField(aName);
    return f ? f->AsString() : std::string();
  };
  std::string result;
  run("Use master", false);
  try {
    if (aMSSQL) {
      run("xp_msver 'ProductName'", true);
      result += field("CHARACTER_VALUE");
      run("Select ServerProperty('Edition') Edition, ServerProperty('ProductLevel') ProductLevel, "
          "ServerProperty('ProductVersion') ProductVersion, ServerProperty('Collation') Collation",
          true);
      result += " [" + field("EDITION") + "] " + " v." + field("PRODUCTVERSION");
      if (const std::string level = field("PRODUCTLEVEL"); !level.empty()) result += " (" + level + ")";
      if (const std::string collation = field("COLLATION"); !collation.empty())
        result += "\r\nDefault collation: " + collation;
      run("xp_msver 'Language'", true);
      result += "\r\nLanguage: " + field("CHARACTER_VALUE");
      if (!aDatabase.empty() && !aShortVersion) {
        run("sp_helpdb " + aDatabase, true);
        result += "\r\nDatabase: " + field("NAME") + "\r\nOwner   : " + field("OWNER") + "\r\nSize    : " +
                  Trim(field("DB_SIZE")) + "\r\nCreated : " + field("CREATED") + "\r\nOptions : " + field("STATUS");
      }
    } else {
      run("select @@version", true);
      if (!aQuery.Eof() && aQuery.Fields().Count() > 0) result += aQuery.Fields()[0].AsString();
      if (!aDatabase.empty() && !aShortVersion) {
        run("exec sp_helpdb " + aDatabase, true);
        result += "\r\n  Database: " + field("NAME") + "\r\n  Size    : " + Trim(field("DB_SIZE")) +
                  "\r\n  Owner   : " + field("OWNER") + "\r\n  Created : " + field("CREATED") +
                  "\r\n  Status  : " + field("STATUS");
      }
    }
  } catch (...) {
    if (!aDatabase.empty()) {
      try {
        run("Use " + aDatabase, false);
      } catch (...) {
        // The first failure is the one to report.
      }
    }
    aQuery.Close();
    aQuery.ClearSQL();
    throw;
  }
  // With no database named the session stays in master.
  if (!aDatabase.empty()) run("Use " + aDatabase, false);
  aQuery.Close();
  aQuery.ClearSQL();
  return result;
}

}  // namespace

std::string TQORCustomConnection::TestConnectInfo(bool aShortVersion) {
  std::string result;
  if (!Connected()) return result;
  // InterBase/Firebird's text comes from the database options its client
  // library reads on connecting, not from a query.
  if (fDatabaseType == TDatabaseType::dbInterBase) {
    const TIBDatabaseOptions& db = IBServerOptions().IBDatabaseOptions();
    if (db.ServerVersion.empty()) return result;
    result = db.ServerVersion;
    if (!db.ServerImplementation.empty()) result += " (" + db.ServerImplementation + ")";
    result += "\r\n";
    if (!ConnectionOptions().ClientLibrary.empty()) result += "Client library: " + ConnectionOptions().ClientLibrary + "\r\n";
    if (aShortVersion) return result;
    result += "Database name : " + ConnectionOptions().DatabaseName + "\r\n";
    if (!IBServerOptions().DBCharSet().empty()) result += "Character set : " + IBServerOptions().DBCharSet() + "\r\n";
    result += "ODS version   : " + std::to_string(db.ODSMajorVersion) + "." + std::to_string(db.ODSMinorVersion) + "\r\n";
    result += "SQL Dialect   : " + std::to_string(db.DBSQLDialect) + "\r\n";
    result += "Sweep interval: " + std::to_string(db.SweepInterval) + "\r\n";
    result += "Page size     : " + std::to_string(db.PageSize) + "\r\n";
    result += std::string("Read-only     : ") + (db.ReadOnly != 0 ? "True" : "False") + "\r\n";
    result += std::string("Forced writes : ") + (db.ForcedWrites != 0 ? "On" : "Off") + "\r\n";
    const auto kb = std::llround(static_cast<double>(db.NumBuffers) * db.PageSize / 1024.0);
    result += "Buffers       : " + std::to_string(db.NumBuffers) + " pages (" + std::to_string(kb) + " Kb)\r\n";
    return result;
  }
  // The other database types read their text over the connection.
  std::unique_ptr<TQORQuery> query = CreateQuery();
  if (!query) return result;
  // The first column of the first row of a one-line catalog query.
  auto firstValue = [&query](std::string_view aText) {
    query->Close();
    query->SetSQL(aText);
    query->Open();
    std::string value = query->Eof() || query->Fields().Count() == 0 ? std::string() : query->Fields()[0].AsString();
    query->Close();
    query->ClearSQL();
    return value;
  };
  // Each server answers its version in a query and a text of its own.
  const TDialectTraits& dialect = DialectTraits(fDatabaseType);
  if (!dialect.ServerInfoQuery.empty()) {
    result = std::string(dialect.ServerInfoPrefix) + firstValue(dialect.ServerInfoQuery);
  } else if (dialect.TransactSQL) {
    // The two Transact-SQL servers share the session's steps but report
    // through system procedures and properties of their own.
    result = TransactSQLServerInfo(*query, fDatabaseType == TDatabaseType::dbMSSQL, ConnectionOptions().DatabaseName,
                                   aShortVersion);
  }
  return result;
}

// ---- TQORConnection ----------------------------------------------------------------

TQORConnection::~TQORConnection() {
  fDatabase.reset();
  if (fConnection && fConnection->OwnerConnection() == this) fConnection->SetOwnerConnection(nullptr);
}

void TQORConnection::SetDatabaseType(TDatabaseType aValue) {
  TQORCustomConnection::SetDatabaseType(aValue);
  if (fConnection) fConnection->DatabaseType = aValue;
}

void TQORConnection::SetConnectionType(TconnectionType aValue) {
  if (aValue == fConnectionType) return;
  if (fConnection && fConnection->OwnerConnection() == this) fConnection->SetOwnerConnection(nullptr);
  fConnection = nullptr;
  TQORAbstractConnection* proto = FindConnection(aValue);
  if (!proto) {
    const std::string unit = ConnectionUnitName(aValue);
    throw EDatabaseError("\r\nNot supported connection select.\r\nInclude unit \"" + unit +
                         "\" in Your project (*).\r\nUses " + unit + ";\r\n");
  }
  fConnectionType = aValue;
  fConnection = proto;
  proto->SetOwnerConnection(this);
  // Another kind's wrapper goes with its open connection, without events.
  fDatabase.reset();
  proto->DatabaseType = fDatabaseType;
  fDatabase = proto->CreateDatabase(*this);
}

TDatabaseSetType TQORConnection::SupportedDatabases() const {
  using enum TDatabaseType;
  return {dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE, dbParadox, dbDBASE};
}

TConnectionSetType TQORConnection::SupportedConnections() const {
  return TConnectionSetType::All().Erase(TconnectionType::cnAbstract).Erase(TconnectionType::cnUIB);
}

bool TQORConnection::Connected() const { return fDatabase && fDatabase->Connected(); }

void TQORConnection::SetConnected(bool aValue) {
  if (!fDatabase || aValue == fDatabase->Connected()) return;
  // Every handler and the kind may raise; nothing leaves the facade.
  auto guarded = [this](auto&& aStep) {
    try {
      aStep();
      return true;
    } catch (const std::exception& e) {
      DoErrorMessage(ErrorText(e));
    } catch (...) {
      DoErrorMessage("Unknown error");
    }
    return false;
  };
  if (!guarded([&] { aValue ? DoBeforeConnect() : DoBeforeDisconnect(); })) return;
  guarded([&] { fDatabase->SetConnected(aValue); });
  if (!fDatabase->Connected()) {
    guarded([&] { DoAfterDisconnect(); });
    return;
  }
  // Still open after a disconnect: the error was reported, and nothing
  // else happened.
  if (!aValue) return;
  if (guarded([&] { DoAfterConnect(); })) return;
  // The set-up after connecting failed: never leave a half-prepared
  // connection open.
  guarded([&] { fDatabase->SetConnected(false); });
  if (!fDatabase->Connected()) guarded([&] { DoAfterDisconnect(); });
}

std::unique_ptr<TQORQuery> TQORConnection::CreateQuery() {
  if (!fConnection) return nullptr;
  std::unique_ptr<TQORQuery> query = fConnection->CreateQuery();
  if (query) {
    query->Connection = this;
    query->SetDatabase(fDatabase.get());
  }
  return query;
}

void TQORConnection::StartTransaction() {
  if (fDatabase) fDatabase->StartTransaction();
}

void TQORConnection::Commit() {
  if (fDatabase) fDatabase->Commit();
}

void TQORConnection::Rollback() {
  if (fDatabase) fDatabase->Rollback();
}

bool TQORConnection::InTransaction() const { return fDatabase && fDatabase->InTransaction(); }

bool TQORConnection::CreateDatabase() {
  if (!fConnection) return false;
  // The prototype is shared: the database made is this facade's, whichever
  // facade selected the kind last.
  fConnection->SetOwnerConnection(this);
  fConnection->DatabaseType = fDatabaseType;
  return fConnection->Create_Database();
}

void TQORConnection::ReConnect(const std::string& aCharSet) {
  if (fDatabase) fDatabase->ReConnect(aCharSet);
}

// ---- TQORDatabase -------------------------------------------------------------------

TQORDatabase::~TQORDatabase() { ReleaseQueries(); }

void TQORDatabase::AttachQuery(TQORQuery* aQuery) { fQueries.push_back(aQuery); }

void TQORDatabase::DetachQuery(TQORQuery* aQuery) { std::erase(fQueries, aQuery); }

void TQORDatabase::ReleaseQueries() {
  // DatabaseGone detaches the query from this wrapper: take the list first.
  std::vector<TQORQuery*> queries;
  queries.swap(fQueries);
  for (TQORQuery* q : queries) q->DatabaseGone();
}

// ---- TQORAbstractConnection -----------------------------------------------------------

bool TQORAbstractConnection::Create_Database() {
  DoErrorMessage("CREATE DATABASE not implemented (TQORAbstractConnection).");
  return false;
}

void TQORAbstractConnection::DoErrorMessage(const std::string& aText) {
  if (fOwnerConnection && fOwnerConnection->OnErrorMessage) {
    fOwnerConnection->OnErrorMessage(this, aText);
  } else {
    ShowMsg(aText);
  }
}

// ---- the registry ------------------------------------------------------------------------

TconnectionType DefaultIBConnectionType = TconnectionType::cnFIB;

namespace {

struct TRegisteredConnection {
  std::string Name;
  std::unique_ptr<TQORAbstractConnection> Prototype;
};

using TConnectionRegistry = std::vector<TRegisteredConnection>;

bool AddToRegistry(TConnectionRegistry& aRegistry, const std::string& aName,
                   std::unique_ptr<TQORAbstractConnection> aConnection) {
  auto pos = std::lower_bound(aRegistry.begin(), aRegistry.end(), aName,
                              [](const TRegisteredConnection& e, const std::string& n) { return CompareText(e.Name, n) < 0; });
  if (pos != aRegistry.end() && SameText(pos->Name, aName)) return false;
  aRegistry.insert(pos, TRegisteredConnection{aName, std::move(aConnection)});
  return true;
}

TConnectionRegistry& Registry() {
  static TConnectionRegistry registry = [] {
    TConnectionRegistry r;
    AddToRegistry(r, "ADO", std::make_unique<TConnectionADO>());
    AddToRegistry(r, "FIB6", std::make_unique<TConnectionFIB>());
    AddToRegistry(r, "ZEOS", std::make_unique<TConnectionZEOS>());
    return r;
  }();
  return registry;
}

}  // namespace

bool RegisterConnection(const std::string& aName, std::unique_ptr<TQORAbstractConnection> aConnection) {
  if (!aConnection) return false;
  return AddToRegistry(Registry(), aName, std::move(aConnection));
}

TQORAbstractConnection* FindConnection(TconnectionType aType) {
  for (const TRegisteredConnection& e : Registry())
    if (e.Prototype->ConnectionType == aType) return e.Prototype.get();
  return nullptr;
}

void ClearConnections() { Registry().clear(); }

std::vector<std::string> RegisteredConnectionNames() {
  std::vector<std::string> names;
  for (const TRegisteredConnection& e : Registry()) names.push_back(e.Name);
  return names;
}

TconnectionType DefaultConnectionType(TDatabaseType aDatabaseType) {
  // InterBase/Firebird's kind is the one setting a program may change.
  if (aDatabaseType == TDatabaseType::dbInterBase) return DefaultIBConnectionType;
  return DialectTraits(aDatabaseType).DefaultConnection;
}

std::string ConnectionUnitName(TconnectionType aType) {
  using enum TconnectionType;
  switch (aType) {
    case cnIBX: return "qorConnection_IBXDB";
    case cnFIB: return "qorConnection_FIBDB";
    case cnIBO: return "qorConnection_IBODB";
    case cnADO: return "qorConnection_ADODB";
    case cnZEOS: return "qorConnection_ZEOSDB";
    case cnBDE: return "qorConnection_BDEDB";
    case cnDBX: return "qorConnection_DBXDB";
    case cnAnyDAC: return "qorConnection_AnyDACDB";
    case cnUIB: return "qorConnection_UIBDB";
    case cnODAC: return "qorConnection_ODACDB";
    case cnSAVCL: return "qorConnection_SAVCLDB";
    case cnMyDAC: return "qorConnection_MyDACDB";
    case cnPostgresDAC: return "qorConnection_PGDACDB";
    case cnIBDAC: return "qorConnection_IBDACDB";
    case cnFireDAC: return "qorConnection_FireDACDB";
    case cnAbstract: break;
  }
  return "qorConnection_XXXDB";
}

}  // namespace qor
