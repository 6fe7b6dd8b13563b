// The program protects what it reads and what it writes: a result that
// would replace an input, a mistyped switch, an input that is no file, a
// cut script, a read-only result and a failed write are refused; a result
// it replaces keeps its permissions, and no temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "ProcessTempDir.h"
#include "ProgramRunner.h"
#include "model/base/qorUtils.h"
#include "vxCmdLineRun.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kSafetyData = std::string(SORVANE_TEST_DATA) + "/";

class Safety : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/config");
    fs::copy_file(kSafetyData + "e2e/master.sql", Path("m.sql"));
    fs::copy_file(kSafetyData + "e2e/target.sql", Path("t.sql"));
  }

  RunResult Run(const std::vector<std::string>& args) {
    return testutil::RunProgram(testutil::SorvaneBin(), args, dir, {{"XDG_CONFIG_HOME", dir + "/config"}});
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  static unsigned Mode(const std::string& aPath) {
    struct stat sb {};
    ::stat(aPath.c_str(), &sb);
    return sb.st_mode & 07777;
  }

  testutil::TempDir tmp{"sorvane-safety"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(Safety, InputsAreNeverOverwrittenNorMisread) {
  const std::string master = ReadFile(Path("m.sql")), target = ReadFile(Path("t.sql"));
  fs::create_hard_link(Path("m.sql"), Path("hard.sql"));
  fs::create_symlink(Path("t.sql"), Path("soft.sql"));
  fs::create_directory(Path("folder.sql"));
  ASSERT_EQ(::mkfifo(Path("fifo.sql").c_str(), 0600), 0);
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"m.sql", "t.sql", "m.sql"}, "The result file is the master script:\nm.sql\n"},
      {{"m.sql", "t.sql", "-r:t.sql"}, "The result file is the target script:\nt.sql\n"},
      {{"m.sql", "t.sql", "hard.sql"}, "The result file is the master script:\nhard.sql\n"},
      {{"m.sql", "t.sql", "soft.sql"}, "The result file is the target script:\nsoft.sql\n"},
      {{"folder.sql", "t.sql", "out.sql"}, "The master script is not a regular file:\nfolder.sql\n"},
      {{"m.sql", "fifo.sql", "out.sql"}, "The target script is not a regular file:\nfifo.sql\n"},
      {{"/dev/null", "t.sql", "out.sql"}, "The master script is not a regular file:\n/dev/null\n"},
      {{"m.sql", "t.sql", "out.sql", "-uu"}, "Unknown switch: -uu\n"},
      {{"-x", "m.sql", "t.sql", "out.sql"}, "Unknown switch: -x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const RunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, qor::ceRefused);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("Comparing"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("m.sql")), master);
    EXPECT_EQ(ReadFile(Path("t.sql")), target);
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }

  std::string usage;
  for (const std::string& line : qor::UsageLines()) usage += line + "\n";
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out, usage);
}

