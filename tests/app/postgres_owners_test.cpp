// PostgreSQL owners and rights of objects owned by a role other than the one
// that compares, on a real PostgreSQL 15 server: a routine, a view, a table
// and a sequence owned by sv_keeper, changed by the master so that the
// routines and the view are made anew (a new return type, a new type of a
// column the view reads), keep their owner and rights, whether the master
// names the owner or leaves it to the target, through -u and through psql
// with and without one transaction; a master dumped without privileges
// takes none away and says how many it did not compare; a right taken away
// is counted and named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class PostgresOwners : public testutil::PostgresScenarioTest {
 protected:
  PostgresOwners()
      : PostgresScenarioTest("sorvane-pgowners", testutil::kPostgresScripts, testutil::kPostgresUpdateHead) {}
  void SetUp() override {
    PostgresSorvaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Roles belong to the cluster, which the tests of the program share.
    for (const char* role : {"sv_keeper", "sv_clerk"})
      Query("postgres", std::string("DO $$ BEGIN CREATE ROLE ") + role +
                            "; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
  }

  // The written update of the live target aAlias from aMaster, applied by
  // psql to aDb, in one transaction or statement by statement.
  void ApplyWritten(const std::string& aMaster, const std::string& aAlias, const std::string& aDb, bool aOnce,
                    const std::vector<std::string>& aWritten, const std::vector<std::string>& aNotWritten) {
    const std::string update = scenarios.Compare({aMaster, "-tdb:" + aAlias}, "update.sql");
    for (const std::string& text : aWritten) EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
    for (const std::string& text : aNotWritten)
      EXPECT_EQ(update.find(text), std::string::npos) << text << "\n" << update;
    const RunResult r = aOnce ? PsqlOnce(aDb, "update.sql") : Psql(aDb, run.Path("update.sql"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    scenarios.ExpectNothingBetween({aMaster, "-tdb:" + aAlias}, "again.sql");
  }
};

// The owners and rights of the objects, as the catalog holds them: the
// rights each with its grantor, the owner's own too.
const char* const kPgOwnersAndRights =
    "SELECT string_agg(x, E'\\n' ORDER BY x) FROM ("
    " SELECT 'rel ' || c.relname || ' ' || pg_get_userbyid(c.relowner) || ' ' || coalesce(c.relacl::text, '-') x"
    " FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND c.relname IN"
    " ('ledger', 'ticket', 'totals', 'audit', 'audit_seq')"
    " UNION ALL SELECT 'col ' || a.attname || ' ' || a.attacl::text FROM pg_attribute a"
    " WHERE a.attrelid = 'public.ledger'::regclass AND a.attacl IS NOT NULL"
    " UNION ALL SELECT 'fn ' || p.proname || ' ' || pg_get_userbyid(p.proowner) || ' ' || p.prosecdef || ' ' ||"
    " coalesce(p.proacl::text, '-') FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace) s";

// What each role may do, as the server answers it.
const char* const kPgOwnersMayDo =
    "SELECT has_function_privilege('sv_clerk', 'balance(int)', 'EXECUTE'),"
    " has_function_privilege('public', 'balance(int)', 'EXECUTE'),"
    " has_function_privilege('sv_clerk', 'settle(int)', 'EXECUTE'),"
    " has_table_privilege('sv_clerk', 'totals', 'SELECT'), has_table_privilege('sv_clerk', 'ledger', 'INSERT'),"
    " has_column_privilege('sv_clerk', 'ledger', 'note', 'UPDATE'),"
    " has_sequence_privilege('sv_clerk', 'ticket', 'USAGE'), (SELECT count(*) FROM ledger)";

const std::string kPgOwnersTarget = R"(CREATE TABLE ledger (id int PRIMARY KEY, amount int, note text);
INSERT INTO ledger VALUES (1, 10, 'a'), (2, 20, 'b');
CREATE SEQUENCE ticket AS int;
CREATE VIEW totals AS SELECT id, amount FROM ledger;
CREATE FUNCTION balance(i int) RETURNS int LANGUAGE sql SECURITY DEFINER AS 'select sum(amount)::int from ledger';
CREATE PROCEDURE settle(i int) LANGUAGE sql AS 'select 1';
ALTER TABLE ledger OWNER TO sv_keeper;
ALTER SEQUENCE ticket OWNER TO sv_keeper;
ALTER VIEW totals OWNER TO sv_keeper;
ALTER FUNCTION balance(int) OWNER TO sv_keeper;
ALTER PROCEDURE settle(int) OWNER TO sv_keeper;
)";

const std::string kPgOwnersRights = R"(GRANT SELECT, INSERT ON ledger TO sv_clerk;
GRANT UPDATE (note) ON ledger TO sv_clerk;
GRANT USAGE ON SEQUENCE ticket TO sv_clerk;
GRANT SELECT ON totals TO sv_clerk;
REVOKE EXECUTE ON FUNCTION balance(int) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION balance(int) TO sv_clerk;
REVOKE EXECUTE ON PROCEDURE settle(int) FROM PUBLIC;
GRANT EXECUTE ON PROCEDURE settle(int) TO sv_clerk;
)";

