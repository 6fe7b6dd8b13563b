// A Firebird target read from a script is written for Firebird 3.0: the
// update script uses no system-table writes, which that server refuses, and
// isql -b applies it as written to a Firebird 3 database built from the
// target script, its rows in place: routines before the views that call
// them, a changed index dropped once, a type the server cannot change in
// place named for the DBA.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SorvaneRun.h"

using testutil::RunResult;

namespace {

// Both helpers hand isql the bare name of a file that run has just written, and the tests go on to
// compare and apply scripts by bare names in the same way, so every step must work in run's
// folder.
class FirebirdScriptTarget : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdScriptTarget() : FirebirdSorvaneTest("sorvane-fbtarget") {
  }
  // A database built by isql from aScript, with a row in each of its tables.
  std::string Build(const std::string& aFile, const std::string& aScript) {
    const std::string db = run.Path(aFile);
    // CREATE DATABASE leaves isql connected to the new database, so the statements of aScript run
    // inside it. isql commits DDL by itself by default, but inserted rows wait for a COMMIT, hence
    // the one at the end. The line break before it lets aScript end without one.
    run.WriteFile(aFile + ".sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + aScript + "\nCOMMIT;\n");
    const RunResult r = Isql({"-q", "-bail", "-i", aFile + ".sql"});
    // A fatal gtest assertion cannot stand in a function that returns a value. A failed build is
    // therefore recorded here, the path is returned all the same, and the caller goes on to fail
    // at a later step.
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return db;
  }
  RunResult IsqlOn(const std::string& aDb, const std::string& aFile) {
    // With -bail the first failing statement ends the run with an exit code other than 0, so
    // callers can judge the whole script by ExitCode.
    return Isql({"-q", "-bail", "-user", "SYSDBA", "-i", aFile, aDb});
  }
};

}  // namespace

