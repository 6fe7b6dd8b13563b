// A Firebird target read from a script is written for Firebird 3.0: the
// update script uses no system-table writes, which that server refuses, and
// isql applies it to a Firebird 3 database built from the target script.
#include <gtest/gtest.h>

#include <string>

#include "SorvaneRun.h"

using testutil::RunResult;

namespace {

class FirebirdScriptTarget : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdScriptTarget() : FirebirdSorvaneTest("sorvane-fbtarget") {
  }
  void SetUp() override {
    FirebirdSorvaneTest::SetUp();
    // The update script goes to isql, which knows no RECONNECT.
    run.WriteSettings("[IBCompareOptions]\nUseRECONNECT=0\n");
  }
  // A database built by isql from aScript, with a row in each of its tables.
  std::string Build(const std::string& aFile, const std::string& aScript) {
    const std::string db = run.Path(aFile);
    run.WriteFile(aFile + ".sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + aScript + "\nCOMMIT;\n");
    const RunResult r = Isql({"-q", "-bail", "-i", aFile + ".sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return db;
  }
  RunResult IsqlOn(const std::string& aDb, const std::string& aFile) {
    return Isql({"-q", "-bail", "-user", "SYSDBA", "-i", aFile, aDb});
  }
};

}  // namespace

TEST_F(FirebirdScriptTarget, UnnamedPrimaryKeyIsDroppedByItsTableBeforeTheNewOne) {
  const std::string master =
      "CREATE TABLE T (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (ID, B));\n"
      "CREATE TABLE \"It's\" (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (ID, B));\n";
  const std::string target =
      "CREATE TABLE T (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (ID));\n"
      "CREATE TABLE \"It's\" (ID INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (B));\n";
  run.WriteFile("master.sql", master);
  run.WriteFile("target.sql", target);
  const std::string db =
      Build("target.fdb", target + "INSERT INTO T VALUES (1, 2);\nINSERT INTO \"It's\" VALUES (3, 4);\n");

  RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Server Version (user defined): FireBird 3.0"), std::string::npos) << r.Err;
  const std::string update = run.Read("update.sql");
  EXPECT_EQ(update.find("Rdb$Relation_Constraints\r\nwhere"), std::string::npos) << update;
  EXPECT_NE(update.find("EXECUTE BLOCK AS"), std::string::npos) << update;
  r = IsqlOn(db, "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  // The rows stayed, and the database's own DDL is the master's.
  run.WriteFile("rows.sql", "SET HEADING OFF;\nSELECT ID || '/' || B FROM T;\nSELECT ID || '/' || B FROM \"It's\";\n");
  r = IsqlOn(db, "rows.sql");
  EXPECT_NE(r.Out.find("1/2"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("3/4"), std::string::npos) << r.Out;
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = run.Sorvane({"master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read("extracted.sql");
}
