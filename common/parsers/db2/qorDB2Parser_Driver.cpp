// The IBM DB2 parser: the statement loop with its reports, qualified names,
// the statements that build no object (schemas, aliases, tablespaces,
// CONNECT, SET CURRENT, grants, comments), stored texts and messages.
#include <algorithm>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/db2/qorDB2Parser.h"

namespace qor {

TDB2Parser::TDB2Parser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  SetDatabaseType(TDatabaseType::dbDB2);
  RegisterResWords();
}

TDB2Parser::~TDB2Parser() = default;

void TDB2Parser::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : DB2ResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

void TDB2Parser::AfterScan() {
  if (Sy == syStringValue && StrQuoteCh == '"') {
    // Trailing blanks of a delimited name do not count: db2look writes a
    // schema padded to eight characters ("FILM    ").
    Ident = StrVal;
    while (!Ident.empty() && Ident.back() == ' ') Ident.pop_back();
    Sy = syIdent;
  } else if (Sy == syIdent && Ident.size() == 2 && SameText(Ident, "GO") && AtLineStart(SyBegPos) &&
             (ch == '\r' || ch == '\n' || AtEnd())) {
    // A line that holds GO alone ends a statement, as hand-written scripts
    // for other tools write it.
    Sy = syTerminator;
    return;
  }
  TCustomSQLParser::AfterScan();
}

bool TDB2Parser::AtLineStart(std::int32_t aPos) const { return aPos <= 1 || CopyText(aPos - 1, 1) == "\n"; }

bool TDB2Parser::ReadComment() {
  if (!TCustomSQLParser::ReadComment()) return false;
  // "--#SET TERMINATOR @" sets the terminator of the statements after it,
  // as the command line processor reads it (routines whose bodies hold ";"
  // are written so).
  static constexpr std::string_view kSetTerminator = "#SET TERMINATOR";
  if (Comment.size() > kSetTerminator.size() && SameText(Comment.substr(0, kSetTerminator.size()), kSetTerminator)) {
    const std::string term = Trim(Comment.substr(kSetTerminator.size()));
    if (!term.empty()) SetTerminator(term);
  }
  return true;
}

void TDB2Parser::SetTerminator(const std::string& aTerm) {
  SetTermStr(aTerm);
  // A terminator that is a name character ("$") ends the name it follows
  // ("END$"), as the command line processor cuts there.
  IdentCharSet = NameCharsOf(TDatabaseType::dbDB2);
  if (aTerm.size() == 1) IdentCharSet.reset(static_cast<unsigned char>(aTerm[0]));
}

namespace {

bool DB2ScanWordChar(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
         c == '$';
}

// A word that starts a statement of a script (or a command of the command
// line processor) after a terminator.
bool DB2ScanStatementWord(std::string_view aWord) {
  static constexpr std::string_view kWords[] = {
      "ALTER",   "BEGIN",  "CALL",   "COMMENT", "COMMIT",   "CONNECT",  "CREATE", "DECLARE", "DELETE",
      "DROP",    "ECHO",   "EXPORT", "GRANT",   "IMPORT",   "INSERT",   "LOAD",   "LOCK",    "MERGE",
      "REFRESH", "RENAME", "REORG",  "REVOKE",  "ROLLBACK", "RUNSTATS", "SELECT", "SET",     "TERMINATE",
      "TRANSFER", "UPDATE", "VALUES", "WITH"};
  for (std::string_view w : kWords)
    if (SameText(w, aWord)) return true;
  return false;
}

}  // namespace

