// The update page without a display: real update scripts of Firebird,
// PostgreSQL and Oracle comparisons arranged in the five modes (golden
// dumps), the focus state, the warnings' one-line texts, and the statement
// commands on list, tree and script text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GoldenFile.h"
#include "ProcessTempDir.h"
#include "model/base/qorMsg.h"
#include "model/objects/qorClasses.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"
#include "vxUpdScriptExec.h"
#include "vxVTUpdateTree.h"
#include "vxWrn_Tree.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// One object plays three roles, so the tests can hand the same window to the data module and to
// the compare commands. The two side getters return copies, so a change to Master or Target counts
// only from the next call on.
class ScriptSides : public TSideInputs, public TEngineViews, public TCompareWindow {
 public:
  // Compare overwrites both before it starts a comparison; until then they are default values.
  TSideInput Master, Target;
  TSideInput MasterSide() const override { return Master; }
  TSideInput TargetSide() const override { return Target; }
  bool ShowsMetadata() const override { return false; }
  std::string ResultFileName() const override { return {}; }
};

// The tests look statements up by these names, such as "V_CUST: create", "FK_ORD_CUST: create" or
// the text CREATE TABLE ORDERS, so a rename here must be repeated there and in the golden dump.
// SET TERM lets the procedure body hold semicolons without ending the statement early.
const char* const kFbMaster =
    "CREATE DOMAIN D_NAME AS VARCHAR(40);\n"
    "CREATE GENERATOR GEN_CUST;\n"
    "CREATE EXCEPTION E_BAD 'bad';\n"
    "DECLARE EXTERNAL FUNCTION ABS_X DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE\n"
    "  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';\n"
    "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME D_NAME, CITY VARCHAR(30),\n"
    "  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));\n"
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUST_ID INTEGER, QTY INTEGER CHECK (QTY > 0),\n"
    "  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),\n"
    "  CONSTRAINT FK_ORD_CUST FOREIGN KEY (CUST_ID) REFERENCES CUSTOMER (ID));\n"
    "CREATE INDEX IX_CUST_NAME ON CUSTOMER (NAME);\n"
    "CREATE VIEW V_CUST AS SELECT ID, NAME FROM CUSTOMER;\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P_COUNT RETURNS (N INTEGER) AS\n"
    "BEGIN\n"
    "  SELECT COUNT(*) FROM CUSTOMER INTO :N;\n"
    "  SUSPEND;\n"
    "END^\n"
    "SET TERM ; ^\n";

// Differs from the master in each direction: OLD_T and GEN_OLD exist only here and lead to drops,
// ORDERS is absent and leads to a create, and CUSTOMER exists on both sides with other columns
// (NAME as VARCHAR(20), OLD_COL, no CITY), so it has to be altered.
const char* const kFbTarget =
    "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(20), OLD_COL INTEGER,\n"
    "  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));\n"
    "CREATE TABLE OLD_T (X INTEGER);\n"
    "CREATE GENERATOR GEN_OLD;\n";

// The same shape as the Firebird pair in lower case. Captions keep that case and carry the schema
// for some objects, as in "public.fk_ord_cust: create", which the golden case has to spell
// exactly.
const char* const kPgMaster =
    "CREATE SEQUENCE cust_seq;\n"
    "CREATE TABLE customer (id integer NOT NULL, name varchar(40), city varchar(30),\n"
    "  CONSTRAINT pk_customer PRIMARY KEY (id));\n"
    "CREATE TABLE orders (id integer NOT NULL, cust_id integer, qty integer CHECK (qty > 0),\n"
    "  CONSTRAINT pk_orders PRIMARY KEY (id),\n"
    "  CONSTRAINT fk_ord_cust FOREIGN KEY (cust_id) REFERENCES customer (id));\n"
    "CREATE INDEX ix_cust_name ON customer (name);\n"
    "CREATE VIEW v_cust AS SELECT id, name FROM customer;\n"
    "CREATE FUNCTION f_one() RETURNS integer AS $$ SELECT 1 $$ LANGUAGE sql;\n"
    "COMMENT ON TABLE customer IS 'Customers';\n";

