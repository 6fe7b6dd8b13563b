// Replaying a profile's pairings and exclusions on the extracted models.
#include "qor_CompCfg.h"

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {

namespace {

// Breaks the pair an object is in; a table's fields lose theirs too.
void Unpair(TDbObj* aObj) {
  if (!aObj) return;
  if (auto* tbl = ObjAs<TTblData>(aObj))
    for (int i = 0; i < tbl->Flds.Count(); ++i) Unpair(tbl->Flds[i]);
  if (TDbObj* other = aObj->RefObj()) {
    if (other->RefObj() == aObj) other->SetRefObj(nullptr);
    aObj->SetRefObj(nullptr);
  }
}

void Pair(TDbObj* aMaster, TDbObj* aTarget) {
  if (aMaster->RefObj() == aTarget && aTarget->RefObj() == aMaster) return;
  Unpair(aMaster);
  Unpair(aTarget);
  aMaster->SetRefObj(aTarget);
  aTarget->SetRefObj(aMaster);
}

void PairTables(TTblData* aMaster, TTblData* aTarget) {
  Pair(aMaster, aTarget);
  for (int i = 0; i < aMaster->Flds.Count(); ++i) {
    TFldData* fld = aMaster->Flds[i];
    TFldData* other = aTarget->Flds.FindObject(fld->ObjName());
    // A field the target already paired (by hand, earlier) stays so.
    if (other && !other->RefObj()) {
      fld->SetRefObj(other);
      other->SetRefObj(fld);
    }
  }
}

// The object an exclusion item names in one model; nullptr when it is not
// there or its kind is not replayed.
TDbObj* ExcludedObject(const TCompCfgItem& aItem, const TObjs& aObjs) {
  const std::string& key = aItem.Obj1;
  switch (aItem.ObjType) {
    case TDbObject::dboTable: return aObjs.GetTable(key);
    case TDbObject::dboProcedure: return aObjs.GetProcedure(key);
    case TDbObject::dboTrigger: return aObjs.GetTrigger(key);
    case TDbObject::dboIndex: return aObjs.GetIndex(key);
    case TDbObject::dboDomain: return aObjs.GetDomain(key);
    case TDbObject::dboView: return aObjs.GetView(key);
    case TDbObject::dboGenerator: return aObjs.GetGenerator(key);
    case TDbObject::dboEvent: return aObjs.GetEvent(key);
    case TDbObject::dboField: return aObjs.GetTableField(key, aItem.Fld1);
    case TDbObject::dboConstraint: return aObjs.GetConstraint(key);
    case TDbObject::dboRole: return aObjs.GetRole(key);
    default: return nullptr;
  }
}

// The keys, checks, indexes and triggers of an excluded table belong to it:
// creating or dropping them would change the table the user left alone (and
// fail where the table itself is neither created nor kept).
void ExcludeTableParts(const TTblData& aTable, TCustomObjs& aObjs) {
  const std::string& table = aTable.ObjName();
  for (int i = 0; i < aObjs.Ctr.Count(); ++i)
    if (auto* ctr = aObjs.Ctr[i]; ctr && ctr->TblName() == table) ctr->CompExclude = true;
  for (int i = 0; i < aObjs.Idx.Count(); ++i)
    if (auto* idx = aObjs.Idx[i]; idx && idx->TblName == table) idx->CompExclude = true;
  for (int i = 0; i < aObjs.Trg.Count(); ++i)
    if (auto* trg = aObjs.Trg[i]; trg && trg->OwnObj() == &aTable) trg->CompExclude = true;
}

void Exclude(TDbObj* aObj) {
  if (!aObj) return;
  for (TDbObj* obj : {aObj, aObj->RefObj()}) {
    if (!obj) continue;
    obj->CompExclude = true;
    if (auto* tbl = ObjAs<TTblData>(obj); tbl && tbl->Objs()) ExcludeTableParts(*tbl, *tbl->Objs());
  }
}

}  // namespace

void Set_CompCfg(TProfileData& aProfile, TObjs& aMaster, TObjs& aTarget) {
  // Items added while replaying are not replayed.
  const std::size_t count = aProfile.CompCfg.size();
  for (std::size_t i = 0; i < count; ++i) {
    TCompCfgItem& item = *aProfile.CompCfg[i];
    switch (item.ItemType) {
      case TCompCfgType::cfcLinkTable: {
        TTblData* m = aMaster.GetTable(item.Obj1);
        TTblData* t = aTarget.GetTable(item.Obj2);
        if (m && t)
          PairTables(m, t);
        else
          item.Invalid = true;
        break;
      }
      case TCompCfgType::cfcLinkField: {
        TFldData* m = aMaster.GetTableField(item.Obj1, item.Fld1);
        TFldData* t = aTarget.GetTableField(item.Obj2, item.Fld2);
        if (m && t)
          Pair(m, t);
        else
          item.Invalid = true;
        break;
      }
      case TCompCfgType::cfcExcludeObject:
        Exclude(ExcludedObject(item, aMaster));
        Exclude(ExcludedObject(item, aTarget));
        break;
      case TCompCfgType::cfcUnlinkTable:
      case TCompCfgType::cfcUnlinkField: break;
    }
  }
}

}  // namespace qor
