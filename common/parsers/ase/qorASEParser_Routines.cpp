// Sybase ASE indexes, views, procedures, functions and triggers. Their
// readers are not built yet: each statement is passed over to the end of
// its batch with a warning. A view is read as far as its query, so that a
// statement after it in the same batch, which the server refuses, is
// refused here as well.
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

void TASEParser::ParseCreateIndex(bool, bool) {
  stDbObj = TDbObject::dboIndex;
  stDbOper = TDbOperation::odbCreate;
  PassOver("CREATE INDEX");
}

void TASEParser::ParseCreateView() {
  CheckAloneInBatch("CREATE VIEW");
  Accept(syView);
  ReadQualifiedName();
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboView;
  stDbOper = TDbOperation::odbCreate;
  if (Sy == syLParen) ParseColumnList(nullptr);
  Accept(syAs);
  ParseSelect(nullptr);
  if (Sy == syWith) {
    NextCheck(syCheck);
    NextSym();
    MustBe("OPTION");
    NextSym();
  }
  if (Sy != syTerminator && Sy != syEOF) ErrMsg("'CREATE VIEW' must be the only statement in the batch.");
  PassOver("CREATE VIEW " + stObjName);
}

void TASEParser::ParseCreateProc(bool aAlter, bool aFunc) {
  CheckAloneInBatch(std::string(aAlter ? "ALTER " : "CREATE ") + (aFunc ? "FUNCTION" : "PROCEDURE"));
  stDbObj = TDbObject::dboProcedure;
  stDbOper = aAlter ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  PassOver(aFunc ? "CREATE FUNCTION" : "CREATE PROCEDURE");
}

void TASEParser::ParseCreateTrigger(bool aAlter) {
  CheckAloneInBatch(aAlter ? "ALTER TRIGGER" : "CREATE TRIGGER");
  stDbObj = TDbObject::dboTrigger;
  stDbOper = TDbOperation::odbCreate;
  PassOver("CREATE TRIGGER");
}

}  // namespace qor
