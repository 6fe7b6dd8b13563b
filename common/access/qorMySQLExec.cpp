// The MySQL script executor: loading a script through the MySQL parser.
#include "access/qorMySQLExec.h"

#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

void TMySQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TMySQLParser parser;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
