/*
 * Keeps the profile entries in an owning tree and writes them back as one flat list. Loading puts
 * numbered entries at the top level and lets Relink nest them by KeyValue and ParentValue. Adding,
 * renaming, editing and deleting all end in Changed, which relinks, moves the focus, saves and
 * then runs the callbacks. Relinking moves the owning pointers but not the nodes, so a raw node
 * pointer holds until its entry is deleted or the profiles are loaded again.
 */
#include "qor_ProfileTree.h"

#include <algorithm>

#include "model/base/qorUtils.h"

namespace qor {

// Top-level nodes get -1 too, since a node has no link to the tree that holds the roots.
int TProfileNode::Row() const {
  if (!Parent) return -1;
  for (std::size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i].get() == this) return static_cast<int>(i);
  return -1;
}

TProfileTree::TProfileTree() = default;
TProfileTree::~TProfileTree() = default;

namespace {

void CollectProfileNodes(const std::vector<std::unique_ptr<TProfileNode>>& aLevel, std::vector<TProfileNode*>& aOut) {
  for (const auto& n : aLevel) {
    aOut.push_back(n.get());
    CollectProfileNodes(n->Children, aOut);
  }
}

void SortProfileLevel(std::vector<std::unique_ptr<TProfileNode>>& aLevel) {
  // Being stable, the sort leaves entries of the same kind and name in the order Relink attached
  // them.
  std::stable_sort(aLevel.begin(), aLevel.end(),
                   [](const auto& a, const auto& b) { return TProfileTree::Less(*a, *b); });
  for (auto& n : aLevel) SortProfileLevel(n->Children);
}

}  // namespace

std::vector<TProfileNode*> TProfileTree::Nodes() const {
  std::vector<TProfileNode*> out;
  CollectProfileNodes(fRoots, out);
  return out;
}

std::int32_t TProfileTree::MaxID() const {
  // Starting from 0 gives the first entry of an empty tree ID 1.
  std::int32_t max = 0;
  for (const TProfileNode* n : Nodes()) max = std::max(max, n->Data->ID);
  return max;
}

TProfileNode* TProfileTree::FindID(std::int32_t aID) const {
  for (TProfileNode* n : Nodes())
    if (n->Data->ID == aID) return n;
  return nullptr;
}

TProfileNode* TProfileTree::FindCaption(const std::string& aCaption) const {
  for (TProfileNode* n : Nodes())
    if (n->Caption() == aCaption) return n;
  return nullptr;
}

bool TProfileTree::Less(const TProfileNode& aLeft, const TProfileNode& aRight) {
  if (aLeft.IsFolder() != aRight.IsFolder()) return aLeft.IsFolder();
  // Names compare by character code, so "Zeta" comes before "alpha".
  return aLeft.Caption() < aRight.Caption();
}

std::string TProfileTree::File() const { return FileName.empty() ? GetDataFolder() + "/profile.cfg" : FileName; }

void TProfileTree::LoadProfiles() {
  TProfileList list;
  {
    TProfileManager manager;
    manager.SetFileName(File());
    if (!FileName.empty()) manager.SetLegacyFolder({});
    manager.OnErrorMessage = OnErrorMessage;
    manager.RewriteOlder = !FoldersOnly;
    // After a failed load a mere change of focus does not write the file; the next successful save
    // lifts this.
    fKeepFile = !manager.LoadData(list);
  }
  // Every entry gets an ID of its own; the folders name their entries by it.
  auto highest = [&list] {
    std::int32_t max = 0;
    for (int i = 0; i < list.Count(); ++i) max = std::max(max, list[i]->ID);
    return max;
  };
  for (int a = 0; a < list.Count(); ++a) {
    TProfileData& A = *list[a];
    // Each ID is checked against the whole list, so the last of several equal IDs keeps its
    // number: 5, 5, 7 becomes 8, 5, 7. A new ID is one above the current highest and so matches no
    // other entry.
    for (int b = 0; b < list.Count(); ++b) {
      if (A.ID == 0) {
        A.ID = highest() + 1;
        fModified = true;
      }
      if (b != a && list[b]->ID == A.ID) {
        A.ID = highest() + 1;
        fModified = true;
        break;
      }
    }
  }
  // The focused node is freed with the old roots, so the pointer to it is dropped first.
  fFocused = nullptr;
  fRoots.clear();
  for (int i = 0; i < list.Count(); ++i) {
    if (FoldersOnly && !list[i]->IsFolder) continue;
    auto node = std::make_unique<TProfileNode>();
    node->Data = std::make_unique<TProfileData>();
    node->Data->Assign(*list[i]);
    node->KeyValue = node->Data->ID;
    node->ParentValue = node->Data->ParentID;
    fRoots.push_back(std::move(node));
  }
  // Saving before the nesting still reaches every entry, because Nodes walks the flat roots.
  if (fModified) SaveProfiles();
  Relink();
  // A folders-only tree with a DisplayText already set keeps that text and starts without focus;
  // otherwise the first root after sorting is focused.
  if (!(FoldersOnly && !DisplayText.empty())) {
    fFocused = fRoots.empty() ? nullptr : fRoots.front().get();
    DisplayText = fRoots.empty() ? DefDisplayEmpty : std::string();
  }
  if (FoldersOnly && !DisplayText.empty()) fFocused = nullptr;
  fModified = false;
  if (OnReset) OnReset();
  if (OnFocusChange) OnFocusChange();
}

