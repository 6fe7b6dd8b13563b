// MS SQL Server script parser: the scanner (GO lines, brackets, N'' and
// binary literals, compound operators, nested comments), dotted names, the
// batch loop and its reports, tables, columns and types, constraints and
// ALTER TABLE, indexes, types, schemas, sequences and the database, the
// security statements, expressions, and a script as SSMS writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {
namespace {

using T = TDBFieldType;

// One OnAddStatement call as a value. SetUp fills it with a brace list, so the field order here
// must match the order there. The callback's object pointers and its last string are not kept.
struct TMSSQLReport {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
};

// googletest builds a new fixture for each TEST_F, so model, parser and both lists start empty
// there. Within one test they carry over: messages, reports and tables of an earlier Script call
// are still present in the next, which is why the table-driven tests clear the message manager for
// each case.
class MSSQLParserTest : public testing::Test {
 protected:
  // The database type is set before a test can parse anything. Both callbacks capture the fixture
  // and append to its lists, so a test reads what was reported after the parser has returned.
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbMSSQL);
    // The last argument is a reference through which a handler could hand back an object; this
    // handler leaves it as it came.
    parser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                   TDbObject aObjType, TDbOperation aOperation, const std::string&,
                                   TObject*&) { reports.push_back({aText, aTyp, aObjName, aObjType, aOperation}); };
    // Kept apart from the message manager that Errors() reads, so a test can check both ways an
    // error gets out.
    parser.OnErrorMessage = [this](TObject*, const std::string& aText) { announced.push_back(aText); };
    parser.SetScriptFileName("script.sql");
  }

  // Writes the option in the model and not in the parser, so a test can switch the version between
  // two parser calls on the same text.
  void Version(TMSSQLServerVersionType aVersion) { model.MSSQLServerOptions().SQLServerVersion = aVersion; }
  // Only switches on. A test that needs both settings, such as ObjectNames, assigns the option
  // itself.
  void CaseSensitive() { model.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true; }

  // The script pass of an executor: every statement reported.
  void Script(const std::string& aText) { parser.ParseScript(SplitLines(aText), &model); }

  // The symbols of a text as "name" or "name=value".
  std::vector<std::string> Scan(const std::string& aText) {
    // Scanning goes around ParseScript, so the parser has to be given the model by hand. The
    // model's options matter even here: they decide whether names are folded to upper case.
    parser.SetObjs(&model);
    parser.SetBuffer(aText);
    std::vector<std::string> result;
    // NextSym also loads the first symbol. The loop ends only when the symbol is syEOF and the
    // text is used up, so an end symbol that came too early would show in the result instead of
    // cutting it short. The closing end symbol itself is not recorded.
    for (parser.NextSym(); !(parser.Sy == syEOF && parser.AtEnd()); parser.NextSym()) {
      std::string s = parser.SymbolName(parser.Sy);
      if (parser.Sy == syIdent) s += "=" + parser.Ident;
      // The three kinds of literal are compared by their text, so $12.50 must come out as "<Float
      // value>=12.50" with its trailing zero and without the currency sign.
      if (parser.Sy == syStringValue || parser.Sy == syIntegerValue || parser.Sy == syFloatValue)
        s += "=" + parser.StrVal;
      result.push_back(s);
    }
    return result;
  }

  // Takes the error messages in the order they were given and leaves out other kinds. The list
  // covers everything since the last Clear, because setting a new buffer does not empty the
  // message manager.
  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
    return result;
  }
  // Gives an empty string when there is no error, so front() is not called on an empty list and a
  // table of cases can write "" for a text that must read without a message.
  std::string FirstError() const { return Errors().empty() ? std::string() : Errors().front(); }

  // Entries that hold another class, or no object at all, fail the cast and are skipped. The
  // pointers returned still belong to the list and are good only while the model keeps those
  // entries.
  template <class TObjClass>
  std::vector<TObjClass*> All(const TCustomObjs::TObjList& aList) const {
    std::vector<TObjClass*> result;
    for (const auto& e : aList)
      if (auto* o = dynamic_cast<TObjClass*>(e.Obj.get())) result.push_back(o);
    return result;
  }
  // Returns the first match in list order, or null. The schema is not compared, and the table name
  // has to be given as the model stores it, so "T" for a table written as t.
  TCtrData* ConstraintOf(const std::string& aTable, TConstraintType aType) const {
    for (TCtrData* c : All<TCtrData>(model.Ctr))
      if (c->TblName() == aTable && c->ctType() == aType) return c;
    return nullptr;
  }
  // Reads the names of the entries and not the objects behind them. That matters for key and index
  // columns, where an ascending column is an entry with a name and a null object.
  static std::vector<std::string> Names(const TOwnedNamedList<TFldData>& aList) {
    std::vector<std::string> result;
    for (const auto& e : aList) result.push_back(e.Name);
    return result;
  }

  // Members are destroyed in reverse order, so the parser, which is handed a pointer to this
  // model, goes before it.
  TObjs model;
  TMSSQLParser parser;
  std::vector<TMSSQLReport> reports;
  std::vector<std::string> announced;
};

// ---- scanner --------------------------------------------------------------------------

TEST_F(MSSQLParserTest, ScannerSymbols) {
  using V = std::vector<std::string>;
  // Symbols holds the expected list in the form Scan builds, so a word shows its folded name: a is
  // "<Ident>=A".
  struct TCase {
    const char* Text;
    V Symbols;
  };
  // An odd number of hex digits is filled up on the left: 0x141 is read as 0141 and gives the
  // bytes 01 and 41, while 0x4142 gives 41 and 42, which is AB. A bare 0x is an empty string, and
  // a lone 0 is an integer.
  const TCase cases[] = {
      // GO lines in any case, with a tab or at the very end; GOTO and GO: are no batch end.
      {"a\r\ngo\r\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      {"a\r\nGO\t\r\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      {"a\r\nGO", {"<Ident>=A", "<Terminator>"}},
      // The repeat count of a GO line belongs to it.
      {"a\r\nGO 5\r\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      {"a\r\nGOTO x", {"<Ident>=A", "GOTO", "<Ident>=X"}},
      {"GO: a", {"<Label:>", "<Ident>=A"}},
      // The word GO anywhere, bracketed too, and in a text of bare line feeds.
      {"select 1 GO", {"SELECT", "<Integer value>=1", "<Terminator>"}},
      {"[go]", {"<Terminator>"}},
      {"a\ngo\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      // Brackets keep blanks and case; a doubled bracket is one.
      {"[My Table].[x]", {"<Ident>=My Table", "<.>", "<Ident>=x"}},
      {"[a]]b]", {"<Ident>=a]b"}},
      {"[select]", {"<Ident>=select"}},
      // Temporary names keep their number signs and case; variables are words.
      {"#tmp ##Glob @v @@rowcount", {"<Ident>=#tmp", "<Ident>=##Glob", "<Ident>=@V", "<Ident>=@@ROWCOUNT"}},
      // Operators of T-SQL, with blanks inside as the server allows.
      {"a ! = b", {"<Ident>=A", "[<>]", "<Ident>=B"}},
      {"a *  = b", {"<Ident>=A", "<*=>", "<Ident>=B"}},
      {"a =* b", {"<Ident>=A", "<=*>", "<Ident>=B"}},
      {"a += 1", {"<Ident>=A", "<+=>", "<Integer value>=1"}},
      {"a !< b !> c", {"<Ident>=A", "!<", "<Ident>=B", "!>", "<Ident>=C"}},
      {"a ^ b | c || d ~e", {"<Ident>=A", "<^>", "<Ident>=B", "<|>", "<Ident>=C", "<||>", "<Ident>=D", "<~>", "<Ident>=E"}},
      {"x::y {fn}", {"<Ident>=X", "<::>", "<Ident>=Y", "<{>", "<Ident>=FN", "<}>"}},
      // Literals.
      {"0x4142 0x 0", {"<String value>=AB", "<String value>=", "<Integer value>=0"}},
      {"0x141", {"<String value>=\x01\x41"}},
      {"$12.50 $5", {"<Float value>=12.50", "<Integer value>=5"}},
      {"N'x''y'", {"<String value>=x'y"}},
      // Nested comments are one comment.
      {"/* a /* b */ c */ x -- rest\r\ny", {"<Ident>=X", "<Ident>=Y"}},
      // END CONVERSATION is one symbol; a longer word is not CONVERSATION.
      {"END CONVERSATION @h", {"END CONVERSATION", "<Ident>=@H"}},
      {"END CONVERSATIONS", {"END", "<Ident>=CONVERSATIONS"}},
  };
  // All cases run through the same parser, so a text must leave nothing behind that changes how
  // the next one is scanned. The text is added to the failure output because the line number would
  // be the same for every case.
  for (const TCase& c : cases) EXPECT_EQ(Scan(c.Text), c.Symbols) << c.Text;
  // One check after the loop is enough, as messages pile up over all the scans.
  EXPECT_TRUE(Errors().empty()) << FirstError();
}

// The steps depend on their order: each one starts from the flag, option or messages the step
// before has left.
TEST_F(MSSQLParserTest, ScannerStatesAndMessages) {
  // N'' sets the Unicode flag, a plain string clears it.
  Scan("N'a'");
  // Scan has already run to the end of the text here, so the flag has to outlive the literal and
  // hold until another string is read.
  EXPECT_TRUE(parser.UnicodeStr);
  Scan("'a'");
  // The flag was true just before, so false shows that the plain string cleared it and not merely
  // that it started out that way.
  EXPECT_FALSE(parser.UnicodeStr);
  // Double quotes name only while QUOTED_IDENTIFIER is on, and then GO in them is a name.
  EXPECT_EQ(Scan("\"My Col\""), std::vector<std::string>{"<String value>=My Col"});
  // The same text that was a string a moment ago is now a name. The quoted GO also stays a name,
  // unlike [go] in the scanner cases, which ends the batch.
  parser.SetQuotedIdent(true);
  EXPECT_EQ(Scan("\"My Col\" \"GO\""), (std::vector<std::string>{"<Ident>=My Col", "<Ident>=GO"}));
  parser.SetQuotedIdent(false);
  // Names keep their case when the model compares them case-sensitively.
  CaseSensitive();
  // With folding the result would be @V and TBL. Scan hands the model over again, and the option
  // is taken from there.
  EXPECT_EQ(Scan("@v tbl"), (std::vector<std::string>{"<Ident>=@v", "<Ident>=tbl"}));
  // A nested comment keeps its inner delimiters.
  Scan("/* a /* b */ c */ x");
  // Only the outermost delimiters are cut off; the blanks next to them stay.
  EXPECT_EQ(parser.Comment, " a /* b */ c ");
  // Checked before the three faulty texts below. A message left by an earlier scan would otherwise
  // stand in front of the ones expected there.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // Each of the three texts must give exactly one message, and the scan must still reach the end
  // of the text, or the loop in Scan would not finish. The position reported for the comment is
  // that of its opening delimiter, counted from 1.
  Scan("[open");
  Scan("a ! b");
  Scan("/* never closed");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Unterminated bracket Identifier", "Invalid char in source text: \"!\".",
                                                "Unterminated comment: \"/*\" at line 1, position 1 is never closed"}));
}

