// The Sybase ASE parser's statement level: the batch loop, the statement
// dispatcher with the statements simple enough to be read in place, the
// CREATE, ALTER and DROP dispatchers, and the messages and links that close
// a parse.
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

// ---- entry operations and the batch loop ------------------------------------------

void TASEParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  fQuotedIdent = false;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  Link_Depend();
}

void TASEParser::ParseText() {
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    if (TerminateFlag) break;
    StBegPos = SyBegPos;
    // A batch's readers look back no further than the line break before a
    // go line, and the batch is reported from its first symbol on: the text
    // before it may go.
    PassText();
    if (Sy == syTerminator || Sy == syEOF) {
      // A go line, or a character the scanner already reported.
      NextSym();
      continue;
    }
    ParseBatch();
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
  }
  // A script that ends its batches with go but not its last one was cut.
  if (!TerminateFlag) CheckScriptEnd(true);
}

void TASEParser::ParseBatch() {
  fBatchStatements = 0;
  for (;;) {
    if (Sy == syEOF && !AtEnd()) {
      // A character the scanner reported as invalid: the batch goes on.
      NextSym();
      continue;
    }
    if (Sy == syEOF || Sy == syTerminator) return;
    const std::int32_t before = SyBegPos;
    ParseBatchStatement(before);
  }
}

bool TASEParser::IsStatementStart() const {
  switch (Sy) {
    case syIdent: case syLParen: case sySet: case syInsert: case syDelete: case syReconfigure: case syCreate:
    case sySetUser: case syExec: case syTruncate: case syShutdown: case syUpdatetext: case syGrant: case sySelect:
    case syBegin: case syUpdate: case syRevoke: case syIf: case syDeclare: case syAlter: case syDrop: case syUse:
    case syRaiserror: case syOpen: case syDeallocate: case syDump: case syCheckpoint: case syPrint: case syWaitfor:
    case syRollback: case syCommit: case syReturn: case syWhile: case syBreak: case syContinue: case syFetch:
    case syBackup: case syDbcc: case syGoto: case sySave: case syClose: case syDeny: case syReadtext:
    case syRestore: case syLabel: case syEndConversation:
      return true;
    default:
      return false;
  }
}

void TASEParser::PassOver(const std::string& aWhat) {
  WrnMsg(aWhat + " is not read yet: passed over to the end of its batch");
  SkipTo({syEOF, syTerminator});
}

void TASEParser::CheckAloneInBatch(const std::string& aWhat) {
  if (fBatchStatements > 0 || fInBody) ErrMsg("'" + aWhat + "' must be the first statement in the batch.");
}

std::unique_ptr<TFldData> TASEParser::ScratchColumn() { return std::make_unique<TFldData>(Objs, nullptr); }

