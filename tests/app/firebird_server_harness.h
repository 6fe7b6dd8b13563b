// A throw-away Firebird 3 server that checks passwords, for the tests the
// embedded engine cannot serve (it accepts any password). The server has
// everything of its own: a configuration folder whose firebird.conf names a
// security database made for it (with a SYSDBA password of its own), lock,
// temporary and data folders, and a free loopback port. The machine's
// security database and configuration are never touched. As root the
// server runs as the package's firebird user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramRunner.h"

namespace testutil {

class FirebirdServer {
 public:
  // Where the Debian packages put the server, its root folder and the
  // script of the security database.
  static constexpr const char* kServer = "/usr/sbin/firebird";
  static constexpr const char* kRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
  static constexpr const char* kSecuritySql = "/usr/share/firebird/3.0/security.sql";

  FirebirdServer() = default;
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;
  ~FirebirdServer() { Stop(); }

  // Sets up and starts the server; Error() says why when it could not.
  bool Start() {
    namespace fs = std::filesystem;
    if (::access(kServer, X_OK) != 0 || !fs::exists(kSecuritySql) || !fs::exists(kRoot) || !OnPath("isql-fb") ||
        !OnPath("fbsvcmgr"))
      return Fail("the Firebird server is not installed (Debian packages firebird3.0-server and firebird3.0-utils)");
    std::string tmpl = (fs::temp_directory_path() / "sorvane-fbsrv-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return Fail("no temporary folder");
    fDir = tmpl;
    // The server's user must reach the folders below.
    ::chmod(fDir.c_str(), 0755);
    for (const char* sub : {"/root", "/lock", "/tmp", "/data"}) fs::create_directories(fDir + sub);
    if (!MakeRoot() || !MakeSecurityDatabase() || !HandToServerUser()) return false;
    // A port may be taken by another process before the server binds it:
    // another one is tried then.
    for (int attempt = 0; attempt < 5; ++attempt) {
      fPort = FreeLoopbackPort();
      if (fPort != 0 && Launch()) return true;
    }
    return Fail("the server did not start: " + ReadFile(fDir + "/server.log"));
  }

  void Stop() {
    if (fPid > 0) {
      // The server may ignore SIGTERM for a moment after a service request.
      ::kill(fPid, SIGTERM);
      if (!Reaped(std::chrono::seconds(5))) {
        ::kill(fPid, SIGKILL);
        int status = 0;
        ::waitpid(fPid, &status, 0);
      }
      fPid = -1;
    }
    if (!fDir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(fDir, ec);
    }
    fDir.clear();
  }

  int Port() const { return fPort; }
  const std::string& Password() const { return fPassword; }
  const std::string& Error() const { return fError; }
  // A database file in the server's data folder.
  std::string DatabasePath(const std::string& aName) const { return fDir + "/data/" + aName; }
  // The server's connection string of a database file.
  std::string Remote(const std::string& aPath) const { return "localhost/" + std::to_string(fPort) + ":" + aPath; }

  // Creates a database through the server, as SYSDBA with the password.
  RunResult CreateDatabase(const std::string& aPath) const {
    const std::string script = fDir + "/create-" + std::to_string(++fCreated) + ".sql";
    std::ofstream(script) << "CREATE DATABASE '" << Remote(aPath) << "' USER 'SYSDBA' PASSWORD '" << fPassword
                          << "';\n";
    return RunProgram("isql-fb", {"-q", "-bail", "-i", script}, fDir);
  }

 private:
  bool Fail(std::string aText) {
    fError = std::move(aText);
    return false;
  }

  // The package's root folder, with a firebird.conf and databases.conf of
  // our own in place of the machine's.
  bool MakeRoot() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kRoot, ec)) {
      const std::string name = entry.path().filename().string();
      if (name == "firebird.conf" || name == "databases.conf") continue;
      fs::create_symlink(entry.path(), fDir + "/root/" + name, ec);
      if (ec) return Fail("cannot link " + entry.path().string() + ": " + ec.message());
    }
    std::ofstream(fDir + "/root/firebird.conf") << "SecurityDatabase = " << SecurityDatabase() << "\n"
                                                << "TempDirectories = " << fDir << "/tmp\n"
                                                << "UdfAccess = None\n";
    std::ofstream(fDir + "/root/databases.conf") << "";
    return true;
  }

  // The embedded engine builds the security database, with the settings of
  // our root folder, and gives SYSDBA its password.
  bool MakeSecurityDatabase() {
    fPassword = "Pw" + std::to_string(::getpid()) + "x" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"FIREBIRD", fDir + "/root"}, {"FIREBIRD_LOCK", fDir + "/lock"}, {"FIREBIRD_TMP", fDir + "/tmp"}};
    std::ofstream(fDir + "/security-create.sql") << "CREATE DATABASE '" << SecurityDatabase() << "' USER 'SYSDBA';\n";
    std::ofstream(fDir + "/security-user.sql") << "CREATE USER SYSDBA PASSWORD '" << fPassword << "';\nCOMMIT;\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", "-bail", "-i", fDir + "/security-create.sql"},
          std::vector<std::string>{"-q", "-bail", "-user", "SYSDBA", "-i", kSecuritySql, SecurityDatabase()},
          std::vector<std::string>{"-q", "-bail", "-user", "SYSDBA", "-i", fDir + "/security-user.sql",
                                   SecurityDatabase()}}) {
      const RunResult r = RunProgram("isql-fb", args, fDir, env);
      if (r.ExitCode != 0) return Fail("the security database could not be made: " + r.Out + r.Err);
    }
    return true;
  }

  // As root, the server runs as the package's user, which then owns what
  // the server writes.
  bool HandToServerUser() {
    if (::geteuid() != 0) return true;
    const passwd* pw = ::getpwnam("firebird");
    if (!pw) return Fail("no firebird user (Debian package firebird3.0-server)");
    fUid = pw->pw_uid;
    fGid = pw->pw_gid;
    for (const std::string& path :
         {fDir + "/lock", fDir + "/tmp", fDir + "/data", SecurityDatabase()})
      if (::chown(path.c_str(), fUid, fGid) != 0) return Fail("cannot hand " + path + " to the firebird user");
    fAsUser = true;
    return true;
  }

  bool Launch() {
    // Everything the child needs is made before the fork: the test process
    // may run other threads, so the child only switches user and executes.
    std::vector<std::string> env = {"FIREBIRD=" + fDir + "/root", "FIREBIRD_LOCK=" + fDir + "/lock",
                                    "FIREBIRD_TMP=" + fDir + "/tmp"};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("FIREBIRD=", 0) != 0 && entry.rfind("FIREBIRD_LOCK=", 0) != 0 &&
          entry.rfind("FIREBIRD_TMP=", 0) != 0)
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = kServer, option = "-p", port = std::to_string(fPort);
    char* argv[] = {program.data(), option.data(), port.data(), nullptr};
    const std::string logPath = fDir + "/server.log";
    fPid = ::fork();
    if (fPid == 0) {
      const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
      }
      if (fAsUser && (::setgroups(0, nullptr) != 0 || ::setgid(fGid) != 0 || ::setuid(fUid) != 0)) ::_exit(126);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    if (fPid < 0) return false;
    for (int i = 0; i < 300; ++i) {
      const RunResult r = RunProgram("fbsvcmgr",
                                     {Remote("service_mgr"), "user", "SYSDBA", "password", fPassword,
                                      "info_server_version"},
                                     fDir);
      if (r.ExitCode == 0) return true;
      if (Reaped(std::chrono::milliseconds(100))) {
        fPid = -1;
        return false;
      }
    }
    ::kill(fPid, SIGKILL);
    int status = 0;
    ::waitpid(fPid, &status, 0);
    fPid = -1;
    return false;
  }

  // True when the server has ended within aWait.
  template <class Duration>
  bool Reaped(Duration aWait) {
    const auto end = std::chrono::steady_clock::now() + aWait;
    do {
      int status = 0;
      if (::waitpid(fPid, &status, WNOHANG) == fPid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  std::string SecurityDatabase() const { return fDir + "/security3.fdb"; }

  std::string fDir, fPassword, fError;
  pid_t fPid = -1;
  int fPort = 0;
  uid_t fUid = 0;
  gid_t fGid = 0;
  bool fAsUser = false;
  mutable int fCreated = 0;
};

}  // namespace testutil
