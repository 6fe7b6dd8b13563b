// The object tree of a comparison without its display: the database node,
// one group per object kind with the paired objects of both models and
// their comparison states, a table's or view's fields and every object's
// "Use of..." and "Use in..." dependencies; the "Show differences only"
// filter, the caption sort, the texts of each node, the two definitions the
// difference grid shows, and the exclusions and manual pairings the tree
// records in a comparison profile. The window's view shows it; a node's
// children below an object are made when the view first asks for them, so
// that a comparison of tens of thousands of tables builds at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

class TDbObj;
class TDependObj;
class TFldData;
class TObjs;
class TProfileData;

// The comparison state of a node, the index of its state image.
enum TTreeState : int {
  tsNone = -1,        // dependency group or dependency node
  tsDatabase = 0,     // the database node
  tsEqual = 1,        // paired and equal; a group without differences
  tsMasterOnly = 2,   // only in the master model
  tsDiffer = 3,       // paired, the definitions differ
  tsTargetOnly = 4,   // only in the target model
  tsGroupDiffer = 5,  // a group with an object in state 2, 3 or 4
};

enum class TTreeNodeKind : std::uint8_t { tnDatabase, tnGroup, tnObject, tnUseOf, tnUseIn, tnDepend };

class TObjTreeNode {
 public:
  TTreeNodeKind Kind = TTreeNodeKind::tnObject;
  // A group's code (dboTblLIst ... dboFldList, dboUseOfList, dboUseInList).
  TDbObject GroupKind = TDbObject::dboUnknown;
  // The object shown: the target object of a pair, the master object of a
  // master-only node; the target's database object for the database node.
  TDbObj* Obj = nullptr;
  const TDependObj* Link = nullptr;  // a dependency node's link
  int ImageIndex = -1;
  int StateIndex = tsEqual;
  TObjTreeNode* Parent = nullptr;

  // The children, made on first use (object nodes make theirs then).
  const std::vector<std::unique_ptr<TObjTreeNode>>& Children();
  // Whether the node has children, without making them.
  bool HasChildren() const;
  // The children made so far (none asked for yet: empty).
  const std::vector<std::unique_ptr<TObjTreeNode>>& MadeChildren() const { return fChildren; }
  bool ChildrenMade() const { return fMade; }
  int IndexInParent() const;

  // The database type a group's caption is read in (the target model's).
  TDatabaseType GroupType = TDatabaseType::dbAbstract;

  // Written by the tree's own building only.
  std::vector<std::unique_ptr<TObjTreeNode>> fChildren;
  bool fMade = true;
  // The row among the siblings where it was last found; checked before use.
  mutable int fRow = -1;
};

// The caption of a group: per kind, and for domains, generators and roles
// per database type of the model.
std::string GroupCaption(TDbObject aGroupKind, TDatabaseType aType);

class TObjTree {
 public:
  TObjTree();
  ~TObjTree();
  TObjTree(const TObjTree&) = delete;
  TObjTree& operator=(const TObjTree&) = delete;

  // Rebuilds the tree from the two paired models; aShowDiff leaves out the
  // equal objects and the groups without differences.
  void BuildDataTree(TObjs* aMaster, TObjs* aTarget, bool aShowDiff);
  // Builds the tree again from the same models, with or without the
  // filter, without comparing again the definitions of the pairs it
  // compared before.
  void Rebuild(bool aShowDiff);
  void Clear();
  TObjs* MObjs() const { return fMObjs; }
  TObjs* TObjsOf() const { return fTObjs; }
  bool ShowDiff() const { return fShowDiff; }

  // The top-level nodes: the database node first, then the kind groups.
  const std::vector<std::unique_ptr<TObjTreeNode>>& Roots() const { return fRoots; }
  // Makes every node's children (for tests, "Expand all" and searches).
  void MakeAll();

  // ---- texts of a node
  static std::string Text(const TObjTreeNode& aNode);
  // The text shown after the caption: a group's "(count)", a field's type...
  static std::string StaticText(TObjTreeNode& aNode);
  // The node's object is excluded from the comparison.
  static bool Excluded(const TObjTreeNode& aNode);

