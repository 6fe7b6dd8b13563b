// The InterBase/Firebird body reader's entry points: stored texts, bodies inside
// a script, defaults, messages that name the object read, and body framing.
#include "parsers/ib/qorIBExParser.h"

#include <algorithm>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsg.h"

namespace qor {

TIbExParser::TIbExParser(TCustomExtract* aExtractor) : TIbParser(aExtractor) { UpdateProgress = true; }

TIbExParser::~TIbExParser() = default;

bool TIbExParser::VersionIs(std::initializer_list<TIBSQLServerVersionType> aVersions) const {
  const TIBSQLServerVersionType v = GrammarVersion();
  return std::find(aVersions.begin(), aVersions.end(), v) != aVersions.end();
}

// ---- messages ---------------------------------------------------------------------------

void TIbExParser::ErrMsg(const std::string& aMsg) {
  if (!ParsedObj) {
    TIbParser::ErrMsg(aMsg);
    return;
  }
  std::string prefix = ParsedObj->ObjName() + ": ";
  if (ObjAs<TPrcData>(ParsedObj)) {
    prefix = "Procedure " + prefix;
  } else if (ObjAs<TTrgData>(ParsedObj)) {
    prefix = "Trigger " + prefix;
  } else if (ObjAs<TViwData>(ParsedObj)) {
    prefix = "View " + prefix;
  } else if (ObjAs<TIdxData>(ParsedObj)) {
    prefix = "Index " + prefix;
  } else if (auto* ctr = ObjAs<TCtrData>(ParsedObj); ctr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = "Check-constraint " + prefix;
  } else if (auto* fld = ObjAs<TFldData>(ParsedObj); fld && !fld->Body().empty()) {
    prefix = "Field " + fld->OwnName + "/" + prefix;
  }
  const std::string text = prefix + aMsg;
  if (!fMsgMngr->IsErr()) DoErrorMessage(text + GetScriptInfo());
  const std::int32_t column = PosX() < 1 ? 1 : PosX();
  // A message keeps a plain pointer to its object: only an object of the
  // model, whose stored text ParseObjBody reads, lives long enough. A local
  // routine or an EXECUTE BLOCK read inside it is a scratch object, so its
  // messages go to the model's object whose text holds it; a body read from
  // a script without a file name may belong to an object the model never
  // takes, so its messages stand without object.
  if (!ScriptFileName().empty())
    fMsgMngr->AddScriptMsg(text, ScriptFileName(), column, PosY(), TMsgType::mt_Err);
  else
    fMsgMngr->AddObjMsg(text, fStoredObj, column, PosY(), TMsgType::mt_Err);
}

bool TIbExParser::Expect(std::uint8_t aSy) {
  if (!Check(aSy)) return false;
  NextSym();
  return true;
}

// ---- stored texts -----------------------------------------------------------------------------

void TIbExParser::ParseObjBody(TDbObj* aObj) {
  if (!aObj) {
    ErrMsg("Expression / body parsing not implemented.");
    return;
  }
  std::string text;
  auto* domain = ObjAs<TDmnData>(aObj);
  auto* ctr = ObjAs<TCtrData>(aObj);
  if (ObjAs<TPrcData>(aObj) || ObjAs<TTrgData>(aObj) || ObjAs<TViwData>(aObj) ||
      ObjAs<TIdxData>(aObj) || ObjAs<TFldData>(aObj)) {
    text = aObj->Body();
  } else if (domain) {
    if (domain->fData) text = domain->fData->CheckDef();
  } else if (ctr && ctr->ctType() == TConstraintType::ctCheck) {
    text = ctr->Body();
  } else {
    ErrMsg("Body parsing for DB-Obj: (" + aObj->ClassName() + ") not implemented.");
    return;
  }
  // A stored text holds no "^": with it as the terminator every ";" of the
  // text is an ordinary symbol. The caller's terminator comes back afterwards,
  // so a script read after this call is still split where its author said.
  const std::string savedTerm = TermStr();
  TDbObj* const outerStored = fStoredObj;
  fStoredObj = aObj;
  auto parse = [this, aObj](const std::string& aText) {
    SetTermStr("^");
    SetBuffer(aText);
    // An invalid character at the very start is an error of this text too.
    TDbObj* const outerObj = ParsedObj;
    ParsedObj = aObj;
    NextSym();
    ParseObjTxt(aObj);
    ParsedObj = outerObj;
  };
  if (!text.empty()) parse(text);
  if (domain && domain->fData && !domain->fData->DefValue().empty()) parse(domain->fData->DefValue());
  fStoredObj = outerStored;
  SetTermStr(savedTerm);
}

void TIbExParser::ParseObjTxt(TDbObj* aObj) {
  // A local routine, a package member or an EXECUTE BLOCK is read while the
  // text around it is being read: the enclosing object and its variables
  // come back afterwards.
  TDbObj* const outerObj = ParsedObj;
  std::vector<std::string> outerVariables;
  outerVariables.swap(LocalVariables);
  ParsedObj = aObj;
  // What such an inner routine uses, the object whose text holds it uses:
  // the routine itself is a scratch object that the model never keeps, and
  // the enclosing object can only be created once those objects exist.
  TDbObj* const outerDependent = fDependent;
  TDbObj* const dependent = outerDependent ? outerDependent : aObj;
  fDependent = dependent;
  const std::int32_t scopes = ParseCtxSize();
  {
    TNesting nesting(*this);
    if (!nesting.Ok()) {
      // Nothing more is read of a text nested this deep.
    } else if (ObjAs<TTrgData>(aObj)) {
      if (Sy == syAs) NextSym();
      ParseDeclarations(dependent);
      ParseBlock(dependent);
    } else if (ObjAs<TPrcData>(aObj)) {
      ParseDeclarations(dependent);
      ParseBlock(dependent);
    } else if (ObjAs<TPkgData>(aObj)) {
      if (Sy == syAs) NextSym();
      // The members are routines of this package.
      ParseBlock(aObj, true);
    } else if (ObjAs<TViwData>(aObj)) {
      ParseQueryExpr(dependent);
    } else if (ObjAs<TFldData>(aObj) || ObjAs<TIdxData>(aObj) || ObjAs<TCtrData>(aObj)) {
      // Bare column names of the expression belong to the owning table.
      std::string owner;
      if (auto* fld = ObjAs<TFldData>(aObj))
        owner = fld->OwnName;
      else if (auto* idx = ObjAs<TIdxData>(aObj))
        owner = idx->TblName;
      else
        owner = static_cast<TCtrData*>(aObj)->TblName();
      TParseContext* scope = PushContext();
      scope->AddTable(owner, "");
      scope->SecondPass = true;
      Expect(syLParen);
      ParseExpression(dependent);
      Expect(syRParen);
      PopContext();
    } else if (ObjAs<TDmnData>(aObj)) {
      ParseExpression(dependent);
    }
  }
  // Every reader pops what it pushed; this keeps the stack balanced should
  // one of them have been cut short.
  while (ParseCtxSize() > scopes) PopContext();
  fDependent = outerDependent;
  ParsedObj = outerObj;
  LocalVariables.swap(outerVariables);
}

// ---- bodies inside the script ---------------------------------------------------------------

void TIbExParser::ReadBody(TDbObj* aObj, std::int32_t aStart) {
  std::int32_t start = aStart >= 0 ? aStart : CurCharPos();
  // The current symbol still belongs to the statement's header, except for
  // a computed column, which is called on its "(".
  if (!ObjAs<TFldData>(aObj)) NextSym();
  auto* package = ObjAs<TPkgData>(aObj);
  if (package) start = SyBegPos;
  // Inside the body a ";" is an ordinary symbol, not the end of the statement.
  const std::string saved = TermStr();
  if (saved == ";") SetTermStr("^");
  ParseObjTxt(aObj);
  SetTermStr(saved);
  if (Sy == sySemicolon) Sy = syTerminator;
  const std::string text = TextFrom(start);
  if (package && !package->ParseBody)
    package->HeaderBody = text;
  else if (aObj)
    aObj->SetBody(text);
}

std::string TIbExParser::ReadDefault(TDbObj* aObj) {
  const bool variable = fReadingVariable;
  if (Sy != syLParen && !variable) return TIbParser::ReadDefault(aObj);
  // The value of a variable may use further variables, casts, anything an
  // expression holds; its own type is read by then.
  fReadingVariable = false;
  const std::int32_t start = SyBegPos;
  std::string text;
  if (variable) {
    // The value belongs to the body being read, not to the scratch column
    // that took the variable's type.
    ParseExpression(fDependent ? fDependent : aObj);
    text = TextFrom(start);
  } else {
    NextSym();
    ParseExpression(aObj);
    text = CopyText(start, SyBegPos + 1 - start);
    Expect(syRParen);
  }
  fReadingVariable = variable;
  return text;
}

}  // namespace qor
