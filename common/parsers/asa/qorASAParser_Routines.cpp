// Sybase ASA procedures, functions, triggers (Watcom-SQL and Transact-SQL
// forms) and views, their bodies captured as text, and the re-reading of
// stored object texts.
#include "parsers/asa/qorASAParser.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

// A body's text as the model keeps it: a ";" after its last END dropped,
// CR LF line breaks, no blanks around.
std::string BodyOf(const std::string& aText) {
  std::string text = Trim(aText);
  if (!text.empty() && text.back() == ';') text = Trim(NormalizeLineBreaks(text.substr(0, text.size() - 1)));
  return NormalizeLineBreaks(text);
}

}  // namespace

// ---- bodies ------------------------------------------------------------------------

bool TASAParser::AtGoLine(std::int32_t aPos) const {
  if (UpperCase(CopyText(aPos, 4)) != "\r\nGO") return false;
  // As for the scanner: GOTO, GO_x or GO; on a line of its own are no GO line.
  const std::string after = CopyText(aPos + 4, 1);
  return after.empty() || after == " " || after == "\t" || after == "\r" || after == "\n";
}

std::string TASAParser::ReadBodyText() {
  std::string text;
  while (!AtEnd() && ix <= BufLength() && !AtGoLine(ix)) {
    NextCh();
    if (ch != 0) AppendUtf8(text, ch);
  }
  // The current character becomes the CR of the GO line, which the caller's
  // next symbol reads as the terminator.
  NextCh();
  return text;
}

std::string TASAParser::ReadBodyFromSymbol() {
  // The body opens with the current symbol (BEGIN, mostly): its text starts
  // at the symbol's first character, whatever word that is.
  std::int32_t start = SyBegPos;
  if (Sy == syIdent || (Sy >= syFirstResWord && !Ident.empty()))
    start = (AtEnd() ? BufLength() + 1 : ix - 1) - static_cast<std::int32_t>(Utf8Length(Ident));
  if (Sy == syEOF && AtEnd()) return {};
  if (AtEnd()) return CopyText(start, BufLength() + 1 - start);
  if (AtGoLine(ix - 1)) {
    // The opening word stands alone before the GO line.
    std::string text = CopyText(start, ix - 1 - start);
    return text;
  }
  std::string text = CopyText(start, ix - start);
  return text + ReadBodyText();
}

// ---- procedures and functions -------------------------------------------------------------

void TASAParser::ParseProcedure(TPrcData* aPrc, bool aIsProc, bool aLookUp) {
  ReadObjName(TDbObject::dboUnknown);
  stObjName = IdentObjName;
  const std::string owner = IdentUsrName;
  TPrcData* prc = aPrc;
  if (aLookUp && Objs) prc = Objs->GetProcedure(ASAFullName(owner, IdentObjName));
  std::unique_ptr<TPrcData> created;
  if (!prc) {
    created = std::make_unique<TPrcData>(Objs);
    prc = created.get();
  }
  prc->Func = !aIsProc;
  prc->SetObjName(IdentObjName);
  if (!owner.empty()) prc->SetOwnUser(owner);
  if (prc->OwnUser().empty()) prc->SetOwnUser(std::string(DialectTraits(fDatabaseType).DefaultSchema));
  prc->SetSchema(prc->OwnUser());
  if (IsWord("REPLICATE")) {
    NextSym();
    if (Sy != syOn && Sy != syOff) ErrMsg("Must be: ON / OFF");
    NextSym();
  } else if (Sy == sySet) {
    NextSym();
    MustBe("HIDDEN");
    NextSym();
  } else {
    prc->ClearParams();
    const bool transact = AtTransactParams();
    if (transact)
      ReadTransactParams(prc);
    else
      ReadParams(prc);
    // Routine attributes between the header and the body.
    for (;;) {
      if (Sy == syOn && IsWordAhead("EXCEPTION")) {
        NextSym();
        NextSym();
        MustBe("RESUME");
        NextSym();
      } else if (IsWord("NOT") || Sy == syNot) {
        NextSym();
        if (IsWord("DETERMINISTIC")) NextSym();
      } else if (IsWord("DETERMINISTIC")) {
        NextSym();
      } else {
        break;
      }
    }
    if (Sy == syWith && IsWordAhead("RECOMPILE")) {
      NextSym();
      NextSym();
    }
    // AS before the body marks the Transact-SQL form: the body is the text
    // after it, whatever word opens it (a bare SELECT, a DECLARE, BEGIN).
    if (Sy == syAs) {
      prc->ASADialect = TASASQLDialect::asaTransactSQL;
      prc->SetBody(BodyOf(ReadBodyText()));
    } else {
      prc->ASADialect = transact ? TASASQLDialect::asaTransactSQL : TASASQLDialect::asaSybaseSQL;
      prc->SetBody(BodyOf(ReadBodyFromSymbol()));
    }
    NextSym();
  }
  DoLogNextLine(std::string(aIsProc ? "Procedure: " : "Function: ") + ASAFullName(prc->OwnUser(), prc->ObjName()));
  if (created) {
    if (Objs)
      Objs->AddObj(std::unique_ptr<TDbObj>(created.release()));
  }
}

