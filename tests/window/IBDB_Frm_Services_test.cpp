// The "IB/FB services" page on a real Firebird 3 server: a backup of the
// chosen alias with its lines in the view and the services log file (and
// none in the file when it is switched off), a batch over ticked aliases
// that runs its tasks at once while the window refuses to close, and the
// option dialogs with their defaults, Cancel and "Set as Default options".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "WindowFixture.h"
#include "app/firebird_service_fixture.h"
#include "model/base/qorMsg.h"
#include "qorLogFile.h"
#include "vxDbAliasMngr.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/vxSrvOptions.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testutil::SaveScreenshot;
using testutil::WaitFor;

// The lines of aText that hold one of aMarks, in their order, as the mark they hold.
std::vector<std::string> Marks(const QString& aText, const std::vector<std::string>& aMarks) {
  std::vector<std::string> found;
  for (const QString& line : aText.split('\n'))
    for (const std::string& mark : aMarks)
      if (line.contains(QString::fromStdString(mark))) {
        found.push_back(mark);
        break;
      }
  return found;
}

class ServicesPage : public testutil::FirebirdServiceTestOn<testutil::WindowTest> {
 protected:
  void TearDown() override {
    form.reset();
    SetShowMsgSink(nullptr);
    FirebirdServiceTestOn::TearDown();
  }
  // Saves the aliases, then opens the window on them.
  void Open(const std::vector<TDatabaseData>& aAliases) {
    TAliasTree tree;
    int id = 0;
    for (const TDatabaseData& a : aAliases) {
      auto d = std::make_unique<TDBInfo_Data>();
      d->DbData().Assign(a);
      d->DbData().ID = ++id;
      d->Caption = a.DatabaseAlias;
      d->KeyValue = id;
      tree.Add(std::move(d));
    }
    LinkAliasTree(tree);
    TDbManager manager;
    ASSERT_TRUE(manager.SaveAliases(tree));
    form = std::make_unique<TIBDBForm>(*store, *config);
    SetShowMsgSink([this](const std::string& aText) { boxes.push_back(aText); });
    form->PageControl1->setCurrentWidget(form->TabSheetSrv);
    form->ExecServiceOptions = [this](TSrvOptionsDlg& aDlg) {
      listed = aDlg.EditDatabases->toPlainText().toStdString();
      if (onDialog) onDialog(aDlg);
      return accept;
    };
  }
  TAliasNode* Node(const std::string& aAlias) const {
    for (TAliasNode* n : form->Aliases.Nodes())
      if (n->Data().DbData().DatabaseAlias == aAlias) return n;
    return nullptr;
  }
  bool WaitDone() {
    return WaitFor([this] { return !form->ServicesRunning(); }, 120000) &&
           WaitFor([this] { return !form->LogMemoGbk->Busy() && form->LogMemoGbk->toPlainText().count(" finished.") >= expectedEnds; }, 10000);
  }
  static TDatabaseData MSSQLAlias(const std::string& aAlias) {
    TDatabaseData d;
    d.DatabaseAlias = aAlias;
    d.SetDatabaseType(TDatabaseType::dbMSSQL);
    d.DatabaseName = "shop";
    return d;
  }

  std::unique_ptr<TIBDBForm> form;
  std::vector<std::string> boxes;
  std::string listed;
  bool accept = true;
  int expectedEnds = 1;
  std::function<void(TSrvOptionsDlg&)> onDialog;
};

