// Updates of a live MariaDB target that finish in one run and take nothing
// the master keeps: a changed column keeps its comment, character set,
// collation, default, ON UPDATE, AUTO_INCREMENT, INVISIBLE, generated
// expression, compression and place; an index a foreign key needs is
// redefined in one statement; a table takes a new character set and
// collation with its columns; the columns take the master's order in the
// run that adds or drops one; engine names compare without case. Each update
// is applied by the mariadb client from the written script and by -u, and a
// second comparison finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class MariaDBWholeUpdate : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBWholeUpdate() : MariaDBScenarioTest("sorvane-mywhole") {}

  // The scenario applied by the mariadb client from the written script
  // (databases m<n> and t<n>, see ScenarioRunner::Live), then by -u on a
  // third database built from the target script: both end where the
  // master is, and aRows reads the same on both.
  void BothWays(const testutil::TScenario& c, int n) {
    scenarios.Live(c, n);
    const std::string u = "u" + std::to_string(n);
    ASSERT_TRUE(MakeDatabase(run.dir, u, c.Target));
    run.WriteFile("m" + std::to_string(n) + ".sql", c.Master);
    run.WriteAliases({testutil::MariaDBAlias("U", u, server->Port()), testutil::MariaDBAlias("M", "m" + std::to_string(n), server->Port())});
    scenarios.CompareAndUpdate({"-m:m" + std::to_string(n) + ".sql", "-tdb:U"});
    scenarios.ExpectNothingBetween({"-mdb:M", "-tdb:U"}, "again-u.sql");
    if (!c.Rows.empty()) {
      EXPECT_EQ(Query(u, c.Rows), c.Want);
    }
  }
  // The comments, sets, collations, defaults, extras and places of a table's
  // columns as the server holds them.
  std::string Columns(const std::string& aDb, const std::string& aTable) {
    return Query(aDb, "SELECT COLUMN_NAME, COLUMN_TYPE, IFNULL(CHARACTER_SET_NAME, '-'), IFNULL(COLLATION_NAME, '-'), "
                      "IFNULL(COLUMN_DEFAULT, '-'), EXTRA, COLUMN_COMMENT FROM information_schema.COLUMNS "
                      "WHERE TABLE_SCHEMA = '" + aDb + "' AND TABLE_NAME = '" + aTable +
                      "' ORDER BY ORDINAL_POSITION");
  }
};

const char* const kVendor = "CREATE TABLE vendor (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;\n"
                            "INSERT INTO vendor VALUES (1), (2);\n";

// Every attribute a column keeps, on columns whose type the master changes.
const char* const kItemBefore = R"(CREATE TABLE item (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY COMMENT 'Row',
  vendor_id INT NOT NULL COMMENT 'Who sells it',
  sku VARCHAR(32) NOT NULL,
  price DECIMAL(10,2) NOT NULL COMMENT 'Net price',
  label VARCHAR(40) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT 'none' COMMENT 'Shown',
  changed TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP COMMENT 'Touched',
  secret INT INVISIBLE COMMENT 'Hidden',
  twice DECIMAL(12,2) AS (price * 2) VIRTUAL COMMENT 'Twice the price',
  notes BLOB COMPRESSED COMMENT 'Packed',
  KEY item_vendor (vendor_id, sku(8)),
  CONSTRAINT item_vendor_fk FOREIGN KEY (vendor_id) REFERENCES vendor (id)
) ENGINE=INNODB DEFAULT CHARSET=utf8mb4;
INSERT INTO item (id, vendor_id, sku, price, label, secret, notes) VALUES (1, 1, 'abcdefghijkl', 9.50, 'x', 7, 'n');
)";

