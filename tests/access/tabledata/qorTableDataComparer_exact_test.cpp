// The table-data comparer writes every value exactly as the master holds it,
// on PostgreSQL 15, MariaDB and Firebird 3: each kind of value that is hard
// to carry, written at once ("Update immediately") and as a data script run
// by the server's own client (psql, mariadb, isql-fb), then read back from
// both databases by that client as bytes (hex, or a hash and a length for
// long BLOBs) and compared; a second comparison finds nothing. Then the rows
// it must match as the server does (keys found twice, tables without key,
// BLOB and FLOAT rows, PAD SPACE and case beyond ASCII), and a row the
// target refuses in the middle of 5,000, rolled back and reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "access/tabledata/qorTableDataComparer.h"
#include "app/ExecutorRun.h"
#include "app/firebird_server_harness.h"
#include "app/mariadb_harness.h"
#include "app/postgres_harness.h"
#include "model/base/qorCodec.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RunResult;

namespace {

using Lines = std::vector<std::string>;

// One kind of value: the column's type, the master's and the target's rows
// (a VALUES list of (id, v)), and the expression the client reads v back by.
struct ValueCase {
  const char* Kind;
  const char* Type;
  std::string Master, Target;
  const char* Read = nullptr;
};

enum class Mode { Immediate, Script };
const char* ModeName(Mode aMode) { return aMode == Mode::Immediate ? "immediate" : "script by the client"; }

// All 256 byte values in hex.
std::string AllBytesHex() {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (int i = 0; i < 256; ++i) {
    r += kHex[i >> 4];
    r += kHex[i & 15];
  }
  return r;
}

// A dialect's servers, clients and connections, as the cases use them.
struct Dialect {
  const char* Name;
  TQORConnection* Master;
  TQORConnection* Target;
  // Runs statements on the master's ("src") or the target's ("dst") database.
  std::function<void(const std::string& aDb, const std::string& aSQL)> Exec;
  // The client's output of a query on one database.
  std::function<std::string(const std::string& aDb, const std::string& aQuery)> Read;
  // Runs the data script file on the target with the server's own client.
  std::function<RunResult(const std::string& aFile)> RunScript;
  // Sets the comparer's script options for the client.
  std::function<void(TTableDataComparer&)> Options;
  const char* DefaultRead;
  // What makes the table t anew.
  const char* Create;
};

struct CompareRun {
  bool Result = false;
  Lines Errors, Log;
  std::string Summary;
  TTableDataComparer Cmp;
};

class TableDataExact : public testutil::PostgresHarness {
 protected:
  TableDataExact() : PostgresHarness("") {}
  void TearDown() override {
    for (TQORConnection* c : {&pgSrc, &pgDst, &mySrc, &myDst, &fbSrc, &fbDst}) c->SetConnected(false);
    PostgresHarness::TearDown();
  }

