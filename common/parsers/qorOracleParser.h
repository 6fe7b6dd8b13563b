// Oracle dialect: the reserved-word table and identifier quoting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// The reserved-word table in its fixed order (the parser registers it).
std::span<const TResWordSymb> OracleResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t OracleResWordSymbol(std::string_view aWord);
// The name in double quotes when it is a reserved word or holds a character
// outside the identifier set (lower-case letters included); otherwise
// unchanged.
std::string OracleQuoteIdent(std::string_view aIdent);

}  // namespace qor
