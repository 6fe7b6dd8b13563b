// The InterBase/Firebird live extractor on recorded catalog rows: the probe
// answers of older servers and the query texts they shape, the type
// decoding, the function readers, the run's preconditions, progress,
// failures and the user's stop.
#include "MsgErrors.h"
#include "extract/qorIBDatabaseExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "RecordedConnection.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorDBStructure.h"
#include "model/compare/qorSorvane.h"

using namespace qor;
using testutil::Null;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;

namespace {

// The probe codes a server answers (code 1, the default character set, always).
const std::set<int> kInterBase5 = {10};
const std::set<int> kFirebird15 = {2, 10, 11, 12, 13};
const std::set<int> kFirebird25 = {2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 21, 27};
std::set<int> AllCodes() {
  std::set<int> all;
  for (const TIBCatalogProbe& p : IBCatalogProbes()) all.insert(p.Code);
  return all;
}

TRecordedRows ProbeRows(const std::set<int>& aCodes, const std::string& aCharSet = "UTF8") {
  TRecordedRows rows{{"TYP", "VAL1", "VAL2"}, {{V(1), V(aCharSet + "   "), V(aCharSet)}}};
  for (int code : aCodes) rows.Rows.push_back({V(code), V("RDB$X"), V("RDB$Y")});
  return rows;
}

bool IsProbe(const TSentQuery& q) { return q.SQL.starts_with("select cast(1 as integer)"); }

using testutil::Errors;

std::vector<std::string> Names(const TCustomObjs::TObjList& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.Obj->ObjName());
  return out;
}

class RecordedExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::RegisterRecordedKind();
    RecordedServer() = {};
    TerminateFlag = false;
    conn.SetDatabaseType(TDatabaseType::dbInterBase);
    conn.SetConnectionType(TconnectionType::cnIBX);
    conn.ConnectionOptions().DatabaseName = "/data/shop.fdb";
    conn.OnErrorMessage = [this](TObject*, const std::string& t) { connErrors.push_back(t); };
    ex.SetQORConnection(&conn);
    ex.SetDBStructure(&structure);
    ex.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    ex.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    structure.Objs()->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  }
  void TearDown() override { TerminateFlag = false; }

  // A server of the given probe codes that answers every other query from aOther.
  void Serve(const std::set<int>& aCodes, std::function<TRecordedRows(const TSentQuery&)> aOther = {}) {
    RecordedServer().Answer = [aCodes, aOther](const TSentQuery& q) {
      if (IsProbe(q)) return ProbeRows(aCodes);
      return aOther ? aOther(q) : TRecordedRows{};
    };
  }
  // The readers' queries, without the probe.
  std::vector<TSentQuery> SentAfterProbe() const {
    std::vector<TSentQuery> out;
    for (const TSentQuery& q : RecordedServer().Sent)
      if (!IsProbe(q)) out.push_back(q);
    return out;
  }
  TCustomObjs& Model() { return *structure.Objs(); }

  TQORConnection conn;
  TDBStructure structure;
  TIBDBExtract ex;
  std::vector<std::string> shown, log, connErrors;
};

// ---- preconditions -----------------------------------------------------------------------------

TEST_F(RecordedExtract, PreconditionsAreReportedInOrderAndTouchNothing) {
  TIBDBExtract bare;
  std::vector<std::string> bareShown;
  bare.SetOnErrorMessage([&](TObject*, const std::string& t) { bareShown.push_back(t); });
  // Neither connection nor structure: only the first is reported.
  EXPECT_FALSE(bare.ExtractDatabase());
  EXPECT_EQ(bareShown, std::vector<std::string>{"TIBDBExtract.ExtractDatabase(): Connection property not assigned."});
  EXPECT_EQ(Errors(bare.MsgManager()), bareShown);

  bareShown.clear();
  bare.SetQORConnection(&conn);
  EXPECT_FALSE(bare.ExtractDatabase());
  EXPECT_EQ(bareShown, std::vector<std::string>{"TIBDBExtract.ExtractDatabase(): DBStructure not assigned."});

  // No kind chosen: nothing connects and the model keeps what it held.
  TQORConnection none;
  Model().AddObj(std::make_unique<TDmnData>(&Model()))->SetObjName("KEPT");
  ex.SetQORConnection(&none);
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{"TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."});
  EXPECT_EQ(RecordedServer().Connects, 0);
  EXPECT_EQ(Names(Model().Dmn), std::vector<std::string>{"KEPT"});

  // A connection freed while held is forgotten, not called.
  auto gone = std::make_unique<TQORConnection>();
  ex.SetQORConnection(gone.get());
  gone.reset();
  EXPECT_EQ(ex.QORConnection(), nullptr);
  shown.clear();
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{"TIBDBExtract.ExtractDatabase(): Connection property not assigned."});
}

// ---- the probe and the query texts it shapes ------------------------------------------------------

