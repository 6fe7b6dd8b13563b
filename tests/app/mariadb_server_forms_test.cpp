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
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kData = std::string(SORVANE_TEST_DATA) + "/mysql/";

// The rows of the older database, which every update keeps.
const char* const kRowsQuery =
    "SELECT a.id, a.name, a.rating, b.title, b.qty FROM authors a JOIN books b ON b.author_id = a.id ORDER BY a.id;"
    "SELECT label, book_id FROM tags ORDER BY book_id";
const char* const kRowsBefore = "1\tAnn\t5\tFirst\t3\n2\tBob\tNULL\tSecond\t0\nold\t1\nnew\t2\n";

class MariaDBServerForms : public testutil::MariaDBSorvaneTest {
 protected:
  // Script sides are read as MySQL.
  MariaDBServerForms() : MariaDBSorvaneTest("sorvane-myforms", testutil::kMySQLScripts) {}
};

// ---- scripts against scripts ----------------------------------------------------------------

// Two MySQL scripts compared by the program, with no server.
class MySQLScriptForms : public testing::Test {
 protected:
  MySQLScriptForms() : run("sorvane-myscripts") {}
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(testutil::SorvaneBin())) << "build the sorvane program first";
    run.WriteSettings("[Database]\nDatabaseTypeM=2\nDatabaseTypeT=2\n");
  }
  // The update script from aTarget to aMaster, and the program's messages.
  std::string Update(const std::string& aMaster, const std::string& aTarget, std::string* aMessages = nullptr) {
    run.WriteFile("master.sql", aMaster);
    run.WriteFile("target.sql", aTarget);
    const RunResult r = run.Sorvane({"-m:master.sql", "-t:target.sql", "-r:update.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    if (aMessages) *aMessages = r.Err;
    return run.Read("update.sql");
  }
  testutil::SorvaneRun run;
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
  };
  for (const Case& c : cases) {
    for (const bool scriptIsMaster : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (scriptIsMaster ? ", script as master" : ", server's form as master"));
      std::string messages;
      const std::string update =
          scriptIsMaster ? Update(c.Script, c.Server, &messages) : Update(c.Server, c.Script, &messages);
      EXPECT_NE(messages.find("Comparing: No differences encountered..."), std::string::npos) << messages << update;
      for (const char* word : {"CREATE", "ALTER", "DROP"}) EXPECT_EQ(update.find(word), std::string::npos) << update;
    }
  }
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
  const std::string master = kData + "forms-v2.sql";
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
  const std::string master = kData + "forms-v2.sql";
  const std::string db = Build("older", ReadFile(kData + "forms-v1.sql"));
  WriteAliases({db});
  ASSERT_EQ(Query(db, kRowsQuery), kRowsBefore);

  RunResult r = run.Sorvane({"-m:" + master, "-tdb:" + db, "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string update = run.Read("update.sql");
  // Each statement the server refused before, in the form it takes.
  EXPECT_EQ(update.find("DROP CONSTRAINT;"), std::string::npos) << update;
  EXPECT_NE(update.find("CHANGE COLUMN `Name` `name`"), std::string::npos) << update;
  EXPECT_EQ(update.find("DROP COLUMN `Name`"), std::string::npos) << update;
  EXPECT_NE(update.find("AUTO_INCREMENT FIRST,\r\n  ADD PRIMARY KEY (`seq`)"), std::string::npos) << update;
  EXPECT_NE(update.find("`doc` JSON"), std::string::npos) << update;
  // The table dropped takes its trigger along; none is created on it.
  EXPECT_NE(update.find("DROP TABLE `old_log`"), std::string::npos) << update;
  EXPECT_EQ(update.find("CREATE TRIGGER `old_log_bi`"), std::string::npos) << update;
  // The view selected from comes first.
  const std::size_t base = update.find("VIEW `z_books`"), user = update.find("VIEW `a_summary`");
  ASSERT_NE(base, std::string::npos) << update;
  ASSERT_NE(user, std::string::npos) << update;
  EXPECT_LT(base, user) << update;

  r = server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(Query(db, kRowsQuery), kRowsBefore) << update;
  EXPECT_EQ(Query(db, "SHOW TABLES LIKE 'old_log'"), "");
  ExpectNoDifference({"-m:" + master, "-tdb:" + db});
}

TEST_F(MariaDBServerForms, CompareAndUpdateLiveAgainstLiveConverges) {
  const std::string master = Build("newer", ReadFile(kData + "forms-v2.sql"));
  const std::string target = Build("older", ReadFile(kData + "forms-v1.sql"));
  WriteAliases({master, target});

  const RunResult r = run.Sorvane({"-mdb:" + master, "-tdb:" + target, "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  // One pass updates, the next finds nothing.
  EXPECT_EQ(testutil::Occurrences(r.Err, "< Comparing databases... >"), 2) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(Query(target, kRowsQuery), kRowsBefore);
  ExpectNoDifference({"-mdb:" + master, "-tdb:" + target});
  ExpectNoDifference({"-m:" + kData + "forms-v2.sql", "-tdb:" + target});
}

}  // namespace
