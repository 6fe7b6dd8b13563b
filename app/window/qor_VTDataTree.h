// The object tree of the Compare page: a tree view over the display-free
// object tree (qor_ObjTree), whose nodes below an object are made when the
// user opens it; state and kind images, the grey ghosted texts of excluded
// objects, the text after each caption, its context menu, and the
// difference grid it fills with the selected object's two definitions.
#pragma once

#include <QAbstractItemModel>
#include <QTreeView>

#include <functional>
#include <memory>

#include "qor_ObjTree.h"

class QAction;
class QMenu;

namespace qor {

class TDiffGrid;

// The item model over one TObjTree; a node's children are made when the
// view first asks for their count.
class TObjTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TObjTreeModel(QObject* aParent = nullptr) : QAbstractItemModel(aParent) {}
  // Shows aTree (nullptr: nothing); the model does not own it.
  void SetTree(TObjTree* aTree);
  TObjTree* Tree() const { return fTree; }
  // The tree changed beneath: shown again from its roots.
  void Refresh();

  static TObjTreeNode* Node(const QModelIndex& aIndex) { return static_cast<TObjTreeNode*>(aIndex.internalPointer()); }
  QModelIndex IndexOf(TObjTreeNode* aNode) const;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent) const override;
  QModelIndex parent(const QModelIndex& aIndex) const override;
  int rowCount(const QModelIndex& aParent) const override;
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& aParent) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;

  // The roles the delegate paints the text after the caption with.
  static constexpr int StaticTextRole = Qt::UserRole + 1;
  static constexpr int StateRole = Qt::UserRole + 2;

 private:
  TObjTree* fTree = nullptr;
};

class TVTDataTree : public QTreeView {
  Q_OBJECT
 public:
  explicit TVTDataTree(QWidget* aParent = nullptr);
  ~TVTDataTree() override;

  // The grid the selection fills; may be null.
  TDiffGrid* DiffGrid = nullptr;

  // Shows a tree built elsewhere (the comparison builds it off the window's
  // thread); the view owns it from then on.
  void ShowTree(std::unique_ptr<TObjTree> aTree);
  // Rebuilds from the shown models with "Show differences only" or not.
  void BuildDataTree(TObjs* aMaster, TObjs* aTarget, bool aShowDiff);
  // The same from the shown models, with or without the filter.
  void Rebuild(bool aShowDiff);
  void Clear();
  TObjTree& Data() { return *fTree; }
  TObjTreeModel& Model() { return *fModel; }

  // The profile that receives exclusions and pairings (see TObjTree).
  void SetProfileData(TProfileData* aProfile) { fTree->ProfileData = aProfile; }

  // The commands of the context menu.
  void ExpandAllNodes();
  void CollapseAllNodes();
  void ExcludeSelected(bool aExclude);
  void ExcludeAll(bool aExclude);
  // Runs the properties dialog on the current node; True when confirmed.
  bool ShowProperties();
  // Selects the next object node whose caption starts with aText.
  bool FindNext(const QString& aText);

  QMenu* PopupMenu = nullptr;
  QAction *DiffItem = nullptr, *PropItem = nullptr;
  QAction *ExpandItem = nullptr, *CollapseItem = nullptr, *ExcludeItem = nullptr, *IncludeItem = nullptr,
          *ExcludeAllItem = nullptr, *IncludeAllItem = nullptr;
  // Replaces the modal dialog in tests: gets the choices, returns the
  // chosen index (-1 none) or -2 for Cancel.
  std::function<int(const TObjTree::TCandidates&)> ChooseReference;

  // Fills the grid from the current node.
  void FillDiffGrid();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;

 private:
  void Rebuilt();
  std::unique_ptr<TObjTree> fTree;
  TObjTreeModel* fModel;
};

// The images of the tree: the state image (0 to 5) and the kind image
// (0 to 30) of a node side by side.
QIcon ObjTreeNodeIcon(int aState, int aImage, bool aGhosted);

}  // namespace qor
