// The MySQL parser: scanner rules (names, variables, introducers, comments
// and versioned comments), the statement loop and the statements that build
// no object.

#include <algorithm>
#include <cctype>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

TMySQLParser::TMySQLParser(TCustomExtract* aExtractor)
    : TCustomSQLParser(aExtractor), fMySQLServerOptions(std::make_unique<TMySQLServerOptions>()) {
  SetDatabaseType(TDatabaseType::dbMySQL);
  RegisterResWords();
}

TMySQLParser::~TMySQLParser() = default;

void TMySQLParser::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : MySQLResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

// ---- names --------------------------------------------------------------------------

bool TMySQLParser::CaseSensitiveIdentifiers() const {
  return !Objs || Objs->MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers;
}

std::string TMySQLParser::NameCase(const std::string& aName) const {
  return CaseSensitiveIdentifiers() ? aName : AnsiUpperCase(aName);
}

bool TMySQLParser::IsNameSymbol() const {
  if (Sy == syIdent) return true;
  // Type and other words of the table are names to the server wherever a
  // name stands; the charset introducer never is one.
  return Sy >= syFirstResWord && Sy != syCharsetIntro && !Ident.empty() && IsAsciiLetter(static_cast<unsigned char>(Ident[0]));
}

// ---- scanner ------------------------------------------------------------------------

void TMySQLParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  if (ch == '\\') {
    ScanClientCommand();
    return;
  }
  if (ch == '_' && IsIdentChar(PeekCh())) {
    NextCh();
    ReadIdent();
    Ident = "_" + Ident;
    Sy = syCharsetIntro;
    AfterScan();
    return;
  }
  if (ch == ';' && SemicolonEnds()) {
    // A statement of the client's batch ends here, as the server reads it.
    NextCh();
    Sy = syTerminator;
    Ident.clear();
    if (!fBatchWarned) {
      fBatchWarned = true;
      WrnMsg("Statements end with \";\" after \"DELIMITER " + TermStr() +
             "\": the client sends them as one batch, and the server runs each");
    }
    fBatchOpen = true;
    return;
  }
  // The operators MySQL has beyond the base syntax, as the server writes
  // them back in views and checks: "!" is NOT ("!exists(...)"); the
  // bitwise "|", "^" and "~" read as "&" does, since the grammar passes
  // over expressions without weighing their operators.
  const bool startsTerminator = !TermStr().empty() && static_cast<char32_t>(TermStr()[0]) == ch;
  if (ch == '!' && PeekCh() != '=' && !startsTerminator) {
    NextCh();
    Sy = syNot;
    Ident = "NOT";
    AfterScan();
    return;
  }
  if (ch == '|' && PeekCh() != '|' && !startsTerminator) {
    NextCh();
    Sy = syAmpersand;
    AfterScan();
    return;
  }
  if ((ch == '^' || ch == '~') && !startsTerminator) {
    NextCh();
    Sy = syAmpersand;
    AfterScan();
    return;
  }
  if (IsAsciiLetter(ch)) {
    Sy = syIdent;
    ReadIdent();
    Sy = FindResWord();
    if (Sy == syIdent) Ident = NameCase(Ident);
    AfterScan();
    return;
  }
  TCustomSQLParser::ScanSymbol();
  // The client's own terminator ends its batch.
  if (Sy == syTerminator) fBatchOpen = false;
}

void TMySQLParser::AfterScan() {
  if (Sy == syStringValue && (StrQuoteCh == '`' || (fAnsiQuotes && StrQuoteCh == '"'))) {
    Ident = NameCase(StrVal);
    Sy = syIdent;
    StrQuoteCh = '`';
  } else if (Sy == syAt) {
    std::string prefix = "@";
    if (ch == '@') {
      NextCh();
      prefix = "@@";
    }
    const std::int32_t begin = SyBegPos;
    NextSym();
    SyBegPos = begin;
    // A single- or double-quoted user or host reads as the prefix alone.
    Ident = Sy == syStringValue ? prefix : prefix + Ident;
    Sy = syIdent;
  }
  TCustomSQLParser::AfterScan();
}

void TMySQLParser::ScanClientCommand() {
  // A command of the mysql client ("\." reads a file, "\d" sets the
  // delimiter, "\g" and "\G" send the statement): none reaches the server.
  NextCh();
  const char command = static_cast<char>(ch);
  if (ch != 0) NextCh();
  Sy = syTerminator;
  Ident.clear();
  if (command == 'g' || command == 'G') return;
  if (command == 'd') {
    while (ch == ' ' || ch == '\t') NextCh();
    ReadNewDelimiter();
    return;
  }
  // The rest of the line is the command's argument.
  const std::int32_t start = SyBegPos;
  while (ch != 0 && ch != '\n') NextCh();
  ClientOnlyInfo("client command " + Trim(CopyText(start, ix - 1 - start)));
}

void TMySQLParser::ClientOnlyInfo(const std::string& aWhat) {
  MsgManager()->AddScriptMsg("Not compared: " + aWhat + " passed over", ScriptFileName(), PosX() < 1 ? 1 : PosX(),
                             PosY(), TMsgType::mt_Inf);
}

bool TMySQLParser::VersionAllowed(bool aMariaDB, std::int32_t aVersion) const {
  const TMySQLServerVersionType version =
      Objs ? Objs->MySQLServerOptions().SQLServerVersion : fMySQLServerOptions->SQLServerVersion;
  // A MySQL 5.x model stands for the servers of today that read the dumps of
  // MySQL 5 and MariaDB 10 and 11; the versions made to be skipped (such as
  // 999999) stay comments.
  switch (version) {
    case TMySQLServerVersionType::st_MySQL_3x: return !aMariaDB && aVersion < 40000;
    case TMySQLServerVersionType::st_MySQL_4x: return !aMariaDB && aVersion < 50000;
    default: return aMariaDB ? aVersion < 120000 : aVersion < 80000;
  }
}

