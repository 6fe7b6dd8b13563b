// Database model: filing objects (filters, duplicates, tool objects, classes
// without a list), case rules of the lists, grant merging, Clear, roles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCustomExtract.h"

using namespace qor;

namespace {

std::unique_ptr<TTblData> Table(TCustomObjs& objs, const std::string& name, const std::string& schema = "") {
  auto tbl = std::make_unique<TTblData>(&objs);
  tbl->SetSchema(schema);
  tbl->SetObjName(name);
  return tbl;
}

std::unique_ptr<TGntData> Grant(TCustomObjs& objs, TGrantPrivilege privilege, std::vector<std::string> flds = {},
                                int option = 0) {
  auto gnt = std::make_unique<TGntData>(&objs);
  gnt->GntObjName = "T";
  gnt->User = "U";
  gnt->Privilege.Insert(privilege);
  gnt->Flds = std::move(flds);
  gnt->Option = option;
  return gnt;
}

// A model attached to a structure with an extractor, as the extractors file objects.
struct AttachedModel {
  AttachedModel() {
    objs.SetDBStructure(&structure);
    extractor.SetOnErrorMessage([this](TObject*, const std::string& text) { errors.push_back(text); });
    extractor.SetDBStructure(&structure);
  }
  ~AttachedModel() { extractor.SetDBStructure(nullptr); }
  TCustomDBStructure structure;
  TCustomExtract extractor;
  TObjs objs;
  std::vector<std::string> errors;
};

}  // namespace