  void NeedPostgreSQL() {
    ASSERT_EQ(CreateDb("src").ExitCode, 0);
    ASSERT_EQ(CreateDb("dst").ExitCode, 0);
    // The target database's sessions read times in a zone of a half-hour
    // offset: a timestamptz must still arrive as its moment.
    const RunResult zone = testutil::RunProgram("psql", [&] {
      Lines a = Connection("postgres");
      a.insert(a.end(), {"-X", "-q", "-c", "ALTER DATABASE dst SET TimeZone = 'America/St_Johns'"});
      return a;
    }(), dir);
    ASSERT_EQ(zone.ExitCode, 0) << zone.Err;
    testutil::ConfigureZEOS(pgSrc, TDatabaseType::dbPostgreSQL, port, "src", "postgres");
    testutil::ConfigureZEOS(pgDst, TDatabaseType::dbPostgreSQL, port, "dst", "postgres");
  }
  Dialect PostgreSQL() {
    Dialect d{"PostgreSQL", &pgSrc, &pgDst, {}, {}, {}, {}, "encode(convert_to(v::text, 'UTF8'), 'hex')",
              "DROP TABLE IF EXISTS t; CREATE TABLE"};
    d.Exec = [this](const std::string& aDb, const std::string& aSQL) {
      WriteFile("exec.sql", aSQL);
      const RunResult r = Psql(aDb, "exec.sql");
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    };
    d.Read = [this](const std::string& aDb, const std::string& aQuery) {
      Lines a = Connection(aDb);
      a.insert(a.end(), {"-X", "-q", "-A", "-t", "-c", aQuery});
      const RunResult r = testutil::RunProgram("psql", a, dir);
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
      return r.Out;
    };
    d.RunScript = [this](const std::string& aFile) {
      Lines a = Connection("dst");
      a.insert(a.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-f", aFile});
      return testutil::RunProgram("psql", a, dir);
    };
    d.Options = [](TTableDataComparer&) {};
    return d;
  }

  void NeedMariaDB() {
    std::string skip;
    const bool running = testutil::ProgramMariaDB(skip, false) != nullptr;
    maria = testutil::ProgramMariaDB(skip);
    if (!maria) SORVANE_ENGINE_MISSING(skip);
    if (running) {
      ASSERT_TRUE(maria->Empty()) << maria->Error();
    }
    for (const char* db : {"src", "dst"}) {
      const RunResult r = maria->Sql(dir, std::string("CREATE DATABASE ") + db + " CHARACTER SET utf8mb4");
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
    }
    testutil::ConfigureZEOS(mySrc, TDatabaseType::dbMySQL, maria->Port(), "src", "root");
    testutil::ConfigureZEOS(myDst, TDatabaseType::dbMySQL, maria->Port(), "dst", "root");
  }
  Dialect MariaDB() {
    Dialect d{"MariaDB", &mySrc, &myDst, {}, {}, {}, {}, "HEX(CAST(v AS CHAR))", "DROP TABLE IF EXISTS t; CREATE TABLE"};
    d.Exec = [this](const std::string& aDb, const std::string& aSQL) {
      const RunResult r = maria->Sql(dir, "SET NAMES utf8mb4; USE " + aDb + "; " + aSQL);
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    };
    d.Read = [this](const std::string& aDb, const std::string& aQuery) {
      const RunResult r = maria->Sql(dir, "SET NAMES utf8mb4; USE " + aDb + "; " + aQuery);
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
      return r.Out;
    };
    d.RunScript = [this](const std::string& aFile) { return maria->Run(dir, "dst", aFile); };
    d.Options = [](TTableDataComparer& c) { c.ScriptOptions.Connect = false; };
    return d;
  }

  void NeedFirebird() {
    if (!firebird.Start()) SORVANE_ENGINE_MISSING(firebird.Error());
    for (const char* name : {"src.fdb", "dst.fdb"}) {
      const std::string script = dir + "/create.sql";
      std::ofstream(script) << "CREATE DATABASE '" << firebird.Remote(firebird.DatabasePath(name))
                            << "' USER 'SYSDBA' PASSWORD '" << firebird.Password()
                            << "' DEFAULT CHARACTER SET UTF8;\n";
      const RunResult r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", script}, dir);
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    }
    for (auto [conn, name] : {std::pair{&fbSrc, "src.fdb"}, std::pair{&fbDst, "dst.fdb"}}) {
      conn->SetDatabaseType(TDatabaseType::dbInterBase);
      conn->SetConnectionType(TconnectionType::cnFIB);
      TConnectionOptions& o = conn->ConnectionOptions();
      o.HostName = "localhost";
      o.Port = firebird.Port();
      o.Protocol = TQORProtocol::ptTCP;
      o.DatabaseName = firebird.DatabasePath(name);
      o.UserName = "SYSDBA";
      o.Password = firebird.Password();
    }
  }
  // isql-fb on a database of the server, in UTF8, stopping at the first error.
  RunResult Isql(const std::string& aDb, const std::string& aText, bool aBail = true) {
    const std::string script = dir + "/isql-" + std::to_string(++isqlRuns) + ".sql";
    std::ofstream(script, std::ios::binary) << "SET NAMES UTF8;\nCONNECT '"
                                            << firebird.Remote(firebird.DatabasePath(aDb + ".fdb"))
                                            << "' USER 'SYSDBA' PASSWORD '" << firebird.Password() << "';\n"
                                            << aText;
    Lines args{"-q"};
    if (aBail) args.push_back("-b");
    args.insert(args.end(), {"-i", script});
    return testutil::RunProgram("isql-fb", args, dir);
  }
  Dialect Firebird() {
    Dialect d{"Firebird", &fbSrc, &fbDst, {}, {}, {}, {},
              "CAST(v AS VARCHAR(400) CHARACTER SET OCTETS)", "RECREATE TABLE"};
    d.Exec = [this](const std::string& aDb, const std::string& aSQL) {
      const RunResult r = Isql(aDb, aSQL + "\nCOMMIT;\n");
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    };
    d.Read = [this](const std::string& aDb, const std::string& aQuery) {
      const RunResult r = Isql(aDb, aQuery + ";\n");
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
      return r.Out;
    };
    // The script's own head (SET NAMES, CONNECT) is left out for the
    // server's connection string: the test's isql opens the session. isql
    // runs without -b: the script stops at a refused statement by itself.
    d.RunScript = [this](const std::string& aFile) {
      std::string bytes;
      ReadFileBytes(aFile, bytes);
      return Isql("dst", bytes, false);
    };
    d.Options = [](TTableDataComparer& c) {
      // isql reads UTF-8 without a byte-order mark
      c.Encode = TqorEncode::encDefault;
      c.ScriptOptions.Connect = false;
      c.ScriptOptions.DBCharSet = false;
      c.ScriptOptions.SQLDialect = false;
    };
    return d;
  }

  std::unique_ptr<CompareRun> Compare(const Dialect& d, Mode aMode, const Lines& aKeys = {"ID"}) {
    auto run = std::make_unique<CompareRun>();
    TTableDataComparer& c = run->Cmp;
    c.SetQORConnectionMaster(d.Master);
    c.SetQORConnectionTarget(d.Target);
    c.SetTableNameMaster("t");
    c.SetTableNameTarget("t");
    c.CustomKeyFields = aKeys;
    c.FetchBatchRows = 2;
    c.SetScriptFileName(dir + "/data.sql");
    c.Encode = TqorEncode::encUTF8;
    c.SetUpdateImmediately(aMode == Mode::Immediate);
    d.Options(c);
    CompareRun* r = run.get();
    c.OnLogNextLine = [r](TObject*, const std::string& l) {
      r->Log.push_back(l);
      if (StartsText("Equal: ", l)) r->Summary = l;
    };
    c.OnErrorMessage = [r](TObject*, const std::string& e) { r->Errors.push_back(e); };
    r->Result = c.CompareData();
    return run;
  }

  // Each case of a dialect, in both modes: the target's values read back by
  // the client equal the master's, and a second comparison finds nothing.
  void CheckValues(const Dialect& d, const std::vector<ValueCase>& aCases) {
    for (const ValueCase& v : aCases) {
      for (const Mode mode : {Mode::Immediate, Mode::Script}) {
        SCOPED_TRACE(std::string(d.Name) + " " + v.Kind + ", " + ModeName(mode));
        const std::string create = std::string(d.Create) + " t (id integer NOT NULL PRIMARY KEY, v " +
                                   v.Type + ");\n";
        d.Exec("src", create + "INSERT INTO t VALUES " + v.Master + ";");
        d.Exec("dst", create + "INSERT INTO t VALUES " + v.Target + ";");
        if (HasFatalFailure()) return;
        const auto run = Compare(d, mode);
        ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
        EXPECT_EQ(run->Errors, Lines{});
        if (mode == Mode::Script) {
          const RunResult r = d.RunScript(dir + "/data.sql");
          std::string script;
          ReadFileBytes(dir + "/data.sql", script);
          ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
        }
        const std::string read =
            std::string("SELECT id, ") + (v.Read ? v.Read : d.DefaultRead) + " FROM t ORDER BY id";
        const std::string master = d.Read("src", read);
        EXPECT_EQ(d.Read("dst", read), master);
        EXPECT_NE(master, "");
        const auto again = Compare(d, Mode::Script);
        EXPECT_TRUE(again->Summary.find("Inserted: 0, Updated: 0, Deleted: 0") != std::string::npos)
            << again->Summary << JoinLines(again->Errors);
        // the target ended with changes: each case has something to carry
        EXPECT_EQ(run->Cmp.RecInserted + run->Cmp.RecUpdated > 0, true) << run->Summary;
      }
    }
  }

  TQORConnection pgSrc, pgDst, mySrc, myDst, fbSrc, fbDst;
  testutil::MariaDBServer* maria = nullptr;
  testutil::FirebirdServer firebird;
  int isqlRuns = 0;
};

const std::string kBytes = AllBytesHex();

TEST_F(TableDataExact, PostgreSQLValuesArriveAsTheMasterHoldsThem) {
  NeedPostgreSQL();
  if (IsSkipped() || HasFatalFailure()) return;
  CheckValues(PostgreSQL(), {
      {"NUMERIC(18,4) at its limit", "numeric(18,4)",
       "(1, 99999999999999.9999), (2, -0.0001), (3, 12.5)", "(1, 99999999999999.9998), (2, -0.0002), (4, 1)"},
      {"DECIMAL(38,10) in its last places", "decimal(38,10)",
       "(1, 1234567890123456789012345678.0123456789), (2, 0.0000000001)",
       "(1, 1234567890123456789012345678.0123456788), (2, 0.0000000002)"},
      {"double: NaN, -0, 0.1, limits, a denormal", "double precision",
       "(1, 'NaN'), (2, '-0'), (3, 0.1), (4, 1e308), (5, 4.9e-324), (6, '-Infinity')",
       "(1, 7), (2, 0), (3, 0.1000000001), (4, 1), (5, 0), (7, 1)"},
      {"real", "real", "(1, 0.1), (2, 3.4e38), (3, '-0')", "(1, 0.2), (3, 0)"},
      {"timestamptz under the target's TimeZone America/St_Johns", "timestamptz",
       "(1, '2024-01-02 12:34:56.789012+00'), (2, '1899-12-31 23:59:59+05:30'), (3, '2040-06-30 01:02:03.5-07')",
       "(1, '2024-01-02 12:34:56.789011+00')", "encode(convert_to((v AT TIME ZONE 'UTC')::text, 'UTF8'), 'hex')"},
      {"text: CR, CR LF, quotes, backslash, comment marks, TAB, 4-byte UTF-8, ''", "text",
       "(1, E'a\\rb'), (2, E'line1\\r\\nline2\\r'), (3, E'It''s \\\\ -- /* ; \\t'), (4, '😀 ä'), (5, '')",
       "(1, 'ab'), (3, 'x'), (5, NULL)"},
      {"bytea of all 256 byte values", "bytea", "(1, '\\x" + kBytes + "'), (2, '\\x')", "(1, '\\x00')",
       "encode(v, 'hex')"},
  });
}

TEST_F(TableDataExact, MariaDBValuesArriveAsTheMasterHoldsThem) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  CheckValues(MariaDB(), {
      {"DECIMAL(18,4) at its limit", "decimal(18,4)",
       "(1, 99999999999999.9999), (2, -0.0001), (3, 12.5)", "(1, 99999999999999.9998), (2, -0.0002), (4, 1)"},
      {"DECIMAL(38,10) in its last places", "decimal(38,10)",
       "(1, 1234567890123456789012345678.0123456789), (2, 0.0000000001)",
       "(1, 1234567890123456789012345678.0123456788), (2, 0.0000000002)"},
      {"double: 0.1, limits, a denormal", "double",
       "(1, 0.1), (2, 1e308), (3, -1.5), (4, 2.2250738585072014e-308), (5, 4.9e-324)",
       "(1, 0.1000000001), (2, 1), (6, 1)"},
      {"FLOAT", "float", "(1, 0.1), (2, 1.5), (3, 3.4e38)", "(1, 0.2)"},
      {"text: CR, CR LF, quotes, backslash, comment marks, TAB, 4-byte UTF-8, ''", "text",
       "(1, 'a\\rb'), (2, 'line1\\r\\nline2\\r'), (3, 'It''s \\\\ -- /* ; \\t'), (4, '😀 ä'), (5, '')",
       "(1, 'ab'), (3, 'x'), (5, NULL)"},
      {"BLOB of all 256 byte values", "blob", "(1, X'" + kBytes + "'), (2, X'')", "(1, X'00')", "HEX(v)"},
      {"DATETIME(6)", "datetime(6)", "(1, '1000-01-01 00:00:00.000001'), (2, '2040-01-01 12:00:00.5')",
       "(1, '2000-01-01')"},
  });
}

TEST_F(TableDataExact, FirebirdValuesArriveAsTheMasterHoldsThem) {
  NeedFirebird();
  if (IsSkipped() || HasFatalFailure()) return;
  const Dialect fb = Firebird();
  // 128 KB of every byte value and 96 KB of text with line ends: longer
  // than a statement of isql, so they go in pieces
  const std::string longRows =
      "(1, x'" + kBytes + "', 'x' || ASCII_CHAR(13) || 'ä');\n"
      "INSERT INTO t VALUES (2, x'" + kBytes + "', 'abcé' || ASCII_CHAR(13) || ASCII_CHAR(10));\n"
      "INSERT INTO t VALUES (3, x'', '');\n"
      "UPDATE t SET b = b || b, c = c || c WHERE id = 2;\nUPDATE t SET b = b || b, c = c || c WHERE id = 2;\n"
      "UPDATE t SET b = b || b, c = c || c WHERE id = 2;\nUPDATE t SET b = b || b, c = c || c WHERE id = 2;\n"
      "UPDATE t SET b = b || b, c = c || c WHERE id = 2;\nUPDATE t SET b = b || b, c = c || c WHERE id = 2;\n"
      "UPDATE t SET b = b || b, c = c || c WHERE id = 2;\nUPDATE t SET b = b || b, c = c || c WHERE id = 2;\n"
      "UPDATE t SET b = b || b, c = c || c WHERE id = 2;\nUPDATE t SET c = c || c || c WHERE id = 2;\n"
      "UPDATE t SET c = c || c || c || c WHERE id = 2";
  CheckValues(fb, {
      {"NUMERIC(18,4) at its limit", "numeric(18,4)",
       "(1, 99999999999999.9999);\nINSERT INTO t VALUES (2, -0.0001);\nINSERT INTO t VALUES (3, 12.5)",
       "(1, 99999999999999.9998);\nINSERT INTO t VALUES (2, -0.0002);\nINSERT INTO t VALUES (4, 1)",
       "CAST(v AS VARCHAR(30))"},
      {"double: -0, 0.1, a limit", "double precision",
       "(1, -0E0);\nINSERT INTO t VALUES (2, 0.1);\nINSERT INTO t VALUES (3, 1e308)",
       "(1, 0);\nINSERT INTO t VALUES (2, 0.2)", "v"},
      {"VARCHAR: CR, NUL, quotes, comment marks, TAB, 4-byte UTF-8", "varchar(50)",
       "(1, 'a' || ASCII_CHAR(13) || 'b');\nINSERT INTO t VALUES (2, 'x' || ASCII_CHAR(0) || 'y' || ASCII_CHAR(13) "
       "|| ASCII_CHAR(10));\nINSERT INTO t VALUES (3, 'It''s -- /* ; ' || ASCII_CHAR(9));\n"
       "INSERT INTO t VALUES (4, '😀 ä');\nINSERT INTO t VALUES (5, '')",
       "(1, 'ab');\nINSERT INTO t VALUES (2, 'xy')"},
  });
  // BLOBs: binary and text, short and beyond a statement's length
  for (const Mode mode : {Mode::Immediate, Mode::Script}) {
    SCOPED_TRACE(std::string("Firebird BLOBs, ") + ModeName(mode));
    const std::string create =
        "RECREATE TABLE t (id integer NOT NULL PRIMARY KEY, b BLOB SUB_TYPE 0, c BLOB SUB_TYPE TEXT);\n";
    fb.Exec("src", create + "COMMIT;\nINSERT INTO t VALUES " + longRows + ";");
    fb.Exec("dst", create + "COMMIT;\nINSERT INTO t VALUES (2, x'00', 'old');\n"
                   "INSERT INTO t VALUES (9, x'01', 'gone');");
    if (HasFatalFailure()) return;
    const auto run = Compare(fb, mode);
    ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
    if (mode == Mode::Script) {
      std::string script;
      ReadFileBytes(dir + "/data.sql", script);
      EXPECT_EQ(script.find("BLOBFILE"), std::string::npos);
      EXPECT_EQ(script.find(":h0"), std::string::npos);
      const RunResult r = fb.RunScript(dir + "/data.sql");
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    }
    const std::string read = "SELECT id, HASH(b), OCTET_LENGTH(b), HASH(c), OCTET_LENGTH(c), "
                             "CAST(SUBSTRING(c FROM 1 FOR 20) AS VARCHAR(80) CHARACTER SET OCTETS) FROM t ORDER BY id";
    const std::string master = fb.Read("src", read);
    EXPECT_EQ(fb.Read("dst", read), master);
    EXPECT_NE(master.find("131072"), std::string::npos) << master;
    const auto again = Compare(fb, Mode::Script);
    EXPECT_EQ(again->Summary, "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.") << JoinLines(again->Errors);
  }
}

// A MariaDB TIMESTAMP is a moment shown in the session's zone: a master
// whose session is in one zone and a target whose session (and the client
// running the script) is in another still carry each moment exactly.
TEST_F(TableDataExact, MariaDBTimestampsKeepTheirMomentAcrossSessionZones) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  const Dialect d = MariaDB();
  // The server's zone for new sessions; its own again after the test.
  struct GlobalZone {
    testutil::MariaDBServer& server;
    std::string dir;
    void Set(const char* aZone) {
      const RunResult r = server.Sql(dir, std::string("SET GLOBAL time_zone = '") + aZone + "'");
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
    }
    ~GlobalZone() { server.Sql(dir, "SET GLOBAL time_zone = 'SYSTEM'"); }
  } zone{*maria, dir};
  for (const Mode mode : {Mode::Immediate, Mode::Script}) {
    SCOPED_TRACE(ModeName(mode));
    const std::string create =
        "DROP TABLE IF EXISTS t; CREATE TABLE t (id integer NOT NULL PRIMARY KEY, v TIMESTAMP(6) NULL);\n"
        "SET time_zone = '+00:00'; ";
    d.Exec("src", create + "INSERT INTO t VALUES (1, '2024-01-02 12:34:56.789012'), (2, '1970-01-01 00:00:01'), "
                           "(3, '2038-01-19 03:14:07.999999'), (4, NULL);");
    d.Exec("dst", create + "INSERT INTO t VALUES (1, '2024-01-02 12:34:56.789011'), (4, '2000-01-01 00:00:00');");
    if (HasFatalFailure()) return;
    zone.Set("-03:30");
    mySrc.SetConnected(true);
    zone.Set("+05:30");
    const auto run = Compare(d, mode);
    mySrc.SetConnected(false);
    ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
    EXPECT_EQ(run->Summary, "Equal: 0, Inserted: 2, Updated: 2, Deleted: 0, All: 4.");
    if (mode == Mode::Script) {
      const RunResult r = d.RunScript(dir + "/data.sql");
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    }
    const std::string read = "SET time_zone = '+00:00'; SELECT id, CAST(v AS CHAR) FROM t ORDER BY id";
    const std::string master = d.Read("src", read);
    EXPECT_EQ(d.Read("dst", read), master);
    EXPECT_NE(master.find("2024-01-02 12:34:56.789012"), std::string::npos) << master;
    const auto again = Compare(d, Mode::Script);
    EXPECT_EQ(again->Summary, "Equal: 4, Inserted: 0, Updated: 0, Deleted: 0, All: 4.") << JoinLines(again->Errors);
  }
}

