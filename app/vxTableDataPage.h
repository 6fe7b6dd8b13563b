// The table-data comparer page's rules without a display: the field lists
// as typed, the default SELECT of a side, and each database type's query of
// its tables, run through a connection configured from an alias.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

class TDatabaseData;
class TQORConnection;

// The comma-separated pieces, trimmed, empty ones dropped; a piece that
// begins with an ASCII letter is upper-cased, any other (quoted, bracketed)
// stays as written.
std::vector<std::string> ParseFieldList(std::string_view aText);

// "select <data fields, or *> from <quoted table>" CR LF "order by <key
// fields as typed, or 1>".
std::string DefaultSelectSQL(const std::string& aQuotedTable, std::string_view aDataFields,
                             std::string_view aKeyFields);

// The query that lists a type's tables (first column: the name), one entry
// a line; empty for a type whose tables are not listed by a query.
std::vector<std::string> TableListSQL(TDatabaseType aType);

// Connects aConnection as the alias describes it (the type's default
// connection kind), lists the tables and disconnects. False with the
// message when the type has no list or the server refused.
bool LoadTableList(TQORConnection& aConnection, const TDatabaseData& aAlias, std::vector<std::string>& aNames,
                   std::string& aError);

}  // namespace qor
