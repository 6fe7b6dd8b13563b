// InterBase/Firebird GRANT, REVOKE, CREATE ROLE, DROP, COMMENT ON, DESCRIBE:
// read to their terminator and reported; no grants, roles or descriptions yet.
#include "qorIBParser.h"

namespace qor {

void TIbParser::ParseGrant() {
  SkipToTerminator();
  Accept(syTerminator);
}

void TIbParser::ParseRevoke() {
  Check(syRevoke);
  SkipToTerminator();
  Report(TStatType::stStatement, "", TDbObject::dboGrant, TDbOperation::odbDrop);
  SkipTerminator();
}

void TIbParser::ParseCreateRole() {
  NextCheck(syIdent);
  const std::string name = Ident;
  NextSym();
  Report(TStatType::stStatement, name, TDbObject::dboRole, TDbOperation::odbCreate);
}

void TIbParser::ParseDrop() {
  Accept(syDrop);
  TDbObject kind = TDbObject::dboUnknown;
  switch (Sy) {
    case syDomain: kind = TDbObject::dboDomain; break;
    case syExternal:
      NextCheck(syFunction);
      kind = TDbObject::dboFunction;
      break;
    case syException: kind = TDbObject::dboException; break;
    case syIndex: kind = TDbObject::dboIndex; break;
    case syProcedure: kind = TDbObject::dboProcedure; break;
    case syRole: kind = TDbObject::dboRole; break;
    case syTable: kind = TDbObject::dboTable; break;
    case syTrigger: kind = TDbObject::dboTrigger; break;
    case syView: kind = TDbObject::dboView; break;
    case syGenerator: kind = TDbObject::dboGenerator; break;
    default:
      if (IsWord("ROLE"))
        kind = TDbObject::dboRole;
      else if (IsWord("SEQUENCE"))
        kind = TDbObject::dboGenerator;
      else
        ErrMsg("Unknown DROP statement");
      break;
  }
  NextCheck(syIdent);
  const std::string name = Ident;
  NextSym();
  Report(TStatType::stStatement, name, kind, TDbOperation::odbDrop);
  Accept(syTerminator);
}

void TIbParser::ParseComment() {
  MustBe("COMMENT");
  SkipToTerminator();
}

void TIbParser::ParseDescribe() {
  NextSym();
  SkipToTerminator();
  Report(TStatType::stDescription, "", TDbObject::dboUnknown, TDbOperation::odbDescription);
}

}  // namespace qor
