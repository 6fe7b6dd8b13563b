// Views, procedures and triggers end to end: models built in code, compared
// by the comparer and written into the statement list of the target's
// dialect, with the empty bodies that break dependency cycles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/qorASESQLExec.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "access/qorCompareFixture.h"
#include "access/qorMySQLExec.h"

namespace qor {
namespace {

using enum TDatabaseType;
using T = TDBFieldType;

// Picks the statement list class for a dialect. Types without a case, such as dbSybaseASA in the
// last two tests, fall through to the plain TSQLExec. Each call makes a new object, so no
// statements carry over from one wiring to the next.
std::unique_ptr<TSQLExec> DialectExec(TDatabaseType aType) {
  switch (aType) {
    case dbInterBase: return std::make_unique<TIBSQLExec>();
    case dbMySQL: return std::make_unique<TMySQLExec>();
    case dbPostgreSQL: return std::make_unique<TPGSQLExec>();
    case dbSybaseASE: return std::make_unique<TASESQLExec>();
    case dbOracle: return std::make_unique<TOracleSQLExec>();
    default: return std::make_unique<TSQLExec>();
  }
}

// Type defaults to integer, so {"A"} in a parameter list is already complete and comes out as "A
// INTEGER" in Firebird.
struct Param {
  std::string Name;
  T Type = T::iftInteger;
};

// M() holds the wanted state and Tg() the present one: an object found only in M() is created, one
// found only in Tg() is dropped. The Add helpers move each object into a model and hand back a
// plain pointer, which must not be used once that model has let the object go.
class RoutineCompare : public CompareFixture {
 protected:
  // Hides the two-argument Wire of the base, so a test names the dialect and gets the matching
  // statement list with it. The tests call it before they fill the models.
  void Wire(TDatabaseType aType) { CompareFixture::Wire(aType, DialectExec(aType)); }

  // The single integer column ID gives dependencies something finer than the table to point at,
  // see LinkDepend with "ID" below.
  static TTblData* AddTable(TCustomObjs& aModel, const std::string& aName) {
    auto t = std::make_unique<TTblData>(&aModel);
    t->SetObjName(aName);
    // The column keeps a pointer to its table. Moving the unique_ptr into the model later does not
    // move the table itself, so that pointer stays good.
    auto f = std::make_unique<TFldData>(&aModel, t.get());
    f->SetObjName("ID");
    f->OwnName = aName;
    f->FieldType = T::iftInteger;
    t->Flds.Add("ID", std::move(f));
    return aModel.AddObj(std::move(t));
  }

  // Builds the whole procedure before the model sees it. The body is passed as the dialect stores
  // it, for example with a leading AS for Sybase ASE and without one for Firebird.
  static TPrcData* AddProc(TCustomObjs& aModel, const std::string& aName, const std::string& aBody,
                           const std::vector<Param>& aParams = {}, const std::vector<Param>& aReturns = {}) {
    auto p = std::make_unique<TPrcData>(&aModel);
    p->SetObjName(aName);
    p->SetBody(aBody);
    // Runs the same filling code over both lists. The tuples hold pointers, so the bindings copy
    // no list and list->Add writes straight into the procedure.
    for (auto [list, params, dir] : {std::tuple{&p->Params, &aParams, TParamInOutType::ioIn},
                                     std::tuple{&p->Returns, &aReturns, TParamInOutType::ioOut}})
      for (const Param& param : *params) {
        auto f = std::make_unique<TFldData>(&aModel, p.get());
        f->SetObjName(param.Name);
        // TFldData also serves as a table column in AddTable; the object type marks this one as a
        // parameter.
        f->SetObjType(TDbObject::dboParam);
        f->OwnName = aName;
        f->FieldType = param.Type;
        // The direction shows in dialects that write it: the same A becomes IN "A" integer in
        // PostgreSQL and "A INTEGER in" for Sybase ASE, but plain "A INTEGER" in Firebird.
        f->InOut = dir;
        list->Add(param.Name, std::move(f));
      }
    return aModel.AddObj(std::move(p));
  }