// A MariaDB data script gathers rows into INSERTs of many rows, but never
// beyond what a server of a 1 MB max_allowed_packet takes: rows of 400 KB
// each stand alone, small ones share a statement.
TEST_F(TableDataExact, AMariaDBScriptsInsertsStayUnderASmallPacketLimit) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  const Dialect d = MariaDB();
  struct GlobalPacket {
    testutil::MariaDBServer& server;
    std::string dir;
    ~GlobalPacket() { server.Sql(dir, "SET GLOBAL max_allowed_packet = DEFAULT"); }
  } packet{*maria, dir};
  const std::string create = "DROP TABLE IF EXISTS t; CREATE TABLE t (id integer NOT NULL PRIMARY KEY, v mediumtext);";
  d.Exec("src", create + "INSERT INTO t VALUES (1, REPEAT('a', 400000)), (2, REPEAT('b', 400000)), "
                         "(3, REPEAT('c', 400000)), (4, 'd'), (5, 'e');");
  d.Exec("dst", create);
  if (HasFatalFailure()) return;
  const RunResult set = maria->Sql(dir, "SET GLOBAL max_allowed_packet = 1048576");
  ASSERT_EQ(set.ExitCode, 0) << set.Err;
  const auto run = Compare(d, Mode::Script);
  ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
  std::string script;
  ReadFileBytes(dir + "/data.sql", script);
  std::size_t inserts = 0;
  for (std::size_t at = script.find("INSERT INTO"); at != std::string::npos; at = script.find("INSERT INTO", at + 1))
    ++inserts;
  EXPECT_EQ(inserts, 3u);
  const RunResult r = d.RunScript(dir + "/data.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string read = "SELECT id, MD5(v), LENGTH(v) FROM t ORDER BY id";
  EXPECT_EQ(d.Read("dst", read), d.Read("src", read));
}

