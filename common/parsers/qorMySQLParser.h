// MySQL dialect: the reserved-word table, the keyword list and identifier
// quoting with back-ticks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// Symbols of the table that the parser refers to by number.
inline constexpr std::uint8_t MySQLCharsetIntroducerSymbol = 45;  // "_<charset>"

// The reserved-word table in its fixed order (the parser registers it).
std::span<const TResWordSymb> MySQLResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t MySQLResWordSymbol(std::string_view aWord);
// The name in back-ticks when it holds a lower-case letter or any character
// other than letters, digits, "_" and "$", starts with a digit, or is a
// keyword; otherwise unchanged.
std::string MySQLQuoteIdent(std::string_view aIdent);

}  // namespace qor
