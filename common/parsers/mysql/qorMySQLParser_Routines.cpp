// MySQL views, procedures, functions and triggers, and the entry through
// which stored CREATE texts are read again.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

// ---- views ---------------------------------------------------------------------------

void TMySQLParser::ParseView(TViwData* aView) {
  std::unique_ptr<TViwData> owned;
  TViwData* view = aView;
  if (!view) {
    owned = std::make_unique<TViwData>(Objs);
    view = owned.get();
  }
  if (IsWord("ALGORITHM")) {
    NextCheck(syEqual);
    NextCheck(syIdent);
    view->Algorithm = Ident == "UNDEFINED" ? std::string() : Ident;
    NextSym();
  }
  // The user whose rights a SQL SECURITY DEFINER view reads with, as
  // DEFINER= takes it (before ALGORITHM, CREATE read it); unknown (empty)
  // where the text does not say it.
  view->Definer = fDefiner;
  if (!ParsedObj) view->Charset = fCharset;
  if (IsWord("DEFINER")) view->Definer = SkipDefiner();
  if (Sy == sySql) {
    NextSym();
    MustBe("SECURITY");
    NextCheck(syIdent);
    view->SqlSecurity = Ident == "DEFINER" ? std::string() : Ident;
    NextSym();
  }
  MustBe("VIEW");
  NextSym();
  SkipIfExists(true);
  const std::string name = ReadObjectName();
  if (owned) view->SetObjName(name);
  if (Sy == syLParen) {
    view->Flds.Clear();
    ReadIndexColumns(view->Flds, nullptr, true);
    for (auto& column : view->Flds) {
      column.Obj->OwnName = view->ObjName();
      column.Obj->OwnObj = view;
    }
  }
  Accept(syAs);
  const std::int32_t start = SyBegPos;
  SkipTo({syEOF, syTerminator});
  view->SetBody(StatementText(start));
  if (!owned) return;
  // CREATE OR REPLACE, or the real definition after a dump's stand-in: the
  // view of the model takes the new text.
  if (TViwData* old = Objs ? Objs->GetView(name) : nullptr) {
    if (const int index = Objs->Viw.IndexOfObject(old); index >= 0) Objs->Viw.Extract(index).reset();
  }
  AddObj(owned);
}

// ---- routines --------------------------------------------------------------------------

void TMySQLParser::ParseRoutine(bool aIsProc, TPrcData* aPrc) {
  MustBe(aIsProc ? "PROCEDURE" : "FUNCTION");
  NextSym();
  if (IsWord("DEFINER")) fDefiner = SkipDefiner();
  SkipIfExists(true);
  const std::string name = ReadObjectName();
  std::unique_ptr<TPrcData> owned;
  // A stored text fills the routine it was read for, whatever name it gives.
  TPrcData* routine = aPrc ? aPrc : Objs ? Objs->GetProcedure(name) : nullptr;
  const TDbOperation operation = routine && !aPrc ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (routine) {
    // Read anew: the parameters, results and characteristics of the new text.
    routine->ClearParams();
    routine->MySqlOptions.Clear();
    routine->SetDescription("");
  } else {
    owned = std::make_unique<TPrcData>(Objs);
    owned->SetObjName(name);
    routine = owned.get();
  }
  routine->Func = !aIsProc;
  SetStoredContext(routine->MySQLContext);
  routine->MySQLParams.clear();
  const std::int32_t headStart = SyBegPos;
  if (Sy == syLParen) {
    ReadRoutineParams(routine);
    routine->MySQLParams = TrimRight(HeadAsWritten(headStart));
  }
  if (!aIsProc) {
    MustBe("RETURNS");
    std::unique_ptr<TFldData> result = ReadColumn(routine);
    const std::string resultName = result->ObjName();
    routine->Returns.Add(resultName, std::move(result));
  }
  NormalizeCharSets(routine);
  ReadRoutineOptions(routine);
  routine->SetBody(ReadRoutineBody());
  DoLogNextLine((aIsProc ? "Procedure: " : "Function: ") + name);
  Report(TStatType::stStatement, name, TDbObject::dboProcedure, operation);
  if (owned) AddObj(owned);
}

