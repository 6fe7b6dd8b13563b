// The InterBase/Firebird parser that callers create: frames and stores the
// bodies of views, checks, computed columns, defaults, routines and triggers.
#include "qorIBExParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorMsg.h"

namespace qor {

TIbExParser::TIbExParser(TCustomExtract* aExtractor) : TIbParser(aExtractor) { UpdateProgress = true; }

TIbExParser::~TIbExParser() = default;

// ---- messages -------------------------------------------------------------------------

void TIbExParser::ErrMsg(const std::string& aMsg) {
  if (!ParsedObj) {
    TIbParser::ErrMsg(aMsg);
    return;
  }
  std::string prefix = ParsedObj->ObjName() + ": ";
  if (dynamic_cast<TPrcData*>(ParsedObj)) {
    prefix = "Procedure " + prefix;
  } else if (dynamic_cast<TTrgData*>(ParsedObj)) {
    prefix = "Trigger " + prefix;
  } else if (dynamic_cast<TViwData*>(ParsedObj)) {
    prefix = "View " + prefix;
  } else if (dynamic_cast<TIdxData*>(ParsedObj)) {
    prefix = "Index " + prefix;
  } else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj); ctr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = "Check-constraint " + prefix;
  } else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld && !fld->Body().empty()) {
    prefix = "Field " + fld->OwnName + "/" + prefix;
  }
  const std::string text = prefix + aMsg;
  if (!fMsgMngr->IsErr()) DoErrorMessage(text + GetScriptInfo());
  const std::int32_t column = PosX() < 1 ? 1 : PosX();
  if (!ScriptFileName().empty())
    fMsgMngr->AddScriptMsg(text, ScriptFileName(), column, PosY(), TMsgType::mt_Err);
  else
    fMsgMngr->AddObjMsg(text, ParsedObj, column, PosY(), TMsgType::mt_Err);
}

// ---- stored texts ------------------------------------------------------------------------

void TIbExParser::ParseObjBody(TDbObj* aObj) {
  if (!aObj) {
    ErrMsg("Expression / body parsing not implemented.");
    return;
  }
  std::string text;
  auto* domain = dynamic_cast<TDmnData*>(aObj);
  auto* ctr = dynamic_cast<TCtrData*>(aObj);
  if (dynamic_cast<TPrcData*>(aObj) || dynamic_cast<TTrgData*>(aObj) || dynamic_cast<TViwData*>(aObj) ||
      dynamic_cast<TIdxData*>(aObj) || dynamic_cast<TFldData*>(aObj)) {
    text = aObj->Body();
  } else if (domain) {
    if (domain->fData) text = domain->fData->CheckDef;
  } else if (ctr && ctr->ctType() == TConstraintType::ctCheck) {
    text = ctr->Body();
  } else {
    ErrMsg("Body parsing for DB-Obj: (" + aObj->ClassName() + ") not implemented.");
    return;
  }
  auto parse = [this, aObj](const std::string& aText) {
    SetTermStr("^");
    SetBuffer(aText);
    NextSym();
    ParseObjTxt(aObj);
  };
  if (!text.empty()) parse(text);
  if (domain && domain->fData && !domain->fData->DefValue().empty()) parse(domain->fData->DefValue());
}

void TIbExParser::ParseObjTxt(TDbObj* aObj) {
  LocalVariables.clear();
  ParsedObj = aObj;
  if (dynamic_cast<TTrgData*>(aObj) || dynamic_cast<TPkgData*>(aObj)) {
    if (Sy == syAs) NextSym();
    ReadBlock();
  } else if (dynamic_cast<TPrcData*>(aObj)) {
    ReadBlock();
  } else if (dynamic_cast<TViwData*>(aObj)) {
    ReadQuery();
  } else if (dynamic_cast<TFldData*>(aObj) || dynamic_cast<TIdxData*>(aObj) || dynamic_cast<TCtrData*>(aObj)) {
    // Bare column names of the expression belong to the owning table.
    std::string owner;
    if (auto* fld = dynamic_cast<TFldData*>(aObj))
      owner = fld->OwnName;
    else if (auto* idx = dynamic_cast<TIdxData*>(aObj))
      owner = idx->TblName;
    else
      owner = static_cast<TCtrData*>(aObj)->TblName();
    TParseContext* scope = PushContext();
    scope->AddTable(owner, "");
    scope->SecondPass = true;
    Accept(syLParen);
    ReadExpression();
    Accept(syRParen);
    PopContext();
  } else if (dynamic_cast<TDmnData*>(aObj)) {
    ReadExpression();
  }
  ParsedObj = nullptr;
  LocalVariables.clear();
}

// ---- bodies inside the script ----------------------------------------------------------------

void TIbExParser::ReadBody(TDbObj* aObj, std::int32_t aStart) {
  std::int32_t start = aStart >= 0 ? aStart : CurCharPos();
  // The current symbol still belongs to the statement's header, except for
  // a computed column, which is called on its "(".
  if (!dynamic_cast<TFldData*>(aObj)) NextSym();
  auto* package = dynamic_cast<TPkgData*>(aObj);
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
  if (Sy != syLParen) return TIbParser::ReadDefault(aObj);
  const std::int32_t start = SyBegPos;
  NextSym();
  ReadExpression();
  const std::string text = CopyText(start, SyBegPos + 1 - start);
  Accept(syRParen);
  return text;
}

// ---- framing ------------------------------------------------------------------------------------

void TIbExParser::ReadExpression() {
  int depth = 0;
  while (!AtBodyEnd() && !(Sy == sySemicolon && depth == 0)) {
    if (Sy == syLParen) {
      ++depth;
    } else if (Sy == syRParen) {
      if (depth == 0) break;
      --depth;
    } else if (Sy == syComma && depth == 0) {
      break;
    }
    NextSym();
  }
}

void TIbExParser::ReadQuery() {
  int depth = 0;
  while (!AtBodyEnd() && !(Sy == sySemicolon && depth == 0)) {
    if (Sy == syLParen)
      ++depth;
    else if (Sy == syRParen && depth > 0)
      --depth;
    NextSym();
  }
}

void TIbExParser::ReadBlock() {
  int blocks = 0;
  while (!AtBodyEnd()) {
    if (Sy == syBegin) {
      ++blocks;
    } else if (Sy == syEnd) {
      if (blocks > 0 && --blocks == 0) {
        NextSym();
        return;
      }
    } else if (blocks > 0 && IsSymOrWord(syCase, "CASE")) {
      ++blocks;  // CASE ... END inside the block
    }
    NextSym();
  }
}

}  // namespace qor
