// Runs a script file through one of our own executors on a facade of the
// multi-database kind, so that a test can apply an update script the way
// the program does instead of through the server's own client.
#pragma once

#include <string>

#include "ProgramRunner.h"
#include "access/qorDBEngine.h"
#include "access/qorSQL_Exec.h"

namespace testutil {

// A facade of the multi-database kind on a server of the loopback.
inline void ConfigureZEOS(qor::TQORConnection& aConn, qor::TDatabaseType aType, int aPort,
                          const std::string& aDatabase, const std::string& aUser) {
  aConn.SetDatabaseType(aType);
  aConn.SetConnectionType(qor::TconnectionType::cnZEOS);
  qor::TConnectionOptions& o = aConn.ConnectionOptions();
  o.HostName = "127.0.0.1";
  o.Port = aPort;
  o.DatabaseName = aDatabase;
  o.UserName = aUser;
}

// Loads the file into the executor and runs it on the facade: exit code 0
// when the run succeeded; the load's and the run's errors and the log in Err.
inline RunResult RunThroughExecutor(qor::TSQLExec& aExec, qor::TQORConnection& aConn, const std::string& aFile) {
  RunResult r;
  aExec.OnLogNextLine = [&r](qor::TObject*, const std::string& l) { r.Err += l + "\n"; };
  aExec.OnErrorMessage = [&r](qor::TObject*, const std::string& e) { r.Err += "Error: " + e + "\n"; };
  aConn.OnErrorMessage = aExec.OnErrorMessage;
  aExec.SetQORConnection(&aConn);
  aExec.LoadFromFile(aFile);
  const bool loaded = !aExec.MsgManager()->IsErr() && aExec.StatementsCount() > 0;
  r.ExitCode = loaded && aExec.ExecuteScript() ? 0 : 1;
  aConn.SetConnected(false);
  aExec.SetQORConnection(nullptr);
  aConn.OnErrorMessage = nullptr;
  return r;
}

}  // namespace testutil
