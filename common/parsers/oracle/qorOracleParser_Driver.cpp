// The Oracle parser: scanner rules (the "/" line, REM lines, dotted and
// double-quoted names), the statement loop with the SQL*Plus commands and
// the statements that build no object, the CREATE, ALTER, DROP and COMMENT
// dispatchers, stored object texts and the dependency links of types.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/oracle/qorOracleParser.h"

namespace qor {

namespace {

// Script texts look for CR LF; a stored text may come with bare line feeds.
std::string WithCrLf(const std::string& aText) {
  std::string s;
  s.reserve(aText.size() + aText.size() / 32);
  for (std::size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] == '\n' && (i == 0 || aText[i - 1] != '\r')) s += '\r';
    s += aText[i];
  }
  return s;
}

// Where the body's CREATE starts in a package's stored text: on a line of
// its own, maybe indented, EDITIONABLE or NONEDITIONABLE as DBMS_METADATA
// writes it since Oracle 12; npos when the text holds no body.
std::size_t OraclePackageBodyStart(const std::string& aText) {
  const std::string upper = UpperCase(aText);
  for (std::size_t at = upper.find("\r\n"); at != std::string::npos; at = upper.find("\r\n", at + 2)) {
    std::size_t i = at + 2;
    while (i < upper.size() && (upper[i] == ' ' || upper[i] == '\t')) ++i;
    std::string_view rest = std::string_view(upper).substr(i);
    if (!rest.starts_with("CREATE OR REPLACE ")) continue;
    rest.remove_prefix(18);
    for (std::string_view edition : {"EDITIONABLE ", "NONEDITIONABLE "})
      if (rest.starts_with(edition)) rest.remove_prefix(edition.size());
    if (rest.starts_with("PACKAGE BODY ")) return at;
  }
  return std::string::npos;
}

}  // namespace

TOracleParser::TOracleParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  SetDatabaseType(TDatabaseType::dbOracle);
  RegisterResWords();
}

TOracleParser::~TOracleParser() = default;

void TOracleParser::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : OracleResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

// ---- scanner ------------------------------------------------------------------------

char32_t TOracleParser::CharAt(std::int32_t aIndex) const {
  if (aIndex < 1 || aIndex > BufLength()) return 0;
  const std::string c = CopyText(aIndex, 1);
  std::size_t pos = 0;
  return c.empty() ? 0 : NextCodePoint(c, pos);
}

bool TOracleParser::AtLineStart() const {
  // ch stands at ix - 1; the first character of the text starts no line
  // after a line break, so a script that begins with "/" is no statement end.
  return CharAt(ix - 2) == '\n';
}

void TOracleParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  if (((ch == '/' && PeekCh() != '*') || ch == '.') && AtLineStart()) {
    Sy = syTerminator;
    NextCh();
    return;
  }
  TCustomSQLParser::ScanSymbol();
  const bool quoted = Sy == syStringValue && StrQuoteCh == '"';
  if (Sy != syIdent && !quoted) {
    fIdentParts.clear();
    return;
  }
  if (quoted) {
    Sy = syIdent;
    Ident = StrVal;
    StrQuoteCh = 0;
  }
  // The parts after "." join the name: blanks may stand around the dot, a
  // line break may not (a "." alone on a line ends the statement).
  fIdentParts.assign(1, Ident);
  for (;;) {
    std::int32_t i = ix - 1;
    while (CharAt(i) == ' ' || CharAt(i) == '\t') ++i;
    if (CharAt(i) != '.') break;
    std::int32_t j = i + 1;
    while (CharAt(j) == ' ' || CharAt(j) == '\t') ++j;
    const char32_t first = CharAt(j);
    if (!IsAsciiLetter(first) && first != '"') break;
    while (ix - 1 < j) NextCh();
    if (first == '"') {
      fIdentParts.push_back(ReadString());
    } else {
      ReadIdent();
      fIdentParts.push_back(AnsiUpperCase(Ident));
    }
  }
  Ident = fIdentParts.front();
  for (std::size_t k = 1; k < fIdentParts.size(); ++k) Ident += "." + fIdentParts[k];
}

void TOracleParser::LongName() {
  for (std::string& part : fIdentParts) FoldLongName(part);
}

