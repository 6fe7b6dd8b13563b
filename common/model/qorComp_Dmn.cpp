// User-defined data types of every dialect (domains, user types, Oracle
// object types, PostgreSQL types) and PostgreSQL conversions.
#include "qorComp_Dmn.h"

namespace qor {

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  fData = std::make_unique<TFldData>(aObjs, nullptr);
  fData->OwnObj = this;
  SetObjType(TDbObject::dboDomain);
  PGOptions = std::make_unique<TPGTypeOptions>(this);
}

TDmnData::~TDmnData() = default;

TCnvData::TCnvData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboConversion); }

}  // namespace qor
