// The engine data module: wiring of the components and the handlers of the
// comparer's extract and compare events.
#include "vxQorDataMod.h"

#include <malloc.h>

#include <utility>

#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "access/qorSorvaneExec.h"
#include "extract/qorDialectExtracts.h"
#include "model/dialects/qorDialect.h"
#include "model/runtime/qorArena.h"
#include "model/base/qorUtils.h"
#include "vxConfig.h"
#include "vxDbAliasMngr.h"
#include "vxWrn_Tree.h"
#include "qor_DataProfile.h"

namespace qor {

namespace {

void Log(const std::string& aLine) {
  if (LogNextLineProc) LogNextLineProc(aLine);
}

// An alias keeps its name masks one a line.
std::vector<std::string> SplitMaskLines(const std::string& aText) {
  std::vector<std::string> masks;
  std::size_t start = 0;
  while (start <= aText.size()) {
    std::size_t end = aText.find('\n', start);
    if (end == std::string::npos) end = aText.size();
    std::string mask = Trim(std::string_view(aText).substr(start, end - start));
    if (!mask.empty()) masks.push_back(std::move(mask));
    start = end + 1;
  }
  return masks;
}

}  // namespace

TqorDataMod::TqorDataMod(TSideInputs* aInputs, TEngineViews* aViews, TLoginAsker* aLogin, tqorConfig* aConfig)
    : fInputs(aInputs), fViews(aViews), fLogin(aLogin), fConfig(aConfig) {
  InstallSorvaneSQLExec();
  InstallDialectExtracts();

  QORConnection.Name = "QORConnection";
  Sorvane.Name = "Sorvane";
  DBStructure1.Name = "DBStructure1";
  DBStructure2.Name = "DBStructure2";
  IBScriptExtract.Name = "IBScriptExtract";
  MySQLScriptExtract.Name = "MySQLScriptExtract";
  ASAScriptExtract.Name = "ASAScriptExtract";
  ASEScriptExtract.Name = "ASEScriptExtract";
  DB2ScriptExtract.Name = "DB2ScriptExtract";
  OracleScriptExtract.Name = "OracleScriptExtract";
  MSSQLScriptExtract.Name = "MSSQLScriptExtract";
  PGScriptExtract.Name = "PGScriptExtract";
  IBDBExtract.Name = "IBDBExtract";
  MySQLDBExtract.Name = "MySQLDBExtract";
  OracleDBExtract.Name = "OracleDBExtract";
  PGDBExtract.Name = "PGDBExtract";
  MSSQLDBExtract.Name = "MSSQLDBExtract";
  OLEDBExtract.Name = "OLEDBExtract";
  MSAccessDBExtract.Name = "MSAccessDBExtract";
  ASADBExtract.Name = "ASADBExtract";
  DB2DBExtract.Name = "DB2DBExtract";
  ASEDBExtract.Name = "ASEDBExtract";
  IBSQLExec.Name = "IBSQLExec";
  ASASQLExec.Name = "ASASQLExec";
  MySQLExec.Name = "MySQLExec";
  OracleSQLExec.Name = "OracleSQLExec";
  MSSQLExec.Name = "MSSQLExec";
  PGSQLExec.Name = "PGSQLExec";
  DB2SQLExec.Name = "DB2SQLExec";
  ASESQLExec.Name = "ASESQLExec";

  for (TDBStructure* s : {&DBStructure1, &DBStructure2}) {
    s->MSSQLServerOptions()->SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
    s->PGSQLServerOptions()->SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;
  }
  MSSQLExec.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
  PGSQLExec.PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;

  Sorvane.SetDBStructureMaster(&DBStructure1);
  Sorvane.SetDBStructureTarget(&DBStructure2);
  Sorvane.SetSQLExec(&IBSQLExec);

  auto log = [this](TObject* s, const std::string& l) { SorvaneLogNextLine(s, l); };
  auto error = [this](TObject* s, const std::string& m) { SorvaneErrorMessage(s, m); };
  auto progress = [this](TObject* s, int v, int m) { SorvaneProgressUpdate(s, v, m); };
  auto execProgress = [this](TObject* s, int v, int m) { SQLExecProgressUpdate(s, v, m); };

  Sorvane.OnProgressUpdate = execProgress;
  Sorvane.OnLogNextLine = log;
  Sorvane.OnErrorMessage = error;
  Sorvane.OnBeforeExtract = [this](TObject* s) { SorvaneBeforeExtract(s); };
  Sorvane.OnAfterExtract = [this](TObject* s) { SorvaneAfterExtract(s); };
  Sorvane.OnBeforeExtractTarget = [this](TObject* s) { SorvaneBeforeExtractTarget(s); };
  Sorvane.OnAfterExtractTarget = [this](TObject* s) { SorvaneAfterExtractTarget(s); };
  Sorvane.OnBeforeExtractMaster = [this](TObject* s) { SorvaneBeforeExtractMaster(s); };
  Sorvane.OnPrepareMasterAside = [this](TObject* s) { return SorvanePrepareMasterAside(s); };
  Sorvane.OnBeforeCompare = [this](TObject* s) { SorvaneBeforeCompare(s); };
  Sorvane.OnAfterCompare = [this](TObject* s) { SorvaneAfterCompare(s); };

  QORConnection.OnLogNextLine = log;
  QORConnection.OnErrorMessage = error;
  if (fLogin) {
    QORConnection.OnLoginPrompt = [this](TObject*, const std::string& aDatabase, std::string& aUserName,
                                         std::string& aPassword, std::string& aRoleName) {
      fLogin->AskDatabaseLogin(aDatabase, aUserName, aPassword, aRoleName);
    };
  }

  // Each component is found by the type it serves; the live ones read
  // through the module's connection. MS Access files are read as an OLE DB
  // source of that type (a preset of the OLE DB extractor). A type's live
  // extractor joins when it reads every kind its server keeps: a live side
  // read without its tables would have the update script drop them all.
  for (TCustomScriptExtract* ex : std::initializer_list<TCustomScriptExtract*>{
           &IBScriptExtract, &MySQLScriptExtract, &ASAScriptExtract, &ASEScriptExtract, &OracleScriptExtract,
           &MSSQLScriptExtract, &DB2ScriptExtract, &PGScriptExtract})
    fScriptExtractOf[static_cast<std::size_t>(ex->DatabaseType())] = ex;
  const std::initializer_list<TCustomDBExtract*> servers = {&IBDBExtract,  &MySQLDBExtract, &OracleDBExtract,
                                                           &PGDBExtract,  &MSSQLDBExtract, &ASADBExtract,
                                                           &DB2DBExtract, &ASEDBExtract};
  for (TCustomDBExtract* ex : servers) fDBExtractOf[static_cast<std::size_t>(ex->DatabaseType())] = ex;
  fDBExtractOf[static_cast<std::size_t>(OLEDBExtract.DatabaseType())] = &OLEDBExtract;
  fDBExtractOf[static_cast<std::size_t>(MSAccessDBExtract.OLEDBDatabaseType)] = &MSAccessDBExtract;
  for (TCustomDBExtract* ex : fDBExtractOf)
    if (ex) ex->SetQORConnection(&QORConnection);
  for (TSQLExec* exec : {static_cast<TSQLExec*>(&IBSQLExec), static_cast<TSQLExec*>(&ASASQLExec),
                         static_cast<TSQLExec*>(&MySQLExec), static_cast<TSQLExec*>(&OracleSQLExec),
                         static_cast<TSQLExec*>(&MSSQLExec), static_cast<TSQLExec*>(&PGSQLExec),
                         static_cast<TSQLExec*>(&DB2SQLExec), static_cast<TSQLExec*>(&ASESQLExec)})
    fSQLExecOf[static_cast<std::size_t>(exec->DatabaseType())] = exec;

  // The OLE DB readers are left without the module's handlers.
  std::vector<TCustomExtract*> reporting(fScriptExtractOf.begin(), fScriptExtractOf.end());
  reporting.insert(reporting.end(), servers.begin(), servers.end());
  for (TCustomExtract* ex : reporting) {
    if (!ex) continue;
    ex->SetOnProgressUpdate(progress);
    ex->SetOnLogNextLine(log);
    ex->OnDebugMessage = log;
    ex->SetOnErrorMessage(error);
  }
  for (TSQLExec* exec : fSQLExecOf) {
    if (!exec) continue;
    exec->OnLogNextLine = log;
    exec->OnProgressUpdate = execProgress;
    exec->OnErrorMessage = error;
  }
}

TqorDataMod::~TqorDataMod() {
  JoinHeapTrim();
  // The comparer must not keep pointing at an executor of this module.
  Sorvane.SetSQLExec(nullptr);
}

void TqorDataMod::JoinHeapTrim() {
  if (fHeapTrim.joinable()) fHeapTrim.join();
}

tqorConfig& TqorDataMod::Config() const { return fConfig ? *fConfig : qorConfig(); }

// ---- selectors ---------------------------------------------------------------------------

namespace {

// The entry of a type in a table of the module's components.
template <class T, std::size_t N>
T* EntryOf(const std::array<T*, N>& aTable, TDatabaseType aType) {
  const auto i = static_cast<std::size_t>(aType);
  return i < N ? aTable[i] : nullptr;
}

}  // namespace

TCustomScriptExtract* TqorDataMod::GetScriptExtract(TDatabaseType aType) { return EntryOf(fScriptExtractOf, aType); }

TCustomExtract* TqorDataMod::GetDBExtract(TDatabaseType aType) { return EntryOf(fDBExtractOf, aType); }

TSQLExec* TqorDataMod::GetSQLExec(TDatabaseType aType) { return EntryOf(fSQLExecOf, aType); }

// ---- extraction ------------------------------------------------------------------------------

void TqorDataMod::SorvaneBeforeExtract(TObject*) {
  // A comparison run before in this process left the heaps growing in small
  // steps (see docs/performance.md, "The heap").
  SetHeapGrowthForReading();
  Sorvane.SetShowFullLog(fInputs ? fInputs->FullLog() : true);
}

void TqorDataMod::SorvaneBeforeExtractTarget(TObject*) { SetupSide(true); }

void TqorDataMod::SorvaneBeforeExtractMaster(TObject*) { SetupSide(false); }

void TqorDataMod::SetupSide(bool aTarget) {
  if (aTarget ? (fInputs && fInputs->DBCreateScript()) : (fInputs && fInputs->DropDbObjects())) {
    (aTarget ? Sorvane.AllowExtractTarget : Sorvane.AllowExtractMaster) = false;
    return;
  }
  TCustomExtract* extractor = nullptr;
  const int errorsBefore = fErrorsReported;
  const TSideInput side = fUseProfile || !fInputs ? TSideInput{} : aTarget ? fInputs->TargetSide() : fInputs->MasterSide();
  if (fUseProfile) {
    extractor = SetupSideFromProfile(aTarget);
  } else if (side.Source == TSideSource::ssScript) {
    Log(std::string(aTarget ? "Extracting target metadata from script(s): " : "Extracting master metadata from script(s): ") +
        side.FileName);
    TCustomScriptExtract* script = GetScriptExtract(TypeIndexToDatabaseType(side.TypeIndex));
    if (script) script->SetScriptFileName(side.FileName);
    extractor = script;
  } else if (side.AliasData) {
    extractor = SetupAliasSide(aTarget, *side.AliasData);
  } else {
    // No alias: no extractor, which the comparer reports.
    extractor = nullptr;
  }
  fSideReasonGiven = !extractor && fErrorsReported > errorsBefore;
  if (aTarget)
    Sorvane.SetExtractorTarget(extractor);
  else
    Sorvane.SetExtractorMaster(extractor);
}

TCustomExtract* TqorDataMod::SorvanePrepareMasterAside(TObject*) {
  // As SetupSide(false) will choose.
  fMasterAside.reset();
  fMasterAsideConnection.reset();
  if (fInputs && fInputs->DropDbObjects()) return nullptr;
  const TDatabaseData* profileSide = fUseProfile && fProfileData ? &fProfileData->MasterDB : nullptr;
  TDatabaseType type;
  std::string fileName;
  if (profileSide && profileSide->ExtractFromScript) {
    type = profileSide->DatabaseType();
    fileName = profileSide->ScriptFileName;
  } else if (profileSide) {
    return PrepareLiveMasterAside(*profileSide);
  } else if (!fUseProfile && fInputs && fInputs->MasterSide().Source == TSideSource::ssScript) {
    const TSideInput side = fInputs->MasterSide();
    type = TypeIndexToDatabaseType(side.TypeIndex);
    fileName = side.FileName;
  } else if (!fUseProfile && fInputs && fInputs->MasterSide().AliasData &&
             !fInputs->MasterSide().AliasData->ExtractFromScript) {
    return PrepareLiveMasterAside(*fInputs->MasterSide().AliasData);
  } else {
    return nullptr;
  }
  TCustomScriptExtract* script = GetScriptExtract(type);
  std::unique_ptr<TCustomScriptExtract> aside = script ? std::make_unique<TDialectScriptExtract>(type) : nullptr;
  if (!aside) return nullptr;
  aside->Name = script->Name;
  aside->SetScriptFileName(fileName);
  // Without a profile the masks stay as the module's extractor has them.
  if (profileSide) {
    aside->SetIncludeObjsNames(SplitMaskLines(profileSide->InclObjsNames));
    aside->SetExcludeObjsNames(SplitMaskLines(profileSide->ExclObjsNames));
  } else {
    aside->SetIncludeObjsNames(script->IncludeObjsNames());
    aside->SetExcludeObjsNames(script->ExcludeObjsNames());
  }
  fMasterAside = std::move(aside);
  return fMasterAside.get();
}

TCustomExtract* TqorDataMod::PrepareLiveMasterAside(const TDatabaseData& aSide) {
  const TDatabaseType type = aSide.DatabaseType();
  TCustomExtract* module = GetDBExtract(type);
  const auto newAside = DialectFactories(type).NewAsideDBExtract;
  std::unique_ptr<TCustomDBExtract> aside = newAside ? newAside() : nullptr;
  if (!module || !aside) return nullptr;
  // A prefix of either side names objects of the other in what a side
  // reads: both are read unlinked here.
  if (!aSide.db_prefix.empty() || !DBStructure2.db_prefix().empty()) return nullptr;
  // A login asked for on this thread cannot be: the master is then read
  // after the target, as before.
  if ((aSide.UserName.empty() || aSide.Password.empty()) && fLogin && !fLogin->AsksOnAnyThread()) return nullptr;
  auto connection = std::make_unique<TQORConnection>();
  connection->Name = QORConnection.Name;
  connection->ConnectTimeout = Config().ConnectTimeout;
  try {
    connection->SetConnectionType(DefaultConnectionType(type));
  } catch (const std::exception&) {
    // The kind is missing: SetupSide reports it for the master.
    return nullptr;
  }
  aSide.AssignToConnection(*connection);
  TCustomDBExtract* extractor = aside.get();
  // The connection's lines and errors go where the extractor's go: held
  // back while it reads aside, and handed on as the module connection's.
  connection->OnLogNextLine = [extractor](TObject* s, const std::string& l) {
    if (extractor->OnLogNextLine()) extractor->OnLogNextLine()(s, l);
  };
  connection->OnErrorMessage = [extractor](TObject* s, const std::string& m) {
    if (extractor->OnErrorMessage()) extractor->OnErrorMessage()(s, m);
  };
  if (fLogin) {
    connection->OnLoginPrompt = [this](TObject*, const std::string& aDatabase, std::string& aUserName,
                                       std::string& aPassword, std::string& aRoleName) {
      fLogin->AskDatabaseLogin(aDatabase, aUserName, aPassword, aRoleName);
    };
  }
  aside->Name = module->Name;
  aside->SetQORConnection(connection.get());
  aside->SetIncludeObjsNames(SplitMaskLines(aSide.InclObjsNames));
  aside->SetExcludeObjsNames(SplitMaskLines(aSide.ExclObjsNames));
  fMasterAsideConnection = std::move(connection);
  fMasterAside = std::move(aside);
  return fMasterAside.get();
}

TCustomExtract* TqorDataMod::SetupAliasSide(bool aTarget, const TDatabaseData& aAlias) {
  const TDatabaseType type = aAlias.DatabaseType();
  if (aAlias.ExtractFromScript) {
    // An alias whose source is script files: its scripts are read in the
    // alias's dialect, with its masks, and no database is opened.
    Log(std::string(aTarget ? "Extracting target metadata from script(s): " : "Extracting master metadata from script(s): ") +
        aAlias.ScriptFileName);
    TCustomScriptExtract* script = GetScriptExtract(type);
    if (!script) {
      SorvaneErrorMessage(nullptr, std::string(aTarget ? "Target" : "Master") + " database (alias) " +
                                       QuotedStr(aAlias.DatabaseAlias) + ": no script extractor for its database type.");
      return nullptr;
    }
    script->SetScriptFileName(aAlias.ScriptFileName);
    script->SetIncludeObjsNames(SplitMaskLines(aAlias.InclObjsNames));
    script->SetExcludeObjsNames(SplitMaskLines(aAlias.ExclObjsNames));
    (aTarget ? DBStructure2 : DBStructure1).Setdb_prefix(aAlias.db_prefix);
    return script;
  }
  TCustomExtract* extractor = GetDBExtract(type);
  TDBInfo_Data info;
  info.DbData().Assign(aAlias);
  const std::string line = std::string(aTarget ? "Extracting target database metadata: \"" : "Extracting master database metadata: \"") +
                           info.Db_Caption() + "\".";
  Log(line);
  if (fViews) fViews->AddToLogSum(line);
  if (!SetConnectionTypeOf(type)) return nullptr;
  // The database type too; a missing login is asked for when connecting.
  aAlias.AssignToConnection(QORConnection);
  if (extractor) {
    extractor->SetIncludeObjsNames(SplitMaskLines(aAlias.InclObjsNames));
    extractor->SetExcludeObjsNames(SplitMaskLines(aAlias.ExclObjsNames));
    (aTarget ? DBStructure2 : DBStructure1).Setdb_prefix(aAlias.db_prefix);
  }
  return extractor;
}

bool TqorDataMod::SetConnectionTypeOf(TDatabaseType aType) {
  QORConnection.ConnectTimeout = Config().ConnectTimeout;
  const auto* catalog = dynamic_cast<const TCatalogDBExtract*>(GetDBExtract(aType));
  const bool recorded = catalog && !catalog->ReachableHere();
  if (recorded && !RecordedCatalogKind) {
    SorvaneErrorMessage(nullptr, catalog->NotReachableText());
    return false;
  }
  try {
    QORConnection.SetConnectionType(recorded ? *RecordedCatalogKind : DefaultConnectionType(aType));
    return true;
  } catch (const std::exception& e) {
    // A kind this build has not: the side cannot be read.
    SorvaneErrorMessage(nullptr, e.what());
    return false;
  }
}

TCustomExtract* TqorDataMod::SetupSideFromProfile(bool aTarget) {
  if (!fProfileData) return nullptr;
  const TDatabaseData& p = aTarget ? fProfileData->TargetDB : fProfileData->MasterDB;
  const TDatabaseType type = p.DatabaseType();
  TCustomExtract* extractor = nullptr;
  if (p.ExtractFromScript) {
    TCustomScriptExtract* script = GetScriptExtract(type);
    if (script) script->SetScriptFileName(p.ScriptFileName);
    extractor = script;
    Log(std::string(aTarget ? "Extracting target metadata from script(s): " : "Extracting master metadata from script(s): ") +
        p.ScriptFileName);
  } else {
    extractor = GetDBExtract(type);
    if (!SetConnectionTypeOf(type)) return nullptr;
    p.AssignToConnection(QORConnection);
  }
  if (!extractor) {
    // Reported as an error of the run, so that nothing is compared: the
    // comparer alone would only say that its extractor is not assigned.
    SorvaneErrorMessage(nullptr, std::string(aTarget ? "Target" : "Master") + " database of the profile: no " +
                                     (p.ExtractFromScript ? "script" : "live-database") +
                                     " extractor for its database type.");
    return nullptr;
  }
  extractor->SetIncludeObjsNames(SplitMaskLines(p.InclObjsNames));
  extractor->SetExcludeObjsNames(SplitMaskLines(p.ExclObjsNames));
  return extractor;
}

void TqorDataMod::SorvaneAfterExtractTarget(TObject*) {
  // The readers of both sides are done: their freed pages go back to the
  // system beside the comparison (see docs/performance.md, "The heap").
  JoinHeapTrim();
  SetHeapGrowthForComparing();
  fHeapTrim = std::thread([] { ::malloc_trim(0); });
  if (Sorvane.MsgManager()->IsErr() && fViews) fViews->ShowErrors(*Sorvane.MsgManager());
}

void TqorDataMod::SorvaneAfterExtract(TObject*) {
  // What the readers passed over or changed reaches the user: the log, and
  // with it standard error in batch mode and the window's log.
  for (const auto& m : Sorvane.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) Log(ReaderWarningText(*m));
  if (Sorvane.MsgManager()->IsErr()) return;
  TObjs* master = Sorvane.MObjs();
  TObjs* target = Sorvane.TObjs();
  if (Config().ShowMetadata && master && target) {
    // The text is rendered only for views that show it; the log and the
    // progress read the same either way.
    const bool shown = fViews && fViews->ShowsMetadata();
    Log("Extracting metadata: " + master->ConnectionOptions().DatabaseName);
    if (shown) master->ExtractMetadata();
    if (fViews) fViews->StepProgress();
    Log("Extracting metadata: " + target->ConnectionOptions().DatabaseName);
    if (shown) target->ExtractMetadata();
    if (fViews) fViews->StepProgress();
    Log("Showing metadata: " + master->ConnectionOptions().DatabaseName);
    Log("Showing metadata: " + target->ConnectionOptions().DatabaseName);
    if (fViews) {
      if (shown) {
        fViews->ShowMetadata(master->MetaData, target->MetaData);
        // The views keep their own copy: the models need not hold the text
        // through the comparison.
        std::vector<std::string>().swap(master->MetaData);
        std::vector<std::string>().swap(target->MetaData);
      }
      fViews->StepProgress();
      fViews->StepProgress();
    }
  }
  if (fViews) {
    fViews->StepProgress();
    fViews->BuildDataTree(master, target);
  }
  WireExecutor();
  Log("Extraction of metadata is completed.");
}

// ---- comparison --------------------------------------------------------------------------------

void TqorDataMod::SetKeepRenderedScript(bool aKeep) {
  fKeepRenderedScript = aKeep;
  if (!aKeep) fRenderedScript.reset();
}

std::optional<std::vector<std::string>> TqorDataMod::TakeRenderedScript() {
  return std::exchange(fRenderedScript, std::nullopt);
}

void TqorDataMod::SorvaneBeforeCompare(TObject*) {
  fRenderedScript.reset();
  Log("< Comparing databases... >");
  const TObjs* target = Sorvane.TObjs();
  // A target type without an executor leaves the comparer on its own list.
  Sorvane.SetSQLExec(GetSQLExec(target ? target->DatabaseType() : TDatabaseType::dbAbstract));
}

void TqorDataMod::SorvaneAfterCompare(TObject*) {
  JoinHeapTrim();
  TCustomSQLExec* exec = Sorvane.SQLExec();
  const TObjs* target = Sorvane.TObjs();
  const TDatabaseType targetType = target ? target->DatabaseType() : TDatabaseType::dbAbstract;
  Log("Showing Result Script...");
  if (exec && (!fViews || fViews->ShowsUpdateScript())) {
    std::vector<std::string> lines;
    exec->GetScript(lines, true);
    if (fViews) fViews->ShowUpdateScript(lines, targetType);
    if (fKeepRenderedScript) fRenderedScript = std::move(lines);
  }
  if (fViews) {
    fViews->StepProgress();
    fViews->BuildUpdateTree();
  }

  const auto* sqlExec = dynamic_cast<const TSQLExec*>(exec);
  const bool update = exec && exec->IsUpdateScript();
  // The conversion's warnings name no difference: the comparison of a
  // converted master may find none.
  const auto warnings = static_cast<std::size_t>(Sorvane.WrnScript().Count());
  if (!update && warnings > Sorvane.ConversionWarnings().size())
    fOutcomeLine = "Comparer found some differences, that could not be processed automatically.";
  else if (!update)
    fOutcomeLine = "Comparing: No differences encountered...";
  // An InterBase/Firebird update script connects to its database itself
  // (CONNECT), so the line names the database it will change.
  else if (targetType == TDatabaseType::dbInterBase && sqlExec && !sqlExec->ConnectionOptions().DatabaseName.empty())
    fOutcomeLine = "Comparing: Need Update Target-DB (" + sqlExec->ConnectionOptions().DatabaseName + ")";
  else
    fOutcomeLine = "Comparing: Need Update Target-DB...";
  Log(fOutcomeLine);

  if (fViews) fViews->FillWarningsTree(Sorvane);
  WireExecutor();
}

void TqorDataMod::WireExecutor() {
  // The master was read last, so the connection still points at it: the
  // update runs against the target, whose options the comparer copied from
  // the target model after extraction.
  const TObjs* target = Sorvane.TObjs();
  const TDatabaseType targetType = target ? target->DatabaseType() : TDatabaseType::dbAbstract;
  try {
    QORConnection.SetConnectionType(DefaultConnectionType(targetType));
  } catch (const std::exception&) {
    // A type without a connection kind here: nothing can be executed, and
    // the executor says so when asked to run.
  }
  QORConnection.SetDatabaseType(targetType);
  QORConnection.ConnectTimeout = Config().ConnectTimeout;
  if (auto* exec = dynamic_cast<TSQLExec*>(Sorvane.SQLExec())) {
    exec->SetQORConnection(&QORConnection);
    exec->ConnectionOptions().Assign(Sorvane.ConnectionOptions());
    QORConnection.ConnectionOptions().Assign(Sorvane.ConnectionOptions());
  }
}

// ---- log, errors, progress ---------------------------------------------------------------------

void TqorDataMod::SorvaneLogNextLine(TObject*, const std::string& LogLine) {
  Log(LogLine);
  if (fViews) fViews->ProcessMessages();
}

void TqorDataMod::SorvaneErrorMessage(TObject*, const std::string& ErrMsg) {
  // The side's reason was said ("cannot connect on this platform"): the
  // comparer's "property ... not assigned" that follows says nothing more.
  if (fSideReasonGiven && EndsText(" not assigned.", ErrMsg)) {
    fSideReasonGiven = false;
    return;
  }
  ++fErrorsReported;
  Log("Error: " + ErrMsg);
  if (fViews) {
    fViews->AddToLogSum("Error: " + ErrMsg);
    fViews->ProcessMessages();
  }
}

void TqorDataMod::SorvaneProgressUpdate(TObject*, int Value, int MaxValue) {
  if (fViews) fViews->SetProgress(Value, MaxValue);
}

void TqorDataMod::SQLExecProgressUpdate(TObject*, int Value, int MaxValue) {
  if (!fViews) return;
  fViews->SetProgress(Value, MaxValue);
  fViews->SetUpdateProgress(Value, MaxValue);
  fViews->ProcessMessages();
}

}  // namespace qor
