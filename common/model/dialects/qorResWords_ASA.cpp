// Sybase ASA reserved words and keywords, and the identifier quoting of
// ASA DDL.
#include "model/dialects/qorResWords.h"

#include "model/base/qorUtils.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

// REMAME is spelled so in the parser's table; UNIQUEIDENTIFIER shares the
// symbol of UNIQUE.
constexpr TResWordSymb kASAResWords[] = {
    {"ADD", 30}, {"ALL", 31}, {"ALTER", 32}, {"AND", 33}, {"ANY", 34},
    {"AS", 35}, {"ASC", 36}, {"BEGIN", 37}, {"BETWEEN", 38}, {"BIGINT", 39},
    {"BINARY", 40}, {"BIT", 41}, {"BY", 42}, {"CALL", 43}, {"CASCADE", 44},
    {"CHAR", 45}, {"CHARACTER", 45}, {"CHECK", 46}, {"CLOSE", 47}, {"COMMENT", 48},
    {"COMMIT", 49}, {"CONNECT", 50}, {"CONSTRAINT", 51}, {"CREATE", 52}, {"CURRENT", 53},
    {"CURRENT_TIMESTAMP", 54}, {"CURRENT_USER", 55}, {"DATE", 56}, {"DBSPACE", 57}, {"DEC", 58},
    {"DECIMAL", 58}, {"DECLARE", 59}, {"DEFAULT", 60}, {"DELETE", 61}, {"DESC", 62},
    {"DOUBLE", 63}, {"DROP", 64}, {"ENCRYPTED", 65}, {"END", 66}, {"EXCEPTION", 67},
    {"EXEC", 68}, {"EXECUTE", 68}, {"FLOAT", 69}, {"FOR", 70}, {"FOREIGN", 71},
    {"FROM", 72}, {"GRANT", 73}, {"GROUP", 74}, {"IDENTIFIED", 75}, {"IF", 76},
    {"IN", 77}, {"INDEX", 78}, {"INOUT", 79}, {"INSERT", 80}, {"INT", 81},
    {"INTEGER", 81}, {"INTO", 82}, {"IS", 83}, {"KEY", 84}, {"LONG", 85},
    {"MEMBERSHIP", 86}, {"MESSAGE", 87}, {"MODE", 88}, {"MODIFY", 89}, {"NATURAL", 90},
    {"NO", 91}, {"NOT", 92}, {"NOTIFY", 93}, {"NULL", 94}, {"NUMERIC", 95},
    {"OF", 96}, {"OFF", 97}, {"ON", 98}, {"OPEN", 99}, {"OPTION", 100},
    {"OPTIONS", 101}, {"OR", 102}, {"ORDER", 103}, {"OUT", 104}, {"OUTER", 105},
    {"PRECISION", 106}, {"PRIMARY", 107}, {"PRIVILEGES", 108}, {"PUBLICATION", 109}, {"PROC", 110},
    {"PROCEDURE", 110}, {"REAL", 111}, {"REFERENCES", 112}, {"REMOTE", 113}, {"REMAME", 114},
    {"RESOURCE", 115}, {"RESTORE", 116}, {"RESTRICT", 117}, {"REVOKE", 118}, {"SELECT", 119},
    {"SET", 120}, {"SETUSER", 121}, {"SMALLINT", 122}, {"START", 123}, {"TABLE", 124},
    {"TEMPORARY", 125}, {"TIME", 126}, {"TIMESTAMP", 127}, {"TINYINT", 128}, {"TO", 129},
    {"TRAN", 130}, {"TRANSACTION", 130}, {"TRIGGER", 131}, {"TRUNCATE", 132}, {"UNIQUE", 133},
    {"UNIQUEIDENTIFIER", 133}, {"UNKNOWN", 134}, {"UNSIGNED", 135}, {"UPDATE", 136}, {"USER", 137},
    {"USING", 138}, {"VALUES", 139}, {"VARBINARY", 140}, {"VARCHAR", 141}, {"VARIABLE", 142},
    {"VARYING", 143}, {"VIEW", 144}, {"WHEN", 145}, {"WITH", 146}, {"WORK", 147},
};
// These words have no parser symbol and serve only the quoting test. BETWEEN, DBSPACE,
// PUBLICATION, START and TRAN also stand in kASAResWords, which does no harm because a hit in
// either list leads to the same quoting.
constexpr std::string_view kASAKeywords[] = {
    "BACKUP", "BETWEEN", "BOTTOM", "BREAK", "CAPABILITY", "CASE", "CAST",
    "CHAR_CONVERT", "CHECKPOINT", "CONFLICT", "CONTAINS", "CONTINUE", "CONVERT", "CROSS",
    "CUBE", "CURSOR", "DBSPACE", "DEALLOCATE", "DELETING", "DISTINCT", "DO",
    "DYNAMIC", "ELSE", "ELSEIF", "ENDIF", "ESCAPE", "EXCEPT", "EXISTING",
    "EXISTS", "EXTERNLOGIN", "FETCH", "FIRST", "FORCE", "FORWARD", "FULL",
    "GOTO", "HAVING", "HOLDLOCK", "INDEX_LPAREN", "INNER", "INSENSITIVE", "INSERTING",
    "INSTALL", "INSTEAD", "INTEGRATED", "INTERSECT", "IQ", "ISOLATION", "JOIN",
    "LATERAL", "LEFT", "LIKE", "LOCK", "LOGIN", "MATCH", "NEW",
    "NOHOLDLOCK", "OTHERS", "OVER", "PASSTHROUGH", "PREPARE", "PRINT", "PUBLICATION",
    "RAISERROR", "READTEXT", "REFERENCE", "RELEASE", "REORGANIZE", "RETURN", "RIGHT",
    "ROLLBACK", "ROLLUP", "SAVE", "SAVEPOINT", "SCROLL", "SENSITIVE", "SESSION",
    "SHARE", "SOME", "SQLCODE", "SQLSTATE", "START", "STOP", "SUBTRANS",
    "SUBTRANSACTION", "SYNCHRONIZE", "SYNTAX_ERROR", "THEN", "TOP", "TRAN", "TSEQUAL",
    "UNBOUNDED", "UNION", "UPDATING", "VALIDATE", "WAIT", "WAITFOR", "WHERE",
    "WHILE", "WINDOW", "WITH_CUBE", "WITH_LPAREN", "WITH_ROLLUP", "WITHIN", "WRITETEXT",
};
// The 125 entries cover the 118 symbols from 30 to 147 plus seven synonyms such as CHARACTER and
// DECIMAL. The count must change together with the table, or the build stops here.
static_assert(std::size(kASAResWords) == 125);
static_assert(std::size(kASAKeywords) == 105);