bool TOracleParser::SkipComment() {
  // REM and REMARK as the first word of a line make it a comment, as in
  // SQL*Plus; a longer word (a column called REMARKS) is no comment.
  if ((ch == 'R' || ch == 'r') && (AtLineStart() || ix - 1 == 1)) {
    std::int32_t i = ix - 1;
    std::string word;
    while (IsAsciiLetter(CharAt(i)) && word.size() < 7) word += static_cast<char>(CharAt(i++));
    const char32_t after = CharAt(i);
    if ((SameText(word, "REM") || SameText(word, "REMARK")) && (after == 0 || IsBlank(after))) {
      SkipRestOfLine();
      return true;
    }
  }
  return TCustomSQLParser::SkipComment();
}

bool TOracleParser::Check(std::uint8_t aSy) {
  // A "/" written after other text on its line still ends the statement
  // for SQL*Plus.
  if (aSy == syTerminator && Sy == sySlash) return true;
  return TCustomSQLParser::Check(aSy);
}

void TOracleParser::SkipRestOfLine() {
  while (ch != 0 && ch != '\r' && ch != '\n') NextCh();
}

std::string TOracleParser::SkipCommandLines() {
  // SQL*Plus continues a command on the next line when a line ends with "-".
  std::string text;
  for (;;) {
    const std::int32_t start = AtEnd() ? BufLength() + 1 : ix - 1;
    SkipRestOfLine();
    const std::int32_t end = AtEnd() ? BufLength() + 1 : ix - 1;
    std::string line = CopyText(start, end - start);
    while (!line.empty() && IsBlank(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty() || line.back() != '-' || ch == 0) {
      text += line;
      return text;
    }
    line.pop_back();
    text += line + " ";
    while (ch == '\r' || ch == '\n') NextCh();
  }
}

void TOracleParser::SkipStatement() { SkipTo({syEOF, syTerminator}); }

void TOracleParser::SkipDmlStatement() {
  const auto firstOnLine = [this] {
    std::int32_t i = SyBegPos - 1;
    while (i >= 1 && (CharAt(i) == ' ' || CharAt(i) == '\t')) --i;
    return i < 1 || CharAt(i) == '\n';
  };
  bool afterThen = false;  // MERGE's WHEN ... THEN UPDATE / INSERT
  while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    const bool dml = Sy == syInsert || Sy == syUpdate || Sy == syDelete;
    const bool ddl = Sy == syCreate || Sy == syAlter || Sy == syDrop || Sy == syGrant || Sy == syRevoke ||
                     Sy == syComment;
    if ((ddl || (dml && !afterThen)) && firstOnLine()) {
      ErrMsg("Missing: ; (the statement before runs into " + AnsiUpperCase(SymbolName(Sy)) + ")");
      return;
    }
    afterThen = IsWord("THEN");
    NextSym();
  }
}

std::string TOracleParser::ReadParenText() {
  if (Sy != syLParen) {
    Check(syLParen);
    return {};
  }
  const std::int32_t start = SyBegPos;
  int depth = 0;
  do {
    if (Sy == syLParen) ++depth;
    if (Sy == syRParen) --depth;
    if (depth == 0) break;
    NextSym();
  } while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator);
  if (depth > 0) {
    Check(syRParen);
    return TextFrom(start);
  }
  return CopyText(start, ix - 1 - start);
}

std::string TOracleParser::CaptureBody(std::int32_t aStart, bool aSemicolonEnds) {
  // At the end of the text the current character is none: ix - 1 then
  // stands on the last character read, which belongs to no body.
  if (AtEnd() && aStart == ix - 1) aStart = BufLength() + 1;
  bool lineStart = false;
  char32_t quote = 0;
  while (!AtEnd()) {
    if (lineStart && ch == '/' && PeekCh() != '*') break;
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'') {
      quote = ch;
    } else if (ch == '-' && PeekCh() == '-') {
      // A quote or ";" inside a line comment counts for nothing.
      SkipRestOfLine();
      continue;
    } else if (aSemicolonEnds && ch == ';') {
      std::int32_t i = ix;
      while (CharAt(i) == ' ' || CharAt(i) == '\t') ++i;
      const char32_t after = CharAt(i);
      if (after == 0 || after == '\r' || after == '\n') break;
    }
    lineStart = ch == '\n';
    NextCh();
  }
  const std::int32_t end = AtEnd() ? BufLength() + 1 : ix - 1;
  std::string text = Trim(CopyText(aStart, end - aStart));
  // A statement that ends the text with its ";" ends there.
  if (aSemicolonEnds && !text.empty() && text.back() == ';' && AtEnd()) text = Trim(text.substr(0, text.size() - 1));
  return text;
}

