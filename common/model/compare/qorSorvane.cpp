// The comparer's properties, the extraction of both sides and the pairing of
// master and target objects.
#include "model/compare/qorSorvane.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "model/compare/qorAsideExtract.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/dialects/qorMySQLForms.h"
#include "model/dialects/qorPGForms.h"
#include "model/base/qorMsg.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

namespace {

TSQLExecHooks& Hooks() {
  static TSQLExecHooks hooks;
  return hooks;
}

}  // namespace

// ---- TCustomSorvane ------------------------------------------------------------------

TCustomSorvane::TCustomSorvane() = default;

TCustomSorvane::~TCustomSorvane() {
  // The models must not keep pointing at a statement list that goes away.
  if (fInternalSQLExec)
    for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
      if (s && s->Objs() && s->Objs()->SQLExec() == fInternalSQLExec.get()) s->Objs()->SetSQLExec(nullptr);
}

bool TCustomSorvane::ExtractAndCompareDatabases() { return ExtractDatabases() && CompareDatabases(); }

void TCustomSorvane::SetStructure(TCustomDBStructure*& aField, TCustomDBStructure* Value, TCompareRoleType aRole) {
  TCustomDBStructure* old = aField;
  if (old && old != Value && old->Objs()) {
    TCustomObjs* oldModel = old->Objs();
    oldModel->SetLinkedObjs(nullptr);
    for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
      if (s && s->Objs() && s->Objs()->LinkedObjs() == oldModel) s->Objs()->SetLinkedObjs(nullptr);
  }
  aField = Value;
  // A structure that is still the other side stays watched.
  if (old && old != Value && old != fDBMaster && old != fDBTarget) old->RemoveFreeNotification(this);
  if (!Value) return;
  Value->FreeNotification(this);
  if (Value->Extractor()) Value->Extractor()->SetShowFullLog(fShowFullLog);
  if (Value->Objs()) Value->Objs()->SetCompareRole(aRole);
  LinkStructures();
}

void TCustomSorvane::SetDBStructureMaster(TCustomDBStructure* Value) {
  SetStructure(fDBMaster, Value, TCompareRoleType::crMasterRole);
}

void TCustomSorvane::SetDBStructureTarget(TCustomDBStructure* Value) {
  SetStructure(fDBTarget, Value, TCompareRoleType::crTargetRole);
}

void TCustomSorvane::LinkStructures() {
  if (!fDBMaster || !fDBTarget || !fDBMaster->Objs() || !fDBTarget->Objs()) return;
  fDBMaster->Objs()->SetCompareRole(TCompareRoleType::crMasterRole);
  fDBTarget->Objs()->SetCompareRole(TCompareRoleType::crTargetRole);
  fDBMaster->Objs()->SetLinkedObjs(fDBTarget->Objs());
  fDBTarget->Objs()->SetLinkedObjs(fDBMaster->Objs());
}

void TCustomSorvane::SetExtractorMaster(TCustomExtract* Value) {
  if (fExtractorMaster && fExtractorMaster != fExtractorTarget) fExtractorMaster->RemoveFreeNotification(this);
  fExtractorMaster = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomSorvane::SetExtractorTarget(TCustomExtract* Value) {
  if (fExtractorTarget && fExtractorTarget != fExtractorMaster) fExtractorTarget->RemoveFreeNotification(this);
  fExtractorTarget = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomSorvane::Notification(TNotifyComponent* AComponent, TOperation Operation) {
  if (Operation != TOperation::opRemove) return;
  if (AComponent == fDBMaster) fDBMaster = nullptr;
  if (AComponent == fDBTarget) fDBTarget = nullptr;
  if (AComponent == fExtractorMaster) fExtractorMaster = nullptr;
  if (AComponent == fExtractorTarget) fExtractorTarget = nullptr;
}

TCustomSQLExec* TCustomSorvane::SQLExec() const {
  if (fSQLExec) return fSQLExec;
  return fInternalSQLExec.get();
}

void TCustomSorvane::SetSQLExec(TCustomSQLExec* Value) {
  // The comparer's own list is not an assigned one: it stays for later use.
  fSQLExec = (fInternalSQLExec && Value == fInternalSQLExec.get()) ? nullptr : Value;
}

void TCustomSorvane::SetShowFullLog(bool Value) {
  fShowFullLog = Value;
  for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
    if (s && s->Extractor()) s->Extractor()->SetShowFullLog(Value);
}

qor::TObjs* TCustomSorvane::MObjs() const {
  return fDBMaster ? qor::AsObjs(fDBMaster->Objs()) : nullptr;
}

qor::TObjs* TCustomSorvane::TObjs() const {
  return fDBTarget ? qor::AsObjs(fDBTarget->Objs()) : nullptr;
}

std::string TCustomSorvane::QuoteIdent(const std::string& Ident) const {
  TQuoteIdentForFunc quote = QuoteIdentForHook();
  const TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  if (!quote || !target) return Ident;
  const TIBServerOptions& ib = target->IBServerOptions();
  return quote(Ident, target->DatabaseType(), ib.SQLServerVersion, ib.SQLDialect);
}

void TCustomSorvane::DoLogNextLine(const std::string& LogLine) {
  if (OnLogNextLine) OnLogNextLine(this, LogLine);
}

void TCustomSorvane::DoProgressUpdate(int Value, int MaxValue) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, MaxValue);
}

void TCustomSorvane::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage)
    OnErrorMessage(this, aText);
  else
    ShowMsg(aText);
}

// ---- TSorvane: life ------------------------------------------------------------------

TSorvane::TSorvane() : fMsgMngr(std::make_unique<TMsgManager>()) {}

TSorvane::~TSorvane() = default;

void TSorvane::SetSQLExecHooks(TSQLExecHooks aHooks) { Hooks() = std::move(aHooks); }

const TSQLExecHooks& TSorvane::SQLExecHooks() { return Hooks(); }

bool TSorvane::ExtractAndCompareDatabases() {
  struct TCompareScope {
    TSorvane& Self;
    ~TCompareScope() { Self.fComparesNext = Self.fPairingStands = false; }
  } scope{*this};
  fComparesNext = true;
  // The pairing's scratch arrays serve the compare passes after it.
  const TScratchScope scratch;
  return ExtractDatabases() && CompareDatabases();
}

// ---- TSorvane: extraction ---------------------------------------------------------------

void TSorvane::DoBeforeExtract() {
  fWrnScript.Clear();
  fMsgMngr->Clear();
  Fire(OnBeforeExtract);
}

