// The table-data comparer against real servers: a throw-away PostgreSQL 15
// cluster and a throw-away MariaDB server, reached through the multi-database
// connection kind, and real MS Access files (tests/data/access) read through
// the MDBTools ODBC driver. Each script is applied by our own executors and the
// tables are compared once more, which must find nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "access/qorConnection_ADODB.h"
#include "access/qorMySQLExec.h"
#include "access/qorPGSQLExec.h"
#include "access/tabledata/qorTableDataComparer.h"
#include "app/ExecutorRun.h"
#include "app/mariadb_harness.h"
#include "app/postgres_harness.h"
#include "model/base/qorCodec.h"
#include "model/base/qorUtils.h"
#include "model/objects/qorCompObj.h"

using namespace qor;
using testutil::RunResult;

namespace {

using LiveLines = std::vector<std::string>;

std::string LiveValues(TQORConnection& aConn, const std::string& aSQL) {
  aConn.SetConnected(true);
  std::unique_ptr<TQORQuery> q = aConn.CreateQuery();
  q->SetSQL(aSQL);
  q->Open();
  std::string values;
  for (; !q->Eof(); q->Next()) {
    std::string row;
    for (int i = 0; i < q->Fields().Count(); ++i)
      row += (i ? "|" : "") + (q->Fields()[i].IsNull() ? std::string("-") : q->Fields()[i].AsString());
    values += (values.empty() ? "" : ",") + row;
  }
  aConn.SetConnected(false);
  return values;
}

// The line each data script of the dialect opens with: what its literals
// rely on, pinned for the client that runs it.
const char* const kMyHead = "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'";
const char* const kMyZone = "SET time_zone = '+00:00'";
const char* const kMyNames = "SET NAMES utf8mb4";
const char* const kPgHead = "SET standard_conforming_strings = on";
// PostgreSQL scripts are read in UTC: a timestamptz is written as its moment in UTC.
const char* const kPgZone = "SET TIME ZONE 'UTC'";
// The rows of a data script are one transaction for the client that runs it.
const char* const kBegin = "START TRANSACTION";
const char* const kCommit = "COMMIT";

// A data script's statements: its head, then its rows inside their transaction.
LiveLines Script(LiveLines aHead, const LiveLines& aRows) {
  if (aRows.empty()) return aHead;
  aHead.push_back(kBegin);
  aHead.insert(aHead.end(), aRows.begin(), aRows.end());
  aHead.push_back(kCommit);
  return aHead;
}
LiveLines PgScript(const LiveLines& aRows) { return Script({kPgHead, kPgZone}, aRows); }

std::string ReadAll(const std::string& aFile) {
  std::string bytes;
  ReadFileBytes(aFile, bytes);
  return bytes;
}

// One comparison of a master table with a target table into a script file
// of the test's folder, with its statements, log and errors.
struct Comparison {
  Comparison(TQORConnection& aMaster, TQORConnection& aTarget, const std::string& aTable, const std::string& aDir,
             TSQLExec& aExec)
      : exec(aExec) {
    cmp.SetQORConnectionMaster(&aMaster);
    cmp.SetQORConnectionTarget(&aTarget);
    cmp.SetTableNameMaster(aTable);
    cmp.SetTableNameTarget(aTable);
    cmp.SetScriptFileName(aDir + "/data.sql");
    cmp.SQLExec = &aExec;
    cmp.OnLogNextLine = [this](TObject*, const std::string& l) { log.push_back(l); };
    cmp.OnErrorMessage = [this](TObject*, const std::string& e) { errors.push_back(e); };
  }
  // The statements of the run, header included.
  LiveLines Statements() const {
    LiveLines r;
    for (int i = 0; i < exec.StatementsCount(); ++i) {
      r.push_back(JoinLines(exec.GetStatement(i)->Text()));
    }
    return r;
  }
  std::string Summary() const {
    for (const std::string& l : log)
      if (StartsText("Equal: ", l)) return l;
    return "(no summary)";
  }
  TTableDataComparer cmp;
  TSQLExec& exec;
  LiveLines log, errors;
};

class TableDataLive : public testutil::PostgresHarness {
 protected:
  TableDataLive() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(CreateDb("src").ExitCode, 0);
    ASSERT_EQ(CreateDb("dst").ExitCode, 0);
    testutil::ConfigureZEOS(pgSrc, TDatabaseType::dbPostgreSQL, port, "src", "postgres");
    testutil::ConfigureZEOS(pgDst, TDatabaseType::dbPostgreSQL, port, "dst", "postgres");
  }
  void TearDown() override {
    pgSrc.SetConnected(false);
    pgDst.SetConnected(false);
    myDst.SetConnected(false);
    TerminateFlag = false;
    PostgresHarness::TearDown();
  }
  void NeedMariaDB() {
    std::string skip;
    const bool running = testutil::ProgramMariaDB(skip, false) != nullptr;
    maria = testutil::ProgramMariaDB(skip);
    if (!maria) SORVANE_ENGINE_MISSING(skip);
    if (running) {
      ASSERT_TRUE(maria->Empty()) << maria->Error();
    }
    const RunResult r = maria->Sql(dir, "CREATE DATABASE dst");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    testutil::ConfigureZEOS(myDst, TDatabaseType::dbMySQL, maria->Port(), "dst", "root");
  }
  void Pg(const std::string& aDb, const std::string& aSQL) {
    WriteFile("pg.sql", aSQL);
    const RunResult r = Psql(aDb, "pg.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  void My(const std::string& aSQL) {
    const RunResult r = maria->Sql(dir, "USE dst; " + aSQL);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  // Applies the script file through our executor of the target's type.
  void Apply(TSQLExec& aExec, TQORConnection& aTarget) {
    const RunResult r = testutil::RunThroughExecutor(aExec, aTarget, dir + "/data.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }

  TQORConnection pgSrc, pgDst, myDst;
  testutil::MariaDBServer* maria = nullptr;
};

const char* const kPGItems =
    "CREATE TABLE items (id integer PRIMARY KEY, code varchar(10), name varchar(40), price numeric(10,2),"
    " born date, stamp timestamp(3), ratio double precision);\n"
    "INSERT INTO items SELECT id, 'C' || id, 'Item ' || id, id * 1.25, date '2020-01-01' + id,"
    " timestamp '2021-02-03 04:05:06.125' + id * interval '1 hour', id / 4.0 FROM generate_series(1, 18) id;\n"
    "UPDATE items SET name = 'It''s \\ 3' WHERE id = 3;\n";

TEST_F(TableDataLive, PostgreSQLMasterMakesTheMariaDBTargetEqualInWalkOrder) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", kPGItems);
  My("CREATE TABLE items (id int PRIMARY KEY, code varchar(10), name varchar(40), price decimal(10,2), born date,"
     " stamp datetime(3), ratio double);"
     "INSERT INTO items WITH RECURSIVE s(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM s WHERE id < 21)"
     " SELECT id, CONCAT('C', id), CONCAT('Item ', id), id * 1.25, DATE_ADD('2020-01-01', INTERVAL id DAY),"
     " TIMESTAMPADD(HOUR, id, '2021-02-03 04:05:06.125'), id / 4.0 FROM s WHERE id NOT IN (4, 9, 15, 20);"
     "UPDATE items SET name = 'It''s \\\\ 3' WHERE id = 3;"
     "UPDATE items SET name = 'Old 2' WHERE id = 2; UPDATE items SET name = NULL WHERE id = 7;"
     "UPDATE items SET price = 0 WHERE id = 11; UPDATE items SET born = NULL, ratio = 0.5 WHERE id = 16;");
  ASSERT_EQ(LiveValues(myDst, "SELECT count(*) FROM items"), "17");

  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "items", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.errors, LiveLines{});
  EXPECT_EQ(run.Summary(), "Equal: 11, Inserted: 3, Updated: 4, Deleted: 2, All: 20.");
  // MariaDB may call keys of different bytes equal: the UPDATEs and
  // DELETEs of the walk come first, its INSERTs after them.
  const LiveLines expected = Script({kMyHead, kMyZone, kMyNames, "USE dst"},
      {"UPDATE `items` SET \r\n`name`='Item 2'\r\nWHERE `id` = 2",
       "UPDATE `items` SET \r\n`name`='Item 7'\r\nWHERE `id` = 7",
       "UPDATE `items` SET \r\n`price`=13.75\r\nWHERE `id` = 11",
       "UPDATE `items` SET \r\n`born`='2020-01-17',\r\n`ratio`=4\r\nWHERE `id` = 16",
       "DELETE FROM `items` WHERE `id` = 19",
       "DELETE FROM `items` WHERE `id` = 21",
       // the rows of the master alone: one INSERT
       "INSERT INTO `items` (`id`, `code`, `name`, `price`, `born`, `stamp`, `ratio`)\r\n"
       "VALUES(4, 'C4', 'Item 4', 5.00, '2020-01-05', '2021-02-03 08:05:06.125', 1),\r\n"
       "(9, 'C9', 'Item 9', 11.25, '2020-01-10', '2021-02-03 13:05:06.125',  2.25),\r\n"
       "(15, 'C15', 'Item 15', 18.75, '2020-01-16', '2021-02-03 19:05:06.125',  3.75)"});
  EXPECT_EQ(run.Statements(), expected);
  // the script file: each statement, ";" and CR LF, nothing else
  std::string file;
  for (const std::string& s : expected) file += s + ";\r\n";
  EXPECT_EQ(ReadAll(dir + "/data.sql"), file);
  EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));