const char* const kPgTarget =
    "CREATE TABLE customer (id integer NOT NULL, name varchar(20), old_col integer,\n"
    "  CONSTRAINT pk_customer PRIMARY KEY (id));\n"
    "CREATE TABLE old_t (x integer);\n"
    "CREATE SEQUENCE old_seq;\n";

// MS SQL Server's own groups: rules, defaults and user datatypes.
const char* const kMsMaster =
    "CREATE RULE dbo.r_pos AS @v > 0\nGO\n"
    "CREATE DEFAULT dbo.d_zero AS 0\nGO\n"
    "CREATE TYPE dbo.amount FROM decimal(18,2) NULL\nGO\n"
    "CREATE TABLE dbo.t (id int NOT NULL, v dbo.amount NULL)\nGO\n";
// Table t lacks column v and old_t has no partner in the master. The script is in lower case, yet
// the captions looked up for this dialect are in upper case, "OLD_T: drop" and "R_POS: create".
const char* const kMsTarget =
    "CREATE TABLE dbo.t (id int NOT NULL)\nGO\n"
    "CREATE TABLE dbo.old_t (x int)\nGO\n";

// Holds what a comparison needs without a window on screen. Members are built in the order they
// are declared and destroyed in reverse: dir reads tmp, config takes settings, and the data module
// and commands are made later, in SetUp, from config and window.
class UpdTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both hooks are global, so they are set before the objects exist and must be cleared again in
    // TearDown, or they would outlive this test and reach the next one.
    LogNextLineProc = [](const std::string&) {};
    SetShowMsgSink([](const std::string&) {});
    config = std::make_unique<tqorConfig>(&settings);
    dataMod = std::make_unique<TqorDataMod>(&window, &window, nullptr, config.get());
    commands = std::make_unique<TCompareCommands>(*dataMod, window, window, *config);
  }
  // Commands were built on *dataMod, so they go first. The hooks are cleared after both, which
  // keeps a sink in place while the two are being destroyed.
  void TearDown() override {
    commands.reset();
    dataMod.reset();
    LogNextLineProc = nullptr;
    SetShowMsgSink(nullptr);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode writes the line ends as given, and a second call
    // with the same name replaces the file.
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }
  // The update script of comparing two script files of one type.
  TCustomSQLExec* Compare(TDatabaseType aType, const std::string& aMaster, const std::string& aTarget) {
    // Both sides get the same type index, so the comparison is always between two scripts of one
    // dialect.
    const int typeIndex = DatabaseTypeToTypeIndex(aType);
    window.Master = {TSideSource::ssScript, aMaster, typeIndex, ""};
    window.Target = {TSideSource::ssScript, aTarget, typeIndex, ""};
    // A function that returns a value cannot use ASSERT macros, so failures are only recorded here
    // and the caller has to test the pointer before using it. The executor is reached through
    // dataMod, so it must not be used after TearDown.
    EXPECT_TRUE(commands->CompareDataBases());
    TCustomSQLExec* exec = dataMod->Sorvane.SQLExec();
    EXPECT_NE(exec, nullptr);
    if (exec) {
      EXPECT_EQ(exec->DatabaseType(), aType);
    }
    return exec;
  }
  // The statement whose caption is aCaption.
  static TStatement* ByCaption(TCustomSQLExec& aExec, const std::string& aCaption) {
    // With equal captions the first statement in script order is returned.
    for (auto& st : aExec.StatSeq)
      if (st->Caption() == aCaption) return st.get();
    // On a miss the failure lists the captions there are, which helps when a caption's spelling
    // has changed. The static dummy lets callers dereference the result and carry on; it is shared
    // by later misses in the same run.
    std::string all;
    for (auto& st : aExec.StatSeq) all += st->Caption() + "\n";
    ADD_FAILURE() << "no statement " << aCaption << " among\n" << all;
    static TStatement none(nullptr);
    return &none;
  }
  // Each line gets a line feed, the last one too, so a search for text can span line ends.
  static std::string Text(const Lines& aLines) {
    std::string s;
    for (const auto& l : aLines) s += l + "\n";
    return s;
  }

  testutil::TempDir tmp{"sorvane-updtree"};
  const std::string dir = tmp.Str();
  TIniSettings settings{"/nonexistent/sorvane-test.ini"};
  std::unique_ptr<tqorConfig> config;
  ScriptSides window;
  std::unique_ptr<TqorDataMod> dataMod;
  std::unique_ptr<TCompareCommands> commands;
};

