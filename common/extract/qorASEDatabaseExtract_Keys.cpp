// The Sybase ASE extractor's readers of indexes, keys, checks, roles,
// logins, users and privileges.
#include <set>
#include <utility>

#include "extract/qorASEDatabaseExtract.h"
#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// The lines an index, primary key and unique constraint query share: one
// row per index with its first sixteen columns and their order.
std::vector<std::string> ASEIndexLines() {
  std::vector<std::string> lines{"select i.name idx_name, o.name tbl_name, i.status2, i.keys1,"};
  for (int n = 1; n <= 16; ++n) {
    const std::string k = std::to_string(n);
    lines.push_back("c" + k + " = index_col(o.name, i.indid, " + k + "),");
  }
  for (int n = 1; n <= 16; ++n) {
    const std::string k = std::to_string(n);
    lines.push_back("o" + k + " = index_colorder(o.name, i.indid, " + k + "),");
  }
  lines.push_back("i.indid, i.status");
  lines.push_back(" from dbo.sysindexes i");
  lines.push_back("join dbo.sysobjects o on o.id = i.id and (o.type = 'U ')");
  return lines;
}

// The object kind of sysobjects' two-character type, for a grant.
TDbObject ASEGrantObjectType(const std::string& aType, TDbObject aUnknown) {
  if (aType == "P ") return TDbObject::dboProcedure;
  if (aType == "U ") return TDbObject::dboTable;
  if (aType == "V ") return TDbObject::dboView;
  if (aType == "TR") return TDbObject::dboTrigger;
  return aUnknown;
}

}  // namespace

bool TASEDBExtract::PrivilegeOf(int aAction, TGrantPrivilege& aPrivilege) {
  using G = TGrantPrivilege;
  static constexpr std::pair<int, G> kActions[] = {
      {151, G::gntReferences},      {193, G::gntSelect},          {195, G::gntInsert},
      {196, G::gntDelete},          {197, G::gntUpdate},          {198, G::gntCreateTable},
      {203, G::gntCreateDatabase},  {207, G::gntCreateView},      {222, G::gntCreateProcedure},
      {224, G::gntExecute},         {228, G::gntDumpDatabase},    {233, G::gntCreateDefault},
      {235, G::gntDumpTransaction}, {236, G::gntCreateRule},      {282, G::gntDeleteStatistics},
      {320, G::gntTruncateTable},   {326, G::gntUpdateStatistics},
  };
  for (const auto& [code, privilege] : kActions)
    if (code == aAction) {
      aPrivilege = privilege;
      return true;
    }
  return false;
}

void TASEDBExtract::ReadKeyColumns(TQORQuery& aQuery, TOwnedNamedList<TFldData>& aFlds) {
  TCustomObjs* model = Model();
  for (int n = 1; n <= 16; ++n) {
    const std::string k = std::to_string(n);
    std::string name = Str(aQuery, "C" + k);
    if (name.empty()) continue;
    name = NameCase(name);
    auto fld = std::make_unique<TFldData>(model, nullptr);
    fld->SetObjName(name);
    if (Str(aQuery, "O" + k) == "DESC") fld->IndexSortType = 2;
    aFlds.Add(name, std::move(fld));
  }
}

void TASEDBExtract::ExtractIndexes() {
  DoLogNextLine("Extracting indexes...");
  std::vector<std::string> lines = ASEIndexLines();
  lines.push_back("where i.indid > 0 and i.indid < 255 and ((i.status2 & 0x03) = 0)");
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto idx = std::make_unique<TIdxData>(Model());
    idx->SetObjName(NameCase(Str(q, "IDX_NAME")));
    idx->TblName = NameCase(Str(q, "TBL_NAME"));
    idx->Clustered = Int(q, "INDID") == 1;
    idx->Unique = (Int(q, "STATUS") & 0x2) != 0;
    ReadKeyColumns(q, idx->Flds);
    const std::string name = idx->ObjName();
    FileObj(std::move(idx), name);
  }
  CloseQuery();
}

