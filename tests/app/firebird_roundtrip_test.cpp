// The update script against a real Firebird engine: a database built from the
// target script by Firebird's own isql, updated by sorvane's own executor with the
// script sorvane wrote, and read back as DDL, must leave no difference to the master.
#include <gtest/gtest.h>

#include "firebird_harness.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kExamples = std::string(SORVANE_EXAMPLES) + "/";

class Firebird : public testutil::FirebirdHarness {
 protected:
  Firebird() : FirebirdHarness("sorvane-fb", "shop.fdb", testutil::SorvaneBin()) {}
};

}  // namespace

TEST_F(Firebird, UpdatedTargetMatchesTheMaster) {
  // The target database, from the target script.
  RunResult r = CreateDatabase(ReadFile(kExamples + "shop-v1.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  r = Sorvane({kExamples + "shop-v2.sql", kExamples + "shop-v1.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  // Applied by the program's own executor, as Compare & Update does.
  const testutil::ExecutorRun run = ApplyThroughExecutor();
  ASSERT_TRUE(run.ok) << run.Report() << update;
  EXPECT_EQ(run.Logged("ReConnect..."), update.find("\r\nRECONNECT;\r\n") != std::string::npos) << run.Report();

  r = Extract();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ddl = ReadFile(dir + "/extracted.sql");
  // The update did its work: every example difference is gone from the database.
  for (const char* present : {"NAME VARCHAR(80) NOT NULL", "EMAIL VARCHAR(120)", "PRICE NUMERIC(15, 2) NOT NULL",
                              "CREATE TABLE ORDER_ITEMS", "FK_ORDER_ITEMS_PRODUCT FOREIGN KEY",
                              "CREATE INDEX IX_PRODUCTS_TITLE ON PRODUCTS (TITLE)"})
    EXPECT_NE(ddl.find(present), std::string::npos) << present << "\n" << ddl;
  for (const char* gone : {"PHONE", "V_CUSTOMER_ORDERS"})
    EXPECT_EQ(ddl.find(gone), std::string::npos) << gone << "\n" << ddl;

  // And sorvane, reading the database's own DDL, finds nothing left to do.
  r = Sorvane({kExamples + "shop-v2.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos) << r.Err;
}

// The README's example as a DBA runs it: the update script, as written,
// applied by isql -b to the database built from shop-v1.sql with rows in it.
// The rows stay, the one dropped column is named on standard error, and a
// second comparison finds nothing.
TEST_F(Firebird, ExampleUpdateRunsInIsqlAsWritten) {
  RunResult r = CreateDatabase(ReadFile(kExamples + "shop-v1.sql") +
                               "INSERT INTO CUSTOMERS VALUES (1, 'Ann', '555', NULL);\n"
                               "INSERT INTO PRODUCTS VALUES (7, 'Tea', 2.50);\n"
                               "INSERT INTO ORDERS VALUES (3, 1, '2026-01-02');\n");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  r = Extract();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  r = Sorvane({kExamples + "shop-v2.sql", "extracted.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  EXPECT_EQ(update.find("RECONNECT"), std::string::npos) << update;
  EXPECT_NE(update.find("COMMIT WORK;"), std::string::npos) << update;
  // What the script destroys: the column PHONE and its values.
  EXPECT_NE(r.Err.find("Warning: Column CUSTOMERS.PHONE is dropped: its values are lost"), std::string::npos)
      << r.Err;
  EXPECT_TRUE(r.Err.ends_with("The update script holds 1 statement that destroys data (see the warnings).\n"))
      << r.Err;

  r = Isql({"-b", "-q", "-user", "SYSDBA", "-i", dir + "/update.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;

  WriteFile("rows.sql", "SET HEADING OFF;\nSELECT C.NAME || '/' || P.TITLE || '/' || P.PRICE || '/' || O.ID\n"
                        "FROM CUSTOMERS C, PRODUCTS P, ORDERS O;\n");
  r = Isql({"-q", "-user", "SYSDBA", "-i", "rows.sql", db});
  EXPECT_NE(r.Out.find("Ann/Tea/2.50/3"), std::string::npos) << r.Out << r.Err;

  std::filesystem::remove(dir + "/extracted.sql");
  ASSERT_EQ(Extract().ExitCode, 0);
  r = Sorvane({kExamples + "shop-v2.sql", "extracted.sql", "again.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ReadFile(dir + "/extracted.sql");
  EXPECT_TRUE(r.Err.ends_with("The update script holds 0 statements that destroy data.\n")) << r.Err;
}
