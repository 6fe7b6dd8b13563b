// The traits record of Sybase ASA.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

constexpr std::array kASAVersionNames = {"ASA 5", "ASA 6", "ASA 7", "ASA 8", "ASA 9"};

}  // namespace

// A table, procedure or view belongs to its owner (a user), "DBA" unless
// named; the model's keys carry the owner as a schema.
constinit const TDialectTraits kASADialect{
    .Type = TDatabaseType::dbSybaseASA,
    .Terminator = kGoTerminator,
    .NamesIgnoreCase = true,
    .DefaultSchema = "DBA",
    .Quote = &PlainQuote<ASAQuoteIdent>,
    .SeparatorLine = &ASASeparatorLine,
    .DynamicStatement = &ASADynamicStatement,
    .NameChars = "$#@",
    .ShortName = "ASA",
    .VersionNames = kASAVersionNames,
    .DefaultVersion = static_cast<int>(TASAServerVersionType::st_ASA9),
    .OldAliasVersion = static_cast<int>(TASAServerVersionType::st_ASA9),
    .DefaultConnection = TconnectionType::cnADO,
    .ObjKey = TObjKeyForm::Schema,
    .Qualifier = TNameQualifier::Owner,
    .CaptionQualified = true,
    .StatementEnd = "\r\ngo\r\n",
    .LineCommentPrefix = "% ",
    .TextRules = TSqlTextRules::SybaseASA,
    .PrimaryKeyClustering = {.Clustered = "CLUSTERED "},
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::ASA>,
    .DefaultUser = "DBA",
    .DefaultPort = 2638,
    .ConnectsByFileName = true,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::ASA>,
    .CommitStatement = "Commit Work\r\ngo",
    .NoClientText = "Sybase ASA connections are not available on this platform (no client library)",
    .LinkQualifier = TNameQualifier::Owner,
};

}  // namespace qor