// Built on the first call and kept for the rest of the run. The indexed words are literals, so
// views of them stay valid.
const TResWordIndex& ASATableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kASAResWords)};
  return index;
}

const TResWordIndex& ASAKeywordIndex() {
  static const TResWordIndex index{std::span<const std::string_view>(kASAKeywords)};
  return index;
}

// A digit may not come first: "A1" passes the character test while "1A" is delimited.
constexpr TIdentCharSet kASAIdentFirst("#$@A-Z_");
constexpr TIdentCharSet kASAIdentRest("#$0-9@A-Z_");

}  // namespace

// Hands out the parser's words only; the entries of kASAKeywords are not part of it.
std::span<const TResWordSymb> ASAResWordTable() { return kASAResWords; }

// A word found only in kASAKeywords, such as WHERE, gives syIdent here although ASAQuoteIdent
// delimits it.
std::uint8_t ASAResWordSymbol(std::string_view aWord) { return ASATableIndex().Symbol(aWord); }

// Three outcomes show the rules: "order" becomes "ORDER" in double quotes, "My Table" is quoted
// with its case kept because of the blank, and "Orders" comes back as it is.
std::string ASAQuoteIdent(std::string_view aIdent) {
  if (aIdent.empty()) return std::string();
  // The copy is needed for the result and for the character test, whose sets list capitals only;
  // the indexes ignore case by themselves.
  const std::string upper = UpperCase(aIdent);
  // Words of both lists consist of characters from the identifier set, so the character test below
  // would let them through bare.
  if (ASATableIndex().Contains(upper) || ASAKeywordIndex().Contains(upper)) return DelimitIdent(upper, '"', '"');
  // The test runs on the upper-cased name: letter case alone never causes
  // delimiting, and a delimited name keeps its own case.
  if (!IdentCharsIn(upper, kASAIdentFirst, kASAIdentRest)) return DelimitIdent(aIdent, '"', '"');
  return std::string(aIdent);
}

// The second parameter has no name because the rule is the same inside and outside a routine's
// body. "  Go " matches, but "GO 5" does not, since exactly two characters must remain after
// trimming.
bool ASASeparatorLine(std::string_view aLine, bool) {
  const std::string_view line = TrimLineBlanks(aLine);
  // The length is tested first, which keeps the two index accesses within the line, an empty one
  // included.
  return line.size() == 2 && (line[0] == 'G' || line[0] == 'g') && (line[1] == 'O' || line[1] == 'o');
}

// A statement with the lines SELECT 1 and GO turns into two literals joined through CHAR(10), so
// GO no longer stands on a line of its own.
std::string ASADynamicStatement(std::string_view aStatement) {
  // A literal of ASA takes a backslash as an escape: doubled, it stands for itself.
  return "EXECUTE IMMEDIATE " + LiteralLinesJoined(aStatement, "CHAR", true);
}

}  // namespace qor
