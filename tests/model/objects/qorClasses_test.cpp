// Update-script statement list: terminators, line counting, update flag,
// vetoes, captions and script loading.
#include "model/objects/qorClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "ProcessTempDir.h"
#include "model/base/qorCodec.h"
#include "model/base/qorMsgMngr.h"

using namespace qor;

namespace {

// Exercises the list that collects an update script: Add builds a statement, lets the events
// replace or refuse it, gives it a terminator, and moves the line counter and the update flag.
// TestExec makes the abstract list usable and stores the lines that LoadFromFile passes to
// LoadScript, so loading can be checked without a parser. Later cases cover captions, memory given
// back to the arena, the message manager, and long lists whose texts move to a temporary file but
// must read as if they were in memory.
class TestExec : public TCustomSQLExec {
 public:
  explicit TestExec(TDatabaseType t = TDatabaseType::dbAbstract) { fDatabaseType = t; }
  void LoadScript(const std::vector<std::string>& lines) override { Loaded = lines; }
  std::vector<std::string> Loaded;
};

}  // namespace

TEST(TCustomSQLExec, MSSQLStatementGetsGOAndMovesLine) {
  TestExec list(TDatabaseType::dbMSSQL);
  TStatement* st = list.Add("CREATE TABLE T (\r\n  A INT\r\n)", TStatType::stStatement, "T", TDbObject::dboTable,
                            TDbOperation::odbCreate);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->Term(), "\r\nGO\r\n");
  EXPECT_EQ(st->Text().size(), 3u);
  // Three lines of text and one for GO take the counter from 0 to 4.
  EXPECT_EQ(list.Line, 4);
  EXPECT_TRUE(list.IsUpdateScript());
  EXPECT_EQ(st->Caption(), "T: create");
  // Edited lines stay as given, an empty last one too, and the names and
  // terminator packed beside the text keep their values.
  const std::vector<std::string> edited{"CREATE TABLE T (", "  A INT, B INT", ")", ""};
  // Four lines, the last one empty. Dropping that empty line on the way in or out would give three
  // and fail the comparison below.
  st->SetLines(edited);
  st->SetErrMsg("failed");
  EXPECT_EQ(st->Text().ToVector(), edited);
  EXPECT_EQ(st->ObjName(), "T");
  EXPECT_EQ(st->Term(), "\r\nGO\r\n");
  EXPECT_EQ(st->ErrMsg(), "failed");
}

TEST(TCustomSQLExec, EmptyTextAndComments) {
  TestExec list;
  int events = 0;
  // Counts the calls and leaves the accept flag alone, so statements go through.
  list.OnStatementAdd = [&](TStatement*, bool&) { ++events; };
  // An empty statement is turned away before the event fires, hence the count of 0.
  EXPECT_EQ(list.Add("", TStatType::stStatement), nullptr);
  EXPECT_EQ(events, 0);
  // An empty comment is kept, unlike an empty statement: it stands for a blank line, with no text
  // lines but one step of the counter.
  TStatement* c = list.Add("", TStatType::stComment);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Text().size(), 0u);
  EXPECT_EQ(c->Term(), "");
  EXPECT_EQ(list.Line, 1);
  // A terminator passed as the last argument is used even for a comment, which otherwise gets
  // none.
  EXPECT_EQ(list.Add("/* x */", TStatType::stComment, "", TDbObject::dboUnknown, TDbOperation::odbComment, "", ";")
                ->Term(),
            ";");
  EXPECT_EQ(list.Add("SELECT 1", TStatType::stSelect, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "", ";")
                ->Term(),
            ";");
  // Comments and a SELECT change nothing in the database, so the script does not count as an
  // update.
  EXPECT_FALSE(list.IsUpdateScript());
}

TEST(TCustomSQLExec, VetoLeavesListUnchanged) {
  TestExec list;
  // The statement already exists when this event sees it, so the refusal has to undo or precede
  // every effect on the list.
  list.OnStatementAdd = [](TStatement*, bool& accept) { accept = false; };
  EXPECT_EQ(list.Add("DROP TABLE T", TStatType::stStatement), nullptr);
  EXPECT_EQ(list.StatementsCount(), 0);
  // The counter and the update flag must move after the veto, not before it; otherwise a refused
  // DROP would still show here.
  EXPECT_EQ(list.Line, 0);
  EXPECT_FALSE(list.IsUpdateScript());
}

