// What a PostgreSQL update may do to the rows a target holds, said before it
// runs: a type change that keeps fewer digits (of seconds or after the
// point) is counted among the statements that destroy data; a column added
// NOT NULL without a default, SET NOT NULL and a new key or check on a table
// the target has are named as statements that may fail where the table
// holds rows. Each case's warnings and closing lines are exact; against a
// real PostgreSQL 15 server the older version is updated by psql in one
// transaction (from the script and from the live master) and by -u, the
// VICTIM table's rows stay, and a second comparison finds nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

const std::string kVictim = "CREATE TABLE victim (id int PRIMARY KEY, note text);\n";
const std::string kVictimRows = "INSERT INTO victim VALUES (1, 'kept'), (2, 'kept too');\n";
const std::string kVictimQuery = "select id, note from victim order by id";
const std::string kVictimWant = "1|kept\n2|kept too\n";

class PostgresUpdateSafety : public testutil::PostgresScenarioTest {
 protected:
  PostgresUpdateSafety()
      : PostgresScenarioTest("sorvane-pgsafety", testutil::kPostgresScripts + "[Compare]\nRepeatCompareUpdate=0\n",
                             testutil::kPostgresUpdateHead) {}

  // Database aDb built from aTarget and updated from the script aMaster by
  // the program itself (-u): the run succeeds, the VICTIM table keeps its
  // rows and a second comparison finds nothing.
  void UpdateByProgram(const std::string& aDb, const std::string& aMaster, const std::string& aTarget) {
    Build(aDb, aTarget);
    run.WriteAliases({Alias("U", aDb)});
    run.WriteFile(aDb + "-master.sql", aMaster);
    const RunResult r = run.Sorvane({"-m:" + aDb + "-master.sql", "-tdb:U", "-u"});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("< Script executed successfully! >"), std::string::npos) << r.Err;
    // The server's notices (a COMMIT or BEGIN of the script's own) are not
    // the program's output.
    EXPECT_EQ(r.Err.find("transaction in progress"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("WARNING:"), std::string::npos) << r.Err;
    EXPECT_EQ(Query(aDb, kVictimQuery), kVictimWant);
    scenarios.ExpectNothingBetween({"-m:" + aDb + "-master.sql", "-tdb:U"}, aDb + "-again.sql");
  }
  // Database aDb built from the scenario's target and updated by psql in
  // one transaction from the live master of database aMaster (built by
  // Live): the rows stay and a second comparison finds nothing.
  void UpdateFromLiveMaster(testutil::TScenario c, const std::string& aMaster, const std::string& aDb) {
    Build(aDb, c.Target);
    run.WriteAliases({Alias("M", aMaster), Alias("L", aDb)});
    c.Update.reset();
    c.Written.clear();
    scenarios.UpdateTarget(c, "-mdb:M", "L", aDb);
  }
};

// The lines of a run's messages that start with aStart, in their order.
std::vector<std::string> LinesStarting(const std::string& aMessages, const std::string& aStart) {
  std::vector<std::string> lines;
  std::istringstream in(aMessages);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(aStart)) lines.push_back(line);
  }
  return lines;
}

struct TWarnedCase {
  testutil::TScenario Scenario;
  std::vector<std::string> Warnings;  // every "Warning: " line, in order
  std::vector<std::string> Closing;   // the lines that count the statements
};

