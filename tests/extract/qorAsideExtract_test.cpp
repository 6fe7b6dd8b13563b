// The master read on a thread of its own while the target is read: the
// events, reports, message boxes, messages and models come out as when the
// master is read after the target; a failed target leaves the master as if
// it had not been read; a master set up otherwise than offered is read anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorMsg.h"
#include "model/compare/qorSorvane.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Tells on which thread it read.
class TWatchedExtract : public TIBScriptExtract {
 public:
  bool ExtractDatabase() override {
    ReadOn = std::this_thread::get_id();
    return TIBScriptExtract::ExtractDatabase();
  }
  std::thread::id ReadOn;
};

struct TOutcome {
  Lines Trace;
  Lines Messages;
  Lines MasterTables, TargetTables;
  std::string MasterDbName;
  bool Result = false;
  bool ReadAside = false;
};

class MasterAside : public ::testing::Test {
 protected:
  void TearDown() override {
    SetShowMsgSink(nullptr);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }

  // One comparer and one script extractor for both sides, set up side by
  // side in the events as the engine's host does; with aAside the master is
  // offered to be read aside, through an extractor set up for aAsideFile.
  TOutcome Run(const std::string& aMaster, const std::string& aTarget, bool aAside, bool aHandlers = true,
               const std::string& aAsideFile = {}) {
    TOutcome out;
    TDBStructure m, t;
    TIBScriptExtract ex;
    TWatchedExtract twin;
    ex.Name = twin.Name = "IBScriptExtract";
    TSorvane cmp;
    auto name = [&](TObject* s) -> std::string {
      if (s == &ex) return "extractor";
      if (s && s == ex.Reporter()) return "parser";
      if (s == m.Objs() || s == t.Objs()) return "model";
      return "other";
    };
    if (aHandlers) {
      ex.SetOnLogNextLine([&](TObject* s, const std::string& l) { out.Trace.push_back("log " + name(s) + ": " + l); });
      ex.OnDebugMessage = [&](TObject* s, const std::string& l) { out.Trace.push_back("debug " + name(s) + ": " + l); };
      ex.SetOnErrorMessage(
          [&](TObject* s, const std::string& l) { out.Trace.push_back("error " + name(s) + ": " + l); });
      ex.SetOnProgressUpdate([&](TObject* s, int v, int mx) {
        out.Trace.push_back("progress " + name(s) + ": " + std::to_string(v) + "/" + std::to_string(mx));
      });
    }
    SetShowMsgSink([&](const std::string& l) { out.Trace.push_back("box: " + l); });
    cmp.SetDBStructureMaster(&m);
    cmp.SetDBStructureTarget(&t);
    cmp.OnBeforeExtractTarget = [&](TObject*) {
      out.Trace.push_back("before target");
      ex.SetScriptFileName(aTarget);
      cmp.SetExtractorTarget(&ex);
    };
    cmp.OnAfterExtractTarget = [&](TObject*) { out.Trace.push_back("after target"); };
    cmp.OnBeforeExtractMaster = [&](TObject*) {
      out.Trace.push_back("before master");
      ex.SetScriptFileName(aMaster);
      cmp.SetExtractorMaster(&ex);
    };
    cmp.OnAfterExtractMaster = [&](TObject*) { out.Trace.push_back("after master"); };
    cmp.OnAfterExtract = [&](TObject*) { out.Trace.push_back("after extract"); };
    if (aAside)
      cmp.OnPrepareMasterAside = [&](TObject*) -> TCustomExtract* {
        twin.SetScriptFileName(aAsideFile.empty() ? aMaster : aAsideFile);
        return &twin;
      };
    out.Result = cmp.ExtractDatabases();
    out.ReadAside = twin.ReadOn != std::thread::id() && twin.ReadOn != std::this_thread::get_id();
    for (const auto& msg : cmp.MsgManager()->Messages()) out.Messages.push_back(msg->Msg);
    for (const auto& e : m.Objs()->Tbl) out.MasterTables.push_back(e.Obj->ObjName());
    for (const auto& e : t.Objs()->Tbl) out.TargetTables.push_back(e.Obj->ObjName());
    out.MasterDbName = m.Objs()->ConnectionOptions().DatabaseName;
    // What the master's extractor holds is what it would hold had it read.
    for (const auto& msg : ex.MsgManager()->Messages()) out.Messages.push_back("extractor: " + msg->Msg);
    SetShowMsgSink(nullptr);
    return out;
  }

