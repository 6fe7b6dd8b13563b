// The InterBase/Firebird connection kind against the real Firebird engine,
// run embedded in this process on database files in a temporary folder
// (no server, no password), with a lock folder of its own.
#include "access/qorConnection_FIBDB.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/firebird_harness.h"
#include "access/qorDBEngine.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testutil::OnPath;
using testutil::RunProgram;
using testutil::RunResult;

using testutil::EngineLockDir;

// Records what a facade reports.
struct Events {
  // The sequence holds events of all sorts in the order they came; the other two keep the texts of
  // errors and log lines.
  std::vector<std::string> sequence, errors, logs;
  // An error goes into two lists, so that a test can check when it came apart from what it said.
  void Wire(TQORCustomConnection& c) {
    c.OnBeforeConnect = [this](TObject*) { sequence.push_back("before connect"); };
    c.OnAfterConnect = [this](TObject*) { sequence.push_back("after connect"); };
    c.OnAfterDisconnect = [this](TObject*) { sequence.push_back("after disconnect"); };
    c.OnErrorMessage = [this](TObject*, const std::string& t) {
      sequence.push_back("error");
      errors.push_back(t);
    };
    c.OnLogNextLine = [this](TObject*, const std::string& t) { logs.push_back(t); };
  }
  // Counts by prefix, because some log lines go on with text that varies, such as the server
  // version.
  int Count(const std::string& aLogPrefix) const {
    int n = 0;
    for (const std::string& l : logs) n += l.starts_with(aLogPrefix) ? 1 : 0;
    return n;
  }
};

// Gives each test a temporary folder of its own and owns the facades made in it, so tests share no
// database file.
class FirebirdConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs and must cope with
    // an empty dir.
    if (!OnPath("isql-fb")) GTEST_SKIP() << "the Firebird tools are not installed (firebird3.0-utils)";
    // The tools are given this folder through their environment, so it must exist before any of
    // them starts.
    ASSERT_FALSE(EngineLockDir().empty());
    // mkdtemp needs the six X at the end and writes the real name over them, hence a string that
    // can be changed.
    std::string tmpl = (fs::temp_directory_path() / "sorvane-fbconn-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // Set only once the folder exists, so TearDown cannot remove a path this test did not create.
    dir = tmpl;
  }
  void TearDown() override {
    // The facades go first, which releases their attachments before the database files are
    // deleted.
    connections.clear();
    if (!dir.empty()) fs::remove_all(dir);
  }

  // A facade of the Firebird kind on a database of the folder.
  TQORConnection& Facade(const std::string& aDatabase, Events& aEvents, const std::string& aUser = "SYSDBA") {
    // Returns the facade configured but not connected, so a test can still change options or
    // handlers.
    auto c = std::make_unique<TQORConnection>();
    c->SetDatabaseType(TDatabaseType::dbInterBase);
    c->SetConnectionType(DefaultConnectionType(TDatabaseType::dbInterBase));
    c->ConnectionOptions().DatabaseName = aDatabase;
    c->ConnectionOptions().UserName = aUser;
    aEvents.Wire(*c);
    // The vector holds pointers, so the reference returned stays good when later facades make the
    // vector grow.
    connections.push_back(std::move(c));
    return *connections.back();
  }
  // The cast is unchecked and holds for facades of the Firebird kind. The count is a running total
  // and does not fall on a disconnect.
  int AttachCount(TQORConnection& c) { return static_cast<TQORFIBDatabase*>(c.QORDatabase())->AttachCount(); }

  RunResult Tool(const std::string& aProgram, const std::vector<std::string>& aArgs) {
    // The tools use the same lock folder as the engine embedded in this process, so both
    // coordinate their access to one file. They also run in dir, which is why scripts are given by
    // bare name.
    return RunProgram(aProgram, aArgs, dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
  }
  // Runs a script through isql-fb.
  RunResult Isql(const std::string& aScript) {
    // The stream is a temporary and closes at the end of this statement, so the script is on disk
    // before isql-fb reads it.
    std::ofstream(dir + "/script.sql", std::ios::binary) << aScript;
    // With -bail isql stops at the first error instead of going on, which lets the exit code tell
    // whether the script worked.
    return Tool("isql-fb", {"-q", "-bail", "-i", "script.sql"});
  }
  // A database made by isql-fb.
  std::string MakeDatabase(const std::string& aName, const std::string& aOptions, int aDialect = 3) {
    // The path goes into a quoted literal as it is, so aName must hold no quote. The dialect is
    // set before CREATE DATABASE because the new database takes it from the client.
    const std::string path = dir + "/" + aName;
    const RunResult r = Isql("SET SQL DIALECT " + std::to_string(aDialect) + ";\nCREATE DATABASE '" + path +
                             "' USER 'SYSDBA' " + aOptions + ";\n");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return path;
  }
  // Gives the first column of the first row. It is trimmed because CHAR columns come padded with
  // blanks, and "<eof>" tells a missing row from an empty value.
  std::string QueryOne(TQORConnection& c, const std::string& aSQL) {
    std::unique_ptr<TQORQuery> q = c.CreateQuery();
    q->SetSQL(aSQL);
    q->Open();
    return q->Eof() ? std::string("<eof>") : Trim(q->Fields()[0].AsString());
  }

  std::string dir;
  std::vector<std::unique_ptr<TQORConnection>> connections;
};

