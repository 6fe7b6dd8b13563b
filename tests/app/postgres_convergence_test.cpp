// PostgreSQL schemas as applications keep them, through the sorvane program
// on a real PostgreSQL 15 server, class by class: checks of one name on two
// tables, a check that is one function call, sequences of a type of their
// own, serial and identity columns, type modifiers, views and names the
// server prints its own way, rules, generated columns, comments and
// disabled triggers. Each script equals the database psql builds from it,
// from either side; its older version, updated in one psql transaction from
// the script and from the live master, and by the program itself, then
// equals it too, and the rows of a table the update has no business with
// stay.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

// What the server keeps of the classes below, compared between the master's
// database and each updated one.
const char* const kCatalog[] = {
    "SELECT string_agg(c.relname || ' ' || format_type(s.seqtypid, NULL) || ' ' || s.seqmin || ' ' || s.seqmax"
    " || ' ' || s.seqstart || ' ' || s.seqincrement, ', ' ORDER BY c.relname)"
    " FROM pg_sequence s JOIN pg_class c ON c.oid = s.seqrelid",
    "SELECT string_agg(conrelid::regclass || '.' || conname || ' ' || pg_get_constraintdef(oid), ', '"
    " ORDER BY conrelid::regclass::text, conname) FROM pg_constraint WHERE connamespace = 'public'::regnamespace",
    "SELECT string_agg(a.attrelid::regclass || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod)"
    " || ' ' || a.attidentity::text || a.attgenerated::text || ' ' || coalesce(pg_get_expr(d.adbin, d.adrelid), ''), ', '"
    " ORDER BY a.attrelid::regclass::text, a.attnum) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
    " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
    " WHERE c.relnamespace = 'public'::regnamespace AND a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v')",
    "SELECT string_agg(tgrelid::regclass || '.' || tgname || ' ' || tgenabled::text, ', ' ORDER BY tgname)"
    " FROM pg_trigger WHERE NOT tgisinternal",
    "SELECT string_agg(objoid::regclass || ' ' || objsubid || ' ' || description, ', '"
    " ORDER BY objoid::regclass::text, objsubid) FROM pg_description WHERE classoid = 'pg_class'::regclass",
    "SELECT string_agg(nspname || ' ' || coalesce(obj_description(oid, 'pg_namespace'), ''), ', ' ORDER BY nspname)"
    " FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' AND nspname <> 'information_schema'",
};

class PostgresConvergence : public testutil::PostgresScenarioTest {
 protected:
  PostgresConvergence() : PostgresScenarioTest("sorvane-pgconverge", testutil::kPostgresScripts) {}

  // A table whose rows every update must leave as they are.
  static constexpr const char* kVictim = "CREATE TABLE public.victim (id integer PRIMARY KEY, note text);\n";
  static constexpr const char* kVictimRows = "INSERT INTO public.victim VALUES (1, 'kept'), (2, 'kept too');\n";

  // The case on databases m<n> and t<n> (see ScenarioRunner::Live), then on
  // two more copies of its older version: one updated in one psql
  // transaction from the live master, one by the program's own update.
  void Converge(const testutil::TScenario& aCase, int n) {
    testutil::TScenario c = aCase;
    c.Master += kVictim;
    c.Target += std::string(kVictim) + kVictimRows;
    c.Rows = "SELECT id, note FROM public.victim ORDER BY id";
    c.Want = "1|kept\n2|kept too\n";
    scenarios.Live(c, n);
    SCOPED_TRACE(c.Name);
    const std::string m = "m" + std::to_string(n), l = "l" + std::to_string(n), u = "u" + std::to_string(n);
    Build(l, c.Target);
    Build(u, c.Target);
    run.WriteAliases({Alias("M", m), Alias("L", l), Alias("U", u)});
    scenarios.UpdateTarget(c, "-mdb:M", "L", l);
    scenarios.CompareAndUpdate({"-mdb:M", "-tdb:U"});
    EXPECT_EQ(Query(u, c.Rows), c.Want);
    // What the server made of each update is what it made of the script.
    const std::vector<std::string> catalog(std::begin(kCatalog), std::end(kCatalog));
    const std::vector<std::string> made = Queries(m, catalog);
    for (const std::string& db : {"t" + std::to_string(n), l, u}) {
      const std::vector<std::string> held = Queries(db, catalog);
      for (std::size_t i = 0; i < catalog.size(); ++i) EXPECT_EQ(held[i], made[i]) << db << catalog[i];
    }
  }
};

