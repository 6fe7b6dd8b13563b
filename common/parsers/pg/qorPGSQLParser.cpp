// The PostgreSQL dialect of the parsers: default normalisation, the
// parser's construction and scanner. The word table it registers is
// PGResWordTable (qorResWords_PG.cpp).
#include "parsers/pg/qorPGSQLParser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "model/objects/qorCompObj.h"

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

namespace {

// The byte after a literal that begins at aText[aStart] (a quote), its
// doubled quotes and, in an escape string, its backslashes passed over.
std::size_t LiteralEnd(std::string_view aText, std::size_t aStart, bool aEscapes) {
  std::size_t i = aStart + 1;
  while (i < aText.size()) {
    if (aEscapes && aText[i] == '\\' && i + 1 < aText.size()) {
      i += 2;
    } else if (aText[i] == '\'') {
      if (i + 1 < aText.size() && aText[i + 1] == '\'') {
        i += 2;
      } else {
        return i + 1;
      }
    } else {
      ++i;
    }
  }
  return aText.size();
}

bool IsNameByte(char aChar) {
  const auto c = static_cast<unsigned char>(aChar);
  return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// The type names of a cast that are the column's own type.
bool IsOwnType(std::string_view aCast, const TFldData& aFld) {
  using T = TDBFieldType;
  std::string cast(aCast);
  // A quoted name is the same name: "Mood" or public."Mood".
  std::erase(cast, '"');
  std::size_t dims = aFld.Rare().ArrayBounds.size();
  for (; dims > 0; --dims) {
    if (cast.size() < 2 || cast.compare(cast.size() - 2, 2, "[]") != 0) return false;
    cast.resize(cast.size() - 2);
  }
  if (cast.size() >= 2 && cast.compare(cast.size() - 2, 2, "[]") == 0) return false;
  switch (aFld.FieldType) {
    case T::iftVarchar: return cast == "character varying";
    case T::iftChar: return cast == "bpchar" || cast == "character";
    case T::iftText: return cast == "text";
    case T::iftDate: return cast == "date";
    case T::iftTime: return cast == "time without time zone";
    case T::iftTimeTZ: return cast == "time with time zone";
    case T::iftTimeStamp: return cast == "timestamp without time zone";
    case T::iftTimeStampTZ: return cast == "timestamp with time zone";
    case T::iftInterval: return cast == "interval";
    case T::iftNumeric: return cast == "numeric";
    case T::iftBoolean: return cast == "boolean";
    case T::iftByteA: return cast == "bytea";
    case T::iftSmallInt: return cast == "smallint";
    case T::iftInteger: return cast == "integer";
    case T::iftBigInt: return cast == "bigint";
    case T::iftReal: return cast == "real";
    case T::iftDoublePrecision: return cast == "double precision";
    case T::iftMoney: return cast == "money";
    case T::iftDomain: {
      // A user type by its name, with or without its schema (the server
      // leaves out a schema on the search path).
      std::string own = aFld.DomainName;
      std::erase(own, '"');
      if (own.empty()) return false;
      if (cast == own) return true;
      const std::size_t castDot = cast.rfind('.'), ownDot = own.rfind('.');
      if ((castDot == std::string::npos) == (ownDot == std::string::npos)) return false;
      const std::string_view castName = castDot == std::string::npos ? cast : std::string_view(cast).substr(castDot + 1);
      const std::string_view ownName = ownDot == std::string::npos ? own : std::string_view(own).substr(ownDot + 1);
      return castName == ownName;
    }
    default: return false;
  }
}

}  // namespace

namespace {

// A name in double quotes the server writes bare: one that needs no quotes.
bool BareName(std::string_view aName) {
  return !aName.empty() && aName.find('"') == std::string_view::npos && PGQuoteIdent(aName) == aName;
}

}  // namespace

std::string PGBareNames(const std::string& aText) {
  if (aText.find('"') == std::string::npos) return aText;
  std::string out;
  out.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size();) {
    if (aText[i] == '"') {
      const std::size_t close = aText.find('"', i + 1);
      if (close == std::string::npos) return aText;
      const std::string_view name = std::string_view(aText).substr(i + 1, close - i - 1);
      if (close + 1 < aText.size() && aText[close + 1] == '"') return aText;  // a doubled quote: left as it is
      if (BareName(name))
        out.append(name);
      else
        out.append(aText, i, close + 1 - i);
      i = close + 1;
    } else if (aText[i] == '\'') {
      const std::size_t end = LiteralEnd(aText, i, false);
      std::string literal = aText.substr(i, end - i);
      const std::string_view after = std::string_view(aText).substr(end);
      if ((after.starts_with("::regclass") || after.starts_with("::\"regclass\"")) && literal.find('"') != std::string::npos &&
          literal.find("''") == std::string::npos) {
        // '"public"."s"' names the sequence public.s.
        std::string inner = literal.substr(1, literal.size() - 2), bare;
        bool ok = true;
        for (std::size_t k = 0; k < inner.size() && ok;) {
          if (inner[k] == '"') {
            const std::size_t q = inner.find('"', k + 1);
            ok = q != std::string::npos && BareName(std::string_view(inner).substr(k + 1, q - k - 1));
            if (ok) bare.append(inner, k + 1, q - k - 1);
            k = q == std::string::npos ? inner.size() : q + 1;
          } else {
            bare += inner[k++];
          }
        }
        if (ok) literal = "'" + bare + "'";
      }
      out += literal;
      i = end;
    } else {
      out += aText[i++];
    }
  }
  return out;
}