TEST(TCustomObjs, AddObjFilesOnceAndReportsADuplicate) {
  AttachedModel m;
  m.objs.SetDatabaseType(TDatabaseType::dbInterBase);
  std::vector<std::string> log;
  m.objs.OnLogNextLine = [&](TObject*, const std::string& text) { log.push_back(text); };

  TTblData* first = m.objs.AddObj(Table(m.objs, "ORDERS"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(m.objs.Tbl.Count(), 1);
  EXPECT_EQ(m.objs.GetTable("ORDERS"), first);

  auto second = Table(m.objs, "ORDERS");
  TDbObjRef watch = second.get();
  EXPECT_EQ(m.objs.AddObj(std::move(second)), nullptr);
  // Not filed, freed (the caller holds nothing it could touch), and reported.
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(m.objs.Tbl.Count(), 1);
  EXPECT_EQ(m.objs.GetTable("ORDERS"), first);
  const std::string warning = "Duplicate definition of ORDERS (TTblData) ignored; the first one is kept";
  ASSERT_EQ(m.extractor.MsgManager()->WrnCount(), 1);
  EXPECT_EQ(m.extractor.MsgManager()->Messages()[0]->Msg, warning);
  EXPECT_EQ(m.extractor.MsgManager()->Messages()[0]->Obj, first);
  EXPECT_EQ(log, std::vector<std::string>{warning});
  EXPECT_TRUE(m.errors.empty());
}

TEST(TCustomObjs, IBExpertToolObjectsAreSkippedInInterBaseModelsOnly) {
  TObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbInterBase);
  ASSERT_TRUE(objs.IBServerOptions().IBCompareOptions().IgnoreIBEObjects);
  auto log = Table(objs, "RUZ$LOG");
  TDbObjRef watch = log.get();
  EXPECT_EQ(objs.AddObj(std::move(log)), nullptr);
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(objs.Tbl.Count(), 0);

  objs.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = false;
  EXPECT_NE(objs.AddObj(Table(objs, "RUZ$LOG")), nullptr);

  TObjs pg;
  pg.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  EXPECT_NE(pg.AddObj(Table(pg, "RUZ$LOG")), nullptr);
}

TEST(TCustomObjs, AnObjectOfAClassWithoutAListIsRefused) {
  AttachedModel m;
  auto fld = std::make_unique<TFldData>(&m.objs, nullptr);
  fld->SetObjName("C");
  TDbObjRef watch = fld.get();
  EXPECT_EQ(m.objs.AddObj(std::move(fld)), nullptr);
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(m.errors, std::vector<std::string>{"Unknown DbObject to add (TFldData)"});
  EXPECT_EQ(m.extractor.MsgManager()->ErrCount(), 1);

  // Without an extractor the refusal is silent, but the caller still learns of it.
  TObjs bare;
  EXPECT_EQ(bare.AddObj(std::make_unique<TDbObj>(&bare)), nullptr);
}

TEST(TCustomObjs, FilterAndAcceptEventDecide) {
  AttachedModel m;
  m.structure.Setdb_prefix("APP_");
  EXPECT_EQ(m.objs.AddObj(Table(m.objs, "USERS")), nullptr);
  EXPECT_NE(m.objs.AddObj(Table(m.objs, "APP_USERS")), nullptr);

  TObjs objs;
  objs.OnAccept_Obj = [](TObject*, TDbObj* obj, bool& accept) { accept = obj->ObjName() != "TMP"; };
  EXPECT_EQ(objs.AddObj(Table(objs, "TMP")), nullptr);
  EXPECT_NE(objs.AddObj(Table(objs, "KEEP")), nullptr);
  EXPECT_EQ(objs.AddObj(std::unique_ptr<TDbObj>()), nullptr);
}

TEST(TCustomObjs, LookupCaseFollowsTheDatabaseType) {
  TObjs objs;
  objs.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  objs.SetDatabaseType(TDatabaseType::dbMSSQL);
  TTblData* tbl = objs.AddObj(Table(objs, "ORDERS", "dbo"));
  ASSERT_NE(tbl, nullptr);
  EXPECT_EQ(objs.Tbl.Names(0), "dbo.ORDERS");
  EXPECT_EQ(objs.GetTable("DBO.orders"), tbl);
  objs.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  EXPECT_EQ(objs.GetTable("DBO.orders"), nullptr);
  EXPECT_EQ(objs.GetTable("dbo.ORDERS"), tbl);
  // Schemas keep the case-sensitive rule in every dialect.
  objs.SetDatabaseType(TDatabaseType::dbSybaseASE);
  EXPECT_TRUE(objs.Sch.CaseSensitive());
  EXPECT_FALSE(objs.Tbl.CaseSensitive());
}

TEST(TCustomObjs, TypedLookupsOfColumnsAndPrincipals) {
  TObjs objs;
  TTblData* tbl = objs.AddObj(Table(objs, "T"));
  auto col = std::make_unique<TFldData>(&objs, tbl);
  col->SetObjName("A");
  TFldData* a = col.get();
  tbl->Flds.Add("A", std::move(col));
  EXPECT_EQ(objs.GetTableField("T", "A"), a);
  EXPECT_EQ(objs.GetTableField("T", "B"), nullptr);
  EXPECT_EQ(objs.GetTableField("X", "A"), nullptr);
  EXPECT_EQ(objs.GetView("T"), nullptr);

  auto principal = [&](const std::string& name, TUserType type) {
    auto rol = std::make_unique<TRolData>(&objs);
    rol->SetObjName(name);
    rol->UserType = type;
    return objs.AddObj(std::move(rol));
  };
  TRolData* login = principal("SALES", TUserType::usrLgn);
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(objs.GetRole("SALES"), nullptr);
  EXPECT_EQ(objs.GetUser("SALES"), nullptr);
  EXPECT_EQ(objs.GetLogin("SALES"), login);
  EXPECT_EQ(objs.GetLogin("sales"), nullptr);
}

TEST(TCustomObjs, AddGrantMergesOneObjectGranteeAndOption) {
  TObjs objs;
  TGntData* select = static_cast<TGntData*>(objs.AddGrant(Grant(objs, TGrantPrivilege::gntSelect)));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(objs.AddGrant(Grant(objs, TGrantPrivilege::gntInsert)), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 1);
  EXPECT_TRUE(select->Privilege.Contains(TGrantPrivilege::gntSelect));
  EXPECT_TRUE(select->Privilege.Contains(TGrantPrivilege::gntInsert));

  TGntData* update = static_cast<TGntData*>(objs.AddGrant(Grant(objs, TGrantPrivilege::gntUpdate, {"A"})));
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(objs.AddGrant(Grant(objs, TGrantPrivilege::gntUpdate, {"B", "A"})), nullptr);
  EXPECT_EQ(update->Flds, (std::vector<std::string>{"A", "B"}));
  // Column grants of other privileges stay apart.
  EXPECT_NE(objs.AddGrant(Grant(objs, TGrantPrivilege::gntReferences, {"A"})), nullptr);

  EXPECT_NE(objs.AddGrant(Grant(objs, TGrantPrivilege::gntSelect, {}, 1)), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 4);
  EXPECT_FALSE(select->Privilege.Contains(TGrantPrivilege::gntReferences));
}

// The merge finds its grant among thousands without a pass over them, also
// when grants were filed past AddGrant, freed, or moved after filing.
TEST(TCustomObjs, AddGrantFindsItsGrantWhateverHappenedToTheList) {
  TObjs objs;
  for (int i = 0; i < 300; ++i) {
    auto gnt = Grant(objs, TGrantPrivilege::gntSelect);
    gnt->GntObjName = "T" + std::to_string(i);
    ASSERT_NE(objs.AddGrant(std::move(gnt)), nullptr);
  }
  // Filed as any object: a later grant merges into it.
  auto filed = Grant(objs, TGrantPrivilege::gntSelect);
  filed->GntObjName = "BYADDOBJ";
  auto* byAddObj = static_cast<TGntData*>(objs.AddObj(std::move(filed)));
  ASSERT_NE(byAddObj, nullptr);
  auto insert = Grant(objs, TGrantPrivilege::gntInsert);
  insert->GntObjName = "BYADDOBJ";
  EXPECT_EQ(objs.AddGrant(std::move(insert)), nullptr);
  EXPECT_TRUE(byAddObj->Privilege.Contains(TGrantPrivilege::gntInsert));
  // A freed grant is no longer merged into: the next one is filed.
  objs.Gnt.Delete(objs.Gnt.IndexOfObject(byAddObj));
  auto again = Grant(objs, TGrantPrivilege::gntDelete);
  again->GntObjName = "BYADDOBJ";
  EXPECT_NE(objs.AddGrant(std::move(again)), nullptr);
  // A grant moved to another object after filing is no longer merged into
  // under its old one.
  auto* t7 = static_cast<TGntData*>(objs.Gnt.Objects(7));
  const std::string oldName = t7->GntObjName;
  t7->GntObjName = "MOVED";
  auto old = Grant(objs, TGrantPrivilege::gntUpdate);
  old->GntObjName = oldName;
  EXPECT_NE(objs.AddGrant(std::move(old)), nullptr);
  EXPECT_FALSE(t7->Privilege.Contains(TGrantPrivilege::gntUpdate));
  // With its index given back once the model was read, a later grant still
  // merges into its own, and a grant of another object is still filed.
  objs.ReleaseGrantIndex();
  TGntData* t42 = nullptr;
  for (const auto& entry : objs.Gnt)
    if (entry.Obj && static_cast<TGntData*>(entry.Obj.get())->GntObjName == "T42")
      t42 = static_cast<TGntData*>(entry.Obj.get());
  ASSERT_NE(t42, nullptr);
  auto late = Grant(objs, TGrantPrivilege::gntDelete);
  late->GntObjName = "T42";
  EXPECT_EQ(objs.AddGrant(std::move(late)), nullptr);
  EXPECT_TRUE(t42->Privilege.Contains(TGrantPrivilege::gntDelete));
  auto other = Grant(objs, TGrantPrivilege::gntSelect);
  other->GntObjName = "T300";
  EXPECT_NE(objs.AddGrant(std::move(other)), nullptr);
}

// Grants on one object share the texts they repeat (its name, a grantee):
// one grant given another object or grantee after filing leaves the others'
// texts, and the merges go by each grant's own.
TEST(TCustomObjs, GrantsSharingTextsAreChangedOneByOne) {
  TObjs objs;
  auto grant = [&objs](TGrantPrivilege aPrivilege, const std::string& aObject, const std::string& aUser) {
    auto gnt = Grant(objs, aPrivilege);
    gnt->GntObjName = aObject;
    gnt->User = aUser;
    return gnt;
  };
  auto* reader = static_cast<TGntData*>(objs.AddGrant(grant(TGrantPrivilege::gntSelect, "EMPLOYEE", "READER")));
  auto* writer = static_cast<TGntData*>(objs.AddGrant(grant(TGrantPrivilege::gntInsert, "EMPLOYEE", "WRITER")));
  auto* other = static_cast<TGntData*>(objs.AddGrant(grant(TGrantPrivilege::gntSelect, "ACCOUNT", "READER")));
  ASSERT_TRUE(reader && writer && other);
  const std::string readerDef = reader->Def(), otherDef = other->Def();

  writer->GntObjName = "ACCOUNT";
  writer->User = "READER";
  writer->Flds = std::vector<std::string>{"ID"};
  EXPECT_EQ(reader->GntObjName, "EMPLOYEE");
  EXPECT_EQ(reader->User, "READER");
  EXPECT_TRUE(reader->Flds.empty());
  EXPECT_EQ(reader->Def(), readerDef);
  EXPECT_EQ(other->Def(), otherDef);

  // The grant changed is taken for none of its old ones: READER's grant on
  // EMPLOYEE takes the next right, and a grant to WRITER is filed anew.
  EXPECT_EQ(objs.AddGrant(grant(TGrantPrivilege::gntDelete, "EMPLOYEE", "READER")), nullptr);
  EXPECT_TRUE(reader->Privilege.Contains(TGrantPrivilege::gntDelete));
  EXPECT_FALSE(writer->Privilege.Contains(TGrantPrivilege::gntDelete));
  EXPECT_NE(objs.AddGrant(grant(TGrantPrivilege::gntUpdate, "EMPLOYEE", "WRITER")), nullptr);
  EXPECT_FALSE(writer->Privilege.Contains(TGrantPrivilege::gntUpdate));
  // Met under its old ones, it had the index made anew: it is found under
  // its new ones.
  EXPECT_EQ(objs.AddGrant(grant(TGrantPrivilege::gntInsert, "ACCOUNT", "READER")), nullptr);
  EXPECT_TRUE(other->Privilege.Contains(TGrantPrivilege::gntInsert));
  auto column = grant(TGrantPrivilege::gntInsert, "ACCOUNT", "READER");
  column->Flds = std::vector<std::string>{"NAME"};
  EXPECT_EQ(objs.AddGrant(std::move(column)), nullptr);
  EXPECT_EQ(writer->Flds, (std::vector<std::string>{"ID", "NAME"}));
  EXPECT_EQ(objs.Gnt.Count(), 4);
}

TEST(TCustomObjs, ClearFreesObjectsAndKeepsTypeRoleAndCompareSet) {
  TObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  objs.SetCompareRole(TCompareRoleType::crTargetRole);
  TCmpObjSetType set{TCmpObjType::coTable};
  objs.SetCompareObjects(set);
  objs.SetTermString("^");
  objs.CurrentSchema = "s";
  std::vector<TDbObjRef> watch;
  watch.emplace_back(objs.AddObj(Table(objs, "T")));
  watch.emplace_back(objs.AddObj(std::make_unique<TPkgData>(&objs)));
  watch.emplace_back(objs.AddObj(std::make_unique<TViwData>(&objs)));
  watch.emplace_back(objs.AddGrant(Grant(objs, TGrantPrivilege::gntSelect)));
  objs.Prk.Add("T", watch[0].get());
  for (const TDbObjRef& w : watch) ASSERT_NE(w.get(), nullptr);

  objs.Clear();
  for (const TDbObjRef& w : watch) EXPECT_EQ(w.get(), nullptr);
  EXPECT_EQ(objs.Tbl.Count() + objs.Pkg.Count() + objs.Viw.Count() + objs.Gnt.Count() + objs.Prk.Count(), 0);
  EXPECT_EQ(objs.DatabaseType(), TDatabaseType::dbPostgreSQL);
  EXPECT_EQ(objs.CompareRole(), TCompareRoleType::crTargetRole);
  EXPECT_EQ(objs.CompareObjects(), set);
  EXPECT_EQ(objs.TermString(), ";");
  EXPECT_EQ(objs.CurrentSchema, "");
}

TEST(TCustomObjs, RolesLinksAndDerivedValues) {
  auto master = std::make_unique<TObjs>();
  TObjs target, lone;
  EXPECT_EQ(master->ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(lone.ObjsTarget(), nullptr);
  EXPECT_EQ(lone.ObjsMaster(), nullptr);

  master->SetCompareRole(TCompareRoleType::crMasterRole);
  target.SetCompareRole(TCompareRoleType::crTargetRole);
  master->SetLinkedObjs(&target);
  target.SetLinkedObjs(master.get());
  target.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 11;
  EXPECT_EQ(target.ObjsTarget(), &target);
  EXPECT_EQ(master->ObjsTarget(), &target);
  EXPECT_EQ(master->ObjsMaster(), master.get());
  EXPECT_EQ(target.ObjsMaster(), master.get());
  EXPECT_EQ(master->ODSMajorVersionOfTarget(), 11);
  EXPECT_EQ(lone.ODSMajorVersionOfTarget(), 0);
  // Freeing one model leaves no link to it in the other.
  master.reset();
  EXPECT_EQ(target.LinkedObjs(), nullptr);
  EXPECT_EQ(target.ObjsMaster(), nullptr);

  EXPECT_EQ(lone.DefinedSQLVersion(), "");
  lone.SetDatabaseType(TDatabaseType::dbInterBase);
  EXPECT_EQ(lone.DefinedSQLVersion(),
            "Server Version (user defined): " +
                ServerVersionName(TDatabaseType::dbInterBase,
                                  static_cast<int>(lone.IBServerOptions().SQLServerVersion)));
  lone.SetDatabaseType(TDatabaseType::dbMySQL);
  lone.MySQLServerOptions().SQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  EXPECT_EQ(lone.DefinedSQLVersion(), "Server Version (user defined): My SQL 5.x");
}

TEST(TCustomObjs, LogLinesGoToTheFirstAssignedHandler) {
  AttachedModel m;
  std::vector<std::string> viaExtractor, viaList;
  TCustomSQLExec list;
  list.OnLogNextLine = [&](TObject*, const std::string& t) { viaList.push_back(t); };
  m.objs.SetSQLExec(&list);
  m.objs.DoLogNextLine("one");
  EXPECT_EQ(viaList, std::vector<std::string>{"one"});
  m.extractor.SetOnLogNextLine([&](TObject*, const std::string& t) { viaExtractor.push_back(t); });
  m.objs.DoLogNextLine("two");
  EXPECT_EQ(viaExtractor, std::vector<std::string>{"two"});
  EXPECT_EQ(viaList.size(), 1u);
}

// The views over a table come from an index that follows the model: views
// in their list order, and never one that is gone, even when a cleared
// model is filled again with as many views, or a view gains a link.
TEST(TCustomObjs, ViewsUsingATableFollowTheModel) {
  TObjs objs;
  auto view = [&objs](const std::string& aName) {
    auto viw = std::make_unique<TViwData>(&objs);
    viw->SetObjName(aName);
    return objs.AddObj(std::move(viw));
  };
  auto names = [&objs](const std::string& aTable) {
    std::vector<std::string> out;
    for (const TDbObjRef& ref : objs.ViewsUsingTable(aTable)) out.push_back(ref ? ref->ObjName() : "(gone)");
    return out;
  };
  TTblData* t = objs.AddObj(Table(objs, "T"));
  TDbObj* v2 = view("V2");
  TDbObj* v1 = view("V1");
  objs.LinkDepend(v2, t);
  objs.LinkDepend(v1, t);
  objs.LinkDepend(v1, t, "");  // a second link to the same table names the view once
  EXPECT_EQ(names("T"), (std::vector<std::string>{"V1", "V2"}));
  EXPECT_TRUE(names("U").empty());

  objs.Clear();
  t = objs.AddObj(Table(objs, "T"));
  TTblData* u = objs.AddObj(Table(objs, "U"));
  TDbObj* w1 = view("W1");
  TDbObj* w2 = view("W2");
  objs.LinkDepend(w2, t);
  EXPECT_EQ(names("T"), (std::vector<std::string>{"W2"}));
  objs.LinkDepend(w1, u);
  EXPECT_EQ(names("U"), (std::vector<std::string>{"W1"}));
}
