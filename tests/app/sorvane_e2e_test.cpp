// The sorvane program run as a user runs it, with no display: every accepted
// argument form, the exact update script written, the usage text, and the
// failures that must leave no result file behind.
#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "ProcessTempDir.h"
#include "ProgramRunner.h"
#include "vxCmdLineRun.h"
#include "vxDbAliasMngr.h"
#include "vxSettingsIni.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

const std::string kE2EData = std::string(SORVANE_TEST_DATA) + "/e2e/";
const std::string kExamples = std::string(SORVANE_EXAMPLES) + "/";

// The update script of master.sql against target.sql, as the program writes it today.
const std::string kExpected =
    "SET SQL DIALECT 3;\r\n"
    "\r\n"
    "SET AUTODDL ON;\r\n"
    "\r\n"
    "/* Create Table... */\r\n"
    "CREATE TABLE PRODUCTS(ID INTEGER NOT NULL,\r\n"
    "TITLE VARCHAR(60));\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "ALTER TABLE CUSTOMERS ADD EMAIL VARCHAR(80);\r\n"
    "\r\n"
    "ALTER TABLE CUSTOMERS ALTER COLUMN NAME TYPE VARCHAR(60);\r\n"
    "\r\n"
    "/* Drop table-fields... */\r\n"
    "ALTER TABLE CUSTOMERS DROP PHONE;\r\n"
    "\r\n"
    "\r\n"
    "COMMIT WORK;\r\n"
    "\r\n"
    "/* Drop tables... */\r\n"
    "DROP TABLE OLD_LOG;\r\n"
    "\r\n"
    "\r\n"
    "ALTER TABLE CUSTOMERS ALTER COLUMN ID POSITION 1;\r\n"
    "\r\n"
    "ALTER TABLE CUSTOMERS ALTER COLUMN NAME POSITION 2;\r\n"
    "\r\n"
    "ALTER TABLE CUSTOMERS ALTER COLUMN EMAIL POSITION 3;\r\n"
    "\r\n";

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/config");
  }

  // Runs the program in the test's folder with no display and a settings
  // folder of its own.
  RunResult Run(const std::vector<std::string>& args) {
    return testutil::RunProgram(testutil::SorvaneBin(), args, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  testutil::TempDir tmp{"sorvane-e2e"};
  const std::string dir = tmp.Str();
};

}  // namespace

TEST_F(Program, EveryArgumentFormWritesTheExactScript) {
  const std::string m = kE2EData + "master.sql", t = kE2EData + "target.sql";
  const std::vector<std::vector<std::string>> forms{
      {m, t, "out.sql"},
      {"-m:" + m, "-t:" + t, "-r:out.sql"},
      {"/M:" + m, "/T:" + t, "/R:out.sql"},
      {"-r:" + Path("out.sql"), "-t:\"" + t + "\"", "-m:" + t, "-M:" + m},
      {"-m:x", m, t, "-r:wrong.sql", "-R:out.sql"},
  };
  for (const auto& args : forms) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    fs::remove(Path("out.sql"));
    const RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("Update-script saved to: "), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("out.sql")), kExpected);
    EXPECT_FALSE(fs::exists(Path("wrong.sql")));
  }
}

