// Security principals (roles, logins, users) and grants.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// The columns of a column-level privilege, in one pointer while there are
// none: most grants are on whole objects. It reads and is written like the
// std::vector<std::string> it holds.
class TGrantColumns {
 public:
  TGrantColumns() = default;
  TGrantColumns(const TGrantColumns& o) { *this = o.Get(); }
  TGrantColumns(TGrantColumns&&) noexcept = default;
  TGrantColumns& operator=(const TGrantColumns& o) {
    if (this != &o) *this = o.Get();
    return *this;
  }
  TGrantColumns& operator=(TGrantColumns&&) noexcept = default;
  TGrantColumns& operator=(std::vector<std::string> aColumns) {
    if (aColumns.empty())
      p_.reset();
    else
      p_ = std::make_unique<std::vector<std::string>>(std::move(aColumns));
    return *this;
  }

  const std::vector<std::string>& Get() const { return p_ ? *p_ : kNone; }
  operator const std::vector<std::string>&() const { return Get(); }
  bool empty() const { return !p_ || p_->empty(); }
  std::size_t size() const { return p_ ? p_->size() : 0; }
  const std::string& operator[](std::size_t i) const { return (*p_)[i]; }
  // Pointers serve as iterators, so that a grant without columns has a range
  // too (an empty one) and the columns sort in place.
  std::string* begin() { return p_ ? p_->data() : nullptr; }
  std::string* end() { return p_ ? p_->data() + p_->size() : nullptr; }
  const std::string* begin() const { return p_ ? p_->data() : nullptr; }
  const std::string* end() const { return p_ ? p_->data() + p_->size() : nullptr; }
  void push_back(std::string aColumn) { Edit().push_back(std::move(aColumn)); }
  void clear() { p_.reset(); }

  friend bool operator==(const TGrantColumns& a, const TGrantColumns& b) { return a.Get() == b.Get(); }
  friend bool operator==(const TGrantColumns& a, const std::vector<std::string>& b) { return a.Get() == b; }

 private:
  std::vector<std::string>& Edit() {
    if (!p_) p_ = std::make_unique<std::vector<std::string>>();
    return *p_;
  }
  static inline const std::vector<std::string> kNone{};
  std::unique_ptr<std::vector<std::string>> p_;
};

// One granted privilege: on an object, a system or statement privilege, or
// the membership of a principal in a role. A large schema holds several per
// object (a script dump grants each right to each role): the texts most
// grants leave empty cost a pointer each, and those many grants repeat (the
// grantee, the name of the object the grants on it share) are shared.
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
  TRareString Body;
  TSharedText User;  // the grantee
  TSharedText GntObjName;
  TGrantColumns Flds;  // columns of a column-level privilege
  // PostgreSQL: the argument types of a routine granted on, in brackets.
  TRareString Signature;
  TGrantPrivilegeSet Privilege;
  std::int32_t Option = 0;  // 1 = WITH GRANT (or ADMIN) OPTION
  TDbObject GntUserType = TDbObject::dboUnknown;
  TDbObject GntObjType = TDbObject::dboUnknown;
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
