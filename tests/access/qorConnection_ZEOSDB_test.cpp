// The multi-database connection kind against real servers: a throw-away
// PostgreSQL 15 cluster and a throw-away MariaDB server per test program, each on a
// free loopback port; and the database types it cannot reach here.
#include "access/qorConnection_ZEOSDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mariadb_harness.h"
#include "app/postgres_harness.h"
#include "model/base/qorUtils.h"

using namespace qor;

namespace {

// A facade on the multi-database kind that records its log and errors.
struct ZEOSFacade {
  explicit ZEOSFacade(TDatabaseType aType) {
    conn.SetDatabaseType(aType);
    conn.SetConnectionType(TconnectionType::cnZEOS);
    conn.OnLogNextLine = [this](TObject*, const std::string& aText) { log.push_back(aText); };
    conn.OnErrorMessage = [this](TObject*, const std::string& aText) { errors.push_back(aText); };
  }
  TQORZEOSDatabase& Wrapper() { return dynamic_cast<TQORZEOSDatabase&>(*conn.QORDatabase()); }
  std::unique_ptr<TQORQuery> Sql(const std::string& aText) {
    std::unique_ptr<TQORQuery> q = conn.CreateQuery();
    q->SetSQL(aText);
    return q;
  }
  void Exec(const std::string& aText) { Sql(aText)->ExecSQL(); }
  // The first column of the first row.
  std::string Value(const std::string& aText) {
    std::unique_ptr<TQORQuery> q = Sql(aText);
    q->Open();
    return q->Eof() ? std::string("<no row>") : q->Fields()[0].AsString();
  }
  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }

  TQORConnection conn;
  std::vector<std::string> log, errors;
};

// Bytes of every value, in a pattern long enough to need several packets.
std::string AllBytes(std::size_t aSize) {
  std::string data(aSize, '\0');
  for (std::size_t i = 0; i < aSize; ++i) data[i] = static_cast<char>((i * 7 + i / 256) % 256);
  return data;
}

// One row of a field-type table: the column, the class it maps to, its
// value as text.
struct TypeCase {
  std::string Column;
  TFieldType Type;
  std::string Text;
};

void ExpectTypes(TQORQuery& aQuery, const std::vector<TypeCase>& aCases) {
  ASSERT_FALSE(aQuery.Eof());
  ASSERT_EQ(aQuery.Fields().Count(), static_cast<int>(aCases.size()));
  for (const TypeCase& c : aCases) {
    TField* f = aQuery.FindField(c.Column);
    ASSERT_NE(f, nullptr) << c.Column;
    EXPECT_EQ(f->DataType, c.Type) << c.Column;
    EXPECT_EQ(f->AsString(), c.Text) << c.Column;
  }
}

// ---- PostgreSQL --------------------------------------------------------------------------

class ZEOSPostgres : public testutil::PostgresHarness {
 protected:
  ZEOSPostgres() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TConnectionOptions& o = db.conn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = port;
    o.DatabaseName = "postgres";
    o.UserName = "postgres";
    db.conn.SetConnected(true);
    ASSERT_TRUE(db.conn.Connected()) << (db.errors.empty() ? "" : db.errors[0]);
  }
  ZEOSFacade db{TDatabaseType::dbPostgreSQL};
};