// The master: a new type of the column the view reads, a new return type, a
// parameter of the procedure renamed (which the server takes only from a
// procedure made anew), and a new table with its sequence.
const std::string kPgOwnersMaster = R"(CREATE TABLE ledger (id int PRIMARY KEY, amount bigint, note text);
CREATE SEQUENCE ticket AS bigint;
CREATE VIEW totals AS SELECT id, amount FROM ledger;
CREATE FUNCTION balance(i int) RETURNS bigint LANGUAGE sql SECURITY DEFINER AS 'select sum(amount) from ledger';
CREATE PROCEDURE settle(amount_due int) LANGUAGE sql AS 'select 1';
CREATE SEQUENCE audit_seq;
CREATE TABLE audit (id int DEFAULT nextval('audit_seq'), what text);
)";

const std::string kPgOwnersNamed = R"(ALTER TABLE ledger OWNER TO sv_keeper;
ALTER TABLE ticket OWNER TO sv_keeper;
ALTER TABLE totals OWNER TO sv_keeper;
ALTER FUNCTION balance(int) OWNER TO sv_keeper;
ALTER PROCEDURE settle(int) OWNER TO sv_keeper;
ALTER TABLE audit OWNER TO sv_keeper;
ALTER SEQUENCE audit_seq OWNER TO sv_keeper;
)";

TEST_F(PostgresOwners, AnObjectMadeAgainKeepsItsOwnerAndRights) {
  // The master names the owners, or (as pg_dump -O writes) leaves them to
  // the target: the new table and sequence then belong to the one who runs
  // the update.
  struct TCase {
    const char* Name;
    std::string Master;
    std::vector<std::string> Written;
  };
  const TCase cases[] = {
      {"the master names the owners", kPgOwnersMaster + kPgOwnersNamed + kPgOwnersRights,
       {"ALTER VIEW public.totals OWNER TO sv_keeper", "ALTER FUNCTION public.balance(IN i integer) OWNER TO sv_keeper",
        "ALTER PROCEDURE public.settle(IN amount_due integer) OWNER TO sv_keeper", "ALTER TABLE public.audit OWNER TO sv_keeper",
        "ALTER SEQUENCE public.audit_seq OWNER TO sv_keeper"}},
      {"the target's owners are kept", kPgOwnersMaster + kPgOwnersRights,
       {"ALTER VIEW public.totals OWNER TO sv_keeper", "ALTER FUNCTION public.balance(IN i integer) OWNER TO sv_keeper"}},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ++n;
    const std::string m = "om" + std::to_string(n), u = "ou" + std::to_string(n), a = "oa" + std::to_string(n),
                      b = "ob" + std::to_string(n), l = "ol" + std::to_string(n);
    Build(m, c.Master);
    for (const std::string& t : {u, a, b, l}) Build(t, kPgOwnersTarget + kPgOwnersRights);
    run.WriteFile(m + ".sql", c.Master);
    run.WriteAliases({Alias("M", m), Alias("U", u), Alias("A", a), Alias("B", b), Alias("L", l)});
    // What the master's database holds, the new objects' owners aside.
    const std::string want = Query(m, kPgOwnersAndRights);
    const std::string mayDo = Query(m, kPgOwnersMayDo);
    ASSERT_EQ(mayDo, "t|f|t|t|t|t|t|0\n");
    // No owner is "passed over": the script's are read.
    std::string messages;
    scenarios.Compare({"-m:" + m + ".sql", "-tdb:M"}, "same.sql", &messages);
    EXPECT_EQ(messages.find("OWNER TO"), std::string::npos) << messages;

    const std::vector<std::string> notWritten = {"FROM sv_clerk", "FROM sv_keeper", "OWNER TO postgres"};
    scenarios.CompareAndUpdate({"-m:" + m + ".sql", "-tdb:U"});
    ApplyWritten("-m:" + m + ".sql", "A", a, true, c.Written, notWritten);
    ApplyWritten("-m:" + m + ".sql", "B", b, false, c.Written, notWritten);
    ApplyWritten("-mdb:M", "L", l, true, c.Written, notWritten);
    for (const std::string& db : {u, a, b, l}) {
      SCOPED_TRACE(db);
      const std::string held = Query(db, kPgOwnersAndRights);
      if (n == 1) {
        EXPECT_EQ(held, want);
      } else {
        // The owners the master leaves out are the target's; the new table
        // and sequence are the comparing role's.
        for (const char* line : {"fn balance sv_keeper true {sv_keeper=X/sv_keeper,sv_clerk=X/sv_keeper}",
                                 "fn settle sv_keeper false {sv_keeper=X/sv_keeper,sv_clerk=X/sv_keeper}",
                                 "rel totals sv_keeper {sv_keeper=arwdDxt/sv_keeper,sv_clerk=r/sv_keeper}",
                                 "rel ledger sv_keeper {sv_keeper=arwdDxt/sv_keeper,sv_clerk=ar/sv_keeper}",
                                 "col note {sv_clerk=w/sv_keeper}", "rel audit postgres -"})
          EXPECT_NE(held.find(line), std::string::npos) << line << "\n" << held;
      }
      EXPECT_EQ(Query(db, kPgOwnersMayDo), "t|f|t|t|t|t|t|2\n");
    }
  }
}

}  // namespace

