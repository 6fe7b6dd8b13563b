// The harness of the tests against a real PostgreSQL 15 server: a throw-away
// cluster in a temporary folder of its own, on a free loopback port chosen at
// run time (other test runs on the machine start their own), where psql
// builds and updates databases, pg_dump reads them back and sorvane runs.
//
// The cluster is made once per test program and emptied before each test
// (every database and role the tests made is dropped, the settings of the
// postgres role reset), so that each test starts on a cluster as initdb left
// it, in a working folder of its own. A test that stops the server asks for a
// cluster of its own.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ProgramRunner.h"
#include "firebird_harness.h"

namespace testutil {

inline const std::string kPGBin = "/usr/lib/postgresql/15/bin";
// A test database is copied from template1 file by file: copying it through
// the write-ahead log (the server's default) took twice the server's time,
// and the tests make a few hundred a run.
inline const std::string kCreateStrategy = " STRATEGY FILE_COPY";

class PostgresCluster {
 public:
  PostgresCluster() = default;
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;
  ~PostgresCluster() { Stop(); }

  // Makes and starts the cluster; Error() says why when it could not.
  bool Start() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "sorvane-pgcluster-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return Fail("no temporary folder");
    fDir = tmpl;
    // The server refuses to run as root: the cluster belongs to postgres then.
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) return Fail("no user postgres to run the server as");
      if (::chown(fDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) return Fail("cannot hand the cluster to postgres");
      fAsPostgres = true;
    }
    RunResult r = Server("initdb", {"-D", fDir + "/data", "-U", "postgres", "-A", "trust", "-E", "UTF8",
                                    "--locale=C.UTF-8", "--no-sync"});
    if (r.ExitCode != 0) return Fail("initdb failed: " + r.Out + r.Err);
    // Nothing is written to disk at once, and nothing vacuumed: a test's
    // databases live seconds, and the server's work is the tests' time.
    for (int attempt = 0; attempt < 5 && !fStarted; ++attempt) {
      fPort = FreeLoopbackPort();
      r = Server("pg_ctl", {"-D", fDir + "/data", "-l", fDir + "/server.log", "-w", "-o",
                            "-p " + std::to_string(fPort) + " -k " + fDir +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c autovacuum=off",
                            "start"});
      fStarted = r.ExitCode == 0;
    }
    if (!fStarted) return Fail("the server did not start: " + r.Out + r.Err + ReadFile(fDir + "/server.log"));
    return true;
  }

  // Stops the server at once; True when it was running and has stopped.
  bool StopServer() {
    if (!fStarted) return false;
    fStarted = false;
    return Server("pg_ctl", {"-D", fDir + "/data", "-m", "immediate", "-w", "stop"}).ExitCode == 0;
  }
  void Stop() {
    StopServer();
    std::error_code ec;
    if (!fDir.empty()) std::filesystem::remove_all(fDir, ec);
    fDir.clear();
  }

  // Drops every database and role the tests made, makes the postgres
  // database anew and resets what was set for the postgres role.
  bool Empty() {
    const std::string script = fDir + "/empty.sql";
    std::ofstream(script) << "SELECT format('DROP DATABASE %I WITH (FORCE)', datname) FROM pg_database "
                             "WHERE datname NOT IN ('template0', 'template1') \\gexec\n"
                             "CREATE DATABASE postgres" + kCreateStrategy + ";\n"
                             "SELECT format('DROP ROLE %I', rolname) FROM pg_roles "
                             "WHERE rolname <> 'postgres' AND rolname NOT LIKE 'pg\\_%' \\gexec\n"
                             "ALTER ROLE postgres RESET ALL;\n";
    const RunResult r = RunProgram("psql",
                                   {"-h", "127.0.0.1", "-p", std::to_string(fPort), "-U", "postgres", "-d",
                                    "template1", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-f", script},
                                   fDir);
    if (r.ExitCode != 0) return Fail("the cluster could not be emptied: " + r.Out + r.Err);
    return true;
  }

  // A server program, as the cluster's owner.
  RunResult Server(const std::string& aProgram, const std::vector<std::string>& aArgs) const {
    if (!fAsPostgres) return RunProgram(kPGBin + "/" + aProgram, aArgs, fDir);
    std::vector<std::string> args{"-u", "postgres", "--", kPGBin + "/" + aProgram};
    args.insert(args.end(), aArgs.begin(), aArgs.end());
    return RunProgram("runuser", args, fDir);
  }

  int Port() const { return fPort; }
  const std::string& Dir() const { return fDir; }
  const std::string& Error() const { return fError; }

 private:
  bool Fail(std::string aText) {
    fError = std::move(aText);
    return false;
  }

  std::string fDir, fError;
  int fPort = 0;
  bool fAsPostgres = false;
  bool fStarted = false;
};

