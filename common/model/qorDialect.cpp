// The traits record of every database type.
#include "qorDialect.h"

#include <array>

#include "qorResWords.h"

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

constexpr std::string_view kGo = "\r\ngo";

// The types without a dialect of their own.
constexpr TDialectTraits kNeutral{};

constexpr std::array<TDialectTraits, EnumTraits<TDatabaseType>::Count> kTraits{{
    kNeutral,
    // IBExpert keeps its own tool tables in the database under "RUZ$".
    {.Type = dbInterBase, .ToolObjectPrefix = "RUZ$", .Quote = &IBQuote, .Bare = &IBBare, .TriggerAlterForm = true},
    {.Type = dbSybaseASA, .Terminator = kGo, .NamesIgnoreCase = true, .DefaultSchema = "DBA",
     .Quote = &Plain<ASAQuoteIdent>, .SeparatorLine = &ASASeparatorLine, .DynamicStatement = &ASADynamicStatement},
    {.Type = dbMySQL, .Quote = &Plain<MySQLQuoteIdent>, .RoutineAlterForm = false},
    {.Type = dbOracle, .Quote = &Plain<OracleQuoteIdent>, .SeparatorLine = &OracleSeparatorLine,
     .DynamicStatement = &OracleDynamicStatement, .DynamicStatementIsBlock = true},
    {.Type = dbMSSQL, .Terminator = kGo, .TransactSQL = true, .NamesIgnoreCase = true, .FoldsNameCase = true,
     .DefaultSchema = "dbo", .SystemSchemasBuiltIn = true, .Quote = &Plain<MSSQLQuoteIdent>,
     .Bare = &PlainBare<MSSQLNeedQuote>, .TriggerAlterForm = true, .SeparatorLine = &TSQLSeparatorLine,
     .DynamicStatement = &MSSQLDynamicStatement},
    {.Type = dbPostgreSQL, .DefaultSchema = "public", .BuiltInSchema = "public", .Quote = &Plain<PGQuoteIdent>,
     .Bare = &PlainBare<PGNeedQuote>},
    {.Type = dbDB2, .Quote = &Plain<DB2QuoteIdent>},
    {.Type = dbSybaseASE, .Terminator = kGo, .TransactSQL = true, .NamesIgnoreCase = true, .DefaultSchema = "dbo",
     .Quote = &Plain<ASEQuoteIdent>, .RoutineAlterForm = false, .SeparatorLine = &TSQLSeparatorLine,
     .DynamicStatement = &ASEDynamicStatement},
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
