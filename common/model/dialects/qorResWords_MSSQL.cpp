// MS SQL Server reserved words and keywords, and the bracket quoting of
// T-SQL names.
#include "model/dialects/qorResWords.h"

#include <algorithm>

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

// TO and "<*=>" are listed twice, as the parser registers them.
constexpr TResWordSymb kMSSQLResWords[] = {
    {"ADD", 30}, {"ALL", 31}, {"ALTER", 32}, {"AND", 33},
    {"ANY", 34}, {"AS", 35}, {"ASC", 36}, {"AUTHORIZATION", 37},
    {"BACKUP", 38}, {"BEGIN", 39}, {"BETWEEN", 40}, {"BREAK", 41},
    {"BROWSE", 42}, {"BULK", 43}, {"BY", 44}, {"CASCADE", 45},
    {"CASE", 46}, {"CHECK", 47}, {"CHECKPOINT", 48}, {"CLOSE", 49},
    {"CLUSTERED", 50}, {"COALESCE", 51}, {"COLLATE", 52}, {"COLUMN", 53},
    {"COMMIT", 54}, {"COMPUTE", 55}, {"CONSTRAINT", 56}, {"CONTAINS", 57},
    {"CONTAINSTABLE", 58}, {"CONTINUE", 59}, {"CONVERT", 60}, {"CREATE", 61},
    {"CROSS", 62}, {"CURRENT", 63}, {"CURRENT_DATE", 64}, {"CURRENT_TIME", 65},
    {"CURRENT_TIMESTAMP", 66}, {"CURRENT_USER", 67}, {"CURSOR", 68}, {"DATABASE", 69},
    {"DBCC", 70}, {"DEALLOCATE", 71}, {"DECLARE", 72}, {"DEFAULT", 73},
    {"DELETE", 74}, {"DENY", 75}, {"DESC", 76}, {"DISK", 77},
    {"DISTINCT", 78}, {"DISTRIBUTED", 79}, {"DOUBLE", 80}, {"DROP", 81},
    {"DUMP", 82}, {"ELSE", 83}, {"END", 84}, {"ERRLVL", 85},
    {"ESCAPE", 86}, {"EXCEPT", 87}, {"EXEC", 88}, {"EXECUTE", 88},
    {"EXISTS", 89}, {"EXIT", 90}, {"FETCH", 91}, {"FILE", 92},
    {"FILLFACTOR", 93}, {"FOR", 94}, {"FOREIGN", 95}, {"FREETEXT", 96},
    {"FREETEXTTABLE", 97}, {"FROM", 98}, {"FULL", 99}, {"FUNCTION", 100},
    {"GOTO", 101}, {"GRANT", 102}, {"GROUP", 103}, {"HAVING", 104},
    {"HOLDLOCK", 105}, {"IDENTITY", 106}, {"IDENTITY_INSERT", 107}, {"IDENTITYCOL", 108},
    {"IF", 109}, {"IN", 110}, {"INDEX", 111}, {"INNER", 112},
    {"INSERT", 113}, {"INTERSECT", 114}, {"INTO", 115}, {"IS", 116},
    {"JOIN", 117}, {"KEY", 118}, {"KILL", 119}, {"LEFT", 120},
    {"LIKE", 121}, {"LINENO", 122}, {"LOAD", 123}, {"NATIONAL", 124},
    {"NOCHECK", 125}, {"NONCLUSTERED", 126}, {"NOT", 127}, {"NULL", 128},
    {"NULLIF", 129}, {"OF", 130}, {"OFF", 131}, {"OFFSETS", 132},
    {"ON", 133}, {"OPEN", 134}, {"OPENDATASOURCE", 135}, {"OPENQUERY", 136},
    {"OPENROWSET", 137}, {"OPENXML", 138}, {"OPTION", 139}, {"OR", 140},
    {"ORDER", 141}, {"OUTER", 142}, {"OVER", 143}, {"PERCENT", 144},
    {"PLAN", 145}, {"PRECISION", 146}, {"PRIMARY", 147}, {"PRINT", 148},
    {"PROC", 149}, {"PROCEDURE", 149}, {"PUBLIC", 150}, {"RAISERROR", 151},
    {"READ", 152}, {"READTEXT", 153}, {"RECONFIGURE", 154}, {"REFERENCES", 155},
    {"REPLICATION", 156}, {"RESTORE", 157}, {"RESTRICT", 158}, {"RETURN", 159},
    {"REVOKE", 160}, {"RIGHT", 161}, {"ROLLBACK", 162}, {"ROWCOUNT", 163},
    {"ROWGUIDCOL", 164}, {"RULE", 165}, {"SAVE", 166}, {"SCHEMA", 167},
    {"SELECT", 168}, {"SESSION_USER", 169}, {"SET", 170}, {"SETUSER", 171},
    {"SHUTDOWN", 172}, {"SOME", 173}, {"STATISTICS", 174}, {"SYSTEM_USER", 175},
    {"TABLE", 176}, {"TEXTSIZE", 177}, {"THEN", 178}, {"TO", 179},
    {"TOP", 180}, {"TRAN", 181}, {"TRANSACTION", 181}, {"TRIGGER", 182},
    {"TO", 179}, {"TRUNCATE", 183}, {"TSEQUAL", 184}, {"UNION", 185},
    {"UNIQUE", 186}, {"UPDATE", 187}, {"UPDATETEXT", 188}, {"USE", 189},
    {"USER", 190}, {"VALUES", 191}, {"VARYING", 192}, {"VIEW", 193},
    {"WAITFOR", 194}, {"WHEN", 195}, {"WHERE", 196}, {"WHILE", 197},
    {"WITH", 198}, {"WRITETEXT", 199}, {"<Label:>", 200}, {"END CONVERSATION", 201},
    {"<::>", 202}, {"<{>", 203}, {"<}>", 204}, {"<*=>", 205},
    {"<=*>", 206}, {"!<", 207}, {"!>", 208}, {"<^>", 209},
    {"<~>", 210}, {"<|>", 211}, {"<+=>", 212}, {"<-=>", 213},
    {"<*=>", 205}, {"</=>", 214}, {"<%=>", 215}, {"<&=>", 216},
    {"<|=>", 217}, {"<^=>", 218},
};
// The words stand in three alphabetical runs read across: ADD, ALL, ALTER is the first, EXCEPT,
// EXEC, EXECUTE the second and PERCENT, PLAN, PRECISION the third. The array as a whole is
// therefore unsorted, and a binary search straight on it would miss words. DUMMY is here but not
// in the symbol table above.
constexpr std::string_view kMSSQLKeywords[] = {
    "ADD", "EXCEPT", "PERCENT", "ALL", "EXEC", "PLAN", "ALTER",
    "EXECUTE", "PRECISION", "AND", "EXISTS", "PRIMARY", "ANY", "EXIT",
    "PRINT", "AS", "FETCH", "PROC", "ASC", "FILE", "PROCEDURE",
    "AUTHORIZATION", "FILLFACTOR", "PUBLIC", "BACKUP", "FOR", "RAISERROR", "BEGIN",
    "FOREIGN", "READ", "BETWEEN", "FREETEXT", "READTEXT", "BREAK", "FREETEXTTABLE",
    "RECONFIGURE", "BROWSE", "FROM", "REFERENCES", "BULK", "FULL", "REPLICATION",
    "BY", "FUNCTION", "RESTORE", "CASCADE", "GOTO", "RESTRICT", "CASE",
    "GRANT", "RETURN", "CHECK", "GROUP", "REVOKE", "CHECKPOINT", "HAVING",
    "RIGHT", "CLOSE", "HOLDLOCK", "ROLLBACK", "CLUSTERED", "IDENTITY", "ROWCOUNT",
    "COALESCE", "IDENTITY_INSERT", "ROWGUIDCOL", "COLLATE", "IDENTITYCOL", "RULE", "COLUMN",
    "IF", "SAVE", "COMMIT", "IN", "SCHEMA", "COMPUTE", "INDEX",
    "SELECT", "CONSTRAINT", "INNER", "SESSION_USER", "CONTAINS", "INSERT", "SET",
    "CONTAINSTABLE", "INTERSECT", "SETUSER", "CONTINUE", "INTO", "SHUTDOWN", "CONVERT",
    "IS", "SOME", "CREATE", "JOIN", "STATISTICS", "CROSS", "KEY",
    "SYSTEM_USER", "CURRENT", "KILL", "TABLE", "CURRENT_DATE", "LEFT", "TEXTSIZE",
    "CURRENT_TIME", "LIKE", "THEN", "CURRENT_TIMESTAMP", "LINENO", "TO", "CURRENT_USER",
    "LOAD", "TOP", "CURSOR", "NATIONAL", "TRAN", "DATABASE", "NOCHECK",
    "TRANSACTION", "DBCC", "NONCLUSTERED", "TRIGGER", "DEALLOCATE", "NOT", "TRUNCATE",
    "DECLARE", "NULL", "TSEQUAL", "DEFAULT", "NULLIF", "UNION", "DELETE",
    "OF", "UNIQUE", "DENY", "OFF", "UPDATE", "DESC", "OFFSETS",
    "UPDATETEXT", "DISK", "ON", "USE", "DISTINCT", "OPEN", "USER",
    "DISTRIBUTED", "OPENDATASOURCE", "VALUES", "DOUBLE", "OPENQUERY", "VARYING", "DROP",
    "OPENROWSET", "VIEW", "DUMMY", "OPENXML", "WAITFOR", "DUMP", "OPTION",
    "WHEN", "ELSE", "OR", "WHERE", "END", "ORDER", "WHILE",
    "ERRLVL", "OUTER", "WITH", "ESCAPE", "OVER", "WRITETEXT",
};
// Symbols 30 to 218 make 189 values. EXEC and EXECUTE, PROC and PROCEDURE, TRAN and TRANSACTION
// share theirs, which adds three entries, and the two repeated ones bring the count to 194.
static_assert(std::size(kMSSQLResWords) == 194);
static_assert(std::size(kMSSQLKeywords) == 174);

