// The main window's Compare page (the object tree beside the difference
// grid, with its toolbar and the search of an object by name) and the
// commands of a comparison on the window's menus and toolbars.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fstream>

#include "model/objects/qorCompObj.h"
#include "qor_DataProfile.h"
#include "qor_ObjTree.h"
#include "vxQorDataMod.h"
#include "window/Diff_Grid.h"
#include "window/IBDB_Frm.h"
#include "window/qor_VTDataTree.h"
#include "window/vxQtText.h"
#include "window/vxUpdScriptPage.h"

namespace qor {

void TIBDBForm::BuildCompareActions() {
  auto action = [this](const char* aName, const QString& aText, QStyle::StandardPixmap aIcon) {
    auto* a = new QAction(style()->standardIcon(aIcon), aText, this);
    a->setObjectName(aName);
    a->setToolTip(aText);
    return a;
  };
  CmdCompare->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  CmdCompare->setToolTip("Compare master and target");
  CmdTerminate->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  CmdCompareUpdate = action("CmdCompareUpdate", "Compare && Update (batch mode)", QStyle::SP_MediaSeekForward);
  CmdExecuteScript = action("CmdExecuteScript", "Execute script: Update target database", QStyle::SP_ArrowRight);
  CmdExecuteScript->setShortcut(QKeySequence(Qt::Key_F9));
  CmdUpdScriptSave = action("CmdUpdScriptSave", "Save update script", QStyle::SP_DialogSaveButton);
  CmdUpdScriptSave->setEnabled(false);
  CmdSaveMetadataM = action("CmdSaveMetadataM", "Save metadata (master database)", QStyle::SP_DialogSaveButton);
  CmdSaveMetadataT = action("CmdSaveMetadataT", "Save metadata (target database)", QStyle::SP_DialogSaveButton);
  CmdShowErr = action("CmdShowErr", "Show errors", QStyle::SP_MessageBoxWarning);
  CmdShowErr->setCheckable(true);
  CmdShowDiff = action("CmdShowDiff", "Show differences only", QStyle::SP_FileDialogDetailedView);
  CmdShowDiff->setCheckable(true);
  CmdDBTreeExpand = action("CmdDBTreeExpand", "DB-Tree: Expand all", QStyle::SP_ArrowDown);
  CmdDBTreeCollapse = action("CmdDBTreeCollapse", "DB-Tree: Collapse all", QStyle::SP_ArrowUp);
  CmdBreakOnError->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  CmdAddAlias->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  CmdAddAlias->setShortcut(QKeySequence(Qt::Key_Insert));
  CmdCpyAlias->setIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
  CmdEdtAlias->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  CmdDelAlias->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  CmdFolderAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  CmdFolderEdt->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
  CmdFolderDel->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
  // Shortcuts of the alias tree act where the tree has the focus only.
  for (QAction* a : {CmdAddAlias, CmdEdtAlias, CmdDelAlias}) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  // The update page's commands (IBDB_Frm_Update.cpp), here on the menus and
  // toolbars of the whole window: F9 acts from every page.
  connect(CmdCompareUpdate, &QAction::triggered, this, [this] { CmdCompareUpdateExecute(); });
  connect(CmdExecuteScript, &QAction::triggered, this, [this] { CmdExecuteScriptExecute(); });
  connect(CmdUpdScriptSave, &QAction::triggered, this, [this] { CmdUpdScriptSaveExecute(); });
  connect(CmdSaveMetadataM, &QAction::triggered, this, [this] { CmdSaveMetadataExecute(false); });
  connect(CmdSaveMetadataT, &QAction::triggered, this, [this] { CmdSaveMetadataExecute(true); });
  // The comparison's messages and the update page's error pane, each when
  // it holds something.
  connect(CmdShowErr, &QAction::toggled, this, [this](bool aOn) {
    PanelCmpErr->setVisible(aOn && !PanelCmpErr->text().isEmpty());
    UpdPage->UpdErrMemo->setVisible(aOn && !UpdPage->UpdErrMemo->toPlainText().isEmpty());
  });
  connect(CmdShowDiff, &QAction::toggled, this, [this](bool aOn) {
    fShowDiffOn = aOn;
    CmdShowDiffExecute();
  });
  connect(CmdDBTreeExpand, &QAction::triggered, this, [this] { DBTree->ExpandAllNodes(); });
  connect(CmdDBTreeCollapse, &QAction::triggered, this, [this] { DBTree->CollapseAllNodes(); });
}

void TIBDBForm::BuildCompareMenus() {
  MenuCompare = new QMenu("Compare", this);
  MenuCompare->setObjectName("MenuCompare");
  menuBar()->insertMenu(MenuTools->menuAction(), MenuCompare);
  for (QAction* a : {CmdCompare, CmdCompareUpdate, CmdExecuteScript, CmdTerminate}) MenuCompare->addAction(a);
  MenuCompare->addSeparator();
  for (QAction* a : {CmdUpdScriptSave, CmdSaveMetadataM, CmdSaveMetadataT}) MenuCompare->addAction(a);
  MenuCompare->addSeparator();
  for (QAction* a : {CmdShowErr, CmdBreakOnError, CmdShowDiff}) MenuCompare->addAction(a);
  MenuDatabases = new QMenu("Databases", this);
  MenuDatabases->setObjectName("MenuDatabases");
  menuBar()->insertMenu(MenuTools->menuAction(), MenuDatabases);
  for (QAction* a : {CmdAddAlias, CmdCpyAlias, CmdEdtAlias, CmdDelAlias}) MenuDatabases->addAction(a);
  MenuDatabases->addSeparator();
  for (QAction* a : {CmdFolderAdd, CmdFolderEdt, CmdFolderDel}) MenuDatabases->addAction(a);

  // The comparison's commands on the window's own toolbar, before the others.
  ToolBarCompare = new QToolBar("Compare", this);
  ToolBarCompare->setObjectName("ToolBarCompare");
  for (QAction* a : {CmdCompare, CmdCompareUpdate, CmdExecuteScript}) ToolBarCompare->addAction(a);
  insertToolBar(findChild<QToolBar*>("ToolBarMain"), ToolBarCompare);
  ToolBarCompDb->addAction(CmdCompareUpdate);
  ToolBarCompDb->addAction(CmdTerminate);
  ToolBarCompDb->addAction(CmdShowErr);

  // The sides' inputs shrink with the window: the window's smallest size
  // stays that of its other pages.
  for (QComboBox* box : {cbDbScM, cbDbScT, cbDBTypeM, cbDBTypeT, ComboTreeM, ComboTreeT}) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(2);
  }
  for (QWidget* w : {static_cast<QWidget*>(FilenameEditM), static_cast<QWidget*>(FilenameEditT),
                     static_cast<QWidget*>(LabelDbNameM), static_cast<QWidget*>(LabelDbNameT)}) {
    w->setMinimumWidth(20);
    w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
  }

