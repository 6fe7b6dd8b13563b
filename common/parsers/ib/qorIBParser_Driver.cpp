// InterBase/Firebird script parser: construction, version-gated reserved
// words, the scanner additions, the statement loop and its dispatcher.
#include <algorithm>
#include <cstring>
#include <limits>

#include "model/objects/qorCompObj.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/ib/qorIBParser.h"

namespace qor {

using enum TIBSQLServerVersionType;

namespace {

// What a parser without a model reads: the options' own defaults.
const TIBServerOptions& DefaultIBOptions() {
  static const TIBServerOptions options;
  return options;
}

}  // namespace

// ---- life ------------------------------------------------------------------------

TIbParser::TIbParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  RegisterResWords();
  SetDatabaseType(TDatabaseType::dbInterBase);
  if (aExtractor) {
    // The child reads INPUT files into the same model, through the same
    // extractor's filter; it reports no progress of its own.
    auto child = std::make_unique<TIbExParser>(nullptr);
    child->SetExtractor(aExtractor);
    child->fOwnParser = this;
    child->SetObjs(Objs);
    child->UpdateProgress = false;
    fCldParser = std::move(child);
  }
}

TIbParser::~TIbParser() = default;

TIBServerOptions* TIbParser::IBServerOptions() const { return Objs ? &Objs->IBServerOptions() : nullptr; }

TIBSQLServerVersionType TIbParser::ServerVersion() const {
  return Objs ? Objs->IBServerOptions().SQLServerVersion : DefaultIBOptions().SQLServerVersion;
}

TIBSQLServerVersionType TIbParser::GrammarVersion() const {
  // A script is read with the syntax of every Firebird version: a script
  // side set to an older server still reads the DDL of newer ones (the
  // version decides only what the update script writes). InterBase and
  // Yaffil keep their own grammars.
  const auto v = ServerVersion();
  switch (v) {
    case st_FireBird_1x: case st_FireBird_15: case st_Firebird_20: case st_Firebird_21: case st_Firebird_25:
    case st_Firebird_30: case st_Firebird_40:
      return st_Firebird_40;
    default:
      return v;
  }
}

TNameLimit TIbParser::NameLimit() const {
  return DialectTraits(fDatabaseType).NameLimitOf(static_cast<int>(GrammarVersion()));
}

bool TIbParser::IsFB3or4() const {
  const auto v = GrammarVersion();
  return v == st_Firebird_30 || v == st_Firebird_40;
}
bool TIbParser::IsFB4() const { return GrammarVersion() == st_Firebird_40; }
bool TIbParser::IsFB25to4() const {
  const auto v = GrammarVersion();
  return v == st_Firebird_25 || v == st_Firebird_30 || v == st_Firebird_40;
}
bool TIbParser::IsFB20to4() const {
  const auto v = GrammarVersion();
  return v == st_Firebird_20 || v == st_Firebird_21 || IsFB25to4();
}
bool TIbParser::IsAboveFB25() const {
  const auto v = GrammarVersion();
  return v == st_Firebird_30 || v == st_Firebird_40 || v == st_InterBase_2020;
}
bool TIbParser::IsAboveFB20() const {
  const auto v = GrammarVersion();
  return v == st_Firebird_21 || v == st_Firebird_25 || IsAboveFB25();
}
bool TIbParser::IsYaffil() const { return ServerVersion() == st_Yaffil_1x; }

// ---- words and scanner --------------------------------------------------------------

