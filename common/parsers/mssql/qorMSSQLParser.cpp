// The MS SQL Server parser: construction, the scanner rules of T-SQL (GO
// lines, brackets, N'' strings, binary and money literals, compound
// operators, nested comments) and the readers of dotted names.
#include "parsers/mssql/qorMSSQLParser.h"

#include "model/objects/qorCompObj.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

char32_t Upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

TMSSQLParser::TMSSQLParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  SetDatabaseType(TDatabaseType::dbMSSQL);
  SetTermStr("\r\nGO");
  RegisterResWords();
  NestedComments = true;
}

TMSSQLParser::~TMSSQLParser() = default;

void TMSSQLParser::InitResWords() {
  TCustomParser::InitResWords();
  for (const TResWordSymb& w : MSSQLResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
}

std::string TMSSQLParser::QuoteIdent(const std::string& aIdent) {
  return DialectTraits(DatabaseType()).Quote(aIdent, {}, 3);
}

std::string TMSSQLParser::GenTerm() { return std::string(DialectTraits(DatabaseType()).Terminator); }

// ---- names in the model's case -----------------------------------------------------

bool TMSSQLParser::CaseSensitiveIdentifiers() const {
  return Objs && Objs->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers;
}

std::string TMSSQLParser::NameCase(const std::string& aName) const {
  return DialectTraits(DatabaseType()).FoldsNameCase && !CaseSensitiveIdentifiers() ? AnsiUpperCase(aName) : aName;
}

void TMSSQLParser::ShowsVersion(TMSSQLServerVersionType aVersion) {
  // A script is read as the newest server its syntax shows, so that what
  // that server keeps (descriptions by schema, MAX lengths) is compared.
  if (Objs && ParsedObj == nullptr && Objs->MSSQLServerOptions().SQLServerVersion < aVersion)
    Objs->MSSQLServerOptions().SQLServerVersion = aVersion;
}

TMSSQLServerVersionType TMSSQLParser::ServerVersion() const {
  return Objs ? Objs->MSSQLServerOptions().SQLServerVersion : TMSSQLServerVersionType::st_MSSQL2000;
}

bool TMSSQLParser::IsAssignOp() const {
  // The compound assignments of SQL Server 2008 are read whatever the
  // version: a script is read with the syntax of every version.
  return Sy == syEqual || Sy == syPlusAssign || Sy == syMinusAssign || Sy == syStarEqual || Sy == syDivAssign || Sy == syModAssign;
}

// ---- scanner ----------------------------------------------------------------------------

bool TMSSQLParser::GoLineAt(std::int32_t aPos) const {
  if (aPos < 1 || aPos + 3 > BufLength()) return false;
  const TTextView buf = Buffer();
  const auto at = [&](std::int32_t p) { return buf[static_cast<std::size_t>(p - 1)]; };
  if (at(aPos) != '\r' || at(aPos + 1) != '\n' || Upper(at(aPos + 2)) != 'G' || Upper(at(aPos + 3)) != 'O')
    return false;
  // GO must stand alone: a column GOODS, GOTO or GO_BACK at the start of a
  // line is something else. Letters beyond ASCII continue a name as well.
  if (aPos + 4 > BufLength()) return true;
  const char32_t after = at(aPos + 4);
  return !IsIdentChar(after) && after < 128;
}

bool TMSSQLParser::IsGoLine() { return GoLineAt(ix - 3); }

std::string TMSSQLParser::ReadToGo() {
  std::string text;
  while (!AtEnd()) {
    AppendUtf8(text, ch);
    if (GoLineAt(ix)) break;
    NextCh();
  }
  NextCh();
  return text;
}

void TMSSQLParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  fAfterScanDone = false;
  if (AtEnd()) {
    TCustomSQLParser::ScanSymbol();
    return;
  }
  if ((ch == 'G' || ch == 'g') && IsGoLine()) {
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
        ErrMsg("Invalid char in source text: \"!\".");
      }
      NextCh();
      return;
    }
    case '#':
      if (IsIdentChar(PeekCh())) {
        NextCh();
        ReadIdent();
        Ident = "#" + Ident;
        Sy = syIdent;
        AfterScan();
        return;
      }
      break;
    case '%': case '&': case '+': case '-': case '/': case '^': case '|':
      if (PeekCh() == '=') {
        switch (ch) {
          case '%': Sy = syModAssign; break;
          case '&': Sy = syAndAssign; break;
          case '+': Sy = syPlusAssign; break;
          case '-': Sy = syMinusAssign; break;
          case '/': Sy = syDivAssign; break;
          case '^': Sy = syXorAssign; break;
          default: Sy = syOrAssign; break;
        }
        NextCh();
        NextCh();
        return;
      }
      if (ch == '^') {
        Sy = syCaret;
        NextCh();
        return;
      }
      if (ch == '|' && PeekCh() != '|') {
        Sy = syBar;
        NextCh();
        return;
      }
      break;
    case '\'':
      UnicodeStr = false;
      break;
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
    case '0':
      if (Upper(PeekCh()) == 'X') {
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
        return;
      }
      break;
    case ':':
      if (PeekCh() == ':') {
        Sy = syDoubleColon;
        NextCh();
        NextCh();
        AfterScan();
        return;
      }
      break;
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
    case '[': {
      // The name as written, blanks and case kept. SQL Server doubles a
      // closing bracket inside the name ("[a]]b]" is a]b), and so do the
      // scripts it generates.
      Ident.clear();
      const std::int32_t from = ix - 1, line = Line;
      const bool breaksChanged = QuotedBreaksChanged();
      NextCh();
      bool closed = false;
      while (!AtEnd()) {
        if (ch == '\r' && breaksChanged && PeekCh() == '\n') {
          TakeQuotedBreak(Ident);
          NextCh();
          continue;
        }
        if (ch == ']') {
          if (PeekCh() == ']' && ix <= BufLength()) {
            Ident.push_back(']');
            NextCh();
            NextCh();
            continue;
          }
          closed = true;
          break;
        }
        AppendUtf8(Ident, ch);
        NextCh();
      }
      if (breaksChanged) NoteQuotedText(from, line);
      if (!closed)
        ErrMsg("Unterminated bracket Identifier");
      else
        NextCh();
      Sy = syIdent;
      AfterScan();
      return;
    }
    case '{':
      Sy = syLBrace;
      NextCh();
      AfterScan();
      return;
    case '}':
      Sy = syRBrace;
      NextCh();
      AfterScan();
      return;
    case '~':
      Sy = syTilde;
      NextCh();
      return;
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
}