std::string TDB2Parser::ScriptTerminator() const {
  // A script for "db2 -td@ -f" ends every statement with "@" and says so
  // nowhere: its first statement tells. It ends with "@" where a ";" would
  // end it: an "@" last on its line (outside strings, quoted names and
  // comments) with a statement's word or the end of the text after it. A
  // ";" before that ends the first statement, unless that statement is a
  // routine or a trigger, whose body holds ";" of its own; then only a ";"
  // last on its line with a statement's word at the start of the next
  // line, or the end of the text, ends it. A "--#SET TERMINATOR" line keeps
  // ";" as the start. One pass over the first statement only.
  const TTextView b = Buffer();
  const std::size_t n = b.size();
  auto blank = [](char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 26; };
  // Past blanks and comments from i (with aLineOnly, up to the line feed);
  // false at a "--#SET TERMINATOR" line or an unclosed "/*".
  auto skipFill = [&](std::size_t& i, bool aLineOnly) {
    static constexpr std::string_view kSet = "#SET TERMINATOR";
    while (i < n) {
      const char32_t c = b[i];
      if (blank(c)) {
        if (aLineOnly && c == '\n') return true;
        ++i;
      } else if (c == '-' && i + 1 < n && b[i + 1] == '-') {
        std::string text;
        for (i += 2; i < n && b[i] != '\n' && text.size() < kSet.size(); ++i)
          text += static_cast<char>(b[i] < 128 ? b[i] : '?');
        if (SameText(text, kSet)) return false;
        while (i < n && b[i] != '\n') ++i;
      } else if (c == '/' && i + 1 < n && b[i + 1] == '*') {
        for (i += 2; i + 1 < n && !(b[i] == '*' && b[i + 1] == '/'); ++i) {
        }
        if (i + 1 >= n) return false;
        i += 2;
      } else {
        return true;
      }
    }
    return true;
  };
  auto wordAt = [&](std::size_t i) {
    std::string w;
    while (i < n && DB2ScanWordChar(b[i]) && w.size() < 16) w += static_cast<char>(b[i++]);
    return w;
  };
  // At the end of a line: the statement's word on the lines after it, or
  // the end of the text. After a ";" of a routine only a word that no body
  // holds at the start of a line counts.
  auto statementAfter = [&](std::size_t i, bool aAfterBody) {
    if (!skipFill(i, true) || (i < n && b[i] != '\n') || !skipFill(i, false)) return false;
    if (i >= n) return true;
    const std::string w = wordAt(i);
    if (!aAfterBody) return DB2ScanStatementWord(w);
    return b[i - 1] == '\n' && (SameText(w, "CREATE") || SameText(w, "ALTER") || SameText(w, "GRANT") ||
                                SameText(w, "CONNECT") || SameText(w, "COMMENT") || SameText(w, "DROP") ||
                                SameText(w, "TERMINATE"));
  };
  std::size_t i = 0;
  std::vector<std::string> words;  // the first words of the first statement
  bool routine = false;
  while (i < n) {
    if (!skipFill(i, false)) return ";";
    if (i >= n) break;
    const char32_t c = b[i];
    if (c == '\'' || c == '"') {
      for (++i; i < n; ++i) {
        if (b[i] != c) continue;
        if (i + 1 < n && b[i + 1] == c) {
          ++i;
          continue;
        }
        break;
      }
      ++i;
      if (words.size() < 4) words.emplace_back();
    } else if (DB2ScanWordChar(c)) {
      std::string w;
      for (; i < n && DB2ScanWordChar(b[i]); ++i) w += static_cast<char>(b[i]);
      if (words.size() < 4) {
        words.push_back(UpperCase(w));
        const std::size_t kind = words.size() >= 3 && words[1] == "OR" && words[2] == "REPLACE" ? 4 : 2;
        if (words[0] == "BEGIN" ||
            (words[0] == "CREATE" && words.size() == kind &&
             (words.back() == "PROCEDURE" || words.back() == "FUNCTION" || words.back() == "TRIGGER")))
          routine = true;
      }
    } else if (c == ';') {
      if (!routine || statementAfter(++i, true)) return ";";
    } else if (c == '@') {
      if (statementAfter(++i, false)) return "@";
    } else {
      ++i;
    }
  }
  return ";";
}

bool TDB2Parser::IsNameSymbol() const { return Sy == syIdent || (Sy >= syFirstResWord && !Ident.empty()); }

// ---- messages -------------------------------------------------------------------------

