// The main window: its pages, caption, commands and menus on a first start,
// the settings it keeps across a close and a new start (with the clamping
// of stored values), the log writer, and comparisons run off its thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include "window/IBDB_Frm.h"
#include "WindowFixture.h"
#include "model/objects/qorCompObj.h"
#include "window/qorThreadLogView.h"
#include "qor_DataProfile.h"
#include "window/vxAbout.h"
#include "window/vxUpdScriptPage.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;
using testutil::WaitFor;

class MainWindow : public testutil::WindowTest {
 protected:
  std::unique_ptr<TIBDBForm> Open() { return std::make_unique<TIBDBForm>(*store, *config); }
  // Closes the window as the program does, then starts anew from the file.
  std::unique_ptr<TIBDBForm> Reopen(std::unique_ptr<TIBDBForm> aForm) {
    aForm.reset();
    OpenStore();
    return Open();
  }
};

QStringList TabTexts(const QTabWidget* aTabs) {
  QStringList texts;
  for (int i = 0; i < aTabs->count(); ++i) texts << aTabs->tabText(i);
  return texts;
}

QStringList MenuTexts(const QMenu* aMenu, bool aVisibleOnly) {
  QStringList texts;
  for (const QAction* a : aMenu->actions())
    if (!a->isSeparator() && (!aVisibleOnly || a->isVisible())) texts << a->text();
  return texts;
}

TEST_F(MainWindow, FirstStartShowsEveryPageAndTheDefaults) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle().toStdString(), "Sorvane (x64) v. " + GetProgramVersion());
  EXPECT_EQ(TabTexts(form->PageControl1),
            QStringList({"Compare", "Update script", "Databases", "IB/FB services", "Log", "Table data comparer",
                         "SQL editor"}));
  EXPECT_EQ(TabTexts(form->PageControl2), QStringList({"Profiles", "DB-Tree", "Metadata"}));
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  // The menus, with the hidden tools left out of what a user sees.
  QStringList menus;
  for (const QAction* a : form->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"File", "Compare", "Databases", "Tools", "Help"}));
  EXPECT_EQ(MenuTexts(form->MenuFile, true), QStringList({"Configuration", "Exit"}));
  EXPECT_EQ(MenuTexts(form->MenuHelp, true), QStringList({"Help", "About Sorvane (x64)..."}));
  EXPECT_EQ(MenuTexts(form->MenuTools, true).first(), "Update generator values (IB/FB)");
  EXPECT_FALSE(MenuTexts(form->MenuTools, true).contains("Synchronize data"));
  EXPECT_EQ(form->CmdExit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  EXPECT_FALSE(form->CmdGetNewVersion->isVisible());

  // Logging with date and time, full log, no break on error, both sides a
  // database of type "InterBase / FB", the log files off.
  EXPECT_TRUE(form->cbLogDate->isChecked());
  EXPECT_TRUE(form->cbLogTime->isChecked());
  EXPECT_TRUE(form->cbFullLog->isChecked());
  EXPECT_FALSE(form->CmdBreakOnError->isChecked());
  for (QComboBox* type : {form->cbDBTypeM, form->cbDBTypeT}) EXPECT_EQ(type->currentText(), "InterBase / FB");
  EXPECT_EQ(form->cbDBTypeM->count(), 11);
  for (QComboBox* src : {form->cbDbScM, form->cbDbScT}) EXPECT_EQ(src->currentText(), "Database");
  // The result and the logs go into the data folder: never into the
  // program's own (a system folder) nor the one the window started in.
  EXPECT_EQ(form->EditFileNameUpd->text().toStdString(), GetDataFolder() + "/Result.SQL");
  EXPECT_EQ(form->FilenameEditLogCmp->text().toStdString(), GetDataFolder() + "/qorCompare.Log");
  EXPECT_EQ(form->FilenameEditLogSrv->text().toStdString(), GetDataFolder() + "/qorService.Log");
  EXPECT_FALSE(form->cbSaveLogCmp->isChecked());
  EXPECT_FALSE(form->cbSaveLogSrv->isChecked());
  EXPECT_TRUE(form->LogFileCmp.FileName.empty());
  EXPECT_EQ(form->BackupOptions, 10);
  EXPECT_EQ(form->RestoreOptions, 48);
  EXPECT_EQ(form->ValidateOptions, 194);
  EXPECT_EQ(form->RestorePageSize, 1024);
  // The sides of a comparison are chosen on the "Databases" page.
  EXPECT_FALSE(form->PanelComp->isHidden());
  SaveScreenshot(*form, "main-window");
}

