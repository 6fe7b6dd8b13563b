// Indexes of every dialect, with the MS SQL Server, Oracle, MySQL and DB2
// options that the producers read.
#include "qorComp_Idx.h"

namespace qor {

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboIndex); }

TIdxData::~TIdxData() = default;

void TIdxData::ClearFlds() {
  Flds.Clear();
  IncludeCols.Clear();
}

}  // namespace qor