const char* const kItemAfter = R"(CREATE TABLE item (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY COMMENT 'Row',
  vendor_id INT NOT NULL COMMENT 'Who sells it',
  sku VARCHAR(32) NOT NULL,
  price DECIMAL(15,2) NOT NULL COMMENT 'Net price',
  label VARCHAR(60) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT 'none' COMMENT 'Shown',
  changed TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3) COMMENT 'Touched',
  secret BIGINT INVISIBLE COMMENT 'Hidden',
  twice DECIMAL(16,2) AS (price * 2) VIRTUAL COMMENT 'Twice the price',
  notes MEDIUMBLOB COMPRESSED COMMENT 'Packed',
  KEY item_vendor (vendor_id, sku(16)),
  CONSTRAINT item_vendor_fk FOREIGN KEY (vendor_id) REFERENCES vendor (id)
) ENGINE=INNODB DEFAULT CHARSET=utf8mb4;
)";

TEST_F(MariaDBWholeUpdate, AModifiedColumnKeepsWhatTheMasterGivesIt) {
  const testutil::TScenario c{
      .Name = "columns and an index a foreign key needs",
      .Master = std::string(kVendor) + kItemAfter,
      .Target = std::string(kVendor) + kItemBefore,
      .Written = {"MODIFY COLUMN `price` DECIMAL(15,2) NOT NULL COMMENT 'Net price'",
                  " COMPRESSED", " INVISIBLE COMMENT 'Hidden'",
                  "ALTER TABLE `item` DROP INDEX `item_vendor`, ADD INDEX `item_vendor` (`vendor_id`, `sku`(16))"},
      .NotWritten = {"ENGINE=", "DROP INDEX `item_vendor` ON"},
      .Rows = "SELECT id, vendor_id, sku, price, label, secret, notes FROM item",
      .Want = "1\t1\tabcdefghijkl\t9.50\tx\t7\tn\n"};
  BothWays(c, 1);
  const std::string want = Columns("m1", "item");
  EXPECT_NE(want.find("Net price"), std::string::npos) << want;
  EXPECT_NE(want.find("COMPRESSED"), std::string::npos) << want;
  EXPECT_EQ(Columns("t1", "item"), want);
  EXPECT_EQ(Columns("u1", "item"), want);
}

// A script that spells the engine in capitals, or with blanks around the
// sign, names the engine the server gives back in its own case.
TEST_F(MariaDBWholeUpdate, EngineNamesCompareWithoutCase) {
  const std::string script = "CREATE TABLE a (id INT) ENGINE=INNODB;\nCREATE TABLE b (id INT) ENGINE = MYISAM;\n"
                             "CREATE TABLE c (id INT) engine=memory;\n";
  ASSERT_TRUE(MakeDatabase(run.dir, "engines", script));
  run.WriteFile("engines.sql", script);
  run.WriteAliases({testutil::MariaDBAlias("E", "engines", server->Port())});
  scenarios.ExpectNothingBetween({"-m:engines.sql", "-tdb:E"});
  scenarios.ExpectNothingBetween({"-mdb:E", "-t:engines.sql"});
  // A real change of engine is still written.
  const testutil::TScenario c{.Name = "a new engine",
                              .Master = "CREATE TABLE a (id INT) ENGINE=MYISAM;\n",
                              .Target = "CREATE TABLE a (id INT) ENGINE=INNODB;\n",
                              .Written = {"ALTER TABLE `a` ENGINE=MYISAM"}};
  BothWays(c, 2);
}

