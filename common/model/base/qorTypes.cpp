// Helpers of the shared vocabulary: terminators, literals, option records.
#include "model/base/qorTypes.h"

#include <charconv>
#include <limits>

#include "model/dialects/qorDialect.h"

namespace qor {

// Zero and empty mean not set and are left out. Storage goes in without a line break added, so
// Cache starts a new line only where Storage ends with one.
std::string TTableSpace::Def() const {
  std::string s;
  auto num = [&s](const char* kw, std::int32_t v) {
    if (v != 0) s += std::string("   ") + kw + " " + IntToStr(v) + "\r\n";
  };
  num("pctfree", PctFree);
  num("pctused", PctUsed);
  num("initrans", IniTrans);
  num("maxtrans", MaxTrans);
  if (!Storage.empty()) s += "   storage\r\n" + Storage;
  if (!Cache.empty()) s += "   " + Cache + "\r\n";
  return Trim(s);
}

// Fills the gaps of each side from the other: PctFree 0 against 10 becomes 10 in both, while 5
// against 10 stays as it is, so the fields handled here then differ only where both sides had set
// them.
void TTableSpace::AssignDiffs(TTableSpace& o) {
  auto fillInt = [](std::int32_t& to, std::int32_t from) {
    if (to == 0 && from != 0) to = from;
  };
  auto fillStr = [](TSharedText& to, const TSharedText& from) {
    if (to.empty() && !from.empty()) to = from;
  };
  fillInt(PctFree, o.PctFree);
  fillInt(PctUsed, o.PctUsed);
  fillInt(IniTrans, o.IniTrans);
  fillInt(MaxTrans, o.MaxTrans);
  fillStr(Storage, o.Storage);
  fillInt(o.PctFree, PctFree);
  fillInt(o.PctUsed, PctUsed);
  fillInt(o.IniTrans, IniTrans);
  fillInt(o.MaxTrans, MaxTrans);
  fillStr(o.Storage, Storage);
}

// Each word brings a trailing blank, so more text can follow directly; with no flag set the result
// is empty.
std::string TTypeDirective::Def() const {
  std::string s;
  if (Overriding) s += "OVERRIDING ";
  if (NotInstantiable) s += "NOT INSTANTIABLE ";
  if (NotFinal) s += "NOT FINAL ";
  if (Instantiable) s += "INSTANTIABLE ";
  if (Final) s += "FINAL ";
  return s;
}

void TIndexOptions::Clear() {
  PadIndex = IgnoreDupKey = StatisticsNorecompute = AllowRowLocks = AllowPageLocks = SortInTempDb =
      Online = false;
  FillFactor = 0;
  MaxDop = 0;
}

// The names go in as given, without quoting; an empty schema leaves out the dot too.
std::string QualifiedName(std::string_view aSchema, std::string_view aName) {
  if (aSchema.empty()) return std::string(aName);
  std::string r(aSchema);
  r += '.';
  r += aName;
  return r;
}

std::string StatementTerminator(TDatabaseType aDatabaseType) {
  return std::string(DialectTraits(aDatabaseType).StatementEnd);
}

std::string QuotedStr(std::string_view aStr) {
  std::string r;
  r.reserve(aStr.size() + 2);
  r += '\'';
  for (char c : aStr) {
    // An inner quote is doubled: it's becomes 'it''s'.
    if (c == '\'') r += '\'';
    r += c;
  }
  r += '\'';
  return r;
}

std::string SQLQuotedStr(std::string_view aStr, TDatabaseType aDatabaseType) {
  // PostgreSQL keeps the plain literal too: with standard_conforming_strings
  // (the default since 9.1) backslashes in '...' are stored as written, so any
  // escaping here would change the stored text.
  if (!DialectTraits(aDatabaseType).BackslashEscapes) return QuotedStr(aStr);
  std::string r;
  r.reserve(aStr.size() + 2);
  r += '\'';
  for (char c : aStr) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\'': r += "\\'"; break;
      // Left single, a backslash would join with the character after it into an escape.
      case '\\': r += "\\\\"; break;
      case '\r': r += "\\r"; break;
      case '\n': r += "\\n"; break;
      case '\b': r += "\\b"; break;
      case 26: r += "\\Z"; break;  // the server reads \z as a plain z
      case '\t': r += "\\t"; break;
      case '\0': r += "\\0"; break;
      default: r += c;
    }
  }
  r += '\'';
  return r;
}

// Accepts leading blanks, one sign, and a decimal number or a hexadecimal one marked by $, x or
// 0x. On false aValue is left untouched.
bool TryStrToInteger(std::string_view s, std::int32_t& aValue) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  }
  // A sign or prefix alone, such as "0x", is no number.
  if (i >= s.size()) return false;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
  // The parse must reach the end, so "12 " fails; a second sign fails as well, since from_chars
  // takes no minus for an unsigned type.
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (base == 16) {
    // Hexadecimal literals cover the full 32-bit pattern, as two's complement.
    if (v > 0xFFFFFFFFull) return false;
    auto u = static_cast<std::uint32_t>(v);
    // $FFFFFFFF gives -1, and -$10 gives -16.
    aValue = neg ? -static_cast<std::int32_t>(u) : static_cast<std::int32_t>(u);
    return true;
  }
  if (neg) {
    if (v > 2147483648ull) return false;
    // Negated in 64 bits, as 2147483648, the magnitude of the lowest value, does not fit in 32
    // signed bits.
    aValue = static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
  } else {
    if (v > 2147483647ull) return false;
    aValue = static_cast<std::int32_t>(v);
  }
  return true;
}

}  // namespace qor
