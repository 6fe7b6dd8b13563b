// The connection facade, the kind registry and the query's parameter
// markers, on a connection kind made for the test (no server).
#include "access/qorDBEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "access/qorDBQuery.h"

namespace qor {
namespace {

// ---- markers ----------------------------------------------------------------------

struct MarkerCase {
  const char* id;
  std::string sql;
  std::string expected;
  // Expected marker names in the order they stand in the text, without the colon. An empty list
  // means that nothing in the text counts as a parameter.
  std::vector<std::string> names;
};

TEST(ParseSQLParams, TableOfMarkers) {
  // The rules the rows pin down: text inside any of the three quote kinds is copied unread, and a
  // literal ends only at its own kind of quote. A letter or underscore right before the colon
  // keeps it as text, while digits reaching back to the start do not, so "1:X" gives "1?". A
  // doubled colon outside a literal becomes a single one, and a lone ":A" filling the whole text
  // is no marker. Comments are scanned like any other SQL, so C comes before A there.
  const MarkerCase cases[] = {
      {"two", "select * from T where A = :A and B=:B", "select * from T where A = ? and B=?", {"A", "B"}},
      {"single quotes", "where X = ':A'", "where X = ':A'", {}},
      {"double quotes", "where \"X:Y\" = :V", "where \"X:Y\" = ?", {"V"}},
      {"backquotes", "where `a:b` = 1", "where `a:b` = 1", {}},
      {"a quote of another kind inside a literal", "where X = 'it\"s' and Y = :Y", "where X = 'it\"s' and Y = ?", {"Y"}},
      {"a doubled quote stays inside", "where X = 'it''s :Z' and Y = :Y", "where X = 'it''s :Z' and Y = ?", {"Y"}},
      {"a backslash is no escape by default", "where X = 'a\\' and Y = :Y", "where X = 'a\\' and Y = ?", {"Y"}},
      {"time", "select 10:30", "select 10:30", {}},
      {"letter before", "a:b", "a:b", {}},
      {"digits at the start", "1:X", "1?", {"X"}},
      {"blank and digits at the start", " 12:X", " 12?", {"X"}},
      {"cast", "x::int", "x:int", {}},
      {"cast inside a literal stays", "'x::int'", "'x::int'", {}},
      {"whole text", ":A", ":A", {}},
      {"quoted name", "where N = :\"My Name\"", "where N = ?\"", {"My Name"}},
      {"at the end", "where A=:A", "where A=?", {"A"}},
      {"colon before a blank", "where A = : B", "where A = : B", {}},
      {"in parentheses", "values(:A,:B)", "values(?,?)", {"A", "B"}},
      {"comment is not recognised", "-- :C\nwhere A = :A", "-- ?\nwhere A = ?", {"C", "A"}},
      {"name with a point", "where A = :T.B or", "where A = ? or", {"T.B"}},
      {"underscore before", "x_:y", "x_:y", {}},
  };
  for (const MarkerCase& c : cases) {
    TParams params;
    // The list starts with an entry that is in none of the statements. The name comparison below
    // therefore also proves that parsing replaces the old contents instead of appending to them.
    params.Add("stale");
    EXPECT_EQ(ParseSQLParams(c.sql, params, true), c.expected) << c.id;
    std::vector<std::string> names;
    for (int i = 0; i < params.Count(); ++i) names.push_back(params[i].Name);
    EXPECT_EQ(names, c.names) << c.id;
  }
  // With the last argument false the list must stay as it was: the count remains 1 although the
  // statement has several markers.
  TParams untouched;
  untouched.Add("kept");
  ParseSQLParams(":x = :y and a = :b", untouched, false);
  EXPECT_EQ(untouched.Count(), 1);
}

// MySQL reads a backslash in a literal as an escape: an escaped quote
// neither ends the literal nor hides the markers after it, and a marker
// inside the literal stays text.
TEST(ReplaceSQLParams, MySQLBackslashEscapes) {
  // Each backslash is doubled once more by C++, so the third row is 'a\\' in SQL. Those two
  // backslashes are one escaped backslash, the next apostrophe ends the literal, and :B is a
  // marker. In the second row the single backslash escapes the apostrophe, so the literal runs on
  // over :x and only :B is replaced.
  const MarkerCase cases[] = {
      {"escaped apostrophe before a marker", "values ('it\\'s', :h00000000_00000004)",
       "values ('it\\'s', ?)", {"h00000000_00000004"}},
      {"escaped apostrophe and a marker inside", "values ('a\\', :x', :B)", "values ('a\\', :x', ?)", {"B"}},
      {"escaped backslash ends the literal", "values ('a\\\\', :B)", "values ('a\\\\', ?)", {"B"}},
      {"double-quoted literal", "values (\"say \\\"hi\", :B)", "values (\"say \\\"hi\", ?)", {"B"}},
  };
  for (const MarkerCase& c : cases) {
    std::vector<std::string> names;
    // The callback returns the text put in place of a marker; here it ignores the index because
    // every marker becomes the same "?". The last argument turns the backslash rule on.
    // ParseSQLParams is called without it above, and there 'a\' is a complete literal.
    EXPECT_EQ(ReplaceSQLParams(c.sql, &names, [](std::size_t) { return std::string("?"); }, true, true), c.expected)
        << c.id;
    EXPECT_EQ(names, c.names) << c.id;
  }
}

TEST(ParseSQLParams, PostgreSQLFormKeepsCasts) {
  std::vector<std::string> names;
  // The callback's index counts from 0, hence i + 1 for $1 and $2. The name A ends at the next
  // colon, so ":A::int" becomes "$1::int" with its cast intact. With false as the fourth argument
  // both colons of x::text survive, whereas ParseSQLParams turns x::int into x:int.
  const std::string out = ReplaceSQLParams(
      "select :A::int, x::text where b = :B", &names, [](std::size_t i) { return "$" + std::to_string(i + 1); },
      false);
  EXPECT_EQ(out, "select $1::int, x::text where b = $2");
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

TEST(IsSelectSQL, Cases) {
  EXPECT_TRUE(IsSelectSQL("  select 1"));
  EXPECT_TRUE(IsSelectSQL("\r\n\tSELECT * FROM T"));
  // Only the leading letters are compared, after blanks and line breaks are skipped and without
  // regard to case. No word end is required, so SELECTED passes, while an opening parenthesis, a
  // comment or WITH in front of the select gives false.
  EXPECT_TRUE(IsSelectSQL("SELECTED"));
  EXPECT_FALSE(IsSelectSQL("(select 1)"));
  EXPECT_FALSE(IsSelectSQL("/* x */ select 1"));
  EXPECT_FALSE(IsSelectSQL("with a as (select 1) select * from a"));
  EXPECT_FALSE(IsSelectSQL(""));
}

TEST(TParams, NamesWithoutCaseAndRepeatedMarkers) {
  TParams params;
  ParseSQLParams("where a = :Id or b = :ID", params, true);
  // Each marker has its own entry, even when two names differ only in case, so positions in the
  // list match the positions of the markers in the statement.
  ASSERT_EQ(params.Count(), 2);
  params.ParamByName("id").SetAsInteger(7);
  EXPECT_EQ(params.ValueAt(0).AsInteger(), 7);
  // The second marker of the name gets the value given by name.
  EXPECT_EQ(params.ValueAt(1).AsInteger(), 7);
  // The two lookups differ on an unknown name: ParamByName throws, FindParam returns null and
  // leaves the decision to the caller.
  EXPECT_THROW(params.ParamByName("missing"), EDatabaseError);
  EXPECT_EQ(params.FindParam("missing"), nullptr);
}

TEST(TDataValue, Conversions) {
  TDataValue v;
  EXPECT_TRUE(v.IsNull());
  // NULL reads as empty text without an exception, so IsNull is needed to tell it from a real
  // empty string.
  EXPECT_EQ(v.AsString(), "");
  v.SetAsString(" 42 ");
  // Blanks around the digits are ignored when text is read as a number.
  EXPECT_EQ(v.AsInteger(), 42);
  v.SetAsString("12.75");
  EXPECT_DOUBLE_EQ(v.AsFloat(), 12.75);
  // The fraction is cut off, not rounded: 12.75 gives 12, where rounding would give 13.
  EXPECT_EQ(v.AsInt64(), 12);
  v.SetAsString("abc");
  EXPECT_THROW(v.AsInteger(), EDatabaseError);
  // 5000000000 lies above 2147483647, the largest 32-bit integer. AsInteger has to throw here
  // rather than return a truncated number; AsInt64 and AsString give the full value.
  v.SetAsInteger(5000000000);
  EXPECT_EQ(v.AsInt64(), 5000000000);
  EXPECT_THROW(v.AsInteger(), EDatabaseError);
  EXPECT_EQ(v.AsString(), "5000000000");
  TDateTime dt{};
  // Four digits of the second's fraction must survive the way into TDateTime and back to text.
  ASSERT_TRUE(TryStrToDateTime("2024-02-29 13:45:07.1234", dt));
  v.SetAsDateTime(dt);
  EXPECT_EQ(v.AsString(), "2024-02-29 13:45:07.1234");
  // This is day zero of the Modified Julian Date, far before most stored dates. Text without a
  // time reads as midnight.
  ASSERT_TRUE(TryStrToDateTime("1858-11-17", dt));
  EXPECT_EQ(DateTimeToStr(dt), "1858-11-17 00:00:00");
  // 2023 is no leap year, so 29 February is refused, although the same day in 2024 was accepted
  // above. Hour 25 is out of range as well.
  EXPECT_FALSE(TryStrToDateTime("2023-02-29", dt));
  EXPECT_FALSE(TryStrToDateTime("25:00", dt));
}

// A row read through one connection is written through another: the value
// keeps its kind (a BLOB stays bytes, never text), and a NULL clears a
// parameter that held a value before.
TEST(BindValue, EachKindOfValueKeepsItsKind) {
  TDateTime when{};
  ASSERT_TRUE(TryStrToDateTime("2024-02-29 13:45:07", when));
  struct Case {
    const char* id;
    std::function<void(TDataValue&)> set;
    TFieldType type;
    std::string text;
  };
  // The bytes row gives its length explicitly, since a plain C string would stop at the leading
  // zero byte. The integer row exceeds 32 bits and is expected as ftLargeint. The text column is
  // what AsString must return, for instance "True" for a boolean.
  const Case cases[] = {
      {"bytes", [](TDataValue& v) { v.SetAsBytes(std::string("\0\xff", 2)); }, TFieldType::ftBlob,
       std::string("\0\xff", 2)},
      {"integer", [](TDataValue& v) { v.SetAsInteger(5000000000); }, TFieldType::ftLargeint, "5000000000"},
      {"float", [](TDataValue& v) { v.SetAsFloat(0.5); }, TFieldType::ftFloat, "0.5"},
      {"boolean", [](TDataValue& v) { v.SetAsBoolean(true); }, TFieldType::ftBoolean, "True"},
      {"date and time", [when](TDataValue& v) { v.SetAsDateTime(when); }, TFieldType::ftDateTime,
       "2024-02-29 13:45:07"},
      {"text", [](TDataValue& v) { v.SetAsString("x'y"); }, TFieldType::ftString, "x'y"},
  };
  for (const Case& c : cases) {
    // The field is declared ftUnknown on purpose: the type expected on the parameter can then come
    // only from the value the field holds.
    TField field("F", TFieldType::ftUnknown, 0);
    c.set(field.MutableValue());
    TParam param("P");
    BindValue(param, field);
    EXPECT_EQ(param.DataType, c.type) << c.id;
    EXPECT_EQ(param.Value().IsBytes(), c.type == TFieldType::ftBlob) << c.id;
    EXPECT_EQ(param.AsString(), c.text) << c.id;
    // The same parameter is bound a second time, now from a NULL. It must lose its old value yet
    // count as bound, and it keeps the data type from the first binding.
    field.MutableValue().Clear();
    BindValue(param, field);
    EXPECT_TRUE(param.IsNull()) << c.id;
    EXPECT_TRUE(param.Bound()) << c.id;
    EXPECT_EQ(param.DataType, c.type) << c.id << ": a NULL keeps the class";
  }
}

// ---- a connection kind made for the test ------------------------------------------------

struct FakeServer {
  bool failConnect = false;
  bool failDisconnect = false;
  std::vector<std::string> executed;
};
// Shared by all fake databases and queries, because the registry's kind creates them and a test
// has no other way to reach them. The fixture replaces it before each test, so neither a failure
// switch nor a recorded statement carries over.
FakeServer gServer;

// Stands in for a server's statements. Open yields at most one row, and only for SQL that mentions
// CHARACTER_SETS; ExecSQL records the statement in gServer and refuses any that contains "fail".
// Open records nothing, so an empty gServer.executed says that no statement was executed, not that
// no lookup took place.
class FakeQuery : public TQORQuery {
 public:
  // The server's list of character sets answers the lookup of the MySQL set-up.
  void Open() override {
    CheckDatabase();
    // Without this reset, a lookup that finds nothing would still show the row of an earlier Open.
    fRow = false;
    if (SQLText().find("CHARACTER_SETS") == std::string::npos) return;
    const std::string wanted = Params()[0].AsString();
    for (const char* known : {"latin1", "utf8mb4", "fail1"}) {
      // The comparison ignores case but the row carries the list's own spelling: a wanted "LATIN1"
      // returns "latin1".
      if (!SameText(wanted, known)) continue;
      fFields.Clear();
      fFields.Add("CHARACTER_SET_NAME", TFieldType::ftString, 32).MutableValue().SetAsString(known);
      fRow = true;
    }
  }
  bool Eof() const override { return !fRow; }
  void Next() override { fRow = false; }
  void ExecSQL() override {
    CheckDatabase();
    // Recorded before the refusal below, so a test can see that a failing statement did reach the
    // server.
    gServer.executed.push_back(SQLText());
    if (SQLText().find("fail") != std::string::npos) throw EDatabaseError("statement refused");
  }

 private:
  bool fRow = false;
};

class FakeDatabase : public TQORDatabase {
 public:
  using TQORDatabase::TQORDatabase;
  bool Connected() const override { return fOpen; }
  void SetConnected(bool aValue) override {
    // Both refusals throw before fOpen changes. After a failed connect Connected() is still false,
    // and after a failed disconnect it is still true.
    if (aValue && gServer.failConnect) throw EDatabaseError("login refused");
    if (!aValue && gServer.failDisconnect) throw EDatabaseError("detach refused");
    fOpen = aValue;
  }

 private:
  bool fOpen = false;
};

class FakeKind : public TQORAbstractConnection {
 public:
  // Takes the cnIBX slot, which none of the built-in kinds seen in the registry test occupies.
  FakeKind() { ConnectionType = TconnectionType::cnIBX; }
  std::unique_ptr<TQORDatabase> CreateDatabase(TQORCustomConnection& aOwner) override {
    // Lets the tests tell a newly made wrapper from one that was kept.
    ++wrappersMade;
    return std::make_unique<FakeDatabase>(&aOwner);
  }
  std::unique_ptr<TQORQuery> CreateQuery() override { return std::make_unique<FakeQuery>(); }
  int wrappersMade = 0;
};

FakeKind* RegisteredFake() {
  // The registry is shared by the whole test program and refuses a name it already has, so
  // registration runs once, in the initialiser of this static. The registry owns the kind; the raw
  // pointer is taken before the move and serves only for looking at it.
  static FakeKind* fake = [] {
    auto kind = std::make_unique<FakeKind>();
    FakeKind* raw = kind.get();
    EXPECT_TRUE(RegisterConnection("TestKind", std::move(kind)));
    return raw;
  }();
  return fake;
}

// Records the facade's events in order.
struct EventLog {
  std::vector<std::string> events;
  std::vector<std::string> logs;
  // Logs go to a list of their own, so the event order can be compared exactly without log lines
  // in between.
  void Wire(TQORCustomConnection& c) {
    c.OnBeforeConnect = [this](TObject*) { events.push_back("before connect"); };
    c.OnAfterConnect = [this](TObject*) { events.push_back("after connect"); };
    c.OnBeforeDisconnect = [this](TObject*) { events.push_back("before disconnect"); };
    c.OnAfterDisconnect = [this](TObject*) { events.push_back("after disconnect"); };
    c.OnErrorMessage = [this](TObject*, const std::string& t) { events.push_back("error: " + t); };
    c.OnLogNextLine = [this](TObject*, const std::string& t) { logs.push_back(t); };
  }
};

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gServer = FakeServer{};
    // Must come before the cnIBX selection below: choosing a kind that is not registered throws.
    RegisteredFake();
    conn.SetDatabaseType(TDatabaseType::dbInterBase);
    conn.SetConnectionType(TconnectionType::cnIBX);
    log.Wire(conn);
  }
  TQORConnection conn;
  EventLog log;
};

TEST(Registry, NamesWithoutCaseAndTheBuiltInKind) {
  RegisteredFake();
  // Names are compared without case, so "testkind" collides with TestKind and "fib6" with the
  // built-in FIB6. The refused objects leave no trace in the sorted list checked next.
  EXPECT_FALSE(RegisterConnection("testkind", std::make_unique<FakeKind>()));
  EXPECT_FALSE(RegisterConnection("fib6", std::make_unique<FakeKind>()));
  const std::vector<std::string> names = RegisteredConnectionNames();
  EXPECT_EQ(names, (std::vector<std::string>{"ADO", "FIB6", "TestKind", "ZEOS"}));
  ASSERT_NE(FindConnection(TconnectionType::cnFIB), nullptr);
  ASSERT_NE(FindConnection(TconnectionType::cnZEOS), nullptr);
  EXPECT_EQ(FindConnection(TconnectionType::cnZEOS)->DatabaseType, TDatabaseType::dbMySQL);
  EXPECT_EQ(FindConnection(TconnectionType::cnFIB)->DatabaseType, TDatabaseType::dbInterBase);
  EXPECT_EQ(FindConnection(TconnectionType::cnBDE), nullptr);
}

TEST(Registry, DefaultConnectionType) {
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbInterBase), TconnectionType::cnFIB);
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbDB2), TconnectionType::cnZEOS);
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbPostgreSQL), TconnectionType::cnZEOS);
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbMSAccess), TconnectionType::cnADO);
  // The default does not depend on what is registered: dBASE maps to cnBDE, though FindConnection
  // returns null for that kind.
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbDBASE), TconnectionType::cnBDE);
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbAbstract), TconnectionType::cnAbstract);
  // A value outside the enumeration must fall back to cnAbstract.
  EXPECT_EQ(DefaultConnectionType(static_cast<TDatabaseType>(200)), TconnectionType::cnAbstract);
}