// Calls the reading functions directly. Each of them works from the current symbol, so a NextSym
// has to follow every SetBuffer.
TEST_F(MSSQLParserTest, ReadToGoAndAssignOperators) {
  parser.SetObjs(&model);
  // GOTO at the start of a line is no GO line.
  parser.SetBuffer("IF 1=1\r\n  PRINT 'go on'\r\nGOTO x\r\nGO\r\nb");
  // Makes IF the current symbol. ReadToGo returns what follows it, so the result begins with the
  // blank before 1=1, and it ends before the line break in front of GO.
  parser.NextSym();
  EXPECT_EQ(parser.ReadToGo(), " 1=1\r\n  PRINT 'go on'\r\nGOTO x");
  parser.NextSym();
  // ReadToGo stops short of the GO line, so the batch end is still there for the caller to read.
  EXPECT_EQ(parser.Sy, syTerminator);
  // Without CR LF line ends there is no GO line: the rest of the text.
  parser.SetBuffer("IF x\ngo\nb");
  parser.NextSym();
  // The scanner itself does take go between bare line feeds as a batch end, as the scanner cases
  // show. ReadToGo looks for whole GO lines with CR LF, so it runs on here and the go lands in the
  // body.
  EXPECT_EQ(parser.ReadToGo(), " x\ngo\nb");

  parser.SetBuffer("+= |=");
  parser.NextSym();
  // A script is read with the syntax of every version: SQL Server 2000 too.
  Version(TMSSQLServerVersionType::st_MSSQL2000);
  // Asking does not move on: the same += is still current for the second question under the other
  // version.
  EXPECT_TRUE(parser.IsAssignOp());
  Version(TMSSQLServerVersionType::st_MSSQL2008);
  EXPECT_TRUE(parser.IsAssignOp());
  parser.NextSym();
  EXPECT_FALSE(parser.IsAssignOp());
}

// ---- names ------------------------------------------------------------------------------

TEST_F(MSSQLParserTest, ObjectNames) {
  // Kind tells ReadObjName what sort of name to expect, and CaseSensitive is put into the model
  // before the case is read.
  struct TCase {
    const char* Text;
    TDbObject Kind;
    bool CaseSensitive;
    std::vector<std::string> Parts;  // server, database, owner, object, field
    const char* Next;                // the symbol left current
  };
  // The kind decides what the last part means: for an index t.ix is table T with field IX,
  // otherwise a two-part name is owner and object. A missing owner becomes DBO, also in db..obj.
  // Four parts are the limit, so in srv.db.own.obj.x the second-last symbol, the dot, is left
  // current. Brackets do not stop the folding here: [Sales] becomes SALES, although the scanner
  // keeps its case.
  const TCase cases[] = {
      {"t", TDbObject::dboUnknown, false, {"", "", "DBO", "T", ""}, "<EOF>"},
      {"t", TDbObject::dboUnknown, true, {"", "", "dbo", "t", ""}, "<EOF>"},
      {"[Sales].[Order Items]", TDbObject::dboUnknown, false, {"", "", "SALES", "ORDER ITEMS", ""}, "<EOF>"},
      {"srv.db.own.obj", TDbObject::dboUnknown, false, {"SRV", "DB", "OWN", "OBJ", ""}, "<EOF>"},
      {"srv.db.own.obj.x", TDbObject::dboUnknown, false, {"SRV", "DB", "OWN", "OBJ", ""}, "<.>"},
      {"db..obj", TDbObject::dboUnknown, false, {"", "DB", "DBO", "OBJ", ""}, "<EOF>"},
      {"t.ix", TDbObject::dboIndex, false, {"", "", "DBO", "T", "IX"}, "<EOF>"},
      {"s.t.ix", TDbObject::dboIndex, false, {"", "", "S", "T", "IX"}, "<EOF>"},
      {"<Table_Name, sysname, T1>", TDbObject::dboUnknown, true, {"", "", "dbo", "<Table_Name, sysname, T1>", ""},
       "<EOF>"},
  };
  for (const TCase& c : cases) {
    // Assigned for every case and not only switched on, so that a case-insensitive one can follow
    // a case-sensitive one.
    model.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = c.CaseSensitive;
    parser.SetObjs(&model);
    parser.SetBuffer(c.Text);
    // ReadObjName starts from the current symbol, so the first one has to be loaded before the
    // call.
    parser.NextSym();
    parser.ReadObjName(c.Kind, true);
    EXPECT_EQ((std::vector<std::string>{parser.IdentRplName, parser.IdentDb_Name, parser.IdentUsrName,
                                        parser.IdentObjName, parser.IdentFldName}),
              c.Parts)
        << c.Text;
    EXPECT_EQ(parser.SymbolName(parser.Sy), c.Next) << c.Text;
  }
  // The last case leaves the option on. The names read below are expected in upper case, so it has
  // to be off again.
  model.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = false;
  // Has to come before the text "t.)", which gives an error on purpose.
  EXPECT_TRUE(Errors().empty()) << FirstError();

  std::string first, second, last;
  parser.SetBuffer("t.* x");
  parser.NextSym();
  parser.ReadThreePartName(first, second, last);
  // The parts fill from the right: with two of them the first stays empty. The star counts as a
  // last part.
  EXPECT_EQ((std::vector<std::string>{first, second, last}), (std::vector<std::string>{"", "T", "*"}));
  parser.SetBuffer("t.)");
  parser.NextSym();
  parser.ReadThreePartName(first, second, last);
  // The variable still holds "*" from the call before, so an empty string shows that the missing
  // part was cleared and not just left alone.
  EXPECT_EQ(last, "");
  EXPECT_EQ(Errors().size(), 1u);
  parser.SetBuffer("a.b.[c d]");
  parser.NextSym();
  // The qualifiers a and b are read and dropped; only the last part comes back, folded to upper
  // case.
  EXPECT_EQ(parser.ReadUnqualifiedName(), "C D");
}

// ---- batches and reports ------------------------------------------------------------------

TEST_F(MSSQLParserTest, BatchesAndReports) {
  // The first four statements or groups stand in batches of their own, and the last batch holds
  // five statements in a row without semicolons. The final GO has no line end after it and must
  // still close the batch.
  Script(
      "USE sales\r\nGO\r\n"
      "SELECT 1\r\nGO\r\nSELECT 2\r\nGO\r\n"
      "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)\r\nGO\r\n"
      "WHILE 1 = 1\r\nBEGIN\r\n  BREAK\r\nEND\r\nGO\r\n"
      "DROP TABLE a, b\r\n"
      "DROP INDEX t.ix\r\n"
      "TRUNCATE TABLE db.dbo.t\r\n"
      "SET ANSI_NULLS ON\r\n"
      "COMMIT TRANSACTION\r\n"
      "GO");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // Ten reports come from USE, two SELECTs, the pair of INSERTs, WHILE, and the five statements of
  // the last batch. The assertion stops the test when the count is wrong, because the lines below
  // index into the list.
  ASSERT_EQ(reports.size(), 10u);
  EXPECT_EQ(reports[0].Typ, TStatType::stConnect);
  EXPECT_EQ(reports[0].ObjName, "SALES");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboDatabase);
  EXPECT_EQ(reports[1].Typ, TStatType::stSelect);
  // The text stops before the line break and the GO line that follow the statement.
  EXPECT_EQ(reports[1].Text, "SELECT 1");
  EXPECT_EQ(reports[2].Typ, TStatType::stSelect);
  // The script pass skips to the end of the batch: both INSERTs are one statement.
  EXPECT_EQ(reports[3].Typ, TStatType::stInsert);
  EXPECT_EQ(reports[3].Text, "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
  // Line breaks within a statement are kept as they were written.
  EXPECT_EQ(reports[4].Text, "WHILE 1 = 1\r\nBEGIN\r\n  BREAK\r\nEND");
  // DROP TABLE a, b gives one report for the whole list, and it carries the name of the last
  // table.
  EXPECT_EQ(reports[5].ObjName, "B");
  EXPECT_EQ(reports[5].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[5].Operation, TDbOperation::odbDrop);
  // The old form table.index is reported with both parts. CREATE INDEX, by contrast, reports the
  // index name alone.
  EXPECT_EQ(reports[6].ObjName, "T.IX");
  EXPECT_EQ(reports[6].ObjType, TDbObject::dboIndex);
  EXPECT_EQ(reports[7].Text, "TRUNCATE TABLE db.dbo.t");
  EXPECT_EQ(reports[8].Text, "SET ANSI_NULLS ON");
  // The SET statement is reported and also changes the parser's own setting.
  EXPECT_TRUE(parser.AnsiNulls);
  EXPECT_EQ(reports[9].Text, "COMMIT TRANSACTION");
  // A script that ends without GO loses nothing.
  reports.clear();
  Script("CREATE TABLE t (a int)");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ObjName, "T");
  // Objects are looked up by schema and name. The script gives no schema, so the table is found
  // under DBO.
  EXPECT_NE(model.GetTable("DBO.T"), nullptr);
}

