// Sybase ASA script parser: GO lines and comments, the statement loop and
// its reports, owners, tables, columns, defaults and keys, routines,
// triggers and views, domains, events, publications, grants and comments,
// the statements of a reload script that build nothing, and stored texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parsers/DialectParserFixture.h"
#include "parsers/asa/qorASAParser.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {
namespace {

using T = TDBFieldType;

// Feeds short ASA scripts to the parser and compares the resulting model, reported statements and
// messages with what is expected. Tests call the fixture's Parse, which adds to the same model and
// reports each time, so a test that parses twice builds on its first script unless it clears them.
// Objects named without an owner are looked up under DBA, and expected bodies have CR LF line
// breaks. Links between objects need a separate Link_Depend call after parsing, and stored texts
// go through ParseObjText into objects the test owns.
class ASAParserTest : public DialectParserFixture<TASAParser, TDatabaseType::dbSybaseASA> {
 protected:
  // Returns the first constraint of that kind in the model's order, or nullptr when there is none.
  // The table is compared by its bare name, so tables of the same name under two owners are not
  // told apart. The model keeps ownership of the result, which must not be used after the model is
  // cleared.
  TCtrData* ConstraintOf(const std::string& aTable, TConstraintType aType) const {
    for (const auto& e : model.Ctr) {
      auto* c = dynamic_cast<TCtrData*>(e.Obj.get());
      if (c && c->TblName() == aTable && c->ctType() == aType) return c;
    }
    return nullptr;
  }
};

// ---- GO lines, comments and the statement loop ------------------------------------------

TEST_F(ASAParserTest, GoEndsAStatementOnlyAtTheStartOfALineWithNothingAfterIt) {
  struct Case {
    const char* Script;
    std::vector<std::string> Texts;  // the reported statements
    std::size_t Errors;
  };
  // The second case shows that case does not matter, that a tab after GO is allowed and that the
  // last GO needs no line break. In the third, a GO line right after a semicolon ends nothing new:
  // two statements are reported, with no empty one between them.
  const Case cases[] = {
      {"COMMIT\ngo\nCOMMIT\ngo\n", {"COMMIT", "COMMIT"}, 0},
      {"COMMIT\nGo\t\nCOMMIT\nGO", {"COMMIT", "COMMIT"}, 0},
      {"COMMIT;\nGO\nCOMMIT;", {"COMMIT", "COMMIT"}, 0},
      // An indented GO is an unknown statement, passed over to the next
      // terminator with one error.
      {"COMMIT\n  GO\nCOMMIT\nGO", {"COMMIT", "GO\r\nCOMMIT"}, 1},
      {"COMMIT\n  GO\nGO\nCOMMIT\nGO", {"COMMIT", "GO", "COMMIT"}, 1},
      // Two GO lines in a row: an empty batch.
      {"COMMIT\nGO\nGO\nCOMMIT\nGO", {"COMMIT", "", "COMMIT"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    // The parser and the lists live through the whole loop. Without clearing the reports and
    // messages, the texts and error counts of one case would be added to those of the next.
    reports.clear();
    parser.MsgManager()->Clear();
    Parse(c.Script);
    std::vector<std::string> texts;
    for (const auto& r : reports) texts.push_back(r.Text);
    EXPECT_EQ(texts, c.Texts);
    EXPECT_EQ(Errors().size(), c.Errors);
  }
}

// The semicolons inside the block must not split it, and GOTO at the start of a line must not be
// taken for a GO line although it begins with the same letters. Either mistake would give more
// than the two reports expected here.
TEST_F(ASAParserTest, BeginBlocksRunToTheGoLineAndGotoDoesNotEndThem) {
  Parse("BEGIN\n  DECLARE a INT;\n  SET a = 1;\nGOTO x;\nEND\nGO\nCOMMIT\nGO\n");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Text, "BEGIN\r\n  DECLARE a INT;\r\n  SET a = 1;\r\nGOTO x;\r\nEND");
  EXPECT_EQ(reports[1].Typ, TStatType::st_Commit);
  EXPECT_TRUE(Errors().empty());
}

// The percent sign, the double slash and the double dash each open a comment that runs to the end
// of its line. The comments stay in the reported text, but kind, name and model entry come from
// the CREATE TABLE after them.
TEST_F(ASAParserTest, LineCommentsOfThreeFormsBelongToTheStatementAfterThem) {
  Parse("% a comment\n// another\n-- a third\nCREATE TABLE t (a INT)\nGO\n");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text, "% a comment\r\n// another\r\n-- a third\r\nCREATE TABLE t (a INT)");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[0].ObjName, "t");
  EXPECT_NE(model.GetTable("DBA.t"), nullptr);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ASAParserTest, StatementsAreReportedWithTheirKinds) {
  Parse(
      "INSERT INTO t VALUES (1);\nUPDATE t SET a = 2;\nDELETE FROM t;\nSELECT * FROM t\nGO\n"
      "SET OPTION STATISTICS = 5\nGO\nSET OPTION DATE_ORDER = 'YMD'\nGO\nDROP TABLE t\nGO\nCREATE DATABASE 'x.db'\nGO\n"
      "CONNECT TO srv DATABASE db AS c USER dba IDENTIFIED BY sql\nGO\nSETUSER WITH OPTIONS u\nGO\n"
      "CREATE VARIABLE v INT\nGO\nCREATE REMOTE MESSAGE TYPE FILE ADDRESS 'x'\nGO\nUSE 'db'\nGO\n");
  std::vector<std::pair<TStatType, TDbOperation>> kinds;
  for (const auto& r : reports) kinds.emplace_back(r.Typ, r.Operation);
  using S = TStatType;
  using O = TDbOperation;
  // The thirteen pairs stand in script order, so comparing the vectors checks kinds, order and
  // number at once. SELECT and SET carry no operation. CREATE VARIABLE and CREATE REMOTE MESSAGE
  // TYPE are plain statements with the create operation, whereas CREATE DATABASE has a kind of its
  // own.
  const std::vector<std::pair<TStatType, TDbOperation>> expected{
      {S::stInsert, O::odbInsert}, {S::stUpdate, O::odbUpdate}, {S::stDelete, O::odbDelete},
      {S::stSelect, O::odbUnknown}, {S::stSet, O::odbUnknown},   {S::stSet, O::odbUnknown},
      {S::stStatement, O::odbDrop}, {S::stCreateDb, O::odbCreate}, {S::stStatement, O::odbUnknown},
      {S::stStatement, O::odbUnknown}, {S::stStatement, O::odbCreate}, {S::stStatement, O::odbCreate},
      {S::stStatement, O::odbUnknown}};
  EXPECT_EQ(kinds, expected);
  // SET OPTION also changes the model: the value of STATISTICS arrives as the number 5, and that
  // of DATE_ORDER without its quotes.
  EXPECT_EQ(model.ASAServerOptions().ASADatabaseOptions().Statistics, 5);
  EXPECT_EQ(model.ASAServerOptions().ASADatabaseOptions().Date_Order, "YMD");
  EXPECT_EQ(reports.back().ObjName, "db");
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list. The same form is used throughout these tests.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Eleven statements are read and all are reported, but seven give a warning. The four grants of
// CONNECT, of RESOURCE with DBA, of MEMBERSHIP and of REMOTE DBA pass without one.
TEST_F(ASAParserTest, ReloadStatementsThatBuildNothingAreReportedAndWarnedNotFailed) {
  Parse(
      "CREATE DBSPACE d AS 'd.db'\nGO\nLOAD TABLE t (a) FROM 'x.dat' FORMAT 'ASCII' DELIMITED BY ','\nGO\n"
      "CREATE SERVICE s TYPE 'JSON' AS SELECT 1\nGO\nGRANT PUBLISH TO DBA\nGO\n"
      "GRANT CONSOLIDATE TO hq TYPE FILE ADDRESS 'hq'\nGO\nGRANT USAGE ON SEQUENCE s TO u\nGO\n"
      "CREATE SEQUENCE s START WITH 1\nGO\nGRANT CONNECT TO u IDENTIFIED BY pw\nGO\n"
      "GRANT RESOURCE, DBA TO u\nGO\nGRANT MEMBERSHIP IN GROUP g1, g2 TO u\nGO\nGRANT REMOTE DBA TO r\nGO\n");
  EXPECT_EQ(reports.size(), 11u);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  const std::vector<std::string> warnings = Messages(TMsgType::mt_Wrn);
  const std::vector<std::string> expected{
      "Not compared: CREATE DBSPACE statement passed over", "Not compared: LOAD statement passed over",
      "Not compared: CREATE SERVICE statement passed over", "Not compared: GRANT PUBLISH statement passed over",
      "Not compared: GRANT CONSOLIDATE statement passed over", "Not compared: GRANT USAGE statement passed over",
      "Not compared: CREATE SEQUENCE statement passed over"};
  EXPECT_EQ(warnings, expected);
  // Counts cannot be negative, so a sum of zero shows that tables, grants and roles are each
  // empty.
  EXPECT_EQ(model.Tbl.Count() + model.Gnt.Count() + model.Rol.Count(), 0);
}

// A reload script makes helper routines for its one connection: they are
// read to their end, passed over with a warning and kept out of the model.
TEST_F(ASAParserTest, TemporaryRoutinesArePassedOver) {
  // The procedure body holds semicolons both between its statements and inside the string 'step;
  // done'. The table after the two routines shows that reading resumed at the right place: had a
  // body been left too early, its rest would have raised errors.
  Parse(
      "CREATE TEMPORARY PROCEDURE sa_unload_helper(IN x INTEGER)\nBEGIN\n"
      "  DECLARE y INTEGER;\n  SET y = x + 1;\n  MESSAGE 'step; done' TO CLIENT;\nEND\nGO\n"
      "CREATE TEMPORARY FUNCTION f_helper() RETURNS INTEGER\nBEGIN\n  RETURN 1;\nEND\nGO\n"
      "CREATE TABLE DBA.kept (id INTEGER NOT NULL)\nGO\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(Messages(TMsgType::mt_Wrn),
            (std::vector<std::string>{"Not compared: CREATE TEMPORARY PROCEDURE statement passed over",
                                      "Not compared: CREATE TEMPORARY FUNCTION statement passed over"}));
  EXPECT_EQ(model.Prc.Count(), 0);
  EXPECT_NE(model.GetTable("DBA.kept"), nullptr);
}

TEST_F(ASAParserTest, UnknownStatementsAreErrorsWithTheirPosition) {
  Parse("CREATE TABLE t (a INT)\nGO\nFROB x\nGO\nDROP SEQUENCE s\nGO\nCREATE FROB x\nGO\n");
  // Each faulty statement costs one error and reading goes on at the next, so the three messages
  // come in script order. The texts name the kind of token found, <Ident>, and not the word
  // itself.
  const std::vector<std::string> expected{"Missing/Unknown: DDL-statement <Ident>", "Unknown DROP statement: <Ident>",
                                          "Unknown CREATE-statement"};
  EXPECT_EQ(Errors(), expected);
  ASSERT_FALSE(parser.MsgManager()->Messages().empty());
  EXPECT_EQ(parser.MsgManager()->Messages()[0]->PosY, 3);
  EXPECT_NE(model.GetTable("DBA.t"), nullptr);
}

// ---- names ------------------------------------------------------------------------------

TEST_F(ASAParserTest, OwnersAndQuotedOrBracketedNames) {
  // Three ways to write a name: without an owner, which gives DBA; in double quotes, which keeps
  // the capitals and the blank of Mixed Name; and in brackets. Quotes and brackets are not part of
  // the stored name, so the lookup keys are written without them.
  Parse(
      "CREATE TABLE t (a INT)\nGO\nCREATE TABLE u.\"Mixed Name\" (\"b c\" INT)\nGO\n"
      "CREATE TABLE [dbo].[t2] ([x] INT)\nGO\n");
  TTblData* t = model.GetTable("DBA.t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->OwnUser(), "DBA");
  TTblData* mixed = model.GetTable("u.Mixed Name");
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->OwnUser(), "u");
  EXPECT_EQ(Names(mixed->Flds), std::vector<std::string>{"b c"});
  TTblData* bracketed = model.GetTable("dbo.t2");
  ASSERT_NE(bracketed, nullptr);
  EXPECT_EQ(Names(bracketed->Flds), std::vector<std::string>{"x"});
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// ---- tables, columns and defaults -----------------------------------------------------------

TEST_F(ASAParserTest, ColumnTypesAndDefaults) {
  // One table holds a column for each type or default form, named by a letter so that a failure
  // points at its form. The letter t is left out, which matters for the position checked at the
  // end.
  Parse(
      "CREATE TABLE t (\n"
      "  a CHAR(10) NOT NULL, b CHAR, c NUMERIC, d DECIMAL(12,3), e my_domain, f BIGINT,\n"
      "  g INT DEFAULT current timestamp, h INT DEFAULT -5, i VARCHAR(5) DEFAULT 'x',\n"
      "  j INT DEFAULT autoincrement, k INT DEFAULT GLOBAL AUTOINCREMENT (1000), l TIMESTAMP DEFAULT getdate(),\n"
      "  m LONG VARCHAR, n LONG BINARY, o UNSIGNED INT, p VARBINARY(16), q DOUBLE, r INT DEFAULT NULL,\n"
      "  s INT CHECK (s > 0), u VARCHAR(10) DEFAULT LAST USER, v TIME DEFAULT CURRENT_TIMESTAMP\n"
      ")\nGO\n");
  TTblData* t = model.GetTable("DBA.t");
  ASSERT_NE(t, nullptr);
  struct Col {
    const char* Name;
    T Type;
    // A value of -1 means that the length is not compared for this column.
    std::int32_t CharLength;
    const char* Default;
  };
  // Defaults are compared as text. Both spellings of the current timestamp become "current
  // timestamp", and the global autoincrement is put in lower case with its argument kept. DEFAULT
  // NULL is stored as the text "NULL", which differs from the empty text of a column without a
  // default. Columns b, d and s are missing here and are checked after the loop.
  const Col cols[] = {
      {"a", T::iftChar, 10, ""},       {"c", T::iftNumeric, -1, ""},      {"e", T::iftDomain, -1, ""},
      {"f", T::iftBigInt, -1, ""},     {"g", T::iftInteger, -1, "current timestamp"},
      {"h", T::iftInteger, -1, "-5"},  {"i", T::iftVarchar, 5, "'x'"},   {"j", T::iftInteger, -1, "autoincrement"},
      {"k", T::iftInteger, -1, "global autoincrement (1000)"},         {"l", T::iftTimeStamp, -1, "getdate()"},
      {"m", T::iftLongVarchar, -1, ""}, {"n", T::iftLongBinary, -1, ""}, {"o", T::iftInteger, -1, ""},
      {"p", T::iftVarBinary, 16, ""},  {"q", T::iftDouble, -1, ""},      {"r", T::iftInteger, -1, "NULL"},
      {"u", T::iftVarchar, 10, "LAST USER"},                           {"v", T::iftTime, -1, "current timestamp"},
  };
  for (const Col& c : cols) {
    SCOPED_TRACE(c.Name);
    TFldData* f = t->Flds.FindObject(c.Name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Type);
    if (c.CharLength >= 0) {
      EXPECT_EQ(f->CharLength, c.CharLength);
    }
    EXPECT_EQ(f->DefValue(), c.Default);
  }
  EXPECT_FALSE(t->Flds.FindObject("a")->Nullable);
  // Sizes that the script leaves out are filled in: CHAR without a length gets length 1, and
  // NUMERIC without a precision gets 9. DECIMAL(12,3) keeps both its numbers.
  EXPECT_EQ(t->Flds.FindObject("b")->FieldLength, 1);
  EXPECT_EQ(t->Flds.FindObject("c")->Precision, 9);
  EXPECT_EQ(t->Flds.FindObject("d")->Precision, 12);
  EXPECT_EQ(t->Flds.FindObject("d")->Scale, 3);
  EXPECT_EQ(t->Flds.FindObject("e")->DomainName, "my_domain");
  EXPECT_TRUE(t->Flds.FindObject("o")->Unsigned);
  EXPECT_EQ(t->Flds.FindObject("s")->CheckDef(), "(s > 0)");
  // Positions count from 0. The letters a to s take 0 to 18 and, as there is no column t, u takes
  // 19 and v takes 20.
  EXPECT_EQ(t->Flds.FindObject("v")->Position, 20);
  // A check written in a column stays with that column and makes no constraint object for the
  // table. A check that stands as an item of its own does make one, as the test of keys below
  // shows.
  EXPECT_EQ(ConstraintOf("t", TConstraintType::ctCheck), nullptr);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, TemporaryTablesAndOnCommit) {
  Parse(
      "CREATE GLOBAL TEMPORARY TABLE g1 (a INT)\nGO\nCREATE GLOBAL TEMPORARY TABLE g2 (a INT) ON COMMIT PRESERVE ROWS\nGO\n"
      "CREATE TABLE p (a INT) ON COMMIT DELETE ROWS\nGO\nCREATE TABLE q (a INT) IN \"system\"\nGO\n");
  EXPECT_TRUE(model.GetTable("DBA.g1")->GlobalTemporary);
  // No ON COMMIT clause is written for g1, so delete is what a global temporary table gets when
  // the script is silent. The clause is also kept for p, which is not temporary: the two fields
  // are set independently of each other.
  EXPECT_EQ(model.GetTable("DBA.g1")->TblOnCommit, TTblOnCommit::tocDelete);
  EXPECT_EQ(model.GetTable("DBA.g2")->TblOnCommit, TTblOnCommit::tocPreserve);
  EXPECT_FALSE(model.GetTable("DBA.p")->GlobalTemporary);
  EXPECT_EQ(model.GetTable("DBA.p")->TblOnCommit, TTblOnCommit::tocDelete);
  EXPECT_NE(model.GetTable("DBA.q"), nullptr);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, KeysOfTablesAndOfAlterTable) {
  // Keys come from three places: behind a column, as an item of the table, and from ALTER TABLE.
  // The last statement has an action that the parser rejects, to show what remains of a key whose
  // action is in error.
  Parse(
      "CREATE TABLE p (id INT PRIMARY KEY, code CHAR(4) UNIQUE)\nGO\n"
      "CREATE TABLE c (a INT, b INT, pid INT, PRIMARY KEY CLUSTERED (a, b), CHECK (a > 0),\n"
      "  FOREIGN KEY fk (pid) REFERENCES p (id) ON DELETE CASCADE ON UPDATE SET NULL,\n"
      "  CONSTRAINT uq_b UNIQUE (b))\nGO\n"
      "ALTER TABLE c ADD NOT NULL FOREIGN KEY fk2 (b) REFERENCES u.other (x) CHECK ON COMMIT\nGO\n"
      "ALTER TABLE c MODIFY pid NOT NULL\nGO\nALTER TABLE c ADD extra VARCHAR(10)\nGO\n"
      "ALTER TABLE c ADD FOREIGN KEY bad (a) REFERENCES p (id) ON DELETE NO ACTION\nGO\n");
  TCtrData* pk = ConstraintOf("p", TConstraintType::ctPKey);
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(Names(pk->Flds), std::vector<std::string>{"id"});
  EXPECT_EQ(pk->OwnUser(), "DBA");
  TCtrData* uq = ConstraintOf("p", TConstraintType::ctUnique);
  ASSERT_NE(uq, nullptr);
  EXPECT_EQ(Names(uq->Flds), std::vector<std::string>{"code"});
  TCtrData* cpk = ConstraintOf("c", TConstraintType::ctPKey);
  ASSERT_NE(cpk, nullptr);
  EXPECT_TRUE(cpk->Clustered);
  EXPECT_EQ(Names(cpk->Flds), (std::vector<std::string>{"a", "b"}));
  TCtrData* check = ConstraintOf("c", TConstraintType::ctCheck);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Body(), "(a > 0)");
  std::vector<TCtrData*> fks;
  for (const auto& e : model.Ctr)
    if (auto* c = dynamic_cast<TCtrData*>(e.Obj.get()); c->ctType() == TConstraintType::ctFKey) fks.push_back(c);
  ASSERT_EQ(fks.size(), 3u);
  TCtrData* fk = nullptr;
  TCtrData* fk2 = nullptr;
  TCtrData* bad = nullptr;
  // The nested conditional picks one of the three pointers as the target of the assignment: role
  // fk goes to fk, fk2 to fk2 and anything else to bad. As there are exactly three keys, finding
  // all three pointers set afterwards proves that each pointer was chosen once.
  for (TCtrData* c : fks) (c->Rare().FkRoleName == "fk" ? fk : c->Rare().FkRoleName == "fk2" ? fk2 : bad) = c;
  ASSERT_TRUE(fk && fk2 && bad);
  EXPECT_EQ(fk->RefUser(), "DBA");
  // The script writes REFERENCES p without an owner, so the referenced table gets DBA, whereas fk2
  // keeps the u it was given.
  EXPECT_EQ(fk->RefTblName(), "p");
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaNull);
  EXPECT_EQ(fk2->RefUser(), "u");
  EXPECT_TRUE(fk2->CheckOnCommit);
  // The refused NO ACTION raises the single error expected at the end of this test, yet the key
  // stays in the model with that action set.
  EXPECT_EQ(bad->OnDelete, TUDAction::udaNoAction);
  TCtrData* named = nullptr;
  for (const auto& e : model.Ctr)
    if (e.Obj->ObjName() == "uq_b") named = static_cast<TCtrData*>(e.Obj.get());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->ctType(), TConstraintType::ctUnique);
  TTblData* c = model.GetTable("DBA.c");
  EXPECT_FALSE(c->Flds.FindObject("pid")->Nullable);
  ASSERT_NE(c->Flds.FindObject("extra"), nullptr);
  // MODIFY and ADD work on the table already in the model. The new column goes behind the three it
  // has: a, b and pid take positions 0 to 2, extra takes 3.
  EXPECT_EQ(c->Flds.FindObject("extra")->Position, 3);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Unknown/Invalid FK-action"});
}

