// Sybase ASE reserved words: the words its parser reads as keywords, and the
// display names of the symbols its scanner makes of characters.
#include "model/base/qorUtils.h"
#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

constexpr TResWordSymb kASEResWords[] = {
    {"ADD", 30}, {"ALL", 31}, {"ALTER", 32}, {"AND", 33}, {"ANY", 34}, {"AS", 35}, {"ASC", 36},
    {"AUTHORIZATION", 37}, {"BACKUP", 38}, {"BEGIN", 39}, {"BETWEEN", 40}, {"BREAK", 41}, {"BROWSE", 42},
    {"BULK", 43}, {"BY", 44}, {"CASCADE", 45}, {"CASE", 46}, {"CHECK", 47}, {"CHECKPOINT", 48},
    {"CLOSE", 49}, {"CLUSTERED", 50}, {"COALESCE", 51}, {"COLLATE", 52}, {"COLUMN", 53}, {"COMMIT", 54},
    {"COMPUTE", 55}, {"CONSTRAINT", 56}, {"CONTAINS", 57}, {"CONTAINSTABLE", 58}, {"CONTINUE", 59},
    {"CONVERT", 60}, {"CREATE", 61}, {"CROSS", 62}, {"CURRENT", 63}, {"CURRENT_DATE", 64},
    {"CURRENT_TIME", 65}, {"CURRENT_TIMESTAMP", 66}, {"CURRENT_USER", 67}, {"CURSOR", 68}, {"DATABASE", 69},
    {"DBCC", 70}, {"DEALLOCATE", 71}, {"DECLARE", 72}, {"DEFAULT", 73}, {"DELETE", 74}, {"DENY", 75},
    {"DESC", 76}, {"DISK", 77}, {"DISTINCT", 78}, {"DISTRIBUTED", 79}, {"DOUBLE", 80}, {"DROP", 81},
    {"DUMMY", 82}, {"DUMP", 83}, {"ELSE", 84}, {"END", 85}, {"ERRLVL", 86}, {"ESCAPE", 87}, {"EXCEPT", 88},
    {"EXEC", 89}, {"EXECUTE", 89}, {"EXISTS", 90}, {"EXIT", 91}, {"FETCH", 92}, {"FILE", 93},
    {"FILLFACTOR", 94}, {"FOR", 95}, {"FOREIGN", 96}, {"FREETEXT", 97}, {"FREETEXTTABLE", 98}, {"FROM", 99},
    {"FULL", 100}, {"FUNCTION", 101}, {"GOTO", 102}, {"GRANT", 103}, {"GROUP", 104}, {"HAVING", 105},
    {"HOLDLOCK", 106}, {"IDENTITY", 107}, {"IDENTITY_INSERT", 108}, {"IDENTITYCOL", 109}, {"IF", 110},
    {"IN", 111}, {"INDEX", 112}, {"INNER", 113}, {"INSERT", 114}, {"INTERSECT", 115}, {"INTO", 116},
    {"IS", 117}, {"JOIN", 118}, {"KEY", 119}, {"KILL", 120}, {"LEFT", 121}, {"LIKE", 122}, {"LINENO", 123},
    {"LOAD", 124}, {"NATIONAL", 125}, {"NOCHECK", 126}, {"NONCLUSTERED", 127}, {"NOT", 128}, {"NULL", 129},
    {"NULLIF", 130}, {"OF", 131}, {"OFF", 132}, {"OFFSETS", 133}, {"ON", 134}, {"OPEN", 135},
    {"OPENDATASOURCE", 136}, {"OPENQUERY", 137}, {"OPENROWSET", 138}, {"OPENXML", 139}, {"OPTION", 140},
    {"OR", 141}, {"ORDER", 142}, {"OUTER", 143}, {"OVER", 144}, {"PERCENT", 145}, {"PLAN", 146},
    {"PRECISION", 147}, {"PRIMARY", 148}, {"PRINT", 149}, {"PROC", 150}, {"PROCEDURE", 150}, {"PUBLIC", 151},
    {"RAISERROR", 152}, {"READ", 153}, {"READTEXT", 154}, {"RECONFIGURE", 155}, {"REFERENCES", 156},
    {"REPLICATION", 157}, {"RESTORE", 158}, {"RESTRICT", 159}, {"RETURN", 160}, {"REVOKE", 161},
    {"RIGHT", 162}, {"ROLLBACK", 163}, {"ROWCOUNT", 164}, {"ROWGUIDCOL", 165}, {"RULE", 166}, {"SAVE", 167},
    {"SCHEMA", 168}, {"SELECT", 169}, {"SESSION_USER", 170}, {"SET", 171}, {"SETUSER", 172},
    {"SHUTDOWN", 173}, {"SOME", 174}, {"STATISTICS", 175}, {"SYSTEM_USER", 176}, {"TABLE", 177},
    {"TEXTSIZE", 178}, {"THEN", 179}, {"TO", 180}, {"TOP", 181}, {"TRAN", 182}, {"TRANSACTION", 182},
    {"TRIGGER", 183}, {"TRUNCATE", 184}, {"TSEQUAL", 185}, {"UNION", 186}, {"UNIQUE", 187}, {"UPDATE", 188},
    {"UPDATETEXT", 189}, {"USE", 190}, {"USER", 191}, {"VALUES", 192}, {"VARYING", 193}, {"VIEW", 194},
    {"WAITFOR", 195}, {"WHEN", 196}, {"WHERE", 197}, {"WHILE", 198}, {"WITH", 199}, {"WRITETEXT", 200},
    {"<Label:>", 201}, {"END CONVERSATION", 202}, {"<::>", 203}, {"<{>", 204}, {"<}>", 205}, {"<*=>", 206},
    {"<=*>", 207}, {"!<", 208}, {"!>", 209}, {"<^>", 210}, {"<~>", 211}, {"<|>", 212},
};

const TResWordIndex& ASETableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kASEResWords)};
  return index;
}

}  // namespace

std::span<const TResWordSymb> ASEResWordTable() { return kASEResWords; }

// Beside what qorResWords.h says of the name quoted: a reserved word goes in
// square brackets, a name under either quoted_identifier setting.
std::string ASEQuoteIdent(std::string_view aIdent) {
  // A name with a blank or another character, and a reserved word, go in
  // brackets, which the server reads as a name whatever quoted_identifier
  // says (in double quotes, without SET QUOTED_IDENTIFIER ON, it reads a
  // string); PUBLIC names the group every user is in, as GRANT writes it.
  if (!BareNameSafe(aIdent)) return DelimitIdent(aIdent, '[', ']');
  if (!aIdent.empty() && aIdent.front() != '<' && ASETableIndex().Contains(aIdent) && !SameText(aIdent, "PUBLIC"))
    return DelimitIdent(aIdent, '[', ']');
  return std::string(aIdent);
}

}  // namespace qor
