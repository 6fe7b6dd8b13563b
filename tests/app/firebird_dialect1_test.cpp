// A master script of SQL dialect 1, where text in double quotes is a string,
// against a database of dialect 3, where it is a name: the update script
// writes those strings as single-quoted literals, Firebird 3 runs it, and a
// second comparison with the database's own isql -x extract finds nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "firebird_harness.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

// As isql -x extracts a database of dialect 1.
const std::string kMaster =
    "SET SQL DIALECT 1;\n"
    "CREATE DOMAIN D_CODE AS VARCHAR(10) DEFAULT \"none\" CHECK (VALUE <> \"bad\");\n"
    "CREATE TABLE T (ID INTEGER NOT NULL, CODE D_CODE, NOTE VARCHAR(40) DEFAULT \"it's\",\n"
    "  LABEL COMPUTED BY ('<' || NOTE || \">\"), CHECK (NOTE <> \"x\"\"y\"));\n"
    "CREATE VIEW V (ID, TAG) AS SELECT ID, \"tag\" FROM T WHERE CODE <> 'zz';\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P (A VARCHAR(10)) RETURNS (B VARCHAR(20)) AS\n"
    "BEGIN\n"
    "  /* \"a comment\" stays */\n"
    "  B = \"p:\" || A || 'q''s';\n"
    "  SUSPEND;\n"
    "END^\n"
    "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\n"
    "BEGIN\n"
    "  IF (NEW.NOTE IS NULL) THEN NEW.NOTE = \"n/a\";\n"
    "END^\n"
    "SET TERM ; ^\n";

class FirebirdDialect1 : public testutil::FirebirdHarness {
 protected:
  FirebirdDialect1() : FirebirdHarness("sorvane-d1-fb", "dialect3.fdb") {}
  void SetUp() override {
    FirebirdHarness::SetUp();
    // The update script goes to isql, which knows no RECONNECT.
    std::filesystem::create_directories(dir + "/config/Sorvane");
    WriteFile("config/Sorvane/Sorvane.ini", "[IBCompareOptions]\nUseRECONNECT=0\n");
  }
  RunResult ExtractAnew() {
    std::filesystem::remove(dir + "/extracted.sql");  // isql -o appends
    return Extract();
  }
};

}  // namespace

TEST_F(FirebirdDialect1, DoubleQuotedStringsBecomeLiteralsForADialect3Target) {
  RunResult r = CreateDatabase("");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  ASSERT_EQ(ExtractAnew().ExitCode, 0);
  WriteFile("master.sql", kMaster);
  r = Sorvane({"master.sql", "extracted.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  for (const char* literal : {"'none'", "'bad'", "'it''s'", "'>'", "'x\"y'", "'tag'", "'p:'", "'q''s'", "'n/a'",
                              "/* \"a comment\" stays */"})
    EXPECT_NE(update.find(literal), std::string::npos) << literal << "\n" << update;
  r = ApplyUpdate(update);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  // The literals work as literals: the trigger and the defaults fill a row.
  WriteFile("row.sql", "INSERT INTO T (ID) VALUES (1);\nSELECT CODE, NOTE, LABEL FROM T;\nSELECT B FROM P('a');\n");
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "row.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("none"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("<it's>"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("p:aq's"), std::string::npos) << r.Out;

  ASSERT_EQ(ExtractAnew().ExitCode, 0);
  r = Sorvane({"master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ReadFile(dir + "/extracted.sql");
}
