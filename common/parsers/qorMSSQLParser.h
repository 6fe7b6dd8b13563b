// MS SQL Server dialect: the reserved-word table, the keyword list and
// identifier quoting with brackets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// The reserved-word table in its fixed order (the parser registers it); the
// entries from "<Label:>" on name the parser's label, END CONVERSATION and
// operator symbols.
std::span<const TResWordSymb> MSSQLResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t MSSQLResWordSymbol(std::string_view aWord);
// True when the name must be bracketed: a character outside the identifier
// set, a reserved word or a keyword. Placeholders starting with "<" never.
bool MSSQLNeedQuote(std::string_view aIdent);
// "[" name "]" when MSSQLNeedQuote says so; otherwise unchanged.
std::string MSSQLQuoteIdent(std::string_view aIdent);

}  // namespace qor
