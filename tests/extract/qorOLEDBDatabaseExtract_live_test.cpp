// The OLE DB connection kind and extractor against real sources through
// Debian's ODBC drivers (psqlODBC on a throw-away PostgreSQL 15 cluster,
// MariaDB Connector/ODBC on a throw-away MariaDB server), whose entries the
// program writes into a folder of its own (ODBCSYSINI), and against real
// MS Access files through libmdb.
#include "extract/qorOLEDBDatabaseExtract.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "ProcessTempDir.h"
#include "access/qorPGSQLExec.h"
#include "app/mariadb_harness.h"
#include "app/postgres_harness.h"
#include "extract/qorMSAccessDatabaseExtract.h"
#include "extract/qorPGDatabaseExtract.h"
#include "model/base/qorCodec.h"
#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"

namespace qor {
namespace {

const std::string kDrivers = "/usr/lib/x86_64-linux-gnu/odbc/";

// The driver entries of the program, in a folder of its own: the machine's
// own entries are neither read nor changed. Empty when a driver is missing.
std::string ODBCDriversMissing() {
  static const std::string missing = [] {
    for (const char* f : {"psqlodbca.so", "psqlodbcw.so", "libmaodbc.so", "libsqlite3odbc.so", "libtdsodbc.so"})
      if (!std::filesystem::exists(kDrivers + f))
        return std::string("the ODBC driver ") + f +
               " is not installed (Debian packages odbc-postgresql, odbc-mariadb, libsqliteodbc, tdsodbc)";
    static testutil::TempDir folder("sorvane-odbc");
    std::ofstream(folder.Str() + "/odbcinst.ini")
        << "[PostgreSQL ANSI]\nDriver=" << kDrivers << "psqlodbca.so\n\n"
        << "[PostgreSQL Unicode]\nDriver=" << kDrivers << "psqlodbcw.so\n\n"
        << "[MariaDB]\nDriver=" << kDrivers << "libmaodbc.so\n\n"
        << "[SQLite3]\nDriver=" << kDrivers << "libsqlite3odbc.so\n\n"
        << "[FreeTDS]\nDriver=" << kDrivers << "libtdsodbc.so\n";
    std::ofstream(folder.Str() + "/odbc.ini") << "";
    ::setenv("ODBCSYSINI", folder.Str().c_str(), 1);
    ::setenv("ODBCINI", (folder.Str() + "/odbc.ini").c_str(), 1);
    return std::string();
  }();
  return missing;
}

// A facade of the OLE DB kind over an ODBC connection string, recording
// its log and errors.
struct OLEDBFacade {
  explicit OLEDBFacade(TDatabaseType aType, const std::string& aConnectionString) {
    conn.SetDatabaseType(aType);
    conn.SetConnectionType(DefaultConnectionType(aType));
    conn.ConnectionOptions().ConnectionString = aConnectionString;
    conn.OnLogNextLine = [this](TObject*, const std::string& aText) { log.push_back(aText); };
    conn.OnErrorMessage = [this](TObject*, const std::string& aText) { errors.push_back(aText); };
  }
  std::unique_ptr<TQORQuery> Sql(const std::string& aText) {
    std::unique_ptr<TQORQuery> q = conn.CreateQuery();
    q->SetSQL(aText);
    return q;
  }
  std::string Value(const std::string& aText) {
    std::unique_ptr<TQORQuery> q = Sql(aText);
    q->Open();
    return q->Eof() ? std::string("<no row>") : q->Fields()[0].AsString();
  }
  TQORConnection conn;
  std::vector<std::string> log, errors;
};

template <class T>
T* Find(TCustomObjs::TObjList& aList, const std::string& aName) {
  for (const auto& e : aList)
    if (e.Obj->ObjName() == aName || e.Obj->SysName() == aName) return dynamic_cast<T*>(e.Obj.get());
  return nullptr;
}

// The statements of an update script, without blank lines and comments.
std::string Statements(const std::vector<std::string>& aScript) {
  std::string s;
  for (const std::string& line : aScript)
    if (!Trim(line).empty() && Trim(line).rfind("--", 0) != 0 && Trim(line).rfind("/*", 0) != 0) s += line + "\n";
  return s;
}

// What a run of the extractor leaves: the model, the log and the errors.
struct OLEDBRun {
  TDBStructure structure;
  std::vector<std::string> log, errors;
  bool ok = false;
  void Run(TOLEDBExtract& aEx, TQORCustomConnection& aConn) {
    structure.SetDatabaseType(TDatabaseType::dbCustomOLEDB);
    aEx.SetQORConnection(&aConn);
    aEx.SetDBStructure(&structure);
    aEx.SetOnErrorMessage([this](TObject*, const std::string& t) { errors.push_back(t); });
    aEx.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    ok = aEx.ExtractDatabase();
  }
  TCustomObjs& Model() { return *structure.Objs(); }
};

// Tables with the common types, keys, a unique and a plain index, a view.
// The keys are named: a name the server makes up (customer_pkey) is a
// system name to the native reader, which an OLE DB catalog cannot tell.
const char* const kOLEDBShop = R"(CREATE TABLE customer (
  id integer NOT NULL,
  name character varying(40) NOT NULL,
  code character(5),
  credit numeric(10,2),
  born date,
  seen timestamp without time zone,
  CONSTRAINT pk_customer PRIMARY KEY (id)
);
CREATE UNIQUE INDEX ux_customer_code ON customer (code);
CREATE INDEX ix_customer_name ON customer (name, born);
CREATE TABLE orders (
  n smallint NOT NULL,
  customer_id integer,
  weight real,
  g bigint,
  paid boolean,
  CONSTRAINT pk_orders PRIMARY KEY (n),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id),
  CONSTRAINT ck_orders_weight CHECK (weight >= 0)
);
CREATE SEQUENCE order_numbers;
CREATE VIEW big_customers AS SELECT id, name FROM customer WHERE credit > 100;
CREATE TABLE item (id integer PRIMARY KEY, label varchar(20));
)";

