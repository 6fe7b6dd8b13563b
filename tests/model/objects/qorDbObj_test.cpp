// Metadata object base: keys, names, captions, base DDL texts, comments,
// quoting, server-generated constraint names and pointers that never dangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCustomExtract.h"

using namespace qor;

namespace {

class TestViw : public TViwData {
 public:
  using TViwData::TViwData;
  std::string Def() const override { return Text(); }
};

// A model of a type; MS SQL Server names keep their case unless asked otherwise.
void SetType(TCustomObjs& objs, TDatabaseType type, bool mssqlCaseSensitive = true) {
  objs.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = mssqlCaseSensitive;
  objs.SetDatabaseType(type);
}

}  // namespace

TEST(TDbObj, ObjKeyDefByDialect) {
  TObjs objs;
  SetType(objs, TDatabaseType::dbMSSQL);
  TIdxData idx(&objs);
  idx.SetObjName("IX1");
  idx.TblName = "T";
  EXPECT_EQ(idx.ObjKeyDef(), "T.IX1");
  idx.SetSchema("dbo");
  EXPECT_EQ(idx.ObjKeyDef(), "dbo.T.IX1");

  TTblData tbl(&objs);
  tbl.SetObjName("ORDERS");
  tbl.SetSchema("sales");
  EXPECT_EQ(tbl.ObjKeyDef(), "sales.ORDERS");
  SetType(objs, TDatabaseType::dbOracle);
  EXPECT_EQ(tbl.ObjKeyDef(), "sales.ORDERS");
  // Other dialects key by the bare name.
  SetType(objs, TDatabaseType::dbInterBase);
  EXPECT_EQ(tbl.ObjKeyDef(), "ORDERS");
}

TEST(TDbObj, PrefixStrippedAndReappliedForTheLinkedModel) {
  TCustomDBStructure masterStructure, targetStructure;
  TObjs master, target;
  masterStructure.Setdb_prefix("M_");
  targetStructure.Setdb_prefix("T_");
  master.SetDBStructure(&masterStructure);
  target.SetDBStructure(&targetStructure);
  master.SetDatabaseType(TDatabaseType::dbInterBase);
  master.SetLinkedObjs(&target);

  TTblData tbl(&master);
  tbl.SetObjName("M_ORDERS");
  EXPECT_EQ(tbl.ShortObjName(), "ORDERS");
  EXPECT_EQ(tbl.ObjKeyDef(), "ORDERS");
  EXPECT_EQ(tbl.RefObjName(), "T_ORDERS");
  EXPECT_EQ(tbl.Caption(), "ORDERS");
  // The prefix is compared case-sensitively.
  tbl.SetObjName("m_ORDERS");
  EXPECT_EQ(tbl.ShortObjName(), "m_ORDERS");
  tbl.SetObjName("ORDERS");
  EXPECT_EQ(tbl.ObjKeyDef(), "ORDERS");
}

TEST(TDbObj, MSSQLNamesUpperCasedUnlessCaseSensitive) {
  TObjs objs;
  SetType(objs, TDatabaseType::dbMSSQL, false);
  TTblData tbl(&objs);
  tbl.SetSchema("dbo");
  tbl.SetObjName("Orders");
  EXPECT_EQ(tbl.Schema(), "DBO");
  EXPECT_EQ(tbl.ObjName(), "ORDERS");
  objs.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  tbl.SetObjName("Orders");
  EXPECT_EQ(tbl.ObjName(), "Orders");
  // No other dialect changes the case.
  SetType(objs, TDatabaseType::dbPostgreSQL, false);
  tbl.SetObjName("Orders");
  EXPECT_EQ(tbl.ObjName(), "Orders");
}

TEST(TDbObj, RendersForTheLinkedModelWhileGenTargetDefIsSet) {
  TObjs master, target;
  master.SetDatabaseType(TDatabaseType::dbInterBase);
  SetType(target, TDatabaseType::dbMSSQL);
  target.IBServerOptions().SQLDialect = 1;
  master.SetLinkedObjs(&target);
  TTblData tbl(&master);
  tbl.SetObjName("ORDERS");
  tbl.SetSchema("dbo");
  EXPECT_EQ(tbl.DatabaseType(), TDatabaseType::dbInterBase);
  EXPECT_EQ(tbl.ObjKeyDef(), "ORDERS");
  master.SetGenTargetDef(true);
  EXPECT_EQ(tbl.DatabaseType(), TDatabaseType::dbMSSQL);
  EXPECT_EQ(tbl.IBserverOptions().SQLDialect, 1);
  EXPECT_EQ(tbl.ObjKeyDef(), "dbo.ORDERS");
  EXPECT_EQ(tbl.Caption(), "dbo.ORDERS");

  TDbObj orphan(nullptr);
  EXPECT_EQ(orphan.DatabaseType(), TDatabaseType::dbAbstract);
  EXPECT_EQ(orphan.CompareObjects().ToInt(), 8388607u);
  EXPECT_EQ(orphan.QuoteIdent("a b"), "a b");
}

