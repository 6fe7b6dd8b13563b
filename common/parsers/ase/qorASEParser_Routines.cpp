// Sybase ASE indexes, views, procedures (numbered groups included),
// functions (SQL and Java) and triggers. A body is read statement by
// statement only to check it and to find its end; it is kept as written,
// and a routine is reported once, as the create or the alter it is.
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

namespace {

// FOR INSERT, UPDATE, DELETE: a word that is no event is refused and passed.
const TTriggerEventWords kTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {TASEParser::syInsert};
  w.Update = {TASEParser::syUpdate};
  w.Delete = {TASEParser::syDelete};
  w.Separator = {syComma};
  w.UnknownMsg = "Must be: INSERT / UPDATE / DELETE";
  w.UnknownFault = TClauseFault::Pass;
  return w;
}();

}  // namespace

// ---- indexes ----------------------------------------------------------------------------------

void TASEParser::ParseCreateIndex(bool aUnique, bool aClustered) {
  Accept(syIndex);
  auto idx = std::make_unique<TIdxData>(Objs);
  // UNIQUE and CLUSTERED stand before INDEX, so the caller has already read them and passes them
  // in as flags.
  idx->Unique = aUnique;
  idx->Clustered = aClustered;
  AssignUnqualifiedName(idx.get());
  Accept(syOn);
  std::string table;
  ReadSimpleName(table);
  idx->TblName = table;
  ReadColumnList(&idx->Flds, true);
  // Only a WITH clause makes the index's rare part.
  if (Sy == syWith) ParseIndexOptions(&idx->EditRare().IndexOptions, &idx->EditRare().FillFactor);
  // An index keeps its segment beside itself: most scripts name one on every index.
  idx->FileGroup = ParseFileGroup();
  if (LogListened()) DoLogNextLine("Index: " + idx->Def());
  stDbObj = TDbObject::dboIndex;
  stDbOper = TDbOperation::odbCreate;
  // The name is read before AddObj, which is handed the owning pointer itself; idx is not to be
  // relied on after that call.
  stObjName = idx->ObjName();
  AddObj(idx);
}

