// The comparer: extraction of both sides, pairing, the script header and the
// order and guards of the compare passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorDBStructure.h"
#include "model/compare/qorSorvane.h"

namespace qor {
namespace {

using enum TDatabaseType;

// An extractor whose "source" is a function run on its structure's model.
class TTestExtract : public TCustomExtract {
 public:
  std::function<void(TTestExtract&)> Source;
  int Runs = 0;
  bool ExtractDatabase() override {
    TCustomExtract::ExtractDatabase();
    ++Runs;
    if (Source) Source(*this);
    return !MsgManager()->IsErr();
  }
};

// A statement list that keeps comments, as the script executors do.
class TTestSQLExec : public TCustomSQLExec {
 public:
  explicit TTestSQLExec(TDatabaseType aType = dbAbstract) { fDatabaseType = aType; }
  TStatement* AddComment(const std::string& Comment) override {
    return Add(Comment, TStatType::stComment, "/*  */", TDbObject::dboUnknown, TDbOperation::odbComment);
  }
  // The script as text: each statement's lines and its terminator (a
  // statement's own final line break is not kept as a line).
  std::string Script() const {
    std::string s;
    for (const auto& st : StatSeq) s += JoinLines(st->Text()) + st->Term() + (st->Term().empty() ? "\r\n" : "");
    return s;
  }
};

TTblData* AddTable(TCustomObjs& model, const std::string& name, const std::vector<std::string>& columns) {
  auto t = std::make_unique<TTblData>(&model);
  t->SetObjName(name);
  TTblData* table = t.get();
  for (const std::string& c : columns) {
    auto f = std::make_unique<TFldData>(&model, table);
    f->SetObjName(c);
    f->OwnName = name;
    table->Flds.Add(c, std::move(f));
  }
  EXPECT_NE(model.AddObj(std::move(t)), nullptr);
  return table;
}

class SorvaneFixture : public ::testing::Test {
 protected:
  SorvaneFixture() {
    cmp.Name = "Cmp";
    cmp.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    cmp.OnComparePass = [this](TObject*, const std::string& pass) { passes.push_back(pass); };
    for (auto [event, name] : {std::pair{&cmp.OnBeforeExtract, "BeforeExtract"},
                               {&cmp.OnBeforeExtractTarget, "BeforeExtractTarget"},
                               {&cmp.OnAfterExtractTarget, "AfterExtractTarget"},
                               {&cmp.OnBeforeExtractMaster, "BeforeExtractMaster"},
                               {&cmp.OnAfterExtractMaster, "AfterExtractMaster"},
                               {&cmp.OnAfterExtract, "AfterExtract"},
                               {&cmp.OnBeforeCompare, "BeforeCompare"},
                               {&cmp.OnAfterCompare, "AfterCompare"}})
      *event = [this, name = std::string(name)](TObject*) { events.push_back(name); };
  }

  void Wire(TDatabaseType masterType = dbInterBase, TDatabaseType targetType = dbInterBase) {
    master.SetDatabaseType(masterType);
    target.SetDatabaseType(targetType);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    cmp.SetExtractorMaster(&mExtract);
    cmp.SetExtractorTarget(&tExtract);
  }

  TCustomObjs& M() { return *master.Objs(); }
  TCustomObjs& T() { return *target.Objs(); }

  // Extracts the two InterBase/Firebird sides as aFill(model, is the target)
  // fills them and compares them into aExec.
  bool ExtractAndCompareFilled(const std::function<void(TCustomObjs&, bool)>& aFill, TCustomSQLExec& aExec) {
    Wire();
    mExtract.Source = [aFill](TTestExtract& e) { aFill(*e.DBStructure()->Objs(), false); };
    tExtract.Source = [aFill](TTestExtract& e) { aFill(*e.DBStructure()->Objs(), true); };
    cmp.SetSQLExec(&aExec);
    const bool compared = cmp.ExtractAndCompareDatabases();
    cmp.SetSQLExec(nullptr);
    return compared;
  }

  TDBStructure master, target;
  TTestExtract mExtract, tExtract;
  TSorvane cmp;
  std::vector<std::string> errors, events, passes;
};

// ---- extraction ------------------------------------------------------------------

TEST_F(SorvaneFixture, MissingTargetReportsBothAndStops) {
  cmp.SetDBStructureMaster(&master);
  cmp.SetExtractorMaster(&mExtract);
  EXPECT_FALSE(cmp.ExtractDatabases());
  EXPECT_EQ(errors, (std::vector<std::string>{"TSorvane(Cmp): property ExtractorTarget not assigned.",
                                              "TSorvane(Cmp): property DBStructureTarget not assigned."}));
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeExtract", "BeforeExtractTarget"}));
  EXPECT_EQ(mExtract.Runs, 0);
}

TEST_F(SorvaneFixture, MissingMasterStructureReported) {
  Wire();
  cmp.SetDBStructureMaster(nullptr);
  EXPECT_FALSE(cmp.ExtractDatabases());
  EXPECT_EQ(errors, std::vector<std::string>{"TSorvane(Cmp): property DBStructureMaster not assigned."});
  EXPECT_EQ(tExtract.Runs, 1);
  EXPECT_EQ(mExtract.Runs, 0);
}

TEST_F(SorvaneFixture, TargetErrorSkipsMasterAndCompare) {
  Wire();
  tExtract.Source = [](TTestExtract& e) { e.DoErrorMessage("cannot read target"); };
  tExtract.SetOnErrorMessage([](TObject*, const std::string&) {});
  EXPECT_FALSE(cmp.ExtractDatabases());
  EXPECT_FALSE(cmp.AllowCompare);
  EXPECT_EQ(mExtract.Runs, 0);
  // The master side is still prepared (attached) but not read.
  EXPECT_EQ(mExtract.DBStructure(), &master);
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeExtract", "BeforeExtractTarget", "AfterExtractTarget",
                                              "BeforeExtractMaster", "AfterExtract"}));
  ASSERT_EQ(cmp.MsgManager()->ErrCount(), 1);
  EXPECT_EQ(cmp.MsgManager()->Messages()[0]->Msg, "cannot read target");

  // Nothing is compared after a failed extraction.
  EXPECT_FALSE(cmp.CompareDatabases());
  EXPECT_TRUE(passes.empty());
}

TEST_F(SorvaneFixture, HandlerCanSkipTheTarget) {
  cmp.SetDBStructureMaster(&master);
  cmp.SetExtractorMaster(&mExtract);
  cmp.OnBeforeExtractTarget = [this](TObject*) { cmp.AllowExtractTarget = false; };
  EXPECT_TRUE(cmp.ExtractDatabases());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(mExtract.Runs, 1);
}

TEST_F(SorvaneFixture, ExtractorsGetTheOptionsAndKinds) {
  Wire();
  cmp.SetCompareObjects(TCmpObjSetType{TCmpObjType::coTable});
  cmp.IBCompareOptions().DbCharsetCompare = true;
  EXPECT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(tExtract.ExtractObjects, TCmpObjSetType{TCmpObjType::coTable});
  EXPECT_EQ(T().CompareObjects(), TCmpObjSetType{TCmpObjType::coTable});
  EXPECT_TRUE(T().IBServerOptions().IBCompareOptions().DbCharsetCompare);
  EXPECT_TRUE(M().IBServerOptions().IBCompareOptions().DbCharsetCompare);

  cmp.IBCompareOptions().ExtractOnlyComparedObjects = false;
  EXPECT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(mExtract.ExtractObjects, TCmpObjSetType::All());
}

// A comparer that records when the master is converted and what was paired then.
class TConvertSpy : public TSorvane {
 public:
  std::vector<std::string> Calls;
  bool PairedAtConversion = false;

 protected:
  void Record(const char* name) {
    Calls.push_back(name);
    TCustomObjs* m = DBStructureMaster()->Objs();
    PairedAtConversion = m->Tbl.Count() > 0 && m->Tbl[0]->RefObj() != nullptr;
  }
  void ConvertMasterToIB() override { Record("IB"); }
  void ConvertMasterToMySQL() override { Record("MySQL"); }
  void ConvertMasterToMSSQL() override { Record("MSSQL"); }
  void ConvertMasterToASA() override { Record("ASA"); }
  void ConvertMasterToPG() override { Record("PG"); }
};