TEST_F(PostgresUpdateSafety, WhatCutsValuesOrMayFailOnRowsIsNamedAndTheUpdateApplies) {
  const TWarnedCase cases[] = {
      {{.Name = "fewer fractional digits of seconds and fewer decimals",
        .Master = kVictim + "CREATE TABLE t (id int, a timestamp(0), b time(3), c timestamptz(0), d numeric(10,2),\n"
                            "  e timestamp(6), f timestamp);\n",
        .Target = kVictim + kVictimRows +
                  "CREATE TABLE t (id int, a timestamp(6), b time, c timestamptz(3), d numeric(10,4),\n"
                  "  e timestamp, f timestamp(3));\n"
                  "INSERT INTO t VALUES (1, '2026-01-01 10:00:00.123456', '10:00:00.5', '2026-01-01 10:00:00.25',\n"
                  "  1.2345, '2026-01-01', '2026-01-01');\n",
        .Update = "ALTER TABLE public.t ALTER COLUMN a TYPE timestamp(0);\r\n\r\n"
                  "ALTER TABLE public.t ALTER COLUMN b TYPE time(3);\r\n\r\n"
                  "ALTER TABLE public.t ALTER COLUMN c TYPE timestamp(0) with time zone;\r\n\r\n"
                  "ALTER TABLE public.t ALTER COLUMN d TYPE numeric(10,2);\r\n\r\n"
                  "ALTER TABLE public.t ALTER COLUMN e TYPE timestamp(6);\r\n\r\n"
                  "ALTER TABLE public.t ALTER COLUMN f TYPE timestamp;\r\n\r\n",
        .Rows = kVictimQuery,
        .Want = kVictimWant},
       {"Warning: Column public.t.a changes from timestamp(6) to timestamp(0): values may be cut or lost",
        "Warning: Column public.t.b changes from time to time(3): values may be cut or lost",
        "Warning: Column public.t.c changes from timestamp(3) with time zone to timestamp(0) with time zone: "
        "values may be cut or lost",
        "Warning: Column public.t.d changes from numeric(10,4) to numeric(10,2): values may be cut or lost"},
       {"The update script holds 4 statements that destroy data (see the warnings)."}},
      {{.Name = "a column added NOT NULL without a default, SET NOT NULL, a new key and checks",
        .Master = kVictim +
                  "CREATE TABLE t (id int NOT NULL, b int, c int NOT NULL DEFAULT 0,\n"
                  "  CONSTRAINT t_pkey PRIMARY KEY (id),\n"
                  "  CONSTRAINT t_b UNIQUE (b), CONSTRAINT t_pos CHECK (b > 0));\n"
                  "CREATE TABLE e (id int, n int NOT NULL);\n"
                  "CREATE TABLE fresh (id int NOT NULL, CONSTRAINT fresh_pos CHECK (id > 0), UNIQUE (id));\n",
        .Target = kVictim + kVictimRows + "CREATE TABLE t (id int, b int);\nINSERT INTO t VALUES (1, 5), (2, 6);\n"
                                          "CREATE TABLE e (id int);\n",
        .Written = {"ALTER TABLE public.e ADD n integer not null;",
                    "ALTER TABLE public.t ALTER COLUMN id SET NOT NULL;",
                    "ALTER TABLE public.t ADD c integer not null default 0;"},
        .Rows = kVictimQuery + "",
        .Want = kVictimWant},
       {"Warning: Column public.e.n is added NOT NULL without a default: may fail where the table holds rows",
        "Warning: Column public.t.id is set NOT NULL: may fail where the table holds rows",
        "Warning: Primary key of public.t is added: may fail where the table holds rows",
        "Warning: Unique key t_b of public.t is added: may fail where the table holds rows",
        "Warning: Check t_pos of public.t is added: may fail where the table holds rows"},
       {"The update script holds 5 statements that may fail where the table holds rows (see the warnings).",
        "The update script holds 0 statements that destroy data."}},
      {{.Name = "a domain's new NOT NULL and check",
        .Master = kVictim + "CREATE DOMAIN public.d AS int NOT NULL CHECK (VALUE > 0);\n"
                            "CREATE TABLE dt (x public.d);\n",
        .Target = kVictim + kVictimRows +
                  "CREATE DOMAIN public.d AS int;\nCREATE TABLE dt (x public.d);\nINSERT INTO dt VALUES (5);\n",
        .Update = "ALTER DOMAIN public.d SET NOT NULL;\r\n\r\nALTER DOMAIN public.d ADD CHECK(VALUE > 0);\r\n\r\n",
        .Rows = kVictimQuery,
        .Want = kVictimWant},
       {"Warning: Domain public.d is set NOT NULL: may fail where the table holds rows",
        "Warning: Check d_check of domain public.d is added: may fail where the table holds rows"},
       {"The update script holds 2 statements that may fail where the table holds rows (see the warnings).",
        "The update script holds 0 statements that destroy data."}},
  };
  int n = 0;
  for (const TWarnedCase& c : cases) {
    SCOPED_TRACE(c.Scenario.Name);
    std::string messages;
    scenarios.Update(c.Scenario.Master, c.Scenario.Target, &messages);
    EXPECT_EQ(LinesStarting(messages, "Warning: "), c.Warnings) << messages;
    EXPECT_EQ(LinesStarting(messages, "The update script holds "), c.Closing) << messages;
    scenarios.Live(c.Scenario, ++n);
    UpdateFromLiveMaster(c.Scenario, "m" + std::to_string(n), "l" + std::to_string(n));
    // The same older version updated by the program itself.
    UpdateByProgram("u" + std::to_string(n), c.Scenario.Master, c.Scenario.Target);
  }
}

