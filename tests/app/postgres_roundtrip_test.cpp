// The update script against a real PostgreSQL 15 server: a database built by
// psql from a hand-written target script, updated with the script sorvane
// wrote from a pg_dump master, and dumped again by pg_dump, must leave no
// difference to the master; and a Firebird master script converts into a
// PostgreSQL update script that the server runs.
#include <gtest/gtest.h>

#include "ExecutorRun.h"
#include "postgres_harness.h"
#include "qorPGSQLExec.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kData = std::string(SORVANE_TEST_DATA) + "/";

class Postgres : public testutil::PostgresHarness {
 protected:
  Postgres() : PostgresHarness(SORVANE_BIN) {}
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
  const std::string master = kData + "pg/pg_dump_schema.sql";
  const RunResult r = Sorvane({master, master, "same.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/same.sql"), "") << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
}

void Postgres::ExpectUpdateMatchesTheMaster(bool aThroughExecutor) {
  const std::string master = kData + "pg/pg_dump_schema.sql", target = kData + "pg/target_v1.sql";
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
        "ALTER TABLE ONLY sales.orders\n    ADD CONSTRAINT orders_pkey"}) {
    SCOPED_TRACE(start);
    ASSERT_NE(Block(want, start), "");
    EXPECT_EQ(Block(got, start), Block(want, start)) << update;
  }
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