TEST_F(MSSQLParserTest, TerminateFlagStopsBeforeTheNextBatch) {
  // The flag is not part of the fixture, so it outlives this test and has to be put back by hand;
  // left on, it would stop the scripts of later tests. It is already set when the script starts,
  // so not even the first batch is read.
  TerminateFlag = true;
  Script("CREATE TABLE a (x int)\r\nGO\r\nCREATE TABLE b (x int)");
  TerminateFlag = false;
  EXPECT_EQ(model.GetTable("DBO.A"), nullptr);
  EXPECT_TRUE(reports.empty());
}

TEST_F(MSSQLParserTest, StatementErrors) {
  // Errors lists the messages expected first. An empty list means that the text must give no
  // message at all.
  struct TCase {
    const char* Text;
    std::vector<std::string> Errors;
  };
  // The expected texts are the parser's messages letter for letter, so a change of wording there
  // has to be made here as well.
  const TCase cases[] = {
      // The forms of SSMS scripts and of every version of the server.
      {"DROP INDEX ix ON t", {}},
      {"DROP INDEX [IX_T_a] ON [dbo].[T] WITH ( ONLINE = OFF )\r\nGO\r\nDROP INDEX t.ix, ix2 ON s.u\r\nGO", {}},
      {"ALTER INDEX ix ON t REBUILD", {}},
      {"ALTER INDEX ALL ON [dbo].[T] REBUILD PARTITION = ALL WITH (ONLINE = OFF, FILLFACTOR = 80)\r\n"
       "ALTER INDEX [IX] ON [dbo].[T] DISABLE\r\nALTER INDEX ix ON t REORGANIZE;\r\nGO",
       {}},
      {"CREATE SYNONYM [dbo].[Types] FOR [srv].[db].[dbo].[TEST_TYPES]\r\nGO", {}},
      {"CREATE PARTITION FUNCTION [pfYears](int) AS RANGE RIGHT FOR VALUES (2020, 2021)\r\nGO\r\n"
       "CREATE PARTITION SCHEME [psYears] AS PARTITION [pfYears] ALL TO ([PRIMARY])\r\nGO\r\n"
       "ALTER PARTITION SCHEME psYears NEXT USED [PRIMARY]\r\n"
       "ALTER PARTITION FUNCTION pfYears() SPLIT RANGE (2023)\r\nGO\r\n"
       "CREATE TABLE [dbo].[P]([y] [int] NOT NULL) ON [psYears]([y])\r\nGO",
       {}},
      {"CREATE PARTITION TABLE x", {"Must be: SCHEME"}},
      {"REVERT WITH COOKIE = @c", {"Must be: GOOKIE"}},
      {"CREATE FOO x", {"Unknown CREATE-statement: FOO"}},
      {"DROP FOO x", {"Unknown DROP-statement"}},
      {"SET STATISTICS IO ON", {"Unknown SET-statement."}},
      {"SET TRANSACTION ISOLATION LEVEL SNAPSHOT", {"Unknown transaction isolation level"}},
      {"sp_configure 'show advanced options', 1\r\nGO\r\nRECONFIGURE WITH OVERRIDE\r\nGO", {}},
      {"SET XACT_ABORT ON\r\nSET NOCOUNT ON; SET @x = 1", {}},
      {"DROP TABLE IF EXISTS [dbo].[T]\r\nGO;\r\nCREATE OR ALTER VIEW v AS SELECT 1\r\nGO", {}},
  };
  for (const TCase& c : cases) {
    // Without this the messages of earlier cases would stand first in the list and be compared in
    // place of this one's.
    parser.MsgManager()->Clear();
    Script(c.Text);
    // The list is cut to the number of messages expected. With one expected and three given, only
    // the first is compared; with one expected and none given, the list stays empty and the
    // comparison fails.
    std::vector<std::string> errors = Errors();
    // "Unknown statement" can come more than once as the loop walks on.
    errors.resize(std::min(errors.size(), c.Errors.size()));
    EXPECT_EQ(errors, c.Errors) << c.Text;
    // When no message is expected, the cut above leaves an empty list whatever was given, so the
    // full list has to be checked again.
    if (c.Errors.empty()) {
      EXPECT_TRUE(Errors().empty()) << c.Text << ": " << FirstError();
    }
  }
  // While the extractor reads a file (bodies read, as a parser is made),
  // nothing is reported.
  TMSSQLParser reader;
  // Only the local callback sets this variable. It captures by reference, and reader must
  // therefore not be used after the variable is gone.
  bool reported = false;
  reader.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string&, TDbObject, TDbOperation,
                              const std::string&, TObject*&) { reported = true; };
  // This path goes through LoadScriptBytes and ParseText and not through ParseScript, which the
  // fixture uses for reported scripts.
  reader.LoadScriptBytes("CREATE TABLE t (a int)\r\nGO\r\nSELECT 1");
  reader.SetObjs(&model);
  reader.ParseText();
  EXPECT_FALSE(reported);
  // None of the cases above creates a table T, so finding it shows that the quiet pass still fills
  // the model.
  EXPECT_NE(model.GetTable("DBO.T"), nullptr);
}

// ---- tables, columns and data types ---------------------------------------------------------

TEST_F(MSSQLParserTest, DataTypes) {
  // The three numbers are compared for every type, so a type that has no length, precision or
  // scale must leave them at 0.
  struct TCase {
    const char* Type;
    TDBFieldType FieldType;
    std::int32_t CharLength, Precision, Scale;
  };
  // A length of max is stored as -1, and char without a length is 1. float(n) splits by size:
  // float(10) and float(24) become real, while float(30) becomes float with precision 53, the same
  // as float without a number. datetime2 and time without a precision get 7. A name that is no
  // built-in type is taken for a user type.
  const TCase cases[] = {
      {"int", T::iftInteger, 0, 0, 0},
      {"varchar(max)", T::iftVarchar, -1, 0, 0},
      {"nvarchar(40)", T::iftNVarChar, 40, 0, 0},
      {"char", T::iftChar, 1, 0, 0},
      {"char varying(5)", T::iftVarchar, 5, 0, 0},
      {"varbinary(max)", T::iftVarBinary, -1, 0, 0},
      {"float", T::iftFloat, 0, 53, 0},
      {"float(10)", T::iftReal, 0, 0, 0},
      {"float(24)", T::iftReal, 0, 0, 0},
      {"float(30)", T::iftFloat, 0, 53, 0},
      {"double precision", T::iftFloat, 0, 53, 0},
      {"double", T::iftDouble, 0, 0, 0},
      {"decimal(10,2)", T::iftDecimal, 0, 10, 2},
      {"numeric(18)", T::iftNumeric, 0, 18, 0},
      {"datetime2", T::iftDateTime2, 0, 7, 0},
      {"datetime2(3)", T::iftDateTime2, 0, 3, 0},
      {"datetimeoffset(2)", T::iftDateTimeOffset, 0, 2, 0},
      {"time", T::iftTime, 0, 7, 0},
      {"uniqueidentifier", T::iftUniqueIdent, 0, 0, 0},
      {"sysname", T::iftSysName, 0, 0, 0},
      {"dbo.Phone", T::iftDomain, 0, 0, 0},
  };
  Version(TMSSQLServerVersionType::st_MSSQL2016);
  std::string text = "CREATE TABLE t (";
  // Builds a single table with one column per case: "c0 int, c1 varchar(max), c2 nvarchar(40)" and
  // so on. Column i thus belongs to case i. The parentheses around the conditional are needed, as
  // + would otherwise bind to its last branch only.
  for (std::size_t i = 0; i < std::size(cases); ++i) text += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].Type;
  Script(text + ")");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TTblData* t = model.GetTable("DBO.T");
  ASSERT_NE(t, nullptr);
  // Stops the test before the loop indexes past the columns. The comma in decimal(10,2) must not
  // count as the start of another column.
  ASSERT_EQ(t->Flds.Count(), static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TFldData* f = t->Flds[static_cast<int>(i)];
    EXPECT_EQ(f->FieldType, cases[i].FieldType) << cases[i].Type;
    EXPECT_EQ(f->CharLength, cases[i].CharLength) << cases[i].Type;
    EXPECT_EQ(f->Precision, cases[i].Precision) << cases[i].Type;
    EXPECT_EQ(f->Scale, cases[i].Scale) << cases[i].Type;
    // Positions count from 0 in the order the columns are written.
    EXPECT_EQ(f->Position, static_cast<int>(i));
  }
  // Looks at the last column, so dbo.Phone has to remain the last entry of the case table.
  EXPECT_EQ(t->Flds[static_cast<int>(std::size(cases)) - 1]->DomainName, "PHONE");
  EXPECT_EQ(t->Flds[static_cast<int>(std::size(cases)) - 1]->Rare().DomainSchema, "DBO");

  // A script carries no server version: read as SQL Server 2000 (the
  // default), the time types of 2008 keep their type and precision.
  Version(TMSSQLServerVersionType::st_MSSQL2000);
  // DECLARE with a starting value and += came with SQL Server 2008, as did these time types. Here
  // they are read with the version set to 2000 and must give no message.
  Script("CREATE TABLE u (d datetime2(3), o datetimeoffset(0), t time(2), s smalldatetime)\r\nGO\r\n"
         "CREATE PROCEDURE p AS\r\nBEGIN\r\n  DECLARE @i int = 0\r\n  SET @i += 1\r\nEND\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  const TTblData* u = model.GetTable("DBO.U");
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->Flds.Count(), 4);
  EXPECT_EQ(u->Flds[0]->FieldType, T::iftDateTime2);
  EXPECT_EQ(u->Flds[0]->Precision, 3);
  EXPECT_EQ(u->Flds[1]->FieldType, T::iftDateTimeOffset);
  // A written 0 has to be kept. It must not be taken for a missing precision, which would be
  // filled in with a default.
  EXPECT_EQ(u->Flds[1]->Precision, 0);
  EXPECT_EQ(u->Flds[2]->FieldType, T::iftTime);
  EXPECT_EQ(u->Flds[2]->Precision, 2);
  EXPECT_EQ(u->Flds[3]->FieldType, T::iftSmallDateTime);
}

