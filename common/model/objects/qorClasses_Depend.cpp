// Dependency links between the objects of a model and the order they give
// the update script: what an object uses is created first, what uses it is
// dropped or emptied first.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/dialects/qorDialect.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/runtime/qorStackRoom.h"

namespace qor {

namespace {

TStatement* AddStatement(const TDbObj* aObj, const std::string& aText, TStatType aTyp, const std::string& aName,
                         TDbObject aObjType, TDbOperation aOperation, const std::string& aOwner = "") {
  TCustomSQLExec* exec = aObj->SQLExec();
  return exec ? exec->Add(aText, aTyp, aName, aObjType, aOperation, aOwner, "") : nullptr;
}

// What dropping aObj destroys, for the DBA: the rows of a table, the values
// of a stored table column, the value of a sequence; empty for what holds
// no data.
std::string DataLostByDrop(const TDbObj& aObj) {
  if (ObjAs<const TTblData>(&aObj)) return "Table " + aObj.ObjFullName() + " is dropped: its rows are lost";
  if (ObjAs<const TGnrData>(&aObj)) return "Sequence " + aObj.ObjFullName() + " is dropped: its value is lost";
  if (const auto* fld = ObjAs<const TFldData>(&aObj); fld && !fld->Computed())
    if (const auto* table = ObjAs<const TTblData>(fld->OwnObj.get()))
      return "Column " + table->ObjFullName() + "." + aObj.QuoteIdent(aObj.ObjName()) +
             " is dropped: its values are lost";
  return {};
}

// The statements of a constraint without a name of its own are named by
// its table and kind, and the name the server gave it where known: the
// update tree and the files of a separate extraction tell them apart.
std::string UnnamedConstraintName(const TCtrData& aCtr) {
  static constexpr const char* kKinds[] = {"primary key", "unique", "foreign key", "check",
                                           "key",         "default", "not null",   "references"};
  std::string name = aCtr.TblName() + " " + kKinds[static_cast<std::size_t>(aCtr.ctType())];
  if (!aCtr.SysName().empty()) name += " " + aCtr.SysName();
  return name;
}

void AddDescription(TDbObj* aObj) {
  if (TCustomSQLExec* exec = aObj->SQLExec()) exec->AddDescription(aObj);
}

bool IsComputedColumn(const TDbObj* aObj) {
  return ObjAs<const TFldData>(aObj) && !aObj->Body().empty();
}

// An object's kind names its class where only that class reports the kind
// (tables, views, routines, domains, constraints): the linking below asks the
// kind instead of the class, as it runs once per reference of a schema.
template <class T>
T* OfKind(TDbObj* aObj, TDbObject aKind) {
  if (aObj->ObjType() != aKind) return nullptr;
  assert(ObjAs<T>(aObj));
  return static_cast<T*>(aObj);
}

bool IsConstraintKind(TDbObject aKind) {
  switch (aKind) {
    case TDbObject::dboConstraint:
    case TDbObject::dboPKey:
    case TDbObject::dboUnique:
    case TDbObject::dboFKey:
    case TDbObject::dboCheck:
    case TDbObject::dboReferences:
      return true;
    default:
      return false;
  }
}

// The column of a table or view named aName, or null.
TFldData* ColumnOf(TDbObj* aObj, const std::string& aName) {
  if (auto* tbl = OfKind<TTblData>(aObj, TDbObject::dboTable)) return tbl->Flds.FindObject(aName);
  if (auto* viw = OfKind<TViwData>(aObj, TDbObject::dboView)) return viw->Flds.FindObject(aName);
  return nullptr;
}

}  // namespace

// ---- links ------------------------------------------------------------------------

void TCustomObjs::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const std::string& FldName, std::int32_t aPosX,
                             std::int32_t aPosY) {
  if (!d1Obj || !d2Obj) return;
  if (FldName.empty()) {
    if (!std::as_const(*d1Obj).UseOf().Holds(d2Obj, FldName)) AddDependLink(d1Obj, d2Obj, FldName, aPosX, aPosY);
    return;
  }
  std::string fldName = FldName;
  const TDbObject kind2 = d2Obj->ObjType();
  // A named column is linked as the column object itself.
  if (kind2 == TDbObject::dboTable || kind2 == TDbObject::dboView) {
    if (TFldData* fld = ColumnOf(d2Obj, fldName)) {
      d2Obj = fld;
      fldName.clear();
    }
  } else if (d1Obj->ObjType() == TDbObject::dboTable &&
             // A default constraint reports the kind of a default: asked of its class.
             (IsConstraintKind(kind2) || kind2 == TDbObject::dboDomain || ObjAs<TCtrData>(d2Obj))) {
    LinkDepend(d1Obj, d2Obj, "", aPosX, aPosY);
    if (TFldData* fld = ColumnOf(d1Obj, fldName)) {
      d1Obj = fld;
      fldName.clear();
    }
  } else if (kind2 == TDbObject::dboProcedure || ObjAs<TPrcData>(d2Obj)) {
    fldName.clear();
  }
  if (std::as_const(*d1Obj).UseOf().Holds(d2Obj, fldName)) return;
  AddDependLink(d1Obj, d2Obj, fldName, aPosX, aPosY);
}

