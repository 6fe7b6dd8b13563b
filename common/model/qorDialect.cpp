// The traits record of every database type.
#include "qorDialect.h"

#include <array>

#include "qorResWords.h"

namespace qor {

namespace {

std::string IBQuote(std::string_view aIdent, TIBSQLServerVersionType aVersion, TIBSQLDialectType aDialect) {
  return IBQuoteIdent(aIdent, aVersion, aDialect);
}

// The routines of the dialects whose quoting depends on the name alone.
template <std::string (*F)(std::string_view)>
std::string Plain(std::string_view aIdent, TIBSQLServerVersionType, TIBSQLDialectType) {
  return F(aIdent);
}

using enum TDatabaseType;

constexpr std::string_view kSemicolon = ";";
constexpr std::string_view kGo = "\r\ngo";

// Type, terminator, Transact-SQL, names without case, folded case, default
// schema, built-in schema, system schemas built in, tool prefix, quoting.
constexpr TDialectTraits kNeutral{dbAbstract, kSemicolon, false, false, false, "", "", false, "", nullptr};

constexpr std::array<TDialectTraits, EnumTraits<TDatabaseType>::Count> kTraits{{
    kNeutral,
    // IBExpert keeps its own tool tables in the database under "RUZ$".
    {dbInterBase, kSemicolon, false, false, false, "", "", false, "RUZ$", &IBQuote},
    {dbSybaseASA, kGo, false, true, false, "DBA", "", false, "", &Plain<ASAQuoteIdent>},
    {dbMySQL, kSemicolon, false, false, false, "", "", false, "", &Plain<MySQLQuoteIdent>},
    {dbOracle, kSemicolon, false, false, false, "", "", false, "", &Plain<OracleQuoteIdent>},
    {dbMSSQL, kGo, true, true, true, "dbo", "", true, "", &Plain<MSSQLQuoteIdent>},
    {dbPostgreSQL, kSemicolon, false, false, false, "public", "public", false, "", &Plain<PGQuoteIdent>},
    {dbDB2, kSemicolon, false, false, false, "", "", false, "", &Plain<DB2QuoteIdent>},
    // Sybase ASE names are never delimited in generated DDL.
    {dbSybaseASE, kGo, true, true, false, "dbo", "", false, "", nullptr},
    {dbPervasiveSQL, kSemicolon, false, false, false, "", "", false, "", nullptr},
    {dbMSAccess, kSemicolon, false, false, false, "", "", false, "", nullptr},
    {dbParadox, kSemicolon, false, false, false, "", "", false, "", &Plain<QuoteLocalSQLIdent>},
    {dbDBASE, kSemicolon, false, false, false, "", "", false, "", &Plain<QuoteLocalSQLIdent>},
    // Custom OLE DB names are quoted by the connection's own rule.
    {dbCustomOLEDB, kSemicolon, false, false, false, "", "", false, "", nullptr},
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
