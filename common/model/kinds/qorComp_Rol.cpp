// Security principals (roles, logins, users) and grants: their texts in every
// dialect and the passes that create, revoke, grant and drop them.
#include "model/kinds/qorComp_Rol.h"

#include <cctype>
#include <initializer_list>
#include <unordered_set>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/compare/qorComparePasses.h"
#include "model/dialects/qorDialect.h"
#include "model/compare/qorSorvane.h"

namespace qor {

namespace {

using enum TDatabaseType;
using enum TGrantPrivilege;

}  // namespace

// ---- TRolData ------------------------------------------------------------------

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocRol) { SetObjType(TDbObject::dboRole); }

std::string TRolData::GetCaption() const { return TDbObj::GetCaption(); }

std::string TRolData::ObjKeyDef() const {
  switch (UserType) {
    case TUserType::usrLgn: return "Login: " + ObjName();
    case TUserType::usrUsr: return "User: " + ObjName();
    default: return "Role: " + ObjName();
  }
}

std::string TRolData::UserLogin() const { return LoginName.empty() ? ObjName() : LoginName; }

const TRolRender& RolRenderOf(TDatabaseType aType) {
  static constexpr TRolRender kOtherRolRender{};
  static const TDialectRenders<TRolRender> kRenders({&kASERolRender, &kMSSQLRolRender}, kOtherRolRender);
  return kRenders[aType];
}

std::string TRolData::Def() const {
  if (const TRolRender& render = RolRenderOf(DatabaseType()); render.Def) return render.Def(*this);
  std::string s;
  if (!OwnName.empty()) s = BlockComment("Role: " + ObjName() + ", Owner: " + OwnName) + "\r\n";
  return s + "CREATE ROLE " + QuoteIdent(ObjName());
}

std::string TRolData::CreateDef() const {
  const TRolRender& render = RolRenderOf(DatabaseType());
  return render.CreateDef ? render.CreateDef(*this, Def()) : Def();
}

std::string TRolData::DropDef() const {
  if (const TRolRender& render = RolRenderOf(DatabaseType()); render.DropDef) return render.DropDef(*this);
  return "DROP ROLE " + QuoteIdent(ObjName());
}

// ---- TGntData ------------------------------------------------------------------

