// The Oracle script extractor's parser.
#include "extract/qorOracleScriptExtract.h"

#include "parsers/oracle/qorOracleParser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TOracleScriptExtract::CreateParser() {
  return std::make_unique<TOracleParser>(this);
}

}  // namespace qor