TEST_F(MainWindow, CompareLogPanelFollowsThePageAndToolsOnlyOnDatabases) {
  auto form = Open();
  EXPECT_EQ(form->PanelCmpLog->parentWidget(), form->PanelProfilesCmpLog);
  EXPECT_FALSE(form->CmdGenUpdate->isEnabled());
  form->PageControl1->setCurrentWidget(form->TabSheetCompDb);
  EXPECT_EQ(form->PanelCmpLog->parentWidget(), form->PanelComp);
  EXPECT_TRUE(form->CmdGenUpdate->isEnabled());  // offered on the "Databases" page only
  // The hidden tools stay hidden (a hidden action is never enabled in Qt 6).
  EXPECT_FALSE(form->CmdSyncData->isVisible());
  form->PageControl1->setCurrentWidget(form->TabSheetOpt);
  EXPECT_EQ(form->PanelCmpLog->parentWidget(), form->PanelProfilesCmpLog);
  EXPECT_FALSE(form->CmdGenUpdate->isEnabled());
}

TEST_F(MainWindow, SettingsSurviveCloseAndReopenWithStoredValuesClamped) {
  store->WriteInteger("Common", "DBListWidth", 10);
  store->WriteInteger("Common", "MainWindowPage", 3);
  store->WriteInteger("IBServices", "RestoreOptions", 300);
  store->WriteInteger("Database", "DatabaseTypeM", 99);
  store->WriteInteger("Database", "ExtractFrom_T", -5);
  store->WriteInteger("Common", "UpdateTreeMode", 9);
  store->WriteString("DataBase", "MasterAlias", "gone");
  store->UpdateFile();
  OpenStore();
  auto form = Open();
  EXPECT_EQ(form->PanelDbAliases->width(), 40);
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);  // start-up always ends on the first page
  EXPECT_EQ(form->RestoreOptions, 44);               // the low 8 bits of 300
  EXPECT_EQ(form->cbDBTypeM->currentIndex(), 10);
  EXPECT_EQ(form->cbDbScT->currentIndex(), 0);
  EXPECT_EQ(form->UpdateTreeMode, 4);

  form->cbLogDate->setChecked(false);
  form->cbFullLog->setChecked(false);
  form->CmdBreakOnError->setChecked(true);
  form->CmdDbListView->setChecked(false);
  form->cbDBTypeT->setCurrentIndex(5);
  form->cbDbScM->setCurrentIndex(1);
  form->FilenameEditM->setText("\"/tmp/a.sql\" \"/tmp/b.sql\"");
  form->EditFileNameUpd->setText("/tmp/out.sql");
  form->FilenameEditLogCmp->setText(QString::fromStdString(dir + "/cmp.log"));
  form->cbSaveLogCmp->setChecked(true);
  form->cbSaveLogCmpClick();
  form->BackupOptions = 3;
  form->RestorePageSize = 8192;
  form->PageControl1->setCurrentIndex(4);
  form->resize(900, 640);

  form = Reopen(std::move(form));
  EXPECT_FALSE(form->cbLogDate->isChecked());
  EXPECT_TRUE(form->cbLogTime->isChecked());
  EXPECT_FALSE(form->cbFullLog->isChecked());
  EXPECT_TRUE(form->CmdBreakOnError->isChecked());
  EXPECT_FALSE(form->CmdDbListView->isChecked());
  EXPECT_EQ(form->cbDBTypeT->currentText(), "PostgreSQL");
  EXPECT_EQ(form->cbDbScM->currentText(), "Script");
  EXPECT_EQ(form->FilenameEditM->text(), "\"/tmp/a.sql\" \"/tmp/b.sql\"");
  EXPECT_EQ(form->EditFileNameUpd->text(), "/tmp/out.sql");
  EXPECT_TRUE(form->cbSaveLogCmp->isChecked());
  EXPECT_EQ(form->LogFileCmp.FileName, dir + "/cmp.log");
  EXPECT_EQ(form->BackupOptions, 3);
  EXPECT_EQ(form->RestorePageSize, 8192);
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  EXPECT_EQ(store->ReadInteger("Common", "MainWindowPage", -1), 4);
  EXPECT_EQ(form->size(), QSize(900, 640));
  // The alias file is written with the settings.
  EXPECT_TRUE(std::filesystem::exists(dir + "/data/Sorvane/Vantrel.cfg"));
}