bool TASEParser::ParseStatement(TDbObj* aObj) {
  ClearStatementFields();
  switch (Sy) {
    case syIdent: {
      if (Ident == "SEND" || Ident == "RECEIVE") {
        ParseFlowStatement(aObj);
        return true;
      }
      if (Ident == "REVERT") {
        NextSym();
        if (Sy == syWith) {
          NextSym();
          MustBe("COOKIE");
          NextCheck(syEqual);
          NextSym();
          ReadExpression(aObj);
        }
        return true;
      }
      // A procedure called without EXEC: the server takes it only as the
      // first statement of its batch, so a word anywhere else is no
      // statement (a clause of another dialect, or a comma lost).
      if (fBatchStatements > 0 || aObj || IsCutStatementWord()) {
        ErrMsg("Missing / unknown: DDL-statement: " + Ident);
        NextSym();
        return false;
      }
      ReadQualifiedName();
      ParseProcedureCall(IdentObjName, aObj);
      return true;
    }
    case syLParen:
      NextSym();
      ParseSelect(aObj);
      Accept(syRParen);
      return true;
    case sySelect:
      ParseSelect(aObj);
      return true;
    case syReconfigure:
      NextSym();
      if (Sy == syWith) {
        NextSym();
        MustBe("OVERRIDE");
        NextSym();
      }
      return true;
    case syCreate: ParseCreate(aObj); return true;
    case syAlter: ParseAlter(aObj); return true;
    case syDrop: ParseDrop(aObj == nullptr); return true;
    case syExec: ParseExecute(aObj); return true;
    case syTruncate: {
      NextCheck(syTable);
      NextSym();
      std::string db, owner, name;
      ReadThreePartName(db, owner, name);
      return true;
    }
    case syShutdown:
      NextSym();
      if (Sy == syWith) {
        NextSym();
        MustBe("NOWAIT");
        NextSym();
      }
      return true;
    case syGrant: case syRevoke: case syDeny: ParseGrant(); return true;
    case syUse:
      NextSym();
      ReadQualifiedName();
      ConnectionOptions().DatabaseName = IdentObjName;
      return true;
    case syOpen:
      NextCheck(syIdent);
      NextSym();
      return true;
    case syDeallocate:
      NextSym();
      if (Sy == syCursor) NextSym();
      Check(syIdent);
      NextSym();
      return true;
    case syDump: {
      NextCheck(syTran);
      NextSym();
      ReadQualifiedName();
      if (Sy == syTo) {
        NextSym();
        ReadExpression(aObj);
      }
      if (Sy == syWith) {
        NextSym();
        NextSym();
      }
      return true;
    }
    case syCheckpoint: case syBreak: case syContinue: case syLabel:
      NextSym();
      return true;
    case syPrint:
      NextSym();
      ReadExpression(aObj);
      if (Sy == syComma) {
        NextSym();
        ReadExpressionList(aObj);
      }
      return true;
    case syRollback: case syCommit: ReadTransactionWord(); return true;
    case syGoto:
      NextCheck(syIdent);
      NextSym();
      return true;
    case sySave:
      NextCheck(syTran);
      NextCheck(syIdent);
      NextSym();
      return true;
    case syClose:
      NextSym();
      if (IsWord("GLOBAL")) NextSym();
      Check(syIdent);
      NextSym();
      return true;
    case syDisk: ParseDisk(aObj); return true;
    case sySet: case syInsert: case syDelete: case syUpdate: case sySetUser: case syUpdatetext: case syReadtext:
    case syBegin: case syIf: case syWhile: case syReturn: case syDeclare: case syRaiserror: case syWaitfor:
    case syFetch: case syBackup: case syRestore: case syDbcc: case syEndConversation:
      ParseFlowStatement(aObj);
      return true;
    default:
      ErrMsg("Missing / unknown: DDL-statement: " + SymbolName(Sy));
      NextSym();
      return false;
  }
}

// ---- CREATE, ALTER, DROP ---------------------------------------------------------------

void TASEParser::ParseCreate(TDbObj* aObj) {
  Accept(syCreate);
  switch (Sy) {
    case syRule: ParseCreateRule(); return;
    case syDefault: ParseCreateDefault(); return;
    case syTable:
      if (aObj) {
        // A table a procedure makes when it runs is none of the model's.
        auto scratch = std::make_unique<TTblData>(Objs);
        ParseCreateTable(scratch.get());
      } else {
        ParseCreateTable(nullptr);
      }
      return;
    case syUnique: ReadConstraintClause(true, nullptr, nullptr); return;
    case syClustered: case syNonClustered: case syIndex: ParseCreateIndexAtWord(); return;
    case syView: ParseCreateView(); return;
    case syProc: ParseCreateProc(false, false); return;
    case syFunction: ParseCreateProc(false, true); return;
    case syTrigger: ParseCreateTrigger(false); return;
    case syDatabase: ParseCreateDatabase(); return;
    case syStatistics: ParseCreateStatistics(); return;
    case syIdent:
      if (IsWord("ROLE")) {
        ParseCreateRole();
      } else if (IsWord("LOGIN")) {
        ParseCreateLogin();
      } else {
        ErrMsg("Unknown CREATE-statement: " + Ident);
        NextSym();
      }
      return;
    default:
      ErrMsg("Unknown CREATE-statement: " + SymbolName(Sy));
      NextSym();
      return;
  }
}

void TASEParser::ParseAlter(TDbObj*) {
  NextSym();
  switch (Sy) {
    case syTable: ParseAlterTable(); return;
    case syProc: ParseCreateProc(true, false); return;
    case syFunction: ParseCreateProc(true, true); return;
    case syTrigger: ParseCreateTrigger(true); return;
    case syDatabase: ParseAlterDatabase(); return;
    default:
      ErrMsg("Unknown/Invalid ALTER-statement");
      return;
  }
}