bool TSorvane::PrepareSide(TCustomExtract* aExtractor, TCustomDBStructure* aStructure, const char* aExtractorProp,
                           const char* aStructureProp) {
  const std::string who = ClassName() + "(" + Name + "): property ";
  if (!aExtractor) DoErrorMessage(who + aExtractorProp + " not assigned.");
  if (!aStructure) DoErrorMessage(who + aStructureProp + " not assigned.");
  if (!aExtractor || !aStructure) return false;

  aExtractor->SetDBStructure(aStructure);
  aExtractor->SetShowFullLog(fShowFullLog);
  if (TCustomObjs* model = aStructure->Objs()) {
    model->IBServerOptions().SetIBCompareOptions(fIBCompareOptions);
    // Assign leaves UseRECONNECT; the model's statement list needs the comparer's.
    model->IBServerOptions().IBCompareOptions().UseRECONNECT = fIBCompareOptions.UseRECONNECT;
    model->ASAServerOptions().SetASACompareOptions(fASACompareOptions);
    model->ASEServerOptions().SetASECompareOptions(fASECompareOptions);
    model->MSSQLServerOptions().SetMSSQLCompareOptions(fMSSQLCompareOptions);
    model->MySQLServerOptions().SetMySQLCompareOptions(fMySQLCompareOptions);
    model->OracleServerOptions().SetOracleCompareOptions(fOracleCompareOptions);
    model->DB2ServerOptions().SetDB2CompareOptions(fDB2CompareOptions);
    model->PGSQLServerOptions().SetPGSQLCompareOptions(fPGSQLCompareOptions);
    model->SetCompareObjects(fCompareObjects);
  }
  aExtractor->ExtractObjects = ObjectsToExtract();
  return true;
}

TCmpObjSetType TSorvane::ObjectsToExtract() const {
  // This one InterBase/Firebird option governs every database type.
  return fIBCompareOptions.ExtractOnlyComparedObjects ? fCompareObjects : TCmpObjSetType::All();
}

namespace {
std::vector<TCustomObjs::TObjList*> PairedLists(TCustomObjs& aObjs);
}  // namespace

std::unique_ptr<TAsideExtraction> TSorvane::StartMasterAside() {
  if (!OnPrepareMasterAside || !AllowExtractMaster || !fDBMaster || fDBMaster == fDBTarget) return nullptr;
  // Dropping a reading frees what it read: a model holding objects already
  // could not be given back as it was. A handler of the model's own would
  // be called on the master's thread.
  TCustomObjs* model = fDBMaster->Objs();
  TCustomObjs* target = fDBTarget->Objs();
  if (!model || !target || model->OnLogNextLine) return nullptr;
  for (const TCustomObjs::TObjList* list : PairedLists(*model))
    if (list->Count() > 0) return nullptr;
  // While both are read the two models are not linked: what either reads
  // of the other (the target's on-disk structure version and object-name
  // prefix in the master's texts, the master's prefix in the target's) is
  // then what it finds with the target read from a script (which clears
  // both, and sets neither) and the master's prefix empty.
  if (!fExtractorTarget->CanExtractAside() || !fDBMaster->db_prefix().empty()) return nullptr;
  TCustomExtract* extractor = OnPrepareMasterAside(this);
  if (!extractor || extractor == fExtractorTarget || !extractor->CanExtractAside()) return nullptr;
  auto aside = std::make_unique<TAsideExtraction>(*extractor, *fDBMaster);
  PrepareSide(extractor, fDBMaster, "ExtractorMaster", "DBStructureMaster");
  model->SetLinkedObjs(nullptr);
  target->SetLinkedObjs(nullptr);
  try {
    aside->Start([this] { LinkStructures(); });
  } catch (const std::system_error&) {
    // No thread to be had: the master is read after the target.
    return nullptr;
  }
  return aside;
}

bool TSorvane::MasterAsideStands(const TAsideExtraction& aAside) const {
  const TCustomExtract& read = aAside.Extractor();
  return fExtractorMaster && fExtractorMaster != &read && fDBMaster == &aAside.Structure() &&
         fExtractorMaster->CanExtractAside() && fExtractorMaster->ReadsAs(read) && read.ShowFullLog() == fShowFullLog &&
         read.ExtractObjects == ObjectsToExtract();
}

bool TSorvane::ExtractDatabases() {
  fPairingStands = false;
  // A master model converted earlier is extracted anew: the owner's kinds
  // count again for both sides, and its warnings are gone with it.
  RestoreCompareObjects();
  fConversionWarnings.clear();
  fNotCarriedKinds.Clear();
  fKeepTargetDefaults = false;
  fMsgMngr->Clear();
  AllowExtractTarget = true;
  AllowExtractMaster = true;
  AllowCompare = true;

  DoBeforeExtract();

  if (AllowExtractTarget) Fire(OnBeforeExtractTarget);
  // The master, when read aside, is read while the target is; nothing else
  // runs beside it.
  std::unique_ptr<TAsideExtraction> aside;
  if (AllowExtractTarget) {
    if (!PrepareSide(fExtractorTarget, fDBTarget, "ExtractorTarget", "DBStructureTarget")) return false;
    aside = StartMasterAside();
    // The Boolean result is not used: success is judged by the messages.
    fExtractorTarget->ExtractDatabase();
    if (aside) aside->Wait();
    if (fDBTarget->Objs()) fConnectionOptions.Assign(fDBTarget->Objs()->ConnectionOptions());
    fMsgMngr->CopyFrom(fExtractorTarget->MsgManager());
    Fire(OnAfterExtractTarget);
  }

  if (AllowExtractMaster) Fire(OnBeforeExtractMaster);
  // Where the master would not be read now, or not so, the reading aside is
  // dropped before the master's extractor is prepared.
  if (aside && !(AllowExtractMaster && !fMsgMngr->IsErr() && MasterAsideStands(*aside))) aside.reset();
  if (AllowExtractMaster) {
    if (!PrepareSide(fExtractorMaster, fDBMaster, "ExtractorMaster", "DBStructureMaster")) return false;
  }
  if (fMsgMngr->IsErr()) {
    AllowCompare = false;
  } else if (AllowExtractMaster) {
    if (aside)
      aside->HandOver(*fExtractorMaster);
    else
      fExtractorMaster->ExtractDatabase();
    fMsgMngr->CopyFrom(fExtractorMaster->MsgManager());
    Fire(OnAfterExtractMaster);
  }

  const bool result = !fMsgMngr->IsErr();
  if (!result) AllowCompare = false;

  if (AllowExtractTarget && fDBTarget && fDBTarget->Objs())
    fConnectionOptions.Assign(fDBTarget->Objs()->ConnectionOptions());
  else if (AllowExtractMaster && fDBMaster && fDBMaster->Objs())
    fConnectionOptions.Assign(fDBMaster->Objs()->ConnectionOptions());

  if (result && fDBMaster && fDBTarget && fDBMaster->DatabaseType() != fDBTarget->DatabaseType())
    ConvertMasterModel();
  if (result) ConvertDialect1Literals();

  DoAfterExtract();
  return result;
}

