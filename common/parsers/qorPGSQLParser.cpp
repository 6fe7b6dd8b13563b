// The PostgreSQL dialect of the parsers: default normalisation, the
// parser's construction and scanner. The word table it registers is
// PGResWordTable (qorResWords_PG.cpp).
#include "qorPGSQLParser.h"

#include "qorCompObj.h"

namespace qor {

std::string NormalizePGDefault(const std::string& aText) {
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      {"('now'::text)::date", "current_date"},
      {"''::character varying", "''"},
      {"''::text", "''"},
      {"('now'::text)::timestamp(6) with time zone", "current_timestamp"},
      {"now()", "current_timestamp"},
      // What the server makes of a default written current_timestamp.
      {"CURRENT_TIMESTAMP", "current_timestamp"},
      {"CURRENT_DATE", "current_date"},
  };
  for (const auto& [from, to] : kForms)
    if (aText == from) return std::string(to);
  return aText;
}

// ---- the parser: construction ----------------------------------------------------

TPGSQLParser::TPGSQLParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  RegisterResWords();
  SetDatabaseType(TDatabaseType::dbPostgreSQL);
  // "$" continues a name (a$b); "#" and "@" do not.
  IdentCharSet.set('$');
}

TPGSQLParser::~TPGSQLParser() = default;

TPGSQLServerOptions* TPGSQLParser::PgSQLServerOptions() const {
  return Objs ? &Objs->PGSQLServerOptions() : nullptr;
}

void TPGSQLParser::InitResWords() {
  TCustomSQLParser::InitResWords();
  for (const TResWordSymb& w : PGResWordTable()) fResWordList.AddResWord(w.Ident, w.Sy);
  // The display name of the other operators; no name can be spelt so.
  fResWordList.AddResWord("<operator>", syOperator);
}

std::string TPGSQLParser::QuoteIdent(const std::string& aIdent) { return PGQuoteIdent(aIdent); }

// ---- the scanner ----------------------------------------------------------------------

namespace {

bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsPGOperatorChar(char32_t c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=':
    case '~': case '!': case '@': case '#': case '%': case '^': case '&':
    case '|': case '`': case '?':
      return true;
    default:
      return false;
  }
}

namespace {

}  // namespace

void TPGSQLParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  if (CheckTerm()) return;
  if ((ch == 'E' || ch == 'e') && PeekCh() == '\'') {
    // An escape string: a backslash keeps the character after it in the
    // string, a quote included; both stay as written.
    NextCh();
    Sy = syStringValue;
    StrQuoteCh = ch;
    StrVal.clear();
    NextCh();
    while (!AtEnd()) {
      if (ch == '\\' && PeekCh() != 0) {
        AppendUtf8(StrVal, ch);
        NextCh();
      } else if (ch == '\'') {
        if (PeekCh() != '\'') break;
        NextCh();
      }
      AppendUtf8(StrVal, ch);
      NextCh();
    }
    NextCh();
    AfterScan();
    return;
  }
  if (IsAsciiLetter(ch) || ch == '_' || ch >= 0x80) {
    // Letters beyond ASCII are letters of a name too.
    Sy = syIdent;
    Ident.clear();
    while (!AtEnd() && (IsIdentChar(ch) || ch >= 0x80)) {
      AppendUtf8(Ident, ch);
      NextCh();
    }
    Sy = FindResWord();
    if (Sy == syIdent) Ident = AnsiLowerCase(Ident);
    AfterScan();
    return;
  }
  if (ch == '$' && PeekCh() >= '0' && PeekCh() <= '9') {
    // $1, $2 ...: a parameter by its position, read as a name (a dollar
    // quote's tag never begins with a digit).
    Sy = syIdent;
    Ident.clear();
    do {
      AppendUtf8(Ident, ch);
      NextCh();
    } while (!AtEnd() && ch >= '0' && ch <= '9');
    AfterScan();
    return;
  }
  if (ch == '$') {
    Sy = syStringValue;
    StrQuoteCh = '$';
    StrVal = ReadString();
    AfterScan();
    return;
  }
  const char32_t next = PeekCh();
  auto two = [&](std::uint8_t aSy) {
    Sy = aSy;
    NextCh();
    NextCh();
    AfterScan();
  };
  if (ch == ':' && next == '=') return two(syAssign);
  if (ch == '.' && next == '.') return two(syRange);
  if (ch == ':' && next == ':') return two(syDoubleColon);
  if (ch == '<' && next == '<') return two(syShiftLeft);
  if (ch == '>' && next == '>') return two(syShiftRight);
  if (ch == '%') {
    Sy = syPercent;
    NextCh();
    AfterScan();
    return;
  }
  // The operators of the base syntax stand alone; a longer run of operator
  // characters ("~~", "->>", "@>", "!~~*", "||/") is one other operator.
  if (IsPGOperatorChar(ch) && IsPGOperatorChar(next) && !(ch == '-' && next == '-') && !(ch == '/' && next == '*')) {
    std::string op;
    for (std::int32_t i = ix - 1; i <= BufLength(); ++i) {
      const std::string c = CopyText(i, 2);
      if (c.empty() || !IsPGOperatorChar(static_cast<unsigned char>(c[0])) || c == "--" || c == "/*") break;
      op += c[0];
    }
    // As the server reads them: a longer operator ends in "+" or "-" only
    // when it holds one of the characters that only operators use, so
    // "=-1" is "=" and a negative number.
    if (op.find_first_of("~!@#%^&|`?") == std::string::npos)
      while (op.size() > 1 && (op.back() == '+' || op.back() == '-')) op.pop_back();
    if (op.size() == 1) return ScanSingleOperator();
    for (std::size_t i = 0; i < op.size(); ++i) NextCh();
    static constexpr std::pair<std::string_view, std::uint8_t> kBase[] = {
        {"||", syConcat}, {"<=", syLessEqual}, {">=", syGreaterEqual}, {"<>", syNotEqual},
        {"!=", syNotEqual}, {"==", syDoubleEqual},
    };
    Sy = syOperator;
    for (const auto& [text, sy] : kBase)
      if (op == text) Sy = sy;
    Ident = op;
    AfterScan();
    return;
  }
  ScanSingleOperator();
}