void TMySQLParser::ReadRoutineParams(TPrcData* aPrc) {
  Accept(syLParen);
  while (Sy != syRParen && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    TParamInOutType direction = TParamInOutType::ioUnknown;
    if (Sy == syIdent && StrQuoteCh != '`' && (IsWord("IN") || IsWord("OUT") || IsWord("INOUT"))) {
      // The direction is kept: a procedure with an OUT parameter is another
      // procedure than one with an IN parameter.
      direction = IsWord("IN") ? TParamInOutType::ioIn : IsWord("OUT") ? TParamInOutType::ioOut : TParamInOutType::ioInout;
      NextSym();
    }
    if (!IsNameSymbol()) {
      Check(syIdent);
      NextSym();
      continue;
    }
    std::unique_ptr<TFldData> param = ReadColumn(aPrc);
    param->InOut = direction;
    const std::string name = param->ObjName();
    aPrc->Params.Add(name, std::move(param));
    if (Sy == syComma)
      NextSym();
    else if (Sy != syRParen)
      break;
  }
  Accept(syRParen);
}

void TMySQLParser::ReadRoutineOptions(TPrcData* aPrc) {
  for (;;) {
    if (Sy == syNot) {
      NextSym();
      MustBe("DETERMINISTIC");
      NextSym();
      aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpNotDeterministic);
    } else if (IsWord("DETERMINISTIC")) {
      NextSym();
      aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpDeterministic);
    } else if (IsWord("COMMENT")) {
      NextCheck(syStringValue);
      aPrc->SetDescription(StrVal);
      NextSym();
    } else if (IsWord("LANGUAGE")) {
      NextCheck(sySql);
      NextSym();
      aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpLanguageSql);
    } else if (IsWord("NO")) {
      NextCheck(sySql);
      NextSym();
      aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpNoSql);
    } else if (IsWord("CONTAINS")) {
      NextCheck(sySql);
      NextSym();
      aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpContainsSql);
    } else if (IsWord("READS") || IsWord("MODIFIES")) {
      const bool reads = IsWord("READS");
      NextCheck(sySql);
      NextSym();
      MustBe("DATA");
      NextSym();
      aPrc->MySqlOptions.Insert(reads ? TMySQLProcOptions::mpReadsSqlData : TMySQLProcOptions::mpModifiesSqlData);
    } else if (Sy == sySql) {
      NextSym();
      MustBe("SECURITY");
      NextSym();
      if (IsWord("DEFINER"))
        aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpSqlSecurityDefiner);
      else if (IsWord("INVOKER"))
        aPrc->MySqlOptions.Insert(TMySQLProcOptions::mpSqlSecurityInvoker);
      else
        ErrMsg("Missing: DEFINER / INVOKER");
      NextSym();
    } else {
      break;
    }
  }
  // SHOW CREATE leaves out what the server takes without a word: the
  // defaults are kept as the server holds them, unsaid.
  for (const TMySQLProcOptions option : {TMySQLProcOptions::mpLanguageSql, TMySQLProcOptions::mpNotDeterministic,
                                         TMySQLProcOptions::mpContainsSql, TMySQLProcOptions::mpSqlSecurityDefiner})
    aPrc->MySqlOptions.Erase(option);
}