TEST_F(Program, WithoutAResultNameTheStoredOneIsUsed) {
  fs::create_directories(Path("config/Sorvane"));
  std::ofstream(Path("config/Sorvane/Sorvane.ini")) << "[DataBase]\nUpdateScript=" << Path("stored.sql") << "\n";
  const RunResult r = Run({kE2EData + "master.sql", kE2EData + "target.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(Path("stored.sql")), kExpected);
}

// The stored result file is where a run wrote, by its absolute path: a
// relative -r: is found again from another folder, and a -r: that wrote
// nothing (a directory) is never remembered.
TEST_F(Program, TheStoredResultFileIsAbsoluteAndOnlyOneThatWasWritten) {
  const std::string ini = Path("config/Sorvane/Sorvane.ini");
  auto stored = [&] { return qor::TIniSettings(ini).ReadString("DataBase", "UpdateScript", "(none)"); };
  fs::create_directories(Path("sub"));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string stored;  // after the run
  };
  const Case cases[] = {
      {{kE2EData + "master.sql", kE2EData + "target.sql", "-r:rel.sql"}, 0, Path("rel.sql")},
      {{kE2EData + "master.sql", kE2EData + "target.sql", "-r:sub/../sub"}, qor::ceFailed, Path("rel.sql")},
      {{kE2EData + "master.sql", kE2EData + "target.sql", "-r:sub/./out.sql"}, 0, Path("sub/out.sql")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
    EXPECT_EQ(stored(), c.stored);
  }
  // the next run without -r: writes the stored file, whatever its folder
  fs::remove(Path("sub/out.sql"));
  const RunResult r = Run({kE2EData + "master.sql", kE2EData + "target.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(Path("sub/out.sql")), kExpected);
}

// A settings file that is no UTF-8 gives no settings: the run stops before
// comparing, names file and line, and leaves the file's bytes as they are.
TEST_F(Program, ASettingsFileThatIsNoUtf8StopsTheRunAndStaysAsItIs) {
  const std::string ini = Path("config/Sorvane/Sorvane.ini");
  fs::create_directories(Path("config/Sorvane"));
  const std::string bytes = "[Database]\nDatabaseTypeM=0\n; f\xFCr PostgreSQL: 5\nDatabaseTypeT=0\n";
  std::ofstream(ini, std::ios::binary) << bytes;
  const RunResult r = Run({kE2EData + "master.sql", kE2EData + "target.sql", "-r:out.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceRefused);
  EXPECT_NE(r.Err.find(ini + ", line 3, column 4: byte 0xFC is no UTF-8 text."), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(Path("out.sql")));
  EXPECT_EQ(ReadFile(ini), bytes);
  // The usage still shows, and tells where the dialects are set.
  const RunResult help = Run({"-?"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("DatabaseTypeM (master)"), std::string::npos) << help.Out;
}

TEST_F(Program, AScriptComparedWithItselfChangesNothing) {
  const RunResult r = Run({kExamples + "shop-v2.sql", kExamples + "shop-v2.sql", "same.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(Path("same.sql")), "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n");
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}

TEST_F(Program, AgainstAnEmptyScriptEverythingIsCreatedInDependencyOrder) {
  std::ofstream(Path("empty.sql"));
  const RunResult r = Run({kExamples + "shop-v2.sql", "empty.sql", "all.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string text = ReadFile(Path("all.sql"));
  auto at = [&](const std::string& s) {
    const std::size_t pos = text.find(s);
    EXPECT_NE(pos, std::string::npos) << s << "\n" << text;
    return pos;
  };
  for (const char* table : {"CUSTOMERS", "ORDERS", "ORDER_ITEMS", "PRODUCTS"}) {
    SCOPED_TRACE(table);
    const std::size_t create = at(std::string("CREATE TABLE ") + table + "(");
    // Keys and indexes come after the table they belong to.
    EXPECT_LT(create, at(std::string("ALTER TABLE ") + table + " ADD CONSTRAINT PK_"));
  }
  EXPECT_LT(at("CREATE TABLE PRODUCTS("), at("CREATE INDEX IX_PRODUCTS_TITLE ON PRODUCTS(TITLE);"));
  EXPECT_LT(at("CREATE TABLE ORDERS("), at("CREATE INDEX IX_ORDERS_DATE ON ORDERS(ORDERED_AT);"));
  // A foreign key follows the primary key it references.
  EXPECT_LT(at("PK_CUSTOMERS PRIMARY KEY (ID);"), at("FK_ORDERS_CUSTOMER FOREIGN KEY"));
  EXPECT_LT(at("PK_ORDERS PRIMARY KEY (ID);"), at("FK_ORDER_ITEMS_ORDER FOREIGN KEY"));
  EXPECT_LT(at("PK_PRODUCTS PRIMARY KEY (ID);"), at("FK_ORDER_ITEMS_PRODUCT FOREIGN KEY"));
  EXPECT_EQ(text.find("DROP "), std::string::npos);
}

// A master or target argument is the script-file list the script extractor
// reads: several quoted names, or a mask, read whole and in order; a list the
// program cannot read whole is refused, never read in part.
TEST_F(Program, AScriptListIsReadWholeOrRefused) {
  fs::create_directories(Path("multi"));
  std::ofstream(Path("multi/p1.sql")) << "CREATE TABLE CUSTOMERS (\n  ID     INTEGER NOT NULL,\n"
                                         "  NAME   VARCHAR(60) NOT NULL,\n  EMAIL  VARCHAR(80)\n);\n";
  std::ofstream(Path("multi/p 2.sql")) << "CREATE TABLE PRODUCTS (\n  ID     INTEGER NOT NULL,\n  TITLE  VARCHAR(60)\n);\n";
  const std::string t = kE2EData + "target.sql";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"\"multi/p1.sql\" \"multi/p 2.sql\"", t, "out.sql"},
           {"-m:\"multi/p 2.sql\"  \"multi/p1.sql\"", "-t:" + t, "-r:out.sql"},
           {"multi/*.sql", t, "out.sql"},
           {"\"multi/p?.sql\" \"multi/p 2.sql\"", t, "out.sql"},
       }) {
    SCOPED_TRACE(args.front());
    fs::remove(Path("out.sql"));
    const RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(Path("out.sql")), kExpected);
  }

  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"\"multi/p1.sql\" \"multi/gone.sql\"", t, "out.sql"}, "File not found (master script):\nmulti/gone.sql\n"},
      {{t, "multi/*.none", "out.sql"}, "File not found (target script):\nmulti/*.none\n"},
      {{"\"multi/p1.sql\" multi/p2.sql", t, "out.sql"},
       "The master script list is not a list of names in double quotation marks:\n\"multi/p1.sql\" multi/p2.sql\n"},
      {{"\"multi/p1.sql\" \"multi/p 2.sql", t, "out.sql"},
       "The master script list is not a list of names in double quotation marks:\n"},
      {{"\"multi/p1.sql\"\"\"", t, "out.sql"},
       "The master script list is not a list of names in double quotation marks:\n"},
      // the result would replace a file of the list
      {{"\"multi/p 2.sql\" \"multi/p1.sql\"", t, "multi/p1.sql"}, "The result file is the master script:\nmulti/p1.sql\n"},
  };
  std::ofstream(Path("out.sql")) << "older result";
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.front());
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.ExitCode, qor::ceRefused);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("out.sql")), "older result");
  }
}

