// The generator-values tool and the direct connections it stands on, on a
// throw-away Firebird 3 server: the connection puts the database's facts
// into the model, check mode reports what update mode sets, values beyond
// 32 bits survive and stay after reconnecting, and emptying a quoted
// mixed-case table empties that table only.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/qorDBQuery.h"
#include "app/firebird_server_harness.h"
#include "model/base/qorUtils.h"
#include "vxDataMd.h"
#include "vxDbAliasMngr.h"
#include "vxGenValues.h"

using namespace qor;
using testutil::RunResult;

namespace {

using Lines = std::vector<std::string>;

class GenValuesFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
    path = server.DatabasePath("gen.fdb");
    Isql("CREATE DATABASE '" + server.Remote(path) + "' USER 'SYSDBA' PASSWORD '" + server.Password() +
         "' DEFAULT CHARACTER SET UTF8;\n"
         // Beyond 2^31: kept as it is.
         "CREATE TABLE CUSTOMER (ID BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
         "CREATE GENERATOR CUSTOMER_ID;\n"
         "INSERT INTO CUSTOMER VALUES (3000000000, 'big');\n"
         "INSERT INTO CUSTOMER VALUES (5, 'small');\n"
         // No rows: the generator goes back to 0.
         "CREATE TABLE EMPTYT (ID INTEGER);\n"
         "CREATE GENERATOR EMPTYT_ID; SET GENERATOR EMPTYT_ID TO 4;\n"
         "CREATE TABLE NOGEN (ID INTEGER);\n"
         "CREATE TABLE NOID (X INTEGER);\n"
         "CREATE GENERATOR NOID_ID; SET GENERATOR NOID_ID TO 9;\n"
         // A quoted mixed-case table beside its upper-case namesake, which
         // is equal already.
         "CREATE TABLE ORDERS (ID INTEGER);\n"
         "CREATE GENERATOR ORDERS_ID; SET GENERATOR ORDERS_ID TO 2;\n"
         "INSERT INTO ORDERS VALUES (2);\n"
         "CREATE TABLE \"Orders\" (ID INTEGER, N INTEGER);\n"
         "CREATE GENERATOR \"Orders_ID\";\n"
         "INSERT INTO \"Orders\" VALUES (7, 1);\n"
         "INSERT INTO \"Orders\" VALUES (3, 2);\n"
         "CREATE VIEW V_ORDERS AS SELECT ID FROM ORDERS;\n"
         "COMMIT;\n");
    TDatabaseData& d = alias.DbData();
    d.DatabaseAlias = "gen";
    d.DatabaseName = path;
    d.HostName = "localhost";
    d.Port = server.Port();
    d.SetProtocol(TQORProtocol::ptTCP);
    d.SetWinAuth(false);
    d.UserName = "SYSDBA";
    d.Password = server.Password();
  }
  void Isql(const std::string& aSQL) {
    const std::string script = path + "-" + std::to_string(++scripts) + ".sql";
    std::ofstream(script) << aSQL;
    const RunResult r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", script}, "/tmp");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  // One run on a fresh resources module, as each click of the dialog does.
  Lines Run(bool aUpdate, std::vector<TGenValueRow>* aRows = nullptr) {
    TDataMod mod;
    Lines log;
    std::string error;
    EXPECT_TRUE(TDbConnect(mod, &alias, {}, nullptr, error)) << error;
    TGenValuesOptions options;
    options.Update = aUpdate;
    TGenValuesHost host;
    host.Log = [&](const std::string& aLine) { log.push_back(aLine); };
    host.Row = [&](const TGenValueRow& aRow) {
      if (aRows) aRows->push_back(aRow);
    };
    int tables = -1;
    host.TableCount = [&](int aCount) { tables = aCount; };
    RunGenValues(mod.TDB, options, host);
    EXPECT_EQ(tables, 6);
    mod.CloseBoth();
    return log;
  }
  std::string Select(const std::string& aSQL) {
    TDataMod mod;
    std::string error;
    EXPECT_TRUE(TDbConnect(mod, &alias, {}, nullptr, error)) << error;
    mod.TrSQL->SetSQL(aSQL);
    mod.TrSQL->Open();
    std::string out;
    for (; !mod.TrSQL->Eof(); mod.TrSQL->Next())
      out += (out.empty() ? "" : ",") + mod.TrSQL->Fields()[0].AsString();
    mod.TrSQL->Close();
    return out;
  }

  testutil::FirebirdServer server;
  std::string path;
  int scripts = 0;
  TDBInfo_Data alias;
};

}  // namespace

