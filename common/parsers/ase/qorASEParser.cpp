// The Sybase ASE parser: construction, the scanner rules of its Transact-SQL
// (go lines, brackets, #temporary names, N'' strings, binary and money
// literals, the operators written with blanks inside, labels, nested
// comments) and the readers of dotted names.
#include "parsers/ase/qorASEParser.h"

#include "model/dialects/qorDialect.h"
#include "model/objects/qorCompObj.h"

namespace qor {

TASEParser::TASEParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  SetDatabaseType(TDatabaseType::dbSybaseASE);
  SetTermStr("\r\nGO");
  RegisterResWords();
  NestedComments = true;
  // Temporary tables (#t, ##t) and variables (@v) are names.
  IdentCharSet.set('#');
  IdentCharSet.set('@');
}

TASEParser::~TASEParser() = default;

void TASEParser::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : ASEResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

std::string TASEParser::QuoteIdent(const std::string& aIdent) { return DialectTraits(DatabaseType()).Quote(aIdent, {}, 3); }

std::string TASEParser::GenTerm() { return std::string(DialectTraits(DatabaseType()).Terminator); }

bool TASEParser::CaseSensitiveIdentifiers() const {
  return Objs && Objs->ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers;
}

std::string TASEParser::NameCase(const std::string& aName) const {
  return CaseSensitiveIdentifiers() ? aName : AnsiUpperCase(aName);
}

// ---- scanner ----------------------------------------------------------------------------

bool TASEParser::GoLineAt(std::int32_t aPos) const {
  if (aPos < 1 || aPos + 3 > BufLength()) return false;
  const TTextView buf = Buffer();
  const auto at = [&](std::int32_t p) { return buf[static_cast<std::size_t>(p - 1)]; };
  if (at(aPos) != '\r' || at(aPos + 1) != '\n' || UpperAscii(at(aPos + 2)) != 'G' || UpperAscii(at(aPos + 3)) != 'O')
    return false;
  // GO stands alone: a column GOODS or the word GOTO at the start of a line
  // is one name, as isql reads it.
  if (aPos + 4 > BufLength()) return true;
  const char32_t after = at(aPos + 4);
  return !IsIdentChar(after) && after < 128;
}

void TASEParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  fAfterScanDone = false;
  if (AtEnd()) {
    TCustomSQLParser::ScanSymbol();
    return;
  }
  if ((ch == 'G' || ch == 'g') && GoLineAt(ix - 3)) {
    Sy = syTerminator;
    NextCh();
    NextCh();
    // "go 5" runs the batch five times: the count belongs to the go line.
    std::int32_t p = ix - 2;  // 0-based index of ch
    const TTextView buf = Buffer();
    while (p < BufLength() && (buf[static_cast<std::size_t>(p)] == ' ' || buf[static_cast<std::size_t>(p)] == '\t')) ++p;
    if (p < BufLength() && IsDigit(buf[static_cast<std::size_t>(p)])) {
      while (ix - 2 < p) NextCh();
      while (IsDigit(ch)) NextCh();
    }
    fAfterScanDone = true;
    return;
  }
  auto skipBlanksAfter = [this] {
    while (IsBlank(PeekCh())) NextCh();
  };
  switch (ch) {
    case '!': {
      skipBlanksAfter();
      const char32_t next = PeekCh();
      if (next == '=' || next == '<' || next == '>') {
        Sy = next == '=' ? syNotEqual : next == '<' ? syNotLess : syNotGreater;
        NextCh();
      } else {
        std::string c;
        AppendUtf8(c, next);
        ErrMsg("Invalid char in source text: \"" + c + "\".");
      }
      NextCh();
      return;
    }
    case '*':
      skipBlanksAfter();
      if (PeekCh() == '=') {
        Sy = syStarEqual;
        NextCh();
      } else {
        Sy = syStar;
      }
      NextCh();
      return;
    case '=':
      skipBlanksAfter();
      if (PeekCh() == '*') {
        Sy = syEqualStar;
        NextCh();
      } else if (PeekCh() == '=') {
        Sy = syDoubleEqual;
        NextCh();
      } else {
        Sy = syEqual;
      }
      NextCh();
      return;
    case '#': {
      // #t and ##t: names of temporary tables, kept as written.
      const bool two = PeekCh() == '#';
      if (IsAsciiLetter(two ? PeekCh2() : PeekCh())) {
        NextCh();
        if (two) NextCh();
        ReadIdent();
        Ident = (two ? "##" : "#") + Ident;
        Sy = syIdent;
        AfterScan();
        return;
      }
      break;
    }
    case '\'':
      UnicodeStr = false;
      break;
    case '0':
      if (PeekCh() == 'x' || PeekCh() == 'X') {
        // A binary literal: its bytes, two hexadecimal digits to a byte.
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
        AfterScan();
        return;
      }
      break;
    case ':':
      if (PeekCh() == ':') {
        Sy = syDoubleColon;
        NextCh();
        NextCh();
        return;
      }
      break;
    case '[': {
      // The name as written, blanks kept.
      Ident.clear();
      NextCh();
      bool closed = false;
      while (!AtEnd()) {
        if (ch == ']') {
          closed = true;
          break;
        }
        AppendUtf8(Ident, ch);
        NextCh();
      }
      if (!closed)
        ErrMsg("Unterminated bracket Identifier");
      else
        NextCh();
      // Folded as a plain name is: [a] and a name the same column.
      Ident = NameCase(Ident);
      Sy = syIdent;
      AfterScan();
      return;
    }
    case '^': Sy = syCaret; NextCh(); return;
    case '~': Sy = syTilde; NextCh(); return;
    case '{': Sy = syLBrace; NextCh(); return;
    case '}': Sy = syRBrace; NextCh(); return;
    case '|':
      if (PeekCh() != '|') {
        Sy = syBar;
        NextCh();
        return;
      }
      break;
    default:
      if (IsAsciiLetter(ch) || ch == '@' || ch == '$' || ch == '_') {
        if ((ch == 'N' || ch == 'n') && PeekCh() == '\'') {
          NextCh();
          StrQuoteCh = ch;
          Sy = syStringValue;
          UnicodeStr = true;
          StrVal = ReadString();
          AfterScan();
          return;
        }
        if (ch == '$' && IsDigit(PeekCh())) {
          // A money literal: the number without its currency sign.
          NextCh();
          IntVal = ReadNumber();
          AfterScan();
          return;
        }
        Sy = syIdent;
        ReadIdent();
        Sy = FindResWord();
        if (Sy == syIdent) Ident = NameCase(Ident);
        AfterScan();
        return;
      }
      break;
  }
  TCustomSQLParser::ScanSymbol();
  AfterScan();
}

