// Dependency links and the order they give the update script: used objects
// are created first, users are dropped or emptied first, cycles end.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

using namespace qor;

namespace {

// Kinds with short, recognisable texts; the dependency logic under test is
// the base's.
class TestObj : public TExcData {
 public:
  TestObj(TCustomObjs* objs, const std::string& name) : TExcData(objs) { SetObjName(name); }
  std::string Def() const override { return "CREATE " + ObjName(); }
  std::string DropDef() const override { return "DROP " + ObjName(); }
  // Counts the call and then hands on to the base, so the drop runs as it would without the
  // override. The count lets a test see whether a drop got as far as this hook: for an object
  // marked as not created it stays 0.
  void DoBeforeDrop() override {
    ++beforeDrop;
    TDbObj::DoBeforeDrop();
  }
  int beforeDrop = 0;
};

// The body is set but left out of Def and DropDef, so a script line shows just the kind and the
// name, and the expected texts stay the same whatever the body holds.
class DependTestViw : public TViwData {
 public:
  DependTestViw(TCustomObjs* objs, const std::string& name) : TViwData(objs) {
    SetObjName(name);
    SetBody(" AS SELECT 1");
  }
  std::string Def() const override { return "CREATE VIEW " + ObjName(); }
  std::string DropDef() const override { return "DROP VIEW " + ObjName(); }
};

class TestPrc : public TPrcData {
 public:
  TestPrc(TCustomObjs* objs, const std::string& name) : TPrcData(objs) {
    SetObjName(name);
    SetBody(" BEGIN WORK; END");
  }
  std::string Def() const override { return "CREATE PROCEDURE " + ObjName() + Body(); }
  std::string DropDef() const override { return "DROP PROCEDURE " + ObjName(); }
  // The text that stands for a routine without its work. A statement that creates or empties the
  // routine can be told from a full one by it: " BEGIN END" against " BEGIN WORK; END".
  std::string EmptyBody() const override { return " BEGIN END"; }
  std::string EmptyDef() const override { return "CREATE PROCEDURE " + ObjName() + EmptyBody(); }
  // Does nothing for a procedure that is not created or is already empty, so a second call adds no
  // second statement. The body is replaced before the text is put together, which is why the ALTER
  // line carries the empty body. With GenSQL false the model changes and the script does not.
  void AssignEmptyBody(bool GenSQL) override {
    if (!ObjCreated() || Body() == EmptyBody()) return;
    SetBody(EmptyBody());
    if (GenSQL)
      SQLExec()->Add("ALTER PROCEDURE " + ObjName() + Body(), TStatType::stProcedure, ObjName(),
                     TDbObject::dboProcedure, TDbOperation::odbEmpty);
  }
};

// Def and AlterDef read Body() when they are called, so they show whatever body the trigger holds
// at that moment. Once the body has been replaced, AlterDef gives "ALTER TRIGGER TR BEGIN END".
// Emptying itself is left to the base, unlike in TestPrc.
class TestTrg : public TTrgData {
 public:
  TestTrg(TCustomObjs* objs, const std::string& name) : TTrgData(objs) {
    SetObjName(name);
    SetBody(" BEGIN WORK; END");
  }
  std::string Def() const override { return "CREATE TRIGGER " + ObjName() + Body(); }
  std::string AlterDef() const override { return "ALTER TRIGGER " + ObjName() + Body(); }
  std::string DropDef() const override { return "DROP TRIGGER " + ObjName(); }
  std::string EmptyBody() const override { return " BEGIN END"; }
};

// A master and a target model cross-linked as the comparer links them, the
// master rendering for the target, both writing to one statement list.
class DependTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTarget(TDatabaseType::dbInterBase); }

  // Can be called again inside a test after SetUp, since it just sets the same properties anew.
  // The type goes to the target alone: the master stays InterBase, and a test that needs both
  // sides alike must set the master itself afterwards.
  void SetTarget(TDatabaseType type) {
    master.SetDatabaseType(TDatabaseType::dbInterBase);
    target.SetDatabaseType(type);
    master.SetCompareRole(TCompareRoleType::crMasterRole);
    target.SetCompareRole(TCompareRoleType::crTargetRole);
    master.SetLinkedObjs(&target);
    target.SetLinkedObjs(&master);
    master.SetGenTargetDef(true);
    master.SetSQLExec(&list);
    target.SetSQLExec(&list);
  }

  // The object is built for the given model but not passed to AddObj, so it takes part through its
  // links and not as a filed member. Tests that need the model to hold the object call AddObj
  // instead. The returned pointer stays valid until the fixture is destroyed.
  template <class T>
  T* Make(TObjs& objs, const std::string& name, bool created) {
    auto obj = std::make_unique<T>(&objs, name);
    obj->SetObjCreated(created);
    T* p = obj.get();
    owned.push_back(std::move(obj));
    return p;
  }

  // Each statement as "text [operation]".
  std::vector<std::string> Script() const {
    std::vector<std::string> out;
    // Caption supplies the object name and the operation together, so a dropped view V reads "DROP
    // VIEW V [V: drop]". The order of the strings is the order in which the statements were
    // written.
    for (const auto& st : list.StatSeq) out.push_back(JoinLines(st->Text()) + " [" + st->Caption() + "]");
    return out;
  }

  // Declared before the models because members are destroyed in reverse order: the list outlives
  // the models that were given a pointer to it.
  TCustomSQLExec list;
  TObjs master, target;
  // Declared last so that the objects are destroyed first, while the models they were constructed
  // with still exist.
  std::vector<std::unique_ptr<TDbObj>> owned;
};

}  // namespace

