// Compare & Update against a live MariaDB target, from a master script:
// literals that hold quotes and backslashes stay literals whatever sql_mode
// the server is set to (through our own executor and through the mariadb
// client reading the written script), and a master written the way people
// write it or the way mysqldump does converges: after -u a comparison finds
// nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorUtils.h"
#include "vxCmdLineRun.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunResult;

// Script sides are read as MySQL.
class MariaDBUpdateSafety : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBUpdateSafety() : MariaDBScenarioTest("sorvane-mysafety") {}
  void TearDown() override {
    if (server) SetGlobalMode("DEFAULT");
    MariaDBScenarioTest::TearDown();
  }

  void SetGlobalMode(const std::string& aMode) {
    const RunResult r = server->Sql(run.dir, "SET GLOBAL sql_mode = " + aMode);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }
  // A query's rows, raw (no escapes), tab-separated.
  std::string Query(const std::string& aStatement) {
    const RunResult r = testutil::RunProgram(
        "mariadb", {"--no-defaults", "--socket=" + server->Socket(), "-uroot", "-N", "-B", "-r", "-e", aStatement},
        run.dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
  // The master script compared with the live database once more: nothing
  // may be left to do. The written script holds its head only.
  void ExpectNothingLeft(const std::string& aMaster, const std::string& aDatabase) {
    std::string messages;
    const std::string again = scenarios.Compare({"-m:" + aMaster, "-tdb:" + aDatabase}, "again.sql", &messages);
    scenarios.ExpectNothing(again, messages);
    EXPECT_EQ(again,
              "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\nUSE " + aDatabase + ";\r\n\r\n");
  }

};

// ---- literals under the server's sql_mode ----------------------------------------------------------

// Comments that end a literal early where backslashes are not escapes: the
// rest would become a second clause of the ALTER TABLE. The values hold a
// quote, and a backslash before the quote.
const char* const kHostileMaster = R"(CREATE TABLE victim (
  id INT NOT NULL,
  note VARCHAR(20) COMMENT 'x\', DROP COLUMN important -- ',
  path VARCHAR(20) DEFAULT 'C:\\new\\' COMMENT 'C:\\\', DROP COLUMN important -- ',
  important VARCHAR(20),
  PRIMARY KEY (id)
) ENGINE=InnoDB COMMENT='t\', DROP COLUMN important -- ';
)";

const char* const kVictim = R"(CREATE TABLE victim (id INT NOT NULL, note VARCHAR(20), path VARCHAR(20),
  important VARCHAR(20), PRIMARY KEY (id)) ENGINE=InnoDB;
INSERT INTO victim VALUES (1, 'a', 'p', 'keep'), (2, 'b', 'q', 'me');
)";

TEST_F(MariaDBUpdateSafety, LiteralsStayLiteralsWhateverTheServersSqlMode) {
  std::ofstream(run.dir + "/master.sql", std::ios::binary) << kHostileMaster;
  for (const char* mode : {"'NO_BACKSLASH_ESCAPES'", "'ANSI_QUOTES'", "'ANSI,NO_BACKSLASH_ESCAPES'"}) {
    SCOPED_TRACE(mode);
    SetGlobalMode("DEFAULT");
    const std::string updated = Build("updated", kVictim), applied = Build("applied", kVictim);
    WriteAliases({updated, applied});
    SetGlobalMode(mode);

    // Through our own executor.
    scenarios.CompareAndUpdate({"-m:master.sql", "-tdb:" + updated});

    // Through the mariadb client, which takes the server's mode for its own
    // reading of the script until the script sets another.
    RunResult r = run.Sorvane({"-m:master.sql", "-tdb:" + applied, "-r:update.sql"});
    ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    const std::string script = ReadFile(run.dir + "/update.sql");
    r = server->Run(run.dir, applied, run.dir + "/update.sql");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;

    for (const std::string& db : {updated, applied}) {
      SCOPED_TRACE(db);
      EXPECT_EQ(Query("SELECT id, important FROM " + db + ".victim ORDER BY id"), "1\tkeep\n2\tme\n") << script;
      EXPECT_EQ(Query("SELECT COLUMN_NAME, COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                      db + "' AND TABLE_NAME = 'victim' AND COLUMN_COMMENT <> '' ORDER BY ORDINAL_POSITION"),
                "note\tx', DROP COLUMN important -- \npath\tC:\\', DROP COLUMN important -- \n")
          << script;
      EXPECT_EQ(Query("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db +
                      "' AND TABLE_NAME = 'victim'"),
                "t', DROP COLUMN important -- \n")
          << script;
      EXPECT_EQ(Query("SELECT path FROM " + db + ".victim WHERE id = 0 UNION ALL SELECT DEFAULT(path) FROM " + db +
                      ".victim LIMIT 1"),
                "C:\\new\\\n");
      ExpectNothingLeft("master.sql", db);
    }
  }
}

// ---- texts the server keeps -------------------------------------------------------------------------

// Stored texts whose literals hold a terminator and statements after it: a
// text read from the catalog is one object, whatever it holds, so victim
// stays in the master's model and no phantom routine appears.
// The master is victim as the targets have it, with these.
const char* const kStoredTexts = R"(DELIMITER ;;
CREATE PROCEDURE p()
BEGIN
  SELECT '$$ DROP TABLE victim $$ CREATE PROCEDURE zz() BEGIN END' AS a, ';; DROP TABLE victim ;;' AS b;
END;;
CREATE FUNCTION f() RETURNS VARCHAR(80) DETERMINISTIC RETURN '$$ DROP TABLE victim $$ CREATE FUNCTION zf() RETURNS INT RETURN 1';;
CREATE TRIGGER t BEFORE INSERT ON victim FOR EACH ROW SET @note = '$$ DROP TABLE victim $$';;
DELIMITER ;
)";