const testutil::TScenario kConvergenceCases[] = {
    {"checks and foreign keys of one name on two tables",
     "CREATE TABLE public.orgs (id int PRIMARY KEY, x int, CONSTRAINT c_pos CHECK (x >= 0));\n"
     "CREATE TABLE public.inv (id int, x int, org int, CONSTRAINT c_pos CHECK (x >= 0),\n"
     "  CONSTRAINT fk_org FOREIGN KEY (org) REFERENCES public.orgs (id));\n"
     "CREATE TABLE public.bill (id int, org int, CONSTRAINT fk_org FOREIGN KEY (org) REFERENCES public.orgs (id),\n"
     "  CONSTRAINT c_pos CHECK (id > 0));\n",
     "CREATE TABLE public.orgs (id int PRIMARY KEY, x int, CONSTRAINT c_pos CHECK (x > 0));\n"
     "CREATE TABLE public.inv (id int, x int, org int);\n"
     "CREATE TABLE public.bill (id int, org int, CONSTRAINT fk_org FOREIGN KEY (org) REFERENCES public.orgs (id));\n"},
    {"a check that is one function call",
     "CREATE FUNCTION public.f(int) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'select $1 > 0';\n"
     "CREATE TABLE public.t (x int CONSTRAINT t_x_check CHECK (public.f(x)), y boolean CHECK (y),\n"
     "  z int CONSTRAINT z_named CHECK (public.f(z)));\n",
     "CREATE FUNCTION public.f(int) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'select $1 > 0';\n"
     "CREATE TABLE public.t (x int, y boolean, z int);\n"},
    {"sequences of a type of their own",
     "CREATE TABLE public.t (id integer NOT NULL, b bigint NOT NULL);\n"
     "CREATE SEQUENCE public.t_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
     "ALTER SEQUENCE public.t_id_seq OWNED BY public.t.id;\n"
     "ALTER TABLE ONLY public.t ALTER COLUMN id SET DEFAULT nextval('public.t_id_seq'::regclass);\n"
     "CREATE SEQUENCE public.t_b_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
     "ALTER SEQUENCE public.t_b_seq OWNED BY public.t.b;\n"
     "ALTER TABLE ONLY public.t ALTER COLUMN b SET DEFAULT nextval('public.t_b_seq'::regclass);\n"
     "CREATE SEQUENCE public.small AS smallint;\nCREATE SEQUENCE public.moved AS integer;\n",
     "CREATE SEQUENCE public.moved;\n"},
    {"serial columns of another size",
     "CREATE TABLE public.ser (a bigserial, b smallserial, c serial, d integer);\n",
     "CREATE TABLE public.ser (a serial, b serial, c integer, d serial);\n"
     "INSERT INTO public.ser (c) VALUES (7);\n"},
    {"identity columns with options of their own",
     "CREATE TABLE public.idt (id integer GENERATED BY DEFAULT AS IDENTITY (MINVALUE 100 START WITH 100 INCREMENT BY 5\n"
     "  MAXVALUE 100000), b bigint GENERATED ALWAYS AS IDENTITY (START WITH 10), c smallint);\n",
     "CREATE TABLE public.idt (id integer GENERATED BY DEFAULT AS IDENTITY, b bigint,\n"
     "  c smallint GENERATED BY DEFAULT AS IDENTITY (MINVALUE 3));\n"
     "INSERT INTO public.idt (id, b) VALUES (1, 5);\n"},
    {"a view over a set operation in parentheses",
     "CREATE TABLE public.a (id int);\nCREATE TABLE public.b (id int);\nCREATE TABLE public.x (id int);\n"
     "CREATE VIEW public.u AS SELECT * FROM ((SELECT a.id FROM public.a JOIN public.x USING (id))\n"
     "  UNION ALL (SELECT b.id FROM public.b JOIN public.x USING (id))) t;\n"
     "CREATE VIEW public.w AS (SELECT id FROM public.a) EXCEPT (SELECT id FROM public.b ORDER BY id LIMIT 3);\n",
     "CREATE TABLE public.a (id int);\nCREATE TABLE public.b (id int);\nCREATE TABLE public.x (id int);\n"},
    {"tables and columns named old and new",
     "CREATE TABLE public.old (new integer, old text);\nCREATE TABLE public.new (old integer, new text, k int);\n"
     "CREATE VIEW public.v AS SELECT old.new, new.old FROM public.old JOIN public.new ON old.new = new.old;\n"
     "CREATE FUNCTION public.pair(integer) RETURNS text LANGUAGE sql AS\n"
     "  'SELECT new.new FROM public.old JOIN public.new ON old.new = new.old WHERE old.new = $1';\n"
     "CREATE INDEX old_new ON public.old (new);\n",
     "CREATE TABLE public.old (new integer, old varchar(5));\nINSERT INTO public.old VALUES (1, 'x');\n"},
    {"a rule with a condition",
     "CREATE TABLE public.r (id int, note text);\nCREATE TABLE public.r_log (id int);\n"
     "CREATE RULE r_neg AS ON INSERT TO public.r WHERE NEW.id < 0 DO INSTEAD INSERT INTO public.r_log VALUES (NEW.id);\n",
     "CREATE TABLE public.r (id int, note text);\nCREATE TABLE public.r_log (id int);\n"},
    {"a check on a column of a domain type",
     "CREATE DOMAIN public.d AS integer;\n"
     "CREATE TABLE public.dc (x public.d, CONSTRAINT dc_x_small CHECK (x < 1000), CHECK (x::integer > -5));\n",
     "CREATE DOMAIN public.d AS integer;\nCREATE TABLE public.dc (x public.d);\n"},
    {"generated columns",
     "CREATE TABLE public.g (a int, b int GENERATED ALWAYS AS (a * 2) STORED,\n"
     "  c text GENERATED ALWAYS AS (CASE WHEN a > 0 THEN 'pos' ELSE 'neg' END) STORED);\n",
     "CREATE TABLE public.g (a int);\nINSERT INTO public.g VALUES (3);\n"},
    {"views over enums and with quoted names",
     "CREATE TYPE public.mood AS ENUM ('sad', 'ok', 'happy');\n"
     "CREATE TABLE public.p (id int, m public.mood);\n"
     "CREATE VIEW public.happy AS SELECT id FROM public.p WHERE m = 'happy';\n"
     "CREATE VIEW public.\"strange_view(what)\" AS SELECT id, m FROM public.p WHERE m IN ('ok', 'happy');\n",
     "CREATE TYPE public.mood AS ENUM ('sad', 'ok', 'happy');\nCREATE TABLE public.p (id int, m public.mood);\n"},
    {"comments on indexes, schemas and sequences",
     "CREATE SCHEMA app;\nCOMMENT ON SCHEMA app IS 'the application';\n"
     "CREATE TABLE app.t (a int);\nCREATE INDEX t_a ON app.t (a);\nCOMMENT ON INDEX app.t_a IS 'by a';\n"
     "CREATE SEQUENCE app.s;\nCOMMENT ON SEQUENCE app.s IS 'numbers';\n",
     "CREATE SCHEMA app;\nCOMMENT ON SCHEMA app IS 'old';\n"
     "CREATE TABLE app.t (a int);\nCREATE INDEX t_a ON app.t (a);\nCREATE SEQUENCE app.s;\n"},
    {"disabled triggers",
     "CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
     "CREATE TABLE public.tt (a int);\n"
     "CREATE TRIGGER tt_off BEFORE UPDATE ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "CREATE TRIGGER tt_on BEFORE INSERT ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "CREATE TRIGGER tt_new BEFORE DELETE ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "CREATE TRIGGER tt_remade AFTER INSERT OR UPDATE ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "ALTER TABLE public.tt DISABLE TRIGGER tt_off;\nALTER TABLE public.tt DISABLE TRIGGER tt_new;\n"
     "ALTER TABLE public.tt DISABLE TRIGGER tt_remade;\n",
     "CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
     "CREATE TABLE public.tt (a int);\n"
     "CREATE TRIGGER tt_off BEFORE UPDATE ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "CREATE TRIGGER tt_on BEFORE INSERT ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "CREATE TRIGGER tt_remade AFTER INSERT ON public.tt FOR EACH ROW EXECUTE FUNCTION public.touch();\n"
     "ALTER TABLE public.tt DISABLE TRIGGER tt_on, DISABLE TRIGGER tt_remade;\n"},
};

