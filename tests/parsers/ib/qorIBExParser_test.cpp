// InterBase/Firebird body reader: PSQL statements, queries, expressions and
// built-in functions, checked by the dependencies and messages they record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {
namespace {

using enum TIBSQLServerVersionType;
using TUses = std::set<std::string>;

// What an object uses, one text a link: a column as TABLE.COLUMN, any other
// object by its name.
TUses UsesOf(const TDbObj& aObj) {
  // The set folds repeated links into one and drops their order, so tests built on it show which
  // objects are used but not how often or in what sequence.
  TUses uses;
  for (const auto& entry : aObj.UseOf()) {
    const TDbObj* used = entry.Obj->Obj.get();
    // A link may hold no object, and such a link has no name to print, so it is left out rather
    // than dereferenced.
    if (!used) continue;
    // A column is told apart by its runtime type, because its bare name would be ambiguous: T1 and
    // T2 both have ID and A. The name of the owning object is preferred, and the stored owner name
    // serves when the owner pointer is null. Column A of T1 thus becomes "T1.A", while the table
    // itself becomes "T1".
    if (auto* fld = dynamic_cast<const TFldData*>(used))
      uses.insert((fld->OwnObj ? fld->OwnObj->ObjName() : fld->OwnName) + "." + fld->ObjName());
    else
      uses.insert(used->ObjName());
  }
  return uses;
}

// A model of tables, a view, sequences, an exception, indexes, a routine and
// an external function that the bodies below refer to.
class IbExTest : public testing::Test {
 protected:
  // Runs before each test of the fixture and of the one derived from it, on a fresh model and
  // parser, so objects that one test adds are not seen by the next.
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbInterBase);
    SetVersion(st_Firebird_25);
    model.IBServerOptions().SQLDialect = 3;
    // T1 and T2 overlap on purpose. ID and A exist in both, so a bare name shows which source
    // wins, while B is only in T1 and C only in T2, so a wrong scope shows up as a missing or
    // foreign link.
    AddTable("T1", {"ID", "A", "B"});
    AddTable("T2", {"ID", "A", "C"});
    AddTable("ITEMS", {"QTY", "PRICE", "NAME"});
    AddTable("LOG", {"ID", "MSG"});
    // G is the sequence that bodies use on purpose. N shares its name with variables the bodies
    // declare, so a link to N in a result means that a variable was mistaken for a sequence.
    for (const char* name : {"G", "N"}) {
      auto gnr = std::make_unique<TGnrData>(&model, nullptr);
      gnr->SetObjName(name);
      model.AddObj(std::move(gnr));
    }
    auto exc = std::make_unique<TExcData>(&model);
    exc->SetObjName("E1");
    model.AddObj(std::move(exc));
    // These are the indexes that PLAN clauses name. All three belong to T1, yet a query test
    // expects IX1 to be linked when the plan gives it for T2, so the link goes by the index name
    // and not by the table it is on.
    for (const char* name : {"IX1", "IX2", "PK_T"}) {
      auto idx = std::make_unique<TIdxData>(&model);
      idx->SetObjName(name);
      idx->TblName = "T1";
      model.AddObj(std::move(idx));
    }
    // The column X gets the address of the procedure as its owner before the procedure moves into
    // the model. That stays valid, since moving a unique_ptr hands over the object without
    // relocating it. X must exist for the query "SELECT X FROM P1(1)".
    auto p1 = std::make_unique<TPrcData>(&model);
    p1->SetObjName("P1");
    p1->Params.Add("X", std::make_unique<TFldData>(&model, p1.get()));
    model.AddObj(std::move(p1));
    auto udf = std::make_unique<TUdfData>(&model);
    udf->SetObjName("F");
    model.AddObj(std::move(udf));
    // ParseObjBody is given an object but no model, so the parser must know the model before the
    // first stored body is read. ParseScript gets it as an argument instead.
    parser.SetObjs(&model);
    // This keeps the texts handed to the callback apart from the messages the parser stores. The
    // two differ: a run may store several errors, but the callback hears of the first one only.
    parser.OnErrorMessage = [this](TObject*, const std::string& aText) { announced.push_back(aText); };
  }

  // Can be called between two parses of one test. The parser holds the address of this model, so
  // there is no need to build a new parser for another version.
  void SetVersion(TIBSQLServerVersionType v) { model.IBServerOptions().SQLServerVersion = v; }

  // Adds a table whose columns have names but no types, which is enough for resolving names. The
  // result is a plain pointer to an object the model now owns, so it must not be deleted by the
  // caller.
  TTblData* AddTable(const std::string& aName, const std::vector<std::string>& aColumns) {
    auto tbl = std::make_unique<TTblData>(&model);
    tbl->SetObjName(aName);
    for (const std::string& col : aColumns) {
      auto fld = std::make_unique<TFldData>(&model, tbl.get());
      fld->SetObjName(col);
      // The owner is recorded by name as well as by pointer, so UsesOf can still print
      // TABLE.COLUMN for a column that has no owner object.
      fld->OwnName = aName;
      tbl->Flds.Add(col, std::move(fld));
    }
    return model.AddObj(std::move(tbl));
  }

  // An object of the model with a stored text, parsed as a live extractor does.
  template <class T>
  T* Stored(const std::string& aName, const std::string& aBody) {
    // The object is filed in the model first and parsed after that, through the pointer AddObj
    // returns. Errors found in the body are not returned: they end up in the message manager, and
    // the object stays in the model with the links read so far.
    auto obj = std::make_unique<T>(&model);
    obj->SetObjName(aName);
    obj->SetBody(aBody);
    T* filed = model.AddObj(std::move(obj));
    parser.ParseObjBody(filed);
    return filed;
  }
  // The name is fixed as P, and a view is V in the same way. A test that parses several bodies
  // therefore deletes the object from the model before it stores the next one.
  TPrcData* Procedure(const std::string& aBody) { return Stored<TPrcData>("P", aBody); }
  TViwData* View(const std::string& aBody) { return Stored<TViwData>("V", aBody); }
  // Does not go through Stored, because the table has to be set before the body is parsed: NEW.QTY
  // and OLD.QTY name no table themselves and resolve to the one the trigger belongs to.
  TTrgData* Trigger(const std::string& aTable, const std::string& aBody) {
    auto trg = std::make_unique<TTrgData>(&model);
    trg->SetObjName("TR");
    trg->SetOwnName(aTable);
    trg->SetBody(aBody);
    TTrgData* filed = model.AddObj(std::move(trg));
    parser.ParseObjBody(filed);
    return filed;
  }
  // The constraint type and the table must both be set before the parse. The type decides how the
  // object is read, as a primary key handed to ParseObjBody ends in an error, and the table gives
  // bare column names their owner.
  TCtrData* Check(const std::string& aName, const std::string& aTable, const std::string& aBody) {
    auto ctr = std::make_unique<TCtrData>(&model);
    ctr->SetObjName(aName);
    ctr->SetctType(TConstraintType::ctCheck);
    ctr->SetTblName(aTable);
    ctr->SetBody(aBody);
    TCtrData* filed = model.AddObj(std::move(ctr));
    parser.ParseObjBody(filed);
    return filed;
  }

  // Returns the texts of error messages only, in the order they were stored, so other kinds of
  // message do not make a test fail. They add up over several parses until the message manager is
  // cleared.
  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
    return result;
  }

  // The model is declared before the parser because members are destroyed in reverse order: the
  // parser, which holds the model's address, goes first.
  TObjs model;
  TIbExParser parser;
  std::vector<std::string> announced;
};

