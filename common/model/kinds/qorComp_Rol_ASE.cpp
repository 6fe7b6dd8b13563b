// Sybase ASE's security principals: logins and roles belong to the server
// and are made in master, each only where it does not exist yet.
#include "model/kinds/qorComp_Rol.h"

#include <string>

#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"

namespace qor {

namespace {

// The password a new Sybase ASE login gets; the administrator sets the real one.
constexpr const char* kASEPlaceholderPassword = "change";

std::string ASERolDef(const TRolData& aRol) {
  const std::string n = QuotedStr(aRol.ObjName());
  const std::string q = aRol.QuoteIdent(aRol.ObjName());
  switch (aRol.UserType) {
    case TUserType::usrLgn:
      return "if (not exists(select name from master.dbo.syslogins where name = " + n + "))\r\n" + "  begin\r\n" +
             "    use master\r\n" + "    exec sp_addlogin " + q + ", " + QuotedStr(kASEPlaceholderPassword) + "\r\n" +
             "  end";
    case TUserType::usrUsr:
      return "if (not exists(select name from dbo.sysusers where name = " + n + "))\r\n" + "  exec sp_adduser " +
             aRol.QuoteIdent(aRol.UserLogin()) + ", " + q;
    default:
      return "if (not exists(select name from master.dbo.syssrvroles where name = " + n + "))\r\n" +
             "  begin\r\n" + "    use master\r\n" + "    create role " + q + "\r\n" + "  end";
  }
}

// The login and role texts return to the database after switching to
// master: the target's while the master renders for it.
std::string ASERolCreateDef(const TRolData& aRol, std::string aDef) {
  if (aRol.UserType == TUserType::usrUsr) return aDef;
  const TCustomObjs* model = RenderingModel(aRol);
  const std::string database = model ? model->ConnectionOptions().DatabaseName : std::string();
  if (database.empty()) return aDef;
  const std::string end = "  end";
  return aDef.substr(0, aDef.size() - end.size()) + "    use " + database + "\r\n" + end;
}

}  // namespace

constinit const TRolRender kASERolRender{
    .Type = TDatabaseType::dbSybaseASE,
    .Def = &ASERolDef,
    .CreateDef = &ASERolCreateDef,
};

}  // namespace qor