TEST(TDbObj, CaptionsAndFullNames) {
  TObjs objs;
  SetType(objs, TDatabaseType::dbSybaseASA);
  TTblData tbl(&objs);
  tbl.SetObjName("ORDERS");
  EXPECT_EQ(tbl.ObjFullName(), "DBA.ORDERS");
  EXPECT_EQ(tbl.Caption(), "ORDERS");
  tbl.SetOwnUser("sales");
  EXPECT_EQ(tbl.ObjFullName(), "sales.ORDERS");
  EXPECT_EQ(tbl.Caption(), "sales.ORDERS");

  SetType(objs, TDatabaseType::dbPostgreSQL);
  TFldData fld(&objs, &tbl);
  fld.SetObjName("id");
  fld.SetSchema("public");
  EXPECT_EQ(fld.ObjFullName(), "id");
  EXPECT_EQ(fld.TDbObj::GetCaption(), "id");

  // An unnamed object shows its server-generated name.
  TCtrData ctr(&objs);
  ctr.SetSysName("orders_pkey");
  EXPECT_EQ(ctr.TDbObj::GetCaption(), "orders_pkey");
}

TEST(TDbObj, DropDefCommentLineAndKindText) {
  TObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbInterBase);
  TTblData tbl(&objs);
  tbl.SetObjName("T");
  TFldData fld(&objs, &tbl);
  fld.SetObjName("C");
  fld.OwnName = "T";
  EXPECT_EQ(fld.TDbObj::DropDef(), "/* Drop: C (TFldData) */\r\nALTER TABLE T DROP C");
  TIdxData idx(&objs);
  idx.SetObjName("IX");
  EXPECT_EQ(idx.TDbObj::DropDef(), "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX");
  EXPECT_EQ(tbl.TDbObj::DropDef(), "/* Drop: T (TTblData) */\r\n");
  EXPECT_EQ(tbl.TDbObj::AlterDef(), "/* Alter <...> */");
}

TEST(TDbObj, GenCommentCannotBeEndedByItsText) {
  TObjs objs;
  TDbObj obj(&objs);
  EXPECT_EQ(obj.GenComment("Create Table..."), "/* Create Table... */");
  // A description holding "*/" would otherwise turn the rest into SQL.
  EXPECT_EQ(obj.GenComment("x */ DROP TABLE T; /* y"), "/* x * / DROP TABLE T; / * y */");
  EXPECT_EQ(obj.GenComment("a*/"), "/* a* / */");
  objs.SetDatabaseType(TDatabaseType::dbSybaseASA);
  EXPECT_EQ(obj.GenComment("x"), "% x");
  // A "%" comment ends at the line break: every line keeps its mark.
  EXPECT_EQ(obj.GenComment("one\r\nDROP TABLE T"), "% one\r\n% DROP TABLE T");
}

TEST(TDbObj, QuoteIdentThroughTheDialectHookOrTheOLEDBChoice) {
  TObjs objs;
  TDbObj obj(&objs);
  objs.SetDatabaseType(TDatabaseType::dbCustomOLEDB);
  objs.SetIdentQuote(TIdentQuoteType::iqBrackQuote);
  EXPECT_EQ(obj.QuoteIdent("Name"), "[Name]");
  objs.SetIdentQuote(TIdentQuoteType::iqSingleQuote);
  EXPECT_EQ(obj.QuoteIdent("Name"), "'Name'");
  objs.SetIdentQuote(TIdentQuoteType::iqDoubleQuote);
  EXPECT_EQ(obj.QuoteIdent("Name"), "\"Name\"");
  objs.SetIdentQuote(TIdentQuoteType::iqAutoQuote);
  EXPECT_EQ(obj.QuoteIdent("Name"), "Name");

  static TDatabaseType seenType;
  static TIBSQLDialectType seenDialect;
  SetQuoteIdentForHook([](std::string_view ident, TDatabaseType type, TIBSQLServerVersionType,
                          TIBSQLDialectType dialect) {
    seenType = type;
    seenDialect = dialect;
    std::string quoted(1, '<');
    quoted.append(ident).push_back('>');
    return quoted;
  });
  objs.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  objs.IBServerOptions().SQLDialect = 1;
  EXPECT_EQ(obj.QuoteIdent("Name"), "<Name>");
  EXPECT_EQ(seenType, TDatabaseType::dbPostgreSQL);
  EXPECT_EQ(seenDialect, 1);
  obj.SetObjName("T");
  obj.SetSchema("s");
  EXPECT_EQ(obj.ObjFullName(), "<s>.<T>");
  SetQuoteIdentForHook(nullptr);
  EXPECT_EQ(obj.QuoteIdent("Name"), "\"Name\"");  // the dialect routines again
}

