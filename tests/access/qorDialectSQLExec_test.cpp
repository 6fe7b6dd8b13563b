// The executors of MS SQL Server, MySQL, Oracle, PostgreSQL, Sybase ASA,
// Sybase ASE and IBM DB2 without a server: scripts of each dialect loaded
// through its parser, and runs on a recorded connection kind that writes
// down every text sent, the login of every connect and whether a
// transaction was open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extract/RecordedConnection.h"
#include "access/qorASASQLExec.h"
#include "access/qorASESQLExec.h"
#include "access/qorDB2SQLExec.h"
#include "access/qorMSSQLExec.h"
#include "access/qorMySQLExec.h"
#include "access/qorOracleSQLExec.h"
#include "access/qorPGSQLExec.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;

namespace {

using Lines = std::vector<std::string>;

// Picks the executor class for a database type. A type without a case gives null, and both
// RecordedRun and the loading test use the result without a check, so a new type needs its case
// here before a test names it.
std::unique_ptr<TSQLExec> MakeExec(TDatabaseType aType) {
  switch (aType) {
    case TDatabaseType::dbMSSQL: return std::make_unique<TMSSQLExec>();
    case TDatabaseType::dbMySQL: return std::make_unique<TMySQLExec>();
    case TDatabaseType::dbOracle: return std::make_unique<TOracleSQLExec>();
    case TDatabaseType::dbPostgreSQL: return std::make_unique<TPGSQLExec>();
    case TDatabaseType::dbSybaseASA: return std::make_unique<TASASQLExec>();
    case TDatabaseType::dbSybaseASE: return std::make_unique<TASESQLExec>();
    case TDatabaseType::dbDB2: return std::make_unique<TDB2SQLExec>();
    default: return nullptr;
  }
}

// An executor of a type whose log and errors are kept, on a facade of the
// recorded kind logged in as the alias's user.
struct RecordedRun {
  // Builds the executor first, then wires it to the connection. The handlers capture this object's
  // address, so a run must stay where it was made and must not be copied or moved.
  explicit RecordedRun(TDatabaseType aType) : exec(MakeExec(aType)) {
    testutil::RegisterRecordedKind();
    // The recorded server is shared by all the tests, so each run starts by wiping what an earlier
    // one left: texts, logins, counts and the Answer hook. A test that needs its own Answer must
    // therefore set it after it has made its RecordedRun.
    RecordedServer() = {};
    conn.SetDatabaseType(aType);
    conn.SetConnectionType(TconnectionType::cnIBX);
    conn.ConnectionOptions().DatabaseName = "shop";
    conn.ConnectionOptions().UserName = "alias_user";
    conn.ConnectionOptions().Password = "alias_pw";
    exec->SetQORConnection(&conn);
    exec->OnLogNextLine = [this](TObject*, const std::string& l) { log.push_back(l); };
    exec->OnErrorMessage = [this](TObject*, const std::string& e) { errors.push_back(e); };
    conn.OnErrorMessage = [this](TObject*, const std::string& e) { errors.push_back("connection: " + e); };
    // What the facade itself sends while connecting (the server version,
    // the character set) is no statement of the run.
    conn.OnBeforeConnect = [this](TObject*) {
      // Marks where this connect's own texts will begin. The test's hook runs after that and may
      // throw, which is how a test makes the server refuse a login.
      setupFrom = RecordedServer().Sent.size();
      if (BeforeConnect) BeforeConnect();
    };
    // Keeps positions, not texts, so a statement of the run that happens to read like a setup text
    // is still counted as the run's. If a connect sends two texts at 0 and 1, setup becomes {0, 1}
    // and the first statement of the run is at 2. A second connect in the same run adds its own
    // range.
    conn.OnAfterConnect = [this](TObject*) {
      for (std::size_t i = setupFrom; i < RecordedServer().Sent.size(); ++i) setup.push_back(i);
    };
  }
  // Detaches the executor while the connection, the log and the error list still exist; the
  // members are destroyed only after this body, in reverse order of declaration.
  ~RecordedRun() { exec->SetQORConnection(nullptr); }
  // The texts of the run the server received, in order.
  Lines SentTexts() const {
    // Filters the shared list by position against setup, so the result depends on the connects
    // made so far. Call it after the run. Transaction flags are lost here; a test that needs them
    // reads RecordedServer().Sent itself.
    Lines texts;
    const auto& sent = RecordedServer().Sent;
    for (std::size_t i = 0; i < sent.size(); ++i)
      if (std::find(setup.begin(), setup.end(), i) == setup.end()) texts.push_back(sent[i].SQL);
    return texts;
  }

