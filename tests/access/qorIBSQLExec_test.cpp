// The script executor running its list against the real Firebird engine,
// embedded in this process on database files in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "app/firebird_harness.h"
#include "model/objects/qorCompObj.h"
#include "access/qorDBEngine.h"
#include "access/qorIBSQLExec.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testutil::RunProgram;
using testutil::RunResult;

using testutil::EngineLockDir;

// Fixture that gives each test a new database file, made by isql-fb in a temporary folder of its
// own. The executor exec runs its statement list over conn, which SetUp configures but leaves
// closed. Log lines and errors are gathered in log and errors, while the outcome in the database
// is read back through Value, whose separate connection sees only committed work.
class IBSQLExecRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_FALSE(EngineLockDir().empty());
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. dir is set
    // only after it succeeds: TearDown also runs when SetUp fails, and an empty dir tells it that
    // there is nothing to remove.
    std::string tmpl = (fs::temp_directory_path() / "sorvane-exec-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    db = dir + "/target.fdb";
    std::ofstream(dir + "/create.sql") << "CREATE DATABASE '" << db << "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n";
    // The script is named without a path because isql-fb is started in dir.
    const RunResult r = RunProgram("isql-fb", {"-q", "-i", "create.sql"}, dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    conn.SetDatabaseType(TDatabaseType::dbInterBase);
    conn.SetConnectionType(TconnectionType::cnFIB);
    conn.ConnectionOptions().DatabaseName = db;
    conn.ConnectionOptions().UserName = "SYSDBA";
    // The prefix tells errors raised by the connection itself from those the executor reports,
    // since both handlers write to the same list. AFailedConnectIsAnError relies on it.
    conn.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back("connection: " + t); };
    exec.Name = "IBSQLExec";
    exec.SetQORConnection(&conn);
    exec.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    exec.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  }
  void TearDown() override {
    // The flag outlives the fixture, so a test that sets it to stop its run would otherwise stop
    // the runs of later tests as well.
    TerminateFlag = false;
    if (!dir.empty()) fs::remove_all(dir);
  }
  TStatement* Add(const std::string& aText, TStatType aTyp = TStatType::stStatement) {
    return exec.Add(aText, aTyp, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
  }
  // One value read over a connection of its own.
  std::string Value(const std::string& aSQL) {
    TQORConnection c;
    c.SetDatabaseType(TDatabaseType::dbInterBase);
    c.SetConnectionType(TconnectionType::cnFIB);
    c.ConnectionOptions().DatabaseName = db;
    c.ConnectionOptions().UserName = "SYSDBA";
    c.SetConnected(true);
    // The bracketed results are texts that no expected value uses, so a failed connect or an empty
    // result shows up in the comparison instead of passing as data. Only the first column of the
    // first row is read.
    if (!c.Connected()) return "<no connection>";
    auto q = c.CreateQuery();
    q->SetSQL(aSQL);
    q->Open();
    return q->Eof() ? "<eof>" : Trim(q->Fields()[0].AsString());
  }
  std::string Tables() {
    // The inner SELECT sorts the names before LIST joins them, so tests can compare against a
    // fixed text such as "A,B,C,D". TRIM drops the blanks that pad names in the system tables, and
    // the flag test leaves out the engine's own tables.
    return Value(
        "SELECT LIST(TRIM(RDB$RELATION_NAME), ',') FROM (SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
        "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1)");
  }
  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }
  // Exactly one statement fails here: index 2 creates A again after index 0. Indexes 3 to 5 show
  // whether a run went on past the failure, as C and D exist only if it did.
  void SixStatements() {
    Add("CREATE TABLE A (ID INTEGER)");
    Add("CREATE TABLE B (ID INTEGER)");
    Add("CREATE TABLE A (ID INTEGER)");
    Add("CREATE TABLE C (ID INTEGER)");
    Add("INSERT INTO C VALUES (1)", TStatType::stInsert);
    Add("CREATE TABLE D (ID INTEGER)");
  }

  std::string dir, db;
  TQORConnection conn;
  TIBSQLExec exec;
  std::vector<std::string> log, errors;
};

TEST_F(IBSQLExecRun, AFailedStatementDoesNotStopTheRun) {
  SixStatements();
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors(), 1);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(exec.StatSeq[2]->ErrMsg().empty());
  for (int i : {0, 1, 3, 4, 5}) EXPECT_TRUE(exec.StatSeq[static_cast<std::size_t>(i)]->ErrMsg().empty()) << i;
  EXPECT_TRUE(Logged("< Script executed: 1 errors... >"));
  EXPECT_FALSE(conn.Connected());  // closed before the run, closed after it
  EXPECT_EQ(Tables(), "A,B,C,D");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM C"), "1");
}

