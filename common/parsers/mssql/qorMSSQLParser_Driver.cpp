// The MS SQL Server parser's statement level: the batch loop, the statement
// dispatcher with the statements simple enough to be read in place, the
// CREATE, ALTER and DROP dispatchers, SET, the report of every script-level
// statement and the messages that name the object whose text is read.
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// ---- entry operations and the batch loop ------------------------------------------

void TMSSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  // An update script is split into statements: bodies stay raw text, and
  // each statement is reported; view bodies are read once the whole script
  // is known, so that a view written before its table still links to it.
  fQuotedIdent = false;
  ParseBody = false;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  ParseBody = true;
  ParseObjBodies();
  Link_Depend();
  ParseBody = false;
}

void TMSSQLParser::ParseText() {
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    if (TerminateFlag) break;
    StBegPos = SyBegPos;
    // A batch's readers look back no further than the line break before
    // the symbol they read (a GO line, a sqlcmd command at a line start):
    // the text before the batch may go.
    PassText();
    if (Sy == syTerminator || Sy == syEOF)
      NextSym();  // a GO line, or a character the scanner already reported
    else
      ParseBatch();
  }
  // The server's own client runs a last batch without its GO, and most
  // hand-written scripts end so; a cut inside a statement is the
  // statement reader's error.
}

void TMSSQLParser::ParseBatch() {
  fBatchStatements = 0;
  fBatchAlone.clear();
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
    // T-SQL needs no ";" between statements, but the server refuses any
    // statement after a view, rule or default of the same batch: it would
    // otherwise pass for a part of it, or for a statement of its own.
    if (!fBatchAlone.empty()) {
      ErrMsg("'" + fBatchAlone + "' must be the only statement in the batch.");
      fBatchAlone.clear();
    }
    ParseBatchStatement(before);
  }
}

