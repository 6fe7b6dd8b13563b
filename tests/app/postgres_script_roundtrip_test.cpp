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

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;


class PostgresScripts : public testutil::PostgresScenarioTest {
 protected:
  PostgresScripts()
      : PostgresScenarioTest("sorvane-pgscripts", testutil::kPostgresScripts,
                             testutil::kPostgresUpdateHead) {}
};

// Script in, exact update script out, for each point: what the update
// writes is what psql takes.
TEST_F(PostgresScripts, ScriptsGiveTheExactUpdate) {
  const testutil::TScenario cases[] = {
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
       "CREATE TABLE t (id int PRIMARY KEY, a int);\n", ""},
      {"a changed default is one statement, whatever depends on the column",
       "CREATE TABLE t (id integer DEFAULT 1 NOT NULL, PRIMARY KEY (id));\n"
       "CREATE TABLE u (t_id integer REFERENCES t (id));\nCREATE VIEW v AS SELECT id FROM t;\n"
       "CREATE FUNCTION f() RETURNS integer LANGUAGE sql AS $$ SELECT id FROM t $$;\n",
       "CREATE TABLE t (id integer DEFAULT 2 NOT NULL, PRIMARY KEY (id));\n"
       "CREATE TABLE u (t_id integer REFERENCES t (id));\nCREATE VIEW v AS SELECT id FROM t;\n"
       "CREATE FUNCTION f() RETURNS integer LANGUAGE sql AS $$ SELECT id FROM t $$;\n",
       "ALTER TABLE public.t ALTER COLUMN id SET DEFAULT 1;\r\n\r\n"},
      {"NOT NULL and a dropped default are a statement each",
       "CREATE TABLE t (id integer NOT NULL, a int, PRIMARY KEY (id));\nCREATE VIEW v AS SELECT a FROM t;\n",
       "CREATE TABLE t (id integer NOT NULL, a int DEFAULT 0 NOT NULL, PRIMARY KEY (id));\n"
       "CREATE VIEW v AS SELECT a FROM t;\n",
       "ALTER TABLE public.t ALTER COLUMN a DROP DEFAULT;\r\n\r\nALTER TABLE public.t ALTER COLUMN a DROP NOT NULL;\r\n\r\n"},
      {"a new type drops the views and keys the server cannot keep, and empties only a routine it reads",
       "CREATE TABLE t (id bigint PRIMARY KEY, b int);\nCREATE TABLE u (t_id bigint REFERENCES t (id));\n"
       "CREATE VIEW v AS SELECT id FROM t;\n"
       "CREATE FUNCTION f() RETURNS bigint LANGUAGE sql AS $$ SELECT id FROM t $$;\n"
       "CREATE FUNCTION g() RETURNS bigint BEGIN ATOMIC SELECT id FROM t; END;\nCREATE INDEX t_b ON t (b, id);\n",
       "CREATE TABLE t (id integer PRIMARY KEY, b int);\nCREATE TABLE u (t_id integer REFERENCES t (id));\n"
       "CREATE VIEW v AS SELECT id FROM t;\n"
       "CREATE FUNCTION f() RETURNS integer LANGUAGE sql AS $$ SELECT id FROM t $$;\n"
       "CREATE FUNCTION g() RETURNS integer BEGIN ATOMIC SELECT id FROM t; END;\nCREATE INDEX t_b ON t (b, id);\n",
       "DROP VIEW public.v\r\n;\r\n\r\n/* Empty g for the new type of t(id) */\r\nSET SEARCH_PATH=public;\r\n"
       "\r\nCREATE OR REPLACE FUNCTION public.g()\r\nRETURNS integer\r\nAS $$ BEGIN RETURN NULL; END $$\r\n"
       "LANGUAGE 'plpgsql';\r\n\r\nALTER TABLE public.u DROP CONSTRAINT u_t_id_fkey;\r\n\r\nALTER TABLE public.t ALTER COLUMN id TYPE bigint;\r\n"
       "\r\nALTER TABLE public.u ALTER COLUMN t_id TYPE bigint;\r\n\r\n/* Create Views... */\r\n/* Create view: v (ViwData.CreateDependDef) */\r\n"
       "CREATE VIEW public.v(\r\nid)\r\n AS \r\nSELECT id FROM t\r\n;\r\n\r\n\r\n/* Create Foreign Key... */\r\n"
       "ALTER TABLE public.u ADD FOREIGN KEY (t_id) REFERENCES public.t (id);\r\n\r\nDROP FUNCTION public.f();\r\n"
       "\r\nCREATE FUNCTION public.f()\r\nRETURNS bigint\r\nAS $$ SELECT id FROM t $$\r\nLANGUAGE 'sql';\r\n"
       "\r\nDROP FUNCTION public.g();\r\n\r\nCREATE FUNCTION public.g()\r\nRETURNS bigint\r\nBEGIN ATOMIC SELECT id FROM t; END;\r\n"
       "\r\n"},
      {"a sequence named in its regclass with or without the schema",
       "SET search_path = public;\nCREATE SEQUENCE s;\nCREATE TABLE t (id integer DEFAULT nextval('s'::regclass));\n",
       "CREATE SEQUENCE public.s;\nCREATE TABLE public.t (id integer DEFAULT nextval('public.s'::regclass));\n",
       ""},
      {"a primary key that is also unique is one key",
       "CREATE TABLE t (id int PRIMARY KEY UNIQUE);\nCREATE TABLE u (id int, PRIMARY KEY (id), UNIQUE (id));\n",
       "CREATE TABLE t (id int PRIMARY KEY);\nCREATE TABLE u (id int PRIMARY KEY);\n", ""},
      {"a view ordered by expressions descending",
       "CREATE TABLE t (a int, b int);\n"
       "CREATE VIEW v AS SELECT a, sum(b) AS s FROM t GROUP BY a ORDER BY sum(b) DESC, a + 1 DESC;\n",
       "CREATE TABLE t (a int, b int);\n"
       "CREATE VIEW v AS SELECT t.a, sum(t.b) AS s FROM t GROUP BY t.a ORDER BY (sum(t.b)) DESC, (t.a + 1) DESC;\n",
       ""},
      {"conversion function in its own schema",
       "CREATE SCHEMA s;\nCREATE CONVERSION s.latin FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8;\n",
       "CREATE SCHEMA s;\n",
       "SET SEARCH_PATH=s;\r\n\r\nCREATE CONVERSION s.latin FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8;\r\n\r\n"},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// A schema holding the forms psql reads, unnamed keys, checks and indexes,
// trailing comments, a table without columns, a view without column names
// and the statements of a migration. A child's inherited columns and an
// index's NULLS NOT DISTINCT stay in the script cases above: the live side
// does not read them yet as the script does.
const char* const kPostgresScriptRoundtripMaster = R"(CREATE SCHEMA app;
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
const char* const kPostgresScriptRoundtripOld = R"(CREATE SCHEMA app;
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
  // The script against the database psql built from it; against the older
  // database, psql runs the update in one transaction, the rows stay, and a
  // second comparison finds nothing.
  scenarios.Live({.Name = "the older version updated",
                  .Master = kPostgresScriptRoundtripMaster,
                  .Target = kPostgresScriptRoundtripOld,
                  .NotWritten = {"DROP INDEX app.;"},
                  .Rows = "select id, email, name, loyalty_points from app.customer",
                  .Want = "1|a@b|Ann|0\n"},
                 1);
  EXPECT_EQ(Query("t1", "select id, customer_id, total from app.orders"), "10|1|5\n");
  for (const char* sql : {"select string_agg(conname, ',' order by conname) from pg_constraint "
                          "where connamespace = 'app'::regnamespace",
                          "select string_agg(indexname, ',' order by indexname) from pg_indexes "
                          "where schemaname = 'app'"})
    EXPECT_EQ(Query("t1", sql), Query("m1", sql)) << sql;
}