  TMySQLExec apply;
  Apply(apply, myDst);
  EXPECT_EQ(LiveValues(myDst, "SELECT id, name, price, born, ratio FROM items WHERE id IN (3, 7, 16) ORDER BY id"),
            "3|It's \\ 3|3.75|2020-01-04 00:00:00|0.75,7|Item 7|8.75|2020-01-08 00:00:00|1.75,16|Item 16|20.00|2020-01-17 00:00:00|4");
  TMySQLExec again;
  Comparison second(pgSrc, myDst, "items", dir, again);
  second.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 18, Inserted: 0, Updated: 0, Deleted: 0, All: 18.");
  EXPECT_EQ(second.Statements(), Script({kMyHead, kMyZone, kMyNames, "USE dst"}, {}));
}

// The target's rows come through a cursor a few at a time while each
// difference is executed on the same MariaDB connection.
TEST_F(TableDataLive, ImmediateModeUpdatesTheMariaDBTargetWhileItsRowsAreRead) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", kPGItems);
  My("CREATE TABLE items (id int PRIMARY KEY, code varchar(10), name varchar(40), price decimal(10,2), born date,"
     " stamp datetime(3), ratio double);"
     "INSERT INTO items VALUES (2, 'C2', 'Old', 0, NULL, NULL, 0), (5, 'x', NULL, 1, NULL, NULL, 1),"
     " (30, 'C30', 'gone', 0, NULL, NULL, 0), (31, 'C31', 'gone', 0, NULL, NULL, 0);");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "items", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  run.cmp.SetUpdateImmediately(true);
  run.cmp.FetchBatchRows = 3;
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.errors, LiveLines{});
  EXPECT_EQ(run.Summary(), "Equal: 0, Inserted: 16, Updated: 2, Deleted: 2, All: 20.");
  EXPECT_EQ(LiveValues(myDst, "SELECT count(*), sum(id), min(name), max(stamp) FROM items"),
            "18|171|It's \\ 3|2021-02-03 22:05:06.1250");
  TMySQLExec again;
  Comparison second(pgSrc, myDst, "items", dir, again);
  second.cmp.CustomKeyFields = {"id"};
  second.cmp.FetchBatchRows = 4;
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 18, Inserted: 0, Updated: 0, Deleted: 0, All: 18.");
}

