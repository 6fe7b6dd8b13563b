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

#include <QApplication>
#include <QComboBox>

#include "window/IBDB_Frm.h"
#include "WindowFixture.h"
#include "app/firebird_harness.h"
#include "app/firebird_server_harness.h"
#include "vxCmdLineRun.h"
#include "window/vxDbInfDlg.h"
#include "window/vxFrameDBParams.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

using testutil::EngineLockDir;

// Creates a small Firebird database with isql-fb for each test, then presses the frame's test
// button and reads the outcome from the signal and the log. The programs started here get the same
// lock folder, handed over as FIREBIRD_LOCK. RunTest carries the two tests that compare a passed
// run with a failed one; the others click for themselves, because they close the dialog in the
// middle or go on to the batch program. That last test follows an alias from the dialog through
// the stored file into a separate process.
class TestConnect : public testutil::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
    ASSERT_FALSE(EngineLockDir().empty());
    db = dir + "/alias-test.fdb";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before isql-fb reads it.
    std::ofstream(dir + "/create.sql") << "CREATE DATABASE '" << db << "' USER 'SYSDBA';\n";
    const testutil::RunResult r =
        testutil::RunProgram("isql-fb", {"-q", "-i", "create.sql"}, dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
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
    // No event loop has run since the click, so the frame must disable the button within the click
    // itself; that keeps a second test from starting on top of the first.
    EXPECT_FALSE(aDlg.FrameDB->BtnTest1->isEnabled());
    // The wait runs the event loop that delivers TestFinished. If a minute passes without it the
    // check fails and the function still returns, with passed left false.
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
  // Text put there beforehand shows that a new test clears the log instead of adding to it.
  dlg.FrameDB->LogMemo->setPlainText("old lines");
  int ticks = 0;
  EXPECT_TRUE(RunTest(dlg, &ticks));
  EXPECT_GT(ticks, 0);  // the window's timer ran while the test connected
  const std::string log = dlg.FrameDB->LogMemo->toPlainText().toStdString();
  EXPECT_EQ(log.find("old lines"), std::string::npos) << log;
  EXPECT_NE(log.find("Database name : " + db), std::string::npos) << log;
  // Only the major number is fixed; the minor one after the point may vary with the engine.
  EXPECT_NE(log.find("ODS version   : 12."), std::string::npos) << log;
  EXPECT_NE(log.find("Connecting to database: " + db + "... Passed."), std::string::npos) << log;
  EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

  // A database that is not there: the server's error, then the failed line.
  dlg.FrameDB->EditDbName1Fn->setText(QString::fromStdString(dir + "/missing.fdb"));
  // Only the name was changed in its edit; user, password and version are still those of SetData.
  // This run also shows that the frame reads its controls at the click and not the description
  // first given.
  EXPECT_FALSE(RunTest(dlg));
  const std::string failed = dlg.FrameDB->LogMemo->toPlainText().toStdString();
  EXPECT_NE(failed.find("missing.fdb"), std::string::npos) << failed;
  EXPECT_NE(failed.find("Error: Not connected."), std::string::npos) << failed;
  EXPECT_NE(failed.find("Connecting to database: " + dir + "/missing.fdb... Failed!"), std::string::npos)
      << failed;
  // The first run logged "Passed.", so its absence shows that the log was started afresh.
  EXPECT_EQ(failed.find("Passed."), std::string::npos) << failed;
  EXPECT_EQ(failed.find("masterkey"), std::string::npos) << failed;
}

