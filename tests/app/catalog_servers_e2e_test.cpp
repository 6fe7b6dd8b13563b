// Sybase ASA and IBM DB2 aliases in batch mode: no client library of this
// platform reaches either server, so their live sides are refused with a
// clear error, and nothing is compared.
#include <gtest/gtest.h>

#include "SorvaneRun.h"
#include "vxCmdLineRun.h"

namespace {

struct Case {
  qor::TDatabaseType Type;
  std::string Message;
};

}  // namespace

TEST(CatalogServersInBatchMode, AnAliasOfAServerNoClientReachesIsRefused) {
  const Case cases[] = {
      {qor::TDatabaseType::dbSybaseASA, "Sybase ASA: cannot connect on this platform (no client library)."},
      {qor::TDatabaseType::dbDB2, "IBM DB2: cannot connect on this platform (no client library)."},
  };
  for (const Case& c : cases) {
    testutil::SorvaneRun run{"sorvane-catalog"};
    run.WriteAliases({testutil::ServerAlias("prod", c.Type, 0, "shop", "dba", 2638, "sql", "dbhost"),
                      testutil::ServerAlias("test", c.Type, 0, "shop_test", "dba", 2638, "sql", "dbhost")});
    const testutil::RunResult r = run.Sorvane({"-mdb:prod", "-tdb:test", "-r:update.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
    EXPECT_EQ(testutil::Occurrences(r.Err, c.Message), 1) << r.Err;
    EXPECT_EQ(r.Err.find("Comparing databases..."), std::string::npos) << r.Err;
    // the reason alone, not the comparer's internal line after it
    EXPECT_EQ(r.Err.find("not assigned"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(run.Path("update.sql")));
  }
}
