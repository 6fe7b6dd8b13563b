// Roles, logins, users and grants: their texts in the dialects and the role
// and grant passes of a comparison, end to end.
#include <gtest/gtest.h>

#include "access/qorCompareFixture.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {
namespace {

using enum TDatabaseType;
using enum TGrantPrivilege;
using D = TDbObject;

// An aggregate, so that the tests can list values by position and let the rest default: a spec
// with only privileges and an object means a table grant to user U without options. Reordering the
// members would change what the brace lists below mean.
struct GrantSpec {
  TGrantPrivilegeSet Privilege;
  std::string Object;
  D ObjectKind = D::dboTable;
  std::string User = "U";
  D UserKind = D::dboUser;
  // With 1 a privilege is granted WITH GRANT OPTION and a role WITH ADMIN OPTION; with 0 neither
  // is written.
  int Option = 0;
  // Limits the privilege to the named columns: A and B turn UPDATE into UPDATE (A, B).
  std::vector<std::string> Flds = {};
  TCmpObjType CmpType = TCmpObjType::coGrant;
};

// The grant is tied to the model, from which it takes its dialect, but is not added to it. Text
// tests use it alone; Grant() below adds it for the comparison tests.
std::unique_ptr<TGntData> MakeGrant(TCustomObjs& aModel, const GrantSpec& g) {
  auto gnt = std::make_unique<TGntData>(&aModel);
  gnt->Privilege = g.Privilege;
  gnt->GntObjName = g.Object;
  gnt->GntObjType = g.ObjectKind;
  gnt->User = g.User;
  gnt->GntUserType = g.UserKind;
  gnt->Option = g.Option;
  gnt->Flds = g.Flds;
  gnt->CmpGrantType = g.CmpType;
  return gnt;
}

class RolesGrants : public CompareFixture {
 protected:
  TGntData* Grant(TCustomObjs& aModel, const GrantSpec& g) {
    // The cast relies on AddGrant handing back the grant that was just passed in.
    auto* gnt = static_cast<TGntData*>(aModel.AddGrant(MakeGrant(aModel, g)));
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a pointer.
    EXPECT_NE(gnt, nullptr);
    return gnt;
  }

