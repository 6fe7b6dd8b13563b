// What the program writes never gives a password away: a Compare & Update
// of a Firebird server that checks passwords leaves its password in no
// update script, log line or log file, and still applies the update (the
// executor connects with the alias's login); the files that may name
// servers and users are created owner-only, and keep the permissions of a
// file they replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "SorvaneRun.h"
#include "firebird_harness.h"
#include "firebird_server_harness.h"
#include "model/base/qorUtils.h"
#include "vxCmdLineRun.h"

namespace {

namespace fs = std::filesystem;
using testutil::Occurrences;
using testutil::ReadFile;
using testutil::RunResult;

unsigned Mode(const std::string& aPath) {
  struct stat sb {};
  if (::stat(aPath.c_str(), &sb) != 0) return 0;
  return sb.st_mode & 07777;
}

const char* const kSorvaneSecretsMaster = R"(CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(60) NOT NULL,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER NOT NULL,
  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID));
)";

// Its primary key differs and a table the master dropped: with RECONNECT
// off the script connects again before keys and tables are dropped.
const char* const kSorvaneSecretsTarget = R"(CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40) NOT NULL,
  CONSTRAINT PK_CUSTOMER_OLD PRIMARY KEY (ID));
CREATE TABLE OLD_LOG (ID INTEGER NOT NULL);
INSERT INTO CUSTOMER (ID, NAME) VALUES (1, 'Ann');
)";