// One facade creates the database as the user it's, a second one opens it as SYSDBA without being
// told anything about its page size or character set.
TEST_F(FirebirdConnection, CreatesADatabaseAndAttachesInUtf8) {
  // A quote in the file name and in the user name: both are doubled.
  const std::string path = dir + "/it's.fdb";
  // An empty password leaves the PASSWORD clause out.
  EXPECT_EQ(FIBCreateDatabaseSQL(path, "it's", "", 8192, "WIN1251"),
            "CREATE DATABASE '" + ReplaceAll(path, "'", "''") +
                "' USER 'it''s'\r\nPAGE_SIZE 8192\r\nDEFAULT CHARACTER SET WIN1251\r\n");
  // The character set goes into the statement without quotes, so a text that is more than one name
  // is refused rather than passed on.
  EXPECT_THROW(FIBCreateDatabaseSQL(path, "u", "", 0, "WIN1251 COLLATE X"), EDatabaseError);

  Events created;
  TQORConnection& maker = Facade(path, created, "it's");
  maker.IBServerOptions().SetDBCharSet("WIN1251");
  maker.IBServerOptions().IBDatabaseOptions().PageSize = 8192;
  ASSERT_TRUE(maker.CreateDatabase()) << JoinLines(created.errors);
  ASSERT_TRUE(fs::exists(path));

  Events events;
  TQORConnection& c = Facade(path, events);
  // Makes sure the later check that the option is still empty proves something.
  ASSERT_TRUE(c.IBServerOptions().DBCharSet().empty());
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << JoinLines(events.errors);
  // The connection speaks UTF8 whatever the database's set; the options
  // keep what the user gave.
  EXPECT_EQ(c.IBServerOptions().DBCharSet(), "");
  EXPECT_EQ(static_cast<TQORFIBDatabase*>(c.QORDatabase())->AttachedCharSet(), "UTF8");
  EXPECT_EQ(AttachCount(c), 1);
  EXPECT_EQ(events.Count("Charset: UTF8"), 1);
  EXPECT_EQ(events.Count("Connect to: '" + ReplaceAll(path, "'", "''") + "'..."), 1);
  EXPECT_EQ(events.Count("Server version: "), 1);
  // This facade was never given a page size, so 8192 was read from the database.
  EXPECT_EQ(c.IBServerOptions().IBDatabaseOptions().PageSize, 8192);
  // The owner comes back as IT'S: the name is folded to upper case, and the doubled quote was read
  // as one.
  EXPECT_EQ(QueryOne(c, "SELECT MON$OWNER FROM MON$DATABASE"), "IT'S");
  EXPECT_EQ(QueryOne(c, "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"), "WIN1251");
  EXPECT_EQ(events.sequence, (std::vector<std::string>{"before connect", "after connect"}));

  // Connecting again through the same facade needs no second attachment.
  c.SetConnected(false);
  c.SetConnected(true);
  // The count runs on through the disconnect: 1 for the first connect and 1 for this one.
  EXPECT_EQ(AttachCount(c), 2);
}

