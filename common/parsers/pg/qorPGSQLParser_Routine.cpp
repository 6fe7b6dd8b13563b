// The routines of the PostgreSQL parser: CREATE FUNCTION and PROCEDURE,
// ALTER FUNCTION, CREATE TRIGGER and CREATE RULE, the stored texts of these
// objects and of views, and the PL/pgSQL statements of function bodies.
#include <algorithm>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsg.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

namespace {

// The words of a type name that follow its first word (character varying,
// double precision, timestamp with time zone).
bool ContinuesTypeName(TPGSQLParser& aParser) {
  // ReadRoutineParam asks this about the second word. Without it "double precision" would be read
  // as a parameter called double of type precision.
  return aParser.IsWord("VARYING") || aParser.IsWord("PRECISION") || aParser.IsWord("WITH") ||
         aParser.IsWord("WITHOUT");
}

}  // namespace

// ---- functions ---------------------------------------------------------------------------

std::unique_ptr<TFldData> TPGSQLParser::ReadRoutineParam(TPrcData* aPrc) {
  // The field is built before anything is known of its name or type. InOut and Position are left
  // for ReadRoutineParams, which knows the mode word and the place in the list.
  auto fld = std::make_unique<TFldData>(Objs, aPrc);
  if (aPrc) {
    fld->OwnName = aPrc->ObjName();
    fld->OwnObj = aPrc;
  }
  // The first word is the parameter's name when another name follows it
  // (a type word may name a parameter: "date date"); otherwise it begins
  // the type of an unnamed parameter.
  bool named = false;
  if (Sy == syIdent) {
    // One symbol is read ahead and then taken back, so the first word is current again for
    // whichever branch follows: "a integer" makes named true, "integer)" leaves it false and the
    // word goes to ReadDataType.
    TParseContext here(this);
    NextSym();
    named = Sy == syIdent && !ContinuesTypeName(*this);
    here.GotoContext();
  }
  if (named) {
    fld->SetObjName(Ident);
    NextSym();
  }
  ReadDataType(fld.get());
  if (Sy == syDefault || Sy == syEqual) {
    NextSym();
    const std::int32_t start = SyBegPos;
    // The default is parsed to find its end and to note what it uses; its value is then cut from
    // the text between start and the comma or closing parenthesis that stopped the expression.
    ParseExpression(aPrc, {syComma, syRParen});
    // The server prints a literal default with a cast to the parameter's type.
    fld->SetDefValue(NormalizePGColumnDefault(TextFrom(start), *fld));
  }
  return fld;
}