TEST_F(FacadeTest, AKindNotBuiltIsRefusedWithItsUnitName) {
  FakeKind* fake = RegisteredFake();
  TQORDatabase* wrapper = conn.QORDatabase();
  try {
    conn.SetConnectionType(TconnectionType::cnBDE);
    FAIL() << "no refusal";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\r\nNot supported connection select.\r\nInclude unit \"qorConnection_BDEDB\" in Your project (*).\r\n"
              "Uses qorConnection_BDEDB;\r\n");
  }
  // The kind and its wrapper stay, the prototype is gone.
  EXPECT_EQ(conn.ConnectionType(), TconnectionType::cnIBX);
  EXPECT_EQ(conn.QORDatabase(), wrapper);
  EXPECT_EQ(conn.CreateQuery(), nullptr);
  EXPECT_FALSE(conn.CreateDatabase());
  // Selecting the stored kind again changes nothing; another kind recovers.
  const int made = fake->wrappersMade;
  // Since the refused call left cnIBX stored, this selection counts as no change and does not
  // bring the prototype back. Only the detour through cnFIB does, and it costs one new wrapper,
  // hence made + 1.
  conn.SetConnectionType(TconnectionType::cnIBX);
  EXPECT_EQ(fake->wrappersMade, made);
  conn.SetConnectionType(TconnectionType::cnFIB);
  conn.SetConnectionType(TconnectionType::cnIBX);
  EXPECT_EQ(fake->wrappersMade, made + 1);
  EXPECT_NE(conn.CreateQuery(), nullptr);
}