namespace {

// A literal default of the column's own type as the server writes it back:
// a double precision or real number in its shortest form ('0.0000' is '0'),
// an empty bytea as '\x'.
std::string PGCanonicalLiteral(const std::string& aLiteral, const TFldData& aFld) {
  using T = TDBFieldType;
  if (aLiteral.size() < 2) return aLiteral;
  const std::string inner = Trim(aLiteral.substr(1, aLiteral.size() - 2));
  if (inner.find('\'') != std::string::npos) return aLiteral;
  if (aFld.FieldType == T::iftByteA) return inner.empty() ? std::string("'\\x'") : aLiteral;
  if (aFld.FieldType != T::iftDoublePrecision && aFld.FieldType != T::iftReal) return aLiteral;
  if (inner.empty() || !aFld.Rare().ArrayBounds.empty()) return aLiteral;
  char buffer[64];
  const char* const first = inner.data();
  const char* const last = first + inner.size();
  std::to_chars_result written{};
  if (aFld.FieldType == T::iftReal) {
    float value = 0;
    const auto [at, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || at != last || !std::isfinite(value)) return aLiteral;
    written = std::to_chars(buffer, buffer + sizeof buffer, value);
  } else {
    double value = 0;
    const auto [at, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || at != last || !std::isfinite(value)) return aLiteral;
    written = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  if (written.ec != std::errc()) return aLiteral;
  return "'" + std::string(buffer, written.ptr) + "'";
}

}  // namespace

std::string NormalizePGColumnDefault(const std::string& aRaw, const TFldData& aFld) {
  if (aRaw.empty()) return aRaw;
  const std::string aText = PGBareNames(aRaw);
  const bool null = aText[0] != '\'';
  if (null && (aText.size() <= 4 || UpperCase(aText.substr(0, 4)) != "NULL")) return aText;
  const std::size_t end = null ? 4 : LiteralEnd(aText, 0, false);
  // A literal alone is of the column's type as much as one cast to it.
  if (!null && end == aText.size()) return PGCanonicalLiteral(aText, aFld);
  if (aText.compare(end, 2, "::") != 0 || !IsOwnType(std::string_view(aText).substr(end + 2), aFld)) return aText;
  return null ? std::string() : PGCanonicalLiteral(aText.substr(0, end), aFld);
}

std::string DecodePGEscapes(std::string_view aRaw) {
  std::string value;
  value.reserve(aRaw.size());
  // Up to aMax digits of aBase from aRaw[i] on, i moved past them.
  auto digits = [&aRaw](std::size_t& i, int aMax, int aBase) {
    std::uint32_t v = 0;
    for (int n = 0; n < aMax && i < aRaw.size(); ++n, ++i) {
      const int d = HexValue(aRaw[i]);
      if (d < 0 || d >= aBase) break;
      v = v * static_cast<std::uint32_t>(aBase) + static_cast<std::uint32_t>(d);
    }
    return v;
  };
  for (std::size_t i = 0; i < aRaw.size();) {
    const char c = aRaw[i];
    if (c == '\'' && i + 1 < aRaw.size() && aRaw[i + 1] == '\'') {
      value += '\'';
      i += 2;
      continue;
    }
    if (c != '\\' || i + 1 >= aRaw.size()) {
      value += c;
      ++i;
      continue;
    }
    const char e = aRaw[i + 1];
    i += 2;
    switch (e) {
      case 'b': value += '\b'; break;
      case 'f': value += '\f'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        // Octal and hexadecimal escapes give bytes.
        --i;
        value += static_cast<char>(digits(i, 3, 8) & 0xFF);
        break;
      case 'x':
        if (i < aRaw.size() && HexValue(aRaw[i]) >= 0)
          value += static_cast<char>(digits(i, 2, 16));
        else
          value += e;
        break;
      case 'u':
      case 'U': {
        const int width = e == 'u' ? 4 : 8;
        const std::size_t from = i;
        char32_t code = digits(i, width, 16);
        if (i - from != static_cast<std::size_t>(width)) {
          // Not an escape the server takes: left as written.
          value += e;
          i = from;
          break;
        }
        // A surrogate pair written as two escapes is one character.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < aRaw.size() && aRaw[i] == '\\' && aRaw[i + 1] == 'u') {
          std::size_t j = i + 2;
          const char32_t low = digits(j, 4, 16);
          if (j - i == 6 && low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i = j;
          }
        }
        AppendUtf8(value, code);
        break;
      }
      default: value += e; break;
    }
  }
  return value;
}