TEST_F(DependTest, LinkDependResolvesColumns) {
  // Held by the test itself and not by the fixture, because the table has to be freed halfway
  // through to show what becomes of the links of its columns.
  auto tbl = std::make_unique<TTblData>(&master);
  tbl->SetObjName("T");
  for (const char* name : {"A", "C"}) {
    auto col = std::make_unique<TFldData>(&master, tbl.get());
    col->SetObjName(name);
    col->OwnName = "T";
    tbl->Flds.Add(name, std::move(col));
  }
  TFldData* a = tbl->Flds.FindObject("A");
  TFldData* c = tbl->Flds.FindObject("C");
  DependTestViw* v = Make<DependTestViw>(master, "V", true);

  // The named column is looked up in the used table and the link leads to the column object.
  // ObjField is therefore empty, and the table gets no user of its own. The 3 and 7 come back as
  // PosX and PosY.
  master.LinkDepend(v, tbl.get(), "A", 3, 7);
  ASSERT_EQ(v->UseOf().Count(), 1);
  const TDependObj* link = v->UseOf()[0];
  EXPECT_EQ(link->Obj.get(), a);
  EXPECT_EQ(link->ObjField(), "");
  EXPECT_EQ(link->PosX(), 3);
  EXPECT_EQ(link->PosY(), 7);
  EXPECT_EQ(link->ObjType(), TDbObject::dboField);
  EXPECT_EQ(v->UseOf().Names(0), "A");
  ASSERT_EQ(a->UseIn().Count(), 1);
  EXPECT_EQ(a->UseIn()[0]->Obj.get(), v);
  EXPECT_EQ(a->UseIn().Names(0), "V");
  EXPECT_TRUE(tbl->UseIn().Empty());
  // The same pair a second time adds no link, with or without a position.
  master.LinkDepend(v, tbl.get(), "A");
  EXPECT_EQ(v->UseOf().Count(), 1);

  // A column the table lacks records nothing, not even the table.
  master.LinkDepend(v, tbl.get(), "X");
  EXPECT_EQ(v->UseOf().Count(), 1);
  EXPECT_TRUE(tbl->UseIn().Empty());

  // A table's column using a domain links the table and the column.
  auto dmn = std::make_unique<TDmnData>(&master);
  dmn->SetObjName("D");
  // Here the column name belongs to the user and not to the used object, since a domain has no
  // columns. Table T and its column C each get a link, which gives D two users.
  master.LinkDepend(tbl.get(), dmn.get(), "C");
  ASSERT_EQ(tbl->UseOf().Count(), 1);
  EXPECT_EQ(tbl->UseOf()[0]->Obj.get(), dmn.get());
  ASSERT_EQ(c->UseOf().Count(), 1);
  EXPECT_EQ(c->UseOf()[0]->Obj.get(), dmn.get());
  EXPECT_EQ(dmn->UseIn().Count(), 2);

  // Procedures are linked as a whole.
  TestPrc* p = Make<TestPrc>(master, "P", true);
  master.LinkDepend(v, p, "PARAM");
  EXPECT_EQ(v->UseOf().Count(), 2);
  EXPECT_EQ(v->UseOf()[1]->ObjField(), "");
  EXPECT_EQ(v->UseOf()[1]->Caption(), "P");

  // The links of a freed table's columns go with them.
  tbl.reset();
  // The view had two links, to column A and to procedure P. Freeing the table frees A, so the link
  // to P is left. The domain loses both of its users, T and C, at the same time.
  EXPECT_EQ(v->UseOf().Count(), 1);
  EXPECT_EQ(dmn->UseIn().Count(), 0);
}

