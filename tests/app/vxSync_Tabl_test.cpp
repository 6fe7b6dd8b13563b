// Table synchronisation between two live Firebird 3 databases: the rows of
// the master replace the target's, the target's triggers do not touch
// them, and every key and trigger the copy set aside is back afterwards;
// a copy that fails (a row the target refuses, rows that would break a key)
// leaves the target's rows as they were, with its keys and triggers back.
#include "vxSync_Tabl.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "access/qorDBEngine.h"
#include "app/firebird_service_fixture.h"
#include "model/objects/qorCompObj.h"
#include "vxDropConstraints.h"

namespace qor {
namespace {

// The structure both sides share; NOTE is shorter on the target in the
// case that makes a row fail.
std::string SyncSchema(int aNoteLength = 40) {
  return R"(CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40), PHOTO BLOB SUB_TYPE 0,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));
CREATE TABLE "Order Rows" ("Id" BIGINT NOT NULL, CUSTOMER_ID INTEGER, NOTE VARCHAR()" +
         std::to_string(aNoteLength) + R"(), TOTAL NUMERIC(12,2),
  DOUBLED COMPUTED BY (TOTAL * 2),
  CONSTRAINT "pk Order" PRIMARY KEY ("Id") USING DESC INDEX "ix Order Desc",
  CONSTRAINT "fk Order Customer" FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID) ON DELETE CASCADE ON UPDATE SET NULL);
CREATE GENERATOR GEN_BIG;
SET TERM ^;
CREATE TRIGGER "Stamp Note" FOR "Order Rows" BEFORE INSERT AS BEGIN NEW.NOTE = 'by trigger'; END^
SET TERM ;^
)";
}

const char* const kMasterRows = R"(INSERT INTO CUSTOMER VALUES (1, 'Ann', x'00FF10');
INSERT INTO CUSTOMER VALUES (2, 'Bob', NULL);
INSERT INTO "Order Rows" ("Id", CUSTOMER_ID, NOTE, TOTAL) VALUES (5000000000, 1, 'first', 12.50);
INSERT INTO "Order Rows" ("Id", CUSTOMER_ID, NOTE, TOTAL) VALUES (7, 2, 'second!', 7.25);
INSERT INTO "Order Rows" ("Id", CUSTOMER_ID, NOTE, TOTAL) VALUES (8, NULL, NULL, NULL);
SET GENERATOR GEN_BIG TO 6000000000;
)";

const char* const kTargetRows = R"(INSERT INTO CUSTOMER VALUES (3, 'Cid', NULL);
INSERT INTO "Order Rows" ("Id", CUSTOMER_ID, NOTE, TOTAL) VALUES (1, 3, 'old', 1.00);
INSERT INTO "Order Rows" ("Id", CUSTOMER_ID, NOTE, TOTAL) VALUES (2, NULL, 'none', 2.00);
)";

// The trigger writes every NOTE: the rows of the test go in with it off.
std::string WithRows(const std::string& aSchema, const char* aRows) {
  return aSchema + "ALTER TRIGGER \"Stamp Note\" INACTIVE;\nCOMMIT;\n" + aRows +
         "COMMIT;\nALTER TRIGGER \"Stamp Note\" ACTIVE;\n";
}

