// Kind lists and the class tag: an object is downcast by its class (ObjAs),
// not by its kind, which several classes share and parsers change; each kind
// list holds only objects of its class and shows them as that class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

using namespace qor;

namespace {

// Checks that objects are cast and filed by their C++ class, even where their reported kinds
// coincide. Each Made pairs a label for failure messages with a factory that builds one object in
// a given model. Of<T> writes those factories and EveryClass collects them, so the cast test can
// try every object against every class. The filing test uses its own selection, adds each object
// to a fresh model and counts the entries over its lists. The remaining tests cover refused
// objects, typed access and the cast of the model itself.
struct Made {
  const char* name;
  std::function<std::unique_ptr<TDbObj>(TCustomObjs&)> make;
};

// Makes a factory for class T; the object is built later, in the model handed to the factory.
// Columns and generators take an owner as a second constructor argument, here null. The choice is
// made with if constexpr because the branches not taken need not compile for T.
template <class T>
Made Of(const char* aName, TDbObject aKind = TDbObject::dboUnknown) {
  return {aName, [aKind](TCustomObjs& objs) {
            std::unique_ptr<TDbObj> obj;
            if constexpr (std::is_same_v<T, TFldData>)
              obj = std::make_unique<TFldData>(&objs, nullptr);
            else if constexpr (std::is_same_v<T, TGnrData>)
              obj = std::make_unique<TGnrData>(&objs, nullptr);
            else
              obj = std::make_unique<T>(&objs);
            // Unknown means that no kind was asked for, and the object keeps the one its
            // constructor gave it.
            if (aKind != TDbObject::dboUnknown) obj->SetObjType(aKind);
            // The filing test looks its objects up under this name.
            obj->SetObjName("X");
            return obj;
          }};
}

// Objects of every class, some given the kind another class reports.
std::vector<Made> EveryClass() {
  // A TPrcData given the function kind reports the same as a TUdfData, and a TCtrData given the
  // default kind the same as a TDefData. A cast that went by kind would confuse these pairs. A
  // class added here also needs its line in the cast test below.
  return {Of<TFldData>("column"),
          Of<TTblData>("table"),
          Of<TViwData>("view"),
          Of<TPrcData>("procedure"),
          Of<TPrcData>("function", TDbObject::dboFunction),
          Of<TMemberPrcData>("member routine"),
          Of<TTrgData>("trigger"),
          Of<TIdxData>("index"),
          Of<TCtrData>("constraint"),
          Of<TCtrData>("default constraint", TDbObject::dboDefault),
          Of<TDmnData>("domain"),
          Of<TUdfData>("external function"),
          Of<TGnrData>("generator"),
          Of<TExcData>("exception"),
          Of<TRolData>("role"),
          Of<TGntData>("grant"),
          Of<TDefData>("default"),
          Of<TRulData>("rule"),
          Of<TPkgData>("package"),
          Of<TPblData>("publication"),
          Of<TSchData>("schema"),
          Of<TOprData>("operator"),
          Of<TOpcData>("operator class"),
          Of<TCnvData>("conversion"),
          Of<TEvtData>("event"),
          Of<TCltData>("collation"),
          Of<TDataBaseObj>("database")};
}

// ObjAs<T> gives what a dynamic_cast to T gives.
template <class T>
void ExpectObjAsAgrees(TDbObj* aObj, const char* aName) {
  // The pointers themselves are compared, so this covers both a match and a null result.
  EXPECT_EQ(ObjAs<T>(aObj), dynamic_cast<T*>(aObj)) << aName;
  // The const form is checked on its own, as it must give a pointer to const.
  const TDbObj* constObj = aObj;
  EXPECT_EQ(ObjAs<T>(constObj), dynamic_cast<const T*>(constObj)) << aName;
}

}  // namespace

