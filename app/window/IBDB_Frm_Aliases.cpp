// The main window's alias tree: showing it with its check marks, the alias
// and folder commands (each saves the alias file), and the alias selectors
// filled from it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "window/IBDB_Frm.h"
#include "model/base/qorUtils.h"
#include "window/vxDbInfDlg.h"
#include "vxEngineHost.h"
#include "window/vxFrameDBParams.h"
#include "window/vxQtText.h"

namespace qor {

namespace {

// Shows the alias model as a check-box tree, runs the commands that change it and fills the four
// alias selectors from it. Each tree item carries only the address of its TAliasNode, which
// ItemNode reads back, so items must be rebuilt once nodes go. Adding, editing and deleting change
// the model first and then end in AliasesChanged, which sorts, redraws the tree, puts the current
// item back, refills the selectors and saves. Check marks are kept in fChecked by node address,
// outside the tree, so they outlast a redraw. fShowingAliases is raised while the code itself
// writes to items.
const TAliasNode* ItemNode(const QTreeWidgetItem* aItem) {
  return aItem ? reinterpret_cast<const TAliasNode*>(aItem->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Draws an alias selector's entries indented by their depth in the alias
// tree, so that the aliases of a folder stand under it.
class TAliasComboDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Pixels per tree level: an entry two folders deep starts 32 pixels further right.
  static constexpr int kIndent = 16;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QStyleOptionViewItem opt = aOption;
    // Only the left edge moves; the right edge stays, so a deep entry gets narrower instead of
    // running out of the row.
    opt.rect.adjust(Depth(aIndex) * kIndent, 0, 0, 0);
    QStyledItemDelegate::paint(aPainter, opt, aIndex);
  }
  // Adds the same indent to the wanted width, so that the room paint takes away on the left is
  // asked for here.
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return QStyledItemDelegate::sizeHint(aOption, aIndex) + QSize(Depth(aIndex) * kIndent, 0);
  }

 private:
  // An entry without the role gives an invalid variant, which toInt turns into 0, so it is drawn
  // without indent.
  static int Depth(const QModelIndex& aIndex) { return aIndex.data(TIBDBForm::kAliasDepthRole).toInt(); }
};

bool Confirm(QWidget* aParent, const std::string& aText) {
  return QMessageBox::question(aParent, QApplication::applicationName(), Q(aText),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

// ---- the tree --------------------------------------------------------------------------------

void TIBDBForm::ShowAliasTree() {
  // Writing texts and check states emits itemChanged just as a user's click does; the flag marks
  // these changes as the code's own.
  fShowingAliases = true;
  // This deletes the items and with them the current one, so a caller that wants to keep the
  // selection has to set it again, as AliasesChanged does.
  VTSrv->clear();
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  // A std::function, because the lambda calls itself for the children and needs a name it can
  // capture.
  std::function<void(const std::vector<std::unique_ptr<TAliasNode>>&, QTreeWidgetItem*)> fill =
      [&](const std::vector<std::unique_ptr<TAliasNode>>& aNodes, QTreeWidgetItem* aParent) {
        for (const auto& node : aNodes) {
          auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(VTSrv);
          item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.get())));
          item->setText(0, Q(node->Data().Caption));
          if (node->Data().DbData().IsFolder()) {
            // Folders carry no check box.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setIcon(0, folderIcon);
          } else {
            item->setText(1, Q(node->Data().Database_Name()));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The mark is read from the form's own set, since the old items are gone by now. Bold
            // type repeats it and has to change along with it, here and in SetChecked.
            const bool checked = IsChecked(node.get());
            item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            QFont font = item->font(0);
            font.setBold(checked);
            item->setFont(0, font);
          }
          fill(node->Children(), item);
        }
      };
  fill(Aliases.TopLevel(), nullptr);
  // A redraw does not remember which folders were collapsed: all of them are open afterwards.
  VTSrv->expandAll();
  VTSrv->resizeColumnToContents(0);
  fShowingAliases = false;
}

// Null when no item is current, which each command tests first. The cast takes off the const that
// ItemNode adds, since the commands edit the node.
TAliasNode* TIBDBForm::CurSrvNode() const { return const_cast<TAliasNode*>(ItemNode(VTSrv->currentItem())); }

TDBInfo_Data* TIBDBForm::CurSrvDbInfoData() const {
  TAliasNode* node = CurSrvNode();
  return node ? &node->Data() : nullptr;
}

