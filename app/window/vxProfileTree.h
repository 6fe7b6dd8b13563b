// The profile combo: a combo box whose drop-down is a tree of the profile
// folders and profiles, the item model that both the drop-down and the
// main window's profile tree show, and the profile and folder commands.
#pragma once

#include <functional>

#include <QAbstractItemModel>
#include <QComboBox>

#include "qor_ProfileTree.h"

class QMenu;
class QTreeView;

namespace qor {

// The entries of a TProfileTree; one column, the entry's name.
class TProfileItemModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  TProfileItemModel(TProfileTree& aTree, QObject* aParent);
  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
  QModelIndex IndexOf(const TProfileNode* aNode) const;
  TProfileNode* Node(const QModelIndex& aIndex) const;
  void Reset();

 private:
  TProfileTree& fTree;
};

class TComboTreeProfile : public QComboBox {
  Q_OBJECT
 public:
  explicit TComboTreeProfile(QWidget* aParent = nullptr);
  // Writes the entries when they changed since the last save.
  ~TComboTreeProfile() override;

  TProfileTree Tree;
  TProfileItemModel* Model = nullptr;
  QTreeView* DropDown = nullptr;
  // The mode the profile dialog opens in (True: comparison).
  bool qorEditMode = false;
  QMenu* PopupMenu = nullptr;  // none in folders-only mode

  // Only folders, no context menu, and the file never written.
  void SetFoldersOnly(bool aValue);
  // A tree view that shows the same entries and follows the focus.
  void SetVirtualTree(QTreeView* aView);

  void LoadProfiles() { Tree.LoadProfiles(); }
  void SaveProfiles() { Tree.SaveProfiles(); }
  // The focused entry's profile; saves first when modified.
  TProfileData* data() { return Tree.data(); }
  TProfileNode* Focused() const { return Tree.Focused(); }
  // Focuses an entry as the user's choice does: OnBeforeChange first.
  void SelectNode(TProfileNode* aNode);
  // The text shown when no entry is focused.
  QString DisplayText() const;

  // ---- commands; each is silent when its entry is missing or the user cancels.
  void ProfileAdd();
  void ProfileCopy();
  void ProfileEdit();
  void ProfileDelete();
  void FolderAdd();
  void FolderEdit();
  void FolderDelete();
  void ProfileSaveToINI() {}

  std::function<void()> OnBeforeChange;
  std::function<void()> OnChange;

  void showPopup() override;
  void hidePopup() override;

 private:
  // The combo's own text and the linked tree follow the focused entry.
  void ShowFocused();
  void Confirmed(const std::string& aQuestion, const std::function<void()>& aThen);

  QTreeView* fVirtualTree = nullptr;
  bool fShowing = false;
};

}  // namespace qor
