// MS SQL Server's security principals: logins, users and roles are made and
// dropped by the server's system procedures.
#include "model/kinds/qorComp_Rol.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string MSSQLRolDef(const TRolData& aRol) {
  const std::string n = QuotedStr(aRol.ObjName());
  if (aRol.UserType == TUserType::usrUsr) {
    // A user without a login is given the login of its own name, and
    // keeps it.
    if (aRol.LoginName.empty()) const_cast<TRolData&>(aRol).LoginName = aRol.ObjName();
    return "exec sp_addlogin @loginame = N" + QuotedStr(aRol.LoginName);
  }
  if (aRol.UserType == TUserType::usrLgn) return "exec sp_addlogin @loginame = N" + n;
  if (aRol.IsAppRole != 0) return "exec sp_addapprole N" + n + ", N''";
  return "exec sp_addrole N" + n;
}

std::string MSSQLRolDropDef(const TRolData& aRol) {
  const std::string n = QuotedStr(aRol.ObjName());
  if (aRol.UserType == TUserType::usrUsr) {
    // The built-in users of MS SQL Server 2005 and later cannot be revoked.
    const TCustomObjs* objs = aRol.Objs();
    const bool sql2000 =
        !objs || objs->MSSQLServerOptions().SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2000;
    const std::string upper = AnsiUpperCase(aRol.ObjName());
    if (!sql2000 && (upper == "SYS" || upper == "GUEST" || upper == "INFORMATION_SCHEMA")) return {};
    return "exec sp_revokedbaccess @name_in_db = N" + n;
  }
  if (aRol.UserType == TUserType::usrLgn) return "exec sp_droplogin @loginame = N" + n;
  if (aRol.IsAppRole != 0) return "exec sp_dropapprole @rolename = N" + n;
  return "exec sp_droprole @rolename = N" + n;
}

}  // namespace

std::string TRolData::MSSQLAddLogin() const { return "exec sp_addlogin @loginame = N" + QuotedStr(UserLogin()); }

std::string TRolData::MSSQLGrantDbAccess() const {
  return "exec sp_grantdbaccess @loginame = N" + QuotedStr(UserLogin()) + ", @name_in_db = N" + QuotedStr(ObjName());
}

constinit const TRolRender kMSSQLRolRender{
    .Type = TDatabaseType::dbMSSQL,
    .Def = &MSSQLRolDef,
    .DropDef = &MSSQLRolDropDef,
    .UserByLoginAndAccess = true,
};

}  // namespace qor
