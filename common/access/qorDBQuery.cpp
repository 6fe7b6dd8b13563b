// The query base, its values, parameters and fields, and the ":name"
// marker scan.
#include "access/qorDBQuery.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "access/qorDBEngine.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

using namespace std::chrono;

// Marked as never returning, so that the As... readers below can end with this call and need no
// return value after it.
[[noreturn]] void ConversionError(std::string_view aText, std::string_view aKind) {
  throw EDatabaseError("'" + std::string(aText) + "' is not a valid " + std::string(aKind) + " value");
}

// The whole trimmed text must be the number: "12" passes, "12x" and an empty text do not. A number
// outside 64 bits also gives false, which lets AsInt64 try the text as a decimal and raise there.
bool ParseInt64(std::string_view aText, std::int64_t& aValue) {
  const std::string t = Trim(aText);
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, aValue);
  return ec == std::errc() && ptr == end && begin != end;
}

// Same rule as ParseInt64: nothing may remain behind the number. An exponent is read too, so "1e3"
// gives 1000.
bool ParseDouble(std::string_view aText, double& aValue) {
  const std::string t = Trim(aText);
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, aValue);
  return ec == std::errc() && ptr == end && begin != end;
}

// The upper bound is tested with >= because 2^63 is exact as a double while the largest int64 is
// not; the lower bound -2^63 itself fits. The test must come before the cast, which is undefined
// outside the range. Infinity and NaN raise as well.
std::int64_t DoubleToInt64(double aValue, std::string_view aText) {
  // A decimal value read as an integer loses its fraction, as a cast does.
  if (!std::isfinite(aValue) || aValue >= 9223372036854775808.0 || aValue < -9223372036854775808.0)
    ConversionError(aText, "integer");
  return static_cast<std::int64_t>(aValue);
}

// Reads "HH:MM[:SS[.f...]]" from the front of aText.
bool ParseTimeOfDay(std::string_view aText, microseconds& aValue) {
  int h = 0, m = 0, s = 0;
  long frac = 0;
  int fracDigits = 0;
  std::size_t i = 0;
  // Reads up to aMaxDigits digits from i and leaves i behind them; false when there is none.
  // "7:05" gives hour 7, while "123:00" stops after 12 and fails because a colon must follow.
  auto number = [&](int& aOut, std::size_t aMaxDigits) {
    std::size_t start = i;
    aOut = 0;
    while (i < aText.size() && i - start < aMaxDigits && aText[i] >= '0' && aText[i] <= '9')
      aOut = aOut * 10 + (aText[i++] - '0');
    return i > start;
  };
  if (!number(h, 2) || i >= aText.size() || aText[i] != ':') return false;
  ++i;
  if (!number(m, 2)) return false;
  if (i < aText.size() && aText[i] == ':') {
    ++i;
    if (!number(s, 2)) return false;
    if (i < aText.size() && aText[i] == '.') {
      ++i;
      while (i < aText.size() && aText[i] >= '0' && aText[i] <= '9') {
        // Digits after the sixth are passed over without rounding, but i still moves on, so that
        // the test for leftover text below accepts them.
        if (fracDigits < 6) {
          frac = frac * 10 + (aText[i] - '0');
          ++fracDigits;
        }
        ++i;
      }
    }
  }
  // The caller hands over the whole rest of its text, so anything left behind the time makes it
  // invalid. aValue is written only after this test.
  if (i != aText.size() || h > 23 || m > 59 || s > 59) return false;
  // Scales the fraction to microseconds: ".5" leaves frac at 5 with one digit, and five
  // multiplications make it 500000.
  for (int d = fracDigits; d < 6; ++d) frac *= 10;
  aValue = hours(h) + minutes(m) + seconds(s) + microseconds(frac);
  return true;
}

}  // namespace

// For years of four digits the result is a text that TryStrToDateTime reads back to the same
// value.
std::string DateTimeToStr(TDateTime aValue) {
  // floor, not a cast toward zero, keeps the time of day positive before 1970: one microsecond
  // before the epoch becomes 1969-12-31 23:59:59.999999.
  const auto day = floor<days>(aValue);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> tod{aValue - day};
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                        static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                        static_cast<int>(tod.seconds().count()));
  std::string result(buf, static_cast<std::size_t>(n));
  if (const auto us = tod.subseconds().count(); us != 0) {
    // Firebird keeps ten-thousandths of a second: show four digits, six when finer.
    if (us % 100 == 0) {
      // The leading zeros carry the place value: 123400 microseconds give ".1234" and 500 give
      // ".0005".
      std::snprintf(buf, sizeof buf, ".%04d", static_cast<int>(us / 100));
    } else {
      std::snprintf(buf, sizeof buf, ".%06d", static_cast<int>(us));
    }
    result += buf;
  }
  return result;
}