namespace {

// The objects of both sides, rows aside.
const std::string kPgRightsObjects = R"(CREATE TABLE ledger (id int PRIMARY KEY, amount int, note text);
CREATE SEQUENCE ticket;
CREATE VIEW totals AS SELECT id, amount FROM ledger;
CREATE FUNCTION balance(i int) RETURNS int LANGUAGE sql SECURITY DEFINER AS 'select sum(amount)::int from ledger';
)";

const char* const kPgRightsHeld =
    "SELECT has_table_privilege('sv_clerk', 'ledger', 'SELECT'), has_table_privilege('sv_clerk', 'ledger', 'INSERT'),"
    " has_table_privilege('sv_clerk', 'ledger', 'SELECT WITH GRANT OPTION'),"
    " has_column_privilege('sv_clerk', 'ledger', 'note', 'UPDATE'), has_table_privilege('sv_clerk', 'totals', 'SELECT'),"
    " has_sequence_privilege('sv_clerk', 'ticket', 'USAGE'), has_function_privilege('public', 'balance(int)', 'EXECUTE'),"
    " (SELECT count(*) FROM ledger)";

}  // namespace

// A master dumped without privileges (pg_dump -x -O) says nothing of rights:
// the target's table and column grants stay, the view made anew gets its
// own back, and one warning says how many were not compared. A master that
// states rights takes away what it lacks: each REVOKE, a narrowed grant
// option and EXECUTE taken from PUBLIC among them, is named and counted.
TEST_F(PostgresOwners, AMasterSilentOnRightsTakesNoneAwayAndEachRightTakenIsCounted) {
  const std::string targetRights = R"(GRANT SELECT ON ledger TO sv_clerk WITH GRANT OPTION;
GRANT INSERT ON ledger TO sv_clerk;
GRANT UPDATE (note) ON ledger TO sv_clerk;
GRANT SELECT ON totals TO sv_clerk;
GRANT USAGE ON SEQUENCE ticket TO sv_clerk;
)";
  const std::string target = kPgRightsObjects + targetRights + "INSERT INTO ledger VALUES (1, 10, 'a');\n";
  // The column the view reads gets a new type: the view is made anew.
  std::string silent = kPgRightsObjects;
  silent.replace(silent.find("amount int"), 10, "amount bigint");
  const std::string stating = kPgRightsObjects + R"(GRANT SELECT ON ledger TO sv_clerk;