// A routine's body is data: a literal spanning lines keeps its line feed
// through Compare & Update (our executor) and through psql on the written
// script, and the script's own CR LF inside a body of a CR LF file stays
// CR LF, as psql keeps it; a second comparison finds nothing.
TEST_F(PostgresScripts, RoutineBodiesKeepTheirBytesThroughAnUpdate) {
  const std::string master =
      "CREATE FUNCTION lines() RETURNS text LANGUAGE plpgsql AS $$\nBEGIN\n  RETURN 'line1\nline2';\nEND\n$$;\n"
      "CREATE FUNCTION padded() RETURNS text LANGUAGE sql AS $$  SELECT 'a\nb'  $$;\n";
  const std::string crlf =
      "CREATE FUNCTION lines() RETURNS text LANGUAGE plpgsql AS $$\r\nBEGIN\r\n  RETURN 'x\r\ny';\r\nEND\r\n$$;\r\n";
  const std::string old =
      "CREATE FUNCTION lines() RETURNS text LANGUAGE sql AS $$ SELECT 'old' $$;\n"
      "CREATE FUNCTION padded() RETURNS text LANGUAGE sql AS $$ SELECT 'old' $$;\n";
  Build("viaexec", old);
  Build("viapsql", old);
  Build("crlf", old);
  run.WriteFile("master.sql", master);
  run.WriteFile("crlf.sql", crlf);
  run.WriteAliases({Alias("E", "viaexec"), Alias("P", "viapsql"), Alias("C", "crlf")});
  const std::string want = "6c696e65310a6c696e6532|610a62\n";  // line1 LF line2 | a LF b
  const std::string bytes = "select encode(convert_to(lines(), 'UTF8'), 'hex') || '|' || "
                            "encode(convert_to(padded(), 'UTF8'), 'hex')";

  RunResult r = run.Sorvane({"-m:master.sql", "-tdb:E", "-u"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(Query("viaexec", bytes), want);
  EXPECT_EQ(Query("viaexec", "select prosrc from pg_proc where proname = 'padded'"), "  SELECT 'a\nb'  \n");
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:E"}, "again-exec.sql"), "");

  const std::string update = Compare({"-m:master.sql", "-tdb:P"}, "update.sql");
  r = PsqlOnce("viapsql", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  EXPECT_EQ(Query("viapsql", bytes), want);
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:P"}, "again-psql.sql"), "");
  EXPECT_EQ(Compare({"-mdb:P", "-t:master.sql"}, "again-live.sql"), "");

  const std::string fromCrlf = Compare({"-m:crlf.sql", "-tdb:C"}, "update-crlf.sql");
  r = PsqlOnce("crlf", "update-crlf.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << fromCrlf;
  EXPECT_EQ(Query("crlf", "select encode(convert_to(lines(), 'UTF8'), 'hex')"), "780d0a79\n");
  EXPECT_EQ(Compare({"-m:crlf.sql", "-tdb:C"}, "again-crlf.sql"), "");
}

// A schema in the style of an older pg_dump: SET search_path, names without
// their schema, sequences made apart and owned by nothing, keys added by
// ALTER TABLE ONLY, views ordered by expressions, functions reading the
// tables, and a materialized view and a policy, which are not compared. It
// equals the database psql builds from it; its older version,
// updated by psql in one transaction, then equals it too.
const char* const kOldDump = R"(SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SET check_function_bodies = false;
SET search_path = public, pg_catalog;
SET default_with_oids = false;

CREATE SEQUENCE customer_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;

CREATE TABLE customer (
    id integer DEFAULT nextval('customer_id_seq'::regclass) NOT NULL,
    name character varying(40) NOT NULL,
    region text DEFAULT 'north'::text
);

CREATE SEQUENCE orders_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;

CREATE TABLE orders (
    id integer DEFAULT nextval('orders_id_seq'::regclass) NOT NULL,
    customer_id integer,
    amount numeric(10,2) DEFAULT 0 NOT NULL,
    CONSTRAINT orders_amount_check CHECK ((amount >= (0)::numeric))
);

CREATE VIEW customer_totals AS
    SELECT c.id, c.name, sum(o.amount) AS total
    FROM customer c JOIN orders o ON o.customer_id = c.id
    GROUP BY c.id, c.name
    ORDER BY sum(o.amount) DESC, c.id + 1 DESC;

CREATE FUNCTION order_count(cid integer) RETURNS bigint
    LANGUAGE sql STABLE
    AS $$
  SELECT count(*) FROM orders WHERE customer_id = cid
$$;

CREATE FUNCTION big_customers() RETURNS SETOF integer
    LANGUAGE plpgsql
    AS $$
BEGIN
  RETURN QUERY WITH t AS (SELECT customer_id, sum(amount) AS s FROM orders GROUP BY customer_id)
    SELECT customer_id FROM t WHERE s > 100;
END
$$;

ALTER TABLE ONLY customer
    ADD CONSTRAINT customer_pkey PRIMARY KEY (id);

ALTER TABLE ONLY orders
    ADD CONSTRAINT orders_pkey PRIMARY KEY (id);

ALTER TABLE ONLY orders
    ADD CONSTRAINT orders_customer_id_fkey FOREIGN KEY (customer_id) REFERENCES customer(id);

CREATE INDEX orders_customer_idx ON orders USING btree (customer_id);

CREATE MATERIALIZED VIEW region_counts AS
    SELECT region, count(*) AS n FROM customer GROUP BY region
    WITH NO DATA;

CREATE POLICY north_only ON customer USING ((region = 'north'::text));
)";

// Its older version: the region had another default, names were shorter,
// the amount could be null, no view ordered the totals, one function was
// missing.
const char* const kOlderDump = R"(SET search_path = public, pg_catalog;
CREATE SEQUENCE customer_id_seq START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;
CREATE TABLE customer (
    id integer DEFAULT nextval('customer_id_seq'::regclass) NOT NULL,
    name character varying(20) NOT NULL,
    region text DEFAULT 'south'::text
);
CREATE SEQUENCE orders_id_seq START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;
CREATE TABLE orders (
    id integer DEFAULT nextval('orders_id_seq'::regclass) NOT NULL,
    customer_id integer,
    amount numeric(10,2) DEFAULT 1
);
CREATE FUNCTION order_count(cid integer) RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT 0::bigint $$;
ALTER TABLE ONLY customer ADD CONSTRAINT customer_pkey PRIMARY KEY (id);
ALTER TABLE ONLY orders ADD CONSTRAINT orders_pkey PRIMARY KEY (id);
ALTER TABLE ONLY orders ADD CONSTRAINT orders_customer_id_fkey FOREIGN KEY (customer_id) REFERENCES customer(id);
INSERT INTO customer (name) VALUES ('Ann');
INSERT INTO orders (customer_id, amount) VALUES (1, 150);
)";

TEST_F(PostgresScripts, AnOlderPgDumpRoundTripsAndUpdatesItsOlderVersion) {
  // Defaults and NOT NULL change in place: no key, view or function goes.
  scenarios.Live({.Name = "the older dump updated",
                  .Master = kOldDump,
                  .Target = kOlderDump,
                  .NotWritten = {"DROP CONSTRAINT", "RETURN NULL", "DROP SEQUENCE"},
                  .Rows = "select c.id, c.name, c.region, o.amount from customer c join orders o on o.customer_id = c.id",
                  .Want = "1|Ann|south|150.00\n"},
                 1);
  EXPECT_EQ(Compare({"-mdb:M", "-tdb:M"}, "self.sql"), "");
  EXPECT_EQ(Query("t1", "select * from big_customers()"), "1\n");
  EXPECT_EQ(Query("t1", "select nextval('orders_id_seq')"), "2\n");
}

}  // namespace