TEST_F(FacadeTest, FacadesShareOnePrototype) {
  FakeKind* fake = RegisteredFake();
  EXPECT_EQ(fake->OwnerConnection(), &conn);
  {
    TQORConnection second;
    second.SetDatabaseType(TDatabaseType::dbMySQL);
    second.SetConnectionType(TconnectionType::cnIBX);
    // The facade that selected the kind last is its owner, and its database type is written into
    // the shared prototype.
    EXPECT_EQ(fake->OwnerConnection(), &second);
    EXPECT_EQ(fake->DatabaseType, TDatabaseType::dbMySQL);
  }
  // A freed facade leaves no owner behind.
  EXPECT_EQ(fake->OwnerConnection(), nullptr);
}

TEST_F(FacadeTest, ConnectAndDisconnect) {
  conn.ConnectionOptions().DatabaseName = "/data/it's.fdb";
  conn.ConnectionOptions().Password = "secret";
  conn.SetConnected(true);
  EXPECT_TRUE(conn.Connected());
  // Connecting while already connected is silent: the list below holds only one pair of connect
  // events.
  conn.SetConnected(true);
  conn.SetConnected(false);
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(log.events, (std::vector<std::string>{"before connect", "after connect", "before disconnect",
                                                  "after disconnect"}));
  ASSERT_FALSE(log.logs.empty());
  // The name is logged as a quoted literal, so its apostrophe is doubled.
  EXPECT_EQ(log.logs[0], "Connect to: '/data/it''s.fdb'...");
}