void TASEDBExtract::ExtractKeys(TConstraintType aType) {
  const bool primary = aType == TConstraintType::ctPKey;
  DoLogNextLine(primary ? "Extracting primary keys..." : "Extracting unique constraints...");
  std::vector<std::string> lines = ASEIndexLines();
  lines.push_back("where i.indid > 0 and i.indid < 255");
  lines.push_back(primary ? "and (i.status2 & 0x2 = 0x02) and i.status & 2048 = 2048"
                          : "and (i.status2 & 0x2 = 0x02) and i.status & 2048 = 0");
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(aType);
    ctr->SetObjName(NameCase(Str(q, "IDX_NAME")));
    ctr->SetTblName(NameCase(Str(q, "TBL_NAME")));
    ctr->Clustered = Int(q, "INDID") == 1;
    ReadKeyColumns(q, ctr->Flds);
    ctr->ASECheckSysName();
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

void TASEDBExtract::ExtractForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  std::vector<std::string> lines{"select id = r.constrid, r.indexid, fkname = o1.name,",
                                 "tblname = t1.name, reftblname = t2.name,"};
  for (int n = 1; n <= 16; ++n) {
    const std::string k = std::to_string(n);
    lines.push_back("f" + k + " = col_name(r.tableid, r.fokey" + k + "),");
  }
  for (int n = 1; n <= 16; ++n) {
    const std::string k = std::to_string(n);
    lines.push_back("r" + k + " = col_name(r.reftabid, r.refkey" + k + ")" + (n < 16 ? "," : ""));
  }
  for (const char* line : {"from sysreferences r", "join sysobjects o1 on o1.id = r.constrid",
                           "join sysobjects t1 on t1.id = r.tableid and t1.type = 'U ' ",
                           "join sysobjects t2 on t2.id = r.reftabid"})
    lines.push_back(line);
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctFKey);
    const std::int32_t id = Int(q, "ID");
    ctr->SetObjName(NameCase(Str(q, "FKNAME")));
    ctr->SetTblName(NameCase(Str(q, "TBLNAME")));
    ctr->SetRefTblName(NameCase(Str(q, "REFTBLNAME")));
    for (int n = 1; n <= 16; ++n) {
      const std::string k = std::to_string(n);
      if (std::string f = Str(q, "F" + k); !f.empty()) ctr->Flds.Add(NameCase(f), nullptr);
      if (std::string r = Str(q, "R" + k); !r.empty()) ctr->RefFlds.Add(NameCase(r), nullptr);
    }
    ctr->ASECheckSysName();
    const std::string def = ctr->Def();
    FileWithID(std::move(ctr), id, &def);
  }
  CloseQuery();
}

void TASEDBExtract::ExtractChecks() {
  DoLogNextLine("Extracting check constraints...");
  TQORQuery& q = OpenLines({"select o.id, cname = o.name, tname = t.name, cc.text", "from sysobjects o",
                            "join sysconstraints c on c.constrid = o.id", "join sysobjects t on t.id = c.tableid",
                            "join syscomments cc on cc.id = o.id",
                            "where o.type = 'R ' and t.type = 'U ' and ((c.status & 0x80) <> 0)"});
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctCheck);
    const std::int32_t id = Int(q, "ID");
    ctr->SetObjName(NameCase(Str(q, "CNAME")));
    ctr->SetTblName(NameCase(Str(q, "TNAME")));
    ctr->SetText(Str(q, "TEXT"));
    ctr->ASECheckSysName();
    const std::string def = ctr->Def();
    FileWithID(std::move(ctr), id, &def);
  }
  CloseQuery();
}

// ---- roles, logins, users ------------------------------------------------------------------------

void TASEDBExtract::ExtractRoles() {
  DoLogNextLine("Extracting roles...");
  TCustomObjs* model = Model();
  TQORQuery& q = OpenLines({"select u.name, r.id srid, u.suid, sr.password", "from sysusers u",
                            "join sysroles r on r.lrid = u.uid", "join master.dbo.syssrvroles sr on sr.srid = r.id",
                            "where sr.srid >= 32 and u.uid = u.gid", "union",
                            "select r.name, lr.srid, lr.suid, r.password", "from master.dbo.sysloginroles lr",
                            "join master.dbo.syssrvroles r on r.srid = lr.srid",
                            "join master.dbo.syslogins l on l.suid = lr.suid",
                            "join sysusers u on u.suid = lr.suid", "where lr.srid >= 32"});
  // A role granted to several logins comes once per login: it is one role.
  std::set<std::string> read;
  for (; !q.Eof(); q.Next()) {
    std::string name = NameCase(Str(q, "NAME"));
    if (!read.insert(name).second) continue;
    auto rol = std::make_unique<TRolData>(model);
    rol->UserType = TUserType::usrRol;
    rol->SetObjName(name);
    model->AddObj(std::move(rol));
  }
  CloseQuery();

  DoLogNextLine("Extracting logins/users...");
  TQORQuery& u = OpenLines({"SELECT sl.name lname, su.name uname, sg.name gname",
                            "FROM sysusers su, sysusers sg, master.dbo.syslogins sl",
                            "WHERE su.uid  <= 16383 AND su.uid   > 1",
                            "AND su.suid *= sl.suid AND su.gid  *= sg.uid"});
  std::set<std::string> logins;
  for (; !u.Eof(); u.Next()) {
    const std::string login = NameCase(Str(u, "LNAME"));
    // A user without a login (guest) or a login several users share is no second login.
    if (!login.empty() && logins.insert(login).second) {
      auto lgn = std::make_unique<TRolData>(model);
      lgn->UserType = TUserType::usrLgn;
      lgn->SetObjName(login);
      FileObj(std::move(lgn), login);
    }
    auto usr = std::make_unique<TRolData>(model);
    usr->UserType = TUserType::usrUsr;
    usr->SetObjName(NameCase(Str(u, "UNAME")));
    usr->OwnName = NameCase(Str(u, "GNAME"));
    usr->LoginName = login;
    const std::string name = usr->ObjName();
    FileObj(std::move(usr), name);
  }
  CloseQuery();
}

