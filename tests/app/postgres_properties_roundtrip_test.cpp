// The properties of PostgreSQL tables, columns, indexes and constraints that
// a schema's users change and expect found: exclusion constraints, an index's
// INCLUDE columns and options, a column's collation, a time's precision, an
// array's element type and a bit string's length. Scripts give the exact
// update script; against a real PostgreSQL 15 server a schema holding them
// all compares equal with the database psql built from it, from either side,
// and updates a database of its older version in one psql transaction after
// which a second comparison finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;


// Compares pairs of PostgreSQL schemas, a master and a target, and holds the update written for
// the target to a known result. One test feeds short script pairs to the base's scenarios and
// states the whole update text, so a change of wording, order or line ending shows up. The other
// gives two long scripts to a live run, then reads the databases it leaves with the server's own
// catalog functions. That run has to come before those queries, and a change to either long script
// may also change the row the test expects.
class PostgresProperties : public testutil::PostgresScenarioTest {
 protected:
  PostgresProperties()
      : PostgresScenarioTest("sorvane-pgprops", testutil::kPostgresScripts,
                             testutil::kPostgresUpdateHead) {}
};

// Each row gives a name, the master, the target and the exact update that turns the target into
// the master. Inputs end their lines with \n but the update uses \r\n, blank lines included, so a
// new row has to copy the spacing exactly. An empty update, as in the last row, means that the two
// sides are equal though written apart: bit is bit(1), a quoted '90' is 90, FILLFACTOR is
// fillfactor, and WITH CHECK OPTION alone is check_option = cascaded.
TEST_F(PostgresProperties, ScriptsGiveTheExactUpdate) {
  // Unnamed objects are paired by the name the server would give them. In the first row EXCLUDE (r
  // WITH &&) on t becomes t_r_excl, which the target holds without DEFERRABLE, so it is dropped
  // before it is added again; added first, it would find its name taken and get another. An
  // unnamed index on t (b) becomes t_b_idx likewise. A setting that only the target has goes back
  // to its default: toast_tuple_target is RESET, and the statistics target 40 of b becomes -1, the
  // default's value in PostgreSQL 15.
  const testutil::TScenario cases[] = {
      {"exclusion constraints, named by the server's rule when unnamed",
       "CREATE TABLE t (c int, r int4range, EXCLUDE USING gist (c WITH =, r WITH &&),\n"
       "  CONSTRAINT t_ex EXCLUDE USING gist (r WITH &&) WHERE ((c > 0)));\n"
       "ALTER TABLE t ADD EXCLUDE USING gist (r WITH &&) DEFERRABLE INITIALLY DEFERRED;\n",
       "CREATE TABLE t (c int, r int4range, CONSTRAINT t_r_excl EXCLUDE USING gist (r WITH &&));\n",
       "ALTER TABLE public.t DROP CONSTRAINT t_r_excl;\r\n\r\n/* Create Check... */\r\nSET SEARCH_PATH=public;\r\n\r\n"
       "ALTER TABLE public.t ADD EXCLUDE USING gist (c WITH =, r WITH &&);\r\n\r\n"
       "ALTER TABLE public.t ADD EXCLUDE USING gist (r WITH &&) DEFERRABLE INITIALLY DEFERRED;\r\n\r\n"
       "ALTER TABLE public.t ADD CONSTRAINT t_ex EXCLUDE USING gist (r WITH &&) WHERE (c > 0);\r\n\r\n"},
      {"index INCLUDE columns and options",
       "CREATE TABLE t (a int, b int, c int);\nCREATE INDEX i ON t (a) INCLUDE (b, c) WITH (FillFactor = '70');\n"
       "CREATE UNIQUE INDEX ON t (b) NULLS NOT DISTINCT WITH (deduplicate_items = off);\n",
       "CREATE TABLE t (a int, b int, c int);\nCREATE INDEX i ON t (a) INCLUDE (b) WITH (fillfactor = 80);\n"
       "CREATE UNIQUE INDEX ON t (b);\n",
       "/* Alter index (Drop, Create)... */\r\nDROP INDEX public.i;\r\n\r\nSET SEARCH_PATH=public;\r\n\r\n"
       "CREATE INDEX i ON public.t(a)\r\n  INCLUDE (b, c) WITH (fillfactor=70);\r\n\r\nDROP INDEX public.t_b_idx;\r\n\r\n"
       "CREATE UNIQUE INDEX t_b_idx ON public.t(b) NULLS NOT DISTINCT WITH (deduplicate_items=off);\r\n\r\n\r\n"},
      {"column collation, time precision, array elements and bit lengths",
       "CREATE TABLE t (a text COLLATE \"C\", b timestamp(3), c time(2) with time zone, d varchar(20)[],\n"
       "  e numeric(9,2)[], f bit(4), g bit, h varbit(6));\n",
       "CREATE TABLE t (a text, b timestamp, c time with time zone, d varchar(10)[], e numeric[], f bit(2),\n"
       "  g bit(2), h varbit);\n",
       "ALTER TABLE public.t ALTER COLUMN a TYPE text COLLATE \"C\";\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN b TYPE timestamp(3);\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN c TYPE time(2) with time zone;\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN d TYPE varchar(20)[];\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN e TYPE numeric(9,2)[];\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN f TYPE bit(4);\r\n\r\nALTER TABLE public.t ALTER COLUMN g TYPE bit(1);\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN h TYPE varbit(6);\r\n\r\n"},
      {"unlogged tables, storage options and the index a table is clustered on",
       "CREATE UNLOGGED TABLE t (a int) WITH (fillfactor=60, autovacuum_enabled=false);\n"
       "CREATE INDEX t_a ON t (a);\nCREATE INDEX t_a2 ON t (a);\nALTER TABLE t CLUSTER ON t_a;\n"
       "CREATE TABLE u (a int);\nCREATE INDEX u_a ON u (a);\n",
       "CREATE TABLE t (a int) WITH (fillfactor=70, toast_tuple_target=200);\n"
       "CREATE INDEX t_a ON t (a);\nCREATE INDEX t_a2 ON t (a);\nALTER TABLE t CLUSTER ON t_a2;\n"
       "CREATE UNLOGGED TABLE u (a int);\nCREATE INDEX u_a ON u (a);\nALTER TABLE u CLUSTER ON u_a;\n",
       "ALTER TABLE public.t SET UNLOGGED;\r\n\r\nALTER TABLE public.t RESET (toast_tuple_target);\r\n\r\n"
       "ALTER TABLE public.t SET (autovacuum_enabled=false, fillfactor=60);\r\n\r\nALTER TABLE public.u SET LOGGED;\r\n\r\n"
       "/* Alter index (Drop, Create)... */\r\nALTER TABLE public.t CLUSTER ON t_a;\r\n\r\n"
       "ALTER TABLE public.u SET WITHOUT CLUSTER;\r\n\r\n\r\n"},
      {"a column's statistics target, of a paired, a new and a created table's column",
       "CREATE TABLE t (a int, b int, c int);\nALTER TABLE t ALTER a SET STATISTICS 300, ALTER COLUMN c SET STATISTICS 10;\n"
       "CREATE TABLE n (a int);\nALTER TABLE n ALTER COLUMN a SET STATISTICS 20;\n",
       "CREATE TABLE t (a int, b int);\nALTER TABLE t ALTER COLUMN b SET STATISTICS 40;\n",
       "/* Create Table... */\r\nSET SEARCH_PATH=public;\r\n\r\nCREATE TABLE public.n(a integer);\r\n\r\n\r\n"
       "ALTER TABLE public.n ALTER COLUMN a SET STATISTICS 20;\r\n\r\n\r\nALTER TABLE public.t ADD c integer;\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN c SET STATISTICS 10;\r\n\r\nALTER TABLE public.t ALTER COLUMN a SET STATISTICS 300;\r\n\r\n"
       "ALTER TABLE public.t ALTER COLUMN b SET STATISTICS -1;\r\n\r\n"},
      {"view options and check option",
       "CREATE TABLE t (a int);\nCREATE VIEW v WITH (security_barrier) AS SELECT a FROM t WHERE a > 0 WITH LOCAL CHECK OPTION;\n",
       "CREATE TABLE t (a int);\nCREATE VIEW v AS SELECT a FROM t WHERE a > 0;\n",
       "ALTER VIEW public.v SET (check_option=local, security_barrier=true)\r\n;\r\n\r\n"},
      {"equal properties written apart compare equal",
       "CREATE UNLOGGED TABLE t (a text COLLATE \"C\", r int4range, b bit, EXCLUDE USING gist (r WITH &&))\n"
       "  WITH (fillfactor = 70);\nCREATE INDEX i ON t (a) INCLUDE (b) WITH (fillfactor='90');\n"
       "CREATE VIEW v WITH (security_barrier = true) AS SELECT a FROM t WITH CHECK OPTION;\n",
       "CREATE UNLOGGED TABLE t (a text COLLATE \"C\", r int4range, b bit(1));\n"
       "ALTER TABLE t SET (fillfactor = '70');\nALTER TABLE t ADD CONSTRAINT t_r_excl EXCLUDE USING gist (r WITH &&);\n"
       "CREATE INDEX i ON t (a) INCLUDE (b) WITH (FILLFACTOR=90);\n"
       "CREATE VIEW v WITH (check_option = cascaded, security_barrier = 'true') AS SELECT a FROM t;\n",
       ""},
  };
  // Every row is a schema pair of its own: the t or i of one row has nothing to do with that of
  // another, so a row can be added or taken out without touching the rest.
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// Two unnamed constraints share the column during, so the server calls the one in CREATE TABLE
// booking_during_excl and the one added later booking_during_excl1. The COMMENT ON CONSTRAINT
// further down relies on that and would land on the other if their order changed.
// booking_room_excl names no access method and so gets btree, which can compare integers and text
// with =; gist would need an extension for that. The unnamed unique index becomes
// booking_stamp_idx.
const char* const kPostgresPropertiesRoundtripMaster = R"(CREATE SCHEMA app;
CREATE TABLE app.booking (
    id integer PRIMARY KEY,
    room integer NOT NULL,
    during tstzrange NOT NULL,
    code text COLLATE "C",
    stamp timestamp(3) without time zone,
    stamptz timestamp(2) with time zone,
    starts time(4),
    tags varchar(20)[],
    amounts numeric(10,2)[],
    flags bit(4),
    plain_bit bit,
    mask bit varying(8),
    EXCLUDE USING gist (during WITH &&),
    CONSTRAINT booking_room_excl EXCLUDE (room WITH =, code WITH =) WHERE ((room > 0))
);
ALTER TABLE app.booking ADD EXCLUDE USING gist (during WITH &&) WHERE (room > 10) DEFERRABLE;
CREATE UNIQUE INDEX booking_room_idx ON app.booking (room) INCLUDE (code, stamp) WITH (fillfactor = 70);
CREATE UNIQUE INDEX ON app.booking (stamp) NULLS NOT DISTINCT;
ALTER TABLE app.booking ALTER COLUMN room SET STATISTICS 500;
CREATE UNLOGGED TABLE app.scratch (id integer, note text) WITH (fillfactor = 80, autovacuum_enabled = off);
CREATE INDEX scratch_id ON app.scratch (id);
ALTER TABLE app.scratch CLUSTER ON scratch_id;
CREATE VIEW app.open_booking WITH (security_barrier) AS
  SELECT booking.id, booking.room FROM app.booking WHERE (booking.room > 0) WITH LOCAL CHECK OPTION;
CREATE SEQUENCE app.ticket;
CREATE FUNCTION app.nights(r tstzrange) RETURNS integer LANGUAGE sql AS 'SELECT 1';
COMMENT ON SCHEMA app IS 'the application';
COMMENT ON COLUMN app.open_booking.room IS 'the room';
COMMENT ON CONSTRAINT booking_room_excl ON app.booking IS 'one code a room';
COMMENT ON CONSTRAINT booking_during_excl ON app.booking IS 'no overlaps';
COMMENT ON INDEX app.booking_room_idx IS 'by room';
COMMENT ON SEQUENCE app.ticket IS 'tickets';
COMMENT ON FUNCTION app.nights(tstzrange) IS 'nights booked';
)";

