// One side's field lists of the table-data comparer, its SELECT, and the
// literal of each value in the target's dialect.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "access/qorConnection_ADODB.h"
#include "access/tabledata/qorTableDataComparer.h"
#include "model/base/qorUtils.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/dialects/qorResWords.h"

namespace qor {

// Turns one side's field lists into the SELECT the comparer reads, and each value read into the
// text its update script needs. PrepareFields settles the data and key lists first, from explicit
// settings or else from the catalog, and SelectSQL then builds the column list and the row order
// from them. While rows are compared, ValuesList asks FieldValueSQL for one literal per column.
// Quoting of names follows this side's own connection, while literals follow the owner's database
// type and its ScriptOptions. BLOB kinds, as IsBlobKind defines them, leave this path for the
// owner's GetBlobValue.
bool IsBlobKind(TFieldType aType) {
  using enum TFieldType;
  return aType == ftBlob || aType == ftMemo || aType == ftGraphic || aType == ftFmtMemo || aType == ftOraClob ||
         aType == ftWideMemo;
}

namespace {

// Removes the first entry equal to aName without regard to case.
void TdcRemoveFirstText(std::vector<std::string>& aList, std::string_view aName) {
  // Further entries with the same name stay. A name that is not in the list changes nothing, so an
  // exclusion may name a column this table lacks; the check before erase is needed because erasing
  // end() is undefined.
  const auto it = std::find_if(aList.begin(), aList.end(), [&](const std::string& s) { return SameText(s, aName); });
  if (it != aList.end()) aList.erase(it);
}

// The list as one text trimmed at both ends, read back: blank lines before
// the first and after the last entry go, and the blanks around the ends.
void TdcTrimList(std::vector<std::string>& aList) {
  std::string text;
  for (std::size_t i = 0; i < aList.size(); ++i) {
    if (i) text += "\r\n";
    text += aList[i];
  }
  // Blank entries between two names survive, since only the ends of the joined text are trimmed:
  // {"", " ID", "", "NAME "} comes back as {"ID", "", "NAME"}. An entry that itself holds line
  // breaks is split into several. A list of blanks alone becomes empty, which PrepareFields then
  // treats as not given.
  text = Trim(text);
  aList.clear();
  if (text.empty()) return;
  std::size_t start = 0;
  // The last line has no line end, so end becomes text.size() and start moves one past it, which
  // stops the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    aList.push_back(std::move(line));
    start = end + 1;
  }
}

struct TdcTDateParts {
  int Year = 0;
  unsigned Month = 0, Day = 0;
  long Hour = 0, Minute = 0, Second = 0, Micro = 0;
};

TdcTDateParts TdcSplitDateTime(TDateTime aValue) {
  using namespace std::chrono;
  // floor rounds towards the earlier day, also before 1970, so the time of day left over is never
  // negative. A plain cast would round towards 1970 and give such moments the wrong day.
  const auto day = floor<days>(aValue);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> tod{aValue - day};
  TdcTDateParts p;
  p.Year = static_cast<int>(ymd.year());
  p.Month = static_cast<unsigned>(ymd.month());
  p.Day = static_cast<unsigned>(ymd.day());
  p.Hour = tod.hours().count();
  p.Minute = tod.minutes().count();
  p.Second = static_cast<long>(tod.seconds().count());
  p.Micro = static_cast<long>(tod.subseconds().count());
  return p;
}

// The width counts digits only and the sign goes in front of the padding: -5 with width 4 gives
// "-0005". A longer number is never cut.
std::string TdcDigits(long aValue, int aWidth) {
  std::string s = std::to_string(aValue < 0 ? -aValue : aValue);
  if (static_cast<int>(s.size()) < aWidth) s.insert(0, static_cast<std::size_t>(aWidth) - s.size(), '0');
  return aValue < 0 ? "-" + s : s;
}

// ".f..." with the fractions of a second that are there, none when whole.
std::string TdcFraction(long aMicro) {
  if (aMicro == 0) return {};
  // The padding to six digits must come before the zeros are stripped, or the place value is lost:
  // 5000 microseconds become "005000" and then ".005". The early return for 0 also guarantees a
  // nonzero digit at which the stripping stops.
  std::string f = TdcDigits(aMicro, 6);
  while (f.back() == '0') f.pop_back();
  return "." + f;
}

// A date-time pattern: yyyy, yy, mm (minutes after hh), m, dd, d, hh, h,
// nn, n, ss, s, zzz (milliseconds), "/" as the date separator "." and ":"
// as the time separator; text in single or double quotes as it is.
std::string TdcFormatDateTimePattern(std::string_view aPattern, const TdcTDateParts& p) {
  std::string r;
  // "mm" is ambiguous, so this remembers whether an hour has been written: in "yyyy-mm-dd hh:mm"
  // the first mm is the month and the second the minutes.
  bool afterHour = false;
  for (std::size_t i = 0; i < aPattern.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(aPattern[i])));
    std::size_t n = 1;
    while (i + n < aPattern.size() && std::tolower(static_cast<unsigned char>(aPattern[i + n])) == c) ++n;
    // Quoted text is copied without its quotes and in its own case. A quote that is never closed
    // takes the rest of the pattern.
    if (aPattern[i] == '\'' || aPattern[i] == '"') {
      const std::size_t end = aPattern.find(aPattern[i], i + 1);
      const std::size_t stop = end == std::string_view::npos ? aPattern.size() : end;
      r.append(aPattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    switch (c) {
      case 'y': r += n >= 3 ? TdcDigits(p.Year, 4) : TdcDigits(p.Year % 100, 2); break;
      case 'm':
        if (afterHour)
          r += TdcDigits(p.Minute, n >= 2 ? 2 : 1);
        else
          r += TdcDigits(p.Month, n >= 2 ? 2 : 1);
        break;
      case 'd': r += TdcDigits(p.Day, n >= 2 ? 2 : 1); break;
      case 'h': r += TdcDigits(p.Hour, n >= 2 ? 2 : 1); break;
      case 'n': r += TdcDigits(p.Minute, n >= 2 ? 2 : 1); break;
      case 's': r += TdcDigits(p.Second, n >= 2 ? 2 : 1); break;
      case 'z': r += TdcDigits(p.Micro / 1000, 3); break;
      case '/': r.append(n, '.'); break;
      default: r.append(aPattern.substr(i, n)); break;
    }
    if (c == 'h') afterHour = true;
    // A date part ends the effect of an earlier hour, so in "hh:mm dd/mm" the last mm is the month
    // again. Separators and seconds leave the flag alone, and an m read as minutes keeps it set.
    if (c == 'm' || c == 'd' || c == 'y') afterHour = c == 'm' && afterHour;
    i += n;
  }
  return r;
}

// A number pattern: "0" a digit always written, "#" one written when not
// a trailing zero, "." the decimal point.
std::string TdcFormatFloatPattern(std::string_view aPattern, double aValue) {
  const std::size_t dot = aPattern.find('.');
  const std::string_view intPart = aPattern.substr(0, dot);
  const std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : aPattern.substr(dot + 1);
  // The value is rounded to the count of "0" and "#" after the point, then trailing zeros are
  // dropped down to the count of "0". With "0.0##", 2.5 is first "2.500" and ends as "2.5", while
  // 2 ends as "2.0".
  const int maxDec = static_cast<int>(std::count_if(fracPart.begin(), fracPart.end(), [](char c) { return c == '0' || c == '#'; }));
  const int minDec = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
  const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, maxDec);
  std::string s(buf, res.ptr);
  std::string sign;
  if (!s.empty() && s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  std::string ip = s, fp;
  if (const std::size_t d = s.find('.'); d != std::string::npos) {
    ip = s.substr(0, d);
    fp = s.substr(d + 1);
  }
  while (static_cast<int>(fp.size()) > minDec && fp.back() == '0') fp.pop_back();
  // Without a "0" before the point the lone zero is left out, so 0.5 under "#.##" is ".5".
  if (ip == "0" && minInt == 0) ip.clear();
  while (static_cast<int>(ip.size()) < minInt) ip.insert(0, "0");
  // Rounding can leave a negative number with zeros only: -0.001 under "0.##" would otherwise come
  // out as "-0".
  if (sign == "-" && std::all_of(ip.begin(), ip.end(), [](char c) { return c == '0'; }) &&
      std::all_of(fp.begin(), fp.end(), [](char c) { return c == '0'; }))
    sign.clear();
  return sign + ip + (fp.empty() ? "" : "." + fp);
}

// Decides whether a text may stand in a statement without quotes. An optional sign, digits and at
// most one point pass, with at least one digit: "-12" and ".5" do, while "", "-", "1e5", "1,000"
// and "NaN" do not.
bool TdcIsPlainNumber(std::string_view s) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  bool digit = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digit = true;
    } else if (s[i] == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Bytes as the dialect writes a binary literal.
std::string TdcBytesLiteral(std::string_view aBytes, TDatabaseType aType) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(aBytes.size() * 2);
  // The bytes must be read as unsigned: with a signed char, 0xFF would shift to a negative index
  // into kHex. The bytes 0A FF give "0AFF", which the dialect wraps, for example as X'0AFF' or
  // 0x0AFF.
  for (unsigned char b : aBytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return TableDataDialect(aType).BinaryLiteral(hex);
}

}  // namespace