TEST(TCustomSQLExec, UpdateFlagByStatementType) {
  // Types that only set up the session leave the flag alone; those that
  // change the database (packages and execute blocks too) set it.
  const TStatType quiet[] = {TStatType::stComment, TStatType::stSet,     TStatType::stSetNames,
                             TStatType::stSqlDialect, TStatType::stConnect, TStatType::st_Commit,
                             TStatType::stReconnect, TStatType::stCreateDb, TStatType::stSelect,
                             TStatType::stSetBlobFile, TStatType::stCharSet};
  // One list takes all eleven quiet types in turn, so a single wrong one would set the flag.
  TestExec list;
  for (TStatType t : quiet) list.Add("x", t);
  EXPECT_FALSE(list.IsUpdateScript());
  for (TStatType t : {TStatType::stDescription, TStatType::stPackage, TStatType::stExecuteBlock,
                      TStatType::stInsert}) {
    // A new list for each type, because the flag stays set once a statement has raised it and
    // would hide a later type that does not.
    TestExec one;
    one.Add("x", t);
    EXPECT_TRUE(one.IsUpdateScript()) << static_cast<int>(t);
  }
  // The list that stayed quiet so far flips with its first changing statement.
  list.Add("COMMENT ON TABLE T IS 'x'", TStatType::stDescription);
  EXPECT_TRUE(list.IsUpdateScript());
  list.SetErrors(2);
  list.Clear();
  EXPECT_FALSE(list.IsUpdateScript());
  EXPECT_EQ(list.Line, 0);
  EXPECT_EQ(list.StatementsCount(), 0);
  // Clear resets the statements, the line counter and the flag, but the error count of 2 survives
  // it.
  EXPECT_EQ(list.Errors(), 2);
}

TEST(TStatement, Captions) {
  TestExec list;
  // The fields run in the order kind, operation, object, owner, text, then the caption expected
  // from them.
  struct Case { TDbObject kind; TDbOperation op; const char* obj; const char* own; const char* text; const char* caption; };
  const Case cases[] = {
      {TDbObject::dboField, TDbOperation::odbDrop, "NAME", "CUSTOMER", "x", "CUSTOMER (NAME): drop"},
      {TDbObject::dboField, TDbOperation::odbAlter, "NAME", "CUSTOMER", "x", "CUSTOMER (NAME): alter"},
      {TDbObject::dboProcedure, TDbOperation::odbEmpty, "P", "", "x", "P: empty body"},
      {TDbObject::dboProcedure, TDbOperation::odbRestore, "P", "", "x", "P: restore body"},
      {TDbObject::dboProcedure, TDbOperation::odbEmptyCreate, "P", "", "x", "P: create empty"},
      {TDbObject::dboTrigger, TDbOperation::odbEmptyDrop, "T", "", "x", "T: empty before drop"},
      {TDbObject::dboTable, TDbOperation::odbDescription, "T", "", "x", "T: description"},
      {TDbObject::dboTable, TDbOperation::odbSet, "T", "", "x", "T"},
      {TDbObject::dboUnknown, TDbOperation::odbComment, "", "", "/* Create Tables... */\r\nmore",
       "/* Create Tables... */"},
      {TDbObject::dboUnknown, TDbOperation::odbInsert, "", "", "x", ": insert"},
  };
  // Columns read owner (name), other kinds just the name, followed by the operation. odbSet adds
  // no suffix, a comment shows its first line, and an empty name still leaves ": insert".
  for (const auto& c : cases) {
    TStatement* st = list.Add(c.text, TStatType::stStatement, c.obj, c.kind, c.op, c.own);
    EXPECT_EQ(st->Caption(), c.caption);
  }
  // Made outside the list with no name, operation or text: its caption is empty, without a stray
  // colon.
  TStatement empty(&list);
  EXPECT_EQ(empty.Caption(), "");
}

TEST(TCustomSQLExec, StatementCreateEventSuppliesObject) {
  struct Mine : TStatement {
    using TStatement::TStatement;
  };
  TestExec list;
  TStatement* supplied = nullptr;
  // The handler receives the owning pointer by reference and may put an object of a derived class
  // into it.
  list.OnStatementCreate = [&](TObject*, std::unique_ptr<TStatement>& st) {
    st = std::make_unique<Mine>(&list);
    supplied = st.get();
  };
  // Add returns the very object the handler supplied, so it was filled in place and not copied
  // into another.
  EXPECT_EQ(list.Add("x", TStatType::stStatement), supplied);
  EXPECT_EQ(list.IndexOf(supplied), 0);
  list.Delete(0);
  EXPECT_EQ(list.StatementsCount(), 0);
}

