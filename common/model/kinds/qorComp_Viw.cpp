// Views: their texts in every dialect, their place in the dependency order
// (re-created around changes of what they use) and the view compare passes.
#include "model/kinds/qorComp_Viw.h"
#include "model/kinds/qorComp_Viw_Grants.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorStackRoom.h"

namespace qor {

namespace {

void AddComment(const TDbObj& aObj, const std::string& aText) {
  if (TCustomSQLExec* exec = aObj.SQLExec()) exec->AddComment(aObj.GenComment(aText));
}

bool IsMaster(const TDbObj& aObj) {
  return aObj.Objs() && aObj.Objs()->CompareRole() == TCompareRoleType::crMasterRole;
}

std::string CollapseWhiteSpace(std::string s) {
  s = ReplaceAll(std::move(s), "\r\n", " ");
  s = ReplaceAll(std::move(s), "\n", " ");
  s = ReplaceAll(std::move(s), "\r", " ");
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// The master and the target view of the name a used view bears: its pair
// when it has one, else the view of that name in the other model.
void ViewPair(TViwData& aUsed, TViwData*& aMaster, TViwData*& aTarget) {
  aMaster = aTarget = nullptr;
  TCustomObjs* objs = aUsed.Objs();
  if (!objs) return;
  auto* master = AsObjs(objs->ObjsMaster());
  auto* target = AsObjs(objs->ObjsTarget());
  auto* other = ObjAs<TViwData>(aUsed.RefObj());
  if (objs == master) {
    aMaster = &aUsed;
    aTarget = other ? other : (target ? target->GetView(aUsed.ObjKeyDef()) : nullptr);
  } else {
    aTarget = &aUsed;
    aMaster = other ? other : (master ? master->GetView(aUsed.ObjKeyDef()) : nullptr);
  }
}

}  // namespace

bool SameViewDefinition(const std::string& a, const std::string& b, TDatabaseType aDatabaseType) {
  if (!ViwRenderOf(aDatabaseType).WhiteSpaceApart) return a == b;
  return CollapseWhiteSpace(a) == CollapseWhiteSpace(b);
}

// A view about to be created for aUser uses aUsed: when the master and the
// target text of aUsed differ, aUsed is dropped and created anew first, so
// the new object is built on the new text.
void ReCreateChangedView(TViwData& aUsed, const TDbObj& aUser, const std::string& aUserKind) {
  TViwData* master = nullptr;
  TViwData* target = nullptr;
  ViewPair(aUsed, master, target);
  if (!master || !target) return;
  const TDatabaseType type = target->DatabaseType();
  if (SameViewDefinition(master->CurrentDefinition(), target->CurrentDefinition(), type)) return;
  const std::string about = aUsed.ObjName() + " for " + aUserKind + ": " + aUser.ObjName();
  AddComment(aUser, "Alter view (drop/create): " + about);
  AddComment(aUser, "Alter view (drop): " + about);
  target->DropDependDef();
  AddComment(aUser, "Alter view (create): " + about);
  master->CreateDependDef();
  target->SetCurrentDefinition(master->CurrentDefinition());
  // Created on its new text, the view needs no second re-creation.
  master->SetReCreate(false);
}

// ---- TViwData --------------------------------------------------------------------

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocViw) { SetObjType(TDbObject::dboView); }

TViwData::~TViwData() = default;

void TViwData::SetReCreate(bool aValue) {
  fReCreate = aValue;
  if (auto* ref = ObjAs<TViwData>(RefObj()); ref != nullptr && ref->fReCreate != aValue)
    ref->fReCreate = aValue;
}

std::string TViwData::GetFlds() const {
  std::string s;
  // A column whose name is unknown ("SELECT 2") cannot be listed: the
  // query names the columns then.
  for (int i = 0; i < Flds.Count(); ++i)
    if (Flds.Names(i).empty()) return s;
  for (int i = 0; i < Flds.Count(); ++i) {
    s += "\r\n" + QuoteIdent(Flds.Names(i));
    if (i + 1 < Flds.Count()) s += ",";
  }
  return s.empty() ? s : "(" + s + ")";
}

std::string TViwData::Def() const {
  if (const TViwRender& render = ViwRenderOf(DatabaseType()); render.Def) return render.Def(*this);
  return "CREATE VIEW " + QuoteIdent(ObjName()) + GetFlds() + "\r\n AS \r\n" + Body();
}

std::string ViewDefInSchema(const TViwData& aViw) {
  return "CREATE VIEW " + aViw.ObjFullName() + aViw.GetFlds() + "\r\n AS \r\n" + aViw.Body();
}

const TViwRender& ViwRenderOf(TDatabaseType aType) {
  static constexpr TViwRender kOtherViwRender{};
  static const TDialectRenders<TViwRender> kRenders({&kASAViwRender, &kASEViwRender, &kMySQLViwRender,
                                                     &kOracleViwRender, &kMSSQLViwRender, &kPGViwRender, &kDB2ViwRender},
                                                    kOtherViwRender);
  return kRenders[aType];
}

std::string TViwData::DropDef() const {
  return CompExclude || Replacing ? std::string() : "DROP VIEW " + ObjFullName();
}

void TViwData::CreateDependDef() {
  if (ObjCreated()) return;
  DependWalkStep(ObjName());
  TDependGuard guard(fInCreate);
  if (!guard.Entered()) return;
  DoBeforeCreate();
  // What the view uses may have led back to the view and created it.
  if (ObjCreated()) return;
  TCustomSQLExec* exec = SQLExec();
  if (!exec) return;
  const TViwRender& render = ViwRenderOf(DatabaseType());
  if (render.SetsCurrentSchema && !Schema().empty() && Objs() && Schema() != Objs()->CurrentSchema) {
    Objs()->CurrentSchema = Schema();
    exec->Add("SET CURRENT SCHEMA = " + QuoteIdent(Schema()), TStatType::stStatement, "", TDbObject::dboSchema,
              TDbOperation::odbSet);
  }
  exec->SetCurrentSchema(Schema());
  if (Body().empty() && Text().empty()) {
    // A view read by its name alone (an OLE DB catalog gives no text) has
    // nothing to make it from: it is named, never written as a statement
    // (its reader warned of it).
    const std::string note = "View " + ObjName() + " is not created: its text was not read";
    exec->AddComment(GenComment(note));
    if (Objs()) Objs()->DoLogNextLine("Warning: " + note);
    SetObjCreated(true);
    return;
  }
  exec->AddComment(GenComment("Create view: " + ObjName() + " (ViwData.CreateDependDef)"));
  exec->Add(CreateDef(), TStatType::stStatement, ObjName(), TDbObject::dboView, TDbOperation::odbCreate);
  NoteMade();
  if (render.AlterColumnDefaults) render.AlterColumnDefaults(*this, nullptr, *exec);
  SetObjCreated(true);
  // The target now holds the master's text.
  if (IsMaster(*this) && RefObj()) RefObj()->SetCurrentDefinition(CurrentDefinition());

  // The view's own triggers come right after it, in their empty form where
  // the dialect has one; the trigger passes write their bodies.
  if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr) {
    for (int i = 0; i < master->Trg.Count(); ++i) {
      auto* trg = master->Trg[i];
      if (!trg || trg->OwnObj() != this || trg->ObjCreated() || !trg->HasEmptyForm()) continue;
      const std::string empty = trg->EmptyDef();
      exec->Add(empty, TStatType::stTrigger, trg->ObjName(), TDbObject::dboTrigger, TDbOperation::odbEmptyCreate);
      trg->SetRestoreBody(true);
      trg->SetObjCreated(true);
      if (TDbObj* ref = trg->RefObj()) ref->SetCurrentDefinition(empty);
    }
    // A PostgreSQL view dropped and made again lost its rules with it:
    // they come right after it, the rule passes seeing them in place.
    if (render.RulesGoWithView && IsMaster(*this) && RefObj())
      for (int i = 0; i < master->Rul.Count(); ++i) {
        auto* rul = ObjAs<TRulData>(master->Rul[i]);
        if (!rul || !rul->RefObj() || rul->TblName != ObjName() || rul->SchName != Schema()) continue;
        rul->SetObjCreated(false);
        rul->CreateDependDef();
      }
  }
  DoAfterCreate();
}