TEST_F(FirebirdConnection, ADialectOneDatabaseIsOpenedInDialectOne) {
  const std::string path = MakeDatabase("d1.fdb", "DEFAULT CHARACTER SET NONE", 1);
  Events events;
  TQORConnection& c = Facade(path, events);
  c.IBServerOptions().SetDBCharSet("NONE");
  // Asks for dialect 3 on a database of dialect 1, so the two disagree when the connect starts.
  c.IBServerOptions().SQLDialect = 3;
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << JoinLines(events.errors);
  // One SetConnected takes two attachments here, where a database of the requested dialect needs
  // one. The second is in the dialect the database turned out to have.
  EXPECT_EQ(AttachCount(c), 2);
  // Unlike the character set, the dialect option is overwritten with the one really in use.
  EXPECT_EQ(c.IBServerOptions().SQLDialect, 1);
  EXPECT_EQ(c.IBServerOptions().IBDatabaseOptions().DBSQLDialect, 1);
  // Double quotes are strings in dialect 1.
  EXPECT_EQ(QueryOne(c, "SELECT \"text\" FROM RDB$DATABASE"), "text");
}

TEST_F(FirebirdConnection, ADatabaseWithoutDefaultCharacterSet) {
  const std::string path = MakeDatabase("none.fdb", "");
  Events events;
  TQORConnection& c = Facade(path, events);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << JoinLines(events.errors);
  // Firebird 3 stores NONE; the connection speaks UTF8 all the same (in
  // NONE the server would write '?' for letters beyond ASCII into its catalog).
  EXPECT_EQ(static_cast<TQORFIBDatabase*>(c.QORDatabase())->ReadCharSet(), "NONE");
  EXPECT_EQ(static_cast<TQORFIBDatabase*>(c.QORDatabase())->AttachedCharSet(), "UTF8");
  // Finding NONE in the database causes no second attachment.
  EXPECT_EQ(AttachCount(c), 1);
}