std::string PGPlainLiterals(const std::string& aText) {
  const std::string_view text = aText;
  // Most texts hold no escape string.
  if (text.find("E'") == std::string_view::npos && text.find("e'") == std::string_view::npos) return aText;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if ((c == 'E' || c == 'e') && i + 1 < text.size() && text[i + 1] == '\'' && (i == 0 || !IsNameByte(text[i - 1]))) {
      const std::size_t end = LiteralEnd(text, i + 1, true);
      const bool closed = end > i + 2 && text[end - 1] == '\'';
      const std::string value = DecodePGEscapes(text.substr(i + 2, end - i - 2 - (closed ? 1 : 0)));
      out += QuotedStr(value);
      i = end;
      continue;
    }
    std::size_t next = i + 1;
    if (c == '\'') {
      next = LiteralEnd(text, i, false);
    } else if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      next = close == std::string_view::npos ? text.size() : close + 1;
    } else if (c == '-' && text.substr(i, 2) == "--") {
      const std::size_t eol = text.find('\n', i);
      next = eol == std::string_view::npos ? text.size() : eol;
    } else if (c == '/' && text.substr(i, 2) == "/*") {
      const std::size_t close = text.find("*/", i + 2);
      next = close == std::string_view::npos ? text.size() : close + 2;
    } else if (c == '$' && (i == 0 || !IsNameByte(text[i - 1]))) {
      // A dollar quote $tag$ ... $tag$ (a $1 parameter is no quote).
      const std::size_t close = text.find('$', i + 1);
      if (close != std::string_view::npos && (close == i + 1 || !std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
        const std::string_view tag = text.substr(i, close - i + 1);
        const std::size_t end = text.find(tag, close + 1);
        next = end == std::string_view::npos ? text.size() : end + tag.size();
      }
    } else if (IsNameByte(c)) {
      while (next < text.size() && IsNameByte(text[next])) ++next;
    }
    out.append(text.substr(i, next - i));
    i = next;
  }
  return out;
}

