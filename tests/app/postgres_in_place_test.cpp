// What PostgreSQL changes in place, or cannot: a table's partition key
// (left to the DBA, named in the update script), a time type's precision 0,
// an exclusion constraint's INCLUDE columns, storage options and
// tablespace, a view's options and column defaults, a table's TOAST options,
// a child's own default of a column it inherits (ALTER TABLE ONLY) and a
// domain whose base type changes while other domains and routines use it.
// Scripts give the exact update script; against a real PostgreSQL 15 server
// a schema holding them all compares equal with the database psql built
// from it, from either side, and updates a database of its older
// version (by psql in one transaction, and live against live in one pass)
// with the rows in place, after which nothing is left to do.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;


// Fixture of the tests below. The tests reach everything through what it inherits: run writes
// files and starts sorvane, scenarios plays a whole case, and Build, Query, Compare, PsqlOnce and
// Dump work on the PostgreSQL databases that a test names.
class PostgresInPlace : public testutil::PostgresScenarioTest {
 protected:
  // The shared script settings get a [Compare] section added, so RepeatCompareUpdate=0 holds for
  // each test of the fixture. The live tests that update in one run and then expect an empty
  // second comparison are about what a single run achieves; a run that repeated itself could hide
  // a wrong order of statements.
  PostgresInPlace()
      : PostgresScenarioTest("sorvane-pginplace", testutil::kPostgresScripts + "[Compare]\nRepeatCompareUpdate=0\n",
                             testutil::kPostgresUpdateHead) {}
};

