// Rules: the MS SQL Server / Sybase ASE bound check rule and the PostgreSQL
// rewrite rule share one kind.
#include "qorComp_Rul.h"

namespace qor {

TRulData::TRulData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboRule); }

}  // namespace qor
