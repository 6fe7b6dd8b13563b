// The InterBase/Firebird generator: created by the shared CREATE GENERATOR,
// dropped by a statement the old servers lack.
#include "model/kinds/qorComp_Gnr.h"

#include <string>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string IBGnrDropDef(const TGnrData& g) {
  // InterBase 6 and older know no DROP GENERATOR.
  if (g.IBserverOptions().SQLServerVersion <= TIBSQLServerVersionType::st_InterBase_6x)
    return BlockComment("Drop generator: " + g.QuoteIdent(g.ObjName())) + "\r\n" +
           "DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " + QuotedStr(g.ObjName());
  return "DROP GENERATOR " + g.QuoteIdent(g.ObjName());
}

}  // namespace

constinit const TGnrRender kIBGnrRender{
    .Type = TDatabaseType::dbInterBase,
    .DropDef = &IBGnrDropDef,
    .PassNoun = "generator",
};

}  // namespace qor
