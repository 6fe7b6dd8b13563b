// The Sybase ASE script executor: loading a script through the ASE parser.
#include "access/qorASESQLExec.h"

#include "parsers/ase/qorASEParser.h"

namespace qor {

void TASESQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TASEParser parser;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