// The key chosen names one row on each side, or the run is refused with the
// values that stand for more, before anything is written: master (1,'a'),
// (1,'c') against target (1,'a'),(1,'b') would otherwise update both target
// rows with one statement.
TEST_F(TableDataExact, KeyValuesFoundTwiceAreRefusedBeforeAnythingIsWritten) {
  NeedPostgreSQL();
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  for (const Dialect& d : {PostgreSQL(), MariaDB()}) {
    for (const Mode mode : {Mode::Immediate, Mode::Script}) {
      SCOPED_TRACE(std::string(d.Name) + ", " + ModeName(mode));
      const std::string create = std::string(d.Create) + " t (k integer, v varchar(5));";
      d.Exec("src", create + "INSERT INTO t VALUES (1, 'a'), (1, 'c'), (2, 'x');");
      d.Exec("dst", create + "INSERT INTO t VALUES (1, 'a'), (1, 'b'), (3, 'y');");
      std::filesystem::remove(dir + "/data.sql");
      const auto run = Compare(d, mode, {"k"});
      EXPECT_FALSE(run->Result);
      ASSERT_EQ(run->Errors.size(), 1u) << JoinLines(run->Errors);
      EXPECT_NE(run->Errors[0].find("the master table t: k = 1 (2 rows)"), std::string::npos) << run->Errors[0];
      EXPECT_EQ(run->Cmp.RecInserted + run->Cmp.RecUpdated + run->Cmp.RecDeleted, 0);
      EXPECT_FALSE(std::filesystem::exists(dir + "/data.sql"));
      EXPECT_EQ(d.Read("dst", "SELECT k, v FROM t ORDER BY k, v"),
                d.Name == std::string("MariaDB") ? "k\tv\n1\ta\n1\tb\n3\ty\n" : "1|a\n1|b\n3|y\n");
      // the target's own repeated key is named as well
      d.Exec("src", create + "INSERT INTO t VALUES (1, 'a'), (2, 'x');");
      const auto target = Compare(d, mode, {"k"});
      EXPECT_FALSE(target->Result);
      ASSERT_EQ(target->Errors.size(), 1u);
      EXPECT_NE(target->Errors[0].find("the target table t: k = 1 (2 rows)"), std::string::npos) << target->Errors[0];
    }
  }
}

