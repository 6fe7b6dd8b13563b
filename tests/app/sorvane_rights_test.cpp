// Rights taken away, script against script: each REVOKE and each dropped
// role is named in a warning and counted in the closing line of batch mode;
// a master that states no rights takes none away and says how many it did
// not compare. InterBase/Firebird scripts on both sides.
#include <gtest/gtest.h>

#include <string>

#include "SorvaneRun.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::Occurrences;
using testutil::RunResult;

class RightsTaken : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Make("sorvane-rights");
    run.WriteSettings("[Database]\nDatabaseTypeM=0\nDatabaseTypeT=0\n");
  }
  void TearDown() override { run.Remove(); }

  // The update from aMaster to aTarget; the run's messages in aMessages.
  std::string Update(const std::string& aMaster, const std::string& aTarget, std::string& aMessages) {
    run.WriteFile("master.sql", aMaster);
    run.WriteFile("target.sql", aTarget);
    const RunResult r = run.Sorvane({"-m:master.sql", "-t:target.sql", "-r:update.sql"});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    aMessages = r.Err;
    return run.Read("update.sql");
  }

  testutil::SorvaneRun run;
};

const std::string kRightsTakenTables = "CREATE TABLE T (ID INTEGER);\nCREATE TABLE U (ID INTEGER);\n";

TEST_F(RightsTaken, EachRevokeAndDroppedRoleIsNamedAndCounted) {
  std::string messages;
  const std::string update =
      Update(kRightsTakenTables + "GRANT SELECT ON T TO PUBLIC;\n",
             kRightsTakenTables + "CREATE ROLE CLERK;\nGRANT SELECT ON T TO PUBLIC;\nGRANT SELECT, INSERT ON U TO CLERK;\n"
                       "GRANT UPDATE ON T TO REPORTER WITH GRANT OPTION;\n",
             messages);
  EXPECT_NE(update.find("DROP ROLE CLERK"), std::string::npos) << update;
  EXPECT_EQ(Occurrences(messages, "Warning: Role CLERK is dropped: its rights are taken away"), 1) << messages;
  EXPECT_EQ(Occurrences(messages, "Warning: Rights are taken away: REVOKE "), 2) << messages;
  EXPECT_NE(messages.find("The update script holds 3 statements that take rights away (see the warnings).\n"
                          "The update script holds 0 statements that destroy data."),
            std::string::npos)
      << messages << update;
  EXPECT_EQ(qor::RightsLossLine(1), "The update script holds 1 statement that takes rights away (see the warnings).");
}

TEST_F(RightsTaken, AMasterThatStatesNoRightsTakesNoneAway) {
  std::string messages;
  const std::string update =
      Update(kRightsTakenTables, kRightsTakenTables + "GRANT SELECT ON T TO PUBLIC;\nGRANT SELECT, INSERT ON U TO REPORTER;\n", messages);
  EXPECT_EQ(update.find("REVOKE"), std::string::npos) << update;
  EXPECT_EQ(Occurrences(messages, "Warning: The master holds no GRANT or REVOKE: 2 rights of the target not "
                                  "compared, kept as they are"),
            1)
      << messages;
  EXPECT_EQ(messages.find("take rights away"), std::string::npos) << messages;
}

}  // namespace
