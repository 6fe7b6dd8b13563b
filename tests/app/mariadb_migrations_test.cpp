// MySQL migration scripts and the servers' own forms of what they leave: a
// check named by the server that made it (MariaDB or MySQL 8), partitions
// added, dropped, reorganized and coalesced by ALTER TABLE, an
// AUTO_INCREMENT column that takes the place of another primary key, and a
// view whose column moves from one joined table to the other. Each against
// a script, and against a real MariaDB server: the script equals the
// database built from it, and the update from an older database applies
// and leaves nothing to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kMariadbMigrationsData = std::string(SORVANE_TEST_DATA) + "/mysql/";

// Two MySQL scripts compared by the program, with no server.
class MySQLMigrationScripts : public testutil::MySQLScriptScenarioTest {
 protected:
  MySQLMigrationScripts() : MySQLScriptScenarioTest("sorvane-mymigr") {}
};

const char* const kMySQL8Head = "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\n--\n"
                                "-- Host: localhost    Database: shop\n"
                                "-- ------------------------------------------------------\n"
                                "-- Server version\t8.0.36\n\n";
const char* const kDumpEnd = "\n-- Dump completed on 2026-01-05 10:00:00\n";
const char* const kMariaDBHead = "-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)\n--\n"
                                 "-- Host: localhost    Database: shop\n"
                                 "-- ------------------------------------------------------\n"
                                 "-- Server version\t10.11.6-MariaDB-0+deb12u1\n\n";