// A reload script names the owner of every table, key, index and view: the
// owner costs none of them a rare part, nor does a foreign key's referenced
// owner, a key's columns take no column objects (an index's keep their
// order), and two models read from one script render their keys alike.
TEST_F(ASAParserTest, OwnedObjectsCarryNothingRare) {
  const std::string text =
      "CREATE TABLE \"DBA\".\"p\" (\n\t\"id\" integer NOT NULL,\n\tPRIMARY KEY (\"id\")\n)\ngo\n"
      "CREATE TABLE \"DBA\".\"c\" (\n\t\"id\" integer NOT NULL,\n\t\"pid\" integer NULL,\n\tPRIMARY KEY (\"id\")\n)\ngo\n"
      "CREATE INDEX \"ix_c\" ON \"DBA\".\"c\" ( \"pid\" ASC )\ngo\n"
      "ALTER TABLE \"DBA\".\"c\" ADD FOREIGN KEY (\"pid\") REFERENCES \"DBA\".\"p\" (\"id\")\ngo\n"
      "CREATE VIEW \"DBA\".\"v\" (id) AS\n  SELECT id FROM DBA.p\ngo\n";
  Parse(text);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::vector<TDbObj*> objects;
  // The lambda takes its list as auto because the three lists hold objects of different types;
  // their entries' pointers all convert to TDbObj.
  auto collect = [&objects](const auto& aList) {
    for (const auto& e : aList) objects.push_back(e.Obj.get());
  };
  collect(model.Tbl);
  collect(model.Ctr);
  collect(model.Idx);
  // Two tables, one index and three keys: a primary key for each table and the foreign key of c.
  // The view is checked separately below.
  ASSERT_EQ(objects.size(), 6u);
  for (const TDbObj* o : objects) {
    EXPECT_EQ(o->OwnUser(), "DBA") << o->ObjKeyDef();
    EXPECT_EQ(o->Schema(), "DBA") << o->ObjKeyDef();
    EXPECT_FALSE(o->HasRareTexts()) << o->ObjKeyDef();
  }
  ASSERT_NE(model.GetView("DBA.v"), nullptr);
  EXPECT_EQ(model.GetView("DBA.v")->OwnUser(), "DBA");
  for (const auto& e : model.Ctr)
    for (const TOwnedNamedList<TFldData>* columns : {&e.Obj->Flds, &e.Obj->RefFlds})
      for (const auto& column : *columns) EXPECT_EQ(column.Obj, nullptr) << e.Obj->Def() << " " << column.Name.str();
  // An ascending index column is its name alone, as ASC is the order unsaid.
  ASSERT_NE(model.GetIndex("DBA.ix_c"), nullptr);
  ASSERT_EQ(model.GetIndex("DBA.ix_c")->Flds.IndexOf("pid"), 0);
  EXPECT_EQ(model.GetIndex("DBA.ix_c")->Flds.FindObject("pid"), nullptr);

  TObjs other;
  other.SetDatabaseType(TDatabaseType::dbSybaseASA);
  TASAParser otherParser;
  otherParser.OnErrorMessage = [](TObject*, const std::string&) {};
  // Reads the very file that Parse wrote above, so a difference between the two models cannot come
  // from their input.
  otherParser.ParseFile(parser.ScriptFileName(), &other);
  // The first model renders for the second, as a master for its target.
  model.SetCompareRole(TCompareRoleType::crMasterRole);
  // Roles and links are set on both models before the first Def call, because the texts compared
  // below are to be made with the two models joined as a pair.
  other.SetCompareRole(TCompareRoleType::crTargetRole);
  model.SetLinkedObjs(&other);
  other.SetLinkedObjs(&model);
  model.SetGenTargetDef(true);
  TCtrData* fk = ConstraintOf("c", TConstraintType::ctFKey);
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->RefUser(), "DBA");
  EXPECT_EQ(fk->Def(), "ALTER TABLE DBA.c ADD FOREIGN KEY (pid) REFERENCES DBA.p (id)");
  int keys = 0;
  // Table and kind are enough to find the partner here: p has one primary key, and c has one
  // primary and one foreign key. That makes the three pairs counted at the end, and the count also
  // guards against a loop that ran over nothing.
  for (const auto& e : other.Ctr) {
    TCtrData* mine = ConstraintOf(e.Obj->TblName(), e.Obj->ctType());
    ASSERT_NE(mine, nullptr) << e.Obj->Def();
    EXPECT_TRUE(mine->SameTextsAs(*e.Obj)) << e.Obj->Def();
    EXPECT_EQ(mine->Def(), e.Obj->Def());
    ++keys;
  }
  EXPECT_EQ(keys, 3);
  // The referenced owner is part of the text.
  TCtrData* theirs = nullptr;
  for (const auto& e : other.Ctr)
    if (e.Obj->ctType() == TConstraintType::ctFKey) theirs = e.Obj.get();
  ASSERT_NE(theirs, nullptr);
  // Changing the owner in the second model alone must show in both places: SameTextsAs no longer
  // holds, and the rendered statement names u.p in place of DBA.p.
  theirs->SetRefUser("u");
  EXPECT_FALSE(fk->SameTextsAs(*theirs));
  EXPECT_EQ(theirs->Def(), "ALTER TABLE DBA.c ADD FOREIGN KEY (pid) REFERENCES u.p (id)");
}

