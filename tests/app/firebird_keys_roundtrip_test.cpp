// Constraints and indexes against a real Firebird engine: the target script
// built by isql, updated by sorvane's own executor with the script sorvane
// wrote, and read back as DDL must leave no difference to the master.
#include <gtest/gtest.h>

#include "firebird_harness.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kFirebirdKeysRoundtripData = std::string(SORVANE_TEST_DATA) + "/keys/";

class FirebirdKeys : public testutil::FirebirdHarness {
 protected:
  FirebirdKeys() : FirebirdHarness("sorvane-keys", "keys.fdb") {}
};

}  // namespace

TEST_F(FirebirdKeys, UpdatedTargetMatchesTheMaster) {
  RunResult r = CreateDatabase(ReadFile(kFirebirdKeysRoundtripData + "target.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kFirebirdKeysRoundtripData + "master.sql", kFirebirdKeysRoundtripData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  // The renamed primary key takes the foreign keys that refer to it along,
  // before it goes itself.
  const std::size_t fk = update.find("DROP CONSTRAINT FK_ORDERS_CUSTOMER");
  const std::size_t pk = update.find("DROP CONSTRAINT PK_CUSTOMERS");
  ASSERT_NE(fk, std::string::npos) << update;
  EXPECT_LT(fk, pk) << update;
  // Applied by the program's own executor, as Compare & Update does.
  const testutil::ExecutorRun run = ApplyThroughExecutor();
  ASSERT_TRUE(run.ok) << run.Report() << update;
  EXPECT_EQ(run.Logged("ReConnect..."), update.find("\r\nRECONNECT;\r\n") != std::string::npos) << run.Report();

  r = Extract();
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
  r = Sorvane({kFirebirdKeysRoundtripData + "master.sql", "extracted-all.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl;
}