TEST_F(GenValuesFirebird, DirectConnectionFillsTheModelAndReportsFailures) {
  TDataMod mod;
  TIBServerOptions ib;
  TConnectionOptions model, login;
  Lines log;
  std::string error;
  EXPECT_FALSE(TDbConnect(mod, nullptr, {&ib, &model, &login}, nullptr, error));
  ASSERT_TRUE(TDbConnect(mod, &alias, {&ib, &model, &login}, [&](const std::string& l) { log.push_back(l); }, error))
      << error;
  // The catalog pads the character set's name; the model has it trimmed.
  EXPECT_EQ(ib.DBCharSet(), "UTF8");
  EXPECT_EQ(ib.SQLDialect, 3);
  EXPECT_GT(ib.IBDatabaseOptions().PageSize, 0);
  EXPECT_GE(ib.IBDatabaseOptions().ODSMajorVersion, 12);
  EXPECT_NE(ib.IBDatabaseOptions().ServerVersion, "");
  EXPECT_EQ(model.DatabaseName, alias.Database_Name());
  EXPECT_EQ(login.Password, server.Password());
  EXPECT_EQ(log, Lines{"Target database: " + alias.Database_Name() + " connected... Ok."});
  ASSERT_NE(mod.TrSQL, nullptr);
  TIBServerOptions again;
  ReadIBDatabaseCharSet(*mod.TrSQL, again);
  EXPECT_EQ(again.DBCharSet(), "UTF8");
  EXPECT_TRUE(mod.TrSQL->SQL().empty());

  // The master side, with the alias's own character set kept.
  alias.DbData().DbCharSet = "ASCII";
  TIBServerOptions masterIB;
  log.clear();
  ASSERT_TRUE(MDbConnect(mod, &alias, {&masterIB, nullptr, nullptr}, [&](const std::string& l) { log.push_back(l); },
                         error))
      << error;
  EXPECT_EQ(masterIB.DBCharSet(), "ASCII");
  EXPECT_EQ(log, Lines{"Master database: " + alias.Database_Name() + " connected... Ok."});

  // DbOpen: the master first when it reads a database, then the target.
  log.clear();
  ASSERT_TRUE(DbOpen(mod, true, &alias, {}, &alias, {}, [&](const std::string& l) { log.push_back(l); }, error))
      << error;
  EXPECT_EQ(log, (Lines{"Master database: " + alias.Database_Name() + " connected... Ok.",
                        "Target database: " + alias.Database_Name() + " connected... Ok."}));
  log.clear();
  EXPECT_FALSE(DbOpen(mod, true, nullptr, {}, &alias, {}, [&](const std::string& l) { log.push_back(l); }, error));
  EXPECT_TRUE(log.empty());

  // Without its connection the character set's query raises, and leaves
  // its text empty all the same.
  mod.CloseBoth();
  std::unique_ptr<TQORQuery> closed = mod.TDB.CreateQuery();
  ASSERT_NE(closed, nullptr);
  EXPECT_THROW(ReadIBDatabaseCharSet(*closed, again), std::exception);
  EXPECT_TRUE(closed->SQL().empty());
  closed.reset();

  alias.DbData().Password = "wrong";
  EXPECT_FALSE(TDbConnect(mod, &alias, {&ib, &model, &login}, nullptr, error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(mod.TDB.Connected());
  EXPECT_EQ(mod.TrSQL, nullptr);
}

TEST_F(GenValuesFirebird, CheckReportsWhatUpdateSetsAndTheValuesStay) {
  std::vector<TGenValueRow> rows;
  const Lines check = Run(false, &rows);
  const Lines expected = {"Generator: CUSTOMER_ID = 0",
                          "Generator: CUSTOMER_ID = 0 must be update to 3000000000",
                          "",
                          "Generator: EMPTYT_ID = 4",
                          "Generator: EMPTYT_ID = 4 must be update to 0",
                          "",
                          "Generator: NOGEN_ID not exists.",
                          "",
                          "Table NOID: field ID not found.",
                          "Generator: NOID_ID = 9",
                          "",
                          "Generator: ORDERS_ID = 2",
                          "",
                          "Generator: Orders_ID = 0",
                          "Generator: Orders_ID = 0 must be update to 7",
                          "",
                          "< Process finished >"};
  EXPECT_EQ(check, expected);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].No, 1);
  EXPECT_EQ(rows[0].TableName, "CUSTOMER");
  EXPECT_EQ(rows[0].MaxId, 3000000000LL);
  EXPECT_EQ(rows[0].RecCnt, 2);
  EXPECT_EQ(rows[5].TableName, "Orders");
  EXPECT_EQ(rows[5].MaxId, 7);
  EXPECT_EQ(rows[5].RecCnt, 2);
  // Check mode changes nothing.
  EXPECT_EQ(Select("select Gen_ID(CUSTOMER_ID, 0) from rdb$database"), "0");

  const Lines update = Run(true);
  const Lines statements(update.begin(), update.end());
  EXPECT_NE(std::find(statements.begin(), statements.end(), "Set Generator CUSTOMER_ID to 3000000000"),
            statements.end());
  EXPECT_NE(std::find(statements.begin(), statements.end(), "Set Generator EMPTYT_ID to 0"), statements.end());
  EXPECT_NE(std::find(statements.begin(), statements.end(), "Set Generator \"Orders_ID\" to 7"), statements.end());
  for (const std::string& line : update) EXPECT_EQ(line.find("must be update to"), std::string::npos) << line;

  // A new connection sees the values set, and nothing is left to report.
  EXPECT_EQ(Select("select Gen_ID(CUSTOMER_ID, 0) from rdb$database"), "3000000000");
  EXPECT_EQ(Select("select Gen_ID(\"Orders_ID\", 0) from rdb$database"), "7");
  EXPECT_EQ(Select("select Gen_ID(EMPTYT_ID, 0) from rdb$database"), "0");
  EXPECT_EQ(Select("select Gen_ID(ORDERS_ID, 0) from rdb$database"), "2");
  for (const std::string& line : Run(false)) EXPECT_EQ(line.find("must be update to"), std::string::npos) << line;
}

