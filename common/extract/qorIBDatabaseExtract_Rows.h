// The row reading the units of the InterBase/Firebird extractor share: a
// column of the current catalog row by its name, and the walk over an open
// query's rows that stops at the user's stop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "access/qorDBQuery.h"
#include "model/base/qorUtils.h"

namespace qor {

inline std::string IBRowText(TQORQuery& q, std::string_view aField) { return q.FieldByName(aField).AsString(); }
// The catalog pads its CHAR names with blanks.
inline std::string IBRowName(TQORQuery& q, std::string_view aField) { return Trim(IBRowText(q, aField)); }
inline std::int32_t IBRowInt(TQORQuery& q, std::string_view aField) { return q.FieldByName(aField).AsInteger(); }
// A column of a "select *" that older servers do not have: empty there.
inline std::string IBRowTextIfAny(TQORQuery& q, std::string_view aField) {
  const TField* f = q.FindField(aField);
  return f ? f->AsString() : std::string();
}
inline std::optional<std::int32_t> IBRowOptInt(TQORQuery& q, std::string_view aField) {
  const TField& f = q.FieldByName(aField);
  if (f.IsNull()) return std::nullopt;
  return f.AsInteger();
}

// Reads the rows of an open query until the end or the user's stop.
template <class Row>
void IBForEachRow(TQORQuery& q, const std::function<bool()>& aStop, Row&& aRow) {
  for (; !q.Eof(); q.Next()) {
    aRow();
    if (aStop()) break;
  }
}

}  // namespace qor
