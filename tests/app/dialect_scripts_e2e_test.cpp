// Sybase ASA and IBM DB2 scripts through the sorvane program, as a user runs
// it: a reload script (dbunload) or a db2look script compared with itself
// changes nothing, compared with an empty script it is created whole, and a
// master script against a target script gives the exact update script.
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

const std::string kData = std::string(SORVANE_TEST_DATA) + "/";

class DialectScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/config/Sorvane");
    std::ofstream(Path("empty.sql"));
  }

  // Both sides are scripts of the dialect with that type index (the
  // window's and the settings' numbering: 1 Sybase ASA, 6 IBM DB2).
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
    EXPECT_EQ(ReadFile(Path("out.sql")), ReadFile(aExpected));
  }

  testutil::TempDir tmp{"sorvane-dialects"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(DialectScripts, ASAReloadScriptComparedWithItselfChangesNothing) {
  ExpectNoChange(1, kData + "asa/reload.sql", "");
}

TEST_F(DialectScripts, ASAReloadScriptAgainstAnEmptyScriptIsCreatedWhole) {
  ExpectScript(1, kData + "asa/reload.sql", Path("empty.sql"), kData + "asa/reload-create.expected");
}

TEST_F(DialectScripts, ASAMasterAgainstTargetWritesTheUpdateScript) {
  ExpectScript(1, kData + "asa/master.sql", kData + "asa/target.sql", kData + "asa/update.expected");
}

TEST_F(DialectScripts, DB2LookScriptComparedWithItselfChangesNothing) {
  ExpectNoChange(6, kData + "db2/db2look.sql", "");
}

TEST_F(DialectScripts, DB2LookScriptAgainstAnEmptyScriptIsCreatedWhole) {
  ExpectScript(6, kData + "db2/db2look.sql", Path("empty.sql"), kData + "db2/db2look-create.expected");
}

TEST_F(DialectScripts, DB2MasterAgainstTargetWritesTheUpdateScript) {
  ExpectScript(6, kData + "db2/master.sql", kData + "db2/target.sql", kData + "db2/update.expected");
}
