// The Sybase ASA parser: scanner rules (GO lines, "%" and "//" comments,
// names that keep their case), the name readers, the statement loop and the
// statements that build no object.
#include <algorithm>

#include "model/kinds/qorComp_Tbl.h"
#include "parsers/asa/qorASAParser.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"

namespace qor {

TASAParser::TASAParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  SetDatabaseType(TDatabaseType::dbSybaseASA);
  SetTermStr("\r\nGO");
  RegisterResWords();
}

TASAParser::~TASAParser() = default;

void TASAParser::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : ASAResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

std::string TASAParser::ASAFullName(const std::string& aOwner, const std::string& aName) {
  return (aOwner.empty() ? std::string(DialectTraits(TDatabaseType::dbSybaseASA).DefaultSchema) : aOwner) + "." +
         aName;
}

std::string TASAParser::GenTerm() { return "\r\ngo"; }

std::string TASAParser::GenComment(const std::string& aComment) { return LineComment(aComment, "% "); }

// ---- scanner ------------------------------------------------------------------------

std::string TASAParser::ReadString() { return ReadClosedString(); }

void TASAParser::ScanSymbol() {
  // GO ends a statement only at the start of a CR LF line and only when a
  // blank, a line end or the end of the text follows it ("GOTO" and "GO;"
  // are no terminators). The symbol start stays where NextSym put it, so
  // that a statement's text ends right after its last symbol.
  if (UpperAscii(ch) == 'G' && UpperCase(CopyText(ix - 3, 4)) == "\r\nGO") {
    const char32_t after = PeekCh2();
    const bool atEnd = after == 0 && ix + 1 > BufLength();
    if (atEnd || after == '\t' || after == '\n' || after == '\r' || after == ' ') {
      StrQuoteCh = 0;
      Sy = syTerminator;
      NextCh();
      NextCh();
      return;
    }
  }
  if (ch == '#' || ch == '$' || ch == '@' || ch == '_' || IsAsciiLetter(ch)) {
    StrQuoteCh = 0;
    Sy = syIdent;
    ReadIdent();
    Sy = FindResWord();
    AfterScan();
    return;
  }
  // The base terminator test never fires here: the CR LF of a GO line is
  // skipped as blanks before a symbol is scanned.
  TCustomSQLParser::ScanSymbol();
}

void TASAParser::AfterScan() {
  if (Sy == syStringValue && StrQuoteCh == '"') {
    Ident = StrVal;
    Sy = syIdent;
  }
  TCustomSQLParser::AfterScan();
}

bool TASAParser::SkipComment() {
  if (ch == '%' || (ch == '/' && PeekCh() == '/')) return ReadComment();
  return TCustomSQLParser::SkipComment();
}

bool TASAParser::ReadComment() {
  if (ch != '%' && !(ch == '/' && PeekCh() == '/')) return TCustomSQLParser::ReadComment();
  const bool percent = ch == '%';
  Comment.clear();
  NextCh();
  if (!percent) NextCh();
  // The comment is the rest of the line without its first character (the
  // blank after the mark). It ends at the line break, CR LF or LF alone.
  if (ch == '\r' || ch == '\n') return true;
  while (ch != 0 && PeekCh() != '\r' && PeekCh() != '\n' && !AtEnd()) {
    NextCh();
    if (ch != 0) AppendUtf8(Comment, ch);
  }
  NextCh();
  if (percent && DebugLogOptions.Contains(TDebugLogOption::dlComment)) DoLogNextLine("Comment: " + Comment);
  return true;
}

bool TASAParser::Accept(std::uint8_t aSy) {
  if (aSy != syTerminator) return TCustomSQLParser::Accept(aSy);
  if (Sy == sySemicolon) {
    // A ";" ends the statement as a GO line does.
    NextSym();
    TerminatorSeen = true;
    if (Sy == syEOF && AtEnd()) StatementOpen = false;
  }
  if (Sy == syTerminator) NextSym();
  return true;
}

std::uint8_t TASAParser::SkipTo(const TSymbolSet& aSymbols) {
  do {
    NextSym();
  } while (!aSymbols.Contains(Sy) && !(Sy == syEOF && AtEnd()));
  return Sy;
}

