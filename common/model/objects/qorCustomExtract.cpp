// The extractor base: events and messages, attaching to a structure, the
// name and object filters; the structure holder base; free notification.
#include "model/objects/qorCustomExtract.h"

#include <algorithm>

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
#include "model/base/qorMsg.h"

namespace qor {

// ---- TNotifyComponent ------------------------------------------------------------

TNotifyComponent::~TNotifyComponent() {
  std::vector<TNotifyComponent*> watchers;
  watchers.swap(fFreeNotifies);
  for (TNotifyComponent* c : watchers) {
    std::erase(c->fFreeNotifies, this);
    c->Notification(this, TOperation::opRemove);
  }
}

void TNotifyComponent::FreeNotification(TNotifyComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), AComponent) == fFreeNotifies.end())
    fFreeNotifies.push_back(AComponent);
  auto& theirs = AComponent->fFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TNotifyComponent::RemoveFreeNotification(TNotifyComponent* AComponent) {
  if (!AComponent) return;
  std::erase(fFreeNotifies, AComponent);
  std::erase(AComponent->fFreeNotifies, this);
}

// ---- TCustomExtract: life and events ------------------------------------------------

TCustomExtract::TCustomExtract() : fMsgMngr(std::make_unique<TMsgManager>()) {}

TCustomExtract::~TCustomExtract() {
  // A structure that outlives its extractor must not keep calling it.
  if (fStructure) DetachFrom(fStructure);
}

void TCustomExtract::DetachFrom(TCustomDBStructure* aStructure) {
  if (aStructure->fExtractor != this) return;
  aStructure->fExtractor = nullptr;
  if (aStructure->Objs()) aStructure->Objs()->OnAccept_Obj = nullptr;
}

void TCustomExtract::Notification(TNotifyComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == fStructure) fStructure = nullptr;
}

void TCustomExtract::SetDBStructure(TCustomDBStructure* Value) {
  if (fStructure && fStructure != Value) DetachFrom(fStructure);
  if (fStructure) fStructure->RemoveFreeNotification(this);
  fStructure = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  Value->fExtractor = this;
  if (Value->Objs())
    Value->Objs()->OnAccept_Obj = [this](TObject*, TDbObj* aObj, bool& Accept) {
      ModelAcceptObj(nullptr, aObj, Accept);
    };
}

void TCustomExtract::ModelAcceptObj(TObject*, TDbObj* aObj, bool& Accept) {
  // The object filter replaces the name filter's verdict: an object a parser
  // adds directly is judged by the object alone (an index by its table).
  Accept = AcceptDbObj(aObj);
}

void TCustomExtract::DoProgressUpdate(int Value, int MaxValue) {
  if (fOnProgressUpdate) fOnProgressUpdate(this, Value, MaxValue);
}

void TCustomExtract::DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue) {
  if (OnProgressUpdateEx) OnProgressUpdateEx(this, Detailed, aText, Value, MaxValue);
}

void TCustomExtract::DoDebugMessage(const std::string& aText) {
  if (OnDebugMessage) OnDebugMessage(this, aText);
}

void TCustomExtract::DoLogNextLine(const std::string& aText) {
  if (fOnLogNextLine) fOnLogNextLine(this, aText);
}

void TCustomExtract::LogDefinedSQLVersion() {
  if (!fStructure || !fStructure->Objs()) return;
  std::string text = fStructure->Objs()->DefinedSQLVersion();
  if (!text.empty()) DoLogNextLine(text);
}

void TCustomExtract::DoErrorMessage(const std::string& ErrMsg) {
  if (fOnErrorMessage)
    fOnErrorMessage(this, ErrMsg);
  else
    ShowMsg(ErrMsg);
  fMsgMngr->AddMsg(ErrMsg, TMsgType::mt_Err);
}

bool TCustomExtract::ExtractDatabase() {
  fMsgMngr->Clear();
  return false;
}

bool TCustomExtract::ReadsAs(const TCustomExtract& aOther) const {
  return ClassName() == aOther.ClassName() && Name == aOther.Name && fDatabaseType == aOther.fDatabaseType &&
         fInclObjsNames == aOther.fInclObjsNames && fExclObjsNames == aOther.fExclObjsNames;
}

void TCustomExtract::TakeMessagesOf(const TCustomExtract& aOther) {
  fMsgMngr->Clear();
  fMsgMngr->CopyFrom(aOther.fMsgMngr.get());
}