TEST_F(Program, FailuresGiveTheMessageAnExitCodeAndNoResult) {
  const std::string m = kE2EData + "master.sql", t = kE2EData + "target.sql", bad = kE2EData + "syntax-error.sql";
  const struct Case {
    std::vector<std::string> args;
    std::string message;
    int exitCode;
  } cases[] = {
      {{"missing.sql", t, "out.sql"}, "File not found (master script):\nmissing.sql\n", qor::ceRefused},
      {{m, "missing.sql", "out.sql"}, "File not found (target script):\nmissing.sql\n", qor::ceRefused},
      {{m, "-r:out.sql"}, "Target database script not defined...\n", qor::ceRefused},
      {{"-t:" + t, "-r:out.sql"}, "Master database script not defined...\n", qor::ceRefused},
      {{bad, t, "out.sql"},
       "Error: Missing: <)> (<Ident>: EXTRA)\r\nScript: " + bad + " Line:4 Pos:9\r\n Table:T Field:NAME \n",
       qor::ceFailed},
      {{m, bad, "out.sql"},
       "Error: Missing: <)> (<Ident>: EXTRA)\r\nScript: " + bad + " Line:4 Pos:9\r\n Table:T Field:NAME \n",
       qor::ceFailed},
      {{"-mdb:Prod", "-t:" + t, "-r:out.sql"}, "Master database (alias): Prod not found.\n", qor::ceRefused},
      {{"-m:" + m, "-tdb:Test", "-r:out.sql"}, "Target database (alias): Test not found.\n", qor::ceRefused},
      {{"-mdb:Prod", "-tdb:Test", "-u"}, "Master database (alias): Prod not found.\n", qor::ceRefused},
      // a script has nothing to update
      {{m, t, "out.sql", "-u"},
       "Compare & Update (-u) updates a target database: give the target as an alias with -tdb:.\n",
       qor::ceRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // An older result stays as it was.
    std::ofstream(Path("out.sql")) << "older result";
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.ExitCode, c.exitCode);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("out.sql")), "older result");
    EXPECT_EQ(r.Out, "");
  }
  // A failed comparison ends abnormally and says so.
  const RunResult r = Run({bad, t, "new.sql"});
  EXPECT_NE(r.Err.find("!!! < Comparing finished Abnormally... >"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("new.sql")));
  // Its last lines are the dialect the scripts were read in, with where that
  // is set, and the error with its file and place.
  std::vector<std::string> lines;
  std::istringstream err(r.Err);
  for (std::string line; std::getline(err, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 2u) << r.Err;
  EXPECT_EQ(lines[lines.size() - 2],
            "Read the master script as InterBase / FB (DatabaseTypeM=0); the target script as InterBase / FB "
            "(DatabaseTypeT=0), set in [Database] of " + Path("config/Sorvane/Sorvane.ini") + ".");
  // the place in the parser's own form and number, as in the error above
  EXPECT_EQ(lines.back().rfind("The run ended on: " + bad + " Line:4 Pos:9: Missing: <)>", 0), 0u)
      << lines.back();
}