// A link reads both objects, then their link lists, then writes at the end
// of each list's array (of the user's only without aBothLists), and asks
// the user's list whether it holds the link already, which reads the links
// there (made while the script was read, for a constraint): each step is
// fetched a few links before it is needed, once the step before it has
// arrived.
template <bool aBothLists, class Make>
void TCustomObjs::LinkEachInOrder(const std::vector<TLinkOrder>& aOrders, Make aMake) {
  constexpr std::size_t kObjectsAhead = 24, kListsAhead = 16, kEndsAhead = 8, kHeldAhead = 4;
  auto fetchObject = [](const TDbObj* aObj) {
    __builtin_prefetch(&aObj->fObjType);
    __builtin_prefetch(&aObj->fDepends);
  };
  auto fetchLists = [](const TDbObj* aObj) {
    if (const TDbObj::TDepends* depends = aObj->fDepends.get()) __builtin_prefetch(depends, 1);
  };
  auto fetchEnd = [](const TDependList& aList) {
    if (aList.begin()) __builtin_prefetch(aList.end(), 1);
  };
  auto fetchHeld = [](const TDependList& aList) {
    constexpr int kFirstLinks = 4;
    for (int i = 0, n = std::min(aList.Count(), kFirstLinks); i < n; ++i) __builtin_prefetch(aList.begin()[i].Obj.get());
  };
  static const std::string kWhole;  // no column name
  const std::size_t count = aOrders.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kObjectsAhead < count) {
      fetchObject(aOrders[i + kObjectsAhead].User);
      fetchObject(aOrders[i + kObjectsAhead].Used);
    }
    if (i + kListsAhead < count) {
      fetchLists(aOrders[i + kListsAhead].User);
      if constexpr (aBothLists) fetchLists(aOrders[i + kListsAhead].Used);
    }
    if (i + kEndsAhead < count) {
      fetchEnd(std::as_const(*aOrders[i + kEndsAhead].User).UseOf());
      if constexpr (aBothLists) fetchEnd(std::as_const(*aOrders[i + kEndsAhead].Used).UseIn());
    }
    // The links an object holds are read at its first link.
    if (i + kHeldAhead < count && aOrders[i + kHeldAhead].User != aOrders[i + kHeldAhead - 1].User)
      fetchHeld(std::as_const(*aOrders[i + kHeldAhead].User).UseOf());
    const TLinkOrder& order = aOrders[i];
    TDependList& useOf = order.User->UseOf();
    // The links the user holds already are mostly some of those asked for
    // (a constraint holds its tables from the parse): the room made is for
    // the others.
    if (order.Room > useOf.Count()) useOf.Reserve(order.Room - useOf.Count());
    if (!std::as_const(useOf).Holds(order.Used, kWhole)) aMake(i, order, useOf);
  }
}

namespace {

// The share of the used objects an object falls in, by its address.
std::size_t ShareOf(const TDbObj* aObj, std::size_t aShares) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(aObj) >> 4) * 0x9E3779B97F4A7C15ull >> 40) %
         aShares;
}

}  // namespace

void TCustomObjs::LinkDependInOrder(const std::vector<TLinkOrder>& aOrders, std::int32_t aPosX,
                                    std::int32_t aPosY) {
  static const std::string kWhole;  // no column name
  LinkEachInOrder<true>(aOrders, [&](std::size_t, const TLinkOrder& aOrder, TDependList&) {
    AddDependLink(aOrder.User, aOrder.Used, kWhole, aPosX, aPosY);
  });
}