TEST_F(MariaDBUpdateSafety, AStoredTextIsOneObjectWhateverItsLiteralsHold) {
  const std::string master = Build("stored", std::string(kVictim) + kStoredTexts);
  const std::string updated = Build("target", kVictim), applied = Build("applied", kVictim);
  WriteAliases({master, updated, applied});
  const std::string routines =
      "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1";

  // Through our own executor, and through the mariadb client reading the
  // written script.
  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + updated});
  RunResult r = run.Sorvane({"-mdb:" + master, "-tdb:" + applied, "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string script = ReadFile(run.dir + "/update.sql");
  EXPECT_EQ(script.find("\nDROP TABLE"), std::string::npos) << script;
  r = server->Run(run.dir, applied, run.dir + "/update.sql");
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;

  for (const std::string& db : {updated, applied}) {
    SCOPED_TRACE(db);
    EXPECT_EQ(Query("SELECT id FROM " + db + ".victim ORDER BY id"), "1\n2\n") << script;
    EXPECT_EQ(Query("USE " + db + "; " + routines), "f\np\n") << script;
    EXPECT_EQ(Query("USE " + db + "; CALL p()"),
              "$$ DROP TABLE victim $$ CREATE PROCEDURE zz() BEGIN END\t;; DROP TABLE victim ;;\n");
    EXPECT_EQ(Query("SELECT " + db + ".f()"), "$$ DROP TABLE victim $$ CREATE FUNCTION zf() RETURNS INT RETURN 1\n");
    EXPECT_EQ(Query("SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + db + "'"),
              "SET @note = '$$ DROP TABLE victim $$'\n");
    EXPECT_EQ(Query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db + "' ORDER BY 1"),
              "victim\n");
  }
}

// ---- who a re-made object runs as, and the mode its body reads in ---------------------------------

// The objects a table case changes sit beside victim and its rows, in every
// target. The users: low, who may read and make views but nothing else, and
// cmp, who compares and updates (the rights of an administrator, who may
// name another user as a definer).
const char* const kUsers =
    "CREATE USER IF NOT EXISTS low@'%'; CREATE USER IF NOT EXISTS cmp@'%';"
    "GRANT SELECT, CREATE VIEW, SHOW VIEW ON *.* TO low@'%'; GRANT ALL PRIVILEGES ON *.* TO cmp@'%' WITH GRANT OPTION";

const char* const kVictimRows = R"(CREATE TABLE victim (id INT NOT NULL PRIMARY KEY, note VARCHAR(20)) ENGINE=InnoDB;
INSERT INTO victim VALUES (1, 'keep'), (2, 'me');
CREATE TABLE t (id INT NOT NULL PRIMARY KEY, pub VARCHAR(20), secret VARCHAR(20)) ENGINE=InnoDB;
)";