namespace {

// The source definitions of both models, on several threads where they have
// enough views, routines and triggers to be worth them: keeping an object's
// definition renders it (what its text reads of other objects and of the
// other model, it only reads; the lists it may look up are settled first)
// and writes to that object alone.
void SetSourceDefinitions(TCustomObjs* aMaster, TCustomObjs* aTarget) {
  constexpr std::size_t kObjectsWorthAThread = 128;
  TObjs* master = AsObjs(aMaster);
  TObjs* target = AsObjs(aTarget);
  if (!master || !target || master == target) {
    for (TCustomObjs* model : {aMaster, aTarget})
      if (model) model->SetSourceDefinition();
    return;
  }
  std::vector<TDbObj*> objects = master->SourceDefinitionObjects();
  const std::vector<TDbObj*> targetObjects = target->SourceDefinitionObjects();
  objects.insert(objects.end(), targetObjects.begin(), targetObjects.end());
  const std::size_t threads = ThreadsFor(objects.size(), kObjectsWorthAThread);
  if (threads > 1)
    for (TObjs* model : {master, target}) {
      ReadyForLookups(model->Dmn);
      ReadyForLookups(model->Tbl);
      ReadyForLookups(model->Viw);
      ReadyForLookups(model->Prc);
      ReadyForLookups(model->Trg);
    }
  RunSplit(objects.size(), threads, [&objects](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo; ++i) TObjs::KeepSourceDefinition(*objects[i]);
  });
}

}  // namespace

void TSorvane::PairAndRender() {
  const TScratchScope scratch;
  MatchObjects();
  SetSourceDefinitions(fDBMaster ? fDBMaster->Objs() : nullptr, fDBTarget ? fDBTarget->Objs() : nullptr);
  InitObjCreated();
}

void TSorvane::DoAfterExtract() {
  // Both sides are read: what only reading needs goes before the models
  // grow by what the comparison makes.
  for (TCustomDBStructure* side : {fDBMaster, fDBTarget})
    if (side && side->Objs()) side->Objs()->ReleaseGrantIndex();
  PairAndRender();
  AlignTargetSpecifics();
  // What the comparison would do again comes out the same unless the models
  // change before it: an Oracle target files the master's objects under new
  // keys, and a conversion leaves kinds out of the compared ones.
  const TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  fPairingStands = fComparesNext && fNotCarriedKinds.Empty() && target &&
                   target->DatabaseType() != TDatabaseType::dbOracle;
  Fire(OnAfterExtract);
}

// ---- TSorvane: pairing ----------------------------------------------------------------