// Each case gives a name, the master script, the target script and the exact update that turns the
// target into the master. The order of statements is part of what is tested. In the domain case
// the function is dropped first, d is renamed to d_old and made anew, d2 is rebuilt over the new d
// and column b moved to it, and d_old goes last, once column a no longer uses it. The server would
// refuse to drop a domain that is still in use.
TEST_F(PostgresInPlace, ScriptsGiveTheExactUpdate) {
  // In the first case a, b and c gain precision 0 and f loses it, so four ALTERs are expected; e
  // is the same on both sides, and g's "time(0) with time zone" equals "timetz(0)". Where p's
  // default goes from 1 to 5, the plain ALTER TABLE also overwrites the 0 that c and g hold, so
  // both are set again with ONLY, while d wants the 5 and needs no statement. In the exclusion
  // case pg_default is not written in the new constraint, but the tablespace ts is.
  const testutil::TScenario cases[] = {
      {"a time type's precision 0 is a precision",
       "CREATE TABLE d (a timestamp(0), b time(0), c timestamptz(0), e timestamp(0) with time zone, f timestamp,\n"
       "  g time(0) with time zone);\n",
       "CREATE TABLE d (a timestamp, b time, c timestamptz, e timestamp(0) with time zone, f timestamp(0),\n"
       "  g timetz(0));\n",
       "ALTER TABLE public.d ALTER COLUMN a TYPE timestamp(0);\r\n\r\nALTER TABLE public.d ALTER COLUMN b TYPE time(0);\r\n\r\n"
       "ALTER TABLE public.d ALTER COLUMN c TYPE timestamp(0) with time zone;\r\n\r\n"
       "ALTER TABLE public.d ALTER COLUMN f TYPE timestamp;\r\n\r\n"},
      {"an exclusion constraint's INCLUDE columns, storage options and tablespace",
       "CREATE TABLE x (c int, r int4range, b int, CONSTRAINT x_ex EXCLUDE USING gist (r WITH &&) INCLUDE (b)\n"
       "  WITH (fillfactor=70) USING INDEX TABLESPACE pg_default WHERE (c > 0));\n"
       "CREATE TABLE y (c int, r int4range, CONSTRAINT y_ex EXCLUDE USING gist (r WITH &&) USING INDEX TABLESPACE ts);\n",
       "CREATE TABLE x (c int, r int4range, b int, CONSTRAINT x_ex EXCLUDE USING gist (r WITH &&) WHERE (c > 0));\n"
       "CREATE TABLE y (c int, r int4range, CONSTRAINT y_ex EXCLUDE USING gist (r WITH &&));\n",
       "ALTER TABLE public.y DROP CONSTRAINT y_ex;\r\n\r\nALTER TABLE public.x DROP CONSTRAINT x_ex;\r\n\r\n"
       "/* Create Check... */\r\nSET SEARCH_PATH=public;\r\n\r\n"
       "ALTER TABLE public.x ADD CONSTRAINT x_ex EXCLUDE USING gist (r WITH &&) INCLUDE (b) WITH (fillfactor=70) "
       "WHERE (c > 0);\r\n\r\n"
       "ALTER TABLE public.y ADD CONSTRAINT y_ex EXCLUDE USING gist (r WITH &&) USING INDEX TABLESPACE ts;\r\n\r\n"},
      {"view options and column defaults and TOAST options set by ALTER, altered in place",
       "CREATE TABLE t (a int, b text) WITH (fillfactor=70, toast.autovacuum_enabled=false);\n"
       "CREATE VIEW v AS SELECT a FROM t;\nALTER VIEW v SET (security_barrier=true, check_option=local);\n"
       "ALTER VIEW v ALTER COLUMN a SET DEFAULT 5;\n"
       "CREATE VIEW w WITH (security_barrier) AS SELECT a FROM t;\nALTER VIEW IF EXISTS w RESET (security_barrier);\n"
       "CREATE VIEW z AS SELECT a FROM t;\n",
       "CREATE TABLE t (a int, b text) WITH (toast.autovacuum_enabled=true);\n"
       "CREATE VIEW v WITH (security_barrier=false) AS SELECT a FROM t;\n"
       "CREATE VIEW w WITH (security_barrier) AS SELECT a FROM t;\n"
       "CREATE VIEW z AS SELECT a FROM t;\nALTER VIEW z ALTER a SET DEFAULT 1;\n",
       "ALTER TABLE public.t SET (fillfactor=70, toast.autovacuum_enabled=false);\r\n\r\n"
       "ALTER VIEW public.v SET (check_option=local, security_barrier=true)\r\n;\r\n\r\n"
       "ALTER VIEW public.v ALTER COLUMN a SET DEFAULT 5\r\n;\r\n\r\n"
       "ALTER VIEW public.w RESET (security_barrier)\r\n;\r\n\r\n"
       "ALTER VIEW public.z ALTER COLUMN a DROP DEFAULT\r\n;\r\n\r\n"},
      {"a domain's new base type carries the domains over it and the routines of it along",
       "CREATE DOMAIN d AS varchar(20) CHECK (VALUE <> '');\nCREATE DOMAIN d2 AS d CHECK (VALUE <> 'x');\n"
       "CREATE TABLE t (a d, b d2);\nCREATE FUNCTION f(x d) RETURNS d LANGUAGE sql AS 'SELECT x';\n",
       "CREATE DOMAIN d AS varchar(10) CHECK (VALUE <> '');\nCREATE DOMAIN d2 AS d CHECK (VALUE <> 'x');\n"
       "CREATE TABLE t (a d, b d2);\nCREATE FUNCTION f(x d) RETURNS d LANGUAGE sql AS 'SELECT x';\n",
       "DROP FUNCTION public.f(IN x d);\r\n\r\nALTER DOMAIN public.d RENAME TO d_old;\r\n\r\n"
       "SET SEARCH_PATH=public;\r\n\r\nCREATE DOMAIN public.d varchar(20) CHECK(VALUE <> '');\r\n\r\n"
       "ALTER DOMAIN public.d2 RENAME TO d2_old;\r\n\r\nCREATE DOMAIN public.d2 d CHECK(VALUE <> 'x');\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN b TYPE public.d2 USING b::public.d2;\r\n\r\nDROP DOMAIN public.d2_old;\r\n\r\n"
       "CREATE FUNCTION public.f(IN x d)\r\nRETURNS d\r\nAS $$SELECT x$$\r\nLANGUAGE 'sql';\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN a TYPE public.d USING a::public.d;\r\n\r\nDROP DOMAIN public.d_old;\r\n\r\n"},
      {"a child's own default of an inherited column is set on the child alone",
       "CREATE TABLE p (a int DEFAULT 1, b text);\nCREATE TABLE c (x int) INHERITS (p);\n"
       "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 0;\n",
       "CREATE TABLE p (a int DEFAULT 1, b text);\nCREATE TABLE c (x int) INHERITS (p);\n",
       "ALTER TABLE ONLY public.c ALTER COLUMN a SET DEFAULT 0;\r\n\r\n"},
      {"a parent's new default reaches its children: those of their own are set again",
       "CREATE TABLE p (a int DEFAULT 5);\nCREATE TABLE c (x int) INHERITS (p);\nCREATE TABLE g () INHERITS (c);\n"
       "CREATE TABLE d () INHERITS (p);\nALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\n",
       "CREATE TABLE p (a int DEFAULT 1);\nCREATE TABLE c (x int) INHERITS (p);\nCREATE TABLE g () INHERITS (c);\n"
       "CREATE TABLE d () INHERITS (p);\nALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\n",
       "ALTER TABLE public.p ALTER COLUMN a SET DEFAULT 5;\r\n\r\n"
       "ALTER TABLE ONLY public.c ALTER COLUMN a SET DEFAULT 0;\r\n\r\n"
       "ALTER TABLE ONLY public.g ALTER COLUMN a SET DEFAULT 0;\r\n\r\n"},
      {"children's defaults as pg_dump writes them, equal to their parents' or their own in both",
       "CREATE TABLE public.p (id integer NOT NULL, a integer DEFAULT 1, b text);\n"
       "CREATE TABLE public.c (a integer DEFAULT 7, x integer) INHERITS (public.p);\n"
       "CREATE TABLE public.d (y integer) INHERITS (public.p);\n"
       "CREATE SEQUENCE public.p_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
       "ALTER SEQUENCE public.p_id_seq OWNED BY public.p.id;\n"
       "ALTER TABLE ONLY public.c ALTER COLUMN id SET DEFAULT nextval('public.p_id_seq'::regclass);\n"
       "ALTER TABLE ONLY public.d ALTER COLUMN a SET DEFAULT 1;\n"
       "ALTER TABLE ONLY public.d ALTER COLUMN b SET DEFAULT NULL;\n"
       "ALTER TABLE ONLY public.d ALTER COLUMN id SET DEFAULT nextval('public.p_id_seq'::regclass);\n"
       "ALTER TABLE ONLY public.p ALTER COLUMN id SET DEFAULT nextval('public.p_id_seq'::regclass);\n",
       "CREATE TABLE p (id serial, a int DEFAULT 1, b text);\nCREATE TABLE c (x int) INHERITS (p);\n"
       "CREATE TABLE d (y int) INHERITS (p);\nALTER TABLE c ALTER a SET DEFAULT 7;\n",
       ""},
      {"a new child and a new partition are made after their new parents",
       "CREATE TABLE t (a int);\nCREATE TABLE q (a int DEFAULT 4) PARTITION BY RANGE (a);\n"
       "CREATE TABLE f PARTITION OF q FOR VALUES FROM (1) TO (2);\nCREATE TABLE b () INHERITS (t);\n"
       "CREATE TABLE a () INHERITS (b);\n",
       "CREATE TABLE t (a int);\n",
       "/* Create Table... */\r\nSET SEARCH_PATH=public;\r\n\r\n"
       "CREATE TABLE public.b()\r\nINHERITS (public.t);\r\n\r\n\r\n"
       "CREATE TABLE public.a()\r\nINHERITS (public.b);\r\n\r\n\r\n"
       "CREATE TABLE public.q(a integer default 4)\r\nPARTITION BY RANGE (a);\r\n\r\n\r\n"
       "CREATE TABLE public.f PARTITION OF public.q FOR VALUES FROM (1) TO (2);\r\n\r\n\r\n\r\n"},
      {"equal properties written apart compare equal",
       "CREATE TABLE d (a timestamp(0), b time(0) without time zone);\n"
       "CREATE TABLE x (r int4range, b int, CONSTRAINT x_ex EXCLUDE USING gist (r WITH &&) INCLUDE (b)\n"
       "  WITH (FillFactor='70'));\n"
       "CREATE TABLE t (a int, b text) WITH (toast.autovacuum_enabled=false);\n"
       "CREATE VIEW v WITH (security_barrier) AS SELECT a FROM t;\n",
       "CREATE TABLE d (a timestamp(0) without time zone, b time(0));\n"
       "CREATE TABLE x (r int4range, b int, CONSTRAINT x_ex EXCLUDE USING gist (r WITH &&) INCLUDE (b)\n"
       "  WITH (fillfactor = 70) USING INDEX TABLESPACE pg_default);\n"
       "CREATE TABLE t (a int, b text);\nALTER TABLE t SET (Toast.Autovacuum_Enabled = false);\n"
       "CREATE VIEW v AS SELECT a FROM t;\nALTER VIEW v SET (security_barrier = 'true');\n",
       ""},
  };
  // The cases share one fixture and run in the order written. The expected texts are compared with
  // their \r\n line ends and blank lines, so a change in how statements are separated breaks them
  // just as a change in the SQL does.
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// The server alters no partition key, and making the table anew would drop
// its partitions and their rows: the change is named for the DBA in the
// update script, and the run says a difference was left.
TEST_F(PostgresInPlace, AChangedPartitionKeyIsLeftToTheDBA) {
  // Three tables for three outcomes: t has another key and another method than in the target, u
  // has the same key, and w is partitioned in the target alone. Only t and w may be named in the
  // update.
  run.WriteFile("master.sql",
                "CREATE TABLE t (a int, b int) PARTITION BY RANGE (a);\nCREATE TABLE u (a int) PARTITION BY LIST (a);\n"
                "CREATE TABLE w (a int);\n");
  // The keywords in lower case are deliberate input: "partition by list (a)" for u must equal the
  // master's "PARTITION BY LIST (a)", or u would turn up in the update as a third table.
  run.WriteFile("target.sql",
                "CREATE TABLE t (a int, b int) PARTITION BY list(b);\nCREATE TABLE u (a int) partition by list (a);\n"
                "CREATE TABLE w (a int) PARTITION BY HASH (a);\n");
  // The files are given as master, target and the update to write. The update is what would bring
  // the target to the master, so the texts below speak of the master's partitioning, not of the
  // one the target has now.
  const RunResult r = run.Sorvane({"master.sql", "target.sql", "update.sql"});
  // A difference left to the DBA is no failure of the run: the exit code stays 0 and the message
  // on standard error carries the news. The assertion stops here on any other code, because
  // update.sql would then say nothing useful.
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // This compares the whole file, which consists of two SQL comments and no statement. So it also
  // shows that u is not named, that nothing is dropped and that no attempt at an ALTER is written
  // for t or w.
  EXPECT_EQ(run.Read("update.sql"),
            "/* The partitioning of an existing table cannot be changed in place: public.t PARTITION BY RANGE (a) */\r\n"
            "/* The partitioning of an existing table cannot be changed in place: public.w not partitioned */\r\n");
  // The update file alone could be taken for a complete one, since it runs without an error; this
  // message is what tells the caller of a batch run that the two sides still differ.
  EXPECT_NE(r.Err.find("differences, that could not be processed automatically"), std::string::npos) << r.Err;
}

// The objects depend on each other on purpose. short_code is built over code, tidy takes and
// returns code, stamp has a column of each domain, each view reads one of those columns, and the
// exclusion constraint includes the column code. A new base type for code therefore touches all of
// them. An int4range column can be used with gist without an extension, so the plain server is
// enough.
const char* const kPostgresInPlaceMaster = R"(CREATE SCHEMA app;
CREATE DOMAIN app.code AS varchar(20) CHECK (VALUE <> '');
CREATE DOMAIN app.short_code AS app.code CHECK (length(VALUE) < 15);
CREATE FUNCTION app.tidy(c app.code) RETURNS app.code LANGUAGE sql AS 'SELECT upper(c)::app.code';
CREATE TABLE app.stamp (
    id integer PRIMARY KEY,
    at timestamp(0) without time zone,
    at_tz timestamp(0) with time zone,
    starts time(0),
    plain timestamp,
    code app.code,
    short app.short_code,
    note text,
    during int4range,
    CONSTRAINT stamp_during_excl EXCLUDE USING gist (during WITH &&) INCLUDE (code) WITH (fillfactor = 70)
) WITH (fillfactor = 90, toast.autovacuum_enabled = false);
CREATE VIEW app.recent AS SELECT stamp.id, stamp.code FROM app.stamp;
ALTER VIEW app.recent SET (security_barrier = true, check_option = local);
ALTER VIEW app.recent ALTER COLUMN code SET DEFAULT 'new';
CREATE VIEW app.coded AS SELECT stamp.id, stamp.short FROM app.stamp;
)";