namespace {

struct TPrivilegeWord {
  TGrantPrivilege Privilege;
  const char* Word;
};

// Object privileges of tables and views, in the order GRANT lists them.
constexpr TPrivilegeWord kTableWords[] = {
    {gntDelete, "DELETE"},
    {gntInsert, "INSERT"},
    {gntSelect, "SELECT"},
    {gntUpdate, "UPDATE"},
    {gntReferences, "REFERENCES"},
    {gntTruncateTable, "TRUNCATE TABLE"},
    {gntUpdateStatistics, "UPDATE STATISTICS"},
    {gntDeleteStatistics, "DELETE STATISTICS"},
};

// Privileges of any kind of object.
constexpr TPrivilegeWord kAnyObjectWords[] = {
    {gntConnect, "CONNECT"},
    {gntExecute, "EXECUTE"},
    {gntUsageOn, "USAGE"},
};

// MS SQL Server and Sybase ASE statement privileges.
constexpr TPrivilegeWord kStatementWords[] = {
    {gntCreateDatabase, "CREATE DATABASE"},
    {gntCreateDefault, "CREATE DEFAULT"},
    {gntCreateFunction, "CREATE FUNCTION"},
    {gntCreateProcedure, "CREATE PROCEDURE"},
    {gntCreateRule, "CREATE RULE"},
    {gntCreateTable, "CREATE TABLE"},
    {gntCreateView, "CREATE VIEW"},
    {gntBackupDatabase, "BACKUP DATABASE"},
    {gntBackupLog, "BACKUP LOG"},
    {gntDumpDatabase, "DUMP DATABASE"},
    {gntDumpTransaction, "DUMP TRANSACTION"},
    {gntViewAnyDatabase, "VIEW ANY DATABASE"},
    {gntTruncateTable, "TRUNCATE TABLE"},
    {gntUpdateStatistics, "UPDATE STATISTICS"},
};

// Oracle object privileges.
constexpr TPrivilegeWord kOracleObjectWords[] = {
    {gntDelete, "DELETE"},         {gntInsert, "INSERT"},   {gntSelect, "SELECT"},
    {gntUpdate, "UPDATE"},         {gntReferences, "REFERENCES"}, {gntExecute, "EXECUTE"},
};

// Oracle system privileges.
constexpr TPrivilegeWord kOracleSystemWords[] = {
    {gntCreateDatabaseLink, "CREATE DATABASE LINK"},
    {gntCreateSession, "CREATE SESSION"},
    {gntCreatePublicSynonym, "CREATE PUBLIC SYNONYM"},
    {gntCreateSynonym, "CREATE SYNONYM"},
    {gntCreateType, "CREATE TYPE"},
    {gntCreateTable, "CREATE TABLE"},
    {gntCreateView, "CREATE VIEW"},
    {gntCreateTrigger, "CREATE TRIGGER"},
    {gntCreateProcedure, "CREATE PROCEDURE"},
    {gntCreateSequence, "CREATE SEQUENCE"},
    {gntCreateIndexType, "CREATE INDEXTYPE"},
    {gntDropPublicSynonym, "DROP PUBLIC SYNONYM"},
    {gntDropSynonym, "DROP SYNONYM"},
    {gntDropType, "DROP TYPE"},
    {gntDropTable, "DROP TABLE"},
    {gntDropView, "DROP VIEW"},
    {gntDropTrigger, "DROP TRIGGER"},
    {gntDropProcedure, "DROP PROCEDURE"},
    {gntDropSequence, "DROP SEQUENCE"},
    {gntDropIndexType, "DROP INDEXTYPE"},
    {gntUnlimitedTableSpace, "UNLIMITED TABLESPACE"},
    {gntForceAnyTransaction, "FORCE ANY TRANSACTION"},
};

// PostgreSQL privileges, in the order the server lists them.
constexpr TPrivilegeWord kPGWords[] = {
    {gntSelect, "SELECT"},   {gntInsert, "INSERT"},     {gntUpdate, "UPDATE"},        {gntDelete, "DELETE"},
    {gntTruncateTable, "TRUNCATE"}, {gntReferences, "REFERENCES"}, {gntTrigger, "TRIGGER"},
    {gntUsageOn, "USAGE"},   {gntExecute, "EXECUTE"},   {gntCreate, "CREATE"},        {gntConnect, "CONNECT"},
    {gntTemporary, "TEMPORARY"},
};

// The words of the privileges held, each followed by ", ".
template <std::size_t N>
void AppendWords(std::string& s, const TGrantPrivilegeSet& aHeld, const TPrivilegeWord (&aWords)[N]) {
  for (const TPrivilegeWord& w : aWords)
    if (aHeld.Contains(w.Privilege)) s += std::string(w.Word) + ", ";
}

std::string WithoutLastSeparator(std::string s) {
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ", ") == 0) s.resize(s.size() - 2);
  return s;
}

template <std::size_t N>
std::string WordList(const TGrantPrivilegeSet& aHeld, const TPrivilegeWord (&aWords)[N]) {
  std::string s;
  AppendWords(s, aHeld, aWords);
  return WithoutLastSeparator(std::move(s));
}

}  // namespace

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocGnt) { SetObjType(TDbObject::dboGrant); }

