// The engine data module with the live extractors of servers read from
// their system catalogs: handed out by type, refused without a way to
// reach the server, and read from recorded catalog rows when a test gives
// the module a kind that answers with them.
#include <gtest/gtest.h>

#include <fstream>

#include "ProcessTempDir.h"
#include "extract/RecordedConnection.h"
#include "model/base/qorMsg.h"
#include "qor_DataProfile.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"

using namespace qor;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;

namespace {

class NoWindow : public TSideInputs, public TEngineViews, public TCompareWindow {
 public:
  TSideInput MasterSide() const override { return {}; }
  TSideInput TargetSide() const override { return {}; }
  bool ShowsMetadata() const override { return false; }
  void ShowMetadata(const std::vector<std::string>&, const std::vector<std::string>&) override {}
  void ShowUpdateScript(const std::vector<std::string>& aLines, TDatabaseType) override { Script = aLines; }
  void BuildDataTree(TObjs*, TObjs*) override {}
  void ShowErrors(TMsgManager&) override {}
  void AddToLogSum(const std::string&) override {}
  std::string ResultFileName() const override { return Result; }
  void ShowCmpMsg(TMsgManager&) override {}
  std::vector<std::string> Script;
  std::string Result;
};

class CatalogEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    LogNextLineProc = [this](const std::string& l) { log.push_back(l); };
    SetShowMsgSink([this](const std::string& m) { log.push_back(m); });
    config = std::make_unique<tqorConfig>(&settings);
    dataMod = std::make_unique<TqorDataMod>(&window, &window, nullptr, config.get());
    commands = std::make_unique<TCompareCommands>(*dataMod, window, window, *config);
    window.Result = dir + "/result.sql";
    RecordedServer() = {};
  }
  void TearDown() override {
    commands.reset();
    dataMod.reset();
    LogNextLineProc = nullptr;
    SetShowMsgSink(nullptr);
  }
  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }
  void Profile(TProfileData& p, TDatabaseType aType, const std::string& aMasterScript) {
    p.MasterDB.SetDatabaseType(aType);
    p.MasterDB.ExtractFromScript = true;
    p.MasterDB.ScriptFileName = dir + "/master.sql";
    std::ofstream(p.MasterDB.ScriptFileName, std::ios::binary) << aMasterScript;
    p.TargetDB.SetDatabaseType(aType);
    p.TargetDB.DatabaseName = "SHOPDB";
    p.TargetDB.UserName = "db2inst1";
    p.TargetDB.Password = "secret";
    p.CompareObjects = TCmpObjSetType::All();
  }

  testutil::TempDir tmp{"sorvane-catalogmod"};
  const std::string dir = tmp.Str();
  std::vector<std::string> log;
  TIniSettings settings{"/nonexistent/sorvane-test.ini"};
  std::unique_ptr<tqorConfig> config;
  NoWindow window;
  std::unique_ptr<TqorDataMod> dataMod;
  std::unique_ptr<TCompareCommands> commands;
};

}  // namespace

TEST_F(CatalogEngine, TheLiveExtractorsAreHandedOutByType) {
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbSybaseASA), &dataMod->ASADBExtract);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbDB2), &dataMod->DB2DBExtract);
  EXPECT_EQ(dataMod->ASADBExtract.QORConnection(), &dataMod->QORConnection);
  EXPECT_EQ(dataMod->DB2DBExtract.QORConnection(), &dataMod->QORConnection);
  EXPECT_EQ(dataMod->GetDBExtract(TDatabaseType::dbSybaseASE), &dataMod->ASEDBExtract);
  EXPECT_EQ(dataMod->ASEDBExtract.QORConnection(), &dataMod->QORConnection);
}

