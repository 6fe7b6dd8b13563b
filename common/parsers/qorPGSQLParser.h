// PostgreSQL dialect: the reserved-word table and identifier quoting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// The reserved-word table in its fixed order (the parser registers it); the
// last five entries name operator symbols that the scanner produces itself.
std::span<const TResWordSymb> PGResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t PGResWordSymbol(std::string_view aWord);
// True when the name must be delimited: it holds a character outside the
// lower-case identifier set, or is a reserved word.
bool PGNeedQuote(std::string_view aIdent);
// The name in double quotes when PGNeedQuote says so; otherwise unchanged.
std::string PGQuoteIdent(std::string_view aIdent);

}  // namespace qor
