// MySQL install scripts as PHP applications ship them, and the forms a real
// server writes back of what they make: seed rows by REPLACE INTO, a
// DELIMITER line over statements ended by ";", numeric defaults in the
// server's spelling, views as MariaDB stores them (!exists, NOT as "= 0")
// and MySQL 8's functional key parts, full-text parsers and INVISIBLE
// columns. First the classes on scripts alone, then on a MariaDB server
// (built by the mariadb client, updated by it and by -u, compared again),
// then an install script of our own in two versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

// Both script fixtures hand this text to their base class, so the expected updates in the cases
// below begin after it. It ends in CRLF and one blank line, the same separator those expected
// texts use between statements; a change in how updates are opened belongs here and not in the
// single cases.
const std::string kInstallHead = "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n";

// ---- scripts against scripts ---------------------------------------------------------------

// A master script, a target script and the update expected of them (the
// head left out); an empty one: no difference at all.
const testutil::TScenario kInstallScriptCases[] = {
    {"ReplaceIntoBringsRowsNotStructure",
     "CREATE TABLE t (id int PRIMARY KEY, a varchar(10));\n"
     "REPLACE INTO t VALUES (1,'x');\n"
     "REPLACE LOW_PRIORITY t (id, a) VALUES (2,'y');\n"
     "INSERT IGNORE INTO t (id, a) VALUES (3,'z');\n",
     "CREATE TABLE t (id int PRIMARY KEY, a varchar(10));\n", ""},
    {"ADelimiterLineOverStatementsEndedBySemicolons",
     "CREATE TABLE a (id int);\n"
     "DELIMITER //\n"
     "CREATE TABLE b (id int, n varchar(5) DEFAULT 'x;y');\n"
     "CREATE TRIGGER b_bi BEFORE INSERT ON b FOR EACH ROW SET NEW.id = 1;\n"
     "CREATE TABLE c (id int);\n"
     "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END//\n"
     "CREATE TABLE d (id int);\n",
     "CREATE TABLE a (id int);\nCREATE TABLE b (id int, n varchar(5) DEFAULT 'x;y');\n"
     "CREATE TRIGGER b_bi BEFORE INSERT ON b FOR EACH ROW SET NEW.id = 1;\n"
     "CREATE TABLE c (id int);\nDELIMITER ;;\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;;\nDELIMITER ;\n"
     "CREATE TABLE d (id int);\n",
     ""},
    {"NumericDefaultsInTheServersFormAreTheirValue",
     "CREATE TABLE n (d DECIMAL(4,2) DEFAULT 0, e DECIMAL(5,2) DEFAULT '1.5', f FLOAT DEFAULT '1.50',\n"
     "  g DOUBLE DEFAULT 2.50, h INT DEFAULT '07', k DECIMAL(6,3) DEFAULT -0.5, m DECIMAL(5,2) DEFAULT 1.005);\n",
     "CREATE TABLE `n` (`d` decimal(4,2) DEFAULT 0.00, `e` decimal(5,2) DEFAULT 1.50, `f` float DEFAULT 1.5,\n"
     "  `g` double DEFAULT 2.5, `h` int(11) DEFAULT 7, `k` decimal(6,3) DEFAULT -0.500, `m` decimal(5,2) DEFAULT 1.01);\n",
     ""},
    {"ANumericDefaultOfAnotherValueIsChanged",
     "CREATE TABLE n (d DECIMAL(4,2) DEFAULT 0, e DECIMAL(5,2) DEFAULT '1.5', f FLOAT DEFAULT '1.50');\n",
     "CREATE TABLE n (d decimal(4,2) DEFAULT 0.01, e decimal(5,2) DEFAULT 1.50, f float DEFAULT 1.25);\n",
     "ALTER TABLE `n` MODIFY COLUMN `d` DECIMAL(4,2) DEFAULT 0;\r\n\r\n"
     "ALTER TABLE `n` MODIFY COLUMN `f` FLOAT DEFAULT 1.50;\r\n\r\n"},
    {"MariaDBsStoredViewTextsEqualTheScript",
     "CREATE TABLE a (id int, b tinyint(1), c int);\nCREATE TABLE b (id int);\n"
     "CREATE VIEW v1 AS SELECT id FROM a t WHERE NOT EXISTS (SELECT 1 FROM b t2 WHERE t2.id = t.id);\n"
     "CREATE VIEW v2 AS SELECT id FROM a WHERE NOT b;\n"
     "CREATE VIEW v3 AS SELECT id, CASE WHEN c > 1 THEN 'big' ELSE 'small' END AS sz, c DIV 2 AS h, b XOR 1 AS x,\n"
     "  b <=> c AS e, b != c AS ne FROM a WHERE b && c || NOT (c > 1 AND b < 2);\n"
     "CREATE VIEW v4 AS SELECT c, COUNT(*) AS n FROM a GROUP BY c HAVING COUNT(*) > 1;\n",
     "CREATE TABLE a (id int, b tinyint(1), c int);\nCREATE TABLE b (id int);\n"
     "CREATE VIEW `v1` AS select `t`.`id` AS `id` from `a` `t` where !exists(select 1 from `b` `t2` where "
     "`t2`.`id` = `t`.`id` limit 1);\n"
     "CREATE VIEW `v2` AS select `a`.`id` AS `id` from `a` where `a`.`b` = 0;\n"
     "CREATE VIEW `v3` AS select `a`.`id` AS `id`,case when `a`.`c` > 1 then 'big' else 'small' end AS `sz`,"
     "`a`.`c` DIV 2 AS `h`,`a`.`b` xor 1 AS `x`,`a`.`b` <=> `a`.`c` AS `e`,`a`.`b` <> `a`.`c` AS `ne` from `a` "
     "where `a`.`b` <> 0 and `a`.`c` <> 0 or `a`.`c` <= 1 or `a`.`b` >= 2;\n"
     "CREATE VIEW `v4` AS select `a`.`c` AS `c`,count(0) AS `n` from `a` group by `a`.`c` having count(0) > 1;\n",
     ""},
    {"AViewThatSaysOtherwiseIsMadeAgain",
     "CREATE TABLE a (id int, b tinyint(1));\nCREATE VIEW v2 AS SELECT id FROM a WHERE NOT b;\n",
     "CREATE TABLE a (id int, b tinyint(1));\n"
     "CREATE VIEW `v2` AS select `a`.`id` AS `id` from `a` where `a`.`b` <> 0;\n",
     std::nullopt,
     {"CREATE OR REPLACE VIEW `v2`\r\n AS \r\nSELECT id FROM a WHERE NOT b"},
     {"DROP VIEW"}},
    // MySQL 8's forms as SHOW CREATE TABLE and mysqldump write them.
    {"MySQL8KeyPartsParsersAndInvisibleColumnsEqualTheirDump",
     "CREATE TABLE t (id int NOT NULL, code varchar(20), body text, secret int DEFAULT 3 INVISIBLE,\n"
     "  PRIMARY KEY (id), KEY ix_expr ((lower(code))), KEY ix_mix (id, (upper(code)) DESC),\n"
     "  FULLTEXT KEY ft_body (body) WITH PARSER ngram);\n"
     "CREATE INDEX ix_two ON t ((id + 1), code);\n",
     "-- Server version\t8.0.36\n"
     "CREATE TABLE `t` (\n  `id` int NOT NULL,\n  `code` varchar(20) DEFAULT NULL,\n  `body` text,\n"
     "  `secret` int DEFAULT '3' /*!80023 INVISIBLE */,\n  PRIMARY KEY (`id`),\n"
     "  KEY `ix_expr` ((lower(`code`))),\n  KEY `ix_mix` (`id`,(upper(`code`)) DESC),\n"
     "  KEY `ix_two` (((`id` + 1)),`code`),\n  FULLTEXT KEY `ft_body` (`body`) /*!50100 WITH PARSER `ngram` */ \n"
     ") ENGINE=InnoDB;\n",
     ""},
    {"MySQL8KeyPartsParsersAndInvisibleColumnsAreWritten",
     "CREATE TABLE t (id int NOT NULL, code varchar(20), body text, secret int DEFAULT 3 INVISIBLE,\n"
     "  PRIMARY KEY (id), KEY ix_expr ((lower(code))), KEY ix_mix (id, (upper(code)) DESC),\n"
     "  FULLTEXT KEY ft_body (body) /*!50100 WITH PARSER ngram */);\n",
     "CREATE TABLE t (id int NOT NULL, code varchar(20), body text, secret int DEFAULT 3,\n"
     "  PRIMARY KEY (id), KEY ix_expr ((upper(code))), KEY ix_mix (id, code), FULLTEXT KEY ft_body (body));\n",
     "ALTER TABLE `t` MODIFY COLUMN `secret` INTEGER DEFAULT 3 INVISIBLE;\r\n\r\n"
     "/* Alter index (Drop, Create)... */\r\n"
     "DROP INDEX `ft_body` ON `t`;\r\n\r\n"
     "CREATE FULLTEXT INDEX `ft_body` ON `t`(`body`) WITH PARSER ngram;\r\n\r\n"
     "DROP INDEX `ix_expr` ON `t`;\r\n\r\n"
     "CREATE INDEX `ix_expr` ON `t`((lower(code)));\r\n\r\n"
     "DROP INDEX `ix_mix` ON `t`;\r\n\r\n"
     "CREATE INDEX `ix_mix` ON `t`(id, (upper(code)) DESC);\r\n\r\n\r\n",
     {},
     {},
     true},
    {"ANewTableKeepsItsFunctionalKeyAndParser",
     "CREATE TABLE t (id int NOT NULL, code varchar(20), body text, PRIMARY KEY (id), KEY ((lower(code))),\n"
     "  FULLTEXT KEY ft_body (body) WITH PARSER ngram);\n",
     "",
     std::nullopt,
     {"KEY `functional_index` ((lower(code)))", "FULLTEXT KEY `ft_body` (`body`) WITH PARSER ngram"},
     {},
     true},
};