TEST_F(MSSQLParserTest, ColumnsAndTables) {
  // Set before the script is read, because column collations are compared with it: the column Name
  // uses this one, and Code uses another.
  model.MSSQLServerOptions().Collation = "Latin1_General_CI_AS";
  // Besides the options, the script tries loose forms: a comma before the closing parenthesis, a
  // column given by the word timestamp alone, and at the end PRIMARY as a filegroup without
  // brackets.
  Script(
      "CREATE TABLE [dbo].[Orders] (\r\n"
      "  [ID] int IDENTITY(-1, -1) NOT NULL,\r\n"
      "  [Other] int IDENTITY(0, 0) NOT FOR REPLICATION,\r\n"
      "  [Qty] int NULL DEFAULT 0,\r\n"
      "  [Total] AS ([Qty] * 2) PERSISTED,\r\n"
      "  timestamp,\r\n"
      "  [Guid] uniqueidentifier ROWGUIDCOL NOT NULL DEFAULT (newid()),\r\n"
      "  [Name] nvarchar(50) COLLATE Latin1_General_CI_AS NULL,\r\n"
      "  [Code] varchar(5) COLLATE Latin1_General_BIN NOT NULL,\r\n"
      "  [Doc] xml(CONTENT [S]) NULL,\r\n"
      ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\n"
      "GO\r\n"
      "CREATE TABLE #t (a int DEFAULT 1)\r\n"
      "GO\r\n"
      "CREATE TABLE ##g (a int, timestamp datetime)\r\n"
      "GO\r\n"
      "CREATE TABLE Sales.Regions (a int) ON PRIMARY\r\n"
      "GO\r\n");
  // The one error comes from ON PRIMARY in the last table. Without brackets the word is a keyword
  // and no filegroup name; [PRIMARY] in the first table is accepted.
  EXPECT_EQ(Errors(), std::vector<std::string>{"Must be: FileGroup/DEFAULT."});
  TTblData* t = model.GetTable("DBO.ORDERS");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Schema(), "DBO");
  EXPECT_EQ(t->FileGroup, "PRIMARY");
  EXPECT_EQ(Names(t->Flds),
            (std::vector<std::string>{"ID", "OTHER", "QTY", "TOTAL", "TIMESTAMP", "GUID", "NAME", "CODE", "DOC"}));
  EXPECT_TRUE(t->Flds[0]->Identity);
  EXPECT_EQ(t->Flds[0]->Rare().IdentitySeed, -1);
  EXPECT_EQ(t->Flds[0]->Rare().IdentityIncrement, -1);
  EXPECT_EQ(t->Flds[1]->Rare().IdentitySeed, 1);
  EXPECT_EQ(t->Flds[1]->Rare().IdentityIncrement, 1);
  EXPECT_TRUE(t->Flds[1]->NotForReplication);
  // The column does not say NOT NULL. Being an identity column is enough to make it not nullable.
  EXPECT_FALSE(t->Flds[1]->Nullable);
  // A column default becomes a default constraint; the column keeps none.
  EXPECT_EQ(t->Flds[2]->DefValue(), "");
  // The text of an expression is kept as written, with its brackets and case, although the
  // column's name is folded to QTY elsewhere.
  EXPECT_EQ(t->Flds[3]->Body(), "([Qty] * 2)");
  EXPECT_TRUE(t->Flds[3]->Persisted);
  // With nothing else in the definition, the word timestamp serves as both the type and the name
  // of the column.
  EXPECT_EQ(t->Flds[4]->FieldType, T::iftTimeStamp);
  EXPECT_TRUE(t->Flds[5]->RowGuidCol);
  // The collation equals the one set in the model at the start, so the column stores none. Code
  // differs from it and keeps its own.
  EXPECT_EQ(t->Flds[6]->Collation(), "");
  EXPECT_EQ(t->Flds[7]->Collation(), "LATIN1_GENERAL_BIN");
  // The schema collection is written without a schema, and DBO is put in front of it.
  EXPECT_EQ(t->Flds[8]->Rare().XmlBody, "(CONTENT DBO.S)");
  // Each default becomes one string of table, column and body. The strings are sorted so that the
  // comparison does not hang on the order of the model's list.
  std::vector<std::string> defaults;
  for (TCtrData* c : All<TCtrData>(model.Ctr))
    if (c->ctType() == TConstraintType::ctDefault)
      defaults.push_back(c->Schema() + "." + c->TblName() + "." + Names(c->Flds).front() + "=" + c->Body());
  std::sort(defaults.begin(), defaults.end());
  // DEFAULT 0 gets parentheses and becomes (0), while (newid()) already has them and gets no
  // second pair. The default of #t is not in the list either: a table that is not kept leaves no
  // constraint behind.
  EXPECT_EQ(defaults, (std::vector<std::string>{"DBO.ORDERS.GUID=(newid())", "DBO.ORDERS.QTY=(0)"}));
  // "#t" is a session's table; "##t" is shared and a table like any other.
  EXPECT_EQ(model.GetTable("DBO.#T"), nullptr);
  TTblData* g = model.GetTable("DBO.##G");
  ASSERT_NE(g, nullptr);
  // Here a type follows the word timestamp, so it is read as an ordinary column name.
  EXPECT_EQ(g->Flds[1]->ObjName(), "TIMESTAMP");
  EXPECT_EQ(g->Flds[1]->FieldType, T::iftDateTime);
  // The faulty filegroup costs only a message; the table is still made.
  EXPECT_NE(model.GetTable("SALES.REGIONS"), nullptr);
  // Each of the four CREATE TABLE statements is reported, also the one for #t, which the model
  // does not keep, and the one with the error.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[1].ObjName, "#T");
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboTable);
}

// ---- constraints and ALTER TABLE ---------------------------------------------------------------

TEST_F(MSSQLParserTest, Constraints) {
  // Mixes constraints written at a column with constraints written for the table, with and without
  // names, so that both routes end up in the same list of the model.
  Script(
      "CREATE TABLE t (\r\n"
      "  id int NULL,\r\n"
      "  code char(3) NOT NULL UNIQUE,\r\n"
      "  parent int REFERENCES t(id),\r\n"
      "  a int CONSTRAINT ck_a CHECK NOT FOR REPLICATION (a > 0),\r\n"
      "  CONSTRAINT PK_T PRIMARY KEY CLUSTERED (id ASC, code DESC) WITH (PAD_INDEX = OFF, FILLFACTOR = 90) ON [PRIMARY],\r\n"
      "  CONSTRAINT PK__t__3213E83F0AD2A005 UNIQUE NONCLUSTERED (a),\r\n"
      "  CHECK ((a < 100)),\r\n"
      "  FOREIGN KEY (a) REFERENCES s.u (b) ON DELETE CASCADE ON UPDATE NO ACTION,\r\n"
      "  CONSTRAINT fk_n FOREIGN KEY (a) REFERENCES u ON DELETE SET NULL ON UPDATE SET DEFAULT NOT FOR REPLICATION\r\n"
      ")");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TTblData* t = model.GetTable("DBO.T");
  ASSERT_NE(t, nullptr);
  // The column is declared NULL in the script, and the primary key further down overrides that.
  EXPECT_FALSE(t->Flds[0]->Nullable);  // a key column
  TCtrData* pk = ConstraintOf("T", TConstraintType::ctPKey);
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ObjName(), "PK_T");
  EXPECT_TRUE(pk->Clustered);
  // Key columns keep the order of the key, and the sort words are not part of the names.
  EXPECT_EQ(Names(pk->Flds), (std::vector<std::string>{"ID", "CODE"}));
  // Ascending is unsaid: the column is its name alone.
  EXPECT_EQ(pk->Flds[0], nullptr);
  ASSERT_NE(pk->Flds[1], nullptr);
  // A descending column gets an object that holds its sort type. Code that walks key columns has
  // to allow for a null object, which stands for ascending.
  EXPECT_EQ(pk->Flds[1]->IndexSortType, 2);
  EXPECT_FALSE(pk->Rare().IndexOptions.PadIndex);
  EXPECT_EQ(pk->Rare().IndexOptions.FillFactor, 90);
  EXPECT_EQ(pk->Rare().FileGroup, "PRIMARY");
  // Two UNIQUE, two CHECK and three foreign keys are expected. They are collected by type because
  // several of them have no name to look them up by.
  std::vector<TCtrData*> uniques, checks, fks;
  for (TCtrData* c : All<TCtrData>(model.Ctr)) {
    if (c->ctType() == TConstraintType::ctUnique) uniques.push_back(c);
    if (c->ctType() == TConstraintType::ctCheck) checks.push_back(c);
    if (c->ctType() == TConstraintType::ctFKey) fks.push_back(c);
  }
  ASSERT_EQ(uniques.size(), 2u);
  ASSERT_EQ(checks.size(), 2u);
  ASSERT_EQ(fks.size(), 3u);
  for (TCtrData* u : uniques) {
    EXPECT_FALSE(u->Clustered);
    // A name the server made up is its system name, not the constraint's.
    if (!u->SysName().empty()) {
      // The made-up name is still folded to upper case like any other. The other UNIQUE constraint
      // has no name at all and is passed over by the condition.
      EXPECT_EQ(u->SysName(), "PK__T__3213E83F0AD2A005");
      EXPECT_EQ(u->ObjName(), "");
    }
  }
  for (TCtrData* c : checks) {
    if (c->ObjName() == "CK_A") {
      EXPECT_TRUE(c->NotForReplication);
      EXPECT_EQ(c->Body(), "(a > 0)");
    } else {
      // One of the doubled pairs of parentheses is dropped: ((a < 100)) is stored as (a < 100).
      // The single pair of (a > 0) stays.
      EXPECT_EQ(c->Body(), "(a < 100)");
    }
  }
  // FK_N has to be tested first, since it also refers to U and would otherwise fall into the
  // second branch and be compared with the schema S.
  for (TCtrData* f : fks) {
    if (f->ObjName() == "FK_N") {
      EXPECT_EQ(f->OnDelete, TUDAction::udaNull);
      EXPECT_EQ(f->OnUpdate, TUDAction::udaDefault);
      EXPECT_TRUE(f->NotForReplication);
    } else if (f->RefTblName() == "U") {
      EXPECT_EQ(f->RefSchema(), "S");
      EXPECT_EQ(f->OnDelete, TUDAction::udaCascade);
      EXPECT_EQ(f->OnUpdate, TUDAction::udaNoAction);
      EXPECT_EQ(Names(f->RefFlds), std::vector<std::string>{"B"});
    } else {
      EXPECT_EQ(f->RefTblName(), "T");
      EXPECT_EQ(f->RefSchema(), "DBO");
      // REFERENCES at a column names no column of its own table, so the column it stands at
      // becomes the key column. The missing schema of the table it refers to becomes DBO.
      EXPECT_EQ(Names(f->Flds), std::vector<std::string>{"PARENT"});
      EXPECT_EQ(Names(f->RefFlds), std::vector<std::string>{"ID"});
    }
  }
}