TEST(SorvaneConvert, DifferentTypesConvertBeforeMatching) {
  struct Case {
    TDatabaseType Master, Target;
    std::vector<std::string> Calls;
  };
  for (const Case& c : {Case{dbInterBase, dbPostgreSQL, {"PG"}}, Case{dbMSSQL, dbInterBase, {"IB"}},
                        Case{dbMySQL, dbOracle, {}}, Case{dbInterBase, dbInterBase, {}}}) {
    TDBStructure master, target;
    TTestExtract mExtract, tExtract;
    TConvertSpy cmp;
    master.SetDatabaseType(c.Master);
    target.SetDatabaseType(c.Target);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    cmp.SetExtractorMaster(&mExtract);
    cmp.SetExtractorTarget(&tExtract);
    AddTable(*master.Objs(), "CUSTOMER", {});
    AddTable(*target.Objs(), "CUSTOMER", {});
    EXPECT_TRUE(cmp.ExtractDatabases());
    EXPECT_EQ(cmp.Calls, c.Calls);
    EXPECT_FALSE(cmp.PairedAtConversion);
    EXPECT_NE(master.Objs()->Tbl[0]->RefObj(), nullptr);
  }
}

TEST(SorvaneConvert, NoConversionAfterAnError) {
  TDBStructure master, target;
  TTestExtract mExtract, tExtract;
  TConvertSpy cmp;
  cmp.OnErrorMessage = [](TObject*, const std::string&) {};
  master.SetDatabaseType(dbInterBase);
  target.SetDatabaseType(dbPostgreSQL);
  cmp.SetDBStructureMaster(&master);
  cmp.SetDBStructureTarget(&target);
  cmp.SetExtractorMaster(&mExtract);
  cmp.SetExtractorTarget(&tExtract);
  mExtract.SetOnErrorMessage([](TObject*, const std::string&) {});
  mExtract.Source = [](TTestExtract& e) { e.DoErrorMessage("bad script"); };
  EXPECT_FALSE(cmp.ExtractDatabases());
  EXPECT_TRUE(cmp.Calls.empty());
}

// ---- pairing -----------------------------------------------------------------------

TEST_F(SorvaneFixture, MatchingPairsTablesAndColumns) {
  Wire();
  mExtract.Source = [](TTestExtract& e) {
    AddTable(*e.DBStructure()->Objs(), "CUSTOMER", {"ID", "NAME", "EMAIL"});
    AddTable(*e.DBStructure()->Objs(), "ORDERS", {"ID", "TOTAL"});
  };
  tExtract.Source = [](TTestExtract& e) { AddTable(*e.DBStructure()->Objs(), "CUSTOMER", {"NAME", "ID", "PHONE"}); };
  ASSERT_TRUE(cmp.ExtractDatabases());

  auto* mCust = static_cast<TTblData*>(M().Tbl.FindObject("CUSTOMER"));
  auto* tCust = static_cast<TTblData*>(T().Tbl.FindObject("CUSTOMER"));
  EXPECT_EQ(mCust->RefObj(), tCust);
  EXPECT_EQ(tCust->RefObj(), mCust);
  EXPECT_TRUE(mCust->ObjCreated());
  EXPECT_EQ(mCust->Flds.FindObject("ID")->RefObj(), tCust->Flds.FindObject("ID"));
  EXPECT_EQ(tCust->Flds.FindObject("NAME")->RefObj(), mCust->Flds.FindObject("NAME"));
  EXPECT_TRUE(mCust->Flds.FindObject("NAME")->ObjCreated());
  EXPECT_FALSE(mCust->Flds.FindObject("EMAIL")->ObjCreated());
  EXPECT_EQ(tCust->Flds.FindObject("PHONE")->RefObj(), nullptr);
  EXPECT_TRUE(tCust->Flds.FindObject("PHONE")->ObjCreated());

  auto* orders = static_cast<TTblData*>(M().Tbl.FindObject("ORDERS"));
  EXPECT_EQ(orders->RefObj(), nullptr);
  EXPECT_FALSE(orders->ObjCreated());
  for (const auto& f : orders->Flds) EXPECT_FALSE(f.Obj->ObjCreated()) << f.Name.str();
}

// Pairing runs from the master into the target and back, the way back
// having the last word; where names repeat, entries are filed under other
// names than their objects' keys, or the lists follow other case rules, the
// two ways differ, and the pairs are those the two full ways give.
struct TPairingCase {
  const char* Name;
  // Columns as "filed name:object name" (the object name defaults to the filed one).
  std::vector<std::string> Master, Target;
  bool MasterCaseSensitive, TargetCaseSensitive;
  // The index of each column's partner on the other side, -1 for none.
  std::vector<int> MasterRefs, TargetRefs;
};

TEST_F(SorvaneFixture, ColumnPairsAreThoseOfBothWays) {
  const TPairingCase cases[] = {
      {"same names", {"ID", "NAME"}, {"NAME", "ID", "PHONE"}, true, true, {1, 0}, {1, 0, -1}},
      {"target repeats a name", {"ID"}, {"ID", "ID"}, true, true, {1}, {0, 0}},
      {"master repeats a name", {"X", "X"}, {"X"}, true, true, {0, 0}, {0}},
      {"both repeat a name", {"X", "Y", "X"}, {"X", "Y", "X"}, true, true, {2, 1, 0}, {0, 1, 0}},
      {"target entry filed under another name", {"C"}, {"D:C"}, true, true, {0}, {0}},
      {"master entry filed under another name", {"D:C"}, {"C"}, true, true, {0}, {0}},
      {"only the master ignores case", {"ID"}, {"id"}, false, true, {0}, {0}},
      {"only the target ignores case", {"id"}, {"ID"}, true, false, {0}, {0}},
  };
  for (const TPairingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBStructure masterSide, targetSide;
    masterSide.SetDatabaseType(dbInterBase);
    targetSide.SetDatabaseType(dbInterBase);
    TTestExtract mSource, tSource;
    TSorvane sorvane;
    sorvane.SetDBStructureMaster(&masterSide);
    sorvane.SetDBStructureTarget(&targetSide);
    sorvane.SetExtractorMaster(&mSource);
    sorvane.SetExtractorTarget(&tSource);
    std::vector<TFldData*> mCols, tCols;
    auto fill = [](TCustomObjs& model, const std::vector<std::string>& cols, bool caseSensitive,
                   std::vector<TFldData*>& out) {
      TTblData* t = AddTable(model, "T", {});
      t->Flds.SetCaseSensitive(caseSensitive);
      for (const std::string& c : cols) {
        const std::size_t colon = c.find(':');
        auto f = std::make_unique<TFldData>(&model, t);
        f->SetObjName(colon == std::string::npos ? c : c.substr(colon + 1));
        out.push_back(f.get());
        t->Flds.Add(c.substr(0, colon), std::move(f));
      }
    };
    mSource.Source = [&](TTestExtract& e) { fill(*e.DBStructure()->Objs(), c.Master, c.MasterCaseSensitive, mCols); };
    tSource.Source = [&](TTestExtract& e) {
      fill(*e.DBStructure()->Objs(), c.Target, c.TargetCaseSensitive, tCols);
    };
    ASSERT_TRUE(sorvane.ExtractDatabases());
    auto indexIn = [](const std::vector<TFldData*>& cols, const TDbObj* obj) {
      for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == obj) return static_cast<int>(i);
      return -1;
    };
    for (std::size_t i = 0; i < mCols.size(); ++i)
      EXPECT_EQ(indexIn(tCols, mCols[i]->RefObj()), c.MasterRefs[i]) << "master column " << i;
    for (std::size_t i = 0; i < tCols.size(); ++i)
      EXPECT_EQ(indexIn(mCols, tCols[i]->RefObj()), c.TargetRefs[i]) << "target column " << i;
  }
}

// A view V of that body filed in the model.
TDbObj* AddViewV(TCustomObjs& aModel, const std::string& aBody) {
  auto v = std::make_unique<TViwData>(&aModel);
  v->SetObjName("V");
  v->SetBody(aBody);
  return aModel.AddObj(std::move(v));
}

TEST_F(SorvaneFixture, CheckOptionCaseOfInterBaseViewsIsAligned) {
  Wire();
  AddViewV(M(), "SELECT A FROM T WITH CHECK OPTION");
  TDbObj* tv = AddViewV(T(), "SELECT A FROM T with check option");
  cmp.ExtractDatabases();
  EXPECT_EQ(tv->Body(), "SELECT A FROM T WITH CHECK OPTION");
}

