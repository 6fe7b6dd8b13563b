// Tests of dependency linking on models built in code: links by name, column
// references through SELECT scopes, and the passes over the whole model.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/base/qorSQLParser.h"

using namespace qor;

namespace {

// A model filled in code and a parser bound to it.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { p.SetObjs(&objs); }

  template <class T>
  T* Add(const std::string& aName, const std::string& aSchema = "") {
    std::unique_ptr<T> o;
    if constexpr (std::is_same_v<T, TGnrData>)
      o = std::make_unique<T>(&objs, nullptr);
    else
      o = std::make_unique<T>(&objs);
    o->SetObjName(aName);
    o->SetSchema(aSchema);
    return objs.AddObj(std::move(o));
  }
  void CheckManyLinksInOrder(int aTables);
  TTblData* Table(const std::string& aName, std::initializer_list<const char*> aCols,
                  const std::string& aSchema = "") {
    TTblData* t = Add<TTblData>(aName, aSchema);
    for (const char* c : aCols) AddColumn(t, c);
    return t;
  }
  TFldData* AddColumn(TTblData* t, const std::string& aName, const std::string& aDomain = "") {
    auto f = std::make_unique<TFldData>(&objs, t);
    f->SetObjName(aName);
    f->OwnName = t->ObjName();
    f->DomainName = aDomain;
    TFldData* raw = f.get();
    t->Flds.Add(aName, std::move(f));
    return raw;
  }
  void AddName(TOwnedNamedList<TFldData>& aList, const std::string& aName) {
    auto f = std::make_unique<TFldData>(&objs, nullptr);
    f->SetObjName(aName);
    aList.Add(aName, std::move(f));
  }

  TCtrData* Constraint(const std::string& aName, TConstraintType aType, const std::string& aTable,
                       std::initializer_list<const char*> aCols) {
    auto* ctr = Add<TCtrData>(aName);
    ctr->SetctType(aType);
    ctr->SetTblName(aTable);
    for (const char* c : aCols) AddName(ctr->Flds, c);
    return ctr;
  }

  // The objects aObj uses, in link order.
  static std::vector<const TDbObj*> Uses(const TDbObj* aObj) {
    std::vector<const TDbObj*> r;
    for (const auto& e : aObj->UseOf()) r.push_back(e.Obj->Obj.get());
    return r;
  }
  static bool UsesObj(const TDbObj* aObj, const TDbObj* aUsed) {
    auto u = Uses(aObj);
    return std::find(u.begin(), u.end(), aUsed) != u.end();
  }
  static bool UsedBy(const TDbObj* aUsed, const TDbObj* aUser) {
    for (const auto& e : aUsed->UseIn())
      if (e.Obj->Obj.get() == aUser) return true;
    return false;
  }

  TObjs objs;
  TCustomSQLParser p;
};

}  // namespace

// ---- links by name --------------------------------------------------------------------

TEST_F(LinkTest, ViewUsingATableColumnAlsoUsesTheDomainsOfTheTable) {
  Add<TDmnData>("D1");
  Add<TDmnData>("D2");
  TTblData* t = Table("T", {});
  TFldData* a = AddColumn(t, "A", "D1");
  TFldData* c = AddColumn(t, "C");
  AddColumn(t, "E", "D2");
  AddColumn(t, "F", "NOSUCH");
  TViwData* v = Add<TViwData>("V");

  TParseContext* scope = p.PushContext();
  scope->AddTable("T");
  scope->SecondPass = true;
  p.LinkFieldDepend(v, "T", "C");
  p.PopContext();

  EXPECT_EQ(Uses(v), (std::vector<const TDbObj*>{c, objs.GetDomain("D1"), objs.GetDomain("D2")}));
  EXPECT_TRUE(UsedBy(c, v));
  EXPECT_FALSE(UsesObj(v, a));
  EXPECT_FALSE(UsesObj(v, t));
}