namespace {

// The kind lists that are paired, in pairing order (the per-type constraint
// lists are not paired on their own).
std::vector<TCustomObjs::TObjList*> PairedLists(TCustomObjs& aObjs) {
  return {&aObjs.Sch, &aObjs.Dmn, &aObjs.Tbl, &aObjs.Prc, &aObjs.Trg, &aObjs.Gnr, &aObjs.Exc, &aObjs.Udf,
          &aObjs.Viw, &aObjs.Idx, &aObjs.Rol, &aObjs.Gnt, &aObjs.Ctr, &aObjs.Pkg, &aObjs.Def, &aObjs.Rul,
          &aObjs.Pbl, &aObjs.Opr, &aObjs.Opc, &aObjs.Cnv, &aObjs.Evt, &aObjs.Clt, &aObjs.Ext};
}

// The object as a table, or as a view; every table and view says so through
// its kind, so objects of other kinds are passed over without a type check.
TTblData* AsTable(TDbObj* aObj) {
  return aObj->ObjType() == TDbObject::dboTable ? ObjAs<TTblData>(aObj) : nullptr;
}
TViwData* AsView(TDbObj* aObj) {
  return aObj->ObjType() == TDbObject::dboView ? ObjAs<TViwData>(aObj) : nullptr;
}

// Pairs every object of aFirst with the object filed in aSecond under its
// key, through the list's own lookup (bisection in a sorted list, a search
// in order in a column list, each with the list's case rule); aPaired(obj,
// other) follows each new pair.
template <class List, class F>
void PairByKey(const List& aFirst, const List& aSecond, F&& aPaired) {
  for (const auto& entry : aFirst) {
    auto* obj = entry.Obj.get();
    auto* other = aSecond.FindObject(obj->ObjKeyDef());
    if (!other) continue;
    TDbObj::SetRefPair(*obj, *other);
    aPaired(*obj, *other);
  }
}

// The pairs that pairing two lists in both directions (PairByKey from the
// first into the second, then back) makes, found with one look-up per
// object of the first list: aPartner[i] is the index in aSecond of the
// partner of aFirst's i-th entry, or -1. False when the way back could
// change what the first way paired, and both ways must then run in full.
//
// The way back cannot change anything when every entry is filed under its
// object's key, both lists follow one case rule and no two objects of
// aFirst find the same partner: a partner found for an object is the first
// of its name in aSecond, and the object the first of that name in aFirst
// (an earlier one would have found the same partner), so the way back finds
// the pair again. An object of aSecond without a partner finds nothing on
// the way back unless aSecond holds its name twice, which one look-up tells.
struct TPairScratch {
  TScratchVector<int> Partner;
  TScratchVector<unsigned char> Taken;
};

// The three steps of finding the pairs once, each over a part of a list so
// that parts can be found on several threads: the partners of aFirst's
// entries [aFrom, aTo) into aPartner (False when an entry is not filed
// under its object's key) ...
template <class List>
bool FindPartners(const List& aFirst, const List& aSecond, TScratchVector<int>& aPartner, int aFrom, int aTo) {
  // Two sorted lists mostly hold the same names: the entry after the last
  // partner is tried before a look-up. Equal names stand together in a
  // sorted list, so when the entry before it has another name it is the
  // first of its name, the one the look-up would find.
  const int count = aSecond.Count();
  const bool tryNext = aSecond.Sorted();
  auto firstOfName = [&](int k, const std::string& key) {
    return k < count && aSecond.Compare(aSecond.Names(k), key) == 0 &&
           (k == 0 || aSecond.Compare(aSecond.Names(k - 1), key) != 0);
  };
  int next = 0;
  auto entry = aFirst.begin() + aFrom;
  for (int i = aFrom; i < aTo; ++i, ++entry) {
    const std::string key = entry->Obj->ObjKeyDef();
    if (key != entry->Name) return false;
    const int j = tryNext && firstOfName(next, key) ? next : aSecond.IndexOf(key);
    aPartner[static_cast<std::size_t>(i)] = j;
    if (j >= 0) next = j + 1;
  }
  return true;
}

// ... the partners marked taken (False when two entries find the same) ...
bool TakePartners(const TScratchVector<int>& aPartner, TScratchVector<unsigned char>& aTaken) {
  for (const int j : aPartner) {
    if (j < 0) continue;
    if (aTaken[static_cast<std::size_t>(j)]) return false;
    aTaken[static_cast<std::size_t>(j)] = 1;
  }
  return true;
}

// ... and aSecond's entries [aFrom, aTo), each filed under its object's key,
// of which none but the partners finds an entry of aFirst on the way back.
template <class List>
bool NoneFoundBack(const List& aFirst, const List& aSecond, const TScratchVector<unsigned char>& aTaken, int aFrom,
                   int aTo) {
  auto entry = aSecond.begin() + aFrom;
  for (int j = aFrom; j < aTo; ++j, ++entry) {
    const std::string key = entry->Obj->ObjKeyDef();
    if (key != entry->Name) return false;
    if (!aTaken[static_cast<std::size_t>(j)] && aFirst.Contains(key)) return false;
  }
  return true;
}

template <class List>
bool FindPairsOnce(const List& aFirst, const List& aSecond, TPairScratch& aScratch) {
  if (aFirst.CaseSensitive() != aSecond.CaseSensitive()) return false;
  aScratch.Partner.assign(aFirst.Count(), -1);
  aScratch.Taken.assign(aSecond.Count(), 0);
  return FindPartners(aFirst, aSecond, aScratch.Partner, 0, aFirst.Count()) &&
         TakePartners(aScratch.Partner, aScratch.Taken) &&
         NoneFoundBack(aFirst, aSecond, aScratch.Taken, 0, aSecond.Count());
}

// Pairs the objects of two lists as PairByKey from aFirst into aSecond and
// then back does; aPaired(obj, other) follows each pair of the first way and
// aPairedBack(other, obj) each of the way back. Where the way back can
// change nothing (FindPairsOnce), each pair is set once and followed by
// aPairedOnce(obj, other) instead, which does the work of both. aFound is
// what FindPairsOnce gave already, into aScratch, where it was asked before.
template <class List, class F, class G, class H>
void PairBothWays(const List& aFirst, const List& aSecond, TPairScratch& aScratch, F&& aPaired, G&& aPairedBack,
                  H&& aPairedOnce, std::optional<bool> aFound = std::nullopt) {
  if (!(aFound ? *aFound : FindPairsOnce(aFirst, aSecond, aScratch))) {
    PairByKey(aFirst, aSecond, aPaired);
    PairByKey(aSecond, aFirst, aPairedBack);
    return;
  }
  for (int i = 0; i < aFirst.Count(); ++i) {
    if (aScratch.Partner[i] < 0) continue;
    auto* obj = aFirst[i];
    auto* other = aSecond[aScratch.Partner[i]];
    TDbObj::SetRefPair(*obj, *other);
    aPairedOnce(*obj, *other);
  }
}

// The columns of two paired tables or views, paired one way (PairByKey), or
// both ways.
void PairColumnsOneWay(const TOwnedNamedList<TFldData>& a, const TOwnedNamedList<TFldData>& b) {
  PairByKey(a, b, [](TFldData&, TFldData&) {});
}

void PairColumnsBothWays(const TOwnedNamedList<TFldData>& a, const TOwnedNamedList<TFldData>& b,
                         TPairScratch& aScratch) {
  auto none = [](TFldData&, TFldData&) {};
  PairBothWays(a, b, aScratch, none, none, none);
}

// Calls aColumns(obj's columns, other's columns) when both are tables or
// both are views.
template <class F>
void ForColumnsOf(TDbObj& obj, TDbObj& other, F&& aColumns) {
  if (TTblData* tbl = AsTable(&obj)) {
    if (TTblData* otherTbl = AsTable(&other)) aColumns(tbl->Flds, otherTbl->Flds);
  } else if (TViwData* viw = AsView(&obj)) {
    if (TViwData* otherViw = AsView(&other)) aColumns(viw->Flds, otherViw->Flds);
  }
}

// The column lists of a pair of tables or views.
struct TColumnLists {
  const TOwnedNamedList<TFldData>* A;
  const TOwnedNamedList<TFldData>* B;
  const TDbObj* OwnerA;
  const TDbObj* OwnerB;
};

// True when no column of aColumns is paired, or only with one of aOther's.
bool PairedWithin(const TOwnedNamedList<TFldData>& aColumns, const TDbObj* aOther) {
  for (const auto& entry : aColumns) {
    const TDbObj* ref = entry.Obj->RefObj();
    if (!ref) continue;
    const TFldData* fld = ObjAs<const TFldData>(ref);
    if (!fld || fld->OwnObj.get() != aOther) return false;
  }
  return true;
}

// Pairs the columns of each pair of lists both ways. Pairing a column
// touches its old and its new counterpart alone; where no column is paired
// outside the counterpart of its table, the pairs of lists share no object
// and are paired on several threads, each a run of them in order.
void PairColumnListsBothWays(const TScratchVector<TColumnLists>& aLists, TPairScratch& aScratch) {
  constexpr std::size_t kColumnsWorthAThread = 16384;
  std::size_t columns = 0;
  for (const TColumnLists& l : aLists) columns += static_cast<std::size_t>(l.A->Count() + l.B->Count());
  // Whether they are apart is read on the threads too, before any pairs.
  const std::size_t threads = ThreadsFor(columns, kColumnsWorthAThread);
  std::atomic<bool> apart{true};
  RunSplit(aLists.size(), threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo && apart.load(std::memory_order_relaxed); ++i)
      if (!PairedWithin(*aLists[i].A, aLists[i].OwnerB) || !PairedWithin(*aLists[i].B, aLists[i].OwnerA))
        apart.store(false, std::memory_order_relaxed);
  });
  RunSplit(aLists.size(), apart ? threads : 1, [&](std::size_t aFrom, std::size_t aTo) {
    // The calling thread takes the last run, with the scratch it was given.
    TPairScratch own;
    TPairScratch& scratch = aTo == aLists.size() ? aScratch : own;
    for (std::size_t i = aFrom; i < aTo; ++i) PairColumnsBothWays(*aLists[i].A, *aLists[i].B, scratch);
  });
}

