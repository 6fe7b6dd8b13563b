// The Oracle view: CREATE OR REPLACE, of an object type with its object
// identifier where it has one.
#include "model/kinds/qorComp_Viw.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string OracleViwDef(const TViwData& v) {
  std::string s = "CREATE OR REPLACE VIEW " + v.ObjFullName();
  if (!v.OfType.empty()) s += " OF " + v.OfType;
  if (!v.ObjIdentFlds.empty())
    s += "\r\n   WITH OBJECT " + (v.ObjIdent.empty() ? std::string("IDENTIFIER") : v.ObjIdent) + "(" +
         JoinLines(v.ObjIdentFlds, ", ") + ")";
  return s + v.GetFlds() + "\r\n   AS \r\n" + v.Body();
}

}  // namespace

constinit const TViwRender kOracleViwRender{
    .Type = TDatabaseType::dbOracle,
    .Def = &OracleViwDef,
};

}  // namespace qor
