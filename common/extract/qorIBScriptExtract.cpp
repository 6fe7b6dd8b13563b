// The InterBase/Firebird script extractor's parser.
#include "extract/qorIBScriptExtract.h"

#include "parsers/ib/qorIBExParser.h"

namespace qor {

// The Firebird parser keeps its server options in the model it fills, so
// the version, dialect and character set chosen for the model are the
// parser's before the first file without a copy.
std::unique_ptr<TCustomSQLParser> TIBScriptExtract::CreateParser() { return std::make_unique<TIbExParser>(this); }

}  // namespace qor
