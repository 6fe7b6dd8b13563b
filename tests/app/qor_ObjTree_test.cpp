// The object tree without its display, over two Firebird scripts compared by
// the engine data module: the groups and their order, the states, the
// master-only objects first, "Show differences only", the sort, the texts
// and definitions, and the exclusions, manual pairings and profile replay
// it records.
#include "qor_ObjTree.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ProcessTempDir.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"
#include "qor_DataProfile.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"

using namespace qor;

namespace {

class TreeWindow : public TSideInputs, public TEngineViews, public TCompareWindow {
 public:
  TSideInput Master, Target;
  std::string Result;
  TObjTree Tree;
  bool ShowDiff = false;
  TSideInput MasterSide() const override { return Master; }
  TSideInput TargetSide() const override { return Target; }
  bool ShowsMetadata() const override { return false; }
  void BuildDataTree(TObjs* aMaster, TObjs* aTarget) override { Tree.BuildDataTree(aMaster, aTarget, ShowDiff); }
  std::string ResultFileName() const override { return Result; }
};

// "caption[state]" of each node, children in braces (made as far as asked).
std::string Shape(TObjTreeNode& aNode, int aDepth) {
  std::string s = TObjTree::Text(aNode) + "[" + std::to_string(aNode.StateIndex) + "]";
  if (aDepth > 0 && aNode.HasChildren()) {
    s += "{";
    bool first = true;
    for (auto& c : aNode.Children()) {
      s += (first ? "" : " ") + Shape(*c, aDepth - 1);
      first = false;
    }
    s += "}";
  }
  return s;
}

std::string Shape(TObjTree& aTree, int aDepth) {
  std::string s;
  for (auto& r : aTree.Roots()) s += (s.empty() ? "" : " ") + Shape(*r, aDepth);
  return s;
}

TObjTreeNode* Child(TObjTreeNode& aNode, const std::string& aText) {
  for (auto& c : aNode.Children())
    if (TObjTree::Text(*c) == aText) return c.get();
  return nullptr;
}
TObjTreeNode* Root(TObjTree& aTree, const std::string& aText) {
  for (auto& c : aTree.Roots())
    if (TObjTree::Text(*c) == aText) return c.get();
  return nullptr;
}

const char* kObjTreeMaster = R"(SET SQL DIALECT 3;
CREATE GENERATOR GEN_A;
CREATE TABLE A_NEW (ID INTEGER NOT NULL, NAME VARCHAR(10));
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40), CITY VARCHAR(30), ZIP CHAR(5));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, QTY INTEGER);
CREATE TABLE "b_lower" (ID INTEGER);
SET TERM ^ ;
CREATE PROCEDURE "zeta" AS BEGIN END ^
CREATE PROCEDURE "Alpha" AS BEGIN END ^
CREATE PROCEDURE "beta" AS BEGIN EXIT; END ^
SET TERM ; ^
COMMENT ON TABLE CUSTOMER IS 'People who buy';
)";
const char* kTarget = R"(SET SQL DIALECT 3;
CREATE GENERATOR GEN_A;
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(30), CITY VARCHAR(30), OLD_COL INTEGER);
CREATE TABLE ORDERS (ID INTEGER NOT NULL, QTY INTEGER);
CREATE TABLE B_OLD (ID INTEGER NOT NULL, NAME VARCHAR(10), EXTRA INTEGER);
CREATE TABLE "b_lower" (ID INTEGER);
SET TERM ^ ;
CREATE PROCEDURE "zeta" AS BEGIN END ^
CREATE PROCEDURE "Alpha" AS BEGIN END ^
CREATE PROCEDURE "beta" AS BEGIN END ^
SET TERM ; ^
)";

class ObjTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogNextLineProc = [](const std::string&) {};
    config = std::make_unique<tqorConfig>(&settings);
    dataMod = std::make_unique<TqorDataMod>(&window, &window, nullptr, config.get());
    commands = std::make_unique<TCompareCommands>(*dataMod, window, window, *config);
    window.Result = dir + "/result.sql";
  }
  void TearDown() override {
    window.Tree.Clear();
    commands.reset();
    dataMod.reset();
    LogNextLineProc = nullptr;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }
  void Compare(const std::string& master, const std::string& target, bool showDiff = false) {
    window.Master = {TSideSource::ssScript, Write("master.sql", master), 0, ""};
    window.Target = {TSideSource::ssScript, Write("target.sql", target), 0, ""};
    window.ShowDiff = showDiff;
    ASSERT_TRUE(commands->CmdCompareExecute());
  }
  TObjTree& tree() { return window.Tree; }

  testutil::TempDir tmp{"sorvane-objtree"};
  const std::string dir = tmp.Str();
  TIniSettings settings{"/nonexistent/sorvane-test.ini"};
  std::unique_ptr<tqorConfig> config;
  TreeWindow window;
  std::unique_ptr<TqorDataMod> dataMod;
  std::unique_ptr<TCompareCommands> commands;
};

}  // namespace

TEST_F(ObjTreeTest, TwoEmptyModelsGiveOnlyTheDatabaseNode) {
  Compare("SET SQL DIALECT 3;\n", "SET SQL DIALECT 3;\n");
  EXPECT_EQ(Shape(tree(), 3), "Database[0]");
  TObjTree::TDefinitions defs = TObjTree::Definitions(*tree().Roots()[0]);
  EXPECT_NE(defs.Target.find("SET SQL DIALECT 3"), std::string::npos) << defs.Target;
}

TEST_F(ObjTreeTest, GroupsStatesOrderAndFields) {
  Compare(kObjTreeMaster, kTarget);
  // Groups in their fixed order; master-only objects first, then the sort
  // by caption with small letters before capitals at equal letters.
  EXPECT_EQ(Shape(tree(), 1),
            "Database[0] Tables[5]{A_NEW[2] b_lower[1] B_OLD[4] CUSTOMER[3] ORDERS[1]} Generators[1]{GEN_A[1]} "
            "Procedures[5]{Alpha[1] beta[3] zeta[1]}");
  TObjTreeNode& tables = *Root(tree(), "Tables");
  EXPECT_EQ(TObjTree::StaticText(tables), "(5)");
  // A changed table's fields: master-only first, then the target's in model
  // order, the equal ones included; the type after each.
  TObjTreeNode* customer = Child(tables, "CUSTOMER");
  ASSERT_TRUE(customer);
  EXPECT_EQ(Shape(*customer, 2), "CUSTOMER[3]{Fields[5]{ZIP[2] ID[1] NAME[3] CITY[1] OLD_COL[4]}}");
  TObjTreeNode* fields = Child(*customer, "Fields");
  EXPECT_EQ(TObjTree::StaticText(*Child(*fields, "NAME")), "VARCHAR(30)");
  // A master-only table shows its own fields, all master only.
  EXPECT_EQ(Shape(*Child(tables, "A_NEW"), 2), "A_NEW[2]{Fields[5]{ID[2] NAME[2]}}");
  EXPECT_EQ(Shape(*Child(tables, "ORDERS"), 2), "ORDERS[1]{Fields[1]{ID[1] QTY[1]}}");

  // The grid's texts: the master's on the left, the target's on the right,
  // the description after its definition.
  auto defs = TObjTree::Definitions(*customer);
  EXPECT_NE(defs.Master.find("ZIP"), std::string::npos) << defs.Master;
  EXPECT_NE(defs.Master.find("\r\n/*\r\nPeople who buy\r\n*/"), std::string::npos) << defs.Master;
  EXPECT_NE(defs.Target.find("OLD_COL"), std::string::npos) << defs.Target;
  defs = TObjTree::Definitions(*Child(tables, "A_NEW"));
  EXPECT_TRUE(defs.Target.empty());
  EXPECT_NE(defs.Master.find("A_NEW"), std::string::npos);
  defs = TObjTree::Definitions(tables);
  EXPECT_TRUE(defs.Master.empty() && defs.Target.empty());
}

