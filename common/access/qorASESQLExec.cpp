// The Sybase ASE script executor: loading a script through the
// Transact-SQL parser.
#include "access/qorASESQLExec.h"

#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

void TASESQLExec::LoadScript(const std::vector<std::string>& aScript) {
  // ASE has no script reader of its own yet: the Transact-SQL statements it
  // shares with MS SQL Server are split by that reader, and the user is told.
  DoLogNextLine("Sybase ASE script read by the MS SQL Server reader: statements only ASE has may be reported as errors.");
  TMSSQLParser parser;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
