// The concrete database model and the process-wide log procedure and stop flag.
#include "model/objects/qorCompObj.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {

// Gives each thread its own stop flag and answers typed lookups in the database model. The one
// global TerminateFlag forwards reads and writes to the calling thread's stop, and a
// TCurrentRunStop swaps a run's stop into that slot and puts the former one back when it dies.
// Lookups by key go through one template that finds the entry in its list and casts it to the kind
// asked for, while roles, logins and users are scanned for by name and type. The rest keeps the
// definitions of views, routines and triggers, and translates a table's name into that of its
// paired table.
void DefaultLogNextLine(const std::string&) {}

TLogNextLineProc LogNextLineProc = DefaultLogNextLine;
// Holds no state of its own, so threads of different runs can poll this one object without seeing
// each other's stops.
TTerminateFlag TerminateFlag;

namespace {

// Made on a thread's first poll: a thread outside any run stops only itself.
TRunStop& ThreadRunStop() {
  thread_local TRunStop stop;
  return stop;
}

}  // namespace

// The copy shares its flag with the thread's stop, so handing it to a helper thread lets one
// request reach both.
TRunStop CurrentRunStop() { return ThreadRunStop(); }

// The exchange installs the new stop and saves the old one in a single step, so scopes can nest as
// long as they end in reverse order.
TCurrentRunStop::TCurrentRunStop(TRunStop aStop) : fPrevious(std::exchange(ThreadRunStop(), std::move(aStop))) {}

// Writes to the slot of the thread that runs the destructor, so the object must die on the thread
// that made it.
TCurrentRunStop::~TCurrentRunStop() { ThreadRunStop() = std::move(fPrevious); }

TTerminateFlag::operator bool() const { return ThreadRunStop().Requested(); }

// Either value lands in the flag that all copies of the run's stop share: assigning false on one
// thread also withdraws a stop its sibling threads have not polled yet.
TTerminateFlag& TTerminateFlag::operator=(bool aStop) {
  if (aStop)
    ThreadRunStop().Request();
  else
    ThreadRunStop().Clear();
  return *this;
}


// ---- TObjs ----------------------------------------------------------------------

namespace {

template <class T, class List>
T* Lookup(const List& aList, const std::string& aName) {
  return ObjAs<T>(aList.FindObject(aName));
}

// Roles, logins and users share one list, so a name alone is ambiguous: a login and a user both
// called "app" are told apart by UserType.
TRolData* FindPrincipal(const TCustomObjs::TObjList& aList, const std::string& aName, TUserType aType) {
  for (const auto& entry : aList) {
    auto* rol = ObjAs<TRolData>(entry.Obj.get());
    if (rol && rol->ObjName() == aName && rol->UserType == aType) return rol;
  }
  return nullptr;
}

}  // namespace

void TObjs::SetSourceDefinition() {
  for (TDbObj* obj : SourceDefinitionObjects()) KeepSourceDefinition(*obj);
}

// The pointers are borrowed from the model's lists, so they hold only while those entries stay in
// place.
std::vector<TDbObj*> TObjs::SourceDefinitionObjects() const {
  std::vector<TDbObj*> objects;
  objects.reserve(static_cast<std::size_t>(Viw.Count() + Prc.Count() + Trg.Count()));
  for (const TObjList* list : std::initializer_list<const TObjList*>{&Viw, &Prc, &Trg})
    for (const auto& entry : *list) objects.push_back(entry.Obj.get());
  return objects;
}

void TObjs::KeepSourceDefinition(TDbObj& aObj) {
  aObj.KeepDefinition(aObj.Def());
}

TDmnData* TObjs::GetDomain(const std::string& aDomain) const { return Lookup<TDmnData>(Dmn, aDomain); }
TTblData* TObjs::GetTable(const std::string& aName) const { return Lookup<TTblData>(Tbl, aName); }
TViwData* TObjs::GetView(const std::string& aName) const { return Lookup<TViwData>(Viw, aName); }
TPrcData* TObjs::GetProcedure(const std::string& aName) const { return Lookup<TPrcData>(Prc, aName); }
TTrgData* TObjs::GetTrigger(const std::string& aName) const { return Lookup<TTrgData>(Trg, aName); }
TGnrData* TObjs::GetGenerator(const std::string& aName) const { return Lookup<TGnrData>(Gnr, aName); }
TExcData* TObjs::GetException(const std::string& aName) const { return Lookup<TExcData>(Exc, aName); }
TIdxData* TObjs::GetIndex(const std::string& aName) const { return Lookup<TIdxData>(Idx, aName); }
TUdfData* TObjs::GetFunction(const std::string& aName) const { return Lookup<TUdfData>(Udf, aName); }
TPkgData* TObjs::GetPackage(const std::string& aName) const { return Lookup<TPkgData>(Pkg, aName); }
TCtrData* TObjs::GetConstraint(const std::string& aName) const { return Lookup<TCtrData>(Ctr, aName); }
TSchData* TObjs::GetSchema(const std::string& aName) const { return Lookup<TSchData>(Sch, aName); }
TOprData* TObjs::GetOperator(const std::string& aName) const { return Lookup<TOprData>(Opr, aName); }
TEvtData* TObjs::GetEvent(const std::string& aName) const { return Lookup<TEvtData>(Evt, aName); }

TFldData* TObjs::GetTableField(const std::string& aTable, const std::string& aField) const {
  TTblData* tbl = GetTable(aTable);
  return tbl ? tbl->Flds.FindObject(aField) : nullptr;
}

TFldData* TObjs::GetViewField(const std::string& aView, const std::string& aField) const {
  TViwData* viw = GetView(aView);
  return viw ? viw->Flds.FindObject(aField) : nullptr;
}

TFldData* TObjs::GetProcParam(const std::string& aProc, const std::string& aParam) const {
  TPrcData* prc = GetProcedure(aProc);
  if (!prc) return nullptr;
  // Parameters are searched first, so a parameter hides a return value of the same name.
  if (TFldData* param = prc->Params.FindObject(aParam)) return param;
  return prc->Returns.FindObject(aParam);
}

TRolData* TObjs::GetRole(const std::string& aName) const { return FindPrincipal(Rol, aName, TUserType::usrRol); }
TRolData* TObjs::GetLogin(const std::string& aName) const { return FindPrincipal(Rol, aName, TUserType::usrLgn); }
TRolData* TObjs::GetUser(const std::string& aName) const { return FindPrincipal(Rol, aName, TUserType::usrUsr); }

// The result refers either to aTable itself or to the name inside the paired object, so it must
// not outlive either of them; copy it when aTable is a temporary.
const std::string& TableNameInTarget(const TCustomObjs* aObjs, const std::string& aTable) {
  if (!aObjs || aObjs->CompareRole() != TCompareRoleType::crMasterRole || !aObjs->LinkedObjs()) return aTable;
  const TTblData* table = aObjs->Tbl.FindObject(aTable);
  const TDbObj* other = table ? table->RefObj() : nullptr;
  // With "ORDERS" paired to "ORDERS_NEW" the result is "ORDERS_NEW"; unpaired, or paired under a
  // name SameText finds equal, the caller's own spelling comes back.
  if (!other || SameText(other->ObjName(), table->ObjName())) return aTable;
  return other->ObjName();
}

}  // namespace qor