// ---- TCustomExtract: masks ----------------------------------------------------------------

namespace {

// The masks as one text, trimmed as a whole; inner lines keep their blanks.
std::vector<std::string> MaskLines(const std::vector<std::string>& aValue) {
  return SplitLines(Trim(JoinLines(aValue)));
}

}  // namespace

void TCustomExtract::SetIncludeObjsNames(const std::vector<std::string>& aValue) {
  fInclObjsNames = MaskLines(aValue);
}

void TCustomExtract::SetExcludeObjsNames(const std::vector<std::string>& aValue) {
  fExclObjsNames = MaskLines(aValue);
}

bool TCustomExtract::MatchNameMask(const std::string& aName, const std::string& aMask) {
  if (aMask.empty()) return false;
  // "%" and "*" stand for any run of characters (also none) wherever they
  // stand; everything else must match exactly, letter case included. A mask
  // without a wildcard thus names one object, which is what a user writing
  // a table name into an exclude list expects.
  auto isWild = [](char c) { return c == '%' || c == '*'; };
  std::size_t n = 0, m = 0;
  std::size_t starM = std::string::npos, starN = 0;
  while (n < aName.size()) {
    if (m < aMask.size() && isWild(aMask[m])) {
      starM = m++;
      starN = n;
    } else if (m < aMask.size() && aMask[m] == aName[n]) {
      ++m;
      ++n;
    } else if (starM != std::string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < aMask.size() && isWild(aMask[m])) ++m;
  return m == aMask.size();
}

bool TCustomExtract::IsIncludedName(const std::string& aName) const {
  if (fInclObjsNames.empty()) return true;
  return std::any_of(fInclObjsNames.begin(), fInclObjsNames.end(),
                     [&](const std::string& mask) { return MatchNameMask(aName, mask); });
}

bool TCustomExtract::IsExcludedName(const std::string& aName) const {
  return std::any_of(fExclObjsNames.begin(), fExclObjsNames.end(),
                     [&](const std::string& mask) { return MatchNameMask(aName, mask); });
}

// ---- TCustomExtract: filters ------------------------------------------------------------

bool TCustomExtract::AcceptObjName(const std::string& aObjName, TDbObject aObjType) {
  bool accept = !IsExcludedName(aObjName) && IsIncludedName(aObjName);
  static const TDbObjectSet kPrefixedKinds{TDbObject::dboTable,     TDbObject::dboProcedure, TDbObject::dboFunction,
                                           TDbObject::dboException, TDbObject::dboDomain,    TDbObject::dboView,
                                           TDbObject::dboGenerator, TDbObject::dboEvent};
  if (accept && fStructure && !fStructure->db_prefix().empty() && kPrefixedKinds.Contains(aObjType)) {
    const std::string& prefix = fStructure->db_prefix();
    accept = aObjName.compare(0, prefix.size(), prefix) == 0;
  }
  if (OnAcceptObj) OnAcceptObj(this, aObjName, aObjType, accept);
  return accept;
}

namespace {

// The table an index or a constraint belongs to.
bool TableNameOf(const TDbObj* aObj, std::string& aTableName) {
  if (auto* idx = ObjAs<const TIdxData>(aObj)) {
    aTableName = idx->TblName;
    return true;
  }
  if (auto* ctr = ObjAs<const TCtrData>(aObj)) {
    aTableName = ctr->TblName();
    return true;
  }
  return false;
}

// The kind the name filter judges an object as, by its class; false for the
// classes that pass unjudged (grants and every class not named here).
bool FilterKindOf(const TDbObj* aObj, TDbObject& aKind) {
  const struct {
    bool Match;
    TDbObject Kind;
  } kinds[] = {{ObjIs<TDmnData>(aObj), TDbObject::dboDomain},
               {ObjIs<TUdfData>(aObj), TDbObject::dboFunction},
               {ObjIs<TGnrData>(aObj), TDbObject::dboGenerator},
               {ObjIs<TTblData>(aObj), TDbObject::dboTable},
               {ObjIs<TViwData>(aObj), TDbObject::dboView},
               {ObjIs<TTrgData>(aObj), TDbObject::dboTrigger},
               {ObjIs<TPrcData>(aObj), TDbObject::dboProcedure},
               {ObjIs<TExcData>(aObj), TDbObject::dboException},
               {ObjIs<TDefData>(aObj), TDbObject::dboDefault},
               {ObjIs<TRulData>(aObj), TDbObject::dboRule},
               {ObjIs<TPkgData>(aObj), TDbObject::dboPackage},
               {ObjIs<TRolData>(aObj), TDbObject::dboRole},
               {ObjIs<TPblData>(aObj), TDbObject::dboPublication},
               {ObjIs<TSchData>(aObj), TDbObject::dboSchema},
               {ObjIs<TOprData>(aObj), TDbObject::dboOperator},
               {ObjIs<TOpcData>(aObj), TDbObject::dboOperatorClass},
               {ObjIs<TCnvData>(aObj), TDbObject::dboConversion},
               {ObjIs<TEvtData>(aObj), TDbObject::dboEvent},
               {ObjIs<TCltData>(aObj), TDbObject::dboCollation},
               {ObjIs<TExtData>(aObj), TDbObject::dboExtension}};
  for (const auto& k : kinds)
    if (k.Match) {
      aKind = k.Kind;
      return true;
    }
  return false;
}

}  // namespace

bool TCustomExtract::AcceptDbObj(TDbObj* aObj) {
  if (!aObj) return false;
  if (OnAccept_Obj) {
    bool accept = true;
    OnAccept_Obj(this, aObj, accept);
    return accept;
  }
  // Without masks, prefix or handler every name passes: the kind of the
  // object need not be found (a script of many thousand objects asks here
  // for each of them).
  if (fInclObjsNames.empty() && fExclObjsNames.empty() && !OnAcceptObj &&
      (!fStructure || fStructure->db_prefix().empty()))
    return true;
  // Indexes and constraints follow their table.
  std::string tableName;
  if (TableNameOf(aObj, tableName)) return AcceptObjName(tableName, TDbObject::dboTable);
  TDbObject kind;
  if (FilterKindOf(aObj, kind)) return AcceptObjName(aObj->ObjName(), kind);
  return true;
}

TDbObj* TCustomExtract::AddObj(std::unique_ptr<TDbObj> aObj) {
  if (!aObj) return nullptr;
  // Without an attached model there is nowhere to file the object.
  if (!fStructure || !fStructure->Objs()) return nullptr;
  if (!AcceptObjName(aObj->ObjName(), aObj->ObjType())) return nullptr;
  return fStructure->Objs()->AddObj(std::move(aObj));
}

// ---- TCustomDBStructure ------------------------------------------------------------------

// The attached extractor forgets this structure through the free notification.
TCustomDBStructure::~TCustomDBStructure() = default;

void TCustomDBStructure::Notification(TNotifyComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == fExtractor) fExtractor = nullptr;
}