TEST_F(MainWindow, LogWriterPrefixesAndWritesViewAndFile) {
  std::tm t{};
  t.tm_mday = 3;
  t.tm_mon = 1;
  t.tm_year = 126;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(LogLinePrefix(true, true, t, 45), "03/02/2026 09:05:07 ");
  EXPECT_EQ(LogLinePrefix(false, true, t, 45), "09:05:07.045 ");  // the time alone carries milliseconds
  EXPECT_EQ(LogLinePrefix(true, false, t, 45), "03/02/2026 ");
  EXPECT_EQ(LogLinePrefix(false, false, t, 45), "");

  auto form = Open();
  form->FilenameEditLogCmp->setText(QString::fromStdString(dir + "/cmp.log"));
  form->cbSaveLogCmp->setChecked(true);
  form->cbSaveLogCmpClick();
  form->cbLogDate->setChecked(false);
  form->cbLogTime->setChecked(false);
  // The engine's log procedure is the window's writer.
  ASSERT_TRUE(LogNextLineProc);
  LogNextLineProc("plain line");
  ASSERT_TRUE(WaitFor([&] { return form->LogMemo->LineCount() == 1; }));
  EXPECT_EQ(form->LogMemo->toPlainText(), "plain line");
  std::ifstream in(dir + "/cmp.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_TRUE(ss.str().ends_with("(I)  plain line\r\n")) << ss.str();

  form->AddToLogSum("summary");
  EXPECT_TRUE(form->LogMemoSum->toPlainText().endsWith(" summary"));
  form->CmdClearLogExecute();
  EXPECT_EQ(form->LogMemo->LineCount(), 0);
  EXPECT_TRUE(form->LogMemoSum->toPlainText().isEmpty());
}

TEST_F(MainWindow, WindowSizeCommandCyclesThreeSizes) {
  auto form = Open();
  form->show();
  const QSize sizes[] = {{808, 578}, {1032, 746}, {648, 480}, {808, 578}};
  for (const QSize& s : sizes) {
    form->CmdWindowSize->trigger();
    EXPECT_EQ(form->size(), s);
  }
  EXPECT_EQ(form->CmdWindowSize->text(), "-> 1024x768");
}

// A comparison of two script files, as the command line and the profile
// commands fill the hidden inputs.
class MainWindowCompare : public MainWindow {
 protected:
  void Fill(TIBDBForm& aForm, const std::string& aMaster, const std::string& aTarget) {
    aForm.cbDbScM->setCurrentIndex(1);
    aForm.cbDbScT->setCurrentIndex(1);
    aForm.FilenameEditM->setText(QString::fromStdString(aMaster));
    aForm.FilenameEditT->setText(QString::fromStdString(aTarget));
    aForm.EditFileNameUpd->setText(QString::fromStdString(dir + "/result.sql"));
  }
  // Starts the comparison and waits for its end; the result.
  bool Run(TIBDBForm& aForm, const std::function<void()>& aWhileRunning = {}) {
    std::optional<bool> result;
    QObject::connect(&aForm, &TIBDBForm::CompareFinished, [&](bool r) { result = r; });
    EXPECT_TRUE(aForm.CmdCompareExecute());
    EXPECT_TRUE(aForm.CompareRunning());
    EXPECT_TRUE(aForm.CmdTerminate->isEnabled());
    EXPECT_FALSE(aForm.CmdCompare->isEnabled());
    EXPECT_FALSE(aForm.CmdCompareExecute());  // one at a time
    if (aWhileRunning) aWhileRunning();
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 60000));
    EXPECT_FALSE(aForm.CompareRunning());
    EXPECT_FALSE(aForm.CmdTerminate->isEnabled());
    EXPECT_TRUE(aForm.CmdCompare->isEnabled());
    return result.value_or(false);
  }
};