TEST_F(ObjTreeTest, ShowDifferencesOnlyHidesEqualObjectsAndGroupsButNoFields) {
  Compare(kObjTreeMaster, kTarget, true);
  EXPECT_EQ(Shape(tree(), 1), "Database[0] Tables[5]{A_NEW[2] B_OLD[4] CUSTOMER[3]} Procedures[5]{beta[3]}");
  EXPECT_EQ(Shape(*Child(*Root(tree(), "Tables"), "CUSTOMER"), 2),
            "CUSTOMER[3]{Fields[5]{ZIP[2] ID[1] NAME[3] CITY[1] OLD_COL[4]}}");
  // Switching the filter off on the same models brings them back, with the
  // states found before.
  tree().Rebuild(false);
  EXPECT_EQ(Shape(*Root(tree(), "Tables"), 1), "Tables[5]{A_NEW[2] b_lower[1] B_OLD[4] CUSTOMER[3] ORDERS[1]}");
  tree().Rebuild(true);
  EXPECT_EQ(Shape(*Root(tree(), "Tables"), 1), "Tables[5]{A_NEW[2] B_OLD[4] CUSTOMER[3]}");
}

TEST(ObjTreeRules, GroupCaptionsAndRoleOrder) {
  struct Case {
    TDbObject group;
    TDatabaseType type;
    const char* caption;
  };
  const Case cases[] = {
      {TDbObject::dboDmnList, TDatabaseType::dbMSSQL, "Datatypes"},
      {TDbObject::dboDmnList, TDatabaseType::dbOracle, "Types"},
      {TDbObject::dboDmnList, TDatabaseType::dbInterBase, "Domains"},
      {TDbObject::dboGnrList, TDatabaseType::dbOracle, "Sequences"},
      {TDbObject::dboGnrList, TDatabaseType::dbPostgreSQL, "Sequences"},
      {TDbObject::dboDmnList, TDatabaseType::dbPostgreSQL, "Types"},
      {TDbObject::dboPrcList, TDatabaseType::dbPostgreSQL, "Functions and procedures"},
      {TDbObject::dboPrcList, TDatabaseType::dbInterBase, "Procedures"},
      {TDbObject::dboGnrList, TDatabaseType::dbInterBase, "Generators"},
      {TDbObject::dboRolList, TDatabaseType::dbSybaseASE, "Roles/logins/users"},
      {TDbObject::dboRolList, TDatabaseType::dbMSSQL, "Roles"},
      {TDbObject::dboCdfList, TDatabaseType::dbMSSQL, "Default constraints"},
      {TDbObject::dboTblLIst, TDatabaseType::dbAbstract, "Tables"},
      {TDbObject::dboUseOfList, TDatabaseType::dbAbstract, "Use of..."},
      {TDbObject::dboUseInList, TDatabaseType::dbAbstract, "Use in..."},
      {TDbObject::dboSchema, TDatabaseType::dbAbstract, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupCaption(c.group, c.type), c.caption) << c.caption;

  // Roles sort by their type before their name: roles, logins, users.
  TObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbSybaseASE);
  struct R {
    const char* name;
    TUserType type;
  };
  const R roles[] = {{"a_user", TUserType::usrUsr}, {"z_role", TUserType::usrRol}, {"b_login", TUserType::usrLgn},
                     {"a_role", TUserType::usrRol}};
  std::vector<std::unique_ptr<TRolData>> made;
  std::vector<TObjTreeNode> nodes(4);
  for (int i = 0; i < 4; ++i) {
    made.push_back(std::make_unique<TRolData>(&objs));
    made.back()->SetObjName(roles[i].name);
    made.back()->UserType = roles[i].type;
    nodes[i].Obj = made.back().get();
    nodes[i].StateIndex = tsTargetOnly;
  }
  std::vector<TObjTreeNode*> order = {&nodes[0], &nodes[1], &nodes[2], &nodes[3]};
  std::stable_sort(order.begin(), order.end(),
                   [](const TObjTreeNode* a, const TObjTreeNode* b) { return TObjTree::SortsBefore(*a, *b); });
  std::string names;
  for (auto* n : order) names += TObjTree::Text(*n) + " ";
  EXPECT_EQ(names, "a_role z_role b_login a_user ");
}

