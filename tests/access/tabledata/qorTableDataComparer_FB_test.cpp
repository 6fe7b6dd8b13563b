// The table-data comparer on a throw-away Firebird 3 server: immediate mode
// with a BLOB column makes the target equal in one run, and an ARRAY column
// is compared by its elements but never written with a wrong value.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "access/tabledata/qorTableDataComparer.h"
#include "app/firebird_server_harness.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RunResult;

namespace {

using FBLines = std::vector<std::string>;

// Compares the table DOCS between two databases on a Firebird server and checks what the comparer
// logs, writes and leaves in the target. SetUp creates both databases and points src (the master)
// and dst (the target) at them. A test then fills them through isql-fb and, for arrays, through
// the client library. Both ways commit before a run, because the comparer reads over connections
// of its own. Rows must exist before PutGrid gives them an array.
class TableDataFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
    for (const char* name : {"src.fdb", "dst.fdb"}) {
      const RunResult r = server.CreateDatabase(server.DatabasePath(name));
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    }
    Configure(src, "src.fdb");
    Configure(dst, "dst.fdb");
  }
  // Runs even when SetUp or a test stopped at a failed ASSERT, so a connection left open is closed
  // while the server is still there.
  void TearDown() override {
    src.SetConnected(false);
    dst.SetConnected(false);
  }
  // Only fills in the options. Rows opens its connection itself, and a comparison leaves the
  // opening to the comparer.
  void Configure(TQORConnection& aConn, const std::string& aName) {
    aConn.SetDatabaseType(TDatabaseType::dbInterBase);
    aConn.SetConnectionType(TconnectionType::cnFIB);
    TConnectionOptions& o = aConn.ConnectionOptions();
    o.HostName = "localhost";
    o.Port = server.Port();
    o.Protocol = TQORProtocol::ptTCP;
    o.DatabaseName = server.DatabasePath(aName);
    o.UserName = "SYSDBA";
    o.Password = server.Password();
  }
  void Isql(const std::string& aName, const std::string& aSQL) {
    const std::string script = server.DatabasePath(aName) + ".sql";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before isql-fb reads it.
    std::ofstream(script) << "CONNECT '" << server.Remote(server.DatabasePath(aName)) << "' USER 'SYSDBA' PASSWORD '"
                          << server.Password() << "';\n"
                          << aSQL << "\nCOMMIT;\n";
    const RunResult r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", script}, "/tmp");
    // With -bail the first refused statement ends isql-fb with a non-zero code. A failed ASSERT
    // returns from this helper only, not from the test that called it.
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  // Gives each row as ID|BODY|TITLE, joined by commas, with "-" for a NULL body. BODY is read as
  // bytes so that a zero byte inside it is kept.
  std::string Rows(TQORConnection& aConn) {
    aConn.SetConnected(true);
    std::unique_ptr<TQORQuery> q = aConn.CreateQuery();
    q->SetSQL("SELECT ID, BODY, TITLE FROM DOCS ORDER BY ID");
    q->Open();
    std::string r;
    for (; !q->Eof(); q->Next()) {
      r += (r.empty() ? "" : ",") + q->Fields()[0].AsString() + "|" +
           (q->Fields()[1].IsNull() ? std::string("-") : q->Fields()[1].AsBytes()) + "|" + q->Fields()[2].AsString();
    }
    q->Close();
    // The query is released before the connection it was made from is closed.
    q.reset();
    aConn.SetConnected(false);
    return r;
  }

  // Gives a row's INTEGER ARRAY column its elements: no SQL statement can
  // write an array, only the client library's slice call.
  void PutGrid(const std::string& aName, int aId, std::vector<ISC_LONG> aElements) {
    void* lib = ::dlopen("libfbclient.so.2", RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    // EXPECT and not ASSERT, since a lambda that returns a value cannot use ASSERT; a missing
    // symbol is reported by its name.
    const auto fn = [&](const char* aSym) {
      void* f = ::dlsym(lib, aSym);
      EXPECT_NE(f, nullptr) << aSym;
      return f;
    };
    using Attach = ISC_STATUS (*)(ISC_STATUS*, short, const char*, isc_db_handle*, short, const char*);
    using Start = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, short, isc_db_handle*, short, const char*);
    using Bounds = ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, const char*, const char*,
                                  ISC_ARRAY_DESC*);
    using Put = ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, ISC_QUAD*, const ISC_ARRAY_DESC*, void*,
                               ISC_LONG*);
    using Immediate = ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, unsigned short, const char*,
                                     unsigned short, const XSQLDA*);
    using Finish = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
    using Detach = ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*);
    // The parameter block is a version byte followed by items of tag, one length byte and value; 6
    // is the length of SYSDBA.
    std::string dpb{static_cast<char>(isc_dpb_version1), static_cast<char>(isc_dpb_user_name), 6};
    dpb += "SYSDBA";
    dpb += static_cast<char>(isc_dpb_password);
    dpb += static_cast<char>(server.Password().size());
    dpb += server.Password();
    const std::string path = server.Remote(server.DatabasePath(aName));
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // The length 0 tells the library that the path ends at its zero byte. This and the calls below
    // return 0 on success.
    ASSERT_EQ(reinterpret_cast<Attach>(fn("isc_attach_database"))(st, 0, path.c_str(), &db,
                                                                   static_cast<short>(dpb.size()), dpb.data()),
              0);
    ASSERT_EQ(reinterpret_cast<Start>(fn("isc_start_transaction"))(st, &tr, 1, &db, 0, nullptr), 0);
    ISC_ARRAY_DESC desc{};
    // Fills desc with the column's element type and bounds. The names are in upper case because
    // the table was created with unquoted names.
    ASSERT_EQ(reinterpret_cast<Bounds>(fn("isc_array_lookup_bounds"))(st, &db, &tr, "DOCS", "GRID", &desc), 0);
    // A zero id asks for a new array; the put call stores the new array's id here.
    ISC_QUAD id{};
    // Counted in bytes, not elements: three elements of 4 bytes give 12.
    ISC_LONG length = static_cast<ISC_LONG>(aElements.size() * sizeof(ISC_LONG));
    ASSERT_EQ(reinterpret_cast<Put>(fn("isc_array_put_slice"))(st, &db, &tr, &id, &desc, aElements.data(), &length),
              0);
    // An XSQLDA ends in a variable number of entries, so its size is computed for one parameter.
    // The vector starts zeroed, which leaves the fields not set below at null or 0.
    std::vector<char> area(XSQLDA_LENGTH(1));
    auto* in = reinterpret_cast<XSQLDA*>(area.data());
    in->version = SQLDA_VERSION1;
    in->sqln = in->sqld = 1;
    // The parameter carries the array's 8-byte id, not its elements.
    in->sqlvar[0].sqltype = SQL_ARRAY;
    in->sqlvar[0].sqllen = sizeof id;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
    const std::string sql = "UPDATE DOCS SET GRID = ? WHERE ID = " + std::to_string(aId);
    // Until this stores the id in GRID, the new array belongs to no row, so it has to happen in
    // the same transaction. The 0 again means text ending at a zero byte, and 3 is the SQL
    // dialect.
    ASSERT_EQ(reinterpret_cast<Immediate>(fn("isc_dsql_execute_immediate"))(st, &db, &tr, 0, sql.c_str(), 3, in), 0);
    ASSERT_EQ(reinterpret_cast<Finish>(fn("isc_commit_transaction"))(st, &tr), 0);
    reinterpret_cast<Detach>(fn("isc_detach_database"))(st, &db);
  }

  // Declared first and so destroyed last, after both connections.
  testutil::FirebirdServer server;
  TQORConnection src, dst;
};