  // Optional hook of a test, called on each connect before the login; left empty, it is skipped.
  std::function<void()> BeforeConnect;
  // Start of the connect in progress, overwritten by the next one, whereas setup keeps growing
  // over all connects of the run.
  std::size_t setupFrom = 0;
  std::vector<std::size_t> setup;
  // Declared before exec, so it outlives the executor that was given its address.
  TQORConnection conn;
  std::unique_ptr<TSQLExec> exec;
  Lines log, errors;
};

}  // namespace

// ---- loading ---------------------------------------------------------------------------

TEST(DialectExecutors, ScriptsLoadThroughTheirParsers) {
  // One script for a dialect and what loading it must give. Count is the number of statements
  // after parsing, not of lines or terminators, and LastLine differs because some executors add
  // the count to their closing log line and others do not.
  struct Case {
    TDatabaseType Type;
    std::string Script;
    int Count;
    std::string LastLine;
    TDbObject LastKind;
  };
  // Each procedure or function body holds a semicolon or line breaks that must not split it. In
  // the MySQL script the two DELIMITER lines are no statements, which leaves SET NAMES, the table
  // and the procedure: 3. Oracle's CONNECT and ASA's Commit Work do count, so those scripts also
  // give 3.
  const std::vector<Case> cases{
      {TDatabaseType::dbMSSQL,
       "SET QUOTED_IDENTIFIER ON\r\nGO\r\nCREATE TABLE [dbo].[orders] ([id] int NOT NULL)\r\nGO\r\n"
       "CREATE PROCEDURE dbo.count_orders AS\r\nBEGIN\r\n  SELECT COUNT(*) FROM dbo.orders;\r\nEND\r\nGO\r\n",
       3, "Script loaded: 3 statements", TDbObject::dboProcedure},
      {TDatabaseType::dbMySQL,
       "SET NAMES utf8mb4;\nCREATE TABLE `orders` (`id` int NOT NULL);\nDELIMITER //\n"
       "CREATE PROCEDURE `count_orders`()\nBEGIN\n  SELECT COUNT(*) FROM `orders`;\nEND\n//\nDELIMITER ;\n",
       3, "Script loaded.", TDbObject::dboProcedure},
      {TDatabaseType::dbOracle,
       "CONNECT scott/tiger\nCREATE TABLE orders (id NUMBER(10) NOT NULL);\n"
       "CREATE OR REPLACE PROCEDURE count_orders AS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM orders;\nEND;\n/\n",
       3, "Script loaded: 3 statements", TDbObject::dboProcedure},
      {TDatabaseType::dbPostgreSQL,
       "SET SEARCH_PATH=sales;\nCREATE TABLE orders (id integer NOT NULL);\n"
       "CREATE FUNCTION count_orders() RETURNS bigint AS $$\n  SELECT count(*) FROM orders;\n$$ LANGUAGE sql;\n",
       3, "Script loaded.", TDbObject::dboProcedure},
      {TDatabaseType::dbSybaseASA,
       "CREATE TABLE DBA.orders (id integer NOT NULL)\r\ngo\r\nCommit Work\r\ngo\r\n"
       "CREATE PROCEDURE DBA.count_orders()\r\nBEGIN\r\n  SELECT COUNT(*) FROM DBA.orders;\r\nEND\r\ngo\r\n",
       3, "Script loaded: 3 statements", TDbObject::dboProcedure},
      {TDatabaseType::dbSybaseASE,
       "CREATE TABLE dbo.orders (id int NOT NULL)\r\ngo\r\n"
       "CREATE PROCEDURE dbo.count_orders AS\r\n  SELECT COUNT(*) FROM dbo.orders\r\ngo\r\n",
       2, "Script loaded.", TDbObject::dboProcedure},
      {TDatabaseType::dbDB2,
       "CREATE TABLE orders (id INTEGER NOT NULL);\nCREATE INDEX orders_ix ON orders (id);\n", 2, "Script loaded.",
       TDbObject::dboIndex},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TSQLExec> exec = MakeExec(c.Type);
    SCOPED_TRACE(exec->ClassName());
    Lines log, errors;
    exec->OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
    exec->OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
    exec->LoadScript(SplitLines(c.Script));
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list. The other checks of this form rely on the same.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(exec->MsgManager()->IsErr());
    EXPECT_EQ(exec->StatementsCount(), c.Count);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Loading script...");
    EXPECT_EQ(log.back(), c.LastLine);
    // Stops the test before the index below would become -1 for a script that loaded nothing.
    ASSERT_GT(exec->StatementsCount(), 0);
    const TStatement& last = *exec->GetStatement(exec->StatementsCount() - 1);
    EXPECT_EQ(static_cast<int>(last.ObjType), static_cast<int>(c.LastKind));
    EXPECT_EQ(last.Operation, TDbOperation::odbCreate);
    // The terminator comes from the dialect, not from what ended the statement in the script: the
    // MySQL procedure was closed by "//" and still has to report the type's own terminator.
    EXPECT_EQ(last.Term(), StatementTerminator(c.Type));
  }
}