void TCmpTableOptions::Assign(const TCmpTableOptions& aSource) {
  if (&aSource == this) return;
  fTableName = aSource.fTableName;
  fFlds = aSource.fFlds;
  dFlds = aSource.dFlds;
  kFlds = aSource.kFlds;
  DataFields = aSource.DataFields;
  KeyFields = aSource.KeyFields;
  ExcludeFields = aSource.ExcludeFields;
}

void TCmpTableOptions::Clear() {
  fTableName.clear();
  fFlds.clear();
  dFlds.clear();
  kFlds.clear();
  DataFields.clear();
  KeyFields.clear();
  ExcludeFields.clear();
}

// Without a connection the name is returned as it is. The split at the first dot applies only to a
// name equal to fTableName, so a column whose name contains a dot remains one identifier.
std::string TCmpTableOptions::QuoteIdent(std::string_view aName) const {
  if (!fConnection) return std::string(aName);
  const TIBServerOptions& ib = fConnection->IBServerOptions();
  // A PostgreSQL table outside the search path is named with its schema.
  if (const std::size_t dot = aName.find('.'); TableDataDialect(fConnection->DatabaseType()).SchemaQualifiedTable &&
                                               dot != std::string_view::npos && aName == fTableName)
    return QuoteIdentFor(aName.substr(0, dot), TDatabaseType::dbPostgreSQL, ib.SQLServerVersion, ib.SQLDialect) + "." +
           QuoteIdentFor(aName.substr(dot + 1), TDatabaseType::dbPostgreSQL, ib.SQLServerVersion, ib.SQLDialect);
  return QuoteIdentFor(aName, fConnection->DatabaseType(), ib.SQLServerVersion, ib.SQLDialect);
}