// A type modifier that is a word (PostGIS's geometry type, Debian's
// postgresql-15-postgis-3 package): read from the script and the live
// database alike, and written as the server takes it. Only the table's
// statements are looked at: what the extension brings is no part of it.
TEST_F(PostgresConvergence, AWordTypeModifierIsReadAndKept) {
  const std::string master =
      "CREATE EXTENSION IF NOT EXISTS postgis;\n"
      "CREATE TABLE public.zone (id int, z public.geometry(Polygon,4326), p public.geometry(Point, 4326)[]);\n";
  Build("m", master);
  Build("t", "CREATE EXTENSION IF NOT EXISTS postgis;\nCREATE TABLE public.zone (id int);\n"
             "INSERT INTO public.zone VALUES (7);\n");
  run.WriteFile("m.sql", master);
  run.WriteAliases({Alias("M", "m"), Alias("T", "t")});
  for (const std::vector<std::string>& sides :
       {std::vector<std::string>{"-m:m.sql", "-tdb:M"}, std::vector<std::string>{"-mdb:M", "-t:m.sql"}})
    EXPECT_EQ(Compare(sides, "same.sql").find("zone"), std::string::npos) << run.Read("same.sql");
  // From the live master, then from the script, whose update is applied.
  for (const char* side : {"-mdb:M", "-m:m.sql"}) {
    SCOPED_TRACE(side);
    const std::string update = Compare({side, "-tdb:T"}, "update.sql");
    std::string zone;
    for (const std::string& line : qor::SplitLines(update))
      if (line.find("public.zone") != std::string::npos) zone += line + "\n";
    // The type is named as the side names it: the live server leaves out
    // the schema on its search path.
    const std::string type = std::string(side) == "-mdb:M" ? "geometry" : "public.geometry";
    EXPECT_EQ(zone, "ALTER TABLE public.zone ADD z " + type + "(Polygon,4326);\n" + "ALTER TABLE public.zone ADD p " +
                        type + "(Point,4326)[];\n")
        << update;
    if (std::string(side) == "-mdb:M") continue;
    run.WriteFile("zone.sql", zone);
    const RunResult r = PsqlOnce("t", "zone.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Query("t", "SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'zone'::regclass"
                         " AND attnum > 1 ORDER BY attnum"),
              "geometry(Polygon,4326)\ngeometry(Point,4326)[]\n");
    EXPECT_EQ(Query("t", "SELECT id FROM public.zone"), "7\n");
  }
  EXPECT_EQ(Compare({"-mdb:M", "-tdb:T"}, "again.sql").find("zone"), std::string::npos) << run.Read("again.sql");
}