TEST_F(Safety, TextNestedTooDeeplyIsAnErrorNotACrash) {
  // The type index of the settings (0 Firebird, 4 MS SQL Server, 5
  // PostgreSQL) and a script whose condition is nested far deeper than any
  // real one.
  const std::string nested = std::string(100000, '(') + "A > 0" + std::string(100000, ')');
  const struct {
    int Type;
    std::string Script;
  } cases[] = {
      {0, "CREATE TABLE T (A INTEGER);\n\nCREATE TABLE U (A INTEGER CHECK (" + nested + "));\n"},
      {4, "CREATE TABLE t (a int)\nGO\nCREATE VIEW v AS SELECT a FROM t WHERE " + nested + "\nGO\n"},
      {5, "CREATE TABLE t (a integer);\n\nCREATE TABLE u (a integer CHECK (" + nested + "));\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    fs::create_directories(Path("config/Sorvane"));
    Write("config/Sorvane/Sorvane.ini",
          "[Database]\nDatabaseTypeM=" + std::to_string(c.Type) + "\nDatabaseTypeT=" + std::to_string(c.Type) + "\n");
    Write("deep.sql", c.Script);
    const RunResult r = Run({"deep.sql", "deep.sql", "out.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
    EXPECT_NE(r.Err.find("Nested too deeply"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Line:3"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }
}

TEST_F(Safety, DependenciesChainedTooDeeplyAreAnErrorNotACrash) {
  // Each view uses the next: creating the first creates the whole chain
  // first, dropping the last drops all that use it first. On the usual 8 MB
  // stack the walk is given up, with an error, long before its end.
  std::string chain = "CREATE TABLE t (a integer);\nCREATE VIEW v29999 AS SELECT a FROM t;\n";
  for (int i = 29998; i >= 0; --i)
    chain += "CREATE VIEW v" + std::to_string(i) + " AS SELECT a FROM v" + std::to_string(i + 1) + ";\n";
  std::string reversed = "CREATE TABLE t (a integer);\nCREATE VIEW v0 AS SELECT a FROM t;\n";
  for (int i = 1; i < 30000; ++i)
    reversed += "CREATE VIEW v" + std::to_string(i) + " AS SELECT a FROM v" + std::to_string(i - 1) + ";\n";
  Write("chain.sql", chain);
  Write("reversed.sql", reversed);
  Write("empty.sql", "");
  // A master of no objects is refused: one unrelated table lets the views go.
  Write("other.sql", "CREATE TABLE other (a integer);\n");
  fs::create_directories(Path("config/Sorvane"));
  Write("config/Sorvane/Sorvane.ini", "[Database]\nDatabaseTypeM=5\nDatabaseTypeT=5\n");
  const struct {
    std::string Master, Target, Pass;
  } cases[] = {{"chain.sql", "empty.sql", "CreateViews"}, {"other.sql", "reversed.sql", "DropViews"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pass);
    const RunResult r = testutil::RunProgram(
        "/bin/sh", {"-c", "ulimit -s 8192 && exec \"$0\" \"$@\"", testutil::SorvaneBin(), c.Master, c.Target, "out.sql"}, dir,
        {{"XDG_CONFIG_HOME", dir + "/config"}});
    EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
    EXPECT_NE(r.Err.find("Error: " + c.Pass + ": Dependencies nested too deeply at v"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }
}

TEST_F(Safety, AnEmptyMasterIsRefusedAndAnEmptyTargetWarnedAbout) {
  // A master of no objects (an empty file, or only comments and SET lines,
  // as a failed dump leaves it) would drop every object of the target.
  Write("empty.sql", "");
  Write("settings.sql", "-- dump started\nSET SQL DIALECT 3;\nSET NAMES UTF8;\n/* nothing followed */\n");
  for (const char* master : {"empty.sql", "settings.sql"}) {
    SCOPED_TRACE(master);
    const RunResult r = Run({master, "t.sql", "out.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceRefused) << r.Err;
    EXPECT_NE(r.Err.find("Error: the master holds no objects, but the target does: the comparison is refused"),
              std::string::npos)
        << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.sql")));
  }
  // Against a target as empty there is nothing to drop.
  RunResult r = Run({"empty.sql", "settings.sql", "out.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Warning: the master holds no objects"), std::string::npos) << r.Err;
  r = Run({"m.sql", "empty.sql", "out.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Warning: the target holds no objects"), std::string::npos) << r.Err;
  r = Run({"m.sql", "t.sql", "out.sql"});
  EXPECT_EQ(r.Err.find("holds no objects"), std::string::npos) << r.Err;
}

TEST_F(Safety, TheResultIsReplacedSafelyOrNotAtAll) {
  // A replaced result keeps its permissions; nothing else is left in the folder.
  Write("out.sql", "older result");
  ASSERT_EQ(::chmod(Path("out.sql").c_str(), 0640), 0);
  RunResult r = Run({"m.sql", "t.sql", "out.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(ReadFile(Path("out.sql")), "older result");
  EXPECT_EQ(Mode(Path("out.sql")), 0640u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr.txt", ".stdout.txt", "config", "m.sql", "out.sql", "t.sql"}));

  // A result written through a link replaces the file the link names.
  Write("real.sql", "older result");
  fs::create_symlink(Path("real.sql"), Path("link.sql"));
  r = Run({"m.sql", "t.sql", "link.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(Path("link.sql")));
  EXPECT_NE(ReadFile(Path("real.sql")), "older result");

  // A read-only result stays as it is, and the run says it failed.
  Write("kept.sql", "older result");
  ASSERT_EQ(::chmod(Path("kept.sql").c_str(), 0444), 0);
  r = Run({"m.sql", "t.sql", "kept.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed);
  EXPECT_NE(r.Err.find("Cannot replace kept.sql: Permission denied"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("kept.sql")), "older result");
  EXPECT_EQ(r.Err.find("< Comparing finished! >"), std::string::npos) << r.Err;

  // A result that cannot be written at all: no success is logged.
  r = Run({"m.sql", "t.sql", "no-such-folder/out.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed);
  // The message names the file the user gave, not only a temporary one.
  EXPECT_NE(r.Err.find("Cannot write no-such-folder/out.sql (no temporary file can be made in no-such-folder): "
                       "No such file or directory"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Err.find("< Comparing finished! >"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("!!! < Comparing finished Abnormally... >"), std::string::npos) << r.Err;
}

// In a sticky, world-writable folder (/tmp) a link is followed only as the
// kernel follows it there: the result never replaces, through another user's
// link, a file that user could not write; the user's own link is followed.
TEST_F(Safety, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  fs::create_directory(Path("shared"));
  ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
  Write("victim.sql", "victim's file");
  fs::create_symlink(Path("victim.sql"), Path("shared/own.sql"));
  fs::create_symlink(Path("victim.sql"), Path("shared/planted.sql"));
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  if (::lchown(Path("shared/planted.sql").c_str(), other, other) != 0)
    GTEST_SKIP() << "a link of another user needs a privileged test run";

  RunResult r = Run({"m.sql", "t.sql", "shared/planted.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceFailed);
  EXPECT_NE(r.Err.find("Cannot replace shared/planted.sql: Permission denied"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Path("victim.sql")), "victim's file");
  EXPECT_TRUE(fs::is_symlink(Path("shared/planted.sql")));

  // The folder's owner may plant links there, as the kernel allows.
  ASSERT_EQ(::chown(Path("shared").c_str(), other, other), 0);
  r = Run({"m.sql", "t.sql", "shared/planted.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(ReadFile(Path("victim.sql")), "victim's file");

  // A link of the user's own is followed in a shared folder of another owner.
  Write("victim.sql", "victim's file");
  r = Run({"m.sql", "t.sql", "shared/own.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(ReadFile(Path("victim.sql")), "victim's file");
  EXPECT_TRUE(fs::is_symlink(Path("shared/own.sql")));
}

// A cut master never passes for a whole one: the run is refused and the
// result stays, or the cut fell between two statements.
TEST_F(Safety, ACutMasterIsRefused) {
  const std::string whole = ReadFile(kSafetyData + "cut/schema.sql");
  Write("whole.sql", whole);
  const struct {
    std::string Cut;
  } cases[] = {
      {whole.substr(0, whole.find("/* Generators */") + 5)},
      {whole.substr(0, whole.find("CREATE GENERATOR GEN_ORDERS") + 20)},
      {whole.substr(0, whole.find("SET NAMES") + 6)},
      {whole.substr(0, whole.find("END^") + 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cut.substr(c.Cut.size() > 40 ? c.Cut.size() - 40 : 0));
    Write("cut.sql", c.Cut);
    Write("out.sql", "older result");
    const RunResult r = Run({"cut.sql", "whole.sql", "out.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
    EXPECT_EQ(ReadFile(Path("out.sql")), "older result");
    EXPECT_NE(r.Err.find("cut.sql Line:"), std::string::npos) << r.Err;
  }
}

// A script of any dialect cut inside a statement, a dump cut anywhere
// before its end mark, and a Firebird table whose constraint lost its
// comma: as master or as target, the run is refused with the file, line
// and position, and the result stays.
TEST_F(Safety, ACutScriptOfEveryDialectIsRefused) {
  auto cutBefore = [](const std::string& aFile, const std::string& aMark, int aMore = 0, const std::string& aHead = "") {
    const std::string whole = aHead + ReadFile(kSafetyData + aFile);
    const std::size_t at = whole.find(aMark);
    return std::make_pair(whole, at == std::string::npos ? std::string() : whole.substr(0, at + aMore));
  };
  const std::string mysqlDump = "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\n";
  const std::string firebird = ReadFile(kSafetyData + "cut/schema.sql");
  const std::string noComma = qor::ReplaceAll(firebird, "STOCK INTEGER DEFAULT 0,", "STOCK INTEGER DEFAULT 0");
  const struct {
    int Type;  // the settings' numbering of database types
    std::pair<std::string, std::string> WholeAndCut;
  } cases[] = {
      {3, cutBefore("oracle/hr_style.sql", "CREATE TABLE employees", 40)},
      // Inside a literal: a last batch without GO is read, as sqlcmd runs it.
      {4, cutBefore("mssql/migration.sql", ",\r\n    @level2type", -3)},
      {5, cutBefore("pg/pg_dump_schema.sql", "CREATE TABLE public.customers")},
      {2, cutBefore("mysql/shop-v2.sql", "CREATE TABLE `orders`", 0, mysqlDump)},
      {1, cutBefore("asa/reload.sql", "CREATE TABLE \"DBA\".\"customer\"", 30)},
      {6, cutBefore("db2/db2look.sql", "BEGIN ATOMIC", 80)},
      {0, {firebird, noComma}},
  };
  for (const auto& c : cases) {
    const auto& [whole, cut] = c.WholeAndCut;
    SCOPED_TRACE(cut.substr(cut.size() > 60 ? cut.size() - 60 : 0));
    ASSERT_FALSE(cut.empty());
    fs::create_directories(Path("config/Sorvane"));
    Write("config/Sorvane/Sorvane.ini",
          "[Database]\nDatabaseTypeM=" + std::to_string(c.Type) + "\nDatabaseTypeT=" + std::to_string(c.Type) + "\n");
    Write("whole.sql", whole);
    Write("cut.sql", cut);
    RunResult r = Run({"whole.sql", "whole.sql", "out.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"cut.sql", "whole.sql", "out.sql"},
                                                 std::vector<std::string>{"whole.sql", "cut.sql", "out.sql"}}) {
      Write("out.sql", "older result");
      r = Run(args);
      EXPECT_EQ(r.ExitCode, qor::ceFailed) << r.Err;
      EXPECT_EQ(ReadFile(Path("out.sql")), "older result");
      EXPECT_NE(r.Err.find("cut.sql Line:"), std::string::npos) << r.Err;
    }
  }
}
