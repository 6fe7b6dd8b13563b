// InterBase/Firebird external functions (DECLARE EXTERNAL FUNCTION).
#include "qorComp_Fnc.h"

namespace qor {

TUdfData::TUdfData(TCustomObjs* aObjs)
    : TDbObj(aObjs), RtnFld(std::make_unique<TFldData>(aObjs, nullptr)) {
  SetObjType(TDbObject::dboFunction);
}

TUdfData::~TUdfData() = default;

}  // namespace qor