// The words are the last 17 characters as the text counts them: a stray
// UTF-8 continuation byte before them counts as no character, so the last
// 17 reach back to it and the text is left as it is.
TEST_F(SorvaneFixture, CheckOptionAfterAStrayContinuationByteIsLeftAlone) {
  Wire();
  AddViewV(M(), "SELECT A FROM T WITH CHECK OPTION");
  TDbObj* tv = AddViewV(T(), "SELECT A FROM T\x80with check option");
  cmp.ExtractDatabases();
  EXPECT_EQ(tv->Body(), "SELECT A FROM T\x80with check option");
}

TEST_F(SorvaneFixture, MySQLTableOptionsFilledBothWays) {
  Wire(dbMySQL, dbMySQL);
  TTblData* m = AddTable(M(), "T", {});
  TTblData* t = AddTable(T(), "T", {});
  t->EditMySQLOptions().Engine = "InnoDB";
  m->EditMySQLOptions().SetDefCharSet("utf8");
  cmp.ExtractDatabases();
  EXPECT_EQ(m->MySQLOptions().Engine, "InnoDB");
  EXPECT_EQ(t->MySQLOptions().DefCharSet(), "utf8");
}

TEST_F(SorvaneFixture, OracleOneSidedStorageDropsAndSchemaIsTheTargets) {
  Wire(dbOracle, dbOracle);
  TTblData* m = AddTable(M(), "T", {});
  TTblData* t = AddTable(T(), "T", {});
  t->Storage = "STORAGE (INITIAL 64K)";
  m->EditRare().TableSpace = "USERS";
  t->EditRare().TableSpace = "DATA";
  T().ConnectionOptions().DatabaseName = "SALES";
  T().ConnectionOptions().HostName = "db1";
  cmp.ExtractDatabases();
  EXPECT_EQ(t->Storage, "");
  EXPECT_EQ(m->Rare().TableSpace, "USERS");
  EXPECT_EQ(m->Schema(), "SALES");
  EXPECT_EQ(M().Tbl.FindObject("SALES.T"), m);
}

// Storage options of one side fill the other's; a pair of tables without
// any is left without the part that would hold them.
TEST_F(SorvaneFixture, OracleStorageOptionsFilledBothWaysAndPlainTablesLeftPlain) {
  Wire(dbOracle, dbOracle);
  TTblData* m = AddTable(M(), "T", {});
  TTblData* t = AddTable(T(), "T", {});
  TTblData* plainM = AddTable(M(), "P", {});
  TTblData* plainT = AddTable(T(), "P", {});
  t->EditTblSpace().PctFree = 20;
  m->EditTblSpace().IniTrans = 4;
  cmp.ExtractDatabases();
  EXPECT_EQ(m->TblSpace().PctFree, 20);
  EXPECT_EQ(t->TblSpace().IniTrans, 4);
  EXPECT_EQ(plainM->RefObj(), plainT);
  EXPECT_FALSE(plainM->HasRare());
  EXPECT_FALSE(plainT->HasRare());
}

TEST_F(SorvaneFixture, ForgetsFreedComponents) {
  Wire();
  {
    TTestExtract temp;
    cmp.SetExtractorTarget(&temp);
  }
  EXPECT_EQ(cmp.ExtractorTarget(), nullptr);
  {
    TDBStructure temp;
    cmp.SetDBStructureTarget(&temp);
    EXPECT_EQ(M().LinkedObjs(), temp.Objs());
  }
  EXPECT_EQ(cmp.DBStructureTarget(), nullptr);
  EXPECT_EQ(M().LinkedObjs(), nullptr);
}

// ---- script header -------------------------------------------------------------------

class HeaderFixture : public SorvaneFixture {
 protected:
  std::string Header(TDatabaseType targetType, TDatabaseType execType = dbAbstract) {
    Wire(M().DatabaseType() == dbAbstract ? targetType : M().DatabaseType(), targetType);
    TTestSQLExec exec(execType);
    cmp.SetSQLExec(&exec);
    EXPECT_TRUE(cmp.CompareDatabases());
    cmp.SetSQLExec(nullptr);
    return exec.Script();
  }
};

TEST_F(HeaderFixture, InterBaseConnectOnceWithQuotedValues) {
  T().ConnectionOptions().DatabaseName = "/data/shop.fdb";
  T().ConnectionOptions().UserName = "SYSDBA";
  T().ConnectionOptions().Password = "it's";
  T().IBServerOptions().SetDBCharSet("UTF8");
  EXPECT_EQ(Header(dbInterBase, dbInterBase),
            "SET NAMES UTF8;\r\n"
            "SET SQL DIALECT 3;\r\n"
            "CONNECT '/data/shop.fdb' USER 'SYSDBA';\r\n"
            "SET AUTODDL ON;\r\n");
}

TEST_F(HeaderFixture, InterBaseDialectOneWithCommitHasOnlyTheInfo) {
  cmp.IBCompareOptions().GenerateCOMMIT = true;
  T().ConnectionOptions().DatabaseName.clear();
  T().IBServerOptions().SQLDialect = 1;
  T().IBServerOptions().SetDBCharSet("");
  T().IBServerOptions().IBDatabaseOptions().ServerVersion = "WI-V3.0.11";
  EXPECT_EQ(Header(dbInterBase), "/* Server version: WI-V3.0.11 \r\n*/\r\n");
}

TEST_F(HeaderFixture, CharacterSetChange) {
  struct Case {
    TIBSQLServerVersionType Version;
    std::string MasterSet;
    std::string Expected;
  };
  const Case cases[] = {
      // The script's bytes stay UTF-8 across the new attachment.
      {TIBSQLServerVersionType::st_Firebird_40, "WIN1252",
       "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252;\r\n/* Database charset: WIN1252 */\r\n"
       "SET NAMES UTF8;\r\n"},
      {TIBSQLServerVersionType::st_Firebird_25, "WIN1252",
       "UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'WIN1252';\r\nSET NAMES UTF8;\r\n"},
      // A database read as NONE has that default; Firebird 3 and later
      // refuse system-table updates.
      {TIBSQLServerVersionType::st_Firebird_40, "NONE",
       "ALTER DATABASE SET DEFAULT CHARACTER SET NONE;\r\n/* Database charset: NONE */\r\n"
       "SET NAMES UTF8;\r\n"},
      // A master script that states no default has one it cannot know.
      {TIBSQLServerVersionType::st_Firebird_30, "", ""},
      {TIBSQLServerVersionType::st_Firebird_25, "", ""},
  };
  for (const Case& c : cases) {
    M().IBServerOptions().SetDBCharSet(c.MasterSet);
    T().IBServerOptions().SetDBCharSet("UTF8");
    T().IBServerOptions().SQLServerVersion = c.Version;
    T().IBServerOptions().SQLDialect = 1;
    cmp.IBCompareOptions().GenerateCOMMIT = true;
    cmp.IBCompareOptions().DbCharsetCompare = true;
    EXPECT_EQ(Header(dbInterBase), "SET NAMES UTF8;\r\n" + c.Expected) << c.MasterSet;
  }
  // Equal sets, or the option off: nothing.
  M().IBServerOptions().SetDBCharSet("UTF8");
  EXPECT_EQ(Header(dbInterBase), "SET NAMES UTF8;\r\n");
  // A master that states no set against a NONE target: nothing but the
  // script's own encoding, in which the server takes the catalog's text.
  M().IBServerOptions().SetDBCharSet("");
  T().IBServerOptions().SetDBCharSet("NONE");
  EXPECT_EQ(Header(dbInterBase), "SET NAMES UTF8;\r\n");
  T().IBServerOptions().SetDBCharSet("UTF8");
  M().IBServerOptions().SetDBCharSet("utf8");
  EXPECT_EQ(Header(dbInterBase), "SET NAMES UTF8;\r\n");
  M().IBServerOptions().SetDBCharSet("WIN1252");
  cmp.IBCompareOptions().DbCharsetCompare = false;
  EXPECT_EQ(Header(dbInterBase), "SET NAMES UTF8;\r\n");
}

TEST_F(HeaderFixture, TargetsWithoutHeader) {
  for (TDatabaseType type : {dbPostgreSQL, dbDB2, dbSybaseASA}) {
    T().ConnectionOptions().DatabaseName = "shop";
    T().ConnectionOptions().UserName = "u";
    EXPECT_EQ(Header(type), "") << static_cast<int>(type);
  }
}