void TViwData::DoBeforeCreate() {
  if (fInBeforeCreate) return;
  TDbObj::DoBeforeCreate();
  TDependGuard guard(fInBeforeCreate);
  for (int i = 0; i < UseOf().Count(); ++i) {
    TDependObj* link = UseOf()[i];
    TDbObj* obj = link->Obj.get();
    if (!obj || obj == this) continue;
    if (auto* viw = ObjAs<TViwData>(obj)) {
      if (viw->ObjName() == ObjName()) continue;
      if (!viw->ObjCreated()) {
        AddComment(*this, "Create view: " + viw->ObjName() + " for view: " + ObjName());
        viw->CreateDependDef();
      }
      ReCreateChangedView(*viw, *this, "view");
    } else if (auto* tbl = ObjAs<TTblData>(obj); tbl && !link->ObjField().empty()) {
      auto* target = Objs() ? AsObjs(Objs()->ObjsTarget()) : nullptr;
      for (auto& entry : tbl->Flds) {
        TFldData* fld = entry.Obj.get();
        if (!fld || fld->ObjName() != link->ObjField()) continue;
        TFldData* targetFld = target ? target->GetTableField(fld->OwnName, fld->ObjName()) : nullptr;
        if (targetFld && !targetFld->ObjCreated() && fld->UseOf().Empty()) {
          fld->CreateDependDef();
          fld->SetObjCreated(true);
          targetFld->SetObjCreated(true);
        }
      }
    } else if (ObjAs<TGnrData>(obj)) {
      obj->CreateDependDef();
    }
  }
}