// The facts the engine gives equal those its own tools print.
TEST_F(FirebirdConnection, DatabaseFactsEqualThoseOfTheTools) {
  const std::string path = MakeDatabase("facts.fdb", "PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8");
  // gfix gives the file values that the test chose, so a reader that merely returned defaults
  // would fail.
  ASSERT_EQ(Tool("gfix", {"-buffers", "300", "-user", "SYSDBA", path}).ExitCode, 0);
  ASSERT_EQ(Tool("gfix", {"-write", "async", "-user", "SYSDBA", path}).ExitCode, 0);

  // Runs once for the writable and once for the read-only database. An ASSERT inside leaves only
  // the lambda, so the test itself goes on after it.
  auto check = [&](bool aReadOnly) {
    Events events;
    TQORConnection& c = Facade(path, events);
    c.SetConnected(true);
    ASSERT_TRUE(c.Connected()) << JoinLines(events.errors);
    TIBDatabaseOptions facts;
    // Copied while connected, so the comparisons do not depend on what the options hold after the
    // disconnect.
    facts.Assign(c.IBServerOptions().IBDatabaseOptions());
    const std::string info = c.TestConnectInfo(false);
    // The facade lets go of the file before the tools look at it, and before gfix later changes
    // the mode, which needs the database to itself.
    c.SetConnected(false);

    const RunResult stat = Tool("fbstat", {"-h", path});
    ASSERT_EQ(stat.ExitCode, 0) << stat.Err;
    // Returns what follows a label at the start of a line. A label that is not found gives
    // "<missing>", which equals no number and so fails the comparison.
    auto statValue = [&](const std::string& aLabel) {
      for (const std::string& line : SplitLines(stat.Out)) {
        const std::string t = Trim(line);
        if (t.starts_with(aLabel)) return Trim(t.substr(aLabel.size()));
      }
      return std::string("<missing>");
    };
    EXPECT_EQ(statValue("Page size"), std::to_string(facts.PageSize));
    EXPECT_EQ(statValue("ODS version"),
              std::to_string(facts.ODSMajorVersion) + "." + std::to_string(facts.ODSMinorVersion));
    EXPECT_EQ(statValue("Database dialect"), std::to_string(facts.DBSQLDialect));
    EXPECT_EQ(statValue("Page buffers"), std::to_string(facts.NumBuffers));
    const std::string attributes = statValue("Attributes");
    // The header lists an attribute only when it is on, so its absence has to match a zero.
    EXPECT_EQ(attributes.find("force write") != std::string::npos, facts.ForcedWrites != 0) << attributes;
    EXPECT_EQ(attributes.find("read only") != std::string::npos, facts.ReadOnly != 0) << attributes;
    EXPECT_EQ(facts.ReadOnly != 0, aReadOnly);
    // The checks against fbstat show that both agree; these fixed values show that both also agree
    // with what gfix and CREATE DATABASE set.
    EXPECT_EQ(facts.ForcedWrites, 0);
    EXPECT_EQ(facts.PageSize, 16384);
    EXPECT_EQ(facts.NumBuffers, 300);

    // isql's SHOW DATABASE agrees.
    std::ofstream(dir + "/show.sql") << "SHOW DATABASE;\n";
    const RunResult show = Tool("isql-fb", {"-q", "-user", "SYSDBA", "-i", "show.sql", path});
    for (const std::string& line :
         {"PAGE_SIZE " + std::to_string(facts.PageSize), "Sweep interval = " + std::to_string(facts.SweepInterval),
          std::string("Forced Writes are OFF"),
          "ODS = " + std::to_string(facts.ODSMajorVersion) + "." + std::to_string(facts.ODSMinorVersion)})
      EXPECT_NE(show.Out.find(line), std::string::npos) << line << "\n" << show.Out;

    EXPECT_TRUE(info.starts_with(facts.ServerVersion + " (")) << info;
    EXPECT_NE(info.find("Page size     : 16384\r\n"), std::string::npos) << info;
    // 300 buffers of 16384 bytes are 4915200 bytes, which is 4800 Kb.
    EXPECT_NE(info.find("Buffers       : 300 pages (4800 Kb)\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find(aReadOnly ? "Read-only     : True" : "Read-only     : False"), std::string::npos) << info;
  };
  check(false);
  // A read-only database opens as well: its transaction reads only.
  ASSERT_EQ(Tool("gfix", {"-mode", "read_only", "-user", "SYSDBA", path}).ExitCode, 0);
  check(true);
}

TEST_F(FirebirdConnection, ParametersAndBlobsRoundTrip) {
  const std::string path = MakeDatabase("data.fdb", "DEFAULT CHARACTER SET UTF8");
  Events events;
  TQORConnection& c = Facade(path, events);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << JoinLines(events.errors);
  std::unique_ptr<TQORQuery> q = c.CreateQuery();
  q->SetSQL(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), DATA BLOB SUB_TYPE 0, "
      "NOTE BLOB SUB_TYPE 1, AMOUNT NUMERIC(15,2), STAMP TIMESTAMP, D DATE, FLAG BOOLEAN, BIG BIGINT, "
      "R DOUBLE PRECISION, C CHAR(3))");
  q->ExecSQL();
  // Firebird wants a new table committed before other statements can use it.
  c.Commit();

  std::string bytes;
  // The term i / 256 shifts the pattern by one every 256 bytes: byte 0 is 0 and byte 256 is 1. A
  // block lost, repeated or swapped therefore shows. The data also has zero bytes, which would cut
  // it short if it were handled as a C string.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xff);
  TDateTime stamp{};
  // Four decimals of a second are the finest that a Firebird TIMESTAMP stores, so nothing may be
  // rounded on the way.
  ASSERT_TRUE(TryStrToDateTime("2024-02-29 13:45:07.1234", stamp));

  q->SetSQL("INSERT INTO T VALUES (:ID, :NAME, :DATA, :NOTE, :AMOUNT, :STAMP, :D, :FLAG, :BIG, :R, :C)");
  // One for each marker in the statement, in their order, which the access by position below
  // relies on.
  ASSERT_EQ(q->Params().Count(), 11);
  // Lower case finds the marker :ID, so parameter names ignore case.
  q->ParamByName("id").SetAsInteger(1);
  q->ParamByName("NAME").SetAsString("O'Brien \xE2\x98\x83");
  q->ParamByName("DATA").SetAsBlob(bytes);
  // The semicolon, the comment sign and the colon would matter in a statement; in a value they
  // must pass as plain text.
  q->ParamByName("NOTE").SetAsString("a note; -- :not a marker");
  // Given as text, so the decimal does not pass through a binary fraction.
  q->ParamByName("AMOUNT").SetAsString("-12.05");
  q->ParamByName("STAMP").SetAsDateTime(stamp);
  // The same moment with its time goes into a DATE column, which keeps the day: it is read back as
  // 00:00:00.
  q->ParamByName("D").SetAsDateTime(stamp);
  q->ParamByName("FLAG").SetAsBoolean(true);
  q->ParamByName("BIG").SetAsInt64(-9000000000000000000);
  q->ParamByName("R").SetAsFloat(0.1);
  q->ParamByName("C").SetAsString("ab");
  q->ExecSQL();
  // The second row by position, every value NULL but the key.
  q->Params()[0].SetAsInteger(2);
  // Starts at 1 because the key was just set and may not be null.
  for (int i = 1; i < q->Params().Count(); ++i) q->Params()[i].Clear();
  q->ExecSQL();
  EXPECT_THROW(q->ParamByName("MISSING"), EDatabaseError);
  c.Commit();

  // A new text brings new parameters, so ID has to be set again.
  q->SetSQL("SELECT * FROM T WHERE ID >= :ID ORDER BY ID");
  q->ParamByName("ID").SetAsInteger(1);
  q->Open();
  ASSERT_FALSE(q->Eof());
  // The field type expected for each column, in the order of the CREATE TABLE. The loop below
  // matches by position, so a new column needs its row at the same place.
  const struct {
    const char* name;
    TFieldType type;
  } types[] = {{"ID", TFieldType::ftInteger},  {"NAME", TFieldType::ftString},  {"DATA", TFieldType::ftBlob},
               {"NOTE", TFieldType::ftMemo},   {"AMOUNT", TFieldType::ftBCD},   {"STAMP", TFieldType::ftDateTime},
               {"D", TFieldType::ftDate},      {"FLAG", TFieldType::ftBoolean}, {"BIG", TFieldType::ftLargeint},
               {"R", TFieldType::ftFloat},     {"C", TFieldType::ftFixedChar}};
  ASSERT_EQ(q->Fields().Count(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(q->Fields()[i].FieldName, types[i].name);
    EXPECT_EQ(q->Fields()[i].DataType, types[i].type) << types[i].name;
  }
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("name").AsString(), "O'Brien \xE2\x98\x83");
  // Compared inside EXPECT_TRUE so that a failure does not print 200000 bytes.
  EXPECT_TRUE(q->FieldByName("data").AsBytes() == bytes);
  EXPECT_EQ(q->FieldByName("note").AsString(), "a note; -- :not a marker");
  EXPECT_EQ(q->FieldByName("amount").AsString(), "-12.05");
  EXPECT_DOUBLE_EQ(q->FieldByName("amount").AsFloat(), -12.05);
  EXPECT_EQ(q->FieldByName("stamp").AsString(), "2024-02-29 13:45:07.1234");
  EXPECT_EQ(q->FieldByName("d").AsString(), "2024-02-29 00:00:00");
  EXPECT_TRUE(q->FieldByName("flag").AsBoolean());
  EXPECT_EQ(q->FieldByName("big").AsInt64(), -9000000000000000000);
  EXPECT_DOUBLE_EQ(q->FieldByName("r").AsFloat(), 0.1);
  // CHAR(3) pads "ab" to three characters, and the blank is kept.
  EXPECT_EQ(q->FieldByName("c").AsString(), "ab ");
  EXPECT_THROW(q->FieldByName("nope"), EDatabaseError);
  q->Next();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->Fields()[0].AsInteger(), 2);
  for (int i = 1; i < 11; ++i) EXPECT_TRUE(q->Fields()[i].IsNull()) << q->Fields()[i].FieldName;
  q->Next();
  EXPECT_TRUE(q->Eof());
  // Going back from the end must work, although the rows were already read through.
  q->First();
  EXPECT_EQ(q->Fields()[0].AsInteger(), 1);
  q->Close();

  // A statement that gives no rows cannot be opened; counts must agree.
  q->SetSQL("DELETE FROM T WHERE ID = :ID");
  q->ParamByName("ID").SetAsInteger(5);
  EXPECT_THROW(q->Open(), EDatabaseError);
  // Without the parameter check the text is not searched for markers, so the query has no
  // parameters while the server expects one for the "?". The difference must raise an error and
  // not run with a missing value.
  q->SetParamCheck(false);
  q->SetSQL("DELETE FROM T WHERE ID = ?");
  EXPECT_THROW(q->ExecSQL(), EDatabaseError);
  // Turned on again because the same query object is used below.
  q->SetParamCheck(true);

  // A transaction rolled back takes the insert with it.
  q->SetSQL("INSERT INTO T (ID) VALUES (3)");
  q->ExecSQL();
  EXPECT_TRUE(c.InTransaction());
  c.Rollback();
  // The rollback ends the transaction and does not leave a new one open.
  EXPECT_FALSE(c.InTransaction());
  // The two committed rows remain: row 3 was rolled back, and neither refused DELETE removed
  // anything.
  EXPECT_EQ(QueryOne(c, "SELECT COUNT(*) FROM T"), "2");

  // A server error raises to the caller with the server's text.
  q->SetSQL("SELECT * FROM NO_SUCH_TABLE");
  try {
    q->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
  }
}

