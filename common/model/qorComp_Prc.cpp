// Stored procedures and functions (with Oracle member routines), and the
// PostgreSQL operators and operator classes with their items.
#include "qorComp_Prc.h"

namespace qor {

// ---- TPrcData ---------------------------------------------------------------

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboProcedure); }

TPrcData::~TPrcData() = default;

void TPrcData::SetRestoreBody(bool aValue) {
  fRestoreBody = aValue;
  if (auto* ref = dynamic_cast<TPrcData*>(RefObj())) ref->fRestoreBody = aValue;
}

bool TPrcData::HasReturnsTable() const {
  if (ReturnsTable) return true;
  return !Returns.Empty() && Returns[0] != nullptr && Returns[0]->FieldType == TDBFieldType::iftTable;
}

void TPrcData::ClearParams() {
  Params.Clear();
  Returns.Clear();
}

// ---- operators --------------------------------------------------------------

TOprData::TOprData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboOperator); }

TOpcData::TOpcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboOperatorClass); }

TOpcData::~TOpcData() = default;

}  // namespace qor