TEST(KindList, ObjAsGivesAnObjectOnlyAsItsClassOrABaseOfIt) {
  TObjs objs;
  // Each object meets each class, so for every class the refusals are tested along with the match.
  // The label tells which object failed.
  for (const Made& m : EveryClass()) {
    std::unique_ptr<TDbObj> obj = m.make(objs);
    ExpectObjAsAgrees<TDbObj>(obj.get(), m.name);
    ExpectObjAsAgrees<TFldData>(obj.get(), m.name);
    ExpectObjAsAgrees<TTblData>(obj.get(), m.name);
    ExpectObjAsAgrees<TViwData>(obj.get(), m.name);
    ExpectObjAsAgrees<TPrcData>(obj.get(), m.name);
    ExpectObjAsAgrees<TMemberPrcData>(obj.get(), m.name);
    ExpectObjAsAgrees<TTrgData>(obj.get(), m.name);
    ExpectObjAsAgrees<TIdxData>(obj.get(), m.name);
    ExpectObjAsAgrees<TCtrData>(obj.get(), m.name);
    ExpectObjAsAgrees<TDmnData>(obj.get(), m.name);
    ExpectObjAsAgrees<TUdfData>(obj.get(), m.name);
    ExpectObjAsAgrees<TGnrData>(obj.get(), m.name);
    ExpectObjAsAgrees<TExcData>(obj.get(), m.name);
    ExpectObjAsAgrees<TRolData>(obj.get(), m.name);
    ExpectObjAsAgrees<TGntData>(obj.get(), m.name);
    ExpectObjAsAgrees<TDefData>(obj.get(), m.name);
    ExpectObjAsAgrees<TRulData>(obj.get(), m.name);
    ExpectObjAsAgrees<TPkgData>(obj.get(), m.name);
    ExpectObjAsAgrees<TPblData>(obj.get(), m.name);
    ExpectObjAsAgrees<TSchData>(obj.get(), m.name);
    ExpectObjAsAgrees<TOprData>(obj.get(), m.name);
    ExpectObjAsAgrees<TOpcData>(obj.get(), m.name);
    ExpectObjAsAgrees<TCnvData>(obj.get(), m.name);
    ExpectObjAsAgrees<TEvtData>(obj.get(), m.name);
    ExpectObjAsAgrees<TCltData>(obj.get(), m.name);
    ExpectObjAsAgrees<TDataBaseObj>(obj.get(), m.name);
  }
  // A bare nullptr has no pointee type, so the cast says which kind of pointer is passed; null in
  // gives null out.
  EXPECT_EQ(ObjAs<TTblData>(static_cast<TDbObj*>(nullptr)), nullptr);
}

TEST(KindList, ObjAsGoesByClassWhereClassesShareAKind) {
  TObjs objs;
  TUdfData udf(&objs);
  TPrcData function(&objs);
  function.SetObjType(TDbObject::dboFunction);
  // The two kinds must be equal first, or the refusals below would prove nothing about going by
  // class.
  ASSERT_EQ(udf.ObjType(), function.ObjType());
  EXPECT_EQ(ObjAs<TPrcData>(&udf), nullptr);
  EXPECT_EQ(ObjAs<TUdfData>(&function), nullptr);
  EXPECT_EQ(ObjAs<TPrcData>(&function), &function);

  TDefData def(&objs);
  TCtrData ctrDefault(&objs);
  // The same trap with a second pair: a default of its own and a constraint that acts as a
  // default.
  ctrDefault.SetObjType(TDbObject::dboDefault);
  ASSERT_EQ(def.ObjType(), ctrDefault.ObjType());
  EXPECT_EQ(ObjAs<TCtrData>(&def), nullptr);
  EXPECT_EQ(ObjAs<TDefData>(&ctrDefault), nullptr);
}

TEST(KindList, AddObjFilesEachObjectIntoTheListOfItsClassOnly) {
  using Lists = std::vector<const TCustomObjs::TObjList*>;
  struct Case {
    Made made;
    // The object as its class's list gives it; null for a class without a list.
    std::function<const TDbObj*(const TObjs&)> filedAs;
  };
  // Most rows look the object up by name. The member routine, constraint and grant are read at
  // position 0 instead, so those rows say nothing about the key they are filed under. A member
  // routine belongs in the list of procedures.
  const std::vector<Case> cases{
      {Of<TTblData>("table"), [](const TObjs& o) { return o.Tbl.FindObject("X"); }},
      {Of<TViwData>("view"), [](const TObjs& o) { return o.Viw.FindObject("X"); }},
      {Of<TPrcData>("function", TDbObject::dboFunction), [](const TObjs& o) { return o.Prc.FindObject("X"); }},
      {Of<TMemberPrcData>("member routine"), [](const TObjs& o) { return o.Prc[0]; }},
      {Of<TUdfData>("external function"), [](const TObjs& o) { return o.Udf.FindObject("X"); }},
      {Of<TCtrData>("default constraint", TDbObject::dboDefault), [](const TObjs& o) { return o.Ctr[0]; }},
      {Of<TDefData>("default"), [](const TObjs& o) { return o.Def.FindObject("X"); }},
      {Of<TTrgData>("trigger"), [](const TObjs& o) { return o.Trg.FindObject("X"); }},
      {Of<TIdxData>("index"), [](const TObjs& o) { return o.Idx.FindObject("X"); }},
      {Of<TDmnData>("domain"), [](const TObjs& o) { return o.Dmn.FindObject("X"); }},
      {Of<TGnrData>("generator"), [](const TObjs& o) { return o.Gnr.FindObject("X"); }},
      {Of<TGntData>("grant"), [](const TObjs& o) { return o.Gnt[0]; }},
      {Of<TSchData>("schema"), [](const TObjs& o) { return o.Sch.FindObject("X"); }},
      {Of<TCltData>("collation"), [](const TObjs& o) { return o.Clt.FindObject("X"); }},
      {Of<TFldData>("column"), nullptr},
      {Of<TDataBaseObj>("database"), nullptr},
  };
  for (const Case& c : cases) {
    // A new model for each case lets the entry count start from zero.
    TObjs objs;
    std::unique_ptr<TDbObj> obj = c.made.make(objs);
    // The address is kept before ownership moves into AddObj, to tell later that the very same
    // object was filed and not a copy.
    const TDbObj* made = obj.get();
    const TDbObj* filed = objs.AddObj(std::move(obj));
    // The sum runs over the lists named here, so 1 means that the object is in one list and in no
    // other. A list added to the model has to be named here too, or a stray entry in it would go
    // unnoticed.
    int entries = 0;
    for (const TCustomObjs::TObjList* list : Lists{&objs.Sch, &objs.Dmn, &objs.Udf, &objs.Trg, &objs.Prc, &objs.Tbl,
                                                   &objs.Exc, &objs.Gnr, &objs.Idx, &objs.Viw, &objs.Rol, &objs.Gnt,
                                                   &objs.Ctr, &objs.Rul, &objs.Def, &objs.Pkg, &objs.Pbl, &objs.Opr,
                                                   &objs.Opc, &objs.Cnv, &objs.Evt, &objs.Clt})
      entries += list->Count();
    // An empty std::function tests as false. Such a class must yield null from AddObj and leave
    // the lists empty, and the loop has to move on, since calling the empty function would throw.
    if (!c.filedAs) {
      EXPECT_EQ(filed, nullptr) << c.made.name;
      EXPECT_EQ(entries, 0) << c.made.name;
      continue;
    }
    EXPECT_EQ(filed, made) << c.made.name;
    EXPECT_EQ(entries, 1) << c.made.name;
    EXPECT_EQ(c.filedAs(objs), made) << c.made.name;
  }
}