// ---- messages -------------------------------------------------------------------------

void TASAParser::ErrMsg(const std::string& msg) {
  if (ParsedObj)
    ObjectErrMsg(ParsedObj, msg, false);
  else
    TCustomSQLParser::ErrMsg(msg);
}

void TASAParser::PassOver(const std::string& aWhat) {
  WrnMsg("Not compared: " + aWhat + " statement passed over");
  SkipStatement();
}

void TASAParser::SkipStatement() {
  // One error per statement: the rest of a statement that was not understood
  // would otherwise give an error at each of its symbols.
  if (Sy != syTerminator && Sy != sySemicolon) SkipTo({syEOF, syTerminator, sySemicolon});
}

// ---- names -----------------------------------------------------------------------------

std::string TASAParser::ReadNamePart() {
  std::string part;
  if (Sy == syLBracket) {
    // A bracketed name may hold blanks and words: its text runs to "]".
    std::string text;
    while (ch != ']' && !AtEnd()) {
      AppendUtf8(text, ch);
      NextCh();
    }
    part = Trim(text);
    NextSym();
    Check(syRBracket);
    NextSym();
  } else if (Sy == syIdent) {
    part = Ident;
    NextSym();
  } else if (Sy == syStar) {
    part = "*";
    NextSym();
  } else if (Sy == syLess) {
    const std::int32_t start = SyBegPos;
    while (Sy != syGreater && !(Sy == syEOF && AtEnd())) NextSym();
    Check(syGreater);
    NextSym();
    part = TextFrom(start);
  } else if (Sy >= syFirstResWord && !Ident.empty()) {
    // A reserved word in a name's place is a name the server keeps
    // (dbunload writes every name in double quotes, hand-written scripts
    // may not).
    part = Ident;
    NextSym();
  } else {
    Check(syPeriod);
  }
  return part;
}

void TASAParser::ReadObjName(TDbObject aKind) {
  IdentUsrName.clear();
  IdentObjName.clear();
  IdentFldName.clear();
  IdentObjName = ReadNamePart();
  if (Sy == syPeriod) {
    IdentUsrName = IdentObjName;
    NextSym();
    IdentObjName = ReadNamePart();
  }
  if (aKind == TDbObject::dboTrigger || aKind == TDbObject::dboIndex || aKind == TDbObject::dboField) {
    if (Sy == syPeriod) {
      NextSym();
      IdentFldName = ReadNamePart();
    } else {
      IdentFldName = IdentObjName;
      IdentObjName = IdentUsrName;
      IdentUsrName.clear();
    }
  }
}

void TASAParser::AssignObjName(TDbObj* aObj) {
  ReadObjName(TDbObject::dboUnknown);
  if (!aObj) return;
  if (!IdentUsrName.empty()) aObj->SetOwnUser(IdentUsrName);
  aObj->SetObjName(IdentObjName);
}

void TASAParser::ReadOwnedName(std::string& aFullName, std::string& aOwner, std::string& aName,
                               bool aUseDefaultOwner) {
  auto part = [this](std::string& aValue) {
    if (Sy == syIdent || (Sy >= syFirstResWord && !Ident.empty())) {
      aValue = Ident;
    } else if (Sy == syStringValue) {
      aValue = StrVal;
    } else if (Sy == syLBracket) {
      aValue = ReadNamePart();
      return;
    } else {
      ErrMsg("Must be: <IDENT>");
      return;
    }
    NextSym();
  };
  part(fOwnUser);
  if (Sy == syPeriod) {
    NextSym();
    part(aFullName);
  } else {
    aFullName = fOwnUser;
    fOwnUser.clear();
  }
  if (Sy == syPeriod) {
    NextSym();
    part(aFullName);
  }
  if (aUseDefaultOwner && fOwnUser.empty()) fOwnUser = DialectTraits(fDatabaseType).DefaultSchema;
  aOwner = fOwnUser;
  aName = aFullName;
  if (!fOwnUser.empty()) aFullName = fOwnUser + "." + aName;
}

// ---- the statement loop ---------------------------------------------------------------