TDatabaseType TCustomDBStructure::DatabaseType() const {
  return fObjs ? fObjs->DatabaseType() : TDatabaseType::dbAbstract;
}

void TCustomDBStructure::SetDatabaseType(TDatabaseType aValue) {
  if (fObjs) fObjs->SetDatabaseType(aValue);
}

void TCustomDBStructure::Clear() {
  if (fObjs) fObjs->Clear();
  fdb_prefix.clear();
}

#define QOR_STRUCTURE_OPTIONS(Type, Name)                                 \
  Type* TCustomDBStructure::Name() const { return fObjs ? &fObjs->Name() : nullptr; } \
  void TCustomDBStructure::Set##Name(const Type& aValue) {                \
    if (fObjs) fObjs->Name().Assign(aValue);                              \
  }

QOR_STRUCTURE_OPTIONS(TIBServerOptions, IBServerOptions)
QOR_STRUCTURE_OPTIONS(TASAServerOptions, ASAServerOptions)
QOR_STRUCTURE_OPTIONS(TASEServerOptions, ASEServerOptions)
QOR_STRUCTURE_OPTIONS(TMySQLServerOptions, MySQLServerOptions)
QOR_STRUCTURE_OPTIONS(TMSSQLServerOptions, MSSQLServerOptions)
QOR_STRUCTURE_OPTIONS(TOracleServerOptions, OracleServerOptions)
QOR_STRUCTURE_OPTIONS(TPGSQLServerOptions, PGSQLServerOptions)
QOR_STRUCTURE_OPTIONS(TDB2ServerOptions, DB2ServerOptions)

#undef QOR_STRUCTURE_OPTIONS

}  // namespace qor
