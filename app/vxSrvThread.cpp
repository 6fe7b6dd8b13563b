/*
 * Runs a backup, restore or validation through the services manager on a worker thread and hands
 * its report on line by line. Resume starts the worker in Execute, which reports the start, the
 * server facts, the database facts and the option line, then calls the subclass's RunService. That
 * fills a TFIBServiceTask, and RunTask sends it and passes on the server's output. ErrFlg is the
 * state the steps share: once it is set, the later steps are skipped and the closing verdict
 * changes. The event is set after the last line and before OnTerminate is called.
 */
#include "vxSrvThread.h"

#include <chrono>
#include <exception>
#include <utility>

#include "qorLogFile.h"

namespace qor {

void TSimpleEvent::SetEvent() {
  {
    // The flag changes under the mutex that WaitFor tests it with, so a waiter cannot see it
    // unset, miss the change and then sleep through the notification.
    std::lock_guard lock(fMutex);
    fIsSet = true;
  }
  fSet.notify_all();
}

bool TSimpleEvent::IsSet() const {
  std::lock_guard lock(fMutex);
  return fIsSet;
}

bool TSimpleEvent::WaitFor(int aMilliseconds) const {
  std::unique_lock lock(fMutex);
  // The predicate covers spurious wake-ups and an event set before the wait began, for which this
  // returns true at once.
  return fSet.wait_for(lock, std::chrono::milliseconds(aMilliseconds), [this] { return fIsSet; });
}

namespace {

constexpr const char* kSrvBackupNames[] = {"Ignore checksums",         "Ignore limbo",      "Metadata only",
                                           "No garbage collection",    "Old metadata description",
                                           "Non transportable",        "Convert external tables"};
constexpr const char* kSrvRestoreNames[] = {"Deactivate indexes",   "No shadow",           "No validity check",
                                            "One relation at a time", "Replace old database", "Create new database",
                                            "Use all space"};
constexpr const char* kSrvValidateNames[] = {"Limbo Transactions", "Check DB", "Ignore Checksum", "Kill Shadows",
                                             "Mend DB",            "Sweep DB", "Validate DB",     "Validate Full"};

// "dd/mm/yyyy hh:mm:ss", local time.
std::string SrvTimeStamp() {
  int ms = 0;
  const std::tm now = LocalNow(ms);
  std::string stamp = LogLinePrefix(true, true, now, ms);
  // The stamp is followed by "> ", so one trailing blank of the log prefix is taken off.
  if (!stamp.empty() && stamp.back() == ' ') stamp.pop_back();
  return stamp;
}

}  // namespace

// The position in a table is the bit number: bit 2 of a backup is "Metadata only", bit 2 of a
// restore "No validity check". Reordering a table would mislabel the options.
const char* SrvOptionName(TFIBServiceAction aAction, int aBit) {
  if (aBit < 0) return nullptr;
  const auto bit = static_cast<std::size_t>(aBit);
  switch (aAction) {
    case TFIBServiceAction::Backup: return bit < std::size(kSrvBackupNames) ? kSrvBackupNames[bit] : nullptr;
    case TFIBServiceAction::Restore: return bit < std::size(kSrvRestoreNames) ? kSrvRestoreNames[bit] : nullptr;
    case TFIBServiceAction::Validate: return bit < std::size(kSrvValidateNames) ? kSrvValidateNames[bit] : nullptr;
  }
  return nullptr;
}

// Eight bits are tried because validation has eight names; backup and restore have seven, so bit 7
// gives nullptr there and is passed over. Backup bits 0x05 give "   [Ignore checksums, Metadata
// only]", no bits give "   []".
std::string SrvOptionNamesLine(TFIBServiceAction aAction, std::uint32_t aBits) {
  std::string line = "   [";
  bool first = true;
  for (int bit = 0; bit < 8; ++bit) {
    const char* name = SrvOptionName(aAction, bit);
    if (!name || !(aBits & (1u << bit))) continue;
    if (!first) line += ", ";
    line += name;
    first = false;
  }
  return line + "]";
}

// ---- the common run ---------------------------------------------------------------------

TSrvThread::TSrvThread(std::string aSrvDBStr) : fSrvDBStr(std::move(aSrvDBStr)) {}

TSrvThread::~TSrvThread() { Join(); }

void TSrvThread::Resume() {
  // The thread stays joinable from its start until Join, so a second Resume in that time does
  // nothing.
  if (!fThread.joinable()) fThread = std::thread([this] { Execute(); });
}

void TSrvThread::Join() {
  // A thread cannot join itself, so a call from the worker returns without waiting.
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

void TSrvThread::DoTextNotify(const std::string& aMsg) {
  if (!OnTextNotify) return;
  // The lambda holds aMsg by reference, which works because Synchronize returns only after the
  // call has run. One that merely queued the call would leave a dangling reference.
  if (Synchronize)
    Synchronize([this, &aMsg] { OnTextNotify(*this, aMsg); });
  else
    OnTextNotify(*this, aMsg);
}

TFIBServiceLogin TSrvThread::Login() const {
  TFIBServiceLogin login;
  login.HostName = dataDb.HostName;
  login.Protocol = dataDb.Protocol();
  login.Port = dataDb.Port;
  login.UserName = dataDb.UserName;
  login.Password = dataDb.Password;
  return login;
}

void TSrvThread::Execute() {
  ErrFlg = false;
  DoTextNotify(SrvTimeStamp() + "> " + fSrvDBStr + dataDb.DatabaseName + " started.");
  ServerFacts();
  if (!ErrFlg) DatabaseFacts();
  if (!ErrFlg) LogOptionNames();
  if (!ErrFlg) RunService();
  if (ErrFlg)
    DoTextNotify("-- " + fSrvDBStr + "\"" + dataDb.DatabaseName + "\" finished Abnormally!!!");
  else
    DoTextNotify(fSrvDBStr + "\"" + dataDb.DatabaseName + "\" finished Successfully.");
  DoTextNotify(SrvTimeStamp() + "> " + fSrvDBStr + dataDb.DatabaseName + " finished.\r\n");
  // Waiters are released before OnTerminate runs, so a set event does not mean that the worker has
  // ended; Join waits for that.
  Event.SetEvent();
  if (OnTerminate) {
    if (Synchronize)
      Synchronize([this] { OnTerminate(*this); });
    else
      OnTerminate(*this);
  }
}

void TSrvThread::ServerFacts() {
  // A worker thread cannot ask for a login: the alias must hold both.
  if (dataDb.UserName.empty() || dataDb.Password.empty()) {
    DoTextNotify("   No user name or password in the alias: a service runs without a login prompt.");
    ErrFlg = true;
    return;
  }
  try {
    TFIBServiceManager server(Login());
    // Both texts are fetched before either is reported, so a failure in the second request leaves
    // just the error line.
    const std::string version = server.ServerVersion();
    const std::string implementation = server.ServerImplementation();
    DoTextNotify("   Server version: " + version);
    DoTextNotify("   Server implementation: " + implementation);
  } catch (const std::exception& e) {
    DoTextNotify(e.what());
    ErrFlg = true;
  }
}

void TSrvThread::DatabaseFacts() {
  // A database that cannot be opened (a restore's new file) is told, and
  // the task still runs.
  try {
    const TFIBDatabaseFacts facts = ReadFIBDatabaseFacts(Login(), dataDb.DatabaseName);
    DoTextNotify(std::string(facts.ForcedWrites ? "   ForcedWites: On." : "   ForcedWites: Off.") + " ODS: " +
                 std::to_string(facts.ODSMajorVersion) + "." + std::to_string(facts.ODSMinorVersion) + "." +
                 " Sweep Interval: " + std::to_string(facts.SweepInterval) + "." +
                 " SQL Dialect: " + std::to_string(facts.SQLDialect) + ".");
  } catch (const std::exception& e) {
    DoTextNotify(e.what());
  }
}

void TSrvThread::RunService() {
  if (OnTextNotify) OnTextNotify(*this, "Empty service Thread!");
}

void TSrvThread::RunTask(const TFIBServiceTask& aTask) {
  if (ErrFlg) return;
  // The task connects with the protocol the server facts were read with.
  fSrvProtocol = dataDb.Protocol();
  try {
    TFIBServiceLogin login = Login();
    login.Protocol = fSrvProtocol;
    TFIBServiceManager server(login);
    server.Start(aTask);
    // Lines are handed on as they arrive: a failure midway leaves the earlier ones reported, then
    // adds the error text and sets ErrFlg.
    std::string line;
    while (server.NextLine(line)) DoTextNotify(line);
  } catch (const std::exception& e) {
    DoTextNotify(e.what());
    ErrFlg = true;
  }
}

// ---- the tasks --------------------------------------------------------------------------

void TBkpThread::LogOptionNames() { DoTextNotify(SrvOptionNamesLine(TFIBServiceAction::Backup, Options)); }

void TBkpThread::RunService() {
  TFIBServiceTask task;
  task.Action = TFIBServiceAction::Backup;
  task.DatabaseName = dataDb.DatabaseName;
  task.FileName = dataDb.BkpFileName;
  // Only the seven bits that have names are passed on: 0x85 becomes 0x05.
  task.Options = Options & 0x7F;
  task.Verbose = Verbose;
  RunTask(task);
}

void TRstThread::LogOptionNames() { DoTextNotify(SrvOptionNamesLine(TFIBServiceAction::Restore, Options)); }

void TRstThread::RunService() {
  TFIBServiceTask task;
  task.Action = TFIBServiceAction::Restore;
  task.DatabaseName = dataDb.DatabaseName;
  task.FileName = dataDb.RstFileName;
  // Options is 16 bits wide here; the mask cuts it to the seven named bits, so 0x0190 becomes
  // 0x10, "Replace old database".
  task.Options = Options & 0x7F;
  task.Verbose = Verbose;
  task.PageSize = PageSize;
  RunTask(task);
}

void TVldThread::LogOptionNames() { DoTextNotify(SrvOptionNamesLine(TFIBServiceAction::Validate, Options)); }

void TVldThread::RunService() {
  TFIBServiceTask task;
  task.Action = TFIBServiceAction::Validate;
  task.DatabaseName = dataDb.DatabaseName;
  // No mask here: the field has eight bits and validation names all eight.
  task.Options = Options;
  RunTask(task);
}

}  // namespace qor
