// The Transact-SQL reader's shared scanner rules, name readers and the
// statement driver's common steps (the report's fields, COMMIT's and
// ROLLBACK's transaction word, SET's isolation level), built for MS SQL Server and for Sybase ASE
// (the explicit instantiations at the end: the readers are compiled once,
// here, for each dialect).
#include "parsers/tsql/qorTSQLParser.h"

#include "model/dialects/qorDialect.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

template <class TDialect>
void TTSQLParser<TDialect>::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : TDialect::ResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

template <class TDialect>
std::string TTSQLParser<TDialect>::QuoteIdent(const std::string& aIdent) {
  return DialectTraits(DatabaseType()).Quote(aIdent, {}, 3);
}

template <class TDialect>
std::string TTSQLParser<TDialect>::GenTerm() {
  return std::string(DialectTraits(DatabaseType()).Terminator);
}

template <class TDialect>
void TTSQLParser<TDialect>::ErrMsg(const std::string& msg) {
  if (ParsedObj)
    ObjectErrMsg(ParsedObj, msg, true);
  else
    TCustomSQLParser::ErrMsg(msg);
}

template <class TDialect>
void TTSQLParser<TDialect>::InitTSQLParser(TDatabaseType aType) {
  SetDatabaseType(aType);
  SetTermStr("\r\nGO");
  RegisterResWords();
  NestedComments = true;
}

// ---- scanner ----------------------------------------------------------------------------

template <class TDialect>
bool TTSQLParser<TDialect>::ScanSharedSymbol() {
  if (ScanOpening()) return true;
  switch (ch) {
    case '!':
      ScanBang();
      return true;
    case '*':
    case '=':
      ScanStarOrEqual();
      return true;
    case '\'':
      UnicodeStr = false;
      return false;
    case '0':
      if (!ScanBinaryLiteral()) return false;
      if constexpr (TDialect::kReading.AfterScanBinary) AfterScan();
      return true;
    case ':':
      if (PeekCh() != ':') return false;
      Sy = TDialect::syDoubleColon;
      NextCh();
      NextCh();
      if constexpr (TDialect::kReading.AfterScanDoubleColon) AfterScan();
      return true;
    default:
      // Only a letter, @, $ or _ begins a word: no character the dialects
      // scan themselves.
      return ScanWord();
  }
}

template <class TDialect>
bool TTSQLParser<TDialect>::GoLineAt(std::int32_t aPos) const {
  if (aPos < 1 || aPos + 3 > BufLength()) return false;
  const TTextView buf = Buffer();
  const auto at = [&](std::int32_t p) { return buf[static_cast<std::size_t>(p - 1)]; };
  if (at(aPos) != '\r' || at(aPos + 1) != '\n' || UpperAscii(at(aPos + 2)) != 'G' || UpperAscii(at(aPos + 3)) != 'O')
    return false;
  // GO stands alone: a column GOODS, GOTO or GO_BACK at the start of a line
  // is one name, as isql reads it. Letters beyond ASCII continue a name as
  // well.
  if (aPos + 4 > BufLength()) return true;
  const char32_t after = at(aPos + 4);
  return !IsIdentChar(after) && after < 128;
}

template <class TDialect>
bool TTSQLParser<TDialect>::ScanOpening() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  fAfterScanDone = false;
  if (AtEnd()) {
    TCustomSQLParser::ScanSymbol();
    return true;
  }
  return ScanGoLine();
}

template <class TDialect>
void TTSQLParser<TDialect>::ScanBang() {
  SkipBlanksAfter();
  const char32_t next = PeekCh();
  if (next == '=' || next == '<' || next == '>') {
    Sy = next == '=' ? syNotEqual : next == '<' ? TDialect::syNotLess : TDialect::syNotGreater;
    NextCh();
  } else if constexpr (TDialect::kReading.BangNamesNextChar) {
    std::string c;
    AppendUtf8(c, next);
    ErrMsg("Invalid char in source text: \"" + c + "\".");
  } else {
    ErrMsg("Invalid char in source text: \"!\".");
  }
  NextCh();
}