// A PostgreSQL data script's statements after its SET BLOBFILE are data
// statements, which the executor runs with their BLOB markers read from the
// side file; before it a ":n" (an array slice) is the server's own text.
TEST(DialectExecutors, PostgreSQLStatementsAfterASetBlobFileAreDataStatements) {
  TPGSQLExec exec;
  Lines errors;
  exec.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  // The first UPDATE stands before SET BLOBFILE and the second after it, so the same keyword must
  // load as two different statement types. Only the second gets an object name and an operation.
  exec.LoadScript(SplitLines("UPDATE grid SET cells[1:n] = '{1}' WHERE id = 1;\n"
                             "SET BLOBFILE 'data.LOB';\n"
                             "INSERT INTO files (id, data)\r\nVALUES(3, :h00000005_00000005);\n"
                             "UPDATE files SET \r\ndata=:h00000000_00000004\r\nWHERE id = 1;\n"
                             "DELETE FROM public.files WHERE id = 5;\n"));
  EXPECT_EQ(errors, Lines{});
  ASSERT_EQ(exec.StatementsCount(), 5);
  struct Expected {
    TStatType Type;
    std::string ObjName;
    TDbOperation Operation;
  };
  // In script order, matched by index in the loop. The last entry expects "files" for
  // public.files: the schema is not part of the object name.
  const std::vector<Expected> expected{{TStatType::stStatement, "", TDbOperation::odbUnknown},
                                       {TStatType::stSetBlobFile, "data.LOB", TDbOperation::odbUnknown},
                                       {TStatType::stInsert, "files", TDbOperation::odbInsert},
                                       {TStatType::stUpdate, "files", TDbOperation::odbUpdate},
                                       {TStatType::stDelete, "files", TDbOperation::odbDelete}};
  for (int i = 0; i < 5; ++i) {
    const TStatement& st = *exec.GetStatement(i);
    SCOPED_TRACE(st.Caption());
    EXPECT_EQ(st.Typ, expected[static_cast<std::size_t>(i)].Type);
    EXPECT_EQ(st.ObjName(), expected[static_cast<std::size_t>(i)].ObjName);
    EXPECT_EQ(st.Operation, expected[static_cast<std::size_t>(i)].Operation);
  }
}