void TOracleParser::CheckUnitEnd(const std::string& aText) {
  if (!AtEnd()) return;
  // The last two words, without the ";" that ends the unit.
  std::string_view text = aText;
  while (!text.empty() && (text.back() == ';' || IsBlank(static_cast<unsigned char>(text.back())))) text.remove_suffix(1);
  auto lastWord = [&text] {
    std::size_t at = text.size();
    while (at > 0 && !IsBlank(static_cast<unsigned char>(text[at - 1])) && text[at - 1] != ';') --at;
    const std::string word = UpperCase(std::string(text.substr(at)));
    text = text.substr(0, at);
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return word;
  };
  const std::string last = lastWord();
  if (last == "END") return;
  // END IF, END LOOP and END CASE close a statement inside the unit.
  if (last != "IF" && last != "LOOP" && last != "CASE" && !last.empty() && lastWord() == "END") return;
  ErrMsg("Missing: END (the script ends inside the body)");
}

// ---- names ------------------------------------------------------------------------------

std::string TOracleParser::ObjectName() const {
  return fIdentParts.empty() ? Ident : fIdentParts.back();
}

void TOracleParser::ReadQualifiedName(TDbObject aKind) {
  IdentSchName.clear();
  IdentObjName.clear();
  IdentFldName.clear();
  if (Sy != syIdent && Sy != syStar) {
    Check(syIdent);
    return;
  }
  // The scanner joined the parts already.
  std::vector<std::string> parts = Sy == syStar ? std::vector<std::string>{"*"} : fIdentParts;
  NextSym();
  if (parts.empty()) return;
  if (aKind == TDbObject::dboField) {
    IdentFldName = parts.back();
    parts.pop_back();
  }
  if (!parts.empty()) {
    IdentObjName = parts.back();
    parts.pop_back();
  }
  if (!parts.empty()) IdentSchName = parts.back();
}

// ---- messages and reports ---------------------------------------------------------------

void TOracleParser::ErrMsg(const std::string& msg) {
  if (ParsedObj)
    ObjectErrMsg(ParsedObj, msg, false);
  else
    TCustomSQLParser::ErrMsg(msg);
}

void TOracleParser::Report(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                           TDbOperation aOperation) {
  stType = aTyp;
  stObjName = aObjName;
  stDbObj = aObjType;
  stDbOper = aOperation;
}

TDbObj* TOracleParser::FileObj(std::unique_ptr<TDbObj> aObj) {
  if (!Objs) return nullptr;
  return Objs->AddObj(std::move(aObj));
}

// ---- entry operations ------------------------------------------------------------------

void TOracleParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  TCustomSQLParser::ParseScript(aScript, aObjs);
  Link_Depend();
}