// Finds the item by node address, as items do not survive ShowAliasTree. A null node, or one not
// in the tree, leaves no item current.
void TIBDBForm::SetCurSrvNode(const TAliasNode* aNode) {
  for (QTreeWidgetItemIterator it(VTSrv); *it; ++it)
    if (ItemNode(*it) == aNode) {
      VTSrv->setCurrentItem(*it);
      VTSrv->scrollToItem(*it);
      return;
    }
  VTSrv->setCurrentItem(nullptr);
}

// New records take this value plus one: with IDs 1, 4 and 7 the next is 8, and in an empty list it
// is 1. Folders and aliases share one number range, because ParentID refers to a folder by its ID.
std::int32_t TIBDBForm::CurSrvMaxID() const {
  std::int32_t id = 0;
  for (const TAliasNode* node : Aliases.Nodes()) id = std::max(id, node->Data().DbData().ID);
  return id;
}

void TIBDBForm::SetChecked(const TAliasNode* aNode, bool aChecked) {
  // Leaving when the state is already right keeps fAliasCheckCount in step with fChecked: ticking
  // an alias twice must not count it twice. Folders never enter the set.
  if (!aNode || aNode->Data().DbData().IsFolder() || IsChecked(aNode) == aChecked) return;
  if (aChecked)
    fChecked.insert(aNode);
  else
    fChecked.erase(aNode);
  SetAliasCheckCount(fAliasCheckCount + (aChecked ? 1 : -1));
  for (QTreeWidgetItemIterator it(VTSrv); *it; ++it)
    if (ItemNode(*it) == aNode) {
      // The item is brought in line with the set under the same flag as in ShowAliasTree, so this
      // write can be told from a user's click.
      fShowingAliases = true;
      (*it)->setCheckState(0, aChecked ? Qt::Checked : Qt::Unchecked);
      QFont font = (*it)->font(0);
      font.setBold(aChecked);
      (*it)->setFont(0, font);
      fShowingAliases = false;
      break;
    }
}

void TIBDBForm::SetAliasCheckCount(int aValue) {
  fAliasCheckCount = aValue;
  PanelAliasCount->setText(aValue > 0 ? "Selected: " + QString::number(aValue) : " ");
}

// The result tells whether an alias is ticked, and a null list just asks that. With nothing
// ticked, the list may still receive the one alias chosen in ComboTreeS while the result stays
// false, so callers must not take false for an empty list.
bool TIBDBForm::VTSrvChecked(std::vector<std::string>* aDatabases) const {
  if (aDatabases) aDatabases->clear();
  bool any = false;
  for (const TAliasNode* node : Aliases.Nodes())
    if (IsChecked(node)) {
      any = true;
      if (aDatabases) aDatabases->push_back(node->Data().Database_Name());
    }
  if (!any && aDatabases)
    if (const TDBInfo_Data* d = ComboAlias(ComboTreeS)) aDatabases->push_back(d->Database_Name());
  return any;
}

bool TIBDBForm::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aObject != VTSrv || (aEvent->type() != QEvent::KeyPress && aEvent->type() != QEvent::KeyRelease))
    return QMainWindow::eventFilter(aObject, aEvent);
  const auto* key = static_cast<QKeyEvent*>(aEvent);
  if (aEvent->type() == QEvent::KeyRelease) {
    // Space moves on to the next node once it has ticked this one.
    if (key->key() != Qt::Key_Space) return false;
    // On the last row there is no item below, and the current one stays.
    if (QTreeWidgetItem* next = VTSrv->itemBelow(VTSrv->currentItem())) VTSrv->setCurrentItem(next);
    return true;
  }
  switch (key->key()) {
    case Qt::Key_Insert: CmdAddAliasExecute(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: CmdEdtAliasExecute(); return true;
    case Qt::Key_Delete: CmdDelAliasExecute(); return true;
    case Qt::Key_Space:
      // SetChecked ignores a folder. Returning true in either case keeps the tree's own handling
      // of Space from toggling the box a second time.
      if (const TAliasNode* node = CurSrvNode()) SetChecked(node, !IsChecked(node));
      return true;
    default: return false;
  }
}

void TIBDBForm::CmdDbListViewExecute(bool aShow) {
  if (PanelDbAliases) PanelDbAliases->setVisible(aShow);
  // The text names what the next click will do, so it is the opposite of the state just set.
  const char* text = aShow ? "Hide Databases" : "Show Databases";
  CmdDbListView->setText(text);
  CmdDbListView->setToolTip(text);
}

// ---- the selectors -----------------------------------------------------------------------------