TEST_F(FacadeTest, AFailedConnectReportsOnceAndFiresNoAfterConnect) {
  gServer.failConnect = true;
  conn.ConnectionOptions().Password = "secret";
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  // The exception does not leave SetConnected; it arrives as the error event. "after disconnect"
  // follows without a "before disconnect".
  EXPECT_EQ(log.events, (std::vector<std::string>{"before connect", "error: login refused", "after disconnect"}));
}

TEST_F(FacadeTest, AFailedDisconnectFiresOnlyTheError) {
  conn.SetConnected(true);
  // Drops the events of the successful connect. The refusal is switched on only after that, so
  // just the disconnect is under test.
  log.events.clear();
  gServer.failDisconnect = true;
  conn.SetConnected(false);
  EXPECT_TRUE(conn.Connected());
  EXPECT_EQ(log.events, (std::vector<std::string>{"before disconnect", "error: detach refused"}));
}

TEST_F(FacadeTest, AFailingSetUpStatementLeavesTheFacadeClosed) {
  conn.SetDatabaseType(TDatabaseType::dbMySQL);
  // "fail1" is in the fake's list and so passes the lookup, but ExecSQL refuses it. The error thus
  // strikes after the database has opened, and the facade must close it again and fire no "after
  // connect".
  conn.MySQLServerOptions().CharSet = "fail1";
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(gServer.executed, (std::vector<std::string>{"SET CHARACTER SET fail1"}));
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"before connect", "error: statement refused", "after disconnect"}));
}