// Aliases whose source is script files, made as the alias dialog makes them
// and stored by the program's own alias writer: -mdb: and -tdb: read their
// scripts in the alias's dialect, and the script types stored for the
// script sides stay as they were.
TEST_F(Program, ScriptAliasesReadTheirScriptsAndLeaveTheStoredScriptTypes) {
  std::ofstream(Path("shop.sql")) << "CREATE TABLE customer (id INT NOT NULL, name VARCHAR(60) NOT NULL,\n"
                                     "  email VARCHAR(80), PRIMARY KEY (id)) ENGINE=InnoDB;\n";
  std::ofstream(Path("shop-old.sql")) << "CREATE TABLE customer (id INT NOT NULL, name VARCHAR(40) NOT NULL,\n"
                                         "  PRIMARY KEY (id)) ENGINE=InnoDB;\n";
  qor::TAliasTree tree;
  std::int32_t id = 0;
  for (const auto& [name, file] : {std::pair{"Shop", "shop.sql"}, std::pair{"Shop old", "shop-old.sql"}}) {
    auto data = std::make_unique<qor::TDBInfo_Data>();
    qor::TDatabaseData& d = data->DbData();
    d.ID = data->KeyValue = ++id;
    d.DatabaseAlias = data->Caption = name;
    d.SetDatabaseType(qor::TDatabaseType::dbMySQL);
    d.ScriptFileName = "\"" + Path(file) + "\"";
    d.ExtractFromScript = true;
    tree.Add(std::move(data));
  }
  qor::TDbManager aliases;
  aliases.SetCfgFileName(Path("data/Sorvane/Vantrel.cfg"));
  ASSERT_TRUE(aliases.SaveAliases(tree));
  const std::string ini = Path("config/Sorvane/Sorvane.ini");
  auto storeTypes = [&](int aType) {
    qor::TIniSettings settings(ini);
    settings.WriteInteger("Database", "DatabaseTypeM", aType);
    settings.WriteInteger("Database", "DatabaseTypeT", aType);
    ASSERT_TRUE(settings.UpdateFile());
  };

  // The same scripts as MySQL script sides give the script expected.
  storeTypes(2);
  const RunResult scripts = Run({Path("shop.sql"), Path("shop-old.sql"), "scripts.sql"});
  ASSERT_EQ(scripts.ExitCode, 0) << scripts.Err;
  const std::string expected = ReadFile(Path("scripts.sql"));
  EXPECT_NE(expected.find("email"), std::string::npos) << expected;

  storeTypes(0);
  const RunResult r = Run({"-mdb:Shop", "-tdb:Shop old", "-r:aliases.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Extracting master metadata from script(s): \"" + Path("shop.sql") + "\""), std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadFile(Path("aliases.sql")), expected);
  const qor::TIniSettings after(ini);
  EXPECT_EQ(after.ReadString("Database", "DatabaseTypeM", "none"), "0");
  EXPECT_EQ(after.ReadString("Database", "DatabaseTypeT", "none"), "0");
  // the window's aliases are the user's choice, not the command line's
  EXPECT_EQ(after.ReadString("DataBase", "MasterAlias", "(none)"), "(none)");
  EXPECT_EQ(after.ReadString("DataBase", "TargetAlias", "(none)"), "(none)");

  // The next script run reads InterBase/Firebird scripts, as stored.
  const RunResult next = Run({kE2EData + "master.sql", kE2EData + "target.sql", "next.sql"});
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(ReadFile(Path("next.sql")), kExpected);

  // A script alias has no database to update.
  const RunResult update = Run({"-mdb:Shop", "-tdb:Shop old", "-u"});
  EXPECT_EQ(update.ExitCode, qor::ceRefused);
  EXPECT_NE(update.Err.find("Compare & Update (-u) updates a target database: the alias Shop old reads script files."),
            std::string::npos)
      << update.Err;
}

