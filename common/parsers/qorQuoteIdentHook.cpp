// Connects the model's quoting hook to the dialect routines. Kept apart from
// the dispatch so that quoting alone does not pull in the model objects.
#include "qorClasses.h"
#include "qorQuoteIdent.h"

namespace qor {

void InstallQuoteIdentFor() { SetQuoteIdentForHook(&QuoteIdentFor); }

}  // namespace qor
