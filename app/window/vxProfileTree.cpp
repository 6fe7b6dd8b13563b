// The profile combo and its item model.
#include "window/vxProfileTree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTreeView>

#include "window/vxProfileEdit.h"
#include "window/vxQtText.h"

namespace qor {

// ---- model -------------------------------------------------------------------------------

TProfileItemModel::TProfileItemModel(TProfileTree& aTree, QObject* aParent) : QAbstractItemModel(aParent), fTree(aTree) {}

namespace {

// A null parent stands for the top level. index(), rowCount() and IndexOf() all take their
// siblings from here, so a row number means the same in each.
const std::vector<std::unique_ptr<TProfileNode>>& ProfileLevel(const TProfileTree& aTree, const TProfileNode* aParent) {
  return aParent ? aParent->Children : aTree.Roots();
}

}  // namespace

// Each index carries its node's address as the internal pointer, so an index must not be used
// after its node is deleted. An invalid index gives null, which ProfileLevel reads as the root.
TProfileNode* TProfileItemModel::Node(const QModelIndex& aIndex) const {
  return aIndex.isValid() ? static_cast<TProfileNode*>(aIndex.internalPointer()) : nullptr;
}

QModelIndex TProfileItemModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  const auto& level = ProfileLevel(fTree, Node(aParent));
  // Anything outside the single column or the level gives an invalid index: with three siblings,
  // rows 0 to 2 are accepted and row 3 is not.
  if (aColumn != 0 || aRow < 0 || aRow >= static_cast<int>(level.size())) return {};
  return createIndex(aRow, 0, level[static_cast<std::size_t>(aRow)].get());
}

// A node does not know its row, so its siblings are searched for its address. Null, or a node not
// found under its parent, gives an invalid index.
QModelIndex TProfileItemModel::IndexOf(const TProfileNode* aNode) const {
  if (!aNode) return {};
  const auto& level = ProfileLevel(fTree, aNode->Parent);
  for (std::size_t i = 0; i < level.size(); ++i)
    if (level[i].get() == aNode) return createIndex(static_cast<int>(i), 0, const_cast<TProfileNode*>(aNode));
  return {};
}

// A top-level node has a null Parent, for which IndexOf returns the invalid index that Qt takes as
// the root.
QModelIndex TProfileItemModel::parent(const QModelIndex& aChild) const {
  const TProfileNode* n = Node(aChild);
  return n ? IndexOf(n->Parent) : QModelIndex();
}

int TProfileItemModel::rowCount(const QModelIndex& aParent) const {
  if (aParent.isValid() && aParent.column() != 0) return 0;
  return static_cast<int>(ProfileLevel(fTree, Node(aParent)).size());
}

int TProfileItemModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TProfileItemModel::data(const QModelIndex& aIndex, int aRole) const {
  const TProfileNode* n = Node(aIndex);
  if (!n) return {};
  if (aRole == Qt::DisplayRole || aRole == Qt::EditRole) return Q(n->Caption());
  if (aRole == Qt::DecorationRole)
    return QApplication::style()->standardIcon(n->IsFolder() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
  return {};
}

// Nothing is changed between the two calls because the nodes live in the tree, not here. The pair
// makes the views drop their indexes, and with them the node pointers inside.
void TProfileItemModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- combo -------------------------------------------------------------------------------

TComboTreeProfile::TComboTreeProfile(QWidget* aParent) : QComboBox(aParent) {
  Model = new TProfileItemModel(Tree, this);
  DropDown = new QTreeView(this);
  DropDown->setHeaderHidden(true);
  DropDown->setItemsExpandable(false);
  DropDown->setRootIsDecorated(false);
  setModel(Model);
  setView(DropDown);
  setMaxVisibleItems(15);
  setMinimumContentsLength(20);
  // Chosen in the drop-down: the tree's current entry, at any level.
  connect(this, &QComboBox::activated, this, [this] { SelectNode(Model->Node(DropDown->currentIndex())); });
  // A view forgets what was expanded when its model resets, so the linked tree is opened again
  // here. The drop-down gets the same in showPopup().
  Tree.OnReset = [this] {
    Model->Reset();
    if (fVirtualTree) fVirtualTree->expandAll();
  };
  // The display is brought up to date first, so an OnChange handler finds the combo already on the
  // new entry.
  Tree.OnFocusChange = [this] {
    ShowFocused();
    if (OnChange) OnChange();
  };

  PopupMenu = new QMenu(this);
  PopupMenu->addAction("New profile...", this, &TComboTreeProfile::ProfileAdd);
  PopupMenu->addAction("Copy profile...", this, &TComboTreeProfile::ProfileCopy);
  PopupMenu->addAction("Edit profile...", this, &TComboTreeProfile::ProfileEdit);
  PopupMenu->addAction("Delete profile...", this, &TComboTreeProfile::ProfileDelete);
  PopupMenu->addSeparator();
  PopupMenu->addAction("Save profile to INI-file...", this, &TComboTreeProfile::ProfileSaveToINI);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& aAt) {
    if (PopupMenu) PopupMenu->exec(mapToGlobal(aAt));
  });
  ShowFocused();
}