TEST_F(ZEOSPostgres, ServerInformationParametersAndBytea) {
  EXPECT_EQ(db.Wrapper().Protocol(), "postgresql");
  EXPECT_TRUE(StartsText("PostgreSQL 15.", db.conn.TestConnectInfo(true))) << db.conn.TestConnectInfo(true);
  EXPECT_EQ(db.conn.TestConnectInfo(false), db.conn.TestConnectInfo(true));
  ASSERT_GE(db.log.size(), 2u);
  EXPECT_EQ(db.log[0], "Connect to: 'postgres'...");
  EXPECT_TRUE(StartsText("Server version: PostgreSQL 15.", db.log[1])) << db.log[1];

  db.Exec("CREATE TABLE t (id int PRIMARY KEY, name varchar(40), data bytea)");
  const std::string bytes = AllBytes(200000);
  auto ins = db.Sql("INSERT INTO t (id, name, data) VALUES (:ID, :NAME, :DATA)");
  EXPECT_EQ(ins->Params().Count(), 3);
  for (int id : {1, 2}) {
    ins->ParamByName("id").SetAsInteger(id);
    ins->ParamByName("NAME").SetAsString("it's \"" + std::to_string(id) + "\" :NOT_A_MARKER");
    ins->ParamByName("DATA").SetAsBlob(id == 1 ? bytes : std::string());
    ins->ExecSQL();
  }
  // A marker used twice, a cast that stays a cast, a marker right before one.
  auto sel = db.Sql("SELECT id::text AS t_id, name, data FROM t WHERE id = :ID AND :ID::int > 0 AND id::int = :ID");
  EXPECT_EQ(sel->Params().Count(), 3);
  sel->ParamByName("ID").SetAsInteger(1);
  sel->Open();
  ASSERT_FALSE(sel->Eof());
  EXPECT_EQ(sel->FieldByName("t_id").AsString(), "1");
  EXPECT_EQ(sel->FieldByName("NAME").AsString(), "it's \"1\" :NOT_A_MARKER");
  EXPECT_EQ(sel->FieldByName("data").AsBytes(), bytes);
  sel->Next();
  EXPECT_TRUE(sel->Eof());
  sel->ParamByName("ID").SetAsInteger(2);
  sel->Open();
  ASSERT_FALSE(sel->Eof());
  EXPECT_FALSE(sel->FieldByName("data").IsNull());
  EXPECT_EQ(sel->FieldByName("data").AsBytes(), "");
  // NULL by position; a server error reaches the caller with its text.
  auto upd = db.Sql("UPDATE t SET data = :D WHERE id = :ID");
  upd->Params()[0].Clear();
  upd->Params()[1].SetAsInteger(2);
  upd->ExecSQL();
  EXPECT_EQ(db.Value("SELECT count(*) FROM t WHERE data IS NULL"), "1");
  try {
    db.Exec("INSERT INTO t (id) VALUES (1)");
    ADD_FAILURE() << "a duplicate key was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("duplicate key"), std::string::npos) << e.what();
  }
  // Statements sent unchanged (ParamCheck off) keep their colons.
  auto raw = db.Sql("SELECT ':X' || :Y");
  raw->SetParamCheck(false);
  raw->SetSQL("SELECT 'a:b' AS v WHERE 1 = 1");
  raw->Open();
  EXPECT_EQ(raw->FieldByName("v").AsString(), "a:b");
}

