// Security principals (roles, logins, users) and grants.
#include "qorComp_Rol.h"

namespace qor {

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboRole); }

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboGrant); }

}  // namespace qor
