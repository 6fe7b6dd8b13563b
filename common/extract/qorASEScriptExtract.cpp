// The Sybase ASE script extractor's parser.
#include "extract/qorASEScriptExtract.h"

#include "parsers/ase/qorASEParser.h"

namespace qor {

std::unique_ptr<TCustomSQLParser> TASEScriptExtract::CreateParser() { return std::make_unique<TASEParser>(this); }

}  // namespace qor
