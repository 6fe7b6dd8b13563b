// The head of the update script: the statements that put the executing
// connection into the target database, character set and dialect.
#include "model/compare/qorSorvane.h"

#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

void HeaderInterBase(TCustomSQLExec& exec, const TCustomObjs& target) {
  const TIBServerOptions& ib = target.IBServerOptions();
  std::string info = ib.DBInfoDef();
  if (!Trim(info).empty()) exec.AddComment(info + "\r\n");
  exec.Add(ib.DBCharSetDef(), TStatType::stSetNames, ib.DBCharSet());
  // Dialect 2 has no statement of its own: SQLDialectDef is empty for it.
  if (ib.SQLDialect == 2 || ib.SQLDialect == 3)
    exec.Add(ib.SQLDialectDef(), TStatType::stSqlDialect, IntToStr(ib.SQLDialect));
  exec.Add(ib.ConnectDatabaseDef(target.ConnectionOptions()), TStatType::stConnect);
  if (!ib.IBCompareOptions().GenerateCOMMIT) exec.Add("SET AUTODDL ON", TStatType::stSet);
}

void HeaderMySQL(TCustomSQLExec& exec, const TCustomObjs& target, const std::string& dbName) {
  const TMySQLServerOptions& my = target.MySQLServerOptions();
  if (!my.CharSet.empty()) exec.Add("SET CHARACTER SET " + my.CharSet, TStatType::stCharSet);
  if (!my.Names.empty()) exec.Add("SET NAMES " + my.Names, TStatType::stSetNames);
  // The mariadb client running the written script reads its literals as our
  // own sessions do, before any of them.
  exec.Add(TMySQLServerOptions::kSessionSqlMode, TStatType::stSet);
  if (!dbName.empty()) exec.Add("USE " + dbName, TStatType::stConnect);
}

void HeaderMSSQL(TSorvane& sorvane, TCustomSQLExec& exec, const TCustomObjs& master, const TCustomObjs& target,
                 const std::string& dbName) {
  const TMSSQLServerOptions& ms = target.MSSQLServerOptions();
  if (!ms.DBCharSet.empty())
    exec.Add(LineComment("Default character set: " + ms.DBCharSet) + "\r\n", TStatType::stComment);
  if (!ms.Collation.empty()) exec.Add(LineComment("Default collation: " + ms.Collation) + "\r\n", TStatType::stComment);
  if (!dbName.empty()) exec.Add("USE " + dbName, TStatType::stConnect);
  // Only switching recursive triggers on is written; a target that has them
  // on while the master has not keeps them.
  if (master.MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled &&
      !ms.MSSQLDatabaseOptions().RecursiveTriggersEnabled)
    exec.Add("ALTER DATABASE " + sorvane.QuoteIdent(dbName) + " SET RECURSIVE_TRIGGERS ON", TStatType::stStatement,
             dbName, TDbObject::dboDatabase, TDbOperation::odbAlter);
}

void HeaderSybaseASE(TSorvane& sorvane, TCustomSQLExec& exec, const TCustomObjs& master,
                     const TCustomObjs& target, const std::string& dbName) {
  const TASEDatabaseOptions& ase = target.ASEServerOptions().ASEDatabaseOptions();
  const std::pair<const char*, const std::string*> lines[] = {
      {"", &ase.ServerVersion},          {"Database: ", &dbName},        {"Size    : ", &ase.Db_Size},
      {"Owner   : ", &ase.DbOwner},      {"Created : ", &ase.DbCreated}, {"Options : ", &ase.DbOptions}};
  for (const auto& [label, value] : lines)
    if (!value->empty()) exec.AddComment(LineComment(label + *value));
  if (!ase.ServerVersion.empty()) exec.AddComment("\r\n");
  if (!dbName.empty()) exec.Add("use " + dbName, TStatType::stConnect);

  const TASEDBOptions& mOpts = master.ASEServerOptions().ASEDatabaseOptions().ASEDBOptions;
  const TASEDBOptions& tOpts = ase.ASEDBOptions;
  if (!sorvane.ASECompareOptions().CompareDBOptions || mOpts == tOpts || dbName.empty()) return;
  for (std::size_t i = 0; i < EnumTraits<TASEDBOption>::Count; ++i) {
    const auto option = static_cast<TASEDBOption>(i);
    if (mOpts.Contains(option) != tOpts.Contains(option)) sorvane.AddASEDBOptions(option, mOpts.Contains(option));
  }
  exec.Add("checkpoint", TStatType::stStatement, dbName, TDbObject::dboDatabase);
}

