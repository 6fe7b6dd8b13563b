// One run of the sorvane program as the end-to-end tests make it: a new
// temporary folder with the settings (config/Sorvane/Sorvane.ini) and the
// data folder with the alias file, where the program runs with
// XDG_CONFIG_HOME and XDG_DATA_HOME pointing into it; and the aliases, as the
// alias dialog of the window makes and stores them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ProgramRunner.h"
#include "firebird_harness.h"
#include "mariadb_harness.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"
#include "vxDbAliasMngr.h"

namespace testutil {

// How often aNeedle occurs in aText.
inline int Occurrences(const std::string& aText, const std::string& aNeedle) {
  int n = 0;
  for (std::size_t pos = aText.find(aNeedle); pos != std::string::npos; pos = aText.find(aNeedle, pos + 1)) ++n;
  return n;
}

// An alias with a login, as the alias dialog makes it.
inline qor::TDatabaseData Alias(const std::string& aAlias, qor::TDatabaseType aType, std::int32_t aVersion,
                                qor::TQORProtocol aProtocol, const std::string& aDatabase, const std::string& aUser) {
  qor::TDatabaseData d;
  d.DatabaseAlias = aAlias;
  d.SetDatabaseType(aType);
  d.InternalServerVersion = aVersion;
  d.SetProtocol(aProtocol);
  d.SetWinAuth(false);
  d.DatabaseName = aDatabase;
  d.UserName = aUser;
  return d;
}

// The same for a server reached over TCP at aHost and aPort.
inline qor::TDatabaseData ServerAlias(const std::string& aAlias, qor::TDatabaseType aType, std::int32_t aVersion,
                                      const std::string& aDatabase, const std::string& aUser, int aPort,
                                      const std::string& aPassword = {}, const std::string& aHost = "127.0.0.1") {
  qor::TDatabaseData d = Alias(aAlias, aType, aVersion, qor::TQORProtocol::ptTCP, aDatabase, aUser);
  d.HostName = aHost;
  d.Port = aPort;
  d.Password = aPassword;
  return d;
}

// A database of a MariaDB server on this machine, as root.
inline qor::TDatabaseData MariaDBAlias(const std::string& aAlias, const std::string& aDatabase, int aPort) {
  return ServerAlias(aAlias, qor::TDatabaseType::dbMySQL,
                     static_cast<std::int32_t>(qor::TMySQLServerVersionType::st_MySQL_5x), aDatabase, "root", aPort);
}

// A database of a PostgreSQL server on this machine, as postgres.
inline qor::TDatabaseData PostgresAlias(const std::string& aAlias, const std::string& aDatabase, int aPort) {
  return ServerAlias(aAlias, qor::TDatabaseType::dbPostgreSQL,
                     static_cast<std::int32_t>(qor::TPGSQLServerVersionType::st_PostgreSQL_12x), aDatabase,
                     "postgres", aPort);
}

// A Firebird 3 database file opened by the embedded engine, as SYSDBA.
inline qor::TDatabaseData FirebirdAlias(const std::string& aAlias, const std::string& aDatabase) {
  return Alias(aAlias, qor::TDatabaseType::dbInterBase,
               static_cast<std::int32_t>(qor::TIBSQLServerVersionType::st_Firebird_30), qor::TQORProtocol::ptLocal,
               aDatabase, "SYSDBA");
}

// Whether the program's runs check for leaks: the Firebird client keeps its
// character-set converters to the end, so runs that reach a Firebird server
// turn the check off.
enum class LeakCheck { On, Off };

// The folders of one run. A fixture makes them in SetUp (Make) and removes
// them in TearDown (Remove); a run of its own makes them when constructed
// with a prefix. They are removed when the run ends at the latest.
class SorvaneRun {
 public:
  SorvaneRun() = default;
  explicit SorvaneRun(const std::string& aPrefix, LeakCheck aLeakCheck = LeakCheck::On) : leakCheck(aLeakCheck) {
    Make(aPrefix);
  }
  SorvaneRun(const SorvaneRun&) = delete;
  SorvaneRun& operator=(const SorvaneRun&) = delete;
  ~SorvaneRun() { Remove(); }

  void Make(const std::string& aPrefix) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / (aPrefix + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/config/Sorvane");
    fs::create_directories(dir + "/data/Sorvane");
  }
  void Remove() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    dir.clear();
  }

