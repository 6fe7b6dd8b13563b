// The script extractor of every dialect: its reader and its name.
#include "extract/qorDialectScriptExtract.h"

#include "model/dialects/qorDialect.h"
#include "parsers/qorDialectParsers.h"

namespace qor {

std::string TDialectScriptExtract::ClassName() const {
  return "T" + std::string(DialectTraits(fDatabaseType).ShortName) + "ScriptExtract";
}

std::unique_ptr<TCustomSQLParser> TDialectScriptExtract::CreateParser() {
  InstallDialectParsers();
  if (const auto make = DialectFactories(fDatabaseType).NewParser) return make(this);
  return TCustomScriptExtract::CreateParser();
}

}  // namespace qor