// The run ends at index 2, so C, its insert and D are never reached, while A and B from before the
// failure stay in the database.
TEST_F(IBSQLExecRun, BreakOnErrorStopsAfterTheFailure) {
  SixStatements();
  exec.SetBreakOnError(true);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_TRUE(Logged("< Break on Error! >"));
  EXPECT_TRUE(Logged("< Script executed: 1 errors... >"));
  EXPECT_EQ(Tables(), "A,B");
}

TEST_F(IBSQLExecRun, AStoppedRunReportsNoSuccess) {
  SixStatements();
  // The handler runs after each statement. Setting the flag at index 1 ends the run before the
  // duplicate CREATE at index 2, so the result is false because of the stop and not because of a
  // failed statement.
  exec.OnAfterStatementExecute = [](TObject*, int index) {
    if (index == 1) TerminateFlag = true;
  };
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_FALSE(Logged("< Script executed successfully! >"));
  EXPECT_TRUE(Logged("< Script execution stopped >"));
  EXPECT_EQ(Tables(), "A,B");
}

// The duplicate key at index 3 loses only its own row: rows 1 and 2 survive. A failing DDL
// statement behaves differently, as the next test shows.
TEST_F(IBSQLExecRun, AFailingInsertUndoesOnlyItself) {
  Add("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
  Add("INSERT INTO T VALUES (1)", TStatType::stInsert);
  Add("INSERT INTO T VALUES (2)", TStatType::stInsert);
  Add("INSERT INTO T VALUES (1)", TStatType::stInsert);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors(), 1);
  EXPECT_FALSE(exec.StatSeq[3]->ErrMsg().empty());
  EXPECT_EQ(Value("SELECT LIST(ID, ',') FROM (SELECT ID FROM T ORDER BY ID)"), "1,2");
}

TEST_F(IBSQLExecRun, AFailingStatementReportsTheDataItUndid) {
  Add("CREATE TABLE T (ID INTEGER)");
  Add("INSERT INTO T VALUES (1)", TStatType::stInsert);
  Add("CREATE TABLE T (ID INTEGER)");
  EXPECT_FALSE(exec.ExecuteScript());
  // The failing DDL statement rolled the open transaction back, and with
  // it the insert: both are errors, none is reported as applied.
  EXPECT_EQ(exec.Errors(), 2);
  // The insert at index 1 had succeeded when it ran and gets its message only once index 2 has
  // failed. The count below is "0" and not a query error because the table from index 0 was kept.
  EXPECT_FALSE(exec.StatSeq[1]->ErrMsg().empty());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM T"), "0");
}

TEST_F(IBSQLExecRun, BlobMarkersReadTheSideFile) {
  std::string bytes;
  // The factor 13 is odd, so the pattern passes through all 256 byte values, zero included, before
  // it repeats. A read or write that treats the data as text would therefore show. 70000 bytes is
  // also more than the 65535 that fit in one BLOB segment.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 13) & 0xff);
  // The two leading bytes make the offset matter. A marker holds offset and length in hexadecimal:
  // h00000002_00011170 skips "xx" and takes 0x11170 = 70000 bytes, which is all of the pattern.
  std::ofstream(dir + "/update.lob", std::ios::binary) << "xx" << bytes;
  // Loaded from its file, the script resolves the bare name of its BLOB file.
  std::ofstream(dir + "/update.sql") << "CREATE TABLE T (ID INTEGER, DATA BLOB SUB_TYPE 0);\n"
                                        "SET BLOBFILE 'update.lob';\n"
                                        "INSERT INTO T VALUES (1, :h00000002_00011170);\n"
                                        "INSERT INTO T VALUES (2, :H00000002_00000000);\n";
  exec.LoadFromFile(dir + "/update.sql");
  ASSERT_EQ(exec.StatementsCount(), 4);
  EXPECT_EQ(exec.StatSeq[1]->Typ, TStatType::stSetBlobFile);
  EXPECT_EQ(exec.StatSeq[2]->Typ, TStatType::stInsert);
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(errors);
  EXPECT_EQ(exec.BlobFileName(), dir + "/update.lob");
  // A marker of length zero, here with a capital H, stores an empty BLOB. With NULL in its place
  // OCTET_LENGTH would be NULL and not 0.
  EXPECT_EQ(Value("SELECT OCTET_LENGTH(DATA) FROM T WHERE ID = 2"), "0");
  TQORConnection c;
  c.SetDatabaseType(TDatabaseType::dbInterBase);
  c.SetConnectionType(TconnectionType::cnFIB);
  c.ConnectionOptions().DatabaseName = db;
  c.ConnectionOptions().UserName = "SYSDBA";
  c.SetConnected(true);
  auto q = c.CreateQuery();
  q->SetSQL("SELECT DATA FROM T WHERE ID = 1");
  q->Open();
  ASSERT_FALSE(q->Eof());
  // The comparison is made inside EXPECT_TRUE so that a mismatch does not print two values of
  // 70000 bytes.
  EXPECT_TRUE(q->Fields()[0].AsBytes() == bytes);
}

