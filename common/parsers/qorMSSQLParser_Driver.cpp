// The MS SQL Server parser's statement level: the batch loop, the statement
// dispatcher with the statements simple enough to be read in place, the
// CREATE, ALTER and DROP dispatchers, SET, the report of every script-level
// statement and the messages that name the object whose text is read.
#include "qorCompObj.h"
#include "qorMSSQLParser.h"

namespace qor {

// ---- entry operations and the batch loop ------------------------------------------

void TMSSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  // An update script is split into statements: bodies stay raw text, and
  // each statement is reported.
  fQuotedIdent = false;
  ParseBody = false;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  ParseBody = true;
  Link_Depend();
  ParseBody = false;
}

void TMSSQLParser::ParseText() {
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    if (TerminateFlag) break;
    StBegPos = SyBegPos;
    if (Sy == syTerminator || Sy == syEOF)
      NextSym();  // a GO line, or a character the scanner already reported
    else
      ParseBatch();
  }
}

void TMSSQLParser::ParseBatch() {
  for (;;) {
    if (Sy == syEOF && !AtEnd()) {
      // A character the scanner reported as invalid: the batch goes on.
      NextSym();
      continue;
    }
    if (Sy == syEOF || Sy == syTerminator) return;
    if (Sy == sySemicolon) {
      // "GO;" and empty statements separate nothing.
      NextSym();
      continue;
    }
    const std::int32_t before = SyBegPos;
    ParseStatement(nullptr);
    while (Sy == sySemicolon) NextSym();
    // Whatever a reader made of its input, the loop moves on.
    if (SyBegPos == before && Sy != syEOF && Sy != syTerminator) NextSym();
  }
}

bool TMSSQLParser::IsStatementStart() const {
  switch (Sy) {
    case syIdent: case syLParen: case sySet: case syInsert: case syDelete: case syReconfigure: case syCreate:
    case sySetUser: case syExec: case syTruncate: case syShutdown: case syUpdateText: case syGrant:
    case sySelect: case syBegin: case syUpdate: case syRevoke: case syIf: case syDeclare: case syAlter:
    case syDrop: case syWith: case syUse: case syRaiserror: case syOpen: case syDeallocate: case syDump:
    case syCheckpoint: case syPrint: case syWaitFor: case syRollback: case syCommit: case syReturn:
    case syWhile: case syBreak: case syContinue: case syFetch: case syBackup: case syDbcc: case syGoto:
    case sySave: case syClose: case syDeny: case syReadText: case syRestore: case syLabel:
    case syEndConversation:
      return true;
    default:
      return false;
  }
}

void TMSSQLParser::SkipBatch() { SkipTo({syEOF, syTerminator}); }

void TMSSQLParser::SkipQuery() {
  // Up to the parenthesis that closes the level the query stands in.
  int depth = 0;
  while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    if (Sy == syLParen) ++depth;
    if (Sy == syRParen && depth-- == 0) return;
    NextSym();
  }
}

void TMSSQLParser::PassOverDefinition(TDbObject aKind, TDbOperation aOperation) {
  NextSym();
  ReadObjName();
  stObjName = IdentObjName;
  stDbObj = aKind;
  stDbOper = aOperation;
  SkipBatch();
}