TEST_F(LinkTest, LinkDependFindsKindsInOrderAndNeverTheObjectItself) {
  TPrcData* prc = Add<TPrcData>("P");
  p.LinkDepend(prc, "P", {TDbObject::dboProcedure});
  EXPECT_TRUE(Uses(prc).empty());

  // A trigger may use a table of its own name.
  TTblData* tbl = Table("T", {});
  TTrgData* trg = Add<TTrgData>("T");
  p.LinkDepend(trg, "T", {TDbObject::dboTable, TDbObject::dboTrigger});
  EXPECT_EQ(Uses(trg), (std::vector<const TDbObj*>{tbl}));

  // A rule of the name wins over a table of the name; kinds not asked for
  // are not searched.
  Table("X", {});
  auto* rul = Add<TRulData>("X");
  TPrcData* user = Add<TPrcData>("U");
  p.LinkDepend(user, "X", {TDbObject::dboTable, TDbObject::dboRule});
  EXPECT_EQ(Uses(user), (std::vector<const TDbObj*>{rul}));
  TGnrData* gen = Add<TGnrData>("G");
  p.LinkDepend(user, "G", {TDbObject::dboTable});
  EXPECT_FALSE(UsesObj(user, gen));
  p.LinkDepend(user, "G", {TDbObject::dboGenerator});
  EXPECT_TRUE(UsesObj(user, gen));
  // The same link is not recorded twice.
  p.LinkDepend(user, "G", {TDbObject::dboGenerator});
  EXPECT_EQ(Uses(user).size(), 2u);
  p.LinkDepend(user, "MISSING", TDbObjectSet::All());
  EXPECT_EQ(Uses(user).size(), 2u);
}

TEST_F(LinkTest, InterBaseSystemNamesLinkNothing) {
  Table("RDB$RELATIONS", {"RDB$RELATION_NAME"});
  TPrcData* prc = Add<TPrcData>("P");
  p.SetDatabaseType(TDatabaseType::dbInterBase);
  p.LinkDepend(prc, "RDB$RELATIONS", {TDbObject::dboTable});
  p.LinkDepend(prc, "rdb$relations", {TDbObject::dboTable});
  EXPECT_TRUE(Uses(prc).empty());
  // Other dialects have no such system names.
  p.SetDatabaseType(TDatabaseType::dbOracle);
  p.LinkDepend(prc, "RDB$RELATIONS", {TDbObject::dboTable});
  EXPECT_EQ(Uses(prc).size(), 1u);
}

// ---- column references through the scopes ----------------------------------------------------

TEST_F(LinkTest, AliasResolvesToItsTable) {
  Table("T1", {"C"});
  Table("X", {"C"});  // a table named like the alias must not be taken
  TPrcData* prc = Add<TPrcData>("P");
  TParseContext* scope = p.PushContext();
  scope->AddTable("T1", "X");
  scope->SecondPass = true;
  p.LinkFieldDepend(prc, "X", "C");
  p.LinkFieldDepend(prc, "x", "C");
  p.PopContext();
  EXPECT_EQ(Uses(prc), (std::vector<const TDbObj*>{objs.GetTableField("T1", "C")}));
}

TEST_F(LinkTest, UnqualifiedColumnSearchesTheScopesInnermostFirst) {
  Table("OUTERT", {"C", "K"});
  Table("INNERT", {"K"});
  TPrcData* prc = Add<TPrcData>("P");
  TParseContext* outer = p.PushContext();
  outer->AddTable("OUTERT");
  outer->SecondPass = true;
  TParseContext* inner = p.PushContext();
  inner->AddTable("INNERT", "I");
  inner->SecondPass = true;
  p.LinkFieldDepend(prc, "", "C");  // only the outer query has C
  p.LinkFieldDepend(prc, "", "K");  // both have K: the inner one wins
  p.LinkFieldDepend(prc, "", "Z");  // nobody has Z
  EXPECT_EQ(Uses(prc), (std::vector<const TDbObj*>{objs.GetTableField("OUTERT", "C"),
                                                   objs.GetTableField("INNERT", "K")}));

  // "*" links whole objects: all tables of the innermost scope, or the named one.
  TPrcData* star = Add<TPrcData>("S");
  p.LinkFieldDepend(star, "", "*");
  EXPECT_EQ(Uses(star), (std::vector<const TDbObj*>{objs.GetTable("INNERT")}));
  p.LinkFieldDepend(star, "OUTERT", "*");
  EXPECT_EQ(Uses(star), (std::vector<const TDbObj*>{objs.GetTable("INNERT"), objs.GetTable("OUTERT")}));
}

