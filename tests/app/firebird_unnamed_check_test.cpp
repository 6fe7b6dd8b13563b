// A check constraint declared without a name, which the master lacks,
// against a real Firebird engine. The server named it INTEG_nn itself; a
// reader of the live database keeps that name as the constraint's system
// name, and the update script drops the check by it. Read from a script
// (isql -x leaves the name out) the check has no name the script could
// give: it is named in a comment only, and nothing else is dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "firebird_harness.h"
#include "qorComp_Ctr.h"
#include "qorDBStructure.h"
#include "qorIBExParser.h"
#include "qorIBSQLExec.h"
#include "qorSorvane.h"
#include "qorSorvaneExec.h"
#include "qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

using namespace qor;

const std::string kMaster = "CREATE TABLE VICTIM (ID INTEGER);\nCREATE TABLE T (A VARCHAR(40));\n";
const std::string kTarget =
    "CREATE TABLE VICTIM (ID INTEGER);\nCREATE TABLE T (A VARCHAR(40), CHECK (A <> '*/DROP TABLE VICTIM;/*'));\n";

class FirebirdUnnamedCheck : public testutil::FirebirdHarness {
 protected:
  FirebirdUnnamedCheck() : FirebirdHarness("sorvane-check", "check.fdb") { InstallSorvaneSQLExec(); }

  static void Read(TCustomObjs& aModel, const std::string& aText) {
    TIbExParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string& aMsg) { ADD_FAILURE() << aMsg; };
    aModel.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    parser.ParseScript(SplitLines(aText), &aModel);
  }

  // The names the server gave the checks of T.
  std::vector<std::string> CheckNames() {
    WriteFile("checks.sql",
              "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
              "WHERE RDB$RELATION_NAME = 'T' AND RDB$CONSTRAINT_TYPE = 'CHECK';\n");
    const RunResult r = Isql({"-q", "-user", "SYSDBA", "-i", "checks.sql", db});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> names;
    const std::regex integ("INTEG_[0-9]+");
    for (auto it = std::sregex_iterator(r.Out.begin(), r.Out.end(), integ); it != std::sregex_iterator(); ++it)
      names.push_back(it->str());
    return names;
  }

  // The update script from the master script to the target as the server
  // describes it: its DDL, with each unnamed check carrying aSysName.
  std::string UpdateScript(const std::string& aSysName) {
    TDBStructure master, target;
    master.SetDatabaseType(TDatabaseType::dbInterBase);
    target.SetDatabaseType(TDatabaseType::dbInterBase);
    Read(*master.Objs(), "SET SQL DIALECT 3;\n" + kMaster);
    Read(*target.Objs(), ReadFile(dir + "/extracted.sql"));
    for (const auto& entry : target.Objs()->Ctr)
      if (auto* ctr = dynamic_cast<TCtrData*>(entry.Obj.get()); ctr && ctr->ObjName().empty()) ctr->SysName = aSysName;
    TIBSQLExec exec;
    TSorvane cmp;
    cmp.OnErrorMessage = [](TObject*, const std::string& aMsg) { ADD_FAILURE() << aMsg; };
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    cmp.SetSQLExec(&exec);
    EXPECT_TRUE(cmp.CompareDatabases());
    std::vector<std::string> lines;
    exec.GetScript(lines, false);
    cmp.SetSQLExec(nullptr);
    std::string script;
    for (const std::string& line : lines) script += line + "\r\n";
    return script;
  }

  void ExpectVictimKeepsItsRows() {
    WriteFile("count.sql", "SELECT COUNT(*) AS ROWS_LEFT FROM VICTIM;\n");
    const RunResult r = Isql({"-q", "-user", "SYSDBA", "-i", "count.sql", db});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_NE(r.Out.find(" 2"), std::string::npos) << r.Out;
  }

  void CreateTarget() {
    const RunResult r =
        CreateDatabase(kTarget + "INSERT INTO VICTIM VALUES (1);\nINSERT INTO VICTIM VALUES (2);\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    ASSERT_EQ(Extract().ExitCode, 0);
  }
};

}  // namespace

TEST_F(FirebirdUnnamedCheck, DroppedByTheNameTheServerGaveIt) {
  CreateTarget();
  const std::vector<std::string> names = CheckNames();
  ASSERT_EQ(names.size(), 1u);

  const std::string update = UpdateScript(names[0]);
  EXPECT_NE(update.find("ALTER TABLE T DROP CONSTRAINT " + names[0] + ";"), std::string::npos) << update;
  WriteFile("update.sql", update);
  const RunResult r = ApplyUpdate(UpdateForIsql());
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;

  EXPECT_TRUE(CheckNames().empty());
  ExpectVictimKeepsItsRows();
  // What differed is gone: a second comparison finds nothing (isql -o
  // appends, so the first extract goes first).
  std::filesystem::remove(dir + "/extracted.sql");
  ASSERT_EQ(Extract().ExitCode, 0);
  WriteFile("master.sql", kMaster);
  ASSERT_EQ(Sorvane({"master.sql", "extracted.sql", "again.sql"}).ExitCode, 0);
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ReadFile(dir + "/extracted.sql");
}

TEST_F(FirebirdUnnamedCheck, WithoutItsNameOnlyNamedInAComment) {
  CreateTarget();
  const std::string update = UpdateScript("");
  EXPECT_EQ(update.find("DROP CONSTRAINT"), std::string::npos) << update;
  EXPECT_NE(update.find("/* drop constraint: ALTER TABLE T ADD CHECK"), std::string::npos) << update;
  WriteFile("update.sql", update);
  const RunResult r = ApplyUpdate(UpdateForIsql());
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(CheckNames().size(), 1u);
  ExpectVictimKeepsItsRows();
}