void TDB2Parser::ErrMsg(const std::string& msg) {
  if (ParsedObj)
    ObjectErrMsg(ParsedObj, msg, true);
  else
    TCustomSQLParser::ErrMsg(msg);
}

bool TDB2Parser::ParseDropObject() {
  // DROP TABLE | VIEW | INDEX | SEQUENCE | TRIGGER name: what the script
  // drops is gone, so a table dropped and made again takes its second
  // definition.
  const TDbObject kind = Sy == syTable || IsWord("TABLE") ? TDbObject::dboTable
                         : IsWord("VIEW")                ? TDbObject::dboView
                         : Sy == syIndex || IsWord("INDEX") ? TDbObject::dboIndex
                         : IsWord("SEQUENCE")            ? TDbObject::dboGenerator
                         : IsWord("TRIGGER")             ? TDbObject::dboTrigger
                                                         : TDbObject::dboUnknown;
  if (kind == TDbObject::dboUnknown) return false;
  NextSym();
  ReadQualifiedName();
  stObjName = IdentObjName;
  stDbObj = kind;
  if (Objs && !DropNamedFromModel(*Objs, kind, QualifiedName(SchemaOfName(), IdentObjName)))
    DropNamedFromModel(*Objs, kind, IdentObjName);
  // RESTRICT and the like; a next statement where the ";" is missing stays.
  if (!IsStatementAtLineStart()) SkipStatement();
  return true;
}

void TDB2Parser::ParseRename() {
  // RENAME [TABLE] old TO new | RENAME INDEX old TO new.
  NextSym();
  const bool index = Sy == syIndex || IsWord("INDEX");
  if (index || Sy == syTable || IsWord("TABLE")) NextSym();
  ReadQualifiedName();
  const std::string schema = SchemaOfName(), from = IdentObjName;
  Accept(syTo);
  Check(syIdent);
  const std::string to = Ident;
  NextSym();
  stObjName = from;
  stDbObj = index ? TDbObject::dboIndex : TDbObject::dboTable;
  if (Objs && !index) {
    TTblData* table = Objs->GetTable(QualifiedName(schema, from));
    if (!table) table = Objs->GetTable(from);
    if (table && !RenameTableInModel(*Objs, *table, "", to)) ErrMsg("The name " + to + " is already in use");
  } else if (Objs) {
    TIdxData* idx = Objs->GetIndex(QualifiedName(schema, from));
    if (!idx) idx = Objs->GetIndex(from);
    if (idx) RefileInModel(Objs->Idx, *idx, "", to);
  }
  if (!IsStatementAtLineStart()) SkipStatement();
}

void TDB2Parser::PassOver(const std::string& aWhat) {
  WrnMsg("Not compared: " + aWhat + " statement passed over");
  SkipStatement();
}

void TDB2Parser::SkipStatement() {
  // Always moves: a character that yields no symbol (syEOF before the end of
  // the text) must not hold the statement loop. A word that starts a
  // statement at the start of a line ends the skip, so that a statement
  // whose terminator is missing does not take the next one with it: the
  // statement loop reports the missing terminator there.
  if (Sy == syTerminator || (Sy == syEOF && AtEnd())) return;
  do {
    NextSym();
  } while (Sy != syTerminator && !(Sy == syEOF && AtEnd()) && !IsStatementAtLineStart());
}

bool TDB2Parser::IsStatementAtLineStart() {
  return (Sy == syCreate || Sy == syAlter || Sy == syGrant || Sy == syConnect || IsWord("COMMENT") ||
          IsWord("DROP")) &&
         AtLineStart(SyBegPos);
}

bool TDB2Parser::IsStatementStart() {
  return Sy == syCreate || Sy == syAlter || Sy == syGrant || Sy == sySet || Sy == syConnect || Sy == syCommit ||
         Sy == syInsert || Sy == syDelete || IsWord("COMMENT") || IsWord("DROP") || IsWord("TERMINATE");
}

