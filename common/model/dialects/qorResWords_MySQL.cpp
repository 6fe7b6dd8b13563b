// MySQL reserved words and keywords, and the back-tick quoting of MySQL
// DDL names.
#include "model/dialects/qorResWords.h"

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

// BOOL and TINYINT share a symbol; "_<charset>" has its fixed symbol 45.
constexpr TResWordSymb kMySQLResWords[] = {
    {"ADD", 30}, {"ALTER", 31}, {"AS", 32}, {"BIGINT", 33}, {"BINARY", 34},
    {"BIT", 35}, {"BOOL", 36}, {"BLOB", 37}, {"CALL", 38}, {"CASCADE", 39},
    {"CHAR", 40}, {"CHARACTER", 40}, {"COLLATE", 41}, {"CONSTRAINT", 42}, {"CREATE", 43},
    {"DATABASE", 44}, {"DATE", 46}, {"DATETIME", 47}, {"DEC", 48}, {"DECIMAL", 48},
    {"DEFAULT", 49}, {"DELETE", 50}, {"DOUBLE", 51}, {"DROP", 52}, {"ENUM", 53},
    {"EXISTS", 54}, {"FLOAT", 55}, {"FOREIGN", 56}, {"FROM", 57}, {"FULLTEXT", 58},
    {"IF", 59}, {"INDEX", 60}, {"INSERT", 61}, {"INT", 62}, {"INTEGER", 62},
    {"INTO", 63}, {"KEY", 64}, {"LONGBLOB", 65}, {"LONGTEXT", 66}, {"MEDIUMBLOB", 67},
    {"MEDIUMINT", 68}, {"MEDIUMTEXT", 69}, {"NATIONAL", 70}, {"NOT", 71}, {"NULL", 72},
    {"NUMERIC", 73}, {"ON", 74}, {"OR", 75}, {"PRECISION", 76}, {"PRIMARY", 77},
    {"REAL", 78}, {"REFERENCES", 79}, {"REPLACE", 80}, {"RESTRICT", 81}, {"SET", 82},
    {"SELECT", 83}, {"SMALLINT", 84}, {"SPATIAL", 85}, {"SQL", 86}, {"TABLE", 87},
    {"TEMPORARY", 88}, {"TEXT", 89}, {"TIME", 90}, {"TINYBLOB", 91}, {"TINYINT", 36},
    {"TINYTEXT", 92}, {"UPDATE", 93}, {"UNIQUE", 94}, {"UNSIGNED", 95}, {"USE", 96},
    {"VARBINARY", 97}, {"VARCHAR", 98}, {"YEAR", 99}, {"ZEROFILL", 100}, {"_<charset>", 45},
};
// This list decides on quoting, while the table above supplies symbols, and neither contains the
// other. DATE, TEXT, TIME and YEAR have symbols but are absent here, so columns with those names
// stay bare. FIELD stands at the end, outside the alphabetical order.
constexpr std::string_view kMySQLKeywords[] = {
    "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC",
    "ASENSITIVE", "BEFORE", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH",
    "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER",
    "CHECK", "COLLATE", "COLUMN", "CONDITION", "CONNECTION", "CONSTRAINT", "CONTINUE",
    "CONVERT", "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER",
    "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND",
    "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED", "DELETE", "DESC",
    "DESCRIBE", "DETERMINISTIC", "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DROP",
    "DUAL", "EACH", "ELSE", "ELSEIF", "ENCLOSED", "ESCAPED", "EXISTS",
    "EXIT", "EXPLAIN", "FALSE", "FETCH", "FLOAT", "FOR", "FORCE",
    "FOREIGN", "FROM", "FULLTEXT", "GOTO", "GRANT", "GROUP", "HAVING",
    "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE", "IN",
    "INDEX", "INFILE", "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT",
    "INTEGER", "INTERVAL", "INTO", "IS", "ITERATE", "JOIN", "KEY",
    "KEYS", "KILL", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT",
    "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB",
    "LONGTEXT", "LOOP", "LOW_PRIORITY", "MATCH", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT",
    "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT",
    "NO_WRITE_TO_BINLOG", "NULL", "NUMERIC", "ON", "OPTIMIZE", "OPTION", "OPTIONALLY",
    "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "PRECISION", "PRIMARY",
    "PROCEDURE", "PURGE", "READ", "READS", "REAL", "REFERENCES", "REGEXP",
    "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESTRICT", "RETURN",
    "REVOKE", "RIGHT", "RLIKE", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND", "SELECT",
    "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SMALLINT", "SONAME", "SPATIAL",
    "SPECIFIC", "SQL", "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS",
    "SQL_SMALL_RESULT", "SSL", "STARTING", "STRAIGHT_JOIN", "TABLE", "TERMINATED", "THEN",
    "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE",
    "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE",
    "USE", "USING", "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY",
    "VARCHAR", "VARCHARACTER", "VARYING", "WHEN", "WHERE", "WHILE", "WITH",
    "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL", "FIELD",
};
// Symbols 30 to 100 are 71 values, with 45 used by the last entry. Four pairs share a symbol: BOOL
// and TINYINT, CHAR and CHARACTER, DEC and DECIMAL, INT and INTEGER. So 71 + 4 = 75.
static_assert(std::size(kMySQLResWords) == 75);
static_assert(std::size(kMySQLKeywords) == 215);

// Answers symbol lookups only; quoting does not go through this index.
const TResWordIndex& MySQLTableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kMySQLResWords)};
  return index;
}

// Kept apart from the symbol index because merging the two would start quoting names such as DATE
// and BIT, and would change the generated DDL.
const TResWordIndex& MySQLKeywordIndex() {
  static const TResWordIndex index{std::span<const std::string_view>(kMySQLKeywords)};
  return index;
}

// Lower-case letters are left out on purpose of the quoting rule below: a name holding one fails
// the test and gets its back-ticks.
constexpr TIdentCharSet kBareChars("A-Z0-9_$");
// Needed as a set of its own because kBareChars includes the digits and is used for the first
// character as well as the rest.
constexpr TIdentCharSet kDigits("0-9");

}  // namespace

// A view of the static table, valid for the whole run. TINYINT sits among the T words with symbol
// 36, so the entries are not in symbol order.
std::span<const TResWordSymb> MySQLResWordTable() { return kMySQLResWords; }

// Words that share a symbol can't be told apart from the result: INT and INTEGER both give 62.
std::uint8_t MySQLResWordSymbol(std::string_view aWord) { return MySQLTableIndex().Symbol(aWord); }

// A name stays bare only when it passes three tests: its characters are all in the bare set, it
// doesn't start with a digit, and it is no keyword. ORDERS passes them all. Orders fails on its
// lower-case letters, 1E5 on its first digit and ORDER on the keyword list.
std::string MySQLQuoteIdent(std::string_view aIdent) {
  // An empty name comes back empty, without a pair of back-ticks. The return also protects the
  // front() call below, which is undefined on an empty view.
  if (aIdent.empty()) return std::string();
  // Back-ticks keep a lower-case name's case. Blanks, hyphens, back-ticks and
  // other characters would break the statement if left bare, and a name
  // starting with a digit may read as a number (123, 1E5).
  const bool bare = IdentCharsIn(aIdent, kBareChars, kBareChars) && !kDigits.Contains(aIdent.front()) &&
                    !MySQLKeywordIndex().Contains(aIdent);
  // Both branches return a string of their own, so the result doesn't depend on how long the
  // caller's text lives.
  return bare ? std::string(aIdent) : DelimitIdent(aIdent, '`', '`');
}

}  // namespace qor
