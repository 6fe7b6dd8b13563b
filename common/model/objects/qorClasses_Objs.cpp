// The database model base: its option objects and per-kind lists, filing and
// merging objects, the case rule of the lists, roles and derived values.
#include <algorithm>

#include "model/objects/qorClasses.h"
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
#include "model/objects/qorCustomExtract.h"
#include "model/dialects/qorDialect.h"

namespace qor {

TCustomObjs::TCustomObjs() {
  // The InterBase/Firebird built-in login.
  fConnectionOptions.UserName = "SYSDBA";
  fConnectionOptions.Password = "vindrauke";
  for (TObjList* list : OwningLists()) list->SetSorted(true);
  for (TRefList* list : {&Prk, &Frk, &Unq, &Chk, &Ref, &Cdf}) list->SetSorted(true);
}

TCustomObjs::~TCustomObjs() {
  fConnectionOptions.UserName.clear();
  fConnectionOptions.Password.clear();
  // The base Clear only empties the lists; the objects are freed here in any
  // case, while the model they point to still exists.
  FreeObjects();
  SetLinkedObjs(nullptr);
  for (TCustomObjs* other : fLinkedFrom)
    if (other->fLinkedObjs == this) other->fLinkedObjs = nullptr;
}

std::vector<TCustomObjs::TObjList*> TCustomObjs::OwningLists() {
  return {&Udf, &Trg, &Prc, &Tbl, &Exc, &Ctr, &Idx, &Dmn, &Viw, &Rol, &Gnt,
          &Gnr, &Rul, &Def, &Pkg, &Pbl, &Sch, &Opr, &Opc, &Cnv, &Evt, &Clt, &Ext};
}

namespace {

// Calls aVisit for each object of aList and for the objects each owns that
// links and counterparts lead to: the columns of tables and views, the key
// columns of constraints and indexes, the parameters of routines. A list
// holds only objects of its kind's class (AddObj files them by class). What
// is not named here is freed as a single object is.
template <class F>
void ForEachWithParts(TCustomObjs& aObjs, TCustomObjs::TObjList& aList, F aVisit) {
  auto parts = [&aVisit](const TOwnedNamedList<TFldData>& aParts) {
    for (const auto& entry : aParts)
      if (entry.Obj) aVisit(entry.Obj.get());
  };
  for (const auto& entry : std::as_const(aList)) {
    TDbObj* obj = entry.Obj.get();
    if (!obj) continue;
    aVisit(obj);
    if (&aList == &aObjs.Tbl) {
      parts(static_cast<TTblData*>(obj)->Flds);
    } else if (&aList == &aObjs.Ctr) {
      parts(static_cast<TCtrData*>(obj)->Flds);
      parts(static_cast<TCtrData*>(obj)->RefFlds);
    } else if (&aList == &aObjs.Idx) {
      parts(static_cast<TIdxData*>(obj)->Flds);
      parts(static_cast<TIdxData*>(obj)->Rare().IncludeCols);
    } else if (&aList == &aObjs.Viw) {
      parts(static_cast<TViwData*>(obj)->Flds);
    } else if (&aList == &aObjs.Prc) {
      parts(static_cast<TPrcData*>(obj)->Params);
      parts(static_cast<TPrcData*>(obj)->Returns);
    } else if (&aList == &aObjs.Dmn) {
      auto* dmn = static_cast<TDmnData*>(obj);
      if (dmn->fData) aVisit(dmn->fData.get());
      parts(dmn->OracleObjFlds);
    } else if (&aList == &aObjs.Udf) {
      auto* udf = static_cast<TUdfData*>(obj);
      parts(udf->PrmList);
      if (udf->RtnFld) aVisit(udf->RtnFld.get());
    }
  }
}

}  // namespace

void TCustomObjs::FreeObjects() {
  // The constraint-type lists only refer to constraints of Ctr.
  for (TRefList* list : {&Prk, &Frk, &Unq, &Chk, &Ref, &Cdf}) list->Clear();
  fGrantsFiled.clear();
  fGrantSlots.clear();
  fGrantsIndexed = -1;
  fViewsByTable.clear();
  fViewsIndexed = -1;
  const std::vector<TObjList*> lists = OwningLists();
  // Every object known to go is marked first; then the pointers to each are
  // cleared while all objects still live. Links and pointers between marked
  // objects then need no taking out one by one: the objects are freed as
  // plain memory, and only pointers into the objects that stay (the other
  // model's counterparts) are let go on the way.
  std::vector<TDbObj*> going;
  for (TObjList* list : lists)
    ForEachWithParts(*this, *list, [&going](TDbObj* aObj) {
      aObj->MarkFreeing();
      going.push_back(aObj);
    });
  for (TDbObj* obj : going) obj->ReleaseRefsToMe();
  going = {};
  for (TObjList* list : lists) {
    std::vector<std::unique_ptr<TDbObj>> doomed;
    doomed.reserve(list->Count());
    while (!list->Empty()) doomed.push_back(list->Extract(list->Count() - 1));
    doomed.clear();
  }
}

void TCustomObjs::SetLinkedObjs(TCustomObjs* aValue) {
  if (aValue == fLinkedObjs) return;
  if (fLinkedObjs) std::erase(fLinkedObjs->fLinkedFrom, this);
  fLinkedObjs = aValue;
  if (fLinkedObjs) fLinkedObjs->fLinkedFrom.push_back(this);
}

void TCustomObjs::Clear() {
  MetaData.clear();
  FreeObjects();
  fPrimaryKeys.clear();
  fIBServerOptions.IBDatabaseOptions().Clear();
  fMSSQLServerOptions.MSSQLDatabaseOptions().Clear();
  fASAServerOptions.ASADatabaseOptions().Clear();
  fTermString.assign(1, ';');
  ExtractFrom = TExtractFromType::efUnknown;
  CurrentSchema.clear();
  CurrentSchemaPath.clear();
  PGMatViews.clear();
  DBDescription.clear();
  DatabaseOwner.clear();
  RightsStated = false;
  Made.clear();
}

void TCustomObjs::SetDatabaseType(TDatabaseType aValue) {
  fDatabaseType = aValue;
  // Schemas, operators, operator classes, conversions and events keep the
  // case-sensitive rule.
  const bool caseSensitive = !DialectTraits(aValue).NamesIgnoreCase;
  for (TObjList* list : TObjLists{&Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Ctr, &Viw, &Rol, &Gnt, &Rul,
                                  &Def, &Pkg, &Pbl, &Clt})
    list->SetCaseSensitive(caseSensitive);
  for (TRefList* list : {&Prk, &Frk, &Unq, &Chk, &Ref, &Cdf}) list->SetCaseSensitive(caseSensitive);
}

// ---- filing objects -----------------------------------------------------------------

namespace {

// The list of class C; it holds that class (the check is made at compile time).
template <TObjClass C, class T>
TCustomObjs::TObjList* ListFor(TKindList<T>& aList) {
  static_assert(IsObjClass<T>(C), "a kind list holds objects of its own class only");
  return &aList;
}

}  // namespace

TCustomObjs::TObjList* TCustomObjs::ListOf(const TDbObj* aObj) {
  switch (aObj->ObjClass()) {
    case TObjClass::ocUdf: return ListFor<TObjClass::ocUdf>(Udf);
    case TObjClass::ocDmn: return ListFor<TObjClass::ocDmn>(Dmn);
    case TObjClass::ocTbl: return ListFor<TObjClass::ocTbl>(Tbl);
    case TObjClass::ocViw: return ListFor<TObjClass::ocViw>(Viw);
    case TObjClass::ocPrc: return ListFor<TObjClass::ocPrc>(Prc);
    case TObjClass::ocMemberPrc: return ListFor<TObjClass::ocMemberPrc>(Prc);
    case TObjClass::ocTrg: return ListFor<TObjClass::ocTrg>(Trg);
    case TObjClass::ocIdx: return ListFor<TObjClass::ocIdx>(Idx);
    case TObjClass::ocGnr: return ListFor<TObjClass::ocGnr>(Gnr);
    case TObjClass::ocCtr: return ListFor<TObjClass::ocCtr>(Ctr);
    case TObjClass::ocExc: return ListFor<TObjClass::ocExc>(Exc);
    case TObjClass::ocGnt: return ListFor<TObjClass::ocGnt>(Gnt);
    case TObjClass::ocDef: return ListFor<TObjClass::ocDef>(Def);
    case TObjClass::ocRul: return ListFor<TObjClass::ocRul>(Rul);
    case TObjClass::ocPkg: return ListFor<TObjClass::ocPkg>(Pkg);
    case TObjClass::ocRol: return ListFor<TObjClass::ocRol>(Rol);
    case TObjClass::ocPbl: return ListFor<TObjClass::ocPbl>(Pbl);
    case TObjClass::ocSch: return ListFor<TObjClass::ocSch>(Sch);
    case TObjClass::ocOpr: return ListFor<TObjClass::ocOpr>(Opr);
    case TObjClass::ocOpc: return ListFor<TObjClass::ocOpc>(Opc);
    case TObjClass::ocCnv: return ListFor<TObjClass::ocCnv>(Cnv);
    case TObjClass::ocEvt: return ListFor<TObjClass::ocEvt>(Evt);
    case TObjClass::ocClt: return ListFor<TObjClass::ocClt>(Clt);
    case TObjClass::ocExt: return ListFor<TObjClass::ocExt>(Ext);
    case TObjClass::ocDbObj:
    case TObjClass::ocFld:
    case TObjClass::ocDataBase: break;
  }
  return nullptr;
}

bool TCustomObjs::AcceptObj(TDbObj* aObj) {
  bool accept = true;
  TCustomExtract* extractor = fDBStructure ? fDBStructure->Extractor() : nullptr;
  if (extractor) accept = extractor->AcceptObjName(aObj->ObjName(), aObj->ObjType());
  if (OnAccept_Obj) OnAccept_Obj(this, aObj, accept);
  return accept;
}

TDbObj* TCustomObjs::AddObj(std::unique_ptr<TDbObj> aObj) {
  if (!aObj || !AcceptObj(aObj.get())) return nullptr;
  // A third-party tool's own tables are no part of the user's structure;
  // whether to leave them out is an InterBase/Firebird compare option.
  if (fDatabaseType == TDatabaseType::dbInterBase && fIBServerOptions.IBCompareOptions().IgnoreIBEObjects &&
      IsToolObjectName(fDatabaseType, aObj->ObjName()))
    return nullptr;
  TObjList* list = ListOf(aObj.get());
  if (!list) {
    ReportError("Unknown DbObject to add (" + aObj->ClassName() + ")");
    return nullptr;
  }
  std::string key = aObj->ObjKeyDef();
  // The list keeps the key as long as the object: not the room a rendered
  // text (an unnamed key's) was built in.
  if (key.capacity() - key.size() > 16) key.shrink_to_fit();
  TDbObj* obj = aObj.get();
  if (TDbObj* first = list->FindOrAdd(std::move(key), aObj)) {
    // The first definition stays filed; the later one is dropped, and said so.
    ReportWarning("Duplicate definition of " + aObj->ObjKeyDef() + " (" + aObj->ClassName() +
                      ") ignored; the first one is kept",
                  first);
    return nullptr;
  }
  if (list == &Ctr) {
    const auto* ctr = static_cast<const TCtrData*>(obj);
    if (ctr->ctType() == TConstraintType::ctPKey && !PrimaryKeyOf(ctr->TblName())) fPrimaryKeys[ctr->TblName()] = obj;
  }
  if (list == &Gnt) IndexFiledGrant(obj);
  return obj;
}

const std::vector<TDbObjRef>& TCustomObjs::ViewsUsingTable(const std::string& aTblName) const {
  if (fViewsIndexed != Viw.Count()) {
    fViewsByTable.clear();
    for (int v = 0; v < Viw.Count(); ++v) {
      TDbObj* viw = Viw[v];
      if (!viw) continue;
      for (const auto& entry : std::as_const(viw->UseOf())) {
        const TDbObj* used = entry.Obj ? entry.Obj->Obj.get() : nullptr;
        if (!used || !ObjAs<const TTblData>(used)) continue;
        std::vector<TDbObjRef>& users = fViewsByTable[used->ObjName()];
        if (users.empty() || users.back().get() != viw) users.emplace_back(viw);
      }
    }
    fViewsIndexed = Viw.Count();
  }
  static const std::vector<TDbObjRef> kNone;
  const auto it = fViewsByTable.find(aTblName);
  return it == fViewsByTable.end() ? kNone : it->second;
}

TDbObj* TCustomObjs::PrimaryKeyOf(const std::string& aTblName) const {
  auto isKeyOf = [&aTblName](const TDbObj* aObj) {
    const auto* ctr = static_cast<const TCtrData*>(aObj);
    return ctr && ctr->ctType() == TConstraintType::ctPKey && ctr->TblName() == aTblName;
  };
  auto it = fPrimaryKeys.find(aTblName);
  if (it == fPrimaryKeys.end()) return nullptr;
  if (isKeyOf(it->second)) return it->second;
  // The key filed first is gone or no longer the table's: another may be.
  for (const auto& entry : Ctr)
    if (isKeyOf(entry.Obj.get())) return it->second = entry.Obj.get();
  fPrimaryKeys.erase(it);
  return nullptr;
}

namespace {

// The hash of a grant's object (schema, name and signature as one text),
// grantee and option, and of whether it is a revocation: the key the grant
// index files grants under, taken from the pieces without joining them.
class TGrantKeyHash {
 public:
  TGrantKeyHash& Add(std::string_view aText) {
    for (const char c : aText) fHash = (fHash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return *this;
  }
  TGrantKeyHash& Close() { return Add(std::string_view("\0", 1)); }
  std::size_t Done(std::int32_t aOption, bool aRevoked) const {
    std::uint64_t h = fHash ^ ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(aOption)) << 1) | (aRevoked ? 1u : 0u));
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdULL;
    return static_cast<std::size_t>(h ^ (h >> 33));
  }

