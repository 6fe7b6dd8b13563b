// The engine data module and the Compare command without a window: sides
// configured from the inputs, extractors and executors chosen by database
// type and source, the result script rendered, the outcome line logged, the
// refusal texts, and the update script saved in every encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "ProcessTempDir.h"
#include "model/base/qorCodec.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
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
  bool ShowsMeta = true;
  Lines MetaMaster, MetaTarget;
  int MetaShown = 0;

  TSideInput MasterSide() const override { return Master; }
  TSideInput TargetSide() const override { return Target; }
  bool ShowsMetadata() const override { return ShowsMeta; }
  void ShowMetadata(const Lines& aMaster, const Lines& aTarget) override {
    MetaMaster = aMaster;
    MetaTarget = aTarget;
    ++MetaShown;
  }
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
    TerminateFlag = false;
    LogNextLineProc = nullptr;
    SetShowMsgSink(nullptr);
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

  testutil::TempDir tmp{"sorvane-datamod"};
  const std::string dir = tmp.Str();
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
  EXPECT_EQ(dataMod->GetScriptExtract(TDatabaseType::dbSybaseASE), &dataMod->ASEScriptExtract);
  EXPECT_EQ(dataMod->GetScriptExtract(TDatabaseType::dbDB2), &dataMod->DB2ScriptExtract);
  EXPECT_EQ(dataMod->GetScriptExtract(TDatabaseType::dbMSSQL), &dataMod->MSSQLScriptExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbInterBase), &dataMod->IBDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbMySQL), &dataMod->MySQLDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbOracle), &dataMod->OracleDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbPostgreSQL), &dataMod->PGDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbMSSQL), &dataMod->MSSQLDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbCustomOLEDB), &dataMod->OLEDBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbMSAccess), &dataMod->MSAccessDBExtract);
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

TEST_F(Engine, TheScriptIsSavedAsTheStatementsStandWhenSaved) {
  Scripts("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20));\r\n", "CREATE TABLE T (ID INTEGER NOT NULL);\r\n");
  // Compare keeps what it rendered for the views only for its own save.
  ASSERT_TRUE(commands->CmdCompareExecute());
  EXPECT_FALSE(dataMod->TakeRenderedScript().has_value());
  ASSERT_TRUE(commands->CompareDataBases());
  EXPECT_FALSE(dataMod->TakeRenderedScript().has_value());
  EXPECT_NE(Read(window.Result).find("ALTER TABLE T ADD NAME VARCHAR(20);"), std::string::npos);

  // A statement left out after the comparison is left out of a later save.
  TSQLExec& exec = dataMod->IBSQLExec;
  int altered = 0;
  for (int i = 0; i < exec.StatementsCount(); ++i)
    if (TStatement* st = exec.GetStatement(i); st->Text().Joined("\n").starts_with("ALTER TABLE T ADD NAME")) {
      st->Disabled = true;
      ++altered;
    }
  ASSERT_EQ(altered, 1);
  ASSERT_TRUE(commands->CmdUpdScriptSaveExecute());
  const std::string saved = Read(window.Result);
  EXPECT_EQ(saved.find("ALTER TABLE T ADD NAME"), std::string::npos);
  EXPECT_NE(saved.find("SET AUTODDL ON;"), std::string::npos);
}