  // A comparison that ran offers its script to save again.
  connect(this, &TIBDBForm::CompareFinished, this, [this](bool aResult) {
    CmdUpdScriptSave->setEnabled(aResult && !EditFileNameUpd->text().isEmpty());
    CmdShowErr->setChecked(PanelCmpErr->isVisible());
  });

  // The alias commands beside the alias tree.
  ToolBarAliases = Named(new QToolBar(PanelDbAliases), "ToolBarAliases");
  ToolBarAliases->setIconSize(QSize(16, 16));
  for (QAction* a : {CmdAddAlias, CmdCpyAlias, CmdEdtAlias, CmdDelAlias}) ToolBarAliases->addAction(a);
  ToolBarAliases->addSeparator();
  for (QAction* a : {CmdFolderAdd, CmdFolderEdt, CmdFolderDel}) ToolBarAliases->addAction(a);
  if (auto* layout = qobject_cast<QVBoxLayout*>(PanelDbAliases->layout())) layout->insertWidget(0, ToolBarAliases);
  PanelDbAliases->addActions({CmdAddAlias, CmdEdtAlias, CmdDelAlias});
}

void TIBDBForm::BuildDBTreePage() {
  TabSheetDBTree = Named(new QWidget, "TabSheetDBTree");
  DBTree = Named(new TVTDataTree(TabSheetDBTree), "DBTree");
  DiffGrid1 = Named(new TDiffGrid(TabSheetDBTree), "DiffGrid1");
  DBTree->DiffGrid = DiffGrid1;
  ToolBarDBTree = Named(new QToolBar(TabSheetDBTree), "ToolBarDBTree");
  ToolBarDBTree->setIconSize(QSize(16, 16));
  ToolBarDBTree->addAction(CmdDBTreeExpand);
  ToolBarDBTree->addAction(CmdDBTreeCollapse);
  ToolBarDBTree->addAction(CmdShowDiff);
  // The line comparison of the selected object's two texts, stopped from
  // the tree's tool bar, or by Esc anywhere on the page.
  DiffGrid1->CmdCancel->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  ToolBarDBTree->addAction(DiffGrid1->CmdCancel);
  TabSheetDBTree->addAction(DiffGrid1->CmdCancel);
  EditSearchTree = Named(new QLineEdit(TabSheetDBTree), "EditSearchTree");
  EditSearchTree->setPlaceholderText("Find object...");
  EditSearchTree->setClearButtonEnabled(true);
  EditSearchTree->setMinimumWidth(60);
  EditSearchTree->setMaximumWidth(220);
  ToolBarDBTree->addSeparator();
  ToolBarDBTree->addWidget(EditSearchTree);
  // Enter finds the next object whose name starts with the text.
  connect(EditSearchTree, &QLineEdit::returnPressed, this, [this] { DBTree->FindNext(EditSearchTree->text()); });
  connect(EditSearchTree, &QLineEdit::textEdited, this, [this](const QString& aText) {
    if (!aText.isEmpty()) DBTree->FindNext(aText);
  });

  PanelDbTreeMain = Named(new QWidget(TabSheetDBTree), "PanelDbTreeMain");
  auto* master = Named(new QLabel("   Master", PanelDbTreeMain), "PanelDbTreeMaster");
  auto* target = Named(new QLabel("   Target", PanelDbTreeMain), "PanelDbTreeTarget");
  PanelDbTreeMaster = master;
  PanelDbTreeTarget = target;
  for (QLabel* l : {master, target}) {
    l->setFrameShape(QFrame::StyledPanel);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  auto* sidesRow = new QHBoxLayout(PanelDbTreeMain);
  sidesRow->setContentsMargins(0, 0, 0, 0);
  sidesRow->setSpacing(0);
  sidesRow->addWidget(master, 1);
  sidesRow->addWidget(target, 1);
  auto* right = new QWidget(TabSheetDBTree);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  rightLayout->addWidget(PanelDbTreeMain);
  rightLayout->addWidget(DiffGrid1, 1);
  auto* left = new QWidget(TabSheetDBTree);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  leftLayout->addWidget(ToolBarDBTree);
  leftLayout->addWidget(DBTree, 1);
  auto* split = new QSplitter(TabSheetDBTree);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);
  (new QVBoxLayout(TabSheetDBTree))->addWidget(split);
}

