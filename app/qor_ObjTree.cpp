// The object tree's build rules, texts, exclusions and manual pairings.
#include "qor_ObjTree.h"

#include <algorithm>
#include <functional>

#include "model/base/qorUtils.h"
#include "model/dialects/qorDialect.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/runtime/qorSplitRun.h"
#include "qor_CompCfg.h"
#include "qor_DataProfile.h"

namespace qor {

namespace {

using D = TDbObject;
using TNodes = std::vector<std::unique_ptr<TObjTreeNode>>;

// The group of a kind and the group's image.
struct TGroupOf {
  D Kind, Group;
  int Image;
};
// Looked up both ways, by kind and by group code, so each kind and each group code stands here
// once. A kind without a row gets no group: BuildGroup returns without adding anything. Images may
// repeat, as 19 does for three constraint groups.
constexpr TGroupOf kObjTreeGroups[] = {
    {D::dboTable, D::dboTblLIst, 1},      {D::dboView, D::dboViwList, 2},         {D::dboField, D::dboFldList, 0},
    {D::dboDomain, D::dboDmnList, 0},     {D::dboGenerator, D::dboGnrList, 3},    {D::dboException, D::dboExcList, 7},
    {D::dboProcedure, D::dboPrcList, 4},  {D::dboTrigger, D::dboTrgList, 5},      {D::dboFunction, D::dboFncList, 6},
    {D::dboIndex, D::dboIdxList, 8},      {D::dboPKey, D::dboPrkList, 18},        {D::dboUnique, D::dboUnqList, 20},
    {D::dboFKey, D::dboFrkList, 19},      {D::dboCheck, D::dboChkList, 21},       {D::dboReferences, D::dboRefList, 19},
    {D::dboCtrDefault, D::dboCdfList, 19}, {D::dboRole, D::dboRolList, 9},        {D::dboGrant, D::dboGntList, 15},
    {D::dboRule, D::dboRulList, 0},       {D::dboDefault, D::dboDefList, 0},      {D::dboPackage, D::dboPkgList, 4},
    {D::dboPublication, D::dboPblList, 1}, {D::dboOperator, D::dboOprList, 27},   {D::dboOperatorClass, D::dboOpcList, 28},
    {D::dboConversion, D::dboCnvList, 26}, {D::dboEvent, D::dboEvtList, 29},      {D::dboCollation, D::dboCltList, 30},
};

const TGroupOf* GroupOfKind(D aKind) {
  for (const auto& g : kObjTreeGroups)
    if (g.Kind == aKind) return &g;
  return nullptr;
}
const TGroupOf* GroupOfCode(D aGroup) {
  for (const auto& g : kObjTreeGroups)
    if (g.Group == aGroup) return &g;
  return nullptr;
}

// The kind an object is grouped by; constraints by their type.
D GroupKindOf(const TDbObj* aObj) {
  // BuildGroup picks the group from the first object of a list. Build puts NOT NULL and check
  // constraints into one list, so both must give dboCheck here, or the group would depend on which
  // of them came first. Other constraints with a general kind are told apart by ctType.
  D kind = aObj->ObjType();
  if (const auto* ctr = ObjAs<const TCtrData>(aObj)) {
    if (ctr->ctType() == TConstraintType::ctNotNull) return D::dboCheck;
    if (kind == D::dboUnknown || kind == D::dboConstraint) switch (ctr->ctType()) {
        case TConstraintType::ctPKey: return D::dboPKey;
        case TConstraintType::ctFKey: return D::dboFKey;
        case TConstraintType::ctUnique: return D::dboUnique;
        case TConstraintType::ctCheck: return D::dboCheck;
        case TConstraintType::ctReferences: return D::dboReferences;
        case TConstraintType::ctDefault: return D::dboCtrDefault;
        default: break;
      }
  }
  return kind;
}

// The image of an object node; -1 takes the group's.
int ObjTreeImage(const TDbObj* aObj) {
  switch (aObj->ObjType()) {
    case D::dboDomain:
    case D::dboField:
    case D::dboRule:
    case D::dboDefault: return 0;
    case D::dboTable:
    case D::dboPublication: return 1;
    case D::dboView: return 2;
    case D::dboGenerator: return 3;
    case D::dboProcedure:
    case D::dboPackage: return 4;
    case D::dboTrigger: return 5;
    case D::dboFunction: return 6;
    case D::dboException: return 7;
    case D::dboIndex: return 8;
    case D::dboRole:
      // Users and logins share the role kind and differ only by UserType, which picks 24 or 25;
      // other roles take 9.
      if (const auto* rol = ObjAs<const TRolData>(aObj)) {
        if (rol->UserType == TUserType::usrUsr) return 24;
        if (rol->UserType == TUserType::usrLgn) return 25;
      }
      return 9;
    case D::dboGrant: return 15;
    case D::dboPKey: return 18;
    case D::dboFKey:
    case D::dboReferences: return 19;
    case D::dboUnique: return 20;
    case D::dboCheck: return 21;
    case D::dboConversion: return 26;
    case D::dboOperator: return 27;
    case D::dboOperatorClass: return 28;
    case D::dboEvent: return 29;
    case D::dboCollation: return 30;
    default: return -1;
  }
}

// Null means that the object can have no field group. MakeChildren and HasChildren both rely on
// this, so the two agree on which nodes can open into fields.
const TOwnedNamedList<TFldData>* FieldsOf(const TDbObj* aObj) {
  if (!aObj) return nullptr;
  if (const auto* tbl = ObjAs<const TTblData>(aObj)) return &tbl->Flds;
  if (const auto* viw = ObjAs<const TViwData>(aObj)) return &viw->Flds;
  return nullptr;
}

std::vector<TDbObj*> FieldList(const TDbObj* aObj) {
  std::vector<TDbObj*> out;
  if (const auto* flds = FieldsOf(aObj)) {
    out.reserve(static_cast<std::size_t>(flds->Count()));
    for (int i = 0; i < flds->Count(); ++i) out.push_back(flds->Objects(i));
  }
  return out;
}

// The side comes from the container's role, so an object outside a container counts as not being
// the master's.
bool IsMaster(const TDbObj* aObj) {
  return aObj && aObj->Objs() && aObj->Objs()->CompareRole() == TCompareRoleType::crMasterRole;
}

// The kind under which an object is excluded; dboUnknown: it cannot be.
D ExclusionKind(const TDbObj* aObj) {
  if (!aObj) return D::dboUnknown;
  if (ObjAs<const TTblData>(aObj)) return D::dboTable;
  // Only a table's field can be excluded. This also ensures that ExcludeObj finds an owning object
  // when it builds the key of a field.
  if (const auto* fld = ObjAs<const TFldData>(aObj))
    return ObjAs<const TTblData>(fld->OwnObj.get()) ? D::dboField : D::dboUnknown;
  if (ObjAs<const TDmnData>(aObj)) return D::dboDomain;
  if (ObjAs<const TViwData>(aObj)) return D::dboView;
  if (ObjAs<const TPrcData>(aObj)) return D::dboProcedure;
  if (ObjAs<const TTrgData>(aObj)) return D::dboTrigger;
  // Every constraint is excluded as dboConstraint, whatever its type, unlike in GroupKindOf, where
  // the type picks the group.
  if (ObjAs<const TCtrData>(aObj)) return D::dboConstraint;
  if (ObjAs<const TEvtData>(aObj)) return D::dboEvent;
  if (ObjAs<const TCltData>(aObj)) return D::dboCollation;
  if (ObjAs<const TRolData>(aObj)) return D::dboRole;
  if (ObjAs<const TSchData>(aObj)) return D::dboSchema;
  if (ObjAs<const TIdxData>(aObj)) return D::dboIndex;
  if (ObjAs<const TGnrData>(aObj)) return D::dboGenerator;
  if (ObjAs<const TGntData>(aObj)) return D::dboGrant;
  if (ObjAs<const TPblData>(aObj)) return D::dboPublication;
  if (ObjAs<const TRulData>(aObj)) return D::dboRule;
  if (ObjAs<const TDefData>(aObj)) return D::dboDefault;
  if (ObjAs<const TPkgData>(aObj)) return D::dboPackage;
  return D::dboUnknown;
}

// The caption order of the user's reading: letters alike whatever their
// case first, then small before capital letters.
int CaptionOrder(const std::string& a, const std::string& b) {
  // For "ab" and "AB" CompareText gives 0 and the byte comparison decides: 'a' is 97 and 'A' is
  // 65, so compare is positive, the negated result is negative and "ab" comes first.
  if (const int c = CompareText(a, b); c != 0) return c;
  // At equal letters the small letter (a higher byte in ASCII) comes first.
  return -a.compare(b);
}

// Fields are absent from the list, so a Fields group keeps the order in which BuildGroup added
// them. The same goes for grants, events and operators.
bool Sortable(const TObjTreeNode& aNode) {
  if (aNode.Kind == TTreeNodeKind::tnDepend) return true;
  if (aNode.Kind != TTreeNodeKind::tnObject || !aNode.Obj) return false;
  const TDbObj* o = aNode.Obj;
  return ObjAs<const TTblData>(o) || ObjAs<const TViwData>(o) || ObjAs<const TDmnData>(o) ||
         ObjAs<const TUdfData>(o) || ObjAs<const TPrcData>(o) || ObjAs<const TTrgData>(o) ||
         ObjAs<const TCtrData>(o) || ObjAs<const TIdxData>(o) || ObjAs<const TGnrData>(o) ||
         ObjAs<const TExcData>(o) || ObjAs<const TPkgData>(o) || ObjAs<const TDefData>(o) ||
         ObjAs<const TRulData>(o) || ObjAs<const TPblData>(o) || ObjAs<const TRolData>(o) ||
         ObjAs<const TCltData>(o);
}

// Sorts siblings by SortsBefore, each caption made once: the siblings of
// one group are all of one class, sorted or kept in their order alike.
void SortNodes(TNodes& aNodes) {
  // The first and last nodes stand for the whole group, which holds only while a group is not
  // mixed from sortable and unsortable classes.
  if (aNodes.size() < 2 || !Sortable(*aNodes.front()) || !Sortable(*aNodes.back())) return;
  // The sort works on these keys, since making a caption inside the comparison would repeat that
  // work many times for a large group.
  struct TKey {
    bool NotMaster;
    int UserType;
    std::string Caption;
    std::unique_ptr<TObjTreeNode> Node;
  };
  std::vector<TKey> keys;
  keys.reserve(aNodes.size());
  for (auto& n : aNodes) {
    const auto* rol = ObjAs<const TRolData>(n->Obj);
    // Braced initializers are evaluated from left to right, so Text reads the node before the move
    // takes it out of n.
    keys.push_back({n->StateIndex != tsMasterOnly, rol ? static_cast<int>(rol->UserType) : 0, TObjTree::Text(*n),
                    std::move(n)});
  }
  // The rules are those of SortsBefore and must change together with it: master-only nodes, then
  // user type, then caption. For anything but a role the user type is 0 and has no effect. Being
  // stable, the sort leaves equal nodes in their earlier order.
  std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
    if (a.NotMaster != b.NotMaster) return b.NotMaster;
    if (a.UserType != b.UserType) return a.UserType < b.UserType;
    return CaptionOrder(a.Caption, b.Caption) < 0;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) aNodes[i] = std::move(keys[i].Node);
}

// The caller gets the node before it belongs to any list and has to move it into one. Parent is a
// plain pointer, so the parent must outlive the node; being held in its parent's fChildren ensures
// that.
std::unique_ptr<TObjTreeNode> NewNode(TObjTreeNode* aParent, TTreeNodeKind aKind, int aImage, int aState) {
  auto node = std::make_unique<TObjTreeNode>();
  node->Kind = aKind;
  node->Parent = aParent;
  node->ImageIndex = aImage;
  node->StateIndex = aState;
  return node;
}

// The "Use of..." and "Use in..." groups of an object.
void AddDepends(TObjTreeNode* aParent, TNodes& aInto, const TDbObj* aObj) {
  if (!aObj) return;
  auto add = [&](const TDependList& aList, TTreeNodeKind aKind, D aCode, int aImage) {
    // An empty list gives no group, so an object without dependencies shows no empty heading.
    if (aList.Empty()) return;
    auto group = NewNode(aParent, aKind, aImage, tsNone);
    group->GroupKind = aCode;
    for (int i = 0; i < aList.Count(); ++i) {
      const TDependObj* link = aList[i];
      auto node = NewNode(group.get(), TTreeNodeKind::tnDepend, -1, tsNone);
      node->Link = link;
      node->Obj = link->Obj.get();
      // A link may have no object behind it; the node then keeps image -1 and takes its text from
      // the link.
      node->ImageIndex = node->Obj ? ObjTreeImage(node->Obj) : -1;
      group->fChildren.push_back(std::move(node));
    }
    SortNodes(group->fChildren);
    aInto.push_back(std::move(group));
  };
  add(aObj->UseOf(), TTreeNodeKind::tnUseOf, D::dboUseOfList, 14);
  add(aObj->UseIn(), TTreeNodeKind::tnUseIn, D::dboUseInList, 13);
}

// Runs aVisit over every node in tree order, making children as it goes;
// stops when aVisit returns True.
bool Walk(TNodes& aNodes, const std::function<bool(TObjTreeNode&)>& aVisit) {
  // A node is visited before its children are made, so a match spares building what lies below it.
  // A full pass builds the entire tree. aVisit must not add or remove siblings, because that would
  // break the loop over aNodes. The recursion ends because dependency nodes make no children of
  // their own.
  for (auto& n : aNodes) {
    if (aVisit(*n)) return true;
    n->Children();
    if (Walk(n->fChildren, aVisit)) return true;
  }
  return false;
}

}  // namespace

