// A run whose server goes away stops: a PostgreSQL server stopped while
// Compare & Update runs a long script gives one error, exit 1 and the log's
// closing line, not an error for every statement left; a server that takes
// the connection but never answers is given up after the connect timeout
// of the settings (PostgreSQL, MariaDB, Firebird).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "postgres_harness.h"
#include "qorUtils.h"
#include "vxCmdLineRun.h"
#include "vxDbAliasMngr.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunResult;

int Occurrences(const std::string& aText, const std::string& aNeedle) {
  int n = 0;
  for (std::size_t pos = aText.find(aNeedle); pos != std::string::npos; pos = aText.find(aNeedle, pos + 1)) ++n;
  return n;
}

qor::TDatabaseData Alias(const std::string& aAlias, qor::TDatabaseType aType, std::int32_t aVersion,
                         const std::string& aDatabase, const std::string& aUser, const std::string& aPassword,
                         int aPort) {
  qor::TDatabaseData d;
  d.DatabaseAlias = aAlias;
  d.SetDatabaseType(aType);
  d.InternalServerVersion = aVersion;
  d.SetProtocol(qor::TQORProtocol::ptTCP);
  d.SetWinAuth(false);
  d.HostName = "127.0.0.1";
  d.Port = aPort;
  d.DatabaseName = aDatabase;
  d.UserName = aUser;
  d.Password = aPassword;
  return d;
}

// The folders of one run: settings, and the data folder with the alias file.
struct RunFolder {
  explicit RunFolder(const std::string& aPrefix) {
    std::string tmpl = (fs::temp_directory_path() / (aPrefix + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    fs::create_directories(dir + "/config/Sorvane");
    fs::create_directories(dir + "/data/Sorvane");
  }
  ~RunFolder() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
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
  void WriteSettings(const std::string& aIni) const { std::ofstream(dir + "/config/Sorvane/Sorvane.ini") << aIni; }
  // The program, ended by force should it still wait after aSeconds.
  RunResult Sorvane(const std::vector<std::string>& aArgs, int aSeconds = 300) const {
    std::vector<std::string> args{"-s", "KILL", std::to_string(aSeconds), testutil::SorvaneProgram()};
    args.insert(args.end(), aArgs.begin(), aArgs.end());
    return testutil::RunProgram("timeout", args, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"},
                                 {"XDG_DATA_HOME", dir + "/data"},
                                 {"ASAN_OPTIONS", "detect_leaks=0"}});
  }

  std::string dir;
};

// ---- a server stopped mid-run ------------------------------------------------------------

class PostgresGone : public testutil::PostgresHarness {
 protected:
  PostgresGone() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(fs::exists(testutil::SorvaneProgram())) << "build the sorvane program first";
  }
  std::string Query(const std::string& aSelect) {
    std::vector<std::string> args = Connection("target");
    args.insert(args.end(), {"-X", "-q", "-A", "-t", "-c", aSelect});
    return testutil::RunProgram("psql", args, dir, {{"PGCONNECT_TIMEOUT", "5"}}).Out;
  }
};