 private:
  std::uint64_t fHash = 0xcbf29ce484222325ULL;
};

std::size_t GrantKeyHash(std::string_view aSchema, std::string_view aName, std::string_view aSignature,
                         std::string_view aUser, std::int32_t aOption, bool aRevoked) {
  return TGrantKeyHash().Add(aSchema).Close().Add(aName).Add(aSignature).Close().Add(aUser).Close().Done(aOption,
                                                                                                         aRevoked);
}

std::size_t GrantKeyHash(const TGntData& aGrant) {
  return GrantKeyHash(aGrant.Schema(), aGrant.GntObjName, aGrant.Signature, aGrant.User, aGrant.Option,
                      aGrant.Revoked);
}

// The part of a hash a slot of the grant index keeps beside its position.
std::uint32_t SlotHash(std::size_t aHash) { return static_cast<std::uint32_t>(aHash >> 32); }

bool SameGrantee(const TGntData* a, const TGntData* b) {
  return b->GntObjName == a->GntObjName && b->User == a->User && b->Option == a->Option && b->Revoked == a->Revoked &&
         b->Schema() == a->Schema() && b->Signature == a->Signature;
}

// a is merged into b: a whole-object privilege into one without columns,
// a column privilege into the same privilege on other columns.
bool MergesInto(const TGntData* a, const TGntData* b) {
  if (!SameGrantee(a, b)) return false;
  if (a->Flds.empty() && b->Flds.empty()) return true;
  return !a->Flds.empty() && !b->Flds.empty() && a->Privilege == b->Privilege;
}

}  // namespace