void TCustomObjs::LinkUsersInOrder(const std::vector<TLinkOrder>& aOrders, TUsedHalves& aHalves, std::int32_t aPosX,
                                   std::int32_t aPosY) {
  LinkEachInOrder<false>(aOrders, [&](std::size_t, const TLinkOrder& aOrder, TDependList& aUseOf) {
    auto [useOf, useIn] = TDependObj::MakePair(aOrder.User, aOrder.Used, aPosX, aPosY);
    aUseOf.Add(std::move(useOf));
    aHalves.Links.push_back({aOrder.Used, std::move(useIn)});
    TCustomObjs* owner = aOrder.User->Objs();
    if (aHalves.Owners.empty() || aHalves.Owners.back() != owner) aHalves.Owners.push_back(owner);
  });
}

void TCustomObjs::FileUsedHalves(TUsedHalves& aHalves, std::size_t aShare, std::size_t aShares) {
  // The used objects lie all over the model: a link's object is fetched
  // when the link is met, its lists a few links of the share later, and
  // its list written a few links after that.
  constexpr std::size_t kAhead = 8, kWaiting = 2 * kAhead;
  std::array<TUsedHalves::THalf*, kWaiting> waiting{};
  auto file = [](TUsedHalves::THalf& aHalf) { aHalf.Used->UseIn().Add(std::move(aHalf.Link)); };
  std::size_t met = 0;
  for (TUsedHalves::THalf& half : aHalves.Links) {
    if (ShareOf(half.Used, aShares) != aShare) continue;
    __builtin_prefetch(&half.Used->fDepends);
    if (met >= kAhead)
      if (const TDbObj::TDepends* depends = waiting[(met - kAhead) % kWaiting]->Used->fDepends.get())
        __builtin_prefetch(depends, 1);
    if (met >= kWaiting) file(*waiting[met % kWaiting]);
    waiting[met % kWaiting] = &half;
    ++met;
  }
  for (std::size_t k = met > kWaiting ? met - kWaiting : 0; k < met; ++k) file(*waiting[k % kWaiting]);
}

void TCustomObjs::TookLinks(const TUsedHalves& aHalves) {
  // A new link may lead a view to another table.
  if (aHalves.Owners.empty()) return;
  fViewsIndexed = -1;
  for (TCustomObjs* owner : aHalves.Owners)
    if (owner) owner->fViewsIndexed = -1;
}

void TCustomObjs::AddDependLink(TDbObj* d1Obj, TDbObj* d2Obj, const std::string& FldName, std::int32_t aPosX,
                                std::int32_t aPosY) {
  if (!FldName.empty()) {
    // A reference to a column that does not exist records no dependency.
    if (TFldData* fld = ColumnOf(d2Obj, FldName)) LinkDepend(d1Obj, fld, "", aPosX, aPosY);
    return;
  }
  auto [useOf, useIn] = TDependObj::MakePair(d1Obj, d2Obj, aPosX, aPosY);
  // A new link may lead a view to another table.
  fViewsIndexed = -1;
  if (TCustomObjs* owner = d1Obj->Objs()) owner->fViewsIndexed = -1;
  d1Obj->UseOf().Add(std::move(useOf));
  d2Obj->UseIn().Add(std::move(useIn));
}

void TCustomObjs::RemoveDepend(TDbObj* aObj) {
  // Every caller frees the object next: it lets go now of what leads to it,
  // as it would when freed, found through its own links and the pointers
  // registered with it rather than by a pass over the model (a dump makes a
  // stand-in of this kind for each statement on an object it did not make).
  aObj->ReleaseRefsToMe();
}

// ---- creating in dependency order ---------------------------------------------------

bool TDbObj::UseOfActive() const {
  for (const auto& entry : UseOf()) {
    const TDependObj* link = entry.Obj.get();
    TDbObj* obj = link->Obj.get();
    if (link->Active && obj && obj != this && !obj->ObjCreated()) return true;
  }
  return false;
}

