// The traits record of PostgreSQL.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

constexpr std::array kPGVersionNames = {"PostgreSQL 7.x",  "PostgreSQL 8.x",  "PostgreSQL 9.x",
                                        "PostgreSQL 10.x", "PostgreSQL 11.x", "PostgreSQL 12.x"};

}  // namespace

// NAMEDATALEN - 1: the server cuts every longer name it reads. A trigger's
// name is unique within its table only.
constinit const TDialectTraits kPGDialect{
    .Type = TDatabaseType::dbPostgreSQL,
    .DefaultSchema = "public",
    .BuiltInSchema = "public",
    .Quote = &PlainQuote<PGQuoteIdent>,
    .Bare = &PlainBare<PGNeedQuote>,
    .NameLimit = {63, false},
    .LongNames = TLongNameRule::Truncated,
    .TimeFractionByDefault = 6,
    .ShortName = "PG",
    .VersionNames = kPGVersionNames,
    .DefaultVersion = static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_12x),
    .OldAliasVersion = static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_12x),
    .DefaultConnection = TconnectionType::cnZEOS,
    .ObjKey = TObjKeyForm::SchemaAndTable,
    .TriggerNamesPerTable = true,
    .ConstraintNamesPerTable = true,
    .Qualifier = TNameQualifier::Schema,
    .CaptionQualified = true,
    .TextRules = TSqlTextRules::PostgreSQL,
    .BareNamesFold = true,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::PGSQL>,
    .DefaultUser = "postgres",
    .DefaultPort = 5432,
    .Savepoints = true,
    .RoutinesAtOnce = true,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::PGSQL>,
    .FailureSpoilsTransaction = true,
    .ServerInfoQuery = "select version()",
    .LinkQualifier = TNameQualifier::Schema,
};

}  // namespace qor