TEST_F(Engine, MetadataTextIsRenderedOnlyForViewsThatShowIt) {
  Scripts("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20));\r\n", "CREATE TABLE T (ID INTEGER NOT NULL);\r\n");
  ASSERT_TRUE(commands->CmdCompareExecute());
  EXPECT_EQ(window.MetaShown, 1);
  for (const Lines* text : {&window.MetaMaster, &window.MetaTarget})
    EXPECT_NE(std::find_if(text->begin(), text->end(),
                           [](const std::string& l) { return l.rfind("CREATE TABLE T(ID INTEGER NOT NULL", 0) == 0; }),
              text->end());
  // The views hold their copy; the models let theirs go.
  EXPECT_TRUE(dataMod->Sorvane.MObjs()->MetaData.empty());
  EXPECT_TRUE(dataMod->Sorvane.TObjs()->MetaData.empty());
  const Lines script = window.Script;
  const Lines logWithText = log;

  // Views that never show the text get none; the script, the log and the
  // outcome stay the same.
  window.ShowsMeta = false;
  log.clear();
  ASSERT_TRUE(commands->CmdCompareExecute());
  EXPECT_EQ(window.MetaShown, 1);
  EXPECT_EQ(window.Script, script);
  EXPECT_EQ(log, logWithText);
  EXPECT_EQ(dataMod->OutcomeLine(), "Comparing: Need Update Target-DB...");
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

// ---- profiles ----------------------------------------------------------------------------

namespace {

// A description of a script side of that dialect.
TDatabaseData ScriptSide(const std::string& aFile, TDatabaseType aType = TDatabaseType::dbInterBase) {
  TDatabaseData d;
  d.SetDatabaseType(aType);
  d.ExtractFromScript = true;
  d.ScriptFileName = aFile;
  return d;
}

std::unique_ptr<TCompCfgItem> CfgItem(TCompCfgType aType, TDbObject aKind, std::string aObj1, std::string aObj2 = "",
                                      std::string aFld1 = "", std::string aFld2 = "") {
  auto item = std::make_unique<TCompCfgItem>();
  item->ItemType = aType;
  item->ObjType = aKind;
  item->Obj1 = std::move(aObj1);
  item->Obj2 = std::move(aObj2);
  item->Fld1 = std::move(aFld1);
  item->Fld2 = std::move(aFld2);
  return item;
}

std::string ScriptText(TCustomSQLExec& aExec) {
  Lines lines;
  aExec.GetScript(lines, false);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

}  // namespace

TEST_F(Engine, AProfileGivesTheSidesKindsExclusionsAndPairings) {
  // The master renamed CUSTOMER to CLIENT, widened a column and added one; ORDERS
  // differs too but the profile excludes it; the view is of a kind the
  // profile does not compare; AUDIT is dropped by the update.
  TProfileData profile;
  profile.ProfileName = "nightly";
  profile.MasterDB = ScriptSide(Write("m.sql", "CREATE TABLE CLIENT (ID INTEGER NOT NULL, NAME VARCHAR(60), MAIL VARCHAR(80));\r\n"
                                                "CREATE TABLE ORDERS (ID INTEGER NOT NULL, TOTAL NUMERIC(9,2));\r\n"
                                                "CREATE VIEW V_CLIENT AS SELECT ID FROM CLIENT;\r\n"));
  profile.TargetDB = ScriptSide(Write("t.sql", "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40));\r\n"
                                                "CREATE TABLE ORDERS (ID INTEGER NOT NULL);\r\n"
                                                "CREATE TABLE AUDIT (ID INTEGER NOT NULL);\r\n"));
  profile.CompareObjects = TCmpObjSetType::All();
  profile.CompareObjects.Erase(TCmpObjType::coView);
  profile.TargetDB.InternalServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_25);
  profile.AddCompCfgItem(CfgItem(TCompCfgType::cfcLinkTable, TDbObject::dboUnknown, "CLIENT", "CUSTOMER"));
  profile.AddCompCfgItem(CfgItem(TCompCfgType::cfcExcludeObject, TDbObject::dboTable, "ORDERS"));
  // A pairing of tables that are not there is marked, not applied.
  profile.AddCompCfgItem(CfgItem(TCompCfgType::cfcLinkTable, TDbObject::dboUnknown, "GONE", "CUSTOMER"));

  ASSERT_TRUE(commands->CmdProfileCompareDatabasesExecute(&profile)) << JoinLines(log, "\n");
  // Profile mode lasted the one extraction.
  EXPECT_FALSE(dataMod->fUseProfile);
  EXPECT_EQ(dataMod->fProfileData, nullptr);
  EXPECT_TRUE(Logged("Extracting master metadata from script(s): " + profile.MasterDB.ScriptFileName));
  EXPECT_FALSE(profile.CompCfg[0]->Invalid);
  EXPECT_TRUE(profile.CompCfg[2]->Invalid);

  const std::string script = ScriptText(dataMod->IBSQLExec);
  // CUSTOMER is altered as CLIENT's counterpart: neither created nor dropped.
  EXPECT_EQ(script.find("CREATE TABLE CLIENT"), std::string::npos) << script;
  EXPECT_EQ(script.find("DROP TABLE CUSTOMER"), std::string::npos) << script;
  // Its columns change under the name the target table bears.
  EXPECT_NE(script.find("ALTER TABLE CUSTOMER ALTER COLUMN NAME TYPE VARCHAR(60)"), std::string::npos) << script;
  EXPECT_NE(script.find("ALTER TABLE CUSTOMER ADD MAIL VARCHAR(80)"), std::string::npos) << script;
  EXPECT_EQ(script.find("CLIENT"), std::string::npos) << script;
  // ORDERS is excluded, the view's kind is not compared.
  EXPECT_EQ(script.find("ORDERS"), std::string::npos) << script;
  EXPECT_EQ(script.find("V_CLIENT"), std::string::npos) << script;
  EXPECT_NE(script.find("DROP TABLE AUDIT"), std::string::npos) << script;
  // No window inputs were read: the sides came from the profile alone.
  EXPECT_EQ(dataMod->DBStructure1.DatabaseType(), TDatabaseType::dbInterBase);
}

// A table paired by hand with a table of another name: the keys, indexes
// and triggers made on it are made on the target's table.
TEST_F(Engine, WhatIsCreatedOnAHandPairedTableNamesTheTargetTable) {
  TProfileData profile;
  profile.MasterDB = ScriptSide(Write("m.sql",
                                      "CREATE TABLE CLIENT (ID INTEGER NOT NULL, NAME VARCHAR(60), SHOP INTEGER,\r\n"
                                      "  CONSTRAINT PK_CLIENT PRIMARY KEY (ID), CONSTRAINT UQ_CLIENT UNIQUE (NAME),\r\n"
                                      "  CONSTRAINT CK_CLIENT CHECK (ID > 0));\r\n"
                                      "CREATE TABLE SHOPS (ID INTEGER NOT NULL PRIMARY KEY);\r\n"
                                      "ALTER TABLE CLIENT ADD CONSTRAINT FK_CLIENT FOREIGN KEY (SHOP) REFERENCES SHOPS (ID);\r\n"
                                      "CREATE INDEX IX_CLIENT ON CLIENT (NAME);\r\n"
                                      "SET TERM ^ ;\r\nCREATE TRIGGER CLIENT_BI FOR CLIENT ACTIVE BEFORE INSERT POSITION 0 AS\r\n"
                                      "BEGIN NEW.NAME = UPPER(NEW.NAME); END ^\r\nSET TERM ; ^\r\n"));
  profile.TargetDB = ScriptSide(Write("t.sql", "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(60), SHOP INTEGER);\r\n"
                                                "CREATE TABLE SHOPS (ID INTEGER NOT NULL PRIMARY KEY);\r\n"));
  profile.CompareObjects = TCmpObjSetType::All();
  profile.TargetDB.InternalServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30);
  profile.AddCompCfgItem(CfgItem(TCompCfgType::cfcLinkTable, TDbObject::dboUnknown, "CLIENT", "CUSTOMER"));

  ASSERT_TRUE(commands->CmdProfileCompareDatabasesExecute(&profile)) << JoinLines(log, "\n");
  const std::string script = ScriptText(dataMod->IBSQLExec);
  for (const char* made : {"ALTER TABLE CUSTOMER ADD CONSTRAINT PK_CLIENT PRIMARY KEY", "ALTER TABLE CUSTOMER ADD CONSTRAINT UQ_CLIENT UNIQUE",
                           "ALTER TABLE CUSTOMER ADD CONSTRAINT CK_CLIENT CHECK", "ALTER TABLE CUSTOMER ADD CONSTRAINT FK_CLIENT FOREIGN KEY",
                           "CREATE INDEX IX_CLIENT ON CUSTOMER", "CREATE TRIGGER CLIENT_BI FOR CUSTOMER"})
    EXPECT_NE(script.find(made), std::string::npos) << made << "\n" << script;
  for (const char* wrong : {"TABLE CLIENT", "ON CLIENT", "FOR CLIENT"})
    EXPECT_EQ(script.find(wrong), std::string::npos) << wrong << "\n" << script;
}