TEST_F(LinkTest, ScopesRecordNothingBeforeTheirSecondPass) {
  Table("T", {"C"});
  TPrcData* prc = Add<TPrcData>("P");
  TParseContext* scope = p.PushContext();
  scope->AddTable("T");
  p.LinkFieldDepend(prc, "T", "C");
  EXPECT_TRUE(Uses(prc).empty());
}

TEST_F(LinkTest, BareNamesOutsideQueriesAreSequences) {
  TGnrData* gen = Add<TGnrData>("SEQ1");
  Table("SEQ2", {});
  TPrcData* prc = Add<TPrcData>("P");
  p.LocalVariables = {"seq1"};
  p.LinkFieldDepend(prc, "", "SEQ1");  // a local variable of that name
  EXPECT_TRUE(Uses(prc).empty());
  p.LocalVariables.clear();
  p.LinkFieldDepend(prc, "", "SEQ1");
  p.LinkFieldDepend(prc, "", "SEQ2");  // a table is no sequence
  EXPECT_EQ(Uses(prc), (std::vector<const TDbObj*>{gen}));

  // A second-pass scope without tables counts as no query.
  TPrcData* other = Add<TPrcData>("Q");
  TParseContext* scope = p.PushContext();
  scope->SecondPass = true;
  p.LinkFieldDepend(other, "", "SEQ1");
  EXPECT_EQ(Uses(other), (std::vector<const TDbObj*>{gen}));
}

TEST_F(LinkTest, ProcedureColumnsAreItsParameters) {
  TPrcData* src = Add<TPrcData>("SRC");
  auto prm = std::make_unique<TFldData>(&objs, src);
  prm->SetObjName("N");
  src->Params.Add("N", std::move(prm));
  TViwData* v = Add<TViwData>("V");
  TParseContext* scope = p.PushContext();
  scope->AddTable("SRC");
  scope->SecondPass = true;
  p.LinkFieldDepend(v, "", "N");
  EXPECT_EQ(Uses(v), (std::vector<const TDbObj*>{src}));
}

// ---- passes over the model -----------------------------------------------------------------

TEST_F(LinkTest, IndexesAndConstraintsUseTheirTableAndColumns) {
  TTblData* t = Table("T", {"A", "B"});
  auto* idx = Add<TIdxData>("IX");
  idx->TblName = "T";
  AddName(idx->Flds, "B");
  AddName(idx->Flds, "NOSUCH");
  auto* chk = Add<TCtrData>("CK");
  chk->SetctType(TConstraintType::ctCheck);
  chk->SetTblName("T");
  AddName(chk->Flds, "A");
  auto* lost = Add<TIdxData>("IX2");
  lost->TblName = "NOSUCH";
  p.Link_Depend();
  EXPECT_EQ(Uses(idx), (std::vector<const TDbObj*>{t, t->Flds.FindObject("B")}));
  EXPECT_EQ(Uses(chk), (std::vector<const TDbObj*>{t, t->Flds.FindObject("A")}));
  EXPECT_TRUE(Uses(lost).empty());
}