// Statements come from the object arena; subclasses of another size, one
// beyond what the arena hands out too, are given back with their own size,
// so that the count of the arena's live objects comes back to where it was.
TEST(TCustomSQLExec, StatementsOfEverySizeAreGivenBackThroughTheArena) {
  struct Wider : TStatement {
    using TStatement::TStatement;
    char Extra[40]{};
  };
  struct Huge : TStatement {
    using TStatement::TStatement;
    char Extra[8192]{};
  };
  // Taken before the list exists, because other live objects may already be counted.
  const std::size_t liveBefore = TObjArena::LiveObjects();
  {
    TestExec list;
    int made = 0;
    list.OnStatementCreate = [&](TObject*, std::unique_ptr<TStatement>& st) {
      // By number, 0, 3 and 6 stay plain, 1, 4 and 7 become Wider, and 2, 5 and 8 become Huge.
      if (made % 3 == 1) st = std::make_unique<Wider>(&list);
      if (made % 3 == 2) st = std::make_unique<Huge>(&list);
      ++made;
    };
    for (int i = 0; i < 9; ++i) list.Add("SELECT " + std::to_string(i), TStatType::stStatement);
    // (Under the address sanitizer the objects come from the heap, uncounted.)
    if (TObjArena::ReservedBytes() > 0) {
      // Nine statements are alive, but the three Huge ones are too large for the arena and are not
      // counted, which leaves six.
      EXPECT_EQ(TObjArena::LiveObjects(), liveBefore + 6);
    }
    // Removes "SELECT 4", a Wider, and moves the later statements down by one.
    list.Delete(4);
    // Index 4 now holds "SELECT 5", a Huge, which is freed as an empty Huge takes its place. Index
    // 3 is still "SELECT 3" and index 5 is "SELECT 6".
    list.SetStatement(4, std::make_unique<Huge>(&list));
    EXPECT_EQ(list.GetStatement(3)->Text().ToVector().front(), "SELECT 3");
    EXPECT_EQ(list.GetStatement(5)->Text().ToVector().front(), "SELECT 6");
  }
  // The list has gone out of scope, so all its statements must have been returned, whatever their
  // size.
  EXPECT_EQ(TObjArena::LiveObjects(), liveBefore);
}

TEST(TCustomSQLExec, LoadFromFileMissingReportsError) {
  TestExec list;
  std::string reported;
  list.OnErrorMessage = [&](TObject*, const std::string& t) { reported = t; };
  list.LoadFromFile("/nonexistent/x.sql");
  // The failure arrives through the event and the error count, and the script name stays empty
  // because nothing was loaded.
  EXPECT_EQ(reported, "File not found: /nonexistent/x.sql");
  EXPECT_EQ(list.Errors(), 1);
  EXPECT_EQ(list.ScriptFileName(), "");
}

TEST(TCustomSQLExec, LoadFromFileEncodingsGiveSameLines) {
  // The name holds a letter outside ASCII, two bytes in UTF-8, so a wrongly recognised encoding
  // would change the first line.
  const std::string text = "CREATE TABLE \xC3\x84T (A INTEGER);\r\nCOMMIT;";
  const std::vector<std::string> expected = {"CREATE TABLE \xC3\x84T (A INTEGER);", "COMMIT;"};
  for (TqorEncode enc : {TqorEncode::encUnicode, TqorEncode::encUTF8, TqorEncode::encDefault,
                         TqorEncode::encBigEndianUnicode, TqorEncode::encANSI}) {
    const std::string path =
        (testutil::ProcessTempDir("sorvane_classes") / ("load_" + std::to_string(static_cast<int>(enc)) + ".sql")).string();
    // Stops the test if the file cannot be written, since every check after it depends on the
    // file.
    ASSERT_TRUE(WriteFileAtomic(path, EncodeText(text, enc)));
    TestExec list;
    list.LoadFromFile(path);
    // LoadFromFile is given a path and no encoding, so it has to work that out from the bytes. The
    // result is the same UTF-8 lines for all five.
    EXPECT_EQ(list.Loaded, expected) << static_cast<int>(enc);
    EXPECT_EQ(list.ScriptFileName(), path);
    std::remove(path.c_str());
  }
}

