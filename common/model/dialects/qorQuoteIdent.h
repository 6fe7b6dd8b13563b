// Identifier quoting for every database type: the one entry point through
// which the model and the comparer quote names for DDL.
#pragma once

#include <string>
#include <string_view>

#include "model/base/qorDBOptions.h"
#include "model/base/qorTypes.h"

namespace qor {

// The name in the form that DDL of the database type uses. The server
// version and SQL dialect matter only for InterBase/Firebird (names are
// delimited in dialect 3 only). Sybase ASE names come back unchanged unless
// they cannot stand bare; Pervasive SQL, MS Access, custom OLE DB and
// abstract names come back unchanged; so does an empty name. A delimited
// name has its closing delimiter doubled inside.
std::string QuoteIdentFor(std::string_view aIdent, TDatabaseType aDatabaseType,
                          TIBSQLServerVersionType aServerVersion = TIBSQLServerVersionType::st_Firebird_25,
                          TIBSQLDialectType aSQLDialect = 3);
// The same name appended to aOut: texts built of many names (DDL, log
// lines) make no string of their own for each.
void AppendQuotedIdentFor(std::string& aOut, std::string_view aIdent, TDatabaseType aDatabaseType,
                          TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect);

}  // namespace qor