// Neither script names its keys, so the server makes up the constraint names and the update script
// cannot spell them out: it has to find them while it runs, in an EXECUTE BLOCK. The second table
// repeats this with a name that needs double quotes as an identifier and holds an apostrophe,
// which would end a string literal early if it were not doubled.
TEST_F(FirebirdScriptTarget, UnnamedPrimaryKeyIsDroppedByItsTableBeforeTheNewOne) {
  const std::string master =
      "CREATE TABLE T (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (ID, B));\n"
      "CREATE TABLE \"It's\" (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (ID, B));\n";
  // The key of T grows from (ID) to (ID, B), and that of the other table goes from (B) to (ID, B),
  // so the old key column is once the first and once the second of the new key.
  const std::string target =
      "CREATE TABLE T (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (ID));\n"
      "CREATE TABLE \"It's\" (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (B));\n";
  run.WriteFile("master.sql", master);
  run.WriteFile("target.sql", target);
  // The rows go only into the database; target.sql, which is compared, holds the tables alone.
  const std::string db =
      Build("target.fdb", target + "INSERT INTO T VALUES (1, 2);\nINSERT INTO \"It's\" VALUES (3, 4);\n");

  RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // Both sides are scripts, so there is no server to ask for its version; this line shows which
  // one the update is written for.
  EXPECT_NE(r.Err.find("Server Version (user defined): FireBird 3.0"), std::string::npos) << r.Err;
  const std::string update = run.Read("update.sql");
  EXPECT_EQ(update.find("Rdb$Relation_Constraints\r\nwhere"), std::string::npos) << update;
  EXPECT_NE(update.find("EXECUTE BLOCK AS"), std::string::npos) << update;
  r = IsqlOn(db, "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // isql can write messages to standard error and still end with 0, so the exit code is not
  // enough.
  ASSERT_EQ(r.Err, "") << update;

  // The rows stayed, and the database's own DDL is the master's.
  run.WriteFile("rows.sql", "SET HEADING OFF;\nSELECT ID || '/' || B FROM T;\nSELECT ID || '/' || B FROM \"It's\";\n");
  r = IsqlOn(db, "rows.sql");
  EXPECT_NE(r.Out.find("1/2"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("3/4"), std::string::npos) << r.Out;
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The extract takes the target's place in a second comparison. The update has done its work only
  // if nothing is left to change between it and the master.
  r = run.Sorvane({"master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read("extracted.sql");
}

namespace {

// One update to apply: Target is built as a database, brought to Master, and then read back with
// Rows.
struct TApplyCase {
  const char* Name;
  // Used twice, as the script that is compared and as the one isql builds from, so its INSERT
  // statements are read by Sorvane too.
  const char* Target;  // with a row
  const char* Master;
  const char* Rows;    // a query of the rows, and what it gives after the update
  // Looked for as a part of isql's output, which also holds padding and blank lines.
  const char* RowsAfter;
};

// The expected rows tell the new state from the old. The view gives 1 before the update and 1 + 2
// = 3 after it, so the row 5 reads 5/3. SEQ1 starts at 100 with step 1 and first gives 101; S2
// stands at 7 and takes step 5, so it gives 12, and the master's 500 plays no part. -2147483648 is
// the longest INTEGER, 11 characters with its sign, and just fits VARCHAR(11). COALESCE is needed
// for the added column EXTRA, as one NULL would make the whole joined text NULL.
const TApplyCase kApplyCases[] = {
    {"a procedure gains a parameter and the changed view that calls it follows it",
     "CREATE TABLE T (ID INTEGER);\n"
     "SET TERM ^ ;\nCREATE PROCEDURE P (A INTEGER) RETURNS (R INTEGER) AS BEGIN R = A; SUSPEND; END ^\n"
     "SET TERM ; ^\nCREATE VIEW V (R) AS SELECT R FROM P(1);\nINSERT INTO T VALUES (5);\n",
     "CREATE TABLE T (ID INTEGER);\n"
     "SET TERM ^ ;\nCREATE PROCEDURE P (A INTEGER, B INTEGER) RETURNS (R INTEGER) AS BEGIN R = A + B; SUSPEND; END ^\n"
     "SET TERM ; ^\nCREATE VIEW V (R) AS SELECT R FROM P(1, 2);\n",
     "SELECT ID || '/' || (SELECT R FROM V) FROM T;", "5/3"},
    {"an index changes with the column it covers",
     "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(10), B INTEGER);\nCREATE INDEX IX_T ON T (A);\n"
     "INSERT INTO T VALUES (1, 'x', 2);\n",
     "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(20), B INTEGER);\nCREATE INDEX IX_T ON T (A, B);\n",
     "SELECT ID || '/' || A || '/' || B FROM T;", "1/x/2"},
    {"an index changes alone",
     "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(10), B INTEGER);\nCREATE DESCENDING INDEX IX_T ON T (A);\n"
     "INSERT INTO T VALUES (1, 'x', 2);\n",
     "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(10), B INTEGER);\nCREATE INDEX IX_T ON T (A, B);\n",
     "SELECT ID || '/' || A || '/' || B FROM T;", "1/x/2"},
    {"an integer column becomes text long enough for its values",
     "CREATE TABLE T (ID INTEGER NOT NULL, N INTEGER);\nINSERT INTO T VALUES (1, -2147483648);\n",
     "CREATE TABLE T (ID INTEGER NOT NULL, N VARCHAR(11));\n",
     "SELECT ID || '/' || N FROM T;", "1/-2147483648"},
    {"a sequence is made with its start and step, one that stands keeps its value and takes the new step",
     "CREATE TABLE T (ID INTEGER);\nCREATE SEQUENCE S2 START WITH 7 INCREMENT BY 2;\nINSERT INTO T VALUES (1);\n",
     "CREATE TABLE T (ID INTEGER);\nCREATE SEQUENCE SEQ1 START WITH 100;\n"
     "CREATE GENERATOR S2 START WITH 500 INCREMENT 5;\n",
     "SELECT ID || '/' || NEXT VALUE FOR SEQ1 || '/' || NEXT VALUE FOR S2 FROM T;", "1/101/12"},
    {"a migration-style master: its ALTER TABLE statements are the state the target takes",
     "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), OLD INTEGER, CONSTRAINT CK_A CHECK (ID > 0));\n"
     "INSERT INTO A VALUES (1, 'x', 5);\n",
     "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), OLD INTEGER, CONSTRAINT CK_A CHECK (ID > 0));\n"
     "ALTER TABLE A DROP OLD;\nALTER TABLE A ALTER COLUMN NAME TYPE VARCHAR(80);\nALTER TABLE A DROP CONSTRAINT CK_A;\n"
     "ALTER TABLE A ADD EXTRA INTEGER;\nALTER TABLE A ALTER EXTRA POSITION 2;\n",
     "SELECT ID || '/' || COALESCE(EXTRA, 0) || '/' || NAME FROM A;",
     "1/0/x"},
    {"a migration-style master against a target already in the state it ends in changes nothing",
     "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, EXTRA INTEGER, FULL_NAME VARCHAR(80));\n"
     "INSERT INTO A VALUES (1, 2, 'x');\n",
     "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), OLD INTEGER, CONSTRAINT CK_A CHECK (ID > 0));\n"
     "ALTER TABLE A DROP OLD;\nALTER TABLE A ALTER COLUMN NAME TYPE VARCHAR(80);\nALTER TABLE A ALTER NAME TO FULL_NAME;\n"
     "ALTER TABLE A DROP CONSTRAINT CK_A;\nALTER TABLE A ADD EXTRA INTEGER;\nALTER TABLE A ALTER EXTRA POSITION 2;\n",
     "SELECT ID || '/' || EXTRA || '/' || FULL_NAME FROM A;", "1/2/x"},
    {"a column moved among columns that stay",
     "CREATE TABLE T (A INTEGER, C INTEGER, B INTEGER, D INTEGER);\nINSERT INTO T VALUES (1, 3, 2, 4);\n",
     "CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER, D INTEGER);\n",
     "SELECT A || '/' || B || '/' || C || '/' || D FROM T;", "1/2/3/4"},
};

}  // namespace

// The cases share one folder and the same file names, so each must clear or overwrite what the one
// before it left. A failed ASSERT ends the test and the cases after it do not run; a failed EXPECT
// lets them go on.
TEST_F(FirebirdScriptTarget, UpdatesApplyInIsqlAsWritten) {
  for (const TApplyCase& c : kApplyCases) {
    SCOPED_TRACE(c.Name);
    run.WriteFile("master.sql", c.Master);
    run.WriteFile("target.sql", c.Target);
    // CREATE DATABASE refuses a file that already exists, so the database of the previous case has
    // to go first.
    std::filesystem::remove(run.Path("case.fdb"));
    const std::string db = Build("case.fdb", c.Target);
    RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string update = run.Read("update.sql");
    r = Isql({"-b", "-q", "-user", "SYSDBA", "-i", "update.sql", db});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    ASSERT_EQ(r.Err, "") << update;

    run.WriteFile("rows.sql", std::string("SET HEADING OFF;\n") + c.Rows + "\n");
    r = IsqlOn(db, "rows.sql");
    EXPECT_NE(r.Out.find(c.RowsAfter), std::string::npos) << r.Out << r.Err << update;
    // Without this, an extract left by the previous case could be mistaken for this one's.
    std::filesystem::remove(run.Path("extracted.sql"));
    r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    r = run.Sorvane({"master.sql", "extracted.sql", "again.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read("extracted.sql") << update;
  }
}

// INTEGER into VARCHAR(10), which cannot hold -2147483648: the server
// refuses ALTER ... TYPE ("must be at least 11 characters"). The column is
// named for the DBA, in the script and the warnings, and the rest of the
// script runs; the values stay.
TEST_F(FirebirdScriptTarget, ATypeTheServerCannotChangeInPlaceIsNamedForTheDBA) {
  const std::string target = "CREATE TABLE T (ID INTEGER NOT NULL, N INTEGER);\n";
  // M is new besides the change of N, so the script has a statement that must still run although N
  // is left alone.
  run.WriteFile("master.sql", "CREATE TABLE T (ID INTEGER NOT NULL, N VARCHAR(10), M INTEGER);\n");
  run.WriteFile("target.sql", target);
  const std::string db = Build("target.fdb", target + "INSERT INTO T VALUES (1, 42);\n");
  RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = run.Read("update.sql");
  EXPECT_EQ(update.find("TYPE VARCHAR(10)"), std::string::npos) << update;
  // The warning stands inside an SQL comment, so isql passes over it and the script still ends
  // without an error.
  EXPECT_NE(update.find("/* WARNING:\r\nCannot perform safe conversion of T.N datatype from INTEGER to VARCHAR(10)"),
            std::string::npos)
      << update;
  r = Isql({"-b", "-q", "-user", "SYSDBA", "-i", "update.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;
  run.WriteFile("rows.sql", "SET HEADING OFF;\nSELECT ID || '/' || N || '/' || COALESCE(M, 0) FROM T;\n");
  // 42 shows that N kept its value, and the 0 that M was added, since the query would fail without
  // that column. No second comparison follows: N still differs from the master.
  r = IsqlOn(db, "rows.sql");
  EXPECT_NE(r.Out.find("1/42/0"), std::string::npos) << r.Out << r.Err;
}

// A sequence the target lacks is made with the master's start and step, so
// that its first value is the one a database built from the master gives
// (Firebird 3 gives start plus step first); a sequence that stands keeps its
// value and only its step is altered. Of a table's columns only the one
// that moved is placed.
TEST_F(FirebirdScriptTarget, SequencesKeepTheirStartAndOnlyMovedColumnsArePlaced) {
  const std::string master =
      "CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER, D INTEGER);\nCREATE SEQUENCE SEQ1 START WITH 100;\n"
      "CREATE GENERATOR S2 START WITH 500 INCREMENT 5;\nCREATE SEQUENCE S3;\n";
  // Only B has to move: placed second in A, C, B, D it gives A, B, C, D, and C becomes third
  // without a statement of its own. S3 differs from the master in its step alone, 3 against 1.
  const std::string target =
      "CREATE TABLE T (A INTEGER, C INTEGER, B INTEGER, D INTEGER);\n"
      "CREATE SEQUENCE S2 START WITH 7 INCREMENT BY 2;\nCREATE SEQUENCE S3;\nALTER SEQUENCE S3 INCREMENT BY 3;\n";
  run.WriteFile("master.sql", master);
  run.WriteFile("target.sql", target);
  const std::string db = Build("target.fdb", target);
  // A reference built straight from the master, to compare the first value of SEQ1 with.
  const std::string built = Build("master.fdb", master);
  RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = run.Read("update.sql");
  // The whole text is compared, so one statement too many fails the test, such as a second column
  // placed or a restart of S2, whose start is 7 here and 500 in the master.
  EXPECT_EQ(update,
            "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n"
            "/* Create generator... */\r\nCREATE SEQUENCE SEQ1 START WITH 100;\r\n\r\n\r\n"
            "ALTER SEQUENCE S2 INCREMENT BY 5;\r\n\r\n"
            "ALTER SEQUENCE S3 INCREMENT BY 1;\r\n\r\n"
            "ALTER TABLE T ALTER COLUMN B POSITION 2;\r\n\r\n");
  r = Isql({"-b", "-q", "-user", "SYSDBA", "-i", "update.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // RDB$DATABASE holds exactly one row, so each sequence advances once per run.
  run.WriteFile("next.sql", "SET HEADING OFF;\nSELECT NEXT VALUE FOR SEQ1 || '/' || NEXT VALUE FOR S2 || '/' || "
                            "NEXT VALUE FOR S3 FROM RDB$DATABASE;\n");
  r = IsqlOn(db, "next.sql");
  // SEQ1 gives 100 + 1, S2 gives 7 + 5, and S3, which starts at 0, gives 1 with its step back at
  // 1.
  EXPECT_NE(r.Out.find("101/12/1"), std::string::npos) << r.Out << r.Err;
  r = IsqlOn(built, "next.sql");
  // Only SEQ1 is compared here: S2 was made with start 500 and step 5 in this database and gives
  // 505, not 12.
  EXPECT_NE(r.Out.find("101/"), std::string::npos) << r.Out << r.Err;
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = run.Sorvane({"master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read("extracted.sql");
}