// A view over a wide table: each column is linked once however often it is
// named, past the length at which the links are found through a hash, and
// links removed, moved or freed leave no trace in what the list answers.
TEST_F(DependTest, LinksOfAWideTableAreMadeOnceAndFoundAfterChanges) {
  auto tbl = std::make_unique<TTblData>(&master);
  tbl->SetObjName("WIDE");
  const int columns = 300;
  for (int i = 0; i < columns; ++i) {
    const std::string name = "C" + std::to_string(i);
    auto col = std::make_unique<TFldData>(&master, tbl.get());
    col->SetObjName(name);
    col->OwnName = "WIDE";
    tbl->Flds.Add(name, std::move(col));
  }
  DependTestViw* v = Make<DependTestViw>(master, "V", true);
  // 37 and 300 share no factor, so the index runs through the 300 columns once per pass in a
  // scattered order: 0, 37, 74 and so on, with i = 9 giving 333 % 300 = 33. The second pass names
  // the same columns again and must add nothing.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < columns; ++i) master.LinkDepend(v, tbl.get(), "C" + std::to_string((i * 37) % columns));
  ASSERT_EQ(v->UseOf().Count(), columns);
  // Column names are found in a list long enough to be hashed.
  for (int i = 0; i < columns; ++i) {
    TFldData* col = tbl->Flds.FindObject("C" + std::to_string(i));
    ASSERT_NE(col, nullptr) << i;
    EXPECT_EQ(col->ObjName(), "C" + std::to_string(i));
    // A link is looked up by object and field name together. The links to columns carry an empty
    // field name, so the same column asked for with "X" is not found.
    EXPECT_TRUE(v->UseOf().Holds(col, ""));
    EXPECT_FALSE(v->UseOf().Holds(col, "X"));
  }
  EXPECT_FALSE(v->UseOf().Holds(tbl.get(), ""));

  TFldData* c5 = tbl->Flds.FindObject("C5");
  ASSERT_TRUE(v->UseOf().Remove(v->UseOf()[v->UseOf().IndexOf("C5")]));
  EXPECT_FALSE(v->UseOf().Holds(c5, ""));
  // C0 was linked first, so this takes it from the front to the very end and shifts the position
  // of every other link. Looking it up afterwards shows that the search does not depend on old
  // positions.
  v->UseOf().Move(0, v->UseOf().Count() - 1);
  EXPECT_TRUE(v->UseOf().Holds(tbl->Flds.FindObject("C0"), ""));
  // Linking C5 again brings the count from 299 back to 300. Had the removed link still been
  // remembered, the call would be taken for a repeat and add nothing.
  master.LinkDepend(v, tbl.get(), "C5");
  EXPECT_EQ(v->UseOf().Count(), columns);
  EXPECT_TRUE(v->UseOf().Holds(c5, ""));

  // A column freed takes its links along; the names left are still found.
  const int c7 = tbl->Flds.IndexOf("C7");
  TFldData* c8 = tbl->Flds.FindObject("C8");
  // C8 was fetched beforehand so that the pointer can be compared after the deletion: its index
  // drops by one, yet its name must still lead to the same object.
  tbl->Flds.Delete(c7);
  EXPECT_EQ(v->UseOf().Count(), columns - 1);
  EXPECT_EQ(tbl->Flds.FindObject("C7"), nullptr);
  EXPECT_EQ(tbl->Flds.FindObject("C8"), c8);
  EXPECT_TRUE(v->UseOf().Holds(c8, ""));
}

