// Compare & Update from the command line against real databases: aliases
// written into the alias file, `sorvane -mdb:M -tdb:T -u` makes T match M
// and a second run finds nothing (MariaDB, Firebird, PostgreSQL); a failing statement, Break on error and
// the repetition of passes; the record of the executed scripts (-r with -u);
// the compare log file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mariadb_harness.h"
#include "postgres_harness.h"
#include "SorvaneRun.h"
#include "vxCmdLineRun.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorUtils.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"

namespace {

namespace fs = std::filesystem;
using testutil::Occurrences;
using testutil::RunResult;

// ---- MariaDB ---------------------------------------------------------------------------------------

const char* const kSorvaneUpdateMaster = R"(CREATE TABLE customer (id INT NOT NULL, name VARCHAR(60) NOT NULL, email VARCHAR(80),
  PRIMARY KEY (id), UNIQUE KEY uq_email (email)) ENGINE=InnoDB;
CREATE TABLE orders (id INT NOT NULL, customer_id INT NOT NULL, placed DATETIME,
  PRIMARY KEY (id), KEY ix_customer (customer_id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)) ENGINE=InnoDB;
CREATE ALGORITHM=UNDEFINED VIEW v_customer AS select `customer`.`id` AS `id`,`customer`.`name` AS `name` from `customer`;
)";

// An older state: a column shorter and one missing, a table the master
// dropped, no orders, no view; its rows must survive the update.
const char* const kSorvaneUpdateTarget = R"(CREATE TABLE customer (id INT NOT NULL, name VARCHAR(40) NOT NULL,
  PRIMARY KEY (id)) ENGINE=InnoDB;
CREATE TABLE old_log (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;
INSERT INTO customer (id, name) VALUES (1, 'Ann'), (2, 'Bob');
)";

class MariaDBUpdate : public testutil::MariaDBSorvaneTest {
 protected:
  MariaDBUpdate() : MariaDBSorvaneTest("sorvane-myupdate") {}

  qor::TDatabaseData Alias(const std::string& aAlias, const std::string& aDatabase) const {
    return testutil::MariaDBAlias(aAlias, aDatabase, server->Port());
  }
  std::string Query(const std::string& aStatement) {
    const RunResult r = testutil::RunProgram(
        "mariadb", {"--no-defaults", "--socket=" + server->Socket(), "-uroot", "-N", "-B", "-e", aStatement}, run.dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
};

TEST_F(MariaDBUpdate, CompareAndUpdateMakesTheTargetMatchAndASecondRunFindsNothing) {
  const std::string master = Build("master", kSorvaneUpdateMaster), target = Build("target", kSorvaneUpdateTarget);
  run.WriteAliases({Alias("M", master), Alias("T", target)});
  run.WriteSettings("[Common]\nLogFileNameCmp=" + run.dir + "/compare.log\n[Database]\nDatabaseTypeM=0\nDatabaseTypeT=0\n");

  const RunResult first = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(first.ExitCode, qor::ceCompared) << first.Err;
  EXPECT_NE(first.Err.find("Extracting target database metadata: \"" + target + "\"."), std::string::npos) << first.Err;
  EXPECT_NE(first.Err.find("Comparing: Need Update Target-DB..."), std::string::npos) << first.Err;
  // Pass 1 updates, pass 2 compares again, finds nothing and stops.
  EXPECT_EQ(Occurrences(first.Err, "< Comparing databases... >"), 2) << first.Err;
  EXPECT_NE(first.Err.find("Comparing: No differences encountered..."), std::string::npos) << first.Err;
  EXPECT_EQ(first.Err.find("Error:"), std::string::npos) << first.Err;
  // One script ran, and says so once.
  EXPECT_EQ(Occurrences(first.Err, "< Script executed successfully! >"), 1) << first.Err;
  // Compare & Update writes no result file.
  EXPECT_FALSE(fs::exists(run.dir + "/Result.SQL"));

  // The target now has the master's structure and kept its rows.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM " + target + ".customer"), "2\n");
  EXPECT_EQ(Query("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" + target +
                  "' AND TABLE_NAME='customer' AND COLUMN_NAME='name'"),
            "60\n");
  EXPECT_EQ(Query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + target +
                  "' ORDER BY TABLE_NAME"),
            "customer\norders\nv_customer\n");

  const RunResult second = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  EXPECT_EQ(Occurrences(second.Err, "< Comparing databases... >"), 1) << second.Err;
  EXPECT_NE(second.Err.find("Comparing: No differences encountered..."), std::string::npos) << second.Err;
  EXPECT_EQ(second.Err.find("Need Update"), std::string::npos) << second.Err;

  // The log file holds the runs' lines: the file's stamp and mark, then the
  // log writer's own date and time, then the text.
  const std::string log = testutil::ReadFile(run.dir + "/compare.log");
  const std::regex line(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\(I\)  \d\d/\d\d/\d{4} \d\d:\d\d:\d\d (.*)\r)");
  std::istringstream lines(log);
  int count = 0, noDifferences = 0;
  for (std::string l; std::getline(lines, l); ++count) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    if (m[1] == "Comparing: No differences encountered...") ++noDifferences;
  }
  EXPECT_EQ(noDifferences, 2);  // the first run's second pass and the second run
  EXPECT_EQ(count, Occurrences(first.Err + second.Err, "\n")) << "every log line of both runs";

