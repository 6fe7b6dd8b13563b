// Packages of stored routines (Firebird 3, Oracle): header and body texts,
// and the passes that drop, re-create and create them.
#include "model/kinds/qorComp_Pkg.h"

#include "model/objects/qorCompObj.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"

namespace qor {

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocPkg) { SetObjType(TDbObject::dboPackage); }

bool TPkgData::FirebirdForm() const {
  const TCustomObjs* objs = Objs();
  // Only Firebird has packages in the InterBase family, and isql takes no
  // other form, whatever server version a script side is set to.
  return objs && objs->DatabaseType() == TDatabaseType::dbInterBase;
}

// Package names are written as stored, unless they cannot stand bare.
std::string TPkgData::HeaderDef() const {
  if (FirebirdForm()) return "CREATE OR ALTER PACKAGE " + StoredIdent(ObjName()) + "\r\n    AS\r\n" + HeaderBody;
  return "CREATE OR REPLACE PACKAGE " + StoredIdent(ObjName()) + "\r\n" + HeaderBody;
}

std::string TPkgData::BodyDef() const {
  if (FirebirdForm()) return "RECREATE PACKAGE BODY " + StoredIdent(ObjName()) + "\r\n    AS\r\n" + Body();
  return "CREATE OR REPLACE PACKAGE BODY " + StoredIdent(ObjName()) + "\r\n" + Body();
}

std::string TPkgData::Def() const {
  std::string s = HeaderDef();
  if (!Body().empty())
    s += std::string("\r\n") + (FirebirdForm() ? "^" : "/") + "\r\n\r\n" + BodyDef();
  return s;
}

std::string TPkgData::DropDef() const { return "DROP PACKAGE " + StoredIdent(ObjName()); }

// ---- passes --------------------------------------------------------------------

namespace {

// The namesake of a package in the other model: its counterpart, else the
// package filed there under its name.
TPkgData* OtherPackage(const TPkgData& aPkg, const TCustomObjs& aOther) {
  if (auto* ref = ObjAs<TPkgData>(aPkg.RefObj())) return ref;
  return aOther.Pkg.FindObject(aPkg.ObjName());
}

void AddPackageText(TCustomSQLExec& aExec, const std::string& aText, const TPkgData& aPkg, TDbOperation aOperation) {
  aExec.Add(aText, TStatType::stPackage, aPkg.ObjName(), TDbObject::dboPackage, aOperation);
}

}  // namespace

void DropPackages(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& target = *s.TObjs();
  TPassHeader header(exec, "/* Drop package... */");
  for (int i = 0; i < target.Pkg.Count(); ++i) {
    auto* pkg = target.Pkg[i];
    if (!pkg || pkg->CompExclude || OtherPackage(*pkg, *s.MObjs()) || !pkg->ObjCreated()) continue;
    header.Write();
    pkg->DropDependDef();
  }
  header.Close();
}

// A changed package is written again in the dialect's create-or-replace
// form: a changed header with the body after it (a new header invalidates
// the old body), a changed body alone; a body the master no longer has is
// dropped.
void AlterPackages(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& master = *s.MObjs();
  TPassHeader header(exec, "/* Alter package... */");
  for (int i = 0; i < master.Pkg.Count(); ++i) {
    auto* pkg = master.Pkg[i];
    TPkgData* old = pkg ? OtherPackage(*pkg, *s.TObjs()) : nullptr;
    if (!old) continue;
    const bool headerChanged = pkg->HeaderBody != old->HeaderBody;
    const bool bodyChanged = pkg->Body() != old->Body();
    if (!headerChanged && !bodyChanged) continue;
    header.Write();
    // The old body goes first, so the header never meets a body it no
    // longer declares.
    if (pkg->Body().empty() && !old->Body().empty())
      exec.Add("DROP PACKAGE BODY " + pkg->StoredIdent(pkg->ObjName()), TStatType::stStatement, pkg->ObjName(), TDbObject::dboPackage,
               TDbOperation::odbDrop);
    if (headerChanged) AddPackageText(exec, pkg->HeaderDef(), *pkg, TDbOperation::odbAlter);
    if (!pkg->Body().empty()) AddPackageText(exec, pkg->BodyDef(), *pkg, TDbOperation::odbAlter);
  }
  header.Close();
}

void CreatePackages(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& master = *s.MObjs();
  TPassHeader header(exec, "/* Create package... */");
  for (int i = 0; i < master.Pkg.Count(); ++i) {
    auto* pkg = master.Pkg[i];
    if (!pkg || OtherPackage(*pkg, *s.TObjs())) continue;
    header.Write();
    AddPackageText(exec, pkg->HeaderDef(), *pkg, TDbOperation::odbCreate);
    if (!pkg->Body().empty()) AddPackageText(exec, pkg->BodyDef(), *pkg, TDbOperation::odbCreate);
  }
  header.Close();
}

}  // namespace qor
