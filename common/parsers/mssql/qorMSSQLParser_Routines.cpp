// The MS SQL Server parser's schema-bound code objects: views, procedures
// (numbered groups included), functions of the three kinds, triggers on
// tables, the database and the server, rules and defaults; the body pass
// over their stored texts, the re-reading of texts a live database stored,
// and the links the statement grammar does not record itself.
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// ---- views -------------------------------------------------------------------------------

void TMSSQLParser::ParseCreateView(TViwData* aView) {
  Check(syView);
  NextSym();
  std::unique_ptr<TViwData> created;
  // A view passed in is refilled where it stands and is not added again. Without one, a new view
  // is built here and goes to AddObj as the last step, when its name, columns and body are set.
  TViwData* view = aView;
  if (!view) {
    created = std::make_unique<TViwData>(Objs);
    view = created.get();
  }
  ReadObjName(TDbObject::dboUnknown, true);
  view->SetObjName(IdentObjName);
  // Set only when the statement names a schema, so a view that is read again from a text without
  // one keeps the schema it has.
  if (!IdentUsrName.empty()) view->SetSchema(IdentUsrName);
  if (Sy == syLParen) {
    // A view passed in may still hold columns from an earlier read, so the list is emptied before
    // the new names come in. A statement without a column list leaves the old ones alone.
    view->Flds.Clear();
    ReadColumnList(&view->Flds);
  }
  if (Sy == syWith) {
    NextSym();
    for (;;) {
      if (IsWord("SCHEMABINDING")) {
        view->WithSchemaBinding = true;
      } else if (IsWord("ENCRYPTION")) {
        view->WithEncryption = true;
      } else if (IsWord("VIEW_METADATA")) {
        view->WithViewMetadata = true;
      } else {
        // Passed over, so that one unknown option gives one message.
        ErrMsg("Unknown view option: " + SymbolName(Sy) + " " + Ident);
      }
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  }
  Check(syAs);
  // With ParseBody on, the query is parsed and its text is then cut from the first symbol after AS
  // to where the parser stopped. With it off, the text is taken unparsed by ReadToGo, and the
  // NextSym after it brings the parser back to a current symbol.
  if (ParseBody) {
    NextSym();
    const std::int32_t start = SyBegPos;
    // Put back after the query, so that a value its readers leave in ParsedObj does not carry over
    // to the caller.
    TDbObj* const saved = ParsedObj;
    if (Sy == syWith)
      ParseWithClause(view);
    if (Sy == sySelect || Sy == syLParen)
      ParseSelect(view);
    else
      Check(sySelect);
    ParsedObj = saved;
    view->SetBody(TextFrom(start));
  } else {
    view->SetBody(Trim(ReadToGo()));
    NextSym();
  }
  view->SetBody(TrimTextLines(view->Body()));
  DoLogNextLine("View: " + view->ObjName());
  stDbObj = TDbObject::dboView;
  stDbOper = TDbOperation::odbCreate;
  stObjName = view->ObjName();
  if (created) AddObj(created, true);
}

// ---- procedures and functions ---------------------------------------------------------------

void TMSSQLParser::ParseCreateRoutine(TPrcData* aPrc, bool aAlter, bool aFunc) {
  if (aFunc)
    Accept(syFunction);
  else
    Accept(syProc);
  ReadObjName(TDbObject::dboUnknown, true);
  std::unique_ptr<TPrcData> created;
  TPrcData* prc = nullptr;
  // ALTER ignores aPrc and looks the routine up, first by its qualified name and then by the bare
  // one: ALTER PROCEDURE sales.p finds a routine stored as plain p when sales.p is absent. If
  // neither is there, aAlter is cleared and the statement counts as a CREATE, with a new object
  // and the operation odbCreate.
  if (aAlter) {
    prc = Objs ? Objs->GetProcedure(QualifiedName(IdentUsrName, IdentObjName)) : nullptr;
    if (!prc && Objs) prc = Objs->GetProcedure(IdentObjName);
    if (!prc) aAlter = false;
  } else {
    prc = aPrc;
  }
  if (!prc) {
    created = std::make_unique<TPrcData>(Objs);
    created->SetObjName(IdentObjName);
    created->SetSchema(IdentUsrName);
    prc = created.get();
  }
  prc->Func = aFunc;
  // A function has no group number.
  if (!aFunc) ReadGroupNumber(*prc);
  ReadRoutineParams(prc);
  if (Sy == syWith) {
    NextSym();
    // Taken at the first option, so the stored text leaves out the word WITH: for WITH RECOMPILE,
    // EXECUTE AS OWNER it begins at RECOMPILE and runs to where the loop stops.
    const std::int32_t start = SyBegPos;
    for (;;) {
      if (IsWord("ENCRYPTION") || IsWord("RECOMPILE") || IsWord("SCHEMABINDING") || IsWord("NATIVE_COMPILATION")) {
        NextSym();
      } else if (Sy == syExec) {
        NextCheck(syAs);
        // The first step goes from AS to the user (CALLER, SELF, OWNER or a quoted name), the
        // second passes it. It is not checked here, but it stays in the ProcOption text.
        NextSym();
        NextSym();
      } else if (IsWord("RETURNS")) {
        // RETURNS NULL ON NULL INPUT
        NextSym();
        if (Sy == syNull) NextSym();
        Accept(syOn);
        Accept(syNull);
        MustBe("INPUT");
        NextSym();
      } else if (IsWord("CALLED")) {
        // CALLED ON NULL INPUT
        NextSym();
        Accept(syOn);
        Accept(syNull);
        MustBe("INPUT");
        NextSym();
      } else {
        break;
      }
      if (Sy != syComma) break;
      NextSym();
    }
    prc->ProcOption = TextFrom(start);
  }
  // FOR REPLICATION of a procedure.
  if (Sy == syFor && !aFunc) {
    NextCheck(syReplication);
    NextSym();
  }
  ReadRoutineBody(prc, aAlter, aFunc);
  // Only a routine made in this call is added; one passed in or found by the ALTER lookup has been
  // changed in place.
  if (created && !aAlter) AddObj(created, true);
}

void TMSSQLParser::ReadParamType(TFldData& aParam) {
  if (Sy == syCursor) {
    // @c CURSOR VARYING OUTPUT: a cursor handed back to the caller.
    NextSym();
  } else {
    ReadDataType(&aParam, true, false);
  }
  // VARYING is passed over and leaves no mark in aParam. For a cursor parameter nothing at all is
  // written to aParam here, since no data type follows the word CURSOR.
  if (Sy == syVarying) NextSym();
}

std::string TMSSQLParser::ReadDefaultValue(TFldData& aOwner) { return ReadDefaultText(&aOwner); }

void TMSSQLParser::ReadBodyStatements(TDbObj* aObj) {
  // Statements can hold further statements, so reading a body can lead back here. When the guard
  // is not Ok, the method returns at once and the current symbol stays where it is.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // An end symbol stops the loop only if AtEnd agrees; otherwise the last branch steps over it
  // without a message.
  while (Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
    if (Sy == sySemicolon) {
      NextSym();
    } else if (IsStatementStart()) {
      const std::int32_t before = SyBegPos;
      ParseStatement(aObj);
      // If ParseStatement returned without moving, one symbol is passed by force. Without this the
      // loop would meet the same symbol again and never end.
      if (SyBegPos == before && Sy != syTerminator && Sy != syEOF) NextSym();
    } else {
      if (Sy != syEOF) ErrMsg("Unknown statement: " + SymbolText());
      NextSym();
    }
  }
}

void TMSSQLParser::ReadRoutineBody(TPrcData* aPrc, bool aAlter, bool aFunc) {
  // The position of AS itself, so a routine's stored body begins with AS. The parsed bodies of
  // views and triggers begin at the symbol after it.
  const std::int32_t start = SyBegPos;
  if (Sy == syAs) {
    if (ParseBody) NextSym();
  } else {
    Check(syAs);
  }
  if (ParseBody) {
    TDbObj* const saved = ParsedObj;
    ReadBodyStatements(aPrc);
    ParsedObj = saved;
    aPrc->SetBody(TextFrom(start));
  } else {
    // The returned text is not used, because AS has already been read and the body must include
    // it. The text is copied from the buffer instead: with start at 40 and ix at 101 after the
    // read, the length is 60, which covers positions 40 to 99.
    ReadToGo();
    // From AS to the end of the line before GO.
    aPrc->SetBody(Trim(CopyText(start, ix - 1 - start)));
    NextSym();
  }
  aPrc->SetBody(TrimTextLines(aPrc->Body()));
  DoLogNextLine((aFunc ? "Function: " : "Procedure: ") + aPrc->ObjName());
  stDbObj = TDbObject::dboProcedure;
  stObjName = aPrc->ObjName();
  stDbOper = aAlter ? TDbOperation::odbAlter : TDbOperation::odbCreate;
}

// ---- triggers --------------------------------------------------------------------------------

void TMSSQLParser::ParseCreateTrigger(TTrgData* aTrg, bool aAlter) {
  Accept(syTrigger);
  ReadObjName(TDbObject::dboUnknown, true);
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = nullptr;
  // The same lookup as for routines: the qualified name, then the bare name, and a trigger that is
  // not found turns the ALTER into a CREATE.
  if (aAlter) {
    trg = Objs ? Objs->GetTrigger(QualifiedName(IdentUsrName, IdentObjName)) : nullptr;
    if (!trg && Objs) trg = Objs->GetTrigger(IdentObjName);
    if (!trg) aAlter = false;
  } else {
    trg = aTrg;
  }
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    created->SetObjName(IdentObjName);
    if (!IdentUsrName.empty()) created->SetSchema(IdentUsrName);
    trg = created.get();
  }
  Check(syOn);
  NextSym();
  bool tableTrigger = false;
  if (Sy == syDatabase) {
    // A trigger on the database or the server has no table, so the words of its scope take the
    // place of the table name.
    trg->SetOwnName("DATABASE");
    NextSym();
  } else if (Sy == syAll) {
    NextSym();
    MustBe("SERVER");
    NextSym();
    trg->SetOwnName("ALL SERVER");
  } else {
    tableTrigger = true;
    ReadObjName(TDbObject::dboUnknown, true);
    trg->SetOwnName(IdentObjName);
    // The table's schema becomes the trigger's, because Link_Depend looks the table up by the
    // trigger's schema and owner name. ON sales.orders gives the owner name orders and the schema
    // sales, and the link is sought under both.
    if (!IdentUsrName.empty()) trg->SetSchema(IdentUsrName);
  }
  // WITH ENCRYPTION / EXECUTE AS ... before the timing.
  if (Sy == syWith && !IsWord("APPEND")) {
    // What follows WITH decides whether this clause belongs here, so the position is saved before
    // looking. For any word but ENCRYPTION or EXECUTE the parser goes back to WITH and leaves it
    // to the steps below.
    TParseContext saved(this);
    NextSym();
    if (IsWord("ENCRYPTION") || Sy == syExec) {
      for (;;) {
        if (Sy == syExec) {
          NextCheck(syAs);
          NextSym();
          NextSym();
        } else {
          NextSym();
        }
        if (Sy != syComma) break;
        NextSym();
      }
    } else {
      saved.GotoContext();
    }
  }
  if (Sy == syFor) {
    trg->BefAft = TBefAftType::baFor;
    NextSym();
  } else if (IsWord("AFTER")) {
    trg->BefAft = TBefAftType::baAfter;
    NextSym();
  } else if (IsWord("INSTEAD")) {
    NextCheck(syOf);
    trg->BefAft = TBefAftType::baInsteadOf;
    NextSym();
  } else {
    ErrMsg("Must be: FOR / AFTER / INSTEAD OF");
    // The wrong word is passed, so the event list is still read after the message.
    NextSym();
  }
  if (tableTrigger) {
    trg->InsUpdDel.Clear();
    // Not the shared ReadTriggerEvents: a word that is no event is passed
    // over without a message and the list goes on, where the shared reader
    // stops at it or refuses it.
    for (;;) {
      if (Sy == syInsert)
        trg->InsUpdDel.Insert(TInsUpdDelType::iudInsert);
      else if (Sy == syUpdate)
        trg->InsUpdDel.Insert(TInsUpdDelType::iudUpdate);
      else if (Sy == syDelete)
        trg->InsUpdDel.Insert(TInsUpdDelType::iudDelete);
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  } else {
    // Events of database and server triggers are kept as text, joined by a comma and a space
    // whatever the spacing in the source: CREATE_TABLE,DROP_TABLE becomes CREATE_TABLE,
    // DROP_TABLE.
    trg->EventType.clear();
    while (Sy == syIdent) {
      if (!trg->EventType.empty()) trg->EventType += ", ";
      trg->EventType += Ident;
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  }
  if (Sy == syWith) {
    NextSym();
    MustBe("APPEND");
    trg->WithAppend = true;
    NextSym();
  }
  if (Sy == syNot) {
    NextCheck(syFor);
    NextCheck(syReplication);
    NextSym();
    trg->NotForReplication = true;
  }
  Check(syAs);
  if (ParseBody) {
    NextSym();
    const std::int32_t start = SyBegPos;
    TDbObj* const saved = ParsedObj;
    ReadBodyStatements(trg);
    ParsedObj = saved;
    trg->SetBody(TextFrom(start));
  } else {
    trg->SetBody(Trim(ReadToGo()));
    NextSym();
  }
  trg->SetBody(TrimTextLines(trg->Body()));
  DoLogNextLine("Trigger: " + trg->ObjName());
  stDbObj = TDbObject::dboTrigger;
  stObjName = trg->ObjName();
  stDbOper = aAlter ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (created) AddObj(created, true);
}

// ---- rules and defaults --------------------------------------------------------------------------

void TMSSQLParser::ParseCreateRule(TRulData* aRule) {
  Accept(syRule);
  std::unique_ptr<TRulData> created;
  TRulData* rule = aRule;
  if (!rule) {
    created = std::make_unique<TRulData>(Objs);
    rule = created.get();
  }
  rule->SetObjName(ReadUnqualifiedName());
  rule->Bracket = false;
  Check(syAs);
  if (ParseBody) {
    NextSym();
    const std::int32_t start = SyBegPos;
    // Reading the expression takes the parser to its end; what the rule stores is the source text
    // between the two positions.
    ReadExpression(rule);
    rule->RuleExpr = TextFrom(start);
  } else {
    rule->RuleExpr = Trim(ReadToGo());
    NextSym();
  }
  stDbObj = TDbObject::dboRule;
  stDbOper = TDbOperation::odbCreate;
  stObjName = rule->ObjName();
  DoLogNextLine("Rule: " + rule->ObjName());
  // Without a model a newly made rule is freed on return, but the log line and the st fields have
  // been set from it by then.
  if (created && Objs) Objs->AddObj(std::move(created));
}

void TMSSQLParser::ParseCreateDefault(TDefData* aDefault) {
  Accept(syDefault);
  std::unique_ptr<TDefData> created;
  TDefData* def = aDefault;
  if (!def) {
    created = std::make_unique<TDefData>(Objs);
    def = created.get();
  }
  def->SetObjName(ReadUnqualifiedName());
  def->Bracket = false;
  Check(syAs);
  if (ParseBody) {
    NextSym();
    // Taken after the step past AS, so DefExpr holds the bare value: CREATE DEFAULT d AS 0 stores
    // text that begins at 0.
    const std::int32_t start = SyBegPos;
    ReadExpression(def);
    def->DefExpr = TextFrom(start);
  } else {
    def->DefExpr = Trim(ReadToGo());
    NextSym();
  }
  stDbObj = TDbObject::dboDefault;
  stDbOper = TDbOperation::odbCreate;
  stObjName = def->ObjName();
  DoLogNextLine("Default: " + def->ObjName());
  if (created && Objs) Objs->AddObj(std::move(created));
}

// ---- the body pass and stored texts ---------------------------------------------------------------

void TMSSQLParser::ParseObjBodies() {
  if (!Objs) return;
  for (const auto& e : Objs->Viw) {
    ParseObjBody(e.Obj.get());
    DoProgressUpdate();
  }
  for (const auto& e : Objs->Prc) {
    ParseObjBody(e.Obj.get());
    DoProgressUpdate();
  }
  for (const auto& e : Objs->Trg) {
    ParseObjBody(e.Obj.get());
    DoProgressUpdate();
  }
}

void TMSSQLParser::ParseObjBody(TDbObj* aObj) {
  if (!aObj) return;
  SetTermStr("\r\nGO");
  ParsedObj = aObj;
  if (!aObj->Body().empty()) {
    // Only a view's body is parsed here, and only if it is not empty. For other kinds the call
    // just sets and clears the parser's state.
    if (auto* view = ObjAs<TViwData>(aObj)) {
      SetBuffer(view->Body());
      NextSym();
      // The stored body starts after AS, so it can open with the common table expressions of a
      // WITH clause before the SELECT.
      if (Sy == syWith) ParseWithClause(view);
      ParseSelect(view);
      SetBuffer("");
    }
  }
  ParsedObj = nullptr;
}

void TMSSQLParser::SplitColumnText(TOwnedNamedList<TFldData>& aList) {
  // A list with exactly one entry may hold a whole column text in that entry's name: the single
  // name "a, b" is read again as the two columns a and b. Empty lists and lists already split are
  // left as they are.
  if (aList.Count() != 1) return;
  // A copy, because the list that owns the name is cleared before the text is parsed.
  const std::string text = aList.Names(0);
  SetBuffer(text);
  aList.Clear();
  NextSym();
  ReadColumnList(&aList);
  SetBuffer("");
}

void TMSSQLParser::ParseObjText(TDbObj* aObj) {
  if (!aObj) return;
  SetTermStr("\r\nGO");
  ParsedObj = aObj;
  if (auto* idx = ObjAs<TIdxData>(aObj)) {
    SplitColumnText(idx->Flds);
  } else if (auto* ctr = ObjAs<TCtrData>(aObj)) {
    if (ctr->ctType() == TConstraintType::ctDefault) {
      const std::string body = ctr->Body();
      // The server stores a numeric default with two pairs of parentheses, and one pair is taken
      // off: "((0))" has 5 characters, and the 3 from position 1 give "(0)". The minimum of 4
      // keeps the opening and closing pairs from overlapping. A body such as "(0)" is not touched.
      if (body.size() >= 4 && body.compare(0, 2, "((") == 0 && body.compare(body.size() - 2, 2, "))") == 0)
        ctr->SetBody(body.substr(1, body.size() - 2));
    }
    SplitColumnText(ctr->Flds);
    SplitColumnText(ctr->RefFlds);
  } else if (!aObj->Text().empty()) {
    SetBuffer(aObj->Text());
    NextSym();
    // The readers below must parse the text whatever mode the caller chose, so ParseBody is forced
    // on and put back afterwards.
    const bool saved = ParseBody;
    ParseBody = true;
    if (auto* rule = ObjAs<TRulData>(aObj)) {
      Accept(syCreate);
      ParseCreateRule(rule);
    } else if (auto* def = ObjAs<TDefData>(aObj)) {
      Accept(syCreate);
      ParseCreateDefault(def);
    } else if (auto* prc = ObjAs<TPrcData>(aObj)) {
      Accept(syCreate);
      // The stored name stays: the text may carry an older name after a rename.
      const std::string name = prc->ObjName(), schema = prc->Schema();
      // With aAlter false the routine passed in is used without a lookup, and since no new object
      // is made, none is added to the model.
      ParseCreateRoutine(prc, false, prc->Func);
      prc->SetObjName(name);
      prc->SetSchema(schema);
    } else if (auto* trg = ObjAs<TTrgData>(aObj)) {
      Accept(syCreate);
      const std::string name = trg->ObjName(), schema = trg->Schema();
      ParseCreateTrigger(trg, false);
      trg->SetObjName(name);
      // ParseCreateTrigger overwrites the schema when the ON clause names the table's, so the
      // stored one has to be put back.
      trg->SetSchema(schema);
    } else if (auto* view = ObjAs<TViwData>(aObj)) {
      Accept(syCreate);
      ParseCreateView(view);
    }
    ParseBody = saved;
    SetBuffer("");
  }
  ParsedObj = nullptr;
}

void TMSSQLParser::Link_Depend() {
  TCustomSQLParser::Link_Depend();
  if (!Objs) return;
  LinkColumnDependencies();
  for (const auto& e : Objs->Trg) {
    auto* trg = e.Obj.get();
    if (!trg || trg->OwnName().empty()) continue;
    // Database and server triggers come through here too, with DATABASE or ALL SERVER as owner
    // name; a link is made only where a table of that name is found.
    if (TTblData* tbl = Objs->GetTable(QualifiedName(trg->Schema(), trg->OwnName())))
      AddDependency(trg, tbl, "");
  }
  for (const auto& e : Objs->Idx) {
    auto* idx = e.Obj.get();
    if (!idx) continue;
    // Links indexes on views only; for an index on a table GetView finds no view and the loop goes
    // on.
    if (TViwData* view = Objs->GetView(QualifiedName(idx->Schema(), idx->TblName)))
      AddDependency(idx, view, "");
  }
}

}  // namespace qor