void TIbParser::InitResWords() {
  TCustomSQLParser::InitResWords();
  for (const TResWordSymb& w : IBResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

std::uint8_t TIbParser::FindResWord() { return ReservedInVersion(TCustomSQLParser::FindResWord()); }

inline std::uint8_t TIbParser::ReservedInVersion(std::uint8_t sy) {
  if (sy == syIdent) return sy;
  // The version is read at every lookup: a script that changes the model's
  // version changes the grammar from the next word on.
  const TIBSQLServerVersionType version = ServerVersion();
  if (version == st_InterBase_2020) return sy;
  if (!fReserved || version != fReservedVersion) {
    fReserved = &IBReservedSymbols(version);
    fReservedVersion = version;
  }
  return (*fReserved)[sy] ? sy : syIdent;
}

void TIbParser::ScanSymbol() {
  if (ch == '_') {
    // "_WIN1252" and every other name after "_" introduce a character set.
    SyBegPos = ix - 1;
    StrQuoteCh = 0;
    NextCh();
    ReadIdent();
    Ident = "_" + Ident;
    Sy = syCharsetIntro;
    return;
  }
  // Only these characters can begin the forms of the newer versions.
  if ((ch == '0' || ch == 'X' || ch == 'x' || ch == ':') && IsFB25to4()) {
    if (ch == '0' && (PeekCh() == 'x' || PeekCh() == 'X')) {
      SyBegPos = ix - 1;
      StrQuoteCh = 0;
      NextCh();
      NextCh();
      StrVal.clear();
      std::uint32_t value = 0;
      while (!AtEnd() && IsHexDigit(ch)) {
        AppendUtf8(StrVal, ch);
        value = value * 16u + static_cast<std::uint32_t>(HexValue(ch));
        NextCh();
      }
      // The grammar uses the digits; the value wraps like the server's
      // 32-bit reading of an eight-digit literal.
      IntVal = static_cast<std::int32_t>(value);
      Sy = syIntegerValue;
      return;
    }
    if ((ch == 'X' || ch == 'x') && PeekCh() == '\'') {
      SyBegPos = ix - 1;
      NextCh();
      StrQuoteCh = ch;
      const std::string digits = ReadString();
      // Two digits a byte; an odd last digit makes a byte of its own. The
      // bytes are kept as they are, one char each.
      StrVal.clear();
      int pending = -1;
      for (char c : digits) {
        if (!IsHexDigit(static_cast<unsigned char>(c))) continue;
        const int v = HexValue(static_cast<unsigned char>(c));
        if (pending < 0) {
          pending = v;
        } else {
          StrVal.push_back(static_cast<char>(pending * 16 + v));
          pending = -1;
        }
      }
      if (pending >= 0) StrVal.push_back(static_cast<char>(pending));
      Sy = syStringValue;
      return;
    }
    if (ch == ':' && PeekCh() == '=') {
      SyBegPos = ix - 1;
      StrQuoteCh = 0;
      NextCh();
      NextCh();
      Sy = syAssign;
      return;
    }
  }
  TCustomSQLParser::ScanSymbol();
  // In dialect 3 text in double quotes is a name and keeps its case; "" stays
  // an (empty) string.
  if (Sy == syStringValue && StrQuoteCh == '"' && !StrVal.empty()) {
    const TIBSQLDialectType dialect = Objs ? Objs->IBServerOptions().SQLDialect : DefaultIBOptions().SQLDialect;
    if (dialect == 3) {
      Sy = syIdent;
      Ident = StrVal;
    }
  }
}

void TIbParser::NextSym() {
  // The symbol log and the wide text take the general route.
  if (!NarrowText() || !DebugLogOptions.Empty()) {
    TCustomSQLParser::NextSym();
    return;
  }
  // The steps of TCustomParser::NextSym with this class's pieces.
  if (!StartSymbol()) return;
  // The usual blank between two symbols, one space before a printable
  // character, is stepped over here as SkipNarrowBlanks would step over it.
  if (ch == ' ') {
    const auto next = static_cast<unsigned char>(NarrowBytes()[ix - 1]);
    if (next > ' ') {
      ++ix;
      ++ChPos;
      ch = next;
    }
  }
  // SkipComment until it skips nothing (or claims to without moving).
  for (std::int32_t before = ix;; before = ix) {
    bool skipped = false;
    if ((ch == '-' && PeekCh() == '-') || (ch == '/' && PeekCh() == '*')) {
      skipped = ReadComment();
    } else if (IsBlank(ch)) {
      SkipNarrowBlanks();
      skipped = true;
    }
    if (!skipped || ix == before) break;
  }
  if (EndOfText()) return;
  const std::int32_t start = ix;
  // SkipBlanks
  Ident.clear();
  while (IsBlank(ch)) NextCh();
  if (!ScanUsualSymbol()) ScanSymbol();
  CheckLongName();
  FinishSymbol(start);
  SyResWord = TSymbolWord(SymbolName(Sy));
}

bool TIbParser::ScanNarrowInteger() {
  // ReadNumber's reading of digits that no point or exponent follows.
  const auto* text = reinterpret_cast<const unsigned char*>(NarrowBytes());
  const std::int32_t first = ix - 2;  // 0-based index of ch
  std::int32_t next = ix - 1;
  while (text[next] >= '0' && text[next] <= '9') ++next;
  if (text[next] == '.' || text[next] == 'e' || text[next] == 'E') return false;
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  StrVal.assign(NarrowBytes() + first, static_cast<std::size_t>(next - first));
  // A value beyond the 32-bit range stays at its largest value.
  std::int64_t v = 0;
  for (char c : StrVal) v = std::min<std::int64_t>(v * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
  IntVal = static_cast<std::int32_t>(v);
  Sy = syIntegerValue;
  ChPos += next - (ix - 1);
  ix = next + 1;
  ch = text[next - 1];
  NextCh();
  return true;
}

void TIbParser::SkipNarrowBlanks() {
  // NextCh over a narrow text, the reader's state kept in registers between
  // line feeds (the progress report sees it as NextCh leaves it).
  const auto* text = reinterpret_cast<const unsigned char*>(NarrowBytes());
  std::int32_t next = ix, pos = ChPos;
  char32_t c = ch;
  while (IsBlank(c)) {
    unsigned char b = text[next - 1];  // the text's closing NUL past its end
    if (b == 0 && next > BufLength()) {
      c = 0;
      break;
    }
    if (b == '\n') {
      ix = next;
      ch = c;
      ++Line;
      ChPos = 0;
      if (LineReported()) DoProgressUpdate();
      pos = 0;
    }
    if (b == 26) b = ' ';
    ++next;
    ++pos;
    c = b;
  }
  ix = next;
  ChPos = pos;
  ch = c;
}

bool TIbParser::ScanUsualSymbol() {
  // ScanSymbol looks at these before the terminator.
  if (ch == '_' || ch == 'X' || ch == 'x' || ch == ':' || (ch == '0' && (PeekCh() == 'x' || PeekCh() == 'X')))
    return false;
  if (ch == fTermFirst) {
    if (!fTermIsFirst) return false;
    SyBegPos = ix - 1;
    StrQuoteCh = 0;
    Sy = syTerminator;
    NextCh();
    return true;
  }
  std::uint8_t sy;
  switch (ch) {
    case '(': sy = syLParen; break;
    case ')': sy = syRParen; break;
    case ',': sy = syComma; break;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      return ScanNarrowInteger();
    default:
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return false;
      SyBegPos = ix - 1;
      StrQuoteCh = 0;
      if (!ScanAsciiName()) ScanName();
      return true;
  }
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  Sy = sy;
  NextCh();
  return true;
}

bool TIbParser::ScanAsciiName() {
  if (!AsciiText()) return false;
  // ScanName's steps on the bytes: the name's end, then its word, then its
  // text, upper-cased only when it is no word and holds a small letter.
  // IdentCharSet is a dialect's choice made once; its 32 bytes are compared.
  if (std::memcmp(&fNameCharsOf, &IdentCharSet, sizeof IdentCharSet) != 0) {
    // What the loop below asks of a byte: 1 a name's character (no control
    // character, which NextCh reads), 2 moreover a small letter.
    fNameCharsCtl = false;
    for (int c = 0; c < 256; ++c) {
      fNameChars[c] = static_cast<std::uint8_t>(c > 26 && IdentCharSet[c] ? (c >= 'a' && c <= 'z' ? 3 : 1) : 0);
      if (c > 0 && c <= 26 && IdentCharSet[c]) fNameCharsCtl = true;
    }
    fNameCharsOf = IdentCharSet;
  }
  const auto* text = reinterpret_cast<const unsigned char*>(NarrowBytes());
  const std::int32_t first = ix - 2;  // 0-based index of ch
  std::int32_t next = ix - 1;
  unsigned kinds = fNameChars[ch];
  // The text's closing NUL ends the name; a byte is read only after a
  // byte of the name.
  for (;;) {
    unsigned k = fNameChars[text[next]];
    if (k == 0) break;
    kinds |= k;
    if ((k = fNameChars[text[next + 1]]) == 0) {
      next += 1;
      break;
    }
    kinds |= k;
    next += 2;
  }
  // A control character that continues a name is read by NextCh.
  const unsigned char after = text[next];
  if (fNameCharsCtl && after != 0 && IdentCharSet[after]) return false;
  const bool small = (kinds & 2) != 0;
  if (next < BufLength() && after != '\n' && after != 26) {
    // NextCh's step onto the byte after the name, which starts no line.
    ChPos += next - first;
    ix = next + 2;
    ch = after;
  } else {
    ChPos += next - (ix - 1);
    ix = next + 1;
    ch = text[next - 1];
    NextCh();
  }
  const std::string_view name(NarrowBytes() + first, static_cast<std::size_t>(next - first));
  Sy = syIdent;
  std::uint8_t sy;
  // The text's bytes up to its closing NUL may be read.
  if (!small && first + 8 <= BufLength() + 1 ? fResWordList.FindUpperSymbol(name.data(), name.size(), sy)
                                             : fResWordList.FindSymbol(name, sy))
    Sy = ReservedInVersion(sy);
  Ident.clear();
  Ident.append(name);
  if (Sy == syIdent && small)
    for (char& c : Ident)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  return true;
}

std::string TIbParser::GetScriptInfo() {
  std::string info = TCustomSQLParser::GetScriptInfo();
  if (!TableName.empty() && !FieldName.empty()) info += " Table:" + TableName + " Field:" + FieldName + " ";
  return info;
}

std::string TIbParser::QuoteIdent(const std::string& aIdent) {
  const TIBServerOptions& o = Objs ? Objs->IBServerOptions() : DefaultIBOptions();
  return IBQuoteIdent(aIdent, o.SQLServerVersion, o.SQLDialect);
}

// ---- entry operations --------------------------------------------------------------------

void TIbParser::ResetTerminators() {
  SetTermStr(";");
  if (fCldParser) fCldParser->SetTermStr(";");
}

void TIbParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  // A file read for INPUT continues its parent's run; every other file
  // starts one.
  if (!fOwnParser) ResetTerminators();
  TCustomSQLParser::ParseFile(aFileName, aObjs);
}

void TIbParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  SetObjs(aObjs);
  AutoDDL = true;
  if (TIBServerOptions* o = IBServerOptions()) o->SQLDialect = 1;
  if (!fOwnParser) ResetTerminators();
  TCustomSQLParser::ParseScript(aScript, aObjs);
}

void TIbParser::ParseText() {
  NextSym();
  StBegPos = SyBegPos;
  fAhead = TIbAheadParse::Start(*this, AheadSettings);
  AheadFound = AheadAdopted = 0;
  while (Sy != syEOF) {
    if (TerminateFlag) break;
    StBegPos = SyBegPos;
    PassText();
    // A statement read ahead is taken over with every effect its reading has.
    if ((Sy == syCreate || Sy == syAlter) && fAhead && fAhead->Adopt(*this)) continue;
    const std::int32_t before = ix;
    const std::uint8_t beforeSy = Sy;
    ParseStatement();
    // Every handler reads at least its first symbol; should one not, the
    // loop must still move on.
    if (ix == before && Sy == beforeSy && Sy != syEOF) NextSym();
  }
  if (fAhead) {
    AheadFound = fAhead->Found();
    AheadAdopted = fAhead->Adopted();
  }
  fAhead.reset();
  if (!TerminateFlag) CheckScriptEnd();
}

// ---- helpers ---------------------------------------------------------------------------------

std::int32_t TIbParser::TextNeededFrom(std::int32_t aFrom) { return fAhead ? fAhead->NeededFrom(aFrom) : aFrom; }

void TIbParser::SkipTerminator() {
  if (Sy == syTerminator) NextSym();
}

void TIbParser::SkipToTerminator() { SkipTo({syTerminator, syEOF}); }

void TIbParser::Report(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                       const std::string& aOwnName) {
  if (fPendingReport.Waiting) {
    if (!fPendingReport.Set) fPendingReport = {true, true, aTyp, aObjName, aOwnName, aObjType, aOperation};
    return;
  }
  AddStatement(aTyp, aObjName, aObjType, aOperation, aOwnName, fStatement);
}

void TIbParser::SkipRoutineText() {
  // While ";" is the terminator, the ";" inside a body arrive as terminators:
  // once AS has opened the body, only a terminator after the END that closes
  // its block ends the statement. Any other terminator cannot stand inside
  // a body and ends it where it is.
  const bool semicolonTerm = TermStr() == ";";
  int parens = 0, blocks = 0;
  bool inBody = false, blockClosed = false;
  while (Sy != syEOF) {
    if (Sy == syTerminator) {
      if (!semicolonTerm || (blocks == 0 && (!inBody || blockClosed))) break;
    } else if (Sy == syLParen) {
      ++parens;
    } else if (Sy == syRParen) {
      if (parens > 0) --parens;
    } else if (Sy == syAs) {
      if (parens == 0 && blocks == 0) inBody = true;
    } else if (Sy == syBegin) {
      ++blocks;
    } else if (Sy == syEnd) {
      if (blocks > 0 && --blocks == 0) blockClosed = true;
    } else if (blocks > 0 && IsSymOrWord(syCase, "CASE")) {
      ++blocks;  // CASE ... END inside a block
    }
    NextSym();
  }
}

// The base reading of a body: its text up to the terminator, outside
// comments and quoted strings. TIbExParser reads bodies by their grammar.
void TIbParser::ReadBody(TDbObj* aObj, std::int32_t /*aStart*/) {
  const std::int32_t start = ix;
  const std::string term = TermStr();
  const std::int32_t termLen = TermStrLen();
  enum class State { Code, Block, LineComment, Quoted } state = State::Code;
  char32_t quote = 0;
  std::int32_t end = -1;
  NextCh();
  while (!AtEnd()) {
    switch (state) {
      case State::Code:
        if (ch == '/' && PeekCh() == '*') {
          state = State::Block;
          NextCh();
        } else if (ch == '-' && PeekCh() == '-') {
          state = State::LineComment;
          NextCh();
        } else if (ch == '\'' || ch == '"') {
          state = State::Quoted;
          quote = ch;
        } else if (termLen > 0 && CopyText(ix - 1, termLen) == term) {
          end = ix - 1;
        }
        break;
      case State::Block:
        if (ch == '*' && PeekCh() == '/') {
          state = State::Code;
          NextCh();
        }
        break;
      case State::LineComment:
        if (ch == '\n' || ch == '\r') state = State::Code;
        break;
      case State::Quoted:
        if (ch == quote) state = State::Code;
        break;
    }
    if (end >= 0) break;
    NextCh();
  }
  // Without its terminator the body runs to the end of the text: the script was cut.
  StatementOpen = end < 0;
  if (end < 0) end = CurCharPos();
  // The reader is left on the terminator's last character.
  for (std::int32_t i = 1; i < termLen && end >= 0 && !AtEnd(); ++i) NextCh();
  if (aObj) aObj->SetBody(Trim(CopyText(start, end - start)));
}

// ---- dispatcher ------------------------------------------------------------------------------

void TIbParser::ParseStatement() {
  switch (Sy) {
    case syIdent:
      if (IsWord("CONNECT")) {
        NextSym();
        if (IsSymOrWord(syDatabase, "DATABASE")) NextSym();
        ParseDatabaseDecl(false);
      } else if (IsWord("RECONNECT")) {
        NextSym();
        Report(TStatType::stReconnect, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
        Accept(syTerminator);
      } else if (IsWord("DESCRIBE")) {
        ParseDescribe();
        Accept(syTerminator);
      } else if (IsWord("COMMENT")) {
        ParseComment();
        Accept(syTerminator);
      } else if (IsWord("REINSERT")) {
        SkipToTerminator();
        Accept(syTerminator);
      } else if (IsWord("INPUT")) {
        ParseInput();
      } else {
        ErrMsg("Unknown statement: " + SymbolText());
        NextSym();
      }
      return;
    case syDescribe:
      ParseDescribe();
      Accept(syTerminator);
      return;
    case syAlter:
      ParseAlter();
      return;
    case syCommit:
      NextSym();
      // WORK is a plain word where the version does not reserve it.
      if (IsSymOrWord(syWork, "WORK")) NextSym();
      Check(syTerminator);
      NextSym();
      return;
    case syCreate:
    case syRecreate:
      ParseCreate();
      return;
    case syDeclare:
      NextSym();
      if (Sy == syFilter) {
        // A BLOB filter is no object of the model; the statement is passed on.
        NextCheck(syIdent);
        const std::string name = Ident;
        SkipToTerminator();
        Report(TStatType::stStatement, name, TDbObject::dboUnknown, TDbOperation::odbCreate);
        SkipTerminator();
        return;
      }
      Check(syExternal);
      NextCheck(syFunction);
      ParseExternalFunction();
      return;
    case syDelete: {
      NextCheck(syFrom);
      NextCheck(syIdent);
      const std::string table = Ident;
      SkipToTerminator();
      Report(TStatType::stDelete, table, TDbObject::dboTable, TDbOperation::odbDelete);
      SkipTerminator();
      return;
    }
    case syDrop:
      ParseDrop();
      return;
    case syExecute:
      NextSym();
      if (IsWord("BLOCK")) {
        ParseExecuteBlock();
      } else if (IsWord("STATEMENT") || IsSymOrWord(syProcedure, "PROCEDURE")) {
        SkipToTerminator();
        SkipTerminator();
      }
      return;
    case syGrant:
      ParseGrant();
      return;
    case syInsert: {
      NextCheck(syInto);
      NextCheck(syIdent);
      const std::string table = Ident;
      SkipToTerminator();
      Report(TStatType::stInsert, table, TDbObject::dboTable, TDbOperation::odbInsert);
      SkipTerminator();
      return;
    }
    case syRevoke:
      ParseRevoke();
      return;
    case sySelect:
    case syWith:
      SkipToTerminator();
      Report(TStatType::stSelect, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
      SkipTerminator();
      return;
    case sySet:
      ParseSetStatement();
      return;
    case syUpdate: {
      NextCheck(syIdent);
      const std::string table = Ident;
      SkipToTerminator();
      Report(TStatType::stUpdate, table, TDbObject::dboTable, TDbOperation::odbUpdate);
      SkipTerminator();
      return;
    }
    case syTerminator:
      NextSym();
      return;
    default:
      ErrMsg("Missing/unknown: DDL-statement: " + SymbolName(Sy));
      NextSym();
      return;
  }
}

void TIbParser::ParseCreate() {
  fRecreate = Sy == syRecreate;
  NextSym();
  if (Sy == syTable || Sy == syGlobal || Sy == syEOF || Sy == syFloatValue || Sy == syStringValue) {
    const bool global = Sy == syGlobal;
    if (global) {
      NextSym();
      if (!IsSymOrWord(syTemporary, "TEMPORARY")) ErrMsg("Must be: TEMPORARY");
      NextCheck(syTable);
    }
    ParseCreateTable(global);
  } else if (Sy == syAsc || Sy == syDesc || Sy == syIndex || Sy == syUnique || IsWord("ASC") ||
             IsWord("ASCENDING") || IsWord("DESC") || IsWord("DESCENDING")) {
    ParseCreateIndex();
  } else if (Sy == syProcedure) {
    ParseProcedure(false);
  } else if (Sy == syTrigger) {
    ParseTrigger(false);
  } else if (Sy == syView) {
    ParseCreateView();
  } else if (IsWord("PACKAGE")) {
    ParsePackage();
  } else if (IsSymOrWord(syRole, "ROLE")) {
    ParseCreateRole();
    Accept(syTerminator);
  } else if (Sy == syOr) {
    NextCheck(syAlter);
    NextSym();
    if (Sy == syProcedure) {
      ParseProcedure(false);
    } else if (Sy == syFunction) {
      ParseProcedure(true);
    } else if (Sy == syTrigger) {
      ParseTrigger(true);
    } else if (Sy == syView) {
      ParseCreateView();
    } else if (IsWord("PACKAGE") && IsFB3or4()) {
      ParsePackage();
    } else if (Sy == syException || (IsWord("EXCEPTION") && IsFB3or4())) {
      // Firebird 2 creates or changes an exception in one statement.
      ParseAlterException();
    } else if (IsWord("USER") || Sy == syUser) {
      SkipUncompared(TDbOperation::odbCreate);
    } else {
      ErrMsg("Unknown ALTER-statement");
      NextSym();
    }
  } else if (IsSymOrWord(syGenerator, "GENERATOR") || IsWord("SEQUENCE")) {
    ParseCreateGenerator();
    SkipTerminator();
  } else if (IsSymOrWord(syDomain, "DOMAIN")) {
    ParseCreateDomain();
  } else if (Sy == syFunction && IsFB3or4()) {
    ParseProcedure(true);
    SkipTerminator();
  } else if (IsSymOrWord(syDatabase, "DATABASE")) {
    NextSym();
    ParseDatabaseDecl(true);
  } else if (Sy == syException || (IsWord("EXCEPTION") && IsFB3or4())) {
    NextSym();
    ParseCreateException(nullptr);
  } else if (IsWord("GLOBAL") && IsFB20to4()) {
    NextSym();
    if (!IsWord("TEMPORARY")) ErrMsg("TEMPORARY expected, but " + AnsiUpperCase(Ident) + " found.");
    NextCheck(syTable);
    ParseCreateTable(true);
  } else if (IsWord("COLLATION") && IsAboveFB20()) {
    ParseCreateCollation();
  } else if (IsWord("SHADOW") || IsWord("USER") || Sy == syUser) {
    SkipUncompared(TDbOperation::odbCreate);
  } else {
    ErrMsg("Unknown CREATE-statement");
  }
}

void TIbParser::ParseAlter() {
  NextSym();
  if (Sy == syTable) {
    ParseAlterTable();
  } else if (Sy == syProcedure) {
    ParseProcedure(false);
  } else if (Sy == syFunction) {
    ParseProcedure(true);
  } else if (IsWord("PACKAGE")) {
    ParsePackage();
  } else if (Sy == syIndex) {
    ParseAlterIndex();
  } else if (Sy == syTrigger) {
    ParseTrigger(true);
  } else if (IsSymOrWord(syDomain, "DOMAIN")) {
    ParseAlterDomain();
  } else if (IsWord("SEQUENCE")) {
    ParseAlterSequence();
  } else if (Sy == syException || (IsWord("EXCEPTION") && IsFB3or4())) {
    ParseAlterException();
  } else if (IsFB4() && IsWord("SESSION")) {
    NextSym();
    MustBe("RESET");
    NextSym();
  } else if (Sy == syView) {
    // ALTER VIEW replaces the view as CREATE OR ALTER VIEW does.
    ParseCreateView();
  } else if (IsSymOrWord(syDatabase, "DATABASE") || IsSymOrWord(syChar, "CHARACTER") || IsWord("USER") ||
             Sy == syUser) {
    SkipUncompared(TDbOperation::odbAlter);
  } else {
    ErrMsg("Unknown ALTER statement.");
  }
}

// Statements the model holds nothing of (database files and options, a
// character set's default collation, shadows, users): accepted, reported as
// statements, and named in a warning, since a comparison does not cover them.
void TIbParser::SkipUncompared(TDbOperation aOperation) {
  // The warning names the statement by its verb and first two words.
  std::string head = aOperation == TDbOperation::odbAlter  ? "ALTER"
                     : aOperation == TDbOperation::odbDrop ? "DROP"
                                                           : "CREATE";
  for (int words = 0; words < 2 && Sy != syTerminator && Sy != syEOF; ++words) {
    head += ' ' + AnsiUpperCase(Trim(CopyText(SyBegPos, CurCharPos() - SyBegPos)));
    NextSym();
  }
  SkipToTerminator();
  WrnMsg("Not compared: " + head);
  Report(TStatType::stStatement, "", TDbObject::dboUnknown, aOperation);
  SkipTerminator();
}

}  // namespace qor