// A table's new set and collation reach the columns that follow the table;
// a column with a set of its own keeps it.
TEST_F(MariaDBWholeUpdate, ATableTakesItsNewCharacterSetAndCollationWithItsColumns) {
  const testutil::TScenario cases[] = {
      {.Name = "latin1 to utf8mb4 with a collation",
       .Master = "CREATE TABLE doc (id INT NOT NULL PRIMARY KEY, title VARCHAR(50) COMMENT 'Title', body TEXT,\n"
                 "  code VARCHAR(10) CHARACTER SET ascii COLLATE ascii_bin COMMENT 'Code',\n"
                 "  kind ENUM('a','b') NOT NULL DEFAULT 'a')\n"
                 "  ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;\n",
       .Target = "CREATE TABLE doc (id INT NOT NULL PRIMARY KEY, title VARCHAR(50) COMMENT 'Title', body TEXT,\n"
                 "  code VARCHAR(10) CHARACTER SET ascii COLLATE ascii_bin COMMENT 'Code',\n"
                 "  kind ENUM('a','b') NOT NULL DEFAULT 'a')\n"
                 "  ENGINE=InnoDB DEFAULT CHARSET=latin1;\n"
                 "INSERT INTO doc VALUES (1, 'caf\xC3\xA9', 'na\xC3\xAFve', 'X1', 'b');\n",
       .Written = {"ALTER TABLE `doc` CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci",
                   "MODIFY COLUMN `code` VARCHAR(10) CHARACTER SET ascii COLLATE ascii_bin COMMENT 'Code'",
                   "MODIFY COLUMN `body` TEXT"},
       .Rows = "SELECT id, title, body, code, kind FROM doc",
       .Want = "1\tcaf\xC3\xA9\tna\xC3\xAFve\tX1\tb\n"},
      {.Name = "a new collation of the same set",
       .Master = "CREATE TABLE tag (id INT, name VARCHAR(20)) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;\n",
       .Target = "CREATE TABLE tag (id INT, name VARCHAR(20)) DEFAULT CHARSET=utf8mb4;\n",
       .Written = {"ALTER TABLE `tag` CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"}},
      {.Name = "no column follows the table",
       .Master = "CREATE TABLE num (id INT, code CHAR(3) CHARACTER SET ascii) DEFAULT CHARSET=utf8mb4;\n",
       .Target = "CREATE TABLE num (id INT, code CHAR(3) CHARACTER SET ascii) DEFAULT CHARSET=latin1;\n",
       .Written = {"ALTER TABLE `num` DEFAULT CHARSET=utf8mb4"},
       .NotWritten = {"CONVERT TO"}},
  };
  int n = 10;
  for (const testutil::TScenario& c : cases) BothWays(c, n++);
  EXPECT_EQ(Columns("t10", "doc"), Columns("m10", "doc"));
  EXPECT_EQ(Columns("u10", "doc"), Columns("m10", "doc"));
}

// The columns that stay take the master's order in the run that adds or
// drops others.
TEST_F(MariaDBWholeUpdate, ColumnsTakeTheMastersOrderInTheRunThatAddsOrDropsOne) {
  const testutil::TScenario cases[] = {
      {.Name = "a column added while others move",
       .Master = "CREATE TABLE m (id INT, c INT COMMENT 'C', a INT, n INT, b INT);\n",
       .Target = "CREATE TABLE m (id INT, a INT, b INT, c INT COMMENT 'C');\nINSERT INTO m VALUES (1, 2, 3, 4);\n",
       .Written = {" AFTER `id`"},
       .Rows = "SELECT id, a, b, c, n FROM m",
       .Want = "1\t2\t3\t4\tNULL\n"},
      {.Name = "a column dropped while others move",
       .Master = "CREATE TABLE d (id INT, b INT, a INT);\n",
       .Target = "CREATE TABLE d (id INT, x INT, a INT, b INT);\nINSERT INTO d VALUES (1, 9, 2, 3);\n",
       .Written = {"ALTER TABLE `d` DROP `x`", "MODIFY COLUMN `b` INTEGER AFTER `id`"},
       .Rows = "SELECT id, a, b FROM d",
       .Want = "1\t2\t3\n"},
      {.Name = "a column added behind a column that moves",
       .Master = "CREATE TABLE g (a INT, n INT COMMENT 'New', b INT);\n",
       .Target = "CREATE TABLE g (b INT, a INT);\nINSERT INTO g VALUES (2, 1);\n",
       .Written = {" FIRST"},
       .Rows = "SELECT a, n, b FROM g",
       .Want = "1\tNULL\t2\n"},
      {.Name = "a column added first and one dropped",
       .Master = "CREATE TABLE f (z INT, b INT, a INT, id INT);\n",
       .Target = "CREATE TABLE f (id INT, a INT, gone INT, b INT);\n",
       .Written = {" FIRST"}},
  };
  int n = 20;
  for (const testutil::TScenario& c : cases) BothWays(c, n++);
  EXPECT_EQ(Columns("t20", "m"), Columns("m20", "m"));
  EXPECT_EQ(Columns("u21", "d"), Columns("m21", "d"));
}