TEST_F(RecordedExtract, OlderServersClearTheirFlagsAndTheQueriesLoseTheirLines) {
  const std::string caseArgs =
      " SELECT FN.Rdb$Function_Name KEY_NAME, CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Type ELSE F.Rdb$Field_Type END AS "
      "Rdb$Field_Type, CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Length ELSE F.Rdb$Field_Length END AS "
      "Rdb$Field_Length, CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Scale ELSE F.Rdb$Field_Scale END AS "
      "Rdb$Field_Scale, CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Sub_Type ELSE F.Rdb$Field_Sub_Type "
      "END AS Rdb$Field_Sub_Type, CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE "
      "F.Rdb$Character_Set_ID END AS Rdb$Character_Set_ID,  A.Rdb$Mechanism, A.Rdb$Argument_Position,";
  const std::string plainArgs =
      " SELECT FN.Rdb$Function_Name KEY_NAME, A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale, A.Rdb$Field_Sub_Type, "
      "A.Rdb$Character_Set_ID,  A.Rdb$Mechanism, A.Rdb$Argument_Position,";
  const std::string plainJoin =
      " C.RDB$Character_Set_Name, C.RDB$Bytes_Per_Character from Rdb$Functions FN JOIN Rdb$Function_Arguments A ON "
      "A.Rdb$Function_Name=FN.Rdb$Function_Name LEFT JOIN Rdb$Character_Sets C ON "
      "C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID where (FN.rdb$system_flag<>1 or FN.rdb$system_flag is null) "
      "Order by FN.Rdb$Function_Name, A.Rdb$Argument_Position";
  const std::vector<std::string> collationsOld = {
      "select c.*, CS.RDB$CHARACTER_SET_NAME,", "CAST ('' AS varchar(10)) BASE_ATTR", "from rdb$collations c",
      "left join RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID=C.RDB$CHARACTER_SET_ID",
      "where (c.rdb$system_flag = 0 or c.rdb$system_flag is null)", "order by c.rdb$collation_name"};
  const std::vector<std::string> collationsNew = {
      "select c.*, CS.RDB$CHARACTER_SET_NAME,", "cc.RDB$SPECIFIC_ATTRIBUTES BASE_ATTR", "from rdb$collations c",
      "left join RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID=C.RDB$CHARACTER_SET_ID",
      "left join RDB$COLLATIONS cc ON cc.RDB$COLLATION_NAME=C.RDB$BASE_COLLATION_NAME",
      "where (c.rdb$system_flag = 0 or c.rdb$system_flag is null)", "order by c.rdb$collation_name"};
  const std::vector<std::string> functionsOld = {
      "select * from rdb$Functions", "where (rdb$system_flag<>1 or rdb$system_flag is null)",
      "order by Rdb$Function_Name"};
  std::vector<std::string> functionsNew = functionsOld;
  functionsNew.insert(functionsNew.begin() + 2, "AND RDB$PACKAGE_NAME IS NULL");

  struct Case {
    const char* server;
    std::set<int> codes;
    std::vector<std::string> collations, functions;
    std::string arguments;
  };
  const Case cases[] = {
      {"InterBase 5", kInterBase5, collationsOld, functionsOld, plainArgs + plainJoin},
      {"Firebird 1.5", kFirebird15, collationsOld, functionsOld, plainArgs + " A.Rdb$Field_Precision," + plainJoin},
      {"Firebird 2.5", kFirebird25, collationsNew, functionsOld, plainArgs + " A.Rdb$Field_Precision," + plainJoin},
      {"Firebird 3", AllCodes(), collationsNew, functionsNew,
       caseArgs +
           " A.Rdb$Field_Precision, A.RDB$ARGUMENT_NAME, A.RDB$FIELD_SOURCE, A.RDB$DESCRIPTION, "
           "C.RDB$Character_Set_Name, C.RDB$Bytes_Per_Character from Rdb$Functions FN JOIN Rdb$Function_Arguments A "
           "ON A.Rdb$Function_Name=FN.Rdb$Function_Name LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=A.RDB$FIELD_SOURCE "
           "LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID= CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN "
           "A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID END where (FN.rdb$system_flag<>1 or "
           "FN.rdb$system_flag is null) and FN.RDB$PACKAGE_NAME IS NULL and A.RDB$PACKAGE_NAME IS NULL Order by "
           "FN.Rdb$Function_Name, A.Rdb$Argument_Position"},
  };
  // One extractor in turn on every server: no flag outlives its run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    RecordedServer().Sent.clear();
    Serve(c.codes, [](const TSentQuery& q) {
      if (q.SQL.starts_with("select * from rdb$Functions"))
        return TRecordedRows{{"RDB$FUNCTION_NAME", "RDB$ENTRYPOINT", "RDB$MODULE_NAME", "RDB$DESCRIPTION",
                              "RDB$RETURN_ARGUMENT"},
                             {{V("ABS_ "), V("IB_UDF_abs"), V("ib_udf"), Null(), V(0)}}};
      return TRecordedRows{};
    });
    ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
    for (const TIBCatalogProbe& p : IBCatalogProbes())
      EXPECT_EQ(ex.Features().*(p.Flag), c.codes.contains(p.Code)) << "code " << p.Code;

    // The readers of collations, functions and domains come first; the
    // later readers' texts are checked on their own.
    const std::vector<TSentQuery> sent = SentAfterProbe();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0].SQL, JoinLines(c.collations));
    EXPECT_EQ(sent[1].SQL, JoinLines(c.functions));
    EXPECT_EQ(sent[2].SQL, c.arguments);
    // One query for the arguments of every function: no name goes with it.
    EXPECT_TRUE(sent[2].Params.empty());
    EXPECT_EQ(sent[3].SQL, TIBDBExtract::DomainsSQL());
  }
  EXPECT_EQ(RecordedServer().Sent.front().SQL, IBCatalogProbeSQL());
}

TEST_F(RecordedExtract, TheProbeTextAndTheDefaultCharacterSet) {
  const std::string probe = IBCatalogProbeSQL();
  EXPECT_TRUE(probe.starts_with(
      "select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, cast(c.rdb$default_collate_name "
      "as varchar(64)) Val2  from rdb$database d left join rdb$character_sets c ON (d.rdb$character_set_name = "
      "c.rdb$character_set_name) union select cast(2 as integer),  cast(rdb$relation_name as varchar(64)), "
      "cast(rdb$field_name as varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$FIELDS') and "
      "(rdb$field_name = 'RDB$FIELD_PRECISION') union select cast(6 as integer),"));
  EXPECT_NE(probe.find(" union select cast(10 as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as "
                       "varchar(64))  from rdb$relations where (rdb$relation_name = 'RDB$ROLES') union select cast(11 "),
            std::string::npos);
  std::vector<int> order;
  for (const TIBCatalogProbe& p : IBCatalogProbes()) order.push_back(p.Code);
  EXPECT_EQ(order, (std::vector<int>{2, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                     26, 27, 28}));

  // The model takes the database's default, whatever set it was given (the
  // connection's, which is only the one its text crosses in).
  Serve(AllCodes());
  Model().IBServerOptions().SetDBCharSet("WIN1252");
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(Model().IBServerOptions().DBCharSet(), "UTF8");
  Model().IBServerOptions().SetDBCharSet("");
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(Model().IBServerOptions().DBCharSet(), "UTF8");
}

