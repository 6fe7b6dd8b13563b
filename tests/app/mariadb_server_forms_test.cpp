// MySQL schemas against the forms a real MariaDB server writes back: a
// script compared with the database the mariadb client built from it, with
// that database's dump and the other way round finds nothing; an update
// script from it to an older database is applied by the mariadb client
// without an error, keeps the rows and leaves nothing to do; and so does
// Compare & Update of one live database from another.
#include <gtest/gtest.h>

#include <filesystem>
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

const std::string kMariadbServerFormsData = std::string(SORVANE_TEST_DATA) + "/mysql/";

// The rows of the older database, which every update keeps.
const char* const kMariadbServerFormsRowsQuery =
    "SELECT a.id, a.name, a.rating, b.title, b.qty FROM authors a JOIN books b ON b.author_id = a.id ORDER BY a.id;"
    "SELECT label, book_id FROM tags ORDER BY book_id";
const char* const kMariadbServerFormsRowsBefore = "1\tAnn\t5\tFirst\t3\n2\tBob\tNULL\tSecond\t0\nold\t1\nnew\t2\n";

class MariaDBServerForms : public testutil::MariaDBScenarioTest {
 protected:
  // Script sides are read as MySQL.
  MariaDBServerForms() : MariaDBScenarioTest("sorvane-myforms") {}
};

// ---- scripts against scripts ----------------------------------------------------------------

// Two MySQL scripts compared by the program, with no server.
class MySQLScriptForms : public testutil::MySQLScriptScenarioTest {
 protected:
  MySQLScriptForms() : MySQLScriptScenarioTest("sorvane-myscripts") {}
};

