/*
 * Shows a tree of compared database objects, with a state image and a kind image on each row, and
 * fills a grid with the two definitions of the current node. The view owns the TObjTree; the model
 * only points to it and puts raw node pointers into its indexes. Whatever replaces or rebuilds
 * nodes must therefore detach or reset the model, and then refill the grid, because a reset does
 * not announce a new current row. Menu commands and double clicks change exclusions or the pairing
 * of objects in the tree, and the model reads the new state from the nodes when the rows are
 * painted.
 */
#include "window/qor_VTDataTree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "model/objects/qorClasses.h"
#include "window/Diff_Grid.h"
#include "window/vxObjProperties.h"
#include "window/vxQtText.h"

namespace qor {

// ---- images ----------------------------------------------------------------------------------

namespace {

constexpr int kIconSize = 16;

// A state image: green check (equal), amber check (group with
// differences), green plus (master only), red minus (target only), two
// opposed white arrows on orange (differ, and the database node), as the
// manual names them.
QPixmap StatePixmap(int aState) {
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  // A negative state leaves the image transparent, so the kind image beside it keeps its place.
  if (aState < 0) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  auto check = [&](QColor aColor) {
    p.setPen(QPen(aColor, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
  };
  // Besides drawing the disc, this leaves a white round-capped pen set, with which the plus and
  // minus cases draw their strokes.
  auto badge = [&](QColor aColor) {
    p.setPen(QPen(aColor.darker(140), 1));
    p.setBrush(aColor);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
  };
  switch (aState) {
    case tsEqual: check(QColor(30, 150, 40)); break;
    case tsGroupDiffer: check(QColor(230, 150, 0)); break;
    case tsMasterOnly:
      badge(QColor(40, 160, 60));
      p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
      p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
      break;
    case tsTargetOnly:
      badge(QColor(210, 40, 40));
      p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
      break;
    default: {  // differ, database: two arrows, one each way, their heads filled to be seen at this size
      badge(QColor(220, 90, 20));
      p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(4, 5.5), QPointF(9.5, 5.5));
      p.drawLine(QPointF(6.5, 10.5), QPointF(12, 10.5));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(9, 2.8), QPointF(12.8, 5.5), QPointF(9, 8.2)}));
      p.drawPolygon(QPolygonF({QPointF(7, 7.8), QPointF(3.2, 10.5), QPointF(7, 13.2)}));
      break;
    }
  }
  return pm;
}

// A kind image: a coloured tile with the kind's letter; arrows for the
// dependency groups.
QPixmap KindPixmap(int aImage) {
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  if (aImage < 0) return pm;
  struct K {
    int image;
    const char* letter;
    QColor color;
  };
  static const K kinds[] = {
      {0, "D", QColor(120, 120, 120)}, {1, "T", QColor(40, 100, 200)},  {2, "V", QColor(40, 150, 160)},
      {3, "G", QColor(150, 100, 40)},  {4, "P", QColor(130, 60, 170)},  {5, "Tr", QColor(190, 70, 120)},
      {6, "F", QColor(100, 60, 170)},  {7, "E", QColor(200, 60, 40)},   {8, "I", QColor(60, 130, 60)},
      {9, "R", QColor(180, 130, 30)},  {15, "Gr", QColor(120, 110, 60)}, {18, "PK", QColor(200, 150, 0)},
      {19, "FK", QColor(90, 90, 200)}, {20, "U", QColor(40, 140, 120)}, {21, "?", QColor(150, 150, 60)},
      {24, "Us", QColor(180, 130, 30)}, {25, "Lg", QColor(180, 130, 30)}, {26, "Cv", QColor(90, 90, 90)},
      {27, "Op", QColor(90, 90, 90)},  {28, "Oc", QColor(90, 90, 90)},  {29, "Ev", QColor(170, 90, 40)},
      {30, "Co", QColor(90, 90, 90)},
  };
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (aImage == 13 || aImage == 14) {
    // "Use in..." points left, "Use of..." right.
    p.setPen(QPen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const bool right = aImage == 14;
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    // The head's two strokes run from the tip back by 4 pixels: from 13 to 9 for the right arrow,
    // from 3 to 7 for the left one.
    const double tip = right ? 13 : 3, back = right ? 9 : 7;
    p.drawLine(QPointF(tip, 8), QPointF(back, 4.5));
    p.drawLine(QPointF(tip, 8), QPointF(back, 11.5));
    return pm;
  }
  // An image number that is not in the table leaves the pixmap transparent.
  for (const auto& k : kinds)
    if (k.image == aImage) {
      p.setPen(Qt::NoPen);
      p.setBrush(k.color);
      p.drawRoundedRect(QRectF(1, 2, 14, 12), 2.5, 2.5);
      QFont f = QApplication::font();
      // Two letters need the smaller size to fit into the 14 pixel wide tile.
      f.setPixelSize(std::strlen(k.letter) > 1 ? 7 : 10);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRectF(1, 2, 14, 12), Qt::AlignCenter, k.letter);
      break;
    }
  return pm;
}