class OLEDBOnPostgres : public testutil::PostgresHarness {
 protected:
  OLEDBOnPostgres() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (const std::string missing = ODBCDriversMissing(); !missing.empty()) SORVANE_ENGINE_MISSING(missing);
    ASSERT_EQ(CreateDb("shop").ExitCode, 0);
    WriteFile("shop.sql", kOLEDBShop);
    const testutil::RunResult r = Psql("shop", "shop.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  std::string ODBC(const std::string& aDriver = "PostgreSQL ANSI") const {
    return "Driver={" + aDriver + "};Server=127.0.0.1;Port=" + std::to_string(port) +
           ";Database=shop;UID=postgres;PWD={pw;x}}y};BoolsAsChar=0";
  }

  // What a comparison of the source (master) with the same database read
  // through the native kind (target) gave.
  struct TNativeComparison {
    TDBStructure odbcModel;
    std::vector<std::string> update, shown, log;
  };
  // Compares aSource, read through ODBC, with the shop database read
  // natively; aKinds null compares every kind.
  bool CompareWithNative(OLEDBFacade& aSource, const TCmpObjSetType* aKinds, TNativeComparison& aOut) const {
    TQORConnection native;
    native.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    native.SetConnectionType(TconnectionType::cnZEOS);
    native.ConnectionOptions().HostName = "127.0.0.1";
    native.ConnectionOptions().Port = port;
    native.ConnectionOptions().DatabaseName = "shop";
    native.ConnectionOptions().UserName = "postgres";
    auto shown = [&aOut](TObject*, const std::string& t) { aOut.shown.push_back(t); };
    TPGDBExtract nativeEx;
    TDBStructure nativeModel;
    nativeModel.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    nativeModel.Objs()->PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
    nativeEx.SetQORConnection(&native);
    nativeEx.SetDBStructure(&nativeModel);
    nativeEx.SetOnErrorMessage(shown);
    TOLEDBExtract odbcEx;
    aOut.odbcModel.SetDatabaseType(TDatabaseType::dbCustomOLEDB);
    odbcEx.SetQORConnection(&aSource.conn);
    odbcEx.SetDBStructure(&aOut.odbcModel);
    odbcEx.SetOnErrorMessage(shown);
    TSorvane sorvane;
    TPGSQLExec exec;
    sorvane.SetSQLExec(&exec);
    sorvane.OnErrorMessage = shown;
    sorvane.OnLogNextLine = [&aOut](TObject*, const std::string& t) { aOut.log.push_back(t); };
    if (aKinds) sorvane.SetCompareObjects(*aKinds);
    sorvane.SetDBStructureMaster(&aOut.odbcModel);
    sorvane.SetDBStructureTarget(&nativeModel);
    sorvane.SetExtractorMaster(&odbcEx);
    sorvane.SetExtractorTarget(&nativeEx);
    const bool compared = sorvane.ExtractAndCompareDatabases();
    exec.GetScript(aOut.update, false);
    sorvane.SetSQLExec(nullptr);
    return compared;
  }
};

TEST_F(OLEDBOnPostgres, ACustomAliasConnectsRunsParametersAndRollsBackAFailedTransaction) {
  OLEDBFacade f(TDatabaseType::dbCustomOLEDB, ODBC());
  f.conn.SetConnected(true);
  ASSERT_TRUE(f.conn.Connected()) << JoinLines(f.errors);
  // The log has the connection string, its password hidden.
  ASSERT_FALSE(f.log.empty());
  for (const std::string& line : f.log) EXPECT_EQ(line.find("pw;x"), std::string::npos) << line;
  EXPECT_NE(JoinLines(f.log).find("PWD=*******"), std::string::npos) << JoinLines(f.log);

  std::unique_ptr<TQORQuery> ins = f.Sql("INSERT INTO customer (id, name, code, credit) VALUES (:ID, :NAME, :CODE, :CREDIT)");
  ASSERT_EQ(ins->Params().Count(), 4);
  ins->ParamByName("ID").SetAsInteger(1);
  ins->ParamByName("NAME").SetAsString("Zoë O'Brien; \"quoted\"");
  ins->ParamByName("CODE").Clear();
  ins->ParamByName("CREDIT").SetAsFloat(150.25);
  ins->ExecSQL();
  std::unique_ptr<TQORQuery> sel = f.Sql("SELECT name, code, credit, id FROM customer WHERE id = :ID");
  sel->ParamByName("ID").SetAsInteger(1);
  sel->Open();
  ASSERT_FALSE(sel->Eof());
  EXPECT_EQ(sel->FieldByName("name").AsString(), "Zoë O'Brien; \"quoted\"");
  EXPECT_TRUE(sel->FieldByName("code").IsNull());
  EXPECT_EQ(sel->FieldByName("credit").AsString(), "150.25");
  EXPECT_EQ(sel->FieldByName("id").AsInteger(), 1);
  sel->Next();
  EXPECT_TRUE(sel->Eof());

  // A statement that fails inside a transaction: the rollback takes back
  // what the transaction did, and the connection is out of it.
  f.conn.StartTransaction();
  EXPECT_TRUE(f.conn.InTransaction());
  std::unique_ptr<TQORQuery> two = f.Sql("INSERT INTO customer (id, name) VALUES (2, 'second')");
  two->ExecSQL();
  std::unique_ptr<TQORQuery> dup = f.Sql("INSERT INTO customer (id, name) VALUES (1, 'duplicate')");
  EXPECT_THROW(dup->ExecSQL(), EDatabaseError);
  f.conn.Rollback();
  EXPECT_FALSE(f.conn.InTransaction());
  EXPECT_EQ(f.Value("SELECT count(*) FROM customer"), "1");
  EXPECT_EQ(f.Value("SELECT name FROM customer WHERE id = 1"), "Zoë O'Brien; \"quoted\"");

  // The driver finds two markers where the text has one parameter: nothing
  // runs, and the row is not written.
  std::unique_ptr<TQORQuery> odd = f.Sql("INSERT INTO customer (id, name) VALUES (?, :NAME)");
  odd->ParamByName("NAME").SetAsString("never");
  try {
    odd->ExecSQL();
    ADD_FAILURE() << "the statement ran";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("fQuery.Parameters.Count <> Params.Count", 0), 0u) << e.what();
  }
  EXPECT_EQ(f.Value("SELECT count(*) FROM customer WHERE name = 'never'"), "0");
  f.conn.SetConnected(false);
  EXPECT_FALSE(f.conn.Connected());
  EXPECT_TRUE(f.errors.empty()) << JoinLines(f.errors);
}

