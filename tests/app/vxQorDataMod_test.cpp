// The engine data module and the Compare command without a window: sides
// configured from the inputs, extractors and executors chosen by database
// type and source, the result script rendered, the outcome line logged, the
// refusal texts, and the update script saved in every encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qorCodec.h"
#include "qorCompObj.h"
#include "qorMsg.h"
#include "qor_DataProfile.h"
#include "vxCmdLineRun.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The window: inputs as set by the test, and a record of what reached the views.
class FakeWindow : public TSideInputs, public TEngineViews, public TCompareWindow {
 public:
  TSideInput Master, Target;
  std::string Result;
  Lines Script;
  TDatabaseType ScriptDialect = TDatabaseType::dbAbstract;
  Lines LogSum;
  int Trees = 0, ErrorsShown = 0, CmpMsgShown = 0;

  TSideInput MasterSide() const override { return Master; }
  TSideInput TargetSide() const override { return Target; }
  void ShowUpdateScript(const Lines& aLines, TDatabaseType aDialect) override {
    Script = aLines;
    ScriptDialect = aDialect;
  }
  void BuildDataTree(TObjs*, TObjs*) override { ++Trees; }
  void ShowErrors(TMsgManager&) override { ++ErrorsShown; }
  void AddToLogSum(const std::string& aLine) override { LogSum.push_back(aLine); }
  std::string ResultFileName() const override { return Result; }
  void ShowCmpMsg(TMsgManager&) override { ++CmpMsgShown; }
};

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "sorvane-datamod-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    LogNextLineProc = [this](const std::string& l) { log.push_back(l); };
    SetShowMsgSink([this](const std::string& m) { boxes.push_back(m); });
    config = std::make_unique<tqorConfig>(&settings);
    dataMod = std::make_unique<TqorDataMod>(&window, &window, nullptr, config.get());
    commands = std::make_unique<TCompareCommands>(*dataMod, window, window, *config);
    window.Result = dir + "/result.sql";
  }
  void TearDown() override {
    commands.reset();
    dataMod.reset();
    LogNextLineProc = nullptr;
    SetShowMsgSink(nullptr);
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Scripts(const std::string& master, const std::string& target, int typeIndex = 0) {
    window.Master = {TSideSource::ssScript, Write("master.sql", master), typeIndex, ""};
    window.Target = {TSideSource::ssScript, Write("target.sql", target), typeIndex, ""};
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  std::string dir;
  Lines log, boxes;
  TIniSettings settings{"/nonexistent/sorvane-test.ini"};
  std::unique_ptr<tqorConfig> config;
  FakeWindow window;
  std::unique_ptr<TqorDataMod> dataMod;
  std::unique_ptr<TCompareCommands> commands;
};

}  // namespace

TEST_F(Engine, SelectorsByDatabaseType) {
  EXPECT_EQ(dataMod->GetScriptExtract(TDatabaseType::dbInterBase), &dataMod->IBScriptExtract);
  EXPECT_EQ(dataMod->GetScriptExtract(TDatabaseType::dbMySQL), &dataMod->MySQLScriptExtract);
  EXPECT_EQ(dataMod->GetScriptExtract(TDatabaseType::dbSybaseASA), &dataMod->ASAScriptExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbInterBase), &dataMod->IBDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbPostgreSQL), nullptr);
  const std::pair<TDatabaseType, TSQLExec*> execs[] = {
      {TDatabaseType::dbInterBase, &dataMod->IBSQLExec},   {TDatabaseType::dbSybaseASA, &dataMod->ASASQLExec},
      {TDatabaseType::dbMySQL, &dataMod->MySQLExec},       {TDatabaseType::dbOracle, &dataMod->OracleSQLExec},
      {TDatabaseType::dbMSSQL, &dataMod->MSSQLExec},       {TDatabaseType::dbPostgreSQL, &dataMod->PGSQLExec},
      {TDatabaseType::dbDB2, &dataMod->DB2SQLExec},        {TDatabaseType::dbSybaseASE, &dataMod->ASESQLExec},
      {TDatabaseType::dbMSAccess, nullptr},                {TDatabaseType::dbCustomOLEDB, nullptr},
  };
  for (const auto& [type, exec] : execs) {
    EXPECT_EQ(dataMod->GetSQLExec(type), exec) << static_cast<int>(type);
    if (exec) {
      EXPECT_EQ(exec->DatabaseType(), type);
    }
  }
  EXPECT_EQ(TypeIndexToDatabaseType(0), TDatabaseType::dbInterBase);
  EXPECT_EQ(TypeIndexToDatabaseType(8), TDatabaseType::dbPervasiveSQL);
  EXPECT_EQ(TypeIndexToDatabaseType(9), TDatabaseType::dbMSAccess);
  EXPECT_EQ(TypeIndexToDatabaseType(10), TDatabaseType::dbCustomOLEDB);
  EXPECT_EQ(DatabaseTypeToTypeIndex(TDatabaseType::dbCustomOLEDB), 10);
  EXPECT_EQ(DatabaseTypeToTypeIndex(TDatabaseType::dbSybaseASE), 7);
}

