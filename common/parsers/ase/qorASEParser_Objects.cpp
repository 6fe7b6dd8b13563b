// Sybase ASE rules, defaults, user types, logins, users, roles, grants and
// procedure calls. Their readers are not built yet: a rule or default is
// checked as far as its expression, a procedure call as far as its
// arguments, and each is passed over with a warning.
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

namespace {

// What a warning calls a statement passed over.
std::string ASEStatementWords(const std::string& aFirst, const std::string& aName) {
  return aName.empty() ? aFirst : aFirst + " " + aName;
}

}  // namespace

void TASEParser::ParseCreateRule() {
  CheckAloneInBatch("CREATE RULE");
  Accept(syRule);
  ReadQualifiedName();
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboRule;
  stDbOper = TDbOperation::odbCreate;
  Accept(syAs);
  ParseExpr(nullptr);
  if (Sy != syTerminator && Sy != syEOF) ErrMsg("'CREATE RULE' must be the only statement in the batch.");
  PassOver(ASEStatementWords("CREATE RULE", stObjName));
}

void TASEParser::ParseCreateDefault() {
  CheckAloneInBatch("CREATE DEFAULT");
  Accept(syDefault);
  ReadQualifiedName();
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboDefault;
  stDbOper = TDbOperation::odbCreate;
  Accept(syAs);
  ParseExpr(nullptr);
  if (Sy != syTerminator && Sy != syEOF) ErrMsg("'CREATE DEFAULT' must be the only statement in the batch.");
  PassOver(ASEStatementWords("CREATE DEFAULT", stObjName));
}

void TASEParser::ParseCreateRole() { PassOver("CREATE ROLE"); }

void TASEParser::ParseCreateLogin() { PassOver("CREATE LOGIN"); }

void TASEParser::ParseCreateUser() { PassOver("CREATE USER"); }

void TASEParser::ParseGrant() {
  const std::string what = SymbolName(Sy);
  stDbObj = TDbObject::dboGrant;
  stDbOper = Sy == syRevoke ? TDbOperation::odbDrop : TDbOperation::odbCreate;
  PassOver(what);
}

void TASEParser::ParseExecute(TDbObj* aObj) {
  Accept(syExec);
  if (Sy == syLParen) {
    // EXEC ('...'): dynamic SQL.
    PassOver("EXEC of a text");
    return;
  }
  if (Sy == syIdent && !Ident.empty() && Ident[0] == '@') {
    // EXEC @status = procedure.
    TParseContext saved(this);
    NextSym();
    if (Sy == syEqual)
      NextSym();
    else
      saved.GotoContext();
  }
  if (Sy != syIdent) {
    ErrMsg("Missing: procedure name (" + SymbolName(Sy) + ")");
    NextSym();
    return;
  }
  ReadQualifiedName();
  (void)aObj;
  ParseProcedureCall(IdentObjName);
}

void TASEParser::ParseProcedureCall(const std::string& aName) {
  // The arguments: values, names or variables, each perhaps after
  // "@parameter =" and before OUTPUT, separated by commas.
  auto value = [this] {
    if (Sy == syMinus || Sy == syPlus) NextSym();
    switch (Sy) {
      case syIdent: ReadQualifiedName(); return true;
      case syStringValue: case syIntegerValue: case syFloatValue: case syNull: case syDefault:
        NextSym();
        return true;
      default:
        return false;
    }
  };
  bool first = true;
  for (;;) {
    if (Sy == syIdent && !Ident.empty() && Ident[0] == '@') {
      TParseContext saved(this);
      NextSym();
      if (Sy == syEqual)
        NextSym();
      else
        saved.GotoContext();
    }
    if (!value()) {
      // A call without arguments; any other symbol after a comma is none.
      if (!first) ErrMsg("Missing: argument of " + aName + " (" + SymbolName(Sy) + ")");
      break;
    }
    if (IsWord("OUTPUT") || IsWord("OUT")) NextSym();
    first = false;
    if (Sy != syComma) break;
    NextSym();
  }
  WrnMsg("Procedure call " + aName + " is not read yet: what it makes or changes is not in the model");
}

}  // namespace qor