// The scenario base is already a gtest fixture, so the parameter comes in through
// WithParamInterface, which adds GetParam() without a second testing::Test base. gtest makes a new
// fixture object for each case, so members of one case are not carried over to the next.
class MySQLInstallScripts : public testutil::MySQLScriptScenarioTest,
                            public testing::WithParamInterface<testutil::TScenario> {
 protected:
  MySQLInstallScripts() : MySQLScriptScenarioTest("sorvane-myinstall", kInstallHead) {}
};

// The odd terminator is named; a DELIMITER line inside the client's batch is
// the server's text, which it refuses, and so do we.
class MySQLInstallDelimiters : public testutil::MySQLScriptScenarioTest {
 protected:
  // This fixture takes no parameter: its test looks at the program's messages and exit code, for
  // which the rows of kInstallScriptCases hold no expectation. It passes a name of its own and
  // shares only the head with the fixture above.
  MySQLInstallDelimiters() : MySQLScriptScenarioTest("sorvane-myinstall-delim", kInstallHead) {}
};

}  // namespace

TEST_P(MySQLInstallScripts, UpdateScript) { scenarios.Scripts(GetParam()); }

// The case's Name becomes the last part of the test name, as in
// Install/MySQLInstallScripts.UpdateScript/ReplaceIntoBringsRowsNotStructure. gtest accepts only
// unique, non-empty names without spaces or punctuation there and stops the program at
// registration otherwise. That is why these cases are named in one word, while the live cases
// further down, which run in a plain loop, can have sentences for names.
INSTANTIATE_TEST_SUITE_P(Install, MySQLInstallScripts, testing::ValuesIn(kInstallScriptCases),
                         [](const testing::TestParamInfo<testutil::TScenario>& i) { return i.param.Name; });