TEST_F(Engine, ScriptSidesAreExtractedComparedRenderedAndSaved) {
  Scripts("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20));\r\n", "CREATE TABLE T (ID INTEGER NOT NULL);\r\n");
  ASSERT_TRUE(commands->CmdCompareExecute());
  EXPECT_EQ(dataMod->Sorvane.ExtractorTarget(), &dataMod->IBScriptExtract);
  EXPECT_EQ(dataMod->Sorvane.ExtractorMaster(), &dataMod->IBScriptExtract);
  EXPECT_EQ(dataMod->Sorvane.SQLExec(), &dataMod->IBSQLExec);
  EXPECT_TRUE(Logged("Extracting target metadata from script(s): " + window.Target.FileName));
  EXPECT_TRUE(Logged("Extracting master metadata from script(s): " + window.Master.FileName));
  EXPECT_TRUE(Logged("Extraction of metadata is completed."));
  EXPECT_TRUE(Logged("Comparing: Need Update Target-DB..."));
  EXPECT_TRUE(Logged("Update-script saved to: " + window.Result));
  EXPECT_EQ(dataMod->OutcomeLine(), "Comparing: Need Update Target-DB...");
  EXPECT_EQ(window.Trees, 1);
  EXPECT_EQ(window.LogSum, (Lines{"Comparing started.", "Comparing finished."}));

  // The view shows the script as rendered with line numbers, the file holds
  // the same lines with CR LF after each.
  Lines expected;
  dataMod->IBSQLExec.GetScript(expected, false);
  ASSERT_GE(expected.size(), 6u);
  EXPECT_EQ(Lines(expected.begin(), expected.begin() + 6),
            (Lines{"SET SQL DIALECT 3;", "", "SET AUTODDL ON;", "", "ALTER TABLE T ADD NAME VARCHAR(20);", ""}));
  EXPECT_EQ(window.Script, expected);
  EXPECT_EQ(window.ScriptDialect, TDatabaseType::dbInterBase);
  std::string text;
  for (const auto& l : expected) text += l + "\r\n";
  EXPECT_EQ(Read(window.Result), text);

  Scripts("CREATE TABLE T (ID INTEGER NOT NULL);\r\n", "CREATE TABLE T (ID INTEGER NOT NULL);\r\n");
  ASSERT_TRUE(commands->CmdCompareExecute());
  EXPECT_EQ(dataMod->OutcomeLine(), "Comparing: No differences encountered...");
}

TEST_F(Engine, AMissingExtractorOrAnExtractionErrorIsAFailure) {
  // Pervasive SQL has no script reader: the comparer reports the empty slot.
  Scripts("CREATE TABLE T (ID INT);", "CREATE TABLE T (ID INT);", 8);
  EXPECT_FALSE(commands->CmdCompareExecute());
  EXPECT_TRUE(Logged("Error: TSorvane(Sorvane): property ExtractorTarget not assigned."));
  EXPECT_TRUE(Logged("!!! < Comparing finished Abnormally... >"));
  EXPECT_FALSE(fs::exists(window.Result));

  // A database side: live databases have no extractor yet either.
  log.clear();
  window.Target = {TSideSource::ssDatabase, "", 0, "Prod"};
  EXPECT_FALSE(commands->CmdCompareExecute());
  EXPECT_EQ(dataMod->Sorvane.ExtractorTarget(), nullptr);
  EXPECT_TRUE(Logged("Error: TSorvane(Sorvane): property ExtractorTarget not assigned."));
  EXPECT_FALSE(fs::exists(window.Result));

  // A target that fails to parse: no tree, the message viewer, no result file.
  log.clear();
  Scripts("CREATE TABLE T (ID INTEGER);", "CREATE TABLE T (ID INTEGER;");
  std::ofstream(window.Result) << "older result";
  EXPECT_FALSE(commands->CmdCompareExecute());
  EXPECT_EQ(window.ErrorsShown, 1);
  EXPECT_EQ(window.CmpMsgShown, 1);
  EXPECT_EQ(window.Trees, 0);
  // The master is not read after the target failed.
  EXPECT_EQ(dataMod->DBStructure1.Objs()->Tbl.Count(), 0);
  EXPECT_EQ(Read(window.Result), "older result");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(window.LogSum.end(), std::find_if(window.LogSum.begin(), window.LogSum.end(), [](const std::string& l) {
              return l.rfind("Error: ", 0) == 0;
            }));
}