// The parser compares against named constants while the lexer's word table yields numbers, and
// both must agree. If a number shifted on one side, the parser would take one keyword for another
// without any compile error.
TEST(IbExSymbols, ConstantsMatchTheWordTable) {
  const std::vector<std::pair<std::string, std::uint8_t>> words = {
      {"CURSOR", TIbExParser::syCursor}, {"AND", TIbExParser::syAnd}, {"PERCENT", TIbExParser::syPercent},
      {"VARIABLE", TIbExParser::syVariable}, {"IF", TIbExParser::syIf}, {"WHILE", TIbExParser::syWhile},
      {"WHEN", TIbExParser::syWhen}, {"EXIT", TIbExParser::syExit}, {"POST_EVENT", TIbExParser::syPostEvent},
      {"SUSPEND", TIbExParser::sySuspend}, {"GEN_ID", TIbExParser::syGenId}, {"AVG", TIbExParser::syAvg},
      {"CAST", TIbExParser::syCast}, {"COUNT", TIbExParser::syCount}, {"MAX", TIbExParser::syMax},
      {"MIN", TIbExParser::syMin}, {"SUM", TIbExParser::sySum}, {"UPPER", TIbExParser::syUpper},
      {"THEN", TIbExParser::syThen}, {"ELSE", TIbExParser::syElse}, {"IN", TIbExParser::syIn},
      {"GDSCODE", TIbExParser::syGdsCode}, {"SQLCODE", TIbExParser::sySqlCode}, {"GROUP", TIbExParser::syGroup},
      {"ORDER", TIbExParser::syOrder}, {"ANY", TIbExParser::syAny}, {"DO", TIbExParser::syDo},
      {"DISTINCT", TIbExParser::syDistinct}, {"INNER", TIbExParser::syInner}, {"OUTER", TIbExParser::syOuter},
      {"LEFT", TIbExParser::syLeft}, {"RIGHT", TIbExParser::syRight}, {"FULL", TIbExParser::syFull},
      {"JOIN", TIbExParser::syJoin}, {"WHERE", TIbExParser::syWhere}, {"HAVING", TIbExParser::syHaving},
      {"UNION", TIbExParser::syUnion}, {"LIKE", TIbExParser::syLike}, {"PLAN", TIbExParser::syPlan},
      {"RDB$DB_KEY", TIbExParser::syDbKey}, {"EXISTS", TIbExParser::syExists}, {"BETWEEN", TIbExParser::syBetween},
      {"EXTRACT", TIbExParser::syExtract}, {"STARTING", TIbExParser::syStarting}, {"STARTS", TIbExParser::syStarts},
      {"VALUES", TIbExParser::syValues}, {"RETURNING_VALUES", TIbExParser::syReturningValues},
      {"SORT", TIbExParser::sySort}, {"MERGE", TIbExParser::syMerge}, {"NATURAL", TIbExParser::syNatural},
      {"TIES", TIbExParser::syTies}, {"SOME", TIbExParser::sySome}, {"SINGULAR", TIbExParser::sySingular},
      {"CURRENT", TIbExParser::syCurrent}, {"CONTAINING", TIbExParser::syContaining},
      {"ESCAPE", TIbExParser::syEscape}, {"OPEN", TIbExParser::syOpen}, {"CLOSE", TIbExParser::syClose},
      {"CROSS", TIbExParser::syCross}, {"YEAR", TIbExParser::syYear}, {"YEARDAY", TIbExParser::syYearDay},
      {"FETCH", TIbExParser::syFetch}, {"SIMILAR", TIbExParser::sySimilar}};
  // The loop goes on after a mismatch, and the word is printed with it, so one run lists all the
  // words that have drifted.
  for (const auto& [word, sy] : words) EXPECT_EQ(IBResWordSymbol(word), sy) << word;
}

// ---- PSQL statements -------------------------------------------------------------------------

struct TBodyCase {
  // One body with the server version it is read under and the complete set of links expected. The
  // sets are compared for equality, so a superfluous link fails a case just as a missing one does.
  TIBSQLServerVersionType Version;
  std::string Body;
  TUses Uses;
};