// Rows that only the whole row tells apart (no key): a BLOB and a FLOAT
// value name the row, each DELETE takes exactly the row it was made for,
// and the target ends as the master.
TEST_F(TableDataExact, RowsWithoutAKeyAreMatchedByTheirWholeValue) {
  NeedPostgreSQL();
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* Name;
    bool Maria;
    const char* Columns;
    const char* MasterRows;
    const char* TargetRows;
    const char* Read;
  } const cases[] = {
      {"PostgreSQL bytea", false, "a integer, b bytea", "(1, '\\x01'), (1, '\\x02')", "(1, '\\x02'), (1, '\\x03')",
       "SELECT a, encode(b, 'hex') FROM t ORDER BY 1, 2"},
      {"PostgreSQL real and json", false, "r real, j json", "(0.1, '{\"a\": 1}')",
       "(0.1, '{\"a\": 2}'), (0.1, '{\"a\": 1}')", "SELECT r, j::text FROM t ORDER BY 1, 2"},
      {"MariaDB BLOB", true, "a int, b blob", "(1, X'01'), (1, X'02')", "(1, X'02'), (1, X'03')",
       "SELECT a, HEX(b) FROM t ORDER BY 1, 2"},
      {"MariaDB FLOAT", true, "f float, n int", "(0.1, 1)", "(0.1, 2), (0.1, 1), (1.5, 1)",
       "SELECT CAST(f AS CHAR), n FROM t ORDER BY 1, 2"},
  };
  for (const Case& c : cases) {
    const Dialect d = c.Maria ? MariaDB() : PostgreSQL();
    for (const Mode mode : {Mode::Immediate, Mode::Script}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      const std::string create = std::string(d.Create) + " t (" + c.Columns + ");";
      d.Exec("src", create + "INSERT INTO t VALUES " + c.MasterRows + ";");
      d.Exec("dst", create + "INSERT INTO t VALUES " + c.TargetRows + ";");
      const auto run = Compare(d, mode, {});
      ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
      EXPECT_EQ(run->Errors, Lines{});
      if (mode == Mode::Script) {
        const RunResult r = d.RunScript(dir + "/data.sql");
        ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
      }
      EXPECT_EQ(d.Read("dst", c.Read), d.Read("src", c.Read));
      const auto again = Compare(d, Mode::Script, {});
      EXPECT_NE(again->Summary.find("Inserted: 0, Updated: 0, Deleted: 0"), std::string::npos) << again->Summary;
    }
  }
}

