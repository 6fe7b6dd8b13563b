// Security principals (roles, logins, users) and grants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qorClasses.h"
#include "qorTypes.h"
#include "qorUtils.h"

namespace qor {

enum class TUserType : std::uint8_t { usrRol, usrLgn, usrUsr };

// A role, a server login or a database user, told apart by UserType.
class TRolData : public TDbObj {
 public:
  explicit TRolData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TRolData"; }

  std::string OwnName;
  std::int32_t IsAppRole = 0;  // non-zero: an MS SQL Server application role
  std::string LoginName;
  std::string Password;
  std::string EncryptedPassword;
  TUserType UserType = TUserType::usrRol;
};

// One granted privilege: on an object, a system or statement privilege, or
// the membership of a principal in a role.
class TGntData : public TDbObj {
 public:
  explicit TGntData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TGntData"; }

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
  TCmpObjType CmpGrantType = TCmpObjType::coGrant;
};

}  // namespace qor