// ---- nodes -----------------------------------------------------------------------------------

const std::vector<std::unique_ptr<TObjTreeNode>>& TObjTreeNode::Children() {
  // The flag is set before the children are made, so a call that comes back to this node meanwhile
  // returns the list instead of building it twice.
  if (!fMade) {
    fMade = true;
    TObjTree::MakeChildren(*this);
  }
  return fChildren;
}

bool TObjTreeNode::HasChildren() const {
  // Answers for an unopened node without building anything. The tests follow MakeChildren:
  // dependencies, own fields, and for a node that is not master-only also the partner's fields,
  // because a paired table without fields of its own still lists those found only in the master.
  if (fMade) return !fChildren.empty();
  if (!Obj) return false;
  if (!Obj->UseOf().Empty() || !Obj->UseIn().Empty()) return true;
  const auto* own = FieldsOf(Obj);
  const auto* other = StateIndex == tsMasterOnly ? nullptr : FieldsOf(Obj->RefObj());
  return (own && own->Count() > 0) || (other && other->Count() > 0);
}

int TObjTreeNode::IndexInParent() const {
  // Groups and the database node stand at the top level without a parent and give -1.
  if (!Parent) return -1;
  const auto& siblings = Parent->fChildren;
  const auto at = static_cast<std::size_t>(fRow);
  // The remembered row counts only if this very node is still there. After an insert, erase or
  // sort the test fails for moved nodes, and the pass below numbers the siblings again, so code
  // that changes a child list need not reset fRow.
  if (fRow >= 0 && at < siblings.size() && siblings[at].get() == this) return fRow;
  // Not known, or the siblings changed: one pass notes every sibling's row,
  // as a view asks for the parent of each row it shows (a group of tens of
  // thousands of tables would otherwise be scanned once for every table).
  int found = -1;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    siblings[i]->fRow = static_cast<int>(i);
    if (siblings[i].get() == this) found = static_cast<int>(i);
  }
  return found;
}