TEST(TDbObj, CompareDefOfPostgreSQLViewsIgnoresLineBreaksAndBlankRuns) {
  TObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  TestViw a(&objs), b(&objs);
  a.SetText("SELECT a,\r\n       b\nFROM t");
  b.SetText("SELECT a, b FROM   t");
  EXPECT_EQ(a.CompareDef(), "SELECT a, b FROM t");
  EXPECT_EQ(a.CompareDef(), b.CompareDef());
  objs.SetDatabaseType(TDatabaseType::dbInterBase);
  EXPECT_NE(a.CompareDef(), b.CompareDef());
}

TEST(TDbObj, MSSQLSystemNames) {
  TObjs objs;
  SetType(objs, TDatabaseType::dbMSSQL);
  struct Case {
    const char* name;
    TConstraintType type;
    bool sysName;
  };
  const Case cases[] = {
      {"PK__ORDERS__1A2B3C4D", TConstraintType::ctPKey, true},
      {"PK__ORDERS__1A2B3C4D", TConstraintType::ctUnique, false},
      {"PK__ORDERS__1a2b3c4d", TConstraintType::ctPKey, false},
      {"DF__T__C__0123ABCD", TConstraintType::ctDefault, true},
      {"UQ__T__0123ABCD", TConstraintType::ctUnique, true},
      {"FK__T__U__89ABCDEF", TConstraintType::ctFKey, true},
      {"PK__1A2B3C4D", TConstraintType::ctPKey, true},  // suffix overlapping the prefix
      {"CK__T__0123ABCD", TConstraintType::ctCheck, false},
      {"PK_ORDERS", TConstraintType::ctPKey, false},
      {"PK__T_1A2B3C4D", TConstraintType::ctPKey, false},
  };
  for (const Case& c : cases) {
    TCtrData ctr(&objs);
    ctr.SetctType(c.type);
    ctr.SetObjName(c.name);
    EXPECT_EQ(ctr.MSSQLCheckSysName(), c.sysName) << c.name;
    EXPECT_EQ(ctr.ObjName(), c.sysName ? "" : c.name) << c.name;
    EXPECT_EQ(ctr.SysName(), c.sysName ? c.name : "") << c.name;
  }
  TIdxData idx(&objs);
  idx.SetObjName("PK__ORDERS__1A2B3C4D");
  EXPECT_FALSE(idx.MSSQLCheckSysName());
}

