// PostgreSQL grants on tables, views, sequences, columns and routines, read from
// scripts and from live databases alike: a script compares equal with the
// database psql built from it, from either side; a view made again for its
// new query gets its grants again, a grant the master lacks is revoked and
// one it adds is given. Each update applies with psql in one transaction,
// the privileges are the master's, and a second comparison finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class PostgresGrants : public testutil::PostgresScenarioTest {
 protected:
  PostgresGrants()
      : PostgresScenarioTest("sorvane-pggrants", testutil::kPostgresScripts + "[Compare]\nRepeatCompareUpdate=0\n") {}
  void SetUp() override {
    PostgresSorvaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Roles belong to the cluster, which the tests of the program share.
    for (const char* role : {"sv_reader", "sv_writer"})
      Query("postgres", std::string("DO $$ BEGIN CREATE ROLE ") + role +
                            "; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
  }
};

const std::string kObjects =
    "CREATE TABLE item (id int PRIMARY KEY, name text, price numeric);\n"
    "CREATE SEQUENCE item_seq;\n"
    "CREATE FUNCTION total(x integer) RETURNS integer LANGUAGE sql AS 'SELECT x';\n";

const std::string kPostgresGrantsMaster = kObjects +
                            "CREATE VIEW cheap AS SELECT id, name FROM item WHERE price < 10;\n"
                            "GRANT SELECT ON cheap TO sv_reader;\n"
                            "GRANT SELECT, INSERT ON TABLE item TO sv_writer WITH GRANT OPTION;\n"
                            "GRANT ALL PRIVILEGES ON item TO sv_reader;\n"
                            "REVOKE TRUNCATE, TRIGGER ON item FROM sv_reader;\n"
                            "GRANT USAGE ON SEQUENCE item_seq TO sv_writer;\n"
                            "GRANT UPDATE (name, price) ON item TO sv_writer;\n"
                            "REVOKE EXECUTE ON FUNCTION total(integer) FROM PUBLIC;\n"
                            "GRANT EXECUTE ON FUNCTION public.total(x integer) TO sv_reader;\n";

const std::string kTarget = kObjects +
                            "CREATE VIEW cheap AS SELECT id, name FROM item WHERE price < 20;\n"
                            "GRANT SELECT ON cheap TO sv_reader;\n"
                            "GRANT ALL ON item TO sv_reader;\n"
                            "GRANT SELECT ON item_seq TO sv_reader;\n"
                            "INSERT INTO item VALUES (1, 'pen', 2);\n";

// The privileges of both roles on the objects, as the server reports them.
const char* const kPrivileges =
    "SELECT string_agg(r || ' ' || o || ' ' || p, ', ' ORDER BY r, o, p) FROM"
    " (VALUES ('sv_reader'), ('sv_writer')) AS rr(r),"
    " (VALUES ('item'), ('cheap')) AS oo(o),"
    " (VALUES ('SELECT'), ('INSERT'), ('UPDATE'), ('DELETE'), ('TRUNCATE'), ('SELECT WITH GRANT OPTION'),"
    "  ('INSERT WITH GRANT OPTION')) AS pp(p)"
    " WHERE has_table_privilege(r, o, p)";

TEST_F(PostgresGrants, AScriptAndItsDatabaseAgree) {
  Build("gm", kPostgresGrantsMaster);
  run.WriteFile("master.sql", kPostgresGrantsMaster);
  run.WriteAliases({Alias("M", "gm")});
  scenarios.ExpectNothingBetween({"-m:master.sql", "-tdb:M"}, "same.sql");
  scenarios.ExpectNothingBetween({"-mdb:M", "-t:master.sql"}, "same-live.sql");
}

// Rights given again after a REVOKE took them all, and the default EXECUTE
// of PUBLIC given back and taken again, end as the server ends them.
TEST_F(PostgresGrants, RightsGivenAgainAfterARevokeTookThemAll) {
  const std::string script = kObjects +
                             "CREATE VIEW cheap AS SELECT id, name FROM item;\n"
                             "GRANT SELECT, DELETE ON cheap TO sv_writer;\n"
                             "REVOKE ALL ON cheap FROM sv_writer;\n"
                             "GRANT SELECT ON cheap TO sv_writer;\n"
                             "GRANT ALL ON item TO sv_reader;\n"
                             "REVOKE ALL ON item FROM sv_reader;\n"
                             "GRANT ALL ON item TO sv_reader;\n"
                             "REVOKE INSERT ON item FROM sv_reader;\n"
                             "REVOKE EXECUTE ON FUNCTION total(integer) FROM PUBLIC;\n"
                             "GRANT EXECUTE ON FUNCTION total(integer) TO PUBLIC;\n"
                             "REVOKE ALL ON FUNCTION total(integer) FROM PUBLIC;\n";
  Build("ga", script);
  run.WriteFile("master.sql", script);
  run.WriteAliases({Alias("M", "ga")});
  scenarios.ExpectNothingBetween({"-m:master.sql", "-tdb:M"}, "same.sql");
  scenarios.ExpectNothingBetween({"-mdb:M", "-t:master.sql"}, "same-live.sql");
}

TEST_F(PostgresGrants, AViewMadeAgainKeepsItsGrantsAndChangedGrantsApplyWithPsql) {
  Build("gsrc", kPostgresGrantsMaster);
  Build("gt1", kTarget);
  Build("gt2", kTarget);
  run.WriteFile("master.sql", kPostgresGrantsMaster);
  run.WriteAliases({Alias("M", "gsrc"), Alias("A", "gt1"), Alias("B", "gt2")});
  // The update applies with psql, the privileges are the master's, and a
  // second comparison finds nothing.
  const testutil::TScenario grants{.Name = "the grants updated",
                                   .Written = {"GRANT SELECT ON TABLE public.cheap TO sv_reader"},
                                   .Rows = kPrivileges,
                                   .Want = Query("gsrc", kPrivileges)};
  for (const auto& [master, db, alias] : {std::tuple{"-m:master.sql", "gt1", "A"}, {"-mdb:M", "gt2", "B"}}) {
    SCOPED_TRACE(master);
    ASSERT_TRUE(scenarios.UpdateTarget(grants, master, alias, db));
    EXPECT_EQ(Query(db, "SELECT has_function_privilege('sv_reader', 'total(integer)', 'EXECUTE'),"
                        " has_sequence_privilege('sv_writer', 'item_seq', 'USAGE'),"
                        " has_sequence_privilege('sv_reader', 'item_seq', 'SELECT'),"
                        " has_column_privilege('sv_writer', 'item', 'price', 'UPDATE')"),
              "t|t|f|t\n");
    EXPECT_EQ(Query(db, "SELECT id, name FROM item"), "1|pen\n");
  }
}

}  // namespace
