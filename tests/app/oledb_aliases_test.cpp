// Batch mode with aliases of the OLE DB kinds: an MS Access alias naming a
// file and a custom OLE DB alias with an ODBC connection string, each as
// the master side against a PostgreSQL 15 alias of a throw-away cluster.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProcessTempDir.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"
#include "vxCmdLineRun.h"

namespace {

const std::string kDrivers = "/usr/lib/x86_64-linux-gnu/odbc/";
// An OLE DB source gives no foreign keys, checks, defaults and the like:
// a comparison from one names that in its warnings, so its outcome is
// never "No differences encountered"; one that found nothing writes an
// update script without a statement.
void ExpectNothingWritten(const testutil::SorvaneRun& aRun, const testutil::RunResult& aResult,
                          const std::string& aScript) {
  EXPECT_EQ(aResult.ExitCode, qor::ceCompared) << aResult.Err;
  EXPECT_NE(aResult.Err.find("The master's OLE DB source gives no column defaults"), std::string::npos) << aResult.Err;
  const std::string update = aRun.Read(aScript);
  for (const char* word : {"CREATE", "ALTER", "DROP"}) EXPECT_EQ(update.find(word), std::string::npos) << update;
}

qor::TDatabaseData OLEDBAlias(const std::string& aAlias, qor::TDatabaseType aType, const std::string& aDatabase,
                              const std::string& aConnectionString = {}) {
  qor::TDatabaseData d;
  d.DatabaseAlias = aAlias;
  d.SetDatabaseType(aType);
  d.DatabaseName = aDatabase;
  d.ConnectionString = aConnectionString;
  return d;
}

class OLEDBAliases : public testutil::PostgresHarness {
 protected:
  OLEDBAliases() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (!std::filesystem::exists(kDrivers + "psqlodbca.so") ||
        !std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libmdb.so.3"))
      SORVANE_ENGINE_MISSING("the ODBC drivers or libmdb are not installed (Debian packages odbc-postgresql, libmdb3)");
    // The program's driver entries, in the run's folder (ODBCSYSINI reaches
    // the program through the environment it inherits).
    std::ofstream(run.Path("odbcinst.ini")) << "[PostgreSQL ANSI]\nDriver=" << kDrivers << "psqlodbca.so\n";
    ::setenv("ODBCSYSINI", run.dir.c_str(), 1);
  }
  testutil::SorvaneRun run{"sorvane-oledb"};
};

TEST_F(OLEDBAliases, AnAccessFileBuildsAPostgreSQLDatabaseThatThenComparesEqual) {
  ASSERT_EQ(CreateDb("northwind").ExitCode, 0);
  run.WriteAliases({OLEDBAlias("nwind", qor::TDatabaseType::dbMSAccess, std::string(SORVANE_TEST_DATA) + "/access/nwind.mdb"),
                    testutil::PostgresAlias("pgnw", "northwind", port)});
  testutil::RunResult r = run.Sorvane({"-mdb:nwind", "-tdb:pgnw", "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string update = run.Read("update.sql");
  EXPECT_NE(update.find("CREATE TABLE public.\"Umsätze\""), std::string::npos) << update;
  WriteFile("update.sql", update);
  r = Psql("northwind", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  r = run.Sorvane({"-mdb:nwind", "-tdb:pgnw", "-r:again.sql"});
  ExpectNothingWritten(run, r, "again.sql");
}

// A file whose name holds "=" and ";" is read under that name, not taken
// for a connection string's keys.
TEST_F(OLEDBAliases, AnAccessFileNameHoldingAnEqualsSignIsKeptAsGiven) {
  ASSERT_EQ(CreateDb("northwind").ExitCode, 0);
  const std::string file = run.Path("north=wind;1.mdb");
  std::filesystem::copy_file(std::string(SORVANE_TEST_DATA) + "/access/nwind.mdb", file);
  run.WriteAliases({OLEDBAlias("nwind", qor::TDatabaseType::dbMSAccess, file),
                    testutil::PostgresAlias("pgnw", "northwind", port)});
  const testutil::RunResult r = run.Sorvane({"-mdb:nwind", "-tdb:pgnw", "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  EXPECT_EQ(r.Err.find("No MS Access file given."), std::string::npos) << r.Err;
  EXPECT_NE(run.Read("update.sql").find("CREATE TABLE public.\"Umsätze\""), std::string::npos) << run.Read("update.sql");
}

// Through the ANSI driver, whose names pass the driver manager as 8-bit
// text, and in the C locale: a table named "Umsätze" is read, and its
// column "Betrag", which the conversion writes as PostgreSQL folds it, is
// the target's column, not one to drop.
TEST_F(OLEDBAliases, ACustomODBCSourceComparesEqualToTheSameDatabaseThroughItsNativeKind) {
  ASSERT_EQ(CreateDb("shop").ExitCode, 0);
  WriteFile("shop.sql",
            "CREATE TABLE item (id integer NOT NULL, name varchar(30) NOT NULL, price numeric(8,2) DEFAULT 0,"
            " CONSTRAINT pk_item PRIMARY KEY (id));\nCREATE UNIQUE INDEX ux_item_name ON item (name);\n"
            "CREATE TABLE \"Umsätze\" (id integer PRIMARY KEY, \"Betrag\" numeric(10,2));\n");
  ASSERT_EQ(Psql("shop", "shop.sql").ExitCode, 0);
  ::setenv("LC_ALL", "C", 1);
  const std::string odbc = "Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=" + std::to_string(port) +
                           ";Database=shop;UID=postgres;PWD={not;used}";
  run.WriteAliases({OLEDBAlias("odbcshop", qor::TDatabaseType::dbCustomOLEDB, "", odbc),
                    testutil::PostgresAlias("pgshop", "shop", port)});
  // The target's default, which the source does not give, stays.
  const testutil::RunResult r = run.Sorvane({"-mdb:odbcshop", "-tdb:pgshop", "-r:update.sql"});
  ::unsetenv("LC_ALL");
  ExpectNothingWritten(run, r, "update.sql");
  EXPECT_EQ(r.Err.find("not;used"), std::string::npos) << r.Err;
}

}  // namespace
