// The whole-database DDL script against a real Firebird engine: the script of
// a model read from a script file builds a new database with Firebird's own
// isql, and the database's own DDL must leave no difference to the model.
#include <gtest/gtest.h>

#include "firebird_harness.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kModel = std::string(SORVANE_TEST_DATA) + "/metadata/ib_workshop.sql";

class FirebirdMetadata : public testutil::FirebirdHarness {
 protected:
  FirebirdMetadata() : FirebirdHarness("sorvane-meta-fb", "workshop.fdb") {}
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
  WriteFile("workshop.sql", script);

  RunResult r = Isql({"-q", "-bail", "-i", "workshop.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  ASSERT_EQ(r.Err, "") << script;

  r = Extract();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  // The engine keeps the descriptions, so the comparison below covers them.
  for (const char* kept : {"JOB.HOURS IS 'Hours booked'", "PARAMETER P_JOB_COST.AJOB_ID IS 'The job'",
                           "R_FOREMAN IS 'Hands out jobs'", "'Repair jobs; one mechanic''s work'"})
    EXPECT_NE(ddl.find(kept), std::string::npos) << kept << "\n" << ddl;

  r = Sorvane({kModel, "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}
