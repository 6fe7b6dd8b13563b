// Packages of stored routines (Firebird 3, Oracle): header and body texts.
#include "qorComp_Pkg.h"

namespace qor {

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboPackage); }

}  // namespace qor