// ---- the parser: construction ----------------------------------------------------

TPGSQLParser::TPGSQLParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  RegisterResWords();
  SetDatabaseType(TDatabaseType::dbPostgreSQL);
  NestedComments = true;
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

bool TPGSQLParser::AfterQualifierDot(std::int32_t aAt) const {
  const TTextView text = Buffer();
  for (std::int32_t i = aAt - 1; i >= 0; --i) {
    const char32_t c = text[static_cast<std::size_t>(i)];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '.';
  }
  return false;
}

bool TPGSQLParser::ContextRowAhead(std::int32_t aWordAt) const {
  const TTextView text = Buffer();
  const auto n = static_cast<std::int32_t>(text.size());
  auto at = [&text](std::int32_t i) { return text[static_cast<std::size_t>(i)]; };
  auto blank = [&](std::int32_t i) { return at(i) == ' ' || at(i) == '\t' || at(i) == '\r' || at(i) == '\n'; };
  std::int32_t i = ix - 2;
  while (i >= 0 && i < n && blank(i)) ++i;
  if (i < 0 || i >= n) return false;
  if (at(i) == '.') return true;
  if (at(i) == ';') {
    // RETURN NEW; in a trigger function. Elsewhere a statement ends in a
    // column or table of that name: ALTER TABLE t DROP COLUMN old;
    std::int32_t j = aWordAt - 1;
    while (j >= 0 && j < n && blank(j)) --j;
    std::string word;
    for (; j >= 0 && word.size() < 7 && IsAsciiLetter(at(j)); --j)
      word.insert(word.begin(), static_cast<char>(at(j) & ~0x20u));
    return word == "RETURN" && (j < 0 || !IsIdentChar(at(j)));
  }
  // OLD TABLE, NEW ROW (a trigger's REFERENCING).
  std::string word;
  for (; i < n && word.size() < 6 && IsAsciiLetter(at(i)); ++i) word += static_cast<char>(at(i) & ~0x20u);
  return word == "TABLE" || word == "ROW";
}

void TPGSQLParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  if (CheckTerm()) return;
  const bool escapeString = (ch == 'E' || ch == 'e') && PeekCh() == '\'';
  if (escapeString || (ch == '\'' && fBackslashStrings)) {
    // An escape string: a backslash keeps the character after it in the
    // string, a quote included. Its value is what the server makes of it,
    // so that it compares with the same text written plainly or read from
    // the catalog, and is written back as a plain literal of that value.
    // Without standard_conforming_strings every '...' literal is one.
    if (escapeString) NextCh();
    Sy = syStringValue;
    StrQuoteCh = ch;
    std::string raw;
    // A line break inside is the file's own, as in every other literal.
    const std::int32_t from = ix - 1, line = Line;
    const bool breaks = QuotedBreaksChanged();
    auto takeBreak = [&] {
      if (!(ch == '\r' && breaks && PeekCh() == '\n')) return false;
      TakeQuotedBreak(raw);
      NextCh();
      return true;
    };
    NextCh();
    while (!AtEnd()) {
      if (takeBreak()) continue;
      if (ch == '\\' && PeekCh() != 0) {
        AppendUtf8(raw, ch);
        NextCh();
        if (takeBreak()) continue;
      } else if (ch == '\'') {
        if (PeekCh() != '\'') break;
        AppendUtf8(raw, ch);
        NextCh();
      }
      AppendUtf8(raw, ch);
      NextCh();
    }
    if (breaks) NoteQuotedText(from, line);
    NextCh();
    StrVal = DecodePGEscapes(raw);
    AfterScan();
    return;
  }
  if (IsAsciiLetter(ch) || ch == '_' || ch >= 0x80) {
    // Letters beyond ASCII are letters of a name too.
    const std::int32_t wordAt = ix - 2;
    Sy = syIdent;
    Ident.clear();
    while (!AtEnd() && (IsIdentChar(ch) || ch >= 0x80)) {
      AppendUtf8(Ident, ch);
      NextCh();
    }
    Sy = FindResWord();
    // OLD and NEW have been names like any other since 9.0 (pg_dump writes
    // them bare): they are a rule's or trigger's row only before a dot
    // (NEW.id), as REFERENCING's transition tables (OLD TABLE) and where
    // a trigger function returns one; after a dot, and elsewhere, a
    // table's or column's name.
    if ((Sy == syOld || Sy == syNew) && (AfterQualifierDot(wordAt) || !ContextRowAhead(wordAt))) Sy = syIdent;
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
  const std::int32_t from = ix - 1, line = Line;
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
  // A routine's body is such a string: its line breaks are the file's bytes.
  const bool breaksChanged = QuotedBreaksChanged();
  for (;;) {
    if (ch == '\r' && breaksChanged && PeekCh() == '\n') {
      TakeQuotedBreak(value);
      NextCh();
      continue;
    }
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
        for (std::int32_t i = 0; i < len - 1; ++i) NextCh();
        if (breaksChanged) NoteQuotedText(from, line);
        NextCh();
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
  } else if (Sy == syIdent && Ident.size() == 8 && SameText(Ident, "OPERATOR")) {
    ReadQualifiedOperator();
  }
  // Where this symbol and the one before it end (a symbol passes here more
  // than once: the scanner and NextSym both call it).
  if (SyBegPos != fSyBeg) {
    fPrevSyEnd = fSyEnd;
    fSyBeg = SyBegPos;
  }
  fSyEnd = ix - 1;
  TCustomSQLParser::AfterScan();
}

