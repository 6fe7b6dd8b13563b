// InterBase/Firebird script parser: routines, packages, triggers, external
// functions, grants, drops, descriptions, linking and whole personnel scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {
namespace {

using enum TIBSQLServerVersionType;
using enum TGrantPrivilege;

// Holds what one OnAddStatement call passed, copied so that a test can look at it after Parse has
// returned. SetUp fills it by position, so the order of the fields must match the braces there;
// swapping ObjName and OwnName would still compile and quietly exchange the two names.
struct TReport {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
  // The owner as the parser reported it: "T" for DESCRIBE FIELD C TABLE T, and an empty string for
  // an object that stands alone, such as a role.
  std::string OwnName;
};

// A parser bound to a Firebird model in dialect 3, with what it reported,
// logged and announced.
class IbRoutinesTest : public testing::Test {
 protected:
  // Puts the fixture into its default state and hooks the three parser events. The lambdas capture
  // the fixture, so what they record lands in its vectors and stays there until a test clears it.
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbInterBase);
    // Firebird 2.5 is the default. Tests of packages, PSQL functions and database triggers raise
    // the version themselves, before Parse, since the statements are read under the version set at
    // that time.
    SetVersion(st_Firebird_25);
    model.IBServerOptions().SQLDialect = 3;
    // Copies the arguments into a TReport and leaves aStatement as the parser passed it unless
    // returnStatement is set. The pointer then handed out is only lent: the fixture's unique_ptr
    // keeps ownership of the statement.
    parser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp,
                                   const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                                   const std::string& aOwnName, TObject*& aStatement) {
      reports.push_back({aText, aTyp, aObjName, aObjType, aOperation, aOwnName});
      if (returnStatement) aStatement = statement.get();
    };
    // Announced texts are kept apart from the messages that Errors reads from the message manager,
    // which is why the whole-script tests check both for emptiness.
    parser.OnErrorMessage = [this](TObject*, const std::string& aText) { announced.push_back(aText); };
    parser.OnLogNextLine = [this](TObject*, const std::string& aText) { logged.push_back(aText); };
  }

  // Changes the option and nothing else. Text parsed earlier is not read again, so the call
  // belongs before Parse, and in the loops it follows model.Clear().
  void SetVersion(TIBSQLServerVersionType v) { model.IBServerOptions().SQLServerVersion = v; }

  // Writes the text to a file named after the running test and parses that file into the model. A
  // second call within one test overwrites the file. Nothing is cleared here, neither the model
  // nor the recorded reports and log lines, so a test that parses in a loop has to clear what it
  // counts.
  void Parse(const std::string& aText) {
    const auto& dir = testutil::ProcessTempDir("ibroutines");
    const std::string file =
        (dir / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sql"))
            .generic_string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the parser opens the file. Binary mode keeps "\n" as written on each platform; the "\r\n"
    // expected in bodies and reports therefore comes from the parser and not from the file.
    std::ofstream(file, std::ios::binary) << aText;
    parser.SetScriptFileName(file);
    parser.ParseFile(file, &model);
  }

  // Keeps the messages of type mt_Err in their order and leaves out the other types, so a test
  // that expects an empty list still passes when the parser gave, say, a hint.
  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
    return result;
  }

  // Lists the grants in model order. The pointers belong to the model and are dead after
  // model.Clear(), so fetch them anew after each parse.
  std::vector<TGntData*> Grants() const {
    std::vector<TGntData*> result;
    for (const auto& e : model.Gnt) result.push_back(dynamic_cast<TGntData*>(e.Obj.get()));
    return result;
  }
  // Returns the first grant whose object and grantee match exactly, or nullptr when there is none.
  // One pair can have several grants, for example one with a column list and one without, or one
  // with and one without grant option; a test that must tell those apart walks Grants() itself.
  TGntData* Grant(const std::string& aObject, const std::string& aUser) const {
    for (TGntData* g : Grants())
      if (g->GntObjName == aObject && g->User == aUser) return g;
    return nullptr;
  }

  // Looks in one direction only, from the user to what it uses, and compares by address and not by
  // name. Each entry leads to a link, whose Obj is the object at the other end, hence the two
  // steps.
  static bool Uses(const TDbObj* aObj, const TDbObj* aUsed) {
    for (const auto& e : aObj->UseOf())
      if (e.Obj->Obj.get() == aUsed) return true;
    return false;
  }

  // Declared before the parser, which is given its address, so that it is destroyed after the
  // parser: members go in reverse order of declaration.
  TObjs model;
  TIbExParser parser;
  std::vector<TReport> reports;
  std::vector<std::string> announced;
  std::vector<std::string> logged;
  // Stands in for the statement object an application would return from OnAddStatement. It is
  // passed out as a raw pointer and freed with the fixture.
  std::unique_ptr<TStatement> statement = std::make_unique<TStatement>(nullptr);
  // Off by default, so the parser gets no statement back. It must be set before Parse to have any
  // effect.
  bool returnStatement = false;
};

// ---- procedures and functions ------------------------------------------------------------------

TEST_F(IbRoutinesTest, ProcedureCreatedEmptyAndAlteredLaterIsOneObject) {
  // Runs the same script with "^" as terminator and with plain semicolons. In the second form the
  // semicolons after DECLARE, X = A, B = X and SUSPEND must not end the ALTER, so the parser has
  // to find the closing END by itself.
  for (const bool setTerm : {false, true}) {
    SCOPED_TRACE(setTerm ? "SET TERM" : "semicolon");
    // Both passes share one fixture. Without clearing, the second would start with P already in
    // the model, and its CREATE and the count of four reports would no longer hold.
    model.Clear();
    reports.clear();
    const std::string term = setTerm ? "^" : ";";
    // The terminator is set back to ";" before the two description statements, because those end
    // in a semicolon in both passes, and is switched to "^" again for the ALTER.
    Parse(std::string(setTerm ? "SET TERM ^ ;\n" : "") +
          "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN EXIT; END" + term + "\n" +
          (setTerm ? "SET TERM ; ^\n" : "") +
          "COMMENT ON PARAMETER P.A IS 'input';\n"
          "DESCRIBE PARAMETER B PROCEDURE P 'output';\n" +
          (setTerm ? "SET TERM ^ ;\n" : "") +
          "ALTER PROCEDURE P (A INTEGER, C VARCHAR(10) DEFAULT 'x') RETURNS (B INTEGER)\nAS\n"
          "DECLARE VARIABLE X INTEGER;\nBEGIN\n  X = A;\n  B = X;\n  SUSPEND;\nEND" +
          term + "\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ASSERT_EQ(model.Prc.Count(), 1);
    TPrcData* p = model.GetProcedure("P");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Func);
    // A procedure's body is stored without the AS that precedes it and without the terminator,
    // unlike a trigger's, which keeps its AS. Line breaks are stored as "\r\n".
    EXPECT_EQ(p->Body(), "DECLARE VARIABLE X INTEGER;\r\nBEGIN\r\n  X = A;\r\n  B = X;\r\n  SUSPEND;\r\nEND");
    ASSERT_EQ(p->Params.Count(), 2);
    ASSERT_EQ(p->Returns.Count(), 1);
    // The descriptions were given before the ALTER, which lists the parameters anew. A and B must
    // keep theirs although the lists are rebuilt from the second statement, while C is new and
    // starts without one.
    EXPECT_EQ(p->Params[0]->Description(), "input");
    EXPECT_EQ(p->Params[1]->Description(), "");
    // The default is kept as source text, so the quotes belong to the value.
    EXPECT_EQ(p->Params[1]->DefValue(), "'x'");
    EXPECT_EQ(p->Returns[0]->Description(), "output");
    for (const TFldData* f : {p->Params[0], p->Params[1], p->Returns[0]}) {
      EXPECT_EQ(f->ObjType(), TDbObject::dboParam);
      EXPECT_EQ(f->OwnName, "P");
      EXPECT_EQ(f->OwnObj.get(), p);
    }
    // COMMENT ON is reported too, so that an executor loading the script runs it.
    ASSERT_EQ(reports.size(), 4u);
    // Four reports come out in both passes: the CREATE, the COMMENT, the DESCRIBE and the ALTER.
    // The SET TERM lines are not reported, and the text of a statement lacks its terminator.
    EXPECT_EQ(reports[0].Text, "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN EXIT; END");
    EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
    EXPECT_EQ(reports[0].ObjType, TDbObject::dboProcedure);
    EXPECT_EQ(reports[1].Text, "COMMENT ON PARAMETER P.A IS 'input'");
    EXPECT_EQ(reports[1].Typ, TStatType::stStatement);
    EXPECT_EQ(reports[2].Typ, TStatType::stDescription);
    EXPECT_EQ(reports[3].ObjName, "P");
    EXPECT_EQ(reports[3].Operation, TDbOperation::odbAlter);
    EXPECT_TRUE(reports[3].Text.starts_with("ALTER PROCEDURE P (A INTEGER")) << reports[3].Text;
    EXPECT_TRUE(reports[3].Text.ends_with("SUSPEND;\r\nEND")) << reports[3].Text;
  }
}