void TASAParser::ReadParams(TPrcData* aPrc) {
  if (Sy == syLParen) {
    NextSym();
    while (Sy != syRParen && !(Sy == syEOF && AtEnd())) {
      TParamInOutType direction = TParamInOutType::ioUnknown;
      if (Sy == syIn) {
        direction = TParamInOutType::ioIn;
        NextSym();
      } else if (Sy == syOut) {
        direction = TParamInOutType::ioOut;
        NextSym();
      } else if (Sy == syInOut) {
        direction = TParamInOutType::ioInout;
        NextSym();
      }
      std::unique_ptr<TFldData> param = ReadColumn(aPrc);
      param->InOut = direction;
      if (Sy == syEqual) {
        NextSym();
        param->SetDefValue(ReadDefault());
      }
      AddParam(aPrc, std::move(param));
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  }
  ReadReturns(aPrc);
  if (IsWord("RESULT")) {
    NextCheck(syLParen);
    do {
      NextSym();
      std::unique_ptr<TFldData> column = ReadColumn(aPrc);
      const std::string name = column->ObjName();
      if (aPrc->Returns.IndexOf(name) < 0) aPrc->Returns.Add(name, std::move(column));
    } while (Sy == syComma);
    Accept(syRParen);
  } else if (IsWord("NO")) {
    // NO RESULT SET
    NextSym();
    if (IsWord("RESULT")) NextSym();
    if (Sy == sySet) NextSym();
  }
}

void TASAParser::AddParam(TPrcData* aPrc, std::unique_ptr<TFldData> aParam) {
  const std::string name = aParam->ObjName();
  if (aPrc->Params.IndexOf(name) >= 0)
    ErrMsg("Duplicate parameter name: " + name);
  else
    aPrc->Params.Add(name, std::move(aParam));
}

void TASAParser::ReadReturns(TPrcData* aPrc) {
  if (!IsWord("RETURNS")) return;
  NextSym();
  auto ret = std::make_unique<TFldData>(Objs, aPrc);
  ret->OwnObj = aPrc;
  ReadDataType(ret.get());
  aPrc->Returns.Add("", std::move(ret));
}

bool TASAParser::IsTransactParam() const { return Sy == syIdent && !Ident.empty() && Ident[0] == '@'; }

bool TASAParser::AtTransactParams() {
  if (IsTransactParam()) return true;
  if (Sy != syLParen) return false;
  TParseContext saved(this);
  NextSym();
  const bool found = IsTransactParam();
  saved.GotoContext();
  return found;
}

void TASAParser::ReadTransactParams(TPrcData* aPrc) {
  // @name type [= default] [OUTPUT], the list in parentheses or not; a
  // function's RETURNS follows it.
  const bool parens = Sy == syLParen;
  if (parens) NextSym();
  while (IsTransactParam()) {
    std::unique_ptr<TFldData> param = ReadColumn(aPrc);
    if (Sy == syEqual) {
      NextSym();
      param->SetDefValue(ReadDefault());
    }
    if (Sy == syOut || IsWord("OUTPUT")) {
      param->InOut = TParamInOutType::ioOut;
      NextSym();
    }
    AddParam(aPrc, std::move(param));
    if (Sy != syComma) break;
    NextSym();
  }
  if (parens) Accept(syRParen);
  ReadReturns(aPrc);
}

bool TASAParser::IsWordAhead(std::string_view aWord) {
  // The word after the current symbol, read without moving.
  TParseContext saved(this);
  NextSym();
  const bool found = IsWord(aWord);
  saved.GotoContext();
  return found;
}

// ---- triggers ------------------------------------------------------------------------------

const TTriggerEventWords TASAParser::kTSQLTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {syInsert};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.Separator = {syComma};
  return w;
}();

const TTriggerEventWords TASAParser::kTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {syInsert};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.Of = {syOf};
  w.Separator = {syComma};
  w.UnknownMsg = "Must be: INSERT / UPDATE / DELETE";
  return w;
}();