// Sets the pairs that FindPairsOnce found of two long lists, as
// PairBothWays does, on several threads, and gives aColumnLists the column
// lists of the tables and views paired, in the lists' order. Where neither
// object of a pair points to a counterpart yet, setting the pair writes
// those two objects alone, and no two entries find the same partner. False,
// having set nothing, where some object points to one already.
bool PairFoundOnThreads(const TCustomObjs::TObjList& A, const TCustomObjs::TObjList& B, const TPairScratch& aScratch,
                        TScratchVector<TColumnLists>& aColumnLists) {
  // Setting a pair writes two objects that mostly lie outside the cache.
  constexpr std::size_t kObjectsWorthAThread = 8192;
  const std::size_t count = static_cast<std::size_t>(A.Count());
  const std::size_t threads = ThreadsFor(count + static_cast<std::size_t>(B.Count()), kObjectsWorthAThread);
  if (threads <= 1) return false;
  std::atomic<bool> free{true};
  RunSplit(count, threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo && free.load(std::memory_order_relaxed); ++i) {
      const int j = aScratch.Partner[i];
      if (j >= 0 && (A[static_cast<int>(i)]->RefObj() || B[j]->RefObj())) free.store(false, std::memory_order_relaxed);
    }
  });
  if (!free) return false;
  // Whether each pair is one of tables (1) or of views (2), as ForColumnsOf
  // tells.
  std::vector<unsigned char> columns(count, 0);
  RunSplit(count, threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo; ++i) {
      const int j = aScratch.Partner[i];
      if (j < 0) continue;
      TDbObj& obj = *A[static_cast<int>(i)];
      TDbObj& other = *B[j];
      TDbObj::SetRefPair(obj, other);
      if (AsTable(&obj))
        columns[i] = AsTable(&other) ? 1 : 0;
      else if (AsView(&obj))
        columns[i] = AsView(&other) ? 2 : 0;
    }
  });
  for (std::size_t i = 0; i < count; ++i) {
    if (!columns[i]) continue;
    TDbObj* obj = A[static_cast<int>(i)];
    TDbObj* other = B[aScratch.Partner[i]];
    if (columns[i] == 1)
      aColumnLists.push_back({&static_cast<TTblData*>(obj)->Flds, &static_cast<TTblData*>(other)->Flds, obj, other});
    else
      aColumnLists.push_back({&static_cast<TViwData*>(obj)->Flds, &static_cast<TViwData*>(other)->Flds, obj, other});
  }
  return true;
}

// Pairs the objects of a kind list with those of the other model's, in
// both directions, and the columns of paired tables and views likewise;
// the columns of pairs made once are left to aColumnLists. aFound as for
// PairBothWays.
void MatchList(const TCustomObjs::TObjList& A, const TCustomObjs::TObjList& B, TPairScratch& aListScratch,
               TScratchVector<TColumnLists>& aColumnLists, std::optional<bool> aFound) {
  if (aFound.value_or(false) && PairFoundOnThreads(A, B, aListScratch, aColumnLists)) return;
  PairBothWays(
      A, B, aListScratch, [](TDbObj& obj, TDbObj& other) { ForColumnsOf(obj, other, PairColumnsOneWay); },
      [](TDbObj& obj, TDbObj& other) { ForColumnsOf(obj, other, PairColumnsOneWay); },
      [&aColumnLists](TDbObj& obj, TDbObj& other) {
        ForColumnsOf(obj, other, [&](const auto& a, const auto& b) { aColumnLists.push_back({&a, &b, &obj, &other}); });
      },
      aFound);
}

// True when every object of the list has a name: a constraint without one
// is keyed by its rendered text, which is left to the calling thread.
bool AllNamed(const TCustomObjs::TObjList& aList) {
  for (const auto& entry : aList)
    if (entry.Obj->ObjName().empty()) return false;
  return true;
}

// Finding the pairs of two lists (FindPairsOnce) reads their keys and
// entries alone, and pairing a list reads no key of another. Where there
// are many tables, indexes and constraints, their lists' pairs are found
// first, the entries of all of them shared out in runs among several
// threads (the partners, then, on the calling thread, whether two entries
// share one, then the way back), and the lists are then paired in their
// order with what was found. aFound[i] and aScratch[i] take the findings of
// the i-th lists.
void FindPairsOfLongLists(const std::vector<TCustomObjs::TObjList*>& a, const std::vector<TCustomObjs::TObjList*>& b,
                          TCustomObjs& A, std::vector<std::optional<bool>>& aFound,
                          std::vector<TPairScratch>& aScratch) {
  constexpr std::size_t kObjectsWorthAThread = 16384;
  std::vector<std::size_t> lists;
  std::size_t objects = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != &A.Tbl && a[i] != &A.Idx && a[i] != &A.Ctr) continue;
    if (a[i] == &A.Ctr && (!AllNamed(*a[i]) || !AllNamed(*b[i]))) continue;
    if (a[i]->CaseSensitive() != b[i]->CaseSensitive()) continue;
    lists.push_back(i);
    objects += static_cast<std::size_t>(a[i]->Count() + b[i]->Count());
  }
  const std::size_t threads = ThreadsFor(objects, kObjectsWorthAThread);
  if (threads <= 1) return;
  // Where each list's entries start in the runs of the first lists, and of
  // the second ones.
  std::vector<std::size_t> firstAt{0}, secondAt{0};
  for (std::size_t i : lists) {
    ReadyForLookups(*a[i]);
    ReadyForLookups(*b[i]);
    aScratch[i].Partner.assign(static_cast<std::size_t>(a[i]->Count()), -1);
    aScratch[i].Taken.assign(static_cast<std::size_t>(b[i]->Count()), 0);
    firstAt.push_back(firstAt.back() + static_cast<std::size_t>(a[i]->Count()));
    secondAt.push_back(secondAt.back() + static_cast<std::size_t>(b[i]->Count()));
  }
  std::vector<std::atomic<bool>> failed(lists.size());
  // Calls aStep(list's place in lists, from, to) for the parts of the lists
  // that fall in each run of [0, total), aAt giving where the lists start.
  auto inRuns = [&](const std::vector<std::size_t>& aAt, auto&& aStep) {
    RunSplit(aAt.back(), threads, [&](std::size_t aFrom, std::size_t aTo) {
      for (std::size_t k = 0; k < lists.size(); ++k) {
        const std::size_t from = std::max(aFrom, aAt[k]), to = std::min(aTo, aAt[k + 1]);
        if (from < to && !failed[k].load(std::memory_order_relaxed) &&
            !aStep(lists[k], static_cast<int>(from - aAt[k]), static_cast<int>(to - aAt[k])))
          failed[k].store(true, std::memory_order_relaxed);
      }
    });
  };
  inRuns(firstAt, [&](std::size_t i, int aFrom, int aTo) {
    return FindPartners(*a[i], *b[i], aScratch[i].Partner, aFrom, aTo);
  });
  for (std::size_t k = 0; k < lists.size(); ++k)
    if (!failed[k] && !TakePartners(aScratch[lists[k]].Partner, aScratch[lists[k]].Taken)) failed[k] = true;
  inRuns(secondAt, [&](std::size_t i, int aFrom, int aTo) {
    return NoneFoundBack(*a[i], *b[i], aScratch[i].Taken, aFrom, aTo);
  });
  for (std::size_t k = 0; k < lists.size(); ++k) aFound[lists[k]] = !failed[k];
}

