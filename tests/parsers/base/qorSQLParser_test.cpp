// Tests of the parser driver and the SQL parser base: error recording and the
// first-error event, expectation texts, statement reports, the terminator,
// events, object hand-over, comments, contexts and the text services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorMsg.h"
#include "parsers/base/qorSQLParser.h"

using namespace qor;

namespace {

// A minimal dialect: "CREATE TABLE name ( ... )" statements and any other
// statement up to the terminator; every statement is reported.
class TStmtParser : public TCustomSQLParser {
 public:
  using TCustomSQLParser::TCustomSQLParser;

  // Each round reads one statement and reports it, also when its head had errors. StBegPos is set
  // on the first symbol before anything else is read, because the reported text begins there.
  void ParseText() override {
    NextSym();
    while (Sy != syEOF) {
      StBegPos = SyBegPos;
      if (IsWord("CREATE")) {
        NextSym();
        // MustBe stays on the symbol it refuses, and each NextCheck moves on before it checks. So
        // "CREATE TABLES B (" gives one error and falls into step again at B, instead of a row of
        // errors that follow from the first.
        MustBe("TABLE");
        NextCheck(syIdent);
        NextCheck(syLParen);
      }
      // Recovers from whatever the head left: the rest of the statement is skipped up to its
      // terminator or the end of the text. If the terminator is already the current symbol, SkipTo
      // stays on it.
      SkipTo({syEOF, syTerminator});
      TObject* st = nullptr;
      AddStatement(TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "", st);
      Statements.push_back(st);
      // The terminator must be consumed here. Otherwise the next round would start on it, skip
      // nothing and report empty statements without end.
      if (Sy == syTerminator) NextSym();
    }
  }

  // Loads a text as it stands and reads its first symbol.
  void Load(const std::string& aText) {
    // Unlike ParseScript this does not run ParseText, so a test can step through the symbols
    // itself, starting with the first one already read.
    SetBuffer(aText);
    NextSym();
  }

  // What AddStatement handed back for each statement, null where no handler gave an object. The
  // parser does not own the objects, and the list grows over several parses, since nothing here
  // clears it.
  std::vector<TObject*> Statements;
};

struct TReported {
  std::string Text;
  TStatType Typ;
};

// Binary mode keeps CR LF as written on every platform. A file of the same name from an earlier
// call is overwritten.
std::string WriteTempFile(const std::string& aName, const std::string& aText) {
  const auto& dir = testutil::ProcessTempDir("sorvane_parser_test");
  auto path = dir / aName;
  std::ofstream(path, std::ios::binary) << aText;
  return path.string();
}

}  // namespace

// ---- messages ---------------------------------------------------------------------

TEST(ParserDriver, ErrorsAreRecordedAndOnlyTheFirstIsAnnounced) {
  // The second statement misspells TABLE and the fourth lacks its parenthesis; the two good ones
  // between and before them show that reading goes on after an error.
  const std::string path = WriteTempFile("t.sql",
                                         "CREATE TABLE A (X INTEGER);\r\n"
                                         "CREATE TABLES B (X INTEGER);\r\n"
                                         "CREATE TABLE C (X INTEGER);\r\n"
                                         "CREATE TABLE D X INTEGER);\r\n");
  TStmtParser p;
  p.SetScriptFileName("t.sql");
  std::vector<std::string> announced;
  p.OnErrorMessage = [&](TObject* sender, const std::string& text) {
    EXPECT_EQ(sender, &p);
    announced.push_back(text);
  };
  p.ParseFile(path, nullptr);

  ASSERT_EQ(announced.size(), 1u);
  // The announced text counts the position one higher than the recorded message: PosX 14 becomes
  // "Pos:15". Both name the script as set by SetScriptFileName and not the path that was opened.
  EXPECT_EQ(announced[0], "Must be: TABLE\r\nScript: t.sql Line:2 Pos:15\r\n");
  const auto& msgs = p.MsgManager()->Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0]->Msg, "Must be: TABLE");
  EXPECT_EQ(msgs[0]->MsgType, TMsgType::mt_Err);
  EXPECT_EQ(msgs[0]->FileName, "t.sql");
  EXPECT_EQ(msgs[0]->PosY, 2);
  EXPECT_EQ(msgs[0]->PosX, 14);  // just behind TABLES
  EXPECT_EQ(msgs[1]->Msg, "Missing: <(> (<Ident>: X)");
  EXPECT_EQ(msgs[1]->FileName, "t.sql");
  EXPECT_EQ(msgs[1]->PosY, 4);
  EXPECT_EQ(msgs[1]->PosX, 17);  // just behind X
  // The two faulty statements are reported as well, because ParseText skips to the terminator and
  // adds the statement in any case.
  EXPECT_EQ(p.Statements.size(), 4u);

  // A second file with the manager still holding errors announces nothing.
  p.ParseFile(path, nullptr);
  EXPECT_EQ(announced.size(), 1u);
  // Two errors from each run add up, as ParseFile does not clear the manager.
  EXPECT_EQ(p.MsgManager()->ErrCount(), 4);
  // Once the owner clears the messages, the next first error is announced.
  p.MsgManager()->Clear();
  p.ParseFile(path, nullptr);
  EXPECT_EQ(announced.size(), 2u);
}