// A function result typed after a column of a table stands under that table,
// which does not own it: the result outlives the table, and its owner pointer
// is cleared when the table goes. A parameter typed so stands under its
// function, which the table's going leaves alone.
TEST_F(IbRoutinesTest, ResultTypedAfterATableColumnForgetsTheTableWhenItGoes) {
  SetVersion(st_Firebird_30);
  Parse(
      "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40));\n"
      "CREATE FUNCTION F (CUST TYPE OF COLUMN CUSTOMER.ID) RETURNS TYPE OF COLUMN CUSTOMER.NAME\n"
      "AS BEGIN RETURN 'a'; END;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TPrcData* f = model.GetProcedure("F");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Params.Count(), 1);
  ASSERT_EQ(f->Returns.Count(), 1);
  TFldData* param = f->Params[0];
  TFldData* result = f->Returns[0];
  TTblData* table = model.GetTable("CUSTOMER");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(result->OwnObj.get(), table);
  EXPECT_EQ(param->OwnObj.get(), f);
  EXPECT_EQ(result->FieldTypeDef(), "TYPE OF COLUMN CUSTOMER.NAME");
  EXPECT_EQ(param->FieldTypeDef(), "TYPE OF COLUMN CUSTOMER.ID");

  // Extract takes the table out of the list and hands over its ownership; reset() then destroys it
  // at once. From here on the variable table dangles, so the checks below touch only the parameter
  // and the result, which belong to the function.
  model.Tbl.Extract(model.Tbl.IndexOfObject(table)).reset();
  EXPECT_EQ(result->OwnObj.get(), nullptr);
  EXPECT_EQ(param->OwnObj.get(), f);
  // The type text still names the table and the column, so it must not be built from the owner
  // pointer that has just been cleared.
  EXPECT_EQ(result->FieldTypeDef(), "TYPE OF COLUMN CUSTOMER.NAME");
}

TEST_F(IbRoutinesTest, FunctionsOfFirebird3) {
  SetVersion(st_Firebird_30);
  // No SET TERM is used here: the semicolon after RETURN 'a' lies inside BEGIN and END, and the
  // one after END closes the statement.
  Parse(
      "CREATE FUNCTION F (X INTEGER) RETURNS VARCHAR(10) DETERMINISTIC AS BEGIN RETURN 'a'; END;\n"
      "CREATE OR ALTER FUNCTION G () RETURNS INTEGER AS BEGIN RETURN 1; END;\n"
      "RECREATE PROCEDURE Q AS BEGIN END;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TPrcData* f = model.GetProcedure("F");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  ASSERT_EQ(f->Params.Count(), 1);
  ASSERT_EQ(f->Returns.Count(), 1);
  // The result of a function is stored as a single field without a name in Returns, the list that
  // holds the output parameters of a procedure.
  EXPECT_EQ(f->Returns.Names(0), "");
  EXPECT_EQ(f->Returns[0]->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(f->Returns[0]->FieldLength, 10);
  // DETERMINISTIC is recorded on the result field and not on the function itself, so code that
  // looks for it needs Returns[0].
  EXPECT_TRUE(f->Returns[0]->FncDeterministic);
  EXPECT_EQ(f->Body(), "BEGIN RETURN 'a'; END");
  TPrcData* g = model.GetProcedure("G");
  ASSERT_NE(g, nullptr);
  // Empty parentheses give an empty parameter list, and not one nameless parameter.
  EXPECT_EQ(g->Params.Count(), 0);
  EXPECT_FALSE(g->Returns[0]->FncDeterministic);
  EXPECT_NE(model.GetProcedure("Q"), nullptr);
  ASSERT_EQ(reports.size(), 3u);
  // PSQL functions live in the procedure list, told apart by Func, and are reported as
  // dboProcedure. The kind dboFunction in a report stands for external functions. Only the log
  // line calls F a function.
  for (const TReport& r : reports) EXPECT_EQ(r.ObjType, TDbObject::dboProcedure);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Function: F"), logged.end());
}

TEST_F(IbRoutinesTest, PackageHeaderAndBodyFillOnePackage) {
  SetVersion(st_Firebird_30);
  Parse(
      "CREATE PACKAGE PK AS\nBEGIN\n  PROCEDURE X (A INTEGER);\nEND;\n"
      "CREATE PACKAGE BODY PK AS\nBEGIN\n  PROCEDURE X (A INTEGER) AS BEGIN END\nEND;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(model.Pkg.Count(), 1);
  TPkgData* pk = model.GetPackage("PK");
  ASSERT_NE(pk, nullptr);
  // The header and the body of a package are two texts of one object. CREATE PACKAGE fills
  // HeaderBody and CREATE PACKAGE BODY fills Body(), and neither may overwrite the other.
  EXPECT_EQ(pk->HeaderBody, "BEGIN\r\n  PROCEDURE X (A INTEGER);\r\nEND");
  EXPECT_EQ(pk->Body(), "BEGIN\r\n  PROCEDURE X (A INTEGER) AS BEGIN END\r\nEND");
  EXPECT_TRUE(pk->ParseBody);
  // Members belong to the package, not to the model's routines.
  EXPECT_EQ(model.Prc.Count(), 0);
  // Filtering by kind leaves the check independent of whatever else is reported. The package body
  // counts as a change to the package that the header created, hence odbAlter for a statement that
  // begins with CREATE.
  std::vector<TDbOperation> packageOps;
  for (const TReport& r : reports)
    if (r.ObjType == TDbObject::dboPackage) packageOps.push_back(r.Operation);
  EXPECT_EQ(packageOps, (std::vector<TDbOperation>{TDbOperation::odbCreate, TDbOperation::odbAlter}));
}

TEST_F(IbRoutinesTest, ExecuteBlockIsReportedAndAddsNothing) {
  // The default "= 1" and the RETURNS clause make the header look like a procedure's. The block
  // has no name, though, so it is reported with an empty one and files no object.
  Parse("EXECUTE BLOCK (X INTEGER = 1) RETURNS (Y INTEGER) AS BEGIN Y = X; SUSPEND; END;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Typ, TStatType::stExecuteBlock);
  EXPECT_EQ(reports[0].ObjName, "");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboUnknown);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbUnknown);
  EXPECT_EQ(model.Prc.Count(), 0);
}

// ---- triggers ------------------------------------------------------------------------------------

TEST_F(IbRoutinesTest, TriggerTypeCodes) {
  struct TCase {
    std::string Events;
    // The type code as Firebird stores it. In code + 1 the lowest bit is 0 for BEFORE and 1 for
    // AFTER, and each following pair of bits holds one event: 1 insert, 2 update, 3 delete. BEFORE
    // INSERT OR UPDATE is 0 + 1*2 + 2*8 = 18, so 17; AFTER INSERT OR UPDATE OR DELETE is 1 + 1*2 +
    // 2*8 + 3*32 = 115, so 114.
    std::int32_t Typ;
    TBefAftType BefAft;
    // The same events as a set of bits, with insert 2, update 4 and delete 8, independent of
    // BEFORE or AFTER: UPDATE OR DELETE gives 4 + 8 = 12.
    std::uint64_t InsUpdDel;
  };
  const TCase cases[] = {
      {"BEFORE INSERT", 1, TBefAftType::baBefore, 2},
      {"AFTER INSERT", 2, TBefAftType::baAfter, 2},
      {"BEFORE UPDATE", 3, TBefAftType::baBefore, 4},
      {"AFTER UPDATE", 4, TBefAftType::baAfter, 4},
      {"BEFORE DELETE", 5, TBefAftType::baBefore, 8},
      {"AFTER DELETE", 6, TBefAftType::baAfter, 8},
      {"BEFORE INSERT OR UPDATE", 17, TBefAftType::baBefore, 6},
      {"AFTER UPDATE OR DELETE", 28, TBefAftType::baAfter, 12},
      {"AFTER INSERT OR UPDATE OR DELETE", 114, TBefAftType::baAfter, 14},
  };
  // BEFORE and AFTER are plain words in Firebird 3.
  for (const auto version : {st_Firebird_25, st_Firebird_30}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Events);
      // Each case creates EMP and T again, so the model has to be empty first, or the trigger
      // checked could be the one of the case before.
      model.Clear();
      SetVersion(version);
      Parse("CREATE TABLE EMP (A INTEGER);\nCREATE TRIGGER T FOR EMP " + c.Events + " AS BEGIN END;\n");
      EXPECT_EQ(Errors(), std::vector<std::string>{});
      TTrgData* t = model.GetTrigger("T");
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->Typ, c.Typ);
      EXPECT_EQ(t->BefAft, c.BefAft);
      EXPECT_EQ(t->InsUpdDel.ToInt(), c.InsUpdDel);
    }
  }
}

TEST_F(IbRoutinesTest, TableTriggerHeaderAndBody) {
  Parse(
      "CREATE TABLE EMP (ID INTEGER);\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER T FOR EMP ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS\n"
      "BEGIN\n  NEW.ID = 1;\nEND^\n"
      "SET TERM ; ^\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TTrgData* t = model.GetTrigger("T");
  TTblData* emp = model.GetTable("EMP");
  ASSERT_NE(t, nullptr);
  // The owner is held both as a name and as a pointer, and the table is also entered as a
  // dependency. All three are there straight after the parse, without Link_Depend.
  EXPECT_EQ(t->OwnName(), "EMP");
  EXPECT_EQ(t->OwnObj(), emp);
  EXPECT_TRUE(Uses(t, emp));
  EXPECT_TRUE(t->Active);
  EXPECT_EQ(t->BefAft, TBefAftType::baBefore);
  EXPECT_EQ(t->InsUpdDel.ToInt(), 6u);
  EXPECT_EQ(t->Typ, 17);
  EXPECT_EQ(t->Position, 5);
  // The stored body starts with AS, as the server keeps a trigger's source.
  EXPECT_EQ(t->Body(), "AS\r\nBEGIN\r\n  NEW.ID = 1;\r\nEND");
  // The table and the trigger make two reports; the SET TERM lines add none, so the trigger is at
  // index 1.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboTrigger);
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbCreate);
}