// The same objects with the tested properties changed: code is varchar(10), three time columns
// lack the precision 0 while plain has it, and the constraint, the storage options and the view
// recent hold fewer or opposite settings. The row fits both versions: 'abc' and 'de' pass the
// domains' checks ('de' has length 2, below 15), and the times have no fractions of a second, so
// rounding to precision 0 leaves them as they are.
const char* const kPostgresInPlaceOld = R"(CREATE SCHEMA app;
CREATE DOMAIN app.code AS varchar(10) CHECK (VALUE <> '');
CREATE DOMAIN app.short_code AS app.code CHECK (length(VALUE) < 15);
CREATE FUNCTION app.tidy(c app.code) RETURNS app.code LANGUAGE sql AS 'SELECT upper(c)::app.code';
CREATE TABLE app.stamp (
    id integer PRIMARY KEY,
    at timestamp without time zone,
    at_tz timestamp with time zone,
    starts time,
    plain timestamp(0),
    code app.code,
    short app.short_code,
    note text,
    during int4range,
    CONSTRAINT stamp_during_excl EXCLUDE USING gist (during WITH &&)
) WITH (toast.autovacuum_enabled = true);
CREATE VIEW app.recent WITH (security_barrier = false) AS SELECT stamp.id, stamp.code FROM app.stamp;
CREATE VIEW app.coded AS SELECT stamp.id, stamp.short FROM app.stamp;
INSERT INTO app.stamp VALUES (1, '2026-01-01 10:00:00', '2026-01-01 10:00:00+00', '10:00', '2026-01-01 10:00:00',
  'abc', 'de', 'kept', '[1,5)');
)";

// The rows of the old version, as they stand after the update.
const char* const kRows = "select id, at, starts, plain, code, short, note, during from app.stamp";
// One row as psql prints it unaligned: fields parted by a bar and a newline at the end. The
// '10:00' that was inserted reads back as 10:00:00. The column at_tz is not part of the query; its
// text would depend on the time zone of the session.
const char* const kRowsAfter = "1|2026-01-01 10:00:00|10:00:00|2026-01-01 10:00:00|abc|de|kept|[1,5)\n";

