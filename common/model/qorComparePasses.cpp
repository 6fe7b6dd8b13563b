// Passes whose object kind has not written them yet: each writes nothing
// until its kind's unit takes it over (and its body here goes).
#include "qorComparePasses.h"

namespace qor {

// Filled by the procedure kind.
void CreateProcedures(TSorvane& /*aSorvane*/) {}
// Filled by the procedure kind.
void AlterProcedures(TSorvane& /*aSorvane*/) {}
// Filled by the procedure kind.
void DropProcedures(TSorvane& /*aSorvane*/) {}
// Filled by the trigger kind.
void AlterTriggers(TSorvane& /*aSorvane*/) {}
// Filled by the view kind.
void CreateViews(TSorvane& /*aSorvane*/) {}
// Filled by the trigger kind.
void EmptyTriggerBodies(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the trigger kind.
void DropTriggers(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the trigger kind.
void CreateTriggers(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the view kind.
void DropViews(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}
// Filled by the view kind.
void AlterViews(TObjs& /*aMObjs*/, TObjs& /*aTObjs*/, TCustomSQLExec& /*aSQLExec*/, TCmpObjSetType /*aCompareObjects*/) {}

}  // namespace qor
