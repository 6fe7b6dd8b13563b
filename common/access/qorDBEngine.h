// The connection facade through which the engine reaches every database,
// the connection kinds it hands its work to, and the process-wide registry
// of those kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorCustomExtract.h"
#include "model/base/qorDBOptions.h"
#include "access/qorDBQuery.h"
#include "model/base/qorTypes.h"

namespace qor {

class TQORAbstractConnection;
class TQORDatabase;

// Asks for the login of a connection whose user name or password is empty;
// the values come back changed or not. It refuses by throwing, with the
// text that the facade then reports as the connect error.
using TLoginPromptEvent = std::function<void(TObject* Sender, const std::string& aDatabase, std::string& aUserName,
                                             std::string& aPassword, std::string& aRoleName)>;

// The base of the facade: the connection parameters, the server options of
// every database type, the events, and the set-up after connecting. Errors
// of connecting and disconnecting never leave the facade: they go to
// OnErrorMessage (ShowMsg without a handler).
// The extractors that hold a connection are told when it is freed (free
// notification), so that none keeps a dangling reference.
class TQORCustomConnection : public TNotifyComponent, public TServerOptionsSet<TIBEngineOptions> {
 public:
  TQORCustomConnection() = default;
  ~TQORCustomConnection() override = default;
  TQORCustomConnection(const TQORCustomConnection&) = delete;
  TQORCustomConnection& operator=(const TQORCustomConnection&) = delete;
  std::string ClassName() const override { return "TQORCustomConnection"; }

  TDatabaseType DatabaseType() const { return fDatabaseType; }
  virtual void SetDatabaseType(TDatabaseType aValue) { fDatabaseType = aValue; }
  TconnectionType ConnectionType() const { return fConnectionType; }
  virtual void SetConnectionType(TconnectionType aValue) { fConnectionType = aValue; }
  virtual TDatabaseSetType SupportedDatabases() const { return {}; }
  virtual TConnectionSetType SupportedConnections() const { return {}; }

  virtual bool Connected() const { return false; }
  virtual void SetConnected(bool /*aValue*/) {}

  // Seconds a connect waits for the server to answer before it gives up.
  std::int32_t ConnectTimeout = kDefaultConnectTimeout;

  // What the client library is given as the database: the database name,
  // or for InterBase/Firebird with a host name the host, port and
  // database in the form of the protocol.
  std::string DBConnectionString() const;

  // ---- events (Sender is the connection)
  TNotifyEvent OnBeforeConnect;
  TNotifyEvent OnAfterConnect;
  TNotifyEvent OnBeforeDisconnect;
  TNotifyEvent OnAfterDisconnect;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;
  // Asked when a connection kind is about to log in with an empty user
  // name or password. Unassigned, the kind logs in with what it has (the
  // embedded engine checks no password).
  TLoginPromptEvent OnLoginPrompt;

  // ---- work handed to the kind
  // A new query over this connection, owned by the caller; nullptr when no
  // kind is selected.
  virtual std::unique_ptr<TQORQuery> CreateQuery() { return nullptr; }
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() const { return false; }
  // Creates the database the options describe; false after an error, which
  // goes to the error event.
  virtual bool CreateDatabase();
  // Attaches again, with another character set when one is given.
  virtual void ReConnect(const std::string& /*aCharSet*/) {}

  virtual void DoErrorMessage(const std::string& aText);
  void DoLogNextLine(const std::string& aText);
  // A description of the server (and in the long form the database) of an
  // open connection; empty when closed.
  virtual std::string TestConnectInfo(bool aShortVersion);

  // Asks OnLoginPrompt for a login when the user name or the password is
  // empty; the given values are the options' and come back as answered.
  void AskLogin(std::string& aUserName, std::string& aPassword, std::string& aRoleName);

  // Copies the kind (selected through the virtual writer), the database
  // type, the nine option objects and the connect timeout; events are not
  // copied.
  void Assign(const TQORCustomConnection& aSource);
  void AssignTo(TQORCustomConnection& aDest) const { aDest.Assign(*this); }

 protected:
  virtual void DoBeforeConnect();
  virtual void DoBeforeDisconnect();
  // The set-up after connecting: the server version line and the
  // statements some database types need; it raises when a set-up
  // statement fails, and the caller then closes the connection.
  virtual void DoAfterConnect();
  virtual void DoAfterDisconnect();
  void Fire(const TNotifyEvent& aEvent) {
    if (aEvent) aEvent(this);
  }

  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  TconnectionType fConnectionType = TconnectionType::cnAbstract;
};

// The facade the engine uses: it selects a registered connection kind and
// holds the database wrapper that kind made for it. A facade starts with no
// kind selected.
class TQORConnection : public TQORCustomConnection {
 public:
  TQORConnection() = default;
  ~TQORConnection() override;
  std::string ClassName() const override { return "TQORConnection"; }