TEST(TDbObj, PostgreSQLAndDB2SystemNames) {
  TObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  struct Case {
    std::string name;
    TConstraintType type;
    bool sysName;
    std::string table = "orders";
  };
  // A table name of 63 bytes, the most the server keeps: the names the
  // server gives its keys cut the table's part so that they fit too, on a
  // character boundary.
  const std::string longTable = "customer_account_" + std::string(44, 'x') + "_s";
  std::string umlauts = "a";
  for (int i = 0; i < 31; ++i) umlauts += "\xC3\xA4";
  const Case cases[] = {
      {"orders_pkey", TConstraintType::ctPKey, true},
      {"Orders_pkey", TConstraintType::ctPKey, false},
      {"orders_cust_id_fkey", TConstraintType::ctFKey, true},
      {"orders_check", TConstraintType::ctCheck, true},
      // A check of one column is named after it; a clash numbers the label.
      {"orders_cust_id_check", TConstraintType::ctCheck, true},
      {"orders_other_check", TConstraintType::ctCheck, false},
      {"orders_check12", TConstraintType::ctCheck, true},
      {"orders_pkey1", TConstraintType::ctPKey, true},
      {"orders_pkey1a", TConstraintType::ctPKey, false},
      {"orders_cust_id_key", TConstraintType::ctUnique, true},
      {"orders_cust_id_key2", TConstraintType::ctUnique, true},
      {"orders_", TConstraintType::ctUnique, false},
      {"orders_pkey", TConstraintType::ctUnique, false},
      {longTable.substr(0, 58) + "_pkey", TConstraintType::ctPKey, true, longTable},
      {longTable + "_pkey", TConstraintType::ctPKey, false, longTable},
      {longTable.substr(0, 49) + "_cust_id_fkey", TConstraintType::ctFKey, false, longTable},
      {longTable.substr(0, 50) + "_cust_id_fkey", TConstraintType::ctFKey, true, longTable},
      {umlauts.substr(0, 57) + "_pkey", TConstraintType::ctPKey, true, umlauts},
  };
  for (const Case& c : cases) {
    TCtrData ctr(&objs);
    ctr.SetctType(c.type);
    ctr.SetTblName(c.table);
    if (c.type == TConstraintType::ctFKey || c.type == TConstraintType::ctUnique) ctr.Flds.Add("cust_id", nullptr);
    if (c.type == TConstraintType::ctCheck) ctr.SetBody("(cust_id > 0) AND other (1) AND 'x'::other");
    ctr.SetObjName(c.name);
    EXPECT_EQ(ctr.PgCheckSysName(), c.sysName) << c.name;
    EXPECT_EQ(ctr.ObjName(), c.name) << "the check alone changes nothing";
    ctr.CheckSysName();
    EXPECT_EQ(ctr.ObjName(), c.sysName ? "" : c.name) << c.name;
    EXPECT_EQ(ctr.SysName(), c.sysName ? c.name : "") << c.name;
  }

  TDmnData dmn(&objs);
  dmn.SetObjName("positive");
  if (!dmn.fData) dmn.fData = std::make_unique<TFldData>(&objs, &dmn);
  dmn.fData->SetCheckDef("VALUE > 0");
  dmn.fData->EditRare().CtrName = "positive_check";
  EXPECT_TRUE(dmn.PgCheckSysName());
  dmn.CheckSysName();
  EXPECT_EQ(dmn.fData->Rare().CtrName, "");
  EXPECT_EQ(dmn.ObjName(), "positive");

  objs.SetDatabaseType(TDatabaseType::dbDB2);
  TCtrData db2(&objs);
  db2.SetObjName("SQL120101123456789");
  EXPECT_TRUE(db2.DB2CheckSysName());
  db2.CheckSysName();
  EXPECT_EQ(db2.SysName(), "SQL120101123456789");
  db2.SetObjName("SQL12010112345678");
  EXPECT_FALSE(db2.DB2CheckSysName());
}

TEST(TDbObj, CreatedFlagIsSharedWithTheCounterpart) {
  TObjs master, target;
  TDbObj m(&master), t(&target);
  m.SetRefObj(&t);
  m.SetObjCreated(false);
  EXPECT_FALSE(t.ObjCreated());
  m.SetObjCreated(true);
  EXPECT_TRUE(t.ObjCreated());
}

TEST(TDbObj, PointersToAFreedObjectAreCleared) {
  TObjs objs;
  auto a = std::make_unique<TDbObj>(&objs);
  auto b = std::make_unique<TDbObj>(&objs);
  a->SetObjName("A");
  b->SetObjName("B");
  a->SetRefObj(b.get());
  b->SetRefObj(a.get());
  objs.LinkDepend(a.get(), b.get());
  objs.LinkDepend(b.get(), a.get());
  ASSERT_EQ(a->UseOf().Count(), 1);
  ASSERT_EQ(a->UseIn().Count(), 1);
  TDbObjRef watch = b.get();
  b.reset();
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(a->RefObj(), nullptr);
  EXPECT_EQ(a->UseOf().Count(), 0);
  EXPECT_EQ(a->UseIn().Count(), 0);

  // A counterpart in a model that is freed is cleared as well.
  auto other = std::make_unique<TObjs>();
  auto filed = other->AddObj(std::make_unique<TTblData>(other.get()));
  ASSERT_NE(filed, nullptr);
  a->SetRefObj(filed);
  other.reset();
  EXPECT_EQ(a->RefObj(), nullptr);
}

