// The Compare command: input checks with their refusal texts, the comparer's
// options, the comparison and the saving of the update script.
#include "vxCompareCmd.h"

#include "model/base/qorCodec.h"
#include "access/qorSQL_Exec.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "qor_CompCfg.h"
#include "qor_DataProfile.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"

namespace qor {

namespace {

void CompareLog(const std::string& aLine) {
  if (LogNextLineProc) LogNextLineProc(aLine);
}

// The text of a script's lines, every line ending with CR LF, the last one
// included.
std::string ScriptText(const std::vector<std::string>& aLines) {
  std::size_t size = 0;
  for (const std::string& line : aLines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : aLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// True when the model holds no object at all.
bool EmptyModel(const TCustomObjs* aObjs) {
  if (!aObjs) return true;
  const TCustomObjs& o = *aObjs;
  for (const TCustomObjs::TObjList* list : std::initializer_list<const TCustomObjs::TObjList*>{
           &o.Sch, &o.Dmn, &o.Udf, &o.Trg, &o.Prc, &o.Tbl, &o.Exc, &o.Gnr, &o.Idx, &o.Viw, &o.Rol,
           &o.Gnt, &o.Ctr, &o.Rul, &o.Def, &o.Pkg, &o.Pbl, &o.Opr, &o.Opc, &o.Cnv, &o.Evt, &o.Clt})
    if (list->Count() > 0) return false;
  return true;
}

// The types a database side can be read from: all but Pervasive SQL.
bool DatabaseSideSupported(int aTypeIndex) { return (aTypeIndex >= 0 && aTypeIndex <= 7) || aTypeIndex == 9 || aTypeIndex == 10; }

// A database side is of its alias's type; the type box holds the type of a
// script side, which choosing an alias never changes.
int SideTypeIndex(const TSideInput& aSide) {
  if (aSide.Source == TSideSource::ssDatabase && aSide.AliasData)
    return DatabaseTypeToTypeIndex(aSide.AliasData->DatabaseType());
  return aSide.TypeIndex;
}

}  // namespace

TCompareCommands::TCompareCommands(TqorDataMod& aDataMod, TSideInputs& aInputs, TCompareWindow& aWindow,
                                   tqorConfig& aConfig)
    : fDataMod(aDataMod), fInputs(aInputs), fWindow(aWindow), fConfig(aConfig) {}

void TCompareCommands::ClearBeforeExtractMetadata() {
  // The stop flag is left as it is: a Terminate pressed since the command
  // started belongs to this run, also between the passes of a batch.
  fWindow.ClearViews();
  if (TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec()) exec->Clear();
  fDataMod.DBStructure1.Clear();
  fDataMod.DBStructure2.Clear();
  fWindow.HideCmpMsg();
  fWindow.HideProfilesCmpMsg();
}

bool TCompareCommands::SetSorvaneOptions() {
  const TSideInput master = fInputs.MasterSide();
  const TSideInput target = fInputs.TargetSide();
  auto refuse = [](const std::string& aText) {
    ShowMsg(aText);
    return false;
  };
  for (const TSideInput* side : {&master, &target})
    if (side->Source == TSideSource::ssDatabase && !DatabaseSideSupported(SideTypeIndex(*side)))
      return refuse(
          "Extracting metadata from database support only for:\r\n"
          "Interbase / SybaseASA / MSSQL / MySQL / Oracle / PostgreSQL / DB2 / SybaseASE /\r\n"
          "MS Access / Custom OLEDB.\r\n"
          "Please use SQL-Script comparison for other database types.");
  if (master.Source == TSideSource::ssDatabase && master.Alias.empty())
    return refuse("Master database alias not defined...");
  if (target.Source == TSideSource::ssDatabase && target.Alias.empty())
    return refuse("Target database alias not defined...");
  if (master.Source == TSideSource::ssScript && !fInputs.DropDbObjects() && master.FileName.empty())
    return refuse("Master database script not defined...");
  if (target.Source == TSideSource::ssScript && !fInputs.DBCreateScript() && target.FileName.empty())
    return refuse("Target database script not defined...");

  TSorvane& sorvane = fDataMod.Sorvane;
  // The InterBase/Firebird options come from the settings; Assign keeps
  // the destination's UseRECONNECT, so it is carried on its own.
  sorvane.IBCompareOptions().Clear();
  sorvane.SetIBCompareOptions(fConfig.IBCompare);
  sorvane.IBCompareOptions().UseRECONNECT = fConfig.IBCompare.UseRECONNECT;
  sorvane.ASACompareOptions().Clear();
  sorvane.ASECompareOptions().Clear();
  sorvane.MSSQLCompareOptions().Clear();
  sorvane.MySQLCompareOptions().Clear();

  fDataMod.DBStructure2.SetDatabaseType(TypeIndexToDatabaseType(SideTypeIndex(target)));
  fDataMod.DBStructure1.SetDatabaseType(TypeIndexToDatabaseType(SideTypeIndex(master)));
  // A database side takes the server version (and for InterBase/Firebird
  // the character set) of its alias.
  for (auto [side, structure] : {std::pair{&master, &fDataMod.DBStructure1}, std::pair{&target, &fDataMod.DBStructure2}})
    if (side->Source == TSideSource::ssDatabase && side->AliasData) {
      side->AliasData->AssignServerOptions(structure->DatabaseType(), *structure->IBServerOptions(),
                                           *structure->ASAServerOptions(), *structure->MySQLServerOptions(),
                                           *structure->MSSQLServerOptions(), *structure->DB2ServerOptions(),
                                           *structure->ASEServerOptions());
      // The live PostgreSQL reader asks the catalog of the alias's version:
      // AssignServerOptions holds no PostgreSQL record, so it is set here.
      if (structure->DatabaseType() == TDatabaseType::dbPostgreSQL)
        structure->PGSQLServerOptions()->SQLServerVersion = side->AliasData->PGVersion();
    }
  // A Firebird target read from a script has no server to tell its version:
  // it is written for Firebird 3.0, whose system tables are read-only, as on
  // every server still in support.
  if (target.Source == TSideSource::ssScript && fDataMod.DBStructure2.DatabaseType() == TDatabaseType::dbInterBase)
    fDataMod.DBStructure2.IBServerOptions()->SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  if (fInputs.DropDbObjects()) {
    TDBStructure& m = fDataMod.DBStructure1;
    const TDBStructure& t = fDataMod.DBStructure2;
    m.SetDatabaseType(t.DatabaseType());
    m.IBServerOptions()->SQLServerVersion = t.IBServerOptions()->SQLServerVersion;
    m.MySQLServerOptions()->SQLServerVersion = t.MySQLServerOptions()->SQLServerVersion;
    m.MSSQLServerOptions()->SQLServerVersion = t.MSSQLServerOptions()->SQLServerVersion;
    m.OracleServerOptions()->SQLServerVersion = t.OracleServerOptions()->SQLServerVersion;
    m.ASAServerOptions()->SQLServerVersion = t.ASAServerOptions()->SQLServerVersion;
    m.ASEServerOptions()->SQLServerVersion = t.ASEServerOptions()->SQLServerVersion;
    m.PGSQLServerOptions()->SQLServerVersion = t.PGSQLServerOptions()->SQLServerVersion;
    m.DB2ServerOptions()->SQLServerVersion = t.DB2ServerOptions()->SQLServerVersion;
  }
  sorvane.SetCompareObjects(TCmpObjSetType::All());
  return true;
}

bool TCompareCommands::CompareDataBases() {
  fRefused = false;
  ClearBeforeExtractMetadata();
  if (!SetSorvaneOptions()) return false;
  fWindow.AddToLogSum("Comparing started.");
  // The comparer's result counts as well: a side without an extractor is
  // reported without a message in its list, and must not pass for success.
  const bool ran = fDataMod.Sorvane.ExtractAndCompareDatabases();
  fWindow.AddToLogSum("Comparing finished.");
  if (TerminateFlag) return false;
  if (fDataMod.Sorvane.MsgManager()->IsErr()) {
    fWindow.ShowCmpMsg(*fDataMod.Sorvane.MsgManager());
    return false;
  }
  // An empty side is most often a wrong or empty file (a failed dump leaves
  // one): against an empty master the update script would drop every
  // object of the target, with its rows, so that comparison is refused; an
  // empty target is only warned about, as is a master as empty as it. The
  // drop-objects tool asks for that very script: its master is empty on purpose.
  const bool emptyMaster = ran && !fInputs.DropDbObjects() && EmptyModel(fDataMod.DBStructure1.Objs());
  if (emptyMaster && !EmptyModel(fDataMod.DBStructure2.Objs())) {
    CompareLog("Error: the master holds no objects, but the target does: the comparison is refused, since its "
               "update script would drop every object of the target (is the master an empty or failed dump?).");
    fRefused = true;
    return false;
  }
  if (emptyMaster)
    CompareLog("Warning: the master holds no objects: the update script drops every object of the target.");
  if (ran && EmptyModel(fDataMod.DBStructure2.Objs()))
    CompareLog("Warning: the target holds no objects: the update script creates every object of the master.");
  if (const TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec(); ran && exec) {
    fDataLossStatements += exec->DataLosses().size();
    fRowRiskStatements += exec->RowRisks().size();
    fRightsLossStatements += exec->RightsLosses().size();
  }
  return ran;
}

bool TCompareCommands::CmdCompareExecute() {
  // Whoever starts the command gives it an unstopped run, before the
  // comparison's thread begins: a clear here would lose a Terminate pressed
  // meanwhile.
  fWindow.SaveMainSettings();
  fDataLossStatements = 0;
  fRowRiskStatements = 0;
  fRightsLossStatements = 0;
  bool result = false;
  // The script the comparison renders for the views is the one saved: it is
  // kept for the save rather than rendered again.
  struct TKeepScript {
    TqorDataMod& DataMod;
    ~TKeepScript() { DataMod.SetKeepRenderedScript(false); }
  } keep{fDataMod};
  fDataMod.SetKeepRenderedScript(true);
  if (!CompareDataBases()) {
    CompareLog("!!! < Comparing finished Abnormally... >");
  } else if (!TerminateFlag) {
    // Unless the views showed it, the script is rendered as it is saved, and
    // its statements record their lines as they would have for the views.
    result = SaveUpdateScript(fDataMod.TakeRenderedScript(), true);
    if (!result)
      CompareLog("!!! < Comparing finished Abnormally... >");
    else if (!TerminateFlag)
      CompareLog("< Comparing finished! >");
  }
  TerminateFlag = false;
  return result;
}

bool TCompareCommands::CmdUpdScriptSaveExecute() { return SaveUpdateScript(std::nullopt); }

bool TCompareCommands::SaveUpdateScript(std::optional<std::vector<std::string>> aRendered, bool aRenumber) {
  const std::string fileName = fWindow.ResultFileName();
  if (fileName.empty()) {
    ShowMsg("Update-script: File name is empty...");
    return false;
  }
  TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec();
  if (!exec) return false;
  if (!aRendered) {
    exec->SetEncode(fConfig.Encode());
    // Written as UTF-8 the script goes out a piece at a time as it is made:
    // held whole as lines, as text and as encoded bytes, it took several
    // times its size on top of the statements.
    auto* sqlExec = dynamic_cast<TSQLExec*>(exec);
    if (sqlExec && (exec->Encode() == TqorEncode::encDefault || exec->Encode() == TqorEncode::encUTF8)) {
      if (!WriteScriptFileAsMade(fileName, *sqlExec, aRenumber)) return false;
      CompareLog("Update-script saved to: " + fileName);
      return true;
    }
    aRendered.emplace();
    exec->GetScript(*aRendered, aRenumber);
  }
  std::string text = ScriptText(*aRendered);
  // The lines go before the text is encoded.
  aRendered.reset();
  if (!WriteScriptFile(fileName, text)) return false;
  CompareLog("Update-script saved to: " + fileName);
  return true;
}

bool TCompareCommands::WriteScriptFileAsMade(const std::string& aFileName, TSQLExec& aExec, bool aRenumber) {
  // Pieces of about this size go to the file.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string error;
  const bool ok = WriteFileAtomicBy(
      aFileName,
      [&](const TBytesWriter& aWrite) {
        std::string piece;
        piece.reserve(kPiece + 4096);
        if (aExec.Encode() == TqorEncode::encUTF8) piece = "\xEF\xBB\xBF";
        bool written = true;
        TScriptLines lines([&](std::string_view aLine) {
          piece += aLine;
          piece += "\r\n";
          if (piece.size() < kPiece || !written) return;
          written = aWrite(piece);
          piece.clear();
        });
        aExec.WriteScript(lines, aRenumber);
        return written && aWrite(piece);
      },
      &error);
  if (!ok) CompareLog(error.empty() ? "Cannot write " + aFileName : error);
  return ok;
}

bool TCompareCommands::WriteScriptFile(const std::string& aFileName, const std::string& aText) {
  TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec();
  if (!exec) return false;
  exec->SetEncode(fConfig.Encode());
  std::string error;
  if (!WriteFileAtomic(aFileName, EncodeText(aText, exec->Encode()), &error)) {
    CompareLog(error.empty() ? "Cannot write " + aFileName : error);
    return false;
  }
  return true;
}

bool TCompareCommands::RecordExecutedScript(int aPass) {
  TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec();
  if (!exec) return true;  // nothing is executed: UpdateDataBase says why
  std::vector<std::string> lines;
  exec->GetScript(lines, false);
  if (aPass > 1) fRecorded += "\r\n/* Compare & Update, pass " + std::to_string(aPass) + " */\r\n\r\n";
  fRecorded += ScriptText(lines);
  if (!WriteScriptFile(fRecordFile, fRecorded)) {
    CompareLog("Error: The script to execute could not be recorded in " + fRecordFile + "; it is not executed.");
    return false;
  }
  CompareLog("Executed script recorded in: " + fRecordFile);
  return true;
}

// ---- Execute, Break on error, Compare & Update --------------------------------------------------

bool TCompareCommands::UpdateDataBase() {
  if (TerminateFlag) return false;
  fWindow.AddToLogSum("Running Result Script...");
  TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec();
  if (!exec) {
    // A target type without an executor (MS Access, custom OLE DB).
    CompareLog("Error: The update script cannot be executed against a database of this type.");
    return false;
  }
  exec->SetBreakOnError(fBreakOnError);
  const bool result = exec->ExecuteScript();
  fWindow.AddErrorWarnings(*exec);
  return result;
}

bool TCompareCommands::CmdExecuteScriptExecute() {
  // The run's stop is fresh when the command starts (whoever starts it makes
  // it so): a clear here would lose a Terminate pressed meanwhile.
  const bool result = UpdateDataBase();
  TerminateFlag = false;
  return result;
}

void TCompareCommands::CmdBreakOnErrorExecute(bool aChecked) {
  fBreakOnError = aChecked;
  if (TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec()) exec->SetBreakOnError(aChecked);
}

bool TCompareCommands::NothingLeft(const std::function<bool()>& aCompare) {
  // The script of this comparison is not executed: its statements are no
  // part of the run's counts.
  const std::size_t losses = fDataLossStatements, risks = fRowRiskStatements;
  const bool compared = aCompare();
  fDataLossStatements = losses;
  fRowRiskStatements = risks;
  if (!compared || TerminateFlag) return false;
  const TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec();
  if (!exec || !exec->IsUpdateScript()) return true;
  // The statements still to run name what differs.
  constexpr int kNamed = 20;
  std::string left;
  int named = 0, statements = 0;
  for (int i = 0; i < exec->StatementsCount(); ++i) {
    const TStatement* st = exec->GetStatement(i);
    if (st->Typ == TStatType::stComment || st->Typ == TStatType::stSet || st->Typ == TStatType::stConnect ||
        (st->ObjType == TDbObject::dboUnknown && st->Operation == TDbOperation::odbUnknown))
      continue;
    ++statements;
    if (named++ < kNamed) left += "\n  " + st->Caption();
  }
  if (statements > kNamed) left += "\n  ... and " + std::to_string(statements - kNamed) + " more";
  const std::string text = "The target still differs from the master after " + std::to_string(fPassCount) +
                           (fPassCount == 1 ? " pass" : " passes") + " of Compare & Update: " +
                           std::to_string(statements) + (statements == 1 ? " statement" : " statements") +
                           " left to run" + left;
  CompareLog("Error: " + text);
  TMsgManager& messages = *fDataMod.Sorvane.MsgManager();
  messages.AddMsg(text, TMsgType::mt_Err);
  fWindow.ShowCmpMsg(messages);
  return false;
}

bool TCompareCommands::CompareUpdatePasses(const std::function<bool()>& aCompare) {
  fPassCount = 0;
  fRecorded.clear();
  bool ok = true;
  // The last pass executed its script without a failure: whether the
  // target now matches is found by one more comparison.
  bool updated = false;
  for (int pass = 0; pass < fConfig.RepeatCmpUpdCount; ++pass) {
    ++fPassCount;
    updated = false;
    // A comparison that failed or was stopped leaves nothing to execute: an
    // update script is never made from a partial model.
    if (!aCompare() || TerminateFlag) {
      ok = false;
      break;
    }
    // This pass found nothing to update: the target matches, and a script
    // of its head alone (SET, USE) is not run.
    if (const TCustomSQLExec* found = fDataMod.Sorvane.SQLExec(); !found || !found->IsUpdateScript()) break;
    fScriptMade = true;
    if (!fRecordFile.empty() && !RecordExecutedScript(fPassCount)) {
      ok = false;
      break;
    }
    if (!UpdateDataBase()) {
      ok = false;
      // A server that went away would only fail the next pass's reading.
      const TCustomSQLExec* exec = fDataMod.Sorvane.SQLExec();
      if (fBreakOnError || (exec && exec->ConnectionLost())) break;
    } else {
      updated = true;
    }
    if (TerminateFlag || !fConfig.RepeatCompareUpdate) break;
  }
  if (ok && updated && !TerminateFlag && !NothingLeft(aCompare)) ok = false;
  return ok && !TerminateFlag;
}

bool TCompareCommands::CmdCompareUpdateExecute() {
  if (fBatchRunning.exchange(true)) return false;
  std::vector<std::string> targets = fWindow.CheckedAliases();
  if (targets.empty()) {
    const std::string chosen = fWindow.TargetAliasCaption();
    if (chosen.empty()) {
      fBatchRunning = false;
      return false;
    }
    fWindow.SetAliasChecked(chosen, true);
    targets.push_back(chosen);
  }
  fDataLossStatements = 0;
  fRowRiskStatements = 0;
  fRightsLossStatements = 0;
  fScriptMade = false;
  fWindow.AddToLogSum("## Batch Compare/Update started.");
  bool ok = true;
  for (const std::string& caption : targets) {
    if (!fWindow.FocusTargetAlias(caption))
      ok = false;  // no pass runs for an alias the target selector lacks
    else if (!CompareUpdatePasses([this] { return CompareDataBases(); }))
      ok = false;
    // A stopped batch leaves the alias ticked, for the next run.
    if (TerminateFlag) break;
    fWindow.SetAliasChecked(caption, false);
  }
  if (TerminateFlag) {
    CompareLog("Abort Batch Compare/Update process...");
    fWindow.AddToLogSum("## Abort Batch Compare/Update process...");
    ok = false;
  }
  fWindow.AddToLogSum("## Batch Compare/Update finisted.");
  fBatchRunning = false;
  TerminateFlag = false;
  return ok;
}

// ---- profiles ------------------------------------------------------------------------------

bool TCompareCommands::SetSorvaneProfileOptions(TProfileData* aProfile) {
  TSorvane& sorvane = fDataMod.Sorvane;
  sorvane.IBCompareOptions().Clear();
  sorvane.ASACompareOptions().Clear();
  sorvane.ASECompareOptions().Clear();
  sorvane.MSSQLCompareOptions().Clear();
  sorvane.MySQLCompareOptions().Clear();
  sorvane.OracleCompareOptions().Clear();
  sorvane.DB2CompareOptions().Clear();
  sorvane.PGSQLCompareOptions().Clear();
  fDataMod.fProfileData = aProfile;
  if (!aProfile) return false;
  fDataMod.fUseProfile = true;
  // A script side's dialect is the description's type as well.
  for (auto [d, structure] : {std::pair{&aProfile->TargetDB, &fDataMod.DBStructure2},
                              std::pair{&aProfile->MasterDB, &fDataMod.DBStructure1}}) {
    structure->SetDatabaseType(d->DatabaseType());
    structure->IBServerOptions()->SetDBCharSet(d->DbCharSet);
    structure->IBServerOptions()->SQLServerVersion = d->IBVersion();
    structure->MSSQLServerOptions()->SQLServerVersion = d->MSSQLVersion();
    structure->OracleServerOptions()->SQLServerVersion = d->OracleVersion();
    structure->ASAServerOptions()->SQLServerVersion = d->ASAVersion();
    structure->ASEServerOptions()->SQLServerVersion = d->ASEVersion();
    structure->MySQLServerOptions()->SQLServerVersion = d->MySQLVersion();
    structure->PGSQLServerOptions()->SQLServerVersion = d->PGVersion();
    structure->DB2ServerOptions()->SQLServerVersion = d->DB2Version();
  }
  sorvane.SetASACompareOptions(aProfile->ASACompareOptions());
  sorvane.SetASECompareOptions(aProfile->ASECompareOptions());
  sorvane.SetIBCompareOptions(aProfile->IBCompareOptions());
  // Assign leaves UseRECONNECT, which the profile keeps as well.
  sorvane.IBCompareOptions().UseRECONNECT = aProfile->IBCompareOptions().UseRECONNECT;
  sorvane.SetMySQLCompareOptions(aProfile->MySQLCompareOptions());
  sorvane.SetMSSQLCompareOptions(aProfile->MSSQLCompareOptions());
  sorvane.SetOracleCompareOptions(aProfile->OracleCompareOptions());
  sorvane.SetPGSQLCompareOptions(aProfile->PgSQLCompareOptions());
  sorvane.SetDB2CompareOptions(aProfile->DB2CompareOptions());
  sorvane.SetCompareObjects(aProfile->CompareObjects);
  return true;
}

bool TCompareCommands::ProfileExtractMetadata(TProfileData* aProfile) {
  fWindow.SaveMainSettings();
  ClearBeforeExtractMetadata();
  if (!aProfile) return true;
  // Profile mode lasts this one extraction, whatever way it ends.
  struct TProfileMode {
    TqorDataMod& DataMod;
    ~TProfileMode() {
      DataMod.fProfileData = nullptr;
      DataMod.fUseProfile = false;
    }
  } mode{fDataMod};
  try {
    if (!SetSorvaneProfileOptions(aProfile)) return false;
    // A side that could not be read at all (no extractor) counts as a
    // failure too: comparing it would compare an empty model.
    bool result = fDataMod.Sorvane.ExtractDatabases();
    if (result && fDataMod.Sorvane.MObjs() && fDataMod.Sorvane.TObjs())
      Set_CompCfg(*aProfile, *fDataMod.Sorvane.MObjs(), *fDataMod.Sorvane.TObjs());
    if (fDataMod.Sorvane.MsgManager()->IsErr()) {
      fWindow.ShowProfilesCmpMsg(*fDataMod.Sorvane.MsgManager());
      result = false;
    }
    return result;
  } catch (const std::exception& e) {
    CompareLog(e.what());
    return false;
  }
}

bool TCompareCommands::ProfileCompareDatabases(TProfileData* aProfile) {
  if (!ProfileExtractMetadata(aProfile)) return false;
  const bool compared = fDataMod.Sorvane.CompareDatabases();
  return compared && !fDataMod.Sorvane.MsgManager()->IsErr();
}

bool TCompareCommands::CmdProfileCompareDatabasesExecute(TProfileData* aProfile) {
  if (!aProfile || aProfile->IsFolder) {
    ShowMsg("Please select Databases-profile. Folder selected...");
    return false;
  }
  const bool result = ProfileCompareDatabases(aProfile);
  TerminateFlag = false;
  return result;
}

bool TCompareCommands::CmdProfileCompareUpdateExecute(TProfileData* aProfile) {
  if (fBatchRunning.exchange(true)) return false;
  fDataLossStatements = 0;
  fRowRiskStatements = 0;
  fRightsLossStatements = 0;
  fWindow.AddToLogSum("## Batch Compare/Update started.");
  bool ok = false;
  if (!aProfile || aProfile->IsFolder)
    ShowMsg("Please select Databases-profile...");
  else
    ok = CompareUpdatePasses([this, aProfile] { return ProfileCompareDatabases(aProfile); });
  fWindow.AddToLogSum("## Batch Compare/Update finisted.");
  fBatchRunning = false;
  TerminateFlag = false;
  return ok;
}

}  // namespace qor
