// A PostgreSQL script against the database psql builds from it, through the
// sorvane program on a real PostgreSQL 15 server: checks on numeric
// columns, varchar and time stamp defaults, index expressions, views
// joining two tables, a view with a rule and a trigger come back from the
// server in its own spelling and still compare equal, from either side; a
// table whose default calls a function comes after the function in a new
// database and in an update; and an old version updated by the script psql
// applies in one transaction keeps its rows, its view's rule, and then
// compares equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class PostgresServerForms : public testutil::PostgresScenarioTest {
 protected:
  PostgresServerForms() : PostgresScenarioTest("sorvane-pgforms", testutil::kPostgresScripts) {}
};

// Written as people write it: short type names, no parentheses, literals
// without casts, EXECUTE PROCEDURE, a time stamp in a zone of its own.
const char* const kPostgresServerFormsMaster = R"(CREATE FUNCTION next_code() RETURNS integer LANGUAGE sql AS 'SELECT 42';
CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;
CREATE TABLE product (
  id integer PRIMARY KEY,
  code integer DEFAULT next_code(),
  name varchar(40) DEFAULT 'x',
  price numeric(10,2) CHECK (price > 10),
  qty numeric DEFAULT -1,
  made timestamptz DEFAULT '2006-11-10 00:00:00+01',
  day date DEFAULT '2006-11-10',
  CONSTRAINT product_name_chk CHECK (name <> '' AND price < 1000)
);
CREATE TABLE sale (id integer PRIMARY KEY, product_id integer REFERENCES product, amount numeric);
CREATE TABLE item (id integer, code integer DEFAULT next_code() CHECK (code > 0));
CREATE INDEX sale_amount_idx ON sale ((amount * 2));
CREATE INDEX product_lname ON product (lower(name));
CREATE VIEW product_sales AS
  SELECT p.id, p.name, s.amount FROM product AS p INNER JOIN sale s ON s.product_id = p.id WHERE s.amount > 5;
CREATE VIEW cheap AS SELECT id, name FROM product WHERE price < 20;
CREATE RULE cheap_ins AS ON INSERT TO cheap DO INSTEAD
  INSERT INTO product (id, name, price) VALUES (NEW.id, NEW.name, 15);
CREATE TRIGGER product_touch BEFORE UPDATE ON product FOR EACH ROW EXECUTE PROCEDURE touch();
)";

// Its older version: a shorter name (the views on product go and come
// back with the new type), no code column, no item table, no function for
// the defaults.
const char* const kPostgresServerFormsOld = R"(CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;
CREATE TABLE product (
  id integer PRIMARY KEY,
  name varchar(20) DEFAULT 'x',
  price numeric(10,2) CHECK (price > 10),
  qty numeric DEFAULT -1,
  made timestamptz DEFAULT '2006-11-10 00:00:00+01',
  day date DEFAULT '2006-11-10',
  CONSTRAINT product_name_chk CHECK (name <> '' AND price < 1000)
);
CREATE TABLE sale (id integer PRIMARY KEY, product_id integer REFERENCES product, amount numeric);
CREATE VIEW cheap AS SELECT id, name FROM product WHERE price < 20;
CREATE RULE cheap_ins AS ON INSERT TO cheap DO INSTEAD
  INSERT INTO product (id, name, price) VALUES (NEW.id, NEW.name, 15);
CREATE TRIGGER product_touch BEFORE UPDATE ON product FOR EACH ROW EXECUTE PROCEDURE touch();
INSERT INTO product (id, name, price) VALUES (1, 'bolt', 12);
INSERT INTO sale VALUES (7, 1, 9);
)";

TEST_F(PostgresServerForms, AScriptEqualsItsDatabaseFromEitherSide) {
  Build("master", kPostgresServerFormsMaster);
  run.WriteFile("master.sql", kPostgresServerFormsMaster);
  run.WriteAliases({testutil::PostgresAlias("M", "master", port)});
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:M"}, "same.sql"), "");
  EXPECT_EQ(Compare({"-mdb:M", "-t:master.sql"}, "same-live.sql"), "");
}