  testutil::TempDir tmp{"sorvane-aside"};
  const std::string dir = tmp.Str();
};

void ExpectSame(const TOutcome& aAside, const TOutcome& aInOrder) {
  EXPECT_EQ(aAside.Trace, aInOrder.Trace);
  EXPECT_EQ(aAside.Messages, aInOrder.Messages);
  EXPECT_EQ(aAside.MasterTables, aInOrder.MasterTables);
  EXPECT_EQ(aAside.TargetTables, aInOrder.TargetTables);
  EXPECT_EQ(aAside.MasterDbName, aInOrder.MasterDbName);
  EXPECT_EQ(aAside.Result, aInOrder.Result);
}

}  // namespace

TEST_F(MasterAside, ReportsAndMessagesComeAsWhenTheMasterIsReadAfterTheTarget) {
  const std::string good =
      "CREATE DATABASE 'm.fdb';\r\nCREATE TABLE M1 (ID INTEGER);\r\nCREATE TABLE M2 (ID INTEGER);\r\n";
  const std::string target = "CREATE TABLE T1 (ID INTEGER);\r\n";
  const std::string bad = "CREATE TABLE M1 (ID INTEGER;\r\nCREATE TABLE M2 (ID INTEGER);\r\n";
  struct Case {
    const char* Name;
    std::string Master, Target;
    bool Handlers;
    bool Stands;  // the reading aside is taken
  } cases[] = {
      {"both read", good, target, true, true},
      {"the master fails", bad, target, true, true},
      {"without handlers, message boxes", bad, target, false, true},
      {"the target fails", good, bad, true, false},
      {"the target fails, message boxes", good, bad, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string master = Write("master.sql", c.Master), tgt = Write("target.sql", c.Target);
    const TOutcome inOrder = Run(master, tgt, false, c.Handlers);
    const TOutcome aside = Run(master, tgt, true, c.Handlers);
    ExpectSame(aside, inOrder);
    EXPECT_TRUE(aside.ReadAside);
    // The target's reports come before the master's.
    const auto at = [&](const std::string& line) {
      return std::find(aside.Trace.begin(), aside.Trace.end(), line) - aside.Trace.begin();
    };
    EXPECT_LT(at("after target"), at("before master"));
    if (c.Stands) {
      if (c.Master == good) {
        EXPECT_EQ(aside.MasterTables, (Lines{"M1", "M2"}));
      }
      EXPECT_LT(at("before master"), at("after master"));
    } else {
      // As if it had never been read.
      EXPECT_TRUE(aside.MasterTables.empty());
      EXPECT_TRUE(aside.MasterDbName.empty());
      EXPECT_EQ(at("after master"), static_cast<long>(aside.Trace.size()));
    }
  }
}

TEST_F(MasterAside, AMasterSetUpOtherwiseIsReadAfterTheTarget) {
  const std::string master = Write("master.sql", "CREATE TABLE M1 (ID INTEGER);\r\n");
  const std::string other = Write("other.sql", "CREATE DATABASE 'o.fdb';\r\nCREATE TABLE O1 (ID INTEGER);\r\n");
  const std::string target = Write("target.sql", "CREATE TABLE T1 (ID INTEGER);\r\n");
  const TOutcome inOrder = Run(master, target, false);
  const TOutcome aside = Run(master, target, true, true, other);
  ExpectSame(aside, inOrder);
  EXPECT_EQ(aside.MasterTables, Lines{"M1"});
}

TEST_F(MasterAside, ManyReportsAndOneLongerThanAHeldBlockComeBackWhole) {
  // Thousands of tables report more than one block of held reports takes;
  // an index over thousands of columns logs a line longer than one block.
  // The indexes over them in other orders share little with each other's
  // lines: the reports pass what is held in memory, and the blocks after
  // go to the temporary file.
  std::string master = "CREATE TABLE WIDE (";
  std::vector<std::string> names;
  for (int i = 0; i < 40000; ++i) {
    names.push_back("COLUMN_" + std::to_string(100000 + i));
    master += (i ? ", " : "") + names.back() + " INTEGER";
  }
  master += ");\r\n";
  std::string columns;
  for (int index = 0; index < 5; ++index) {
    std::rotate(names.begin(), names.begin() + 7919, names.end());
    columns.clear();
    for (const std::string& name : names) columns += (columns.empty() ? "" : ", ") + name;
    master += "CREATE INDEX IX_WIDE" + std::to_string(index) + " ON WIDE (" + columns + ");\r\n";
  }
  for (int i = 0; i < 5000; ++i) master += "CREATE TABLE M" + std::to_string(100000 + i) + " (ID INTEGER);\r\n";
  const std::string path = Write("master.sql", master), target = Write("target.sql", "CREATE TABLE T1 (ID INTEGER);\r\n");
  const TOutcome inOrder = Run(path, target, false);
  const TOutcome aside = Run(path, target, true);
  ExpectSame(aside, inOrder);
  EXPECT_TRUE(aside.ReadAside);
  EXPECT_EQ(aside.MasterTables.size(), 5001u);
  const auto longest = std::max_element(aside.Trace.begin(), aside.Trace.end(),
                                        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  EXPECT_GT(longest->size(), columns.size());
}

// The held lines keep only what they do not share with the line before them
// that starts alike: lines equal to it, longer or shorter than it, sharing a
// head, a tail, both, or the same byte over where head and tail meet, come
// back as they were sent.
TEST_F(MasterAside, LinesSharingTheirHeadsAndTailsComeBackWhole) {
  const Lines names = {"ABA",  "ABABA", "ABA",   "AB",     "ABAB", "A",      "BA",     "XA",
                       "ZZA",  "A",     "AAAA",  "AA",     "AAAA", "B_0001", "B_0101", "B_0001_X",
                       "B_00", "Q",     "QQ_QQ", "Q_Q_QQ", "ABA",  "ABA",
                       "LONG_TABLE_NAME_000001_OF_A_KIND", "LONG_TABLE_NAME_000002_OF_A_KIND",
                       "LONG_TABLE_NAME_000002_OF_B_KIND", "LONG_TABLE_NAME_0000", "LONG_TABLE_NAME_000002_OF_B_KIND_TOO",
                       "XAAAAAAAAAAAAAAAAAAAA_END", "YBBBBBBBBBBBBBBBBBBBB_END", "YBBBBBBBBBCCCCCCCCCCC_END"};
  std::string master;
  for (const std::string& name : names) {
    master += "CREATE TABLE " + name + " (ID INTEGER);\r\n";
    // Duplicates are reported too, and a view's line starts otherwise.
    master += "CREATE VIEW V" + name + " AS SELECT ID FROM " + name + ";\r\n";
  }
  const std::string path = Write("master.sql", master), target = Write("target.sql", "CREATE TABLE T1 (ID INTEGER);\r\n");
  const TOutcome inOrder = Run(path, target, false);
  const TOutcome aside = Run(path, target, true);
  ExpectSame(aside, inOrder);
  EXPECT_TRUE(aside.ReadAside);
  for (const char* line : {"log parser: Table: ABABA", "log parser: Table: AA", "log parser: Table: B_0001_X",
                           "log parser: Table: LONG_TABLE_NAME_000002_OF_B_KIND"})
    EXPECT_NE(std::find(aside.Trace.begin(), aside.Trace.end(), line), aside.Trace.end()) << line;
}