// Accepts a date, a date and time parted by a blank or "T", or a time alone. aValue stays
// untouched when the result is false.
bool TryStrToDateTime(std::string_view aText, TDateTime& aValue) {
  const std::string t = Trim(aText);
  std::string_view s = t;
  microseconds tod{0};
  // The length test comes first, so that the fixed positions read here and in digits lie inside
  // the text.
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    int y = 0, mo = 0, d = 0;
    auto digits = [&](std::size_t aFrom, std::size_t aCount, int& aOut) {
      aOut = 0;
      for (std::size_t k = aFrom; k < aFrom + aCount; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        aOut = aOut * 10 + (s[k] - '0');
      }
      return true;
    };
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d)) return false;
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // Refuses days the calendar lacks, such as 2023-02-29, before the conversion to sys_days.
    if (!ymd.ok()) return false;
    if (s.size() > 10) {
      if (s[10] != ' ' && s[10] != 'T') return false;
      if (!ParseTimeOfDay(s.substr(11), tod)) return false;
    }
    aValue = TDateTime(sys_days(ymd).time_since_epoch() + tod);
    return true;
  }
  if (!ParseTimeOfDay(s, tod)) return false;
  // A time without a date lands on the epoch day: "12:30" becomes 1970-01-01 12:30:00.
  aValue = TDateTime(tod);
  return true;
}

// ---- TDataValue --------------------------------------------------------------

std::string TDataValue::AsString() const {
  // One overload for each alternative of the variant. The other readers fall back on this text for
  // their conversions and their error messages.
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      char buf[64];
      // to_chars without a precision writes the shortest text that reads back to the same double,
      // without regard to the locale: 0.1 gives "0.1".
      auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
      return ec == std::errc() ? std::string(buf, ptr) : std::string();
    }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(TDateTime v) const { return DateTimeToStr(v); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const TBytes& v) const { return v.Data; }
  };
  return std::visit(Visitor{}, fValue);
}

// Null reads as 0, so a caller that must tell the two apart has to ask IsNull first. Text is tried
// as an integer before a decimal, because a double cannot hold every large int64 exactly; "2.9"
// fails the first attempt and gives 2 by the second.
std::int64_t TDataValue::AsInt64() const {
  if (IsNull()) return 0;
  if (auto* i = std::get_if<std::int64_t>(&fValue)) return *i;
  if (auto* b = std::get_if<bool>(&fValue)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&fValue)) return DoubleToInt64(*d, AsString());
  if (IsDateTime()) ConversionError(AsString(), "integer");
  const std::string text = AsString();
  std::int64_t result = 0;
  if (ParseInt64(text, result)) return result;
  double d = 0;
  if (ParseDouble(text, d)) return DoubleToInt64(d, text);
  ConversionError(text, "integer");
}

std::int32_t TDataValue::AsInteger() const {
  const std::int64_t v = AsInt64();
  // Checks the range before narrowing: 2147483648 raises instead of wrapping to a negative number.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    ConversionError(AsString(), "integer");
  return static_cast<std::int32_t>(v);
}

double TDataValue::AsFloat() const {
  if (IsNull()) return 0;
  if (auto* d = std::get_if<double>(&fValue)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&fValue)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&fValue)) return *b ? 1 : 0;
  if (IsDateTime()) ConversionError(AsString(), "floating point");
  const std::string text = AsString();
  double result = 0;
  if (ParseDouble(text, result)) return result;
  ConversionError(text, "floating point");
}

// Numbers and text follow different rules: the number 2 is true because it is not zero, but the
// text "2" raises, since only TRUE, FALSE, 1 and 0 are known words.
bool TDataValue::AsBoolean() const {
  if (IsNull()) return false;
  if (auto* b = std::get_if<bool>(&fValue)) return *b;
  if (IsInteger() || IsFloat()) return AsFloat() != 0;
  const std::string text = Trim(AsString());
  if (SameText(text, "TRUE") || text == "1") return true;
  if (SameText(text, "FALSE") || text == "0") return false;
  ConversionError(text, "boolean");
}

TDateTime TDataValue::AsDateTime() const {
  if (IsNull()) return TDateTime{};
  if (auto* dt = std::get_if<TDateTime>(&fValue)) return *dt;
  const std::string text = AsString();
  TDateTime result{};
  // Only text and bytes are parsed; a number or boolean raises without an attempt to read it as a
  // date.
  if (!(IsText() || IsBytes()) || !TryStrToDateTime(text, result)) ConversionError(text, "date and time");
  return result;
}