// A marker whose bytes cannot be read fails its statement: the row is not
// written with NULL in place of the value.
TEST_F(IBSQLExecRun, UnreadableMarkersFailTheirStatements) {
  // The file holds 10 bytes while the markers below ask for 0x10 = 16 from offset 0, which gives
  // the numbers in the expected message.
  std::ofstream(dir + "/short.lob", std::ios::binary) << "0123456789";
  struct Case {
    const char* id;
    std::string blobFile, expectedError;
  } cases[] = {
      {"missing side file", dir + "/missing.lob", "BlobFile not found: " + dir + "/missing.lob"},
      {"short read", dir + "/short.lob",
       "BlobFile " + dir + "/short.lob: 16 bytes from offset 0 wanted, 10 read"},
  };
  for (const Case& c : cases) {
    // Both cases share one executor and one database, so the statement list and the errors are
    // emptied here, and RECREATE TABLE replaces the table left by the case before.
    exec.Clear();
    errors.clear();
    Add("RECREATE TABLE T (ID INTEGER, DATA BLOB SUB_TYPE 0)");
    exec.Add("SET BLOBFILE '" + c.blobFile + "'", TStatType::stSetBlobFile, c.blobFile);
    Add("INSERT INTO T VALUES (1, :h00000000_00000010)", TStatType::stInsert);
    Add("INSERT INTO T VALUES (2, NULL)", TStatType::stInsert);
    Add("INSERT INTO T VALUES (3, :H00000000_00000010)", TStatType::stInsert);
    EXPECT_FALSE(exec.ExecuteScript()) << c.id;
    const bool missing = c.blobFile.ends_with("missing.lob");
    // A missing file already fails SET BLOBFILE, and both marker inserts fail after it, which
    // makes 3. A short file is accepted by SET BLOBFILE, so only the 2 inserts fail.
    EXPECT_EQ(exec.Errors(), missing ? 3 : 2) << c.id;
    EXPECT_EQ(exec.StatSeq[1]->ErrMsg(), missing ? c.expectedError : "") << c.id;
    // After a failed SET BLOBFILE the markers still count as markers: each insert repeats the
    // file's error instead of falling back to an ordinary parameter. Row 2 has no marker and is
    // the only one written.
    EXPECT_EQ(exec.StatSeq[2]->ErrMsg(), c.expectedError) << c.id;
    EXPECT_EQ(exec.StatSeq[4]->ErrMsg(), c.expectedError) << c.id;
    EXPECT_EQ(Value("SELECT LIST(ID) FROM T"), "2") << c.id;
  }
}

// Without a SET BLOBFILE a marker is an ordinary parameter: NULL, or what
// the host gives.
TEST_F(IBSQLExecRun, MarkersWithoutABlobFileAskTheHost) {
  Add("CREATE TABLE T (ID INTEGER, DATA VARCHAR(20))");
  Add("INSERT INTO T VALUES (1, :h00000000_00000010)", TStatType::stInsert);
  Add("INSERT INTO T VALUES (2, :OTHER)", TStatType::stInsert);
  std::vector<std::string> asked;
  // The parameter comes by reference, so a value set here goes into the statement. OTHER is left
  // untouched and is stored as NULL. Names arrive without the colon and in the case the script
  // uses.
  exec.OnGetParamValue = [&asked](TObject*, TParam& p) {
    asked.push_back(p.Name);
    if (p.Name != "OTHER") p.SetAsString("given");
  };
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(errors);
  EXPECT_EQ(asked, (std::vector<std::string>{"h00000000_00000010", "OTHER"}));
  EXPECT_EQ(Value("SELECT LIST(ID || '=' || COALESCE(DATA, 'NULL')) FROM (SELECT * FROM T ORDER BY ID)"),
            "1=given,2=NULL");
}