TEST_F(ZEOSPostgres, FieldTypeTable) {
  auto q = db.Sql(
      "SELECT 32767::int2 AS c_int2, 2147483647::int4 AS c_int4, 9223372036854775807::int8 AS c_int8, "
      "12345.678::numeric(12,3) AS c_numeric, 0.5::float8 AS c_float8, 0.25::float4 AS c_float4, "
      "true AS c_bool, date '2024-02-29' AS c_date, time '13:45:07.25' AS c_time, "
      "timestamp '2024-02-29 13:45:07.123456' AS c_timestamp, "
      "timestamptz '2024-02-29 13:45:07+02' AS c_timestamptz, 'ab'::varchar(20) AS c_varchar, "
      "'ab'::char(4) AS c_char, 'long text'::text AS c_text, '\\x00ff41'::bytea AS c_bytea, "
      "'{\"a\": 1}'::json AS c_json, '{\"a\": 1}'::jsonb AS c_jsonb, "
      "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS c_uuid, ARRAY[1,2,3] AS c_array, "
      "'1 day'::interval AS c_interval, 12.5::money AS c_money, NULL::int4 AS c_null");
  q->Open();
  using enum TFieldType;
  ExpectTypes(*q, {
                      {"c_int2", ftSmallint, "32767"},
                      {"c_int4", ftInteger, "2147483647"},
                      {"c_int8", ftLargeint, "9223372036854775807"},
                      {"c_numeric", ftBCD, "12345.678"},
                      {"c_float8", ftFloat, "0.5"},
                      {"c_float4", ftFloat, "0.25"},
                      {"c_bool", ftBoolean, "True"},
                      {"c_date", ftDate, "2024-02-29 00:00:00"},
                      {"c_time", ftTime, "1970-01-01 13:45:07.2500"},
                      {"c_timestamp", ftDateTime, "2024-02-29 13:45:07.123456"},
                      // The same moment in UTC.
                      {"c_timestamptz", ftDateTime, "2024-02-29 11:45:07"},
                      {"c_varchar", ftString, "ab"},
                      {"c_char", ftFixedChar, "ab  "},
                      {"c_text", ftMemo, "long text"},
                      {"c_bytea", ftBlob, std::string("\0\xff" "A", 3)},
                      {"c_json", ftMemo, "{\"a\": 1}"},
                      {"c_jsonb", ftMemo, "{\"a\": 1}"},
                      {"c_uuid", ftGuid, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
                      {"c_array", ftMemo, "{1,2,3}"},
                      {"c_interval", ftMemo, "1 day"},
                      {"c_money", ftCurrency, "$12.50"},
                      {"c_null", ftInteger, ""},
                  });
  EXPECT_EQ(q->FieldByName("c_varchar").Size, 20);
  EXPECT_EQ(q->FieldByName("c_char").Size, 4);
  EXPECT_TRUE(q->FieldByName("c_null").IsNull());
  EXPECT_EQ(q->FieldByName("c_int8").AsInt64(), 9223372036854775807);
  EXPECT_TRUE(q->FieldByName("c_bool").AsBoolean());
}

TEST_F(ZEOSPostgres, Transactions) {
  db.Exec("CREATE TABLE t (id int PRIMARY KEY)");
  EXPECT_FALSE(db.conn.InTransaction());
  db.conn.StartTransaction();
  EXPECT_TRUE(db.conn.InTransaction());
  db.Exec("INSERT INTO t VALUES (1)");
  db.conn.Rollback();
  EXPECT_FALSE(db.conn.InTransaction());
  EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "0");

  db.conn.StartTransaction();
  db.Exec("INSERT INTO t VALUES (2)");
  db.conn.Commit();
  EXPECT_FALSE(db.conn.InTransaction());
  EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "1");

  // A transaction in which a statement failed cannot commit: the server
  // rolls it back, and that is reported, not taken for a commit.
  db.conn.StartTransaction();
  db.Exec("INSERT INTO t VALUES (3)");
  EXPECT_THROW(db.Exec("INSERT INTO t VALUES (2)"), EDatabaseError);
  EXPECT_THROW(db.conn.Commit(), EDatabaseError);
  EXPECT_FALSE(db.conn.InTransaction());
  EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "1");

  // Closing the connection ends an open transaction without committing it.
  db.conn.StartTransaction();
  db.Exec("INSERT INTO t VALUES (4)");
  db.conn.SetConnected(false);
  EXPECT_FALSE(db.conn.Connected());
  db.conn.SetConnected(true);
  EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "1");
  EXPECT_TRUE(db.errors.empty());
}