bool TMySQLParser::SkipComment() {
  if (ch == '#') return ReadComment();
  if (fVersionedDepth > 0 && ch == '*' && PeekCh() == '/') {
    // The end of a versioned comment whose content was read.
    fVersionedClose = ix - 1;
    NextCh();
    NextCh();
    --fVersionedDepth;
    return true;
  }
  if (ch == '/' && PeekCh() == '*') {
    const bool mariaDB = PeekCh2() == 'M' && CopyText(ix + 2, 1) == "!";
    if (PeekCh2() == '!' || mariaDB) {
      // "/*!" or "/*M!", then up to five (six) digits of the version.
      const std::int32_t start = ix - 1;
      const std::int32_t line = Line, pos = ChPos;
      NextCh();
      NextCh();
      if (mariaDB) NextCh();
      NextCh();
      std::int32_t version = 0;
      int digits = 0;
      while (IsDigit(ch) && digits < (mariaDB ? 6 : 5)) {
        version = version * 10 + static_cast<std::int32_t>(ch - '0');
        ++digits;
        NextCh();
      }
      // MySQL 8 writes a column's INVISIBLE so (/*!80023 INVISIBLE */):
      // the attribute is read, MariaDB has it too.
      const bool invisible = !mariaDB && version >= 80000 && [this] {
        const std::string rest = CopyText(ix - 1, 24);
        const std::size_t end = rest.find("*/");
        return end != std::string::npos && UpperCase(Trim(rest.substr(0, end))) == "INVISIBLE";
      }();
      if (digits == 0 || invisible || VersionAllowed(mariaDB, version)) {
        ++fVersionedDepth;
        return true;
      }
      // A version this server would not run: a comment like any other.
      Comment.clear();
      while (!(ch == '*' && PeekCh() == '/') && !AtEnd()) {
        AppendUtf8(Comment, ch);
        NextCh();
      }
      if (AtEnd()) {
        Line = line;
        ChPos = pos;
        ErrMsg("Unclosed comment: " + CopyText(start, 20));
        return true;
      }
      NextCh();
      NextCh();
      return true;
    }
  }
  return TCustomSQLParser::SkipComment();
}

bool TMySQLParser::ReadComment() {
  Comment.clear();
  if (ch == '#') {
    while (PeekCh() != '\n' && ch != 0) {
      NextCh();
      if (ch != 0) AppendUtf8(Comment, ch);
    }
    NextCh();
  } else if (ch == '/' && PeekCh() == '*') {
    // A block comment cut off by the end of the text is an error: what it
    // swallowed would otherwise be lost without a word.
    const std::int32_t line = Line, pos = ChPos;
    NextCh();
    NextCh();
    while (!(ch == '*' && PeekCh() == '/') && ch != 0) {
      AppendUtf8(Comment, ch);
      NextCh();
    }
    if (ch == 0) {
      const std::int32_t endLine = Line, endPos = ChPos;
      Line = line;
      ChPos = pos;
      ErrMsg("Unclosed comment.");
      Line = endLine;
      ChPos = endPos;
      return true;
    }
    NextCh();
    NextCh();
  } else {
    return TCustomSQLParser::ReadComment();
  }
  if (DebugLogOptions.Contains(TDebugLogOption::dlComment)) DoLogNextLine("Comment: " + Comment);
  return true;
}

// ---- messages and reports -------------------------------------------------------------

void TMySQLParser::ErrMsg(const std::string& msg) {
  if (ParsedObj)
    ObjectErrMsg(ParsedObj, msg, false);
  else
    TCustomSQLParser::ErrMsg(msg);
}

void TMySQLParser::Report(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation) {
  fReported = true;
  AddStatement(aTyp, aObjName, aObjType, aOperation, "", fStatement);
}

void TMySQLParser::LogDef(const char* aWhat, const TDbObj& aObj) {
  if (LogListened()) DoLogNextLine(aWhat + aObj.Def());
}

std::string TMySQLParser::StatementText(std::int32_t aStart) {
  // A versioned comment that closed within the text ends it: its "*/" and
  // what follows are no part of the statement.
  if (fVersionedClose >= aStart && fVersionedClose < SyBegPos) return Trim(CopyText(aStart, fVersionedClose - aStart));
  return TextFrom(aStart);
}

std::string TMySQLParser::SkipParenthesized() {
  const std::int32_t start = SyBegPos;
  int depth = 0;
  do {
    if (Sy == syLParen)
      ++depth;
    else if (Sy == syRParen)
      --depth;
    NextSym();
  } while (depth > 0 && Sy != syEOF && Sy != syTerminator);
  if (depth > 0) Check(syRParen);
  return TextFrom(start);
}

namespace {

// One part of a definer's raw text from aAt on: quoted (the quotes doubled
// inside) or bare, up to the "@" or the blank after it.
std::string DefinerPart(std::string_view aText, std::size_t& aAt) {
  std::string part;
  if (aAt >= aText.size()) return part;
  const char quote = aText[aAt];
  if (quote == '`' || quote == '\'' || quote == '"') {
    for (++aAt; aAt < aText.size(); ++aAt) {
      if (quote != '`' && aText[aAt] == '\\' && aAt + 1 < aText.size()) {
        part += aText[++aAt];
      } else if (aText[aAt] == quote) {
        if (aAt + 1 < aText.size() && aText[aAt + 1] == quote) {
          part += quote;
          ++aAt;
        } else {
          ++aAt;
          break;
        }
      } else {
        part += aText[aAt];
      }
    }
    return part;
  }
  while (aAt < aText.size() && aText[aAt] != '@' && aText[aAt] != ' ' && aText[aAt] != '\t' &&
         aText[aAt] != '\r' && aText[aAt] != '\n' && aText[aAt] != '*' && aText[aAt] != '(')
    part += aText[aAt++];
  return part;
}

}  // namespace