TEST_F(OLEDBOnPostgres, TheExtractorReadsTablesKeysIndexesAndViewsAsTheNativeKindDoes) {
  OLEDBFacade f(TDatabaseType::dbCustomOLEDB, ODBC());
  TOLEDBExtract ex;
  OLEDBRun run;
  run.Run(ex, f.conn);
  ASSERT_TRUE(run.ok) << JoinLines(run.errors);
  EXPECT_TRUE(run.errors.empty()) << JoinLines(run.errors);
  TCustomObjs& m = run.Model();
  EXPECT_EQ(m.DatabaseType(), TDatabaseType::dbCustomOLEDB);
  EXPECT_EQ(m.Tbl.Count(), 3);
  auto* customer = Find<TTblData>(m.Tbl, "customer");
  ASSERT_NE(customer, nullptr);
  std::string columns;
  for (int i = 0; i < customer->Flds.Count(); ++i) {
    const TFldData& c = *customer->Flds.Objects(i);
    columns += c.ObjName() + " " + FieldTypeName(c.FieldType) + " " + std::to_string(int(c.CharLength)) + " " +
               std::to_string(int(c.Precision)) + "," + std::to_string(int(c.Scale)) + (c.Nullable ? "" : " NOT NULL") + "\n";
  }
  EXPECT_EQ(columns,
            "id INTEGER 0 0,0 NOT NULL\n"
            "name VARCHAR 40 0,0 NOT NULL\n"
            "code CHAR 5 0,0\n"
            "credit NUMERIC 0 10,2\n"
            "born DATE 0 0,0\n"
            "seen TIMESTAMP 0 0,0\n");
  auto* pk = Find<TCtrData>(m.Ctr, "pk_customer");
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ctType(), TConstraintType::ctPKey);
  EXPECT_EQ(pk->TblName(), "customer");
  auto* unique = Find<TIdxData>(m.Idx, "ux_customer_code");
  ASSERT_NE(unique, nullptr);
  EXPECT_TRUE(unique->Unique);
  auto* plain = Find<TIdxData>(m.Idx, "ix_customer_name");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->Unique);
  ASSERT_EQ(plain->Flds.Count(), 2);
  EXPECT_EQ(plain->Flds.Names(0), "name");
  EXPECT_EQ(plain->Flds.Names(1), "born");
  EXPECT_EQ(m.Idx.Count(), 2) << "a key's own index is the key";
  EXPECT_NE(Find<TViwData>(m.Viw, "big_customers"), nullptr);
  EXPECT_EQ(Find<TTblData>(m.Tbl, "big_customers"), nullptr);
  {
    // Without tables in the kinds to read: no tables, keys or indexes, the views still.
    TOLEDBExtract viewsOnly;
    viewsOnly.ExtractObjects = TCmpObjSetType{}.Insert(TCmpObjType::coView);
    OLEDBRun views;
    views.Run(viewsOnly, f.conn);
    ASSERT_TRUE(views.ok) << JoinLines(views.errors);
    EXPECT_EQ(views.Model().Tbl.Count(), 0);
    EXPECT_EQ(views.Model().Ctr.Count(), 0);
    EXPECT_EQ(views.Model().Idx.Count(), 0);
    EXPECT_EQ(views.Model().Viw.Count(), 1);
  }

  // Through the native kind the same database compares equal for what both
  // read: tables, columns, keys and indexes; also where the driver shows a
  // Boolean as text (its default) and through its Unicode variant.
  const std::string driverDefault = ODBC().substr(0, ODBC().rfind(";BoolsAsChar=0"));
  for (const std::string& odbc : {ODBC(), driverDefault, ODBC("PostgreSQL Unicode")}) {
    SCOPED_TRACE(odbc);
    OLEDBFacade source(TDatabaseType::dbCustomOLEDB, odbc);
    TCmpObjSetType both;
    for (TCmpObjType k : {TCmpObjType::coTable, TCmpObjType::coIndex, TCmpObjType::coPrimaryKey}) both.Insert(k);
    TNativeComparison c;
    ASSERT_TRUE(CompareWithNative(source, &both, c)) << JoinLines(c.shown);
    EXPECT_TRUE(c.shown.empty()) << JoinLines(c.shown);
    EXPECT_EQ(Statements(c.update), "") << JoinLines(c.update);
    auto* orders = Find<TTblData>(c.odbcModel.Objs()->Tbl, "orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Flds.FindObject("g")->FieldType, TDBFieldType::iftBigInt);
    EXPECT_EQ(orders->Flds.FindObject("paid")->FieldType, TDBFieldType::iftBoolean);
  }

  // Every kind compared: what the source's catalog cannot give (the foreign
  // key, the check, the sequence) is left alone in the target, and a
  // warning says so.
  OLEDBFacade source(TDatabaseType::dbCustomOLEDB, ODBC());
  TNativeComparison c;
  ASSERT_TRUE(CompareWithNative(source, nullptr, c)) << JoinLines(c.shown);
  const std::string statements = Statements(c.update);
  for (const char* kept : {"fk_orders_customer", "ck_orders_weight", "order_numbers"})
    EXPECT_EQ(statements.find(kept), std::string::npos) << kept << "\n" << statements;
  EXPECT_NE(std::find(c.log.begin(), c.log.end(),
                      "The master's OLE DB source gives no foreign keys, unique or check constraints, triggers, "
                      "routines, sequences, domains, grants or descriptions: the target's are left as they are."),
            c.log.end())
      << JoinLines(c.log);
}

