// The extractor's object filter (name masks, object-name prefix, accept
// events) and the link between an extractor and its structure.
#include <gtest/gtest.h>

#include <memory>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCustomExtract.h"
#include "model/objects/qorDBStructure.h"

namespace qor {
namespace {

// Tests which objects an extractor lets into a model, and how the extractor and its structure hold
// on to each other. The table-driven part gives each row a fresh structure and extractor and asks
// only for the verdict on a name and kind. The fixture tests start from a linked pair and pass
// real objects through the extractor or straight into the model, which asks the extractor through
// its OnAccept_Obj hook. Ownership goes along with each AddObj call, so the later checks use the
// returned pointer or a watching reference.
struct FilterCase {
  const char* Id;
  std::vector<std::string> Include;
  std::vector<std::string> Exclude;
  std::string Prefix;
  std::string Name;
  TDbObject Kind;
  bool Accepted;
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, AcceptObjName) {
  const FilterCase& c = GetParam();
  TDBStructure structure;
  // The prefix belongs to the structure and the masks to the extractor, so even a check of a bare
  // name needs the two linked.
  structure.Setdb_prefix(c.Prefix);
  TCustomExtract extract;
  extract.SetDBStructure(&structure);
  extract.SetIncludeObjsNames(c.Include);
  extract.SetExcludeObjsNames(c.Exclude);
  EXPECT_EQ(extract.AcceptObjName(c.Name, c.Kind), c.Accepted);
}

const TDbObject kTable = TDbObject::dboTable;

// An empty include list admits every name, while a filled one needs at least one match. An exclude
// match wins even over the include mask "%", and the prefix is a further condition: "USERS" passes
// its own mask but fails for lack of "APP_". Triggers and indexes skip the prefix check. A mask
// must cover the whole name, so "C%R" takes "CUSTOMER" but not "CUSTOMERS", which goes on after
// the R.
INSTANTIATE_TEST_SUITE_P(
    Masks, FilterTable,
    ::testing::Values(
        FilterCase{"NoListsAcceptAll", {}, {}, "", "ANYTHING", kTable, true},
        FilterCase{"InclPrefixMaskLonger", {"CUST%"}, {}, "", "CUSTOMER", kTable, true},
        FilterCase{"InclPrefixMaskExact", {"CUST%"}, {}, "", "CUST", kTable, true},
        FilterCase{"InclPrefixMaskOtherStart", {"CUST%"}, {}, "", "MYCUST", kTable, false},
        FilterCase{"InclIsCaseSensitive", {"CUST%"}, {}, "", "customer", kTable, false},
        FilterCase{"InclAsterisk", {"CUST*"}, {}, "", "CUSTOMER", kTable, true},
        FilterCase{"InclSuffixMask", {"%_LOG"}, {}, "", "ORDER_LOG", kTable, true},
        FilterCase{"InclSuffixMaskRepeated", {"%_LOG"}, {}, "", "A_LOG_B_LOG", kTable, true},
        FilterCase{"InclSecondMaskMatches", {"CUST%", "ORD%"}, {}, "", "ORDERS", kTable, true},
        FilterCase{"ExclPrefixMaskRejects", {}, {"TMP%"}, "", "TMP1", kTable, false},
        FilterCase{"ExclPrefixMaskPasses", {}, {"TMP%"}, "", "TEMP", kTable, true},
        FilterCase{"ExclBeatsIncl", {"%"}, {"TMP%"}, "", "TMP1", kTable, false},
        // A plain name names exactly one object.
        FilterCase{"ExclPlainNameRejects", {}, {"ORDERS"}, "", "ORDERS", kTable, false},
        FilterCase{"ExclPlainNameOnlyThat", {}, {"ORDERS"}, "", "ORDERS2", kTable, true},
        FilterCase{"InclPlainNameAdmits", {"ORDERS"}, {}, "", "ORDERS", kTable, true},
        FilterCase{"InclPlainNameOnlyThat", {"ORDERS"}, {}, "", "ORDERS_LOG", kTable, false},
        FilterCase{"InnerWildcard", {"C%R"}, {}, "", "CUSTOMER", kTable, true},
        FilterCase{"InnerWildcardMustEnd", {"C%R"}, {}, "", "CUSTOMERS", kTable, false},
        FilterCase{"TwoWildcards", {"%UST%"}, {}, "", "CUSTOMER", kTable, true},
        FilterCase{"PrefixPassesTable", {}, {}, "APP_", "APP_USERS", kTable, true},
        FilterCase{"PrefixRejectsTable", {}, {}, "APP_", "USERS", kTable, false},
        FilterCase{"PrefixIsCaseSensitive", {}, {}, "APP_", "app_USERS", kTable, false},
        FilterCase{"PrefixRejectsProcedure", {}, {}, "APP_", "GET_USER", TDbObject::dboProcedure, false},
        FilterCase{"PrefixIgnoresTrigger", {}, {}, "APP_", "USERS_BI", TDbObject::dboTrigger, true},
        FilterCase{"PrefixIgnoresIndex", {}, {}, "APP_", "USERS_BI", TDbObject::dboIndex, true},
        FilterCase{"PrefixAfterMasks", {"USERS"}, {}, "APP_", "USERS", kTable, false}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.Id; });

TEST(CustomExtract, MaskListIsTrimmedAsAWhole) {
  TCustomExtract extract;
  // The blanks before "CUST%" go because they start the text, and the last two entries vanish
  // because they leave only blank space at its end. The blank after "CUST%" is followed by another
  // mask and therefore survives.
  extract.SetIncludeObjsNames({"  CUST% ", "ORD%", "", " "});
  // Only the ends of the whole text are trimmed; an inner blank stays part
  // of its mask.
  EXPECT_EQ(extract.IncludeObjsNames(), (std::vector<std::string>{"CUST% ", "ORD%"}));
  // The kept mask "CUST% " now asks for a name ending in a blank, which "CUSTOMER" does not.
  EXPECT_FALSE(extract.IsIncludedName("CUSTOMER"));
  EXPECT_TRUE(extract.IsIncludedName("ORDERS"));
}

TEST(CustomExtract, EmptyMaskMatchesNothing) {
  // An empty mask differs from an empty list: the list sets no condition, the mask is a condition
  // that "X" cannot meet. The second call swaps the arguments, so an empty string on either side
  // fails.
  EXPECT_FALSE(TCustomExtract::MatchNameMask("X", ""));
  EXPECT_FALSE(TCustomExtract::MatchNameMask("", "X"));
}

// A structure whose model the extractor fills.
class ExtractFixture : public ::testing::Test {
 protected:
  ExtractFixture() {
    structure.SetDatabaseType(TDatabaseType::dbInterBase);
    extract.SetDBStructure(&structure);
    extract.SetOnErrorMessage([this](TObject*, const std::string& t) { errors.push_back(t); });
  }