// A newcomer's first steps as the README gives them: its two commands are
// there to run, and the settings its batch section shows make two
// PostgreSQL scripts compare as PostgreSQL.
TEST_F(Program, TheReadmesCommandsAndSettingsWork) {
  const fs::path root = fs::path(SORVANE_EXAMPLES).parent_path();
  const std::string readme = ReadFile((root / "README.md").string());
  for (const char* command : {"scripts/run-example", "scripts/test"}) {
    SCOPED_TRACE(command);
    EXPECT_NE(readme.find(std::string("    ") + command + "\n"), std::string::npos);
    const fs::perms p = fs::status(root / command).permissions();
    EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none);
  }
  // The settings block of the README, as it stands there.
  const std::size_t at = readme.find("    [Database]\n");
  ASSERT_NE(at, std::string::npos);
  std::string settings;
  std::istringstream block(readme.substr(at));
  for (std::string line; std::getline(block, line) && line.starts_with("    ");) settings += line.substr(4) + "\n";
  EXPECT_EQ(settings, "[Database]\nDatabaseTypeM=5\nDatabaseTypeT=5\n");
  fs::create_directories(Path("config/Sorvane"));
  std::ofstream(Path("config/Sorvane/Sorvane.ini")) << settings;
  std::ofstream(Path("v2.sql")) << "CREATE TABLE public.orders (id integer NOT NULL, note text,\n"
                                   "  CONSTRAINT orders_pkey PRIMARY KEY (id));\n";
  std::ofstream(Path("v1.sql")) << "CREATE TABLE public.orders (id integer NOT NULL,\n"
                                   "  CONSTRAINT orders_pkey PRIMARY KEY (id));\n";
  const RunResult r = Run({"v2.sql", "v1.sql"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // Without -r the script goes to the current folder.
  const std::string script = ReadFile(Path("Result.SQL"));
  EXPECT_NE(script.find("ALTER TABLE public.orders ADD note text;"), std::string::npos) << script;
}

// A script's dialect is a number of the settings file: one that names no
// dialect is refused by name with the values allowed, before anything is
// read; the README's "[Database]" is read beside the window's "[DataBase]".
TEST_F(Program, TheScriptDialectOfTheSettingsIsCheckedAndReadInEitherCase) {
  std::ofstream(Path("v2.sql")) << "CREATE TABLE public.orders (id integer NOT NULL, note text);\n";
  std::ofstream(Path("v1.sql")) << "CREATE TABLE public.orders (id integer NOT NULL);\n";
  const std::string ini = Path("config/Sorvane/Sorvane.ini");
  const std::string allowed =
      "allowed are 0 InterBase/Firebird, 1 Sybase ASA, 2 MySQL/MariaDB, 3 Oracle, 4 MS SQL Server, 5 PostgreSQL, "
      "6 IBM DB2, 7 Sybase ASE.";
  struct Case {
    const char* settings;
    int exitCode;
    std::string message;  // a line of the error output; empty: the run compared
  };
  const Case cases[] = {
      {"[Database]\nDatabaseTypeM=42\nDatabaseTypeT=5\n", qor::ceRefused,
       "The setting DatabaseTypeM=42 in [Database] of " + ini + " names no script dialect: " + allowed},
      {"[Database]\nDatabaseTypeM=5\nDatabaseTypeT=-1\n", qor::ceRefused,
       "The setting DatabaseTypeT=-1 in [Database] of " + ini + " names no script dialect: " + allowed},
      {"[DataBase]\nMasterScript=x\n[Common]\nFullLog=1\n[Database]\nDatabaseTypeM=5\nDatabaseTypeT=5\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::create_directories(Path("config/Sorvane"));
    std::ofstream(ini, std::ios::trunc) << c.settings;
    fs::remove(Path("out.sql"));
    const RunResult r = Run({"v2.sql", "v1.sql", "out.sql"});
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
    if (c.message.empty()) {
      EXPECT_NE(ReadFile(Path("out.sql")).find("ALTER TABLE public.orders ADD note text;"), std::string::npos);
    } else {
      EXPECT_NE(r.Err.find(c.message + "\n"), std::string::npos) << r.Err;
      EXPECT_EQ(r.Err.find("not assigned"), std::string::npos) << r.Err;
      EXPECT_FALSE(fs::exists(Path("out.sql")));
    }
  }
}

TEST_F(Program, UsageGoesToStandardOutput) {
  std::string usage;
  for (const std::string& line : qor::UsageLines()) usage += line + "\n";
  for (const char* sw : {"-?", "/?", "-h", "/H"}) {
    SCOPED_TRACE(sw);
    const RunResult r = Run({sw});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, usage);
    EXPECT_EQ(r.Err, "");
  }
  const RunResult none = Run({});
  EXPECT_NE(none.ExitCode, 0);
  EXPECT_EQ(none.Out, usage);
}

// The window is a module beside the program: a program without it still
// runs in batch mode, and asked for the window it says why it cannot open.
TEST_F(Program, WithoutItsWindowModuleTheProgramRefusesTheWindowAndStillCompares) {
  const std::string program = Path("sorvane");
  std::error_code linked;
  fs::create_hard_link(testutil::SorvaneBin(), program, linked);
  if (linked) fs::copy_file(testutil::SorvaneBin(), program);
  std::string usage;
  for (const std::string& line : qor::UsageLines()) usage += line + "\n";
  const RunResult window = testutil::RunProgram(program, {}, dir, {{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(window.ExitCode, qor::ceRefused);
  EXPECT_EQ(window.Out, usage);
  EXPECT_EQ(window.Err.rfind("The window cannot start: ", 0), 0u) << window.Err;
  EXPECT_NE(window.Err.find("sorvane-window.so"), std::string::npos) << window.Err;
  const RunResult batch = testutil::RunProgram(
      program, {kE2EData + "master.sql", kE2EData + "target.sql", Path("out.sql")}, dir,
      {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  EXPECT_EQ(batch.ExitCode, 0) << batch.Err;
  EXPECT_EQ(ReadFile(Path("out.sql")), kExpected);
}