TEST_F(ObjTreeTest, PairingByHandLeavesOneNodeAndRecordsIt) {
  Compare(kObjTreeMaster, kTarget);
  TProfileData profile;
  tree().ProfileData = &profile;
  TObjTreeNode& tables = *Root(tree(), "Tables");
  TObjTreeNode* a = Child(tables, "A_NEW");
  ASSERT_TRUE(a);
  // The dialog offers every target table for a master-only one, none chosen.
  auto offer = tree().PropertyCandidates(*a);
  ASSERT_TRUE(offer.Allowed);
  EXPECT_EQ(offer.Items.size(), 4u);
  EXPECT_EQ(offer.Selected, -1);
  TDbObj* bOld = tree().TObjsOf()->GetTable("B_OLD");
  tree().ApplyProperty(*a, bOld);
  EXPECT_TRUE(tree().ProfileModified);
  EXPECT_EQ(Shape(tables, 1), "Tables[5]{b_lower[1] B_OLD[3] CUSTOMER[3] ORDERS[1]}");
  // Fields of one name are paired, those of one side stay single.
  EXPECT_EQ(Shape(*Child(tables, "B_OLD"), 2), "B_OLD[3]{Fields[5]{ID[1] NAME[1] EXTRA[4]}}");
  ASSERT_EQ(profile.CompCfg.size(), 1u);
  EXPECT_EQ(profile.CompCfg[0]->ItemType, TCompCfgType::cfcLinkTable);
  EXPECT_EQ(profile.CompCfg[0]->Obj1, "A_NEW");
  EXPECT_EQ(profile.CompCfg[0]->Obj2, "B_OLD");
  // The paired table now offers the master tables with its counterpart chosen.
  offer = tree().PropertyCandidates(*Child(tables, "B_OLD"));
  ASSERT_GE(offer.Selected, 0);
  EXPECT_EQ(offer.Items[static_cast<std::size_t>(offer.Selected)].second, "A_NEW");

  // Choosing no counterpart breaks the pair, shows the master table alone
  // just before it, and records nothing.
  const auto rows = [&] {
    std::vector<int> out;
    for (auto& c : tables.Children()) out.push_back(c->IndexInParent());
    return out;
  };
  EXPECT_EQ(rows(), std::vector<int>({0, 1, 2, 3}));
  tree().ApplyProperty(*Child(tables, "B_OLD"), nullptr);
  EXPECT_EQ(Shape(tables, 1), "Tables[5]{A_NEW[2] b_lower[1] B_OLD[4] CUSTOMER[3] ORDERS[1]}");
  EXPECT_EQ(profile.CompCfg.size(), 1u);
  // Each node finds its row again after a node went in before it.
  EXPECT_EQ(rows(), std::vector<int>({0, 1, 2, 3, 4}));

  // A paired field with another of the other table.
  TObjTreeNode* customer = Child(tables, "CUSTOMER");
  TObjTreeNode* oldCol = Child(*Child(*customer, "Fields"), "OLD_COL");
  TDbObj* zip = tree().MObjs()->GetTableField("CUSTOMER", "ZIP");
  offer = tree().PropertyCandidates(*oldCol);
  ASSERT_TRUE(offer.Field);
  EXPECT_EQ(offer.Label, "Select reference for field: OLD_COL");
  tree().ApplyProperty(*oldCol, zip);
  EXPECT_EQ(Shape(*customer, 2), "CUSTOMER[3]{Fields[5]{ID[1] NAME[3] CITY[1] OLD_COL[3]}}");
  ASSERT_EQ(profile.CompCfg.size(), 2u);
  const TCompCfgItem& fld = *profile.CompCfg[1];
  EXPECT_EQ(std::tie(fld.ItemType, fld.Obj1, fld.Obj2, fld.Fld1, fld.Fld2),
            std::make_tuple(TCompCfgType::cfcLinkField, std::string("CUSTOMER"), std::string("CUSTOMER"),
                            std::string("ZIP"), std::string("OLD_COL")));
  // A view, a procedure or a group offers nothing.
  EXPECT_FALSE(tree().PropertyCandidates(tables).Allowed);
  EXPECT_FALSE(tree().PropertyCandidates(*Child(*Root(tree(), "Procedures"), "beta")).Allowed);
}