const TDBInfo_Data* TIBDBForm::ComboAlias(const QComboBox* aBox) const {
  // The selector holds only names, so the alias is looked up by its text. Folders are passed over,
  // even one with the same name, and of equal names the first wins. The result points into the
  // alias model and must not be kept beyond the node's life.
  if (aBox->currentIndex() < 0) return nullptr;
  const std::string name = S(aBox->currentText());
  for (const TAliasNode* node : Aliases.Nodes())
    if (!node->Data().DbData().IsFolder() && node->Data().DbData().DatabaseAlias == name) return &node->Data();
  return nullptr;
}

void TIBDBForm::SyncComboBoxes() {
  // Each selector keeps its alias while that still exists. Folders head
  // their aliases, shown but never chosen.
  for (QComboBox* box : {ComboTreeM, ComboTreeT, ComboTreeS, ComboTreeSc}) {
    // A null string stands for "nothing chosen" and is tested with isNull below. The choice is
    // remembered by name, so after a rename the old name is not found and the selector ends up
    // empty.
    const QString chosen = box->currentIndex() >= 0 ? box->currentText() : QString();
    // Clearing and refilling would otherwise report choices from a half-filled list. As the final
    // choice is silent too, the calls after the loop pass it on by hand.
    const QSignalBlocker block(box);
    box->clear();
    // This method runs after each change of the aliases; the test keeps it from making a new
    // delegate every time. The box is the delegate's parent and frees it.
    if (!dynamic_cast<TAliasComboDelegate*>(box->itemDelegate())) box->setItemDelegate(new TAliasComboDelegate(box));
    for (const TAliasNode* node : Aliases.Nodes()) {
      const TDatabaseData& db = node->Data().DbData();
      int depth = 0;
      // Counts the folders above the node: 0 at top level, 2 for an alias in a folder within a
      // folder.
      for (const TAliasNode* up = node->Parent(); up; up = up->Parent()) ++depth;
      if (!db.IsFolder()) {
        box->addItem(Q(db.DatabaseAlias));
      } else {
        box->addItem(style()->standardIcon(QStyle::SP_DirIcon), Q(node->Data().Caption));
        // Without flags the heading can be neither selected nor enabled; the search below relies
        // on this to skip a folder named like the chosen alias.
        if (auto* items = qobject_cast<QStandardItemModel*>(box->model()))
          items->item(box->count() - 1)->setFlags(Qt::NoItemFlags);
      }
      box->setItemData(box->count() - 1, depth, kAliasDepthRole);
    }
    int at = -1;
    if (!chosen.isNull())
      for (int i = 0; i < box->count() && at < 0; ++i)
        if (box->itemText(i) == chosen && (box->model()->flags(box->model()->index(i, 0)) & Qt::ItemIsEnabled)) at = i;
    box->setCurrentIndex(at);
  }
  for (QComboBox* box : {ComboTreeM, ComboTreeT, ComboTreeS}) ComboTreeMChange(box);
  // This selector has no branch in ComboTreeMChange, so its blocked signal is sent here instead,
  // even if the index is the same as before.
  emit ComboTreeSc->currentIndexChanged(ComboTreeSc->currentIndex());
  emit AliasesSynced();
}

void TIBDBForm::ComboTreeMChange(QComboBox* aBox) {
  // Null when nothing is chosen; the labels then show a single space.
  const TDBInfo_Data* d = ComboAlias(aBox);
  const QString name = d ? Q(d->Database_Name()) : QString(" ");
  if (aBox == ComboTreeS) {
    LabelDBNameS->setText(name);
    LabelFileBkp->setText(d ? Q(d->DbData().BkpFileName) : " ");
    LabelFileRst->setText(d ? Q(d->DbData().RstFileName) : " ");
    return;
  }
  (aBox == ComboTreeM ? LabelDbNameM : LabelDbNameT)->setText(name);
  // The type box shows a database side's alias type; the script type the
  // user chose stays for when the side is a script again.
  if (d && (aBox == ComboTreeM ? cbDbScM : cbDbScT)->currentIndex() == 0) {
    // The custom OLE DB type is shown at the fixed index 10; for the others InternalDatabaseType
    // is itself the index into the type box.
    const TDatabaseType type = d->DbData().DatabaseType();
    fShowingAliasType = true;
    (aBox == ComboTreeM ? cbDBTypeM : cbDBTypeT)
        ->setCurrentIndex(type == TDatabaseType::dbCustomOLEDB ? 10 : d->DbData().InternalDatabaseType);
    fShowingAliasType = false;
  }
}

