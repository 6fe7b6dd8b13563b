#include "vxVTUpdateTree.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "model/dialects/qorDialect.h"
#include "model/objects/qorClasses.h"

namespace qor {

namespace {

// One kind group of the grouped modes.
struct TUpdKindGroup {
  const char* Caption;
  TDbObject Kind;
  int Image;
};

// The kind groups a statement list of this database type is arranged in, in
// build order. The groups only some servers have, and the captions the page
// gives some kinds, are the dialect's (its traits record's Upd fields).
std::vector<TUpdKindGroup> UpdTreeKindGroups(TDatabaseType aType) {
  const TDialectTraits& dialect = DialectTraits(aType);
  std::vector<TUpdKindGroup> groups;
  if (dialect.UpdRulesAndDefaults) {
    groups.push_back({"Rules", TDbObject::dboRule, 0});
    groups.push_back({"Defaults", TDbObject::dboDefault, 0});
  }
  groups.push_back({dialect.UpdDomainCaption, TDbObject::dboDomain, 0});
  if (dialect.UpdFunctions) groups.push_back({"Functions", TDbObject::dboFunction, 6});
  groups.push_back({"Tables", TDbObject::dboTable, 1});
  groups.push_back({"Views", TDbObject::dboView, 2});
  if (*dialect.UpdSequenceCaption != '\0') groups.push_back({dialect.UpdSequenceCaption, TDbObject::dboGenerator, 3});
  groups.push_back({"Exceptions", TDbObject::dboException, 7});
  groups.push_back({dialect.ProcedureGroupCaption, TDbObject::dboProcedure, 4});
  groups.push_back({"Triggers", TDbObject::dboTrigger, 5});
  groups.push_back({"Indices", TDbObject::dboIndex, 8});
  groups.push_back({"Primary keys", TDbObject::dboPKey, 12});
  groups.push_back({"Unique constraints", TDbObject::dboUnique, 14});
  groups.push_back({"Foreign keys", TDbObject::dboFKey, 13});
  groups.push_back({"Check constraints", TDbObject::dboCheck, 15});
  groups.push_back({"Roles", TDbObject::dboRole, 9});
  groups.push_back({"Grants", TDbObject::dboGrant, 11});
  if (dialect.UpdPackages) groups.push_back({"Packages", TDbObject::dboPackage, 4});
  return groups;
}

// A column statement belongs to its table.
TDbObject UpdTreeGroupKind(TDbObject aKind) { return aKind == TDbObject::dboField ? TDbObject::dboTable : aKind; }

struct TUpdAction {
  const char* Caption;
  TDbOperation Operation;
  int Image;
};

constexpr TUpdAction kUpdActions[] = {
    {"CREATE:", TDbOperation::odbCreate, 16}, {"ALTER:", TDbOperation::odbAlter, 17},
    {"DROP:", TDbOperation::odbDrop, 18},     {"INSERT:", TDbOperation::odbInsert, 16},
    {"UPDATE:", TDbOperation::odbUpdate, 17}, {"DELETE:", TDbOperation::odbDelete, 18},
};

bool UpdTreeActionHolds(TDbOperation aAction, TDbOperation aOp) {
  using O = TDbOperation;
  switch (aAction) {
    case O::odbCreate: return aOp == O::odbCreate || aOp == O::odbEmptyCreate;
    case O::odbAlter: return aOp == O::odbAlter || aOp == O::odbEmpty || aOp == O::odbRestore || aOp == O::odbEmptyDrop;
    default: return aOp == aAction;
  }
}

int UpdTreeStateOf(const TStatement& aSt) { return aSt.Disabled ? 1 : 0; }

// Adds a statement node under aParent and links it.
TUpdNode* UpdTreeAddStatement(TUpdTree& aTree, TUpdNode* aParent, TStatement* aSt) {
  TUpdNode* n = aTree.Add(aParent);
  n->statement = aSt;
  n->StateIndex = UpdTreeStateOf(*aSt);
  aSt->Select = true;
  aTree.Link(n, aSt);
  return n;
}

// A builder's frame: no focus handling while the tree is built.
class TUpdTreeBuild {
 public:
  explicit TUpdTreeBuild(TUpdTree& aTree) : fTree(aTree) {
    fTree.ChangeAttached = false;
    fTree.Clear();
  }
  ~TUpdTreeBuild() { fTree.ChangeAttached = true; }
  TUpdTreeBuild(const TUpdTreeBuild&) = delete;
  TUpdTreeBuild& operator=(const TUpdTreeBuild&) = delete;

