// The traits records of the dialects, one defined in each dialect's
// qorDialect_<dialect>.cpp, and the adapters their quoting routines share;
// qorDialect.cpp looks them up by database type.
#pragma once

#include <string>
#include <string_view>

#include "model/dialects/qorDialect.h"

namespace qor {

// The routines of the dialects whose quoting depends on the name alone.
template <std::string (*F)(std::string_view)>
std::string PlainQuote(std::string_view aIdent, TIBSQLServerVersionType, TIBSQLDialectType) {
  return F(aIdent);
}

// The quick tests of the dialects whose NeedQuote test decides alone.
template <bool (*NeedQuote)(std::string_view)>
bool PlainBare(std::string_view aIdent, TIBSQLServerVersionType, TIBSQLDialectType) {
  return !NeedQuote(aIdent);
}

// The Transact-SQL batch separator on a line of its own.
inline constexpr std::string_view kGoTerminator = "\r\ngo";

extern const TDialectTraits kIBDialect;
extern const TDialectTraits kASADialect;
extern const TDialectTraits kMySQLDialect;
extern const TDialectTraits kOracleDialect;
extern const TDialectTraits kMSSQLDialect;
extern const TDialectTraits kPGDialect;
extern const TDialectTraits kDB2Dialect;
extern const TDialectTraits kASEDialect;

}  // namespace qor
