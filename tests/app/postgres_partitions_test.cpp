// PostgreSQL partitioned tables, extensions and inheritance through the
// sorvane program: scripts give the exact update (partitions created,
// attached, detached and moved, parents gained and lost, extensions first),
// pg_dump's form of partitions reads as PARTITION OF; and against a real
// PostgreSQL 15 server a schema holding them compares equal with the
// database psql built from it, from either side, and updates a database of
// its older version (by psql in one transaction, and live against live in
// one pass) with the rows in place, after which nothing is left to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;


class PostgresParts : public testutil::PostgresScenarioTest {
 protected:
  PostgresParts()
      : PostgresScenarioTest("sorvane-pgparts", testutil::kPostgresScripts + "[Compare]\nRepeatCompareUpdate=0\n",
                             testutil::kPostgresUpdateHead) {}
};

TEST_F(PostgresParts, ScriptsGiveTheExactUpdate) {
  const testutil::TScenario cases[] = {
      {"extensions come before what uses them, their schema on the search path",
       "CREATE SCHEMA app;\nCREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;\nCREATE EXTENSION pg_trgm;\n"
       "CREATE TABLE app.t (e citext);\nCREATE INDEX t_e ON app.t USING gin (e gin_trgm_ops);\n",
       "CREATE SCHEMA app;\nCREATE EXTENSION plpgsql;\n",
       "CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;\r\n\r\n"
       "CREATE EXTENSION IF NOT EXISTS pg_trgm;\r\n\r\n/* Create Table... */\r\nSET SEARCH_PATH=app, public;\r\n\r\n"
       "CREATE TABLE app.t(e citext);\r\n\r\n\r\n\r\n/* Create index... */\r\n"
       "CREATE INDEX t_e ON app.t USING gin(e gin_trgm_ops);\r\n\r\n\r\n"},
      {"an extension the master lacks is dropped after its users", "CREATE TABLE t (e text);\n",
       "CREATE EXTENSION citext;\nCREATE TABLE t (e text);\nCREATE TABLE u (e citext);\n",
       "/* Drop tables... */\r\nDROP TABLE public.u;\r\n\r\n\r\nDROP EXTENSION citext;\r\n\r\n"},
      {"an extension moved and updated",
       "CREATE EXTENSION citext WITH SCHEMA ext VERSION '1.6';\nCREATE EXTENSION pg_trgm WITH SCHEMA public;\n",
       "CREATE EXTENSION citext SCHEMA public VERSION '1.5';\nCREATE EXTENSION pg_trgm VERSION '1.6';\n",
       "ALTER EXTENSION citext SET SCHEMA ext;\r\n\r\nALTER EXTENSION citext UPDATE TO '1.6';\r\n\r\n"},
      {"partitions created, moved and detached",
       "CREATE TABLE m (id int, taken date) PARTITION BY RANGE (taken);\n"
       "CREATE TABLE m_25 PARTITION OF m FOR VALUES FROM ('2025-01-01') TO ('2026-01-01');\n"
       "CREATE TABLE m_26 PARTITION OF m FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');\n"
       "CREATE TABLE m_rest PARTITION OF m DEFAULT;\nCREATE TABLE m_old (id int, taken date);\n",
       "CREATE TABLE m (id int, taken date) PARTITION BY range (taken);\n"
       "CREATE TABLE m_25 PARTITION OF m FOR VALUES FROM ('2025-01-01')  TO ('2026-01-01');\n"
       "CREATE TABLE m_26 PARTITION OF m FOR VALUES FROM ('2026-01-01') TO ('2026-07-01');\n"
       "CREATE TABLE m_old PARTITION OF m FOR VALUES FROM ('2020-01-01') TO ('2025-01-01');\n",
       "/* Create Table... */\r\nSET SEARCH_PATH=public;\r\n\r\n"
       "CREATE TABLE public.m_rest PARTITION OF public.m DEFAULT;\r\n\r\n\r\n\r\n"
       "ALTER TABLE public.m DETACH PARTITION public.m_26;\r\n\r\n"
       "ALTER TABLE public.m DETACH PARTITION public.m_old;\r\n\r\n"
       "ALTER TABLE public.m ATTACH PARTITION public.m_26 FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');\r\n\r\n"},
      {"a plain table attached as a list partition",
       "CREATE TABLE r (code text) PARTITION BY LIST (code);\nCREATE TABLE r_eu (code text);\n"
       "ALTER TABLE ONLY r ATTACH PARTITION r_eu FOR VALUES IN ('de', 'fr');\n",
       "CREATE TABLE r (code text) PARTITION BY LIST (code);\nCREATE TABLE r_eu (code text);\n",
       "ALTER TABLE public.r ATTACH PARTITION public.r_eu FOR VALUES IN ('de', 'fr');\r\n\r\n"},
      {"pg_dump's partitions, keys and indexes are those of PARTITION OF",
       "CREATE TABLE m (id integer NOT NULL, v integer) PARTITION BY LIST (id);\n"
       "CREATE TABLE m_1 (id integer NOT NULL, v integer);\n"
       "ALTER TABLE ONLY m ATTACH PARTITION m_1 FOR VALUES IN (1);\n"
       "ALTER TABLE ONLY m ADD CONSTRAINT m_pkey PRIMARY KEY (id);\n"
       "ALTER TABLE ONLY m_1 ADD CONSTRAINT m_1_pkey PRIMARY KEY (id);\n"
       "CREATE INDEX m_v_idx ON ONLY m USING btree (v);\n"
       "CREATE INDEX m_1_v_idx ON m_1 USING btree (v);\n"
       "ALTER INDEX m_pkey ATTACH PARTITION m_1_pkey;\n"
       "ALTER INDEX m_v_idx ATTACH PARTITION m_1_v_idx;\n",
       "CREATE TABLE m (id integer PRIMARY KEY, v integer) PARTITION BY LIST (id);\n"
       "CREATE TABLE m_1 PARTITION OF m FOR VALUES IN (1);\nCREATE INDEX m_v_idx ON m (v);\n",
       ""},
      {"parents gained and lost keep the inherited columns",
       "CREATE TABLE animal (id int, name text);\nCREATE TABLE pet (owner text);\n"
       "CREATE TABLE dog (bark text) INHERITS (animal);\n"
       "CREATE TABLE cat (owner text, lives int) INHERITS (animal);\n"
       "CREATE TABLE puppy (id int, toy text) INHERITS (dog);\n",
       "CREATE TABLE animal (id int, name text);\nCREATE TABLE pet (owner text);\n"
       "CREATE TABLE dog (id int, name text, bark text);\n"
       "CREATE TABLE cat (lives int) INHERITS (animal, pet);\n"
       "CREATE TABLE puppy (toy text) INHERITS (dog);\n",
       "ALTER TABLE public.cat NO INHERIT public.pet;\r\n\r\nALTER TABLE public.dog INHERIT public.animal;\r\n\r\n"},
  };
  for (const testutil::TScenario& c : cases) scenarios.Scripts(c);
}