TEST(ParserDriver, UnreadableFileIsAnErrorMessage) {
  TStmtParser p;
  p.SetScriptFileName("missing.sql");
  std::string announced;
  p.OnErrorMessage = [&](TObject*, const std::string& text) { announced = text; };
  p.ParseFile("/nonexistent/dir/missing.sql", nullptr);
  ASSERT_EQ(p.MsgManager()->ErrCount(), 1);
  const TMsgData& m = *p.MsgManager()->Messages()[0];
  EXPECT_EQ(m.Msg, "Cannot open file: /nonexistent/dir/missing.sql");
  EXPECT_EQ(m.FileName, "missing.sql");
  EXPECT_EQ(m.PosY, 1);
  EXPECT_EQ(m.PosX, 1);
  // Searching backwards from position 0 can match at the very start alone, so this tests for a
  // prefix. Behind it the announced text also carries the script and the place.
  EXPECT_EQ(announced.rfind("Cannot open file: ", 0), 0u);
}

TEST(ParserDriver, ErrorWithoutHandlerGoesToTheMessageBox) {
  std::vector<std::string> shown;
  SetShowMsgSink([&](const std::string& s) { shown.push_back(s); });
  TStmtParser p;
  p.SetScriptFileName("x.sql");
  p.Load("x");
  p.NextSym();
  p.Check(syLParen);
  // The sink refers to a local of this test, so it is taken away before the assertions, one of
  // which could leave the test early.
  SetShowMsgSink(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Error: Missing: <(> (<EOF>)\r\nScript: x.sql Line:1 Pos:2\r\n");
}

// PosX points just behind the current symbol: on the second line two blanks and "abc def" fill
// columns 1 to 9, which gives 10.
TEST(ParserDriver, WarningsAreRecordedWithoutEvent) {
  TStmtParser p;
  p.SetScriptFileName("w.sql");
  int events = 0;
  p.OnErrorMessage = [&](TObject*, const std::string&) { ++events; };
  p.Load("\r\n  abc def x");
  p.NextSym();
  p.WrnMsg("careful");
  EXPECT_EQ(events, 0);
  ASSERT_EQ(p.MsgManager()->WrnCount(), 1);
  const TMsgData& m = *p.MsgManager()->Messages()[0];
  EXPECT_EQ(m.MsgType, TMsgType::mt_Wrn);
  EXPECT_EQ(m.FileName, "w.sql");
  EXPECT_EQ(m.PosY, 2);
  EXPECT_EQ(m.PosX, 10);
  EXPECT_FALSE(p.MsgManager()->IsErr());
}

// ---- expectations ---------------------------------------------------------------------

TEST(ParserDriver, ExpectationTexts) {
  struct TCase {
    const char* Text;
    std::uint8_t Expected;
    const char* Message;
  };
  // A message names the expected symbol first and then the one found, with its value where it is
  // an identifier. The value is in capitals, as the scanner stores names: "name" is shown as NAME.
  const TCase cases[] = {
      {"name", syRParen, "Missing: <)> (<Ident>: NAME)"},
      {"", syTerminator, "Missing: <TERM> (<EOF>)"},
      {"1.5", syIntegerValue, "Missing: <Integer value> (<Float value>)"},
      {"- x", syIntegerValue, "Missing: <Integer value> (<->)"},
      {"'s'", syComma, "Missing: <,> (<String value>)"},
  };
  for (const TCase& c : cases) {
    // A new parser for each case, so that exactly one error can be expected every time.
    TStmtParser p;
    p.OnErrorMessage = [](TObject*, const std::string&) {};
    p.Load(c.Text);
    EXPECT_FALSE(p.Check(c.Expected)) << c.Text;
    ASSERT_EQ(p.MsgManager()->ErrCount(), 1) << c.Text;
    EXPECT_EQ(p.MsgManager()->Messages()[0]->Msg, c.Message);
  }
}

TEST(ParserDriver, SignIsFoldedIntoAnExpectedNumber) {
  TStmtParser p;
  p.Load("- 5 + 2.5");
  // When a number is expected and a sign comes first, Check reads on to the number and puts the
  // sign into StrVal. IntVal keeps the bare 5; ReadSignedNumber below is the one that negates it.
  // Check does not move past the number, hence the NextSym before the next one.
  EXPECT_TRUE(p.Check(syIntegerValue));
  EXPECT_EQ(p.StrVal, "-5");
  EXPECT_EQ(p.IntVal, 5);
  p.NextSym();
  EXPECT_TRUE(p.Check(syFloatValue));
  EXPECT_EQ(p.StrVal, "+2.5");

  // A sign before no number stays the current symbol.
  TStmtParser q;
  q.OnErrorMessage = [](TObject*, const std::string&) {};
  q.Load("- x");
  EXPECT_FALSE(q.Check(syIntegerValue));
  EXPECT_EQ(q.Sy, syMinus);
  // The look at the symbol behind the sign must have been undone, or this step would go past X.
  q.NextSym();
  EXPECT_EQ(q.Sy, syIdent);
  EXPECT_EQ(q.Ident, "X");
}

TEST(ParserDriver, WordsAcceptAndNextCheck) {
  TStmtParser p;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.Load("tables (x)");
  EXPECT_TRUE(p.IsWord("tables"));
  EXPECT_FALSE(p.IsWord("table"));
  EXPECT_FALSE(p.MustBe("table"));
  EXPECT_EQ(p.MsgManager()->Messages().back()->Msg, "Must be: TABLE");
  EXPECT_EQ(p.Sy, syIdent);  // MustBe does not advance
  // NextCheck moves first and checks then, whereas Accept checks the current symbol and moves on
  // afterwards. That is why X is current after the next line.
  EXPECT_TRUE(p.NextCheck(syLParen));
  EXPECT_TRUE(p.Accept(syLParen));
  EXPECT_EQ(p.Ident, "X");
  EXPECT_FALSE(p.Accept(syComma));  // advances after the error too
  EXPECT_EQ(p.Sy, syRParen);
}

TEST(ParserDriver, IsWordComparesWithoutCaseAtEveryLength) {
  struct TCase {
    std::string Text, Word;
    bool Same;
  };
  // The lengths lie around 8 and 16 bytes, with a difference in the last byte and words that are a
  // prefix of the other. Letters beyond ASCII are compared without case too, and the last pair has
  // equally many characters but 8 against 9 bytes.
  const TCase cases[] = {
      {"a", "A", true},
      {"abc", "aBC", true},
      {"abcd", "ABCD", true},
      {"abcdefg", "ABCDEFG", true},
      {"abcdefgh", "ABCDEFGH", true},
      {"abcdefghi", "ABCDEFGHI", true},
      {"abcdefghijklmnop", "ABCDEFGHIJKLMNOP", true},
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ", true},
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPR", false},
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOP", false},
      {"abcdefgh", "ABCDEFG", false},
      {"abc", "ABD", false},
      {"a_", "A\x7f", false},  // differ in the case bit only, and are no letters
      {"caf\xc3\xa9", "CAF\xc3\x89", true},
      {"caf\xc3\xa9", "cafe", false},
      {"cafe", "caf\xc3\xa9", false},
      {"abcdefgh", "ABCDEFG\xc3\x89", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text + " / " + c.Word);
    TStmtParser p;
    p.IdentCharSet.set(0xE9);  // "é" continues a name
    p.Load(c.Text);
    // Without an identifier as the current symbol, a result of false would say nothing about the
    // comparison.
    ASSERT_EQ(p.Sy, syIdent);
    EXPECT_EQ(p.IsWord(c.Word), c.Same);
  }
}

TEST(ParserDriver, ReadPrecision) {
  TStmtParser p;
  TFldData fld(nullptr, nullptr);
  p.Load("(10, 2) x");
  // Reads the pair and goes past the closing parenthesis, so X is current afterwards.
  p.ReadPrecision(&fld);
  EXPECT_EQ(fld.Precision, 10);
  EXPECT_EQ(fld.Scale, 2);
  EXPECT_EQ(p.Ident, "X");
  // The current symbol is X and not a parenthesis: the field gets the default of 9 and 0, nothing
  // is consumed and no error is raised.
  p.ReadPrecision(&fld);
  EXPECT_EQ(fld.Precision, 9);
  EXPECT_EQ(fld.Scale, 0);
  // A precision without a scale leaves the field's scale as it was, so the 4 set here survives
  // "(7)". A caller that reuses a field has to reset it.
  fld.Scale = 4;
  p.Load("(7)");
  p.ReadPrecision(&fld);
  EXPECT_EQ(fld.Precision, 7);
  EXPECT_EQ(fld.Scale, 4);
  EXPECT_EQ(p.MsgManager()->ErrCount(), 0);
}

// ---- statements and the terminator ------------------------------------------------------

TEST(ParserDriver, StatementTextRunsToTheTerminator) {
  TStmtParser p;
  std::vector<TReported> reported;
  TObject handed;
  // The last parameter is a reference: what the handler stores there comes back through
  // AddStatement and ends up in Statements.
  p.OnAddStatement = [&](TObject* sender, const std::string& aText, TStatType aTyp, const std::string&, TDbObject,
                         TDbOperation, const std::string&, TObject*& Statement) {
    EXPECT_EQ(sender, &p);
    reported.push_back({aText, aTyp});
    Statement = &handed;
  };
  // The text starts at the first symbol and stops before the terminator, so the leading break and
  // blanks are missing from it, and the semicolon too.
  p.ParseScript(SplitLines("\r\n  CREATE TABLE T (A INTEGER);\r\n"), nullptr);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Text, "CREATE TABLE T (A INTEGER)");
  ASSERT_EQ(p.Statements.size(), 1u);
  EXPECT_EQ(p.Statements[0], &handed);

  // The last statement runs to the end of the text; comments between
  // statements are not part of them.
  reported.clear();
  // The lines are joined with CR LF, which shows in the text of the second statement. The note
  // stands before b, whose first symbol sets the beginning, so it belongs to neither text.
  p.ParseScript({"a 1; /* note */ b 2", "-- tail"}, nullptr);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].Text, "a 1");
  EXPECT_EQ(reported[1].Text, "b 2\r\n-- tail");
  EXPECT_EQ(p.MsgManager()->ErrCount(), 0);
}