// Reads the parenthesised parameters and then the RETURNS clause, if there is one. With aKeep
// false the same symbols are passed but nothing is stored; with aKeep true aPrc must not be null,
// since its old parameters are cleared at once and the new ones are added to it.
void TPGSQLParser::ReadRoutineParams(TPrcData* aPrc, bool aKeep) {
  if (aKeep) aPrc->ClearParams();
  Accept(syLParen);
  while (Sy == syIdent || Sy == syIn) {
    TParamInOutType mode = TParamInOutType::ioIn;
    // IN is a symbol of its own, while OUT, INOUT and VARIADIC arrive as plain words, hence the
    // two branches. "IN OUT" is the two-word spelling of INOUT and gives the same mode.
    if (Sy == syIn) {
      NextSym();
      if (IsWord("OUT")) {
        mode = TParamInOutType::ioInout;
        NextSym();
      }
    } else if (IsWord("OUT") || IsWord("INOUT") || IsWord("VARIADIC")) {
      // A parameter may itself be named "out": a mode word is one only
      // when a name or a type follows it.
      TParseContext here(this);
      // For "OUT total integer" the symbol after OUT is a name, so OUT is taken as the mode. If
      // something else follows, the word is left in place for ReadRoutineParam to read as part of
      // the parameter.
      NextSym();
      const bool isMode = Sy == syIdent;
      here.GotoContext();
      if (isMode) {
        // GotoContext has made the mode word current again, so these tests look at that word and
        // not at the one read ahead.
        mode = IsWord("OUT") ? TParamInOutType::ioOut
               : IsWord("INOUT") ? TParamInOutType::ioInout
                                 : TParamInOutType::ioVariadic;
        NextSym();
      }
    }
    std::unique_ptr<TFldData> fld = ReadRoutineParam(aPrc);
    fld->InOut = mode;
    if (aKeep) {
      // The count is taken before the field is added, so positions start at 0 and follow the order
      // written, whatever the mode of the parameter.
      fld->Position = aPrc->Params.Count();
      // The name is copied out first: the arguments of one call are evaluated in no fixed order,
      // and fld may already be empty when its name is asked for.
      const std::string name = fld->ObjName();
      aPrc->Params.Add(name, std::move(fld));
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  // A procedure, or a function whose result comes from its OUT parameters, has no RETURNS here and
  // ends with the list.
  if (!IsWord("RETURNS")) return;
  // RETURNS NULL ON NULL INPUT is an option, not a result.
  {
    // When NULL follows, the context is restored and the method leaves with RETURNS still current.
    // The option loop of ParseCreateFunction then reads the words again and sets ProcStrict.
    TParseContext here(this);
    NextSym();
    const bool option = Sy == syNull;
    here.GotoContext();
    if (option) return;
  }
  NextSym();
  if (IsWord("SETOF")) {
    if (aKeep) aPrc->RetSetOf = true;
    NextSym();
  }
  if (Sy == syTable) {
    // RETURNS TABLE (columns): the columns are the result.
    NextCheck(syLParen);
    NextSym();
    // The flag tells a table result from a single type, as both are filed in Returns. RETURNS
    // TABLE (id integer, name text) gives two named entries, with positions 0 and 1.
    if (aKeep) aPrc->ReturnsTable = true;
    while (Sy == syIdent) {
      std::unique_ptr<TFldData> fld = ReadColumnDef(aPrc, true);
      if (aKeep) {
        fld->Position = aPrc->Returns.Count();
        const std::string name = fld->ObjName();
        aPrc->Returns.Add(name, std::move(fld));
      }
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  } else if (IsWord("VOID") || IsWord("RECORD") || IsWord("TRIGGER") || IsWord("EVENT_TRIGGER")) {
    // The pseudo-types stand as written; they are no column type.
    if (aKeep) aPrc->RetValue = LowerCase(Ident);
    NextSym();
  } else {
    auto fld = std::make_unique<TFldData>(Objs, aPrc);
    fld->OwnObj = aPrc;
    fld->OwnName = aPrc ? aPrc->ObjName() : std::string();
    ReadDataType(fld.get());
    // An ordinary result is a single entry of Returns with an empty name. A pseudo-type makes no
    // entry and is found in RetValue instead.
    if (aKeep) aPrc->Returns.Add("", std::move(fld));
  }
}

// Reads either a whole definition or just a body, depending on the first word. At FUNCTION or
// PROCEDURE the head and options are read and the body is stored as text; at other words the text
// is taken as the body of aPrc and read for what it uses. ParseObjText relies on this by calling
// it once for each. With aPrc null a new object is made and filed in the model at the end.
void TPGSQLParser::ParseCreateFunction(TPrcData* aPrc) {
  std::unique_ptr<TPrcData> created;
  TPrcData* prc = aPrc;
  if (!prc) {
    created = std::make_unique<TPrcData>(Objs);
    prc = created.get();
  }
  bool header = false;
  if (IsWord("FUNCTION") || IsWord("PROCEDURE")) {
    prc->Func = IsWord("FUNCTION");
    NextSym();
    ReadObjName(prc, TDbObject::dboProcedure);
    stObjName = QualifiedName(IdentSchName, IdentObjName);
    stDbObj = TDbObject::dboProcedure;
    stDbOper = TDbOperation::odbCreate;
    if (Sy == syLParen) ReadRoutineParams(prc, true);
    header = true;
  }
  // The options PostgreSQL keeps beyond the ones the model names
  // (SECURITY DEFINER, PARALLEL SAFE, SET ..., COST, ROWS, LEAKPROOF),
  // in the order written.
  std::vector<std::string> extra;
  // Called only after the option's last symbol has been passed, so that the text from aStart
  // covers the whole option, as in "COST 100".
  auto keepFrom = [&](std::int32_t aStart) { extra.push_back(TextFrom(aStart)); };
  // Options may come in any order and number, so each turn looks at one of them afresh. The first
  // symbol that begins no known option ends the loop, as does the end of the text.
  while (header && !(Sy == syEOF && AtEnd())) {
    const std::int32_t start = SyBegPos;
    if (Sy == syAs) {
      NextCheck(syStringValue);
      prc->SetBody(StrVal);
      // This has to come before NextSym: the place is worked out from the start and end of the
      // string literal, which must still be the current symbol.
      KeepBodyPlace(prc);
      NextSym();
      if (Sy == syComma) {
        NextCheck(syStringValue);
        // A second string means that the first one was not a body but the object file of a C
        // function. It is moved to ObjFile before the body is emptied, and the empty body makes
        // ParseBodies pass over the function.
        prc->LinkSymbol = StrVal;
        prc->ObjFile = prc->Body();
        prc->SetBody("");
        NextSym();
      }
    } else if (IsWord("LANGUAGE")) {
      NextSym();
      // The language may be a bare word or a string, and is kept in lower case either way.
      // LANGUAGE SQL and LANGUAGE 'sql' both give "sql", the spelling the body pass compares with.
      if (Sy == syIdent) prc->Language = LowerCase(Ident);
      else if (Sy == syStringValue) prc->Language = LowerCase(StrVal);
      else Check(syIdent);
      NextSym();
    } else if (IsWord("IMMUTABLE") || IsWord("STABLE")) {
      prc->Volatile = UpperCase(Ident);
      NextSym();
    } else if (IsWord("VOLATILE")) {
      // VOLATILE is PostgreSQL's default and is kept as an empty value, so that writing it out and
      // leaving it out give the same result. It also undoes an IMMUTABLE or STABLE read before it.
      prc->Volatile.clear();
      NextSym();
    } else if (IsWord("CALLED")) {
      NextCheck(syOn);
      NextCheck(syNull);
      NextSym();
      MustBe("INPUT");
      NextSym();
      prc->ProcStrict = false;
    } else if (IsWord("RETURNS")) {
      // Only the option RETURNS NULL ON NULL INPUT is expected here, because ReadRoutineParams has
      // already read a RETURNS that names a type. It means the same as STRICT.
      NextCheck(syNull);
      NextCheck(syOn);
      NextCheck(syNull);
      NextSym();
      MustBe("INPUT");
      NextSym();
      prc->ProcStrict = true;
    } else if (IsWord("STRICT")) {
      prc->ProcStrict = true;
      NextSym();
    } else if (IsWord("COST") || IsWord("ROWS")) {
      NextCheck(syIntegerValue);
      NextSym();
      keepFrom(start);
    } else if (IsWord("SECURITY") || IsWord("EXTERNAL")) {
      if (IsWord("EXTERNAL")) NextSym();
      MustBe("SECURITY");
      NextSym();
      // SECURITY INVOKER is the default: only DEFINER is kept.
      const bool definer = IsWord("DEFINER");
      if (!definer && !IsWord("INVOKER")) ErrMsg("Must be: DEFINER / INVOKER");
      NextSym();
      // The fixed words are stored and not the text as written, so that EXTERNAL SECURITY DEFINER
      // and SECURITY DEFINER are kept alike.
      if (definer) extra.emplace_back("SECURITY DEFINER");
    } else if (IsWord("LEAKPROOF") || Sy == syNot) {
      if (Sy == syNot) NextSym();
      MustBe("LEAKPROOF");
      NextSym();
      keepFrom(start);
    } else if (IsWord("PARALLEL")) {
      NextSym();
      if (!(IsWord("SAFE") || IsWord("UNSAFE") || IsWord("RESTRICTED")))
        ErrMsg("Must be: SAFE / UNSAFE / RESTRICTED");
      // The word has to be noted before NextSym moves past it. PARALLEL UNSAFE is the server's
      // default and is therefore read but not kept.
      const bool unsafe = IsWord("UNSAFE");
      NextSym();
      if (!unsafe) keepFrom(start);
    } else if (IsWord("SET")) {
      // SET parameter {TO | =} value [, ...] | FROM CURRENT
      NextSym();
      Check(syIdent);
      NextSym();
      // Custom parameters have dotted names, such as myapp.level; each turn passes one dot and the
      // name after it.
      while (Sy == syPeriod) {
        NextCheck(syIdent);
        NextSym();
      }
      if (Sy == syFrom) {
        NextSym();
        MustBe("CURRENT");
        NextSym();
      } else {
        if (Sy == syTo) NextSym(); else Accept(syEqual);
        // One or more values: SET search_path TO app, public goes round twice. DEFAULT, TRUE,
        // FALSE and ON are symbols and not identifiers, so each has to be accepted by name.
        for (;;) {
          if (Sy == syIdent || Sy == syStringValue || Sy == syIntegerValue || Sy == syFloatValue ||
              Sy == syDefault || Sy == syTrue || Sy == syFalse || Sy == syOn)
            NextSym();
          else
            ErrMsg("Missing: <value> (SET of a function)");
          if (Sy != syComma) break;
          NextSym();
        }
      }
      keepFrom(start);
    } else if (IsWord("WINDOW")) {
      NextSym();
      keepFrom(start);
    } else if (IsWord("SUPPORT")) {
      NextSym();
      ReadObjName(nullptr, TDbObject::dboProcedure);
      keepFrom(start);
    } else if (IsWord("WITH")) {
      // The old attribute list: WITH (isStrict, isCachable).
      NextCheck(syLParen);
      NextSym();
      while (Sy == syIdent) {
        // The old attributes are turned into the fields that STRICT and IMMUTABLE set, so either
        // way of writing them gives the same object. A word that is neither ends the list and is
        // then met by the check for the closing parenthesis.
        if (IsWord("ISSTRICT")) prc->ProcStrict = true;
        else if (IsWord("ISCACHABLE")) prc->Volatile = "IMMUTABLE";
        else break;
        NextSym();
        if (Sy == syComma) NextSym();
      }
      Accept(syRParen);
    } else if (AtStandardBody()) {
      ReadStandardBody(prc, true);
    } else {
      break;
    }
  }
  if (header) {
    // The options are rebuilt from nothing at each reading of a head, so reading the same function
    // again does not double them. They are joined by single spaces, as in "COST 100 SECURITY
    // DEFINER".
    prc->ProcOption.clear();
    for (const std::string& e : extra) prc->ProcOption += (prc->ProcOption.empty() ? "" : " ") + e;
  }
  // The function's own body: PL/pgSQL, an SQL-standard body, or the SQL
  // statements of a LANGUAGE sql string, each read for what it uses (the
  // server checks an SQL body when the function is made: what it uses has
  // to be there first).
  if (!header && AtStandardBody()) {
    // In the body pass the text is already stored, so it is read with aKeep false, only for the
    // objects it uses.
    ReadStandardBody(prc, false);
  } else if (!header && prc->Language == "sql") {
    // The flag holds for this one reading of SQL statements. The destructor of TLoud clears it on
    // every way out of the branch, an exception included, so it cannot stay set for the next
    // object.
    fQuiet = true;
    struct TLoud {
      bool& Flag;
      ~TLoud() { Flag = false; }
    } loud{fQuiet};
    ParseStatements(prc, TStatementsEnd::seEnd);
  } else if (IsWord("DECLARE") || IsWord("BEGIN") || Sy == syShiftLeft) {
    // A label may stand before the outermost block, as in <<outer>> DECLARE ... BEGIN. ParseLabel
    // passes it and leaves the first word of the block current for ParseBlock.
    if (Sy == syShiftLeft) ParseLabel(prc);
    ParseBlock(prc);
  }
  if (created) {
    // The name, and below it the key and the kind, are copied while created surely still holds the
    // object: AddObj is handed the pointer itself and may take it over.
    const std::string name = created->ObjFullName();
    bool replaced = false;
    if (fOrReplace && Objs) {
      // The earlier routine is looked for by its key, not by its bare name, so that a routine of
      // the same name filed under another key is left alone.
      if (TDbObj* earlier = Objs->Prc.FindObject(created->ObjKeyDef())) {
        // The places are filed by the object's address. The entry goes before the object does, as
        // a later object could be given the same address and would then inherit a place that is
        // not its own.
        fBodyPlaces.erase(earlier);
        Objs->Prc.Delete(Objs->Prc.IndexOfObject(earlier));
        replaced = true;
      }
    }
    const std::string key = created->ObjKeyDef();
    const TDbObject kind = created->Func ? TDbObject::dboFunction : TDbObject::dboProcedure;
    // A routine replaced keeps its rights; a new one gets the defaults.
    if (TDbObj* filed = AddObj(created, true); filed && !replaced) {
      // The key is cut at its last opening parenthesis: one that ends in "(integer)" hands on just
      // that part, and a key without parentheses hands on an empty string.
      const std::size_t paren = key.rfind('(');
      ApplyPGDefaultPrivileges(filed->Schema(), filed->ObjName(),
                               paren == std::string::npos ? std::string() : key.substr(paren), kind, PosY());
    }
    DoLogNextLine("Function: " + name);
  }
}

// BEGIN alone opens a PL/pgSQL block, so the word after it has to decide. Callers must therefore
// ask this before they test for a plain BEGIN, as ParseCreateFunction does.
bool TPGSQLParser::AtStandardBody() { return (IsWord("BEGIN") && PeekWordIs("ATOMIC")) || IsWord("RETURN"); }

// Reads RETURN expression or BEGIN ATOMIC ... END. It runs with aKeep true while the head is read,
// which stores the text, and again with aKeep false when that stored text is itself being parsed
// as the body.
void TPGSQLParser::ReadStandardBody(TPrcData* aPrc, bool aKeep) {
  const std::int32_t start = SyBegPos;
  // The body pass reads it again: its messages are placed in the file.
  if (aKeep) KeepBodyPlace(aPrc, false);
  if (IsWord("RETURN")) {
    NextSym();
    ParseExpression(aPrc);
  } else {
    NextSym();  // BEGIN
    NextSym();  // ATOMIC
    ParseStatements(aPrc, TStatementsEnd::seEnd);
    // ParseStatements stops at END without passing it. Passing it here, before the text is cut,
    // makes END part of the stored body.
    Accept(syEnd);
  }
  if (aKeep) aPrc->SetBody(TextFrom(start));
}

void TPGSQLParser::ParseAlterFunction() {
  if (!IsWord("FUNCTION") && !IsWord("PROCEDURE") && !IsWord("ROUTINE")) MustBe("FUNCTION");
  NextSym();
  auto scratch = std::make_unique<TPrcData>(Objs);
  ReadObjName(scratch.get(), TDbObject::dboProcedure);
  scratch->Func = true;
  if (Sy == syLParen) ReadRoutineParams(scratch.get(), true);
  // The scratch object exists only to turn the written name and parameters into a key; the
  // function changed is the model's own. The result is null when the model holds no such function
  // or there is no model.
  TPrcData* prc = Objs ? Objs->GetProcedure(scratch->ObjKeyDef()) : nullptr;
  if (IsWord("OWNER")) ReadOwnerTo(prc);
  // RENAME, SET SCHEMA, SET parameter, DEPENDS ON ... change nothing the
  // model keeps of the script's function.
  SkipStatement();
}

// ---- triggers ---------------------------------------------------------------------------------

const TTriggerEventWords TPGSQLParser::kTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {"INSERT"};
  w.Update = {"UPDATE"};
  w.Delete = {"DELETE"};
  w.Truncate = {"TRUNCATE"};
  w.Of = {"OF"};
  // OR parts the events, so "INSERT OR UPDATE OF a, b OR DELETE" holds three of them, while the
  // commas belong to the column list of the second.
  w.Separator = {syOr};
  return w;
}();

// Reads a trigger from the word TRIGGER on, either into aTrg, when ParseObjText reads a stored
// text, or into a new object that is filed at the end. The head goes into separate fields;
// everything from WHEN or EXECUTE on is kept as one text.
void TPGSQLParser::ParseCreateTrigger(TTrgData* aTrg) {
  MustBe("TRIGGER");
  NextSym();
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = aTrg;
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    trg = created.get();
  }
  ReadObjName(nullptr, TDbObject::dboTrigger);
  trg->SetObjName(IdentObjName);
  if (!IdentSchName.empty()) trg->SetSchema(IdentSchName);
  // A trigger passed in may have been read before. Events, level and columns are cleared first, or
  // those of the earlier reading would be mixed with the new ones.
  trg->InsUpdDel = {};
  trg->ForEachRow = false;
  trg->ForEachStatement = false;
  trg->Flds.Clear();
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboTrigger;
  stDbOper = TDbOperation::odbCreate;
  if (IsWord("BEFORE")) {
    trg->BefAft = TBefAftType::baBefore;
    NextSym();
  } else if (IsWord("AFTER")) {
    trg->BefAft = TBefAftType::baAfter;
    NextSym();
  } else if (IsWord("INSTEAD")) {
    trg->BefAft = TBefAftType::baInsteadOf;
    NextSym();
    MustBe("OF");
    NextSym();
  } else {
    ErrMsg("Must be: BEFORE / AFTER");
    NextSym();
  }
  ReadTriggerEvents(trg->InsUpdDel, kTriggerEventWords, [this, trg] {
    // UPDATE OF columns: the trigger fires for these columns only.
    do {
      // The list is entered with OF current and repeated with a comma current; NextCheck steps
      // over either to the column name. "OF a, b" adds a and b and leaves the symbol after b for
      // the event reader.
      NextCheck(syIdent);
      trg->Flds.Add(Ident, nullptr);
      NextSym();
    } while (Sy == syComma);
  });
  Accept(syOn);
  ReadObjName(nullptr, TDbObject::dboTable);
  // A trigger lives in the schema of its table, so a schema written with the table replaces one
  // written with the trigger's name.
  if (!IdentSchName.empty()) trg->SetSchema(IdentSchName);
  trg->SetOwnName(IdentObjName);
  stOwnName = IdentObjName;
  trg->RefOldTbl.clear();
  trg->RefNewTbl.clear();
  if (IsWord("REFERENCING")) {
    // The transition tables: {OLD | NEW} TABLE [AS] name, once each.
    NextSym();
    while (Sy == syOld || Sy == syNew) {
      // The target is chosen while OLD or NEW is still the current symbol, since the next line
      // moves past it. The two tables may come in either order, and one not named stays empty.
      std::string& name = Sy == syOld ? trg->RefOldTbl : trg->RefNewTbl;
      NextCheck(syTable);
      NextSym();
      if (Sy == syAs) NextSym();
      Check(syIdent);
      name = Ident;
      NextSym();
    }
  }
  // The clause is optional, and without it both flags stay false. The word EACH may be left out
  // too.
  if (Sy == syFor) {
    NextSym();
    if (IsWord("EACH")) NextSym();
    if (IsWord("STATEMENT")) trg->ForEachStatement = true;
    else if (IsWord("ROW")) trg->ForEachRow = true;
    else ErrMsg("Must be: For each STATEMENT / ROW");
    NextSym();
  }
  // The condition stays with the EXECUTE clause: the model writes the
  // head, the body follows it.
  const std::int32_t bodyStart = SyBegPos;
  if (Sy == syWhen) {
    NextSym();
    // Check tests the parenthesis without passing it, so that ParseExpression reads the condition
    // with its parentheses and ends after the closing one.
    Check(syLParen);
    ParseExpression(trg);
  }
  MustBe("EXECUTE");
  NextSym();
  if (!IsWord("PROCEDURE") && !IsWord("FUNCTION")) ErrMsg("Must be: PROCEDURE / FUNCTION");
  NextSym();
  // It collects the function's name for the lookup below. PostgreSQL declares trigger functions
  // without parameters, so the arguments written in the call are read for what they use and play
  // no part in the key.
  TPrcData scratch(Objs);
  scratch.Func = true;
  ReadObjName(&scratch, TDbObject::dboProcedure);
  Accept(syLParen);
  if (Sy != syRParen) ReadExprList(trg, true, nullptr);
  Accept(syRParen);
  // Cut only after the closing parenthesis has been passed, so the body is complete, for example
  // "WHEN (new.a > 0) EXECUTE FUNCTION f()".
  const std::string body = TextFrom(bodyStart);
  trg->SetBody(body);
  if (Objs)
    if (TPrcData* fn = Objs->GetProcedure(scratch.ObjKeyDef())) AddDependency(trg, fn, "");
  if (created) {
    const std::string name = created->ObjName();
    AddObj(created, true);
    DoLogNextLine("Trigger: " + name);
  }
}

// ---- rules ----------------------------------------------------------------------------------

void TPGSQLParser::ParseCreateRule(TRulData* aRul) {
  // The rule is read into rul, which is the object passed in or a new one. Fields that a clause
  // may leave out, such as Cond, Action and RuleExpr, are emptied before that clause is looked
  // for, so that a second reading keeps nothing of the first.
  MustBe("RULE");
  NextSym();
  std::unique_ptr<TRulData> created;
  TRulData* rul = aRul;
  if (!rul) {
    created = std::make_unique<TRulData>(Objs);
    rul = created.get();
  }
  ReadObjName(nullptr, TDbObject::dboRule);
  rul->SetObjName(IdentObjName);
  rul->SetSchema(IdentSchName);
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboRule;
  stDbOper = TDbOperation::odbCreate;
  Accept(syAs);
  Accept(syOn);
  if (Sy == sySelect) rul->Event = TInsUpdDelType::iudSelect;
  else if (IsWord("INSERT")) rul->Event = TInsUpdDelType::iudInsert;
  else if (IsWord("UPDATE")) rul->Event = TInsUpdDelType::iudUpdate;
  else if (IsWord("DELETE")) rul->Event = TInsUpdDelType::iudDelete;
  else ErrMsg("Must be: SELECT / INSERT / UPDATE / DELETE");
  NextCheck(syTo);
  NextSym();
  ReadObjName(nullptr, TDbObject::dboTable);
  rul->TblName = IdentObjName;
  if (!IdentSchName.empty()) rul->SchName = IdentSchName;
  // A rule belongs to its table, and lives in the table's schema.
  rul->SetSchema(rul->SchName);
  stOwnName = IdentObjName;
  LinkDepend(rul, QualifiedName(rul->SchName, rul->TblName),
             TDbObjectSet{TDbObject::dboTable, TDbObject::dboView});
  // The rule's NEW and OLD stand for rows of its table.
  TParseContext* scope = PushContext();
  // Both names are added as aliases of the rule's table, so that new.a and old.a in the condition
  // can be followed to its columns. The scope is closed again before DO.
  scope->AddTable(QualifiedName(rul->SchName, rul->TblName), "new");
  scope->AddTable(QualifiedName(rul->SchName, rul->TblName), "old");
  scope->SecondPass = true;
  rul->Cond.clear();
  if (Sy == syWhere) {
    NextSym();
    const std::int32_t start = SyBegPos;
    // DO is given as a stop symbol because it follows the condition directly. Cond then holds the
    // condition without the word WHERE.
    ParseExpression(rul, {syDo});
    rul->Cond = TextFrom(start);
  }
  PopContext();
  Check(syDo);
  NextSym();
  rul->Action.clear();
  if (IsWord("ALSO") || IsWord("INSTEAD")) {
    // Kept in upper case, and left empty when neither word is written.
    rul->Action = UpperCase(Ident);
    NextSym();
  }
  rul->Nothing = false;
  rul->RuleExpr.clear();
  if (IsWord("NOTHING")) {
    // NOTHING is the whole action.
    rul->Nothing = true;
    NextSym();
  } else {
    const std::int32_t start = SyBegPos;
    if (Sy == syLParen) {
      NextSym();
      // Several actions are parted by semicolons, and empty ones are allowed. A statement followed
      // by neither a semicolon nor the closing parenthesis ends the loop, and the check after it
      // then meets the unexpected symbol.
      while (Sy != syRParen && !(Sy == syEOF && AtEnd())) {
        if (Sy != syTerminator) ParseStatement(rul);
        if (Sy == syTerminator) NextSym();
        else if (Sy != syRParen) break;
      }
      Accept(syRParen);
    } else {
      ParseStatement(rul);
    }
    // The start was taken before the opening parenthesis, so a list of actions is stored with its
    // parentheses.
    rul->RuleExpr = TextFrom(start);
  }
  if (created) {
    const std::string name = created->ObjName();
    AddObj(created, true);
    DoLogNextLine("Rule: " + name);
  }
}

// ---- stored texts --------------------------------------------------------------------------------

void TPGSQLParser::ParseObjText(TDbObj* aObj) {
  if (!aObj) return;
  SetTermStr(";");
  ParsedObj = aObj;
  // A function is handled in two steps, its definition and then its body. The other kinds are read
  // in one pass from a single stored text.
  if (auto* prc = ObjAs<TPrcData>(aObj)) {
    if (!prc->Text().empty()) {
      // The text is copied because the next line empties the stored one. With Text empty, a later
      // call for the same function goes straight to its body.
      const std::string text = prc->Text();
      prc->SetText({});
      LoadText(text);
      NextCheck(syCreate);
      NextSym();
      if (Sy == syOr) {
        NextSym();
        MustBe("REPLACE");
        NextSym();
      }
      ParseCreateFunction(prc);
    }
    // The body of a whole definition is read in turn.
    if (!prc->Body().empty()) {
      // This is not an alternative to the step above but follows it: reading the definition fills
      // Body, which is then loaded as a text of its own. As it begins with no FUNCTION or
      // PROCEDURE, ParseCreateFunction treats it as a body.
      LoadText(prc->Body());
      NextSym();
      ParseCreateFunction(prc);
    }
  } else if (auto* trg = ObjAs<TTrgData>(aObj)) {
    if (!trg->Text().empty()) {
      SetBuffer(trg->Text());
      NextSym();
      Accept(syCreate);
      // CREATE CONSTRAINT TRIGGER has one more word before TRIGGER, which ParseCreateTrigger
      // expects to be current.
      if (Sy == syConstraint) NextSym();
      ParseCreateTrigger(trg);
    }
  } else if (auto* rul = ObjAs<TRulData>(aObj)) {
    if (!rul->Text().empty()) {
      SetBuffer(rul->Text());
      NextSym();
      Accept(syCreate);
      if (Sy == syOr) {
        NextSym();
        MustBe("REPLACE");
        NextSym();
      }
      ParseCreateRule(rul);
    }
  } else if (auto* viw = ObjAs<TViwData>(aObj)) {
    if (!viw->Body().empty()) {
      SetBuffer(viw->Body());
      NextSym();
      if (Sy == sySelect) {
        NextSym();
        // The column list is passed only while it is empty. A view that already has its columns
        // gets null here, so the query adds no second set.
        ParseSelect(viw, viw->Flds.Empty() ? &viw->Flds : nullptr);
      } else {
        ParseCreateView(viw);
      }
    }
  }
  ParsedObj = nullptr;
  ClearBuffer();
}

void TPGSQLParser::KeepBodyPlace(const TDbObj* aObj, bool aQuoted) {
  // A place is of use only with a file to point into. Positions count from 1, so anything lower
  // has no character in the buffer.
  if (ScriptFileName().empty() || SyBegPos < 1) return;
  const TTextView buf = Buffer();
  const std::size_t begin = static_cast<std::size_t>(SyBegPos) - 1;
  // The literal runs up to ch; Line is the line of ch, and counts every
  // line feed read since the literal began.
  const std::size_t end = std::min(static_cast<std::size_t>(ix) - 1, buf.size());
  std::int32_t line = Line;
  for (std::size_t i = begin; i <= end && i < buf.size(); ++i)
    if (buf[i] == U'\n') --line;
  std::size_t lineStart = begin;
  while (lineStart > 0 && buf[lineStart - 1] != U'\n') --lineStart;
  // Past the opening quote ($tag$, E' or '): the body's text is the string's
  // whole value.
  std::size_t at = begin;
  // Passes the opening tag up to and including its second dollar sign. For $$ that is two
  // characters, for $fn$ four.
  if (aQuoted && at < end && buf[at] == U'$') {
    for (++at; at < end && buf[at] != U'$'; ++at) {
    }
    ++at;
  } else if (aQuoted) {
    // An E string has one character more before its text, the letter itself. When aQuoted is false
    // neither branch runs, because an SQL-standard body starts with its own first word.
    if (at < end && (buf[at] == U'E' || buf[at] == U'e')) ++at;
    ++at;
  }
  // Line and column both count from 1. A $$ that begins three characters into its line puts the
  // text at offset 5, which is column 6. An earlier place of the same object is overwritten.
  fBodyPlaces[aObj] = {ScriptFileName(), line, static_cast<std::int32_t>(at - lineStart + 1)};
}

void TPGSQLParser::ParseBodies() {
  if (!Objs) return;
  // From here on messages are attached to the functions they concern, and
  // placed in the file a function was read from.
  SetScriptFileName("");
  for (int i = 0; i < Objs->Prc.Count(); ++i) {
    auto* prc = Objs->Prc[i];
    // Functions kept in an object file have an empty body and are passed over here.
    if (!prc || prc->Body().empty()) continue;
    // With the definition text emptied, ParseObjText skips its first step and reads only the body.
    prc->SetText({});
    DoLogNextLine("Parse body: " + prc->ObjFullName());
    const auto place = fBodyPlaces.find(prc);
    // It points into fBodyPlaces and is not a copy. A function without a recorded place gets null,
    // and the file name is then set to an empty string.
    fBodyPlace = place != fBodyPlaces.end() ? &place->second : nullptr;
    SetScriptFileName(fBodyPlace ? fBodyPlace->FileName : std::string());
    ParseObjText(prc);
  }
  // Both are reset after the loop, or what is reported later would still be placed in the file of
  // the last function.
  fBodyPlace = nullptr;
  SetScriptFileName("");
}

// ---- PL/pgSQL ----------------------------------------------------------------------------------------

namespace {

// A syEOF symbol alone does not count as the end; the parser must also report that its text is
// used up.
bool AtTextEnd(const TPGSQLParser& aParser) { return aParser.Sy == syEOF && aParser.AtEnd(); }

}  // namespace

// Reads at least one expression, so a caller with an optional list has to look first whether one
// begins. The symbol after the last expression stays current.
void TPGSQLParser::ReadExpressions(TDbObj* aObj) {
  for (;;) {
    ParseExpression(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
}

void TPGSQLParser::ParseStatements(TDbObj* aObj, TStatementsEnd aEnd) {
  // Statements, lists of statements and blocks call one another, so nesting in the text becomes
  // recursion here. Each of the three methods makes a TNesting and returns at once when it is not
  // Ok.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  for (;;) {
    // END closes a list of any kind. Like the other closing words below, it is left current,
    // because only the caller knows what has to follow it.
    if (AtTextEnd(*this) || Sy == syEnd) return;
    // The caller names the further words that close its list. ELSE ends a branch of IF or CASE,
    // but with seEnd it is no closing word and goes to ParseStatement like any other symbol.
    switch (aEnd) {
      case TStatementsEnd::seBlock:
        if (IsWord("EXCEPTION")) return;
        break;
      case TStatementsEnd::seIf:
        if (Sy == syElse || IsWord("ELSIF") || IsWord("ELSEIF")) return;
        break;
      case TStatementsEnd::seWhen:
        if (Sy == syElse || Sy == syWhen) return;
        break;
      case TStatementsEnd::seEnd: break;
    }
    // Extra semicolons are passed as empty statements, and the last statement before END may stand
    // without one.
    if (Sy != syTerminator) ParseStatement(aObj);
    if (Sy == syTerminator) NextSym();
  }
}

void TPGSQLParser::ParseBlock(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (IsWord("DECLARE")) {
    LocalVariables.clear();
    ParseDeclarations(aObj);
  }
  MustBe("BEGIN");
  NextSym();
  // A bare "BEGIN;" opens a transaction and has no END, so it goes straight to the semicolon at
  // the bottom.
  if (Sy != syTerminator) {
    if (IsWord("WORK") || IsWord("TRANSACTION") || IsWord("ISOLATION")) {
      // BEGIN of a transaction, not of a block.
      if (!IsWord("ISOLATION")) NextSym();
      // Transaction modes come in any order, and the comma between two of them may be left out.
      // The first symbol that begins no mode ends the list.
      for (;;) {
        if (IsWord("ISOLATION")) {
          NextSym();
          MustBe("LEVEL");
          NextSym();
          if (IsWord("SERIALIZABLE")) {
            NextSym();
          } else if (IsWord("REPEATABLE")) {
            NextSym();
            MustBe("READ");
            NextSym();
          } else if (IsWord("READ")) {
            NextSym();
            if (IsWord("COMMITTED") || IsWord("UNCOMMITTED") || IsWord("COMMITED") || IsWord("UNCOMMITED"))
              NextSym();
            else
              ErrMsg("Must be: COMMITED / UNCOMMITED");
          }
        } else if (IsWord("READ")) {
          NextSym();
          if (IsWord("WRITE") || Sy == syOnly) NextSym();
          else ErrMsg("Must be: READ WRITE / READ ONLY");
        } else if (Sy == syNot) {
          NextSym();
          MustBe("DEFERRABLE");
          NextSym();
        } else if (Sy == syDeferrable || IsWord("DEFERRABLE")) {
          NextSym();
        } else {
          break;
        }
        if (Sy == syComma) NextSym();
      }
    } else {
      ParseStatements(aObj, TStatementsEnd::seBlock);
      if (IsWord("EXCEPTION")) {
        // EXCEPTION WHEN condition [OR condition] THEN statements ...
        NextSym();
        while (Sy == syWhen) {
          NextSym();
          // Conditions joined by OR have the shape of an ordinary expression, so they are read as
          // one, up to THEN. The handler's statements then stop at the next WHEN or at the block's
          // END.
          ParseExpression(aObj, {syThen});
          Accept(syThen);
          ParseStatements(aObj, TStatementsEnd::seWhen);
        }
      }
      Accept(syEnd);
      // END may repeat the block's label.
      if (Sy == syIdent && !IsWord("IF") && !IsWord("LOOP")) NextSym();
    }
  }
  if (Sy == syTerminator) NextSym();
}

void TPGSQLParser::ParseDeclarations(TDbObj* aObj) {
  (void)aObj;
  // DECLARE may be repeated within one section, which is why both loops test for it. BEGIN ends
  // the section and is left for ParseBlock.
  while (IsWord("DECLARE")) {
    NextSym();
    while (Sy == syIdent && !IsWord("BEGIN") && !IsWord("DECLARE")) {
      Check(syIdent);
      const std::string name = Ident;
      LocalVariables.push_back(name);
      NextSym();
      if (IsWord("CONSTANT")) NextSym();
      if (IsWord("ALIAS")) {
        // name ALIAS FOR $1
        NextSym();
        Accept(syFor);
        // An alias has no type or query to follow, so what remains is skipped up to the semicolon.
        SkipTo({syTerminator});
      } else if (IsWord("CURSOR") || IsWord("NO") || IsWord("SCROLL")) {
        // name [NO] SCROLL CURSOR [(arguments)] FOR query
        SkipTo({syFor, syTerminator});
        if (Sy == syFor) {
          NextSym();
          if (Sy == sySelect) {
            NextSym();
            ParseSelect(aObj, nullptr);
          }
        }
        SkipTo({syTerminator});
      } else {
        // The field serves only to give ReadDataType somewhere to put the type and is dropped at
        // the end of the turn; just the variable's name is kept.
        auto var = std::make_unique<TFldData>(Objs, nullptr);
        var->SetObjName(name);
        ReadDataType(var.get());
        // NOT NULL, COLLATE and the initial value are accepted in any order. DEFAULT, := and = all
        // introduce the value, which is parsed for the objects it uses.
        for (;;) {
          if (Sy == syCollate) {
            NextCheck(syIdent);
            NextSym();
          } else if (Sy == syNot) {
            NextCheck(syNull);
            NextSym();
          } else if (Sy == syNull) {
            NextSym();
          } else if (Sy == syDefault || Sy == syAssign || Sy == syEqual) {
            NextSym();
            ParseExpression(aObj);
          } else {
            break;
          }
        }
      }
      Accept(syTerminator);
    }
  }
}

// Reads one statement, choosing first by symbol and then, for identifiers, by word. Most branches
// leave the closing semicolon to ParseStatements. Words that begin no known statement are taken as
// a variable being assigned to.
void TPGSQLParser::ParseStatement(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syShiftLeft) {
    ParseLabel(aObj);
  }
  switch (Sy) {
    case sySelect:
      // ParseSelect starts after the word SELECT. PERFORM stands in the same place as SELECT, so
      // its branch below can call it in the same way.
      NextSym();
      ParseSelect(aObj, nullptr);
      if (Sy == syInto) {
        NextSym();
        if (IsWord("STRICT")) NextSym();
        // The targets are variables, yet they are read as expressions so that forms such as
        // rec.field and a[1] are passed too.
        ReadExpressions(aObj);
      }
      return;
    case syFor: ParseFor(aObj); return;
    case syCreate: ParseCreate(); return;
    case syNew:
    case syOld:
      NextSym();
      Check(syPeriod);
      NextCheck(syIdent);
      {
        const std::string column = Ident;
        NextSym();
        // NEW.column := value: no dependency on the trigger's table.
        if (Sy == syAssign || Sy == syEqual) {
          NextSym();
          ParseExpression(aObj);
        } else {
          ErrMsg("Invalid statement (? assignment)");
        }
        (void)column;
      }
      return;
    case syLParen:
      // A parenthesised query of a rule action.
      ParseExpression(aObj);
      return;
    case syCase: ParseCaseStatement(aObj); return;
    case syNull:
      // NULL; does nothing.
      NextSym();
      return;
    case syIdent: break;
    default:
      ErrMsg("Unknown statement - StatementCompound(" + SymbolName(Sy) + ")");
      // The symbol has to be passed here: ParseStatements would otherwise meet it again on its
      // next turn and never get beyond it.
      NextSym();
      return;
  }
  if (IsWord("BEGIN") || IsWord("DECLARE")) {
    ParseBlock(aObj);
  } else if (IsWord("ALTER")) {
    ParseAlter();
  } else if (IsWord("INSERT")) {
    ParseInsert(aObj);
  } else if (IsWord("UPDATE")) {
    ParseUpdate(aObj);
  } else if (IsWord("DELETE")) {
    ParseDelete(aObj);
  } else if (IsWord("IF")) {
    ParseIf(aObj);
  } else if (IsWord("RETURN")) {
    NextSym();
    if (IsWord("NEXT")) {
      // RETURN NEXT goes on to the test below, which reads its value if there is one. A plain
      // RETURN ends there at the semicolon.
      NextSym();
    } else if (IsWord("QUERY")) {
      NextSym();
      if (IsWord("EXECUTE")) {
        ParseExecute(aObj);
        // The USING values of RETURN QUERY EXECUTE are skipped and not read, unlike those of a
        // plain EXECUTE below.
        SkipTo({syTerminator});
        return;
      }
      if (Sy == sySelect) {
        NextSym();
        ParseSelect(aObj, nullptr);
        return;
      }
      if (IsWord("WITH") || IsWord("VALUES") || Sy == syLParen) {
        ParseQueryExpr(aObj);
        return;
      }
    }
    if (Sy != syTerminator && !AtTextEnd(*this)) ParseExpression(aObj);
  } else if (IsWord("WITH") || IsWord("VALUES")) {
    // A query with common table expressions, or a data-changing statement
    // after them, and its INTO of variables.
    ParseQueryExpr(aObj);
    if (Sy == syInto) {
      NextSym();
      if (IsWord("STRICT")) NextSym();
      ReadExpressions(aObj);
    }
  } else if (IsWord("MERGE")) {
    ParseMerge(aObj);
  } else if (IsWord("PERFORM")) {
    // PERFORM query: a SELECT whose result is dropped.
    NextSym();
    ParseSelect(aObj, nullptr);
  } else if (IsWord("RAISE")) {
    ParseRaise(aObj);
  } else if (IsWord("EXIT") || IsWord("CONTINUE")) {
    ParseExit(aObj);
  } else if (IsWord("EXECUTE")) {
    ParseExecute(aObj);
    // INTO and USING of a dynamic command name variables and values.
    if (Sy == syInto) {
      NextSym();
      if (IsWord("STRICT")) NextSym();
      ReadExpressions(aObj);
    }
    if (Sy == syUsing) {
      NextSym();
      ReadExpressions(aObj);
    }
  } else if (IsWord("WHILE")) {
    ParseWhile(aObj);
  } else if (IsWord("LOOP")) {
    ParseLoopBody(aObj);
  } else if (IsWord("FOREACH")) {
    // FOREACH target [SLICE n] IN ARRAY expression LOOP ... END LOOP
    NextSym();
    SkipTo({syArray, syTerminator});
    if (Sy == syArray) {
      NextSym();
      ParseExpression(aObj);
    }
    ParseLoopBody(aObj);
  } else if (IsWord("COMMIT") || IsWord("ROLLBACK") || IsWord("GET") || IsWord("OPEN") ||
             IsWord("FETCH") || IsWord("MOVE") || IsWord("CLOSE") || IsWord("ASSERT") || IsWord("CALL") ||
             IsWord("LOCK") || IsWord("TRUNCATE") || IsWord("NOTIFY") || IsWord("RESET") || IsWord("SET") ||
             IsWord("DROP") || IsWord("GRANT") || IsWord("REVOKE") || IsWord("COMMENT") || IsWord("ANALYZE")) {
    // Statements that use no object by name the model could follow (OPEN
    // cur FOR query reads its query).
    const bool open = IsWord("OPEN");
    // Stopping at FOR lets OPEN reach its query, and stopping at END keeps a last statement
    // without a semicolon from running past its block.
    SkipTo({syTerminator, syFor, syEnd});
    if (open && Sy == syFor) {
      NextSym();
      if (Sy == sySelect) {
        NextSym();
        ParseSelect(aObj, nullptr);
      }
    }
    // A FOR that belongs to no OPEN, or the rest of a query that was not read, is skipped up to
    // the semicolon.
    if (Sy != syTerminator && Sy != syEnd) SkipTo({syTerminator});
  } else if (IsWord("ELSIF") || IsWord("ELSEIF")) {
    ErrMsg("Unknown statement - StatementCompound(" + Ident + ")");
    NextSym();
  } else {
    const std::string name = Ident;
    // The name has been passed when ParseAssignment is called, so that it can tell a variable, a
    // field and an array element apart by the symbol that follows.
    NextSym();
    if (Sy == syColon) NextSym();
    else ParseAssignment(aObj, name);
  }
}

void TPGSQLParser::ParseMerge(TDbObj* aObj) {
  // MERGE INTO target [AS alias] USING source [AS alias] ON condition WHEN
  // ...: both relations are used; the actions name only their columns.
  NextSym();
  Accept(syInto);
  auto relation = [&] {
    ReadObjName(nullptr, TDbObject::dboTable);
    // A relation the model does not hold is passed over without a message and adds no dependency.
    if (TDbObj* t = FindTableOrView(QualifiedName(IdentSchName, IdentObjName))) AddDependency(aObj, t, "");
  };
  relation();
  // The alias may be written with or without AS. USING is a symbol and not an identifier, so it is
  // never taken for the alias.
  if (Sy == syAs) NextSym();
  if (Sy == syIdent) NextSym();
  if (Sy == syUsing) {
    NextSym();
    if (Sy == syLParen) {
      NextSym();
      ParseQueryExpr(aObj);
      Accept(syRParen);
    } else {
      relation();
    }
  } else {
    MustBe("USING");
  }
  SkipTo({syTerminator});
}

void TPGSQLParser::ParseAssignment(TDbObj* aObj, const std::string& aName) {
  if (Sy == syPeriod) {
    NextCheck(syIdent);
    // For rec.total := 1 the pair rec and total is linked. A bare name has no qualifier and is
    // linked with an empty one, and only while a parse context is open.
    LinkFieldDepend(aObj, aName, Ident);
    NextSym();
  } else if (ParseCtxSize() > 0) {
    LinkFieldDepend(aObj, "", aName);
  }
  // An element of an array variable: a[i] := ...
  while (Sy == syLBracket) {
    // One turn for each subscript, so a[1][2] takes two, and each index is read for what it uses.
    NextSym();
    ParseExpression(aObj);
    Accept(syRBracket);
  }
  if (Sy == syAssign || Sy == syEqual) {
    NextSym();
    ParseExpression(aObj);
  } else if (Sy == syColon) {
    NextSym();
  } else {
    ErrMsg("Invalid statement (? assignment)");
  }
}

void TPGSQLParser::ParseLabel(TDbObj* aObj) {
  (void)aObj;
  NextSym();
  // A label may be spelt like a reserved word (<<outer>>).
  if (Sy != syShiftRight) NextSym();
  Accept(syShiftRight);
}

void TPGSQLParser::ParseIf(TDbObj* aObj) {
  MustBe("IF");
  NextSym();
  ParseExpression(aObj, {syThen});
  Check(syThen);
  NextSym();
  // The list stops before ELSIF, ELSEIF, ELSE or END, and the tests that follow pick the branch.
  ParseStatements(aObj, TStatementsEnd::seIf);
  while (IsWord("ELSIF") || IsWord("ELSEIF")) {
    NextSym();
    ParseExpression(aObj, {syThen});
    Check(syThen);
    NextSym();
    ParseStatements(aObj, TStatementsEnd::seIf);
  }
  if (Sy == syElse) {
    NextSym();
    // After ELSE no further branch can come, so only END closes the list.
    ParseStatements(aObj, TStatementsEnd::seEnd);
  }
  Accept(syEnd);
  MustBe("IF");
  NextSym();
}

void TPGSQLParser::ParseCaseStatement(TDbObj* aObj) {
  Accept(syCase);
  // CASE x WHEN ... has an operand to read before the first WHEN; CASE WHEN ... has none. The
  // statement form closes with END CASE, where a CASE expression has END alone.
  if (Sy != syWhen) ParseExpression(aObj, {syWhen});
  while (Sy == syWhen) {
    NextSym();
    ParseExpression(aObj, {syThen});
    Check(syThen);
    NextSym();
    ParseStatements(aObj, TStatementsEnd::seWhen);
  }
  if (Sy == syElse) {
    NextSym();
    ParseStatements(aObj, TStatementsEnd::seEnd);
  }
  Accept(syEnd);
  Accept(syCase);
}

// Shared by LOOP, WHILE, FOR and FOREACH, whose own parts must have been read up to the word LOOP.
void TPGSQLParser::ParseLoopBody(TDbObj* aObj) {
  MustBe("LOOP");
  NextSym();
  ParseStatements(aObj, TStatementsEnd::seEnd);
  Check(syEnd);
  NextSym();
  MustBe("LOOP");
  NextSym();
  // END LOOP may repeat the loop's label.
  if (Sy != syTerminator && !AtTextEnd(*this)) NextSym();
}

void TPGSQLParser::ParseWhile(TDbObj* aObj) {
  MustBe("WHILE");
  NextSym();
  ParseExpression(aObj);
  ParseLoopBody(aObj);
}

void TPGSQLParser::ParseFor(TDbObj* aObj) {
  Accept(syFor);
  // A loop over a query may fill several variables, as in FOR a, b IN SELECT ..., so a list of
  // names is accepted.
  for (;;) {
    Accept(syIdent);
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syIn);
  if (IsWord("REVERSE")) NextSym();
  if (Sy == sySelect) {
    // ReadFactor is called with SELECT still current, unlike ParseSelect, which is called after
    // it.
    ReadFactor(aObj, {});
  } else if (IsWord("EXECUTE")) {
    NextSym();
    ParseExpression(aObj);
    if (Sy == syUsing) {
      NextSym();
      ReadExpressions(aObj);
    }
  } else {
    // A range and a cursor name begin alike, so one operand is read first and the range symbol
    // decides. In 1..10 BY 2 all three numbers are read this way; FOR r IN cur has just the one.
    ParseAdditive(aObj);
    if (Sy == syRange) {
      NextSym();
      ParseAdditive(aObj);
      if (IsWord("BY")) {
        NextSym();
        ParseAdditive(aObj);
      }
    }
  }
  ParseLoopBody(aObj);
}

void TPGSQLParser::ParseExit(TDbObj* aObj) {
  if (!IsWord("CONTINUE")) MustBe("EXIT");
  NextSym();
  // The loop's label, which may be spelt like a reserved word.
  if (Sy != syWhen && Sy != syTerminator && !AtTextEnd(*this)) NextSym();
  if (Sy == syWhen) {
    // The condition is optional; without WHEN the statement ends at its label or at the word
    // itself.
    Accept(syWhen);
    ParseExpression(aObj);
  }
}

void TPGSQLParser::ParseRaise(TDbObj* aObj) {
  MustBe("RAISE");
  NextSym();
  if (IsWord("DEBUG") || IsWord("LOG") || IsWord("INFO") || IsWord("NOTICE") || IsWord("WARNING") ||
      IsWord("EXCEPTION"))
    NextSym();
  // RAISE; re-raises; RAISE name / SQLSTATE 'code' names a condition.
  if (Sy != syTerminator && Sy != syUsing && !AtTextEnd(*this)) {
    if (IsWord("SQLSTATE")) NextSym();
    // The format string and its arguments are read as one list, so RAISE NOTICE 'n = %', n gives
    // two expressions.
    ReadExpressions(aObj);
  }
  if (Sy == syUsing) {
    NextSym();
    for (;;) {
      // Each option is a word, an equals sign and an expression, as in ERRCODE = 'P0001'. The word
      // itself is passed without being compared with the known options.
      if (Sy == syIdent) NextSym();
      Accept(syEqual);
      ParseExpression(aObj);
      if (Sy != syComma) break;
      NextSym();
    }
  }
}

void TPGSQLParser::ParseExecute(TDbObj* aObj) {
  MustBe("EXECUTE");
  NextSym();
  if (IsWord("FUNCTION") || IsWord("PROCEDURE")) {
    NextCheck(syLParen);
    NextSym();
    ReadExpressions(aObj);
    Accept(syRParen);
  } else {
    // INTO and USING stop the command expression and are left current for the caller, since a FOR
    // loop, a RETURN QUERY and a plain statement each deal with them differently.
    ParseExpression(aObj, {syInto, syUsing});
  }
}

}  // namespace qor
