// Bound defaults (MS SQL Server, Sybase ASE and ASA) and InterBase/Firebird
// collations.
#include "qorComp_Def.h"

namespace qor {

TDefData::TDefData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboDefault); }

TCltData::TCltData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboCollation); }

}  // namespace qor
