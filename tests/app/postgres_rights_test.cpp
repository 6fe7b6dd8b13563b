// PostgreSQL rights as the server holds them, and what an extension brings,
// on a real PostgreSQL 15 server: a routine made again keeps PUBLIC's right
// taken away, ALL and its list are the same rights, an owner keeps its own
// rights, grants on all the objects of a schema grant on those made before
// them, and the objects of an extension are the extension's. Each case: the
// master script equals the database psql built from it, from either side; a
// target updated by psql in one transaction (from the script and from the
// live master) and by the program itself (-u) compares empty afterwards;
// the rights read with the server's own functions are the master's, and the
// rows of a VICTIM table are still there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

// Checks that grants, default privileges and extension objects are compared by their effect on the
// server and not by how they are written. One test compares pairs of scripts and expects an exact
// update, mostly none. The other walks a table of cases, builds a master database and three equal
// targets for each, brings every target up to date by a different route and then asks the server
// who may do what. The setup has to create the roles first, since the scripts name them in GRANT
// and OWNER TO and would fail without them.
class PostgresRights : public testutil::PostgresScenarioTest {
 protected:
  PostgresRights()
      : PostgresScenarioTest("sorvane-pgrights", testutil::kPostgresScripts, testutil::kPostgresUpdateHead) {}
  // CREATE ROLE has no IF NOT EXISTS, so each role is made in a DO block that ignores
  // duplicate_object, and a role left by an earlier test does no harm. No script here grants
  // anything to sv_nobody: whatever that role may do, it may do through PUBLIC, which is how the
  // cases read PUBLIC's rights. A new case must not grant to it.
  void SetUp() override {
    PostgresSorvaneTest::SetUp();
    // A skip or a fatal failure in the base's setup returns only from that function and not from
    // this one. Without this check the role statements would still be sent when there is no server
    // to take them.
    if (IsSkipped() || HasFatalFailure()) return;
    // Roles belong to the cluster, which the tests of the program share.
    for (const char* role : {"sv_nobody", "sv_alice", "sv_dv", "sv_owner", "sv_app_reader"})
      Query("postgres", std::string("DO $$ BEGIN CREATE ROLE ") + role +
                            "; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
  }
};

// One case of the live test. The members are filled by position in kRightsCases, so a new one has
// to go at the end or be added to every row.
struct TRightsCase {
  const char* Name;
  // Both scripts create the victim table, but only Target puts rows in it. The table itself is
  // therefore no difference to update, and its rows belong to the target alone, so they are lost
  // if an update drops or remakes the table.
  std::string Master, Target;
  // Pieces of text the update script must and must not contain. NotWritten proves that equal
  // rights cause no statement: t1 and t2 hold ALL on one side and the seven single rights on the
  // other, so neither name may appear. With postgis on both sides the word EXTENSION itself is
  // forbidden. These lists go with the two updates run from a script; the update the program makes
  // itself is judged by its result.
  std::vector<std::string> Written, NotWritten;
  // A select list of the rights, read on the target after each update.
  std::string Rights;
  // One t or f for each expression of Rights, in the same order. For the default privileges it is
  // t|t|t|t|f|f|t|f|t: the table, view and two sequences made in app while the defaults held are
  // readable or usable, answer() is closed to PUBLIC, and public.other lies outside the schema.
  // The function later() comes after EXECUTE was given back, hence t, and app.later after SELECT
  // was taken from the defaults, hence f. The last t is the grant option of sv_dv.
  std::string Want;  // its row, as psql prints it, before the VICTIM table's count
};

// This string and the next are built at program start in the order they are written, and
// kRightsCases joins them into its scripts. They have to stay above it, or the cases would be put
// together from strings not yet constructed.
const std::string kRightsVictim = "CREATE TABLE victim (id int);\n";
// The three rows are what the live test counts after each update; change their number and the "|3"
// it appends must change too.
const std::string kRightsVictimRows = kRightsVictim + "INSERT INTO victim VALUES (1), (2), (3);\n";

// In the first case f2 goes from int to bigint, which CREATE OR REPLACE cannot do, so the function
// is made anew. A new function is open to PUBLIC, so the update has to repeat the REVOKE although
// both sides already had it. p5 loses EXECUTE and gets it back, which is the default, so it must
// not be written at all. In the sales case REVOKE ON ALL FUNCTIONS leaves procedures alone:
// sv_nobody loses total() but keeps close(), and sales.later, made after the grants, gets nothing.
const TRightsCase kRightsCases[] = {
    {"a routine made again keeps the right PUBLIC lost, and PUBLIC's rights follow the master's",
     kRightsVictim +
         "CREATE FUNCTION f2(i int) RETURNS bigint LANGUAGE sql SECURITY DEFINER AS 'select count(*) from victim';\n"
         "REVOKE EXECUTE ON FUNCTION f2(int) FROM PUBLIC;\nGRANT EXECUTE ON FUNCTION f2(int) TO sv_alice;\n"
         "CREATE FUNCTION f3() RETURNS int LANGUAGE sql AS 'select 3';\n"
         "REVOKE ALL ON FUNCTION f3() FROM PUBLIC;\n"
         "CREATE FUNCTION f4() RETURNS int LANGUAGE sql AS 'select 4';\n"
         "CREATE PROCEDURE p5() LANGUAGE sql AS 'select 5';\n"
         "REVOKE EXECUTE ON PROCEDURE p5() FROM PUBLIC;\nGRANT EXECUTE ON PROCEDURE p5() TO PUBLIC;\n",
     kRightsVictimRows +
         "CREATE FUNCTION f2(i int) RETURNS int LANGUAGE sql SECURITY DEFINER AS 'select count(*)::int from victim';\n"
         "REVOKE EXECUTE ON FUNCTION f2(int) FROM PUBLIC;\nGRANT EXECUTE ON FUNCTION f2(int) TO sv_alice;\n"
         "CREATE FUNCTION f3() RETURNS int LANGUAGE sql AS 'select 3';\n"
         "CREATE FUNCTION f4() RETURNS int LANGUAGE sql AS 'select 4';\n"
         "REVOKE EXECUTE ON FUNCTION f4() FROM PUBLIC;\n"
         "CREATE PROCEDURE p5() LANGUAGE sql AS 'select 5';\n",
     {"REVOKE ALL ON FUNCTION public.f2(integer) FROM PUBLIC", "REVOKE ALL ON FUNCTION public.f3() FROM PUBLIC",
      "GRANT ALL ON FUNCTION public.f4() TO PUBLIC"},
     {"p5"},
     "has_function_privilege('sv_nobody', 'f2(int)', 'EXECUTE'), has_function_privilege('sv_alice', 'f2(int)', "
     "'EXECUTE'), has_function_privilege('sv_nobody', 'f3()', 'EXECUTE'), has_function_privilege('sv_nobody', "
     "'f4()', 'EXECUTE'), has_function_privilege('sv_nobody', 'p5()', 'EXECUTE')",
     "f|t|f|t|t"},
    {"ALL is its list, and an owner keeps the rights that are its own",
     kRightsVictim +
         "CREATE TABLE t1 (id int);\nGRANT ALL ON t1 TO sv_dv;\nGRANT SELECT ON t1 TO sv_dv WITH GRANT OPTION;\n"
         "CREATE TABLE t2 (id int);\n"
         "GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON t2 TO sv_dv;\n"
         "CREATE TABLE t3 (id int);\nGRANT SELECT ON t3 TO sv_dv;\n"
         "CREATE TABLE products (id int, name text);\nALTER TABLE products OWNER TO sv_owner;\n"
         "GRANT SELECT, INSERT ON products TO sv_owner;\n"
         "CREATE TABLE u (id serial);\nGRANT SELECT, USAGE ON u_id_seq TO sv_dv;\n"
         "CREATE SEQUENCE s;\nGRANT ALL ON s TO sv_dv;\n",
     kRightsVictimRows +
         "CREATE TABLE t1 (id int);\n"
         "GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON TABLE t1 TO sv_dv;\n"
         "GRANT SELECT ON TABLE t1 TO sv_dv WITH GRANT OPTION;\n"
         "CREATE TABLE t2 (id int);\nGRANT ALL PRIVILEGES ON t2 TO sv_dv;\n"
         "CREATE TABLE t3 (id int);\n"
         "CREATE TABLE products (id int, name text);\nALTER TABLE products OWNER TO sv_owner;\n"
         "GRANT SELECT, INSERT ON products TO sv_owner;\n"
         "CREATE TABLE u (id serial);\nCREATE SEQUENCE s;\n",
     {"GRANT SELECT ON TABLE public.t3 TO sv_dv", "GRANT ALL ON SEQUENCE public.s TO sv_dv"},
     {"t1", "t2", "sv_owner"},
     "has_table_privilege('sv_owner', 'products', 'SELECT'), has_table_privilege('sv_owner', 'products', 'INSERT'), "
     "has_table_privilege('sv_dv', 't1', 'TRUNCATE'), has_table_privilege('sv_dv', 't1', 'SELECT WITH GRANT OPTION'), "
     "has_table_privilege('sv_dv', 't2', 'TRIGGER'), has_table_privilege('sv_dv', 't3', 'SELECT'), "
     "has_sequence_privilege('sv_dv', 'u_id_seq', 'USAGE'), has_sequence_privilege('sv_dv', 's', 'UPDATE')",
     "t|t|t|t|t|t|t|t"},
    {"grants on all the objects of a schema grant on those made before them",
     kRightsVictim +
         "CREATE SCHEMA sales;\nCREATE TABLE sales.orders (id int);\n"
         "CREATE VIEW sales.open_orders AS SELECT id FROM sales.orders;\nCREATE SEQUENCE sales.order_seq;\n"
         "CREATE FUNCTION sales.total() RETURNS int LANGUAGE sql AS 'select 1';\n"
         "CREATE PROCEDURE sales.close() LANGUAGE sql AS 'select 1';\n"
         "GRANT USAGE ON SCHEMA sales TO sv_app_reader;\n"
         "GRANT SELECT ON ALL TABLES IN SCHEMA sales TO sv_app_reader;\n"
         "GRANT USAGE ON ALL SEQUENCES IN SCHEMA sales TO sv_app_reader;\n"
         "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA sales FROM PUBLIC;\n"
         "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA sales TO sv_app_reader;\n"
         "CREATE TABLE sales.later (id int);\n",
     kRightsVictimRows +
         "CREATE SCHEMA sales;\nCREATE TABLE sales.orders (id int);\n"
         "CREATE VIEW sales.open_orders AS SELECT id FROM sales.orders;\nCREATE SEQUENCE sales.order_seq;\n"
         "CREATE FUNCTION sales.total() RETURNS int LANGUAGE sql AS 'select 1';\n"
         "CREATE PROCEDURE sales.close() LANGUAGE sql AS 'select 1';\n"
         "CREATE TABLE sales.later (id int);\n",
     {"GRANT SELECT ON TABLE sales.orders TO sv_app_reader", "GRANT SELECT ON TABLE sales.open_orders TO sv_app_reader",
      "GRANT USAGE ON SEQUENCE sales.order_seq TO sv_app_reader",
      "REVOKE ALL ON FUNCTION sales.total() FROM PUBLIC"},
     {"later"},
     "has_table_privilege('sv_app_reader', 'sales.orders', 'SELECT'), "
     "has_table_privilege('sv_app_reader', 'sales.open_orders', 'SELECT'), "
     "has_table_privilege('sv_app_reader', 'sales.later', 'SELECT'), "
     "has_sequence_privilege('sv_app_reader', 'sales.order_seq', 'USAGE'), "
     "has_function_privilege('sv_nobody', 'sales.total()', 'EXECUTE'), "
     "has_function_privilege('sv_app_reader', 'sales.total()', 'EXECUTE'), "
     "has_function_privilege('sv_nobody', 'sales.close()', 'EXECUTE')",
     "t|t|f|t|f|t|t"},
    {"default privileges give the objects made after them their rights",
     kRightsVictim +
         "CREATE SCHEMA app;\n"
         "ALTER DEFAULT PRIVILEGES IN SCHEMA app GRANT SELECT ON TABLES TO sv_app_reader, GROUP sv_dv\n"
         "  WITH GRANT OPTION;\n"
         "ALTER DEFAULT PRIVILEGES FOR ROLE postgres IN SCHEMA app GRANT USAGE ON SEQUENCES TO sv_app_reader;\n"
         "ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;\n"
         "CREATE TABLE app.items (id serial PRIMARY KEY, name text);\n"
         "CREATE VIEW app.named AS SELECT name FROM app.items;\nCREATE SEQUENCE app.ticket;\n"
         "CREATE FUNCTION app.answer() RETURNS int LANGUAGE sql AS 'select 42';\n"
         "CREATE TABLE public.other (id int);\n"
         "ALTER DEFAULT PRIVILEGES GRANT EXECUTE ON FUNCTIONS TO PUBLIC;\n"
         "ALTER DEFAULT PRIVILEGES IN SCHEMA app REVOKE SELECT ON TABLES FROM sv_app_reader;\n"
         "CREATE FUNCTION later() RETURNS int LANGUAGE sql AS 'select 1';\nCREATE TABLE app.later (id int);\n",
     kRightsVictimRows +
         "CREATE SCHEMA app;\nCREATE TABLE app.items (id serial PRIMARY KEY, name text);\n"
         "CREATE VIEW app.named AS SELECT name FROM app.items;\nCREATE SEQUENCE app.ticket;\n"
         "CREATE FUNCTION app.answer() RETURNS int LANGUAGE sql AS 'select 42';\n"
         "CREATE TABLE public.other (id int);\n"
         "CREATE FUNCTION later() RETURNS int LANGUAGE sql AS 'select 1';\nCREATE TABLE app.later (id int);\n",
     {"GRANT SELECT ON TABLE app.items TO sv_app_reader", "GRANT USAGE ON SEQUENCE app.items_id_seq TO sv_app_reader",
      "REVOKE ALL ON FUNCTION app.answer() FROM PUBLIC"},
     {"public.other", "later()", "app.later TO sv_app_reader"},
     "has_table_privilege('sv_app_reader', 'app.items', 'SELECT'), "
     "has_table_privilege('sv_app_reader', 'app.named', 'SELECT'), "
     "has_sequence_privilege('sv_app_reader', 'app.items_id_seq', 'USAGE'), "
     "has_sequence_privilege('sv_app_reader', 'app.ticket', 'USAGE'), "
     "has_function_privilege('sv_nobody', 'app.answer()', 'EXECUTE'), "
     "has_table_privilege('sv_app_reader', 'public.other', 'SELECT'), "
     "has_function_privilege('sv_nobody', 'later()', 'EXECUTE'), "
     "has_table_privilege('sv_app_reader', 'app.later', 'SELECT'), "
     "has_table_privilege('sv_dv', 'app.items', 'SELECT WITH GRANT OPTION')",
     "t|t|t|t|f|f|t|f|t"},
    {"an extension brings its objects, which are its own",
     kRightsVictim +
         "CREATE EXTENSION IF NOT EXISTS postgis;\nCREATE EXTENSION postgis_topology;\nCREATE SCHEMA partman;\n"
         "CREATE EXTENSION pg_partman SCHEMA partman;\nCREATE EXTENSION hstore;\nCREATE EXTENSION \"uuid-ossp\";\n"
         "CREATE TABLE zone (id int PRIMARY KEY, area geometry, tags hstore, srid int REFERENCES spatial_ref_sys (srid));\n"
         "GRANT SELECT ON zone TO sv_dv;\n",
     kRightsVictimRows,
     {"CREATE EXTENSION IF NOT EXISTS postgis", "CREATE EXTENSION IF NOT EXISTS pg_partman"},
     {"TABLE public.spatial_ref_sys", "DROP", "geometry_columns", "part_config", "topology.", "REVOKE"},
     "has_table_privilege('sv_nobody', 'spatial_ref_sys', 'SELECT'), has_table_privilege('sv_dv', 'zone', 'SELECT'), "
     "(SELECT count(*) > 0 FROM spatial_ref_sys)",
     "t|t|t"},
    {"an extension both sides hold is left as it is",
     kRightsVictim + "CREATE EXTENSION postgis;\nCREATE EXTENSION postgis_topology;\n"
                     "CREATE TABLE zone (id int, area geometry);\n",
     kRightsVictimRows + "CREATE EXTENSION IF NOT EXISTS postgis;\nCREATE EXTENSION IF NOT EXISTS postgis_topology;\n",
     {"CREATE TABLE public.zone"},
     {"spatial_ref_sys", "geometry_columns", "EXTENSION", "REVOKE", "RULE", "SCHEMA topology", "topology."},
     "has_table_privilege('sv_nobody', 'spatial_ref_sys', 'SELECT'), "
     "(SELECT count(*) FROM pg_constraint WHERE conname = 'spatial_ref_sys_pkey'), "
     "(SELECT count(*) FROM pg_rules WHERE rulename = 'geometry_columns_delete')",
     "t|1|1"},
};

// Forms of the same rights, script against script: nothing to do; and a
// REVOKE of PUBLIC's default, or its GRANT back, as the only difference.
TEST_F(PostgresRights, ScriptsCompareRightsAsTheServerHoldsThem) {
  // A common start for most rows: a table, a sequence and a function, each with its default
  // rights. The table belongs to sv_owner, so that rights granted to that role are grants to the
  // owner.
  const std::string objects =
      "CREATE TABLE t (id int);\nCREATE SEQUENCE s;\nCREATE FUNCTION f(a int) RETURNS int LANGUAGE sql AS 'select a';\n"
      "ALTER TABLE t OWNER TO sv_owner;\n";
  // On a table ALL stands for seven rights in PostgreSQL 15, so ALL less TRUNCATE and TRIGGER
  // equals a list of the other five; on a sequence it stands for USAGE, SELECT and UPDATE. f(int),
  // f(integer) and f(a integer) are one function, as neither the alias nor the argument's name
  // counts. The row "EXECUTE given back" grants SELECT on t on both sides for a reason: with no
  // right stated, its master would count as silent, as in the last row, and the target's REVOKE
  // would stay.
  const testutil::TScenario cases[] = {
      {"ALL and its list", objects + "GRANT ALL ON t TO sv_dv;\nGRANT ALL ON SEQUENCE s TO sv_dv;\n",
       objects + "GRANT SELECT, INSERT, UPDATE, DELETE ON t TO sv_dv;\n"
                 "GRANT TRUNCATE, REFERENCES, TRIGGER ON TABLE t TO sv_dv;\n"
                 "GRANT USAGE, SELECT, UPDATE ON SEQUENCE s TO sv_dv;\n",
       ""},
      {"a sequence granted on as a table",
       objects + "CREATE TABLE u (id serial);\nGRANT ALL ON s TO sv_dv;\nGRANT SELECT, USAGE ON u_id_seq TO sv_dv;\n",
       objects + "CREATE TABLE u (id serial);\nGRANT USAGE, SELECT, UPDATE ON SEQUENCE s TO sv_dv;\n"
                 "GRANT USAGE, SELECT ON SEQUENCE public.u_id_seq TO sv_dv;\n",
       ""},
      {"ALL beside one right with its grant option",
       objects + "GRANT ALL PRIVILEGES ON t TO sv_dv;\nGRANT SELECT ON t TO sv_dv WITH GRANT OPTION;\n",
       objects + "GRANT SELECT ON t TO sv_dv WITH GRANT OPTION;\n"
                 "GRANT INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON t TO sv_dv;\n",
       ""},
      {"ALL less what was revoked", objects + "GRANT ALL ON t TO sv_dv;\nREVOKE TRUNCATE, TRIGGER ON t FROM sv_dv;\n",
       objects + "GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON t TO sv_dv;\n", ""},
      {"a grant option and whole grants taken back",
       objects + "GRANT SELECT ON t TO sv_dv WITH GRANT OPTION;\nGRANT INSERT ON t TO sv_dv;\n"
                 "GRANT UPDATE (id), REFERENCES (id) ON t TO sv_dv;\n"
                 "REVOKE GRANT OPTION FOR SELECT ON t FROM sv_dv;\nREVOKE INSERT ON t FROM sv_dv;\n"
                 "REVOKE UPDATE (id) ON t FROM sv_dv;\nREVOKE ALL ON t FROM PUBLIC;\n",
       objects + "GRANT SELECT ON t TO sv_dv;\nGRANT REFERENCES (id) ON t TO sv_dv;\n", ""},
      {"the owner's own rights are its default", objects,
       objects + "GRANT SELECT, INSERT ON t TO sv_owner;\nGRANT ALL ON t TO sv_owner WITH GRANT OPTION;\n", ""},
      {"no right is taken from the role that owns the master's object",
       "CREATE TABLE products (id int);\nALTER TABLE products OWNER TO sv_owner;\n",
       "CREATE TABLE products (id int);\nGRANT SELECT, INSERT ON products TO sv_owner;\n", ""},
      {"EXECUTE given back to PUBLIC is the default",
       objects + "REVOKE ALL ON FUNCTION f(int) FROM PUBLIC;\nGRANT EXECUTE ON FUNCTION f(integer) TO PUBLIC;\n",
       objects, ""},
      {"EXECUTE taken from PUBLIC", objects + "REVOKE EXECUTE ON FUNCTION f(a integer) FROM PUBLIC;\n", objects,
       "/* Create(Add) Grant */\r\nSET SEARCH_PATH=public;\r\n\r\nREVOKE ALL ON FUNCTION public.f(integer) FROM PUBLIC;\r\n\r\n\r\n"},
      {"EXECUTE given back", objects + "GRANT SELECT ON t TO sv_dv;\n",
       objects + "GRANT SELECT ON t TO sv_dv;\nREVOKE ALL ON FUNCTION f(int) FROM PUBLIC;\n",
       "/* DROP: -- REVOKE ALL ON FUNCTION public.f(integer) FROM PUBLIC */\r\n"
       "GRANT ALL ON FUNCTION public.f(integer) TO PUBLIC;\r\n\r\n"},
      // A master that states no right at all says nothing of the target's.
      {"EXECUTE kept from a master silent on rights", objects,
       objects + "REVOKE ALL ON FUNCTION f(int) FROM PUBLIC;\n", ""},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// Runs every case by three routes: psql with an update written from the master script, psql with
// one written from the live master, and the program updating the database itself. All three must
// end with the same rights and the same victim rows.
TEST_F(PostgresRights, RightsAndExtensionsFollowTheMaster) {
  int n = 0;
  for (const TRightsCase& c : kRightsCases) {
    // The checks happen inside shared helpers, whose failures would point at the same lines for
    // each case; the trace adds the case's name to them.
    SCOPED_TRACE(c.Name);
    ++n;
    // The number keeps the cases apart on the one server: the third uses rm3, ra3, rb3 and ru3.
    // The first is the master and is only read; the others are the targets of the script route,
    // the live route and the program's own update.
    const std::string m = "rm" + std::to_string(n), a = "ra" + std::to_string(n), b = "rb" + std::to_string(n),
                      u = "ru" + std::to_string(n);
    Build(m, c.Master);
    // Each route needs a target of its own, because an updated database has nothing left to change
    // and would let the next route pass without doing any work.
    for (const std::string& t : {a, b, u}) Build(t, c.Target);
    // The file holds the very text rm was built from, so a difference found between the two can
    // only come from how a script and a live database are read.
    run.WriteFile(m + ".sql", c.Master);
    // The command lines below name databases by these aliases, which are written again for each
    // case and so point at that case's databases.
    run.WriteAliases({Alias("M", m), Alias("A", a), Alias("B", b), Alias("U", u)});
    // Both directions are needed. A master that states no rights leaves the target's alone, so
    // rights lost while reading the master side could pass as equal here; with the sides swapped
    // they would show up.
    scenarios.ExpectNothingBetween({"-m:" + m + ".sql", "-tdb:M"}, "same.sql");
    scenarios.ExpectNothingBetween({"-mdb:M", "-t:" + m + ".sql"}, "same-live.sql");
    // The count of victim rows goes last, so Rights must be a plain select list with no comma at
    // its end. In the last case Want is t|1|1 and the whole line becomes t|1|1|3.
    const std::string rows = "SELECT " + c.Rights + ", (SELECT count(*) FROM victim)";
    const std::string want = c.Want + "|3\n";
    // Master and Target stay empty, as the databases are already built and the next calls name
    // both sides. Only the expected text, the query and its answer are handed over.
    const testutil::TScenario update{
        .Name = c.Name, .Written = c.Written, .NotWritten = c.NotWritten, .Rows = rows, .Want = want};
    // Takes the target twice: the alias A, as the command lines use it, and the database's real
    // name, as Query needs it.
    scenarios.UpdateTarget(update, "-m:" + m + ".sql", "A", a);
    scenarios.UpdateTarget(update, "-mdb:M", "B", b);
    // Here the program changes the database itself. The call gets no scenario, so the rights and
    // the row count are read separately afterwards.
    scenarios.CompareAndUpdate({"-mdb:M", "-tdb:U"});
    EXPECT_EQ(Query(u, rows), want);
  }
}

}  // namespace