void HeaderOracle(TCustomSQLExec& exec, const TConnectionOptions& conn) {
  // The password is never written into the script.
  if (!conn.UserName.empty())
    exec.AddComment(LineComment("CONNECT " + conn.UserName + "/*****" + "@" + conn.DatabaseName + ";"));
  if (!conn.DatabaseName.empty() && conn.DatabaseName != conn.HostName)
    exec.Add("ALTER SESSION SET CURRENT_SCHEMA = " + conn.DatabaseName, TStatType::stSet);
}

}  // namespace

void TSorvane::AddScriptHeader() {
  TCustomSQLExec* exec = SQLExec();
  const TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  const TCustomObjs* master = fDBMaster ? fDBMaster->Objs() : nullptr;
  if (!exec || !target || !master) return;
  const std::string& dbName = fConnectionOptions.DatabaseName;
  switch (target->DatabaseType()) {
    case TDatabaseType::dbInterBase: HeaderInterBase(*exec, *target); break;
    case TDatabaseType::dbMySQL: HeaderMySQL(*exec, *target, dbName); break;
    case TDatabaseType::dbMSSQL: HeaderMSSQL(*this, *exec, *master, *target, dbName); break;
    case TDatabaseType::dbSybaseASE: HeaderSybaseASE(*this, *exec, *master, *target, dbName); break;
    case TDatabaseType::dbOracle: HeaderOracle(*exec, fConnectionOptions); break;
    default: break;
  }
}

void TSorvane::AddASEDBOptions(TASEDBOption aOption, bool aOn) {
  TCustomSQLExec* exec = SQLExec();
  if (!exec) return;
  const std::string& dbName = fConnectionOptions.DatabaseName;
  exec->Add("exec master.dbo.sp_dboption " + dbName + ", " + QuotedStr(TASEDatabaseOptions::DBOptionStr(aOption)) +
                ", " + (aOn ? "True" : "False"),
            TStatType::stStatement, dbName, TDbObject::dboDatabase, TDbOperation::odbAlter);
}

void CompareDBCharSet(TSorvane& aSorvane) {
  TCustomSQLExec* exec = aSorvane.SQLExec();
  TCustomDBStructure* ms = aSorvane.DBStructureMaster();
  TCustomDBStructure* ts = aSorvane.DBStructureTarget();
  if (!exec || !ms || !ts || !ms->Objs() || !ts->Objs()) return;
  const TCustomObjs& master = *ms->Objs();
  const TCustomObjs& target = *ts->Objs();
  // A database's character set is changed only on InterBase/Firebird, under
  // its compare option; no other target's script alters it.
  if (target.DatabaseType() != TDatabaseType::dbInterBase || !aSorvane.IBCompareOptions().DbCharsetCompare) return;
  const std::string& charSet = master.IBServerOptions().DBCharSet();
  // A side that does not state its character set (a script without
  // CREATE DATABASE, or an extract that keeps it in a comment) has one the
  // script cannot know: the target is left as it is.
  if (charSet.empty() || target.IBServerOptions().DBCharSet().empty()) return;
  if (SameText(charSet, target.IBServerOptions().DBCharSet())) return;

  const TIBSQLServerVersionType version = target.IBServerOptions().SQLServerVersion;
  // Firebird 3.0 and later keep the system tables read-only.
  const bool readOnlySystemTables =
      version == TIBSQLServerVersionType::st_Firebird_30 || version == TIBSQLServerVersionType::st_Firebird_40;
  if (readOnlySystemTables) {
    exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET " + charSet, TStatType::stStatement);
    exec->AddComment(BlockComment("Database charset: " + charSet) + "\r\n");
  } else {
    exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = " + QuotedStr(charSet), TStatType::stStatement);
  }
  exec->Add("SET NAMES " + charSet, TStatType::stCharSet);
  exec->AddReConnect();
}

}  // namespace qor
