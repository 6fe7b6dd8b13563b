// PostgreSQL reserved words and the identifier quoting of PostgreSQL DDL.
#include "model/dialects/qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

// One symbol per entry, 30 to 127; the operators ":=" to ">>" are 123 to 127.
constexpr TResWordSymb kPGResWords[] = {
    {"ALL", 30}, {"ANALYSE", 31}, {"ANALYZE", 32}, {"AND", 33}, {"ANY", 34},
    {"ARRAY", 35}, {"AS", 36}, {"ASC", 37}, {"ASYMMETRIC", 38}, {"AUTHORIZATION", 39},
    {"BETWEEN", 40}, {"BINARY", 41}, {"BOTH", 42}, {"CASE", 43}, {"CAST", 44},
    {"CHECK", 45}, {"COLLATE", 46}, {"COLUMN", 47}, {"CONSTRAINT", 48}, {"CREATE", 49},
    {"CROSS", 50}, {"CURRENT_DATE", 51}, {"CURRENT_ROLE", 52}, {"CURRENT_TIME", 53}, {"CURRENT_TIMESTAMP", 54},
    {"CURRENT_USER", 55}, {"DEFAULT", 56}, {"DEFERRABLE", 57}, {"DESC", 58}, {"DISTINCT", 59},
    {"DO", 60}, {"ELSE", 61}, {"END", 62}, {"EXCEPT", 63}, {"FALSE", 64},
    {"FOR", 65}, {"FOREIGN", 66}, {"FREEZE", 67}, {"FROM", 68}, {"FULL", 69},
    {"GRANT", 70}, {"GROUP", 71}, {"HAVING", 72}, {"ILIKE", 73}, {"IN", 74},
    {"INITIALLY", 75}, {"INNER", 76}, {"INTERSECT", 77}, {"INTO", 78}, {"IS", 79},
    {"ISNULL", 80}, {"JOIN", 81}, {"LEADING", 82}, {"LEFT", 83}, {"LIKE", 84},
    {"LIMIT", 85}, {"LOCALTIME", 86}, {"LOCALTIMESTAMP", 87}, {"NATURAL", 88}, {"NEW", 89},
    {"NOT", 90}, {"NOTNULL", 91}, {"NULL", 92}, {"OFF", 93}, {"OFFSET", 94},
    {"OLD", 95}, {"ON", 96}, {"ONLY", 97}, {"OR", 98}, {"ORDER", 99},
    {"OUTER", 100}, {"OVERLAPS", 101}, {"PLACING", 102}, {"PRIMARY", 103}, {"REFERENCES", 104},
    {"RIGHT", 105}, {"SELECT", 106}, {"SESSION_USER", 107}, {"SIMILAR", 108}, {"SOME", 109},
    {"SYMMETRIC", 110}, {"TABLE", 111}, {"THEN", 112}, {"TO", 113}, {"TRAILING", 114},
    {"TRUE", 115}, {"UNION", 116}, {"UNIQUE", 117}, {"USER", 118}, {"USING", 119},
    {"VERBOSE", 120}, {"WHEN", 121}, {"WHERE", 122}, {":=", 123}, {"..", 124},
    {"::", 125}, {"<<", 126}, {">>", 127},
};
// 93 words, 30 to 122, and 5 operators, 123 to 127, make 98 entries; a changed table with the old
// count does not build.
static_assert(std::size(kPGResWords) == 98);

// A function-local static: built once, on the first call, even when several threads arrive
// together.
const TResWordIndex& PGTableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kPGResWords)};
  return index;
}

// Lower case here, as the server folds bare names that way; an underscore may open a name.
constexpr TIdentCharSet kPGIdentFirst("_a-z");
// a$1 can stand bare; 1a needs quotes because a digit may not come first.
constexpr TIdentCharSet kPGIdentRest("$0-9_a-z");

}  // namespace

std::span<const TResWordSymb> PGResWordTable() { return kPGResWords; }

std::uint8_t PGResWordSymbol(std::string_view aWord) { return PGTableIndex().Symbol(aWord); }

bool PGNeedQuote(std::string_view aIdent) {
  // An empty name asks for no quotes, so PGQuoteIdent hands it back empty and not as a pair of
  // quotes.
  if (aIdent.empty()) return false;
  // The server folds bare names to lower case, so an upper-case letter
  // needs the quotes to survive.
  if (!IdentCharsIn(aIdent, kPGIdentFirst, kPGIdentRest)) return true;
  // A name that gets this far has no capitals, while the table's words are written in capitals:
  // order is found here only if the index matches without regard to case.
  return PGTableIndex().Contains(aIdent);
}

// orders comes back as it is; Orders fails the character test and goes to DelimitIdent with a
// double quote for each end.
std::string PGQuoteIdent(std::string_view aIdent) {
  return PGNeedQuote(aIdent) ? DelimitIdent(aIdent, '"', '"') : std::string(aIdent);
}

}  // namespace qor