 private:
  TUpdTree& fTree;
};

void UpdTreeFlat(TCustomSQLExec* aExec, TUpdTree& aTree, bool aErrorsOnly) {
  if (!aExec) return;
  {
    TUpdTreeBuild build(aTree);
    for (auto& entry : aExec->StatSeq) {
      TStatement* st = entry.get();
      if (st->Typ == TStatType::st_Commit || st->Typ == TStatType::stComment) continue;
      if (aErrorsOnly && !st->Failed()) continue;
      TUpdNode* n = aTree.Add(nullptr);
      n->statement = st;
      n->StateIndex = UpdTreeStateOf(*st);
      n->ObjType = st->ObjType;
      n->Operation = st->Operation;
      aTree.Link(n, st);
    }
  }
  aTree.SetFocused(aTree.First());
}

// "Other...": every statement not placed yet that a script runs.
void UpdTreeAddOther(TCustomSQLExec& aExec, TUpdTree& aTree) {
  TUpdNode* group = nullptr;
  for (auto& entry : aExec.StatSeq) {
    TStatement* st = entry.get();
    if (st->Select) continue;
    if (st->Operation == TDbOperation::odbCommit || st->Operation == TDbOperation::odbComment) continue;
    if (st->Typ == TStatType::stConnect || st->Typ == TStatType::st_Commit || st->Typ == TStatType::stComment)
      continue;
    if (!group) {
      group = aTree.Add(nullptr);
      group->Caption = "Other...";
      group->ImageIndex = group->SelectedIndex = -1;  // no picture of its own
    }
    TUpdNode* n = UpdTreeAddStatement(aTree, group, st);
    n->ObjType = st->ObjType;
    n->Operation = st->Operation;
  }
}

std::string UpdTreeLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Lower case first among words that differ only in case.
std::string UpdTreeCaseSwapped(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
  }
  return r;
}

int UpdTreeCompareText(const std::string& a, const std::string& b) {
  const int c = UpdTreeLower(a).compare(UpdTreeLower(b));
  if (c != 0) return c < 0 ? -1 : 1;
  const int d = UpdTreeCaseSwapped(a).compare(UpdTreeCaseSwapped(b));
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

constexpr TUpdTreeMode kUpdTreeModeTable[kUpdTreeModes] = {
    {"Statements sequence", " Statements Sequence (> DB-Objects)", 12},
    {"DB-objects", "DB-Objects (> Actions: DB-Objects)", 13},
    {"Actions: DB-objects", "Actions: DB-Objects (> DB-Objects: Actions)", 37},
    {"DB-Objects: Actions", "DB-Objects: Actions (> Error Statements)", 36},
    {"Error statements", "Error Statements (> Statements Sequence)", 23},
};

}  // namespace

const TUpdTreeMode& UpdTreeMode(int aMode) { return kUpdTreeModeTable[std::clamp(aMode, 0, kUpdTreeModes - 1)]; }

int KindImageIndex(TDbObject aKind) {
  switch (aKind) {
    case TDbObject::dboDomain: return 0;
    case TDbObject::dboTable: return 1;
    case TDbObject::dboView: return 2;
    case TDbObject::dboGenerator: return 3;
    case TDbObject::dboProcedure: return 4;
    case TDbObject::dboTrigger: return 5;
    case TDbObject::dboFunction: return 6;
    case TDbObject::dboException: return 7;
    case TDbObject::dboIndex: return 8;
    case TDbObject::dboRole: return 9;
    case TDbObject::dboGrant: return 11;
    case TDbObject::dboPKey: return 12;
    case TDbObject::dboFKey: return 13;
    case TDbObject::dboUnique: return 14;
    case TDbObject::dboCheck: return 15;
    default: return -1;
  }
}

// ---- TUpdTree -------------------------------------------------------------------------------------

void TUpdTree::Clear() {
  fFocused = nullptr;
  fLinks.clear();
  fRoots.Children.clear();
}

TUpdNode* TUpdTree::Add(TUpdNode* aParent) {
  TUpdNode& parent = aParent ? *aParent : fRoots;
  auto node = std::make_unique<TUpdNode>();
  node->Parent = aParent;
  node->Row = static_cast<int>(parent.Children.size());
  parent.Children.push_back(std::move(node));
  return parent.Children.back().get();
}

void TUpdTree::Unlink(TUpdNode& aNode) {
  if (fFocused == &aNode) fFocused = nullptr;
  if (aNode.statement) {
    auto it = fLinks.find(aNode.statement);
    if (it != fLinks.end() && it->second == &aNode) fLinks.erase(it);
  }
  for (auto& c : aNode.Children) Unlink(*c);
}

void TUpdTree::Delete(TUpdNode* aNode) {
  if (!aNode) return;
  Unlink(*aNode);
  TUpdNode& parent = aNode->Parent ? *aNode->Parent : fRoots;
  parent.Children.erase(parent.Children.begin() + aNode->Row);
  Renumber(parent);
}

void TUpdTree::Renumber(TUpdNode& aParent) {
  for (std::size_t i = 0; i < aParent.Children.size(); ++i) aParent.Children[i]->Row = static_cast<int>(i);
}

void TUpdTree::Sort(TUpdNode* aParent, bool aDeep) {
  TUpdNode& parent = aParent ? *aParent : fRoots;
  std::stable_sort(parent.Children.begin(), parent.Children.end(),
                   [](const auto& a, const auto& b) { return CompareNodes(*a, *b) < 0; });
  Renumber(parent);
  if (aDeep)
    for (auto& c : parent.Children) Sort(c.get(), true);
}

TUpdNode* TUpdTree::First() const { return fRoots.Children.empty() ? nullptr : fRoots.Children.front().get(); }

TUpdNode* TUpdTree::Next(const TUpdNode* aNode) const {
  if (!aNode) return nullptr;
  if (!aNode->Children.empty()) return aNode->Children.front().get();
  for (const TUpdNode* n = aNode; n; n = n->Parent) {
    const TUpdNode& parent = n->Parent ? *n->Parent : fRoots;
    if (static_cast<std::size_t>(n->Row + 1) < parent.Children.size()) return parent.Children[n->Row + 1].get();
  }
  return nullptr;
}

TUpdNode* TUpdTree::NodeOf(const TStatement* aStatement) const {
  if (!aStatement) return nullptr;
  auto it = fLinks.find(aStatement);
  return it == fLinks.end() ? nullptr : it->second;
}

void TUpdTree::Link(TUpdNode* aNode, TStatement* aStatement) { fLinks.try_emplace(aStatement, aNode); }

void TUpdTree::SwapStatements(TUpdNode* a, TUpdNode* b) {
  if (!a || !b) return;
  std::swap(a->statement, b->statement);
  for (TUpdNode* n : {a, b})
    if (n->statement) fLinks[n->statement] = n;
}

void TUpdTree::SetFocused(TUpdNode* aNode) {
  fFocused = aNode;
  if (ChangeAttached && OnChange) OnChange(aNode);
}

std::string TUpdTree::Text(const TUpdNode& aNode) {
  if (!aNode.statement) return aNode.Caption;
  std::string caption = aNode.statement->Caption();
  if (caption.empty())
    if (const TTextLines text = aNode.statement->Text(); !text.empty()) caption = text.front();
  return caption;
}

std::string TUpdTree::Hint(const TUpdNode& aNode) {
  if (!aNode.statement) return {};
  std::string hint;
  for (const std::string_view line : aNode.statement->Text()) {
    if (!hint.empty()) hint += '\n';
    hint += line;
  }
  return hint;
}

int TUpdTree::ImageIndex(const TUpdNode& aNode) {
  // A column statement shows its table's picture; a statement of a kind
  // without a picture shows none rather than the picture of domains.
  if (aNode.statement) return KindImageIndex(UpdTreeGroupKind(aNode.statement->ObjType));
  return aNode.ImageIndex;
}

int TUpdTree::StateImage(const TUpdNode& aNode) {
  if (aNode.statement && aNode.statement->Failed()) return 5;
  return aNode.StateIndex;
}

int TUpdTree::CompareNodes(const TUpdNode& a, const TUpdNode& b) {
  if (a.NodeType == TUpdNodeType::unStatement && b.NodeType == TUpdNodeType::unStatement && a.statement &&
      b.statement)
    return UpdTreeCompareText(a.statement->Caption(), b.statement->Caption());
  return UpdTreeCompareText(a.Caption, b.Caption);
}

std::string TUpdTree::Dump() const {
  std::string out;
  for (const TUpdNode* n = First(); n; n = Next(n)) {
    int depth = 0;
    for (const TUpdNode* p = n->Parent; p; p = p->Parent) ++depth;
    out += n == fFocused ? "> " : "  ";
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += Text(*n);
    const int state = StateImage(*n);
    if (state == 1) out += "  [disabled]";
    if (state == 5) out += "  [error]";
    out += '\n';
  }
  return out;
}

// ---- builders -------------------------------------------------------------------------------------

void BuildSequenceTree(TCustomSQLExec* aExec, TUpdTree& aTree) { UpdTreeFlat(aExec, aTree, false); }

void BuildErrorTree(TCustomSQLExec* aExec, TUpdTree& aTree) { UpdTreeFlat(aExec, aTree, true); }

void BuildObjectsTree(TCustomSQLExec* aExec, TUpdTree& aTree) {
  if (!aExec) return;
  TUpdNode* focus = nullptr;
  {
    TUpdTreeBuild build(aTree);
    aExec->SelectAll(false);
    for (const TUpdKindGroup& g : UpdTreeKindGroups(aExec->DatabaseType())) {
      TUpdNode* group = nullptr;
      for (auto& entry : aExec->StatSeq) {
        TStatement* st = entry.get();
        if (st->Select || UpdTreeGroupKind(st->ObjType) != g.Kind) continue;
        if (!group) {
          group = aTree.Add(nullptr);
          group->Caption = g.Caption;
          group->NodeType = TUpdNodeType::unObjGroup;
          group->ImageIndex = group->SelectedIndex = g.Image;
        }
        TUpdNode* n = UpdTreeAddStatement(aTree, group, st);
        n->NodeType = TUpdNodeType::unStatement;
      }
      if (group) aTree.Sort(group, false);
    }
    UpdTreeAddOther(*aExec, aTree);
    for (TUpdNode* n = aTree.First(); n && !focus; n = aTree.Next(n))
      if (n->statement) focus = n;
  }
  aTree.SetFocused(focus);
}

void BuildActionsObjectsTree(TCustomSQLExec* aExec, TUpdTree& aTree) {
  if (!aExec) return;
  TUpdTreeBuild build(aTree);
  aExec->SelectAll(false);
  std::vector<TUpdNode*> actions;
  for (const TUpdAction& a : kUpdActions) {
    TUpdNode* n = aTree.Add(nullptr);
    n->Caption = a.Caption;
    n->Operation = a.Operation;
    n->NodeType = TUpdNodeType::unAction;
    n->ImageIndex = n->SelectedIndex = a.Image;
    actions.push_back(n);
  }
  const std::vector<TUpdKindGroup> groups = UpdTreeKindGroups(aExec->DatabaseType());
  for (TUpdNode* action : actions) {
    for (const TUpdKindGroup& g : groups) {
      TUpdNode* kind = aTree.Add(action);
      kind->Caption = g.Caption;
      kind->NodeType = TUpdNodeType::unObjGroup;
      kind->ImageIndex = kind->SelectedIndex = g.Image;
      for (auto& entry : aExec->StatSeq) {
        TStatement* st = entry.get();
        if (st->Select || UpdTreeGroupKind(st->ObjType) != g.Kind ||
            !UpdTreeActionHolds(action->Operation, st->Operation))
          continue;
        TUpdNode* n = UpdTreeAddStatement(aTree, kind, st);
        n->ObjType = g.Kind;
        n->NodeType = TUpdNodeType::unStatement;
        n->ImageIndex = n->SelectedIndex = g.Image;
      }
      if (kind->Children.empty()) aTree.Delete(kind);
    }
  }
  UpdTreeAddOther(*aExec, aTree);
  for (TUpdNode* action : actions)
    if (action->Children.empty()) aTree.Delete(action);
}

void BuildObjectsActionsTree(TCustomSQLExec* aExec, TUpdTree& aTree) {
  if (!aExec) return;
  TUpdTreeBuild build(aTree);
  aExec->SelectAll(false);
  for (const TUpdKindGroup& g : UpdTreeKindGroups(aExec->DatabaseType())) {
    TUpdNode* kind = aTree.Add(nullptr);
    kind->Caption = g.Caption;
    kind->ObjType = g.Kind;
    kind->ImageIndex = kind->SelectedIndex = g.Image;
    for (const TUpdAction& a : kUpdActions) {
      TUpdNode* action = aTree.Add(kind);
      action->Caption = a.Caption;
      action->Operation = a.Operation;
      action->NodeType = TUpdNodeType::unAction;
      action->ImageIndex = action->SelectedIndex = a.Image;
      for (auto& entry : aExec->StatSeq) {
        TStatement* st = entry.get();
        if (st->Select || UpdTreeGroupKind(st->ObjType) != g.Kind || !UpdTreeActionHolds(a.Operation, st->Operation))
          continue;
        TUpdNode* n = UpdTreeAddStatement(aTree, action, st);
        n->NodeType = TUpdNodeType::unStatement;
        n->ImageIndex = n->SelectedIndex = g.Image;
      }
      if (action->Children.empty()) aTree.Delete(action);
    }
    if (kind->Children.empty()) aTree.Delete(kind);
  }
  UpdTreeAddOther(*aExec, aTree);
}

// ---- TUpdScript -----------------------------------------------------------------------------------

TUpdScript::TUpdScript() {
  Tree.OnChange = [this](TUpdNode* aNode) { FocusChanged(aNode); };
}

void TUpdScript::Render() {
  Lines.clear();
  if (Exec) Exec->GetScript(Lines, true);
}

void TUpdScript::Build(int aMode) {
  if (Exec) Exec->SelectAll(false);
  Mode = std::clamp(aMode, 0, kUpdTreeModes - 1);
  if (Tree.OnBeginBuild) Tree.OnBeginBuild();
  // Nothing to show without a list: the tree of the list before is gone.
  if (!Exec) {
    Tree.ChangeAttached = false;
    Tree.Clear();
    Tree.ChangeAttached = true;
  }
  switch (Mode) {
    case 0: BuildSequenceTree(Exec, Tree); break;
    case 1: BuildObjectsTree(Exec, Tree); break;
    case 2: BuildActionsObjectsTree(Exec, Tree); break;
    case 3: BuildObjectsActionsTree(Exec, Tree); break;
    default: BuildErrorTree(Exec, Tree); break;
  }
  if (Mode >= 1 && Mode <= 3) Tree.Sort(nullptr, true);
  if (Tree.OnEndBuild) Tree.OnEndBuild();
  if (!Tree.Focused()) FocusChanged(nullptr);
}

void TUpdScript::Cycle(const std::function<bool(const TUpdNode&)>& aExpanded) {
  const TUpdNode* focused = Tree.Focused();
  const TStatement* st = focused ? focused->statement : nullptr;
  Build((Mode + 1) % kUpdTreeModes);
  // The visible nodes: those whose every ancestor is expanded.
  auto visible = [&](const TUpdNode& n) {
    for (const TUpdNode* p = n.Parent; p; p = p->Parent)
      if (aExpanded && !aExpanded(*p)) return false;
    return true;
  };
  for (TUpdNode* n = Tree.First(); n; n = Tree.Next(n))
    if (visible(*n) && n->statement == st) {
      Tree.SetFocused(n);
      return;
    }
}

TUpdFocus TUpdScript::FocusState(const TUpdNode* aNode) {
  TUpdFocus f;
  if (!aNode) return f;
  if (TStatement* st = aNode->statement) {
    f.LineLabel = "Line: " + std::to_string(st->Line + 1);
    f.LightLine = st->Line + 1;
    f.CanEnable = st->Disabled;
    f.CanDisable = !st->Disabled;
    f.CanEdit = f.CanExecute = true;
    f.ErrText = st->ErrMsg();
  } else {
    f.CanEnable = aNode->StateIndex == 1;
    f.CanDisable = aNode->StateIndex == 0;
  }
  return f;
}

void TUpdScript::FocusChanged(TUpdNode* aNode) {
  if (aNode && aNode->statement && aNode->statement->Failed()) aNode->StateIndex = 5;
  if (OnFocus) OnFocus(FocusState(aNode));
}

void TUpdScript::NodesChanged() {
  if (Tree.OnNodesChanged) Tree.OnNodesChanged();
}

void TUpdScript::SetChildState(TUpdNode* aNode, bool aEnabled) {
  if (!aNode) return;
  aNode->StateIndex = aEnabled ? 0 : 1;
  // Every level below: a top-level group whose children are groups switches
  // their statements as well.
  for (auto& c : aNode->Children) {
    if (c->statement) c->statement->Disabled = !aEnabled;
    SetChildState(c.get(), aEnabled);
  }
}

void TUpdScript::SetEnabled(bool aEnabled) {
  Modified = true;
  TUpdNode* n = Tree.Focused();
  if (!n) return;
  if (n->statement) n->statement->Disabled = !aEnabled;
  SetChildState(n, aEnabled);
  FocusChanged(n);
  NodesChanged();
}

void TUpdScript::Space() {
  TUpdNode* n = Tree.Focused();
  if (!n) return;
  if (TStatement* st = n->statement) {
    st->Disabled = !st->Disabled;
    n->StateIndex = st->Disabled ? 1 : 0;
  } else {
    SetChildState(n, n->StateIndex != 0);
  }
  FocusChanged(n);
  NodesChanged();
  if (TUpdNode* next = Tree.Next(n)) Tree.SetFocused(next);
  Modified = true;
}

bool TUpdScript::Edit(const std::vector<std::string>& aLines) {
  TUpdNode* n = Tree.Focused();
  if (!n || !n->statement) return false;
  n->statement->SetLines(aLines);
  // The script text is rendered again rather than patched: terminators,
  // SET TERM blocks and disabled statements stay as a saved script has them,
  // and every later Line follows the new line count.
  Render();
  Modified = true;
  FocusChanged(n);
  NodesChanged();
  return true;
}

bool TUpdScript::MoveUp() {
  if (Mode != 0 || !Exec) return false;
  TUpdNode* n = Tree.Focused();
  TStatement* s = n ? n->statement : nullptr;
  if (!s) return false;
  const int i = Exec->IndexOf(s);
  if (i <= 0) return false;
  int j = i - 1;
  for (; j >= 0; --j) {
    const TStatType t = Exec->StatSeq[j]->Typ;
    if (t == TStatType::stConnect || t == TStatType::stSet || t == TStatType::stStatement ||
        t == TStatType::stProcedure || t == TStatType::stTrigger || t == TStatType::stCharSet ||
        t == TStatType::stDescription)
      break;
  }
  if (j < 0) return false;
  TStatement* p = Exec->StatSeq[j].get();
  std::swap(Exec->StatSeq[i], Exec->StatSeq[j]);
  // Re-rendered as move down does: the statements passed over keep a Line
  // that matches the text.
  Render();
  TUpdNode* upper = Tree.NodeOf(p);
  if (upper) Tree.SwapStatements(upper, n);
  Modified = true;
  NodesChanged();
  Tree.SetFocused(upper ? upper : n);
  return true;
}

bool TUpdScript::MoveDown() {
  if (Mode != 0 || !Exec) return false;
  TUpdNode* n = Tree.Focused();
  TStatement* s = n ? n->statement : nullptr;
  TUpdNode* next = Tree.Next(n);
  TStatement* t = next ? next->statement : nullptr;
  if (!s || !t) return false;
  const int i = Exec->IndexOf(s), j = Exec->IndexOf(t);
  if (i < 0 || j < 0) return false;
  std::swap(Exec->StatSeq[i], Exec->StatSeq[j]);
  Tree.SwapStatements(n, next);
  Render();
  Modified = true;
  NodesChanged();
  Tree.SetFocused(next);
  return true;
}

}  // namespace qor