std::string TGntData::PrivilegeClause(const TQuote& q) const {
  const TDialectTraits& dialect = DialectTraits(DatabaseType());
  if (GntObjType == TDbObject::dboRole) return std::string(dialect.RoleGrantWord) + q(GntObjName);
  std::string s;
  if (Privilege.Contains(gntAll)) {
    s += "ALL, ";
  } else if (GntObjType == TDbObject::dboTable || GntObjType == TDbObject::dboView ||
             GntObjType == TDbObject::dboUnknown) {
    static const TGrantPrivilegeSet kFive{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences};
    if (Privilege == kFive && !dialect.GrantAllIsWider)
      s += "ALL, ";
    else
      AppendWords(s, Privilege, kTableWords);
  }
  AppendWords(s, Privilege, kAnyObjectWords);
  s = WithoutLastSeparator(std::move(s));
  if (!Flds.empty()) {
    s += " (";
    for (std::size_t i = 0; i < Flds.size(); ++i) s += (i ? ", " : "") + q(Flds[i]);
    s += ")";
  }
  if (!GntObjName.empty()) {
    s += " ON ";
    if (dialect.GrantNamesObjectKind) {
      switch (GntObjType) {
        case TDbObject::dboProcedure: s += "PROCEDURE "; break;
        case TDbObject::dboTrigger: s += "TRIGGER "; break;
        case TDbObject::dboFunction: s += "FUNCTION "; break;
        case TDbObject::dboException: s += "EXCEPTION "; break;
        // A view is granted on as a table: the server refuses ON VIEW.
        case TDbObject::dboGenerator: s += "SEQUENCE "; break;
        case TDbObject::dboPackage: s += "PACKAGE "; break;
        default: break;
      }
    }
    // A reader that keeps the object's schema apart gives it here.
    if (!Schema().empty()) s += q(Schema()) + ".";
    s += q(GntObjName);
  }
  return s;
}

std::string TGntData::PGPrivilegeClause(const TQuote& q) const {
  // Every privilege of the object's kind is ALL, as the server's own dump
  // writes it.
  TGrantPrivilegeSet all;
  const char* kind = "TABLE ";
  switch (GntObjType) {
    case TDbObject::dboGenerator:
      all = {gntUsageOn, gntSelect, gntUpdate};
      kind = "SEQUENCE ";
      break;
    case TDbObject::dboFunction:
      all = {gntExecute};
      kind = "FUNCTION ";
      break;
    case TDbObject::dboProcedure:
      all = {gntExecute};
      kind = "PROCEDURE ";
      break;
    default: all = {gntSelect, gntInsert, gntUpdate, gntDelete, gntTruncateTable, gntReferences, gntTrigger}; break;
  }
  std::string s = Privilege == all && Flds.empty() ? std::string("ALL") : WordList(Privilege, kPGWords);
  if (!Flds.empty()) {
    s += " (";
    for (std::size_t i = 0; i < Flds.size(); ++i) s += (i ? ", " : "") + q(Flds[i]);
    s += ")";
  }
  s += " ON ";
  s += kind;
  if (!Schema().empty()) s += q(Schema()) + ".";
  return s + q(GntObjName) + Signature;
}

std::string TGntData::Grantee(const TQuote& q) const {
  switch (GntUserType) {
    case TDbObject::dboProcedure: return "PROCEDURE " + q(User);
    case TDbObject::dboTrigger: return "TRIGGER " + q(User);
    case TDbObject::dboFunction: return "FUNCTION " + q(User);
    case TDbObject::dboView: return "VIEW " + q(User);
    case TDbObject::dboRole: return "ROLE " + q(User);
    case TDbObject::dboPackage: return "PACKAGE " + q(User);
    default: return q(User);
  }
}