// A table whose name is not ASCII ("Umsätze") is read through either
// driver. (The ANSI one needs a UTF-8 locale for the characters, which the
// program sets and psqlODBC's Unicode driver, connected first, sets here;
// the program's own run in the C locale is OLEDBAliases' test.)
TEST_F(OLEDBOnPostgres, ANonASCIITableNameIsReadThroughEitherDriver) {
  WriteFile("umlaut.sql", "CREATE TABLE \"Umsätze\" (id integer PRIMARY KEY, \"Betrag\" numeric(10,2));\n");
  const testutil::RunResult made = Psql("shop", "umlaut.sql");
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  for (const char* driver : {"PostgreSQL Unicode", "PostgreSQL ANSI"}) {
    SCOPED_TRACE(driver);
    OLEDBFacade f(TDatabaseType::dbCustomOLEDB, ODBC(driver));
    TOLEDBExtract ex;
    OLEDBRun run;
    run.Run(ex, f.conn);
    ASSERT_TRUE(run.ok) << JoinLines(run.errors);
    EXPECT_TRUE(run.errors.empty()) << JoinLines(run.errors);
    auto* table = Find<TTblData>(run.Model().Tbl, "Umsätze");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Flds.Count(), 2);
    EXPECT_NE(table->Flds.FindObject("Betrag"), nullptr);
  }
}

TEST_F(OLEDBOnPostgres, ANonODBCConnectionOrNoneIsRefused) {
  TQORConnection zeos;
  zeos.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  zeos.SetConnectionType(TconnectionType::cnZEOS);
  TOLEDBExtract ex;
  OLEDBRun run;
  run.Run(ex, zeos);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.errors, (std::vector<std::string>{"TOLEDBExtract.ExtractDatabase(): Connection.ConnectionType must be: cnADO."}));

  TMSAccessDBExtract access;
  TDBStructure structure;
  std::vector<std::string> errors;
  access.SetDBStructure(&structure);
  access.SetOnErrorMessage([&errors](TObject*, const std::string& t) { errors.push_back(t); });
  EXPECT_FALSE(access.ExtractDatabase());
  EXPECT_EQ(errors, (std::vector<std::string>{"TMSAccessDBExtract.ExtractDatabase(): Connection property not assigned."}));
}

// A connection over a handle the test opened itself: the extractor reads
// through it, and letting go of the handle leaves the connection empty.
TEST_F(OLEDBOnPostgres, AConnectionOverAnOpenHandleIsReadAndReleased) {
  TODBCLink owner;
  owner.Open(ODBC("PostgreSQL Unicode"), 10);
  ASSERT_TRUE(owner.Connected());
  TQORConnectionADO conn;
  conn.SetDatabaseType(TDatabaseType::dbCustomOLEDB);
  conn.SetConnection(owner.Handle());
  EXPECT_TRUE(conn.Connected());
  TOLEDBExtract ex;
  OLEDBRun run;
  run.Run(ex, conn);
  ASSERT_TRUE(run.ok) << JoinLines(run.errors);
  EXPECT_NE(Find<TTblData>(run.Model().Tbl, "orders"), nullptr);
  // The run's closing leaves the owner's connection open.
  EXPECT_TRUE(owner.Connected());
  std::unique_ptr<TQORQuery> q = conn.CreateQuery();
  conn.SetConnected(true);
  q->SetSQL("SELECT count(*) FROM orders");
  q->Open();
  EXPECT_EQ(q->Fields()[0].AsString(), "0");
  q->Close();
  EXPECT_FALSE(conn.InTransaction());
  conn.SetConnection(nullptr);
  EXPECT_EQ(conn.Connection(), nullptr);
  EXPECT_FALSE(conn.Connected());
  EXPECT_THROW(q->Open(), EDatabaseError);
  std::vector<std::string> errors;
  conn.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
  EXPECT_FALSE(conn.CreateDatabase());
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

std::string AccessFile(const std::string& aName) { return std::string(SORVANE_TEST_DATA) + "/access/" + aName; }

// An MS Access facade over a file, as an alias of that type sets it up.
struct AccessSide {
  explicit AccessSide(const std::string& aFile) {
    conn.SetDatabaseType(TDatabaseType::dbMSAccess);
    conn.SetConnectionType(DefaultConnectionType(TDatabaseType::dbMSAccess));
    conn.ConnectionOptions().DatabaseName = aFile;
    structure.SetDatabaseType(TDatabaseType::dbMSAccess);
    ex.SetQORConnection(&conn);
    ex.SetDBStructure(&structure);
    ex.SetOnErrorMessage([this](TObject*, const std::string& t) { errors.push_back(t); });
    ex.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
  }
  TQORConnection conn;
  TMSAccessDBExtract ex;
  TDBStructure structure;
  std::vector<std::string> errors, log;
};

// The columns of a table as "name TYPE length precision,scale" lines.
std::string ColumnLines(const TTblData& aTable) {
  std::string s;
  for (int i = 0; i < aTable.Flds.Count(); ++i) {
    const TFldData& c = *aTable.Flds.Objects(i);
    s += c.ObjName() + " " + FieldTypeName(c.FieldType) + " " + std::to_string(int(c.CharLength)) + " " +
         std::to_string(int(c.Precision)) + "," + std::to_string(int(c.Scale)) + "\n";
  }
  return s;
}

class MSAccessFiles : public testutil::PostgresHarness {
 protected:
  MSAccessFiles() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libmdb.so.3"))
      SORVANE_ENGINE_MISSING("libmdb is not installed (Debian package libmdb3)");
  }
  // The update script of master aMaster against target aTarget, compared
  // as PostgreSQL.
  bool Compare(TCustomExtract& aMaster, TDBStructure& aMasterModel, TCustomExtract& aTarget, TDBStructure& aTargetModel,
               std::vector<std::string>& aScript) {
    TSorvane sorvane;
    TPGSQLExec exec;
    sorvane.SetSQLExec(&exec);
    sorvane.OnErrorMessage = [this](TObject*, const std::string& t) { shown.push_back(t); };
    sorvane.SetDBStructureMaster(&aMasterModel);
    sorvane.SetDBStructureTarget(&aTargetModel);
    sorvane.SetExtractorMaster(&aMaster);
    sorvane.SetExtractorTarget(&aTarget);
    const bool ok = sorvane.ExtractAndCompareDatabases();
    exec.GetScript(aScript, false);
    sorvane.SetSQLExec(nullptr);
    return ok;
  }
  std::vector<std::string> shown;
};

