// Quotes a name through the routine of its dialect's traits record.
#include "qorQuoteIdent.h"

#include "qorDialect.h"

namespace qor {

std::string QuoteIdentFor(std::string_view aIdent, TDatabaseType aDatabaseType,
                          TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect) {
  const TDialectQuoteFunc quote = DialectTraits(aDatabaseType).Quote;
  return quote ? quote(aIdent, aServerVersion, aSQLDialect) : std::string(aIdent);
}

}  // namespace qor