std::string TDataValue::AsBytes() const { return AsString(); }

// ---- parameters and fields ------------------------------------------------------

namespace {

// The first item whose name (read by aName) is aWanted, letter case ignored.
template <class T, class F>
T* FindByName(const std::vector<std::unique_ptr<T>>& aItems, std::string_view aWanted, F aName) {
  // A linear search in list order, so among items with the same name the first one wins.
  for (const auto& item : aItems)
    if (SameText(aName(*item), aWanted)) return item.get();
  return nullptr;
}

}  // namespace

// Each item is allocated on its own, so the returned reference stays valid when later additions
// make the vector grow. It ends when the list is cleared.
TParam& TParams::Add(std::string aName) { return *fItems.emplace_back(std::make_unique<TParam>(std::move(aName))); }

TParam* TParams::FindParam(std::string_view aName) {
  // The spelled-out reference return type keeps the lambda from copying the name for each
  // comparison.
  return FindByName(fItems, aName, [](const TParam& p) -> const std::string& { return p.Name; });
}

TParam& TParams::ParamByName(std::string_view aName) {
  if (TParam* p = FindParam(aName)) return *p;
  throw EDatabaseError("Parameter \"" + std::string(aName) + "\" not found");
}

// A name used twice in a statement has two parameters, but ParamByName reaches only the first. For
// "a = :A or b = :A" with the first bound, ValueAt(1) finds its own item unbound and gives the
// first one's value. With none bound, the unbound item itself comes back.
const TParam& TParams::ValueAt(int aIndex) const {
  const TParam& own = (*this)[aIndex];
  if (own.Bound()) return own;
  for (const auto& p : fItems)
    if (p.get() != &own && p->Bound() && SameText(p->Name, own.Name)) return *p;
  return own;
}

TField& TFields::Add(std::string aFieldName, TFieldType aDataType, int aSize) {
  return *fItems.emplace_back(std::make_unique<TField>(std::move(aFieldName), aDataType, aSize));
}

TField* TFields::FindField(std::string_view aName) {
  return FindByName(fItems, aName, [](const TField& f) -> const std::string& { return f.FieldName; });
}

TField& TFields::FieldByName(std::string_view aName) {
  if (TField* f = FindField(aName)) return *f;
  throw EDatabaseError("Field \"" + std::string(aName) + "\" not found");
}

// Picks the setter by the type the value holds, so that numbers and dates do not pass through
// text. Null must be tested first, because the As... readers would turn it into 0, false or empty
// text.
void BindValue(TParam& aParam, const TField& aField) {
  const TDataValue& v = aField.Value();
  if (v.IsNull()) {
    aParam.Clear();
  } else if (v.IsBytes()) {
    aParam.SetAsBlob(v.AsBytes());
  } else if (v.IsInteger()) {
    aParam.SetAsInt64(v.AsInt64());
  } else if (v.IsFloat()) {
    aParam.SetAsFloat(v.AsFloat());
  } else if (v.IsBoolean()) {
    aParam.SetAsBoolean(v.AsBoolean());
  } else if (v.IsDateTime()) {
    aParam.SetAsDateTime(v.AsDateTime());
  } else {
    aParam.SetAsString(v.AsString());
  }
}

// ---- TQORQuery -------------------------------------------------------------------

TQORQuery::~TQORQuery() {
  // Takes the query off the wrapper's list, which would otherwise keep a pointer to a freed
  // object. The pointer is null when the wrapper was let go earlier.
  if (fDatabase) fDatabase->DetachQuery(this);
}

void TQORQuery::SetDatabase(TQORDatabase* aValue) {
  if (aValue == fDatabase) return;
  if (fDatabase) {
    DatabaseGone();
    fDatabase->DetachQuery(this);
  }
  fDatabase = aValue;
  if (fDatabase) fDatabase->AttachQuery(this);
}

// The fields go together with the wrapper. Afterwards CheckDatabase raises until another wrapper
// is set.
void TQORQuery::DatabaseGone() {
  fDatabase = nullptr;
  fFields.Clear();
}

TQORDatabase& TQORQuery::CheckDatabase() const {
  if (!fDatabase) throw EDatabaseError(ClassName() + ": no database connection");
  return *fDatabase;
}

std::string TQORQuery::SQLText() const {
  std::string result;
  for (std::size_t i = 0; i < fSQL.size(); ++i) {
    if (i) result += "\r\n";
    result += fSQL[i];
  }
  return result;
}

