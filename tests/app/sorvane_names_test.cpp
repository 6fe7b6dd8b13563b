// Names longer than the server keeps, against real servers: a PostgreSQL
// master script whose table, index and constraint names the server cuts to
// 63 bytes names the same objects as the database psql built from it, and
// Compare & Update keeps the table and its rows; a MariaDB or Firebird
// master whose name the server refuses is refused with its place, and the
// target is left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SorvaneRun.h"
#include "firebird_harness.h"
#include "mariadb_harness.h"
#include "postgres_harness.h"
#include "model/base/qorUtils.h"
#include "vxCmdLineRun.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunResult;

std::string Repeat(const std::string& aPart, int aCount) {
  std::string s;
  for (int i = 0; i < aCount; ++i) s += aPart;
  return s;
}

// ---- PostgreSQL --------------------------------------------------------------------------------------

// 70 bytes and more, as an ORM makes them of long class and property
// names; the server names the table's key and its unnamed foreign key
// itself, within 63 bytes too.
const std::string kTable = "customer_account_" + Repeat("x", 44) + "_settings";
const std::string kIndex = "ix_" + kTable.substr(0, 57) + "_email_address";
const std::string kKey = "fk_" + kTable.substr(0, 56) + "_owner_customer";

const std::string kPgMaster = "CREATE TABLE owner (id integer PRIMARY KEY);\n"
                              "CREATE TABLE " + kTable + " (id integer PRIMARY KEY, email text, owner_id integer,\n"
                              "  backup_owner_id integer REFERENCES owner (id));\n"
                              "CREATE INDEX " + kIndex + " ON " + kTable + " (email);\n"
                              "ALTER TABLE " + kTable + " ADD CONSTRAINT " + kKey +
                              " FOREIGN KEY (owner_id) REFERENCES owner (id);\n";

// An older state: no index and no key yet, and rows in the table.
const std::string kPgTarget = "CREATE TABLE owner (id integer PRIMARY KEY);\n"
                              "CREATE TABLE " + kTable + " (id integer PRIMARY KEY, email text, owner_id integer,\n"
                              "  backup_owner_id integer REFERENCES owner (id));\n"
                              "INSERT INTO owner VALUES (1);\n"
                              "INSERT INTO " + kTable + " VALUES (1, 'a@x', 1, 1), (2, 'b@x', 1, NULL);\n";

class PostgresNames : public testutil::PostgresSorvaneTest {
 protected:
  PostgresNames() : PostgresSorvaneTest("sorvane-pgnames") {}
  void SetUp() override {
    PostgresSorvaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(kTable.size(), 70u);
    ASSERT_EQ(kIndex.size(), 74u);
    ASSERT_EQ(kKey.size(), 74u);
    run.WriteFile("master.sql", kPgMaster);
  }
  // The alias T for the database, the master read from a PostgreSQL script.
  void Target(const std::string& aDb) {
    run.WriteAliases({testutil::PostgresAlias("T", aDb, port)});
    run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n");
  }
  // Whatever a comparison with the master script would still change.
  std::string LeftToUpdate() {
    run.Sorvane({"-m:master.sql", "-tdb:T", "-r:left.sql"});
    return ReadFile(run.dir + "/left.sql");
  }
};

TEST_F(PostgresNames, TheMasterScriptNamesTheObjectsTheServerMadeOfIt) {
  Build("built", kPgMaster);
  // The server keeps the first 63 bytes of each name, and names the key it
  // names itself within them too.
  EXPECT_EQ(Query("built", "select string_agg(relname, ',' order by relname) from pg_class "
                           "where relname like 'customer_account_%' or relname like 'ix_%'"),
            kTable.substr(0, 58) + "_pkey," + kTable.substr(0, 63) + "," + kIndex.substr(0, 63) + "\n");
  EXPECT_EQ(Query("built", "select conname from pg_constraint where contype = 'f' and conname like 'customer_%'"),
            kTable.substr(0, 42) + "_backup_owner_id_fkey\n");
  Target("built");
  const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(ReadFile(run.dir + "/update.sql"), "") << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  // The warning names the name, the file and where the name begins.
  EXPECT_NE(r.Err.find("Warning: Identifier \"" + kTable + "\" will be truncated to \"" + kTable.substr(0, 63) +
                       "\" Script: master.sql Line:2 Pos:15"),
            std::string::npos)
      << r.Err;
}

TEST_F(PostgresNames, CompareAndUpdateKeepsTheTableAndItsRows) {
  Build("target", kPgTarget);
  Target("target");
  const RunResult first = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(first.ExitCode, qor::ceCompared) << first.Err;
  EXPECT_EQ(first.Err.find("Error"), std::string::npos) << first.Err;
  EXPECT_EQ(Query("target", "select count(*) from " + kTable), "2\n");
  EXPECT_EQ(Query("target", "select count(*) from pg_indexes where indexname = '" + kIndex.substr(0, 63) + "'"), "1\n");
  EXPECT_EQ(Query("target", "select count(*) from pg_constraint where conname = '" + kKey.substr(0, 63) + "'"), "1\n");

  const RunResult second = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  if (second.Err.find("Comparing: No differences encountered...") == std::string::npos)
    ADD_FAILURE() << "left to update:\n" << LeftToUpdate() << "\nfirst run:\n" << first.Err;
  EXPECT_EQ(Query("target", "select count(*) from " + kTable), "2\n");
}