TEST_F(MSAccessFiles, NorthwindIsReadWithItsTablesColumnsKeysAndIndexes) {
  AccessSide side(AccessFile("nwind.mdb"));
  ASSERT_TRUE(side.ex.ExtractDatabase()) << JoinLines(side.errors);
  EXPECT_TRUE(side.errors.empty()) << JoinLines(side.errors);
  TCustomObjs& m = *side.structure.Objs();
  EXPECT_EQ(m.DatabaseType(), TDatabaseType::dbCustomOLEDB);
  std::vector<std::string> tables;
  for (const auto& e : m.Tbl) tables.push_back(e.Obj->ObjName());
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"Categories", "Customers", "Employees", "Order Details", "Orders",
                                              "Products", "Shippers", "Suppliers", "Umsätze"}));
  auto* details = Find<TTblData>(m.Tbl, "Order Details");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(ColumnLines(*details),
            "OrderID INTEGER 0 0,0\n"
            "ProductID INTEGER 0 0,0\n"
            "UnitPrice MONEY 0 0,0\n"
            "Quantity SMALLINT 0 0,0\n"
            "Discount REAL 0 0,0\n");
  auto* categories = Find<TTblData>(m.Tbl, "Categories");
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(ColumnLines(*categories),
            "CategoryID INTEGER 0 0,0\n"
            "CategoryName NVARCHAR 15 0,0\n"
            "Description NVARCHAR 0 0,0\n"
            "Picture VARBINARY 0 0,0\n");
  auto* products = Find<TTblData>(m.Tbl, "Products");
  ASSERT_NE(products, nullptr);
  EXPECT_EQ(products->Flds.FindObject("Discontinued")->FieldType, TDBFieldType::iftBoolean);
  auto* employees = Find<TTblData>(m.Tbl, "Employees");
  ASSERT_NE(employees, nullptr);
  EXPECT_EQ(employees->Flds.FindObject("BirthDate")->FieldType, TDBFieldType::iftDate);

  // Every key carries Access's default name: unnamed, PrimaryKey its system name.
  std::string keys;
  for (const auto& e : m.Ctr) {
    auto* c = dynamic_cast<TCtrData*>(e.Obj.get());
    EXPECT_EQ(c->ctType(), TConstraintType::ctPKey);
    EXPECT_EQ(c->ObjName(), "");
    EXPECT_EQ(c->SysName(), "PrimaryKey");
    if (c->TblName() == "Order Details") keys = c->Flds.Names(0) + "," + c->Flds.Names(1);
  }
  EXPECT_EQ(m.Ctr.Count(), 9);
  EXPECT_EQ(keys, "OrderID,ProductID");
  // A unique index stays an index; the relationships' own indexes are not read.
  auto* unique = Find<TIdxData>(m.Idx, "CategoryName");
  ASSERT_NE(unique, nullptr);
  EXPECT_TRUE(unique->Unique);
  EXPECT_EQ(unique->TblName, "Categories");
  auto* city = Find<TIdxData>(m.Idx, "City");
  ASSERT_NE(city, nullptr);
  EXPECT_FALSE(city->Unique);
  // An index name is the table's own: PostalCode of each of three tables.
  std::vector<std::string> postal;
  for (const auto& e : m.Idx)
    if (e.Obj->ObjName() == "PostalCode") postal.push_back(ObjAs<TIdxData>(e.Obj.get())->TblName);
  std::sort(postal.begin(), postal.end());
  EXPECT_EQ(postal, (std::vector<std::string>{"Customers", "Employees", "Suppliers"}));
  EXPECT_EQ(m.Idx.Count(), 24);
  EXPECT_EQ(m.Ref.Count(), 0);

  // The saved select queries are the file's views, with their text; the
  // queries Access keeps for its forms and reports (~sq_...) and the
  // action queries are not.
  std::vector<std::string> views;
  for (const auto& e : m.Viw) views.push_back(e.Obj->ObjName());
  std::sort(views.begin(), views.end());
  EXPECT_EQ(views.size(), 20u) << JoinLines(views);
  EXPECT_TRUE(std::none_of(views.begin(), views.end(), [](const std::string& v) { return v[0] == '~'; }));
  auto* current = Find<TViwData>(m.Viw, "Current Product List");
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->Body(),
            "SELECT [Product List].ProductID, [Product List].ProductName FROM [Products] AS [Product List] "
            "WHERE ((([Product List].Discontinued)=No)) ORDER BY [Product List].ProductName");
  auto* byYear = Find<TViwData>(m.Viw, "Sales by Year");
  ASSERT_NE(byYear, nullptr);
  EXPECT_EQ(byYear->Body(),
            "SELECT DISTINCTROW Orders.ShippedDate, Orders.OrderID, [Order Subtotals].Subtotal, "
            "Format([ShippedDate],\"yyyy\") AS [Year] FROM [Orders] INNER JOIN [Order Subtotals] ON "
            "Orders.OrderID = [Order Subtotals].OrderID WHERE (((Orders.ShippedDate) Is Not Null And "
            "(Orders.ShippedDate) Between [Forms]![Sales by Year Dialog]![BeginningDate] And "
            "[Forms]![Sales by Year Dialog]![EndingDate]))");
}