TEST_F(RecordedExtract, CollationsOfServersWithAndWithoutBaseCollations) {
  // Firebird 1.5 has neither base collation nor specific attributes.
  Serve(kFirebird15, [](const TSentQuery& q) -> TRecordedRows {
    if (!q.SQL.starts_with("select c.*")) return {};
    return {{"RDB$COLLATION_NAME", "RDB$COLLATION_ID", "RDB$CHARACTER_SET_ID", "RDB$COLLATION_ATTRIBUTES",
             "RDB$SYSTEM_FLAG", "RDB$DESCRIPTION", "RDB$FUNCTION_NAME", "RDB$CHARACTER_SET_NAME", "BASE_ATTR"},
            {{V("MY_COLL  "), V(126), V(4), V(1), V(0), V(" kept "), Null(), V("UTF8 "), V("")}}};
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  EXPECT_TRUE(shown.empty());
  auto* old = static_cast<TCltData*>(Model().Clt.FindObject("MY_COLL"));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->Charset, "UTF8");
  EXPECT_EQ(old->BaseCollation, "");
  EXPECT_EQ(old->Description(), "kept");
  EXPECT_TRUE(old->PadSpace);
  EXPECT_TRUE(old->CaseSensitive);
  EXPECT_TRUE(old->AccentSensitive);

  // Firebird 2.5: attributes equal to the base collation's are left out.
  Serve(kFirebird25, [](const TSentQuery& q) -> TRecordedRows {
    if (!q.SQL.starts_with("select c.*")) return {};
    TRecordedRows rows{{"RDB$COLLATION_NAME", "RDB$COLLATION_ATTRIBUTES", "RDB$DESCRIPTION", "RDB$BASE_COLLATION_NAME",
                        "RDB$SPECIFIC_ATTRIBUTES", "RDB$CHARACTER_SET_NAME", "BASE_ATTR"},
                       {}};
    rows.Rows.push_back({V("CI_AI"), V(6), Null(), V("UNICODE"), V("COLL-VERSION=58.0.6.50"), V("UTF8"),
                         V("COLL-VERSION=58.0.6.50")});
    rows.Rows.push_back({V("NUM"), V(0), Null(), V("UNICODE"), V("COLL-VERSION=58.0.6.50;NUMERIC-SORT=1"), V("UTF8"),
                         V("COLL-VERSION=58.0.6.50")});
    return rows;
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  auto* ci = static_cast<TCltData*>(Model().Clt.FindObject("CI_AI"));
  ASSERT_NE(ci, nullptr);
  EXPECT_FALSE(ci->PadSpace);
  EXPECT_FALSE(ci->CaseSensitive);
  EXPECT_FALSE(ci->AccentSensitive);
  EXPECT_EQ(ci->Attributes, "");
  auto* num = static_cast<TCltData*>(Model().Clt.FindObject("NUM"));
  ASSERT_NE(num, nullptr);
  // The ICU version the server adds is none of the collation's own.
  EXPECT_EQ(num->Attributes, "NUMERIC-SORT=1");
}

// ---- type decoding -------------------------------------------------------------------------------

TEST_F(RecordedExtract, NumericTypesAreDecodedFromStorageCodePrecisionAndScale) {
  using T = TDBFieldType;
  struct Case {
    const char* what;
    int code, subType;
    std::optional<int> precision, scale;
    bool selected, ods10;
    T type, storage;
    int outPrecision, outScale;
  };
  const Case cases[] = {
      {"DECIMAL(18,4)", 16, 2, 18, -4, true, true, T::iftDecimal, T::iftBigInt, 18, 4},
      {"NUMERIC(4,1) as SMALLINT", 7, 1, 4, -1, true, true, T::iftNumeric, T::iftSmallInt, 4, 1},
      {"NUMERIC(9,2) as INTEGER", 8, 1, 9, -2, true, true, T::iftNumeric, T::iftInteger, 9, 2},
      {"precision above the storage width is capped", 8, 2, 12, -2, true, true, T::iftDecimal, T::iftInteger, 9, 2},
      {"DOUBLE PRECISION", 27, 0, 0, 0, true, true, T::iftDoublePrecision, T::iftUnknown, 0, 0},
      {"no precision column: INTEGER scale -2", 8, 0, std::nullopt, -2, false, true, T::iftNumeric, T::iftInteger, 9,
       2},
      {"code 16 below ODS 10", 16, 0, std::nullopt, -2, false, false, T::iftNumeric, T::iftBigInt, 18, 2},
      {"plain INTEGER", 8, 0, 0, 0, true, true, T::iftInteger, T::iftUnknown, 0, 0},
      {"NULL scale", 8, 0, std::nullopt, std::nullopt, true, true, T::iftInteger, T::iftUnknown, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TIBServerOptions& options = Model().IBServerOptions();
    options.SQLServerVersion = c.ods10 ? TIBSQLServerVersionType::st_Firebird_30 : TIBSQLServerVersionType::st_InterBase_5x;
    options.IBDatabaseOptions().ODSMajorVersion = c.ods10 ? 12 : 9;
    TFldData f(&Model(), nullptr);
    f.FldType = c.code;
    f.FieldType = f.FldTypeFromIbType(c.code, c.subType);
    ex.SetNumericType(c.code, c.subType, c.precision, c.scale, f, c.selected);
    EXPECT_EQ(f.FieldType, c.type);
    EXPECT_EQ(f.NumericFieldType, c.storage);
    EXPECT_EQ(f.Precision, c.outPrecision);
    EXPECT_EQ(f.Scale, c.outScale);
  }
}

TEST(DefaultSource, IsNormalisedToTheBareValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"DEFAULT 'abc'", "'abc'"},
      {"default    0 /* zero */", "0"},
      {"= 5", "5"},
      {"DEFAULT '/* not a comment */'", "'/* not a comment */'"},
      {"DEFAULT 'it''s /* x */'", "'it''s /* x */'"},
      {"DEFAULT 1 -- a remark", "1 -- a remark"},
      {"DEFAULT 0 /* unclosed", "0"},
      {"DEFAULT \"quoted /* */\"", "\"quoted /* */\""},
      {"  DEFAULT CURRENT_TIMESTAMP\r\n", "CURRENT_TIMESTAMP"},
      {"DEFAULT 'unclosed /* literal", "'unclosed /* literal"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeDefaultSource(in), out) << in;
}

// ---- functions ---------------------------------------------------------------------------------

TEST_F(RecordedExtract, ExternalFunctionsWithTheirArgumentsAndReturns) {
  TRecordedRows functions{{"RDB$FUNCTION_NAME", "RDB$ENTRYPOINT", "RDB$MODULE_NAME", "RDB$DESCRIPTION",
                           "RDB$RETURN_ARGUMENT"},
                          {{V("FREED"), V("fn_free"), V("lib"), Null(), V(0)},
                           {V("NO_ENTRY"), V(""), V(""), Null(), V(0)},
                           {V("SUBSTR_"), V("IB_UDF_substr"), V("ib_udf"), V("cut"), V(2)}}};
  const std::vector<std::string> argColumns = {
      "KEY_NAME", "RDB$FIELD_TYPE", "RDB$FIELD_LENGTH", "RDB$FIELD_SCALE", "RDB$FIELD_SUB_TYPE", "RDB$CHARACTER_SET_ID",
      "RDB$MECHANISM", "RDB$ARGUMENT_POSITION", "RDB$FIELD_PRECISION", "RDB$CHARACTER_SET_NAME",
      "RDB$BYTES_PER_CHARACTER"};
  // The arguments of every function come in one answer, by function as the
  // list is, the names padded as the catalog's CHAR columns are.
  auto arg = [](const char* function, int type, int length, int position, int mechanism, int bytesPerChar = 1) {
    return std::vector<TDataValue>{V(std::string(function) + "   "), V(type), V(length), V(0), V(0), V(4), V(mechanism), V(position), Null(),
                                   V("UTF8"), V(bytesPerChar)};
  };
  // A server without RDB$FUNCTION_SOURCE: a function without entry point
  // and module is still external.
  Serve(kFirebird25, [&](const TSentQuery& q) {
    if (q.SQL.starts_with("select * from rdb$Functions")) return functions;
    if (q.SQL.find("JOIN Rdb$Function_Arguments") == std::string::npos) return TRecordedRows{};
    return TRecordedRows{argColumns,
                         {arg("FREED", 40, 81, 0, -1), arg("FREED", 8, 4, 1, 0), arg("NO_ENTRY", 8, 4, 0, 0),
                          arg("SUBSTR_", 37, 40, 1, 1, 4), arg("SUBSTR_", 8, 4, 2, 1), arg("SUBSTR_", 8, 4, 3, 1)}};
  });
  Model().IBServerOptions().SetDBCharSet("UTF8");
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  ASSERT_EQ(Names(Model().Udf), (std::vector<std::string>{"FREED", "NO_ENTRY", "SUBSTR_"}));

  auto* sub = static_cast<TUdfData*>(Model().Udf.FindObject("SUBSTR_"));
  EXPECT_EQ(sub->EntryPoint, "IB_UDF_substr");
  EXPECT_EQ(sub->ModuleName, "ib_udf");
  EXPECT_EQ(sub->Description(), "cut");
  // RETURNS PARAMETER 2: the return value describes argument 2, and all
  // three arguments stay parameters in position order.
  EXPECT_EQ(sub->RtnFld->Rare().FncParameter, 2);
  EXPECT_EQ(sub->RtnFld->FieldType, TDBFieldType::iftInteger);
  ASSERT_EQ(sub->PrmList.Count(), 3);
  EXPECT_EQ(sub->PrmList[0]->FieldType, TDBFieldType::iftVarchar);
  // VARCHAR(10) in UTF8: 40 bytes of 4 each.
  EXPECT_EQ(sub->PrmList[0]->FieldLength, 40);
  EXPECT_EQ(sub->PrmList[0]->CharLength, 10);
  EXPECT_EQ(sub->PrmList[1]->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(sub->PrmList[0]->OwnName, "SUBSTR_");

  auto* freed = static_cast<TUdfData*>(Model().Udf.FindObject("FREED"));
  EXPECT_TRUE(freed->FreeIt);
  EXPECT_FALSE(freed->RtnFld->FncByValue);
  EXPECT_FALSE(freed->RtnFld->FncByDescriptor);
  EXPECT_EQ(freed->RtnFld->FieldType, TDBFieldType::iftCstring);
  EXPECT_EQ(freed->PrmList.Count(), 1);

  auto* noEntry = static_cast<TUdfData*>(Model().Udf.FindObject("NO_ENTRY"));
  EXPECT_TRUE(noEntry->RtnFld->FncByValue);
  EXPECT_EQ(noEntry->PrmList.Count(), 0);
}

// ---- failures -------------------------------------------------------------------------------------

TEST_F(RecordedExtract, AFailingFunctionQueryStopsTheRunWithTheServersText) {
  const std::string serverText = "Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nRDB$PACKAGE_NAME";
  Serve(AllCodes(), [&](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.starts_with("select * from rdb$Functions")) throw EDatabaseError(serverText);
    return {};
  });
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{serverText});
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{serverText});
  EXPECT_FALSE(RecordedServer().Connected);
  // Nothing after the functions was asked for.
  EXPECT_EQ(SentAfterProbe().size(), 2u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);

  // The same from the arguments of one function.
  shown.clear();
  Serve(AllCodes(), [&](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.starts_with("select * from rdb$Functions"))
      return {{"RDB$FUNCTION_NAME", "RDB$ENTRYPOINT", "RDB$MODULE_NAME", "RDB$DESCRIPTION", "RDB$RETURN_ARGUMENT"},
              {{V("F"), V("e"), V("m"), Null(), V(0)}}};
    if (q.SQL.starts_with(" SELECT")) throw EDatabaseError(serverText);
    return {};
  });
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{serverText});
  EXPECT_EQ(Model().Udf.Count(), 0);
}

