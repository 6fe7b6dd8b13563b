// Oracle scripts through the sorvane program, as a user runs it with no
// display and Oracle chosen for both sides: a schema in the style of the
// public sample schemas compared with itself, with an empty script, and with
// an older state of itself; the update scripts are compared as exact text.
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

const std::string kData = std::string(SORVANE_TEST_DATA) + "/oracle/";

class OracleScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/config/Sorvane");
    // Oracle is type 3 of the script-type choice, for master and target.
    std::ofstream(dir + "/config/Sorvane/Sorvane.ini") << "[DataBase]\nDatabaseTypeM=3\nDatabaseTypeT=3\n";
  }

  RunResult Run(const std::vector<std::string>& args) {
    return testutil::RunProgram(testutil::SorvaneBin(), args, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  testutil::TempDir tmp{"sorvane-oracle"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(OracleScripts, ASampleStyleSchemaComparedWithItselfChangesNothing) {
  const RunResult r = Run({kData + "hr_style.sql", kData + "hr_style.sql", "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "");
}

TEST_F(OracleScripts, AgainstAnEmptyScriptEverythingIsCreated) {
  std::ofstream(Path("empty.sql"));
  const RunResult r = Run({kData + "hr_style.sql", "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("all.sql")), ReadFile(kData + "hr_style_create.expected"));
}

TEST_F(OracleScripts, AMasterScriptAgainstATargetScriptWritesTheUpdate) {
  const RunResult r = Run({kData + "hr_style.sql", kData + "hr_target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("update.sql")), ReadFile(kData + "hr_update.expected"));
}

TEST_F(OracleScripts, AnErrorInTheScriptStopsTheRunWithItsPlace) {
  std::ofstream(Path("bad.sql")) << "CREATE TABLE t (id NUMBER);\nCREATE TABLE u (id NUMBER,, x DATE);\n";
  const RunResult r = Run({"bad.sql", kData + "hr_target.sql", "out.sql"});
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_NE(r.Err.find("Line:2"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(Path("out.sql")));
}
