// The harness of the tests against a real PostgreSQL 15 server: a throw-away
// cluster in a temporary folder of its own, on a free loopback port chosen at
// run time (other test runs on the machine start their own), where psql
// builds and updates databases, pg_dump reads them back and sorvane runs.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "firebird_harness.h"

namespace testutil {

inline const std::string kPGBin = "/usr/lib/postgresql/15/bin";

class PostgresHarness : public ::testing::Test {
 protected:
  explicit PostgresHarness(std::string aProgram) : program(std::move(aProgram)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    if (!fs::exists(kPGBin + "/initdb") || !OnPath("psql") || !OnPath("pg_dump"))
      SORVANE_ENGINE_MISSING("PostgreSQL 15 is not installed (Debian packages postgresql-15, postgresql-client-15)");
    std::string tmpl = (fs::temp_directory_path() / "sorvane-pg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/config");
    // The server refuses to run as root: the cluster belongs to postgres then.
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("postgres");
      ASSERT_NE(pw, nullptr) << "no user postgres to run the server as";
      ASSERT_EQ(::chown(dir.c_str(), pw->pw_uid, pw->pw_gid), 0);
      asPostgres = true;
    }
    RunResult r = Server("initdb", {"-D", dir + "/data", "-U", "postgres", "-A", "trust", "-E", "UTF8",
                                    "--locale=C.UTF-8", "--no-sync"});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
      port = FreeLoopbackPort();
      r = Server("pg_ctl", {"-D", dir + "/data", "-l", dir + "/server.log", "-w", "-o",
                            "-p " + std::to_string(port) + " -k " + dir +
                                " -c listen_addresses=127.0.0.1 -c fsync=off",
                            "start"});
      started = r.ExitCode == 0;
    }
    ASSERT_TRUE(started) << r.Out << r.Err << ReadFile(dir + "/server.log");
  }

  void TearDown() override {
    if (started) Server("pg_ctl", {"-D", dir + "/data", "-m", "immediate", "-w", "stop"});
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // A server program, as the cluster's owner.
  RunResult Server(const std::string& aProgram, const std::vector<std::string>& aArgs) {
    if (!asPostgres) return RunProgram(kPGBin + "/" + aProgram, aArgs, dir);
    std::vector<std::string> args{"-u", "postgres", "--", kPGBin + "/" + aProgram};
    args.insert(args.end(), aArgs.begin(), aArgs.end());
    return RunProgram("runuser", args, dir);
  }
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
    args.insert(args.end(), {"-X", "-q", "-c", "CREATE DATABASE " + aDb});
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

  std::string dir;
  int port = 0;

 private:
  std::string program;
  bool asPostgres = false;
  bool started = false;
};

}  // namespace testutil