TEST_F(RecordedExtract, AFailingCollationQueryIsReportedTwiceAndTheRunGoesOn) {
  Serve(AllCodes(), [](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.starts_with("select c.*")) throw EDatabaseError("collations refused");
    return {};
  });
  EXPECT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(shown, (std::vector<std::string>{"\r\n" + JoinLines(ex.CollationsSQL()), "collations refused"}));
  // Both stand as errors, so no comparison runs on this model.
  EXPECT_EQ(Errors(ex.MsgManager()).size(), 2u);
  const std::vector<TSentQuery> sent = SentAfterProbe();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[2].SQL, TIBDBExtract::DomainsSQL());
}

// ---- progress and the user's stop ------------------------------------------------------------------

class ProgressRecorder {
 public:
  void Wire(TIBDBExtract& ex) {
    ex.SetOnProgressUpdate([this](TObject*, int v, int m) { events.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    ex.OnProgressUpdateEx = [this](TObject*, bool detailed, const std::string& caption, int v, int m) {
      events.push_back((detailed ? "+" : "") + caption + " " + std::to_string(v) + "/" + std::to_string(m));
    };
  }
  std::vector<std::string> events;
};

TEST_F(RecordedExtract, ProgressRunsStepByStep) {
  Serve(AllCodes());
  ProgressRecorder progress;
  progress.Wire(ex);
  ASSERT_TRUE(ex.ExtractDatabase());
  std::vector<std::string> expected = {"0/16", "Starting 0/16"};
  const char* captions[] = {"Collations", "Functions",   "Domains",      "Tables",       "Views",  "Generators",
                            "Procedures", "Triggers",    "Indexes",      "Exceptions",   "Unique's",
                            "Primary keys", "Foreign keys", "Checks",    "Roles",        "Grants", "Parsing bodies"};
  // These readers count their objects first and report the count as the
  // size of the step (no objects here).
  const std::set<std::string> counted = {"Tables", "Generators", "Triggers", "Primary keys", "Foreign keys"};
  int step = 0;
  for (const char* caption : captions) {
    expected.push_back(std::string(caption) + " " + std::to_string(step) + "/16");
    if (counted.contains(caption)) expected.push_back("+" + std::string(caption) + " 0/0");
    ++step;
    expected.push_back(std::to_string(step) + "/16");
  }
  expected.push_back("Finished 17/16");
  expected.push_back("16/16");
  EXPECT_EQ(progress.events, expected);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Linking dependencies..."), 1);

  // An empty kind set still reads the collations and runs the body pass.
  ex.ExtractObjects = TCmpObjSetType{};
  RecordedServer().Sent.clear();
  log.clear();
  ASSERT_TRUE(ex.ExtractDatabase());
  ASSERT_EQ(SentAfterProbe().size(), 1u);
  EXPECT_TRUE(SentAfterProbe()[0].SQL.starts_with("select c.*"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 1);
}

TEST_F(RecordedExtract, AStopAfterTheTablesStepEndsTheStepsAndSkipsTheBodies) {
  Serve(AllCodes());
  ProgressRecorder progress;
  progress.Wire(ex);
  ex.OnProgressUpdateEx = [&](TObject*, bool, const std::string& caption, int v, int m) {
    progress.events.push_back(caption + " " + std::to_string(v) + "/" + std::to_string(m));
    if (caption == "Tables") TerminateFlag = true;
  };
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_TRUE(ex.Terminated());
  const std::vector<std::string> tail(progress.events.end() - 4, progress.events.end());
  // The step's reader still runs (its count is reported); the next step does not.
  EXPECT_EQ(tail, (std::vector<std::string>{"Tables 3/16", "Tables 0/0", "4/16", "16/16"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{std::string(TCustomDBExtract::TerminatedText)});
  // The next run starts afresh.
  TerminateFlag = false;
  ex.OnProgressUpdateEx = {};
  EXPECT_TRUE(ex.ExtractDatabase());
  EXPECT_FALSE(ex.Terminated());
  EXPECT_FALSE(ex.MsgManager()->IsErr());
}

TEST_F(RecordedExtract, AStopDuringAReaderKeepsTheComparisonFromRunning) {
  Serve(AllCodes(), [](const TSentQuery& q) -> TRecordedRows {
    if (!q.SQL.starts_with("select F.*")) return {};
    TRecordedRows rows{{"RDB$FIELD_NAME", "RDB$FIELD_TYPE", "RDB$FIELD_SUB_TYPE", "RDB$FIELD_LENGTH",
                        "RDB$CHARACTER_LENGTH", "RDB$NULL_FLAG", "RDB$FIELD_PRECISION", "RDB$FIELD_SCALE",
                        "RDB$SEGMENT_LENGTH", "RDB$CHARACTER_SET_ID", "RDB$CHARACTER_SET_NAME", "RDB$COLLATION_ID",
                        "RDB$COLLATION_NAME", "RDB$DEFAULT_SOURCE", "RDB$COMPUTED_SOURCE", "RDB$VALIDATION_SOURCE",
                        "RDB$DESCRIPTION"},
                       {}};
    for (const char* name : {"D1", "D2", "D3"})
      rows.Rows.push_back({V(name), V(8), V(0), V(4), Null(), Null(), V(0), V(0), Null(), Null(), Null(), Null(),
                           Null(), Null(), Null(), Null(), Null()});
    return rows;
  });
  // The user presses Terminate while the first domain is read.
  ex.SetOnLogNextLine([this](TObject*, const std::string& t) {
    log.push_back(t);
    if (t == "---D1") TerminateFlag = true;
  });
  ProgressRecorder progress;
  progress.Wire(ex);

  // The target is read whole from the same database; the master is stopped.
  TDBStructure target;
  TIBDBExtract targetEx;
  targetEx.SetQORConnection(&conn);
  TSorvane sorvane;
  sorvane.SetDBStructureMaster(&structure);
  sorvane.SetDBStructureTarget(&target);
  sorvane.SetExtractorMaster(&ex);
  sorvane.SetExtractorTarget(&targetEx);
  bool compared = false;
  sorvane.OnBeforeCompare = [&](TObject*) { compared = true; };

  // Read on its own: what was read stays, nothing is parsed, the run fails.
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_TRUE(ex.Terminated());
  EXPECT_EQ(Names(Model().Dmn), std::vector<std::string>{"D1"});
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{std::string(TCustomDBExtract::TerminatedText)});
  EXPECT_FALSE(RecordedServer().Connected);
  EXPECT_EQ(progress.events.back(), "16/16");
  EXPECT_TRUE(shown.empty());

  // Within a comparison: the comparer stops before comparing.
  TerminateFlag = false;
  EXPECT_FALSE(sorvane.ExtractAndCompareDatabases());
  EXPECT_EQ(Names(target.Objs()->Dmn), (std::vector<std::string>{"D1", "D2", "D3"}));
  EXPECT_FALSE(compared);
  EXPECT_TRUE(sorvane.MsgManager()->IsErr());
}

// ---- tables, procedures and grants of the catalogs that cannot run here ------------------------

// One table of a recorded catalog, answered to the table list and the
// columns query; aColumns are rows of kColumnNames.
const std::vector<std::string> kColumnNames = {
    "KEY_NAME", "RDB$FIELD_NAME", "RDB$FIELD_POSITION", "RDB$DEFAULT_VALUE", "RDB$DEFAULT_SOURCE", "RDB$NULL_FLAG",
    "RDB$COLLATION_ID", "F_CHARACTER_SET_ID", "RDB$DESCRIPTION", "F_FLD_NAME", "RDB$FIELD_TYPE", "F_FLD_LENGTH",
    "F_CHR_LENGTH", "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "F_VALIDATION_SOURCE", "F_DEFAULT_VALUE",
    "F_DEFAULT_SOURCE", "RDB$COMPUTED_SOURCE", "RDB$FIELD_PRECISION", "F_FIELD_SCALE", "RDB$DIMENSIONS",
    "RDB$GENERATOR_NAME", "RDB$IDENTITY_TYPE", "IDENTITY_START", "IDENTITY_INCREMENT", "RDB$COLLATION_NAME",
    "RDB$CHARACTER_SET_NAME"};
struct TRecordedColumn {
  const char* Name;
  int Type, SubType, Length;
  std::optional<int> Precision;
  int Scale;
  const char* Generator = nullptr;
  std::optional<int> IdentityType = std::nullopt;
  int Start = 0, Increment = 1;
};
std::vector<TDataValue> ColumnRow(const char* aTable, const TRecordedColumn& c, int aPosition) {
  auto opt = [](std::optional<int> v) { return v ? V(*v) : Null(); };
  return {V(aTable), V(c.Name), V(aPosition), Null(), Null(), Null(), Null(), Null(), Null(), V("RDB$" + std::to_string(aPosition)),
          V(c.Type), V(c.Length), Null(), V(c.SubType), Null(), Null(), Null(), Null(), Null(), opt(c.Precision),
          V(c.Scale), Null(), c.Generator ? V(c.Generator) : Null(), opt(c.IdentityType), V(c.Start), V(c.Increment),
          Null(), Null()};
}
TRecordedRows TableRows(const char* aName, const char* aRelationType) {
  return {{"RDB$RELATION_NAME", "RDB$DESCRIPTION", "RDB$EXTERNAL_FILE", "RDB$RELATION_TYPE", "RDB$SYSTEM_FLAG",
           "RDB$VIEW_BLR"},
          {{V(aName), Null(), Null(), V(aRelationType), V(0), Null()}}};
}

TEST_F(RecordedExtract, ColumnsOfFirebird4TypesAndIdentities) {
  const std::vector<TRecordedColumn> columns = {
      {"WIDE_NUM", 26, 1, 16, 38, -2},
      {"WIDE_INT", 26, 0, 16, 38, 0},
      {"DF", 25, 0, 16, 34, 0},
      {"AT_TZ", 29, 0, 12, std::nullopt, 0},
      {"T_TZ", 28, 0, 8, std::nullopt, 0},
      {"ALWAYS_ID", 8, 0, 4, 0, 0, "RDB$1", 0, 10, 5},
      {"DEFAULT_ID", 16, 0, 8, 0, 0, "RDB$2", 1, 0, 1},
  };
  Serve(AllCodes(), [&](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.starts_with(" select rdb$Relation_Name")) return TableRows("T4", "0");
    if (!q.SQL.starts_with("Select T.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name")) return {};
    TRecordedRows rows{kColumnNames, {}};
    for (std::size_t i = 0; i < columns.size(); ++i)
      rows.Rows.push_back(ColumnRow("T4", columns[i], static_cast<int>(i)));
    return rows;
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  auto* t = dynamic_cast<TTblData*>(Model().Tbl.FindObject("T4"));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Flds.Count(), 7);
  // NUMERIC(38,2) and INT128 are kept in 128 bits: 38 digits, not 0.
  EXPECT_EQ(t->Flds[0]->FieldType, TDBFieldType::iftNumeric);
  EXPECT_EQ(t->Flds[0]->Precision, 38);
  EXPECT_EQ(t->Flds[0]->Scale, 2);
  EXPECT_EQ(t->Flds[1]->Precision, 38);
  EXPECT_EQ(t->Flds[1]->Scale, 0);
  EXPECT_EQ(t->Flds[2]->FieldType, TDBFieldType::iftDecFloat);
  EXPECT_EQ(t->Flds[2]->Precision, 34);
  EXPECT_EQ(t->Flds[3]->FieldType, TDBFieldType::iftTimeStamp);
  EXPECT_TRUE(t->Flds[3]->WithTimeZone);
  EXPECT_EQ(t->Flds[4]->FieldType, TDBFieldType::iftTime);
  EXPECT_TRUE(t->Flds[4]->WithTimeZone);
  // Both kinds of identity are identity columns, with their start, step and kind.
  EXPECT_TRUE(t->Flds[5]->Identity);
  EXPECT_EQ(t->Flds[5]->Generated, 'A');
  EXPECT_EQ(t->Flds[6]->Generated, 'D');
  EXPECT_EQ(t->Flds[5]->Rare().IdentitySeed, 10);
  EXPECT_EQ(t->Flds[5]->Rare().IdentityIncrement, 5);
  EXPECT_TRUE(t->Flds[6]->Identity);
  EXPECT_EQ(t->Flds[6]->Rare().IdentitySeed, 0);
  EXPECT_EQ(t->Flds[6]->Rare().IdentityIncrement, 0);
  EXPECT_EQ(t->Flds[6]->FieldType, TDBFieldType::iftBigInt);
  // The columns of every table come in one query, which names no table.
  int columnQueries = 0;
  for (const TSentQuery& q : RecordedServer().Sent)
    if (q.SQL.starts_with("Select T.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name")) {
      ++columnQueries;
      EXPECT_TRUE(q.Params.empty());
    }
  EXPECT_EQ(columnQueries, 1);
}

TEST_F(RecordedExtract, TablesAndParametersOfFirebird25) {
  Serve(kFirebird25, [&](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.starts_with(" select rdb$Relation_Name")) return TableRows("GTT", "4");
    if (q.SQL.starts_with("Select T.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name")) {
      TRecordedRows rows{kColumnNames, {ColumnRow("GTT", {"ID", 8, 0, 4, 0, 0}, 0)}};
      // Firebird 2.5 has no identity columns.
      for (auto& row : rows.Rows) row.resize(rows.Columns.size());
      return rows;
    }
    if (q.SQL.starts_with(" Select rdb$Procedure_Name"))
      return {{"RDB$PROCEDURE_NAME", "RDB$SYSTEM_FLAG", "RDB$DESCRIPTION", "RDB$PROCEDURE_SOURCE", "RDB$PROCEDURE_BLR"},
              {{V("P"), V(0), Null(), V("BEGIN\nEND"), Null()}}};
    if (q.SQL.starts_with("select PR.RDB$PROCEDURE_NAME KEY_NAME, P.RDB$PARAMETER_NAME"))
      return {{"KEY_NAME", "RDB$PARAMETER_NAME", "RDB$PARAMETER_TYPE", "RDB$PARAMETER_NUMBER", "RDB$DESCRIPTION",
               "RDB$FIELD_SOURCE", "F_FLD_TYPE", "F_FLD_LENGTH", "F_CHR_LENGTH", "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH",
               "FLD_DEFAULT_SOURCE", "F_FLD_PRECISION", "RDB$PARAMETER_MECHANISM", "PROC_DEFAULT_SOURCE",
               "PROC_COLLATION_ID", "PROC_NULL_FLAG", "F_FLD_SCALE", "RDB$CHARACTER_SET_ID", "RDB$COLLATION_ID",
               "RDB$DEFAULT_SOURCE", "RDB$COLLATION_NAME", "PROC_COLLATION_NAME", "RDB$RELATION_NAME",
               "RDB$FIELD_NAME", "RDB$CHARACTER_SET_NAME"},
              {{V("P"), V("NAME"), V(0), V(0), Null(), V("RDB$12"), V(37), V(40), V(10), V(0), Null(), V("DEFAULT 'x'"), V(0),
                V(1), V("= 'own'"), V(5), V(1), V(0), V(4), V(0), Null(), V("UTF8"), V("UNICODE_CI"),
                V("CUSTOMERS"), V("NAME"), V("UTF8")},
               {V("P"), V("QTY"), V(0), V(1), Null(), V("D_QTY"), V(8), V(4), Null(), V(0), Null(), V("DEFAULT 0"), V(0),
                V(0), Null(), Null(), V(0), V(0), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()}}};
    return {};
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  auto* t = dynamic_cast<TTblData*>(Model().Tbl.FindObject("GTT"));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->GlobalTemporary);
  EXPECT_EQ(t->TblOnCommit, TTblOnCommit::tocPreserve);
  EXPECT_FALSE(t->Flds[0]->Identity);

  auto* p = dynamic_cast<TPrcData*>(Model().Prc.FindObject("P"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Params.Count(), 2);
  TFldData& name = *p->Params[0];
  EXPECT_TRUE(name.TypeOf);
  EXPECT_EQ(name.FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(name.Rare().TypeOfTbl, "CUSTOMERS");
  EXPECT_EQ(name.Rare().TypeOfFld, "NAME");
  // The parameter's own default wins over its field's; no collation stays.
  EXPECT_EQ(name.DefValue(), "'own'");
  EXPECT_EQ(name.Collation(), "");
  EXPECT_FALSE(name.Nullable);
  TFldData& qty = *p->Params[1];
  EXPECT_EQ(qty.DomainName, "D_QTY");
  EXPECT_EQ(qty.DefValue(), "0") << "the domain's default without one of its own";
  // Firebird 2.5 has no packages, no identities and no function owners: their
  // lines stay out of the queries.
  for (const TSentQuery& q : SentAfterProbe()) {
    EXPECT_EQ(q.SQL.find("RDB$PACKAGE"), std::string::npos) << q.SQL;
    EXPECT_EQ(q.SQL.find("IDENTITY"), std::string::npos) << q.SQL;
    EXPECT_EQ(q.SQL.find("RDB$FUNCTIONS FNC"), std::string::npos) << q.SQL;
  }
}

// Rows of the named columns; the columns a row does not give are NULL.
using TNamedRow = std::vector<std::pair<std::string, TDataValue>>;
TRecordedRows NamedRows(const std::vector<std::string>& aColumns, const std::vector<TNamedRow>& aRows) {
  TRecordedRows rows{aColumns, {}};
  for (const TNamedRow& given : aRows) {
    std::vector<TDataValue> row(aColumns.size());
    for (const auto& [name, value] : given) {
      const auto at = std::find(aColumns.begin(), aColumns.end(), name);
      if (at == aColumns.end()) throw std::logic_error("no column " + name);
      row[static_cast<std::size_t>(at - aColumns.begin())] = value;
    }
    rows.Rows.push_back(std::move(row));
  }
  return rows;
}

// A catalog of aCount tables T1.., each with a view V1.., a procedure P1..,
// an external function F1.., an index IX_1.. and a primary key PK_1..; every
// table after the first has a foreign key FK_2.. to T1. Each set query
// answers the rows of every object at once, ordered by owner as the lists
// are, the owners' names padded as the catalog's CHAR columns are.
TRecordedRows CatalogOf(int aCount, const TSentQuery& q) {
  auto name = [](const char* aPrefix, int i) { return std::string(aPrefix) + std::to_string(i); };
  auto padded = [](const std::string& aName) { return V(aName + "    "); };
  auto each = [&](int aFrom, const std::function<void(int, std::vector<TNamedRow>&)>& aRows) {
    std::vector<TNamedRow> rows;
    for (int i = aFrom; i <= aCount; ++i) aRows(i, rows);
    return rows;
  };
  const std::string& sql = q.SQL;
  if (sql.starts_with(" select rdb$Relation_Name"))
    return NamedRows({"RDB$RELATION_NAME", "RDB$DESCRIPTION", "RDB$EXTERNAL_FILE", "RDB$RELATION_TYPE"},
                     each(1, [&](int i, auto& rows) { rows.push_back({{"RDB$RELATION_NAME", padded(name("T", i))}}); }));
  if (sql.starts_with("Select T.Rdb$Relation_Name KEY_NAME"))
    return NamedRows(kColumnNames, each(1, [&](int i, auto& rows) {
                       // ID, a column of its own and an array column.
                       const char* columns[] = {"ID", "OWN", "SCORES"};
                       for (int c = 0; c < 3; ++c) {
                         TNamedRow row = {{"KEY_NAME", padded(name("T", i))},
                                          {"RDB$FIELD_NAME", padded(c == 1 ? name("OWN", i) : columns[c])},
                                          {"RDB$FIELD_POSITION", V(c)},
                                          {"F_FLD_NAME", V(name("RDB$", 10 * i + c))},
                                          {"RDB$FIELD_TYPE", V(8)},
                                          {"F_FLD_LENGTH", V(4)}};
                         if (c == 2) row.push_back({"RDB$DIMENSIONS", V(1)});
                         rows.push_back(row);
                       }
                     }));
  if (sql.find("from rdb$field_dimensions dm") != std::string::npos)
    return NamedRows({"RDB$FIELD_NAME", "RDB$LOWER_BOUND", "RDB$UPPER_BOUND"}, each(1, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$FIELD_NAME", V(name("RDB$", 10 * i + 2))}, {"RDB$LOWER_BOUND", V(1)},
                                       {"RDB$UPPER_BOUND", V(i)}});
                     }));
  if (sql.starts_with("select R.Rdb$Relation_Name, R.Rdb$View_Source"))
    return NamedRows({"RDB$RELATION_NAME", "RDB$VIEW_SOURCE", "RDB$DESCRIPTION"}, each(1, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$RELATION_NAME", padded(name("V", i))},
                                       {"RDB$VIEW_SOURCE", V("SELECT ID FROM " + name("T", i))}});
                     }));
  if (sql.starts_with("Select V.Rdb$Relation_Name KEY_NAME"))
    // The view's column shares its source with a tool's table, which the
    // model does not hold, and with its own table's column.
    return NamedRows({"KEY_NAME", "RDB$FIELD_NAME", "RDB$FIELD_POSITION", "RDB$FIELD_SOURCE", "RDB$DESCRIPTION",
                      "SOURCE_RELATION", "SOURCE_FIELD"},
                     each(1, [&](int i, auto& rows) {
                       for (const std::string& table : {std::string("RUZ$COPY"), name("T", i)})
                         rows.push_back({{"KEY_NAME", padded(name("V", i))}, {"RDB$FIELD_NAME", padded("ID")},
                                         {"RDB$FIELD_SOURCE", V(name("RDB$", 10 * i))},
                                         {"SOURCE_RELATION", padded(table)}, {"SOURCE_FIELD", padded("ID")}});
                     }));
  if (sql.starts_with(" Select rdb$Procedure_Name"))
    return NamedRows({"RDB$PROCEDURE_NAME", "RDB$DESCRIPTION", "RDB$PROCEDURE_SOURCE"}, each(1, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$PROCEDURE_NAME", padded(name("P", i))},
                                       {"RDB$PROCEDURE_SOURCE", V("BEGIN\nEND")}});
                     }));
  if (sql.starts_with("select PR.RDB$PROCEDURE_NAME KEY_NAME"))
    return NamedRows({"KEY_NAME", "RDB$PARAMETER_NAME", "RDB$PARAMETER_TYPE", "RDB$DESCRIPTION", "RDB$FIELD_SOURCE",
                      "F_FLD_TYPE", "F_FLD_LENGTH", "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "FLD_DEFAULT_SOURCE",
                      "F_FLD_PRECISION", "RDB$PARAMETER_MECHANISM", "PROC_DEFAULT_SOURCE", "PROC_COLLATION_ID",
                      "PROC_NULL_FLAG", "F_FLD_SCALE", "RDB$CHARACTER_SET_ID", "RDB$COLLATION_ID",
                      "RDB$DEFAULT_SOURCE", "RDB$COLLATION_NAME", "PROC_COLLATION_NAME", "RDB$RELATION_NAME",
                      "RDB$FIELD_NAME", "RDB$CHARACTER_SET_NAME", "F_CHR_LENGTH"},
                     each(1, [&](int i, auto& rows) {
                       rows.push_back({{"KEY_NAME", padded(name("P", i))}, {"RDB$PARAMETER_NAME", padded(name("A", i))},
                                       {"RDB$PARAMETER_TYPE", V(0)}, {"RDB$FIELD_SOURCE", V("RDB$1")},
                                       {"F_FLD_TYPE", V(8)}, {"F_FLD_LENGTH", V(4)}});
                       rows.push_back({{"KEY_NAME", padded(name("P", i))}, {"RDB$PARAMETER_NAME", padded("R")},
                                       {"RDB$PARAMETER_TYPE", V(1)}, {"RDB$FIELD_SOURCE", V("RDB$2")},
                                       {"F_FLD_TYPE", V(8)}, {"F_FLD_LENGTH", V(4)}});
                     }));
  if (sql.starts_with("select * from rdb$Functions"))
    return NamedRows({"RDB$FUNCTION_NAME", "RDB$ENTRYPOINT", "RDB$MODULE_NAME", "RDB$DESCRIPTION", "RDB$RETURN_ARGUMENT"},
                     each(1, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$FUNCTION_NAME", padded(name("F", i))}, {"RDB$ENTRYPOINT", V("e")},
                                       {"RDB$MODULE_NAME", V("m")}, {"RDB$RETURN_ARGUMENT", V(0)}});
                     }));
  if (sql.find("JOIN Rdb$Function_Arguments") != std::string::npos)
    // F<i> takes i arguments.
    return NamedRows({"KEY_NAME", "RDB$FIELD_TYPE", "RDB$FIELD_LENGTH", "RDB$FIELD_SCALE", "RDB$FIELD_SUB_TYPE",
                      "RDB$CHARACTER_SET_ID", "RDB$MECHANISM", "RDB$ARGUMENT_POSITION", "RDB$FIELD_PRECISION",
                      "RDB$CHARACTER_SET_NAME", "RDB$BYTES_PER_CHARACTER"},
                     each(1, [&](int i, auto& rows) {
                       for (int a = 0; a <= i; ++a)
                         rows.push_back({{"KEY_NAME", padded(name("F", i))}, {"RDB$FIELD_TYPE", V(8)},
                                         {"RDB$FIELD_LENGTH", V(4)}, {"RDB$ARGUMENT_POSITION", V(a)}});
                     }));
  if (sql.starts_with("Select I.* from RDB$Indices I"))
    return NamedRows({"RDB$INDEX_NAME", "RDB$RELATION_NAME", "RDB$UNIQUE_FLAG", "RDB$DESCRIPTION",
                      "RDB$INDEX_INACTIVE", "RDB$INDEX_TYPE", "RDB$EXPRESSION_SOURCE", "RDB$SEGMENT_COUNT"},
                     each(1, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$INDEX_NAME", padded(name("IX_", i))},
                                       {"RDB$RELATION_NAME", padded(name("T", i))}, {"RDB$SEGMENT_COUNT", V(2)}});
                     }));
  if (sql.find("Rdb$index_segments") != std::string::npos) {
    // By index name: FK_.., IX_.., PK_...
    std::vector<TNamedRow> rows;
    auto segment = [&](const std::string& aIndex, const std::string& aField) {
      rows.push_back({{"RDB$INDEX_NAME", padded(aIndex)}, {"RDB$FIELD_NAME", padded(aField)}});
    };
    for (int i = 2; i <= aCount; ++i) segment(name("FK_", i), name("OWN", i));
    for (int i = 1; i <= aCount; ++i) {
      segment(name("IX_", i), name("OWN", i));
      segment(name("IX_", i), "ID");
    }
    for (int i = 1; i <= aCount; ++i) segment(name("PK_", i), "ID");
    return NamedRows({"RDB$INDEX_NAME", "RDB$FIELD_NAME"}, rows);
  }
  if (sql.starts_with("Select C.*, I.Rdb$Index_Type"))
    return NamedRows({"RDB$CONSTRAINT_NAME", "RDB$RELATION_NAME", "RDB$INDEX_NAME", "RDB$INDEX_TYPE"},
                     each(1, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$CONSTRAINT_NAME", padded(name("PK_", i))},
                                       {"RDB$RELATION_NAME", padded(name("T", i))},
                                       {"RDB$INDEX_NAME", padded(name("PK_", i))}, {"RDB$INDEX_TYPE", V(0)}});
                     }));
  if (sql.starts_with("Select C.rdb$constraint_name, C.rdb$constraint_type"))
    return NamedRows({"RDB$CONSTRAINT_NAME", "FK_RELATION_NAME", "FK_INDEX_NAME", "RDB$UPDATE_RULE",
                      "RDB$DELETE_RULE", "PK_RELATION_NAME", "PK_INDEX_NAME", "FK_INDEX_TYPE", "PK_INDEX_TYPE"},
                     each(2, [&](int i, auto& rows) {
                       rows.push_back({{"RDB$CONSTRAINT_NAME", padded(name("FK_", i))},
                                       {"FK_RELATION_NAME", padded(name("T", i))},
                                       {"FK_INDEX_NAME", padded(name("FK_", i))}, {"PK_RELATION_NAME", padded("T1")},
                                       {"PK_INDEX_NAME", padded("PK_1")}, {"FK_INDEX_TYPE", V(0)}});
                     }));
  return {};
}