void TASAParser::ParseText() {
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    if (Sy == sySemicolon) {
      // A ";" on its own line after a statement that ended at its GO line
      // or at a ";" of its own is an empty statement.
      NextSym();
      continue;
    }
    StBegPos = SyBegPos;
    // A statement's readers, a body's read up to its GO line included,
    // look back no further than the line break before a GO: the text before
    // the statement may go.
    PassText();
    stType = TStatType::stStatement;
    stObjName.clear();
    stOwnName.clear();
    stDbObj = TDbObject::dboUnknown;
    stDbOper = TDbOperation::odbUnknown;
    switch (Sy) {
      case syIdent:
        if (IsWord("USE")) {
          NextSym();
          if (Sy == syIdent) {
            ReadObjName(TDbObject::dboUnknown);
          } else {
            Check(syStringValue);
            IdentObjName = StrVal;
            NextSym();
          }
          stDbObj = TDbObject::dboDatabase;
          stObjName = IdentObjName;
        } else if (IsWord("INPUT") || IsWord("PARAMETERS")) {
          SkipTo({syEOF, syTerminator, sySemicolon});
        } else if (IsWord("LOAD") || IsWord("UNLOAD") || IsWord("CHECKPOINT") || IsWord("VALIDATE") ||
                   IsWord("REORGANIZE") || IsWord("SYNCHRONIZE") || IsWord("START") || IsWord("STOP") ||
                   IsWord("INSTALL") || IsWord("REMOVE") || IsWord("ROLLBACK") || IsWord("SAVEPOINT") ||
                   IsWord("RELEASE") || IsWord("PASSTHROUGH") || IsWord("PRINT") || IsWord("RAISERROR") ||
                   IsWord("DISCONNECT") || IsWord("EXIT") || IsWord("QUIT") || IsWord("OUTPUT")) {
          // Statements of a reload script that carry data or server state,
          // never structure.
          PassOver(UpperCase(Ident));
        } else {
          ErrMsg("Missing/Unknown: DDL-statement " + SymbolName(Sy));
          SkipStatement();
        }
        break;
      case syAlter: ParseAlter(); break;
      case syBegin:
      case syIf:
      case syMessage: SkipTo({syEOF, syTerminator}); break;
      case syCall:
      case syExecute:
      case syDeclare:
      case syTruncate:
      case syStart: SkipTo({syEOF, syTerminator, sySemicolon}); break;
      case syRevoke: PassOver("REVOKE"); break;
      case syComment: ParseComment(); break;
      case syCommit:
        NextSym();
        if (Sy == syWork || Sy == syTran) NextSym();
        stType = TStatType::st_Commit;
        break;
      case syConnect: ParseConnect(); break;
      case syCreate: ParseCreate(); break;
      case syDelete:
        SkipTo({syEOF, syTerminator, sySemicolon});
        stType = TStatType::stDelete;
        stDbOper = TDbOperation::odbDelete;
        break;
      case syDrop: ParseDrop(); break;
      case syGrant: ParseGrant(); break;
      case syInsert:
        SkipTo({syEOF, syTerminator, sySemicolon});
        stType = TStatType::stInsert;
        stDbOper = TDbOperation::odbInsert;
        break;
      case sySelect:
        SkipTo({syEOF, syTerminator, sySemicolon});
        stType = TStatType::stSelect;
        break;
      case sySet: ParseSet(); break;
      case sySetUser:
        NextSym();
        if (Sy == syWith) {
          NextCheck(syOptions);
          NextSym();
        }
        ReadObjName(TDbObject::dboUnknown);
        break;
      case syUpdate:
        SkipTo({syEOF, syTerminator, sySemicolon});
        stType = TStatType::stUpdate;
        stDbOper = TDbOperation::odbUpdate;
        break;
      default:
        // An empty batch (a GO line after a GO line) reports an empty
        // statement; anything else is passed over to its end.
        ErrMsg("Missing/Unknown: DDL-statement " + SymbolName(Sy));
        if (Sy != syTerminator) SkipStatement();
        break;
    }
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
    Accept(syTerminator);
  }
  // dbisql runs a last batch without its go, but a routine's body is taken
  // whole up to its terminator: one cut inside could not be told from a
  // whole one, so the script must end its last batch as the ones before.
  if (!TerminateFlag) CheckScriptEnd(true);
}