std::string TGntData::GrantText(const TQuote& q) const {
  const TDatabaseType type = DatabaseType();
  const bool role = GntObjType == TDbObject::dboRole;
  // Oracle's and PostgreSQL's grants are texts of their own shape (names as
  // stored and system privileges; the object's kind and signature), built
  // from the word tables above: the branches stay beside the shared forms.
  if (type == dbOracle) {
    // Oracle names are written as stored (unless they cannot stand bare);
    // neither columns nor options.
    if (!Body.empty()) return "GRANT " + Body;
    if (User.empty()) return {};
    const std::string object = StoredIdent(GntObjName), user = StoredIdent(User);
    if (!GntObjName.empty() && Privilege.Empty()) return "GRANT " + object + " TO " + user;
    if (Privilege.Empty()) return {};
    if (!GntObjName.empty())
      return "GRANT " + WordList(Privilege, kOracleObjectWords) + " ON " + object + " TO " + user;
    return "GRANT " + WordList(Privilege, kOracleSystemWords) + " TO " + user;
  }
  if (type == dbPostgreSQL && GntObjType != TDbObject::dboUnknown && GntObjType != TDbObject::dboRole) {
    // PUBLIC is a word, not a role's name.
    if (Revoked) return "REVOKE " + PGPrivilegeClause(q) + " FROM PUBLIC";
    return "GRANT " + PGPrivilegeClause(q) + " TO " + (User == "PUBLIC" ? User : q(User)) +
           (Option == 1 ? " WITH GRANT OPTION" : "");
  }
  if (DialectTraits(type).TransactSQL) {
    if (!Body.empty()) return Body;
    if (Privilege == TGrantPrivilegeSet{gntConnect}) return "GRANT CONNECT TO " + q(GntObjName) + " AS " + q(User);
    if (role)
      return "GRANT " + std::string(DialectTraits(type).RoleGrantWord) + q(GntObjName) + " TO " + q(User) +
             (Option == 1 ? " WITH ADMIN OPTION" : "");
    std::string what;
    if (GntObjType != TDbObject::dboUnknown || !GntObjName.empty())
      what = PrivilegeClause(q);
    else
      what = WordList(Privilege, kStatementWords);
    return "GRANT " + what + " TO " + q(User) + (Option == 1 ? " WITH GRANT OPTION" : "");
  }
  if (GntObjType == TDbObject::dboUnknown && !Body.empty()) return Body;
  std::string s = "GRANT " + PrivilegeClause(q) + " TO " + Grantee(q);
  if (Option == 1) s += role ? " WITH ADMIN OPTION" : " WITH GRANT OPTION";
  return s;
}

std::string TGntData::RevokeText(const TQuote& q) const {
  const TDatabaseType type = DatabaseType();
  // Taken back the way GRANT gave it: to the principal, as the grantor.
  if (DialectTraits(type).TransactSQL && Body.empty() && Privilege == TGrantPrivilegeSet{gntConnect})
    return "REVOKE CONNECT FROM " + q(GntObjName) + " AS " + q(User);
  // The privileges go, their grant option with them (PostgreSQL's own form,
  // as GrantText writes it).
  if (type == dbPostgreSQL && GntObjType != TDbObject::dboUnknown && GntObjType != TDbObject::dboRole) {
    // A default taken away is given back.
    if (Revoked) return "GRANT " + PGPrivilegeClause(q) + " TO PUBLIC";
    return "REVOKE " + PGPrivilegeClause(q) + " FROM " + (User == "PUBLIC" ? User : q(User));
  }
  // A grant on an object whose kind the reader could not tell is still an
  // object privilege: it is revoked as GRANT wrote it.
  if (GntObjType != TDbObject::dboUnknown || !GntObjName.empty()) {
    std::string s = "REVOKE ";
    if (Option == 1) s += GntObjType == TDbObject::dboRole ? "ADMIN OPTION FOR " : "GRANT OPTION FOR ";
    return s + PrivilegeClause(q) + " FROM " + Grantee(q);
  }
  // System and statement privileges: every one that GRANT writes. Without
  // one (a grant kept as its whole text) there is nothing to revoke by name.
  // Oracle's are its system privileges, granted to a name as stored.
  const std::string privileges =
      type == dbOracle ? WordList(Privilege, kOracleSystemWords) : WordList(Privilege, kStatementWords);
  if (privileges.empty()) return {};
  return "REVOKE " + privileges + " FROM " + (type == dbOracle ? StoredIdent(User) : q(User));
}

