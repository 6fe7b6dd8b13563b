// Sybase ASA dialect: the reserved-word table, the further keyword list and
// identifier quoting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// The reserved-word table in its fixed order (the parser registers it).
std::span<const TResWordSymb> ASAResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t ASAResWordSymbol(std::string_view aWord);
// A reserved word or keyword comes out upper-cased in double quotes; a name
// with a character outside the identifier set keeps its case in double
// quotes; any other name is unchanged.
std::string ASAQuoteIdent(std::string_view aIdent);

}  // namespace qor
