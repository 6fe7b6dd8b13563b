// PostgreSQL scripts as their users write them, through the sorvane
// program: forms psql reads, trailing comments, unnamed keys, checks and
// indexes, views and tables without column names, DROP statements and
// conversions give the exact update script; and against a real PostgreSQL 15
// server a schema holding all of them compares equal with the database psql
// built from it, and updates a database of its older version in one psql
// transaction after which a second comparison finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;

class PostgresScripts : public testutil::PostgresSorvaneTest {
 protected:
  PostgresScripts() : PostgresSorvaneTest("sorvane-pgscripts", testutil::kPostgresScripts) {}
};

const std::string kHead = "SET standard_conforming_strings = on;\r\n\r\n";

// Script in, exact update script out, for each point: what the update
// writes is what psql takes.
TEST_F(PostgresScripts, ScriptsGiveTheExactUpdate) {
  const struct {
    const char* Name;
    const char* Master;
    const char* Target;
    const char* Update;  // after the head; empty: no difference
  } cases[] = {
      {"trailing comment",
       "CREATE SCHEMA app;\nCREATE TABLE app.customer (id int);\n"
       "ALTER TABLE app.customer ADD loyalty_points integer not null default 0   -- (6) new column\n;\n",
       "CREATE SCHEMA app;\nCREATE TABLE app.customer (id int);\n",
       "ALTER TABLE app.customer ADD loyalty_points integer not null default 0;\r\n\r\n"},
      {"unnamed keys and indexes created",
       "CREATE TABLE t (id int PRIMARY KEY, a int UNIQUE, b int CHECK (b > 0));\nCREATE INDEX ON t (a, b);\n",
       "CREATE TABLE t (id int, a int, b int);\n",
       "ALTER TABLE public.t ALTER COLUMN id SET NOT NULL;\r\n\r\n/* Create index... */\r\nSET SEARCH_PATH=public;\r\n\r\n"
       "CREATE INDEX t_a_b_idx ON public.t(a, b);\r\n\r\n\r\n/* Create Primary Key... */\r\n"
       "ALTER TABLE public.t ADD PRIMARY KEY (id);\r\n\r\n/* Create Unique... */\r\n"
       "ALTER TABLE public.t ADD UNIQUE (a);\r\n\r\n/* Create Check... */\r\nALTER TABLE public.t ADD CHECK(b > 0);\r\n\r\n"},
      {"unnamed keys and indexes dropped by the server's names", "CREATE TABLE t (id int, a int, b int);\n",
       "CREATE TABLE t (id int PRIMARY KEY, a int UNIQUE, b int CHECK (b > 0) REFERENCES t);\n"
       "CREATE INDEX ON t (a, b);\n",
       "ALTER TABLE public.t DROP CONSTRAINT t_a_key;\r\n\r\nALTER TABLE public.t DROP CONSTRAINT t_b_fkey;\r\n\r\n"
       "ALTER TABLE public.t DROP CONSTRAINT t_pkey;\r\n\r\nALTER TABLE public.t DROP CONSTRAINT t_b_check;\r\n\r\n"
       "/* Drop Index... */\r\nDROP INDEX public.t_a_b_idx;\r\n\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN id DROP NOT NULL;\r\n\r\n"},
      {"view without column names, table without columns",
       "CREATE VIEW v AS SELECT 2;\nCREATE TABLE e ();\nCREATE TABLE p (a int);\n"
       "CREATE TABLE c (CONSTRAINT c_chk CHECK (a > 0)) INHERITS (p);\n",
       "CREATE TABLE p (a int);\n",
       "/* Create Table... */\r\nSET SEARCH_PATH=public;\r\n\r\nCREATE TABLE public.c()\r\nINHERITS (public.p);\r\n\r\n\r\n"
       "CREATE TABLE public.e();\r\n\r\n\r\n\r\n/* Create Views... */\r\n"
       "/* Create view: v (ViwData.CreateDependDef) */\r\nCREATE VIEW public.v(\r\n\"?column?\")\r\n AS \r\nSELECT 2\r\n;\r\n\r\n\r\n"
       "/* Create Check... */\r\nALTER TABLE public.c ADD CONSTRAINT c_chk CHECK(a > 0);\r\n\r\n/* Create Views... */\r\n\r\n"},
      {"a migration script reads as the schema it leaves",
       "CREATE TABLE t (id int PRIMARY KEY, a int, legacy int);\nCREATE TABLE gone (id int);\n"
       "CREATE INDEX t_a ON t (a);\nCREATE VIEW v AS SELECT id FROM t;\nCREATE SEQUENCE s;\n"
       "CREATE FUNCTION f(x int) RETURNS int LANGUAGE sql AS 'select 1';\n"
       "ALTER TABLE t DROP COLUMN legacy;\nDROP TABLE gone;\nDROP INDEX t_a;\nDROP VIEW v;\nDROP SEQUENCE s;\n"
       "DROP FUNCTION f(integer);\n",
       "CREATE TABLE t (id int PRIMARY KEY, a int);\n", nullptr},
      {"conversion function in its own schema",
       "CREATE SCHEMA s;\nCREATE CONVERSION s.latin FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8;\n",
       "CREATE SCHEMA s;\n",
       "SET SEARCH_PATH=s;\r\n\r\nCREATE CONVERSION s.latin FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8;\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string update = Update(c.Master, c.Target);
    EXPECT_EQ(update, c.Update ? kHead + c.Update : std::string()) << update;
  }
}

// A schema holding the forms psql reads, unnamed keys, checks and indexes,
// trailing comments, a table without columns, a view without column names
// and the statements of a migration. A child's inherited columns and an
// index's NULLS NOT DISTINCT stay in the script cases above: the live side
// does not read them yet as the script does.
const char* const kMaster = R"(CREATE SCHEMA app;
CREATE TABLE app.customer (
    id integer PRIMARY KEY,
    email text UNIQUE,
    name text NOT NULL CHECK ((name <> ''::text)), -- a name is never empty
    legacy integer
);
ALTER TABLE app.customer ADD loyalty_points integer not null default 0   -- (6) new column
;
ALTER TABLE app.customer DROP COLUMN legacy;
CREATE TABLE app.orders (
    id integer NOT NULL,
    customer_id integer REFERENCES app.customer,
    total numeric,
    UNIQUE (id, customer_id) NOT DEFERRABLE INITIALLY IMMEDIATE,
    CHECK ((total > (0)::numeric)) NO INHERIT
);
CREATE INDEX ON app.orders (customer_id);
CREATE INDEX ON app.orders (lower((total)::text));
/* a comment /* nested in it */ ends here */
CREATE TABLE app.log ();
CREATE TABLE app.parent (a integer, b text);
CREATE VIEW app.two AS SELECT 2 AS "?column?";
CREATE TABLE app.keyed (id integer NOT NULL);
CREATE UNIQUE INDEX keyed_id_idx ON app.keyed (id);
ALTER TABLE app.keyed ADD CONSTRAINT keyed_pk PRIMARY KEY USING INDEX keyed_id_idx;
;;
CREATE TABLE app.period (p interval DEFAULT '1 year'::interval);
CREATE TABLE app.scratch (id integer);
CREATE INDEX ON app.scratch (id);
DROP TABLE app.scratch;
)";