TEST_F(GenValuesFirebird, EmptyTableEmptiesExactlyTheQuotedMixedCaseTable) {
  {
    TDataMod mod;
    std::string error;
    ASSERT_TRUE(TDbConnect(mod, &alias, {}, nullptr, error)) << error;
    EmptyGenTable(mod.TDB, "Orders");
    mod.CloseBoth();
  }
  EXPECT_EQ(Select("select count(*) from \"Orders\""), "0");
  EXPECT_EQ(Select("select ID from ORDERS"), "2");
  EXPECT_EQ(Select("select count(*) from CUSTOMER"), "2");

  TDataMod mod;
  std::string error;
  ASSERT_TRUE(TDbConnect(mod, &alias, {}, nullptr, error)) << error;
  EXPECT_THROW(EmptyGenTable(mod.TDB, "NO_SUCH_TABLE"), EDatabaseError);
}

TEST(GenValues, MaskNamesTheGeneratorOfATable) {
  struct Case {
    const char *mask, *table, *name;
  } const cases[] = {
      {"GEN_%", "CUSTOMER", "GEN_CUSTOMER"},
      {"%_ID", "Orders", "Orders_ID"},
      {"%_%", "A", "A_%"},
      {"ONE_GEN", "CUSTOMER", "ONE_GEN"},
  };
  for (const Case& c : cases) EXPECT_EQ(GeneratorNameFor(c.mask, c.table), c.name) << c.mask;
}
