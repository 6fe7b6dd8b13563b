// The InterBase/Firebird service tasks (backup, restore, validation), each
// run on a worker thread of its own by the server's services manager: the
// lines a task reports (start, server facts, database facts, options, the
// server's own output, the verdict, the end), handed one at a time to a
// receiver, and the event set when the run is over. No widget here: the
// window gives the thread the way to run a call on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "access/qorConnection_FIBDB.h"
#include "qor_DataProfile.h"

namespace qor {

// An event that is set once and may be waited for from any thread.
class TSimpleEvent {
 public:
  void SetEvent();
  bool IsSet() const;
  // True when the event is set within aMilliseconds.
  bool WaitFor(int aMilliseconds) const;

 private:
  mutable std::mutex fMutex;
  mutable std::condition_variable fSet;
  bool fIsSet = false;
};

// The name the option line gives stored option bit aBit of aAction
// (nullptr for a bit the action does not have).
const char* SrvOptionName(TFIBServiceAction aAction, int aBit);
// The option line of aBits: "   [" the names of the set bits, in bit order,
// joined by ", ", "]".
std::string SrvOptionNamesLine(TFIBServiceAction aAction, std::uint32_t aBits);

class TSrvThread {
 public:
  // Receives one line; on the receiving thread when Synchronize is set.
  using TTextNotify = std::function<void(TSrvThread& aSender, const std::string& aText)>;
  // Runs aCall on the receiving thread and returns when it has run there.
  using TSynchronize = std::function<void(const std::function<void()>& aCall)>;

  virtual ~TSrvThread();
  TSrvThread(const TSrvThread&) = delete;
  TSrvThread& operator=(const TSrvThread&) = delete;

  // Set before Resume, read only by the worker while it runs.
  TDatabaseData dataDb;
  TTextNotify OnTextNotify;
  // Called through Synchronize after the run, the event set.
  std::function<void(TSrvThread& aSender)> OnTerminate;
  // Unset: lines and the end are handed on on the worker thread itself.
  TSynchronize Synchronize;

  // "Backup database: ", "Restore database: ", "Validate database: ".
  const std::string& SrvDBStr() const { return fSrvDBStr; }
  // Set when a step of the run failed; the starter sets it only for a
  // thread whose start failed and that never runs.
  std::atomic<bool> ErrFlg{false};
  // Set as the run's last step, after the last line.
  TSimpleEvent Event;

  // Starts the run on a thread of its own; once only.
  void Resume();
  bool Started() const { return fThread.joinable(); }
  // Waits for the worker to end (never from a call it synchronises).
  void Join();

 protected:
  explicit TSrvThread(std::string aSrvDBStr);
  // The option line.
  virtual void LogOptionNames() {}
  // The task itself; the base only reports that it has none.
  virtual void RunService();
  // Hands one line to OnTextNotify; dropped without a receiver.
  void DoTextNotify(const std::string& aMsg);
  TFIBServiceLogin Login() const;
  // Has the services manager run aTask and hands on every line of its output.
  void RunTask(const TFIBServiceTask& aTask);

 private:
  void Execute();
  void ServerFacts();
  void DatabaseFacts();

  std::string fSrvDBStr;
  TQORProtocol fSrvProtocol = TQORProtocol::ptTCP;
  std::thread fThread;
};

class TBkpThread : public TSrvThread {
 public:
  TBkpThread() : TSrvThread("Backup database: ") {}
  // The run ends before the task it calls goes.
  ~TBkpThread() override { Join(); }
  std::uint8_t Options = 0;  // bits 0 to 6
  bool Verbose = false;

 protected:
  void LogOptionNames() override;
  void RunService() override;
};

class TRstThread : public TSrvThread {
 public:
  TRstThread() : TSrvThread("Restore database: ") {}
  // The run ends before the task it calls goes.
  ~TRstThread() override { Join(); }
  std::uint16_t Options = 0;  // bits 0 to 6
  bool Verbose = false;
  std::int32_t PageSize = 0;  // 0: the server's default

 protected:
  void LogOptionNames() override;
  void RunService() override;
};

class TVldThread : public TSrvThread {
 public:
  TVldThread() : TSrvThread("Validate database: ") {}
  // The run ends before the task it calls goes.
  ~TVldThread() override { Join(); }
  std::uint8_t Options = 0;  // bits 0 to 7

 protected:
  void LogOptionNames() override;
  void RunService() override;
};

}  // namespace qor
