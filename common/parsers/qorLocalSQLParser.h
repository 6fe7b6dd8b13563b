// Local SQL (Paradox and dBASE): the reserved-word table and the quoting of
// names that are reserved words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// The reserved-word table in its fixed order.
std::span<const TResWordSymb> LocalSQLResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t ReservedWordToken(std::string_view aWord);
// The name in double quotes when it is a reserved word; otherwise unchanged
// (Local SQL names are not tested for their characters).
std::string QuoteLocalSQLIdent(std::string_view aIdent);

}  // namespace qor