// Reads a comma-separated option list from WITH on. Without WITH, or with no place to store them,
// nothing is read and the options stay as they were; with WITH, they are cleared first, so none
// survives from an earlier reading. aFillFactor may be null.
void TASEParser::ParseIndexOptions(TIndexOptions* aOptions, std::int32_t* aFillFactor) {
  if (!aOptions || Sy != syWith) return;
  aOptions->Clear();
  NextSym();
  // Called on the symbol after the option's name: PAD_INDEX = ON passes "=", yields true and
  // passes ON. Any other word than ON or OFF is reported, passed and read as false.
  auto onOff = [this] {
    // = ON / OFF
    Accept(syEqual);
    const bool on = Sy == syOn;
    if (Sy != syOn && Sy != syOff) ErrMsg("Must be: ON / OFF");
    NextSym();
    return on;
  };
  if (Sy == syComma) NextSym();
  for (;;) {
    if (Sy == syFillFactor) {
      NextCheck(syEqual);
      NextCheck(syIntegerValue);
      // The fill factor goes to two places: the caller's own field, if it gave one, and the
      // options. FILLFACTOR = 80 sets both to 80.
      if (aFillFactor) *aFillFactor = IntVal;
      aOptions->FillFactor = IntVal;
      NextSym();
    } else if (IsWord("PAD_INDEX")) {
      NextSym();
      aOptions->PadIndex = onOff();
    } else if (IsWord("STATISTICS_NORECOMPUTE")) {
      NextSym();
      aOptions->StatisticsNorecompute = onOff();
    } else if (Sy == syLParen) {
      NextSym();
      if (IsWord("IGNORE_DUP_KEY")) {
        NextSym();
        aOptions->IgnoreDupKey = onOff();
      } else {
        ErrMsg("Unknown WITH-option for index-keys");
        NextSym();
      }
      Accept(syRParen);
    } else if (IsWord("IGNORE_DUP_KEY") || IsWord("IGNORE_DUP_ROW") || IsWord("ALLOW_DUP_ROW") ||
               IsWord("SORTED_DATA")) {
      // The server's handling of duplicate rows and of presorted data.
      if (IsWord("IGNORE_DUP_KEY")) aOptions->IgnoreDupKey = true;
      NextSym();
    } else if (IsWord("MAX_ROWS_PER_PAGE") || IsWord("RESERVEPAGEGAP") || IsWord("CONSUMERS") ||
               IsWord("STATISTICS")) {
      // The index's page use and build: not compared.
      NextCheck(syEqual);
      NextCheck(syIntegerValue);
      NextSym();
    } else {
      // Ends the whole list, not just this option: one symbol is passed, and the caller goes on
      // from whatever follows it.
      ErrMsg("Unknown symbol into <index_options>.");
      NextSym();
      return;
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

// ---- views ------------------------------------------------------------------------------------

void TASEParser::ParseCreateView(TViwData* aView) {
  CheckAloneInBatch("CREATE VIEW");
  Accept(syView);
  std::unique_ptr<TViwData> created;
  TViwData* view = aView;
  if (!view) {
    created = std::make_unique<TViwData>(Objs);
    view = created.get();
  }
  // AssignUnqualifiedName writes the name it reads into the view. A view handed in by the caller
  // gets its stored name back, so only a view created here is named by the script.
  const std::string stored = view->ObjName();
  AssignUnqualifiedName(view);
  if (!created) view->SetObjName(stored);
  if (Sy == syLParen) {
    view->Flds.Clear();
    ReadColumnList(&view->Flds);
  }
  Check(syAs);
  NextSym();
  // Taken after AS, so the body begins with the query itself. WITH CHECK OPTION is read before the
  // body is cut and therefore belongs to it.
  const std::int32_t start = SyBegPos;
  ParseSelect(view);
  if (Sy == syWith) {
    NextCheck(syCheck);
    NextCheck(syOption);
    NextSym();
  }
  view->SetBody(TrimTextLines(TextFrom(start)));
  if (Sy != syTerminator && Sy != syEOF) ErrMsg("'CREATE VIEW' must be the only statement in the batch.");
  DoLogNextLine("View: " + view->ObjName());
  stDbObj = TDbObject::dboView;
  stDbOper = TDbOperation::odbCreate;
  stObjName = view->ObjName();
  // Only a view created here is added; one handed in was filled in place and stays the caller's.
  if (created) AddObj(created);
}

// ---- procedures and functions -------------------------------------------------------------------

void TASEParser::ReadParamType(TFldData& aParam) { ReadDataType(&aParam, true, false); }

std::string TASEParser::ReadDefaultValue(TFldData& /*aOwner*/) { return ParseDefaultExpr(); }

// Each clause may be missing, but they are looked for once and in this order. One written too
// early, such as MODIFIES after DETERMINISTIC, is left unread, and ParseCreateProc then reports it
// where it expects AS.
void TASEParser::ParseRoutineClauses(TPrcData* aProc) {
  auto word = [this](const char* aWord) {
    MustBe(aWord);
    NextSym();
  };
  if (IsWord("MODIFIES")) {
    NextSym();
    word("SQL");
    word("DATA");
    aProc->ModifiesSqlData = true;
  }
  if (IsWord("CALLED")) {
    NextSym();
    Accept(syOn);
    Accept(syNull);
    word("INPUT");
    aProc->ProcStrict = false;
  } else if (IsWord("RETURNS")) {
    NextSym();
    Accept(syNull);
    Accept(syOn);
    Accept(syNull);
    word("INPUT");
    // Strict means that a null argument gives null without a call; CALLED ON NULL INPUT above is
    // the opposite and stores false.
    aProc->ProcStrict = true;
  }
  if (IsWord("DYNAMIC")) {
    NextSym();
    word("RESULT");
    word("SETS");
    Check(syIntegerValue);
    aProc->DynamicResultSets = IntVal;
    NextSym();
  }
  if (IsWord("DETERMINISTIC")) {
    aProc->Deterministic = true;
    NextSym();
  } else if (Sy == syNot) {
    NextSym();
    word("DETERMINISTIC");
    aProc->Deterministic = false;
  }
  if (IsWord("EXPORTABLE")) {
    aProc->Exportable = true;
    NextSym();
  }
  if (IsWord("LANGUAGE")) {
    NextCheck(syIdent);
    // A language name also tells ParseCreateProc that no SQL body follows.
    aProc->Language = Ident;
    NextSym();
    word("PARAMETER");
    word("STYLE");
    Check(syIdent);
    aProc->ParameterStyle = Ident;
    NextSym();
    word("EXTERNAL");
    word("NAME");
    Check(syStringValue);
    aProc->ExternalName = StrVal;
    NextSym();
  }
}

// Stops at a terminator, at the end of the text or at a symbol that cannot begin a statement. The
// former fInBody is put back at the end, so a call made inside another body does not end the outer
// one's state.
void TASEParser::ParseBodyStatements(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  const bool saved = fInBody;
  fInBody = true;
  while (Sy != syTerminator && Sy != syEOF && IsStatementStart()) {
    const std::int32_t before = SyBegPos;
    ParseStatement(aObj);
    if (Sy == sySemicolon) NextSym();
    // If neither the statement reader nor the semicolon moved the position, one symbol is passed;
    // otherwise the loop would stay on the same symbol for ever.
    if (SyBegPos == before && Sy != syTerminator && Sy != syEOF) NextSym();
  }
  fInBody = saved;
}

void TASEParser::ParseCreateProc(bool aAlter, bool aFunc, TPrcData* aProc) {
  CheckAloneInBatch(std::string(aAlter ? "ALTER " : "CREATE ") + (aFunc ? "FUNCTION" : "PROCEDURE"));
  Accept(aFunc ? syFunction : syProc);
  if (Sy != syIdent) {
    Check(syIdent);
    return;
  }
  ReadQualifiedName();
  std::unique_ptr<TPrcData> created;
  TPrcData* prc = aProc;
  if (aAlter && !prc) {
    prc = Objs ? Objs->GetProcedure(IdentObjName) : nullptr;
    // An ALTER of a procedure the model does not hold becomes a create: a new object is made,
    // added and recorded as odbCreate.
    if (!prc) aAlter = false;
  }
  if (!prc) {
    created = std::make_unique<TPrcData>(Objs);
    created->SetObjName(IdentObjName);
    prc = created.get();
  }
  prc->Func = aFunc;
  ReadGroupNumber(*prc);
  if (Sy != syAs) ReadRoutineParams(prc);
  if (Sy == syWith) {
    NextSym();
    // Starts after WITH, so WITH RECOMPILE, ENCRYPTION is kept as "RECOMPILE, ENCRYPTION".
    const std::int32_t start = SyBegPos;
    for (;;) {
      if (IsWord("ENCRYPTION") || IsWord("RECOMPILE") || IsWord("SCHEMABINDING")) {
        NextSym();
      } else if (Sy == syExec) {
        NextCheck(syAs);
        NextSym();
        NextSym();
      } else {
        ErrMsg("Unknown routine option: " + SymbolName(Sy));
        NextSym();
        break;
      }
      if (Sy != syComma) break;
      NextSym();
    }
    prc->ProcOption = Trim(TextFrom(start));
  }
  ParseRoutineClauses(prc);
  if (prc->Language.empty()) {
    // Taken before AS, so a routine's body includes the word, unlike the body of a view or
    // trigger.
    const std::int32_t start = SyBegPos;
    // The server needs AS before a body.
    Check(syAs);
    // Only a real AS is passed. When it is missing, the current symbol may already begin the first
    // statement and must not be lost.
    if (Sy == syAs) NextSym();
    ParseBodyStatements(prc);
    prc->SetBody(TrimTextLines(TextFrom(start)));
  } else {
    // Clears SQL text that a procedure found in the model may still hold.
    prc->SetBody(std::string());
  }
  DoLogNextLine((aFunc ? "Function: " : "Procedure: ") + prc->ObjName());
  // Functions are recorded under the same kind; prc->Func tells them apart.
  stDbObj = TDbObject::dboProcedure;
  stObjName = prc->ObjName();
  stDbOper = aAlter ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (created) AddObj(created);
}

// ---- triggers ---------------------------------------------------------------------------------

void TASEParser::ParseCreateTrigger(bool aAlter, TTrgData* aTrigger) {
  CheckAloneInBatch(aAlter ? "ALTER TRIGGER" : "CREATE TRIGGER");
  Accept(syTrigger);
  if (Sy != syIdent) {
    Check(syIdent);
    return;
  }
  ReadQualifiedName();
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = aTrigger;
  if (aAlter && !trg) {
    trg = Objs ? Objs->GetTrigger(IdentObjName) : nullptr;
    if (!trg) aAlter = false;
  }
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    created->SetObjName(IdentObjName);
    // Must come before the table's name is read, which overwrites IdentObjName and IdentUsrName.
    // This owner is provisional: for trigger u1.t on u2.orders it becomes u2 below, while on plain
    // orders it stays u1.
    created->SetOwnUser(IdentUsrName);
    trg = created.get();
  }
  Check(syOn);
  NextSym();
  ReadQualifiedName();
  trg->SetOwnName(IdentObjName);
  if (!IdentUsrName.empty()) trg->SetOwnUser(IdentUsrName);
  Accept(syFor);
  trg->BefAft = TBefAftType::baFor;
  // An altered trigger takes just the events written now; without clearing, its old ones would
  // remain beside them.
  trg->InsUpdDel.Clear();
  ReadTriggerEvents(trg->InsUpdDel, kTriggerEventWords);
  Check(syAs);
  NextSym();
  const std::int32_t start = SyBegPos;
  ParseBodyStatements(trg);
  trg->SetBody(TrimTextLines(TextFrom(start)));
  DoLogNextLine("Trigger: " + trg->ObjName());
  stDbObj = TDbObject::dboTrigger;
  stObjName = trg->ObjName();
  stDbOper = aAlter ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (created) AddObj(created);
}

}  // namespace qor