// One dialect's run. Name serves twice, as the test's suffix and as the golden file's name, so it
// has to be valid for both: letters, digits and underscores. Disabled and Failed must match
// captions in the generated script exactly, otherwise ByCaption fails the test.
struct GoldenCase {
  const char* Name;
  TDatabaseType Type;
  const char* Master;  // text, or a file of the test data when it starts with "@"
  const char* Target;
  const char* Disabled;  // caption of a statement left out
  const char* Failed;    // caption of a statement with an error
};

class UpdTreeGolden : public UpdTree, public ::testing::WithParamInterface<GoldenCase> {};

// Marks one statement as disabled and one as failed before any tree is built, so the dumps cover
// these states beside the ordinary ones. The modes' dumps are joined under "## " headings into one
// text, and a change in a single mode shows up in the dialect's one golden file.
TEST_P(UpdTreeGolden, FiveModes) {
  const GoldenCase& c = GetParam();
  auto side = [&](const char* aText, const char* aName) {
    // "@oracle/hr_style.sql" loses its first character and becomes a path below the test data
    // directory. Other text is written to a file in the temporary directory, so in both cases a
    // path comes back.
    return aText[0] == '@' ? std::string(SORVANE_TEST_DATA) + "/" + (aText + 1) : Write(aName, aText);
  };
  TCustomSQLExec* exec = Compare(c.Type, side(c.Master, "m.sql"), side(c.Target, "t.sql"));
  ASSERT_NE(exec, nullptr);
  ByCaption(*exec, c.Disabled)->Disabled = true;
  // The message has two lines with a CR LF between them, so the dump also records how a multi-line
  // error appears in the tree.
  ByCaption(*exec, c.Failed)->SetErrMsg("unsuccessful metadata update\r\nobject in use");

  TUpdScript page;
  page.Exec = exec;
  page.Render();
  std::string dump;
  for (int mode = 0; mode < kUpdTreeModes; ++mode) {
    page.Build(mode);
    dump += std::string("## ") + UpdTreeMode(mode).Caption + "\n" + page.Tree.Dump();
  }
  // For the first case this is updtree/firebird.expected.
  testutil::ExpectGolden(dump, std::string("updtree/") + c.Name + ".expected");
}