// -u compares once more after its last pass: a target that still differs
// (here a member with a trailing blank, which the server strips) is named,
// the run exits 1 and its error is the last thing printed.
TEST_F(MariaDBWholeUpdate, CompareAndUpdateNamesWhatItLeftDifferent) {
  const std::string master = "CREATE TABLE en (id INT, e ENUM('a ', 'b'));\n";
  ASSERT_TRUE(MakeDatabase(run.dir, "leftover", "CREATE TABLE en (id INT, e ENUM('a', 'b', 'c'));\n"));
  run.WriteFile("left.sql", master);
  run.WriteAliases({testutil::MariaDBAlias("L", "leftover", server->Port())});
  run.WriteSettings(testutil::kMySQLScripts + "[Compare]\nRepeatCompareUpdate=0\n");
  const RunResult r = run.Sorvane({"-m:left.sql", "-tdb:L", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_EQ(testutil::Occurrences(r.Err, "< Comparing databases... >"), 2) << r.Err;
  EXPECT_EQ(testutil::Occurrences(r.Err, "Updating target database..."), 1) << r.Err;
  EXPECT_NE(r.Err.find("Error: The target still differs from the master after 1 pass of Compare & Update: 1 statement "
                       "left to run\n  en (e): alter"),
            std::string::npos)
      << r.Err;
  EXPECT_TRUE(r.Err.ends_with("The run ended on: The target still differs from the master after 1 pass of Compare & "
                              "Update: 1 statement left to run\n  en (e): alter\n"))
      << r.Err;
}

// A statement that fails ends the run: its error, with the statement, is
// the last thing printed, after the counts.
TEST_F(MariaDBWholeUpdate, TheFailingStatementIsTheLastThingPrinted) {
  ASSERT_TRUE(MakeDatabase(run.dir, "dup", "CREATE TABLE c (id INT, email VARCHAR(20));\n"
                                           "INSERT INTO c VALUES (1, 'a'), (2, 'a');\n"));
  run.WriteFile("dup.sql", "CREATE TABLE c (id INT, email VARCHAR(20), UNIQUE KEY uq (email));\n");
  run.WriteAliases({testutil::MariaDBAlias("D", "dup", server->Port())});
  const RunResult r = run.Sorvane({"-m:dup.sql", "-tdb:D", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  const std::size_t last = r.Err.rfind('\n', r.Err.size() - 2);
  ASSERT_NE(last, std::string::npos) << r.Err;
  const std::string tail = r.Err.substr(last + 1);
  EXPECT_TRUE(tail.starts_with("The run ended on: ")) << r.Err;
  EXPECT_NE(tail.find("Duplicate entry"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("statements that destroy data"), std::string::npos) << r.Err;
}

// A run whose target cannot be read writes no script: it counts none.
TEST_F(MariaDBWholeUpdate, ARunThatWroteNoScriptCountsNoStatements) {
  run.WriteFile("none.sql", "CREATE TABLE a (id INT);\n");
  run.WriteAliases({testutil::MariaDBAlias("N", "missing_db", server->Port())});
  const RunResult r = run.Sorvane({"-m:none.sql", "-tdb:N", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_EQ(r.Err.find("statements that destroy data"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("The run ended on: "), std::string::npos) << r.Err;
}

}  // namespace