std::string TGntData::Def() const {
  return GrantText([this](const std::string& s) { return QuoteIdent(s); });
}

std::string TGntData::DropDef() const {
  return RevokeText([this](const std::string& s) { return QuoteIdent(s); });
}

std::string TGntData::ObjKeyDef() const {
  return GrantText([this](const std::string& s) {
    if (!Objs() || DatabaseType() == dbCustomOLEDB) return QuoteIdent(s);
    return QuoteIdentForHook()(s, DatabaseType(), IBserverOptions().SQLServerVersion, 1);
  });
}

// ---- passes --------------------------------------------------------------------

namespace {

bool PassesKindFilter(const TGntData& aGrant, TCmpObjSetType aCompared) {
  switch (aGrant.CmpGrantType) {
    case TCmpObjType::coRoleGrant:
    case TCmpObjType::coUserGrant:
    case TCmpObjType::coObjGrant: return aCompared.Contains(aGrant.CmpGrantType);
    default: return true;
  }
}

struct TSweep {
  TUserType Type;
  const char* Header;
};

// PostgreSQL: an owner holds every right on its object without a grant. A
// grant to the owner of the object, on either side, gives nothing the owner
// lacks; revoking it would take the owner's own rights (a column's too).
bool GrantToOwner(const TGntData& aGrant) {
  if (aGrant.Revoked || aGrant.User == "PUBLIC") return false;
  for (const auto& entry : aGrant.UseOf()) {
    const TDbObj* obj = entry.Obj ? entry.Obj->Obj.get() : nullptr;
    if (!obj) continue;
    if (obj->OwnUser() == aGrant.User) return true;
    if (const TDbObj* master = obj->RefObj(); master && master->OwnUser() == aGrant.User) return true;
  }
  return false;
}

// The master states rights: it holds a grant, or read a GRANT or REVOKE.
// One that states none (a schema dumped without privileges) says nothing
// of the target's.
bool MasterStatesRights(const TSorvane& s) {
  const TCustomObjs& master = *s.MObjs();
  return master.RightsStated || master.Gnt.Count() > 0;
}

bool BeginsWithRevoke(const TStatement& aStatement) {
  // Kept while the text is read: it may own the text.
  const TTextLines lines = aStatement.Text();
  const std::string_view text = lines.Whole();
  const std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos || text.size() - i < 6 || UpperCase(text.substr(i, 6)) != "REVOKE") return false;
  return text.size() == i + 6 || !(std::isalnum(static_cast<unsigned char>(text[i + 6])) || text[i + 6] == '_');
}

// Marks each statement from aFirst on that takes a right away, named in
// the warnings: a REVOKE, or (aDrop) the drop of a principal.
void MarkRightsTaken(TCustomSQLExec& aExec, int aFirst, const std::string& aWhat, bool aDrop = false) {
  for (int i = aFirst; i < aExec.StatementsCount(); ++i) {
    TStatement* st = aExec.GetStatement(i);
    if (st->Typ == TStatType::stComment) continue;
    if (aDrop || BeginsWithRevoke(*st)) aExec.MarkRightsLoss(st, aWhat);
  }
}

}  // namespace

void GivePGOwners(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& master = *s.MObjs();
  std::unordered_set<const TDbObj*> done;
  bool any = false;
  for (TDbObj* obj : master.Made) {
    if (!obj->ObjCreated() || !done.insert(obj).second) continue;
    // A sequence a column owns follows its table's owner; the server
    // refuses to give it another.
    if (const auto* gnr = ObjAs<TGnrData>(obj); gnr && !gnr->OwnedBy.empty()) continue;
    // The master's owner where it names one (live, one other than the
    // database's owner, whom every object made without a word belongs to),
    // else the owner the target's object had before it was made again.
    std::string owner = obj->OwnUser();
    if (owner == master.DatabaseOwner) owner.clear();
    if (owner.empty() && obj->RefObj()) owner = obj->RefObj()->OwnUser();
    if (owner.empty()) continue;
    const std::string def = TObjs::PGOwnerDef(*obj, obj->QuoteIdent(owner));
    if (def.empty()) continue;
    if (!any) exec.AddComment("/* Owners of the objects made */");
    any = true;
    exec.Add(def, TStatType::stStatement, obj->ObjFullName(), obj->ObjType(), TDbOperation::odbAlter);
  }
  if (any) exec.AddComment("\r\n");
}