void TViwData::DoAfterCreate() {
  TDbObj::DoAfterCreate();
  // The views and domains that use this view follow it again.
  for (auto& entry : UseIn()) {
    TDependObj* link = entry.Obj.get();
    TDbObj* user = link->Obj.get();
    if (!ObjAs<TViwData>(user) && !ObjAs<TDmnData>(user)) continue;
    link->Active = true;
    for (auto& back : user->UseOf())
      if (back.Obj->Obj.get() == this) back.Obj->Active = true;
  }
}

void TViwData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  {
    TDependGuard guard(fInBeforeDrop);
    const bool dropsUsers = ViwRenderOf(DatabaseType()).DropsBodyUsers;
    for (int i = 0; i < UseIn().Count(); ++i) {
      TDependObj* link = UseIn()[i];
      TDbObj* obj = link->Obj.get();
      if (!obj) continue;
      if (obj == this || (ObjAs<TViwData>(obj) && obj->ObjName() == ObjName())) {
        link->Active = false;
        continue;
      }
      if (!link->Active) continue;
      if (ObjAs<TTrgData>(obj) || ObjAs<TPrcData>(obj)) {
        // Where no body can be altered in place, the user is dropped.
        if (dropsUsers)
          obj->DropDependDef();
        else
          obj->AssignEmptyBody(true);
      } else if (ObjAs<TCtrData>(obj)) {
        obj->DropDependDef();
      } else {
        continue;
      }
      link->Active = false;
    }
    if (TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr) {
      for (int i = 0; i < target->Trg.Count(); ++i) {
        auto* trg = target->Trg[i];
        if (trg && trg->OwnObj() == this && trg->ObjCreated()) trg->DropDependDef();
      }
    }
  }
  TDbObj::DoBeforeDrop();
}

// ---- the master's grants found by object name ------------------------------------

struct TGrantsByNameScope::TIndex {
  const TCustomObjs* Master = nullptr;
  TIndex* Outer = nullptr;
  // The places of the grants on each name in the master's list, made anew
  // when the list's length changes.
  int Count = -1;
  std::unordered_map<std::string, std::vector<int>> Of;

  void Ready() {
    if (Count == Master->Gnt.Count()) return;
    Of.clear();
    Count = Master->Gnt.Count();
    for (int i = 0; i < Count; ++i)
      if (const TGntData* gnt = Master->Gnt[i]) Of[gnt->GntObjName].push_back(i);
  }
};

namespace {

thread_local TGrantsByNameScope::TIndex* tGrantsByName = nullptr;

}  // namespace

TGrantsByNameScope::TGrantsByNameScope(const TCustomObjs& aMaster) : fIndex(std::make_unique<TIndex>()) {
  fIndex->Master = &aMaster;
  fIndex->Outer = tGrantsByName;
  tGrantsByName = fIndex.get();
}

TGrantsByNameScope::~TGrantsByNameScope() { tGrantsByName = fIndex->Outer; }

void TViwData::DoAfterDrop() {
  TDbObj::DoAfterDrop();
  // Dropping the view revoked its grants: the grant pass issues them again.
  if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr) {
    if (TGrantsByNameScope::TIndex* index = tGrantsByName; index && index->Master == master) {
      index->Ready();
      if (const auto it = index->Of.find(ObjName()); it != index->Of.end())
        for (const int i : it->second)
          if (auto* gnt = master->Gnt[i]; gnt && gnt->GntObjName == ObjName()) gnt->SetObjCreated(false);
      return;
    }
    for (int i = 0; i < master->Gnt.Count(); ++i) {
      auto* gnt = master->Gnt[i];
      if (gnt && gnt->GntObjName == ObjName()) gnt->SetObjCreated(false);
    }
  }
}

// ---- passes ------------------------------------------------------------------------

void DropViews(TObjs& /*aMObjs*/, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType /*aCompareObjects*/) {
  bool any = false;
  for (int i = 0; i < aTObjs.Viw.Count(); ++i) {
    auto* viw = aTObjs.Viw[i];
    if (!viw || viw->CompExclude || viw->RefObj() || !viw->ObjCreated()) continue;
    if (!any) aSQLExec.AddComment(viw->GenComment("Drop View..."));
    any = true;
    viw->DropDependDef();
    viw->SetCurrentDefinition("");
  }
  if (any) aSQLExec.AddComment("\r\n");
}

