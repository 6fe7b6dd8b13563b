// Constraints and indexes against a real Firebird engine: the target script
// built by isql, updated with the script sorvane wrote, and read back as DDL
// must leave no difference to the master.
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

const std::string kData = std::string(SORVANE_TEST_DATA) + "/keys/";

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

class FirebirdKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("isql-fb")) GTEST_SKIP() << "isql-fb is not installed (Debian package firebird3.0-utils)";
    ASSERT_TRUE(fs::exists(SorvaneProgram())) << "build the sorvane program first";
    std::string tmpl = (fs::temp_directory_path() / "sorvane-keys-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/lock");
    fs::create_directories(dir + "/config");
    db = dir + "/keys.fdb";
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

TEST_F(FirebirdKeys, UpdatedTargetMatchesTheMaster) {
  WriteFile("create.sql",
            "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + ReadFile(kData + "target.sql") + "\nCOMMIT;\n");
  RunResult r = Isql({"-q", "-bail", "-i", "create.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kData + "master.sql", kData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // isql knows no RECONNECT; a COMMIT gives it the effect that matters here.
  const std::string update = qor::ReplaceAll(ReadFile(dir + "/update.sql"), "\r\nRECONNECT;\r\n", "\r\nCOMMIT;\r\n");
  // The renamed primary key takes the foreign keys that refer to it along,
  // before it goes itself.
  const std::size_t fk = update.find("DROP CONSTRAINT FK_ORDERS_CUSTOMER");
  const std::size_t pk = update.find("DROP CONSTRAINT PK_CUSTOMERS");
  ASSERT_NE(fk, std::string::npos) << update;
  EXPECT_LT(fk, pk) << update;
  WriteFile("update-isql.sql", update);
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update-isql.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::string ddl = ReadFile(dir + "/extracted.sql");
  for (const char* gone : {"UQ_CUSTOMERS_EMAIL", "FK_NOTES_CUSTOMER", "CHK_TXT", "IX_ORDERS_TOTAL", "PK_CUSTOMERS"})
    EXPECT_EQ(ddl.find(gone), std::string::npos) << gone << "\n" << ddl;

  // isql -x leaves out whether an index is active; the catalog tells.
  WriteFile("inactive.sql",
            "SELECT 'ALTER INDEX ' || TRIM(RDB$INDEX_NAME) || ' INACTIVE;' FROM RDB$INDICES "
            "WHERE RDB$INDEX_INACTIVE = 1 AND RDB$SYSTEM_FLAG = 0;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "inactive.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("ALTER INDEX IX_LINES_QTY INACTIVE;"), std::string::npos) << r.Out;
  for (const std::string& line : qor::SplitLines(r.Out))
    if (const std::string statement = qor::Trim(line); qor::StartsText("ALTER INDEX ", statement))
      ddl.append("\n").append(statement).append("\n");
  WriteFile("extracted-all.sql", ddl);

  // Sorvane, reading the database's own DDL, finds nothing left to do.
  r = Sorvane({kData + "master.sql", "extracted-all.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n") << ddl;
}