TEST_F(ObjTreeTest, ExcludeIncludeAndReplay) {
  Compare(kObjTreeMaster, kTarget);
  TProfileData profile;
  TObjTreeNode& tables = *Root(tree(), "Tables");
  TObjTreeNode* customer = Child(tables, "CUSTOMER");
  // Without a profile nothing changes.
  tree().SetNodeExclude(customer, true);
  EXPECT_FALSE(TObjTree::Excluded(*customer));
  tree().ProfileData = &profile;
  tree().SetNodeExclude(customer, true);
  tree().SetNodeExclude(customer, true);
  EXPECT_TRUE(TObjTree::Excluded(*customer));
  EXPECT_TRUE(customer->Obj->RefObj()->CompExclude);
  // Both objects share the key: one item.
  ASSERT_EQ(profile.CompCfg.size(), 1u);
  EXPECT_EQ(profile.CompCfg[0]->ObjType, TDbObject::dboTable);
  EXPECT_EQ(profile.CompCfg[0]->Obj1, "CUSTOMER");
  TObjTreeNode* city = Child(*Child(*customer, "Fields"), "CITY");
  tree().SetNodeExclude(city, true);
  ASSERT_EQ(profile.CompCfg.size(), 2u);
  EXPECT_EQ(std::tie(profile.CompCfg[1]->ObjType, profile.CompCfg[1]->Obj1, profile.CompCfg[1]->Fld1),
            std::make_tuple(TDbObject::dboField, std::string("CUSTOMER"), std::string("CITY")));
  // Including the table removes its item; the field's stays.
  tree().SetNodeExclude(customer, false);
  EXPECT_FALSE(TObjTree::Excluded(*customer));
  ASSERT_EQ(profile.CompCfg.size(), 1u);
  EXPECT_EQ(profile.CompCfg[0]->ObjType, TDbObject::dboField);
  // Exclude all and include all over the whole tree; the group and the
  // database node cannot be excluded.
  tree().SetAllExclude(true);
  EXPECT_TRUE(TObjTree::Excluded(*Child(tables, "ORDERS")));
  EXPECT_FALSE(TObjTree::Excluded(tables));
  tree().SetAllExclude(false);
  EXPECT_TRUE(profile.CompCfg.empty());

  // Replay on a new comparison: the pairing of a table that is gone is
  // marked, the other items take effect.
  auto add = [&](TCompCfgType type, TDbObject kind, const char* o1, const char* o2) {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = type;
    item->ObjType = kind;
    item->Obj1 = o1;
    item->Obj2 = o2;
    profile.AddCompCfgItem(std::move(item));
  };
  add(TCompCfgType::cfcLinkTable, TDbObject::dboUnknown, "GONE", "B_OLD");
  add(TCompCfgType::cfcLinkTable, TDbObject::dboUnknown, "A_NEW", "B_OLD");
  add(TCompCfgType::cfcExcludeObject, TDbObject::dboTable, "ORDERS", "");
  Compare(kObjTreeMaster, kTarget);
  tree().ProfileData = &profile;
  tree().Set_CompCfg();
  EXPECT_TRUE(profile.CompCfg[0]->Invalid);
  EXPECT_FALSE(profile.CompCfg[1]->Invalid);
  TObjTreeNode& replayed = *Root(tree(), "Tables");
  EXPECT_EQ(Shape(replayed, 1), "Tables[5]{b_lower[1] B_OLD[3] CUSTOMER[3] ORDERS[1]}");
  EXPECT_TRUE(TObjTree::Excluded(*Child(replayed, "ORDERS")));
  EXPECT_EQ(profile.CompCfg.size(), 3u);
}