TEST_F(FacadeTest, ACharacterSetThatIsNoNameIsNeverSent) {
  conn.SetDatabaseType(TDatabaseType::dbMySQL);
  conn.MySQLServerOptions().CharSet = "latin1; DROP TABLE x";
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  EXPECT_TRUE(gServer.executed.empty());
  ASSERT_EQ(log.events.size(), 3u);
  // The text differs from "Unknown character set" in the next test: this value fails as a name,
  // while "klingon" is a valid name for which the lookup finds no row.
  EXPECT_EQ(log.events[1], "error: Invalid character set name: 'latin1; DROP TABLE x'");
}

TEST_F(FacadeTest, ACharacterSetTheServerDoesNotReportIsNeverSent) {
  conn.SetDatabaseType(TDatabaseType::dbMySQL);
  conn.MySQLServerOptions().CharSet = "klingon";
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  EXPECT_TRUE(gServer.executed.empty());
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"before connect", "error: Unknown character set: 'klingon'", "after disconnect"}));
  // The statement names the set as the server spells it.
  log.events.clear();
  conn.MySQLServerOptions().CharSet = "LATIN1";
  conn.SetConnected(true);
  EXPECT_TRUE(conn.Connected());
  EXPECT_EQ(gServer.executed, (std::vector<std::string>{"SET CHARACTER SET latin1"}));
}

