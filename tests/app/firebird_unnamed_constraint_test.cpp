// Constraints declared without a name (a check, a primary key, a unique
// key, a foreign key), which the master lacks, against a real Firebird 3
// engine. The server named each INTEG_nn itself; a reader of the live
// database keeps that name as the constraint's system name, and the update
// script drops the constraint by it. Read from a script (isql -x leaves the
// name out) the constraint has no name the script could give: the script
// looks the server's name up by what the constraint is (its table and kind,
// its columns and referenced table, its check's text) and drops it by that
// name; nothing else is dropped.
#include <gtest/gtest.h>

#include <algorithm>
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
};

const std::vector<TUnnamedCase> kUnnamedCases = {
    {"CHECK", "CREATE TABLE T (A VARCHAR(40));\n",
     "CREATE TABLE T (A VARCHAR(40), CHECK (A <> '*/DROP TABLE VICTIM;/*'));\n"},
    {"PRIMARY KEY", "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40));\n",
     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(40));\n"},
    {"UNIQUE", "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40));\n",
     "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40), UNIQUE (ID));\n"},
    {"FOREIGN KEY", "CREATE TABLE Q (ID INTEGER NOT NULL PRIMARY KEY);\nCREATE TABLE T (ID INTEGER);\n",
     "CREATE TABLE Q (ID INTEGER NOT NULL PRIMARY KEY);\n"
     "CREATE TABLE T (ID INTEGER, FOREIGN KEY (ID) REFERENCES Q (ID));\n"},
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

TEST_P(FirebirdUnnamedConstraint, WithoutItsNameFoundByWhatItIs) {
  CreateTarget();
  const std::string update = UpdateScript("");
  EXPECT_EQ(update.find("Rdb$Relation_Constraints"), std::string::npos) << update;
  EXPECT_EQ(update.find("/* drop constraint"), std::string::npos) << update;
  EXPECT_NE(update.find("EXECUTE BLOCK AS"), std::string::npos) << update;
  WriteFile("update.sql", update);
  const RunResult r = ApplyUpdate(UpdateForIsql());
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_TRUE(ConstraintNames().empty());
  ExpectVictimKeepsItsRows();
}

// The same script saved and run by the program's own executor (the window's
// Execute of a loaded script): its EXECUTE BLOCK runs, as in isql, rather
// than being passed over while the run says it succeeded.
TEST_P(FirebirdUnnamedConstraint, WithoutItsNameFoundByOurExecutor) {
  CreateTarget();
  const std::string update = UpdateScript("");
  WriteFile("update.sql", update);
  const testutil::ExecutorRun run = ApplyThroughExecutor();
  EXPECT_TRUE(run.ok) << run.Report() << update;
  EXPECT_TRUE(ConstraintNames().empty()) << run.Report() << update;
  ExpectVictimKeepsItsRows();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FirebirdUnnamedConstraint, ::testing::ValuesIn(kUnnamedCases),
                         [](const ::testing::TestParamInfo<TUnnamedCase>& aInfo) {
                           return aInfo.param.Kind == "PRIMARY KEY" ? std::string("PrimaryKey")
                                  : aInfo.param.Kind == "UNIQUE"    ? std::string("Unique")
                                  : aInfo.param.Kind == "FOREIGN KEY" ? std::string("ForeignKey")
                                                                    : std::string("Check");
                         });

namespace {

class FirebirdUnnamedNeighbours : public testutil::FirebirdHarness {
 protected:
  FirebirdUnnamedNeighbours() : FirebirdHarness("sorvane-unnamed", "unnamed.fdb") {}
};

}  // namespace

// Beside each unnamed constraint the master lacks stands one it keeps that is
// nearly the same: a key on fewer of its columns, a foreign key of the same
// column to another table, another check.
// The script isql applies drops the right ones; the server's own DDL then
// equals the master, rows and all, and the table a foreign key referred to
// can go.
TEST_F(FirebirdUnnamedNeighbours, OnlyTheConstraintsTheMasterLacksGo) {
  const std::string referred =
      "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, K INTEGER NOT NULL, UNIQUE (K, ID));\n";
  const std::string kept =
      "CREATE TABLE Q (ID INTEGER NOT NULL PRIMARY KEY);\n"
      "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40) NOT NULL, CHECK (A <> 'x'), UNIQUE (A),\n"
      "  FOREIGN KEY (ID) REFERENCES Q (ID)";
  const std::string master = kept + ");\n";
  const std::string target = referred + kept + ",\n  CHECK (A <> 'y'), UNIQUE (A, ID), FOREIGN KEY (ID) REFERENCES P (ID));\n";
  const RunResult built = CreateDatabase(target + "INSERT INTO Q VALUES (1);\nINSERT INTO P VALUES (1, 2);\n"
                                                  "INSERT INTO T VALUES (1, 'z');\n");
  ASSERT_EQ(built.ExitCode, 0) << built.Out << built.Err;
  ASSERT_EQ(Extract().ExitCode, 0);
  WriteFile("master.sql", master);
  RunResult r = Sorvane({"master.sql", "extracted.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  EXPECT_EQ(update.find("/* drop constraint"), std::string::npos) << update;
  EXPECT_NE(update.find("DROP TABLE P;"), std::string::npos) << update;
  r = Isql({"-b", "-q", "-user", "SYSDBA", "-i", dir + "/update.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  WriteFile("rows.sql", "SET HEADING OFF;\nSELECT ID || '/' || A FROM T;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "rows.sql", db});
  EXPECT_NE(r.Out.find("1/z"), std::string::npos) << r.Out << r.Err;
  std::filesystem::remove(dir + "/extracted.sql");
  ASSERT_EQ(Extract().ExitCode, 0);
  ASSERT_EQ(Sorvane({"master.sql", "extracted.sql", "again.sql"}).ExitCode, 0);
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ReadFile(dir + "/extracted.sql") << update;
}

// Two unnamed checks that differ only in a blank inside their literal, of
// which the master keeps the first: the lookup by text tells them apart
// (blanks count inside literals), and isql drops the second alone; VICTIM
// keeps its rows. Two checks the master lacks whose texts differ only in
// blanks outside the literal: no lookup could tell them apart, so the script
// drops neither and says why (and the lookup of either, run on the server,
// would find both and drop none).
TEST_F(FirebirdUnnamedNeighbours, ALookupByTextCountsTheBlanksInsideLiterals) {
  struct Case {
    const char* Name;
    std::string Master, Target;
    std::vector<std::string> Kept;  // the checks' sources left on T
    bool Warned = false;            // the script says why it drops none
  } cases[] = {
      {"a blank inside the literal", "CREATE TABLE T (B VARCHAR(10), CHECK (B <> 'x y'));\n",
       "CREATE TABLE T (B VARCHAR(10), CHECK (B <> 'x y'), CHECK (B <> 'xy'));\n", {"CHECK (B <> 'x y')"}},
      {"one text twice, blanks aside", "CREATE TABLE T (B VARCHAR(10), CHECK (B <> 'x y'));\n",
       "CREATE TABLE T (B VARCHAR(10), CHECK (B <> 'x y'), CHECK (B <> 'zz'), CHECK (B<>'zz'));\n",
       {"CHECK (B <> 'x y')", "CHECK (B <> 'zz')", "CHECK (B<>'zz')"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      std::filesystem::remove(db);
      std::filesystem::remove(dir + "/extracted.sql");
      const RunResult built = CreateDatabase(kVictim + c.Target +
                                             "INSERT INTO VICTIM VALUES (1);\nINSERT INTO VICTIM VALUES (2);\n"
                                             "INSERT INTO VICTIM VALUES (3);\n");
      ASSERT_EQ(built.ExitCode, 0) << built.Out << built.Err;
      ASSERT_EQ(Extract().ExitCode, 0);
      WriteFile("master.sql", kVictim + c.Master);
      RunResult r = Sorvane({"master.sql", "extracted.sql", "update.sql"});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      const std::string update = ReadFile(dir + "/update.sql");
      EXPECT_EQ(update.find("another unnamed check of this text") != std::string::npos, c.Warned) << update;
      r = Isql({"-b", "-q", "-user", "SYSDBA", "-i", dir + "/update.sql", db});
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
      WriteFile("checks.sql",
                "SET HEADING OFF;\nSELECT DISTINCT RC.RDB$CONSTRAINT_NAME, CAST(TR.RDB$TRIGGER_SOURCE AS VARCHAR(100))\n"
                "FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = "
                "RC.RDB$CONSTRAINT_NAME\nJOIN RDB$TRIGGERS TR ON TR.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\n"
                "WHERE RC.RDB$RELATION_NAME = 'T';\nSELECT COUNT(*) FROM VICTIM;\n");
      r = Isql({"-q", "-user", "SYSDBA", "-i", "checks.sql", db});
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
      std::vector<std::string> kept;
      const std::regex source("CHECK \\([^)]*\\)");
      for (auto it = std::sregex_iterator(r.Out.begin(), r.Out.end(), source); it != std::sregex_iterator(); ++it)
        kept.push_back(it->str());
      std::sort(kept.begin(), kept.end());
      EXPECT_EQ(kept, c.Kept) << r.Out << update;
      EXPECT_NE(r.Out.find(" 3 \n"), std::string::npos) << r.Out;
    }
  }
}