// Pairs the kind lists of the two models, each in both directions. The
// columns of the pairs made once are paired last: no other pairing reads
// them.
void MatchObjectLists(TCustomObjs& A, TCustomObjs& B) {
  std::vector<TCustomObjs::TObjList*> a = PairedLists(A);
  std::vector<TCustomObjs::TObjList*> b = PairedLists(B);
  std::vector<std::optional<bool>> found(a.size());
  std::vector<TPairScratch> scratch(a.size());
  FindPairsOfLongLists(a, b, A, found, scratch);
  TPairScratch columnScratch;
  // Room for the column lists of every pair of tables and of views.
  TScratchVector<TColumnLists> columnLists;
  columnLists.reserve(static_cast<std::size_t>(std::min(A.Tbl.Count(), B.Tbl.Count()) +
                                               std::min(A.Viw.Count(), B.Viw.Count())));
  for (std::size_t i = 0; i < a.size(); ++i) MatchList(*a[i], *b[i], scratch[i], columnLists, found[i]);
  PairColumnListsBothWays(columnLists, columnScratch);
}

// The closing WITH CHECK OPTION of a view's text in the letter case written
// (its last 17 characters), or empty. Upper-casing touches ASCII letters
// alone, so the words can only be the last 17 bytes; those found, the
// characters are counted, as a stray UTF-8 continuation byte before them
// may make the last 17 characters more bytes.
std::string_view CheckOptionTail(const std::string& s) {
  constexpr std::string_view kCheckOption = "WITH CHECK OPTION";
  if (s.size() < kCheckOption.size()) return {};
  const std::string_view tail = std::string_view(s).substr(s.size() - kCheckOption.size());
  if (!SameText(tail, kCheckOption)) return {};
  const std::size_t length = Utf8Length(s);
  const std::size_t tailBytes = length <= kCheckOption.size() ? s.size() : Utf8Substr(s, length - kCheckOption.size()).size();
  return tailBytes == kCheckOption.size() ? tail : std::string_view();
}

}  // namespace

namespace {

// sp_addtype names no schema: its type is the default schema's, the one
// CREATE TYPE dbo.name makes. Such a type without a partner pairs with the
// other side's type of the same name in that schema (MS SQL Server only,
// whose scripts make types both ways). Types are few: each list is walked.
void PairTypesOfTheDefaultSchema(TCustomObjs& aMaster, TCustomObjs& aTarget) {
  if (aMaster.DatabaseType() != TDatabaseType::dbMSSQL || aTarget.DatabaseType() != TDatabaseType::dbMSSQL) return;
  const std::string_view own = DialectTraits(TDatabaseType::dbMSSQL).DefaultSchema;
  auto inDefault = [own](const TDbObj& aType) { return aType.Schema().empty() || SameText(aType.Schema(), own); };
  for (const auto& m : aMaster.Dmn) {
    TDbObj* type = m.Obj.get();
    if (!type || type->RefObj() || !inDefault(*type)) continue;
    for (const auto& t : aTarget.Dmn) {
      TDbObj* other = t.Obj.get();
      if (other && !other->RefObj() && inDefault(*other) && other->Schema().empty() != type->Schema().empty() &&
          SameText(other->ObjName(), type->ObjName())) {
        TDbObj::SetRefPair(*type, *other);
        break;
      }
    }
  }
}

}  // namespace

void TSorvane::MatchObjects() {
  TCustomObjs* master = fDBMaster ? fDBMaster->Objs() : nullptr;
  TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  if (!master || !target) return;
  MatchObjectLists(*master, *target);
  PairTypesOfTheDefaultSchema(*master, *target);

  // Only InterBase/Firebird models leave a character set to the database's
  // default (TFldData::DefaultCharSet).
  if (master->DatabaseType() != TDatabaseType::dbInterBase || target->DatabaseType() != TDatabaseType::dbInterBase)
    return;
  // A character set left to a database default is no difference from the
  // one the other side states for it.
  AgreeIBCharSets(*master);
  // The letter case of a closing WITH CHECK OPTION alone never makes two
  // InterBase/Firebird views differ.
  for (const auto& entry : master->Viw) {
    TDbObj* viw = entry.Obj.get();
    TDbObj* ref = viw->RefObj();
    if (!ref) continue;
    const std::string_view mTail = CheckOptionTail(viw->Body());
    const std::string_view tTail = CheckOptionTail(ref->Body());
    if (!mTail.empty() && !tTail.empty() && mTail != tTail)
      ref->SetBody(ref->Body().substr(0, ref->Body().size() - tTail.size()).append(mTail));
  }
}

namespace {

// A column whose created mark no step but its own and its counterpart's
// writes: nothing but the counterpart points to either, the counterpart
// points back and is a column of aOther.
bool MarkedAlone(const TFldData& aColumn, const TDbObj* aOther) {
  if (aColumn.HasRefsToMe()) return false;
  const TDbObj* ref = aColumn.RefObj();
  if (!ref) return true;
  const TFldData* fld = ObjAs<const TFldData>(ref);
  return fld && aOther && ref->RefObj() == &aColumn && fld->OwnObj.get() == aOther && !ref->HasRefsToMe();
}

// A master table and its counterpart, or either alone, with the columns
// that are not marked alone.
struct TMarkUnit {
  TTblData* Master = nullptr;
  TTblData* Target = nullptr;
  std::vector<TFldData*> MasterLeft, TargetLeft;
};

// Marks the columns of a unit that are marked alone, as the master's pass
// and then the target's would (master columns are created when paired,
// target columns are), and keeps the others for those passes.
void MarkAlone(TMarkUnit& aUnit) {
  if (aUnit.Master)
    for (const auto& fld : aUnit.Master->Flds) {
      TFldData* c = fld.Obj.get();
      if (MarkedAlone(*c, aUnit.Target))
        c->SetObjCreated(c->RefObj() != nullptr);
      else
        aUnit.MasterLeft.push_back(c);
    }
  if (aUnit.Target)
    for (const auto& fld : aUnit.Target->Flds) {
      TFldData* c = fld.Obj.get();
      if (MarkedAlone(*c, aUnit.Master))
        c->SetObjCreated(true);
      else
        aUnit.TargetLeft.push_back(c);
    }
}

// Runs MarkAlone over the units, on several threads where there are many
// columns: the columns marked alone of different units are different objects.
void MarkAloneOnThreads(TScratchVector<TMarkUnit>& aUnits) {
  constexpr std::size_t kColumnsWorthAThread = 32768;
  std::size_t columns = 0;
  for (const TMarkUnit& u : aUnits)
    columns += static_cast<std::size_t>((u.Master ? u.Master->Flds.Count() : 0) + (u.Target ? u.Target->Flds.Count() : 0));
  RunSplit(aUnits.size(), ThreadsFor(columns, kColumnsWorthAThread), [&aUnits](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo; ++i) MarkAlone(aUnits[i]);
  });
}

