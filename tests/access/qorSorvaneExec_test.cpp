// The comparer writing into the general script executor.
#include <gtest/gtest.h>

#include "model/objects/qorDBStructure.h"
#include "access/qorSQL_Exec.h"
#include "model/compare/qorSorvane.h"
#include "access/qorSorvaneExec.h"

namespace qor {
namespace {

// Compares two database structures that differ in their default character set and checks the
// script left in an executor. The constructor installs the executor hooks and fills the options
// before anything runs; CompareDatabases then writes into an executor of the comparer's own or
// into one handed to it. Both tests expect seven statements, headed by the target's server
// version.
class SorvaneExec : public ::testing::Test {
 protected:
  SorvaneExec() {
    InstallSorvaneSQLExec();
    master.SetDatabaseType(TDatabaseType::dbInterBase);
    target.SetDatabaseType(TDatabaseType::dbInterBase);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    TCustomObjs& t = *target.Objs();
    t.ConnectionOptions().DatabaseName = "/data/shop.fdb";
    t.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_40;
    t.IBServerOptions().IBDatabaseOptions().ServerVersion = "WI-V4.0.4";
    t.IBServerOptions().SetDBCharSet("UTF8");
    t.MSSQLServerOptions().Collation = "Latin1_General_CI_AS";
    master.Objs()->IBServerOptions().SetDBCharSet("WIN1252");
    cmp.IBCompareOptions().DbCharsetCompare = true;
    cmp.IBCompareOptions().GenerateCOMMIT = true;
  }
  // The hooks are set on the class, not on cmp, so without this they would outlast the test.
  ~SorvaneExec() override { TSorvane::SetSQLExecHooks({}); }

  // Joins text, line break and terminator. A statement's terminator is ";" with its own line
  // break, a comment's is empty.
  static std::string Script(const TCustomSQLExec& exec) {
    std::string s;
    for (const auto& st : exec.StatSeq) s += JoinLines(st->Text()) + "\r\n" + st->Term();
    return s;
  }

  // Declared before cmp, which holds their addresses, so they are destroyed after it.
  TDBStructure master, target;
  TSorvane cmp;
};

TEST_F(SorvaneExec, OwnExecutorWritesCommentsAndGetsTheTargetOptions) {
  std::vector<std::string> errors;
  cmp.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  ASSERT_TRUE(cmp.CompareDatabases());
  auto* exec = dynamic_cast<TSQLExec*>(cmp.SQLExec());
  ASSERT_NE(exec, nullptr);
  // A TSQLExec keeps dbAbstract: every statement ends with ";" and no
  // reconnect follows the character-set change.
  EXPECT_EQ(Script(*exec),
            "/* Server version: WI-V4.0.4 \r\n*/\r\n"
            "SET NAMES UTF8\r\n;\r\n"
            "SET SQL DIALECT 3\r\n;\r\n"
            "CONNECT '/data/shop.fdb' USER 'SYSDBA'\r\n;\r\n"
            "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252\r\n;\r\n"
            "/* Database charset: WIN1252 */\r\n"
            "SET NAMES UTF8\r\n;\r\n");
  EXPECT_EQ(exec->GetStatement(0)->Typ, TStatType::stComment);
  EXPECT_EQ(exec->GetStatement(0)->Operation, TDbOperation::odbComment);
  EXPECT_EQ(exec->IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_40);
  EXPECT_EQ(exec->ConnectionOptions().DatabaseName, "/data/shop.fdb");
  EXPECT_EQ(exec->MSSQLServerOptions().Collation, "Latin1_General_CI_AS");

  // An error raised on the executor must reach the comparer's handler; the single entry also shows
  // that the comparison reported none.
  exec->DoErrorMessage("statement failed");
  EXPECT_EQ(errors, std::vector<std::string>{"statement failed"});
}

TEST_F(SorvaneExec, AssignedExecutorIsClearedAndPrepared) {
  TSQLExec assigned;
  // If this survived the run, the count below would be 8 and it would stand first.
  assigned.Add("OLD STATEMENT", TStatType::stStatement);
  cmp.SetSQLExec(&assigned);
  ASSERT_TRUE(cmp.CompareDatabases());
  EXPECT_EQ(cmp.SQLExec(), &assigned);
  EXPECT_EQ(assigned.StatementsCount(), 7);
  EXPECT_EQ(assigned.GetStatement(0)->Text().ToVector().front(), "/* Server version: WI-V4.0.4 ");
  EXPECT_EQ(assigned.ConnectionOptions().DatabaseName, "/data/shop.fdb");
  // The executor is a local and dies before cmp, so the pointer is taken back first.
  cmp.SetSQLExec(nullptr);
}

}  // namespace
}  // namespace qor