  // The body is the SELECT alone; the CREATE VIEW line and the AS come from the dialect's text.
  static TViwData* AddView(TCustomObjs& aModel, const std::string& aName, const std::string& aBody) {
    auto v = std::make_unique<TViwData>(&aModel);
    v->SetObjName(aName);
    v->SetBody(aBody);
    return aModel.AddObj(std::move(v));
  }

  // aTyp is the Firebird type code, such as 2 for AFTER INSERT. Tests of other dialects pass 0 and
  // describe the event through BefAft and, where needed, InsUpdDel.
  static TTrgData* AddTrigger(TCustomObjs& aModel, const std::string& aName, const std::string& aOwner, int aTyp,
                              const std::string& aBody) {
    auto t = std::make_unique<TTrgData>(&aModel);
    t->SetObjName(aName);
    t->SetOwnName(aOwner);
    t->Typ = aTyp;
    t->SetBody(aBody);
    return aModel.AddObj(std::move(t));
  }

  // Each test that expects no error checks for it itself.
  std::string ComparePasses() { return PassesScript(); }
};

TEST_F(RoutineCompare, NewFirebirdProceduresAreCreatedEmptyAndGetTheirBodiesByAlter) {
  Wire(dbInterBase);
  // P returns X and Q returns nothing, which decides the placeholder: P gets BEGIN SUSPEND; END
  // and Q gets BEGIN EXIT; END.
  AddProc(M(), "P", "BEGIN\r\n  X = A;\r\n  SUSPEND;\r\nEND", {{"A"}}, {{"X"}});
  AddProc(M(), "Q", "BEGIN\r\n  EXIT;\r\nEND");
  // Firebird resolves the procedures a body calls when it is stored, so every header has to exist
  // before the first real body. The bodies contain semicolons, hence the terminator ^ around the
  // whole run, switched once at the start and back at the end.
  EXPECT_EQ(ComparePasses(),
            "/* Create Procedure... */\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "CREATE PROCEDURE P(A INTEGER)\r\n RETURNS(X INTEGER)\r\n AS\r\n BEGIN SUSPEND; END\r\n^\r\n\r\n"
            "CREATE PROCEDURE Q AS\r\n BEGIN EXIT; END\r\n^\r\n\r\n\r\n"
            "/* Alter Procedure... */\r\n"
            "/* Restore proc. body: P */\r\n"
            "ALTER PROCEDURE P(A INTEGER)\r\n RETURNS(X INTEGER)\r\n AS\r\nBEGIN\r\n  X = A;\r\n  SUSPEND;\r\nEND\r\n^\r\n\r\n"
            "/* Restore proc. body: Q */\r\n"
            "ALTER PROCEDURE Q AS\r\nBEGIN\r\n  EXIT;\r\nEND\r\n^\r\n\r\n"
            "/* Alter Procedure... */\r\n"
            "SET TERM ; ^\r\n\r\n");
  // Both creations come before both restores; pairing them per procedure would break bodies that
  // call a later procedure.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"P: create empty", "Q: create empty", "P: restore body",
                                                  "Q: restore body"}));
  EXPECT_TRUE(errors.empty());
}

// Firebird 2.5 and later keep a parameter's default, after its other
// clauses; a changed default alters the procedure.
TEST_F(RoutineCompare, FirebirdParameterDefaultsAreWrittenAndCompared) {
  Wire(dbInterBase);
  TPrcData* m = AddProc(M(), "P", "BEGIN\r\n  X = A + B;\r\nEND", {{"A"}, {"B"}}, {{"X"}});
  TPrcData* t = AddProc(Tg(), "P", "BEGIN\r\n  X = A + B;\r\nEND", {{"A"}, {"B"}}, {{"X"}});
  // Index 1 is B. NOT NULL is set on both sides, so the default, 7 against 1, is the sole
  // difference.
  m->Params[1]->SetDefValue("7");
  m->Params[1]->Nullable = false;
  t->Params[1]->SetDefValue("1");
  t->Params[1]->Nullable = false;
  const std::string script = ComparePasses();
  // Looks for the header alone: the default must follow NOT NULL, and the master's 7 must win over
  // the target's 1.
  EXPECT_NE(script.find("ALTER PROCEDURE P(A INTEGER,\r\nB INTEGER NOT NULL = 7)\r\n RETURNS(X INTEGER)"),
            std::string::npos)
      << script;
  // With 7 on both sides nothing is left to alter. The empty result also shows that a second
  // comparison does not repeat the statements of the first.
  t->Params[1]->SetDefValue("7");
  EXPECT_EQ(ComparePasses(), "");
}