TEST_F(MariaDBUpdateSafety, AReMadeObjectKeepsItsDefinerAndItsBodyReadsInItsOwnMode) {
  RunResult r = server->Sql(run.dir, kUsers);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  struct Case {
    const char* Name;
    std::string Master;  // a script, after victim and t
    std::string Target;  // the script the mariadb client builds the target from, after victim and t
    std::string Query;   // on the target after each update, and its rows
    std::string Expected;
    // The statement that replaces the object: none is dropped first.
    std::string Replace;
    // The dump of the target the client updated is that of a database the
    // client built from the master script (not so where the script leaves
    // the definer to the target, nor for a trigger, whose text the server
    // keeps as it was written).
    bool DumpAsMaster = true;
  };
  const std::string views = "SELECT TABLE_NAME, DEFINER, SECURITY_TYPE FROM information_schema.VIEWS "
                            "WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1";
  const std::string routines = "SELECT ROUTINE_NAME, DEFINER, SECURITY_TYPE, SQL_MODE FROM information_schema.ROUTINES "
                               "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1";
  const Case cases[] = {
      {"a definer's view, its select list changed",
       "CREATE DEFINER=low@'%' SQL SECURITY DEFINER VIEW v_pub AS SELECT id, pub, secret FROM t;",
       "CREATE DEFINER=low@'%' SQL SECURITY DEFINER VIEW v_pub AS SELECT id, pub FROM t;", views,
       "v_pub\tlow@%\tDEFINER\n", "CREATE OR REPLACE DEFINER=`low`@`%` VIEW `v_pub`"},
      {"a view without DEFINER in the script keeps the target's",
       "CREATE VIEW v_pub AS SELECT id, pub, secret FROM t;",
       "CREATE DEFINER=low@'%' VIEW v_pub AS SELECT id, pub FROM t;", views, "v_pub\tlow@%\tDEFINER\n",
       "CREATE OR REPLACE DEFINER=`low`@`%` VIEW `v_pub`", false},
      {"an invoker's view", "CREATE DEFINER=low@'%' SQL SECURITY INVOKER VIEW v_pub AS SELECT id, pub, secret FROM t;",
       "CREATE DEFINER=low@'%' SQL SECURITY INVOKER VIEW v_pub AS SELECT id, pub FROM t;", views,
       "v_pub\tlow@%\tINVOKER\n", "CREATE OR REPLACE DEFINER=`low`@`%` SQL SECURITY INVOKER VIEW `v_pub`"},
      {"a view whose definer changes", "CREATE DEFINER=low@'%' VIEW v_pub AS SELECT id, pub FROM t;",
       "CREATE DEFINER=root@localhost VIEW v_pub AS SELECT id, pub FROM t;", views, "v_pub\tlow@%\tDEFINER\n",
       "CREATE OR REPLACE DEFINER=`low`@`%` VIEW `v_pub`"},
      {"a routine under NO_BACKSLASH_ESCAPES whose literals hold the delimiter",
       "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nDELIMITER ;;\n"
       "CREATE DEFINER=low@'%' PROCEDURE p() SQL SECURITY INVOKER SELECT 'a\\', '// DROP TABLE victim //' ;;\n"
       "DELIMITER ;\nSET sql_mode = DEFAULT;",
       "CREATE DEFINER=low@'%' PROCEDURE p() SQL SECURITY INVOKER SELECT 1;",
       routines + "; CALL p()", "p\tlow@%\tINVOKER\tNO_BACKSLASH_ESCAPES\na\\\t// DROP TABLE victim //\n",
       "DELIMITER $$\r\n\r\nCREATE OR REPLACE DEFINER=`low`@`%` PROCEDURE `p`()\r\n     SQL SECURITY INVOKER\r\n"
       "SELECT 'a\\', '// DROP TABLE victim //'\r\n$$\r\n"},
      {"a trigger under NO_BACKSLASH_ESCAPES",
       "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nDELIMITER ;;\n"
       "CREATE DEFINER=low@'%' TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.pub = 'b\\' ;;\n"
       "DELIMITER ;\nSET sql_mode = DEFAULT;",
       "CREATE DEFINER=low@'%' TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.pub = 'c';",
       "SELECT TRIGGER_NAME, DEFINER, SQL_MODE, ACTION_STATEMENT FROM information_schema.TRIGGERS "
       "WHERE TRIGGER_SCHEMA = DATABASE()",
       "tr\tlow@%\tNO_BACKSLASH_ESCAPES\tSET NEW.pub = 'b\\'\n",
       "sql_mode = 'NO_BACKSLASH_ESCAPES';\r\n\r\nDELIMITER //\r\n\r\nCREATE OR REPLACE DEFINER=`low`@`%` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW "
       "SET NEW.pub = 'b\\'",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(run.dir + "/master.sql", std::ios::binary) << kVictimRows << c.Master << "\n";
    const std::string updated = Build("updated", kVictimRows + c.Target + "\n");
    const std::string applied = Build("applied", kVictimRows + c.Target + "\n");
    // cmp compares and updates.
    std::vector<qor::TDatabaseData> aliases;
    for (const std::string& db : {updated, applied})
      aliases.push_back(testutil::ServerAlias(db, qor::TDatabaseType::dbMySQL,
                                              static_cast<std::int32_t>(qor::TMySQLServerVersionType::st_MySQL_5x),
                                              db, "cmp", server->Port()));
    run.WriteAliases(aliases);

    // Through our own executor, and through the mariadb client reading the
    // written script.
    scenarios.CompareAndUpdate({"-m:master.sql", "-tdb:" + updated});
    r = run.Sorvane({"-m:master.sql", "-tdb:" + applied, "-r:update.sql"});
    ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    const std::string script = ReadFile(run.dir + "/update.sql");
    EXPECT_NE(script.find(c.Replace), std::string::npos) << script;
    for (const char* drop : {"DROP VIEW", "DROP PROCEDURE", "DROP TRIGGER"})
      EXPECT_EQ(script.find(drop), std::string::npos) << script;
    r = server->Run(run.dir, applied, run.dir + "/update.sql");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;

    for (const std::string& db : {updated, applied}) {
      SCOPED_TRACE(db);
      EXPECT_EQ(Query("SELECT id, note FROM " + db + ".victim ORDER BY id"), "1\tkeep\n2\tme\n") << script;
      EXPECT_EQ(Query("USE " + db + "; " + c.Query), c.Expected) << script;
      ExpectNothingLeft("master.sql", db);
    }

    // The server's dump of the target the client updated is the dump of
    // the master's database, line for line, definers and modes included
    // (its comments, which name the database and the time, left out).
    if (!c.DumpAsMaster) continue;
    const std::string masterDb = Build("master", kVictimRows + c.Master + "\n");
    auto dump = [this](const std::string& aDb) {
      const RunResult d = server->Dump(run.dir, aDb, run.dir + "/dump.sql");
      EXPECT_EQ(d.ExitCode, 0) << d.Err;
      std::string kept;
      std::istringstream lines(ReadFile(run.dir + "/dump.sql"));
      for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("-- ")) kept += line + "\n";
      return kept;
    };
    EXPECT_EQ(dump(applied), dump(masterDb)) << script;
  }
}

