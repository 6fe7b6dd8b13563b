// MySQL scripts against a real MariaDB server: a mysqldump-style script reads
// clean and equals itself, its creation script builds a database, and the
// update script sorvane writes brings an older database to the master, as
// the server's own dump of it shows.
#include <gtest/gtest.h>

#include "ExecutorRun.h"
#include "mariadb_harness.h"
#include "access/qorMySQLExec.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kData = std::string(SORVANE_TEST_DATA) + "/mysql/";
const std::string kNoUpdate =
    "SET NAMES utf8mb4;\r\n\r\nSET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n";

class MariaDB : public testutil::MariaDBHarness {
 protected:
  // The update script through our own executor, as the program runs it.
  RunResult ExecutorRun(const std::string& aDatabase, const std::string& aFile) {
    qor::TQORConnection conn;
    testutil::ConfigureZEOS(conn, qor::TDatabaseType::dbMySQL, server->Port(), aDatabase, "root");
    qor::TMySQLExec exec;
    return testutil::RunThroughExecutor(exec, conn, aFile);
  }
  void ExpectUpdateMatchesTheMaster(bool aThroughExecutor);
  // Dumps the database and compares the master script with the dump: nothing
  // may be left to do.
  void ExpectMatchesMaster(const std::string& aDatabase) {
    RunResult r = server->Dump(dir, aDatabase, dir + "/dump.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    r = Sorvane({kData + "shop-v2.sql", "dump.sql", "again.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir + "/again.sql"), kNoUpdate) << ReadFile(dir + "/dump.sql");
    EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  }
};

}  // namespace

TEST_F(MariaDB, DumpStyleScriptReadsCleanAndEqualsItself) {
  RunResult r = Sorvane({kData + "shop-v2.sql", kData + "shop-v2.sql", "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/same.sql"), kNoUpdate);
}

TEST_F(MariaDB, CreationScriptBuildsTheMaster) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  WriteFile("empty.sql", "-- nothing yet\n");
  RunResult r = Sorvane({kData + "shop-v2.sql", "empty.sql", "create.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string script = ReadFile(dir + "/create.sql");
  // The literals MySQL reads with backslash escapes keep their backslashes.
  EXPECT_NE(script.find("DEFAULT 'C:\\\\exports\\\\new'"), std::string::npos) << script;
  EXPECT_NE(script.find("COMMENT = 'Customers; files in C:\\\\shop\\\\data'"), std::string::npos) << script;
  EXPECT_NE(script.find("COMMENT 'Counts a customer\\'s orders; in C:\\\\shop'"), std::string::npos) << script;
  const std::string db = NewDatabase("created");
  r = server->Run(dir, db, dir + "/create.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  ExpectMatchesMaster(db);
}

void MariaDB::ExpectUpdateMatchesTheMaster(bool aThroughExecutor) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  const std::string db = NewDatabase("updated");
  RunResult r = server->Run(dir, db, kData + "shop-v1.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kData + "shop-v2.sql", kData + "shop-v1.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  // The changed procedure is dropped and created once, with its definer.
  const std::string create = "CREATE DEFINER=`root`@`localhost` PROCEDURE `count_orders`(";
  const std::size_t first = update.find(create);
  ASSERT_NE(first, std::string::npos) << update;
  EXPECT_EQ(update.find(create, first + 1), std::string::npos) << update;
  r = aThroughExecutor ? ExecutorRun(db, dir + "/update.sql") : server->Run(dir, db, dir + "/update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ExpectMatchesMaster(db);
}

TEST_F(MariaDB, UpdatedTargetMatchesTheMaster) { ExpectUpdateMatchesTheMaster(false); }

TEST_F(MariaDB, UpdateAppliedThroughOurExecutorMatchesTheMaster) { ExpectUpdateMatchesTheMaster(true); }