void TQORQuery::SetSQL(std::string_view aText) {
  fSQL.clear();
  // An empty text leaves no line at all, not one empty line.
  if (!aText.empty()) {
    for (std::string& line : SplitCrLfLines(aText)) fSQL.push_back(std::move(line));
  }
  Reparse();
}

// Each added line runs Reparse, which throws away the parameters with their values; add all lines
// before setting any value.
void TQORQuery::AddSQL(std::string_view aLine) {
  fSQL.emplace_back(aLine);
  Reparse();
}

void TQORQuery::ClearSQL() {
  fSQL.clear();
  Reparse();
}

void TQORQuery::SetParamCheck(bool aValue) {
  // Leaving early when nothing changes also keeps the parameter values, which Reparse would drop.
  if (aValue == fParamCheck) return;
  fParamCheck = aValue;
  Reparse();
}

TParam& TQORQuery::ParamByName(std::string_view aParamName) {
  // With the parameter check off, Reparse leaves the list empty, so the names are collected here
  // on first demand. The replaced text is discarded and fServerSQL stays as it was.
  if (fParams.Empty()) {
    std::vector<std::string> names;
    ReplaceSQLParams(SQLText(), &names, [this](std::size_t i) { return MarkerText(i); }, ReduceDoubleColon(),
                     BackslashEscapes());
    for (std::string& n : names) fParams.Add(std::move(n));
  }
  return fParams.ParamByName(aParamName);
}

// Rebuilds the server text and the parameters from the SQL lines. There is one parameter per
// marker, in marker order and with repeated names kept, so index i in fParams belongs to marker i.
void TQORQuery::Reparse() {
  fParams.Clear();
  if (fParamCheck) {
    std::vector<std::string> names;
    fServerSQL = ReplaceSQLParams(SQLText(), &names, [this](std::size_t i) { return MarkerText(i); },
                                  ReduceDoubleColon(), BackslashEscapes());
    for (std::string& n : names) fParams.Add(std::move(n));
  } else {
    fServerSQL = SQLText();
  }
  // Called last, when the server text and the parameters already agree with the new SQL.
  SQLChanged();
}

void TQORQuery::SQLChanged() {}

// Runs the statements in order and stops at the first error or unexpected row count. It neither
// starts nor ends a transaction; that stays with the caller.
TQORBatchResult TQORQuery::ExecBatch(const std::vector<TQORBatchStatement>& aBatch) {
  TQORBatchResult result;
  // The parameters must exist for the count test and the assignment below. The setting stays on
  // after the batch.
  SetParamCheck(true);
  const std::string* text = nullptr;
  for (const TQORBatchStatement& s : aBatch) {
    try {
      // A text that repeats keeps its preparation (the Firebird kind
      // prepares a statement once for all its values).
      if (!text || *text != s.SQL) {
        text = nullptr;
        SetSQL(s.SQL);
        text = &s.SQL;
      }
      // Must come before the assignment, which indexes both lists by the same i. Values are
      // matched by position; names are not compared.
      if (fParams.Count() != s.Params.Count())
        throw EDatabaseError("The statement has " + std::to_string(fParams.Count()) + " parameters, " +
                             std::to_string(s.Params.Count()) + " given");
      for (int i = 0; i < s.Params.Count(); ++i) fParams[i] = s.Params[i];
      ExecSQL();
      result.Rows.push_back(RowsAffected());
      // A mismatch is no error: Error stays empty and the count is already in Rows. If the second
      // of three statements expects 1 row and changes 0, Rows ends with that 0 and the third never
      // runs. A negative number on either side switches the test off.
      if (s.ExpectRows >= 0 && RowsAffected() >= 0 && RowsAffected() != s.ExpectRows) break;
    } catch (const std::exception& e) {
      result.Error = e.what();
      break;
    }
  }
  return result;
}

// ---- the marker scan -----------------------------------------------------------