void TDbObj::NoteMade() {
  if (!fObjs || DatabaseType() != TDatabaseType::dbPostgreSQL) return;
  if (ObjAs<TTblData>(this) || ObjAs<TViwData>(this) || ObjAs<TGnrData>(this) || ObjAs<TPrcData>(this) ||
      ObjAs<TDmnData>(this))
    fObjs->Made.push_back(this);
}

void TDbObj::CreateDependDef() {
  DependWalkStep(fObjName);
  const TDbObj& self = *this;  // reads the links without making them
  TDependGuard guard(fInCreate);
  if (!guard.Entered()) return;
  DoBeforeCreate();
  TCustomSQLExec* exec = SQLExec();
  // PostgreSQL reads the bare names inside an object's text on its search
  // path as it creates the object: the object's schema is made the current
  // one first. The other servers keep a script's schema as it is.
  if (DatabaseType() == TDatabaseType::dbPostgreSQL && exec) exec->SetCurrentSchema(fSchema);
  if (!ObjCreated()) {
    auto* fld = ObjAs<TFldData>(this);
    auto* prc = ObjAs<TPrcData>(this);
    NoteMade();
    if (prc) {
      AddStatement(this, CreateDef(), TStatType::stProcedure, fObjName, TDbObject::dboProcedure,
                   TDbOperation::odbCreate);
    } else if (auto* trg = ObjAs<TTrgData>(this)) {
      AddStatement(this, CreateDef(), TStatType::stTrigger, fObjName, TDbObject::dboTrigger, TDbOperation::odbCreate);
      trg->CreateBody = Body();
      for (auto& entry : self.UseIn()) entry.Obj->Active = false;
    } else {
      const auto* ctr = ObjAs<TCtrData>(this);
      AddStatement(this, CreateDef(), TStatType::stStatement,
                   ctr && fObjName.empty() ? UnnamedConstraintName(*ctr) : ObjFullName(), fObjType,
                   TDbOperation::odbCreate,
                   fld ? fld->OwnName : std::string());
      SetObjCreated(true);
    }
    bool descriptions = CompareObjects().Contains(TCmpObjType::coDescription);
    if (descriptions && fld && !Description().empty()) AddDescription(this);
    if (descriptions && prc) {
      if (!Description().empty()) AddDescription(this);
      for (auto* params : {&prc->Params, &prc->Returns})
        for (auto& entry : *params)
          if (entry.Obj && !entry.Obj->Description().empty()) AddDescription(entry.Obj.get());
    }
    SetObjCreated(true);
  }
  DoAfterCreate();
}