TEST_F(HeaderFixture, MySQL) {
  T().MySQLServerOptions().CharSet = "utf8";
  T().MySQLServerOptions().Names = "latin1";
  T().ConnectionOptions().DatabaseName = "shop";
  // The mode set before the first literal: the mariadb client reads the
  // script's backslash escapes and back-quotes as our sessions do.
  EXPECT_EQ(Header(dbMySQL), "SET CHARACTER SET utf8;\r\nSET NAMES latin1;\r\n"
                             "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\nUSE shop;\r\n");
}

TEST_F(HeaderFixture, MSSQLRecursiveTriggersOnlySwitchedOn) {
  T().MSSQLServerOptions().DBCharSet = "cp1252";
  T().MSSQLServerOptions().Collation = "Latin1_General_CI_AS";
  T().ConnectionOptions().DatabaseName = "shop";
  M().MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled = true;
  EXPECT_EQ(Header(dbMSSQL, dbMSSQL),
            "-- Default character set: cp1252\r\n"
            "-- Default collation: Latin1_General_CI_AS\r\n"
            "USE shop\r\nGO\r\n"
            "ALTER DATABASE shop SET RECURSIVE_TRIGGERS ON\r\nGO\r\n");
  M().MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled = false;
  T().MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled = true;
  EXPECT_EQ(Header(dbMSSQL, dbMSSQL),
            "-- Default character set: cp1252\r\n"
            "-- Default collation: Latin1_General_CI_AS\r\n"
            "USE shop\r\nGO\r\n");
}

TEST_F(HeaderFixture, SybaseASEOptionDifferences) {
  T().ConnectionOptions().DatabaseName = "sales";
  TASEDatabaseOptions& t = T().ASEServerOptions().ASEDatabaseOptions();
  t.ServerVersion = "Adaptive Server Enterprise/12.5";
  t.DbOwner = "sa";
  t.ASEDBOptions = TASEDBOptions{TASEDBOption::asedboReadOnly};
  M().ASEServerOptions().ASEDatabaseOptions().ASEDBOptions = TASEDBOptions{TASEDBOption::asedboSingleUser};
  const std::string head =
      "-- Adaptive Server Enterprise/12.5\r\n"
      "-- Database: sales\r\n"
      "-- Owner   : sa\r\n"
      "\r\n"
      "use sales\r\ngo\r\n";
  EXPECT_EQ(Header(dbSybaseASE, dbSybaseASE),
            head +
                "exec master.dbo.sp_dboption sales, 'read only', False\r\ngo\r\n"
                "exec master.dbo.sp_dboption sales, 'single user', True\r\ngo\r\n"
                "checkpoint\r\ngo\r\n");
  M().ASEServerOptions().ASEDatabaseOptions().ASEDBOptions = t.ASEDBOptions;
  EXPECT_EQ(Header(dbSybaseASE, dbSybaseASE), head);
}

TEST_F(HeaderFixture, OracleSchemaOnlyWhenNotTheHost) {
  T().ConnectionOptions().DatabaseName = "SALES";
  T().ConnectionOptions().UserName = "scott";
  T().ConnectionOptions().Password = "tiger";
  T().ConnectionOptions().HostName = "db1";
  EXPECT_EQ(Header(dbOracle),
            "-- CONNECT scott/*****@SALES;\r\nALTER SESSION SET CURRENT_SCHEMA = SALES;\r\n");
  T().ConnectionOptions().HostName = "SALES";
  EXPECT_EQ(Header(dbOracle), "-- CONNECT scott/*****@SALES;\r\n");
}

// ---- pass sequence ---------------------------------------------------------------------

const std::vector<std::string> kHead = {"CompareTables",    "AddScriptHeader", "CompareDBCharSet",
                                        "CreateCollations", "AlterCollations", "CreateSchemas",
                                        "UpdateSchemaDescriptions"};
