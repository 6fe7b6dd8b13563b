// A Firebird migration-style script (a table dropped and made again, one
// made anew by RECREATE TABLE, columns dropped and renamed) against the
// database isql builds from it: no difference either way, and a database
// built from a plain script of its end state needs no update.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SorvaneRun.h"

using testutil::RunResult;

namespace {

class FirebirdMigrations : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdMigrations() : FirebirdSorvaneTest("sorvane-fbmigrations") {}
  // A database built by isql from aScript.
  std::string Build(const std::string& aName, const std::string& aScript) {
    const std::string db = run.Path(aName + ".fdb");
    run.WriteFile(aName + "-build.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + aScript + "COMMIT;\n");
    const RunResult r = Isql({"-q", "-bail", "-i", aName + "-build.sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return db;
  }
};

const char* const kMigration =
    "CREATE TABLE A (ID INTEGER NOT NULL, OLD INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
    "DROP TABLE A;\n"
    "CREATE TABLE A (ID INTEGER NOT NULL, X INTEGER, Y INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
    "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, OLD INTEGER);\n"
    "RECREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NEW1 INTEGER, NEW2 INTEGER);\n"
    "CREATE TABLE C (ID INTEGER NOT NULL, NAME VARCHAR(20), GONE INTEGER);\n"
    "ALTER TABLE C DROP GONE;\n"
    "ALTER TABLE C ALTER NAME TO FULL_NAME;\n";

const char* const kEndState =
    "CREATE TABLE A (ID INTEGER NOT NULL, X INTEGER, Y INTEGER, CONSTRAINT PK_A PRIMARY KEY (ID));\n"
    "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NEW1 INTEGER, NEW2 INTEGER);\n"
    "CREATE TABLE C (ID INTEGER NOT NULL, FULL_NAME VARCHAR(20));\n";

}  // namespace

TEST_F(FirebirdMigrations, ScriptEqualsTheDatabaseIsqlBuildsFromIt) {
  run.WriteFile("migration.sql", kMigration);
  run.WriteFile("end.sql", kEndState);
  const std::string built = Build("built", kMigration);
  const std::string plain = Build("plain", kEndState);
  run.WriteAliases({testutil::FirebirdAlias("BUILT", built), testutil::FirebirdAlias("PLAIN", plain)});
  const std::pair<std::vector<std::string>, const char*> ways[] = {
      {{"-m:migration.sql", "-tdb:BUILT", "-r:out1.sql"}, "the script against its database"},
      {{"-mdb:BUILT", "-t:migration.sql", "-r:out2.sql"}, "its database against the script"},
      {{"-m:migration.sql", "-tdb:PLAIN", "-r:out3.sql"}, "the script against its end state's database"},
      {{"migration.sql", "end.sql", "out4.sql"}, "the script against its end state"},
  };
  for (const auto& [args, way] : ways) {
    SCOPED_TRACE(way);
    const RunResult r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  }
}
