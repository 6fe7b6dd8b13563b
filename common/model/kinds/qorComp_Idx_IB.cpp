// The InterBase/Firebird indexes take the shared texts; the server drops an
// index only on a connection that has not used it.
#include "model/kinds/qorComp_Render.h"

namespace qor {

constinit const TIdxRender kIBIdxRender{
    .Type = TDatabaseType::dbInterBase,
    .ReconnectBeforeDrop = true,
};

}  // namespace qor