// Counterparts that point to each other clear each other from either end,
// also after one of them has turned to a third object.
TEST(TDbObj, CounterpartPairsAreClearedFromEitherEnd) {
  TObjs master, target;
  // A pair made by a pointer each way, or in one step; the one step also
  // over a counterpart either had before.
  enum class TMade { EachWay, OneStep, OneStepOverAnother };
  for (TMade made : {TMade::EachWay, TMade::OneStep, TMade::OneStepOverAnother})
    for (int freed = 0; freed < 2; ++freed) {
      const std::string where = std::to_string(static_cast<int>(made)) + "/" + std::to_string(freed);
      auto a = std::make_unique<TDbObj>(&master);
      auto b = std::make_unique<TDbObj>(&target);
      auto before = std::make_unique<TDbObj>(&target);
      if (made == TMade::EachWay) {
        a->SetRefObj(b.get());
        b->SetRefObj(a.get());
      } else {
        if (made == TMade::OneStepOverAnother) TDbObj::SetRefPair(*a, *before);
        TDbObj::SetRefPair(*a, *b);
      }
      EXPECT_EQ(a->RefObj(), b.get()) << where;
      EXPECT_EQ(b->RefObj(), a.get()) << where;
      EXPECT_FALSE(b->HasRefsToMe()) << where;
      // The one a left still points to it, registered.
      EXPECT_EQ(a->HasRefsToMe(), made == TMade::OneStepOverAnother) << where;
      if (made == TMade::OneStepOverAnother) {
        EXPECT_EQ(before->RefObj(), a.get()) << where;
        before.reset();
        EXPECT_FALSE(a->HasRefsToMe()) << where;
      }
      (freed == 0 ? a : b).reset();
      const TDbObj* left = freed == 0 ? b.get() : a.get();
      EXPECT_EQ(left->RefObj(), nullptr) << where;
    }
  auto a = std::make_unique<TDbObj>(&master);
  auto b = std::make_unique<TDbObj>(&target);
  auto c = std::make_unique<TDbObj>(&target);
  a->SetRefObj(b.get());
  b->SetRefObj(a.get());
  a->SetRefObj(c.get());  // b still points to a
  EXPECT_EQ(b->RefObj(), a.get());
  c.reset();
  EXPECT_EQ(a->RefObj(), nullptr);
  a->SetRefObj(b.get());  // a pair again
  a->SetRefObj(nullptr);
  EXPECT_EQ(b->RefObj(), a.get());
  a.reset();
  EXPECT_EQ(b->RefObj(), nullptr);
}

// A link whose twin was removed alone, or that was pointed elsewhere, is
// still taken out of its list when the object it leads to goes, and keeps
// the place in the script it was made at.
TEST(TDbObj, ALinkWithoutItsTwinIsRemovedWhenItsObjectGoes) {
  TObjs objs;
  TDbObj hub(&objs);
  auto a = std::make_unique<TDbObj>(&objs);
  auto b = std::make_unique<TDbObj>(&objs);
  auto other = std::make_unique<TDbObj>(&objs);
  other->SetObjName("OTHER");
  objs.LinkDepend(a.get(), &hub, "", 4, 9);
  objs.LinkDepend(b.get(), &hub, "", 5, 11);
  for (const TDependObj* link : {a->UseOf()[0], hub.UseIn()[0]}) {
    EXPECT_EQ(link->PosX(), 4);
    EXPECT_EQ(link->PosY(), 9);
  }
  ASSERT_TRUE(a->UseOf().Remove(a->UseOf()[0]));
  ASSERT_EQ(hub.UseIn().Count(), 2);
  EXPECT_EQ(hub.UseIn()[0]->PosX(), 4);
  EXPECT_EQ(hub.UseIn()[0]->PosY(), 9);
  a.reset();
  ASSERT_EQ(hub.UseIn().Count(), 1);
  EXPECT_EQ(hub.UseIn()[0]->Obj.get(), b.get());

  hub.UseIn()[0]->SetObj(other.get());
  EXPECT_EQ(hub.UseIn().Names(0), "OTHER");
  EXPECT_EQ(hub.UseIn()[0]->PosX(), 5);
  EXPECT_EQ(hub.UseIn()[0]->PosY(), 11);
  ASSERT_EQ(b->UseOf().Count(), 1);
  EXPECT_EQ(b->UseOf()[0]->PosX(), 5);
  EXPECT_EQ(b->UseOf()[0]->PosY(), 11);
  b.reset();  // its link to the hub goes with it
  ASSERT_EQ(hub.UseIn().Count(), 1);
  other.reset();
  EXPECT_EQ(hub.UseIn().Count(), 0);
}