TEST_F(LinkTest, IndexTableIsQualifiedBySchemaWhereKeysAre) {
  objs.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  p.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  TTblData* qualified = Table("T", {"A"}, "S");
  auto* idx = Add<TIdxData>("IX", "S");
  idx->TblName = "T";
  AddName(idx->Flds, "A");
  // A foreign key's referenced table takes the referenced schema, else the
  // key's own.
  TTblData* other = Table("T", {"A"}, "R");
  auto* own = Add<TCtrData>("FK1", "S");
  own->SetctType(TConstraintType::ctFKey);
  own->SetRefTblName("T");
  auto* ref = Add<TCtrData>("FK2", "S");
  ref->SetctType(TConstraintType::ctFKey);
  ref->SetRefTblName("T");
  ref->SetRefSchema("R");
  p.Link_Depend();
  EXPECT_EQ(Uses(idx), (std::vector<const TDbObj*>{qualified, qualified->Flds.FindObject("A")}));
  EXPECT_EQ(Uses(own), (std::vector<const TDbObj*>{qualified}));
  EXPECT_EQ(Uses(ref), (std::vector<const TDbObj*>{other}));
}

TEST_F(LinkTest, SybaseASATablesAreFoundUnderTheOwner) {
  objs.SetDatabaseType(TDatabaseType::dbSybaseASA);
  p.SetDatabaseType(TDatabaseType::dbSybaseASA);
  auto t = std::make_unique<TTblData>(&objs);
  t->SetObjName("T");
  t->SetSchema("DBA");
  t->SetOwnUser("DBA");
  TTblData* tbl = objs.AddObj(std::move(t));
  ASSERT_EQ(objs.GetTable("dba.t"), tbl);
  auto* idx = Add<TIdxData>("IX");
  idx->TblName = "T";
  idx->SetOwnUser("DBA");
  auto* bare = Add<TIdxData>("IX2");
  bare->TblName = "T";
  p.Link_Depend();
  EXPECT_EQ(Uses(idx), (std::vector<const TDbObj*>{tbl}));
  EXPECT_TRUE(Uses(bare).empty());
}

TEST_F(LinkTest, ForeignKeyUsesTheReferencedTableAndEveryMatchingKey) {
  TTblData* master = Table("M", {"A", "B"});
  Table("D", {"X", "Y"});
  auto* pk = Add<TCtrData>("PK_M");
  pk->SetctType(TConstraintType::ctPKey);
  pk->SetTblName("M");
  AddName(pk->Flds, "A");
  AddName(pk->Flds, "B");
  auto* uq = Add<TCtrData>("UQ_M");
  uq->SetctType(TConstraintType::ctUnique);
  uq->SetTblName("M");
  AddName(uq->Flds, "A");
  AddName(uq->Flds, "B");
  auto* other = Add<TCtrData>("UQ_M_A");
  other->SetctType(TConstraintType::ctUnique);
  other->SetTblName("M");
  AddName(other->Flds, "A");
  auto* fk = Add<TCtrData>("FK_D");
  fk->SetctType(TConstraintType::ctFKey);
  fk->SetTblName("D");
  fk->SetRefTblName("M");
  AddName(fk->Flds, "X");
  AddName(fk->Flds, "Y");
  AddName(fk->RefFlds, "A");
  AddName(fk->RefFlds, "B");
  p.Link_Depend();
  EXPECT_TRUE(UsesObj(fk, master));
  EXPECT_TRUE(UsesObj(fk, master->Flds.FindObject("A")));
  EXPECT_TRUE(UsesObj(fk, master->Flds.FindObject("B")));
  EXPECT_TRUE(UsesObj(fk, objs.GetTableField("D", "X")));
  EXPECT_TRUE(UsesObj(fk, pk));
  EXPECT_TRUE(UsesObj(fk, uq));
  EXPECT_FALSE(UsesObj(fk, other));
  EXPECT_TRUE(UsedBy(pk, fk));
  EXPECT_TRUE(UsedBy(uq, fk));
}

