// The IBM DB2 script extractor's parser.
#include "extract/qorDB2ScriptExtract.h"

#include "parsers/db2/qorDB2Parser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TDB2ScriptExtract::CreateParser() { return std::make_unique<TDB2Parser>(this); }

}  // namespace qor