// A routine that a domain's check or default, a stored generated column, a
// column's default or a table's check calls is made before what calls it:
// the server checks the call as it makes the caller.
TEST_F(PostgresUpdateSafety, RoutinesAreMadeBeforeTheDomainsAndColumnsThatCallThem) {
  const std::string functions =
      "CREATE FUNCTION public.is_email(t text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT t LIKE '%@%' $$;\n"
      "CREATE FUNCTION public.twice(i int) RETURNS int LANGUAGE sql IMMUTABLE AS 'SELECT i * 2';\n"
      "CREATE FUNCTION public.start_no() RETURNS int LANGUAGE sql AS 'SELECT 7';\n"
      "CREATE FUNCTION public.ok(i int) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT i > 0';\n"
      "CREATE FUNCTION public.no_mail() RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT 'a@b' $$;\n";
  const testutil::TScenario cases[] = {
      {.Name = "a new domain and a new table",
       .Master = kVictim + functions +
                 "CREATE DOMAIN public.email AS text DEFAULT public.no_mail() CHECK (public.is_email(VALUE));\n"
                 "CREATE TABLE public.u (id int, mail public.email, d int GENERATED ALWAYS AS (twice(id)) STORED,\n"
                 "  n int DEFAULT public.start_no(), m int CHECK (public.ok(m) OR m IS NULL),\n"
                 "  CONSTRAINT u_ok CHECK (public.ok(id) AND id < 1000));\n",
       .Target = kVictim + kVictimRows,
       .Rows = kVictimQuery,
       .Want = kVictimWant},
      {.Name = "a domain and a table of the target",
       .Master = kVictim + functions +
                 "CREATE DOMAIN public.email AS text DEFAULT public.no_mail() CHECK (public.is_email(VALUE));\n"
                 "CREATE TABLE public.u (id int, mail public.email, d int GENERATED ALWAYS AS (twice(id)) STORED,\n"
                 "  n int DEFAULT public.start_no(), CONSTRAINT u_ok CHECK (public.ok(id) AND id < 1000));\n",
       .Target = kVictim + kVictimRows + "CREATE DOMAIN public.email AS text;\n"
                                         "CREATE TABLE public.u (id int, mail public.email);\n"
                                         "INSERT INTO public.u VALUES (1, 'x@y');\n",
       .Rows = kVictimQuery + "",
       .Want = kVictimWant},
  };
  int n = 10;
  for (const testutil::TScenario& c : cases) {
    SCOPED_TRACE(c.Name);
    scenarios.Live(c, ++n);
    UpdateFromLiveMaster(c, "m" + std::to_string(n), "l" + std::to_string(n));
    UpdateByProgram("u" + std::to_string(n), c.Master, c.Target);
  }
}

