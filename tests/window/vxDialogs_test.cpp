// The configuration, login and about dialogs: defaults, what OK and Cancel
// store, the login's focus rule and limits, and their screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QDate>
#include <QTimer>

#include "WindowFixture.h"
#include "window/vxAbout.h"
#include "window/vxConfigDlg.h"
#include "window/vxDBLogDlg.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;
using testutil::WaitFor;

// Opens each dialog in this process, works its widgets as a user would, and checks what reached
// the settings object, the ini file or the caller's strings. A modal dialog blocks inside exec, so
// the click that ends it is queued on a timer beforehand and runs in the dialog's own event loop.
// The settings object, the store and the folder belong to the fixture and are shared by the blocks
// of one test, so those blocks depend on their order.
class Dialogs : public testutil::WindowTest {};

// Binary mode keeps the line ends as stored, so two readings can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& aName) {
  std::ifstream in(aName, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(Dialogs, ConfigurationShowsDefaultsOnAnEmptyStore) {
  TvxConfigDlg dlg(*config);
  EXPECT_EQ(dlg.windowTitle(), "Configuration");
  EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
  ASSERT_EQ(dlg.PageControl->count(), 2);
  EXPECT_EQ(dlg.PageControl->tabText(0), "Options");
  EXPECT_EQ(dlg.PageControl->tabText(1), "Paths");
  EXPECT_TRUE(dlg.cbShowMetadata->isChecked());
  EXPECT_TRUE(dlg.cbShowDbTree->isChecked());
  EXPECT_TRUE(dlg.cbRepeatCompareUpdate->isChecked());
  EXPECT_EQ(dlg.EditRepeatCount->value(), 3);
  EXPECT_EQ(dlg.cbEncode->currentText(), "Default");
  EXPECT_EQ(dlg.cbEncode->count(), 6);
  EXPECT_EQ(dlg.EditCfgPath->text().toStdString(), dir + "/data/Sorvane");
  EXPECT_TRUE(dlg.EditCfgPath->isReadOnly());
  SaveScreenshot(dlg, "configuration-dialog");
}

TEST_F(Dialogs, ConfigurationOkWritesTheKeysCancelWritesNothing) {
  {
    TvxConfigDlg dlg(*config);
    dlg.cbShowMetadata->setChecked(false);
    dlg.EditRepeatCount->setValue(0);
    dlg.cbEncode->setCurrentIndex(4);
    // The dialog is neither shown nor executed here; reject() alone takes the Cancel path, so no
    // event loop is needed.
    dlg.reject();
  }
  // No ini file yet means that neither building nor cancelling the dialog writes one; the file
  // read further down therefore comes from OK.
  EXPECT_FALSE(std::filesystem::exists(IniFile()));
  EXPECT_TRUE(config->ShowMetadata);
  EXPECT_EQ(config->RepeatCmpUpdCount, 3);
  {
    TvxConfigDlg dlg(*config);
    dlg.cbShowMetadata->setChecked(false);
    dlg.cbRepeatCompareUpdate->setChecked(false);
    dlg.EditRepeatCount->setValue(0);  // 0 passes is a valid count
    dlg.cbEncode->setCurrentIndex(4);
    // The zero timer fires only once exec() runs its loop; a click made before exec() would come
    // too early, and one after it would never be reached.
    QTimer::singleShot(0, &dlg, [&] { dlg.OKButton->click(); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  }
  const std::string ini = ReadFile(IniFile());
  // ShowDbTree was not touched, so its line shows that OK also writes settings left at their
  // defaults.
  for (const char* line : {"[Compare]", "ShowDbTree=1", "ShowMetadata=0", "RepeatCompareUpdate=0", "RepeatCount=0",
                           "[Common]", "Encode=4"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  // A new start reads them back; Cancel after that changes nothing.
  OpenStore();
  EXPECT_FALSE(config->ShowMetadata);
  EXPECT_EQ(config->RepeatCmpUpdCount, 0);
  EXPECT_EQ(config->EncodeIdx, 4);
  {
    TvxConfigDlg dlg(*config);
    // The file holds the position in the list: Encode=4 is the entry UTF8. An entry inserted ahead
    // of it would change the meaning of stored files.
    EXPECT_EQ(dlg.cbEncode->currentText(), "UTF8");
    dlg.cbEncode->setCurrentIndex(0);
    QTimer::singleShot(0, &dlg, [&] { dlg.CancelButton->click(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  }
  // The whole text is compared, so a mere rewrite with another order or an added key would fail as
  // well.
  EXPECT_EQ(ReadFile(IniFile()), ini);
}

TEST_F(Dialogs, LoginFocusesTheFirstMissingValueAndLimitsLengths) {
  {
    TLoginDlg dlg;
    dlg.Prepare("server:/db/employee.fdb", "SYSDBA", "ADMIN");
    SaveScreenshot(dlg, "login-dialog");
    dlg.activateWindow();
    // Focus arrives through the event loop, hence the wait. With the user name given the password
    // is the first gap; in the next block the user name is.
    ASSERT_TRUE(WaitFor([&] { return dlg.focusWidget() != nullptr; }, 2000));
    EXPECT_EQ(dlg.focusWidget(), dlg.Password);
    EXPECT_EQ(dlg.windowTitle(), "Database Login");
    EXPECT_EQ(dlg.UserName->text(), "SYSDBA");
    EXPECT_EQ(dlg.Role->text(), "ADMIN");
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.Role->echoMode(), QLineEdit::Password);
    for (QLineEdit* e : {dlg.UserName, dlg.Password, dlg.Role}) EXPECT_EQ(e->maxLength(), 31);
  }
  {
    TLoginDlg dlg;
    dlg.Prepare("db.fdb", "", "");
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return dlg.focusWidget() != nullptr; }, 2000));
    EXPECT_EQ(dlg.focusWidget(), dlg.UserName);
  }
  {
    // A name wider than the dialog is cut, and the dialog keeps its width.
    TLoginDlg dlg;
    dlg.Prepare(std::string(300, 'x') + ".fdb", "SYSDBA", "");
    dlg.show();
    // The condition never holds, so this simply runs the event loop for 50 ms and lets the layout
    // settle before it is measured.
    WaitFor([] { return false; }, 50);
    EXPECT_LT(dlg.width(), 400);
    EXPECT_LE(dlg.DatabaseName->x() + dlg.DatabaseName->width(), dlg.Panel->contentsRect().width());
    // 300 letters and ".fdb" make 304: the tooltip keeps the full name although the label is cut.
    EXPECT_EQ(dlg.DatabaseName->toolTip().size(), 304);
  }
}

TEST_F(Dialogs, LoginOkReturnsTheEditsCancelKeepsTheValues) {
  std::string user = "SYSDBA", password = "old", role = "R";
  // Answers the next login box once it is open; the box asked for from a
  // worker thread opens only when the window's thread takes the request.
  std::function<void(bool, QString)> answer = [&answer](bool aOk, QString aPassword) {
    // Looks again every 5 ms until a login box is the active modal window. The function calls
    // itself through the captured reference, so it must outlive its last timer; the two arguments
    // are copied because the call returns before the timer fires.
    QTimer::singleShot(5, [=, &answer] {
      auto* dlg = qobject_cast<TLoginDlg*>(QApplication::activeModalWidget());
      if (!dlg) return answer(aOk, aPassword);
      // The password is typed before Cancel too, so the first call proves that typed text is
      // dropped.
      dlg->Password->setText(aPassword);
      (aOk ? dlg->OKButton : dlg->CancelButton)->click();
    });
  };
  answer(false, "typed");
  EXPECT_FALSE(AskDatabaseLogin("db.fdb", user, password, role));
  EXPECT_EQ(password, "old");
  answer(true, "masterkey");
  EXPECT_TRUE(AskDatabaseLogin("db.fdb", user, password, role));
  EXPECT_EQ(user, "SYSDBA");
  EXPECT_EQ(password, "masterkey");
  EXPECT_EQ(role, "R");

  // The engine's asker called from a worker thread asks on the window's.
  TDialogLoginAsker asker;
  answer(true, "fromworker");
  std::string u, p, r;
  // Written by the worker and polled by this thread, hence atomic.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    asker.AskDatabaseLogin("db.fdb", u, p, r);
    done = true;
  });
  // The wait keeps this thread's event loop running, which the worker's request needs; joining
  // first would block both. EXPECT is used because leaving the test here would destroy a thread
  // not yet joined and end the program.
  EXPECT_TRUE(WaitFor([&] { return done.load(); }));
  // The plain strings are read only after the join, which puts the worker's writes before the
  // reading.
  worker.join();
  EXPECT_EQ(p, "fromworker");
}

TEST_F(Dialogs, AboutShowsVersionAndFileDate) {
  TAboutDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "About");
  const std::string ver = dlg.LabelVer->text().toStdString();
  EXPECT_TRUE(ver.starts_with("v. " + GetProgramVersion() + "   ")) << ver;
  // Three characters for "v. ", the version, three blanks, and 19 for a date such as "01/02/2026
  // 10:00:00". A version of five characters gives 30.
  EXPECT_EQ(ver.size(), std::string("v. ").size() + GetProgramVersion().size() + 3 + 19) << ver;
  EXPECT_NE(dlg.LabelCr->text().indexOf(QString::number(QDate::currentDate().year())), -1);
  EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(GetProgramVersion().empty());
  // Without a version the line goes straight on to the blanks and the date.
  EXPECT_EQ(AboutVersionLine("", "01/02/2026 10:00:00"), "v.    01/02/2026 10:00:00");
  SaveScreenshot(dlg, "about-dialog");
  QTimer::singleShot(0, &dlg, [&] { dlg.OkBtn->click(); });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

}  // namespace
}  // namespace qor
