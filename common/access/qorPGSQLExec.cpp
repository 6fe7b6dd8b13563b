// The PostgreSQL script executor: loading through the PostgreSQL parser and
// the search path of the rendered objects.
#include "access/qorPGSQLExec.h"

#include "parsers/pg/qorPGSQLParser.h"
#include "model/dialects/qorQuoteIdent.h"

namespace qor {

void TPGSQLExec::SetCurrentSchema(const std::string& aValue) {
  if (aValue.empty()) return;
  std::string path = QuoteIdentFor(aValue, DatabaseType());
  for (const std::string& schema : SearchPathTail)
    if (schema != aValue) path += ", " + QuoteIdentFor(schema, DatabaseType());
  if (aValue == fCurrentSchema && path == fSearchPath) return;
  Add("SET SEARCH_PATH=" + path, TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "",
      StatementTerminator(DatabaseType()));
  fCurrentSchema = aValue;
  fSearchPath = path;
}

void TPGSQLExec::WriteScriptHead(TScriptLines& aOut) {
  // Literals are written with their quotes doubled and their backslashes as
  // they are: read so only with this setting on.
  // A script that sets it first itself (the table-data comparer's) gets it once.
  const auto setsItFirst = [this] {
    if (StatementsCount() == 0) return false;
    const TTextLines first = GetStatement(0)->Text();
    return first.size() == 1 && SameText(Trim(first.front()), "SET standard_conforming_strings = on");
  };
  if (IsUpdateScript() && !setsItFirst()) {
    aOut.Add("SET standard_conforming_strings = on;");
    aOut.Add("");
  }
}

void TPGSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TPGSQLParser parser;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