std::string GroupCaption(TDbObject aGroupKind, TDatabaseType aType) {
  // Some captions depend on the dialect, which is why a group carries GroupType. The two
  // dependency groups do not, and AddDepends leaves their type unset. An unknown code gives an
  // empty text.
  switch (aGroupKind) {
    case D::dboTblLIst: return "Tables";
    case D::dboViwList: return "Views";
    case D::dboFldList: return "Fields";
    case D::dboDmnList:
      return DialectTraits(aType).DomainGroupCaption;
    case D::dboGnrList: return DialectTraits(aType).SequenceGroupCaption;
    case D::dboExcList: return "Exceptions";
    case D::dboPrcList: return DialectTraits(aType).ProcedureGroupCaption;
    case D::dboTrgList: return "Triggers";
    case D::dboFncList: return "Functions";
    case D::dboIdxList: return "Indexes";
    case D::dboPrkList: return "Primary Keys";
    case D::dboUnqList: return "Unique constraints";
    case D::dboFrkList: return "Foreign Keys";
    case D::dboChkList: return "Check constraints";
    case D::dboRefList: return "References constraints";
    case D::dboCdfList: return "Default constraints";
    case D::dboRolList: return DialectTraits(aType).RoleGroupCaption;
    case D::dboGntList: return "Grants";
    case D::dboRulList: return "Rules";
    case D::dboDefList: return "Defaults";
    case D::dboPkgList: return "Packages";
    case D::dboPblList: return "Publications";
    case D::dboOprList: return "Operators";
    case D::dboOpcList: return "Operator classes";
    case D::dboCnvList: return "Conversions";
    case D::dboEvtList: return "Events";
    case D::dboCltList: return "Collations";
    case D::dboUseOfList: return "Use of...";
    case D::dboUseInList: return "Use in...";
    default: return {};
  }
}

// ---- building --------------------------------------------------------------------------------

struct TObjTree::TDbNodeObjs {
  std::unique_ptr<TDataBaseObj> Master, Target;
  ~TDbNodeObjs() {
    // Unlinked first, so that neither points at the other while it goes.
    if (Master) Master->SetRefObj(nullptr);
    if (Target) Target->SetRefObj(nullptr);
  }
};

TObjTree::TObjTree() = default;
TObjTree::~TObjTree() { Clear(); }

void TObjTree::Clear() {
  // Nodes first: the database node still points into fDbObjs. Dropping fDiffers makes the next
  // build compare every pair anew.
  fRoots.clear();
  fDbObjs.reset();
  fMObjs = fTObjs = nullptr;
  fDiffers.clear();
}

void TObjTree::BuildDataTree(TObjs* aMaster, TObjs* aTarget, bool aShowDiff) {
  Clear();
  Build(aMaster, aTarget, aShowDiff);
}

void TObjTree::Rebuild(bool aShowDiff) {
  // Keeps fDiffers, which is what makes a rebuild cheaper than BuildDataTree. All nodes are
  // replaced, so pointers to the old ones must not be used afterwards. A pair is recognised by its
  // two objects alone; if a definition was changed in place, BuildDataTree is the call that
  // compares it again.
  TObjs* master = fMObjs;
  TObjs* target = fTObjs;
  fRoots.clear();
  fDbObjs.reset();
  Build(master, target, aShowDiff);
}