void TDB2Parser::SkipOptions() {
  // A statement whose ";" is missing ends where the next one starts, so
  // that the next one is read and the missing terminator is reported.
  while (Sy != syTerminator && !(Sy == syEOF && AtEnd()) && !IsStatementStart()) NextSym();
}

// ---- names ---------------------------------------------------------------------------------

void TDB2Parser::ReadQualifiedName(TDbObject aKind) {
  IdentSchName.clear();
  IdentObjName.clear();
  IdentFldName.clear();
  auto part = [this]() {
    std::string text;
    if (IsNameSymbol()) {
      text = Ident;
      NextSym();
    } else if (Sy == syStar) {
      text = "*";
      NextSym();
    } else {
      Check(syPeriod);
    }
    return text;
  };
  IdentObjName = part();
  if (Sy == syPeriod) {
    IdentSchName = IdentObjName;
    NextSym();
    IdentObjName = part();
  }
  if (aKind == TDbObject::dboField) {
    if (Sy == syPeriod) {
      NextSym();
      IdentFldName = part();
    } else {
      IdentFldName = IdentObjName;
      IdentObjName = IdentSchName;
      IdentSchName.clear();
    }
  }
}

std::string TDB2Parser::SchemaOfName() const {
  if (!IdentSchName.empty()) return IdentSchName;
  return Objs ? Objs->CurrentSchema : std::string();
}

// ---- the statement loop ------------------------------------------------------------------

void TDB2Parser::ParseText() {
  if (Objs) {
    Objs->CurrentSchema.clear();
    Objs->CurrentSchemaPath.clear();
  }
  // Each script starts with its own terminator; a "--#SET TERMINATOR" line
  // of the last one does not hold in the next.
  SetTerminator(ScriptTerminator());
  fRoutineNames.clear();
  // db2look writes its DDL between CONNECT TO (its first statement) and
  // TERMINATE (its last): a text that opens so and lacks the close was cut.
  bool firstStatement = true, opensWithConnect = false, terminated = false;
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    if (TerminateFlag) break;
    StBegPos = SyBegPos;
    // The terminator was looked for in the whole text before the loop; a
    // statement looks back no further than its line (GO, a statement's
    // word at a line start): the text before it may go.
    PassText();
    stType = TStatType::stStatement;
    stObjName.clear();
    stDbObj = TDbObject::dboUnknown;
    stDbOper = TDbOperation::odbUnknown;
    bool report = true;
    switch (Sy) {
      case syTerminator: report = false; break;
      case syCreate:
        stDbOper = TDbOperation::odbCreate;
        ParseCreate();
        break;
      case syAlter:
        stDbOper = TDbOperation::odbAlter;
        ParseAlter();
        break;
      case syConnect: ParseConnect(); break;
      case sySet: ParseSet(); break;
      case syGrant: ParseGrant(); break;
      case syInsert:
        stType = TStatType::stInsert;
        stDbOper = TDbOperation::odbInsert;
        SkipStatement();
        break;
      case syUpdate:
        stType = TStatType::stUpdate;
        stDbOper = TDbOperation::odbUpdate;
        SkipStatement();
        break;
      case syDelete:
        stType = TStatType::stDelete;
        stDbOper = TDbOperation::odbDelete;
        SkipStatement();
        break;
      case syCommit:
        stType = TStatType::st_Commit;
        NextSym();
        if (IsWord("WORK")) NextSym();
        break;
      case syIdent:
        if (IsWord("TERMINATE")) {
          // A command of the command line processor, not of the server.
          stType = TStatType::stComment;
          terminated = true;
          NextSym();
        } else if (IsWord("COMMENT")) {
          stType = TStatType::stDescription;
          ParseComment();
        } else if (IsWord("DROP")) {
          stDbOper = TDbOperation::odbDrop;
          NextSym();
          if (IsWord("PROCEDURE") || IsWord("FUNCTION") || IsWord("SPECIFIC"))
            ParseDropRoutine();
          else if (!ParseDropObject())
            PassOver("DROP");
        } else if (IsWord("RUNSTATS") || IsWord("REORG") || IsWord("DECLARE") || IsWord("CALL") ||
                   IsWord("REVOKE") || IsWord("LOCK") || IsWord("ROLLBACK") || IsWord("ECHO") ||
                   IsWord("UPDATE") || IsWord("LOAD") || IsWord("IMPORT") || IsWord("EXPORT") ||
                   IsWord("REFRESH") || IsWord("TRANSFER")) {
          PassOver(UpperCase(Ident));
        } else if (IsWord("RENAME")) {
          ParseRename();
        } else {
          ErrMsg("Unknown statement: " + Ident);
          SkipStatement();
        }
        break;
      default:
        ErrMsg("Unknown statement: " + SymbolText());
        SkipStatement();
        break;
    }
    // Every statement is reported, so that a loaded script executes each one.
    if (report) AddStatement(stType, stObjName, stDbObj, stDbOper, "", fStatement);
    if (report && firstStatement) {
      opensWithConnect = stType == TStatType::stConnect;
      firstStatement = false;
    }
    if (Sy == syTerminator) {
      NextSym();
    } else if (!(Sy == syEOF && AtEnd())) {
      // The next statement starts here when its word does; otherwise the
      // rest up to the next ";" is passed over.
      Check(syTerminator);
      if (!IsStatementStart()) {
        SkipStatement();
        if (Sy == syTerminator) NextSym();
      }
    }
  }
  // A routine may call one the script defines after it.
  LinkRoutineBodies();
  if (TerminateFlag) return;
  CheckScriptEnd(true);
  if (opensWithConnect && !terminated)
    ErrMsg("Unexpected end of script: the db2look script is cut short, its closing statement \"TERMINATE\" is missing");
}