// Each body is stored as procedure P and must parse without errors. The links show how it was
// understood: "BEGIN X = G; END" expects G, because outside a query a bare name that is no
// variable is looked up among the sequences, whereas N declared as a variable expects nothing.
TEST_F(IbExTest, ProcedureStatementsRecordWhatTheyUse) {
  const std::vector<TBodyCase> cases = {
      // A declared variable is no sequence; an undeclared bare name outside
      // every query is one when the model has it.
      {st_Firebird_25, "DECLARE VARIABLE N INTEGER = 0;\nBEGIN\n  N = N + 1;\nEND", {}},
      {st_Firebird_25, "BEGIN X = G; END", {"G"}},
      {st_Firebird_25, "DECLARE X INTEGER = 1 + G; BEGIN END", {"G"}},
      {st_Firebird_25, "BEGIN X = GEN_ID(G, 1); END", {"G"}},
      {st_Firebird_30, "BEGIN X = GEN_ID(G, 1); END", {"G"}},
      {st_Firebird_25, "BEGIN X = NEXT VALUE FOR G; END", {"G"}},
      // The sequence of NEXT VALUE FOR is one inside a query as well.
      {st_Firebird_25, "BEGIN INSERT INTO LOG (ID) VALUES (NEXT VALUE FOR G); END", {"LOG", "LOG.ID", "G"}},
      {st_Firebird_25, "BEGIN EXECUTE PROCEDURE P1 (1, 2) RETURNING_VALUES :X; END", {"P1"}},
      {st_Firebird_25, "BEGIN EXECUTE PROCEDURE P1 1 RETURNING_VALUES (:X, :Y); END", {"P1"}},
      {st_Firebird_25, "BEGIN EXECUTE PROCEDURE NO_SUCH; END", {}},
      // A routine that calls itself is no dependency of its own.
      {st_Firebird_25, "BEGIN EXECUTE PROCEDURE P; END", {}},
      {st_Firebird_25, "BEGIN X = 1; WHEN SQLCODE -803 DO EXIT; END", {}},
      {st_Firebird_25, "BEGIN X = 1; WHEN EXCEPTION E1, GDSCODE 335544665 DO EXIT; END", {"E1"}},
      {st_Firebird_30, "BEGIN X = 1; WHEN EXCEPTION E1 DO EXIT; END", {"E1"}},
      {st_Firebird_25, "BEGIN IF (X > 0) THEN EXCEPTION E1 'too many'; ELSE EXCEPTION; END", {"E1"}},
      {st_Firebird_30, "BEGIN EXCEPTION E1 USING (1, 2); END", {"E1"}},
      {st_Firebird_25, "BEGIN IN AUTONOMOUS TRANSACTION DO INSERT INTO LOG VALUES (1); END", {"LOG"}},
      {st_Firebird_25, "BEGIN SET GENERATOR G TO 5; END", {"G"}},
      {st_Firebird_25, "BEGIN ALTER SEQUENCE G RESTART WITH 5; END", {"G"}},
      {st_Firebird_25, "BEGIN SET STATISTICS INDEX IX1; END", {"IX1"}},
      {st_Firebird_25, "BEGIN F(1, :X); END", {"F"}},
      {st_Firebird_25, "DECLARE C CURSOR FOR (SELECT A FROM T1);\nBEGIN OPEN C; FETCH C INTO :X; CLOSE C; END",
       {"T1", "T1.A"}},
      {st_Firebird_25, "BEGIN FOR SELECT ID, A FROM T1 WHERE B = :X INTO :I, :J AS CURSOR CUR DO SUSPEND; END",
       {"T1", "T1.ID", "T1.A", "T1.B"}},
      {st_Firebird_30, "BEGIN FOR SELECT C FROM T2 INTO :I DO BEGIN SUSPEND; END END", {"T2", "T2.C"}},
      {st_Firebird_25, "BEGIN SELECT COUNT(*) FROM T2 WHERE C = 1 INTO :Y; END", {"T2", "T2.C"}},
      {st_Firebird_25, "BEGIN UPDATE T1 SET A = 1 WHERE B = 2; END", {"T1", "T1.A", "T1.B"}},
      {st_Firebird_25, "BEGIN UPDATE T1 X SET X.A = 1, B = :B WHERE CURRENT OF C; END", {"T1", "T1.A", "T1.B"}},
      {st_Firebird_25, "BEGIN DELETE FROM T1 X WHERE X.A = 1; END", {"T1", "T1.A"}},
      {st_Firebird_25, "BEGIN INSERT INTO T1 (A, B) VALUES (:A, 1); END", {"T1", "T1.A", "T1.B"}},
      {st_Firebird_25, "BEGIN INSERT INTO LOG (MSG) SELECT C FROM T2; END", {"LOG", "LOG.MSG", "T2", "T2.C"}},
      {st_Firebird_25, "BEGIN UPDATE OR INSERT INTO T1 (ID, A) VALUES (1, 2) MATCHING (ID) RETURNING B INTO :X; END",
       {"T1", "T1.ID", "T1.A", "T1.B"}},
      // MERGE opens no scope: its source is not linked.
      {st_Firebird_25, "BEGIN MERGE INTO T1 USING T2 ON T1.ID = T2.ID WHEN MATCHED THEN UPDATE SET A = 1; END",
       {"T1", "T1.A"}},
      {st_Firebird_30, "BEGIN MERGE INTO T1 USING T2 ON T1.ID = T2.ID WHEN MATCHED THEN UPDATE SET B = 1; END",
       {"T1", "T1.B"}},
      {st_Firebird_30,
       "BEGIN MERGE INTO T1 T USING (SELECT C FROM T2) S ON T.ID = S.C WHEN MATCHED AND T.A = 0 THEN DELETE "
       "WHEN NOT MATCHED THEN INSERT (ID) VALUES (S.C); END",
       {"T1", "T2", "T2.C"}},
      {st_Firebird_25, "BEGIN X = (SELECT COUNT(*) FROM T2); END", {"T2"}},
      {st_Firebird_25, "BEGIN EXECUTE STATEMENT 'select 1 from T2' INTO :X; END", {}},
      {st_Firebird_25,
       "BEGIN EXECUTE STATEMENT ('update T2 set C = :P') (P := :X) WITH AUTONOMOUS TRANSACTION AS USER 'u' "
       "PASSWORD 'p' ROLE 'r' ON EXTERNAL DATA SOURCE 'db'; END",
       {}},
      {st_Firebird_25, "BEGIN FOR EXECUTE STATEMENT 'select 1 from rdb$database' INTO :X DO POST_EVENT 'e'; END", {}},
      {st_Firebird_25, "BEGIN LBL: WHILE (1 = 1) DO BEGIN LEAVE LBL; END END", {}},
      {st_Firebird_30, "BEGIN IF (X = 1) THEN BREAK; RETURN G; END", {"G"}},
      // A local sub-routine is read by the routine reader; what it uses, the
      // routine around it uses.
      {st_Firebird_30, "DECLARE PROCEDURE SUB AS BEGIN DELETE FROM LOG; END\nDECLARE X INTEGER;\nBEGIN X = G; END",
       {"LOG", "G"}},
      {st_Firebird_40, "BEGIN SET DECFLOAT ROUND CEILING; SET DECFLOAT TRAPS TO DIVISION_BY_ZERO, INVALID_OPERATION;"
                       " SET SESSION IDLE TIMEOUT 10 MINUTE; SET TIME ZONE 'UTC'; ALTER SESSION RESET; END",
       {}},
  };
  for (const TBodyCase& c : cases) {
    SCOPED_TRACE(c.Body);
    SetVersion(c.Version);
    // Errors must go before the next body is read. They would not only show up in its result:
    // while an error is stored, queries record links to tables but none to columns, so later cases
    // would fail for no reason of their own.
    parser.MsgManager()->Clear();
    TPrcData* p = Procedure(c.Body);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_EQ(UsesOf(*p), c.Uses);
    // Makes room for the next case, which stores its own P. The pointer p must not be used after
    // this line.
    model.Prc.Delete(model.Prc.IndexOf("P"));
  }
}