void TIBDBForm::cbDbScChange(bool aTarget) {
  // A side is read from its alias or from its script files: only the
  // controls of its source are shown, and the type of an alias is the
  // alias's own (shown, not chosen).
  const bool script = (aTarget ? cbDbScT : cbDbScM)->currentIndex() == 1;
  (aTarget ? ComboTreeT : ComboTreeM)->setVisible(!script);
  (aTarget ? LabelDbNameT : LabelDbNameM)->setVisible(!script);
  (aTarget ? FilenameEditT : FilenameEditM)->setVisible(script);
  (aTarget ? BtnBrowseT : BtnBrowseM)->setVisible(script);
  (aTarget ? cbDBTypeT : cbDBTypeM)->setEnabled(script);
  // Puts back the type remembered for this side, entry 0 for master and 1 for target, since an
  // alias may have changed the box meanwhile.
  if (script)
    (aTarget ? cbDBTypeT : cbDBTypeM)->setCurrentIndex(fScriptType[aTarget ? 1 : 0]);
  else
    ComboTreeMChange(aTarget ? ComboTreeT : ComboTreeM);
}

// ---- commands ----------------------------------------------------------------------------------

void TIBDBForm::AliasesChanged(const TAliasNode* aFocus) {
  // Sorting comes first because the tree and the selectors take their order from the model. The
  // focus is set after the redraw, which dropped the current item, so aFocus must be a node still
  // in the model, or null.
  Aliases.Sort();
  ShowAliasTree();
  SetCurSrvNode(aFocus);
  SyncComboBoxes();
  // The user changed the aliases: the file now holds them, also where it
  // could not be read (a damaged one is kept aside).
  if (fDbManager.SaveAliases(Aliases)) fKeepAliasFile = false;
}

void TIBDBForm::CmdAddAliasExecute(bool aCopy) {
  TDbInfDlg dlg(&Aliases, this);
  const TAliasNode* current = CurSrvNode();
  if (current && aCopy) {
    dlg.setWindowTitle("Adding alias (copy)");
    dlg.FrameDB->SetData(current->Data().DbData());
    // A copy of "Sales" is offered as "Sales_1", selected so that typing replaces it.
    dlg.EditAlias->setText(Q(current->Data().DbData().DatabaseAlias + "_1"));
    dlg.EditAlias->selectAll();
    dlg.EditAlias->setFocus();
  } else if (current) {
    const TDatabaseData& c = current->Data().DbData();
    // The new alias is offered the folder the user stands in: the selected folder itself, or the
    // one holding the selected alias. With folder 3 selected, or an alias whose ParentID is 3,
    // that is 3.
    dlg.SetFolderID(c.IsFolder() ? c.ID : c.ParentID);
  }
  if (dlg.exec() != QDialog::Accepted) return;
  auto data = std::make_unique<TDBInfo_Data>();
  TDatabaseData& d = data->DbData();
  d.Assign(dlg.FrameDB->Data());
  d.DatabaseAlias = S(dlg.EditAlias->text());
  d.RecType = 0;
  // Taken before the record joins Aliases, so the maximum covers existing records only. ParentID
  // and ID are repeated in ParentValue and KeyValue below and must agree with them.
  d.ID = CurSrvMaxID() + 1;
  d.ParentID = dlg.FolderID();
  d.Linked = false;
  data->Caption = d.DatabaseAlias;
  data->KeyValue = d.ID;
  data->ParentValue = d.ParentID;
  // Ownership passes to Aliases here, yet d is read on the next line, so Add has to keep this very
  // object and not a copy.
  const TAliasNode* node = Aliases.Add(std::move(data));
  if (d.ParentID != 0) LinkAliasTree(Aliases);
  AliasesChanged(node);
}

void TIBDBForm::CmdEdtAliasExecute() {
  TAliasNode* node = CurSrvNode();
  if (!node) return;
  if (node->Data().DbData().IsFolder()) {
    CmdFolderEdtExecute();
    return;
  }
  TDBInfo_Data& data = node->Data();
  TDbInfDlg dlg(&Aliases, this);
  dlg.setWindowTitle("Editing alias");
  dlg.FrameDB->SetData(data.DbData());
  dlg.SetFolderID(data.DbData().ParentID);
  dlg.EditAlias->setText(Q(data.DbData().DatabaseAlias));
  if (dlg.exec() != QDialog::Accepted) return;
  // The alias is first touched after the dialog was accepted; cancelling leaves it as it was. It
  // is changed in place, so its node and its check mark stay.
  TDatabaseData& d = data.DbData();
  d.Assign(dlg.FrameDB->Data());
  d.DatabaseAlias = Trim(S(dlg.EditAlias->text()));
  data.Caption = d.DatabaseAlias;
  // Only a move to another folder needs linking again. Both parent fields change together, and
  // Linked is reset before LinkAliasTree runs.
  if (const std::int32_t folder = dlg.FolderID(); folder != d.ParentID) {
    d.ParentID = folder;
    data.ParentValue = folder;
    d.Linked = false;
    LinkAliasTree(Aliases);
  }
  AliasesChanged(node);
}

