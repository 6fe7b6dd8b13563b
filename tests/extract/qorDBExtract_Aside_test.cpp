// A live master read on a thread of its own, on a connection of its own,
// while the live target is read, against a real PostgreSQL 15 server: the
// events, reports (the connection's lines among them), messages and models
// come out as when the master is read after the target; an error of either
// side is reported as then; a reading of another database than the
// master's is dropped; the user's stop ends both readings.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/postgres_harness.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorDBStructure.h"
#include "extract/qorPGDatabaseExtract.h"
#include "model/base/qorMsg.h"
#include "model/compare/qorSorvane.h"

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// Tells on which thread it read.
class TWatchedPGExtract : public TPGDBExtract {
 public:
  bool ExtractDatabase() override {
    ReadOn = std::this_thread::get_id();
    return TPGDBExtract::ExtractDatabase();
  }
  std::thread::id ReadOn;
};

struct TOutcome {
  Lines Trace;
  Lines Messages;
  Lines MasterTables, TargetTables;
  bool Result = false;
  bool ReadAside = false;
  bool AsideTerminated = false;
};

class LiveMasterAside : public testutil::PostgresHarness {
 protected:
  LiveMasterAside() : PostgresHarness("") {}
  void TearDown() override {
    TerminateFlag = false;
    PostgresHarness::TearDown();
  }

