// Firebird character sets left unstated: a script that names no database
// default, columns, domains and parameters that leave their set to it, and
// collations that imply theirs. Compared with a script or a database that
// states those sets, they are no difference; what the program writes names
// the set wherever the server would otherwise take another.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "SorvaneRun.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kNoDifference = "Comparing: No differences encountered...";

class FirebirdCharSets : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdCharSets() : FirebirdSorvaneTest("sorvane-fbcharsets") {}

  // A database with that default character set, built by isql from aScript.
  std::string Build(const std::string& aFile, const std::string& aCharSet, const std::string& aScript) {
    const std::string db = run.Path(aFile);
    run.WriteFile(aFile + ".sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET " + aCharSet +
                                      ";\n" + aScript + "\nCOMMIT;\n");
    const RunResult r = Isql({"-q", "-bail", "-i", aFile + ".sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return db;
  }
};

struct CharsetCase {
  const char* name;
  const char* master;
  const char* target;
  const char* update;  // after the header (and the target's SET NAMES)
};

const CharsetCase kCases[] = {
    {"a collation implies its set, a parameter leaves it to the unknown default",
     "CREATE DOMAIN NAME_D AS VARCHAR(10) COLLATE FR_FR;\n"
     "SET TERM ^ ;\nCREATE PROCEDURE P (A VARCHAR(5)) AS BEGIN END ^\nSET TERM ; ^\n",
     "CREATE DOMAIN NAME_D AS VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE FR_FR;\n"
     "SET TERM ^ ;\nCREATE PROCEDURE P (A VARCHAR(5) CHARACTER SET ISO8859_1) AS BEGIN END ^\nSET TERM ; ^\n",
     ""},
    {"columns and domains without a set against the extract that states the database's",
     "CREATE DOMAIN D AS CHAR(3);\nCREATE TABLE T (ID INTEGER, NAME VARCHAR(20), CODE D, MEMO BLOB SUB_TYPE 1);\n",
     "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET ISO8859_1;\n"
     "CREATE DOMAIN D AS CHAR(3) CHARACTER SET ISO8859_1;\n"
     "CREATE TABLE T (ID INTEGER, NAME VARCHAR(20) CHARACTER SET ISO8859_1, CODE D,\n"
     "  MEMO BLOB SUB_TYPE 1 CHARACTER SET ISO8859_1);\n",
     ""},
    {"a target's stated default against a master that states none",
     "CREATE TABLE T (NAME VARCHAR(20));\n",
     "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET WIN1251;\nCREATE TABLE T (NAME VARCHAR(20));\n",
     ""},
    {"a domain with a collation alone is created with the set it implies",
     "CREATE DOMAIN FIRSTNAME AS VARCHAR(15) COLLATE FR_FR;\n", "",
     "/* Create Domains... */\r\nCREATE DOMAIN FIRSTNAME AS VARCHAR(15) CHARACTER SET ISO8859_1 COLLATE FR_FR;\r\n"
     "\r\n\r\n"},
    {"a longer UTF8 domain in a NONE database keeps its set",
     "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET NONE;\nCREATE DOMAIN D AS VARCHAR(20) CHARACTER SET UTF8;\n",
     "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET NONE;\nCREATE DOMAIN D AS VARCHAR(10) CHARACTER SET UTF8;\n",
     "ALTER DOMAIN D TYPE VARCHAR(20) CHARACTER SET UTF8;\r\n\r\n"},
};

}  // namespace

TEST_F(FirebirdCharSets, UnstatedSetsAndImpliedSetsBetweenScripts) {
  for (const CharsetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string update = Update(c.master, c.target);
    const std::string names = update.starts_with("SET NAMES") ? update.substr(0, update.find("\r\n\r\n") + 4) : "";
    EXPECT_EQ(update, names + testutil::kNoUpdate + c.update);
  }
}

TEST_F(FirebirdCharSets, KnownDefaultsThatDifferStillDiffer) {
  const std::string update = Update("CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET WIN1251;\n"
                                    "CREATE TABLE T (NAME VARCHAR(20));\n",
                                    "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET ISO8859_1;\n"
                                    "CREATE TABLE T (NAME VARCHAR(20));\n");
  EXPECT_NE(update.find("WIN1251"), std::string::npos) << update;
}