std::string TMySQLParser::ReadRoutineBody() {
  // The body runs from its first word to the terminator, whatever lies in
  // between: the current symbol's text, then the raw text that follows.
  if (Sy == syTerminator || (Sy == syEOF && AtEnd())) {
    ErrMsg("Missing: routine body");
    return {};
  }
  // It is kept as written, its line breaks and literals byte for byte; only
  // the blanks before its first word and after its last are the script's.
  // Its end is the terminator as the client finds it, past literals, quoted
  // names and comments.
  const std::int32_t start = SyBegPos;
  // In a batch the server splits at ";", a body that is no compound
  // statement ends at its first ";".
  const bool compound = IsWord("BEGIN") || Sy == syIf || IsWord("CASE") || IsWord("LOOP") || IsWord("REPEAT") ||
                        IsWord("WHILE") || IsWord("FOR") || (Sy == syIdent && ch == ':');
  if (!AtEnd()) ReadToTerminator(SemicolonEnds() && !compound);
  std::string body = Trim(CopyTextAsWritten(start, (AtEnd() ? ix : ix - 1) - start));
  // A body in a versioned comment (a dump's trigger) ends with its "*/".
  if (fVersionedDepth > 0 && body.size() >= 2 && body.compare(body.size() - 2, 2, "*/") == 0) {
    body = TrimRight(body.substr(0, body.size() - 2));
    --fVersionedDepth;
  }
  NextSym();
  return body;
}

// The server keeps a routine's parameter list and a trigger's head as the
// CREATE spelt them: the update sends the master's own words, so that the
// target keeps the same text. A head that names another database, or that
// holds a comment (a versioned one among them), is written anew.
std::string TMySQLParser::HeadAsWritten(std::int32_t aStart) const {
  if (Sy == syTerminator || (Sy == syEOF && AtEnd()) || SyBegPos <= aStart) return {};
  std::string head = CopyTextAsWritten(aStart, SyBegPos - aStart);
  if (head.find('.') != std::string::npos || head.find("/*") != std::string::npos ||
      head.find("*/") != std::string::npos || head.find("--") != std::string::npos ||
      head.find('#') != std::string::npos)
    return {};
  // A line's end is the one the client sends: a script written with CR LF
  // and one the server gave back alike hold the same head.
  std::erase(head, '\r');
  return head;
}

void TMySQLParser::SetStoredContext(TMySQLStoredContext& aContext) const {
  aContext.Definer = fDefiner;
  // A stored text has no SET before it: the catalog gave its mode.
  if (!ParsedObj) {
    aContext.SqlMode = CreateSqlMode();
    aContext.Charset = fCharset;
  }
}

// ---- triggers ------------------------------------------------------------------------------

// Events are joined by OR, by "," or by nothing.
const TTriggerEventWords TMySQLParser::kTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {syInsert};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.Separator = {syOr};
  w.OtherSeparator = {syComma};
  w.SeparatorOptional = true;
  return w;
}();

void TMySQLParser::ParseTrigger(TTrgData* aTrg) {
  std::unique_ptr<TTrgData> owned;
  TTrgData* trigger = aTrg;
  TDbOperation operation = TDbOperation::odbCreate;
  std::string name;
  if (IsWord("TRIGGER")) {
    NextSym();
    if (IsWord("DEFINER")) fDefiner = SkipDefiner();
    SkipIfExists(true);
    const std::int32_t headStart = SyBegPos;
    name = ReadObjectName();
    if (!trigger && Objs) trigger = Objs->GetTrigger(name);
    if (trigger) {
      operation = TDbOperation::odbAlter;
    } else {
      owned = std::make_unique<TTrgData>(Objs);
      owned->SetObjName(name);
      trigger = owned.get();
    }
    SetStoredContext(trigger->MySQLContext);
    trigger->Typ = 0;
    if (IsWord("BEFORE")) {
      trigger->BefAft = TBefAftType::baBefore;
    } else if (IsWord("AFTER")) {
      trigger->BefAft = TBefAftType::baAfter;
      trigger->Typ = 1;
    } else {
      ErrMsg("Must be: BEFORE / AFTER");
    }
    NextSym();
    trigger->InsUpdDel.Clear();
    // Each event adds its code two bits higher than the one before.
    trigger->Typ += ReadTriggerEvents(trigger->InsUpdDel, kTriggerEventWords);
    trigger->Typ -= 1;
    Accept(syOn);
    trigger->SetOwnName(ReadObjectName());
    MustBe("FOR");
    NextSym();
    MustBe("EACH");
    NextSym();
    MustBe("ROW");
    NextSym();
    trigger->MySQLHeadText = HeadAsWritten(headStart);
    // FOLLOWS and PRECEDES order triggers of one event; the model keeps no
    // order, and the head it keeps has none, whose other trigger may not
    // be there yet.
    if (IsWord("FOLLOWS") || IsWord("PRECEDES")) {
      trigger->MySQLHeadText.clear();
      NextSym();
      NextSym();
    }
  } else if (!trigger) {
    ErrMsg("Must be: TRIGGER");
    SkipTo({syEOF, syTerminator});
    return;
  }
  // A body is a compound statement or one single statement.
  trigger->SetBody(ReadRoutineBody());
  DoLogNextLine("Trigger: " + trigger->ObjName());
  Report(TStatType::stStatement, name, TDbObject::dboTrigger, operation);
  if (owned) AddObj(owned);
}

