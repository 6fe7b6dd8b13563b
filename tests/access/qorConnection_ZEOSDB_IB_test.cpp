// The multi-database kind on its "firebird" protocol, against the Firebird
// engine embedded in this process (no server, no password), on a database
// file in a temporary folder with a lock folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "app/ProgramRunner.h"
#include "access/qorConnection_ZEOSDB.h"
#include "model/base/qorUtils.h"

using namespace qor;

namespace {

namespace fs = std::filesystem;

TEST(ZEOSFirebird, ParametersBlobsTransactionsAndTheLoginPrompt) {
  if (!testutil::OnPath("isql-fb")) SORVANE_ENGINE_MISSING("the Firebird tools are not installed (firebird3.0-utils)");
  const testutil::TempDir tmp{"sorvane-zeosfb"};
  const std::string dir = tmp.Str();
  fs::create_directories(dir + "/lock");
  ::setenv("FIREBIRD_LOCK", (dir + "/lock").c_str(), 1);
  const std::string path = dir + "/zeos.fdb";
  std::vector<std::string> errors, log;
  {
    TQORConnection maker;
    maker.SetDatabaseType(TDatabaseType::dbInterBase);
    maker.SetConnectionType(TconnectionType::cnFIB);
    maker.ConnectionOptions().DatabaseName = path;
    maker.ConnectionOptions().UserName = "SYSDBA";
    maker.IBServerOptions().SetDBCharSet("UTF8");
    maker.OnErrorMessage = [&](TObject*, const std::string& aText) { errors.push_back(aText); };
    ASSERT_TRUE(maker.CreateDatabase()) << errors.at(0);
  }

  TQORConnection db;
  db.SetDatabaseType(TDatabaseType::dbInterBase);
  db.SetConnectionType(TconnectionType::cnZEOS);
  db.ConnectionOptions().DatabaseName = path;
  db.OnErrorMessage = [&](TObject*, const std::string& aText) { errors.push_back(aText); };
  db.OnLogNextLine = [&](TObject*, const std::string& aText) { log.push_back(aText); };
  // Without a user name the login asker is asked, once.
  int prompts = 0;
  db.OnLoginPrompt = [&](TObject*, const std::string& aDatabase, std::string& aUser, std::string&, std::string&) {
    ++prompts;
    EXPECT_EQ(aDatabase, path);
    aUser = "SYSDBA";
  };
  db.SetConnected(true);
  ASSERT_TRUE(db.Connected()) << errors.at(0);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(dynamic_cast<TQORZEOSDatabase&>(*db.QORDatabase()).Protocol(), "firebird");
  // The alias names no character set: it stays so (the connection speaks
  // UTF-8), and the database's facts are read.
  EXPECT_EQ(db.IBServerOptions().DBCharSet(), "");
  const std::string info = db.TestConnectInfo(true);
  EXPECT_NE(info.find("Firebird"), std::string::npos) << info;
  ASSERT_GE(log.size(), 1u);
  EXPECT_NE(std::find(log.begin(), log.end(), "Server version: " + Trim(info)), log.end());

  auto sql = [&](const std::string& aText) {
    std::unique_ptr<TQORQuery> q = db.CreateQuery();
    q->SetSQL(aText);
    return q;
  };
  sql("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), data BLOB SUB_TYPE BINARY)")->ExecSQL();
  db.Commit();
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 % 256);
  auto ins = sql("INSERT INTO t (id, name, data) VALUES (:ID, :NAME, :DATA)");
  ins->ParamByName("ID").SetAsInteger(1);
  ins->ParamByName("NAME").SetAsString("één");
  ins->ParamByName("DATA").SetAsBlob(bytes);
  ins->ExecSQL();
  db.Commit();

  auto sel = sql("SELECT id, name, data FROM t WHERE id = :ID");
  sel->ParamByName("ID").SetAsInteger(1);
  sel->Open();
  ASSERT_FALSE(sel->Eof());
  EXPECT_EQ(sel->FieldByName("ID").DataType, TFieldType::ftInteger);
  EXPECT_EQ(sel->FieldByName("NAME").AsString(), "één");
  EXPECT_EQ(sel->FieldByName("DATA").DataType, TFieldType::ftBlob);
  EXPECT_EQ(sel->FieldByName("DATA").AsBytes(), bytes);

  // StartTransaction then Rollback discards an INSERT.
  db.StartTransaction();
  EXPECT_TRUE(db.InTransaction());
  auto two = sql("INSERT INTO t (id) VALUES (:ID)");
  two->ParamByName("ID").SetAsInteger(2);
  two->ExecSQL();
  db.Rollback();
  EXPECT_FALSE(db.InTransaction());
  auto count = sql("SELECT COUNT(*) FROM t");
  count->Open();
  EXPECT_EQ(count->Fields()[0].AsInteger(), 1);
  count->Close();

  // Read forward, the rows come from the open statement one by one while
  // the attachment runs other statements.
  for (int id = 3; id <= 5; ++id) sql("INSERT INTO t (id, name) VALUES (" + std::to_string(id) + ", 'n')")->ExecSQL();
  auto walk = sql("SELECT id FROM t ORDER BY id");
  walk->ForwardBatchRows = 1;
  walk->Open();
  std::string ids;
  for (; !walk->Eof(); walk->Next()) {
    ids += walk->Fields()[0].AsString() + " ";
    auto other = sql("SELECT COUNT(*) FROM t WHERE id > 2");
    other->Open();
    EXPECT_EQ(other->Fields()[0].AsInteger(), 3);
  }
  EXPECT_EQ(ids, "1 3 4 5 ");
  EXPECT_THROW(walk->First(), EDatabaseError);
  walk.reset();
  db.SetConnected(false);
  EXPECT_FALSE(db.Connected());
  EXPECT_TRUE(errors.empty()) << errors.at(0);
}

}  // namespace