TEST_F(MSSQLParserTest, AlterTable) {
  // All the ALTER statements share one batch without semicolons, so each one has to end exactly
  // where the next begins. Their order matters too: b is added before the unnamed foreign key uses
  // it, and uq_b is made before it is dropped.
  Script(
      "CREATE TABLE t (a int, c int)\r\nGO\r\n"
      "ALTER TABLE t ADD b int NOT NULL CONSTRAINT df_b DEFAULT 5, CONSTRAINT uq_b UNIQUE (b)\r\n"
      "ALTER TABLE t DROP COLUMN c\r\n"
      "ALTER TABLE dbo.t WITH NOCHECK ADD CONSTRAINT FK_X FOREIGN KEY (a) REFERENCES u (b)\r\n"
      "ALTER TABLE t CHECK CONSTRAINT FK_X\r\n"
      "ALTER TABLE t WITH CHECK ADD FOREIGN KEY (b) REFERENCES u (b)\r\n"
      "ALTER TABLE t ADD CONSTRAINT df_a DEFAULT ((0)) FOR a\r\n"
      "ALTER TABLE t ALTER COLUMN a bigint NOT NULL\r\n"
      "ALTER TABLE t DROP CONSTRAINT uq_b\r\n"
      "ALTER TABLE missing ADD CONSTRAINT pk_m PRIMARY KEY (id), x int DEFAULT 1\r\n"
      "ALTER TABLE t DROP SOMETHING\r\n"
      "GO\r\n");
  // Only the last ALTER gives a message. Altering a table that the model does not know is accepted
  // silently.
  EXPECT_EQ(Errors(), std::vector<std::string>{"Unknown ALTER TABLE ... DROP statement"});
  TTblData* t = model.GetTable("DBO.T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Names(t->Flds), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(t->Flds[1]->Nullable);
  TCtrData* fkx = model.GetConstraint("DBO.FK_X");
  ASSERT_NE(fkx, nullptr);
  EXPECT_TRUE(fkx->WithNoCheck);
  // The later CHECK CONSTRAINT FK_X does not change these two flags; they come from the statement
  // that added the key.
  EXPECT_FALSE(fkx->WithCheck);
  // Without a name the WITH CHECK flags are not kept.
  for (TCtrData* c : All<TCtrData>(model.Ctr))
    if (c->ctType() == TConstraintType::ctFKey && c != fkx) {
      EXPECT_FALSE(c->WithCheck || c->WithNoCheck);
    }
  TCtrData* dfa = model.GetConstraint("DBO.DF_A");
  ASSERT_NE(dfa, nullptr);
  EXPECT_EQ(dfa->ctType(), TConstraintType::ctDefault);
  // The doubled parentheses of ((0)) are reduced to one pair, as with CHECK. The column comes from
  // FOR a.
  EXPECT_EQ(dfa->Body(), "(0)");
  EXPECT_EQ(Names(dfa->Flds), std::vector<std::string>{"A"});
  EXPECT_NE(model.GetConstraint("DBO.DF_B"), nullptr);
  // DROP CONSTRAINT takes the constraint out; ALTER COLUMN gives the column
  // its new type and nullability, as the server does.
  EXPECT_EQ(model.GetConstraint("DBO.UQ_B"), nullptr);
  EXPECT_EQ(t->Flds[0]->FieldType, T::iftBigInt);
  EXPECT_FALSE(t->Flds[0]->Nullable);
  // The constraint is kept although its table is unknown, and no table is made up for it.
  EXPECT_NE(model.GetConstraint("DBO.PK_M"), nullptr);
  EXPECT_EQ(model.GetTable("DBO.MISSING"), nullptr);
  // The default of a column added to an unknown table still names that table.
  EXPECT_NE(ConstraintOf("MISSING", TConstraintType::ctDefault), nullptr);
  // The first report is the CREATE TABLE, so index 1 is the first of the ALTER statements.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[1].ObjName, "T");
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbAlter);
}

// Only the first message of each case is compared, so further messages caused by the same mistake
// do not matter.
TEST_F(MSSQLParserTest, ConstraintAndIndexOptionErrors) {
  struct TCase {
    const char* Text;
    const char* Error;
  };
  // OPTIMIZE_FOR_SEQUENTIAL_KEY is refused when it is ON. The generated script at the end of these
  // tests writes it as OFF, and there it must read without a message.
  const TCase cases[] = {
      {"CREATE TABLE t (a int, CONSTRAINT p PRIMARY KEY (a) WITH (DATA_COMPRESSION = PAGE))",
       "Unknown WITH-option for index-keys"},
      {"CREATE TABLE t (a int, CONSTRAINT p PRIMARY KEY (a) WITH (OPTIMIZE_FOR_SEQUENTIAL_KEY = ON))",
       "Unknown WITH-option for index-keys"},
      {"CREATE TABLE t (a int CONSTRAINT f REFERENCES u ON DELETE SET x)", "Unknown action for FK (? SET NULL/DEFAULT)"},
      {"CREATE TABLE t (a int CONSTRAINT f REFERENCES u ON INSERT CASCADE)", "Must be: UPDATE / DELETE"},
      {"CREATE TABLE t (a int CONSTRAINT x NULL)", "Unknown constraint declaration (PRIMARY/FOREIGN/UNIQUE)."},
      {"CREATE TABLE t (a varchar(x))", "Unknown data-length"},
      {"CREATE TABLE t (a int) LOCK ROWS ON 'x'", "Must be: DATAROWS / DATAPAGES / ALLPAGES"},
      {"ALTER TABLE t WITH FOO ADD CONSTRAINT c CHECK (a > 0)", "Must be: CHECK / NOCHECK."},
      {"ALTER TABLE t WITH CHECK ADD a int", "Unknown constraint."},
  };
  for (const TCase& c : cases) {
    // FirstError would otherwise keep returning the message of the first case. The model is not
    // cleared, so several cases declare table t again.
    parser.MsgManager()->Clear();
    Script(c.Text);
    EXPECT_EQ(FirstError(), c.Error) << c.Text;
  }
}