// ---- CREATE, ALTER, DROP ---------------------------------------------------------------

void TASAParser::PassIfExists() {
  if (Sy != syIf) return;
  NextSym();
  if (Sy == syNot) NextSym();
  MustBe("EXISTS");
  NextSym();
}

void TASAParser::ParseCreate() {
  stDbOper = TDbOperation::odbCreate;
  Accept(syCreate);
  // CREATE OR REPLACE (newer servers) replaces what a reload creates anyway.
  // OR is a word of the table, REPLACE is not.
  if (Sy == syOr) {
    NextSym();
    MustBe("REPLACE");
    NextSym();
  }
  switch (Sy) {
    case syTable:
      stDbObj = TDbObject::dboTable;
      NextSym();
      ParseCreateTable(false);
      return;
    case syUnique:
      stDbObj = TDbObject::dboIndex;
      NextSym();
      ParseCreateIndex(true);
      return;
    case syIndex:
      stDbObj = TDbObject::dboIndex;
      ParseCreateIndex(false);
      return;
    case syProcedure:
      stDbObj = TDbObject::dboProcedure;
      stType = TStatType::stProcedure;
      NextSym();
      ParseProcedure(nullptr, true, false);
      return;
    case syView:
      stDbObj = TDbObject::dboView;
      ParseView(nullptr);
      return;
    case syTrigger:
      stDbObj = TDbObject::dboTrigger;
      stType = TStatType::stTrigger;
      NextSym();
      ParseTrigger(nullptr);
      return;
    case syRemote:
      NextSym();
      if (Sy == syMessage) NextSym();
      MustBe("TYPE");
      NextCheck(syIdent);
      NextSym();
      MustBe("ADDRESS");
      NextCheck(syStringValue);
      NextSym();
      return;
    case syPublication:
      stDbObj = TDbObject::dboPublication;
      ParseCreatePublication();
      return;
    case syVariable:
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
      if (TempVar) ReadDataType(TempVar.get());
      return;
    case syTemporary:
      NextSym();
      if (Sy == syProcedure || IsWord("FUNCTION")) {
        // A temporary routine lives for one connection and is no part of
        // the catalog (a reload script makes helpers so): it is read to its
        // end and kept out of the model.
        const bool proc = Sy == syProcedure;
        WrnMsg(std::string("Not compared: CREATE TEMPORARY ") + (proc ? "PROCEDURE" : "FUNCTION") +
               " statement passed over");
        NextSym();
        TPrcData scratch(Objs);
        ParseProcedure(&scratch, proc, false);
        return;
      }
      break;
    case syDbSpace: PassOver("CREATE DBSPACE"); return;
    case syMessage: PassOver("CREATE MESSAGE"); return;
    case syUser: PassOver("CREATE USER"); return;
    default: break;
  }
  if (Sy == syIdent) {
    if (IsWord("GLOBAL") || IsWord("LOCAL")) {
      NextCheck(syTemporary);
      NextCheck(syTable);
      NextSym();
      stDbObj = TDbObject::dboTable;
      ParseCreateTable(true);
      return;
    }
    if (IsWord("FUNCTION")) {
      stDbObj = TDbObject::dboFunction;
      NextSym();
      ParseProcedure(nullptr, false, false);
      return;
    }
    if (IsWord("DATABASE")) {
      stType = TStatType::stCreateDb;
      SkipTo({syEOF, syTerminator, sySemicolon});
      return;
    }
    if (IsWord("DATATYPE") || IsWord("DOMAIN")) {
      stDbObj = TDbObject::dboDomain;
      ParseCreateDomain();
      return;
    }
    if (IsWord("EVENT")) {
      stDbObj = TDbObject::dboEvent;
      ParseCreateEvent();
      return;
    }
    // Kinds a reload script holds that the comparison has no object for.
    static const char* const kPassed[] = {"SERVICE", "SEQUENCE", "ROLE", "SERVER", "EXTERNLOGIN", "STATISTICS",
                                          "LOGIN", "SYNCHRONIZATION", "TEXT", "MATERIALIZED", "SPATIAL", "LDAP",
                                          "MIRROR", "EXISTING", "ENCRYPTED", "DECRYPTED", "CERTIFICATE"};
    for (const char* word : kPassed)
      if (IsWord(word)) {
        PassOver("CREATE " + std::string(word));
        return;
      }
  }
  ErrMsg("Unknown CREATE-statement");
  SkipStatement();
}