void TOracleParser::ParseText() {
  fLengthInChars = false;
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    StBegPos = SyBegPos;
    // A statement, a PL/SQL body or a SQL*Plus command looks back no further
    // than the start of its line (a "/" or "." line, a name's parts): the
    // text before it may go. A script it runs has a text of its own.
    PassText();
    stType = TStatType::stStatement;
    stObjName.clear();
    stOwnName.clear();
    stDbObj = TDbObject::dboUnknown;
    stDbOper = TDbOperation::odbUnknown;
    if (TerminateFlag) break;
    switch (Sy) {
      case syTerminator: break;
      case syAlter: ParseAlter(); break;
      case syComment:
        ParseComment();
        stType = TStatType::stDescription;
        break;
      case syConnect: ParseConnect(); break;
      case syCreate: ParseCreate(); break;
      case syDelete:
        NextCheck(syFrom);
        NextCheck(syIdent);
        Report(TStatType::stDelete, ObjectName(), TDbObject::dboTable, TDbOperation::odbDelete);
        SkipDmlStatement();
        break;
      case syDrop: ParseDrop(); break;
      case syGrant: ParseGrant(); break;
      case syInsert:
        NextCheck(syInto);
        NextCheck(syIdent);
        Report(TStatType::stInsert, ObjectName(), TDbObject::dboTable, TDbOperation::odbInsert);
        SkipDmlStatement();
        break;
      case syRevoke: SkipStatement(); break;
      case syRename: ParseRename(); break;
      case syWhenever:
        // A SQL*Plus command: its line ends it, with or without a ";".
        EndLineCommand();
        break;
      case syStart:
        RunScriptCommand();
        break;
      case sySelect:
        stType = TStatType::stSelect;
        SkipDmlStatement();
        break;
      case sySet: ParseSet(); break;
      case syUpdate:
        NextCheck(syIdent);
        Report(TStatType::stUpdate, ObjectName(), TDbObject::dboTable, TDbOperation::odbUpdate);
        SkipDmlStatement();
        break;
      case syColumn:
        // The SQL*Plus COLUMN command ends at its line.
        EndLineCommand();
        break;
      case syAt:
        // "@file" and "@@file" run another script.
        RunScriptCommand();
        break;
      case syIdent:
        if (IsWord("COMMIT")) {
          NextSym();
        } else if (IsWord("DISCONNECT") || IsWord("EXIT") || IsWord("SHUTDOWN") || IsWord("QUIT")) {
          EndLineCommand();
        } else if (IsWord("SHOW")) {
          NextSym();
          MustBe("ERRORS");
          EndLineCommand();
        } else if (IsWord("DECLARE") || IsWord("BEGIN")) {
          CaptureBody(ix - 1, false);
          NextSym();
        } else if (IsWord("PROMPT")) {
          EndLineCommand();
        } else if (IsWord("REM") || IsWord("REMARK") || IsWord("COL") || IsWord("PAUSE") || IsWord("SPOOL") ||
                   IsWord("TTITLE") || IsWord("BTITLE") || IsWord("DEFINE") || IsWord("UNDEFINE") ||
                   IsWord("ACCEPT") || IsWord("HOST") || IsWord("CLEAR") || IsWord("REPFOOTER") ||
                   IsWord("REPHEADER") || IsWord("BREAK") || IsWord("COMPUTE") || IsWord("WHENEVER") ||
                   IsWord("PURGE") || IsWord("STARTUP") || IsWord("VARIABLE") || IsWord("VAR") ||
                   IsWord("EXECUTE") || IsWord("EXEC") || IsWord("PRINT") || IsWord("DESCRIBE") ||
                   IsWord("DESC") || IsWord("ARCHIVE") || IsWord("RECOVER") || IsWord("STORE") ||
                   IsWord("TIMING") || IsWord("ATTRIBUTE") || IsWord("PASSWORD") || IsWord("COPY") ||
                   IsWord("SAVE") || IsWord("GET") || IsWord("INPUT") || IsWord("APPEND")) {
          // SQL*Plus commands end with their line (or the lines a "-" at
          // the end continues); a ";" after one belongs to it.
          EndLineCommand();
        } else if (IsWord("CALL") || IsWord("LOAD") ||
                   IsWord("TRUNCATE") || IsWord("ANALYZE") || IsWord("MERGE") || IsWord("LOCK") ||
                   IsWord("ROLLBACK") || IsWord("SAVEPOINT") || IsWord("AUDIT") || IsWord("NOAUDIT")) {
          SkipStatement();
        } else {
          ErrMsg("Unknown statement: " + SymbolText());
          NextSym();
        }
        break;
      default:
        ErrMsg("Missing / unknown: DDL-statement: " + SymbolName(Sy));
        NextSym();
        break;
    }
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
    while (Sy == syTerminator || Sy == sySlash) NextSym();
  }
  if (!TerminateFlag) CheckScriptEnd(true);
}

void TOracleParser::EndLineCommand() {
  SkipCommandLines();
  // The line ended the command: a script may end with it.
  StatementOpen = false;
  NextSym();
}

void TOracleParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  const bool outer = !fReadingFile;
  fReadingFile = true;
  if (fStartChain.empty()) {
    std::error_code ec;
    const std::filesystem::path own = std::filesystem::weakly_canonical(aFileName, ec);
    fStartChain.push_back(ec ? aFileName : own.string());
  }
  TCustomSQLParser::ParseFile(aFileName, aObjs);
  if (outer) {
    fReadingFile = false;
    fStartChain.clear();
  }
}

void TOracleParser::RunScriptCommand() {
  // START name, @name and @@name: the name runs to a blank or the end of
  // the line, in double quotes when it holds blanks; what follows it are
  // the called script's arguments.
  if (Sy == syAt && ch == '@') NextCh();
  while (ch == ' ' || ch == '\t') NextCh();
  const std::string line = Trim(SkipCommandLines());
  std::string name;
  if (!line.empty() && line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    name = line.substr(0, line.find_first_of(" \t"));
  }
  while (!name.empty() && name.back() == ';') name.pop_back();
  StatementOpen = false;
  if (fReadingFile && !ParsedObj) {
    if (name.empty())
      ErrMsg("Missing: the name of the script to run");
    else
      ReadStartedScript(name);
  }
  NextSym();
}

