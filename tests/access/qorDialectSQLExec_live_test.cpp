// The MySQL and PostgreSQL executors against real servers: a throw-away
// MariaDB server and a throw-away PostgreSQL 15 cluster, each on a free
// loopback port, reached through the multi-database connection kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ExecutorRun.h"
#include "app/mariadb_harness.h"
#include "app/postgres_harness.h"
#include "access/qorMySQLExec.h"
#include "access/qorPGSQLExec.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RunResult;

namespace {

using Lines = std::vector<std::string>;

// The first column of every row of a query on the facade, joined by ",".
std::string Values(TQORConnection& aConn, const std::string& aSQL) {
  std::unique_ptr<TQORQuery> q = aConn.CreateQuery();
  q->SetSQL(aSQL);
  q->Open();
  std::string values;
  for (; !q->Eof(); q->Next()) values += (values.empty() ? "" : ",") + q->Fields()[0].AsString();
  return values;
}

// An executor's log and errors.
struct Recorder {
  explicit Recorder(TSQLExec& aExec, TQORConnection& aConn) {
    aExec.OnLogNextLine = [this](TObject*, const std::string& l) { log.push_back(l); };
    aExec.OnErrorMessage = [this](TObject*, const std::string& e) { errors.push_back(e); };
    aConn.OnErrorMessage = [this](TObject*, const std::string& e) { errors.push_back("connection: " + e); };
  }
  int Count(const std::string& aStart) const {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return StartsText(aStart, l); }));
  }
  Lines log, errors;
};

// ---- MariaDB -----------------------------------------------------------------------------

class MySQLExecLive : public testutil::MariaDBTcpSuite {
 protected:
  void SetUp() override {
    MariaDBTcpSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "sorvane-myexec-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    const RunResult r = server->Sql(dir, "CREATE DATABASE shop");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    testutil::ConfigureZEOS(conn, TDatabaseType::dbMySQL, server->Port(), "shop", "root");
  }
  void TearDown() override {
    exec.SetQORConnection(nullptr);
    conn.SetConnected(false);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  std::string dir;
  TQORConnection conn;
  TMySQLExec exec;
};

TEST_F(MySQLExecLive, AFailingFourthStatementFailsAloneWithoutBreakOnError) {
  exec.LoadScript(SplitLines(
      "SET NAMES utf8mb4;\n"
      "CREATE TABLE `customers` (`id` int NOT NULL, `name` varchar(40), PRIMARY KEY (`id`));\n"
      "CREATE TABLE `orders` (`id` int NOT NULL, `customer_id` int, PRIMARY KEY (`id`));\n"
      "ALTER TABLE `no_such_table` ADD COLUMN `x` int;\n"
      "ALTER TABLE `orders` ADD COLUMN `total` decimal(10,2);\n"
      "CREATE INDEX `orders_customer` ON `orders` (`customer_id`);\n"
      "INSERT INTO `customers` (`id`, `name`) VALUES (1, 'Ann');\n"
      "ALTER TABLE `orders` ADD CONSTRAINT `orders_customer_fk` FOREIGN KEY (`customer_id`) "
      "REFERENCES `customers` (`id`);\n"
      "CREATE VIEW `big_orders` AS SELECT `id`, `total` FROM `orders` WHERE `total` > 100;\n"
      "DELIMITER //\n"
      "CREATE PROCEDURE `count_orders`()\nBEGIN\n  SELECT COUNT(*) FROM `orders`;\nEND\n//\n"
      "DELIMITER ;\n"));
  ASSERT_FALSE(exec.MsgManager()->IsErr());
  ASSERT_EQ(exec.StatementsCount(), 10);
  ASSERT_EQ(exec.GetStatement(0)->Typ, TStatType::stSetNames);

  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  exec.SetBreakOnError(false);
  EXPECT_FALSE(exec.ExecuteScript());
  // Only the fourth statement failed, with the server's own text.
  EXPECT_EQ(exec.Errors(), 1);
  ASSERT_EQ(rec.errors.size(), 1u);
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const std::string& err = exec.GetStatement(i)->ErrMsg();
    if (i == 3)
      EXPECT_NE(err.find("no_such_table"), std::string::npos) << err;
    else
      EXPECT_EQ(err, "") << i;
  }
  EXPECT_EQ(rec.log.back(), "< Script executed: 1 errors... >");
  // The connection stays open, and the other nine are applied.
  ASSERT_TRUE(conn.Connected());
  EXPECT_EQ(Values(conn, "SELECT table_name FROM information_schema.tables WHERE table_schema = 'shop' "
                         "ORDER BY table_name"),
            "big_orders,customers,orders");
  EXPECT_EQ(Values(conn, "SELECT column_name FROM information_schema.columns WHERE table_schema = 'shop' AND "
                         "table_name = 'orders' ORDER BY ordinal_position"),
            "id,customer_id,total");
  EXPECT_EQ(Values(conn, "SELECT index_name FROM information_schema.statistics WHERE table_schema = 'shop' AND "
                         "table_name = 'orders' AND index_name = 'orders_customer'"),
            "orders_customer");
  EXPECT_EQ(Values(conn, "SELECT name FROM customers"), "Ann");
  EXPECT_EQ(Values(conn, "SELECT constraint_name FROM information_schema.referential_constraints "
                         "WHERE constraint_schema = 'shop'"),
            "orders_customer_fk");
  EXPECT_EQ(Values(conn, "SELECT routine_name FROM information_schema.routines WHERE routine_schema = 'shop'"),
            "count_orders");
}