  // The object is made for the structure's model but not yet filed there; the caller owns it until
  // it is moved into AddObj.
  std::unique_ptr<TTblData> Table(const std::string& name) {
    auto t = std::make_unique<TTblData>(structure.Objs());
    t->SetObjName(name);
    return t;
  }

  // Declared before the extractor, so it is destroyed after it and the extractor can still unlink
  // itself from a living structure.
  TDBStructure structure;
  TCustomExtract extract;
  std::vector<std::string> errors;
};

TEST_F(ExtractFixture, AttachingLinksBothWays) {
  EXPECT_EQ(structure.Extractor(), &extract);
  EXPECT_EQ(extract.DBStructure(), &structure);
  EXPECT_TRUE(static_cast<bool>(structure.Objs()->OnAccept_Obj));
  TDBStructure other;
  // Attaching to another structure has to undo the first link completely, including the accept
  // hook in the old model, or that model would go on being filtered by an extractor that has left
  // it.
  extract.SetDBStructure(&other);
  EXPECT_EQ(structure.Extractor(), nullptr);
  EXPECT_FALSE(static_cast<bool>(structure.Objs()->OnAccept_Obj));
  EXPECT_EQ(other.Extractor(), &extract);
}

TEST_F(ExtractFixture, FreeingEitherSideClearsTheOthersLink) {
  {
    auto temp = std::make_unique<TDBStructure>();
    extract.SetDBStructure(temp.get());
  }
  EXPECT_EQ(extract.DBStructure(), nullptr);

  TDBStructure keeps;
  {
    TCustomExtract temp;
    temp.SetDBStructure(&keeps);
  }
  EXPECT_EQ(keeps.Extractor(), nullptr);
  // A hook left behind would call into the destroyed extractor at the next AddObj.
  EXPECT_FALSE(static_cast<bool>(keeps.Objs()->OnAccept_Obj));
  // The model still takes objects without the extractor gone.
  auto t = std::make_unique<TTblData>(keeps.Objs());
  t->SetObjName("T");
  EXPECT_NE(keeps.Objs()->AddObj(std::move(t)), nullptr);
}

// A program that ends gives its models up instead of freeing them: the
// objects stay as they are, and the structure and its extractor go without
// touching them.
TEST_F(ExtractFixture, AnAbandonedModelIsLeftWholeAndTheStructureEmpty) {
  // The pointer is taken before the model is abandoned, because Metadata() returns null afterwards
  // and the test still has to inspect and free the model.
  TObjs* model = structure.Metadata();
  TTblData* table = model->AddObj(Table("T"));
  ASSERT_NE(table, nullptr);
  structure.AbandonModel();
  EXPECT_EQ(structure.Metadata(), nullptr);
  EXPECT_EQ(structure.Objs(), nullptr);
  EXPECT_EQ(structure.CompareRole(), TCompareRoleType::crUnknownRole);
  EXPECT_FALSE(static_cast<bool>(model->OnAccept_Obj));
  EXPECT_EQ(model->DBStructure(), nullptr);
  EXPECT_EQ(model->GetTable("T"), table);
  structure.AbandonModel();  // a second time changes nothing
  // The test frees the model itself, so that the leak check stays quiet.
  std::unique_ptr<TObjs> owned(model);
}

TEST_F(ExtractFixture, RejectedObjectIsFreedAndNotFiled) {
  extract.SetExcludeObjsNames({"TMP%"});
  auto t = Table("TMP1");
  // The reference turns null when its object is destroyed, which shows that a refused object is
  // freed and not merely left out of the list.
  TDbObjRef watch(t.get());
  EXPECT_EQ(extract.AddObj(std::move(t)), nullptr);
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(structure.Objs()->Tbl.Count(), 0);

  TTblData* kept = extract.AddObj(Table("TEMP"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(structure.Objs()->Tbl.FindObject("TEMP"), kept);
}

TEST_F(ExtractFixture, AcceptHandlerOverrulesEitherWay) {
  extract.SetExcludeObjsNames({"ORDERS"});
  // Both verdicts are reversed: "ORDERS" is on the exclude list but gets in, and "CUSTOMER" passes
  // the lists but is refused, so one table is filed.
  extract.OnAcceptObj = [](TObject*, const std::string& name, TDbObject, bool& accept) {
    accept = name == "ORDERS";
  };
  EXPECT_NE(extract.AddObj(Table("ORDERS")), nullptr);
  EXPECT_EQ(extract.AddObj(Table("CUSTOMER")), nullptr);
  EXPECT_EQ(structure.Objs()->Tbl.Count(), 1);
}

TEST_F(ExtractFixture, ObjectHandlerDecidesAlone) {
  extract.SetIncludeObjsNames({"NOTHING"});
  extract.OnAccept_Obj = [](TObject*, TDbObj* obj, bool& accept) { accept = obj->ObjName() == "LOG"; };
  // AcceptDbObj only asks and takes no ownership; the temporary table is freed at the end of the
  // statement.
  EXPECT_TRUE(extract.AcceptDbObj(Table("LOG").get()));
  EXPECT_FALSE(extract.AcceptDbObj(Table("OTHER").get()));
}

TEST_F(ExtractFixture, ColumnHandedToTheModelIsReported) {
  auto fld = std::make_unique<TFldData>(structure.Objs(), nullptr);
  fld->SetObjName("NAME");
  TDbObjRef watch(fld.get());
  // A column is no object the model files by itself, so AddObj frees it, returns null and reports
  // its class name to both the callback and the message manager.
  EXPECT_EQ(extract.AddObj(std::move(fld)), nullptr);
  EXPECT_EQ(watch.get(), nullptr);
  ASSERT_EQ(errors, std::vector<std::string>{"Unknown DbObject to add (TFldData)"});
  ASSERT_EQ(extract.MsgManager()->ErrCount(), 1);
  EXPECT_EQ(extract.MsgManager()->Messages()[0]->Msg, "Unknown DbObject to add (TFldData)");
}

TEST_F(ExtractFixture, IndexesAndConstraintsFollowTheirTable) {
  // "IDX_NAME" and "PK_CUSTOMER" do not match this mask themselves; they get in because their
  // table "CUSTOMER" does, and "IDX_DATE" is refused because of "ORDERS".
  extract.SetIncludeObjsNames({"CUST%"});
  TCustomObjs& model = *structure.Objs();

  auto idx = std::make_unique<TIdxData>(&model);
  idx->SetObjName("IDX_NAME");
  idx->TblName = "CUSTOMER";
  EXPECT_NE(model.AddObj(std::move(idx)), nullptr);

  auto other = std::make_unique<TIdxData>(&model);
  other->SetObjName("IDX_DATE");
  other->TblName = "ORDERS";
  TDbObjRef watch(other.get());
  EXPECT_EQ(model.AddObj(std::move(other)), nullptr);
  EXPECT_EQ(watch.get(), nullptr);

  auto ctr = std::make_unique<TCtrData>(&model);
  ctr->SetObjName("PK_CUSTOMER");
  ctr->SetTblName("CUSTOMER");
  EXPECT_NE(model.AddObj(std::move(ctr)), nullptr);
  EXPECT_EQ(model.Idx.Count(), 1);
  EXPECT_EQ(model.Ctr.Count(), 1);
}

TEST_F(ExtractFixture, LogsTheChosenServerVersion) {
  std::vector<std::string> lines;
  extract.SetOnLogNextLine([&](TObject*, const std::string& t) { lines.push_back(t); });
  structure.Objs()->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  extract.LogDefinedSQLVersion();
  // With no concrete database type the second call logs nothing, hence the single expected line.
  structure.SetDatabaseType(TDatabaseType::dbAbstract);
  extract.LogDefinedSQLVersion();
  EXPECT_EQ(lines, std::vector<std::string>{"Server Version (user defined): FireBird 3.0"});
}

TEST_F(ExtractFixture, ErrorsAreRecordedAndClearedByTheNextExtraction) {
  extract.DoErrorMessage("broken");
  EXPECT_TRUE(extract.MsgManager()->IsErr());
  EXPECT_EQ(errors, std::vector<std::string>{"broken"});
  EXPECT_FALSE(extract.ExtractDatabase());
  EXPECT_FALSE(extract.MsgManager()->IsMsg());
}

TEST(DBStructure, OptionsAndClear) {
  TDBStructure structure;
  EXPECT_EQ(structure.CompareRole(), TCompareRoleType::crUnknownRole);
  structure.SetDatabaseType(TDatabaseType::dbMSSQL);
  EXPECT_EQ(structure.Metadata()->DatabaseType(), TDatabaseType::dbMSSQL);
  TIBServerOptions ib;
  ib.SetDBCharSet("win1252");
  structure.SetIBServerOptions(ib);
  // The structure keeps no options of its own but hands out the address of those in its model.
  EXPECT_EQ(structure.IBServerOptions(), &structure.Objs()->IBServerOptions());
  EXPECT_EQ(structure.IBServerOptions()->DBCharSet(), "WIN1252");

  structure.Setdb_prefix("APP_");
  auto t = std::make_unique<TTblData>(structure.Objs());
  t->SetObjName("APP_T");
  structure.Objs()->AddObj(std::move(t));
  // Clear drops the objects and the prefix but keeps the database type.
  structure.Clear();
  EXPECT_EQ(structure.Objs()->Tbl.Count(), 0);
  EXPECT_EQ(structure.db_prefix(), "");
  EXPECT_EQ(structure.DatabaseType(), TDatabaseType::dbMSSQL);
}

}  // namespace
}  // namespace qor
