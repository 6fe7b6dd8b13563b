// Schemas, Sybase ASA publications and PostgreSQL operators and operator
// classes: their texts and their compare passes, end to end.
#include <gtest/gtest.h>

#include "access/qorCompareFixture.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"

namespace qor {
namespace {

using enum TDatabaseType;

// Builds a master model M() and a target model Tg() in code, runs the compare passes and checks
// the script that would turn the target into the master. Each case calls Wire first to choose the
// dialect, then adds objects, then compares. Expected scripts are spelled out whole, so statement
// order, quoting and terminators are checked along with the SQL. The helpers below build
// publications, operators and operator class items, and the models own what is added to them.
class SchPblOpr : public CompareFixture {
 protected:
  // Each inner list must hold at least the table name, since art[0] is read without a check. The
  // returned pointer stays usable because the model takes over the object.
  TPblData* Publication(TCustomObjs& aModel, const std::vector<std::vector<std::string>>& aArticles) {
    auto pbl = std::make_unique<TPblData>(&aModel);
    pbl->SetObjName("pub");
    pbl->SetOwnUser("DBA");
    // Each article: the table, then its columns.
    for (const auto& art : aArticles) {
      auto a = std::make_unique<TPblArtData>(pbl.get());
      a->OwnUser = "DBA";
      a->TblName = art[0];
      // Starts at 1 because element 0 is the table. {"T", "A", "B"} gives the columns A and B,
      // while {"U"} gives none and renders as the bare table.
      for (std::size_t i = 1; i < art.size(); ++i) a->Flds().Add(art[i], nullptr);
      // The key carries the owner, so {"U"}, {"T"} is held as DBA.T, DBA.U; cases that index
      // Articles() rely on that order.
      pbl->Articles().Add("DBA." + art[0], std::move(a));
    }
    return aModel.AddObj(std::move(pbl));
  }

  // An empty aLeft or aRight means the operator has no argument on that side.
  TOprData* Operator(TCustomObjs& aModel, const std::string& aName, const std::string& aLeft,
                     const std::string& aRight, const std::string& aProc) {
    auto opr = std::make_unique<TOprData>(&aModel);
    opr->SetSchema("public");
    opr->SetObjName(aName);
    opr->LeftArg = aLeft;
    opr->RightArg = aRight;
    opr->Proc = aProc;
    return aModel.AddObj(std::move(opr));
  }

