// MySQL scripts against a real MariaDB server: a mysqldump-style script reads
// clean and equals itself, its creation script builds a database, and the
// update script sorvane writes brings an older database to the master, as
// the server's own dump of it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExecutorRun.h"
#include "ScenarioRunner.h"
#include "mariadb_harness.h"
#include "access/qorMySQLExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorUtils.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kMariadbRoundtripData = std::string(SORVANE_TEST_DATA) + "/mysql/";
const std::string kNoUpdate =
    "SET NAMES utf8mb4;\r\n\r\nSET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n";

class MariaDB : public testutil::MariaDBScriptScenarioTest {
 protected:
  // Every update script of the shop starts with kNoUpdate.
  MariaDB() : MariaDBScriptScenarioTest("sorvane-my", kNoUpdate) {}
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
    const RunResult r = server->Dump(run.dir, aDatabase, run.Path("dump.sql"));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    scenarios.ExpectNothingBetween({"-m:" + kMariadbRoundtripData + "shop-v2.sql", "-t:dump.sql"}, "again.sql");
  }
};

}  // namespace

TEST_F(MariaDB, DumpStyleScriptReadsCleanAndEqualsItself) {
  const std::string shop = ReadFile(kMariadbRoundtripData + "shop-v2.sql");
  scenarios.Scripts({"the dump-style script against itself", shop, shop, ""});
}

TEST_F(MariaDB, CreationScriptBuildsTheMaster) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  const std::string script = Update(ReadFile(kMariadbRoundtripData + "shop-v2.sql"), "-- nothing yet\n");
  // The literals MySQL reads with backslash escapes keep their backslashes.
  EXPECT_NE(script.find("DEFAULT 'C:\\\\exports\\\\new'"), std::string::npos) << script;
  EXPECT_NE(script.find("COMMENT = 'Customers; files in C:\\\\shop\\\\data'"), std::string::npos) << script;
  EXPECT_NE(script.find("COMMENT 'Counts a customer\\'s orders; in C:\\\\shop'"), std::string::npos) << script;
  const std::string db = NewDatabase("created");
  const RunResult r = server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  ExpectMatchesMaster(db);
}

void MariaDB::ExpectUpdateMatchesTheMaster(bool aThroughExecutor) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  const std::string db = NewDatabase("updated");
  RunResult r = server->Run(run.dir, db, kMariadbRoundtripData + "shop-v1.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  const std::string update =
      Update(ReadFile(kMariadbRoundtripData + "shop-v2.sql"), ReadFile(kMariadbRoundtripData + "shop-v1.sql"));
  // The changed procedure is dropped and created once, with its definer.
  const std::string create = "CREATE DEFINER=`root`@`localhost` PROCEDURE `count_orders`(";
  const std::size_t first = update.find(create);
  ASSERT_NE(first, std::string::npos) << update;
  EXPECT_EQ(update.find(create, first + 1), std::string::npos) << update;
  r = aThroughExecutor ? ExecutorRun(db, run.Path("update.sql")) : server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ExpectMatchesMaster(db);
}

TEST_F(MariaDB, UpdatedTargetMatchesTheMaster) { ExpectUpdateMatchesTheMaster(false); }

TEST_F(MariaDB, UpdateAppliedThroughOurExecutorMatchesTheMaster) { ExpectUpdateMatchesTheMaster(true); }

