// Domains against a real Firebird engine: the target script built by isql,
// updated by sorvane's own executor with the script sorvane wrote, and read
// back as DDL must leave no difference to the master.
#include <gtest/gtest.h>

#include "firebird_harness.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kData = std::string(SORVANE_TEST_DATA) + "/domains/";

class FirebirdDomains : public testutil::FirebirdHarness {
 protected:
  FirebirdDomains() : FirebirdHarness("sorvane-domains", "domains.fdb") {}
};

}  // namespace

TEST_F(FirebirdDomains, UpdatedTargetMatchesTheMaster) {
  RunResult r = CreateDatabase(ReadFile(kData + "target.sql") +
                               "INSERT INTO ACCOUNTS (ID, NAME, BALANCE, CODE, FLAG) VALUES (1, 'first', 5, 'AAA', 1);\n");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kData + "master.sql", kData + "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  const testutil::ExecutorRun run = ApplyThroughExecutor();
  ASSERT_TRUE(run.ok) << run.Report() << update;

  r = Extract();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  for (const char* present : {"D_NAME AS VARCHAR(80)", "D_RATE AS DOUBLE PRECISION", "RATE D_RATE", "CHECK(VALUE >= 0)",
                              "CHECK(VALUE IN ('AAA', 'BBB'))", "CHECK(VALUE > 0)"})
    EXPECT_NE(ddl.find(present), std::string::npos) << present << "\n" << ddl;
  EXPECT_EQ(ddl.find("D_OLD"), std::string::npos) << ddl;
  // The row kept its values through the changes of its columns' domains.
  WriteFile("row.sql", "SELECT NAME || '/' || BALANCE || '/' || CODE AS ROW_LEFT FROM ACCOUNTS;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "row.sql", db});
  EXPECT_NE(r.Out.find("first/5.00/AAA"), std::string::npos) << r.Out;

  r = Sorvane({kData + "master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl << update;
}
