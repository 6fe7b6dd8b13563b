// The main window's side of the tool pages: the SQL editor and the table
// data comparer, each docked once as a page of the window, the commands
// that show them, and the table-data comparison handed to the update page.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QScrollArea>

#include "access/qorSQL_Exec.h"
#include "vxQorDataMod.h"
#include "window/IBDB_Frm.h"
#include "window/vxQtText.h"
#include "window/vxSQLEditor.h"
#include "window/vxTableDataComparer.h"
#include "window/vxUpdScriptPage.h"

namespace qor {

namespace {
QWidget* DockToolPage(QTabWidget* aPages, QWidget* aPage, const char* aName, const QString& aCaption) {
  // The page scrolls rather than holding the window to its own height.
  auto* tab = new QScrollArea;
  tab->setObjectName(aName);
  tab->setFrameShape(QFrame::NoFrame);
  tab->setWidgetResizable(true);
  tab->setWidget(aPage);
  aPages->addTab(tab, aCaption);
  return tab;
}
}  // namespace

void TIBDBForm::BuildToolPages() {
  CmdTableDataComparer = Named(new QAction("Table data comparer", this), "CmdTableDataComparer");
  CmdSqlEditor = Named(new QAction("SQL editor", this), "CmdSqlEditor");
  connect(CmdTableDataComparer, &QAction::triggered, this, [this] { CmdTableDataComparerExecute(); });
  connect(CmdSqlEditor, &QAction::triggered, this, [this] { CmdSqlEditorExecute(); });
  MenuTools->addSeparator();
  MenuTools->addAction(CmdTableDataComparer);
  MenuTools->addAction(CmdSqlEditor);
  connect(this, &TIBDBForm::AliasesSynced, this, [this] {
    if (TableDataComparer) TableDataComparer->SyncAliases();
    if (SqlEditor) SqlEditor->SyncAliases();
  });
  const int shown = PageControl1->currentIndex();
  CmdTableDataComparerExecute();
  CmdSqlEditorExecute();
  PageControl1->setCurrentIndex(shown);
}

void TIBDBForm::CmdSqlEditorExecute() {
  if (!SqlEditor) {
    SqlEditor = new TFormSQLEditor(fStore, Aliases);
    TabSheetSqlEditor = DockToolPage(PageControl1, SqlEditor, "TabSheetSqlEditor", "SQL editor");
    connect(SqlEditor, &TFormSQLEditor::ConnectFinished, this, [this] { CloseAfterRuns(); });
    connect(SqlEditor, &TFormSQLEditor::ExecFinished, this, [this] { CloseAfterRuns(); });
  }
  PageControl1->setCurrentWidget(TabSheetSqlEditor);
}

void TIBDBForm::CmdTableDataComparerExecute() {
  if (!TableDataComparer) {
    TableDataComparer = new TFormTableDataComparer(fStore, Aliases, *fDataMod);
    TableDataComparer->OnScriptAlias = [this](const std::string& aName) {
      const int at = ComboTreeSc->findText(Q(aName));
      if (at >= 0) ComboTreeSc->setCurrentIndex(at);
    };
    TableDataComparer->OnResult = [this](TSQLExec* aExec) {
      UpdPage->ClearWarnings();
      if (!aExec) {
        UpdPage->ClearPage();
        return;
      }
      std::vector<std::string> lines;
      aExec->GetScript(lines, true);
      UpdPage->ShowScript(lines, aExec->DatabaseType());
      UpdPage->ShowList(aExec);
      CmdExecuteScript->setEnabled(true);
    };
    TableDataComparer->OnLogLine = [this](const std::string& aLine) { WriteLogLine(aLine); };
    TableDataComparer->CanRun = [this] { return !CompareRunning(); };
    // The executors are the data comparison's while it runs.
    connect(TableDataComparer, &TFormTableDataComparer::RunningChanged, this, [this](bool aRunning) {
      for (QAction* a : {CmdCompare, CmdCompareUpdate, CmdExecuteScript, CmdProfileCompareDatabases,
                         CmdProfileCompareUpdate})
        a->setEnabled(!aRunning);
      if (!aRunning) {
        EditProfileChange();
        CloseAfterRuns();
      }
    });
    TabSheetTableData = DockToolPage(PageControl1, TableDataComparer, "TabSheetTableData", "Table data comparer");
  }
  PageControl1->setCurrentWidget(TabSheetTableData);
}

bool TIBDBForm::SqlEditorExecute() { return SqlEditor->CmdExecSQLExecute(); }

bool TIBDBForm::SqlEditorTakesF9() {
  return SqlEditor && PageControl1->currentWidget() == TabSheetSqlEditor;
}

}  // namespace qor