// What few links carry (a column name, the table or view of a column, the
// computed mark) belongs to the one link it was given to, stays with it once
// its twin has gone, and goes with it; the pointers it holds are cleared
// when their objects go.
TEST(TDbObj, ALinksRarePartStaysWithItAndGoesWithIt) {
  const std::size_t partsBefore = TDependObj::LiveRareParts();
  {
    TObjs objs;
    auto used = std::make_unique<TDbObj>(&objs);
    auto a = std::make_unique<TDbObj>(&objs);
    auto b = std::make_unique<TDbObj>(&objs);
    auto owner = std::make_unique<TDbObj>(&objs);
    objs.LinkDepend(a.get(), used.get(), "", 4, 9);
    objs.LinkDepend(b.get(), used.get(), "", 5, 11);
    TDependObj* aLink = a->UseOf()[0];
    TDependObj* aTwin = used->UseIn()[0];
    TDependObj* bTwin = used->UseIn()[1];
    aLink->SetObjField("C1");
    aLink->SetTblObj(owner.get());
    aTwin->SetComputed(true);
    bTwin->SetViwObj(owner.get());
    EXPECT_EQ(aLink->ObjField(), "C1");
    EXPECT_EQ(aTwin->ObjField(), "");
    EXPECT_EQ(aLink->tblObj(), owner.get());
    EXPECT_EQ(aLink->viwObj(), nullptr);
    EXPECT_FALSE(aLink->Computed());
    EXPECT_TRUE(aTwin->Computed());
    EXPECT_EQ(bTwin->viwObj(), owner.get());
    EXPECT_EQ(b->UseOf()[0]->viwObj(), nullptr);
    EXPECT_EQ(aLink->GetCaption(), " (field: C1)");
    EXPECT_TRUE(a->UseOf().Holds(used.get(), "C1"));
    EXPECT_FALSE(a->UseOf().Holds(used.get(), ""));
    EXPECT_EQ(TDependObj::LiveRareParts(), partsBefore + 3);

    // The twin leaves with its own part; the link keeps its part, its place
    // and its list.
    ASSERT_TRUE(used->UseIn().Remove(aTwin));
    EXPECT_EQ(aLink->ObjField(), "C1");
    EXPECT_EQ(aLink->tblObj(), owner.get());
    EXPECT_FALSE(aLink->Computed());
    EXPECT_EQ(aLink->PosX(), 4);
    EXPECT_EQ(aLink->PosY(), 9);
    EXPECT_EQ(aLink->Holder(), &a->UseOf());
    EXPECT_EQ(TDependObj::LiveRareParts(), partsBefore + 2);

    owner.reset();
    EXPECT_EQ(aLink->tblObj(), nullptr);
    EXPECT_EQ(bTwin->viwObj(), nullptr);
    EXPECT_EQ(aLink->ObjField(), "C1");

    // Its object goes: the link leaves its list, and its part goes along.
    used.reset();
    EXPECT_TRUE(a->UseOf().Empty());
    EXPECT_TRUE(b->UseOf().Empty());
    EXPECT_EQ(TDependObj::LiveRareParts(), partsBefore);
  }
  EXPECT_EQ(TDependObj::LiveRareParts(), partsBefore);
}

// Links get rare parts, leave their twins and go on several threads at
// once: each keeps its own part, and every part goes with its link.
TEST(TDbObj, RarePartsOfLinksOnSeveralThreads) {
  const std::size_t partsBefore = TDependObj::LiveRareParts();
  constexpr int kThreads = 4, kLinks = 300;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &wrong] {
      TObjs objs;
      TDbObj hub(&objs);
      std::vector<std::unique_ptr<TDbObj>> users;
      for (int i = 0; i < kLinks; ++i) {
        users.push_back(std::make_unique<TDbObj>(&objs));
        objs.LinkDepend(users.back().get(), &hub, "", t, i);
        users.back()->UseOf()[0]->SetObjField("T" + std::to_string(t) + "C" + std::to_string(i));
      }
      // Every other user's link loses its twin, and every third user goes.
      for (int i = kLinks - 2; i >= 0; i -= 2) hub.UseIn().Delete(i);
      for (int i = 0; i < kLinks; ++i) {
        const TDependObj* link = users[i]->UseOf()[0];
        if (link->ObjField() != "T" + std::to_string(t) + "C" + std::to_string(i) || link->PosX() != t ||
            link->PosY() != i)
          ++wrong[t];
      }
      for (int i = 0; i < kLinks; i += 3) users[i].reset();
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  EXPECT_EQ(TDependObj::LiveRareParts(), partsBefore);
}

// Many pointers and links to one object, let go in every order: each goes
// from its object's list of pointers, and an object freed alone takes its
// links out of the lists of the objects that stay.
TEST(TDbObj, ManyPointersToOneObjectLetGoInAnyOrder) {
  TObjs objs;
  TDbObj hub(&objs);
  hub.SetObjName("HUB");
  std::vector<std::unique_ptr<TDbObj>> users;
  for (int i = 0; i < 40; ++i) {
    users.push_back(std::make_unique<TDbObj>(&objs));
    users.back()->SetObjName("U" + std::to_string(i));
    objs.LinkDepend(users.back().get(), &hub);
  }
  ASSERT_EQ(hub.UseIn().Count(), 40);
  std::vector<TDbObjRef> refs(7, &hub);
  refs.erase(refs.begin() + 2);  // copies move and re-register
  refs.push_back(refs.front());
  // Users freed from the middle outwards, then from both ends.
  for (int i : {20, 5, 39, 0, 21, 1, 38}) users[i].reset();
  EXPECT_EQ(hub.UseIn().Count(), 33);
  for (int i = 0; i < hub.UseIn().Count(); ++i) EXPECT_NE(hub.UseIn()[i]->Obj.get(), nullptr);
  users.clear();
  EXPECT_EQ(hub.UseIn().Count(), 0);
  refs.resize(3);
  {
    auto doomed = std::make_unique<TDbObj>(&objs);
    for (TDbObjRef& ref : refs) ref = doomed.get();
  }
  for (const TDbObjRef& ref : refs) EXPECT_EQ(ref.get(), nullptr);
}

