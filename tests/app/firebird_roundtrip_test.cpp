// The update script against a real Firebird engine: a database built from the
// target script by Firebird's own isql, updated with the script sorvane
// wrote, and read back as DDL, must leave no difference to the master.
#include <gtest/gtest.h>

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

const std::string kExamples = std::string(SORVANE_EXAMPLES) + "/";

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

class Firebird : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("isql-fb")) GTEST_SKIP() << "isql-fb is not installed (Debian package firebird3.0-utils)";
    std::string tmpl = (fs::temp_directory_path() / "sorvane-fb-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/lock");
    fs::create_directories(dir + "/config");
    db = dir + "/shop.fdb";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // The embedded engine: no server, no password; a lock folder of our own.
  RunResult Isql(const std::vector<std::string>& args) {
    return RunProgram("isql-fb", args, dir, {{"FIREBIRD_LOCK", dir + "/lock"}});
  }
  RunResult Sorvane(const std::vector<std::string>& args) {
    return RunProgram(SORVANE_BIN, args, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  std::string dir, db;
};

}  // namespace

TEST_F(Firebird, UpdatedTargetMatchesTheMaster) {
  // The target database, from the target script.
  WriteFile("create.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + ReadFile(kExamples + "shop-v1.sql") +
                              "\nCOMMIT;\n");
  RunResult r = Isql({"-q", "-bail", "-i", "create.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kExamples + "shop-v2.sql", kExamples + "shop-v1.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // RECONNECT is a statement of the program's own executor; isql knows no
  // such statement, and a COMMIT gives it the effect that matters here.
  const std::string update = qor::ReplaceAll(ReadFile(dir + "/update.sql"), "\r\nRECONNECT;\r\n", "\r\nCOMMIT;\r\n");
  WriteFile("update-isql.sql", update);
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update-isql.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  // The update did its work: every example difference is gone from the database.
  for (const char* present : {"NAME VARCHAR(80) NOT NULL", "EMAIL VARCHAR(120)", "PRICE NUMERIC(15, 2) NOT NULL",
                              "CREATE TABLE ORDER_ITEMS", "FK_ORDER_ITEMS_PRODUCT FOREIGN KEY",
                              "CREATE INDEX IX_PRODUCTS_TITLE ON PRODUCTS (TITLE)"})
    EXPECT_NE(ddl.find(present), std::string::npos) << present << "\n" << ddl;
  for (const char* gone : {"PHONE", "V_CUSTOMER_ORDERS"})
    EXPECT_EQ(ddl.find(gone), std::string::npos) << gone << "\n" << ddl;

  // And sorvane, reading the database's own DDL, finds nothing left to do.
  r = Sorvane({kExamples + "shop-v2.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n") << ddl;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}