// A script's form and the server's form of the same object, either side.
TEST_F(MySQLScriptForms, TheServersFormsAreNoDifference) {
  struct Case {
    const char* Name;
    const char* Script;
    const char* Server;
  };
  const Case cases[] = {
      {"primary-key column", "CREATE TABLE t (id int PRIMARY KEY);",
       "CREATE TABLE `t` (\n  `id` int(11) NOT NULL,\n  PRIMARY KEY (`id`)\n) ENGINE=InnoDB;"},
      {"DEFAULT false", "CREATE TABLE t (b boolean DEFAULT false);", "CREATE TABLE t (b tinyint(1) DEFAULT 0);"},
      {"DEFAULT TRUE", "CREATE TABLE t (b BOOL DEFAULT TRUE);", "CREATE TABLE t (b tinyint(1) DEFAULT 1);"},
      {"YEAR", "CREATE TABLE t (y YEAR);", "CREATE TABLE t (y year(4) DEFAULT NULL);"},
      {"display widths", "CREATE TABLE t (a INT, b BIGINT UNSIGNED, c SMALLINT);",
       "CREATE TABLE t (a int(11) DEFAULT NULL, b bigint(20) unsigned DEFAULT NULL, c smallint(6) DEFAULT NULL);"},
      {"CURRENT_TIMESTAMP", "CREATE TABLE t (c timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE NOW());",
       "CREATE TABLE t (c timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp());"},
      {"utf8 table", "CREATE TABLE t (a varchar(5)) DEFAULT CHARSET=utf8;",
       "CREATE TABLE t (a varchar(5) DEFAULT NULL) DEFAULT CHARSET=utf8mb3 COLLATE=utf8mb3_general_ci;"},
      {"collation names its character set", "CREATE TABLE t (a varchar(5)) COLLATE=utf8_general_ci;",
       "CREATE TABLE t (a varchar(5)) DEFAULT CHARSET=utf8mb3;"},
      {"column of the table's character set",
       "CREATE TABLE t (a varchar(5) CHARACTER SET utf8 COLLATE utf8_general_ci) CHARSET=utf8;",
       "CREATE TABLE t (a varchar(5) DEFAULT NULL) DEFAULT CHARSET=utf8mb3 COLLATE=utf8mb3_general_ci;"},
      {"column collation", "CREATE TABLE t (a varchar(5) COLLATE utf8mb4_bin) CHARSET=latin1;",
       "CREATE TABLE t (a varchar(5) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin) DEFAULT CHARSET=latin1 "
       "COLLATE=latin1_swedish_ci;"},
      {"ON DELETE RESTRICT",
       "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\nCREATE TABLE c (p_id int, KEY fk (p_id),\n"
       "  CONSTRAINT fk FOREIGN KEY (p_id) REFERENCES p (id) ON DELETE RESTRICT ON UPDATE RESTRICT);",
       "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\nCREATE TABLE c (p_id int, KEY fk (p_id),\n"
       "  CONSTRAINT fk FOREIGN KEY (p_id) REFERENCES p (id));"},
      {"the server's foreign-key index",
       "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\nCREATE TABLE c (p_id int, q_id int,\n"
       "  CONSTRAINT fk FOREIGN KEY (p_id) REFERENCES p (id), FOREIGN KEY q (q_id) REFERENCES p (id));",
       "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\nCREATE TABLE c (p_id int, q_id int,\n"
       "  KEY fk (p_id), KEY q (q_id), CONSTRAINT fk FOREIGN KEY (p_id) REFERENCES p (id),\n"
       "  CONSTRAINT q FOREIGN KEY (q_id) REFERENCES p (id));"},
      {"named CHECK", "CREATE TABLE t (a int, CONSTRAINT c CHECK (a > 0 AND a IN (1, 2)));",
       "CREATE TABLE `t` (`a` int(11) DEFAULT NULL, CONSTRAINT `c` CHECK (`a` > 0 and `a` in (1,2)));"},
      {"named unique key", "CREATE TABLE t (b int, UNIQUE uq2 (b));",
       "CREATE TABLE t (b int, UNIQUE KEY uq2 (b));"},
      {"JSON", "CREATE TABLE t (doc JSON);",
       "CREATE TABLE t (doc longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK "
       "(json_valid(`doc`)));"},
      {"routine body with comments",
       "DELIMITER ;;\nCREATE PROCEDURE pr(OUT n int)\nBEGIN\n  -- count them\n  SELECT 1 INTO n; # all\n"
       "  /* done */ /*!50000 SET n = n + 1; */\nEND ;;\nDELIMITER ;",
       "DELIMITER ;;\nCREATE DEFINER=`root`@`localhost` PROCEDURE `pr`(OUT n int)\nBEGIN\n  \n"
       "  SELECT 1 INTO n; \n    SET n = n + 1; \nEND\n;;\nDELIMITER ;"},
      {"trigger body with comments",
       "CREATE TABLE t (a int);\nDELIMITER ;;\nCREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n"
       "  -- never below zero\n  IF NEW.a < 0 THEN SET NEW.a = 0; END IF;\nEND ;;\nDELIMITER ;",
       "CREATE TABLE t (a int);\nDELIMITER ;;\n/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ "
       "/*!50003 TRIGGER tr BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  \n  IF NEW.a < 0 THEN SET NEW.a = 0; END "
       "IF;\nEND \n*/;;\nDELIMITER ;"},
      {"view", "CREATE TABLE t (a int, b int);\nCREATE VIEW v AS SELECT t.a, b AS bee, COUNT(*) AS n FROM t t\n"
               "  WHERE a > 0 GROUP BY t.a, b;",
       "CREATE TABLE t (a int, b int);\nCREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY "
       "DEFINER VIEW `v` AS select `t`.`a` AS `a`,`t`.`b` AS `bee`,count(0) AS `n` from `t` where `t`.`a` > 0 "
       "group by `t`.`a`,`t`.`b`;"},
      // The server's spelling of what views say otherwise.
      {"INNER JOIN and LEFT OUTER JOIN",
       "CREATE TABLE a (id int);\nCREATE TABLE b (id int, a_id int);\nCREATE VIEW v AS SELECT a.id FROM a INNER JOIN "
       "b ON a.id = b.a_id LEFT OUTER JOIN b b2 ON b2.id = a.id CROSS JOIN b b3;",
       "CREATE TABLE a (id int);\nCREATE TABLE b (id int, a_id int);\nCREATE VIEW `v` AS select `a`.`id` AS `id` "
       "from (((`a` join `b` on(`a`.`id` = `b`.`a_id`)) left join `b` `b2` on(`b2`.`id` = `a`.`id`)) join `b` "
       "`b3`);"},
      {"_utf8, LENGTH and an alias in ORDER BY",
       "CREATE TABLE a (id int, name varchar(9));\nCREATE VIEW v AS SELECT a.id, LENGTH(a.name) AS l, _utf8'x' AS k "
       "FROM a ORDER BY l DESC, k;",
       "CREATE TABLE a (id int, name varchar(9));\nCREATE VIEW `v` AS select `a`.`id` AS `id`,octet_length(`a`."
       "`name`) AS `l`,_utf8mb3'x' AS `k` from `a` order by octet_length(`a`.`name`) desc,_utf8mb3'x';"},
      {"GROUP_CONCAT ORDER BY and an alias in GROUP BY",
       "CREATE TABLE b (a_id int, t varchar(9));\nCREATE VIEW v AS SELECT a_id + 1 AS k, GROUP_CONCAT(t ORDER BY t) "
       "AS g, COUNT(*) AS c FROM b GROUP BY k HAVING c > 1;",
       "CREATE TABLE b (a_id int, t varchar(9));\nCREATE VIEW `v` AS select `b`.`a_id` + 1 AS `k`,group_concat(`b`."
       "`t` order by `b`.`t` ASC separator ',') AS `g`,count(0) AS `c` from `b` group by `b`.`a_id` + 1 having "
       "`c` > 1;"},
      {"functions and literals the server names otherwise",
       "CREATE TABLE b (t varchar(9));\nCREATE VIEW v AS SELECT NOW() AS n, MID(t, 1, 2) AS m, SUBSTRING(t, 2) AS s, "
       "CHARACTER_LENGTH(t) AS c, TRUE AS tr, 'it''s' AS q FROM b;",
       "CREATE TABLE b (t varchar(9));\nCREATE VIEW `v` AS select current_timestamp() AS `n`,substr(`b`.`t`,1,2) AS "
       "`m`,substr(`b`.`t`,2) AS `s`,char_length(`b`.`t`) AS `c`,1 AS `tr`,'it\\'s' AS `q` from `b`;"},
      // Columns in the server's forms.
      {"a check written in its column", "CREATE TABLE t (points int CHECK (points >= 0));",
       "CREATE TABLE `t` (`points` int(11) DEFAULT NULL CHECK (`points` >= 0));"},
      {"BINARY", "CREATE TABLE t (sku varchar(40) BINARY, c char(2) CHARACTER SET utf8 BINARY) DEFAULT CHARSET=utf8mb4;",
       "CREATE TABLE t (sku varchar(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL,\n"
       "  c char(2) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin DEFAULT NULL)\n"
       "  DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;"},
      {"BINARY of the server's character set", "CREATE TABLE t (sku varchar(40) BINARY);",
       "CREATE TABLE t (sku varchar(40) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT NULL) DEFAULT "
       "CHARSET=latin1;"},
      {"defaults in parentheses", "CREATE TABLE t (u char(36) DEFAULT (uuid()), e int DEFAULT (1+2), f int DEFAULT (5));",
       "CREATE TABLE t (u char(36) DEFAULT uuid(), e int(11) DEFAULT (1 + 2), f int(11) DEFAULT 5);"},
      // Routines as SHOW CREATE and mariadb-dump write them.
      {"characteristics that are the server's defaults",
       "DELIMITER ;;\nCREATE FUNCTION f(a INT UNSIGNED) RETURNS INT UNSIGNED LANGUAGE SQL NOT DETERMINISTIC CONTAINS "
       "SQL SQL SECURITY DEFINER RETURN a ;;\nDELIMITER ;",
       "DELIMITER ;;\nCREATE DEFINER=`root`@`localhost` FUNCTION `f`(a INT UNSIGNED) RETURNS int(10) unsigned\n"
       "RETURN a ;;\nDELIMITER ;"},
      {"a routine's sql_mode and definer where the script says none",
       "CREATE TABLE t (a int);\nCREATE PROCEDURE p() SELECT 1;\n"
       "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;",
       "CREATE TABLE t (a int);\n/*!50003 SET sql_mode = 'STRICT_ALL_TABLES' */ ;\n"
       "CREATE DEFINER=`admin`@`%` PROCEDURE `p`()\nSELECT 1;\n/*!50003 CREATE*/ /*!50017 DEFINER=`admin`@`%`*/ "
       "/*!50003 TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1 */;"},
  };
  for (const Case& c : cases) {
    scenarios.Scripts({std::string(c.Name) + ", script as master", c.Script, c.Server, ""});
    scenarios.Scripts({std::string(c.Name) + ", server's form as master", c.Server, c.Script, ""});
  }
}