// Without a handler the statement is still counted, with a null entry, so users of the list have
// to expect null.
TEST(ParserDriver, StatementWithoutHandlerStaysNull) {
  TStmtParser p;
  p.ParseScript({"x;"}, nullptr);
  ASSERT_EQ(p.Statements.size(), 1u);
  EXPECT_EQ(p.Statements[0], nullptr);
}

TEST(ParserDriver, Terminator) {
  TStmtParser p;
  p.Load("x;");
  p.NextSym();
  EXPECT_EQ(p.Sy, syTerminator);

  // With another terminator set, the semicolon becomes an ordinary symbol, which lets it stand
  // inside a statement.
  p.SetTermStr("^");
  p.Load("a;b^");
  std::vector<std::uint8_t> syms;
  for (; p.Sy != syEOF; p.NextSym()) syms.push_back(p.Sy);
  EXPECT_EQ(syms, (std::vector<std::uint8_t>{syIdent, sySemicolon, syIdent, syTerminator}));

  // A word terminator is exact in case and wins over the identifier.
  p.SetTermStr("GO");
  // The terminator is compared byte for byte, unlike the words of the language: "go" stays an
  // identifier.
  p.Load("GO go");
  EXPECT_EQ(p.Sy, syTerminator);
  p.NextSym();
  EXPECT_EQ(p.Sy, syIdent);

  // Switched off: a semicolon is a plain semicolon.
  p.SetTermStr("");
  p.Load(";");
  EXPECT_EQ(p.Sy, sySemicolon);
  // GenTerm falls back to a semicolon when no terminator is set, so generated text still ends its
  // statements.
  EXPECT_EQ(p.GenTerm(), ";");
  EXPECT_EQ(p.GenComment("c"), "/* c */");
}