TEST_F(ASAParserTest, Indexes) {
  Parse("CREATE UNIQUE INDEX i ON t (a DESC, b) IN \"system\"\nGO\nCREATE INDEX u.j ON u.t (c ASC)\nGO\n");
  ASSERT_EQ(model.Idx.Count(), 2);
  auto* i = model.GetIndex("DBA.i");
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(i->Unique);
  EXPECT_EQ(i->OwnUser(), "DBA");
  EXPECT_EQ(i->TblName, "t");
  // Sort type 2 stands for the DESC written in the script.
  EXPECT_EQ(i->Flds.FindObject("a")->IndexSortType, 2);
  // b follows a, without an order of its own.
  ASSERT_EQ(i->Flds.IndexOf("b"), 1);
  const TFldData* b = i->Flds.FindObject("b");
  // A column without an order of its own may have no column object at all, or one whose sort type
  // is 0. Both are accepted, which is why its place in the list is checked first through IndexOf.
  EXPECT_TRUE(!b || b->IndexSortType == 0);
  auto* j = model.GetIndex("u.j");
  ASSERT_NE(j, nullptr);
  ASSERT_EQ(j->Flds.IndexOf("c"), 0);
  EXPECT_EQ(j->Flds.FindObject("c"), nullptr);  // ASC is the order unsaid
  EXPECT_EQ(j->Def().find("DESC"), std::string::npos) << j->Def();
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// ---- routines, triggers and views ---------------------------------------------------------

TEST_F(ASAParserTest, ProceduresFunctionsAndTheirParameters) {
  // Covers a procedure with parameters, a function and a procedure with a result set. All three
  // are looked up with GetProcedure; the Func mark tells a function from a procedure.
  Parse(
      "CREATE PROCEDURE p (IN a INT, OUT b CHAR(5) DEFAULT 'x', c INT = 5)\nBEGIN\n  SET b = 'y';\nEND;\nGO\n"
      "CREATE FUNCTION u.f (a INT) RETURNS INT\nBEGIN\n  RETURN a;\nEND\nGO\n"
      "CREATE PROCEDURE r () RESULT (x INT, y CHAR(10))\nBEGIN\n  SELECT 1, 'a';\nEND\nGO\n");
  TPrcData* p = model.GetProcedure("DBA.p");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Func);
  ASSERT_EQ(p->Params.Count(), 3);
  EXPECT_EQ(p->Params[0]->InOut, TParamInOutType::ioIn);
  EXPECT_EQ(p->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(p->Params[1]->DefValue(), "'x'");
  // A parameter written without IN or OUT stays unknown and is not taken as IN. Its default after
  // an equals sign is stored just like one after DEFAULT.
  EXPECT_EQ(p->Params[2]->InOut, TParamInOutType::ioUnknown);
  EXPECT_EQ(p->Params[2]->DefValue(), "5");
  // The body runs from BEGIN to its END. The semicolon behind END closes the statement and is not
  // part of the body, nor is the GO line.
  EXPECT_EQ(p->Body(), "BEGIN\r\n  SET b = 'y';\r\nEND");
  TPrcData* f = model.GetProcedure("u.f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  ASSERT_EQ(f->Returns.Count(), 1);
  EXPECT_EQ(f->Returns[0]->FieldType, T::iftInteger);
  EXPECT_EQ(f->Body(), "BEGIN\r\n  RETURN a;\r\nEND");
  TPrcData* r = model.GetProcedure("DBA.r");
  ASSERT_NE(r, nullptr);
  // The columns of a RESULT clause are stored in Returns, the same list that holds the single
  // return type of a function.
  EXPECT_EQ(Names(r->Returns), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(reports[0].Typ, TStatType::stProcedure);
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboFunction);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Transact-SQL headers as dbunload gives back hand-written procedures:
// "@" parameters with or without parentheses, "=" defaults, OUTPUT, WITH
// RECOMPILE, and a body after AS that need not open with BEGIN.
TEST_F(ASAParserTest, TransactSQLProceduresAndFunctions) {
  // The first procedure has a goto and a label inside its block, which must not end the body
  // early. The second has no parameters and a body of one SELECT, and the last puts WITH RECOMPILE
  // between its parameter and AS.
  Parse(
      "CREATE TABLE DBA.orders (id INT, cust_id INT)\nGO\n"
      "create procedure dbo.sp_orders @cust int, @since date = NULL, @n int = 0 output\nas\nbegin\n"
      "  select @n = count(*) from DBA.orders where cust_id = @cust\n  if @n > 10\n    goto done\n"
      "  select * from orders\ndone:\n  return\nend\ngo\n"
      "CREATE PROCEDURE list_all AS SELECT * FROM DBA.orders\ngo\n"
      "CREATE PROCEDURE p2 (@a int, @b varchar(10) OUTPUT) AS\nBEGIN\n  SELECT @b = 'x'\nEND\nGO\n"
      "CREATE FUNCTION DBA.twice (@x int) RETURNS int AS\nBEGIN\n  RETURN @x * 2\nEND\nGO\n"
      "CREATE PROCEDURE p3 @a int WITH RECOMPILE AS select list_all\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // Four procedures and one function: functions are kept in the same list.
  ASSERT_EQ(model.Prc.Count(), 5);
  TPrcData* p = model.GetProcedure("dbo.sp_orders");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ASADialect, TASASQLDialect::asaTransactSQL);
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"@cust", "@since", "@n"}));
  EXPECT_EQ(p->Params[0]->FieldType, T::iftInteger);
  EXPECT_EQ(p->Params[0]->InOut, TParamInOutType::ioUnknown);
  EXPECT_EQ(p->Params[1]->DefValue(), "NULL");
  EXPECT_EQ(p->Params[2]->DefValue(), "0");
  EXPECT_EQ(p->Params[2]->InOut, TParamInOutType::ioOut);
  // Only the two ends of the long body are compared. The first 7 characters are "begin" with CR
  // LF, and the last 5 are CR LF with "end", so the body includes the whole block and nothing of
  // the go line.
  EXPECT_EQ(p->Body().substr(0, 7), "begin\r\n");
  EXPECT_EQ(p->Body().substr(p->Body().size() - 5), "\r\nend");

  TPrcData* all = model.GetProcedure("DBA.list_all");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->ASADialect, TASASQLDialect::asaTransactSQL);
  EXPECT_TRUE(all->Params.Empty());
  EXPECT_EQ(all->Body(), "SELECT * FROM DBA.orders");

  TPrcData* p2 = model.GetProcedure("DBA.p2");
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(Names(p2->Params), (std::vector<std::string>{"@a", "@b"}));
  EXPECT_EQ(p2->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(p2->Body(), "BEGIN\r\n  SELECT @b = 'x'\r\nEND");

  TPrcData* f = model.GetProcedure("DBA.twice");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  ASSERT_EQ(f->Returns.Count(), 1);
  EXPECT_EQ(f->Returns[0]->FieldType, T::iftInteger);
  EXPECT_EQ(f->Body(), "BEGIN\r\n  RETURN @x * 2\r\nEND");

  TPrcData* p3 = model.GetProcedure("DBA.p3");
  ASSERT_NE(p3, nullptr);
  // WITH RECOMPILE becomes neither a second parameter nor a part of the body, which begins after
  // AS.
  EXPECT_EQ(p3->Params.Count(), 1);
  EXPECT_EQ(p3->Body(), "select list_all");

  // The Watcom form keeps its mark.
  Parse("CREATE PROCEDURE w (IN a INT) BEGIN SELECT a; END\nGO\n");
  EXPECT_EQ(model.GetProcedure("DBA.w")->ASADialect, TASASQLDialect::asaSybaseSQL);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// What a body names (owner.table, a table of the default owner, another
// routine) becomes a link; strings, comments and variables do not.
TEST_F(ASAParserTest, BodiesAreLinkedToWhatTheyName) {
  // The word unused stands in a comment of each form and in a string, and orders is both a
  // parameter with "@" and a quoted table name. Just the quoted name may give a link, and the
  // table alias o in the view may give none.
  Parse(
      "CREATE TABLE DBA.orders (id INT)\nGO\nCREATE TABLE u.items (id INT)\nGO\nCREATE TABLE DBA.unused (id INT)\nGO\n"
      "CREATE PROCEDURE u.count_items AS SELECT count(*) FROM items\nGO\n"
      "CREATE PROCEDURE report @orders int AS\nBEGIN\n  -- unused\n  SELECT 'unused' FROM \"orders\" /* unused */\n"
      "  EXEC u.count_items\nEND\nGO\n"
      "CREATE VIEW v AS SELECT o.id FROM orders o\nGO\n"
      "CREATE TRIGGER t AFTER INSERT ON DBA.orders FOR EACH ROW BEGIN CALL report(1); END\nGO\n");
  parser.Link_Depend();
  // Gives the names of the linked objects sorted and without repeats, so the comparisons depend
  // neither on the order of the links nor on how often one object is linked.
  const auto uses = [](const TDbObj* aObj) {
    std::vector<std::string> names;
    for (const auto& d : aObj->UseOf()) names.push_back(d.Obj->Obj->ObjName());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  };
  // The procedure belongs to u and names items without an owner, and the link leads to u.items.
  EXPECT_EQ(uses(model.GetProcedure("u.count_items")), (std::vector<std::string>{"items"}));
  EXPECT_EQ(uses(model.GetProcedure("DBA.report")), (std::vector<std::string>{"count_items", "orders"}));
  EXPECT_EQ(uses(model.GetView("DBA.v")), (std::vector<std::string>{"orders"}));
  const std::vector<std::string> trigger = uses(model.Trg.FindObject("DBA.t"));
  // Just the presence of report is checked, since the trigger may also have links to other
  // objects, such as the table it is on.
  EXPECT_NE(std::find(trigger.begin(), trigger.end(), "report"), trigger.end());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, AlterProcedureChangesTheProcedureInPlace) {
  Parse(
      "CREATE PROCEDURE p (a INT)\nBEGIN\n  SELECT 1;\nEND\nGO\n"
      "ALTER PROCEDURE p (a INT, b INT)\nBEGIN\n  SELECT 2;\nEND\nGO\n");
  // ALTER finds the procedure by its name and replaces its parameters and body. A second entry
  // with the same name would make this count 2.
  ASSERT_EQ(model.Prc.Count(), 1);
  TPrcData* p = model.GetProcedure("DBA.p");
  EXPECT_EQ(p->Params.Count(), 2);
  EXPECT_EQ(p->Body(), "BEGIN\r\n  SELECT 2;\r\nEND");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, TriggersOfBothForms) {
  // The first trigger is in the row form with BEFORE, a column list, an order and names for the
  // old and new row. The second is in the Transact-SQL form, with ON ahead of the events and AS
  // ahead of the body.
  Parse(
      "CREATE TABLE u.tab (a INT, b INT)\nGO\n"
      "CREATE TRIGGER t BEFORE UPDATE OF a, b ORDER 2 ON u.tab REFERENCING OLD AS o NEW AS n FOR EACH ROW\n"
      "BEGIN\n  SET n.a = o.a;\nEND\nGO\n"
      "CREATE TRIGGER t2 ON u.tab FOR INSERT, DELETE AS\nBEGIN\n  PRINT 'x'\nEND\nGO\n");
  ASSERT_EQ(model.Trg.Count(), 2);
  // The script gives the trigger no owner. It takes that of its table, u, and is therefore found
  // as u.t and not as DBA.t.
  auto* t = dynamic_cast<TTrgData*>(model.Trg.FindObject("u.t"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->BefAft, TBefAftType::baBefore);
  EXPECT_TRUE(t->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_EQ(Names(t->Flds), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t->Position, 2);
  EXPECT_EQ(t->OwnUser(), "u");
  EXPECT_EQ(t->OwnName(), "tab");
  EXPECT_EQ(t->RefOld, "o");
  EXPECT_EQ(t->RefNew, "n");
  EXPECT_TRUE(t->ForEachRow);
  EXPECT_EQ(t->Body(), "BEGIN\r\n  SET n.a = o.a;\r\nEND");
  auto* t2 = dynamic_cast<TTrgData*>(model.Trg.FindObject("u.t2"));
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->ASADialect, TASASQLDialect::asaTransactSQL);
  EXPECT_TRUE(t2->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(t2->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  // FOR says neither before nor after, so the time of firing stays unknown.
  EXPECT_EQ(t2->BefAft, TBefAftType::baUnknown);
  EXPECT_EQ(t2->Body(), "BEGIN\r\n  PRINT 'x'\r\nEND");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, Views) {
  Parse("CREATE VIEW v (a, b) AS SELECT x, y FROM t\nGO\nCREATE VIEW u.w AS\nSELECT 1 AS one\nGO\n");
  TViwData* v = model.GetView("DBA.v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Names(v->Flds), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v->Body(), "SELECT x, y FROM t");
  TViwData* w = model.GetView("u.w");
  ASSERT_NE(w, nullptr);
  // The column list holds what the header names in parentheses. The alias one in the SELECT does
  // not fill it.
  EXPECT_TRUE(w->Flds.Empty());
  EXPECT_EQ(w->Body(), "SELECT 1 AS one");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// ParseObjText reads the text held by an object and fills that same object. The objects here are
// local and are not put into the model's lists, which is why the model's procedure count stays 0.
TEST_F(ASAParserTest, StoredTextsOfTheLiveReader) {
  TPrcData prc(&model);
  prc.SetObjName("f");
  prc.SetText("CREATE FUNCTION f (a INT) RETURNS INT\nBEGIN\n  RETURN a;\nEND");
  parser.ParseObjText(&prc);
  EXPECT_TRUE(prc.Func);
  EXPECT_EQ(prc.Params.Count(), 1);
  EXPECT_EQ(prc.Body(), "BEGIN\r\n  RETURN a;\r\nEND");
  EXPECT_EQ(model.Prc.Count(), 0);

  TPrcData bad(&model);
  bad.SetObjName("g");
  bad.SetText("ALTER PROCEDURE g () BEGIN END");
  parser.ParseObjText(&bad);
  ASSERT_FALSE(Errors().empty());
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means that
  // the message starts with this text. With no script around it, the message names the object that
  // the faulty text belongs to.
  EXPECT_EQ(Errors().front().rfind("Procedure g: Missing: ", 0), 0u) << Errors().front();

  // An object without a text is left as it is: the body set beforehand must survive the call.
  TViwData empty(&model);
  empty.SetBody("kept");
  parser.ParseObjText(&empty);
  EXPECT_EQ(empty.Body(), "kept");
}

// ---- domains, events, publications, grants and comments ------------------------------------

TEST_F(ASAParserTest, Domains) {
  // Both spellings make a domain, and the word AS may be left out. Type, default and the NOT NULL
  // mark are kept in a field object, fData, as for a table column. Domains are found by their bare
  // name, without an owner.
  Parse("CREATE DOMAIN d1 AS INTEGER NOT NULL DEFAULT 0\nGO\nCREATE DATATYPE d2 INTEGER\nGO\n");
  auto* d1 = dynamic_cast<TDmnData*>(model.Dmn.FindObject("d1"));
  auto* d2 = dynamic_cast<TDmnData*>(model.Dmn.FindObject("d2"));
  ASSERT_TRUE(d1 && d2);
  EXPECT_EQ(d1->fData->FieldType, T::iftInteger);
  EXPECT_FALSE(d1->fData->Nullable);
  EXPECT_EQ(d1->fData->DefValue(), "0");
  EXPECT_EQ(d2->fData->FieldType, T::iftInteger);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, EventsAndSchedules) {
  // The first statement makes the event with two schedules and the ALTER adds a third. The last
  // ALTER names an event x that does not exist: it raises no error and, as the count at the end
  // shows, makes no event.
  Parse(
      "CREATE EVENT e SCHEDULE s1 START TIME '08:00' EVERY 2 HOURS ON (1, 15) START DATE '2020-01-01',\n"
      "  s2 BETWEEN '09:00' AND '17:00' EVERY 10 MINUTES ON (0, 'Monday') ENABLE HANDLER\nBEGIN\n  MESSAGE 'x';\nEND\nGO\n"
      "ALTER EVENT e ADD SCHEDULE s3 START TIME '10:00'\nGO\nALTER EVENT x ADD SCHEDULE s4 START TIME '11:00'\nGO\n");
  auto* e = dynamic_cast<TEvtData*>(model.Evt.FindObject("e"));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Schedules.Count(), 3);
  TEvtSdlData* s1 = e->Schedules.FindObject("s1");
  EXPECT_EQ(s1->StartTime, "08:00");
  EXPECT_EQ(s1->EveryHours, 2);
  // Day n of the month is bit n - 1, so the days 1 and 15 set the bits 0 and 14, which is 1 +
  // 16384 = 16385.
  EXPECT_EQ(s1->DaysOfMonth, (1u << 0) | (1u << 14));
  EXPECT_EQ(s1->StartDate, "2020-01-01");
  TEvtSdlData* s2 = e->Schedules.FindObject("s2");
  EXPECT_EQ(s2->EndTime, "17:00");
  EXPECT_EQ(s2->EveryMinutes, 10);
  // Day 0 is kept in bit 31, above the bits 0 to 30 that the days 1 to 31 take. The weekday in the
  // same list leaves this mask unchanged.
  EXPECT_EQ(s2->DaysOfMonth, 1u << 31);
  EXPECT_TRUE(e->Enabled);
  EXPECT_EQ(e->Body(), "BEGIN\r\n  MESSAGE 'x';\r\nEND");
  EXPECT_EQ(model.Evt.Count(), 1);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, PublicationsAndTheirLinks) {
  Parse(
      "CREATE TABLE t (a INT, b INT, c INT)\nGO\nCREATE TABLE u.v (x INT)\nGO\n"
      "CREATE PUBLICATION p (TABLE t (a, b), TABLE u.v)\nGO\nCREATE PUBLICATION q\nGO\n");
  auto* p = dynamic_cast<TPblData*>(model.Pbl.FindObject("p"));
  ASSERT_NE(p, nullptr);
  // Publication q lists no tables and is not added to the model, though it raises no error.
  EXPECT_EQ(model.Pbl.Count(), 1);
  ASSERT_EQ(p->Articles().Count(), 2);
  // The article's table name is completed with the default owner, so both articles are stored as
  // owner and table.
  EXPECT_EQ(p->Articles().Names(0), "DBA.t");
  EXPECT_EQ(p->Articles().Names(1), "u.v");
  EXPECT_EQ(Names(p->Articles()[0]->Flds()), (std::vector<std::string>{"a", "b"}));
  parser.Link_Depend();
  std::vector<std::string> used;
  for (const auto& d : p->UseOf()) used.push_back(d.Obj->Obj->ObjName());
  std::sort(used.begin(), used.end());
  // Columns that an article lists are linked along with its table, which gives a, b and t. The
  // article for u.v lists none and links the table alone, so its column x is missing here, as is
  // the unlisted column c of t.
  EXPECT_EQ(used, (std::vector<std::string>{"a", "b", "t", "v"}));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, GrantsOnTablesAndProcedures) {
  Parse(
      "CREATE TABLE t (a INT)\nGO\nCREATE PROCEDURE p () BEGIN END\nGO\n"
      "GRANT SELECT, UPDATE (a) ON t TO u\nGO\nGRANT EXECUTE ON p TO u, v\nGO\n"
      "GRANT ALL ON t TO u\nGO\nGRANT ALL PRIVILEGES ON t TO u\nGO\n");
  // The two sets are compared as whole numbers, so a privilege too many would fail as well as one
  // too few. UPDATE (a) counts as the plain update privilege, and the two GRANT ALL statements are
  // read without adding to the set.
  TGrantPrivilegeSet tableGrant;
  tableGrant.Insert(TGrantPrivilege::gntSelect).Insert(TGrantPrivilege::gntUpdate);
  EXPECT_EQ(model.GetTable("DBA.t")->Grant.ToInt(), tableGrant.ToInt());
  EXPECT_TRUE(model.GetProcedure("DBA.p")->Grant.Contains(TGrantPrivilege::gntExecute));
  // The model still holds t from the first script, and the later grants build on that.
  Parse("CREATE VIEW v AS SELECT a FROM t\nGO\nGRANT SELECT ON v TO u\nGO\n");
  EXPECT_TRUE(model.GetView("DBA.v")->Grant.Contains(TGrantPrivilege::gntSelect));
  Parse("GRANT INSERT ON t TO v\nGO\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASAParserTest, CommentsBecomeDescriptions) {
  // The comment in braces spans several lines and contains semicolons, none of which may end the
  // statement. The index t.i, the procedure p and the table missing are not in the model; comments
  // on them are read without an error.
  Parse(
      "CREATE TABLE t (c INT)\nGO\nCREATE TABLE u.x (a INT)\nGO\n"
      "CREATE TRIGGER trg AFTER INSERT ON u.x FOR EACH ROW BEGIN END\nGO\n"
      "COMMENT ON TABLE t IS 'text'\nGO\nCOMMENT ON COLUMN t.c IS 'col'\nGO\n"
      "COMMENT ON TRIGGER u.x.trg IS 'trg text'\nGO\nCOMMENT ON INDEX t.i IS 'idx'\nGO\n"
      "COMMENT TO PRESERVE FORMAT ON PROCEDURE p IS {\nBEGIN\n  SELECT 1;\nEND\n}\nGO\n"
      "COMMENT ON TABLE missing IS 'nothing'\nGO\n");
  EXPECT_EQ(model.GetTable("DBA.t")->Description(), "text");
  EXPECT_EQ(model.GetTable("DBA.t")->Flds.FindObject("c")->Description(), "col");
  // The script names the trigger by owner, table and trigger, u.x.trg, while the model's key has
  // just the owner and the trigger.
  EXPECT_EQ(model.Trg.FindObject("u.trg")->Description(), "trg text");
  // Reports count from 0: two tables and the trigger come first, so number 3 is the first COMMENT
  // statement.
  EXPECT_EQ(reports[3].Typ, TStatType::stDescription);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// ---- forms of dbunload reload scripts (versions 9 to 17) ------------------------------

// Each text is a statement form a reload script or a hand-written script of
// a newer server holds; each must read without an error and leave the
// table t of its last statement in the model.
TEST_F(ASAParserTest, ReloadScriptFormsReadWithoutErrors) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"authorities with a bare password", "GRANT CONNECT,DBA,RESOURCE TO \"DBA\" IDENTIFIED BY sql\ngo\n"},
      {"quoted password", "GRANT CONNECT TO \"u1\" IDENTIFIED BY 'secret'\ngo\n"},
      {"double-quoted password", "GRANT CONNECT TO u1 IDENTIFIED BY \"secret\"\ngo\n"},
      {"encrypted password", "GRANT CONNECT TO \"u1\" IDENTIFIED BY ENCRYPTED '\\x01\\x02'\ngo\n"},
      {"passwords of two users", "GRANT CONNECT TO u1, u2 IDENTIFIED BY p1, p2\ngo\n"},
      {"connect without password", "GRANT CONNECT TO \"sales\"\ngo\n"},
      {"group authority", "GRANT GROUP TO \"sales\"\ngo\n"},
      {"membership", "GRANT MEMBERSHIP IN GROUP \"sales\" TO \"u1\"\ngo\n"},
      {"memberships", "GRANT MEMBERSHIP IN GROUP \"sales\", \"SYS\" TO \"u1\", \"u2\"\ngo\n"},
      {"remote dba", "GRANT REMOTE DBA TO \"u1\"\ngo\n"},
      {"resource", "GRANT RESOURCE TO \"u1\";\n"},
      {"drop table if exists", "DROP TABLE IF EXISTS AllDT;\n"},
      {"drop view if exists", "DROP VIEW IF EXISTS \"DBA\".\"v\";\n"},
      {"drop procedure if exists", "DROP PROCEDURE IF EXISTS p;\n"},
      {"drop function if exists", "DROP FUNCTION IF EXISTS f;\n"},
      {"drop trigger if exists", "DROP TRIGGER IF EXISTS t.trg;\n"},
      {"drop index if exists", "DROP INDEX IF EXISTS t.ix;\n"},
      {"drop event if exists", "DROP EVENT IF EXISTS ev;\n"},
      {"create table if not exists", "CREATE TABLE IF NOT EXISTS \"DBA\".\"t2\" (a INT);\n"},
      {"create index if not exists", "CREATE TABLE x (a INT);\nCREATE INDEX IF NOT EXISTS ix ON x (a);\n"},
      {"view or replace", "CREATE OR REPLACE VIEW v AS SELECT 1 AS a\ngo\n"},
      {"procedure or replace", "CREATE OR REPLACE PROCEDURE p () BEGIN END\ngo\n"},
      {"function or replace", "CREATE OR REPLACE FUNCTION f () RETURNS INT BEGIN RETURN 1 END\ngo\n"},
      {"trigger or replace",
       "CREATE TABLE x (a INT);\nCREATE OR REPLACE TRIGGER trg AFTER INSERT ON x FOR EACH ROW BEGIN END\ngo\n"},
      {"lone semicolon", "CREATE TABLE x (a INT)\ngo\n;\n"},
      {"semicolon on its own line", "CREATE TABLE x (a INT)\n;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same table is put behind every form. It is found only if the form before it was read to
    // its proper end and no further. Its trailing comma and the unquoted IN SYSTEM are themselves
    // forms that must be accepted.
    Parse(std::string(c.text) + "CREATE TABLE \"DBA\".\"t\" (\"a\" INT,\n\"b\" INT,\n) IN SYSTEM\ngo\n");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_NE(model.GetTable("DBA.t"), nullptr);
    parser.MsgManager()->Clear();
    // Without this, the table t of one case would still be there in the next and satisfy its check
    // even if nothing had been read.
    model.Clear();
  }
}

TEST_F(ASAParserTest, TrailingCommaInSystemAndClusteredKeysKeepTheTable) {
  Parse(
      "CREATE TABLE \"DBA\".\"t\" (\n  \"a\" INTEGER NOT NULL,\n  \"b\" VARCHAR(10) NULL,\n) IN \"system\"\ngo\n"
      "ALTER TABLE \"DBA\".\"t\"\n  ADD CONSTRAINT \"t_pk\" PRIMARY KEY CLUSTERED (\"a\" ASC)\ngo\n;\n"
      "CREATE TABLE IF NOT EXISTS u (x INT, PRIMARY KEY CLUSTERED (x),) IN SYSTEM;\n"
      "DROP TABLE IF EXISTS gone\ngo\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TTblData* t = model.GetTable("DBA.t");
  ASSERT_NE(t, nullptr);
  // The comma before the closing parenthesis adds no column, so the table has exactly the two it
  // names.
  EXPECT_EQ(Names(t->Flds), (std::vector<std::string>{"a", "b"}));
  // This key comes from the ALTER TABLE statement, where the column carries ASC. The key of u is
  // written inside the table and followed by a trailing comma; both must end up clustered.
  TCtrData* pk = ConstraintOf("t", TConstraintType::ctPKey);
  ASSERT_NE(pk, nullptr);
  EXPECT_TRUE(pk->Clustered);
  ASSERT_NE(model.GetTable("DBA.u"), nullptr);
  TCtrData* upk = ConstraintOf("u", TConstraintType::ctPKey);
  ASSERT_NE(upk, nullptr);
  EXPECT_TRUE(upk->Clustered);
}

}  // namespace
}  // namespace qor