// Runs in two halves. The first updates a database from the script and leaves the databases m1
// (the master) and t1 (the updated target) behind; the second uses m1 again as the master for a
// fresh copy of the older version.
TEST_F(PostgresInPlace, ScriptAndItsDatabaseAgreeAndUpdateTheOldVersion) {
  // The script against the database psql built from it, from either side;
  // against the older database, psql runs the update in one transaction,
  // the row stays, and a second comparison, from the script and from the
  // master's database, finds nothing.
  scenarios.Live({.Name = "the older version updated",
                  .Master = kPostgresInPlaceMaster,
                  .Target = kPostgresInPlaceOld,
                  .Rows = kRows,
                  .Want = kRowsAfter},
                 1);
  // Read here for the failure messages of the catalog checks: when the two databases differ, the
  // message shows the query and the whole update that led to the difference.
  const std::string update = run.Read("update.sql");
  // What the server made of the update is what it made of the script.
  const char* const catalog[] = {
      "select string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' order by attnum) from pg_attribute"
      " where attrelid = 'app.stamp'::regclass and attnum > 0",
      "select string_agg(pg_get_constraintdef(oid), ' / ' order by conname) from pg_constraint"
      " where connamespace = 'app'::regnamespace",
      "select string_agg(c.relname || ' ' || coalesce((select string_agg(o, ',' order by o) from unnest(c.reloptions) o),"
      " '') || ' ' || coalesce((select array_to_string(t.reloptions, ',') from pg_class t"
      " where t.oid = c.reltoastrelid), ''), ', ' order by c.relname) from pg_class c"
      " where c.relnamespace = 'app'::regnamespace",
      "select string_agg(a.attrelid::regclass || '.' || a.attname || '=' || pg_get_expr(d.adbin, d.adrelid), ',')"
      " from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum",
      "select string_agg(typname || ' ' || format_type(typbasetype, typtypmod), ', ' order by typname) from pg_type"
      " where typnamespace = 'app'::regnamespace and typtype = 'd'",
      "select string_agg(p.oid::regprocedure::text, ',') from pg_proc p where pronamespace = 'app'::regnamespace",
  };
  // Both databases answer the same query and the answers must match, which also catches a property
  // that sorvane itself would overlook on both sides. The first query does not leave out dropped
  // columns, so a column that was dropped and added again instead of altered would show as a
  // difference. The two queries without an ORDER BY inside the aggregate read a single default and
  // a single function, so their results have no order to vary.
  for (const char* sql : catalog) EXPECT_EQ(Query("t1", sql), Query("m1", sql)) << sql << update;

  // Live against live, updated in one pass.
  Build("live", kPostgresInPlaceOld);
  // t1 has already been updated by the first half, so the live update needs the new database
  // behind L, built from the older schema with its row. M is the master that the first half built
  // from the script.
  run.WriteAliases({Alias("M", "m1"), Alias("T", "t1"), Alias("L", "live")});
  // No update file is named: with -u the run changes the target database itself, statement by
  // statement from the live master, and psql takes no part.
  const RunResult r = run.Sorvane({"-mdb:M", "-tdb:L", "-u"});
  // Runs with options are held to qor::ceCompared, unlike the run with three plain file names
  // further up, which is held to 0.
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  // Checked beside the exit code, so that an error reported on standard error fails the test even
  // when the code is the expected one.
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  // The same query and the same expected row as in the first half: updating directly must keep the
  // data just as the script run by psql does.
  EXPECT_EQ(Query("live", kRows), kRowsAfter);
  // An empty second update means that one pass was enough, although the domains, the function, the
  // views and the constraint depend on each other.
  EXPECT_EQ(Compare({"-mdb:M", "-tdb:L"}, "again-l.sql"), "");
}