// ---- stored texts ------------------------------------------------------------------------------

void TMySQLParser::ParseObjTxt(TDbObj* aObj) {
  if (!aObj) return;
  auto* trigger = ObjAs<TTrgData>(aObj);
  // A text to read: the CREATE text, or a trigger's body alone.
  if (aObj->Text().empty() && !(trigger && !aObj->Body().empty())) return;
  fVersionedDepth = 0;
  fVersionedClose = 0;
  // A stored text is one object: no terminator ends it early, whatever its
  // literals, comments or body hold; it runs to its end. It is read as a
  // script is, so that its body keeps its line breaks as the server gave them,
  // under the sql_mode it was stored with where the catalog said it.
  ResetSqlMode();
  const TMySQLStoredContext* context = trigger ? &trigger->MySQLContext : nullptr;
  if (const auto* prc = ObjAs<TPrcData>(aObj)) context = &prc->MySQLContext;
  if (context && context->SqlMode) {
    fBackslashEscapes = EscapesUnder(*context->SqlMode);
    // The server writes the names of a text stored under ANSI_QUOTES in '"'.
    fAnsiQuotes = NamesQuotedUnder(*context->SqlMode);
  }
  SetTermStr("");
  LoadText(!aObj->Text().empty() ? aObj->Text() : aObj->Body());
  ParsedObj = aObj;
  auto createPrefix = [this] {
    NextSym();
    Accept(syCreate);
    if (Sy == syOr) {
      NextCheck(syReplace);
      NextSym();
    }
  };
  if (auto* table = ObjAs<TTblData>(aObj)) {
    createPrefix();
    ParseCreateTable(table);
  } else if (auto* view = ObjAs<TViwData>(aObj)) {
    createPrefix();
    fDefiner.clear();
    ParseView(view);
  } else if (auto* routine = ObjAs<TPrcData>(aObj)) {
    createPrefix();
    fDefiner.clear();
    if (IsWord("DEFINER")) fDefiner = SkipDefiner();
    if (IsWord("PROCEDURE") || IsWord("FUNCTION"))
      ParseRoutine(IsWord("PROCEDURE"), routine);
    else
      ErrMsg("Must be: PROCEDURE / FUNCTION");
  } else if (trigger) {
    NextSym();
    if (aObj->Text().empty()) {
      trigger->SetBody(ReadRoutineBody());
      Report(TStatType::stStatement, "", TDbObject::dboTrigger, TDbOperation::odbCreate);
    } else {
      Accept(syCreate);
      fDefiner.clear();
      if (IsWord("DEFINER")) fDefiner = SkipDefiner();
      ParseTrigger(trigger);
    }
  }
  SetTermStr("");
  ParsedObj = nullptr;
}

}  // namespace qor
