// MariaDB definers and rights of objects made anew, on a real MariaDB 10.11
// server: a view, a procedure and a function that a master script changes
// keep their DEFINER, SQL SECURITY and the grants on them, a column's grant
// stays through its new type, and a master that holds no GRANT takes no
// right of the target away; through -u and through the mariadb client
// reading the written script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::RunResult;

class MariaDBRights : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBRights() : MariaDBScenarioTest("sorvane-myrights") {}
};

const char* const kMyRightsUsers =
    "CREATE USER IF NOT EXISTS sv_low@'%'; CREATE USER IF NOT EXISTS sv_clerk@'%';"
    "GRANT SELECT, EXECUTE ON *.* TO sv_low@'%'";

const std::string kMyRightsTarget = R"(CREATE TABLE ledger (id INT NOT NULL PRIMARY KEY, amount INT, note VARCHAR(20)) ENGINE=InnoDB;
INSERT INTO ledger VALUES (1, 10, 'a'), (2, 20, 'b');
CREATE DEFINER=sv_low@'%' SQL SECURITY DEFINER VIEW totals AS SELECT id, amount FROM ledger;
CREATE DEFINER=sv_low@'%' PROCEDURE settle(i INT) SQL SECURITY INVOKER SELECT i;
CREATE DEFINER=sv_low@'%' FUNCTION balance() RETURNS INT SQL SECURITY DEFINER RETURN (SELECT SUM(amount) FROM ledger);
GRANT SELECT ON totals TO sv_clerk@'%';
GRANT SELECT, INSERT ON ledger TO sv_clerk@'%';
GRANT UPDATE (note) ON ledger TO sv_clerk@'%';
GRANT EXECUTE ON PROCEDURE settle TO sv_clerk@'%';
GRANT EXECUTE ON FUNCTION balance TO sv_clerk@'%';
)";

// A new type of the column the view reads, a new select list, a new body
// and a new return type; no GRANT at all.
const std::string kMyRightsMaster = R"(CREATE TABLE ledger (id INT NOT NULL PRIMARY KEY, amount BIGINT, note VARCHAR(40)) ENGINE=InnoDB;
CREATE DEFINER=sv_low@'%' SQL SECURITY DEFINER VIEW totals AS SELECT id, amount, note FROM ledger;
CREATE DEFINER=sv_low@'%' PROCEDURE settle(i INT) SQL SECURITY INVOKER SELECT i + 1;
CREATE DEFINER=sv_low@'%' FUNCTION balance() RETURNS BIGINT SQL SECURITY DEFINER RETURN (SELECT SUM(amount) FROM ledger);
)";

// Definers, security and every right on the database's objects.
const char* const kMyDefinersAndRights =
    "SELECT concat('view ', TABLE_NAME, ' ', DEFINER, ' ', SECURITY_TYPE) FROM information_schema.VIEWS"
    " WHERE TABLE_SCHEMA = DATABASE()"
    " UNION ALL SELECT concat(ROUTINE_TYPE, ' ', ROUTINE_NAME, ' ', DEFINER, ' ', SECURITY_TYPE, ' ',"
    " coalesce(DTD_IDENTIFIER, '-'))"
    " FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()"
    " UNION ALL SELECT concat('table ', TABLE_NAME, ' ', GRANTEE, ' ', PRIVILEGE_TYPE)"
    " FROM information_schema.TABLE_PRIVILEGES WHERE TABLE_SCHEMA = DATABASE()"
    " UNION ALL SELECT concat('column ', TABLE_NAME, '.', COLUMN_NAME, ' ', GRANTEE, ' ', PRIVILEGE_TYPE)"
    " FROM information_schema.COLUMN_PRIVILEGES WHERE TABLE_SCHEMA = DATABASE()"
    " UNION ALL SELECT concat('routine ', Routine_name, ' ', User, '@', Host, ' ', Proc_priv)"
    " FROM mysql.procs_priv WHERE Db = DATABASE() ORDER BY 1";

const std::string kMyRightsWant = R"(FUNCTION balance sv_low@% DEFINER bigint(20)
PROCEDURE settle sv_low@% INVOKER -
column ledger.note 'sv_clerk'@'%' UPDATE
routine balance sv_clerk@% Execute
routine settle sv_clerk@% Execute
table ledger 'sv_clerk'@'%' INSERT
table ledger 'sv_clerk'@'%' SELECT
table totals 'sv_clerk'@'%' SELECT
view totals sv_low@% DEFINER
)";

TEST_F(MariaDBRights, ObjectsMadeAgainKeepTheirDefinersAndAMasterWithoutGrantsTakesNoRightAway) {
  const RunResult r = server->Sql(run.dir, kMyRightsUsers);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  run.WriteFile("master.sql", kMyRightsMaster);
  const std::string updated = Build("updated", kMyRightsTarget), applied = Build("applied", kMyRightsTarget);
  WriteAliases({updated, applied});
  EXPECT_EQ(Query(applied, kMyDefinersAndRights),
            "FUNCTION balance sv_low@% DEFINER int(11)\n" + kMyRightsWant.substr(kMyRightsWant.find('\n') + 1));

  scenarios.CompareAndUpdate({"-m:master.sql", "-tdb:" + updated});
  std::string messages;
  const std::string update = scenarios.Compare({"-m:master.sql", "-tdb:" + applied}, "update.sql", &messages);
  for (const char* text : {"REVOKE", "DROP USER", "takes rights away", "take rights away"}) {
    EXPECT_EQ(update.find(text), std::string::npos) << text << "\n" << update;
    EXPECT_EQ(messages.find(text), std::string::npos) << text << "\n" << messages;
  }
  const RunResult applying = server->Run(run.dir, applied, run.dir + "/update.sql");
  EXPECT_EQ(applying.ExitCode, 0) << applying.Out << applying.Err << update;
  for (const std::string& db : {updated, applied}) {
    SCOPED_TRACE(db);
    EXPECT_EQ(Query(db, kMyDefinersAndRights), kMyRightsWant) << update;
    EXPECT_EQ(Query(db, "SELECT id, amount, note FROM ledger ORDER BY id"), "1\t10\ta\n2\t20\tb\n");
    scenarios.ExpectNothingBetween({"-m:master.sql", "-tdb:" + db}, "again.sql");
  }
}

}  // namespace