  // A file of the run's folder.
  std::string Path(const std::string& aName) const { return dir + "/" + aName; }
  std::string SettingsFile() const { return dir + "/config/Sorvane/Sorvane.ini"; }

  // A file of the run's folder (or at an absolute path), byte for byte; with
  // aMode, given those permissions.
  void WriteFile(const std::string& aName, const std::string& aText, unsigned aMode = 0) const {
    const std::string path = aName.starts_with("/") ? aName : Path(aName);
    std::ofstream(path, std::ios::binary) << aText;
    if (aMode != 0) ::chmod(path.c_str(), aMode);
  }
  std::string Read(const std::string& aName) const { return ReadFile(Path(aName)); }

  void WriteSettings(const std::string& aIni, unsigned aMode = 0) const { WriteFile(SettingsFile(), aIni, aMode); }
  std::string Settings() const { return ReadFile(SettingsFile()); }

  // The aliases, as the alias dialog of the window stores them, numbered in
  // their order.
  void WriteAliases(const std::vector<qor::TDatabaseData>& aAliases) const {
    qor::TAliasTree tree;
    std::int32_t id = 0;
    for (const qor::TDatabaseData& d : aAliases) {
      auto data = std::make_unique<qor::TDBInfo_Data>();
      data->DbData().Assign(d);
      data->DbData().ID = ++id;
      data->Caption = d.DatabaseAlias;
      data->KeyValue = id;
      tree.Add(std::move(data));
    }
    qor::TDbManager manager;
    manager.SetCfgFileName(dir + "/data/Sorvane/Vantrel.cfg");
    ASSERT_TRUE(manager.SaveAliases(tree));
  }

  // The program on aArgs in the run's folder; with aSeconds, ended by force
  // should it still wait after them.
  RunResult Sorvane(const std::vector<std::string>& aArgs, int aSeconds = 0) const {
    std::vector<std::pair<std::string, std::string>> env{{"XDG_CONFIG_HOME", dir + "/config"},
                                                         {"XDG_DATA_HOME", dir + "/data"}};
    if (leakCheck == LeakCheck::Off) env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    if (aSeconds == 0) return RunProgram(SorvaneBin(), aArgs, dir, env);
    std::vector<std::string> args{"-s", "KILL", std::to_string(aSeconds), SorvaneBin()};
    args.insert(args.end(), aArgs.begin(), aArgs.end());
    return RunProgram("timeout", args, dir, env);
  }

  std::string dir;
  LeakCheck leakCheck = LeakCheck::On;
};

// The tests that run the program against Firebird 3 databases of the
// embedded engine, which isql-fb builds in the run's folder.
class FirebirdSorvaneTest : public ::testing::Test {
 protected:
  explicit FirebirdSorvaneTest(std::string aPrefix) : prefix(std::move(aPrefix)) {}
  void SetUp() override {
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_TRUE(std::filesystem::exists(SorvaneBin())) << "build the sorvane program first";
    ASSERT_FALSE(EngineLockDir().empty());
    run.Make(prefix);
  }
  void TearDown() override { run.Remove(); }

  // isql-fb in the run's folder, on the lock folder of this process's engine.
  RunResult Isql(const std::vector<std::string>& aArgs) {
    return RunProgram("isql-fb", aArgs, run.dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
  }
  // The update script the program writes from the master script to the target script.
  std::string Update(const std::string& aMaster, const std::string& aTarget) {
    run.WriteFile("master.sql", aMaster);
    run.WriteFile("target.sql", aTarget);
    const RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return run.Read("update.sql");
  }

  std::string prefix;
  SorvaneRun run;
};

// The tests that run the program against databases of the MariaDB server of
// the test program (see MariaDBTcpSuite).
class MariaDBSorvaneTest : public MariaDBTcpSuite {
 protected:
  // With aSettings, the program's settings of every test.
  explicit MariaDBSorvaneTest(std::string aPrefix, std::string aSettings = "")
      : prefix(std::move(aPrefix)), settings(std::move(aSettings)) {}
  void SetUp() override {
    MariaDBTcpSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(SorvaneBin())) << "build the sorvane program first";
    run.Make(prefix);
    if (!settings.empty()) run.WriteSettings(settings);
  }
  void TearDown() override { run.Remove(); }