void TASAParser::ParseAlter() {
  stDbOper = TDbOperation::odbAlter;
  NextSym();
  if (Sy == syTable) {
    NextSym();
    ParseAlterTable();
  } else if (Sy == syProcedure) {
    NextSym();
    ParseProcedure(nullptr, true, true);
  } else if (Sy == syIdent && IsWord("FUNCTION")) {
    NextSym();
    ParseProcedure(nullptr, false, true);
  } else if (Sy == syIdent && IsWord("EVENT")) {
    ParseAlterEvent();
  } else if (Sy == syDbSpace || (Sy == syIdent && (IsWord("DATABASE") || IsWord("SERVICE") || IsWord("SERVER") ||
                                                   IsWord("SEQUENCE") || IsWord("LOGIN") || IsWord("MATERIALIZED")))) {
    PassOver("ALTER " + UpperCase(Ident));
  } else {
    ErrMsg("Unknown ALTER-statement");
    SkipStatement();
  }
}

void TASAParser::ParseDrop() {
  Accept(syDrop);
  stDbOper = TDbOperation::odbDrop;
  if (Sy == syIndex || Sy == syProcedure || Sy == syTable || Sy == syTrigger || Sy == syVariable || Sy == syView ||
      Sy == syPublication || Sy == syDbSpace ||
      (Sy == syIdent && (IsWord("FUNCTION") || IsWord("DATATYPE") || IsWord("DOMAIN") || IsWord("EVENT")))) {
    // An index or a trigger is named through its table: owner.table.name.
    const TDbObject kind = Sy == syIndex ? TDbObject::dboIndex : Sy == syTrigger ? TDbObject::dboTrigger
                                                                                 : TDbObject::dboUnknown;
    const TDbObject dropped = Sy == syTable ? TDbObject::dboTable
                              : Sy == syView ? TDbObject::dboView
                              : (Sy == syProcedure || IsWord("FUNCTION")) ? TDbObject::dboProcedure
                                                                          : TDbObject::dboUnknown;
    NextSym();
    PassIfExists();
    ReadObjName(kind);
    // What the script drops is gone: a table dropped and made again takes
    // its second definition.
    if (Objs && dropped != TDbObject::dboUnknown)
      DropNamedFromModel(*Objs, dropped, ASAFullName(IdentUsrName, IdentObjName));
  } else {
    ErrMsg("Unknown DROP statement: " + SymbolName(Sy));
    SkipStatement();
  }
}

void TASAParser::ParseConnect() {
  NextSym();
  if (Sy == syUsing) {
    NextCheck(syStringValue);
  } else {
    if (Sy == syTo) {
      NextSym();
      NextSym();
    }
    if (Sy == syIdent && IsWord("DATABASE")) {
      NextSym();
      NextSym();
    }
    if (Sy == syAs) {
      NextSym();
      NextSym();
    }
    if (Sy == syUser) NextSym();
    NextSym();
    Accept(syIdentified);
    Accept(syBy);
  }
  NextSym();
}

void TASAParser::ParseSet() {
  Accept(sySet);
  stType = TStatType::stSet;
  if (Sy == syTemporary) NextSym();
  if (Sy != syOption) {
    SkipTo({syEOF, syTerminator, sySemicolon});
    return;
  }
  NextSym();
  if (IsWord("STATISTICS")) {
    NextCheck(syEqual);
    NextSym();
    if (Sy == syIntegerValue) {
      if (Objs) Objs->ASAServerOptions().ASADatabaseOptions().Statistics = IntVal;
      NextSym();
    }
  } else if (IsWord("DATE_ORDER")) {
    NextCheck(syEqual);
    NextSym();
    if (Sy == syStringValue) {
      if (Objs) Objs->ASAServerOptions().ASADatabaseOptions().Date_Order = StrVal;
      NextSym();
    }
  } else {
    SkipTo({syEOF, syTerminator, sySemicolon});
  }
}

}  // namespace qor
