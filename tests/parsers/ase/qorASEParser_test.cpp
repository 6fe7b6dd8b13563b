// Sybase ASE script parser: the scanner (go lines, brackets, #temporary
// names, N'' and 0x literals, operators written with blanks, labels, nested
// comments, QUOTED_IDENTIFIER), the name readers, the batch loop and its
// reports, the CREATE, ALTER and DROP dispatch, tables, columns, data types
// and constraints, and expressions and queries with their messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"
#include "parsers/DialectParserFixture.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {
namespace {

using T = TDBFieldType;

// Drives the parser in two ways: Scan reads bare symbols, and Parse reads a whole script into
// model, with one entry in reports for a batch. The helpers look up what was made; they compare
// names exactly, so the tests ask in upper case.
class ASEParserTest : public DialectParserFixture<TASEParser, TDatabaseType::dbSybaseASE> {
 protected:
  // The symbols of a text as "name" or "name=value".
  std::vector<std::string> Scan(const std::string& aText) {
    // The scanner takes settings such as case-sensitive names from the model, so the model is tied
    // in before the text is set.
    parser.SetObjs(&model);
    parser.SetBuffer(aText);
    std::vector<std::string> result;
    // The end symbol alone does not stop the loop, the text must be used up as well; otherwise
    // what follows a go line in "a go b" could be lost.
    for (parser.NextSym(); !(parser.Sy == syEOF && parser.AtEnd()); parser.NextSym()) {
      std::string s = parser.SymbolName(parser.Sy);
      // Names and labels carry their text in Ident, literals carry theirs in StrVal; for other
      // symbols those fields say nothing, so the symbol's name stands alone.
      if (parser.Sy == syIdent || parser.Sy == TASEParser::syLabel) s += "=" + parser.Ident;
      if (parser.Sy == syStringValue || parser.Sy == syIntegerValue || parser.Sy == syFloatValue)
        s += "=" + parser.StrVal;
      result.push_back(s);
    }
    return result;
  }
  // Clears reports and messages but not the model, so objects and server options of one case are
  // still there in the next. Tests that need a fresh start call model.Clear() or use new names.
  void Reset() {
    reports.clear();
    parser.MsgManager()->Clear();
  }
  std::vector<std::string> Warnings() const { return Messages(TMsgType::mt_Wrn); }
  // Gives the first constraint of that type on the table, in the model's order, or null when there
  // is none; with two of a type, the second is not reachable through it.
  TCtrData* ConstraintOf(const std::string& aTable, TConstraintType aType) const {
    for (const auto& e : model.Ctr) {
      auto* c = dynamic_cast<TCtrData*>(e.Obj.get());
      if (c && c->TblName() == aTable && c->ctType() == aType) return c;
    }
    return nullptr;
  }
  // A missing table and a missing column both give null, so a test can ask for either without
  // looking up the table first.
  TFldData* Column(const std::string& aTable, const std::string& aColumn) const {
    TTblData* table = model.GetTable(aTable);
    return table ? table->Flds.FindObject(aColumn) : nullptr;
  }
};

// ---- scanner --------------------------------------------------------------------------------

TEST_F(ASEParserTest, ScannerSymbols) {
  struct Case {
    std::string Text;
    std::vector<std::string> Symbols;
  };
  // Plain names come out in upper case, #names keep their case. An operator written with blanks,
  // such as "! =", is one symbol. The odd digit count of 0x1A2 is filled up in front, giving the
  // bytes 01 and A2. END CONVERSATION is joined only when the second word matches whole, so "END
  // conversations" stays two symbols. Double quotes make a string here because QUOTED_IDENTIFIER
  // is off.
  const Case cases[] = {
      // A go line ends the batch; a word that only begins with GO is a name.
      {"a\r\ngo\r\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      {"a\r\nGO\r\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      {"a\r\ngo 10\r\nb", {"<Ident>=A", "<Terminator>", "<Ident>=B"}},
      {"a\r\nGOODS int", {"<Ident>=A", "<Ident>=GOODS", "<Ident>=INT"}},
      {"a\r\nGOTO x", {"<Ident>=A", "GOTO", "<Ident>=X"}},
      {"select go", {"SELECT", "<Terminator>"}},
      {"go: print 1", {"<Label:>=GO", "PRINT", "<Integer value>=1"}},
      {"[Order Details].[qty]", {"<Ident>=ORDER DETAILS", "<.>", "<Ident>=QTY"}},
      {"#tmp ##Tmp", {"<Ident>=#tmp", "<Ident>=##Tmp"}},
      {"N'ab' 'cd'", {"<String value>=ab", "<String value>=cd"}},
      {"0x1A2", {"<String value>=\x01\xA2"}},
      {"a ! = b", {"<Ident>=A", "[<>]", "<Ident>=B"}},
      {"a !< b !> c", {"<Ident>=A", "!<", "<Ident>=B", "!>", "<Ident>=C"}},
      {"a * = b", {"<Ident>=A", "<*=>", "<Ident>=B"}},
      {"a = * b", {"<Ident>=A", "<=*>", "<Ident>=B"}},
      {"a == b", {"<Ident>=A", "<==>", "<Ident>=B"}},
      {"/* a /* b */ c */ x", {"<Ident>=X"}},
      {"a ^ ~b | c || d", {"<Ident>=A", "<^>", "<~>", "<Ident>=B", "<|>", "<Ident>=C", "<||>", "<Ident>=D"}},
      {"{fn x} a::b", {"<{>", "<Ident>=FN", "<Ident>=X", "<}>", "<Ident>=A", "<::>", "<Ident>=B"}},
      {"CURRENT_USER CROSS", {"CURRENT_USER", "CROSS"}},
      {"EXECUTE exec PROCEDURE TRANSACTION", {"EXECUTE", "EXECUTE", "PROCEDURE", "TRANSACTION"}},
      {"\"My Col\"", {"<String value>=My Col"}},
      {"END CONVERSATION x END conversations",
       {"END CONVERSATION", "<Ident>=X", "END", "<Ident>=CONVERSATIONS"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.Text), c.Symbols) << c.Text;
  // Messages are not cleared between the cases, so this one check covers the whole table.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASEParserTest, ScannerStatesAndMessages) {
  Scan("N'a'");
  EXPECT_TRUE(parser.UnicodeStr);
  // A plain string must put UnicodeStr back to false; the flag tells only of the string read last.
  Scan("'a'");
  EXPECT_FALSE(parser.UnicodeStr);
  parser.SetQuotedIdent(true);
  // A name in double quotes keeps its case, whereas a bracketed one is put in upper case unless
  // identifiers are case sensitive.
  EXPECT_EQ(Scan("\"My Col\""), std::vector<std::string>{"<Ident>=My Col"});
  // The setting belongs to the parser and outlives a Scan, so it is taken back before the next
  // texts are read.
  parser.SetQuotedIdent(false);
  model.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = true;
  EXPECT_EQ(Scan("abc [Order Details]"), (std::vector<std::string>{"<Ident>=abc", "<Ident>=Order Details"}));
  // Put back for the same reason, this time in the model's options, where the scanner looks it up.
  model.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = false;
  EXPECT_TRUE(Errors().empty());
  Scan("[never closed");
  Scan("a ! b");
  // Both scans add to one list, in order. For "a ! b" the message names b, the character found
  // where the rest of an operator was expected, and not the exclamation mark.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Unterminated bracket Identifier", "Invalid char in source text: \"b\"."}));
}

TEST_F(ASEParserTest, QualifiedNames) {
  struct Case {
    std::string Text;
    TDbObject Kind;
    bool CaseSensitive;
    std::vector<std::string> Parts;  // server, database, owner, object, field
  };
  // The kind asked for decides what the last part means: "t.c" read as a field is table T and
  // column C, and "dbo.t.ix" read as an index puts IX in the field's place. Parts left out stay
  // empty, as the owner in "db..t". A template placeholder in angle brackets is one name, commas
  // and blanks included.
  const Case cases[] = {
      {"srv.db.dbo.t", TDbObject::dboUnknown, false, {"SRV", "DB", "DBO", "T", ""}},
      {"srv.db.dbo.t", TDbObject::dboUnknown, true, {"srv", "db", "dbo", "t", ""}},
      {"db..t", TDbObject::dboUnknown, false, {"", "DB", "", "T", ""}},
      {"t", TDbObject::dboUnknown, false, {"", "", "", "T", ""}},
      {"t.c", TDbObject::dboField, false, {"", "", "", "T", "C"}},
      {"dbo.t.ix", TDbObject::dboIndex, false, {"", "", "DBO", "T", "IX"}},
      {"<Table_Name, sysname, T1>", TDbObject::dboUnknown, true, {"", "", "", "<Table_Name, sysname, T1>", ""}},
  };
  for (const Case& c : cases) {
    model.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = c.CaseSensitive;
    parser.SetObjs(&model);
    parser.SetBuffer(c.Text);
    // The name readers start from the current symbol and do not fetch it themselves, so the first
    // one has to be loaded here.
    parser.NextSym();
    parser.ReadQualifiedName(c.Kind);
    EXPECT_EQ((std::vector<std::string>{parser.IdentRplName, parser.IdentDb_Name, parser.IdentUsrName,
                                        parser.IdentObjName, parser.IdentFldName}),
              c.Parts)
        << c.Text;
    // The reader must have moved past the last part; a part left over would be taken for the start
    // of whatever follows the name.
    EXPECT_TRUE(parser.Sy == syEOF && parser.AtEnd()) << c.Text;
  }
  model.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = false;
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::string db, owner, name;
  parser.SetBuffer("t.*");
  parser.NextSym();
  parser.ReadThreePartName(db, owner, name);
  // The parts are filled from the right, so with two parts the database stays empty and t lands in
  // the owner; the star counts as a name.
  EXPECT_EQ((std::vector<std::string>{db, owner, name}), (std::vector<std::string>{"", "T", "*"}));
  parser.SetBuffer("a.b.[c d]");
  parser.NextSym();
  parser.ReadSimpleName(name);
  // ReadSimpleName passes over the qualifiers a and b and keeps only the last part, without its
  // brackets.
  EXPECT_EQ(name, "C D");
  // A dot with no name after it.
  parser.SetBuffer("t.)");
  parser.NextSym();
  parser.ReadQualifiedName();
  EXPECT_EQ(Errors(), std::vector<std::string>{"Missing: <.> (<)>)"});
}

// ---- the batch loop and its reports -----------------------------------------------------------

TEST_F(ASEParserTest, BatchesAndReports) {
  // Seven batches: the report indexes used below follow their order, starting with "use sales" at
  // 0.
  Parse("use sales\ngo\n"
        "create table t (a int)\ndrop table x\ngo\n"
        "DROP TABLE a, dbo.b\ngo\n"
        "DROP INDEX t.ix\ngo\n"
        "DROP LOGIN bob\ngo\n"
        "TRUNCATE TABLE db.dbo.t\ngo\n"
        "select 1\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(parser.ConnectionOptions().DatabaseName, "SALES");
  ASSERT_EQ(reports.size(), 7u);
  // A report's text is the batch without its go line. The script is split at \n, yet the two-line
  // batch below comes back joined with \r\n.
  EXPECT_EQ(reports[0].Text, "use sales");
  // Two statements in one batch: one report, with the last one's values.
  EXPECT_EQ(reports[1].Text, "create table t (a int)\r\ndrop table x");
  EXPECT_EQ(reports[1].ObjName, "X");
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbDrop);
  // Dropping x, which the model does not hold, raises no error and leaves the table made just
  // before it in the same batch alone.
  EXPECT_NE(model.GetTable("T"), nullptr);
  // These are reports 2 to 4. "DROP TABLE a, dbo.b" leaves its last name without the owner, an
  // index is reported with its table as T.IX, and a login has no object kind of its own, so it is
  // unknown.
  const std::vector<std::tuple<std::string, TDbObject>> drops{
      {"B", TDbObject::dboTable}, {"T.IX", TDbObject::dboIndex}, {"BOB", TDbObject::dboUnknown}};
  for (std::size_t i = 0; i < drops.size(); ++i) {
    EXPECT_EQ(reports[2 + i].ObjName, std::get<0>(drops[i]));
    EXPECT_EQ(reports[2 + i].ObjType, std::get<1>(drops[i]));
    EXPECT_EQ(reports[2 + i].Operation, TDbOperation::odbDrop);
  }
  EXPECT_EQ(reports[6].Text, "select 1");

  // A script without go is one batch; an empty script reports nothing.
  Reset();
  // A single batch may go without its go line; only a script in which earlier batches had one is
  // refused for that, as StatementErrors shows.
  Parse("create table u (a int)");
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_NE(model.GetTable("U"), nullptr);
  Reset();
  Parse("");
  EXPECT_TRUE(reports.empty());
}

TEST_F(ASEParserTest, TerminateFlagStopsBeforeTheNextBatch) {
  // Raised before Parse, so not even the first batch may be read: no table is made and no report
  // is written.
  TerminateFlag = true;
  Parse("create table a (x int)\ngo\ncreate table b (x int)\ngo\n");
  // Lowered again before the checks, because a flag left up would stop the next parse that looks
  // at it.
  TerminateFlag = false;
  EXPECT_EQ(model.GetTable("A"), nullptr);
  EXPECT_TRUE(reports.empty());
}

// What the server refuses is refused with the place; the rest of the script
// is still read.
TEST_F(ASEParserTest, StatementErrors) {
  // Errors is the full list of messages in order, so a message too many fails the case just as a
  // missing one does.
  struct Case {
    std::string Script;
    std::vector<std::string> Errors;
  };
  // After a refusal the reader goes on at the next symbol and tries it as a statement, which is
  // why one mistake can give several messages. In "(a int b int)" the first message names B where
  // a closing parenthesis was due, then INT and the parenthesis are each refused. "create 5"
  // leaves nothing over and so gives one message.
  const Case cases[] = {
      {")\ngo\n", {"Missing / unknown: DDL-statement: <)>"}},
      {"create foo x\ngo\n", {"Unknown CREATE-statement: FOO", "Missing / unknown: DDL-statement: X"}},
      {"create 5\ngo\n", {"Unknown CREATE-statement: <Integer value>"}},
      {"alter procedure\ngo\n", {"Missing: <Ident> (<Terminator>)"}},
      {"alter x\ngo\n", {"Unknown/Invalid ALTER-statement", "Missing / unknown: DDL-statement: X"}},
      {"drop thing x\ngo\n", {"Unknown DROP-statement", "Missing / unknown: DDL-statement: X"}},
      // Another dialect's clause after a table, and a comma lost between two
      // columns: a word where no statement starts.
      {"create table t (a int) engine = InnoDB\ngo\n",
       {"Missing / unknown: DDL-statement: ENGINE", "Missing / unknown: DDL-statement: <=>",
        "Missing / unknown: DDL-statement: INNODB"}},
      {"create table t (a int b int)\ngo\n",
       {"Missing: <)> (<Ident>: B)", "Missing / unknown: DDL-statement: INT", "Missing / unknown: DDL-statement: <)>"}},
      // A view, rule or default stands alone in its batch.
      {"create table t (a int)\ncreate view v as select a from t\ngo\n",
       {"'CREATE VIEW' must be the first statement in the batch."}},
      {"create view v as select a from t\ncreate index ix on t (a)\ngo\n",
       {"'CREATE VIEW' must be the only statement in the batch."}},
      {"create rule r as @x > 0\ncreate table t (a int)\ngo\n",
       {"'CREATE RULE' must be the only statement in the batch."}},
      // The last batch of a script of several must end with go, or the
      // script was cut.
      {"create table t (a int)\ngo\ncreate table u (a int)\n",
       {"Unexpected end of script: the last statement is not ended by the terminator \"GO\", as the statements "
        "before it are"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    // The model is kept, so table T is created again by several cases; a table that is already
    // there is not an error.
    Reset();
    Parse(c.Script);
    EXPECT_EQ(Errors(), c.Errors);
  }
}

// The statements of a ddlgen script beyond tables are read: nothing is
// passed over, and a table a procedure makes when it runs is none of the
// model's.
TEST_F(ASEParserTest, ScriptStatementsBeyondTablesAreRead) {
  // Nine batches, among them a procedure called without EXEC at the start of its batch, a DROP
  // behind an IF and a CREATE TABLE inside a procedure body.
  Parse("create table t (a int)\ngo\n"
        "create rule r as @v > 0\ngo\n"
        "setuser 'dbo'\ngo\n"
        "sp_placeobject 'default', 'dbo.t.tt'\ngo\n"
        "exec sp_bindrule r, 't.a'\ngo\n"
        "create nonclustered index ix on t (a)\ngo\n"
        "IF EXISTS (SELECT 1 FROM sysobjects WHERE name = 'u')\n  drop table u\ngo\n"
        "create procedure p as select 1 create table x (a int)\ngo\n"
        "grant select on t to public\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // Warnings are checked as well as errors, since a statement the parser could only pass over with
  // a notice would not show in the errors.
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
  EXPECT_EQ(reports.size(), 9u);
  EXPECT_NE(model.GetTable("T"), nullptr);
  // The CREATE TABLE follows "select 1" in the same batch, so it belongs to the procedure's body
  // and x must not become a table of the model.
  EXPECT_EQ(model.GetTable("X"), nullptr);
  EXPECT_EQ(reports[5].ObjType, TDbObject::dboIndex);
  // The binding call is more than read: it writes the rule's name, in upper case, into the column
  // it names.
  EXPECT_EQ(Column("T", "A")->Rare().RuleName.str(), "R");
}

// ---- indexes, views, procedures, functions, triggers ---------------------------------------------

TEST_F(ASEParserTest, IndexesAndViews) {
  // The option lists are written here without parentheses, in the two styles "name = value" and
  // bare word, and the last index also has a segment after its options.
  Parse("create table t (a int, b int)\ngo\n"
        "CREATE UNIQUE CLUSTERED INDEX ix ON dbo.t (a DESC, b)\ngo\n"
        "CREATE INDEX ix2 ON t (a) WITH FILLFACTOR = 80, PAD_INDEX = ON\ngo\n"
        "create nonclustered index ix3 on t (b) with ignore_dup_key, max_rows_per_page = 4 on seg1\ngo\n"
        "create view v (x) as\n  select a from t where b > 0\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[1].ObjName, "IX");
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboIndex);
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbCreate);
  auto* ix = dynamic_cast<TIdxData*>(model.Idx.FindObject("IX"));
  ASSERT_NE(ix, nullptr);
  EXPECT_TRUE(ix->Unique);
  EXPECT_TRUE(ix->Clustered);
  // The index was created on dbo.t; the table is kept by name only, without the owner.
  EXPECT_EQ(ix->TblName, "T");
  // Descending order is written out and ascending order is left unsaid, so "a DESC, b" comes back
  // with just one order word.
  EXPECT_EQ(ix->FieldsSeq(), "A DESC, B");
  // An index without options makes no rare part.
  EXPECT_FALSE(ix->HasRare());
  auto* ix2 = dynamic_cast<TIdxData*>(model.Idx.FindObject("IX2"));
  ASSERT_NE(ix2, nullptr);
  EXPECT_EQ(ix2->Rare().FillFactor, 80);
  EXPECT_TRUE(ix2->Rare().IndexOptions.PadIndex);
  auto* ix3 = dynamic_cast<TIdxData*>(model.Idx.FindObject("IX3"));
  ASSERT_NE(ix3, nullptr);
  EXPECT_FALSE(ix3->Clustered);
  // The segment after ON is kept as the index's file group, which also shows that the option list
  // before it ended at the right place.
  EXPECT_EQ(ix3->FileGroup.str(), "SEG1");
  TViwData* v = model.GetView("V");
  ASSERT_NE(v, nullptr);
  // The body starts at the select: the AS, the line end and the two blanks after it are not part
  // of it.
  EXPECT_EQ(v->Body(), "select a from t where b > 0");
  EXPECT_EQ(reports[4].ObjType, TDbObject::dboView);

  struct Case {
    std::string Script;
    std::vector<std::string> Errors;
  };
  // In "create index on t (a)" the word ON is used up in the place of the index's name, so the
  // reader misses its ON only when it stands at T, and the message names T.
  const Case cases[] = {
      {"create index ix on t (a) with colour = 1\ngo\n", {"Unknown symbol into <index_options>."}},
      {"create index ix on t (a) with (nothing = 1)\ngo\n", {"Unknown WITH-option for index-keys"}},
      {"create index on t (a)\ngo\n", {"Missing: ON (<Ident>: T)"}},
  };
  // The first message is the refusal; what follows it in the batch is read
  // as statements of their own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    Reset();
    Parse(c.Script);
    // front() needs a message to be there, so the test stops here if the script was accepted.
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().front(), c.Errors.front());
  }
}

// A table variable lives while the body runs: a scratch table, read and
// used like one, and none of the model's.
TEST_F(ASEParserTest, TableVariablesOfABodyAreScratchTables) {
  // The body has a table variable @t beside the real table t, and a column named [select], so the
  // two names and the bracketed keyword must be kept apart.
  Parse("create table t (a int, [select] int)\ngo\n"
        "create procedure p as\nbegin\n"
        "  declare @t table (x int not null, y varchar(10) null), @n int\n"
        "  insert into @t (x, y) select a, 'v' from t\n"
        "  select @n = count(*) from @t where x > 0\n"
        "  select [select] from t\n"
        "  return @n\nend\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // Only t is counted; @t, although declared with columns and filled by an insert, must not be
  // filed.
  EXPECT_EQ(model.Tbl.Count(), 1);
  EXPECT_NE(model.GetProcedure("P"), nullptr);
  EXPECT_NE(Column("T", "SELECT"), nullptr);
}

TEST_F(ASEParserTest, ProceduresFunctionsAndTriggers) {
  // Six batches: a table, a procedure with parameters, a numbered one of the same name, a function
  // in another language, a function that returns a table, and a trigger.
  Parse("create table t (a int)\ngo\n"
        "CREATE PROCEDURE p @a int = 5, @b varchar(10) OUTPUT AS SELECT 1\ngo\n"
        "create procedure p;2 as return 2\ngo\n"
        "create function f (x int) returns int language java parameter style java external name 'C.m'\ngo\n"
        "create function g (@x int) returns @t table (x int) as return\ngo\n"
        "CREATE TRIGGER tr ON t FOR INSERT, UPDATE AS\n  if update(a) rollback transaction\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(reports.size(), 6u);
  for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(reports[i].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboProcedure);
  EXPECT_EQ(reports[5].ObjType, TDbObject::dboTrigger);
  TPrcData* p = nullptr;
  // P and P;2 share a name and differ in their number, so the plain procedure is looked for by
  // name and Number 0 together.
  for (const auto& e : model.Prc) {
    auto* prc = dynamic_cast<TPrcData*>(e.Obj.get());
    if (prc && prc->ObjName() == "P" && prc->Number == 0) p = prc;
  }
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Params.Count(), 2);
  EXPECT_EQ(p->Params.FindObject("@A")->DefValue(), "5");
  EXPECT_EQ(p->Params.FindObject("@B")->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(p->Params.FindObject("@B")->CharLength, 10);
  // The body consists of a SELECT that hands its rows to the caller, which marks the procedure as
  // one that returns a result set.
  EXPECT_TRUE(p->SelectProc);
  // The body keeps its AS in the case it was written in, upper here and lower in P;2.
  EXPECT_EQ(p->Body(), "AS SELECT 1");
  TPrcData* numbered = model.GetProcedure("P;2");
  ASSERT_NE(numbered, nullptr);
  // The number is split off the name into a field of its own, though the lookup still takes both
  // as "P;2".
  EXPECT_EQ(numbered->Number, 2);
  EXPECT_EQ(numbered->Body(), "as return 2");
  TPrcData* f = model.GetProcedure("F");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  EXPECT_EQ(f->Language, "JAVA");
  EXPECT_EQ(f->ParameterStyle, "JAVA");
  EXPECT_EQ(f->ExternalName, "C.m");
  // An external function ends with its EXTERNAL NAME clause and has no AS, so the body stays
  // empty.
  EXPECT_TRUE(f->Body().empty());
  TPrcData* g = model.GetProcedure("G");
  ASSERT_NE(g, nullptr);
  // The returned table is a single entry in Returns: a field named @T of the table type, whose own
  // columns hang in tblData.
  ASSERT_EQ(g->Returns.Count(), 1);
  TFldData* ret = g->Returns.FindObject("@T");
  ASSERT_NE(ret, nullptr);
  EXPECT_EQ(ret->FieldType, T::iftTable);
  ASSERT_NE(ret->Rare().tblData, nullptr);
  EXPECT_NE(ret->Rare().tblData->Flds.FindObject("X"), nullptr);
  TTrgData* tr = model.GetTrigger("TR");
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->OwnName(), "T");
  EXPECT_EQ(tr->BefAft, TBefAftType::baFor);
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_FALSE(tr->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  // A trigger's body starts after the AS and the blanks behind it, as a view's does, while a
  // routine's keeps the AS.
  EXPECT_EQ(tr->Body(), "if update(a) rollback transaction");

  // ALTER of a routine of the model refills it and is reported as an alter.
  Reset();
  // The model still holds P from the script above because Reset clears only reports and messages.
  Parse("alter procedure p @c char(2) as select 2\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbAlter);
  // The object is refilled in place, so a pointer taken before the ALTER still points to the
  // procedure.
  EXPECT_EQ(model.GetProcedure("P"), p);
  // The old parameters @A and @B are gone and only @C is left; a refill that merely added would
  // give three.
  ASSERT_EQ(p->Params.Count(), 1);
  EXPECT_NE(p->Params.FindObject("@C"), nullptr);
  EXPECT_EQ(p->Body(), "as select 2");
  // Of a routine the model does not hold, it is a create.
  Reset();
  Parse("alter function h (@x int) returns int as return @x\ngo\n");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
  EXPECT_NE(model.GetProcedure("H"), nullptr);
}

// A procedure whose body holds the statements procedures are made of keeps
// its text exactly and is reported once; its temporary table stays out of
// the model.
TEST_F(ASEParserTest, ProcedureBodyIsKeptAsWrittenAndReportedOnce) {
  // The body mixes a cursor, a loop, nested blocks, a temporary table and an IF with an ELSE,
  // written with \r\n so that the stored text can be compared character by character.
  const std::string body =
      "as\r\n"
      "begin\r\n"
      "  declare @n int, @name varchar(30)\r\n"
      "  declare c cursor for select name from sysobjects where type = 'U' for read only\r\n"
      "  set nocount on\r\n"
      "  create table #work (name varchar(30) null)\r\n"
      "  select @n = 0\r\n"
      "  open c\r\n"
      "  fetch c into @name\r\n"
      "  while @@sqlstatus = 0\r\n"
      "  begin\r\n"
      "    insert #work (name) values (@name)\r\n"
      "    select @n = @n + 1\r\n"
      "    fetch c into @name\r\n"
      "  end\r\n"
      "  close c\r\n"
      "  deallocate cursor c\r\n"
      "  if @n = 0\r\n"
      "  begin\r\n"
      "    raiserror 20001 'no tables'\r\n"
      "    return 1\r\n"
      "  end\r\n"
      "  else\r\n"
      "    update #work set name = upper(name) where name like 'a%'\r\n"
      "  delete #work where name is null\r\n"
      "  select name from #work order by name\r\n"
      "  drop table #work\r\n"
      "  return 0\r\n"
      "end";
  // The header line ends right before the body's AS, and the go line follows its last END; neither
  // may show up in the kept text.
  Parse("create procedure list_tables @max int = 10\r\n" + body + "\r\ngo\r\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
  // The CREATE TABLE and DROP TABLE inside the body must not make reports of their own or
  // overwrite the procedure's name and operation.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ObjName, "LIST_TABLES");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboProcedure);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
  TPrcData* p = model.GetProcedure("LIST_TABLES");
  ASSERT_NE(p, nullptr);
  // Compared with the very string the script was built from, so a lost blank, a changed case or a
  // different line end fails.
  EXPECT_EQ(p->Body(), body);
  EXPECT_EQ(model.Prc.Count(), 1);
  EXPECT_EQ(model.Tbl.Count(), 0);
}

// ---- rules, defaults, user types, bindings, logins, users, roles, grants ---------------------------

TEST_F(ASEParserTest, RulesDefaultsTypesAndBindings) {
  // The order matters: the rule, the default and the types are created before the calls that bind
  // them, because a binding looks its names up in the model at once.
  Parse("create table orders (qty int, price money)\ngo\n"
        "CREATE RULE r_qty AS @v > 0\ngo\n"
        "create default d_zero as 0\ngo\n"
        "EXEC sp_addtype zip, 'char( 5 )', 'not null'\ngo\n"
        "exec sp_addtype 'amount', 'numeric(12,2)', null\ngo\n"
        "EXEC sp_bindrule 'r_qty', 'dbo.orders.qty'\ngo\n"
        "sp_bindefault d_zero, 'orders.price'\ngo\n"
        "exec sp_bindrule r_qty, zip\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(reports.size(), 8u);
  auto* rule = dynamic_cast<TRulData*>(model.Rul.FindObject("R_QTY"));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->RuleExpr, "@v > 0");
  auto* def = dynamic_cast<TDefData*>(model.Def.FindObject("D_ZERO"));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->DefExpr, "0");
  TDmnData* zip = model.GetDomain("ZIP");
  ASSERT_NE(zip, nullptr);
  // The type arrives as a string, 'char( 5 )', and is kept in upper case without the inner blanks.
  EXPECT_EQ(zip->SysDataType, "CHAR(5)");
  // The third argument 'not null' lands in the type's own field data, where columns of the type
  // take their nullability from.
  EXPECT_FALSE(zip->fData->Nullable);
  EXPECT_EQ(reports[3].ObjType, TDbObject::dboDomain);
  EXPECT_EQ(reports[3].Operation, TDbOperation::odbCreate);
  EXPECT_NE(model.GetDomain("AMOUNT"), nullptr);
  EXPECT_EQ(Column("ORDERS", "QTY")->Rare().RuleName.str(), "R_QTY");
  // A binding is reported as a change of its target: the column, not the rule, is the object
  // named.
  EXPECT_EQ(reports[5].ObjName, "QTY");
  EXPECT_EQ(reports[5].ObjType, TDbObject::dboField);
  EXPECT_EQ(reports[5].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(Column("ORDERS", "PRICE")->Rare().BoundDefault.str(), "D_ZERO");
  // A target without a dot, as zip, is a user type; one with a dot, as orders.price, is a column.
  EXPECT_EQ(zip->fData->Rare().RuleName.str(), "R_QTY");
  EXPECT_EQ(reports[7].ObjType, TDbObject::dboDomain);

  // What the server would not find is refused with the names.
  struct Case {
    std::string Script;
    std::string Error;
  };
  // The rule or default is looked up as well as its target, and the message names what was not
  // there. "postcode" has no dot, so the message speaks of a user data type and not of a table's
  // field.
  const Case cases[] = {
      {"exec sp_bindrule 'r_qty', 'dbo.orders.nothing'\ngo\n",
       "Table field: ORDERS.NOTHING not found for rule: R_QTY."},
      {"exec sp_bindrule 'r_none', 'orders.qty'\ngo\n", "Rule not found: R_NONE."},
      {"exec sp_bindrule 'r_qty', 'postcode'\ngo\n", "User data type: POSTCODE not found for rule: R_QTY."},
      {"exec sp_bindefault 'd_none', 'orders.qty'\ngo\n", "Default not found: D_NONE."},
      {"exec sp_bindefault 'd_zero', 'orders.nothing'\ngo\n",
       "Table field: ORDERS.NOTHING not found for default: D_ZERO."},
      {"exec sp_bindefault 'd_zero', 'postcode'\ngo\n", "User data type: POSTCODE not found for default: D_ZERO."},
      {"exec sp_addtype zip2, 'chair(5)'\ngo\n", "Unknown data type: CHAIR(5)"},
      {"exec sp_addlogin 'joe', 'x'\ngo\n", "Missing: <Ident> (<String value>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    Reset();
    Parse(c.Script);
    ASSERT_FALSE(Errors().empty());
    // Only the first message is compared, since a refused call may leave words behind that bring
    // further ones.
    EXPECT_EQ(Errors().front(), c.Error);
  }
  // "[a]" keeps its brackets, "[ab]" loses them.
  std::string table;
  EXPECT_EQ(TASEParser::SplitBindName("[a]", table), "[a]");
  // The outer blanks, the owner and the brackets go; the column is returned, the table comes back
  // through the second argument, and both keep their case.
  EXPECT_EQ(TASEParser::SplitBindName(" dbo.[orders].[ab] ", table), "ab");
  EXPECT_EQ(table, "orders");
}

TEST_F(ASEParserTest, LoginsUsersRolesAndGrants) {
  // Thirteen batches. Joe is added as a login and as a user, and the same grant on orders is given
  // twice, to show what is kept apart and what is merged.
  Parse("create table orders (a int, b int)\ngo\n"
        "EXEC master..sp_addlogin joe, 'secret', sales\ngo\n"
        "exec sp_adduser joe\ngo\n"
        "sp_adduser 'ann_login', ann, clerks\ngo\n"
        "create role clerk with passwd 'pw'\ngo\n"
        "GRANT SELECT, UPDATE (a, b) ON orders TO public\ngo\n"
        "GRANT SELECT, UPDATE (a, b) ON orders TO public\ngo\n"
        "grant execute on p to joe, clerk\ngo\n"
        "grant select on q to joe\ngo\n"
        "grant all on r to joe\ngo\n"
        "grant role clerk to joe\ngo\n"
        "revoke select on orders from joe\ngo\n"
        "grant create table, create procedure to clerk\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  auto role = [this](const std::string& aName) { return dynamic_cast<TRolData*>(model.Rol.FindObject(aName)); };
  // Names are put in upper case, passwords keep theirs.
  std::vector<std::tuple<std::string, TUserType, std::string>> expected{
      {"JOE", TUserType::usrLgn, "secret"}, {"CLERK", TUserType::usrRol, "pw"}};
  for (const auto& [name, type, password] : expected) {
    bool found = false;
    for (const auto& e : model.Rol) {
      auto* r = dynamic_cast<TRolData*>(e.Obj.get());
      // Name and type are compared together, because a login and a user may both be called JOE and
      // a lookup by name alone could give the other one.
      if (r && r->ObjName() == name && r->UserType == type) {
        found = true;
        EXPECT_EQ(r->Password, password);
      }
    }
    EXPECT_TRUE(found) << name;
  }
  (void)role;
  bool ann = false;
  for (const auto& e : model.Rol) {
    auto* r = dynamic_cast<TRolData*>(e.Obj.get());
    if (r && r->ObjName() == "ANN") {
      ann = true;
      EXPECT_EQ(r->UserType, TUserType::usrUsr);
      // The first argument of sp_adduser is the login and the second the user's own name in the
      // database, so ANN points back to ANN_LOGIN.
      EXPECT_EQ(r->LoginName, "ANN_LOGIN");
    }
  }
  EXPECT_TRUE(ann);
  // Gives the first grant that matches both the object and the user, or null; a grant to two
  // users, as on p, is looked for once for each of them.
  auto grantOn = [this](const std::string& aObj, const std::string& aUser) -> TGntData* {
    for (const auto& e : model.Gnt) {
      auto* g = dynamic_cast<TGntData*>(e.Obj.get());
      if (g && g->GntObjName == aObj && g->User == aUser) return g;
    }
    return nullptr;
  };
  int ordersGrants = 0;
  for (const auto& e : model.Gnt)
    if (auto* g = dynamic_cast<TGntData*>(e.Obj.get()); g && g->GntObjName == "ORDERS") ++ordersGrants;
  // The repeated GRANT adds no second entry, and neither does the REVOKE for joe on the same
  // table.
  EXPECT_EQ(ordersGrants, 1);
  // Unlike the user names, public is kept in lower case.
  TGntData* orders = grantOn("ORDERS", "public");
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->GntObjType, TDbObject::dboTable);
  // The list comes from UPDATE (a, b); the SELECT in the same grant names no columns.
  EXPECT_EQ(orders->Flds, (std::vector<std::string>{"A", "B"}));
  ASSERT_NE(grantOn("P", "JOE"), nullptr);
  // Neither p, q nor r is in the model, so the kind follows from the permission: EXECUTE means a
  // procedure, SELECT a table, and ALL could be either and stays unknown.
  EXPECT_EQ(grantOn("P", "JOE")->GntObjType, TDbObject::dboProcedure);
  ASSERT_NE(grantOn("P", "CLERK"), nullptr);
  ASSERT_NE(grantOn("Q", "JOE"), nullptr);
  EXPECT_EQ(grantOn("Q", "JOE")->GntObjType, TDbObject::dboTable);
  ASSERT_NE(grantOn("R", "JOE"), nullptr);
  EXPECT_EQ(grantOn("R", "JOE")->GntObjType, TDbObject::dboUnknown);
  ASSERT_NE(grantOn("CLERK", "JOE"), nullptr);
  // For a granted role the role takes the object's place and the member is the user.
  EXPECT_EQ(grantOn("CLERK", "JOE")->GntObjType, TDbObject::dboRole);
  EXPECT_EQ(reports[11].ObjType, TDbObject::dboGrant);
  // Report 11 is the REVOKE, which counts as the drop of a grant.
  EXPECT_EQ(reports[11].Operation, TDbOperation::odbDrop);

  Reset();
  Parse("grant frobnicate on orders to joe\ngo\n");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().front(), "Unknown GRANT statement (<Ident>)");
}

// A text a procedure is given to run is read into the same model.
TEST_F(ASEParserTest, DynamicSqlIsReadIntoTheModel) {
  // The third text is cut before its closing parenthesis. Read as a statement it would bring a
  // message, so the missing message below shows that it was taken as a plain value.
  Parse("exec p 'CREATE TABLE x (a int)'\ngo\n"
        "exec sp_executesql 'create table y (b int)'\ngo\n"
        "exec p 'create table z (a int', 1\ngo\n");
  EXPECT_NE(model.GetTable("X"), nullptr);
  EXPECT_NE(model.GetTable("Y"), nullptr);
  // A string followed by more arguments is a value, not a text to run.
  EXPECT_EQ(model.GetTable("Z"), nullptr);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // A text that is no statement, a message as well, is no error: the
  // server takes any text as an argument.
  for (const std::string text : {"hello world!", "create table w (a int b int)"}) {
    Reset();
    Parse("exec p '" + text + "'\ngo\n");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // One warning for a text, however much is amiss in it: the same "(a int b int)" written
    // directly in a script gives three errors.
    EXPECT_EQ(Warnings().size(), 1u);
  }
}

// Statements inside bodies and scripts: read without error, or refused with
// the message the server's refusal calls for.
TEST_F(ASEParserTest, ControlOfFlowCursorAndSetStatements) {
  struct Case {
    std::string Text;
    std::vector<std::string> Errors;
  };
  // Each text is a batch of its own, and the tables, cursors and variables it names need not exist
  // in the model. In "begin ) end" the parenthesis breaks off the block, so END is left over and
  // refused as a statement. In "if 1 = 1 ; else select 2" only the semicolon is refused and the
  // ELSE still finds its IF.
  const Case cases[] = {
      {"begin select 1 end", {}},
      {"begin select 1", {"Must be: END"}},
      {"begin ) end", {"Unknown Statement: <)>", "Missing / unknown: DDL-statement: END"}},
      {"begin tran t1 commit tran", {}},
      {"if 1 = 1 select 1 else select 2", {}},
      {"if 1 = 1 ; else select 2", {"Unknown Statement: <;>"}},
      {"while 1 = 0 break", {}},
      {"set quoted_identifier on", {}},
      {"set ansi_nulls maybe", {"Must be: ON / OFF."}},
      {"set transaction isolation level 3", {}},
      {"set transaction isolation level read committed", {}},
      {"set transaction isolation level snapshot", {"Unknown transaction isolation level"}},
      {"declare @x int set @x = 5 set chained on", {}},
      {"raiserror 50001 'text'", {}},
      {"raiserror('text', 16, 1) with nowait", {}},
      {"declare @p varbinary(16) readtext t.c @p 0 10 holdlock", {}},
      {"insert t default values", {}},
      {"insert into t (a) exec p", {}},
      {"insert t select * from u", {}},
      {"insert t 5", {"Unknown INSERT-statement"}},
      {"update t set a = a + 1, b = 2 from t, u where t.a = u.a", {}},
      {"update statistics t ix", {}},
      {"delete from t where a = 1", {}},
      {"declare c cursor for select a from t for update of a", {}},
      {"declare c cursor for select a from t for delete", {"Must be: READ ONLY / UPDATE"}},
      {"fetch c into @a, @b", {}},
      {"waitfor delay '00:00:01'", {}},
      {"set textsize 100", {}},
      {"set identity_insert t on", {}},
      {"set identity_insert t maybe", {"Must be: ON / OFF."}},
      {"dbcc checkdb (sales) with no_infomsgs", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Reset();
    Parse(c.Text + "\ngo\n");
    EXPECT_EQ(Errors(), c.Errors);
  }
  // SET QUOTED_IDENTIFIER ON makes later double-quoted text a name.
  Reset();
  // The SET stands in a batch of its own and must still hold in the next one, where "Order" and
  // "Qty" would otherwise be strings and no names.
  Parse("set quoted_identifier on\ngo\ncreate table \"Order\" (\"Qty\" int)\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_NE(model.GetTable("ORDER"), nullptr);
}

// Databases, devices and the server's statements: read and reported,
// nothing of the model made; another server's statements are refused.
TEST_F(ASEParserTest, DatabaseDeviceAndServerStatements) {
  // Type, Name and Operation describe the single report of an accepted text; in the refused cases
  // they only fill the row and are not compared.
  struct Case {
    std::string Text;
    std::vector<std::string> Errors;
    TStatType Type;
    std::string Name;
    TDbOperation Operation;
  };
  const Case cases[] = {
      {"create database sales on default = 100", {}, TStatType::stCreateDb, "SALES", TDbOperation::odbCreate},
      {"create database sales on dev1 = '100M', dev2 = 50 log on logdev = 20 with override for load", {},
       TStatType::stCreateDb, "SALES", TDbOperation::odbCreate},
      {"create database sales for proxy_update", {}, TStatType::stCreateDb, "SALES", TDbOperation::odbCreate},
      {"alter database sales on dev3 = 10 log on logdev = 5", {}, TStatType::stStatement, "SALES",
       TDbOperation::odbAlter},
      {"disk init name = 'dev1', physname = '/dev/x', vdevno = 2, size = '100M'", {}, TStatType::stStatement, "",
       TDbOperation::odbUnknown},
      {"disk mirror name = 'dev1', mirror = '/dev/y'", {}, TStatType::stStatement, "", TDbOperation::odbUnknown},
      {"disk format name = 'dev1'", {"Unknown DISK statement"}, TStatType::stStatement, "",
       TDbOperation::odbUnknown},
      {"create login joe with password 'secret1' default database sales fullname 'Joe'", {},
       TStatType::stStatement, "", TDbOperation::odbUnknown},
      {"create database", {"Missing database-name"}, TStatType::stStatement, "", TDbOperation::odbUnknown},
      {"create queue q", {"Unknown CREATE-statement: QUEUE"}, TStatType::stStatement, "",
       TDbOperation::odbUnknown},
      {"create user bob", {"Unknown CREATE-statement: USER"}, TStatType::stStatement, "", TDbOperation::odbUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Reset();
    Parse(c.Text + "\ngo\n");
    // A refused batch is reported too, so there is one report whether or not the text was
    // accepted.
    ASSERT_EQ(reports.size(), 1u);
    if (!c.Errors.empty()) {
      // The refusal first; what follows it in the batch is read on.
      ASSERT_FALSE(Errors().empty());
      EXPECT_EQ(Errors().front(), c.Errors.front());
      continue;
    }
    EXPECT_EQ(Errors(), c.Errors);
    // Only CREATE DATABASE has a statement type of its own; ALTER DATABASE, DISK and CREATE LOGIN
    // come as plain statements, the last two without a name.
    EXPECT_EQ(reports[0].Typ, c.Type);
    EXPECT_EQ(reports[0].ObjName, c.Name);
    EXPECT_EQ(reports[0].Operation, c.Operation);
  }
  EXPECT_EQ(model.Tbl.Count(), 0);
  // CREATE LOGIN leaves the roles empty, whereas sp_addlogin files an entry. The model is not
  // cleared between the cases, so the counts cover the whole table.
  EXPECT_EQ(model.Rol.Count(), 0);
}

// ---- tables, columns and constraints ------------------------------------------------------------

TEST_F(ASEParserTest, DataTypes) {
  struct Case {
    std::string Type;
    T Field;
    std::int32_t Length, Precision;
  };
  // A float is stored by its precision: without one or with up to 24 in these cases it is a real,
  // and 30 becomes 53, the full width. A varchar without a length has 1, with max it has -1, and a
  // varbinary without a length keeps 0.
  const Case cases[] = {
      {"float", T::iftReal, 0, 0},          {"float(10)", T::iftReal, 0, 0},
      {"float(24)", T::iftReal, 0, 0},      {"float(30)", T::iftFloat, 0, 53},
      {"float(53)", T::iftFloat, 0, 53},    {"double precision", T::iftDoublePrecision, 0, 0},
      {"real", T::iftReal, 0, 0},           {"varchar", T::iftVarchar, 1, 0},
      {"varchar(max)", T::iftVarchar, -1, 0}, {"char varying(5)", T::iftVarchar, 5, 0},
      {"varbinary", T::iftVarBinary, 0, 0}, {"numeric(10,2)", T::iftNumeric, 0, 10},
      {"unichar(10)", T::iftNChar, 10, 0},  {"univarchar(20)", T::iftNVarChar, 20, 0},
      {"unitext", T::iftNText, 0, 0},       {"smalldatetime", T::iftSmallDateTime, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    // Each case creates T anew with a column C, so the earlier one has to go before Column looks
    // it up.
    model.Clear();
    Reset();
    Parse("create table t (c " + c.Type + " null)\ngo\n");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    TFldData* fld = Column("T", "C");
    ASSERT_NE(fld, nullptr);
    EXPECT_EQ(fld->FieldType, c.Field);
    EXPECT_EQ(fld->CharLength, c.Length);
    EXPECT_EQ(fld->Precision, c.Precision);
  }
}

TEST_F(ASEParserTest, ColumnsOfEveryForm) {
  // The word timestamp appears once as a type and once as a column's name, and the clauses after
  // the closing parenthesis must be read to their end for the batch to stay without errors.
  Parse("create table dbo.t (\n"
        "  id numeric(10,0) identity,\n"
        "  n unsigned int default 0 not null,\n"
        "  ts timestamp,\n"
        "  timestamp int null,\n"
        "  d my_type null,\n"
        "  total as n * 2 materialized,\n"
        "  j java.lang.String null\n"
        ")\nlock datarows\nwith exp_row_size = 1, identity_gap = 10\non 'default'\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TTblData* table = model.GetTable("T");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->OwnUser(), "DBO");
  // The segment 'default' in quotes is the place a table has anyway and is kept as no file group
  // at all, unlike a named segment such as seg1.
  EXPECT_EQ(table->FileGroup.str(), "");
  EXPECT_TRUE(Column("T", "ID")->Identity);
  // The column says nothing about NULL; IDENTITY alone makes it NOT NULL.
  EXPECT_FALSE(Column("T", "ID")->Nullable);
  EXPECT_TRUE(Column("T", "N")->Unsigned);
  EXPECT_EQ(Column("T", "N")->FieldType, T::iftInteger);
  EXPECT_EQ(Column("T", "N")->DefValue(), "0");
  EXPECT_EQ(Column("T", "TS")->FieldType, T::iftTimeStamp);
  ASSERT_NE(Column("T", "TIMESTAMP"), nullptr);
  EXPECT_EQ(Column("T", "TIMESTAMP")->FieldType, T::iftInteger);
  EXPECT_EQ(Column("T", "D")->FieldType, T::iftDomain);
  // my_type is not in the model, and that is no error: the column becomes one of a user type and
  // keeps the type's name.
  EXPECT_EQ(Column("T", "D")->DomainName, "MY_TYPE");
  // The expression is kept as written, and the word materialized behind it is not part of it.
  EXPECT_EQ(Column("T", "TOTAL")->Body(), "n * 2");
  EXPECT_TRUE(Column("T", "J")->JavaLang);

  Reset();
  Parse("create table u (a 5)\ngo\ncreate table v (a unsigned char(2))\ngo\n");
  // One message from each batch: a number is no type, and unsigned may stand only before an
  // integer type.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Unknown DataType: <Integer value>", "Must be: INT / SMALLINT / BIGINT"}));
}

// A column that says neither NULL nor NOT NULL is what the server makes of
// it: its user type's nullability, else NOT NULL unless the database allows
// nulls by default.
TEST_F(ASEParserTest, ColumnsWithoutANullWordTakeTheServersDefault) {
  // What Nullable should be for the columns a, zip, maybe, n and nn, in that order, after the
  // statements in Head have been read.
  struct Case {
    const char* Head;
    bool AId, AZip, AMaybe, ANull, ANotNull;
  };
  // In the second case the option makes only the plain column a nullable; zip keeps the NOT NULL
  // of its type. The third turns the option on and off again under a shorter name, which also ends
  // the setting that the second case left in the model.
  const Case cases[] = {
      {"", false, false, true, true, false},
      {"exec sp_dboption shop, 'allow nulls by default', true\ngo\n", true, false, true, true, false},
      {"exec sp_dboption shop, 'allow nulls', true\ngo\nexec sp_dboption shop, 'allow nulls', false\ngo\n", false,
       false, true, true, false},
  };
  // One model for all: each case's names carry its number.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Head);
    const std::string n = std::to_string(i), t = "T" + n;
    Reset();
    // The head and the two types come first, because a column's nullability is settled from what
    // the model holds when the table is read.
    Parse(std::string(c.Head) + "exec sp_addtype zipcode" + n + ", 'char(5)', 'not null'\ngo\n" +
          "exec sp_addtype maybe" + n + ", 'int', 'null'\ngo\n" + "create table t" + n + " (a int, zip zipcode" + n +
          ", maybe maybe" + n + ", n int null, nn zipcode" + n + " not null, i int identity)\ngo\n");
    ASSERT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_EQ(Column(t, "A")->Nullable, c.AId);
    EXPECT_EQ(Column(t, "ZIP")->Nullable, c.AZip);
    EXPECT_EQ(Column(t, "MAYBE")->Nullable, c.AMaybe);
    EXPECT_EQ(Column(t, "N")->Nullable, c.ANull);
    EXPECT_EQ(Column(t, "NN")->Nullable, c.ANotNull);
    // Holds in the second case too, where nulls are allowed by default: an identity column does
    // not follow the option.
    EXPECT_FALSE(Column(t, "I")->Nullable);
  }
}

TEST_F(ASEParserTest, TemporaryTablesAreNotAdded) {
  Parse("create table #t (a int primary key)\ngo\ncreate table ##g (a int)\ngo\n"
        "create table on_seg (a int) on seg1\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_FALSE(reports.empty());
  // The report gives the name in upper case although the scanner keeps #names as written, so both
  // spellings are looked for in the model below.
  EXPECT_EQ(reports[0].ObjName, "#T");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboTable);
  EXPECT_EQ(model.GetTable("#T"), nullptr);
  EXPECT_EQ(model.GetTable("#t"), nullptr);
  // The primary key of #t must stay out as well; filed alone it would belong to a table the model
  // does not have.
  EXPECT_EQ(model.Ctr.Count(), 0);
  // Two number signs make a table that is filed like an ordinary one; only the single sign keeps a
  // table out.
  EXPECT_NE(model.GetTable("##G"), nullptr);
  EXPECT_EQ(model.GetTable("ON_SEG")->FileGroup.str(), "SEG1");
  // Placement is not compared when the option says so.
  model.Clear();
  // Set after the model is cleared and before the script is read, because the segment is left out
  // while the table is being read and not at a later comparison.
  model.ASEServerOptions().ASECompareOptions().IgnoreFileGroup = true;
  Parse("create table on_seg (a int) on seg1\ngo\n");
  EXPECT_EQ(model.GetTable("ON_SEG")->FileGroup.str(), "");
}

TEST_F(ASEParserTest, Constraints) {
  // The key of p has two columns, of which k is declared NULL. Table c refers to p once at a
  // column and once at the table, both times without naming p's columns, and has a check with a
  // name and one without.
  Parse("create table p (id int not null, k int null, constraint p_pk primary key clustered (id, k))\ngo\n"
        "create table c (\n"
        "  id int null references p,\n"
        "  x int null,\n"
        "  constraint c_x_ck check (x > 0 and x < 10),\n"
        "  check (x <> 5),\n"
        "  unique nonclustered (x),\n"
        "  foreign key (id, x) references p on delete cascade\n"
        ")\ngo\n"
        "alter table c with nocheck add constraint c_fk2 foreign key (x) references p (id)\ngo\n"
        "alter table nowhere add primary key (a)\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // Key columns cannot hold NULL.
  EXPECT_FALSE(Column("P", "K")->Nullable);
  std::vector<std::string> checks, fkRefs;
  for (const auto& e : model.Ctr) {
    auto* c = dynamic_cast<TCtrData*>(e.Obj.get());
    if (c->ctType() == TConstraintType::ctCheck) checks.push_back(c->ObjName() + ":" + c->Body());
    // Builds a line such as "C_FK2:X->P(ID) nocheck" from the name, the first own column, the
    // table referred to and its last column. The last one is taken because K, the second key
    // column, proves that the whole key was filled in.
    if (c->ctType() == TConstraintType::ctFKey)
      fkRefs.push_back(c->ObjName() + ":" + Names(c->Flds).front() + "->" + c->RefTblName() + "(" +
                       (c->RefFlds.Count() ? Names(c->RefFlds).back() : std::string()) + ")" +
                       (c->WithNoCheck ? " nocheck" : ""));
  }
  // The unnamed check of the table is kept.
  EXPECT_EQ(checks, (std::vector<std::string>{":(x <> 5)", "C_X_CK:(x > 0 and x < 10)"}));
  // Without a column list the referenced table's key is meant.
  EXPECT_EQ(fkRefs, (std::vector<std::string>{":ID->P(K)", ":ID->P(K)", "C_FK2:X->P(ID) nocheck"}));
  ASSERT_NE(ConstraintOf("C", TConstraintType::ctUnique), nullptr);
  // The unique constraint was written as nonclustered without a name, so it can only be found
  // through its table and type.
  EXPECT_FALSE(ConstraintOf("C", TConstraintType::ctUnique)->Clustered);
  // The model has no table nowhere, yet its key is filed without an error, since a script may
  // alter a table it does not create.
  EXPECT_NE(ConstraintOf("NOWHERE", TConstraintType::ctPKey), nullptr);

  Reset();
  Parse("create table d (a int constraint d_ck foo)\ngo\n");
  EXPECT_EQ(Errors().front(), "Unknown constraint declaration (PRIMARY/FOREIGN/UNIQUE).");
}

TEST_F(ASEParserTest, AlterTable) {
  // One table goes through five batches, each building on the one before: a column and a key are
  // added, two columns are dropped by bare name, then the key is dropped by its own.
  Parse("create table t (a int, b int, c int)\ngo\n"
        "alter table t add d varchar(10) null, constraint t_pk primary key (a)\ngo\n"
        "alter table t drop b, c\ngo\n"
        "alter table t drop constraint t_pk\ngo\n"
        "alter table t nocheck constraint all\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // B and C are gone and D stands behind A, which shows that the added column goes to the end.
  EXPECT_EQ(Names(model.GetTable("T")->Flds), (std::vector<std::string>{"A", "D"}));
  // The key added and then dropped is gone, as on the server.
  EXPECT_EQ(ConstraintOf("T", TConstraintType::ctPKey), nullptr);
  Reset();
  Parse("alter table t frobnicate\ngo\nalter table t with maybe add primary key (a)\ngo\n");
  // Exactly one message from each batch: after "with maybe" is refused, the ADD behind it is still
  // read as part of the statement.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Unknown ALTER TABLE statement.", "Must be: CHECK / NOCHECK."}));
}

// ---- expressions and queries ---------------------------------------------------------------------

TEST_F(ASEParserTest, ExpressionsAndQueries) {
  struct Case {
    std::string Query;
    std::vector<std::string> Errors;
  };
  // The accepted queries cover older forms such as the outer joins *= and =* written with blanks,
  // COMPUTE and the {fn ...} call. In "x is 5" the 5 is left over after the first message and
  // brings a second as a statement; the other refusals end with one.
  const Case cases[] = {
      {"select current_user, system_user", {}},
      {"select a from t option (merge join, fast 10)", {}},
      {"select a from t, u where a *= b and a = * c", {}},
      {"select 1 where x is not distinct from y and x not between 1 and 2", {}},
      {"select 1 where x like 'a' = 1", {}},
      {"select t.a, u.* from t a left outer join u b on a.id = b.id cross join c", {}},
      {"select x from t compute sum(x) by y", {}},
      {"select msgsend('q', 'text', message header 'h')", {}},
      {"select msgrecv('q', option 'timeout=10', returns varchar(100))", {}},
      {"select top 10 distinct_count = count(distinct a), b as bb from db..t (index ix holdlock) "
       "where a in (1, 2) and exists (select 1 from u) or b not like 'x%' escape '!' "
       "group by b having count(*) > 1 order by 1 desc",
       {}},
      {"select case when a > 0 then 'p' else 'n' end, case a when 1 then 2 end, convert(varchar(10), a, 103), "
       "coalesce(a, b, 0), nullif(a, 0), cast(a as int), left(b, 2), -a + ~b & 3 | 4 ^ 5 % 2, {fn now()} from t",
       {}},
      {"select a from t union all select b from u", {}},
      {"select a from t option (greedy join)", {"Unknown <query_hint>"}},
      {"select f(,)", {"Unknown/Invalid factor in expression (<,>)"}},
      {"select x from t compute median(x)", {"Unknown aggregate function in COMPUTE-clause"}},
      {"select 1 where x is 5", {"Must be: NULL/DISTINCT FROM.", "Missing / unknown: DDL-statement: <Integer value>"}},
      {"select a from t group by a with totals", {"Must be: CUBE / ROLLUP"}},
      {"select a from 5", {"Unknown <table-source> in FROM-clause"}},
      {"select msgsend('q', 't', message body 'h')", {"Must be: HEADER / PROPERTY"}},
      {"select case a end", {"Missing: WHEN (END)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Query);
    Reset();
    Parse(c.Query + "\ngo\n");
    // The whole list is compared, so an accepted query must bring no message at all. Tables and
    // columns are not looked up in the model, which holds none of them.
    EXPECT_EQ(Errors(), c.Errors);
  }
}

// ---- any input -------------------------------------------------------------------------------------

// Bodies nested past any reader's depth, and statements cut at their worst
// places, end in a message with a place: no crash, no reader that stops
// moving.
TEST_F(ASEParserTest, HostileBodiesEndInAMessage) {
  auto repeat = [](const std::string& aText, int aCount) {
    std::string s;
    for (int i = 0; i < aCount; ++i) s += aText;
    return s;
  };
  // The first three nest about 100000 levels deep, the third with a WHILE and a BEGIN in each of
  // its 50000 rounds. A reader that calls itself once a level would run out of stack without a
  // limit. The rest stop where a name, value or list is still due.
  const std::string cases[] = {
      "create procedure p as " + repeat("begin ", 100000),
      "create procedure p as " + repeat("if 1 = 1 ", 100000) + "select 1",
      "create trigger tr on t for insert as " + repeat("while 1 = 1 begin ", 50000),
      "create procedure p @a int = (",
      "create procedure p;",
      "create function f returns",
      "create function f (x int) returns int language java parameter style",
      "create trigger tr on t for as",
      "grant select (a on t to u",
      "exec sp_addtype 'x', 'varchar(',",
      "exec sp_bindrule",
      "declare c cursor for",
      "create database d on dev = ",
      "disk init name =",
  };
  for (const std::string& text : cases) {
    // Only the start of the text is shown on failure, since the nested ones run to hundreds of
    // thousands of characters.
    SCOPED_TRACE(text.substr(0, 80));
    Reset();
    Parse(text + "\ngo\n");
    // Whatever was refused, the reader must have reached the end of the text; the check after it
    // makes sure that the refusal was also reported.
    EXPECT_TRUE(parser.AtEnd());
    EXPECT_FALSE(Errors().empty());
    for (const std::string& e : Errors()) EXPECT_FALSE(e.empty());
  }
}

// The ddlgen script cut at every place, and with each of its characters
// left out in turn, is read to its end: every problem is a message with a
// place, never a crash or a reader that stops moving.
TEST_F(ASEParserTest, EveryCutAndEveryLostCharacterOfAScriptIsReadToItsEnd) {
  // Opened as binary so that the line ends reach the parser just as they are in the file.
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/ase/ddlgen.sql", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  // A file that cannot be opened gives an empty text, and the loops below would then pass with
  // next to nothing read.
  ASSERT_GT(script.size(), 1000u);
  // Each text gets its own model and parser, so a setting or an open state left by one broken text
  // cannot change how the next is read.
  auto readWhole = [](const std::string& aText) {
    TObjs model;
    // The fixture is not used here, so the model must be told its dialect before the script is
    // read.
    model.SetDatabaseType(TDatabaseType::dbSybaseASE);
    TASEParser parser;
    // Takes the messages and drops them; thousands of broken texts are read, and the checks look
    // at the message manager instead.
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.ParseScript(SplitLines(aText), &model);
    for (const auto& m : parser.MsgManager()->Messages()) EXPECT_FALSE(m->Msg.empty());
    EXPECT_TRUE(parser.AtEnd());
  };
  // Takes every seventh cut, beginning with the empty text. Each cut is a full parse from the
  // start, so the time grows with the square of the script's length and the step keeps it
  // bearable.
  for (std::size_t cut = 0; cut <= script.size(); cut += 7) readWhole(script.substr(0, cut));
  // lost stays below the size, so lost + 1 is at most the size, where substr still gives an empty
  // string; one further and it would throw.
  for (std::size_t lost = 0; lost < script.size(); lost += 5)
    readWhole(script.substr(0, lost) + script.substr(lost + 1));
  // The schema of types, rules, routines, triggers and grants, cut and
  // missing characters the same way.
  std::ifstream shopIn(std::string(SORVANE_TEST_DATA) + "/ase/schema.sql", std::ios::binary);
  std::stringstream shopText;
  shopText << shopIn.rdbuf();
  const std::string shop = shopText.str();
  // The same guard for the second file, whose loops would also be empty without it.
  ASSERT_GT(shop.size(), 1000u);
  // Smaller steps than above, three for the cuts and two for the lost characters, so more places
  // of this script are tried.
  for (std::size_t cut = 0; cut <= shop.size(); cut += 3) readWhole(shop.substr(0, cut));
  for (std::size_t lost = 0; lost < shop.size(); lost += 2) readWhole(shop.substr(0, lost) + shop.substr(lost + 1));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// sp_dboption sets a database option on or off in the model, as the
// database's script head writes it: the option named whole or by a part of
// its name only it has, its value a word or a string; an option the model
// has no place for, a part several options share and a call without a
// value change nothing.
TEST_F(ASEParserTest, DatabaseOptionsAreSetAndClearedBySpDboption) {
  using O = TASEDBOption;
  struct Case {
    std::string Script;
    TASEDBOptions Options;
    std::vector<std::string> Errors;
  };
  // "select into" is enough to find its option, while "identity" fits more than one and sets none.
  // A call without a value leaves the option as it was. With 1 in place of the database's name the
  // message comes but the option is still set; with 1 in place of the value nothing is set.
  const Case cases[] = {
      {"use shop\ngo\nexec master.dbo.sp_dboption shop, 'trunc log on chkpt', True\ngo\n"
       "exec master.dbo.sp_dboption shop, 'select into/bulkcopy/pllsort', True\ngo\ncheckpoint\ngo\n",
       {O::asedboSelectIntoBulkCopyPllSort, O::asedboTruncLogOnChkpt}, {}},
      {"sp_dboption shop, 'ddl in tran', 'true'\ngo\nexec sp_dboption 'shop', 'DDL IN TRAN', false\ngo\n"
       "exec sp_dboption shop, 'single user', TRUE\ngo\n",
       {O::asedboSingleUser}, {}},
      {"exec sp_dboption shop, 'select into', true\ngo\nexec sp_dboption shop, 'auto identity', true\ngo\n",
       {O::asedboAutoIdentity, O::asedboSelectIntoBulkCopyPllSort}, {}},
      {"exec sp_dboption shop, 'identity', true\ngo\nexec sp_dboption shop, 'full logging for all', true\ngo\n"
       "exec sp_dboption shop, 'read only'\ngo\n",
       {}, {}},
      {"exec sp_dboption 1, 'read only', true\ngo\n", {O::asedboReadOnly}, {"Must be: <Ident> / <StrVal>"}},
      {"exec sp_dboption shop, 'read only', 1\ngo\n", {}, {"Must be: TRUE / FALSE / <StrVal>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    Reset();
    // Reset does not touch the model's options, so what one case switched on is cleared by hand
    // before the next.
    model.ASEServerOptions().ASEDatabaseOptions().ASEDBOptions = {};
    Parse(c.Script);
    EXPECT_EQ(Errors(), c.Errors);
    EXPECT_EQ(model.ASEServerOptions().ASEDatabaseOptions().ASEDBOptions, c.Options);
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The whole-database script of a model read from a script, carriage returns dropped.
std::string ASEWholeScriptOf(const std::string& aText) {
  // Works on a model of its own, so that what is written out comes only from the given text and
  // the function can be used on its own output.
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbSybaseASE);
  TASEParser parser;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.ParseScript(SplitLines(aText), &model);
  // An error marks the calling test as failed and the script is still written; warnings are let
  // through.
  for (const auto& m : parser.MsgManager()->Messages()) EXPECT_NE(m->MsgType, TMsgType::mt_Err) << m->Msg;
  std::vector<std::string> script;
  model.ExtractMetadata(script);
  std::string text = JoinLines(script, "\n");
  // Stored bodies carry their own \r\n inside single entries of the script, so joining with \n is
  // not enough to get uniform line ends.
  std::erase(text, '\r');
  return text;
}

// The shop's whole-database script creates its rules and defaults before
// the user types and tables that name them and binds them after the
// tables, the type's binding before the columns'; read back, it writes the
// same script.
TEST(ASEWholeScript, RulesAndDefaultsAreCreatedThenBound) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/ase/schema.sql", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string ddl = ASEWholeScriptOf(text.str());
  std::ifstream expectedIn(std::string(SORVANE_TEST_DATA) + "/ase/schema-ddl.expected", std::ios::binary);
  std::stringstream expected;
  expected << expectedIn.rdbuf();
  // The expected file is compared as it was read, without dropping carriage returns, so it must
  // hold plain \n line ends.
  EXPECT_EQ(ddl, expected.str());
  // Reading the written script and writing it again must change nothing; a binding lost or an
  // order changed on the way back shows as a difference here.
  EXPECT_EQ(ASEWholeScriptOf(ddl), ddl);
}

}  // namespace
}  // namespace qor
