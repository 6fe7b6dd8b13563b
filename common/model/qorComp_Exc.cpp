// InterBase/Firebird exceptions and Sybase ASA events with their schedules.
#include "qorComp_Exc.h"

namespace qor {

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboException); }

TEvtData::TEvtData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboEvent); }

TEvtData::~TEvtData() = default;

}  // namespace qor
