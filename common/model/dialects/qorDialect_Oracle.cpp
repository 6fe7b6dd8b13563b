// The traits record of Oracle.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

constexpr std::array kOracleVersionNames = {"Oracle 7.x", "Oracle 8.x", "Oracle 9.x", "Oracle 10.x", "Oracle 11.x"};

}  // namespace

// 30 bytes before 12.2, 128 since: the version options name no server
// from 12.2 on, and a script may come from one, so the newer limit holds.
// An alias file written before versions were kept meant Oracle 10.
constinit const TDialectTraits kOracleDialect{
    .Type = TDatabaseType::dbOracle,
    .Quote = &PlainQuote<OracleQuoteIdent>,
    .NameLimit = {128, false},
    .LongNameError = "ORA-00972: identifier is too long",
    .SeparatorLine = &OracleSeparatorLine,
    .DynamicStatement = &OracleDynamicStatement,
    .DynamicStatementIsBlock = true,
    .NameChars = "$#",
    .ShortName = "Oracle",
    .VersionNames = kOracleVersionNames,
    .DefaultVersion = static_cast<int>(TOracleServerVersionType::st_Oracle_11x),
    .OldAliasVersion = static_cast<int>(TOracleServerVersionType::st_Oracle_10x),
    .DefaultConnection = TconnectionType::cnZEOS,
    .ObjKey = TObjKeyForm::Schema,
    .Qualifier = TNameQualifier::Schema,
    .TextRules = TSqlTextRules::Oracle,
    .BareNamesFold = true,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::Oracle>,
    .DefaultUser = "system",
    .DefaultPort = 1521,
    .DomainGroupCaption = "Types",
    .SequenceGroupCaption = "Sequences",
    .BodyTerm = "/",
    .BodyEndAfterText = true,
    .WholeScriptBodies = TScriptBodies::OneSwitch,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::Oracle>,
    .ExecutorRunsSet = true,
    .NoClientText = "Oracle connections are not available on this platform (no client library)",
    .ConnectsByService = true,
    .UpdDomainCaption = "Types",
    .UpdSequenceCaption = "Sequence's",
    .UpdPackages = true,
    .LinkQualifier = TNameQualifier::Schema,
};

}  // namespace qor