// A key or index keeps options only where its statement writes them: the
// same script read into two models gives keys and indexes whose texts are
// certainly equal without rendering them (nothing rare was made for them),
// while the filegroups and options written still reach the texts.
TEST_F(MSSQLParserTest, KeysAndIndexesWithoutOptionsCarryNothingRare) {
  // ix_a and fk_t are written without a WITH list, while ix_b has a fill factor. This is the
  // difference the comparisons below rest on.
  const std::string text =
      "CREATE TABLE t (id int NOT NULL, a int NULL, b int NULL,\r\n"
      "  CONSTRAINT pk_t PRIMARY KEY CLUSTERED (id ASC) ON [PRIMARY]) ON [PRIMARY]\r\nGO\r\n"
      "CREATE INDEX ix_a ON t (a ASC, b DESC) ON [PRIMARY]\r\nGO\r\n"
      "CREATE INDEX ix_b ON t (b) WITH (FILLFACTOR = 80) ON [SECOND]\r\nGO\r\n"
      "ALTER TABLE t ADD CONSTRAINT fk_t FOREIGN KEY (a) REFERENCES t (id)\r\nGO\r\n";
  Script(text);
  // SetUp prepares only the fixture's own model, so the second one needs its database type set
  // here before it is parsed into.
  TObjs other;
  other.SetDatabaseType(TDatabaseType::dbMSSQL);
  TMSSQLParser otherParser;
  otherParser.ParseScript(SplitLines(text), &other);
  // Covers the fixture's parser only; the messages of otherParser are not looked at.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // The first model renders for the second, as a master for its target.
  model.SetCompareRole(TCompareRoleType::crMasterRole);
  // Roles and links are set on both sides, since each model has to know its part and its partner
  // before texts are compared.
  other.SetCompareRole(TCompareRoleType::crTargetRole);
  model.SetLinkedObjs(&other);
  other.SetLinkedObjs(&model);
  model.SetGenTargetDef(true);
  // Searches by name alone and returns null when nothing matches. The model is a parameter so that
  // the same search serves both models.
  auto index = [this](TObjs& aModel, const char* aName) -> TIdxData* {
    for (TIdxData* i : All<TIdxData>(aModel.Idx))
      if (i->ObjName() == aName) return i;
    return nullptr;
  };
  auto key = [this](TObjs& aModel, const char* aName) -> TCtrData* {
    for (TCtrData* c : All<TCtrData>(aModel.Ctr))
      if (c->ObjName() == aName) return c;
    return nullptr;
  };
  TIdxData* plain = index(model, "IX_A");
  TIdxData* options = index(model, "IX_B");
  TCtrData* fk = key(model, "FK_T");
  // All six objects are checked at once, because the lines below dereference them without a
  // further test.
  ASSERT_TRUE(plain && options && fk && index(other, "IX_A") && index(other, "IX_B") && key(other, "FK_T"));
  EXPECT_TRUE(plain->SameTextsAs(*index(other, "IX_A")));
  EXPECT_TRUE(fk->SameTextsAs(*key(other, "FK_T")));
  // Both indexes come from the same text and still the answer is false. False here means that
  // equality is not certain without rendering, and not that the texts differ.
  EXPECT_FALSE(options->SameTextsAs(*index(other, "IX_B")));
  EXPECT_EQ(plain->Flds[0], nullptr);  // ASC: no column object
  ASSERT_NE(plain->Flds[1], nullptr);
  EXPECT_EQ(plain->Flds[1]->IndexSortType, 2);
  // PRIMARY is a reserved word and is written in brackets, while SECOND below is written bare.
  EXPECT_NE(plain->Def().find("ON [PRIMARY]"), std::string::npos) << plain->Def();
  EXPECT_EQ(options->Rare().IndexOptions.FillFactor, 80);
  EXPECT_NE(options->Def().find("\r\nON SECOND"), std::string::npos) << options->Def();
  // The filegroup of the table does not pass to a key that names none.
  EXPECT_EQ(fk->Rare().FileGroup, "");
  EXPECT_EQ(ConstraintOf("T", TConstraintType::ctPKey)->Rare().FileGroup, "PRIMARY");
}

// ---- indexes, types, schemas, sequences, the database -------------------------------------------

TEST_F(MSSQLParserTest, ServerLevelObjects) {
  Version(TMSSQLServerVersionType::st_MSSQL2016);
  // The six CREATE INDEX statements come first, so they own reports 0 to 5; a statement put in
  // front of them would shift the indexes used below.
  Script(
      "CREATE UNIQUE CLUSTERED INDEX ix ON dbo.t (a, b) INCLUDE (n) WHERE a > 0\r\n"
      "CREATE UNIQUE NONCLUSTERED INDEX ix2 ON t (a) WITH (IGNORE_DUP_KEY = ON) ON [PRIMARY]\r\n"
      "CREATE NONCLUSTERED INDEX ix3 ON t (b DESC)\r\n"
      "CREATE PRIMARY XML INDEX px ON t (doc)\r\n"
      "CREATE XML INDEX sx ON t (doc) USING XML INDEX px FOR PATH\r\n"
      "CREATE FULLTEXT INDEX ON t (body) KEY INDEX pk ON cat\r\n"
      "GO\r\n"
      "CREATE TYPE dbo.Phone FROM varchar(20) NOT NULL\r\n"
      "CREATE SCHEMA AUTHORIZATION bob\r\n"
      "CREATE SCHEMA s\r\n"
      "CREATE SEQUENCE seq AS int START WITH -1 INCREMENT BY 2 MINVALUE -10 NO MAXVALUE CYCLE CACHE 5\r\n"
      "CREATE XML SCHEMA COLLECTION sc AS N'<schema/>'\r\n"
      "CREATE DATABASE sales ON PRIMARY (NAME = sales_dat, FILENAME = 'c:\\s.mdf', SIZE = 10MB, FILEGROWTH = 10%)\r\n"
      "  LOG ON (NAME = sales_log, FILENAME = 'c:\\s.ldf') COLLATE Latin1_General_CI_AS\r\n"
      "GO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // An index is looked up by schema, table and index name, so the same index name can stand on two
  // tables.
  TIdxData* ix = model.GetIndex("DBO.T.IX");
  ASSERT_NE(ix, nullptr);
  EXPECT_TRUE(ix->Unique);
  EXPECT_TRUE(ix->Clustered);
  EXPECT_EQ(ix->TblName, "T");
  EXPECT_EQ(ix->Schema(), "DBO");
  EXPECT_EQ(Names(ix->Flds), (std::vector<std::string>{"A", "B"}));
  // Included columns are kept apart from the key columns, which hold only A and B.
  EXPECT_EQ(Names(ix->Rare().IncludeCols), std::vector<std::string>{"N"});
  // The condition is stored without the word WHERE and in the case it was written in.
  EXPECT_EQ(ix->Rare().WhereCond, "a > 0");
  TIdxData* ix2 = model.GetIndex("DBO.T.IX2");
  ASSERT_NE(ix2, nullptr);
  EXPECT_TRUE(ix2->Unique);
  EXPECT_FALSE(ix2->Clustered);
  EXPECT_TRUE(ix2->Rare().IndexOptions.IgnoreDupKey);
  EXPECT_EQ(ix2->FileGroup, "PRIMARY");
  ASSERT_NE(model.GetIndex("DBO.T.IX3"), nullptr);
  TIdxData* px = model.GetIndex("DBO.T.PX");
  ASSERT_NE(px, nullptr);
  EXPECT_TRUE(px->Xml && px->Primary);
  TIdxData* sx = model.GetIndex("DBO.T.SX");
  ASSERT_NE(sx, nullptr);
  // The clause is put together again as one text, with the name of the other index folded.
  EXPECT_EQ(sx->Rare().UsingIndex, "USING XML INDEX PX FOR PATH");
  // A full-text index has no name to look it up by, so the list is searched. The flag makes sure
  // that one was found, as the checks inside the loop would otherwise be passed over without
  // notice.
  bool fullText = false;
  for (TIdxData* i : All<TIdxData>(model.Idx))
    if (i->FullText) {
      fullText = true;
      EXPECT_EQ(i->Rare().KeyIndex, "PK");
      EXPECT_EQ(i->Rare().CatalogName, "CAT");
      EXPECT_EQ(i->ObjName(), "");
    }
  EXPECT_TRUE(fullText);
  ASSERT_GE(reports.size(), 6u);
  EXPECT_EQ(reports[0].ObjName, "IX");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboIndex);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
  // In place of a missing index name the report shows the table and the indexed column.
  EXPECT_EQ(reports[5].ObjName, "[T: BODY]");

  TDmnData* phone = model.GetDomain("DBO.PHONE");
  ASSERT_NE(phone, nullptr);
  EXPECT_TRUE(phone->MSSQLType);
  EXPECT_EQ(phone->fData->FieldType, T::iftVarchar);
  EXPECT_EQ(phone->fData->CharLength, 20);
  EXPECT_FALSE(phone->fData->Nullable);
  TSchData* bob = model.GetSchema("BOB");
  ASSERT_NE(bob, nullptr);
  // CREATE SCHEMA AUTHORIZATION bob gives no schema name, so the schema takes the name of its
  // owner.
  EXPECT_EQ(bob->OwnName, "BOB");
  ASSERT_NE(model.GetSchema("S"), nullptr);
  // Without AUTHORIZATION the field is filled with the schema's own name.
  EXPECT_EQ(model.GetSchema("S")->OwnName, "S");
  TGnrData* seq = model.GetGenerator("DBO.SEQ");
  ASSERT_NE(seq, nullptr);
  // The numbers of a sequence are kept as text, sign included.
  EXPECT_EQ(seq->StartWith, "-1");
  EXPECT_EQ(seq->IncrementBy, "2");
  EXPECT_EQ(seq->MinValue, "-10");
  EXPECT_TRUE(seq->NoMaxValue);
  EXPECT_TRUE(seq->Cycle);
  // XML schema collections lie in the same list as user types and are told apart by a flag. The
  // body loses its N prefix and its quotes.
  bool collection = false;
  for (TDmnData* d : All<TDmnData>(model.Dmn))
    if (d->XmlSchemaCollection()) {
      collection = true;
      EXPECT_EQ(d->Body(), "<schema/>");
    }
  EXPECT_TRUE(collection);
  // CREATE DATABASE makes no object in a list. Its name goes into the connection options, and its
  // collation into both the server options and the database options.
  EXPECT_EQ(model.ConnectionOptions().DatabaseName, "SALES");
  EXPECT_EQ(model.MSSQLServerOptions().Collation, "LATIN1_GENERAL_CI_AS");
  EXPECT_EQ(model.MSSQLServerOptions().MSSQLDatabaseOptions().Collation, "LATIN1_GENERAL_CI_AS");
  EXPECT_EQ(reports.back().Typ, TStatType::stCreateDb);
  EXPECT_EQ(reports.back().ObjName, "SALES");
}

