// Migration-style scripts of every dialect through the sorvane program: a
// script that makes its tables and then renames, re-makes, drops or alters
// them (or another database's or schema's table of the same name) is the
// state it ends in. Compared with a plain script of that state it gives no
// difference; a statement the reader cannot follow is refused with its file,
// line and position, never passed over while the update drops a table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "PostgresMigrationScripts.h"
#include "ProcessTempDir.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

// The window's and the settings' numbering of the database types.
enum TType { kFirebird = 0, kASA = 1, kMySQL = 2, kOracle = 3, kMSSQL = 4, kPostgreSQL = 5, kDB2 = 6, kASE = 7 };

// One case of a table-driven test. The cases are brace lists that fill the fields by position, so
// the order of type, label, script and end state must stay as it is.
struct TMigration {
  TType Type;
  // The label goes into the trace of ExpectEndState. Many cases run in one loop of one test, so
  // this text is what tells which of them failed.
  const char* Name;
  // Script holds the whole history of statements, End the plain statements that make the same
  // state at once. Both are written to disk as they stand, so a dialect that separates its batches
  // by GO needs that line in the text itself.
  std::string Script, End;
};

// Runs the real program on script files in a temporary directory and judges it by exit code,
// messages and output file. GoogleTest makes a new fixture for each test, so tests share no files;
// the cases inside one test do share the directory, which is why the helpers rewrite their inputs
// before each run.
class DialectMigrations : public ::testing::Test {
 protected:
  // An ofstream does not create missing directories. Without this step the settings file of Run
  // would fail to open with no error shown, and the program would start without the dialect of the
  // case.
  void SetUp() override { fs::create_directories(dir + "/config/Sorvane"); }

