// InterBase/Firebird procedures, functions, packages, EXECUTE BLOCK, table and
// database triggers, and external functions: headers here, bodies by ReadBody.
#include <utility>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "parsers/ib/qorIBParser.h"

namespace qor {

namespace {

using TParamEntries = std::vector<std::pair<std::string, std::unique_ptr<TFldData>>>;

// Empties a parameter list into the entries it held, in order.
TParamEntries TakeParams(TOwnedNamedList<TFldData>& aList) {
  TParamEntries entries;
  while (!aList.Empty()) {
    std::string name = aList.Names(0);
    entries.emplace_back(std::move(name), aList.Extract(0));
  }
  return entries;
}

}  // namespace

// ---- procedures and functions ---------------------------------------------------------------

void TIbParser::ParseProcedure(bool aFunction, TDbObj* aPackage, bool aLocal) {
  Check(aFunction ? syFunction : syProcedure);
  NextCheck(syIdent);
  const std::string name = Sy == syIdent ? Ident : std::string();
  // A script may create a routine empty and give it its body by a later
  // ALTER: both statements fill the one object. A local routine of a body
  // is discarded afterwards, so it must never take over (and clear) a
  // routine of the model that happens to share its name.
  std::unique_ptr<TPrcData> created;
  TPrcData* prc = !aPackage && !aLocal && Objs && !name.empty() ? Objs->GetProcedure(name) : nullptr;
  const TDbOperation operation = prc ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (prc) {
    prc->SetBody("");
  } else {
    created = std::make_unique<TPrcData>(Objs);
    created->SetObjName(name);
    prc = created.get();
  }
  prc->Func = aFunction;
  DoLogNextLine((aFunction ? "Function: " : "Procedure: ") + name);
  NextSym();
  TParamEntries oldParams = TakeParams(prc->Params);
  TParamEntries oldReturns = TakeParams(prc->Returns);
  ReadParams(prc);
  auto* package = ObjAs<TPkgData>(aPackage);
  const bool headerMember = package && !package->ParseBody;
  if (!headerMember && Sy != sySemicolon) ReadBody(prc, -1);
  // Descriptions given to the parameters between two definitions of the
  // routine stay with the parameters of the same name.
  for (TParamEntries* old : {&oldParams, &oldReturns})
    for (const auto& [paramName, param] : *old) {
      if (!param || param->Description().empty()) continue;
      TFldData* now = prc->Params.FindObject(paramName);
      if (!now) now = prc->Returns.FindObject(paramName);
      if (now) now->SetDescription(param->Description());
    }
  oldParams.clear();
  oldReturns.clear();
  if (!aLocal) {
    Report(TStatType::stStatement, name, TDbObject::dboProcedure, operation);
    if (created && !aPackage) AddObj(created);
  }
  if (Sy == sySemicolon) NextSym();
  SkipTerminator();
}

void TIbParser::ReadParams(TPrcData* aPrc) {
  auto readList = [this, aPrc](TOwnedNamedList<TFldData>& aList) {
    for (;;) {
      std::unique_ptr<TFldData> param = ReadColumn(nullptr, aPrc->ObjName());
      param->OwnObj = aPrc;
      param->SetObjType(TDbObject::dboParam);
      std::string paramName = param->ObjName();
      aList.Add(std::move(paramName), std::move(param));
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  };
  if (Sy == syLParen) {
    NextSym();
    // An empty list, "()", is allowed for functions.
    if (Sy == syRParen) {
      NextSym();
    } else {
      Check(syIdent);
      readList(aPrc->Params);
    }
  }
  if (Sy != syReturns) return;
  if (aPrc->Func) {
    NextSym();
    auto result = std::make_unique<TFldData>(Objs, aPrc);
    result->OwnName = aPrc->ObjName();
    result->SetObjType(TDbObject::dboParam);
    ReadDataType(result.get(), nullptr);
    if (IsAboveFB25() && IsWord("DETERMINISTIC")) {
      result->FncDeterministic = true;
      NextSym();
    }
    aPrc->Returns.Add("", std::move(result));
  } else {
    NextCheck(syLParen);
    NextCheck(syIdent);
    readList(aPrc->Returns);
  }
}

// ---- packages and EXECUTE BLOCK --------------------------------------------------------------

void TIbParser::ParsePackage() {
  MustBe("PACKAGE");
  NextSym();
  const bool body = IsWord("BODY");
  if (body) NextSym();
  Check(syIdent);
  const std::string name = Ident;
  // A header and its body fill one object.
  std::unique_ptr<TPkgData> created;
  TPkgData* pkg = Objs && Sy == syIdent ? Objs->GetPackage(name) : nullptr;
  const TDbOperation operation = pkg ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (!pkg) {
    created = std::make_unique<TPkgData>(Objs);
    created->SetObjName(name);
    pkg = created.get();
  }
  pkg->ParseBody = body;
  NextSym();
  ReadBody(pkg, SyBegPos);
  Report(TStatType::stStatement, name, TDbObject::dboPackage, operation);
  if (created) AddObj(created);
  SkipTerminator();
}

void TIbParser::ParseExecuteBlock() {
  MustBe("BLOCK");
  NextSym();
  // The block's parameters and body are read for their dependencies only.
  auto block = std::make_unique<TPrcData>(Objs);
  ReadParams(block.get());
  ReadBody(block.get(), -1);
  Report(TStatType::stExecuteBlock, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
  block.reset();
  SkipTerminator();
}

// ---- triggers ----------------------------------------------------------------------------------

const TTriggerEventWords TIbParser::kTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {syInsert};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.Separator = {syOr};
  return w;
}();

void TIbParser::ParseTrigger(bool aAlterForm) {
  Check(syTrigger);
  NextCheck(syIdent);
  const std::string name = Ident;
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = aAlterForm && Objs && Sy == syIdent ? Objs->GetTrigger(name) : nullptr;
  const TDbOperation operation = trg ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    trg = created.get();
  }
  trg->SetObjName(name);
  NextSym();

  bool ownerGiven = false;
  auto setOwner = [this, trg, &ownerGiven](const std::string& aTable) {
    trg->SetOwnName(aTable);
    if (trg->OwnObj()) AddDependency(trg, trg->OwnObj(), {});
    ownerGiven = true;
  };
  if (Sy == syFor) {
    NextCheck(syIdent);
    setOwner(Ident);
    NextSym();
  } else if (created) {
    trg->SetOwnName("DATABASE");
  }
  // Without FOR, an ALTER of a known trigger (ALTER TRIGGER T INACTIVE)
  // keeps the table the trigger belongs to.

  if (IsSymOrWord(syActive, "ACTIVE")) {
    trg->Active = true;
    NextSym();
  } else if (IsSymOrWord(syInactive, "INACTIVE")) {
    trg->Active = false;
    NextSym();
  }

  if (Sy == syOn) {
    // A database trigger.
    NextSym();
    if (!ownerGiven) trg->SetOwnName("DATABASE");
    if (IsWord("CONNECT") || IsWord("DISCONNECT")) {
      trg->EventType = UpperCase(Ident);
      NextSym();
    } else if (IsWord("TRANSACTION")) {
      NextSym();
      if (IsWord("START") || Sy == syCommit || IsWord("ROLLBACK")) {
        trg->EventType = "TRANSACTION " + UpperCase(Ident);
        NextSym();
      } else {
        ErrMsg("Unknown event for database trigger");
        NextSym();
      }
    } else {
      ErrMsg("Unknown event for database trigger");
      NextSym();
    }
  } else if (!aAlterForm || IsSymOrWord(syBefore, "BEFORE") || IsSymOrWord(syAfter, "AFTER")) {
    std::int32_t typ = 0;
    if (IsSymOrWord(syBefore, "BEFORE")) {
      trg->BefAft = TBefAftType::baBefore;
    } else if (IsSymOrWord(syAfter, "AFTER")) {
      trg->BefAft = TBefAftType::baAfter;
      typ = 1;
    } else {
      ErrMsg("Must be: BEFORE / AFTER");
    }
    NextSym();
    // Each event takes the next two bits of the server's type code.
    trg->InsUpdDel = {};
    typ |= ReadTriggerEvents(trg->InsUpdDel, kTriggerEventWords);
    trg->Typ = typ - 1;
  }

  if (Sy == syPosition) {
    NextCheck(syIntegerValue);
    trg->Position = IntVal;
    NextSym();
  }
  // The SQL standard form names the table after the events: ... ON table.
  if (Sy == syOn && !ownerGiven) {
    NextCheck(syIdent);
    setOwner(Ident);
    NextSym();
  }

  DoLogNextLine("Trigger: " + name);
  if (Sy == syAs) ReadBody(trg, SyBegPos);
  Report(TStatType::stStatement, name, TDbObject::dboTrigger, operation);
  if (created) AddObj(created);
  Accept(syTerminator);
}

// ---- external functions ------------------------------------------------------------------------

void TIbParser::ParseExternalFunction() {
  auto udf = std::make_unique<TUdfData>(Objs);
  NextCheck(syIdent);
  const std::string name = Ident;
  udf->SetObjName(name);
  NextSym();
  while (IsDataTypeStart()) {
    auto param = std::make_unique<TFldData>(Objs, udf.get());
    param->OwnName = name;
    ReadDataType(param.get(), nullptr);
    udf->PrmList.Add("", std::move(param));
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syReturns);
  udf->RtnFld->OwnObj = udf.get();
  udf->RtnFld->OwnName = name;
  if (Sy == syParameter) {
    NextCheck(syIntegerValue);
    udf->RtnFld->EditRare().FncParameter = IntVal;
    NextSym();
  } else if (IsDataTypeStart()) {
    ReadDataType(udf->RtnFld.get(), nullptr);
  }
  if (IsSymOrWord(syFreeIt, "FREE_IT")) {
    udf->FreeIt = true;
    NextSym();
  }
  // Older servers take the two clauses by position; from Firebird 3 on the
  // words must be there.
  auto readClause = [this](std::uint8_t aSy, std::string_view aWord) {
    if (IsAboveFB25() && !IsSymOrWord(aSy, aWord)) {
      std::string msg = "Missing: " + std::string(aWord) + " (" + SymbolName(Sy);
      if (Sy == syIdent) msg += ": " + Ident;
      ErrMsg(msg + ")");
    }
    NextSym();
    const std::string text = Sy == syStringValue ? StrVal : std::string();
    Accept(syStringValue);
    return text;
  };
  udf->EntryPoint = readClause(syEntryPoint, "ENTRY_POINT");
  udf->ModuleName = readClause(syModuleName, "MODULE_NAME");
  DoLogNextLine("External function: " + name);
  Report(TStatType::stStatement, name, TDbObject::dboFunction, TDbOperation::odbCreate);
  AddObj(udf);
  Accept(syTerminator);
}

void TIbParser::ReadQualifiedIdent() {
  fPkgIdent.clear();
  fObjIdent.clear();
  fFldIdent.clear();
  Check(syIdent);
  fObjIdent = Ident;
  NextSym();
  if (Sy == syPeriod) {
    NextSym();
    Check(syIdent);
    fPkgIdent = fObjIdent;
    fObjIdent = Ident;
    NextSym();
  }
}

}  // namespace qor