TEST_F(MSSQLParserTest, SequenceWithoutTypeKeepsDefaults) {
  // Without AS the options are read all the same, the type is the server's
  // bigint; the schema stays apart from the name.
  Script("CREATE SEQUENCE s START WITH 5\r\nGO\r\nCREATE SEQUENCE sales.s AS int INCREMENT BY 2\r\nGO\r\n"
         "CREATE TABLE t (a int)\r\nGO");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // Both sequences are named S and must not replace each other, since the schema is part of the
  // key.
  TGnrData* s = model.GetGenerator("DBO.S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->StartWith, "5");
  // The word after the name is START and not AS, so it must be read as an option and not be
  // mistaken for a type.
  EXPECT_EQ(s->FldData()->FieldType, T::iftBigInt);
  EXPECT_EQ(s->Schema(), "DBO");
  TGnrData* sales = model.GetGenerator("SALES.S");
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->Schema(), "SALES");
  EXPECT_EQ(sales->IncrementBy, "2");
  EXPECT_EQ(sales->FldData()->FieldType, T::iftInteger);
  // The table comes after both sequences, so it also shows that their options were read up to the
  // right place.
  EXPECT_NE(model.GetTable("DBO.T"), nullptr);
}

TEST_F(MSSQLParserTest, SecurityAndServiceBrokerStatements) {
  struct TCase {
    const char* Text;
    const char* Error;  // empty: reads without a message
  };
  // The failing texts are often close to a valid one: CREATE TYPE t AS (a int) lacks only the word
  // TABLE of the case above it. The message therefore points at one precise spot in the grammar.
  const TCase cases[] = {
      {"CREATE LOGIN bob WITH PASSWORD = 'x' MUST_CHANGE, CHECK_POLICY = ON, DEFAULT_DATABASE = master", ""},
      {"CREATE LOGIN [DOM\\bob] FROM WINDOWS WITH DEFAULT_DATABASE = master", ""},
      {"CREATE LOGIN bob PASSWORD = 'x'", "Must be: WITH / FROM"},
      {"CREATE USER bob FOR LOGIN bob WITH DEFAULT_SCHEMA = dbo", ""},
      {"CREATE USER bob WITHOUT LOGIN", ""},
      {"CREATE USER bob FROM ROLE x", "Must be: LOGIN / CERTIFICATE / ASYMMETRIC KEY"},
      {"CREATE ROLE r AUTHORIZATION dbo", ""},
      {"ALTER ROLE r ADD MEMBER bob", ""},
      {"ALTER ROLE r ADD USER u", "Must be: MEMBER"},
      {"ALTER ROLE r DISABLE", "Unknown/Invalid ALTER ROLE statement"},
      {"ALTER LOGIN bob ENABLE", ""},
      {"CREATE QUEUE q WITH STATUS = ON, ACTIVATION (STATUS = OFF, PROCEDURE_NAME = dbo.p, MAX_QUEUE_READERS = 2,"
       " EXECUTE AS OWNER) ON [DEFAULT]",
       ""},
      {"ALTER QUEUE q WITH ACTIVATION (PROCEDURE_NAME = p)", ""},
      {"ALTER QUEUE q WITH STATUS = MAYBE", "Must be: ON / OFF"},
      {"CREATE MESSAGE TYPE m VALIDATION = WELL_FORMED_XML", ""},
      {"CREATE MESSAGE TYPE m VALIDATION = ANY", "Unknown VALIDATION-option (CREATE MESSAGE TYPE)"},
      {"CREATE CONTRACT c (m SENT BY INITIATOR, [DEFAULT] SENT BY ANY)", ""},
      {"CREATE CONTRACT c (m SENT BY NOBODY)", "Must be: INITIATOR / TARGET / ANY"},
      {"CREATE SERVICE s ON QUEUE q (c, [DEFAULT])", ""},
      {"CREATE CERTIFICATE c ENCRYPTION BY PASSWORD = 'p' WITH SUBJECT = 's', EXPIRY_DATE = '20301231'", ""},
      {"ALTER CERTIFICATE c WITH ACTIVE FOR BEGIN_DIALOG = ON", ""},
      {"ALTER CERTIFICATE c WITH ACTIVE FOR BEGIN CHAT = ON", "Must be: DIALOG"},
      {"ALTER CERTIFICATE c WITH PRIVATE KEY (FILE = 'k', DECRYPTION BY PASSWORD = 'p')", ""},
      {"CREATE ASSEMBLY a FROM 'c:\\a.dll' WITH PERMISSION_SET = SAFE", ""},
      {"ALTER ASSEMBLY a DROP FILE 1", "Must be: <filename>, ALL"},
      {"CREATE FULLTEXT CATALOG c ON FILEGROUP fg AS DEFAULT", ""},
      {"CREATE FULLTEXT CATALOG c ON fg", "Must be: ON FILEGROUP <filegroup>"},
      {"CREATE TYPE t AS TABLE (a int)", ""},
      {"CREATE TYPE t AS (a int)", "Missing: TABLE (<(>)"},
      {"ALTER DATABASE sales SET DELAYED_DURABILITY = SOMETIMES", "Myst be: DISABLED | ALLOWED | FORCED"},
      {"ALTER DATABASE [sales] SET COMPATIBILITY_LEVEL = 150\r\nALTER DATABASE sales SET RECOVERY SIMPLE WITH NO_WAIT\r\n"
       "ALTER DATABASE sales SET QUERY_STORE (OPERATION_MODE = READ_WRITE)\r\nALTER DATABASE sales COLLATE x",
       ""},
      {"CREATE STATISTICS st ON dbo.t (a, b) WITH FULLSCAN, NORECOMPUTE", ""},
  };
  for (const TCase& c : cases) {
    parser.MsgManager()->Clear();
    Script(c.Text);
    // An empty Error matches the empty string that FirstError returns when there is no message.
    EXPECT_EQ(FirstError(), c.Error) << c.Text;
  }
}

// ---- expressions -------------------------------------------------------------------------------

TEST_F(MSSQLParserTest, Expressions) {
  struct TCase {
    const char* Expression;
    const char* Error;
  };
  // IS takes NOT NULL and NOT DISTINCT FROM but refuses TRUE. The subquery in the IN case holds an
  // IN list of its own, so the closing parentheses have to be matched level by level.
  const TCase cases[] = {
      {"count(*) + count(DISTINCT a)", ""},
      {"a NOT BETWEEN 1 AND 5 AND b IS NOT NULL", ""},
      {"a IS NOT DISTINCT FROM b", ""},
      {"a IS TRUE", "Must be: NULL/DISTINCT FROM."},
      {"a LIKE 'x%' ESCAPE '!' OR a !< b OR a !> b", ""},
      {"CAST(a AS varchar(10)) + CONVERT(varchar(10), a, 120)", ""},
      {"CASE WHEN a > 0 THEN 'p' WHEN a < 0 THEN 'n' ELSE 'z' END", ""},
      {"CASE a WHEN 1 THEN 2 END", ""},
      {"CASE a END", "Missing: WHEN (END)"},
      {"x COLLATE Latin1_General_CI_AS = y", ""},
      {"a IN (1, 2) AND b NOT IN (SELECT c FROM t WHERE d IN (1))", ""},
      {"EXISTS (SELECT 1 FROM t)", ""},
      {"COALESCE(a, b, 0) + NULLIF(a, 0) + ISNULL(a, 1)", ""},
      {"ROW_NUMBER() OVER (PARTITION BY a ORDER BY b DESC)", ""},
      {"NEXT VALUE FOR dbo.seq", ""},
      {"d AT TIME ZONE 'UTC'", ""},
      {"{fn NOW()}", ""},
      {"-a * ~b % 3 & 1 | 2 ^ 4 + 'x' + N'y' + 0x1F + $1.5", ""},
      {"THEN", "Unknown/Invalid factor in expression (THEN)"},
  };
  for (const TCase& c : cases) {
    parser.MsgManager()->Clear();
    // Expressions are read without a statement around them, so model, buffer and first symbol are
    // set up by hand as in Scan.
    parser.SetObjs(&model);
    parser.SetBuffer(c.Expression);
    parser.NextSym();
    parser.ReadExpression(nullptr);
    EXPECT_EQ(FirstError(), c.Error) << c.Expression;
    // No message is not enough: a reader that gave up in the middle of the text would give none
    // either. Hence the text must also be used up. Where reading stops after an error is left
    // open.
    if (!*c.Error) {
      EXPECT_TRUE(parser.Sy == syEOF && parser.AtEnd()) << c.Expression << " stopped at " << parser.SyResWord;
    }
  }
  // a LIKE 'x' = 1: the predicate, then a comparison with 1.
  parser.SetBuffer("a LIKE 'x' = 1 z");
  parser.NextSym();
  parser.ReadExpression(nullptr);
  // The whole of a LIKE 'x' = 1 has been taken, and the z that follows, which cannot continue an
  // expression, is left as the current symbol.
  EXPECT_EQ(parser.Ident, "Z");
}

