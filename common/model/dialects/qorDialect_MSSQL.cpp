// The traits record of MS SQL Server.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// Describes MS SQL Server as one constant record that shares the go terminator, separator line and
// Transact-SQL text rules with the ASE record. PlainQuote and PlainBare adapt its quoting
// routines, since the name alone decides there. The clustering words are set only where an index
// departs from the server's default: a primary key is clustered unless told otherwise, so only
// NONCLUSTERED is given for it, while a unique constraint is nonclustered, so only CLUSTERED is
// given. DefaultVersion and OldAliasVersion are both 2017, although the list of names runs on to
// 2019, so adding a name here does not move either of them.
constexpr std::array kMSSQLVersionNames = {"MS SQL 2000", "MS SQL 2005", "MS SQL 2008", "MS SQL 2012",
                                           "MS SQL 2014", "MS SQL 2016", "MS SQL 2017", "MS SQL 2019"};

}  // namespace

// Temporary tables begin with "#", variables with "@".
constinit const TDialectTraits kMSSQLDialect{
    .Type = TDatabaseType::dbMSSQL,
    .Terminator = kGoTerminator,
    .TransactSQL = true,
    .NamesIgnoreCase = true,
    .FoldsNameCase = true,
    .DefaultSchema = "dbo",
    .SystemSchemasBuiltIn = true,
    .Quote = &PlainQuote<MSSQLQuoteIdent>,
    .Bare = &PlainBare<MSSQLNeedQuote>,
    .TriggerAlterForm = true,
    .WholeScriptBindsRules = true,
    .SeparatorLine = &TSQLSeparatorLine,
    .DynamicStatement = &MSSQLDynamicStatement,
    .DescriptionEndsBatch = true,
    .NameChars = "$#@",
    .ShortName = "MSSQL",
    .VersionNames = kMSSQLVersionNames,
    .DefaultVersion = static_cast<int>(TMSSQLServerVersionType::st_MSSQL2017),
    .OldAliasVersion = static_cast<int>(TMSSQLServerVersionType::st_MSSQL2017),
    .DefaultConnection = TconnectionType::cnADO,
    .ObjKey = TObjKeyForm::SchemaAndTable,
    .Qualifier = TNameQualifier::Schema,
    .CaptionQualified = true,
    .StatementEnd = "\r\nGO\r\n",
    .TextRules = TSqlTextRules::TransactSQL,
    .PrimaryKeyClustering = {.NonClustered = "NONCLUSTERED "},
    .UniqueClustering = {.Clustered = "CLUSTERED "},
    .RefSchemaAsRead = true,
    .DefaultConstraintsFirst = true,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::MSSQL>,
    .DefaultUser = "sa",
    .DefaultPort = 1433,
    .OsLogin = true,
    .DDLOutsideTransaction = true,
    .DomainGroupCaption = "Datatypes",
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::MSSQL>,
    .UpdDomainCaption = "User datatypes",
    .UpdRulesAndDefaults = true,
    .LinkQualifier = TNameQualifier::Schema,
};

}  // namespace qor