void TMSSQLParser::AfterScan() {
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
    }
  }
  if (Sy == syIdent && AnsiUpperCase(Ident) == "GO") Sy = syTerminator;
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
  TCustomSQLParser::AfterScan();
}

bool TMSSQLParser::SkipComment() {
  if (ch == ':' && IsAsciiLetter(PeekCh())) {
    // A sqlcmd command at the start of a line (:setvar, :on error exit), as
    // publishing tools write them, is no T-SQL: passed over like a comment.
    const std::int32_t at = ix - 2;  // 0-based index of ch
    if (at == 0 || (at > 0 && Buffer()[static_cast<std::size_t>(at - 1)] == '\n')) {
      Comment.clear();
      while (!AtEnd() && ch != '\r' && ch != '\n') {
        AppendUtf8(Comment, ch);
        NextCh();
      }
      return true;
    }
  }
  return TCustomSQLParser::SkipComment();
}

// ---- names --------------------------------------------------------------------------------

std::string TMSSQLParser::ReadNamePart(bool aAfterDot) {
  // After a dot any word is a name: dbo.Load, sys.objects.
  if (aAfterDot && Sy >= syFirstResWord && !Ident.empty() && IsIdentChar(static_cast<unsigned char>(Ident[0]))) {
    std::string part = NameCase(Ident);
    NextSym();
    return part;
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
  Check(syPeriod);
  return {};
}

void TMSSQLParser::ReadObjName(TDbObject aKind, bool aDefaultOwner) {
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
  if (Objs)
    for (std::string* part : {&IdentRplName, &IdentDb_Name, &IdentUsrName, &IdentObjName, &IdentFldName})
      *part = NameCase(*part);
}

void TMSSQLParser::ReadThreePartName(std::string& aFirst, std::string& aSecond, std::string& aLast) {
  aFirst.clear();
  aSecond.clear();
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
  aFirst = NameCase(aFirst);
  aSecond = NameCase(aSecond);
  aLast = NameCase(aLast);
}

std::string TMSSQLParser::ReadUnqualifiedName() {
  std::string name = Ident;
  NextSym();
  for (int i = 0; i < 2 && Sy == syPeriod; ++i) {
    NextSym();
    name = Ident;
    NextSym();
  }
  return NameCase(name);
}

void TMSSQLParser::AssignUnqualifiedName(TDbObj* aObj) { aObj->SetObjName(ReadUnqualifiedName()); }

}  // namespace qor
