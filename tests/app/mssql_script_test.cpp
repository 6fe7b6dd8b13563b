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
#include "ProcessTempDir.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kData = std::string(SORVANE_TEST_DATA) + "/mssql/";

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

  testutil::TempDir tmp{"sorvane-mssql"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(MSSQLScripts, AMigrationStyleScriptComparedWithItselfChangesNothing) {
  const RunResult r = Run(kMSSQL, kMSSQL, {kData + "migration.sql", kData + "migration.sql", "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "");
}

TEST_F(MSSQLScripts, AgainstAnEmptyScriptEverythingIsCreatedInDependencyOrder) {
  const RunResult r = Run(kMSSQL, kMSSQL, {kData + "migration.sql", "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("all.sql")), ReadFile(kData + "migration_create.expected"));
}

TEST_F(MSSQLScripts, AMasterScriptAgainstATargetScriptWritesTheUpdate) {
  const RunResult r = Run(kMSSQL, kMSSQL, {kData + "master.sql", kData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("update.sql")), ReadFile(kData + "update.expected"));
}

TEST_F(MSSQLScripts, AFirebirdMasterIsConvertedForAnMSSQLServerTarget) {
  const RunResult r =
      Run(kFirebird, kMSSQL, {kData + "firebird_master.sql", kData + "firebird_target.sql", "converted.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Convert master-database to MSSQL"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("converted.sql")), ReadFile(kData + "firebird_to_mssql.expected"));
}

TEST_F(MSSQLScripts, AnErrorInTheScriptStopsTheRunWithItsPlace) {
  std::ofstream(Path("bad.sql")) << "CREATE TABLE t (id int)\r\nGO\r\nCREATE PROCEDURE p AS\r\nSELECT 1 )\r\nGO\r\n";
  const RunResult r = Run(kMSSQL, kMSSQL, {"bad.sql", kData + "target.sql", "out.sql"});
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
  const std::string script = kData + "ssms_generated.sql";
  RunResult r = Run(kMSSQL, kMSSQL, {script, script, "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "");

  r = Run(kMSSQL, kMSSQL, {script, "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("all.sql")), ReadFile(kData + "ssms_generated_create.expected"));

  r = Run(kMSSQL, kMSSQL, {"all.sql", script, "back.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}