TEST_F(FirebirdConnection, AFailedConnectGivesOneErrorAndNoAfterConnect) {
  Events events;
  TQORConnection& c = Facade(dir + "/missing.fdb", events);
  // Set so that the searches below have something to find if an error or log text repeats the
  // options.
  c.ConnectionOptions().Password = "s3cret-pw";
  c.SetConnected(true);
  EXPECT_FALSE(c.Connected());
  // A failed connect still ends with the disconnect event, and the error comes before it.
  EXPECT_EQ(events.sequence, (std::vector<std::string>{"before connect", "error", "after disconnect"}));
  ASSERT_EQ(events.errors.size(), 1u);
  EXPECT_NE(events.errors[0].find("missing.fdb"), std::string::npos) << events.errors[0];
  for (const std::string& text : events.errors) EXPECT_EQ(text.find("s3cret"), std::string::npos);
  for (const std::string& text : events.logs) EXPECT_EQ(text.find("s3cret"), std::string::npos);
  // The failure leaves the facade usable: a new query is still tied to its database object.
  EXPECT_EQ(c.CreateQuery()->Database(), c.QORDatabase());
}

TEST_F(FirebirdConnection, LoginPromptAndRefusal) {
  const std::string path = MakeDatabase("login.fdb", "DEFAULT CHARACTER SET UTF8");
  Events events;
  // The empty user name is what makes the connect ask for a login.
  TQORConnection& c = Facade(path, events, "");
  int asked = 0;
  // The handler answers through its reference parameters; setting the user alone is enough here,
  // as the embedded engine asks for no password.
  c.OnLoginPrompt = [&](TObject*, const std::string& aDatabase, std::string& aUser, std::string&, std::string&) {
    ++asked;
    EXPECT_EQ(aDatabase, path);
    aUser = "ALICE";
  };
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << JoinLines(events.errors);
  // Asked once.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(AttachCount(c), 1);
  EXPECT_EQ(QueryOne(c, "SELECT CURRENT_USER FROM RDB$DATABASE"), "ALICE");
  // The answer serves this connect and is not stored in the options, so the next connect has to
  // ask again.
  EXPECT_TRUE(c.ConnectionOptions().UserName.empty());
  c.SetConnected(false);

  // A handler that throws stands for a program that cannot ask. Its message becomes the connect
  // error, unchanged and alone.
  c.OnLoginPrompt = [](TObject*, const std::string&, std::string&, std::string&, std::string&) {
    throw EDatabaseError("No user name: cannot ask for a login here");
  };
  events.errors.clear();
  c.SetConnected(true);
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(events.errors, (std::vector<std::string>{"No user name: cannot ask for a login here"}));
}