void TPGSQLParser::ReadQualifiedOperator() {
  // "OPERATOR(schema.op)", as pg_dump names an operator outside pg_catalog,
  // is one operator symbol; the word alone (CREATE OPERATOR, OPERATOR 1 in
  // an operator class) stays a word. The longest such text is bounded by
  // the longest name and operator the server allows.
  const std::string rest = CopyText(ix - 1, 2 * 64 * 4 + 16);
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r' || rest[i] == '\n')) ++i;
  };
  auto at = [&](char c) { return i < rest.size() && rest[i] == c; };
  blanks();
  if (!at('(')) return;
  ++i;
  blanks();
  const std::size_t name = i;
  if (at('"')) {
    const std::size_t close = rest.find('"', i + 1);
    if (close == std::string::npos) return;
    i = close + 1;
  } else {
    while (i < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[i])) || rest[i] == '_' || rest[i] == '$' ||
                               static_cast<unsigned char>(rest[i]) >= 0x80))
      ++i;
  }
  if (i == name) return;
  blanks();
  if (!at('.')) return;
  ++i;
  blanks();
  const std::size_t op = i;
  while (i < rest.size() && IsPGOperatorChar(static_cast<unsigned char>(rest[i]))) ++i;
  if (i == op) return;
  const std::string opText = rest.substr(op, i - op);
  blanks();
  if (!at(')')) return;
  ++i;
  // The scanner counts characters, the text holds UTF-8 bytes.
  for (std::size_t b = 0; b < i; ++b)
    if ((static_cast<unsigned char>(rest[b]) & 0xC0) != 0x80) NextCh();
  Sy = syOperator;
  Ident = opText;
}

std::string TPGSQLParser::TextFrom(std::int32_t aPos) {
  // Up to the end of the last symbol read before the current one: a
  // comment between the two is no part of the text ("0 -- new column"
  // written back before its ";" would comment the ";" out). Comments inside
  // the text keep their place and line end.
  // At the end of the text, the text runs to it.
  const std::int32_t end = SyBegPos == fSyBeg ? fPrevSyEnd : fSyEnd;
  if (Sy == syEOF || end < aPos || end > SyBegPos) return TCustomSQLParser::TextFrom(aPos);
  return Trim(CopyText(aPos, end - aPos));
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