class FirebirdSecrets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<testutil::FirebirdServer>();
    if (!server->Start()) {
      skipReason = server->Error();
      server.reset();
    }
  }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    if (!server) SORVANE_ENGINE_MISSING(skipReason);
    ASSERT_TRUE(fs::exists(testutil::SorvaneBin())) << "build the sorvane program first";
  }

  // A database of the server built by isql from aScript, as SYSDBA with the password.
  std::string Build(const std::string& aName, const std::string& aScript) {
    const std::string path = server->DatabasePath(aName + "-" + std::to_string(::getpid()) + ".fdb");
    RunResult r = server->CreateDatabase(path);
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    run.WriteFile(aName + ".sql", std::string(aScript) + "\nCOMMIT;\n", 0644);
    r = Isql(path, run.Path(aName + ".sql"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return path;
  }
  RunResult Isql(const std::string& aPath, const std::string& aScript) {
    return testutil::RunProgram("isql-fb",
                                {"-q", "-bail", "-user", "SYSDBA", "-password", server->Password(), "-i", aScript,
                                 server->Remote(aPath)},
                                run.dir);
  }
  std::string Query(const std::string& aPath, const std::string& aSelect) {
    run.WriteFile("query.sql", "SET HEADING OFF;\n" + aSelect + ";\n", 0644);
    const RunResult r = Isql(aPath, run.Path("query.sql"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::string text;
    for (const std::string& line : qor::SplitLines(r.Out))
      if (!qor::Trim(line).empty()) text += qor::Trim(line) + "\n";
    return text;
  }
  static qor::TDatabaseData Alias(const std::string& aAlias, const std::string& aPath) {
    return testutil::ServerAlias(aAlias, qor::TDatabaseType::dbInterBase,
                                 static_cast<std::int32_t>(qor::TIBSQLServerVersionType::st_Firebird_30), aPath,
                                 "SYSDBA", server->Port(), server->Password(), "localhost");
  }

  static inline std::unique_ptr<testutil::FirebirdServer> server;
  static inline std::string skipReason;
  testutil::SorvaneRun run{"sorvane-secrets", testutil::LeakCheck::Off};
};

TEST_F(FirebirdSecrets, CompareAndUpdateWritesThePasswordNowhereAndStillConnects) {
  const std::string master = Build("master", kSorvaneSecretsMaster), target = Build("target", kSorvaneSecretsTarget);
  run.WriteAliases({Alias("M", master), Alias("T", target)});
  run.WriteSettings("[Common]\nLogFileNameCmp=" + run.Path("compare.log") +
                        "\n[Compare]\nRepeatCompareUpdate=0\n[IBCompareOptions]\nUseRECONNECT=0\n",
                    0644);

  // The update script, then the update: the same statements, run.
  const RunResult compared = run.Sorvane({"-mdb:M", "-tdb:T", "-r:result.sql"});
  EXPECT_EQ(compared.ExitCode, qor::ceCompared) << compared.Err;
  const RunResult r = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("Error:"), std::string::npos) << r.Err;
  const std::string script = ReadFile(run.Path("result.sql")), log = ReadFile(run.Path("compare.log"));
  // The script connects as the user, again before the keys and tables it drops.
  EXPECT_GE(Occurrences(script, "CONNECT '" + target + "' USER 'SYSDBA';"), 2) << script;
  EXPECT_GE(Occurrences(log, "Connect: \"" + target + "\""), 2) << log;
  for (const auto& [what, text] :
       {std::pair{"update script", script}, std::pair{"standard error", compared.Err + r.Err},
        std::pair{"standard output", compared.Out + r.Out}, std::pair{"log file", log}}) {
    EXPECT_EQ(text.find(server->Password()), std::string::npos) << what << ":\n" << text;
    EXPECT_EQ(qor::UpperCase(text).find("PASSWORD"), std::string::npos) << what << ":\n" << text;
  }
  // New files are owner-only; the settings file keeps its own permissions.
  EXPECT_EQ(Mode(run.Path("result.sql")), 0600u);
  EXPECT_EQ(Mode(run.Path("compare.log")), 0600u);
  EXPECT_EQ(Mode(run.SettingsFile()), 0644u);

  // Applied through the connections the executor made with the alias's login.
  EXPECT_EQ(Query(target, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"),
            "CUSTOMER\nORDERS\n");
  EXPECT_EQ(Query(target, "SELECT ID || ':' || NAME FROM CUSTOMER"), "1:Ann\n");
  const RunResult second = run.Sorvane({"-mdb:M", "-tdb:T", "-r:second.sql", "-u"});
  EXPECT_EQ(second.ExitCode, qor::ceCompared) << second.Err;
  EXPECT_NE(second.Err.find("Comparing: No differences encountered..."), std::string::npos)
      << second.Err << ReadFile(run.Path("second.sql"));
}

// The settings, the log and the result: a new one owner-only, one that
// exists keeps its permissions.
TEST(FileModes, FilesThatMayNameServersAreOwnerOnlyUnlessTheyExist) {
  const std::string data = std::string(SORVANE_TEST_DATA) + "/e2e/";
  struct Case {
    const char* id;
    unsigned settingsMode, logMode, resultMode;  // 0: the run creates it (no log without settings)
  } cases[] = {
      {"all new", 0, 0, 0},
      {"a new log", 0600, 0, 0},
      {"existing ones", 0640, 0644, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    testutil::SorvaneRun run("sorvane-modes", testutil::LeakCheck::Off);
    fs::copy_file(data + "master.sql", run.Path("m.sql"));
    fs::copy_file(data + "target.sql", run.Path("t.sql"));
    if (c.logMode != 0) run.WriteFile("compare.log", "older lines\r\n", c.logMode);
    if (c.resultMode != 0) run.WriteFile("out.sql", "older result", c.resultMode);
    if (c.settingsMode != 0)
      run.WriteSettings("[Common]\nLogFileNameCmp=" + run.Path("compare.log") + "\n", c.settingsMode);
    const RunResult r = run.Sorvane({"m.sql", "t.sql", "out.sql"});
    ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(Mode(run.SettingsFile()), c.settingsMode != 0 ? c.settingsMode : 0600u);
    EXPECT_EQ(Mode(run.Path("out.sql")), c.resultMode != 0 ? c.resultMode : 0600u);
    EXPECT_NE(ReadFile(run.Path("out.sql")), "older result");
    if (c.settingsMode != 0) {
      EXPECT_NE(ReadFile(run.Path("compare.log")).find("Comparing"), std::string::npos);
      EXPECT_EQ(Mode(run.Path("compare.log")), c.logMode != 0 ? c.logMode : 0600u);
    }
  }
}

}  // namespace
