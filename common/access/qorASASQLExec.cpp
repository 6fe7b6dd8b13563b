// The Sybase ASA script executor: loading a script through the ASA parser.
#include "access/qorASASQLExec.h"

#include "parsers/asa/qorASAParser.h"

namespace qor {

void TASASQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TASAParser parser;
  LoadScriptThrough(parser, aScript);
  LogScriptLoadedCount();
}

}  // namespace qor