TEST_F(Engine, RefusedInputs) {
  const std::string file = Write("a.sql", "");
  struct Case {
    TSideInput master, target;
    std::string message;
  } cases[] = {
      {{TSideSource::ssDatabase, "", 8, "Alias"}, {TSideSource::ssScript, file, 0, ""},
       "Extracting metadata from database support only for:\r\n"
       "Interbase / SybaseASA / MSSQL / MySQL / Oracle / PostgreSQL / DB2 / SybaseASE /\r\n"
       "MS Access / Custom OLEDB.\r\n"
       "Please use SQL-Script comparison for other database types."},
      {{TSideSource::ssDatabase, "", 0, ""}, {TSideSource::ssScript, file, 0, ""},
       "Master database alias not defined..."},
      {{TSideSource::ssScript, file, 0, ""}, {TSideSource::ssDatabase, "", 0, ""},
       "Target database alias not defined..."},
      {{TSideSource::ssScript, "", 0, ""}, {TSideSource::ssScript, file, 0, ""},
       "Master database script not defined..."},
      {{TSideSource::ssScript, file, 0, ""}, {TSideSource::ssScript, "", 0, ""},
       "Target database script not defined..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    window.Master = c.master;
    window.Target = c.target;
    boxes.clear();
    log.clear();
    EXPECT_FALSE(commands->CmdCompareExecute());
    EXPECT_EQ(boxes, Lines{c.message});
    EXPECT_EQ(log, Lines{"!!! < Comparing finished Abnormally... >"});
    EXPECT_FALSE(fs::exists(window.Result));
  }
  window.Master = {TSideSource::ssScript, file, 0, ""};
  window.Result.clear();
  boxes.clear();
  EXPECT_FALSE(commands->CmdUpdScriptSaveExecute());
  EXPECT_EQ(boxes, Lines{"Update-script: File name is empty..."});
}

TEST_F(Engine, SavesTheScriptInEveryEncoding) {
  Scripts("CREATE TABLE T (ID INTEGER NOT NULL, \"Näme\" VARCHAR(20));\r\n", "CREATE TABLE T (ID INTEGER NOT NULL);\r\n");
  ASSERT_TRUE(commands->CompareDataBases());
  Lines lines;
  dataMod->IBSQLExec.GetScript(lines, false);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  ASSERT_NE(text.find("ALTER TABLE T ADD \"Näme\" VARCHAR(20);"), std::string::npos) << text;

  const struct {
    int index;
    std::string bom;
    bool ascii;  // the encoding cannot hold the non-ASCII letter as it is
  } cases[] = {{0, "", false},           {1, "", false},        {2, "\xFF\xFE", false},
               {3, "\xFE\xFF", false},   {4, "\xEF\xBB\xBF", false}, {5, "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    config->EncodeIdx = c.index;
    ASSERT_TRUE(commands->CmdUpdScriptSaveExecute());
    const std::string bytes = Read(window.Result);
    EXPECT_EQ(bytes.substr(0, c.bom.size()), c.bom);
    EXPECT_EQ(dataMod->IBSQLExec.Encode(), static_cast<TqorEncode>(c.index));
    if (c.index == 5) {
      // UTF-7 has no mark and is not detected when read: its bytes are the
      // script with the letter written as a base-64 run.
      EXPECT_EQ(bytes.find("\xC3"), std::string::npos);
      EXPECT_NE(bytes.find("ALTER TABLE T ADD \"N+AOQ-me\" VARCHAR(20);\r\n"), std::string::npos) << bytes;
    } else {
      EXPECT_EQ(DecodeText(bytes), text);
    }
  }

  // A result file that cannot be written is reported and fails the save.
  window.Result = dir + "/missing-folder/result.sql";
  log.clear();
  EXPECT_FALSE(commands->CmdUpdScriptSaveExecute());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("missing-folder"), std::string::npos);
}

// Batch mode's connection refuses a login it would have to ask for, and the
// refusal reaches the log as an error.
TEST_F(Engine, BatchModeRefusesAMissingLogin) {
  TBatchLoginAsker login;
  TqorDataMod batch(&window, &window, &login, config.get());
  TQORConnection& c = batch.QORConnection;
  // The connection as an alias's description configures it.
  TDatabaseData alias;
  alias.InternalDatabaseType = 0;
  alias.DatabaseName = "/nonexistent/a.fdb";
  alias.AssignToConnection(c);
  ASSERT_EQ(c.DatabaseType(), TDatabaseType::dbInterBase);
  c.SetConnectionType(DefaultConnectionType(c.DatabaseType()));
  c.SetConnected(true);
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(Logged("Error: No user name for '/nonexistent/a.fdb': batch mode cannot ask for a login; give it in "
                     "the alias."));
}