template <class F>
void TCustomObjs::VisitFiledGrants(std::size_t aHash, F aVisit) const {
  if (fGrantSlots.empty()) return;
  const std::size_t mask = fGrantSlots.size() - 1;
  const std::uint32_t held = SlotHash(aHash);
  for (std::size_t i = aHash & mask; fGrantSlots[i].Position != 0; i = (i + 1) & mask) {
    const TGrantSlot& slot = fGrantSlots[i];
    if (slot.Hash != held) continue;
    auto* gnt = static_cast<TGntData*>(fGrantsFiled[slot.Position - 1].get());
    if (gnt && aVisit(gnt, SlotHash(GrantKeyHash(*gnt)) != held)) return;
  }
}

void TCustomObjs::FileGrantInIndex(TDbObj* aGrant) {
  // Past seven slots in ten taken the table doubles (to at most half taken),
  // and the grants still filed are filed anew under their present keys.
  if ((fGrantsFiled.size() + 1) * 10 > fGrantSlots.size() * 7) {
    std::vector<TDbObjRef> filed = std::move(fGrantsFiled);
    std::erase_if(filed, [](const TDbObjRef& aRef) { return !aRef.get(); });
    SizeGrantIndex(filed.size() + 1);
    for (const TDbObjRef& ref : filed) FileGrantInIndex(ref.get());
  }
  const std::size_t hash = GrantKeyHash(*static_cast<const TGntData*>(aGrant));
  const std::size_t mask = fGrantSlots.size() - 1;
  std::size_t i = hash & mask;
  while (fGrantSlots[i].Position != 0) i = (i + 1) & mask;
  fGrantsFiled.emplace_back(aGrant);
  fGrantSlots[i] = {static_cast<std::uint32_t>(fGrantsFiled.size()), SlotHash(hash)};
}

