// The Sybase ASA view: named with its owner.
#include "model/kinds/qorComp_Viw.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

constinit const TViwRender kASAViwRender{
    .Type = TDatabaseType::dbSybaseASA,
    .Def = &ViewDefInSchema,
};

}  // namespace qor
