// Database descriptions and their connection settings, profiles, and the
// profile file: every version's rules, byte-exact saving, damaged and newer
// files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "CfgFixture.h"
#include "qor_DataProfile.h"

using namespace qor;
using namespace cfgfixture;

// ---- descriptions -----------------------------------------------------------

TEST(DatabaseData, ZeroStateAndAccessors) {
  // Every expectation before the first assignment reads the defaults, so a default-constructed
  // description already means a local InterBase 4x connection with Windows authentication on.
  TDatabaseData d;
  EXPECT_EQ(d.DatabaseType(), TDatabaseType::dbInterBase);
  EXPECT_EQ(d.Protocol(), TQORProtocol::ptLocal);
  EXPECT_TRUE(d.WinAuth());
  EXPECT_FALSE(d.IsFolder());
  EXPECT_EQ(d.IBVersion(), TIBSQLServerVersionType::st_InterBase_4x);
  EXPECT_EQ(d.MSSQLVersion(), TMSSQLServerVersionType::st_MSSQL2000);

  // The stored number runs one behind the enumeration: -1 reads as dbAbstract, 12 as
  // dbCustomOLEDB, and dbPostgreSQL is written as 5.
  d.InternalDatabaseType = -1;
  EXPECT_EQ(d.DatabaseType(), TDatabaseType::dbAbstract);
  d.InternalDatabaseType = 12;
  EXPECT_EQ(d.DatabaseType(), TDatabaseType::dbCustomOLEDB);
  d.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  EXPECT_EQ(d.InternalDatabaseType, 5);

  // Reading and writing treat unknown values differently: a stored 7 reads as ptLocal, while the
  // setter below ignores a 9 and keeps the 1 of ptTCP.
  d.InternalProtocol = 7;
  EXPECT_EQ(d.Protocol(), TQORProtocol::ptLocal);
  d.SetProtocol(TQORProtocol::ptSPX);
  EXPECT_EQ(d.InternalProtocol, 3);
  d.SetProtocol(TQORProtocol::ptTCP);
  EXPECT_EQ(d.InternalProtocol, 1);
  d.SetProtocol(static_cast<TQORProtocol>(9));
  EXPECT_EQ(d.InternalProtocol, 1) << "a value outside the enumeration changes nothing";

  // One field serves several servers, and the type that reads it decides the meaning: 0x1206 has
  // the low byte 6, which is st_MSSQL2017 for one accessor and value 6 for the PostgreSQL one.
  d.InternalServerVersion = 0x1206;  // only the low byte counts
  EXPECT_EQ(d.MSSQLVersion(), TMSSQLServerVersionType::st_MSSQL2017);
  EXPECT_EQ(d.PGVersion(), static_cast<TPGSQLServerVersionType>(6));

  // Linked is set differently on both sides to show that Assign leaves the target's own flag
  // alone. The version is copied whole, high byte included.
  TDatabaseData target;
  target.Linked = true;
  d.Linked = false;
  d.DatabaseAlias = "a";
  target.Assign(d);
  EXPECT_TRUE(target.Linked);
  EXPECT_EQ(target.DatabaseAlias, "a");
  EXPECT_EQ(target.InternalServerVersion, 0x1206);
}

namespace {

// The facade's shape as the description sees it: a type and the option
// objects it writes.
struct FakeConnection {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  TConnectionOptions Conn;
  TIBEngineOptions IB;
  TASAServerOptions ASA;
  TMySQLServerOptions MySQL;
  TMSSQLServerOptions MSSQL;
  TDB2ServerOptions DB2;
  TASEServerOptions ASE;
  // Oracle and PG have no accessor like the ones below, so a call for their options on this type
  // would not compile. They are kept so that Servers() can show they stay at their defaults.
  TOracleServerOptions Oracle;
  TPGSQLServerOptions PG;

  void SetDatabaseType(TDatabaseType aType) { Type = aType; }
  TDatabaseType DatabaseType() const { return Type; }
  TConnectionOptions& ConnectionOptions() { return Conn; }
  TIBEngineOptions& IBServerOptions() { return IB; }
  TASAServerOptions& ASAServerOptions() { return ASA; }
  TMySQLServerOptions& MySQLServerOptions() { return MySQL; }
  TMSSQLServerOptions& MSSQLServerOptions() { return MSSQL; }
  TDB2ServerOptions& DB2ServerOptions() { return DB2; }
  TASEServerOptions& ASEServerOptions() { return ASE; }