// An unnamed check is known by the name its server gave it: MySQL 8's
// <table>_chk_<n>, MariaDB's CONSTRAINT_<n> or its column's name.
TEST_F(MySQLMigrationScripts, UnnamedChecksTakeTheNamesOfTheirServer) {
  const std::string mysql8Table =
      std::string(kMySQL8Head) +
      "CREATE TABLE `t` (\n  `a` int DEFAULT NULL,\n  `b` int DEFAULT NULL,\n"
      "  CONSTRAINT `t_chk_1` CHECK ((`a` > 0)),\n  CONSTRAINT `t_chk_2` CHECK ((`b` > `a`))\n) ENGINE=InnoDB;\n" +
      kDumpEnd;
  const std::string mysql8Script = std::string(kMySQL8Head) +
                                   "CREATE TABLE t (a int CHECK (a > 0), b int, CHECK (b > a));\n"
                                   "ALTER TABLE t ADD CHECK (b < 100);\n" + kDumpEnd;
  const std::string mariaDBScript = std::string(kMariaDBHead) +
                                    "CREATE TABLE t (a int CHECK (a > 0), b int, CHECK (b > a));\n"
                                    "ALTER TABLE t ADD CHECK (b < 100);\n" + kDumpEnd;
  const testutil::TScenario cases[] = {
      {"MySQL 8's names against the script's unnamed checks", "CREATE TABLE t (a int CHECK (a > 0), b int, CHECK (b > a));",
       mysql8Table.c_str(), ""},
      {"the script's unnamed checks against MySQL 8's names", mysql8Table.c_str(),
       "CREATE TABLE t (a int CHECK (a > 0), b int, CHECK (b > a));", ""},
      // A dump of MySQL 8 numbers the checks it reads as the server does,
      // one past the highest, and drops each by that name.
      {"checks dropped on MySQL 8", "CREATE TABLE t (a int, b int);", mysql8Script.c_str(),
       {}, {"ALTER TABLE `t` DROP CONSTRAINT `t_chk_1`", "ALTER TABLE `t` DROP CONSTRAINT `t_chk_2`",
        "ALTER TABLE `t` DROP CONSTRAINT `t_chk_3`"},
       {"CONSTRAINT_", "MODIFY COLUMN"}},
      {"checks dropped on MariaDB", "CREATE TABLE t (a int, b int);", mariaDBScript.c_str(),
       {}, {"ALTER TABLE `t` MODIFY COLUMN `a` INTEGER", "ALTER TABLE `t` DROP CONSTRAINT CONSTRAINT_1;",
        "ALTER TABLE `t` DROP CONSTRAINT CONSTRAINT_2;"},
       {"_chk_"}},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// ALTER TABLE on partitions changes the partitioning the script leaves; a
// change of partitioning is written whole.
TEST_F(MySQLMigrationScripts, PartitionOperationsChangeTheModel) {
  const testutil::TScenario cases[] = {
      {"ADD, DROP and REORGANIZE of ranges",
       "CREATE TABLE e (id int NOT NULL, y int NOT NULL)\n"
       "PARTITION BY RANGE (y) (PARTITION p1 VALUES LESS THAN (10), PARTITION p2 VALUES LESS THAN (20));\n"
       "ALTER TABLE e ADD PARTITION (PARTITION p3 VALUES LESS THAN (30), PARTITION p4 VALUES LESS THAN (40));\n"
       "ALTER TABLE e DROP PARTITION p1, `p3`;\n"
       "ALTER TABLE e REORGANIZE PARTITION p4 INTO (\n  PARTITION p4a VALUES LESS THAN (35),\n"
       "  PARTITION p4b VALUES LESS THAN (40));\n"
       "ALTER TABLE e TRUNCATE PARTITION p2;\nALTER TABLE e OPTIMIZE PARTITION p2;\n",
       "CREATE TABLE `e` (`id` int(11) NOT NULL, `y` int(11) NOT NULL) ENGINE=InnoDB\n PARTITION BY RANGE (`y`)\n"
       "(PARTITION `p2` VALUES LESS THAN (20) ENGINE = InnoDB,\n PARTITION `p4a` VALUES LESS THAN (35) ENGINE = "
       "InnoDB,\n PARTITION `p4b` VALUES LESS THAN (40) ENGINE = InnoDB);",
       ""},
      {"COALESCE and ADD of hash partitions",
       "CREATE TABLE n (id int NOT NULL) PARTITION BY HASH (id) PARTITIONS 6;\n"
       "ALTER TABLE n COALESCE PARTITION 4;\nALTER TABLE n ADD PARTITION PARTITIONS 1;\n",
       "CREATE TABLE n (id int NOT NULL) PARTITION BY HASH (`id`)\nPARTITIONS 3;", ""},
      {"a list partition added",
       "CREATE TABLE r (z int NOT NULL) PARTITION BY LIST (z) (PARTITION pa VALUES IN (1, 2));\n"
       "ALTER TABLE r ADD PARTITION (PARTITION pb VALUES IN (3));\n",
       "CREATE TABLE r (z int NOT NULL) PARTITION BY LIST (z) (PARTITION pa VALUES IN (1, 2));",
       {}, {"ALTER TABLE `r` PARTITION BY LIST (z) (PARTITION pa VALUES IN (1, 2), PARTITION pb VALUES IN (3))"},
       {}},
      {"PARTITION BY in ALTER",
       "CREATE TABLE r (z int NOT NULL);\nALTER TABLE r PARTITION BY KEY (z) PARTITIONS 2;\n",
       "CREATE TABLE r (z int NOT NULL);", {}, {"ALTER TABLE `r` PARTITION BY KEY (z) PARTITIONS 2"}, {}},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// An AUTO_INCREMENT column whose key goes: the key's drop takes its
// AUTO_INCREMENT off in the same statement, and the new AUTO_INCREMENT
// column comes with its own key.
TEST_F(MySQLMigrationScripts, AnAutoIncrementColumnTakesThePlaceOfAnotherKey) {
  const char* const target = "CREATE TABLE t (id int AUTO_INCREMENT PRIMARY KEY, a int);";
  const testutil::TScenario cases[] = {
      {"the old column dropped", "CREATE TABLE t (tid int AUTO_INCREMENT PRIMARY KEY, a int);", target, {},
       {"ALTER TABLE `t` MODIFY COLUMN `id` INTEGER NOT NULL, DROP PRIMARY KEY;",
        "ADD `tid` INTEGER NOT NULL AUTO_INCREMENT FIRST,\r\n  ADD PRIMARY KEY (`tid`)", "ALTER TABLE `t` DROP `id`"},
       {"ALTER TABLE `t` DROP PRIMARY KEY"}},
      {"the old column kept", "CREATE TABLE t (id int NOT NULL, tid int AUTO_INCREMENT, a int, PRIMARY KEY (tid));",
       target, {},
       {"ALTER TABLE `t` MODIFY COLUMN `id` INTEGER NOT NULL, DROP PRIMARY KEY;",
        "ADD `tid` INTEGER NOT NULL AUTO_INCREMENT AFTER `id`,\r\n  ADD PRIMARY KEY (`tid`)"},
       {"ALTER TABLE `t` DROP PRIMARY KEY", "AUTO_INCREMENT AFTER `id`;"}},
      {"a key of a column without AUTO_INCREMENT", "CREATE TABLE t (tid int AUTO_INCREMENT PRIMARY KEY, a int);",
       "CREATE TABLE t (a int PRIMARY KEY);", {}, {"ALTER TABLE `t` DROP PRIMARY KEY;"}, {"MODIFY COLUMN `a` INTEGER NOT NULL,"}},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// A view is the same where only the server's spelling differs, and another
// where a column comes from the other table of a join.
TEST_F(MySQLMigrationScripts, ViewsKeepWhatTellsTheirTablesApart) {
  const char* const tables =
      "CREATE TABLE a (id int, x int, y int);\nCREATE TABLE b (id int, x int, y int);\n";
  const std::string script = std::string(tables) + "CREATE VIEW v AS SELECT a.x, b.y FROM a JOIN b ON a.id = b.id;";
  const std::string server = std::string(tables) +
                             "CREATE VIEW `v` AS select `a`.`x` AS `x`,`b`.`y` AS `y` from (`a` join `b` "
                             "on(`a`.`id` = `b`.`id`));";
  const std::string moved = std::string(tables) +
                            "CREATE VIEW `v` AS select `b`.`x` AS `x`,`a`.`y` AS `y` from (`a` join `b` "
                            "on(`a`.`id` = `b`.`id`));";
  const std::string decimal = std::string(tables) + "CREATE VIEW v AS SELECT a.x * 1.5 AS x, b.y FROM a JOIN b ON a.id = b.id;";
  const std::string otherDecimal = std::string(tables) + "CREATE VIEW v AS SELECT a.x * 2.5 AS x, b.y FROM a JOIN b ON a.id = b.id;";
  const std::string unqualified = std::string(tables) + "CREATE VIEW v AS SELECT x FROM a;";
  const std::string qualified = std::string(tables) + "CREATE VIEW `v` AS select `a`.`x` AS `x` from `a`;";
  const testutil::TScenario cases[] = {
      {"the server's spelling", script.c_str(), server.c_str(), ""},
      {"unqualified in the script", unqualified.c_str(), qualified.c_str(), ""},
      {"columns moved between the joined tables", script.c_str(), moved.c_str(), {}, {"CREATE OR REPLACE VIEW `v`"},
       {}},
      {"another number", decimal.c_str(), otherDecimal.c_str(), {}, {"CREATE OR REPLACE VIEW `v`"}, {}},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// ---- against the server ----------------------------------------------------------------------

class MariaDBMigrations : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBMigrations() : MariaDBScenarioTest("sorvane-mymigrations") {}
};

// The rows of the older database, which every update keeps in place.
const char* const kRowsQuery =
    "SELECT code, owner FROM accounts ORDER BY code;"
    "SELECT id, account, booked, amount FROM entries ORDER BY id;"
    "SELECT id, body FROM notes ORDER BY id;"
    "SELECT id, zone FROM regions ORDER BY id;"
    "SELECT id, label FROM batches ORDER BY id";
const char* const kRowsBefore =
    "A1\tAnn\nB2\tBob\n1\tA1\t2022-05-01\t10.50\n2\tB2\t2023-07-02\t-3.00\n3\tA1\t2025-01-03\t7.25\n"
    "1\tone\n2\ttwo\n3\tthree\n1\t1\n2\t3\n1\tx\n2\ty\n";

TEST_F(MariaDBMigrations, ScriptEqualsTheDatabaseBuiltFromItItsDumpAndTheLiveOne) {
  const std::string master = kMariadbMigrationsData + "ledger-v2.sql";
  const std::string db = Build("ledger", ReadFile(master));
  WriteAliases({db});
  const RunResult dump = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  const std::string dumped = run.Read("dump.sql");
  // The server's forms of what the script's ALTERs left.
  for (const char* serverForm : {"CONSTRAINT `CONSTRAINT_2` CHECK (`account` <> '')", "PARTITIONS 3",
                                 "PARTITION `p2024` VALUES LESS THAN (2025)", "PARTITION `pc` VALUES IN (4,5)",
                                 "`l`.`owner` AS `owner`"})
    ASSERT_NE(dumped.find(serverForm), std::string::npos) << serverForm << "\n" << dumped;
  ASSERT_EQ(dumped.find("p2022"), std::string::npos) << dumped;
  ExpectNoDifferenceWithDumpAndLive(master, "dump.sql", db);
}

TEST_F(MariaDBMigrations, UpdateFromTheMigrationScriptAppliesAndConverges) {
  const std::string master = kMariadbMigrationsData + "ledger-v2.sql";
  const std::string db = Build("older", ReadFile(kMariadbMigrationsData + "ledger-v1.sql"));
  WriteAliases({db});
  ASSERT_EQ(Query(db, kRowsQuery), kRowsBefore);

  // The update applies, the rows stay, and nothing is left to do.
  const testutil::TScenario migration{.Name = "the migration script's update",
                                      .Written = {"ALTER TABLE `entries` PARTITION BY RANGE",
                                                  "ALTER TABLE `notes` PARTITION BY HASH", "VIEW `balances`"},
                                      .Rows = kRowsQuery,
                                      .Want = kRowsBefore};
  ASSERT_TRUE(scenarios.UpdateTarget(migration, "-m:" + master, db, db));
  // The new key numbered the accounts.
  EXPECT_EQ(Query(db, "SELECT seq, code FROM accounts ORDER BY seq"), "1\tA1\n2\tB2\n");
  EXPECT_EQ(Query(db, "SELECT bid, id FROM batches ORDER BY bid"), "1\t1\n2\t2\n");
  EXPECT_EQ(Query(db, "SELECT code, owner FROM balances ORDER BY code"), "A1\tAnn L\nB2\tBob L\n");
}

TEST_F(MariaDBMigrations, CompareAndUpdateLiveAgainstLiveConverges) {
  const std::string master = Build("newer", ReadFile(kMariadbMigrationsData + "ledger-v2.sql"));
  const std::string target = Build("older", ReadFile(kMariadbMigrationsData + "ledger-v1.sql"));
  WriteAliases({master, target});

  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + target});
  EXPECT_EQ(Query(target, kRowsQuery), kRowsBefore);
  scenarios.ExpectNothingBetween({"-mdb:" + master, "-tdb:" + target});
}

}  // namespace