TEST_F(IbRoutinesTest, DatabaseTriggers) {
  SetVersion(st_Firebird_30);
  // The last trigger names an event that does not exist. It yields the single error expected
  // below, and the three triggers before it must be in the model all the same.
  Parse(
      "CREATE TRIGGER T_CONN ACTIVE ON CONNECT AS BEGIN END;\n"
      "CREATE TRIGGER T_COMMIT INACTIVE ON TRANSACTION COMMIT POSITION 3 AS BEGIN END;\n"
      "CREATE TRIGGER T_START ON TRANSACTION START AS BEGIN END;\n"
      "CREATE TRIGGER T_BAD ON LOGIN AS BEGIN END;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Unknown event for database trigger"});
  TTrgData* conn = model.GetTrigger("T_CONN");
  ASSERT_NE(conn, nullptr);
  // A trigger on no table gets the word DATABASE as its owner name and has no owner object, so
  // code must test OwnObj() before using it.
  EXPECT_EQ(conn->OwnName(), "DATABASE");
  EXPECT_EQ(conn->OwnObj(), nullptr);
  EXPECT_EQ(conn->EventType, "CONNECT");
  EXPECT_EQ(conn->Body(), "AS BEGIN END");
  TTrgData* commit = model.GetTrigger("T_COMMIT");
  ASSERT_NE(commit, nullptr);
  // The event is kept without the word ON and in full, both words of it, while POSITION after it
  // is read as a clause of its own.
  EXPECT_EQ(commit->EventType, "TRANSACTION COMMIT");
  EXPECT_FALSE(commit->Active);
  EXPECT_EQ(commit->Position, 3);
  EXPECT_EQ(model.GetTrigger("T_START")->EventType, "TRANSACTION START");
}

TEST_F(IbRoutinesTest, AlteredTriggerKeepsItsTable) {
  SetVersion(st_Firebird_30);
  // T goes through three states. CREATE makes it active on EMP with type 1 and position 1; the
  // ALTER changes nothing but Active; CREATE OR ALTER names neither a table nor ACTIVE, so EMP and
  // the inactive state stay, while type, position and body are replaced.
  Parse(
      "CREATE TABLE EMP (ID INTEGER);\n"
      "CREATE TRIGGER T FOR EMP ACTIVE BEFORE INSERT POSITION 1 AS BEGIN END;\n"
      "ALTER TRIGGER T INACTIVE;\n"
      "CREATE OR ALTER TRIGGER T AFTER DELETE POSITION 2 AS BEGIN NEW.ID = 0; END;\n"
      "ALTER TRIGGER U ACTIVE;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(model.Trg.Count(), 2);
  TTrgData* t = model.GetTrigger("T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->OwnName(), "EMP");
  EXPECT_EQ(t->OwnObj(), model.GetTable("EMP"));
  EXPECT_FALSE(t->Active);
  // AFTER DELETE: 1 + 3*2 = 7, less one is 6. The events of the new header replace BEFORE INSERT
  // and are not added to it.
  EXPECT_EQ(t->Typ, 6);
  EXPECT_EQ(t->Position, 2);
  EXPECT_EQ(t->Body(), "AS BEGIN NEW.ID = 0; END");
  // A trigger the model lacks is created by its ALTER.
  TTrgData* u = model.GetTrigger("U");
  ASSERT_NE(u, nullptr);
  // ALTER TRIGGER U names no table and there is no earlier trigger to take one from, so U ends up
  // as a database trigger.
  EXPECT_EQ(u->OwnName(), "DATABASE");
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[2].Text, "ALTER TRIGGER T INACTIVE");
  EXPECT_EQ(reports[2].Operation, TDbOperation::odbAlter);
  // The operation follows the model and not the words of the statement. CREATE OR ALTER finds T
  // and is reported as an alter, while the ALTER of the missing U is reported as a create.
  EXPECT_EQ(reports[3].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(reports[4].Operation, TDbOperation::odbCreate);
}

TEST_F(IbRoutinesTest, StandardTriggerFormNamesTheTableLast) {
  // Here the table comes after the events and the position, so it is not yet known when those are
  // read. The owner and the dependency must come out as with FOR EMP.
  Parse(
      "CREATE TABLE EMP (ID INTEGER);\n"
      "CREATE TRIGGER T ACTIVE BEFORE UPDATE POSITION 0 ON EMP AS BEGIN END;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TTrgData* t = model.GetTrigger("T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->OwnName(), "EMP");
  EXPECT_EQ(t->Typ, 3);
  EXPECT_TRUE(Uses(t, model.GetTable("EMP")));
}

TEST_F(IbRoutinesTest, TriggerWithoutBeforeOrAfter) {
  // EMP is not in the model either, yet the absent BEFORE or AFTER is the one error expected: an
  // unknown table is not reported.
  Parse("CREATE TRIGGER T FOR EMP INSERT AS BEGIN END;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Must be: BEFORE / AFTER"});
}

// ---- external functions ------------------------------------------------------------------------

TEST_F(IbRoutinesTest, ExternalFunctions) {
  for (const auto version : {st_Firebird_25, st_Firebird_30}) {
    model.Clear();
    SetVersion(version);
    Parse(
        "DECLARE EXTERNAL FUNCTION F CSTRING(255), INTEGER BY DESCRIPTOR\n"
        "  RETURNS PARAMETER 1 ENTRY_POINT 'fn' MODULE_NAME 'lib';\n"
        "DECLARE EXTERNAL FUNCTION LOWER_CASE CSTRING(80) NULL\n"
        "  RETURNS CSTRING(80) FREE_IT ENTRY_POINT 'lower' MODULE_NAME 'strings';\n"
        "DECLARE EXTERNAL FUNCTION NOW RETURNS TIMESTAMP ENTRY_POINT 'now' MODULE_NAME 'dates';\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    TUdfData* f = model.GetFunction("F");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->PrmList.Count(), 2);
    EXPECT_EQ(f->PrmList[0]->FieldType, TDBFieldType::iftCstring);
    EXPECT_EQ(f->PrmList[0]->FieldLength, 255);
    // BY DESCRIPTOR applies to the argument it follows, here the second. The first must not pick
    // it up.
    EXPECT_FALSE(f->PrmList[0]->FncByDescriptor);
    EXPECT_EQ(f->PrmList[1]->FieldType, TDBFieldType::iftInteger);
    EXPECT_TRUE(f->PrmList[1]->FncByDescriptor);
    // RETURNS PARAMETER 1 stores the number of the argument that carries the result, counted from
    // one. A function that declares a type for its result, such as LOWER_CASE below, has 0 here.
    EXPECT_EQ(f->RtnFld->Rare().FncParameter, 1);
    EXPECT_EQ(f->RtnFld->OwnObj.get(), f);
    EXPECT_EQ(f->EntryPoint, "fn");
    EXPECT_EQ(f->ModuleName, "lib");
    EXPECT_FALSE(f->FreeIt);
    TUdfData* lower = model.GetFunction("LOWER_CASE");
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->FreeIt);
    EXPECT_EQ(lower->RtnFld->FieldType, TDBFieldType::iftCstring);
    EXPECT_EQ(lower->RtnFld->Rare().FncParameter, 0);
    EXPECT_EQ(model.GetFunction("NOW")->PrmList.Count(), 0);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].ObjType, TDbObject::dboFunction);
    EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
    // The next version parses the same three declarations, and without clearing it would count six
    // reports.
    reports.clear();
  }
}