// A model freeing all its objects leaves no link to check on the way: a
// domain used by every column is freed after its tables, and what stays
// outside the model keeps no pointer into it.
TEST(TDbObj, AModelFreesObjectsThatLinkToEachOtherInAnyOrder) {
  auto objs = std::make_unique<TObjs>();
  auto domain = std::make_unique<TDmnData>(objs.get());
  domain->SetObjName("D");
  TDmnData* dmn = objs->AddObj(std::move(domain));
  ASSERT_NE(dmn, nullptr);
  TDbObj outside(objs.get());
  for (int t = 0; t < 3; ++t) {
    auto tbl = std::make_unique<TTblData>(objs.get());
    tbl->SetObjName("T" + std::to_string(t));
    for (int c = 0; c < 30; ++c) {
      const std::string name = "C" + std::to_string(c);
      auto fld = std::make_unique<TFldData>(objs.get(), tbl.get());
      fld->SetObjName(name);
      objs->LinkDepend(fld.get(), dmn);
      tbl->Flds.Add(name, std::move(fld));
    }
    objs->LinkDepend(&outside, tbl.get());
    ASSERT_NE(objs->AddObj(std::move(tbl)), nullptr);
  }
  objs->LinkDepend(&outside, dmn);
  ASSERT_EQ(dmn->UseIn().Count(), 91);
  TDbObjRef watch = dmn;
  objs->Clear();
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(outside.UseOf().Count(), 0);
}

// A model freed whole: the pointers that outlive it (the other model's
// counterparts, an object outside both, a watcher) are cleared, whether they
// lead to one of its objects or to a column, key column or parameter those
// own, and whichever model goes first.
TEST(TDbObj, AModelFreedWholeClearsWhatPointsIntoItFromOutside) {
  auto master = std::make_unique<TObjs>();
  auto target = std::make_unique<TObjs>();
  struct Side {
    TTblData* tbl;
    TFldData* col;
    TIdxData* idx;
    TFldData* idxCol;
  };
  auto fill = [](TObjs& objs) {
    auto tbl = std::make_unique<TTblData>(&objs);
    tbl->SetObjName("T");
    auto col = std::make_unique<TFldData>(&objs, tbl.get());
    col->SetObjName("C");
    TFldData* c = col.get();
    tbl->Flds.Add("C", std::move(col));
    TTblData* t = objs.AddObj(std::move(tbl));
    auto idx = std::make_unique<TIdxData>(&objs);
    idx->SetObjName("IX");
    auto idxCol = std::make_unique<TFldData>(&objs, idx.get());
    idxCol->SetObjName("C");
    TFldData* ic = idxCol.get();
    idx->Flds.Add("C", std::move(idxCol));
    TIdxData* i = objs.AddObj(std::move(idx));
    objs.LinkDepend(i, t, "C");
    objs.LinkDepend(ic, c);
    return Side{t, c, i, ic};
  };
  const Side m = fill(*master);
  const Side t = fill(*target);
  for (auto [a, b] : {std::pair<TDbObj*, TDbObj*>{m.tbl, t.tbl}, {m.col, t.col}, {m.idx, t.idx},
                      {m.idxCol, t.idxCol}}) {
    a->SetRefObj(b);
    b->SetRefObj(a);
  }
  TObjs outsideModel;
  TDbObj outside(&outsideModel);
  outside.SetObjName("OUT");
  master->LinkDepend(&outside, t.col);
  master->LinkDepend(&outside, t.idxCol);
  master->LinkDepend(t.col, &outside);
  std::vector<TDbObjRef> watch{t.tbl, t.col, t.idx, t.idxCol};

  target.reset();
  for (const TDbObjRef& w : watch) EXPECT_EQ(w.get(), nullptr);
  for (const TDbObj* obj : {static_cast<TDbObj*>(m.tbl), static_cast<TDbObj*>(m.col),
                            static_cast<TDbObj*>(m.idx), static_cast<TDbObj*>(m.idxCol)})
    EXPECT_EQ(obj->RefObj(), nullptr);
  EXPECT_TRUE(std::as_const(outside).UseOf().Empty());
  EXPECT_TRUE(std::as_const(outside).UseIn().Empty());
  // The model that stays keeps its own links.
  EXPECT_EQ(m.idx->UseOf().Count(), 1);
  EXPECT_EQ(m.col->UseIn().Count(), 2);

  master->LinkDepend(&outside, m.tbl);
  master.reset();
  EXPECT_TRUE(std::as_const(outside).UseOf().Empty());
}