TEST_F(FacadeTest, OracleSchemaForSystemUsersOnly) {
  conn.SetDatabaseType(TDatabaseType::dbOracle);
  conn.ConnectionOptions().HostName = "orahost";
  conn.ConnectionOptions().DatabaseName = "SCOTT";
  // Mixed spellings show that the user name is compared without case. The third user is an
  // ordinary one and must cause no statement.
  for (const char* user : {"system", "Sys", "scott"}) {
    gServer.executed.clear();
    conn.ConnectionOptions().UserName = user;
    conn.SetConnected(true);
    conn.SetConnected(false);
    if (std::string(user) == "scott") {
      EXPECT_TRUE(gServer.executed.empty()) << user;
    } else {
      EXPECT_EQ(gServer.executed, (std::vector<std::string>{"ALTER SESSION SET CURRENT_SCHEMA = SCOTT"})) << user;
    }
  }
  // The host name equal to the database name: no statement.
  gServer.executed.clear();
  // The user alone would qualify for the statement, so its absence here is due to the host name
  // only.
  conn.ConnectionOptions().UserName = "SYSTEM";
  conn.ConnectionOptions().HostName = "SCOTT";
  conn.SetConnected(true);
  EXPECT_TRUE(gServer.executed.empty());
}

TEST_F(FacadeTest, LoginPromptForAnEmptyPassword) {
  int asked = 0;
  conn.ConnectionOptions().UserName = "SYSDBA";
  conn.OnLoginPrompt = [&](TObject*, const std::string& aDatabase, std::string& aUser, std::string& aPassword,
                           std::string&) {
    ++asked;
    EXPECT_EQ(aDatabase, "db");
    EXPECT_EQ(aUser, "SYSDBA");
    aPassword = "typed";
  };
  conn.ConnectionOptions().DatabaseName = "db";
  std::string user = conn.ConnectionOptions().UserName, password, role;
  // AskLogin is called directly, without connecting. It works on the caller's variables, so the
  // password typed in the prompt comes back through the reference.
  conn.AskLogin(user, password, role);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(password, "typed");
  // Both given: nobody is asked.
  conn.AskLogin(user, password, role);
  // The role is still empty at the second call, so an empty role alone does not bring up the
  // prompt.
  EXPECT_EQ(asked, 1);
}