// Each body breaks one rule, and the message must start with the kind and name of the object, so
// that a user with many routines can find it. The body "BEGIN X = 1;" stops before its END, and
// the error names both the missing word and the end of input that was found instead.
TEST_F(IbExTest, StatementsThatCannotBeReadNameTheProcedure) {
  struct TCase {
    TIBSQLServerVersionType Version;
    std::string Body;
    std::string Error;
  };
  const std::vector<TCase> cases = {
      {st_Firebird_25, "BEGIN NEW.PRICE = 0; END", "Procedure P: NEW./OLD. context variable is not into trigger body."},
      {st_Firebird_25, "BEGIN IN TRANSACTION DO EXIT; END", "Procedure P: AUTONOMOUS expected, but TRANSACTION found."},
      {st_Firebird_25, "BEGIN IN AUTONOMOUS DO EXIT; END", "Procedure P: TRANSACTION expected, but DO found."},
      {st_Firebird_25, "BEGIN ALTER FOO RESET; END", "Procedure P: Unknown ALTER-statement"},
      {st_Firebird_25, "BEGIN X; END", "Procedure P: Invalid statement (? assignment)"},
      {st_Firebird_25, "BEGIN SET FOO; END", "Procedure P: Unknown SET-statement"},
      {st_Firebird_40, "BEGIN SET DECFLOAT FOO; END", "Procedure P: Unknown SET-statement for DECFLOAT"},
      {st_Firebird_25, "BEGIN EXECUTE FOO; END", "Procedure P: Must be: PROCEDURE / STATEMENT."},
      {st_Firebird_25, "BEGIN FOR X DO EXIT; END", "Procedure P: Must be: SELECT / EXECUTE / WITH"},
      {st_Firebird_25, "BEGIN X = ; END", "Procedure P: Invalid factor in expression (<;>)"},
      {st_Firebird_25, "BEGIN X = A IS 5; END", "Procedure P: Must be: NULL/DISTINCT FROM."},
      {st_Firebird_25, "BEGIN X = 1;", "Procedure P: Missing: END (<EOF>)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    SetVersion(c.Version);
    // Clearing the messages also lets the callback speak again, since it stays silent while an
    // earlier error is stored. Without this, the announced list would be empty from the second
    // case on.
    parser.MsgManager()->Clear();
    announced.clear();
    Procedure(c.Body);
    const std::vector<std::string> errors = Errors();
    // Stops the test here if nothing was reported, because the next line reads the first element.
    ASSERT_FALSE(errors.empty());
    // Only the first error is compared. Reading goes on from a broken place in ways that may add
    // follow-up errors, and these are not fixed by the test.
    EXPECT_EQ(errors[0], c.Error);
    // Only the first error of a run is announced, with the position.
    ASSERT_EQ(announced.size(), 1u);
    // Searching from position 0 backwards and expecting 0 is a test for a prefix. The announced
    // text is the stored message, a line break and the place in the script, and the place itself
    // is not checked.
    EXPECT_EQ(announced[0].rfind(c.Error + "\r\nScript: ", 0), 0u) << announced[0];
    model.Prc.Delete(model.Prc.IndexOf("P"));
  }
}

TEST_F(IbExTest, LocalRoutineLeavesTheModelAlone) {
  SetVersion(st_Firebird_30);
  // The model holds a procedure SUB with the same name as the routine the body declares locally.
  // If the local one were filed like an ordinary routine, it would overwrite this body or its
  // parameters, which the checks below would notice.
  auto sub = std::make_unique<TPrcData>(&model);
  sub->SetObjName("SUB");
  sub->SetBody("BEGIN EXIT; END");
  TPrcData* modelSub = model.AddObj(std::move(sub));
  int reports = 0;
  parser.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string&, TDbObject, TDbOperation,
                              const std::string&, TObject*&) { ++reports; };
  // The body declares N, then two local routines, then uses N in DBL(N). The order matters,
  // because the local routines bring variables and parameters of their own and N has to survive
  // them.
  TPrcData* p = Procedure(
      "DECLARE N INTEGER;\n"
      "DECLARE PROCEDURE SUB (K INTEGER) AS\n  DECLARE Y INTEGER;\n"
      "BEGIN\n  SELECT B FROM T1 WHERE ID = :K INTO :Y;\nEND\n"
      "DECLARE FUNCTION DBL (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A * 2; END\n"
      "BEGIN\n  EXECUTE PROCEDURE SUB(1);\n  X = DBL(N);\nEND");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Reading a stored body is no script statement, and neither are the local routines inside it, so
  // nothing is reported.
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(model.Prc.Count(), 3);  // P1, P, SUB
  EXPECT_EQ(modelSub->Body(), "BEGIN EXIT; END");
  // The local SUB has a parameter K. A count of zero shows that it was not added to the model's
  // SUB.
  EXPECT_EQ(modelSub->Params.Count(), 0);
  // N, declared before the sub-routines, is still a variable after them (no
  // link to the sequence N): reading a routine's own variables keeps those
  // of the body around it. What the sub-routines use, the procedure around
  // them uses.
  EXPECT_EQ(UsesOf(*p), (TUses{"SUB", "T1", "T1.B", "T1.ID"}));
  // State that belongs to one body must be gone after it. A variable N left over here would hide
  // the sequence N from the next body that is parsed.
  EXPECT_EQ(parser.ParsedObj, nullptr);
  EXPECT_TRUE(parser.LocalVariables.empty());
}

// ---- triggers, checks, computed columns, indexes and domains ----------------------------------------