const std::vector<std::string> kTail = {"CreateEvents", "AlterEvents", "DropEvents", "DropSchemas", "DropCollations"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class SequenceFixture : public SorvaneFixture {
 protected:
  std::vector<std::string> Trace(TDatabaseType targetType, TCmpObjSetType kinds) {
    Wire(targetType, targetType);
    cmp.SetCompareObjects(kinds);
    TTestSQLExec exec;
    cmp.SetSQLExec(&exec);
    passes.clear();
    EXPECT_TRUE(cmp.CompareDatabases());
    cmp.SetSQLExec(nullptr);
    return passes;
  }
};

TEST_F(SequenceFixture, OnlyTablesRunTheUnguardedAndTablePasses) {
  const std::vector<std::string> tables = {"CreateTables", "CreateTableFields", "AlterTables", "DropTables"};
  const std::vector<std::string> positions = {"UpdateFieldPositions", "DropPublications", "AlterPublications",
                                              "CreatePublications"};
  const TCmpObjSetType onlyTables{TCmpObjType::coTable};
  EXPECT_EQ(Trace(dbSybaseASA, onlyTables), Join({kHead, tables, positions, kTail}));
  EXPECT_EQ(Trace(dbInterBase, onlyTables),
            Join({kHead, tables, {"DropPackages", "AlterPackages", "CreatePackages"}, positions, kTail}));
  EXPECT_EQ(Trace(dbMSSQL, onlyTables),
            Join({kHead, {"UnbindRulesAndDefaults", "CreateRules", "CreateDefaults", "AlterRules", "AlterDefaults"},
                  tables, {"BindRulesAndDefaults", "DropDefaults", "DropRules"}, positions, kTail}));
  EXPECT_EQ(Trace(dbPostgreSQL, onlyTables),
            Join({kHead,
                  {"CreateExtensions", "AlterExtensions", "CreateConversions", "AlterConversions", "CreateOperators",
                   "AlterOperators",
                   "CreateOperatorClasses", "AlterOperatorClasses"},
                  tables, positions,
                  {"DropOperatorClasses", "DropOperators", "DropConversions", "DropExtensions", "AlterRules", "DropRules"}, kTail,
                  {"GivePGOwners"}}));
}

TEST_F(SequenceFixture, EveryKindRunsTheWholeTableInOrder) {
  const std::vector<std::string> all = Trace(dbSybaseASA, TCmpObjSetType::All());
  const std::vector<std::string> expected = Join(
      {kHead,
       {"DropConstraints", "CreateDomains", "DeclareUdfs", "EmptyTriggerBodies", "DropProcedures", "DropTriggers",
        "DropIndexes", "DropViews", "AlterUdfs", "DropExceptions", "DropUdfs", "AlterDomains", "CreateTables",
        "CreateTableFields", "AlterTables", "DropTables", "CreateProcedures", "DropDomains", "CreateViews",
        "AlterViews", "CreateRules", "CreateIndexes", "AlterIndexes", "CreateGenerators", "CreateExceptions",
        "AlterExceptions", "CreateConstraints", "AlterProcedures", "CreateConstraints", "CreateTriggers",
        "CreateViews", "AlterTriggers", "AlterGenerators", "DropGenerators", "AlterProcedures",
        "UpdateFieldPositions", "DropPublications", "AlterPublications", "CreatePublications", "CreateRoles",
        "UpdateRoleDescriptions"},
       kTail,
       {"DropGrants", "CreateGrants", "DropRoles"}});
  EXPECT_EQ(all, expected);
}

TEST_F(SequenceFixture, CombinedGuards) {
  auto count = [](const std::vector<std::string>& v, const std::string& name) {
    return std::count(v.begin(), v.end(), name);
  };
  // Only the object-grant bit runs no grant pass.
  auto objGrants = Trace(dbAbstract, TCmpObjSetType{TCmpObjType::coObjGrant});
  EXPECT_EQ(count(objGrants, "DropGrants") + count(objGrants, "CreateGrants"), 0);
  // The default constraints need procedures as well as a constraint kind.
  EXPECT_EQ(count(Trace(dbAbstract, TCmpObjSetType{TCmpObjType::coCheck}), "CreateConstraints"), 1);
  EXPECT_EQ(count(Trace(dbAbstract, TCmpObjSetType{TCmpObjType::coCheck, TCmpObjType::coProcedure}),
                  "CreateConstraints"),
            2);
  EXPECT_EQ(count(Trace(dbAbstract, TCmpObjSetType{TCmpObjType::coProcedure}), "CreateConstraints"), 0);
  // MS SQL Server rules run early whatever the set, and again with coRule.
  EXPECT_EQ(count(Trace(dbMSSQL, TCmpObjSetType{TCmpObjType::coRule}), "CreateRules"), 2);
  // Packages are not governed by coPackage.
  EXPECT_EQ(count(Trace(dbOracle, TCmpObjSetType{}), "CreatePackages"), 1);
  EXPECT_EQ(count(Trace(dbAbstract, TCmpObjSetType{TCmpObjType::coPackage}), "CreatePackages"), 0);
}

TEST_F(SequenceFixture, MissingStructureStopsBeforeAnything) {
  cmp.SetDBStructureMaster(&master);
  EXPECT_FALSE(cmp.CompareDatabases());
  EXPECT_EQ(errors, std::vector<std::string>{"TSorvane(Cmp): property DBStructureTarget not assigned."});
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(passes.empty());
}

TEST_F(SequenceFixture, MasterRendersForTheTargetOnlyDuringThePasses) {
  Wire(dbInterBase, dbPostgreSQL);
  TTblData* m = AddTable(M(), "T", {});
  TTestSQLExec exec;
  cmp.SetSQLExec(&exec);
  std::vector<TDatabaseType> seen;
  cmp.OnComparePass = [&](TObject*, const std::string& pass) {
    if (pass == "CreateTables") seen.push_back(m->DatabaseType());
  };
  cmp.OnAfterCompare = [&](TObject*) { seen.push_back(m->DatabaseType()); };
  EXPECT_TRUE(cmp.CompareDatabases());
  EXPECT_EQ(seen, (std::vector<TDatabaseType>{dbPostgreSQL, dbPostgreSQL}));
  EXPECT_FALSE(M().GenTargetDef());
  EXPECT_EQ(m->DatabaseType(), dbInterBase);
  EXPECT_EQ(M().SQLExec(), &exec);
  EXPECT_EQ(T().SQLExec(), &exec);
}

// A comparer whose header pass fails.
class TFailingHeader : public TSorvane {
 public:
  void AddScriptHeader() override { throw std::runtime_error("no header today"); }
};

TEST(SorvaneFailure, FailingPassIsReportedAndRenderingRestored) {
  TDBStructure master, target;
  TFailingHeader cmp;
  cmp.Name = "Cmp";
  master.SetDatabaseType(dbInterBase);
  target.SetDatabaseType(dbMSSQL);
  cmp.SetDBStructureMaster(&master);
  cmp.SetDBStructureTarget(&target);
  std::vector<std::string> errors, passes;
  bool afterCompare = false;
  cmp.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  cmp.OnComparePass = [&](TObject*, const std::string& p) { passes.push_back(p); };
  cmp.OnAfterCompare = [&](TObject*) { afterCompare = true; };
  TTestSQLExec exec;
  cmp.SetSQLExec(&exec);

  EXPECT_FALSE(cmp.CompareDatabases());
  EXPECT_EQ(errors, std::vector<std::string>{"AddScriptHeader: no header today"});
  ASSERT_EQ(cmp.MsgManager()->ErrCount(), 1);
  EXPECT_EQ(cmp.MsgManager()->Messages()[0]->Msg, "AddScriptHeader: no header today");
  EXPECT_EQ(passes, (std::vector<std::string>{"CompareTables", "AddScriptHeader"}));
  EXPECT_FALSE(afterCompare);
  EXPECT_FALSE(master.Objs()->GenTargetDef());
}

TEST_F(SequenceFixture, FirstViewCreationFailureOnlyReported) {
  Wire();
  TTestSQLExec exec;
  cmp.SetSQLExec(&exec);
  int views = 0;
  cmp.OnComparePass = [&](TObject*, const std::string& pass) {
    passes.push_back(pass);
    if (pass == "CreateViews" && ++views == 1) throw std::runtime_error("view V uses a missing table");
  };
  EXPECT_TRUE(cmp.CompareDatabases());
  EXPECT_EQ(errors, std::vector<std::string>{"view V uses a missing table"});
  EXPECT_FALSE(cmp.MsgManager()->IsErr());
  EXPECT_EQ(views, 2);
  EXPECT_EQ(passes.back(), "DropRoles");

  // The second run is not forgiven.
  views = 0;
  errors.clear();
  cmp.OnComparePass = [&](TObject*, const std::string& pass) {
    if (pass == "CreateViews" && ++views == 2) throw std::runtime_error("still missing");
  };
  EXPECT_FALSE(cmp.CompareDatabases());
  EXPECT_EQ(errors, std::vector<std::string>{"CreateViews: still missing"});
  EXPECT_FALSE(M().GenTargetDef());
}

// ---- the comparer's own statement list ----------------------------------------------------

class HooksFixture : public SorvaneFixture {
 protected:
  ~HooksFixture() override { TSorvane::SetSQLExecHooks({}); }
};

TEST_F(HooksFixture, OwnListComesFromTheFactoryAndIsReused) {
  int made = 0, prepared = 0;
  TSQLExecHooks hooks;
  hooks.Create = [&](TSorvane& owner) -> std::unique_ptr<TCustomSQLExec> {
    EXPECT_EQ(&owner, &cmp);
    ++made;
    return std::make_unique<TTestSQLExec>(dbInterBase);
  };
  hooks.AssignTargetOptions = [&](TCustomSQLExec&, const TCustomObjs& t) {
    EXPECT_EQ(&t, &T());
    ++prepared;
  };
  TSorvane::SetSQLExecHooks(hooks);
  Wire();
  T().ConnectionOptions().DatabaseName = "db.fdb";
  cmp.IBCompareOptions().GenerateCOMMIT = true;

  EXPECT_EQ(cmp.SQLExec(), nullptr);
  ASSERT_TRUE(cmp.CompareDatabases());
  auto* own = dynamic_cast<TTestSQLExec*>(cmp.SQLExec());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Script(), "SET SQL DIALECT 3;\r\nCONNECT 'db.fdb' USER 'SYSDBA';\r\n");

  // Its reports reach the comparer's handlers.
  own->DoErrorMessage("exec failed");
  EXPECT_EQ(errors, std::vector<std::string>{"exec failed"});
  std::vector<std::string> logs;
  cmp.OnLogNextLine = [&](TObject*, const std::string& t) { logs.push_back(t); };
  own->DoLogNextLine("line");
  EXPECT_EQ(logs, std::vector<std::string>{"line"});

  // A second comparison empties and reuses it; an assigned list takes precedence.
  ASSERT_TRUE(cmp.CompareDatabases());
  EXPECT_EQ(cmp.SQLExec(), own);
  EXPECT_EQ(own->StatementsCount(), 2);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(prepared, 2);
  TTestSQLExec assigned;
  cmp.SetSQLExec(&assigned);
  EXPECT_EQ(cmp.SQLExec(), &assigned);
  cmp.SetSQLExec(nullptr);
  EXPECT_EQ(cmp.SQLExec(), own);
}

TEST_F(HooksFixture, WithoutFactoryAPlainListCollectsTheScript) {
  Wire(dbMySQL, dbMySQL);
  T().ConnectionOptions().DatabaseName = "shop";
  ASSERT_TRUE(cmp.CompareDatabases());
  ASSERT_NE(cmp.SQLExec(), nullptr);
  EXPECT_EQ(cmp.SQLExec()->StatementsCount(), 2);
  EXPECT_EQ(cmp.SQLExec()->GetStatement(1)->Text().ToVector(), std::vector<std::string>{"USE shop"});
}

// ---- end to end ------------------------------------------------------------------------

TEST_F(SorvaneFixture, ExtractAndCompareCreatesWhatTheTargetLacks) {
  Wire();
  auto tables = [](TTestExtract& e, bool withOrders) {
    TCustomObjs& m = *e.DBStructure()->Objs();
    TTblData* cust = AddTable(m, "CUSTOMER", {"ID"});
    cust->Flds[0]->FieldType = TDBFieldType::iftInteger;
    if (withOrders) AddTable(m, "ORDERS", {"ID"})->Flds[0]->FieldType = TDBFieldType::iftInteger;
  };
  mExtract.Source = [&](TTestExtract& e) { tables(e, true); };
  tExtract.Source = [&](TTestExtract& e) { tables(e, false); };
  TTestSQLExec exec(dbInterBase);
  cmp.SetSQLExec(&exec);
  cmp.IBCompareOptions().GenerateCOMMIT = true;
  ASSERT_TRUE(cmp.ExtractAndCompareDatabases());
  std::vector<std::string> created;
  for (const auto& st : exec.StatSeq)
    if (st->Operation == TDbOperation::odbCreate) created.push_back(st->ObjName());
  EXPECT_EQ(created, std::vector<std::string>{"ORDERS"});
  EXPECT_TRUE(M().Tbl.FindObject("ORDERS")->ObjCreated());
  cmp.SetSQLExec(nullptr);
}