void TOracleParser::ReadStartedScript(const std::string& aName) {
  namespace fs = std::filesystem;
  // The called script is looked for beside the calling one; SQL*Plus adds
  // ".sql" to a name without an extension.
  fs::path file(aName);
  if (file.is_relative()) file = fs::path(ScriptFileName()).parent_path() / file;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) && !file.has_extension() && fs::is_regular_file(fs::path(file) += ".sql", ec))
    file += ".sql";
  const std::string path = file.lexically_normal().string();
  if (!fs::is_regular_file(file, ec)) {
    // A script read without the one it runs would pass a part for the
    // whole, and the update would drop what the missing file makes.
    ErrMsg("Script file not found: " + path + " (run by " + ScriptFileName() + ")");
    return;
  }
  const fs::path canonical = fs::weakly_canonical(file, ec);
  const std::string key = ec ? path : canonical.string();
  if (std::find(fStartChain.begin(), fStartChain.end(), key) != fStartChain.end()) {
    ErrMsg("The script runs itself: " + path);
    return;
  }
  if (fStartChain.size() >= 32) {
    ErrMsg("Scripts run by scripts nest deeper than 32: " + path);
    return;
  }
  TOracleParser called(Extractor());
  called.OnErrorMessage = OnErrorMessage;
  called.OnLogNextLine = OnLogNextLine;
  called.OnProgressUpdate = OnProgressUpdate;
  called.OnDebugMessage = OnDebugMessage;
  called.OnAddStatement = OnAddStatement;
  called.fLengthInChars = fLengthInChars;
  called.fReadingFile = true;
  called.fStartChain = fStartChain;
  called.fStartChain.push_back(key);
  called.SetScriptFileName(path);
  called.ParseFile(path, Objs);
  // The called script runs in the same session: what it sets holds after it.
  fLengthInChars = called.fLengthInChars;
  MsgManager()->CopyFrom(called.MsgManager());
}

void TOracleParser::ParseConnect() {
  stType = TStatType::stConnect;
  Accept(syConnect);
  Check(syIdent);
  stObjName = Ident;
  ConnectionOptions().UserName = Ident;
  // The password runs to "@", a blank or the end of the line; "@database"
  // after it names the database (the connect identifier), as SQL*Plus reads
  // it. A password holding "@" is written in double quotes.
  const auto endsWord = [this] {
    return ch == 0 || ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ';' || ch == '\\';
  };
  if (ch == '/') {
    NextCh();
    std::string password;
    if (ch == '"') {
      for (NextCh(); ch != 0 && ch != '"' && ch != '\n' && ch != '\r'; NextCh()) AppendUtf8(password, ch);
      if (ch == '"') NextCh();
    } else {
      for (; !endsWord() && ch != '@'; NextCh()) AppendUtf8(password, ch);
    }
    stOwnName = password;
    ConnectionOptions().Password = password;
  }
  if (ch == '@') {
    NextCh();
    std::string database;
    for (; !endsWord(); NextCh()) AppendUtf8(database, ch);
    ConnectionOptions().DatabaseName = database;
  }
  NextSym();
  if (Sy == syAs) {
    NextCheck(syIdent);
    NextSym();
  }
}

void TOracleParser::ParseSet() {
  // No SET changes the parser or the model; the line is its statement.
  Check(sySet);
  EndLineCommand();
}

// ---- CREATE, ALTER, DROP ------------------------------------------------------------------