bool TMSSQLParser::IsStatementStart() const {
  switch (Sy) {
    case syIdent: case syLParen: case sySet: case syInsert: case syDelete: case syReconfigure: case syCreate:
    case sySetUser: case syExec: case syTruncate: case syBulk: case syShutdown: case syUpdateText: case syGrant:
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

bool TMSSQLParser::IsStatementWord() {
  return IsWord("MERGE") || IsWord("SEND") || IsWord("RECEIVE") || IsWord("ENABLE") || IsWord("DISABLE") ||
         IsWord("THROW") || IsWord("REVERT");
}

void TMSSQLParser::SkipBatch() { SkipTo({syEOF, syTerminator}); }

bool TMSSQLParser::NextIsDoubleColon() {
  TParseContext saved(this);
  NextSym();
  const bool result = Sy == syDoubleColon;
  saved.GotoContext();
  return result;
}

void TMSSQLParser::SkipQuery() {
  // Up to the parenthesis that closes the level the query stands in.
  int depth = 0;
  while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    if (Sy == syLParen) ++depth;
    if (Sy == syRParen && depth-- == 0) return;
    NextSym();
  }
}

bool TMSSQLParser::ParseStatement(TDbObj* aObj) {
  bool report = true;
  if (!IsStatementStart() && Sy != syEOF && Sy != syTerminator) {
    ErrMsg("Unknown statement: " + SymbolText());
    report = false;
  }
  ClearStatementFields();
  if (!aObj) StBegPos = SyBegPos;
  // Without ParseBody, queries, DML and control flow are passed over as
  // text: the rest of the batch is one statement.
  const bool skip = !ParseBody;
  switch (Sy) {
    case sySelect:
      stType = TStatType::stSelect;
      if (skip)
        SkipBatch();
      else
        ParseSelect(aObj);
      break;
    case syInsert:
      stType = TStatType::stInsert;
      if (skip)
        SkipBatch();
      else
        ParseInsert(aObj);
      break;
    case syUpdate:
      stType = TStatType::stUpdate;
      if (skip)
        SkipTo({syEOF, syTerminator, sySemicolon});
      else
        ParseUpdate(aObj);
      break;
    case syDelete:
      stType = TStatType::stDelete;
      if (skip)
        SkipBatch();
      else
        ParseDelete(aObj);
      break;
    case syBegin:
      if (skip)
        SkipBatch();
      else
        ParseBegin(aObj);
      break;
    case syIf: case syDeclare: case syWhile:
      if (skip) {
        ReadToGo();
        NextSym();
      } else if (Sy == syIf) {
        ParseIf(aObj);
      } else if (Sy == syDeclare) {
        ParseDeclare(aObj);
      } else {
        ParseWhile(aObj);
      }
      break;
    case syLParen:
      NextSym();
      ParseSelect(aObj);
      Accept(syRParen);
      break;
    case syWith: ParseWithClause(aObj); break;
    case syExec: ParseExecute(aObj); break;
    case sySetUser: ParseSetUser(aObj); break;
    case syUpdateText: ParseUpdateText(aObj); break;
    case syRaiserror: ParseRaiseError(aObj); break;
    case syWaitFor: ParseWaitFor(aObj); break;
    case syReturn: ParseReturn(aObj); break;
    case syFetch: ParseFetch(aObj); break;
    case syBackup: ParseBackup(aObj); break;
    case syRestore: ParseRestore(aObj); break;
    case syDbcc: ParseConsoleCommand(); break;
    case syReadText: ParseReadText(aObj); break;
    case syEndConversation: ParseEndConversation(aObj); break;
    case syCreate: case syAlter:
      if (aObj && Objs) {
        // DDL that a body runs when it is called (a staging table, an index
        // on a temporary table) is no part of the schema: it is read against
        // a scratch model, and nothing reaches the extractor.
        TObjs scratch;
        scratch.SetDatabaseType(TDatabaseType::dbMSSQL);
        scratch.MSSQLServerOptions().SQLServerVersion = Objs->MSSQLServerOptions().SQLServerVersion;
        scratch.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = CaseSensitiveIdentifiers();
        TObjs* const model = Objs;
        TCustomExtract* const extractor = fExtractor;
        Objs = &scratch;
        fExtractor = nullptr;
        if (Sy == syCreate)
          ParseCreate(aObj);
        else
          ParseAlter(aObj);
        Objs = model;
        fExtractor = extractor;
      } else if (Sy == syCreate) {
        ParseCreate(aObj);
      } else {
        ParseAlter(aObj);
      }
      break;
    case syDrop: ParseDrop(aObj == nullptr); break;
    case syBulk:
      // BULK INSERT t FROM 'file' WITH (...): rows, no structure.
      NextCheck(syInsert);
      NextSym();
      ReadObjName();
      SkipClauses();
      break;
    case sySet: ParseSet(aObj); break;
    case syGrant: ParseGrant(); break;
    case syDeny: ParseDeny(); break;
    case syRevoke: ParseRevoke(); break;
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
      ReadTransactionWord();
      break;
    case sySave:
      NextCheck(syTran);
      NextCheck(syIdent);
      NextSym();
      break;
    case syIdent:
      if (IsWord("SEND")) {
        ParseSend(aObj);
      } else if (IsWord("RECEIVE")) {
        ParseReceive(aObj);
      } else if (IsWord("DISABLE") || IsWord("ENABLE")) {
        ParseEnableTrigger();
      } else if (IsWord("MERGE")) {
        ParseMerge(aObj);
      } else if (IsWord("THROW")) {
        ParseThrow(aObj);
      } else if (IsWord("REVERT")) {
        NextSym();
        if (Sy == syWith) {
          NextSym();
          MustBe("GOOKIE");
          NextCheck(syEqual);
          NextSym();
          ReadExpression(aObj);
        }
      } else if (IsCutStatementWord() || (fBatchStatements > 0 && !aObj)) {
        // A procedure is called without EXEC only first in its batch: a
        // word anywhere else is no statement (an action this reader does
        // not know, a comma lost), and a lone cut word is a script cut short.
        ErrMsg("Unknown statement: " + Ident);
        SkipBatch();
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
        } else if (ParseSystemProcedure(proc, aObj)) {
          // The first statement of a batch may call a procedure without EXEC.
        } else if (skip) {
          // A procedure called without EXEC: the call ends the batch's statements.
          SkipBatch();
        } else {
          ReadArgumentList(aObj);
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
  bool orAlter = false;
  if (Sy == syOr) {
    NextCheck(syAlter);
    NextSym();
    orAlter = true;
  }
  if (!aObj) {
    const std::string verb = orAlter ? "CREATE OR ALTER " : "CREATE ";
    auto batchStart = [&](const char* aKind, bool aAlone) { CheckBatchStart(verb + aKind, aAlone); };
    switch (Sy) {
      case syView: batchStart("VIEW", true); break;
      case syProc: batchStart("PROCEDURE", false); break;
      case syFunction: batchStart("FUNCTION", false); break;
      case syTrigger: batchStart("TRIGGER", false); break;
      case syRule: batchStart("RULE", true); break;
      case syDefault: batchStart("DEFAULT", true); break;
      default: break;
    }
  }
  switch (Sy) {
    case syTable: ParseCreateTable(nullptr); return;
    case syView: ParseCreateView(nullptr); return;
    case syProc: ParseCreateRoutine(nullptr, orAlter, false); return;
    case syFunction: ParseCreateRoutine(nullptr, orAlter, true); return;
    case syTrigger: ParseCreateTrigger(nullptr, orAlter); return;
    case syRule: ParseCreateRule(nullptr); return;
    case syDefault: ParseCreateDefault(nullptr); return;
    case syUnique: ReadConstraintClause(false, nullptr, nullptr); return;
    case syPrimary: ParseCreateXmlIndex(); return;
    case syClustered: case syNonClustered: case syIndex: ParseCreateIndexAtWord(); return;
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
  } else if (IsWord("SYNONYM")) {
    NextSym();
    ParsePassedOver("CREATE SYNONYM", false);
  } else if (IsWord("PARTITION")) {
    NextSym();
    const std::string what = std::string("CREATE PARTITION ") + (Sy == syFunction ? "FUNCTION" : "SCHEME");
    if (Sy != syFunction) MustBe("SCHEME");
    NextSym();
    ParsePassedOver(what, false);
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
    const std::string role = NameCase(IdentObjName);
    if (Sy == syAuthorization) {
      NextSym();
      ReadObjName();
    }
    AddRole(role);
  } else {
    ErrMsg("Unknown CREATE-statement: " + Ident);
    NextSym();
  }
}

void TMSSQLParser::CheckBatchStart(const std::string& aWhat, bool aAlone) {
  if (fBatchStatements > 0) ErrMsg("'" + aWhat + "' must be the first statement in a query batch.");
  if (aAlone) fBatchAlone = aWhat;
}

void TMSSQLParser::ParseAlter(TDbObj* aObj) {
  NextSym();
  if (!aObj) {
    if (Sy == syView) CheckBatchStart("ALTER VIEW", true);
    else if (Sy == syProc) CheckBatchStart("ALTER PROCEDURE", false);
    else if (Sy == syFunction) CheckBatchStart("ALTER FUNCTION", false);
    else if (Sy == syTrigger) CheckBatchStart("ALTER TRIGGER", false);
  }
  switch (Sy) {
    case syTable:
      ParseAlterTable(aObj);
      stDbObj = TDbObject::dboTable;
      stDbOper = TDbOperation::odbAlter;
      stObjName = IdentObjName;
      return;
    case syProc: ParseCreateRoutine(nullptr, true, false); return;
    case syFunction: ParseCreateRoutine(nullptr, true, true); return;
    case syTrigger: ParseCreateTrigger(nullptr, true); return;
    case syDatabase: ParseAlterDatabase(); return;
    case syView: {
      // ALTER VIEW, as migration scripts write it: the view is refilled.
      TViwData* view = nullptr;
      {
        TParseContext saved(this);
        NextSym();
        ReadObjName();
        if (Objs) view = Objs->GetView(QualifiedName(IdentUsrName, IdentObjName));
        saved.GotoContext();
      }
      if (view) view->Flds.Clear();
      ParseCreateView(view);
      stDbOper = view ? TDbOperation::odbAlter : TDbOperation::odbCreate;
      return;
    }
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
  } else if (Sy == syIndex) {
    NextSym();
    ParsePassedOver("ALTER INDEX", true);
  } else if (IsWord("PARTITION")) {
    NextSym();
    const std::string what = std::string("ALTER PARTITION ") + (Sy == syFunction ? "FUNCTION" : "SCHEME");
    if (Sy != syFunction) MustBe("SCHEME");
    NextSym();
    ParsePassedOver(what, false);
  } else if (Sy == syAuthorization) {
    // ALTER AUTHORIZATION ON [class::]entity TO principal: ownership only.
    NextCheck(syOn);
    NextSym();
    SkipClauses();
  } else {
    ErrMsg("Unknown/Invalid ALTER-statement");
  }
}

void TMSSQLParser::ParseDrop(bool aFollow) {
  Accept(syDrop);
  TDbObject kind = TDbObject::dboUnknown;
  // The kinds only SQL Server drops; False where the statement ends here.
  auto otherKind = [&]() -> bool {
    if (IsWord("LOGIN") || IsWord("SERVICE") || IsWord("QUEUE") || IsWord("CONTRACT") || IsWord("CERTIFICATE") ||
        IsWord("SYNONYM") || IsWord("ROLE") || IsWord("ASSEMBLY"))
      return true;
    if (IsWord("SEQUENCE")) {
      kind = TDbObject::dboGenerator;
      return true;
    }
    if (IsWord("TYPE")) {
      kind = TDbObject::dboDomain;
      return true;
    }
    if (Sy == sySchema) return true;
    if (IsWord("PARTITION")) {
      NextSym();
      if (Sy != syFunction) MustBe("SCHEME");
      return true;
    }
    if (IsWord("MESSAGE")) {
      NextSym();
      MustBe("TYPE");
      return true;
    }
    if (IsWord("FULLTEXT")) {
      NextSym();
      if (Sy != syIndex) {
        MustBe("CATALOG");
        return true;
      }
      // DROP FULLTEXT INDEX ON table: the table's one full-text index.
      NextCheck(syOn);
      NextSym();
      ReadObjName();
      stDbOper = TDbOperation::odbDrop;
      stDbObj = TDbObject::dboIndex;
      stObjName = "[" + IdentObjName + "]";
      return false;
    }
    ErrMsg("Unknown DROP-statement");
    NextSym();
    return false;
  };
  if (!ReadDropKind(kind) && !otherKind()) return;
  const TDbObject nameKind = kind == TDbObject::dboIndex ? TDbObject::dboIndex : TDbObject::dboUnknown;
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
    if (nameKind == TDbObject::dboIndex && Sy == syOn) {
      // DROP INDEX ix ON schema.table, as SSMS writes it: the table follows.
      const std::string index = IdentFldName;
      NextSym();
      ReadObjName();
      IdentFldName = index;
    }
    stObjName = nameKind == TDbObject::dboIndex ? IdentObjName + "." + IdentFldName : IdentObjName;
    // What the script drops is gone: a table dropped and made again takes
    // its second definition. A routine's body drops nothing until it runs.
    if (aFollow && Objs && kind == TDbObject::dboDomain)
      DropTypeFromModel(IdentUsrName, IdentObjName);
    else if (aFollow && Objs && nameKind != TDbObject::dboIndex)
      DropNamedFromModel(*Objs, kind, QualifiedName(IdentUsrName, IdentObjName));
    if (Sy == syWith) {
      // WITH ( ONLINE = OFF ) and the other options of dropping an index.
      NextCheck(syLParen);
      NextSym();
      SkipQuery();
      Accept(syRParen);
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

// ---- SET -----------------------------------------------------------------------------------

void TMSSQLParser::ParseSet(TDbObj* aObj) {
  Accept(sySet);
  // SET ANSI_NULLS, QUOTED_IDENTIFIER ON switches both: an option waits for
  // the ON or OFF that follows the list.
  bool ansiNulls = false, quotedIdent = false;
  for (;;) {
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
      ReadIsolationLevel();
    } else if (Sy == syRowCount) {
      NextSym();
      ReadExpression(nullptr);
    } else if (Sy == syIdent && (IsWord("ANSI_NULLS") || IsWord("QUOTED_IDENTIFIER"))) {
      if (IsWord("ANSI_NULLS"))
        ansiNulls = true;
      else
        quotedIdent = true;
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
        ReadExpression(aObj);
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
      ansiNulls = quotedIdent = false;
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

}  // namespace qor