// For Paradox and dBASE a name that is no reserved word stays bare, and a reserved one is quoted
// and prefixed with the table name. Other databases take the QuoteIdent path.
std::string TCmpTableOptions::QuoteField(std::string_view aName) const {
  if (fConnection && (fConnection->DatabaseType() == TDatabaseType::dbParadox ||
                      fConnection->DatabaseType() == TDatabaseType::dbDBASE)) {
    if (ReservedWordToken(aName) == syIdent) return std::string(aName);
    return fTableName + ".\"" + std::string(aName) + "\"";
  }
  return QuoteIdent(aName);
}

std::string TCmpTableOptions::FieldList(const std::vector<std::string>& aList) const {
  std::string r;
  for (std::size_t i = 0; i < aList.size(); ++i) {
    if (i) r += ", ";
    // An entry that begins with a double quote counts as already quoted and is passed through;
    // quoting it again would change the name.
    if (aList[i].empty() || aList[i][0] == '"')
      r += aList[i];
    else
      r += QuoteField(aList[i]);
  }
  return r;
}

std::string TCmpTableOptions::SelectSQL() const {
  std::string order;
  // With no key fields counted by the owner, the rows are ordered by all data fields instead. This
  // has to stay a reference, because the loop below compares addresses to tell which list it is
  // walking.
  const std::vector<std::string>& keys = fOwner->KeyFieldsCount() > 0 ? kFlds : dFlds;
  // A source that answers no ORDER BY has its rows ordered by the comparer.
  if (!keys.empty() && !(fConnection && OrdersRowsInProgram(*fConnection))) {
    order = " Order by ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i) order += ", ";
      // KeyOrderTerms runs parallel to kFlds by index, so its terms must not be applied when the
      // order comes from dFlds. A key with no term, or an empty one, is ordered by its quoted
      // name.
      if (&keys == &kFlds && i < KeyOrderTerms.size() && !KeyOrderTerms[i].empty())
        order += KeyOrderTerms[i];
      else
        order += FieldList({keys[i]});
    }
  }
  if (!dFlds.empty()) return "select " + FieldList(dFlds) + "\r\nfrom " + QuoteIdent(fTableName) + "\r\n" + order;
  return "select *\r\n from " + QuoteIdent(fTableName) + "\r\n" + order;
}

