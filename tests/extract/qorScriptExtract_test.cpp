// The script extractors: script-file lists (quoted names, masks), the
// extraction through the Firebird parser, and its failures, which must stop
// a comparison instead of comparing an empty model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MsgErrors.h"
#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/compare/qorSorvane.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

// Each test writes small SQL scripts into a temporary directory, points TIBScriptExtract at them
// and runs ExtractDatabase, which fills the model inside a TDBStructure. The script list arrives
// either as one text, which is split and checked against the disk, or as a ready vector, which is
// taken as it stands. The structure and the script names must both be set before the extraction
// can succeed. Failures are observed in two places, the OnErrorMessage callback and the
// extractor's MsgManager. One test runs two extractors under TSorvane to see that a failed
// extraction keeps the comparison from starting.
class ScriptFiles : public ::testing::Test {
 protected:
  // Parent folders are created first, so a name may carry a subfolder such as "My Scripts/c.sql".
  // Binary mode keeps each \r\n as given, and the temporary stream closes at the end of its
  // statement, so the file is complete before its path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = fs::path(dir) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Builds a path without creating anything, which is what the masks and the missing-file cases
  // need.
  std::string Path(const std::string& name) const { return (fs::path(dir) / name).string(); }

  testutil::TempDir tmp{"sorvane-extract"};
  // Initialised from tmp, so it must stay declared after it: members are initialised in
  // declaration order.
  const std::string dir = tmp.Str();
};

using testutil::Errors;

// Keeps the list's own order, so comparing the result checks the order of the objects as well as
// their names.
std::vector<std::string> Names(TCustomObjs::TObjList& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.Obj->ObjName());
  return out;
}

}  // namespace

TEST_F(ScriptFiles, FileListsQuotedMaskedAndPlain) {
  // Empty files are enough here, since only names are resolved. c.sql sits in a subfolder and must
  // not turn up under "*.sql", which shows that a mask does not descend.
  const std::string a = Write("a.sql", ""), b = Write("b.sql", ""), c = Write("My Scripts/c.sql", "");
  Write("x.txt", "");
  TIBScriptExtract ex;
  // An empty expected list means that the text names no existing file. The first case puts b
  // before a to show that quoted names keep the order of the text.
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"\"" + b + "\" \"" + a + "\"", {b, a}},
      {Path("*.sql"), {a, b}},
      {Path("?.sql"), {a, b}},
      {"\"" + c + "\"", {c}},                             // one quoted name with a blank
      {"\"" + a + "\"", {a}},                             // one quoted name loses its marks
      {a + " " + b, {}},                                  // two unquoted names are one missing name
      {"\"" + a + "\" junk \"" + Path("none.sql") + "\" \"" + b, {a}},  // outside text, missing and open names drop
      {Path("none.sql"), {}},
      {"", {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    // One extractor serves all cases, so each new text has to replace the names found for the one
    // before.
    ex.SetScriptFileName(t.text);
    EXPECT_EQ(ex.ScriptFileNames(), t.expected);
    // The text reads back unchanged even when some of its names were dropped from the list.
    EXPECT_EQ(ex.ScriptFileName(), t.text);
  }
  // A list set directly is kept as it is and quoted into the text.
  ex.SetScriptFileNames({a, Path("gone.sql")});
  EXPECT_EQ(ex.ScriptFileNames(), (std::vector<std::string>{a, Path("gone.sql")}));
  EXPECT_EQ(ex.ScriptFileName(), "\"" + a + "\" \"" + Path("gone.sql") + "\"");
  EXPECT_EQ(QuoteFileNames({}), "");
}