// Whether a test shares the cluster of its program or has one of its own.
enum class PostgresServer { Shared, Own };

class PostgresHarness : public ::testing::Test {
 protected:
  explicit PostgresHarness(std::string aProgram, PostgresServer aServer = PostgresServer::Shared)
      : program(std::move(aProgram)), kind(aServer) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    if (!fs::exists(kPGBin + "/initdb") || !OnPath("psql") || !OnPath("pg_dump"))
      SORVANE_ENGINE_MISSING("PostgreSQL 15 is not installed (Debian packages postgresql-15, postgresql-client-15)");
    std::string tmpl = (fs::temp_directory_path() / "sorvane-pg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/config");
    if (kind == PostgresServer::Own) {
      own = std::make_unique<PostgresCluster>();
      cluster = own.get();
      ASSERT_TRUE(cluster->Start()) << cluster->Error();
    } else {
      Shared& shared = TheShared();
      if (!shared.cluster) {
        shared.cluster = std::make_unique<PostgresCluster>();
        ASSERT_TRUE(shared.cluster->Start()) << shared.cluster->Error();
      } else {
        ASSERT_TRUE(shared.started) << shared.cluster->Error();
        ASSERT_TRUE(shared.cluster->Empty()) << shared.cluster->Error();
      }
      shared.started = true;
      cluster = shared.cluster.get();
    }
    port = cluster->Port();
  }

  void TearDown() override {
    own.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // A server program, as the cluster's owner.
  RunResult Server(const std::string& aProgram, const std::vector<std::string>& aArgs) {
    return cluster->Server(aProgram, aArgs);
  }
  // Stops the server at once (a test's own cluster only).
  bool StopServer() { return kind == PostgresServer::Own && cluster->StopServer(); }
  std::vector<std::string> Connection(const std::string& aDb) const {
    return {"-h", "127.0.0.1", "-p", std::to_string(port), "-U", "postgres", "-d", aDb};
  }
  // Runs a script file of the folder; any error stops it and fails.
  RunResult Psql(const std::string& aDb, const std::string& aFile) {
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-f", aFile});
    return RunProgram("psql", args, dir, {{"PGCONNECT_TIMEOUT", "10"}});
  }
  RunResult CreateDb(const std::string& aDb) {
    std::vector<std::string> args = Connection("postgres");
    args.insert(args.end(), {"-X", "-q", "-c", "CREATE DATABASE " + aDb + kCreateStrategy});
    return RunProgram("psql", args, dir);
  }
  // The database's schema as pg_dump writes it, into a file of the folder.
  RunResult Dump(const std::string& aDb, const std::string& aFile) {
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"--schema-only", "-f", aFile});
    return RunProgram("pg_dump", args, dir);
  }
  // sorvane with PostgreSQL scripts on both sides (or the master's type given).
  RunResult Sorvane(const std::vector<std::string>& aArgs, int aMasterTypeIndex = 5) {
    std::filesystem::create_directories(dir + "/config/Sorvane");
    std::ofstream(dir + "/config/Sorvane/Sorvane.ini")
        << "[DataBase]\nDatabaseTypeM=" << aMasterTypeIndex << "\nDatabaseTypeT=5\n";
    return RunProgram(program, aArgs, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  // The test's working folder (the cluster lives elsewhere).
  std::string dir;
  int port = 0;

 private:
  // The cluster of the test program: made by its first test, stopped and
  // removed when the program ends.
  struct Shared {
    std::unique_ptr<PostgresCluster> cluster;
    bool started = false;
  };
  static Shared& TheShared() {
    static Shared shared;
    return shared;
  }

  std::string program;
  PostgresServer kind;
  std::unique_ptr<PostgresCluster> own;
  PostgresCluster* cluster = nullptr;
};

}  // namespace testutil