TEST(ParserDriver, StatementsUnderACaretTerminator) {
  TStmtParser p;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetTermStr("^");
  std::vector<std::string> texts;
  p.OnAddStatement = [&](TObject*, const std::string& aText, TStatType, const std::string&, TDbObject,
                         TDbOperation, const std::string&, TObject*&) { texts.push_back(aText); };
  // The semicolons in the body do not end the procedure; the text is cut at the caret, and the
  // caret is left out.
  p.ParseScript({"CREATE PROCEDURE P AS BEGIN X; Y; END^", "SELECT 1^"}, nullptr);
  EXPECT_EQ(texts, (std::vector<std::string>{"CREATE PROCEDURE P AS BEGIN X; Y; END", "SELECT 1"}));
}

// ---- events -----------------------------------------------------------------------------

namespace {

class TTestStructure : public TCustomDBStructure {
 public:
  // Ties the structure to a model the test already has, so that an extractor can lead a parser to
  // that model.
  explicit TTestStructure(TCustomObjs* aObjs) { fObjs = aObjs; }
};

}  // namespace

TEST(ParserDriver, ProgressAndLogLines) {
  TStmtParser p;
  p.SetScriptFileName("s.sql");
  std::vector<std::pair<int, int>> progress;
  std::vector<std::string> log;
  p.OnProgressUpdate = [&](TObject*, int v, int m) { progress.emplace_back(v, m); };
  p.OnLogNextLine = [&](TObject*, const std::string& s) { log.push_back(s); };
  p.ParseScript({"a;", "b;", "c;"}, nullptr);
  // Three lines give four updates, the last one a step beyond the maximum. A handler that shows
  // progress has to cope with a value above it.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {4, 3}}));
  EXPECT_EQ(log, (std::vector<std::string>{"Parse Script: s.sql"}));

  progress.clear();
  p.UpdateProgress = false;
  p.ParseScript({"a;", "b;"}, nullptr);
  EXPECT_TRUE(progress.empty());
}