void TOracleParser::ParseCreate() {
  stDbOper = TDbOperation::odbCreate;
  Check(syCreate);
  NextSym();
  fOrReplace = Sy == syOr;
  if (fOrReplace) {
    NextSym();
    MustBe("REPLACE");
    NextSym();
  }
  // EDITIONABLE and NONEDITIONABLE, as DBMS_METADATA writes them, change
  // nothing the comparison sees.
  if (IsWord("EDITIONABLE") || IsWord("NONEDITIONABLE") || IsWord("EDITIONING")) NextSym();
  bool force = false, global = false;
  if (IsWord("NOFORCE")) NextSym();
  if (IsWord("FORCE")) {
    force = true;
    NextSym();
  }
  if (IsWord("GLOBAL")) {
    NextSym();
    MustBe("TEMPORARY");
    NextSym();
    global = true;
  }
  if (IsWord("EDITIONABLE") || IsWord("NONEDITIONABLE") || IsWord("EDITIONING")) NextSym();
  switch (Sy) {
    case syTable: ParseCreateTable(nullptr, global); return;
    case syView: ParseCreateView(nullptr, force); return;
    case syTrigger: ParseCreateTrigger(nullptr); return;
    case syIndex: ParseCreateIndex(false, false); return;
    case syUnique:
      NextCheck(syIndex);
      ParseCreateIndex(true, false);
      return;
    case syCluster:
    case syUser: SkipStatement(); return;
    case syPublic:
      NextSym();
      if (Sy == sySynonym) {
        NextCheck(syIdent);
        NextCheck(syFor);
        NextCheck(syIdent);
        NextCheck(syTerminator);
      } else if (IsWord("DATABASE") || IsWord("ROLLBACK")) {
        SkipStatement();
      } else {
        ErrMsg("Unknown CREATE PUBLIC... statement.");
        SkipStatement();
      }
      return;
    case sySynonym:
      NextCheck(syIdent);
      NextCheck(syFor);
      NextCheck(syIdent);
      NextCheck(syTerminator);
      return;
    case syIdent: break;
    default:
      ErrMsg("Unknown CREATE-statement.");
      SkipStatement();
      return;
  }
  if (IsWord("TYPE")) {
    ParseCreateType(nullptr);
  } else if (IsWord("SEQUENCE")) {
    ParseSequence(false);
  } else if (IsWord("ROLE")) {
    ParseCreateRole();
  } else if (IsWord("PROCEDURE")) {
    ParseCreateProcedure(nullptr, false);
  } else if (IsWord("FUNCTION")) {
    ParseCreateProcedure(nullptr, true);
  } else if (IsWord("PACKAGE")) {
    ParseCreatePackage(nullptr);
  } else if (IsWord("BITMAP")) {
    NextCheck(syIndex);
    ParseCreateIndex(false, true);
  } else if (IsWord("DIMENSION") || IsWord("ROLLBACK") || IsWord("TABLESPACE") || IsWord("TEMPORARY") ||
             IsWord("DATABASE") || IsWord("DIRECTORY") || IsWord("CONTEXT") || IsWord("PROFILE") ||
             IsWord("MATERIALIZED") || IsWord("JAVA")) {
    SkipStatement();
  } else if (IsWord("LIBRARY")) {
    // The text of a library may hold anything up to its "/" line.
    CaptureBody(ix - 1, true);
    NextSym();
  } else {
    ErrMsg("Unknown CREATE statement.");
    SkipStatement();
  }
}

void TOracleParser::ParseAlter() {
  Check(syAlter);
  NextSym();
  switch (Sy) {
    case syTable: ParseAlterTable(); return;
    case syTrigger: ParseAlterTrigger(); return;
    case sySession:
      NextSym();
      if (Sy == sySet) {
        NextSym();
        if (IsWord("NLS_LENGTH_SEMANTICS")) {
          NextCheck(syEqual);
          NextSym();
          const std::string value = UpperCase(Sy == syStringValue ? StrVal : Ident);
          if (value == "CHAR" || value == "BYTE")
            fLengthInChars = value == "CHAR";
          else
            ErrMsg("Must be: CHAR / BYTE");
        }
      }
      SkipStatement();
      return;
    case syUser:
    case syView:
    case syIndex: SkipStatement(); return;
    case syIdent: break;
    default:
      ErrMsg("Unknown ALTER-statement.");
      NextSym();
      return;
  }
  if (IsWord("SEQUENCE")) {
    ParseSequence(true);
  } else if (IsWord("TYPE")) {
    ParseAlterType();
  } else if (IsWord("ROLLBACK") || IsWord("SYSTEM") || IsWord("PACKAGE") || IsWord("PROCEDURE") ||
             IsWord("FUNCTION") || IsWord("DATABASE") || IsWord("TABLESPACE") || IsWord("ROLE") ||
             IsWord("PROFILE")) {
    // Recompiling and the settings of the server change no structure.
    SkipStatement();
  } else {
    ErrMsg("Unknown ALTER statement.");
    SkipStatement();
  }
}