void TObjTree::Build(TObjs* aMaster, TObjs* aTarget, bool aShowDiff) {
  // Works in three stages: collect the lists of both models, settle which pairs differ, then turn
  // each list into a top-level group. Either model may be null and then adds empty lists. The
  // models are only pointed at and must outlive the tree's nodes.
  fMObjs = aMaster;
  fTObjs = aTarget;
  fShowDiff = aShowDiff;
  fDbObjs = std::make_unique<TDbNodeObjs>();
  fDbObjs->Target = std::make_unique<TDataBaseObj>(aTarget);
  fDbObjs->Master = std::make_unique<TDataBaseObj>(aMaster);
  if (aTarget) fDbObjs->Target->IBServerOptions().Assign(aTarget->IBServerOptions());
  if (aMaster) fDbObjs->Master->IBServerOptions().Assign(aMaster->IBServerOptions());
  // The two database objects are paired like any others, so Definitions finds the master's text
  // from the target's node.
  TDbObj::SetRefPair(*fDbObjs->Target, *fDbObjs->Master);
  auto db = NewNode(nullptr, TTreeNodeKind::tnDatabase, fDbObjs->Target->ImageIndex(), tsDatabase);
  db->Obj = fDbObjs->Target.get();
  fRoots.push_back(std::move(db));

  // One list of a kind from each model, in the order of the groups.
  auto listOf = [](TObjs* aObjs, auto TCustomObjs::*aList) {
    std::vector<TDbObj*> out;
    if (!aObjs) return out;
    const auto& list = aObjs->*aList;
    out.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Objects(i));
    return out;
  };
  // The constraints of Ctr by type, as six lists.
  auto ctrOf = [](TObjs* aObjs, std::initializer_list<TConstraintType> aTypes) {
    std::vector<TDbObj*> out;
    if (!aObjs) return out;
    for (int i = 0; i < aObjs->Ctr.Count(); ++i) {
      TCtrData* ctr = aObjs->Ctr.Objects(i);
      if (std::find(aTypes.begin(), aTypes.end(), ctr->ctType()) != aTypes.end()) out.push_back(ctr);
    }
    return out;
  };
  // The kind lists of both models, in the order of the groups.
  using C = TConstraintType;
  // First holds the master's objects and second the target's. The position in this vector is also
  // the index into fDiffers, and the order of the calls below is the order of the groups in the
  // tree.
  std::vector<std::pair<std::vector<TDbObj*>, std::vector<TDbObj*>>> lists;
  lists.reserve(26);
  auto kind = [&](auto TCustomObjs::*aList) { lists.emplace_back(listOf(aMaster, aList), listOf(aTarget, aList)); };
  auto ctr = [&](std::initializer_list<TConstraintType> aTypes) {
    lists.emplace_back(ctrOf(aMaster, aTypes), ctrOf(aTarget, aTypes));
  };
  kind(&TCustomObjs::Rul);
  kind(&TCustomObjs::Def);
  kind(&TCustomObjs::Dmn);
  kind(&TCustomObjs::Tbl);
  kind(&TCustomObjs::Viw);
  kind(&TCustomObjs::Gnr);
  kind(&TCustomObjs::Exc);
  kind(&TCustomObjs::Prc);
  kind(&TCustomObjs::Trg);
  kind(&TCustomObjs::Udf);
  kind(&TCustomObjs::Idx);
  ctr({C::ctPKey});
  ctr({C::ctUnique});
  ctr({C::ctFKey});
  // Two types in one list, matching GroupKindOf, which sends both to the check group.
  ctr({C::ctCheck, C::ctNotNull});
  ctr({C::ctReferences});
  ctr({C::ctDefault});
  kind(&TCustomObjs::Rol);
  kind(&TCustomObjs::Gnt);
  kind(&TCustomObjs::Pkg);
  kind(&TCustomObjs::Pbl);
  kind(&TCustomObjs::Opr);
  kind(&TCustomObjs::Opc);
  kind(&TCustomObjs::Cnv);
  kind(&TCustomObjs::Evt);
  kind(&TCustomObjs::Clt);

  // Whether each pair differs: taken from the last build of these models
  // where the pair is the same (a rebuild, as "Show differences only" does),
  // else compared now. Rendering the definitions is nearly all the work of
  // a build, so every pair not known yet is compared in one split over all
  // the kinds, on several threads for a large model, as the comparer
  // renders them; the lists they look names up in are made ready first.
  fDiffers.resize(lists.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> todo;  // (group, index)
  for (std::size_t g = 0; g < lists.size(); ++g) {
    // States are kept per target object, since a master object without a partner needs no
    // comparison: BuildGroup marks it as master-only.
    const std::vector<TDbObj*>& t = lists[g].second;
    std::vector<TPairState>& known = fDiffers[g];
    std::vector<TPairState> now(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Reuse needs the same two objects at the same index. If an object is inserted at the front
      // of a list, the later ones move up by one, no longer match and are compared again, so a
      // shift costs time but cannot give a wrong pair's result. A target without a partner gets 0
      // here and becomes target-only in BuildGroup.
      now[i] = {t[i], t[i]->RefObj(), kUnknown};
      if (!now[i].Master)
        now[i].Differs = 0;
      else if (i < known.size() && known[i].Target == t[i] && known[i].Master == now[i].Master)
        now[i].Differs = known[i].Differs;
      else
        todo.emplace_back(static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(i));
    }
    known = std::move(now);
  }
  constexpr std::size_t kPairsWorthAThread = 2048;
  const std::size_t threads = ThreadsFor(todo.size(), kPairsWorthAThread);
  if (threads > 1)
    for (TObjs* model : {aMaster, aTarget})
      if (model) {
        // Done before the threads start, so that they find these lists ready and need not prepare
        // a shared one while others read it.
        ReadyForLookups(model->Dmn);
        ReadyForLookups(model->Tbl);
        ReadyForLookups(model->Viw);
        ReadyForLookups(model->Prc);
        ReadyForLookups(model->Trg);
      }
  RunSplit(todo.size(), threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t k = aFrom; k < aTo; ++k) {
      TPairState& p = fDiffers[todo[k].first][todo[k].second];
      p.Differs = p.Master->CompareDef() != p.Target->CompareDef();
    }
  });
  std::vector<char> differs;
  for (std::size_t g = 0; g < lists.size(); ++g) {
    differs.clear();
    // Copied out in target order, because BuildGroup reads the entry for its target object i at
    // index i.
    for (const TPairState& p : fDiffers[g]) differs.push_back(p.Differs);
    BuildGroup(nullptr, fRoots, lists[g].first, lists[g].second, aShowDiff, false, D::dboUnknown, &differs);
  }
}

