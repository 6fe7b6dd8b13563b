// Names and definitions that try to end a comment of the update script and
// run a statement of their own, applied by isql against a real Firebird
// engine: the script drops what differs, and VICTIM keeps its rows.
#include <gtest/gtest.h>

#include <filesystem>

#include "firebird_harness.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

class FirebirdInjection : public testutil::FirebirdHarness {
 protected:
  FirebirdInjection() : FirebirdHarness("sorvane-inject", "inject.fdb") {}

  // Builds the target, updates it to the master and checks what is left;
  // with aSettled, a second comparison finds nothing left to do.
  void Run(const std::string& aMaster, const std::string& aTarget, bool aSettled) {
    RunResult r = CreateDatabase(aTarget + "INSERT INTO VICTIM VALUES (1);\nINSERT INTO VICTIM VALUES (2);\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    WriteFile("master.sql", aMaster);
    WriteFile("target.sql", aTarget);
    r = Sorvane({"master.sql", "target.sql", "update.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string update = UpdateForIsql();
    r = ApplyUpdate(update);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;

    WriteFile("count.sql", "SELECT COUNT(*) AS ROWS_LEFT FROM VICTIM;\n");
    r = Isql({"-q", "-user", "SYSDBA", "-i", "count.sql", db});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    EXPECT_NE(r.Out.find("ROWS_LEFT"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(" 2"), std::string::npos) << r.Out << update;

    if (!aSettled) return;
    // What differed is gone: a second comparison finds nothing.
    r = Extract();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    r = Sorvane({"master.sql", "extracted.sql", "again.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ReadFile(dir + "/extracted.sql");
  }
};

}  // namespace

TEST_F(FirebirdInjection, ExceptionNameClosingTheDropComment) {
  const std::string master = "CREATE TABLE VICTIM (ID INTEGER);\n";
  Run(master, master + "CREATE EXCEPTION \"E*/DROP TABLE VICTIM;/*\" 'x';\n", true);
}

TEST_F(FirebirdInjection, CheckTextClosingTheConstraintDropComment) {
  const std::string master = "CREATE TABLE VICTIM (ID INTEGER);\nCREATE TABLE T (A VARCHAR(40));\n";
  // A check without a name is looked up by its text, which holds the end
  // of a comment and a statement: in the lookup's literal they stay text,
  // and only the check goes.
  Run(master,
      "CREATE TABLE VICTIM (ID INTEGER);\n"
      "CREATE TABLE T (A VARCHAR(40), CHECK (A <> '*/DROP TABLE VICTIM;/*'));\n",
      true);
}

// A MySQL master's check literal whose quote a backslash escapes: read as
// MySQL reads it, it is written as Firebird reads the same value, and the
// statement after it stays inside the literal.
TEST_F(FirebirdInjection, AMySQLEscapedQuoteStaysInsideTheLiteral) {
  std::filesystem::create_directories(dir + "/config/Sorvane");
  WriteFile("config/Sorvane/Sorvane.ini", "[Database]\nDatabaseTypeM=2\nDatabaseTypeT=0\n");
  Run("CREATE TABLE VICTIM (ID INT);\n"
      "CREATE TABLE T (A VARCHAR(40), CONSTRAINT CK_A CHECK (A <> 'x\\';DROP TABLE VICTIM;-- '));\n",
      "CREATE TABLE VICTIM (ID INTEGER);\nCREATE TABLE T (A VARCHAR(40));\n", false);
  const std::string update = UpdateForIsql();
  EXPECT_NE(update.find("'x'';DROP TABLE VICTIM;-- '"), std::string::npos) << update;
}