// Keys MariaDB calls equal though their bytes differ ("A" and "a") are
// walked in the order of their bytes on both sides: the target's key is
// deleted before the master's is inserted, which the server would refuse
// as a duplicate while the other is there.
TEST_F(TableDataLive, KeysTheTargetComparesWithoutCaseAreDeletedBeforeTheMastersAreInserted) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  // PostgreSQL sorts "B" before "a" by bytes, MariaDB's default collation
  // the other way round, and MariaDB takes "A" and "a" for one key.
  Pg("src", "CREATE TABLE tags (code varchar(10) PRIMARY KEY, note varchar(20));"
            "INSERT INTO tags VALUES ('a', 'one'), ('B', 'two'), ('c', 'three'), ('_x', 'four'), ('d', 'five');");
  My("CREATE TABLE tags (code varchar(10) PRIMARY KEY, note varchar(20));"
     "INSERT INTO tags VALUES ('A', 'one'), ('b', 'two'), ('C', 'three'), ('_x', 'four'), ('e', 'six');");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "tags", dir, exec);
  run.cmp.ScriptOptions.Connect = false;
  run.cmp.CustomKeyFields = {"code"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.Summary(), "Equal: 1, Inserted: 4, Updated: 0, Deleted: 4, All: 9.");
  EXPECT_EQ(run.Statements(), Script({kMyHead, kMyZone, kMyNames}, {"DELETE FROM `tags` WHERE `code` = 'A'",
                                                 "DELETE FROM `tags` WHERE `code` = 'C'",
                                                 "DELETE FROM `tags` WHERE `code` = 'b'",
                                                 "DELETE FROM `tags` WHERE `code` = 'e'",
                                                 "INSERT INTO `tags` (`code`, `note`)\r\nVALUES('B', 'two'),\r\n"
                                                 "('a', 'one'),\r\n('c', 'three'),\r\n('d', 'five')"}));
  TMySQLExec apply;
  Apply(apply, myDst);
  EXPECT_EQ(LiveValues(myDst, "SELECT BINARY code, note FROM tags ORDER BY BINARY code"),
            "B|two,_x|four,a|one,c|three,d|five");
  TMySQLExec again;
  Comparison second(pgSrc, myDst, "tags", dir, again);
  second.cmp.CustomKeyFields = {"code"};
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 5, Inserted: 0, Updated: 0, Deleted: 0, All: 5.");
}

TEST_F(TableDataLive, DuplicateRowsWithoutKeyAreDeletedOneAtATimeAcrossBatches) {
  Pg("src", "CREATE TABLE dup (a integer, b varchar(5));"
            "INSERT INTO dup VALUES (1, 'x'), (1, 'x'), (2, 'y');");
  Pg("dst", "CREATE TABLE dup (a integer, b varchar(5));"
            "INSERT INTO dup VALUES (3, 'z'), (1, 'x'), (2, 'y'), (1, 'x'), (3, 'z'), (1, 'x');");
  TPGSQLExec exec;
  Comparison run(pgSrc, pgDst, "dup", dir, exec);
  // two rows a batch: the six target rows come in three
  run.cmp.FetchBatchRows = 2;
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.Summary(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 3, All: 6.");
  const std::string one = "DELETE FROM dup WHERE ctid = (SELECT ctid FROM dup WHERE a = 1 and b = 'x' LIMIT 1)";
  const std::string three = "DELETE FROM dup WHERE ctid = (SELECT ctid FROM dup WHERE a = 3 and b = 'z' LIMIT 1)";
  EXPECT_EQ(run.Statements(), PgScript({one, three, three}));
  TPGSQLExec apply;
  Apply(apply, pgDst);
  EXPECT_EQ(LiveValues(pgDst, "SELECT a, b FROM dup ORDER BY a, b"), "1|x,1|x,2|y");
  TPGSQLExec again;
  Comparison second(pgSrc, pgDst, "dup", dir, again);
  second.cmp.FetchBatchRows = 1;
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
}

TEST_F(TableDataLive, BlobValuesAreWrittenAsHexLiteralsAndExecutionRestoresTheirBytes) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", "CREATE TABLE files (id integer PRIMARY KEY, data bytea, note varchar(10));"
            "INSERT INTO files VALUES (1, '\\x00010203040506070809', 'a'), (2, NULL, 'b'),"
            " (3, '\\xFFFE00FD41', 'c'), (4, '\\x', 'd');");
  My("CREATE TABLE files (id int PRIMARY KEY, data longblob, note varchar(10));"
     "INSERT INTO files VALUES (1, X'00', 'a'), (5, X'01', 'e');");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "files", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  run.cmp.ScriptOptions.Connect = false;
  run.cmp.Encode = TqorEncode::encUTF8;
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  const LiveLines expected =
      Script({kMyHead, kMyZone, kMyNames}, {"UPDATE `files` SET \r\n`data`=X'00010203040506070809'\r\nWHERE `id` = 1",
                         "DELETE FROM `files` WHERE `id` = 5",
                         "INSERT INTO `files` (`id`, `data`, `note`)\r\nVALUES(2, Null, 'b'),\r\n"
                         "(3, X'FFFE00FD41', 'c'),\r\n(4, X'', 'd')"});
  EXPECT_EQ(run.Statements(), expected);
  const std::string script = ReadAll(dir + "/data.sql");
  EXPECT_EQ(script.substr(0, 3), "\xEF\xBB\xBF");
  const std::string head = std::string(kMyHead) + ";\r\n" + kMyZone + ";\r\n" + kMyNames + ";\r\n" + kBegin + ";\r\nUPDATE";
  EXPECT_EQ(script.substr(3, head.size()), head);
  EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));

  TMySQLExec apply;
  Apply(apply, myDst);
  EXPECT_EQ(LiveValues(myDst, "SELECT id, HEX(data), note FROM files ORDER BY id"),
            "1|00010203040506070809|a,2|-|b,3|FFFE00FD41|c,4||d");
  TMySQLExec again;
  Comparison second(pgSrc, myDst, "files", dir, again);
  second.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 4, Inserted: 0, Updated: 0, Deleted: 0, All: 4.");
}

