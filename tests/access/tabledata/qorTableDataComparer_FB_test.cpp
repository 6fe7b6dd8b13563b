// The table-data comparer on a throw-away Firebird 3 server: immediate mode
// with a BLOB column makes the target equal in one run, and an ARRAY column,
// whose elements are not read, is left out with a warning instead of being
// written with a wrong value.
#include <gtest/gtest.h>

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

using Lines = std::vector<std::string>;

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
  void TearDown() override {
    src.SetConnected(false);
    dst.SetConnected(false);
  }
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
    std::ofstream(script) << "CONNECT '" << server.Remote(server.DatabasePath(aName)) << "' USER 'SYSDBA' PASSWORD '"
                          << server.Password() << "';\n"
                          << aSQL << "\nCOMMIT;\n";
    const RunResult r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", script}, "/tmp");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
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
    q.reset();
    aConn.SetConnected(false);
    return r;
  }

  testutil::FirebirdServer server;
  TQORConnection src, dst;
};

const char* const kDocs = "CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE 0, TITLE VARCHAR(20),"
                          " GRID INTEGER[3]);\nCOMMIT;\n";

TEST_F(TableDataFirebird, ImmediateModeWithABlobColumnMakesTheTablesEqualInOneRun) {
  Isql("src.fdb", std::string(kDocs) +
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (1, x'61620063', 'one');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (2, NULL, 'two');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (3, 'xyz', 'three');\n");
  Isql("dst.fdb", std::string(kDocs) +
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (1, 'old', 'one');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (2, 'gone', 'two');\n"
                      "INSERT INTO DOCS (ID, BODY, TITLE) VALUES (4, 'q', 'four');\n");
  const auto compare = [&](Lines& aLog, Lines& aErrors) {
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
  Lines log, errors;
  compare(log, errors);
  EXPECT_EQ(errors, Lines{});
  // the ARRAY column is named once per side and read by no statement
  const std::string warning = "Warning: ARRAY columns are left out of the comparison. Table: DOCS Columns: GRID";
  EXPECT_EQ(std::count(log.begin(), log.end(), warning), 2) << JoinLines(log);
  EXPECT_NE(std::find(log.begin(), log.end(), "Equal: 0, Inserted: 1, Updated: 2, Deleted: 1, All: 4."), log.end())
      << JoinLines(log);
  EXPECT_EQ(Rows(dst), std::string("1|ab\0c|one,2|-|two,3|xyz|three", 30));

  Lines log2, errors2;
  compare(log2, errors2);
  EXPECT_EQ(errors2, Lines{});
  EXPECT_NE(std::find(log2.begin(), log2.end(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3."),
            log2.end())
      << JoinLines(log2);
}

TEST_F(TableDataFirebird, AnArrayColumnNamedInTheDataFieldsStopsTheRun) {
  Isql("src.fdb", std::string(kDocs) + "INSERT INTO DOCS (ID, TITLE) VALUES (1, 'one');\n");
  Isql("dst.fdb", kDocs);
  TTableDataComparer cmp;
  Lines errors;
  cmp.SetQORConnectionMaster(&src);
  cmp.SetQORConnectionTarget(&dst);
  cmp.SetTableNameMaster("DOCS");
  cmp.SetTableNameTarget("DOCS");
  cmp.CustomKeyFields = {"ID"};
  cmp.CustomDataFields = {"ID", "GRID"};
  cmp.SetScriptFileName(server.DatabasePath("data.sql"));
  cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  EXPECT_TRUE(cmp.CompareData());
  EXPECT_EQ(errors, Lines{"Error: These columns hold values that cannot be compared or written (ARRAY): GRID. "
                          "Leave them out of the data fields."});
  EXPECT_EQ(cmp.RecInserted, 0);
  EXPECT_FALSE(std::filesystem::exists(server.DatabasePath("data.sql")));
}

}  // namespace