TEST_F(ServicesPage, BackupOfTheChosenAliasFillsTheViewTheLogFileAndTheStatus) {
  const std::string db = Build("one");
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB one", db)}));
  const std::string logFile = dir + "/services.log";
  form->ComboTreeS->setCurrentIndex(form->ComboTreeS->findText("FB one"));
  form->cbSaveLogSrv->setChecked(true);
  form->FilenameEditLogSrv->setText(QString::fromStdString(logFile));

  form->CmdDatabaseBackupExecute();
  EXPECT_EQ(listed, "localhost/" + std::to_string(server->Port()) + ":" + db);
  // Running: the commands and the selector are disabled, and the window stays open.
  EXPECT_TRUE(form->ServicesRunning());
  EXPECT_FALSE(form->CmdDatabaseBackup->isEnabled());
  EXPECT_FALSE(form->ComboTreeS->isEnabled());
  EXPECT_EQ(form->StatusPanel1->text().toStdString(),
            "Backup to file: " + db + ".fbk (DB: " + listed + ") started...");
  EXPECT_FALSE(form->close());
  EXPECT_EQ(boxes, std::vector<std::string>{"Service thread(s) active! Wait for finish..."});

  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(form->CmdDatabaseBackup->isEnabled());
  EXPECT_TRUE(form->ComboTreeS->isEnabled());
  EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Backup to file: " + db + ".fbk (DB: " + db + ") finished.");
  const std::vector<std::string> frame = {"> Backup database: " + db + " started.", "   Server version: ",
                                          "   Server implementation: ", "   ForcedWites: On. ODS: 12.0.",
                                          "   [Ignore limbo, No garbage collection]", "gbak:closing file",
                                          "Backup database: \"" + db + "\" finished Successfully.",
                                          "> Backup database: " + db + " finished."};
  EXPECT_EQ(Marks(form->LogMemoGbk->toPlainText(), frame), frame) << form->LogMemoGbk->toPlainText().toStdString();
  // The file has the same lines, each with its date, time and level mark.
  const QString file = QString::fromStdString(testutil::ReadFile(logFile));
  EXPECT_EQ(Marks(file, frame), frame) << file.toStdString();
  EXPECT_TRUE(file.contains("(I)  ")) << file.toStdString();
  EXPECT_TRUE(fs::exists(db + ".fbk"));
  EXPECT_TRUE(WaitFor([this] { return form->LogMemoSum->toPlainText().contains("finished Successfully."); }));
  const std::vector<std::string> summary = {"Backup database: \"" + listed + "\" to \"" + db + ".fbk\" started...",
                                            "Backup database: \"" + db + "\" finished Successfully."};
  EXPECT_EQ(Marks(form->LogMemoSum->toPlainText(), summary), summary);
  SaveScreenshot(*form, "services-backup");

  // Switched off, the file gets nothing more; the view still does.
  form->cbSaveLogSrv->setChecked(false);
  const auto size = fs::file_size(logFile);
  expectedEnds = 2;
  form->CmdDatabaseValidateExecute();
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(form->LogMemoGbk->toPlainText().contains("   [Check DB, Validate DB, Validate Full]"));
  EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Validate (DB: " + db + ") finished.");
  EXPECT_EQ(fs::file_size(logFile), size);
  EXPECT_TRUE(form->close());
}

TEST_F(ServicesPage, ABatchRunsEveryTickedAliasAtOnceAndClearsTheTicks) {
  std::vector<TDatabaseData> aliases;
  for (const char* name : {"A", "B", "C"}) aliases.push_back(Alias(std::string("FB ") + name, Build(name)));
  aliases.push_back(MSSQLAlias("MS shop"));
  ASSERT_NO_FATAL_FAILURE(Open(aliases));
  for (const TDatabaseData& a : aliases) form->SetChecked(Node(a.DatabaseAlias), true);
  expectedEnds = 3;

  form->CmdDatabaseBackupExecute();
  // The dialog listed the four ticked aliases; three tasks run at once now,
  // the MS SQL Server alias was told off, and every tick is cleared.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
  EXPECT_NE(listed.find("shop"), std::string::npos) << listed;
  EXPECT_TRUE(form->ServicesRunning());
  EXPECT_EQ(form->AliasCheckCount(), 0);
  for (const TDatabaseData& a : aliases) EXPECT_FALSE(form->IsChecked(Node(a.DatabaseAlias)));
  EXPECT_FALSE(form->close());
  EXPECT_EQ(boxes.size(), 1u);

  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(form->LogMemoGbk->toPlainText().contains("Backup implemented only for Interbase/Firebird databases."));
  EXPECT_TRUE(WaitFor([this] { return form->LogMemoSum->toPlainText().count("finished Successfully.") == 3; }));
  // The batch's lines come before any verdict: the tasks ran side by side.
  const QString sum = form->LogMemoSum->toPlainText();
  EXPECT_EQ(Marks(sum, {"## Batch Backup", "\" started...", "finished Successfully."}),
            (std::vector<std::string>{"## Batch Backup", "\" started...", "\" started...", "\" started...",
                                      "## Batch Backup", "finished Successfully.", "finished Successfully.",
                                      "finished Successfully."}))
      << sum.toStdString();
  EXPECT_LT(sum.indexOf("## Batch Backup started."), sum.indexOf("## Batch Backup finished."));
  for (const TDatabaseData& a : aliases)
    if (a.DatabaseType() == TDatabaseType::dbInterBase) {
      EXPECT_TRUE(fs::exists(a.BkpFileName)) << a.BkpFileName;
    }
  EXPECT_TRUE(form->close());
}

