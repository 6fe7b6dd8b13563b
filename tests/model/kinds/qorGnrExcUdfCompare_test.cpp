// Generators and sequences, exceptions and events, and external functions
// end to end: their texts and the create, alter and drop passes, with what
// a changed external function takes along.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "access/qorCompareFixture.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {
namespace {

using enum TDatabaseType;
using FT = TDBFieldType;
using IBVer = TIBSQLServerVersionType;

// These tests fill a master model, M(), and a target model, Tg(), for one dialect and check the
// SQL that follows from them. Some tests read the text straight from one object through Def,
// ParamDef, AlterDef or DropDef. The others run ComparePasses() and look at the whole script, at
// the captions, or at the statements left in exec. The direction is fixed: what M() has and Tg()
// lacks is created, what differs is altered towards M(), and what Tg() alone has is dropped where
// the dialect writes a drop. Each test calls Wire() with its dialect before it adds objects.
class KindCompare : public CompareFixture {
 protected:
  // The name is set before AddObj because the model files the object under it. The model takes
  // ownership, so the returned pointer is borrowed and serves to set options afterwards.
  TGnrData* Sequence(TCustomObjs& aModel, const std::string& aName) {
    auto g = std::make_unique<TGnrData>(&aModel, nullptr);
    g->SetObjName(aName);
    return aModel.AddObj(std::move(g));
  }
  TExcData* Exception(TCustomObjs& aModel, const std::string& aName, const std::string& aMsg) {
    TExcData* e = Add<TExcData>(aModel, aName);
    e->Msg = aMsg;
    return e;
  }
  // Builds a function with one double precision parameter and a double precision result by value.
  // Two functions made here under the same name can differ in nothing but the entry point, which
  // lets a test pin a change on that one value.
  TUdfData* Function(TCustomObjs& aModel, const std::string& aName, const std::string& aEntryPoint) {
    TUdfData* f = Add<TUdfData>(aModel, aName);
    auto prm = std::make_unique<TFldData>(&aModel, f);
    prm->FieldType = FT::iftDoublePrecision;
    // The parameter is filed without a name; the declaration shows its type alone, as the line
    // DOUBLE PRECISION.
    f->PrmList.Add("", std::move(prm));
    f->RtnFld->FieldType = FT::iftDoublePrecision;
    f->RtnFld->FncByValue = true;
    f->EntryPoint = aEntryPoint;
    f->ModuleName = "ib_udf";
    return f;
  }
  // Only the statements that change the database, as texts.
  std::vector<std::string> Statements() const {
    // The order of StatSeq is kept, so a test can check that one statement precedes another as
    // well as its text.
    std::vector<std::string> out;
    for (const auto& st : exec->StatSeq)
      if (st->Typ != TStatType::stComment) out.push_back(JoinLines(st->Text()));
    return out;
  }
};

// ---- generators and sequences ------------------------------------------------------

TEST_F(KindCompare, SequenceOptionsAsTheSourceGaveThem) {
  // Neither a model nor an owner is needed to read or set the options; these are the defaults
  // before anything is assigned.
  TGnrData g(nullptr, nullptr);
  EXPECT_EQ(g.Cache(), "20");
  EXPECT_FALSE(g.NoCache());
  EXPECT_TRUE(g.NoMinValue);
  EXPECT_TRUE(g.NoMaxValue);
  g.SetMaxValue("100");
  // This run of nines counts as no maximum: it clears the 100 set just before and is not stored as
  // a bound.
  g.SetMaxValue("999999999999999999999999999");
  EXPECT_EQ(g.MaxValue(), "");
  EXPECT_TRUE(g.NoMaxValue);
  // A cache of 0 is turned into the no-cache flag, and the cache text becomes empty.
  g.SetCache("0");
  EXPECT_EQ(g.Cache(), "");
  EXPECT_TRUE(g.NoCache());
}

TEST_F(KindCompare, SequenceTextsByDialect) {
  Wire(dbOracle);
  TGnrData* g = Sequence(M(), "S");
  EXPECT_EQ(g->Def(), "CREATE SEQUENCE S\r\ncache 20");
  // The minimum of 1 set here shows up in the PostgreSQL text below, but not in the Oracle, SQL
  // Server or InterBase ones.
  g->MinValue = "1";
  g->IncrementBy = "5";
  g->SetMaxValue("1000");
  g->StartWith = "100";
  g->SetNoCache(true);
  g->Order = true;
  g->Cycle = true;
  g->SetSchema("APP");
  EXPECT_EQ(g->Def(),
            "CREATE SEQUENCE APP.S\r\nmaxvalue 1000\r\nincrement by 5\r\nstart with 100\r\nnocache\r\norder\r\ncycle");
  EXPECT_EQ(g->DropDef(), "DROP SEQUENCE APP.S");

  // The dialect is read from the model when the text is built, so the same object with its options
  // is rendered anew after each switch.
  M().SetDatabaseType(dbMSSQL);
  g->FldData()->FieldType = FT::iftBigInt;
  EXPECT_EQ(g->Def(),
            "CREATE SEQUENCE APP.S\r\n    AS BIGINT\r\n    START WITH 100\r\n    INCREMENT BY 5\r\n"
            "    MAXVALUE 1000\r\n    CYCLE\r\n    NOCACHE");
  // SQL Server gets an empty drop text, which is why a sequence found in the target alone yields
  // no statement there.
  EXPECT_EQ(g->DropDef(), "");

  M().SetDatabaseType(dbPostgreSQL);
  g->SetSchema("public");
  // Setting a cache size ends the no-cache state from the Oracle block, so CACHE 10 is written.
  // The bigint type is still the one given for SQL Server, and S is quoted because PostgreSQL
  // folds unquoted names to lower case.
  g->SetCache("10");
  g->OwnedBy = "t.id";
  EXPECT_EQ(g->Def(),
            "CREATE SEQUENCE public.\"S\" AS bigint INCREMENT BY 5 MINVALUE 1 MAXVALUE 1000 START WITH 100 CACHE 10 "
            "CYCLE OWNED BY t.id");

  M().SetDatabaseType(dbInterBase);
  // For InterBase the schema and all the options set above are left out; the name alone remains.
  EXPECT_EQ(g->Def(), "CREATE GENERATOR S");
  EXPECT_EQ(g->ParamDef(), "");
}

TEST_F(KindCompare, DB2IdentityOptions) {
  Wire(dbDB2);
  TGnrData* g = Sequence(M(), "S");
  g->StartWith = "1";
  g->IncrementBy = "1";
  // ParamDef gives the options as one bracketed list with commas, and the default cache of 20 is
  // part of it.
  EXPECT_EQ(g->ParamDef(), "(START WITH 1, INCREMENT BY 1, CACHE 20)");
  g->SetNoCache(true);
  EXPECT_EQ(g->ParamDef(), "(START WITH 1, INCREMENT BY 1, NO CACHE)");
}

TEST_F(KindCompare, OracleNewSequenceAndChangedCache) {
  Wire(dbOracle);
  Sequence(M(), "NEWSEQ");
  // The target's NOC keeps the default cache of 20, so the difference is the flag; for BIG it is
  // 50 against 20. The alterations come out in name order, BIG before NOC, though NOC was added
  // first.
  Sequence(M(), "NOC")->SetNoCache(true);
  Sequence(Tg(), "NOC");
  Sequence(M(), "BIG")->SetCache("50");
  Sequence(Tg(), "BIG");
  EXPECT_EQ(ComparePasses(),
            "/* Create sequence... */\r\n"
            "CREATE SEQUENCE NEWSEQ\r\ncache 20;\r\n\r\n"
            "\r\n"
            "ALTER SEQUENCE BIG cache 50;\r\n\r\n"
            "ALTER SEQUENCE NOC nocache;\r\n\r\n");
}

TEST_F(KindCompare, SequenceAlterationsOneStatementEach) {
  Wire(dbOracle);
  TGnrData* m = Sequence(M(), "S");
  TGnrData* t = Sequence(Tg(), "S");
  m->IncrementBy = "2";
  m->SetMaxValue("99");
  m->Cycle = true;
  // A flag set on the target alone is still undone: the master's false is a definite value and
  // gives noorder. An empty minimum or start on the master is no value, so there is nothing to
  // alter to.
  t->Order = true;
  // Options that only the target has, or that cannot be altered, write nothing.
  t->MinValue = "5";
  t->StartWith = "7";
  ComparePasses();
  EXPECT_EQ(Statements(), (std::vector<std::string>{"ALTER SEQUENCE S increment by 2", "ALTER SEQUENCE S maxvalue 99",
                                                    "ALTER SEQUENCE S cycle", "ALTER SEQUENCE S noorder"}));
}

TEST_F(KindCompare, PostgreSQLSpellsTheNegativeOptionsApart) {
  Wire(dbPostgreSQL);
  // PostgreSQL has no NOCACHE word, so the flag is written as cache 1, which differs from the
  // target's default of 20. It has no ORDER option either, so the target's Order leaves no trace
  // in the expected text.
  Sequence(M(), "s")->SetNoCache(true);
  TGnrData* t = Sequence(Tg(), "s");
  t->Cycle = true;
  t->Order = true;
  ComparePasses();
  // In one statement: the server checks the options of a sequence together.
  EXPECT_EQ(Statements(), (std::vector<std::string>{"ALTER SEQUENCE s no cycle cache 1"}));
}

// A PostgreSQL sequence's options compare as the server holds them: what a
// side leaves out is the server's default for the sequence's type.
TEST_F(KindCompare, PostgreSQLSequenceBoundsStartAndType) {
  // One side of a comparison. An empty string means the option was left out, and an unknown type
  // counts as bigint.
  struct TSide {
    FT Type = FT::iftUnknown;
    const char* Increment = "";
    const char* Min = "";
    const char* Max = "";
    const char* Start = "";
  };
  struct TCase {
    TSide M, T;
    const char* Expected;  // the ALTER SEQUENCE clauses, empty for none
  };
  // With integer against no type, the implied maximum is 2147483647 against the bigint one, so
  // both the type and "no maxvalue" are written. An ascending sequence starts at its minimum: a
  // minimum of 10 also moves the start from 1 to 10, and writing that start out changes nothing. A
  // descending one has an implied maximum and start of -1, so spelling them out is no difference;
  // there the type shifts the minimum instead.
  const TCase cases[] = {
      {{FT::iftInteger}, {}, " as integer no maxvalue"},
      {{FT::iftBigInt}, {}, ""},
      {{}, {FT::iftSmallInt}, " as bigint no maxvalue"},
      {{FT::iftInteger, "", "", "2147483647"}, {}, " as integer maxvalue 2147483647"},
      {{FT::iftInteger}, {FT::iftInteger, "", "", "2147483647"}, ""},
      {{FT::iftUnknown, "", "10"}, {}, " minvalue 10 start with 10"},
      {{FT::iftUnknown, "", "10", "", "10"}, {FT::iftUnknown, "", "10"}, ""},
      {{FT::iftUnknown, "", "1"}, {}, ""},
      {{}, {FT::iftUnknown, "", "5", "", "7"}, " no minvalue start with 1"},
      {{FT::iftUnknown, "", "", "1000"}, {}, " maxvalue 1000"},
      {{}, {FT::iftUnknown, "", "", "1000"}, " no maxvalue"},
      {{FT::iftUnknown, "", "", "", "50"}, {}, " start with 50"},
      {{FT::iftUnknown, "-1"}, {FT::iftUnknown, "-1", "", "-1", "-1"}, ""},
      {{FT::iftInteger, "-1"}, {FT::iftUnknown, "-1"}, " as integer no minvalue"},
      {{FT::iftUnknown, "2"}, {FT::iftUnknown, "1"}, " increment by 2"},
  };
  for (const TCase& c : cases) {
    // Both models are emptied for each case, so that no sequence of the case before takes part in
    // the comparison.
    M().Clear();
    Tg().Clear();
    Wire(dbPostgreSQL);
    TGnrData* m = Sequence(M(), "s");
    TGnrData* t = Sequence(Tg(), "s");
    for (auto [g, side] : {std::pair{m, &c.M}, std::pair{t, &c.T}}) {
      g->FldData()->FieldType = side->Type;
      g->IncrementBy = side->Increment;
      g->MinValue = side->Min;
      // The setter is used because it also decides NoMaxValue; the other options here are plain
      // fields.
      g->SetMaxValue(side->Max);
      g->StartWith = side->Start;
      // An equal cache on both sides keeps a cache clause out of the expected texts.
      g->SetCache("1");
    }
    ComparePasses();
    std::vector<std::string> statements = Statements();
    // The last value of a sequence whose bounds narrow is moved first.
    std::erase_if(statements, [](const std::string& st) { return st.rfind("SELECT pg_catalog.setval(", 0) == 0; });
    // An empty expectation means no statement at all. Otherwise there must be exactly one ALTER
    // SEQUENCE holding all the clauses, so a case also fails if they are split up.
    const std::string expected = c.Expected;
    EXPECT_EQ(statements, expected.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{"ALTER SEQUENCE s" + expected})
        << c.Expected;
  }
}

TEST_F(KindCompare, PostgreSQLSequenceWithNarrowerBoundsMovesItsLastValueFirst) {
  // Both directions are run because the end that narrows differs: the minimum goes from 1 to 10
  // when ascending, the maximum from -1 to -10 when descending. The increment is equal on both
  // sides and so stays out of the ALTER.
  for (const char* increment : {"1", "-1"}) {
    M().Clear();
    Tg().Clear();
    Wire(dbPostgreSQL);
    TGnrData* m = Sequence(M(), "s");
    Sequence(Tg(), "s")->IncrementBy = increment;
    m->IncrementBy = increment;
    if (increment[0] == '-') {
      m->SetMaxValue("-10");
      m->StartWith = "-20";
    } else {
      m->MinValue = "10";
      m->StartWith = "20";
    }
    ComparePasses();
    // PostgreSQL refuses bounds that exclude the sequence's current value, so setval has to come
    // before the ALTER. The WHERE limits it to values outside the new bound: a last value of 5 is
    // below 10 and moves to 20, while 15 stays. The false argument makes the next call return 20
    // itself, not 21.
    const std::vector<std::string> expected =
        increment[0] == '-'
            ? std::vector<std::string>{"SELECT pg_catalog.setval('s', -20, false) WHERE (SELECT last_value FROM s) > -10",
                                       "ALTER SEQUENCE s maxvalue -10 start with -20"}
            : std::vector<std::string>{"SELECT pg_catalog.setval('s', 20, false) WHERE (SELECT last_value FROM s) < 10",
                                       "ALTER SEQUENCE s minvalue 10 start with 20"};
    EXPECT_EQ(Statements(), expected);
  }
}

TEST_F(KindCompare, NewPostgreSQLSequenceKeepsItsType) {
  Wire(dbPostgreSQL);
  TGnrData* g = Sequence(M(), "s");
  g->FldData()->FieldType = FT::iftInteger;
  g->IncrementBy = "1";
  // No bounds are set, so none are written and the server derives them from the AS type. Losing
  // the type would give a bigint sequence with a wider range.
  EXPECT_EQ(g->Def(), "CREATE SEQUENCE s AS integer INCREMENT BY 1 CACHE 20");
  g->FldData()->FieldType = FT::iftSmallInt;
  EXPECT_EQ(g->Def(), "CREATE SEQUENCE s AS smallint INCREMENT BY 1 CACHE 20");
}

TEST_F(KindCompare, DroppedGeneratorsByServerVersion) {
  Wire(dbInterBase);
  Sequence(Tg(), "GEN_OLD");
  // The version that decides the form of the drop is set on the target, the database the script
  // runs against.
  Tg().IBServerOptions().SQLServerVersion = IBVer::st_FireBird_1x;
  EXPECT_EQ(ComparePasses(), "/* Drop generator... */\r\nDROP GENERATOR GEN_OLD;\r\n\r\n\r\n");
  // A comparison writes statements and leaves the target model as it is, so GEN_OLD is found
  // again. For this version its row is deleted from the system table, with the name as a string
  // literal.
  Tg().IBServerOptions().SQLServerVersion = IBVer::st_InterBase_6x;
  EXPECT_EQ(ComparePasses(),
            "/* Drop generator... */\r\n"
            "/* Drop generator: GEN_OLD */\r\n"
            "DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_OLD';\r\n\r\n"
            "\r\n");
}

TEST_F(KindCompare, NewFirebirdGeneratorAndMSSQLSequenceLeftInPlace) {
  Wire(dbInterBase);
  Sequence(M(), "GEN_ID2");
  EXPECT_EQ(ComparePasses(), "/* Create generator... */\r\nCREATE GENERATOR GEN_ID2;\r\n\r\n\r\n");

  // Without this, GEN_ID2 would still be in the master and would be created in the SQL Server
  // comparison too.
  master.Objs()->Clear();
  Wire(dbMSSQL);
  Sequence(Tg(), "S");
  EXPECT_EQ(ComparePasses(), "");
}

// ---- exceptions ------------------------------------------------------------------

TEST_F(KindCompare, ExceptionTexts) {
  Wire(dbInterBase);
  TExcData* e = Exception(M(), "E_QUOTE", "It's");
  // An apostrophe in the message is doubled inside the literal, in CREATE and ALTER alike.
  EXPECT_EQ(e->Def(), "CREATE EXCEPTION E_QUOTE 'It''s'");
  EXPECT_EQ(e->AlterDef(), "ALTER EXCEPTION E_QUOTE 'It''s'");
  EXPECT_EQ(e->DropDef(), "/* Drop: E_QUOTE (TExcData) */\r\nDROP EXCEPTION E_QUOTE");
}

TEST_F(KindCompare, ExceptionPasses) {
  Wire(dbInterBase);
  Exception(M(), "E_NEW", "It's new");
  Exception(M(), "E_MSG", "New text");
  Exception(Tg(), "E_MSG", "Old text");
  Exception(Tg(), "E_GONE", "x");
  // Only what exists in the target is dropped.
  TExcData* never = Exception(Tg(), "E_NEVER", "x");
  // The flag is cleared from the callback, once the comparison has begun. The pointer stays valid
  // because the target model owns the exception.
  cmp.OnBeforeCompare = [never](TObject*) { never->SetObjCreated(false); };
  cmp.SetCompareObjects(TCmpObjSetType{TCmpObjType::coException});
  // Exceptions are dropped first, then created, then altered, each group under its own heading.
  // E_NEVER appears in none of them.
  EXPECT_EQ(ComparePasses(),
            "/* Drop Exception... */\r\n"
            "/* Drop: E_GONE (TExcData) */\r\n"
            "DROP EXCEPTION E_GONE;\r\n\r\n"
            "\r\n"
            "/* Create Exception... */\r\n"
            "CREATE EXCEPTION E_NEW 'It''s new';\r\n\r\n"
            "\r\n"
            "/* Alter Exception... */\r\n"
            "ALTER EXCEPTION E_MSG 'New text';\r\n\r\n"
            "\r\n");
}

// ---- events ---------------------------------------------------------------------

TEST_F(KindCompare, EventTexts) {
  Wire(dbSybaseASA);
  TEvtData* e = Add<TEvtData>(M(), "Nightly");
  // A new event is enabled and has no HANDLER part until a body is set.
  EXPECT_EQ(e->Def(), "CREATE EVENT Nightly\r\n ENABLE");

  auto schedule = std::make_unique<TEvtSdlData>(e);
  schedule->ObjName = "office hours";
  schedule->StartTime = "8:00AM";
  schedule->EndTime = "6:00PM";
  // Both an hour and a minute interval are set, but the schedule text carries one unit: EVERY 1
  // HOURS, without the 30 minutes.
  schedule->EveryHours = 1;
  schedule->EveryMinutes = 30;
  // Bits 0 to 30 stand for days 1 to 31, and bit 31 is written as 0. Bits 31, 0 and 14 therefore
  // give ON(0, 1, 15), with the 0 in front.
  schedule->DaysOfMonth = (1u << 31) | 1u | (1u << 14);
  // The list key "office" does not reach the text; the schedule's own name does, quoted because of
  // its space.
  e->Schedules.Add("office", std::move(schedule));
  auto second = std::make_unique<TEvtSdlData>(e);
  // Without an end time the schedule is written with START TIME in place of BETWEEN, and without a
  // name it begins right there.
  second->StartTime = "1:00AM";
  second->EverySeconds = 10;
  second->StartDate = "2024-01-01";
  e->Schedules.Add("", std::move(second));
  e->EventType = "GlobalAutoincrement";
  e->WhereCondition = "event_condition('RemainingValues') < 1000";
  e->Enabled = false;
  e->EnableAt = "CONSOLIDATED";
  e->SetBody("BEGIN\r\n  MESSAGE 'x';\r\nEND");
  EXPECT_EQ(e->Def(),
            "CREATE EVENT Nightly\r\n"
            " TYPE GlobalAutoincrement\r\n"
            " WHERE event_condition('RemainingValues') < 1000\r\n"
            " SCHEDULE \"office hours\" BETWEEN '8:00AM' AND '6:00PM' EVERY 1 HOURS ON(0, 1, 15),\r\n"
            // One SCHEDULE word before the list, as the server reads it.
            " START TIME '1:00AM' EVERY 10 SECONDS START DATE '2024-01-01'\r\n"
            " DISABLE AT CONSOLIDATED\r\n"
            "HANDLER\r\n"
            "BEGIN\r\n  MESSAGE 'x';\r\nEND");
  EXPECT_EQ(e->DropDef(), "DROP EVENT Nightly");
}

TEST_F(KindCompare, ChangedEventIsCreatedAgain) {
  Wire(dbSybaseASA);
  // The bodies of E1 differ, and the change is written as a drop followed by a create with the
  // master's body. Events are created and altered before the drops, unlike exceptions.
  Add<TEvtData>(M(), "E1")->SetBody("BEGIN END");
  Add<TEvtData>(Tg(), "E1")->SetBody("BEGIN MESSAGE 'x' END");
  Add<TEvtData>(M(), "E2");
  Add<TEvtData>(Tg(), "E3");
  EXPECT_EQ(ComparePasses(),
            "/* Create event... */\r\n"
            "CREATE EVENT E2\r\n ENABLE\r\ngo\r\n\r\n"
            "\r\n"
            "/* Alter event... */\r\n"
            "DROP EVENT E1\r\ngo\r\n\r\n"
            "CREATE EVENT E1\r\n ENABLE\r\nHANDLER\r\nBEGIN END\r\ngo\r\n\r\n"
            "\r\n"
            "/* Drop event... */\r\n"
            "DROP EVENT E3\r\ngo\r\n\r\n"
            "\r\n");
}

// ---- external functions ------------------------------------------------------------

TEST_F(KindCompare, ExternalFunctionTexts) {
  Wire(dbInterBase);
  TUdfData* f = Function(M(), "ABS", "IB_UDF_abs");
  EXPECT_EQ(f->Def(),
            "DECLARE EXTERNAL FUNCTION ABS\r\n"
            "DOUBLE PRECISION\r\n"
            "RETURNS DOUBLE PRECISION BY VALUE\r\n"
            "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'");
  EXPECT_EQ(f->DropDef(), "/* Drop: ABS (TUdfData) */\r\nDROP EXTERNAL FUNCTION ABS");

  // With no parameters, the declaration goes straight from the name to RETURNS.
  TUdfData* g = Add<TUdfData>(M(), "RAND");
  g->RtnFld->FieldType = FT::iftDoublePrecision;
  g->RtnFld->FncByDescriptor = true;
  g->FreeIt = true;
  g->EntryPoint = "IB_UDF_rand";
  g->ModuleName = "it's";
  EXPECT_EQ(g->Def(),
            "DECLARE EXTERNAL FUNCTION RAND\r\n"
            "RETURNS DOUBLE PRECISION BY DESCRIPTOR FREE_IT\r\n"
            "ENTRY_POINT 'IB_UDF_rand' MODULE_NAME 'it''s'");
  // A parameter number takes the place of the return type and its passing mechanism, although both
  // are still set; FREE_IT stays.
  g->RtnFld->EditRare().FncParameter = 2;
  EXPECT_EQ(g->Def(),
            "DECLARE EXTERNAL FUNCTION RAND\r\n"
            "RETURNS PARAMETER 2 FREE_IT\r\n"
            "ENTRY_POINT 'IB_UDF_rand' MODULE_NAME 'it''s'");
}

TEST_F(KindCompare, NewAndDroppedFunctions) {
  Wire(dbInterBase);
  Function(M(), "F_NEW", "new");
  Function(Tg(), "F_GONE", "gone");
  TUdfData* never = Function(Tg(), "F_NEVER", "never");
  // F_NEVER is marked as not existing in the target during the comparison, so no drop caption is
  // expected for it.
  cmp.OnBeforeCompare = [never](TObject*) { never->SetObjCreated(false); };
  cmp.SetCompareObjects(TCmpObjSetType{TCmpObjType::coFunction});
  ComparePasses();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"F_NEW: create", "F_GONE: drop"}));
}