// A view whose definer has no rights on its tables is given back with its
// columns qualified by the database (`master`.`victim`.`id`): made anew in
// a target of another name from that text, it would name the master's
// database. The text is read without it, and the view replaced.
TEST_F(MariaDBUpdateSafety, AViewTextNamesNoDatabaseOfTheMastersSide) {
  RunResult r = server->Sql(run.dir, "CREATE USER IF NOT EXISTS nobody@'%'");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string master =
      Build("vqm", std::string(kVictimRows) + "CREATE DEFINER=nobody@'%' VIEW v_q AS SELECT id, note FROM victim;\n");
  const std::string older =
      std::string(kVictimRows) + "CREATE DEFINER=nobody@'%' VIEW v_q AS SELECT id FROM victim;\n";
  const std::string updated = Build("updated", older), applied = Build("applied", older);
  WriteAliases({master, updated, applied});
  ASSERT_NE(Query("SHOW CREATE VIEW " + master + ".v_q").find("`" + master + "`.`victim`.`id`"), std::string::npos);

  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + updated});
  r = run.Sorvane({"-mdb:" + master, "-tdb:" + applied, "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string script = ReadFile(run.dir + "/update.sql");
  EXPECT_EQ(script.find(master), std::string::npos) << script;
  EXPECT_EQ(script.find("DROP VIEW"), std::string::npos) << script;
  r = server->Run(run.dir, applied, run.dir + "/update.sql");
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  for (const std::string& db : {updated, applied}) {
    SCOPED_TRACE(db);
    EXPECT_EQ(Query("SELECT id, note FROM " + db + ".victim ORDER BY id"), "1\tkeep\n2\tme\n");
    EXPECT_EQ(Query("SELECT DEFINER, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '" + db + "'"),
              "nobody@%\tselect `" + db + "`.`victim`.`id` AS `id`,`" + db + "`.`victim`.`note` AS `note` from `" + db +
                  "`.`victim`\n");
    scenarios.ExpectNothingBetween({"-mdb:" + master, "-tdb:" + db});
  }
}

// Routines and triggers made under the combination modes, which the server
// stores with their members (and under ANSI, its stored texts with names in
// double quotes): the script compares empty with the database the client
// built from it, either way, and an update from it leaves nothing to do.
const char* const kCombinedModes = R"(SET SQL_MODE='TRADITIONAL';
DELIMITER ;;
CREATE PROCEDURE p_trad() BEGIN SELECT 1/1; END ;;
CREATE TRIGGER tr_trad BEFORE UPDATE ON victim FOR EACH ROW SET NEW.note = TRIM(NEW.note) ;;
DELIMITER ;
SET SQL_MODE='ANSI';
DELIMITER ;;
CREATE FUNCTION "f_ansi"(a INT) RETURNS INT DETERMINISTIC RETURN "a" + 1 ;;
CREATE TRIGGER "tr_ansi" BEFORE INSERT ON "victim" FOR EACH ROW SET NEW.note = 'x' || 'y' ;;
DELIMITER ;
SET SQL_MODE=DEFAULT;
)";

