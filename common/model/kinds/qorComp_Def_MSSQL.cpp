// The MS SQL Server bound default: its name in brackets.
#include "model/kinds/qorComp_Def.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string MSSQLDefaultDef(const TDefData& d) {
  // The name goes in brackets whatever the quoting rules; a default read
  // without its expression is written back as its stored statement.
  if (!d.DefExpr.empty()) return "CREATE DEFAULT [" + d.ObjName() + "] AS " + d.DefExpr;
  return d.Text();
}

}  // namespace

constinit const TDefRender kMSSQLDefRender{
    .Type = TDatabaseType::dbMSSQL,
    .DefaultDef = &MSSQLDefaultDef,
};

}  // namespace qor