  // Empty argument types leave the item without a signature; giving just one makes the other
  // render as NONE.
  static void AddOperatorItem(TOpcData& aClass, int aNumber, const std::string& aName, const std::string& aLeft = "",
                              const std::string& aRight = "") {
    auto item = std::make_unique<TOpcOprData>(&aClass);
    item->Number = aNumber;
    item->ObjName = aName;
    item->lArg = aLeft;
    item->rArg = aRight;
    aClass.Opr.Add(aName, std::move(item));
  }
};

// ---- schemas --------------------------------------------------------------------

TEST_F(SchPblOpr, PostgreSQLPublicSchemaIsNeverCreatedOrDropped) {
  Wire(dbPostgreSQL);
  Add<TSchData>(M(), "public");
  Add<TSchData>(M(), "sales");
  Add<TSchData>(Tg(), "Public");  // only "public" itself is built in
  // The master's "public" gives no CREATE. "Public" in the target differs in case, so it is
  // dropped, and its mixed case needs the quotes.
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "CREATE SCHEMA sales;\r\n\r\n"
            "DROP SCHEMA \"Public\";\r\n\r\n");
  // Both models are emptied so that "public" exists in the target alone. It is not dropped, and
  // with no statement to write the SET line is absent too.
  M().Clear();
  Tg().Clear();
  Add<TSchData>(Tg(), "public");
  EXPECT_EQ(ComparePasses(), "");
}

TEST_F(SchPblOpr, MSSQLSchemaAuthorizationOnlyForAnotherOwner) {
  Wire(dbMSSQL);
  // The owner differs from the schema name, so the AUTHORIZATION clause is written.
  Add<TSchData>(M(), "SALES")->OwnName = "BOB";
  // "stock" equals STOCK when case is ignored, so the schema counts as its own owner and the
  // clause is left out.
  Add<TSchData>(M(), "STOCK")->OwnName = "stock";
  TSchData* sys = Add<TSchData>(M(), "GUEST");
  // A system name marks a built-in schema: GUEST is not created here, and SYS below is not dropped
  // though the master lacks it.
  sys->SetSysName("GUEST");
  TSchData* excluded = Add<TSchData>(M(), "SKIP");
  excluded->CompExclude = true;
  Add<TSchData>(Tg(), "SYS")->SetSysName("SYS");
  Add<TSchData>(Tg(), "OLD");
  EXPECT_EQ(ComparePasses(),
            "CREATE SCHEMA SALES AUTHORIZATION BOB\r\nGO\r\n\r\n"
            "CREATE SCHEMA STOCK\r\nGO\r\n\r\n"
            "DROP SCHEMA OLD\r\nGO\r\n\r\n");
}

TEST_F(SchPblOpr, NoSchemaStatementsForFirebird) {
  Wire(dbInterBase);
  // One schema to create and one to drop, so silence in both directions is checked.
  Add<TSchData>(M(), "SALES");
  Add<TSchData>(Tg(), "OLD");
  EXPECT_EQ(ComparePasses(), "");
}

// ---- publications ---------------------------------------------------------------

TEST_F(SchPblOpr, PublicationText) {
  Wire(dbSybaseASA);
  // Articles render in key order whatever order they were read in.
  TPblData* pbl = Publication(M(), {{"U"}, {"T", "A", "B"}});
  // A table with columns lists them in parentheses, one without is named alone. The blank after
  // the separating comma is part of the text.
  EXPECT_EQ(pbl->Def(),
            "CREATE PUBLICATION DBA.pub (\r\n"
            "    TABLE DBA.T(A, B), \r\n"
            "    TABLE DBA.U\r\n"
            ")");
  EXPECT_EQ(pbl->DropDef(), "DROP PUBLICATION DBA.pub");
}

TEST_F(SchPblOpr, PublicationGainingAColumnIsDroppedAndCreated) {
  Wire(dbSybaseASA);
  Publication(M(), {{"T", "A", "B"}, {"U"}});
  // The target lacks column B. Index 0 below is T, not U, because the articles are sorted by key.
  TPblData* old = Publication(Tg(), {{"U"}, {"T", "A"}});
  // A WHERE condition is carried but not compared.
  old->Articles()[0]->WhereClause = "X > 0";
  EXPECT_EQ(ComparePasses(),
            "DROP PUBLICATION DBA.pub\r\ngo\r\n\r\n"
            "CREATE PUBLICATION DBA.pub (\r\n"
            "    TABLE DBA.T(A, B), \r\n"
            "    TABLE DBA.U\r\n"
            ")\r\ngo\r\n\r\n");
}

TEST_F(SchPblOpr, UnchangedPublicationWritesNothing) {
  Wire(dbSybaseASA);
  Publication(M(), {{"T", "A"}, {"U"}});
  TPblData* old = Publication(Tg(), {{"U"}, {"T", "A"}});
  // Index 1 is U after sorting. The differing SUBSCRIBE BY value must not make the publication
  // count as changed.
  old->Articles()[1]->SubscribeBy = "REP";
  EXPECT_EQ(ComparePasses(), "");
}

// ---- operators ------------------------------------------------------------------

TEST_F(SchPblOpr, OperatorKeysAndTexts) {
  Wire(dbPostgreSQL);
  TOprData* prefix = Operator(M(), "!!", "", "integer", "fact");
  // The missing left side shows as NONE. The key has a blank before the parenthesis, the DROP text
  // does not.
  EXPECT_EQ(prefix->ObjKeyDef(), "public.!! (NONE, integer)");
  EXPECT_EQ(prefix->Caption(), "public.!! (NONE, integer)");
  EXPECT_EQ(prefix->DropDef(), "DROP OPERATOR public.!!(NONE, integer)");
  // Same name with the argument on the other side: the argument types are part of the key, so both
  // operators fit in one model.
  TOprData* postfix = Operator(M(), "!!", "integer", "", "fact");
  EXPECT_EQ(postfix->DropDef(), "DROP OPERATOR public.!!(integer, NONE)");
  // With both sides empty, CREATE leaves LEFTARG and RIGHTARG out instead of writing NONE as DROP
  // does.
  prefix->RightArg = "";
  EXPECT_EQ(prefix->Def(), "CREATE OPERATOR public.!!(\r\nPROCEDURE = fact)");
  TOprData* eq = Operator(M(), "===", "box", "box", "box_eq");
  eq->Commutator = "===";
  eq->Negator = "!==";
  eq->Restrict = "eqsel";
  eq->Join = "eqjoinsel";
  eq->Hashes = true;
  eq->Merges = true;
  eq->Sort1 = "<";
  eq->GtCmp = ">";
  EXPECT_EQ(eq->Def(),
            "CREATE OPERATOR public.===(\r\n"
            "PROCEDURE = box_eq,\r\n"
            "LEFTARG = box,\r\n"
            "RIGHTARG = box,\r\n"
            "COMMUTATOR = ===,\r\n"
            "NEGATOR = !==,\r\n"
            "RESTRICT = eqsel,\r\n"
            "JOIN = eqjoinsel,\r\n"
            "HASHES,\r\n"
            "MERGES,\r\n"
            "SORT1 = <,\r\n"
            "GTCMP = >)");
}

TEST_F(SchPblOpr, OperatorClassTexts) {
  Wire(dbPostgreSQL);
  TOpcData* opc = Add<TOpcData>(M(), "box_ops", "public");
  opc->ForType = "box";
  opc->IdxMethod = "btree";
  opc->DefOpClass = true;
  AddOperatorItem(*opc, 1, "<");
  AddOperatorItem(*opc, 3, "=", "box");
  // The key names the index method but not the schema.
  EXPECT_EQ(opc->ObjKeyDef(), "box_ops(btree)");
  EXPECT_EQ(opc->Def(),
            "CREATE OPERATOR CLASS public.box_ops DEFAULT FOR TYPE box USING btree AS\r\n"
            "OPERATOR 1 <,\r\n"
            "OPERATOR 3 = (box, NONE)");
  // The item was given no schema of its own; "public" comes from the class it was built with.
  EXPECT_EQ(opc->Opr[1]->ObjKeyDef(), "public.= (box, NONE)");
  // RECHECK is not part of the text.
  opc->Opr[0]->ReCheck = true;
  auto fnc = std::make_unique<TOpcFncData>(opc);
  fnc->Number = 1;
  fnc->ObjName = "box_cmp";
  fnc->Params.Add("box", nullptr);
  // The same type is added twice on purpose: the parameter list has to keep duplicates, or the
  // signature would shrink to (box).
  fnc->Params.Add("box", nullptr);
  EXPECT_EQ(fnc->ParamDef(), "(box, box)");
  EXPECT_EQ(fnc->ObjKeyDef(), "public.box_cmp(box, box)");
  opc->Fnc.Add("box_cmp", std::move(fnc));
  opc->Storage = "box";
  // Operators come first, then functions, then STORAGE. The first line still reads OPERATOR 1 <
  // although ReCheck is now set.
  EXPECT_EQ(opc->Def(),
            "CREATE OPERATOR CLASS public.box_ops DEFAULT FOR TYPE box USING btree AS\r\n"
            "OPERATOR 1 <,\r\n"
            "OPERATOR 3 = (box, NONE),\r\n"
            "FUNCTION 1 box_cmp(box, box),\r\n"
            "STORAGE box");
  EXPECT_EQ(opc->DropDef(), "DROP OPERATOR CLASS public.box_ops USING btree");
}

TEST_F(SchPblOpr, OperatorsCreatedChangedAndDropped) {
  Wire(dbPostgreSQL);
  Operator(M(), "!!", "", "integer", "fact");
  Operator(M(), "===", "box", "box", "box_eq2");
  Operator(Tg(), "===", "box", "box", "box_eq");
  Operator(Tg(), "##", "box", "box", "box_x");
  // "!!" exists in the master alone and is created. "===" differs in its procedure, so it is
  // dropped and created in place. "##" exists in the target alone and is dropped last.
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "SET SEARCH_PATH=public;\r\n\r\n"
            "CREATE OPERATOR public.!!(\r\nPROCEDURE = fact,\r\nRIGHTARG = integer);\r\n\r\n"
            "DROP OPERATOR public.===(box, box);\r\n\r\n"
            "CREATE OPERATOR public.===(\r\nPROCEDURE = box_eq2,\r\nLEFTARG = box,\r\nRIGHTARG = box);\r\n\r\n"
            "DROP OPERATOR public.##(box, box);\r\n\r\n");
}

TEST_F(SchPblOpr, OperatorPassesRunForPostgreSQLOnly) {
  Wire(dbInterBase);
  // One operator to create and one to drop, so either pass running for this dialect would leave
  // text in the script.
  Operator(M(), "!!", "", "integer", "fact");
  Operator(Tg(), "##", "box", "box", "box_x");
  EXPECT_EQ(ComparePasses(), "");
}

}  // namespace
}  // namespace qor
