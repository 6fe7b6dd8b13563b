// Firebird views whose columns come from their query: through "*", "T.*",
// derived tables and common table expressions (WITH [RECURSIVE]). isql -x
// writes every view with its column list; a script that lists none, or the
// same names, is no difference, and the view and its triggers are left as
// they are.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "SorvaneRun.h"

using testutil::RunResult;

namespace {

const std::string kViewNoDifference = "Comparing: No differences encountered...";

const char* const kTables =
    "CREATE TABLE T (A INTEGER, B VARCHAR(10));\n"
    "CREATE TABLE U (ID INTEGER, C INTEGER);\n";

class FirebirdViewColumns : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdViewColumns() : FirebirdSorvaneTest("sorvane-fbviews") {}
};

struct ViewCase {
  const char* name;
  const char* script;  // after kTables, without a column list
  const char* listed;  // the same view as isql -x writes it
};

const ViewCase kViewCases[] = {
    {"star", "CREATE VIEW V AS SELECT * FROM T;\n", "CREATE VIEW V (A, B) AS SELECT * FROM T;\n"},
    {"qualified star and a column",
     "CREATE VIEW V AS SELECT X.*, Y.C FROM T X JOIN U Y ON Y.ID = X.A;\n",
     "CREATE VIEW V (A, B, C) AS SELECT X.*, Y.C FROM T X JOIN U Y ON Y.ID = X.A;\n"},
    {"star over a join", "CREATE VIEW V AS SELECT * FROM T, U;\n",
     "CREATE VIEW V (A, B, ID, C) AS SELECT * FROM T, U;\n"},
    {"a derived table", "CREATE VIEW V AS SELECT * FROM (SELECT A AS N, B FROM T) D;\n",
     "CREATE VIEW V (N, B) AS SELECT * FROM (SELECT A AS N, B FROM T) D;\n"},
    {"a common table expression",
     "CREATE VIEW V AS WITH W AS (SELECT A, B FROM T) SELECT W.* FROM W;\n",
     "CREATE VIEW V (A, B) AS WITH W AS (SELECT A, B FROM T) SELECT W.* FROM W;\n"},
    {"a recursive one with its own column names",
     "CREATE VIEW V AS WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL\n"
     "  SELECT N + 1 FROM R WHERE N < 5) SELECT * FROM R;\n",
     "CREATE VIEW V (N) AS WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL\n"
     "  SELECT N + 1 FROM R WHERE N < 5) SELECT * FROM R;\n"},
    {"a recursive one named by its first part",
     "CREATE VIEW V AS WITH RECURSIVE R AS (SELECT 1 AS N FROM RDB$DATABASE UNION ALL\n"
     "  SELECT N + 1 FROM R WHERE N < 5) SELECT N FROM R;\n",
     "CREATE VIEW V (N) AS WITH RECURSIVE R AS (SELECT 1 AS N FROM RDB$DATABASE UNION ALL\n"
     "  SELECT N + 1 FROM R WHERE N < 5) SELECT N FROM R;\n"},
};

}  // namespace

TEST_F(FirebirdViewColumns, ColumnsTakenFromTheQueryEqualTheListedOnes) {
  for (const ViewCase& c : kViewCases) {
    for (const bool scriptIsMaster : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (scriptIsMaster ? ", script as master" : ", listed as master"));
      const std::string script = std::string(kTables) + c.script, listed = std::string(kTables) + c.listed;
      EXPECT_EQ(scriptIsMaster ? Update(script, listed) : Update(listed, script), testutil::kNoUpdate);
    }
  }
  // Other names in the list are a change.
  const std::string update = Update(std::string(kTables) + "CREATE VIEW V AS SELECT * FROM T;\n",
                                    std::string(kTables) + "CREATE VIEW V (P, Q) AS SELECT * FROM T;\n");
  EXPECT_NE(update.find("DROP VIEW V"), std::string::npos) << update;
  EXPECT_NE(update.find("CREATE VIEW V(\r\nA,\r\nB)"), std::string::npos) << update;
}

