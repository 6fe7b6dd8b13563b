// The "Update script" page: the statement tree over an item model of its
// own, the script text in an SQL editor with the focused statement's line
// highlighted, the error of the focused statement, the warnings, and the
// page's tool bar with the statement commands. Loading, executing and
// saving belong to the main window, which the page calls through hooks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractItemModel>
#include <QWidget>

#include "vxVTUpdateTree.h"
#include "vxWrn_Tree.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QsciScintilla;
class QsciLexerSQL;

namespace qor {

class TSorvane;

// The statement tree as Qt sees it. What each node shows is read from the
// statements when the tree is built or changed on the window's thread and
// kept, so that painting never reads a statement that a run is changing.
class TUpdTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  TUpdTreeModel(TUpdTree& aTree, QObject* aParent);

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& aIndex, int aRole) const override;

  QModelIndex IndexOf(const TUpdNode* aNode) const;
  static TUpdNode* NodeAt(const QModelIndex& aIndex);
  // Reads what every node shows again.
  void Refresh();

 private:
  struct TNodeView {
    QString Text, Hint;
    int Image = -1, State = 0;
    bool Disabled = false;
  };
  TUpdTree& fTree;
  std::unordered_map<const TUpdNode*, TNodeView> fViews;
  void Cache();
};

class TUpdScriptPage : public QWidget {
  Q_OBJECT
 public:
  explicit TUpdScriptPage(QWidget* aParent = nullptr);
  ~TUpdScriptPage() override;

  TUpdScript Script;
  std::vector<TWrnData> Warnings;

  // ---- controls
  QWidget* PanelTop = nullptr;  // the window puts the alias selector and the file name here
  QToolBar* ToolBarUpd = nullptr;
  QTreeView* TreeView = nullptr;
  TUpdTreeModel* Model = nullptr;
  QLabel* LabelLine = nullptr;
  QsciScintilla* UpdMemo = nullptr;
  QsciLexerSQL* Lexer = nullptr;
  QPlainTextEdit* UpdErrMemo = nullptr;
  QTreeWidget* WrnTree = nullptr;
  QSplitter* SplitterWrn = nullptr;
  QMenu* PopupMenuScriptTree = nullptr;
  QToolButton* StatSeqButton = nullptr;

  // ---- commands
  QAction *CmdUpdScriptLoad = nullptr, *CmdUpdScriptSave = nullptr, *CmdStatSeqTree = nullptr;
  QAction* CmdUpdateTree[kUpdTreeModes] = {};  // Seq, Grp, Upd, Obj, Err
  QActionGroup* ModeGroup = nullptr;
  QAction *CmdUpdScriptExpand = nullptr, *CmdUpdScriptCollapse = nullptr;
  QAction *CmdItemEnable = nullptr, *CmdItemDisable = nullptr, *CmdItemEdt = nullptr;
  QAction *CmdItemMoveUp = nullptr, *CmdItemMoveDn = nullptr;
  QAction *CmdExecuteStatement = nullptr, *CmdExecuteScript = nullptr;

  // ---- hooks of the window
  std::function<void()> OnLoadScript, OnSaveScript, OnExecuteStatement, OnExecuteScript;
  // The edit dialog: the new lines, or none when cancelled.
  std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>&)> AskEdit;

  // ---- what the window and the engine show here
  // The rendered script, highlighted in the dialect of its database type.
  void ShowScript(const std::vector<std::string>& aLines, TDatabaseType aDialect);
  // A new statement list: mode 4 turns into mode 0 and the tree is rebuilt.
  void ShowList(TCustomSQLExec* aExec);
  void BuildUpdateTree(int aMode);
  // Empties tree, script text, error text and warnings; the list is gone.
  void ClearPage();
  void FillWarningsTree(TSorvane& aSorvane);
  void AddErrorWarnings(const TCustomSQLExec& aExec);
  void ClearWarnings();
  // While a run changes the statements, the tree and the commands that
  // change the list are disabled.
  void SetRunning(bool aRunning);
  bool Running() const { return fRunning; }
  // After the statements changed: the tree's texts and states, the focus state.
  void Refresh();

  // ---- commands
  void CmdStatSeqTreeExecute();
  void CmdItemEnableExecute() { SetEnabledCmd(true); }
  void CmdItemDisableExecute() { SetEnabledCmd(false); }
  void CmdItemEdtExecute();
  void CmdItemMoveUpExecute();
  void CmdItemMoveDnExecute();
  void SpaceKey();
  // Focuses and selects a node in the tree and the view.
  void FocusNode(TUpdNode* aNode);
  TUpdNode* FocusedNode() const { return Script.Tree.Focused(); }
  // The line drawn highlighted (1-based; 0 none).
  int LightLine() const { return fLightLine; }
  // Focuses a warning as the user does: its statement is focused in the tree.
  void FocusWarning(int aRow);
  void WrnTreeChange();

 signals:
  void ModeChanged(int aMode);
  void Modified();

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;

 private:
  void BuildActions();
  void SetEnabledCmd(bool aEnabled);
  void OnFocus(const TUpdFocus& aFocus);
  void SyncCurrent();
  void ShowLines();
  void ShowWarnings(int aFocusRow);
  void AfterChange();
  bool fSyncing = false;
  bool fRunning = false;
  int fLightLine = 0;
  TUpdFocus fFocus;
};

}  // namespace qor