TEST_F(DependTest, LinksKeepTheirOrderAsTheyAreMovedTakenOutAndPutBack) {
  struct Case {
    const char* What;
    void (*Apply)(TDependList&);
    const char* Order;
  };
  // The target index counts after the link has been taken out. Move(1, 3) lifts B from ABCDE,
  // leaving ACDE, and puts it at index 3: ACDBE. In the same way Insert(4, Extract(0)) finds four
  // links left, so index 4 is the end.
  const Case cases[] = {
      {"move first to last", [](TDependList& l) { l.Move(0, 4); }, "BCDEA"},
      {"move last to first", [](TDependList& l) { l.Move(4, 0); }, "EABCD"},
      {"move forward", [](TDependList& l) { l.Move(1, 3); }, "ACDBE"},
      {"move back", [](TDependList& l) { l.Move(3, 1); }, "ADBCE"},
      {"move in place", [](TDependList& l) { l.Move(2, 2); }, "ABCDE"},
      {"delete the middle", [](TDependList& l) { l.Delete(2); }, "ABDE"},
      {"back at the front", [](TDependList& l) { l.Insert(0, l.Extract(3)); }, "DABCE"},
      {"back at the end", [](TDependList& l) { l.Insert(4, l.Extract(0)); }, "BCDEA"},
      {"back in place", [](TDependList& l) { l.Insert(2, l.Extract(2)); }, "ABCDE"},
  };
  for (const Case& c : cases) {
    DependTestViw* v = Make<DependTestViw>(master, "V", true);
    for (const char* name : {"A", "B", "C", "D", "E"}) master.LinkDepend(v, Make<TestObj>(master, name, true));
    TDependList& links = v->UseOf();
    c.Apply(links);
    std::string order;
    for (const auto& entry : links) {
      // A link that was extracted and inserted again must know its list again, or it could not be
      // found from the object's side.
      EXPECT_EQ(entry.Obj->Holder(), &links) << c.What;
      order += entry.Obj->ObjName();
    }
    EXPECT_EQ(order, c.Order) << c.What;
    // Every link is still found, and still leads back from its object.
    for (int i = 0; i < links.Count(); ++i) {
      EXPECT_TRUE(links.Holds(links[i]->Obj.get(), "")) << c.What;
      // Exactly one: moving a link must neither lose its twin in the used object nor make a second
      // one. After the deletion case the loop runs over the four links that are left.
      EXPECT_EQ(links[i]->Obj->UseIn().Count(), 1) << c.What;
    }
    // The index equal to Count is the first one past the end. It must throw, as -1 does, and not
    // read beside the list.
    EXPECT_THROW(links.Objects(links.Count()), std::out_of_range) << c.What;
    EXPECT_THROW(links.Objects(-1), std::out_of_range) << c.What;
  }
}

// A list given room for the links it is about to get, more or fewer than
// it gets, past the length at which the links are found through a hash.
TEST_F(DependTest, AListGivenRoomFirstKeepsItsLinksInOrder) {
  for (int room : {0, 1, 3, 16, 17, 40}) {
    DependTestViw* v = Make<DependTestViw>(master, "V", true);
    std::vector<TDbObj*> used;
    for (int i = 0; i < 24; ++i) {
      // Five links exist by now and 24 will in the end. Room for 0, 1 or 3 is less than the list
      // already holds, 16 and 17 fall short of the final length, and 40 exceeds it. None of them
      // may change the links or their order.
      if (i == 5) v->UseOf().Reserve(room);
      used.push_back(Make<TestObj>(master, "U" + std::to_string(i), true));
      master.LinkDepend(v, used.back());
      master.LinkDepend(v, used.back());
    }
    ASSERT_EQ(v->UseOf().Count(), 24) << room;
    for (int i = 0; i < 24; ++i) {
      EXPECT_EQ(v->UseOf()[i]->Obj.get(), used[i]) << room;
      EXPECT_EQ(v->UseOf()[i]->Holder(), &v->UseOf()) << room;
      EXPECT_TRUE(v->UseOf().Holds(used[i], "")) << room;
      EXPECT_EQ(used[i]->UseIn().Count(), 1) << room;
    }
  }
}