// A partitioned table whose key changed keeps its partitions and their
// rows: the update names it and psql runs the rest.
TEST_F(PostgresInPlace, APartitionKeyChangeKeepsTheRows) {
  // The master differs from the target in two ways: the key of t, which must be left alone, and
  // the new table n, which gives the update something that psql can really run.
  Build("master", "CREATE TABLE t (a int, b int) PARTITION BY RANGE (a);\n"
                  "CREATE TABLE t1 PARTITION OF t DEFAULT;\nCREATE TABLE n (a int);\n");
  // The DEFAULT partition takes any row that no other partition claims, so (5, 1) is stored in t1
  // whatever the key is. That row is what would be lost if the table were made anew.
  Build("target", "CREATE TABLE t (a int, b int) PARTITION BY LIST (b);\n"
                  "CREATE TABLE t1 PARTITION OF t DEFAULT;\nINSERT INTO t VALUES (5, 1);\n");
  run.WriteAliases({Alias("M", "master"), Alias("T", "target")});
  // Compare hands back the text of the update and also leaves it in update.sql, the file that psql
  // runs below.
  const std::string update = Compare({"-mdb:M", "-tdb:T"}, "update.sql");
  // Searched for and not compared as a whole, because the update also holds the statement that
  // creates n. The comment names the key of the master, RANGE (a), not the target's LIST (b).
  EXPECT_NE(update.find("/* The partitioning of an existing table cannot be changed in place: public.t PARTITION BY "
                        "RANGE (a) */"),
            std::string::npos)
      << update;
  // No DROP of any kind may appear: dropping t would take t1 and its row along, and dropping t1
  // alone would lose the row too.
  EXPECT_EQ(update.find("DROP"), std::string::npos) << update;
  // The note about the partitioning is an SQL comment, so psql passes over it and goes on to the
  // rest; the run must end with 0.
  const RunResult r = PsqlOnce("target", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  // Read through the partitioned table, so this shows both that the row still exists and that t1
  // is still attached to t.
  EXPECT_EQ(Query("target", "select a, b from t"), "5|1\n");
  // A count of 0 proves that n exists: without the table the query would fail and give no number.
  EXPECT_EQ(Query("target", "select count(*) from n"), "0\n");
}

// The reduction's schemas (a target with more objects than its master:
// routines, an owned sequence, a rule) update live against live in one
// pass, after which nothing is left to do.
TEST_F(PostgresInPlace, TheReducedSchemaUpdatesLiveInOnePass) {
  // The schemas are kept as files because of their size; the slash at the end lets the file names
  // be appended directly.
  const std::string data = std::string(SORVANE_TEST_DATA) + "/pg/";
  // The roles are not those the file names suggest: target_v1.sql builds the master here, and the
  // dump in pg_dump_schema.sql builds the target, which has more objects, so the update has much
  // to drop.
  Build("master", testutil::ReadFile(data + "target_v1.sql"));
  // The aggregate is no object sorvane keeps: the target's goes first.
  std::string target = testutil::ReadFile(data + "pg_dump_schema.sql");
  // Start of the text to cut out of the dump. The statement is found by its wording, so the name
  // and the spelling in the data file must stay as they are here.
  const std::size_t aggregate = target.find("CREATE AGGREGATE public.sum_sq");
  // Must hold before the erase: std::string::erase throws when its start lies beyond the end of
  // the string, and a dump without this statement would no longer be the one the test is about.
  ASSERT_NE(aggregate, std::string::npos);
  // Cuts from CREATE AGGREGATE through the end of the owner statement that follows it; 18 is the
  // length of "OWNER TO postgres;". With the aggregate at 100 and the owner text at 250, the count
  // is 250 + 18 - 100 = 168, so the last character removed is the semicolon at 267. The owner
  // statement has to go too, as it would name an aggregate that does not exist.
  target.erase(aggregate, target.find("OWNER TO postgres;", aggregate) + 18 - aggregate);
  Build("target", target);
  run.WriteAliases({Alias("M", "master"), Alias("T", "target")});
  // The drops, changes and additions are all made by this one run, so their order must suit the
  // server at the first attempt.
  const RunResult r = run.Sorvane({"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  // The same pair compared again must yield no update; a statement that failed or was left out
  // would be written here once more.
  EXPECT_EQ(Compare({"-mdb:M", "-tdb:T"}, "again.sql"), "");
}

// A column whose new type the server reaches by no assignment cast (a text
// becoming a number, a number a boolean) is converted by USING; a view that
// calls a function anywhere in its query (select list, WHERE, a join, a
// subquery) goes before the function is dropped for its new signature and
// comes back after it. The update applies with psql in one transaction,
// keeps the rows, and a second comparison finds nothing.
const char* const kCastsAndCallsMaster = R"(CREATE FUNCTION twice(x integer, y integer) RETURNS integer
  LANGUAGE sql AS 'SELECT x * y';
CREATE FUNCTION plus(x integer) RETURNS bigint LANGUAGE sql AS 'SELECT x::bigint + 1';
CREATE TABLE n (id integer PRIMARY KEY, a integer, b numeric(10,2), c boolean, d text, e integer);
CREATE VIEW listed AS SELECT twice(a, 2) AS t FROM n;
CREATE VIEW filtered AS SELECT id FROM n WHERE plus(id) > 0;
CREATE VIEW joined AS SELECT n.id FROM n JOIN n m ON m.id = plus(n.id);
CREATE VIEW nested AS SELECT id, (SELECT max(plus(m.id)) FROM n m) AS mx FROM n;
CREATE VIEW selected AS SELECT plus(id) AS p FROM n;
)";

// The older side. twice takes one argument and plus returns integer, so neither can be turned into
// the master's function by CREATE OR REPLACE: the argument list and the return type are fixed once
// a function exists. The view listed casts a because it is a varchar here. The row's values can
// all be converted: '12' to integer, '3.50' to numeric(10,2) and 1 to a boolean.
const char* const kCastsAndCallsTarget = R"(CREATE FUNCTION twice(x integer) RETURNS integer
  LANGUAGE sql AS 'SELECT x * 2';
CREATE FUNCTION plus(x integer) RETURNS integer LANGUAGE sql AS 'SELECT x + 1';
CREATE TABLE n (id integer PRIMARY KEY, a varchar(10), b text, c integer, d integer, e numeric);
CREATE VIEW listed AS SELECT twice(a::integer) AS t FROM n;
CREATE VIEW filtered AS SELECT id FROM n WHERE plus(id) > 0;
CREATE VIEW joined AS SELECT n.id FROM n JOIN n m ON m.id = plus(n.id);
CREATE VIEW nested AS SELECT id, (SELECT max(plus(m.id)) FROM n m) AS mx FROM n;
CREATE VIEW selected AS SELECT plus(id) AS p FROM n;
INSERT INTO n VALUES (1, '12', '3.50', 1, 7, 4);
)";

// The master is a script and the target a live database with a row, so the conversions are tried
// on real data and not just on empty columns.
TEST_F(PostgresInPlace, CastsWithoutAssignmentAndFunctionsViewsCallApplyWithPsql) {
  Build("casts", kCastsAndCallsTarget);
  run.WriteFile("master.sql", kCastsAndCallsMaster);
  run.WriteAliases({Alias("C", "casts")});
  const std::string update = Compare({"-m:master.sql", "-tdb:C"}, "update.sql");
  // The first three texts need a USING clause, since the server has no assignment cast for them.
  // The last two, integer to text and numeric to integer, do have one; their semicolon is part of
  // the text searched for, so a needless USING clause would make the search fail.
  for (const char* cast :
       {"ALTER COLUMN a TYPE integer USING a::integer", "ALTER COLUMN b TYPE numeric(10,2) USING b::numeric(10,2)",
        "ALTER COLUMN c TYPE boolean USING c::boolean", "ALTER COLUMN d TYPE text;", "ALTER COLUMN e TYPE integer;"})
    EXPECT_NE(update.find(cast), std::string::npos) << cast << "\n" << update;
  // The statements depend on their order: a view that still calls a function stops its DROP, and a
  // view also blocks a type change of a column it reads. The assertion prints the output, the
  // errors and the update together.
  const RunResult r = PsqlOnce("casts", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // Each value has passed through its conversion: 1 in column c is now the boolean that psql
  // prints as t, and 3.50 keeps its two decimals in numeric(10,2).
  EXPECT_EQ(Query("casts", "select id, a, b, c, d, e from n"), "1|12|3.50|t|7|4\n");
  // The new function multiplies its two arguments, so twice(12, 2) gives 24. The view must have
  // been made again with the two-argument call for this to work.
  EXPECT_EQ(Query("casts", "select t from listed"), "24\n");
  // The type tells what the value cannot: plus(1) is 2 in both forms, but bigint shows that the
  // view was built again over the new function.
  EXPECT_EQ(Query("casts", "select pg_typeof(p) from selected"), "bigint\n");
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:C"}, "again.sql"), "") << update;
}

// A parent, a child with a grandchild, and another child; the defaults
// each holds of the column they inherit.
const std::string kInheritedDefaults =
    "CREATE TABLE p (id serial, a int DEFAULT 1, b text);\nCREATE TABLE c (x int) INHERITS (p);\n"
    "CREATE TABLE g () INHERITS (c);\nCREATE TABLE d () INHERITS (p);\n";
// Lists the default of column a for each plain table in public. The left joins keep a table that
// holds no default, which then shows an empty second field: "d|" says that d has the column but no
// default of its own. The order by the table's name makes the result fixed.
const char* const kHeldDefaults =
    "select r.relname, pg_get_expr(d.adbin, d.adrelid) from pg_attribute a join pg_class r on r.oid = a.attrelid"
    " left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
    " where a.attname = 'a' and r.relkind = 'r' and r.relnamespace = 'public'::regnamespace order by 1";

// A change whose update keeps the target's rows: aRows, a query on the
// target, reads aWant after it.
testutil::TScenario KeepingRows(const char* aName, std::string aMaster, std::string aTarget, const char* aRows,
                                const char* aWant) {
  // The order of the arguments is the order in which the cases below read: name, master, target,
  // query, expected rows. The fields of TScenario not named here take their defaults. The two
  // scripts are moved because some cases join them from kInheritedDefaults at run time.
  return {.Name = aName, .Master = std::move(aMaster), .Target = std::move(aTarget), .Rows = aRows, .Want = aWant};
}

// Each change below once gave a script the server refused, or was not seen
// or not kept: the master script and the target's database are built by
// psql, the update written from the script against the live target applies
// in one psql transaction, and then neither the script nor the master's
// database finds anything left to do.
TEST_F(PostgresInPlace, EachChangeAppliesWithPsqlAndThenNothingIsLeft) {
  // The expected rows are chosen so that a wrong way of updating shows. Rows 1 and 11 lie in
  // different partitions and both must read 5 in the added column. With a = 3, the column b
  // becoming generated is computed as 6, while c, becoming plain, keeps its stored 4. When p's
  // default goes from 1 to 5, d follows, but c and g keep 0 and 2. In the last case objoid >=
  // 16384 leaves out the comments on the server's built-in objects.
  const testutil::TScenario cases[] = {
      KeepingRows("a quoted type name keeps its case",
       "CREATE TYPE \"Mood\" AS ENUM ('ok', 'sad');\nCREATE TYPE \"Pair\" AS (a int, b text);\n"
       "CREATE DOMAIN \"Code\" AS varchar(5);\n"
       "CREATE TABLE t (id int, m \"Mood\" DEFAULT 'ok', p \"Pair\", c \"Code\");\n"
       "CREATE FUNCTION f(x \"Mood\") RETURNS \"Mood\" LANGUAGE sql AS 'SELECT x';\n",
       "CREATE TABLE t (id int);\nINSERT INTO t VALUES (1);\n", "select id, m from t", "1|ok\n"),
      KeepingRows("a text column becoming an enum while it has a default",
       "CREATE TYPE mood AS ENUM ('ok', 'sad');\nCREATE TABLE t (id int, m mood DEFAULT 'ok');\n",
       "CREATE TYPE mood AS ENUM ('ok', 'sad');\nCREATE TABLE t (id int, m text DEFAULT 'ok');\n"
       "INSERT INTO t VALUES (1, 'sad');\n",
       "select id, m from t", "1|sad\n"),
      KeepingRows("a composite type gaining and losing attributes while a column uses it",
       "CREATE TYPE pt AS (x int, z text);\nCREATE TABLE t (id int, p pt);\n",
       "CREATE TYPE pt AS (x int, y int);\nCREATE TABLE t (id int, p pt);\nINSERT INTO t VALUES (1, ROW(3, 4));\n",
       "select id, (p).x from t", "1|3\n"),
      KeepingRows("a column added to a partitioned table is added once",
       "CREATE TABLE p (a int, b int DEFAULT 5) PARTITION BY RANGE (a);\n"
       "CREATE TABLE p1 PARTITION OF p FOR VALUES FROM (0) TO (10);\n"
       "CREATE TABLE p2 PARTITION OF p FOR VALUES FROM (10) TO (20);\n",
       "CREATE TABLE p (a int) PARTITION BY RANGE (a);\nCREATE TABLE p1 PARTITION OF p FOR VALUES FROM (0) TO (10);\n"
       "CREATE TABLE p2 PARTITION OF p FOR VALUES FROM (10) TO (20);\nINSERT INTO p VALUES (1), (11);\n",
       "select a, b from p order by a", "1|5\n11|5\n"),
      KeepingRows("a function with default arguments dropped and made anew",
       "CREATE FUNCTION f(a integer DEFAULT 1, b text DEFAULT 'x') RETURNS bigint LANGUAGE sql AS 'SELECT 2::bigint';\n",
       "CREATE FUNCTION f(a integer DEFAULT 1, b text DEFAULT 'x') RETURNS integer LANGUAGE sql AS 'SELECT 1';\n"
       "CREATE FUNCTION g(a integer DEFAULT 1) RETURNS integer LANGUAGE sql AS 'SELECT 1';\n",
       "select f()", "2\n"),
      KeepingRows("a serial column against an explicit sequence of the same name",
       "CREATE TABLE t (id serial, a int);\n",
       "CREATE SEQUENCE t_id_seq;\nCREATE TABLE t (id integer DEFAULT nextval('t_id_seq') NOT NULL, a int);\n"
       "INSERT INTO t (a) VALUES (7);\n",
       "select id, a, pg_get_serial_sequence('t', 'id') from t", "1|7|public.t_id_seq\n"),
      KeepingRows("a new serial column where a sequence of its name stands, and a serial column whose sequence is no more owned",
       "CREATE TABLE t (a int, id serial);\nCREATE SEQUENCE u_id_seq;\n"
       "CREATE TABLE u (id integer DEFAULT nextval('u_id_seq') NOT NULL);\n",
       "CREATE SEQUENCE t_id_seq;\nCREATE TABLE t (a int);\nCREATE TABLE u (id serial);\nINSERT INTO t VALUES (4);\n",
       "select a, id, pg_get_serial_sequence('t', 'id') from t", "4|1|public.t_id_seq\n"),
      KeepingRows("a changed parent whose dropped column's sequence the child's default used",
       "CREATE TABLE p (a int);\nCREATE TABLE q (id int, a int);\nCREATE TABLE c (b int) INHERITS (q);\n",
       "CREATE TABLE p (id serial, a int);\nCREATE TABLE q (id int, a int);\nCREATE TABLE c (b int) INHERITS (p);\n"
       "INSERT INTO c (a, b) VALUES (1, 2);\n",
       "select id, a, b from c", "1|1|2\n"),
      KeepingRows("a column becoming generated, and one becoming plain",
       "CREATE TABLE t (a int, b int GENERATED ALWAYS AS (a * 2) STORED, c int);\n",
       "CREATE TABLE t (a int, b int, c int GENERATED ALWAYS AS (a + 1) STORED);\nINSERT INTO t (a) VALUES (3);\n",
       "select a, b, c from t", "3|6|4\n"),
      KeepingRows("a bigint sequence of a serial column", "CREATE TABLE t (id bigserial, a int);\n",
       "CREATE TABLE t (id serial, a int);\nINSERT INTO t (a) VALUES (7);\n",
       "select id, a, pg_typeof(id), s.data_type from t, information_schema.sequences s", "1|7|bigint|bigint\n"),
      KeepingRows("a check that is not inherited",
       "CREATE TABLE t (a int, CONSTRAINT t_a CHECK (a > 0) NO INHERIT);\n",
       "CREATE TABLE t (a int, CONSTRAINT t_a CHECK (a > 0));\n",
       "select connoinherit from pg_constraint where conname = 't_a'", "t\n"),
      KeepingRows("unique constraints whose nulls are not distinct",
       "CREATE TABLE t (a int, b int, UNIQUE NULLS NOT DISTINCT (a), CONSTRAINT t_b UNIQUE NULLS NOT DISTINCT (b));\n",
       "CREATE TABLE t (a int, b int, CONSTRAINT t_b UNIQUE (b));\n",
       "select count(*) from pg_index where indnullsnotdistinct", "2\n"),
      KeepingRows("a child's own default of an inherited column the target lacks",
       kInheritedDefaults + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 0;\n",
       kInheritedDefaults + "INSERT INTO c (x) VALUES (1);\n", kHeldDefaults, "c|0\nd|1\ng|1\np|1\n"),
      KeepingRows("a child's own default of an inherited column the master lacks",
       kInheritedDefaults,
       kInheritedDefaults + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 0;\n"
                            "ALTER TABLE ONLY d ALTER COLUMN a DROP DEFAULT;\n",
       kHeldDefaults, "c|1\nd|1\ng|1\np|1\n"),
      KeepingRows("a child's own default of an inherited column changed, and one dropped",
       kInheritedDefaults + "ALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\n"
                            "ALTER TABLE ONLY d ALTER COLUMN a DROP DEFAULT;\n",
       kInheritedDefaults + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 7;\n", kHeldDefaults, "c|0\nd|\ng|0\np|1\n"),
      KeepingRows("a parent's default changed while its children have their own",
       "CREATE TABLE p (id serial, a int DEFAULT 5, b text);\nCREATE TABLE c (x int) INHERITS (p);\n"
       "CREATE TABLE g () INHERITS (c);\nCREATE TABLE d () INHERITS (p);\n"
       "ALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\nALTER TABLE ONLY g ALTER COLUMN a SET DEFAULT 2;\n",
       kInheritedDefaults + "ALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\n"
                            "ALTER TABLE ONLY g ALTER COLUMN a SET DEFAULT 2;\n",
       kHeldDefaults, "c|0\nd|5\ng|2\np|5\n"),
      KeepingRows("a new child with its own default of an inherited column, and one of a new parent",
       kInheritedDefaults + "CREATE TABLE e () INHERITS (c);\nALTER TABLE ONLY e ALTER COLUMN a SET DEFAULT 3;\n"
       "CREATE TABLE q (a int DEFAULT 4);\nCREATE TABLE f () INHERITS (q);\n"
       "ALTER TABLE ONLY f ALTER COLUMN a DROP DEFAULT;\n",
       kInheritedDefaults, kHeldDefaults, "c|1\nd|1\ne|3\nf|\ng|1\np|1\nq|4\n"),
      KeepingRows("a child of another schema without its serial parent's default",
       "CREATE SCHEMA s;\nCREATE TABLE s.p (id serial, a int DEFAULT 1);\nCREATE TABLE s.c () INHERITS (s.p);\n"
       "CREATE TABLE s.d () INHERITS (s.p);\nALTER TABLE ONLY s.c ALTER COLUMN id DROP DEFAULT;\n"
       "ALTER TABLE ONLY s.c ALTER COLUMN a SET DEFAULT 2;\n",
       "CREATE SCHEMA s;\nCREATE TABLE s.p (id serial, a int DEFAULT 1);\nCREATE TABLE s.c () INHERITS (s.p);\n"
       "CREATE TABLE s.d () INHERITS (s.p);\nALTER TABLE ONLY s.d ALTER COLUMN id DROP DEFAULT;\n",
       "select r.relname, a.attname, pg_get_expr(d.adbin, d.adrelid) from pg_attribute a"
       " join pg_class r on r.oid = a.attrelid left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
       " where a.attnum > 0 and r.relname in ('c', 'd') order by 1, 2",
       "c|a|2\nc|id|\nd|a|1\nd|id|nextval('s.p_id_seq'::regclass)\n"),
      KeepingRows("comments on triggers, types, indexes and schemas",
       "CREATE SCHEMA s;\nCOMMENT ON SCHEMA s IS 'the schema';\nCREATE TYPE s.mood AS ENUM ('ok');\n"
       "COMMENT ON TYPE s.mood IS 'the type';\nCREATE TABLE s.t (a int);\nCREATE INDEX t_a ON s.t (a);\n"
       "COMMENT ON INDEX s.t_a IS 'the index';\n"
       "CREATE FUNCTION s.tf() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
       "CREATE TRIGGER tr BEFORE INSERT ON s.t FOR EACH ROW EXECUTE FUNCTION s.tf();\n"
       "COMMENT ON TRIGGER tr ON s.t IS 'the trigger';\n",
       "CREATE SCHEMA s;\nCREATE TYPE s.mood AS ENUM ('ok');\nCREATE TABLE s.t (a int);\nCREATE INDEX t_a ON s.t (a);\n"
       "CREATE FUNCTION s.tf() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
       "CREATE TRIGGER tr BEFORE INSERT ON s.t FOR EACH ROW EXECUTE FUNCTION s.tf();\n",
       "select string_agg(description, ',' order by description) from pg_description where objoid >= 16384", "the index,the schema,the trigger,the type\n"),
  };
  // Counted up before use, so the first case gets 1. The number tells the databases of one case
  // from those of the next, as t1 and m1 do in the test with a single scenario.
  int n = 0;
  // The cases share the server and the fixture but each has a number of its own, so a case does
  // not meet the tables or the data that another left behind.
  for (const testutil::TScenario& c : cases) scenarios.Live(c, ++n);
}

// The children's own defaults of the columns they inherit, as pg_dump
// writes them from a database that holds them, compare equal with that
// database, and update one without them in one psql transaction, after
// which each table holds the default the master does.
TEST_F(PostgresInPlace, ChildrensOwnDefaultsRoundTripThroughPgDump) {
  // c's new default is set without ONLY and reaches g, which then gets its own 2; d loses the
  // default of a and gains one for b. e and f declare the inherited column a again themselves,
  // which makes pg_dump write it in their CREATE TABLE instead of in an ALTER TABLE ONLY. So both
  // ways of writing a child's default occur in the dump.
  Build("dumped", kInheritedDefaults +
                      "ALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\nALTER TABLE ONLY g ALTER COLUMN a SET DEFAULT 2;\n"
                      "ALTER TABLE ONLY d ALTER COLUMN b SET DEFAULT 'x';\n"
                      "ALTER TABLE ONLY d ALTER COLUMN a DROP DEFAULT;\n"
                      "CREATE TABLE e (a int DEFAULT 9, z int) INHERITS (p);\n"
                      "CREATE TABLE f (a int, z int) INHERITS (p);\nALTER TABLE ONLY f ALTER COLUMN a DROP DEFAULT;\n");
  // Holds the four tables with the defaults just as they were inherited, and lacks e and f: the
  // update has to alter some children and create others.
  Build("plain", kInheritedDefaults);
  // The dump is the input of everything that follows, so the test ends here if pg_dump fails.
  ASSERT_EQ(Dump("dumped", "dump.sql").ExitCode, 0);
  const std::string dump = testutil::ReadFile(dir + "/dump.sql");
  // Makes sure that the dump holds the forms this test is about. Without them the comparisons
  // below could pass and prove nothing. A child that dropped its parent's default is written as
  // DEFAULT NULL, both in an ALTER TABLE ONLY and in a column list.
  for (const char* line : {"ALTER TABLE ONLY public.g ALTER COLUMN a SET DEFAULT 2;",
                           "ALTER TABLE ONLY public.d ALTER COLUMN a SET DEFAULT NULL;", "    a integer DEFAULT 9,",
                           "    a integer DEFAULT NULL,"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  // Writes the dump through run, so that the sorvane runs below find it under the plain name
  // dump.sql.
  run.WriteFile("dump.sql", dump);
  run.WriteAliases({Alias("D", "dumped"), Alias("P", "plain")});
  // The script is read by sorvane's parser and the database through its catalog; both must come to
  // the same defaults. Here DEFAULT NULL in the script has to equal no default at all in the
  // database.
  EXPECT_EQ(Compare({"-m:dump.sql", "-tdb:D"}, "same.sql"), "");
  // The same pair with the roles exchanged, since a difference might be noticed from just one
  // side.
  EXPECT_EQ(Compare({"-mdb:D", "-t:dump.sql"}, "same-live.sql"), "");
  // Written from the dump against the database without the children's own defaults; psql then
  // applies it as one transaction.
  const std::string update = Compare({"-m:dump.sql", "-tdb:P"}, "update.sql");
  const RunResult r = PsqlOnce("plain", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  // Both sides should read c 0, d nothing, e 9, f nothing, g 2 and p 1. Asking the databases
  // themselves does not depend on how sorvane reads defaults. The server stores no entry for a
  // NULL default of such a column, so DEFAULT NULL and DROP DEFAULT look the same here.
  EXPECT_EQ(Query("plain", kHeldDefaults), Query("dumped", kHeldDefaults)) << update;
  // The query above covers column a alone. The columns of d are id, a and b in the order of the
  // parent, so adnum 3 is b, whose default 'x' the server gives back with its type.
  EXPECT_EQ(Query("plain",
                  "select pg_get_expr(adbin, adrelid) from pg_attrdef where adrelid = 'd'::regclass and adnum = 3"),
            "'x'::text\n");
  // Compared with the live master and, on the next line, with the dump, because the two are read
  // in different ways and either might still find something.
  EXPECT_EQ(Compare({"-mdb:D", "-tdb:P"}, "again.sql"), "") << update;
  EXPECT_EQ(Compare({"-m:dump.sql", "-tdb:P"}, "again-script.sql"), "") << update;
}

// A schema's owner, policies, row-level security and materialized views are
// not compared: batch mode names each kind once on standard error, with its
// objects, whether a script or a live database holds them. A table's owner
// is read (it is given back to a table the update makes) and not named.
TEST_F(PostgresInPlace, WhatIsNotComparedIsNamedOncePerKind) {
  // The role must exist before it can own anything, and it stands alone on the first line so that
  // it can be cut off for the script case. The other statements are spread over lines with care:
  // the expected warnings below name the lines they stand on.
  const std::string script =
      "CREATE ROLE keeper;\nCREATE TABLE t (a int);\nCREATE TABLE u (a int);\nALTER TABLE t OWNER TO keeper;\n"
      "CREATE SCHEMA s; ALTER SCHEMA s OWNER TO keeper;\nALTER TABLE t ENABLE ROW LEVEL SECURITY;\n"
      "CREATE POLICY mine ON t USING (a > 0);\nCREATE MATERIALIZED VIEW mv AS SELECT a FROM t;\n";
  Build("live", script);
  // Has both tables but no schema s, policy, row-level security or materialized view, so what is
  // reported can come from the master alone.
  run.WriteFile("plain.sql", "CREATE TABLE t (a int);\nCREATE TABLE u (a int);\n");
  run.WriteFile("held.sql", script.substr(script.find('\n') + 1));
  run.WriteAliases({Alias("L", "live")});
  // The two cases hold the same objects, once read from a live database and once from a script,
  // and must give the same four kinds of warnings.
  const struct {
    const char* Name;
    // The arguments of the run: the master with the objects, the plain script as the target, and
    // the update file after -r.
    std::vector<std::string> Sides;
    // The expected warnings in the order in which they are printed. For a script this is the order
    // of its statements, each with its file and line; a database has no such place to give, and
    // its warnings come in another order.
    std::vector<std::string> Warnings;
  } cases[] = {
      {"a live database",
       {"-mdb:L", "-t:plain.sql", "-r:out.sql"},
       {"Warning: Not compared: CREATE MATERIALIZED VIEW public.mv passed over",
        "Warning: Not compared: CREATE POLICY mine ON public.t passed over",
        "Warning: Not compared: OWNER TO of s passed over",
        "Warning: Not compared: ROW LEVEL SECURITY of public.t passed over"}},
      {"a script",
       {"-m:held.sql", "-t:plain.sql", "-r:out.sql"},
       {"Warning: Not compared: OWNER TO of s passed over (held.sql, line 4)",
        "Warning: Not compared: ROW LEVEL SECURITY of public.t passed over (held.sql, line 5)",
        "Warning: Not compared: CREATE POLICY mine ON public.t passed over (held.sql, line 6)",
        "Warning: Not compared: CREATE MATERIALIZED VIEW public.mv passed over (held.sql, line 7)"}},
  };
  for (const auto& c : cases) {
    // Adds the name of the case to a failure message, since both cases run through the same
    // checks.
    SCOPED_TRACE(c.Name);
    const RunResult r = run.Sorvane(c.Sides);
    // Objects that are passed over do not make the run fail: the exit code is that of an ordinary
    // comparison.
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    std::vector<std::string> warnings;
    std::istringstream err(r.Err);
    // Keeps just the lines about what is not compared, so other messages on standard error do not
    // disturb the check.
    for (std::string line; std::getline(err, line);)
      if (line.find("Not compared") != std::string::npos) warnings.push_back(line);
    // Comparing whole lists checks the number and the order as well as the wording. A kind named
    // twice would fail here, and so would a warning about the owner of table t, which both inputs
    // set but which must not be reported.
    EXPECT_EQ(warnings, c.Warnings) << r.Err;
  }
}

}  // namespace
