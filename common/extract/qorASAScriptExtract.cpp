// The Sybase ASA script extractor's parser.
#include "extract/qorASAScriptExtract.h"

#include "parsers/asa/qorASAParser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TASAScriptExtract::CreateParser() { return std::make_unique<TASAParser>(this); }

}  // namespace qor
