// The InterBase/Firebird live extractor against a real Firebird 3 database,
// built in the test by isql-fb and read by the engine embedded in this
// process: the probe, collations, functions, domains, the body pass, the
// user's stop, and a comparison with the script the database was built from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramRunner.h"
#include "app/firebird_harness.h"
#include "qorCompObj.h"
#include "qorComp_Def.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fnc.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorDBStructure.h"
#include "qorIBDatabaseExtract.h"
#include "qorIBSQLExec.h"
#include "qorIBScriptExtract.h"
#include "qorSorvane.h"
#include "qorSorvaneExec.h"
#include "qorUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testutil::RunProgram;
using testutil::RunResult;

using testutil::EngineLockDir;

// The objects of the database, as a script the parser reads too.
const char* const kCollation = "CREATE COLLATION UNICODE_NUM FOR UTF8 FROM UNICODE CASE INSENSITIVE 'NUMERIC-SORT=1';\n";
const char* const kObjects = R"(CREATE DOMAIN D_POS AS INTEGER CHECK (VALUE > 0);
CREATE DOMAIN D_TEXT AS BLOB SUB_TYPE TEXT SEGMENT SIZE 100;
CREATE DOMAIN D_NAME AS VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'x' NOT NULL;
CREATE DOMAIN D_NUM AS NUMERIC(9,2) DEFAULT 0;
CREATE DOMAIN D_DEC AS DECIMAL(18,4);
CREATE DOMAIN D_WIN AS VARCHAR(5) CHARACTER SET WIN1252 COLLATE PXW_INTL;
DECLARE EXTERNAL FUNCTION UDF_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';
DECLARE EXTERNAL FUNCTION UDF_SUB CSTRING(80), INTEGER, INTEGER, CSTRING(80) RETURNS PARAMETER 4 ENTRY_POINT 'IB_UDF_substr' MODULE_NAME 'ib_udf';
SET TERM ^;
CREATE FUNCTION F_ADD(A INTEGER, B VARCHAR(10)) RETURNS INTEGER
AS
BEGIN
  RETURN A + 1;
END^
CREATE FUNCTION "it's" RETURNS INTEGER
AS
BEGIN
  RETURN 1;
END^
SET TERM ;^
)";
// A packaged function named as a standalone one (packages are read by
// another reader).
const char* const kPackage = R"(SET TERM ^;
CREATE PACKAGE PK AS
BEGIN
  FUNCTION F_ADD(X BIGINT, Y BIGINT, Z BIGINT) RETURNS BIGINT;
END^
CREATE PACKAGE BODY PK AS
BEGIN
  FUNCTION F_ADD(X BIGINT, Y BIGINT, Z BIGINT) RETURNS BIGINT AS BEGIN RETURN X + Y + Z; END
END^
SET TERM ;^
)";

class FirebirdExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_FALSE(EngineLockDir().empty());
    std::string tmpl = (fs::temp_directory_path() / "sorvane-ibextract-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    db = dir + "/shop.fdb";
    TerminateFlag = false;
  }
  void TearDown() override {
    TerminateFlag = false;
    if (!dir.empty()) fs::remove_all(dir);
  }

  void Build(const std::string& aObjects) {
    std::ofstream(dir + "/create.sql", std::ios::binary)
        << "CREATE DATABASE '" << db << "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
        << aObjects << "\nCOMMIT;\n";
    const RunResult r = RunProgram("isql-fb", {"-q", "-bail", "-i", "create.sql"}, dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  void Wire(TIBDBExtract& aEx, TDBStructure& aStructure) {
    aEx.SetQORConnection(&conn);
    aEx.SetDBStructure(&aStructure);
    aEx.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    aEx.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
  }
  void Connect() {
    conn.SetDatabaseType(TDatabaseType::dbInterBase);
    conn.SetConnectionType(DefaultConnectionType(TDatabaseType::dbInterBase));
    conn.ConnectionOptions().DatabaseName = db;
    conn.ConnectionOptions().UserName = "SYSDBA";
    conn.OnErrorMessage = [this](TObject*, const std::string& t) { shown.push_back(t); };
  }

  std::string dir, db;
  TQORConnection conn;
  std::vector<std::string> shown, log;
};

TEST_F(FirebirdExtract, ReadsCollationsFunctionsAndDomainsOfFirebird3) {
  Build(std::string(kCollation) + kObjects + kPackage);
  Connect();
  TDBStructure structure;
  TIBDBExtract ex;
  Wire(ex, structure);
  // The package is here for its function of the same name; packages
  // themselves are not read yet, and would refuse the database.
  ex.ExtractObjects.Erase(TCmpObjType::coProcedure);
  TCustomObjs& m = *structure.Objs();
  m.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  EXPECT_FALSE(conn.Connected());

  // Firebird 3 has every system column the probe asks for.
  for (const TIBCatalogProbe& p : IBCatalogProbes()) EXPECT_TRUE(ex.Features().*(p.Flag)) << "code " << p.Code;
  EXPECT_EQ(m.ExtractFrom, TExtractFromType::efDatabase);
  EXPECT_EQ(m.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_EQ(m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion, 12);
  EXPECT_EQ(m.ConnectionOptions().DatabaseName, db);

  auto* clt = static_cast<TCltData*>(m.Clt.FindObject("UNICODE_NUM"));
  ASSERT_NE(clt, nullptr);
  EXPECT_EQ(clt->Charset, "UTF8");
  EXPECT_EQ(clt->BaseCollation, "UNICODE");
  EXPECT_TRUE(clt->PadSpace);
  EXPECT_FALSE(clt->CaseSensitive);
  EXPECT_TRUE(clt->AccentSensitive);
  EXPECT_NE(clt->Attributes.find("NUMERIC-SORT=1"), std::string::npos) << clt->Attributes;

  auto domain = [&](const char* aName) -> TFldData& {
    auto* d = static_cast<TDmnData*>(m.Dmn.FindObject(aName));
    if (!d) throw std::runtime_error(std::string("no domain ") + aName);
    EXPECT_TRUE(d->ObjCreated());
    return *d->fData;
  };
  EXPECT_EQ(domain("D_POS").CheckDef, "(VALUE > 0)");
  EXPECT_EQ(domain("D_POS").FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(domain("D_TEXT").FieldType, TDBFieldType::iftBlob);
  EXPECT_EQ(domain("D_TEXT").BlobSubTypeIdent, "TEXT");
  EXPECT_EQ(domain("D_TEXT").BlobSegSize, 100);
  TFldData& name = domain("D_NAME");
  EXPECT_EQ(name.FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(name.CharLength, 10);
  EXPECT_EQ(name.FieldLength, 40);
  EXPECT_EQ(name.DefValue(), "'x'");
  EXPECT_FALSE(name.Nullable);
  // The database's own character set is left out.
  EXPECT_EQ(name.CharSet, "");
  EXPECT_TRUE(domain("D_POS").Nullable);
  TFldData& num = domain("D_NUM");
  EXPECT_EQ(num.FieldType, TDBFieldType::iftNumeric);
  EXPECT_EQ(num.NumericFieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(num.Precision, 9);
  EXPECT_EQ(num.Scale, 2);
  EXPECT_EQ(num.DefValue(), "0");
  TFldData& dec = domain("D_DEC");
  EXPECT_EQ(dec.FieldType, TDBFieldType::iftDecimal);
  EXPECT_EQ(dec.NumericFieldType, TDBFieldType::iftBigInt);
  EXPECT_EQ(dec.Precision, 18);
  EXPECT_EQ(dec.Scale, 4);
  EXPECT_EQ(domain("D_WIN").CharSet, "WIN1252");
  EXPECT_EQ(domain("D_WIN").Collation, "PXW_INTL");

  // External functions, with RETURNS PARAMETER.
  auto* abs = static_cast<TUdfData*>(m.Udf.FindObject("UDF_ABS"));
  ASSERT_NE(abs, nullptr);
  EXPECT_EQ(abs->EntryPoint, "IB_UDF_abs");
  EXPECT_EQ(abs->ModuleName, "ib_udf");
  EXPECT_EQ(abs->RtnFld->FieldType, TDBFieldType::iftDoublePrecision);
  EXPECT_TRUE(abs->RtnFld->FncByValue);
  ASSERT_EQ(abs->PrmList.Count(), 1);
  auto* sub = static_cast<TUdfData*>(m.Udf.FindObject("UDF_SUB"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->RtnFld->FncParameter, 4);
  EXPECT_EQ(sub->RtnFld->FieldType, TDBFieldType::iftCstring);
  ASSERT_EQ(sub->PrmList.Count(), 4);
  EXPECT_EQ(sub->PrmList[0]->FieldType, TDBFieldType::iftCstring);
  EXPECT_EQ(sub->PrmList[0]->CharLength, 80);  // external functions take no character set
  EXPECT_EQ(sub->PrmList[1]->FieldType, TDBFieldType::iftInteger);

  // The PSQL function with its parameters and return; the packaged
  // function of the same name lends it none of its arguments.
  auto* add = static_cast<TPrcData*>(m.Prc.FindObject("F_ADD"));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->Func);
  EXPECT_EQ(add->Body(), "BEGIN\r\n  RETURN A + 1;\r\nEND");
  EXPECT_EQ(add->SourceBody, add->Body());
  ASSERT_EQ(add->Params.Count(), 2);
  EXPECT_EQ(add->Params[0]->ObjName(), "A");
  EXPECT_EQ(add->Params[0]->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(add->Params[1]->ObjName(), "B");
  EXPECT_EQ(add->Params[1]->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(add->Params[1]->CharLength, 10);
  ASSERT_EQ(add->Returns.Count(), 1);
  EXPECT_EQ(add->Returns[0]->FieldType, TDBFieldType::iftInteger);
  // A name with a quote reaches the server as a value.
  auto* quoted = static_cast<TPrcData*>(m.Prc.FindObject("it's"));
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->Params.Count(), 0);
  EXPECT_EQ(quoted->Returns.Count(), 1);
  EXPECT_EQ(m.Prc.Count(), 2);

  EXPECT_NE(std::find(log.begin(), log.end(), "---F_ADD"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Parsing bodies..."), log.end());
  EXPECT_FALSE(ex.MsgManager()->IsErr());
}

// The database read live equals the script it was built from: the update
// script holds nothing.
TEST_F(FirebirdExtract, TheLiveModelEqualsTheScriptItWasBuiltFrom) {
  Build(kObjects);
  Connect();
  std::ofstream(dir + "/objects.sql", std::ios::binary) << "SET SQL DIALECT 3;\nSET NAMES UTF8;\n" << kObjects;

  InstallSorvaneSQLExec();
  TSorvane sorvane;
  TIBSQLExec exec;
  sorvane.SetSQLExec(&exec);
  sorvane.OnErrorMessage = [this](TObject*, const std::string& t) { shown.push_back(t); };
  TDBStructure master, target;
  TIBScriptExtract scriptEx;
  scriptEx.SetOnErrorMessage(sorvane.OnErrorMessage);
  TIBDBExtract liveEx;
  Wire(liveEx, target);
  sorvane.SetDBStructureMaster(&master);
  sorvane.SetDBStructureTarget(&target);
  sorvane.SetExtractorMaster(&scriptEx);
  sorvane.SetExtractorTarget(&liveEx);
  scriptEx.SetScriptFileName(dir + "/objects.sql");
  for (TDBStructure* s : {&master, &target}) {
    s->SetDatabaseType(TDatabaseType::dbInterBase);
    s->IBServerOptions()->SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    s->IBServerOptions()->SetDBCharSet("UTF8");
  }
  ASSERT_TRUE(sorvane.ExtractAndCompareDatabases()) << JoinLines(shown);
  std::vector<std::string> lines;
  exec.GetScript(lines, false);
  // Only the header: the facts, SET NAMES, the dialect, CONNECT, AUTODDL.
  const std::string script = JoinLines(lines);
  const std::size_t autoddl = script.find("SET AUTODDL ON;");
  ASSERT_NE(autoddl, std::string::npos) << script;
  EXPECT_EQ(Trim(script.substr(autoddl + 15)), "") << script;
  sorvane.SetSQLExec(nullptr);
  TSorvane::SetSQLExecHooks({});
}

// Until tables and the kinds after them are read, a database holding them is
// refused: compared, the update script would drop them from the target.
TEST_F(FirebirdExtract, ADatabaseWithObjectsNotYetReadIsRefused) {
  Build(std::string(kObjects) + "CREATE TABLE T (A D_POS);\nCREATE SEQUENCE S;\nCREATE EXCEPTION E 'e';\n" + kPackage);
  Connect();
  TDBStructure structure;
  TIBDBExtract ex;
  Wire(ex, structure);
  EXPECT_FALSE(ex.ExtractDatabase());
  ASSERT_EQ(shown.size(), 1u) << JoinLines(shown);
  EXPECT_EQ(shown[0],
            "The database holds tables or views, generators, exceptions, packages, which are not yet read from a live "
            "InterBase/Firebird database. Compare a script of it (isql -x) instead.");
  EXPECT_FALSE(conn.Connected());
}

TEST_F(FirebirdExtract, AStopWhileReadingDomainsLeavesNoUpdateScript) {
  Build(kObjects);
  Connect();
  InstallSorvaneSQLExec();
  TSorvane sorvane;
  TIBSQLExec exec;
  sorvane.SetSQLExec(&exec);
  TDBStructure master, target;
  TIBDBExtract masterEx, targetEx;
  Wire(masterEx, master);
  Wire(targetEx, target);
  // The user presses Terminate while the master's first domain is read.
  masterEx.SetOnLogNextLine([](TObject*, const std::string& t) {
    if (t == "---D_DEC") TerminateFlag = true;
  });
  sorvane.SetDBStructureMaster(&master);
  sorvane.SetDBStructureTarget(&target);
  sorvane.SetExtractorMaster(&masterEx);
  sorvane.SetExtractorTarget(&targetEx);
  bool compared = false;
  sorvane.OnBeforeCompare = [&](TObject*) { compared = true; };

  EXPECT_FALSE(sorvane.ExtractAndCompareDatabases());
  EXPECT_FALSE(compared);
  EXPECT_TRUE(masterEx.Terminated());
  EXPECT_EQ(master.Objs()->Dmn.Count(), 1);
  EXPECT_EQ(target.Objs()->Dmn.Count(), 6);
  EXPECT_EQ(exec.StatementsCount(), 0);
  EXPECT_FALSE(conn.Connected());
  sorvane.SetSQLExec(nullptr);
  TSorvane::SetSQLExecHooks({});
}

}  // namespace
}  // namespace qor