// Each list is taken from the first place that has one: what the field list already holds, this
// side's own setting, the owner's setting, and for data and keys finally the catalog. Lists filled
// by an earlier call are therefore kept. Without aQuery, empty lists are not reported here.
bool TCmpTableOptions::PrepareFields(TQORQuery* aQuery) {
  fFlds.clear();
  fArrayFlds.clear();
  fCatalogKey.clear();
  if (dFlds.empty()) dFlds = DataFields.empty() ? fOwner->CustomDataFields : DataFields;
  // Must be worked out before the next step fills kFlds from the settings, or every configured key
  // would look the same as one set directly.
  const bool keysGiven = !kFlds.empty() || !KeyFields.empty() || !fOwner->CustomKeyFields.empty();
  if (kFlds.empty()) kFlds = KeyFields.empty() ? fOwner->CustomKeyFields : KeyFields;
  if (eFlds.empty()) eFlds = ExcludeFields.empty() ? fOwner->ExcludeDataFields : ExcludeFields;
  TdcTrimList(dFlds);
  TdcTrimList(kFlds);
  TdcTrimList(eFlds);
  bool result = true;
  // The catalog is asked once: a missing table is reported once.
  bool discovered = false;
  if (dFlds.empty()) {
    result = GetTableFields(aQuery);
    discovered = true;
    dFlds = fFlds;
    for (const std::string& e : eFlds) TdcRemoveFirstText(dFlds, e);
  }
  fKeysFromAllColumns = false;
  if (kFlds.empty()) {
    // Explicit data fields leave the catalog unread up to this point. If it was already asked for
    // the data fields and gave nothing, it is not asked again.
    if (fFlds.empty() && !discovered) result = GetTableFields(aQuery);
    kFlds = fFlds;
    for (const std::string& e : eFlds) TdcRemoveFirstText(kFlds, e);
    // The server cannot sort by an array, nor can a condition name its value.
    for (const std::string& a : fArrayFlds) TdcRemoveFirstText(kFlds, a);
    // The flag stands only when no key was named anywhere. A setting of blank lines alone also
    // ends up with all columns as keys, but leaves the flag false.
    fKeysFromAllColumns = !keysGiven;
  }
  if (fConnection && TableDataDialect(fConnection->DatabaseType()).NameFold == TTdcNameFold::Lower) {
    for (std::string& s : dFlds) s = LowerCase(s);
    for (std::string& s : kFlds) s = LowerCase(s);
  }
  if (aQuery) {
    const std::string db = fConnection ? fConnection->ConnectionOptions().DatabaseName : std::string();
    // Reached after exclusions and trimming, so a table whose columns are all excluded is reported
    // here too, even if its catalog was read successfully.
    if (dFlds.empty()) {
      fOwner->DoErrMsg("There are no data-fields for comparison. Table: " + fTableName + " Database: " + db);
      result = false;
    }
    if (kFlds.empty()) {
      fOwner->DoErrMsg("There are no key-fields for comparison. Table: " + fTableName + " Database: " + db);
      result = false;
    }
  }
  return result;
}

