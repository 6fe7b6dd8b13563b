// InterBase/Firebird routines, packages, triggers, EXECUTE BLOCK and external
// functions: each is passed over to its terminator and reported (no objects yet).
#include "qorCompObj.h"
#include "qorIBParser.h"

namespace qor {

void TIbParser::ParseProcedure(bool aFunction, TDbObj* aPackage, bool aLocal) {
  Check(aFunction ? syFunction : syProcedure);
  NextCheck(syIdent);
  const std::string name = Sy == syIdent ? Ident : std::string();
  const TDbOperation operation =
      !aPackage && Objs && Objs->GetProcedure(name) ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  DoLogNextLine((aFunction ? "Function: " : "Procedure: ") + name);
  NextSym();
  SkipRoutineText();
  if (!aLocal) Report(TStatType::stStatement, name, TDbObject::dboProcedure, operation);
  if (Sy == sySemicolon) NextSym();
  SkipTerminator();
}

void TIbParser::ParsePackage() {
  MustBe("PACKAGE");
  NextSym();
  if (IsWord("BODY")) NextSym();
  Check(syIdent);
  const std::string name = Ident;
  const TDbOperation operation =
      Objs && Objs->GetPackage(name) ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  NextSym();
  SkipRoutineText();
  Report(TStatType::stStatement, name, TDbObject::dboPackage, operation);
  SkipTerminator();
}

void TIbParser::ParseExecuteBlock() {
  MustBe("BLOCK");
  NextSym();
  SkipRoutineText();
  Report(TStatType::stExecuteBlock, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
  SkipTerminator();
}

void TIbParser::ParseTrigger(bool aAlterForm) {
  Check(syTrigger);
  NextCheck(syIdent);
  const std::string name = Ident;
  const TDbOperation operation =
      aAlterForm && Objs && Objs->GetTrigger(name) ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  NextSym();
  DoLogNextLine("Trigger: " + name);
  SkipRoutineText();
  Report(TStatType::stStatement, name, TDbObject::dboTrigger, operation);
  Accept(syTerminator);
}

void TIbParser::ParseExternalFunction() {
  NextCheck(syIdent);
  const std::string name = Ident;
  SkipToTerminator();
  DoLogNextLine("External function: " + name);
  Report(TStatType::stStatement, name, TDbObject::dboFunction, TDbOperation::odbCreate);
  Accept(syTerminator);
}

void TIbParser::ReadQualifiedIdent() {
  fPkgIdent.clear();
  fObjIdent.clear();
  fFldIdent.clear();
  Check(syIdent);
  fObjIdent = Ident;
  NextSym();
  if (Sy == syPeriod) {
    NextSym();
    Check(syIdent);
    fPkgIdent = fObjIdent;
    fObjIdent = Ident;
    NextSym();
  }
}

}  // namespace qor
