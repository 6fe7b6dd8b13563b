// Conversion of the master model to the target's dialect before matching,
// so that types, defaults and name lengths compare alike.
#include "qorSorvane.h"

namespace qor {

void TSorvane::ConvertMasterModel() {
  if (!fDBMaster || !fDBTarget || fDBMaster->DatabaseType() == fDBTarget->DatabaseType()) return;
  switch (fDBTarget->DatabaseType()) {
    case TDatabaseType::dbInterBase: ConvertMasterToIB(); break;
    case TDatabaseType::dbSybaseASA: ConvertMasterToASA(); break;
    case TDatabaseType::dbMySQL: ConvertMasterToMySQL(); break;
    case TDatabaseType::dbMSSQL: ConvertMasterToMSSQL(); break;
    case TDatabaseType::dbPostgreSQL: ConvertMasterToPG(); break;
    // Every other target type compares the master model as extracted.
    default: break;
  }
}

// The conversion routines of the five target types arrive with the master
// model conversion; until then the master model stays as extracted.
void TSorvane::ConvertMasterToIB() {}
void TSorvane::ConvertMasterToASA() {}
void TSorvane::ConvertMasterToMySQL() {}
void TSorvane::ConvertMasterToMSSQL() {}
void TSorvane::ConvertMasterToPG() {}

}  // namespace qor