TEST(DialectExecutors, AnEmptyScriptLoadsNoStatement) {
  // These are the types whose closing log line carries the count; the others end with a plain
  // "Script loaded." as the cases above show.
  for (TDatabaseType type : {TDatabaseType::dbMSSQL, TDatabaseType::dbOracle, TDatabaseType::dbSybaseASA}) {
    std::unique_ptr<TSQLExec> exec = MakeExec(type);
    Lines log;
    exec->OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
    // A statement left from before, so that a count of 0 proves that loading replaces the list
    // even when the new script is empty.
    exec->Add("CREATE TABLE old (id int)", TStatType::stStatement);
    exec->LoadScript({});
    EXPECT_EQ(exec->StatementsCount(), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Script loaded: 0 statements") << exec->ClassName();
  }
}

// ---- the PostgreSQL search path ----------------------------------------------------------

TEST(DialectExecutors, PostgreSQLSearchPathIsQuotedWhereNeeded) {
  // Each change of schema adds a statement to the script. The repeated "Sales Dept" adds none, so
  // four calls give three statements.
  TPGSQLExec pg;
  pg.SetCurrentSchema("Sales Dept");
  pg.SetCurrentSchema("Sales Dept");
  pg.SetCurrentSchema("select");
  pg.SetCurrentSchema("x\"; DROP TABLE t; --");
  ASSERT_EQ(pg.StatementsCount(), 3);
  EXPECT_EQ(JoinLines(pg.GetStatement(0)->Text()), "SET SEARCH_PATH=\"Sales Dept\"");
  // The name is plain lower case and is quoted all the same, because it is a reserved word.
  EXPECT_EQ(JoinLines(pg.GetStatement(1)->Text()), "SET SEARCH_PATH=\"select\"");
  // A name that holds a double quote cannot end the statement early.
  EXPECT_EQ(JoinLines(pg.GetStatement(2)->Text()), "SET SEARCH_PATH=\"x\"\"; DROP TABLE t; --\"");
  // The executor remembers the name as it was given; the quoting and the doubled quote exist only
  // in the statement's text.
  EXPECT_EQ(pg.CurrentSchema(), "x\"; DROP TABLE t; --");
}

// ---- runs on the recorded kind ------------------------------------------------------------

TEST(DialectExecutors, OracleConnectLogsInAsTheScriptsUserAndBodiesGoWithLF) {
  RecordedRun run(TDatabaseType::dbOracle);
  run.exec->LoadScript(SplitLines(
      "CONNECT scott/tiger\r\n"
      "CREATE TABLE orders (id NUMBER(10) NOT NULL);\r\n"
      "CREATE OR REPLACE TRIGGER orders_bi BEFORE INSERT ON orders\r\nFOR EACH ROW\r\nBEGIN\r\n"
      "  :new.id := 1;\r\nEND;\r\n/\r\n"));
  ASSERT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.exec->StatementsCount(), 3);
  EXPECT_EQ(run.exec->GetStatement(0)->Typ, TStatType::stConnect);
  EXPECT_EQ(run.exec->GetStatement(2)->ObjType, TDbObject::dboTrigger);

  EXPECT_TRUE(run.exec->ExecuteScript()) << (run.errors.empty() ? "" : run.errors.front());
  // Opened with the alias's login before the run, then as the script's user.
  const auto& logins = RecordedServer().Logins;
  // Running the script opens the connection with the alias's login, and the CONNECT statement then
  // logs in anew, hence two logins for one run.
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].UserName, "alias_user");
  // The unquoted user name is folded to upper case, as Oracle does with unquoted identifiers,
  // while the password keeps its case.
  EXPECT_EQ(logins[1].UserName, "SCOTT");
  EXPECT_EQ(logins[1].Password, "tiger");
  EXPECT_TRUE(run.conn.Connected());

  const Lines sent = run.SentTexts();
  // Three statements but two texts: CONNECT is carried out as a login and never sent as SQL.
  ASSERT_EQ(sent.size(), 2u);
  // The table goes as written, the trigger's lines end in LF only.
  EXPECT_EQ(sent[0], "CREATE TABLE orders (id NUMBER(10) NOT NULL)");
  // The semicolon after END belongs to the PL/SQL block and stays, whereas the table's semicolon
  // was only a terminator and is gone. The "/" line is not sent, and :new.id must arrive untouched
  // rather than be taken for a parameter.
  EXPECT_EQ(sent[1], "CREATE OR REPLACE TRIGGER orders_bi BEFORE INSERT ON orders\nFOR EACH ROW\nBEGIN\n"
                     "  :new.id := 1;\nEND;");
  for (const TSentQuery& q : RecordedServer().Sent) EXPECT_TRUE(q.InTransaction) << q.SQL;
}