TEST_F(FacadeTest, DBConnectionStringForms) {
  TConnectionOptions& o = conn.ConnectionOptions();
  o.HostName = "srv";
  o.Port = 3051;
  o.Protocol = TQORProtocol::ptTCP;
  o.DatabaseName = "C:\\db\\a.fdb";
  // The form follows the protocol: host/port:path for TCP, with the port dropped when it is 0,
  // host@path for SPX and \\host\path for a named pipe. With no host only the path is left, and
  // for MySQL the host is left out even though it is set.
  EXPECT_EQ(conn.DBConnectionString(), "srv/3051:C:\\db\\a.fdb");
  o.Port = 0;
  EXPECT_EQ(conn.DBConnectionString(), "srv:C:\\db\\a.fdb");
  o.Protocol = TQORProtocol::ptSPX;
  EXPECT_EQ(conn.DBConnectionString(), "srv@C:\\db\\a.fdb");
  o.Protocol = TQORProtocol::ptNamedPipe;
  EXPECT_EQ(conn.DBConnectionString(), "\\\\srv\\C:\\db\\a.fdb");
  o.HostName.clear();
  EXPECT_EQ(conn.DBConnectionString(), "C:\\db\\a.fdb");
  o.HostName = "srv";
  conn.SetDatabaseType(TDatabaseType::dbMySQL);
  EXPECT_EQ(conn.DBConnectionString(), "C:\\db\\a.fdb");
}