void TDbObj::DoBeforeCreate() {
  const TDbObj& self = *this;  // reads the links without making them
  TDependGuard guard(fInBeforeCreate);
  if (!guard.Entered()) return;
  auto* selfFld = ObjAs<TFldData>(this);
  auto* selfTbl = ObjAs<TTblData>(this);
  auto* selfViw = ObjAs<TViwData>(this);
  bool selfTrg = ObjAs<TTrgData>(this) != nullptr;
  if (selfFld) {
    // A column never creates its own table.
    for (auto& entry : self.UseOf()) {
      TDependObj* link = entry.Obj.get();
      if (link->Obj && link->Obj->ObjName() == selfFld->OwnName) link->Active = false;
    }
  }
  for (int i = 0; i < self.UseOf().Count(); ++i) {
    TDependObj* link = self.UseOf()[i];
    TDbObj* obj = link->Obj.get();
    if (!obj) continue;

    if (link->Active && link->ObjField().empty()) {
      if (auto* tbl = ObjAs<TTblData>(obj)) {
        if (IsComputedColumn(this)) {
          // A computed column creates its table without the computed
          // columns, unless it needs another computed column of that table.
          bool skip = tbl->SkipComputedDef();
          tbl->SetSkipComputedDef(true);
          for (auto& other : self.UseOf()) {
            auto* used = ObjAs<TFldData>(other.Obj->Obj.get());
            if (used && !used->Body().empty() && used->OwnObj.get() == tbl) {
              tbl->SetSkipComputedDef(false);
              break;
            }
          }
          tbl->CreateDependDef();
          tbl->SetSkipComputedDef(skip);
        } else if (!(selfTbl && fObjName == tbl->ObjName())) {
          tbl->CreateDependDef();
        }
        link->Active = false;
      }
    }
    if (link->Active && !obj->ObjCreated()) {
      auto* fld = ObjAs<TFldData>(obj);
      if (fld && ObjAs<TTblData>(fld->OwnObj.get())) {
        if (!fld->ObjCreated()) fld->CreateDependDef();
        link->Active = false;
      }
    }
    if (link->Active && !obj->ObjCreated() && selfTrg && ObjAs<TViwData>(obj)) obj->CreateDependDef();
    // A PostgreSQL view that groups by a primary key may select the other
    // columns of its table only once the key exists.
    if (link->Active && !obj->ObjCreated() && selfViw) {
      auto* key = ObjAs<TCtrData>(obj);
      if (key && (key->ctType() == TConstraintType::ctPKey || key->ctType() == TConstraintType::ctUnique)) {
        key->CreateDependDef();
        link->Active = false;
      }
    }
    if (link->Active && !obj->ObjCreated() && selfTbl) {
      auto* fld = ObjAs<TFldData>(obj);
      if (fld && fld->OwnName == fObjName) link->Active = false;
    }
    if (link->Active && !obj->ObjCreated()) {
      if (auto* prc = ObjAs<TPrcData>(obj)) {
        TCustomObjs* target = fObjs ? fObjs->ObjsTarget() : nullptr;
        if (!target || !target->Prc.Contains(prc->ObjKeyDef())) {
          TDatabaseType type = DatabaseType();
          const TDialectTraits& dialect = DialectTraits(type);
          // The routines that the procedure passes create whole, never
          // with an empty body first (CreateProcedures), are created whole
          // here as well: an MS SQL Server function returning a table is
          // one of them.
          if (dialect.RoutinesAtOnce || dialect.RoutinesWhole ||
              (type == TDatabaseType::dbMSSQL && prc->HasReturnsTable())) {
            prc->CreateDependDef();
          } else {
            // Created with an empty body that follows no further links; the
            // procedure passes write the real body later.
            AddStatement(this, prc->EmptyDef(), TStatType::stProcedure, prc->ObjName(), TDbObject::dboProcedure,
                         TDbOperation::odbEmptyCreate);
            prc->SetRestoreBody(true);
            prc->SetObjCreated(true);
          }
          link->Active = false;
        }
      }
    }
    if (link->Active && !obj->ObjCreated()) {
      if (auto* viw = ObjAs<TViwData>(obj)) {
        if (!(selfViw && fObjName == viw->ObjName()) && !viw->ObjCreated()) viw->CreateDependDef();
        link->Active = false;
      }
    }
  }
}

void TDbObj::DoAfterCreate() { SetObjCreated(true); }

// ---- dropping in dependency order ---------------------------------------------------

void TDbObj::DropDependDef() {
  if (!ObjCreated()) return;
  DependWalkStep(fObjName);
  // A table or sequence that the master still has is kept.
  if (TCustomObjs* master = fObjs ? fObjs->ObjsMaster() : nullptr) {
    // The lists are keyed by the full key: a schema-qualified name in the
    // dialects with schemas, where the bare name finds nothing.
    if (fObjType == TDbObject::dboTable && master->Tbl.Contains(ObjKeyDef())) return;
    if (fObjType == TDbObject::dboGenerator && master->Gnr.Contains(ObjKeyDef())) return;
  }
  TDependGuard guard(fInDrop);
  if (!guard.Entered()) return;
  DoBeforeDrop();
  if (ObjCreated()) {
    if (auto* tbl = ObjAs<TTblData>(this))
      for (auto& entry : tbl->Flds) entry.Obj->SetObjCreated(false);
    if (auto* viw = ObjAs<TViwData>(this))
      for (auto& entry : viw->Flds)
        if (entry.Obj) entry.Obj->SetObjCreated(false);
    std::string name = fObjName;
    if (name.empty())
      if (const auto* ctr = ObjAs<TCtrData>(this)) name = ctr->SysName().empty() ? UnnamedConstraintName(*ctr) : SysName();
    auto* fld = ObjAs<TFldData>(this);
    const std::string drop = DropDef();
    // A block of statements (a Firebird primary key dropped by the name the
    // server gave it) goes with its own terminator, as a routine does.
    const TStatType type = drop.starts_with("EXECUTE BLOCK") ? TStatType::stProcedure : TStatType::stStatement;
    TStatement* st =
        AddStatement(this, drop, type, name, fObjType, TDbOperation::odbDrop, fld ? fld->OwnName : std::string());
    if (st && st->Typ != TStatType::stComment)
      if (std::string lost = DataLostByDrop(*this); !lost.empty()) SQLExec()->MarkDataLoss(st, std::move(lost));
    SetObjCreated(false);
  }
  DoAfterDrop();
}