TEST_F(DependTest, RemoveDependUnlinksTheVisitedLists) {
  TestObj* x = static_cast<TestObj*>(target.AddObj(std::make_unique<TestObj>(&target, "X")));
  DependTestViw* v = static_cast<DependTestViw*>(target.AddObj(std::make_unique<DependTestViw>(&target, "V")));
  TestPrc* p = static_cast<TestPrc*>(target.AddObj(std::make_unique<TestPrc>(&target, "P")));
  ASSERT_TRUE(x && v && p);
  target.LinkDepend(v, x);
  target.LinkDepend(p, x);
  target.LinkDepend(x, v);
  target.RemoveDepend(x);
  EXPECT_TRUE(v->UseOf().Empty());
  EXPECT_TRUE(v->UseIn().Empty());
  EXPECT_TRUE(p->UseOf().Empty());
  // RemoveDepend cuts the far ends only. The lists of v and p are emptied, while x keeps its own
  // entries: two users, v and p, and one used object, v.
  EXPECT_EQ(x->UseIn().Count(), 2);
  EXPECT_EQ(x->UseOf().Count(), 1);
}

// The links are found through the object itself: those held by an object
// no list of the model files (a stand-in, a column of a view) and a link
// that left its twin and watches the object go as well.
TEST_F(DependTest, RemoveDependUnlinksEveryLinkLeadingToTheObject) {
  TestObj* x = static_cast<TestObj*>(target.AddObj(std::make_unique<TestObj>(&target, "X")));
  DependTestViw* v = static_cast<DependTestViw*>(target.AddObj(std::make_unique<DependTestViw>(&target, "V")));
  ASSERT_TRUE(x && v);
  // Made without AddObj, so a walk through the lists of the model would not meet it.
  TestObj* loose = Make<TestObj>(target, "LOOSE", true);
  target.LinkDepend(loose, x);
  target.LinkDepend(v, loose);
  // Led to x now: its twin stays with LOOSE.
  v->UseOf()[0]->SetObj(x);
  target.LinkDepend(x, v);
  target.RemoveDepend(x);
  EXPECT_TRUE(loose->UseOf().Empty());
  EXPECT_TRUE(v->UseOf().Empty());
  EXPECT_TRUE(v->UseIn().Empty());
  // The twin made when v was linked to LOOSE stays where it was, because leading the link to x
  // moved one end only. For the same reason x has one user entry, the one from LOOSE, and not two.
  EXPECT_EQ(loose->UseIn().Count(), 1);
  EXPECT_EQ(x->UseIn().Count(), 1);
  EXPECT_EQ(x->UseOf().Count(), 1);
}

TEST_F(DependTest, CreatingFirstCreatesAMissingRoutineEmpty) {
  TestTrg* trg = Make<TestTrg>(master, "TR", false);
  TestPrc* prc = Make<TestPrc>(master, "P2", false);
  master.LinkDepend(trg, prc);
  // The link counts as active while the procedure it leads to has yet to be created. After the run
  // below nothing is left to wait for and the answer turns false.
  EXPECT_TRUE(trg->UseOfActive());
  trg->CreateDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"CREATE PROCEDURE P2 BEGIN END [P2: create empty]",
                                                "CREATE TRIGGER TR BEGIN WORK; END [TR: create]"}));
  EXPECT_EQ(list.StatSeq[0]->Typ, TStatType::stProcedure);
  EXPECT_EQ(list.StatSeq[1]->Typ, TStatType::stTrigger);
  EXPECT_TRUE(prc->ObjCreated());
  // The statement written held just " BEGIN END", so the procedure exists but still lacks its real
  // body. RestoreBody records that it has to be put back later.
  EXPECT_TRUE(prc->RestoreBody());
  EXPECT_TRUE(trg->ObjCreated());
  EXPECT_EQ(trg->CreateBody, " BEGIN WORK; END");
  EXPECT_FALSE(trg->UseOfActive());

  // Created objects are not created again.
  trg->CreateDependDef();
  EXPECT_EQ(list.StatementsCount(), 2);
}