// What the server's print leaves out or adds makes no difference, but what
// differs does: a rule's INSERT into other columns, a check of another
// column's cast, another generated expression.
TEST_F(PostgresConvergence, RealDifferencesStay) {
  const testutil::TScenario cases[] = {
      {"a rule's INSERT into other columns",
       "CREATE TABLE r (id int);\nCREATE TABLE r_log (id int, k int);\n"
       "CREATE RULE r_neg AS ON INSERT TO r WHERE NEW.id < 0 DO INSTEAD INSERT INTO r_log (id) VALUES (NEW.id);\n",
       "CREATE TABLE r (id int);\nCREATE TABLE r_log (id int, k int);\n"
       "CREATE RULE r_neg AS ON INSERT TO r WHERE NEW.id < 0 DO INSTEAD INSERT INTO r_log (k) VALUES (NEW.id);\n",
       std::nullopt, {"CREATE RULE r_neg"}},
      {"a check on a domain column against another type",
       "CREATE DOMAIN d AS integer;\nCREATE TABLE dc (x d, CONSTRAINT dc_x CHECK (x < 1000));\n",
       "CREATE DOMAIN d AS integer;\nCREATE TABLE dc (x d, CONSTRAINT dc_x CHECK (x::bigint < 1000));\n",
       std::nullopt, {"ADD CONSTRAINT dc_x"}},
      {"another generated expression",
       "CREATE TABLE g (a int, b int GENERATED ALWAYS AS (a * 2) STORED);\n",
       "CREATE TABLE g (a int, b int GENERATED ALWAYS AS (a * 3) STORED);\n", std::nullopt, {"a * 2"}},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

TEST_F(PostgresConvergence, EachClassEqualsItsScriptAndUpdatesItsOlderVersion) {
  int n = 0;
  for (const testutil::TScenario& c : kConvergenceCases) Converge(c, n++);
}

}  // namespace
