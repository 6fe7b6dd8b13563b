// The SQL services every dialect parser shares: parse contexts and SELECT
// scopes, SQL comments, "||" and the terminator, text capture, signed numbers,
// qualified names, and the two text routines for stored definitions.
#include "parsers/base/qorSQLParser.h"

#include "model/dialects/qorDialect.h"

namespace qor {

// ---- parse contexts ---------------------------------------------------------------

TParseContext::TParseContext(TCustomParser* aParser) : fParser(aParser) { SetContext(); }

void TParseContext::SetContext() {
  if (!fParser) return;
  SaveLine = fParser->Line;
  SaveChPos = fParser->ChPos;
  SaveCh = fParser->ch;
  SaveIx = fParser->ix;
  SaveSy = fParser->Sy;
  SaveSyBegPos = fParser->SyBegPos;
  SaveIdent = fParser->Ident;
}

void TParseContext::GotoContext() {
  // A text given up for its nesting is not read again from a place before.
  if (!fParser || fParser->NestingCut()) return;
  fParser->Line = SaveLine;
  fParser->ChPos = SaveChPos;
  fParser->ch = SaveCh;
  fParser->ix = SaveIx;
  fParser->Sy = SaveSy;
  fParser->SyBegPos = SaveSyBegPos;
  fParser->Ident = SaveIdent;
}

void TParseContext::AddTable(const std::string& aTable, const std::string& aAlias) {
  SelectTables.push_back(aTable);
  SelectAliases.push_back(aAlias);
}

void TCustomSQLParser::SaveContext(TParseContext& aCtx) const {
  aCtx.SaveLine = Line;
  aCtx.SaveChPos = ChPos;
  aCtx.SaveCh = ch;
  aCtx.SaveIx = ix;
  aCtx.SaveSy = Sy;
  aCtx.SaveSyBegPos = SyBegPos;
  aCtx.SaveIdent = Ident;
}

void TCustomSQLParser::RestoreContext(const TParseContext& aCtx) {
  if (NestingCut()) return;
  Line = aCtx.SaveLine;
  ChPos = aCtx.SaveChPos;
  ch = aCtx.SaveCh;
  ix = aCtx.SaveIx;
  Sy = aCtx.SaveSy;
  SyBegPos = aCtx.SaveSyBegPos;
  Ident = aCtx.SaveIdent;
}

TParseContext* TCustomSQLParser::PushContext() {
  ParseCtx.push_back(std::make_unique<TParseContext>(this));
  return ParseCtx.back().get();
}

void TCustomSQLParser::PopContext() {
  if (!ParseCtx.empty()) ParseCtx.pop_back();
}

bool TCustomSQLParser::IsLocalVariable(std::string_view aName) const {
  for (const std::string& v : LocalVariables)
    if (SameText(v, aName)) return true;
  return false;
}

// ---- scanner ----------------------------------------------------------------------

void TCustomSQLParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  // The terminator wins over every other reading of its characters.
  if (ch == fTermFirst && CheckTerm()) return;
  if (ch == '|' && PeekCh() == '|') {
    Sy = syConcat;
    NextCh();
    NextCh();
    return;
  }
  TCustomParser::ScanSymbol();
}

bool TCustomSQLParser::SkipComment() {
  if ((ch == '-' && PeekCh() == '-') || (ch == '/' && PeekCh() == '*')) return ReadComment();
  return TCustomParser::SkipComment();
}

bool TCustomSQLParser::ReadComment() {
  Comment.clear();
  if (ch == '/' && PeekCh() == '*') {
    const std::int32_t line = Line, pos = ChPos - 1;
    // A comment still open at the end of the text means the script was cut:
    // what follows its start was never meant to be left out.
    auto unterminated = [&] {
      ErrMsg("Unterminated comment: \"/*\" at line " + IntToStr(line) + ", position " + IntToStr(pos) +
             " is never closed");
      StatementOpen = false;
    };
    if (NestedComments) {
      // "/* a /* b */ c */" is one comment, the inner delimiters part of its text.
      NextCh();
      NextCh();
      int depth = 1;
      while (!AtEnd()) {
        if (ch == '/' && PeekCh() == '*') {
          ++depth;
          NextCh();
          NextCh();
          Comment += "/*";
          continue;
        }
        if (ch == '*' && PeekCh() == '/') {
          NextCh();
          NextCh();
          if (--depth == 0) break;
          Comment += "*/";
          continue;
        }
        AppendUtf8(Comment, ch);
        NextCh();
      }
      if (depth > 0) unterminated();
    } else {
      NextCh();
      while (!(PeekCh() == '*' && PeekCh2() == '/') && ch != 0) {
        char32_t c = NextCh();
        if (c != 0) AppendUtf8(Comment, c);
      }
      if (AtEnd()) unterminated();
      NextCh();
      NextCh();
      NextCh();
    }
  } else if (ch == '-' && PeekCh() == '-') {
    NextCh();
    while (PeekCh() != '\n' && ch != 0) {
      char32_t c = NextCh();
      if (c != 0) AppendUtf8(Comment, c);
    }
    // Leaves the line feed current; the next symbol skips it as a blank.
    NextCh();
  } else {
    return false;
  }
  if (DebugLogOptions.Contains(TDebugLogOption::dlComment)) DoLogNextLine("Comment: " + Comment);
  return true;
}