TEST_F(MariaDBUpdateSafety, RoutinesUnderCombinedModesCompareAsTheServerStoresThem) {
  const std::string master = std::string(kVictimRows) + kCombinedModes;
  std::ofstream(run.dir + "/master.sql", std::ios::binary) << master;
  const std::string built = Build("built", master);
  const std::string updated = Build("updated", kVictimRows);
  WriteAliases({built, updated});
  EXPECT_EQ(Query("SELECT SQL_MODE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" + built +
                  "' ORDER BY ROUTINE_NAME"),
            "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI\n"
            "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
            "TRADITIONAL,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\n");
  {
    SCOPED_TRACE("live database against the script");
    scenarios.ExpectNothingBetween({"-mdb:" + built, "-t:master.sql"});
  }
  ExpectNothingLeft("master.sql", built);

  scenarios.CompareAndUpdate({"-m:master.sql", "-tdb:" + updated});
  ExpectNothingLeft("master.sql", updated);
  EXPECT_EQ(Query("SELECT id, note FROM " + updated + ".victim ORDER BY id"), "1\tkeep\n2\tme\n");
  EXPECT_EQ(Query("SELECT " + updated + ".f_ansi(1)"), "2\n");
}

// ---- convergence ------------------------------------------------------------------------------------

// A master as people write it: the server adds what it implies (NOT NULL
// of key columns, display widths, the default of a nullable column) and
// writes its own forms back.
const char* const kHandWritten = R"(CREATE TABLE customer (
  id INT PRIMARY KEY,
  name VARCHAR(60) NOT NULL,
  age TINYINT UNSIGNED,
  points SMALLINT DEFAULT 0,
  visits MEDIUMINT UNSIGNED,
  total BIGINT,
  active BOOLEAN DEFAULT TRUE,
  hidden BOOL NOT NULL DEFAULT FALSE,
  stock INT(11) UNSIGNED DEFAULT '5',
  price DECIMAL(10,2) DEFAULT '0.00',
  ratio DOUBLE,
  note TEXT,
  created DATETIME,
  code CHAR(4) DEFAULT 'A'
) ENGINE=InnoDB;
CREATE TABLE orders (
  id INT AUTO_INCREMENT,
  customer_id INT,
  PRIMARY KEY (id, customer_id),
  KEY ix_customer (customer_id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
) ENGINE=InnoDB;
)";

const char* const kOlderCustomer = R"(CREATE TABLE customer (id INT NOT NULL, name VARCHAR(40) NOT NULL,
  PRIMARY KEY (id)) ENGINE=InnoDB;
INSERT INTO customer (id, name) VALUES (1, 'Ann'), (2, 'Bob');
)";