// Paints the caption, then the text after it in the link colour (grey for
// excluded objects' both texts).
class TObjTreeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    // The base paints background, icon and caption first; the extra text is then drawn over the
    // free space to the right of the caption.
    QStyledItemDelegate::paint(aPainter, aOption, aIndex);
    const QString extra = aIndex.data(TObjTreeModel::StaticTextRole).toString();
    if (extra.isEmpty()) return;
    QStyleOptionViewItem opt = aOption;
    // The option passed in does not carry the row's text and icon yet. They are needed here to
    // find the text rectangle and to measure the caption.
    initStyleOption(&opt, aIndex);
    const QWidget* w = opt.widget;
    const QRect text = w->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
    const int used = opt.fontMetrics.horizontalAdvance(opt.text) + 8;
    QRect r = text.adjusted(used, 0, 0, 0);
    // A caption that fills the column leaves no room, and the extra text is left out.
    if (r.width() <= 0) return;
    aPainter->save();
    const bool focused = (opt.state & QStyle::State_Selected) && (opt.state & QStyle::State_HasFocus);
    // The model gives a foreground colour only to excluded nodes, so a valid value here stands for
    // "excluded". A colour given for another reason would turn the extra text grey too.
    const bool excluded = aIndex.data(Qt::ForegroundRole).isValid();
    QColor c = focused ? opt.palette.color(QPalette::HighlightedText)
                       : excluded ? opt.palette.color(QPalette::Mid) : opt.palette.color(QPalette::Link);
    aPainter->setPen(c);
    aPainter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                       opt.fontMetrics.elidedText(extra, Qt::ElideRight, r.width()));
    aPainter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QSize s = QStyledItemDelegate::sizeHint(aOption, aIndex);
    const QString extra = aIndex.data(TObjTreeModel::StaticTextRole).toString();
    // The 8 pixels are the same gap that paint leaves after the caption; the two must change
    // together.
    if (!extra.isEmpty()) s.rwidth() += aOption.fontMetrics.horizontalAdvance(extra) + 8;
    return s;
  }
};

}  // namespace

QIcon ObjTreeNodeIcon(int aState, int aImage, bool aGhosted) {
  static QHash<int, QIcon> cache;
  // The key packs all three inputs, with -1 allowed for both numbers: state 1 and image 1 give
  // 2004, and 2005 when ghosted. Keys stay distinct while aImage is at most 498, since (498 + 1) *
  // 2 + 1 = 999 still fits below the next state's thousand.
  const int key = (aState + 1) * 1000 + (aImage + 1) * 2 + (aGhosted ? 1 : 0);
  if (auto it = cache.find(key); it != cache.end()) return *it;
  QPixmap pm(kIconSize * 2 + 2, kIconSize);
  pm.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap goes into the icon.
    QPainter p(&pm);
    p.drawPixmap(0, 0, StatePixmap(aState));
    // The opacity is set after the state image is drawn, so only the kind image fades for an
    // excluded object.
    if (aGhosted) p.setOpacity(0.35);
    p.drawPixmap(kIconSize + 2, 0, KindPixmap(aImage));
  }
  QIcon icon(pm);
  cache.insert(key, icon);
  return icon;
}

// ---- model -----------------------------------------------------------------------------------

void TObjTreeModel::SetTree(TObjTree* aTree) {
  beginResetModel();
  fTree = aTree;
  endResetModel();
}

