// A run whose server cannot be reached stops at the first statement that
// finds it so, with that one error: whether the executor opens the
// connection before the run (PostgreSQL, MySQL) or its first statement
// does (InterBase/Firebird), the statements after it are not tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ExecutorRun.h"
#include "app/ProgramRunner.h"
#include "access/qorIBSQLExec.h"
#include "access/qorMySQLExec.h"
#include "access/qorPGSQLExec.h"

using namespace qor;

namespace {

TEST(ExecutorRun, AServerThatCannotBeReachedIsOneErrorAndEndsTheRun) {
  // A loopback port nobody listens on: every connect is refused at once.
  const int port = testutil::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  struct Case {
    const char* id;
    TDatabaseType type;
    std::function<std::unique_ptr<TSQLExec>()> make;
    const char* database;
    const char* user;
  };
  const Case cases[] = {
      {"PostgreSQL", TDatabaseType::dbPostgreSQL, [] { return std::make_unique<TPGSQLExec>(); }, "target",
       "postgres"},
      {"MySQL", TDatabaseType::dbMySQL, [] { return std::make_unique<TMySQLExec>(); }, "target", "root"},
      {"Firebird", TDatabaseType::dbInterBase, [] { return std::make_unique<TIBSQLExec>(); }, "/data/target.fdb",
       "SYSDBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TQORConnection conn;
    testutil::ConfigureZEOS(conn, c.type, port, c.database, c.user);
    conn.ConnectionOptions().Password = "secret";
    std::unique_ptr<TSQLExec> exec = c.make();
    std::vector<std::string> log, errors;
    exec->OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
    exec->OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
    conn.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back("connection: " + e); };
    for (int i = 0; i < 500; ++i) exec->Add("CREATE TABLE t" + std::to_string(i) + " (id integer)", TStatType::stStatement);
    exec->SetQORConnection(&conn);

    EXPECT_FALSE(exec->ExecuteScript());
    EXPECT_TRUE(exec->ConnectionLost());
    EXPECT_EQ(errors.size(), 1u) << JoinLines(errors, "\n");
    EXPECT_EQ(exec->Errors(), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "< No connection to the database: script execution stopped >"), 1);
    EXPECT_EQ(log.back(), "< Script executed: 1 errors... >");
    // No statement after the first was tried.
    EXPECT_LE(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("< Exec SQL >"); }),
              1);
    exec->SetQORConnection(nullptr);
  }
}

}  // namespace