GRANT UPDATE (note) ON ledger TO sv_clerk;
GRANT SELECT ON totals TO sv_clerk;
REVOKE EXECUTE ON FUNCTION balance(int) FROM PUBLIC;
)";
  for (const char* db : {"rs1", "rs2", "rt1", "rt2"}) Build(db, target);
  run.WriteFile("silent.sql", silent);
  run.WriteFile("stating.sql", stating);
  run.WriteAliases({Alias("S1", "rs1"), Alias("S2", "rs2"), Alias("T1", "rt1"), Alias("T2", "rt2")});

  std::string messages;
  std::string update = scenarios.Compare({"-m:silent.sql", "-tdb:S1"}, "update.sql", &messages);
  EXPECT_EQ(update.find("REVOKE"), std::string::npos) << update;
  EXPECT_NE(update.find("GRANT SELECT ON TABLE public.totals TO sv_clerk"), std::string::npos) << update;
  EXPECT_EQ(testutil::Occurrences(messages, "Warning: The master holds no GRANT or REVOKE: 5 rights of the target "
                                            "not compared, kept as they are"),
            1)
      << messages;
  EXPECT_EQ(messages.find("take rights away"), std::string::npos) << messages;
  EXPECT_EQ(PsqlOnce("rs1", "update.sql").ExitCode, 0) << update;
  scenarios.CompareAndUpdate({"-m:silent.sql", "-tdb:S2"});
  for (const char* db : {"rs1", "rs2"}) EXPECT_EQ(Query(db, kPgRightsHeld), "t|t|t|t|t|t|t|1\n") << db;

  update = scenarios.Compare({"-m:stating.sql", "-tdb:T1"}, "update.sql", &messages);
  for (const char* taken : {"Rights are taken away: REVOKE SELECT ON TABLE public.ledger FROM sv_clerk",
                            "Rights are taken away: REVOKE INSERT ON TABLE public.ledger FROM sv_clerk",
                            "Rights are taken away: REVOKE USAGE ON SEQUENCE public.ticket FROM sv_clerk",
                            "Rights are taken away: REVOKE ALL ON FUNCTION public.balance(integer) FROM PUBLIC",
                            "The update script holds 4 statements that take rights away (see the warnings)."})
    EXPECT_EQ(testutil::Occurrences(messages, taken), 1) << taken << "\n" << messages << update;
  EXPECT_EQ(PsqlOnce("rt1", "update.sql").ExitCode, 0) << update;
  scenarios.CompareAndUpdate({"-m:stating.sql", "-tdb:T2"});
  for (const char* db : {"rt1", "rt2"}) EXPECT_EQ(Query(db, kPgRightsHeld), "t|f|f|t|t|f|f|1\n") << db;
}

// A domain whose base type changes and an enum type that loses a label are
// made anew: each gets the owner it had.
TEST_F(PostgresOwners, ADomainAndATypeMadeAgainKeepTheirOwner) {
  const std::string target = R"(CREATE DOMAIN code AS varchar(5);
CREATE TYPE mood AS ENUM ('sad', 'ok', 'happy');
ALTER DOMAIN code OWNER TO sv_keeper;
ALTER TYPE mood OWNER TO sv_keeper;
)";
  const std::string master = R"(CREATE DOMAIN code AS integer;
CREATE TYPE mood AS ENUM ('sad', 'happy');
)";
  Build("dt", target);
  Build("du", target);
  run.WriteFile("master.sql", master);
  run.WriteAliases({Alias("T", "dt"), Alias("U", "du")});
  const char* const owners =
      "SELECT string_agg(typname || ' ' || pg_get_userbyid(typowner), ', ' ORDER BY typname) FROM pg_type"
      " WHERE typname IN ('code', 'mood')";
  ApplyWritten("-m:master.sql", "T", "dt", true,
               {"ALTER DOMAIN public.code OWNER TO sv_keeper", "ALTER TYPE public.mood OWNER TO sv_keeper"}, {});
  scenarios.CompareAndUpdate({"-m:master.sql", "-tdb:U"});
  for (const char* db : {"dt", "du"}) EXPECT_EQ(Query(db, owners), "code sv_keeper, mood sv_keeper\n") << db;
}