TEST_F(RecordedExtract, EachKindsRowsComeInOneQueryWhateverTheNumberOfObjects) {
  std::vector<std::size_t> sent;
  for (const int count : {1, 3}) {
    SCOPED_TRACE(count);
    RecordedServer().Sent.clear();
    Serve(kFirebird25, [count](const TSentQuery& q) { return CatalogOf(count, q); });
    ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
    EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);
    sent.push_back(RecordedServer().Sent.size());
    for (const TSentQuery& q : RecordedServer().Sent) EXPECT_TRUE(q.Params.empty()) << q.SQL;
  }
  EXPECT_EQ(sent[0], sent[1]) << "a query per object";

  // Each object took its own rows, and only those.
  auto fieldNames = [](const TOwnedNamedList<TFldData>& aFlds, const TDbObj* aOwner) {
    std::vector<std::string> out;
    for (const auto& e : aFlds) {
      if (aOwner) {
        EXPECT_EQ(e.Obj->OwnObj, aOwner) << e.Obj->ObjName();
      }
      out.push_back(e.Obj ? e.Obj->ObjName() : e.Name);
    }
    return out;
  };
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    SCOPED_TRACE(n);
    auto* t = dynamic_cast<TTblData*>(Model().Tbl.FindObject("T" + n));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fieldNames(t->Flds, t), (std::vector<std::string>{"ID", "OWN" + n, "SCORES"}));
    ASSERT_EQ(t->Flds[2]->Rare().ArrayBounds.size(), 1u);
    EXPECT_EQ(t->Flds[2]->Rare().ArrayBounds[0].UpperBound, i);
    EXPECT_TRUE(t->Flds[1]->Rare().ArrayBounds.empty());

    auto* v = dynamic_cast<TViwData*>(Model().Viw.FindObject("V" + n));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(fieldNames(v->Flds, v), std::vector<std::string>{"ID"});
    std::vector<std::string> uses;
    for (const auto& use : v->UseOf())
      if (auto* fld = dynamic_cast<TFldData*>(use.Obj->Obj.get())) uses.push_back(fld->OwnName + "." + fld->ObjName());
    EXPECT_EQ(uses, std::vector<std::string>{"T" + n + ".ID"});

    auto* p = dynamic_cast<TPrcData*>(Model().Prc.FindObject("P" + n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fieldNames(p->Params, p), std::vector<std::string>{"A" + n});
    EXPECT_EQ(fieldNames(p->Returns, p), std::vector<std::string>{"R"});

    auto* f = dynamic_cast<TUdfData*>(Model().Udf.FindObject("F" + n));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->PrmList.Count(), i);

    auto* ix = dynamic_cast<TIdxData*>(Model().Idx.FindObject("IX_" + n));
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(fieldNames(ix->Flds, nullptr), (std::vector<std::string>{"OWN" + n, "ID"}));
  }
  std::vector<std::string> keys;
  for (const auto& entry : Model().Ctr) {
    auto& ctr = static_cast<TCtrData&>(*entry.Obj);
    keys.push_back(ctr.ObjName() + " " + ctr.TblName() + JoinLines(fieldNames(ctr.Flds, nullptr), ",") + " " +
                   ctr.RefTblName() + JoinLines(fieldNames(ctr.RefFlds, nullptr), ","));
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"FK_2 T2OWN2 T1ID", "FK_3 T3OWN3 T1ID", "PK_1 T1ID ", "PK_2 T2ID ",
                                            "PK_3 T3ID "}));
}

