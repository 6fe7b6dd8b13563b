// The MySQL script extractor's parser.
#include "extract/qorMySQLScriptExtract.h"

#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

// The parser reads the case rule and the server version from the model it
// fills, so the options chosen for the model are the parser's before the
// first file without a copy.
std::unique_ptr<TCustomSQLParser> TMySQLScriptExtract::CreateParser() { return std::make_unique<TMySQLParser>(this); }

}  // namespace qor
