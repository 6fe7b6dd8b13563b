// The whole-database DDL script against a real Firebird engine: the script of
// a model read from a script file builds a new database with Firebird's own
// isql, and the database's own DDL must leave no difference to the model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ProgramRunner.h"
#include "qorCompObj.h"
#include "qorDBStructure.h"
#include "qorIBScriptExtract.h"
#include "qorUtils.h"

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunProgram;
using testutil::RunResult;

namespace {

const std::string kModel = std::string(SORVANE_TEST_DATA) + "/metadata/ib_workshop.sql";

bool OnPath(const std::string& aProgram) {
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + aProgram).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The program is built beside the folder of the test programs.
std::string SorvaneProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "sorvane").string();
}

class FirebirdMetadata : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("isql-fb")) GTEST_SKIP() << "isql-fb is not installed (Debian package firebird3.0-utils)";
    ASSERT_TRUE(fs::exists(SorvaneProgram())) << "build the sorvane program first";
    std::string tmpl = (fs::temp_directory_path() / "sorvane-meta-fb-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/lock");
    fs::create_directories(dir + "/config");
    db = dir + "/workshop.fdb";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  RunResult Isql(const std::vector<std::string>& args) {
    return RunProgram("isql-fb", args, dir, {{"FIREBIRD_LOCK", dir + "/lock"}});
  }
  RunResult Sorvane(const std::vector<std::string>& args) {
    return RunProgram(SorvaneProgram(), args, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }

  std::string dir, db;
};

}  // namespace

TEST_F(FirebirdMetadata, ScriptBuildsADatabaseEqualToTheModel) {
  qor::TDBStructure structure;
  qor::TIBScriptExtract extract;
  std::vector<std::string> errors;
  extract.SetOnErrorMessage([&](qor::TObject*, const std::string& m) { errors.push_back(m); });
  extract.SetDBStructure(&structure);
  extract.SetScriptFileName(kModel);
  ASSERT_TRUE(extract.ExtractDatabase());
  ASSERT_TRUE(errors.empty()) << errors.front();

  qor::TObjs& model = *structure.Metadata();
  model.ConnectionOptions().DatabaseName = db;
  model.ConnectionOptions().UserName = "SYSDBA";
  model.ConnectionOptions().Password.clear();
  model.ExtractMetadata();
  const std::string script = qor::JoinLines(model.MetaData) + "\r\n";
  EXPECT_EQ(script.rfind("SET NAMES UTF8;\r\n\r\nSET SQL DIALECT 3;\r\n\r\nCREATE DATABASE '" + db +
                             "'\r\n USER 'SYSDBA'\r\nPAGE_SIZE 8192  DEFAULT CHARACTER SET UTF8;\r\n",
                         0),
            0u)
      << script;
  // The routine and its descriptions inside one SET TERM block.
  const std::size_t setTerm = script.find("SET TERM ^ ;\r\n");
  const std::size_t procedure = script.find("CREATE PROCEDURE P_JOB_COST");
  const std::size_t parameter = script.find("COMMENT ON PARAMETER P_JOB_COST.AJOB_ID IS\r\n'The job'\r\n^");
  const std::size_t setBack = script.find("SET TERM ; ^");
  EXPECT_LT(setTerm, procedure) << script;
  EXPECT_LT(procedure, parameter) << script;
  EXPECT_LT(parameter, setBack) << script;
  std::ofstream(dir + "/workshop.sql", std::ios::binary) << script;

  RunResult r = Isql({"-q", "-bail", "-i", "workshop.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  ASSERT_EQ(r.Err, "") << script;

  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  // The engine keeps the descriptions, so the comparison below covers them.
  for (const char* kept : {"JOB.HOURS IS 'Hours booked'", "PARAMETER P_JOB_COST.AJOB_ID IS 'The job'",
                           "R_FOREMAN IS 'Hands out jobs'", "'Repair jobs; one mechanic''s work'"})
    EXPECT_NE(ddl.find(kept), std::string::npos) << kept << "\n" << ddl;

  r = Sorvane({kModel, "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n") << ddl;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}