void TIBDBForm::CmdFolderAddExecute() {
  bool ok = false;
  const QString name =
      QInputDialog::getText(this, "New folder...", "Folder name: ", QLineEdit::Normal, "Databases", &ok);
  if (!ok) return;
  auto data = std::make_unique<TDBInfo_Data>();
  TDatabaseData& d = data->DbData();
  d.DatabaseAlias = S(name);
  // Record type 1 is a folder, where CmdAddAliasExecute writes 0 for an alias.
  d.RecType = 1;
  d.ID = CurSrvMaxID() + 1;
  d.Linked = true;
  data->Caption = d.DatabaseAlias;
  data->KeyValue = d.ID;
  AliasesChanged(Aliases.Add(std::move(data)));
}

void TIBDBForm::CmdFolderEdtExecute() {
  TAliasNode* node = CurSrvNode();
  if (!node) return;
  bool ok = false;
  const QString name = QInputDialog::getText(this, "Edit folder...", "Folder name: ", QLineEdit::Normal,
                                             Q(node->Data().Caption), &ok);
  if (!ok) return;
  // Caption is what the tree and the selectors show for a folder, DatabaseAlias is the name in its
  // record; both have to be renamed together.
  node->Data().Caption = S(name);
  node->Data().DbData().DatabaseAlias = S(name);
  AliasesChanged(node);
}

namespace {

// The node after aNode in tree order, else the one before it.
const TAliasNode* Neighbour(QTreeWidget* aTree, const TAliasNode* aNode) {
  for (QTreeWidgetItemIterator it(aTree); *it; ++it)
    if (ItemNode(*it) == aNode) {
      // For a folder A holding a1 and a2 and followed by B, this starts at a1, and the loop below
      // steps over a1 and a2 to reach B.
      QTreeWidgetItem* other = aTree->itemBelow(*it);
      // What follows inside the node itself goes with it.
      while (other && other->parent() && [&] {
        for (QTreeWidgetItem* p = other->parent(); p; p = p->parent())
          if (p == *it) return true;
        return false;
      }())
        other = aTree->itemBelow(other);
      // With nothing left below, the row above is taken. If the node was the only one, the result
      // is null and no item becomes current.
      if (!other) other = aTree->itemAbove(*it);
      return ItemNode(other);
    }
  return nullptr;
}

}  // namespace

void TIBDBForm::DeleteAliasNode(TAliasNode* aNode) {
  // Has to come before the deletion: it searches the tree for the node's item, and the redraw
  // removes that item.
  const TAliasNode* next = Neighbour(VTSrv, aNode);
  // Whatever goes with the node loses its check mark first.
  std::function<void(const TAliasNode*)> uncheck = [&](const TAliasNode* n) {
    // Must run while the nodes still exist, because SetChecked reads them. Otherwise fChecked
    // would keep addresses of deleted nodes and the count shown would stay too high.
    SetChecked(n, false);
    for (const auto& child : n->Children()) uncheck(child.get());
  };
  uncheck(aNode);
  Aliases.Delete(aNode);
  AliasesChanged(next);
}

void TIBDBForm::CmdFolderDelExecute() {
  TAliasNode* node = CurSrvNode();
  if (!node) return;
  // Only an empty folder can be deleted; otherwise it is opened to show its contents and the
  // message gives the number of its direct children.
  if (!node->Children().empty()) {
    VTSrv->expandItem(VTSrv->currentItem());
    VTSrv->currentItem()->setExpanded(true);
    QMessageBox::information(
        this, QApplication::applicationName(),
        Q("Folder is not empty (" + std::to_string(node->Children().size()) + " elements)...."));
    return;
  }
  if (!Confirm(this, "Delete folder ?\r\nFolder name: \"" + node->Data().Caption + "\"")) return;
  DeleteAliasNode(node);
}

void TIBDBForm::CmdDelAliasExecute() {
  TAliasNode* node = CurSrvNode();
  if (!node) return;
  // Delete on a folder takes the folder's own path, with its check for contents and its own
  // question.
  if (node->Data().DbData().IsFolder()) {
    CmdFolderDelExecute();
    return;
  }
  if (!Confirm(this, "Delete alias: " + node->Data().DbData().DatabaseAlias + "?")) return;
  DeleteAliasNode(node);
}

}  // namespace qor