TEST(KindList, RefusesAnObjectOfAnotherClass) {
  TObjs objs;
  // A refused object gives -1 in place of an index, and the list stays as it was.
  EXPECT_EQ(objs.Tbl.Add("V", std::make_unique<TViwData>(&objs)), -1);
  EXPECT_EQ(objs.Tbl.Count(), 0);
  TCtrData key(&objs);
  TTblData table(&objs);
  // This list is handed plain pointers to objects that live on the stack. The table is refused
  // because the list takes constraints.
  EXPECT_EQ(objs.Prk.Add("T", &table), -1);
  EXPECT_EQ(objs.Prk.Count(), 0);
  EXPECT_GE(objs.Prk.Add("K", &key), 0);
  EXPECT_EQ(objs.Prk[0], &key);
  // The key is declared after the model and so is destroyed before it. Clearing the list keeps it
  // from holding a pointer to a dead object while the model is torn down.
  objs.Prk.Clear();

  // A grant list takes grants only: anything else is filed by its class.
  const TDbObj* filed = objs.AddGrant(std::make_unique<TExcData>(&objs));
  // The exception is not lost: AddGrant passes it to the list of exceptions and returns it from
  // there.
  EXPECT_EQ(objs.Gnt.Count(), 0);
  EXPECT_EQ(objs.Exc.Count(), 1);
  EXPECT_EQ(filed, objs.Exc[0]);
}

TEST(KindList, ShowsItsObjectsAsItsClass) {
  TObjs objs;
  // Added out of order on purpose: the loop below must meet them as A, B, C, sorted by name.
  for (const char* name : {"B", "A", "C"}) {
    auto tbl = std::make_unique<TTblData>(&objs);
    tbl->SetObjName(name);
    objs.AddObj(std::move(tbl));
  }
  // These checks run at compile time; they fail the build if access by index or by name gives the
  // base class, which would bring back casts in the callers.
  static_assert(std::is_same_v<decltype(objs.Tbl[0]), TTblData*>);
  static_assert(std::is_same_v<decltype(objs.Tbl.FindObject("A")), TTblData*>);
  std::vector<std::string> names;
  for (auto& entry : objs.Tbl) {
    static_assert(std::is_same_v<decltype(entry.Obj.get()), TTblData*>);
    TTblData* tbl = entry.Obj;
    // The key and the object's own name are joined so that one comparison covers the order, the
    // keys and the objects.
    names.push_back(entry.Name + "=" + tbl->ObjName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A=A", "B=B", "C=C"}));
  // Through the base class and as const, the list still gives tables without a cast.
  const TCustomObjs& model = objs;
  EXPECT_EQ(model.Tbl.begin()->Obj->ObjName(), "A");
  // Extract hands ownership to the caller with the type intact and removes the entry, so the count
  // falls from 3 to 2.
  std::unique_ptr<TTblData> taken = objs.Tbl.Extract(objs.Tbl.IndexOf("B"));
  EXPECT_EQ(taken->ObjName(), "B");
  EXPECT_EQ(objs.Tbl.Count(), 2);
}

TEST(KindList, AModelIsTheConcreteModelOnlyWhenItIsOne) {
  TObjs objs;
  // A plain base model is not a TObjs, so the cast must give null for it, just as it does for a
  // null pointer.
  TCustomObjs bare;
  EXPECT_EQ(AsObjs(&objs), &objs);
  EXPECT_EQ(AsObjs(&bare), nullptr);
  EXPECT_EQ(AsObjs(nullptr), nullptr);
}