TEST_F(MSAccessFiles, NorthwindComparedWithItselfHasNoDifference) {
  AccessSide master(AccessFile("nwind.mdb")), target(AccessFile("nwind.mdb"));
  std::vector<std::string> update;
  ASSERT_TRUE(Compare(master.ex, master.structure, target.ex, target.structure, update)) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  EXPECT_EQ(Statements(update), "") << JoinLines(update);
}

// Against an empty PostgreSQL database the update script builds the file's
// tables there; psql applies it, and the file then compares equal to it.
TEST_F(MSAccessFiles, NorthwindConvertedIntoAnEmptyPostgreSQLDatabaseComparesEqualAfterwards) {
  ASSERT_EQ(CreateDb("northwind").ExitCode, 0);
  auto pgSide = [this](TQORConnection& aConn, TPGDBExtract& aEx, TDBStructure& aModel) {
    aConn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    aConn.SetConnectionType(TconnectionType::cnZEOS);
    aConn.ConnectionOptions().HostName = "127.0.0.1";
    aConn.ConnectionOptions().Port = port;
    aConn.ConnectionOptions().DatabaseName = "northwind";
    aConn.ConnectionOptions().UserName = "postgres";
    aModel.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    aModel.Objs()->PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
    aEx.SetQORConnection(&aConn);
    aEx.SetDBStructure(&aModel);
    aEx.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
  };
  std::vector<std::string> update;
  {
    AccessSide master(AccessFile("nwind.mdb"));
    TQORConnection conn;
    TPGDBExtract ex;
    TDBStructure model;
    pgSide(conn, ex, model);
    ASSERT_TRUE(Compare(master.ex, master.structure, ex, model, update)) << JoinLines(shown);
  }
  const std::string script = JoinLines(update);
  EXPECT_NE(script.find("CREATE TABLE public.\"Umsätze\""), std::string::npos) << script;
  EXPECT_NE(script.find("CREATE TABLE public.\"Order Details\""), std::string::npos) << script;
  WriteFile("update.sql", script);
  const testutil::RunResult r = Psql("northwind", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;

  AccessSide master(AccessFile("nwind.mdb"));
  TQORConnection conn;
  TPGDBExtract ex;
  TDBStructure model;
  pgSide(conn, ex, model);
  std::vector<std::string> second;
  ASSERT_TRUE(Compare(master.ex, master.structure, ex, model, second)) << JoinLines(shown);
  EXPECT_EQ(model.Objs()->Tbl.Count(), 9);
  EXPECT_EQ(Statements(second), "") << JoinLines(second);
}

TEST_F(MSAccessFiles, AnAccess2007FileIsReadToo) {
  AccessSide side(AccessFile("ASampleDatabase.accdb"));
  ASSERT_TRUE(side.ex.ExtractDatabase()) << JoinLines(side.errors);
  TCustomObjs& m = *side.structure.Objs();
  ASSERT_EQ(m.Tbl.Count(), 1);
  auto* assets = Find<TTblData>(m.Tbl, "Asset Items");
  ASSERT_NE(assets, nullptr);
  EXPECT_EQ(ColumnLines(*assets),
            "Asset No NVARCHAR 5 0,0\n"
            "Asset Category NVARCHAR 20 0,0\n"
            "Make NVARCHAR 25 0,0\n"
            "Model NVARCHAR 25 0,0\n"
            "Description NVARCHAR 40 0,0\n"
            "Owner NVARCHAR 20 0,0\n"
            "Serial No NVARCHAR 15 0,0\n"
            "Acquired DATE 0 0,0\n"
            "Cost MONEY 0 0,0\n"
            "Warranty INTEGER 0 0,0\n"
            "Tax Scale NVARCHAR 1 0,0\n"
            "Supplier No NVARCHAR 5 0,0\n"
            "Comments NVARCHAR 0 0,0\n");
  ASSERT_EQ(m.Ctr.Count(), 1);
  EXPECT_EQ(m.Ctr.begin()->Obj->Def(), "ALTER TABLE Asset Items ADD PRIMARY KEY (Asset No)");
  // Its saved select queries are views as in an .mdb, though its query rows
  // carry no query type: the object's flags say "select".
  std::vector<std::string> views;
  for (const auto& e : m.Viw) views.push_back(e.Obj->ObjName() + ": " + ObjAs<TViwData>(e.Obj.get())->Body());
  std::sort(views.begin(), views.end());
  EXPECT_EQ(views, (std::vector<std::string>{
                       "qryComputerHardwareInOwnerOrder: SELECT [Asset Items].[Asset No], [Asset Items].[Owner], "
                       "[Asset Items].[Asset Category], [Asset Items].[Make], [Asset Items].[Model], "
                       "[Asset Items].[Cost] FROM [Asset Items] WHERE ((([Asset Items].[Asset Category])=\"Computer "
                       "Hardware\")) ORDER BY [Asset Items].[Owner]",
                       "qryCostsSummedByOwner: SELECT [Asset Items].[Owner], [Asset Items].[Asset Category], "
                       "Sum([Asset Items].[Cost]) AS [SumOfCost] FROM [Asset Items] GROUP BY [Asset Items].[Owner], "
                       "[Asset Items].[Asset Category]",
                       "qryGSTCalculations: SELECT [Asset Items].[Asset No], [Asset Items].Make, [Asset Items].Model, "
                       "[Asset Items].Acquired, [Asset Items].Cost, [Cost]/1.22 AS [Ex Tax], "
                       "[Cost]-([Cost]/1.22) AS [GST] FROM [Asset Items]"}))
      << JoinLines(views);
  EXPECT_TRUE(side.errors.empty()) << JoinLines(side.errors);
}

TEST_F(MSAccessFiles, AMissingFileIsTheRunsOneError) {
  AccessSide side(dir + "/no-such.mdb");
  EXPECT_FALSE(side.ex.ExtractDatabase());
  ASSERT_EQ(side.errors.size(), 1u) << JoinLines(side.errors);
  EXPECT_NE(side.errors[0].find("no-such.mdb"), std::string::npos) << side.errors[0];
}

// A damaged copy of a file is refused with an error that names it, never
// read as a smaller or other whole: each case flips bytes of a copy where
// the catalog or a table's definition keeps what the reader relies on. The
// original reads as before. (DateTestDatabase.mdb: Jet 4, pages of 4096
// bytes; its catalog rows on page 17, the table DateTest defined on page 18.)
TEST_F(MSAccessFiles, ADamagedFileIsRefusedAndNamed) {
  AccessSide original(AccessFile("DateTestDatabase.mdb"));
  ASSERT_TRUE(original.ex.ExtractDatabase()) << JoinLines(original.errors);
  auto* table = Find<TTblData>(original.structure.Objs()->Tbl, "DateTest");
  ASSERT_NE(table, nullptr);
  const std::string columns = ColumnLines(*table);
  EXPECT_EQ(columns.substr(0, columns.find('\n')), "IDCol INTEGER 0 0,0");

  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(AccessFile("DateTestDatabase.mdb"), bytes));
  constexpr std::size_t kCatalog = 17 * 4096, kDefinition = 18 * 4096;
  const std::size_t name = bytes.find(std::string("D\0a\0t\0e\0T\0i\0m\0e\0C\0o\0l\0", 22), kDefinition);
  ASSERT_LT(name, kDefinition + 4096);
  const struct {
    const char* What;
    std::size_t At;
    unsigned char Flip;
  } cases[] = {
      // the column name as the issue saw it: D恡teTimeCol
      {"a name's character", name + 3, 0x60},
      {"a name's letter case", name, 0x20},
      {"a name's length", name - 2, 0x10},
      {"the catalog page's owner", kCatalog + 4, 0x20},
      {"the catalog page's type", kCatalog, 0x20},
      {"the definition page's type", kDefinition, 0x20},
      {"the number of columns", kDefinition + 46, 0x20},
      {"the number of physical indexes", kDefinition + 51, 0x20},
      {"a column's type", kDefinition + 63, 0x20},
      {"a column's number", kDefinition + 68, 0x20},
      {"a column's size", kDefinition + 86, 0x20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string copy = dir + "/damaged.mdb";
    std::string damaged = bytes;
    damaged[c.At] = static_cast<char>(damaged[c.At] ^ c.Flip);
    ASSERT_TRUE(WriteFileAtomic(copy, damaged));
    AccessSide side(copy);
    EXPECT_FALSE(side.ex.ExtractDatabase());
    ASSERT_FALSE(side.errors.empty());
    EXPECT_NE(side.errors[0].find("The MS Access file \"" + copy + "\" is damaged: "), std::string::npos)
        << side.errors[0];
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

class OLEDBOnMariaDB : public testutil::MariaDBTcpSuite {
 protected:
  void SetUp() override {
    MariaDBTcpSuite::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (const std::string missing = ODBCDriversMissing(); !missing.empty()) SORVANE_ENGINE_MISSING(missing);
  }
  std::string ODBC(const std::string& aDatabase) const {
    return "Driver={MariaDB};Server=127.0.0.1;Port=" + std::to_string(server->Port()) + ";Database=" + aDatabase +
           ";UID=root";
  }
  testutil::TempDir tmp{"sorvane-oledb-my"};
};

TEST_F(OLEDBOnMariaDB, ACustomAliasRunsParametersRollsBackAndIsRead) {
  const std::string db = BuildDatabase(tmp.Str(), "shop",
                                       "CREATE TABLE customer (id INT NOT NULL, name VARCHAR(40) NOT NULL, code CHAR(5),"
                                       " credit DECIMAL(10,2), born DATE, PRIMARY KEY (id)) ENGINE=InnoDB;\n"
                                       "CREATE UNIQUE INDEX ux_code ON customer (code);\n"
                                       "CREATE INDEX ix_name ON customer (name, born);\n"
                                       "CREATE VIEW rich AS SELECT id FROM customer WHERE credit > 100;\n");
  OLEDBFacade f(TDatabaseType::dbCustomOLEDB, ODBC(db));
  f.conn.SetConnected(true);
  ASSERT_TRUE(f.conn.Connected()) << JoinLines(f.errors);
  std::unique_ptr<TQORQuery> ins = f.Sql("INSERT INTO customer (id, name, credit) VALUES (:ID, :NAME, :CREDIT)");
  ins->ParamByName("ID").SetAsInteger(7);
  ins->ParamByName("NAME").SetAsString("Grüße; {x}");
  ins->ParamByName("CREDIT").SetAsString("12.50");
  ins->ExecSQL();
  std::unique_ptr<TQORQuery> sel = f.Sql("SELECT name, credit FROM customer WHERE id = :ID");
  sel->ParamByName("ID").SetAsInteger(7);
  sel->Open();
  ASSERT_FALSE(sel->Eof());
  EXPECT_EQ(sel->FieldByName("name").AsString(), "Grüße; {x}");
  EXPECT_EQ(sel->FieldByName("credit").AsString(), "12.50");

  f.conn.StartTransaction();
  f.Sql("INSERT INTO customer (id, name) VALUES (8, 'eight')")->ExecSQL();
  EXPECT_THROW(f.Sql("INSERT INTO customer (id, name) VALUES (7, 'again')")->ExecSQL(), EDatabaseError);
  f.conn.Rollback();
  EXPECT_FALSE(f.conn.InTransaction());
  EXPECT_EQ(f.Value("SELECT count(*) FROM customer"), "1");

  TOLEDBExtract ex;
  OLEDBRun run;
  run.Run(ex, f.conn);
  ASSERT_TRUE(run.ok) << JoinLines(run.errors);
  TCustomObjs& m = run.Model();
  ASSERT_EQ(m.Tbl.Count(), 1);
  auto* customer = Find<TTblData>(m.Tbl, "customer");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->Flds.Count(), 5);
  EXPECT_EQ(customer->Flds.FindObject("id")->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(customer->Flds.FindObject("credit")->FieldType, TDBFieldType::iftNumeric);
  EXPECT_EQ(int(customer->Flds.FindObject("credit")->Precision), 10);
  EXPECT_EQ(int(customer->Flds.FindObject("credit")->Scale), 2);
  EXPECT_EQ(customer->Flds.FindObject("born")->FieldType, TDBFieldType::iftDate);
  EXPECT_EQ(int(customer->Flds.FindObject("name")->CharLength), 40);
  ASSERT_EQ(m.Ctr.Count(), 1);
  EXPECT_EQ(m.Ctr.begin()->Obj->Def(), "ALTER TABLE customer ADD CONSTRAINT PRIMARY PRIMARY KEY (id)");
  auto* unique = Find<TIdxData>(m.Idx, "ux_code");
  ASSERT_NE(unique, nullptr);
  EXPECT_TRUE(unique->Unique);
  auto* plain = Find<TIdxData>(m.Idx, "ix_name");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Flds.Count(), 2);
  EXPECT_EQ(m.Idx.Count(), 2);
  EXPECT_NE(Find<TViwData>(m.Viw, "rich"), nullptr);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Sources without a server: SQLite's driver over a file of the test, and
// FreeTDS reached through MS SQL Server's and Sybase ASE's provider strings
// (no such server runs here: the driver's own refusal shows it was reached).
class OLEDBWithoutServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = ODBCDriversMissing(); !missing.empty()) SORVANE_ENGINE_MISSING(missing);
  }
  testutil::TempDir tmp{"sorvane-oledb-lite"};
};