  // The window's inputs are the user's: a batch run stores none of them
  // (the aliases, the sources, the script types).
  const std::string ini = run.Settings();
  for (const char* value : {"MasterAlias=", "TargetAlias=", "ExtractFrom_M=", "ExtractFrom_T="})
    EXPECT_EQ(ini.find(value), std::string::npos) << value << "\n" << ini;
}

TEST_F(MariaDBUpdate, AFailingStatementGivesExitOneAndItsErrorAndBreakOnErrorStopsTheRun) {
  // The master makes e-mail addresses unique and adds a column; the target
  // holds two rows with one address, so adding the key fails on the server.
  const std::string master = Build("master", R"(CREATE TABLE customer (id INT NOT NULL PRIMARY KEY,
  email VARCHAR(80), UNIQUE KEY uq_email (email), phone VARCHAR(20)) ENGINE=InnoDB;
CREATE TABLE note (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;
)");
  const std::string script = R"(CREATE TABLE customer (id INT NOT NULL PRIMARY KEY, email VARCHAR(80)) ENGINE=InnoDB;
INSERT INTO customer VALUES (1, 'a@x'), (2, 'a@x');
)";
  const std::string ignoring = Build("target", script), breaking = Build("target", script);
  run.WriteAliases({Alias("M", master), Alias("Ignore", ignoring), Alias("Break", breaking)});

  // Batch mode stops at the first failing statement whatever Break on error
  // the window stored: the one pass ends there, and the log names what ran
  // before it and stays (MariaDB's DDL is not transactional).
  run.WriteSettings("[Compare]\nRepeatCompareUpdate=1\nRepeatCount=3\n[Common]\nBreakOnError=0\n");
  RunResult r = run.Sorvane({"-mdb:M", "-tdb:Ignore", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("Error: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Duplicate entry"), std::string::npos) << r.Err;
  EXPECT_EQ(Occurrences(r.Err, "Updating target database..."), 1) << r.Err;
  EXPECT_NE(r.Err.find("< Break on Error! >"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("< Executed before the failure, and kept by the target: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("\n  note: create\n"), std::string::npos) << r.Err;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + ignoring +
                  "' AND TABLE_NAME='note'"),
            "1\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" + ignoring +
                  "' AND COLUMN_NAME='phone'"),
            "1\n");

  // Break on error, stored as the window stores it, reaches the MySQL
  // executor that the comparison chooses after the setting was applied:
  // the run stops at the failing statement and no further pass runs.
  run.WriteSettings("[Compare]\nRepeatCompareUpdate=1\nRepeatCount=3\n[Common]\nBreakOnError=1\n");
  r = run.Sorvane({"-mdb:M", "-tdb:Break", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("Duplicate entry"), std::string::npos) << r.Err;
  EXPECT_EQ(Occurrences(r.Err, "Updating target database..."), 1) << r.Err;
  EXPECT_NE(r.Err.find("< Break on Error! >"), std::string::npos) << r.Err;

  // Repetition off: one pass, whatever it executed.
  run.WriteSettings("[Compare]\nRepeatCompareUpdate=0\nRepeatCount=3\n[Common]\nBreakOnError=0\n");
  r = run.Sorvane({"-mdb:M", "-tdb:Ignore", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_EQ(Occurrences(r.Err, "Updating target database..."), 1) << r.Err;
  // The setting the window stored stays as it was.
  EXPECT_NE(run.Settings().find("BreakOnError=0"), std::string::npos) << run.Settings();
}

TEST_F(MariaDBUpdate, ATargetThatCannotBeReadIsNeverUpdated) {
  const std::string master = Build("master", kSorvaneUpdateMaster);
  // The target database does not exist: its extraction fails, nothing is
  // compared and nothing executed.
  run.WriteAliases({Alias("M", master), Alias("T", "missing_" + std::to_string(::getpid()))});
  const RunResult r = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("Error: "), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("< Comparing databases... >"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Updating target database..."), std::string::npos) << r.Err;
}

TEST_F(MariaDBUpdate, AProfileComparesAndUpdatesItsLiveTargetWithoutAWindow) {
  // The profile's master is a script, its target a live database; the
  // profile leaves views out and excludes one table.
  const std::string target = Build("target", kSorvaneUpdateTarget);
  std::ofstream(run.dir + "/master.sql") << kSorvaneUpdateMaster << "CREATE TABLE audit (id INT NOT NULL PRIMARY KEY);\n";
  qor::TProfileData profile;
  profile.ProfileName = "nightly";
  profile.MasterDB.SetDatabaseType(qor::TDatabaseType::dbMySQL);
  profile.MasterDB.InternalServerVersion = static_cast<std::int32_t>(qor::TMySQLServerVersionType::st_MySQL_5x);
  profile.MasterDB.ExtractFromScript = true;
  profile.MasterDB.ScriptFileName = run.dir + "/master.sql";
  profile.TargetDB = Alias("T", target);
  profile.CompareObjects = qor::TCmpObjSetType::All();
  profile.CompareObjects.Erase(qor::TCmpObjType::coView);
  auto exclude = std::make_unique<qor::TCompCfgItem>();
  exclude->ItemType = qor::TCompCfgType::cfcExcludeObject;
  exclude->ObjType = qor::TDbObject::dboTable;
  exclude->Obj1 = "audit";
  profile.AddCompCfgItem(std::move(exclude));

  std::vector<std::string> log;
  qor::LogNextLineProc = [&log](const std::string& l) { log.push_back(l); };
  qor::TIniSettings settings(run.dir + "/none.ini");
  qor::tqorConfig config(&settings);
  struct : qor::TSideInputs, qor::TCompareWindow {
    qor::TSideInput MasterSide() const override { return {}; }
    qor::TSideInput TargetSide() const override { return {}; }
    std::string ResultFileName() const override { return {}; }
  } window;
  {
    qor::TqorDataMod dataMod(&window, nullptr, nullptr, &config);
    qor::TCompareCommands commands(dataMod, window, window, config);
    EXPECT_TRUE(commands.CmdProfileCompareUpdateExecute(&profile)) << qor::JoinLines(log, "\n");
    EXPECT_EQ(commands.PassCount(), 2);
    EXPECT_EQ(dataMod.OutcomeLine(), "Comparing: No differences encountered...");
    EXPECT_TRUE(commands.CmdProfileCompareUpdateExecute(&profile));
    EXPECT_EQ(commands.PassCount(), 1);
  }
  qor::LogNextLineProc = nullptr;
  EXPECT_EQ(Query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + target +
                  "' ORDER BY TABLE_NAME"),
            "customer\norders\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM " + target + ".customer"), "2\n");
}

// ---- Firebird 3, embedded ---------------------------------------------------------------------------

// Tables with keys, an index, a generator and a view.
const char* const kFbMaster = R"(CREATE GENERATOR G_CUSTOMER;
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(60) NOT NULL, EMAIL VARCHAR(80),
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID), CONSTRAINT UQ_CUSTOMER_EMAIL UNIQUE (EMAIL));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER NOT NULL, PLACED TIMESTAMP,
  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID));
