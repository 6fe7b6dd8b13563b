// The row readers the PostgreSQL extractor's readers share: columns read
// by name, NULL as empty, booleans as libpq or recorded rows give them.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "access/qorDBQuery.h"
#include "parsers/base/qorSQLParser.h"
#include "model/base/qorUtils.h"

namespace qor::pgrows {

inline std::string RowText(TQORQuery& q, std::string_view aField) { return q.FieldByName(aField).AsString(); }
inline std::int32_t RowInt(TQORQuery& q, std::string_view aField) { return q.FieldByName(aField).AsInteger(); }
inline bool RowBool(TQORQuery& q, std::string_view aField) {
  const TField& f = q.FieldByName(aField);
  if (f.IsNull()) return false;
  // libpq gives booleans their own class; recorded rows may hold "t"/"f".
  const std::string text = f.AsString();
  if (text == "t" || text == "f") return text == "t";
  return f.AsBoolean();
}
// An OID is unsigned 32-bit: above 2^31 it does not fit an integer.
inline std::uint32_t RowOid(TQORQuery& q, std::string_view aField) {
  const std::string text = Trim(RowText(q, aField));
  std::uint32_t value = 0;
  if (!text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
    throw EDatabaseError("Not an OID in column " + std::string(aField) + ": '" + text + "'");
  return value;
}
// Lines of a query appended to others (both units build queries so).
inline void Append(std::vector<std::string>& aTo, const std::vector<std::string>& aFrom) {
  aTo.insert(aTo.end(), aFrom.begin(), aFrom.end());
}
// A description is a literal: its bytes are kept as the server holds them.
inline std::string Description(TQORQuery& q) { return RowText(q, "DESCRIPTION"); }


// A check expression as CHECK takes it: within one pair of parentheses.
inline std::string CheckExpression(const std::string& aText) {
  std::string s = RemoveDoubleParens(Trim(aText));
  if (s.empty() || (s.front() == '(' && RemoveDoubleParens("(" + s + ")") == s)) return s;
  return "(" + s + ")";
}

}  // namespace qor::pgrows
