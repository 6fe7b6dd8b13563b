// Views: the column list, the query body and the Oracle, MySQL and MS SQL
// Server view options.
#include "qorComp_Viw.h"

namespace qor {

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboView); }

TViwData::~TViwData() = default;

void TViwData::SetReCreate(bool aValue) {
  fReCreate = aValue;
  if (auto* ref = dynamic_cast<TViwData*>(RefObj()); ref != nullptr && ref->fReCreate != aValue)
    ref->fReCreate = aValue;
}

}  // namespace qor
