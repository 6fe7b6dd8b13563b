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
#include <string>
#include <thread>
#include <vector>

#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "model/base/qorUtils.h"
#include "vxCmdLineRun.h"

namespace {

namespace fs = std::filesystem;
using testutil::Occurrences;
using testutil::ReadFile;
using testutil::RunResult;

// ---- a server stopped mid-run ------------------------------------------------------------

class PostgresGone : public testutil::PostgresHarness {
 protected:
  // The test stops the server: a cluster of its own.
  PostgresGone() : PostgresHarness("", testutil::PostgresServer::Own) {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(fs::exists(testutil::SorvaneBin())) << "build the sorvane program first";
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
  testutil::SorvaneRun run("sorvane-pggone", testutil::LeakCheck::Off);
  run.WriteAliases({testutil::PostgresAlias("T", "target", port)});
  run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n[Common]\nLogFileNameCmp=" + run.dir +
                    "/compare.log\n");

  RunResult r;
  std::atomic<bool> done{false};
  std::thread program([&] {
    r = run.Sorvane({"-m:" + dir + "/master.sql", "-tdb:T", "-u"}, 300);
    done = true;
  });
  bool stopped = false;
  while (!done && !stopped) {
    // The update is one transaction: the tables it made so far are seen by
    // the locks it holds on them.
    const std::string count =
        Query("select count(*) from pg_locks where locktype = 'relation' and mode = 'AccessExclusiveLock'");
    if (std::atoi(count.c_str()) >= 20) {
      stopped = StopServer();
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
  // The log ends with the run's closing line, then the batch's count of
  // what the script destroys.
  const std::string closing = "< Script executed: 1 errors... >\r\n" + log.substr(log.rfind("\r\n", log.size() - 3) + 2);
  EXPECT_NE(closing.find("The update script holds 0 statements that destroy data.\r\n"), std::string::npos);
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
  ASSERT_TRUE(fs::exists(testutil::SorvaneBin())) << "build the sorvane program first";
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
    testutil::SorvaneRun run("sorvane-silent", testutil::LeakCheck::Off);
    run.WriteAliases({testutil::ServerAlias("S", c.type, c.version, c.database, c.user, listener.Port(), "secret")});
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