TEST(TCustomSQLExec, LoadScriptEventFillsList) {
  TestExec list;
  list.OnLoadScript = [](TObject*, const std::string& name, std::vector<std::string>& lines, bool&) {
    lines = {"-- " + name};
  };
  // The handler supplies the lines, so no file named any.sql has to exist; the name is still
  // recorded.
  list.LoadFromFile("any.sql");
  EXPECT_EQ(list.Loaded, std::vector<std::string>{"-- any.sql"});
  EXPECT_EQ(list.ScriptFileName(), "any.sql");
}

TEST(TMsgManager, CountsAndCopy) {
  TMsgManager m;
  EXPECT_FALSE(m.IsMsg() || m.IsErr() || m.IsWrn() || m.IsInf());
  EXPECT_EQ(m.MsgCount(), 0);
  TObject obj;
  m.AddMsg("w", TMsgType::mt_Wrn, &obj);
  // The last number is the vertical position, which is read back as PosY further down.
  m.AddScriptMsg("e", "t.sql", 3, 2, TMsgType::mt_Err);
  EXPECT_EQ(m.MsgCount(), 2);
  EXPECT_EQ(m.ErrCount(), 1);
  EXPECT_EQ(m.WrnCount(), 1);
  EXPECT_EQ(m.InfCount(), 0);
  EXPECT_TRUE(m.IsErr());
  EXPECT_FALSE(m.IsInf());

  TMsgManager src;
  src.AddMsg("a", TMsgType::mt_Inf);
  src.AddObjMsg("b", &obj, 1, 1, TMsgType::mt_Wrn);
  src.AddMsg("c", TMsgType::mt_Err);
  // Copying appends: two messages of its own and three copied make the five expected below, with
  // the first copied one at index 2.
  m.CopyFrom(&src);
  // A null source is accepted and changes nothing.
  m.CopyFrom(nullptr);
  ASSERT_EQ(m.MsgCount(), 5);
  EXPECT_EQ(m.Messages()[2]->Msg, "a");
  // The copy refers to the same object as the original message; the object itself is not
  // duplicated.
  EXPECT_EQ(m.Messages()[3]->Obj, &obj);
  EXPECT_EQ(m.Messages()[4]->Msg, "c");
  EXPECT_EQ(m.Messages()[1]->FileName, "t.sql");
  EXPECT_EQ(m.Messages()[1]->PosY, 2);
  m.Clear();
  EXPECT_FALSE(m.IsMsg());
}

namespace {

// A statement list's texts, names and line counts as read back.
struct TReadBack {
  std::vector<std::vector<std::string>> Lines;
  std::vector<std::string> Whole, Captions, Names, Terms, Errors;
  int Line = 0;
  // Compares every member, so one EXPECT_EQ covers texts, captions, names, terminators, errors and
  // the line counter.
  bool operator==(const TReadBack&) const = default;
};

TReadBack ReadBack(const TCustomSQLExec& aList) {
  TReadBack r;
  for (const auto& st : aList.StatSeq) {
    const TTextLines text = st->Text();
    r.Lines.push_back(text.ToVector());
    // Stored as a string of its own, so the result no longer depends on the list, which is edited
    // or cleared later.
    r.Whole.emplace_back(text.Whole());
    r.Captions.push_back(st->Caption());
    // The bars keep the three parts apart, so a value that slips from one part to another is
    // noticed.
    r.Names.push_back(st->ObjName() + "|" + st->OwnName() + "|" + st->Description());
    r.Terms.push_back(st->Term());
    r.Errors.push_back(st->ErrMsg() + (st->Failed() ? " (failed)" : ""));
  }
  r.Line = aList.Line;
  return r;
}

// Statements of one to a dozen lines, a closing CR LF on some, comments and
// empty lines among them, named but for a few (captioned by their first
// line), some of a column (captioned by table and column).
void AddStatements(TCustomSQLExec& aList, int aCount) {
  for (int i = 0; i < aCount; ++i) {
    std::string text = "CREATE TABLE T" + std::to_string(i) + " (";
    // The number of columns cycles from 0 to 11. Statement 14 gets C0 and C1, which with the
    // opening line and the X line makes four lines.
    for (int c = 0; c < i % 12; ++c) text += "\r\n  C" + std::to_string(c) + " VARCHAR(" + std::to_string(i) + "),";
    text += i % 5 == 0 ? "\r\n)\r\n" : "\r\n  X INT)";
    const bool comment = i % 9 == 4;
    // The remainders differ, so the special cases meet in many combinations. Statement 9 is both a
    // column and owned, and is captioned "OWNER9 (T9): create".
    aList.Add(comment ? "/* table " + std::to_string(i) + " */" : text,
              comment ? TStatType::stComment : TStatType::stStatement, i % 10 == 7 ? "" : "T" + std::to_string(i),
              i % 4 == 1 ? TDbObject::dboField : TDbObject::dboTable,
              i % 2 ? TDbOperation::odbCreate : TDbOperation::odbUnknown, i % 3 ? "" : "OWNER" + std::to_string(i));
  }
}

// Edits some statements as the update tree's editor does, and marks others.
void EditStatements(TCustomSQLExec& aList) {
  for (int i = 0; i < aList.StatementsCount(); ++i) {
    TStatement* st = aList.GetStatement(i);
    // Ends in an empty line, which must survive the replacement of a text that may already be in
    // the file.
    if (i % 7 == 1) st->SetLines({"ALTER TABLE T" + std::to_string(i), "  ADD Y INT", ""});
    // Both edits can hit one statement: 57 satisfies both conditions, and the DROP text set last
    // is the one that stays.
    if (i % 11 == 2) st->SetText("DROP TABLE T" + std::to_string(i) + "\r\n");
    // The error text and the description below change a statement without touching its SQL, so
    // they must not disturb where that SQL is kept.
    if (i % 13 == 3) st->SetErrMsg("failed " + std::to_string(i));
    if (i % 17 == 4) st->SetDescription("about T" + std::to_string(i));
  }
}

}  // namespace

