// The PostgreSQL script extractor's parser.
#include "extract/qorPGScriptExtract.h"

#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

// The parser reads its server options from the model it fills, so the
// options chosen for the model are the parser's before the first file.
std::unique_ptr<TCustomSQLParser> TPGScriptExtract::CreateParser() { return std::make_unique<TPGSQLParser>(this); }

}  // namespace qor
