// Dropping constraints by kind on a live Firebird 3 database: exactly the
// ticked kinds go, checks and foreign keys before the keys they stand on, a
// refused DROP is logged and the next one follows, and a stop flag left set
// drops nothing.
#include "vxDropConstraints.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "access/qorDBEngine.h"
#include "app/firebird_service_fixture.h"
#include "model/objects/qorCompObj.h"

namespace qor {
namespace {

// A quoted mixed-case table and constraint beside plain ones, of every kind.
const char* const kDropCtrSchema = R"(CREATE TABLE PARENT (ID INTEGER NOT NULL, CODE VARCHAR(10),
  CONSTRAINT PK_PARENT PRIMARY KEY (ID), CONSTRAINT UQ_PARENT_CODE UNIQUE (CODE),
  CONSTRAINT CK_PARENT_ID CHECK (ID > 0));
CREATE TABLE "Child Rows" ("Id" INTEGER NOT NULL, PARENT_ID INTEGER,
  CONSTRAINT "pk Child" PRIMARY KEY ("Id"),
  CONSTRAINT "fk Child Parent" FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID),
  CONSTRAINT "ck Child" CHECK ("Id" < 1000));
INSERT INTO PARENT VALUES (1, 'A');
INSERT INTO "Child Rows" VALUES (5, 1);
)";

class DropConstraintsLive : public testutil::FirebirdServiceTest {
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
    LogNextLineProc = nullptr;
    TerminateFlag = false;
  }
  // The constraints left (NOT NULL ones aside), one "type table name" a line.
  std::string Left(const std::string& aPath) {
    return Query(aPath,
                 "SELECT TRIM(RDB$CONSTRAINT_TYPE) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || "
                 "TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
                 "AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' ORDER BY 1");
  }
  std::vector<std::string> fLog;
  std::mutex fLogMutex;
};

const std::string kAllLeft =
    "CHECK Child Rows ck Child\nCHECK PARENT CK_PARENT_ID\nFOREIGN KEY Child Rows fk Child Parent\n"
    "PRIMARY KEY Child Rows pk Child\nPRIMARY KEY PARENT PK_PARENT\nUNIQUE PARENT UQ_PARENT_CODE\n";

struct DropCtrCase {
  const char* Name;
  TCtrDropKinds Kinds;
  std::string Left;
};

class DropConstraintsKinds : public DropConstraintsLive, public ::testing::WithParamInterface<DropCtrCase> {};

TEST_P(DropConstraintsKinds, DropsExactlyTheTickedKinds) {
  const DropCtrCase& c = GetParam();
  const std::string path = Build(std::string("dropctr-") + c.Name, kDropCtrSchema);
  ASSERT_EQ(Left(path), kAllLeft);
  TQORConnection db;
  EXPECT_TRUE(RunDropConstraints(db, Alias("FB", path), c.Kinds));
  EXPECT_FALSE(db.Connected());
  EXPECT_EQ(Left(path), c.Left);
  // The rows stay whatever went.
  EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM PARENT"), "1\n");
  EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM \"Child Rows\""), "1\n");
  ASSERT_FALSE(fLog.empty());
  EXPECT_EQ(fLog.back(), "< Process finished! >");
}

INSTANTIATE_TEST_SUITE_P(
    Live, DropConstraintsKinds,
    ::testing::Values(
        DropCtrCase{"all", {true, true, true, true}, ""}, DropCtrCase{"none", {false, false, false, false}, kAllLeft},
        DropCtrCase{"checks",
                    {true, false, false, false},
                    "FOREIGN KEY Child Rows fk Child Parent\nPRIMARY KEY Child Rows pk Child\n"
                    "PRIMARY KEY PARENT PK_PARENT\nUNIQUE PARENT UQ_PARENT_CODE\n"},
        DropCtrCase{"foreign_unique",
                    {false, true, true, false},
                    "CHECK Child Rows ck Child\nCHECK PARENT CK_PARENT_ID\nPRIMARY KEY Child Rows pk Child\n"
                    "PRIMARY KEY PARENT PK_PARENT\n"},
        // The parent's key is still referenced: the server refuses that one
        // DROP, and the child's key after it goes all the same.
        DropCtrCase{"primary",
                    {false, false, false, true},
                    "CHECK Child Rows ck Child\nCHECK PARENT CK_PARENT_ID\nFOREIGN KEY Child Rows fk Child Parent\n"
                    "PRIMARY KEY PARENT PK_PARENT\nUNIQUE PARENT UQ_PARENT_CODE\n"}),
    [](const ::testing::TestParamInfo<DropCtrCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(DropConstraintsLive, LogsEachKindThenEachQuotedDropInTheKindsOrder) {
  const std::string path = Build("dropctr-log", kDropCtrSchema);
  TQORConnection db;
  ASSERT_TRUE(RunDropConstraints(db, Alias("FB", path), TCtrDropKinds{}));
  std::vector<std::string> drops;
  for (const std::string& line : fLog)
    if (line.rfind("Drop ", 0) == 0 || line.rfind("ALTER TABLE", 0) == 0) drops.push_back(line);
  EXPECT_EQ(drops, (std::vector<std::string>{
                       "Drop Checks...",
                       "ALTER TABLE PARENT DROP CONSTRAINT CK_PARENT_ID;",
                       "ALTER TABLE \"Child Rows\" DROP CONSTRAINT \"ck Child\";",
                       "Drop Foreign Keys...",
                       "ALTER TABLE \"Child Rows\" DROP CONSTRAINT \"fk Child Parent\";",
                       "Drop Unique's...",
                       "ALTER TABLE PARENT DROP CONSTRAINT UQ_PARENT_CODE;",
                       "Drop Primary Keys...",
                       "ALTER TABLE \"Child Rows\" DROP CONSTRAINT \"pk Child\";",
                       "ALTER TABLE PARENT DROP CONSTRAINT PK_PARENT;",
                   }));
}

TEST_F(DropConstraintsLive, AStopFlagLeftSetDropsNothingAndIsCleared) {
  const std::string path = Build("dropctr-stop", kDropCtrSchema);
  TerminateFlag = true;
  TQORConnection db;
  RunDropConstraints(db, Alias("FB", path), TCtrDropKinds{});
  EXPECT_EQ(Left(path), kAllLeft);
  EXPECT_FALSE(TerminateFlag);
  ASSERT_FALSE(fLog.empty());
  EXPECT_EQ(fLog.back(), "< !!! Process terminated... >");
}

TEST_F(DropConstraintsLive, AnAliasThatCannotConnectLogsWhyAndDropsNothing) {
  const std::string path = Build("dropctr-login", kDropCtrSchema);
  TDatabaseData alias = Alias("FB", path);
  alias.Password = "wrong";
  TQORConnection db;
  EXPECT_FALSE(RunDropConstraints(db, alias, TCtrDropKinds{}));
  EXPECT_EQ(Left(path), kAllLeft);
  ASSERT_GE(fLog.size(), 2u);
  EXPECT_EQ(fLog.back(), "< Process finished! >");
}

}  // namespace
}  // namespace qor