TEST_F(LinkTest, ForeignKeyUsesNoKeyOfTheSameColumnsInAnotherOrder) {
  Table("M", {"A", "B"});
  Table("D", {"X", "Y"});
  TCtrData* reversed = Constraint("UQ_M", TConstraintType::ctUnique, "M", {"B", "A"});
  TCtrData* shorter = Constraint("PK_M", TConstraintType::ctPKey, "M", {"A"});
  TCtrData* fk = Constraint("FK_D", TConstraintType::ctFKey, "D", {});
  fk->SetRefTblName("M");
  for (const char* name : {"A", "B"}) AddName(fk->RefFlds, name);
  p.Link_Depend();
  EXPECT_FALSE(UsesObj(fk, reversed));
  EXPECT_FALSE(UsesObj(fk, shorter));
}

// Every list of links of aTables tables, each with two indexes, a primary
// and a foreign key, reads as one pass over the lists would make it.
void LinkTest::CheckManyLinksInOrder(int aTables) {
  const int kTables = aTables;
  auto name = [](const char* aPrefix, int aNumber) { return aPrefix + std::to_string(aNumber); };
  std::vector<TTblData*> tables;
  for (int i = 0; i < kTables; ++i) {
    TTblData* t = Table(name("T", i), {"ID", "A", "B"});
    if (i % 500 == 7)
      for (int c = 0; c < 40; ++c) AddColumn(t, name("W", c));
    tables.push_back(t);
  }
  for (int i = 0; i < kTables; ++i) {
    auto* one = Add<TIdxData>(name("IX1_", i));
    one->TblName = name("T", i);
    AddName(one->Flds, i % 500 == 7 ? "W39" : "A");
    auto* two = Add<TIdxData>(name("IX2_", i));
    two->TblName = name("T", (i * 7) % kTables);
    for (const char* c : {"B", "NOSUCH", "ID"}) AddName(two->Flds, c);
    Constraint(name("PK_", i), TConstraintType::ctPKey, name("T", i), {"ID"});
    TCtrData* fk = Constraint(name("FK_", i), TConstraintType::ctFKey, name("T", i), {"A"});
    fk->SetRefTblName(name("T", (i * 13 + 1) % kTables));
    AddName(fk->RefFlds, "ID");
  }
  p.Link_Depend();

  // What each object uses, and the objects using each, in the order the
  // passes ask for them.
  std::map<const TDbObj*, std::vector<const TDbObj*>> uses, usedBy;
  auto link = [&](const TDbObj* aUser, const TDbObj* aUsed) {
    uses[aUser].push_back(aUsed);
    usedBy[aUsed].push_back(aUser);
  };
  auto linkColumns = [&](const TDbObj* aUser, const std::string& aTable, const TOwnedNamedList<TFldData>& aCols) {
    const TTblData* t = objs.GetTable(aTable);
    link(aUser, t);
    for (const auto& c : aCols)
      if (const TFldData* col = t->Flds.FindObject(c.Name)) link(aUser, col);
  };
  for (const auto& e : std::as_const(objs.Idx)) linkColumns(e.Obj, e.Obj->TblName, e.Obj->Flds);
  for (const auto& e : std::as_const(objs.Ctr)) {
    const TCtrData* ctr = e.Obj;
    linkColumns(ctr, ctr->TblName(), ctr->Flds);
    if (ctr->ctType() == TConstraintType::ctFKey) linkColumns(ctr, ctr->RefTblName(), ctr->RefFlds);
  }
  for (const auto& e : std::as_const(objs.Ctr))
    if (e.Obj->ctType() == TConstraintType::ctFKey) link(e.Obj, objs.Ctr.FindObject("PK_" + e.Obj->RefTblName().substr(1)));
  ASSERT_EQ(uses.size(), static_cast<std::size_t>(4 * kTables));

  auto usersOf = [](const TDbObj* aObj) {
    std::vector<const TDbObj*> r;
    for (const auto& e : aObj->UseIn()) r.push_back(e.Obj->Obj.get());
    return r;
  };
  for (const auto& [user, used] : uses) EXPECT_EQ(Uses(user), used) << user->ObjName();
  for (const auto& [used, users] : usedBy) EXPECT_EQ(usersOf(used), users) << used->ObjName();
}