  // Every server option a description could touch, as one line.
  std::string Servers() const {
    // The versions have different enumeration types, so one generic cast turns each into its
    // number.
    auto n = [](auto v) { return std::to_string(static_cast<int>(v)); };
    return "IB " + IB.DBCharSet() + "/" + n(IB.SQLServerVersion) + " ASA " + n(ASA.SQLServerVersion) + " MySQL " +
           MySQL.CharSet + "/" + n(MySQL.SQLServerVersion) + " MSSQL " + n(MSSQL.SQLServerVersion) + " DB2 " +
           n(DB2.SQLServerVersion) + " ASE " + n(ASE.SQLServerVersion) + " Oracle " + n(Oracle.SQLServerVersion) +
           " PG " + n(PG.SQLServerVersion);
  }
};

}  // namespace

TEST(DatabaseData, AssignToConnectionForEveryDatabaseType) {
  // The rows below keep c_str() pointers into this string, so it must stay alive and unchanged
  // until the loop ends.
  const std::string untouched = FakeConnection().Servers();
  // The rows repeat these defaults for the servers they leave alone. A changed default therefore
  // stops the test here instead of failing in many rows.
  ASSERT_EQ(untouched, "IB /10 ASA 4 MySQL /2 MSSQL 0 DB2 0 ASE 0 Oracle 3 PG 1");
  // A row differs from the defaults in its own server at most. For dbMySQL, "/2" becomes "utf8/1";
  // dbInterBase also takes the character set, but in capitals; the other changed rows take the
  // version only.
  struct Case {
    TDatabaseType type;
    const char* servers;
  } cases[] = {
      {TDatabaseType::dbAbstract, untouched.c_str()},
      {TDatabaseType::dbInterBase, "IB UTF8/1 ASA 4 MySQL /2 MSSQL 0 DB2 0 ASE 0 Oracle 3 PG 1"},
      {TDatabaseType::dbSybaseASA, "IB /10 ASA 1 MySQL /2 MSSQL 0 DB2 0 ASE 0 Oracle 3 PG 1"},
      {TDatabaseType::dbMySQL, "IB /10 ASA 4 MySQL utf8/1 MSSQL 0 DB2 0 ASE 0 Oracle 3 PG 1"},
      {TDatabaseType::dbOracle, untouched.c_str()},
      {TDatabaseType::dbMSSQL, "IB /10 ASA 4 MySQL /2 MSSQL 1 DB2 0 ASE 0 Oracle 3 PG 1"},
      {TDatabaseType::dbPostgreSQL, untouched.c_str()},
      {TDatabaseType::dbDB2, "IB /10 ASA 4 MySQL /2 MSSQL 0 DB2 1 ASE 0 Oracle 3 PG 1"},
      {TDatabaseType::dbSybaseASE, "IB /10 ASA 4 MySQL /2 MSSQL 0 DB2 0 ASE 1 Oracle 3 PG 1"},
      {TDatabaseType::dbPervasiveSQL, untouched.c_str()},
      {TDatabaseType::dbMSAccess, untouched.c_str()},
      {TDatabaseType::dbParadox, untouched.c_str()},
      {TDatabaseType::dbDBASE, untouched.c_str()},
      {TDatabaseType::dbCustomOLEDB, untouched.c_str()},
  };
  // A database type added to the enumeration without a row here stops the build.
  static_assert(std::size(cases) == EnumTraits<TDatabaseType>::Count);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TDatabaseData d;
    d.SetDatabaseType(c.type);
    // The low byte 1 differs from the defaults of the servers whose rows change (10, 4, 2 and 0),
    // so a version that was not written shows up.
    d.InternalServerVersion = 0x0501;
    d.DbCharSet = "utf8";
    d.DatabaseName = "/srv/db.fdb";
    d.HostName = "srv";
    d.SetProtocol(TQORProtocol::ptNamedPipe);
    d.Port = 3051;
    d.UserName = "u";
    d.Password = "p";
    d.RoleName = "r";
    d.SetWinAuth(false);
    d.ClientLibrary = "libfbclient.so.2";
    d.ConnectionString = "Provider=X";
    d.InclObjsNames = "A*";
    // A new connection for each row keeps the options written for one type from showing up in the
    // next.
    FakeConnection f;
    d.AssignToConnection(f);
    EXPECT_EQ(f.Type, c.type);
    EXPECT_EQ(f.Servers(), c.servers);
    // Unlike the server options, these general ones are expected to be the same for each type,
    // dbAbstract included.
    const TConnectionOptions& o = f.Conn;
    EXPECT_EQ(o.DatabaseName, "/srv/db.fdb");
    EXPECT_EQ(o.HostName, "srv");
    EXPECT_EQ(o.Protocol, TQORProtocol::ptNamedPipe);
    EXPECT_EQ(o.Port, 3051);
    // Three different letters in a fixed order reveal a missing value as well as two swapped ones.
    // The same credentials must also reach the DB fields checked next.
    EXPECT_EQ(o.UserName + o.Password + o.RoleName, "upr");
    EXPECT_EQ(o.DBUserName + o.DBPassword + o.DBRoleName, "upr");
    EXPECT_FALSE(o.UseWindowsAuthentication);
    EXPECT_EQ(o.ClientLibrary, "libfbclient.so.2");
    EXPECT_EQ(o.ConnectionString, "Provider=X");
  }
}

