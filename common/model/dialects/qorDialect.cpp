// The traits record of every database type.
#include "model/dialects/qorDialect.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

std::string IBQuote(std::string_view aIdent, TIBSQLServerVersionType aVersion, TIBSQLDialectType aDialect) {
  return IBQuoteIdent(aIdent, aVersion, aDialect);
}

// Dialect 3 delimits the names that IBNeedQuote picks; the older dialects none.
bool IBBare(std::string_view aIdent, TIBSQLServerVersionType aVersion, TIBSQLDialectType aDialect) {
  return aDialect != 3 || !IBNeedQuote(aIdent, aVersion);
}

// The routines of the dialects whose quoting depends on the name alone.
template <std::string (*F)(std::string_view)>
std::string Plain(std::string_view aIdent, TIBSQLServerVersionType, TIBSQLDialectType) {
  return F(aIdent);
}

// The quick tests of the dialects whose NeedQuote test decides alone.
template <bool (*NeedQuote)(std::string_view)>
bool PlainBare(std::string_view aIdent, TIBSQLServerVersionType, TIBSQLDialectType) {
  return !NeedQuote(aIdent);
}

using enum TDatabaseType;

// InterBase 2020 keeps 67 bytes, Firebird 4 63 characters, the older
// versions 31 bytes.
TNameLimit IBNameLimit(int aVersion) {
  switch (static_cast<TIBSQLServerVersionType>(aVersion)) {
    case TIBSQLServerVersionType::st_Firebird_40: return {63, true};
    case TIBSQLServerVersionType::st_InterBase_2020: return {67, false};
    default: return {31, false};
  }
}

constexpr std::string_view kGo = "\r\ngo";

// The types without a dialect of their own.
constexpr TDialectTraits kNeutral{};

constexpr std::array<TDialectTraits, EnumTraits<TDatabaseType>::Count> kTraits{{
    kNeutral,
    // IBExpert keeps its own tool tables in the database under "RUZ$".
    {.Type = dbInterBase, .ToolObjectPrefix = "RUZ$", .Quote = &IBQuote, .Bare = &IBBare, .NameLimit = {31, false},
     .VersionNameLimit = &IBNameLimit, .LongNameError = "Name longer than database column size",
     .TriggerAlterForm = true},
    {.Type = dbSybaseASA, .Terminator = kGo, .NamesIgnoreCase = true, .DefaultSchema = "DBA",
     .Quote = &Plain<ASAQuoteIdent>, .SeparatorLine = &ASASeparatorLine, .DynamicStatement = &ASADynamicStatement,
     .NameChars = "$#@"},
    // An alias may be longer (256 characters) than the name of an object.
    {.Type = dbMySQL, .Quote = &Plain<MySQLQuoteIdent>, .NameLimit = {64, true},
     .LongNames = TLongNameRule::RefusedForObjects, .LongNameError = "Identifier name '%s' is too long",
     .RoutineAlterForm = false, .TableHoldsKeys = true},
    // 30 bytes before 12.2, 128 since: the version options name no server
    // from 12.2 on, and a script may come from one, so the newer limit holds.
    {.Type = dbOracle, .Quote = &Plain<OracleQuoteIdent>, .NameLimit = {128, false},
     .LongNameError = "ORA-00972: identifier is too long", .SeparatorLine = &OracleSeparatorLine,
     .DynamicStatement = &OracleDynamicStatement, .DynamicStatementIsBlock = true, .NameChars = "$#"},
    // Temporary tables begin with "#", variables with "@".
    {.Type = dbMSSQL, .Terminator = kGo, .TransactSQL = true, .NamesIgnoreCase = true, .FoldsNameCase = true,
     .DefaultSchema = "dbo", .SystemSchemasBuiltIn = true, .Quote = &Plain<MSSQLQuoteIdent>,
     .Bare = &PlainBare<MSSQLNeedQuote>, .TriggerAlterForm = true, .WholeScriptBindsRules = true,
     .SeparatorLine = &TSQLSeparatorLine,
     .DynamicStatement = &MSSQLDynamicStatement, .NameChars = "$#@"},
    // NAMEDATALEN - 1: the server cuts every longer name it reads.
    {.Type = dbPostgreSQL, .DefaultSchema = "public", .BuiltInSchema = "public", .Quote = &Plain<PGQuoteIdent>,
     .Bare = &PlainBare<PGNeedQuote>, .NameLimit = {63, false}, .LongNames = TLongNameRule::Truncated},
    {.Type = dbDB2, .Quote = &Plain<DB2QuoteIdent>, .RoutinesWhole = true},
    {.Type = dbSybaseASE, .Terminator = kGo, .TransactSQL = true, .NamesIgnoreCase = true, .DefaultSchema = "dbo",
     .Quote = &Plain<ASEQuoteIdent>, .RoutineAlterForm = false, .WholeScriptBindsRules = true,
     .SeparatorLine = &TSQLSeparatorLine, .DynamicStatement = &ASEDynamicStatement},
    {.Type = dbPervasiveSQL},
    {.Type = dbMSAccess},
    {.Type = dbParadox, .Quote = &Plain<QuoteLocalSQLIdent>},
    {.Type = dbDBASE, .Quote = &Plain<QuoteLocalSQLIdent>},
    // Custom OLE DB names are quoted by the connection's own rule.
    {.Type = dbCustomOLEDB},
}};

// The records stand in the order of the enumeration, so that a lookup is an index.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < kTraits.size(); ++i)
    if (static_cast<std::size_t>(kTraits[i].Type) != i) return false;
  return true;
}
static_assert(InEnumOrder());

}  // namespace

const TDialectTraits& DialectTraits(TDatabaseType aType) {
  const auto i = static_cast<std::size_t>(aType);
  return i < kTraits.size() ? kTraits[i] : kNeutral;
}

bool IsToolObjectName(TDatabaseType aType, std::string_view aName) {
  const std::string_view prefix = DialectTraits(aType).ToolObjectPrefix;
  return !prefix.empty() && aName.starts_with(prefix);
}

bool IsBuiltInSchema(TDatabaseType aType, const std::string& aName, const std::string& aSysName) {
  const TDialectTraits& d = DialectTraits(aType);
  if (!d.BuiltInSchema.empty() && aName == d.BuiltInSchema) return true;
  return d.SystemSchemasBuiltIn && aName == aSysName;
}

}  // namespace qor