TEST_F(KindCompare, ChangedFunctionTakesItsViewAndProcedureAlong) {
  Wire(dbInterBase);
  const char* body = "BEGIN\r\n  X = F(1);\r\nEND";
  const char* viewBody = "SELECT F(ID) FROM T";
  TViwData* masterView = nullptr;
  // Both models get the same procedure, view and links, and the entry point of F is the sole
  // difference. Whatever happens to P and V therefore comes from their dependence on F.
  for (TCustomObjs* model : {&M(), &Tg()}) {
    TUdfData* f = Function(*model, "F", model == &M() ? "f_new" : "f_old");
    TPrcData* p = Add<TPrcData>(*model, "P");
    p->SetBody(body);
    TViwData* v = Add<TViwData>(*model, "V");
    v->SetBody(viewBody);
    // The first argument is the user and the second the object used: P and V both depend on F.
    model->LinkDepend(p, f);
    model->LinkDepend(v, f);
    if (model == &M()) masterView = v;
  }
  cmp.SetCompareObjects(TCmpObjSetType{TCmpObjType::coFunction, TCmpObjType::coView, TCmpObjType::coProcedure});
  ComparePasses();
  const std::vector<std::string> statements = Statements();
  // A function cannot be dropped while something uses it. P is emptied by an ALTER and so keeps
  // existing, V is dropped, and then F can be replaced. Afterwards V is created again and P gets
  // its body back, the reverse of the order in which they were released.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"P: empty body", "V: drop", "F: drop", "F: create", "V: create",
                                                  "P: alter"}));
  // This must stop the test on failure, since the lines below index up to element 5.
  ASSERT_EQ(statements.size(), 6u);
  EXPECT_EQ(statements[0], "ALTER PROCEDURE P AS\r\n BEGIN EXIT; END");
  EXPECT_EQ(statements[1], "DROP VIEW V");
  EXPECT_EQ(statements[2], "DROP EXTERNAL FUNCTION F");
  EXPECT_EQ(statements[3],
            "DECLARE EXTERNAL FUNCTION F\r\nDOUBLE PRECISION\r\nRETURNS DOUBLE PRECISION BY VALUE\r\n"
            "ENTRY_POINT 'f_new' MODULE_NAME 'ib_udf'");
  EXPECT_EQ(statements[4], masterView->Def());
  EXPECT_EQ(statements[5], "ALTER PROCEDURE P AS\r\nBEGIN\r\n  X = F(1);\r\nEND");
}

