// The PostgreSQL domain or type (composite, enum, range, base), its drop,
// its alteration in place, and the types kept while columns still use
// them.
#include "model/kinds/qorComp_Dmn.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string PGDmnDef(const TDmnData& d) {
  if (d.PGOptions->PGType) return "CREATE TYPE " + d.ObjFullName() + d.PGOptions->Def();
  return "CREATE DOMAIN " + d.ObjFullName() + " " + d.fData->Def();
}

std::string PGDmnDropDef(const TDmnData& d) {
  return (d.PGOptions->PGType ? "DROP TYPE " : "DROP DOMAIN ") + d.ObjFullName();
}

}  // namespace

constinit const TDmnRender kPGDmnRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .Def = &PGDmnDef,
    .DropDef = &PGDmnDropDef,
    .Alter = &AlterPGDomain,
    .KeepsTypesInUse = true,
};

}  // namespace qor