// The script names no database default; the databases built from it have
// ISO8859_1 and WIN1251. Neither the extract nor the live database differs
// from it.
TEST_F(FirebirdCharSets, ScriptWithoutDefaultAgainstItsDatabases) {
  for (const auto& [charSet, collation] : {std::pair{"WIN1251", "PXW_CYRL"}, std::pair{"ISO8859_1", "FR_FR"}}) {
    SCOPED_TRACE(charSet);
    // isql looks a collation named alone up in the database's default set.
    const std::string schema =
      "CREATE DOMAIN FIRSTNAME AS VARCHAR(15) COLLATE " + std::string(collation) + ";\n"
      "CREATE DOMAIN CODE_D AS CHAR(4);\n"
      "CREATE DOMAIN WIDE_D AS VARCHAR(30) CHARACTER SET UTF8;\n"
      "CREATE TABLE PERSON (ID INTEGER NOT NULL, NAME FIRSTNAME, CODE CODE_D, CITY VARCHAR(40),\n"
      "  NOTE VARCHAR(40) CHARACTER SET UTF8, TITLE VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI,\n"
      "  WIDE WIDE_D, LOCAL_NAME VARCHAR(20) COLLATE " + collation + ",\n"
      "  CONSTRAINT PK_PERSON PRIMARY KEY (ID));\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE FIND_PERSON (A VARCHAR(15), B VARCHAR(10) CHARACTER SET UTF8)\n"
      "RETURNS (R VARCHAR(40)) AS BEGIN R = A; SUSPEND; END ^\n"
      "SET TERM ; ^\n";
    run.WriteFile("schema.sql", schema);
    const std::string db = Build(std::string("db_") + charSet + ".fdb", charSet, schema);
    // isql -o appends: each database has its own file.
    const std::string extracted = std::string("extracted_") + charSet + ".sql";
    RunResult r = Isql({"-x", "-user", "SYSDBA", "-o", extracted, db});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    r = run.Sorvane({"schema.sql", extracted, "again.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read(extracted);

    run.WriteAliases({testutil::FirebirdAlias("T", db)});
    r = run.Sorvane({"-m:schema.sql", "-tdb:T", "-r:live.sql"});
    EXPECT_NE(r.Err.find(kNoDifference), std::string::npos) << r.Err << run.Read("live.sql");
  }
}

// The master script names no default; the target, a NONE database, is built
// from an older script. isql applies the update script written for
// Firebird 3.0 as it stands, and the database's own DDL then equals the master.
TEST_F(FirebirdCharSets, OlderNoneDatabaseTakesTheUpdate) {
  run.WriteSettings("[IBCompareOptions]\nUseRECONNECT=0\n");
  const std::string master =
      "CREATE DOMAIN WIDE_D AS VARCHAR(30) CHARACTER SET UTF8;\n"
      "CREATE DOMAIN FIRSTNAME AS VARCHAR(15) COLLATE FR_FR;\n"
      "CREATE TABLE PERSON (ID INTEGER NOT NULL, NAME FIRSTNAME, WIDE WIDE_D, CITY VARCHAR(40));\n";
  const std::string older = "CREATE DOMAIN WIDE_D AS VARCHAR(20) CHARACTER SET UTF8;\n"
                            "CREATE TABLE PERSON (ID INTEGER NOT NULL, WIDE WIDE_D, CITY VARCHAR(40));\n";
  const std::string db = Build("older.fdb", "NONE", older + "INSERT INTO PERSON VALUES (1, 'wide', 'city');\n");
  const std::string update = Update(master, older);
  RunResult r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  run.WriteFile("row.sql", "SET HEADING OFF;\nSELECT ID || '/' || WIDE || '/' || CITY FROM PERSON;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "row.sql", db});
  EXPECT_NE(r.Out.find("1/wide/city"), std::string::npos) << r.Out;
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = run.Sorvane({"master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read("extracted.sql") << update;
}

// A column that names its set and no collation, in a database of another
// default: the server keeps no collation on the column itself, only on the
// field it made for it. The live reader takes the set from there: the
// database equals its script, and differs from a copy whose column took the
// database's default.
TEST_F(FirebirdCharSets, ALiveColumnKeepsTheSetItNamesWithoutACollation) {
  const std::string table = "CREATE TABLE T (M VARCHAR(5) CHARACTER SET WIN1251, N VARCHAR(5),\n"
                            "  O VARCHAR(5) CHARACTER SET WIN1251 COLLATE PXW_CYRL);\n";
  const std::string db = Build("utf8.fdb", "UTF8", table);
  run.WriteFile("schema.sql", "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET UTF8;\n" + table);
  run.WriteFile("other.sql", "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET UTF8;\n"
                             "CREATE TABLE T (M VARCHAR(5), N VARCHAR(5),\n"
                             "  O VARCHAR(5) CHARACTER SET WIN1251 COLLATE PXW_CYRL);\n");
  run.WriteAliases({testutil::FirebirdAlias("T", db)});
  RunResult r = run.Sorvane({"-m:schema.sql", "-tdb:T", "-r:same.sql"});
  EXPECT_NE(r.Err.find(kNoDifference), std::string::npos) << r.Err << run.Read("same.sql");
  r = run.Sorvane({"-mdb:T", "-t:schema.sql", "-r:same-live.sql"});
  EXPECT_NE(r.Err.find(kNoDifference), std::string::npos) << r.Err << run.Read("same-live.sql");
  r = run.Sorvane({"-mdb:T", "-t:other.sql", "-r:other-update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The server cannot change the set in place: it is named for the DBA.
  EXPECT_NE(run.Read("other-update.sql")
                .find("column T.M: the character set changes from the database's default (UTF8) to WIN1251, which "
                      "the server cannot change in place"),
            std::string::npos)
      << run.Read("other-update.sql");
}
