// IBM DB2 reserved words and the identifier quoting of DB2 DDL.
#include "model/dialects/qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

// Pairs the DB2 words with their parser symbols and decides from them and two character sets
// whether a name in DDL needs double quotes. The index over the table is built on first use and
// serves both the symbol lookup and the quoting test, so a word added here affects parser and DDL
// alike.
constexpr TResWordSymb kDB2ResWords[] = {
    {"ADD", 30}, {"AFTER", 31}, {"ALIAS", 32}, {"ALLOW", 33}, {"ALTER", 34},
    {"AS", 35}, {"AUTHORIZATION", 36}, {"BEFORE", 37}, {"BUFFERPOOL", 38}, {"BY", 39},
    {"CACHE", 40}, {"CAPTURE", 41}, {"CARDINALITY", 42}, {"CHAR", 43}, {"CHARACTER", 43},
    {"CHECK", 44}, {"CLUSTER", 45}, {"CONNECT", 46}, {"COMMIT", 47}, {"CONSTRAINT", 48},
    {"CREATE", 49}, {"CURRENT", 50}, {"DATA", 51}, {"DATABASE", 52}, {"DB2SQL", 53},
    {"DEFAULT", 54}, {"DELETE", 55}, {"DISALLOW", 56}, {"DOUBLE", 57}, {"EACH", 58},
    {"FILE", 59}, {"FOR", 60}, {"FOREIGN", 61}, {"GENERATED", 62}, {"GRANT", 63},
    {"GROUP", 64}, {"GRAPHIC", 65}, {"IDENTITY", 66}, {"IN", 67}, {"INCREMENT", 68},
    {"INDEX", 69}, {"INSERT", 70}, {"KEY", 71}, {"LONG", 72}, {"MODE", 73},
    {"NEW", 74}, {"NEW_TABLE", 75}, {"NO", 76}, {"NOT", 77}, {"NULL", 78},
    {"OF", 79}, {"OLD", 80}, {"OLD_TABLE", 81}, {"ON", 82}, {"OPTIMIZATION", 83},
    {"OPTION", 84}, {"PARTITION", 85}, {"PATH", 86}, {"PRIMARY", 87}, {"RECOVERY", 88},
    {"REFERENCES", 89}, {"REFERENCING", 90}, {"RESET", 91}, {"RESTRICT", 92}, {"ROW", 93},
    {"SCHEMA", 94}, {"SELECT", 95}, {"SET", 96}, {"START", 97}, {"SYSTEM", 98},
    {"TABLE", 99}, {"TABLESPACE", 100}, {"TO", 101}, {"TRIGGER", 102}, {"UNIQUE", 103},
    {"UPDATE", 104}, {"USER", 105}, {"USING", 106}, {"VIEW", 107}, {"WHEN", 108},
    {"WITH", 109}, {"YEARS", 110},
};
// 81 symbols from 30 to 110 plus the synonym CHARACTER, which shares 43 with CHAR, make 82
// entries.
static_assert(std::size(kDB2ResWords) == 82);

const TResWordIndex& DB2TableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kDB2ResWords)};
  return index;
}

// Only a capital letter may come first: "T#1" stays bare, while "#T1" and "_T" are delimited.
constexpr TIdentCharSet kDB2IdentFirst("A-Z");
constexpr TIdentCharSet kDB2IdentRest("#$0-9@A-Z_");

}  // namespace

std::span<const TResWordSymb> DB2ResWordTable() { return kDB2ResWords; }

// The lookup ignores case, so "select" and "SELECT" both give 95.
std::uint8_t DB2ResWordSymbol(std::string_view aWord) { return DB2TableIndex().Symbol(aWord); }

// The name is delimited exactly as given, never upper-cased: "orders" keeps its small letters
// inside the quotes, and "ORDERS" stays bare.
std::string DB2QuoteIdent(std::string_view aIdent) {
  // An empty name must leave here, since IdentCharsIn is false for it and it would otherwise come
  // out as a pair of quotes.
  if (aIdent.empty()) return std::string();
  if (DB2TableIndex().Contains(aIdent) || !IdentCharsIn(aIdent, kDB2IdentFirst, kDB2IdentRest))
    return DelimitIdent(aIdent, '"', '"');
  return std::string(aIdent);
}

}  // namespace qor