TEST_F(IbExTest, ContextVariablesOfTriggersAndChecksLinkTheOwnTable) {
  // The body reaches columns in two ways: through NEW and OLD, which stand for rows of ITEMS, and
  // through an ordinary INSERT into another table.
  TTrgData* trg = Trigger("ITEMS",
                          "AS\nBEGIN\n  IF (NEW.QTY IS NULL) THEN NEW.QTY = 0;\n"
                          "  IF (INSERTING OR UPDATING) THEN NEW.PRICE = OLD.PRICE * 2;\n"
                          "  INSERT INTO LOG (MSG) VALUES (NEW.NAME);\nEND");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // ITEMS itself is not in the set, as NEW and OLD link the columns without linking the table,
  // while the INSERT links both LOG and LOG.MSG.
  EXPECT_EQ(UsesOf(*trg), (TUses{"ITEMS.QTY", "ITEMS.PRICE", "ITEMS.NAME", "LOG", "LOG.MSG"}));

  // In a check a bare column name belongs to the constraint's own table, although there is no FROM
  // clause to say so.
  TCtrData* chk = Check("CHK1", "ITEMS", "(QTY > 0)");
  EXPECT_EQ(UsesOf(*chk), (TUses{"ITEMS.QTY"}));
  // A check may also write NEW.PRICE, which a procedure body may not: there the same prefix is an
  // error. Both spellings in this check, with and without NEW, must lead to ITEMS.
  TCtrData* chkNew = Check("CHK2", "ITEMS", "(NEW.PRICE > 0 AND NAME <> '')");
  EXPECT_EQ(UsesOf(*chkNew), (TUses{"ITEMS.PRICE", "ITEMS.NAME"}));
  // Covers the trigger and both checks at once, since the messages are not cleared between them.
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(IbExTest, ComputedColumnsAndIndexExpressionsResolveToTheirTable) {
  TTblData* items = model.GetTable("ITEMS");
  // The column is built with its table as the owner and is parsed after it has joined the table,
  // because its expression names sibling columns that are found through that table.
  auto fld = std::make_unique<TFldData>(&model, items);
  fld->SetObjName("TOTAL");
  fld->OwnName = "ITEMS";
  fld->SetBody("(QTY * PRICE + F(QTY))");
  // The address is taken before the unique_ptr is moved into the column list, since the pointer
  // left behind is null.
  TFldData* total = fld.get();
  items->Flds.Add("TOTAL", std::move(fld));
  parser.ParseObjBody(total);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // QTY occurs twice in the expression and once in the set. The external function F is linked
  // beside its argument.
  EXPECT_EQ(UsesOf(*total), (TUses{"ITEMS.QTY", "ITEMS.PRICE", "F"}));

  auto idx = std::make_unique<TIdxData>(&model);
  idx->SetObjName("IX_UPPER");
  // The table name must be set before the parse, for it is the only hint to whose column NAME is.
  idx->TblName = "ITEMS";
  idx->SetBody("(UPPER(NAME))");
  TIdxData* ix = model.AddObj(std::move(idx));
  parser.ParseObjBody(ix);
  // UPPER is built in and leaves no link, unlike the external function F above.
  EXPECT_EQ(UsesOf(*ix), (TUses{"ITEMS.NAME"}));
}

TEST_F(IbExTest, DomainChecksReadValue) {
  auto dmn = std::make_unique<TDmnData>(&model);
  dmn->SetObjName("D");
  // A domain keeps its check and its default in the inner field object rather than in a body, and
  // ParseObjBody has to look there.
  dmn->fData->SetCheckDef("(VALUE > 0 AND VALUE < GEN_ID(G, 0))");
  dmn->fData->SetDefValue("0");
  TDmnData* d = model.AddObj(std::move(dmn));
  parser.ParseObjBody(d);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Only the sequence is linked. VALUE stands for the value being checked and is no object, so it
  // adds nothing.
  EXPECT_EQ(UsesOf(*d), (TUses{"G"}));
  // VALUE stands for a domain's value only.
  Check("CHK", "ITEMS", "(VALUE > 0)");
  // The whole list is compared, so this rejects a second error as well as a missing one.
  EXPECT_EQ(Errors(), std::vector<std::string>{"Check-constraint CHK: Invalid factor in expression (VALUE)"});
}

// ---- queries ------------------------------------------------------------------------------------------

TEST_F(IbExTest, QueriesResolveColumnsThroughTheirScopes) {
  // Names are resolved through the sources of the innermost query first and then outwards. In the
  // first case A exists in both tables and the first source, T1, gets it, while X.ID and Y.ID
  // follow their aliases to T1.ID and T2.ID. In the case with B = C, the inner query has only T1,
  // so C is found in the outer T2.
  const std::vector<TBodyCase> cases = {
      // A of the first source that has it.
      {st_Firebird_25, "SELECT A FROM T1 X JOIN T2 Y ON X.ID = Y.ID", {"T1", "T2", "T1.ID", "T2.ID", "T1.A"}},
      {st_Firebird_25, "SELECT x.A, C FROM T1 x LEFT OUTER JOIN T2 ON T2.ID = x.ID",
       {"T1", "T2", "T1.ID", "T2.ID", "T1.A", "T2.C"}},
      {st_Firebird_25, "SELECT A FROM T1 JOIN T2 USING (ID)", {"T1", "T2", "T1.ID", "T1.A"}},
      // Correlated subqueries resolve outwards.
      {st_Firebird_25, "SELECT A FROM T1 WHERE EXISTS (SELECT 1 FROM T2 WHERE T2.C = T1.B)",
       {"T1", "T1.A", "T2", "T2.C", "T1.B"}},
      {st_Firebird_25, "SELECT ID FROM T2 WHERE NOT EXISTS (SELECT 1 FROM T1 WHERE B = C)",
       {"T2", "T2.ID", "T1", "T1.B", "T2.C"}},
      {st_Firebird_25, "SELECT A, (SELECT MAX(C) FROM T2 WHERE T2.ID = T1.ID) AS M FROM T1",
       {"T1", "T1.A", "T1.ID", "T2", "T2.C", "T2.ID"}},
      // Derived tables and common table expressions.
      {st_Firebird_25, "SELECT D.A FROM (SELECT A FROM T1) D", {"T1", "T1.A"}},
      {st_Firebird_25, "WITH C AS (SELECT A FROM T1) SELECT A FROM C", {"T1", "T1.A"}},
      {st_Firebird_25, "WITH RECURSIVE R (K) AS (SELECT ID FROM T1 UNION ALL SELECT K + 1 FROM R) SELECT K FROM R",
       {"T1", "T1.ID"}},
      {st_Firebird_25, "SELECT A FROM T1 UNION ALL SELECT C FROM T2 ORDER BY 1", {"T1", "T1.A", "T2", "T2.C"}},
      {st_Firebird_25, "SELECT * FROM T1 PLAN (T1 ORDER PK_T INDEX (IX1, IX2))", {"T1", "PK_T", "IX1", "IX2"}},
      {st_Firebird_25, "SELECT T2.* FROM T1, T2 PLAN JOIN (T1 NATURAL, T2 INDEX (IX1))", {"T1", "T2", "IX1"}},
      // A selectable procedure: its columns are its input parameters.
      {st_Firebird_25, "SELECT X FROM P1(1)", {"P1"}},
      {st_Firebird_25,
       "SELECT FIRST 10 SKIP (5) DISTINCT A, COUNT(*) FROM T1 WHERE B BETWEEN 1 AND 2 GROUP BY A "
       "HAVING COUNT(*) > 1 ORDER BY A DESC NULLS LAST ROWS 1 TO 5",
       {"T1", "T1.A", "T1.B"}},
      {st_Firebird_25, "SELECT A FROM T1 WHERE B IN (SELECT ID FROM T2) AND A LIKE 'x%' ESCAPE '\\' FOR UPDATE OF A "
                       "WITH LOCK",
       {"T1", "T1.A", "T1.B", "T2", "T2.ID"}},
      {st_Firebird_25, "SELECT A FROM T1 WHERE B IS NOT DISTINCT FROM 2 AND A STARTING WITH 'x' AND A CONTAINING 'y'",
       {"T1", "T1.A", "T1.B"}},
      {st_Firebird_25, "SELECT A FROM T1 WHERE B = ANY (SELECT ID FROM T2) OR B SIMILAR TO 'a%' ESCAPE '#'",
       {"T1", "T1.A", "T1.B", "T2", "T2.ID"}},
      {st_Firebird_25, "SELECT A FROM RDB$DATABASE CROSS JOIN T1", {"T1", "T1.A"}},
      // ROWS after a table is its alias where the version does not reserve it.
      {st_FireBird_15, "SELECT ROWS.A FROM T1 ROWS", {"T1", "T1.A"}},
      {st_Firebird_30, "SELECT A FROM T1 ROWS 5", {"T1", "T1.A"}},
      {st_Firebird_30, "SELECT A, ROW_NUMBER() OVER (PARTITION BY A, B ORDER BY ID) FROM T1",
       {"T1", "T1.A", "T1.B", "T1.ID"}},
      {st_Firebird_30, "SELECT LAG(A) OVER (ORDER BY ID) FROM T1", {"T1", "T1.A", "T1.ID"}},
  };
  for (const TBodyCase& c : cases) {
    SCOPED_TRACE(c.Body);
    SetVersion(c.Version);
    TViwData* v = View(c.Body);
    // Messages are not cleared in this loop, so after one case with an error the later cases fail
    // as well. The first failure is the one to look at.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_EQ(UsesOf(*v), c.Uses);
    // Every scope opened for a query must be closed again. One left behind would offer its tables
    // to the next body and resolve names there that should not be found.
    EXPECT_EQ(parser.ParseCtxSize(), 0);
    model.Viw.Delete(model.Viw.IndexOf("V"));
  }
}

TEST_F(IbExTest, AnEarlierErrorLeavesQueriesTheirTableLinksOnly) {
  // A primary key has no expression to read, and handing it to ParseObjBody is a short way to get
  // an error stored before the query is parsed.
  auto pk = std::make_unique<TCtrData>(&model);
  pk->SetObjName("PK");
  pk->SetctType(TConstraintType::ctPKey);
  parser.ParseObjBody(model.AddObj(std::move(pk)));
  // The rest of the test means nothing unless an error is really stored, so the test stops here
  // otherwise.
  ASSERT_TRUE(parser.MsgManager()->IsErr());
  TViwData* v = View("SELECT A FROM T1 X JOIN T2 Y ON X.ID = Y.ID WHERE B = 1");
  // Without the stored error the same query would also link columns such as T1.A, T1.B, T1.ID and
  // T2.ID. With it, the FROM clause still links its two tables and the columns are skipped.
  EXPECT_EQ(UsesOf(*v), (TUses{"T1", "T2"}));
}

TEST_F(IbExTest, QueryErrors) {
  struct TCase {
    std::string Body;
    std::string Error;
  };
  // The texts break off or go wrong in the plan, the ordering, the lock clause and the table list.
  // "NULLS SOMETIMES" shows the rule: after NULLS only FIRST or LAST can follow, so the message
  // names the two choices.
  const std::vector<TCase> cases = {
      {"SELECT A FROM T1 PLAN (T1 X FOO)", "View V: Invalid symbol in PLAN-expression: <Ident>"},
      {"SELECT A FROM T1 ORDER BY A NULLS SOMETIMES", "View V: Must be: NULLS FIRST / NULLS LAST (order by clause)."},
      {"SELECT A FROM T1 WITH NOTHING", "View V: Must be: WITH LOCK / WITH CHECK OPTION"},
      {"SELECT A FROM", "View V: Missing: <Ident> (<EOF>)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    parser.MsgManager()->Clear();
    View(c.Body);
    const std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], c.Error);
    // A query left through an error must close its scopes too, not only one that is read to its
    // end.
    EXPECT_EQ(parser.ParseCtxSize(), 0);
    model.Viw.Delete(model.Viw.IndexOf("V"));
  }
}

