// The traits record of MySQL/MariaDB.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// In the order of TMySQLServerVersionType (an alias keeps the ordinal); the
// servers after MySQL 5 are read as MySQL 5.
constexpr std::array kMySQLVersionNames = {"My SQL 3.x", "My SQL 4.x",   "My SQL 5.x",
                                           "My SQL 8.x", "MariaDB 10.x", "MariaDB 11.x"};

// The character set a description names is the one its connections ask for.
void SetMySQLCharSet(const TServerOptionsRefs& aRecords, const std::string& aCharSet) {
  if (aRecords.MySQL) aRecords.MySQL->CharSet = aCharSet;
}

}  // namespace

// An alias may be longer (256 characters) than the name of an object.
constinit const TDialectTraits kMySQLDialect{
    .Type = TDatabaseType::dbMySQL,
    .Quote = &PlainQuote<MySQLQuoteIdent>,
    .NameLimit = {64, true},
    .LongNames = TLongNameRule::RefusedForObjects,
    .LongNameError = "Identifier name '%s' is too long",
    .RoutineAlterForm = false,
    .TableHoldsKeys = true,
    .FloatIsSingle = true,
    .TimeFractionByDefault = 0,
    .FillsNewNotNullColumn = true,
    .ShortName = "MySQL",
    .VersionNames = kMySQLVersionNames,
    .DefaultVersion = static_cast<int>(TMySQLServerVersionType::st_MySQL_8x),
    .OldAliasVersion = static_cast<int>(TMySQLServerVersionType::st_MySQL_5x),
    .DefaultConnection = TconnectionType::cnZEOS,
    .BackslashEscapes = true,
    .TextRules = TSqlTextRules::MySQL,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::MySQL>,
    .SetServerCharSet = &SetMySQLCharSet,
    .DefaultUser = "root",
    .DefaultPort = 3306,
    .HasCharSet = true,
    .OverTcp = true,
    .Savepoints = true,
    .DDLCommitsTransaction = true,
    .BodyTerm = "//",
    .BodyTermOn = "DELIMITER //",
    .BodyTermOff = "DELIMITER ;",
    .BodyTermSwitch = "DELIMITER ",
    .WholeScriptBodies = TScriptBodies::EachSwitched,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::MySQL>,
    .ServerInfoQuery = "Select version()",
    .ServerInfoPrefix = "MySQL ",
    .HashComments = true,
};

}  // namespace qor