// The callbacks are cut before saving, so nothing the tree does from here on can call into a combo
// that is being destroyed.
TComboTreeProfile::~TComboTreeProfile() {
  Tree.OnReset = nullptr;
  Tree.OnFocusChange = nullptr;
  if (Tree.Modified()) Tree.SaveProfiles();
}

void TComboTreeProfile::SetFoldersOnly(bool aValue) {
  Tree.FoldersOnly = aValue;
  // Once deleted, the menu is not made again by a later false. The context menu handler tests the
  // pointer for this reason.
  if (aValue && PopupMenu) {
    delete PopupMenu;
    PopupMenu = nullptr;
  }
}

void TComboTreeProfile::SetVirtualTree(QTreeView* aView) {
  fVirtualTree = aView;
  aView->setModel(Model);
  aView->expandAll();
  connect(aView, &QTreeView::clicked, this, [this](const QModelIndex& aIndex) { SelectNode(Model->Node(aIndex)); });
  ShowFocused();
}

QString TComboTreeProfile::DisplayText() const { return Q(Tree.DisplayText); }

// Choosing the focused entry again runs no callbacks but still redraws, since the click may have
// moved the combo's or the tree's own selection. Otherwise OnBeforeChange runs while the old entry
// is still focused.
void TComboTreeProfile::SelectNode(TProfileNode* aNode) {
  if (aNode == Tree.Focused()) {
    ShowFocused();
    return;
  }
  if (OnBeforeChange) OnBeforeChange();
  Tree.SetFocused(aNode);
}

// The popup needs the whole tree, while ShowFocused() narrows the combo to one folder, so the root
// is widened first. fShowing keeps a focus change from narrowing it again while the list is open.
void TComboTreeProfile::showPopup() {
  fShowing = true;
  setRootModelIndex({});
  DropDown->expandAll();
  QComboBox::showPopup();
  DropDown->setCurrentIndex(Model->IndexOf(Tree.Focused()));
}

void TComboTreeProfile::hidePopup() {
  QComboBox::hidePopup();
  fShowing = false;
  ShowFocused();
}

// A combo can show only a direct child of its root index. For an entry in row 2 of a folder, the
// folder becomes the root and 2 the current row; with no focus, row -1 brings up the placeholder
// text.
void TComboTreeProfile::ShowFocused() {
  if (fShowing) return;
  const QSignalBlocker block(this);
  const TProfileNode* n = Tree.Focused();
  const QModelIndex at = Model->IndexOf(n);
  setPlaceholderText(Q(Tree.DisplayText));
  setRootModelIndex(at.parent());
  setCurrentIndex(at.isValid() ? at.row() : -1);
  if (fVirtualTree) {
    const QSignalBlocker blockTree(fVirtualTree->selectionModel());
    if (at.isValid())
      fVirtualTree->setCurrentIndex(at);
    else
      fVirtualTree->clearSelection();
  }
}

void TComboTreeProfile::Confirmed(const std::string& aQuestion, const std::function<void()>& aThen) {
  if (QMessageBox::question(this, QApplication::applicationName(), Q(aQuestion), QMessageBox::Yes | QMessageBox::No) ==
      QMessageBox::Yes)
    aThen();
}

void TComboTreeProfile::ProfileAdd() {
  if (auto p = ExecuteNewProfileDlg(nullptr, qorEditMode, this)) Tree.AddEntry(std::move(p));
}

// With no entry focused the dialog gets null, just as in ProfileAdd().
void TComboTreeProfile::ProfileCopy() {
  const TProfileNode* source = Tree.Focused();
  if (auto p = ExecuteNewProfileDlg(source ? source->Data.get() : nullptr, qorEditMode, this))
    Tree.AddEntry(std::move(p));
}

void TComboTreeProfile::ProfileEdit() {
  TProfileNode* n = Tree.Focused();
  if (!n) return;
  if (ExecuteEditProfileDlg(*n->Data, qorEditMode, this)) Tree.EntryEdited(n);
}

void TComboTreeProfile::ProfileDelete() {
  TProfileNode* n = Tree.Focused();
  if (!n) return;
  Confirmed("Delete profile: " + n->Caption() + "?", [this, n] { Tree.DeleteEntry(n); });
}

void TComboTreeProfile::FolderAdd() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, "New folder...", "Folder name: ", QLineEdit::Normal, "Profiles", &ok);
  // The flag tells a cancel from an empty name, as getText() returns an empty string for both.
  if (ok) Tree.AddFolder(S(name));
}

void TComboTreeProfile::FolderEdit() {
  TProfileNode* n = Tree.Focused();
  if (!n || !n->IsFolder()) return;
  bool ok = false;
  const QString name = QInputDialog::getText(this, "Edit folder...", "Folder name: ", QLineEdit::Normal,
                                             Q(n->Caption()).trimmed(), &ok);
  if (ok) Tree.RenameFolder(n, S(name));
}

void TComboTreeProfile::FolderDelete() {
  TProfileNode* n = Tree.Focused();
  if (!n || !n->IsFolder()) return;
  Confirmed("Delete Folder: " + n->Caption() + "?", [this, n] { Tree.DeleteEntry(n); });
}

}  // namespace qor