// The two halves differ in what follows the first DELIMITER line. In the first, no "//" ever
// comes, so both CREATE TABLE statements reach the server as one batch, which it can run: a
// warning is enough. In the second, "DELIMITER ;" stands before any "//" has ended the batch, so
// it is part of the text sent, and the comparison has to fail.
TEST_F(MySQLInstallDelimiters, TheOddDelimiterIsNamedAndADelimiterLineInTheBatchIsRefused) {
  std::string messages;
  // The target is empty, so the script is accepted and both tables are new; what matters to this
  // test is the text collected in messages.
  Update("DELIMITER //\nCREATE TABLE a (id int);\nCREATE TABLE b (id int);\n", "", &messages);
  EXPECT_NE(messages.find("Warning: Statements end with \";\" after \"DELIMITER //\": the client sends them as one "
                          "batch, and the server runs each (master.sql, line 2"),
            std::string::npos)
      << messages;

  run.WriteFile("master.sql", "DELIMITER //\nCREATE TABLE a (id int);\nDELIMITER ;\nCREATE TABLE b (id int);\n");
  run.WriteFile("target.sql", "");
  // The program is started directly here, because the test needs the exit code and the error text
  // of a run that is meant to fail.
  const RunResult r = run.Sorvane({"-m:master.sql", "-t:target.sql", "-r:update.sql"});
  // Any code other than ceCompared passes this check, even one from an unrelated failure such as a
  // file that could not be read. Only together with the message checked next does it show that the
  // DELIMITER line was the reason.
  EXPECT_NE(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_NE(r.Err.find("DELIMITER within statements the client sends as one batch: the server refuses it"),
            std::string::npos)
      << r.Err;
}

// ---- on a MariaDB server ----------------------------------------------------------------------

namespace {

// Each class on the server: the master script equals the database the
// mariadb client builds from it, either way; the update of the target's
// database applies, keeps its rows and leaves nothing to do.
const testutil::TScenario kInstallLiveCases[] = {
    {.Name = "seed rows by REPLACE INTO",
     .Master = "CREATE TABLE t (id int PRIMARY KEY, a varchar(10), b int DEFAULT 0);\n"
               "REPLACE INTO t VALUES (1,'x',0);\nREPLACE INTO t (id, a) VALUES (1,'y');\n"
               "INSERT INTO t (id, a) VALUES (2,'z');\n",
     .Target = "CREATE TABLE t (id int PRIMARY KEY, a varchar(10));\nREPLACE INTO t VALUES (1,'kept');\n",
     .Written = {"`b` INTEGER DEFAULT 0"},
     .Rows = "SELECT id, a FROM t ORDER BY id",
     .Want = "1\tkept\n"},
    {.Name = "a DELIMITER line over statements ended by semicolons",
     .Master = "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\n"
               "DELIMITER //\nCREATE TABLE p (id int PRIMARY KEY);\n"
               "CREATE TABLE c (id int PRIMARY KEY, p_id int, FOREIGN KEY (p_id) REFERENCES p (id));\n"
               "CREATE TRIGGER c_bi BEFORE INSERT ON c FOR EACH ROW SET NEW.p_id = COALESCE(NEW.p_id, 7);\n"
               "CREATE TABLE n (a int DEFAULT 1);\n",
     .Target = "CREATE TABLE p (id int PRIMARY KEY);\nINSERT INTO p VALUES (7);\n",
     .Written = {"CREATE TABLE `c`", "CREATE TABLE `n`", "TRIGGER c_bi BEFORE INSERT ON c FOR EACH ROW"},
     .Rows = "SELECT id FROM p",
     .Want = "7\n"},
    {.Name = "numeric defaults as numbers and as strings",
     .Master = "CREATE TABLE n (id int, d DECIMAL(4,2) DEFAULT 0, e DECIMAL(5,2) DEFAULT '1.5', f FLOAT DEFAULT "
               "'1.50',\n  g DOUBLE DEFAULT 2.50, h INT DEFAULT '7', k DECIMAL(6,3) DEFAULT -0.5);\n",
     .Target = "CREATE TABLE n (id int, d DECIMAL(4,2) DEFAULT 0, e DECIMAL(5,2) DEFAULT '1.25', f FLOAT DEFAULT 2,\n"
               "  g DOUBLE DEFAULT 2.50, h INT DEFAULT '7', k DECIMAL(6,3) DEFAULT -0.5);\n"
               "INSERT INTO n (id) VALUES (1);\n",
     .Written = {"MODIFY COLUMN `e` DECIMAL(5,2) DEFAULT", "MODIFY COLUMN `f` FLOAT DEFAULT"},
     .NotWritten = {"`d`", "`g`", "`h`", "`k`"},
     .Rows = "SELECT id, d, e FROM n",
     .Want = "1\t0.00\t1.25\n"},
    {.Name = "views with NOT EXISTS, NOT, CASE and GROUP BY",
     .Master = "CREATE TABLE a (id int, b tinyint(1), c int);\nCREATE TABLE b (id int);\n"
               "CREATE VIEW v1 AS SELECT id FROM a t WHERE NOT EXISTS (SELECT 1 FROM b t2 WHERE t2.id = t.id);\n"
               "CREATE VIEW v2 AS SELECT id FROM a WHERE NOT b AND (c) OR NOT (c > 1 AND b IS NULL);\n"
               "CREATE VIEW v3 AS SELECT id, CASE WHEN c > 1 THEN 'big' WHEN NOT b THEN 'off' ELSE 'small' END "
               "AS sz,\n  c DIV 2 AS h, b XOR 1 AS x, b <=> c AS e, b != c AS ne FROM a WHERE b && c || NOT c "
               "BETWEEN 1 AND 3;\n"
               "CREATE VIEW v4 AS SELECT c, COUNT(*) AS n FROM a GROUP BY c HAVING COUNT(*) > 1;\n",
     .Target = "CREATE TABLE a (id int, b tinyint(1), c int);\nCREATE TABLE b (id int);\n"
               "CREATE VIEW v2 AS SELECT id FROM a WHERE b;\nINSERT INTO a VALUES (1, 0, 5);\n",
     .Written = {"VIEW `v1`", "VIEW `v2`", "VIEW `v3`", "VIEW `v4`"},
     .Rows = "SELECT * FROM v2",
     .Want = "1\n"},
    {.Name = "an INVISIBLE column",
     .Master = "CREATE TABLE t (id int PRIMARY KEY, secret int DEFAULT 3 INVISIBLE, shown int);\n",
     .Target = "CREATE TABLE t (id int PRIMARY KEY, secret int DEFAULT 3, shown int);\n"
               "INSERT INTO t VALUES (1, 5, 6);\n",
     .Written = {"MODIFY COLUMN `secret` INTEGER DEFAULT 3 INVISIBLE"},
     .Rows = "SELECT * FROM t; SELECT secret FROM t",
     .Want = "1\t6\n5\n"},
};

// The tests on this fixture build databases with Build, make them known to the program with
// WriteAliases, and then name them in the -mdb: and -tdb: arguments. A database has to go through
// both steps before a comparison can use it.
class MariaDBInstallForms : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBInstallForms() : MariaDBScenarioTest("sorvane-myinstall-live") {}
};

// An issue tracker's install script in the style of a PHP application: seed
// rows by REPLACE INTO and INSERT, a stray DELIMITER line over the views,
// decimal and float defaults as numbers and as strings, views with NOT
// EXISTS, NOT, CASE and GROUP BY, unnamed foreign keys.
const char* const kInstallV2 = R"(-- tracker install, schema version 2
SET NAMES utf8mb4;
CREATE TABLE config (name varchar(64) NOT NULL PRIMARY KEY, value varchar(255) NOT NULL DEFAULT '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE users (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  login varchar(40) NOT NULL,
  active tinyint(1) NOT NULL DEFAULT 1,
  karma DECIMAL(6,2) NOT NULL DEFAULT 0,
  ratio FLOAT DEFAULT '0.50',
  UNIQUE KEY login (login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE projects (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  owner_id int unsigned NOT NULL,
  name varchar(80) NOT NULL,
  budget DECIMAL(10,2) DEFAULT '1000',
  archived tinyint(1) NOT NULL DEFAULT 0,
  FOREIGN KEY (owner_id) REFERENCES users (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE issues (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  project_id int unsigned NOT NULL,
  reporter_id int unsigned,
  title varchar(200) NOT NULL,
  priority smallint NOT NULL DEFAULT '3',
  estimate DECIMAL(5,1) DEFAULT 0.5,
  weight DOUBLE DEFAULT '1.250',
  closed tinyint(1) NOT NULL DEFAULT 0,
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE,
  FOREIGN KEY (reporter_id) REFERENCES users (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
REPLACE INTO config (name, value) VALUES ('schema_version', '2'), ('theme', 'light');
INSERT IGNORE INTO users (id, login) VALUES (1, 'admin');
DELIMITER //
CREATE VIEW open_issues AS SELECT i.id, i.title, p.name AS project FROM issues i JOIN projects p ON p.id = i.project_id WHERE NOT i.closed AND NOT p.archived;
CREATE VIEW idle_users AS SELECT u.id, u.login FROM users u WHERE NOT EXISTS (SELECT 1 FROM issues i WHERE i.reporter_id = u.id) AND u.active;
CREATE VIEW issue_load AS SELECT project_id, COUNT(*) AS n, SUM(CASE WHEN priority > 3 THEN 1 ELSE 0 END) AS urgent FROM issues GROUP BY project_id;
CREATE VIEW issue_labels AS SELECT id, CASE priority WHEN 1 THEN 'low' WHEN 5 THEN 'high' ELSE 'normal' END AS label FROM issues WHERE NOT closed;
)";

// The version before: fewer columns, other defaults, one view less and
// another text of one, and rows in every table.
const char* const kInstallV1 = R"(-- tracker install, schema version 1
SET NAMES utf8mb4;
CREATE TABLE config (name varchar(64) NOT NULL PRIMARY KEY, value varchar(255) NOT NULL DEFAULT '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE users (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  login varchar(40) NOT NULL,
  active tinyint(1) NOT NULL DEFAULT 1,
  karma DECIMAL(6,2) NOT NULL DEFAULT '0.5',
  UNIQUE KEY login (login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE projects (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  owner_id int unsigned NOT NULL,
  name varchar(80) NOT NULL,
  archived tinyint(1) NOT NULL DEFAULT 0,
  FOREIGN KEY (owner_id) REFERENCES users (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE issues (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  project_id int unsigned NOT NULL,
  reporter_id int unsigned,
  title varchar(200) NOT NULL,
  priority smallint NOT NULL DEFAULT 3,
  estimate DECIMAL(5,1) DEFAULT '1',
  closed tinyint(1) NOT NULL DEFAULT 0,
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE,
  FOREIGN KEY (reporter_id) REFERENCES users (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
REPLACE INTO config (name, value) VALUES ('schema_version', '1');
REPLACE INTO users (id, login, karma) VALUES (1, 'admin', 2.5), (2, 'ann', 0);
INSERT INTO projects (id, owner_id, name) VALUES (1, 1, 'core');
INSERT INTO issues (id, project_id, reporter_id, title, priority) VALUES (1, 1, 2, 'crash', 5), (2, 1, NULL, 'typo', 1);
DELIMITER //
CREATE VIEW open_issues AS SELECT i.id, i.title FROM issues i WHERE NOT i.closed;
CREATE VIEW idle_users AS SELECT u.id, u.login FROM users u WHERE NOT EXISTS (SELECT 1 FROM issues i WHERE i.reporter_id = u.id);
CREATE VIEW issue_load AS SELECT project_id, COUNT(*) AS n FROM issues GROUP BY project_id;
)";

// The rows of version 1, which every update keeps.
const char* const kInstallRows =
    "SELECT u.id, u.login, u.karma, p.name, i.title, i.priority FROM issues i JOIN projects p ON p.id = i.project_id "
    "LEFT JOIN users u ON u.id = i.reporter_id ORDER BY i.id; SELECT name, value FROM config";
// The client's output has tabs between columns, one line per row and NULL as a word. Issue 1 was
// reported by user 2, whose karma 0 reads 0.00 from a DECIMAL(6,2); issue 2 has no reporter, so
// the LEFT JOIN gives three NULLs. User 1 reported nothing and does not appear. The config query
// has no ORDER BY, which is fine for its single row; a second one would need it. schema_version
// stays 1 after an update too, since version 2's seed rows are data and not structure.
const char* const kInstallRowsWant = "2\tann\t0.00\tcore\tcrash\t5\nNULL\tNULL\tNULL\tcore\ttypo\t1\nschema_version\t1\n";

}  // namespace

// The expected rows are chosen to tell an update that worked from one that did not. For the views,
// the row (1, 0, 5) is absent from the old v2 (WHERE b) and present in the new one, where NOT b
// and c both hold, so "1" shows that the view was made again. For the numeric defaults, the
// existing row keeps e at 1.25 although the default becomes 1.5. For the INVISIBLE column, SELECT
// * gives only 1 and 6, while secret asked for by name still gives 5.
TEST_F(MariaDBInstallForms, EachClassEqualsItsDatabaseAndItsUpdateConverges) {
  int n = 0;
  // The counter gives each scenario a number of its own, from 1 up. A fatal assertion inside Live
  // leaves only that call, so the remaining cases still run and report.
  for (const testutil::TScenario& c : kInstallLiveCases) scenarios.Live(c, ++n);
}

// For each version three forms of one schema are held against each other: the script as written,
// the server's dump of the database built from it, and that database live. Differences in
// spelling, such as '0.50' against 0.5 or NOT EXISTS against !exists, must not count in any of
// them.
TEST_F(MariaDBInstallForms, EachVersionOfTheInstallScriptEqualsTheDatabaseBuiltFromIt) {
  // std::pair deduces const char* for both members, so name is a plain pointer; the
  // std::string(name) conversions below are needed before a literal can be appended to it.
  for (const auto& [name, script] : {std::pair{"v1", kInstallV1}, std::pair{"v2", kInstallV2}}) {
    SCOPED_TRACE(name);
    run.WriteFile(std::string(name) + ".sql", script);
    // Build gets the same text that was just written to the file, so a difference found later
    // comes from how the program reads one of the forms and not from two unlike scripts.
    const std::string db = Build(std::string("install_") + name, script);
    // The alias list is written anew in each turn and holds only this turn's database, the one
    // compared below.
    WriteAliases({db});
    const RunResult dump = server->Dump(run.dir, db, run.Path(std::string(name) + "-dump.sql"));
    // Without a dump there is nothing to compare, so a failure here ends the whole test, version 2
    // included, and prints the client's error text.
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    ExpectNoDifferenceWithDumpAndLive(std::string(name) + ".sql", std::string(name) + "-dump.sql", db);
  }
}

// Three databases start as version 1 because each way of updating changes its target: applied gets
// the update script through the mariadb client, updated is changed by the program from the script,
// and copied is changed by the program from the live master. The fourth, master, is version 2 from
// the start and is only compared against.
TEST_F(MariaDBInstallForms, TheOlderInstallUpdatedByTheClientAndByUpdateConverges) {
  run.WriteFile("v2.sql", kInstallV2);
  const std::string applied = Build("tracker_applied", kInstallV1), updated = Build("tracker_updated", kInstallV1);
  const std::string master = Build("tracker_master", kInstallV2), copied = Build("tracker_copied", kInstallV1);
  // All four names go into a single call, since the runs below mix them: master is the source for
  // copied and is compared again with applied at the end.
  WriteAliases({applied, updated, master, copied});
  // This makes sure that the starting rows are the expected ones, so that a mismatch after the
  // updates is the work of an update and not of the build. It is fatal because the later row
  // checks would say nothing without it.
  ASSERT_EQ(Query(applied, kInstallRows), kInstallRowsWant);

  // The update script, applied by the mariadb client: what changed only.
  const testutil::TScenario tracker{
      .Name = "the tracker's update",
      .Written = {"`ratio` FLOAT DEFAULT", "`budget` DECIMAL(10,2) DEFAULT", "`weight` DOUBLE DEFAULT",
                  "MODIFY COLUMN `karma` DECIMAL(6,2) NOT NULL DEFAULT", "MODIFY COLUMN `estimate`",
                  "VIEW `issue_labels`", "VIEW `open_issues`", "VIEW `issue_load`"},
      .NotWritten = {"MODIFY COLUMN `priority`", "MODIFY COLUMN `active`", "DROP TABLE"},
      .Rows = kInstallRows,
      .Want = kInstallRowsWant};
  // The scenario has no Master or Target script, as the master is given by argument and the target
  // database is already built. Among its expectations, karma goes from '0.5' to 0 and estimate
  // from '1' to 0.5, so both need a MODIFY COLUMN; priority only goes from 3 to '3', the same
  // value, and must not be touched. A failure stops the test, because the loop below relies on
  // applied being up to date.
  ASSERT_TRUE(scenarios.UpdateTarget(tracker, "-m:v2.sql", applied, applied));
  // Compare & Update in one run, from the script and from a database.
  scenarios.CompareAndUpdate({"-m:v2.sql", "-tdb:" + updated});
  // Here the master is read from the server, so its views and defaults come in the server's
  // spelling and not in that of v2.sql; the update must still bring the older database to the same
  // state.
  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + copied});
  // The checks run in a loop after all updates, with the database name in the trace, so a failure
  // shows which of the three ways went wrong. master is left out, being the other side of the
  // comparison.
  for (const std::string& db : {applied, updated, copied}) {
    SCOPED_TRACE(db);
    // Comparing again with the script is the test of convergence: an update that left something
    // behind, or wrote a form the program then reads as different, would show up here as a new
    // difference.
    scenarios.ExpectNothingBetween({"-m:v2.sql", "-tdb:" + db});
    // A view the script makes without DEFINER belongs to whoever made it:
    // the master's to the client's user on the server's socket, the one -u
    // made to the program's user over TCP (root@127.0.0.1), a difference
    // the live master rightly shows there.
    if (db != updated) scenarios.ExpectNothingBetween({"-mdb:" + master, "-tdb:" + db});
    // The query names only columns that both versions have, so the same text works before and
    // after the update. Ann's karma of 0.00 and the schema_version of 1 must come back unchanged,
    // although v2.sql itself seeds schema_version 2 and a theme row.
    EXPECT_EQ(Query(db, kInstallRows), kInstallRowsWant);
  }
}