template <class TDialect>
bool TTSQLParser<TDialect>::ScanGoLine() {
  if (!((ch == 'G' || ch == 'g') && GoLineAt(ix - 3))) return false;
  Sy = syTerminator;
  NextCh();
  NextCh();
  // "GO 5" runs the batch five times: the count belongs to the GO line.
  std::int32_t p = ix - 2;  // 0-based index of ch
  const TTextView buf = Buffer();
  while (p < BufLength() && (buf[static_cast<std::size_t>(p)] == ' ' || buf[static_cast<std::size_t>(p)] == '\t')) ++p;
  if (p < BufLength() && IsDigit(buf[static_cast<std::size_t>(p)])) {
    while (ix - 2 < p) NextCh();
    while (IsDigit(ch)) NextCh();
  }
  fAfterScanDone = true;
  return true;
}

template <class TDialect>
bool TTSQLParser<TDialect>::ScanBinaryLiteral() {
  if (!(ch == '0' && UpperAscii(PeekCh()) == 'X')) return false;
  Sy = syStringValue;
  NextCh();
  NextCh();
  std::string digits;
  while (IsHexDigit(ch)) {
    AppendUtf8(digits, ch | 0x20);
    NextCh();
  }
  if (digits.size() % 2) digits.insert(digits.begin(), '0');
  StrVal.clear();
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    StrVal.push_back(static_cast<char>(HexValue(static_cast<unsigned char>(digits[i])) * 16 +
                                       HexValue(static_cast<unsigned char>(digits[i + 1]))));
  return true;
}

template <class TDialect>
void TTSQLParser<TDialect>::ScanStarOrEqual() {
  const bool star = ch == '*';
  SkipBlanksAfter();
  if (star) {
    if (PeekCh() == '=') {
      Sy = TDialect::syStarEqual;
      NextCh();
    } else {
      Sy = syStar;
    }
  } else if (PeekCh() == '*') {
    Sy = TDialect::syEqualStar;
    NextCh();
  } else if (PeekCh() == '=') {
    Sy = syDoubleEqual;
    NextCh();
  } else {
    Sy = syEqual;
  }
  NextCh();
}

template <class TDialect>
bool TTSQLParser<TDialect>::ScanWord() {
  if (!(IsAsciiLetter(ch) || ch == '@' || ch == '$' || ch == '_')) return false;
  if ((ch == 'N' || ch == 'n') && PeekCh() == '\'') {
    NextCh();
    StrQuoteCh = ch;
    Sy = syStringValue;
    UnicodeStr = true;
    StrVal = ReadString();
    AfterScan();
    return true;
  }
  if (ch == '$' && IsDigit(PeekCh())) {
    // A money literal: the number without its currency sign.
    NextCh();
    IntVal = ReadNumber();
    AfterScan();
    return true;
  }
  Sy = syIdent;
  ReadIdent();
  Sy = FindResWord();
  if (Sy == syIdent) Ident = Self().NameCase(Ident);
  AfterScan();
  return true;
}

template <class TDialect>
void TTSQLParser<TDialect>::AfterScan() {
  if (fAfterScanDone) return;
  fAfterScanDone = true;
  auto skipGap = [this] {
    while (SkipComment()) {
    }
  };
  if (Sy == syIdent) {
    skipGap();
    if (ch == ':' && PeekCh() != ':') {
      // A statement label "name:".
      Sy = TDialect::syLabel;
      NextCh();
      return;
    }
  }
  if (Sy == syIdent && Ident.size() == 2 && UpperAscii(static_cast<unsigned char>(Ident[0])) == 'G' &&
      UpperAscii(static_cast<unsigned char>(Ident[1])) == 'O')
    Sy = syTerminator;
  if (fQuotedIdent && Sy == syStringValue && StrQuoteCh == '"') {
    Ident = StrVal;
    Sy = syIdent;
  }
  if (Sy == TDialect::syEnd) {
    skipGap();
    if (AnsiUpperCase(CopyText(ix - 1, 12)) == "CONVERSATION") {
      const std::string after = CopyText(ix + 11, 1);
      if (after.empty() || !IsIdentChar(static_cast<unsigned char>(after.front()))) {
        Sy = TDialect::syEndConversation;
        for (int i = 0; i < 12; ++i) NextCh();
      }
    }
  }
}