TEST_F(PostgresServerForms, ANewDatabaseGetsTheFunctionBeforeTheTablesWhoseDefaultsCallIt) {
  ASSERT_EQ(CreateDb("fresh").ExitCode, 0);
  run.WriteFile("master.sql", kPostgresServerFormsMaster);
  run.WriteAliases({testutil::PostgresAlias("F", "fresh", port)});
  const std::string create = Compare({"-m:master.sql", "-tdb:F"}, "create.sql");
  const RunResult r = PsqlOnce("fresh", "create.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << create;
  EXPECT_EQ(Query("fresh", "INSERT INTO item (id) VALUES (1) RETURNING code"), "42\n");
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:F"}, "again.sql"), "") << create;
}

TEST_F(PostgresServerForms, AnOldVersionTakesTheUpdateInOneTransactionAndThenEqualsTheScript) {
  Build("target", kPostgresServerFormsOld);
  run.WriteFile("master.sql", kPostgresServerFormsMaster);
  run.WriteAliases({testutil::PostgresAlias("T", "target", port)});
  const std::string update = Compare({"-m:master.sql", "-tdb:T"}, "update.sql");
  const RunResult r = PsqlOnce("target", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  // The rows stand, the new column takes its function's value, and the
  // view dropped for the type change has its rule again.
  EXPECT_EQ(Query("target", "SELECT id, code, name, price, qty FROM product"), "1|42|bolt|12.00|-1\n");
  EXPECT_EQ(Query("target", "SELECT id, product_id, amount FROM sale"), "7|1|9\n");
  EXPECT_EQ(Query("target", "SELECT rulename FROM pg_rules WHERE tablename = 'cheap'"), "cheap_ins\n") << update;
  Query("target", "INSERT INTO cheap VALUES (2, 'nut')");
  EXPECT_EQ(Query("target", "SELECT name, price FROM product WHERE id = 2"), "nut|15.00\n");
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:T"}, "again.sql"), "") << update;
}

// The forms the server prints otherwise than a script writes them, class by
// class: each script equals the database psql builds from it, from either
// side, and its older version, updated by the program's script in one psql
// transaction, then equals it too.
const testutil::TScenario kServerFormCases[] = {
    {"lists and ranges in checks",
     "CREATE TABLE t (a int CHECK (a IN (1,2)), b int CHECK (b NOT IN (3, 4)), c int CHECK (c BETWEEN 1 AND 5),\n"
     "  d int CHECK (d = SOME ('{1,2}')), e int CHECK (e NOT BETWEEN -1 AND 1 OR e IN (0)),\n"
     "  g text CHECK (g IN ('x', 'y')), h varchar(5) CHECK (h NOT IN ('z')),\n"
     "  k int CHECK (k + 1 BETWEEN a AND b * 2 AND k IN (7, 8) IS NOT FALSE));\n",
     "CREATE TABLE t (a int CHECK (a IN (1, 3)), b int, c int CHECK (c BETWEEN 1 AND 6), d int, e int, g text,\n"
     "  h varchar(5), k int);\n"},
    {"typed literals in defaults and checks",
     "CREATE TABLE t (d date DEFAULT date '2022-01-01' CHECK (d > date '2000-01-01'),\n"
     "  i interval DEFAULT interval '2 days', s timestamp DEFAULT timestamp '2022-01-01 10:00',\n"
     "  z timestamp with time zone DEFAULT timestamp with time zone '2022-01-01 10:00+02',\n"
     "  x text DEFAULT text 'x', n numeric DEFAULT numeric '1.5');\n",
     "CREATE TABLE t (d date DEFAULT '2021-01-01', i interval, s timestamp, z timestamptz, x text, n numeric);\n"},
    {"indexes in the forms the server prints otherwise",
     "CREATE TABLE t (a int, b int, g text);\n"
     "CREATE INDEX i1 ON t(a) WHERE g = 'x';\n"
     "CREATE INDEX i2 ON t(a) WITH (fillfactor=70);\n"
     "CREATE INDEX i3 ON t(a) INCLUDE (b);\n"
     "CREATE INDEX i4 ON t(g text_ops);\n"
     "CREATE INDEX i5 ON t(a NULLS LAST, b DESC NULLS FIRST);\n"
     "CREATE INDEX i6 ON t(a DESC NULLS LAST, b NULLS FIRST);\n"
     "CREATE INDEX i7 ON t(lower(g) text_ops DESC NULLS FIRST, a ASC) WHERE a IN (1, 2);\n",
     "CREATE TABLE t (a int, b int, g text);\n"
     "CREATE INDEX i1 ON t(a) WHERE g = 'y';\nCREATE INDEX i2 ON t(a) WITH (fillfactor=50);\n"
     "CREATE INDEX i6 ON t(a DESC, b);\n"},
    {"views the server writes out",
     "CREATE TABLE t (a int, b int);\n"
     "CREATE VIEW v1 AS SELECT * FROM t;\n"
     "CREATE VIEW v2 AS SELECT t.*, 1 AS one, a * 2 FROM t;\n"
     "CREATE VIEW vx (x) AS SELECT 2;\n"
     "CREATE VIEW vy (x, y) AS SELECT a, b AS bb FROM t;\n",
     "CREATE TABLE t (a int, b int);\nCREATE VIEW v1 AS SELECT a FROM t;\nCREATE VIEW vx (x) AS SELECT 3;\n"},
    {"type names the server spells otherwise",
     "CREATE TABLE t (a int[][], b decimal(5,2), c float, d float4, e float(3), f float(30), g int2, h int4,\n"
     "  i int8, j bool, k varchar, l varchar(9), m timestamptz, n timestamp(3) without time zone, o float8,\n"
     "  p real, q char, r dec, s timetz, u character varying(4)[], v bit varying(3), w time(2) with time zone);\n",
     "CREATE TABLE t (a text, b numeric(6,2), c real, d double precision, e double precision, f real,\n"
     "  g integer, h smallint, i integer, j boolean, k text, l varchar(8), m timestamp, n timestamp(2),\n"
     "  o real, p double precision, q char(2), r numeric(4), s time, u text[], v bit(3), w time);\n"},
    {"range partition bounds by the key's type",
     "CREATE TABLE pt (k timestamp, v int) PARTITION BY RANGE (k);\n"
     "CREATE TABLE pt1 PARTITION OF pt FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
     "CREATE TABLE pz (k timestamptz) PARTITION BY RANGE (k);\n"
     "CREATE TABLE pz1 PARTITION OF pz FOR VALUES FROM ('2024-01-01') TO ('2025-01-01 00:00+00');\n"
     "CREATE TABLE pd (k date, n numeric) PARTITION BY RANGE (k, n);\n"
     "CREATE TABLE pd1 PARTITION OF pd FOR VALUES FROM ('2024-01-01', 1) TO (MAXVALUE, MAXVALUE);\n",
     "CREATE TABLE pt (k timestamp, v int) PARTITION BY RANGE (k);\n"
     "CREATE TABLE pt1 PARTITION OF pt FOR VALUES FROM ('2023-01-01') TO ('2024-01-01');\n"
     "CREATE TABLE pz (k timestamptz) PARTITION BY RANGE (k);\n"
     "CREATE TABLE pd (k date, n numeric) PARTITION BY RANGE (k, n);\n"},
};

TEST_F(PostgresServerForms, EachServerFormClassEqualsItsScriptAndUpdatesItsOlderVersion) {
  int n = 0;
  for (const testutil::TScenario& c : kServerFormCases) scenarios.Live(c, n++);
}

}  // namespace