TEST(DialectExecutors, OracleLoadedPlSqlUnitsEndWithTheirSlashLineAndGoWithLF) {
  // Each unit of a loaded script as SQL*Plus writes it; the script the
  // executor gives back ends each unit with its "/" line, the other
  // statements with ";", and every unit reaches the server without CR.
  RecordedRun run(TDatabaseType::dbOracle);
  run.exec->LoadScript(SplitLines(
      "CREATE TABLE orders (id NUMBER(10) NOT NULL);\r\n"
      "CREATE OR REPLACE TRIGGER orders_bi BEFORE INSERT ON orders\r\nFOR EACH ROW\r\nBEGIN\r\n"
      "  :new.id := 1;\r\nEND;\r\n/\r\n"
      "CREATE OR REPLACE FUNCTION order_count RETURN NUMBER IS\r\n  n NUMBER;\r\nBEGIN\r\n"
      "  SELECT COUNT(*) INTO n FROM orders;\r\n  RETURN n;\r\nEND;\r\n/\r\n"
      "CREATE EDITIONABLE PACKAGE order_api AS\r\n  PROCEDURE touch;\r\nEND order_api;\r\n/\r\n"
      "BEGIN\r\n  NULL;\r\nEND;\r\n/\r\n"
      "CREATE INDEX orders_ix ON orders (id);\r\n"));
  ASSERT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.exec->StatementsCount(), 6);
  Lines text;
  run.exec->GetScript(text, false);
  // An empty line follows each terminator. The anonymous BEGIN block and the EDITIONABLE package
  // must also count as PL/SQL units; ended with ";" alone, they would not be closed when the
  // script is read back.
  EXPECT_EQ(text, (Lines{"CREATE TABLE orders (id NUMBER(10) NOT NULL);", "",
                         "CREATE OR REPLACE TRIGGER orders_bi BEFORE INSERT ON orders", "FOR EACH ROW", "BEGIN",
                         "  :new.id := 1;", "END;", "/", "",
                         "CREATE OR REPLACE FUNCTION order_count RETURN NUMBER IS", "  n NUMBER;", "BEGIN",
                         "  SELECT COUNT(*) INTO n FROM orders;", "  RETURN n;", "END;", "/", "",
                         "CREATE EDITIONABLE PACKAGE order_api AS", "  PROCEDURE touch;", "END order_api;", "/", "",
                         "BEGIN", "  NULL;", "END;", "/", "", "CREATE INDEX orders_ix ON orders (id);", ""}));

  EXPECT_TRUE(run.exec->ExecuteScript()) << (run.errors.empty() ? "" : run.errors.front());
  const Lines sent = run.SentTexts();
  ASSERT_EQ(sent.size(), 6u);
  // The "/" that GetScript writes after the unit belongs to the script's form only and must not
  // reach the server.
  EXPECT_EQ(sent[2], "CREATE OR REPLACE FUNCTION order_count RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n"
                     "  SELECT COUNT(*) INTO n FROM orders;\n  RETURN n;\nEND;");
  for (const std::string& s : sent) EXPECT_EQ(s.find('\r'), std::string::npos) << s;
}

TEST(DialectExecutors, OracleRefusedConnectFailsTheStatement) {
  RecordedRun run(TDatabaseType::dbOracle);
  run.exec->LoadScript(SplitLines("CONNECT scott/wrong\nCREATE TABLE t (id NUMBER);\n"));
  // The server refuses SCOTT: the statement fails with the refusal.
  run.BeforeConnect = [&run] {
    // Refuses only SCOTT, so the first login as alias_user succeeds and the failure falls on the
    // CONNECT statement, not on opening the run.
    if (run.conn.ConnectionOptions().UserName == "SCOTT") throw EDatabaseError("ORA-01017: invalid username/password");
  };
  // The exception thrown while connecting must not escape: the run returns false and the text is
  // kept on the statement.
  EXPECT_FALSE(run.exec->ExecuteScript());
  ASSERT_FALSE(run.exec->GetStatement(0)->ErrMsg().empty());
  EXPECT_NE(run.exec->GetStatement(0)->ErrMsg().find("ORA-01017"), std::string::npos)
      << run.exec->GetStatement(0)->ErrMsg();
  EXPECT_NE(run.exec->Errors(), 0);
}