TEST(DataFolder, FollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // A copy is needed because the setenv calls below may invalidate the pointer getenv returned.
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(GetDataFolder(), "/tmp/xdg-data/Sorvane");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative XDG_DATA_HOME counts as unset, so the result equals the one after unsetenv below.
  EXPECT_EQ(GetDataFolder(), std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/share/Sorvane");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(GetDataFolder(), std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/share/Sorvane");
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (saved) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  // Created after the environment is restored, so the expected path is computed from
  // GetDataFolder() and not written out.
  TProfileManager m;
  EXPECT_EQ(m.FileName(), GetDataFolder() + "/profile.cfg");
}

// ---- profile items ----------------------------------------------------------

TEST(ProfileData, ItemDuplicatesAndOptionRules) {
  TProfileData p;
  auto link = [](TCompCfgType t, TDbObject k, const char* o1, const char* o2, const char* f1) {
    auto i = std::make_unique<TCompCfgItem>();
    i->ItemType = t;
    i->ObjType = k;
    i->Obj1 = o1;
    i->Obj2 = o2;
    i->Fld1 = f1;
    return i;
  };
  EXPECT_EQ(p.AddCompCfgItem(link(TCompCfgType::cfcLinkTable, TDbObject::dboTable, "A", "B", "x")), 0);
  // AddCompCfgItem returns the new item's index, or -1 for a duplicate. This link differs from the
  // first in object kind and field, yet is refused: neither counts for a table link.
  EXPECT_EQ(p.AddCompCfgItem(link(TCompCfgType::cfcLinkTable, TDbObject::dboView, "A", "B", "y")), -1);
  EXPECT_EQ(p.AddCompCfgItem(link(TCompCfgType::cfcLinkTable, TDbObject::dboTable, "a", "B", "x")), 1)
      << "letter case counts";
  // For exclusions the object kind does count: table T and view T are both kept, and only the
  // second view T is refused.
  EXPECT_EQ(p.AddCompCfgItem(link(TCompCfgType::cfcExcludeObject, TDbObject::dboTable, "T", "", "")), 2);
  EXPECT_EQ(p.AddCompCfgItem(link(TCompCfgType::cfcExcludeObject, TDbObject::dboView, "T", "", "")), 3);
  EXPECT_EQ(p.AddCompCfgItem(link(TCompCfgType::cfcExcludeObject, TDbObject::dboView, "T", "", "")), -1);

  auto pump = [](const char* t1, const char* sel) {
    auto i = std::make_unique<TPumpCfgItem>();
    i->Tbl1 = t1;
    i->SelectSql = sel;
    return i;
  };
  EXPECT_EQ(p.AddPumpCfgItem(pump("T", "select 1")), 0);
  EXPECT_EQ(p.AddPumpCfgItem(pump("T", "select 2")), -1) << "the SQL texts are not compared";

  // Disabling indexes also switches on disabling foreign keys, though only the first option is
  // set.
  p.SetOptDisableIndexes(true);
  EXPECT_TRUE(p.optDisableFk());
  p.IBCompareOptions().UseRECONNECT = false;
  p.ProfileName = "x";
  auto v = std::make_unique<TVarData>();
  v->VarName = "b";
  p.AddVar(std::move(v));
  TProfileData copy;
  copy.Assign(p);
  // Indexes 0 to 3 were handed out above, so four items are copied; the refused duplicates left
  // nothing behind.
  EXPECT_EQ(copy.CompCfg.size(), 4u);
  EXPECT_EQ(copy.PumpCfg.size(), 1u);
  EXPECT_EQ(copy.VarList.Count(), 1);
  EXPECT_TRUE(copy.optDisableIndexes());
  EXPECT_FALSE(copy.IBCompareOptions().UseRECONNECT) << "the stored reconnect choice survives a copy";
}