bool TProfileTree::SaveProfiles() {
  // Folders only are not all the entries: writing them would lose the rest.
  if (FoldersOnly) return false;
  TProfileList list;
  for (TProfileNode* n : Nodes()) {
    if (!n->Data) continue;
    // MaxID is read afresh for each unnumbered entry, so two of them in one pass get successive
    // IDs.
    if (n->Data->ID == 0) n->Data->ID = MaxID() + 1;
    auto copy = std::make_unique<TProfileData>();
    copy->Assign(*n->Data);
    list.Add(std::move(copy));
    n->KeyValue = n->Data->ID;
  }
  TProfileManager manager;
  manager.SetFileName(File());
  manager.OnErrorMessage = OnErrorMessage;
  if (!manager.SaveData(list)) return false;
  fKeepFile = false;
  fModified = false;
  return true;
}

void TProfileTree::SetFocused(TProfileNode* aNode) {
  if (aNode == fFocused) return;
  // A changed entry is written before another one is chosen.
  if (fModified && !fKeepFile) SaveProfiles();
  fFocused = aNode;
  if (aNode) DisplayText.clear();
  if (OnFocusChange) OnFocusChange();
}

TProfileData* TProfileTree::data() {
  if (fModified) SaveProfiles();
  return fFocused ? fFocused->Data.get() : nullptr;
}

void TProfileTree::Relink() {
  // Detach every node, keeping tree order.
  std::vector<std::unique_ptr<TProfileNode>> all;
  std::function<void(std::vector<std::unique_ptr<TProfileNode>>&)> take = [&](auto& aLevel) {
    for (auto& n : aLevel) {
      // The children are taken out before the node is moved, because n is null after the push.
      auto children = std::move(n->Children);
      n->Children.clear();
      n->Parent = nullptr;
      all.push_back(std::move(n));
      take(children);
    }
  };
  take(fRoots);
  fRoots.clear();
  // Parents are set one node at a time, so the walk upwards meets only links already accepted. If
  // 1 names 2 and 2 names 1, node 1 goes under 2, then the walk from 1 reaches 2 and node 2 stays
  // at the top.
  for (auto& n : all) {
    TProfileNode* parent = nullptr;
    if (n->ParentValue != n->KeyValue)
      for (auto& p : all)
        if (p && p.get() != n.get() && p->KeyValue == n->ParentValue) {
          parent = p.get();
          break;
        }
    // A parent under this node would close a cycle.
    for (TProfileNode* up = parent; up; up = up->Parent)
      if (up == n.get()) {
        parent = nullptr;
        break;
      }
    if (!parent) n->ParentValue = 0;
    n->Parent = parent;
  }
  // Attach in the order the nodes had; owners move, pointers stay.
  for (auto& n : all) {
    // This loop empties the slots of all, so it relies on the raw parent pointers stored above.
    TProfileNode* parent = n->Parent;
    if (parent)
      parent->Children.push_back(std::move(n));
    else
      fRoots.push_back(std::move(n));
  }
  SortProfileLevel(fRoots);
}

// aFocus must be null or a node still in the tree. The callbacks come last, so handlers see the
// new shape and focus.
void TProfileTree::Changed(TProfileNode* aFocus) {
  Relink();
  fFocused = aFocus;
  DisplayText = fRoots.empty() ? DefDisplayEmpty : std::string();
  SaveProfiles();
  if (OnReset) OnReset();
  if (OnFocusChange) OnFocusChange();
}

TProfileNode* TProfileTree::AddEntry(std::unique_ptr<TProfileData> aEntry) {
  // Gaps are not refilled: with IDs 1 and 3 the new entry gets 4.
  aEntry->ID = MaxID() + 1;
  auto node = std::make_unique<TProfileNode>();
  node->KeyValue = aEntry->ID;
  node->ParentValue = aEntry->ParentID;
  node->Data = std::move(aEntry);
  TProfileNode* added = node.get();
  // The node enters at the top level; Changed then moves it under its parent.
  fRoots.push_back(std::move(node));
  Changed(added);
  return added;
}

TProfileNode* TProfileTree::AddFolder(const std::string& aName) {
  auto folder = std::make_unique<TProfileData>();
  folder->ProfileName = Trim(aName);
  folder->ParentID = 0;
  folder->IsFolder = true;
  return AddEntry(std::move(folder));
}

void TProfileTree::EntryEdited(TProfileNode* aNode) {
  if (!aNode) return;
  // Relink reads ParentValue, not the profile's ParentID, so a changed folder takes effect only
  // through this copy.
  aNode->ParentValue = aNode->Data->ParentID;
  Changed(aNode);
}

void TProfileTree::RenameFolder(TProfileNode* aNode, const std::string& aName) {
  if (!aNode || !aNode->IsFolder()) return;
  aNode->Data->ProfileName = Trim(aName);
  Changed(aNode);
}

void TProfileTree::DeleteEntry(TProfileNode* aNode) {
  if (!aNode) return;
  // The neighbour: the next entry in tree order outside the deleted one,
  // else the one before it.
  const std::vector<TProfileNode*> order = Nodes();
  auto inside = [aNode](const TProfileNode* n) {
    for (; n; n = n->Parent)
      if (n == aNode) return true;
    return false;
  };
  TProfileNode* next = nullptr;
  const auto at = std::find(order.begin(), order.end(), aNode);
  // With A1 and A2 under A, followed by B, deleting A focuses B and deleting B focuses A2.
  for (auto it = at; it != order.end(); ++it)
    if (!inside(*it)) {
      next = *it;
      break;
    }
  if (!next && at != order.begin()) next = *(at - 1);
  auto& level = aNode->Parent ? aNode->Parent->Children : fRoots;
  // This frees the whole subtree, so the neighbour has to be found before it.
  std::erase_if(level, [aNode](const auto& n) { return n.get() == aNode; });
  Changed(next);
}

}  // namespace qor
