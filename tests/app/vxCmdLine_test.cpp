// The command line of batch mode: parameter forms, quoting, script-file
// lists, the usage text and the process's protection of its memory.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vxCmdLineRun.h"

using namespace qor;

TEST(CmdLine, UnquoteParam) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.sql", "plain.sql"},
      {"\"My Scripts/a.sql\"", "My Scripts/a.sql"},
      {"\"say \"\"hi\"\".sql\"", "say \"hi\".sql"},
      {"\"a.sql\"tail", "a.sql"},
      {"\"open.sql", "\"open.sql"},
      {"mid\"dle", "mid\"dle"},
      {"\"\"", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UnquoteParam(in), out) << in;
}

TEST(CmdLine, ParameterForms) {
  struct Case {
    std::vector<std::string> params;
    std::string master, target, result, masterAlias, targetAlias;
    bool update, usage;
    std::string unknown = "";
  } cases[] = {
      {{"a.sql", "b.sql", "out.sql"}, "a.sql", "b.sql", "out.sql", "", "", false, false},
      {{"a.sql", "b.sql", "out.sql", "fourth.sql"}, "a.sql", "b.sql", "out.sql", "", "", false, false},
      {{"-m:a.sql", "-t:b.sql", "-r:out.sql"}, "a.sql", "b.sql", "out.sql", "", "", false, false},
      {{"/M:a.sql", "/T:b.sql", "/R:out.sql"}, "a.sql", "b.sql", "out.sql", "", "", false, false},
      {{"-M:a.sql", "-m:b.sql", "c.sql"}, "b.sql", "c.sql", "", "", "", false, false},
      // A one-character value is no switch value; it is ignored.
      {{"-m:x", "b.sql", "c.sql"}, "b.sql", "c.sql", "", "", "", false, false},
      {{"-r:\"Out dir/r.sql\"", "a.sql", "b.sql"}, "a.sql", "b.sql", "Out dir/r.sql", "", "", false, false},
      {{"-mdb:Prod", "-TDB:\"Test db\"", "-u"}, "", "", "", "Prod", "Test db", true, false},
      {{"-?"}, "", "", "", "", "", false, true},
      {{"/h", "-H"}, "", "", "", "", "", false, true},
      // A "-" parameter that is no switch is kept, to be refused; the first one tells.
      {{"-x", "-q:abc", "-zzz:abc", "a.sql"}, "a.sql", "", "", "", "", false, false, "-x"},
      {{"a.sql", "b.sql", "-uu"}, "a.sql", "b.sql", "", "", "", false, false, "-uu"},
      {{"--help"}, "", "", "", "", "", false, true},
      // Absolute paths start with "/": unless in a switch form they are file names.
      {{"/tmp/a.sql", "/tmp/b.sql", "/r:/tmp/out.sql"}, "/tmp/a.sql", "/tmp/b.sql", "/tmp/out.sql", "", "", false, false},
      {{"/x", "/tmp/b.sql"}, "/x", "/tmp/b.sql", "", "", "", false, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& p : c.params) joined += p + " ";
    SCOPED_TRACE(joined);
    const TCmdLineValues v = ParseCmdLineParams(c.params);
    EXPECT_EQ(v.MasterScript, c.master);
    EXPECT_EQ(v.TargetScript, c.target);
    EXPECT_EQ(v.ResultScript, c.result);
    EXPECT_EQ(v.MasterAlias, c.masterAlias);
    EXPECT_EQ(v.TargetAlias, c.targetAlias);
    EXPECT_EQ(v.Update, c.update);
    EXPECT_EQ(v.ShowUsage, c.usage);
    EXPECT_EQ(v.UnknownSwitch, c.unknown);
  }
}

TEST(CmdLine, UsageDescriptionsStartInColumn15) {
  const std::vector<std::string>& lines = UsageLines();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "Compare databases.");
  EXPECT_EQ(lines[3], "SORVANE MasterScript.SQL TargetScript.SQL Result.SQL");
  // The switches, then what the command line cannot give: the dialects.
  EXPECT_EQ(lines[16], "");
  EXPECT_NE(lines[17].find("DatabaseTypeM"), std::string::npos);
  EXPECT_NE(lines[18].find("[Database]"), std::string::npos);
  EXPECT_NE(lines[21].find("5 PostgreSQL"), std::string::npos);
  for (std::size_t i = 9; i < 16; ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_GT(lines[i].size(), 16u);
    EXPECT_EQ(lines[i].substr(13, 3), " - ");
    EXPECT_EQ(lines[i].find(" - "), 13u);
  }
}

TEST(CmdLine, BatchLoginRefusesWhatItCannotAsk) {
  const std::pair<std::string, bool> names[] = {
      {"/data/a.fdb", false},  {"/data/odd:name.fdb", false}, {"employee", false},
      {"srv:/data/a.fdb", true}, {"srv/3051:/data/a.fdb", true}, {"srv@/data/a.fdb", true},
      {"\\\\srv\\data\\a.fdb", true}, {"inet://srv/data/a.fdb", true},
  };
  for (const auto& [name, server] : names) EXPECT_EQ(IsServerDatabaseName(name), server) << name;

  TBatchLoginAsker login;
  std::string user, password = "pw", role;
  EXPECT_THROW(login.AskDatabaseLogin("/data/a.fdb", user, password, role), std::runtime_error);
  user = "SYSDBA";
  password.clear();
  // A local file needs no password; a server does.
  EXPECT_NO_THROW(login.AskDatabaseLogin("/data/a.fdb", user, password, role));
  try {
    login.AskDatabaseLogin("srv:/data/a.fdb", user, password, role);
    FAIL() << "no refusal";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "No password for 'srv:/data/a.fdb' on its server: batch mode cannot ask for a login; give it in the "
                 "alias.");
  }
}

// The program's process leaves no core file with the passwords it holds,
// and no other process of the user may read its memory.
TEST(CmdLine, TheProcessDumpsNoCore) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DisableCoreDumps();
    rlimit core{};
    const bool noCore = ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
    ::_exit(noCore && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
