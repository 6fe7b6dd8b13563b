// The comparison itself: preparing models and statement list, then the
// compare passes of every object kind in their one fixed order.
#include <exception>
#include <optional>
#include <utility>

#include "model/compare/qorComparePasses.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "model/dialects/qorResWords.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Viw_Grants.h"

namespace qor {

namespace {

using enum TCmpObjType;
using enum TDatabaseType;

// One row of the sequence: the pass, the guard under which it runs, and
// whether an exception it raises is only reported (the script goes on).
struct TPassRow {
  const char* Name;
  // At least one of these kinds must be compared (empty: no kind guard).
  TCmpObjSetType AnyOf;
  // Every one of these kinds must be compared as well.
  TCmpObjSetType AllOf;
  // The target must be of one of these types (empty: any type).
  TDatabaseSetType Targets;
  void (*Run)(TSorvane&);
  bool ReportAndGoOn = false;
};

const TCmpObjSetType kAlways{};
const TDatabaseSetType kAnyTarget{};
const TCmpObjSetType kConstraintKinds{coPrimaryKey, coForeignKey, coUnique, coCheck};
const TCmpObjSetType kGrantKinds{coGrant, coRoleGrant, coUserGrant};
const TConstraintTypeSet kAllButDefault{TConstraintType::ctPKey,    TConstraintType::ctUnique,
                                        TConstraintType::ctFKey,    TConstraintType::ctCheck,
                                        TConstraintType::ctKey,     TConstraintType::ctNotNull,
                                        TConstraintType::ctReferences};
const TConstraintTypeSet kDefaultOnly{TConstraintType::ctDefault};

TCmpObjSetType Kind(TCmpObjType aKind) { return TCmpObjSetType{aKind}; }
TDatabaseSetType Target(TDatabaseType aType) { return TDatabaseSetType{aType}; }
// Default objects and the bindings of rules and defaults to columns and
// user types: both Transact-SQL servers have them.
const TDatabaseSetType kTransactSQL{dbMSSQL, dbSybaseASE};

// The passes that take the models rather than the comparer.
template <void (*Pass)(TObjs&, TObjs&, TCustomSQLExec&, TCmpObjSetType)>
void WithModels(TSorvane& s) {
  Pass(*s.MObjs(), *s.TObjs(), *s.SQLExec(), s.CompareObjects());
}

void ScriptHeader(TSorvane& s) { s.AddScriptHeader(); }

// Objects others depend on are dropped after their dependants and created
// before them; bodies that use changing objects are emptied first and
// restored last; dialect-only kinds run for their database type alone.
const std::vector<TPassRow>& PassSequence() {
  static const std::vector<TPassRow> rows = {
      {"CompareTables", kAlways, kAlways, kAnyTarget, CompareTables},
      {"AddScriptHeader", kAlways, kAlways, kAnyTarget, ScriptHeader},
      // A new enum label is usable once its transaction has committed.
      {"AddPGEnumLabels", Kind(coDomain), kAlways, Target(dbPostgreSQL), AddPGEnumLabels},
      {"LeavePGViewsOverMatViews", Kind(coView), kAlways, Target(dbPostgreSQL), LeavePGViewsOverMatViews},
      {"CompareDBCharSet", kAlways, kAlways, kAnyTarget, CompareDBCharSet},
      {"CreateCollations", kAlways, kAlways, kAnyTarget, CreateCollations},
      {"AlterCollations", kAlways, kAlways, kAnyTarget, AlterCollations},
      {"CreateSchemas", kAlways, kAlways, kAnyTarget, CreateSchemas},
      {"UpdateSchemaDescriptions", kAlways, kAlways, kAnyTarget, UpdateSchemaDescriptions},
      {"CreateExtensions", kAlways, kAlways, Target(dbPostgreSQL), CreateExtensions},
      {"AlterExtensions", kAlways, kAlways, Target(dbPostgreSQL), AlterExtensions},
      {"CreateConversions", kAlways, kAlways, Target(dbPostgreSQL), CreateConversions},
      {"AlterConversions", kAlways, kAlways, Target(dbPostgreSQL), AlterConversions},
      {"CreateOperators", kAlways, kAlways, Target(dbPostgreSQL), CreateOperators},
      {"AlterOperators", kAlways, kAlways, Target(dbPostgreSQL), AlterOperators},
      {"CreateOperatorClasses", kAlways, kAlways, Target(dbPostgreSQL), CreateOperatorClasses},
      {"AlterOperatorClasses", kAlways, kAlways, Target(dbPostgreSQL), AlterOperatorClasses},
      {"UnbindRulesAndDefaults", kAlways, kAlways, kTransactSQL, UnbindRulesAndDefaults},
      {"CreateRules", kAlways, kAlways, kTransactSQL, CreateRules},
      {"CreateDefaults", kAlways, kAlways, kTransactSQL, CreateDefaults},
      {"AlterRules", kAlways, kAlways, kTransactSQL, AlterRules},
      {"AlterDefaults", kAlways, kAlways, kTransactSQL, AlterDefaults},
      {"DropConstraints", kConstraintKinds, kAlways, kAnyTarget, DropConstraints},
      {"CreateDomains", Kind(coDomain), kAlways, kAnyTarget, CreateDomains},
      {"DeclareUdfs", Kind(coFunction), kAlways, kAnyTarget, WithModels<DeclareUdfs>},
      {"EmptyTriggerBodies", Kind(coTrigger), kAlways, kAnyTarget, WithModels<EmptyTriggerBodies>},
      {"DropProcedures", Kind(coProcedure), kAlways, kAnyTarget, DropProcedures},
      {"DropTriggers", Kind(coTrigger), kAlways, kAnyTarget, WithModels<DropTriggers>},
      {"DropIndexes", Kind(coIndex), kAlways, kAnyTarget, DropIndexes},
      {"DropViews", Kind(coView), kAlways, kAnyTarget, WithModels<DropViews>},
      {"AlterUdfs", Kind(coFunction), kAlways, kAnyTarget, AlterUdfs},
      {"DropExceptions", Kind(coException), kAlways, kAnyTarget, WithModels<DropExceptions>},
      {"DropUdfs", Kind(coFunction), kAlways, kAnyTarget, WithModels<DropUdfs>},
      {"AlterDomains", Kind(coDomain), kAlways, kAnyTarget, AlterDomains},
      // A PostgreSQL table's default may call a new sequence.
      {"CreateGenerators", Kind(coGenerator), kAlways, Target(dbPostgreSQL), CreateGenerators},
      {"CreateTables", Kind(coTable), kAlways, kAnyTarget, CreateTables},
      {"CreateTableFields", Kind(coTable), kAlways, kAnyTarget, CreateTableFields},
      {"AlterTables", Kind(coTable), kAlways, kAnyTarget, AlterTables},
      {"DropTables", Kind(coTable), kAlways, kAnyTarget, DropTables},
      {"BindRulesAndDefaults", kAlways, kAlways, kTransactSQL, BindRulesAndDefaults},
      {"CreateProcedures", Kind(coProcedure), kAlways, kAnyTarget, CreateProcedures},
      {"DropDomains", Kind(coDomain), kAlways, kAnyTarget, DropDomains},
      // Views that cannot be created yet are created by the second run.
      {"CreateViews", Kind(coView), kAlways, kAnyTarget, CreateViews, true},
      {"AlterViews", Kind(coView), kAlways, kAnyTarget, WithModels<AlterViews>},
      {"CreateRules", Kind(coRule), kAlways, kAnyTarget, CreateRules},
      {"CreateIndexes", Kind(coIndex), kAlways, kAnyTarget, CreateIndexes},
      {"AlterIndexes", Kind(coIndex), kAlways, kAnyTarget, AlterIndexes},
      {"CreateGenerators", Kind(coGenerator), kAlways, kAnyTarget, CreateGenerators},
      {"OwnSequences", Kind(coGenerator), kAlways, Target(dbPostgreSQL), OwnSequences},
      {"CreateExceptions", Kind(coException), kAlways, kAnyTarget, WithModels<CreateExceptions>},
      {"AlterExceptions", Kind(coException), kAlways, kAnyTarget, WithModels<AlterExceptions>},
      {"CreateConstraints", kConstraintKinds, kAlways, kAnyTarget,
       [](TSorvane& s) { CreateConstraints(s, kAllButDefault); }},
      {"AlterProcedures", Kind(coProcedure), kAlways, kAnyTarget, AlterProcedures},
      {"CreateConstraints", kConstraintKinds, Kind(coProcedure), kAnyTarget,
       [](TSorvane& s) { CreateConstraints(s, kDefaultOnly); }},
      {"CreateTriggers", Kind(coTrigger), kAlways, kAnyTarget, WithModels<CreateTriggers>},
      {"CreateViews", Kind(coView), kAlways, kAnyTarget, CreateViewsLeft},
      {"AlterTriggers", Kind(coTrigger), kAlways, kAnyTarget, AlterTriggers},
      {"SwitchPGTriggers", Kind(coTrigger), kAlways, Target(dbPostgreSQL), SwitchPGTriggers},
      {"AlterGenerators", Kind(coGenerator), kAlways, kAnyTarget, AlterGenerators},
      {"DropGenerators", Kind(coGenerator), kAlways, kAnyTarget, DropGenerators},
      {"AlterProcedures", Kind(coProcedure), kAlways, kAnyTarget, AlterProcedures},
      {"DropDefaults", kAlways, kAlways, kTransactSQL, DropDefaults},
      {"DropRules", kAlways, kAlways, kTransactSQL, DropRules},
      {"DropPackages", kAlways, kAlways, TDatabaseSetType{dbInterBase, dbOracle}, DropPackages},
      {"AlterPackages", kAlways, kAlways, TDatabaseSetType{dbInterBase, dbOracle}, AlterPackages},
      {"CreatePackages", kAlways, kAlways, TDatabaseSetType{dbInterBase, dbOracle}, CreatePackages},
      {"UpdateFieldPositions", Kind(coTable), kAlways, kAnyTarget, UpdateFieldPositions},
      {"DropPublications", Kind(coTable), kAlways, kAnyTarget, DropPublications},
      {"AlterPublications", Kind(coTable), kAlways, kAnyTarget, AlterPublications},
      {"CreatePublications", Kind(coTable), kAlways, kAnyTarget, CreatePublications},
      {"CreateRoles", Kind(coRole), kAlways, kAnyTarget, CreateRoles},
      {"UpdateRoleDescriptions", Kind(coRole), kAlways, kAnyTarget, UpdateRoleDescriptions},
      {"DropOperatorClasses", kAlways, kAlways, Target(dbPostgreSQL), DropOperatorClasses},
      {"DropOperators", kAlways, kAlways, Target(dbPostgreSQL), DropOperators},
      {"DropConversions", kAlways, kAlways, Target(dbPostgreSQL), DropConversions},
      {"DropExtensions", kAlways, kAlways, Target(dbPostgreSQL), DropExtensions},
      {"AlterRules", kAlways, kAlways, Target(dbPostgreSQL), AlterRules},
      {"DropRules", kAlways, kAlways, Target(dbPostgreSQL), DropRules},
      {"CreateEvents", kAlways, kAlways, kAnyTarget, CreateEvents},
      {"AlterEvents", kAlways, kAlways, kAnyTarget, AlterEvents},
      {"DropEvents", kAlways, kAlways, kAnyTarget, DropEvents},
      {"DropSchemas", kAlways, kAlways, kAnyTarget, DropSchemas},
      {"DropCollations", kAlways, kAlways, kAnyTarget, DropCollations},
      {"GivePGOwners", kAlways, kAlways, Target(dbPostgreSQL), GivePGOwners},
      {"DropGrants", kGrantKinds, kAlways, kAnyTarget, DropGrants},
      {"CreateGrants", kGrantKinds, kAlways, kAnyTarget, CreateGrants},
      {"DropRoles", Kind(coRole), kAlways, kAnyTarget, DropRoles},
      {"EndPGEnumLabels", Kind(coDomain), kAlways, Target(dbPostgreSQL), EndPGEnumLabels},
  };
  return rows;
}

// aChosen is the set as the owner chose it: the kinds that a conversion of
// the master model took out have no passes of their own, but the passes of
// other kinds that are placed after theirs still run.
bool RowRuns(const TPassRow& aRow, TCmpObjSetType aCompared, TCmpObjSetType aChosen, TDatabaseType aTargetType) {
  if (!aRow.AnyOf.Empty() && (aRow.AnyOf * aCompared).Empty()) return false;
  if ((aRow.AllOf * aChosen) != aRow.AllOf) return false;
  if (!aRow.Targets.Empty() && !aRow.Targets.Contains(aTargetType)) return false;
  return true;
}

// Clears the master model's target rendering however the comparison ends.
class TGenTargetDefScope {
 public:
  explicit TGenTargetDefScope(TCustomObjs& aMaster) : fMaster(aMaster) { fMaster.SetGenTargetDef(true); }
  ~TGenTargetDefScope() { fMaster.SetGenTargetDef(false); }
  TGenTargetDefScope(const TGenTargetDefScope&) = delete;
  TGenTargetDefScope& operator=(const TGenTargetDefScope&) = delete;