// ---- expressions and the server versions ---------------------------------------------------------

TEST_F(IbExTest, BuiltInFunctionsFollowTheServerVersion) {
  // A case lists only what the expression itself uses. When an error text is given, the uses are
  // not compared, so they are left empty there.
  struct TCase {
    TIBSQLServerVersionType Version;
    std::string Expr;
    TUses Uses;
    std::string Error;  // empty: none
  };
  // Each expression is the select list of a query on T1, so that its
  // column names resolve.
  const std::vector<TCase> cases = {
      {st_Firebird_21, "EXTRACT(WEEK FROM A)", {"T1.A"}, ""},
      // A script side set to an older server still reads newer syntax.
      {st_Firebird_20, "EXTRACT(WEEK FROM A)", {"T1.A"}, ""},
      {st_Firebird_40, "EXTRACT(TIMEZONE_HOUR FROM A)", {"T1.A"}, ""},
      {st_Firebird_30, "EXTRACT(TIMEZONE_HOUR FROM A)", {"T1.A"}, ""},
      {st_Firebird_30, "EXTRACT(FORTNIGHT FROM A)", {}, "View V: Invalid <part> in EXTRACT(part FROM value) function."},
      {st_InterBase_6x, "EXTRACT(YEAR FROM A)", {"T1.A"}, ""},
      {st_Firebird_21, "LIST(DISTINCT A, ';')", {"T1.A"}, ""},
      // LIST is the built-in unless the model has an external function of
      // that name.
      {st_Firebird_20, "LIST(DISTINCT A)", {"T1.A"}, ""},
      {st_Firebird_21, "ROUND(A, 2) + MOD(B, 3) + LPAD(A, 5, '0') + COT(A) + PI() + RAND()", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "COALESCE(A, B, 0) || NULLIF(A, 0) || IIF(A > 0, 1, B)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "RDB$GET_CONTEXT('SYSTEM', 'DB_NAME')", {}, ""},
      {st_Firebird_25, "SUBSTRING(A FROM 1 FOR B)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "TRIM(LEADING '0' FROM A) || OVERLAY(A PLACING 'x' FROM 2 FOR B)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "DATEDIFF(DAY FROM A TO B) + DATEDIFF(MONTH, A, B)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "DATEDIFF(WEEK FROM A TO B)", {}, "View V: Invalid timestamp part in DATEDIFF function."},
      {st_Firebird_25, "DATEADD(DAY, 1, A) + DATEADD(B DAY TO A) + DATEADD(-1 MONTH TO A)", {"T1.A", "T1.B"}, ""},
      {st_Yaffil_1x, "PAD(LEADING A FOR 5)", {"T1.A"}, ""},
      {st_Firebird_25, "POSITION('x' IN A) + POSITION('y', B, 2)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "LEFT(A, 2) || RIGHT(B, 1) || UPPER(A)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "CAST(A AS VARCHAR(10) CHARACTER SET UTF8) COLLATE UNICODE", {"T1.A"}, ""},
      {st_Firebird_25, "CASE A WHEN 1 THEN 'a' WHEN 2 THEN B ELSE 'c' END", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "CASE WHEN A > 0 THEN CURRENT_TIMESTAMP(3) ELSE CURRENT_DATE END", {"T1.A"}, ""},
      {st_Firebird_25, "DATE '2020-01-01' + CURRENT_USER + _UTF8 'x' + USER + RDB$DB_KEY", {}, ""},
      {st_Firebird_25, "F(A) + GEN_ID(G, 1)", {"F", "T1.A", "G"}, ""},
      {st_Firebird_40, "FIRST_DAY(OF MONTH FROM A) + LAST_DAY(OF YEAR FROM B)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_40, "HASH(A USING SHA256)", {"T1.A"}, ""},
      {st_Firebird_40, "ENCRYPT(A USING AES MODE OFB KEY B IV 'x' CTR_BIG_ENDIAN COUNTER 1)", {"T1.A", "T1.B"}, ""},
      {st_Firebird_40, "RSA_SIGN(A KEY B HASH SHA256 SALT_LENGTH 8) || RSA_ENCRYPT(A KEY B LPARAM 'l')",
       {"T1.A", "T1.B"}, ""},
      {st_Firebird_30, "DENSE_RANK() OVER (ORDER BY A)", {"T1.A"}, ""},
      {st_Firebird_30, "A IS TRUE", {"T1.A"}, ""},
      // A comparison chain reads the predicate, then the operator.
      {st_Firebird_25, "A LIKE 'x%' = B", {"T1.A", "T1.B"}, ""},
      {st_Firebird_25, "A NOT = B", {"T1.A", "T1.B"}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expr);
    SetVersion(c.Version);
    parser.MsgManager()->Clear();
    // The columns come before the FROM clause that names their table, so they can be resolved only
    // once the sources are known. For "HASH(A USING SHA256)" the view text becomes "SELECT HASH(A
    // USING SHA256) FROM T1".
    TViwData* v = View("SELECT " + c.Expr + " FROM T1");
    const std::vector<std::string> errors = Errors();
    if (c.Error.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{});
      TUses expected = c.Uses;
      // The FROM clause around the expression links T1 in every case, so it is added here instead
      // of being repeated in the table. For COALESCE on A and B the full set is T1, T1.A and T1.B.
      expected.insert("T1");
      EXPECT_EQ(UsesOf(*v), expected);
    } else {
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors[0], c.Error);
    }
    model.Viw.Delete(model.Viw.IndexOf("V"));
  }
}

TEST_F(IbExTest, AnExternalFunctionNamedLikeALaterBuiltInIsLinked) {
  // The model now has its own function LIST. The cases above read the same call without it and
  // expect no link named LIST, so the link here comes from this object.
  auto list = std::make_unique<TUdfData>(&model);
  list->SetObjName("LIST");
  model.AddObj(std::move(list));
  SetVersion(st_Firebird_20);
  EXPECT_EQ(UsesOf(*View("SELECT LIST(DISTINCT A) FROM T1")), (TUses{"T1", "T1.A", "LIST"}));
  // The second query is stored as V again, so the first view is removed before it.
  model.Viw.Delete(model.Viw.IndexOf("V"));
  // The script's own function wins whatever the version.
  SetVersion(st_Firebird_30);
  EXPECT_EQ(UsesOf(*View("SELECT LIST(DISTINCT A) FROM T1")), (TUses{"T1", "T1.A", "LIST"}));
}

TEST_F(IbExTest, SingularEndsAComparisonWithoutStalling) {
  // SINGULAR is a word of the query language but joins no two operands. The expression has to end
  // after QTY without consuming it, and the check then misses its closing parenthesis. A
  // comparison loop that accepted the word without moving on would never finish.
  Check("CHK", "ITEMS", "(QTY SINGULAR PRICE)");
  const std::vector<std::string> errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "Check-constraint CHK: Missing: <)> (<Ident>: SINGULAR)");
}

