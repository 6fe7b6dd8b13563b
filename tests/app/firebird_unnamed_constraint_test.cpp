// Constraints declared without a name (a check, a primary key, a unique
// key), which the master lacks, against a real Firebird 3 engine. The server
// named each INTEG_nn itself; a reader of the live database keeps that name
// as the constraint's system name, and the update script drops the
// constraint by it. Read from a script (isql -x leaves the name out) the
// constraint has no name the script could give: it is named in a comment
// only, and nothing else is dropped (Firebird 3 refuses the system-table
// update that older servers take for a primary key).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "firebird_harness.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/objects/qorDBStructure.h"
#include "parsers/ib/qorIBExParser.h"
#include "access/qorIBSQLExec.h"
#include "model/compare/qorSorvane.h"
#include "access/qorSorvaneExec.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

using namespace qor;

const std::string kVictim = "CREATE TABLE VICTIM (ID INTEGER);\n";

struct TUnnamedCase {
  std::string Kind;    // as RDB$RELATION_CONSTRAINTS names it
  std::string Master;  // table T without the constraint
  std::string Target;  // table T with it
  std::string Comment;  // what the update writes without the name
  bool DroppedByTable = false;  // without the name, looked up by its table and dropped
};

const std::vector<TUnnamedCase> kCases = {
    {"CHECK", "CREATE TABLE T (A VARCHAR(40));\n",
     "CREATE TABLE T (A VARCHAR(40), CHECK (A <> '*/DROP TABLE VICTIM;/*'));\n",
     "/* drop constraint: ALTER TABLE T ADD CHECK"},
    {"PRIMARY KEY", "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40));\n",
     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(40));\n",
     "EXECUTE BLOCK AS", true},
    {"UNIQUE", "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40));\n",
     "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40), UNIQUE (ID));\n",
     "/* drop constraint: ALTER TABLE T ADD UNIQUE (ID) */"},
};

class FirebirdUnnamedConstraint : public testutil::FirebirdHarness,
                                  public ::testing::WithParamInterface<TUnnamedCase> {
 protected:
  FirebirdUnnamedConstraint() : FirebirdHarness("sorvane-unnamed", "unnamed.fdb") { InstallSorvaneSQLExec(); }

  const TUnnamedCase& Case() const { return GetParam(); }
  std::string Master() const { return kVictim + Case().Master; }

  static void Read(TCustomObjs& aModel, const std::string& aText) {
    TIbExParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string& aMsg) { ADD_FAILURE() << aMsg; };
    aModel.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    parser.ParseScript(SplitLines(aText), &aModel);
  }

  // The names the server gave the constraints of the case's kind on T.
  std::vector<std::string> ConstraintNames() {
    WriteFile("names.sql",
              "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
              "WHERE RDB$RELATION_NAME = 'T' AND RDB$CONSTRAINT_TYPE = '" + Case().Kind + "';\n");
    const RunResult r = Isql({"-q", "-user", "SYSDBA", "-i", "names.sql", db});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> names;
    const std::regex integ("INTEG_[0-9]+");
    for (auto it = std::sregex_iterator(r.Out.begin(), r.Out.end(), integ); it != std::sregex_iterator(); ++it)
      names.push_back(it->str());
    return names;
  }

  // The update script from the master script to the target as the server
  // describes it: its DDL, with each unnamed constraint carrying aSysName.
  std::string UpdateScript(const std::string& aSysName) {
    TDBStructure master, target;
    master.SetDatabaseType(TDatabaseType::dbInterBase);
    target.SetDatabaseType(TDatabaseType::dbInterBase);
    Read(*master.Objs(), "SET SQL DIALECT 3;\n" + Master());
    Read(*target.Objs(), ReadFile(dir + "/extracted.sql"));
    for (const auto& entry : target.Objs()->Ctr)
      if (auto* ctr = dynamic_cast<TCtrData*>(entry.Obj.get()); ctr && ctr->ObjName().empty())
        ctr->SetSysName(aSysName);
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
        CreateDatabase(kVictim + Case().Target + "INSERT INTO VICTIM VALUES (1);\nINSERT INTO VICTIM VALUES (2);\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    ASSERT_EQ(Extract().ExitCode, 0);
  }
};

}  // namespace

TEST_P(FirebirdUnnamedConstraint, DroppedByTheNameTheServerGaveIt) {
  CreateTarget();
  const std::vector<std::string> names = ConstraintNames();
  ASSERT_EQ(names.size(), 1u);

  const std::string update = UpdateScript(names[0]);
  EXPECT_NE(update.find("ALTER TABLE T DROP CONSTRAINT " + names[0] + ";"), std::string::npos) << update;
  WriteFile("update.sql", update);
  const RunResult r = ApplyUpdate(UpdateForIsql());
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;

  EXPECT_TRUE(ConstraintNames().empty());
  ExpectVictimKeepsItsRows();
  // What differed is gone: a second comparison finds nothing (isql -o
  // appends, so the first extract goes first).
  std::filesystem::remove(dir + "/extracted.sql");
  ASSERT_EQ(Extract().ExitCode, 0);
  WriteFile("master.sql", Master());
  ASSERT_EQ(Sorvane({"master.sql", "extracted.sql", "again.sql"}).ExitCode, 0);
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ReadFile(dir + "/extracted.sql");
}

TEST_P(FirebirdUnnamedConstraint, WithoutItsNameOnlyNamedInAComment) {
  CreateTarget();
  const std::string update = UpdateScript("");
  if (!Case().DroppedByTable) {
    EXPECT_EQ(update.find("DROP CONSTRAINT"), std::string::npos) << update;
  }
  EXPECT_EQ(update.find("Rdb$Relation_Constraints"), std::string::npos) << update;
  EXPECT_NE(update.find(Case().Comment), std::string::npos) << update;
  WriteFile("update.sql", update);
  const RunResult r = ApplyUpdate(UpdateForIsql());
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(ConstraintNames().size(), Case().DroppedByTable ? 0u : 1u);
  ExpectVictimKeepsItsRows();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FirebirdUnnamedConstraint, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TUnnamedCase>& aInfo) {
                           return aInfo.param.Kind == "PRIMARY KEY" ? std::string("PrimaryKey")
                                  : aInfo.param.Kind == "UNIQUE"    ? std::string("Unique")
                                                                    : std::string("Check");
                         });
