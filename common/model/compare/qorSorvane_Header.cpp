// The head of the update script: the statements that put the executing
// connection into the target database, character set and dialect (each
// target's in its qorSorvane_Header_<dialect>.cpp), the Sybase ASE
// database options and the InterBase/Firebird database character set.
#include "model/compare/qorSorvane.h"

#include "model/compare/qorSorvane_Header.h"
#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

void TSorvane::AddScriptHeader() {
  TCustomSQLExec* exec = SQLExec();
  const TCustomObjs* target = fDBTarget ? fDBTarget->Objs() : nullptr;
  const TCustomObjs* master = fDBMaster ? fDBMaster->Objs() : nullptr;
  if (!exec || !target || !master) return;
  static constexpr TScriptHead kNoHead{};
  static const TDialectRenders<TScriptHead> kHeads(
      {&kIBScriptHead, &kMySQLScriptHead, &kMSSQLScriptHead, &kASEScriptHead, &kOracleScriptHead}, kNoHead);
  if (const TScriptHead& head = kHeads[target->DatabaseType()]; head.Write) head.Write(*this, *exec, *master, *target);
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
  // The script's own bytes keep their encoding across the new attachment.
  exec->Add("SET NAMES " + IBFileCharSet(exec->Encode()), TStatType::stCharSet);
  exec->AddReConnect();
}

}  // namespace qor