TEST_F(MainWindowCompare, RunsOffTheWindowThreadAndFillsTheViews) {
  auto form = Open();
  Fill(*form, SORVANE_EXAMPLES "/shop-v2.sql", SORVANE_EXAMPLES "/shop-v1.sql");
  EXPECT_TRUE(Run(*form));
  ASSERT_TRUE(std::filesystem::exists(dir + "/result.sql"));
  EXPECT_GT(std::filesystem::file_size(dir + "/result.sql"), 0u);
  EXPECT_FALSE(form->UpdPage->UpdMemo->text().isEmpty());
  EXPECT_FALSE(form->MemoMetaDataM->toPlainText().isEmpty());
  EXPECT_GT(form->Gauge->maximum(), 0);
  ASSERT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains("< Comparing finished! >"); }));
  EXPECT_TRUE(form->statusBar()->currentMessage().contains("Comparing finished")) << form->statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(form->LogMemoSum->toPlainText().contains("Comparing started."));
}

TEST_F(MainWindowCompare, LongExtractionKeepsTheWindowResponsiveAndStops) {
  // A script big enough that reading it takes a while.
  const std::string big = dir + "/big.sql";
  {
    std::ofstream out(big);
    out << "SET SQL DIALECT 3;\n";
    for (int i = 0; i < 20000; ++i)
      out << "CREATE TABLE T" << i << " (ID INTEGER NOT NULL, NAME VARCHAR(40), CONSTRAINT PK_T" << i
          << " PRIMARY KEY (ID));\n";
  }
  auto form = Open();
  Fill(*form, big, SORVANE_EXAMPLES "/shop-v1.sql");
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  const bool result = Run(*form, [&] {
    // The window's thread keeps running its timers while the engine works.
    EXPECT_TRUE(WaitFor([&] { return ticks >= 5; }, 5000));
    // Stopped once the reading has begun, so that the stop reaches the
    // extraction itself.
    EXPECT_TRUE(WaitFor([&] { return form->LogMemoSum->toPlainText().contains("Comparing started."); }, 5000));
    form->CmdTerminate->trigger();
  });
  EXPECT_FALSE(result);
  EXPECT_GE(ticks, 5);
  EXPECT_FALSE(std::filesystem::exists(dir + "/result.sql"));
  EXPECT_FALSE(TerminateFlag);
}

// A Terminate pressed the moment the command enables it, before the
// comparison's thread has done anything, stops that run; the next run starts
// clean, also after a stop requested while the window was idle.
TEST_F(MainWindowCompare, TerminatePressedAsTheComparisonStartsStopsIt) {
  auto form = Open();
  Fill(*form, SORVANE_EXAMPLES "/shop-v2.sql", SORVANE_EXAMPLES "/shop-v1.sql");
  const std::string result = dir + "/result.sql";
  {
    std::ofstream(result) << "kept";
  }
  int pressed = 0;
  const auto press = QObject::connect(form->CmdTerminate, &QAction::changed, [&] {
    if (form->CmdTerminate->isEnabled() && pressed++ == 0) form->CmdTerminate->trigger();
  });
  EXPECT_FALSE(Run(*form));
  QObject::disconnect(press);
  EXPECT_EQ(pressed, 1);
  std::stringstream kept;
  kept << std::ifstream(result).rdbuf();
  EXPECT_EQ(kept.str(), "kept");
  ASSERT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains("!!! < Comparing finished Abnormally... >"); }));
  EXPECT_FALSE(form->LogMemo->toPlainText().contains("< Comparing finished! >"));
  EXPECT_FALSE(TerminateFlag);

  form->CmdTerminateExecute();
  EXPECT_TRUE(Run(*form));
  kept.str("");
  kept << std::ifstream(result).rdbuf();
  EXPECT_NE(kept.str(), "kept");
  EXPECT_FALSE(kept.str().empty());
  EXPECT_FALSE(TerminateFlag);
}

TEST_F(MainWindowCompare, ClosingDuringAComparisonWaitsForItsEnd) {
  auto form = Open();
  Fill(*form, SORVANE_EXAMPLES "/shop-v2.sql", SORVANE_EXAMPLES "/shop-v1.sql");
  form->show();
  ASSERT_TRUE(form->CmdCompareExecute());
  EXPECT_FALSE(form->close());  // refused while it runs, then closes by itself
  EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); }, 60000));
  EXPECT_FALSE(form->CompareRunning());
}

}  // namespace
}  // namespace qor