// An entry of a paired list whose created mark no step but its own and its
// counterpart's writes: nothing points to it but its counterpart, an object
// of the other model that points back and to which nothing else points.
bool EntryAlone(const TDbObj& aObj) {
  if (aObj.HasRefsToMe()) return false;
  const TDbObj* ref = aObj.RefObj();
  return !ref || (ref->RefObj() == &aObj && !ref->HasRefsToMe() && ref->Objs() != aObj.Objs());
}

// What MarkEntriesAlone tells of an entry.
enum : unsigned char { kEntryMarked = 1, kEntryTable = 2 };

// Marks the entries of a model's paired lists that are alone, as the
// master's pass (aMaster: created when paired) or the target's would, on
// several threads where there are many, the lists settled first. Gives the
// flags of the entries of all lists in a row (whether each was marked, and
// whether it is a table), or none where one thread would do.
TScratchVector<unsigned char> MarkEntriesAlone(TCustomObjs& aModel, bool aMaster) {
  constexpr std::size_t kEntriesWorthAThread = 8192;
  const std::vector<TCustomObjs::TObjList*> lists = PairedLists(aModel);
  std::vector<std::size_t> firstAt{0};
  for (const TCustomObjs::TObjList* list : lists) firstAt.push_back(firstAt.back() + static_cast<std::size_t>(list->Count()));
  const std::size_t threads = ThreadsFor(firstAt.back(), kEntriesWorthAThread);
  if (threads <= 1) return {};
  for (const TCustomObjs::TObjList* list : lists)
    if (!list->Empty()) list->Names(0);
  TScratchVector<unsigned char> flags(firstAt.back(), 0);
  RunSplit(firstAt.back(), threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t k = 0; k < lists.size(); ++k) {
      const std::size_t from = std::max(aFrom, firstAt[k]), to = std::min(aTo, firstAt[k + 1]);
      for (std::size_t at = from; at < to; ++at) {
        TDbObj* obj = (*lists[k])[static_cast<int>(at - firstAt[k])];
        unsigned char flag = AsTable(obj) ? kEntryTable : 0;
        if (EntryAlone(*obj)) {
          obj->SetObjCreated(!aMaster || obj->RefObj() != nullptr);
          flag |= kEntryMarked;
        }
        flags[at] = flag;
      }
    }
  });
  return flags;
}

}  // namespace

void TSorvane::InitObjCreated() {
  TCustomObjs* master = fDBMaster ? fDBMaster->Objs() : nullptr;
  TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  // A master object needs creating unless the target has it; view columns
  // follow their view and are left alone. The columns whose marks no other
  // object's step writes are marked first, table pair by table pair; the
  // rest in the passes' order.
  TScratchVector<TMarkUnit> units;
  // The unit of each entry of the table lists, or -1.
  std::vector<int> masterUnit, targetUnit;
  // The first entry of each target table.
  TPointerMap<TTblData, int> targetAt;
  if (target) {
    targetUnit.assign(static_cast<std::size_t>(target->Tbl.Count()), -1);
    targetAt.Reserve(static_cast<std::size_t>(target->Tbl.Count()));
    for (int i = 0; i < target->Tbl.Count(); ++i)
      if (TTblData* tbl = AsTable(target->Tbl[i])) targetAt.Set(tbl, i, false);
  }
  // Room for a unit per table of either side: a target table of its own
  // would otherwise grow the array, copied whole, past the master's.
  units.reserve(static_cast<std::size_t>((master ? master->Tbl.Count() : 0) + (target ? target->Tbl.Count() : 0)));
  if (master) {
    masterUnit.assign(static_cast<std::size_t>(master->Tbl.Count()), -1);
    for (int i = 0; i < master->Tbl.Count(); ++i)
      if (TTblData* tbl = AsTable(master->Tbl[i])) {
        TTblData* other = ObjAs<TTblData>(tbl->RefObj());
        const int* at = other && other->RefObj() == tbl ? targetAt.Find(other) : nullptr;
        if (at && targetUnit[*at] < 0)
          targetUnit[*at] = static_cast<int>(units.size());
        else
          other = nullptr;
        masterUnit[i] = static_cast<int>(units.size());
        units.push_back({tbl, other, {}, {}});
      }
  }
  if (target)
    for (int i = 0; i < target->Tbl.Count(); ++i)
      if (TTblData* tbl = AsTable(target->Tbl[i]); tbl && targetUnit[i] < 0) {
        targetUnit[i] = static_cast<int>(units.size());
        units.push_back({nullptr, tbl, {}, {}});
      }
  MarkAloneOnThreads(units);
  // The columns of a table that are left: those of its unit when the table
  // is an entry of its model's table list, else all.
  auto markLeft = [](TTblData& aTable, const std::vector<TFldData*>* aLeft, auto&& aMark) {
    if (!aLeft) {
      for (const auto& fld : aTable.Flds) aMark(*fld.Obj);
      return;
    }
    for (TFldData* c : *aLeft) aMark(*c);
  };
  auto leftOf = [&units](const TCustomObjs::TObjList* aList, const TCustomObjs::TObjList* aTables,
                         const std::vector<int>& aUnitAt, int aIndex, bool aMaster) -> const std::vector<TFldData*>* {
    if (aList != aTables || aUnitAt[aIndex] < 0) return nullptr;
    const TMarkUnit& unit = units[aUnitAt[aIndex]];
    return aMaster ? &unit.MasterLeft : &unit.TargetLeft;
  };
  // The entries whose marks only they and their counterparts write are
  // marked first, the master's and then the target's, and the rest in
  // order: they write none of those.
  const TScratchVector<unsigned char> masterFlags = master ? MarkEntriesAlone(*master, true) : TScratchVector<unsigned char>();
  const TScratchVector<unsigned char> targetFlags = target ? MarkEntriesAlone(*target, false) : TScratchVector<unsigned char>();
  auto markRest = [&](TCustomObjs& aModel, bool aMaster, const TScratchVector<unsigned char>& aFlags,
                      const std::vector<int>& aUnitAt) {
    std::size_t at = 0;
    for (TCustomObjs::TObjList* list : PairedLists(aModel)) {
      int i = 0;
      for (const auto& entry : *list) {
        TDbObj* obj = entry.Obj.get();
        const unsigned char flag = aFlags.empty() ? 0 : aFlags[at++];
        if (!(flag & kEntryMarked)) obj->SetObjCreated(!aMaster || obj->RefObj() != nullptr);
        TTblData* tbl = aFlags.empty() ? AsTable(obj) : flag & kEntryTable ? static_cast<TTblData*>(obj) : nullptr;
        if (tbl) {
          const std::vector<TFldData*>* left = leftOf(list, &aModel.Tbl, aUnitAt, i, aMaster);
          if (aMaster)
            markLeft(*tbl, left, [](TFldData& c) { c.SetObjCreated(c.RefObj() != nullptr); });
          else
            markLeft(*tbl, left, [](TFldData& c) { c.SetObjCreated(true); });
        }
        ++i;
      }
    }
  };
  if (master) markRest(*master, true, masterFlags, masterUnit);
  if (target) markRest(*target, false, targetFlags, targetUnit);
}

