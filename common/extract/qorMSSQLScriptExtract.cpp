// The MS SQL Server script extractor's parser.
#include "extract/qorMSSQLScriptExtract.h"

#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TMSSQLScriptExtract::CreateParser() { return std::make_unique<TMSSQLParser>(this); }

}  // namespace qor