bool TMSSQLParser::ParseStatement(TDbObj* aObj) {
  bool report = true;
  if (!IsStatementStart() && Sy != syEOF && Sy != syTerminator) {
    ErrMsg("Unknown statement: " + SymbolName(Sy));
    report = false;
  }
  stType = TStatType::stStatement;
  stObjName.clear();
  stDbObj = TDbObject::dboUnknown;
  stDbOper = TDbOperation::odbUnknown;
  stOwnName.clear();
  if (!aObj) StBegPos = SyBegPos;
  auto readTran = [this] {
    // WORK, or TRAN/TRANSACTION with an optional name.
    NextSym();
    if (IsWord("WORK")) {
      NextSym();
    } else if (Sy == syTran) {
      NextSym();
      if (Sy == syIdent) NextSym();
    }
  };
  switch (Sy) {
    case sySelect:
      stType = TStatType::stSelect;
      SkipBatch();
      break;
    case syInsert:
      stType = TStatType::stInsert;
      SkipBatch();
      break;
    case syUpdate:
      stType = TStatType::stUpdate;
      SkipTo({syEOF, syTerminator, sySemicolon});
      break;
    case syDelete:
      stType = TStatType::stDelete;
      SkipBatch();
      break;
    case syIf: case syDeclare: case syWhile:
      // Their statements belong to the body grammar: the rest of the batch
      // is one statement.
      ReadToGo();
      NextSym();
      break;
    case syBegin: case syWith: case syLParen:
    case sySetUser: case syUpdateText: case syRaiserror: case syWaitFor: case syReturn: case syFetch:
    case syBackup: case syRestore: case syDbcc: case syReadText: case syEndConversation: case syExec:
      SkipBatch();
      break;
    case syCreate: ParseCreate(aObj); break;
    case syAlter: ParseAlter(aObj); break;
    case syDrop: ParseDrop(); break;
    case sySet: ParseSet(); break;
    case syGrant: case syDeny:
      stDbObj = TDbObject::dboGrant;
      stDbOper = TDbOperation::odbCreate;
      SkipBatch();
      break;
    case syRevoke:
      stDbObj = TDbObject::dboGrant;
      stDbOper = TDbOperation::odbDrop;
      SkipBatch();
      break;
    case syUse:
      NextSym();
      ReadObjName();
      stType = TStatType::stConnect;
      stObjName = IdentObjName;
      stDbObj = TDbObject::dboDatabase;
      break;
    case syTruncate: {
      NextCheck(syTable);
      NextSym();
      std::string first, second, last;
      ReadThreePartName(first, second, last);
      break;
    }
    case syReconfigure: case syShutdown:
      NextSym();
      if (Sy == syWith) {
        NextSym();
        NextSym();
      }
      break;
    case syCheckpoint: case syBreak: case syContinue: case syLabel:
      NextSym();
      break;
    case syOpen: case syGoto:
      NextCheck(syIdent);
      NextSym();
      break;
    case syClose:
      NextSym();
      if (IsWord("GLOBAL")) NextSym();
      Accept(syIdent);
      break;
    case syDeallocate:
      NextSym();
      if (Sy == syCursor) NextSym();
      Accept(syIdent);
      break;
    case syDump: {
      NextCheck(syTran);
      NextSym();
      std::string first, second, last;
      ReadThreePartName(first, second, last);
      if (Sy == syWith) {
        NextSym();
        NextSym();
      }
      break;
    }
    case syPrint:
      NextSym();
      ReadExpression(aObj);
      if (Sy == syComma) {
        NextSym();
        ReadExpressionList(aObj);
      }
      break;
    case syCommit: case syRollback:
      readTran();
      break;
    case sySave:
      NextCheck(syTran);
      NextCheck(syIdent);
      NextSym();
      break;
    case syIdent:
      if (IsWord("SEND") || IsWord("RECEIVE") || IsWord("DISABLE") || IsWord("ENABLE") || IsWord("MERGE")) {
        SkipBatch();
      } else if (IsWord("REVERT")) {
        NextSym();
        if (Sy == syWith) {
          NextSym();
          MustBe("GOOKIE");
          NextCheck(syEqual);
          NextSym();
          ReadExpression(aObj);
        }
      } else {
        ReadObjName();
        const std::string proc = AnsiLowerCase(IdentObjName);
        if (proc == "sp_addextendedproc") {
          Check(syStringValue);
          NextCheck(syComma);
          NextCheck(syStringValue);
          NextCheck(syTerminator);
          NextSym();
        } else if (proc == "sp_configure") {
          if (Sy == syIdent || Sy == syStringValue)
            NextSym();
          else
            ErrMsg("Must be: <Ident> / <StrVal>");
          if (Sy == syComma) {
            NextCheck(syIntegerValue);
            NextSym();
          }
        } else {
          // A procedure called without EXEC: its arguments belong to the
          // body grammar, and the call ends the batch's statements.
          SkipBatch();
        }
      }
      break;
    default:
      ErrMsg("Missing / unknown: DDL-statement: " + SymbolName(Sy));
      NextSym();
      report = false;
      break;
  }
  if (report && !ParseBody) AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
  return report;
}

// ---- CREATE, ALTER, DROP ------------------------------------------------------------------