void TCustomObjs::SizeGrantIndex(std::size_t aGrants) {
  std::size_t slots = 64;
  while (slots < aGrants * 2) slots *= 2;
  fGrantSlots.assign(slots, {});
  fGrantsFiled.clear();
  fGrantsFiled.reserve(aGrants);
}

void TCustomObjs::ReleaseGrantIndex() {
  std::vector<TDbObjRef>().swap(fGrantsFiled);
  std::vector<TGrantSlot>().swap(fGrantSlots);
  fGrantsIndexed = -1;
}

void TCustomObjs::IndexGrants() {
  SizeGrantIndex(Gnt.Count());
  for (const auto& entry : std::as_const(Gnt))
    if (auto* gnt = entry.Obj.get()) FileGrantInIndex(gnt);
  fGrantsIndexed = Gnt.Count();
}

TDbObj* TCustomObjs::GrantToMergeInto(const TDbObj* aGrant) {
  const auto* a = static_cast<const TGntData*>(aGrant);
  if (fGrantsIndexed != Gnt.Count()) IndexGrants();
  const std::size_t hash = GrantKeyHash(*a);
  for (int attempt = 0; attempt < 2; ++attempt) {
    TGntData* found = nullptr;
    int matches = 0;
    bool stale = false;
    VisitFiledGrants(hash, [&](TGntData* b, bool aStale) {
      // A grant changed after it was filed: the index is made anew.
      if (aStale && !SameGrantee(a, b)) stale = true;
      if (MergesInto(a, b)) {
        found = b;
        ++matches;
      }
      return false;
    });
    if (stale) {
      IndexGrants();
      continue;
    }
    if (matches <= 1) return found;
    break;
  }
  // Several candidates (grants filed past AddGrant): the first in list order
  // takes it, as it always did.
  for (const auto& entry : std::as_const(Gnt)) {
    auto* b = entry.Obj.get();
    if (b && MergesInto(a, b)) return b;
  }
  return nullptr;
}

