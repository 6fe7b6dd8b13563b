// Domains against a real Firebird engine: the target script built by isql,
// updated by sorvane's own executor with the script sorvane wrote, and read
// back as DDL must leave no difference to the master.
#include <gtest/gtest.h>

#include <regex>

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
  for (const char* present : {"D_NAME AS VARCHAR(80)", "D_RATE AS DOUBLE PRECISION", "RATE D_RATE"})
    EXPECT_NE(ddl.find(present), std::string::npos) << present << "\n" << ddl;
  EXPECT_EQ(ddl.find("D_OLD"), std::string::npos) << ddl;
  // The row kept its values through the changes of its columns' domains.
  WriteFile("row.sql", "SELECT NAME || '/' || BALANCE || '/' || CODE AS ROW_LEFT FROM ACCOUNTS;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "row.sql", db});
  EXPECT_NE(r.Out.find("first/5.00/AAA"), std::string::npos) << r.Out;

  // isql -x writes a domain's check as a later ALTER DOMAIN ... ADD
  // CONSTRAINT, which the script reader passes over: the check goes back into
  // the domain's definition for the comparison.
  std::string folded = ddl;
  const std::regex check(R"(ALTER DOMAIN (\w+) ADD CONSTRAINT\s+(CHECK\([^;]*\));)");
  for (std::smatch m; std::regex_search(folded, m, check);) {
    const std::string domain = m[1], text = m[2];
    folded.erase(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)));
    const std::size_t create = folded.find("CREATE DOMAIN " + domain + " ");
    ASSERT_NE(create, std::string::npos) << domain << "\n" << ddl;
    folded.insert(folded.find(';', create), " " + text);
  }
  WriteFile("extracted-folded.sql", folded);
  r = Sorvane({kData + "master.sql", "extracted-folded.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl << update;
}