// For a tree that is still the same object but whose nodes have changed: the reset makes the view
// drop its indexes, which hold pointers to the old nodes. Selection and expanded rows are lost
// with them.
void TObjTreeModel::Refresh() {
  beginResetModel();
  endResetModel();
}

QModelIndex TObjTreeModel::IndexOf(TObjTreeNode* aNode) const {
  if (!aNode || !fTree) return {};
  int row = aNode->IndexInParent();
  // A node without a parent is sought in the list of roots, and its position there becomes the
  // row.
  if (!aNode->Parent) {
    const auto& roots = fTree->Roots();
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == aNode) row = static_cast<int>(i);
  }
  return row < 0 ? QModelIndex() : createIndex(row, 0, aNode);
}

// The node's address is stored in the index, and parent, rowCount and data get back to the node
// through it. An index must therefore not outlive its node. A column other than 0 or a row out of
// range gives an invalid index.
QModelIndex TObjTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (!fTree || aColumn != 0 || aRow < 0) return {};
  if (!aParent.isValid()) {
    const auto& roots = fTree->Roots();
    return static_cast<std::size_t>(aRow) < roots.size() ? createIndex(aRow, 0, roots[aRow].get()) : QModelIndex();
  }
  const auto& kids = Node(aParent)->Children();
  return static_cast<std::size_t>(aRow) < kids.size() ? createIndex(aRow, 0, kids[aRow].get()) : QModelIndex();
}

QModelIndex TObjTreeModel::parent(const QModelIndex& aIndex) const {
  if (!aIndex.isValid()) return {};
  return IndexOf(Node(aIndex)->Parent);
}

int TObjTreeModel::rowCount(const QModelIndex& aParent) const {
  if (!fTree) return 0;
  if (!aParent.isValid()) return static_cast<int>(fTree->Roots().size());
  return static_cast<int>(Node(aParent)->Children().size());
}

bool TObjTreeModel::hasChildren(const QModelIndex& aParent) const {
  if (!fTree) return false;
  if (!aParent.isValid()) return !fTree->Roots().empty();
  return Node(aParent)->HasChildren();
}

QVariant TObjTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  TObjTreeNode* node = Node(aIndex);
  switch (aRole) {
    case Qt::DisplayRole: return Q(TObjTree::Text(*node));
    case StaticTextRole: return Q(TObjTree::StaticText(*node));
    case StateRole: return node->StateIndex;
    case Qt::DecorationRole: return ObjTreeNodeIcon(node->StateIndex, node->ImageIndex, TObjTree::Excluded(*node));
    case Qt::ForegroundRole:
      // The delegate takes any valid colour as the mark of an excluded node, so other nodes must
      // get an empty value.
      if (TObjTree::Excluded(*node)) return QApplication::palette().color(QPalette::Mid);
      return {};
    case Qt::ToolTipRole: {
      static const char* const kStates[] = {"", "equal", "only in the master", "differs", "only in the target",
                                            "has differences"};
      // The test keeps the state inside kStates; state 0, a negative one or one above 5 has no
      // tooltip.
      if (node->StateIndex >= 1 && node->StateIndex <= 5)
        return Q(TObjTree::Text(*node)) + ": " + kStates[node->StateIndex] +
               (TObjTree::Excluded(*node) ? " (excluded)" : "");
      return {};
    }
    default: return {};
  }
}

// ---- view ------------------------------------------------------------------------------------