 private:
  TCustomObjs& fMaster;
};

}  // namespace

void TSorvane::DoBeforeCompare() {
  fWrnScript.Clear();
  // What the conversion of the master model warned about still holds.
  for (const std::string& warning : fConversionWarnings) fWrnScript.Add(warning, nullptr);
  fMsgMngr->Clear();
  for (qor::TObjs* model : {MObjs(), TObjs()}) {
    model->CurrentSchema.clear();
    model->CurrentSchemaPath.clear();
  }
  if (!std::exchange(fPairingStands, false)) PairAndRender();
  Fire(OnBeforeCompare);
}

void TSorvane::PrepareSQLExec() {
  const TSQLExecHooks& hooks = SQLExecHooks();
  if (!SQLExec()) {
    std::unique_ptr<TCustomSQLExec> exec;
    if (hooks.Create) exec = hooks.Create(*this);
    // Without the access library the comparer still collects the script in
    // a plain statement list (no comments, no reconnect statements).
    if (!exec) exec = std::make_unique<TCustomSQLExec>();
    // The handlers are looked up at each call, so later changes to the
    // comparer's handlers reach the list as well.
    exec->OnErrorMessage = [this](TObject* Sender, const std::string& aText) {
      if (OnErrorMessage)
        OnErrorMessage(Sender, aText);
      else
        ShowMsg(aText);
    };
    exec->OnLogNextLine = [this](TObject* Sender, const std::string& aText) {
      if (OnLogNextLine) OnLogNextLine(Sender, aText);
    };
    exec->OnProgressUpdate = [this](TObject* Sender, int Value, int MaxValue) {
      if (OnProgressUpdate) OnProgressUpdate(Sender, Value, MaxValue);
    };
    fInternalSQLExec = std::move(exec);
  }
  TCustomSQLExec& exec = *SQLExec();
  exec.Clear();
  if (hooks.AssignTargetOptions) hooks.AssignTargetOptions(exec, *TObjs());
}

bool TSorvane::CompareDatabases() {
  // The kinds a conversion took out are left out of every comparison of the
  // converted master model, and the owner's set is back when it ends.
  ExcludeNotCarriedKinds();
  struct TRestoreKinds {
    TSorvane& Self;
    ~TRestoreKinds() { Self.RestoreCompareObjects(); }
  } restoreKinds{*this};
  if (!AllowCompare) return false;
  const TScratchScope scratch;
  // A structure without a model of the comparer's kind cannot be compared.
  const std::string who = ClassName() + "(" + Name + "): property ";
  if (!TObjs()) {
    DoErrorMessage(who + "DBStructureTarget not assigned.");
    return false;
  }
  if (!MObjs()) {
    DoErrorMessage(who + "DBStructureMaster not assigned.");
    return false;
  }

  DoBeforeCompare();
  PrepareSQLExec();
  TCustomSQLExec* exec = SQLExec();
  qor::TObjs& master = *MObjs();
  qor::TObjs& target = *TObjs();
  master.IBServerOptions().SetIBCompareOptions(fIBCompareOptions);
  target.IBServerOptions().SetIBCompareOptions(fIBCompareOptions);
  master.SetSQLExec(exec);
  target.SetSQLExec(exec);
  fConnectionOptions.Assign(target.ConnectionOptions());

  TGenTargetDefScope targetRendering(master);
  DoLogNextLine("Comparing databases...");
  if (!RunPasses()) return false;
  // What the script destroys is said, beside the statement that does it:
  // a DBA may run the script unread.
  for (const TCustomSQLExec::TDataLoss& loss : exec->DataLosses()) {
    fWrnScript.Add(loss.What, loss.Statement);
    DoLogNextLine("Warning: " + loss.What);
  }
  for (const TCustomSQLExec::TDataLoss& risk : exec->RowRisks()) {
    fWrnScript.Add(risk.What, risk.Statement);
    DoLogNextLine("Warning: " + risk.What);
  }
  for (const TCustomSQLExec::TDataLoss& taken : exec->RightsLosses()) {
    fWrnScript.Add(taken.What, taken.Statement);
    DoLogNextLine("Warning: " + taken.What);
  }
  Fire(OnAfterCompare);
  return true;
}

bool TSorvane::RunPasses() {
  // The passes' scratch arrays are kept from one pass to the next, and no
  // longer: what follows the passes (the script's text) may need the room.
  struct TFreeScratch {
    ~TFreeScratch() { TScratchScope::FreeKept(); }
  } freeScratch;
  // What CompareTables finds of the columns holds for this run alone.
  struct TForgetAligned {
    TSorvane& Self;
    ~TForgetAligned() { Self.ForgetAlignedColumns(); }
  } forgetAligned{*this};
  ForgetAlignedColumns();
  // What the passes make is noted afresh by each run.
  MObjs()->Made.clear();
  TObjs()->Made.clear();
  // A dropped view finds the master's grants on its name through an index.
  std::optional<TGrantsByNameScope> grantsByName;
  if (MObjs()) grantsByName.emplace(*MObjs());
  const TCmpObjSetType compared = fCompareObjects;
  const TCmpObjSetType chosen = fCompareObjectsBeforeConversion.value_or(fCompareObjects);
  const TDatabaseType targetType = TObjs()->DatabaseType();
  // A name that the target's dialect cannot write safely stops the pass.
  const TStrictNames strict;
  for (const TPassRow& row : PassSequence()) {
    if (!RowRuns(row, compared, chosen, targetType)) continue;
    std::string error;
    try {
      if (OnComparePass) OnComparePass(this, row.Name);
      row.Run(*this);
      continue;
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "Unknown exception";
    }
    if (row.ReportAndGoOn) {
      DoErrorMessage(error);
      continue;
    }
    // Any other failure leaves a script that would look complete but is
    // not: it is recorded as an error and the comparison stops.
    error = std::string(row.Name) + ": " + error;
    fMsgMngr->AddMsg(error, TMsgType::mt_Err);
    DoErrorMessage(error);
    return false;
  }
  return true;
}

}  // namespace qor