// A partition's columns are its parent's: a column the master adds to the
// parent comes to the partitions with it and is never altered on one of
// them alone.
TEST_F(PostgresUpdateSafety, APartitionsColumnsComeWithItsParent) {
  const testutil::TScenario c{
      .Name = "a column added to a partitioned table",
      .Master = kVictim +
                "CREATE TABLE public.m (id int, taken date, extra text) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                "CREATE TABLE public.m_2025 PARTITION OF public.m FOR VALUES FROM ('2025-01-01') TO ('2026-01-01');\n",
      .Target = kVictim + kVictimRows +
                "CREATE TABLE public.m (id int, taken date) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                "INSERT INTO public.m VALUES (1, '2024-05-05');\n",
      .NotWritten = {"m_2024"},
      .Rows = "select id, taken from public.m union all select id, null from victim order by 1, 2",
      .Want = "1|2024-05-05\n1|\n2|\n"};
  // As pg_dump writes them: the partitions' columns listed, attached after.
  const testutil::TScenario dumped{
      .Name = "pg_dump's form, partitions of partitions",
      .Master = kVictim +
                "CREATE SCHEMA s;\n"
                "CREATE TABLE s.m (id integer, taken date, extra text) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE s.m_2024 (id integer, taken date, extra text) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE s.m_2024_h1 (id integer, taken date, extra text);\n"
                "ALTER TABLE ONLY s.m ATTACH PARTITION s.m_2024 FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                "ALTER TABLE ONLY s.m_2024 ATTACH PARTITION s.m_2024_h1 FOR VALUES FROM ('2024-01-01') TO "
                "('2024-07-01');\n",
      .Target = kVictim + kVictimRows +
                "CREATE SCHEMA s;\n"
                "CREATE TABLE s.m (id integer, taken date) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE s.m_2024 (id integer, taken date) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE s.m_2024_h1 (id integer, taken date);\n"
                "ALTER TABLE ONLY s.m ATTACH PARTITION s.m_2024 FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                "ALTER TABLE ONLY s.m_2024 ATTACH PARTITION s.m_2024_h1 FOR VALUES FROM ('2024-01-01') TO "
                "('2024-07-01');\n"
                "INSERT INTO s.m VALUES (1, '2024-05-05');\n",
      .NotWritten = {"m_2024"},
      .Rows = "select id, taken from s.m union all select id, null from victim order by 1, 2",
      .Want = "1|2024-05-05\n1|\n2|\n"};
  // A partition does not take its parent's identity: only the parent is
  // given it, and the partitions, new or old, stay as the server makes them.
  const testutil::TScenario identity{
      .Name = "an identity added to a partitioned table",
      .Master = kVictim +
                "CREATE TABLE public.m (id int GENERATED BY DEFAULT AS IDENTITY, taken date)\n"
                "  PARTITION BY RANGE (taken);\n"
                "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                "CREATE TABLE public.m_2025 PARTITION OF public.m FOR VALUES FROM ('2025-01-01') TO ('2026-01-01');\n",
      .Target = kVictim + kVictimRows +
                "CREATE TABLE public.m (id int, taken date) PARTITION BY RANGE (taken);\n"
                "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                "INSERT INTO public.m VALUES (1, '2024-05-05');\n",
      .NotWritten = {"public.m_2024 ALTER COLUMN id ADD GENERATED"},
      .Rows = "select id, taken from public.m union all select id, null from victim order by 1, 2",
      .Want = "1|2024-05-05\n1|\n2|\n"};
  int n = 20;
  for (const testutil::TScenario& k : {c, dumped, identity}) {
    SCOPED_TRACE(k.Name);
    scenarios.Scripts(k);
    scenarios.Live(k, ++n);
    UpdateFromLiveMaster(k, "m" + std::to_string(n), "l" + std::to_string(n));
    UpdateByProgram("u" + std::to_string(n), k.Master, k.Target);
  }
}

