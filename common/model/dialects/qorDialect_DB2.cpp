// The traits record of IBM DB2.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

constexpr std::array kDB2VersionNames = {"DB2 8.x", "DB2 9.x", "DB2 10.x", "DB2 11.x"};

}  // namespace

// Alias files kept a DB2 version from the start: the first version stands
// for a file without one.
constinit const TDialectTraits kDB2Dialect{
    .Type = TDatabaseType::dbDB2,
    .Quote = &PlainQuote<DB2QuoteIdent>,
    .RoutinesWhole = true,
    .ShortName = "DB2",
    .VersionNames = kDB2VersionNames,
    .DefaultVersion = static_cast<int>(TDB2ServerVersionType::st_DB2_11x),
    .DefaultConnection = TconnectionType::cnZEOS,
    .ObjKey = TObjKeyForm::Schema,
    .Qualifier = TNameQualifier::Schema,
    .CaptionQualified = true,
    .BareNamesFold = true,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::DB2>,
    .DefaultUser = "db2inst1",
    .DefaultPort = 50000,
    .OverTcp = true,
    .BodyTerm = "@",
    .BodyTermOn = "--#SET TERMINATOR @",
    .BodyTermOff = "--#SET TERMINATOR ;",
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::DB2>,
    .NoClientText = "IBM DB2 connections are not available on this platform (no client library)",
};

}  // namespace qor