// A server that checks passwords (the embedded engine checks none): the
// right password passes; a wrong one logs the server's own refusal and the
// failed line, and neither password reaches the log.
TEST_F(TestConnect, AWrongPasswordFailsWithTheServersErrorAndNoPasswordInTheLog) {
  testutil::FirebirdServer server;
  if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
  const std::string serverDb = server.DatabasePath("password-test.fdb");
  const testutil::RunResult r = server.CreateDatabase(serverDb);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  TDbInfDlg dlg(nullptr);
  TDatabaseData d;
  d.SetDatabaseType(TDatabaseType::dbInterBase);
  d.InternalServerVersion = 11;
  d.InternalAuthType = 1;
  // The protocol, the host and the port send the connection to the separate server process; with a
  // bare file name the embedded engine would open the database and check no password.
  d.SetProtocol(TQORProtocol::ptTCP);
  d.HostName = "localhost";
  d.Port = server.Port();
  d.DatabaseName = serverDb;
  d.UserName = "SYSDBA";
  d.Password = server.Password();
  dlg.FrameDB->SetData(d);
  const std::string connecting = "Connecting to database: " + server.Remote(serverDb);
  EXPECT_TRUE(RunTest(dlg));
  const std::string passed = dlg.FrameDB->LogMemo->toPlainText().toStdString();
  EXPECT_NE(passed.find(connecting + "... Passed."), std::string::npos) << passed;
  EXPECT_EQ(passed.find(server.Password()), std::string::npos) << passed;

  // Prefixing the right password makes one that is surely wrong yet contains the right one, so a
  // single search of the log covers both.
  const std::string wrong = "Not" + server.Password();
  dlg.FrameDB->EditPassword1->setText(QString::fromStdString(wrong));
  EXPECT_FALSE(RunTest(dlg));
  const std::string failed = dlg.FrameDB->LogMemo->toPlainText().toStdString();
  EXPECT_NE(failed.find("Your user name and password are not defined"), std::string::npos) << failed;
  EXPECT_NE(failed.find(connecting + "... Failed!"), std::string::npos) << failed;
  EXPECT_EQ(failed.find("Passed."), std::string::npos) << failed;
  EXPECT_EQ(failed.find(server.Password()), std::string::npos) << failed;  // the wrong one holds it too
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
  // Both clicks happen in one queued call with no event loop between them, so the test has had no
  // chance to report its end when the dialog is told to close.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.FrameDB->BtnTest1->click();
    dlg.BitBtn2->click();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  // Nothing waits after exec() returns, so the signal must have come before the dialog closed. The
  // flag is captured by reference, like everything else the test's end touches here.
  EXPECT_TRUE(finished);
  EXPECT_FALSE(dlg.FrameDB->TestRunning());
}

TEST_F(TestConnect, AnAliasMadeInTheDialogIsUsedByBatchMode) {
  const std::string master = dir + "/master.fdb";
  // The master has D_NAME and the target script further down has D_OLD, so the update must create
  // the one and drop the other.
  std::ofstream(dir + "/master.sql") << "CREATE DATABASE '" << master << "' USER 'SYSDBA';\n"
                                     << "CREATE DOMAIN D_NAME VARCHAR(40) NOT NULL;\nCOMMIT;\n";
  testutil::RunResult r =
      testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", "master.sql"}, dir, {{"FIREBIRD_LOCK", EngineLockDir()}});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  {
    TIBDBForm form(*store, *config);
    // The dialog opens on the window's thread once the command runs.
    QTimer poll;
    // The timer is started before the command, because the command blocks in the dialog until it
    // is closed. Ticks before the dialog opens find no modal window of this type and do nothing;
    // the first that finds it stops the timer, so the fields are filled in and confirmed once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<TDbInfDlg*>(QApplication::activeModalWidget());
      if (!dlg) return;
      poll.stop();
      dlg->EditAlias->setText("Fb Master");
      dlg->FrameDB->EditDbName1Fn->setText(QString::fromStdString(master));
      dlg->FrameDB->EditServerVer->setCurrentIndex(11);  // FireBird 3.0
      dlg->FrameDB->EditPassword1->setText("masterkey");
      dlg->BitBtn1->click();
    });
    poll.start(10);
    form.CmdAddAliasExecute();
    // findText gives the position or -1; 0 means that the new alias is the first entry of the
    // master list.
    ASSERT_EQ(form.ComboTreeM->findText("Fb Master"), 0);
  }
  std::ofstream(dir + "/target.sql") << "SET SQL DIALECT 3;\nCREATE DOMAIN D_OLD INTEGER;\n";
  // The two XDG folders point the program at the files the form has just written; without them it
  // would look for aliases in the user's own folders.
  r = testutil::RunProgram(testutil::SorvaneBin(), {"-mdb:Fb Master", "-t:target.sql", "-r:update.sql"}, dir,
                           {{"FIREBIRD_LOCK", EngineLockDir()},
                            {"XDG_DATA_HOME", dir + "/data"},
                            {"XDG_CONFIG_HOME", dir + "/config"}});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("Extracting master database metadata: \"" + master + "\"."), std::string::npos) << r.Err;
  const std::string update = testutil::ReadFile(dir + "/update.sql");
  EXPECT_NE(update.find("CREATE DOMAIN D_NAME"), std::string::npos) << update;
  EXPECT_NE(update.find("DROP DOMAIN D_OLD"), std::string::npos) << update;
  EXPECT_EQ(update.find("masterkey"), std::string::npos) << update;

  // An alias the file does not hold is refused by its name.
  r = testutil::RunProgram(testutil::SorvaneBin(), {"-mdb:Fb master", "-t:target.sql", "-r:other.sql"}, dir,
                           {{"XDG_DATA_HOME", dir + "/data"}, {"XDG_CONFIG_HOME", dir + "/config"}});
  // "Fb master" differs from the stored "Fb Master" in one letter's case only, so the lookup of an
  // alias is case-sensitive.
  EXPECT_EQ(r.ExitCode, ceRefused);
  EXPECT_NE(r.Err.find("Master database (alias): Fb master not found."), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace qor