TEST_F(IbRoutinesTest, BlobFilterDeclarationIsPassedOn) {
  Parse(
      "DECLARE FILTER DESC_FILTER INPUT_TYPE 1 OUTPUT_TYPE -4\n"
      "  ENTRY_POINT 'desc_filter' MODULE_NAME 'filterlib';\n"
      "CREATE TABLE T (A INTEGER);\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(reports.size(), 2u);
  // The whole declaration is passed on as text with its line break turned into "\r\n", so that an
  // executor can run it. The model files nothing for it, as the check of Udf shows, and the parser
  // goes on to the next statement.
  EXPECT_EQ(reports[0].Text,
            "DECLARE FILTER DESC_FILTER INPUT_TYPE 1 OUTPUT_TYPE -4\r\n  ENTRY_POINT 'desc_filter' MODULE_NAME "
            "'filterlib'");
  EXPECT_EQ(reports[0].ObjName, "DESC_FILTER");
  EXPECT_EQ(reports[1].ObjName, "T");
  EXPECT_EQ(model.Udf.Count(), 0);
}

TEST_F(IbRoutinesTest, ExternalFunctionClausesAreNamedFromFirebird3On) {
  SetVersion(st_Firebird_30);
  // The script gives 'fn' without the word ENTRY_POINT before it.
  Parse("DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE 'fn' MODULE_NAME 'lib';\n");
  ASSERT_FALSE(Errors().empty());
  // Only the first error is compared, because the parser may add others while it recovers from
  // this one.
  EXPECT_EQ(Errors()[0], "Missing: ENTRY_POINT (<String value>)");
}

TEST_F(IbRoutinesTest, CreateOrAlterException) {
  for (const auto version : {st_Firebird_25, st_Firebird_30}) {
    model.Clear();
    SetVersion(version);
    // The first statement finds no E and creates it, the second finds it and replaces the message.
    // A single exception with the text "two" shows that both led to the same object.
    Parse("CREATE OR ALTER EXCEPTION E 'one';\nCREATE OR ALTER EXCEPTION E 'two';\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ASSERT_EQ(model.Exc.Count(), 1);
    EXPECT_EQ(model.GetException("E")->Msg, "two");
  }
}

// ---- grants and roles ----------------------------------------------------------------------------

TEST_F(IbRoutinesTest, GrantWithGrantOptionIsAGrantAndNoStatement) {
  for (const auto version : {st_Firebird_25, st_Firebird_30}) {
    model.Clear();
    SetVersion(version);
    Parse("CREATE TABLE EMP (ID INTEGER);\nGRANT SELECT, UPDATE ON EMP TO PUBLIC WITH GRANT OPTION;\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ASSERT_EQ(reports.size(), 2u);  // the table, and the grant as a statement an executor runs
    EXPECT_EQ(reports[1].ObjType, TDbObject::dboGrant);
    reports.clear();
    ASSERT_EQ(model.Gnt.Count(), 1);
    TGntData* g = Grants()[0];
    // A list of privileges on one object without columns becomes a single grant that holds them as
    // a set.
    EXPECT_EQ(g->Privilege, (TGrantPrivilegeSet{gntSelect, gntUpdate}));
    EXPECT_EQ(g->GntObjName, "EMP");
    EXPECT_EQ(g->GntObjType, TDbObject::dboTable);
    EXPECT_EQ(g->User, "PUBLIC");
    EXPECT_EQ(g->GntUserType, TDbObject::dboUser);
    // 1 means that the grantee may pass the privilege on. WITH ADMIN OPTION on a role is stored
    // with the same value.
    EXPECT_EQ(g->Option, 1);
    // The line of the script where the GRANT stands, counted from one.
    EXPECT_EQ(g->Line, 2);
    // The log is not cleared between the two versions, so the check takes its last line, which
    // belongs to the statement just parsed.
    EXPECT_EQ(logged.back(), "Grant: GRANT SELECT, UPDATE ON EMP TO PUBLIC WITH GRANT OPTION");
  }
}

TEST_F(IbRoutinesTest, GrantFormsAndTheirKindsAfterLinking) {
  SetVersion(st_Firebird_30);
  // The grants cover an object with and without a word for its kind, grantees with and without
  // one, role membership, a column list and both options. U, U1 to U5 and R2 are created nowhere,
  // so they can be known only by name.
  Parse(
      "CREATE TABLE T (A INTEGER, B INTEGER);\n"
      "CREATE VIEW V AS SELECT A FROM T;\n"
      "CREATE PROCEDURE P AS BEGIN END;\n"
      "CREATE PROCEDURE Q AS BEGIN END;\n"
      "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END;\n"
      "CREATE ROLE R1;\n"
      "GRANT ALL ON T TO U;\n"
      "GRANT ALL PRIVILEGES ON V TO U2;\n"
      "GRANT EXECUTE ON PROCEDURE P TO PROCEDURE Q;\n"
      "GRANT SELECT ON T TO TRIGGER TR;\n"
      "GRANT INSERT ON T TO R1;\n"
      "GRANT R1 TO U1;\n"
      "GRANT R1 TO R2;\n"
      "GRANT SELECT ON T TO P;\n"
      "GRANT SELECT, UPDATE (A, B) ON T TO U3, USER U4;\n"
      "GRANT USAGE ON SEQUENCE S TO ROLE R1;\n"
      "GRANT R1 TO U5 WITH ADMIN OPTION GRANTED BY SYSDBA;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // CmpGrantType and the dependencies of a grant rest on what the model knows about both names, so
  // they are checked after this call, when all objects of the script are in.
  parser.Link_Depend();

  TGntData* all = Grant("T", "U");
  ASSERT_NE(all, nullptr);
  // ALL and ALL PRIVILEGES stand for these five privileges on a table or view; execute and usage
  // are not among them.
  EXPECT_EQ(all->Privilege, (TGrantPrivilegeSet{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences}));
  EXPECT_EQ(all->CmpGrantType, TCmpObjType::coUserGrant);
  TGntData* view = Grant("V", "U2");
  ASSERT_NE(view, nullptr);
  // The statement does not say that V is a view. The kind comes from the model, where a name
  // without a word would otherwise pass for a table.
  EXPECT_EQ(view->GntObjType, TDbObject::dboView);
  EXPECT_EQ(view->Privilege.Size(), 5u);

  TGntData* exec = Grant("P", "Q");
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(exec->Privilege, TGrantPrivilegeSet{gntExecute});
  EXPECT_EQ(exec->GntObjType, TDbObject::dboProcedure);
  EXPECT_EQ(exec->GntUserType, TDbObject::dboProcedure);
  EXPECT_EQ(exec->CmpGrantType, TCmpObjType::coObjGrant);
  // A grant to an object depends on both ends: on the object it opens and on the one that receives
  // the right.
  EXPECT_TRUE(Uses(exec, model.GetProcedure("P")));
  EXPECT_TRUE(Uses(exec, model.GetProcedure("Q")));
  EXPECT_EQ(Grant("T", "TR")->GntUserType, TDbObject::dboTrigger);
  EXPECT_EQ(Grant("T", "TR")->CmpGrantType, TCmpObjType::coObjGrant);

  TGntData* toRole = Grant("T", "R1");
  ASSERT_NE(toRole, nullptr);
  EXPECT_EQ(toRole->GntUserType, TDbObject::dboRole);
  EXPECT_EQ(toRole->CmpGrantType, TCmpObjType::coRoleGrant);
  EXPECT_TRUE(Uses(toRole, model.GetRole("R1")));

  TGntData* role = Grant("R1", "U1");
  ASSERT_NE(role, nullptr);
  // Membership is stored as a grant whose object is the role itself. It has no privileges, so an
  // empty set here is valid and does not mean a failed parse.
  EXPECT_EQ(role->GntObjType, TDbObject::dboRole);
  EXPECT_TRUE(role->Privilege.Empty());
  EXPECT_EQ(role->CmpGrantType, TCmpObjType::coUserGrant);
  // A grantee that no word names takes its kind from the model after linking.
  EXPECT_EQ(Grant("R1", "R2")->CmpGrantType, TCmpObjType::coUserGrant);
  // P was named without PROCEDURE and is found in the model as one, which makes this an object
  // grant. R2 in the check before was never created, so it counts as a user.
  EXPECT_EQ(Grant("T", "P")->CmpGrantType, TCmpObjType::coObjGrant);
  EXPECT_EQ(Grant("R1", "U5")->Option, 1);

  // A column list is a grant of its own; every grantee of a list gets one.
  for (const std::string user : {"U3", "U4"}) {
    SCOPED_TRACE(user);
    // The two statements' worth of rights in GRANT SELECT, UPDATE (A, B) give each grantee two
    // grants: select on the whole table without columns, and update on A and B. Kept in one grant,
    // the columns would seem to limit the select too.
    int found = 0;
    for (TGntData* g : Grants()) {
      if (g->User != user) continue;
      ++found;
      if (g->Flds.empty()) {
        EXPECT_EQ(g->Privilege, TGrantPrivilegeSet{gntSelect});
      } else {
        EXPECT_EQ(g->Privilege, TGrantPrivilegeSet{gntUpdate});
        EXPECT_EQ(g->Flds, (std::vector<std::string>{"A", "B"}));
      }
    }
    EXPECT_EQ(found, 2);
  }
  // The second grantee is written as USER U4. The comma and the word USER must not turn U3 into an
  // object or USER into a name.
  EXPECT_EQ(Grant("U3", "U3"), nullptr);
  EXPECT_EQ(Grant("T", "U4")->CmpGrantType, TCmpObjType::coUserGrant);

  TGntData* usage = Grant("S", "R1");
  ASSERT_NE(usage, nullptr);
  EXPECT_EQ(usage->Privilege, TGrantPrivilegeSet{gntUsageOn});
  // S is not in the model, so its kind comes from the word SEQUENCE, which means the same as
  // GENERATOR.
  EXPECT_EQ(usage->GntObjType, TDbObject::dboGenerator);
  EXPECT_EQ(usage->GntUserType, TDbObject::dboRole);
}

TEST_F(IbRoutinesTest, GrantsOfOneObjectAndGranteeMerge) {
  // The first two grants agree in object, grantee and option and join into one. The third carries
  // the grant option and must stay apart, since merging it would lose the option or extend it to
  // select and insert.
  Parse("GRANT SELECT ON T TO U;\nGRANT INSERT ON T TO U;\nGRANT DELETE ON T TO U WITH GRANT OPTION;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(model.Gnt.Count(), 2);
  for (TGntData* g : Grants())
    EXPECT_EQ(g->Privilege, (g->Option == 1 ? TGrantPrivilegeSet{gntDelete} : TGrantPrivilegeSet{gntSelect, gntInsert}));
}

TEST_F(IbRoutinesTest, GrantErrorsAndIBExpertObjects) {
  Parse("GRANT SELECT ON T TO U WITH SOME OPTION;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Must be: with GRANT/ADMIN option"});
  // Drops whatever the faulty grant left behind, so that the count below concerns the second
  // script alone.
  model.Clear();
  // The option must be set before Parse: the grant on RUZ$LOG is passed over while reading and not
  // removed by a later link. LOG shows that the rest of the name alone is not enough to be
  // ignored.
  model.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = true;
  Parse("GRANT SELECT ON RUZ$LOG TO U;\nGRANT SELECT ON LOG TO U;\n");
  ASSERT_EQ(model.Gnt.Count(), 1);
  EXPECT_EQ(Grants()[0]->GntObjName, "LOG");
}

TEST_F(IbRoutinesTest, CreateRoleAndRevoke) {
  Parse("CREATE ROLE R;\nREVOKE SELECT ON T FROM U;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TRolData* r = model.GetRole("R");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->UserType, TUserType::usrRol);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Text, "CREATE ROLE R");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboRole);
  EXPECT_EQ(reports[1].Text, "REVOKE SELECT ON T FROM U");
  // A revoke is reported as the drop of a grant. T and U are unknown to the model here, and that
  // is no error.
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboGrant);
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbDrop);
}

// ---- drops -----------------------------------------------------------------------------------------

TEST_F(IbRoutinesTest, DropsAreReportedAndADroppedTableLeavesTheModel) {
  struct TCase {
    TIBSQLServerVersionType Version;
    // Serves both as the statement in the script, where ";" is added, and as the text expected in
    // the report, which has no terminator.
    std::string Text;
    // The kind reported and not the word in the statement: SEQUENCE gives dboGenerator, PACKAGE
    // BODY gives dboPackage, and FUNCTION gives dboProcedure, while EXTERNAL FUNCTION gives
    // dboFunction.
    TDbObject Kind;
    std::string Name;
  };
  const TCase cases[] = {
      {st_Firebird_25, "DROP TABLE T", TDbObject::dboTable, "T"},
      {st_Firebird_25, "DROP DOMAIN D", TDbObject::dboDomain, "D"},
      {st_Firebird_30, "DROP DOMAIN D", TDbObject::dboDomain, "D"},
      {st_Firebird_40, "DROP DOMAIN D", TDbObject::dboDomain, "D"},
      {st_Firebird_30, "DROP EXCEPTION E", TDbObject::dboException, "E"},
      {st_Firebird_40, "DROP GENERATOR G", TDbObject::dboGenerator, "G"},
      {st_Firebird_30, "DROP SEQUENCE G", TDbObject::dboGenerator, "G"},
      {st_Firebird_25, "DROP EXTERNAL FUNCTION F", TDbObject::dboFunction, "F"},
      {st_Firebird_30, "DROP ROLE R", TDbObject::dboRole, "R"},
      {st_Firebird_25, "DROP TRIGGER TR", TDbObject::dboTrigger, "TR"},
      {st_Firebird_25, "DROP INDEX IX", TDbObject::dboIndex, "IX"},
      {st_Firebird_25, "DROP VIEW V", TDbObject::dboView, "V"},
      {st_Firebird_25, "DROP PROCEDURE P", TDbObject::dboProcedure, "P"},
      {st_Firebird_30, "DROP FUNCTION F", TDbObject::dboProcedure, "F"},
      {st_Firebird_30, "DROP PACKAGE PK", TDbObject::dboPackage, "PK"},
      {st_Firebird_30, "DROP PACKAGE BODY PK", TDbObject::dboPackage, "PK"},
      {st_Firebird_30, "DROP COLLATION C", TDbObject::dboCollation, "C"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    model.Clear();
    reports.clear();
    SetVersion(c.Version);
    // T and D are created in each case, which puts the drop at index 2 of three reports. Most of
    // the other names dropped do not exist in the model; their drops are reported without an
    // error.
    Parse("CREATE TABLE T (A INTEGER);\nCREATE DOMAIN D AS INTEGER;\n" + c.Text + ";\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].Text, c.Text);
    EXPECT_EQ(reports[2].Typ, TStatType::stStatement);
    EXPECT_EQ(reports[2].ObjType, c.Kind);
    EXPECT_EQ(reports[2].ObjName, c.Name);
    EXPECT_EQ(reports[2].Operation, TDbOperation::odbDrop);
    // A table the script drops is gone from the model (made again, it takes
    // its second definition).
    if (c.Kind == TDbObject::dboTable)
      EXPECT_EQ(model.GetTable("T"), nullptr);
    else
      EXPECT_NE(model.GetTable("T"), nullptr);
    // This also holds for the DROP DOMAIN D cases. Such a drop is passed on to whoever runs the
    // script, but the domain stays in the model; code that relies on a dropped object being gone
    // can do so for tables only.
    EXPECT_NE(model.GetDomain("D"), nullptr);
  }
}

TEST_F(IbRoutinesTest, UnknownDrops) {
  Parse("DROP WIDGET F;\n");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0], "Unknown DROP statement");
  ASSERT_GE(reports.size(), 1u);
  // The statement is reported in spite of the error, with the name that was read and an unknown
  // kind.
  EXPECT_EQ(reports[0].ObjName, "F");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboUnknown);
}

// ---- descriptions ----------------------------------------------------------------------------

TEST_F(IbRoutinesTest, CommentOnSetsAndClearsDescriptions) {
  for (const auto version : {st_Firebird_25, st_Firebird_30, st_Firebird_40}) {
    model.Clear();
    SetVersion(version);
    // T first gets a description and then IS NULL, which must leave it empty. The comment on the
    // view MISSING has no target and is passed over without an error.
    Parse(
        "CREATE TABLE T (C INTEGER);\n"
        "CREATE VIEW V (VC) AS SELECT C FROM T;\n"
        "CREATE DOMAIN D AS INTEGER;\n"
        "CREATE EXCEPTION E 'boom';\n"
        "CREATE GENERATOR G;\n"
        "CREATE INDEX IX ON T (C);\n"
        "CREATE ROLE R;\n"
        "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
        "COMMENT ON COLUMN T.C IS 'x';\n"
        "COMMENT ON COLUMN V.VC IS 'view column';\n"
        "COMMENT ON TABLE T IS 'table';\n"
        "COMMENT ON TABLE T IS NULL;\n"
        "COMMENT ON DOMAIN D IS 'domain';\n"
        "COMMENT ON EXCEPTION E IS 'exception';\n"
        "COMMENT ON GENERATOR G IS 'generator';\n"
        "COMMENT ON INDEX IX IS 'index';\n"
        "COMMENT ON ROLE R IS 'role';\n"
        "COMMENT ON EXTERNAL FUNCTION F IS 'udf';\n"
        "COMMENT ON VIEW MISSING IS 'nothing';\n"
        "COMMENT ON DATABASE IS 'the database';\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_EQ(model.GetTableField("T", "C")->Description(), "x");
    // The column goes by the name in the view's header, VC, and not by C, which the query reads.
    EXPECT_EQ(model.GetViewField("V", "VC")->Description(), "view column");
    EXPECT_EQ(model.GetTable("T")->Description(), "");
    EXPECT_EQ(model.GetDomain("D")->Description(), "domain");
    EXPECT_EQ(model.GetException("E")->Description(), "exception");
    EXPECT_EQ(model.GetGenerator("G")->Description(), "generator");
    EXPECT_EQ(model.GetIndex("IX")->Description(), "index");
    EXPECT_EQ(model.GetRole("R")->Description(), "role");
    EXPECT_EQ(model.GetFunction("F")->Description(), "udf");
    // A database comment has no object to stand on, so the text is kept by the model itself.
    EXPECT_EQ(model.DBDescription, "the database");
  }
  // COMMENT ON is reported as a statement that runs its own text (an
  // executor loading the script runs it); it is no description statement.
  for (const TReport& r : reports)
    if (r.Text.starts_with("COMMENT")) {
      EXPECT_EQ(r.Typ, TStatType::stStatement) << r.Text;
      EXPECT_EQ(r.Operation, TDbOperation::odbDescription) << r.Text;
    }
}

TEST_F(IbRoutinesTest, CommentErrors) {
  Parse("COMMENT ON SHADOW S IS 'x';\nCOMMENT ON TABLE T IS 5;\n");
  // The first error belongs to SHADOW, a kind the statement does not know, and the last to the
  // number 5 where a string or NULL must stand. More errors may lie between them, so the count is
  // only a lower limit.
  ASSERT_GE(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "Unknown Comment-statement");
  EXPECT_EQ(Errors().back(), "Invalid comment text");
}

TEST_F(IbRoutinesTest, DescribeSetsDescriptionsAndReports) {
  Parse(
      "CREATE TABLE T (C INTEGER);\n"
      "CREATE VIEW V (VC) AS SELECT C FROM T;\n"
      "CREATE ROLE R;\n"
      "CREATE DOMAIN D AS INTEGER;\n"
      "DESCRIBE FIELD C TABLE T 'x';\n"
      "DESCRIBE FIELD VC VIEW V 'vx';\n"
      "DESCRIBE ROLE R 'role';\n"
      "DESCRIBE DOMAIN D 'domain';\n"
      "DESCRIBE TABLE MISSING 'nothing';\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(model.GetTableField("T", "C")->Description(), "x");
  EXPECT_EQ(model.GetViewField("V", "VC")->Description(), "vx");
  EXPECT_EQ(model.GetRole("R")->Description(), "role");
  EXPECT_EQ(model.GetDomain("D")->Description(), "domain");
  // Each of the nine statements is reported, including the DESCRIBE of a table that does not
  // exist. The four CREATEs take the indexes 0 to 3, so the first DESCRIBE is at 4.
  ASSERT_EQ(reports.size(), 9u);
  const TReport& field = reports[4];
  EXPECT_EQ(field.Text, "DESCRIBE FIELD C TABLE T 'x'");
  EXPECT_EQ(field.Typ, TStatType::stDescription);
  EXPECT_EQ(field.ObjName, "C");
  EXPECT_EQ(field.ObjType, TDbObject::dboField);
  EXPECT_EQ(field.Operation, TDbOperation::odbDescription);
  EXPECT_EQ(field.OwnName, "T");
  EXPECT_EQ(reports[6].ObjType, TDbObject::dboRole);
  EXPECT_EQ(reports[6].OwnName, "");
  EXPECT_EQ(reports[8].ObjName, "MISSING");
}

TEST_F(IbRoutinesTest, DescribeGivesTheStatementItsDescription) {
  // Makes the OnAddStatement handler hand its statement to the parser, which then sets the
  // description on it. P is not in the model, so this does not depend on the object being found.
  returnStatement = true;
  Parse("DESCRIBE PROCEDURE P 'text';\n");
  EXPECT_EQ(statement->Description(), "text");
}

TEST_F(IbRoutinesTest, DescribeErrors) {
  // A field needs TABLE or VIEW with a name after it to be found. Without that the statement is an
  // error, yet it is still reported as one about a field.
  Parse("DESCRIBE FIELD C 'x';\nDESCRIBE SHADOW S 'x';\n");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0], "Unknown DESCRIBE statement.");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboField);
}

// ---- linking ---------------------------------------------------------------------------------------

TEST_F(IbRoutinesTest, IndexOfAKeyGivesWayToTheKey) {
  // PK_T exists as an index and as a key on the same column A. UQ_B exists as both too, but the
  // index is on A and the key on B, so the shared name alone must not remove it.
  Parse(
      "CREATE TABLE T (A INTEGER NOT NULL, B INTEGER);\n"
      "CREATE UNIQUE INDEX PK_T ON T (A);\n"
      "CREATE INDEX UQ_B ON T (A);\n"
      "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A);\n"
      "ALTER TABLE T ADD CONSTRAINT UQ_B UNIQUE (B);\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Parsing keeps both indexes, since a key may come later in the script than its index. The
  // choice is made in Link_Depend.
  ASSERT_EQ(model.Idx.Count(), 2);
  // Leaves only what linking logs, so that the single line expected below can be compared as a
  // whole.
  logged.clear();
  parser.Link_Depend();
  // The index on other columns than its namesake key stays.
  ASSERT_EQ(model.Idx.Count(), 1);
  EXPECT_NE(model.GetIndex("UQ_B"), nullptr);
  EXPECT_NE(model.GetConstraint("PK_T"), nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0],
            "Remove index: CREATE UNIQUE INDEX PK_T ON T(A)\r\n"
            "for constraint: ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)");
}

TEST_F(IbRoutinesTest, IndexOfAKeyGivesWayHoweverBothCameIntoTheModel) {
  // The index of a key's name and columns goes whichever way the two were
  // filed: read in one script or in two, or filed by the model itself, the
  // key linked before the index came. Indexes of names of their own stay.
  const std::string table = "CREATE TABLE T (A INTEGER NOT NULL, B INTEGER);\n";
  const std::string key = "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A);\n";
  const std::string index = "CREATE UNIQUE INDEX PK_T ON T (A);\n";
  const std::string own = "CREATE INDEX IX_T ON T (B);\nCREATE INDEX IX_U ON T (A, B);\n";
  // Files the key without parsing any text. The column is given by name with a null object, so
  // whatever compares it with the index has to go by the name. The model takes over ownership.
  auto fileKey = [](TObjs& aModel) {
    auto ctr = std::make_unique<TCtrData>(&aModel);
    ctr->SetObjName("PK_T");
    ctr->SetTblName("T");
    ctr->SetctType(TConstraintType::ctPKey);
    ctr->Flds.Add("A", nullptr);
    aModel.AddObj(std::move(ctr));
  };
  // The counterpart for the index, with the same name, table and column as the key, so that the
  // two clash when the model is linked.
  auto fileIndex = [](TObjs& aModel) {
    auto idx = std::make_unique<TIdxData>(&aModel);
    idx->SetObjName("PK_T");
    idx->TblName = "T";
    idx->Flds.Add("A", nullptr);
    aModel.AddObj(std::move(idx));
  };
  struct TCase {
    const char* Name;
    // Scripts read one after the other; the model is linked after each
    // part of them, and aFile files an object into it before the last link.
    std::vector<std::vector<std::string>> Parts;
    // Empty, from nullptr, in the cases that read everything from scripts; the loop tests it
    // before calling it.
    std::function<void(TObjs&)> File;
    // The number of indexes that the last link must remove: 0 when the script has no index named
    // after the key, else 1.
    std::size_t Removed;
  };
  const TCase cases[] = {
      {"names of their own", {{table + key + own}}, nullptr, 0},
      {"one script", {{table + index + own + key}}, nullptr, 1},
      {"two scripts", {{table + key, index + own}}, nullptr, 1},
      {"key filed by the model", {{table + index + own}}, fileKey, 1},
      {"index filed by the model", {{table + own + key}}, fileIndex, 1},
      {"key linked before the index came", {{table + key + own}, {index}}, nullptr, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    model.Clear();
    for (std::size_t part = 0; part < c.Parts.size(); ++part) {
      for (const std::string& script : c.Parts[part]) Parse(script);
      // Objects are filed after the scripts of the last part and before its link, so the table
      // they name is already there.
      if (c.File && part + 1 == c.Parts.size()) c.File(model);
      // Clearing before each link means that the count below covers the last one alone. In the
      // case where the key was linked first, the removal must thus happen in the second link,
      // after the index came.
      logged.clear();
      parser.Link_Depend();
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    std::vector<std::string> indexes;
    for (const auto& e : std::as_const(model.Idx)) indexes.push_back(e.Obj->ObjName());
    // The same two indexes remain in each case, in the order of the script, whether or not PK_T
    // was ever an index.
    EXPECT_EQ(indexes, (std::vector<std::string>{"IX_T", "IX_U"}));
    EXPECT_NE(model.GetConstraint("PK_T"), nullptr);
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& aLine) { return aLine.starts_with("Remove index: "); }),
              static_cast<std::ptrdiff_t>(c.Removed));
  }
}