// What the server keeps of a routine, trigger or column that the script
// reader used to lose: each difference is found, and written in the form
// the server takes.
TEST_F(MySQLScriptForms, WhatTheServerKeepsOfRoutinesAndColumnsIsCompared) {
  struct Case {
    const char* Name;
    const char* Master;
    const char* Target;
    std::vector<std::string> Written;
  };
  const Case cases[] = {
      {"an UNSIGNED parameter and result",
       "DELIMITER ;;\nCREATE FUNCTION f(a INT UNSIGNED) RETURNS DECIMAL(8,2) UNSIGNED RETURN a ;;\nDELIMITER ;",
       "DELIMITER ;;\nCREATE FUNCTION f(a INT) RETURNS DECIMAL(8,2) RETURN a ;;\nDELIMITER ;",
       {"DROP FUNCTION  IF EXISTS `f`", "CREATE FUNCTION `f`(a INT UNSIGNED)\r\nRETURNS DECIMAL(8,2) UNSIGNED"}},
      {"a characteristic other than the default",
       "CREATE PROCEDURE p() SQL SECURITY INVOKER SELECT 1;", "CREATE PROCEDURE p() SQL SECURITY DEFINER SELECT 1;",
       {"CREATE PROCEDURE `p`()\r\n     SQL SECURITY INVOKER\r\nSELECT 1"}},
      {"a routine's sql_mode",
       "SET sql_mode = 'ERROR_FOR_DIVISION_BY_ZERO,STRICT_TRANS_TABLES';\nCREATE PROCEDURE p() SELECT 1/0;",
       "SET sql_mode = '';\nCREATE PROCEDURE p() SELECT 1/0;",
       {"SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO';\r\n\r\n"
        "DELIMITER //\r\n\r\nCREATE PROCEDURE `p`()",
        "//\r\n\r\nDELIMITER ;\r\n\r\nSET sql_mode = @OLD_SQL_MODE;"}},
      {"a routine's definer", "CREATE DEFINER=`shop`@`%` PROCEDURE p() SELECT 1;",
       "CREATE DEFINER=root@localhost PROCEDURE p() SELECT 1;", {"CREATE DEFINER=`shop`@`%` PROCEDURE `p`()"}},
      {"a trigger's sql_mode and definer",
       "CREATE TABLE t (a int);\nSET SESSION sql_mode = 'ANSI_QUOTES';\n"
       "CREATE DEFINER='app'@'10.0.0.%' TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;",
       "CREATE TABLE t (a int);\nSET sql_mode = 'STRICT_ALL_TABLES';\n"
       "CREATE DEFINER=`root`@`localhost` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;",
       {"DROP TRIGGER", "sql_mode = 'ANSI_QUOTES';\r\n\r\nDELIMITER //\r\n\r\n"
                        "CREATE DEFINER=`app`@`10.0.0.%` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1"}},
      {"a check moved from the table into its column", "CREATE TABLE t (points int CHECK (points >= 0));",
       "CREATE TABLE t (points int, CHECK (points >= 0));",
       {"DROP CONSTRAINT CONSTRAINT_1", "MODIFY COLUMN `points` INTEGER CHECK (points >= 0)"}},
      {"a column's check dropped", "CREATE TABLE t (points int);", "CREATE TABLE t (points int CHECK (points >= 0));",
       {"ALTER TABLE `t` MODIFY COLUMN `points` INTEGER;"}},
  };
  // The target with the update after it reads as the master.
  for (const Case& c : cases) scenarios.Scripts({c.Name, c.Master, c.Target, {}, c.Written, {}, true});
}