// ---- CREATE and ALTER ------------------------------------------------------------------------

void TDB2Parser::ParseCreate() {
  Accept(syCreate);
  // CREATE OR REPLACE of newer servers.
  bool replace = false;
  if (IsWord("OR")) {
    NextSym();
    if (IsWord("REPLACE")) {
      replace = true;
      NextSym();
    }
  }
  if (IsWord("PROCEDURE") || IsWord("FUNCTION")) {
    const bool func = IsWord("FUNCTION");
    // CREATE FUNCTION MAPPING of a federated server is no routine.
    TParseContext saved(this);
    NextSym();
    const bool mapping = func && IsWord("MAPPING");
    saved.GotoContext();
    if (!mapping) {
      ParseCreateRoutine(func, replace);
      return;
    }
  }
  switch (Sy) {
    case syTable:
      stDbObj = TDbObject::dboTable;
      ParseCreateTable();
      return;
    case syTrigger:
      stDbObj = TDbObject::dboTrigger;
      stType = TStatType::stTrigger;
      ParseCreateTrigger(nullptr);
      return;
    case syAlias:
      NextSym();
      ReadQualifiedName();
      Accept(syFor);
      if (Sy == syTable) NextSym();
      ReadQualifiedName();
      return;
    case syUnique:
    case syIndex:
      stDbObj = TDbObject::dboIndex;
      ParseCreateIndex();
      return;
    case sySchema:
      NextSym();
      if (Sy != syAuthorization) ReadQualifiedName();
      if (Sy == syAuthorization) {
        NextSym();
        ReadQualifiedName();
      }
      return;
    case syView:
      stDbObj = TDbObject::dboView;
      ParseCreateView(nullptr);
      return;
    case syTablespace:
    case sySystem:
    case syUser:
      ParseCreateTablespace();
      return;
    case syBufferPool: PassOver("CREATE BUFFERPOOL"); return;
    default: break;
  }
  if (IsWord("REGULAR") || IsWord("LARGE") || IsWord("TEMPORARY")) {
    ParseCreateTablespace();
    return;
  }
  if (IsWord("SEQUENCE")) {
    stDbObj = TDbObject::dboGenerator;
    ParseCreateSequence();
    return;
  }
  // Kinds of a db2look script that have no object in the comparison.
  static const char* const kPassed[] = {"FUNCTION", "TYPE", "DISTINCT", "VARIABLE",
                                        "ROLE", "NICKNAME", "SERVER", "WRAPPER", "MASK", "PERMISSION",
                                        "STOGROUP", "WORKLOAD", "THRESHOLD", "AUDIT", "EVENT", "SECURITY",
                                        "SYNONYM", "MODULE", "TRUSTED", "HISTOGRAM", "SERVICE", "GLOBAL",
                                        "SPECIFIC", "TRANSFORM", "DATABASE", "USAGE"};
  for (const char* word : kPassed)
    if (IsWord(word)) {
      PassOver("CREATE " + std::string(word));
      return;
    }
  ErrMsg("Unknown CREATE-statement");
  SkipStatement();
}