  // One alias per database, named as the database, as the alias dialog stores them.
  void WriteAliases(const std::vector<std::string>& aDatabases) {
    std::vector<qor::TDatabaseData> aliases;
    for (const std::string& db : aDatabases) aliases.push_back(MariaDBAlias(db, db, server->Port()));
    run.WriteAliases(aliases);
  }
  // The rows of a statement on aDatabase, raw (no escapes), tab-separated.
  std::string Query(const std::string& aDatabase, const std::string& aStatement) {
    const RunResult r = RunProgram("mariadb",
                                   {"--no-defaults", "--socket=" + server->Socket(), "-uroot", "-N", "-B", "-r",
                                    aDatabase, "-e", aStatement},
                                   run.dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
  // A new database built by the mariadb client from aScript.
  std::string Build(const std::string& aName, const std::string& aScript) {
    return BuildDatabase(run.dir, aName, aScript);
  }

  std::string prefix;
  std::string settings;
  SorvaneRun run;
};

// The settings of the tests whose scripts on both sides are MySQL's.
inline const std::string kMySQLScripts = "[Database]\nDatabaseTypeM=2\nDatabaseTypeT=2\n";

// The tests that run the program against databases of the PostgreSQL server
// of the test program (see PostgresHarness).
class PostgresSorvaneTest : public PostgresHarness {
 protected:
  // With aSettings, the program's settings of every test.
  explicit PostgresSorvaneTest(std::string aPrefix, std::string aSettings = "")
      : PostgresHarness(""), prefix(std::move(aPrefix)), settings(std::move(aSettings)) {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(SorvaneBin())) << "build the sorvane program first";
    run.Make(prefix);
    if (!settings.empty()) run.WriteSettings(settings);
  }
  void TearDown() override {
    run.Remove();
    PostgresHarness::TearDown();
  }

  // A new database built by psql from aScript.
  void Build(const std::string& aDb, const std::string& aScript) {
    ASSERT_EQ(CreateDb(aDb).ExitCode, 0);
    WriteFile(aDb + ".sql", aScript);
    const RunResult r = Psql(aDb, aDb + ".sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  // The rows of a query, unaligned, without headings.
  std::string Query(const std::string& aDb, const std::string& aSelect) {
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"-X", "-q", "-A", "-t", "-c", aSelect});
    const RunResult r = RunProgram("psql", args, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
  // The rows of each query, each as Query gives them, read in one session:
  // a psql started and a server session opened per query took two fifths
  // of the time of a test that checks many catalogs on many databases.
  std::vector<std::string> Queries(const std::string& aDb, const std::vector<std::string>& aSelects) {
    // A line no query prints closes each query's rows; without a quote,
    // which \echo would take for the start of a quoted word.
    const std::string mark = "--- end of the rows ---";
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1"});
    for (const std::string& select : aSelects) args.insert(args.end(), {"-c", select, "-c", "\\echo " + mark});
    const RunResult r = RunProgram("psql", args, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> rows;
    std::size_t begin = 0;
    for (std::size_t end = r.Out.find(mark + "\n"); end != std::string::npos; end = r.Out.find(mark + "\n", begin)) {
      rows.push_back(r.Out.substr(begin, end - begin));
      begin = end + mark.size() + 1;
    }
    EXPECT_EQ(rows.size(), aSelects.size()) << r.Out << r.Err;
    rows.resize(aSelects.size());
    return rows;
  }
  // psql on a script file of the run's folder, the whole script one
  // transaction that any error stops.
  RunResult PsqlOnce(const std::string& aDb, const std::string& aFile) {
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-1", "-f", run.Path(aFile)});
    return RunProgram("psql", args, run.dir);
  }
  qor::TDatabaseData Alias(const std::string& aAlias, const std::string& aDatabase) const {
    return PostgresAlias(aAlias, aDatabase, port);
  }
  // The update script of the program on aSides, which must compare without
  // error; empty when nothing differs.
  std::string Compare(const std::vector<std::string>& aSides, const std::string& aOut) {
    std::vector<std::string> args = aSides;
    args.push_back("-r:" + aOut);
    const RunResult r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    return run.Read(aOut);
  }
  // The update script from the master script to the target script.
  std::string Update(const std::string& aMaster, const std::string& aTarget) {
    run.WriteFile("m.sql", aMaster);
    run.WriteFile("t.sql", aTarget);
    return Compare({"-m:m.sql", "-t:t.sql"}, "out.sql");
  }

  std::string prefix;
  std::string settings;
  SorvaneRun run;
};

// The settings of the tests whose scripts on both sides are PostgreSQL's.
inline const std::string kPostgresScripts = "[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n";

}  // namespace testutil