// A PostgreSQL data script loaded back from disk by the PostgreSQL
// executor: bytea and text values are literals of the script itself.
TEST_F(TableDataLive, APostgreSQLScriptLoadedFromDiskRestoresTheBytesWrittenInline) {
  Pg("src", "CREATE TABLE files (id integer PRIMARY KEY, data bytea, note text);"
            "INSERT INTO files VALUES (1, '\\x00010203', 'a:b'), (2, NULL, 'b'), (3, '\\xFFFE00FD41', 'c'),"
            " (4, '\\x', 'd');");
  Pg("dst", "CREATE TABLE files (id integer PRIMARY KEY, data bytea, note text);"
            "INSERT INTO files VALUES (1, '\\x00', 'a:b'), (5, '\\x01', 'e');");
  TPGSQLExec exec;
  Comparison run(pgSrc, pgDst, "files", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  // text is a memo: a quoted literal, as bytea is a hex one
  EXPECT_EQ(run.Statements(),
            PgScript({"UPDATE files SET \r\ndata='\\x00010203'::bytea\r\nWHERE id = 1",
                      "INSERT INTO files (id, data, note)\r\nVALUES(2, Null, 'b'),\r\n"
                      "(3, '\\xFFFE00FD41'::bytea, 'c'),\r\n(4, '\\x'::bytea, 'd')",
                      "DELETE FROM files WHERE id = 5"}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));
  TPGSQLExec apply;
  Apply(apply, pgDst);
  EXPECT_EQ(LiveValues(pgDst, "SELECT id, encode(data, 'hex'), note FROM files ORDER BY id"),
            "1|00010203|a:b,2|-|b,3|fffe00fd41|c,4||d");
  TPGSQLExec again;
  Comparison second(pgSrc, pgDst, "files", dir, again);
  second.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 4, Inserted: 0, Updated: 0, Deleted: 0, All: 4.");
}

TEST_F(TableDataLive, AnAllNullBlobColumnStillGivesAScriptThatRuns) {
  Pg("src", "CREATE TABLE nb (id integer PRIMARY KEY, data bytea);"
            "INSERT INTO nb VALUES (1, NULL), (2, NULL);");
  Pg("dst", "CREATE TABLE nb (id integer PRIMARY KEY, data bytea);");
  TPGSQLExec exec;
  Comparison run(pgSrc, pgDst, "nb", dir, exec);
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.Statements(), PgScript({"INSERT INTO nb (id, data)\r\nVALUES(1, Null),\r\n(2, Null)"}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));
  TPGSQLExec apply;
  Apply(apply, pgDst);
  EXPECT_EQ(LiveValues(pgDst, "SELECT id, data FROM nb ORDER BY id"), "1|-,2|-");
}

TEST_F(TableDataLive, ABlobTheOptionsLeaveOutIsNeverWritten) {
  Pg("src", "CREATE TABLE lo (id integer PRIMARY KEY, data bytea, note varchar(10));"
            "INSERT INTO lo VALUES (1, '\\x01', 'new'), (2, '\\x02', 'two');");
  Pg("dst", "CREATE TABLE lo (id integer PRIMARY KEY, data bytea, note varchar(10));"
            "INSERT INTO lo VALUES (1, '\\xFF', 'old');");
  struct Case {
    const char* name;
    LiveLines dataFields;
  };
  // discovered columns drop the BLOB; named ones are kept out of the statements
  for (const Case& c : {Case{"discovered", {}}, Case{"named", {"id", "data", "note"}}}) {
    SCOPED_TRACE(c.name);
    TPGSQLExec exec;
    Comparison run(pgSrc, pgDst, "lo", dir, exec);
    run.cmp.CustomKeyFields = {"id"};
    run.cmp.IncludeBlobs = false;
    run.cmp.TableOptionsMaster().DataFields = c.dataFields;
    run.cmp.TableOptionsTarget().DataFields = c.dataFields;
    ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
    EXPECT_EQ(run.Statements(), PgScript({"UPDATE lo SET \r\nnote='new'\r\nWHERE id = 1",
                                          "INSERT INTO lo (id, note)\r\nVALUES(2, 'two')"}));
    EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));
  }
  TPGSQLExec apply;
  Apply(apply, pgDst);
  EXPECT_EQ(LiveValues(pgDst, "SELECT id, encode(data, 'hex'), note FROM lo ORDER BY id"), "1|ff|new,2|-|two");
}

TEST_F(TableDataLive, AStoppedComparisonLeavesNoScriptToRun) {
  Pg("src", "CREATE TABLE t (id integer PRIMARY KEY, data bytea);"
            "INSERT INTO t SELECT id, '\\x01' FROM generate_series(1, 6) id;");
  Pg("dst", "CREATE TABLE t (id integer PRIMARY KEY, data bytea);");
  // an earlier run's script is replaced by none, not left half written
  WriteFile("data.sql", "INSERT INTO t VALUES (99, NULL);\r\n");
  TPGSQLExec exec;
  Comparison run(pgSrc, pgDst, "t", dir, exec);
  // stopped at the third master row, the two before it gathered for the
  // script's INSERT
  run.cmp.OnProgressUpdateMaster = [&](TObject*, int aRow, int) {
    if (aRow == 3) run.cmp.Stop = true;
  };
  ASSERT_TRUE(run.cmp.CompareData());
  EXPECT_TRUE(run.cmp.Terminated());
  EXPECT_EQ(run.errors, LiveLines{"Error: The comparison was stopped: its statements are not complete, no script was kept."});
  EXPECT_EQ(exec.StatementsCount(), 0);
  EXPECT_EQ(ReadAll(dir + "/data.sql"), "INSERT INTO t VALUES (99, NULL);\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));
  LiveLines left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string()[0] != '.') left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (LiveLines{"config", "data.sql", "pg.sql"}));
}

TEST_F(TableDataLive, TablesAreFoundAsEachServerFoldsNames) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", "CREATE TABLE orders (id integer PRIMARY KEY, \"Total\" numeric(8,2), note text);"
            "CREATE SCHEMA other; CREATE TABLE other.orders (x integer);");
  My("CREATE TABLE `Orders` (`Id` int PRIMARY KEY, `Order` int);");
  struct Case {
    TQORConnection* conn;
    std::string given, table, columns, error;
  };
  const std::vector<Case> cases{
      {&pgSrc, "Orders", "orders", "orders: id Total note", ""},
      // a table outside the search path, by its schema
      {&pgSrc, "Other.Orders", "other.orders", "other.orders: x", ""},
      {&myDst, "orders", "orders", "orders: Id Order", ""},
      {&pgSrc, "missing", "missing", "", "Error: Table: missing not exists.\r\nDatabase: src"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    TTableDataComparer cmp;
    LiveLines log, errors;
    cmp.OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
    cmp.SetQORConnectionMaster(c.conn);
    cmp.SetTableNameMaster(c.given);
    c.conn->SetConnected(true);
    std::unique_ptr<TQORQuery> q = c.conn->CreateQuery();
    EXPECT_EQ(cmp.TableOptionsMaster().GetTableFields(q.get()), c.error.empty());
    EXPECT_EQ(cmp.TableOptionsMaster().TableName(), c.table);
    if (c.error.empty()) {
      EXPECT_EQ(errors, LiveLines{});
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), c.columns);
    } else {
      EXPECT_EQ(errors, LiveLines{c.error});
    }
    c.conn->SetConnected(false);
  }
}

}  // namespace