TEST_F(RoutineCompare, NewProceduresOfOtherDialects) {
  struct Case {
    TDatabaseType Type;
    std::string Body;
    std::string Script;
    std::vector<std::string> Captions;
  };
  // The captions tell the paths apart. PostgreSQL and Sybase ASE need one statement, MySQL five:
  // MySQL stores the session's sql_mode with a routine, so the mode is set before the final CREATE
  // and put back after it.
  const std::vector<Case> cases = {
      // Created whole at once.
      {dbPostgreSQL, "BEGIN\r\n  SELECT 1;\r\nEND",
       "SET standard_conforming_strings = on;\r\n\r\n"
       "CREATE PROCEDURE \"P\"(IN \"A\" integer)\r\nAS $$BEGIN\r\n  SELECT 1;\r\nEND$$;\r\n\r\n"
       "/* Alter Procedure... */\r\n/* Alter Procedure... */\r\n",
       {"\"P\": create"}},
      {dbSybaseASE, "AS\r\nBEGIN\r\n  SELECT 1;\r\nEND",
       "CREATE PROCEDURE P A INTEGER in\r\n AS\r\nBEGIN\r\n  SELECT 1;\r\nEND\r\ngo\r\n\r\n"
       "/* Alter Procedure... */\r\n/* Alter Procedure... */\r\n",
       {"P: create"}},
      // Created empty; MySQL has no ALTER for a body: DROP and CREATE.
      // The MySQL client reads bodies between DELIMITER lines. A body whose
      // master did not say its sql_mode is made under the server's own.
      {dbMySQL, "BEGIN\r\n  SELECT 1;\r\nEND",
       "/* Create Procedure... */\r\nDELIMITER //\r\n\r\nCREATE PROCEDURE P(IN A INTEGER)\r\n BEGIN END\r\n//\r\n\r\n\r\n"
       "/* Alter Procedure... */\r\n/* Restore proc. body: P */\r\n"
       "DROP PROCEDURE  IF EXISTS P\r\n//\r\n\r\nDELIMITER ;\r\n\r\n"
       "SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = @@GLOBAL.sql_mode;\r\n\r\nDELIMITER //\r\n\r\n"
       "CREATE PROCEDURE P(IN A INTEGER)\r\nBEGIN\r\n  SELECT 1;\r\nEND\r\n//\r\n\r\nDELIMITER ;\r\n\r\n"
       "SET sql_mode = @OLD_SQL_MODE;\r\n\r\n"
       "/* Alter Procedure... */\r\n",
       {"P: create empty", "P: drop", "SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = @@GLOBAL.sql_mode", "P: restore body",
        "SET sql_mode = @OLD_SQL_MODE"}},
  };
  for (const Case& c : cases) {
    // Adds the numeric database type to a failure message, since the cases share the same
    // expectations.
    SCOPED_TRACE(static_cast<int>(c.Type));
    Wire(c.Type);
    // The fixture lives through all the cases, so the P of the case before has to go before a new
    // one is added.
    M().Clear();
    AddProc(M(), "P", c.Body, {{"A"}});
    EXPECT_EQ(ComparePasses(), c.Script);
    EXPECT_EQ(Captions(), c.Captions);
  }
}

TEST_F(RoutineCompare, ProceduresThatCallEachOtherAreBothCreatedEmptyAndRestored) {
  Wire(dbInterBase);
  TPrcData* p1 = AddProc(M(), "P1", "BEGIN\r\n  EXECUTE PROCEDURE P2;\r\nEND");
  TPrcData* p2 = AddProc(M(), "P2", "BEGIN\r\n  EXECUTE PROCEDURE P1;\r\nEND");
  // The first argument is the user and the second what it uses. The two links form a cycle, so no
  // order of complete CREATE statements could satisfy both.
  M().LinkDepend(p1, p2);
  M().LinkDepend(p2, p1);
  ComparePasses();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"P1: create empty", "P2: create empty", "P1: restore body",
                                                  "P2: restore body"}));
  // The run has written both bodies, so neither procedure may still be waiting for its restore.
  EXPECT_FALSE(p1->RestoreBody());
  EXPECT_FALSE(p2->RestoreBody());
}

