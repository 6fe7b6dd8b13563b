// The MS SQL Server script executor: loading a script through the MS SQL
// Server parser.
#include "access/qorMSSQLExec.h"

#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

void TMSSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TMSSQLParser parser;
  LoadScriptThrough(parser, aScript);
  LogScriptLoadedCount();
}

}  // namespace qor
