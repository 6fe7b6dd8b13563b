// The IBM DB2 script executor: loading a script through the DB2 parser.
#include "access/qorDB2SQLExec.h"

#include "parsers/db2/qorDB2Parser.h"

namespace qor {

void TDB2SQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TDB2Parser parser;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