// Differs from the master in properties but keeps the columns and their order, so that the catalog
// lists can be compared by attnum. The booking row leaves flags, plain_bit and mask null:
// plain_bit shrinks from bit(2) to bit(1), and a two-bit value would make that change fail. The
// statistics target of code and the comment on open_booking.id exist only here, so the update has
// to take them away as well as add what is new.
const char* const kPostgresPropertiesRoundtripOld = R"(CREATE SCHEMA app;
CREATE TABLE app.booking (
    id integer PRIMARY KEY,
    room integer NOT NULL,
    during tstzrange NOT NULL,
    code text,
    stamp timestamp,
    stamptz timestamp with time zone,
    starts time,
    tags varchar(10)[],
    amounts numeric[],
    flags bit(4),
    plain_bit bit(2),
    mask bit varying,
    CONSTRAINT booking_room_excl EXCLUDE (room WITH =)
);
CREATE UNIQUE INDEX booking_room_idx ON app.booking (room);
CREATE UNIQUE INDEX ON app.booking (stamp);
ALTER TABLE app.booking ALTER COLUMN code SET STATISTICS 50;
CREATE TABLE app.scratch (id integer, note text) WITH (fillfactor = 90);
CREATE INDEX scratch_id ON app.scratch (id);
CREATE VIEW app.open_booking AS SELECT booking.id, booking.room FROM app.booking WHERE (booking.room > 0);
CREATE SEQUENCE app.ticket;
CREATE FUNCTION app.nights(r tstzrange) RETURNS integer LANGUAGE sql AS 'SELECT 1';
COMMENT ON COLUMN app.open_booking.id IS 'the booking';
COMMENT ON CONSTRAINT booking_room_excl ON app.booking IS 'one room';
COMMENT ON FUNCTION app.nights(tstzrange) IS 'nights';
INSERT INTO app.scratch VALUES (3, 'kept');
INSERT INTO app.booking (id, room, during, code, stamp, tags, amounts)
  VALUES (1, 7, '[2026-01-01,2026-01-02)', 'b', '2026-01-01 10:00:00.125', '{x}', '{1.5}');
)";