// Records which objects the passes asked to describe.
class TDescribingExec : public TIBSQLExec {
 public:
  // The call is passed on to the base class, so the description statement is still written and
  // Statements() can check it.
  void AddDescription(TDbObj* dbObj) override {
    Described.push_back(dbObj->ObjName());
    TIBSQLExec::AddDescription(dbObj);
  }
  std::vector<std::string> Described;
};

TEST_F(KindCompare, DescriptionAloneChangesNothingElse) {
  Wire(dbInterBase);
  auto describing = std::make_unique<TDescribingExec>();
  TDescribingExec* described = describing.get();
  // The comparison is pointed at the new executor before exec takes ownership, because that
  // assignment destroys the executor exec held until then. The raw pointer stays good: moving a
  // unique_ptr does not move the object.
  cmp.SetSQLExec(describing.get());
  exec = std::move(describing);
  // Each pair is alike except for the description on the master, so a DROP, CREATE or ALTER here
  // would mean that a description counts as a change of the object.
  Function(M(), "F", "f")->SetDescription("Absolute value");
  Function(Tg(), "F", "f");
  Exception(M(), "E", "x")->SetDescription("Raised on x");
  Exception(Tg(), "E", "x");
  Sequence(M(), "G")->SetDescription("Order numbers");
  Sequence(Tg(), "G");
  cmp.SetCompareObjects(TCmpObjSetType{TCmpObjType::coFunction, TCmpObjType::coException, TCmpObjType::coGenerator,
                                       TCmpObjType::coDescription});
  ComparePasses();
  // Only the descriptions are written; nothing is created again.
  EXPECT_EQ(Statements(), (std::vector<std::string>{"COMMENT ON EXTERNAL FUNCTION F IS\r\n'Absolute value'",
                                                    "COMMENT ON EXCEPTION E IS\r\n'Raised on x'",
                                                    "COMMENT ON GENERATOR G IS\r\n'Order numbers'"}));
  EXPECT_EQ(described->Described, (std::vector<std::string>{"F", "E", "G"}));
}

}  // namespace
}  // namespace qor