TEST_F(IbRoutinesTest, KeysIndexesAndForeignKeysOfManyTablesLinkOnceEachInOrder) {
  // Enough tables for the link passes to read ahead of the object they
  // link. Each table has a key read inside CREATE TABLE, an index of the
  // key's name (which gives way to the key) and one of its own, and a
  // foreign key to the table before it; the first refers to itself, and so
  // does a second key on the same column. The constraints hold their tables
  // from the parse already.
  constexpr int kTables = 40;
  auto table = [](int i) { return "T" + std::to_string(i); };
  std::string script;
  for (int i = 0; i < kTables; ++i) {
    const std::string t = table(i);
    script += "CREATE TABLE " + t + " (ID INTEGER NOT NULL, P INTEGER, CONSTRAINT PK_" + t + " PRIMARY KEY (ID));\n";
    script += "CREATE UNIQUE INDEX PK_" + t + " ON " + t + " (ID);\n";
    script += "CREATE INDEX IX_" + t + " ON " + t + " (P, ID);\n";
    // T5 refers to T4, for example, while T0 has no table before it and refers to itself.
    script += "ALTER TABLE " + t + " ADD CONSTRAINT FK_" + t + " FOREIGN KEY (P) REFERENCES " + table(i > 0 ? i - 1 : 0) +
              " (ID);\n";
  }
  script += "ALTER TABLE T0 ADD CONSTRAINT FK_SELF FOREIGN KEY (ID) REFERENCES T0 (ID);\n";
  Parse(script);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  parser.Link_Depend();
  // The script creates 80 indexes, two for each table; the 40 named after a key are gone after
  // linking.
  ASSERT_EQ(model.Idx.Count(), kTables);

  // Returns the used objects in the order in which they were linked, so comparing it with a list
  // checks the order as well as the contents and shows up a link made twice.
  auto uses = [](const TDbObj* aObj) {
    std::vector<const TDbObj*> r;
    for (const auto& e : aObj->UseOf()) r.push_back(e.Obj->Obj.get());
    return r;
  };
  // Counts how often aUser appears among the users of aObj. The comparison yields a bool, which is
  // added as 0 or 1, so a link recorded twice gives 2 and fails the check.
  auto usedBy = [](const TDbObj* aObj, const TDbObj* aUser) {
    int n = 0;
    for (const auto& e : aObj->UseIn()) n += e.Obj->Obj.get() == aUser;
    return n;
  };
  auto column = [this](const std::string& aTable, const char* aName) { return model.GetTableField(aTable, aName); };
  for (int i = 0; i < kTables; ++i) {
    const std::string t = table(i), ref = table(i > 0 ? i - 1 : 0);
    struct TCase {
      const TDbObj* Obj;
      // The objects expected in link order. For an index that is the table and then the columns as
      // the index lists them: P before ID for IX_, although the table declares ID first.
      std::vector<const TDbObj*> Uses;
    };
    const TCase cases[] = {
        {model.GetIndex("IX_" + t), {model.GetTable(t), column(t, "P"), column(t, "ID")}},
        {model.GetConstraint("PK_" + t), {model.GetTable(t), column(t, "ID")}},
        // The parse linked the table and the referenced table (one link
        // where they are one); the link phase adds the columns and the key.
        {model.GetConstraint("FK_" + t),
         i > 0 ? std::vector<const TDbObj*>{model.GetTable(t), model.GetTable(ref), column(t, "P"), column(ref, "ID"),
                                            model.GetConstraint("PK_" + ref)}
               : std::vector<const TDbObj*>{model.GetTable(t), column(t, "P"), column(t, "ID"),
                                            model.GetConstraint("PK_" + t)}},
    };
    EXPECT_EQ(model.GetIndex("PK_" + t), nullptr) << t;
    for (const TCase& c : cases) {
      ASSERT_NE(c.Obj, nullptr) << t;
      EXPECT_EQ(uses(c.Obj), c.Uses) << c.Obj->ObjName();
      // Each link is held at both of its ends, once.
      for (const TDbObj* used : c.Uses) EXPECT_EQ(usedBy(used, c.Obj), 1) << c.Obj->ObjName();
    }
  }
  // A key of the same column on both sides links that column once.
  EXPECT_EQ(uses(model.GetConstraint("FK_SELF")),
            (std::vector<const TDbObj*>{model.GetTable("T0"), column("T0", "ID"), model.GetConstraint("PK_T0")}));
}

