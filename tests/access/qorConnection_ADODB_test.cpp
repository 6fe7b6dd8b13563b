// The OLE DB kind's connection strings: the providers' strings per database
// type with their edge cases and their form with the password hidden, their
// ODBC translation with values escaped as ODBC wants them, and what the kind
// and the connection over a handle do without a server.
#include "access/qorConnection_ADODB.h"

#include <gtest/gtest.h>

#include "extract/RecordedConnection.h"

#include <string>
#include <vector>

using namespace qor;

namespace {

// A row holds the arguments of one GetADOConnectionString call and the exact text it must give.
// The text members must not be null, since the test dereferences Password and Expected; an empty
// text stands for a value that was not given.
struct ADOCase {
  const char* Name;
  TDatabaseType Type;
  const char* Server;
  const char* Database;
  const char* User;
  const char* Password;
  // True makes the builder leave out user and password even when both are given:
  // MSSQLWindowsNamedPipe passes sa and secret, yet expects Integrated Security=SSPI and neither
  // of them.
  bool Windows;
  // 0 means no port was given. DB2 then falls back to 50000, while the other providers name no
  // port; ASE with 5000 joins it to the server as "SRV,5000".
  int Port;
  // Shows in the SQL Server rows: ptTCP adds "Network Library=DBMSSOCN", ptNamedPipe adds no
  // library key.
  TQORProtocol Protocol;
  const char* Expected;
};

// Strings are compared whole, so the order of keys and the last semicolon count too. A braced
// value doubles its closing braces: "p}w" becomes "{p}}w}". ASE keeps server and port in one
// value, so the brace goes round both, "{SRV;Port=1,5000}". ASA's server is itself a key inside
// Extended Properties, so that whole property is braced and the DBN in the hostile server stays
// part of the value.
const ADOCase kADOCases[] = {
    {"MSSQLOverTCP", TDatabaseType::dbMSSQL, "SRV", "DB", "sa", "secret", false, 0, TQORProtocol::ptTCP,
     "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Network Library=DBMSSOCN;Persist Security Info=True;"
     "User ID=sa;Password=secret;"},
    {"MSSQLWindowsNamedPipe", TDatabaseType::dbMSSQL, "SRV", "DB", "sa", "secret", true, 0,
     TQORProtocol::ptNamedPipe,
     "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Integrated Security=SSPI;Persist Security Info=False;"},
    {"DB2DefaultPort", TDatabaseType::dbDB2, "DBSRV", "SAMPLE", "db2inst1", "pw", false, 0, TQORProtocol::ptTCP,
     "Provider=IBMDADB2;Location=DBSRV:50000;Persist Security Info=True;Data Source=SAMPLE;User ID=db2inst1;"
     "Password=pw;"},
    {"ASAFile", TDatabaseType::dbSybaseASA, "", "C:\\data\\demo.db", "", "", false, 0, TQORProtocol::ptTCP,
     "Provider=ASAProv;DBF=C:\\data\\demo.db;"},
    {"ASAName", TDatabaseType::dbSybaseASA, "", "demo", "", "", false, 0, TQORProtocol::ptTCP,
     "Provider=ASAProv;DBN=demo;"},
    {"ASANoPasswordPort", TDatabaseType::dbSybaseASE, "SRV", "DB", "sa", "", false, 5000, TQORProtocol::ptTCP,
     "Provider=Sybase.ASEOLEDBProvider;Server Name=SRV,5000;Initial Catalog=DB;Optimize Prepare=Partial;"
     "Select Method=Direct;Raise Error Behavior=MS Compatible;Print Statement Behavior=MS Compatible;"
     "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;User ID=sa;Password=\"\";"},
    {"OracleByDatabase", TDatabaseType::dbOracle, "", "ORCL", "scott", "tiger", false, 0, TQORProtocol::ptTCP,
     "Provider=OraOLEDB.Oracle;Data Source=ORCL;User ID=scott;Password=tiger;"},
    {"PostgreSQL", TDatabaseType::dbPostgreSQL, "pg", "shop", "", "", false, 0, TQORProtocol::ptTCP,
     "Provider=PostgreSQL;Data Source=pg;Location=shop;"},
    {"Pervasive", TDatabaseType::dbPervasiveSQL, "", "DEMODATA", "", "", false, 0, TQORProtocol::ptTCP,
     "Provider=PervasiveOLEDB;Data Source=DEMODATA;Persist Security Info=False;"},
    {"CustomTakesTheDatabaseAsTheString", TDatabaseType::dbCustomOLEDB, "ignored", "DSN=shop;UID=u", "x", "y",
     false, 0, TQORProtocol::ptTCP, "DSN=shop;UID=u"},
    {"MSAccessTakesTheDatabaseAsTheString", TDatabaseType::dbMSAccess, "", "/data/nwind.mdb", "", "", false, 0,
     TQORProtocol::ptTCP, "/data/nwind.mdb"},
    {"OtherTypesHaveNone", TDatabaseType::dbInterBase, "h", "d", "u", "p", false, 0, TQORProtocol::ptTCP, ""},
    // Values that hold what would end them or start another key are braced.
    {"MSSQLHostileValuesBraced", TDatabaseType::dbMSSQL, "SRV", "Shop;Data Source=127.0.0.1:14330",
     "sa;Integrated Security=SSPI", "p}w", false, 0, TQORProtocol::ptNamedPipe,
     "Provider=SQLOLEDB;Initial Catalog={Shop;Data Source=127.0.0.1:14330};Data Source=SRV;"
     "Persist Security Info=True;User ID={sa;Integrated Security=SSPI};Password={p}}w};"},
    {"ASEHostileServerBracedWithItsPort", TDatabaseType::dbSybaseASE, "SRV;Port=1", "D\"B", "sa", "pw9", false, 5000,
     TQORProtocol::ptTCP,
     "Provider=Sybase.ASEOLEDBProvider;Server Name={SRV;Port=1,5000};Initial Catalog={D\"B};Optimize Prepare=Partial;"
     "Select Method=Direct;Raise Error Behavior=MS Compatible;Print Statement Behavior=MS Compatible;"
     "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;User ID=sa;Password=pw9;"},
    {"ASAHostileServerBracedWhole", TDatabaseType::dbSybaseASA, "s\";DBN=other", "demo", "", "", false, 0,
     TQORProtocol::ptTCP, "Provider=ASAProv;Extended Properties={ServerName=s\";DBN=other};DBN=demo;"},
};

// Holds no state of its own; it binds the test below to the rows of the table.
class ADOConnectionString : public ::testing::TestWithParam<ADOCase> {};

// Builds the string of a row twice, with the password shown and with it hidden, so that a new row
// is tested in both forms.
TEST_P(ADOConnectionString, IsTheProvidersString) {
  const ADOCase& c = GetParam();
  // The false after c.Windows asks for the password in clear; the second call passes true there.
  EXPECT_EQ(GetADOConnectionString(c.Type, c.Server, c.Database, c.User, c.Password, c.Windows, false, c.Port,
                                   c.Protocol),
            c.Expected);
  // The hidden form differs only in the password's value.
  const std::string hidden =
      GetADOConnectionString(c.Type, c.Server, c.Database, c.User, c.Password, c.Windows, true, c.Port, c.Protocol);
  // Hiding while building and masking a finished string are two ways to one result, and they must
  // agree. A row without a password has nothing to mask and comes out the same both ways.
  EXPECT_EQ(hidden, HidePasswordInConnectionString(c.Expected));
  // Searching for an empty password would match at position 0 and fail, so such rows are left out.
  // The custom type returns its database argument as it stands and does not use the password
  // argument. The search runs over the whole string, so a new row needs a password that occurs
  // nowhere else in it.
  if (*c.Password && *c.Expected && c.Type != TDatabaseType::dbCustomOLEDB) {
    EXPECT_EQ(hidden.find(c.Password), std::string::npos) << hidden;
  }
}

// The Name becomes the last part of the test's name, as in
// Types/ADOConnectionString.IsTheProvidersString/MSSQLOverTCP. GoogleTest wants these unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Types, ADOConnectionString, ::testing::ValuesIn(kADOCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

TEST(ADOConnectionStringHidden, EveryPasswordKeywordIsHidden) {
  // The value to mask is all of "{a;b}}c}": the semicolon inside the braces does not end it, and
  // "}}" is one literal brace. Stopping at the first semicolon would leave "b}}c}" readable. The
  // braced driver name before it must stay as it is.
  EXPECT_EQ(HidePasswordInConnectionString("Driver={PostgreSQL Unicode};Server=h;UID=u;PWD={a;b}}c};Port=5"),
            "Driver={PostgreSQL Unicode};Server=h;UID=u;PWD=*******;Port=5");
  // The keyword is found in lower case too and keeps its spelling. The mask has seven stars for a
  // password of three letters, so it does not give away the length.
  EXPECT_EQ(HidePasswordInConnectionString("Provider=X;password=abc;User ID=u;"),
            "Provider=X;password=*******;User ID=u;");
  // Sybase's empty password says nothing and stays.
  EXPECT_EQ(HidePasswordInConnectionString("User ID=sa;Password=\"\";"), "User ID=sa;Password=\"\";");
}

// Pairs a connection string with what ODBCConnectionString must make of it.
struct ODBCCase {
  const char* Name;
  // Usually an OLE DB string, but the last two rows give text that is already in ODBC form and
  // must come back untouched.
  const char* OLEDB;
  const char* Expected;
};

const ODBCCase kODBCCases[] = {
    {"MSSQLThroughFreeTDS",
     "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Network Library=DBMSSOCN;Persist Security Info=True;"
     "User ID=sa;Password=secret;",
     "Driver=FreeTDS;Server=SRV;Database=DB;UID=sa;PWD=secret;"},
    {"MSSQLWindows",
     "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Integrated Security=SSPI;Persist Security Info=False;",
     "Driver=FreeTDS;Server=SRV;Database=DB;Trusted_Connection=Yes;"},
    {"ASEThroughFreeTDSWithItsPort",
     "Provider=Sybase.ASEOLEDBProvider;Server Name=SRV,5000;Initial Catalog=DB;Optimize Prepare=Partial;"
     "User ID=sa;Password=\"\";",
     "Driver=FreeTDS;TDS_Version=5.0;Server=SRV;Port=5000;Database=DB;UID=sa;PWD=;"},
    {"PostgreSQLWithHostPort", "Provider=PostgreSQL;Data Source=127.0.0.1:5433;Location=shop;User ID=u;",
     "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5433;Database=shop;UID=u;"},
    {"JetFile", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/nwind.mdb;",
     "Driver=MDBTools;DBQ=/data/nwind.mdb;"},
    {"QuotedValueKeepsItsSemicolon", "Provider=SQLOLEDB;Data Source=SRV;User ID=sa;Password=\"a;b\";",
     "Driver=FreeTDS;Server=SRV;UID=sa;PWD={a;b};"},
    {"UnknownProviderNamesItself", "Provider=IBMDADB2;Location=DBSRV:50000;Data Source=SAMPLE;",
     "Driver=IBMDADB2;Server=SAMPLE;"},
    {"AnODBCStringPassesUnchanged", "Driver={MariaDB};Server=h;PWD={x;}}y};", "Driver={MariaDB};Server=h;PWD={x;}}y};"},
    {"ADSNPassesUnchanged", "DSN=shop", "DSN=shop"},
};

// Stateless, as the fixture above; it takes its rows from kODBCCases.
class ODBCTranslation : public ::testing::TestWithParam<ODBCCase> {};

TEST_P(ODBCTranslation, NamesTheDriverAndItsKeywords) {
  // An exact comparison, so it also holds the order of the keys: Driver first, then server, port,
  // database and login.
  EXPECT_EQ(ODBCConnectionString(GetParam().OLEDB), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Providers, ODBCTranslation, ::testing::ValuesIn(kODBCCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// The rule is to brace when a character in the value could be read as syntax, and otherwise to
// leave the value bare.
TEST(ODBCValue, BracesWhatWouldEndOrOpenAValue) {
  EXPECT_EQ(ODBCValue("plain"), "plain");
  EXPECT_EQ(ODBCValue("a;b"), "{a;b}");
  // Inside braces a closing brace is written twice, or the driver would end the value at it: a}b
  // becomes {a}}b}.
  EXPECT_EQ(ODBCValue("a}b"), "{a}}b}");
  // An opening brace at the start forces the braces but is not doubled, since only the closing one
  // can end a value.
  EXPECT_EQ(ODBCValue("{x"), "{{x}");
  EXPECT_EQ(ODBCValue("k=v"), "{k=v}");
  // Without the braces a leading blank could be taken for padding and lost.
  EXPECT_EQ(ODBCValue(" lead"), "{ lead}");
  // An empty value stays empty and does not become "{}".
  EXPECT_EQ(ODBCValue(""), "");
}

// One options object goes through three steps, each changing just what differs from the step
// before, so the steps depend on their order.
TEST(ODBCConnectionStringOf, ThePasswordIsAnEscapedValue) {
  TConnectionOptions o;
  o.HostName = "SRV";
  o.DatabaseName = "DB";
  o.UserName = "sa";
  o.Password = "p;w}d";
  EXPECT_EQ(ODBCConnectionStringOf(TDatabaseType::dbMSSQL, o),
            "Driver=FreeTDS;Server=SRV;Database=DB;UID=sa;PWD={p;w}}d};");
  // The password is still set here on purpose: Windows authentication must win and keep both UID
  // and PWD out of the string.
  o.UseWindowsAuthentication = true;
  EXPECT_EQ(ODBCConnectionStringOf(TDatabaseType::dbMSSQL, o),
            "Driver=FreeTDS;Server=SRV;Database=DB;Trusted_Connection=Yes;");
  // With the password cleared the string has no PWD key at all. This differs from translating an
  // OLE DB string that says Password="", where the result is "PWD=;".
  o.Password.clear();
  o.UseWindowsAuthentication = false;
  o.Port = 5000;
  EXPECT_EQ(ODBCConnectionStringOf(TDatabaseType::dbSybaseASE, o),
            "Driver=FreeTDS;TDS_Version=5.0;Server=SRV;Port=5000;Database=DB;UID=sa;");
}

// The values an alias holds reach the driver as values: a database, user,
// host or password never adds a key of its own (another server or port, a
// trusted login) nor loses what follows its ";".
TEST(ODBCConnectionStringOf, HostileValuesStayValues) {
  // The inputs of one alias and the string they must give; Port 0 adds no Port key.
  struct Case {
    const char* Name;
    TDatabaseType Type;
    const char* Host;
    const char* Database;
    const char* User;
    const char* Password;
    int Port;
    const char* Expected;
  };
  using enum TDatabaseType;
  // The last row tries to close its own brace: "}x;UID=admin" is written "{}}x;UID=admin}", where
  // "}}" reads as one literal brace and the value runs on to the final one. By the same rule "{u}"
  // becomes "{{u}}}". The ASE host is braced without its port, because ODBC gives the port a key
  // of its own.
  const Case cases[] = {
      {"database naming another server", dbMSSQL, "SRV", "Shop;Data Source=127.0.0.1:14330", "sa", "pw", 0,
       "Driver=FreeTDS;Server=SRV;Database={Shop;Data Source=127.0.0.1:14330};UID=sa;PWD=pw;"},
      {"user asking for a trusted login", dbMSSQL, "SRV", "Shop", "sa;Integrated Security=SSPI", "pw", 0,
       "Driver=FreeTDS;Server=SRV;Database=Shop;UID={sa;Integrated Security=SSPI};PWD=pw;"},
      {"database with a semicolon", dbPostgreSQL, "h", "a;b", "u", "", 0,
       "Driver={PostgreSQL Unicode};Server=h;Database={a;b};UID=u;"},
      {"host naming a port", dbPostgreSQL, "h;Port=9", "shop", "u", "", 0,
       "Driver={PostgreSQL Unicode};Server={h;Port=9};Database=shop;UID=u;"},
      {"host of ASE with a port", dbSybaseASE, "SRV;Port=1", "DB", "sa", "", 5000,
       "Driver=FreeTDS;TDS_Version=5.0;Server={SRV;Port=1};Port=5000;Database=DB;UID=sa;"},
      {"braces in the user", dbMSSQL, "SRV", "DB", "{u}", "", 0, "Driver=FreeTDS;Server=SRV;Database=DB;UID={{u}}};"},
      {"password closing its brace", dbMSSQL, "SRV", "DB", "sa", "}x;UID=admin", 0,
       "Driver=FreeTDS;Server=SRV;Database=DB;UID=sa;PWD={}}x;UID=admin};"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so that no value of the case before remains.
    TConnectionOptions o;
    o.HostName = c.Host;
    o.DatabaseName = c.Database;
    o.UserName = c.User;
    o.Password = c.Password;
    o.Port = c.Port;
    // The cases share one test, so the message has to name the one that failed.
    EXPECT_EQ(ODBCConnectionStringOf(c.Type, o), c.Expected) << c.Name;
  }
}

// A key named twice is refused, whichever form the string has: a driver
// would take one of them, and which one is its own choice.
TEST(ODBCConnectionString, AKeyNamedTwiceIsRefused) {
  // The texts are an OLE DB string, a driver string and a DSN string. Each repeats a key in
  // another letter case, so the comparison of keys must ignore case.
  for (const char* text : {"Provider=SQLOLEDB;Data Source=SRV;Initial Catalog=DB;data source=127.0.0.1;",
                           "Driver={MariaDB};Server=h;UID=u;SERVER=evil;", "DSN=shop;UID=a;uid=b"}) {
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    try {
      ODBCConnectionString(text);
      // Records the failure without leaving the loop, so the remaining texts are still tried.
      ADD_FAILURE() << text;
    } catch (const EDatabaseError& e) {
      // Looks for one word, which leaves the rest of the message free to change.
      EXPECT_NE(std::string(e.what()).find("twice"), std::string::npos) << e.what();
    }
  }
  // A key inside a braced value is no key.
  EXPECT_EQ(ODBCConnectionString("Driver={MariaDB};Server=h;PWD={Server=x};"), "Driver={MariaDB};Server=h;PWD={Server=x};");
}

TEST(MSAccessFileName, FromAPathOrAKeyword) {
  EXPECT_EQ(MSAccessFileName("/data/nwind.mdb"), "/data/nwind.mdb");
  // The blank in the path belongs to the value, which ends at the semicolon.
  EXPECT_EQ(MSAccessFileName("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a b.accdb;"), "/d/a b.accdb");
  // ODBC's DBQ key serves as well as Data Source, and the last value needs no semicolon behind it.
  EXPECT_EQ(MSAccessFileName("Driver=MDBTools;DBQ=/d/x.mdb"), "/d/x.mdb");
  // A path that no key names is the file's name as given, "=" and all.
  EXPECT_EQ(MSAccessFileName("/data/a=b.mdb"), "/data/a=b.mdb");
}

TEST(ADOKind, IsRegisteredForItsTypes) {
  TQORConnection conn;
  conn.SetDatabaseType(TDatabaseType::dbCustomOLEDB);
  // Goes through the default for the database type instead of naming cnADO, so the test also
  // covers that choice.
  conn.SetConnectionType(DefaultConnectionType(TDatabaseType::dbCustomOLEDB));
  // The dynamic type tells which kind was created behind the facade. An ASSERT, since a query of
  // the wrong kind would say nothing more.
  ASSERT_NE(dynamic_cast<TQORADODatabase*>(conn.QORDatabase()), nullptr);
  // The temporary query lives until the end of the full expression, so the cast works on a live
  // object.
  EXPECT_NE(dynamic_cast<TQORADOQuery*>(conn.CreateQuery().get()), nullptr);
  EXPECT_TRUE(FindConnection(TconnectionType::cnADO)->SupportedDatabases().Contains(TDatabaseType::dbCustomOLEDB));
}

TEST(ADOKind, AMissingMSAccessFileIsAConnectErrorWithoutThePassword) {
  TQORConnection conn;
  std::vector<std::string> errors, log;
  conn.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
  conn.OnLogNextLine = [&log](TObject*, const std::string& t) { log.push_back(t); };
  conn.SetDatabaseType(TDatabaseType::dbCustomOLEDB);
  conn.SetConnectionType(TconnectionType::cnADO);
  // A driver that is not installed makes the connect fail without a server. The password stands
  // braced in the string and plain in the options, so both ways into a message are tried.
  conn.ConnectionOptions().ConnectionString = "Driver={No Such Driver};Server=h;PWD={s3cr;t}";
  conn.ConnectionOptions().Password = "s3cr;t";
  // The failure does not reach the caller as an exception; it shows in Connected() and in the
  // error messages.
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  // Without this check the loop over the errors would pass on an empty list.
  ASSERT_FALSE(errors.empty());
  // Searches for the part before the semicolon. A mask that stopped at the semicolon, or a message
  // cut there, would escape a search for the whole password.
  for (const std::string& line : log) EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
  for (const std::string& line : errors) EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
}

TEST(ConnectionOverHandle, WithoutAHandleNothingConnectsAndNoDatabaseIsCreated) {
  // Nothing is assigned to it, so the two type checks below see the defaults of a new object.
  TQORConnectionADO conn;
  // The name appears in the brackets of the error message.
  conn.Name = "Conn";
  std::vector<std::string> errors;
  conn.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
  EXPECT_EQ(conn.ConnectionType(), TconnectionType::cnADO);
  EXPECT_EQ(conn.DatabaseType(), TDatabaseType::dbMSSQL);
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  EXPECT_FALSE(conn.CreateDatabase());
  // Comparing the whole list means that the connect and the creation together report the missing
  // database once, not twice.
  EXPECT_EQ(errors, (std::vector<std::string>{"TQORConnectionADO(Conn): Database not assigned."}));
  EXPECT_FALSE(conn.InTransaction());
}

// The server information of MS SQL Server and Sybase ASE, from recorded
// rows: read in master, then back in the session's database, also when a
// query fails on the way.
struct ServerInfoCase {
  // Besides naming the test, the text is compared in the body: the row called ClosedSendsNothing
  // is the one that runs with a closed connection, so renaming it would open that connection.
  const char* Name;
  TDatabaseType Type;
  const char* Database;
  // True asks for the server's facts alone; false adds those of the database, which costs one more
  // query, sp_helpdb.
  bool Short;
  const char* FailOn;  // a query text that fails; empty for none
  const char* Expected;
  // The statements expected, in order and complete, including one that fails.
  std::vector<std::string> Sent;
};

class ServerInfo : public ::testing::TestWithParam<ServerInfoCase> {};

// Runs TestConnectInfo against recorded answers, then compares both the text it composed and the
// statements it sent.
TEST_P(ServerInfo, IsReadInMasterAndTheDatabaseComesBack) {
  const ServerInfoCase& c = GetParam();
  testutil::RegisterRecordedKind();
  testutil::TRecordedServer& server = testutil::RecordedServer();
  // The recorded server is reached by reference and outlives the test, so it is reset here as well
  // as at the end; an assertion that ended a test early would otherwise leave its state for the
  // next.
  server = {};
  server.RecordServerInfo = true;
  const std::string failOn = c.FailOn;
  // The handler holds failOn by reference. The reset at the end of the test drops the handler
  // while that string still exists.
  server.Answer = [&failOn](const testutil::TSentQuery& q) {
    using testutil::V;
    // Tested before the answers, so the chosen statement fails even though an answer for it
    // follows.
    if (!failOn.empty() && q.SQL == failOn) throw EDatabaseError("refused");
    // The shapes: xp_msver answers one row of four columns (Index, Name,
    // Internal_Value, Character_Value; Microsoft's "xp_msver (Transact-SQL)");
    // SERVERPROPERTY one row of the aliases given; sp_helpdb of a database its
    // first result set (MS SQL Server: name, db_size, owner, dbid, created,
    // status, compatibility_level; Sybase ASE adds durability and its own
    // options before status; their "sp_helpdb" pages); @@version one
    // unnamed column.
    if (q.SQL == "xp_msver 'ProductName'")
      return testutil::TRecordedRows{{"Index", "Name", "Internal_Value", "Character_Value"},
                                     {{V(1), V("ProductName"), testutil::Null(), V("Microsoft SQL Server")}}};
    if (q.SQL == "xp_msver 'Language'")
      return testutil::TRecordedRows{{"Index", "Name", "Internal_Value", "Character_Value"},
                                     {{V(3), V("Language"), V(1033), V("English (United States)")}}};
    // A prefix is enough to choose the answer; the full text is compared later with the statements
    // sent.
    if (q.SQL.starts_with("Select ServerProperty"))
      return testutil::TRecordedRows{{"Edition", "ProductLevel", "ProductVersion", "Collation"},
                                     {{V("Developer Edition"), V("RTM"), V("15.0.2000.5"), V("SQL_Latin1_General_CP1_CI_AS")}}};
    // The size comes with leading blanks and the expected text has "16.00 MB", so the reader must
    // trim it.
    if (q.SQL == "sp_helpdb shop")
      return testutil::TRecordedRows{
          {"name", "db_size", "owner", "dbid", "created", "status", "compatibility_level"},
          {{V("shop"), V("   16.00 MB"), V("sa"), V(5), V("Dec 14 2026"), V("Status=ONLINE"), V(150)}}};
    if (q.SQL == "select @@version") return testutil::TRecordedRows{{""}, {{V("Adaptive Server Enterprise/16.0")}}};
    if (q.SQL == "exec sp_helpdb shop")
      return testutil::TRecordedRows{
          {"name", "db_size", "owner", "dbid", "created", "durability", "lobcomplvl", "inrowlen", "status"},
          {{V("shop"), V(" 20.0 MB "), V("sa"), V(4), V("Dec 14, 2026"), V("full"), V(0), testutil::Null(), V("no options set")}}};
    // Statements without rows, such as "Use master", end here.
    return testutil::TRecordedRows{};
  };
  TQORConnection conn;
  conn.SetDatabaseType(c.Type);
  // The connection type the test relies on to reach the recorded server; the kind was registered
  // above, before this lookup.
  conn.SetConnectionType(TconnectionType::cnIBX);
  conn.ConnectionOptions().DatabaseName = c.Database;
  // The last case's connection is closed.
  server.Connected = std::string(c.Name) != "ClosedSendsNothing";
  std::string text;
  if (failOn.empty()) {
    text = conn.TestConnectInfo(c.Short);
  } else {
    // The error must reach the caller. No text is assigned then, which is why the failing rows
    // expect an empty one.
    EXPECT_THROW(conn.TestConnectInfo(c.Short), EDatabaseError);
  }
  EXPECT_EQ(text, c.Expected);
  std::vector<std::string> sent;
  for (const testutil::TSentQuery& q : server.Sent) sent.push_back(q.SQL);
  // For the failing rows this is the real check: "Use shop" must follow the statement that was
  // refused.
  EXPECT_EQ(sent, c.Sent);
  server = {};
}

// The aliases are the column names that the recorded answer uses. It must match the sent statement
// letter for letter.
const char* const kMSSQLProperties =
    "Select ServerProperty('Edition') Edition, ServerProperty('ProductLevel') ProductLevel, "
    "ServerProperty('ProductVersion') ProductVersion, ServerProperty('Collation') Collation";

// With no database there is nothing to go back to, so that row ends without a second Use. The
// failing rows differ from the plain ones in FailOn and in the missing text, yet still end in "Use
// shop". The closed connection sends nothing, not even "Use master".
INSTANTIATE_TEST_SUITE_P(
    Servers, ServerInfo,
    ::testing::Values(
        ServerInfoCase{"MSSQLShort", TDatabaseType::dbMSSQL, "shop", true, "",
                       "Microsoft SQL Server [Developer Edition]  v.15.0.2000.5 (RTM)\r\n"
                       "Default collation: SQL_Latin1_General_CP1_CI_AS\r\nLanguage: English (United States)",
                       {"Use master", "xp_msver 'ProductName'", kMSSQLProperties, "xp_msver 'Language'", "Use shop"}},
        ServerInfoCase{"MSSQLLong", TDatabaseType::dbMSSQL, "shop", false, "",
                       "Microsoft SQL Server [Developer Edition]  v.15.0.2000.5 (RTM)\r\n"
                       "Default collation: SQL_Latin1_General_CP1_CI_AS\r\nLanguage: English (United States)\r\n"
                       "Database: shop\r\nOwner   : sa\r\nSize    : 16.00 MB\r\nCreated : Dec 14 2026\r\n"
                       "Options : Status=ONLINE",
                       {"Use master", "xp_msver 'ProductName'", kMSSQLProperties, "xp_msver 'Language'",
                        "sp_helpdb shop", "Use shop"}},
        ServerInfoCase{"MSSQLNoDatabaseStaysInMaster", TDatabaseType::dbMSSQL, "", true, "",
                       "Microsoft SQL Server [Developer Edition]  v.15.0.2000.5 (RTM)\r\n"
                       "Default collation: SQL_Latin1_General_CP1_CI_AS\r\nLanguage: English (United States)",
                       {"Use master", "xp_msver 'ProductName'", kMSSQLProperties, "xp_msver 'Language'"}},
        ServerInfoCase{"MSSQLFailedQueryGoesBack", TDatabaseType::dbMSSQL, "shop", true, "xp_msver 'Language'", "",
                       {"Use master", "xp_msver 'ProductName'", kMSSQLProperties, "xp_msver 'Language'", "Use shop"}},
        ServerInfoCase{"ASEShort", TDatabaseType::dbSybaseASE, "shop", true, "", "Adaptive Server Enterprise/16.0",
                       {"Use master", "select @@version", "Use shop"}},
        ServerInfoCase{"ASELong", TDatabaseType::dbSybaseASE, "shop", false, "",
                       "Adaptive Server Enterprise/16.0\r\n  Database: shop\r\n  Size    : 20.0 MB\r\n"
                       "  Owner   : sa\r\n  Created : Dec 14, 2026\r\n  Status  : no options set",
                       {"Use master", "select @@version", "exec sp_helpdb shop", "Use shop"}},
        ServerInfoCase{"ASEFailedQueryGoesBack", TDatabaseType::dbSybaseASE, "shop", false, "exec sp_helpdb shop", "",
                       {"Use master", "select @@version", "exec sp_helpdb shop", "Use shop"}},
        ServerInfoCase{"ClosedSendsNothing", TDatabaseType::dbMSSQL, "shop", true, "", "", {}}),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