// The pairing made after the extraction stands for the comparison that
// follows at once; a handler of OnAfterExtract that changes the models asks
// for it again.
class AfterExtractFixture : public SorvaneFixture {
 protected:
  // The tables the script creates when the target gains ORDERS after its
  // extraction (the master has CUSTOMER and ORDERS, the target CUSTOMER).
  std::vector<std::string> CreatedWhenTargetGainsOrders(bool aPairAgain) {
    Wire();
    mExtract.Source = [](TTestExtract& e) {
      AddTable(*e.DBStructure()->Objs(), "CUSTOMER", {"ID"});
      AddTable(*e.DBStructure()->Objs(), "ORDERS", {"ID"});
    };
    tExtract.Source = [](TTestExtract& e) { AddTable(*e.DBStructure()->Objs(), "CUSTOMER", {"ID"}); };
    cmp.OnAfterExtract = [this, aPairAgain](TObject*) {
      AddTable(T(), "ORDERS", {"ID"});
      if (aPairAgain) cmp.PairAgainBeforeCompare();
    };
    TTestSQLExec exec(dbInterBase);
    cmp.SetSQLExec(&exec);
    EXPECT_TRUE(cmp.ExtractAndCompareDatabases());
    cmp.SetSQLExec(nullptr);
    std::vector<std::string> created;
    for (const auto& st : exec.StatSeq)
      if (st->Operation == TDbOperation::odbCreate) created.push_back(st->ObjName());
    return created;
  }
};

TEST_F(AfterExtractFixture, PairingMadeAfterTheExtractionStands) {
  EXPECT_EQ(CreatedWhenTargetGainsOrders(false), std::vector<std::string>{"ORDERS"});
  EXPECT_EQ(M().Tbl.FindObject("ORDERS")->RefObj(), nullptr);
}

TEST_F(AfterExtractFixture, HandlerThatChangesTheModelsHasThemPairedAgain) {
  EXPECT_EQ(CreatedWhenTargetGainsOrders(true), std::vector<std::string>{});
  EXPECT_EQ(M().Tbl.FindObject("ORDERS")->RefObj(), T().Tbl.FindObject("ORDERS"));
}

// A comparison of its own pairs the objects again.
TEST_F(SorvaneFixture, CompareAfterExtractionPairsAgain) {
  Wire();
  mExtract.Source = [](TTestExtract& e) { AddTable(*e.DBStructure()->Objs(), "ORDERS", {"ID"}); };
  ASSERT_TRUE(cmp.ExtractDatabases());
  AddTable(T(), "ORDERS", {"ID"});
  TTestSQLExec exec(dbInterBase);
  cmp.SetSQLExec(&exec);
  ASSERT_TRUE(cmp.CompareDatabases());
  cmp.SetSQLExec(nullptr);
  EXPECT_EQ(M().Tbl.FindObject("ORDERS")->RefObj(), T().Tbl.FindObject("ORDERS"));
}

// Many tables: their columns are paired and marked on several threads, or
// in order where a column is paired with one of another table; either way
// each column finds its namesake in the counterpart table.
TEST_F(SorvaneFixture, ColumnsOfManyTablesFindTheirNamesakes) {
  constexpr int kTables = 4000, kColumns = 10;
  auto columns = [](int aTable, bool aTarget) {
    std::vector<std::string> names;
    for (int c = 0; c < kColumns; ++c) {
      const int n = aTarget ? (c + aTable) % kColumns : c;
      if (!aTarget || n != aTable % (kColumns + 3)) names.push_back("C" + std::to_string(n));
    }
    return names;
  };
  for (bool crossPaired : {false, true}) {
    SCOPED_TRACE(crossPaired ? "a column paired across tables" : "no column paired");
    TDBStructure m, t;
    TTestExtract me, te;
    TSorvane c;
    m.SetDatabaseType(dbInterBase);
    t.SetDatabaseType(dbInterBase);
    c.SetDBStructureMaster(&m);
    c.SetDBStructureTarget(&t);
    c.SetExtractorMaster(&me);
    c.SetExtractorTarget(&te);
    me.Source = [&](TTestExtract& e) {
      for (int k = 0; k < kTables; ++k) AddTable(*e.DBStructure()->Objs(), "T" + std::to_string(k), columns(k, false));
    };
    te.Source = [&](TTestExtract& e) {
      for (int k = 0; k < kTables; ++k) AddTable(*e.DBStructure()->Objs(), "T" + std::to_string(k), columns(k, true));
    };
    ASSERT_TRUE(c.ExtractDatabases());
    auto table = [](TCustomObjs& aModel, int k) { return static_cast<TTblData*>(aModel.Tbl.FindObject("T" + std::to_string(k))); };
    if (crossPaired) {
      // A column paired by hand with one of another table, then paired again.
      table(*m.Objs(), 0)->Flds[1]->SetRefObj(table(*t.Objs(), 1)->Flds[1]);
      c.MatchObjects();
      c.InitObjCreated();
    }
    for (int k = 0; k < kTables; ++k) {
      TTblData* mt = table(*m.Objs(), k);
      TTblData* tt = table(*t.Objs(), k);
      ASSERT_EQ(mt->RefObj(), tt);
      // A master column is created when the target has it; target columns are.
      for (const auto& entry : mt->Flds) {
        ASSERT_EQ(entry.Obj->RefObj(), tt->Flds.FindObject(entry.Name)) << "T" << k << "." << entry.Name.str();
        ASSERT_EQ(entry.Obj->ObjCreated(), entry.Obj->RefObj() != nullptr) << "T" << k << "." << entry.Name.str();
      }
      for (const auto& entry : tt->Flds) {
        ASSERT_EQ(entry.Obj->RefObj(), mt->Flds.FindObject(entry.Name)) << "T" << k << "." << entry.Name.str();
        ASSERT_TRUE(entry.Obj->ObjCreated()) << "T" << k << "." << entry.Name.str();
      }
    }
    if (crossPaired) {
      // A target column that points to a master column the target lacks
      // has it marked created, after the master's own mark.
      TFldData* lacking = table(*m.Objs(), 0)->Flds.FindObject("C0");
      ASSERT_EQ(lacking->RefObj(), nullptr);
      table(*t.Objs(), 1)->Flds.FindObject("C3")->SetRefObj(lacking);
      c.InitObjCreated();
      EXPECT_TRUE(lacking->ObjCreated());
      EXPECT_TRUE(table(*m.Objs(), 1)->Flds.FindObject("C3")->ObjCreated());
      EXPECT_FALSE(table(*m.Objs(), 2)->Flds.FindObject("C2")->ObjCreated());
    }
  }
}