TVTDataTree::TVTDataTree(QWidget* aParent) : QTreeView(aParent), fTree(std::make_unique<TObjTree>()) {
  fModel = new TObjTreeModel(this);
  fModel->SetTree(fTree.get());
  setModel(fModel);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Two images of 16 pixels and a gap of 2 make 34 by 16, the size ObjTreeNodeIcon draws. A
  // smaller icon size would make Qt scale the pair down.
  setIconSize(QSize(kIconSize * 2 + 2, kIconSize));
  setItemDelegate(new TObjTreeDelegate(this));
  // mouseDoubleClickEvent opens and closes nodes itself. If Qt did so as well, the two would
  // cancel each other out.
  setExpandsOnDoubleClick(false);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("DBTreePopup");
  DiffItem = PopupMenu->addAction("Show differences only");
  DiffItem->setCheckable(true);
  ExpandItem = PopupMenu->addAction("Expand all");
  CollapseItem = PopupMenu->addAction("Collapse all");
  PopupMenu->addSeparator();
  ExcludeItem = PopupMenu->addAction("Exclude object");
  IncludeItem = PopupMenu->addAction("Include object");
  ExcludeAllItem = PopupMenu->addAction("Exclude all");
  IncludeAllItem = PopupMenu->addAction("Include all");
  PopupMenu->addSeparator();
  PropItem = PopupMenu->addAction("Properties...");
  // The signal is triggered, not toggled, so the setChecked call in ShowTree updates the mark
  // without starting a rebuild.
  connect(DiffItem, &QAction::triggered, this, [this](bool aOn) {
    if (fTree->MObjs() && fTree->TObjsOf()) Rebuild(aOn);
  });
  connect(ExpandItem, &QAction::triggered, this, [this] { ExpandAllNodes(); });
  connect(CollapseItem, &QAction::triggered, this, [this] { CollapseAllNodes(); });
  connect(ExcludeItem, &QAction::triggered, this, [this] { ExcludeSelected(true); });
  connect(IncludeItem, &QAction::triggered, this, [this] { ExcludeSelected(false); });
  connect(ExcludeAllItem, &QAction::triggered, this, [this] { ExcludeAll(true); });
  connect(IncludeAllItem, &QAction::triggered, this, [this] { ExcludeAll(false); });
  connect(PropItem, &QAction::triggered, this, [this] { ShowProperties(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
    // The commands that change the profile need one.
    const bool profile = fTree->ProfileData != nullptr;
    for (QAction* a : {PropItem, ExcludeItem, IncludeItem, ExcludeAllItem, IncludeAllItem}) a->setEnabled(profile);
    PopupMenu->popup(viewport()->mapToGlobal(aPos));
  });
  // This must follow setModel, which gives the view a new selection model. A model reset clears
  // the current row without this signal, which is why the methods that change the tree call
  // FillDiffGrid themselves.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FillDiffGrid(); });
}

TVTDataTree::~TVTDataTree() {
  // The model is a child of the widget and is deleted by the base destructor, after fTree is gone.
  // Detaching it first leaves it no pointer to a freed tree.
  fModel->SetTree(nullptr);
}

void TVTDataTree::Rebuilt() {
  fModel->Refresh();
  FillDiffGrid();
}

// Takes ownership of the new tree; null shows an empty one. The model is detached before the
// assignment because that frees the old tree and its nodes.
void TVTDataTree::ShowTree(std::unique_ptr<TObjTree> aTree) {
  TProfileData* profile = fTree->ProfileData;
  fModel->SetTree(nullptr);
  fTree = aTree ? std::move(aTree) : std::make_unique<TObjTree>();
  // A tree that brings no profile takes over the one of the tree it replaces, so that the profile
  // commands stay enabled.
  if (!fTree->ProfileData) fTree->ProfileData = profile;
  fModel->SetTree(fTree.get());
  DiffItem->setChecked(fTree->ShowDiff());
  FillDiffGrid();
}

void TVTDataTree::BuildDataTree(TObjs* aMaster, TObjs* aTarget, bool aShowDiff) {
  // The model is detached while the nodes are rebuilt, so the view cannot reach a node that is
  // being replaced.
  fModel->SetTree(nullptr);
  fTree->BuildDataTree(aMaster, aTarget, aShowDiff);
  fModel->SetTree(fTree.get());
  FillDiffGrid();
}

void TVTDataTree::Rebuild(bool aShowDiff) {
  fModel->SetTree(nullptr);
  fTree->Rebuild(aShowDiff);
  fModel->SetTree(fTree.get());
  FillDiffGrid();
}

void TVTDataTree::Clear() {
  fModel->SetTree(nullptr);
  fTree->Clear();
  fModel->SetTree(fTree.get());
  // No node is current after the reset, so the grid is emptied directly.
  if (DiffGrid) DiffGrid->Clear(true, true);
}

void TVTDataTree::ExpandAllNodes() { expandAll(); }
void TVTDataTree::CollapseAllNodes() { collapseAll(); }

void TVTDataTree::ExcludeSelected(bool aExclude) {
  QModelIndexList rows = selectionModel()->selectedRows();
  // Without selected rows the command acts on the current row, if there is one.
  if (rows.isEmpty() && currentIndex().isValid()) rows << currentIndex();
  for (const QModelIndex& i : rows) fTree->SetNodeExclude(TObjTreeModel::Node(i), aExclude);
  // Exclusion changes only how rows look, so a repaint is enough; a model reset would lose the
  // selection and the expanded rows.
  viewport()->update();
}

void TVTDataTree::ExcludeAll(bool aExclude) {
  fTree->SetAllExclude(aExclude);
  viewport()->update();
}

// Returns true only when a choice was applied. A node, a profile and both sides of the comparison
// are required, and the tree may still refuse the node through Allowed.
bool TVTDataTree::ShowProperties() {
  TObjTreeNode* node = TObjTreeModel::Node(currentIndex());
  if (!node || !fTree->ProfileData || !fTree->MObjs() || !fTree->TObjsOf()) return false;
  const TObjTree::TCandidates offer = fTree->PropertyCandidates(*node);
  if (!offer.Allowed) return false;
  int choice;
  if (ChooseReference) {
    choice = ChooseReference(offer);
  } else {
    TObjPropDlg dlg(offer, this);
    // The choice is -2 for cancel and otherwise an index into offer.Items; -1 passes a null object
    // to ApplyProperty. ChooseReference, when set, replaces the dialog and must answer by the same
    // rule.
    choice = dlg.exec() == QDialog::Accepted ? dlg.Choice() : -2;
  }
  if (choice == -2) return false;
  TDbObj* chosen = choice >= 0 ? offer.Items[static_cast<std::size_t>(choice)].first : nullptr;
  // The object is remembered because the node may not survive the change; the row is found again
  // through the object after the rebuild.
  TDbObj* shown = node->Obj;
  fTree->ApplyProperty(*node, chosen);
  fTree->ProfileModified = true;
  Rebuilt();
  // The pair stays in view.
  if (TObjTreeNode* again = fTree->FindObjNode(shown)) {
    const QModelIndex i = fModel->IndexOf(again);
    scrollTo(i);
    // Making the row current also fills the grid again, through currentChanged.
    setCurrentIndex(i);
  }
  return true;
}

bool TVTDataTree::FindNext(const QString& aText) {
  if (aText.isEmpty()) return false;
  TObjTreeNode* from = TObjTreeModel::Node(currentIndex());
  // Only an object node serves as the starting point; from another kind of node the search gets
  // none.
  TObjTreeNode* found = fTree->FindByCaption(S(aText), from && from->Kind == TTreeNodeKind::tnObject ? from : nullptr);
  // A miss is tried again without a starting point, so the search wraps round to matches that lie
  // before the current node.
  if (!found && from) found = fTree->FindByCaption(S(aText));
  if (!found) return false;
  const QModelIndex i = fModel->IndexOf(found);
  scrollTo(i);
  setCurrentIndex(i);
  return true;
}

void TVTDataTree::FillDiffGrid() {
  if (!DiffGrid) return;
  // Clearing comes first, so a node without an object, such as a group, leaves the grid empty
  // rather than with the previous node's texts.
  DiffGrid->Clear(true, true);
  TObjTreeNode* node = TObjTreeModel::Node(currentIndex());
  if (!node || !node->Obj) return;
  // This runs from a signal handler, and an exception must not pass through Qt's event loop; it is
  // shown as a message instead.
  try {
    const TObjTree::TDefinitions defs = TObjTree::Definitions(*node);
    DiffGrid->SetText1(defs.Master);
    DiffGrid->SetText2(defs.Target);
    DiffGrid->Compare();
  } catch (const std::exception& e) {
    QMessageBox::warning(this, "Sorvane", e.what());
  }
}

void TVTDataTree::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  QTreeView::mouseDoubleClickEvent(aEvent);
  // With a profile a double click is meant for the properties, and the node is not toggled even
  // when ShowProperties declines. Without one it opens or closes the node.
  if (fTree->ProfileData && currentIndex().isValid()) {
    ShowProperties();
    return;
  }
  if (currentIndex().isValid()) setExpanded(currentIndex(), !isExpanded(currentIndex()));
}

}  // namespace qor