// Whatever the role and the database set, a session of ours reads a
// backslash in a literal as a character and searches public, and a text
// runs as one statement or not at all.
TEST_F(ZEOSPostgres, SessionsKeepTheirSettingsAndRunOneStatementAText) {
  db.Exec("CREATE SCHEMA other");
  db.Exec("CREATE TABLE public.victim (id int)");
  db.Exec("INSERT INTO public.victim VALUES (1)");
  db.Exec("ALTER ROLE postgres SET standard_conforming_strings = off");
  db.Exec("ALTER DATABASE postgres SET search_path = other");
  db.conn.SetConnected(false);
  db.conn.SetConnected(true);
  ASSERT_TRUE(db.conn.Connected());
  EXPECT_EQ(db.Value("SHOW standard_conforming_strings"), "on");
  EXPECT_EQ(db.Value("SHOW search_path"), "public");
  EXPECT_EQ(db.Value("SELECT 'a\\'"), "a\\");
  for (const char* text :
       {"SELECT 1; DROP TABLE public.victim", "COMMENT ON TABLE public.victim IS 'x'; DROP TABLE public.victim"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(db.Exec(text), EDatabaseError);
  }
  EXPECT_EQ(db.Value("SELECT count(*) FROM public.victim"), "1");
  EXPECT_EQ(db.Value("SELECT count(*) FROM pg_description WHERE objoid = 'public.victim'::regclass"), "0");
}

TEST_F(ZEOSPostgres, AFailedLoginIsOneErrorAndNoPassword) {
  ZEOSFacade other(TDatabaseType::dbPostgreSQL);
  other.conn.ConnectionOptions().Assign(db.conn.ConnectionOptions());
  other.conn.ConnectionOptions().DatabaseName = "no_such_db";
  other.conn.ConnectionOptions().Password = "s3cret";
  other.conn.SetConnected(false);
  other.conn.SetConnected(true);
  EXPECT_FALSE(other.conn.Connected());
  ASSERT_EQ(other.errors.size(), 1u);
  EXPECT_NE(other.errors[0].find("no_such_db"), std::string::npos) << other.errors[0];
  for (const std::string& line : other.errors) EXPECT_EQ(line.find("s3cret"), std::string::npos);
  for (const std::string& line : other.log) EXPECT_EQ(line.find("s3cret"), std::string::npos);
  // A query of a closed connection raises instead of reaching a server.
  EXPECT_THROW(other.Sql("SELECT 1")->Open(), EDatabaseError);

  // The same wrapper takes the protocol of the type at each connect.
  db.conn.SetConnected(false);
  db.conn.SetDatabaseType(TDatabaseType::dbOracle);
  db.conn.SetConnected(true);
  EXPECT_FALSE(db.conn.Connected());
  EXPECT_EQ(db.Wrapper().Protocol(), "");
  db.conn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  db.conn.SetConnected(true);
  EXPECT_TRUE(db.conn.Connected());
  EXPECT_EQ(db.Wrapper().Protocol(), "postgresql");
  EXPECT_EQ(db.errors.size(), 1u);
}

// ---- MariaDB -----------------------------------------------------------------------------

class ZEOSMariaDB : public testutil::MariaDBTcpSuite {
 protected:
  void SetUp() override {
    MariaDBTcpSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "sorvane-zeos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    const testutil::RunResult r = server->Sql(dir, "CREATE DATABASE zeos");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // A facade logged in as root on the test's database.
  void Configure(ZEOSFacade& aDb) {
    TConnectionOptions& o = aDb.conn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = server->Port();
    o.DatabaseName = "zeos";
    o.UserName = "root";
  }

  std::string dir;
};

TEST_F(ZEOSMariaDB, ServerInformationParametersBlobTypesAndTransactions) {
  ZEOSFacade db(TDatabaseType::dbMySQL);
  Configure(db);
  db.conn.SetConnected(true);
  ASSERT_TRUE(db.conn.Connected()) << (db.errors.empty() ? "" : db.errors[0]);
  EXPECT_EQ(db.Wrapper().Protocol(), "mysql");
  EXPECT_TRUE(db.Wrapper().Properties().empty());
  const std::string info = db.conn.TestConnectInfo(true);
  EXPECT_TRUE(StartsText("MySQL 10.", info) && info.find("MariaDB") != std::string::npos) << info;
  ASSERT_GE(db.log.size(), 2u);
  EXPECT_EQ(db.log[1], "Server version: " + info);

  db.Exec(
      "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), data LONGBLOB, c_tiny TINYINT, c_bool BOOLEAN, "
      "c_small SMALLINT, c_usmall SMALLINT UNSIGNED, c_medium MEDIUMINT, c_int INT, c_uint INT UNSIGNED, "
      "c_big BIGINT, c_ubig BIGINT UNSIGNED, c_year YEAR, c_dec DECIMAL(12,3), c_float FLOAT, c_double DOUBLE, "
      "c_bit1 BIT(1), c_bit9 BIT(9), c_date DATE, c_time TIME(2), c_datetime DATETIME(6), c_timestamp TIMESTAMP NULL, "
      "c_char CHAR(4), c_binary BINARY(3), c_varbinary VARBINARY(8), c_text TEXT, c_json JSON, c_uuid UUID, "
      "c_enum ENUM('a','b'), c_set SET('x','y')) ENGINE=InnoDB");
  // Every type through parameters, the BLOB byte-exact.
  const std::string bytes = AllBytes(200000);
  auto ins = db.Sql(
      "INSERT INTO t VALUES (:ID, :NAME, :DATA, -128, TRUE, -32768, 65535, -8388608, -2147483648, 4294967295, "
      "-9223372036854775808, 18446744073709551615, 2024, 12345.678, 0.5, 0.25, b'1', b'100000001', :D, "
      "'13:45:07.25', :DT, '2024-02-29 13:45:07', 'ab', x'00ff41', x'0102', 'long text', '{\"a\": 1}', "
      "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'b', 'x,y')");
  ins->ParamByName("ID").SetAsInteger(1);
  ins->ParamByName("NAME").SetAsString("it's \"1\" :NOT_A_MARKER \\");
  ins->ParamByName("DATA").SetAsBlob(bytes);
  TDateTime d{}, dt{};
  ASSERT_TRUE(TryStrToDateTime("2024-02-29", d));
  ASSERT_TRUE(TryStrToDateTime("2024-02-29 13:45:07.123456", dt));
  ins->ParamByName("D").SetAsDateTime(d);
  ins->ParamByName("DT").SetAsDateTime(dt);
  ins->ExecSQL();

  using enum TFieldType;
  const std::vector<TypeCase> table{
      {"id", ftInteger, "1"},
      {"name", ftString, "it's \"1\" :NOT_A_MARKER \\"},
      {"c_tiny", ftSmallint, "-128"},
      {"c_bool", ftSmallint, "1"},
      {"c_small", ftSmallint, "-32768"},
      {"c_usmall", ftInteger, "65535"},
      {"c_medium", ftInteger, "-8388608"},
      {"c_int", ftInteger, "-2147483648"},
      {"c_uint", ftLargeint, "4294967295"},
      {"c_big", ftLargeint, "-9223372036854775808"},
      // Beyond 64 signed bits: the server's text.
      {"c_ubig", ftLargeint, "18446744073709551615"},
      {"c_year", ftSmallint, "2024"},
      {"c_dec", ftBCD, "12345.678"},
      {"c_float", ftFloat, "0.5"},
      {"c_double", ftFloat, "0.25"},
      {"c_bit1", ftBoolean, "True"},
      {"c_bit9", ftLargeint, "257"},
      {"c_date", ftDate, "2024-02-29 00:00:00"},
      {"c_time", ftTime, "1970-01-01 13:45:07.2500"},
      {"c_datetime", ftDateTime, "2024-02-29 13:45:07.123456"},
      {"c_timestamp", ftDateTime, "2024-02-29 13:45:07"},
      {"c_char", ftFixedChar, "ab"},
      {"c_binary", ftBytes, std::string("\0\xff" "A", 3)},
      {"c_varbinary", ftVarBytes, "\x01\x02"},
      {"c_text", ftMemo, "long text"},
      {"c_json", ftMemo, "{\"a\": 1}"},
      {"c_uuid", ftGuid, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
      {"c_enum", ftString, "b"},
      {"c_set", ftString, "x,y"},
  };
  // The same row through the text protocol (no parameters) and the binary
  // one (a parameter).
  for (const std::string where : {"id = 1", "id = :ID"}) {
    SCOPED_TRACE(where);
    std::string columns;
    for (const TypeCase& c : table) columns += (columns.empty() ? "" : ", ") + c.Column;
    auto sel = db.Sql("SELECT " + columns + ", data FROM t WHERE " + where);
    if (sel->Params().Count() == 1) sel->Params()[0].SetAsInteger(1);
    sel->Open();
    std::vector<TypeCase> withData = table;
    withData.push_back({"data", ftBlob, bytes});
    ExpectTypes(*sel, withData);
    EXPECT_EQ(sel->FieldByName("name").Size, 40 * 4);
    sel->Next();
    EXPECT_TRUE(sel->Eof());
  }

  // StartTransaction then Rollback discards an INSERT; Commit keeps one.
  db.conn.StartTransaction();
  EXPECT_TRUE(db.conn.InTransaction());
  auto two = db.Sql("INSERT INTO t (id, name) VALUES (:ID, :NAME)");
  two->ParamByName("ID").SetAsInteger(2);
  two->ParamByName("NAME").Clear();
  two->ExecSQL();
  EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "2");
  db.conn.Rollback();
  EXPECT_FALSE(db.conn.InTransaction());
  EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "1");
  db.conn.StartTransaction();
  two->ExecSQL();
  db.conn.Commit();
  EXPECT_EQ(db.Value("SELECT count(*) FROM t WHERE name IS NULL"), "1");
  EXPECT_EQ(db.Value("SELECT @@tx_isolation"), "READ-COMMITTED");
  EXPECT_TRUE(db.errors.empty()) << db.errors[0];
}

// A result walked forward comes from a server-side cursor a batch at a
// time (the server counts each batch fetched), while the same connection
// runs other statements and commits; its rows are those of the moment it
// was opened.
TEST_F(ZEOSMariaDB, AForwardResultComesInBatchesWhileTheConnectionRunsOtherStatements) {
  ZEOSFacade db(TDatabaseType::dbMySQL);
  Configure(db);
  db.conn.SetConnected(true);
  ASSERT_TRUE(db.conn.Connected()) << (db.errors.empty() ? "" : db.errors[0]);
  db.Exec("CREATE TABLE f (id INT PRIMARY KEY, name VARCHAR(10), data LONGBLOB) ENGINE=InnoDB");
  db.Exec("INSERT INTO f SELECT seq, CONCAT('n', seq), IF(seq = 4, NULL, REPEAT(CHAR(64 + seq), 100 * seq))"
          " FROM seq_1_to_7");
  const std::string fetches =
      "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = 'COM_STMT_FETCH'";
  const auto read = [&](int aBatch, bool aInterleave) {
    const int before = std::stoi(db.Value(fetches));
    auto sel = db.Sql("SELECT id, name, data FROM f WHERE id < :TOP ORDER BY id");
    sel->ParamByName("TOP").SetAsInteger(100);
    sel->ForwardBatchRows = aBatch;
    sel->Open();
    std::string rows;
    for (; !sel->Eof(); sel->Next()) {
      const int id = sel->FieldByName("id").AsInteger();
      const TField& data = sel->FieldByName("data");
      rows += std::to_string(id) + sel->FieldByName("name").AsString() + ":" +
              (data.IsNull() ? "-" : std::to_string(data.AsBytes().size()) + data.AsBytes().substr(0, 1)) + " ";
      if (aInterleave && id == 2) {
        db.Exec("INSERT INTO f VALUES (50, 'late', NULL)");
        db.conn.StartTransaction();
        db.Exec("DELETE FROM f WHERE id = 6");
        db.conn.Commit();
        EXPECT_EQ(db.Value("SELECT count(*) FROM f"), "7");
      }
    }
    if (aBatch > 0) {
      EXPECT_THROW(sel->First(), EDatabaseError);
    }
    sel->Close();
    return std::make_pair(rows, std::stoi(db.Value(fetches)) - before);
  };
  const auto [streamed, batches] = read(3, true);
  EXPECT_EQ(streamed, "1n1:100A 2n2:200B 3n3:300C 4n4:- 5n5:500E 6n6:600F 7n7:700G ");
  // rows 1-3, 4-6, 7 and the end
  EXPECT_GE(batches, 3);
  EXPECT_LE(batches, 4);
  // Numbers and times read forward (the binary protocol) keep every digit
  // that the text protocol gives.
  const std::string values = "SELECT 1 / 7e0, CAST(0.1 AS FLOAT), CAST(-1.5e300 AS DOUBLE), 123456789.125,"
                             " CAST('2024-02-29 13:45:07.123456' AS DATETIME(6)), CAST('13:45:07.25' AS TIME(2))";
  std::string texts[2];
  for (int batch : {0, 2}) {
    auto q = db.Sql(values);
    q->ForwardBatchRows = batch;
    q->Open();
    for (int i = 0; i < q->Fields().Count(); ++i) texts[batch / 2] += q->Fields()[i].AsString() + " ";
  }
  EXPECT_EQ(texts[1], texts[0]);
  const auto [whole, none] = read(0, false);
  EXPECT_EQ(whole, "1n1:100A 2n2:200B 3n3:300C 4n4:- 5n5:500E 7n7:700G 50late:- ");
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(db.errors.empty()) << db.errors[0];
}

TEST_F(ZEOSMariaDB, CodePageAndCharacterSet) {
  struct Case {
    std::string Names, CharSet, Client, Error;
  };
  const std::vector<Case> cases{
      {"utf8mb4", "", "utf8mb4", ""},
      {"cp1251", "", "cp1251", ""},
      // The set-up statement comes after the code page of the login.
      {"utf8mb4", "latin1", "latin1", ""},
      {"", "LATIN1", "latin1", ""},
      {"", "klingon", "", "Unknown character set: 'klingon'"},
      {"", "latin1'; DROP DATABASE zeos; --", "", "Invalid character set name: 'latin1''; DROP DATABASE zeos; --'"},
      {"nosuch", "", "", "nosuch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Names + " / " + c.CharSet);
    ZEOSFacade db(TDatabaseType::dbMySQL);
    Configure(db);
    db.conn.MySQLServerOptions().Names = c.Names;
    db.conn.MySQLServerOptions().CharSet = c.CharSet;
    db.conn.SetConnected(true);
    if (!c.Error.empty()) {
      EXPECT_FALSE(db.conn.Connected());
      ASSERT_EQ(db.errors.size(), 1u);
      EXPECT_NE(db.errors[0].find(c.Error), std::string::npos) << db.errors[0];
      continue;
    }
    ASSERT_TRUE(db.conn.Connected()) << db.errors[0];
    EXPECT_EQ(db.Wrapper().Properties(),
              c.Names.empty() ? std::vector<std::string>{} : std::vector<std::string>{"codepage=" + c.Names});
    EXPECT_EQ(db.Value("SELECT @@character_set_client"), c.Client);
    EXPECT_EQ(db.Logged("SET CHARACTER SET latin1"), !c.CharSet.empty());
  }
  // The database is still there.
  ZEOSFacade db(TDatabaseType::dbMySQL);
  Configure(db);
  db.conn.SetConnected(true);
  EXPECT_EQ(db.Value("SELECT DATABASE()"), "zeos");
}

// ---- database types without a client library here ------------------------------------

TEST(ZEOSKind, TypesWithoutAClientLibraryGiveAClearError) {
  struct Case {
    TDatabaseType Type;
    std::string Text;
  };
  const std::vector<Case> cases{
      {TDatabaseType::dbOracle, "Oracle connections are not available on this platform (no client library)"},
      {TDatabaseType::dbDB2, "IBM DB2 connections are not available on this platform (no client library)"},
      {TDatabaseType::dbSybaseASA, "Sybase ASA connections are not available on this platform (no client library)"},
  };
  for (const Case& c : cases) {
    ZEOSFacade db(c.Type);
    db.conn.ConnectionOptions().DatabaseName = "db";
    db.conn.SetConnected(true);
    EXPECT_FALSE(db.conn.Connected());
    EXPECT_EQ(db.errors, std::vector<std::string>{c.Text});
    EXPECT_EQ(db.conn.TestConnectInfo(false), "");
    EXPECT_THROW(db.Sql("SELECT 1")->Open(), EDatabaseError);
  }
  // The kind creates no databases.
  ZEOSFacade db(TDatabaseType::dbPostgreSQL);
  EXPECT_EQ(DefaultConnectionType(TDatabaseType::dbPostgreSQL), TconnectionType::cnZEOS);
  EXPECT_FALSE(db.conn.CreateDatabase());
  EXPECT_EQ(db.errors, std::vector<std::string>{"CREATE DATABASE not implemented (TQORAbstractConnection)."});
}

TEST(ZEOSKind, MarkersInTheFormOfEachLibrary) {
  TParams params;
  params.Add("A");
  params.Add("B");
  auto dollar = [](std::size_t i) { return "$" + std::to_string(i + 1); };
  auto question = [](std::size_t) { return std::string("?"); };
  EXPECT_EQ(ZEOSServerSQL("select x::int, ':A' from t where a = :A and b = :B::text", true, params, dollar, false),
            "select x::int, ':A' from t where a = $1 and b = $2::text");
  EXPECT_EQ(ZEOSServerSQL("select x from t where a = :A and b = :B", true, params, question, true),
            "select x from t where a = ? and b = ?");
  // Unchanged without ParamCheck and parameters.
  EXPECT_EQ(ZEOSServerSQL("select :A", false, TParams(), dollar, false), "select :A");
  // A marker count that differs from the parameters is refused.
  EXPECT_THROW(ZEOSServerSQL("select :A /* :C */, :B", true, params, question, true), EDatabaseError);
}

}  // namespace
