// The lookup of the traits records (each dialect's in its
// qorDialect_<dialect>.cpp; here those of the types without a dialect of
// their own) and of the factories the layers above register.
#include "model/dialects/qorDialect.h"

#include <array>

#include "model/dialects/qorDialect_Records.h"
#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// The types without a dialect of their own: the abstract type; those read
// through OLE DB (on ODBC); and the local file engines, which quote names as
// their local SQL does. Custom OLE DB names are quoted by the connection's
// own rule.
constexpr TDialectTraits kNeutral{};
constexpr TDialectTraits kPervasiveDialect{.Type = TDatabaseType::dbPervasiveSQL,
                                           .DefaultConnection = TconnectionType::cnADO};
constexpr TDialectTraits kMSAccessDialect{.Type = TDatabaseType::dbMSAccess,
                                          .DefaultConnection = TconnectionType::cnADO,
                                          .NamesAnyCase = true};
constexpr TDialectTraits kParadoxDialect{.Type = TDatabaseType::dbParadox, .Quote = &PlainQuote<QuoteLocalSQLIdent>,
                                         .DefaultConnection = TconnectionType::cnBDE};
constexpr TDialectTraits kDBASEDialect{.Type = TDatabaseType::dbDBASE, .Quote = &PlainQuote<QuoteLocalSQLIdent>,
                                       .DefaultConnection = TconnectionType::cnBDE};
// What an OLE DB source reads (an Access file, an ODBC source) is filed as
// this type. An index name there may be unique within its table only
// (Access: PostalCode on several tables; MySQL): indexes are filed behind
// their table, which keeps those unique in their schema apart as well.
constexpr TDialectTraits kCustomOLEDBDialect{.Type = TDatabaseType::dbCustomOLEDB,
                                             .DefaultConnection = TconnectionType::cnADO,
                                             .ObjKey = TObjKeyForm::SchemaAndTable,
                                             .NamesAnyCase = true};

// In the order of the enumeration, so that a lookup is an index (the
// dialects' test checks each record's type against its place).
constexpr std::array<const TDialectTraits*, EnumTraits<TDatabaseType>::Count> kTraits{{
    &kNeutral, &kIBDialect, &kASADialect, &kMySQLDialect, &kOracleDialect, &kMSSQLDialect, &kPGDialect,
    &kDB2Dialect, &kASEDialect, &kPervasiveDialect, &kMSAccessDialect, &kParadoxDialect, &kDBASEDialect,
    &kCustomOLEDBDialect,
}};

std::array<TDialectFactories, EnumTraits<TDatabaseType>::Count + 1> gFactories{};

}  // namespace

const TDialectTraits& DialectTraits(TDatabaseType aType) {
  const auto i = static_cast<std::size_t>(aType);
  return i < kTraits.size() ? *kTraits[i] : kNeutral;
}

// The last record stays empty: the one of a value outside the enumeration.
const TDialectFactories& DialectFactories(TDatabaseType aType) {
  const auto i = static_cast<std::size_t>(aType);
  return gFactories[i < kTraits.size() ? i : kTraits.size()];
}

TDialectFactories& DialectFactoriesToRegister(TDatabaseType aType) {
  return gFactories[static_cast<std::size_t>(aType)];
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
