// The InterBase/Firebird connection kind, registered as "FIB6", on the
// Firebird client library (which also runs the embedded engine for a local
// database file when no server is named).
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <string_view>

#include "access/qorDBEngine.h"

namespace qor {

class TConnectionFIB : public TQORAbstractConnection {
 public:
  TConnectionFIB();
  std::string ClassName() const override { return "TConnectionFIB"; }

  std::unique_ptr<TQORDatabase> CreateDatabase(TQORCustomConnection& aOwner) override;
  // Creates the owner connection's database with its user, password, page
  // size (IBDatabaseOptions.PageSize) and character set (DBCharSet).
  bool Create_Database() override;
  std::unique_ptr<TQORQuery> CreateQuery() override;
};

// The statement Create_Database sends: every name and value quoted, never
// pasted. The character set must be a plain name (EDatabaseError otherwise).
std::string FIBCreateDatabaseSQL(const std::string& aDatabase, const std::string& aUserName,
                                 const std::string& aPassword, std::int32_t aPageSize, const std::string& aCharSet);

// The character set an attachment is made in when the options name none.
inline constexpr std::string_view kFIBDefaultCharSet = "UTF8";

// The wrapper: one attachment and its one transaction (concurrency, no wait).
// Text crosses it as UTF-8: in an attachment made in another set (the
// options' DBCharSet), statement text, parameters, names and values are
// converted to and from that set, and a character the set cannot hold is
// an error, never sent mangled. NONE and OCTETS text is bytes and passes as it is.
class TQORFIBDatabase : public TQORDatabase {
 public:
  explicit TQORFIBDatabase(TQORCustomConnection* aConnection);
  ~TQORFIBDatabase() override;
  std::string ClassName() const override { return "TQORFIBDatabase"; }

  // False too once a call found the attachment gone (the server went away
  // or shut it down).
  bool Connected() const override;
  // Connecting attaches with the facade's options, in their DBCharSet or
  // else UTF8 (whatever the database's own set),
  // records the database's facts in IBServerOptions.IBDatabaseOptions, and
  // attaches once more when the database's dialect must be adopted. The
  // options' DBCharSet is left as the user gave it.
  void SetConnected(bool aValue) override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  // Attaches again; with a character set, under that one (else the one
  // attached in before). The options and the recorded facts stay as they are.
  void ReConnect(const std::string& aCharSet) override;

  // The database's default character set, trimmed.
  std::string ReadCharSet();
  // The character set of the attachment (empty: NONE).
  const std::string& AttachedCharSet() const;
  // How many attachments this wrapper made (each connect, re-attach and
  // ReConnect counts one).
  int AttachCount() const { return fAttachCount; }

  struct TImpl;
  TImpl& Impl() { return *fImpl; }

 private:
  void Attach(const std::string& aCharSet);
  // Attach, in UNICODE_FSS where the server does not know the default UTF8.
  void AttachFallingBack(const std::string& aCharSet, bool aMayFallBack);
  void Detach();
  // Lets go of the handles of an attachment that is gone.
  void DropLost();
  void ReadDatabaseFacts();
  void ReadServerFacts();
  // Lets every query over this wrapper close its cursor (end of the
  // transaction) or free its statement (end of the attachment).
  void CloseQueries(bool aFreeStatements);

  std::unique_ptr<TImpl> fImpl;
  int fAttachCount = 0;
};

}  // namespace qor

namespace qor {

// ---- the services manager: backup, restore and validation --------------------------

// Where and as whom a services-manager attachment logs in. Port 0 is the
// protocol's default; without a host name the service runs in this process
// (the embedded engine).
struct TFIBServiceLogin {
  std::string HostName;
  TQORProtocol Protocol = TQORProtocol::ptTCP;
  std::int32_t Port = 0;
  std::string UserName;
  std::string Password;
  // Seconds to wait for a server that does not answer.
  std::int32_t ConnectTimeout = kDefaultConnectTimeout;
};

enum class TFIBServiceAction : std::uint8_t { Backup, Restore, Validate };

// The services API's option flags of the stored option bits of an action:
// bit n of aBits is the action's option n (backup: ignore checksums, ignore
// limbo, metadata only, no garbage collection, old metadata descriptions,
// non transportable, convert external tables; restore: deactivate indexes,
// no shadow, no validity check, one relation at a time, replace, create,
// use all space; validation: limbo transactions, check database, ignore
// checksum, kill shadows, mend, sweep, validate, full). Bits an action does
// not have are dropped.
std::uint32_t FIBServiceOptionFlags(TFIBServiceAction aAction, std::uint32_t aBits);

// One task for the services manager. Backup reads DatabaseName and writes
// FileName, restore reads FileName and writes DatabaseName, validation
// checks DatabaseName (FileName unused). PageSize 0 leaves the restored
// database's page size to the server.
struct TFIBServiceTask {
  TFIBServiceAction Action = TFIBServiceAction::Backup;
  std::string DatabaseName;
  std::string FileName;
  std::uint32_t Options = 0;  // stored option bits
  bool Verbose = false;       // backup and restore
  std::int32_t PageSize = 0;  // restore
};

// The parameter block isc_service_start gets for aTask.
std::string FIBServiceStartBlock(const TFIBServiceTask& aTask);

// The facts of a database that the service tasks report before they run.
struct TFIBDatabaseFacts {
  bool ForcedWrites = false;
  std::int32_t ODSMajorVersion = 0;
  std::int32_t ODSMinorVersion = 0;
  std::int32_t SweepInterval = 0;
  std::int32_t SQLDialect = 0;
};

// Attaches to aDatabase (a path on the server of aLogin), reads its facts and
// detaches. Raises EDatabaseError with the server's message.
TFIBDatabaseFacts ReadFIBDatabaseFacts(const TFIBServiceLogin& aLogin, const std::string& aDatabase);

// One attachment to the services manager of a server, detached by the
// destructor. Every failure raises EDatabaseError with the server's message.
// An object is used by one thread at a time; several objects may work at
// once on different threads.
class TFIBServiceManager {
 public:
  explicit TFIBServiceManager(const TFIBServiceLogin& aLogin);
  ~TFIBServiceManager();
  TFIBServiceManager(const TFIBServiceManager&) = delete;
  TFIBServiceManager& operator=(const TFIBServiceManager&) = delete;

  // The server's version and implementation texts.
  std::string ServerVersion();
  std::string ServerImplementation();
  // Starts aTask on the server; its output is read with NextLine.
  void Start(const TFIBServiceTask& aTask);
  // The next line of the running task's output; False when the output has
  // ended. A task that failed on the server raises its error here, after
  // the lines it wrote.
  bool NextLine(std::string& aLine);

 private:
  std::string QueryText(char aItem);
  std::uintptr_t fHandle = 0;
};

}  // namespace qor