// The lambda replaces gtest's running numbers with the case names, so a test is called
// Dialects/UpdTreeGolden.FiveModes/firebird and can be filtered by dialect.
INSTANTIATE_TEST_SUITE_P(
    Dialects, UpdTreeGolden,
    ::testing::Values(GoldenCase{"firebird", TDatabaseType::dbInterBase, kFbMaster, kFbTarget, "OLD_T: drop",
                                 "FK_ORD_CUST: create"},
                      GoldenCase{"postgresql", TDatabaseType::dbPostgreSQL, kPgMaster, kPgTarget, "old_t: drop",
                                 "public.fk_ord_cust: create"},
                      GoldenCase{"oracle", TDatabaseType::dbOracle, "@oracle/hr_style.sql", "@oracle/hr_target.sql",
                                 "OLD_LOG: drop", "AUDIT_LOG_PK: create"},
                      GoldenCase{"mssql", TDatabaseType::dbMSSQL, kMsMaster, kMsTarget, "OLD_T: drop", "R_POS: create"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Covers two kinds of nothing: a page whose Exec was never set, and one with an executor that no
// comparison has filled. Each mode must cope with both, and the last focus report must switch the
// commands off.
TEST_F(UpdTree, EmptyListsAndNoExecutorGiveEmptyTrees) {
  TUpdScript page;
  std::vector<TUpdFocus> focus;
  page.OnFocus = [&](const TUpdFocus& f) { focus.push_back(f); };
  for (int mode = 0; mode < kUpdTreeModes; ++mode) {
    page.Build(mode);
    EXPECT_TRUE(page.Tree.Empty());
  }
  TIBSQLExec& exec = dataMod->IBSQLExec;
  page.Exec = &exec;
  for (int mode = 0; mode < kUpdTreeModes; ++mode) {
    page.Build(mode);
    EXPECT_TRUE(page.Tree.Empty());
    EXPECT_EQ(page.Tree.Focused(), nullptr);
  }
  // Also guards the back() calls below, which are undefined on an empty vector.
  ASSERT_FALSE(focus.empty());
  EXPECT_FALSE(focus.back().CanEdit);
  EXPECT_FALSE(focus.back().CanEnable || focus.back().CanDisable);
}

// Follows one statement, the view, through focus reports, a group's focus and rebuilds in other
// modes. The handler keeps just the latest report, so each check reads the state left by the
// action right before it.
TEST_F(UpdTree, FocusShowsTheLineTheErrorAndTheCommands) {
  TCustomSQLExec* exec = Compare(TDatabaseType::dbInterBase, Write("m.sql", kFbMaster), Write("t.sql", kFbTarget));
  ASSERT_NE(exec, nullptr);
  TUpdScript page;
  page.Exec = exec;
  page.Render();
  TUpdFocus last;
  page.OnFocus = [&](const TUpdFocus& f) { last = f; };
  page.Build(0);
  TStatement* view = ByCaption(*exec, "V_CUST: create");
  // Set after the tree was built and before the node is focused, so the error text and state index
  // 5 checked below cannot have come from Build.
  view->SetErrMsg("Column unknown\nNAME");
  TUpdNode* node = page.Tree.NodeOf(view);
  ASSERT_NE(node, nullptr);
  page.Tree.SetFocused(node);
  EXPECT_EQ(last.LineLabel, "Line: " + std::to_string(view->Line + 1));
  EXPECT_EQ(last.LightLine, view->Line + 1);
  // The highlighted line is the statement's first line in the script text.
  ASSERT_LT(view->Line, static_cast<int>(page.Lines.size()));
  // rfind with position 0 can match only at the start, so the result is 0 exactly when the line
  // begins with the text.
  EXPECT_EQ(page.Lines[view->Line].rfind("CREATE VIEW V_CUST", 0), 0u) << page.Lines[view->Line];
  EXPECT_EQ(last.ErrText, "Column unknown\nNAME");
  EXPECT_EQ(node->StateIndex, 5);
  EXPECT_TRUE(last.CanDisable && !last.CanEnable && last.CanEdit && last.CanExecute);
  // A group: enable and disable follow its state, no edit.
  page.Build(1);
  // In mode 1 the first node is a group, which has no statement; that is why editing is off and
  // the line label is empty.
  page.Tree.SetFocused(page.Tree.First());
  EXPECT_EQ(page.Tree.First()->statement, nullptr);
  EXPECT_TRUE(last.CanDisable && !last.CanEnable && !last.CanEdit);
  EXPECT_TRUE(last.LineLabel.empty());
  // Cycling from mode 4 keeps the statement focused in mode 0; the link of
  // the statement names a node of the current tree after every rebuild.
  page.Build(4);
  // The test last focused a group and does not focus the view again, so Build(4) itself has to
  // land on it.
  ASSERT_EQ(page.Tree.Focused()->statement, view);
  page.Cycle();
  EXPECT_EQ(page.Mode, 0);
  ASSERT_NE(page.Tree.Focused(), nullptr);
  EXPECT_EQ(page.Tree.Focused()->statement, view);
  for (int mode : {1, 2, 3, 0}) {
    page.Build(mode);
    TUpdNode* n = page.Tree.NodeOf(view);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->statement, view);
    // A link left over from an earlier tree would also be non-null, so the node is searched for by
    // address in a walk over the current tree.
    bool live = false;
    for (TUpdNode* m = page.Tree.First(); m; m = page.Tree.Next(m)) live = live || m == n;
    EXPECT_TRUE(live);
  }
}

// A CR is dropped only together with the LF after it, and each break becomes its own space:
// "\r\n\n" holds two breaks and gives two spaces, while "a\rb" stays as it is.
TEST(Warnings, OneLineTextsAndErrorEntries) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\r\nb\nc", "a b c"},
      {"a\rb", "a\rb"},
      {"\r\n\n", "  "},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrnOneLine(c.in), c.out) << c.in;

  TSQLExec exec;
  exec.Add("CREATE TABLE A (X INTEGER)", TStatType::stStatement, "A", TDbObject::dboTable, TDbOperation::odbCreate);
  TStatement* b =
      exec.Add("CREATE TABLE B (X INTEGER)", TStatType::stStatement, "B", TDbObject::dboTable, TDbOperation::odbCreate);
  b->SetErrMsg("line one\r\nline two\nline three");
  // One entry is already there, so the test shows that errors are appended and earlier entries
  // stay. Statement A has no error and adds nothing, which puts B's entry at index 1. With no
  // statements the result is -1 rather than 0.
  std::vector<TWrnData> entries{{TWrnStatus::wsWarning, nullptr, "earlier"}};
  EXPECT_EQ(AddErrorWarnings(exec, entries), 1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Statement, b);
  EXPECT_EQ(entries[1].Msg, "line one line two line three");
  EXPECT_EQ(WrnImageIndex(entries[1].Status), 5);
  EXPECT_EQ(WrnImageIndex(entries[0].Status), 4);
  EXPECT_EQ(AddErrorWarnings(TSQLExec(), entries), -1);
}