// A label added to an enum type and used in the same update: the labels
// are added first and committed apart (the server lets a label be used once
// its transaction has committed), and psql -1 and -u run the rest after.
TEST_F(PostgresUpdateSafety, NewEnumLabelsAreCommittedBeforeTheUpdateUsesThem) {
  const std::string master = kVictim +
                             "CREATE SCHEMA s;\nCREATE TYPE s.status AS ENUM ('new', 'paid', 'refunded', 'void');\n"
                             "CREATE TABLE s.o (id int, st s.status DEFAULT 'new');\n"
                             "CREATE VIEW s.refunds AS SELECT id FROM s.o WHERE st = 'refunded'::s.status;\n"
                             "CREATE TABLE s.p (id int, st s.status DEFAULT 'void');\n";
  const std::string target = kVictim + kVictimRows +
                             "CREATE SCHEMA s;\nCREATE TYPE s.status AS ENUM ('new', 'paid');\n"
                             "CREATE TABLE s.o (id int, st s.status DEFAULT 'new');\n"
                             "INSERT INTO s.o VALUES (1, 'paid');\n";
  const testutil::TScenario c{
      .Name = "labels added and used",
      .Master = master,
      .Target = target,
      .Update = "ALTER TYPE s.status ADD VALUE 'refunded' AFTER 'paid';\r\n\r\n"
                "ALTER TYPE s.status ADD VALUE 'void' AFTER 'refunded';\r\n\r\n"
                "/* The new enum labels are committed here, before the rest of the update uses them */\r\n"
                "COMMIT;\r\n\r\nBEGIN;\r\n\r\n"
                "/* Create Table... */\r\nSET SEARCH_PATH=s;\r\n\r\n"
                "CREATE TABLE s.p(id integer,\r\nst s.status default 'void');\r\n\r\n\r\n\r\n"
                "/* Create Views... */\r\n"
                "/* Create view: refunds (ViwData.CreateDependDef) */\r\n"
                "CREATE VIEW s.refunds(\r\nid)\r\n AS \r\n"
                "SELECT id FROM s.o WHERE st = 'refunded'::s.status\r\n;\r\n\r\n\r\n"
                "/* Create Views... */\r\n\r\n"
                "/* The update begun after the new enum labels is committed */\r\n"
                "COMMIT;\r\n\r\n",
      .Rows = "select id, st::text from s.o union all select id, note from victim order by 1, 2",
      .Want = "1|kept\n1|paid\n2|kept too\n"};
  scenarios.Scripts(c);
  scenarios.Live(c, 1);
  UpdateFromLiveMaster(c, "m1", "l1");
  UpdateByProgram("u1", master, target);
  EXPECT_EQ(Query("u1", c.Rows), c.Want);
  EXPECT_EQ(Query("u1", "select enum_range(null::s.status)"), "{new,paid,refunded,void}\n");

  // psql -f without -1, as most people run a script: the script ends the
  // transaction it begins, so nothing after the labels is rolled back as
  // psql exits.
  Build("p1", target);
  run.WriteAliases({Alias("P", "p1")});
  run.WriteFile("p1-master.sql", master);
  const std::string update = Compare({"-m:p1-master.sql", "-tdb:P"}, "p1-update.sql");
  const RunResult plain = Psql("p1", run.Path("p1-update.sql"));
  EXPECT_EQ(plain.ExitCode, 0) << plain.Out << plain.Err << update;
  EXPECT_EQ(Query("p1", c.Rows), c.Want);
  EXPECT_EQ(Query("p1", "select count(*) from pg_views where viewname = 'refunds'"), "1\n") << update;
  scenarios.ExpectNothingBetween({"-m:p1-master.sql", "-tdb:P"}, "p1-again.sql");
}

// A materialized view is passed over, and the server refuses a new type of
// a column it reads: that change is left out and named, and the rest of
// the update applies, the materialized view, its index and a view over it
// untouched.
TEST_F(PostgresUpdateSafety, ATypeChangeUnderAMaterializedViewIsLeftOutAndNamed) {
  const std::string shared = "CREATE MATERIALIZED VIEW public.mv AS SELECT id, name FROM public.products;\n"
                             "CREATE INDEX mv_name ON public.mv (name);\n"
                             "CREATE VIEW public.v AS SELECT name FROM public.mv;\n";
  const std::string master =
      kVictim + "CREATE TABLE public.products (id int, name text, price numeric(10,2));\n" + shared;
  Build("target", kVictim + kVictimRows + "CREATE TABLE public.products (id int, name varchar(20));\n"
                                          "INSERT INTO public.products VALUES (1, 'tea');\n" + shared);
  run.WriteFile("master.sql", master);
  run.WriteAliases({Alias("T", "target")});
  const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(LinesStarting(r.Err, "Warning: "),
            (std::vector<std::string>{"Warning: Not compared: CREATE MATERIALIZED VIEW public.mv passed over",
                                      "Warning: Not compared: CREATE MATERIALIZED VIEW public.mv passed over "
                                      "(master.sql, line 3)",
                                      "Warning: Column public.products.name is read by the materialized view "
                                      "public.mv: its new type text is left out"}))
      << r.Err;
  const std::string update = run.Read("update.sql");
  EXPECT_EQ(update, testutil::kPostgresUpdateHead + "ALTER TABLE public.products ADD price numeric(10,2);\r\n\r\n");
  const RunResult applied = PsqlOnce("target", "update.sql");
  EXPECT_EQ(applied.ExitCode, 0) << applied.Err << update;
  EXPECT_EQ(Query("target", kVictimQuery), kVictimWant);
  EXPECT_EQ(Query("target", "select name from public.v"), "tea\n");
  EXPECT_EQ(Query("target", "select indexname from pg_indexes where tablename = 'mv'"), "mv_name\n");
  // The program's own run applies the same.
  Build("byprogram", kVictim + kVictimRows + "CREATE TABLE public.products (id int, name varchar(20));\n"
                                             "INSERT INTO public.products VALUES (1, 'tea');\n" + shared);
  run.WriteAliases({Alias("U", "byprogram")});
  const RunResult u = run.Sorvane({"-m:master.sql", "-tdb:U", "-u"});
  EXPECT_EQ(u.ExitCode, qor::ceCompared) << u.Err;
  EXPECT_NE(u.Err.find("< Script executed successfully! >"), std::string::npos) << u.Err;
  EXPECT_EQ(Query("byprogram", kVictimQuery), kVictimWant);
  EXPECT_EQ(Query("byprogram", "select name from public.v"), "tea\n");
}