TEST_F(FirebirdConnection, ReConnectWithAnotherCharacterSet) {
  const std::string path = MakeDatabase("re.fdb", "DEFAULT CHARACTER SET WIN1252");
  Events events;
  TQORConnection& c = Facade(path, events);
  c.IBServerOptions().SetDBCharSet("WIN1252");
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected());
  std::unique_ptr<TQORQuery> q = c.CreateQuery();
  q->SetSQL("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
  // Left open on purpose, to see what the reconnect does to a cursor in use.
  q->Open();
  c.ReConnect("UTF8");
  EXPECT_TRUE(c.Connected());
  // The change of character set takes a new attachment: one from the connect, one from ReConnect.
  EXPECT_EQ(AttachCount(c), 2);
  // The set passed to ReConnect is not written back to the options.
  EXPECT_EQ(c.IBServerOptions().DBCharSet(), "WIN1252");
  // Asks the server itself which set this attachment uses; 4 is Firebird's number for UTF8. TRIM
  // turns the number into text.
  EXPECT_EQ(QueryOne(c, "SELECT TRIM(MON$CHARACTER_SET_ID) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = "
                        "CURRENT_CONNECTION"),
            "4");
  // The query opened before lost its cursor, not its text.
  EXPECT_FALSE(q->Active());
  // Opens without a new SetSQL, so the statement survived the reconnect.
  q->Open();
  EXPECT_FALSE(q->Eof());
}