// What the update scripts write, in the forms the server takes.
TEST_F(MySQLScriptForms, UpdateScriptsInFormsTheServerTakes) {
  // A unique key keeps its name, and is dropped by it.
  std::string update = Update("CREATE TABLE h (a int, b int, UNIQUE uq2 (b));", "CREATE TABLE h (a int, b int);");
  EXPECT_NE(update.find("`uq2`"), std::string::npos) << update;
  EXPECT_EQ(update.find("UNIQUE("), std::string::npos) << update;
  update = Update("CREATE TABLE h (a int, b int);", "CREATE TABLE h (a int, b int, UNIQUE uq2 (b), UNIQUE (a));");
  EXPECT_NE(update.find("DROP INDEX `uq2`"), std::string::npos) << update;
  EXPECT_NE(update.find("DROP INDEX `a`"), std::string::npos) << update;
  EXPECT_EQ(update.find("DROP UNIQUE"), std::string::npos) << update;

  // JSON is written as JSON.
  update = Update("CREATE TABLE t (a int, doc JSON);", "CREATE TABLE t (a int);");
  EXPECT_NE(update.find("`doc` JSON"), std::string::npos) << update;
  EXPECT_EQ(update.find("LONGTEXT"), std::string::npos) << update;
  update = Update("CREATE TABLE t (a int, doc JSON);", "");
  EXPECT_NE(update.find("`doc` JSON"), std::string::npos) << update;

  // A script that drops a table drops its triggers: none is created on it.
  update = Update(
      "CREATE TABLE t (a int);\nCREATE TABLE u (a int);\nCREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW "
      "SET NEW.a = 1;\nDROP TABLE t;\n",
      "");
  EXPECT_NE(update.find("CREATE TABLE `u`"), std::string::npos) << update;
  EXPECT_EQ(update.find("t_bi"), std::string::npos) << update;

  // An AUTO_INCREMENT column comes with its key.
  update = Update("CREATE TABLE t (id int AUTO_INCREMENT PRIMARY KEY, a int);", "CREATE TABLE t (a int);");
  EXPECT_NE(update.find("ADD `id` INTEGER NOT NULL AUTO_INCREMENT FIRST,\r\n  ADD PRIMARY KEY (`id`)"), std::string::npos)
      << update;
  EXPECT_EQ(update.find("ALTER TABLE `t` ADD PRIMARY KEY"), std::string::npos) << update;

  // A name that changes its case only is the same column, renamed in place.
  update = Update("CREATE TABLE t (id int, name varchar(9));", "CREATE TABLE t (id int, Name varchar(9));");
  EXPECT_NE(update.find("ALTER TABLE `t` CHANGE COLUMN `Name` `name` VARCHAR(9)"), std::string::npos) << update;
  EXPECT_EQ(update.find("DROP"), std::string::npos) << update;
  EXPECT_EQ(update.find(" ADD "), std::string::npos) << update;

  // An unnamed check has no name to be dropped by: no "DROP CONSTRAINT;".
  update = Update("CREATE TABLE users (a int, b int DEFAULT 1);", "CREATE TABLE users (a int, b int, CHECK (a > 0));");
  EXPECT_EQ(update.find("DROP CONSTRAINT;"), std::string::npos) << update;
  EXPECT_EQ(update.find("DROP CONSTRAINT ;"), std::string::npos) << update;
  EXPECT_NE(update.find("DEFAULT 1"), std::string::npos) << update;

  // The index the server made for a foreign key is dropped only once the
  // index that serves the key instead exists (the server refuses it before,
  // and drops its own index itself then); with the key it goes at once.
  const std::string keys = "CREATE TABLE p (id int PRIMARY KEY);\nCREATE TABLE k (a int, b int";
  update = Update(keys + ", KEY ab (a, b), CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (id));",
                  keys + ", CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (id));");
  const std::size_t replacement = update.find("CREATE INDEX `ab`"), own = update.find("DROP INDEX IF EXISTS `fk`;");
  ASSERT_NE(replacement, std::string::npos) << update;
  ASSERT_NE(own, std::string::npos) << update;
  EXPECT_LT(replacement, own) << update;
  EXPECT_EQ(update.find("DROP INDEX `fk` ON"), std::string::npos) << update;
  update = Update(keys + ", KEY ab (a, b));", keys + ", CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (id));");
  EXPECT_NE(update.find("DROP INDEX `fk` ON"), std::string::npos) << update;
  EXPECT_EQ(update.find("IF EXISTS `fk`"), std::string::npos) << update;

  // A view is created after the view it selects from.
  update = Update("CREATE TABLE t (a int);\nCREATE VIEW z_base AS SELECT a FROM t;\n"
                  "CREATE VIEW a_user AS SELECT a FROM z_base;\n",
                  "CREATE TABLE t (a int);\n");
  const std::size_t base = update.find("VIEW `z_base`"), user = update.find("VIEW `a_user`");
  ASSERT_NE(base, std::string::npos) << update;
  ASSERT_NE(user, std::string::npos) << update;
  EXPECT_LT(base, user) << update;
}