TEST(ParserDriver, EventsFallBackToTheModelsExtractor) {
  TObjs objs;
  // The links run both ways: the structure knows the model, and the model knows the structure. The
  // parser gets its model from the extractor, and both events reach the extractor's handlers with
  // the extractor as sender.
  TTestStructure structure(&objs);
  objs.SetDBStructure(&structure);
  TCustomExtract extractor;
  extractor.SetDBStructure(&structure);
  std::vector<std::string> log;
  int progress = 0;
  extractor.SetOnLogNextLine([&](TObject* sender, const std::string& s) {
    EXPECT_EQ(sender, &extractor);
    log.push_back(s);
  });
  extractor.SetOnProgressUpdate([&](TObject* sender, int, int) {
    EXPECT_EQ(sender, &extractor);
    ++progress;
  });

  TStmtParser p(&extractor);
  EXPECT_EQ(p.Objs, &objs);
  p.SetScriptFileName("f.sql");
  const std::string path = WriteTempFile("f.sql", "a;\r\nb;\r\n");
  p.ParseFile(path, &objs);
  EXPECT_EQ(log, (std::vector<std::string>{"Parse file: " + path}));
  EXPECT_EQ(progress, 3);

  // The parser's own handler wins.
  int own = 0;
  p.OnLogNextLine = [&](TObject*, const std::string&) { ++own; };
  p.ParseFile(path, &objs);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(log.size(), 1u);
  // The structure is a local of this test, so the extractor lets go of it before either is
  // destroyed.
  extractor.SetDBStructure(nullptr);
}

// ---- objects ---------------------------------------------------------------------------

TEST(ParserDriver, AddObj) {
  // Neither extractor nor model: the caller keeps the object unless it asks
  // for it to be freed.
  TStmtParser p;
  auto tbl = std::make_unique<TTblData>(nullptr);
  // The pointer is passed by reference, and a null result does not by itself say who holds the
  // object. With false the caller's pointer stays filled; with true the object is freed and the
  // pointer emptied.
  EXPECT_EQ(p.AddObj(tbl, false), nullptr);
  EXPECT_NE(tbl, nullptr);
  EXPECT_EQ(p.AddObj(tbl, true), nullptr);
  EXPECT_EQ(tbl, nullptr);

  // With a model the object is filed in the list of its kind.
  TObjs objs;
  p.SetObjs(&objs);
  auto t = std::make_unique<TTblData>(&objs);
  t->SetObjName("ORDERS");
  TTblData* raw = t.get();
  // The model takes the object over on success. The raw pointer was fetched before that and stays
  // valid, as it is the same object that is filed.
  EXPECT_EQ(p.AddObj(t), raw);
  EXPECT_EQ(objs.GetTable("ORDERS"), raw);
  // A second table of that name is refused (and freed by the model).
  auto dup = std::make_unique<TTblData>(&objs);
  dup->SetObjName("ORDERS");
  EXPECT_EQ(p.AddObj(std::move(dup)), nullptr);
  EXPECT_EQ(objs.Tbl.Count(), 1);
}