TEST_F(MySQLExecLive, ADataStatementBeforeAFailingDDLStaysApplied) {
  exec.Add("CREATE TABLE t (id int NOT NULL PRIMARY KEY)", TStatType::stStatement);
  exec.Add("INSERT INTO t (id) VALUES (1)", TStatType::stInsert);
  exec.Add("ALTER TABLE no_such_table ADD x int", TStatType::stStatement);
  exec.Add("INSERT INTO t (id) VALUES (2)", TStatType::stInsert);
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_FALSE(exec.ExecuteScript());
  // The server committed the first insert before the failing DDL: it is
  // neither undone nor reported as failed.
  EXPECT_EQ(exec.Errors(), 1) << JoinLines(rec.errors);
  EXPECT_EQ(exec.GetStatement(1)->ErrMsg(), "");
  EXPECT_EQ(Values(conn, "SELECT id FROM t ORDER BY id"), "1,2");
}

// A script in the form the update script is written, loaded back and run by
// our own executor: the terminator "//" inside a literal with an escaped
// quote ends nothing, as the mariadb client reads it, so no statement of
// the literal runs. The script's own sql_mode says how its literals read.
TEST_F(MySQLExecLive, ALiteralsTerminatorAndEscapedQuoteEndNothing) {
  ASSERT_EQ(server->Sql(dir, "CREATE TABLE shop.victim (id int PRIMARY KEY); INSERT INTO shop.victim VALUES (1), (2)")
                .ExitCode,
            0);
  const std::string script =
      "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n"
      "DELIMITER //\r\n\r\n"
      "CREATE PROCEDURE p()\r\nBEGIN\r\n  SELECT 'x\\'//\r\nDROP TABLE victim//\r\n' AS a, \"y\\\"//\" AS b;"
      " -- //\r\n  /* // */ # //\r\nEND\r\n//\r\n\r\n"
      "DELIMITER ;\r\n\r\n"
      "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\r\n"
      "DELIMITER //\r\n"
      "CREATE PROCEDURE q()\r\nBEGIN\r\n  SELECT 'C:\\' AS path;\r\nEND//\r\n"
      "DELIMITER ;\r\n"
      "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n";
  exec.LoadScript(SplitLines(script));
  ASSERT_FALSE(exec.MsgManager()->IsErr()) << exec.MsgManager()->Messages().front()->Msg;
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(rec.errors);
  EXPECT_EQ(Values(conn, "SELECT id FROM victim ORDER BY id"), "1,2");
  EXPECT_EQ(Values(conn, "SELECT routine_name FROM information_schema.routines WHERE routine_schema = 'shop' "
                         "ORDER BY routine_name"),
            "p,q");
  EXPECT_EQ(Values(conn, "SELECT routine_definition FROM information_schema.routines WHERE routine_schema = 'shop' "
                         "AND routine_name = 'q'"),
            "BEGIN\r\n  SELECT 'C:\\' AS path;\r\nEND");
}

