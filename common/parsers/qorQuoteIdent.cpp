// Chooses the dialect's quoting routine by database type.
#include "qorQuoteIdent.h"

#include "qorASAParser.h"
#include "qorDB2Parser.h"
#include "qorIBParser.h"
#include "qorLocalSQLParser.h"
#include "qorMSSQLParser.h"
#include "qorMySQLParser.h"
#include "qorOracleParser.h"
#include "qorPGSQLParser.h"

namespace qor {

std::string QuoteIdentFor(std::string_view aIdent, TDatabaseType aDatabaseType,
                          TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect) {
  switch (aDatabaseType) {
    case TDatabaseType::dbInterBase: return IBQuoteIdent(aIdent, aServerVersion, aSQLDialect);
    case TDatabaseType::dbSybaseASA: return ASAQuoteIdent(aIdent);
    case TDatabaseType::dbMySQL: return MySQLQuoteIdent(aIdent);
    case TDatabaseType::dbOracle: return OracleQuoteIdent(aIdent);
    case TDatabaseType::dbMSSQL: return MSSQLQuoteIdent(aIdent);
    case TDatabaseType::dbPostgreSQL: return PGQuoteIdent(aIdent);
    case TDatabaseType::dbDB2: return DB2QuoteIdent(aIdent);
    case TDatabaseType::dbParadox:
    case TDatabaseType::dbDBASE: return QuoteLocalSQLIdent(aIdent);
    // Sybase ASE names are never delimited in generated DDL.
    case TDatabaseType::dbAbstract:
    case TDatabaseType::dbSybaseASE:
    case TDatabaseType::dbPervasiveSQL:
    case TDatabaseType::dbMSAccess:
    case TDatabaseType::dbCustomOLEDB: break;
  }
  return std::string(aIdent);
}

}  // namespace qor