// GRID holds three elements, the number each PutGrid call passes. The COMMIT puts the table in
// place before the first INSERT.
const char* const kDocs = "CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE 0, TITLE VARCHAR(20),"
                          " GRID INTEGER[3]);\nCOMMIT;\n";

TEST_F(TableDataFirebird, ImmediateModeWithABlobColumnMakesTheTablesEqualInOneRun) {
  Isql("src.fdb", std::string(kDocs) +
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (1, x'61620063', 'one');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (2, NULL, 'two');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (3, 'xyz', 'three');\n");
  // Against the master, rows 1 and 2 differ in BODY alone, row 3 is missing and row 4 is surplus:
  // two updates, one insert, one delete.
  Isql("dst.fdb", std::string(kDocs) +
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (1, 'old', 'one');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (2, 'gone', 'two');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (4, 'q', 'four');\n");
  const auto compare = [&](FBLines& aLog, FBLines& aErrors) {
    // A new comparer for each run, so the second result rests on the tables and not on remembered
    // state.
    TTableDataComparer cmp;
    cmp.SetQORConnectionMaster(&src);
    cmp.SetQORConnectionTarget(&dst);
    cmp.SetTableNameMaster("docs");
    cmp.SetTableNameTarget("docs");
    cmp.CustomKeyFields = {"ID"};
    cmp.SetUpdateImmediately(true);
    cmp.OnLogNextLine = [&](TObject*, const std::string& l) { aLog.push_back(l); };
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { aErrors.push_back(e); };
    EXPECT_TRUE(cmp.CompareData());
  };
  FBLines log, errors;
  compare(log, errors);
  EXPECT_EQ(errors, FBLines{});
  // the ARRAY column is named once per side and written by no statement
  const std::string warning =
      "Warning: ARRAY columns are compared by their elements and never written. Table: DOCS Columns: GRID";
  EXPECT_EQ(std::count(log.begin(), log.end(), warning), 2) << JoinLines(log);
  // The total includes the deleted row: 0 + 1 + 2 + 1 = 4. The second run finds only the three
  // that remain.
  EXPECT_NE(std::find(log.begin(), log.end(), "Equal: 0, Inserted: 1, Updated: 2, Deleted: 1, All: 4."), log.end())
      << JoinLines(log);
  // The length is given because the text holds a zero byte; without it the string would end after
  // "1|ab".
  EXPECT_EQ(Rows(dst), std::string("1|ab\0c|one,2|-|two,3|xyz|three", 30));

  FBLines log2, errors2;
  compare(log2, errors2);
  EXPECT_EQ(errors2, FBLines{});
  EXPECT_NE(std::find(log2.begin(), log2.end(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3."),
            log2.end())
      << JoinLines(log2);
}

// ARRAY values compare by their elements: a row whose array alone differs
// is named in a warning and gets no statement; every other column of a row
// is written as usual, the array never. The server refuses an array key.
TEST_F(TableDataFirebird, ArrayColumnsAreComparedByTheirElementsAndNeverWritten) {
  Isql("src.fdb", std::string(kDocs) +
                      "INSERT INTO DOCS (ID, TITLE) VALUES (1, 'one');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (2, 'two');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (3, 'three');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (4, 'four');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (5, 'five');\n");
  Isql("dst.fdb", std::string(kDocs) +
                      "INSERT INTO DOCS (ID, TITLE) VALUES (1, 'one');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (2, 'two');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (3, 'THREE');\n"
                      "INSERT INTO DOCS (ID, TITLE) VALUES (5, 'five');\n");
  // Row 1 gets equal arrays on both sides, row 2 differs in its last element (-3 against 3), row 3
  // differs only in TITLE, and row 4 exists only in the master.
  for (int id : {1, 2, 3, 4}) PutGrid("src.fdb", id, {id, 20, -3});
  PutGrid("dst.fdb", 1, {1, 20, -3});
  PutGrid("dst.fdb", 2, {2, 20, 3});
  PutGrid("dst.fdb", 3, {3, 20, -3});
  // row 5: no array on either side

  const auto run = [&](const FBLines& aKeys, FBLines& aStatements, FBLines& aLog, FBLines& aErrors, bool aRuns) {
    TTableDataComparer cmp;
    cmp.SetQORConnectionMaster(&src);
    cmp.SetQORConnectionTarget(&dst);
    cmp.SetTableNameMaster("DOCS");
    cmp.SetTableNameTarget("DOCS");
    cmp.CustomKeyFields = aKeys;
    cmp.CustomDataFields = {"ID", "TITLE", "GRID"};
    // Five master rows in batches of two make the run cross batch borders.
    cmp.FetchBatchRows = 2;
    cmp.SetScriptFileName(server.DatabasePath("data.sql"));
    cmp.OnAddResultSQL = [&](TObject*, bool&, const std::string& aSQL, TStatType aType, const std::string&, TDbObject,
                             TDbOperation) {
      // Other kinds of statement reach this handler too; only those that change rows are kept.
      if (aType == TStatType::stInsert || aType == TStatType::stUpdate || aType == TStatType::stDelete)
        aStatements.push_back(aSQL);
    };
    cmp.OnLogNextLine = [&](TObject*, const std::string& l) {
      if (StartsText("Warning: ", l) || StartsText("Equal: ", l)) aLog.push_back(l);
    };
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { aErrors.push_back(e); };
    EXPECT_EQ(cmp.CompareData(), aRuns);
  };
  FBLines statements, log, errors;
  run({"ID"}, statements, log, errors, true);
  EXPECT_EQ(errors, FBLines{});
  // Row 3 is updated in TITLE alone and row 4 is inserted without GRID, although GRID is among the
  // data fields.
  EXPECT_EQ(statements, (FBLines{"UPDATE DOCS SET \r\nTITLE='three'\r\nWHERE ID = 3",
                               "INSERT INTO DOCS (ID, TITLE)\r\nVALUES(4, 'four')"}));
  // Row 2 is warned about yet counted as equal, with rows 1 and 5, since no statement is made for
  // it. Row 4 is warned about because its array is left out of the INSERT.
  EXPECT_EQ(log, (FBLines{"Warning: The ARRAY column GRID of the row ID = 2 in DOCS differs; its elements are not written.",
                        "Warning: The ARRAY column GRID of the row ID = 4 in DOCS differs; its elements are not written.",
                        "Equal: 3, Inserted: 1, Updated: 1, Deleted: 0, All: 5."}));

  // Removes the first run's script, so that the check at the end can only find a file left by the
  // failing run.
  std::filesystem::remove(server.DatabasePath("data.sql"));
  FBLines keyStatements, keyLog, keyErrors;
  // the run fails before its first statement
  run({"ID", "GRID"}, keyStatements, keyLog, keyErrors, false);
  EXPECT_EQ(keyErrors, FBLines{"Error: Datatype ARRAY is not supported for sorting operation\r\n"
                               "Nothing was written: no script was kept."});
  EXPECT_EQ(keyStatements, FBLines{});
  EXPECT_FALSE(std::filesystem::exists(server.DatabasePath("data.sql")));
}

}  // namespace