TEST_F(MSSQLParserTest, FunctionCallsAreDependencies) {
  // One call has a schema and one has none, both inside a computed column, so the references are
  // met while the table is still being read.
  Script(
      "CREATE TABLE t (a int, b int)\r\nGO\r\n"
      "CREATE TABLE u (a int, total AS (dbo.fn_total(a, 1) + fn_other(a)))\r\n"
      "GO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // No function is in the model: the links find nothing, and nothing breaks.
  TTblData* u = model.GetTable("DBO.U");
  ASSERT_NE(u, nullptr);
  // The body keeps the lower case and the outer parentheses of the script.
  EXPECT_EQ(u->Flds[1]->Body(), "(dbo.fn_total(a, 1) + fn_other(a))");
}

// ---- a script as SQL Server Management Studio writes it ------------------------------------------

TEST_F(MSSQLParserTest, GeneratedScriptReadsWithoutErrors) {
  // The setting from SET QUOTED_IDENTIFIER ON has to reach the following batch: the column
  // "Region" is in double quotes and would be a string without it. The last two ALTER statements
  // share one batch on purpose.
  const std::string script =
      "/****** Object:  Table [dbo].[Customers]    Script Date: 12/12/2026 10:00:00 ******/\r\n"
      "SET ANSI_NULLS ON\r\n"
      "GO\r\n"
      "SET QUOTED_IDENTIFIER ON\r\n"
      "GO\r\n"
      "CREATE TABLE [dbo].[Customers](\r\n"
      "\t[CustomerID] [int] IDENTITY(1,1) NOT NULL,\r\n"
      "\t[Name] [nvarchar](100) NOT NULL,\r\n"
      "\t[Notes] [nvarchar](max) NULL,\r\n"
      "\t[Created] [datetime] NOT NULL,\r\n"
      "\t\"Region\" [char](2) NULL,\r\n"
      " CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED \r\n"
      "(\r\n"
      "\t[CustomerID] ASC\r\n"
      ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, "
      "ALLOW_PAGE_LOCKS = ON) ON [PRIMARY],\r\n"
      ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\n"
      "GO\r\n"
      "/****** Object:  Table [dbo].[Orders] ******/\r\n"
      "SET ANSI_NULLS ON\r\n"
      "GO\r\n"
      "SET QUOTED_IDENTIFIER ON\r\n"
      "GO\r\n"
      "CREATE TABLE [dbo].[Orders](\r\n"
      "\t[OrderID] [int] IDENTITY(1,1) NOT NULL,\r\n"
      "\t[CustomerID] [int] NOT NULL,\r\n"
      "\t[Amount] [decimal](18, 2) NOT NULL,\r\n"
      "\t[Status] [tinyint] NOT NULL,\r\n"
      " CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED \r\n"
      "(\r\n"
      "\t[OrderID] ASC\r\n"
      // SQL Server 2019 and later write an option the model has no field for.
      ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, "
      "ALLOW_PAGE_LOCKS = ON, OPTIMIZE_FOR_SEQUENTIAL_KEY = OFF) ON [PRIMARY]\r\n"
      ") ON [PRIMARY]\r\n"
      "GO\r\n"
      "SET ANSI_PADDING ON\r\n"
      "GO\r\n"
      "/****** Object:  Index [IX_Orders_Customer] ******/\r\n"
      "CREATE NONCLUSTERED INDEX [IX_Orders_Customer] ON [dbo].[Orders]\r\n"
      "(\r\n"
      "\t[CustomerID] ASC\r\n"
      ")\r\n"
      "INCLUDE([Amount]) WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, "
      "DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Customers] ADD  CONSTRAINT [DF_Customers_Created]  DEFAULT (getdate()) FOR [Created]\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Orders] ADD  DEFAULT ((0)) FOR [Status]\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Orders]  WITH CHECK ADD  CONSTRAINT [FK_Orders_Customers] FOREIGN KEY([CustomerID])\r\n"
      "REFERENCES [dbo].[Customers] ([CustomerID])\r\n"
      "ON DELETE CASCADE\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [FK_Orders_Customers]\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Orders]  WITH CHECK ADD  CONSTRAINT [CK_Orders_Amount] CHECK  (([Amount]>=(0)))\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_Orders_Amount]\r\n"
      "GO\r\n"
      "ALTER TABLE [dbo].[Orders] SET (LOCK_ESCALATION = TABLE)\r\n"
      "ALTER TABLE [dbo].[Orders] ADD [Note] [varchar](20) NULL\r\n"
      "GO\r\n";
  Script(script);
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // Nothing may come through the callback either, which is a separate way for an error to get out.
  EXPECT_TRUE(announced.empty());
  // One report per batch, each ended by its GO line.
  std::size_t batches = 0;
  // Moving on by one character and not by the length of the match lets neighbouring GO lines share
  // a line break: in "\r\nGO\r\nGO\r\n" the second match begins at position 4, inside the first.
  for (std::size_t p = script.find("\r\nGO\r\n"); p != std::string::npos; p = script.find("\r\nGO\r\n", p + 1)) ++batches;
  // The last batch holds two statements.
  EXPECT_EQ(reports.size(), batches + 1);
  // The setting still holds after the last batch, since the script does not switch it off again.
  EXPECT_TRUE(parser.QuotedIdent());
  TTblData* customers = model.GetTable("DBO.CUSTOMERS");
  TTblData* orders = model.GetTable("DBO.ORDERS");
  ASSERT_NE(customers, nullptr);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(Names(customers->Flds), (std::vector<std::string>{"CUSTOMERID", "NAME", "NOTES", "CREATED", "REGION"}));
  // NOTE comes from the very last ALTER TABLE and is appended after the columns of the CREATE
  // statement.
  EXPECT_EQ(Names(orders->Flds), (std::vector<std::string>{"ORDERID", "CUSTOMERID", "AMOUNT", "STATUS", "NOTE"}));
  EXPECT_EQ(customers->Flds[2]->CharLength, -1);
  EXPECT_NE(model.GetIndex("DBO.ORDERS.IX_ORDERS_CUSTOMER"), nullptr);
  TCtrData* fk = model.GetConstraint("DBO.FK_ORDERS_CUSTOMERS");
  ASSERT_NE(fk, nullptr);
  // The constraint has a name, so its WITH CHECK is kept, unlike the unnamed key in the AlterTable
  // test.
  EXPECT_TRUE(fk->WithCheck);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  TCtrData* ck = model.GetConstraint("DBO.CK_ORDERS_AMOUNT");
  ASSERT_NE(ck, nullptr);
  // Only the outer doubled pair is reduced; the parentheses around the inner 0 belong to the
  // expression and stay.
  EXPECT_EQ(ck->Body(), "([Amount]>=(0))");
  TCtrData* df = model.GetConstraint("DBO.DF_CUSTOMERS_CREATED");
  ASSERT_NE(df, nullptr);
  EXPECT_EQ(df->Body(), "(getdate())");
  // This default was added without a name, so it is found by its type and table. The loop would
  // keep the last match, but Orders has only one default.
  TCtrData* status = nullptr;
  for (TCtrData* c : All<TCtrData>(model.Ctr))
    if (c->ctType() == TConstraintType::ctDefault && c->TblName() == "ORDERS") status = c;
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Body(), "(0)");
  EXPECT_EQ(Names(status->Flds), std::vector<std::string>{"STATUS"});
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The whole-database script of a model read from a script, carriage returns dropped.
std::string MSSQLWholeScriptOf(const std::string& aText) {
  // Model and parser are made anew for each call, so the second pass in the test below knows only
  // what the written script says.
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbMSSQL);
  TMSSQLParser parser;
  // The handler does nothing, because the messages are checked from the message manager further
  // down.
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.ParseScript(SplitLines(aText), &model);
  // A failed check is counted against the calling test and does not end the function, so the
  // script is still returned and can be compared.
  for (const auto& m : parser.MsgManager()->Messages()) EXPECT_NE(m->MsgType, TMsgType::mt_Err) << m->Msg;
  std::vector<std::string> script;
  model.ExtractMetadata(script);
  std::string text = JoinLines(script, "\n");
  // An entry of the list can hold line breaks of its own. Joining with bare line feeds and then
  // dropping the carriage returns gives one kind of line end to compare.
  std::erase(text, '\r');
  return text;
}

// The whole-database script writes the rules and defaults before the types
// and tables that name them and binds them after the tables, as the server
// binds by name; read back, it writes the same script.
TEST(MSSQLWholeScript, RulesDefaultsAndTheirBindingsAreWritten) {
  // The script binds the rule before the default and writes its names in lower case, so the
  // expected text shows what is normalized. SplitLines cuts the text into lines first, so bare
  // line feeds serve here.
  const std::string ddl = MSSQLWholeScriptOf(
      "CREATE RULE dbo.positive AS @v > 0\nGO\nCREATE DEFAULT dbo.zero AS 0\nGO\n"
      "EXEC sp_addtype 'qty', 'int', 'NULL'\nGO\nCREATE TABLE dbo.t (id int NOT NULL, a int, q qty)\nGO\n"
      "EXEC sp_bindrule 'dbo.positive', 'dbo.t.a'\nGO\nEXEC sp_bindefault 'dbo.zero', 'qty'\nGO\n");
  // Names come back in upper case, int as INTEGER, and a column that said nothing about nulls gets
  // NULL. The binding of the default comes before that of the rule, the reverse of the input, and
  // both stand after the table.
  EXPECT_EQ(ddl,
            "SET QUOTED_IDENTIFIER OFF\ngo\n\nSET ANSI_NULLS OFF\ngo\n\n\n\n\n\n"
            "CREATE RULE [POSITIVE] AS @v > 0\ngo\n\nCREATE DEFAULT [ZERO] AS 0\ngo\n\n"
            "EXEC sp_addtype N'QTY', N'INT', N'NULL'\ngo\n\n"
            "CREATE TABLE DBO.T(ID INTEGER NOT NULL,\nA INTEGER NULL,\nQ QTY NULL)\ngo\n\n"
            "EXEC sp_bindefault 'ZERO', 'QTY'\ngo\nEXEC sp_bindrule 'POSITIVE', 'DBO.T.A'\ngo\n\n\n\n\n\n");
  // The first pass has already normalized the text, so reading it again must change nothing. A
  // statement that is written but not read back would be missing here.
  EXPECT_EQ(MSSQLWholeScriptOf(ddl), ddl);
}

}  // namespace
}  // namespace qor
