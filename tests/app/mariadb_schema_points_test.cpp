// MySQL and MariaDB schemas as their users write them, through the sorvane
// program: generated columns, partitions and checks are read, compared and
// written; statements that build nothing, client commands and events are
// passed over; a migration script that drops what it added reads as the
// schema it leaves. Then a real MariaDB server: a schema holding all of it
// equals the database the mariadb client builds from it, from either side,
// and an older database updated to it, from the script or from a database
// built from it, compares equal afterwards, its rows kept.
#include <gtest/gtest.h>
#include <unistd.h>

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

const std::string kHead = "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n";

// A master script, a target script and the update script expected of them
// (the head left out); an empty one: no difference at all.
const testutil::TScenario kCases[] = {
    {"GeneratedColumnsAreAddedChangedAndMadeAnew",
     "CREATE TABLE p (a VARCHAR(10), b INT,\n"
     "  full_name VARCHAR(80) AS (CONCAT(a,'!')) VIRTUAL,\n"
     "  twice INT GENERATED ALWAYS AS (b*2) STORED,\n"
     "  thrice INT AS (b * 3) PERSISTENT,\n"
     "  plain INT AS (b + 1));\n",
     "CREATE TABLE p (a VARCHAR(10), b INT,\n"
     "  full_name VARCHAR(80),\n"
     "  twice INT AS (b*5) STORED,\n"
     "  thrice int(11) GENERATED ALWAYS AS (`b` * 3) STORED);\n",
     "ALTER TABLE `p` ADD `plain` INTEGER GENERATED ALWAYS AS (b + 1) VIRTUAL AFTER `thrice`;\r\n\r\n"
     "ALTER TABLE `p` DROP COLUMN `full_name`;\r\n\r\n"
     "ALTER TABLE `p` ADD COLUMN `full_name` VARCHAR(80) GENERATED ALWAYS AS (CONCAT(a,'!')) VIRTUAL AFTER `b`;\r\n\r\n"
     "ALTER TABLE `p` MODIFY COLUMN `twice` INTEGER GENERATED ALWAYS AS (b*2) STORED;\r\n\r\n"},
    {"StatementsThatBuildNothingArePassedOver",
     "SELECT 'creating' AS info;\n"
     "source more.sql\n"
     "\\. more.sql\n"
     "select count(*) from information_schema.tables where table_schema = database();\n"
     "CALL nothing();\n"
     "CREATE TABLE t (a INT);\n"
     "\\d //\n"
     "SELECT 1//\n"
     "\\d ;\n"
     "SHOW TABLES;\n",
     "CREATE TABLE t (a INT);\n", ""},
    {"EventsTypeAliasesAndKeyCommentsAreRead",
     "CREATE TABLE t (id INT NOT NULL, name character varying(40), n NATIONAL VARCHAR(5), r REAL, d NUMERIC(8,2),\n"
     "  i1 INT1, i8 INT8, m MIDDLEINT, f FIXED(5,1), l LONG VARCHAR,\n"
     "  PRIMARY KEY (id) COMMENT 'the key', UNIQUE KEY uq (name) COMMENT 'by name');\n"
     "DELIMITER ;;\n"
     "/*!50106 CREATE*/ /*!50117 DEFINER=`root`@`localhost`*/ /*!50106 EVENT `ev` ON SCHEDULE EVERY 1 DAY\n"
     "  DO BEGIN DELETE FROM t; SELECT 1; END */ ;;\n"
     "DELIMITER ;\n"
     "ALTER EVENT ev DISABLE;\n",
     "CREATE TABLE t (id int(11) NOT NULL, name varchar(40) DEFAULT NULL,\n"
     "  n varchar(5) CHARACTER SET utf8mb3 DEFAULT NULL, r double DEFAULT NULL, d decimal(8,2) DEFAULT NULL,\n"
     "  i1 tinyint(4), i8 bigint(20), m mediumint(9), f decimal(5,1), l mediumtext,\n"
     "  PRIMARY KEY (id), UNIQUE KEY uq (name));\n",
     ""},
    {"PartitioningIsWrittenAndItsServerFormEqualsTheScript",
     "CREATE TABLE s (id INT NOT NULL, sold DATE NOT NULL, PRIMARY KEY (id, sold))\n"
     "PARTITION BY RANGE (YEAR(sold)) (PARTITION p0 VALUES LESS THAN (2021), PARTITION p1 VALUES LESS THAN MAXVALUE);\n"
     "CREATE TABLE h (id INT NOT NULL, PRIMARY KEY (id)) /*!50100 PARTITION BY HASH (id) PARTITIONS 4 */;\n"
     "CREATE TABLE k (id INT NOT NULL, PRIMARY KEY (id));\n"
     "CREATE TABLE same (id INT NOT NULL, PRIMARY KEY (id)) PARTITION BY KEY(id) PARTITIONS 2;\n",
     "CREATE TABLE s (id INT NOT NULL, sold DATE NOT NULL, PRIMARY KEY (id, sold));\n"
     "CREATE TABLE h (id INT NOT NULL, PRIMARY KEY (id)) PARTITION BY KEY (id) PARTITIONS 2;\n"
     "CREATE TABLE k (id INT NOT NULL, PRIMARY KEY (id)) PARTITION BY HASH (id) PARTITIONS 3;\n"
     "CREATE TABLE `same` (\n  `id` int(11) NOT NULL,\n  PRIMARY KEY (`id`)\n) ENGINE=InnoDB\n"
     " PARTITION BY KEY (`id`)\nPARTITIONS 2;\n",
     "ALTER TABLE `h` PARTITION BY HASH (id) PARTITIONS 4;\r\n\r\n"
     "ALTER TABLE `k` REMOVE PARTITIONING;\r\n\r\n"
     "ALTER TABLE `s` PARTITION BY RANGE (YEAR(sold)) (PARTITION p0 VALUES LESS THAN (2021), PARTITION p1 VALUES "
     "LESS THAN MAXVALUE);\r\n\r\n"},
    {"ChecksAreAddedDroppedAndEqualTheirServerForm",
     "CREATE TABLE c (a INT CHECK (a >= 0), b INT, e INT,\n"
     "  CONSTRAINT ck_ab CHECK (a < b), CHECK (b > 0), CONSTRAINT ck_e CHECK (e <> 3));\n",
     "CREATE TABLE c (a INT, b INT CHECK (b < 100), e INT,\n"
     "  CONSTRAINT `ck_e` CHECK (`e` <> 3), CONSTRAINT `ck_old` CHECK (`b` < 100));\n",
     "ALTER TABLE `c` DROP CONSTRAINT `ck_old`;\r\n\r\n"
     "ALTER TABLE `c` MODIFY COLUMN `a` INTEGER CHECK (a >= 0);\r\n\r\n"
     "ALTER TABLE `c` MODIFY COLUMN `b` INTEGER;\r\n\r\n"
     "/* Create Check... */\r\n"
     "ALTER TABLE `c` ADD CHECK (b > 0);\r\n\r\n"
     "ALTER TABLE `c` ADD CONSTRAINT `ck_ab` CHECK (a < b);\r\n\r\n"},
    {"AMigrationScriptReadsAsTheSchemaItLeaves",
     "CREATE TABLE parent (id INT NOT NULL, PRIMARY KEY (id));\n"
     "CREATE TABLE m (id INT NOT NULL, p INT, old INT, note VARCHAR(10), PRIMARY KEY (id), KEY ix_note (note),\n"
     "  KEY ix_old (old, note), CONSTRAINT fk_p FOREIGN KEY (p) REFERENCES parent (id), CONSTRAINT ck_note CHECK (note <> ''));\n"
     "CREATE INDEX ix_p ON m (p);\n"
     "ALTER TABLE m DROP FOREIGN KEY fk_p, DROP INDEX ix_p, DROP COLUMN old, DROP CHECK ck_note;\n"
     "DROP INDEX ix_note ON m;\n"
     "ALTER TABLE m DROP PRIMARY KEY, ADD PRIMARY KEY (id, p);\n",
     "CREATE TABLE parent (id INT NOT NULL, PRIMARY KEY (id));\n"
     "CREATE TABLE m (id INT NOT NULL, p INT NOT NULL, note VARCHAR(10), PRIMARY KEY (id, p), KEY ix_old (note));\n",
     ""},
};

