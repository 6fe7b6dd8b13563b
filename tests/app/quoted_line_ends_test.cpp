// Line breaks inside quoted names and literals against real Firebird 3 and
// PostgreSQL 15 databases: a table named "a" CR LF "b" is kept while one named
// "a" LF "b" (and one named "x" CR "y") is dropped, a description, a default
// and a check holding a bare line feed reach the target byte for byte, and a
// second comparison finds nothing, whether the master is a database or a
// script with line feeds for line ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SorvaneRun.h"
#include "firebird_harness.h"
#include "postgres_harness.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorUtils.h"
#include "vxCmdLineRun.h"

namespace {

namespace fs = std::filesystem;
using testutil::Occurrences;
using testutil::RunResult;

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

// The masters each test compares with: the database of the alias M, then
// the script master.sql.
struct MasterCase {
  const char* name;
  std::vector<std::string> masterArgs;
};
const MasterCase kMasters[] = {{"database", {"-mdb:M"}}, {"script", {"-m:master.sql"}}};

// A comparison of the master of aMasterArgs with the target of the alias T:
// the update script drops exactly the two stale tables (of aSchema), the kept
// one never; the update leaves the target as aWant (read by aState), and a
// second comparison finds nothing.
void ExpectOnlyTheStaleNamesDropped(const testutil::SorvaneRun& aRun, const std::vector<std::string>& aMasterArgs,
                                    const std::string& aSchema, const std::function<std::string()>& aState,
                                    const std::string& aWant) {
  std::vector<std::string> args = aMasterArgs;
  args.insert(args.end(), {"-tdb:T", "-r:update.sql"});
  RunResult r = aRun.Sorvane(args);
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string update = aRun.Read("update.sql");
  EXPECT_EQ(Occurrences(update, "DROP TABLE " + aSchema + "\"a\nb\";\r\n"), 1) << update;
  EXPECT_EQ(Occurrences(update, "DROP TABLE " + aSchema + "\"x\ry\";\r\n"), 1) << update;
  EXPECT_EQ(Occurrences(update, "DROP TABLE"), 2) << update;

  args = aMasterArgs;
  args.insert(args.end(), {"-tdb:T", "-u"});
  r = aRun.Sorvane(args);
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err << update;
  EXPECT_EQ(r.Err.find("Error:"), std::string::npos) << r.Err << update;
  EXPECT_EQ(aState(), aWant) << update;

  r = aRun.Sorvane(args);
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Need Update"), std::string::npos) << r.Err;
}

// ---- Firebird 3, embedded --------------------------------------------------------------------------

class FirebirdQuotedLineEnds : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdQuotedLineEnds() : FirebirdSorvaneTest("sorvane-fblineends") {}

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
  int n = 0;
  for (const MasterCase& c : kMasters) {
    SCOPED_TRACE(c.name);
    const std::string db = Build("target" + std::to_string(++n) + ".fdb", target);
    run.WriteAliases({testutil::FirebirdAlias("M", master), testutil::FirebirdAlias("T", db)});
    ASSERT_NO_FATAL_FAILURE(
        ExpectOnlyTheStaleNamesDropped(run, c.masterArgs, "", [&] { return State(db); }, want));
  }
}

// ---- PostgreSQL 15 -----------------------------------------------------------------------------------

class PostgresQuotedLineEnds : public testutil::PostgresSorvaneTest {
 protected:
  PostgresQuotedLineEnds() : PostgresSorvaneTest("sorvane-pglineends") {}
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
    return testutil::PostgresAlias(aAlias, aDatabase, port);
  }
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
  run.WriteSettings("[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n");
  int n = 0;
  for (const MasterCase& c : kMasters) {
    SCOPED_TRACE(c.name);
    const std::string db = "target" + std::to_string(++n);
    Build(db, target);
    run.WriteAliases({PgAlias("M", "master"), PgAlias("T", db)});
    ASSERT_NO_FATAL_FAILURE(
        ExpectOnlyTheStaleNamesDropped(run, c.masterArgs, "public.", [&] { return State(db); }, want));
  }
}

}  // namespace