// A script with LF line ends, loaded and run by our own executor: a
// routine's literal keeps its bytes (LF, and an escaped CR as written),
// though the script is read with CR LF between its statements.
TEST_F(MySQLExecLive, ARoutinesLiteralKeepsItsLineBreakBytes) {
  exec.LoadScript({"DELIMITER //\nCREATE PROCEDURE two()\nBEGIN\n  SELECT HEX('line1\nline2\\r\nline3') AS t;\nEND\n//\n"
                   "CREATE FUNCTION lf() RETURNS VARCHAR(20) DETERMINISTIC RETURN \"a\nb\"//\nDELIMITER ;\n"});
  ASSERT_FALSE(exec.MsgManager()->IsErr()) << exec.MsgManager()->Messages().front()->Msg;
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(rec.errors);
  EXPECT_EQ(Values(conn, "CALL two()"), "6C696E65310A6C696E65320D0A6C696E6533");
  EXPECT_EQ(Values(conn, "SELECT HEX(lf())"), "610A62");
}

// A script whose load found an error is not run, not even in part: what
// was misread may be a literal's text taken for a statement.
TEST_F(MySQLExecLive, AScriptThatLoadedWithAnErrorDoesNotRun) {
  ASSERT_EQ(server->Sql(dir, "CREATE TABLE shop.victim (id int PRIMARY KEY); INSERT INTO shop.victim VALUES (1), (2)")
                .ExitCode,
            0);
  exec.LoadScript(SplitLines("CREATE TABLE made (id int);\nDROP TABLE victim;\nNOT A STATEMENT;\n"));
  ASSERT_TRUE(exec.MsgManager()->IsErr());
  ASSERT_GE(exec.StatementsCount(), 2);
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_FALSE(exec.ExecuteScript());
  ASSERT_EQ(rec.errors.size(), 1u);
  EXPECT_TRUE(StartsText("Script not executed: loading it found ", rec.errors[0])) << rec.errors[0];
  exec.ExecuteStatement(exec.GetStatement(1));
  EXPECT_EQ(rec.errors.size(), 2u);
  // Refused before the connection was opened.
  EXPECT_FALSE(conn.Connected());
  conn.SetConnected(true);
  EXPECT_EQ(Values(conn, "SELECT id FROM victim ORDER BY id"), "1,2");
  EXPECT_EQ(Values(conn, "SELECT table_name FROM information_schema.tables WHERE table_schema = 'shop'"), "victim");
  // A list made anew (a comparison's) runs again.
  exec.Clear();
  exec.Add("CREATE TABLE made (id int)", TStatType::stStatement);
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(rec.errors);
}

// ---- PostgreSQL --------------------------------------------------------------------------

class PGExecLive : public testutil::PostgresHarness {
 protected:
  PGExecLive() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(CreateDb("shop").ExitCode, 0);
    testutil::ConfigureZEOS(conn, TDatabaseType::dbPostgreSQL, port, "shop", "postgres");
  }
  void TearDown() override {
    exec.SetQORConnection(nullptr);
    conn.SetConnected(false);
    PostgresHarness::TearDown();
  }
  TQORConnection conn;
  TPGSQLExec exec;
};

TEST_F(PGExecLive, MixedCaseSchemaIsQuotedAndSetOnce) {
  exec.Add("CREATE SCHEMA \"Sales\"", TStatType::stStatement);
  exec.SetCurrentSchema("Sales");
  exec.Add("CREATE TABLE orders (id integer NOT NULL)", TStatType::stStatement);
  exec.SetCurrentSchema("Sales");
  exec.Add("CREATE VIEW open_orders AS SELECT id FROM orders", TStatType::stStatement);
  exec.SetCurrentSchema("public");
  exec.Add("CREATE TABLE notes (id integer)", TStatType::stStatement);
  ASSERT_EQ(exec.StatementsCount(), 6);
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(rec.errors);
  EXPECT_EQ(rec.Count("< Exec SQL >: SET SEARCH_PATH=\"Sales\""), 1) << JoinLines(rec.log);
  EXPECT_EQ(rec.Count("< Exec SQL >: SET SEARCH_PATH"), 2);
  ASSERT_TRUE(conn.Connected());
  EXPECT_EQ(Values(conn, "SELECT table_schema || '.' || table_name FROM information_schema.tables "
                         "WHERE table_schema IN ('Sales', 'public', 'sales') ORDER BY 1"),
            "Sales.open_orders,Sales.orders,public.notes");
}