TEST_F(IbRoutinesTest, ColumnsAndViewsDependOnTheirDomains) {
  Parse(
      "CREATE DOMAIN D_AMOUNT AS NUMERIC(15,2);\n"
      "CREATE TABLE T (ID INTEGER, AMOUNT D_AMOUNT);\n"
      "ALTER TABLE T ADD LATER D_AMOUNT;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Views whose queries read one column each, linked as a body reader
  // links a column it reads.
  auto view = [this](const std::string& aName, const std::string& aColumn) {
    auto v = std::make_unique<TViwData>(&model);
    v->SetObjName(aName);
    TViwData* filed = model.AddObj(std::move(v));
    model.LinkDepend(filed, model.GetTable("T"), aColumn);
    return filed;
  };
  TViwData* v = view("V", "AMOUNT");
  TViwData* w = view("W", "ID");
  // Linking comes after both views are filed, because the step from a view through its column to
  // the column's domain is made here.
  parser.Link_Depend();
  TDmnData* d = model.GetDomain("D_AMOUNT");
  EXPECT_TRUE(Uses(model.GetTableField("T", "AMOUNT"), d));
  EXPECT_TRUE(Uses(model.GetTableField("T", "LATER"), d));
  EXPECT_FALSE(Uses(model.GetTableField("T", "ID"), d));
  // V reads AMOUNT, whose type is D_AMOUNT, and so depends on the domain too. W reads ID, a plain
  // INTEGER, and must not depend on it merely because it uses the same table.
  EXPECT_TRUE(Uses(v, d));
  EXPECT_FALSE(Uses(w, d));
}

// ---- whole scripts -----------------------------------------------------------------------------

class IbPersonnelScriptTest : public IbRoutinesTest {
 protected:
  // Parses a script from the test data directory, which comes in as the macro SORVANE_TEST_DATA.
  // Unlike Parse it writes no file, so the script is read with the line ends it has on disk.
  void ParseData(const std::string& aName) {
    const std::string file = std::string(SORVANE_TEST_DATA) + "/" + aName;
    parser.SetScriptFileName(file);
    parser.ParseFile(file, &model);
  }
};

TEST_F(IbPersonnelScriptTest, ScriptWithSetTermBlocks) {
  SetVersion(st_Firebird_25);
  // Replaces the dialect 3 that SetUp chose, and must do so before the script is read.
  model.IBServerOptions().SQLDialect = 1;
  ParseData("ib_employee_setterm.sql");
  EXPECT_EQ(announced, std::vector<std::string>{});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  parser.Link_Depend();
  // Errors are checked after the parse and again after linking, so a failure shows which of the
  // two phases caused it.
  EXPECT_EQ(Errors(), std::vector<std::string>{});

  EXPECT_EQ(model.Dmn.Count(), 15);
  EXPECT_EQ(model.Tbl.Count(), 9);
  EXPECT_EQ(model.Gnr.Count(), 2);
  EXPECT_EQ(model.Exc.Count(), 5);
  EXPECT_EQ(model.Viw.Count(), 1);
  EXPECT_EQ(model.Trg.Count(), 4);
  EXPECT_EQ(model.Prc.Count(), 9);
  EXPECT_EQ(model.Gnt.Count(), 19);

  TTrgData* setEmpNo = model.GetTrigger("SET_EMP_NO");
  ASSERT_NE(setEmpNo, nullptr);
  EXPECT_EQ(setEmpNo->OwnName(), "EMPLOYEE");
  EXPECT_EQ(setEmpNo->Typ, 1);
  EXPECT_TRUE(setEmpNo->Body().starts_with("AS\r\nBEGIN")) << setEmpNo->Body();
  EXPECT_TRUE(setEmpNo->Body().ends_with("END")) << setEmpNo->Body();
  // An AFTER UPDATE trigger, 1 + 2*2 = 5 less one; the next is AFTER INSERT, 1 + 1*2 = 3 less one.
  EXPECT_EQ(model.GetTrigger("SAVE_SALARY_CHANGE")->Typ, 4);
  EXPECT_EQ(model.GetTrigger("POST_NEW_ORDER")->Typ, 2);

  TPrcData* mail = model.GetProcedure("MAIL_LABEL");
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->Params.Count(), 1);
  EXPECT_EQ(mail->Returns.Count(), 6);
  // The local declarations belong to the body, which begins right after AS.
  EXPECT_TRUE(mail->Body().starts_with("DECLARE VARIABLE customer VARCHAR(25);")) << mail->Body();
  EXPECT_TRUE(mail->Body().ends_with("SUSPEND;\r\nEND")) << mail->Body();
  EXPECT_EQ(model.GetProcedure("SUB_TOT_BUDGET")->Returns.Count(), 4);
  EXPECT_EQ(model.GetProcedure("ORG_CHART")->Params.Count(), 0);

  TGntData* country = Grant("COUNTRY", "PUBLIC");
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(country->Privilege.Size(), 5u);
  EXPECT_EQ(country->Option, 1);
  EXPECT_EQ(country->CmpGrantType, TCmpObjType::coUserGrant);
  EXPECT_EQ(Grant("PHONE_LIST", "PUBLIC")->GntObjType, TDbObject::dboView);
  EXPECT_EQ(Grant("SHIP_ORDER", "PUBLIC")->GntObjType, TDbObject::dboProcedure);

  EXPECT_EQ(model.GetTable("EMPLOYEE")->Description(), "Everyone on the payroll");
  EXPECT_EQ(model.GetTableField("EMPLOYEE", "FULL_NAME")->Description(), "Last name, first name");
  EXPECT_EQ(model.GetProcParam("SHIP_ORDER", "PO_NUM")->Description(), "Purchase order to ship");

  // Every routine and trigger statement was reported once, in script order.
  std::vector<std::string> routines;
  // DESCRIBE statements about routines carry stDescription and fall out of the list, leaving the
  // statements that define a procedure or trigger.
  for (const TReport& r : reports)
    if (r.Typ == TStatType::stStatement &&
        (r.ObjType == TDbObject::dboProcedure || r.ObjType == TDbObject::dboTrigger))
      routines.push_back(r.ObjName);
  EXPECT_EQ(routines, (std::vector<std::string>{"SET_EMP_NO", "SAVE_SALARY_CHANGE", "SET_CUST_NO", "POST_NEW_ORDER",
                                                "GET_EMP_PROJ", "ADD_EMP_PROJ", "SUB_TOT_BUDGET", "DELETE_EMPLOYEE",
                                                "DEPT_BUDGET", "ORG_CHART", "MAIL_LABEL", "SHIP_ORDER",
                                                "SHOW_LANGS"}));
}