namespace {

TEST_F(TableDataLive, WithoutATargetEveryMasterRowBecomesAnInsert) {
  Pg("src", "CREATE TABLE \"Notes\" (id integer PRIMARY KEY, body varchar(20));"
            "INSERT INTO \"Notes\" VALUES (2, 'b'), (1, NULL);");
  TPGSQLExec exec;
  TTableDataComparer cmp;
  LiveLines errors;
  cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  cmp.SetQORConnectionMaster(&pgSrc);
  cmp.SetTableNameMaster("Notes");
  cmp.SetScriptFileName(dir + "/data.sql");
  cmp.SQLExec = &exec;
  ASSERT_TRUE(cmp.CompareData());
  // the name as given is the server's folded one: the quoted table is not found
  EXPECT_EQ(errors, (LiveLines{"Error: Table: notes not exists.\r\nDatabase: src",
                           "Error: There are no data-fields for comparison. Table: notes Database: src",
                           "Error: There are no key-fields for comparison. Table: notes Database: src"}));
  Pg("src", "ALTER TABLE \"Notes\" RENAME TO notes;");
  errors.clear();
  ASSERT_TRUE(cmp.CompareData());
  EXPECT_EQ(errors, LiveLines{});
  EXPECT_EQ(cmp.RecInserted, 2);
  EXPECT_EQ(ReadAll(dir + "/data.sql"),
            std::string(kPgHead) + ";\r\n" + kPgZone + ";\r\n" + kBegin +
                ";\r\nINSERT INTO notes (id, body)\r\nVALUES(1, Null),\r\n(2, 'b');\r\n" +
                kCommit + ";\r\n");
}

}  // namespace

namespace {

TEST_F(TableDataLive, NullKeysPairUpThoughTheServersSortThemApart) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  // PostgreSQL sorts NULL last, MariaDB first.
  Pg("src", "CREATE TABLE nk (k integer UNIQUE, v varchar(5));"
            "INSERT INTO nk VALUES (NULL, 'n'), (1, 'a'), (2, 'b');");
  My("CREATE TABLE nk (k int UNIQUE, v varchar(5));"
     "INSERT INTO nk VALUES (NULL, 'n'), (2, 'b'), (3, 'c');");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "nk", dir, exec);
  run.cmp.ScriptOptions.Connect = false;
  run.cmp.CustomKeyFields = {"k"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.Summary(), "Equal: 2, Inserted: 1, Updated: 0, Deleted: 1, All: 4.");
  EXPECT_EQ(run.Statements(),
            Script({kMyHead, kMyZone, kMyNames}, {"DELETE FROM `nk` WHERE `k` = 3", "INSERT INTO `nk` (`k`, `v`)\r\nVALUES(1, 'a')"}));
  TMySQLExec apply;
  Apply(apply, myDst);
  EXPECT_EQ(LiveValues(myDst, "SELECT k, v FROM nk ORDER BY k"), "-|n,1|a,2|b");
}

}  // namespace