// SET NAMES is kept for the next attachment, neither logged nor sent; a
// disabled statement is logged as skipped; a connection open before the run
// stays open.
TEST_F(IBSQLExecRun, SetNamesReachesTheNextConnect) {
  // The connection is opened before SET NAMES runs, so the new character set can only take effect
  // when the CONNECT statement attaches again.
  conn.SetConnected(true);
  ASSERT_TRUE(conn.Connected()) << JoinLines(errors);
  exec.Add("SET NAMES WIN1251", TStatType::stSetNames, "WIN1251");
  exec.Add("CONNECT '" + db + "' USER 'SYSDBA'", TStatType::stConnect);
  TStatement* skipped = exec.Add("CREATE TABLE SKIPPED (ID INTEGER)", TStatType::stStatement, "SKIPPED",
                                 TDbObject::dboTable, TDbOperation::odbCreate);
  skipped->Disabled = true;
  Add("CREATE TABLE T (ID INTEGER)");
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(errors);
  EXPECT_EQ(exec.Errors(), 0);
  EXPECT_EQ(exec.IBServerOptions().DBCharSet(), "WIN1251");
  EXPECT_EQ(conn.IBServerOptions().DBCharSet(), "WIN1251");
  EXPECT_TRUE(Logged("Dialect: 3. DBCharSet: WIN1251."));
  EXPECT_TRUE(Logged("< Skipping statement >: " + skipped->Caption()));
  for (const std::string& line : log) EXPECT_EQ(line.find("SET NAMES"), std::string::npos) << line;
  EXPECT_TRUE(conn.Connected());
  conn.SetConnected(false);
  EXPECT_EQ(Tables(), "T");
}

// CREATE DATABASE creates the connection's database and connects to it; a
// second run cannot create it again.
TEST_F(IBSQLExecRun, CreateDatabaseStatement) {
  // conn is pointed at a file that does not exist yet, and the database made by SetUp plays no
  // part in this test. Table N can only be created if the first statement leaves the connection
  // attached to the new file.
  const std::string created = dir + "/created.fdb";
  conn.ConnectionOptions().DatabaseName = created;
  exec.Add("CREATE DATABASE '" + created + "' USER 'SYSDBA'", TStatType::stCreateDb);
  Add("CREATE TABLE N (ID INTEGER)");
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(errors);
  EXPECT_TRUE(fs::exists(created));
  EXPECT_FALSE(conn.Connected());
  EXPECT_FALSE(exec.ExecuteScript());
  // The text is compared letter by letter, so the spelling "Cann't" has to match the executor's
  // message.
  EXPECT_EQ(exec.StatSeq[0]->ErrMsg(), "Cann't create database.");
}

// A failed CONNECT is the statement's error: counted, never a success line.
TEST_F(IBSQLExecRun, AFailedConnectIsAnError) {
  exec.Add("CONNECT '" + dir + "/missing.fdb' USER 'SYSDBA'", TStatType::stConnect);
  Add("CREATE TABLE T (ID INTEGER)");
  EXPECT_FALSE(exec.ExecuteScript());
  // The path from the CONNECT statement is taken over into the executor's options even though the
  // attachment fails.
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, dir + "/missing.fdb");
  EXPECT_FALSE(exec.StatSeq[0]->ErrMsg().empty());
  EXPECT_FALSE(Logged("< Script executed successfully! >"));
  // No message came through the connection's own handler, so the failure is reported once, by the
  // executor, as the error of its statement.
  for (const std::string& e : errors) EXPECT_FALSE(e.starts_with("connection: ")) << e;
}

// "UPDATE ..." is not valid SQL, so the run can succeed only if that text is not sent. The command
// is built from the object type, the name and the description instead. The apostrophe in "it's"
// checks quoting, and the field entry needs its last argument, "T", to know its table.
TEST_F(IBSQLExecRun, DescriptionsThroughCommentOn) {
  Add("CREATE TABLE T (ID INTEGER)");
  TStatement* d = exec.Add("UPDATE ...", TStatType::stDescription, "T", TDbObject::dboTable, TDbOperation::odbDescription);
  d->SetDescription("it's the table");
  TStatement* f = exec.Add("UPDATE ...", TStatType::stDescription, "ID", TDbObject::dboField,
                           TDbOperation::odbDescription, "T");
  f->SetDescription("the key");
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(errors);
  EXPECT_EQ(Value("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"), "it's the table");
  EXPECT_EQ(Value("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T'"), "the key");
}