TEST_F(IbExTest, NestingDeeperThanAnyBodyIsAnErrorNotACrash) {
  // Every parenthesis opens one more level of expression, so this asks for 5000 nested levels
  // around a single number. The parser has to stop by its own limit, well before the call stack
  // runs out.
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  Procedure("BEGIN X = " + deep + "; END");
  const std::vector<std::string> errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "Procedure P: Nested too deeply");
  // Giving up in the middle of the nesting must leave no query scope open.
  EXPECT_EQ(parser.ParseCtxSize(), 0);
}

// ---- entry points and body framing -----------------------------------------------------------------

TEST_F(IbExTest, StoredTextErrorsAreAttachedToTheirObjectAndCounted) {
  // The text ends right after WHERE, so the condition has nothing to start with and the error
  // names the end of input.
  TViwData* v = View("SELECT A FROM T1 WHERE");
  ASSERT_TRUE(parser.MsgManager()->IsErr());
  const TMsgData& m = *parser.MsgManager()->Messages()[0];
  EXPECT_EQ(m.Msg, "View V: Invalid factor in expression (<EOF>)");
  // The message points to the object that was parsed, which is how a caller can lead a user from
  // the error to the view. No script was set, so the file name stays empty.
  EXPECT_EQ(m.Obj, v);
  EXPECT_EQ(m.FileName, "");
  ASSERT_EQ(announced.size(), 1u);
  // The links read before the error stay.
  EXPECT_EQ(UsesOf(*v), (TUses{"T1", "T1.A"}));

  // With a script file, a message carries the file and its position.
  parser.SetScriptFileName("schema.sql");
  // The messages are deliberately not cleared before this second broken body, so the view's error
  // is still stored while the trigger is read.
  Trigger("ITEMS", "AS BEGIN NEW.QTY = ; END");
  // The newest message is at the end of the list, behind the one from the view.
  const TMsgData& t = *parser.MsgManager()->Messages().back();
  EXPECT_EQ(t.Msg, "Trigger TR: Invalid factor in expression (<;>)");
  EXPECT_EQ(t.FileName, "schema.sql");
  EXPECT_EQ(t.PosY, 1);
  // The count is still one: the trigger's error was stored but not announced, because an earlier
  // error was already there.
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(IbExTest, StoredTextsKeepTheCallersTerminator) {
  // An unusual terminator makes a change visible. If reading a stored body left ";" or anything
  // else behind, a caller in the middle of a script would split its next statements at the wrong
  // place.
  parser.SetTermStr("!!");
  View("SELECT A FROM T1");
  Procedure("");  // an empty body reads nothing
  EXPECT_EQ(parser.TermStr(), "!!");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // The procedure with the empty body is still filed in the model, only without links.
  EXPECT_TRUE(UsesOf(*model.GetProcedure("P")).empty());
}

// Scripts: views, checks, computed columns and defaults are parsed where the
// DDL reader meets them.
class IbExScriptTest : public IbExTest {
 protected:
  // The file name is set first so that the messages of the script carry it. The script is read
  // into the fixture's model, so its statements can refer to T1, ITEMS, P1 and the other objects
  // made in SetUp.
  void Parse(const std::vector<std::string>& aLines) {
    parser.SetScriptFileName("script.sql");
    parser.ParseScript(aLines, &model);
  }
};

TEST_F(IbExScriptTest, BodiesInAScriptAreParsedInline) {
  model.IBServerOptions().SQLServerVersion = st_Firebird_25;
  std::vector<std::string> reports;
  parser.OnAddStatement = [&](TObject*, const std::string& aText, TStatType, const std::string&, TDbObject,
                              TDbOperation, const std::string&, TObject*&) { reports.push_back(aText); };
  // The order of the statements matters: the added check and the view both refer to ORDERS, which
  // the first statement creates. The last table is there to show that reading goes on properly
  // after the view.
  Parse({"CREATE TABLE ORDERS (ID INTEGER, QTY INTEGER, PRICE NUMERIC(15,2),",
         "  TOTAL COMPUTED BY (QTY * PRICE),",
         "  D DATE DEFAULT (CURRENT_DATE + 1),",
         "  CONSTRAINT CHK_QTY CHECK (QTY > 0));",
         "ALTER TABLE ORDERS ADD CONSTRAINT CHK_PRICE CHECK (PRICE >= 0);",
         "CREATE VIEW V_ORDERS (ID, TOTAL) AS",
         "  SELECT O.ID, O.QTY * O.PRICE FROM ORDERS O WHERE EXISTS (SELECT 1 FROM T1 WHERE T1.ID = O.ID);",
         "CREATE TABLE AFTER_VIEW (X INTEGER);"});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // The bodies inside the statements are read by the body reader, and the script's own terminator
  // must be in force again afterwards.
  EXPECT_EQ(parser.TermStr(), ";");
  TTblData* orders = model.GetTable("ORDERS");
  ASSERT_NE(orders, nullptr);
  // The stored text keeps its outer parentheses, as does the default below it and the body of the
  // check.
  EXPECT_EQ(orders->Flds.FindObject("TOTAL")->Body(), "(QTY * PRICE)");
  EXPECT_EQ(orders->Flds.FindObject("D")->DefValue(), "(CURRENT_DATE + 1)");
  EXPECT_EQ(model.GetConstraint("CHK_QTY")->Body(), "(QTY > 0)");
  // The table is in the model when ALTER TABLE adds the check.
  EXPECT_TRUE(UsesOf(*model.GetConstraint("CHK_PRICE")).contains("ORDERS.PRICE"));
  TViwData* v = model.GetView("V_ORDERS");
  ASSERT_NE(v, nullptr);
  // The view's text starts at SELECT, without the blanks before it, and ends before the
  // terminator.
  EXPECT_EQ(v->Body(), "SELECT O.ID, O.QTY * O.PRICE FROM ORDERS O WHERE EXISTS (SELECT 1 FROM T1 WHERE T1.ID = O.ID)");
  // O is an alias, so its columns are recorded under ORDERS. The inner O.ID is found in the outer
  // query, since the inner one has only T1.
  EXPECT_EQ(UsesOf(*v), (TUses{"ORDERS", "ORDERS.ID", "ORDERS.QTY", "ORDERS.PRICE", "T1", "T1.ID"}));
  EXPECT_NE(model.GetTable("AFTER_VIEW"), nullptr);
  // The reported statement is the source text: its lines are joined by a carriage return and line
  // feed, and the two blanks that indent the query, which the stored body lacks, are kept.
  EXPECT_NE(std::find(reports.begin(), reports.end(), "CREATE VIEW V_ORDERS (ID, TOTAL) AS\r\n  " + v->Body()),
            reports.end());
}

TEST_F(IbExScriptTest, ABrokenViewLeavesTheNextStatementToTheScript) {
  // The comparison has no right side, so the parser meets the terminator where it expects a value.
  // It must not swallow that terminator, or the CREATE TABLE after it would be read as part of the
  // broken view.
  Parse({"CREATE VIEW V1 AS SELECT A FROM T1 WHERE (A > ;", "CREATE TABLE NEXT_ONE (X INTEGER);"});
  const std::vector<std::string> errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "View V1: Invalid factor in expression (<;>)");
  // The view is kept in the model despite its error, so one mistake in a body does not make the
  // object vanish.
  EXPECT_NE(model.GetView("V1"), nullptr);
  EXPECT_NE(model.GetTable("NEXT_ONE"), nullptr);
  EXPECT_EQ(parser.MsgManager()->Messages()[0]->FileName, "script.sql");
}

