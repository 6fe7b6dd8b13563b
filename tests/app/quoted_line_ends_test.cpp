// Line breaks inside quoted names and literals against real Firebird 3 and
// PostgreSQL 15 databases: a table named "a" CR LF "b" is kept while one named
// "a" LF "b" (and one named "x" CR "y") is dropped, a description, a default
// and a check holding a bare line feed reach the target byte for byte, and a
// second comparison finds nothing, whether the master is a database or a
// script with line feeds for line ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "firebird_harness.h"
#include "postgres_harness.h"
#include "qorCompObj.h"
#include "qorUtils.h"
#include "vxCmdLineRun.h"
#include "vxDbAliasMngr.h"

namespace {

namespace fs = std::filesystem;
using testutil::RunResult;

// A folder with the settings and the alias file of one run.
class AliasRun {
 public:
  void Make(const std::string& aPrefix) {
    std::string tmpl = (fs::temp_directory_path() / (aPrefix + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/config/Sorvane");
    fs::create_directories(dir + "/data/Sorvane");
  }
  void Remove() {
    if (!dir.empty()) fs::remove_all(dir);
  }
  void WriteAliases(const std::vector<qor::TDatabaseData>& aAliases) {
    qor::TAliasTree tree;
    std::int32_t id = 0;
    for (const qor::TDatabaseData& d : aAliases) {
      auto data = std::make_unique<qor::TDBInfo_Data>();
      data->DbData().Assign(d);
      data->DbData().ID = ++id;
      data->Caption = d.DatabaseAlias;
      data->KeyValue = id;
      tree.Add(std::move(data));
    }
    qor::TDbManager manager;
    manager.SetCfgFileName(dir + "/data/Sorvane/Vantrel.cfg");
    ASSERT_TRUE(manager.SaveAliases(tree));
  }
  void WriteFile(const std::string& aName, const std::string& aText) const {
    std::ofstream(dir + "/" + aName, std::ios::binary) << aText;
  }
  RunResult Sorvane(const std::vector<std::string>& aArgs) const {
    return testutil::RunProgram(testutil::SorvaneProgram(), aArgs, dir,
                                {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
  }
  std::string Read(const std::string& aName) const { return testutil::ReadFile(dir + "/" + aName); }

  std::string dir;
};

qor::TDatabaseData Alias(const std::string& aAlias, qor::TDatabaseType aType, std::int32_t aVersion,
                         qor::TQORProtocol aProtocol, const std::string& aDatabase, const std::string& aUser) {
  qor::TDatabaseData d;
  d.DatabaseAlias = aAlias;
  d.SetDatabaseType(aType);
  d.InternalServerVersion = aVersion;
  d.SetProtocol(aProtocol);
  d.SetWinAuth(false);
  d.DatabaseName = aDatabase;
  d.UserName = aUser;
  return d;
}

// The texts as hexadecimal digits, in lower case.
std::string Hex(const std::string& aText) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : aText) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// How often aNeedle occurs in aText.
int Count(const std::string& aText, const std::string& aNeedle) {
  int n = 0;
  for (std::size_t at = aText.find(aNeedle); at != std::string::npos; at = aText.find(aNeedle, at + 1)) ++n;
  return n;
}

// ---- Firebird 3, embedded --------------------------------------------------------------------------

class FirebirdQuotedLineEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_TRUE(fs::exists(testutil::SorvaneProgram())) << "build the sorvane program first";
    ASSERT_FALSE(testutil::EngineLockDir().empty());
    run.Make("sorvane-fblineends");
  }
  void TearDown() override { run.Remove(); }

  RunResult Isql(const std::vector<std::string>& aArgs) {
    return testutil::RunProgram("isql-fb", aArgs, run.dir, {{"FIREBIRD_LOCK", testutil::EngineLockDir()}});
  }
  // A database built from statements run one by one through EXECUTE
  // STATEMENT, so that the names' line breaks are made by ASCII_CHAR and no
  // reading of a script stands between them and the database.
  std::string Build(const std::string& aFile, const std::vector<std::string>& aStatements) {
    const std::string db = run.dir + "/" + aFile;
    std::string script = "CREATE DATABASE '" + db + "' USER 'SYSDBA';\nSET TERM ^ ;\n";
    for (const std::string& s : aStatements)
      script += "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT " + s + "; END^\nCOMMIT^\n";
    script += "SET TERM ; ^\nCOMMIT;\n";
    run.WriteFile(aFile + ".sql", script);
    const RunResult r = Isql({"-q", "-bail", "-i", aFile + ".sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
    return db;
  }
  std::string Query(const std::string& aDatabase, const std::string& aSelect) {
    run.WriteFile("query.sql", "SET HEADING OFF;\nSET TERM ^ ;\n" + aSelect + "^\n");
    const RunResult r = Isql({"-q", "-user", "SYSDBA", "-i", "query.sql", aDatabase});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::string out;
    std::istringstream lines(r.Out);
    for (std::string l; std::getline(lines, l);)
      if (!qor::Trim(l).empty()) out += qor::Trim(l) + "\n";
    return out;
  }
  // The user tables by their names, the line breaks in them shown as <CR>
  // and <LF>; then the rows of the kept one, its description and its
  // column's default, shown so.
  std::string State(const std::string& aDatabase) {
    const auto shown = [](const std::string& aText) {
      return "REPLACE(REPLACE(" + aText + ", ASCII_CHAR(13), '<CR>'), ASCII_CHAR(10), '<LF>')";
    };
    return Query(aDatabase, "SELECT " + shown("TRIM(RDB$RELATION_NAME)") +
                                " FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1") +
           Query(aDatabase,
                 "EXECUTE BLOCK RETURNS (N VARCHAR(20)) AS BEGIN EXECUTE STATEMENT 'SELECT ''rows '' || COUNT(*) "
                 "FROM \"a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b\"' INTO :N; SUSPEND; END") +
           Query(aDatabase, "SELECT 'description ' || " + shown("CAST(RDB$DESCRIPTION AS VARCHAR(40))") +
                                " FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'a' || ASCII_CHAR(13) || "
                                "ASCII_CHAR(10) || 'b'") +
           Query(aDatabase, "SELECT 'default ' || " + shown("CAST(RDB$DEFAULT_SOURCE AS VARCHAR(40))") +
                                " FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'S'") +
           Query(aDatabase, "SELECT 'check ' || TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                            "RDB$CONSTRAINT_TYPE = 'CHECK'");
  }

  AliasRun run;
};

// The statements, as EXECUTE STATEMENT takes them: "a" CR LF "b" and the other names.
const std::string kFbCrLf = "'\"a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b\"'";
const std::string kFbLf = "'\"a' || ASCII_CHAR(10) || 'b\"'";
const std::string kFbCr = "'\"x' || ASCII_CHAR(13) || 'y\"'";

TEST_F(FirebirdQuotedLineEnds, OnlyTheStaleNamesAreDroppedAndLiteralsKeepTheirLineFeeds) {
  const std::string master =
      Build("master.fdb", {"'CREATE TABLE ' || " + kFbCrLf + " || ' (ID INTEGER, S VARCHAR(10) DEFAULT ''p' || "
                               "ASCII_CHAR(10) || 'q'')'",
                           "'COMMENT ON TABLE ' || " + kFbCrLf + " || ' IS ''x' || ASCII_CHAR(10) || 'y'''",
                           "'ALTER TABLE ' || " + kFbCrLf + " || ' ADD CONSTRAINT CK_S CHECK (S <> ''c' || "
                               "ASCII_CHAR(10) || 'd'')'"});
  const std::vector<std::string> target = {"'CREATE TABLE ' || " + kFbCrLf + " || ' (ID INTEGER, S VARCHAR(10))'",
                                           "'CREATE TABLE ' || " + kFbLf + " || ' (ID INTEGER)'",
                                           "'CREATE TABLE ' || " + kFbCr + " || ' (ID INTEGER)'",
                                           "'INSERT INTO ' || " + kFbCrLf + " || ' VALUES (1, ''r'')'",
                                           "'INSERT INTO ' || " + kFbCrLf + " || ' VALUES (2, ''s'')'"};
  const std::string want =
      "a<CR><LF>b\n"
      "rows 2\n"
      "description x<LF>y\n"
      "default DEFAULT 'p<LF>q'\n"
      "check CK_S\n";
  const std::string m = State(master);
  ASSERT_EQ(m.substr(0, m.find("rows")), "a<CR><LF>b\n") << m;

  // From the master database, then from a script of the master's objects
  // with line feeds for line ends.
  const std::string fromScript =
      "CREATE TABLE \"a\r\nb\" (ID INTEGER, S VARCHAR(10) DEFAULT 'p\nq');\n"
      "COMMENT ON TABLE \"a\r\nb\" IS 'x\ny';\n"
      "ALTER TABLE \"a\r\nb\" ADD CONSTRAINT CK_S CHECK (S <> 'c\nd');\n";
  run.WriteFile("master.sql", fromScript);
  struct Case {
    const char* name;
    std::vector<std::string> masterArgs;
  };
  int n = 0;
  for (const Case& c : {Case{"database", {"-mdb:M"}}, Case{"script", {"-m:master.sql"}}}) {
    SCOPED_TRACE(c.name);
    const std::string db = Build("target" + std::to_string(++n) + ".fdb", target);
    const auto alias = [](const std::string& aName, const std::string& aDb) {
      return Alias(aName, qor::TDatabaseType::dbInterBase,
                   static_cast<std::int32_t>(qor::TIBSQLServerVersionType::st_Firebird_30), qor::TQORProtocol::ptLocal,
                   aDb, "SYSDBA");
    };
    run.WriteAliases({alias("M", master), alias("T", db)});
    std::vector<std::string> args = c.masterArgs;
    args.insert(args.end(), {"-tdb:T", "-r:update.sql"});
    RunResult r = run.Sorvane(args);
    ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    const std::string update = run.Read("update.sql");
    // Exactly the two stale tables are dropped, the kept one never.
    EXPECT_EQ(Count(update, "DROP TABLE \"a\nb\";\r\n"), 1) << update;
    EXPECT_EQ(Count(update, "DROP TABLE \"x\ry\";\r\n"), 1) << update;
    EXPECT_EQ(Count(update, "DROP TABLE"), 2) << update;

    args = c.masterArgs;
    args.insert(args.end(), {"-tdb:T", "-u"});
    r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err << update;
    EXPECT_EQ(r.Err.find("Error:"), std::string::npos) << r.Err << update;
    EXPECT_EQ(State(db), want) << update;

    r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("Need Update"), std::string::npos) << r.Err;
  }
}

// ---- PostgreSQL 15 -----------------------------------------------------------------------------------

class PostgresQuotedLineEnds : public testutil::PostgresHarness {
 protected:
  PostgresQuotedLineEnds() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(fs::exists(testutil::SorvaneProgram())) << "build the sorvane program first";
    run.Make("sorvane-pglineends");
  }
  void TearDown() override {
    run.Remove();
    PostgresHarness::TearDown();
  }
  void Build(const std::string& aDb, const std::string& aScript) {
    ASSERT_EQ(CreateDb(aDb).ExitCode, 0);
    WriteFile(aDb + ".sql", aScript);
    const RunResult r = Psql(aDb, aDb + ".sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  std::string Query(const std::string& aDb, const std::string& aSelect) {
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"-X", "-q", "-A", "-t", "-c", aSelect});
    const RunResult r = testutil::RunProgram("psql", args, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
  std::string State(const std::string& aDb) {
    return Query(aDb, "select string_agg(encode(convert_to(relname, 'UTF8'), 'hex'), ',' order by 1) from pg_class "
                      "where relkind = 'r' and relnamespace = 'public'::regnamespace") +
           Query(aDb, "select 'rows ' || count(*) from public.U&\"a\\000D\\000Ab\"") +
           Query(aDb, "select 'description ' || encode(convert_to(obj_description(oid, 'pg_class'), 'UTF8'), 'hex') "
                      "from pg_class where relname = U&'a\\000D\\000Ab'") +
           Query(aDb, "select 'default ' || encode(convert_to(pg_get_expr(adbin, adrelid), 'UTF8'), 'hex') from "
                      "pg_attrdef where adrelid = (select oid from pg_class where relname = U&'a\\000D\\000Ab')") +
           Query(aDb, "select 'check ' || conname from pg_constraint where contype = 'c' and conrelid <> 0");
  }
  qor::TDatabaseData PgAlias(const std::string& aAlias, const std::string& aDatabase) const {
    qor::TDatabaseData d = Alias(aAlias, qor::TDatabaseType::dbPostgreSQL,
                                 static_cast<std::int32_t>(qor::TPGSQLServerVersionType::st_PostgreSQL_12x),
                                 qor::TQORProtocol::ptTCP, aDatabase, "postgres");
    d.HostName = "127.0.0.1";
    d.Port = port;
    return d;
  }

  AliasRun run;
};

TEST_F(PostgresQuotedLineEnds, OnlyTheStaleNamesAreDroppedAndLiteralsKeepTheirLineFeeds) {
  Build("master",
        "CREATE TABLE U&\"a\\000D\\000Ab\" (id integer, s varchar(10) DEFAULT E'p\\nq');\n"
        "COMMENT ON TABLE U&\"a\\000D\\000Ab\" IS E'x\\ny';\n"
        "ALTER TABLE U&\"a\\000D\\000Ab\" ADD CONSTRAINT ck_s CHECK (s <> E'c\\nd');\n");
  const std::string target =
      "CREATE TABLE U&\"a\\000D\\000Ab\" (id integer, s varchar(10));\n"
      "CREATE TABLE U&\"a\\000Ab\" (id integer);\n"
      "CREATE TABLE U&\"x\\000Dy\" (id integer);\n"
      "INSERT INTO U&\"a\\000D\\000Ab\" VALUES (1, 'r'), (2, 's');\n";
  const std::string want =
      "610d0a62\n"
      "rows 2\n"
      "description 780a79\n"
      "default " + Hex("'p\nq'::character varying") + "\n"
      "check ck_s\n";
  const std::string m = State("master");
  ASSERT_EQ(m.substr(0, m.find("rows")), "610d0a62\n") << m;
  ASSERT_NE(m.find(want.substr(want.find("description"))), std::string::npos) << m;
  // The master's objects as a script with line feeds for line ends.
  run.WriteFile("master.sql",
                "CREATE TABLE public.\"a\r\nb\" (id integer, s character varying(10) DEFAULT 'p\nq'::character "
                "varying);\n"
                "COMMENT ON TABLE public.\"a\r\nb\" IS 'x\ny';\n"
                "ALTER TABLE ONLY public.\"a\r\nb\"\n    ADD CONSTRAINT ck_s CHECK (((s)::text <> 'c\nd'::text));\n");
  std::filesystem::create_directories(run.dir + "/config/Sorvane");
  std::ofstream(run.dir + "/config/Sorvane/Sorvane.ini") << "[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n";
  struct Case {
    const char* name;
    std::vector<std::string> masterArgs;
  };
  int n = 0;
  for (const Case& c : {Case{"database", {"-mdb:M"}}, Case{"script", {"-m:master.sql"}}}) {
    SCOPED_TRACE(c.name);
    const std::string db = "target" + std::to_string(++n);
    Build(db, target);
    run.WriteAliases({PgAlias("M", "master"), PgAlias("T", db)});
    std::vector<std::string> args = c.masterArgs;
    args.insert(args.end(), {"-tdb:T", "-r:update.sql"});
    RunResult r = run.Sorvane(args);
    ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    const std::string update = run.Read("update.sql");
    EXPECT_EQ(Count(update, "DROP TABLE public.\"a\nb\";\r\n"), 1) << update;
    EXPECT_EQ(Count(update, "DROP TABLE public.\"x\ry\";\r\n"), 1) << update;
    EXPECT_EQ(Count(update, "DROP TABLE"), 2) << update;

    args = c.masterArgs;
    args.insert(args.end(), {"-tdb:T", "-u"});
    r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err << update;
    EXPECT_EQ(r.Err.find("Error:"), std::string::npos) << r.Err << update;
    EXPECT_EQ(State(db), want) << update;

    r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("Need Update"), std::string::npos) << r.Err;
  }
}

}  // namespace