// In COMMENT ON mode the statement's own text runs; a refused one fails with
// the server's message.
TEST_F(IBSQLExecRun, DescriptionsInCommentModeRunTheirOwnText) {
  exec.IBServerOptions().IBCompareOptions().UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  Add("CREATE TABLE T (ID INTEGER)");
  exec.Add("COMMENT ON TABLE T IS 'own text'", TStatType::stDescription, "T", TDbObject::dboTable,
           TDbOperation::odbDescription)
      ->SetDescription("not this");
  exec.Add("COMMENT ON TABLE NO_SUCH IS 'x'", TStatType::stDescription, "NO_SUCH", TDbObject::dboTable,
           TDbOperation::odbDescription);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors(), 1);
  // The message must name the missing table, which shows that it comes from this statement. The
  // comment set at index 1 is still there after the failure at index 2.
  EXPECT_NE(exec.StatSeq[2]->ErrMsg().find("NO_SUCH"), std::string::npos) << exec.StatSeq[2]->ErrMsg();
  EXPECT_TRUE(Logged("<Update Description>"));
  EXPECT_EQ(Value("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"), "own text");
}

// An update script as the comparer writes it, RECONNECT and SET TERM
// blocks included, loaded and run by the executor itself.
TEST_F(IBSQLExecRun, LoadedUpdateScriptRunsWithItsReconnect) {
  // The order of the parts matters. SET NAMES has to come before CONNECT to apply to it, and the
  // ALTER TABLE after RECONNECT finds CUSTOMERS only if the table was committed before the
  // connection was closed. SET TERM lets the semicolons inside the procedure body pass without
  // ending the statement, and :ID and :NAME there are the procedure's variables, not parameters to
  // fill in.
  const std::string script =
      "SET SQL DIALECT 3;\r\n\r\nSET NAMES UTF8;\r\n\r\nCONNECT '" + db +
      "' USER 'SYSDBA';\r\n\r\nCREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(40));\r\n\r\n"
      "RECONNECT;\r\n\r\nALTER TABLE CUSTOMERS ADD CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID);\r\n\r\n"
      "SET TERM ^ ;\r\n\r\nCREATE PROCEDURE GET_NAME (ID INTEGER) RETURNS (NAME VARCHAR(40))\r\nAS\r\nBEGIN\r\n"
      "  SELECT NAME FROM CUSTOMERS WHERE ID = :ID INTO :NAME;\r\n  SUSPEND;\r\nEND^\r\n\r\nSET TERM ; ^\r\n";
  exec.LoadScript(SplitLines(script));
  ASSERT_FALSE(exec.MsgManager()->IsErr());
  EXPECT_TRUE(exec.ExecuteScript()) << JoinLines(errors);
  EXPECT_TRUE(Logged("ReConnect..."));
  EXPECT_EQ(exec.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_EQ(Tables(), "CUSTOMERS");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'GET_NAME'"), "1");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_CUSTOMERS'"), "1");
}

TEST_F(IBSQLExecRun, OneStatementInItsOwnTransaction) {
  // Single statements run outside ExecuteScript, so the test itself has to supply the executor's
  // connection options, connect, and disconnect at the end.
  exec.ConnectionOptions().Assign(conn.ConnectionOptions());
  exec.ConnectToDatabase();
  ASSERT_TRUE(conn.Connected()) << JoinLines(errors);
  TStatement* good = Add("CREATE TABLE T (ID INTEGER)");
  TStatement* bad = Add("CREATE TABLE T (ID INTEGER)");
  exec.ExecuteStatement(good);
  exec.ExecuteStatement(bad);
  // A statement that succeeded is marked Disabled, and a script run skips such statements, so it
  // would not be executed twice. The failed one stays enabled and keeps its message.
  EXPECT_TRUE(good->Disabled);
  EXPECT_FALSE(bad->Disabled);
  EXPECT_FALSE(bad->ErrMsg().empty());
  // A transaction is still open after the failure. T is found in the database after the
  // disconnect, so the second statement's error did not undo the first.
  EXPECT_TRUE(conn.InTransaction());
  exec.DisconnectFromDatabase();
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(Tables(), "T");
}

}  // namespace
}  // namespace qor