void TMSSQLParser::ParseCreate(TDbObj* aObj) {
  Accept(syCreate);
  // CREATE OR ALTER (SQL Server 2016 SP1) of a view, routine or trigger.
  if (Sy == syOr) {
    NextCheck(syAlter);
    NextSym();
  }
  switch (Sy) {
    case syTable: ParseCreateTable(nullptr); return;
    case syView: PassOverDefinition(TDbObject::dboView, TDbOperation::odbCreate); return;
    case syProc: PassOverDefinition(TDbObject::dboProcedure, TDbOperation::odbCreate); return;
    case syFunction: PassOverDefinition(TDbObject::dboFunction, TDbOperation::odbCreate); return;
    case syTrigger: PassOverDefinition(TDbObject::dboTrigger, TDbOperation::odbCreate); return;
    case syRule: PassOverDefinition(TDbObject::dboRule, TDbOperation::odbCreate); return;
    case syDefault: PassOverDefinition(TDbObject::dboDefault, TDbOperation::odbCreate); return;
    case syUnique: ReadConstraintClause(false, nullptr, nullptr); return;
    case syPrimary: ParseCreateXmlIndex(); return;
    case syClustered: case syNonClustered: {
      const bool clustered = Sy == syClustered;
      NextCheck(syIndex);
      ParseCreateIndex(false, clustered);
      return;
    }
    case syIndex: ParseCreateIndex(false, false); return;
    case syDatabase: ParseCreateDatabase(aObj); return;
    case syUser: ParseCreateUser(); return;
    case sySchema: ParseCreateSchema(); return;
    case syStatistics:
      NextCheck(syIdent);
      NextCheck(syOn);
      NextSym();
      ReadObjName();
      Accept(syLParen);
      for (;;) {
        Accept(syIdent);
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
      if (Sy == syWith) {
        NextSym();
        while (IsWord("FULLSCAN") || IsWord("NORECOMPUTE")) {
          NextSym();
          if (Sy == syComma) NextSym();
        }
      }
      return;
    default: break;
  }
  if (Sy != syIdent) {
    ErrMsg("Unknown CREATE-statement: " + SymbolName(Sy));
    NextSym();
    return;
  }
  if (IsWord("ASSEMBLY")) {
    ParseCreateAssembly(aObj);
  } else if (IsWord("MESSAGE")) {
    ParseCreateMessageType();
  } else if (IsWord("CONTRACT")) {
    ParseCreateContract();
  } else if (IsWord("QUEUE")) {
    ParseCreateQueue(aObj, false);
  } else if (IsWord("SERVICE")) {
    ParseCreateService();
  } else if (IsWord("CERTIFICATE")) {
    ParseCreateCertificate(aObj);
  } else if (IsWord("LOGIN")) {
    ParseCreateLogin(aObj);
  } else if (IsWord("TYPE")) {
    ParseCreateType();
  } else if (IsWord("SEQUENCE")) {
    ParseCreateSequence();
  } else if (IsWord("XML")) {
    ParseCreateXml();
  } else if (IsWord("FULLTEXT")) {
    NextSym();
    if (IsWord("CATALOG"))
      ParseCreateFullTextCatalog();
    else if (Sy == syIndex)
      ParseCreateFullTextIndex();
    else if (IsWord("STOPLIST"))
      NextSym();
  } else if (IsWord("ROLE")) {
    NextSym();
    ReadObjName();
    if (Sy == syAuthorization) {
      NextSym();
      ReadObjName();
    }
  } else {
    ErrMsg("Unknown CREATE-statement: " + Ident);
    NextSym();
  }
}

void TMSSQLParser::ParseAlter(TDbObj* aObj) {
  NextSym();
  switch (Sy) {
    case syTable:
      ParseAlterTable(aObj);
      stDbObj = TDbObject::dboTable;
      stDbOper = TDbOperation::odbAlter;
      stObjName = IdentObjName;
      return;
    case syProc: PassOverDefinition(TDbObject::dboProcedure, TDbOperation::odbAlter); return;
    case syFunction: PassOverDefinition(TDbObject::dboFunction, TDbOperation::odbAlter); return;
    case syTrigger: PassOverDefinition(TDbObject::dboTrigger, TDbOperation::odbAlter); return;
    case syDatabase: ParseAlterDatabase(); return;
    default: break;
  }
  if (IsWord("ASSEMBLY")) {
    NextSym();
    ReadObjName();
    ReadAssemblyClauses(aObj);
  } else if (IsWord("QUEUE")) {
    ParseCreateQueue(aObj, true);
  } else if (IsWord("CERTIFICATE")) {
    ParseAlterCertificate(aObj);
  } else if (IsWord("LOGIN")) {
    ParseAlterLogin();
  } else if (IsWord("ROLE")) {
    ParseAlterRole();
  } else {
    ErrMsg("Unknown/Invalid ALTER-statement");
  }
}

void TMSSQLParser::ParseDrop() {
  Accept(syDrop);
  TDbObject kind = TDbObject::dboUnknown;
  TDbObject nameKind = TDbObject::dboUnknown;
  switch (Sy) {
    case syDatabase: kind = TDbObject::dboDatabase; break;
    case syProc: case syFunction: kind = TDbObject::dboProcedure; break;
    case syTable: kind = TDbObject::dboTable; break;
    case syView: kind = TDbObject::dboView; break;
    case syTrigger: kind = TDbObject::dboTrigger; break;
    case syDefault: kind = TDbObject::dboDefault; break;
    case syRule: kind = TDbObject::dboRule; break;
    case syIndex: kind = nameKind = TDbObject::dboIndex; break;
    case syUser: break;
    default:
      if (IsWord("LOGIN") || IsWord("SERVICE") || IsWord("QUEUE") || IsWord("CONTRACT") || IsWord("CERTIFICATE"))
        break;
      if (IsWord("MESSAGE")) {
        NextSym();
        MustBe("TYPE");
        break;
      }
      ErrMsg("Unknown DROP-statement");
      NextSym();
      return;
  }
  NextSym();
  // DROP ... IF EXISTS, as SQL Server 2016 and its scripting tools write it.
  if (Sy == syIf) {
    NextCheck(syExists);
    NextSym();
  }
  stDbOper = TDbOperation::odbDrop;
  stDbObj = kind;
  for (;;) {
    ReadObjName(nameKind);
    stObjName = nameKind == TDbObject::dboIndex ? IdentObjName + "." + IdentFldName : IdentObjName;
    if (Sy != syComma) break;
    NextSym();
  }
}

// ---- SET -----------------------------------------------------------------------------------

void TMSSQLParser::ParseSet() {
  Accept(sySet);
  for (;;) {
    bool ansiNulls = false, quotedIdent = false;
    if (Sy == syTextSize) {
      NextSym();
      Accept(syIntegerValue);
    } else if (Sy == syIdentityInsert) {
      NextSym();
      std::string first, second, last;
      ReadThreePartName(first, second, last);
      if (Sy != syOn && Sy != syOff) ErrMsg("Must be: ON / OFF.");
      NextSym();
    } else if (Sy == syTran) {
      NextSym();
      MustBe("ISOLATION");
      NextSym();
      MustBe("LEVEL");
      NextSym();
      if (IsWord("READ")) {
        NextSym();
        if (!IsWord("UNCOMMITTED")) MustBe("COMMITTED");
        NextSym();
      } else if (IsWord("REPEATABLE")) {
        NextSym();
        NextSym();
      } else if (IsWord("SERIALIZABLE")) {
        NextSym();
      } else {
        ErrMsg("Unknown transaction isolation level");
        NextSym();
      }
    } else if (Sy == syRowCount) {
      NextSym();
      ReadExpression(nullptr);
    } else if (Sy == syIdent && (IsWord("ANSI_NULLS") || IsWord("QUOTED_IDENTIFIER"))) {
      ansiNulls = IsWord("ANSI_NULLS");
      quotedIdent = !ansiNulls;
      NextSym();
    } else if (IsWord("DATEFORMAT")) {
      NextCheck(syIdent);
      NextSym();
    } else if (IsWord("BLOBFILE")) {
      NextCheck(syStringValue);
      stType = TStatType::stSetBlobFile;
      stDbOper = TDbOperation::odbSet;
      stObjName = StrVal;
      NextSym();
    } else if (Sy == syIdent) {
      NextSym();
      if (IsAssignOp()) {
        NextSym();
        ReadExpression(nullptr);
      } else if (Sy != syOn && Sy != syOff && Sy != syComma) {
        NextSym();
      }
    } else {
      ErrMsg("Unknown SET-statement.");
      NextSym();
      return;
    }
    if (Sy == syOn || Sy == syOff) {
      if (ansiNulls) AnsiNulls = Sy == syOn;
      if (quotedIdent) fQuotedIdent = Sy == syOn;
      NextSym();
    }
    if (Sy != syComma) return;
    NextSym();
  }
}

bool TMSSQLParser::ReadOnOff() {
  const bool on = Sy == syOn;
  if (Sy != syOn && Sy != syOff) ErrMsg("Must be: ON / OFF");
  NextSym();
  return on;
}

// ---- messages ------------------------------------------------------------------------------

void TMSSQLParser::ErrMsg(const std::string& msg) {
  if (ParsedObj)
    ObjectErrMsg(ParsedObj, msg, true);
  else
    TCustomSQLParser::ErrMsg(msg);
}

}  // namespace qor