std::string TMySQLParser::SkipDefiner() {
  NextCheck(syEqual);
  NextSym();
  // The user and host are read from the text as written: the scanner
  // changes the case of a name and keeps no quoted host.
  const std::int32_t start = SyBegPos;
  if (Sy == syStringValue || Sy == syIdent) NextSym();
  // The host part, joined to its "@" by the scanner.
  if (Sy == syIdent && !Ident.empty() && Ident[0] == '@') NextSym();
  // CURRENT_USER may come with its parentheses.
  if (Sy == syLParen) {
    NextSym();
    Accept(syRParen);
  }
  const std::string text = CopyText(start, SyBegPos - start);
  std::size_t at = 0;
  const std::string user = DefinerPart(text, at);
  std::string host;
  if (at < text.size() && text[at] == '@') host = DefinerPart(text, ++at);
  return MySQLDefiner(user, host);
}

void TMySQLParser::SkipIfExists(bool aNot) {
  if (Sy != syIf) return;
  if (aNot) NextCheck(syNot);
  NextCheck(syExists);
  NextSym();
}

std::string TMySQLParser::ReadObjectName() {
  // A table may be named by a type word (text, date, enum), as a column may.
  if (!IsNameSymbol()) Check(syIdent);
  CheckObjectName();
  std::string name = Ident;
  fNameDatabase.clear();
  NextSym();
  if (Sy == syPeriod) {
    NextSym();
    if (!IsNameSymbol()) Check(syIdent);
    CheckObjectName();
    fNameDatabase = std::move(name);
    name = Ident;
    NextSym();
  }
  return name;
}

bool TMySQLParser::OtherDatabase() {
  const std::string& database = fNameDatabase.empty() ? fCurrentDatabase : fNameDatabase;
  if (database.empty()) return false;
  if (fHomeDatabase.empty()) fHomeDatabase = database;
  // Database names keep their case where table names do.
  const bool same = CaseSensitiveIdentifiers() ? database == fHomeDatabase : SameText(database, fHomeDatabase);
  if (same) return false;
  if (std::find(fOtherDatabases.begin(), fOtherDatabases.end(), database) == fOtherDatabases.end()) {
    fOtherDatabases.push_back(database);
    WrnMsg("Not compared: statements on database " + database + " passed over (the script builds database " +
           fHomeDatabase + ")");
  }
  return true;
}

bool TMySQLParser::SkippedOtherDatabase() {
  if (!OtherDatabase()) return false;
  SkipTo({syEOF, syTerminator});
  return true;
}

// ---- entry operations --------------------------------------------------------------------

void TMySQLParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  ResetBatch();
  fVersionedDepth = 0;
  fVersionedClose = 0;
  ResetSqlMode();
  TCustomSQLParser::ParseFile(aFileName, aObjs);
}

void TMySQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  ResetBatch();
  fVersionedDepth = 0;
  fVersionedClose = 0;
  ResetSqlMode();
  TCustomSQLParser::ParseScript(aScript, aObjs);
}

void TMySQLParser::ResetBatch() {
  fNameDatabase.clear();
  fHomeDatabase.clear();
  fCurrentDatabase.clear();
  fOtherDatabases.clear();
  fSemicolonEnds = false;
  fBatchOpen = false;
  fBatchWarned = false;
}

void TMySQLParser::DropWholeColumnPrefixes() {
  // A key part's prefix as long as its column is no prefix: the server
  // keeps the part without one, and so does the model, or the index would
  // be made again on every comparison.
  if (!Objs) return;
  auto drop = [this](const std::string& aTable, TOwnedNamedList<TFldData>& aParts) {
    const TTblData* table = nullptr;
    for (const auto& entry : aParts) {
      TFldData* part = entry.Obj.get();
      if (!part || part->CharLength <= 0) continue;
      if (!table) table = Objs->GetTable(aTable);
      if (!table) return;
      const TFldData* column = table->Flds.FindObject(part->ObjName());
      using T = TDBFieldType;
      if (column && (column->FieldType == T::iftVarchar || column->FieldType == T::iftChar ||
                     column->FieldType == T::iftBinary || column->FieldType == T::iftVarBinary) &&
          column->CharLength == part->CharLength)
        part->CharLength = 0;
    }
  };
  for (int i = 0; i < Objs->Idx.Count(); ++i)
    if (TIdxData* idx = Objs->Idx[i]) drop(idx->TblName, idx->Flds);
  for (int i = 0; i < Objs->Ctr.Count(); ++i)
    if (TCtrData* ctr = Objs->Ctr[i]) drop(ctr->TblName(), ctr->Flds);
}

void TMySQLParser::Link_Depend() {
  DropWholeColumnPrefixes();
  AddForeignKeyIndexes();
  TCustomSQLParser::Link_Depend();
  LinkViews();
}

void TMySQLParser::LinkViews() {
  if (!Objs || Objs->Viw.Empty()) return;
  auto nameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  for (const auto& entry : Objs->Viw) {
    TDbObj* viw = entry.Obj.get();
    if (!viw) continue;
    const std::string& body = viw->Body();
    std::vector<const TDbObj*> used;
    for (std::size_t i = 0; i < body.size();) {
      const char c = body[i];
      std::string name;
      if (c == '\'' || c == '"') {
        // A literal names nothing.
        std::size_t j = i + 1;
        while (j < body.size() && body[j] != c) j += body[j] == '\\' ? 2 : 1;
        i = j + 1;
        continue;
      }
      if (c == '`') {
        const std::size_t end = body.find('`', i + 1);
        name = body.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? body.size() : end + 1;
      } else if (nameChar(c)) {
        std::size_t j = i;
        while (j < body.size() && nameChar(body[j])) ++j;
        name = body.substr(i, j - i);
        i = j;
      } else {
        ++i;
        continue;
      }
      TDbObj* other = Objs->GetView(NameCase(name));
      if (!other || other == viw || std::find(used.begin(), used.end(), other) != used.end()) continue;
      used.push_back(other);
      AddDependency(viw, other, "");
    }
  }
}

