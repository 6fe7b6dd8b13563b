// The update-statement tree without a display: its nodes, the five ways of
// arranging the statements of an executor's list (builders), their order and
// captions, the focus handling and the statement commands of the update page
// (enable and disable, edit, move up and down) on the list, the tree and the
// script text. The window shows the tree through an item model of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

class TCustomSQLExec;
class TStatement;

enum class TUpdNodeType : std::uint8_t { unUnknown, unAction, unObjGroup, unObject, unStatement };

// One node: a statement or a group of statements. Nodes never own statements.
struct TUpdNode {
  TStatement* statement = nullptr;
  int ImageIndex = 0;
  int SelectedIndex = 0;
  // 0 enabled, 1 disabled, 5 set when a statement with an error was focused.
  int StateIndex = 0;
  std::string Caption;
  TDbOperation Operation = TDbOperation::odbUnknown;
  TUpdNodeType NodeType = TUpdNodeType::unUnknown;
  TDbObject ObjType = TDbObject::dboUnknown;

  TUpdNode* Parent = nullptr;  // null for a top-level node
  std::vector<std::unique_ptr<TUpdNode>> Children;
  // The position among its parent's children (top level: among the roots).
  int Row = 0;
};

// The tree the builders fill. The link from a statement to the node that
// shows it is kept here and rebuilt with the nodes, so that it never names a
// freed node.
class TUpdTree {
 public:
  // ---- structure
  const std::vector<std::unique_ptr<TUpdNode>>& Roots() const { return fRoots.Children; }
  bool Empty() const { return fRoots.Children.empty(); }
  void Clear();
  // A new last child of aParent (top level when null).
  TUpdNode* Add(TUpdNode* aParent);
  // Frees a node with its children.
  void Delete(TUpdNode* aNode);
  // Sorts the children of aParent (top level when null) with CompareNodes,
  // keeping the order of equal nodes; aDeep: every level below as well.
  void Sort(TUpdNode* aParent, bool aDeep);
  // Tree order: a node's first child when it has children, else the next
  // sibling of it or of its nearest ancestor that has one.
  TUpdNode* First() const;
  TUpdNode* Next(const TUpdNode* aNode) const;
  // The first node in tree order that shows the statement; null when none.
  TUpdNode* NodeOf(const TStatement* aStatement) const;
  // Records that aNode shows aStatement (the first such node stays the link).
  void Link(TUpdNode* aNode, TStatement* aStatement);
  // Two nodes exchange their statements (the links follow).
  void SwapStatements(TUpdNode* a, TUpdNode* b);

  // ---- focus. The change event runs on every focus change while attached.
  TUpdNode* Focused() const { return fFocused; }
  void SetFocused(TUpdNode* aNode);
  std::function<void(TUpdNode*)> OnChange;
  bool ChangeAttached = true;
  // Around every rebuild (a model over the tree resets itself).
  std::function<void()> OnBeginBuild, OnEndBuild;
  // Around every change of nodes' contents that keeps the structure.
  std::function<void()> OnNodesChanged;

  // ---- display
  static std::string Text(const TUpdNode& aNode);
  // The statement's whole text; empty for groups.
  static std::string Hint(const TUpdNode& aNode);
  static int ImageIndex(const TUpdNode& aNode);
  static int StateImage(const TUpdNode& aNode);
  // Group captions, or the two statements' captions when both are statement
  // nodes; letters compare without case first, lower case before upper.
  static int CompareNodes(const TUpdNode& a, const TUpdNode& b);
  // One line per node in tree order: indentation by depth, the text, and
  // the state when not enabled ("[disabled]", "[error]").
  std::string Dump() const;

 private:
  TUpdNode fRoots;
  TUpdNode* fFocused = nullptr;
  std::unordered_map<const TStatement*, TUpdNode*> fLinks;
  void Renumber(TUpdNode& aParent);
  void Unlink(TUpdNode& aNode);
};

// The image of a statement's kind; -1 for a kind without one (a column's
// statement is drawn with its table's image by the tree).
int KindImageIndex(TDbObject aKind);

// The five builders; a null executor changes nothing.
void BuildSequenceTree(TCustomSQLExec* aExec, TUpdTree& aTree);
void BuildObjectsTree(TCustomSQLExec* aExec, TUpdTree& aTree);
void BuildActionsObjectsTree(TCustomSQLExec* aExec, TUpdTree& aTree);
void BuildObjectsActionsTree(TCustomSQLExec* aExec, TUpdTree& aTree);
void BuildErrorTree(TCustomSQLExec* aExec, TUpdTree& aTree);

// The modes' captions and the cycle command's hints.
struct TUpdTreeMode {
  const char* Caption;
  const char* Hint;
  int Image;
};
inline constexpr int kUpdTreeModes = 5;
const TUpdTreeMode& UpdTreeMode(int aMode);

// What the page shows for the focused node.
struct TUpdFocus {
  std::string LineLabel;  // "Line: n"; empty without a statement
  int LightLine = 0;      // 1-based line of the script text to highlight; 0 none
  bool CanEnable = false, CanDisable = false, CanEdit = false, CanExecute = false;
  std::string ErrText;  // shown below the script text when not empty
};

// The update page's statements: the tree in its mode, the script text the
// page shows (one string a line, each statement's Line indexing it) and the
// commands on both.
class TUpdScript {
 public:
  TUpdTree Tree;
  std::vector<std::string> Lines;
  // The statement list shown: the comparer's current executor (may be null).
  TCustomSQLExec* Exec = nullptr;
  int Mode = 0;
  // Set by every command that changes what a saved script would hold.
  bool Modified = false;
  // The focus state after every focus change of the tree.
  std::function<void(const TUpdFocus&)> OnFocus;

  TUpdScript();
  // The script text rendered again from the list, renumbering each Line.
  void Render();
  // Rebuilds the tree in aMode: the statements' Select cleared, the mode's
  // builder, and in the grouped modes the whole tree sorted.
  void Build(int aMode);
  // The next mode (4 goes to 0); the statement focused before stays focused
  // when the new tree shows it among its visible nodes (aExpanded tells
  // whether a group's children are visible; all are when not given), else
  // the first visible node is.
  void Cycle(const std::function<bool(const TUpdNode&)>& aExpanded = {});
  TUpdFocus FocusState(const TUpdNode* aNode);

  // ---- commands on the focused node
  void SetEnabled(bool aEnabled);
  // The node and every node below it take the state.
  void SetChildState(TUpdNode* aNode, bool aEnabled);
  // Space: toggles the focused statement or group, then the next node in
  // tree order is focused.
  void Space();
  // Replaces the focused statement's text; the later statements' Line
  // follow. False without a focused statement.
  bool Edit(const std::vector<std::string>& aLines);
  // Mode 0 only: exchanges the focused statement with the nearest preceding
  // statement of the kinds a script runs (up) or the next statement shown
  // (down); the script text is rendered again.
  bool MoveUp();
  bool MoveDown();

 private:
  void FocusChanged(TUpdNode* aNode);
  void NodesChanged();
};

}  // namespace qor