// ---- MariaDB ---------------------------------------------------------------------------------------

class MariaDBNames : public testutil::MariaDBSorvaneTest {
 protected:
  MariaDBNames() : MariaDBSorvaneTest("sorvane-mynames") {}
};

TEST_F(MariaDBNames, ANameOfSixtyFiveCharactersIsRefusedAsTheServerRefusesIt) {
  const std::string db = "names_" + std::to_string(::getpid());
  ASSERT_EQ(server->Sql(run.dir, "CREATE DATABASE " + db).ExitCode, 0);
  run.WriteFile("target.sql", "CREATE TABLE keep (id INT PRIMARY KEY);\nINSERT INTO keep VALUES (1), (2);\n");
  ASSERT_EQ(server->Run(run.dir, db, run.dir + "/target.sql").ExitCode, 0);
  const std::string name = Repeat("n", 65);
  run.WriteFile("master.sql", "CREATE TABLE keep (id INT PRIMARY KEY);\n\nCREATE TABLE  `" + name + "` (id INT);\n");
  // The server refuses such a name of a table ("Incorrect table name"), a
  // column, an index and a constraint ("Identifier name ... is too long"),
  // and takes one of 64 characters.
  for (const std::string& statement :
       {"CREATE TABLE `" + name + "` (id INT)", "CREATE TABLE t1 (`" + name + "` INT)",
        "CREATE TABLE t2 (id INT, KEY `" + name + "` (id))",
        "CREATE TABLE t3 (id INT, CONSTRAINT `" + name + "` UNIQUE (id))"}) {
    const RunResult refused = server->Sql(run.dir, "USE " + db + "; " + statement);
    EXPECT_NE(refused.ExitCode, 0) << statement;
    EXPECT_NE(refused.Err.find(name), std::string::npos) << refused.Err;
  }
  EXPECT_EQ(server->Sql(run.dir, "USE " + db + "; CREATE TABLE `" + name.substr(1) + "` (id INT)").ExitCode, 0);
  ASSERT_EQ(server->Sql(run.dir, "USE " + db + "; DROP TABLE `" + name.substr(1) + "`").ExitCode, 0);

  run.WriteAliases({testutil::MariaDBAlias("T", db, server->Port())});
  run.WriteSettings("[DataBase]\nDatabaseTypeM=2\nDatabaseTypeT=2\n");
  const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("is too long (at most 64 characters)"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Script: master.sql Line:3 Pos:16"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Updating target database..."), std::string::npos) << r.Err;
  const RunResult rows = testutil::RunProgram(
      "mariadb", {"--no-defaults", "--socket=" + server->Socket(), "-uroot", "-N", "-B", "-e",
                  "SELECT COUNT(*) FROM " + db + ".keep"},
      run.dir);
  EXPECT_EQ(rows.Out, "2\n") << rows.Err;
}

// ---- Firebird 3, embedded ---------------------------------------------------------------------------

class FirebirdNames : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdNames() : FirebirdSorvaneTest("sorvane-fbnames") {}
  // isql on a script.
  RunResult IsqlScript(const std::string& aScript) {
    run.WriteFile("isql.sql", aScript);
    return Isql({"-q", "-user", "SYSDBA", "-i", "isql.sql"});
  }
};

TEST_F(FirebirdNames, ANameBeyondTheLimitOfEveryVersionIsRefusedAndTheTargetKept) {
  const std::string db = run.dir + "/target.fdb";
  RunResult r = IsqlScript("CREATE DATABASE '" + db + "' USER 'SYSDBA';\nCREATE TABLE KEEP (ID INTEGER);\n"
                     "INSERT INTO KEEP VALUES (1);\nINSERT INTO KEEP VALUES (2);\nCOMMIT;\n");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // Firebird 3 itself refuses a name of 32 bytes; the script reader takes
  // up to Firebird 4's 63 characters and refuses what no version takes.
  r = IsqlScript("CONNECT '" + db + "';\nCREATE TABLE " + Repeat("F", 32) + " (ID INTEGER);\n");
  EXPECT_NE(r.Err.find("Name longer than database column size"), std::string::npos) << r.Out << r.Err;
  const std::string name = Repeat("F", 64);
  run.WriteFile("master.sql", "CREATE TABLE KEEP (ID INTEGER);\nCREATE TABLE " + name + " (ID INTEGER);\n");

  run.WriteAliases({testutil::FirebirdAlias("T", db)});
  run.WriteSettings("[DataBase]\nDatabaseTypeM=0\nDatabaseTypeT=0\n");
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
  EXPECT_NE(r.Err.find("Name longer than database column size: \"" + name + "\" (at most 63 characters)"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("Script: master.sql Line:2 Pos:15"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Updating target database..."), std::string::npos) << r.Err;
  r = IsqlScript("CONNECT '" + db + "';\nSET LIST ON;\nSELECT COUNT(*) AS N FROM KEEP;\n");
  EXPECT_NE(r.Out.find("N                               2"), std::string::npos) << r.Out << r.Err;
}

}  // namespace