// ---- against the server ----------------------------------------------------------------------

TEST_F(MariaDBServerForms, ScriptEqualsTheDatabaseBuiltFromItAndItsDump) {
  const std::string master = kMariadbServerFormsData + "forms-v2.sql";
  const std::string db = Build("forms", ReadFile(master));
  WriteAliases({db});
  const RunResult dump = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  // The dump holds the server's forms, not the script's.
  const std::string dumped = run.Read("dump.sql");
  for (const char* serverForm :
       {"year(4)", "int(11)", "utf8mb3_general_ci", "current_timestamp()", "KEY `fk_books_author`",
        "CHECK (json_valid(`doc`))", "select `b`.`id` AS `id`"})
    ASSERT_NE(dumped.find(serverForm), std::string::npos) << serverForm << "\n" << dumped;
  for (const char* scriptForm : {"RESTRICT", "every book counts"})
    ASSERT_EQ(dumped.find(scriptForm), std::string::npos) << scriptForm << "\n" << dumped;

  ExpectNoDifferenceWithDumpAndLive(master, "dump.sql", db);
}

TEST_F(MariaDBServerForms, UpdateScriptFromTheMasterScriptAppliesAndConverges) {
  const std::string master = kMariadbServerFormsData + "forms-v2.sql";
  const std::string db = Build("older", ReadFile(kMariadbServerFormsData + "forms-v1.sql"));
  WriteAliases({db});
  ASSERT_EQ(Query(db, kMariadbServerFormsRowsQuery), kMariadbServerFormsRowsBefore);

  // Each statement the server refused before, in the form it takes; the
  // table dropped takes its trigger along, none is created on it. The
  // update applies, keeps the rows and leaves nothing to do.
  const testutil::TScenario forms{
      .Name = "the update from the master script",
      .Written = {"CHANGE COLUMN `Name` `name`", "AUTO_INCREMENT FIRST,\r\n  ADD PRIMARY KEY (`seq`)", "`doc` JSON",
                  "DROP TABLE `old_log`"},
      .NotWritten = {"DROP CONSTRAINT;", "DROP COLUMN `Name`", "CREATE TRIGGER `old_log_bi`"},
      .Rows = kMariadbServerFormsRowsQuery,
      .Want = kMariadbServerFormsRowsBefore};
  std::string update;
  const bool applied = scenarios.UpdateTarget(forms, "-m:" + master, db, db, &update);
  // The view selected from comes first.
  const std::size_t base = update.find("VIEW `z_books`"), user = update.find("VIEW `a_summary`");
  ASSERT_NE(base, std::string::npos) << update;
  ASSERT_NE(user, std::string::npos) << update;
  EXPECT_LT(base, user) << update;
  ASSERT_TRUE(applied);
  EXPECT_EQ(Query(db, "SHOW TABLES LIKE 'old_log'"), "");
}