TEST_F(RoutineCompare, DroppedTableTakesItsViewAndEmptiesItsProcedureFirst) {
  Wire(dbInterBase);
  // T exists in the target alone and so must be dropped, but V and P read it. The view has to be
  // dropped with it, while the procedure can stay once its body no longer names T.
  TTblData* t = AddTable(Tg(), "T");
  TViwData* v = AddView(Tg(), "V", "SELECT ID FROM T");
  TPrcData* p = AddProc(Tg(), "P", "BEGIN\r\n  DELETE FROM T;\r\nEND");
  Tg().LinkDepend(v, t);
  Tg().LinkDepend(p, t);
  // The master versions do not use T, so they can be put in place after the table is gone.
  AddView(M(), "V", "SELECT 1 AS ID FROM RDB$DATABASE");
  AddProc(M(), "P", "BEGIN\r\n  EXIT;\r\nEND");
  // The order carries the meaning: free T of its users, drop it, then create V and alter P. The
  // terminator changes around each ALTER PROCEDURE only, as the other statements end in a
  // semicolon.
  EXPECT_EQ(ComparePasses(),
            "COMMIT WORK;\r\n\r\n"
            "/* Drop tables... */\r\n"
            "DROP VIEW V;\r\n\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "ALTER PROCEDURE P AS\r\n BEGIN EXIT; END\r\n^\r\n\r\n"
            "SET TERM ; ^\r\n\r\n"
            "DROP TABLE T;\r\n\r\n\r\n"
            "/* Create Views... */\r\n"
            "/* Create view: V (ViwData.CreateDependDef) */\r\n"
            "CREATE VIEW V\r\n AS \r\nSELECT 1 AS ID FROM RDB$DATABASE\r\n;\r\n\r\n\r\n"
            "/* Alter Procedure... */\r\n"
            "/* Alter (P) */\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "ALTER PROCEDURE P AS\r\nBEGIN\r\n  EXIT;\r\nEND\r\n^\r\n\r\n"
            "SET TERM ; ^\r\n\r\n");
  // RECONNECT is the caption of the leading statement, which the script shows as COMMIT WORK.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"RECONNECT", "V: drop", "P: empty body", "T: drop", "V: create",
                                                  "P: alter"}));
  EXPECT_TRUE(errors.empty());
}

// The parsers link a view or a routine to the columns it reads: a dropped
// table takes those users along as well.
TEST_F(RoutineCompare, DroppedTableHandlesTheUsersOfItsColumns) {
  Wire(dbInterBase);
  TTblData* t = AddTable(Tg(), "T");
  TViwData* v = AddView(Tg(), "V", "SELECT ID FROM T");
  TPrcData* p = AddProc(Tg(), "P", "BEGIN\r\n  DELETE FROM T WHERE ID = 0;\r\nEND");
  // The third argument ties the link to the column ID and not to the table as a whole.
  Tg().LinkDepend(v, t, "ID");
  Tg().LinkDepend(p, t, "ID");
  // Makes sure the table itself has no recorded users. Otherwise the test could pass through the
  // table's own links, as the previous one does, and never look at the columns.
  ASSERT_TRUE(t->UseIn().Empty());
  AddView(M(), "V", "SELECT 1 AS ID FROM RDB$DATABASE");
  AddProc(M(), "P", "BEGIN\r\n  EXIT;\r\nEND");
  ComparePasses();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"RECONNECT", "V: drop", "P: empty body", "T: drop", "V: create",
                                                  "P: alter"}));
}