TEST(ParserDriver, AddObjPassesTheExtractorsFilter) {
  TObjs objs;
  TTestStructure structure(&objs);
  objs.SetDBStructure(&structure);
  TCustomExtract extractor;
  extractor.SetDBStructure(&structure);
  // "%" stands for any rest of the name, so TMP1 is kept out and ORDERS is not.
  extractor.SetExcludeObjsNames({"TMP%"});
  TStmtParser p(&extractor);
  auto keep = std::make_unique<TTblData>(&objs);
  keep->SetObjName("ORDERS");
  auto drop = std::make_unique<TTblData>(&objs);
  drop->SetObjName("TMP1");
  EXPECT_NE(p.AddObj(std::move(keep)), nullptr);
  // A filtered object gives null just as a refused duplicate does, so the result must be checked
  // before the object is used again.
  EXPECT_EQ(p.AddObj(std::move(drop)), nullptr);
  EXPECT_EQ(objs.Tbl.Count(), 1);
  extractor.SetDBStructure(nullptr);
}

// The model is set first; the type given to the parser afterwards is passed on to it.
TEST(ParserDriver, DatabaseTypeReachesTheModel) {
  TObjs objs;
  TStmtParser p;
  p.SetObjs(&objs);
  p.SetDatabaseType(TDatabaseType::dbMSSQL);
  EXPECT_EQ(p.DatabaseType(), TDatabaseType::dbMSSQL);
  EXPECT_EQ(objs.DatabaseType(), TDatabaseType::dbMSSQL);
}

TEST(ParserDriver, ScriptConnectionOptionsReachTheModel) {
  TObjs objs;
  TStmtParser p;
  // The options are set before any model is known and reach the one that ParseScript is given.
  p.ConnectionOptions().DatabaseName = "srv:/db/x.fdb";
  p.ParseScript({"a;"}, &objs);
  EXPECT_EQ(objs.ConnectionOptions().DatabaseName, "srv:/db/x.fdb");
}

// ---- SQL scanner ----------------------------------------------------------------------

TEST(SQLParser, ConcatAndComments) {
  TStmtParser p;
  p.Load("a || b");
  std::vector<std::uint8_t> syms;
  for (; p.Sy != syEOF; p.NextSym()) syms.push_back(p.Sy);
  EXPECT_EQ(syms, (std::vector<std::uint8_t>{syIdent, syConcat, syIdent}));

  p.Load("-- note\r\nx");
  // The comment ends at the LF, so the CR of the line break remains part of it.
  EXPECT_EQ(p.Comment, " note\r");
  EXPECT_EQ(p.Ident, "X");
  EXPECT_EQ(p.PosY(), 2);

  p.Load("/**/ y");
  // An empty comment replaces the one before it; the text of the note does not linger.
  EXPECT_EQ(p.Comment, "");
  EXPECT_EQ(p.Ident, "Y");
  p.Load("/* a */z");
  EXPECT_EQ(p.Comment, " a ");
  EXPECT_EQ(p.Ident, "Z");
  p.Load("/* multi\r\nline */ w -- end");
  // The comment behind w is not read yet, since scanning stops at the symbol. It replaces this one
  // with the next NextSym.
  EXPECT_EQ(p.Comment, " multi\r\nline ");
  EXPECT_EQ(p.Ident, "W");
  p.NextSym();
  EXPECT_EQ(p.Sy, syEOF);
  EXPECT_EQ(p.Comment, " end");

  // An unclosed block comment takes the rest of the text.
  p.Load("/* open x y");
  EXPECT_EQ(p.Sy, syEOF);
  EXPECT_TRUE(p.AtEnd());
}

TEST(SQLParser, SingleBarIsInvalid) {
  TStmtParser p;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.Load("a | b");
  p.NextSym();
  // An invalid character ends the scan: the symbol becomes the end of the text, and b is not read.
  EXPECT_EQ(p.Sy, syEOF);
  ASSERT_EQ(p.MsgManager()->ErrCount(), 1);
  EXPECT_EQ(p.MsgManager()->Messages()[0]->Msg, "Invalid char in source text: \"|\".");
}

TEST(SQLParser, SkipToAndTextFrom) {
  TStmtParser p;
  p.Load("select a , b from t ; next");
  const std::int32_t start = p.SyBegPos;
  EXPECT_EQ(p.SkipTo({syEOF, syComma}), syComma);
  // The text runs to the end of the last symbol before the current one, so neither the comma nor
  // the blank in front of it is included.
  EXPECT_EQ(p.TextFrom(start), "select a");
  EXPECT_EQ(p.SkipTo({syEOF, syComma}), syComma);  // already there
  EXPECT_EQ(p.SkipTo({syTerminator}), syTerminator);
  EXPECT_EQ(p.TextFrom(start), "select a , b from t");
  // The end of the text stops a skip whose set lacks it.
  EXPECT_EQ(p.SkipTo({syLParen}), syEOF);
}

