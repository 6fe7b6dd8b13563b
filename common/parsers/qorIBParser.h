// InterBase/Firebird dialect: the reserved-word table with its per-version
// symbol sets, the per-version keyword lists, and identifier quoting.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qorDBOptions.h"
#include "qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

// Symbols of the table that the parser refers to by number.
inline constexpr std::uint8_t IBCharsetIntroducerSymbol = 44;  // "_<charset>"

// The reserved-word table in its fixed order (the parser registers it).
std::span<const TResWordSymb> IBResWordTable();
// The symbols that are reserved in a server version (bit n = symbol n).
const std::bitset<256>& IBReservedSymbols(TIBSQLServerVersionType aServerVersion);
// The words that a server version does not treat as reserved but that must
// still be delimited; empty for Yaffil.
const TResWordIndex& IBKeywords(TIBSQLServerVersionType aServerVersion);

// The word's symbol in the table whatever the version, or 1.
std::uint8_t IBResWordSymbol(std::string_view aWord);
// The word's symbol when it is reserved in the server version, otherwise 1.
std::uint8_t IBResWordSymbol(std::string_view aWord, TIBSQLServerVersionType aServerVersion);
// True when the name must be delimited in that server version (dialect 3).
bool IBNeedQuote(std::string_view aIdent, TIBSQLServerVersionType aServerVersion);
// The name as dialect-3 DDL writes it: double-quoted when IBNeedQuote says
// so; names in dialects 1 and 2 are never delimited.
std::string IBQuoteIdent(std::string_view aIdent, TIBSQLServerVersionType aServerVersion,
                         TIBSQLDialectType aSQLDialect);

}  // namespace qor
