// The Sybase ASA script extractor's parser.
#include "qorASAScriptExtract.h"

#include "qorASAParser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TASAScriptExtract::CreateParser() { return std::make_unique<TASAParser>(this); }

}  // namespace qor