TEST(SQLParser, ReadSignedNumber) {
  TStmtParser p;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.Load("- 7");
  EXPECT_EQ(p.ReadSignedNumber(), "-7");
  // Here IntVal carries the sign as well, so "- 7" gives -7. If no number follows the sign, the
  // result is empty and the error names the symbol found.
  EXPECT_EQ(p.IntVal, -7);
  p.Load("+3");
  EXPECT_EQ(p.ReadSignedNumber(), "+3");
  EXPECT_EQ(p.IntVal, 3);
  p.Load("7");
  EXPECT_EQ(p.ReadSignedNumber(), "7");
  p.Load("- x");
  EXPECT_EQ(p.ReadSignedNumber(), "");
  EXPECT_EQ(p.MsgManager()->Messages().back()->Msg, "Missing: <Integer value> (<Ident>: X)");
}

TEST(SQLParser, QualifyNamePerDialect) {
  struct TCase {
    TDatabaseType Type;
    const char* Expected;
  };
  const TCase cases[] = {
      {TDatabaseType::dbMSSQL, "dbo.T"},       {TDatabaseType::dbSybaseASE, "dbo.T"},
      {TDatabaseType::dbSybaseASA, "DBA.T"},   {TDatabaseType::dbPostgreSQL, "public.T"},
      {TDatabaseType::dbInterBase, "T"},       {TDatabaseType::dbOracle, "T"},
  };
  // The default schema is added when none is given and the last argument asks for it. A given
  // schema wins, and InterBase and Oracle have no default, so the bare name comes back.
  for (const TCase& c : cases) {
    TStmtParser p;
    p.SetDatabaseType(c.Type);
    EXPECT_EQ(p.QualifyName("T", "", true), c.Expected);
    EXPECT_EQ(p.QualifyName("T", "", false), "T");
    EXPECT_EQ(p.QualifyName("T", "S", true), "S.T");
  }
}

TEST(SQLParser, GotoContextRestoresSymbolIdentAndPosition) {
  TStmtParser p;
  p.Load("abc\r\n  def 42 'str'");
  // Making the context already takes the snapshot, so GotoContext can return here without a
  // SaveContext.
  TParseContext ctx(&p);
  const std::int32_t ix = p.ix, line = p.Line, chPos = p.ChPos, begPos = p.SyBegPos;
  p.NextSym();
  p.NextSym();
  p.NextSym();
  EXPECT_EQ(p.Sy, syStringValue);
  EXPECT_EQ(p.Line, 2);
  ctx.GotoContext();
  EXPECT_EQ(p.Sy, syIdent);
  EXPECT_EQ(p.Ident, "ABC");
  EXPECT_EQ(p.ix, ix);
  EXPECT_EQ(p.Line, line);
  EXPECT_EQ(p.ChPos, chPos);
  EXPECT_EQ(p.SyBegPos, begPos);
  // Values outside the snapshot keep those of the last symbol read.
  EXPECT_EQ(p.StrVal, "str");
  EXPECT_EQ(p.IntVal, 42);
  p.NextSym();
  EXPECT_EQ(p.Ident, "DEF");
  EXPECT_EQ(p.Line, 2);

  // The parser's own pair does the same.
  TParseContext mark(&p);
  // The snapshot is taken at DEF; after the step to 42 and back, the next symbol has to be 42 once
  // more.
  p.SaveContext(mark);
  p.NextSym();
  p.RestoreContext(mark);
  EXPECT_EQ(p.Ident, "DEF");
  p.NextSym();
  EXPECT_EQ(p.IntVal, 42);
}

TEST(SQLParser, ContextStack) {
  TStmtParser p;
  EXPECT_EQ(p.ParseCtxSize(), 0);
  EXPECT_EQ(p.InnermostContext(), nullptr);
  TParseContext* outer = p.PushContext();
  // The alias is entered in the outer context and must still be there when the inner one has been
  // opened and closed.
  outer->AddTable("T1", "X");
  TParseContext* inner = p.PushContext();
  EXPECT_EQ(p.ParseCtxSize(), 2);
  EXPECT_EQ(p.InnermostContext(), inner);
  EXPECT_FALSE(inner->SecondPass);
  p.PopContext();
  EXPECT_EQ(p.InnermostContext(), outer);
  EXPECT_EQ(outer->SelectAliases, (std::vector<std::string>{"X"}));
  p.PopContext();
  // One pop more than there were pushes: on an empty stack it does nothing, and the size stays 0.
  p.PopContext();
  EXPECT_EQ(p.ParseCtxSize(), 0);
}