TEST_F(Engine, AProfileSideWithoutAnExtractorIsAnErrorAndNothingIsCompared) {
  // A live Pervasive SQL database and a Pervasive SQL script: no extractor for either here.
  TProfileData profile;
  profile.MasterDB.SetDatabaseType(TDatabaseType::dbPervasiveSQL);
  profile.MasterDB.DatabaseName = "prod";
  profile.TargetDB = ScriptSide(Write("t.sql", "CREATE TABLE T (ID INTEGER NOT NULL);\r\n"));
  profile.CompareObjects = TCmpObjSetType::All();
  EXPECT_FALSE(commands->CmdProfileCompareDatabasesExecute(&profile));
  EXPECT_TRUE(Logged("Error: Master database of the profile: no live-database extractor for its database type."))
      << JoinLines(log, "\n");
  EXPECT_FALSE(Logged("< Comparing databases... >"));
  EXPECT_EQ(dataMod->Sorvane.SQLExec()->StatementsCount(), 0);

  // A live Oracle database has its extractor, which says why it cannot be
  // reached from this platform.
  profile.MasterDB = TDatabaseData{};
  profile.MasterDB.SetDatabaseType(TDatabaseType::dbOracle);
  profile.MasterDB.DatabaseName = "ORCL";
  profile.MasterDB.UserName = "SHOP";
  profile.MasterDB.Password = "secret";
  log.clear();
  EXPECT_FALSE(commands->CmdProfileCompareDatabasesExecute(&profile));
  EXPECT_TRUE(Logged("Error: Oracle connections are not available on this platform (no client library)"))
      << JoinLines(log, "\n");
  EXPECT_FALSE(Logged("< Comparing databases... >"));

  profile.MasterDB = ScriptSide(Write("m.sql", "CREATE TABLE T (ID INT)"), TDatabaseType::dbPervasiveSQL);
  log.clear();
  EXPECT_FALSE(commands->CmdProfileCompareUpdateExecute(&profile));
  EXPECT_TRUE(Logged("Error: Master database of the profile: no script extractor for its database type."));
  EXPECT_FALSE(Logged("Updating target database..."));
  EXPECT_EQ(window.LogSum.back(), "## Batch Compare/Update finisted.");
}

