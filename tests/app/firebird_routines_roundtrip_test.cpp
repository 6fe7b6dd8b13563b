// Views, procedures and triggers against a real Firebird engine: the target
// script built by isql, updated with the script sorvane wrote, and read back
// as DDL must leave no difference to the master.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ProgramRunner.h"
#include "qorUtils.h"

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunProgram;
using testutil::RunResult;

namespace {

const std::string kData = std::string(SORVANE_TEST_DATA) + "/routines/";

bool OnPath(const std::string& aProgram) {
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + aProgram).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The program is built beside the folder of the test programs.
std::string SorvaneProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "sorvane").string();
}

class FirebirdRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("isql-fb")) GTEST_SKIP() << "isql-fb is not installed (Debian package firebird3.0-utils)";
    ASSERT_TRUE(fs::exists(SorvaneProgram())) << "build the sorvane program first";
    std::string tmpl = (fs::temp_directory_path() / "sorvane-routines-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/lock");
    fs::create_directories(dir + "/config");
    db = dir + "/routines.fdb";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  RunResult Isql(const std::vector<std::string>& args) {
    return RunProgram("isql-fb", args, dir, {{"FIREBIRD_LOCK", dir + "/lock"}});
  }
  RunResult Sorvane(const std::vector<std::string>& args) {
    return RunProgram(SorvaneProgram(), args, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  std::string dir, db;
};

}  // namespace

TEST_F(FirebirdRoutines, UpdatedTargetMatchesTheMaster) {
  WriteFile("create.sql",
            "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + ReadFile(kData + "target.sql") + "\nCOMMIT;\n");
  RunResult r = Isql({"-q", "-bail", "-i", "create.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kData + "master.sql", kData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // isql knows no RECONNECT; a COMMIT gives it the effect that matters here.
  const std::string update = qor::ReplaceAll(ReadFile(dir + "/update.sql"), "\r\nRECONNECT;\r\n", "\r\nCOMMIT;\r\n");
  // The procedures that call each other are created empty, then restored.
  const std::size_t emptyPing = update.find("CREATE PROCEDURE PING(N INTEGER)\r\n RETURNS(R INTEGER)\r\n AS\r\n BEGIN SUSPEND; END");
  const std::size_t emptyPong = update.find("CREATE PROCEDURE PONG(N INTEGER)\r\n RETURNS(R INTEGER)\r\n AS\r\n BEGIN SUSPEND; END");
  const std::size_t restorePing = update.find("/* Restore proc. body: PING */\r\nALTER PROCEDURE PING");
  ASSERT_NE(emptyPing, std::string::npos) << update;
  ASSERT_NE(emptyPong, std::string::npos) << update;
  EXPECT_LT(emptyPong, restorePing) << update;
  // The new view's trigger comes with the view, empty, and gets its body later.
  EXPECT_LT(update.find("CREATE TRIGGER V_CUSTOMERS_BI FOR V_CUSTOMERS\r\nACTIVE BEFORE INSERT POSITION 0 \r\n AS Declare"),
            update.find("ALTER TRIGGER V_CUSTOMERS_BI\r\nAS\r\nBEGIN"))
      << update;
  EXPECT_NE(update.find("ALTER TRIGGER CUSTOMERS_AU INACTIVE"), std::string::npos) << update;
  WriteFile("update-isql.sql", update);
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update-isql.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  EXPECT_NE(ddl.find("INACTIVE AFTER UPDATE"), std::string::npos) << ddl;

  // Sorvane, reading the database's own DDL, finds nothing left to do.
  r = Sorvane({kData + "master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n") << ddl;
}
