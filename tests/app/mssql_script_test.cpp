// MS SQL Server scripts through the sorvane program, as a user runs it with
// no display: a script in the style of tool-generated migrations (guards,
// GO batches, routines of every kind, a table type, rules and defaults
// bound by system procedures, descriptions) compared with itself, with an
// empty script, a master script against an older target, and a Firebird
// master against an MS SQL Server target. MS SQL Server cannot run here:
// the update scripts are compared as exact text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "GoldenFile.h"
#include "ProcessTempDir.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kMSSQLData = std::string(SORVANE_TEST_DATA) + "/mssql/";

// The type box's numbering: 0 InterBase/Firebird, 4 MS SQL Server.
constexpr int kFirebird = 0;
constexpr int kMSSQL = 4;

class MSSQLScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/config/Sorvane");
    std::ofstream(Path("empty.sql"));
  }

  RunResult Run(int aMaster, int aTarget, const std::vector<std::string>& args) {
    std::ofstream(Path("config/Sorvane/Sorvane.ini"))
        << "[Database]\nDatabaseTypeM=" << aMaster << "\nDatabaseTypeT=" << aTarget << "\n";
    return testutil::RunProgram(testutil::SorvaneBin(), args, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // Both scripts compared, MS SQL Server on each side, into a new u.sql.
  RunResult CompareScripts(const std::string& aMaster, const std::string& aTarget) {
    std::ofstream(Path("m.sql"), std::ios::trunc) << aMaster;
    std::ofstream(Path("t.sql"), std::ios::trunc) << aTarget;
    fs::remove(Path("u.sql"));
    return Run(kMSSQL, kMSSQL, {"m.sql", "t.sql", "u.sql"});
  }

  testutil::TempDir tmp{"sorvane-mssql"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(MSSQLScripts, AMigrationStyleScriptComparedWithItselfChangesNothing) {
  const RunResult r = Run(kMSSQL, kMSSQL, {kMSSQLData + "migration.sql", kMSSQLData + "migration.sql", "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "");
}

TEST_F(MSSQLScripts, AgainstAnEmptyScriptEverythingIsCreatedInDependencyOrder) {
  const RunResult r = Run(kMSSQL, kMSSQL, {kMSSQLData + "migration.sql", "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  testutil::ExpectGolden(ReadFile(Path("all.sql")), "mssql/migration_create.expected");
}

TEST_F(MSSQLScripts, AMasterScriptAgainstATargetScriptWritesTheUpdate) {
  const RunResult r = Run(kMSSQL, kMSSQL, {kMSSQLData + "master.sql", kMSSQLData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  testutil::ExpectGolden(ReadFile(Path("update.sql")), "mssql/update.expected");
}

TEST_F(MSSQLScripts, AFirebirdMasterIsConvertedForAnMSSQLServerTarget) {
  const RunResult r =
      Run(kFirebird, kMSSQL, {kMSSQLData + "firebird_master.sql", kMSSQLData + "firebird_target.sql", "converted.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Convert master-database to MSSQL"), std::string::npos) << r.Err;
  testutil::ExpectGolden(ReadFile(Path("converted.sql")), "mssql/firebird_to_mssql.expected");
}

TEST_F(MSSQLScripts, AnErrorInTheScriptStopsTheRunWithItsPlace) {
  std::ofstream(Path("bad.sql")) << "CREATE TABLE t (id int)\r\nGO\r\nCREATE PROCEDURE p AS\r\nSELECT 1 )\r\nGO\r\n";
  const RunResult r = Run(kMSSQL, kMSSQL, {"bad.sql", kMSSQLData + "target.sql", "out.sql"});
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_NE(r.Err.find("Line:4"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(Path("out.sql")));
}

// A script as SSMS generates it (see the data file's head for the forms):
// it reads with no error, compared with itself it gives no difference;
// against an empty target it creates every table, the time types with
// their precision, sequences in their schemas and the grant on [dbo] and
// the table apart; that update script read back is the same model.
TEST_F(MSSQLScripts, AnSSMSGeneratedScriptReadsComparesAndComesBack) {
  const std::string script = kMSSQLData + "ssms_generated.sql";
  RunResult r = Run(kMSSQL, kMSSQL, {script, script, "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "");

  r = Run(kMSSQL, kMSSQL, {script, "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  testutil::ExpectGolden(ReadFile(Path("all.sql")), "mssql/ssms_generated_create.expected");

  r = Run(kMSSQL, kMSSQL, {"all.sql", script, "back.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}

// T-SQL needs no ";" between statements: a statement of any kind runs into
// the next one's keyword at a line start, and the CREATE after it is read,
// never swallowed. What the server refuses is refused with its place: a
// view, routine, trigger or rule that is not first in its batch, and any
// statement after a view or rule in the same batch.
TEST_F(MSSQLScripts, StatementsWithoutSemicolonsEndWhereTheServerEndsThem) {
  struct Case {
    const char* Before;  // the statement ahead of CREATE TABLE dbo.u in its batch
    const char* Error;   // empty: read, with dbo.u created
  };
  const std::vector<Case> cases{
      {"INSERT INTO dbo.t VALUES (1, 2)", ""},
      {"UPDATE dbo.t SET a = 1 WHERE id = 2", ""},
      {"DELETE dbo.t WHERE id = 1", ""},
      {"DROP TABLE dbo.x", ""},
      {"DROP INDEX ix ON dbo.t", ""},
      {"DROP SYNONYM dbo.s", ""},
      {"DROP SEQUENCE IF EXISTS dbo.s", ""},
      {"SET IDENTITY_INSERT dbo.t ON", ""},
      {"GRANT SELECT ON dbo.t TO public", ""},
      {"EXEC sp_bindrule r, 't.a'", ""},
      {"CREATE SYNONYM dbo.s FOR dbo.t", ""},
      {"ALTER INDEX ALL ON dbo.t REBUILD", ""},
      {"ALTER TABLE dbo.t SWITCH TO dbo.x", ""},
      {"ALTER AUTHORIZATION ON SCHEMA::sales TO dbo", ""},
      {"BULK INSERT dbo.t FROM 'x.csv' WITH (FIELDTERMINATOR = ',')", ""},
      {"IF OBJECT_ID('dbo.x') IS NOT NULL DROP TABLE dbo.x", ""},
      {"TRUNCATE TABLE dbo.t", ""},
      {"CREATE VIEW dbo.v AS SELECT 1 AS x", "Error: 'CREATE VIEW' must be the only statement in the batch."},
      {"CREATE RULE r2 AS @v > 0", "Error: 'CREATE RULE' must be the only statement in the batch."},
      {"INSERT INTO dbo.t VALUES (1, 2)\nCREATE VIEW dbo.v AS SELECT 1 AS x",
       "Error: 'CREATE VIEW' must be the first statement in a query batch."},
      {"SET NOCOUNT ON\nCREATE PROCEDURE dbo.p AS SELECT 1",
       "Error: 'CREATE PROCEDURE' must be the first statement in a query batch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before);
    std::ofstream(Path("m.sql"), std::ios::trunc)
        << "CREATE TABLE dbo.t (id int, a int)\nGO\nCREATE RULE r AS @v > 0\nGO\n"
        << c.Before << "\nCREATE TABLE dbo.u (id int)\nGO\n";
    fs::remove(Path("out.sql"));
    const RunResult r = Run(kMSSQL, kMSSQL, {"m.sql", "empty.sql", "out.sql"});
    if (*c.Error == '\0') {
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
      EXPECT_NE(ReadFile(Path("out.sql")).find("CREATE TABLE DBO.U(ID INTEGER NULL)"), std::string::npos)
          << ReadFile(Path("out.sql"));
    } else {
      EXPECT_NE(r.ExitCode, 0);
      EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find("Script: m.sql Line:"), std::string::npos) << r.Err;
      EXPECT_FALSE(fs::exists(Path("out.sql")));
    }
  }
}

// Bound rules and defaults are compared: a binding that changes, or whose
// rule or default is made anew, is undone before the rules and defaults
// change (the server drops no bound rule) and made again once columns and
// types exist; a binding undone by sp_unbindrule or sp_unbindefault is none.
TEST_F(MSSQLScripts, BindingsOfRulesAndDefaultsAreComparedAndWrittenInOrder) {
  const std::string master =
      "CREATE RULE dbo.positive AS @v > 0\nGO\nCREATE RULE dbo.small AS @v < 100\nGO\n"
      "CREATE DEFAULT dbo.zero AS 0\nGO\nEXEC sp_addtype 'qty', 'int', 'NULL'\nGO\n"
      "CREATE TABLE dbo.t (id int, a int, b int, q qty)\nGO\n"
      "EXEC sp_bindrule 'dbo.positive', 'dbo.t.a'\nGO\nEXEC sp_bindefault 'dbo.zero', 't.b'\nGO\n"
      "EXEC sp_bindrule 'small', 'qty'\nGO\n";
  struct Case {
    const char* Name;
    std::string Target, Update;
  };
  const std::vector<Case> cases{
      {"rule remade, rule dropped, bindings new",
       "CREATE RULE dbo.positive AS @v >= 0\nGO\nCREATE RULE dbo.old AS @v <> 5\nGO\n"
       "CREATE DEFAULT dbo.zero AS 0\nGO\nEXEC sp_addtype 'qty', 'int', 'NULL'\nGO\n"
       "CREATE TABLE dbo.t (id int, a int, b int, q qty)\nGO\n"
       "EXEC sp_bindrule 'dbo.positive', 'dbo.t.a'\nGO\nEXEC sp_bindrule 'old', 't.id'\nGO\n",
       "/* Unbind rules and defaults... */\r\nEXEC sp_unbindrule 'DBO.T.ID'\r\nGO\r\n\r\n"
       "EXEC sp_unbindrule 'DBO.T.A'\r\nGO\r\n\r\n\r\n"
       "/* Create Rule... */\r\nCREATE RULE [SMALL] AS @v < 100\r\nGO\r\n\r\n\r\n"
       "/* Alter Rule... */\r\n/* Drop: POSITIVE (TRulData) */\r\nDROP RULE POSITIVE\r\nGO\r\n\r\n"
       "CREATE RULE [POSITIVE] AS @v > 0\r\nGO\r\n\r\n\r\n"
       "/* Bind rules and defaults... */\r\nEXEC sp_bindrule 'SMALL', 'QTY'\r\nGO\r\n\r\n"
       "EXEC sp_bindrule 'POSITIVE', 'DBO.T.A'\r\nGO\r\n\r\nEXEC sp_bindefault 'ZERO', 'DBO.T.B'\r\nGO\r\n\r\n\r\n"
       "/* Drop Rule... */\r\n/* Drop: OLD (TRulData) */\r\nDROP RULE OLD\r\nGO\r\n\r\n\r\n"},
      {"bindings undone in the target",
       master + "EXEC sp_unbindefault 'dbo.t.b'\nGO\nsp_unbindrule 'qty'\nGO\n",
       "/* Bind rules and defaults... */\r\nEXEC sp_bindrule 'SMALL', 'QTY'\r\nGO\r\n\r\n"
       "EXEC sp_bindefault 'ZERO', 'DBO.T.B'\r\nGO\r\n\r\n\r\n"},
      {"the same bindings", master, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunResult r = CompareScripts(master, c.Target);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("u.sql")), c.Update);
  }
  // Against an empty target the bindings follow their tables and types, and
  // that script reads back as the master.
  RunResult r = Run(kMSSQL, kMSSQL, {"m.sql", "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = Run(kMSSQL, kMSSQL, {"m.sql", "all.sql", "back.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}

// A full-text index has no name: it is made on its table's key index (and
// its catalog), which the server requires, and dropped by its table; the
// target with the index made reads back as the master.
TEST_F(MSSQLScripts, AFullTextIndexIsMadeOnItsKeyIndexAndDroppedByItsTable) {
  const std::string table =
      "CREATE TABLE dbo.doc (id int NOT NULL CONSTRAINT pk_doc PRIMARY KEY, body nvarchar(200))\nGO\n";
  const std::string indexed = table + "CREATE FULLTEXT INDEX ON dbo.doc (body) KEY INDEX pk_doc ON ftcat\nGO\n";
  struct Case {
    const char* Name;
    std::string Master, Target, Update;
  };
  const std::vector<Case> cases{
      {"made", indexed, table,
       "/* Create index... */\r\nCREATE FULLTEXT INDEX ON DBO.DOC(BODY)\r\nKEY INDEX PK_DOC\r\nON FTCAT\r\n"
       "GO\r\n\r\n\r\n"},
      {"dropped", table, indexed, "/* Drop Index... */\r\nDROP FULLTEXT INDEX ON DBO.DOC\r\nGO\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunResult r = CompareScripts(c.Master, c.Target);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    const std::string update = ReadFile(Path("u.sql"));
    EXPECT_EQ(update, c.Update);
    // The script reader keeps what a DROP names: only the made index is read back.
    std::ofstream(Path("t2.sql"), std::ios::trunc) << c.Target << update;
    const RunResult back = Run(kMSSQL, kMSSQL, {"m.sql", "t2.sql", "back.sql"});
    ASSERT_EQ(back.ExitCode, 0) << back.Err;
    if (std::string(c.Name) == "made") {
      EXPECT_NE(back.Err.find("Comparing: No differences encountered..."), std::string::npos) << back.Err;
    }
  }
}

// SSMS's forms for SQL Server 2016: CLR static members in defaults, a rule
// bound by its three-part column name, roles with their grants and
// descriptions. The script is read as the server its syntax shows, so its
// descriptions are compared and written; it equals itself, against an
// empty script gives the expected update script, and that read back gives
// no difference. The memberships in built-in roles are warned of.
TEST_F(MSSQLScripts, AnSSMSScriptOfRolesClrDefaultsAndDescriptionsComesBack) {
  const std::string script = kMSSQLData + "ssms_points.sql";
  RunResult r = Run(kMSSQL, kMSSQL, {script, script, "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "");

  r = Run(kMSSQL, kMSSQL, {script, "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  testutil::ExpectGolden(ReadFile(Path("all.sql")), "mssql/ssms_points_create.expected");
  EXPECT_NE(r.Err.find("Warning: Not compared: the membership of REPORTING in role DB_DATAREADER"),
            std::string::npos)
      << r.Err;

  r = Run(kMSSQL, kMSSQL, {script, "all.sql", "back.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("back.sql")), "");
}

// User types, descriptions and type changes as the server takes them: a
// user type changed (by sp_addtype or CREATE TYPE) is made anew, as the
// server alters no type and drops none a column has: its columns take the
// base type for the while, keeping their nullability, and a narrowed type
// is a statement that may cut values; sp_addtype's type is dbo's, the same as CREATE
// TYPE dbo.name makes; a description ends its batch with GO (a CREATE
// PROCEDURE may follow) and names the schema as the server spells it; a type
// change the server refuses is a comment and a warning.
TEST_F(MSSQLScripts, UserTypesDescriptionsAndRefusedTypeChangesAreWrittenAsTheServerTakesThem) {
  const struct {
    const char* Name;
    std::string Master, Target, Update, Stderr;
    // The target followed by the update compares equal with the master.
    bool Again = false;
  } cases[] = {
      {"a user type of sp_addtype widened",
       "EXEC sp_addtype Phone, 'varchar(30)'\nGO\n"
       "CREATE TABLE dbo.T (Id int NOT NULL, P Phone NULL, Q Phone NOT NULL)\nGO\nCREATE TABLE dbo.U (P Phone)\nGO\n",
       "EXEC sp_addtype Phone, 'varchar(20)'\nGO\n"
       "CREATE TABLE dbo.T (Id int NOT NULL, P Phone NULL, Q Phone NOT NULL)\nGO\nCREATE TABLE dbo.U (P Phone)\nGO\n",
       "ALTER TABLE DBO.T ALTER COLUMN P VARCHAR(20) NULL\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.T ALTER COLUMN Q VARCHAR(20) NOT NULL\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.U ALTER COLUMN P VARCHAR(20) NULL\r\nGO\r\n\r\n"
       "exec sp_droptype 'PHONE'\r\nGO\r\n\r\n"
       "EXEC sp_addtype N'PHONE', N'VARCHAR(30)', N'NULL'\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.T ALTER COLUMN P PHONE NULL\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.T ALTER COLUMN Q PHONE NOT NULL\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.U ALTER COLUMN P PHONE NULL\r\nGO\r\n\r\n",
       "The update script holds 0 statements that destroy data.", true},
      {"a user type of sp_addtype narrowed",
       "EXEC sp_addtype Phone, 'varchar(20)'\nGO\nCREATE TABLE dbo.T (Id int NOT NULL, P Phone NULL)\nGO\n",
       "EXEC sp_addtype Phone, 'varchar(30)'\nGO\nCREATE TABLE dbo.T (Id int NOT NULL, P Phone NULL)\nGO\n",
       "ALTER TABLE DBO.T ALTER COLUMN P VARCHAR(30) NULL\r\nGO\r\n\r\n"
       "exec sp_droptype 'PHONE'\r\nGO\r\n\r\n"
       "EXEC sp_addtype N'PHONE', N'VARCHAR(20)', N'NULL'\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.T ALTER COLUMN P PHONE NULL\r\nGO\r\n\r\n",
       "Warning: Column DBO.T.P of user type PHONE changes from VARCHAR(30) NULL to VARCHAR(20) NULL: values may "
       "be cut or lost",
       true},
      {"a user type of CREATE TYPE widened and made NULL", "CREATE TYPE dbo.Phone FROM varchar(30) NULL\nGO\n"
       "CREATE TABLE dbo.T (Id int NOT NULL, P dbo.Phone NULL)\nGO\n",
       "CREATE TYPE dbo.Phone FROM varchar(20) NOT NULL\nGO\nCREATE TABLE dbo.T (Id int NOT NULL, P dbo.Phone NULL)\nGO\n",
       "ALTER TABLE DBO.T ALTER COLUMN P VARCHAR(20) NULL\r\nGO\r\n\r\n"
       "exec sp_droptype 'PHONE'\r\nGO\r\n\r\n"
       "CREATE TYPE DBO.PHONE FROM VARCHAR(30) NULL\r\nGO\r\n\r\n"
       "ALTER TABLE DBO.T ALTER COLUMN P PHONE NULL\r\nGO\r\n\r\n",
       "The update script holds 0 statements that destroy data.", true},
      {"a user type that a procedure's parameter names stays a comment",
       "CREATE TYPE dbo.Phone FROM varchar(30) NULL\nGO\nCREATE PROCEDURE dbo.P1 @p dbo.Phone AS SELECT @p\nGO\n",
       "CREATE TYPE dbo.Phone FROM varchar(20) NULL\nGO\nCREATE PROCEDURE dbo.P1 @p dbo.Phone AS SELECT @p\nGO\n",
       "/* WARNING:\r\nUser type PHONE cannot be altered: VARCHAR(20) NULL -> VARCHAR(30) NULL\r\n"
       "Its columns take the new type once it is made again by hand. */\r\n",
       "Comparer found some differences, that could not be processed automatically."},
      {"sp_addtype against CREATE TYPE dbo. of the same type", "EXEC sp_addtype Phone, 'varchar(20)'\nGO\n",
       "CREATE TYPE dbo.Phone FROM varchar(20) NULL\nGO\n", "", "Comparing: No differences encountered..."},
      {"descriptions end their batch",
       "CREATE TABLE dbo.T (Id int NOT NULL)\nGO\nCREATE PROCEDURE dbo.P1 AS SELECT 1\nGO\n"
       "CREATE PROCEDURE dbo.P2 AS SELECT 2\nGO\n"
       "exec sys.sp_addextendedproperty N'MS_Description', N'proc one', N'SCHEMA', N'dbo', N'PROCEDURE', N'P1'\nGO\n",
       "CREATE TABLE dbo.T (Id int NOT NULL)\nGO\n",
       "/* Create Procedure... */\r\nCREATE PROCEDURE DBO.P1 \r\n AS\r\nbegin Return 0 end\r\nGO\r\n\r\n"
       "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'proc one', @level0type=N'SCHEMA', "
       "@level0name=N'dbo', @level1type=N'PROCEDURE', @level1name=N'P1'\r\nGO\r\n\r\n"
       "CREATE PROCEDURE DBO.P2 \r\n AS\r\nbegin Return 0 end\r\nGO\r\n\r\n\r\n"
       "/* Alter Procedure... */\r\n/* Restore proc. body: P1 */\r\nALTER PROCEDURE DBO.P1 \r\n AS SELECT 1\r\nGO\r\n\r\n"
       "/* Restore proc. body: P2 */\r\nALTER PROCEDURE DBO.P2 \r\n AS SELECT 2\r\nGO\r\n\r\n/* Alter Procedure... */\r\n",
       "Update-script saved to: "},
      {"a type change the server refuses", "CREATE TABLE dbo.T (Id int NOT NULL, D INT NULL)\nGO\n",
       "CREATE TABLE dbo.T (Id int NOT NULL, D DATETIME NULL)\nGO\n",
       "/* Datatype conversion is not allowed: DATETIME -> INTEGER\r\nALTER TABLE DBO.T ALTER COLUMN D INTEGER NULL */\r\n",
       "Comparer found some differences, that could not be processed automatically."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunResult r = CompareScripts(c.Master, c.Target);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Stderr), std::string::npos) << r.Err;
    const std::string update = ReadFile(Path("u.sql"));
    EXPECT_EQ(update, c.Update);
    if (!c.Again) continue;
    // Read as the server would run it: the type dropped and made again.
    const RunResult again = CompareScripts(c.Master, c.Target + "\n" + update);
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_NE(again.Err.find("Comparing: No differences encountered..."), std::string::npos) << again.Err;
  }
}