TEST_F(OLEDBWithoutServer, ASQLiteFileIsWrittenAndReadThroughItsDriver) {
  OLEDBFacade f(TDatabaseType::dbCustomOLEDB, "Driver={SQLite3};Database=" + tmp.Str() + "/shop.db");
  f.conn.SetConnected(true);
  ASSERT_TRUE(f.conn.Connected()) << JoinLines(f.errors);
  f.Sql("CREATE TABLE part (id INTEGER NOT NULL, label VARCHAR(20), weight DOUBLE, big BIGINT,"
        " CONSTRAINT pk_part PRIMARY KEY (id))")
      ->ExecSQL();
  f.Sql("CREATE UNIQUE INDEX ux_part_label ON part (label)")->ExecSQL();
  std::unique_ptr<TQORQuery> ins = f.Sql("INSERT INTO part (id, label, weight) VALUES (:ID, :LABEL, :W)");
  ins->ParamByName("ID").SetAsInteger(3);
  ins->ParamByName("LABEL").SetAsString("bolt");
  ins->ParamByName("W").SetAsFloat(0.5);
  ins->ExecSQL();
  EXPECT_EQ(f.Value("SELECT label FROM part WHERE id = 3"), "bolt");
  TOLEDBExtract ex;
  OLEDBRun run;
  run.Run(ex, f.conn);
  ASSERT_TRUE(run.ok) << JoinLines(run.errors);
  TCustomObjs& m = run.Model();
  ASSERT_EQ(m.Tbl.Count(), 1);
  auto* part = Find<TTblData>(m.Tbl, "part");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Flds.Count(), 4);
  EXPECT_EQ(part->Flds.FindObject("id")->FieldType, TDBFieldType::iftInteger);
  // A 64-bit integer is one of the mapped types.
  EXPECT_EQ(part->Flds.FindObject("big")->FieldType, TDBFieldType::iftBigInt);
  EXPECT_EQ(JoinLines(run.log).find("Unknown datatype"), std::string::npos) << JoinLines(run.log);
  EXPECT_EQ(int(part->Flds.FindObject("label")->CharLength), 20);
  ASSERT_EQ(m.Ctr.Count(), 1);
  EXPECT_EQ(dynamic_cast<TCtrData*>(m.Ctr.begin()->Obj.get())->Flds.Names(0), "id");
  auto* unique = Find<TIdxData>(m.Idx, "ux_part_label");
  ASSERT_NE(unique, nullptr);
  EXPECT_TRUE(unique->Unique);
}