namespace {

void CreateViewsRun(TSorvane& aSorvane, bool aSecondRun) {
  TObjs& master = *aSorvane.MObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const bool descriptions = aSorvane.CompareObjects().Contains(TCmpObjType::coDescription);
  bool any = false;
  for (int i = 0; i < master.Viw.Count(); ++i) {
    auto* viw = master.Viw[i];
    if (!viw || viw->CompExclude || (viw->RefObj() && viw->ObjCreated())) continue;
    // The first run described the new views it made: the second describes
    // only those it makes itself.
    const bool described = aSecondRun && viw->ObjCreated();
    if (!any) exec.AddComment(viw->GenComment("Create Views..."));
    any = true;
    viw->CreateDependDef();
    viw->SetReCreate(false);
    if (descriptions && !described) {
      if (!viw->Description().empty()) exec.AddDescription(viw);
      for (const auto& entry : viw->Flds)
        if (entry.Obj && !entry.Obj->Description().empty()) exec.AddDescription(entry.Obj.get());
    }
    if (TDbObj* ref = viw->RefObj()) ref->SetCurrentDefinition(viw->CurrentDefinition());
  }
  if (any) exec.AddComment("\r\n");
}

}  // namespace

void CreateViews(TSorvane& aSorvane) { CreateViewsRun(aSorvane, false); }

void CreateViewsLeft(TSorvane& aSorvane) { CreateViewsRun(aSorvane, true); }

namespace {

// Whether the view calls a routine of the target that the routine passes
// change later on (its parameters or result may be new): the view is then
// made again after them, by the later creation pass.
bool CallsChangingRoutine(const TViwData& aView) {
  for (const auto& entry : aView.UseOf()) {
    const auto* prc = entry.Obj ? ObjAs<const TPrcData>(entry.Obj->Obj.get()) : nullptr;
    if (!prc || prc->CompExclude) continue;
    const auto* was = ObjAs<const TPrcData>(prc->RefObj());
    if (was && prc->Def() != was->CurrentDefinition()) return true;
  }
  return false;
}

}  // namespace

void AlterViews(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects) {
  const bool descriptions = aCompareObjects.Contains(TCmpObjType::coDescription);
  const TDatabaseType type = aTObjs.DatabaseType();
  const TViwRender& render = ViwRenderOf(type);
  bool any = false;
  for (int i = 0; i < aMObjs.Viw.Count(); ++i) {
    auto* viw = aMObjs.Viw[i];
    auto* target = viw ? ObjAs<TViwData>(viw->RefObj()) : nullptr;
    if (!viw || viw->CompExclude || !target) continue;
    const bool marked = viw->ReCreate();
    const bool optionsOnly = !marked && render.AlterOptionsOnly && render.AlterOptionsOnly(*viw, *target, aSQLExec);
    const bool kept =
        !marked && (optionsOnly || SameViewDefinition(viw->CurrentDefinition(), target->CurrentDefinition(), type));
    // A view made anew on the way (its columns' types changed) got its
    // defaults with it.
    if (kept && render.AlterColumnDefaults && target->ObjCreated()) render.AlterColumnDefaults(*viw, target, aSQLExec);
    if (!kept) {
      if (!any) aSQLExec.AddComment(viw->GenComment("Alter View (Drop, Create)..."));
      any = true;
      const std::string why = marked ? " (recreate)" : "";
      if (render.ReplacesChanged) {
        viw->Replacing = true;
        target->Replacing = true;
      } else {
        aSQLExec.AddComment(viw->GenComment("Drop altered view: " + target->ObjName() + why));
      }
      target->DropDependDef();
      target->SetCurrentDefinition("");
      viw->SetObjCreated(false);
      if (CallsChangingRoutine(*viw)) continue;
      aSQLExec.AddComment(viw->GenComment("Create altered view: " + target->ObjName() + why));
      viw->CreateDependDef();
      target->SetCurrentDefinition(viw->CurrentDefinition());
      viw->SetReCreate(false);
      if (descriptions) {
        if (!viw->Description().empty()) aSQLExec.AddDescription(viw);
        for (auto& entry : viw->Flds)
          if (entry.Obj && !entry.Obj->Description().empty()) aSQLExec.AddDescription(entry.Obj.get());
      }
    } else if (descriptions) {
      if (viw->Description() != target->Description()) {
        aSQLExec.AddDescription(viw);
        aSQLExec.AddComment("\r\n");
      }
      for (auto& entry : viw->Flds) {
        TFldData* fld = entry.Obj.get();
        // A view's columns are not paired: the target's goes by its name.
        TDbObj* other = !fld ? nullptr : fld->RefObj() ? fld->RefObj() : target->Flds.FindObject(entry.Name);
        if (other && fld->Description() != other->Description()) aSQLExec.AddDescription(fld);
      }
    }
  }
}

}  // namespace qor