// ---- privileges ----------------------------------------------------------------------------------

void TASEDBExtract::ExtractGrants() {
  DoLogNextLine("Extracting privileges...");
  TCustomObjs* model = Model();
  const auto file = [this, model](std::unique_ptr<TGntData> aGrant) {
    LogObject(aGrant->Def());
    // A second privilege on the same object for the same grantee joins the first grant.
    model->AddGrant(std::move(aGrant));
    AppProcessMessages();
  };
  TQORQuery& m = OpenLines({"select lr.srid, lr.suid, r.name rname, l.name lname, u.name uname",
                            "from master.dbo.sysloginroles lr", "join master.dbo.syssrvroles r on r.srid = lr.srid",
                            "join master.dbo.syslogins l on l.suid = lr.suid", "join sysusers u on u.suid = lr.suid",
                            "where lr.srid >= 32"});
  for (; !m.Eof(); m.Next()) {
    auto gnt = std::make_unique<TGntData>(model);
    gnt->User = NameCase(Str(m, "UNAME"));
    gnt->GntObjName = NameCase(Str(m, "RNAME"));
    gnt->GntObjType = TDbObject::dboRole;
    gnt->GntUserType = TDbObject::dboUser;
    file(std::move(gnt));
  }
  CloseQuery();

  const auto objectGrants = [&](const std::vector<std::string>& aLines, TDbObject aGrantee) {
    TQORQuery& q = OpenLines(aLines);
    for (; !q.Eof(); q.Next()) {
      const std::string grantee = NameCase(Str(q, "UNAME")), object = NameCase(Str(q, "ONAME"));
      const int action = Int(q, "ACTION");
      // protecttype 0 and 1 grant; 2 revokes what a grant to a group gave.
      // The model holds no revokes: such a row is passed over, never read as
      // the grant it takes away.
      if (Int(q, "PROTECTTYPE") == 2) {
        MsgManager()->AddMsg("Not compared: a revoke of privilege " + std::to_string(action) + " on " + object +
                                 " from " + grantee + " passed over",
                             TMsgType::mt_Wrn);
        continue;
      }
      TGrantPrivilege privilege = TGrantPrivilege::gntSelect;
      if (!PrivilegeOf(action, privilege)) {
        // An action the decoding does not know adds no privilege.
        DoErrorMessage("Unknown privige value on grant decode: " + std::to_string(action));
        continue;
      }
      auto gnt = std::make_unique<TGntData>(model);
      gnt->User = grantee;
      gnt->GntObjName = object;
      gnt->GntObjType = ASEGrantObjectType(Str(q, "OTYPE"), gnt->GntObjType);
      gnt->GntUserType = aGrantee;
      gnt->Privilege.Insert(privilege);
      file(std::move(gnt));
    }
    CloseQuery();
  };
  objectGrants({"select p.id, p.uid, u.gid, r.id srid, p.action, p.protecttype, p.columns, p.grantor,",
                "u.name uname, o.name oname, o.type otype, ug.name ugname", "from sysprotects p",
                "join sysusers u on u.uid = p.uid", "join sysroles r on r.lrid = u.uid and r.id >= 32",
                "left join sysobjects o on o.id = p.id", "left join sysusers ug on ug.uid = p.grantor",
                "where u.uid = u.gid"},
               TDbObject::dboRole);
  objectGrants({"select p.id, p.uid, u.suid, u.name uname, p.action, p.protecttype,",
                "p.grantor, ug.name ugname, o.name oname, o.type otype", "from dbo.sysprotects p",
                "join dbo.sysusers u on u.uid = p.uid", "join master.dbo.syslogins sl on sl.suid = u.suid",
                "left join dbo.sysusers ug on ug.uid = p.grantor", "left join dbo.sysobjects o on o.id = p.id",
                "where u.uid > 1 and u.uid <= 16383"},
               TDbObject::dboUser);
  model->SortGrants();
}

}  // namespace qor
