// The Sybase ASA script executor: loading a script through the ASA parser.
#include "qorASASQLExec.h"

#include "qorASAParser.h"
#include "qorCompObj.h"

namespace qor {

void TASASQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TObjs scratch;
  scratch.SetDatabaseType(TDatabaseType::dbSybaseASA);
  TASAParser parser;
  LoadScriptThrough(parser, scratch, aScript);
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
