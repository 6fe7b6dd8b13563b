// Passes whose object kind has not written them yet: each writes nothing
// until its kind's unit takes it over (and its body here goes).
#include "qorComparePasses.h"

namespace qor {


}  // namespace qor
