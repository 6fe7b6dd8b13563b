// The table-data comparer between Firebird databases of the UTF8 and the
// ISO8859_1 default set, on the embedded engine: text beyond ASCII is the
// same text on both sides, whatever set each connection is told, so equal
// rows are equal and new and changed rows arrive as the master holds them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/tabledata/qorTableDataComparer.h"
#include "app/firebird_harness.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RunResult;

namespace {

using Lines = std::vector<std::string>;

class TableDataCharsets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testutil::OnPath("isql-fb")) GTEST_SKIP() << "the Firebird tools are not installed (firebird3.0-utils)";
    ASSERT_FALSE(testutil::EngineLockDir().empty());
    std::string tmpl = (std::filesystem::temp_directory_path() / "sorvane-tdcharsets-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    connections.clear();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // A database of that set built by isql -ch UTF8 from aRows.
  std::string Build(const std::string& aName, const std::string& aCharSet, const std::string& aRows) {
    const std::string path = dir + "/" + aName + ".fdb";
    std::ofstream(dir + "/" + aName + ".sql", std::ios::binary)
        << "CREATE DATABASE '" << path << "' USER 'SYSDBA' DEFAULT CHARACTER SET " << aCharSet << ";\n"
        << "CREATE TABLE CIDADE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), NOTE BLOB SUB_TYPE TEXT);\n"
        << aRows << "COMMIT;\n";
    const RunResult r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-ch", "UTF8", "-i", aName + ".sql"}, dir,
                                             {{"FIREBIRD_LOCK", testutil::EngineLockDir()}});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return path;
  }
  TQORConnection& Connection(const std::string& aPath, const std::string& aCharSet) {
    auto c = std::make_unique<TQORConnection>();
    c->SetDatabaseType(TDatabaseType::dbInterBase);
    c->SetConnectionType(TconnectionType::cnFIB);
    c->ConnectionOptions().DatabaseName = aPath;
    c->ConnectionOptions().UserName = "SYSDBA";
    c->IBServerOptions().SetDBCharSet(aCharSet);
    connections.push_back(std::move(c));
    return *connections.back();
  }
  // One run in immediate mode; its counts line.
  std::string Sync(TQORConnection& aMaster, TQORConnection& aTarget) {
    TTableDataComparer cmp;
    cmp.SetQORConnectionMaster(&aMaster);
    cmp.SetQORConnectionTarget(&aTarget);
    cmp.SetTableNameMaster("CIDADE");
    cmp.SetTableNameTarget("CIDADE");
    cmp.CustomKeyFields = {"ID"};
    cmp.SetUpdateImmediately(true);
    Lines errors;
    std::string counts;
    cmp.OnLogNextLine = [&](TObject*, const std::string& l) {
      if (l.starts_with("Equal: ")) counts = l;
    };
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
    EXPECT_TRUE(cmp.CompareData());
    EXPECT_EQ(errors, Lines{});
    aMaster.SetConnected(false);
    aTarget.SetConnected(false);
    return counts;
  }
  // The rows as a UTF8 connection (as isql -ch UTF8) reads them.
  std::string Rows(const std::string& aPath) {
    TQORConnection& c = Connection(aPath, "");
    c.SetConnected(true);
    std::unique_ptr<TQORQuery> q = c.CreateQuery();
    q->SetSQL("SELECT ID || '|' || NOME || '|' || NOTE FROM CIDADE ORDER BY ID");
    q->Open();
    std::string rows;
    for (; !q->Eof(); q->Next()) rows += q->Fields()[0].AsString() + "\n";
    q.reset();
    c.SetConnected(false);
    return rows;
  }

  std::string dir;
  std::vector<std::unique_ptr<TQORConnection>> connections;
};

const std::string kMasterRows = "INSERT INTO CIDADE VALUES (1, 'ação', 'Straße');\n"
                                "INSERT INTO CIDADE VALUES (2, 'Größe', 'naïve façade');\n"
                                "INSERT INTO CIDADE VALUES (3, 'São Paulo', 'coração');\n";
const std::string kTargetRows = "INSERT INTO CIDADE VALUES (1, 'ação', 'Straße');\n"
                                "INSERT INTO CIDADE VALUES (2, 'Grosse', 'naive');\n";
const std::string kSynced = "1|ação|Straße\n2|Größe|naïve façade\n3|São Paulo|coração\n";

TEST_F(TableDataCharsets, RowsCrossBetweenAUtf8AndAnIso8859_1Database) {
  for (const char* targetSet : {"", "ISO8859_1"}) {
    SCOPED_TRACE(*targetSet ? targetSet : "an empty set");
    const std::string name = std::string("latin") + targetSet;
    const std::string utf8 = Build("utf8" + name, "UTF8", kMasterRows);
    const std::string latin = Build(name, "ISO8859_1", kTargetRows);
    // The equal row is equal; the changed and the new one arrive intact.
    EXPECT_EQ(Sync(Connection(utf8, ""), Connection(latin, targetSet)),
              "Equal: 1, Inserted: 1, Updated: 1, Deleted: 0, All: 3.");
    EXPECT_EQ(Rows(latin), kSynced);
    EXPECT_EQ(Sync(Connection(utf8, ""), Connection(latin, targetSet)),
              "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
    // And the other way, into a UTF8 database the server would refuse
    // Latin-1 bytes for.
    const std::string older = Build("older" + name, "UTF8", kTargetRows);
    EXPECT_EQ(Sync(Connection(latin, targetSet), Connection(older, "")),
              "Equal: 1, Inserted: 1, Updated: 1, Deleted: 0, All: 3.");
    EXPECT_EQ(Rows(older), kSynced);
  }
}

}  // namespace