// Rows whose owner the list does not hold (before the first owner, between
// two, after the last) are passed over, and every listed owner still takes
// its own rows.
TEST_F(RecordedExtract, RowsOfOwnersTheListDoesNotHoldArePassedOver) {
  Serve(kFirebird25, [](const TSentQuery& q) {
    TRecordedRows rows = CatalogOf(3, q);
    const bool columns = q.SQL.starts_with("Select T.Rdb$Relation_Name KEY_NAME");
    const bool params = q.SQL.starts_with("select PR.RDB$PROCEDURE_NAME KEY_NAME");
    if (!columns && !params) return rows;
    const auto key = static_cast<std::size_t>(
        std::find(rows.Columns.begin(), rows.Columns.end(), "KEY_NAME") - rows.Columns.begin());
    auto stray = [&](const std::string& aOwner) {
      std::vector<TDataValue> row = rows.Rows.front();
      row[key] = V(aOwner + "  ");
      return row;
    };
    // Sorted as the catalog sorts: "T0" < "T1" < "T1 A" < "T1A" < "T2" ... < "U".
    const std::string p = columns ? "T" : "P";
    const std::size_t perOwner = columns ? 3 : 2;
    rows.Rows.insert(rows.Rows.begin() + static_cast<std::ptrdiff_t>(perOwner),
                     {stray(p + "1 A"), stray(p + "1A")});
    rows.Rows.insert(rows.Rows.begin(), stray(p + "0"));
    rows.Rows.push_back(stray(columns ? "U" : "Q"));
    return rows;
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    auto* t = dynamic_cast<TTblData*>(Model().Tbl.FindObject("T" + n));
    ASSERT_NE(t, nullptr);
    std::vector<std::string> names;
    for (const auto& e : t->Flds) names.push_back(e.Obj->ObjName());
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "OWN" + n, "SCORES"})) << t->ObjName();
    auto* p = dynamic_cast<TPrcData*>(Model().Prc.FindObject("P" + n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Params.Count(), 1) << p->ObjName();
    EXPECT_EQ(p->Returns.Count(), 1) << p->ObjName();
  }
  EXPECT_EQ(Model().Tbl.Count(), 3);
}

