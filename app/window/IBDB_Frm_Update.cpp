// The main window's side of the "Update script" page: the page wired to the
// engine, loading a script through the executor of an alias's type, F8 and
// F9 and Compare & Update off the window's thread, and the alias tree as
// Compare & Update reads it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

#include "access/qorSQL_Exec.h"
#include "model/base/qorMsg.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxUpdScriptExec.h"
#include "window/IBDB_Frm.h"
#include "window/vxQtText.h"
#include "window/vxShowErrors.h"
#include "window/vxUpdScriptPage.h"

namespace qor {

void TIBDBForm::BuildUpdPage() {
  UpdPage->OnLoadScript = [this] { CmdUpdScriptLoadExecute(); };
  UpdPage->OnExecuteStatement = [this] { CmdExecuteStatementExecute(); };
  UpdPage->OnExecuteScript = [this] { CmdExecuteScriptExecute(); };
  UpdPage->OnSaveScript = [this] { CmdUpdScriptSaveExecute(); };
  connect(UpdPage, &TUpdScriptPage::ModeChanged, this, [this](int aMode) { UpdateTreeMode = aMode; });
  // The caret of the script view in the status bar: line and column, each
  // right-aligned in five places.
  connect(UpdPage->UpdMemo, &QsciScintilla::cursorPositionChanged, this, [this](int aLine, int aColumn) {
    statusBar()->showMessage(QString("%1:%2").arg(aLine + 1, 5).arg(aColumn + 1, 5));
  });
  // One F9 in the window: the window's Execute script, which acts from every
  // page; the page's button triggers the same command.
  UpdPage->CmdExecuteScript->setShortcut({});
  // The window's Save offers what the page's offers.
  connect(UpdPage->CmdUpdScriptSave, &QAction::enabledChanged, this, [this](bool aOn) {
    if (aOn && fHeldCommands.empty()) CmdUpdScriptSave->setEnabled(true);
  });
  // The page's tool bar holds one Terminate, the profile page's (placed by
  // BuildProfileCommands), which stops whatever run of the window goes; Break
  // on error ends it.
  UpdPage->ToolBarUpd->addAction(CmdBreakOnError);
  ShowLoadMessages = [this](TMsgManager& aMessages) {
    TFormShowErr viewer(this);
    viewer.ShowMessages(aMessages);
    viewer.exec();
  };
  AskExecuteScript = [this](const QString& aText) {
    return QMessageBox::question(this, QApplication::applicationName(), aText, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  AskScriptFileName = [this] {
    return S(QFileDialog::getOpenFileName(this, "Load script from file...", {},
                                          "SQL-fiels (*.SQL *.sql);;DDL-files (*.DDL *.ddl);;All files (*)"));
  };
}

const TDBInfo_Data* TIBDBForm::ScriptAlias() const { return ComboAlias(ComboTreeSc); }

// ---- TEngineViews and TCompareWindow, called from the comparison's thread ---------------------

void TIBDBForm::BuildUpdateTree() {
  OnGui([this] { UpdPage->ShowList(fDataMod->Sorvane.SQLExec()); }, true);
}

void TIBDBForm::FillWarningsTree(TSorvane& aSorvane) {
  OnGui([this, &aSorvane] { UpdPage->FillWarningsTree(aSorvane); }, true);
}

void TIBDBForm::AddErrorWarnings(TCustomSQLExec& aExec) {
  OnGui([this, &aExec] { UpdPage->AddErrorWarnings(aExec); }, true);
}

std::vector<std::string> TIBDBForm::CheckedAliases() const {
  std::vector<std::string> captions;
  auto read = [&] {
    for (const TAliasNode* node : Aliases.Nodes())
      if (IsChecked(node)) captions.push_back(node->Data().DbData().DatabaseAlias);
  };
  const_cast<TIBDBForm*>(this)->OnGui(read, true);
  return captions;
}

void TIBDBForm::SetAliasChecked(const std::string& aCaption, bool aChecked) {
  OnGui(
      [this, aCaption, aChecked] {
        for (const TAliasNode* node : Aliases.Nodes())
          if (!node->Data().DbData().IsFolder() && node->Data().DbData().DatabaseAlias == aCaption)
            SetChecked(node, aChecked);
      },
      true);
}

bool TIBDBForm::FocusTargetAlias(const std::string& aCaption) {
  bool found = false;
  OnGui(
      [&] {
        const int i = ComboTreeT->findText(Q(aCaption));
        if (i < 0) return;
        ComboTreeT->setCurrentIndex(i);
        // The run reads the target from the snapshot: only the alias changes,
        // the source box stays as the page shows it (a target that is a
        // script is read from its files on every pass).
        const TSideSource source = fTargetSnap.Source;
        const std::string files = fTargetSnap.FileName;
        const int type = fTargetSnap.TypeIndex;
        fTargetSnap = ReadSide(true);
        fTargetSnap.Source = source;
        fTargetSnap.FileName = files;
        if (source == TSideSource::ssScript) fTargetSnap.TypeIndex = type;
        found = fTargetSnap.AliasData.has_value();
      },
      true);
  return found;
}

std::string TIBDBForm::TargetAliasCaption() const {
  std::string caption;
  const_cast<TIBDBForm*>(this)->OnGui(
      [&] {
        if (ComboAlias(ComboTreeT)) caption = S(ComboTreeT->currentText());
      },
      true);
  return caption;
}

std::string TIBDBForm::ExecutorDatabase() const {
  const auto* run = dynamic_cast<const TSQLExec*>(fDataMod->Sorvane.SQLExec());
  if (!run || !run->QORConnection()) return {};
  const TConnectionOptions& o = run->QORConnection()->ConnectionOptions();
  return o.HostName.empty() ? o.DatabaseName : o.HostName + ":" + o.DatabaseName;
}

QString TIBDBForm::ExecuteScriptQuestion() const {
  const TCustomSQLExec* exec = fDataMod->Sorvane.SQLExec();
  if (!exec) return {};
  const std::string database = ExecutorDatabase();
  const int statements = exec->StatementsCount();
  const int destroying = DestructiveStatementCount(*exec);
  QString text = QString("Execute the update script (%1 statements) against the database \"%2\"?\n\n")
                     .arg(statements)
                     .arg(Q(database.empty() ? std::string("(not chosen)") : database));
  text += destroying == 0 ? QString("None of its statements destroys data.")
                          : QString("%1 of its statements destroy data (DROP TABLE, a dropped column, DELETE or "
                                    "TRUNCATE).")
                                .arg(destroying);
  // A right taken away locks a role out as surely as a dropped table.
  if (const int taking = RightsTakingStatementCount(*exec); taking > 0)
    text += QString("\n%1 of its statements take rights away (REVOKE, a dropped role, user or login).").arg(taking);
  return text;
}

// ---- runs off the window's thread -----------------------------------------------------------------

bool TIBDBForm::CmdExecuteScriptExecute() {
  if (SqlEditorTakesF9()) return SqlEditorExecute();
  if (!fDataMod->Sorvane.SQLExec()) {
    // After a load for a type without an executor nothing can run.
    ShowMsg("Script executing not supported for selected database...");
    return false;
  }
  // DBAs run these scripts against production: one question names the
  // database and what the script destroys before anything runs.
  if (AskExecuteScript && !AskExecuteScript(ExecuteScriptQuestion())) return false;
  AddToLogSum("Execute script: started.");
  // The run gets its own stop before Terminate is offered: a press from
  // then on stops this run.
  return RunOffThread([this] { return fCommands->UpdateDataBase(); },
                      [this](bool aResult) {
                        AddToLogSum(aResult ? "Execute script: finished." : "Execute script: finished abnormally.");
                      });
}

bool TIBDBForm::CmdCompareUpdateExecute() {
  if (CompareRunning()) return false;
  SnapInputs();
  HideCmpMsg();
  // The alias commands are held by the run (SetCommandsRunning).
  return RunOffThread([this] { return fCommands->CmdCompareUpdateExecute(); }, {});
}

bool TIBDBForm::CmdExecuteStatementExecute() {
  const TDBInfo_Data* alias = ScriptAlias();
  if (!alias) {
    ShowMsg("Database not select...");
    return false;
  }
  TSQLExec* exec = AimExecutorAt(*fDataMod, alias->DbData());
  TUpdNode* node = UpdPage->FocusedNode();
  if (!exec) {
    ShowMsg("Script executing not supported for selected database...");
    return false;
  }
  if (!node || !node->statement) return false;
  TStatement* st = node->statement;
  return RunOffThread([exec, st] { return ExecuteOneStatement(*exec, *st); },
                      [this, node](bool) {
                        // The tree may have been rebuilt meanwhile only by this
                        // run's end; the node is still the one focused.
                        if (UpdPage->FocusedNode() == node) UpdPage->FocusNode(UpdPage->Script.Tree.Next(node));
                        UpdPage->Refresh();
                        UpdPage->TreeView->setFocus();
                      });
}

// ---- load and save --------------------------------------------------------------------------------

void TIBDBForm::CmdUpdScriptLoadExecute(const std::string& aFileName) {
  if (CompareRunning()) return;
  QAction* const commands[] = {UpdPage->CmdUpdScriptLoad, UpdPage->CmdExecuteScript, UpdPage->CmdExecuteStatement};
  for (QAction* a : commands) a->setEnabled(false);
  struct TEnableAgain {
    const decltype(commands)& list;
    ~TEnableAgain() {
      for (QAction* a : list) a->setEnabled(true);
    }
  } enableAgain{commands};

  const TDBInfo_Data* alias = ScriptAlias();
  if (!alias) {
    ComboTreeSc->setFocus();
    ShowMsg("Please select database to script executing...");
    return;
  }
  TSQLExec* exec = UseAliasExecutor(*fDataMod, alias->DbData());
  if (!exec) {
    ShowMsg("Script loading not supported for selected database...");
    return;
  }
  const std::string file = aFileName.empty() && AskScriptFileName ? AskScriptFileName() : aFileName;
  if (file.empty()) return;
  UpdPage->ClearWarnings();
  exec->LoadFromFile(file);
  std::vector<std::string> lines;
  exec->GetScript(lines, true);
  UpdPage->ShowScript(lines, exec->DatabaseType());
  UpdPage->ShowList(exec);
  if (!exec->MsgManager()->Messages().empty() && ShowLoadMessages) ShowLoadMessages(*exec->MsgManager());
  UpdPage->CmdUpdScriptSave->setEnabled(false);
}

void TIBDBForm::CmdUpdScriptSaveExecute() {
  fResultSnap = S(EditFileNameUpd->text());
  if (fCommands->CmdUpdScriptSaveExecute()) {
    UpdPage->Script.Modified = false;
    UpdPage->CmdUpdScriptSave->setEnabled(false);
    CmdUpdScriptSave->setEnabled(false);
  }
}

}  // namespace qor
