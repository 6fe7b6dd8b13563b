// The maintenance tools of the Tools menu: dropping constraints, moving
// table rows between two InterBase/Firebird databases, the script that
// creates a whole database and the one that drops every object of it, and
// a database's structure written as one file per object. Their work runs
// off the window's thread; the engine side is in app/ (vxDropConstraints,
// vxSync_Tabl, the comparison of vxCompareCmd).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTabWidget>

#include "model/base/qorMsg.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "vxDropConstraints.h"
#include "vxQorDataMod.h"
#include "vxSync_Tabl.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/vxDBLogDlg.h"
#include "window/vxExtractSeparate.h"
#include "window/vxQtText.h"
#include "window/vxSelCtrDg.h"
#include "window/vxSyncTablDlg.h"

namespace qor {

namespace {

void ToolsLog(const std::string& aLine) {
  if (LogNextLineProc) LogNextLineProc(aLine);
}

}  // namespace

void TIBDBForm::BuildTools() {
  connect(CmdDropCtr, &QAction::triggered, this, [this] { CmdDropCtrExecute(); });
  connect(CmdSyncTables, &QAction::triggered, this, [this] { CmdSyncTablesExecute(); });
  connect(CmdSyncData, &QAction::triggered, this, [this] { CmdSyncDataExecute(); });
  connect(CmdDBCreateScript, &QAction::triggered, this, [this] { CmdDBCreateScriptExecute(); });
  connect(CmdDropObjects, &QAction::triggered, this, [this] { CmdDropObjectsExecute(); });
  connect(CmdExtractDbSeparate, &QAction::triggered, this, [this] { CmdExtractDbSeparateExecute(); });
  CmdDropCtr->setText("Drop constraints...");
  CmdSyncTables->setText("Sync tables...");
  CmdDBCreateScript->setText("Database create script...");
  CmdDropObjects->setText("Drop DB-objects...");
  CmdExtractDbSeparate->setText("Extract metadata in separate files...");
  // Each asks for its databases. Moving all data goes from the master to
  // the target of the hidden compare inputs, and so stays hidden as they
  // are; checking for and fetching new versions are not the program's.
  for (QAction* a : {CmdDropCtr, CmdSyncTables, CmdDBCreateScript, CmdDropObjects, CmdExtractDbSeparate}) {
    a->setToolTip(a->text());
    a->setVisible(true);
  }
  ExecToolDialog = [](QDialog& aDialog) { return aDialog.exec() == QDialog::Accepted; };
  AskToolQuestion = [this](const QString& aText) {
    return QMessageBox::question(this, QApplication::applicationName(), aText) == QMessageBox::Yes;
  };
}

QStringList TIBDBForm::ToolAliases() const {
  QStringList names;
  for (const TAliasNode* node : Aliases.Nodes())
    if (!node->Data().DbData().IsFolder()) names << Q(node->Data().DbData().DatabaseAlias);
  return names;
}

const TDatabaseData* TIBDBForm::ToolAlias(const QString& aName) const {
  const std::string name = S(aName);
  for (const TAliasNode* node : Aliases.Nodes())
    if (!node->Data().DbData().IsFolder() && node->Data().DbData().DatabaseAlias == name) return &node->Data().DbData();
  return nullptr;
}

bool TIBDBForm::ToolLogin(TDatabaseData& aAlias) {
  if (!aAlias.UserName.empty() && !aAlias.Password.empty()) return true;
  fLoginAsker->AskDatabaseLogin(aAlias.DatabaseName, aAlias.UserName, aAlias.Password, aAlias.RoleName);
  return !aAlias.Password.empty();
}

// ---- drop constraints -----------------------------------------------------------------------

void TIBDBForm::CmdDropCtrExecute() {
  if (CompareRunning()) return;
  TSelCtrDlg dlg(ToolAliases(), ComboTreeT->currentText(), this);
  if (!ExecToolDialog(dlg)) return;
  const TDatabaseData* chosen = ToolAlias(dlg.EditDb->currentText());
  if (!chosen) {
    ShowMsg("No database selected...");
    return;
  }
  auto alias = std::make_shared<TDatabaseData>();
  alias->Assign(*chosen);
  if (!ToolLogin(*alias)) return;
  const TCtrDropKinds kinds = dlg.Kinds();
  Gauge->setValue(0);
  RunOffThread(
      [this, alias, kinds] {
        TQORConnection db;
        return RunDropConstraints(db, *alias, kinds, [this](int aPos, int aLast) {
          OnGui(
              [this, aPos, aLast] {
                Gauge->setMaximum(std::max(aLast, 1));
                Gauge->setValue(aPos);
              },
              false);
        });
      },
      {});
}

// ---- table synchronisation -------------------------------------------------------------------

void TIBDBForm::CmdSyncTablesExecute() {
  if (CompareRunning()) return;
  TSyncTablDlg dlg(
      ToolAliases(), ComboTreeM->currentText(), ComboTreeT->currentText(),
      [this](const QString& aName) { return ToolAlias(aName); }, fLoginAsker.get(), CmdBreakOnError->isChecked(), this);
  ExecToolDialog(dlg);
}

void TIBDBForm::CmdSyncDataExecute() {
  if (CompareRunning()) return;
  const TDBInfo_Data* master = ComboAlias(ComboTreeM);
  const TDBInfo_Data* target = ComboAlias(ComboTreeT);
  if (!master || !target) return;
  if (cbDbScM->currentIndex() != 0 || cbDbScT->currentIndex() != 0 ||
      master->DbData().DatabaseType() != TDatabaseType::dbInterBase ||
      target->DbData().DatabaseType() != TDatabaseType::dbInterBase) {
    ShowMsg("\"Sync Data\" implemented only for Interbase/Firebird databases.");
    return;
  }
  PageControl1->setCurrentIndex(0);
  if (!AskToolQuestion("Move ALL DATA from Master-DataBase(" + ComboTreeM->currentText() + ") to Target-DataBase(" +
                       ComboTreeT->currentText() + ")?\n All data into Target-DataBase will be loss!!!"))
    return;
  auto m = std::make_shared<TDatabaseData>();
  auto t = std::make_shared<TDatabaseData>();
  m->Assign(master->DbData());
  t->Assign(target->DbData());
  if (!ToolLogin(*m) || !ToolLogin(*t)) return;
  const bool breakOnError = CmdBreakOnError->isChecked();
  RunOffThread(
      [m, t, breakOnError] {
        TQORConnection mc, tc;
        std::string error;
        bool ok = ConnectFirebirdAlias(mc, *m, "Master ", error) && ConnectFirebirdAlias(tc, *t, "Target ", error);
        if (!ok) {
          ToolsLog(error);
        } else {
          TTableSync sync(mc, tc);
          sync.BreakOnError = breakOnError;
          ok = sync.SyncData();
        }
        mc.SetConnected(false);
        tc.SetConnected(false);
        ToolsLog("< Process finished! >");
        return ok;
      },
      {});
}

// ---- scripts of a whole database ---------------------------------------------------------------

bool TIBDBForm::CmdDBCreateScriptExecute() { return RunScriptTool(TScriptTool::CreateScript); }
bool TIBDBForm::CmdDropObjectsExecute() { return RunScriptTool(TScriptTool::DropObjects); }
bool TIBDBForm::CmdExtractDbSeparateExecute() { return RunScriptTool(TScriptTool::ExtractSeparate); }

bool TIBDBForm::RunScriptTool(TScriptTool aTool) {
  if (CompareRunning()) return false;
  const bool drop = aTool == TScriptTool::DropObjects;
  const bool extract = aTool == TScriptTool::ExtractSeparate;
  static constexpr const char* kCaptions[] = {"Database create script", "Drop DB-objects",
                                              "Extract Metadata in separate files"};
  TExtrSepDlg dlg(extract ? TExtrSepDlg::TTarget::Directory : TExtrSepDlg::TTarget::ScriptFile,
                  kCaptions[static_cast<int>(aTool)], ToolAliases(), (drop ? ComboTreeT : ComboTreeM)->currentText(),
                  EditFileNameUpd->text(), extract ? &fStore : nullptr, this);
  if (!ExecToolDialog(dlg)) return false;
  const QString path = dlg.EditDirName->text();
  if (extract && (path.isEmpty() || !QDir(path).exists())) {
    ShowMsg("Directory not exists: " + S(path));
    return false;
  }
  if (!extract && path.isEmpty()) {
    ShowMsg("Result file not defined...");
    return false;
  }
  const QString alias = dlg.EditDb->currentText();
  if (!ToolAlias(alias)) {
    ShowMsg("No database selected...");
    return false;
  }
  // The side that is read is the chosen alias; the other side is a script
  // of its type that is never read, so that the comparison writes the
  // statements of that dialect.
  (drop ? cbDbScT : cbDbScM)->setCurrentIndex(0);
  QComboBox* side = drop ? ComboTreeT : ComboTreeM;
  side->setCurrentIndex(side->findText(alias));
  if (!extract) EditFileNameUpd->setText(path);
  SnapInputs();
  TSideInput& other = drop ? fMasterSnap : fTargetSnap;
  const int type = (drop ? fTargetSnap : fMasterSnap).TypeIndex;
  other = TSideInput{};
  other.Source = TSideSource::ssScript;
  other.TypeIndex = type;
  ClearViews();
  HideCmpMsg();
  Gauge->setValue(0);
  LogMemo->Clear();
  LogMemoSum->Clear();
  (drop ? fDropDbObjects : fDBCreateScript) = true;
  if (extract) {
    ToolsLog("Extract database...");
    DataMod().DBStructure1.Metadata()->MetadataSaveDir = S(path);
  }
  return RunOffThread(
      [this, aTool, drop, extract] {
        bool ok = fCommands->CompareDataBases();
        if (ok && !TerminateFlag && !extract) ok = fCommands->CmdUpdScriptSaveExecute();
        if (drop) {
          ToolsLog(ok ? "< Process finished! >" : "!!! < Process finished Abnormally... >");
        } else {
          ToolsLog(ok ? "< Extracting finished! >" : "!!! < Extracting finished Abnormally... >");
        }
        if (extract) {
          DataMod().DBStructure1.Metadata()->MetadataSaveDir.clear();
          ToolsLog("< Process finished >");
        }
        (aTool == TScriptTool::DropObjects ? fDropDbObjects : fDBCreateScript) = false;
        return ok;
      },
      [this](bool aResult) { CompareDone(aResult); });
}

}  // namespace qor
