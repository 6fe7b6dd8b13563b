// The InterBase/Firebird trigger head (state, timing and position), the
// description of a created trigger, and the servers that alter a trigger
// in place.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

std::string TTrgData::IBHead() const {
  return "CREATE TRIGGER " + QuoteIdent(ObjName()) +
         (OwnedByDatabase() ? std::string("\r\n") : " FOR " + QuoteIdent(TableNameInTarget(Objs(), fOwnName)) + "\r\n") +
         (Active ? "ACTIVE " : "INACTIVE ") + IBTypeText() + " POSITION " + IntToStr(Position) + " \r\n";
}

namespace {

void IBTrgDescription(TTrgData& aTrg, TCustomSQLExec& aSQLExec) { aSQLExec.AddDescription(&aTrg); }

// InterBase 4 and 5 neither switch a trigger's activity nor replace its
// body by ALTER TRIGGER.
bool IBAltersInPlace(const TObjs& aTarget) {
  const TIBSQLServerVersionType version = aTarget.IBServerOptions().SQLServerVersion;
  return version != TIBSQLServerVersionType::st_InterBase_4x && version != TIBSQLServerVersionType::st_InterBase_5x;
}

}  // namespace

constinit const TTrgRender kIBTrgRender{
    .Type = TDatabaseType::dbInterBase,
    .Head = &TTrgData::IBHead,
    .AddDescription = &IBTrgDescription,
    .AltersInPlace = &IBAltersInPlace,
};

}  // namespace qor