void CreateRoles(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& master = *s.MObjs();
  const bool userByLogin = RolRenderOf(s.TObjs()->DatabaseType()).UserByLoginAndAccess;
  const bool descriptions = s.CompareObjects().Contains(TCmpObjType::coDescription);
  for (const TSweep& sweep : {TSweep{TUserType::usrRol, "/* Creating roles */"},
                              TSweep{TUserType::usrLgn, "/* Creating logins */"},
                              TSweep{TUserType::usrUsr, "/* Creating users */"}}) {
    bool any = false;
    for (int i = 0; i < master.Rol.Count(); ++i) {
      auto* rol = master.Rol[i];
      if (!rol || rol->UserType != sweep.Type) continue;
      if (rol->RefObj() && rol->RefObj()->ObjCreated()) continue;
      if (!any) exec.AddComment(sweep.Header);
      any = true;
      const std::string& name = rol->ObjName();
      if (userByLogin && sweep.Type == TUserType::usrUsr) {
        exec.Add(rol->MSSQLAddLogin(), TStatType::stStatement, name, TDbObject::dboRole, TDbOperation::odbCreate);
        exec.Add(rol->MSSQLGrantDbAccess(), TStatType::stStatement, name, TDbObject::dboRole,
                 TDbOperation::odbCreate);
      } else {
        exec.Add(rol->CreateDef(), TStatType::stStatement, name, TDbObject::dboRole, TDbOperation::odbCreate);
      }
      if (descriptions && !rol->Description().empty()) exec.AddDescription(rol);
    }
    if (any) exec.AddComment("\r\n");
  }
}

void UpdateRoleDescriptions(TSorvane& s) {
  if (!s.CompareObjects().Contains(TCmpObjType::coDescription)) return;
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& master = *s.MObjs();
  for (int i = 0; i < master.Rol.Count(); ++i) {
    auto* rol = master.Rol[i];
    if (!rol || rol->UserType != TUserType::usrRol || !rol->RefObj()) continue;
    if (rol->Description() != rol->RefObj()->Description()) exec.AddDescription(rol);
  }
}

void DropGrants(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& target = *s.TObjs();
  const TCmpObjSetType compared = s.CompareObjects();
  const bool stated = MasterStatesRights(s);
  int kept = 0;
  for (int i = 0; i < target.Gnt.Count(); ++i) {
    auto* gnt = target.Gnt[i];
    if (!gnt || gnt->CompExclude || !PassesKindFilter(*gnt, compared)) continue;
    if (!stated) {
      ++kept;
      continue;
    }
    if (!gnt->ObjCreated()) continue;
    const std::string def = gnt->Def();
    if (gnt->RefObj() && gnt->RefObj()->Def() == def) continue;
    if (target.DatabaseType() == dbPostgreSQL && GrantToOwner(*gnt)) continue;
    exec.AddComment(BlockComment("DROP: -- " + def));
    const int first = exec.StatementsCount();
    exec.Add(gnt->DropDef(), TStatType::stStatement, def, TDbObject::dboGrant, TDbOperation::odbDrop);
    MarkRightsTaken(exec, first, "Rights are taken away: " + gnt->DropDef());
  }
  if (kept > 0) {
    const std::string text = "The master holds no GRANT or REVOKE: " +
                             (kept == 1 ? std::string("1 right") : std::to_string(kept) + " rights") +
                             " of the target not compared, kept as they are";
    // Said in the log, not among the script's warnings: nothing is left
    // undone, and a second comparison finds no difference.
    s.DoLogNextLine("Warning: " + text);
  }
}