void TObjTree::BuildGroup(TObjTreeNode* aParent, TNodes& aInto, const std::vector<TDbObj*>& aMaster,
                          const std::vector<TDbObj*>& aTarget, bool aShowDiff, bool aFirst, TDbObject aGroupKind,
                          const std::vector<char>* aDiffers) {
  // With both lists empty there is nothing to take a group from, and no group is added. Otherwise
  // the first object, the master's if there is one, stands for the list when no group code is
  // given.
  const TDbObj* first = !aMaster.empty() ? aMaster.front() : !aTarget.empty() ? aTarget.front() : nullptr;
  if (!first) return;
  const TGroupOf* g = aGroupKind != D::dboUnknown ? GroupOfCode(aGroupKind) : GroupOfKind(GroupKindOf(first));
  if (!g) return;
  auto group = NewNode(aParent, TTreeNodeKind::tnGroup, g->Image, tsEqual);
  group->GroupKind = g->Group;
  // MakeChildren calls this on an empty builder without models; the database type then comes from
  // the objects themselves.
  if (fTObjs)
    group->GroupType = fTObjs->DatabaseType();
  else if (first->Objs())
    group->GroupType = first->Objs()->DatabaseType();
  bool differs = false;
  TNodes& kids = group->fChildren;
  // Object nodes below make their children when first asked; fields
  // (this group's objects when it is a "Fields" group) have only
  // dependencies.
  auto objectNode = [&](TDbObj* aObj, int aState) {
    auto node = NewNode(group.get(), TTreeNodeKind::tnObject, ObjTreeImage(aObj), aState);
    // Kinds without an image of their own, such as a constraint with a general kind, show the
    // group's.
    if (node->ImageIndex < 0) node->ImageIndex = g->Image;
    node->Obj = aObj;
    // Leaves the children to the first call of Children, so a large model costs one node per
    // object at first and not its fields and dependencies as well.
    node->fMade = false;
    return node;
  };
  // Master-only objects first, in master order; then the target's.
  for (TDbObj* m : aMaster)
    if (!m->RefObj()) {
      kids.push_back(objectNode(m, tsMasterOnly));
      differs = true;
    }
  // A paired target object stands for both sides, so its master partner gets no node. The state
  // comes from aDiffers if given; field groups pass none and are compared on the spot.
  for (std::size_t i = 0; i < aTarget.size(); ++i) {
    TDbObj* t = aTarget[i];
    int state = tsEqual;
    if (!t->RefObj())
      state = tsTargetOnly;
    else if (aDiffers ? (*aDiffers)[i] != 0 : t->RefObj()->CompareDef() != t->CompareDef())
      state = tsDiffer;
    if (state != tsEqual) differs = true;
    // Equal objects are left out when only differences are shown. They then have no node, and
    // FindObjNode cannot find them.
    if (aShowDiff && state == tsEqual) continue;
    kids.push_back(objectNode(t, state));
  }
  // Decided from all objects, before any were left out. A group with a difference is marked even
  // in the full view; one without any is dropped when only differences are shown, as it would be
  // empty.
  if (differs)
    group->StateIndex = tsGroupDiffer;
  else if (aShowDiff)
    return;
  SortNodes(kids);
  // The group enters aInto only now, complete and sorted; an early return above simply discards
  // it.
  if (aFirst)
    aInto.insert(aInto.begin(), std::move(group));
  else
    aInto.push_back(std::move(group));
}

void TObjTree::MakeChildren(TObjTreeNode& aNode) {
  // Groups and dependency nodes get nothing here, which also keeps dependencies from unfolding
  // into each other without end.
  if (aNode.Kind != TTreeNodeKind::tnObject || !aNode.Obj) return;
  TDbObj* obj = aNode.Obj;
  if (FieldsOf(obj)) {
    const bool masterOnly = aNode.StateIndex == tsMasterOnly;
    const TDbObj* other = masterOnly ? nullptr : obj->RefObj();
    // Serves only to reach BuildGroup. The nodes go straight into aNode.fChildren with aNode as
    // their parent, so nothing is lost when the builder ends.
    TObjTree builder;
    // A master-only table passes its fields as the master's list, a paired one its partner's
    // fields first and its own second, so fields are matched like objects. False for aShowDiff
    // means that equal fields are listed too, even if the tree itself shows differences only.
    if (masterOnly)
      builder.BuildGroup(&aNode, aNode.fChildren, FieldList(obj), {}, false, true, D::dboFldList);
    else
      builder.BuildGroup(&aNode, aNode.fChildren, FieldList(other), FieldList(obj), false, true, D::dboFldList);
  }
  AddDepends(&aNode, aNode.fChildren, obj);
}

void TObjTree::MakeAll() {
  // A visitor that never stops the walk makes it open every node, which is the whole effect.
  Walk(fRoots, [](TObjTreeNode&) { return false; });
}

bool TObjTree::SortsBefore(const TObjTreeNode& a, const TObjTreeNode& b) {
  // Must give the same order as the keys in SortNodes. False for unsortable nodes in both
  // directions makes them count as equal, so they keep their places.
  if (!Sortable(a) || !Sortable(b)) return false;
  // Objects only in the master lead their group.
  const bool am = a.StateIndex == tsMasterOnly, bm = b.StateIndex == tsMasterOnly;
  if (am != bm) return am;
  const auto* ra = ObjAs<const TRolData>(a.Obj);
  const auto* rb = ObjAs<const TRolData>(b.Obj);
  if (ra && rb && ra->UserType != rb->UserType) return ra->UserType < rb->UserType;
  return CaptionOrder(Text(a), Text(b)) < 0;
}

// ---- texts -----------------------------------------------------------------------------------