namespace {

// Without key fields the target table's own key pairs the rows: a changed
// row is one UPDATE, never an INSERT of the new row before the DELETE of the
// old one, which psql refuses on the duplicate key. A table without any key
// gets its DELETEs before its INSERTs, so that a unique value moves from a
// deleted row to an inserted one. The script applies with psql -1 and a
// second comparison finds the tables equal.
TEST_F(TableDataLive, WithoutKeyFieldsTheTablesOwnKeyPairsTheRows) {
  struct Case {
    const char* Name;
    const char* Create;
    const char* MasterRows;
    const char* TargetRows;
    LiveLines Statements;
  } const cases[] = {
      {"primary key", "CREATE TABLE t (v varchar(5), id integer PRIMARY KEY, n integer)",
       "('a', 1, 0), ('b', 2, 0), ('c', 3, 0)", "('a', 1, 0), ('B', 2, 0), ('d', 4, 0)",
       {"UPDATE t SET \r\nv='b'\r\nWHERE id = 2", "INSERT INTO t (v, id, n)\r\nVALUES('c', 3, 0)",
        "DELETE FROM t WHERE id = 4"}},
      // the primary key of two columns, named apart from their table order
      {"composite primary key", "CREATE TABLE t (b integer, a integer, v varchar(5), PRIMARY KEY (a, b))",
       "(1, 1, 'x'), (2, 1, 'y')", "(1, 1, 'x'), (2, 1, 'z')", {"UPDATE t SET \r\nv='y'\r\nWHERE a = 1 and b = 2"}},
      // no primary key: the unique key of NOT NULL columns, not the nullable one
      {"unique not null", "CREATE TABLE t (u integer UNIQUE, code varchar(5) NOT NULL UNIQUE, v integer)",
       "(1, 'k1', 10), (2, 'k2', 20)", "(1, 'k1', 10), (9, 'k2', 21)", {"UPDATE t SET \r\nu=2,\r\nv=20\r\nWHERE code = 'k2'"}},
      // no key at all: the old row goes before the new one takes its unique value
      {"no key", "CREATE TABLE t (a integer, u varchar(5) UNIQUE)", "(1, 'x'), (3, 'y')", "(2, 'x'), (3, 'y')",
       {"DELETE FROM t WHERE ctid = (SELECT ctid FROM t WHERE a = 2 and u = 'x' LIMIT 1)",
        "INSERT INTO t (a, u)\r\nVALUES(1, 'x')"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string create = std::string("DROP TABLE IF EXISTS t; ") + c.Create + ";";
    Pg("src", create + "INSERT INTO t VALUES " + c.MasterRows + ";");
    Pg("dst", create + "INSERT INTO t VALUES " + c.TargetRows + ";");
    TPGSQLExec exec;
    Comparison run(pgSrc, pgDst, "t", dir, exec);
    run.cmp.FetchBatchRows = 1;
    ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
    EXPECT_EQ(run.errors, LiveLines{});
    EXPECT_EQ(run.Statements(), PgScript(c.Statements));

    std::vector<std::string> args = Connection("dst");
    args.insert(args.end(), {"-X", "-q", "-1", "-v", "ON_ERROR_STOP=1", "-f", dir + "/data.sql"});
    const RunResult applied = testutil::RunProgram("psql", args, dir);
    ASSERT_EQ(applied.ExitCode, 0) << applied.Out << applied.Err << ReadAll(dir + "/data.sql");

    TPGSQLExec again;
    Comparison second(pgSrc, pgDst, "t", dir, again);
    ASSERT_TRUE(second.cmp.CompareData()) << JoinLines(second.errors);
    EXPECT_EQ(second.cmp.RecInserted + second.cmp.RecUpdated + second.cmp.RecDeleted, 0) << second.Summary();
    EXPECT_EQ(LiveValues(pgSrc, "SELECT * FROM t ORDER BY 1, 2"), LiveValues(pgDst, "SELECT * FROM t ORDER BY 1, 2"));
  }
}

// An MS Access table compared with a PostgreSQL one: the Access driver
// answers no ORDER BY, so its rows are ordered by the program; keyed by a
// name its rows are stored apart from, a wrong order would pair nothing.
TEST_F(TableDataLive, AnAccessTableMakesAPostgreSQLTableEqual) {
  if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so"))
    SORVANE_ENGINE_MISSING("the MDBTools ODBC driver is not installed (Debian package odbc-mdbtools)");
  if (IsSkipped() || HasFatalFailure()) return;
  TQORConnection access;
  access.SetDatabaseType(TDatabaseType::dbMSAccess);
  access.SetConnectionType(DefaultConnectionType(TDatabaseType::dbMSAccess));
  access.ConnectionOptions().DatabaseName = std::string(SORVANE_TEST_DATA) + "/access/nwind.mdb";
  Pg("dst", "CREATE TABLE products (productid integer, productname varchar(40), unitprice numeric(19,4),"
            " discontinued boolean);");
  const auto compare = [&](TPGSQLExec& aExec) {
    auto run = std::make_unique<Comparison>(access, pgDst, "Products", dir, aExec);
    run->cmp.ScriptOptions.Connect = false;
    run->cmp.SetTableNameTarget("products");
    run->cmp.CustomKeyFields = {"ProductName"};
    run->cmp.CustomDataFields = {"ProductID", "ProductName", "UnitPrice", "Discontinued"};
    access.SetConnected(true);
    pgDst.SetConnected(true);
    EXPECT_TRUE(run->cmp.CompareData()) << JoinLines(run->errors);
    access.SetConnected(false);
    pgDst.SetConnected(false);
    return run;
  };
  TPGSQLExec first;
  const auto filled = compare(first);
  EXPECT_EQ(filled->errors, LiveLines{});
  EXPECT_EQ(filled->Summary(), "Equal: 0, Inserted: 77, Updated: 0, Deleted: 0, All: 77.");
  TPGSQLExec apply;
  Apply(apply, pgDst);
  EXPECT_EQ(LiveValues(pgDst, "SELECT productid, productname, unitprice, discontinued FROM products WHERE productid IN (5, 17)"
                          " ORDER BY productid"),
            "5|Chef Anton's Gumbo Mix|21.3500|True,17|Alice Mutton|39.0000|True");

  Pg("dst", "DELETE FROM products WHERE productid IN (3, 40); UPDATE products SET unitprice = 1 WHERE productid = 7;"
            "INSERT INTO products VALUES (99, 'Zzz extra', 2, false);");
  TPGSQLExec second;
  const auto changed = compare(second);
  EXPECT_EQ(changed->Summary(), "Equal: 74, Inserted: 2, Updated: 1, Deleted: 1, All: 78.");
  LiveLines kinds;
  for (const std::string& statement : changed->Statements()) kinds.push_back(statement.substr(0, statement.find(' ')));
  EXPECT_EQ(kinds, (LiveLines{"SET", "SET", "START", "INSERT", "UPDATE", "DELETE", "COMMIT"}));
  TPGSQLExec apply2;
  Apply(apply2, pgDst);
  TPGSQLExec third;
  EXPECT_EQ(compare(third)->Summary(), "Equal: 77, Inserted: 0, Updated: 0, Deleted: 0, All: 77.");

  // Its columns come from the file's catalog under the name as it is
  // written; no other spelling is that table.
  for (const auto& [given, found] : {std::pair{"Shippers", true}, std::pair{"SHIPPERS", false}}) {
    TTableDataComparer cmp;
    LiveLines log, errors;
    cmp.OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
    cmp.SetQORConnectionMaster(&access);
    cmp.SetTableNameMaster(given);
    access.SetConnected(true);
    std::unique_ptr<TQORQuery> q = access.CreateQuery();
    EXPECT_EQ(cmp.TableOptionsMaster().GetTableFields(q.get()), found) << given;
    if (found) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), "Shippers: ShipperID CompanyName Phone");
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(StartsText("Error: Table: SHIPPERS not exists.", errors[0])) << errors[0];
    }
    access.SetConnected(false);
  }
}

}  // namespace

namespace {

// The same on a MariaDB target: its primary key, read from its catalog,
// pairs the rows of a PostgreSQL master.
TEST_F(TableDataLive, WithoutKeyFieldsAMariaDBTargetsOwnKeyPairsTheRows) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", "CREATE TABLE kk (v varchar(5), id integer PRIMARY KEY); INSERT INTO kk VALUES ('a', 1), ('b', 2);");
  My("CREATE TABLE kk (v varchar(5), id int PRIMARY KEY, UNIQUE KEY uv (v(2))); INSERT INTO kk VALUES ('a', 1), ('B', 2);");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "kk", dir, exec);
  run.cmp.ScriptOptions.Connect = false;
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  EXPECT_EQ(run.Statements(), Script({kMyHead, kMyZone, kMyNames}, {"UPDATE `kk` SET \r\n`v`='b'\r\nWHERE `id` = 2"}));
  TMySQLExec apply;
  Apply(apply, myDst);
  EXPECT_EQ(LiveValues(myDst, "SELECT v, id FROM kk ORDER BY id"), "a|1,b|2");
}

}  // namespace

