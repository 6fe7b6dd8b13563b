// The traits record of Sybase ASE.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// Describes Sybase ASE as one constant record of settings and function pointers, filled in at
// compile time, so it is ready before any code runs. The fields are designated initializers and
// must stay in the order TDialectTraits declares them; a field left out, such as DefaultVersion
// here, takes its default. PlainQuote adapts ASEQuoteIdent to the common signature by dropping the
// version and dialect arguments.
constexpr std::array kASEVersionNames = {"ASE 12"};

}  // namespace

// The model files ASE's objects under their bare names (no schema in keys).
constinit const TDialectTraits kASEDialect{
    .Type = TDatabaseType::dbSybaseASE,
    .Terminator = kGoTerminator,
    .TransactSQL = true,
    .NamesIgnoreCase = true,
    .DefaultSchema = "dbo",
    .Quote = &PlainQuote<ASEQuoteIdent>,
    .RoutineAlterForm = false,
    .WholeScriptBindsRules = true,
    .SeparatorLine = &TSQLSeparatorLine,
    .DynamicStatement = &ASEDynamicStatement,
    .ShortName = "ASE",
    .VersionNames = kASEVersionNames,
    .DefaultConnection = TconnectionType::cnADO,
    .StatementEnd = "\r\ngo\r\n",
    .TextRules = TSqlTextRules::TransactSQL,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::ASE>,
    .DefaultUser = "sa",
    .DefaultPort = 5000,
    .OverTcp = true,
    .DDLOutsideTransaction = true,
    .RoleGroupCaption = "Roles/logins/users",
    .RoutinesAtOnce = true,
    .RoutineBodyKept = true,
    .RoleGrantWord = "ROLE ",
    .GrantAllIsWider = true,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::ASE>,
};

}  // namespace qor