// The whole-database script of the shop builds, with the mariadb client, a
// database equal to the master: its keys and indexes are written inside
// their tables once, never again as CREATE INDEX.
TEST_F(MariaDB, WholeDatabaseScriptBuildsTheMaster) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  qor::TDBStructure structure;
  qor::TMySQLScriptExtract extract;
  std::vector<std::string> errors;
  extract.SetOnErrorMessage([&](qor::TObject*, const std::string& m) { errors.push_back(m); });
  extract.SetDBStructure(&structure);
  extract.SetScriptFileName(kMariadbRoundtripData + "shop-v2.sql");
  ASSERT_TRUE(extract.ExtractDatabase());
  ASSERT_TRUE(errors.empty()) << errors.front();
  qor::TObjs& model = *structure.Metadata();
  model.ExtractMetadata();
  const std::string script = qor::JoinLines(model.MetaData) + "\r\n";
  EXPECT_EQ(script.find("CREATE INDEX"), std::string::npos) << script;
  run.WriteFile("whole.sql", script);
  const std::string db = NewDatabase("whole");
  const RunResult r = server->Run(run.dir, db, run.Path("whole.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  ExpectMatchesMaster(db);
}

// An MS SQL Server master converts into a MySQL script the server runs: its
// GUID is a CHAR(36), VARCHAR(MAX) a LONGTEXT, DATETIME2(3) a DATETIME(3) and
// DATETIME one of milliseconds, money an exact DECIMAL(19,4), a bit a
// number; the master compared with the dump of the updated database finds
// nothing.
TEST_F(MariaDB, MSSQLMasterConvertsIntoAMariaDBUpdate) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  run.WriteFile("master.sql",
            "CREATE TABLE dbo.Customers (Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY,\n"
            "  Name nvarchar(80) NOT NULL, Notes varchar(max), Active bit NOT NULL DEFAULT ((1)),\n"
            "  Created datetime NOT NULL, Token uniqueidentifier, Seen datetime2(3),\n"
            "  Photo varbinary(max), Born smalldatetime, Remark nvarchar(max))\nGO\n"
            "CREATE TABLE dbo.Orders (Id bigint NOT NULL PRIMARY KEY, CustomerId int NOT NULL, Total money)\nGO\n"
            "CREATE INDEX IX_Orders_Total ON dbo.Orders (Total)\nGO\n");
  run.WriteFile("target.sql", "-- nothing yet\n");
  run.WriteSettings("[Database]\nDatabaseTypeM=4\nDatabaseTypeT=2\n");
  RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = run.Read("update.sql");
  for (const char* text : {"TOKEN CHAR(36)", "NOTES LONGTEXT", "SEEN DATETIME(3),", "CREATED DATETIME(3) NOT NULL",
                           "REMARK LONGTEXT", "TOTAL DECIMAL(19,4)"})
    EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
  const std::string db = NewDatabase("converted");
  r = server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  r = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = run.Sorvane({"master.sql", "dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find(testutil::kNoDifferenceSaid), std::string::npos)
      << update << run.Read("again.sql") << run.Read("dump.sql");
}

// Tables made anew each take, inside their CREATE TABLE, their own keys and
// indexes (a unique constraint is a unique index to the server), each once
// and in the model's order, and none of another table's:
// not the key of the table a foreign key refers to, nor a key of a table
// that refers to them, nor of one referring to itself. The server builds
// the master from the script and the comparison finds nothing left to do.
TEST_F(MariaDB, NewTablesTakeTheirOwnKeysAndIndexes) {
  if (!NeedServer()) SORVANE_ENGINE_MISSING(skipReason);
  run.WriteFile("master.sql",
                "CREATE TABLE `parent` (\n  `id` int NOT NULL,\n  `code` varchar(20) NOT NULL,\n"
                "  `name` varchar(80) DEFAULT NULL,\n  PRIMARY KEY (`id`),\n"
                "  CONSTRAINT `uq_parent_code` UNIQUE (`code`),\n  KEY `ix_parent_name` (`name`),\n"
                "  UNIQUE KEY `ux_parent_name_code` (`name`,`code`)\n) ENGINE=InnoDB;\n"
                "CREATE TABLE `child` (\n  `id` int NOT NULL,\n  `parent_id` int DEFAULT NULL,\n"
                "  `up_id` int DEFAULT NULL,\n  PRIMARY KEY (`id`),\n  KEY `ix_child_parent` (`parent_id`),\n"
                "  KEY `ix_child_up` (`up_id`),\n"
                "  CONSTRAINT `fk_child_parent` FOREIGN KEY (`parent_id`) REFERENCES `parent` (`id`),\n"
                "  CONSTRAINT `fk_child_up` FOREIGN KEY (`up_id`) REFERENCES `child` (`id`)\n) ENGINE=InnoDB;\n"
                "CREATE TABLE `plain` (\n  `v` int DEFAULT NULL\n) ENGINE=InnoDB;\n");
  run.WriteFile("target.sql", "-- nothing yet\n");
  run.WriteSettings("[Database]\nDatabaseTypeM=2\nDatabaseTypeT=2\n");
  RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = run.Read("update.sql");
  // The text of a table's CREATE TABLE statement.
  const auto createOf = [&](const std::string& aTable) {
    const std::size_t at = update.find("CREATE TABLE `" + aTable + "`");
    if (at == std::string::npos) return std::string();
    return update.substr(at, update.find(';', at) - at);
  };
  struct TCase {
    const char* Table;
    std::vector<std::string> Own;  // in this order, each once
  };
  const std::vector<std::string> all = {"PRIMARY KEY",   "uq_parent_code",  "ix_parent_name", "ux_parent_name_code",
                                        "ix_child_parent", "ix_child_up"};
  for (const TCase& c : {TCase{"parent", {"PRIMARY KEY", "ix_parent_name", "uq_parent_code", "ux_parent_name_code"}},
                         TCase{"child", {"PRIMARY KEY", "ix_child_parent", "ix_child_up"}}, TCase{"plain", {}}}) {
    const std::string create = createOf(c.Table);
    ASSERT_FALSE(create.empty()) << c.Table << "\n" << update;
    std::size_t last = 0;
    for (const std::string& own : c.Own) {
      const std::size_t at = create.find(own);
      EXPECT_NE(at, std::string::npos) << own << "\n" << create;
      EXPECT_EQ(create.find(own, at + 1), std::string::npos) << own << " twice\n" << create;
      EXPECT_GE(at, last) << own << " out of order\n" << create;
      last = at;
    }
    for (const std::string& other : all) {
      if (std::find(c.Own.begin(), c.Own.end(), other) != c.Own.end()) continue;
      EXPECT_EQ(create.find(other), std::string::npos) << other << " in " << c.Table << "\n" << create;
    }
  }
  const std::string db = NewDatabase("ownkeys");
  r = server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  r = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = run.Sorvane({"master.sql", "dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find(testutil::kNoDifferenceSaid), std::string::npos)
      << update << run.Read("again.sql") << run.Read("dump.sql");
}