TEST_F(IbExScriptTest, RoutinesAndTriggersOfAScriptRecordWhatTheirBodiesUse) {
  model.IBServerOptions().SQLServerVersion = st_Firebird_25;
  int reports = 0;
  parser.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string&, TDbObject, TDbOperation,
                              const std::string&, TObject*&) { ++reports; };
  // SET TERM makes "^" the terminator, so the semicolons inside the bodies do not end the CREATE
  // statements. It is set back before the view, which ends with ";" again and reads from the
  // procedure defined above it.
  Parse({"SET TERM ^ ;",
         "CREATE PROCEDURE P_SUM (K INTEGER) RETURNS (TOTAL INTEGER) AS",
         "DECLARE VARIABLE N INTEGER;",
         "BEGIN",
         "  FOR SELECT QTY FROM ITEMS WHERE PRICE > :K INTO :N DO",
         "    TOTAL = TOTAL + N;",
         "  EXECUTE PROCEDURE P1 (:K) RETURNING_VALUES :N;",
         "  SUSPEND;",
         "END^",
         "CREATE TRIGGER ITEMS_BI FOR ITEMS ACTIVE BEFORE INSERT AS",
         "BEGIN",
         "  IF (NEW.QTY IS NULL) THEN NEW.QTY = GEN_ID(G, 1);",
         "END^",
         "SET TERM ; ^",
         "CREATE VIEW V_SUM (TOTAL) AS SELECT TOTAL FROM P_SUM(1);"});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Two routines and one view make three reports. The two SET TERM lines are not reported.
  EXPECT_EQ(reports, 3);
  TPrcData* sum = model.GetProcedure("P_SUM");
  ASSERT_NE(sum, nullptr);
  // N is a variable, not the sequence N.
  EXPECT_EQ(UsesOf(*sum), (TUses{"ITEMS", "ITEMS.QTY", "ITEMS.PRICE", "P1"}));
  // The body begins after AS, so it includes the variable declarations, and it stops at END
  // without the "^". Lines are joined by a carriage return and line feed, and the indentation
  // inside is kept.
  EXPECT_EQ(sum->Body(),
            "DECLARE VARIABLE N INTEGER;\r\nBEGIN\r\n  FOR SELECT QTY FROM ITEMS WHERE PRICE > :K INTO :N DO\r\n"
            "    TOTAL = TOTAL + N;\r\n  EXECUTE PROCEDURE P1 (:K) RETURNING_VALUES :N;\r\n  SUSPEND;\r\nEND");
  TTrgData* trg = model.GetTrigger("ITEMS_BI");
  ASSERT_NE(trg, nullptr);
  // Only the two links of interest are looked for here, so further links of the trigger would not
  // fail the test.
  EXPECT_TRUE(UsesOf(*trg).contains("ITEMS.QTY"));
  EXPECT_TRUE(UsesOf(*trg).contains("G"));
  // TOTAL is an output parameter of P_SUM. It resolves without an error but is not listed as a
  // column, so the procedure is the only link.
  EXPECT_EQ(UsesOf(*model.GetView("V_SUM")), (TUses{"P_SUM"}));
}

TEST_F(IbExScriptTest, BodiesEndAtTheirEndWithoutSetTerm) {
  model.IBServerOptions().SQLServerVersion = st_Firebird_30;
  std::vector<std::string> reported;
  parser.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string& aName, TDbObject,
                              TDbOperation, const std::string&, TObject*&) { reported.push_back(aName); };
  // No SET TERM is given, so the semicolons inside the bodies could be taken for the end of a
  // statement. The reader has to match each BEGIN with its END and accept the ";" after the
  // outermost one. In the package body, the END of PM must not be taken for the END of the
  // package.
  Parse({"CREATE OR ALTER PROCEDURE P2 AS",
         "DECLARE X INTEGER;",
         "BEGIN",
         "  SELECT COUNT(*) FROM T2 WHERE C = 1 INTO :X;",
         "END;",
         "CREATE PACKAGE PKG AS BEGIN PROCEDURE PM (K INTEGER); END;",
         "CREATE PACKAGE BODY PKG AS BEGIN",
         "  PROCEDURE PM (K INTEGER) AS BEGIN UPDATE T1 SET B = :K; END",
         "END;",
         "EXECUTE BLOCK AS BEGIN INSERT INTO LOG (MSG) VALUES ('x'); END;",
         "CREATE TABLE AFTER_ALL (X INTEGER);"});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // The members of a package are no statements of their own.
  EXPECT_EQ(reported, (std::vector<std::string>{"P2", "PKG", "PKG", "", "AFTER_ALL"}));
  TPrcData* p2 = model.GetProcedure("P2");
  ASSERT_NE(p2, nullptr);
  // The semicolon after END belongs to the script and not to the body, so the stored text ends
  // with END.
  EXPECT_EQ(p2->Body(), "DECLARE X INTEGER;\r\nBEGIN\r\n  SELECT COUNT(*) FROM T2 WHERE C = 1 INTO :X;\r\nEND");
  EXPECT_EQ(UsesOf(*p2), (TUses{"T2", "T2.C"}));
  // A member of a package must not be filed as a free procedure, or it could clash with one of the
  // same name outside the package.
  EXPECT_EQ(model.GetProcedure("PM"), nullptr);
  TPkgData* pkg = model.GetPackage("PKG");
  ASSERT_NE(pkg, nullptr);
  // The header text starts at BEGIN, after AS, and ends with its END.
  EXPECT_EQ(pkg->HeaderBody, "BEGIN PROCEDURE PM (K INTEGER); END");
  // What the members use, the package uses.
  EXPECT_EQ(UsesOf(*pkg), (TUses{"T1", "T1.B"}));
  // The block's links go with its scratch routine.
  EXPECT_TRUE(model.GetTable("LOG")->UseIn().Empty());
  // The table after the block is read as a statement of its own, which shows that the block ended
  // at the right END.
  EXPECT_NE(model.GetTable("AFTER_ALL"), nullptr);
}

}  // namespace
}  // namespace qor
