// The update script against a real PostgreSQL 15 server: a database built by
// psql from a hand-written target script, updated with the script sorvane
// wrote from a pg_dump master, and dumped again by pg_dump, must leave no
// difference to the master; changes that other objects depend on apply in
// order and keep the data; and a Firebird master script converts into a
// PostgreSQL update script that the server runs.
#include <gtest/gtest.h>

#include "BuildPaths.h"
#include "ExecutorRun.h"
#include "postgres_harness.h"
#include "access/qorPGSQLExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorUtils.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kPostgresRoundtripData = std::string(SORVANE_TEST_DATA) + "/";

class Postgres : public testutil::PostgresHarness {
 protected:
  Postgres() : PostgresHarness(testutil::SorvaneBin()) {}
  // The update script through our own executor, as the program runs it.
  RunResult ExecutorRun(const std::string& aDb, const std::string& aFile) {
    qor::TQORConnection conn;
    testutil::ConfigureZEOS(conn, qor::TDatabaseType::dbPostgreSQL, port, aDb, "postgres");
    qor::TPGSQLExec exec;
    return testutil::RunThroughExecutor(exec, conn, dir + "/" + aFile);
  }
  void ExpectUpdateMatchesTheMaster(bool aThroughExecutor);
};

// The text between the first line that begins with aStart and the next
// blank line.
std::string Block(const std::string& aText, const std::string& aStart) {
  const std::size_t from = aText.find("\n" + aStart);
  if (from == std::string::npos) return {};
  const std::size_t to = aText.find("\n\n", from + 1);
  return aText.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

}  // namespace

TEST_F(Postgres, ScriptComparedWithItselfGivesNoChange) {
  const std::string master = kPostgresRoundtripData + "pg/pg_dump_schema.sql";
  const RunResult r = Sorvane({master, master, "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/same.sql"), "") << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
}