// A new view over a materialized view the target lacks cannot be made (the
// materialized view is passed over): it is left out and named, from the
// script and from the live master, and the rest of the update applies.
TEST_F(PostgresUpdateSafety, ANewViewOverAMissingMaterializedViewIsLeftOutAndNamed) {
  const std::string master = kVictim +
                             "CREATE TABLE public.products (id int, name text);\n"
                             "CREATE SCHEMA rep;\n"
                             "CREATE MATERIALIZED VIEW rep.\"Totals\" AS SELECT count(*) AS n FROM public.products;\n"
                             "CREATE VIEW rep.w AS SELECT n FROM rep.\"Totals\";\n"
                             "CREATE VIEW public.plain AS SELECT id FROM public.products;\n";
  const std::string target = kVictim + kVictimRows + "CREATE TABLE public.products (id int, name text);\n"
                                                     "CREATE SCHEMA rep;\n";
  Build("master", master);
  run.WriteFile("master.sql", master);
  const std::string warning =
      "Warning: View rep.w reads the materialized view rep.Totals, which the comparison passes over and the target "
      "lacks: it is left out";
  int n = 0;
  for (const std::string& side : {std::string("-m:master.sql"), std::string("-mdb:M")}) {
    SCOPED_TRACE(side);
    const std::string db = "t" + std::to_string(++n);
    Build(db, target);
    run.WriteAliases({Alias("M", "master"), Alias("T", db)});
    const RunResult r = run.Sorvane({side, "-tdb:T", "-r:update.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_NE(r.Err.find(warning), std::string::npos) << r.Err;
    const std::string update = run.Read("update.sql");
    EXPECT_EQ(update.find("rep.w"), std::string::npos) << update;
    EXPECT_NE(update.find("CREATE VIEW public.plain"), std::string::npos) << update;
    const RunResult applied = PsqlOnce(db, "update.sql");
    EXPECT_EQ(applied.ExitCode, 0) << applied.Err << update;
    EXPECT_EQ(Query(db, kVictimQuery), kVictimWant);
  }
}

// Where the rows break what the update adds, the server refuses it and psql
// leaves the target as it was: the warning said so beforehand.
TEST_F(PostgresUpdateSafety, RowsThatBreakANewCheckStopTheUpdateAndKeepTheTarget) {
  const std::string master = kVictim + "CREATE TABLE t (id int, b int NOT NULL, CONSTRAINT t_pos CHECK (b > 0));\n";
  Build("target",
        kVictim + kVictimRows + "CREATE TABLE t (id int, b int);\nINSERT INTO t VALUES (1, -5), (2, NULL);\n");
  run.WriteFile("master.sql", master);
  run.WriteAliases({Alias("T", "target")});
  const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  EXPECT_NE(r.Err.find("Warning: Check t_pos of public.t is added: may fail where the table holds rows"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("Warning: Column public.t.b is set NOT NULL: may fail where the table holds rows"),
            std::string::npos)
      << r.Err;
  const RunResult applied = PsqlOnce("target", "update.sql");
  EXPECT_NE(applied.ExitCode, 0) << run.Read("update.sql");
  EXPECT_EQ(Query("target", kVictimQuery), kVictimWant);
  EXPECT_EQ(Query("target", "select id, b from t order by id"), "1|-5\n2|\n");
}

}  // namespace