TEST_F(IbPersonnelScriptTest, OrderSchemaRoutinesGrantsAndDescriptions) {
  SetVersion(st_Firebird_30);
  ParseData("ib_orders_schema.sql");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  parser.Link_Depend();

  TPrcData* total = model.GetProcedure("P_ORDER_TOTAL");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->Body(), "BEGIN\r\n  TOTAL = 0;\r\n  SUSPEND;\r\nEND");
  // Two statements of the script concern this procedure, a create and a later alter. The body
  // compared above is what the model holds after both.
  std::vector<TDbOperation> totalOps;
  for (const TReport& r : reports)
    if (r.ObjName == "P_ORDER_TOTAL") totalOps.push_back(r.Operation);
  EXPECT_EQ(totalOps, (std::vector<TDbOperation>{TDbOperation::odbCreate, TDbOperation::odbAlter}));
  EXPECT_TRUE(model.GetProcedure("F_NET")->Func);
  EXPECT_EQ(model.GetTrigger("TR_CUSTOMER_BI")->OwnName(), "CUSTOMER");
  EXPECT_EQ(model.GetTrigger("TR_CUSTOMER_BI")->Typ, 1);
  EXPECT_EQ(model.GetTrigger("TR_ORDERS_BU")->Typ, 3);
  EXPECT_EQ(model.GetTrigger("TR_LOG_CONNECT")->OwnName(), "DATABASE");
  TUdfData* strlen = model.GetFunction("STRLEN");
  ASSERT_NE(strlen, nullptr);
  EXPECT_EQ(strlen->EntryPoint, "IB_UDF_strlen");
  EXPECT_EQ(strlen->RtnFld->FieldType, TDBFieldType::iftInteger);

  ASSERT_NE(model.GetRole("R_SALES"), nullptr);
  ASSERT_EQ(model.Gnt.Count(), 4);
  EXPECT_EQ(Grant("ORDERS", "R_SALES")->CmpGrantType, TCmpObjType::coRoleGrant);
  EXPECT_EQ(Grant("CUSTOMER", "CLERK")->CmpGrantType, TCmpObjType::coUserGrant);
  EXPECT_EQ(Grant("CUSTOMER", "CLERK")->Option, 1);
  EXPECT_EQ(Grant("R_SALES", "CLERK")->GntObjType, TDbObject::dboRole);
  EXPECT_EQ(Grant("P_ORDER_TOTAL", "R_SALES")->GntObjType, TDbObject::dboProcedure);
  EXPECT_EQ(model.GetTable("CUSTOMER")->Description(), "Customers of the shop");
  EXPECT_EQ(model.GetTableField("CUSTOMER", "EMAIL")->Description(), "Primary contact address");
}

