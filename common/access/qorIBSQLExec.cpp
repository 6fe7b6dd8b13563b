// The InterBase/Firebird script executor: loading a script through the
// Firebird parser.
#include "access/qorIBSQLExec.h"

#include "model/objects/qorCompObj.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {

void TIBSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TObjs scratch;
  scratch.SetDatabaseType(TDatabaseType::dbInterBase);
  // The parser keeps its options in the model it fills.
  scratch.IBServerOptions().SQLServerVersion = IBServerOptions().SQLServerVersion;
  scratch.IBServerOptions().SQLDialect = 1;
  TIbExParser parser;
  LoadScriptThrough(parser, scratch, aScript);
  SetIBServerOptions(scratch.IBServerOptions());
  DoLogNextLine("Script loaded.");
}

}  // namespace qor
