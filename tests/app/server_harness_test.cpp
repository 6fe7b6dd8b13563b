// The throw-away servers the real-engine tests share within a test program:
// the next test finds the same server, still running, with everything the
// test before it made or set gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "mariadb_harness.h"
#include "postgres_harness.h"

namespace {

using testutil::RunResult;

// Each query runs in a psql process of its own and so in a new session, where settings stored for
// a role or database take effect.
class SharedPostgres : public testutil::PostgresHarness {
 protected:
  SharedPostgres() : PostgresHarness("") {}
  // The rows of a query, unaligned, without headings.
  std::string Query(const std::string& aDb, const std::string& aSelect) {
    std::vector<std::string> args = Connection(aDb);
    // Start-up files are skipped and only bare values printed, hence the expected texts such as
    // "0\n".
    args.insert(args.end(), {"-X", "-q", "-A", "-t", "-c", aSelect});
    const RunResult r = testutil::RunProgram("psql", args, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
};

TEST_F(SharedPostgres, TheNextTestFindsTheSameServerAsInitdbLeftIt) {
  // The start time identifies the running server: a restarted one could have the same port but not
  // the same time.
  const std::string started = Query("postgres", "select pg_postmaster_start_time()");
  const int firstPort = port;
  ASSERT_EQ(CreateDb("leftover").ExitCode, 0);
  // These leftovers lie outside the leftover database, so dropping that alone would not remove
  // them: a role, a table in postgres itself, and settings stored for a role and a database.
  WriteFile("left.sql",
            "CREATE ROLE someone LOGIN;\n"
            "CREATE TABLE public.kept (id int);\n"
            "ALTER ROLE postgres SET search_path = other;\n"
            "ALTER DATABASE postgres SET standard_conforming_strings = off;\n");
  const RunResult r = Psql("postgres", "left.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  // As the next test of the program begins.
  TearDown();
  // A fatal failure inside SetUp returns only from SetUp, so the test has to check for it before
  // going on. The framework's own TearDown later pairs with this call.
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(port, firstPort);
  EXPECT_EQ(Query("postgres", "select pg_postmaster_start_time()"), started);
  EXPECT_EQ(Query("postgres", "select string_agg(datname, ',' order by datname) from pg_database"),
            "postgres,template0,template1\n");
  // The underscore is escaped because LIKE would otherwise take it as any character; the built-in
  // pg_ roles are left out.
  EXPECT_EQ(Query("postgres", "select string_agg(rolname, ',') from pg_roles where rolname not like 'pg\\_%'"),
            "postgres\n");
  EXPECT_EQ(Query("postgres", "select count(*) from pg_db_role_setting"), "0\n");
  EXPECT_EQ(Query("postgres", "select count(*) from pg_tables where schemaname = 'public'"), "0\n");
}

// Queries go through the server's socket as root, each in a new session, so they see the global
// settings as they stand at that moment.
class SharedMariaDB : public testutil::MariaDBTcpSuite {
 protected:
  std::string Query(const std::string& aStatement) {
    const RunResult r = testutil::RunProgram(
        "mariadb", {"--no-defaults", "--socket=" + server->Socket(), "-uroot", "-N", "-B", "-e", aStatement}, "/");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
  // Leaves out the system schemas, so a fresh server counts 0.
  const std::string kUserDatabases =
      "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name NOT IN "
      "('mysql', 'information_schema', 'performance_schema', 'sys')";
};

TEST_F(SharedMariaDB, TheNextTestFindsTheSameServerWithNothingTheTestBeforeMadeOrSet) {
  const testutil::MariaDBServer* first = server;
  const int firstPort = server->Port();
  // Noted before anything is changed, so the test needs no fixed default mode.
  const std::string mode = Query("SELECT @@GLOBAL.sql_mode");
  ASSERT_EQ(Query(kUserDatabases), "0\n");
  const std::string dir = testutil::ProcessTempDir("sorvane-myshared").string();
  BuildDatabase(dir, "leftover", "CREATE TABLE kept (id INT);\n");
  BuildDatabase(dir, "odd", "CREATE TABLE kept (id INT);\n");
  // Counts leftover, odd and odd`name, whose doubled backtick stands for a single one. A cleanup
  // has to quote that name properly to remove it. The first two statements return no rows, so only
  // the count is printed.
  ASSERT_EQ(Query("CREATE DATABASE `odd``name`; SET GLOBAL sql_mode = 'ANSI_QUOTES'; " + kUserDatabases), "3\n");

  // As the next test of the program begins.
  TearDown();
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(server, first);
  EXPECT_EQ(server->Port(), firstPort);
  EXPECT_EQ(Query(kUserDatabases), "0\n");
  EXPECT_EQ(Query("SELECT @@GLOBAL.sql_mode"), mode);
}

}  // namespace
