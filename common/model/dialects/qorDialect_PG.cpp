// The traits record of PostgreSQL.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// In the order of TPGSQLServerVersionType (an alias keeps the ordinal); the
// catalogs of 13 to 17 are read as that of 12.
constexpr std::array kPGVersionNames = {"PostgreSQL 7.x",  "PostgreSQL 8.x",  "PostgreSQL 9.x",  "PostgreSQL 10.x",
                                        "PostgreSQL 11.x", "PostgreSQL 12.x", "PostgreSQL 13.x", "PostgreSQL 14.x",
                                        "PostgreSQL 15.x", "PostgreSQL 16.x", "PostgreSQL 17.x"};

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
    .DefaultVersion = static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_17x),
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
    // Its words: enum, composite and range types beside domains, sequences,
    // and functions beside procedures.
    .DomainGroupCaption = "Types",
    .SequenceGroupCaption = "Sequences",
    .ProcedureGroupCaption = "Functions and procedures",
    .RoutinesAtOnce = true,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::PGSQL>,
    .FailureSpoilsTransaction = true,
    .ServerInfoQuery = "select version()",
    .UpdDomainCaption = "Types",
    .UpdSequenceCaption = "Sequences",
    .LinkQualifier = TNameQualifier::Schema,
};

}  // namespace qor