TEST_F(ScriptFiles, ExtractsEveryFileThenLinksDependencies) {
  const std::string a = Write("1_tables.sql",
                              "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(40),\r\n"
                              "  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID));\r\n");
  // The foreign key refers to CUSTOMERS, which only the first file creates, so both files have to
  // end up in one model.
  const std::string b = Write("2_more.sql",
                              "CREATE DOMAIN D_NAME AS VARCHAR(40);\r\n"
                              "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUST INTEGER,\r\n"
                              "  CONSTRAINT FK_ORDERS FOREIGN KEY (CUST) REFERENCES CUSTOMERS (ID));\r\n");
  TDBStructure structure;
  TIBScriptExtract ex;
  ex.Name = "IBScriptExtract";
  std::vector<std::string> shown;
  ex.SetOnErrorMessage([&](TObject*, const std::string& m) { shown.push_back(m); });
  ex.SetDBStructure(&structure);
  ex.SetScriptFileName(Path("*.sql"));
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_TRUE(shown.empty());
  TCustomObjs* model = structure.Objs();
  EXPECT_EQ(model->DatabaseType(), TDatabaseType::dbInterBase);
  EXPECT_EQ(model->ExtractFrom, TExtractFromType::efScript);
  // The tables come in file order, 1_tables.sql before 2_more.sql.
  EXPECT_EQ(Names(model->Tbl), (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
  EXPECT_EQ(Names(model->Dmn), std::vector<std::string>{"D_NAME"});
  EXPECT_TRUE(Errors(ex.MsgManager()).empty());
  (void)a;
  (void)b;

  // A second extraction starts from an empty model.
  ex.SetScriptFileName(a);
  ASSERT_TRUE(ex.ExtractDatabase());
  // ORDERS came from the second file of the earlier run and must be gone.
  EXPECT_EQ(Names(model->Tbl), std::vector<std::string>{"CUSTOMERS"});
}

TEST_F(ScriptFiles, FailuresAreRecordedWhereTheComparerLooks) {
  const std::string good = Write("good.sql", "CREATE TABLE T (ID INTEGER);\r\n");
  TDBStructure structure;
  TIBScriptExtract ex;
  ex.Name = "IBScriptExtract";
  std::vector<std::string> shown;
  ex.SetOnErrorMessage([&](TObject*, const std::string& m) { shown.push_back(m); });

  // Neither a structure nor a script is set, yet only the missing structure is reported: that
  // check comes first and ends the run.
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(Errors(ex.MsgManager()),
            std::vector<std::string>{"DBStructure not assigned. (TIBScriptExtract) IBScriptExtract"});

  ex.SetDBStructure(&structure);
  EXPECT_FALSE(ex.ExtractDatabase());
  // The list holds just the new error, so messages of the previous run do not pile up in the
  // manager.
  EXPECT_EQ(Errors(ex.MsgManager()),
            std::vector<std::string>{"ScriptFileName(s) is empty. (TIBScriptExtract) IBScriptExtract"});

  // A missing file is reported and the next file is still read.
  ex.SetScriptFileNames({Path("gone.sql"), good});
  // The callback only appends, so the test empties its own list before each run it wants to count.
  shown.clear();
  // The result is false although good.sql was read and T is in the model: a partly filled model
  // does not count as success.
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{"File not found: " + Path("gone.sql")});
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{"File not found: " + Path("gone.sql")});
  EXPECT_EQ(Names(structure.Objs()->Tbl), std::vector<std::string>{"T"});

  // A name or mask of a list text that names no file is missing as well:
  // the rest of the list is never read as the whole.
  for (const std::string& text : {"\"" + good + "\" \"" + Path("gone.sql") + "\"", "\"" + good + "\" \"" + Path("g*.none") + "\"",
                                  "\"" + good + "\" \"" + Path("open.sql")}) {
    SCOPED_TRACE(text);
    ex.SetScriptFileName(text);
    shown.clear();
    EXPECT_FALSE(ex.ExtractDatabase());
    ASSERT_EQ(shown.size(), 1u);
    // Only the prefix is compared, because the name that follows differs from text to text.
    EXPECT_TRUE(shown[0].starts_with("File not found: ")) << shown[0];
    EXPECT_EQ(Names(structure.Objs()->Tbl), std::vector<std::string>{"T"});
  }
  ex.SetScriptFileName(Path("*.none"));
  EXPECT_FALSE(ex.ExtractDatabase());
  // A mask that matches nothing is reported as the mask itself.
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{"File not found: " + Path("*.none")});

  // A host loader that loads nothing.
  ex.OnLoadScript = [](TObject*, const std::string&, std::vector<std::string>&, bool& Loaded) { Loaded = false; };
  // good.sql exists, so this failure can only come from the loader's Loaded = false, and it has a
  // message of its own.
  ex.SetScriptFileNames({good});
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{"Script not load: " + good});
  EXPECT_TRUE(structure.Objs()->Tbl.Count() == 0);
}

TEST_F(ScriptFiles, AMissingTargetFileStopsTheComparison) {
  const std::string master = Write("master.sql", "CREATE TABLE T (ID INTEGER);\r\n");
  TDBStructure m, t;
  TIBScriptExtract mex, tex;
  TSorvane sorvane;
  std::vector<std::string> shown;
  sorvane.OnErrorMessage = [&](TObject*, const std::string& s) { shown.push_back(s); };
  // The comparer's handler is assigned before it is passed on, so errors from either extractor
  // land in the same list.
  mex.SetOnErrorMessage(sorvane.OnErrorMessage);
  tex.SetOnErrorMessage(sorvane.OnErrorMessage);
  sorvane.SetDBStructureMaster(&m);
  sorvane.SetDBStructureTarget(&t);
  sorvane.SetExtractorMaster(&mex);
  sorvane.SetExtractorTarget(&tex);
  mex.SetScriptFileName(master);
  tex.SetScriptFileNames({Path("target.sql")});
  bool compared = false;
  // Runs only if the comparison is reached, so the flag must still be false at the end.
  sorvane.OnBeforeCompare = [&](TObject*) { compared = true; };
  EXPECT_FALSE(sorvane.ExtractAndCompareDatabases());
  EXPECT_FALSE(compared);
  // The extractor's failure must also be visible in the comparer's own manager.
  EXPECT_TRUE(sorvane.MsgManager()->IsErr());
  // One entry only: the error is not shown a second time on its way up to the comparer.
  EXPECT_EQ(shown, std::vector<std::string>{"File not found: " + Path("target.sql")});
  // The master is not read after the target failed.
  EXPECT_TRUE(m.Objs()->Tbl.Count() == 0);
}

TEST_F(ScriptFiles, AParseErrorFailsTheExtraction) {
  const std::string bad = Write("bad.sql", "CREATE TABLE T (ID INTEGER;\r\nCREATE TABLE U (ID INTEGER);\r\n");
  TDBStructure structure;
  TIBScriptExtract ex;
  std::vector<std::string> shown;
  ex.SetOnErrorMessage([&](TObject*, const std::string& m) { shown.push_back(m); });
  ex.SetDBStructure(&structure);
  ex.SetScriptFileName(bad);
  EXPECT_FALSE(ex.ExtractDatabase());
  ASSERT_FALSE(Errors(ex.MsgManager()).empty());
  ASSERT_EQ(shown.size(), 1u);
  // Searches for file and line only, leaving the parser's own wording free to change.
  EXPECT_NE(shown[0].find("Script: " + bad + " Line:1"), std::string::npos) << shown[0];
}