  // Built by hand so that the type is already set when the object enters the model. The key
  // depends on the type, for example Login: APP against Role: clerk, which lets a role and a login
  // share a name.
  TRolData* Principal(TCustomObjs& aModel, const std::string& aName, TUserType aType,
                      const std::string& aLogin = "") {
    auto rol = std::make_unique<TRolData>(&aModel);
    rol->SetObjName(aName);
    rol->UserType = aType;
    rol->LoginName = aLogin;
    return aModel.AddObj(std::move(rol));
  }
};

// The full set of table privileges that InterBase and MS SQL Server shorten to ALL. Sybase ASE
// spells out the same five.
const TGrantPrivilegeSet kFive{gntSelect, gntInsert, gntUpdate, gntDelete, gntReferences};

// ---- grant texts ----------------------------------------------------------------

TEST_F(RolesGrants, GrantAndRevokeTexts) {
  struct Case {
    TDatabaseType Type;
    GrantSpec Grant;
    std::string Def;
    std::string DropDef;
  };
  // Privileges print in a fixed order, not in the order listed here: select and insert come out as
  // INSERT, SELECT. With the option set, the revoke text takes back only the option, as in REVOKE
  // GRANT OPTION FOR, and not the privilege itself.
  const std::vector<Case> cases = {
      {dbInterBase, {kFive, "T"}, "GRANT ALL ON T TO U", "REVOKE ALL ON T FROM U"},
      {dbMSSQL, {kFive, "T"}, "GRANT ALL ON T TO U", "REVOKE ALL ON T FROM U"},
      {dbSybaseASE,
       {kFive, "T"},
       "GRANT DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T TO U",
       "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T FROM U"},
      {dbInterBase, {{gntUpdate}, "T", D::dboTable, "U", D::dboUser, 0, {"A", "B"}}, "GRANT UPDATE (A, B) ON T TO U",
       "REVOKE UPDATE (A, B) ON T FROM U"},
      {dbInterBase, {{gntExecute}, "P", D::dboProcedure}, "GRANT EXECUTE ON PROCEDURE P TO U",
       "REVOKE EXECUTE ON PROCEDURE P FROM U"},
      {dbInterBase, {{gntSelect, gntInsert}, "T", D::dboTable, "TR", D::dboTrigger}, "GRANT INSERT, SELECT ON T TO TRIGGER TR",
       "REVOKE INSERT, SELECT ON T FROM TRIGGER TR"},
      {dbInterBase, {{gntExecute}, "P", D::dboProcedure, "P2", D::dboProcedure, 1},
       "GRANT EXECUTE ON PROCEDURE P TO PROCEDURE P2 WITH GRANT OPTION",
       "REVOKE GRANT OPTION FOR EXECUTE ON PROCEDURE P FROM PROCEDURE P2"},
      {dbInterBase, {{}, "R", D::dboRole, "U", D::dboUser, 1}, "GRANT R TO U WITH ADMIN OPTION",
       "REVOKE ADMIN OPTION FOR R FROM U"},
      {dbSybaseASE, {{}, "R", D::dboRole, "U", D::dboUser, 1}, "GRANT ROLE R TO U WITH ADMIN OPTION",
       "REVOKE ADMIN OPTION FOR ROLE R FROM U"},
      // Firebird names in lower case are quoted in dialect 3.
      {dbInterBase, {{gntSelect}, "t"}, "GRANT SELECT ON \"t\" TO U", "REVOKE SELECT ON \"t\" FROM U"},
      // MS SQL Server statement privileges: REVOKE takes back all GRANT gave.
      {dbMSSQL,
       {{gntCreateTable, gntTruncateTable, gntUpdateStatistics, gntBackupLog}, "", D::dboUnknown},
       "GRANT CREATE TABLE, BACKUP LOG, TRUNCATE TABLE, UPDATE STATISTICS TO U",
       "REVOKE CREATE TABLE, BACKUP LOG, TRUNCATE TABLE, UPDATE STATISTICS FROM U"},
      {dbMSSQL, {{gntConnect}, "DB", D::dboUnknown}, "GRANT CONNECT TO DB AS U", "REVOKE CONNECT FROM DB AS U"},
      // An object the reader could not tell the kind of is still revoked as an object.
      {dbMSSQL, {{gntSelect}, "F", D::dboUnknown}, "GRANT SELECT ON F TO U", "REVOKE SELECT ON F FROM U"},
      {dbOracle, {{gntSelect, gntExecute}, "T"}, "GRANT SELECT, EXECUTE ON T TO U", "REVOKE SELECT, EXECUTE ON T FROM U"},
      {dbOracle, {{gntCreateSession, gntUnlimitedTableSpace}, "", D::dboUnknown},
       "GRANT CREATE SESSION, UNLIMITED TABLESPACE TO U", "REVOKE CREATE SESSION, UNLIMITED TABLESPACE FROM U"},
      {dbOracle, {{}, "R", D::dboRole}, "GRANT R TO U", "REVOKE R FROM U"},
  };
  for (const Case& c : cases) {
    // Each row switches the database type first, because the grant looks to its model for the
    // dialect when it writes its text.
    Wire(c.Type);
    auto gnt = MakeGrant(M(), c.Grant);
    EXPECT_EQ(gnt->Def(), c.Def);
    EXPECT_EQ(gnt->DropDef(), c.DropDef);
  }
}

TEST_F(RolesGrants, GrantKeyIgnoresTheFirebirdDialect) {
  Wire(dbInterBase);
  auto gnt = MakeGrant(M(), {{gntSelect}, "t"});
  M().IBServerOptions().SQLDialect = 3;
  // The key keeps the plain name t, although the grant text quotes it in dialect 3. If quoting
  // leaked into the key, equal grants from models with different dialects would not pair.
  const std::string key = gnt->ObjKeyDef();
  EXPECT_EQ(key, "GRANT SELECT ON t TO U");
  M().IBServerOptions().SQLDialect = 1;
  EXPECT_EQ(gnt->ObjKeyDef(), key);
  // Asking for the key must leave the model's dialect as it was, or the texts written afterwards
  // would be quoted differently.
  EXPECT_EQ(M().IBServerOptions().SQLDialect, 1);
}

// ---- role texts -----------------------------------------------------------------

TEST_F(RolesGrants, MSSQLPrincipals) {
  Wire(dbMSSQL);
  TRolData* user = Principal(M(), "BOB", TUserType::usrUsr);
  EXPECT_EQ(user->Def(), "exec sp_addlogin @loginame = N'BOB'");
  // No login was given for this user. Producing the text filled in the user's own name, so Def()
  // can change the object it describes.
  EXPECT_EQ(user->LoginName, "BOB");
  EXPECT_EQ(user->DropDef(), "exec sp_revokedbaccess @name_in_db = N'BOB'");
  // A login is a login, never a database role.
  TRolData* login = Principal(M(), "APP", TUserType::usrLgn);
  EXPECT_EQ(login->Def(), "exec sp_addlogin @loginame = N'APP'");
  EXPECT_EQ(login->DropDef(), "exec sp_droplogin @loginame = N'APP'");
  // The prefix in the key separates a login from a role, which is what allows the role APP to be
  // added further down.
  EXPECT_EQ(login->ObjKeyDef(), "Login: APP");
  TRolData* appRole = Principal(M(), "O'APP", TUserType::usrRol);
  // The flag selects other procedures for both texts, sp_addapprole and sp_dropapprole. The
  // apostrophe in the name is doubled inside the literals.
  appRole->IsAppRole = 1;
  EXPECT_EQ(appRole->Def(), "exec sp_addapprole N'O''APP', N''");
  EXPECT_EQ(appRole->DropDef(), "exec sp_dropapprole @rolename = N'O''APP'");
  TRolData* role = Principal(M(), "APP", TUserType::usrRol);
  ASSERT_NE(role, nullptr);  // a role and a login of one name are two keys
  EXPECT_EQ(role->Def(), "exec sp_addrole N'APP'");
  EXPECT_EQ(role->DropDef(), "exec sp_droprole @rolename = N'APP'");
}

TEST_F(RolesGrants, MSSQLBuiltInUsersAreRevokedOnlyOnSQLServer2000) {
  Wire(dbMSSQL);
  // The names are spelled in mixed case to show that they are recognised whatever their case.
  for (const char* name : {"guest", "SYS", "Information_Schema"}) {
    auto user = std::make_unique<TRolData>(&Tg());
    user->SetObjName(name);
    user->UserType = TUserType::usrUsr;
    // The version is read from the model on each call, so one object can be checked under both
    // servers: SQL Server 2005 gives no text at all, SQL Server 2000 gives one.
    Tg().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
    EXPECT_EQ(user->DropDef(), "") << name;
    Tg().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
    EXPECT_NE(user->DropDef(), "") << name;
  }
}

TEST_F(RolesGrants, SybaseASEPrincipalsAreGuarded) {
  Wire(dbSybaseASE);
  // The two models get different database names, so that use sales in the expected script can only
  // have come from the target.
  Tg().ConnectionOptions().DatabaseName = "sales";
  M().ConnectionOptions().DatabaseName = "master_copy";
  TRolData* login = Principal(M(), "app", TUserType::usrLgn);
  TRolData* user = Principal(M(), "bob", TUserType::usrUsr, "app");
  TRolData* role = Principal(M(), "clerk", TUserType::usrRol);
  // The master has to be linked to the target before target definitions are switched on, since the
  // database name is taken from the linked model.
  M().SetLinkedObjs(&Tg());
  M().SetGenTargetDef(true);
  // The script returns to the database it updates, the target's.
  EXPECT_EQ(login->CreateDef(),
            "if (not exists(select name from master.dbo.syslogins where name = 'app'))\r\n"
            "  begin\r\n"
            "    use master\r\n"
            "    exec sp_addlogin app, 'change'\r\n"
            "    use sales\r\n"
            "  end");
  // The user is looked up in the current database, so no switch to master is needed as it is for
  // the login. The stored login name app comes before the user name.
  EXPECT_EQ(user->CreateDef(),
            "if (not exists(select name from dbo.sysusers where name = 'bob'))\r\n"
            "  exec sp_adduser app, bob");
  EXPECT_EQ(role->Def(),
            "if (not exists(select name from master.dbo.syssrvroles where name = 'clerk'))\r\n"
            "  begin\r\n"
            "    use master\r\n"
            "    create role clerk\r\n"
            "  end");
  EXPECT_EQ(role->DropDef(), "DROP ROLE clerk");
  M().SetGenTargetDef(false);
}

TEST_F(RolesGrants, GenericRoleWithOwner) {
  Wire(dbInterBase);
  TRolData* role = Principal(M(), "clerk", TUserType::usrRol);
  // An owner adds a comment line above the statement; it does not become part of the CREATE ROLE
  // itself.
  role->OwnName = "SYSDBA";
  EXPECT_EQ(role->Def(), "/* Role: clerk, Owner: SYSDBA */\r\nCREATE ROLE \"clerk\"");
  EXPECT_EQ(role->DropDef(), "DROP ROLE \"clerk\"");
  // The statement quotes the lower-case name, while the key uses it as stored.
  EXPECT_EQ(role->ObjKeyDef(), "Role: clerk");
}

// ---- passes ---------------------------------------------------------------------

TEST_F(RolesGrants, FirebirdRolesAndGrantsEndToEnd) {
  Wire(dbInterBase);
  // CLERK is new, KEEP is on both sides together with an equal grant, and OLD exists only in the
  // target. KEEP must not show up in the script.
  Principal(M(), "CLERK", TUserType::usrRol);
  Principal(M(), "KEEP", TUserType::usrRol);
  Principal(Tg(), "KEEP", TUserType::usrRol);
  Principal(Tg(), "OLD", TUserType::usrRol);
  Grant(M(), {kFive, "T", D::dboTable, "CLERK", D::dboRole});
  Grant(M(), {{gntSelect}, "T", D::dboTable, "KEEP", D::dboRole});
  Grant(Tg(), {{gntSelect}, "T", D::dboTable, "KEEP", D::dboRole});
  Grant(Tg(), {{gntExecute}, "P", D::dboProcedure, "OLD", D::dboRole});
  // The order carries the dependencies: a role is created before something is granted to it, and
  // an old role is dropped only after its grants are revoked. Old grants go before new ones are
  // added.
  EXPECT_EQ(ComparePasses(),
            "/* Creating roles */\r\n"
            "CREATE ROLE CLERK;\r\n\r\n"
            "\r\n"
            "/* DROP: -- GRANT EXECUTE ON PROCEDURE P TO ROLE OLD */\r\n"
            "REVOKE EXECUTE ON PROCEDURE P FROM ROLE OLD;\r\n\r\n"
            "/* Create(Add) Grant */\r\n"
            "GRANT ALL ON T TO ROLE CLERK;\r\n\r\n"
            "\r\n"
            "/* Dropping roles */\r\n"
            "DROP ROLE OLD;\r\n\r\n"
            "\r\n");
  // Index 1 is the second entry: creating CLERK is the first step, the revoke follows it.
  EXPECT_EQ(Captions()[1], "GRANT EXECUTE ON PROCEDURE P TO ROLE OLD: drop");
}

TEST_F(RolesGrants, MSSQLCreatesUsersWithTheirLoginsAndDropsOnlyUsers) {
  Wire(dbMSSQL);
  // From the test above, the built-in user has no drop text on SQL Server 2005, which is why GUEST
  // is absent from the dropped users here.
  Tg().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
  Principal(M(), "CLERK", TUserType::usrRol);
  Principal(M(), "APP", TUserType::usrLgn);
  // BOB differs from his login APP, so his creation takes two steps: the login, then database
  // access that maps APP to the name BOB.
  Principal(M(), "BOB", TUserType::usrUsr, "APP");
  Principal(Tg(), "OLDROLE", TUserType::usrRol);
  Principal(Tg(), "OLDLOGIN", TUserType::usrLgn);
  Principal(Tg(), "OLDUSER", TUserType::usrUsr);
  Principal(Tg(), "GUEST", TUserType::usrUsr);
  // OLDROLE and OLDLOGIN exist only in the target, yet the script has no statement for either one;
  // of the three OLD names just the user is removed.
  EXPECT_EQ(ComparePasses(),
            "/* Creating roles */\r\n"
            "exec sp_addrole N'CLERK'\r\nGO\r\n\r\n"
            "\r\n"
            "/* Creating logins */\r\n"
            "exec sp_addlogin @loginame = N'APP'\r\nGO\r\n\r\n"
            "\r\n"
            "/* Creating users */\r\n"
            "exec sp_addlogin @loginame = N'APP'\r\nGO\r\n\r\n"
            "exec sp_grantdbaccess @loginame = N'APP', @name_in_db = N'BOB'\r\nGO\r\n\r\n"
            "\r\n"
            "/* Dropping users */\r\n"
            "exec sp_revokedbaccess @name_in_db = N'OLDUSER'\r\nGO\r\n\r\n"
            "\r\n");
}

TEST_F(RolesGrants, SybaseASENeverDropsLoginsOrRoles) {
  Wire(dbSybaseASE);
  // The target alone has a role, a login and a user. Only olduser may appear in the script.
  Principal(Tg(), "oldrole", TUserType::usrRol);
  Principal(Tg(), "oldlogin", TUserType::usrLgn);
  Principal(Tg(), "olduser", TUserType::usrUsr);
  EXPECT_EQ(ComparePasses(),
            "/* Dropping users */\r\n"
            "DROP ROLE olduser\r\ngo\r\n\r\n"
            "\r\n");
}

TEST_F(RolesGrants, GrantKindsOutsideTheCompareSetAreLeftAlone) {
  Wire(dbInterBase);
  // Both sides have an unmatched role grant and, below, an unmatched table grant, so the filter is
  // shown for creating as well as for revoking.
  Grant(M(), {{}, "R", D::dboRole, "NEWU", D::dboUser, 0, {}, TCmpObjType::coRoleGrant});
  Grant(Tg(), {{}, "R", D::dboRole, "OLDU", D::dboUser, 0, {}, TCmpObjType::coRoleGrant});
  Grant(M(), {{gntSelect}, "T", D::dboTable, "NEWU"});
  Grant(Tg(), {{gntSelect}, "T", D::dboTable, "OLDU"});
  // Starts from the full set and removes a single member, so the remaining kinds are still
  // compared and the table grants are still processed.
  TCmpObjSetType compared = TCmpObjSetType::All();
  compared.Erase(TCmpObjType::coRoleGrant);
  cmp.SetCompareObjects(compared);
  EXPECT_EQ(ComparePasses(),
            "/* DROP: -- GRANT SELECT ON T TO OLDU */\r\n"
            "REVOKE SELECT ON T FROM OLDU;\r\n\r\n"
            "/* Create(Add) Grant */\r\n"
            "GRANT SELECT ON T TO NEWU;\r\n\r\n"
            "\r\n");
}

// Records the objects whose descriptions the passes write.
class DescriptionSpy : public TPGSQLExec {
 public:
  // Only records the name, in the order of the calls. The base class is not called, so nothing is
  // carried out for the description.
  void AddDescription(TDbObj* dbObj) override { Described.push_back(dbObj->ObjName()); }
  std::vector<std::string> Described;
};

TEST_F(RolesGrants, DescriptionsOfNewAndChangedRoles) {
  Wire(dbPostgreSQL);
  auto spy = std::make_unique<DescriptionSpy>();
  // Kept for the checks, because the unique_ptr gives up ownership below.
  DescriptionSpy* described = spy.get();
  // The comparison gets the plain pointer before the fixture takes ownership. The address does not
  // change in the move, and the comparison no longer points to the previous exec when the
  // assignment destroys it.
  cmp.SetSQLExec(spy.get());
  exec = std::move(spy);
  Principal(M(), "clerk", TUserType::usrRol)->SetDescription("Counter staff");
  Principal(M(), "boss", TUserType::usrRol)->SetDescription("New text");
  Principal(Tg(), "boss", TUserType::usrRol)->SetDescription("Old text");
  Principal(M(), "same", TUserType::usrRol)->SetDescription("Same");
  Principal(Tg(), "same", TUserType::usrRol)->SetDescription("Same");
  ComparePasses();
  // clerk is new and boss has a different text, so both are reported, the new role first. The role
  // named same has equal texts and is left out.
  EXPECT_EQ(described->Described, (std::vector<std::string>{"clerk", "boss"}));
  described->Described.clear();
  TCmpObjSetType compared = TCmpObjSetType::All();
  // The same models are compared again without descriptions, and now even the new role must not
  // trigger a call.
  compared.Erase(TCmpObjType::coDescription);
  cmp.SetCompareObjects(compared);
  ComparePasses();
  EXPECT_TRUE(described->Described.empty());
}

// Dropping an object revokes its grants: once the object is created again
// the master grants are issued again, although they have counterparts.
TEST_F(RolesGrants, ARecreatedTableGetsItsGrantsAgain) {
  Wire(dbInterBase);
  // Adds table T with one integer column and returns a pointer the model owns. Only the temporary
  // flag varies between the two sides.
  auto addTable = [](TCustomObjs& aModel, bool aTemporary) {
    auto t = std::make_unique<TTblData>(&aModel);
    t->SetObjName("T");
    t->GlobalTemporary = aTemporary;
    // The column points to the table while t still owns it. Moving t into the model later does not
    // move the table itself, so the pointer stays valid.
    auto f = std::make_unique<TFldData>(&aModel, t.get());
    f->SetObjName("ID");
    f->OwnName = "T";
    f->FieldType = TDBFieldType::iftInteger;
    t->Flds.Add("ID", std::move(f));
    return aModel.AddObj(std::move(t));
  };
  addTable(M(), true);
  // The temporary flag differs from the master's, which forces a drop and a create instead of a
  // change in place.
  TTblData* old = addTable(Tg(), false);
  Grant(M(), {{gntSelect}, "T", D::dboTable, "CLERK", D::dboRole});
  // Equal to the master's grant, so with an unchanged table there would be nothing to write for
  // it.
  TGntData* oldGrant = Grant(Tg(), {{gntSelect}, "T", D::dboTable, "CLERK", D::dboRole});
  // Records in the target model that the grant depends on the old table.
  Tg().LinkDepend(oldGrant, old);
  ComparePasses();
  // No revoke is listed: the drop of T already took the grant away. The grant is issued only after
  // the table exists again.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"T: drop", "T: create", "GRANT SELECT ON T TO ROLE CLERK: create"}));
}

TEST_F(RolesGrants, ARecreatedViewGetsItsGrantsAgain) {
  Wire(dbInterBase);
  Add<TViwData>(M(), "V")->SetBody("SELECT 2 FROM RDB$DATABASE");
  // The different body makes the view drop and create, while the grants on both sides stay equal.
  // No dependency is linked by hand here, and the master's grant still has to be issued again.
  Add<TViwData>(Tg(), "V")->SetBody("SELECT 1 FROM RDB$DATABASE");
  Grant(M(), {{TGrantPrivilege::gntSelect}, "V", D::dboView});
  Grant(Tg(), {{TGrantPrivilege::gntSelect}, "V", D::dboView});
  ComparePasses();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"V: drop", "V: create", "GRANT SELECT ON V TO U: create"}));
}

}  // namespace
}  // namespace qor
