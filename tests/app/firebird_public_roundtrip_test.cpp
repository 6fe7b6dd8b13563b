// A public-style Firebird script against a real Firebird engine: character
// sets, collations, arrays, computed columns, domain checks, comma-separated
// ALTER TABLE actions and grants on views. Compared with itself, with an
// empty database that its update script builds, and with Firebird's own
// isql -x extract of it, it must leave no difference.
#include <gtest/gtest.h>

#include <filesystem>

#include "firebird_harness.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kScript = std::string(SORVANE_TEST_DATA) + "/public/ib_shop_public.sql";
const std::string kPublicNoDifference = "Comparing: No differences encountered...";

class FirebirdPublic : public testutil::FirebirdHarness {
 protected:
  FirebirdPublic() : FirebirdHarness("sorvane-pub-fb", "shop.fdb", testutil::SorvaneBin()) {}

  void SetUp() override {
    FirebirdHarness::SetUp();
    // The update script goes to isql, which knows no RECONNECT.
    std::filesystem::create_directories(dir + "/config/Sorvane");
    WriteFile("config/Sorvane/Sorvane.ini", "[IBCompareOptions]\nUseRECONNECT=0\n");
  }
  // A new database with UTF8 as its default character set.
  RunResult CreateEmptyDatabase() {
    WriteFile("create.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\nCOMMIT;\n");
    return Isql({"-q", "-bail", "-i", "create.sql"});
  }
  // Sorvane finds nothing between the script and the database's own DDL.
  void ExpectExtractEqualsScript() {
    RunResult r = Extract();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string ddl = ReadFile(dir + "/extracted.sql");
    r = Sorvane({kScript, "extracted.sql", "again.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir + "/again.sql"), testutil::kNoUpdate) << ddl;
    EXPECT_NE(r.Err.find(kPublicNoDifference), std::string::npos) << r.Err;
  }
};

}  // namespace

TEST_F(FirebirdPublic, ScriptComparedWithItselfHasNoDifference) {
  RunResult r = Sorvane({kScript, kScript, "self.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find(kPublicNoDifference), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
}

TEST_F(FirebirdPublic, UpdateScriptBuildsTheSchemaInAnEmptyDatabase) {
  RunResult r = CreateEmptyDatabase();
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  WriteFile("empty.sql", "\n");
  r = Sorvane({kScript, "empty.sql", "update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string update = ReadFile(dir + "/update.sql");
  EXPECT_EQ(update.find("RECONNECT"), std::string::npos) << update;
  // isql runs the script as it stands.
  r = ApplyUpdate(update);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  ASSERT_EQ(r.Err, "") << update;
  ExpectExtractEqualsScript();
}

TEST_F(FirebirdPublic, OwnIsqlExtractHasNoDifference) {
  RunResult r = CreateEmptyDatabase();
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  WriteFile("schema.sql", ReadFile(kScript) + "\nCOMMIT;\n");
  r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "schema.sql", db});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  ASSERT_EQ(r.Err, "");
  ExpectExtractEqualsScript();
}