// MariaDB's collation calls 'a' and 'a ' one key (PAD SPACE), and 'ö' and
// 'Ö', 'Ð' and 'ð' (case beyond ASCII): both sides are walked in the order
// of the keys' bytes, and the target ends holding the master's bytes.
TEST_F(TableDataExact, MariaDBKeysEqualToTheCollationEndAsTheMastersBytes) {
  NeedMariaDB();
  if (IsSkipped() || HasFatalFailure()) return;
  const Dialect d = MariaDB();
  for (const Mode mode : {Mode::Immediate, Mode::Script}) {
    SCOPED_TRACE(ModeName(mode));
    const std::string create = "DROP TABLE IF EXISTS t; CREATE TABLE t (k varchar(10) PRIMARY KEY, v int);";
    d.Exec("src", create + "INSERT INTO t VALUES ('a ', 1), ('ö', 2), ('Ð', 3), ('b', 4), ('Z', 6);");
    d.Exec("dst", create + "INSERT INTO t VALUES ('a', 1), ('Ö', 2), ('ð', 3), ('c', 5), ('z', 6);");
    const auto run = Compare(d, mode, {"k"});
    ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
    if (mode == Mode::Script) {
      const RunResult r = d.RunScript(dir + "/data.sql");
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    }
    const std::string read = "SELECT HEX(k), v FROM t ORDER BY BINARY k";
    EXPECT_EQ(d.Read("dst", read), d.Read("src", read));
    const auto again = Compare(d, Mode::Script, {"k"});
    EXPECT_EQ(again->Summary, "Equal: 5, Inserted: 0, Updated: 0, Deleted: 0, All: 5.");
  }
}