  // The master (left) and target (right) texts the difference grid shows
  // for a node, each with its object's description as a comment after it.
  struct TDefinitions {
    std::string Master, Target;
  };
  static TDefinitions Definitions(const TObjTreeNode& aNode);

  // The first node in tree order (all levels) that shows aObj: its object,
  // or the counterpart of its object.
  TObjTreeNode* FindObjNode(const TDbObj* aObj);
  // The first node, in tree order, whose caption starts with aText (no
  // letter case), after aAfter when given; nullptr when none.
  TObjTreeNode* FindByCaption(const std::string& aText, const TObjTreeNode* aAfter = nullptr);

  // ---- the profile the tree records its changes in
  TProfileData* ProfileData = nullptr;
  bool ProfileModified = false;

  // Excludes (includes) a node's object and its counterpart and records
  // (removes) the profile's exclusion items; nothing without a profile or
  // for objects of a kind that cannot be excluded.
  void SetNodeExclude(TObjTreeNode* aNode, bool aExclude);
  // The same for every node of the tree.
  void SetAllExclude(bool aExclude);
  // Pairs aObj1 (either side) with aObj2 of the other model, or with
  // aObj2 null breaks aObj1's pair; a new pair is recorded in the profile.
  void ApplyObjRef(TDbObj* aObj1, TDbObj* aObj2);
  void ApplyFldRef(TFldData* aFld1, TFldData* aFld2);
  // Replays the profile's pairings and exclusions on the models and builds
  // the tree again.
  void Set_CompCfg();

  // What the properties dialog offers for a node: the objects of the other
  // model it may be paired with, each with its caption, and the current
  // counterpart; Allowed False when the node cannot be paired by hand.
  struct TCandidates {
    bool Allowed = false;
    bool Field = false;
    std::string Label, Label1;
    std::vector<std::pair<TDbObj*, std::string>> Items;
    int Selected = -1;
  };
  TCandidates PropertyCandidates(const TObjTreeNode& aNode) const;
  // Applies the dialog's choice (nullptr: none).
  void ApplyProperty(const TObjTreeNode& aNode, TDbObj* aChoice);

  // Sorting order of two siblings; exposed for the tests of the rule.
  static bool SortsBefore(const TObjTreeNode& a, const TObjTreeNode& b);
  // Makes an object node's "Fields" and dependency groups.
  static void MakeChildren(TObjTreeNode& aNode);

 private:
  void BuildGroup(TObjTreeNode* aParent, std::vector<std::unique_ptr<TObjTreeNode>>& aInto,
                  const std::vector<TDbObj*>& aMaster, const std::vector<TDbObj*>& aTarget, bool aShowDiff,
                  bool aFirst, TDbObject aGroupKind, const std::vector<char>* aDiffers = nullptr);
  void UnlinkNode(TObjTreeNode* aNode);
  void Record(std::unique_ptr<class TCompCfgItem> aItem);
  void ExcludeObj(TDbObj* aObj, bool aExclude);

  void Build(TObjs* aMaster, TObjs* aTarget, bool aShowDiff);
  TObjs* fMObjs = nullptr;
  TObjs* fTObjs = nullptr;
  // Whether a target object's definition differs from its counterpart's,
  // by kind group and list index, with the pair compared; kept from a build
  // to the next of the same models.
  static constexpr char kUnknown = -1;
  struct TPairState {
    const TDbObj* Target = nullptr;
    const TDbObj* Master = nullptr;
    char Differs = kUnknown;
  };
  std::vector<std::vector<TPairState>> fDiffers;
  bool fShowDiff = false;
  std::vector<std::unique_ptr<TObjTreeNode>> fRoots;
  // The database objects of both sides, made by the tree for its top node.
  struct TDbNodeObjs;
  std::unique_ptr<TDbNodeObjs> fDbObjs;
};

}  // namespace qor