TEST_F(OLEDBWithoutServer, MSSQLAndASEAliasesReachFreeTDSWithoutShowingThePassword) {
  // A short password's letters inside the driver's own words stay as they
  // are: only where the program put the password is it masked.
  for (const std::string password : {"Pa;ss}word", "p"})
  for (TDatabaseType type : {TDatabaseType::dbMSSQL, TDatabaseType::dbSybaseASE}) {
    SCOPED_TRACE(password);
    OLEDBFacade f(type, "");
    TConnectionOptions& o = f.conn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = 1;  // nothing listens there
    o.DatabaseName = "shop";
    o.UserName = "sa";
    o.Password = password;
    f.conn.ConnectTimeout = 2;
    f.conn.SetConnected(true);
    EXPECT_FALSE(f.conn.Connected());
    const std::string errors = JoinLines(f.errors);
    ASSERT_FALSE(errors.empty());
    // The driver was found and tried the server: not the driver manager's
    // refusal of an unknown driver.
    EXPECT_NE(errors.find("[FreeTDS]"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Data source name not found"), std::string::npos) << errors;
    for (const std::string& line : f.log) EXPECT_EQ(line.find("Pa;ss"), std::string::npos) << line;
    EXPECT_EQ(errors.find("Pa;ss"), std::string::npos) << errors;
    if (password == "p") {
      EXPECT_EQ(errors.find("*******"), std::string::npos) << errors;
      EXPECT_NE(errors.find("Adaptive Server"), std::string::npos) << errors;
    }
  }
}

}  // namespace
}  // namespace qor