void CreateGrants(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& master = *s.MObjs();
  const TCmpObjSetType compared = s.CompareObjects();
  bool any = false;
  // Objects the update makes: PUBLIC's default taken from one is no right
  // it had before.
  const std::unordered_set<const TDbObj*> made(master.Made.begin(), master.Made.end());
  auto give = [&](TGntData& aGrant, bool aTakes) {
    if (!any) exec.AddComment("/* Create(Add) Grant */");
    any = true;
    const std::string def = aGrant.Def();
    const int first = exec.StatementsCount();
    exec.Add(aGrant.CreateDef(), TStatType::stStatement, def, TDbObject::dboGrant, TDbOperation::odbCreate);
    if (aTakes) MarkRightsTaken(exec, first, "Rights are taken away: " + def);
  };
  // PUBLIC's default taken from an object that stands.
  auto takes = [&](const TGntData& aGrant) {
    if (aGrant.RefObj()) return false;
    for (const auto& entry : aGrant.UseOf())
      if (const TDbObj* obj = entry.Obj ? entry.Obj->Obj.get() : nullptr; obj && (!obj->RefObj() || made.contains(obj)))
        return false;
    return true;
  };
  if (MasterStatesRights(s)) {
    for (int i = 0; i < master.Gnt.Count(); ++i) {
      auto* gnt = master.Gnt[i];
      if (!gnt || !PassesKindFilter(*gnt, compared)) continue;
      // A grant whose object was dropped and created again is not created
      // any more, though it still has its counterpart.
      if (gnt->RefObj() && gnt->ObjCreated()) continue;
      give(*gnt, takes(*gnt));
    }
  } else {
    // A master silent on rights keeps the target's: an object made again
    // gets its grants back.
    TCustomObjs& target = *s.TObjs();
    for (int i = 0; i < target.Gnt.Count(); ++i) {
      auto* gnt = target.Gnt[i];
      if (!gnt || gnt->CompExclude || !PassesKindFilter(*gnt, compared) || gnt->ObjCreated()) continue;
      bool standsAgain = false;
      for (const auto& entry : gnt->UseOf())
        if (const TDbObj* obj = entry.Obj ? entry.Obj->Obj.get() : nullptr; obj && obj->ObjCreated())
          standsAgain = true;
      if (!standsAgain) continue;
      give(*gnt, false);
      gnt->SetObjCreated(true);
    }
  }
  if (any) exec.AddComment("\r\n");
}

void DropRoles(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TCustomObjs& target = *s.TObjs();
  const TDatabaseType type = target.DatabaseType();
  std::vector<TSweep> sweeps = {{TUserType::usrUsr, "/* Dropping users */"}};
  // MS SQL Server and Sybase ASE logins and roles belong to the server, which
  // other databases share.
  if (!DialectTraits(type).TransactSQL) {
    sweeps.push_back({TUserType::usrLgn, "/* Dropping logins */"});
    sweeps.push_back({TUserType::usrRol, "/* Dropping roles */"});
  }
  for (const TSweep& sweep : sweeps) {
    bool any = false;
    for (int i = 0; i < target.Rol.Count(); ++i) {
      auto* rol = target.Rol[i];
      if (!rol || rol->CompExclude || rol->UserType != sweep.Type || rol->RefObj() || !rol->ObjCreated()) continue;
      // A built-in principal that cannot be dropped writes nothing at all.
      if (rol->DropDef().empty()) continue;
      if (!any) exec.AddComment(sweep.Header);
      any = true;
      const int first = exec.StatementsCount();
      rol->DropDependDef();
      const char* kind = sweep.Type == TUserType::usrUsr ? "User " : sweep.Type == TUserType::usrLgn ? "Login " : "Role ";
      MarkRightsTaken(exec, first, kind + rol->ObjName() + " is dropped: its rights are taken away", true);
    }
    if (any) exec.AddComment("\r\n");
  }
}

}  // namespace qor