// Extensions with a column of an extension's type and an index of its
// operator class; then a trigger with a transition table, partitions by range,
// by list and by hash with default partitions, a partition partitioned in
// its turn, an index, a trigger, a key and a foreign key to a partitioned
// table, a tree of inheritance, and a conversion whose function
// lives in another schema.
const std::string kExtensions = R"(CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;
CREATE EXTENSION pg_trgm;
CREATE SCHEMA app;
CREATE TABLE app.person (id integer PRIMARY KEY, email citext, name text);
CREATE INDEX person_name_trgm ON app.person USING gin (name gin_trgm_ops);
)";
const std::string kTree = R"(CREATE SCHEMA IF NOT EXISTS app;
CREATE FUNCTION app.count_rows() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END; $$;
CREATE TABLE app.log (id integer);
CREATE TRIGGER log_count AFTER INSERT ON app.log REFERENCING NEW TABLE AS added
  FOR EACH STATEMENT EXECUTE FUNCTION app.count_rows();
CREATE TABLE app.measure (id integer NOT NULL, taken date NOT NULL, value numeric, PRIMARY KEY (id, taken))
  PARTITION BY RANGE (taken);
CREATE TABLE app.measure_2025 PARTITION OF app.measure FOR VALUES FROM ('2025-01-01') TO ('2026-01-01');
CREATE TABLE app.measure_2026 PARTITION OF app.measure FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');
CREATE TABLE app.measure_rest PARTITION OF app.measure DEFAULT;
CREATE INDEX measure_value_idx ON app.measure (value);
CREATE FUNCTION app.touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END; $$;
CREATE TRIGGER measure_touch BEFORE INSERT ON app.measure FOR EACH ROW EXECUTE FUNCTION app.touch();
CREATE TABLE app.region (code text NOT NULL, name text) PARTITION BY LIST (code);
CREATE TABLE app.region_eu PARTITION OF app.region FOR VALUES IN ('de', 'fr');
CREATE TABLE app.region_us PARTITION OF app.region FOR VALUES IN ('us');
CREATE TABLE app.region_other PARTITION OF app.region DEFAULT;
CREATE TABLE app.region_asia PARTITION OF app.region FOR VALUES IN ('jp', 'cn') PARTITION BY LIST (name);
CREATE TABLE app.region_asia_all PARTITION OF app.region_asia DEFAULT;
CREATE TABLE app.bucket (id integer) PARTITION BY HASH (id);
CREATE TABLE app.bucket_0 PARTITION OF app.bucket FOR VALUES WITH (MODULUS 2, REMAINDER 0);
CREATE TABLE app.bucket_1 PARTITION OF app.bucket FOR VALUES WITH (MODULUS 2, REMAINDER 1);
CREATE TABLE app.ledger (id integer, at date, PRIMARY KEY (id, at)) PARTITION BY RANGE (at);
CREATE TABLE app.ledger_all PARTITION OF app.ledger DEFAULT;
CREATE TABLE app.entry (ledger_id integer, at date, FOREIGN KEY (ledger_id, at) REFERENCES app.ledger);
CREATE TABLE app.animal (id integer, name text, CHECK (id > 0));
CREATE TABLE app.tagged (tag text);
CREATE TABLE app.dog (bark text) INHERITS (app.animal, app.tagged);
CREATE TABLE app.pet (owner text);
CREATE TABLE app.cat (owner text, lives integer) INHERITS (app.animal);
CREATE TABLE app.puppy (id integer, toy text) INHERITS (app.dog);
CREATE CONVERSION app.latin FOR 'LATIN1' TO 'UTF8' FROM pg_catalog.iso8859_1_to_utf8;
)";
const std::string kPostgresPartitionsMaster = kExtensions + kTree;