TEST_F(LinkTest, ManyIndexesAndKeysLinkInTheOrderOfTheirLists) {
  // Enough indexes and keys for their links to be found and made a part of
  // each list at a time: every list of links reads as one pass over the
  // lists would make it (index list, then the tables of the constraints,
  // then the keys of the foreign keys). A few tables have column lists long
  // enough to be looked up through their name index.
  CheckManyLinksInOrder(4500);
}

TEST_F(LinkTest, LongListsLinkedOnSeveralThreadsKeepTheOrderOfOneThread) {
  // Lists this long are linked on several threads where the process has
  // the processors for them: each thread finds the links of a run of the
  // list and makes them in its users' lists, then each fills the lists of a
  // share of the used objects. Every list still reads as one pass makes it.
  CheckManyLinksInOrder(17000);
}

TEST_F(LinkTest, TablesAreFoundByTheRuleOfTheirList) {
  // Sybase ASE compares names without case and keys them without schema.
  objs.SetDatabaseType(TDatabaseType::dbSybaseASE);
  p.SetDatabaseType(TDatabaseType::dbSybaseASE);
  TTblData* t = Table("Orders", {"Id"});
  auto* upper = Add<TIdxData>("IX1");
  upper->TblName = "ORDERS";
  AddName(upper->Flds, "Id");
  auto* exact = Add<TIdxData>("IX2");
  exact->TblName = "Orders";
  auto* other = Add<TIdxData>("IX3");
  other->TblName = "Order";
  p.Link_Depend();
  EXPECT_EQ(Uses(upper), (std::vector<const TDbObj*>{t, t->Flds.FindObject("Id")}));
  EXPECT_EQ(Uses(exact), (std::vector<const TDbObj*>{t}));
  EXPECT_TRUE(Uses(other).empty());
}

TEST_F(LinkTest, GrantsAndUsers) {
  TTblData* t = Table("T", {});
  auto* role = Add<TRolData>("R");
  role->UserType = TUserType::usrRol;
  auto* login = Add<TRolData>("L");
  login->UserType = TUserType::usrLgn;
  auto* user = Add<TRolData>("U");
  user->UserType = TUserType::usrUsr;
  user->LoginName = "L";
  auto* orphan = Add<TRolData>("U2");
  orphan->UserType = TUserType::usrUsr;
  orphan->LoginName = "NOSUCH";

  auto g = std::make_unique<TGntData>(&objs);
  g->GntObjName = "T";
  g->GntObjType = TDbObject::dboTable;
  g->User = "R";
  g->GntUserType = TDbObject::dboRole;
  g->Privilege.Insert(TGrantPrivilege::gntSelect);
  TDbObj* gnt = objs.AddGrant(std::move(g));
  ASSERT_NE(gnt, nullptr);
  p.Link_Depend();
  EXPECT_EQ(Uses(gnt), (std::vector<const TDbObj*>{t, role}));
  EXPECT_EQ(Uses(user), (std::vector<const TDbObj*>{login}));
  EXPECT_TRUE(Uses(orphan).empty());
}

TEST_F(LinkTest, NothingWithoutAModel) {
  TCustomSQLParser unbound;
  TTblData* t = Table("T", {"C"});
  TPrcData* prc = Add<TPrcData>("P");
  unbound.LinkDepend(prc, "T", {TDbObject::dboTable});
  unbound.LinkFieldDepend(prc, "", "T");
  unbound.Link_Depend();
  EXPECT_TRUE(Uses(prc).empty());
  // A direct link uses the object's own model.
  unbound.AddDependency(prc, t, "");
  EXPECT_EQ(Uses(prc), (std::vector<const TDbObj*>{t}));
  unbound.AddDependency(nullptr, t, "");
  unbound.AddDependency(prc, nullptr, "");
}