CREATE INDEX IX_ORDERS_PLACED ON ORDERS (PLACED);
CREATE VIEW V_CUSTOMER (ID, NAME) AS SELECT ID, NAME FROM CUSTOMER;
)";

// An older state: a column shorter and one missing, a table the master
// dropped; its rows must survive the update.
const char* const kFbTarget = R"(CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40) NOT NULL,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));
CREATE TABLE OLD_LOG (ID INTEGER NOT NULL);
INSERT INTO CUSTOMER (ID, NAME) VALUES (1, 'Ann');
INSERT INTO CUSTOMER (ID, NAME) VALUES (2, 'Bob');
)";

class FirebirdUpdate : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdUpdate() : FirebirdSorvaneTest("sorvane-fbupdate") {}

  // A database of that file name built by isql from aScript.
  std::string Build(const std::string& aFile, const std::string& aScript) {
    const std::string db = run.dir + "/" + aFile;
    std::ofstream(run.dir + "/" + aFile + ".sql", std::ios::binary)
        << "CREATE DATABASE '" << db << "' USER 'SYSDBA';\n" << aScript << "\nCOMMIT;\n";
    const RunResult r = Isql({"-q", "-bail", "-i", aFile + ".sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return db;
  }
  static qor::TDatabaseData Alias(const std::string& aAlias, const std::string& aDatabase) {
    return testutil::FirebirdAlias(aAlias, aDatabase);
  }
  std::string Query(const std::string& aDatabase, const std::string& aSelect) {
    std::ofstream(run.dir + "/query.sql") << "SET LIST ON;\n" << aSelect << ";\n";
    const RunResult r = Isql({"-q", "-user", "SYSDBA", "-i", "query.sql", aDatabase});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
  // The user tables and views of a database, one name a line.
  std::string Relations(const std::string& aDatabase) {
    std::ofstream(run.dir + "/query.sql")
        << "SET HEADING OFF;\nSELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
           "ORDER BY 1;\n";
    const RunResult r = Isql({"-q", "-user", "SYSDBA", "-i", "query.sql", aDatabase});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::string names;
    std::istringstream lines(r.Out);
    for (std::string l; std::getline(lines, l);)
      if (!qor::Trim(l).empty()) names += qor::Trim(l) + "\n";
    return names;
  }
};

TEST_F(FirebirdUpdate, CompareAndUpdateMakesTheTargetMatchTheMasterDatabaseAndThenTheMasterScript) {
  const std::string master = Build("master.fdb", kFbMaster), target = Build("target.fdb", kFbTarget);
  run.WriteAliases({Alias("M", master), Alias("T", target)});

  const RunResult first = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(first.ExitCode, qor::ceCompared) << first.Err;
  EXPECT_NE(first.Err.find("Comparing: Need Update Target-DB (" + target + ")"), std::string::npos) << first.Err;
  EXPECT_EQ(first.Err.find("Error:"), std::string::npos) << first.Err;
  EXPECT_EQ(Relations(target), "CUSTOMER\nORDERS\nV_CUSTOMER\n");
  EXPECT_NE(Query(target, "SELECT COUNT(*) AS N FROM CUSTOMER").find("2"), std::string::npos);

  const RunResult second = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  EXPECT_NE(second.Err.find("Comparing: No differences encountered..."), std::string::npos) << second.Err;
  EXPECT_EQ(second.Err.find("Need Update"), std::string::npos) << second.Err;

  // From the master's script: a second target in the older state.
  const std::string again = Build("again.fdb", kFbTarget);
  run.WriteAliases({Alias("M", master), Alias("T", again)});
  std::ofstream(run.dir + "/master.sql") << kFbMaster;
  const RunResult fromScript = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(fromScript.ExitCode, qor::ceCompared) << fromScript.Err;
  EXPECT_EQ(fromScript.Err.find("Error:"), std::string::npos) << fromScript.Err;
  EXPECT_EQ(Relations(again), "CUSTOMER\nORDERS\nV_CUSTOMER\n");
  const RunResult secondFromScript = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(secondFromScript.ExitCode, qor::ceCompared) << secondFromScript.Err;
  if (secondFromScript.Err.find("Comparing: No differences encountered...") == std::string::npos) {
    run.Sorvane({"-m:master.sql", "-tdb:T", "-r:left.sql"});
    ADD_FAILURE() << "left to update:\n" << testutil::ReadFile(run.dir + "/left.sql");
  }
}

TEST_F(FirebirdUpdate, AFailingStatementGivesExitOneAndTheServersError) {
  // Two customers share one e-mail address: the master's unique key
  // cannot be added to the target.
  const std::string master = Build("master.fdb", kFbMaster);
  const std::string target = Build("target.fdb", R"(CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(60) NOT NULL,
  EMAIL VARCHAR(80), CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));
INSERT INTO CUSTOMER VALUES (1, 'Ann', 'a@x');
INSERT INTO CUSTOMER VALUES (2, 'Bob', 'a@x');
)");
  run.WriteAliases({Alias("M", master), Alias("T", target)});
  run.WriteSettings("[Compare]\nRepeatCompareUpdate=0\n");
  const RunResult r = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("Error: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("UQ_CUSTOMER_EMAIL"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("< Script executed: 1 errors... >"), std::string::npos) << r.Err;
  // The run stopped there; what ran before it stays, and the log names it.
  EXPECT_NE(r.Err.find("< Break on Error! >"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("< Executed before the failure, and kept by the target: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("\n  ORDERS: create\n"), std::string::npos) << r.Err;
  EXPECT_EQ(Relations(target), "CUSTOMER\nORDERS\nV_CUSTOMER\n");
}


// ---- PostgreSQL ------------------------------------------------------------------------------------

// Sequences, serial and identity columns, keys, an index, a view, a rule,
// functions of which one calls the other, and a trigger.
const char* const kSorvaneUpdatePgMaster = R"(CREATE SCHEMA shop;
CREATE SEQUENCE shop.invoice_no START WITH 1000 CACHE 5;
CREATE TABLE shop.customer (id serial PRIMARY KEY, name character varying(60) NOT NULL, email text UNIQUE);
CREATE TABLE shop.orders (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  customer_id integer NOT NULL REFERENCES shop.customer (id) ON DELETE CASCADE,
  total numeric(12,2) DEFAULT 0 NOT NULL CHECK (total >= 0), placed date DEFAULT CURRENT_DATE);
CREATE INDEX ix_orders_placed ON shop.orders (placed DESC);
CREATE INDEX ix_customer_name ON shop.customer (lower((name)::text));
CREATE VIEW shop.v_customer AS SELECT id, name FROM shop.customer;
CREATE TABLE shop.audit (what text);
CREATE RULE keep_audit AS ON DELETE TO shop.audit DO INSTEAD NOTHING;
CREATE FUNCTION shop.tax(amount numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN round(amount * 0.2, 2);
END
$$;
CREATE FUNCTION shop.gross(amount numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN amount + shop.tax(amount);
END
$$;
CREATE FUNCTION shop.log_order() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO shop.audit (what) VALUES ('order ' || NEW.id);
  RETURN NEW;
END
$$;
CREATE TRIGGER orders_log AFTER INSERT ON shop.orders FOR EACH ROW EXECUTE FUNCTION shop.log_order();
)";

// An older state: the view's column shorter (its type changes under the
// view), the tax function of another result type that the gross function
// calls, a table the master dropped; its rows must survive the update.
const char* const kSorvaneUpdatePgTarget = R"(CREATE SCHEMA shop;
CREATE TABLE shop.customer (id serial PRIMARY KEY, name character varying(20) NOT NULL);
CREATE VIEW shop.v_customer AS SELECT id, name FROM shop.customer;
CREATE TABLE shop.old_log (id integer);
CREATE FUNCTION shop.tax(amount integer) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN amount / 5;
END
$$;
CREATE FUNCTION shop.gross(amount integer) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN amount + shop.tax(amount);
END
$$;
INSERT INTO shop.customer (name) VALUES ('Ann'), ('Bob');
)";

class PostgresUpdate : public testutil::PostgresSorvaneTest {
 protected:
  PostgresUpdate() : PostgresSorvaneTest("sorvane-pgupdate") {}
};

TEST_F(PostgresUpdate, CompareAndUpdateMakesTheTargetMatchAndASecondRunFindsNothing) {
  Build("master", kSorvaneUpdatePgMaster);
  Build("target", kSorvaneUpdatePgTarget);
  run.WriteAliases({Alias("M", "master"), Alias("T", "target")});

  const RunResult first = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(first.ExitCode, qor::ceCompared) << first.Err;
  EXPECT_NE(first.Err.find("Comparing: Need Update Target-DB"), std::string::npos) << first.Err;
  EXPECT_EQ(first.Err.find("Error:"), std::string::npos) << first.Err;
  // The column's type changed under its view, the function that the other
  // calls changed its result: both in this one run.
  EXPECT_EQ(Query("target", "select character_maximum_length from information_schema.columns "
                            "where table_name = 'customer' and column_name = 'name'"),
            "60\n");
  EXPECT_EQ(Query("target", "select shop.gross(10)"), "12.00\n");
  EXPECT_EQ(Query("target", "select count(*) from shop.customer"), "2\n");
  EXPECT_EQ(Query("target", "select string_agg(tablename, ',' order by tablename) from pg_tables "
                            "where schemaname = 'shop'"),
            "audit,customer,orders\n");

  const RunResult second = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  if (second.Err.find("Comparing: No differences encountered...") == std::string::npos) {
    run.Sorvane({"-mdb:M", "-tdb:T", "-r:left.sql"});
    ADD_FAILURE() << "left to update:\n" << testutil::ReadFile(run.dir + "/left.sql") << "\nfirst run:\n" << first.Err;
  }
}

// With -u the result file of -r is the record of what ran: the script each
// pass executed, the first exactly the update script a comparison writes,
// written before it runs. A record that cannot be written runs nothing.
TEST_F(PostgresUpdate, CompareAndUpdateRecordsTheScriptsItExecutesInTheResultFile) {
  Build("master", "CREATE TABLE t (id integer PRIMARY KEY, name varchar(40));\n");
  Build("target", "CREATE TABLE t (id integer PRIMARY KEY);\nINSERT INTO t VALUES (1);\n");
  run.WriteAliases({Alias("M", "master"), Alias("T", "target")});

  RunResult r = run.Sorvane({"-mdb:M", "-tdb:T", "-r:" + run.dir + "/none/done.sql", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("could not be recorded"), std::string::npos) << r.Err;
  EXPECT_EQ(Query("target", "select count(*) from information_schema.columns where table_name = 't'"), "1\n");

  r = run.Sorvane({"-mdb:M", "-tdb:T", "-r:plan.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string plan = testutil::ReadFile(run.dir + "/plan.sql");
  ASSERT_NE(plan.find("ALTER TABLE"), std::string::npos) << plan;

  r = run.Sorvane({"-mdb:M", "-tdb:T", "-r:done.sql", "-u"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(Query("target", "select count(*) from information_schema.columns where table_name = 't'"), "2\n");
  const std::string done = testutil::ReadFile(run.dir + "/done.sql");
  // Pass 1 ran the plan; pass 2 compared again, found nothing and ran
  // nothing: the record is the plan alone.
  EXPECT_EQ(done, plan);
  struct stat sb {};
  ASSERT_EQ(::stat((run.dir + "/done.sql").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
}

// A database whose sessions read backslashes as escapes: the master's
// comment, which holds a backslash and quotes, must reach the target as one
// statement of exactly that value, both through our own run and through
// the script file that psql runs.
TEST_F(PostgresUpdate, ALiteralWithABackslashRunsNoSecondStatementWhereTheServerReadsEscapes) {
  const std::string value = "x\\'; DROP TABLE public.victim; --";
  const std::string schema =
      "CREATE TABLE public.t (id integer);\n"
      "CREATE TABLE public.victim (id integer);\n";
  Build("master", schema + "COMMENT ON TABLE public.t IS 'x\\''; DROP TABLE public.victim; --';\n");
  ASSERT_EQ(Query("master", "select obj_description('public.t'::regclass, 'pg_class')"), value + "\n");
  for (const char* db : {"target", "byfile"}) {
    Build(db, schema + "INSERT INTO public.victim VALUES (1), (2);\n");
    Query(db, std::string("ALTER DATABASE ") + db + " SET standard_conforming_strings = off");
  }
  run.WriteAliases({Alias("M", "master"), Alias("T", "target"), Alias("F", "byfile")});

  const RunResult first = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(first.ExitCode, qor::ceCompared) << first.Err;
  EXPECT_EQ(first.Err.find("Error:"), std::string::npos) << first.Err;

  const RunResult written = run.Sorvane({"-mdb:M", "-tdb:F", "-r:update.sql"});
  ASSERT_EQ(written.ExitCode, qor::ceCompared) << written.Err;
  const std::string update = testutil::ReadFile(run.dir + "/update.sql");
  EXPECT_EQ(update.rfind("SET standard_conforming_strings = on;\r\n", 0), 0u) << update;
  WriteFile("update.sql", update);
  const RunResult byPsql = Psql("byfile", "update.sql");
  EXPECT_EQ(byPsql.ExitCode, 0) << byPsql.Err << update;

  for (const char* db : {"target", "byfile"}) {
    SCOPED_TRACE(db);
    EXPECT_EQ(Query(db, "select count(*) from public.victim"), "2\n");
    EXPECT_EQ(Query(db, "select obj_description('public.t'::regclass, 'pg_class')"), value + "\n");
  }
  const RunResult second = run.Sorvane({"-mdb:M", "-tdb:T", "-r:again.sql"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  EXPECT_EQ(testutil::ReadFile(run.dir + "/again.sql"), "") << first.Err;
}

// A master script in the forms pg_dump writes: a serial column (its
// sequence owned by the column, its default taking the sequence's next
// value), defaults of a varchar column and with escape strings, and a comment
// written as an escape string.
const char* const kPgScriptMaster = R"(CREATE TABLE public.items (
    id integer NOT NULL,
    name character varying(20) DEFAULT 'x'::character varying,
    code character varying(5) DEFAULT 'ab',
    body text DEFAULT E'a\nb\\c'
);
CREATE SEQUENCE public.items_id_seq
    AS integer
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;
ALTER SEQUENCE public.items_id_seq OWNED BY public.items.id;
ALTER TABLE ONLY public.items ALTER COLUMN id SET DEFAULT nextval('public.items_id_seq'::regclass);
ALTER TABLE ONLY public.items ADD CONSTRAINT items_pkey PRIMARY KEY (id);
COMMENT ON TABLE public.items IS E'one \'q\' \\ end\t!';
)";

// The same table before: the sequence is there and has given out values,
// but the column takes none of it; no varchar defaults, no comment.
const char* const kPgScriptTarget = R"(CREATE TABLE public.items (id integer NOT NULL PRIMARY KEY,
  name character varying(20), code character varying(5), body text DEFAULT E'a\nb\\c');
CREATE SEQUENCE public.items_id_seq AS integer OWNED BY public.items.id;
SELECT setval('public.items_id_seq', 42);
INSERT INTO public.items (id, name) VALUES (1, 'a'), (2, 'b');
)";

TEST_F(PostgresUpdate, AMasterScriptUpdatesTheTargetOnceAndItsOwnDatabaseMatchesIt) {
  run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n");
  std::ofstream(run.dir + "/master.sql", std::ios::binary) << kPgScriptMaster;
  Build("same", kPgScriptMaster);
  Build("target", kPgScriptTarget);
  run.WriteAliases({Alias("S", "same"), Alias("T", "target")});

  // The database psql built from the script reads as the script.
  RunResult r = run.Sorvane({"-m:master.sql", "-tdb:S", "-r:same.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(testutil::ReadFile(run.dir + "/same.sql"), "");

  // The serial column takes its sequence; nothing of the master is dropped.
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string update = testutil::ReadFile(run.dir + "/update.sql");
  EXPECT_NE(update.find("ALTER TABLE public.items ALTER COLUMN id SET DEFAULT nextval('public.items_id_seq'::regclass);"),
            std::string::npos)
      << update;
  EXPECT_EQ(update.find("DROP "), std::string::npos) << update;
  EXPECT_EQ(update.find("serial"), std::string::npos) << update;

  const RunResult first = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(first.ExitCode, qor::ceCompared) << first.Err;
  EXPECT_EQ(first.Err.find("Error:"), std::string::npos) << first.Err;
  EXPECT_EQ(Query("target", "select last_value from public.items_id_seq"), "42\n");
  EXPECT_EQ(Query("target", "select string_agg(id || name, ',' order by id) from public.items"), "1a,2b\n");
  EXPECT_EQ(Query("target", "select obj_description('public.items'::regclass, 'pg_class')"),
            "one 'q' \\ end\t!\n");
  EXPECT_EQ(Query("target", "insert into public.items default values returning id, name, code, body"),
            "43|x|ab|a\nb\\c\n");

  // A second comparison finds nothing: no statement is applied again.
  const RunResult second = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:again.sql"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  EXPECT_NE(second.Err.find("Comparing: No differences encountered..."), std::string::npos) << second.Err;
  EXPECT_EQ(testutil::ReadFile(run.dir + "/again.sql"), "") << update;
}

}  // namespace

// Compare & Update (-u) of a target the update cannot be applied to whole (a
// column to become NOT NULL holds a NULL): the run stops at that statement
// and, the update being one transaction, leaves the target as it was: the
// new table is not there, the table the master lacks keeps its rows. The
// dropped table is named on standard error.
TEST_F(PostgresUpdate, AFailedUpdateLeavesTheTargetAsItWas) {
  run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n[Compare]\nRepeatCompareUpdate=0\n");
  Build("target", "CREATE TABLE t (a int, b int);\nINSERT INTO t VALUES (1, NULL);\n"
                  "CREATE TABLE legacy (x int);\nINSERT INTO legacy VALUES (7);\n");
  std::ofstream(run.dir + "/master.sql", std::ios::binary)
      << "CREATE TABLE t (a int, b int NOT NULL);\nCREATE TABLE n (a int);\n";
  run.WriteAliases({Alias("T", "target")});
  RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("Warning: Table public.legacy is dropped: its rows are lost"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("< Break on Error! >"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("< Update rolled back: the target database is as it was >"), std::string::npos) << r.Err;
  // The counts close the run's log; the error that ended it is the last
  // thing printed, after them.
  EXPECT_TRUE(r.Err.ends_with("The update script holds 1 statement that destroys data (see the warnings).\n"
                              "The run ended on: t (b): alter: ERROR:  column \"b\" of relation \"t\" contains null "
                              "values\n"))
      << r.Err;
  EXPECT_EQ(Query("target", "select count(*) from pg_tables where tablename = 'n'"), "0\n") << r.Err;
  EXPECT_EQ(Query("target", "select x from legacy"), "7\n") << r.Err;

  // Once the row allows it, the same run goes through.
  Query("target", "update t set b = 2");
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(Query("target", "select string_agg(tablename, ',' order by tablename) from pg_tables"
                            " where schemaname = 'public'"),
            "n,t\n")
      << r.Err;
  EXPECT_EQ(Query("target", "select a, b from t"), "1|2\n");
}

// An index whose column changes type and which gains a column itself: the
// index goes with the column and is made once, in its new form; -u runs the
// update without an error, the row stays, and nothing is left to do.
TEST_F(PostgresUpdate, AnIndexChangedWithItsColumnIsMadeOnce) {
  run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n[Compare]\nRepeatCompareUpdate=0\n");
  Build("target", "CREATE TABLE t (id int NOT NULL, a varchar(10), b int);\nCREATE INDEX ix_t ON t (a);\n"
                  "INSERT INTO t VALUES (1, 'x', 2);\n");
  std::ofstream(run.dir + "/master.sql", std::ios::binary)
      << "CREATE TABLE t (id int NOT NULL, a varchar(20), b int);\nCREATE INDEX ix_t ON t (a, b);\n";
  run.WriteAliases({Alias("T", "target")});
  RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string update = testutil::ReadFile(run.dir + "/update.sql");
  EXPECT_EQ(Occurrences(update, "DROP INDEX"), 1) << update;
  EXPECT_EQ(Occurrences(update, "CREATE INDEX"), 1) << update;
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(Query("target", "select indexdef from pg_indexes where indexname = 'ix_t'"),
            "CREATE INDEX ix_t ON public.t USING btree (a, b)\n");
  EXPECT_EQ(Query("target", "select id || a || b from t"), "1x2\n");
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:again.sql"});
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}