void TDbObj::DoBeforeDrop() {
  const TDbObj& self = *this;  // reads the links without making them
  TDependGuard guard(fInBeforeDrop);
  if (!guard.Entered()) return;
  auto* selfFld = ObjAs<TFldData>(this);
  bool selfViw = ObjAs<TViwData>(this) != nullptr;
  auto* selfPrc = ObjAs<TPrcData>(this);
  std::vector<TDependObj*> users;
  for (auto& entry : self.UseIn()) users.push_back(entry.Obj.get());
  // A dropped table takes all its columns along: the views, routines and
  // triggers that read one of them are handled as users of the table.
  if (auto* selfTbl = ObjAs<TTblData>(this)) {
    for (auto& fld : selfTbl->Flds)
      for (auto& entry : fld.Obj->UseIn()) {
        TDbObj* user = entry.Obj->Obj.get();
        if (ObjAs<TViwData>(user) || ObjAs<TPrcData>(user) || ObjAs<TTrgData>(user))
          users.push_back(entry.Obj.get());
      }
  }
  for (TDependObj* link : users) {
    TDbObj* obj = link->Obj.get();
    if (!obj) continue;
    if (selfFld && obj->ObjName() == selfFld->OwnName) link->Active = false;
    // An existing view that uses the object is always handled, whatever
    // earlier passes did to the link.
    if (ObjAs<TViwData>(obj) && obj->ObjCreated()) link->Active = true;
    if (!obj->ObjCreated()) link->Active = false;
    if (!link->Active) continue;

    if (auto* prc = ObjAs<TPrcData>(obj)) {
      // Where bodies cannot be emptied, or routines stand whole, none is
      // emptied (as DropProcedures).
      const TDialectTraits& dialect = DialectTraits(prc->DatabaseType());
      if (!dialect.RoutineBodyKept && !dialect.RoutinesWhole && prc->Body() != prc->EmptyBody())
        prc->AssignEmptyBody(true);
    } else if (selfViw && IsComputedColumn(obj)) {
      obj->DropDependDef();
    } else if (ObjAs<TViwData>(obj)) {
      obj->DropDependDef();
      // A view already being dropped further up writes its own DROP.
      if (!obj->DroppingInOrder()) obj->SetObjCreated(false);
    } else if (selfPrc && ObjAs<TFldData>(obj) && link->viwObj()) {
      link->viwObj()->DropDependDef();
    } else if (auto* trg = ObjAs<TTrgData>(obj)) {
      // Where a trigger cannot stand with a dummy body it is dropped, and
      // the trigger passes create it again.
      if (!trg->HasEmptyForm()) {
        trg->DropDependDef();
      } else if (trg->Body() != trg->EmptyBody()) {
        trg->SetBody(trg->EmptyBody());
        AddStatement(trg, trg->AlterDef(), TStatType::stTrigger, trg->ObjName(), TDbObject::dboTrigger,
                     TDbOperation::odbEmpty);
      }
    } else if (ObjAs<TGntData>(obj)) {
      // Dropping the object revokes the grant.
      obj->SetObjCreated(false);
    } else {
      continue;
    }
    link->Active = false;
  }
  if (selfPrc) {
    if (Body() != EmptyBody()) {
      SetBody(EmptyBody());
      for (auto& entry : self.UseOf()) entry.Obj->Active = false;
    }
    for (int i = 0; i < self.UseIn().Count(); ++i) {
      TDependObj* link = self.UseIn()[i];
      TDbObj* obj = link->Obj.get();
      if (!link->Active || !obj || !obj->ObjCreated()) continue;
      if (!ObjAs<TFldData>(obj)) {
        obj->DropDependDef();
        link->Active = false;
      } else if (link->viwObj()) {
        link->viwObj()->DropDependDef();
        link->Active = false;
      }
    }
  }
}

void TDbObj::DoAfterDrop() { SetObjCreated(false); }

}  // namespace qor