TEST(DialectExecutors, MSSQLCreateDatabaseGoesOutsideATransactionAndTheRunClosesAgain) {
  RecordedRun run(TDatabaseType::dbMSSQL);
  run.exec->LoadScript(SplitLines("CREATE DATABASE shop\r\nGO\r\nCREATE TABLE dbo.t (id int)\r\nGO\r\n"
                                  "INSERT INTO dbo.t (id) VALUES (1)\r\nGO\r\n"));
  ASSERT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.exec->StatementsCount(), 3);
  ASSERT_EQ(run.exec->GetStatement(0)->Typ, TStatType::stCreateDb);
  ASSERT_EQ(run.exec->GetStatement(2)->Typ, TStatType::stInsert);
  EXPECT_TRUE(run.exec->ExecuteScript()) << (run.errors.empty() ? "" : run.errors.front());
  // Read directly because the transaction flag of each text is needed. The positions below hold
  // only if connecting sends nothing of its own here, which the count of three checks too.
  const auto& sent = RecordedServer().Sent;
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].SQL, "CREATE DATABASE shop");
  EXPECT_FALSE(sent[0].InTransaction);
  EXPECT_EQ(sent[1].SQL, "CREATE TABLE dbo.t (id int)");
  EXPECT_FALSE(sent[1].InTransaction);
  // Data statements run in the run's transaction.
  EXPECT_TRUE(sent[2].InTransaction);
  // CREATE DATABASE must not cause a reconnect: all three statements share the one connect.
  EXPECT_EQ(RecordedServer().Connects, 1);
  // The connection was closed before the run: it is closed again.
  EXPECT_FALSE(run.conn.Connected());
  // The insert opened a transaction, so the run has to end it before it closes the connection.
  EXPECT_FALSE(RecordedServer().InTransaction);
}

TEST(DialectExecutors, RunsOfTheOtherTypesLeaveTheConnectionOpen) {
  // MS SQL Server is not in the list because its run closes a connection that it opened itself, as
  // the test above shows.
  for (TDatabaseType type : {TDatabaseType::dbMySQL, TDatabaseType::dbOracle, TDatabaseType::dbPostgreSQL,
                             TDatabaseType::dbSybaseASA, TDatabaseType::dbSybaseASE, TDatabaseType::dbDB2}) {
    for (bool empty : {false, true}) {
      // Made anew for each pass, which resets the recorded server; otherwise the connect count
      // would add up over the types.
      RecordedRun run(type);
      SCOPED_TRACE(run.exec->ClassName() + (empty ? " empty" : ""));
      if (!empty) run.exec->Add("CREATE TABLE t (id integer)", TStatType::stStatement);
      EXPECT_TRUE(run.exec->ExecuteScript());
      EXPECT_TRUE(run.conn.Connected());
      // Holds for the empty run as well: it opens the connection though it has nothing to send.
      EXPECT_EQ(RecordedServer().Connects, 1);
      EXPECT_EQ(run.SentTexts(), empty ? Lines{} : Lines{"CREATE TABLE t (id integer)"});
    }
  }
}

TEST(DialectExecutors, ASACommitSendsNothingAndCreateDatabaseIsAStatement) {
  RecordedRun run(TDatabaseType::dbSybaseASA);
  run.exec->Add("CREATE DATABASE 'c:\\data\\shop.db'", TStatType::stCreateDb, "shop");
  run.exec->Add_Commit();
  run.exec->Add("CREATE TABLE DBA.t (id integer)", TStatType::stStatement);
  Lines text;
  run.exec->GetScript(text, false);
  // The commit is written into the script with its own go line but, unlike the other statements,
  // without an empty line after it.
  EXPECT_EQ(text, (Lines{"CREATE DATABASE 'c:\\data\\shop.db'", "go", "", "Commit Work", "go",
                         "CREATE TABLE DBA.t (id integer)", "go", ""}));
  EXPECT_TRUE(run.exec->ExecuteScript()) << (run.errors.empty() ? "" : run.errors.front());
  // The commit appears in the script above but not among the texts sent, so two of the three
  // statements arrive.
  EXPECT_EQ(run.SentTexts(), (Lines{"CREATE DATABASE 'c:\\data\\shop.db'", "CREATE TABLE DBA.t (id integer)"}));
  EXPECT_EQ(RecordedServer().Connects, 1);
  EXPECT_TRUE(run.conn.Connected());
}

