// Registers each dialect's script reader in its dialect's factories.
#include "parsers/qorDialectParsers.h"

#include <memory>

#include "model/dialects/qorDialect.h"
#include "parsers/asa/qorASAParser.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/db2/qorDB2Parser.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/mysql/qorMySQLParser.h"
#include "parsers/oracle/qorOracleParser.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

namespace {

template <class TParser>
std::unique_ptr<TCustomSQLParser> NewParserOf(TCustomExtract* aExtractor) {
  return std::make_unique<TParser>(aExtractor);
}

}  // namespace

void InstallDialectParsers() {
  // Once, on whichever thread asks first; the others wait for it.
  static const bool installed = [] {
    using enum TDatabaseType;
    // The InterBase/Firebird reader keeps its server options in the model
    // it fills, so the version, dialect and character set chosen for the
    // model are the parser's before the first file without a copy.
    DialectFactoriesToRegister(dbInterBase).NewParser = &NewParserOf<TIbExParser>;
    DialectFactoriesToRegister(dbSybaseASA).NewParser = &NewParserOf<TASAParser>;
    DialectFactoriesToRegister(dbMySQL).NewParser = &NewParserOf<TMySQLParser>;
    DialectFactoriesToRegister(dbOracle).NewParser = &NewParserOf<TOracleParser>;
    DialectFactoriesToRegister(dbMSSQL).NewParser = &NewParserOf<TMSSQLParser>;
    DialectFactoriesToRegister(dbPostgreSQL).NewParser = &NewParserOf<TPGSQLParser>;
    DialectFactoriesToRegister(dbDB2).NewParser = &NewParserOf<TDB2Parser>;
    DialectFactoriesToRegister(dbSybaseASE).NewParser = &NewParserOf<TASEParser>;
    return true;
  }();
  (void)installed;
}

}  // namespace qor