TEST_F(Engine, AFolderOrNoProfileIsRefused) {
  TProfileData folder;
  folder.IsFolder = true;
  EXPECT_FALSE(commands->CmdProfileCompareDatabasesExecute(&folder));
  EXPECT_FALSE(commands->CmdProfileCompareDatabasesExecute(nullptr));
  EXPECT_FALSE(commands->CmdProfileCompareUpdateExecute(&folder));
  EXPECT_EQ(boxes, (Lines{"Please select Databases-profile. Folder selected...",
                          "Please select Databases-profile. Folder selected...", "Please select Databases-profile..."}));
  EXPECT_EQ(window.LogSum, (Lines{"## Batch Compare/Update started.", "## Batch Compare/Update finisted."}));
}

// A Terminate that came before a comparison began, once the command had
// started (on the window's thread while the comparison's thread was still
// starting, or between two passes of a batch), stops it: nothing is saved.
// The command's end clears the flag, so the next one runs in full.
TEST_F(Engine, AStopBeforeTheComparisonBeginsIsKeptUntilTheCommandEnds) {
  Scripts("CREATE TABLE T (ID INTEGER, N INTEGER);", "CREATE TABLE T (ID INTEGER);");
  std::ofstream(window.Result) << "older result";
  TerminateFlag = true;
  EXPECT_FALSE(commands->CompareDataBases());
  EXPECT_TRUE(TerminateFlag);
  EXPECT_FALSE(commands->CmdCompareExecute());
  EXPECT_FALSE(TerminateFlag);
  EXPECT_TRUE(Logged("!!! < Comparing finished Abnormally... >"));
  EXPECT_FALSE(Logged("< Comparing finished! >"));
  EXPECT_EQ(Read(window.Result), "older result");

  log.clear();
  ASSERT_TRUE(commands->CmdCompareExecute());
  EXPECT_TRUE(Logged("< Comparing finished! >"));
  EXPECT_NE(Read(window.Result).find("ALTER TABLE T ADD N INTEGER"), std::string::npos) << Read(window.Result);
}

