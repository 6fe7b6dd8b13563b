// Sybase ASE data-change, control-of-flow, cursor, SET and utility
// statements. Their readers are not built yet: each is passed over to the
// end of its batch with a warning.
#include "parsers/ase/qorASEParser.h"

namespace qor {

void TASEParser::ParseFlowStatement(TDbObj*) { PassOver(Sy == syIdent ? Ident : SymbolName(Sy)); }

void TASEParser::ParseCursorDef(TDbObj*) { PassOver("CURSOR"); }

void TASEParser::ParseUpdate(TDbObj*) { PassOver("UPDATE"); }

}  // namespace qor