std::string TObjTree::Text(const TObjTreeNode& aNode) {
  switch (aNode.Kind) {
    case TTreeNodeKind::tnGroup:
    case TTreeNodeKind::tnUseOf:
    case TTreeNodeKind::tnUseIn: {
      return GroupCaption(aNode.GroupKind, aNode.GroupType);
    }
    // The link's caption is used and not the object's, so a dependency has a text even if its
    // object is unknown.
    case TTreeNodeKind::tnDepend: return aNode.Link ? aNode.Link->Caption() : std::string();
    case TTreeNodeKind::tnDatabase: return "Database";
    case TTreeNodeKind::tnObject: return aNode.Obj ? aNode.Obj->Caption() : std::string();
  }
  return {};
}

std::string TObjTree::StaticText(TObjTreeNode& aNode) {
  switch (aNode.Kind) {
    case TTreeNodeKind::tnGroup:
    case TTreeNodeKind::tnUseOf:
    // Counting calls Children, which may build them; that is why this method takes a node it can
    // change.
    case TTreeNodeKind::tnUseIn: return "(" + std::to_string(aNode.Children().size()) + ")";
    case TTreeNodeKind::tnDepend: {
      // Later tests overwrite earlier ones: a named field in the link outweighs the computed mark,
      // which outweighs the name of the table owning the field.
      std::string s;
      if (const auto* fld = aNode.Obj ? ObjAs<const TFldData>(aNode.Obj) : nullptr; fld && fld->OwnObj.get())
        s = fld->OwnObj->ObjName();
      if (aNode.Link && aNode.Link->Computed()) s = "(+/-)";
      if (aNode.Link && !aNode.Link->ObjField().empty()) s = "(field: " + aNode.Link->ObjField() + ")";
      return s;
    }
    case TTreeNodeKind::tnObject: {
      const TDbObj* o = aNode.Obj;
      if (!o) return {};
      if (const auto* fld = ObjAs<const TFldData>(o)) return fld->TypeDef();
      if (const auto* dmn = ObjAs<const TDmnData>(o)) {
        // A PostgreSQL type read as a domain is shown by its kind (its own
        // options record tells which).
        if (dmn->DatabaseType() == TDatabaseType::dbPostgreSQL && dmn->PGOptions && dmn->PGOptions->PGType)
          return dmn->PGOptions->Flds.Count() > 0 ? "composite type" : "base type";
        return dmn->TypeDef();
      }
      if (const auto* exc = ObjAs<const TExcData>(o)) return "'" + exc->Msg + "'";
      return {};
    }
    case TTreeNodeKind::tnDatabase: return {};
  }
  return {};
}

bool TObjTree::Excluded(const TObjTreeNode& aNode) {
  return aNode.Kind == TTreeNodeKind::tnObject && aNode.Obj && aNode.Obj->CompExclude;
}

TObjTree::TDefinitions TObjTree::Definitions(const TObjTreeNode& aNode) {
  TDefinitions out;
  const TDbObj* p = aNode.Obj;
  if (!p) return out;
  const TDbObj* r = nullptr;
  const TDbObj* l = nullptr;
  // A paired node holds the target's object, and RefObj leads to the master's. A master-only node
  // holds the master's object itself, so the sides must be told apart by state and not by
  // position. An unpaired side stays an empty text.
  switch (aNode.StateIndex) {
    case tsNone:
    case tsDatabase:
    case tsEqual:
    case tsDiffer:
      r = p;
      l = p->RefObj();
      break;
    case tsMasterOnly: l = p; break;
    case tsTargetOnly: r = p; break;
    default: return out;
  }
  auto text = [](const TDbObj* o) {
    std::string s = o->SourceDef();
    // The description follows the source as a comment block, so a changed description shows up
    // when the two texts are compared.
    if (!o->Description().empty()) s += "\r\n/*\r\n" + o->Description() + "\r\n*/";
    return s;
  };
  if (r) out.Target = text(r);
  if (l) out.Master = text(l);
  return out;
}

// ---- finding ---------------------------------------------------------------------------------

TObjTreeNode* TObjTree::FindObjNode(const TDbObj* aObj) {
  if (!aObj) return nullptr;
  TObjTreeNode* found = nullptr;
  // Either half of a pair finds its node, since a paired node holds just one of them. Fields can
  // be found as well, but the walk opens nodes on its way, and a search without a match builds the
  // whole tree.
  Walk(fRoots, [&](TObjTreeNode& n) {
    if (n.Kind != TTreeNodeKind::tnObject || !n.Obj) return false;
    if (n.Obj == aObj || (n.StateIndex != tsMasterOnly && n.Obj->RefObj() == aObj)) {
      found = &n;
      return true;
    }
    return false;
  });
  return found;
}

TObjTreeNode* TObjTree::FindByCaption(const std::string& aText, const TObjTreeNode* aAfter) {
  const std::string want = UpperCase(aText);
  // With aAfter given, nodes are skipped up to and including it, so repeated calls step through
  // the matches. The search does not start over at the top: after the last match, or if aAfter is
  // not an object in one of the groups, the result is null.
  bool passed = aAfter == nullptr;
  TObjTreeNode* found = nullptr;
  // Object nodes of the kind groups only: the fields and dependencies of
  // every table would make a search of a large model slow and repetitive.
  for (auto& g : fRoots) {
    if (g->Kind != TTreeNodeKind::tnGroup) continue;
    for (auto& n : g->Children()) {
      if (!passed) {
        passed = n.get() == aAfter;
        continue;
      }
      // Compared in capitals on both sides and from the start of the caption: "cust" finds
      // "CUSTOMER" but not "OLD_CUSTOMER". An empty text matches the next node.
      if (UpperCase(Text(*n)).starts_with(want)) return n.get();
    }
  }
  return found;
}

// ---- exclusions and pairings -----------------------------------------------------------------

void TObjTree::Record(std::unique_ptr<TCompCfgItem> aItem) {
  // Without a profile the pairing still takes effect in the tree, but nothing is kept of it.
  if (!ProfileData) return;
  ProfileData->AddCompCfgItem(std::move(aItem));
  ProfileModified = true;
}