void TASEParser::AfterScan() {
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
      Sy = syLabel;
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
  if (Sy == syEnd) {
    skipGap();
    if (AnsiUpperCase(CopyText(ix - 1, 12)) == "CONVERSATION") {
      const std::string after = CopyText(ix + 11, 1);
      if (after.empty() || !IsIdentChar(static_cast<unsigned char>(after.front()))) {
        Sy = syEndConversation;
        for (int i = 0; i < 12; ++i) NextCh();
      }
    }
  }
}

std::string TASEParser::ReadString() {
  const char32_t quote = ch;
  const std::int32_t from = ix - 1, line = Line, pos = ChPos - 1;
  std::string value = TCustomSQLParser::ReadString();
  if (AtEnd() && (BufLength() == from || Buffer()[static_cast<std::size_t>(BufLength() - 1)] != quote)) {
    std::string q;
    AppendUtf8(q, quote);
    ErrMsg("Unterminated string: the quote " + q + " at line " + IntToStr(line) + ", position " + IntToStr(pos) +
           " is never closed");
    StatementOpen = false;
  }
  return value;
}

// ---- names --------------------------------------------------------------------------------

std::string TASEParser::ReadNamePart() {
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

void TASEParser::ReadQualifiedName(TDbObject aKind) {
  IdentRplName.clear();
  IdentDb_Name.clear();
  IdentUsrName.clear();
  IdentFldName.clear();
  IdentObjName = ReadNamePart();
  if (Sy == syPeriod) {
    IdentUsrName = IdentObjName;
    NextSym();
    IdentObjName = ReadNamePart();
    if (Sy == syPeriod) {
      IdentDb_Name = IdentUsrName;
      IdentUsrName = IdentObjName;
      NextSym();
      IdentObjName = ReadNamePart();
      if (Sy == syPeriod) {
        IdentRplName = IdentDb_Name;
        IdentDb_Name = IdentUsrName;
        IdentUsrName = IdentObjName;
        NextSym();
        IdentObjName = ReadNamePart();
      }
    }
  }
  if (aKind == TDbObject::dboIndex || aKind == TDbObject::dboField) {
    if (Sy == syPeriod) {
      NextSym();
      IdentFldName = ReadNamePart();
    } else {
      IdentFldName = IdentObjName;
      IdentObjName = IdentUsrName;
      IdentUsrName = IdentDb_Name;
      IdentDb_Name = IdentRplName;
      IdentRplName.clear();
    }
  }
  for (std::string* part : {&IdentRplName, &IdentDb_Name, &IdentUsrName, &IdentObjName, &IdentFldName})
    *part = NameCase(*part);
}

void TASEParser::ReadThreePartName(std::string& aDb, std::string& aOwner, std::string& aName) {
  aName = Ident;
  NextSym();
  if (Sy == syPeriod) {
    aOwner = aName;
    NextSym();
    if (Sy == syIdent) {
      aName = Ident;
      NextSym();
    } else if (Sy == syStar) {
      aName.assign(1, '*');
      NextSym();
    } else {
      Check(syPeriod);
      aName.clear();
    }
    if (Sy == syPeriod) {
      aDb = aOwner;
      aOwner = aName;
      NextSym();
      aName = Ident;
      NextSym();
    }
  }
  aDb = NameCase(aDb);
  aOwner = NameCase(aOwner);
  aName = NameCase(aName);
}

void TASEParser::ReadSimpleName(std::string& aName) {
  aName = Ident;
  NextSym();
  for (int i = 0; i < 2 && Sy == syPeriod; ++i) {
    NextSym();
    aName = Ident;
    NextSym();
  }
  aName = NameCase(aName);
}

void TASEParser::ReadObjName(TDbObj* aObj) {
  std::string name;
  ReadSimpleName(name);
  aObj->SetObjName(name);
}

}  // namespace qor