TEST(SQLParser, ExtractToTerm) {
  TStmtParser p;
  p.SetBuffer("SELECT 1;\r\ngo\r\nx");
  // The word is found without regard to case and is not consumed. The scanner stops on its first
  // character, with ix one past ch, which is why the next check copies from ix - 1.
  EXPECT_EQ(p.ExtractToTerm({"\r\nGO"}), "SELECT 1;");
  EXPECT_EQ(p.ch, U'\r');
  EXPECT_EQ(p.CopyText(p.ix - 1, 4), "\r\ngo");

  // The first of several words ends the text.
  p.SetBuffer("BEGIN x; END$$ more // y");
  // The earliest place in the text decides, not the order of the words: "$$" comes second in the
  // list but first in the buffer.
  EXPECT_EQ(p.ExtractToTerm({"//", "$$"}), "BEGIN x; END");
  EXPECT_EQ(p.ch, U'$');

  // A slash line that opens a comment does not end the text.
  p.SetBuffer("a\r\n/* c */\r\n/\r\nb");
  EXPECT_EQ(p.ExtractToTerm({"\r\n/"}), "a\r\n/* c */");
  EXPECT_EQ(p.CopyText(p.ix - 1, 3), "\r\n/");

  // Without any of the words, the rest of the text.
  p.SetBuffer("no end here");
  EXPECT_EQ(p.ExtractToTerm({"\r\nGO"}), "no end here");
  EXPECT_TRUE(p.AtEnd());
  p.SetBuffer("");
  EXPECT_EQ(p.ExtractToTerm({"X"}), "");
}

TEST(SQLParser, TrimTextLines) {
  EXPECT_EQ(TrimTextLines(""), "");
  EXPECT_EQ(TrimTextLines("a  \nb"), "a\r\nb");
  // Blank lines at both ends and blanks at the end of a line go, and each break becomes CR LF. The
  // indent of an inner line stays, while that of the first line is dropped with the rest of the
  // leading blanks.
  EXPECT_EQ(TrimTextLines("\r\n\r\n  create view v as\t\r\n  select 1  \r\r\n\r\n"),
            "create view v as\r\n  select 1");
  EXPECT_EQ(TrimTextLines(" \r\n \t "), "");
}

TEST(SQLParser, RemoveDoubleParens) {
  struct TCase {
    const char* Text;
    const char* Expected;
  };
  const TCase cases[] = {
      {"((a))", "(a)"},
      {"(((0)))", "(0)"},
      {"(())", "()"},
      {"((a))+((b))", "((a))+((b))"},
      // The operands' own parentheses are no doubled pair: the outer one stays.
      {"((a)+(b))", "((a)+(b))"},
      {"((a > 0) AND (a < 9))", "((a > 0) AND (a < 9))"},
      {"(((a > 0) AND (a < 9)))", "((a > 0) AND (a < 9))"},
      {"(((a) + (b)) * (c))", "(((a) + (b)) * (c))"},
      {"(a)", "(a)"},
      {"(('(')) ", "(('(')) "},
      {"(([x]>(0)))", "([x]>(0))"},
      {"((')'))", "(')')"},
      {"", ""},
      {"((", "(("},
  };
  TStmtParser p;
  for (const TCase& c : cases) {
    // Both functions must agree on every case. A pair is dropped if it directly encloses another
    // pair around the same whole text, so "(((0)))" loses two of its three, while "((a)+(b))"
    // loses none.
    EXPECT_EQ(RemoveDoubleParens(c.Text), c.Expected) << c.Text;
    EXPECT_EQ(p.ExprRemoveParents(c.Text), c.Expected) << c.Text;
  }
  // A check nested a hundred thousand deep loses every doubled pair, and
  // keeps one that does not enclose the whole text.
  const std::string deep(100000, '(');
  const std::string closed(100000, ')');
  // All but one of the hundred thousand pairs go. In the next check the text continues behind the
  // nest, so no pair encloses the whole and nothing is removed.
  EXPECT_EQ(RemoveDoubleParens(deep + "a" + closed), "(a)");
  EXPECT_EQ(RemoveDoubleParens(deep + "a" + closed + "+(b)"), deep + "a" + closed + "+(b)");
  // The parenthesis inside the quotes is text and must not be counted as the end of a pair.
  EXPECT_EQ(RemoveDoubleParens(deep + "')'" + closed), "(')')");
}

TEST(SQLParser, LocalVariablesIgnoreCase) {
  TStmtParser p;
  p.LocalVariables = {"Counter"};
  EXPECT_TRUE(p.IsLocalVariable("COUNTER"));
  // The whole name has to match; a beginning of it is not enough.
  EXPECT_FALSE(p.IsLocalVariable("COUNT"));
}