TEST_F(FacadeTest, ServerInformationOfInterBase) {
  // A reference into the connection's own options. The fake reads nothing from a server, so the
  // test fills in the facts by hand; the report stays empty until the connection is open and
  // ServerVersion is set.
  TIBDatabaseOptions& facts = conn.IBServerOptions().IBDatabaseOptions();
  EXPECT_EQ(conn.TestConnectInfo(false), "");  // not connected
  conn.SetConnected(true);
  EXPECT_EQ(conn.TestConnectInfo(false), "");  // no server version stored
  facts.ServerVersion = "LI-V3.0.11 Firebird 3.0";
  facts.ServerImplementation = "Firebird/Linux";
  facts.ODSMajorVersion = 12;
  facts.DBSQLDialect = 3;
  facts.SweepInterval = 20000;
  facts.PageSize = 8192;
  facts.ForcedWrites = 1;
  facts.NumBuffers = 2048;
  conn.ConnectionOptions().DatabaseName = "/db/a.fdb";
  conn.IBServerOptions().SetDBCharSet("win1251");
  EXPECT_EQ(conn.TestConnectInfo(true), "LI-V3.0.11 Firebird 3.0 (Firebird/Linux)\r\n");
  // The last line is computed: 2048 pages of 8192 bytes are 16777216 bytes, or 16384 Kb. The minor
  // ODS version was never set and prints as 0, and the character set appears in upper case.
  EXPECT_EQ(conn.TestConnectInfo(false),
            "LI-V3.0.11 Firebird 3.0 (Firebird/Linux)\r\n"
            "Database name : /db/a.fdb\r\n"
            "Character set : WIN1251\r\n"
            "ODS version   : 12.0\r\n"
            "SQL Dialect   : 3\r\n"
            "Sweep interval: 20000\r\n"
            "Page size     : 8192\r\n"
            "Read-only     : False\r\n"
            "Forced writes : On\r\n"
            "Buffers       : 2048 pages (16384 Kb)\r\n");
}

TEST_F(FacadeTest, AssignCopiesKindTypeAndOptionsButNoEvents) {
  TQORConnection copy;
  conn.ConnectionOptions().DatabaseName = "x.fdb";
  conn.IBServerOptions().SQLDialect = 1;
  conn.PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
  copy.Assign(conn);
  EXPECT_EQ(copy.ConnectionType(), TconnectionType::cnIBX);
  EXPECT_EQ(copy.DatabaseType(), TDatabaseType::dbInterBase);
  EXPECT_NE(copy.QORDatabase(), nullptr);
  EXPECT_EQ(copy.ConnectionOptions().DatabaseName, "x.fdb");
  EXPECT_EQ(copy.IBServerOptions().SQLDialect, 1);
  EXPECT_EQ(copy.PGSQLServerOptions().SQLServerVersion, TPGSQLServerVersionType::st_PostgreSQL_12x);
  // The handlers wired to conn are not copied, so events of the copy do not end up in the log of
  // the original.
  EXPECT_FALSE(copy.OnErrorMessage);
}

TEST_F(FacadeTest, AQueryOutlivesItsWrapper) {
  std::unique_ptr<TQORQuery> query = conn.CreateQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->Connection, &conn);
  EXPECT_EQ(query->Database(), conn.QORDatabase());
  conn.SetConnectionType(TconnectionType::cnFIB);
  // Changing the kind replaces the wrapper, and the query's link to the old one must become null
  // instead of dangling. Setting the text still works afterwards; ExecSQL throws at its database
  // check, before the statement is recorded.
  EXPECT_EQ(query->Database(), nullptr);
  query->SetSQL("select 1");
  EXPECT_THROW(query->ExecSQL(), EDatabaseError);
}

TEST(TQORQuery, ParamCheckDecidesWhetherMarkersAreParameters) {
  FakeQuery q;
  q.SetSQL("insert into T values (:A, :B)");
  EXPECT_EQ(q.Params().Count(), 2);
  q.SetParamCheck(false);
  // Removes A and B of the first statement, so the zero below speaks for the trigger text alone,
  // whose :b belongs to the trigger body.
  q.Params().Clear();
  q.SetSQL("create trigger x for t before insert as begin new.a = :b; end");
  EXPECT_EQ(q.Params().Count(), 0);
  // Asked by name, the markers are found after all.
  EXPECT_NO_THROW(q.ParamByName("B"));
  EXPECT_THROW(q.ParamByName("missing"), EDatabaseError);
}

}  // namespace
}  // namespace qor