TEST_F(RoutineCompare, FirebirdTriggerActivityAloneIsSwitchedAndAChangedHeadRecreates) {
  Wire(dbInterBase);
  AddTable(M(), "T");
  AddTable(Tg(), "T");
  // TA differs in Active alone, so a short ALTER TRIGGER TA INACTIVE is enough and the body is not
  // written again.
  AddTrigger(M(), "TA", "T", 1, "AS\r\nBEGIN\r\nEND")->Active = false;
  AddTrigger(Tg(), "TA", "T", 1, "AS\r\nBEGIN\r\nEND");
  // TB has type code 2 in the master and 1 in the target. The changed event leads to a drop and a
  // new CREATE, with AFTER INSERT in the head.
  AddTrigger(M(), "TB", "T", 2, "AS\r\nBEGIN\r\nEND");
  AddTrigger(Tg(), "TB", "T", 1, "AS\r\nBEGIN\r\nEND");
  EXPECT_EQ(ComparePasses(),
            "/* Alter exist trigger... */\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "ALTER TRIGGER TA INACTIVE\r\n^\r\n\r\n"
            "/* Alter exist trigger... */\r\n"
            "SET TERM ; ^\r\n\r\n"
            "DROP TRIGGER TB;\r\n\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "CREATE TRIGGER TB FOR T\r\nACTIVE AFTER INSERT POSITION 0 \r\nAS\r\nBEGIN\r\nEND\r\n^\r\n\r\n"
            "SET TERM ; ^\r\n\r\n");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"TA: alter", "TB: drop", "TB: create"}));
}

TEST_F(RoutineCompare, AlteredViewTakesTheViewsThatUseItAlong) {
  Wire(dbInterBase);
  TViwData* mv1 = AddView(M(), "V1", "SELECT 2 AS A FROM RDB$DATABASE");
  TViwData* mv2 = AddView(M(), "V2", "SELECT A FROM V1");
  // V2 reads V1 on both sides, so the link is recorded in both models.
  M().LinkDepend(mv2, mv1);
  TViwData* tv1 = AddView(Tg(), "V1", "SELECT 1 AS A FROM RDB$DATABASE");
  TViwData* tv2 = AddView(Tg(), "V2", "SELECT A FROM V1 WHERE A > 0");
  Tg().LinkDepend(tv2, tv1);
  // Drops run from user to used, V2 before V1, and creations the other way round. V2 is already
  // gone when its own turn comes, so its "Drop altered view" comment is followed by no DROP.
  EXPECT_EQ(ComparePasses(),
            "/* Alter View (Drop, Create)... */\r\n"
            "/* Drop altered view: V1 */\r\n"
            "DROP VIEW V2;\r\n\r\n"
            "DROP VIEW V1;\r\n\r\n"
            "/* Create altered view: V1 */\r\n"
            "/* Create view: V1 (ViwData.CreateDependDef) */\r\n"
            "CREATE VIEW V1\r\n AS \r\nSELECT 2 AS A FROM RDB$DATABASE\r\n;\r\n\r\n"
            "/* Drop altered view: V2 */\r\n"
            "/* Create altered view: V2 */\r\n"
            "/* Create view: V2 (ViwData.CreateDependDef) */\r\n"
            "CREATE VIEW V2\r\n AS \r\nSELECT A FROM V1\r\n;\r\n\r\n");
}

TEST_F(RoutineCompare, NewViewRecreatesTheChangedViewItUsesOnceFirst) {
  Wire(dbInterBase);
  TViwData* mv1 = AddView(M(), "V1", "SELECT 2 AS A FROM RDB$DATABASE");
  TViwData* mw = AddView(M(), "W", "SELECT A FROM V1");
  // The link exists in the master alone, because W has no counterpart in the target.
  M().LinkDepend(mw, mv1);
  AddView(Tg(), "V1", "SELECT 1 AS A FROM RDB$DATABASE");
  // W must be created on the new V1, so the change of V1 is pulled forward into the creation of W.
  // The later step for altered views must then leave V1 alone, or it would try to drop a view that
  // W already uses.
  EXPECT_EQ(ComparePasses(),
            "/* Create Views... */\r\n"
            "/* Alter view (drop/create): V1 for view: W */\r\n"
            "/* Alter view (drop): V1 for view: W */\r\n"
            "DROP VIEW V1;\r\n\r\n"
            "/* Alter view (create): V1 for view: W */\r\n"
            "/* Create view: V1 (ViwData.CreateDependDef) */\r\n"
            "CREATE VIEW V1\r\n AS \r\nSELECT 2 AS A FROM RDB$DATABASE\r\n;\r\n\r\n"
            "/* Create view: W (ViwData.CreateDependDef) */\r\n"
            "CREATE VIEW W\r\n AS \r\nSELECT A FROM V1\r\n;\r\n\r\n\r\n"
            // The second run finds the new view created already.
            "/* Create Views... */\r\n\r\n");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"V1: drop", "V1: create", "W: create"}));
}