// ---- services for the grammar ----------------------------------------------------------

std::uint8_t TCustomSQLParser::SkipTo(const TSymbolSet& aSymbols) {
  // The end of the text ends every skip, whether the set names it or not.
  while (!aSymbols.Contains(Sy) && !(Sy == syEOF && AtEnd())) NextSym();
  return Sy;
}

std::string TCustomSQLParser::TextFrom(std::int32_t aPos) { return Trim(CopyText(aPos, SyBegPos - aPos)); }

std::string TCustomSQLParser::ExtractToTerm(const std::vector<std::string>& aWords) {
  struct TWord {
    const std::string* Text;
    std::int32_t Len;
    char32_t First;
  };
  std::vector<TWord> words;
  for (const std::string& w : aWords) {
    if (w.empty()) continue;
    std::size_t pos = 0;
    words.push_back({&w, static_cast<std::int32_t>(Utf8Length(w)), NextCodePoint(w, pos)});
  }
  std::string result;
  // Unlike a scan that stops two characters short of the end, the text runs
  // to the end when no word follows, so nothing is left unread.
  while (!AtEnd()) {
    AppendUtf8(result, ch);
    bool matched = false;
    const char32_t next = UpperAscii(PeekCh());
    for (const TWord& w : words) {
      if (next != w.First || UpperCase(CopyText(ix, w.Len)) != *w.Text) continue;
      // "\r\n/" ends a body only when the slash is no comment opener.
      if (*w.Text == "\r\n/" && CopyText(ix + 3, 1) == "*") continue;
      matched = true;
      break;
    }
    NextCh();
    if (matched) break;
  }
  return result;
}

std::string TCustomSQLParser::ReadClosedString() {
  const char32_t quote = ch;
  const std::int32_t from = ix - 1, line = Line, pos = ChPos - 1;
  std::string value = TCustomParser::ReadString();
  if (AtEnd() && (BufLength() == from || Buffer()[static_cast<std::size_t>(BufLength() - 1)] != quote)) {
    std::string q;
    AppendUtf8(q, quote);
    ErrMsg("Unterminated string: the quote " + q + " at line " + IntToStr(line) + ", position " + IntToStr(pos) +
           " is never closed");
    StatementOpen = false;
  }
  return value;
}

std::string TCustomSQLParser::ReadSignedNumber() {
  std::uint8_t sign = syEOF;
  if (Sy == syMinus || Sy == syPlus) {
    sign = Sy;
    NextSym();
  }
  if (!Check(syIntegerValue)) return {};
  if (sign == syPlus) {
    StrVal.insert(StrVal.begin(), '+');
  } else if (sign == syMinus) {
    StrVal.insert(StrVal.begin(), '-');
    IntVal = -IntVal;
  }
  return StrVal;
}

std::string TCustomSQLParser::QualifyName(const std::string& aName, std::string aSchema, bool aUseDefault) const {
  if (aSchema.empty() && aUseDefault) aSchema = DialectTraits(fDatabaseType).DefaultSchema;
  return aSchema.empty() ? aName : aSchema + "." + aName;
}

std::string TCustomSQLParser::ExprRemoveParents(const std::string& aValue) const {
  return RemoveDoubleParens(aValue);
}

// ---- single objects -------------------------------------------------------------------

std::string TCustomSQLParser::QuoteIdent(const std::string& aIdent) { return aIdent; }

void TCustomSQLParser::ParseObjBody(TDbObj*) {}

void TCustomSQLParser::ParseObjTxt(TDbObj*) {}

// ---- text routines ----------------------------------------------------------------------

std::string TrimTextLines(const std::string& aText) {
  if (aText.empty()) return {};
  std::vector<std::string> lines = SplitLines(aText);
  for (std::string& line : lines) line = TrimRight(line);
  return Trim(JoinLines(lines));
}

std::string RemoveDoubleParens(const std::string& aText) {
  const std::size_t n = aText.size();
  std::size_t lead = 0;
  while (lead < n && aText[lead] == '(') ++lead;
  if (lead < 2 || n < 4 || aText.compare(n - 2, 2, "))") != 0) return aText;
  // Found in one pass, so that a text nested many thousands deep is not
  // scanned again for every pair taken off.
  const std::vector<std::size_t> closedAt = LeadingPairEnds(aText, lead);
  // A pair goes only while the pair inside it also encloses the whole rest:
  // in "((a))+((b))" the first and the last parenthesis belong to different
  // pairs, and in "((a) AND (b))" the inner parentheses are the operands'.
  std::size_t k = 0;
  while (n - 2 * k >= 4 && aText[k + 1] == '(' && closedAt[k] == n - 1 - k && closedAt[k + 1] == n - 2 - k) ++k;
  return aText.substr(k, n - 2 * k);
}

}  // namespace qor