// The dialogs need no server: the chosen alias is of another type.
TEST_F(ServicesPage, DialogsOpenWithTheStoredDefaultsAndKeepThemUnlessAsked) {
  ASSERT_NO_FATAL_FAILURE(Open({MSSQLAlias("MS shop")}));
  form->ComboTreeS->setCurrentIndex(form->ComboTreeS->findText("MS shop"));
  struct Case {
    const char* shot;
    void (TIBDBForm::*command)();
    const char* title;
    const char* ok;
    std::vector<bool> checked;
  } cases[] = {
      {"services-backup-dialog", &TIBDBForm::CmdDatabaseBackupExecute, "Backup...", "Backup",
       {false, true, false, true, false, false, false}},
      {"services-restore-dialog", &TIBDBForm::CmdDatabaseRestoreExecute, "Restore...", "Restore",
       {false, false, false, false, true, true, false}},
      {"services-validate-dialog", &TIBDBForm::CmdDatabaseValidateExecute, "Validate...", "Validate",
       {false, true, false, false, false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    accept = false;
    onDialog = [&](TSrvOptionsDlg& aDlg) {
      EXPECT_EQ(aDlg.windowTitle().toStdString(), c.title);
      EXPECT_EQ(aDlg.OkBtn->text().toStdString(), c.ok);
      ASSERT_EQ(aDlg.OptionBoxes.size(), c.checked.size());
      for (std::size_t i = 0; i < c.checked.size(); ++i) EXPECT_EQ(aDlg.OptionBoxes[i]->isChecked(), c.checked[i]) << i;
      SaveScreenshot(aDlg, c.shot);
      aDlg.OptionBoxes[0]->setChecked(true);
    };
    // Cancel: nothing starts and the defaults stay.
    (form.get()->*c.command)();
    EXPECT_EQ(listed, "shop");
    EXPECT_TRUE(form->ComboTreeS->isEnabled());
    EXPECT_EQ(form->LogMemoGbk->toPlainText().count("implemented only"), 0);
  }
  EXPECT_EQ(form->BackupOptions, 10);
  EXPECT_EQ(form->RestoreOptions, 48);
  EXPECT_EQ(form->ValidateOptions, 194);

  // OK without "Set as Default options": the run takes the dialog's options, the defaults stay.
  accept = true;
  onDialog = [](TSrvOptionsDlg& aDlg) { aDlg.OptionBoxes[0]->setChecked(true); };
  form->CmdDatabaseBackupExecute();
  EXPECT_EQ(form->CurBackupOptions, 11);
  EXPECT_EQ(form->BackupOptions, 10);
  EXPECT_TRUE(WaitFor([this] {
    return form->LogMemoGbk->toPlainText().contains("Backup implemented only for Interbase/Firebird databases.");
  }));
  EXPECT_TRUE(form->ComboTreeS->isEnabled());
  // With it, they become the defaults; the page size follows every confirmed restore dialog.
  onDialog = [](TSrvOptionsDlg& aDlg) {
    aDlg.cbDefault->setChecked(true);
    aDlg.SetOptions(1);
    auto& restore = dynamic_cast<TOptionsRestoreDlg&>(aDlg);
    EXPECT_EQ(restore.PageSize(), 1024);
    restore.SelectPageSize(4096);
  };
  form->CmdDatabaseRestoreExecute();
  EXPECT_EQ(form->RestoreOptions, 1);
  EXPECT_EQ(form->RestorePageSize, 4096);
  // A stored page size shows; one not in the list leaves the first item.
  for (const auto& [stored, shown] : {std::pair{4096, 4096}, std::pair{3000, 1024}}) {
    form->RestorePageSize = stored;
    int seen = 0;
    onDialog = [&seen](TSrvOptionsDlg& aDlg) { seen = dynamic_cast<TOptionsRestoreDlg&>(aDlg).PageSize(); };
    accept = false;
    form->CmdDatabaseRestoreExecute();
    EXPECT_EQ(seen, shown) << stored;
  }
}

}  // namespace
}  // namespace qor