// The order of the tests matters, since each one takes values that the later ones would write
// differently. Infinity and NaN go first as quoted words, because neither a pattern nor an integer
// cast can express them.
std::string TCmpTableOptions::FloatToSQL(double x) const {
  const TScriptOptions& so = fOwner->ScriptOptions;
  if (!std::isfinite(x)) return std::isnan(x) ? "'NaN'" : (x > 0 ? "'Infinity'" : "'-Infinity'");
  // -0 keeps its sign where the column's type keeps it.
  if (x == 0 && std::signbit(x)) return TableDataDialect(fOwner->DatabaseType()).NegativeZero;
  if (!so.FloatFormat.empty()) return TdcFormatFloatPattern(so.FloatFormat, x);
  // Whole numbers that a 64-bit integer holds are written as integers.
  if (x == std::trunc(x) && x < 2147483647.0 && x >= -9.2e18)
    return std::to_string(static_cast<std::int64_t>(x));
  if (so.LocalSQL) return TdcFormatFloatPattern("0.###########", x);
  char buf[64];
  // Fifteen significant digits are tried first and compacted below: 1234.5 prints as
  // "1.23450000000000E+03" and becomes " 1.2345E3", and 0.1 becomes " 1.E-1". The leading blank
  // stands where a minus sign would.
  std::snprintf(buf, sizeof buf, "%.14E", x);
  // buf: [-]d.ddddddddddddddE(+|-)dd[d]
  std::string s(buf);
  const std::size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  const char esign = s[e + 1];
  std::string edig = s.substr(e + 2);
  while (edig.size() < 4) edig.insert(0, "0");
  if (mant[0] != '-') mant.insert(0, " ");
  const std::string t = mant + "E" + esign + edig;
  // The compact form: no "+", no leading exponent zeros, no trailing mantissa zeros.
  while (!edig.empty() && edig[0] == '0') edig.erase(0, 1);
  std::string c = mant;
  while (!c.empty() && c.back() == '0') c.pop_back();
  if (!edig.empty()) c += "E" + std::string(esign == '-' ? "-" : "") + edig;
  // The short text is kept only if it reads back as exactly the same double. 0.1 + 0.2 shortens to
  // 0.3, which is another value, so it is written as 0.30000000000000004 instead.
  if (std::strtod(c.c_str(), nullptr) == x) return c;
  // More than 15 significant digits: the shortest text that reads back as
  // the same double, so that no digit of the value is lost.
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

// NULL and BLOB kinds are settled before the choice between script and parameters, so they are
// handled the same way at the top in both modes. When no script is generated, other values become
// a named parameter instead of a literal.
std::string TCmpTableOptions::FieldValueSQL(const TField& aField) const {
  using enum TFieldType;
  if (aField.IsNull()) return "Null";
  if (IsBlobKind(aField.DataType)) return fOwner->GetBlobValue(aField);
  const TScriptOptions& so = fOwner->ScriptOptions;
  if (!so.GenerateScript) return ":" + aField.FieldName;
  const TDatabaseType db = fOwner->DatabaseType();
  const TDataValue& v = aField.Value();
  std::string r;
  switch (aField.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
      const std::string text = fOwner->TrimCharFields ? Trim(aField.AsString()) : aField.AsString();
      // A dialect may bring its own text form. Firebird's writes a line feed between a and b as
      // 'a' || ASCII_CHAR(10) || 'b'; dialects without one use the ordinary quoted string.
      r = TableDataDialect(db).TextLiteral ? TableDataDialect(db).TextLiteral(text) : SQLQuotedStr(text, db);
      break;
    }
    case ftGuid: r = SQLQuotedStr(aField.AsString(), db); break;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
      r = v.IsText() ? aField.AsString() : std::to_string(aField.AsInt64());
      // A text value that is not a plain number is quoted, so it reaches the statement as a string
      // and not as SQL.
      if (!TdcIsPlainNumber(r)) r = SQLQuotedStr(r, db);
      break;
    case ftBoolean:
      // PostgreSQL and Firebird refuse integers in Boolean columns.
      if (TableDataDialect(db).BooleanWords)
        r = aField.AsBoolean() ? "TRUE" : "FALSE";
      else
        r = aField.AsBoolean() ? "1" : "0";
      break;
    case ftFloat: r = FloatToSQL(aField.AsFloat()); break;
    case ftBCD:
    case ftCurrency:
      if (v.IsText()) {
        // A decimal keeps every digit the server sent; a money text loses
        // its currency sign and group separators.
        std::string text = aField.AsString();
        if (aField.DataType == ftCurrency)
          text.erase(std::remove_if(text.begin(), text.end(),
                                    [](char c) { return !(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'); }),
                     text.end());
        // A money text such as "$1,234.50" is written as 1234.50. If what remains is no plain
        // number, the server's original text is quoted, not the stripped one.
        r = TdcIsPlainNumber(text) ? text : SQLQuotedStr(aField.AsString(), db);
      } else if (aField.DataType == ftCurrency) {
        r = TdcFormatFloatPattern("0.####", aField.AsFloat());
      } else {
        r = FloatToSQL(aField.AsFloat());
      }
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      if (v.IsText()) {
        // What the field's class cannot hold (zero dates, infinity) stays the server's text.
        r = aField.AsString();
      } else {
        const TdcTDateParts p = TdcSplitDateTime(aField.AsDateTime());
        // Without a format in ScriptOptions, 5 March 2024 is '2024-03-05' for a dialect with ISO
        // dates and '05.03.2024' for the others. A given format replaces the whole text, including
        // the fraction of a second that is otherwise appended.
        const bool iso = TableDataDialect(db).IsoDates;
        const std::string time = TdcDigits(p.Hour, 2) + ":" + TdcDigits(p.Minute, 2) + ":" + TdcDigits(p.Second, 2);
        const std::string date = iso ? TdcDigits(p.Year, 4) + "-" + TdcDigits(p.Month, 2) + "-" + TdcDigits(p.Day, 2)
                                     : TdcDigits(p.Day, 2) + "." + TdcDigits(p.Month, 2) + "." + TdcDigits(p.Year, 4);
        if (aField.DataType == ftDate)
          r = so.DateFormat.empty() ? date : TdcFormatDateTimePattern(so.DateFormat, p);
        else if (aField.DataType == ftTime)
          r = so.TimeFormat.empty() ? time + TdcFraction(p.Micro) : TdcFormatDateTimePattern(so.TimeFormat, p);
        else
          r = so.DateTimeFormat.empty() ? date + " " + time + TdcFraction(p.Micro)
                                        : TdcFormatDateTimePattern(so.DateTimeFormat, p);
      }
      r = QuotedStr(r);
      break;
    }
    case ftBytes:
    case ftVarBytes:
    // IsBlobKind does not count ftOraBlob, so such a value arrives here and is written inline as
    // hex like the byte types.
    case ftOraBlob: r = TdcBytesLiteral(aField.AsBytes(), db); break;
    default:
      // An unknown type stops with an error instead of putting a guessed literal into the script.
      throw EDatabaseError("The value of the column " + aField.FieldName + " has no literal in SQL");
  }
  // The event sees finished literals of the master side only. NULL, BLOB kinds and parameters have
  // returned earlier and do not reach it.
  if (fOwner->IsMasterOptions(this) && fOwner->OnGetDataValue) fOwner->OnGetDataValue(fOwner, aField, r);
  return r;
}

std::string TCmpTableOptions::ValuesList(const TFields& aFields, const std::vector<int>& aIndexes) const {
  std::string r;
  for (std::size_t i = 0; i < aIndexes.size(); ++i) {
    // A negative index marks a column to leave out. The separator depends on r and not on i,
    // because the first entries may be skipped.
    if (aIndexes[i] < 0) continue;
    if (!r.empty()) r += ", ";
    // Parameters are numbered by position in aIndexes, gaps included: {3, -1, 5} gives ":DATA0,
    // :DATA2". Code that binds the values must count the same way.
    if (fOwner->UpdateImmediately())
      r += ":DATA" + std::to_string(i);
    else
      r += FieldValueSQL(aFields[aIndexes[i]]);
  }
  return r;
}

}  // namespace qor