// Built once, on the first call, from a table that has two repeated entries. Both copies carry the
// same symbol, 179 for TO and 205 for "<*=>", so a lookup gives the same answer whichever copy it
// finds. Keep the copies equal when renumbering.
const TResWordIndex& MSSQLTableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kMSSQLResWords)};
  return index;
}

// This index is built from bare words without symbols, so it serves only the yes-or-no test in
// MSSQLNeedQuote.
const TResWordIndex& MSSQLKeywordIndex() {
  static const TResWordIndex index{std::span<const std::string_view>(kMSSQLKeywords)};
  return index;
}

// A digit or "@" is missing from the first set but present in the second: A1 and A@B can stay
// bare, while 1A must be bracketed. Letters outside A to Z are in neither set, so a name with an
// accented letter is bracketed as well.
constexpr TIdentCharSet kMSSQLIdentFirst("#$A-Z_a-z");
constexpr TIdentCharSet kMSSQLIdentRest("#$0-9@A-Z_a-z");

}  // namespace

std::span<const TResWordSymb> MSSQLResWordTable() { return kMSSQLResWords; }

std::uint8_t MSSQLResWordSymbol(std::string_view aWord) { return MSSQLTableIndex().Symbol(aWord); }

// Tests run in a fixed order: empty names, listed "<" tokens, characters, then reserved words. An
// empty name needs no quotes, and leaving early for it also keeps front() off an empty view, where
// it is undefined.
bool MSSQLNeedQuote(std::string_view aIdent) {
  // The parser's placeholders and operator tokens start with "<" and stand
  // bare; any other name starting with "<" is tested like every name.
  if (aIdent.empty()) return false;
  // This exit must come before the character test, since "<" is not in the set of first characters
  // and "<Label:>" would otherwise end up in brackets. A name such as "<x>" is not in the table,
  // falls through and is bracketed.
  if (aIdent.front() == '<') {
    const auto table = MSSQLResWordTable();
    // The comparison is exact, case included, and walks the table entry by entry; only names
    // starting with "<" pay for the walk.
    if (std::any_of(table.begin(), table.end(), [aIdent](const TResWordSymb& e) { return e.Ident == aIdent; }))
      return false;
  }
  if (!IdentCharsIn(aIdent, kMSSQLIdentFirst, kMSSQLIdentRest)) return true;
  // Either list is enough to require brackets. DUMMY shows why both are asked: the first lookup
  // doesn't have it, the second does.
  return MSSQLTableIndex().Contains(aIdent) || MSSQLKeywordIndex().Contains(aIdent);
}