// Past the threshold the texts go to a temporary file: read back, edited and
// walked, every statement gives what it gives in memory; where no file can
// be made, the texts stay in memory.
TEST(TCustomSQLExec, TextsSetAsideReadAsTextsInMemory) {
  // This directory is never created, so pointing the temporary path at it makes creating the file
  // fail.
  const std::string missing = (testutil::ProcessTempDir("statements_aside") / "missing").string();
  for (const bool fileFails : {false, true}) {
    SCOPED_TRACE(fileFails ? "no file" : "file");
    // Optional, so the changed environment lasts for the failing round alone and is restored when
    // the round ends.
    std::optional<testutil::TempDirEnvAs> tmpdir;
    if (fileFails) tmpdir.emplace(missing);
    TestExec inMemory(TDatabaseType::dbPostgreSQL);
    TestExec aside(TDatabaseType::dbPostgreSQL);
    // Set low, and before anything is added, so that the 800 statements cross it on the way. The
    // other list keeps its default.
    aside.TextSpill().SetThreshold(4000);
    AddStatements(inMemory, 800);
    AddStatements(aside, 800);
    // The first statement comes before the threshold and stays in memory.
    EXPECT_FALSE(aside.GetStatement(0)->TextSetAside());
    // The last statement is in the file in the normal round; when no file can be made, it must
    // still be in memory.
    EXPECT_EQ(aside.GetStatement(799)->TextSetAside(), !fileFails);
    EXPECT_EQ(ReadBack(aside), ReadBack(inMemory));
    EditStatements(inMemory);
    // Both lists get the same edits, here partly on texts that are already in the file.
    EditStatements(aside);
    EXPECT_EQ(ReadBack(aside), ReadBack(inMemory));
    // A walk from the end reads the same.
    for (int i = aside.StatementsCount(); i-- > 0;) {
      // Stops at the first difference and prints its index, so one fault does not produce hundreds
      // of messages.
      ASSERT_EQ(aside.GetStatement(i)->Text().ToVector(), inMemory.GetStatement(i)->Text().ToVector()) << i;
      ASSERT_EQ(aside.GetStatement(i)->Caption(), inMemory.GetStatement(i)->Caption()) << i;
    }
    // Marks a statement in the middle of the list, past the edits made above.
    aside.MarkRowRiskFrom(400, "rows", "varchar(500)");
    inMemory.MarkRowRiskFrom(400, "rows", "varchar(500)");
    ASSERT_EQ(aside.RowRisks().size(), 1u);
    // Compared by index, because the two lists own different statement objects and the pointers
    // cannot be equal.
    EXPECT_EQ(aside.IndexOf(aside.RowRisks()[0].Statement), inMemory.IndexOf(inMemory.RowRisks()[0].Statement));
    // Cleared and filled again, the list reads as new.
    aside.Clear();
    AddStatements(aside, 800);
    inMemory.Clear();
    AddStatements(inMemory, 800);
    EXPECT_EQ(ReadBack(aside), ReadBack(inMemory));
  }
}