namespace {

// The first line of a dump of either server and the line that closes it.
constexpr std::string_view kMySQLDumpHead = "-- MySQL dump";
constexpr std::string_view kMariaDBDumpHead = "-- MariaDB dump";
constexpr std::string_view kMySQLDumpTail = "-- Dump completed";

}  // namespace

void TMySQLParser::ParseText() {
  // A dump names the server it was made on in its head: MySQL 8 names its
  // checks otherwise than MariaDB.
  if (Objs) {
    const std::string head = CopyText(1, 1024);
    constexpr std::string_view kServer = "-- Server version";
    for (std::size_t at = 0, line = 0; at < head.size() && line < 10; ++line) {
      std::size_t end = head.find('\n', at);
      if (end == std::string::npos) end = head.size();
      const std::string_view text = std::string_view(head).substr(at, end - at);
      if (text.starts_with(kServer)) {
        Objs->MySQLServerOptions().MySQL8 = IsMySQL8Release(text.substr(kServer.size()));
        Objs->MySQLServerOptions().MariaDB = IsMariaDBRelease(text.substr(kServer.size()));
        break;
      }
      at = end + 1;
    }
  }
  fSemicolonEnds = TermStr() != ";" && !TermStr().empty();
  // A dump's closing line is looked for before the text is given back.
  const bool dumpPromisesEnd = DumpPromisesEnd();
  const TDumpEnd dumpEnd = dumpPromisesEnd ? DumpEndAtTail(kMySQLDumpHead, kMySQLDumpTail) : TDumpEnd::NoDump;
  const TDumpEnd mariaDBDumpEnd = dumpPromisesEnd && dumpEnd == TDumpEnd::NoDump
                                     ? DumpEndAtTail(kMariaDBDumpHead, kMySQLDumpTail)
                                     : TDumpEnd::NoDump;
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    StBegPos = SyBegPos;
    PassText();
    bool statement = true;
    fReported = false;
    // What a statement is reported as when its reader reports nothing.
    TDbObject kind = TDbObject::dboUnknown;
    TDbOperation operation = TDbOperation::odbUnknown;
    switch (Sy) {
      case syTerminator: statement = false; break;
      case sySet: ParseSet(); break;
      case syCreate:
        operation = TDbOperation::odbCreate;
        ParseCreate();
        break;
      case syDrop:
        operation = TDbOperation::odbDrop;
        ParseDrop();
        break;
      case syInsert:
      case syReplace: {
        // REPLACE, as INSERT, brings rows (a script's seed data): no structure.
        NextSym();
        while (Sy == syIdent && StrQuoteCh != '`' &&
               (IsWord("LOW_PRIORITY") || IsWord("DELAYED") || IsWord("HIGH_PRIORITY") || IsWord("IGNORE")))
          NextSym();
        if (Sy == syInto) NextSym();
        if (!IsNameSymbol()) Check(syIdent);
        const std::string table = Ident;
        SkipTo({syEOF, syTerminator});
        Report(TStatType::stInsert, table, TDbObject::dboTable, TDbOperation::odbInsert);
        break;
      }
      case syUpdate: {
        NextSym();
        if (!IsNameSymbol()) Check(syIdent);
        const std::string table = Ident;
        SkipTo({syEOF, syTerminator});
        Report(TStatType::stUpdate, table, TDbObject::dboTable, TDbOperation::odbUpdate);
        break;
      }
      case syDelete: {
        NextSym();
        Check(syFrom);
        NextSym();
        if (!IsNameSymbol()) Check(syIdent);
        const std::string table = Ident;
        SkipTo({syEOF, syTerminator});
        Report(TStatType::stDelete, table, TDbObject::dboTable, TDbOperation::odbDelete);
        break;
      }
      case sySelect:
      case syCall:
        // Dumps and setup scripts print their progress with SELECT: sent as
        // it stands, it builds nothing, as a CALL.
        ClientOnlyInfo(AnsiUpperCase(SyResWord.Word()) + " statement");
        SkipTo({syEOF, syTerminator});
        break;
      case syUse:
        NextCheck(syIdent);
        ConnectionOptions().DatabaseName = Ident;
        fCurrentDatabase = Ident;
        if (fHomeDatabase.empty()) fHomeDatabase = Ident;
        NextSym();
        Report(TStatType::stConnect, ConnectionOptions().DatabaseName, TDbObject::dboUnknown,
               TDbOperation::odbUnknown);
        break;
      case syAlter:
        kind = TDbObject::dboTable;
        operation = TDbOperation::odbAlter;
        NextSym();
        if (Sy == syIdent && (IsWord("ONLINE") || IsWord("IGNORE"))) NextSym();
        if (Sy == syTable) {
          ParseAlterTable();
        } else if ((Sy == syIdent && (IsWord("EVENT") || IsWord("SCHEMA"))) || Sy == syDatabase) {
          // What a dump alters of a database or an event has no place in the model.
          WrnMsg("Not compared: ALTER " + AnsiUpperCase(Sy == syIdent ? Ident : std::string("DATABASE")) +
                 " statement passed over");
          kind = TDbObject::dboUnknown;
          SkipTo({syEOF, syTerminator});
        } else {
          Check(syTable);
        }
        break;
      case syIdent:
        if (IsWord("COMMIT")) {
          NextSym();
          Report(TStatType::st_Commit, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
        } else if (IsWord("LOCK") || IsWord("UNLOCK")) {
          SkipTo({syEOF, syTerminator});
        } else if (IsWord("RENAME") && StrQuoteCh != '`') {
          kind = TDbObject::dboTable;
          operation = TDbOperation::odbAlter;
          ParseRenameTable();
        } else if (IsWord("DELIMITER") && fBatchOpen) {
          // Within a batch the client does not take it as its command: the
          // server gets the word, and refuses it.
          ErrMsg("DELIMITER within statements the client sends as one batch: the server refuses it");
          SkipTo({syEOF, syTerminator});
          statement = false;
        } else if (IsWord("DELIMITER")) {
          ParseDelimiter();
          statement = false;
        } else if (IsClientCommandWord()) {
          // A command of the mysql client takes the rest of its line.
          const std::int32_t start = SyBegPos;
          while (ch != 0 && ch != '\n') NextCh();
          ClientOnlyInfo("client command " + Trim(CopyText(start, ix - 1 - start)));
          NextSym();
          statement = false;
        } else if (IsNoBuildWord()) {
          ClientOnlyInfo(AnsiUpperCase(Ident) + " statement");
          if (IsWord("BEGIN")) {
            // BEGIN NOT ATOMIC opens a compound block: the server ends it at
            // the terminator alone.
            NextSym();
            if (Sy == syNot) fSemicolonEnds = false;
          }
          SkipTo({syEOF, syTerminator});
        } else {
          ErrMsg("Missing: DDL-statement. <Proc: ParseText>");
          NextSym();
          statement = false;
        }
        break;
      default:
        ErrMsg("Missing: DDL-statement. <Proc: ParseText>");
        NextSym();
        statement = false;
        break;
    }
    if (statement && !fReported && (Sy == syTerminator || (Sy == syEOF && AtEnd())))
      Report(TStatType::stStatement, "", kind, operation);
    // The next statement, under the terminator now in force.
    fSemicolonEnds = TermStr() != ";" && !TermStr().empty();
    if (Sy == syTerminator) {
      NextSym();
    } else if (statement && Sy == syEOF && AtEnd()) {
      // A last statement without its terminator may be a cut-off file: it
      // must not pass for a complete one.
      Check(syTerminator);
    }
  }
  if (fVersionedDepth > 0) {
    ErrMsg("Unclosed comment.");
    fVersionedDepth = 0;
  }
  // A dump carries its own end: one that lacks it was cut between two
  // statements. mysqldump writes that line from its version 10 on; one of
  // the 4.0 era ("-- MySQL dump 9.11") promised none.
  if (!TerminateFlag && dumpPromisesEnd && !CheckDumpEnd(kMySQLDumpHead, kMySQLDumpTail, dumpEnd))
    CheckDumpEnd(kMariaDBDumpHead, kMySQLDumpTail, mariaDBDumpEnd);
}