namespace {

// When exactly one side has a value, it is dropped.
void ClearOneSided(TRareString& a, TRareString& b) {
  if (a.empty() != b.empty()) {
    a.clear();
    b.clear();
  }
}

// A MySQL target: a master of MySQL's own has its texts brought to the
// forms the server gives back.
void AlignMySQL(TCustomObjs& master) {
  if (master.DatabaseType() == TDatabaseType::dbMySQL) {
    AlignMySQLTexts(master);
    FoldMySQL8ColumnChecks(master);
  }
  for (const auto& entry : master.Tbl) {
    auto* tbl = entry.Obj.get();
    auto* ref = tbl ? ObjAs<TTblData>(tbl->RefObj()) : nullptr;
    if (!ref) continue;
    // Tables share equal options: a side is edited only where it changes.
    if (tbl->MySQLOptions().Engine.empty() != ref->MySQLOptions().Engine.empty()) {
      const auto [to, from] = tbl->MySQLOptions().Engine.empty() ? std::pair{tbl, ref} : std::pair{ref, tbl};
      to->EditMySQLOptions().Engine = from->MySQLOptions().Engine;
    }
    // A side that names no set takes the other's set and collation; an
    // empty collation of a named set is the set's default, which differs
    // from the other's named one.
    if (tbl->MySQLOptions().DefCharSet().empty() != ref->MySQLOptions().DefCharSet().empty()) {
      const auto [to, from] = tbl->MySQLOptions().DefCharSet().empty() ? std::pair{tbl, ref} : std::pair{ref, tbl};
      TMySQLTableOptions& edited = to->EditMySQLOptions();
      edited.SetDefCharSet(from->MySQLOptions().DefCharSet());
      edited.DefCollate = from->MySQLOptions().DefCollate;
    }
    // A column's BINARY is its table's binary collation, once the table's
    // character set is known from either side.
    for (TTblData* table : {tbl, ref})
      for (const auto& column : table->Flds)
        if (column.Obj && column.Obj->Binary)
          MySQLBinaryAsCollation(*column.Obj, table->MySQLOptions().DefCharSet(), table->MySQLOptions().DefCollate);
  }
}

// An OLE DB source's catalog gives no column defaults an update could
// write (an ODBC driver's is the server's own text, an Access file's none):
// a master column read from one takes its counterpart's, so that a default
// never read is never dropped.
void KeepTargetDefaults(TCustomObjs& master) {
  for (const auto& entry : master.Tbl) {
    TTblData* tbl = entry.Obj.get();
    if (!tbl || !tbl->RefObj()) continue;
    for (const auto& column : tbl->Flds) {
      TFldData* m = column.Obj.get();
      const auto* t = m ? ObjAs<const TFldData>(m->RefObj()) : nullptr;
      if (t && m->DefValue().empty() && !t->DefValue().empty()) m->SetDefValue(t->DefValue());
    }
  }
}

void AlignOracle(TCustomObjs& master, const TCustomObjs& target) {
  const TConnectionOptions& conn = target.ConnectionOptions();
  const std::string schema = conn.DatabaseName != conn.HostName ? conn.DatabaseName : std::string();
  if (!schema.empty())
    for (TCustomObjs::TObjList* list :
         TCustomObjs::TObjLists{&master.Gnr, &master.Tbl, &master.Viw, &master.Ctr, &master.Idx, &master.Trg}) {
      // The schema is part of an Oracle key: each entry is filed again under its new key.
      list->SetSorted(false);
      for (auto& entry : *list) {
        entry.Obj->SetSchema(schema);
        entry.Name = entry.Obj->ObjKeyDef();
      }
      list->SetSorted(true);
    }
  for (const auto& entry : master.Tbl) {
    auto* tbl = entry.Obj.get();
    auto* ref = tbl ? ObjAs<TTblData>(tbl->RefObj()) : nullptr;
    if (!ref) continue;
    // A storage clause present on one side only is no difference.
    ClearOneSided(tbl->Storage, ref->Storage);
    // Two tables without storage options or table space have none to align:
    // neither is given a part of its own for them.
    if (!tbl->HasRare() && !ref->HasRare()) continue;
    tbl->EditTblSpace().AssignDiffs(ref->EditTblSpace());
    ClearOneSided(tbl->EditRare().TableSpace, ref->EditRare().TableSpace);
  }
}

}  // namespace

void TSorvane::AlignTargetSpecifics() {
  TCustomObjs* master = fDBMaster ? fDBMaster->Objs() : nullptr;
  TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  if (!master || !target) return;
  if (fKeepTargetDefaults) KeepTargetDefaults(*master);
  // Each target server gives some texts back in forms of its own: the
  // master's are brought to them before the comparison, by the routines
  // above, which share this unit's helpers.
  switch (target->DatabaseType()) {
    case TDatabaseType::dbMySQL: AlignMySQL(*master); break;
    case TDatabaseType::dbOracle: AlignOracle(*master, *target); break;
    case TDatabaseType::dbPostgreSQL:
      if (master->DatabaseType() == TDatabaseType::dbPostgreSQL) AlignPGTexts(*master);
      break;
    default: break;
  }
}

}  // namespace qor
