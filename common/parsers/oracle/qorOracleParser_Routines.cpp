// The Oracle parser: the objects that carry text (views, procedures,
// functions, packages, triggers), sequences, grants, roles, object types and
// the ALTER statements of triggers and types.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/oracle/qorOracleParser.h"

namespace qor {

// ---- views ----------------------------------------------------------------------------

void TOracleParser::ParseCreateView(TViwData* aView, bool aForce) {
  // A passed-in view is filled in place and stays the caller's. Without one, a new view is built
  // here and `created` owns it until it is filed at the end.
  Check(syView);
  NextSym();
  std::unique_ptr<TViwData> created;
  TViwData* viw = aView;
  if (!viw) {
    created = std::make_unique<TViwData>(Objs);
    viw = created.get();
  }
  Check(syIdent);
  // With OR REPLACE an already known view is refilled rather than joined by a second one. Dropping
  // `created` also switches off the filing at the end, since the earlier view is already
  // registered. The columns, OF type and identifier list are emptied because the clauses that fill
  // them are optional; Force, name and body are overwritten anyway.
  if (created && fOrReplace && Objs) {
    if (TViwData* earlier = Objs->GetView(ObjectName())) {
      viw = earlier;
      created.reset();
      viw->Flds.Clear();
      viw->OfType.clear();
      viw->ObjIdentFlds.clear();
    }
  }
  viw->Force = aForce;
  viw->SetObjName(ObjectName());
  Report(TStatType::stStatement, viw->ObjName(), TDbObject::dboView, TDbOperation::odbCreate);
  NextSym();
  if (Sy == syOf) {
    NextCheck(syIdent);
    viw->OfType = ObjectName();
    NextSym();
    if (Sy == syWith) {
      NextSym();
      MustBe("OBJECT");
      NextSym();
      // The word between OBJECT and the parenthesis may arrive as a symbol of its own or as a
      // plain word, and it may be absent altogether.
      if (Sy == syIdentifier || IsWord("OID") || IsWord("ID")) NextSym();
      Check(syLParen);
      NextSym();
      while (Sy == syIdent || IsWord("DEFAULT")) {
        viw->ObjIdentFlds.push_back(ObjectName());
        NextSym();
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
    }
  }
  if (Sy == syLParen) ReadColumnList(&viw->Flds);
  Check(syAs);
  // AS must still be the current symbol here: the capture starts right behind it, so a NextSym
  // before this line would cost the query its first word.
  viw->SetBody(CaptureBody(ix - 1, true));
  if (viw->Body().empty()) ErrMsg("Missing: the query of the view");
  NextSym();
  DoLogNextLine("View: " + viw->ObjName());
  if (created) FileObj(std::move(created));
}

// ---- triggers ------------------------------------------------------------------------

const TTriggerEventWords TOracleParser::kTriggerEventWords = [] {
  // These symbol sets adapt the shared event reader to Oracle, where events are joined by OR and a
  // column list is opened by OF, as in INSERT OR UPDATE OF a, b.
  TTriggerEventWords w;
  w.Insert = {syInsert};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.Of = {syOf};
  w.Separator = {syOr};
  return w;
}();

// Reads the clauses in their fixed order: name, timing, events, table, REFERENCING, FOR EACH,
// ENABLE or DISABLE, WHEN, body. Everything after the table name except the body is optional, so
// each of those steps tests the current symbol and leaves it alone when it belongs to a later
// clause.
void TOracleParser::ParseCreateTrigger(TTrgData* aTrg) {
  Accept(syTrigger);
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = aTrg;
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    trg = created.get();
  }
  ReadQualifiedName(TDbObject::dboTrigger);
  if (created && fOrReplace && Objs) {
    if (TTrgData* earlier = Objs->GetTrigger(IdentObjName)) {
      // The earlier definition's events, columns and clauses go with it.
      trg = earlier;
      created.reset();
      trg->InsUpdDel.Clear();
      trg->Flds.Clear();
      trg->RefNew.clear();
      trg->RefOld.clear();
      trg->RefParent.clear();
      trg->ForEachRow = trg->ForEachStatement = false;
      trg->WhenExpr.clear();
      // ENABLE and DISABLE are optional, so a replaced trigger that was disabled before must go
      // back to active here, or it would stay disabled without the new statement saying so.
      trg->Active = true;
    }
  }
  // The name has to be stored before the ON clause is read, because reading the table name
  // overwrites IdentObjName.
  trg->SetObjName(IdentObjName);
  Report(TStatType::stStatement, IdentObjName, TDbObject::dboTrigger, TDbOperation::odbCreate);
  if (IsWord("BEFORE")) {
    trg->BefAft = TBefAftType::baBefore;
  } else if (IsWord("AFTER")) {
    trg->BefAft = TBefAftType::baAfter;
  } else if (IsWord("INSTEAD")) {
    // INSTEAD OF is two words. Stopping on OF lets the one NextSym below step past the timing
    // clause in all three cases.
    NextCheck(syOf);
    trg->BefAft = TBefAftType::baInsteadOf;
  } else {
    ErrMsg("Must be: BEFORE / AFTER / INSTEAD OF");
  }
  NextSym();
  // The callback reads the column list of an event. For OF a, b ON t it steps over OF, adds a and
  // b, and stops with ON as the current symbol. Columns are recorded by name alone, with no field
  // data.
  ReadTriggerEvents(trg->InsUpdDel, kTriggerEventWords, [this, trg] {
    NextSym();
    while (Sy == syIdent) {
      trg->Flds.Add(ObjectName(), nullptr);
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  });
  Accept(syOn);
  ReadQualifiedName(TDbObject::dboTable);
  trg->SetOwnName(IdentObjName);
  if (IsWord("REFERENCING")) {
    NextSym();
    while (IsWord("NEW") || IsWord("OLD") || IsWord("PARENT")) {
      // The target string is chosen while NEW, OLD or PARENT is still the current symbol; the
      // NextCheck calls after it move on to the alias. The clauses may come in any order.
      std::string& ref = IsWord("NEW") ? trg->RefNew : IsWord("OLD") ? trg->RefOld : trg->RefParent;
      NextCheck(syAs);
      NextCheck(syIdent);
      ref = Ident;
      NextSym();
    }
  }
  if (Sy == syFor) {
    NextSym();
    MustBe("EACH");
    NextSym();
    if (IsWord("STATEMENT")) {
      trg->ForEachStatement = true;
    } else {
      Check(syRow);
      trg->ForEachRow = true;
    }
    NextSym();
  }
  if (IsWord("ENABLE") || IsWord("DISABLE")) {
    // The word must be tested before NextSym replaces it. DISABLE gives false here, ENABLE gives
    // true.
    trg->Active = IsWord("ENABLE");
    NextSym();
  }
  if (IsWord("WHEN")) {
    NextSym();
    trg->WhenExpr = ReadParenText();
    NextSym();
  }
  // The body from its first word (DECLARE, BEGIN, CALL or COMPOUND) on.
  trg->SetBody(CaptureBody(SyBegPos, false));
  CheckUnitEnd(trg->Body());
  NextSym();
  DoLogNextLine("Trigger: " + trg->ObjName());
  if (created) FileObj(std::move(created));
}

void TOracleParser::ParseAlterTrigger() {
  Accept(syTrigger);
  ReadQualifiedName(TDbObject::dboTrigger);
  // A trigger unknown to the model is no error: the statement is still read to keep the parser in
  // step, and only the change of state is dropped.
  TTrgData* trg = Objs ? Objs->GetTrigger(IdentObjName) : nullptr;
  if (IsWord("ENABLE") || IsWord("DISABLE")) {
    if (trg) trg->Active = IsWord("ENABLE");
    NextSym();
  } else if (IsWord("COMPILE")) {
    // Recompiling changes nothing that the model holds, so the rest of the statement is passed
    // over.
    SkipStatement();
  }
}

// ---- procedures, functions and packages -----------------------------------------------------

void TOracleParser::ParseCreateProcedure(TPrcData* aPrc, bool aFunc) {
  MustBe(aFunc ? "FUNCTION" : "PROCEDURE");
  NextSym();
  std::unique_ptr<TPrcData> created;
  TPrcData* prc = aPrc;
  if (!prc) {
    created = std::make_unique<TPrcData>(Objs);
    prc = created.get();
  }
  Check(syIdent);
  // Procedures and functions share one lookup by name. Nothing needs clearing on a replaced
  // object, as the kind, name and body set below are all overwritten.
  if (created && fOrReplace && Objs) {
    if (TPrcData* earlier = Objs->GetProcedure(ObjectName())) {
      prc = earlier;
      created.reset();
    }
  }
  prc->Func = aFunc;
  prc->SetObjName(ObjectName());
  // A function is reported without its kind and name, a procedure with them.
  if (!aFunc) Report(TStatType::stStatement, prc->ObjName(), TDbObject::dboProcedure, TDbOperation::odbCreate);
  // The body holds the parameter list and all after it, without CREATE and
  // the name.
  prc->SetBody(TrimTextLines(CaptureBody(ix - 1, false)));
  CheckUnitEnd(prc->Body());
  NextSym();
  DoLogNextLine((aFunc ? "Function: " : "Procedure: ") + prc->ObjName());
  if (created) FileObj(std::move(created));
}

void TOracleParser::ParseCreatePackage(TPkgData* aPkg) {
  MustBe("PACKAGE");
  NextSym();
  bool body = false;
  if (IsWord("BODY")) {
    body = true;
    NextSym();
  }
  Check(syIdent);
  const std::string name = ObjectName();
  std::unique_ptr<TPkgData> created;
  // A package comes as two statements, header and body, which meet in one object. The lookup does
  // not depend on OR REPLACE: whichever part comes second must find the object of the first and
  // fill in its other half.
  TPkgData* pkg = aPkg ? aPkg : Objs ? Objs->GetPackage(name) : nullptr;
  if (!pkg) {
    created = std::make_unique<TPkgData>(Objs);
    created->SetObjName(name);
    pkg = created.get();
  }
  const std::string text = TrimTextLines(CaptureBody(ix - 1, false));
  CheckUnitEnd(text);
  if (body)
    pkg->SetBody(text);
  else
    pkg->HeaderBody = text;
  NextSym();
  DoLogNextLine("Package: " + name);
  if (created) FileObj(std::move(created));
}

// ---- sequences ---------------------------------------------------------------------------

void TOracleParser::ParseSequence(bool aAlter) {
  MustBe("SEQUENCE");
  NextCheck(syIdent);
  const std::string name = ObjectName();
  std::unique_ptr<TGnrData> created;
  TGnrData* gnr = nullptr;
  // ALTER changes the known sequence in place, so options it does not mention keep their values. A
  // sequence that is not known is skipped without a message.
  if (aAlter) {
    gnr = Objs ? Objs->GetGenerator(name) : nullptr;
    if (!gnr) {
      SkipStatement();
      return;
    }
  } else {
    created = std::make_unique<TGnrData>(Objs, nullptr);
    created->SetObjName(name);
    gnr = created.get();
  }
  NextSym();
  // INCREMENT, START and ORDER are symbols of their own, while the other options arrive as
  // identifiers; anything else ends the list. Each branch stops on the last symbol of its option
  // and the NextSym at the foot of the loop moves on. With INCREMENT BY 5 CACHE 20, the first
  // round stores 5 and the second sets the cache to 20.
  while (Sy == syIdent || Sy == syIncrement || Sy == syStart || Sy == syOrder) {
    if (IsWord("CACHE")) {
      NextSym();
      gnr->SetCache(ReadSignedNumber());
    } else if (IsWord("MINVALUE")) {
      NextSym();
      gnr->MinValue = ReadSignedNumber();
      // An ALTER may give a minimum to a sequence that was declared NOMINVALUE, so the flag has to
      // be taken back together with storing the number.
      gnr->NoMinValue = false;
    } else if (IsWord("MAXVALUE")) {
      NextSym();
      gnr->SetMaxValue(ReadSignedNumber());
    } else if (IsWord("NOMAXVALUE")) {
      gnr->NoMaxValue = true;
    } else if (IsWord("NOCACHE")) {
      gnr->SetNoCache(true);
    } else if (IsWord("NOMINVALUE")) {
      gnr->NoMinValue = true;
    } else if (Sy == syOrder || IsWord("NOORDER")) {
      gnr->Order = Sy == syOrder;
    } else if (IsWord("CYCLE") || IsWord("NOCYCLE")) {
      gnr->Cycle = IsWord("CYCLE");
    } else if (Sy == syIncrement) {
      NextCheck(syBy);
      NextSym();
      gnr->IncrementBy = ReadSignedNumber();
    } else if (Sy == syStart) {
      NextCheck(syWith);
      NextSym();
      gnr->StartWith = ReadSignedNumber();
    } else if (IsWord("NOKEEP") || IsWord("KEEP") || IsWord("NOSCALE") || IsWord("SCALE") ||
               IsWord("GLOBAL") || IsWord("SESSION") || IsWord("NOSHARD")) {
      // Options of newer servers that the model does not keep.
    } else {
      ErrMsg("Unknown SEQUENCE declaration.");
    }
    NextSym();
  }
  DoLogNextLine("Sequence: " + name);
  if (created) FileObj(std::move(created));
}

// ---- grants and roles -------------------------------------------------------------------

void TOracleParser::ParseGrant() {
  Check(syGrant);
  auto gnt = std::make_unique<TGntData>(Objs);
  // The privileges, objects and grantees are not taken apart: the text behind GRANT is kept as one
  // piece.
  gnt->Body = CaptureBody(ix - 1, true);
  NextSym();
  // The definition text is built only when somebody listens to the log. This must come before the
  // grant is moved away below.
  if (LogListened()) DoLogNextLine("Grant: " + gnt->Def());
  // The same grant twice is one grant.
  if (Objs) Objs->AddGrant(std::move(gnt));
}

void TOracleParser::ParseCreateRole() {
  MustBe("ROLE");
  NextCheck(syIdent);
  auto rol = std::make_unique<TRolData>(Objs);
  rol->SetObjName(ObjectName());
  NextSym();
  // NOT IDENTIFIED and IDENTIFIED BY ... set the role's password, which is
  // not compared.
  SkipStatement();
  // The log line needs the name, so it has to precede the move, which leaves `rol` empty.
  DoLogNextLine("Role: " + rol->ObjName());
  FileObj(std::move(rol));
}

// ---- object types -------------------------------------------------------------------------

void TOracleParser::ReadTypeDirectives(TTypeDirective& aDirective) {
  // Takes directives in any order and number, including none, and returns with the first foreign
  // symbol still current for the caller. NOT FINAL and FINAL set separate flags, so a type that
  // states neither can be told from both. NOT FINAL NOT INSTANTIABLE sets NotFinal and
  // NotInstantiable.
  for (;;) {
    if (Sy == syNot) {
      NextSym();
      if (IsWord("INSTANTIABLE"))
        aDirective.NotInstantiable = true;
      else if (IsWord("FINAL"))
        aDirective.NotFinal = true;
      else
        ErrMsg("Unknown MEMBER declaration.");
    } else if (IsWord("FINAL")) {
      aDirective.Final = true;
    } else if (IsWord("INSTANTIABLE")) {
      aDirective.Instantiable = true;
    } else if (IsWord("OVERRIDING")) {
      aDirective.Overriding = true;
    } else {
      return;
    }
    NextSym();
  }
}

void TOracleParser::ReadTypeElements(TDmnData* aType) {
  Check(syLParen);
  NextSym();
  for (;;) {
    // Attributes and methods are mixed in one comma-separated list. The method words are tested
    // before the general identifier case, which would otherwise read a word such as MEMBER as the
    // name of an attribute.
    if (Sy == syNot || IsWord("MEMBER") || IsWord("STATIC") || IsWord("MAP") || IsWord("ORDER") ||
        Sy == syOrder || IsWord("FINAL") || IsWord("OVERRIDING") || IsWord("INSTANTIABLE") ||
        IsWord("CONSTRUCTOR")) {
      auto prc = std::make_unique<TMemberPrcData>(Objs);
      prc->TypeName = aType->ObjName();
      ReadTypeDirectives(prc->ProcDirective);
      // MAP and ORDER mark the comparison method; STATIC and CONSTRUCTOR
      // take the place of MEMBER.
      if (IsWord("MAP") || Sy == syOrder) NextSym();
      if (IsWord("MEMBER") || IsWord("STATIC") || IsWord("CONSTRUCTOR"))
        NextSym();
      else
        MustBe("MEMBER");
      if (IsWord("FUNCTION"))
        prc->Func = true;
      else if (!IsWord("PROCEDURE"))
        ErrMsg("Must be: PROCEDURE / FUNCTION.");
      NextCheck(syIdent);
      prc->SetObjName(ObjectName());
      NextSym();
      if (Sy == syLParen) {
        prc->Params = ReadParenText();
        NextSym();
      }
      if (prc->Func) {
        MustBe("RETURN");
        NextSym();
        // The return type is kept as a field without a name, so that the data type reader used for
        // columns can fill it.
        auto ret = std::make_unique<TFldData>(Objs, prc.get());
        ret->FieldType = ReadDataType(ret.get());
        // CONSTRUCTOR ... RETURN SELF AS RESULT.
        if (Sy == syAs) {
          // SELF has been read as the data type by now; the two steps pass AS and RESULT.
          NextSym();
          NextSym();
        }
        prc->Returns.Add(std::string(), std::move(ret));
      }
      // Overloaded members share a name: each is kept.
      std::string key = prc->ObjName();
      // The suffix is the number of members held so far and touches only the key, not the member's
      // own name. Three members called area, alone in a type, get the keys area, area#1 and
      // area#2.
      if (aType->MemberPrcs.Contains(key)) key += "#" + IntToStr(aType->MemberPrcs.Count());
      aType->MemberPrcs.Add(key, std::move(prc));
    } else if (Sy == syIdent) {
      ReadColumn(nullptr, aType, false, nullptr);
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

void TOracleParser::ParseCreateType(TDmnData* aType) {
  MustBe("TYPE");
  NextSym();
  // The body of a type is its members' code, which the model does not keep.
  if (IsWord("BODY")) {
    // Called only to move past the code of the members; the captured text is dropped.
    CaptureBody(ix - 1, false);
    NextSym();
    return;
  }
  std::unique_ptr<TDmnData> created;
  TDmnData* dmn = aType;
  if (!dmn) {
    created = std::make_unique<TDmnData>(Objs);
    dmn = created.get();
  }
  Check(syIdent);
  dmn->SetObjName(ObjectName());
  if (created && Objs && Objs->GetDomain(dmn->ObjName()))
    ErrMsg("Data type: " + dmn->ObjName() + " already declared.");
  NextSym();
  // A type only declared ahead of its use ("CREATE TYPE t;") has no form yet.
  if (Sy == syTerminator) {
    // Nothing is filed for a forward declaration. A newly created object is discarded on return,
    // so the full definition that follows is not reported as already declared.
    DoLogNextLine("Type: " + dmn->ObjName());
    return;
  }
  if (IsWord("FORCE")) NextSym();
  if (IsWord("TIMESTAMP")) {
    NextCheck(syStringValue);
    dmn->TimeStamp = StrVal;
    NextSym();
  }
  if (IsWord("OID")) {
    NextCheck(syStringValue);
    dmn->OID = StrVal;
    NextSym();
  }
  // AUTHID CURRENT_USER / DEFINER
  if (IsWord("AUTHID")) {
    // Two steps: one over AUTHID, one over the word that follows it. Neither is kept.
    NextSym();
    NextSym();
  }
  // Both answers are taken before NextSym replaces the symbol they depend on. The difference
  // between IS and AS matters later for table types, which are stored as two distinct kinds.
  const bool under = IsWord("UNDER");
  const bool isForm = Sy == syIs;
  if (Sy != syAs && Sy != syIs && !under) ErrMsg("Must be: AS / IS / UNDER.");
  NextSym();
  if (under) {
    if (Sy != syIdent) ErrMsg("Must be: <Ident>.");
    dmn->UnderType = ObjectName();
    NextSym();
    // A subtype may add no elements of its own, so the parenthesised list is optional here, while
    // OBJECT requires it.
    if (Sy == syLParen) ReadTypeElements(dmn);
    ReadTypeDirectives(dmn->TypeDirective);
  } else if (IsWord("OBJECT")) {
    dmn->OracleType = TOracleDataType::odObject;
    NextSym();
    ReadTypeElements(dmn);
    ReadTypeDirectives(dmn->TypeDirective);
  } else if (IsWord("VARRAY") || IsWord("VARYING")) {
    // VARYING ARRAY is the two-word spelling of VARRAY; after this step both continue alike with
    // the size.
    if (IsWord("VARYING")) {
      NextSym();
      MustBe("ARRAY");
    }
    dmn->OracleType = TOracleDataType::odVArray;
    NextCheck(syLParen);
    NextCheck(syIntegerValue);
    // For VARRAY(10) OF NUMBER this stores 10, then the checks pass the parenthesis and OF, and
    // NUMBER is read as the element type into fData.
    dmn->OracleVArray = IntVal;
    NextCheck(syRParen);
    NextCheck(syOf);
    NextSym();
    ReadColumnDef(dmn->fData.get(), nullptr, false);
  } else if (Sy == syTable) {
    dmn->OracleType = isForm ? TOracleDataType::odIsTable : TOracleDataType::odAsTable;
    NextCheck(syOf);
    NextSym();
    ReadColumnDef(dmn->fData.get(), nullptr, false);
  } else {
    ErrMsg("Unknown TYPE-statement.");
  }
  DoLogNextLine("Type: " + dmn->ObjName());
  if (created) AddObj(created, true);
}

void TOracleParser::ParseAlterType() {
  MustBe("TYPE");
  NextCheck(syIdent);
  TDmnData* dmn = Objs ? Objs->GetDomain(ObjectName()) : nullptr;
  if (!dmn) {
    // The message must be built before the skip, while the name is still the current symbol.
    ErrMsg("Altered Type: " + ObjectName() + " not exists.");
    SkipStatement();
    return;
  }
  NextCheck(syAdd);
  NextSym();
  MustBe("ATTRIBUTE");
  NextSym();
  // ADD ATTRIBUTE takes either one bare attribute or several in parentheses. A comma continues the
  // loop only inside parentheses; a bare attribute ends it after one round.
  const bool list = Sy == syLParen;
  if (list) NextSym();
  for (;;) {
    // The new attributes go to the type's Attribute list, apart from the elements read by CREATE
    // TYPE.
    ReadColumn(nullptr, nullptr, false, &dmn->Attribute);
    if (!list || Sy != syComma) break;
    NextSym();
  }
  if (list) Accept(syRParen);
  if (IsWord("CASCADE")) {
    dmn->AttrCascade = true;
    NextSym();
  }
}

}  // namespace qor
