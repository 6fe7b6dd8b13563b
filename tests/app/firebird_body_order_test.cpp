// The order that routine and view bodies impose, against a real Firebird engine:
// the update script sorvane writes must run in Firebird's own isql as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProcessTempDir.h"
#include "BuildPaths.h"
#include "ProgramRunner.h"
#include "model/base/qorUtils.h"

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunProgram;
using testutil::RunResult;

namespace {

const std::string kBodyOrderData = std::string(SORVANE_TEST_DATA) + "/body_order/";

class FirebirdBodyOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_TRUE(fs::exists(testutil::SorvaneBin())) << "build the sorvane program first";
    fs::create_directories(dir + "/lock");
    fs::create_directories(dir + "/config");
    db = dir + "/stock.fdb";
  }

  // The embedded engine: no server, no password; a lock folder of our own.
  RunResult Isql(const std::vector<std::string>& args) {
    return RunProgram("isql-fb", args, dir, {{"FIREBIRD_LOCK", dir + "/lock"}});
  }
  RunResult Sorvane(const std::vector<std::string>& args) {
    return RunProgram(testutil::SorvaneBin(), args, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  testutil::TempDir tmp{"sorvane-body-order"};
  const std::string dir = tmp.Str();
  std::string db;
};

}  // namespace

TEST_F(FirebirdBodyOrder, BodiesLetGoOfADroppedColumnAndWaitForANewOne) {
  WriteFile("create.sql",
            "CREATE DATABASE '" + db + "' USER 'SYSDBA';\n" + ReadFile(kBodyOrderData + "target.sql") + "\nCOMMIT;\n");
  RunResult r = Isql({"-q", "-bail", "-i", "create.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kBodyOrderData + "master.sql", kBodyOrderData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  auto at = [&update](const std::string& aText) {
    const std::size_t pos = update.find(aText);
    EXPECT_NE(pos, std::string::npos) << aText << "\n" << update;
    return pos;
  };
  // The procedure and the trigger that read the old column let go of it
  // before it is dropped (the view on it goes first).
  const std::size_t dropOld = at("ALTER TABLE STOCK DROP OLD_QTY");
  EXPECT_LT(at("DROP VIEW V_OLD_STOCK"), dropOld) << update;
  EXPECT_LT(at("ALTER PROCEDURE STOCK_OF"), dropOld) << update;
  EXPECT_LT(at("ALTER TRIGGER STOCK_BI"), dropOld) << update;
  // The new column comes before the bodies that read it, the procedure
  // before the view on it.
  const std::size_t addNew = at("ALTER TABLE STOCK ADD QTY INTEGER");
  EXPECT_LT(addNew, at("SUM(S.QTY)")) << update;
  EXPECT_LT(addNew, at("NEW.QTY = 0")) << update;
  EXPECT_LT(at("CREATE PROCEDURE STOCK_TOTAL"), at("CREATE VIEW V_STOCK_TOTAL")) << update;
  WriteFile("update-isql.sql", update);
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update-isql.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  // The updated database works: the view runs its procedures.
  WriteFile("use.sql",
            "INSERT INTO STOCK (NAME, QTY) VALUES ('bolt', 3);\nINSERT INTO STOCK (NAME) VALUES ('nut');\n"
            "SELECT NAME, TOTAL FROM V_STOCK_TOTAL ORDER BY NAME;\nCOMMIT;\n");
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "use.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("bolt"), std::string::npos) << r.Out;

  // Sorvane, reading the database's own DDL, finds nothing left to do.
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = Sorvane({kBodyOrderData + "master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n")
      << ReadFile(dir + "/extracted.sql");
}