void TPGSQLParser::ScanSingleOperator() {
  if (ch == '~' || ch == '!' || ch == '@' || ch == '#' || ch == '^' || ch == '&' || ch == '|' || ch == '?' ||
      ch == '`') {
    Ident = std::string(1, static_cast<char>(ch));
    Sy = syOperator;
    NextCh();
    AfterScan();
    return;
  }
  TCustomParser::ScanSymbol();
}

std::string TPGSQLParser::ReadString() {
  if (ch != '$') return TCustomParser::ReadString();
  // The opening tag: "$", any characters, "$".
  std::u32string tag;
  tag += ch;
  NextCh();
  while (ch != 0 && ch != '$') {
    tag += ch;
    NextCh();
  }
  if (ch == '$') tag += ch;
  NextCh();
  std::string value;
  const std::int32_t len = static_cast<std::int32_t>(tag.size());
  for (;;) {
    if (AtEnd()) {
      ErrMsg("Unterminated dollar-quoted string (missing closing tag)");
      break;
    }
    if (ch == tag.front()) {
      // Compare the tag at the cursor character by character.
      bool match = true;
      std::string here = CopyText(ix - 1, len);
      std::string want;
      for (char32_t c : tag) AppendUtf8(want, c);
      if (here != want) match = false;
      if (match) {
        for (std::int32_t i = 0; i < len; ++i) NextCh();
        break;
      }
    }
    AppendUtf8(value, ch);
    NextCh();
  }
  return value;
}

void TPGSQLParser::AfterScan() {
  // A double-quoted text is a name, case kept, never a reserved word.
  if (Sy == syStringValue && StrQuoteCh == '"') {
    Sy = syIdent;
    Ident = StrVal;
  }
  TCustomSQLParser::AfterScan();
}

bool TPGSQLParser::SkipComment() {
  if ((ch == '\\' || (ch == '/' && PeekCh() != '*')) && (ix - 1 <= 1 || CopyText(ix - 2, 1) == "\n")) {
    // psql meta-commands and lines that begin with "/" are no SQL.
    const std::int32_t start = ix - 1;
    const bool meta = ch == '\\';
    SkipRestOfLine();
    if (meta) {
      const std::string line = Trim(CopyText(start, ix - 1 - start));
      if (line.starts_with("\\restrict "))
        fRestrictKey = Trim(line.substr(10));
      else if (line.starts_with("\\unrestrict ") && Trim(line.substr(12)) == fRestrictKey)
        fRestrictKey.clear();
    }
    return true;
  }
  return TCustomSQLParser::SkipComment();
}

}  // namespace qor