TDbObj* TCustomObjs::AddGrant(std::unique_ptr<TDbObj> aObj) {
  if (!aObj) return nullptr;
  // Only a grant enters the grant list; any other object goes to its own.
  if (!ObjAs<TGntData>(aObj.get())) return AddObj(std::move(aObj));
  std::unique_ptr<TGntData> a(static_cast<TGntData*>(aObj.release()));
  if (auto* b = static_cast<TGntData*>(GrantToMergeInto(a.get()))) {
    if (a->Flds.empty()) {
      b->Privilege += a->Privilege;
    } else {
      for (const std::string& fld : a->Flds)
        if (std::find(b->Flds.begin(), b->Flds.end(), fld) == b->Flds.end()) b->Flds.push_back(fld);
      std::sort(b->Flds.begin(), b->Flds.end());
    }
    return nullptr;
  }
  // A server keeps no order of the columns of a privilege: a script's
  // order is no difference from a database's.
  std::sort(a->Flds.begin(), a->Flds.end());
  TGntData* obj = a.get();
  std::string key = obj->ObjKeyDef();
  Gnt.Add(std::move(key), std::move(a));
  IndexFiledGrant(obj);
  return obj;
}

void TCustomObjs::IndexFiledGrant(TDbObj* aObj) {
  auto* gnt = ObjAs<TGntData>(aObj);
  if (!gnt || fGrantsIndexed != Gnt.Count() - 1) return;
  FileGrantInIndex(gnt);
  ++fGrantsIndexed;
}

