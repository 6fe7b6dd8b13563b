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

#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class PostgresServerForms : public testutil::PostgresSorvaneTest {
 protected:
  PostgresServerForms() : PostgresSorvaneTest("sorvane-pgforms", testutil::kPostgresScripts) {}
};

// Written as people write it: short type names, no parentheses, literals
// without casts, EXECUTE PROCEDURE, a time stamp in a zone of its own.
const char* const kMaster = R"(CREATE FUNCTION next_code() RETURNS integer LANGUAGE sql AS 'SELECT 42';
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
const char* const kOld = R"(CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;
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
  Build("master", kMaster);
  run.WriteFile("master.sql", kMaster);
  run.WriteAliases({testutil::PostgresAlias("M", "master", port)});
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:M"}, "same.sql"), "");
  EXPECT_EQ(Compare({"-mdb:M", "-t:master.sql"}, "same-live.sql"), "");
}

TEST_F(PostgresServerForms, ANewDatabaseGetsTheFunctionBeforeTheTablesWhoseDefaultsCallIt) {
  ASSERT_EQ(CreateDb("fresh").ExitCode, 0);
  run.WriteFile("master.sql", kMaster);
  run.WriteAliases({testutil::PostgresAlias("F", "fresh", port)});
  const std::string create = Compare({"-m:master.sql", "-tdb:F"}, "create.sql");
  const RunResult r = PsqlOnce("fresh", "create.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << create;
  EXPECT_EQ(Query("fresh", "INSERT INTO item (id) VALUES (1) RETURNING code"), "42\n");
  EXPECT_EQ(Compare({"-m:master.sql", "-tdb:F"}, "again.sql"), "") << create;
}

TEST_F(PostgresServerForms, AnOldVersionTakesTheUpdateInOneTransactionAndThenEqualsTheScript) {
  Build("target", kOld);
  run.WriteFile("master.sql", kMaster);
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

}  // namespace