// ---- the tree a comparison builds -----------------------------------------------------------------

void TIBDBForm::BuildDataTree(TObjs* aMaster, TObjs* aTarget) {
  // Built on the comparison's thread, before the comparison changes the
  // models; the view shows it once the thread is done with them.
  auto tree = std::make_unique<TObjTree>();
  tree->BuildDataTree(aMaster, aTarget, fShowDiffOn);
  // A comparison without a profile keeps the user's exclusions and pairings
  // for this window's session: replayed here, before the comparison, so that
  // its passes skip and pair as the user chose.
  if (!DataMod().fUseProfile && fSessionProfile) {
    tree->ProfileData = fSessionProfile.get();
    if (!fSessionProfile->CompCfg.empty()) tree->Set_CompCfg();
  }
  OnGui([this, t = tree.release()] { fBuiltTree.reset(t); }, true);
}

void TIBDBForm::CmdShowDiffExecute() {
  CmdShowDiff->setEnabled(false);
  TObjTree& shown = DBTree->Data();
  if (shown.MObjs() && shown.TObjsOf()) DBTree->Rebuild(CmdShowDiff->isChecked());
  CmdShowDiff->setEnabled(!CompareRunning());
}

// ---- metadata files ------------------------------------------------------------------------------

void TIBDBForm::CmdSaveMetadataExecute(bool aTarget) {
  QPlainTextEdit* memo = aTarget ? MemoMetaDataT : MemoMetaDataM;
  std::string name;
  if (TObjs* objs = aTarget ? DataMod().Sorvane.TObjs() : DataMod().Sorvane.MObjs())
    name = objs->ConnectionOptions().DatabaseName;
  if (const auto cut = name.find_last_of("/\\:"); cut != std::string::npos) name = name.substr(cut + 1);
  if (name.empty()) name = "database";
  const QString file = QFileDialog::getSaveFileName(this, "Save metadata", Q(name + ".SQL"));
  if (file.isEmpty()) return;
  std::ofstream(S(file), std::ios::binary) << S(memo->toPlainText());
}

}  // namespace qor