class MySQLScriptPoints : public testutil::MySQLScriptScenarioTest,
                          public testing::WithParamInterface<testutil::TScenario> {
 protected:
  MySQLScriptPoints() : MySQLScriptScenarioTest("sorvane-mypoints", kHead) {}
};

}  // namespace

TEST_P(MySQLScriptPoints, UpdateScript) { scenarios.Scripts(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Points, MySQLScriptPoints, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<testutil::TScenario>& i) { return i.param.Name; });

// ---- a real MariaDB server -----------------------------------------------------------------------

namespace {

// Generated columns of both kinds, checks in a column, named and unnamed,
// partitions written plainly and in a versioned comment, a type alias and a
// key comment, statements and client commands that build nothing, an event,
// and a migration that drops what it made.
const char* const kMaster = R"(SELECT 'building the schema' AS info;
source part.sql
CREATE TABLE person (
  id INT NOT NULL AUTO_INCREMENT,
  first_name character varying(40) NOT NULL,
  last_name VARCHAR(40) NOT NULL,
  full_name VARCHAR(82) AS (CONCAT(first_name, ' ', last_name)) VIRTUAL,
  name_len INT GENERATED ALWAYS AS (CHAR_LENGTH(first_name)) STORED,
  age INT CHECK (age >= 0),
  PRIMARY KEY (id) COMMENT 'the person',
  CONSTRAINT ck_names CHECK (first_name <> last_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE sales (
  id INT NOT NULL,
  sold DATE NOT NULL,
  amount DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (id, sold),
  CHECK (amount > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4
PARTITION BY RANGE (YEAR(sold)) (PARTITION p2020 VALUES LESS THAN (2021), PARTITION pmax VALUES LESS THAN MAXVALUE);
CREATE TABLE bucket (id INT NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 /*!50100 PARTITION BY HASH (id) PARTITIONS 4 */;
CREATE TABLE scratch (id INT NOT NULL, tmp INT, note VARCHAR(10), PRIMARY KEY (id), KEY ix_tmp (tmp)) DEFAULT CHARSET=utf8mb4;
ALTER TABLE scratch DROP INDEX ix_tmp, DROP COLUMN tmp;
CREATE INDEX ix_note ON scratch (note);
DROP INDEX ix_note ON scratch;
\. part.sql
DELIMITER ;;
CREATE EVENT ev_purge ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM sales WHERE sold < '2000-01-01'; END;;
DELIMITER ;
SELECT 'done' AS info;
)";

// The same schema a version before: no generated columns (one a plain
// column yet), a check in a column the master lacks and none of its own,
// other partitions or none, and rows in each table.
const char* const kOld = R"(CREATE TABLE person (
  id INT NOT NULL AUTO_INCREMENT,
  first_name VARCHAR(40) NOT NULL,
  last_name VARCHAR(40) NOT NULL,
  full_name VARCHAR(82),
  age INT,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE sales (id INT NOT NULL, sold DATE NOT NULL, amount DECIMAL(10,2) NOT NULL, PRIMARY KEY (id, sold)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE bucket (id INT NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 PARTITION BY KEY (id) PARTITIONS 2;
CREATE TABLE scratch (id INT NOT NULL, note VARCHAR(10) CHECK (note <> 'bad'), PRIMARY KEY (id)) DEFAULT CHARSET=utf8mb4;
INSERT INTO person (id, first_name, last_name, full_name, age) VALUES (1, 'Ada', 'Lovelace', 'x', 36), (2, 'Alan', 'Turing', NULL, 41);
INSERT INTO sales VALUES (1, '2020-05-01', 10.50), (2, '2024-01-02', 99.00);
INSERT INTO bucket VALUES (1), (2), (3);
INSERT INTO scratch VALUES (7, 'kept');
)";

class MariaDBSchemaPoints : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBSchemaPoints() : MariaDBScenarioTest("sorvane-mypoints-live") {}
  void SetUp() override {
    MariaDBScenarioTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    run.WriteFile("master.sql", kMaster);
    // What the master's client commands read: nothing that builds.
    run.WriteFile("part.sql", "SELECT 'part' AS info;\n");
  }
  // The rows of the old version, where the update kept them, with what the
  // generated columns make of them.
  void ExpectRowsKept(const std::string& aDb) {
    EXPECT_EQ(Query(aDb, "SELECT id, full_name, name_len, age FROM person ORDER BY id"),
              "1\tAda Lovelace\t3\t36\n2\tAlan Turing\t4\t41\n");
    EXPECT_EQ(Query(aDb, "SELECT id, sold, amount FROM sales PARTITION (p2020)"), "1\t2020-05-01\t10.50\n");
    EXPECT_EQ(Query(aDb, "SELECT COUNT(*) FROM sales"), "2\n");
    EXPECT_EQ(Query(aDb, "SELECT PARTITION_METHOD, COUNT(*) FROM information_schema.PARTITIONS WHERE TABLE_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = 'bucket' GROUP BY PARTITION_METHOD"),
              "HASH\t4\n");
    EXPECT_EQ(Query(aDb, "SELECT GROUP_CONCAT(id ORDER BY id) FROM bucket"), "1,2,3\n");
    EXPECT_EQ(Query(aDb, "SELECT id, note FROM scratch"), "7\tkept\n");
  }
};

}  // namespace

TEST_F(MariaDBSchemaPoints, TheScriptEqualsTheDatabaseBuiltFromIt) {
  const std::string db = Build("points", kMaster);
  WriteAliases({db});
  // The script side against the database, the database against the script,
  // and the script against the server's own dump of it.
  scenarios.ExpectNothingBetween({"-m:master.sql", "-tdb:" + db});
  scenarios.ExpectNothingBetween({"-mdb:" + db, "-t:master.sql"});
  RunResult r = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  scenarios.ExpectNothingBetween({"-m:master.sql", "-t:dump.sql"});
  scenarios.ExpectNothingBetween({"-m:dump.sql", "-t:master.sql"});
  // A dump with the database's events, which the comparison passes over.
  r = testutil::RunProgram("sh",
                           {"-c", "exec mariadb-dump --no-defaults --socket='" + server->Socket() +
                                      "' -uroot --no-data --routines --triggers --events " + db + " > events.sql"},
                           run.dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_NE(run.Read("events.sql").find("EVENT `ev_purge`"), std::string::npos) << run.Read("events.sql");
  scenarios.ExpectNothingBetween({"-m:events.sql", "-t:master.sql"});
}

TEST_F(MariaDBSchemaPoints, AnOldDatabaseUpdatedToTheScriptComparesEqualWithItsRowsKept) {
  const std::string applied = Build("applied", kOld), updated = Build("updated", kOld);
  const std::string master = Build("master", kMaster), copied = Build("copied", kOld);
  WriteAliases({applied, updated, master, copied});

  // The update script, applied by the mariadb client.
  scenarios.UpdateTarget({"the update applied by the mariadb client"}, "-m:master.sql", applied, applied);
  // Compare & Update in one run, through our own executor.
  scenarios.CompareAndUpdate({"-m:master.sql", "-tdb:" + updated});
  // Compare & Update of a database from a database, in one run.
  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + copied});
  scenarios.ExpectNothingBetween({"-mdb:" + master, "-tdb:" + copied});

  for (const std::string& db : {applied, updated, copied}) {
    SCOPED_TRACE(db);
    scenarios.ExpectNothingBetween({"-m:master.sql", "-tdb:" + db});
    ExpectRowsKept(db);
  }
}