void TDB2Parser::ParseAlter() {
  Accept(syAlter);
  if (Sy == syTable) {
    ParseAlterTable();
  } else if (Sy == syTablespace) {
    ParseAlterTablespace();
  } else if (Sy == syBufferPool || IsWord("SEQUENCE") || IsWord("STOGROUP") || IsWord("DATABASE") ||
             IsWord("FUNCTION") || IsWord("PROCEDURE") || IsWord("NICKNAME") || IsWord("SERVER") ||
             IsWord("WORKLOAD") || IsWord("MODULE") || IsWord("INDEX") || IsWord("VIEW") || IsWord("TYPE")) {
    PassOver("ALTER " + UpperCase(Ident));
  } else {
    ErrMsg("Unknown ALTER-statement");
    SkipStatement();
  }
}

// ---- sequences -------------------------------------------------------------------------------

void TDB2Parser::ParseCreateSequence() {
  NextSym();
  ReadQualifiedName();
  auto gnr = std::make_unique<TGnrData>(Objs, nullptr);
  gnr->SetObjName(IdentObjName);
  gnr->SetSchema(SchemaOfName());
  stObjName = IdentObjName;
  auto number = [this] {
    std::string text;
    if (Sy == syMinus) text = "-";
    if (Sy == syMinus || Sy == syPlus) NextSym();
    Check(syIntegerValue);
    text += StrVal;
    NextSym();
    return text;
  };
  // The options in any order, with or without commas between them.
  for (;;) {
    if (Sy == syComma) NextSym();
    if (Sy == syAs) {
      NextSym();
      ReadColumnType(gnr->FldData());
    } else if (Sy == syStart) {
      NextCheck(syWith);
      NextSym();
      gnr->StartWith = number();
    } else if (Sy == syIncrement) {
      NextCheck(syBy);
      NextSym();
      gnr->IncrementBy = number();
    } else if (IsWord("MINVALUE")) {
      NextSym();
      gnr->MinValue = number();
      gnr->NoMinValue = false;
    } else if (IsWord("MAXVALUE")) {
      NextSym();
      gnr->SetMaxValue(number());
      gnr->NoMaxValue = false;
    } else if (Sy == syCache) {
      NextSym();
      gnr->SetCache(number());
    } else if (IsWord("CYCLE") || IsWord("ORDER")) {
      (IsWord("CYCLE") ? gnr->Cycle : gnr->Order) = true;
      NextSym();
    } else if (Sy == syNo) {
      NextSym();
      if (Sy == syCache) {
        gnr->SetNoCache(true);
      } else if (IsWord("MINVALUE")) {
        gnr->MinValue.clear();
        gnr->NoMinValue = true;
      } else if (IsWord("MAXVALUE")) {
        gnr->SetMaxValue("");
        gnr->NoMaxValue = true;
      } else if (IsWord("CYCLE") || IsWord("ORDER")) {
        (IsWord("CYCLE") ? gnr->Cycle : gnr->Order) = false;
      } else {
        ErrMsg("Unknown SEQUENCE option: NO " + SymbolName(Sy));
      }
      NextSym();
    } else {
      break;
    }
  }
  DoLogNextLine("Sequence: " + QualifiedName(gnr->Schema(), gnr->ObjName()));
  AddObj(gnr);
}