TEST_F(PGExecLive, CreateDatabaseIsRefusedWithTheExecutorsMessage) {
  exec.Add("CREATE DATABASE other", TStatType::stCreateDb, "other", TDbObject::dboDatabase, TDbOperation::odbCreate);
  exec.Add("CREATE TABLE t (id integer)", TStatType::stStatement);
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.GetStatement(0)->ErrMsg(), "Cann't create database.");
  EXPECT_EQ(rec.Count("CREATE DATABASE not implemented"), 1) << JoinLines(rec.log);
  // The next statement opens the connection again and runs.
  EXPECT_EQ(exec.GetStatement(1)->ErrMsg(), "");
  EXPECT_EQ(exec.Errors(), 1);
  ASSERT_TRUE(conn.Connected());
  EXPECT_EQ(Values(conn, "SELECT count(*) FROM pg_database WHERE datname = 'other'"), "0");
  EXPECT_EQ(Values(conn, "SELECT count(*) FROM t"), "0");
}

TEST_F(PGExecLive, AFailedDDLUndoesOnlyItself) {
  exec.Add("CREATE TABLE t (id integer PRIMARY KEY)", TStatType::stStatement);
  exec.Add("INSERT INTO t (id) VALUES (1)", TStatType::stInsert);
  exec.Add("ALTER TABLE no_such_table ADD x integer", TStatType::stStatement);
  exec.Add("INSERT INTO t (id) VALUES (2)", TStatType::stInsert);
  exec.Add("CREATE INDEX t_id ON t (id)", TStatType::stStatement);
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors(), 1) << JoinLines(rec.errors);
  EXPECT_EQ(exec.GetStatement(1)->ErrMsg(), "");
  EXPECT_NE(exec.GetStatement(2)->ErrMsg().find("no_such_table"), std::string::npos);
  EXPECT_EQ(Values(conn, "SELECT id FROM t ORDER BY id"), "1,2");
  EXPECT_EQ(Values(conn, "SELECT indexname FROM pg_indexes WHERE indexname = 't_id'"), "t_id");
}

}  // namespace

namespace {

// An update saved with its own COMMIT (new enum labels committed before the
// rest uses them), read back and run as one transaction: the COMMIT ends
// that transaction as psql -1 ends it, and when a later statement fails the
// log says that what ran before the COMMIT stays.
TEST_F(PGExecLive, ASavedUpdatesOwnCommitEndsItsTransactionAndItsLabelsStay) {
  WriteFile("type.sql", "CREATE TYPE status AS ENUM ('new', 'paid');\n");
  ASSERT_EQ(Psql("shop", "type.sql").ExitCode, 0);
  exec.LoadScript(SplitLines("ALTER TYPE public.status ADD VALUE 'refunded' AFTER 'paid';\n"
                             "COMMIT;\nBEGIN;\n"
                             "CREATE VIEW refunded AS SELECT 'refunded'::public.status AS s;\n"
                             "CREATE TABLE later (id integer);\n"
                             "ALTER TABLE no_such_table ADD x integer;\n"));
  exec.SetBreakOnError(true);
  Recorder rec(exec, conn);
  exec.SetQORConnection(&conn);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors(), 1) << JoinLines(rec.errors);
  EXPECT_EQ(rec.Count("< Update rolled back to its last COMMIT: what ran before it is kept by the target >"), 1)
      << JoinLines(rec.log);
  EXPECT_EQ(rec.Count("< Update rolled back: the target database is as it was >"), 0) << JoinLines(rec.log);
  conn.SetConnected(true);
  EXPECT_EQ(Values(conn, "SELECT string_agg(e::text, ',') FROM unnest(enum_range(NULL::status)) e"), "new,paid,refunded");
  EXPECT_EQ(Values(conn, "SELECT count(*) FROM pg_class WHERE relname IN ('refunded', 'later')"), "0");
}

}  // namespace