  void Build(const std::string& aDb, const std::string& aScript) {
    ASSERT_EQ(CreateDb(aDb).ExitCode, 0);
    WriteFile(aDb + ".sql", aScript);
    const testutil::RunResult r = Psql(aDb, aDb + ".sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  void Point(TQORConnection& aConn, const std::string& aDb) const {
    aConn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    aConn.SetConnectionType(TconnectionType::cnZEOS);
    TConnectionOptions& o = aConn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = port;
    o.DatabaseName = aDb;
    o.UserName = "postgres";
  }

  // One comparer, one extractor and one connection for both sides, set up
  // side by side in the events as the engine's host does; with aAside the
  // master is offered to be read aside through an extractor and a
  // connection of its own (to aAsideDb where given). With aStop the user
  // stops once both readings are under way.
  TOutcome Run(const std::string& aMaster, const std::string& aTarget, bool aAside, bool aStop = false,
               const std::string& aAsideDb = {}) {
    TOutcome out;
    TerminateFlag = false;
    TDBStructure m, t;
    for (TDBStructure* s : {&m, &t}) {
      s->SetDatabaseType(TDatabaseType::dbPostgreSQL);
      s->Objs()->PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
    }
    TQORConnection conn, twinConn;
    TPGDBExtract ex;
    TWatchedPGExtract twin;
    ex.Name = twin.Name = "PGDBExtract";
    ex.SetQORConnection(&conn);
    TSorvane cmp;
    auto name = [&](TObject* s) -> std::string {
      if (s == &ex) return "extractor";
      if (s == &conn) return "connection";
      return "other";
    };
    ex.SetOnLogNextLine([&](TObject* s, const std::string& l) { out.Trace.push_back("log " + name(s) + ": " + l); });
    ex.SetOnErrorMessage([&](TObject* s, const std::string& l) { out.Trace.push_back("error " + name(s) + ": " + l); });
    ex.SetOnProgressUpdate([&](TObject* s, int v, int mx) {
      out.Trace.push_back("progress " + name(s) + ": " + std::to_string(v) + "/" + std::to_string(mx));
    });
    ex.SetShowFullLog(true);
    conn.OnLogNextLine = [&](TObject* s, const std::string& l) { out.Trace.push_back("log " + name(s) + ": " + l); };
    conn.OnErrorMessage = [&](TObject* s, const std::string& l) { out.Trace.push_back("error " + name(s) + ": " + l); };
    SetShowMsgSink([&](const std::string& l) { out.Trace.push_back("box: " + l); });
    cmp.SetDBStructureMaster(&m);
    cmp.SetDBStructureTarget(&t);
    cmp.OnBeforeExtractTarget = [&](TObject*) {
      out.Trace.push_back("before target");
      Point(conn, aTarget);
      cmp.SetExtractorTarget(&ex);
    };
    cmp.OnAfterExtractTarget = [&](TObject*) { out.Trace.push_back("after target"); };
    cmp.OnBeforeExtractMaster = [&](TObject*) {
      out.Trace.push_back("before master");
      Point(conn, aMaster);
      cmp.SetExtractorMaster(&ex);
    };
    cmp.OnAfterExtractMaster = [&](TObject*) { out.Trace.push_back("after master"); };
    if (aAside)
      cmp.OnPrepareMasterAside = [&](TObject*) -> TCustomExtract* {
        Point(twinConn, aAsideDb.empty() ? aMaster : aAsideDb);
        twinConn.OnLogNextLine = [&](TObject* s, const std::string& l) {
          if (twin.OnLogNextLine()) twin.OnLogNextLine()(s, l);
        };
        twinConn.OnErrorMessage = [&](TObject* s, const std::string& l) {
          if (twin.OnErrorMessage()) twin.OnErrorMessage()(s, l);
        };
        twin.SetQORConnection(&twinConn);
        // The stop comes before either reading looks for it.
        if (aStop) TerminateFlag = true;
        return &twin;
      };
    out.Result = cmp.ExtractDatabases();
    out.ReadAside = twin.ReadOn != std::thread::id() && twin.ReadOn != std::this_thread::get_id();
    out.AsideTerminated = twin.Terminated();
    for (const auto& msg : cmp.MsgManager()->Messages()) out.Messages.push_back(msg->Msg);
    for (const auto& msg : ex.MsgManager()->Messages()) out.Messages.push_back("extractor: " + msg->Msg);
    for (const auto& e : m.Objs()->Tbl) {
      std::string columns;
      for (const auto& f : static_cast<const TTblData&>(*e.Obj).Flds) columns += " " + f.Obj->ObjName();
      out.MasterTables.push_back(e.Obj->ObjName() + ":" + columns);
    }
    for (const auto& e : t.Objs()->Tbl) out.TargetTables.push_back(e.Obj->ObjName());
    SetShowMsgSink(nullptr);
    return out;
  }
};

TEST_F(LiveMasterAside, ReportsMessagesAndModelsComeAsWhenTheMasterIsReadAfterTheTarget) {
  Build("shop_m", "CREATE TABLE m1 (id integer PRIMARY KEY, name text);\n"
                  "CREATE TABLE m2 (id integer, m1 integer REFERENCES m1);\n"
                  "CREATE VIEW v1 AS SELECT id FROM m1;\n");
  Build("shop_t", "CREATE TABLE t1 (id integer);\n");
  struct Case {
    const char* Name;
    std::string Master, Target;
    bool Stands;  // the reading aside is taken
  } cases[] = {
      {"both read", "shop_m", "shop_t", true},
      {"the master's database is missing", "no_such_db", "shop_t", true},
      {"the target's database is missing", "shop_m", "no_such_db", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutcome inOrder = Run(c.Master, c.Target, false);
    const TOutcome aside = Run(c.Master, c.Target, true);
    EXPECT_TRUE(aside.ReadAside);
    EXPECT_EQ(aside.Trace, inOrder.Trace);
    EXPECT_EQ(aside.Messages, inOrder.Messages);
    EXPECT_EQ(aside.MasterTables, inOrder.MasterTables);
    EXPECT_EQ(aside.TargetTables, inOrder.TargetTables);
    EXPECT_EQ(aside.Result, inOrder.Result);
    if (c.Stands && c.Master == "shop_m") {
      EXPECT_EQ(aside.MasterTables, (Lines{"m1: id name", "m2: id m1"}));
      // The connection's lines come as the master's connection's.
      EXPECT_NE(std::find(aside.Trace.begin(), aside.Trace.end(), "log connection: Connect to: 'shop_m'..."),
                aside.Trace.end());
    }
    if (!c.Stands) {
      EXPECT_TRUE(aside.MasterTables.empty());
    }
  }
}

TEST_F(LiveMasterAside, AMasterOfAnotherDatabaseIsReadAfterTheTarget) {
  Build("other_m", "CREATE TABLE m1 (id integer);\n");
  Build("other_o", "CREATE TABLE o1 (id integer);\n");
  Build("other_t", "CREATE TABLE t1 (id integer);\n");
  const TOutcome inOrder = Run("other_m", "other_t", false);
  const TOutcome aside = Run("other_m", "other_t", true, false, "other_o");
  EXPECT_TRUE(aside.ReadAside);
  EXPECT_EQ(aside.Trace, inOrder.Trace);
  EXPECT_EQ(aside.Messages, inOrder.Messages);
  EXPECT_EQ(aside.MasterTables, (Lines{"m1: id"}));
}

TEST_F(LiveMasterAside, TheUsersStopEndsBothReadings) {
  Build("stop_m", "CREATE TABLE m1 (id integer);\n");
  Build("stop_t", "CREATE TABLE t1 (id integer);\n");
  const TOutcome aside = Run("stop_m", "stop_t", true, true);
  EXPECT_TRUE(aside.ReadAside);
  EXPECT_TRUE(aside.AsideTerminated);
  EXPECT_FALSE(aside.Result);
  // The target's stop is the run's error; the master is not read after it.
  EXPECT_NE(std::find(aside.Messages.begin(), aside.Messages.end(), std::string(TCustomDBExtract::TerminatedText)),
            aside.Messages.end());
  EXPECT_TRUE(aside.MasterTables.empty());
  EXPECT_TRUE(aside.TargetTables.empty());
}

}  // namespace
}  // namespace qor