// Many tables with many indexes: the tables and indexes are paired, and the
// column pairs read, on several threads where the machine has them; what
// the passes write follows the master's table order all the same.
TEST_F(SorvaneFixture, ManyTablesHaveTheirChangedColumnsAlteredInOrder) {
  constexpr int kTables = 4000, kIndexes = 4;
  auto fill = [](TCustomObjs& aModel, bool aTarget) {
    for (int k = 0; k < kTables; ++k) {
      const std::string name = "T" + std::to_string(k);
      std::vector<std::string> columns = {"ID", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
      if (aTarget && k % 11 == 5) columns.pop_back();
      if (!aTarget && k % 13 == 0) std::swap(columns[1], columns[3]);
      TTblData* t = AddTable(aModel, name, columns);
      int position = 0;
      for (const auto& entry : t->Flds) {
        entry.Obj->Position = ++position;
        entry.Obj->FieldType = TDBFieldType::iftVarchar;
        entry.Obj->CharLength = aTarget && k % 7 == 3 && entry.Name == "C2" ? 10 : 20;
        entry.Obj->FieldLength = entry.Obj->CharLength;
      }
      for (int j = 0; j < kIndexes; ++j) {
        auto idx = std::make_unique<TIdxData>(&aModel);
        idx->SetObjName("IX" + std::to_string(k) + "_" + std::to_string(j));
        idx->TblName = name;
        EXPECT_NE(aModel.AddObj(std::move(idx)), nullptr);
      }
    }
  };
  TTestSQLExec exec(dbInterBase);
  ASSERT_TRUE(ExtractAndCompareFilled(fill, exec));

  // The tables in the master's order whose C2 changed, and whose C8 is new.
  std::vector<std::string> altered, added, moved;
  for (int i = 0; i < M().Tbl.Count(); ++i) {
    auto* t = static_cast<TTblData*>(M().Tbl[i]);
    const int k = std::stoi(t->ObjName().substr(1));
    EXPECT_EQ(t->RefObj(), T().Tbl.FindObject(t->ObjName()));
    EXPECT_EQ(t->Compare, k % 7 != 3 && k % 11 != 5) << t->ObjName();
    EXPECT_EQ(t->Flds.FindObject("C8")->Exists, k % 11 != 5) << t->ObjName();
    if (k % 7 == 3) altered.push_back(t->ObjName());
    if (k % 11 == 5) added.push_back(t->ObjName());
    // A table whose columns moved has the moved ones placed (C3 to the
    // second place first), one that gains a column every column.
    if (k % 13 == 0 || k % 11 == 5) moved.push_back(t->ObjName());
  }
  std::vector<std::string> alterStatements, addStatements, positionStatements;
  for (const auto& st : exec.StatSeq) {
    const bool typeChange = JoinLines(st->Text()).find(" TYPE ") != std::string::npos;
    if (st->Operation == TDbOperation::odbAlter && st->ObjName() == "C2" && typeChange)
      alterStatements.push_back(st->OwnName());
    if (st->Operation == TDbOperation::odbCreate && st->ObjName() == "C8") addStatements.push_back(st->OwnName());
    if (JoinLines(st->Text()).find(" POSITION 2") != std::string::npos) positionStatements.push_back(st->OwnName());
  }
  EXPECT_EQ(alterStatements, altered);
  EXPECT_EQ(addStatements, added);
  EXPECT_EQ(positionStatements, moved);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// What the user left out of the comparison is never dropped from the target,
// though the master has no such object: a table with its rows, a column, a
// sequence, a collation. Their namesakes that are not left out are dropped.
TEST_F(SorvaneFixture, ObjectsLeftOutAreNeverDropped) {
  auto fill = [](TCustomObjs& aModel, bool aTarget) {
    TTblData* keep = AddTable(aModel, "KEEP", aTarget ? std::vector<std::string>{"ID", "OLD_COL", "HELD_COL"}
                                                      : std::vector<std::string>{"ID"});
    for (const auto& entry : keep->Flds) entry.Obj->FieldType = TDBFieldType::iftInteger;
    if (!aTarget) return;
    keep->Flds[2]->CompExclude = true;
    AddTable(aModel, "GONE", {"ID"});
    AddTable(aModel, "HELD", {"ID"})->CompExclude = true;
    for (const char* name : {"G_GONE", "G_HELD"}) {
      auto g = std::make_unique<TGnrData>(&aModel, nullptr);
      g->SetObjName(name);
      g->CompExclude = std::string(name) == "G_HELD";
      EXPECT_NE(aModel.AddObj(std::move(g)), nullptr);
    }
    for (const char* name : {"C_GONE", "C_HELD"}) {
      auto c = std::make_unique<TCltData>(&aModel);
      c->SetObjName(name);
      c->Charset = "UTF8";
      c->CompExclude = std::string(name) == "C_HELD";
      EXPECT_NE(aModel.AddObj(std::move(c)), nullptr);
    }
  };
  TTestSQLExec exec(dbInterBase);
  ASSERT_TRUE(ExtractAndCompareFilled(fill, exec));
  const std::string script = exec.Script();
  for (const char* dropped : {"DROP TABLE GONE", "DROP OLD_COL", "G_GONE", "C_GONE"})
    EXPECT_NE(script.find(dropped), std::string::npos) << dropped << "\n" << script;
  EXPECT_EQ(script.find("HELD"), std::string::npos) << script;
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// A column whose texts are the same on both sides still has its description
// updated, and a column left out of the comparison never has: each case is
// a table of its own among many that have nothing to alter.
TEST_F(SorvaneFixture, ColumnDescriptionsOfUnchangedColumnsAreUpdated) {
  struct Case {
    const char* Table;
    const char* Master;
    const char* Target;
    bool LeftOut;
    bool Updated;
  };
  const Case cases[] = {
      {"NEW_TEXT", "the key", "", false, true},
      {"CHANGED_TEXT", "the key", "a key", false, true},
      {"DROPPED_TEXT", "", "a key", false, true},
      {"SAME_TEXT", "the key", "the key", false, false},
      {"LEFT_OUT", "the key", "a key", true, false},
  };
  constexpr int kPlainTables = 3000;
  auto fill = [&](TCustomObjs& aModel, bool aTarget) {
    auto typed = [](TTblData* t) {
      for (const auto& entry : t->Flds) entry.Obj->FieldType = TDBFieldType::iftInteger;
      return t;
    };
    for (int k = 0; k < kPlainTables; ++k) typed(AddTable(aModel, "T" + std::to_string(k), {"ID", "C1", "C2"}));
    for (const Case& c : cases) {
      TFldData* f = typed(AddTable(aModel, c.Table, {"ID", "C1", "C2"}))->Flds[1];
      f->SetDescription(aTarget ? c.Target : c.Master);
      f->CompExclude = c.LeftOut && !aTarget;
    }
  };
  TTestSQLExec exec(dbInterBase);
  ASSERT_TRUE(ExtractAndCompareFilled(fill, exec));

  std::vector<std::string> updated, expected;
  for (const auto& st : exec.StatSeq)
    if (st->Typ == TStatType::stDescription) updated.push_back(st->OwnName() + "." + st->ObjName());
  for (int i = 0; i < M().Tbl.Count(); ++i)
    for (const Case& c : cases)
      if (c.Updated && M().Tbl[i]->ObjName() == c.Table) expected.push_back(std::string(c.Table) + ".C1");
  EXPECT_EQ(updated, expected);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// Many indexes and keys: which of them the passes leave alone is read first,
// on several threads where the machine has them; what the passes write
// follows the lists' order all the same. Each kind of change is made to the
// objects of every few tables.
TEST_F(SorvaneFixture, ManyIndexesAndKeysAreAlteredAndDroppedInOrder) {
  constexpr int kTables = 9000, kIndexes = 4;
  enum TChange { chNone, chColumns, chInactive, chDescription, chLeftOut };
  // The change made to the master's index j or key j of table k.
  auto change = [](int k, int j) {
    if (k % 97 == 1 && j == 0) return chColumns;
    if (k % 89 == 2 && j == 1) return chInactive;
    if (k % 83 == 3 && j == 2) return chDescription;
    if (k % 79 == 4 && j == 3) return chLeftOut;
    return chNone;
  };
  auto fill = [&](TCustomObjs& aModel, bool aTarget) {
    for (int k = 0; k < kTables; ++k) {
      const std::string table = "T" + std::to_string(k);
      AddTable(aModel, table, {"C0", "C1", "C2", "C3"});
      for (int j = 0; j < kIndexes; ++j) {
        const TChange ch = aTarget ? chNone : change(k, j);
        const std::string column = "C" + std::to_string((ch == chColumns || ch == chLeftOut) ? (j + 1) % 4 : j);
        const std::string suffix = std::to_string(k) + "_" + std::to_string(j);
        auto idx = std::make_unique<TIdxData>(&aModel);
        idx->SetObjName("IX" + suffix);
        idx->TblName = table;
        idx->Flds.Add(column, nullptr);
        idx->Active = ch != chInactive;
        idx->SetDescription(ch == chDescription ? "changed" : "");
        // An object left out is left out on both sides.
        idx->CompExclude = change(k, j) == chLeftOut;
        EXPECT_NE(aModel.AddObj(std::move(idx)), nullptr);
        auto key = std::make_unique<TCtrData>(&aModel);
        key->SetObjName("UQ" + suffix);
        key->SetctType(TConstraintType::ctUnique);
        key->SetTblName(table);
        key->Flds.Add(column, nullptr);
        key->CompExclude = change(k, j) == chLeftOut;
        EXPECT_NE(aModel.AddObj(std::move(key)), nullptr);
      }
    }
  };
  TTestSQLExec exec(dbInterBase);
  cmp.SetCompareObjects(TCmpObjSetType::All());
  ASSERT_TRUE(ExtractAndCompareFilled(fill, exec));

  auto changeOf = [&](const std::string& aName) {
    const std::size_t bar = aName.find('_');
    return change(std::stoi(aName.substr(2, bar - 2)), std::stoi(aName.substr(bar + 1)));
  };
  // The keys dropped, from the end of the target's list; the index
  // statements in the master's order.
  std::vector<std::string> dropped, droppedWanted, indexes, indexesWanted;
  for (const auto& st : exec.StatSeq) {
    if (st->ObjType == TDbObject::dboUnique && st->Operation == TDbOperation::odbDrop)
      dropped.push_back(st->ObjName());
    if (st->ObjType == TDbObject::dboIndex && st->Operation != TDbOperation::odbComment)
      indexes.push_back(st->ObjName() + (st->Typ == TStatType::stDescription ? " described" : ""));
  }
  for (int i = T().Ctr.Count() - 1; i >= 0; --i)
    if (changeOf(T().Ctr[i]->ObjName()) == chColumns) droppedWanted.push_back(T().Ctr[i]->ObjName());
  for (int i = 0; i < M().Idx.Count(); ++i) {
    const std::string& name = M().Idx[i]->ObjName();
    switch (changeOf(name)) {
      case chColumns: indexesWanted.insert(indexesWanted.end(), {name, name}); break;
      case chInactive: indexesWanted.push_back(name); break;
      case chDescription: indexesWanted.push_back(name + " described"); break;
      default: break;
    }
  }
  EXPECT_EQ(dropped, droppedWanted);
  EXPECT_EQ(indexes, indexesWanted);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// The table compare writes its marks on several threads only where no column
// points outside its pair of tables: a column paired by hand with one of
// another table has them written in order, with the same script and marks.
// Enough tables that the created marks of the entries paired alone are set
// on several threads where the machine has them: a master table is created
// when paired, or when a target object points to it; target tables are.
// Pairs made by hand that leave objects pointed to by others are marked in
// order all the same.
TEST_F(SorvaneFixture, ManyTablesAreMarkedCreatedAsTheirPairsSay) {
  constexpr int kTables = 17000;
  Wire();
  mExtract.Source = [](TTestExtract& e) {
    for (int k = 0; k < kTables; ++k) AddTable(*e.DBStructure()->Objs(), "T" + std::to_string(k), {"ID", "C1", "C2"});
  };
  tExtract.Source = [](TTestExtract& e) {
    for (int k = 0; k < kTables; ++k) {
      if (k % 5 != 1) AddTable(*e.DBStructure()->Objs(), "T" + std::to_string(k), {"ID", "C1", "C2"});
      if (k % 7 == 3) AddTable(*e.DBStructure()->Objs(), "U" + std::to_string(k), {"ID", "C1", "C2"});
    }
  };
  ASSERT_TRUE(cmp.ExtractDatabases());
  auto table = [](TCustomObjs& aModel, const std::string& aName) { return aModel.Tbl.FindObject(aName); };
  struct Case {
    bool HandPaired;
    // Master tables created besides those the target has.
    std::vector<std::string> AlsoCreated;
  };
  for (const Case& c : {Case{false, {}}, Case{true, {"T1", "T6"}}}) {
    SCOPED_TRACE(c.HandPaired ? "pairs made by hand" : "pairs by name");
    if (c.HandPaired) {
      // A master table paired with a target table paired already, and a
      // target table of its own pointing to a master table the target lacks.
      table(M(), "T6")->SetRefObj(table(T(), "T3"));
      table(T(), "U3")->SetRefObj(table(M(), "T1"));
      cmp.InitObjCreated();
    }
    for (int k = 0; k < kTables; ++k) {
      const std::string name = "T" + std::to_string(k);
      const bool also = std::find(c.AlsoCreated.begin(), c.AlsoCreated.end(), name) != c.AlsoCreated.end();
      ASSERT_EQ(table(M(), name)->ObjCreated(), k % 5 != 1 || also) << name;
    }
    for (const auto& entry : T().Tbl) ASSERT_TRUE(entry.Obj->ObjCreated()) << entry.Name;
  }
  // The tables compare with their columns found on several threads, the
  // pair made by hand among them: T6 has the columns of the T3 it stands
  // for, and only the tables the target lacks are created (T1 is marked by
  // the target's U3), in the master's order.
  TTestSQLExec exec(dbInterBase);
  cmp.SetSQLExec(&exec);
  ASSERT_TRUE(cmp.CompareDatabases());
  cmp.SetSQLExec(nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{});
  std::vector<std::string> created, expected;
  for (const auto& st : exec.StatSeq)
    if (st->ObjType == TDbObject::dboTable && st->Operation == TDbOperation::odbCreate) created.push_back(st->ObjName());
  for (const auto& entry : M().Tbl) {
    const int k = std::stoi(entry.Name.substr(1));
    if (k % 5 == 1 && k != 1 && k != 6) expected.push_back(entry.Name);
  }
  EXPECT_EQ(created, expected);
}

TEST(SorvaneCompareTables, AColumnPairedAcrossTablesLeavesScriptAndMarksAsThey) {
  constexpr int kTables = 4000;
  auto run = [&](bool aCrossPaired, std::string& aScript, std::vector<bool>& aMarks) {
    TDBStructure m, t;
    TTestExtract me, te;
    TSorvane c;
    for (TDBStructure* s : {&m, &t}) s->SetDatabaseType(dbInterBase);
    c.SetDBStructureMaster(&m);
    c.SetDBStructureTarget(&t);
    c.SetExtractorMaster(&me);
    c.SetExtractorTarget(&te);
    auto fill = [](TTestExtract& e, bool aTarget) {
      for (int k = 0; k < kTables; ++k) {
        std::vector<std::string> columns = {"ID", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"};
        if (aTarget && k % 9 == 4) columns.pop_back();
        TTblData* tbl = AddTable(*e.DBStructure()->Objs(), "T" + std::to_string(k), columns);
        for (const auto& entry : tbl->Flds)
          entry.Obj->FieldType = !aTarget && k % 7 == 2 && entry.Name == "C3" ? TDBFieldType::iftBigInt
                                                                              : TDBFieldType::iftInteger;
      }
    };
    me.Source = [&](TTestExtract& e) { fill(e, false); };
    te.Source = [&](TTestExtract& e) { fill(e, true); };
    auto table = [](TDBStructure& aSide, int k) {
      return static_cast<TTblData*>(aSide.Objs()->Tbl.FindObject("T" + std::to_string(k)));
    };
    if (aCrossPaired)
      c.OnBeforeCompare = [&](TObject*) { table(m, 0)->Flds[1]->SetRefObj(table(t, 1)->Flds[2]); };
    TTestSQLExec exec(dbInterBase);
    c.SetSQLExec(&exec);
    ASSERT_TRUE(c.ExtractAndCompareDatabases());
    c.SetSQLExec(nullptr);
    aScript = exec.Script();
    for (int k = 0; k < kTables; ++k) {
      TTblData* mt = table(m, k);
      aMarks.push_back(mt->Exists);
      aMarks.push_back(mt->Compare);
      for (const auto& entry : mt->Flds) {
        aMarks.push_back(entry.Obj->Exists);
        aMarks.push_back(entry.Obj->Compare);
        aMarks.push_back(entry.Obj->ObjCreated());
      }
      for (const auto& entry : table(t, k)->Flds) aMarks.push_back(entry.Obj->ObjCreated());
    }
  };
  std::string apart, across;
  std::vector<bool> apartMarks, acrossMarks;
  run(false, apart, apartMarks);
  run(true, across, acrossMarks);
  EXPECT_NE(apart.find("ALTER TABLE T2 ALTER COLUMN C3 TYPE BIGINT"), std::string::npos);
  EXPECT_NE(apart.find("ALTER TABLE T4 ADD C9 INTEGER"), std::string::npos);
  EXPECT_EQ(across, apart);
  EXPECT_EQ(acrossMarks, apartMarks);
}

// The map by pointer the comparer keeps per table: every key filed is found
// again as the table grows, a key filed once keeps its first value unless
// told to replace it, and a cleared map finds nothing.
TEST(SorvanePointerMap, FindsEveryKeyAcrossGrowthAndKeepsOrReplacesAsTold) {
  std::vector<int> items(3000);
  TPointerMap<int, int> map;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) ASSERT_TRUE(map.Set(&items[i], i));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int* value = map.Find(&items[i]);
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, i);
  }
  const int other = 0;
  EXPECT_EQ(map.Find(&other), nullptr);
  EXPECT_FALSE(map.Set(&items[5], 99, false));
  EXPECT_EQ(*map.Find(&items[5]), 5);
  EXPECT_FALSE(map.Set(&items[5], 77));
  EXPECT_EQ(*map.Find(&items[5]), 77);
  map.Clear();
  EXPECT_EQ(map.Find(&items[5]), nullptr);
  EXPECT_TRUE(map.Set(&items[5], 1, false));
  EXPECT_EQ(*map.Find(&items[5]), 1);
}

}  // namespace
}  // namespace qor