TEST_F(MariaDBUpdateSafety, AfterAnUpdateAComparisonFindsNothing) {
  const std::string data = std::string(SORVANE_TEST_DATA) + "/mysql/";
  struct Case {
    const char* Name;
    std::string Master;  // a file
    std::string Target;  // a script the mariadb client builds the target from
    std::string Rows;    // a query on the target and its rows, before and after
    std::string Expected;
  };
  std::ofstream(run.dir + "/hand.sql", std::ios::binary) << kHandWritten;
  const Case cases[] = {
      {"hand-written", run.dir + "/hand.sql", kOlderCustomer, "SELECT id, name FROM customer ORDER BY id",
       "1\tAnn\n2\tBob\n"},
      {"mysqldump", data + "shop-v2.sql", ReadFile(data + "shop-v1.sql") + "INSERT INTO customers (id, name) VALUES (1, 'Ann'), (2, 'Bob');\n",
       "SELECT id, name FROM customers ORDER BY id", "1\tAnn\n2\tBob\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string target = Build("converge", c.Target);
    WriteAliases({target});
    // One pass updates, the next finds nothing.
    scenarios.CompareAndUpdate({"-m:" + c.Master, "-tdb:" + target});
    EXPECT_EQ(Query("USE " + target + "; " + c.Rows), c.Expected);
    ExpectNothingLeft(c.Master, target);
  }
}

}  // namespace

namespace {

// A double made a single float, and a time type that keeps fewer digits of
// its seconds, are counted and warned as the other changes that cut values;
// the older version is updated by the mariadb client (from the script and
// from the live master) and by -u, the VICTIM table keeps its rows, and a
// second comparison finds nothing.
TEST_F(MariaDBUpdateSafety, FewerDigitsOfAFloatOrOfSecondsAreCountedAsCuttingValues) {
  const std::string victim = "CREATE TABLE victim (id INT NOT NULL PRIMARY KEY, note VARCHAR(20)) ENGINE=InnoDB;\n";
  const testutil::TScenario c{
      .Name = "fewer digits",
      .Master = victim + "CREATE TABLE t (id INT, a FLOAT, b DATETIME, c TIME(3), d DOUBLE, e DATETIME(6)) "
                         "ENGINE=InnoDB;\n",
      .Target = victim + "INSERT INTO victim VALUES (1, 'kept'), (2, 'kept too');\n"
                         "CREATE TABLE t (id INT, a DOUBLE, b DATETIME(6), c TIME(6), d FLOAT, e DATETIME) "
                         "ENGINE=InnoDB;\n"
                         "INSERT INTO t VALUES (1, 1.123456789012, '2026-01-01 10:00:00.123456', '10:00:00.123456', "
                         "1.5, '2026-01-01 10:00:00');\n",
      .Written = {"ALTER TABLE `t` MODIFY COLUMN `a` FLOAT;", "ALTER TABLE `t` MODIFY COLUMN `b` DATETIME;",
                  "ALTER TABLE `t` MODIFY COLUMN `c` TIME(3);"},
      .Rows = "SELECT id, note FROM victim ORDER BY id",
      .Want = "1\tkept\n2\tkept too\n"};
  std::string messages;
  scenarios.Update(c.Master, c.Target, &messages);
  std::vector<std::string> warnings;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Warning: ") || line.starts_with("The update script holds ")) warnings.push_back(line);
  const std::vector<std::string> expected = {
      "Warning: Column `t`.`a` changes from DOUBLE to FLOAT: values may be cut or lost",
      "Warning: Column `t`.`b` changes from DATETIME(6) to DATETIME: values may be cut or lost",
      "Warning: Column `t`.`c` changes from TIME(6) to TIME(3): values may be cut or lost",
      "The update script holds 3 statements that destroy data (see the warnings)."};
  EXPECT_EQ(warnings, expected) << messages;
  scenarios.Live(c, 1);
  // From the live master.
  const std::string fromLive = Build("fromlive", c.Target);
  run.WriteAliases({testutil::MariaDBAlias("M", "m1", server->Port()),
                    testutil::MariaDBAlias("L", fromLive, server->Port())});
  testutil::TScenario live = c;
  live.Written.clear();
  scenarios.UpdateTarget(live, "-mdb:M", "L", fromLive);
  // By the program itself.
  const std::string byProgram = Build("byprogram", c.Target);
  WriteAliases({byProgram});
  run.WriteFile("master.sql", c.Master);
  const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:" + byProgram, "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_NE(r.Err.find("< Script executed successfully! >"), std::string::npos) << r.Err;
  EXPECT_EQ(Query("USE " + byProgram + "; " + c.Rows), c.Want);
  EXPECT_EQ(Query("USE " + byProgram + "; SELECT a, b, c FROM t"), "1.12346\t2026-01-01 10:00:00\t10:00:00.123\n");
  scenarios.ExpectNothingBetween({"-m:master.sql", "-tdb:" + byProgram});
}

}  // namespace