// ---- tablespaces ------------------------------------------------------------------------------

void TDB2Parser::ParseCreateTablespace() {
  if (IsWord("REGULAR") || IsWord("LARGE")) {
    NextSym();
  } else if (Sy == sySystem || Sy == syUser) {
    NextSym();
    MustBe("TEMPORARY");
    NextSym();
  } else if (IsWord("TEMPORARY")) {
    NextSym();
  }
  Accept(syTablespace);
  ReadQualifiedName();
  if (Sy == syIn) {
    NextSym();
    if (Sy == syDatabase) {
      NextCheck(syPartition);
      NextCheck(syGroup);
      NextSym();
    }
    ReadQualifiedName();
  }
  if (IsWord("PAGESIZE")) {
    NextCheck(syIntegerValue);
    NextSym();
    if (IsWord("K")) NextSym();
  }
  if (IsWord("MANAGED")) {
    NextCheck(syBy);
    NextSym();
    if (IsWord("AUTOMATIC")) {
      NextSym();
      MustBe("STORAGE");
      NextSym();
    } else if (Sy == sySystem || Sy == syDatabase) {
      NextSym();
    }
  }
  if (Sy == syUsing) {
    NextSym();
    if (Sy == syLParen) {
      int depth = 0;
      do {
        if (Sy == syLParen) ++depth;
        if (Sy == syRParen) --depth;
        NextSym();
      } while (depth > 0 && !(Sy == syEOF && AtEnd()) && Sy != syTerminator);
    }
  }
  ReadTablespaceOptions();
}

void TDB2Parser::ParseAlterTablespace() {
  Check(syTablespace);
  NextSym();
  ReadQualifiedName();
  ReadTablespaceOptions();
}

void TDB2Parser::ReadTablespaceOptions() {
  // Sizes, buffer pools and containers are storage, not structure: every
  // option up to the end of the statement is passed over.
  SkipOptions();
}

// ---- CONNECT, SET, GRANT, COMMENT -----------------------------------------------------------

void TDB2Parser::ParseConnect() {
  Accept(syConnect);
  if (Sy == syTo) {
    stType = TStatType::stConnect;
    NextSym();
    Check(syIdent);
    stObjName = Ident;
    ConnectionOptions().DatabaseName = Ident;
    NextSym();
    if (Sy == syUser) {
      NextSym();
      ConnectionOptions().UserName = Ident;
      NextSym();
      // USING password: not kept.
      if (Sy == syUsing) {
        NextSym();
        NextSym();
      }
    }
  } else if (Sy == syReset) {
    stType = TStatType::stComment;
    NextSym();
  } else {
    ErrMsg("Unknown CONNECT statement");
    SkipStatement();
  }
}

void TDB2Parser::ParseSet() {
  Accept(sySet);
  if (Sy == syCurrent) NextSym();
  // SET SCHEMA and SET PATH are the same statements without CURRENT.
  if (Sy == sySchema || IsWord("SQLID")) {
    NextSym();
    if (Sy == syEqual) NextSym();
    ReadQualifiedName();
    if (Objs) Objs->CurrentSchema = IdentObjName;
    stObjName = IdentObjName;
  } else if (Sy == syPath || IsWord("FUNCTION")) {
    if (IsWord("FUNCTION")) NextSym();
    NextSym();
    if (Sy == syEqual) NextSym();
    const std::int32_t start = SyBegPos;
    while (Sy != syTerminator && !(Sy == syEOF && AtEnd())) NextSym();
    if (Objs) Objs->CurrentSchemaPath = TextFrom(start);
  } else if (IsWord("ISOLATION") || IsWord("DEGREE") || IsWord("QUERY") || IsWord("ENCRYPTION") ||
             IsWord("INTEGRITY") || IsWord("LOCK") || IsWord("EXPLAIN") || IsWord("REFRESH") ||
             IsWord("MAINTAINED") || IsWord("OPTIMIZATION") || Sy == syOptimization || IsWord("SYSIBM")) {
    // SYSIBM.NLS_STRING_UNITS (db2look writes it) is a setting of the
    // session's string units, no object.
    // Session settings: run as they stand, no part of the structure.
    SkipStatement();
  } else {
    ErrMsg("Unknown SET-statement");
    SkipStatement();
  }
}