// Its older version: no extensions, partitions with other bounds, one
// partition more and none by default, parents that differ.
const char* const kPostgresPartitionsOld = R"(CREATE SCHEMA app;
CREATE TABLE app.person (id integer PRIMARY KEY, name text);
CREATE TABLE app.measure (id integer NOT NULL, taken date NOT NULL, value numeric, PRIMARY KEY (id, taken))
  PARTITION BY RANGE (taken);
CREATE TABLE app.measure_2024 PARTITION OF app.measure FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');
CREATE TABLE app.measure_2025 PARTITION OF app.measure FOR VALUES FROM ('2025-01-01') TO ('2026-01-01');
CREATE TABLE app.measure_2026 PARTITION OF app.measure FOR VALUES FROM ('2026-01-01') TO ('2026-07-01');
CREATE TABLE app.region (code text NOT NULL, name text) PARTITION BY LIST (code);
CREATE TABLE app.region_eu PARTITION OF app.region FOR VALUES IN ('de');
CREATE TABLE app.region_us PARTITION OF app.region FOR VALUES IN ('us');
CREATE TABLE app.animal (id integer, name text, CHECK (id > 0));
CREATE TABLE app.tagged (tag text);
CREATE TABLE app.dog (tag text, bark text) INHERITS (app.animal);
CREATE TABLE app.pet (owner text);
CREATE TABLE app.cat (lives integer) INHERITS (app.animal, app.pet);
CREATE TABLE app.puppy (toy text) INHERITS (app.dog);
INSERT INTO app.person VALUES (1, 'Ann');
INSERT INTO app.measure VALUES (1, '2025-03-01', 5), (2, '2026-02-01', 6);
INSERT INTO app.region VALUES ('de', 'Germany'), ('us', 'States');
INSERT INTO app.dog VALUES (1, 'Rex', 't', 'woof');
INSERT INTO app.cat VALUES (2, 'Tom', 'Jerry', 9);
INSERT INTO app.puppy VALUES (3, 'Bit', 't', 'yip', 'ball');
)";