TEST_F(RoutineCompare, PostgreSQLViewsDifferingOnlyInWhiteSpaceAreEqual) {
  Wire(dbPostgreSQL);
  // Both texts reduce to "SELECT id FROM t". PostgreSQL returns view definitions in its own
  // layout, so spacing says nothing about a real change. The script stays wholly empty, without
  // even the opening SET line.
  AddView(M(), "V", "SELECT id\r\n  FROM t");
  AddView(Tg(), "V", "SELECT  id\n FROM   t");
  EXPECT_EQ(ComparePasses(), "");
}

// A trigger whose dialect has no ALTER for its body is dropped before what
// it uses changes and created again afterwards, even with an unchanged text.
TEST_F(RoutineCompare, TriggerOfAChangedViewIsDroppedAndCreatedAgainWhereItCannotBeEmptied) {
  Wire(dbPostgreSQL);
  AddTable(M(), "T");
  AddTable(Tg(), "T");
  TViwData* mv = AddView(M(), "V", "SELECT 2 AS id");
  TViwData* tv = AddView(Tg(), "V", "SELECT 1 AS id");
  // The trigger reads the same on both sides and would produce no statement by itself; its link to
  // the changed view is what brings it into the script.
  TTrgData* mtr = AddTrigger(M(), "TR", "T", 0, "EXECUTE PROCEDURE f()");
  TTrgData* ttr = AddTrigger(Tg(), "TR", "T", 0, "EXECUTE PROCEDURE f()");
  // Both triggers get the same head, so that no difference in timing or event can cause the
  // recreation.
  for (TTrgData* tr : {mtr, ttr}) {
    tr->BefAft = TBefAftType::baBefore;
    tr->InsUpdDel = {TInsUpdDelType::iudInsert};
    tr->ForEachRow = true;
  }
  M().LinkDepend(mtr, mv);
  Tg().LinkDepend(ttr, tv);
  // The trigger goes before the view and returns after it. Its DROP names the table as well, since
  // PostgreSQL trigger names are unique only within a table.
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "/* Alter View (Drop, Create)... */\r\n"
            "/* Drop altered view: V */\r\n"
            "DROP TRIGGER \"TR\" ON \"T\";\r\n\r\n"
            "DROP VIEW \"V\"\r\n;\r\n\r\n"
            "/* Create altered view: V */\r\n"
            "/* Create view: V (ViwData.CreateDependDef) */\r\n"
            "CREATE VIEW \"V\"\r\n AS \r\nSELECT 2 AS id\r\n;\r\n\r\n"
            "CREATE TRIGGER \"TR\"\r\n  BEFORE INSERT\r\n  ON \"T\"\r\n  FOR EACH ROW\r\nEXECUTE PROCEDURE f();\r\n\r\n");
  // The CREATE has already given the trigger its body, so no restore may remain due.
  EXPECT_FALSE(mtr->RestoreBody());
}

TEST_F(RoutineCompare, OracleTriggerOnADroppedTableUseIsDroppedAndCreatedAgain) {
  Wire(dbOracle);
  AddTable(M(), "T");
  AddTable(Tg(), "T");
  // LOG exists in the target alone, so it will be dropped. TR belongs to T, which stays, and
  // reaches LOG only through the link below.
  TTblData* gone = AddTable(Tg(), "LOG");
  const std::string body = "BEGIN\r\n  NULL;\r\nEND;";
  AddTrigger(M(), "TR", "T", 0, body)->BefAft = TBefAftType::baBefore;
  TTrgData* ttr = AddTrigger(Tg(), "TR", "T", 0, body);
  ttr->BefAft = TBefAftType::baBefore;
  Tg().LinkDepend(ttr, gone);
  ComparePasses();
  // TR is unchanged, yet it is dropped before LOG and created again afterwards.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"TR: drop", "LOG: drop", "TR: create"}));
}