bool TMySQLParser::DumpPromisesEnd() {
  constexpr std::string_view kHead = "-- MySQL dump ";
  const std::string head = CopyText(1, 1024);
  for (std::size_t at = 0, line = 0; at < head.size() && line < 10; ++line) {
    std::size_t end = head.find('\n', at);
    if (end == std::string::npos) end = head.size();
    const std::string_view text = std::string_view(head).substr(at, end - at);
    if (text.starts_with(kHead)) {
      int major = 0;
      for (std::size_t k = kHead.size(); k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
        major = major * 10 + (text[k] - '0');
      return major >= 10;
    }
    at = end + 1;
  }
  return true;
}

bool TMySQLParser::IsClientCommandWord() {
  // The mysql client's own commands by name, which it takes at the start of
  // a line; USE and DELIMITER are read as statements.
  static const char* const kWords[] = {"SOURCE", "CHARSET", "CONNECT", "EGO", "GO", "NOPAGER", "NOTEE",
                                       "NOWARNING", "PAGER", "PRINT", "PROMPT", "REHASH", "STATUS", "SYSTEM",
                                       "TEE", "WARNINGS", "QUIT", "EXIT"};
  if (StrQuoteCh == '`') return false;
  // Only at the start of its line.
  for (std::int32_t i = SyBegPos - 1; i >= 1; --i) {
    const std::string c = CopyText(i, 1);
    if (c == "\n") break;
    if (c != " " && c != "\t") return false;
  }
  for (const char* w : kWords)
    if (IsWord(w)) return true;
  return false;
}

bool TMySQLParser::IsNoBuildWord() {
  // Statements the server runs that build no object of the model.
  static const char* const kWords[] = {"ANALYZE", "BEGIN", "CHECKSUM", "DEALLOCATE", "DO", "EXECUTE",
                                       "FLUSH", "GRANT", "HANDLER", "LOAD", "OPTIMIZE", "PREPARE", "PURGE",
                                       "RELEASE", "RESET", "REVOKE", "ROLLBACK", "SAVEPOINT", "SHOW", "START",
                                       "TRUNCATE", "XA"};
  if (StrQuoteCh == '`') return false;
  for (const char* w : kWords)
    if (IsWord(w)) return true;
  return false;
}

void TMySQLParser::ParseDelimiter() {
  // The blanks after the word, then the new terminator.
  SkipComment();
  ReadNewDelimiter();
  Sy = syTerminator;
}

// The new terminator, up to the next blank: DELIMITER and the client's \d.
void TMySQLParser::ReadNewDelimiter() {
  fBatchWarned = false;
  fBatchOpen = false;
  std::string term;
  while (ch != 0 && ch != '\t' && ch != '\n' && ch != '\r' && ch != ' ') {
    AppendUtf8(term, ch);
    NextCh();
  }
  if (term.empty())
    ErrMsg("Missing: DELIMITER");
  else
    SetTermStr(term);
}

// ---- CREATE and DROP -------------------------------------------------------------------------

void TMySQLParser::ParseCreate() {
  NextSym();
  fOrReplace = Sy == syOr;
  if (Sy == syOr) {
    NextCheck(syReplace);
    NextSym();
  }
  fDefiner.clear();
  if (IsWord("DEFINER")) fDefiner = SkipDefiner();
  if (IsWord("ALGORITHM") || IsWord("VIEW") || IsWord("SQL") || Sy == sySql) {
    ParseView(nullptr);
  } else if (IsWord("SCHEMA") || Sy == syDatabase) {
    ParseCreateDatabase();
  } else if (IsWord("TRIGGER")) {
    ParseTrigger(nullptr);
  } else if (IsWord("PROCEDURE")) {
    ParseRoutine(true);
  } else if (IsWord("FUNCTION")) {
    ParseRoutine(false);
  } else if (Sy == syIndex) {
    ParseCreateIndex(nullptr, false, false, false);
  } else if (Sy == syUnique) {
    NextCheck(syIndex);
    ParseCreateIndex(nullptr, false, false, true);
  } else if (Sy == syFullText || Sy == sySpatial) {
    const bool fullText = Sy == syFullText;
    NextCheck(syIndex);
    ParseCreateIndex(nullptr, fullText, !fullText, false);
  } else if (Sy == syTable || Sy == syTemporary) {
    ParseCreateTable(nullptr);
  } else if (IsWord("EVENT")) {
    // Its body may be compound: the server ends it at its terminator alone.
    fSemicolonEnds = false;
    // Events (dumps made with --events) have no place in a MySQL model.
    WrnMsg("Not compared: CREATE EVENT statement passed over");
    SkipTo({syEOF, syTerminator});
  } else {
    ErrMsg("Invalid/Unknown CREATE-statement.");
    NextSym();
  }
}

void TMySQLParser::ParseDrop() {
  NextSym();
  if (Sy == syIndex) {
    // DROP INDEX name ON table: the index leaves the model.
    NextSym();
    SkipIfExists(false);
    Check(syIdent);
    const std::string index = Ident;
    NextCheck(syOn);
    NextSym();
    const std::string table = ReadObjectName();
    if (!OtherDatabase()) DropKeyFromModel(Objs ? Objs->GetTable(table) : nullptr, "INDEX", index);
    // ALGORITHM and LOCK change nothing.
    SkipTo({syEOF, syTerminator});
    return;
  }
  std::string kind;
  if (Sy == syTable || Sy == syTemporary)
    kind = "TABLE";
  else if (Sy == syDatabase)
    kind = "DATABASE";
  else if (IsWord("SCHEMA") || IsWord("FUNCTION") || IsWord("PROCEDURE") || IsWord("VIEW") || IsWord("EVENT") ||
           IsWord("TRIGGER"))
    kind = AnsiUpperCase(Ident);
  if (kind.empty()) {
    ErrMsg("Invalid DROP-statement (" + (Sy == syIdent ? Ident : SyResWord.Word()) + ")");
    NextSym();
    return;
  }
  if (Sy == syTemporary) NextCheck(syTable);
  NextSym();
  SkipIfExists(false);
  // A list of names drops them all.
  for (;;) {
    if (!IsNameSymbol()) {
      Check(syIdent);
      break;
    }
    const std::string name = ReadObjectName();
    if (kind == "DATABASE" || kind == "SCHEMA" || !OtherDatabase()) DropFromModel(kind, name);
    if (Sy != syComma) break;
    NextSym();
  }
  // RESTRICT, CASCADE and the like change nothing.
  SkipTo({syEOF, syTerminator});
}

void TMySQLParser::DropFromModel(const std::string& aKind, const std::string& aName) {
  if (!Objs) return;
  // What the script drops is gone: a dump drops the stand-in of a view, and
  // each routine, before it creates them for good.
  TCustomObjs::TObjList* list = nullptr;
  TDbObj* obj = nullptr;
  if (aKind == "TABLE") {
    list = &Objs->Tbl;
    obj = Objs->GetTable(aName);
    if (obj) {
      // Its keys and indexes go with it. Freeing the table clears every
      // reference to it (a trigger's owner), so nothing is left pointing at it.
      for (TCustomObjs::TObjList* keys : TCustomObjs::TObjLists{&Objs->Ctr, &Objs->Idx})
        for (int i = keys->Count() - 1; i >= 0; --i) {
          const TDbObj* key = keys->Objects(i);
          const auto* ctr = ObjAs<const TCtrData>(key);
          const auto* idx = ObjAs<const TIdxData>(key);
          if ((ctr && ctr->TblName() == aName) || (idx && idx->TblName == aName)) keys->Extract(i).reset();
        }
      fForeignKeyNumbers.erase(aName);
      // So do its triggers: the server drops them with the table.
      for (int i = Objs->Trg.Count() - 1; i >= 0; --i) {
        const auto* trg = ObjAs<const TTrgData>(Objs->Trg.Objects(i));
        if (trg && (trg->OwnObj() == obj || trg->OwnName() == aName)) Objs->Trg.Extract(i).reset();
      }
    }
  } else if (aKind == "VIEW") {
    list = &Objs->Viw;
    obj = Objs->GetView(aName);
  } else if (aKind == "PROCEDURE" || aKind == "FUNCTION") {
    list = &Objs->Prc;
    obj = Objs->GetProcedure(aName);
  } else if (aKind == "TRIGGER") {
    list = &Objs->Trg;
    obj = Objs->GetTrigger(aName);
  }
  if (obj)
    if (const int index = list->IndexOfObject(obj); index >= 0) list->Extract(index).reset();
}

void TMySQLParser::ParseRenameTable() {
  // RENAME TABLE a TO b [, c TO d ...], one pair after the other as the
  // server renames them.
  NextCheck(syTable);
  NextSym();
  for (;;) {
    const std::string from = ReadObjectName();
    const bool fromOther = OtherDatabase();
    MustBe("TO");
    NextSym();
    const std::string to = ReadObjectName();
    const bool toOther = OtherDatabase();
    if (!fromOther) {
      if (toOther)
        DropFromModel("TABLE", from);
      else
        RenameTableTo(from, to);
    }
    if (Sy != syComma) break;
    NextSym();
  }
  SkipTo({syEOF, syTerminator});
}

void TMySQLParser::RenameTableTo(const std::string& aFrom, const std::string& aTo) {
  TTblData* table = Objs ? Objs->GetTable(aFrom) : nullptr;
  if (!table) return;
  const std::string from = table->ObjName();
  if (!RenameTableInModel(*Objs, *table, "", aTo)) {
    ErrMsg("Table '" + aTo + "' already exists");
    return;
  }
  // The numbers of its foreign keys' names go with it.
  if (auto node = fForeignKeyNumbers.extract(from)) {
    node.key() = table->ObjName();
    fForeignKeyNumbers.insert(std::move(node));
  }
}

void TMySQLParser::ParseCreateDatabase() {
  NextSym();
  SkipIfExists(true);
  Check(syIdent);
  NextSym();
  // CHARACTER SET, COLLATE and the options of newer servers change nothing
  // in the model.
  SkipTo({syEOF, syTerminator});
}

// ---- SET ------------------------------------------------------------------------------

void TMySQLParser::ParseSet() {
  Accept(sySet);
  std::string collation;
  auto readValue = [this, &collation](const char* aError) {
    std::string value;
    if (Sy == syStringValue && StrQuoteCh == '\'')
      value = QuotedStr(StrVal);
    else if (Sy == syIdent || Sy == syDefault)
      value = Ident;
    else
      ErrMsg(aError);
    NextSym();
    // COLLATE after the character set: the session's collation.
    if (Sy == syCollate) {
      NextSym();
      collation = Sy == syStringValue ? StrVal : Ident;
      NextSym();
    }
    return value;
  };
  if (IsWord("FOREIGN_KEY_CHECKS")) {
    NextCheck(syEqual);
    NextSym();
    NextSym();
  } else if (IsWord("BLOBFILE")) {
    NextCheck(syStringValue);
    const std::string file = StrVal;
    NextSym();
    Report(TStatType::stSetBlobFile, file, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  } else if (IsWord("NAMES")) {
    NextSym();
    const std::string value = readValue("Unknown/Invalid SET NAMES-statement.");
    if (Objs) Objs->MySQLServerOptions().Names = value;
    // SET NAMES x sets the connection's collation to x's default, which
    // the server knows: the object then takes character_set_connection x.
    fCharset = {value.starts_with('\'') ? value.substr(1, value.size() - 2) : value, collation};
    if (SameText(fCharset.Client, "DEFAULT")) fCharset = {};
    Report(TStatType::stSetNames, value, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  } else if (Sy == syChar) {
    NextCheck(sySet);
    NextSym();
    const std::string value = readValue("Unknown/Invalid SET CHARACTER SET-statement.");
    if (Objs) Objs->MySQLServerOptions().CharSet = value;
    Report(TStatType::stCharSet, value, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  } else if (IsWord("STATEMENT")) {
    // SET STATEMENT var = value [, ...] FOR statement: the settings hold for
    // that statement alone; a routine or trigger it creates keeps its
    // sql_mode. Its literals read under the session's mode all the same:
    // the client splits the script, and the server parses the statement,
    // before the statement's own mode is set.
    NextSym();
    TSqlModeValue mode;
    const bool modeSet = ReadVariables(&mode);
    if (!IsWord("FOR")) {
      ErrMsg("Must be: FOR");
      return;
    }
    NextSym();
    if (Sy != syCreate) {
      SkipTo({syEOF, syTerminator});
    } else {
      fStatementSqlMode = modeSet && mode.Mode ? mode.Mode : fSqlMode;
      ParseCreate();
      fStatementSqlMode.reset();
    }
  } else if (Sy == syIdent) {
    TSqlModeValue mode;
    if (ReadVariables(&mode)) {
      fSqlMode = mode.Mode;
      fBackslashEscapes = mode.Escapes;
      fAnsiQuotes = mode.Mode && NamesQuotedUnder(*mode.Mode);
    }
  } else {
    ErrMsg("Unknown/Invalid SET-statement.");
    NextSym();
  }
}

// ---- the script's sql_mode ------------------------------------------------------------------

bool TMySQLParser::EscapesUnder(std::string_view aMode) {
  for (std::size_t start = 0; start <= aMode.size();) {
    const std::size_t comma = std::min(aMode.find(',', start), aMode.size());
    if (UpperCase(Trim(std::string(aMode.substr(start, comma - start)))) == "NO_BACKSLASH_ESCAPES") return false;
    start = comma + 1;
  }
  return true;
}

bool TMySQLParser::NamesQuotedUnder(std::string_view aMode) {
  static constexpr std::string_view kQuoting[] = {"ANSI_QUOTES", "ANSI",  "ORACLE", "POSTGRESQL",
                                                  "MSSQL",       "DB2",   "MAXDB"};
  for (std::size_t start = 0; start <= aMode.size();) {
    const std::size_t comma = std::min(aMode.find(',', start), aMode.size());
    const std::string mode = UpperCase(Trim(std::string(aMode.substr(start, comma - start))));
    for (const std::string_view quoting : kQuoting)
      if (mode == quoting) return true;
    start = comma + 1;
  }
  return false;
}

void TMySQLParser::ResetSqlMode() {
  // Each file is a session of its own, in the mode the client starts with;
  // our sessions and the scripts we write run without NO_BACKSLASH_ESCAPES.
  fSqlMode.reset();
  fStatementSqlMode.reset();
  fBackslashEscapes = true;
  fAnsiQuotes = false;
  fSavedSqlModes.clear();
  fCharset = {};
}

TMySQLParser::TSqlModeTarget TMySQLParser::ReadSqlModeTarget() {
  // [SESSION | LOCAL | GLOBAL] name, @@[session. | local. | global.]name or
  // @variable: leaves the name current. GLOBAL's value is not the session's.
  TSqlModeTarget target;
  std::string word = UpperCase(Ident);
  if (word == "SESSION" || word == "LOCAL" || word == "GLOBAL" || word == "@@SESSION" || word == "@@LOCAL" ||
      word == "@@GLOBAL") {
    target.Global = word.ends_with("GLOBAL");
    NextSym();
    if (Sy == syPeriod) NextSym();
    if (Sy != syIdent) return target;
    word = UpperCase(Ident);
  }
  if (word.starts_with("@@")) word.erase(0, 2);
  target.SqlMode = word == "SQL_MODE";
  target.Name = word;
  if (word.starts_with("@")) target.Variable = word;
  return target;
}

std::optional<std::pair<TMySQLParser::TSqlModeValue, int>> TMySQLParser::SqlModeValue() {
  if (Sy == syStringValue && StrQuoteCh != '`') {
    const std::string mode = MySQLSqlMode(StrVal);
    return std::pair{TSqlModeValue{mode, EscapesUnder(mode)}, 1};
  }
  // The server's default mode: which it is, the server says; it escapes.
  if (Sy == syDefault) return std::pair{TSqlModeValue{}, 1};
  if (Sy != syIdent) return std::nullopt;
  const std::string value = UpperCase(Ident);
  // The session's own mode, as @@sql_mode or @@session.sql_mode.
  if (value == "@@SQL_MODE") return std::pair{TSqlModeValue{fSqlMode, fBackslashEscapes}, 1};
  if (value == "@@SESSION" || value == "@@LOCAL") return std::pair{TSqlModeValue{fSqlMode, fBackslashEscapes}, 3};
  if (const auto saved = fSavedSqlModes.find(value); saved != fSavedSqlModes.end())
    return std::pair{saved->second, 1};
  return std::nullopt;
}

bool TMySQLParser::ReadVariables(TSqlModeValue* aSqlMode) {
  // Variables: name = value [, name = value ...]. A value may be an
  // expression; everything up to the next "," or the end is passed over,
  // but for the sql_mode, which says how the script's literals read and
  // which mode a routine or trigger created under it keeps.
  bool sqlModeSet = false;
  while (Sy == syIdent) {
    const TSqlModeTarget target = ReadSqlModeTarget();
    if (Sy != syIdent && Sy != syEqual) break;
    if (Sy == syIdent) NextSym();
    Check(syEqual);
    NextSym();
    const auto known = SqlModeValue();
    // The session's character set, named bare or as a literal.
    const std::string charsetValue = Sy == syStringValue ? StrVal : Ident;
    int depth = 0, items = 0;
    while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator && !(depth == 0 && Sy == syComma) &&
           !(depth == 0 && Sy == syIdent && StrQuoteCh == 0 && IsWord("FOR"))) {
      if (Sy == syLParen) ++depth;
      if (Sy == syRParen) --depth;
      ++items;
      NextSym();
    }
    // An expression: a mode this reader cannot tell.
    const bool whole = known && items == known->second;
    // A set named bare: a variable that kept one (a dump's restore) or
    // DEFAULT leaves it unknown.
    const bool named = items == 1 && !charsetValue.empty() && !SameText(charsetValue, "DEFAULT") &&
                       std::all_of(charsetValue.begin(), charsetValue.end(), [](char c) {
                         return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    if (!target.Global && target.Name == "CHARACTER_SET_CLIENT") {
      fCharset = named ? TMySQLClientCharset{charsetValue, {}} : TMySQLClientCharset{};
    } else if (!target.Global && target.Name == "COLLATION_CONNECTION") {
      if (named && !fCharset.Client.empty())
        fCharset.Collation = charsetValue;
      else
        fCharset = {};
    } else if (target.SqlMode && !target.Global) {
      sqlModeSet = true;
      aSqlMode->Mode = whole ? known->first.Mode : std::nullopt;
      // Its literals read as they did, unless the mode says otherwise.
      aSqlMode->Escapes = whole ? known->first.Escapes : fBackslashEscapes;
    } else if (!target.Variable.empty()) {
      if (whole)
        fSavedSqlModes[target.Variable] = known->first;
      else
        fSavedSqlModes.erase(target.Variable);
    }
    if (Sy != syComma) break;
    NextSym();
  }
  return sqlModeSet;
}

std::string TMySQLParser::ReadToTerminator(bool aAtSemicolon) {
  // The raw text up to the terminator, which, as the mysql client reads a
  // script, ends nothing inside a literal, a quoted name or a comment. The
  // content of a versioned comment is read as text: the terminator ends it.
  const std::string term = UpperCase(TermStr());
  const std::int32_t termLen = TermStrLen();
  std::size_t firstAt = 0;
  const char32_t termFirst = term.empty() ? 0 : NextCodePoint(term, firstAt);
  std::string result;
  char32_t quote = 0;
  std::int32_t quoteFrom = 0, quoteLine = 0;
  bool lineComment = false, blockComment = false;
  while (!AtEnd()) {
    const char32_t c = ch;
    if (quote != 0) {
      // A line break inside a literal keeps the bytes the script had.
      if (c == '\r' && PeekCh() == '\n' && QuotedBreaksChanged()) {
        TakeQuotedBreak(result);
        NextCh();
        continue;
      }
      if (c == '\\' && quote != '`' && fBackslashEscapes) {
        AppendUtf8(result, c);
        NextCh();
        if (AtEnd()) break;
        AppendUtf8(result, ch);
        NextCh();
        continue;
      }
      // A doubled quote closes the literal and opens it again. The text
      // of the statement gives the literal's line breaks back as they were.
      if (c == quote) {
        quote = 0;
        if (QuotedBreaksChanged()) NoteQuotedText(quoteFrom, quoteLine);
      }
    } else if (lineComment) {
      if (c == '\n') lineComment = false;
    } else if (blockComment) {
      if (c == '*' && PeekCh() == '/') {
        result += "*/";
        NextCh();
        NextCh();
        blockComment = false;
        continue;
      }
    } else if (termLen > 0 && UpperAscii(c) == termFirst && UpperCase(CopyText(ix - 1, termLen)) == term) {
      break;
    } else if (aAtSemicolon && c == ';') {
      break;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      quoteFrom = ix - 1;
      quoteLine = Line;
    } else if (c == '#') {
      lineComment = true;
    } else if (c == '-' && PeekCh() == '-') {
      const std::string third = CopyText(ix + 1, 1);
      lineComment = third.empty() || static_cast<unsigned char>(third[0]) <= ' ';
    } else if (c == '/' && PeekCh() == '*') {
      blockComment = CopyText(ix + 1, 1) != "!" && UpperCase(CopyText(ix + 1, 2)) != "M!";
    }
    AppendUtf8(result, c);
    NextCh();
  }
  return result;
}

}  // namespace qor