// A sample shop in the style of its mysqldump: views as their author wrote
// them (INNER JOIN, GROUP_CONCAT, aliases in ORDER BY), routines with their
// characteristics, UNSIGNED parameters, own sql_mode and DEFINER, a BINARY
// column, a column's own check and defaults in parentheses.
TEST_F(MariaDBServerForms, SampleShopEqualsTheDatabaseBuiltFromIt) {
  const std::string master = kMariadbServerFormsData + "sampleshop-v2.sql";
  const std::string db = Build("sampleshop", ReadFile(master));
  WriteAliases({db});
  const RunResult dump = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  ExpectNoDifferenceWithDumpAndLive(master, "dump.sql", db);
  // The server keeps what the script gave each routine.
  EXPECT_EQ(Query(db, "SELECT ROUTINE_NAME, SQL_MODE, DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                      "DATABASE() ORDER BY 1"),
            "average_price\tSTRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO\troot@localhost\n"
            "rename_customer\tSTRICT_TRANS_TABLES\troot@localhost\n"
            "restock\tNO_ENGINE_SUBSTITUTION\tshop_admin@%\n");
}

TEST_F(MariaDBServerForms, OlderSampleShopUpdatedByTheMariaDBClientConverges) {
  const std::string master = kMariadbServerFormsData + "sampleshop-v2.sql";
  const std::string db = Build("sampleshop_old", ReadFile(kMariadbServerFormsData + "sampleshop-v1.sql"));
  WriteAliases({db});
  const char* const rows = "SELECT p.sku, p.title, s.amount FROM sale s JOIN product p USING (product_id)";
  ASSERT_EQ(Query(db, rows), "gm-1\tChess\t30.00\n");

  // The index that replaces the foreign key's own comes first: the server
  // refuses to drop that one while no other serves the key.
  const testutil::TScenario shop{
      .Name = "the older sample shop's update",
      .Written = {"(p_category TINYINT UNSIGNED, p_total INT UNSIGNED)", "RETURNS DECIMAL(8,2) UNSIGNED",
                  "sql_mode = 'NO_ENGINE_SUBSTITUTION';\r\n\r\nDELIMITER //\r\n\r\n"
                  "CREATE OR REPLACE DEFINER=`shop_admin`@`%` PROCEDURE `restock`",
                  "DELIMITER //\r\n\r\nCREATE OR REPLACE DEFINER=`root`@`localhost` TRIGGER `sale_bi`", "CHECK (price >= 0)",
                  "DROP INDEX IF EXISTS `fk_sale_customer`", "`idx_customer_date`"},
      .NotWritten = {"`fk_sale_customer` ON", "DROP TRIGGER", "DROP PROCEDURE"},
      .Rows = rows,
      .Want = "gm-1\tChess\t30.00\n"};
  ASSERT_TRUE(scenarios.UpdateTarget(shop, "-m:" + master, db, db));
  const RunResult dump = server->Dump(run.dir, db, run.Path("dump.sql"));
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  scenarios.ExpectNothingBetween({"-m:" + master, "-t:dump.sql"});

  // The program's own Compare & Update sends the same statements.
  const std::string other = Build("sampleshop_u", ReadFile(kMariadbServerFormsData + "sampleshop-v1.sql"));
  WriteAliases({db, other});
  scenarios.CompareAndUpdate({"-m:" + master, "-tdb:" + other});
  EXPECT_EQ(Query(other, "SELECT ROUTINE_NAME, SQL_MODE, DEFINER FROM information_schema.ROUTINES WHERE "
                         "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'restock'"),
            "restock\tNO_ENGINE_SUBSTITUTION\tshop_admin@%\n");
  scenarios.ExpectNothingBetween({"-mdb:" + db, "-tdb:" + other});
}

TEST_F(MariaDBServerForms, CompareAndUpdateLiveAgainstLiveConverges) {
  const std::string master = Build("newer", ReadFile(kMariadbServerFormsData + "forms-v2.sql"));
  const std::string target = Build("older", ReadFile(kMariadbServerFormsData + "forms-v1.sql"));
  WriteAliases({master, target});

  // One pass updates, the next finds nothing.
  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + target});
  EXPECT_EQ(Query(target, kMariadbServerFormsRowsQuery), kMariadbServerFormsRowsBefore);
  scenarios.ExpectNothingBetween({"-mdb:" + master, "-tdb:" + target});
  scenarios.ExpectNothingBetween({"-m:" + kMariadbServerFormsData + "forms-v2.sql", "-tdb:" + target});
}

}  // namespace