TEST_F(IbPersonnelScriptTest, Firebird3ScriptWithoutSetTerm) {
  SetVersion(st_Firebird_30);
  ParseData("ib_employee_fb3.sql");
  EXPECT_EQ(announced, std::vector<std::string>{});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  parser.Link_Depend();
  EXPECT_EQ(Errors(), std::vector<std::string>{});

  EXPECT_EQ(model.Tbl.Count(), 4);
  EXPECT_EQ(model.Trg.Count(), 4);
  EXPECT_EQ(model.Prc.Count(), 3);
  EXPECT_EQ(model.Pkg.Count(), 1);
  EXPECT_EQ(model.Rol.Count(), 2);
  // The hand-made index of the primary key gave way to the key.
  EXPECT_EQ(model.GetIndex("PK_STAFF"), nullptr);
  EXPECT_NE(model.GetIndex("IX_STAFF_NAME"), nullptr);

  TTrgData* sheet = model.GetTrigger("TIMESHEET_BI");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->OwnName(), "TIMESHEET");
  EXPECT_EQ(sheet->Typ, 17);
  TTrgData* log = model.GetTrigger("STAFF_AIUD");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->Typ, 114);
  EXPECT_EQ(log->Position, 10);
  // The state comes from a statement far from the trigger's CREATE, so it also shows that ALTER
  // found the existing trigger and did not add a fifth.
  EXPECT_FALSE(log->Active);           // ALTER TRIGGER ... INACTIVE at the end
  EXPECT_EQ(log->OwnName(), "STAFF");  // and still the table's trigger
  EXPECT_EQ(model.GetTrigger("LOG_CONNECT")->OwnName(), "DATABASE");
  EXPECT_EQ(model.GetTrigger("LOG_CONNECT")->EventType, "CONNECT");

  TPrcData* pay = model.GetProcedure("F_PAY");
  ASSERT_NE(pay, nullptr);
  EXPECT_TRUE(pay->Func);
  EXPECT_TRUE(pay->Returns[0]->FncDeterministic);
  // The default is stored as text even for a number.
  EXPECT_EQ(pay->Params[1]->DefValue(), "10");
  EXPECT_EQ(model.GetProcedure("P_STAFF_HOURS")->Returns.Count(), 3);
  TPkgData* payroll = model.GetPackage("PK_PAYROLL");
  ASSERT_NE(payroll, nullptr);
  EXPECT_FALSE(payroll->HeaderBody.empty());
  EXPECT_TRUE(payroll->Body().ends_with("END")) << payroll->Body();

  EXPECT_EQ(Grant("TIMESHEET", "R_CLERK")->Privilege.Size(), 3u);
  EXPECT_EQ(Grant("TIMESHEET", "R_CLERK")->CmpGrantType, TCmpObjType::coRoleGrant);
  EXPECT_NE(Grant("STAFF", "R_MANAGER"), nullptr);
  EXPECT_EQ(Grant("TEAM", "R_MANAGER")->Option, 1);
  // Grants call a PSQL function dboFunction, although the function itself is filed with the
  // procedures and its CREATE is reported as dboProcedure. Code that matches grants to routines
  // has to allow for both.
  EXPECT_EQ(Grant("F_PAY", "P_STAFF_HOURS")->GntObjType, TDbObject::dboFunction);
  EXPECT_EQ(Grant("PK_PAYROLL", "PAYROLL_SVC")->GntObjType, TDbObject::dboPackage);
  EXPECT_EQ(Grant("SEQ_STAFF", "STAFF_BI")->GntUserType, TDbObject::dboTrigger);
  // R_MANAGER is a role of the model, so a role granted to it is a role grant. In the test of
  // grant forms R2 was not in the model, and the same kind of statement gave a user grant.
  EXPECT_EQ(Grant("R_CLERK", "R_MANAGER")->CmpGrantType, TCmpObjType::coRoleGrant);
  EXPECT_EQ(Grant("R_MANAGER", "ALICE")->Option, 1);

  EXPECT_EQ(model.GetDomain("D_HOURS")->Description(), "Hours of one day");
  EXPECT_EQ(model.GetException("E_NO_STAFF")->Description(), "Raised by the staff procedures");
  EXPECT_EQ(model.GetGenerator("SEQ_STAFF")->Description(), "Staff numbers");
  EXPECT_EQ(model.GetTableField("STAFF", "RATE")->Description(), "Pay for one hour");
  EXPECT_EQ(model.GetProcParam("P_STAFF_HOURS", "ASTAFF_ID")->Description(), "The staff member");
  EXPECT_EQ(model.GetTrigger("STAFF_BI")->Description(), "Numbers new staff");
  EXPECT_EQ(model.GetRole("R_CLERK")->Description(), "Books hours");
  EXPECT_EQ(model.GetView("V_WEEK_HOURS")->Description(), "Hours of the last seven days");

  EXPECT_EQ(reports.back().Text, "ALTER TRIGGER STAFF_AIUD INACTIVE");
}

// The metadata script the Firebird 3 interactive tool writes for a database:
// routine headers created empty and given their bodies by ALTER later.
TEST_F(IbPersonnelScriptTest, InteractiveToolExtractOfFirebird3) {
  SetVersion(st_Firebird_30);
  ParseData("ib_isql_extract_fb3.sql");
  EXPECT_EQ(announced, std::vector<std::string>{});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  parser.Link_Depend();

  TPrcData* pay = model.GetProcedure("F_PAY");
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->Body(), "BEGIN\r\n  RETURN AHOURS * ARATE;\r\nEND");
  // The header of F_PAY is created first and its real body comes with an ALTER, so the body
  // checked above must be the one of the second statement.
  std::vector<TDbOperation> payOps;
  for (const TReport& r : reports)
    if (r.ObjName == "F_PAY") payOps.push_back(r.Operation);
  EXPECT_EQ(payOps, (std::vector<TDbOperation>{TDbOperation::odbCreate, TDbOperation::odbAlter}));
  EXPECT_EQ(model.Prc.Count(), 3);
  EXPECT_EQ(model.Trg.Count(), 4);
  EXPECT_FALSE(model.GetTrigger("STAFF_AIUD")->Active);
  EXPECT_EQ(model.GetTrigger("LOG_CONNECT")->EventType, "CONNECT");
  // The start value is kept as text, as it stands in the script.
  EXPECT_EQ(model.GetGenerator("SEQ_SHEET")->StartWith, "100");

  EXPECT_EQ(model.Gnt.Count(), 12);
  // Grant() would return the first grant for STAFF and R_MANAGER, which need not be the one with
  // columns, so the search here also asks for a column list.
  TGntData* rate = nullptr;
  for (TGntData* g : Grants())
    if (g->GntObjName == "STAFF" && g->User == "R_MANAGER" && !g->Flds.empty()) rate = g;
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->Flds, (std::vector<std::string>{"RATE", "TEAM_ID"}));
  EXPECT_EQ(rate->CmpGrantType, TCmpObjType::coRoleGrant);
  EXPECT_EQ(Grant("R_CLERK", "R_MANAGER")->CmpGrantType, TCmpObjType::coRoleGrant);
  EXPECT_EQ(Grant("R_MANAGER", "ALICE")->CmpGrantType, TCmpObjType::coUserGrant);
  EXPECT_EQ(Grant("SEQ_STAFF", "STAFF_BI")->Privilege, TGrantPrivilegeSet{gntUsageOn});

  EXPECT_EQ(model.GetGenerator("SEQ_STAFF")->Description(), "Staff numbers");
  EXPECT_EQ(model.GetProcParam("P_STAFF_HOURS", "ASTAFF_ID")->Description(), "The staff member");
  EXPECT_EQ(model.GetException("E_NO_STAFF")->Description(), "Raised by the staff procedures");
}

}  // namespace
}  // namespace qor