TEST_F(DependTest, CreatingFirstCreatesTheWholeRoutineForPostgreSQL) {
  SetTarget(TDatabaseType::dbPostgreSQL);
  TestTrg* trg = Make<TestTrg>(master, "TR", false);
  TestPrc* prc = Make<TestPrc>(master, "P2", false);
  master.LinkDepend(trg, prc);
  trg->CreateDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"CREATE PROCEDURE P2 BEGIN WORK; END [P2: create]",
                                                "CREATE TRIGGER TR BEGIN WORK; END [TR: create]"}));
  // The full body went out with the CREATE statement, so there is nothing to put back.
  EXPECT_FALSE(prc->RestoreBody());
}

TEST_F(DependTest, ARoutineTheTargetHasIsLeftToTheProcedurePasses) {
  // Filed in the target, where the master's P2 finds its counterpart by name. The master's own P2
  // is still marked as not created, so it is the target's holding that keeps the CREATE PROCEDURE
  // out of the script.
  target.AddObj(std::make_unique<TestPrc>(&target, "P2"));
  TestTrg* trg = Make<TestTrg>(master, "TR", false);
  TestPrc* prc = Make<TestPrc>(master, "P2", false);
  master.LinkDepend(trg, prc);
  trg->CreateDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"CREATE TRIGGER TR BEGIN WORK; END [TR: create]"}));
  EXPECT_TRUE(trg->UseOf()[0]->Active);
}

TEST_F(DependTest, ATriggerCreatesTheViewItUsesFirst) {
  TestTrg* trg = Make<TestTrg>(master, "TR", false);
  DependTestViw* viw = Make<DependTestViw>(master, "V", false);
  master.LinkDepend(trg, viw);
  trg->CreateDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"CREATE VIEW V [V: create]",
                                                "CREATE TRIGGER TR BEGIN WORK; END [TR: create]"}));
}

TEST_F(DependTest, DroppingFirstDropsTheViewAndEmptiesTheTrigger) {
  TestObj* x = Make<TestObj>(target, "X", true);
  DependTestViw* viw = Make<DependTestViw>(target, "V", true);
  TestTrg* trg = Make<TestTrg>(target, "TR", true);
  target.LinkDepend(viw, x);
  target.LinkDepend(trg, x);
  x->DropDependDef();
  // Both users come before X itself. The view is dropped and counts as no longer created, while
  // the trigger stays and loses its body, which frees it from X just as well.
  EXPECT_EQ(Script(), (std::vector<std::string>{"DROP VIEW V [V: drop]", "ALTER TRIGGER TR BEGIN END [TR: empty body]",
                                                "DROP X [X: drop]"}));
  EXPECT_EQ(list.StatSeq[1]->Typ, TStatType::stTrigger);
  EXPECT_FALSE(viw->ObjCreated());
  EXPECT_TRUE(trg->ObjCreated());
  EXPECT_EQ(trg->Body(), " BEGIN END");
  EXPECT_FALSE(x->ObjCreated());
}

TEST_F(DependTest, DroppingFirstDropsTheTriggerForPostgreSQL) {
  SetTarget(TDatabaseType::dbPostgreSQL);
  TestObj* x = Make<TestObj>(target, "X", true);
  DependTestViw* viw = Make<DependTestViw>(target, "V", true);
  TestTrg* trg = Make<TestTrg>(target, "TR", true);
  target.LinkDepend(viw, x);
  target.LinkDepend(trg, x);
  x->DropDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"DROP VIEW V [V: drop]", "DROP TRIGGER TR [TR: drop]",
                                                "DROP X [X: drop]"}));
  // With a PostgreSQL target the trigger is dropped and not emptied, so it no longer counts as
  // created and would have to be created again.
  EXPECT_FALSE(trg->ObjCreated());
}