// The same schema in its older version.
const char* const kOld = R"(CREATE SCHEMA app;
CREATE TABLE app.customer (id integer, email text, name text, legacy integer);
CREATE INDEX ON app.customer (email);
CREATE TABLE app.orders (id integer NOT NULL, customer_id integer, total numeric, PRIMARY KEY (id));
CREATE INDEX ON app.orders (total);
CREATE TABLE app.parent (a integer, b text);
CREATE TABLE app.keyed (id integer NOT NULL UNIQUE);
INSERT INTO app.customer VALUES (1, 'a@b', 'Ann', 7);
INSERT INTO app.orders VALUES (10, 1, 5);
)";

TEST_F(PostgresScripts, ScriptAndItsDatabaseAgreeAndUpdateTheOldVersionInOnePass) {
  Build("master", kMaster);
  Build("target", kOld);
  run.WriteFile("master.sql", kMaster);
  run.WriteAliases({Alias("M", "master"), Alias("T", "target")});

  // The script against the database psql built from it.
  ASSERT_NO_FATAL_FAILURE(ExpectScriptAndDatabaseAgree("master.sql", "M"));
  RunResult r;

  // The script against the older database: psql runs the update in one
  // transaction, the rows stay, and a second comparison finds nothing.
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string update = run.Read("update.sql");
  EXPECT_EQ(update.find("DROP INDEX app.;"), std::string::npos) << update;
  r = PsqlOnce("target", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  EXPECT_EQ(Query("target", "select id, email, name, loyalty_points from app.customer"), "1|a@b|Ann|0\n");
  EXPECT_EQ(Query("target", "select id, customer_id, total from app.orders"), "10|1|5\n");
  EXPECT_EQ(Query("target", "select string_agg(conname, ',' order by conname) from pg_constraint "
                            "where connamespace = 'app'::regnamespace"),
            Query("master", "select string_agg(conname, ',' order by conname) from pg_constraint "
                            "where connamespace = 'app'::regnamespace"));
  EXPECT_EQ(Query("target", "select string_agg(indexname, ',' order by indexname) from pg_indexes "
                            "where schemaname = 'app'"),
            Query("master", "select string_agg(indexname, ',' order by indexname) from pg_indexes "
                            "where schemaname = 'app'"));
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:again.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(run.Read("again.sql"), "") << update;
}

}  // namespace