// Space acts on the focused node: on a group it switches the statements below it, on a statement
// just that one, and afterwards the focus moves to the next node of the walk.
TEST_F(UpdTree, SpaceOnAGroupTogglesTheWholeGroupAndMovesOn) {
  TCustomSQLExec* exec = Compare(TDatabaseType::dbInterBase, Write("m.sql", kFbMaster), Write("t.sql", kFbTarget));
  ASSERT_NE(exec, nullptr);
  TUpdScript page;
  page.Exec = exec;
  page.Render();
  page.Build(1);
  TUpdNode* tables = nullptr;
  for (auto& r : page.Tree.Roots())
    if (r->Caption == "Tables") tables = r.get();
  ASSERT_NE(tables, nullptr);
  // CUSTOMER, ORDERS and OLD_T all differ between the scripts. With fewer than two children the
  // test could not tell a whole group from a single statement.
  ASSERT_GE(tables->Children.size(), 2u);
  // With no focused node Space changes nothing.
  page.Tree.SetFocused(nullptr);
  page.Space();
  EXPECT_FALSE(page.Modified);

  page.Tree.SetFocused(tables);
  page.Space();
  EXPECT_EQ(tables->StateIndex, 1);
  for (auto& c : tables->Children) {
    EXPECT_TRUE(c->statement->Disabled) << TUpdTree::Text(*c);
    EXPECT_EQ(c->StateIndex, 1);
  }
  // The node after a group is its first child.
  EXPECT_EQ(page.Tree.Focused(), tables->Children.front().get());
  EXPECT_TRUE(page.Modified);
  // Space again on the disabled group enables all.
  page.Tree.SetFocused(tables);
  page.Space();
  for (auto& c : tables->Children) EXPECT_FALSE(c->statement->Disabled);
  // A top-level group of mode 3 reaches the statements of its action groups.
  page.Build(3);
  // Build has made a new tree, so the pointer from mode 1 must not be used any more and the group
  // is looked up again.
  for (auto& r : page.Tree.Roots())
    if (r->Caption == "Tables") tables = r.get();
  page.Tree.SetFocused(tables);
  page.SetEnabled(false);
  int disabled = 0;
  // Mode 3 has one level more than mode 1: object group, then action group, then statement. Hence
  // the nested loop.
  for (auto& action : tables->Children)
    for (auto& c : action->Children) disabled += c->statement->Disabled ? 1 : 0;
  EXPECT_GE(disabled, 3);
  // The saved script leaves the disabled statements out.
  page.Render();
  EXPECT_EQ(Text(page.Lines).find("CREATE TABLE ORDERS"), std::string::npos);
  // A single statement.
  page.Build(0);
  TUpdNode* first = page.Tree.First();
  // The state is read, not assumed, because the steps above may have disabled this statement
  // already.
  const bool was = first->statement->Disabled;
  page.Tree.SetFocused(first);
  page.Space();
  EXPECT_NE(first->statement->Disabled, was);
  EXPECT_EQ(page.Tree.Focused(), page.Tree.Next(first));
}