TEST_F(CatalogEngine, ASybaseASESideIsReadThroughItsOwnConnectionKind) {
  // FreeTDS reaches the server: the side is not refused, and recorded rows
  // given for the servers no client reaches are not what it reads.
  testutil::RegisterRecordedKind();
  dataMod->RecordedCatalogKind = TconnectionType::cnIBX;
  TProfileData profile;
  Profile(profile, TDatabaseType::dbSybaseASE, "create table t (id int not null)\ngo\n");
  profile.TargetDB.HostName = "127.0.0.1";
  profile.TargetDB.Port = 1;
  commands->CmdProfileCompareDatabasesExecute(&profile);
  EXPECT_FALSE(Logged("Error: Sybase ASE: cannot connect on this platform (no client library).")) << JoinLines(log, "\n");
  // Nobody listens on the port: the reader's connection tried and failed.
  EXPECT_TRUE(Logged("Connect to: 'SHOPDB'...")) << JoinLines(log, "\n");
  EXPECT_EQ(RecordedServer().Connects, 0);
  EXPECT_EQ(dataMod->QORConnection.ConnectionType(), DefaultConnectionType(TDatabaseType::dbSybaseASE));
}

TEST_F(CatalogEngine, WithoutRecordedRowsALiveSideIsRefused) {
  TProfileData profile;
  Profile(profile, TDatabaseType::dbDB2, "CREATE TABLE S.T (ID INTEGER NOT NULL);\n");
  EXPECT_FALSE(commands->CmdProfileCompareDatabasesExecute(&profile));
  EXPECT_TRUE(Logged("Error: IBM DB2: cannot connect on this platform (no client library).")) << JoinLines(log, "\n");
  EXPECT_FALSE(Logged("< Comparing databases... >"));
  EXPECT_EQ(RecordedServer().Connects, 0);
}

TEST_F(CatalogEngine, WithRecordedRowsTheLiveSideIsReadAndCompared) {
  testutil::RegisterRecordedKind();
  dataMod->RecordedCatalogKind = TconnectionType::cnIBX;
  // One table in SYSCAT.TABLES and SYSCAT.COLUMNS (shapes as in
  // tests/extract/qorDB2DatabaseExtract_test.cpp).
  RecordedServer().Answer = [](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.starts_with("select o.tabschema, o.tabname\r\n")) return {{"TABSCHEMA", "TABNAME"}, {{V("S"), V("T")}}};
    if (q.SQL.starts_with("select c.colno") && q.SQL.find("c.logged") != std::string::npos)
      return {{"COLNO", "COLNAME", "TYPENAME", "NULLS", "LENGTH", "SCALE", "DEFAULT", "LOGGED", "COMPACT", "IDENTITY",
               "GENERATED", "TEXT", "SEQID", "START", "INCREMENT", "MINVALUE", "MAXVALUE", "CYCLE", "CACHE"},
              {{V(0), V("ID"), V("INTEGER"), V("N"), V(4), V(0), testutil::Null(), V(" "), V(" "), V("N"), V(" "),
                testutil::Null(), testutil::Null(), testutil::Null(), testutil::Null(), testutil::Null(),
                testutil::Null(), testutil::Null(), testutil::Null()}}};
    return {};
  };
  TProfileData profile;
  Profile(profile, TDatabaseType::dbDB2, "CREATE TABLE S.T (ID INTEGER NOT NULL);\nCREATE TABLE S.U (ID INTEGER);\n");
  EXPECT_TRUE(commands->CmdProfileCompareDatabasesExecute(&profile)) << JoinLines(log, "\n");
  EXPECT_EQ(RecordedServer().Logins.size(), 1u);
  EXPECT_EQ(RecordedServer().Logins[0].UserName, "db2inst1");
  EXPECT_EQ(dataMod->DBStructure2.Objs()->Tbl.Count(), 1);
  const std::string script = JoinLines(window.Script, "\n");
  EXPECT_NE(script.find("CREATE TABLE S.U"), std::string::npos) << script;
  EXPECT_EQ(script.find("CREATE TABLE S.T"), std::string::npos) << script;
}
