// The PostgreSQL script executor: loading through the PostgreSQL parser and
// the search path of the rendered objects.
#include "qorPGSQLExec.h"

#include "qorPGSQLParser.h"
#include "qorQuoteIdent.h"

namespace qor {

void TPGSQLExec::SetCurrentSchema(const std::string& aValue) {
  if (aValue.empty() || aValue == fCurrentSchema) return;
  Add("SET SEARCH_PATH=" + QuoteIdentFor(aValue, DatabaseType()), TStatType::stStatement, "", TDbObject::dboUnknown,
      TDbOperation::odbUnknown, "", StatementTerminator(DatabaseType()));
  fCurrentSchema = aValue;
}

void TPGSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TPGSQLParser parser;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