namespace {

// ---- hostile values under the servers' own settings ----------------------------------------

// A master value that ends its literal early where the server reads
// backslashes otherwise than the script was written for: the rest would
// run as SQL and empty victim.
TEST_F(TableDataLive, APostgreSQLDataScriptPinsItsStringsForPsql) {
  Pg("src", "CREATE TABLE items (id integer PRIMARY KEY, note varchar(60));"
            "INSERT INTO items VALUES (1, E'\\\\'');DELETE FROM victim;--'), (2, E'\\\\x41 \\\\\\\\');");
  Pg("dst", "CREATE TABLE items (id integer PRIMARY KEY, note varchar(60));"
            "CREATE TABLE victim (id integer); INSERT INTO victim VALUES (1), (2);"
            "ALTER DATABASE dst SET standard_conforming_strings = off;");
  TPGSQLExec exec;
  Comparison run(pgSrc, pgDst, "items", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  const std::string script = ReadAll(dir + "/data.sql");
  EXPECT_TRUE(StartsText("SET standard_conforming_strings = on;\r\n", script)) << script;

  // psql on a database whose strings are not standard conforming.
  const RunResult r = Psql("dst", "data.sql");
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  EXPECT_EQ(LiveValues(pgDst, "SELECT count(*) FROM victim"), "2");
  EXPECT_EQ(LiveValues(pgDst, "SELECT id, note FROM items ORDER BY id"),
            "1|\\');DELETE FROM victim;--,2|\\x41 \\\\");
  TPGSQLExec again;
  Comparison second(pgSrc, pgDst, "items", dir, again);
  second.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 2, Inserted: 0, Updated: 0, Deleted: 0, All: 2.");
}

// The server's global sql_mode for the test's duration; DEFAULT again after.
struct GlobalSqlMode {
  GlobalSqlMode(testutil::MariaDBServer& aServer, const std::string& aDir, const std::string& aMode)
      : server(aServer), dir(aDir) {
    EXPECT_EQ(server.Sql(dir, "SET GLOBAL sql_mode = " + aMode).ExitCode, 0);
  }
  ~GlobalSqlMode() { server.Sql(dir, "SET GLOBAL sql_mode = DEFAULT"); }
  testutil::MariaDBServer& server;
  std::string dir;
};

TEST_F(TableDataLive, AMySQLDataScriptPinsItsSqlModeForTheMariaDBClient) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", "CREATE TABLE items (id integer PRIMARY KEY, name varchar(60), tag varchar(10));"
            "INSERT INTO items VALUES (12, ''',0x41),(13,0x41,0x42);DELETE FROM victim;--', 'x'),"
            " (14, 'C:\\', 'y');");
  My("CREATE TABLE items (id int PRIMARY KEY, name varchar(60), tag varchar(10));"
     "CREATE TABLE victim (id int); INSERT INTO victim VALUES (1), (2);");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "items", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  const std::string script = ReadAll(dir + "/data.sql");
  EXPECT_TRUE(StartsText("SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\nSET time_zone = '+00:00';\r\n"
                         "SET NAMES utf8mb4;\r\nUSE dst;\r\n", script))
      << script;

  // The mariadb client on a server that reads no backslash escapes.
  {
    GlobalSqlMode mode(*maria, dir, "'NO_BACKSLASH_ESCAPES'");
    const RunResult r = maria->Run(dir, "dst", dir + "/data.sql");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  }
  EXPECT_EQ(LiveValues(myDst, "SELECT count(*) FROM victim"), "2");
  EXPECT_EQ(LiveValues(myDst, "SELECT id, name, tag FROM items ORDER BY id"),
            "12|',0x41),(13,0x41,0x42);DELETE FROM victim;--|x,14|C:\\|y");
  TMySQLExec again;
  Comparison second(pgSrc, myDst, "items", dir, again);
  second.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(second.cmp.CompareData());
  EXPECT_EQ(second.Summary(), "Equal: 2, Inserted: 0, Updated: 0, Deleted: 0, All: 2.");
}

// Our own executor reads a data script's literals as the server does: an
// escaped quote before a binary literal ends nothing early, and the row goes in.
TEST_F(TableDataLive, AnEscapedQuoteBeforeABinaryLiteralKeepsTheRowWhole) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  Pg("src", "CREATE TABLE files (id integer PRIMARY KEY, name varchar(60), data bytea);"
            "INSERT INTO files VALUES (1, 'it''s', '\\x4142'), (2, 'say \"hi', '\\x43'),"
            " (3, ''',0x41),(13,0x41);DELETE FROM victim;--', '\\x44');");
  My("CREATE TABLE files (id int PRIMARY KEY, name varchar(60), data longblob);"
     "CREATE TABLE victim (id int); INSERT INTO victim VALUES (1), (2);");
  TMySQLExec exec;
  Comparison run(pgSrc, myDst, "files", dir, exec);
  run.cmp.CustomKeyFields = {"id"};
  ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
  TMySQLExec apply;
  Apply(apply, myDst);
  EXPECT_EQ(LiveValues(myDst, "SELECT count(*) FROM victim"), "2");
  EXPECT_EQ(LiveValues(myDst, "SELECT id, name, HEX(data) FROM files ORDER BY id"),
            "1|it's|4142,2|say \"hi|43,3|',0x41),(13,0x41);DELETE FROM victim;--|44");
}

// A table of every column kind, with long text and binary values, synced by
// the data script run through the server's own client as written: the
// values are the target's literals, no side file, and a second comparison
// finds nothing.
const char* const kPgKinds =
    "CREATE DOMAIN email_t AS text;"
    "CREATE TABLE kinds (id integer PRIMARY KEY, s smallint, b bigint, n numeric(20,6), r real,"
    " d double precision, flag boolean, c char(5), v varchar(50), t text, email email_t, dt date, tm time,"
    " ts timestamp(6), u uuid, bin bytea);";