void TObjTree::ExcludeObj(TDbObj* aObj, bool aExclude) {
  // Handles one object of one side; SetNodeExclude calls it for both halves of a pair. Taking an
  // exclusion back needs ProfileData, which SetNodeExclude has tested by then.
  const D kind = ExclusionKind(aObj);
  if (kind == D::dboUnknown) return;
  aObj->CompExclude = aExclude;
  ProfileModified = true;
  const auto* fld = ObjAs<const TFldData>(aObj);
  // A field is identified by its table's key together with its own name, other objects by their
  // key and an empty field name. Recording and removing use the same two texts, so an exclusion is
  // found again.
  const std::string key = fld ? fld->OwnObj->ObjKeyDef() : aObj->ObjKeyDef();
  const std::string field = fld ? fld->ObjName() : std::string();
  if (aExclude) {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = TCompCfgType::cfcExcludeObject;
    item->ObjType = kind;
    item->Obj1 = key;
    item->Fld1 = field;
    Record(std::move(item));
    return;
  }
  auto& items = ProfileData->CompCfg;
  // Runs from the end, so the latest matching item goes, and one at most. Testing i before
  // lowering it keeps the unsigned index valid for an empty list.
  for (std::size_t i = items.size(); i-- > 0;) {
    const TCompCfgItem& it = *items[i];
    if (it.ItemType == TCompCfgType::cfcExcludeObject && it.ObjType == kind && it.Obj1 == key && it.Fld1 == field) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

void TObjTree::SetNodeExclude(TObjTreeNode* aNode, bool aExclude) {
  if (!ProfileData || !aNode || !aNode->Obj || aNode->Kind != TTreeNodeKind::tnObject) return;
  TDbObj* x = aNode->Obj;
  // Objects already in the wanted state are passed over, which keeps a repeated call from
  // recording the same exclusion twice. The partner is tested on its own, because the flags of a
  // pair may differ.
  if (x->CompExclude != aExclude) ExcludeObj(x, aExclude);
  if (TDbObj* y = x->RefObj(); y && y->CompExclude != aExclude) ExcludeObj(y, aExclude);
}

void TObjTree::SetAllExclude(bool aExclude) {
  if (!ProfileData) return;
  // Reaches the objects that have a node, their fields included, and opens the whole tree for it.
  // Objects hidden by the view of differences are not touched.
  Walk(fRoots, [&](TObjTreeNode& n) {
    SetNodeExclude(&n, aExclude);
    return false;
  });
}

namespace {

void UnpairFields(TDbObj* aObj) {
  if (const auto* flds = FieldsOf(aObj))
    for (int i = 0; i < flds->Count(); ++i)
      if (TDbObj* f = flds->Objects(i); TDbObj* o = f->RefObj()) {
        // The partner is cleared only if it points back, so a partner meanwhile paired with
        // another field keeps that pair.
        if (o->RefObj() == f) o->SetRefObj(nullptr);
        f->SetRefObj(nullptr);
      }
}

}  // namespace

void TObjTree::UnlinkNode(TObjTreeNode* aNode) {
  // Splits one paired node in two: this one stays with the target's object, and a new master-only
  // node takes the other. ProfileData is left as it is. The caller's pointer to the node stays
  // valid, but its child nodes are destroyed.
  if (!aNode || !aNode->Obj || !aNode->Obj->RefObj()) return;
  TDbObj* x = aNode->Obj;
  TDbObj* y = x->RefObj();
  TObjTreeNode* parent = aNode->Parent;
  auto m = NewNode(parent, TTreeNodeKind::tnObject, ObjTreeImage(y), tsMasterOnly);
  if (m->ImageIndex < 0) m->ImageIndex = aNode->ImageIndex;
  m->Obj = y;
  m->fMade = false;
  // Whichever object the node held, the other one is the master's now
  // shown alone, and the node keeps the target's.
  if (IsMaster(x)) {
    m->Obj = x;
    aNode->Obj = y;
  }
  aNode->StateIndex = tsTargetOnly;
  // The fields of two tables are paired through their tables and cannot stay so once the tables
  // part. Both sides are cleared, since a field may point across without being pointed back at.
  if (ObjAs<TTblData>(x) && ObjAs<TTblData>(y)) {
    UnpairFields(x);
    UnpairFields(y);
  }
  y->SetRefObj(nullptr);
  x->SetRefObj(nullptr);
  // The old children showed field pairs that no longer exist; with fMade false they are made again
  // when next asked for.
  aNode->fChildren.clear();
  aNode->fMade = false;
  if (parent) {
    auto& sib = parent->fChildren;
    // The new node goes in beside the old one, and the sort then moves it to its place among the
    // master-only ones. For unsortable kinds it stays directly in front.
    const int at = aNode->IndexInParent();
    sib.insert(sib.begin() + at, std::move(m));
    SortNodes(sib);
  }
}

void TObjTree::ApplyObjRef(TDbObj* aObj1, TDbObj* aObj2) {
  // A null aObj2 means that aObj1 is only to be unpaired. A pair that already exists is left
  // alone, so it is not recorded again.
  if (!aObj1 || (aObj2 && aObj1->RefObj() == aObj2)) return;
  TObjTreeNode* n1 = FindObjNode(aObj1);
  if (aObj1->RefObj()) {
    if (n1)
      UnlinkNode(n1);
    else
      aObj1->RefObj()->SetRefObj(nullptr), aObj1->SetRefObj(nullptr);
    // Searched again because the split may have moved aObj1: if it is the master's object, it now
    // sits on the new master-only node and not on the one found before.
    n1 = FindObjNode(aObj1);
  }
  if (!aObj2) return;
  // aObj2 leaves its former partner first; otherwise that partner would go on pointing at an
  // object now paired elsewhere.
  if (TObjTreeNode* n2 = FindObjNode(aObj2); n2 && aObj2->RefObj()) UnlinkNode(n2);
  // The node showing aObj2 alone goes: the pair is shown by aObj1's node.
  if (TObjTreeNode* n2 = FindObjNode(aObj2); n2 && n2 != n1 && n2->Parent) {
    auto& sib = n2->Parent->fChildren;
    sib.erase(sib.begin() + n2->IndexInParent());
  }
  if (!n1) return;
  n1->StateIndex = aObj1->CompareDef() != aObj2->CompareDef() ? tsDiffer : tsEqual;
  TDbObj::SetRefPair(*aObj1, *aObj2);
  // The arguments may come in either order, depending on the node the user started from; the side
  // is settled here, as the profile item and the node both need it.
  TDbObj* master = IsMaster(aObj1) ? aObj1 : aObj2;
  TDbObj* target = master == aObj1 ? aObj2 : aObj1;
  // Keeps the rule that a paired node holds the target's object, on which Definitions and
  // PropertyCandidates rely.
  n1->Obj = target;
  // Only table pairs are written to the profile; pairs of other kinds last as long as the models.
  if (ObjAs<TTblData>(target)) {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = TCompCfgType::cfcLinkTable;
    item->Obj1 = master->ObjKeyDef();
    item->Obj2 = target->ObjKeyDef();
    Record(std::move(item));
  }
  // Fields of the same name are paired along with their tables. A target field that already has a
  // partner is skipped, so an existing field pair is not overwritten.
  auto* mt = ObjAs<TTblData>(master);
  auto* tt = ObjAs<TTblData>(target);
  if (mt && tt)
    for (int i = 0; i < mt->Flds.Count(); ++i)
      if (TFldData* tf = tt->Flds.FindObject(mt->Flds[i]->ObjName()); tf && !tf->RefObj())
        TDbObj::SetRefPair(*mt->Flds[i], *tf);
  // The children must be made anew from the field pairs just set, and the node's place may change
  // because it may have been master-only before.
  n1->fChildren.clear();
  n1->fMade = false;
  if (n1->Parent) SortNodes(n1->Parent->fChildren);
}

void TObjTree::ApplyFldRef(TFldData* aFld1, TFldData* aFld2) {
  // A null aFld2 only undoes the pair of aFld1; a pair that already exists is left alone.
  if (!aFld1 || (aFld2 && aFld1->RefObj() == aFld2)) return;
  for (TDbObj* f : {static_cast<TDbObj*>(aFld1), static_cast<TDbObj*>(aFld2)})
    if (f && f->RefObj()) {
      // The partner is released first, while f still leads to it. Both fields go through this, so
      // up to two former partners become free.
      f->RefObj()->SetRefObj(nullptr);
      f->SetRefObj(nullptr);
    }
  if (aFld2) {
    TDbObj::SetRefPair(*aFld1, *aFld2);
    TFldData* master = IsMaster(aFld1) ? aFld1 : aFld2;
    TFldData* target = master == aFld1 ? aFld2 : aFld1;
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = TCompCfgType::cfcLinkField;
    // A field pair is recorded with the keys of both tables and both field names, master first,
    // because a field name alone does not tell which table is meant.
    item->Obj1 = master->OwnObj->ObjKeyDef();
    item->Obj2 = target->OwnObj->ObjKeyDef();
    item->Fld1 = master->ObjName();
    item->Fld2 = target->ObjName();
    Record(std::move(item));
  }
  // The table node shows its fields again from the pairs as they are now.
  for (TDbObj* f : {static_cast<TDbObj*>(aFld1), static_cast<TDbObj*>(aFld2)})
    if (f)
      if (TObjTreeNode* n = FindObjNode(static_cast<TFldData*>(f)->OwnObj.get())) {
        // When the two tables are paired, both passes reach the same node, and the second one
        // resets what is already empty.
        n->fChildren.clear();
        n->fMade = false;
      }
}

void TObjTree::Set_CompCfg() {
  if (!ProfileData || !fMObjs || !fTObjs) return;
  const std::size_t before = ProfileData->CompCfg.size();
  // The qualifier is needed: inside this method the plain name would mean the method itself and
  // call it without end.
  qor::Set_CompCfg(*ProfileData, *fMObjs, *fTObjs);
  (void)before;
  ProfileModified = true;
  // Pairs may have changed anywhere in the models, so the whole tree is built again. Pairs that
  // stayed the same keep their known result, and node pointers held by the caller become invalid.
  Rebuild(fShowDiff);
}

TObjTree::TCandidates TObjTree::PropertyCandidates(const TObjTreeNode& aNode) const {
  TCandidates out;
  if (aNode.Kind != TTreeNodeKind::tnObject || !aNode.Obj || !fMObjs || !fTObjs) return out;
  // Candidates come from the opposite side: the target's for a master-only node, the master's for
  // the others, as those hold the target's object.
  TObjs* other = aNode.StateIndex == tsMasterOnly ? fTObjs : fMObjs;
  const TDbObj* o = aNode.Obj;
  if (ObjAs<const TTblData>(o)) {
    out.Allowed = true;
    out.Label = "Select reference for table:";
    out.Label1 = o->ObjFullName();
    for (int i = 0; i < other->Tbl.Count(); ++i) {
      TDbObj* t = other->Tbl.Objects(i);
      out.Items.emplace_back(t, t->ObjFullName());
      // The present partner is preselected by name, the first match winning. The item was just
      // added, so its index is the size less one.
      if (o->RefObj() && out.Selected < 0 && t->ObjFullName() == o->RefObj()->ObjFullName())
        out.Selected = static_cast<int>(out.Items.size()) - 1;
    }
    return out;
  }
  if (const auto* fld = ObjAs<const TFldData>(o)) {
    const auto* tbl = ObjAs<const TTblData>(fld->OwnObj.get());
    // A field can be paired only within a table that has a partner, since the choices are that
    // partner's fields. Without one the result offers nothing.
    if (!tbl || !tbl->RefObj()) return out;
    const auto* otherTbl = ObjAs<const TTblData>(tbl->RefObj());
    if (!otherTbl) return out;
    out.Allowed = out.Field = true;
    out.Label = "Select reference for field: " + fld->ObjName();
    out.Label1 = "Table: " + tbl->ObjFullName();
    for (int i = 0; i < otherTbl->Flds.Count(); ++i) {
      TDbObj* f = otherTbl->Flds.Objects(i);
      out.Items.emplace_back(f, f->ObjName());
      if (o->RefObj() && out.Selected < 0 && f->ObjName() == o->RefObj()->ObjName())
        out.Selected = static_cast<int>(out.Items.size()) - 1;
    }
  }
  return out;
}

void TObjTree::ApplyProperty(const TObjTreeNode& aNode, TDbObj* aChoice) {
  // The node's object decides the way, not the choice. In both methods a null second argument
  // undoes the present pair and sets no new one.
  if (auto* fld = ObjAs<TFldData>(aNode.Obj))
    ApplyFldRef(fld, ObjAs<TFldData>(aChoice));
  else
    ApplyObjRef(aNode.Obj, aChoice);
}

}  // namespace qor