TEST_F(PostgresGone, AServerStoppedDuringTheUpdateEndsTheRunWithOneError) {
  ASSERT_EQ(CreateDb("target").ExitCode, 0);
  // Thousands of statements: the server is stopped once the first tables stand.
  constexpr int kTables = 3000;
  std::string master;
  for (int i = 0; i < kTables; ++i)
    master += "CREATE TABLE public.t" + std::to_string(10000 + i) + " (id integer NOT NULL, name varchar(20));\n";
  WriteFile("master.sql", master);
  RunFolder run("sorvane-pggone");
  run.WriteAliases({Alias("T", qor::TDatabaseType::dbPostgreSQL,
                          static_cast<std::int32_t>(qor::TPGSQLServerVersionType::st_PostgreSQL_12x), "target",
                          "postgres", "", port)});
  run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n[Common]\nLogFileNameCmp=" + run.dir +
                    "/compare.log\n");

  RunResult r;
  std::atomic<bool> done{false};
  std::thread program([&] {
    r = run.Sorvane({"-m:" + dir + "/master.sql", "-tdb:T", "-u"});
    done = true;
  });
  bool stopped = false;
  while (!done && !stopped) {
    const std::string count = Query("select count(*) from pg_tables where schemaname = 'public'");
    if (std::atoi(count.c_str()) >= 20) {
      stopped = Server("pg_ctl", {"-D", dir + "/data", "-m", "immediate", "-w", "stop"}).ExitCode == 0;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  program.join();
  ASSERT_TRUE(stopped) << "the update ended before the server could be stopped:\n" << r.Err;

  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_EQ(Occurrences(r.Err, "Error:"), 1) << r.Err.substr(0, 20000);
  EXPECT_NE(r.Err.find("< No connection to the database: script execution stopped >"), std::string::npos)
      << r.Err.substr(0, 20000);
  EXPECT_NE(r.Err.find("< Script executed: 1 errors... >"), std::string::npos) << r.Err.substr(0, 20000);
  // No further pass reads the target again.
  EXPECT_EQ(Occurrences(r.Err, "Extracting target database metadata"), 1) << r.Err.substr(0, 20000);
  const std::string log = ReadFile(run.dir + "/compare.log");
  // The log ends with the run's closing line.
  const std::string closing = "< Script executed: 1 errors... >\r\n";
  EXPECT_TRUE(log.ends_with(closing)) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  EXPECT_EQ(Occurrences(log, "Error:"), 1);
}

// ---- a server that never answers ------------------------------------------------------------

// A loopback port whose connections the kernel takes and nobody answers.
class SilentListener {
 public:
  SilentListener() {
    fFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fFd < 0 || ::bind(fFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fFd, 64) != 0 ||
        ::getsockname(fFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    fPort = ntohs(a.sin_port);
  }
  ~SilentListener() {
    if (fFd >= 0) ::close(fFd);
  }
  int Port() const { return fPort; }

 private:
  int fFd = -1;
  int fPort = 0;
};

TEST(SilentServer, AConnectIsGivenUpAfterTheTimeoutOfTheSettings) {
  ASSERT_TRUE(fs::exists(testutil::SorvaneProgram())) << "build the sorvane program first";
  SilentListener listener;
  ASSERT_NE(listener.Port(), 0);
  const struct {
    const char* id;
    qor::TDatabaseType type;
    std::int32_t version;
    const char* database;
    const char* user;
    const char* error;
  } cases[] = {
      {"PostgreSQL", qor::TDatabaseType::dbPostgreSQL,
       static_cast<std::int32_t>(qor::TPGSQLServerVersionType::st_PostgreSQL_12x), "target", "postgres",
       "timeout expired"},
      {"MariaDB", qor::TDatabaseType::dbMySQL, static_cast<std::int32_t>(qor::TMySQLServerVersionType::st_MySQL_5x),
       "target", "root", "handshake"},
      {"Firebird", qor::TDatabaseType::dbInterBase,
       static_cast<std::int32_t>(qor::TIBSQLServerVersionType::st_Firebird_30), "/data/target.fdb", "SYSDBA",
       "timeout expired"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    RunFolder run("sorvane-silent");
    run.WriteAliases({Alias("S", c.type, c.version, c.database, c.user, "secret", listener.Port())});
    run.WriteSettings("[Common]\nConnectTimeout=2\n");
    // Without a timeout the run would wait for ever: it is ended after a minute.
    const RunResult r = run.Sorvane({"-mdb:S", "-tdb:S", "-r:out.sql"}, 60);
    EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
    EXPECT_NE(r.Err.find(c.error), std::string::npos) << r.Err;
    // One error, and nothing read after it.
    EXPECT_EQ(Occurrences(r.Err, "Error:"), 1) << r.Err;
    EXPECT_EQ(r.Err.find("Extracting tables"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("!!! < Comparing finished Abnormally... >"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(run.dir + "/out.sql"));
  }
}

}  // namespace