// The script with views over "*" and WITH RECURSIVE, and a trigger of a
// view, against the database isql builds from it: neither its own DDL
// (isql -x) nor the live database differs.
TEST_F(FirebirdViewColumns, ScriptAgainstItsDatabaseAndItsExtract) {
  const std::string schema = std::string(kTables) +
                             "CREATE VIEW V_ALL AS SELECT * FROM T;\n"
                             "CREATE VIEW V_JOIN AS SELECT X.*, Y.C FROM T X JOIN U Y ON Y.ID = X.A;\n"
                             "CREATE VIEW V_SEQ AS WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL\n"
                             "  SELECT N + 1 FROM R WHERE N < 5) SELECT * FROM R;\n"
                             "CREATE VIEW V_CTE AS WITH W AS (SELECT A, B FROM T) SELECT W.* FROM W;\n"
                             "SET TERM ^ ;\n"
                             "CREATE TRIGGER V_ALL_BI FOR V_ALL ACTIVE BEFORE INSERT POSITION 0 AS\n"
                             "BEGIN INSERT INTO T (A, B) VALUES (NEW.A, NEW.B); END ^\n"
                             "SET TERM ; ^\n";
  run.WriteFile("schema.sql", schema);
  const std::string db = run.Path("views.fdb");
  run.WriteFile("build.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET ISO8859_1;\n" +
                                 schema + "COMMIT;\n");
  RunResult r = Isql({"-q", "-bail", "-i", "build.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // isql lists each view's columns.
  const std::string extracted = run.Read("extracted.sql");
  ASSERT_NE(extracted.find("CREATE VIEW V_SEQ (N)"), std::string::npos) << extracted;
  for (const auto& [master, target] : {std::pair{"schema.sql", "extracted.sql"}, std::pair{"extracted.sql", "schema.sql"}}) {
    SCOPED_TRACE(std::string(master) + " against " + target);
    r = run.Sorvane({master, target, "again.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << extracted;
  }
  run.WriteAliases({testutil::FirebirdAlias("T", db)});
  r = run.Sorvane({"-m:schema.sql", "-tdb:T", "-r:live.sql"});
  EXPECT_NE(r.Err.find(kViewNoDifference), std::string::npos) << r.Err << run.Read("live.sql");
}

// An older database whose views differ: isql applies the update script
// written for it with -bail, the rows stay, and its own DDL then equals the
// master script.
TEST_F(FirebirdViewColumns, OlderDatabaseTakesTheUpdateAndThenEqualsTheScript) {
  run.WriteSettings("[IBCompareOptions]\nUseRECONNECT=0\n");
  const std::string master = std::string(kTables) +
                             "CREATE VIEW V_ALL AS SELECT * FROM T;\n"
                             "CREATE VIEW V_SEQ AS WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL\n"
                             "  SELECT N + 1 FROM R WHERE N < 3) SELECT * FROM R;\n"
                             "SET TERM ^ ;\n"
                             "CREATE TRIGGER V_ALL_BI FOR V_ALL ACTIVE BEFORE INSERT POSITION 0 AS\n"
                             "BEGIN INSERT INTO T (A, B) VALUES (NEW.A, NEW.B); END ^\n"
                             "SET TERM ; ^\n";
  const std::string older = std::string(kTables) + "CREATE VIEW V_ALL AS SELECT A FROM T;\n";
  run.WriteFile("master.sql", master);
  const std::string db = run.Path("older.fdb");
  run.WriteFile("build.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET ISO8859_1;\n" + older +
                                 "INSERT INTO T VALUES (1, 'one');\nCOMMIT;\n");
  RunResult r = Isql({"-q", "-bail", "-i", "build.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  run.WriteAliases({testutil::FirebirdAlias("T", db)});
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = run.Read("update.sql");
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "update.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // isql says only that it ends the open transaction of the script's
  // connection, no statement failed.
  ASSERT_EQ(r.Err.find("failed"), std::string::npos) << r.Err << update;

  run.WriteFile("rows.sql", "SET HEADING OFF;\nINSERT INTO V_ALL VALUES (2, 'two');\n"
                            "SELECT A || '/' || B FROM V_ALL ORDER BY A;\nSELECT COUNT(*) FROM V_SEQ;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "rows.sql", db});
  EXPECT_NE(r.Out.find("1/one"), std::string::npos) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("2/two"), std::string::npos) << r.Out << r.Err;
  r = Isql({"-x", "-user", "SYSDBA", "-o", "extracted.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = run.Sorvane({"master.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(run.Read("again.sql"), testutil::kNoUpdate) << run.Read("extracted.sql") << update;
  r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:live.sql"});
  EXPECT_NE(r.Err.find(kViewNoDifference), std::string::npos) << r.Err << run.Read("live.sql");
}
