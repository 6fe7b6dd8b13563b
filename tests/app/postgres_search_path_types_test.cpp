// Types and operator classes named with the schema first on the search path
// (pg_dump writes public.citext and public.gin_trgm_ops for an extension's)
// are the bare names a live database of that search path gives, on either
// side; a type of another schema stays another type. Scripts compare equal
// whichever way they write them, and against a real PostgreSQL 15 server a
// dump equals its database from either side, and updates an older version
// by psql in one transaction, after which nothing is left to do.
#include <gtest/gtest.h>

#include <string>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class PostgresSearchPathTypes : public testutil::PostgresScenarioTest {
 protected:
  PostgresSearchPathTypes()
      : PostgresScenarioTest("sorvane-pgtypes", testutil::kPostgresScripts + "[Compare]\nRepeatCompareUpdate=0\n") {}
};

const std::string kPostgresSearchPathTypesExtensions = "CREATE EXTENSION citext;\nCREATE EXTENSION pg_trgm;\n";

TEST_F(PostgresSearchPathTypes, TypesOfTheSearchPathsFirstSchemaCompareBare) {
  const struct {
    const char* Name;
    const char* Qualified;
    const char* Bare;
  } cases[] = {
      {"column types and arrays of them", "CREATE TABLE e (a public.citext, b public.citext[]);\n",
       "CREATE TABLE e (a citext, b citext[]);\n"},
      {"a domain's base type and a column of the domain",
       "CREATE DOMAIN public.mail AS public.citext NOT NULL;\nCREATE TABLE p (m public.mail);\n",
       "CREATE DOMAIN mail AS citext NOT NULL;\nCREATE TABLE p (m mail);\n"},
      {"a routine's parameters and result",
       "CREATE FUNCTION public.shout(a public.citext, b public.citext[]) RETURNS public.citext LANGUAGE sql\n"
       "  AS 'SELECT upper(a)::citext';\n",
       "CREATE FUNCTION shout(a citext, b citext[]) RETURNS citext LANGUAGE sql AS 'SELECT upper(a)::citext';\n"},
      {"a default's cast", "CREATE TABLE d (a public.citext DEFAULT 'x'::public.citext);\n",
       "CREATE TABLE d (a citext DEFAULT 'x'::citext);\n"},
      {"operator classes of index columns",
       "CREATE TABLE i (n text, m public.citext);\n"
       "CREATE INDEX i_n ON public.i USING gin (n public.gin_trgm_ops);\n"
       "CREATE INDEX i_m ON public.i USING gist (m public.gist_trgm_ops);\n",
       "CREATE TABLE i (n text, m citext);\nCREATE INDEX i_n ON i USING gin (n gin_trgm_ops);\n"
       "CREATE INDEX i_m ON i USING gist (m gist_trgm_ops);\n"},
  };
  for (const auto& c : cases) {
    const std::string qualified = kPostgresSearchPathTypesExtensions + c.Qualified;
    const std::string bare = kPostgresSearchPathTypesExtensions + c.Bare;
    scenarios.Scripts({std::string(c.Name) + ", qualified in the master", qualified, bare, ""});
    scenarios.Scripts({std::string(c.Name) + ", bare in the master", bare, qualified, ""});
  }
}

// Only the first schema of the search path goes: a type of another schema
// is another type, and a column moved to it is altered.
TEST_F(PostgresSearchPathTypes, ATypeOfAnotherSchemaStaysAnotherType) {
  const std::string types =
      "CREATE SCHEMA other;\nCREATE TYPE mood AS ENUM ('a', 'b');\nCREATE TYPE other.mood AS ENUM ('a', 'b');\n";
  const std::string update = Update(types + "CREATE TABLE t (m other.mood DEFAULT 'a'::other.mood);\n",
                                    types + "CREATE TABLE t (m public.mood DEFAULT 'a'::public.mood);\n");
  EXPECT_NE(update.find("ALTER TABLE public.t ALTER COLUMN m TYPE other.mood"), std::string::npos) << update;
}

const std::string kPostgresSearchPathTypesOld = kPostgresSearchPathTypesExtensions +
                         "CREATE DOMAIN mail AS citext CHECK (length(VALUE) > 2);\n"
                         "CREATE TABLE person (id int PRIMARY KEY, email citext NOT NULL, name text);\n"
                         "INSERT INTO person VALUES (1, 'A@x', 'Ann'), (2, 'b@x', 'Bob');\n"
                         "CREATE FUNCTION shout(a citext) RETURNS citext LANGUAGE sql AS 'SELECT upper(a)::citext';\n";