TEST_F(DependTest, DroppingEmptiesARoutineThatUsesTheObject) {
  TestObj* x = Make<TestObj>(target, "X", true);
  TestPrc* prc = Make<TestPrc>(target, "P", true);
  target.LinkDepend(prc, x);
  x->DropDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"ALTER PROCEDURE P BEGIN END [P: empty body]", "DROP X [X: drop]"}));
  EXPECT_TRUE(prc->ObjCreated());
}

TEST_F(DependTest, WhatIsKeptOrAbsentIsNotDropped) {
  auto masterTbl = std::make_unique<TTblData>(&master);
  masterTbl->SetObjName("T");
  // The master's table of the same name is what protects the target's T: an object the master also
  // has is not dropped on the way, and its state stays as it was.
  master.AddObj(std::move(masterTbl));
  auto tbl = std::make_unique<TTblData>(&target);
  tbl->SetObjName("T");
  tbl->DropDependDef();
  EXPECT_TRUE(tbl->ObjCreated());

  TestObj* gone = Make<TestObj>(target, "GONE", false);
  gone->DropDependDef();
  // The hook was not reached: an object that is not there is passed over before any step of the
  // drop begins.
  EXPECT_EQ(gone->beforeDrop, 0);
  EXPECT_EQ(list.StatementsCount(), 0);
}

TEST_F(DependTest, SchemaKeyedTableOfTheMasterIsKept) {
  // PostgreSQL files its tables under "schema.name": the guard must ask by
  // that key, not by the bare name.
  SetTarget(TDatabaseType::dbPostgreSQL);
  // SetTarget leaves the master on InterBase. Both models have to be PostgreSQL here so that both
  // file their table under the schema key, and the type is set before the tables are added.
  master.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  for (TObjs* objs : {&master, &target}) {
    auto tbl = std::make_unique<TTblData>(objs);
    tbl->SetSchema("sales");
    tbl->SetObjName("t");
    objs->AddObj(std::move(tbl));
  }
  TTblData* tbl = target.GetTable("sales.t");
  ASSERT_NE(tbl, nullptr);
  tbl->SetObjCreated(true);
  tbl->DropDependDef();
  EXPECT_TRUE(tbl->ObjCreated());
  EXPECT_EQ(list.StatementsCount(), 0);

  // And a trigger of that schema finds its table.
  TTrgData trg(&target);
  trg.SetSchema("sales");
  trg.SetOwnName("t");
  // The trigger is not filed in the model. Its schema and owner name together are enough to look
  // up "sales.t".
  EXPECT_EQ(trg.OwnObj(), tbl);
}

TEST_F(DependTest, ACycleOfTwoViewsEnds) {
  DependTestViw* v1 = Make<DependTestViw>(master, "V1", false);
  DependTestViw* v2 = Make<DependTestViw>(master, "V2", false);
  master.LinkDepend(v1, v2);
  master.LinkDepend(v2, v1);
  // V1 asks for V2 first, and V2 asks back for V1, which is already being handled, so the walk
  // stops there. V2 is written, then V1, each once.
  v1->CreateDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"CREATE VIEW V2 [V2: create]", "CREATE VIEW V1 [V1: create]"}));

  list.Clear();
  DependTestViw* w1 = Make<DependTestViw>(target, "W1", true);
  DependTestViw* w2 = Make<DependTestViw>(target, "W2", true);
  target.LinkDepend(w1, w2);
  target.LinkDepend(w2, w1);
  // The same walk through the users: W2 uses W1 and goes first, and its own user W1 is already
  // under way.
  w1->DropDependDef();
  EXPECT_EQ(Script(), (std::vector<std::string>{"DROP VIEW W2 [W2: drop]", "DROP VIEW W1 [W1: drop]"}));
  EXPECT_FALSE(w1->ObjCreated());
  EXPECT_FALSE(w2->ObjCreated());
}