// A row the target refuses (a CHECK) in the middle of 5,000: the immediate
// update is rolled back and reported as a failure with nothing counted as
// written, and the script, run by the server's own client (isql-fb without
// -b), stops there and leaves the table as it was.
TEST_F(TableDataExact, ARefusedRowInTheMiddleRollsTheWholeUpdateBack) {
  NeedPostgreSQL();
  NeedMariaDB();
  NeedFirebird();
  if (IsSkipped() || HasFatalFailure()) return;
  std::string fbRows;
  for (int i = 1; i <= 5000; ++i) fbRows += "INSERT INTO t VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ");\n";
  for (const Dialect& d : {PostgreSQL(), MariaDB(), Firebird()}) {
    const bool fb = d.Name == std::string("Firebird");
    const std::string numbers =
        d.Name == std::string("PostgreSQL")
            ? "INSERT INTO t SELECT i, i FROM generate_series(1, 5000) i;"
            : "SET max_recursive_iterations = 10000; INSERT INTO t WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 5000) "
              "SELECT i, i FROM s;";
    for (const Mode mode : {Mode::Immediate, Mode::Script}) {
      SCOPED_TRACE(std::string(d.Name) + ", " + ModeName(mode));
      d.Exec("src", std::string(d.Create) + " t (id integer NOT NULL PRIMARY KEY, v integer);\n" +
                        (fb ? "COMMIT;\n" + fbRows : numbers));
      d.Exec("dst", std::string(d.Create) + " t (id integer NOT NULL PRIMARY KEY, v integer CHECK (v <> 2500));\n" +
                        (fb ? "COMMIT;\n" : "") + "INSERT INTO t VALUES (0, 0);");
      if (HasFatalFailure()) return;
      const auto run = Compare(d, mode);
      const std::string count = d.Read("dst", "SELECT COUNT(*) FROM t");
      if (mode == Mode::Immediate) {
        EXPECT_FALSE(run->Result);
        EXPECT_TRUE(run->Cmp.Failed());
        ASSERT_FALSE(run->Errors.empty());
        EXPECT_NE(JoinLines(run->Errors).find("was rolled back: nothing was written"), std::string::npos)
            << JoinLines(run->Errors);
        // the refused row is named by its values
        EXPECT_NE(JoinLines(run->Errors).find(":DATA0 = 2500, :DATA1 = 2500"), std::string::npos)
            << JoinLines(run->Errors);
        EXPECT_EQ(run->Cmp.RecInserted + run->Cmp.RecUpdated + run->Cmp.RecDeleted, 0);
      } else {
        ASSERT_TRUE(run->Result) << JoinLines(run->Errors);
        // the rows in INSERTs of 1,000 where the client takes them
        std::string script;
        ReadFileBytes(dir + "/data.sql", script);
        std::size_t inserts = 0;
        for (std::size_t at = script.find("INSERT INTO"); at != std::string::npos; at = script.find("INSERT INTO", at + 1))
          ++inserts;
        EXPECT_EQ(inserts, fb ? 5000u : 5u);
        const RunResult r = d.RunScript(dir + "/data.sql");
        EXPECT_NE(r.ExitCode, 0) << r.Out;
      }
      // the one row the target held, and none of the master's
      EXPECT_EQ(d.Read("dst", "SELECT COUNT(*) FROM t"), count);
      EXPECT_NE(count.find('1'), std::string::npos) << count;
      EXPECT_EQ(count.find("2499"), std::string::npos) << count;
    }
  }
}

