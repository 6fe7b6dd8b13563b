// A comparison of two scripts large enough that the comparer shares its
// pairing, renderings and findings out among threads writes the same update
// script and log as the comparison made with one processor alone.
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "access/qorIBSQLExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/compare/qorSorvane.h"
#include "access/qorSorvaneExec.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

// A number as four digits, for names that sort as they count.
std::string Num(int k) {
  std::string s = std::to_string(k);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// A Firebird script of aTables tables, each with a key and an index, and
// aRoutines procedures and views. The master's differ in places: a column
// added to a few tables, the bodies of a few procedures and views, and a
// few procedures that call the procedure before them, whose text the
// alteration of that one changes in the target.
std::string Script(bool aMaster, int aTables, int aRoutines) {
  std::string s;
  for (int k = 0; k < aTables; ++k) {
    const std::string t = "T" + Num(k);
    s += "CREATE TABLE " + t + " (ID INTEGER NOT NULL, C1 VARCHAR(20)";
    if (aMaster && k % 97 == 5) s += ", C2 INTEGER";
    s += ", CONSTRAINT PK_" + t + " PRIMARY KEY (ID));\n";
    s += "CREATE INDEX IX_" + t + " ON " + t + " (C1);\n";
  }
  s += "SET TERM ^ ;\n";
  for (int k = 0; k < aRoutines; ++k) {
    const int value = aMaster && k % 50 == 7 ? 100 + k : k;
    s += "CREATE PROCEDURE P" + Num(k) + " RETURNS (R INTEGER) AS\n";
    if (k > 0 && k % 50 == 8)
      s += "DECLARE X INTEGER;\nBEGIN\n  EXECUTE PROCEDURE P" + Num(k - 1) + " RETURNING_VALUES :X;\n";
    else
      s += "BEGIN\n";
    s += "  R = " + std::to_string(value) + ";\n  SUSPEND;\nEND^\n";
  }
  s += "SET TERM ; ^\n";
  for (int k = 0; k < aRoutines; ++k)
    s += "CREATE VIEW V" + Num(k) + " AS SELECT ID" + (aMaster && k % 60 == 11 ? ", C1" : "") + " FROM T" + Num(k) +
         ";\n";
  return s;
}

// A Firebird script of aTables tables of four columns, each with a unique
// key and an index. The master's differ in places: the columns of a few
// tables in another order, a column added to a few, and the key and the
// index of a few on other columns.
std::string TablesScript(bool aMaster, int aTables) {
  std::string s;
  for (int k = 0; k < aTables; ++k) {
    const std::string t = "T" + Num(k);
    const bool moved = aMaster && k % 13 == 0;
    s += "CREATE TABLE " + t + " (ID INTEGER NOT NULL, ";
    s += moved ? "C2 INTEGER, C1 VARCHAR(20)" : "C1 VARCHAR(20), C2 INTEGER";
    s += ", C3 VARCHAR(10)";
    if (aMaster && k % 97 == 5) s += ", C4 INTEGER";
    s += ", CONSTRAINT UQ_" + t + " UNIQUE (" + (aMaster && k % 89 == 3 ? "C1, C3" : "C1") + "));\n";
    s += "CREATE INDEX IX_" + t + " ON " + t + " (" + (aMaster && k % 71 == 2 ? "C3" : "C1") + ");\n";
  }
  return s;
}

// The update script and the log of a comparison of the two files.
struct TThreadOutcome {
  std::vector<std::string> Script, Log;
};

TThreadOutcome Compare(const std::string& aMaster, const std::string& aTarget) {
  InstallSorvaneSQLExec();
  TThreadOutcome out;
  TDBStructure master, target;
  TIBScriptExtract masterExtract, targetExtract;
  TIBSQLExec exec;
  TSorvane sorvane;
  masterExtract.SetScriptFileName(aMaster);
  targetExtract.SetScriptFileName(aTarget);
  sorvane.SetDBStructureMaster(&master);
  sorvane.SetDBStructureTarget(&target);
  sorvane.SetExtractorMaster(&masterExtract);
  sorvane.SetExtractorTarget(&targetExtract);
  sorvane.SetSQLExec(&exec);
  sorvane.SetCompareObjects(TCmpObjSetType::All());
  sorvane.OnLogNextLine = [&out](TObject*, const std::string& aLine) { out.Log.push_back(aLine); };
  const TLogNextLineProc log = LogNextLineProc;
  LogNextLineProc = [&out](const std::string& aLine) { out.Log.push_back(aLine); };
  EXPECT_TRUE(sorvane.ExtractAndCompareDatabases());
  LogNextLineProc = log;
  exec.GetScript(out.Script, false);
  sorvane.SetSQLExec(nullptr);
  return out;
}

// The same, with the calling thread, and so every thread the comparer
// starts, allowed on the first of its processors alone.
TThreadOutcome CompareOnOneProcessor(const std::string& aMaster, const std::string& aTarget) {
  cpu_set_t all, one;
  EXPECT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  TThreadOutcome out = Compare(aMaster, aTarget);
  EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  return out;
}

class CompareOnThreads : public ::testing::Test {
 protected:
  std::string Write(const std::string& aName, const std::string& aText) {
    const std::string path = dir + "/" + aName;
    std::ofstream(path, std::ios::binary) << aText;
    return path;
  }

  testutil::TempDir tmp{"sorvane-threads"};
  const std::string dir = tmp.Str();
};

// The lines of aScript that hold aText, in order.
std::vector<std::string> LinesWith(const std::vector<std::string>& aScript, const std::string& aText) {
  std::vector<std::string> lines;
  for (const std::string& line : aScript)
    if (line.find(aText) != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(CompareOnThreads, WritesTheScriptAndLogOfOneProcessor) {
  constexpr int kTables = 6000, kRoutines = 300;
  const std::string master = Write("master.sql", Script(true, kTables, kRoutines));
  const std::string target = Write("target.sql", Script(false, kTables, kRoutines));
  const TThreadOutcome shared = Compare(master, target);
  const TThreadOutcome alone = CompareOnOneProcessor(master, target);
  EXPECT_EQ(shared.Script, alone.Script);
  EXPECT_EQ(shared.Log, alone.Log);

  // What differs is written, in the order of the lists. A procedure that
  // calls an altered one is emptied before it and altered back at its own
  // place, after it, though its text was the master's before.
  std::vector<std::string> added, altered, views;
  for (int k = 0; k < kTables; ++k)
    if (k % 97 == 5) added.push_back("ALTER TABLE T" + Num(k) + " ADD C2 INTEGER;");
  for (int k = 0; k < kRoutines; ++k)
    if (k % 50 == 7)
      for (int p : {k + 1, k, k + 1}) altered.push_back("ALTER PROCEDURE P" + Num(p) + " RETURNS(R INTEGER)");
  for (int k = 0; k < kRoutines; ++k)
    if (k % 60 == 11) views.push_back("CREATE VIEW V" + Num(k) + "(");
  EXPECT_EQ(LinesWith(shared.Script, " ADD C2 "), added);
  EXPECT_EQ(LinesWith(shared.Script, "ALTER PROCEDURE"), altered);
  EXPECT_EQ(LinesWith(shared.Script, "CREATE VIEW"), views);
}

// Enough tables, columns, keys and indexes that the column creation, the
// positions, the key and index passes and the column findings all share
// their work out: the script and log are those of one processor, and each
// change is written where the lists' order puts it.
TEST_F(CompareOnThreads, PlacesColumnsAndChangesKeysAndIndexesAsOneProcessorDoes) {
  constexpr int kTables = 9000;
  const std::string master = Write("master.sql", TablesScript(true, kTables));
  const std::string target = Write("target.sql", TablesScript(false, kTables));
  const TThreadOutcome shared = Compare(master, target);
  const TThreadOutcome alone = CompareOnOneProcessor(master, target);
  EXPECT_EQ(shared.Script, alone.Script);
  EXPECT_EQ(shared.Log, alone.Log);

  std::vector<std::string> added, first, placed, keysDropped, keysMade, indexes;
  for (int k = 0; k < kTables; ++k) {
    const std::string t = "T" + Num(k);
    if (k % 97 == 5) added.push_back("ALTER TABLE " + t + " ADD C4 INTEGER;");
    // A table that gains a column has every column placed; of one whose
    // columns moved, only the column that moved.
    if (k % 97 == 5) first.push_back("ALTER TABLE " + t + " ALTER COLUMN ID POSITION 1;");
    if (k % 13 == 0 || k % 97 == 5)
      placed.push_back("ALTER TABLE " + t + " ALTER COLUMN " + (k % 13 == 0 ? "C2" : "C1") + " POSITION 2;");
    if (k % 89 == 3) keysMade.push_back("ALTER TABLE " + t + " ADD CONSTRAINT UQ_" + t + " UNIQUE (C1, C3);");
    if (k % 71 == 2) indexes.push_back("CREATE INDEX IX_" + t + " ON " + t + "(C3);");
  }
  // The keys are dropped from the last of the list back.
  for (int k = kTables - 1; k >= 0; --k)
    if (k % 89 == 3) keysDropped.push_back("ALTER TABLE T" + Num(k) + " DROP CONSTRAINT UQ_T" + Num(k) + ";");
  EXPECT_EQ(LinesWith(shared.Script, " ADD C4 "), added);
  EXPECT_EQ(LinesWith(shared.Script, " POSITION 1;"), first);
  EXPECT_EQ(LinesWith(shared.Script, " POSITION 2;"), placed);
  EXPECT_EQ(LinesWith(shared.Script, " DROP CONSTRAINT "), keysDropped);
  EXPECT_EQ(LinesWith(shared.Script, " UNIQUE ("), keysMade);
  EXPECT_EQ(LinesWith(shared.Script, "CREATE INDEX "), indexes);
}
