// Oracle reserved words and the identifier quoting of Oracle DDL.
#include "model/dialects/qorResWords.h"

#include <stdexcept>

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

// One symbol per word, 30 to 141 in table order.
constexpr TResWordSymb kOracleResWords[] = {
    {"ACCESS", 30}, {"ADD", 31}, {"ALL", 32}, {"ALTER", 33}, {"AND", 34},
    {"ANY", 35}, {"ARRAYLEN", 36}, {"AS", 37}, {"ASC", 38}, {"AUDIT", 39},
    {"BETWEEN", 40}, {"BY", 41}, {"CHAR", 42}, {"CHECK", 43}, {"CLUSTER", 44},
    {"COLUMN", 45}, {"COMMENT", 46}, {"COMPRESS", 47}, {"CONNECT", 48}, {"CREATE", 49},
    {"CURRENT", 50}, {"DATE", 51}, {"DECIMAL", 52}, {"DEFAULT", 53}, {"DELETE", 54},
    {"DESC", 55}, {"DISTINCT", 56}, {"DROP", 57}, {"ELSE", 58}, {"EXCLUSIVE", 59},
    {"EXISTS", 60}, {"FILE", 61}, {"FLOAT", 62}, {"FOR", 63}, {"FROM", 64},
    {"GRANT", 65}, {"GROUP", 66}, {"HAVING", 67}, {"IDENTIFIER", 68}, {"IMMEDIATE", 69},
    {"IN", 70}, {"INCREMENT", 71}, {"INDEX", 72}, {"INITIAL", 73}, {"INSERT", 74},
    {"INTEGER", 75}, {"INTERSECT", 76}, {"INTO", 77}, {"IS", 78}, {"LEVEL", 79},
    {"LIKE", 80}, {"LOCK", 81}, {"LONG", 82}, {"MAXEXTENTS", 83}, {"MINUS", 84},
    {"MODE", 85}, {"MODIFY", 86}, {"NOAUDIT", 87}, {"NOCOMPRESS", 88}, {"NOT", 89},
    {"NOTFOUND", 90}, {"NOWAIT", 91}, {"NULL", 92}, {"NUMBER", 93}, {"OF", 94},
    {"OFFLINE", 95}, {"ON", 96}, {"ONLINE", 97}, {"OPTION", 98}, {"OR", 99},
    {"ORDER", 100}, {"PCTFREE", 101}, {"PRIOR", 102}, {"PRIVILEGES", 103}, {"PUBLIC", 104},
    {"RAW", 105}, {"RENAME", 106}, {"RESOURCE", 107}, {"REVOKE", 108}, {"ROW", 109},
    {"ROWID", 110}, {"ROWLABEL", 111}, {"ROWNUM", 112}, {"ROWS", 113}, {"START", 114},
    {"SELECT", 115}, {"SESSION", 116}, {"SET", 117}, {"SHARE", 118}, {"SIZE", 119},
    {"SMALLINT", 120}, {"SQLBUF", 121}, {"SUCCESSFUL", 122}, {"SYNONYM", 123}, {"SYSDATE", 124},
    {"TABLE", 125}, {"THEN", 126}, {"TO", 127}, {"TRIGGER", 128}, {"UID", 129},
    {"UNION", 130}, {"UNIQUE", 131}, {"UPDATE", 132}, {"USER", 133}, {"VALIDATE", 134},
    {"VALUES", 135}, {"VARCHAR", 136}, {"VARCHAR2", 137}, {"VIEW", 138}, {"WHENEVER", 139},
    {"WHERE", 140}, {"WITH", 141},
};
// The symbols run from 30 to 141 without a gap, so there are 141 - 30 + 1 = 112 entries; a word
// added or dropped without changing this count stops the build.
static_assert(std::size(kOracleResWords) == 112);

// The index is built on the first call and shared by the lookups below. Its span points at a
// constexpr array that lives as long as the program.
const TResWordIndex& OracleTableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kOracleResWords)};
  return index;
}

// Oracle folds bare names to upper case, so lower-case letters are in neither set: EMP can stand
// bare, while Emp must be quoted to keep its spelling.
constexpr TIdentCharSet kOracleIdentFirst("A-Z");
// Digits, _, $ and # count from the second character on: ID_1 can stand bare, _ID cannot.
constexpr TIdentCharSet kOracleIdentRest("#$0-9A-Z_");

}  // namespace

std::span<const TResWordSymb> OracleResWordTable() { return kOracleResWords; }

std::uint8_t OracleResWordSymbol(std::string_view aWord) { return OracleTableIndex().Symbol(aWord); }

std::string OracleQuoteIdent(std::string_view aIdent) {
  if (aIdent.empty()) return std::string();
  // The explicit length 4 takes in the NUL; a view made from the bare literal would end before it.
  // With strict names off, such a name goes on to the quoting test below.
  if (aIdent.find_first_of(std::string_view("\"\r\n\0", 4)) != std::string_view::npos && TStrictNames::Active())
    throw std::invalid_argument("The name \"" + std::string(aIdent) +
                                "\" cannot be written for Oracle: an Oracle name cannot hold a double quote, a line "
                                "break or a NUL character");
  // A reserved word such as ORDER passes the character test, so it needs the lookup as well.
  if (OracleTableIndex().Contains(aIdent) || !IdentCharsIn(aIdent, kOracleIdentFirst, kOracleIdentRest))
    return DelimitIdent(aIdent, '"', '"');
  return std::string(aIdent);
}

bool OracleSeparatorLine(std::string_view aLine, bool aBody) {
  const std::string_view line = TrimLineBlanks(aLine);
  if (line == "/" || line == ".") return true;
  // Inside a body, blank lines and closing semicolons belong to the text and separate nothing. The
  // empty test comes first because back() on an empty view is undefined.
  return !aBody && (line.empty() || line.back() == ';');
}

// Wraps the statement, as string text, in an anonymous PL/SQL block. Both semicolons belong to the
// block: one ends EXECUTE IMMEDIATE, the other follows END.
std::string OracleDynamicStatement(std::string_view aStatement) {
  return "BEGIN EXECUTE IMMEDIATE " + LiteralLinesJoined(aStatement, "CHR", false) + "; END;";
}

}  // namespace qor