// ---- names --------------------------------------------------------------------------------

template <class TDialect>
std::string TTSQLParser<TDialect>::ReadNamePart(bool aAfterDot) {
  if constexpr (TDialect::kReading.WordsAfterDot) {
    // After a dot any word is a name: dbo.Load, sys.objects.
    if (aAfterDot && Sy >= syFirstResWord && !Ident.empty() && IsIdentChar(static_cast<unsigned char>(Ident[0]))) {
      std::string part = Self().NameCase(Ident);
      NextSym();
      return part;
    }
  }
  if (Sy == syIdent) {
    std::string part = Ident;
    NextSym();
    return part;
  }
  if (Sy == syStar) {
    NextSym();
    return "*";
  }
  if (Sy == syLess) {
    // A template placeholder <name, type, default> stands for one part.
    const std::int32_t start = SyBegPos;
    NextSym();
    while (Sy != syGreater && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) NextSym();
    Check(syGreater);
    NextSym();
    return TextFrom(start);
  }
  // db..t: the empty owner between two dots.
  Check(syPeriod);
  return {};
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadObjName(TDbObject aKind, bool aDefaultOwner) {
  IdentRplName.clear();
  IdentDb_Name.clear();
  IdentUsrName.clear();
  IdentFldName.clear();
  IdentObjName = ReadNamePart();
  if (Sy == syPeriod) {
    IdentUsrName = IdentObjName;
    NextSym();
    IdentObjName = ReadNamePart(true);
    if (Sy == syPeriod) {
      IdentDb_Name = IdentUsrName;
      IdentUsrName = IdentObjName;
      NextSym();
      IdentObjName = ReadNamePart(true);
      if (Sy == syPeriod) {
        IdentRplName = IdentDb_Name;
        IdentDb_Name = IdentUsrName;
        IdentUsrName = IdentObjName;
        NextSym();
        IdentObjName = ReadNamePart(true);
      }
    }
  }
  if (aKind == TDbObject::dboIndex || aKind == TDbObject::dboField) {
    if (Sy == syPeriod) {
      NextSym();
      IdentFldName = ReadNamePart(true);
    } else {
      IdentFldName = IdentObjName;
      IdentObjName = IdentUsrName;
      IdentUsrName = IdentDb_Name;
      IdentDb_Name = IdentRplName;
      IdentRplName.clear();
    }
  }
  if (IdentUsrName.empty() && aDefaultOwner) IdentUsrName = std::string(DialectTraits(DatabaseType()).DefaultSchema);
  if (TDialect::kReading.FoldNamesOnlyWithModel && !Objs) return;
  for (std::string* part : {&IdentRplName, &IdentDb_Name, &IdentUsrName, &IdentObjName, &IdentFldName})
    *part = Self().NameCase(*part);
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadThreePartName(std::string& aFirst, std::string& aSecond, std::string& aLast) {
  if constexpr (TDialect::kReading.ThreePartClears) {
    aFirst.clear();
    aSecond.clear();
  }
  aLast = Ident;
  NextSym();
  if (Sy == syPeriod) {
    aSecond = aLast;
    NextSym();
    if (Sy == syIdent) {
      aLast = Ident;
      NextSym();
    } else if (Sy == syStar) {
      aLast.assign(1, '*');
      NextSym();
    } else {
      Check(syPeriod);
      aLast.clear();
    }
    if (Sy == syPeriod) {
      aFirst = aSecond;
      aSecond = aLast;
      NextSym();
      aLast = Ident;
      NextSym();
    }
  }
  aFirst = Self().NameCase(aFirst);
  aSecond = Self().NameCase(aSecond);
  aLast = Self().NameCase(aLast);
}

template <class TDialect>
std::string TTSQLParser<TDialect>::ReadUnqualifiedName() {
  std::string name = Ident;
  NextSym();
  for (int i = 0; i < 2 && Sy == syPeriod; ++i) {
    NextSym();
    name = Ident;
    NextSym();
  }
  return Self().NameCase(name);
}

template <class TDialect>
void TTSQLParser<TDialect>::ClearStatementFields() {
  stType = TStatType::stStatement;
  stObjName.clear();
  stDbObj = TDbObject::dboUnknown;
  stDbOper = TDbOperation::odbUnknown;
  stOwnName.clear();
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadTransactionWord() {
  NextSym();
  if (IsWord("WORK")) {
    NextSym();
  } else if (Sy == TDialect::syTran) {
    NextSym();
    if (Sy == syIdent) NextSym();
  }
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadIsolationLevel() {
  NextSym();
  MustBe("ISOLATION");
  NextSym();
  MustBe("LEVEL");
  NextSym();
  if (Sy == TDialect::syRead) {
    NextSym();
    if (!IsWord("UNCOMMITTED")) MustBe("COMMITTED");
    NextSym();
  } else if (IsWord("REPEATABLE")) {
    if constexpr (TDialect::kReading.IsolationLevelNumbers)
      NextCheck(TDialect::syRead);
    else
      NextSym();
    NextSym();
  } else if (IsWord("SERIALIZABLE") || (TDialect::kReading.IsolationLevelNumbers && Sy == syIntegerValue)) {
    NextSym();
  } else {
    ErrMsg("Unknown transaction isolation level");
    if (!TDialect::kReading.UnknownLevelKeepsEnd || (Sy != syTerminator && Sy != syEOF)) NextSym();
  }
}

// ---- statements -------------------------------------------------------------------------

template <class TDialect>
void TTSQLParser<TDialect>::ParseCreateIndexAtWord() {
  if (Sy == TDialect::syIndex) {
    Self().ParseCreateIndex(false, false);
    return;
  }
  const bool clustered = Sy == TDialect::syClustered;
  NextCheck(TDialect::syIndex);
  Self().ParseCreateIndex(false, clustered);
}

template <class TDialect>
bool TTSQLParser<TDialect>::ReadDropKind(TDbObject& aKind) const {
  switch (Sy) {
    case TDialect::syDatabase: aKind = TDbObject::dboDatabase; return true;
    case TDialect::syProc: case TDialect::syFunction: aKind = TDbObject::dboProcedure; return true;
    case TDialect::syTable: aKind = TDbObject::dboTable; return true;
    case TDialect::syView: aKind = TDbObject::dboView; return true;
    case TDialect::syTrigger: aKind = TDbObject::dboTrigger; return true;
    case TDialect::syDefault: aKind = TDbObject::dboDefault; return true;
    case TDialect::syRule: aKind = TDbObject::dboRule; return true;
    case TDialect::syIndex: aKind = TDbObject::dboIndex; return true;
    case TDialect::syUser: return true;
    default: return false;
  }
}

template <class TDialect>
bool TTSQLParser<TDialect>::IsCutStatementWord() {
  if (Sy != syIdent || Ident.empty() || Ident.front() == '@' || Ident.front() == '#') return false;
  static constexpr std::string_view kWords[] = {"ALTER",  "BEGIN",    "COMMIT", "CREATE", "DECLARE", "DELETE",
                                                "DENY",   "DROP",     "EXECUTE", "GRANT", "INSERT",  "PRINT",
                                                "REVOKE", "SELECT",   "SET",    "TRUNCATE", "UPDATE", "USE"};
  const std::string word = AnsiUpperCase(Ident);
  bool prefix = false;
  for (std::string_view w : kWords) prefix = prefix || (word.size() < w.size() && w.starts_with(word));
  if (!prefix) return false;
  TParseContext saved(this);
  NextSym();
  const bool alone = Sy == syEOF || Sy == syTerminator;
  saved.GotoContext();
  return alone;
}

template class TTSQLParser<TMSSQLParser>;
template class TTSQLParser<TASEParser>;

}  // namespace qor
