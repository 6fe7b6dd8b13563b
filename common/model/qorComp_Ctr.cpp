// Table constraints of every dialect: primary, unique and foreign keys,
// checks, column defaults, not-null constraints and column references.
#include "qorComp_Ctr.h"

namespace qor {

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  SetctType(TConstraintType::ctFKey);
  SetObjType(TDbObject::dboConstraint);
}

TCtrData::~TCtrData() = default;

void TCtrData::SetctType(TConstraintType aValue) {
  fCtType = aValue;
  switch (aValue) {
    case TConstraintType::ctPKey: SetObjType(TDbObject::dboPKey); break;
    case TConstraintType::ctUnique: SetObjType(TDbObject::dboUnique); break;
    case TConstraintType::ctFKey: SetObjType(TDbObject::dboFKey); break;
    case TConstraintType::ctCheck: SetObjType(TDbObject::dboCheck); break;
    case TConstraintType::ctDefault: SetObjType(TDbObject::dboDefault); break;
    case TConstraintType::ctReferences: SetObjType(TDbObject::dboReferences); break;
    case TConstraintType::ctKey:
    case TConstraintType::ctNotNull: break;
  }
}

std::string TCtrData::TableNameCase(const std::string& aValue) const {
  if (DatabaseType() == TDatabaseType::dbMSSQL && Objs() &&
      !Objs()->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers)
    return AnsiUpperCase(aValue);
  return aValue;
}

void TCtrData::SetTblName(const std::string& aValue) { fTblName = TableNameCase(aValue); }
void TCtrData::SetRefTblName(const std::string& aValue) { fRefTblName = TableNameCase(aValue); }
void TCtrData::SetRefSchema(const std::string& aValue) { fRefSchema = TableNameCase(aValue); }

}  // namespace qor