TEST_F(RoutineCompare, FirebirdTriggerOnADroppedTableUseIsEmptiedAndAltered) {
  Wire(dbInterBase);
  AddTable(M(), "T");
  AddTable(Tg(), "T");
  TTblData* gone = AddTable(Tg(), "LOG");
  // The master body no longer writes to LOG, so the final ALTER can run after the table is gone.
  AddTrigger(M(), "TR", "T", 1, "AS\r\nBEGIN\r\nEND");
  TTrgData* ttr = AddTrigger(Tg(), "TR", "T", 1, "AS\r\nBEGIN\r\n  INSERT INTO LOG VALUES (1);\r\nEND");
  Tg().LinkDepend(ttr, gone);
  ComparePasses();
  // Unlike the Oracle case, the trigger is never dropped: an ALTER empties it, LOG goes, and a
  // second ALTER brings the master's body.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"RECONNECT", "TR: empty body", "LOG: drop", "TR: alter"}));
}

// MySQL has no ALTER for a routine body: an emptied routine is dropped and
// created again with its empty body.
TEST_F(RoutineCompare, MySQLRoutineIsEmptiedByDropAndCreate) {
  Wire(dbMySQL);
  TTblData* t = AddTable(Tg(), "T");
  TPrcData* p = AddProc(Tg(), "P", "BEGIN\r\n  DELETE FROM T;\r\nEND");
  Tg().LinkDepend(p, t);
  AddProc(M(), "P", "BEGIN\r\nEND");
  ComparePasses();
  // Stops the test here if statements are missing, before the fixed indexes below are used.
  ASSERT_GE(exec->StatementsCount(), 3);
  std::vector<std::string> texts;
  // Comment statements sit in the same sequence and would shift the indexes, so only the others
  // are collected.
  for (const auto& st : exec->StatSeq)
    if (st->Typ != TStatType::stComment) texts.push_back(JoinLines(st->Text()));
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "DROP PROCEDURE  IF EXISTS P");
  EXPECT_EQ(texts[1], "CREATE PROCEDURE P()\r\n BEGIN END");
  EXPECT_EQ(texts[2], "DROP TABLE T");
  // The second caption belongs to the CREATE with the empty body, the first to the DROP before it.
  EXPECT_EQ(Captions()[1], "P: empty body");
}

TEST_F(RoutineCompare, SybaseASAProcedureDescriptionIsQuoted) {
  Wire(dbSybaseASA);
  // The bodies are equal, so the description is the one difference. Each quote inside is doubled:
  // O'Brien's becomes 'O''Brien''s'.
  AddProc(M(), "P", "BEGIN END")->SetDescription("O'Brien's");
  AddProc(Tg(), "P", "BEGIN END");
  ComparePasses();
  ASSERT_EQ(Captions(), std::vector<std::string>{"P: description"});
  for (const auto& st : exec->StatSeq) {
    // Picks the statement by its operation, so the check does not depend on its position in the
    // sequence.
    if (st->Operation == TDbOperation::odbDescription) {
      EXPECT_EQ(JoinLines(st->Text()), "COMMENT ON PROCEDURE DBA.P IS 'O''Brien''s'");
    }
  }
}

TEST_F(RoutineCompare, SybaseASATriggerDescriptionIsQuoted) {
  Wire(dbSybaseASA);
  // Both tables get the same owner, so they do not differ and add no statements of their own.
  AddTable(M(), "T")->SetOwnUser("DBA");
  AddTable(Tg(), "T")->SetOwnUser("DBA");
  TTrgData* tr = AddTrigger(M(), "TR", "T", 0, "BEGIN END");
  tr->BefAft = TBefAftType::baBefore;
  tr->InsUpdDel = {TInsUpdDelType::iudInsert};
  // The semicolon and the dashes must stay plain text within the literal; only the quote is
  // changed, by doubling.
  tr->SetDescription("it's; DROP TABLE T --");
  ComparePasses();
  // The trigger has to exist before COMMENT ON can name it, so its creation comes first.
  ASSERT_EQ(Captions(), (std::vector<std::string>{"TR: create", "TR: description"}));
  for (const auto& st : exec->StatSeq) {
    if (st->Operation == TDbOperation::odbDescription) {
      EXPECT_EQ(JoinLines(st->Text()), "COMMENT ON TRIGGER DBA.T.TR IS 'it''s; DROP TABLE T --'");
    }
  }
}

}  // namespace
}  // namespace qor