void TOracleParser::ParseDrop() {
  // What the script drops is gone: a table dropped and made again takes
  // its second definition.
  Check(syDrop);
  NextSym();
  const TDbObject kind = Sy == syTable     ? TDbObject::dboTable
                         : Sy == syView    ? TDbObject::dboView
                         : Sy == syIndex   ? TDbObject::dboIndex
                         : Sy == syTrigger ? TDbObject::dboTrigger
                         : IsWord("SEQUENCE") ? TDbObject::dboGenerator
                         : (IsWord("PROCEDURE") || IsWord("FUNCTION")) ? TDbObject::dboProcedure
                                                                       : TDbObject::dboUnknown;
  if (kind != TDbObject::dboUnknown) {
    NextCheck(syIdent);
    if (Objs) DropNamedFromModel(*Objs, kind, ObjectName());
    SkipStatement();
    return;
  }
  if (Sy == syIdent) {
    if (!(IsWord("PROCEDURE") || IsWord("SEQUENCE") || IsWord("FUNCTION") || IsWord("LIBRARY") ||
          IsWord("TYPE") || IsWord("PACKAGE") || IsWord("ROLE") || IsWord("MATERIALIZED") ||
          IsWord("DIRECTORY") || IsWord("DATABASE")))
      ErrMsg("Unknown drop statement.");
  } else if (Sy == syPublic) {
    NextSym();
    if (Sy != sySynonym) {
      if (IsWord("DATABASE")) {
        NextSym();
        MustBe("LINK");
      } else {
        ErrMsg("Unknown DROP PUBLIC...");
      }
    }
  } else if (Sy != syIndex && Sy != sySynonym && Sy != syTable && Sy != syTrigger && Sy != syUser &&
             Sy != syView) {
    ErrMsg("Unknown DROP-statement.");
  }
  SkipStatement();
}

void TOracleParser::ParseRename() {
  // RENAME old TO new: a table (or view, sequence, synonym) of the schema.
  NextCheck(syIdent);
  const std::string from = ObjectName();
  NextCheck(syTo);
  NextCheck(syIdent);
  const std::string to = ObjectName();
  NextSym();
  RenameOracleObject(from, to);
  SkipStatement();
}

void TOracleParser::RenameOracleObject(const std::string& aFrom, const std::string& aTo) {
  if (!Objs) return;
  if (TTblData* tbl = Objs->GetTable(aFrom)) {
    if (!RenameTableInModel(*Objs, *tbl, "", aTo)) ErrMsg("Name is already used by an existing object: " + aTo);
  } else if (TViwData* viw = Objs->GetView(aFrom)) {
    if (!RefileInModel(Objs->Viw, *viw, "", aTo)) ErrMsg("Name is already used by an existing object: " + aTo);
  } else if (TGnrData* gnr = Objs->GetGenerator(aFrom)) {
    if (!RefileInModel(Objs->Gnr, *gnr, "", aTo)) ErrMsg("Name is already used by an existing object: " + aTo);
  }
}

void TOracleParser::ParseComment() {
  Check(syComment);
  NextCheck(syOn);
  NextSym();
  TDbObj* target = nullptr;
  if (Sy == syColumn) {
    NextSym();
    Check(syIdent);
    std::vector<std::string> parts = fIdentParts;
    if (parts.size() >= 2 && Objs) {
      target = Objs->GetTableField(parts[parts.size() - 2], parts.back());
      if (!target) target = Objs->GetViewField(parts[parts.size() - 2], parts.back());
    }
    NextSym();
  } else if (Sy == syTable || Sy == syView) {
    // The server keeps a view's comment as a table's: DBMS_METADATA writes
    // it with COMMENT ON TABLE.
    NextCheck(syIdent);
    if (Objs) {
      target = Objs->GetTable(ObjectName());
      if (!target) target = Objs->GetView(ObjectName());
    }
    NextSym();
  } else if (IsWord("MATERIALIZED") || IsWord("OPERATOR") || IsWord("INDEXTYPE") || IsWord("EDITION") ||
             IsWord("MINING") || IsWord("AUDIT")) {
    // Kinds the comparison does not hold: their comments are passed over.
    const std::string kind = IsWord("MATERIALIZED") ? "MATERIALIZED VIEW"
                             : IsWord("MINING")     ? "MINING MODEL"
                             : IsWord("AUDIT")      ? "AUDIT POLICY"
                                                    : UpperCase(Ident);
    WrnMsg("COMMENT ON " + kind + " is passed over: the comparison holds no such object");
    SkipStatement();
    return;
  } else {
    ErrMsg("Unknown COMMENT-statement.");
    SkipStatement();
    return;
  }
  Check(syIs);
  NextCheck(syStringValue);
  if (target) target->SetDescription(StrVal);
  NextSym();
}