// The rows of the old version, wherever the update put their tables.
const char* const kPostgresPartitionsRows = "select string_agg(x, ';' order by x) from ("
                          "select format('%s %s %s', id, taken, value) x from app.measure union all "
                          "select format('%s %s', code, name) from app.region union all "
                          "select format('%s %s', id, name) from app.animal union all "
                          "select format('%s %s %s', id, name, owner) from app.cat union all "
                          "select format('%s %s %s', id, bark, toy) from app.puppy union all "
                          "select format('%s %s', id, name) from app.person) r";
const char* const kPostgresPartitionsRowsAfter = "1 2025-03-01 5;1 Ann;1 Rex;2 2026-02-01 6;2 Tom;2 Tom Jerry;3 Bit;3 yip ball;"
                               "de Germany;us States\n";

// How each table hangs together, as the catalog says.
const char* const kShape =
    "select string_agg(format('%s<%s:%s', c.relname, p.relname, pg_get_expr(c.relpartbound, c.oid)), ';'"
    " order by c.relname, p.relname) from pg_inherits i join pg_class c on c.oid = i.inhrelid"
    " join pg_class p on p.oid = i.inhparent where c.relnamespace = 'app'::regnamespace";

TEST_F(PostgresParts, ScriptAndItsDatabaseAgreeAndUpdateTheOldVersion) {
  Build("master", kPostgresPartitionsMaster);
  Build("target", kPostgresPartitionsOld);
  Build("live", kPostgresPartitionsOld);
  Build("tree", kTree);
  run.WriteFile("master.sql", kPostgresPartitionsMaster);
  run.WriteAliases({Alias("M", "master"), Alias("T", "target"), Alias("L", "live"), Alias("Tree", "tree")});

  // The script against the database psql built from it, from either side.
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:M"}, "same.sql"), "");
  EXPECT_EQ(Compare({"-mdb:M", "-t:master.sql"}, "same-live.sql"), "");
  // pg_dump's script of the tree: partitions attached, their keys and
  // indexes attached to the parent's, the conversion's function bare.
  ASSERT_EQ(Dump("tree", run.Path("dump.sql")).ExitCode, 0);
  EXPECT_EQ(Compare({"-m:dump.sql", "-tdb:Tree"}, "same-dump.sql"), "");
  EXPECT_EQ(Compare({"-mdb:Tree", "-t:dump.sql"}, "same-dump-live.sql"), "");

  // The script against the older database: psql runs the update in one
  // transaction, the rows stay, and a second comparison finds nothing.
  const std::string update = Compare({"-m:master.sql", "-tdb:T"}, "update.sql");
  RunResult r = PsqlOnce("target", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  EXPECT_EQ(Query("target", kPostgresPartitionsRows), kPostgresPartitionsRowsAfter) << update;
  EXPECT_EQ(Query("target", kShape), Query("master", kShape)) << update;
  EXPECT_EQ(Query("target", "select string_agg(extname, ',' order by extname) from pg_extension"),
            "citext,pg_trgm,plpgsql\n");
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:T"}, "again.sql"), "") << update;
  EXPECT_EQ(Compare({"-mdb:M", "-tdb:T"}, "again-live.sql"), "") << update;

  // Live against live, updated in one pass.
  r = run.Sorvane({"-mdb:M", "-tdb:L", "-u"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
  EXPECT_EQ(Query("live", kPostgresPartitionsRows), kPostgresPartitionsRowsAfter);
  EXPECT_EQ(Query("live", kShape), Query("master", kShape));
  EXPECT_EQ(Compare({"-mdb:M", "-tdb:L"}, "again-l.sql"), "");
}

}  // namespace