void TASEParser::ParseDrop(bool aFollow) {
  Accept(syDrop);
  TDbObject kind = TDbObject::dboUnknown;
  if (!ReadDropKind(kind)) {
    if (IsWord("MESSAGE")) {
      NextSym();
      MustBe("TYPE");
    } else if (!(IsWord("LOGIN") || IsWord("SERVICE") || IsWord("QUEUE") || IsWord("CONTRACT") ||
                 IsWord("CERTIFICATE") || IsWord("ROLE"))) {
      ErrMsg("Unknown DROP-statement");
      NextSym();
      stDbOper = TDbOperation::odbDrop;
      return;
    }
  }
  const bool index = kind == TDbObject::dboIndex;
  NextSym();
  for (;;) {
    ReadQualifiedName(index ? TDbObject::dboIndex : TDbObject::dboUnknown);
    stObjName = index ? IdentObjName + "." + IdentFldName : IdentObjName;
    // What the script drops is gone: a table dropped and made again takes
    // its second definition. A routine's body drops nothing until it runs.
    if (aFollow && Objs && !index) DropNamedFromModel(*Objs, kind, IdentObjName);
    if (Sy != syComma) break;
    NextSym();
  }
  stDbObj = kind;
  stDbOper = TDbOperation::odbDrop;
}

// ---- databases and devices -----------------------------------------------------------------

void TASEParser::ParseDeviceList() {
  // device [= size] [, device [= size]] ...; DEFAULT is a device too.
  for (;;) {
    if (Sy == syDefault || Sy == syStringValue) {
      NextSym();
    } else if (Sy == syIdent) {
      std::string db, owner, name;
      ReadThreePartName(db, owner, name);
    } else {
      Check(syIdent);
      return;
    }
    if (Sy == syEqual) {
      NextSym();
      ReadExpression(nullptr);
    }
    if (Sy != syComma) return;
    NextSym();
  }
}

void TASEParser::ParseDatabaseClauses() {
  // The devices of the data and of the log, and the server's handling of
  // them: ON ..., LOG ON ..., WITH OVERRIDE / DEFAULT_LOCATION = '...', FOR LOAD.
  if (Sy == syOn) {
    NextSym();
    ParseDeviceList();
  }
  if (IsWord("LOG")) {
    NextCheck(syOn);
    NextSym();
    ParseDeviceList();
  }
  if (Sy == syWith) {
    NextSym();
    for (;;) {
      if (IsWord("OVERRIDE")) {
        NextSym();
      } else if (IsWord("DEFAULT_LOCATION") || IsWord("DURABILITY") || IsWord("DML_LOGGING") ||
                 IsWord("TEMPLATE") || IsWord("COMPRESSION") || IsWord("LOB_COMPRESSION") ||
                 IsWord("INROW_LOB_LENGTH")) {
        NextCheck(syEqual);
        NextSym();
        ReadExpression(nullptr);
      } else {
        ErrMsg("Unknown WITH-option of a database: " + (Sy == syIdent ? Ident : SymbolName(Sy)));
        NextSym();
        break;
      }
      if (Sy != syComma) break;
      NextSym();
    }
  }
  if (Sy == syFor) {
    NextSym();
    if (Sy == syLoad || IsWord("PROXY_UPDATE")) {
      NextSym();
    } else {
      ErrMsg("Must be: LOAD / PROXY_UPDATE");
      NextSym();
    }
  }
}

void TASEParser::ParseCreateDatabase() {
  Accept(syDatabase);
  std::string name;
  if (Sy == syIdent) {
    std::string db, owner;
    ReadThreePartName(db, owner, name);
  } else if (Sy == syStringValue) {
    name = StrVal;
    NextSym();
  } else {
    ErrMsg("Missing database-name");
    return;
  }
  ParseDatabaseClauses();
  stType = TStatType::stCreateDb;
  stObjName = name;
  stDbObj = TDbObject::dboDatabase;
  stDbOper = TDbOperation::odbCreate;
}

void TASEParser::ParseAlterDatabase() {
  Accept(syDatabase);
  std::string name;
  if (Sy == syIdent) {
    std::string db, owner;
    ReadThreePartName(db, owner, name);
  } else {
    Check(syIdent);
    return;
  }
  ParseDatabaseClauses();
  stObjName = name;
  stDbObj = TDbObject::dboDatabase;
  stDbOper = TDbOperation::odbAlter;
}