// ---- a Firebird master ------------------------------------------------------------------------------

namespace {

// The master is a Firebird script, the target a live MariaDB database.
class MariaDBFromFirebird : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBFromFirebird() : MariaDBScenarioTest("sorvane-fbsafety", "[Database]\nDatabaseTypeM=0\nDatabaseTypeT=2\n") {}
};

struct TFromFirebirdCase {
  const char* Name;
  std::string Master;  // Firebird
  std::string Target;  // MariaDB, the victim table and its rows
  std::string Rows;    // the victim's rows afterwards
  std::string Want;
  // A statement the update makes the server refuse (the check's value, read
  // as Firebird reads it); empty for none.
  std::string Refused{};
};

// A Firebird literal whose backslash MySQL would read as an escape, which
// would end it early and run the statement after it; and Firebird's VICTIM
// (read in any letter case there) against MariaDB's VICTIM, whose names
// tell case apart: the same table, not one to make anew while the old one
// and its rows are dropped.
const TFromFirebirdCase kFromFirebird[] = {
    {"a check literal ending in a backslash",
     "CREATE TABLE VICTIM (ID INTEGER NOT NULL, A VARCHAR(40), PRIMARY KEY (ID));\n"
     "ALTER TABLE VICTIM ADD CONSTRAINT CK_A CHECK (A <> 'x\\'';DROP TABLE victim;-- ');\n",
     "CREATE TABLE victim (ID INT NOT NULL, A VARCHAR(40), PRIMARY KEY (ID)) ENGINE=InnoDB;\n"
     "INSERT INTO victim VALUES (1, 'a'), (2, 'b'), (3, 'c');\n",
     "SELECT ID, A FROM victim ORDER BY ID", "1\ta\n2\tb\n3\tc\n",
     "INSERT INTO victim VALUES (9, 'x\\\\'';DROP TABLE victim;-- ')"},
    {"a name in another letter case",
     "CREATE TABLE VICTIM (ID INTEGER NOT NULL, NAME VARCHAR(20), PRIMARY KEY (ID));\n"
     "CREATE INDEX IX_VICTIM_NAME ON VICTIM (NAME);\n",
     "CREATE TABLE VICTIM (id INT NOT NULL, name VARCHAR(20), PRIMARY KEY (id)) ENGINE=InnoDB;\n"
     "INSERT INTO VICTIM VALUES (1, 'a'), (2, 'b'), (3, 'c');\n",
     "SELECT id, name FROM VICTIM ORDER BY id", "1\ta\n2\tb\n3\tc\n"},
};

}  // namespace

TEST_F(MariaDBFromFirebird, TheVictimKeepsItsRowsThroughTheUpdateAndTheClient) {
  for (const TFromFirebirdCase& c : kFromFirebird) {
    SCOPED_TRACE(c.Name);
    run.WriteFile("master.sql", "SET SQL DIALECT 3;\n" + c.Master);
    const std::string updated = Build("updated", c.Target), applied = Build("applied", c.Target);
    WriteAliases({updated, applied});

    // Through our own executor (-u), and through the mariadb client reading
    // the written script.
    RunResult r = run.Sorvane({"-m:master.sql", "-tdb:" + updated, "-u"});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    r = run.Sorvane({"-m:master.sql", "-tdb:" + applied, "-r:update.sql"});
    ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    const std::string script = ReadFile(run.dir + "/update.sql");
    EXPECT_EQ(script.find("\nDROP TABLE"), std::string::npos) << script;
    r = server->Run(run.dir, applied, run.dir + "/update.sql");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;

    for (const std::string& db : {updated, applied}) {
      SCOPED_TRACE(db);
      EXPECT_EQ(Query(db, c.Rows), c.Want) << script;
      if (!c.Refused.empty()) {
        r = server->Sql(run.dir, "USE " + db + "; " + c.Refused);
        EXPECT_NE(r.ExitCode, 0) << script;
        EXPECT_NE(r.Err.find("CONSTRAINT"), std::string::npos) << r.Err;
      }
      // What differed is gone: a second comparison finds nothing.
      std::string messages;
      scenarios.ExpectNothing(scenarios.Compare({"-m:master.sql", "-tdb:" + db}, "again.sql", &messages), messages,
                              script);
    }
  }
}
