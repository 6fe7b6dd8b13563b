// The DB2 view: schema-qualified, created with its schema made the current
// one (SET CURRENT SCHEMA).
#include "model/kinds/qorComp_Viw.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

constinit const TViwRender kDB2ViwRender{
    .Type = TDatabaseType::dbDB2,
    .Def = &ViewDefInSchema,
    .SetsCurrentSchema = true,
};

}  // namespace qor