void TASEParser::ParseDisk(TDbObj* aObj) {
  Accept(syDisk);
  if (IsWord("INIT") || IsWord("REINIT") || IsWord("MIRROR") || IsWord("UNMIRROR") || IsWord("REMIRROR") ||
      IsWord("REFIT") || IsWord("RESIZE")) {
    const bool refit = IsWord("REFIT");
    NextSym();
    if (refit) return;
  } else {
    ErrMsg("Unknown DISK statement");
    NextSym();
    return;
  }
  // name = 'dev1', physname = '/dev/x', vdevno = 2, size = '100M', ...
  for (;;) {
    if (Sy != syIdent) {
      Check(syIdent);
      return;
    }
    NextCheck(syEqual);
    NextSym();
    ReadExpression(aObj);
    if (Sy != syComma) return;
    NextSym();
  }
}

void TASEParser::ParseCreateStatistics() {
  Accept(syStatistics);
  Check(syIdent);
  NextCheck(syOn);
  NextSym();
  ReadQualifiedName();
  Accept(syLParen);
  for (;;) {
    Check(syIdent);
    if (Sy != syIdent) return;
    NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

void TASEParser::ParseCreateLogin() {
  // LOGIN name WITH PASSWORD pw [option value] ...: a login of the server,
  // none of the database's objects.
  MustBe("LOGIN");
  NextCheck(syIdent);
  NextSym();
  Accept(syWith);
  MustBe("PASSWORD");
  NextSym();
  if (Sy == syIdent || Sy == syStringValue)
    NextSym();
  else
    Check(syStringValue);
  // fullname 'x', default database db, min password length 8, exempt inactive lock true, ...
  while (Sy == syIdent || Sy == syDefault || Sy == syDatabase || Sy == syStringValue || Sy == syIntegerValue ||
         Sy == syOn || Sy == syOff || Sy == syWith)
    NextSym();
}

// ---- messages and links --------------------------------------------------------------------


void TASEParser::ParseObjText(TDbObj* aObj) {
  if (!aObj) return;
  SetTermStr("\r\nGO");
  ParsedObj = aObj;
  if (auto* idx = ObjAs<TIdxData>(aObj)) {
    // Only a list written as one text is split: a single column the
    // catalog named keeps the sort order it was read with.
    if (idx->Flds.Count() == 1 && idx->Flds.Names(0).find_first_of(", \t") != std::string::npos) {
      SetBuffer(idx->Flds.Names(0));
      idx->Flds.Clear();
      NextSym();
      ReadColumnList(&idx->Flds, true);
      SetBuffer("");
    }
  } else if (auto* ctr = ObjAs<TCtrData>(aObj)) {
    if (ctr->ctType() == TConstraintType::ctDefault) {
      const std::string body = ctr->Body();
      if (body.size() >= 4 && body.starts_with("((") && body.ends_with("))")) ctr->SetBody(body.substr(1, body.size() - 2));
    } else if (ctr->ctType() == TConstraintType::ctCheck && !ctr->Text().empty()) {
      // The server keeps "[CONSTRAINT name] CHECK (condition)"; the body is
      // the condition as a script's check gives it, parentheses and all.
      SetBuffer(ctr->Text());
      NextSym();
      if (Sy == syConstraint) {
        NextSym();
        ReadQualifiedName();
      }
      Check(syCheck);
      NextCheck(syLParen);
      const std::int32_t start = SyBegPos;
      NextSym();
      ReadExpression(nullptr);
      Check(syRParen);
      NextSym();
      ctr->SetBody(TextFrom(start));
      SetBuffer("");
    }
  } else if (!aObj->Text().empty()) {
    SetBuffer(aObj->Text());
    NextSym();
    Accept(syCreate);
    if (auto* rule = ObjAs<TRulData>(aObj)) {
      ParseCreateRule(rule);
    } else if (auto* def = ObjAs<TDefData>(aObj)) {
      ParseCreateDefault(def);
    } else if (auto* prc = ObjAs<TPrcData>(aObj)) {
      // The catalog's name stays: the text may carry an older one after a rename.
      const std::string name = prc->ObjName();
      ParseCreateProc(false, prc->Func, prc);
      prc->SetObjName(name);
    } else if (auto* trg = ObjAs<TTrgData>(aObj)) {
      const std::string name = trg->ObjName();
      ParseCreateTrigger(false, trg);
      trg->SetObjName(name);
    } else if (auto* view = ObjAs<TViwData>(aObj)) {
      ParseCreateView(view);
    }
    SetBuffer("");
  }
  ParsedObj = nullptr;
}

void TASEParser::Link_Depend() {
  TCustomSQLParser::Link_Depend();
  if (!Objs) return;
  LinkColumnDependencies();
}

}  // namespace qor
