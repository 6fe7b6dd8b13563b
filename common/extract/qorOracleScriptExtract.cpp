// The Oracle script extractor's parser.
#include "qorOracleScriptExtract.h"

#include "qorOracleParser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TOracleScriptExtract::CreateParser() {
  return std::make_unique<TOracleParser>(this);
}

}  // namespace qor