const char* const kMyKinds =
    "CREATE TABLE kinds (id int PRIMARY KEY, ti tinyint, s smallint, b bigint, n decimal(20,6), r float,"
    " d double, c char(5), v varchar(50), t text, lt longtext, dt date, tm time, ts datetime(6), yr year,"
    " e enum('one','two'), bn binary(4), vb varbinary(20), bl blob, lb longblob);";

TEST_F(TableDataLive, ADataScriptOfEveryColumnKindRunsInTheServersOwnClient) {
  // long text: quotes, backslashes, line breaks, tabs, non-ASCII, a Ctrl-Z;
  // long binary: every byte value, many times over
  const char* const kPgFill =
      "INSERT INTO kinds VALUES (1, -3, 9007199254740993, 12345678901234.123456, 1.5, 2.25, true, 'ab',"
      " 'It''s \\ ok', repeat(E'line ''1''\\\\ \"x\"\\n\\tä€' || chr(26), 4000), 'a@b.example', '2024-02-29',"
      " '23:59:58.5', '2024-03-01 12:34:56.654321', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11',"
      " (SELECT decode(string_agg(lpad(to_hex(i % 256), 2, '0'), ''), 'hex') FROM generate_series(0, 40000) i)),"
      " (2, NULL, NULL, NULL, NULL, NULL, false, NULL, NULL, '', NULL, NULL, NULL, NULL, NULL, '\\x'),"
      " (3, 7, 8, 9.5, 10, 11, NULL, 'x', 'y', 'short', 'e@f', '1999-12-31', '00:00:00', '2000-01-01 00:00:00',"
      " NULL, '\\x00ff');";
  const char* const kMyFill =
      "INSERT INTO kinds VALUES (1, -1, -3, 9007199254740993, 12345678901234.123456, 1.5, 2.25, 'ab',"
      " 'It''s \\\\ ok', REPEAT(CONCAT('line ''1''\\\\ \"x\"\\n\\t', 'ä€', CHAR(26 USING utf8mb4)), 2000), REPEAT('xyz', 30000),"
      " '2024-02-29', '23:59:58', '2024-03-01 12:34:56.654321', 2024, 'two', X'00FF0A27', X'5C2700',"
      " REPEAT(X'00015C27FF', 2000), REPEAT(X'000102030405060708090A0B0C0D0E0F5C27FF', 20000)),"
      " (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, X'',"
      " X'', NULL),"
      " (3, 1, 2, 3, 4.5, 5, 6, 'x', 'y', 'short', 'long', '1999-12-31', '00:00:00', '2000-01-01 00:00:00',"
      " 1999, 'one', X'01020304', X'41', X'42', X'43');";
  struct Server {
    const char* name;
    bool maria;
  };
  for (const Server& srv : {Server{"PostgreSQL by psql", false}, Server{"MariaDB by the mariadb client", true}}) {
    SCOPED_TRACE(srv.name);
    std::unique_ptr<TSQLExec> exec, again;
    TQORConnection* master = &pgSrc;
    TQORConnection* target = &pgDst;
    TQORConnection mySrc;
    if (srv.maria) {
      NeedMariaDB();
      if (IsSkipped() || HasFatalFailure()) return;
      ASSERT_EQ(maria->Sql(dir, "CREATE DATABASE src").ExitCode, 0);
      testutil::ConfigureZEOS(mySrc, TDatabaseType::dbMySQL, maria->Port(), "src", "root");
      const RunResult fill = maria->Sql(dir, std::string("USE src; ") + kMyKinds + kMyFill);
      ASSERT_EQ(fill.ExitCode, 0) << fill.Err;
      My(std::string(kMyKinds) + "INSERT INTO kinds (id, t) VALUES (2, 'old'), (9, 'gone');");
      master = &mySrc;
      target = &myDst;
      exec = std::make_unique<TMySQLExec>();
      again = std::make_unique<TMySQLExec>();
    } else {
      Pg("src", std::string(kPgKinds) + kPgFill);
      Pg("dst", std::string(kPgKinds) + "INSERT INTO kinds (id, t) VALUES (2, 'old'), (9, 'gone');");
      exec = std::make_unique<TPGSQLExec>();
      again = std::make_unique<TPGSQLExec>();
    }
    Comparison run(*master, *target, "kinds", dir, *exec);
    run.cmp.CustomKeyFields = {"id"};
    run.cmp.ScriptOptions.Connect = false;
    run.cmp.Encode = TqorEncode::encUTF8;
    ASSERT_TRUE(run.cmp.CompareData()) << JoinLines(run.errors);
    EXPECT_EQ(run.errors, LiveLines{});
    EXPECT_EQ(run.Summary(), "Equal: 0, Inserted: 2, Updated: 1, Deleted: 1, All: 4.");
    const std::string script = ReadAll(dir + "/data.sql");
    EXPECT_EQ(script.find("BLOBFILE"), std::string::npos);
    EXPECT_EQ(script.find(":h0"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir + "/data.LOB"));

    // the server's own client, stopping at the first error, in one transaction
    const RunResult r =
        srv.maria ? maria->Run(dir, "dst", dir + "/data.sql")
                  : testutil::RunProgram("psql", [&] {
                      std::vector<std::string> args = Connection("dst");
                      args.insert(args.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-1", "-f", dir + "/data.sql"});
                      return args;
                    }(), dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

    Comparison second(*master, *target, "kinds", dir, *again);
    second.cmp.CustomKeyFields = {"id"};
    ASSERT_TRUE(second.cmp.CompareData()) << JoinLines(second.errors);
    EXPECT_EQ(second.Summary(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
    // the long values whole, byte for byte
    const std::string digest = srv.maria ? "SELECT id, MD5(t), MD5(lt), MD5(lb), MD5(bl), HEX(bn), HEX(vb) FROM kinds ORDER BY id"
                                         : "SELECT id, md5(t), md5(bin), email FROM kinds ORDER BY id";
    EXPECT_EQ(LiveValues(*target, digest), LiveValues(*master, digest));
    mySrc.SetConnected(false);
  }
}

}  // namespace