class TableSyncLive : public testutil::FirebirdServiceTest {
 protected:
  void SetUp() override {
    testutil::FirebirdServiceTest::SetUp();
    if (IsSkipped()) return;
    LogNextLineProc = [this](const std::string& aLine) {
      std::lock_guard lock(fLogMutex);
      fLog.push_back(aLine);
    };
  }
  void TearDown() override {
    master.SetConnected(false);
    target.SetConnected(false);
    LogNextLineProc = nullptr;
  }
  void Open(const std::string& aMaster, const std::string& aTarget) {
    std::string error;
    ASSERT_TRUE(ConnectFirebirdAlias(master, Alias("M", aMaster), "Master ", error)) << error;
    ASSERT_TRUE(ConnectFirebirdAlias(target, Alias("T", aTarget), "Target ", error)) << error;
  }
  std::string Rows(const std::string& aPath) {
    return Query(aPath,
                 "SELECT ID || ' ' || COALESCE(NAME, '-') || ' ' || COALESCE(CAST(PHOTO AS VARCHAR(20) CHARACTER SET "
                 "OCTETS), '-') FROM CUSTOMER ORDER BY ID") +
           Query(aPath,
                 "SELECT \"Id\" || ' ' || COALESCE(CUSTOMER_ID, '-') || ' ' || COALESCE(NOTE, '-') || ' ' || "
                 "COALESCE(TOTAL, '-') FROM \"Order Rows\" ORDER BY \"Id\"");
  }
  // The keys with their columns, index and rules, and the triggers' state:
  // what the copy must give back as it found it.
  std::string Structure(const std::string& aPath) {
    return Query(aPath,
                 "SELECT TRIM(C.RDB$CONSTRAINT_TYPE) || ' ' || TRIM(C.RDB$RELATION_NAME) || ' ' || "
                 "TRIM(C.RDB$CONSTRAINT_NAME) || ' ' || TRIM(C.RDB$INDEX_NAME) || ' ' || "
                 "COALESCE(I.RDB$INDEX_TYPE, 0) || ' ' || TRIM(S.RDB$FIELD_NAME) || ' ' || "
                 "COALESCE(TRIM(R.RDB$UPDATE_RULE) || '/' || TRIM(R.RDB$DELETE_RULE), '') "
                 "FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                 "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                 "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                 "WHERE C.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' ORDER BY 1") +
           Query(aPath,
                 "SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
  }
  void Run(const std::string& aPath, const std::string& aScript) {
    run.WriteFile("extra.sql", aScript + "COMMIT;\n", 0644);
    const testutil::RunResult r = Isql(aPath, run.Path("extra.sql"));
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }

  std::string LogText() {
    std::string r;
    for (const std::string& line : fLog) r += line + "\n";
    return r;
  }

  TQORConnection master, target;
  std::vector<std::string> fLog;
  std::mutex fLogMutex;
};

TEST_F(TableSyncLive, TheWholeDatabaseMovesWithGeneratorsAboveTwoToTheThirtyFirstAndKeysAndTriggersBack) {
  // The third-party tool's own tables keep their rows.
  const std::string ruz = "CREATE TABLE RUZ$LOG (N INTEGER);\n";
  const std::string m =
      Build("sync-all-m", WithRows(SyncSchema() + ruz, kMasterRows) + "INSERT INTO RUZ$LOG VALUES (1);\n");
  const std::string t =
      Build("sync-all-t", WithRows(SyncSchema() + ruz, kTargetRows) + "INSERT INTO RUZ$LOG VALUES (2);\n");
  const std::string structure = Structure(t);
  ASSERT_NE(structure.find("PRIMARY KEY Order Rows pk Order ix Order Desc 1 Id"), std::string::npos) << structure;
  const std::string expected = Rows(m);
  ASSERT_NE(expected.find("5000000000 1 first 12.50"), std::string::npos) << expected;
  Open(m, t);
  TTableSync sync(master, target);
  EXPECT_TRUE(sync.SyncData()) << LogText();
  master.SetConnected(false);
  target.SetConnected(false);
  EXPECT_EQ(Structure(t), structure);
  EXPECT_EQ(Query(t, "SELECT GEN_ID(GEN_BIG, 0) FROM RDB$DATABASE"), "6000000000\n");
  // The rows are the master's as they are, NOTE included: the target's
  // trigger was off while they came in.
  EXPECT_EQ(Rows(t), expected);
  EXPECT_EQ(Query(t, "SELECT N FROM RUZ$LOG"), "2\n");
  // The foreign key is at work again: a row without its customer is refused.
  run.WriteFile("orphan.sql", "INSERT INTO \"Order Rows\" (\"Id\", CUSTOMER_ID) VALUES (99, 42);\nCOMMIT;\n", 0644);
  EXPECT_NE(Isql(t, run.Path("orphan.sql")).ExitCode, 0);
}

struct SyncFailCase {
  const char* Name;
  int TargetNoteLength;             // a shorter NOTE refuses the master's longest one
  std::vector<std::string> Tables;  // what the dialog moves
  const char* LogLine;              // a line that tells why
};

class TableSyncFailure : public TableSyncLive, public ::testing::WithParamInterface<SyncFailCase> {};

TEST_P(TableSyncFailure, LeavesTheTargetsRowsKeysAndTriggersAsTheyWere) {
  const SyncFailCase& c = GetParam();
  const std::string m = Build(std::string("sync-fail-m-") + c.Name, WithRows(SyncSchema(), kMasterRows));
  const std::string t =
      Build(std::string("sync-fail-t-") + c.Name, WithRows(SyncSchema(c.TargetNoteLength), kTargetRows));
  const std::string structure = Structure(t);
  const std::string rows = Rows(t);
  Open(m, t);
  TTableSync sync(master, target);
  EXPECT_FALSE(sync.MoveTables(c.Tables));
  master.SetConnected(false);
  target.SetConnected(false);
  EXPECT_EQ(Rows(t), rows);
  EXPECT_EQ(Structure(t), structure);
  bool told = false;
  for (const std::string& line : fLog) told = told || line.find(c.LogLine) != std::string::npos;
  EXPECT_TRUE(told) << c.LogLine << "\n" << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Live, TableSyncFailure,
    ::testing::Values(
        // Orders without the customers they name (the target has only Cid).
        SyncFailCase{"orphans", 40, {"Order Rows"}, "Key fk Order Customer of table Order Rows: 2 rows break it."},
        // A NOTE the target's narrower column refuses, in the second table.
        SyncFailCase{"refused_row", 5, {"CUSTOMER", "Order Rows"}, "Record: "},
        SyncFailCase{"missing_table", 40, {"CUSTOMER", "NO_SUCH_TABLE"}, "NO_SUCH_TABLE"}),
    [](const ::testing::TestParamInfo<SyncFailCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(TableSyncLive, TheDialogListsEveryUserTableWithoutViews) {
  const std::string m = Build(
      "sync-list", SyncSchema() + "CREATE TABLE \"RUZ$LOG\" (N INTEGER);\nCREATE VIEW V AS SELECT ID FROM CUSTOMER;\n");
  std::string error;
  ASSERT_TRUE(ConnectFirebirdAlias(master, Alias("M", m), "Master ", error)) << error;
  EXPECT_EQ(TTableSync::ListTables(master), (std::vector<std::string>{"CUSTOMER", "Order Rows", "RUZ$LOG"}));
}

}  // namespace
}  // namespace qor