TEST_F(PostgresProperties, ScriptAndItsDatabaseAgreeAndUpdateTheOldVersionInOnePass) {
  // The script against the database psql built from it, from either side;
  // against the older database, psql runs the update in one transaction,
  // the row stays, and a second comparison finds nothing.
  scenarios.Live({.Name = "the older version updated",
                  .Master = kPostgresPropertiesRoundtripMaster,
                  .Target = kPostgresPropertiesRoundtripOld,
                  .Rows = "select id, room, code, stamp, tags, amounts from app.booking",
                  .Want = "1|7|b|2026-01-01 10:00:00.125|{x}|{1.50}\n"},
                 1);
  // The scratch table turns unlogged and gets new storage options and a clustering index. Its row,
  // which the scenario's own Rows query does not cover, shows that the table was altered in place
  // and not dropped and made again empty.
  EXPECT_EQ(Query("t1", "select id, note from app.scratch"), "3|kept\n");
  // What the server made of the update is what it made of the script.
  const char* const catalog[] = {
      "select string_agg(pg_get_constraintdef(oid), ' / ' order by conname) from pg_constraint "
      "where connamespace = 'app'::regnamespace",
      "select string_agg(pg_get_indexdef(i.indexrelid) || coalesce(array_to_string(c.reloptions, ','), ''), ' / ' "
      "order by c.relname) from pg_index i join pg_class c on c.oid = i.indexrelid "
      "where c.relnamespace = 'app'::regnamespace",
      "select string_agg(attname || ' ' || format_type(atttypid, atttypmod) || ' ' || attcollation::regcollation::text,"
      " ', ' order by attnum) from pg_attribute where attrelid = 'app.booking'::regclass and attnum > 0",
      "select string_agg(relname || ' ' || relpersistence::text || ' ' || coalesce((select string_agg(o, ',' order by o)"
      " from unnest(reloptions) o), ''), ', ' order by relname) from pg_class where relnamespace = 'app'::regnamespace",
      "select string_agg(c.relname, ',') from pg_index i join pg_class c on c.oid = i.indexrelid where i.indisclustered",
      "select string_agg(attname || '=' || attstattarget, ',' order by attname) from pg_attribute "
      "where attrelid = 'app.booking'::regclass and attstattarget >= 0",
      "select string_agg(description, ', ' order by description) from pg_description where objoid >= 16384",
  };
  // Each query folds its answer into one string, sorted inside the aggregate, so that the order in
  // which objects were made cannot make equal databases differ. The table options are unnested and
  // sorted for the same reason: an altered table may store them in another order than a created
  // one. Leftovers show too: had code kept its target of 50, t1 would list code=50 beside room=500
  // while m1 lists only room. Object ids from 16384 up are those given after the cluster was set
  // up, which keeps the server's built-in descriptions out.
  for (const char* sql : catalog) EXPECT_EQ(Query("t1", sql), Query("m1", sql)) << sql;
}

}  // namespace