TEST(DialectExecutors, PostgreSQLFailedDDLKeepsTheDataStatementsBeforeIt) {
  RecordedRun run(TDatabaseType::dbPostgreSQL);
  run.exec->Add("INSERT INTO t (id) VALUES (1)", TStatType::stInsert);
  run.exec->Add("CREATE TABLE broken (", TStatType::stStatement);
  run.exec->Add("CREATE TABLE u (id integer)", TStatType::stStatement);
  RecordedServer().Answer = [](const TSentQuery& q) -> TRecordedRows {
    // Compares the whole text, so only this statement fails; the savepoint texts and the other
    // statements get an empty answer.
    if (q.SQL == "CREATE TABLE broken (") throw EDatabaseError("syntax error at end of input");
    return {};
  };
  EXPECT_FALSE(run.exec->ExecuteScript());
  EXPECT_EQ(run.exec->Errors(), 1);
  EXPECT_TRUE(run.exec->GetStatement(0)->ErrMsg().empty());
  EXPECT_EQ(run.exec->GetStatement(1)->ErrMsg(), "syntax error at end of input");
  // The savepoint is set only while data statements wait for their commit.
  EXPECT_EQ(run.SentTexts(), (Lines{"SAVEPOINT SORVANE_STATEMENT", "INSERT INTO t (id) VALUES (1)",
                                    "SAVEPOINT SORVANE_STATEMENT", "CREATE TABLE broken (",
                                    "ROLLBACK TO SAVEPOINT SORVANE_STATEMENT", "SAVEPOINT SORVANE_STATEMENT",
                                    "CREATE TABLE u (id integer)"}));
  // The pending insert must have been brought to an end by the run itself, even though a statement
  // failed.
  EXPECT_FALSE(RecordedServer().InTransaction);
}

// A Sybase ASE script of ddlgen's form is split at its go lines by the ASE
// reader: the statements only ASE has (lock schemes with storage options,
// a procedure called without exec, setuser) load without error, a column
// named GOODS at the start of a line ends no batch, and each batch is one
// statement with its text.
TEST(DialectExecutors, SybaseASEScriptIsSplitAtItsGoLines) {
  TASESQLExec exec;
  Lines errors;
  exec.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  // Four go lines give four batches. GOODS begins with the same two letters as the separator, so a
  // reader that looked only at the start of a line would cut the table in two.
  exec.LoadScript(SplitLines("use sales\ngo\nsetuser 'dbo'\ngo\n"
                             "create table dbo.stock (id int not null,\nGOODS varchar(10) null)\n"
                             "lock datarows\nwith exp_row_size = 1, identity_gap = 10\non 'default'\ngo\n"
                             "sp_placeobject 'default', 'dbo.stock'\ngo\n"));
  EXPECT_EQ(errors, Lines{});
  EXPECT_FALSE(exec.MsgManager()->IsErr());
  ASSERT_EQ(exec.StatementsCount(), 4);
  EXPECT_EQ(exec.GetStatement(0)->Text(), Lines{"use sales"});
  const TStatement& table = *exec.GetStatement(2);
  // The name comes back in upper case and without its owner, although the script says dbo.stock.
  EXPECT_EQ(table.ObjName(), "STOCK");
  EXPECT_EQ(table.ObjType, TDbObject::dboTable);
  EXPECT_EQ(table.Operation, TDbOperation::odbCreate);
  // The two lines of the column list plus the lock, with and on lines make five; the go line is
  // not part of the text.
  EXPECT_EQ(table.Text().size(), 5u);
  EXPECT_EQ(exec.GetStatement(3)->Text(), Lines{"sp_placeobject 'default', 'dbo.stock'"});
}
