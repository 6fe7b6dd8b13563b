// The "IB/FB services" page's commands: the option dialogs, the backup,
// restore and validation of one alias or of every ticked alias (each task
// on a thread of its own), the tasks' lines in the services log view and
// file, their start and end on the summary log and the status bar.
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "vxSrvThread.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/vxQtText.h"
#include "window/vxSrvOptions.h"

namespace qor {

namespace {

struct TSrvWords {
  const char* Word;   // "Backup": the batch lines and the implemented-only line
  const char* Error;  // the start error's prefix
};

constexpr TSrvWords kSrvWords[] = {{"Backup", "-- Backup error: "},
                                   {"Restore", "-- Restore error: "},
                                   {"Validate", "-- Validation error: "}};

}  // namespace

void TIBDBForm::BuildServices() {
  auto action = [this](const char* aName, const char* aText) {
    auto* a = new QAction(aText, this);
    a->setObjectName(aName);
    a->setToolTip(aText);
    return a;
  };
  CmdDatabaseBackup = action("CmdDatabaseBackup", "Backup batabase(s)...");
  CmdDatabaseRestore = action("CmdDatabaseRestore", "Restore database(s)...");
  CmdDatabaseValidate = action("CmdDatabaseValidate", "Validate database(s)...");
  CmdOptionsVerbose = action("CmdOptionsVerbose", "Verbose output");
  CmdOptionsVerbose->setCheckable(true);
  CmdOptionsVerbose->setChecked(true);
  connect(CmdDatabaseBackup, &QAction::triggered, this, [this] { CmdDatabaseBackupExecute(); });
  connect(CmdDatabaseRestore, &QAction::triggered, this, [this] { CmdDatabaseRestoreExecute(); });
  connect(CmdDatabaseValidate, &QAction::triggered, this, [this] { CmdDatabaseValidateExecute(); });

  ToolBarSrv = new QToolBar(TabSheetSrv);
  ToolBarSrv->setObjectName("ToolBarSrv");
  ToolBarSrv->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBarSrv->addActions({CmdDatabaseBackup, CmdDatabaseRestore, CmdDatabaseValidate});
  ToolBarSrv->addSeparator();
  ToolBarSrv->addAction(CmdOptionsVerbose);
  LabelDbS = new QLabel("Database:", TabSheetSrv);
  LabelDbS->setObjectName("LabelDbS");
  if (auto* page = qobject_cast<QBoxLayout*>(TabSheetSrv->layout())) {
    if (QLayoutItem* first = page->itemAt(0))
      if (auto* row = qobject_cast<QBoxLayout*>(first->layout())) row->insertWidget(0, LabelDbS);
    page->insertWidget(0, ToolBarSrv);
  }
  StatusPanel1 = new QLabel(this);
  StatusPanel1->setObjectName("StatusPanel1");
  statusBar()->addPermanentWidget(StatusPanel1);

  ExecServiceOptions = [](TSrvOptionsDlg& aDlg) { return aDlg.exec() == QDialog::Accepted; };
}

bool TIBDBForm::ServicesRunning() {
  std::lock_guard lock(srvSection);
  return !srvThreads.empty();
}

void TIBDBForm::CmdDatabaseBackupExecute() { CmdServiceExecute(TSrvTask::Backup); }
void TIBDBForm::CmdDatabaseRestoreExecute() { CmdServiceExecute(TSrvTask::Restore); }
void TIBDBForm::CmdDatabaseValidateExecute() { CmdServiceExecute(TSrvTask::Validate); }
void TIBDBForm::BatchBackup() { BatchService(TSrvTask::Backup); }
void TIBDBForm::BatchRestore() { BatchService(TSrvTask::Restore); }
void TIBDBForm::BatchValidate() { BatchService(TSrvTask::Validate); }
void TIBDBForm::DatabaseBackup(const TDBInfo_Data* aAlias) { StartService(TSrvTask::Backup, aAlias); }
void TIBDBForm::DatabaseRestore(const TDBInfo_Data* aAlias) { StartService(TSrvTask::Restore, aAlias); }
void TIBDBForm::DatabaseValidate(const TDBInfo_Data* aAlias) { StartService(TSrvTask::Validate, aAlias); }

void TIBDBForm::CmdServiceExecute(TSrvTask aTask) {
  cbSaveLogSrvClick();
  std::unique_ptr<TSrvOptionsDlg> dlg;
  if (aTask == TSrvTask::Backup)
    dlg = std::make_unique<TOptionsBackupDlg>(this);
  else if (aTask == TSrvTask::Restore)
    dlg = std::make_unique<TOptionsRestoreDlg>(this);
  else
    dlg = std::make_unique<TOptionsValidateDlg>(this);
  std::vector<std::string> names;
  const bool ticked = VTSrvChecked(&names);
  dlg->SetDatabases(names);
  int& stored = aTask == TSrvTask::Backup ? BackupOptions : aTask == TSrvTask::Restore ? RestoreOptions : ValidateOptions;
  int& current =
      aTask == TSrvTask::Backup ? CurBackupOptions : aTask == TSrvTask::Restore ? CurRestoreOptions : CurValidateOptions;
  dlg->SetOptions(static_cast<std::uint32_t>(stored));
  auto* restore = dynamic_cast<TOptionsRestoreDlg*>(dlg.get());
  if (restore) restore->SelectPageSize(RestorePageSize);
  if (!ExecServiceOptions(*dlg)) return;
  if (dlg->cbDefault->isChecked()) stored = static_cast<int>(dlg->Options());
  current = static_cast<int>(dlg->Options());
  if (restore) RestorePageSize = restore->PageSize();
  dlg.reset();

  LabelDbS->setEnabled(false);
  ComboTreeS->setEnabled(false);
  if (ticked)
    BatchService(aTask);
  else if (const TDBInfo_Data* alias = ComboAlias(ComboTreeS))
    StartService(aTask, alias);
  // Nothing started (no alias, or none of InterBase/Firebird): the selector is free again at once.
  if (!ServicesRunning()) {
    LabelDbS->setEnabled(true);
    ComboTreeS->setEnabled(true);
  }
}

void TIBDBForm::BatchService(TSrvTask aTask) {
  const std::string word = kSrvWords[static_cast<int>(aTask)].Word;
  if (aTask == TSrvTask::Validate) CmdDatabaseValidate->setEnabled(false);
  AddToLogSum("## Batch " + word + " started.");
  for (TAliasNode* node : Aliases.Nodes()) {
    if (!IsChecked(node)) continue;
    SetCurSrvNode(node);
    StartService(aTask, &node->Data());
    SetChecked(node, false);
  }
  if (aTask == TSrvTask::Validate) CmdDatabaseValidate->setEnabled(true);
  AddToLogSum("## Batch " + word + " finished.");
}

void TIBDBForm::StartService(TSrvTask aTask, const TDBInfo_Data* aAlias) {
  if (!aAlias) return;
  const TSrvWords& words = kSrvWords[static_cast<int>(aTask)];
  if (aAlias->DbData().DatabaseType() != TDatabaseType::dbInterBase) {
    LogMemoGbk->AddToBuffer(std::string(words.Word) + " implemented only for Interbase/Firebird databases.");
    return;
  }
  std::unique_ptr<TSrvThread> owned;
  if (aTask == TSrvTask::Backup) {
    auto t = std::make_unique<TBkpThread>();
    t->Options = static_cast<std::uint8_t>(CurBackupOptions);
    t->Verbose = CmdOptionsVerbose->isChecked();
    owned = std::move(t);
  } else if (aTask == TSrvTask::Restore) {
    auto t = std::make_unique<TRstThread>();
    t->Options = static_cast<std::uint16_t>(CurRestoreOptions);
    t->Verbose = CmdOptionsVerbose->isChecked();
    t->PageSize = RestorePageSize;
    owned = std::move(t);
  } else {
    auto t = std::make_unique<TVldThread>();
    t->Options = static_cast<std::uint8_t>(CurValidateOptions);
    owned = std::move(t);
  }
  TSrvThread* thread = owned.get();
  thread->dataDb.Assign(aAlias->DbData());
  fSrvOwned.push_back(std::move(owned));
  try {
    thread->OnTextNotify = [this](TSrvThread& aSender, const std::string& aText) { ServiceTextNotify(aSender, aText); };
    thread->OnTerminate = [this](TSrvThread& aSender) { ServiceThreadTerminate(aSender); };
    // A worker waits until the window's thread has handled its call.
    thread->Synchronize = [this](const std::function<void()>& aCall) { OnGui(aCall, true); };
    {
      std::lock_guard lock(srvSection);
      srvThreads.push_back(thread);
    }
    thread->Resume();
  } catch (const std::exception& e) {
    const std::string line = words.Error + std::string(e.what());
    LogMemoGbk->AddToBuffer(line);
    AddToLogSum(line);
    thread->ErrFlg = true;
    {
      std::lock_guard lock(srvSection);
      std::erase(srvThreads, thread);
    }
    // It never ran: nothing will end it later.
    std::erase_if(fSrvOwned, [thread](const std::unique_ptr<TSrvThread>& aOwned) { return aOwned.get() == thread; });
    return;
  }
  const std::string name = aAlias->Database_Name();
  const TDatabaseData& d = aAlias->DbData();
  if (aTask == TSrvTask::Backup) {
    StatusPanel1->setText(Q("Backup to file: " + d.BkpFileName + " (DB: " + name + ") started..."));
    AddToLogSum("Backup database: \"" + name + "\" to \"" + d.BkpFileName + "\" started...");
  } else if (aTask == TSrvTask::Restore) {
    AddToLogSum("Restore database: \"" + name + "\" from \"" + d.RstFileName + "\" started...");
    StatusPanel1->setText(Q("Restore from file: " + thread->dataDb.RstFileName + " (DB: " +
                            thread->dataDb.DatabaseName + ") started."));
  } else {
    StatusPanel1->setText(Q("Validate for database: " + thread->dataDb.DatabaseName + " started."));
    AddToLogSum("Validate database: \"" + name + "\"  started...");
  }
  for (QAction* a : {CmdDatabaseBackup, CmdDatabaseRestore, CmdDatabaseValidate}) a->setEnabled(false);
}

void TIBDBForm::ServiceTextNotify(TSrvThread&, const std::string& aText) {
  LogMemoGbk->AddToBuffer(aText);
  LogFileSrv.Add(aText, TLogLevelType::llInformation);
}

void TIBDBForm::ServiceThreadTerminate(TSrvThread& aSender) {
  {
    std::lock_guard lock(srvSection);
    std::erase(srvThreads, &aSender);
  }
  const TDatabaseData& d = aSender.dataDb;
  const bool failed = aSender.ErrFlg;
  if (dynamic_cast<TBkpThread*>(&aSender))
    StatusPanel1->setText(Q("Backup to file: " + d.BkpFileName + " (DB: " + d.DatabaseName + ") finished."));
  if (failed)
    AddToLogSum("-- " + aSender.SrvDBStr() + "\"" + d.DatabaseName + "\" finished Abnormally!!!");
  else
    AddToLogSum(aSender.SrvDBStr() + "\"" + d.DatabaseName + "\" finished Successfully.");
  if (!failed && dynamic_cast<TRstThread*>(&aSender))
    StatusPanel1->setText(Q("Restore from file: " + d.RstFileName + " (DB: " + d.DatabaseName + ") finished."));
  if (!failed && dynamic_cast<TVldThread*>(&aSender))
    StatusPanel1->setText(Q("Validate (DB: " + d.DatabaseName + ") finished."));
  for (QAction* a : {CmdDatabaseBackup, CmdDatabaseRestore, CmdDatabaseValidate}) a->setEnabled(true);
  LabelDbS->setEnabled(true);
  ComboTreeS->setEnabled(true);
  // The worker returns once this call has; its object goes after that.
  QTimer::singleShot(0, this, [this, thread = &aSender] {
    for (auto it = fSrvOwned.begin(); it != fSrvOwned.end(); ++it)
      if (it->get() == thread) {
        thread->Join();
        fSrvOwned.erase(it);
        break;
      }
  });
}

}  // namespace qor
