// The database model base: its option objects and per-kind lists, filing and
// merging objects, the case rule of the lists, roles and derived values.
#include "qorClasses.h"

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
          &Gnr, &Rul, &Def, &Pkg, &Pbl, &Sch, &Opr, &Opc, &Cnv, &Evt, &Clt};
}

void TCustomObjs::FreeObjects() {
  // The constraint-type lists only refer to constraints of Ctr.
  for (TRefList* list : {&Prk, &Frk, &Unq, &Chk, &Ref, &Cdf}) list->Clear();
  for (TObjList* list : OwningLists()) {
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
  fIBServerOptions.IBDatabaseOptions().Clear();
  fMSSQLServerOptions.MSSQLDatabaseOptions().Clear();
  fASAServerOptions.ASADatabaseOptions().Clear();
  fTermString = ";";
  ExtractFrom = TExtractFromType::efUnknown;
  CurrentSchema.clear();
  CurrentSchemaPath.clear();
  DBDescription.clear();
}

void TCustomObjs::SetDatabaseType(TDatabaseType aValue) {
  fDatabaseType = aValue;
  // These servers compare names without case; schemas, operators, operator
  // classes, conversions and events keep the case-sensitive rule.
  bool caseSensitive = !(aValue == TDatabaseType::dbSybaseASA || aValue == TDatabaseType::dbMSSQL ||
                         aValue == TDatabaseType::dbSybaseASE);
  for (TObjList* list : {&Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Ctr, &Viw, &Rol, &Gnt, &Rul, &Def,
                         &Pkg, &Pbl, &Clt})
    list->SetCaseSensitive(caseSensitive);
  for (TRefList* list : {&Prk, &Frk, &Unq, &Chk, &Ref, &Cdf}) list->SetCaseSensitive(caseSensitive);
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
  int version = -1;
  switch (fDatabaseType) {
    case TDatabaseType::dbInterBase: version = static_cast<int>(fIBServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbSybaseASA: version = static_cast<int>(fASAServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbMySQL: version = static_cast<int>(fMySQLServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbOracle: version = static_cast<int>(fOracleServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbMSSQL: version = static_cast<int>(fMSSQLServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbPostgreSQL: version = static_cast<int>(fPGSQLServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbDB2: version = static_cast<int>(fDB2ServerOptions.SQLServerVersion); break;
    case TDatabaseType::dbSybaseASE: version = static_cast<int>(fASEServerOptions.SQLServerVersion); break;
    default: return {};
  }
  std::string name = ServerVersionName(fDatabaseType, version);
  return name.empty() ? std::string() : "Server Version (user defined): " + name;
}

}  // namespace qor
