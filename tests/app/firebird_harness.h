// The harness of the tests against a real Firebird engine: a temporary folder
// of their own, where isql-fb builds, updates and extracts databases and sorvane runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BuildPaths.h"
#include "ProgramRunner.h"
#include "access/qorDBEngine.h"
#include "access/qorIBSQLExec.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorUtils.h"

namespace testutil {

// What sorvane writes when it finds nothing left to do.
inline const std::string kNoUpdate = "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n";

// The lock folder of the engine embedded in this process, which reads it once
// per process: the engine tools a test starts share it, so that they and
// the test's own attachments coordinate on the same database files.
inline const std::string& EngineLockDir() {
  static const struct LockDir {
    std::string path;
    LockDir() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "sorvane-fblock-XXXXXX").string();
      if (::mkdtemp(tmpl.data())) {
        path = tmpl;
        ::setenv("FIREBIRD_LOCK", path.c_str(), 1);
      }
    }
    ~LockDir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

// What the program's own executor reported while applying a script.
struct ExecutorRun {
  bool ok = false;
  std::vector<std::string> errors, log;
  std::string Report() const { return "errors:\n" + qor::JoinLines(errors, "\n") + "\nlog:\n" + qor::JoinLines(log, "\n"); }
  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }
};

// Loads a script into the program's own InterBase/Firebird executor and runs
// it against the database, RECONNECT included.
inline ExecutorRun ApplyThroughExecutor(const std::string& aDatabase, const std::string& aScriptFile) {
  ExecutorRun run;
  auto error = [&run](qor::TObject*, const std::string& t) { run.errors.push_back(t); };
  auto log = [&run](qor::TObject*, const std::string& t) { run.log.push_back(t); };
  qor::TQORConnection connection;
  connection.SetDatabaseType(qor::TDatabaseType::dbInterBase);
  connection.SetConnectionType(qor::DefaultConnectionType(qor::TDatabaseType::dbInterBase));
  connection.ConnectionOptions().DatabaseName = aDatabase;
  connection.ConnectionOptions().UserName = "SYSDBA";
  connection.OnErrorMessage = error;
  connection.OnLogNextLine = log;
  qor::TIBSQLExec exec;
  exec.Name = "IBSQLExec";
  exec.SetQORConnection(&connection);
  exec.OnErrorMessage = error;
  exec.OnLogNextLine = log;
  exec.LoadFromFile(aScriptFile);
  if (exec.MsgManager()->IsErr() || !run.errors.empty()) {
    run.errors.push_back("the script did not load");
    return run;
  }
  run.ok = exec.ExecuteScript() && !connection.Connected();
  return run;
}

class FirebirdHarness : public ::testing::Test {
 protected:
  // The program found beside the test programs, which may not be built yet.
  FirebirdHarness(std::string aFolderPrefix, std::string aDbName)
      : FirebirdHarness(std::move(aFolderPrefix), std::move(aDbName), SorvaneBin()) {
    checkProgram = true;
  }
  // A program the build gives, built before the test.
  FirebirdHarness(std::string aFolderPrefix, std::string aDbName, std::string aProgram)
      : folderPrefix(std::move(aFolderPrefix)), dbName(std::move(aDbName)), program(std::move(aProgram)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    if (checkProgram) {
      ASSERT_TRUE(fs::exists(program)) << "build the sorvane program first";
    }
    std::string tmpl = (fs::temp_directory_path() / (folderPrefix + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    ASSERT_FALSE(EngineLockDir().empty());
    fs::create_directories(dir + "/config");
    db = dir + "/" + dbName;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // The embedded engine: no server, no password; a lock folder of our own.
  RunResult Isql(const std::vector<std::string>& args) {
    return RunProgram("isql-fb", args, dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
  }
  RunResult Sorvane(const std::vector<std::string>& args) {
    return RunProgram(program, args, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  // Builds the database from a script of its objects.
  RunResult CreateDatabase(const std::string& aScript) {
    WriteFile("create.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + aScript + "\nCOMMIT;\n");
    return Isql({"-q", "-bail", "-i", "create.sql"});
  }
  // The update script sorvane wrote, which isql runs as written (where the
  // program's own executor reconnects, the script commits).
  std::string UpdateForIsql(const std::string& aName = "update.sql") { return ReadFile(dir + "/" + aName); }
  RunResult ApplyUpdate(const std::string& aScript) {
    WriteFile("update-isql.sql", aScript);
    return Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update-isql.sql", db});
  }
  // Loads the script sorvane wrote into the program's own InterBase/Firebird
  // executor and runs it against the database, RECONNECT included.
  ExecutorRun ApplyThroughExecutor(const std::string& aName = "update.sql") {
    return testutil::ApplyThroughExecutor(db, dir + "/" + aName);
  }
  // The database's own DDL goes to extracted.sql.
  RunResult Extract() { return Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db}); }

  std::string dir, db;

 private:
  std::string folderPrefix, dbName, program;
  bool checkProgram = false;
};

}  // namespace testutil