// Every statement's Line names the line where its text begins.
void ExpectLinesMatch(const TCustomSQLExec& aExec, const Lines& aLines) {
  for (const auto& st : aExec.StatSeq) {
    if (st->Disabled || st->Text().empty()) continue;
    ASSERT_LT(st->Line, static_cast<int>(aLines.size())) << st->Caption();
    // A Firebird script commits where the executor reconnects.
    const std::string text = st->Typ == TStatType::stReconnect ? "COMMIT WORK" : st->Text().ToVector().front();
    EXPECT_EQ(aLines[st->Line].rfind(text, 0), 0u)
        << st->Caption() << ": line " << st->Line << " holds " << aLines[st->Line];
  }
}

// Edits and moves change the script in place, without another Render, so page.Lines and each
// statement's Line must be kept in step by the commands themselves.
TEST_F(UpdTree, EditShiftsTheLaterLinesAndMovesKeepThemConsistent) {
  TCustomSQLExec* exec = Compare(TDatabaseType::dbInterBase, Write("m.sql", kFbMaster), Write("t.sql", kFbTarget));
  ASSERT_NE(exec, nullptr);
  TUpdScript page;
  page.Exec = exec;
  page.Render();
  page.Build(0);
  ExpectLinesMatch(*exec, page.Lines);

  // A one-line statement edited into two lines, then into three: each
  // time every later statement's Line moves down by one.
  TUpdNode* node = nullptr;
  // Takes the first generator statement with exactly one line, so the inserted line is its second
  // and the expected shift is known.
  for (TUpdNode* n = page.Tree.First(); n && !node; n = page.Tree.Next(n))
    if (n->statement->Text().size() == 1 && n->statement->ObjType == TDbObject::dboGenerator) node = n;
  ASSERT_NE(node, nullptr) << Text(page.Lines);
  TStatement* edited = node->statement;
  page.Tree.SetFocused(node);
  for (const char* added : {"  /* checked */", "  /* twice */"}) {
    // Keyed by address, as the statements stay the same objects while their text and line change.
    std::map<const TStatement*, int> before;
    for (const auto& st : exec->StatSeq) before[st.get()] = st->Line;
    Lines longer = edited->Text().ToVector();
    // Inserting at index 1 leaves the first line alone, which ExpectLinesMatch relies on. The
    // second pass puts its line before the one from the first pass: statement, "twice", "checked".
    longer.insert(longer.begin() + 1, added);
    ASSERT_TRUE(page.Edit(longer));
    EXPECT_EQ(edited->Text(), longer);
    for (const auto& st : exec->StatSeq) {
      if (st.get() == edited || st->Line <= edited->Line) {
        EXPECT_EQ(st->Line, before[st.get()]) << st->Caption();
      } else {
        EXPECT_EQ(st->Line, before[st.get()] + 1) << st->Caption();
      }
    }
  }
  EXPECT_EQ(edited->Text().size(), 3u);
  ExpectLinesMatch(*exec, page.Lines);
  EXPECT_NE(Text(page.Lines).find("  /* checked */"), std::string::npos);

  // Move down and up: the list order, the tree and every Line follow, and
  // a saved script has the new order.
  TUpdNode* a = page.Tree.Next(page.Tree.First());
  TUpdNode* b = page.Tree.Next(a);
  TStatement* sa = a->statement;
  TStatement* sb = b->statement;
  page.Tree.SetFocused(a);
  ASSERT_TRUE(page.MoveDown());
  // The nodes stay where they are and exchange their statements: a now holds sb and b holds sa.
  // The focus goes to b and so follows the moved statement.
  EXPECT_EQ(page.Tree.Focused(), b);
  EXPECT_EQ(b->statement, sa);
  EXPECT_EQ(a->statement, sb);
  EXPECT_LT(exec->IndexOf(sb), exec->IndexOf(sa));
  ExpectLinesMatch(*exec, page.Lines);
  Lines saved;
  // The script is written anew by the executor, so the order is checked in the list itself and not
  // only in the page's lines.
  exec->GetScript(saved, false);
  const std::string text = Text(saved);
  EXPECT_LT(text.find(sb->Text().ToVector().front()), text.find(sa->Text().ToVector().front()));
  // Undoes the move, so nodes, list order and line numbers must be back as they were.
  ASSERT_TRUE(page.MoveUp());
  EXPECT_EQ(page.Tree.Focused(), a);
  EXPECT_EQ(a->statement, sa);
  EXPECT_LT(exec->IndexOf(sa), exec->IndexOf(sb));
  ExpectLinesMatch(*exec, page.Lines);

  // The first statement cannot move up, the last cannot move down, and
  // outside mode 0 neither moves.
  page.Tree.SetFocused(page.Tree.First());
  // Finds the first statement of three particular types. The refusal of MoveUp is checked only if
  // the tree's first node holds that very statement.
  TStatement* firstRun = nullptr;
  for (const auto& st : exec->StatSeq)
    if (!firstRun && (st->Typ == TStatType::stStatement || st->Typ == TStatType::stConnect ||
                      st->Typ == TStatType::stSet))
      firstRun = st.get();
  if (page.Tree.First()->statement == firstRun) {
    EXPECT_FALSE(page.MoveUp());
  }
  TUpdNode* last = page.Tree.First();
  while (page.Tree.Next(last)) last = page.Tree.Next(last);
  page.Tree.SetFocused(last);
  EXPECT_FALSE(page.MoveDown());
  page.Build(1);
  page.Tree.SetFocused(page.Tree.Next(page.Tree.First()));
  EXPECT_FALSE(page.MoveDown());
  EXPECT_FALSE(page.MoveUp());
}

}  // namespace