// pg_dump writes the domain's LIKE on citext as OPERATOR(public.~~).
const std::string kNew = kPostgresSearchPathTypesExtensions +
                         "CREATE DOMAIN mail AS citext CHECK (length(VALUE) > 2 AND VALUE LIKE '%@%');\n"
                         "CREATE TABLE person (id int PRIMARY KEY, email citext NOT NULL, tags citext[], name text,\n"
                         "  home mail, nick citext DEFAULT 'x'::citext);\n"
                         "CREATE INDEX person_name_trgm ON person USING gin (name gin_trgm_ops);\n"
                         "CREATE INDEX person_email_trgm ON person USING gist (email gist_trgm_ops);\n"
                         "CREATE FUNCTION shout(a citext) RETURNS citext LANGUAGE sql AS 'SELECT upper(a)::citext';\n"
                         "CREATE FUNCTION whisper(a citext[]) RETURNS citext LANGUAGE sql AS 'SELECT lower(a[1])::citext';\n"
                         "CREATE VIEW loud AS SELECT shout(email) AS e FROM person;\n";

TEST_F(PostgresSearchPathTypes, ADumpEqualsItsDatabaseAndUpdatesTheOldVersion) {
  Build("ext", kNew);
  ASSERT_EQ(Dump("ext", run.Path("dump.sql")).ExitCode, 0);
  ASSERT_NE(run.Read("dump.sql").find("public.citext"), std::string::npos);
  ASSERT_NE(run.Read("dump.sql").find("OPERATOR(public.~~)"), std::string::npos);
  Build("old", kPostgresSearchPathTypesOld);
  run.WriteAliases({Alias("E", "ext"), Alias("O", "old")});
  EXPECT_EQ(Compare({"-m:dump.sql", "-tdb:E"}, "same.sql"), "");
  EXPECT_EQ(Compare({"-mdb:E", "-t:dump.sql"}, "same-live.sql"), "");
  const std::string update = Compare({"-m:dump.sql", "-tdb:O"}, "update.sql");
  ASSERT_NE(update, "");
  const RunResult r = PsqlOnce("old", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(Compare({"-m:dump.sql", "-tdb:O"}, "again.sql"), "");
  EXPECT_EQ(Query("old", "SELECT id, email, name FROM person ORDER BY id"), "1|A@x|Ann\n2|b@x|Bob\n");
}

// The update names a table's schema first on the search path: a type of
// public that a table of another schema uses, made anew or given to an added
// column, is written with its schema, which that path does not reach. From
// the live master and from its script, the update applies with psql in one
// transaction, and a second comparison finds nothing.
TEST_F(PostgresSearchPathTypes, ATypeOfPublicUsedInAnotherSchemaIsWrittenWithItsSchema) {
  const std::string types = "CREATE SCHEMA inv;\nCREATE DOMAIN money_amt AS numeric(12,2) CHECK (VALUE >= 0);\n"
                            "CREATE TYPE mood AS ENUM ('calm', 'busy');\n";
  const std::string master = types +
                             "CREATE TABLE inv.item (id int PRIMARY KEY, price money_amt, state mood);\n"
                             "CREATE TABLE inv.stock (id int PRIMARY KEY, amount money_amt, m mood, note text);\n";
  const std::string target = types + "CREATE TABLE inv.stock (id int PRIMARY KEY, note text);\n"
                                     "INSERT INTO inv.stock VALUES (1, 'kept');\n";
  Build("pathm", master);
  run.WriteFile("master.sql", master);
  run.WriteAliases({Alias("M", "pathm"), Alias("A", "patha"), Alias("B", "pathb")});
  for (const char* side : {"-mdb:M", "-m:master.sql"}) {
    SCOPED_TRACE(side);
    const std::string db = std::string(side) == "-mdb:M" ? "patha" : "pathb";
    const std::string alias = db == "patha" ? "-tdb:A" : "-tdb:B";
    Build(db, target);
    const std::string update = Compare({side, alias}, "update.sql");
    EXPECT_NE(update.find("price public.money_amt"), std::string::npos) << update;
    EXPECT_NE(update.find("ALTER TABLE inv.stock ADD m public.mood"), std::string::npos) << update;
    const RunResult r = PsqlOnce(db, "update.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    EXPECT_EQ(Query(db, "SELECT id, note FROM inv.stock"), "1|kept\n");
    EXPECT_EQ(Compare({side, alias}, "again.sql"), "") << update;
  }
}

}  // namespace
