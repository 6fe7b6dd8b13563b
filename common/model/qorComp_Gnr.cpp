// Generators and sequences: an InterBase/Firebird generator, an Oracle,
// PostgreSQL or MS SQL Server sequence, or the identity sequence of a column.
#include "qorComp_Gnr.h"

namespace qor {

namespace {
const char* const kNoMaxValue = "999999999999999999999999999";
}

TGnrData::TGnrData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs) {
  SetObjType(TDbObject::dboGenerator);
  if (dynamic_cast<TFldData*>(aOwnObj) == nullptr) {
    fData = std::make_unique<TFldData>(aObjs, nullptr);
    fData->OwnObj = this;
  }
}

TGnrData::~TGnrData() = default;

void TGnrData::SetMaxValue(const std::string& aValue) {
  if (aValue == kNoMaxValue) {
    fMaxValue.clear();
    NoMaxValue = true;
  } else {
    fMaxValue = aValue;
  }
}

void TGnrData::SetCache(const std::string& aValue) {
  if (aValue == "0") {
    fCache.clear();
    SetNoCache(true);
  } else {
    fCache = aValue;
  }
}

void TGnrData::SetNoCache(bool aValue) {
  fNoCache = aValue;
  if (aValue) fCache.clear();
}

}  // namespace qor