TEST_F(RecordedExtract, GrantRowsFoldIntoGrants) {
  const std::vector<std::string> columns = {"RDB$USER",          "RDB$GRANTOR",      "RDB$PRIVILEGE",
                                            "RDB$GRANT_OPTION",  "RDB$RELATION_NAME", "RDB$FIELD_NAME",
                                            "RDB$USER_TYPE",     "RDB$OBJECT_TYPE",  "SRT"};
  auto row = [](const char* user, const char* privilege, int option, const char* object, const char* field,
                int userType, int objectType) {
    return std::vector<TDataValue>{V(user),   V("SYSDBA"),   V(privilege), V(option), V(object),
                                   field ? V(field) : Null(), V(userType), V(objectType), V(0)};
  };
  Serve(AllCodes(), [&](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.find("PRV.RDB$PRIVILEGE = 'M'") != std::string::npos)
      return {columns, {row("ALICE", "M", 2, "CLERK", nullptr, 8, 13)}};
    if (q.SQL.find("JOIN RDB$RELATIONS REL ON PRV.RDB$RELATION_NAME") != std::string::npos)
      return {columns,
              {row("U", "I", 0, "T", nullptr, 8, 0), row("U", "S", 0, "T", nullptr, 8, 0),
               row("U", "U", 0, "T", "A", 8, 0), row("U", "U", 0, "T", "B", 8, 0),
               row("CLERK", "D", 1, "T", nullptr, 13, 0)}};
    if (q.SQL.find("JOIN RDB$TRIGGERS TRG") != std::string::npos)
      return {columns, {row("TR", "X", 0, "P", nullptr, 2, 5)}};
    return {};
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << testing::PrintToString(shown);
  std::vector<std::string> grants;
  for (const auto& entry : Model().Gnt) grants.push_back(entry.Obj->Def());
  std::sort(grants.begin(), grants.end());
  EXPECT_EQ(grants, (std::vector<std::string>{"GRANT CLERK TO ALICE WITH ADMIN OPTION",
                                              "GRANT DELETE ON T TO ROLE CLERK WITH GRANT OPTION",
                                              "GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR",
                                              "GRANT INSERT, SELECT ON T TO U", "GRANT UPDATE (A, B) ON T TO U"}));
  // The tool's own objects stay out of every grant query.
  int queries = 0;
  for (const TSentQuery& q : RecordedServer().Sent)
    if (q.SQL.starts_with(" SELECT PRV.RDB$USER")) {
      ++queries;
      EXPECT_NE(q.SQL.find("not like 'RUZ$%'"), std::string::npos) << q.SQL;
    }
  EXPECT_EQ(queries, 9);
}

}  // namespace
