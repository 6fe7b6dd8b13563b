// The row reading the units of the MS SQL Server extractor share: a column
// of the current row by its name (letter case ignored), NULL read as empty,
// 0 or false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "access/qorDBQuery.h"

namespace qor {

std::string MSSQLRowText(TQORQuery& aQuery, std::string_view aName);
std::int32_t MSSQLRowInt(TQORQuery& aQuery, std::string_view aName);
bool MSSQLRowFlag(TQORQuery& aQuery, std::string_view aName);
// A text as an SQL string literal, its single quotes doubled.
std::string MSSQLLiteral(const std::string& aText);
// A stored text with its line breaks made CR LF, trimmed.
std::string MSSQLDefinitionText(const std::string& aText);

}  // namespace qor
