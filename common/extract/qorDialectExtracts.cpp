// Registers the live extractors that read on a connection of their own in
// their dialects' factories.
#include "extract/qorDialectExtracts.h"

#include <memory>

#include "extract/qorIBDatabaseExtract.h"
#include "extract/qorMySQLDatabaseExtract.h"
#include "extract/qorPGDatabaseExtract.h"
#include "model/dialects/qorDialect.h"
#include "parsers/qorDialectParsers.h"

namespace qor {

namespace {

template <class TExtract>
std::unique_ptr<TCustomDBExtract> NewAsideDBExtractOf() {
  return std::make_unique<TExtract>();
}

}  // namespace

void InstallDialectExtracts() {
  InstallDialectParsers();
  static const bool installed = [] {
    using enum TDatabaseType;
    // The other types' live extractors read the master after the target,
    // on the connection every live side shares.
    DialectFactoriesToRegister(dbInterBase).NewAsideDBExtract = &NewAsideDBExtractOf<TIBDBExtract>;
    DialectFactoriesToRegister(dbMySQL).NewAsideDBExtract = &NewAsideDBExtractOf<TMySQLDBExtract>;
    DialectFactoriesToRegister(dbPostgreSQL).NewAsideDBExtract = &NewAsideDBExtractOf<TPGDBExtract>;
    return true;
  }();
  (void)installed;
}

}  // namespace qor