// MY TABLE fails on its blank and becomes [MY TABLE], ORDER is reserved and becomes [ORDER], and
// CUSTOMER is returned as it is.
std::string MSSQLQuoteIdent(std::string_view aIdent) {
  return MSSQLNeedQuote(aIdent) ? DelimitIdent(aIdent, '[', ']') : std::string(aIdent);
}

// Tells whether a client tool such as sqlcmd would take the line as its own command or batch
// separator instead of sending it to the server. The unnamed second parameter has no effect on the
// result.
bool TSQLSeparatorLine(std::string_view aLine, bool) {
  const std::string_view line = TrimLineBlanks(aLine);
  if (line.starts_with(':') || line.starts_with("!!")) return true;
  // The size test comes first so that line[1] is not read on a line of one character. GO is
  // accepted in either case, letter by letter.
  if (line.size() < 2 || (line[0] != 'G' && line[0] != 'g') || (line[1] != 'O' && line[1] != 'o')) return false;
  // What follows GO may be a repeat count. For "GO 5" the rest is " 5", two characters that trim
  // to one, so the sizes differ and a blank is known to stand between.
  const std::string_view count = TrimLineBlanks(line.substr(2));
  if (count.size() == line.size() - 2 && !count.empty()) return false;  // a longer word: GOTO
  // On an empty count all_of gives true, so GO alone is a separator. "GO 5" passes too, and "GO
  // 5x" fails on the x.
  return std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The statement as the literal of EXEC: see MSSQLDynamicStatement.
std::string TSQLExecLiteral(std::string_view aStatement, std::string_view aOpen) {
  std::string out(aOpen);
  // Room for one added character in every eight, plus 16 for the opening and closing text: 800
  // characters reserve 916. It is an estimate, and the string still grows when there are more
  // quotes.
  out.reserve(aStatement.size() + aStatement.size() / 8 + 16);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = aStatement.find_first_of("\r\n", start);
    const std::string_view line = aStatement.substr(start, end == std::string_view::npos ? end : end - start);
    // The test sees the source line without its line break and before quotes are doubled.
    const bool cut = TSQLSeparatorLine(line, false);
    // The place of the line's first character that is no blank.
    const std::size_t first = line.find_first_not_of(" \t");
    for (std::size_t i = 0; i < line.size(); ++i) {
      out += line[i];
      if (line[i] == '\'') out += '\'';
      // The split goes after the first visible character, so GO becomes "G\" and "O" on two lines,
      // neither of which reads as a separator. The server drops the backslash with its line break
      // and sees GO again.
      if (cut && i == first) out += "\\\r\n";
    }
    // The last line has no break after it, so it leaves before the steps that deal with one.
    if (end == std::string_view::npos) break;
    // A backslash just before a line break would take it away: a backslash
    // and a line break of their own go between them, and the server drops
    // those two.
    if (!line.empty() && line.back() == '\\') out += "\\\r\n";
    // CR LF counts as a single break, while a CR or LF by itself is one character long. The break
    // is copied as found, which keeps the statement's own line endings inside the literal.
    const std::size_t next = aStatement[end] == '\r' && end + 1 < aStatement.size() && aStatement[end + 1] == '\n'
                                 ? end + 2
                                 : end + 1;
    out.append(aStatement.substr(end, next - end));
    start = next;
  }
  return out + "')";
}

}  // namespace

// The N prefix makes the literal Unicode text. SELECT 'a' becomes EXEC (N'SELECT ''a'''), and an
// empty statement gives EXEC (N'').
std::string MSSQLDynamicStatement(std::string_view aStatement) { return TSQLExecLiteral(aStatement, "EXEC (N'"); }

// Same escaping and line splitting, but the literal is opened without the N prefix.
std::string ASEDynamicStatement(std::string_view aStatement) { return TSQLExecLiteral(aStatement, "EXEC ('"); }

}  // namespace qor