namespace {

bool IsQuoteChar(char c) { return c == '\'' || c == '"' || c == '`'; }

bool IsBlankChar(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The characters that end a parameter name. The dot is not among them, so ":NEW.ID" is one name.
bool IsNameDelimiter(char c) {
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '`': case '!': case '"': case '%': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case '-': case '/': case ';': case '<': case '=':
    case '>': case '?': case '[': case '\\': case ']': case '^': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

// Copies the SQL in one pass, puts aMarker's text in place of each ":name" outside quotes, and
// appends the names in order of appearance, repeats included. aNames may be null when only the
// text is wanted.
std::string ReplaceSQLParams(std::string_view aSQL, std::vector<std::string>* aNames,
                             const std::function<std::string(std::size_t)>& aMarker, bool aReduceDoubleColon,
                             bool aBackslashEscapes) {
  std::string result;
  result.reserve(aSQL.size());
  const std::size_t n = aSQL.size();
  // The quote of the literal or quoted name being read, 0 outside one: only
  // the quote that opened it closes it, as the server reads it, so that a
  // value holding another quote hides no marker after it.
  char quote = 0;
  auto takeQuote = [&quote](char c) {
    if (quote == 0)
      quote = c;
    else if (c == quote)
      quote = 0;
  };
  // Whether every character so far is a blank or a digit: "1:X" at the very
  // start is a marker although a digit stands before the colon.
  bool onlyDigitsSoFar = true;
  std::size_t markers = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = aSQL[i];
    // A following colon is left to the "::" branch below, and a colon before a blank is plain
    // text. i > 0 is needed because the next line reads the character before.
    if (c == ':' && quote == 0 && i + 1 < n && !IsBlankChar(aSQL[i + 1]) && aSQL[i + 1] != ':' && i > 0) {
      const char before = aSQL[i - 1];
      const bool digitStart = onlyDigitsSoFar && before >= '0' && before <= '9';
      // A colon right after a letter, digit or underscore belongs to the text: "x[1:2]" holds no
      // marker, while "x=:b" holds the marker b.
      if (digitStart || !IsNameChar(before)) {
        std::size_t j = i + 1;
        bool quoted = false;
        bool castFollows = false;
        for (; j < n; ++j) {
          const char ch = aSQL[j];
          // Where casts stay, ":A::int" is the marker A and its cast.
          if (!aReduceDoubleColon && quote == 0 && ch == ':' && j + 1 < n && aSQL[j + 1] == ':') {
            castFollows = true;
            break;
          }
          if (IsQuoteChar(ch)) {
            takeQuote(ch);
            if (j == i + 1) quoted = true;
          }
          if (quote == 0 && IsNameDelimiter(ch)) break;
        }
        std::string name(aSQL.substr(i + 1, j - i - 1));
        if (quoted) {
          name.erase(0, 1);
          if (!name.empty() && IsQuoteChar(name.back())) name.pop_back();
        }
        if (aNames) aNames->push_back(std::move(name));
        result += aMarker(markers++);
        onlyDigitsSoFar = false;
        if (castFollows) {
          // Both colons are written and skipped here, so the main loop does not look at them
          // again: with "$1" as marker text, "x=:A::int" becomes "x=$1::int".
          result += "::";
          i = j + 2;
          continue;
        }
        if (j < n) result += aSQL[j];
        // Goes on behind the character that ended the name. In "(:A,:B)" the comma at 3 is copied
        // and i becomes 4, where the second colon finds the comma before it and starts a marker.
        i = j + 1;
        continue;
      }
    }
    // Takes the pair as a whole. Read singly, the second colon of "x::int" would have a colon
    // before it, which is no name character, and "int" would become a parameter.
    if (c == ':' && quote == 0 && i + 1 < n && aSQL[i + 1] == ':') {
      result += aReduceDoubleColon ? ":" : "::";
      onlyDigitsSoFar = false;
      i += 2;
      continue;
    }
    // MySQL: inside a literal a backslash takes the next character with it,
    // an escaped quote included.
    if (aBackslashEscapes && c == '\\' && (quote == '\'' || quote == '"') && i + 1 < n) {
      // Copies both characters without touching the quote state, so in 'it\'s :x' the literal
      // stays open and :x is no marker.
      result += c;
      result += aSQL[i + 1];
      onlyDigitsSoFar = false;
      i += 2;
      continue;
    }
    // A doubled quote needs no case of its own: in 'it''s' the first closes the literal and the
    // second opens it again at once.
    if (IsQuoteChar(c)) takeQuote(c);
    if (!IsBlankChar(c) && !(c >= '0' && c <= '9')) onlyDigitsSoFar = false;
    result += c;
    ++i;
  }
  return result;
}

// Uses "?" for every marker and reduces "::" to ":". "a = :A and b = :A" becomes "a = ? and b = ?"
// with two parameters named A. Without aDoCreate, aParams is left alone and only the text is of
// use.
std::string ParseSQLParams(std::string_view aSQL, TParams& aParams, bool aDoCreate) {
  std::vector<std::string> names;
  std::string result = ReplaceSQLParams(aSQL, &names, [](std::size_t) { return std::string("?"); }, true);
  if (aDoCreate) {
    aParams.Clear();
    for (std::string& name : names) aParams.Add(std::move(name));
  }
  return result;
}

// Looks only at the start of the text behind leading blanks, so a query that begins with WITH or
// with a comment gives false.
bool IsSelectSQL(std::string_view aText) {
  return StartsText("SELECT", TrimLeft(aText));
}

}  // namespace qor