  // The registered prototype of the selected kind (not owned).
  TQORAbstractConnection* Connection() const { return fConnection; }
  TQORDatabase* QORDatabase() const { return fDatabase.get(); }

  void SetDatabaseType(TDatabaseType aValue) override;
  // Selects a kind. A kind that is not registered raises EDatabaseError
  // with the refusal text; the facade then keeps its kind and wrapper but
  // has no prototype (CreateQuery gives nullptr) until a kind is selected.
  void SetConnectionType(TconnectionType aValue) override;
  TDatabaseSetType SupportedDatabases() const override;
  TConnectionSetType SupportedConnections() const override;

  bool Connected() const override;
  // Never raises: errors go to the error event. A connect whose set-up
  // fails is closed again; a disconnect that fails fires only the error.
  void SetConnected(bool aValue) override;

  std::unique_ptr<TQORQuery> CreateQuery() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  bool CreateDatabase() override;
  void ReConnect(const std::string& aCharSet) override;

 private:
  TQORAbstractConnection* fConnection = nullptr;
  std::unique_ptr<TQORDatabase> fDatabase;
};

// The per-facade database wrapper a kind makes: it holds the kind's
// connection to the server. It keeps the queries made over it, so that they
// let go of the server when the wrapper goes away.
class TQORDatabase : public TObject {
 public:
  explicit TQORDatabase(TQORCustomConnection* aConnection) : fConnection(aConnection) {}
  ~TQORDatabase() override;
  TQORDatabase(const TQORDatabase&) = delete;
  TQORDatabase& operator=(const TQORDatabase&) = delete;
  std::string ClassName() const override { return "TQORDatabase"; }

  TQORCustomConnection* Connection() const { return fConnection; }

  virtual bool Connected() const { return false; }
  // Raises EDatabaseError when the server refuses.
  virtual void SetConnected(bool /*aValue*/) {}
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() const { return false; }
  virtual void ReConnect(const std::string& /*aCharSet*/) {}

  void AttachQuery(TQORQuery* aQuery);
  void DetachQuery(TQORQuery* aQuery);

 protected:
  // Every query over this wrapper lets go of it (before the wrapper goes away).
  void ReleaseQueries();
  const std::vector<TQORQuery*>& Queries() const { return fQueries; }

 private:
  TQORCustomConnection* fConnection;
  std::vector<TQORQuery*> fQueries;
};

// A connection kind: one prototype per kind for the whole process, shared
// by every facade that selects it. Its owner connection and database type
// are those of the facade that last selected it or set its type.
class TQORAbstractConnection : public TObject {
 public:
  TQORAbstractConnection() = default;
  ~TQORAbstractConnection() override = default;
  TQORAbstractConnection(const TQORAbstractConnection&) = delete;
  TQORAbstractConnection& operator=(const TQORAbstractConnection&) = delete;
  std::string ClassName() const override { return "TQORAbstractConnection"; }

  TDatabaseType DatabaseType = TDatabaseType::dbAbstract;
  TconnectionType ConnectionType = TconnectionType::cnAbstract;
  TDatabaseSetType SupportedDatabases() const { return fSupportedDatabases; }
  TQORConnection* OwnerConnection() const { return fOwnerConnection; }
  void SetOwnerConnection(TQORConnection* aValue) { fOwnerConnection = aValue; }

  // The kind's database wrapper for a facade; nullptr in the base.
  virtual std::unique_ptr<TQORDatabase> CreateDatabase(TQORCustomConnection& /*aOwner*/) { return nullptr; }
  // Creates a new database as the owner connection's options describe.
  virtual bool Create_Database();
  // The kind's query; nullptr in the base.
  virtual std::unique_ptr<TQORQuery> CreateQuery() { return nullptr; }
  virtual void DoErrorMessage(const std::string& aText);

 protected:
  TDatabaseSetType fSupportedDatabases;

 private:
  TQORConnection* fOwnerConnection = nullptr;
};

// ---- the registry ---------------------------------------------------------
// Created with the kinds built into the program on first use; names are
// kept sorted and compared without letter case.

// Adds a prototype under a name; false (and nothing added) when the name is
// taken.
bool RegisterConnection(const std::string& aName, std::unique_ptr<TQORAbstractConnection> aConnection);
// The first prototype, by name, of the kind; nullptr when none.
TQORAbstractConnection* FindConnection(TconnectionType aType);
// Frees every prototype (process end).
void ClearConnections();
// The registered names in their order.
std::vector<std::string> RegisteredConnectionNames();

// The kind InterBase/Firebird connections use.
extern TconnectionType DefaultIBConnectionType;
// The kind the application selects for a database type.
TconnectionType DefaultConnectionType(TDatabaseType aDatabaseType);
// The unit that implements a kind, named in the refusal text.
std::string ConnectionUnitName(TconnectionType aType);

}  // namespace qor
