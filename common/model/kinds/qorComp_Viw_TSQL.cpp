// The Transact-SQL views: MS SQL Server's with its WITH options (a view read
// without its body is written back as read); Sybase ASE's plain, whose
// server cannot alter the bodies that use a dropped view.
#include "model/kinds/qorComp_Viw.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string MSSQLViwDef(const TViwData& v) {
  if (v.Body().empty()) return v.Text();
  std::string options;
  if (v.WithEncryption) options = "  WITH ENCRYPTION";
  if (v.WithSchemaBinding) options += (options.empty() ? "  WITH " : ", ") + std::string("SCHEMABINDING");
  if (v.WithViewMetadata) options += (options.empty() ? "  WITH " : ", ") + std::string("VIEW_METADATA");
  if (!options.empty()) options += "\r\n";
  return "CREATE VIEW " + v.ObjFullName() + v.GetFlds() + "\r\n" + options + " AS \r\n" + v.Body();
}

}  // namespace

constinit const TViwRender kASEViwRender{
    .Type = TDatabaseType::dbSybaseASE,
    .DropsBodyUsers = true,
};

constinit const TViwRender kMSSQLViwRender{
    .Type = TDatabaseType::dbMSSQL,
    .Def = &MSSQLViwDef,
};

}  // namespace qor