// A connection told a single-byte set converts every text that crosses it:
// statement text, names, parameters and values, BLOB text included, arrive
// in the columns as they would through a UTF8 connection and come back as
// UTF-8; a character the set cannot hold is refused, naming it.
TEST_F(FirebirdConnection, ASingleByteConnectionConvertsEveryText) {
  const std::string path = MakeDatabase("latin.fdb", "DEFAULT CHARACTER SET ISO8859_1");
  Events events;
  TQORConnection& latin = Facade(path, events);
  latin.IBServerOptions().SetDBCharSet("ISO8859_1");
  latin.SetConnected(true);
  ASSERT_TRUE(latin.Connected()) << JoinLines(events.errors);
  EXPECT_EQ(static_cast<TQORFIBDatabase*>(latin.QORDatabase())->AttachedCharSet(), "ISO8859_1");
  {
    std::unique_ptr<TQORQuery> q = latin.CreateQuery();
    // A name beyond ASCII goes into the catalog as it is.
    q->SetSQL("CREATE TABLE \"Año\" (ID INTEGER, \"Nome\" VARCHAR(20), NOTE BLOB SUB_TYPE TEXT, "
              "WIDE VARCHAR(20) CHARACTER SET UTF8, RAW VARCHAR(8) CHARACTER SET OCTETS)");
    q->ExecSQL();
    latin.Commit();
    // Here the letters beyond ASCII are part of the statement; the next insert sends them as
    // parameters. The two ways are converted separately.
    q->SetSQL("INSERT INTO \"Año\" VALUES (1, 'ação', 'Straße', 'Größe', x'C3A7')");
    q->ExecSQL();
    q->SetSQL("INSERT INTO \"Año\" VALUES (:ID, :N, :B, :W, NULL)");
    q->ParamByName("ID").SetAsInteger(2);
    q->ParamByName("N").SetAsString("coração");
    q->ParamByName("B").SetAsString("naïve façade");
    q->ParamByName("W").SetAsString("Übergröße");
    q->ExecSQL();
    // A character ISO8859_1 has not: refused, never sent as something else.
    q->ParamByName("ID").SetAsInteger(3);
    // The euro sign is not in ISO8859_1. The other parameters keep their values from the insert
    // before, so this is the one value that can be refused.
    q->ParamByName("N").SetAsString("5 €");
    try {
      q->ExecSQL();
      ADD_FAILURE() << "the euro sign was sent";
    } catch (const EDatabaseError& e) {
      // Position 0 means that the message begins with this text; whatever follows it is left open.
      EXPECT_EQ(std::string(e.what()).find("The character \"€\" cannot be written in character set ISO8859_1"), 0u)
          << e.what();
    }
    q->SetSQL("SELECT ID, \"Nome\", NOTE, WIDE, RAW FROM \"Año\" ORDER BY ID");
    q->Open();
    EXPECT_EQ(q->Fields()[1].FieldName, "Nome");
    EXPECT_EQ(q->Fields()[1].AsString(), "ação");
    EXPECT_EQ(q->Fields()[2].AsString(), "Straße");
    EXPECT_EQ(q->Fields()[3].AsString(), "Größe");
    // OCTETS are bytes: as they are.
    EXPECT_EQ(q->Fields()[4].AsString(), "\xC3\xA7");
    // Commits so that the second connection can see the rows.
    latin.Commit();
  }
  // A UTF8 connection, as isql -ch UTF8, reads the same characters.
  Events other;
  TQORConnection& utf8 = Facade(path, other);
  utf8.SetConnected(true);
  ASSERT_TRUE(utf8.Connected()) << JoinLines(other.errors);
  std::unique_ptr<TQORQuery> q = utf8.CreateQuery();
  // The columns are joined on the server, so what comes back depends on the characters it stored
  // and not on how the first connection read them.
  q->SetSQL("SELECT \"Nome\" || '|' || NOTE || '|' || WIDE FROM \"Año\" ORDER BY ID");
  q->Open();
  EXPECT_EQ(q->Fields()[0].AsString(), "ação|Straße|Größe");
  q->Next();
  EXPECT_EQ(q->Fields()[0].AsString(), "coração|naïve façade|Übergröße");
  q->Next();
  // Two rows and no third: the refused insert stored nothing.
  EXPECT_TRUE(q->Eof());
  // A set the program cannot convert is refused before the server is asked.
  Events unknown;
  TQORConnection& cyrl = Facade(path, unknown);
  cyrl.IBServerOptions().SetDBCharSet("CYRL");
  cyrl.SetConnected(true);
  EXPECT_FALSE(cyrl.Connected());
  ASSERT_EQ(unknown.errors.size(), 1u);
  EXPECT_NE(unknown.errors[0].find("Text in character set CYRL cannot be converted to UTF-8"), std::string::npos);
}

TEST_F(FirebirdConnection, QueriesOutliveTheirFacade) {
  const std::string path = MakeDatabase("gone.fdb", "DEFAULT CHARACTER SET UTF8");
  Events events;
  // Declared outside the block so that it lives longer than the facade that created it.
  std::unique_ptr<TQORQuery> q;
  {
    // A local object rather than one from Facade, which would keep it alive until TearDown.
    TQORConnection c;
    c.SetDatabaseType(TDatabaseType::dbInterBase);
    c.SetConnectionType(TconnectionType::cnFIB);
    c.ConnectionOptions().DatabaseName = path;
    c.ConnectionOptions().UserName = "SYSDBA";
    events.Wire(c);
    c.SetConnected(true);
    ASSERT_TRUE(c.Connected());
    q = c.CreateQuery();
    q->SetSQL("SELECT 1 FROM RDB$DATABASE");
    q->Open();
  }
  // The facade's end cuts the link, so the query holds no pointer to a database that is gone.
  // Opening it then raises an ordinary error.
  EXPECT_EQ(q->Database(), nullptr);
  EXPECT_THROW(q->Open(), EDatabaseError);
}

}  // namespace
}  // namespace qor
