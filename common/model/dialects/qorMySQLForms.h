// The MySQL forms of the texts the server rewrites: a routine's or
// trigger's body as the mysql client sends it, and views and checks as the
// server writes them back, reduce to one form with the script's text, and a
// pair of objects whose texts differ only in spelling is no difference.
#pragma once

#include <string>
#include <string_view>

namespace qor {

class TCustomObjs;
class TFldData;

// Two queries or conditions the server would keep as one: equal reduced
// forms (names without quotes, case and qualifiers, the server's own
// spelling of joins, functions, literals and sort orders, an output alias
// the server replaces by its expression), and where both sides qualify a
// name, the same qualifier.
bool SameMySQLQuery(std::string_view a, std::string_view b);

// When the master's text and the target's reduce to one form, the target
// takes the master's; a routine's or trigger's sql_mode or definer that one
// side does not say is the other's.
void AlignMySQLTexts(TCustomObjs& aMaster);

// The BINARY attribute of a character column as the server keeps it: the
// binary collation of the column's character set, or of the table's
// (aTableCharSet, aTableCollation) where the column names none, and nothing
// of its own where that is the table's collation. Where neither character
// set is known the attribute stays.
void MySQLBinaryAsCollation(TFldData& aFld, const std::string& aTableCharSet, const std::string& aTableCollation);

// A character set or collation as one name whatever the server's spelling:
// utf8 and utf8mb3 (and their collations utf8_* and utf8mb3_*) are one set
// since MariaDB 10.6 and MySQL 8, in any letter case; utf8mb4 is another.
std::string MySQLCharSetForm(std::string_view aName);

// A routine's parameter or result of the database's own set and collation
// (aDbCharSet, aDbCollation), which the server writes out where the text
// named none, names none: the same as no set.
void MySQLDatabaseDefaultAsNone(TFldData& aFld, const std::string& aDbCharSet, const std::string& aDbCollation);

}  // namespace qor