void TASAParser::ParseTrigger(TTrgData* aTrg) {
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = aTrg;
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    trg = created.get();
  }
  AssignObjName(trg);
  if (Sy == syOn) {
    // Transact-SQL form: ON table FOR events AS body.
    trg->ASADialect = TASASQLDialect::asaTransactSQL;
    NextSym();
    ReadObjName(TDbObject::dboUnknown);
    trg->SetOwnUser(IdentUsrName.empty() ? std::string(DialectTraits(fDatabaseType).DefaultSchema) : IdentUsrName);
    trg->SetOwnName(IdentObjName);
    Accept(syFor);
    ReadTriggerEvents(trg->InsUpdDel, kTSQLTriggerEventWords);
    Check(syAs);
    trg->SetBody(BodyOf(ReadBodyText()));
  } else {
    if (IsWord("BEFORE"))
      trg->BefAft = TBefAftType::baBefore;
    else if (IsWord("AFTER"))
      trg->BefAft = TBefAftType::baAfter;
    else if (IsWord("RESOLVE"))
      trg->BefAft = TBefAftType::baResolve;
    else
      ErrMsg("Must be: BEFORE / AFTER / RESOLVE");
    NextSym();
    // UPDATE OF columns ends where a "," is followed by the next event.
    ReadTriggerEvents(trg->InsUpdDel, kTriggerEventWords, [this, trg] {
      trg->Flds.Clear();
      do {
        NextSym();
        ReadObjName(TDbObject::dboUnknown);
        if (trg->Flds.IndexOf(IdentObjName) < 0) trg->Flds.Add(IdentObjName, nullptr);
      } while (Sy == syComma && !IsEventAhead());
    });
    if (Sy == syOrder) {
      NextCheck(syIntegerValue);
      trg->Position = IntVal;
      NextSym();
    }
    Accept(syOn);
    std::string full, owner, name;
    ReadOwnedName(full, owner, name, true);
    trg->SetOwnUser(owner);
    trg->SetOwnName(name);
    if (IsWord("REFERENCING")) {
      NextSym();
      while (IsWord("OLD") || IsWord("NEW") || Sy == syRemote) {
        std::string* target = Sy == syRemote ? &trg->RefRem : IsWord("OLD") ? &trg->RefOld : &trg->RefNew;
        NextCheck(syAs);
        NextCheck(syIdent);
        *target = Ident;
        NextSym();
      }
    }
    if (Sy == syFor) {
      NextSym();
      MustBe("EACH");
      NextSym();
      if (IsWord("ROW"))
        trg->ForEachRow = true;
      else if (IsWord("STATEMENT"))
        trg->ForEachStatement = true;
      else
        ErrMsg("Must be: FOR EACH ROW / FOR EACH STATEMENT");
      NextSym();
    }
    // A WHEN (condition) stays in the body's text, which then starts at WHEN.
    trg->SetBody(BodyOf(ReadBodyFromSymbol()));
  }
  trg->SetSchema(trg->OwnUser());
  NextSym();
  DoLogNextLine("Trigger: " + trg->ObjName());
  if (created && Objs) Objs->AddObj(std::unique_ptr<TDbObj>(created.release()));
}

bool TASAParser::IsEventAhead() {
  TParseContext saved(this);
  NextSym();
  const bool event = Sy == syInsert || Sy == syUpdate || Sy == syDelete;
  saved.GotoContext();
  return event;
}

// ---- views ----------------------------------------------------------------------------------

void TASAParser::ParseView(TViwData* aView) {
  Accept(syView);
  std::unique_ptr<TViwData> created;
  TViwData* view = aView;
  if (!view) {
    created = std::make_unique<TViwData>(Objs);
    view = created.get();
  }
  AssignObjName(view);
  if (view->OwnUser().empty()) view->SetOwnUser(std::string(DialectTraits(fDatabaseType).DefaultSchema));
  view->SetSchema(view->OwnUser());
  if (Sy == syLParen) {
    view->Flds.Clear();
    ReadColumnList(&view->Flds);
  }
  Check(syAs);
  view->SetBody(NormalizeLineBreaks(Trim(ReadBodyText())));
  DoLogNextLine("View: " + ASAFullName(view->OwnUser(), view->ObjName()));
  if (created && Objs) Objs->AddObj(std::unique_ptr<TDbObj>(created.release()));
  NextSym();
}

// ---- stored texts ----------------------------------------------------------------------------

void TASAParser::ParseObjText(TDbObj* aObj) {
  if (!aObj || aObj->Text().empty()) return;
  ParsedObj = aObj;
  SetTermStr("\r\nGO");
  SetBuffer(aObj->Text());
  NextSym();
  if (auto* prc = ObjAs<TPrcData>(aObj)) {
    Accept(syCreate);
    if (Sy == syProcedure)
      prc->Func = false;
    else if (IsWord("FUNCTION"))
      prc->Func = true;
    else
      ErrMsg("Must be: PROCEDURE / FUNCTION");
    NextSym();
    ParseProcedure(prc, !prc->Func, false);
  } else if (auto* trg = ObjAs<TTrgData>(aObj)) {
    Accept(syCreate);
    Accept(syTrigger);
    ParseTrigger(trg);
  } else if (auto* view = ObjAs<TViwData>(aObj)) {
    Accept(syCreate);
    ParseView(view);
  }
  ClearBuffer();
  ParsedObj = nullptr;
}

}  // namespace qor