TEST_F(Engine, CompareAndUpdateNeedsATargetAndNeverRunsAFailedComparison) {
  // No alias ticked and none chosen as the target: nothing happens.
  EXPECT_FALSE(commands->CmdCompareUpdateExecute());
  EXPECT_TRUE(window.LogSum.empty());

  // A comparison that fails is never followed by an execution.
  Scripts("CREATE TABLE T (ID INTEGER);", "CREATE TABLE T (ID INTEGER;");
  int compares = 0;
  EXPECT_FALSE(commands->CompareUpdatePasses([&] {
    ++compares;
    return commands->CompareDataBases();
  }));
  EXPECT_EQ(compares, 1);
  EXPECT_EQ(commands->PassCount(), 1);
  EXPECT_FALSE(Logged("Updating target database..."));

  // Break on error set while one executor is current reaches the executor a
  // later comparison chooses for another database type.
  commands->CmdBreakOnErrorExecute(true);
  EXPECT_TRUE(dataMod->IBSQLExec.BreakOnError());
  Scripts("CREATE TABLE T (ID INT, B INT);", "CREATE TABLE T (ID INT);", 2);
  ASSERT_TRUE(commands->CompareDataBases());
  ASSERT_EQ(dataMod->Sorvane.SQLExec(), &dataMod->MySQLExec);
  EXPECT_FALSE(dataMod->MySQLExec.BreakOnError());
  // Nothing listens on port 1: the run fails at once.
  dataMod->QORConnection.ConnectionOptions().HostName = "127.0.0.1";
  dataMod->QORConnection.ConnectionOptions().Port = 1;
  EXPECT_FALSE(commands->UpdateDataBase());
  EXPECT_TRUE(dataMod->MySQLExec.BreakOnError());
}

// A master read from a script is read beside the target; the log, the
// message boxes, the views and the script are those of reading it after the
// target, with and without errors on either side, from the window's inputs
// or a profile's descriptions.
TEST_F(Engine, AMasterReadBesideTheTargetLogsAndComparesAsOneReadAfterIt) {
  const std::string good = "CREATE TABLE A (ID INTEGER NOT NULL, N VARCHAR(9));\r\nCREATE TABLE B (ID INTEGER);\r\n"
                           "ALTER TABLE A ADD CONSTRAINT PK_A PRIMARY KEY (ID);\r\n";
  const std::string other = "CREATE TABLE A (ID INTEGER NOT NULL);\r\nCREATE TABLE C (ID INTEGER);\r\n";
  const std::string bad = "CREATE TABLE A (ID INTEGER NOT NULL;\r\n";
  struct Case {
    const char* Name;
    std::string Master, Target;
    bool Profile;
  } cases[] = {
      {"both read", good, other, false},   {"the master fails", bad, other, false},
      {"the target fails", good, bad, false}, {"both fail", bad, bad, false},
      {"a profile", good, other, true},    {"a profile, the target fails", good, bad, true},
  };
  struct Seen {
    Lines Log, Boxes, LogSum;
    int Errors, CmpMsgs;
    std::string Script;
    bool Result;
  };
  int offered = 0;
  const auto prepare = dataMod->Sorvane.OnPrepareMasterAside;
  auto run = [&](const Case& c, bool aAside) {
    log.clear();
    boxes.clear();
    window.LogSum.clear();
    window.ErrorsShown = window.CmpMsgShown = 0;
    dataMod->Sorvane.OnPrepareMasterAside = nullptr;
    if (aAside)
      dataMod->Sorvane.OnPrepareMasterAside = [&](TObject* s) {
        ++offered;
        return prepare(s);
      };
    bool result;
    if (c.Profile) {
      TProfileData profile;
      profile.MasterDB = ScriptSide(Write("m.sql", c.Master));
      profile.MasterDB.ExclObjsNames = "B";
      profile.TargetDB = ScriptSide(Write("t.sql", c.Target));
      profile.CompareObjects = TCmpObjSetType::All();
      result = commands->CmdProfileCompareDatabasesExecute(&profile);
    } else {
      Scripts(c.Master, c.Target);
      result = commands->CmdCompareExecute();
    }
    return Seen{log, boxes, window.LogSum, window.ErrorsShown, window.CmpMsgShown, ScriptText(dataMod->IBSQLExec),
                result};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int offeredBefore = offered;
    const Seen beside = run(c, true);
    EXPECT_EQ(offered, offeredBefore + 1);
    const Seen after = run(c, false);
    const auto seen = [](const Seen& s) {
      return std::tie(s.Log, s.Boxes, s.LogSum, s.Errors, s.CmpMsgs, s.Script, s.Result);
    };
    EXPECT_EQ(seen(beside), seen(after));
  }
}
