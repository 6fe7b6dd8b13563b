// The alias dialog's connection test against a real Firebird 3 database
// (the embedded engine in this process, a lock folder of its own): the
// passed line with the server's facts, the failed line with the server's
// error, and the window's thread free while the test connects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "WindowFixture.h"
#include "app/ProgramRunner.h"
#include "vxDbInfDlg.h"
#include "vxFrameDBParams.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The engine reads its lock folder once per process: one for all tests.
const std::string& LockDir() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "sorvane-aliastest-lock-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return std::string();
    ::setenv("FIREBIRD_LOCK", tmpl.c_str(), 1);
    return tmpl;
  }();
  return dir;
}

class TestConnect : public testutil::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_FALSE(LockDir().empty());
    db = dir + "/alias-test.fdb";
    std::ofstream(dir + "/create.sql") << "CREATE DATABASE '" << db << "' USER 'SYSDBA';\n";
    const testutil::RunResult r =
        testutil::RunProgram("isql-fb", {"-q", "-i", "create.sql"}, dir, {{"FIREBIRD_LOCK", LockDir()}});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }

  // Runs the test of the dialog's frame and waits for its end, counting
  // the window's timer ticks meanwhile.
  bool RunTest(TDbInfDlg& aDlg, int* aTicks = nullptr) {
    bool finished = false, passed = false;
    QObject::connect(aDlg.FrameDB, &TFrameDBParams::TestFinished, [&](bool aPassed) {
      finished = true;
      passed = aPassed;
    });
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    aDlg.FrameDB->BtnTest1->click();
    EXPECT_FALSE(aDlg.FrameDB->BtnTest1->isEnabled());
    EXPECT_TRUE(testutil::WaitFor([&] { return finished; }, 60000));
    EXPECT_TRUE(aDlg.FrameDB->BtnTest1->isEnabled());
    if (aTicks) *aTicks = ticks;
    return passed;
  }

  std::string db;
};

TEST_F(TestConnect, ARealDatabasePassesAndAMissingOneFailsWithTheServersError) {
  TDbInfDlg dlg(nullptr);
  TDatabaseData d;
  d.SetDatabaseType(TDatabaseType::dbInterBase);
  d.InternalServerVersion = 11;
  d.InternalAuthType = 1;
  d.DatabaseName = db;
  d.UserName = "SYSDBA";
  d.Password = "masterkey";
  dlg.FrameDB->SetData(d);
  dlg.FrameDB->LogMemo->setPlainText("old lines");
  int ticks = 0;
  EXPECT_TRUE(RunTest(dlg, &ticks));
  EXPECT_GT(ticks, 0);  // the window's timer ran while the test connected
  const std::string log = dlg.FrameDB->LogMemo->toPlainText().toStdString();
  EXPECT_EQ(log.find("old lines"), std::string::npos) << log;
  EXPECT_NE(log.find("Database name : " + db), std::string::npos) << log;
  EXPECT_NE(log.find("ODS version   : 12."), std::string::npos) << log;
  EXPECT_NE(log.find("Connecting to database: " + db + "... Passed."), std::string::npos) << log;
  EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

  // A database that is not there: the server's error, then the failed line.
  dlg.FrameDB->EditDbName1Fn->setText(QString::fromStdString(dir + "/missing.fdb"));
  EXPECT_FALSE(RunTest(dlg));
  const std::string failed = dlg.FrameDB->LogMemo->toPlainText().toStdString();
  EXPECT_NE(failed.find("missing.fdb"), std::string::npos) << failed;
  EXPECT_NE(failed.find("Error: Not connected."), std::string::npos) << failed;
  EXPECT_NE(failed.find("Connecting to database: " + dir + "/missing.fdb... Failed!"), std::string::npos)
      << failed;
  EXPECT_EQ(failed.find("Passed."), std::string::npos) << failed;
  EXPECT_EQ(failed.find("masterkey"), std::string::npos) << failed;
}

TEST_F(TestConnect, ClosingTheDialogDuringATestWaitsForIt) {
  TDbInfDlg dlg(nullptr);
  TDatabaseData d;
  d.SetDatabaseType(TDatabaseType::dbInterBase);
  d.InternalAuthType = 1;
  d.DatabaseName = db;
  d.UserName = "SYSDBA";
  dlg.FrameDB->SetData(d);
  bool finished = false;
  QObject::connect(dlg.FrameDB, &TFrameDBParams::TestFinished, [&] { finished = true; });
  QTimer::singleShot(0, &dlg, [&] {
    dlg.FrameDB->BtnTest1->click();
    dlg.BitBtn2->click();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(dlg.FrameDB->TestRunning());
}

}  // namespace
}  // namespace qor