// A statement the server runs but that changes no row (a trigger skips
// it), among thousands held for one round trip: the update fails, names
// the row and is rolled back, also the statements of the batches before.
TEST_F(TableDataExact, AStatementThatChangesNoRowInABatchRollsTheUpdateBack) {
  NeedPostgreSQL();
  if (IsSkipped() || HasFatalFailure()) return;
  const Dialect d = PostgreSQL();
  d.Exec("src", "CREATE TABLE t (id integer PRIMARY KEY, v integer); "
                "INSERT INTO t SELECT i, i FROM generate_series(1, 3000) i;");
  d.Exec("dst", "CREATE TABLE t (id integer PRIMARY KEY, v integer); "
                "INSERT INTO t SELECT i, 0 FROM generate_series(1, 3000) i;\n"
                "CREATE FUNCTION skip_one() RETURNS trigger AS $$ BEGIN IF NEW.v = 2600 THEN RETURN NULL; END IF; "
                "RETURN NEW; END $$ LANGUAGE plpgsql;\n"
                "CREATE TRIGGER skip_one BEFORE UPDATE ON t FOR EACH ROW EXECUTE FUNCTION skip_one();");
  if (HasFatalFailure()) return;
  const auto run = Compare(d, Mode::Immediate);
  EXPECT_FALSE(run->Result);
  EXPECT_TRUE(run->Cmp.Failed());
  const std::string errors = JoinLines(run->Errors);
  EXPECT_NE(errors.find("The statement changed 0 rows where it was to change one."), std::string::npos) << errors;
  EXPECT_NE(errors.find(":KEY0 = 2600"), std::string::npos) << errors;
  EXPECT_NE(errors.find("was rolled back: nothing was written"), std::string::npos) << errors;
  EXPECT_EQ(run->Cmp.RecUpdated, 0);
  EXPECT_EQ(d.Read("dst", "SELECT COUNT(*) FROM t WHERE v <> 0"), "0\n");
}

}  // namespace