void Postgres::ExpectUpdateMatchesTheMaster(bool aThroughExecutor) {
  const std::string master = kPostgresRoundtripData + "pg/pg_dump_schema.sql", target = kPostgresRoundtripData + "pg/target_v1.sql";
  // The master's own database, dumped as the server writes it today.
  ASSERT_EQ(CreateDb("m").ExitCode, 0);
  RunResult r = Psql("m", master);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_EQ(Dump("m", "master-dump.sql").ExitCode, 0);

  ASSERT_EQ(CreateDb("t").ExitCode, 0);
  r = Psql("t", target);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  r = Sorvane({master, target, "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  ASSERT_FALSE(update.empty()) << r.Err;
  r = aThroughExecutor ? ExecutorRun("t", "update.sql") : Psql("t", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;

  ASSERT_EQ(Dump("t", "target-dump.sql").ExitCode, 0);
  const std::string want = ReadFile(dir + "/master-dump.sql"), got = ReadFile(dir + "/target-dump.sql");
  // Tables, columns, keys, indexes and views read back exactly as the
  // master's database writes them.
  for (const char* start :
       {"CREATE TABLE public.customers ", "CREATE TABLE public.products ", "CREATE TABLE sales.orders ",
        "CREATE TABLE sales.order_lines ", "CREATE TABLE public.measurements ", "CREATE TABLE public.measurements_2024 ",
        "ALTER TABLE public.products ALTER COLUMN id ADD GENERATED", "ALTER TABLE sales.orders ALTER COLUMN id ADD",
        "ALTER TABLE ONLY public.measurements ATTACH PARTITION", "CREATE VIEW public.active_customers ",
        "CREATE VIEW sales.order_totals ", "CREATE INDEX customers_lower_email_idx ", "CREATE INDEX customers_name_idx ",
        "CREATE INDEX customers_tags_idx ", "CREATE UNIQUE INDEX products_title_idx ", "CREATE INDEX order_lines_brin ",
        "CREATE INDEX orders_customer_idx ", "ALTER TABLE ONLY public.customers\n    ADD CONSTRAINT customers_email_key",
        "ALTER TABLE ONLY sales.order_lines\n    ADD CONSTRAINT order_lines_pk",
        "ALTER TABLE ONLY sales.order_lines\n    ADD CONSTRAINT order_lines_order_fk",
        "ALTER TABLE ONLY sales.order_lines\n    ADD CONSTRAINT order_lines_product_id_fkey",
        "ALTER TABLE ONLY sales.orders\n    ADD CONSTRAINT orders_customer_id_fkey",
        "ALTER TABLE ONLY sales.orders\n    ADD CONSTRAINT orders_pkey",
        // Types, domains, triggers, rules and sequences that the target lacked.
        "CREATE TYPE public.address ", "CREATE TYPE public.priority ", "CREATE DOMAIN public.email_address ",
        "CREATE SEQUENCE public.ticket_seq", "ALTER SEQUENCE public.ticket_seq OWNED BY",
        "ALTER TABLE ONLY public.tickets ALTER COLUMN id SET DEFAULT", "CREATE TRIGGER tickets_log ",
        "CREATE RULE tickets_keep_high AS"}) {
    SCOPED_TRACE(start);
    ASSERT_NE(Block(want, start), "");
    EXPECT_EQ(Block(got, start), Block(want, start)) << update;
  }
  // The new routines and table are there; their bodies and the table's
  // now() default are written in forms of their own (compared below).
  for (const char* start : {"CREATE FUNCTION public.customer_count() ", "CREATE FUNCTION public.ticket_label(",
                            "CREATE FUNCTION public.log_ticket() ", "CREATE FUNCTION public.open_tickets(",
                            "CREATE FUNCTION public.ticket_summary(", "CREATE PROCEDURE public.close_ticket(",
                            "CREATE TABLE public.tickets "})
    EXPECT_NE(Block(got, start), "") << start;
  EXPECT_EQ(got.find("obsolete"), std::string::npos);
  EXPECT_EQ(got.find("phone"), std::string::npos);

  // And sorvane, reading the dump, finds nothing left to do.
  r = Sorvane({master, "target-dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "") << got;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}

TEST_F(Postgres, UpdatedTargetMatchesTheMaster) { ExpectUpdateMatchesTheMaster(false); }

TEST_F(Postgres, UpdateAppliedThroughOurExecutorMatchesTheMaster) { ExpectUpdateMatchesTheMaster(true); }

// The target's enum has its labels reordered and one added while a column
// with a default and an array column hold its values and a view reads it;
// a column that a view selects changes its type; functions change their
// parameter types, names and result types while other functions (SQL ones,
// checked when made) call them; and a dropped column is read by PL/pgSQL
// routines of every result shape, which are emptied before the drop. The
// update applies, the rows keep their values, and a second comparison finds
// nothing.
TEST_F(Postgres, DependentChangesApplyInOrder) {
  WriteFile("target.sql",
            "CREATE TYPE public.state AS ENUM ('new', 'open', 'closed');\n"
            "CREATE TABLE public.jobs (id integer NOT NULL PRIMARY KEY,\n"
            "  state public.state DEFAULT 'new'::public.state NOT NULL, cost integer, legacy text,\n"
            "  history public.state[]);\n"
            "INSERT INTO public.jobs VALUES (1, 'open', 10, 'x', '{new,open}'), (2, 'closed', 20, NULL, NULL);\n"
            "CREATE VIEW public.job_costs AS SELECT id, cost FROM public.jobs;\n"
            "CREATE VIEW public.open_jobs AS SELECT id FROM public.jobs WHERE state = 'open'::public.state;\n"
            "CREATE FUNCTION public.price(a integer) RETURNS integer LANGUAGE sql AS $$ SELECT a * 2 $$;\n"
            "CREATE FUNCTION public.price_of(x integer) RETURNS integer LANGUAGE sql AS $$ SELECT x + 1 $$;\n"
            "CREATE FUNCTION public.total() RETURNS bigint LANGUAGE sql AS\n"
            "  $$ SELECT sum(public.price(cost)) FROM public.jobs $$;\n"
            "CREATE FUNCTION public.describe(j integer) RETURNS text LANGUAGE plpgsql AS\n"
            "  $$ BEGIN RETURN public.price(j)::text || public.price_of(j)::text; END $$;\n"
            "CREATE FUNCTION public.legacy_count() RETURNS bigint LANGUAGE plpgsql AS\n"
            "  $$ BEGIN RETURN (SELECT count(legacy) FROM public.jobs); END $$;\n"
            "CREATE FUNCTION public.legacy_rows() RETURNS SETOF text LANGUAGE plpgsql AS\n"
            "  $$ BEGIN RETURN QUERY SELECT legacy FROM public.jobs; END $$;\n"
            "CREATE FUNCTION public.legacy_pair(j integer, OUT a text, OUT b text) LANGUAGE plpgsql AS\n"
            "  $$ BEGIN SELECT legacy, legacy INTO a, b FROM public.jobs WHERE id = j; END $$;\n"
            "CREATE PROCEDURE public.legacy_clear() LANGUAGE plpgsql AS\n"
            "  $$ BEGIN UPDATE public.jobs SET legacy = NULL; END $$;\n"
            "CREATE FUNCTION public.legacy_void() RETURNS void LANGUAGE plpgsql AS\n"
            "  $$ BEGIN UPDATE public.jobs SET legacy = NULL; END $$;\n"
            "CREATE FUNCTION public.legacy_sql(j integer) RETURNS text LANGUAGE sql AS\n"
            "  $$ SELECT legacy FROM public.jobs WHERE id = j $$;\n");
  WriteFile("master.sql",
            "CREATE TYPE public.state AS ENUM ('closed', 'open', 'new', 'parked');\n"
            "CREATE TABLE public.jobs (id integer NOT NULL PRIMARY KEY,\n"
            "  state public.state DEFAULT 'new'::public.state NOT NULL, cost numeric(10,2),\n"
            "  history public.state[]);\n"
            "CREATE VIEW public.job_costs AS SELECT id, cost FROM public.jobs;\n"
            "CREATE VIEW public.open_jobs AS SELECT id FROM public.jobs WHERE state = 'open'::public.state;\n"
            "CREATE FUNCTION public.price(a numeric, rate numeric DEFAULT 2) RETURNS numeric LANGUAGE sql AS\n"
            "  $$ SELECT a * rate $$;\n"
            "CREATE FUNCTION public.price_of(amount integer) RETURNS numeric LANGUAGE sql AS $$ SELECT amount + 1.5 $$;\n"
            "CREATE FUNCTION public.total() RETURNS numeric LANGUAGE sql AS\n"
            "  $$ SELECT sum(public.price(cost)) FROM public.jobs $$;\n"
            "CREATE FUNCTION public.describe(j integer) RETURNS text LANGUAGE plpgsql AS\n"
            "  $$ BEGIN RETURN public.price(j, 3)::text || public.price_of(j)::text; END $$;\n"
            "CREATE FUNCTION public.legacy_count() RETURNS bigint LANGUAGE plpgsql AS\n"
            "  $$ BEGIN RETURN (SELECT count(*) FROM public.jobs); END $$;\n"
            "CREATE FUNCTION public.legacy_rows() RETURNS SETOF text LANGUAGE plpgsql AS\n"
            "  $$ BEGIN RETURN QUERY SELECT state::text FROM public.jobs; END $$;\n"
            "CREATE FUNCTION public.legacy_pair(j integer, OUT a text, OUT b text) LANGUAGE plpgsql AS\n"
            "  $$ BEGIN SELECT state, state INTO a, b FROM public.jobs WHERE id = j; END $$;\n"
            "CREATE PROCEDURE public.legacy_clear() LANGUAGE plpgsql AS\n"
            "  $$ BEGIN UPDATE public.jobs SET cost = NULL; END $$;\n"
            "CREATE FUNCTION public.legacy_void() RETURNS void LANGUAGE plpgsql AS\n"
            "  $$ BEGIN UPDATE public.jobs SET cost = NULL; END $$;\n"
            "CREATE FUNCTION public.legacy_sql(j integer) RETURNS text LANGUAGE sql AS\n"
            "  $$ SELECT state::text FROM public.jobs WHERE id = j $$;\n");
  ASSERT_EQ(CreateDb("m").ExitCode, 0);
  RunResult r = Psql("m", "master.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_EQ(Dump("m", "master-dump.sql").ExitCode, 0);
  ASSERT_EQ(CreateDb("t").ExitCode, 0);
  r = Psql("t", "target.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  r = Sorvane({"master-dump.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  // The emptied routines get bodies PL/pgSQL takes for their result shape.
  for (const char* text : {"AS $$ BEGIN END $$\r\nLANGUAGE 'plpgsql'", "AS $$ BEGIN RETURN; END $$",
                           "AS $$ BEGIN RETURN NULL; END $$", "USING state::text::public.state"})
    EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
  r = Psql("t", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;

  WriteFile("rows.sql", "SELECT id, state, cost, history FROM public.jobs ORDER BY id;\n");
  r = Psql("t", "rows.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("1 | open   | 10.00 | {new,open}"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("2 | closed | 20.00 | "), std::string::npos) << r.Out;

  ASSERT_EQ(Dump("t", "target-dump.sql").ExitCode, 0);
  r = Sorvane({"master-dump.sql", "target-dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "") << update;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}

// Dropping what the target has beyond the master: routines are emptied and
// dropped, an owned sequence and a rule go with their table.
TEST_F(Postgres, TargetWithMoreObjectsIsReducedToTheMaster) {
  // The master is the older shop database as the server writes it.
  ASSERT_EQ(CreateDb("m").ExitCode, 0);
  RunResult r = Psql("m", kPostgresRoundtripData + "pg/target_v1.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_EQ(Dump("m", "master.sql").ExitCode, 0);
  // The aggregate is no object sorvane keeps: the target's goes first.
  std::string target = ReadFile(kPostgresRoundtripData + "pg/pg_dump_schema.sql");
  const std::size_t aggregate = target.find("CREATE AGGREGATE public.sum_sq");
  ASSERT_NE(aggregate, std::string::npos);
  target.erase(aggregate, target.find("OWNER TO postgres;", aggregate) + 18 - aggregate);
  WriteFile("target.sql", target);
  ASSERT_EQ(CreateDb("t").ExitCode, 0);
  r = Psql("t", "target.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = Sorvane({"master.sql", "target.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  r = Psql("t", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  ASSERT_EQ(Dump("t", "target-dump.sql").ExitCode, 0);
  r = Sorvane({"master.sql", "target-dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "") << update;
}

// Escape strings keep their values: against the same values written as
// plain literals nothing differs, and what is written back says the same
// values as plain literals under the setting the script begins with.
TEST_F(Postgres, EscapeStringsOfAScriptKeepTheirValues) {
  WriteFile("master.sql",
            "CREATE TABLE public.t (a text DEFAULT E'it\\'s C:\\\\dir', b varchar(9) DEFAULT E'x\\ty');\n"
            "COMMENT ON TABLE public.t IS E'\\'; DROP TABLE public.t; --\\\\';\n");
  WriteFile("plain.sql",
            "CREATE TABLE public.t (a text DEFAULT 'it''s C:\\dir', b varchar(9) DEFAULT 'x\ty'::character varying);\n"
            "COMMENT ON TABLE public.t IS '''; DROP TABLE public.t; --\\';\n");
  WriteFile("bare.sql", "CREATE TABLE public.t (a text, b varchar(9));\n");
  RunResult r = Sorvane({"master.sql", "plain.sql", "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/same.sql"), "") << r.Err;
  r = Sorvane({"master.sql", "bare.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  EXPECT_EQ(update,
            "SET standard_conforming_strings = on;\r\n\r\n"
            "COMMENT ON TABLE public.t IS '''; DROP TABLE public.t; --\\';\r\n\r\n"
            "ALTER TABLE public.t ALTER COLUMN a SET DEFAULT 'it''s C:\\dir';\r\n\r\n"
            "ALTER TABLE public.t ALTER COLUMN b SET DEFAULT 'x\ty';\r\n\r\n");
  // Run by psql, the script gives the master's values.
  ASSERT_EQ(CreateDb("t").ExitCode, 0);
  ASSERT_EQ(Psql("t", "bare.sql").ExitCode, 0);
  r = Psql("t", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  ASSERT_EQ(Dump("t", "dump.sql").ExitCode, 0);
  r = Sorvane({"master.sql", "dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "") << ReadFile(dir + "/dump.sql");
}

TEST_F(Postgres, FirebirdMasterConvertsIntoAPostgreSQLUpdate) {
  WriteFile("master.sql",
            "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(80) NOT NULL, EMAIL VARCHAR(120),\n"
            "  CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP, CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID));\n"
            "CREATE TABLE ORDERS (ID BIGINT NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER NOT NULL,\n"
            "  TOTAL NUMERIC(15,2) DEFAULT 0, NOTE BLOB SUB_TYPE TEXT);\n"
            "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID);\n"
            "CREATE INDEX IX_ORDERS_TOTAL ON ORDERS (TOTAL);\n");
  WriteFile("target.sql",
            "CREATE TABLE public.customers (id integer NOT NULL, name varchar(40));\n"
            "ALTER TABLE ONLY public.customers ADD CONSTRAINT pk_customers PRIMARY KEY (id);\n");
  ASSERT_EQ(CreateDb("t").ExitCode, 0);
  RunResult r = Psql("t", "target.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  r = Sorvane({"master.sql", "target.sql", "update.sql"}, 0);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  for (const char* text : {"CREATE TABLE public.orders", "ALTER TABLE public.customers ADD email varchar(120)",
                           "FOREIGN KEY (customer_id) REFERENCES public.customers (id)"})
    EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
  r = Psql("t", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err << update;
  ASSERT_EQ(Dump("t", "dump.sql").ExitCode, 0);
  const std::string dump = ReadFile(dir + "/dump.sql");
  EXPECT_NE(dump.find("name character varying(80) NOT NULL"), std::string::npos) << update << dump;
  EXPECT_NE(dump.find("CREATE INDEX ix_orders_total ON public.orders USING btree (total)"), std::string::npos)
      << update << dump;
}

// The whole-database script of a model read from a pg_dump script builds,
// with psql in one transaction, a database whose dump equals the script: a
// sequence comes before the table whose default calls it, and its OWNED BY
// after the tables.
TEST_F(Postgres, WholeDatabaseScriptBuildsTheMaster) {
  const std::string master = kPostgresRoundtripData + "pg/pg_dump_schema.sql";
  qor::TDBStructure structure;
  qor::TPGScriptExtract extract;
  std::vector<std::string> errors;
  extract.SetOnErrorMessage([&](qor::TObject*, const std::string& m) { errors.push_back(m); });
  extract.SetDBStructure(&structure);
  extract.SetScriptFileName(master);
  ASSERT_TRUE(extract.ExtractDatabase());
  ASSERT_TRUE(errors.empty()) << errors.front();
  qor::TObjs& model = *structure.Metadata();
  model.ExtractMetadata();
  const std::string script = qor::JoinLines(model.MetaData) + "\r\n";
  const std::size_t sequence = script.find("CREATE SEQUENCE public.invoice_no");
  ASSERT_NE(sequence, std::string::npos) << script;
  EXPECT_LT(sequence, script.find("nextval('public.invoice_no'::regclass)")) << script;
  WriteFile("whole.sql", script);
  ASSERT_EQ(CreateDb("whole").ExitCode, 0);
  std::vector<std::string> args = Connection("whole");
  args.insert(args.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-1", "-f", "whole.sql"});
  RunResult r = testutil::RunProgram("psql", args, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;
  ASSERT_EQ(Dump("whole", "whole-dump.sql").ExitCode, 0);
  r = Sorvane({master, "whole-dump.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "") << ReadFile(dir + "/whole-dump.sql");
}

// An MS SQL Server master converts into a PostgreSQL script the server
// runs: its dbo schema is public, another schema is made, and its types and
// defaults are PostgreSQL's (a moment a timestamp, a GUID a uuid, a bit a
// boolean whose default is true, VARCHAR(MAX) a text). The master compared
// with the dump of the updated database finds nothing.
TEST_F(Postgres, MSSQLMasterConvertsIntoAPostgreSQLUpdate) {
  WriteFile("master.sql",
            "CREATE SCHEMA sales\nGO\n"
            "CREATE TABLE dbo.Customers (Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY,\n"
            "  Name nvarchar(80) NOT NULL, Notes varchar(max), Active bit NOT NULL DEFAULT ((1)),\n"
            "  Created datetime NOT NULL DEFAULT (getdate()), Token uniqueidentifier DEFAULT (newid()),\n"
            "  Seen datetime2(3), Photo varbinary(max), Born smalldatetime)\nGO\n"
            "CREATE TABLE sales.Orders (Id bigint NOT NULL PRIMARY KEY, CustomerId int NOT NULL,\n"
            "  Total money, Paid bit DEFAULT 0)\nGO\n"
            "ALTER TABLE sales.Orders ADD CONSTRAINT FK_Orders_Customers FOREIGN KEY (CustomerId)\n"
            "  REFERENCES dbo.Customers (Id)\nGO\n"
            "CREATE INDEX IX_Orders_Total ON sales.Orders (Total)\nGO\n");
  WriteFile("target.sql", "CREATE TABLE public.customers (id integer NOT NULL PRIMARY KEY);\n");
  ASSERT_EQ(CreateDb("conv").ExitCode, 0);
  RunResult r = Psql("conv", "target.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = Sorvane({"master.sql", "target.sql", "update.sql"}, 4);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  for (const char* text : {"CREATE SCHEMA sales", "CREATE TABLE sales.orders", "active boolean not null default true",
                           "token uuid", "created timestamp", "notes text"})
    EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
  std::vector<std::string> args = Connection("conv");
  args.insert(args.end(), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-1", "-f", "update.sql"});
  r = testutil::RunProgram("psql", args, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(Dump("conv", "dump.sql").ExitCode, 0);
  r = Sorvane({"master.sql", "dump.sql", "again.sql"}, 4);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), "") << update << ReadFile(dir + "/dump.sql");
}
