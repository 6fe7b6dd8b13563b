// Security principals (roles, logins, users) and grants.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

enum class TUserType : std::uint8_t { usrRol, usrLgn, usrUsr };

// A role, a server login or a database user, told apart by UserType.
class TRolData : public TDbObj {
 public:
  explicit TRolData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TRolData"; }

  std::string GetCaption() const override;
  // "Role: ", "Login: " or "User: " and the name, so the kinds never pair.
  std::string ObjKeyDef() const override;
  std::string Def() const override;
  // Def, with what the dialect's create adds (qorComp_Rol_<dialect>.cpp).
  std::string CreateDef() const override;
  std::string DropDef() const override;
  // The two statements an MS SQL Server user is created with.
  std::string MSSQLAddLogin() const;
  std::string MSSQLGrantDbAccess() const;

  std::string OwnName;
  std::int32_t IsAppRole = 0;  // non-zero: an MS SQL Server application role
  std::string LoginName;
  std::string Password;
  std::string EncryptedPassword;
  TUserType UserType = TUserType::usrRol;

  // The login a user belongs to: its own name when none was given.
  std::string UserLogin() const;
};

// One granted privilege: on an object, a system or statement privilege, or
// the membership of a principal in a role.
class TGntData : public TDbObj {
 public:
  explicit TGntData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TGntData"; }

  // The GRANT text with the names quoted as for InterBase/Firebird SQL
  // dialect 1, so the key does not depend on the dialect the options hold.
  std::string ObjKeyDef() const override;
  // The GRANT statement.
  std::string Def() const override;
  // The REVOKE statement.
  std::string DropDef() const override;

  // The grant's text after GRANT when it was kept whole; distinct from the
  // base body.
  std::string Body;
  TGrantPrivilegeSet Privilege;
  std::string User;  // the grantee
  TDbObject GntUserType = TDbObject::dboUnknown;
  std::string GntObjName;
  TDbObject GntObjType = TDbObject::dboUnknown;
  std::int32_t Option = 0;  // 1 = WITH GRANT (or ADMIN) OPTION
  std::vector<std::string> Flds;  // columns of a column-level privilege
  // PostgreSQL: the argument types of a routine granted on, in brackets.
  std::string Signature;
  // PostgreSQL: a privilege the server gives PUBLIC by default (EXECUTE of a
  // routine) that was taken away. Def() is then the REVOKE, DropDef() the
  // GRANT that gives the default back.
  bool Revoked = false;
  TCmpObjType CmpGrantType = TCmpObjType::coGrant;

 private:
  using TQuote = std::function<std::string(const std::string&)>;
  std::string GrantText(const TQuote& q) const;
  std::string RevokeText(const TQuote& q) const;
  std::string PrivilegeClause(const TQuote& q) const;
  // PostgreSQL: the privileges, ON, the object's kind and name.
  std::string PGPrivilegeClause(const TQuote& q) const;
  std::string Grantee(const TQuote& q) const;
};

}  // namespace qor