std::vector<TDbObj*> TCustomObjs::FiledGrants(const std::string& aSchema, const std::string& aObject,
                                              const std::string& aUser, std::int32_t aOption) {
  if (fGrantsIndexed != Gnt.Count()) IndexGrants();
  std::vector<TDbObj*> found;
  // Those filed under the key; a grant changed since it was filed too, as
  // callers check what they need.
  VisitFiledGrants(GrantKeyHash(aSchema, aObject, {}, aUser, aOption, false), [&](TGntData* b, bool aStale) {
    const std::string_view name = b->GntObjName, signature = b->Signature;
    const bool same = b->Schema() == aSchema && b->User == aUser && b->Option == aOption && !b->Revoked &&
                      aObject.size() == name.size() + signature.size() && aObject.starts_with(name) &&
                      aObject.ends_with(signature);
    if (same || aStale) found.push_back(b);
    return false;
  });
  return found;
}

void TCustomObjs::DeleteGrant(int aIndex) {
  const bool covered = fGrantsIndexed == Gnt.Count();
  Gnt.Delete(aIndex);
  if (covered) fGrantsIndexed = Gnt.Count();
}

void TCustomObjs::DeleteGrantsIf(const std::function<bool(const TDbObj*)>& aGone) {
  const bool covered = fGrantsIndexed == Gnt.Count();
  Gnt.DeleteIf([&aGone](const auto& aEntry) { return aGone(aEntry.Obj.get()); });
  if (covered) fGrantsIndexed = Gnt.Count();
}

void TCustomObjs::SortGrants() {
  Gnt.SetSorted(false);
  for (auto& entry : Gnt) entry.Name = entry.Obj->ObjKeyDef();
  Gnt.SetSorted(true);
}

void TCustomObjs::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) {
    OnLogNextLine(this, aText);
    return;
  }
  TCustomExtract* extractor = fDBStructure ? fDBStructure->Extractor() : nullptr;
  if (extractor && extractor->OnLogNextLine()) {
    extractor->OnLogNextLine()(this, aText);
    return;
  }
  if (fSQLExec && fSQLExec->OnLogNextLine) fSQLExec->OnLogNextLine(this, aText);
}

void TCustomObjs::ReportError(const std::string& aText) {
  if (TCustomExtract* extractor = fDBStructure ? fDBStructure->Extractor() : nullptr)
    extractor->DoErrorMessage(aText);
}

void TCustomObjs::ReportWarning(const std::string& aText, TDbObj* aObj) {
  if (TCustomExtract* extractor = fDBStructure ? fDBStructure->Extractor() : nullptr)
    extractor->MsgManager()->AddMsg(aText, TMsgType::mt_Wrn, aObj);
  DoLogNextLine(aText);
}

const std::string& TCustomObjs::db_prefix() const {
  static const std::string kNone;
  return fDBStructure ? fDBStructure->db_prefix() : kNone;
}

// ---- roles and derived values ------------------------------------------------------

TCustomObjs* TCustomObjs::ObjsMaster() const {
  return fCompareRole == TCompareRoleType::crMasterRole ? const_cast<TCustomObjs*>(this) : fLinkedObjs;
}

TCustomObjs* TCustomObjs::ObjsTarget() const {
  return fCompareRole == TCompareRoleType::crTargetRole ? const_cast<TCustomObjs*>(this) : fLinkedObjs;
}

int TCustomObjs::ODSMajorVersionOfTarget() const {
  if (fCompareRole == TCompareRoleType::crTargetRole) return fIBServerOptions.IBDatabaseOptions().ODSMajorVersion;
  if (fLinkedObjs && fLinkedObjs->fCompareRole == TCompareRoleType::crTargetRole)
    return fLinkedObjs->fIBServerOptions.IBDatabaseOptions().ODSMajorVersion;
  return 0;
}

std::string TCustomObjs::DefinedSQLVersion() const {
  const TDialectTraits& dialect = DialectTraits(fDatabaseType);
  if (!dialect.ServerVersion) return {};
  // The records are only read here; the refs are those the setter takes.
  const int version = dialect.ServerVersion(const_cast<TCustomObjs*>(this)->ServerOptionsRefs());
  std::string name = ServerVersionName(fDatabaseType, version);
  return name.empty() ? std::string() : "Server Version (user defined): " + name;
}

}  // namespace qor
