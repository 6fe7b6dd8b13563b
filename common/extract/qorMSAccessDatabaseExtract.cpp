// The MS Access extractor.
#include "extract/qorMSAccessDatabaseExtract.h"

namespace qor {

TMSAccessDBExtract::TMSAccessDBExtract() { OLEDBDatabaseType = TDatabaseType::dbMSAccess; }

}  // namespace qor
