// Sybase ASA, Sybase ASE and IBM DB2 scripts through the sorvane program, as a user runs
// it: a reload script (dbunload) or a db2look script compared with itself
// changes nothing, compared with an empty script it is created whole, and a
// master script against a target script gives the exact update script, as
// PostgreSQL, MySQL and Firebird scripts do (the expected files under
// tests/data/<dialect>/, GoldenFile.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "GoldenFile.h"
#include "ProcessTempDir.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kData = std::string(SORVANE_TEST_DATA) + "/";

class DialectScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/config/Sorvane");
    std::ofstream(Path("empty.sql"));
  }

  // Both sides are scripts of the dialect with that type index (the
  // window's and the settings' numbering: 1 Sybase ASA, 6 IBM DB2, 7 Sybase ASE).
  RunResult Run(int aTypeIndex, const std::vector<std::string>& args) {
    std::ofstream(Path("config/Sorvane/Sorvane.ini"))
        << "[Database]\nDatabaseTypeM=" << aTypeIndex << "\nDatabaseTypeT=" << aTypeIndex << "\n";
    return testutil::RunProgram(testutil::SorvaneBin(), args, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  void ExpectNoChange(int aTypeIndex, const std::string& aScript, const std::string& aHeader) {
    const RunResult r = Run(aTypeIndex, {aScript, aScript, "same.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("same.sql")), aHeader);
  }
  void ExpectScript(int aTypeIndex, const std::string& aMaster, const std::string& aTarget,
                    const std::string& aExpected) {
    const RunResult r = Run(aTypeIndex, {aMaster, aTarget, "out.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Update-script saved to: "), std::string::npos) << r.Err;
    testutil::ExpectGolden(ReadFile(Path("out.sql")), aExpected);
  }

  // Against an empty target the script creates every table it names, and
  // that update script, read by our own reader, is the same model: compared
  // with the script it changes nothing.
  void ExpectCreatedAndReadBack(int aTypeIndex, const std::string& aScript, const std::vector<std::string>& aCreates) {
    const RunResult r = Run(aTypeIndex, {aScript, Path("empty.sql"), "created.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    const std::string created = ReadFile(Path("created.sql"));
    for (const std::string& create : aCreates) EXPECT_NE(created.find(create), std::string::npos) << create;
    const RunResult back = Run(aTypeIndex, {aScript, Path("created.sql"), "back.sql"});
    ASSERT_EQ(back.ExitCode, 0) << back.Err;
    EXPECT_EQ(back.Err.find("Error"), std::string::npos) << back.Err;
    EXPECT_NE(back.Err.find("Comparing: No differences encountered..."), std::string::npos) << back.Err;
    EXPECT_EQ(ReadFile(Path("back.sql")), "");
  }

  // A script in its tool's own style: it equals itself, against an empty
  // target gives the expected update script, and that script read back
  // gives no difference. What it passes over is warned of on standard
  // error, with its file and line; the warnings seen are returned.
  std::string ExpectToolScript(int aTypeIndex, const std::string& aScript, const std::string& aExpected) {
    ExpectNoChange(aTypeIndex, aScript, "");
    const RunResult r = Run(aTypeIndex, {aScript, Path("empty.sql"), "created.sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    testutil::ExpectGolden(ReadFile(Path("created.sql")), aExpected);
    const RunResult back = Run(aTypeIndex, {aScript, Path("created.sql"), "back.sql"});
    EXPECT_EQ(back.ExitCode, 0) << back.Err;
    EXPECT_NE(back.Err.find("Comparing: No differences encountered..."), std::string::npos) << back.Err;
    EXPECT_EQ(ReadFile(Path("back.sql")), "");
    std::string warnings;
    for (std::size_t at = r.Err.find("Warning: "); at != std::string::npos; at = r.Err.find("Warning: ", at + 1))
      warnings += r.Err.substr(at, r.Err.find('\n', at) - at) + "\n";
    return warnings;
  }

  testutil::TempDir tmp{"sorvane-dialects"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(DialectScripts, ASAReloadScriptComparedWithItselfChangesNothing) {
  ExpectNoChange(1, kData + "asa/reload.sql", "");
}

TEST_F(DialectScripts, ASAReloadScriptAgainstAnEmptyScriptIsCreatedWhole) {
  ExpectScript(1, kData + "asa/reload.sql", Path("empty.sql"), "asa/reload-create.expected");
}

TEST_F(DialectScripts, ASAMasterAgainstTargetWritesTheUpdateScript) {
  ExpectScript(1, kData + "asa/master.sql", kData + "asa/target.sql", "asa/update.expected");
}

TEST_F(DialectScripts, DB2LookScriptComparedWithItselfChangesNothing) {
  ExpectNoChange(6, kData + "db2/db2look.sql", "");
}

TEST_F(DialectScripts, DB2LookScriptAgainstAnEmptyScriptIsCreatedWhole) {
  ExpectScript(6, kData + "db2/db2look.sql", Path("empty.sql"), "db2/db2look-create.expected");
}

TEST_F(DialectScripts, DB2MasterAgainstTargetWritesTheUpdateScript) {
  ExpectScript(6, kData + "db2/master.sql", kData + "db2/target.sql", "db2/update.expected");
}

// The dialects the real-engine tests reach, script against script: each
// writes the update script of its expected file (type indexes 5
// PostgreSQL, 2 MySQL, 0 InterBase/Firebird).
TEST_F(DialectScripts, PostgreSQLMySQLAndFirebirdMastersAgainstTheirTargetsWriteTheUpdateScripts) {
  const struct {
    const char* Name;
    int TypeIndex;
    std::string Master, Target;
    const char* Expected;
  } cases[] = {
      {"PostgreSQL", 5, kData + "pg/pg_dump_schema.sql", kData + "pg/target_v1.sql", "pg/update.expected"},
      {"MySQL", 2, kData + "mysql/shop-v2.sql", kData + "mysql/shop-v1.sql", "mysql/shop-update.expected"},
      {"Firebird", 0, std::string(SORVANE_EXAMPLES) + "/shop-v2.sql", std::string(SORVANE_EXAMPLES) + "/shop-v1.sql",
       "ib/shop-update.expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectScript(c.TypeIndex, c.Master, c.Target, c.Expected);
  }
}

// A ddlgen-style Sybase ASE script of our own (type index 7): use and
// setuser, lower-case go lines, sp_placeobject, lock schemes with storage
// options and segments, identities, unsigned and unichar/unitext types, a
// computed column, named and unnamed constraints and IF EXISTS ... drop.
// Compared with itself it changes nothing; the update script that creates
// it whole, read back, is the same model.
TEST_F(DialectScripts, ASEDdlgenScriptReadsCreatesAndReadsBack) {
  ExpectNoChange(7, kData + "ase/ddlgen.sql", "");
  ExpectCreatedAndReadBack(7, kData + "ase/ddlgen.sql",
                           {"CREATE TABLE CUSTOMER(CUST_ID NUMERIC(10) IDENTITY NOT NULL,",
                            "VISITS UNSIGNED INTEGER DEFAULT 0 NOT NULL,", "RATING REAL NULL)",
                            "LABEL UNICHAR(20) NULL,", "ORDER_ID UNSIGNED BIGINT NOT NULL,",
                            "ALTER TABLE ORDERS ADD TOTAL AS qty * price",
                            "ALTER TABLE CUSTOMER ADD CHECK(visits < 100000)",
                            "ALTER TABLE CUSTOMER ADD CONSTRAINT CUSTOMER_CREDIT_CK CHECK(credit >= 0 and credit < 1000000)",
                            "ALTER TABLE ORDERS ADD FOREIGN KEY (CUST_ID) REFERENCES CUSTOMER (CUST_ID)",
                            "ALTER TABLE ORDERS ADD UNIQUE (CUST_ID, PLACED)"});
}

// A shop's Sybase ASE schema of our own: user types with a rule bound to
// one, a rule and a default bound to columns, tables, indexes, a view,
// procedures (one numbered, one with a temporary table) with the statements
// procedures are made of, a trigger, a login, a user, a role and grants.
// Compared with itself it changes nothing; the script that creates it
// whole, read back, is the same model; the next release of it is reached
// by the update script, a procedure being dropped and made again.
TEST_F(DialectScripts, ASEShopSchemaReadsCreatesAndReadsBack) {
  ExpectNoChange(7, kData + "ase/schema.sql", "");
  ExpectCreatedAndReadBack(7, kData + "ase/schema.sql",
                           {"CREATE DEFAULT ZERO_DEFAULT AS 0", "CREATE RULE POSITIVE_RULE AS @value >= 0",
                            "EXEC sp_addtype N'ZIPCODE', N'CHAR(5)', N'NOT NULL'",
                            "EXEC sp_bindrule 'POSITIVE_RULE', 'MONEY_AMT'",
                            "EXEC sp_bindrule 'POSITIVE_RULE', 'ORDERS.QTY'",
                            "EXEC sp_bindefault 'ZERO_DEFAULT', 'ORDERS.PRICE'",
                            "CREATE UNIQUE INDEX CUSTOMER_NAME_IX ON CUSTOMER(NAME, CUST_ID DESC)",
                            "CREATE PROCEDURE ADD_ORDER;2 @ORDER_ID INTEGER",
                            "        raiserror 20001 'no such customer'\r\n        return 1\r\n",
                            "CREATE TRIGGER ORDERS_QTY_TR ON ORDERS\r\n FOR INSERT, UPDATE",
                            "create role ORDER_ENTRY", "exec sp_addlogin CLERK_LOGIN", "exec sp_adduser CLERK_LOGIN, CLERK",
                            "GRANT INSERT, SELECT, UPDATE ON ORDERS TO ORDER_ENTRY",
                            "GRANT SELECT ON BIG_ORDERS TO public"});
}

TEST_F(DialectScripts, ASEShopSchemaChangedWritesTheUpdateScript) {
  ExpectScript(7, kData + "ase/schema-changed.sql", kData + "ase/schema.sql", "ase/schema-update.expected");
}

// Sybase ASE columns changed in place: a new length, precision or type and
// a new nullability are one MODIFY with the type and the null word, a
// default added, changed or dropped is a REPLACE.
TEST_F(DialectScripts, ASEColumnsChangedInPlaceAreModifiedAndTheirDefaultsReplaced) {
  ExpectScript(7, kData + "ase/columns-changed.sql", kData + "ase/columns.sql", "ase/columns-update.expected");
}

// A hand-written Sybase ASE script with the mistakes people make stops the
// comparison with the file, the line and the position; no update script is
// written, so nothing of the target is dropped for what could not be read.
TEST_F(DialectScripts, ASEScriptWithMistakesIsRefusedWithItsFileLineAndPosition) {
  struct Case {
    std::string Script;
    std::string Error;
    std::string Where;
  };
  const Case cases[] = {
      // A clause of MySQL after the table.
      {"create table t (id int not null)\ngo\ncreate table u (id int) engine=InnoDB\ngo\n",
       "Error: Missing / unknown: DDL-statement: ENGINE", "Script: cut.sql Line:3 Pos:"},
      // A quote never closed swallows the rest of the script.
      {"create table t (id int not null,\n  name varchar(10) default 'abc)\ngo\ncreate table u (a int)\ngo\n",
       "Error: Unterminated string: the quote ' at line 2, position 28 is never closed", "Script: cut.sql Line:"},
      // The go before CREATE INDEX lost after a view.
      {"create table t (id int not null)\ngo\ncreate view v as select id from t\ncreate index ix on t (id)\ngo\n",
       "Error: 'CREATE VIEW' must be the only statement in the batch.", "Script: cut.sql Line:4 Pos:"},
      // A comma lost between two columns.
      {"create table t (id int not null\n  name varchar(10) null)\ngo\n", "Error: Missing: <)> (<Ident>: NAME)",
       "Script: cut.sql Line:2 Pos:"},
  };
  std::ofstream(Path("target.sql")) << "create table t (id int not null)\ngo\ncreate table keep_me (a int)\ngo\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    std::ofstream(Path("cut.sql"), std::ios::trunc) << c.Script;
    fs::remove(Path("out.sql"));
    const RunResult r = Run(7, {"cut.sql", "target.sql", "out.sql"});
    EXPECT_NE(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Where), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }
}

// A db2look script of our own in the form db2look 11.5 writes (IBM
// documentation of the db2look command and of CREATE SEQUENCE / CREATE
// TABLE): CONNECT, SET CURRENT SCHEMA, sequences with every option,
// identities with and without their option list, a generated expression,
// ROW CHANGE TIMESTAMP in both spellings, grants, and a procedure under
// "--#SET TERMINATOR @" as the command line processor runs it (-td@).
TEST_F(DialectScripts, DB2LookScriptOfEveryFormReadsCreatesAndReadsBack) {
  ExpectNoChange(6, kData + "db2/db2look-film.sql", "");
  ExpectCreatedAndReadBack(6, kData + "db2/db2look-film.sql",
                           {"CREATE TABLE FILM.ACTOR(ACTOR_ID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY(CACHE 20),",
                            "LAST_UPDATE TIMESTAMP NOT NULL GENERATED ALWAYS AS ROW CHANGE TIMESTAMP);",
                            "CREATE TABLE FILM.FILM(", "LENGTH_HOURS DECIMAL(6,2) GENERATED ALWAYS AS(LENGTH / 60.0),",
                            "CREATE TABLE FILM.FILM_ACTOR(",
                            "--#SET TERMINATOR @\r\n\r\nCREATE PROCEDURE FILM.ADD_ACTOR(IN P_FIRST VARCHAR(45), "
                            "IN P_LAST VARCHAR(45))\r\nLANGUAGE SQL\r\nBEGIN\r\n",
                            "  UPDATE FILM.FILM SET RENTAL_RATE = RENTAL_RATE WHERE 1 = 0;\r\nEND\r\n@\r\n",
                            "CREATE SEQUENCE FILM.RENTAL_SEQ AS BIGINT\r\n    START WITH 1\r\n    INCREMENT BY 1\r\n"
                            "    MINVALUE 1\r\n    MAXVALUE 9223372036854775807\r\n    CYCLE\r\n    NO CACHE\r\n"
                            "    NO ORDER;",
                            "CREATE SEQUENCE FILM.TICKET_SEQ AS INTEGER\r\n    START WITH -100\r\n"
                            "    INCREMENT BY -5\r\n    MINVALUE -100\r\n    MAXVALUE 100\r\n    NO CYCLE\r\n"
                            "    CACHE 50\r\n    ORDER;"});
}

// A sequence whose options differ is altered; one the target lacks is
// created, one the master lacks is dropped.
TEST_F(DialectScripts, DB2SequencesAreComparedAndWritten) {
  std::ofstream(Path("m.sql")) << "CREATE SEQUENCE S.A START WITH 1 INCREMENT BY 2 MAXVALUE 500 CYCLE NO CACHE ORDER;\n"
                                  "CREATE SEQUENCE S.B AS SMALLINT START WITH 5;\n";
  std::ofstream(Path("t.sql")) << "CREATE SEQUENCE S.A START WITH 1 INCREMENT BY 1 MAXVALUE 100 NO CYCLE CACHE 20;\n"
                                  "CREATE SEQUENCE S.C;\n";
  const RunResult r = Run(6, {Path("m.sql"), Path("t.sql"), "seq.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  const std::string out = ReadFile(Path("seq.sql"));
  for (const char* expected :
       {"CREATE SEQUENCE S.B AS SMALLINT\r\n    START WITH 5\r\n    NO CYCLE\r\n    CACHE 20\r\n    NO ORDER;",
        "ALTER SEQUENCE S.A increment by 2;", "ALTER SEQUENCE S.A maxvalue 500;", "ALTER SEQUENCE S.A cycle;",
        "ALTER SEQUENCE S.A order;", "ALTER SEQUENCE S.A no cache;", "DROP SEQUENCE S.C;"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

// A routine cut short (its END lost before the terminator, or its
// terminator lost before the next statement) stops the comparison with the
// file, the line and the position of the cut; no update script is written.
TEST_F(DialectScripts, DB2CutRoutineIsRefusedWithItsFileLineAndPosition) {
  struct Case {
    std::string Script;
    std::string Error;
    std::string Where;
  };
  const Case cases[] = {
      {"CREATE TABLE T (X INT);\n--#SET TERMINATOR @\nCREATE PROCEDURE P ()\nLANGUAGE SQL\nBEGIN\n"
       "  INSERT INTO T VALUES (1);\n@\n",
       "Error: Missing: END (the procedure's body is cut by its terminator)", "Script: cut.sql Line:7 Pos:"},
      {"CREATE TABLE T (X INT);\n--#SET TERMINATOR @\nCREATE PROCEDURE P ()\nLANGUAGE SQL\nBEGIN\n"
       "  INSERT INTO T VALUES (1);\nEND\nCREATE TABLE U (Y INT)@\n",
       "Error: Missing: <TERM>", "Script: cut.sql Line:8 Pos:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    std::ofstream(Path("cut.sql"), std::ios::trunc) << c.Script;
    fs::remove(Path("out.sql"));
    const RunResult r = Run(6, {"cut.sql", "empty.sql", "out.sql"});
    EXPECT_NE(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Where), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }
}

// Statements separated by GO lines, as scripts written for other tools
// hold them: every table is read, none is lost.
TEST_F(DialectScripts, DB2ScriptSeparatedByGoLinesCreatesEveryTable) {
  std::ofstream(Path("go.sql")) << "CREATE TABLE ACTOR (\n  ACTOR_ID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY,\n"
                                   "  NAME VARCHAR(45) NOT NULL\n)\nGO\nCREATE TABLE FILM (FILM_ID INTEGER NOT NULL)\nGO\n";
  ExpectNoChange(6, Path("go.sql"), "");
  ExpectCreatedAndReadBack(6, Path("go.sql"), {"CREATE TABLE ACTOR(", "CREATE TABLE FILM("});
}

// A reload script of SQL Anywhere 16 with users, groups, grants, tables,
// views, procedures and LOAD TABLE lines, and a publication without owner
// and an event with two schedules: what the update script writes for them
// is read back.
TEST_F(DialectScripts, ASA16ReloadScriptReadsCreatesAndReadsBack) {
  ExpectNoChange(1, kData + "asa/reload16.sql", "");
  ExpectCreatedAndReadBack(1, kData + "asa/reload16.sql",
                           {"CREATE TABLE DBA.AllDT(", "CREATE TABLE DBA.customer(", "CREATE TABLE sales.region(",
                            "ALTER TABLE DBA.AllDT ADD CONSTRAINT AllDT_pk PRIMARY KEY CLUSTERED (pk)",
                            "CREATE PUBLICATION pub_customer (\r\n    TABLE DBA.customer(id, name)\r\n)",
                            "CREATE EVENT nightly\r\n SCHEDULE night START TIME '01:00' EVERY 24 HOURS,\r\n"
                            " noon START TIME '12:00' ON(1, 15)\r\n ENABLE"});
}

// A script of CREATE statements from which a dialect's reader takes no
// object (here each builds its table through dynamic SQL the reader does not
// follow) is refused with an error that names the file, in every dialect: an
// empty model would pass for an empty database. An empty file and one of
// comments only stay what they were: a warning, and the update script.
TEST_F(DialectScripts, AScriptOfCreatesThatYieldsNoObjectIsAnErrorNamingTheFile) {
  struct Case {
    int TypeIndex;
    const char* Dialect;
    std::string Script;
  };
  const std::vector<Case> cases{
      {0, "Firebird",
       "SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN EXECUTE STATEMENT '\nCREATE TABLE T (ID INTEGER)'; END^\nSET TERM ; ^\n"},
      {1, "Sybase ASA", "EXECUTE IMMEDIATE '\nCREATE TABLE t (id int)'\ngo\n"},
      {2, "MySQL", "PREPARE s FROM '\nCREATE TABLE t (id int)';\n"},
      {3, "Oracle", "BEGIN\n  EXECUTE IMMEDIATE '\nCREATE TABLE t (id NUMBER)';\nEND;\n/\n"},
      {4, "MS SQL Server", "EXEC('\nCREATE TABLE t (id int)')\nGO\n"},
      {5, "PostgreSQL", "DO $$\nBEGIN\nCREATE TABLE t (id int);\nEND $$;\n"},
      {6, "IBM DB2", "CALL SYSPROC.ADMIN_CMD('\nCREATE TABLE t (id INTEGER)');\n"},
  };
  std::ofstream(Path("comments.sql")) << "-- nothing here yet\n/* CREATE TABLE t (id int); */\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dialect);
    std::ofstream(Path("creates.sql"), std::ios::trunc) << c.Script;
    fs::remove(Path("out.sql"));
    const RunResult r = Run(c.TypeIndex, {"creates.sql", "empty.sql", "out.sql"});
    EXPECT_NE(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("Error: No object was read from creates.sql, though it holds CREATE statements"),
              std::string::npos)
        << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
    for (const char* quiet : {"empty.sql", "comments.sql"}) {
      const RunResult q = Run(c.TypeIndex, {quiet, "empty.sql", "out.sql"});
      EXPECT_EQ(q.ExitCode, 0) << quiet << "\n" << q.Err;
      EXPECT_EQ(q.Err.find("Error"), std::string::npos) << quiet << "\n" << q.Err;
      EXPECT_NE(q.Err.find("Warning: the master holds no objects"), std::string::npos) << quiet << "\n" << q.Err;
    }
  }
}

// A reload script that makes helper routines for its own connection
// (CREATE TEMPORARY PROCEDURE / FUNCTION) reads without them.
TEST_F(DialectScripts, ASAReloadScriptWithTemporaryRoutinesPassesThemOver) {
  const std::string script = kData + "asa/reload-temporary.sql";
  const std::string warnings = ExpectToolScript(1, script, "asa/reload-temporary-create.expected");
  EXPECT_EQ(warnings, "Warning: Not compared: CREATE TEMPORARY PROCEDURE statement passed over (" + script +
                          ", line 6)\n"
                          "Warning: Not compared: CREATE TEMPORARY FUNCTION statement passed over (" + script +
                          ", line 14)\n"
                          "Warning: the target holds no objects: the update script creates every object of the master.\n");
}

// Constraints written with their columns, after an identity too, are the
// tables' constraints.
TEST_F(DialectScripts, DB2ColumnConstraintsReadCreateAndReadBack) {
  ExpectToolScript(6, kData + "db2/db2look-column-constraints.sql",
                   "db2/db2look-column-constraints-create.expected");
}

// ddlgen's forms: columns named with reserved words are written in
// brackets, a procedure's table variable is a scratch table, and the lock
// scheme an ALTER TABLE changes is passed over with a warning naming its
// file and line.
TEST_F(DialectScripts, ASEDdlgenReservedNamesAndTableVariablesReadCreateAndReadBack) {
  const std::string script = kData + "ase/ddlgen_points.sql";
  const std::string warnings = ExpectToolScript(7, script, "ase/ddlgen_points-create.expected");
  EXPECT_NE(warnings.find("(" + script + ", line 29)"), std::string::npos) << warnings;
}

// A script whose CREATE statements make only temporary objects holds no
// object of the catalog: it is read as an empty database, not refused.
TEST_F(DialectScripts, ASEScriptOfTemporaryTablesOnlyIsNoError) {
  const RunResult r = Run(7, {kData + "ase/temp_only.sql", "empty.sql", "out.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("out.sql")), "");
}

// What a reader passes over reaches standard error in batch mode with its
// file and line, in every dialect: a MySQL event, a Sybase ASE lock scheme.
TEST_F(DialectScripts, ReaderWarningsReachStandardErrorWithFileAndLine) {
  const struct {
    int TypeIndex;
    const char* Script;
    const char* Warning;
  } cases[] = {
      {2, "CREATE TABLE t (id int);\nCREATE EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t;\n",
       "Warning: Not compared: CREATE EVENT statement passed over (warned.sql, line 2)"},
      {7, "create table t (id int)\ngo\nalter table t lock datarows\ngo\n", "(warned.sql, line 3)"},
  };
  for (const auto& c : cases) {
    std::ofstream(Path("warned.sql"), std::ios::trunc) << c.Script;
    const RunResult r = Run(c.TypeIndex, {"warned.sql", "warned.sql", "out.sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find(c.Warning), std::string::npos) << r.Err;
  }
}

namespace {

// The statement lines of an update script: its comment lines, blank lines
// and line ends left out.
std::string StatementLines(const std::string& aScript) {
  std::string out, line;
  std::istringstream in(aScript);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("/*", 0) == 0 || line.rfind("% ", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

}  // namespace

// What the servers' own tools write is read: Firebird's isql -x writes a
// sequence's step without BY, DB2 column constraints come in any order and
// db2look sets the session's string units, ASE views end WITH CHECK OPTION,
// and sqlcmd runs a last batch without GO. Each script compared
// with itself changes nothing, and against an empty script it is created.
TEST_F(DialectScripts, ScriptsAsTheServersToolsWriteThemAreRead) {
  const struct {
    int TypeIndex;
    const char* Dialect;
    std::string Script, Created;
  } cases[] = {
      {0, "Firebird", "CREATE GENERATOR S1 START WITH 1000 INCREMENT 5;\nCREATE TABLE T (ID INTEGER);\n",
       "SET SQL DIALECT 3;\nSET AUTODDL ON;\nCREATE TABLE T(ID INTEGER);\nCREATE SEQUENCE S1 START WITH 1000 INCREMENT BY 5;\n"},
      {6, "IBM DB2",
       "SET SYSIBM.NLS_STRING_UNITS = 'SYSTEM';\n"
       "CREATE TABLE T (ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY NOT NULL);\n",
       "CREATE TABLE T(ID INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY(CACHE 20));\n"
       "ALTER TABLE T ADD PRIMARY KEY (ID);\n"},
      {7, "Sybase ASE",
       "create table t2 (a int)\ngo\nCREATE VIEW v2 AS SELECT a FROM t2 WHERE a > 1 WITH CHECK OPTION\ngo\n",
       "CREATE TABLE T2(A INTEGER NOT NULL)\ngo\nCREATE VIEW V2\n AS \n"
       "SELECT a FROM t2 WHERE a > 1 WITH CHECK OPTION\ngo\n"},
      {4, "MS SQL Server", "create table t2 (a int)\ngo\ncreate table t3 (b int)\n",
       "CREATE TABLE DBO.T2(A INTEGER NULL)\nGO\nCREATE TABLE DBO.T3(B INTEGER NULL)\nGO\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dialect);
    std::ofstream(Path("tool.sql"), std::ios::trunc) << c.Script;
    // A Firebird script with nothing to change still sets its dialect.
    ExpectNoChange(c.TypeIndex, Path("tool.sql"),
                   c.TypeIndex == 0 ? "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n" : "");
    const RunResult r = Run(c.TypeIndex, {"tool.sql", "empty.sql", "created.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(StatementLines(ReadFile(Path("created.sql"))), c.Created);
  }
  // Sybase ASE's isql runs no batch without its go, and Sybase ASA takes a
  // routine's body whole up to its go: such a script is refused.
  std::ofstream(Path("nogo.sql"), std::ios::trunc) << "create table t2 (a int)\ngo\ncreate table t3 (b int)\n";
  for (int type : {7, 1}) {
    const RunResult r = Run(type, {"nogo.sql", "empty.sql", "out.sql"});
    EXPECT_NE(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("Error: Unexpected end of script: the last statement is not ended by the terminator \"GO\""),
              std::string::npos)
        << r.Err;
  }
}

// A script that makes its tables and then changes them (a migration-style
// master) is the state it ends in: every ALTER TABLE its dialect's reader
// takes (a column added, dropped, given a new type or nullability, renamed,
// moved, a constraint added and dropped) changes the model in script order.
// Compared with a script of that state it changes nothing; compared with
// its CREATE statements alone it gives just the changes.
TEST_F(DialectScripts, AMigrationScriptIsTheStateItEndsIn) {
  const struct {
    int TypeIndex;
    const char* Dialect;
    std::string Migration, End, Changes;
  } cases[] = {
      {0, "Firebird",
       "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), OLD INTEGER, CONSTRAINT CK_A CHECK (ID > 0));\n"
       "ALTER TABLE A DROP OLD;\n"
       "ALTER TABLE A ALTER COLUMN NAME TYPE VARCHAR(80);\n"
       "ALTER TABLE A ALTER NAME TO FULL_NAME;\n"
       "ALTER TABLE A DROP CONSTRAINT CK_A;\n"
       "ALTER TABLE A ADD EXTRA INTEGER;\n"
       "ALTER TABLE A ALTER EXTRA POSITION 2;\n",
       "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, EXTRA INTEGER, FULL_NAME VARCHAR(80));\n",
       "SET SQL DIALECT 3;\n"
       "SET AUTODDL ON;\n"
       "ALTER TABLE A DROP CONSTRAINT CK_A;\n"
       "ALTER TABLE A ADD EXTRA INTEGER;\n"
       "ALTER TABLE A ADD FULL_NAME VARCHAR(80);\n"
       "ALTER TABLE A DROP NAME;\n"
       "ALTER TABLE A DROP OLD;\n"
       "ALTER TABLE A ALTER COLUMN ID POSITION 1;\n"
       "ALTER TABLE A ALTER COLUMN EXTRA POSITION 2;\n"
       "ALTER TABLE A ALTER COLUMN FULL_NAME POSITION 3;\n"},
      {2, "MySQL",
       "CREATE TABLE a (id int NOT NULL, name varchar(50) NULL, old int NULL, PRIMARY KEY (id));\n"
       "ALTER TABLE a DROP COLUMN old;\n"
       "ALTER TABLE a MODIFY COLUMN name varchar(80) NOT NULL;\n"
       "ALTER TABLE a ADD CONSTRAINT ck_a CHECK (id > 0);\n"
       "ALTER TABLE a DROP CONSTRAINT ck_a;\n"
       "ALTER TABLE a RENAME COLUMN name TO full_name;\n"
       "ALTER TABLE a CHANGE COLUMN full_name full_name varchar(90) NOT NULL;\n"
       "ALTER TABLE a ADD COLUMN extra int NULL;\n",
       "CREATE TABLE a (id int NOT NULL, full_name varchar(90) NOT NULL, extra int NULL, PRIMARY KEY (id));\n",
       "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\n"
       "ALTER TABLE `a` ADD `full_name` VARCHAR(90) NOT NULL AFTER `id`;\n"
       "ALTER TABLE `a` ADD `extra` INTEGER AFTER `full_name`;\n"
       "ALTER TABLE `a` DROP `name`;\n"
       "ALTER TABLE `a` DROP `old`;\n"},
      {3, "Oracle",
       "CREATE TABLE A (ID NUMBER(10) NOT NULL, NAME VARCHAR2(50), OLD NUMBER(10), CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "ALTER TABLE A DROP COLUMN OLD;\n"
       "ALTER TABLE A MODIFY (NAME VARCHAR2(80) NOT NULL);\n"
       "ALTER TABLE A ADD CONSTRAINT CK_A CHECK (ID > 0);\n"
       "ALTER TABLE A DROP CONSTRAINT CK_A;\n"
       "ALTER TABLE A RENAME COLUMN NAME TO FULL_NAME;\n"
       "ALTER TABLE A ADD (EXTRA NUMBER(10));\n",
       "CREATE TABLE A (ID NUMBER(10) NOT NULL, FULL_NAME VARCHAR2(80) NOT NULL, EXTRA NUMBER(10), CONSTRAINT PK_A PRIMARY KEY (ID));\n",
       "ALTER TABLE A ADD FULL_NAME VARCHAR2(80) NOT NULL;\n"
       "ALTER TABLE A ADD EXTRA NUMBER(10);\n"
       "ALTER TABLE A DROP (NAME);\n"
       "ALTER TABLE A DROP (OLD);\n"},
      {4, "MS SQL Server",
       "CREATE TABLE dbo.A (Id int NOT NULL PRIMARY KEY, Name varchar(50) NULL, Old int NULL)\n"
       "GO\n"
       "ALTER TABLE dbo.A DROP COLUMN Old\n"
       "GO\n"
       "ALTER TABLE dbo.A ALTER COLUMN Name nvarchar(80) NOT NULL\n"
       "GO\n"
       "ALTER TABLE dbo.A ADD CONSTRAINT CK_A CHECK (Id > 0)\n"
       "GO\n"
       "ALTER TABLE dbo.A DROP CONSTRAINT CK_A\n"
       "GO\n"
       "ALTER TABLE dbo.A ADD Extra int NULL\n"
       "GO\n",
       "CREATE TABLE dbo.A (Id int NOT NULL PRIMARY KEY, Name nvarchar(80) NOT NULL, Extra int NULL)\n"
       "GO\n",
       "ALTER TABLE DBO.A ADD EXTRA INTEGER NULL\n"
       "GO\n"
       "ALTER TABLE DBO.A ALTER COLUMN NAME NVARCHAR(80) NOT NULL\n"
       "GO\n"
       "ALTER TABLE DBO.A DROP COLUMN OLD\n"
       "GO\n"},
      {5, "PostgreSQL",
       "CREATE TABLE public.a (id integer NOT NULL, name varchar(50), legacy integer, CONSTRAINT a_pkey PRIMARY KEY (id));\n"
       "ALTER TABLE public.a DROP COLUMN legacy;\n"
       "ALTER TABLE public.a ALTER COLUMN name TYPE varchar(80);\n"
       "ALTER TABLE public.a ALTER COLUMN name SET NOT NULL;\n"
       "ALTER TABLE public.a ADD CONSTRAINT ck_a CHECK (id > 0);\n"
       "ALTER TABLE public.a DROP CONSTRAINT ck_a;\n"
       "ALTER TABLE public.a RENAME COLUMN name TO full_name;\n"
       "ALTER TABLE public.a ADD COLUMN extra integer;\n",
       "CREATE TABLE public.a (id integer NOT NULL, full_name varchar(80) NOT NULL, extra integer, CONSTRAINT a_pkey PRIMARY KEY (id));\n",
       "SET standard_conforming_strings = on;\n"
       "ALTER TABLE public.a ADD full_name varchar(80) not null;\n"
       "ALTER TABLE public.a ADD extra integer;\n"
       "ALTER TABLE public.a DROP name;\n"
       "ALTER TABLE public.a DROP legacy;\n"},
      {6, "IBM DB2",
       "CREATE TABLE A (ID INTEGER NOT NULL, NAME VARCHAR(50), OLD INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "ALTER TABLE A DROP COLUMN OLD;\n"
       "ALTER TABLE A ALTER COLUMN NAME SET DATA TYPE VARCHAR(80);\n"
       "ALTER TABLE A ALTER COLUMN NAME SET NOT NULL;\n"
       "ALTER TABLE A ADD CONSTRAINT CK_A CHECK (ID > 0);\n"
       "ALTER TABLE A DROP CONSTRAINT CK_A;\n"
       "ALTER TABLE A RENAME COLUMN NAME TO FULL_NAME;\n"
       "ALTER TABLE A ADD COLUMN EXTRA INTEGER;\n",
       "CREATE TABLE A (ID INTEGER NOT NULL, FULL_NAME VARCHAR(80) NOT NULL, EXTRA INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n",
       "ALTER TABLE A ADD FULL_NAME VARCHAR(80) NOT NULL;\n"
       "ALTER TABLE A ADD EXTRA INTEGER;\n"
       "ALTER TABLE A DROP NAME;\n"
       "ALTER TABLE A DROP \"OLD\";\n"
       "CALL SYSPROC.ADMIN_CMD('REORG TABLE A');\n"},
      {7, "Sybase ASE",
       "create table A (ID int not null, NAME varchar(50) null, OLD int null, constraint PK_A primary key (ID))\n"
       "go\n"
       "alter table A drop OLD\n"
       "go\n"
       "alter table A modify NAME varchar(80) not null\n"
       "go\n"
       "alter table A add constraint CK_A check (ID > 0)\n"
       "go\n"
       "alter table A drop constraint CK_A\n"
       "go\n"
       "alter table A add EXTRA int null\n"
       "go\n",
       "create table A (ID int not null, NAME varchar(80) not null, EXTRA int null, constraint PK_A primary key (ID))\n"
       "go\n",
       "ALTER TABLE A ADD EXTRA INTEGER NULL\n"
       "go\n"
       "ALTER TABLE A MODIFY NAME VARCHAR(80) NOT NULL\n"
       "go\n"
       "ALTER TABLE A DROP OLD\n"
       "go\n"},
      {1, "Sybase ASA",
       "CREATE TABLE DBA.A (ID integer NOT NULL, NAME varchar(50) NULL, OLD integer NULL, PRIMARY KEY (ID))\n"
       "go\n"
       "ALTER TABLE DBA.A DROP OLD\n"
       "go\n"
       "ALTER TABLE DBA.A MODIFY NAME varchar(80) NOT NULL\n"
       "go\n"
       "ALTER TABLE DBA.A ADD CONSTRAINT CK_A CHECK (ID > 0)\n"
       "go\n"
       "ALTER TABLE DBA.A DROP CONSTRAINT CK_A\n"
       "go\n"
       "ALTER TABLE DBA.A ADD EXTRA integer NULL\n"
       "go\n",
       "CREATE TABLE DBA.A (ID integer NOT NULL, NAME varchar(80) NOT NULL, EXTRA integer NULL, PRIMARY KEY (ID))\n"
       "go\n",
       "ALTER TABLE DBA.A ADD EXTRA INTEGER NULL\n"
       "go\n"
       "ALTER TABLE DBA.A MODIFY NAME VARCHAR(80)\n"
       "go\n"
       "ALTER TABLE DBA.A MODIFY NAME NOT NULL\n"
       "go\n"
       "ALTER TABLE DBA.A DROP OLD\n"
       "go\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dialect);
    std::ofstream(Path("migration.sql"), std::ios::trunc) << c.Migration;
    std::ofstream(Path("end.sql"), std::ios::trunc) << c.End;
    // The CREATE statements alone: the script up to its first ALTER TABLE.
    std::ofstream(Path("creates.sql"), std::ios::trunc)
        << c.Migration.substr(0, std::min(c.Migration.find("ALTER TABLE"), c.Migration.find("alter table")));
    RunResult r = Run(c.TypeIndex, {"migration.sql", "end.sql", "same.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
    r = Run(c.TypeIndex, {"migration.sql", "creates.sql", "changes.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_EQ(StatementLines(ReadFile(Path("changes.sql"))), c.Changes);
  }
}

// Sybase ASE writes what its server reads: a name with a blank in brackets
// (in double quotes, without SET QUOTED_IDENTIFIER ON, the server reads a
// string), its own UTF-16 types unichar, univarchar and unitext (it has no
// NTEXT), and a clustered index as clustered, a change between clustered
// and nonclustered making the index anew. The script made from it reads
// back as the same model.
TEST_F(DialectScripts, ASENamesUnicodeTypesAndClusteredIndexesAreWrittenAsTheServerReadsThem) {
  const std::string table =
      "create table [MY TAB] (a int not null, u unichar(5) null, v univarchar(10) null, w unitext null, "
      "n nchar(5) null)\ngo\n";
  std::ofstream(Path("clustered.sql")) << table << "create clustered index ix on [MY TAB] (a)\ngo\n";
  std::ofstream(Path("nonclustered.sql")) << table << "create nonclustered index ix on [MY TAB] (a)\ngo\n";
  const struct {
    const char* Name;
    std::string Master, Target, Changes;
  } cases[] = {
      {"made whole", "clustered.sql", "empty.sql",
       "CREATE TABLE [MY TAB](A INTEGER NOT NULL,\nU UNICHAR(5) NULL,\nV UNIVARCHAR(10) NULL,\nW UNITEXT NULL,\n"
       "N NCHAR(5) NULL)\ngo\nCREATE CLUSTERED INDEX IX ON [MY TAB](A)\ngo\n"},
      {"nonclustered to clustered", "clustered.sql", "nonclustered.sql",
       "DROP INDEX [MY TAB].IX\ngo\nCREATE CLUSTERED INDEX IX ON [MY TAB](A)\ngo\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunResult r = Run(7, {c.Master, c.Target, "changes.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_EQ(StatementLines(ReadFile(Path("changes.sql"))), c.Changes);
  }
  ExpectCreatedAndReadBack(7, Path("clustered.sql"), {"CREATE TABLE [MY TAB]("});

  // A NOT NULL column, of a user type or not, is added to a table that
  // stands with its DEFAULT clause, which the server requires; without one
  // it is named for the DBA and in the warnings.
  const std::string type = "exec sp_addtype zip, 'char(5)', 'not null'\ngo\n";
  std::ofstream(Path("stands.sql")) << type << "create table t (a int not null)\ngo\n";
  std::ofstream(Path("defaults.sql")) << type
                                      << "create table t (a int not null, z zip default '00000' not null, "
                                         "k int default 0 not null)\ngo\n";
  std::ofstream(Path("bare.sql")) << type << "create table t (a int not null, z zip not null)\ngo\n";
  RunResult r = Run(7, {"defaults.sql", "stands.sql", "added.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(Path("added.sql")),
            "ALTER TABLE T ADD Z ZIP DEFAULT '00000' NOT NULL\r\ngo\r\n\r\n"
            "ALTER TABLE T ADD K INTEGER DEFAULT 0 NOT NULL\r\ngo\r\n\r\n");
  r = Run(7, {"bare.sql", "stands.sql", "named.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Comparer found some differences, that could not be processed automatically."),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadFile(Path("named.sql")),
            "/* WARNING: column T.Z is NOT NULL without a default: the server adds it to a table that stands only "
            "with one */\r\n");
}