// ---- stored texts ----------------------------------------------------------------------

void TOracleParser::ParseObjText(TDbObj* aObj) {
  if (!aObj || aObj->SourceDefinition().empty()) return;
  ParsedObj = aObj;
  auto load = [this](const std::string& aText) {
    SetBuffer(WithCrLf(Trim(aText)) + "\r\n/\r\n");
    NextSym();
  };
  auto head = [this] {
    Accept(syCreate);
    if (Sy == syOr) {
      NextSym();
      MustBe("REPLACE");
      NextSym();
    }
    if (IsWord("EDITIONABLE") || IsWord("NONEDITIONABLE")) NextSym();
  };
  const std::string text = WithCrLf(aObj->SourceDefinition());
  if (auto* pkg = ObjAs<TPkgData>(aObj)) {
    // A package header and its body stored as one text: read each in turn.
    // A package without a body is its head alone.
    const std::size_t at = OraclePackageBodyStart(text);
    std::vector<std::string> parts{text.substr(0, at)};
    if (at != std::string::npos) parts.push_back(text.substr(at));
    for (const std::string& part : parts) {
      load(part);
      head();
      ParseCreatePackage(pkg);
    }
  } else if (auto* trg = ObjAs<TTrgData>(aObj)) {
    std::string own = text;
    if (const std::size_t at = UpperCase(own).find("\r\nALTER TRIGGER "); at != std::string::npos)
      own = own.substr(0, at);
    load(own);
    head();
    ParseCreateTrigger(trg);
  } else {
    load(text);
    if (auto* dmn = ObjAs<TDmnData>(aObj)) {
      head();
      ParseCreateType(dmn);
    } else if (auto* tbl = ObjAs<TTblData>(aObj)) {
      head();
      bool global = false;
      if (IsWord("GLOBAL")) {
        NextSym();
        MustBe("TEMPORARY");
        NextSym();
        global = true;
      }
      ParseCreateTable(tbl, global);
    } else if (auto* prc = ObjAs<TPrcData>(aObj)) {
      if (Sy == syCreate) head();
      ParseCreateProcedure(prc, IsWord("FUNCTION"));
    } else if (auto* viw = ObjAs<TViwData>(aObj)) {
      head();
      bool force = false;
      if (IsWord("NOFORCE")) NextSym();
      if (IsWord("FORCE")) {
        force = true;
        NextSym();
      }
      // DBMS_METADATA writes the edition word after FORCE.
      if (IsWord("EDITIONABLE") || IsWord("NONEDITIONABLE") || IsWord("EDITIONING")) NextSym();
      ParseCreateView(viw, force);
    }
  }
  ParsedObj = nullptr;
  ClearBuffer();
}

// ---- dependencies ---------------------------------------------------------------------------

void TOracleParser::Link_Depend() {
  TCustomSQLParser::Link_Depend();
  if (!Objs) return;
  const TDbObjectSet types{TDbObject::dboDomain};
  for (const auto& e : Objs->Dmn) {
    auto* dmn = e.Obj.get();
    if (!dmn) continue;
    if (!dmn->UnderType.empty()) LinkDepend(dmn, dmn->UnderType, types);
    if (dmn->OracleType == TOracleDataType::odObject || !dmn->UnderType.empty()) {
      for (const auto& f : dmn->OracleObjFlds)
        if (!f.Obj->DomainName.empty()) LinkDepend(dmn, f.Obj->DomainName, types);
    } else if (dmn->fData && !dmn->fData->DomainName.empty()) {
      LinkDepend(dmn, dmn->fData->DomainName, types);
    }
  }
  for (const auto& e : Objs->Tbl) {
    auto* tbl = e.Obj.get();
    if (!tbl) continue;
    if (!tbl->OfType().empty()) LinkDepend(tbl, tbl->OfType(), types);
    for (const auto& f : tbl->Flds)
      if (!f.Obj->DomainName.empty()) LinkDepend(f.Obj.get(), f.Obj->DomainName, types);
  }
}

}  // namespace qor
