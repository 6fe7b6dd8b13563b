#include "model/dialects/qorPGForms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "model/base/qorUtils.h"
#include "model/dialects/qorDialect.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorClasses.h"

namespace qor {

namespace {

enum class TPGTokKind : unsigned char { Word, Name, String, Number, Op, Punct };

struct TPGTok {
  TPGTokKind Kind;
  std::string Text;  // a word in lower case, a quoted name's content, a literal as written
  bool Gone = false;
};

bool PGFormBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool PGFormWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool PGFormWordChar(char c) { return PGFormWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool PGFormDigit(char c) { return c >= '0' && c <= '9'; }
bool PGFormOpChar(char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '~': case '!':
    case '@': case '#': case '%': case '^': case '&': case '|': case '`': case '?':
      return true;
    default:
      return false;
  }
}

// The tokens of a text, without blanks and comments.
std::vector<TPGTok> PGFormTokens(std::string_view s) {
  std::vector<TPGTok> toks;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (PGFormBlank(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // Comments nest.
      int depth = 0;
      while (i < n) {
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
    } else if (c == '\'' || ((c == 'E' || c == 'e') && i + 1 < n && s[i + 1] == '\'')) {
      const bool escapes = c != '\'';
      std::size_t j = i + (escapes ? 2 : 1);
      while (j < n) {
        if (escapes && s[j] == '\\' && j + 1 < n) {
          j += 2;
        } else if (s[j] == '\'') {
          if (j + 1 < n && s[j + 1] == '\'') j += 2;
          else break;
        } else {
          ++j;
        }
      }
      const std::size_t end = std::min(j + 1, n);
      toks.push_back({TPGTokKind::String, std::string(s.substr(i, end - i))});
      i = end;
    } else if (c == '$' && i + 1 < n && (s[i + 1] == '$' || PGFormWordStart(s[i + 1]))) {
      // A dollar-quoted string: $tag$ ... $tag$.
      std::size_t j = i + 1;
      while (j < n && s[j] != '$' && PGFormWordChar(s[j])) ++j;
      if (j < n && s[j] == '$') {
        const std::string_view tag = s.substr(i, j + 1 - i);
        const std::size_t close = s.find(tag, j + 1);
        const std::size_t end = close == std::string_view::npos ? n : close + tag.size();
        toks.push_back({TPGTokKind::String, std::string(s.substr(i, end - i))});
        i = end;
      } else {
        toks.push_back({TPGTokKind::Punct, "$"});
        ++i;
      }
    } else if (c == '"') {
      std::string name;
      std::size_t j = i + 1;
      while (j < n) {
        if (s[j] == '"') {
          if (j + 1 < n && s[j + 1] == '"') {
            name += '"';
            j += 2;
            continue;
          }
          break;
        }
        name += s[j++];
      }
      toks.push_back({TPGTokKind::Name, std::move(name)});
      i = std::min(j + 1, n);
    } else if (PGFormWordStart(c)) {
      std::size_t j = i;
      while (j < n && PGFormWordChar(s[j])) ++j;
      toks.push_back({TPGTokKind::Word, AnsiLowerCase(s.substr(i, j - i))});
      i = j;
    } else if (PGFormDigit(c) || (c == '.' && i + 1 < n && PGFormDigit(s[i + 1]))) {
      std::size_t j = i;
      while (j < n && (PGFormDigit(s[j]) || s[j] == '.')) ++j;
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && PGFormDigit(s[k])) {
          j = k;
          while (j < n && PGFormDigit(s[j])) ++j;
        }
      }
      toks.push_back({TPGTokKind::Number, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      toks.push_back({TPGTokKind::Op, "::"});
      i += 2;
    } else if (PGFormOpChar(c)) {
      std::size_t j = i;
      while (j < n && PGFormOpChar(s[j]) && !(j > i && ((s[j] == '-' && j + 1 < n && s[j + 1] == '-') ||
                                                        (s[j] == '/' && j + 1 < n && s[j + 1] == '*'))))
        ++j;
      // As the server reads operators: one of several characters ends in +
      // or - only when it holds one of ~ ! @ # % ^ & | ` ?.
      std::string_view op = s.substr(i, j - i);
      if (op.size() > 1 && op.find_first_of("~!@#%^&|`?") == std::string_view::npos)
        while (op.size() > 1 && (op.back() == '+' || op.back() == '-')) op.remove_suffix(1);
      toks.push_back({TPGTokKind::Op, op == "!=" ? std::string("<>") : std::string(op)});
      i += op.size();
    } else {
      toks.push_back({TPGTokKind::Punct, std::string(1, c)});
      ++i;
    }
  }
  return toks;
}

bool PGFormIs(const TPGTok& t, std::string_view aText) {
  return (t.Kind == TPGTokKind::Word || t.Kind == TPGTokKind::Op || t.Kind == TPGTokKind::Punct) && t.Text == aText;
}
bool PGFormIsName(const TPGTok& t) { return t.Kind == TPGTokKind::Word || t.Kind == TPGTokKind::Name; }

// Words that introduce or join clauses and operands, never a function's name.
bool PGFormClauseWord(std::string_view w) {
  // An ORDER BY item's ASC, DESC and NULLS end it as a clause's word does,
  // and GROUP BY and ORDER BY end a FROM list.
  // A rule's DO, INSTEAD and ALSO end its condition.
  static constexpr std::array<std::string_view, 38> kWords{
      "and",   "or",     "not",  "where",  "on",        "select", "when",   "then",      "else",   "check",
      "default", "from", "join", "having", "by",        "as",     "is",     "between",   "case",   "return",
      "distinct", "union", "all", "except", "intersect", "function", "execute", "returning", "asc", "desc",
      "nulls", "limit", "offset", "group", "order", "do", "instead", "also"};
  for (std::string_view k : kWords)
    if (k == w) return true;
  return false;
}

// How tightly an operator binds, as the server's grammar has it; 0 for
// what delimits an operand, and kPGFormAtom for an operand.
constexpr int kPGFormAtom = 20;
int PGFormLevel(const TPGTok& t) {
  if (t.Kind == TPGTokKind::Op) {
    const std::string& o = t.Text;
    if (o == "::") return 12;
    if (o == "^") return 10;
    if (o == "*" || o == "/" || o == "%") return 9;
    if (o == "+" || o == "-") return 8;
    if (o == "=" || o == "<" || o == ">" || o == "<=" || o == ">=" || o == "<>") return 5;
    if (o == "~~" || o == "!~~" || o == "~~*" || o == "!~~*") return 6;
    return 7;
  }
  if (t.Kind == TPGTokKind::Word) {
    const std::string& w = t.Text;
    if (w == "or") return 1;
    if (w == "and") return 2;
    if (w == "not") return 3;
    if (w == "is" || w == "isnull" || w == "notnull") return 4;
    if (w == "between" || w == "in" || w == "like" || w == "ilike" || w == "similar") return 6;
    if (PGFormClauseWord(w)) return 0;
    return kPGFormAtom;
  }
  if (t.Kind == TPGTokKind::Punct) return t.Text == "[" || t.Text == "]" || t.Text == "." ? kPGFormAtom : 0;
  return kPGFormAtom;
}
bool PGFormAssociative(int aLevel) { return aLevel == 1 || aLevel == 2 || (aLevel >= 8 && aLevel <= 10); }

// The words of a type name after a cast's "::" that continue it.
bool PGFormTypeWord(std::string_view w) {
  return w == "varying" || w == "precision" || w == "with" || w == "without" || w == "time" || w == "zone";
}

// The server's name of a type a script may write in short.
std::string PGFormTypeName(const std::string& w) {
  if (w == "int" || w == "int4") return "integer";
  if (w == "int8") return "bigint";
  if (w == "int2") return "smallint";
  if (w == "varchar") return "character";
  if (w == "bool") return "boolean";
  if (w == "decimal") return "numeric";
  if (w == "float8") return "double";
  if (w == "float4") return "real";
  if (w == "timestamptz") return "timestamp";
  return w;
}

// The type names a typed literal starts with (date '2022-01-01'), which the
// server prints as a cast of the literal ('2022-01-01'::date).
bool PGFormLiteralType(std::string_view w) {
  static constexpr std::array<std::string_view, 33> kTypes{
      "date",    "time",   "timestamp", "timestamptz", "timetz",  "interval", "text",   "varchar", "character",
      "char",    "bpchar", "int",       "int2",        "int4",    "int8",     "integer", "smallint", "bigint",
      "numeric", "decimal", "real",     "float4",      "float8",  "double",   "boolean", "bool",    "json",
      "jsonb",   "uuid",   "bytea",     "inet",        "cidr",    "xml"};
  for (std::string_view k : kTypes)
    if (k == w) return true;
  return false;
}

// Where an operand of BETWEEN or IN ends: an operator that binds as loosely
// as they do or looser, a word of a clause or of logic, a delimiter.
bool PGFormOperandEnd(const TPGTok& t) {
  if (t.Kind == TPGTokKind::Op) return PGFormLevel(t) <= 6;
  if (t.Kind == TPGTokKind::Word) return PGFormLevel(t) < kPGFormAtom;
  if (t.Kind == TPGTokKind::Punct) return !PGFormIs(t, "[") && !PGFormIs(t, "]") && !PGFormIs(t, ".");
  return false;
}

// The server's forms of lists and ranges: x IN (a, b) is x = ANY (ARRAY[a,
// b]), x NOT IN (a, b) is x <> ALL (ARRAY[a, b]), a list of one is x = a or
// x <> a; x BETWEEN a AND b is (x >= a AND x <= b) and NOT BETWEEN (x < a OR
// x > b); = SOME is = ANY. A subquery's IN and BETWEEN SYMMETRIC stay.
std::vector<TPGTok> PGFormListsAndRanges(std::vector<TPGTok> in) {
  auto word = [](std::string aText) { return TPGTok{TPGTokKind::Word, std::move(aText)}; };
  auto op = [](std::string aText) { return TPGTok{TPGTokKind::Op, std::move(aText)}; };
  auto punct = [](std::string aText) { return TPGTok{TPGTokKind::Punct, std::move(aText)}; };
  bool any = false;
  for (const TPGTok& t : in)
    if (PGFormIs(t, "in") || PGFormIs(t, "between") || PGFormIs(t, "some")) any = true;
  if (!any) return in;
  // The token after a group that opens at aAt, or aAt + 1.
  auto after = [&in](std::size_t aAt) {
    if (!PGFormIs(in[aAt], "(") && !PGFormIs(in[aAt], "[")) return aAt + 1;
    int depth = 0;
    for (std::size_t j = aAt; j < in.size(); ++j) {
      if (PGFormIs(in[j], "(") || PGFormIs(in[j], "[")) ++depth;
      else if ((PGFormIs(in[j], ")") || PGFormIs(in[j], "]")) && --depth == 0) return j + 1;
    }
    return in.size();
  };
  // Where the operand that ends before aEnd in out starts.
  auto operandStart = [](const std::vector<TPGTok>& out, std::size_t aEnd) {
    std::size_t j = aEnd;
    while (j > 0) {
      const TPGTok& t = out[j - 1];
      if (PGFormIs(t, ")") || PGFormIs(t, "]")) {
        int depth = 0;
        while (j > 0) {
          const TPGTok& g = out[--j];
          if (PGFormIs(g, ")") || PGFormIs(g, "]")) ++depth;
          else if ((PGFormIs(g, "(") || PGFormIs(g, "[")) && --depth == 0) break;
        }
        continue;
      }
      if (PGFormOperandEnd(t)) break;
      --j;
    }
    return j;
  };
  std::vector<TPGTok> out;
  out.reserve(in.size());
  for (std::size_t k = 0; k < in.size(); ++k) {
    TPGTok& t = in[k];
    if (PGFormIs(t, "some") && !out.empty() && out.back().Kind == TPGTokKind::Op && k + 1 < in.size() &&
        PGFormIs(in[k + 1], "(")) {
      out.push_back(word("any"));
      continue;
    }
    if (PGFormIs(t, "in") && k + 2 < in.size() && PGFormIs(in[k + 1], "(") && !PGFormIs(in[k + 2], "select") &&
        !PGFormIs(in[k + 2], "values") && !PGFormIs(in[k + 2], "with") && !PGFormIs(in[k + 2], "(")) {
      const std::size_t close = after(k + 1) - 1;
      if (close >= in.size() || !PGFormIs(in[close], ")")) {
        out.push_back(std::move(t));
        continue;
      }
      bool several = false;
      for (std::size_t j = k + 2; j < close; j = after(j))
        if (PGFormIs(in[j], ",")) several = true;
      const bool negated = !out.empty() && PGFormIs(out.back(), "not");
      if (negated) out.pop_back();
      out.push_back(op(negated ? "<>" : "="));
      if (several) {
        out.push_back(word(negated ? "all" : "any"));
        out.push_back(punct("("));
        out.push_back(word("array"));
        out.push_back(punct("["));
      } else {
        out.push_back(punct("("));
      }
      for (std::size_t j = k + 2; j < close; ++j) out.push_back(std::move(in[j]));
      if (several) out.push_back(punct("]"));
      out.push_back(punct(")"));
      k = close;
      continue;
    }
    if (PGFormIs(t, "between") && k + 1 < in.size() && !PGFormIs(in[k + 1], "symmetric")) {
      const bool negated = !out.empty() && PGFormIs(out.back(), "not");
      if (negated) out.pop_back();
      std::size_t from = k + (PGFormIs(in[k + 1], "asymmetric") ? 2 : 1);
      std::size_t andAt = from;
      while (andAt < in.size() && !PGFormIs(in[andAt], "and") && !PGFormIs(in[andAt], ")") &&
             !PGFormIs(in[andAt], ","))
        andAt = after(andAt);
      std::size_t end = andAt + 1;
      while (end < in.size() && !PGFormOperandEnd(in[end])) end = after(end);
      const std::size_t start = operandStart(out, out.size());
      if (andAt >= in.size() || !PGFormIs(in[andAt], "and") || start == out.size() || from == andAt ||
          end == andAt + 1) {
        if (negated) out.push_back(word("not"));
        out.push_back(std::move(t));
        continue;
      }
      const std::vector<TPGTok> operand(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
      out.resize(start);
      out.push_back(punct("("));
      auto bound = [&](const char* aOp, std::size_t aFrom, std::size_t aTo) {
        out.insert(out.end(), operand.begin(), operand.end());
        out.push_back(op(aOp));
        out.push_back(punct("("));
        for (std::size_t j = aFrom; j < aTo; ++j) out.push_back(in[j]);
        out.push_back(punct(")"));
      };
      bound(negated ? "<" : ">=", from, andAt);
      out.push_back(word(negated ? "or" : "and"));
      bound(negated ? ">" : "<=", andAt + 1, end);
      out.push_back(punct(")"));
      k = end - 1;
      continue;
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Days since 1970-01-01 of a date of the Gregorian calendar.
std::int64_t PGFormDays(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A date/time literal's content by value: a time stamp with a zone at UTC,
// seconds always written, a fraction without its trailing zeros. Empty
// when the text is none.
std::string PGFormDateTime(std::string_view v) {
  auto num = [&v](std::size_t at, std::size_t len, int& out) {
    if (at + len > v.size()) return false;
    out = 0;
    for (std::size_t k = at; k < at + len; ++k) {
      if (!PGFormDigit(v[k])) return false;
      out = out * 10 + (v[k] - '0');
    }
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  std::size_t i = 0;
  bool date = false, time = false;
  if (num(0, 4, y) && v.size() >= 10 && v[4] == '-' && num(5, 2, mo) && v[7] == '-' && num(8, 2, d)) {
    date = true;
    i = 10;
    if (i == v.size()) return std::string(v);
    if (v[i] != ' ' && v[i] != 'T') return {};
    ++i;
  }
  if (!num(i, 2, h) || i + 2 >= v.size() || v[i + 2] != ':' || !num(i + 3, 2, mi)) return {};
  time = true;
  i += 5;
  if (i < v.size() && v[i] == ':') {
    if (!num(i + 1, 2, sec)) return {};
    i += 3;
  }
  std::string fraction;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && PGFormDigit(v[i])) fraction += v[i++];
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  int zone = 0;
  bool zoned = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
    const int sign = v[i] == '-' ? -1 : 1;
    int zh = 0, zm = 0;
    if (!num(i + 1, 2, zh)) return {};
    i += 3;
    if (i < v.size() && v[i] == ':') {
      if (!num(i + 1, 2, zm)) return {};
      i += 3;
    } else if (num(i, 2, zm)) {
      i += 2;
    }
    zone = sign * (zh * 60 + zm);
    zoned = true;
  } else if (i < v.size() && (v[i] == 'Z' || v[i] == 'z')) {
    ++i;
    zoned = true;
  }
  if (i != v.size() || !time) return {};
  char buf[48];
  if (zoned && date) {
    std::int64_t minutes = (PGFormDays(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 24 + h) * 60 + mi - zone;
    std::int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    minutes -= days * 1440;
    // The civil date of the day number.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    mo = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (mo <= 2));
    h = static_cast<int>(minutes / 60);
    mi = static_cast<int>(minutes % 60);
  }
  if (date)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, sec);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, sec);
  std::string out = buf;
  if (!fraction.empty()) out += "." + fraction;
  if (zoned) out += date ? "+00" : "+" + std::to_string(zone);
  return out;
}

// A plain string literal's content, or nullopt-like empty with aOk false.
bool PGFormStringContent(const TPGTok& t, std::string& aOut) {
  if (t.Kind != TPGTokKind::String || t.Text.size() < 2 || t.Text.front() != '\'') return false;
  aOut.clear();
  for (std::size_t k = 1; k + 1 < t.Text.size(); ++k) {
    aOut += t.Text[k];
    if (t.Text[k] == '\'') ++k;
  }
  return true;
}

bool PGFormPlainNumber(std::string_view v) {
  std::size_t k = v.starts_with('-') ? 1 : 0;
  bool digits = false, dot = false;
  for (; k < v.size(); ++k) {
    if (PGFormDigit(v[k])) digits = true;
    else if (v[k] == '.' && !dot) dot = true;
    else return false;
  }
  return digits;
}

}  // namespace

namespace {

// The tokens of a text in the form it is compared in (PGComparedForm);
// without aRowNames (a view's query) NEW and OLD qualify as any name does.
std::vector<TPGTok> PGFormReduced(std::string_view aText, bool aRowNames = true) {
  std::vector<TPGTok> in = PGFormTokens(aText);
  // Words read as the server writes them back.
  std::vector<TPGTok> toks;
  toks.reserve(in.size());
  for (std::size_t k = 0; k < in.size(); ++k) {
    TPGTok& t = in[k];
    // OPERATOR(schema.op), as pg_dump names an operator outside pg_catalog,
    // is the operator the server prints bare on its search path.
    if (t.Kind == TPGTokKind::Word && t.Text == "operator" && k + 5 < in.size() && PGFormIs(in[k + 1], "(") &&
        PGFormIsName(in[k + 2]) && PGFormIs(in[k + 3], ".") && in[k + 4].Kind == TPGTokKind::Op &&
        PGFormIs(in[k + 5], ")")) {
      toks.push_back(std::move(in[k + 4]));
      k += 5;
      continue;
    }
    if (t.Kind == TPGTokKind::Word) {
      const bool joinNext = k + 1 < in.size() && PGFormIs(in[k + 1], "join");
      if ((t.Text == "inner" || t.Text == "outer") && joinNext) continue;
      // The orders the server leaves out: ASC, NULLS LAST ascending and
      // NULLS FIRST descending, and the default operator class of an
      // index's column.
      if (t.Text == "asc") continue;
      if (t.Text == "nulls" && k + 1 < in.size() && (PGFormIs(in[k + 1], "first") || PGFormIs(in[k + 1], "last")) &&
          PGFormIs(in[k + 1], "first") == (!toks.empty() && PGFormIs(toks.back(), "desc"))) {
        ++k;
        continue;
      }
      if (PGDefaultOpClass(t.Text) && !toks.empty() &&
          (toks.back().Kind == TPGTokKind::Name || PGFormIs(toks.back(), ")") ||
           (toks.back().Kind == TPGTokKind::Word && !PGFormClauseWord(toks.back().Text))) &&
          !(k + 1 < in.size() && (PGFormIs(in[k + 1], "(") || PGFormIs(in[k + 1], "."))))
        continue;
      if (t.Text == "procedure" && !toks.empty() && PGFormIs(toks.back(), "execute")) t.Text = "function";
      if (t.Text == "like" || t.Text == "ilike") {
        const bool negated = !toks.empty() && PGFormIs(toks.back(), "not");
        if (negated) toks.pop_back();
        t = {TPGTokKind::Op, (negated ? "!" : "") + std::string(t.Text == "like" ? "~~" : "~~*")};
      }
      if (!toks.empty() && PGFormIs(toks.back(), "::")) {
        t.Text = PGFormTypeName(t.Text);
      } else if (PGFormLiteralType(t.Text) && (toks.empty() || !PGFormIs(toks.back(), "at"))) {
        // A typed literal is the literal the server casts, and the cast of
        // a literal goes below.
        std::size_t j = k + 1;
        while (j < in.size() && in[j].Kind == TPGTokKind::Word && PGFormTypeWord(in[j].Text)) ++j;
        if (j < in.size() && in[j].Kind == TPGTokKind::String && in[j].Text.front() == '\'') {
          k = j - 1;
          continue;
        }
      }
    }
    toks.push_back(std::move(t));
  }
  toks = PGFormListsAndRanges(std::move(toks));
  // Literals by value: a number or a date/time written as a string is the
  // value the server writes back.
  {
    std::vector<TPGTok> valued;
    valued.reserve(toks.size());
    for (std::size_t k = 0; k < toks.size(); ++k) {
      TPGTok& t = toks[k];
      std::string content;
      if (PGFormStringContent(t, content) && PGFormPlainNumber(content)) {
        // A negative number is a minus sign and the number, as a script writes it.
        if (content.front() == '-') valued.push_back({TPGTokKind::Op, "-"});
        valued.push_back({TPGTokKind::Number, content.front() == '-' ? content.substr(1) : content});
        continue;
      }
      if (PGFormStringContent(t, content))
        if (std::string value = PGFormDateTime(content); !value.empty()) t.Text = "'" + value + "'";
      // A relation named in a regclass literal ('public.s'::regclass, as
      // pg_dump 15 writes it) is the one the search path finds bare.
      if (PGFormStringContent(t, content) && k + 2 < toks.size() && PGFormIs(toks[k + 1], "::") &&
          PGFormIs(toks[k + 2], "regclass"))
        if (const std::string_view bare = PGBareTypeName(content); bare.size() != content.size())
          t.Text = "'" + std::string(bare) + "'";
      valued.push_back(std::move(t));
    }
    toks = std::move(valued);
  }
  // Qualifiers go: schema.table.column is column; a rule's or trigger's
  // NEW and OLD stay (aRowNames), where a view's query names tables so.
  for (std::size_t k = 0; k + 2 < toks.size(); ++k)
    if (PGFormIsName(toks[k]) && (!aRowNames || (!PGFormIs(toks[k], "new") && !PGFormIs(toks[k], "old"))) &&
        PGFormIs(toks[k + 1], ".") &&
        (PGFormIsName(toks[k + 2]) || PGFormIs(toks[k + 2], "*"))) {
      toks[k].Gone = toks[k + 1].Gone = true;
      ++k;
    }
  auto live = [&toks] {
    std::vector<TPGTok> out;
    out.reserve(toks.size());
    for (TPGTok& t : toks)
      if (!t.Gone) out.push_back(std::move(t));
    return out;
  };
  toks = live();
  // The alias the server gives a relation whose name a view's query cannot
  // use bare (FROM old old_1): its name, "_" and a number.
  for (std::size_t k = 0; k + 1 < toks.size(); ++k) {
    const std::string& name = toks[k].Text;
    const std::string& alias = toks[k + 1].Text;
    if (!PGFormIsName(toks[k]) || !PGFormIsName(toks[k + 1]) || alias.size() <= name.size() + 1 ||
        alias.compare(0, name.size(), name) != 0 || alias[name.size()] != '_' ||
        (toks[k].Kind == TPGTokKind::Word && PGFormClauseWord(name)))
      continue;
    if (std::all_of(alias.begin() + static_cast<std::ptrdiff_t>(name.size()) + 1, alias.end(), PGFormDigit))
      toks[k + 1].Gone = true;
  }
  toks = live();
  // Matching parentheses.
  auto pairs = [&toks] {
    std::vector<std::size_t> match(toks.size(), std::string::npos), open;
    for (std::size_t k = 0; k < toks.size(); ++k) {
      if (toks[k].Gone) continue;
      if (PGFormIs(toks[k], "(")) {
        open.push_back(k);
      } else if (PGFormIs(toks[k], ")") && !open.empty()) {
        match[k] = open.back();
        match[open.back()] = k;
        open.pop_back();
      }
    }
    return match;
  };
  std::vector<std::size_t> match = pairs();
  auto callOpen = [&toks](std::size_t aOpen) {
    if (aOpen == 0) return false;
    const TPGTok& before = toks[aOpen - 1];
    return (PGFormIsName(before) && !(before.Kind == TPGTokKind::Word && PGFormClauseWord(before.Text))) ||
           PGFormIs(before, "]");
  };
  // The aliases the server gives result columns: AS and a name that
  // repeats the column's or the function's name, and "?column?".
  for (std::size_t k = 0; k + 1 < toks.size(); ++k) {
    if (!PGFormIs(toks[k], "as") || !PGFormIsName(toks[k + 1])) continue;
    const std::string& alias = toks[k + 1].Text;
    bool implied = alias == "?column?";
    if (!implied && k > 0) {
      const TPGTok& before = toks[k - 1];
      if (PGFormIsName(before)) implied = before.Text == alias;
      else if (PGFormIs(before, ")") && match[k - 1] != std::string::npos && match[k - 1] > 0)
        implied = PGFormIsName(toks[match[k - 1] - 1]) && toks[match[k - 1] - 1].Text == alias;
    }
    toks[k].Gone = true;
    if (implied) toks[k + 1].Gone = true;
  }
  toks = live();
  match = pairs();
  // Casts of literals, and the server's casts of operands to text.
  for (std::size_t k = 1; k + 1 < toks.size(); ++k) {
    if (!PGFormIs(toks[k], "::") || toks[k + 1].Kind != TPGTokKind::Word) continue;
    const TPGTok& before = toks[k - 1];
    const bool literal = before.Kind == TPGTokKind::String || before.Kind == TPGTokKind::Number ||
                         (PGFormIs(before, ")") && match[k - 1] == k - 3 &&
                          (toks[k - 2].Kind == TPGTokKind::String || toks[k - 2].Kind == TPGTokKind::Number));
    std::size_t end = k + 2;
    while (end < toks.size() && toks[end].Kind == TPGTokKind::Word && PGFormTypeWord(toks[end].Text)) ++end;
    const bool toText = toks[k + 1].Text == "text" ||
                        (toks[k + 1].Text == "character" && end == k + 3 && toks[k + 2].Text == "varying");
    if (!literal && !toText) continue;
    if (end < toks.size() && PGFormIs(toks[end], "(") && match[end] != std::string::npos) end = match[end] + 1;
    while (end + 1 < toks.size() && PGFormIs(toks[end], "[") && PGFormIs(toks[end + 1], "]")) end += 2;
    for (std::size_t j = k; j < end; ++j) toks[j].Gone = true;
    k = end - 1;
  }
  toks = live();
  match = pairs();
  // Parentheses that precedence does not need, innermost first. Each pair
  // scans what it holds: a nest deeper than any text a server prints keeps
  // its parentheses, so that such a text costs no time per pair.
  constexpr std::size_t kPGFormDeepest = 200;
  std::size_t deepest = 0;
  for (std::size_t k = 0, depth = 0; k < toks.size(); ++k) {
    if (PGFormIs(toks[k], "(")) deepest = std::max(deepest, ++depth);
    else if (PGFormIs(toks[k], ")") && depth > 0) --depth;
  }
  std::vector<std::size_t> open;
  for (std::size_t k = 0; deepest <= kPGFormDeepest && k < toks.size(); ++k) {
    if (PGFormIs(toks[k], "(")) {
      open.push_back(k);
      continue;
    }
    if (!PGFormIs(toks[k], ")") || open.empty()) continue;
    const std::size_t from = open.back();
    open.pop_back();
    if (callOpen(from) || k == from + 1) continue;
    // The loosest operator inside, nested groups that stay being operands.
    int inner = kPGFormAtom;
    int depth = 0;
    int caseDepth = 0;
    for (std::size_t j = from + 1; j < k; ++j) {
      const TPGTok& t = toks[j];
      if (t.Gone) continue;
      if (PGFormIs(t, "(") || PGFormIs(t, "[")) ++depth;
      else if (PGFormIs(t, ")") || PGFormIs(t, "]")) --depth;
      else if (depth == 0 && PGFormIs(t, "case")) ++caseDepth;
      else if (depth == 0 && PGFormIs(t, "end") && caseDepth > 0) --caseDepth;
      else if (depth == 0 && caseDepth == 0)
        // A clause's own words (FROM, JOIN, ON ...) bind nothing inside it.
        inner = std::min(inner, t.Kind == TPGTokKind::Word && PGFormLevel(t) == 0 ? kPGFormAtom : PGFormLevel(t));
    }
    auto neighbour = [&toks](std::size_t aAt, int aStep) {
      for (std::size_t j = aAt;;) {
        if (aStep < 0 && j == 0) return 0;
        j = aStep < 0 ? j - 1 : j + 1;
        if (j >= toks.size()) return 0;
        if (!toks[j].Gone) return PGFormLevel(toks[j]);
      }
    };
    const int left = neighbour(from, -1);
    const int right = neighbour(k, +1);
    const bool single = k == from + 2;
    const bool loose = inner > left || (inner == left && PGFormAssociative(inner) && inner <= 2);
    const bool tight = inner > right || (inner == right && PGFormAssociative(inner));
    if (single || (inner > 0 && loose && tight)) toks[from].Gone = toks[k].Gone = true;
  }
  toks = live();
  while (!toks.empty() && PGFormIs(toks.back(), ";")) toks.pop_back();
  return toks;
}

std::string PGFormJoined(const std::vector<TPGTok>& aToks) {
  std::vector<std::string> words;
  words.reserve(aToks.size());
  for (const TPGTok& t : aToks)
    if (!t.Gone) words.push_back(t.Text);
  return JoinLines(words, " ");
}

// Whether a result column's item ends in an operand, so that a name after
// it is the column's alias.
bool PGFormOperandTail(const TPGTok& t) {
  if (t.Kind == TPGTokKind::Word) return !PGFormClauseWord(t.Text);
  return t.Kind == TPGTokKind::Name || t.Kind == TPGTokKind::String || t.Kind == TPGTokKind::Number ||
         PGFormIs(t, ")") || PGFormIs(t, "]") || PGFormIs(t, "*");
}

}  // namespace

std::string PGComparedForm(std::string_view aText) { return PGFormJoined(PGFormReduced(aText)); }

std::string PGViewComparedForm(std::string_view aQuery, const std::vector<std::string>& aColumns) {
  std::vector<TPGTok> toks = PGFormReduced(aQuery, false);
  // The items of the first result list: after its SELECT (and DISTINCT)
  // up to the clause that ends it, split at the commas of its level.
  std::size_t from = 0;
  for (int depth = 0; from < toks.size(); ++from) {
    if (PGFormIs(toks[from], "(")) ++depth;
    else if (PGFormIs(toks[from], ")")) --depth;
    else if (depth == 0 && PGFormIs(toks[from], "select")) break;
  }
  if (from == toks.size()) return PGFormJoined(toks);
  ++from;
  if (from < toks.size() && (PGFormIs(toks[from], "all") || PGFormIs(toks[from], "distinct"))) ++from;
  std::vector<std::pair<std::size_t, std::size_t>> items;  // [first, end) of each
  std::size_t end = from;
  for (int depth = 0; end < toks.size(); ++end) {
    const TPGTok& t = toks[end];
    if (PGFormIs(t, "(") || PGFormIs(t, "[")) {
      ++depth;
    } else if (PGFormIs(t, ")") || PGFormIs(t, "]")) {
      if (--depth < 0) break;
    } else if (depth == 0 && PGFormIs(t, ",")) {
      items.emplace_back(from, end);
      from = end + 1;
    } else if (depth == 0 && t.Kind == TPGTokKind::Word &&
               (t.Text == "from" || t.Text == "where" || t.Text == "group" || t.Text == "having" ||
                t.Text == "order" || t.Text == "limit" || t.Text == "offset" || t.Text == "union" ||
                t.Text == "except" || t.Text == "intersect" || t.Text == "window" || t.Text == "fetch")) {
      break;
    }
  }
  items.emplace_back(from, end);
  // A lone * (the server lists the columns it stands for when the view is
  // made) is the view's columns that the other items leave.
  std::size_t stars = 0, star = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].second == items[i].first + 1 && PGFormIs(toks[items[i].first], "*")) {
      ++stars;
      star = i;
    }
  std::vector<TPGTok> out;
  if (stars == 1 && aColumns.size() >= items.size()) {
    const std::size_t count = aColumns.size() - (items.size() - 1);
    out.assign(std::make_move_iterator(toks.begin()),
               std::make_move_iterator(toks.begin() + static_cast<std::ptrdiff_t>(items[star].first)));
    for (std::size_t c = 0; c < count; ++c) {
      if (c > 0) out.push_back({TPGTokKind::Punct, ","});
      out.push_back({TPGTokKind::Name, aColumns[star + c]});
    }
    const std::size_t shift = 2 * count - 2;
    out.insert(out.end(), std::make_move_iterator(toks.begin() + static_cast<std::ptrdiff_t>(items[star].second)),
               std::make_move_iterator(toks.end()));
    toks = std::move(out);
    // The items after the star move by the columns it became.
    std::vector<std::pair<std::size_t, std::size_t>> spread(items.begin(),
                                                            items.begin() + static_cast<std::ptrdiff_t>(star));
    for (std::size_t c = 0; c < count; ++c)
      spread.emplace_back(items[star].first + 2 * c, items[star].first + 2 * c + 1);
    for (std::size_t i = star + 1; i < items.size(); ++i)
      spread.emplace_back(items[i].first + shift, items[i].second + shift);
    items = std::move(spread);
  }
  // The view's columns name its items, whatever alias the query gives them
  // (CREATE VIEW v (x) AS SELECT 2: the server writes SELECT 2 AS x); the
  // columns are compared as the view's own.
  for (std::size_t i = 0; i < items.size() && i < aColumns.size(); ++i) {
    const auto [first, last] = items[i];
    if (last < first + 2) continue;
    const TPGTok& alias = toks[last - 1];
    if ((alias.Kind == TPGTokKind::Name || (alias.Kind == TPGTokKind::Word && !PGFormClauseWord(alias.Text))) &&
        PGFormOperandTail(toks[last - 2]))
      toks[last - 1].Gone = true;
  }
  return PGFormJoined(toks);
}

bool PGDefaultOpClass(std::string_view w) {
  static constexpr std::array<std::string_view, 24> kClasses{
      "int2_ops",     "int4_ops",       "int8_ops",     "text_ops",      "bpchar_ops", "numeric_ops",
      "float4_ops",   "float8_ops",     "date_ops",     "time_ops",      "timetz_ops", "timestamp_ops",
      "timestamptz_ops", "interval_ops", "bool_ops",    "bytea_ops",     "char_ops",   "name_ops",
      "oid_ops",      "uuid_ops",       "money_ops",    "jsonb_ops",     "array_ops",  "enum_ops"};
  for (std::string_view k : kClasses)
    if (k == w) return true;
  return false;
}

std::string PGPartitionBoundForm(std::string_view aBound) {
  std::vector<TPGTok> toks = PGFormReduced(aBound);
  for (TPGTok& t : toks) {
    std::string& v = t.Text;
    const bool date = t.Kind == TPGTokKind::String && v.size() >= 12 && v.front() == '\'' && v[5] == '-' &&
                      v[8] == '-' && PGFormDigit(v[1]) && PGFormDigit(v[10]);
    if (!date) continue;
    if (v.size() == 12) v.insert(11, " 00:00:00");
    else if (v.ends_with("+00'")) v.erase(v.size() - 4, 3);
  }
  return PGFormJoined(toks);
}

std::string_view PGBareTypeName(std::string_view aName) {
  const std::string_view schema = DialectTraits(TDatabaseType::dbPostgreSQL).DefaultSchema;
  if (aName.size() > schema.size() && aName[schema.size()] == '.' && aName.substr(0, schema.size()) == schema)
    return aName.substr(schema.size() + 1);
  return aName;
}

namespace {

// The compared form of a rule's text without the column lists of its
// INSERTs: the server writes out the list a rule's INSERT left to the
// table's columns.
std::string PGRuleForm(std::string_view aText) {
  std::string form = PGComparedForm(aText);
  for (std::size_t at = form.find("insert into "); at != std::string::npos; at = form.find("insert into ", at + 1)) {
    const std::size_t name = at + 12;
    const std::size_t blank = form.find(' ', name);
    if (blank == std::string::npos || form.compare(blank, 3, " ( ") != 0) continue;
    const std::size_t close = form.find(" ) ", blank + 3);
    if (close == std::string::npos) continue;
    const std::size_t next = close + 3;
    if (form.compare(next, 6, "values") != 0 && form.compare(next, 6, "select") != 0) continue;
    form.erase(blank, close + 2 - blank);
  }
  return form;
}

bool PGSameRule(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::string fa = PGComparedForm(a), fb = PGComparedForm(b);
  if (fa == fb) return true;
  // Only where one side left the lists out: two lists of their own differ.
  const std::string ra = PGRuleForm(a), rb = PGRuleForm(b);
  return ra == rb && (ra == fa || rb == fb);
}

}  // namespace

void AlignPGTexts(TCustomObjs& aMaster) {
  auto same = [](const std::string& a, const std::string& b) {
    return a == b || PGComparedForm(a) == PGComparedForm(b);
  };
  auto alignBody = [&same](TDbObj& aM, TDbObj& aT) {
    if (aM.Body() == aT.Body() || !same(aM.Body(), aT.Body())) return;
    aT.SetBody(aM.Body());
    aT.KeepDefinition(aT.Def());
  };
  auto alignDefault = [&same](const TFldData& aM, TFldData& aT) {
    const std::string m = aM.DefValue();
    if (m.empty() || m == aT.DefValue() || !same(m, aT.DefValue())) return;
    aT.SetDefValue(m);
  };
  // The target keeps its side's spelling of a type no more than of a text.
  auto alignType = [](const TFldData& aM, TFldData& aT) {
    if (aM.DomainName == aT.DomainName || aM.FieldType != TDBFieldType::iftDomain ||
        aT.FieldType != TDBFieldType::iftDomain || PGBareTypeName(aM.DomainName) != PGBareTypeName(aT.DomainName))
      return false;
    aT.DomainName = aM.DomainName.str();
    return true;
  };
  auto alignTypes = [&alignType](const TOwnedNamedList<TFldData>& aM, const TOwnedNamedList<TFldData>& aT) {
    bool aligned = false;
    for (int i = 0; i < aM.Count() && i < aT.Count(); ++i)
      if (aM[i] && aT[i] && alignType(*aM[i], *aT[i])) aligned = true;
    return aligned;
  };
  for (const auto& entry : aMaster.Tbl)
    if (entry.Obj && entry.Obj->RefObj()) {
      auto* tbl = ObjAs<TTblData>(entry.Obj.get());
      if (!tbl) continue;
      if (auto* ref = ObjAs<TTblData>(tbl->RefObj()); ref && tbl->Rare().Partition2 != ref->Rare().Partition2) {
        // A partition's bound as the server prints it for its key's type.
        const auto [parent, bound] = PGPartitionParts(tbl->Rare().Partition2.str());
        const auto [refParent, refBound] = PGPartitionParts(ref->Rare().Partition2.str());
        if (!bound.empty() && PGTableKey(parent) == PGTableKey(refParent) &&
            PGPartitionBoundForm(bound) == PGPartitionBoundForm(refBound))
          ref->EditRare().Partition2 = tbl->Rare().Partition2;
      }
      // A child's own defaults of the columns it inherits.
      if (auto* ref = ObjAs<TTblData>(tbl->RefObj()); ref && tbl->HasRare() && ref->HasRare())
        for (auto& [column, value] : ref->EditRare().ChildDefaults)
          if (const std::string* mine = PGChildDefault(*tbl, column);
              mine && *mine != value && PGSameDefault(*mine, value))
            value = *mine;
      for (const auto& fld : tbl->Flds)
        if (auto* other = fld.Obj ? ObjAs<TFldData>(fld.Obj->RefObj()) : nullptr) {
          alignType(*fld.Obj, *other);
          alignDefault(*fld.Obj, *other);
          if (fld.Obj->Computed()) alignBody(*fld.Obj, *other);
          // A stored generated column's expression, as the server prints it.
          if (const std::string m = fld.Obj->Rare().GeneratedAs.str(), t = other->Rare().GeneratedAs.str();
              !m.empty() && !t.empty() && m != t && same(m, t))
            other->EditRare().GeneratedAs = m;
        }
    }
  for (const auto& entry : aMaster.Dmn)
    if (auto* ref = entry.Obj ? ObjAs<TDmnData>(entry.Obj->RefObj()) : nullptr) {
      auto* dmn = ObjAs<TDmnData>(entry.Obj.get());
      if (!dmn || !dmn->fData || !ref->fData) continue;
      if (alignType(*dmn->fData, *ref->fData)) ref->KeepDefinition(ref->Def());
      alignDefault(*dmn->fData, *ref->fData);
      bool checks = dmn->PGChecks.size() == ref->PGChecks.size() && !dmn->PGChecks.empty();
      for (std::size_t k = 0; checks && k < dmn->PGChecks.size(); ++k)
        checks = same(dmn->PGChecks[k].Expr, ref->PGChecks[k].Expr);
      if (checks) {
        for (std::size_t k = 0; k < dmn->PGChecks.size(); ++k) ref->PGChecks[k].Expr = dmn->PGChecks[k].Expr;
        ref->fData->SetCheckDef(dmn->fData->CheckDef());
      }
    }
  for (const auto& entry : aMaster.Prc) {
    auto* prc = entry.Obj ? ObjAs<TPrcData>(entry.Obj.get()) : nullptr;
    auto* ref = prc ? ObjAs<TPrcData>(prc->RefObj()) : nullptr;
    if (!ref) continue;
    const bool params = alignTypes(prc->Params, ref->Params);
    if (alignTypes(prc->Returns, ref->Returns) || params) ref->KeepDefinition(ref->Def());
  }
  for (const auto& entry : aMaster.Ctr) {
    auto* ctr = entry.Obj ? ObjAs<TCtrData>(entry.Obj.get()) : nullptr;
    auto* ref = ctr ? ObjAs<TCtrData>(ctr->RefObj()) : nullptr;
    if (!ref || ref->ctType() != TConstraintType::ctCheck) continue;
    alignBody(*ctr, *ref);
    if (ctr->Body() == ref->Body()) continue;
    // The server casts a column of a domain type to the domain's base type
    // where the check compares it ((d)::integer < 1000).
    const TTblData* table = ObjAs<TTblData>(aMaster.Tbl.FindObject(QualifiedName(ctr->Schema(), ctr->TblName())));
    if (!table) continue;
    std::string mine = PGComparedForm(ctr->Body()), theirs = PGComparedForm(ref->Body());
    for (const auto& fld : table->Flds) {
      if (!fld.Obj || fld.Obj->FieldType != TDBFieldType::iftDomain) continue;
      const TDmnData* domain = ObjAs<TDmnData>(aMaster.Dmn.FindObject(fld.Obj->DomainName));
      if (!domain)
        domain = ObjAs<TDmnData>(aMaster.Dmn.FindObject(QualifiedName(table->Schema(), fld.Obj->DomainName)));
      if (!domain || !domain->fData) continue;
      const std::string name = PGComparedForm(fld.Obj->ObjName());
      const std::string base = PGComparedForm(domain->fData->FieldTypeDef());
      for (const std::string& cast : {"( " + name + " ) :: " + base, name + " :: " + base}) {
        mine = ReplaceAll(std::move(mine), cast, name);
        theirs = ReplaceAll(std::move(theirs), cast, name);
      }
    }
    if (mine != theirs) continue;
    ref->SetBody(ctr->Body());
    ref->KeepDefinition(ref->Def());
  }
  for (const auto& entry : aMaster.Idx) {
    auto* idx = entry.Obj ? ObjAs<TIdxData>(entry.Obj.get()) : nullptr;
    auto* ref = idx ? ObjAs<TIdxData>(idx->RefObj()) : nullptr;
    if (!ref) continue;
    alignBody(*idx, *ref);
    // A partial index's predicate, as the server prints it back.
    const std::string where = idx->Rare().WhereCond.str();
    if (where.empty() || where == ref->Rare().WhereCond.str() || !same(where, ref->Rare().WhereCond.str())) continue;
    ref->EditRare().WhereCond = where;
    ref->KeepDefinition(ref->Def());
  }
  // A view's query is read beside its columns, as the server reads it.
  auto columns = [](const TViwData& aView) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(aView.Flds.Count()));
    for (const auto& fld : aView.Flds) names.push_back(fld.Obj ? fld.Obj->ObjName() : std::string());
    return names;
  };
  for (const auto& entry : aMaster.Viw) {
    auto* viw = entry.Obj ? ObjAs<TViwData>(entry.Obj.get()) : nullptr;
    auto* ref = viw ? ObjAs<TViwData>(viw->RefObj()) : nullptr;
    if (!ref) continue;
    // A script's * over a subquery stands for columns its reader does not
    // know: they are the server's, where the queries are otherwise one.
    std::vector<std::string> mine = columns(*viw), theirs = columns(*ref);
    auto known = [](const std::vector<std::string>& aNames) {
      return !aNames.empty() && std::find(aNames.begin(), aNames.end(), std::string()) == aNames.end();
    };
    const bool unknown = known(mine) != known(theirs) && !mine.empty() && !theirs.empty();
    if (unknown && known(mine)) theirs = mine;
    else if (unknown) mine = theirs;
    if (viw->Body() == ref->Body() ||
        (!same(viw->Body(), ref->Body()) &&
         PGViewComparedForm(viw->Body(), mine) != PGViewComparedForm(ref->Body(), theirs)))
      continue;
    ref->SetBody(viw->Body());
    ref->KeepDefinition(unknown ? viw->Def() : ref->Def());
  }
  for (const auto& entry : aMaster.Trg)
    if (auto* ref = entry.Obj ? entry.Obj->RefObj() : nullptr) alignBody(*entry.Obj, *ref);
  for (const auto& entry : aMaster.Rul) {
    auto* rul = entry.Obj ? ObjAs<TRulData>(entry.Obj.get()) : nullptr;
    auto* ref = rul ? ObjAs<TRulData>(rul->RefObj()) : nullptr;
    if (!ref || rul->Def() == ref->Def() || !PGSameRule(rul->Def(), ref->Def())) continue;
    ref->Cond = rul->Cond;
    ref->Action = rul->Action;
    ref->Nothing = rul->Nothing;
    ref->RuleExpr = rul->RuleExpr;
  }
}


void PGCreateRoutinesCalledBy(TDbObj& aObj, std::string_view aText) {
  TCustomObjs* objs = aObj.Objs();
  if (!objs || objs->Prc.Empty() || aText.find('(') == std::string_view::npos) return;
  const std::vector<TPGTok> toks = PGFormTokens(aText);
  for (std::size_t k = 0; k + 1 < toks.size(); ++k) {
    if (!PGFormIsName(toks[k]) || !PGFormIs(toks[k + 1], "(")) continue;
    const std::string& name = toks[k].Text;
    if (toks[k].Kind == TPGTokKind::Word && (PGFormClauseWord(name) || name == "nextval")) continue;
    const bool qualified = k >= 2 && PGFormIs(toks[k - 1], ".") && PGFormIsName(toks[k - 2]);
    for (const auto& entry : objs->Prc) {
      TDbObj* prc = entry.Obj.get();
      if (!prc || prc->ObjCreated() || prc == &aObj || prc->ObjName() != name ||
          (qualified && prc->Schema() != toks[k - 2].Text))
        continue;
      prc->CreateDependDef();
    }
  }
}

std::string PGRelationNamed(std::string_view aText, const std::vector<std::string>& aRelations,
                            const std::string& aSchema) {
  if (aRelations.empty()) return {};
  const std::vector<TPGTok> toks = PGFormTokens(aText);
  auto known = [&](const std::string& aName) {
    return std::find(aRelations.begin(), aRelations.end(), aName) != aRelations.end();
  };
  for (std::size_t k = 0; k < toks.size(); ++k) {
    if (!PGFormIsName(toks[k])) continue;
    if (k + 2 < toks.size() && PGFormIs(toks[k + 1], ".") && PGFormIsName(toks[k + 2])) {
      if (const std::string name = toks[k].Text + "." + toks[k + 2].Text; known(name)) return name;
      k += 2;
      continue;
    }
    for (const std::string& schema : {aSchema, std::string("public")})
      if (const std::string name = schema + "." + toks[k].Text; known(name)) return name;
  }
  return {};
}

void PGCreateRoutinesCalledInColumn(TFldData& aFld) {
  if (!aFld.Rare().GeneratedAs.empty()) PGCreateRoutinesCalledBy(aFld, aFld.Rare().GeneratedAs);
  if (!aFld.CheckDef().empty()) PGCreateRoutinesCalledBy(aFld, aFld.CheckDef());
}

}  // namespace qor
