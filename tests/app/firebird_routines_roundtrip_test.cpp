// Views, procedures and triggers against a real Firebird engine: the target
// script built by isql, updated by sorvane's own executor with the script
// sorvane wrote, and read back as DDL must leave no difference to the master.
#include <gtest/gtest.h>

#include "firebird_harness.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kFirebirdRoutinesRoundtripData = std::string(SORVANE_TEST_DATA) + "/routines/";

class FirebirdRoutines : public testutil::FirebirdHarness {
 protected:
  FirebirdRoutines() : FirebirdHarness("sorvane-routines", "routines.fdb") {}
};

}  // namespace

TEST_F(FirebirdRoutines, UpdatedTargetMatchesTheMaster) {
  RunResult r = CreateDatabase(ReadFile(kFirebirdRoutinesRoundtripData + "target.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kFirebirdRoutinesRoundtripData + "master.sql", kFirebirdRoutinesRoundtripData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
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
  // Applied by the program's own executor, as Compare & Update does.
  const testutil::ExecutorRun run = ApplyThroughExecutor();
  ASSERT_TRUE(run.ok) << run.Report() << update;
  EXPECT_EQ(run.Logged("ReConnect..."), update.find("\r\nRECONNECT;\r\n") != std::string::npos) << run.Report();

  r = Extract();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  EXPECT_NE(ddl.find("INACTIVE AFTER UPDATE"), std::string::npos) << ddl;

  // Sorvane, reading the database's own DDL, finds nothing left to do.
  r = Sorvane({kFirebirdRoutinesRoundtripData + "master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl;
}