// Reading an object's links makes no lists for it; the first link does.
TEST(TDbObj, LinkListsAreMadeOnlyForObjectsWithLinks) {
  TObjs objs;
  TDbObj a(&objs), b(&objs);
  a.SetObjName("A");
  b.SetObjName("B");
  const TDbObj& constA = a;
  EXPECT_TRUE(constA.UseIn().Empty());
  EXPECT_TRUE(constA.UseOf().Empty());
  EXPECT_FALSE(constA.UseOf().Holds(&b, ""));
  EXPECT_FALSE(a.HasLinks());
  objs.LinkDepend(&a, &b);
  EXPECT_TRUE(a.HasLinks());
  EXPECT_TRUE(b.HasLinks());
  EXPECT_EQ(constA.UseOf().Count(), 1);
  EXPECT_EQ(constA.UseOf()[0]->Obj.get(), &b);
  EXPECT_EQ(constA.UseOf().Holder(), &a);
  EXPECT_EQ(b.UseIn().Holder(), &b);
  // A list that holds no links names no holder.
  EXPECT_EQ(a.UseIn().Holder(), nullptr);
  EXPECT_EQ(std::as_const(b).UseOf().Holder(), nullptr);
}

TEST(TDbObj, SeldomTextsReadEmptyUntilWrittenAndKeepEachOther) {
  struct Text {
    const char* Name;
    const std::string& (TDbObj::*Get)() const;
    void (TDbObj::*Set)(const std::string&);
  } texts[] = {
      {"description", &TDbObj::Description, &TDbObj::SetDescription},
      {"source definition", &TDbObj::SourceDefinition, &TDbObj::SetSourceDefinition},
      {"current definition", &TDbObj::CurrentDefinition, &TDbObj::SetCurrentDefinition},
      {"schema path", &TDbObj::SchemaPath, &TDbObj::SetSchemaPath},
  };
  TObjs objs;
  TDbObj obj(&objs);
  for (const Text& t : texts) EXPECT_EQ((obj.*t.Get)(), "") << t.Name;
  (obj.*texts[0].Set)("");
  EXPECT_EQ((obj.*texts[0].Get)(), "");
  for (const Text& t : texts) (obj.*t.Set)(std::string("the ") + t.Name);
  obj.CompRules().push_back(std::make_unique<TObject>());
  for (const Text& t : texts) {
    SCOPED_TRACE(t.Name);
    (obj.*t.Set)("");
    EXPECT_EQ((obj.*t.Get)(), "");
    for (const Text& other : texts) {
      if (&other > &t) {
        EXPECT_EQ((obj.*other.Get)(), std::string("the ") + other.Name) << other.Name;
      }
    }
  }
  EXPECT_EQ(obj.CompRules().size(), 1u);
  EXPECT_TRUE(obj.PumpRules().empty());
}

// Keeping a definition sets the source and the current one alike; either
// is set alone after, and an empty definition leaves both empty.
TEST(TDbObj, AKeptDefinitionIsBothTheSourceAndTheCurrentOne) {
  TObjs objs;
  TDbObj obj(&objs);
  obj.KeepDefinition("");
  EXPECT_EQ(obj.SourceDefinition(), "");
  EXPECT_EQ(obj.CurrentDefinition(), "");
  const std::string def = "CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE";
  obj.KeepDefinition(def);
  EXPECT_EQ(obj.SourceDefinition(), def);
  EXPECT_EQ(obj.CurrentDefinition(), def);
  obj.SetCurrentDefinition("CREATE VIEW V AS SELECT 2 FROM RDB$DATABASE");
  EXPECT_EQ(obj.SourceDefinition(), def);
  EXPECT_EQ(obj.CurrentDefinition(), "CREATE VIEW V AS SELECT 2 FROM RDB$DATABASE");
  obj.KeepDefinition(def + " ");
  obj.SetSourceDefinition("");
  EXPECT_EQ(obj.SourceDefinition(), "");
  EXPECT_EQ(obj.CurrentDefinition(), def + " ");
  obj.KeepDefinition("");
  EXPECT_EQ(obj.SourceDefinition(), "");
  EXPECT_EQ(obj.CurrentDefinition(), "");
}