  // Master and target are always of the same dialect here. The arguments carry bare file names,
  // which the program finds in the temporary directory, while the test reaches the same files
  // through Path.
  RunResult Run(TType aType, const std::vector<std::string>& args) {
    // The unscoped enum streams as its number, so kDB2 writes DatabaseTypeM=6 and DatabaseTypeT=6;
    // its values must keep matching the program's numbering. The stream is a temporary that closes
    // at the semicolon, so the file is complete before the program starts.
    std::ofstream(Path("config/Sorvane/Sorvane.ini"), std::ios::trunc)
        << "[Database]\nDatabaseTypeM=" << aType << "\nDatabaseTypeT=" << aType << "\n";
    // Both XDG variables point into the temporary directory, so the run takes the settings written
    // just above and leaves those of the user who runs the tests alone.
    return testutil::RunProgram(testutil::SorvaneBin(), args, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // The script and its end state compare equal, both ways round.
  void ExpectEndState(const TMigration& c) {
    SCOPED_TRACE(c.Name);
    // As in Run, each stream closes at the end of its statement, so both files are on disk before
    // the first comparison. Truncating matters because the case before may have left a longer
    // script.
    std::ofstream(Path("script.sql"), std::ios::trunc) << c.Script;
    std::ofstream(Path("end.sql"), std::ios::trunc) << c.End;
    // Each script is once the master and once the target, so a reader error that shows in only one
    // role is still caught. The pair deduces const char* for both names; as character arrays the
    // two names have different lengths, and the two pairs would then have no common type for the
    // list.
    for (const auto& [master, target] : {std::pair{"script.sql", "end.sql"}, std::pair{"end.sql", "script.sql"}}) {
      const RunResult r = Run(c.Type, {master, target, "out.sql"});
      // These are EXPECT checks, not ASSERT, so a failure in the first direction still lets the
      // second run and both results are reported.
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
      EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
      // The exit code and the missing error text show only that the run went through; this message
      // is what proves the two states equal. The output script is read just for the failure text,
      // where it shows which statements the program wanted to write.
      EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos)
          << r.Err << ReadFile(Path("out.sql"));
    }
  }

  // The script is refused: the run fails (exit 1), the error names the
  // file, line and position and what was not understood; nothing is written.
  void ExpectRefused(TType aType, const std::string& aScript, const std::string& aText) {
    SCOPED_TRACE(aScript);
    std::ofstream(Path("bad.sql"), std::ios::trunc) << aScript;
    // The target is a valid table with the two columns that the callers' scripts also make, so the
    // failure has to come from reading bad.sql. Its GO line is a T-SQL batch separator, which
    // suits the callers, since they pass kMSSQL and kASE.
    std::ofstream(Path("target.sql"), std::ios::trunc) << "CREATE TABLE t (a int NULL, b int NULL)\nGO\n";
    // Several refusals run one after another in the same directory, and a file left by an earlier
    // run would spoil the last check. A missing file is no error for fs::remove, so the first call
    // works too.
    fs::remove(Path("out.sql"));
    const RunResult r = Run(aType, {"bad.sql", "target.sql", "out.sql"});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    // The file name in the text matters: it shows that the program stopped in the script under
    // test and not in target.sql.
    EXPECT_NE(r.Err.find("The run ended on: bad.sql Line:"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(aText), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }

  // Members are constructed in the order they are declared. tmp has to stand before dir, because
  // dir is initialised from tmp.Str(); the other way round it would read an object that does not
  // exist yet.
  testutil::TempDir tmp{"sorvane-migrations"};
  const std::string dir = tmp.Str();
};

// A rename in PostgreSQL changes one name and leaves the dependent ones alone: journal keeps the
// key ledger_pkey and the index ledger_memo. References do follow, so the foreign key c_p ends at
// parent. Renaming the index of a key renames the constraint as well, which is why t_pkey ends as
// the constraint t_key.
TEST_F(DialectMigrations, PostgreSQLRenamesAndSchemaMovesAreFollowed) {
  // In the case that renames away and back, t with column a becomes t_old, a second t with column
  // b is made and dropped, and t_old becomes t again. The end state therefore has a and not b; a
  // reader that tracked tables by name alone could mix up the two.
  const TMigration cases[] = {
      {kPostgreSQL, "a table renamed keeps its columns and key under its new name",
       "CREATE TABLE public.ledger (id integer NOT NULL, memo text, CONSTRAINT ledger_pkey PRIMARY KEY (id));\n"
       "CREATE INDEX ledger_memo ON public.ledger (memo);\n"
       "ALTER TABLE public.ledger RENAME TO journal;\n",
       "CREATE TABLE public.journal (id integer NOT NULL, memo text, CONSTRAINT ledger_pkey PRIMARY KEY (id));\n"
       "CREATE INDEX ledger_memo ON public.journal (memo);\n"},
      {kPostgreSQL, "renamed away, made anew, dropped and renamed back",
       "CREATE TABLE public.t (id integer NOT NULL, a text);\n"
       "ALTER TABLE public.t RENAME TO t_old;\n"
       "CREATE TABLE public.t (id integer NOT NULL, b text);\n"
       "DROP TABLE public.t;\n"
       "ALTER TABLE IF EXISTS public.t_old RENAME TO t;\n",
       "CREATE TABLE public.t (id integer NOT NULL, a text);\n"},
      {kPostgreSQL, "a table moved to another schema",
       "CREATE SCHEMA archive;\n"
       "CREATE TABLE public.t (id integer NOT NULL, CONSTRAINT t_pkey PRIMARY KEY (id));\n"
       "ALTER TABLE public.t SET SCHEMA archive;\n",
       "CREATE SCHEMA archive;\n"
       "CREATE TABLE archive.t (id integer NOT NULL, CONSTRAINT t_pkey PRIMARY KEY (id));\n"},
      {kPostgreSQL, "a constraint, an index, a key's index, a sequence and a view renamed",
       "CREATE SEQUENCE public.s1;\n"
       "CREATE TABLE public.t (id integer NOT NULL, a integer, CONSTRAINT t_pkey PRIMARY KEY (id),"
       " CONSTRAINT ck1 CHECK (a > 0));\n"
       "CREATE INDEX i1 ON public.t (a);\n"
       "CREATE VIEW public.v1 AS SELECT id FROM public.t;\n"
       "ALTER TABLE public.t RENAME CONSTRAINT ck1 TO ck2;\n"
       "ALTER INDEX public.i1 RENAME TO i2;\n"
       "ALTER INDEX public.t_pkey RENAME TO t_key;\n"
       "ALTER SEQUENCE public.s1 RENAME TO s2;\n"
       "ALTER VIEW public.v1 RENAME TO v2;\n",
       "CREATE SEQUENCE public.s2;\n"
       "CREATE TABLE public.t (id integer NOT NULL, a integer, CONSTRAINT t_key PRIMARY KEY (id),"
       " CONSTRAINT ck2 CHECK (a > 0));\n"
       "CREATE INDEX i2 ON public.t (a);\n"
       "CREATE VIEW public.v2 AS SELECT id FROM public.t;\n"},
      {kPostgreSQL, "a foreign key follows the table it refers to",
       "CREATE TABLE public.p (id integer NOT NULL, CONSTRAINT p_pkey PRIMARY KEY (id));\n"
       "CREATE TABLE public.c (id integer NOT NULL, p integer, CONSTRAINT c_p FOREIGN KEY (p) REFERENCES public.p (id));\n"
       "ALTER TABLE public.p RENAME TO parent;\n",
       "CREATE TABLE public.parent (id integer NOT NULL, CONSTRAINT p_pkey PRIMARY KEY (id));\n"
       "CREATE TABLE public.c (id integer NOT NULL, p integer, CONSTRAINT c_p FOREIGN KEY (p) REFERENCES public.parent (id));\n"},
      {kPostgreSQL, "columns named old and new altered, renamed and dropped",
       "CREATE TABLE public.t (id integer, old integer, new integer, a integer, b integer);\n"
       "CREATE INDEX t_i ON public.t (old, new);\n"
       "ALTER TABLE public.t ALTER COLUMN old SET DEFAULT 1, ALTER new TYPE bigint;\n"
       "ALTER TABLE public.t DROP COLUMN old;\n"
       "ALTER TABLE public.t DROP new;\n"
       "ALTER TABLE public.t RENAME COLUMN a TO old;\n"
       "ALTER TABLE public.t RENAME b TO new;\n"
       "ALTER TABLE public.t ALTER COLUMN new SET NOT NULL;\n"
       "ALTER TABLE public.t ADD COLUMN c integer, DROP COLUMN IF EXISTS new;\n",
       "CREATE TABLE public.t (id integer, old integer, c integer);\n"},
      {kPostgreSQL, "sequences renamed and moved, with the defaults that draw from them, and one dropped with its column",
       testutil::kPGSequenceMovesScript, testutil::kPGSequenceMovesEndState},
  };
  // The case with columns old and new runs in this order: id, old, new, a, b loses old and new,
  // then a becomes old and b becomes new, then c is added and new dropped, leaving id, old, c. The
  // index t_i goes with its dropped columns, and the default 1 goes with the first old, so neither
  // appears in the end state.
  for (const TMigration& c : cases) ExpectEndState(c);
}

// The doubled backslashes are C++ escapes; the script holds one. With the setting off, the
// comment's value is x'; ALTER TABLE public.t DROP COLUMN c; -- and the end state writes the same
// value with a doubled quote. Once the setting is on again, a\b keeps its backslash. The end state
// never sets it and so relies on on being the default.
TEST_F(DialectMigrations, PostgreSQLBackslashStringsFollowStandardConformingStrings) {
  // Off, psql and the server read 'x\' ... ' as one literal: the DROP inside
  // it is text of the comment, not a statement.
  ExpectEndState({kPostgreSQL, "a comment that holds a quote after a backslash",
                  "CREATE TABLE public.t (id integer, c text);\n"
                  "SET standard_conforming_strings = off;\n"
                  "COMMENT ON TABLE public.t IS 'x\\'; ALTER TABLE public.t DROP COLUMN c; --';\n"
                  "SET standard_conforming_strings = on;\n"
                  "COMMENT ON COLUMN public.t.c IS 'a\\b';\n",
                  "CREATE TABLE public.t (id integer, c text);\n"
                  "COMMENT ON TABLE public.t IS 'x''; ALTER TABLE public.t DROP COLUMN c; --';\n"
                  "COMMENT ON COLUMN public.t.c IS 'a\\b';\n"});
  // Old pg_dump wrote function bodies as such literals, over several lines.
  ExpectEndState({kPostgreSQL, "function bodies in quotes with backslash escapes",
                  testutil::kPGQuotedBodiesScript, testutil::kPGQuotedBodiesEndState});
}

// USE shop makes unqualified names belong to shop, so the statements on history.ledger must leave
// ledger with its memo column and add nothing to the state. The end state has no USE line and
// still has to compare equal.
TEST_F(DialectMigrations, MySQLOtherDatabasesRenamesAndReplacedTables) {
  // In the rename case, one RENAME TABLE statement carries two pairs. Table a goes to a2 and then
  // a3, and the foreign key of b must follow both steps to end at a3. In the index case, uc is
  // declared as a constraint and expected as a unique key, because MySQL keeps both as the same
  // index.
  const TMigration cases[] = {
      {kMySQL, "another database's table of the same name is not this one's",
       "USE shop;\n"
       "CREATE TABLE ledger (id int NOT NULL, memo varchar(20), PRIMARY KEY (id));\n"
       "ALTER TABLE history.ledger DROP COLUMN memo;\n"
       "DROP TABLE IF EXISTS history.ledger;\n"
       "CREATE TABLE history.ledger (x int);\n"
       "CREATE INDEX i ON history.ledger (x);\n"
       "RENAME TABLE history.ledger TO history.old;\n",
       "CREATE TABLE ledger (id int NOT NULL, memo varchar(20), PRIMARY KEY (id));\n"},
      {kMySQL, "tables renamed by RENAME TABLE and ALTER TABLE",
       "CREATE TABLE a (id int NOT NULL, PRIMARY KEY (id));\n"
       "CREATE TABLE b (id int NOT NULL, a_id int, KEY k (a_id), CONSTRAINT fk FOREIGN KEY (a_id) REFERENCES a (id));\n"
       "RENAME TABLE a TO a2, b TO b2;\n"
       "ALTER TABLE a2 RENAME TO a3;\n"
       "ALTER TABLE b2 RENAME AS b3, ADD COLUMN c int;\n",
       "CREATE TABLE a3 (id int NOT NULL, PRIMARY KEY (id));\n"
       "CREATE TABLE b3 (id int NOT NULL, a_id int, c int, KEY k (a_id), CONSTRAINT fk FOREIGN KEY (a_id) REFERENCES a3 (id));\n"},
      {kMySQL, "CREATE OR REPLACE TABLE and a table dropped and made again",
       "CREATE TABLE t (id int, a int);\n"
       "CREATE OR REPLACE TABLE t (id int, b int, c int);\n"
       "CREATE TABLE u (id int);\n"
       "DROP TABLE u;\n"
       "CREATE TABLE u (id int, x int);\n",
       "CREATE TABLE t (id int, b int, c int);\n"
       "CREATE TABLE u (id int, x int);\n"},
      {kMySQL, "indexes and a unique key renamed by RENAME INDEX and RENAME KEY",
       "CREATE TABLE t (id int NOT NULL, a int, b int, PRIMARY KEY (id), KEY ka (a), UNIQUE KEY ub (b),\n"
       "  CONSTRAINT uc UNIQUE (a, b));\n"
       "ALTER TABLE t RENAME INDEX ka TO ka2;\n"
       "ALTER TABLE t RENAME KEY ub TO ub2, ADD COLUMN c int;\n"
       "ALTER TABLE t RENAME INDEX uc TO uc2;\n",
       "CREATE TABLE t (id int NOT NULL, a int, b int, c int, PRIMARY KEY (id), KEY ka2 (a), UNIQUE KEY ub2 (b),\n"
       "  UNIQUE KEY uc2 (a, b));\n"},
  };
  // MySQL's RENAME AS and RENAME KEY may share an ALTER TABLE with other actions, so the cases add
  // column c in the same statement to check that reading goes on after the comma.
  for (const TMigration& c : cases) ExpectEndState(c);
}

// The conditional forms must do nothing when their condition fails. Adding a again leaves it as it
// is, modifying nothere is passed over, and the second drop of gone has no effect. What remains is
// a as bigint, b widened from 10 to 20, and c, d and e added.
TEST_F(DialectMigrations, FormsMigrationToolsWriteAreRead) {
  // The joined dumps check that a closing line does not end the reading: tables made after it
  // still count. The INSERT lines must be read without changing the result, as rows are not part
  // of the state compared. The partition m_2024 lists no columns of its own, so each column change
  // on m has to reach it too.
  const TMigration cases[] = {
      {kMySQL, "MariaDB's IF [NOT] EXISTS on columns and a list of columns added",
       "CREATE TABLE t (id int NOT NULL, a int, gone int, PRIMARY KEY (id));\n"
       "ALTER TABLE t ADD COLUMN IF NOT EXISTS a int;\n"
       "ALTER TABLE t ADD COLUMN IF NOT EXISTS b varchar(10);\n"
       "ALTER TABLE t ADD IF NOT EXISTS c int;\n"
       "ALTER TABLE t MODIFY COLUMN IF EXISTS a bigint;\n"
       "ALTER TABLE t MODIFY COLUMN IF EXISTS nothere bigint;\n"
       "ALTER TABLE t CHANGE COLUMN IF EXISTS b b varchar(20);\n"
       "ALTER TABLE t DROP COLUMN IF EXISTS gone;\n"
       "ALTER TABLE t DROP COLUMN IF EXISTS gone;\n"
       "ALTER TABLE t ADD COLUMN (d int, e int);\n",
       "CREATE TABLE t (id int NOT NULL, a bigint, b varchar(20), c int, d int, e int, PRIMARY KEY (id));\n"},
      {kMySQL, "tables named by type words",
       "CREATE TABLE text (id int);\nCREATE TABLE `date` (id int);\nCREATE TABLE time (id int);\n"
       "CREATE TABLE enum (id int);\nCREATE TABLE bit (id int);\nCREATE TABLE year (id int);\n"
       "ALTER TABLE text ADD COLUMN x int;\nINSERT INTO date VALUES (1);\nDROP TABLE time;\n",
       "CREATE TABLE `text` (id int, x int);\nCREATE TABLE `date` (id int);\nCREATE TABLE `enum` (id int);\n"
       "CREATE TABLE `bit` (id int);\nCREATE TABLE `year` (id int);\n"},
      {kMySQL, "a mysqldump of the 4.0 era, which wrote no closing line",
       "-- MySQL dump 9.11\n--\n-- Host: localhost    Database: shop\n\nCREATE TABLE t (id int);\n",
       "CREATE TABLE t (id int);\n"},
      {kMySQL, "a dump joined with statements after its closing line",
       "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\nCREATE TABLE t (id int);\n"
       "-- Dump completed on 2024-01-01 10:00:00\nINSERT INTO t VALUES (1);\nCREATE TABLE u (id int);\n",
       "CREATE TABLE t (id int);\nCREATE TABLE u (id int);\n"},
      {kPostgreSQL, "two dumps joined, then statements",
       "--\n-- PostgreSQL database dump\n--\nCREATE TABLE public.a (id integer);\n"
       "--\n-- PostgreSQL database dump complete\n--\n\n"
       "--\n-- PostgreSQL database dump\n--\nCREATE TABLE public.b (id integer);\n"
       "--\n-- PostgreSQL database dump complete\n--\n\n"
       "INSERT INTO public.a VALUES (1);\nCREATE TABLE public.c (id integer);\n",
       "CREATE TABLE public.a (id integer);\nCREATE TABLE public.b (id integer);\nCREATE TABLE public.c (id integer);\n"},
      {kPostgreSQL, "a partitioned table's columns added, renamed, retyped and dropped with its partitions",
       "CREATE TABLE public.m (id integer NOT NULL, at date NOT NULL, legacy text) PARTITION BY RANGE (at);\n"
       "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
       "ALTER TABLE public.m ADD COLUMN note varchar(10);\n"
       "ALTER TABLE public.m ALTER COLUMN note TYPE varchar(40);\n"
       "ALTER TABLE public.m RENAME COLUMN note TO memo;\n"
       "ALTER TABLE public.m DROP COLUMN legacy;\n",
       "CREATE TABLE public.m (id integer NOT NULL, at date NOT NULL, memo varchar(40)) PARTITION BY RANGE (at);\n"
       "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"},
      {kASE, "ASE's sysname written with its length",
       "create table t (a sysname(30) null, b sysname null)\ngo\n",
       "create table t (a sysname null, b sysname null)\ngo\n"},
  };
  for (const TMigration& c : cases) ExpectEndState(c);
  // A second dump that was cut is still cut.
  std::ofstream(Path("cut.sql"), std::ios::trunc)
      << "--\n-- PostgreSQL database dump\n--\nCREATE TABLE public.a (id integer);\n"
         "--\n-- PostgreSQL database dump complete\n--\n"
         "--\n-- PostgreSQL database dump\n--\nCREATE TABLE public.b (id integer);\n";
  // This run must fail, so ExpectEndState does not fit and the files are written by hand. The
  // first dump in cut.sql has its closing line and the second has none; the closing line of the
  // first must not count for both.
  std::ofstream(Path("end.sql"), std::ios::trunc) << "CREATE TABLE public.a (id integer);\n";
  const RunResult r = Run(kPostgreSQL, {"cut.sql", "end.sql", "out.sql"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  // The exit code alone could stem from another reading error, so the message is checked as well.
  EXPECT_NE(r.Err.find("the dump is cut short"), std::string::npos) << r.Err;
}

// Covers the dialects other than MySQL and PostgreSQL, whose tests above hold such cases of their
// own. The second definition mostly reuses the constraint name PK_A, so dropping a table must also
// free the names of its constraints.
TEST_F(DialectMigrations, TablesDroppedAndMadeAgainTakeTheirSecondDefinition) {
  // In the Oracle case B becomes C and then D, and SET UNUSED counts as dropping a column, with a
  // list in brackets or a single one after COLUMN; only ID is left. In the ASA case RENAME OLD TO
  // NEW names a column, while RENAME C, without TO, names the table itself.
  const TMigration cases[] = {
      {kFirebird, "Firebird DROP TABLE and RECREATE TABLE",
       "CREATE TABLE A (ID INTEGER NOT NULL, OLD INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "DROP TABLE A;\n"
       "CREATE TABLE A (ID INTEGER NOT NULL, X INTEGER, Y INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, OLD INTEGER);\n"
       "RECREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NEW1 INTEGER, NEW2 INTEGER);\n",
       "CREATE TABLE A (ID INTEGER NOT NULL, X INTEGER, Y INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NEW1 INTEGER, NEW2 INTEGER);\n"},
      {kOracle, "Oracle DROP TABLE, ALTER TABLE RENAME TO, RENAME and SET UNUSED",
       "CREATE TABLE A (ID NUMBER(10) NOT NULL, OLD NUMBER(10), CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "DROP TABLE A CASCADE CONSTRAINTS;\n"
       "CREATE TABLE A (ID NUMBER(10) NOT NULL, X NUMBER(10), CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "CREATE TABLE B (ID NUMBER(10), U NUMBER(10), V NUMBER(10), W NUMBER(10));\n"
       "ALTER TABLE B RENAME TO C;\n"
       "RENAME C TO D;\n"
       "ALTER TABLE D SET UNUSED (U, V);\n"
       "ALTER TABLE D SET UNUSED COLUMN W;\n",
       "CREATE TABLE A (ID NUMBER(10) NOT NULL, X NUMBER(10), CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "CREATE TABLE D (ID NUMBER(10));\n"},
      {kDB2, "DB2 DROP TABLE and RENAME TABLE",
       "CREATE TABLE A (ID INTEGER NOT NULL, OLD INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "DROP TABLE A;\n"
       "CREATE TABLE A (ID INTEGER NOT NULL, X INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "CREATE TABLE B (ID INTEGER);\n"
       "RENAME TABLE B TO C;\n",
       "CREATE TABLE A (ID INTEGER NOT NULL, X INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
       "CREATE TABLE C (ID INTEGER);\n"},
      {kASA, "ASA DROP TABLE and ALTER TABLE RENAME",
       "CREATE TABLE DBA.A (ID integer NOT NULL, OLD integer NULL, PRIMARY KEY (ID))\ngo\n"
       "DROP TABLE DBA.A\ngo\n"
       "CREATE TABLE DBA.A (ID integer NOT NULL, X integer NULL, PRIMARY KEY (ID))\ngo\n"
       "CREATE TABLE DBA.B (ID integer NOT NULL, OLD integer NULL)\ngo\n"
       "ALTER TABLE DBA.B RENAME OLD TO NEW\ngo\n"
       "ALTER TABLE DBA.B RENAME C\ngo\n",
       "CREATE TABLE DBA.A (ID integer NOT NULL, X integer NULL, PRIMARY KEY (ID))\ngo\n"
       "CREATE TABLE DBA.C (ID integer NOT NULL, NEW integer NULL)\ngo\n"},
      {kMSSQL, "MS SQL Server DROP TABLE IF EXISTS, DROP COLUMN IF EXISTS and sp_rename",
       "CREATE TABLE dbo.A (Id int NOT NULL PRIMARY KEY, Old int NULL)\nGO\n"
       "DROP TABLE IF EXISTS dbo.A\nGO\n"
       "CREATE TABLE dbo.A (Id int NOT NULL PRIMARY KEY, X int NULL, Gone int NULL)\nGO\n"
       "ALTER TABLE dbo.A DROP COLUMN IF EXISTS Gone\nGO\n"
       "CREATE TABLE dbo.B (Id int NOT NULL, Old int NULL)\nGO\n"
       "EXEC sp_rename 'dbo.B', 'C'\nGO\n"
       "sp_rename N'[dbo].[C].[Old]', N'New', N'COLUMN'\nGO\n"
       "CREATE TABLE dbo.D (Id int NOT NULL, Note int NULL)\nGO\n"
       "EXECUTE sp_rename @objname = N'dbo.D.Note', @newname = N'Memo', @objtype = 'COLUMN'\nGO\n"
       "EXEC sys.sp_rename N'[dbo].[D]', N'E'\nGO\n",
       "CREATE TABLE dbo.A (Id int NOT NULL PRIMARY KEY, X int NULL)\nGO\n"
       "CREATE TABLE dbo.C (Id int NOT NULL, New int NULL)\nGO\n"
       "CREATE TABLE dbo.E (Id int NOT NULL, Memo int NULL)\nGO\n"},
      {kASE, "ASE DROP TABLE",
       "create table A (ID int not null, OLD int null, constraint PK_A primary key (ID))\ngo\n"
       "drop table A\ngo\n"
       "create table A (ID int not null, X int null, constraint PK_A primary key (ID))\ngo\n",
       "create table A (ID int not null, X int null, constraint PK_A primary key (ID))\ngo\n"},
  };
  // The sp_rename calls vary on purpose: with EXEC, EXECUTE or neither, with N before the string,
  // brackets around names, named parameters and the sys schema. The COLUMN argument decides what
  // is renamed. B becomes C and its Old becomes New; Note of D becomes Memo before D itself
  // becomes E.
  for (const TMigration& c : cases) ExpectEndState(c);
}

// Each script starts with a valid table in its own batch, so the reader has already accepted
// something when it meets the bad statement and must still refuse the whole run.
TEST_F(DialectMigrations, TSQLStatementsTheReaderDoesNotKnowAreRefused) {
  for (TType type : {kMSSQL, kASE}) {
    SCOPED_TRACE(type);
    const std::string table = "CREATE TABLE dbo.t (a int NULL, b int NULL)\nGO\n";
    ExpectRefused(type, table + "ALTER TABLE dbo.t DRO\nGO\n", "Unknown ALTER TABLE");
    // The same broken statement without a line end or GO: the input stops in the middle of it, and
    // reaching the end of the file must not make the reader drop it silently.
    ExpectRefused(type, table + "ALTER TABLE dbo.t DRO", "Unknown ALTER TABLE");
    ExpectRefused(type, table + "alter table dbo.t whatever this is\nGO\n", "Unknown ALTER TABLE");
    // A single letter as the last character of the file, the shortest remainder that a script cut
    // off in its next statement can leave.
    ExpectRefused(type, table + "C", "statement: C");
    ExpectRefused(type, table + "CREAT\n", "CREAT");
  }
}

}  // namespace
