// Passes whose object kind has not written them yet: each writes nothing
// until its kind's unit takes it over (and its body here goes).
#include "qorComparePasses.h"

namespace qor {

// Filled by the conversion kind.
void CreateConversions(TSorvane& /*aSorvane*/) {}
// Filled by the conversion kind.
void AlterConversions(TSorvane& /*aSorvane*/) {}
// Filled by the conversion kind.
void DropConversions(TSorvane& /*aSorvane*/) {}
// Filled by the domain kind.
void CreateDomains(TSorvane& /*aSorvane*/) {}
// Filled by the domain kind.
void AlterDomains(TSorvane& /*aSorvane*/) {}
// Filled by the domain kind.
void DropDomains(TSorvane& /*aSorvane*/) {}
// Filled by the sequence kind.
void CreateGenerators(TSorvane& /*aSorvane*/) {}
// Filled by the sequence kind.
void AlterGenerators(TSorvane& /*aSorvane*/) {}
// Filled by the sequence kind.
void DropGenerators(TSorvane& /*aSorvane*/) {}
// Filled by the external-function kind.
void AlterUdfs(TSorvane& /*aSorvane*/) {}
// Filled by the event kind.
void CreateEvents(TSorvane& /*aSorvane*/) {}
// Filled by the event kind.
void AlterEvents(TSorvane& /*aSorvane*/) {}
// Filled by the event kind.
void DropEvents(TSorvane& /*aSorvane*/) {}
// Filled by the exception kind.
void CreateExceptions(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the exception kind.
void AlterExceptions(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the exception kind.
void DropExceptions(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the external-function kind.
void DeclareUdfs(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the external-function kind.
void DropUdfs(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}

}  // namespace qor