void TDB2Parser::ParseGrant() {
  Accept(syGrant);
  if (IsWord("USE")) {
    NextCheck(syOf);
    NextCheck(syTablespace);
    NextSym();
    ReadQualifiedName();
  } else {
    // Privileges on tables, views, routines, sequences, schemas and the
    // database: the comparison keeps no grants of this dialect.
    PassOver("GRANT");
    return;
  }
  if (Sy == syTo) {
    do {
      NextSym();
      if (Sy == syUser || Sy == syGroup || IsWord("ROLE")) {
        NextSym();
        ReadQualifiedName();
      } else if (IsWord("PUBLIC")) {
        NextSym();
      } else {
        ErrMsg("Must be: USER / GROUP / PUBLIC");
        NextSym();
      }
    } while (Sy == syComma);
  }
  if (Sy == syWith) {
    NextCheck(syGrant);
    NextCheck(syOption);
    NextSym();
  }
}

void TDB2Parser::ParseComment() {
  // COMMENT ON TABLE | VIEW | COLUMN | INDEX | TRIGGER name IS 'text'.
  NextSym();
  Accept(syOn);
  TDbObj* target = nullptr;
  if (Sy == syTable || Sy == syView) {
    NextSym();
    ReadQualifiedName();
    if (Objs) {
      const std::string key = QualifiedName(SchemaOfName(), IdentObjName);
      // COMMENT ON TABLE names views as well.
      target = Objs->GetTable(key);
      if (!target) target = Objs->GetView(key);
    }
  } else if (IsWord("COLUMN")) {
    NextSym();
    ReadQualifiedName();
    // schema.table.column or table.column
    std::string schema = IdentSchName, table = IdentObjName, column;
    if (Sy == syPeriod) {
      NextSym();
      column = IsNameSymbol() ? Ident : std::string();
      NextSym();
    } else {
      column = table;
      table = schema;
      schema.clear();
    }
    if (schema.empty() && Objs) schema = Objs->CurrentSchema;
    if (Objs)
      if (TTblData* tbl = Objs->GetTable(QualifiedName(schema, table))) target = tbl->Flds.FindObject(column);
  } else if (Sy == syIndex || Sy == syTrigger) {
    const bool index = Sy == syIndex;
    NextSym();
    ReadQualifiedName();
    if (Objs) {
      const std::string key = QualifiedName(SchemaOfName(), IdentObjName);
      target = index ? static_cast<TDbObj*>(Objs->GetIndex(key)) : Objs->GetTrigger(key);
    }
  } else {
    // Comments on kinds without a description here (schemas, routines,
    // tablespaces, constraints ...) are passed over.
    while (!IsWord("IS") && Sy != syTerminator && !(Sy == syEOF && AtEnd())) NextSym();
  }
  if (!IsWord("IS")) {
    ErrMsg("Must be: IS");
    SkipStatement();
    return;
  }
  NextSym();
  if (Check(syStringValue) && target) target->SetDescription(StrVal);
  NextSym();
}

// ---- stored texts ------------------------------------------------------------------------------

void TDB2Parser::ParseObjText(TDbObj* aObj) {
  if (!aObj || aObj->Text().empty()) return;
  ParsedObj = aObj;
  if (Objs) Objs->CurrentSchema = aObj->Schema();
  SetBuffer(aObj->Text());
  NextSym();
  if (auto* view = ObjAs<TViwData>(aObj)) {
    Accept(syCreate);
    ParseCreateView(view);
  } else if (auto* trg = ObjAs<TTrgData>(aObj)) {
    Accept(syCreate);
    ParseCreateTrigger(trg);
  }
  ClearBuffer();
  ParsedObj = nullptr;
}

}  // namespace qor
