// The harness of the tests against a real MariaDB server: a throw-away server
// of the test program (temporary data folder, reached through a socket in
// that folder only, so that tests running at once never meet), the mariadb and
// mariadb-dump clients, and sorvane runs with MySQL as the type of both sides.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunner.h"
#include "firebird_harness.h"

namespace testutil {

// A program of the server package: on PATH, or in the system folders that a
// plain user's PATH lacks.
inline std::string MariaDBProgram(const std::string& aName) {
  if (OnPath(aName)) return aName;
  for (const char* dir : {"/usr/sbin/", "/usr/local/sbin/"})
    if (::access((std::string(dir) + aName).c_str(), X_OK) == 0) return std::string(dir) + aName;
  return {};
}

class MariaDBServer {
 public:
  MariaDBServer() = default;
  MariaDBServer(const MariaDBServer&) = delete;
  MariaDBServer& operator=(const MariaDBServer&) = delete;
  ~MariaDBServer() { Stop(); }

  // Creates and starts the server; Error() says why when it could not.
  // With aTcp it also listens on a free loopback port (Port()), for the
  // clients that log in over the network.
  bool Start(bool aTcp = false) {
    namespace fs = std::filesystem;
    const std::string installDb = MariaDBProgram("mariadb-install-db");
    const std::string server = MariaDBProgram("mariadbd");
    if (installDb.empty() || server.empty() || !OnPath("mariadb") || !OnPath("mariadb-dump") ||
        !OnPath("mariadb-admin")) {
      fError = "the MariaDB server is not installed (Debian packages mariadb-server and mariadb-client)";
      return false;
    }
    std::string tmpl = (fs::temp_directory_path() / "sorvane-mdb-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      fError = "no temporary folder";
      return false;
    }
    fDir = tmpl;
    // The server refuses to run as root: as root it runs as the package's user.
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("mysql");
      if (!pw) {
        fError = "no mysql user";
        return false;
      }
      if (::chown(fDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        fError = "cannot hand the data folder to the mysql user";
        return false;
      }
      asUser = {"setpriv", "--reuid=mysql", "--regid=mysql", "--init-groups"};
    }
    std::vector<std::string> install = asUser;
    // Temporary tables in a folder of our own: servers set up at once in the
    // shared /tmp could take each other's files.
    std::filesystem::create_directories(fDir + "/tmp");
    if (!asUser.empty()) {
      const passwd* pw = ::getpwnam("mysql");
      if (!pw || ::chown((fDir + "/tmp").c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        fError = "cannot hand the temporary folder to the mysql user";
        return false;
      }
    }
    install.insert(install.end(), {installDb, "--no-defaults", "--datadir=" + fDir + "/data",
                                   "--tmpdir=" + fDir + "/tmp", "--auth-root-authentication-method=normal",
                                   "--skip-test-db", "--skip-name-resolve"});
    RunResult r = RunProgram(install.front(), {install.begin() + 1, install.end()}, fDir);
    if (r.ExitCode != 0) {
      fError = "mariadb-install-db failed: " + r.Out + r.Err;
      return false;
    }
    // A port may be taken by another process before the server binds it:
    // another one is tried then.
    for (int attempt = 0; attempt < (aTcp ? 5 : 1); ++attempt) {
      fPort = aTcp ? FreeLoopbackPort() : 0;
      if (Launch(asUser, server)) return true;
    }
    fError = "the server did not start: " + ReadFile(fDir + "/error.log");
    return false;
  }

  void Stop() {
    if (fPid > 0) {
      ::kill(fPid, SIGTERM);
      int status = 0;
      ::waitpid(fPid, &status, 0);
      fPid = -1;
    }
    if (!fDir.empty()) std::filesystem::remove_all(fDir);
    fDir.clear();
  }

  // Drops every database the tests made and resets the global settings
  // they change, so that the next test finds the server as it started.
  bool Empty() {
    RunResult r = RunProgram("mariadb",
                             {"--no-defaults", "--socket=" + Socket(), "-uroot", "-N", "-B", "-e",
                              "SELECT schema_name FROM information_schema.schemata WHERE schema_name NOT IN "
                              "('mysql', 'information_schema', 'performance_schema', 'sys')"},
                             fDir);
    if (r.ExitCode != 0) return EmptyFailed(r);
    std::string statements = "SET GLOBAL sql_mode = DEFAULT;";
    std::size_t begin = 0;
    for (std::size_t end = r.Out.find('\n'); end != std::string::npos; begin = end + 1, end = r.Out.find('\n', begin)) {
      std::string name = r.Out.substr(begin, end - begin);
      for (std::size_t tick = name.find('`'); tick != std::string::npos; tick = name.find('`', tick + 2))
        name.insert(tick, 1, '`');
      statements += " DROP DATABASE `" + name + "`;";
    }
    r = Sql(fDir, statements);
    return r.ExitCode == 0 || EmptyFailed(r);
  }

  std::string Socket() const { return fDir + "/server.sock"; }
  // The loopback port of a server started with aTcp; 0 otherwise.
  int Port() const { return fPort; }
  const std::string& Error() const { return fError; }

 private:
  bool EmptyFailed(const RunResult& aRun) {
    fError = "the server could not be emptied: " + aRun.Out + aRun.Err;
    return false;
  }

  bool Launch(const std::vector<std::string>& asUser, const std::string& server) {
    std::vector<std::string> run = asUser;
    run.insert(run.end(), {server, "--no-defaults", "--datadir=" + fDir + "/data", "--tmpdir=" + fDir + "/tmp",
                           "--socket=" + Socket(),
                           "--pid-file=" + fDir + "/server.pid", "--log-error=" + fDir + "/error.log",
                           "--skip-name-resolve", "--innodb-buffer-pool-size=16M",
                           "--innodb-flush-log-at-trx-commit=0"});
    if (fPort != 0) {
      run.insert(run.end(), {"--port=" + std::to_string(fPort), "--bind-address=127.0.0.1"});
    } else {
      run.push_back("--skip-networking");
    }
    fPid = ::fork();
    if (fPid == 0) {
      // The server's own start-up notes stay out of the test's output.
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      std::vector<char*> argv;
      for (std::string& a : run) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    for (int i = 0; i < 300; ++i) {
      if (RunProgram("mariadb-admin", {"--no-defaults", "--socket=" + Socket(), "-uroot", "ping"}, fDir).ExitCode == 0)
        return true;
      int status = 0;
      if (::waitpid(fPid, &status, WNOHANG) == fPid) {
        fPid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fPid > 0) {
      ::kill(fPid, SIGKILL);
      int status = 0;
      ::waitpid(fPid, &status, 0);
      fPid = -1;
    }
    return false;
  }

 public:
  // The mariadb client on a database, reading a script file.
  RunResult Run(const std::string& aDir, const std::string& aDatabase, const std::string& aScriptFile) {
    return RunProgram("sh", {"-c", "exec mariadb --no-defaults --socket='" + Socket() + "' -uroot " + aDatabase +
                                       " < '" + aScriptFile + "'"},
                      aDir);
  }
  RunResult Sql(const std::string& aDir, const std::string& aStatement) {
    return RunProgram("mariadb", {"--no-defaults", "--socket=" + Socket(), "-uroot", "-e", aStatement}, aDir);
  }
  // The schema of a database as mariadb-dump writes it, into a file.
  RunResult Dump(const std::string& aDir, const std::string& aDatabase, const std::string& aFile) {
    return RunProgram("sh",
                      {"-c", "exec mariadb-dump --no-defaults --socket='" + Socket() +
                                 "' -uroot --no-data --routines --triggers " + aDatabase + " > '" + aFile + "'"},
                      aDir);
  }

 private:
  std::string fDir;
  pid_t fPid = -1;
  int fPort = 0;
  std::string fError;
};

// The server of the test program, listening on a loopback port too for the
// clients that log in over the network: started by the first test that
// needs one and stopped when the program ends. Null, with the reason in
// aSkipReason, when it cannot run here (then it is not tried again).
inline MariaDBServer* ProgramMariaDB(std::string& aSkipReason, bool aStart = true) {
  static std::unique_ptr<MariaDBServer> server;
  static std::string skipReason;
  if (aStart && !server && skipReason.empty()) {
    server = std::make_unique<MariaDBServer>();
    if (!server->Start(true)) {
      skipReason = server->Error();
      server.reset();
    }
  }
  aSkipReason = skipReason;
  return server.get();
}

// The tests on databases of the program's server (see ProgramMariaDB):
// each starts on a server emptied of what the tests before it made, so
// that it runs alike alone or after others. A test is skipped where the
// server cannot run (or fails, see SORVANE_ENGINE_MISSING).
class MariaDBTcpSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool running = ProgramMariaDB(skipReason, false) != nullptr;
    server = ProgramMariaDB(skipReason);
    if (!server) SORVANE_ENGINE_MISSING(skipReason);
    if (running) {
      ASSERT_TRUE(server->Empty()) << server->Error();
    }
  }

  // A new database built by the mariadb client from aScript, its script
  // file written in aDir; named by aName, the process and a count.
  static std::string BuildDatabase(const std::string& aDir, const std::string& aName, const std::string& aScript) {
    const std::string name = aName + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    MakeDatabase(aDir, name, aScript);
    return name;
  }
  // Database aDb, made and built by the mariadb client from aScript, its
  // script file written in aDir; False (the failure reported) when it could
  // not.
  static bool MakeDatabase(const std::string& aDir, const std::string& aDb, const std::string& aScript) {
    RunResult r = server->Sql(aDir, "CREATE DATABASE " + aDb);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::ofstream(aDir + "/" + aDb + ".sql", std::ios::binary) << aScript;
    r = server->Run(aDir, aDb, aDir + "/" + aDb + ".sql");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return r.ExitCode == 0;
  }

  static inline MariaDBServer* server = nullptr;
  static inline std::string skipReason;
  static inline int counter = 0;
};

}  // namespace testutil