namespace {

// Letter case matters only as a tie-break: "b" comes after "A" although its case differs, while
// "abc" and "ABC" are equal without case, so lower case goes first, the reverse of their character
// codes.
TEST(UpdTreeOrder, GroupCaptionsCompareWithoutCaseFirstLowerCaseBeforeUpper) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"ALTER:", "CREATE:", -1}, {"DROP:", "DELETE:", 1}, {"abc", "ABC", -1},
      {"b", "A", 1},             {"Other...", "Primary keys", -1}, {"Tables", "Tables", 0},
  };
  for (const auto& c : cases) {
    TUpdNode a, b;
    a.Caption = c.a;
    b.Caption = c.b;
    // Only the sign of the result counts. The expression below turns 7 into 1, -3 into -1 and
    // leaves 0.
    const int r = TUpdTree::CompareNodes(a, b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
}

}  // namespace

namespace {

// What Execute script's question counts as destroying data, in the forms
// the dialects' update scripts and hand-written scripts take.
TEST(DestructiveStatements, DropsOfTablesAndColumnsDeletesAndTruncates) {
  // What follows DROP decides inside ALTER TABLE: a name, with or without COLUMN or IF EXISTS, is
  // a column, while CONSTRAINT, PRIMARY KEY, DEFAULT and the like lose no rows. A later clause
  // after a comma counts as well. Words in comments, strings, object names or a trigger's body do
  // not count.
  const std::vector<std::pair<std::string, bool>> cases{
      {"DROP TABLE orders", true},
      {"  drop table \"Order Lines\"", true},
      {"DELETE FROM orders WHERE id = 3", true},
      {"TRUNCATE TABLE orders", true},
      {"ALTER TABLE ORDERS DROP NOTE", true},                              // InterBase/Firebird
      {"ALTER TABLE public.orders DROP COLUMN note", true},                // PostgreSQL
      {"ALTER TABLE `orders` ADD `a` int, DROP `note`", true},             // MySQL
      {"ALTER TABLE orders DROP IF EXISTS note", true},
      {"ALTER TABLE orders DROP CONSTRAINT fk_orders", false},
      {"ALTER TABLE orders DROP PRIMARY KEY", false},
      {"ALTER TABLE orders DROP FOREIGN KEY fk", false},
      {"ALTER TABLE orders DROP INDEX ix", false},
      {"ALTER TABLE orders ALTER COLUMN note DROP DEFAULT", false},
      {"ALTER TABLE orders ALTER COLUMN note DROP NOT NULL", false},
      {"DROP VIEW v_orders", false},
      {"DROP INDEX ix", false},
      {"DROP PROCEDURE delete_orders", false},
      {"CREATE TRIGGER t FOR orders AFTER INSERT AS BEGIN DELETE FROM log; END", false},
      {"/* DROP TABLE orders */ CREATE TABLE x (id int)", false},
      {"-- DELETE FROM orders\nCOMMIT", false},
      {"UPDATE orders SET note = 'DROP TABLE x'", false},
  };
  for (const auto& [text, destroys] : cases) EXPECT_EQ(DestroysData(text), destroys) << text;

  // Of the four statements, the drop of a and the delete from c count. The create destroys
  // nothing, and the column drop, at index 3 counted from zero, is disabled, which leaves 2.
  TCustomSQLExec exec;
  for (const char* text : {"DROP TABLE a", "CREATE TABLE b (id int)", "DELETE FROM c", "ALTER TABLE d DROP e"})
    exec.Add(text, TStatType::stStatement);
  exec.GetStatement(3)->Disabled = true;  // a disabled statement does not run
  EXPECT_EQ(DestructiveStatementCount(exec), 2);
}

// What Execute script's question counts as taking rights away: every REVOKE
// (a grant option too), DENY, and a principal dropped, by statement or by a
// server's procedure; a grant, a comment and a string do not.
TEST(DestructiveStatements, RevokesAndDroppedPrincipalsTakeRightsAway) {
  // The procedure forms count with and without EXEC, and case and leading blanks do not matter. A
  // table merely named revoke does not count.
  const std::vector<std::pair<std::string, bool>> cases{
      {"REVOKE SELECT ON TABLE public.t FROM clerk", true},
      {"  revoke grant option for select on t from clerk", true},
      {"REVOKE ALL ON FUNCTION public.f(integer) FROM PUBLIC", true},
      {"DENY SELECT ON t TO clerk", true},
      {"DROP ROLE clerk", true},
      {"DROP USER 'clerk'@'%'", true},
      {"DROP LOGIN clerk", true},
      {"EXEC sp_droplogin 'clerk'", true},
      {"sp_dropuser clerk", true},
      {"GRANT ALL ON FUNCTION public.f(integer) TO PUBLIC", false},
      {"GRANT SELECT ON t TO clerk", false},
      {"DROP TABLE revoke", false},
      {"/* REVOKE SELECT ON t FROM clerk */ COMMIT", false},
      {"UPDATE t SET note = 'REVOKE'", false},
  };
  for (const auto& [text, takes] : cases) EXPECT_EQ(TakesRightsAway(text), takes) << text;

  // REVOKE and DROP ROLE count, GRANT does not, and the disabled DENY would have been the third,
  // so 2 is expected.
  TCustomSQLExec exec;
  for (const char* text : {"REVOKE SELECT ON t FROM a", "GRANT SELECT ON t TO b", "DROP ROLE c", "DENY SELECT ON t TO d"})
    exec.Add(text, TStatType::stStatement);
  exec.GetStatement(3)->Disabled = true;  // a disabled statement does not run
  EXPECT_EQ(RightsTakingStatementCount(exec), 2);
}

}  // namespace
