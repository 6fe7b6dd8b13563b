// The "Update script" page in the main window, offscreen: a comparison's
// statements in every mode with the focused line, the keys and the
// warnings; loading scripts through the executors of Firebird and
// PostgreSQL aliases and the message viewer; F8 against a live Firebird
// database; and Execute against a live PostgreSQL target with one statement
// left out, compared again. Screenshots of the page and of the viewer.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "window/qorThreadLogView.h"
#include <Qsci/qsciscintilla.h>

#include "WindowFixture.h"
#include "app/firebird_harness.h"
#include "app/postgres_harness.h"
#include "model/base/qorMsg.h"
#include "model/objects/qorClasses.h"
#include "vxDbAliasMngr.h"
#include "vxQorDataMod.h"
#include "window/IBDB_Frm.h"
#include "window/vxShowErrors.h"
#include "window/qor_VTDataTree.h"
#include "window/vxUpdScriptPage.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;
using testutil::WaitFor;

class UpdatePage : public testutil::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Before any client library is loaded: the embedded engine's lock folder.
    ASSERT_FALSE(testutil::EngineLockDir().empty());
  }
  void TearDown() override {
    form.reset();
    TerminateFlag = false;
    WindowTest::TearDown();
  }
  void WriteAliases(const std::vector<TDatabaseData>& aAliases) {
    TAliasTree tree;
    std::int32_t id = 0;
    for (const TDatabaseData& d : aAliases) {
      auto data = std::make_unique<TDBInfo_Data>();
      data->DbData().Assign(d);
      data->DbData().ID = ++id;
      data->Caption = d.DatabaseAlias;
      data->KeyValue = id;
      tree.Add(std::move(data));
    }
    TDbManager manager;
    std::filesystem::create_directories(dir + "/data/Sorvane");
    manager.SetCfgFileName(dir + "/data/Sorvane/Vantrel.cfg");
    ASSERT_TRUE(manager.SaveAliases(tree));
  }
  static TDatabaseData Alias(const std::string& aName, TDatabaseType aType, std::int32_t aVersion,
                             const std::string& aDatabase, const std::string& aUser, int aPort = 0) {
    TDatabaseData d;
    d.DatabaseAlias = aName;
    d.SetDatabaseType(aType);
    d.InternalServerVersion = aVersion;
    d.SetProtocol(aPort ? TQORProtocol::ptTCP : TQORProtocol::ptLocal);
    d.SetWinAuth(false);
    d.DatabaseName = aDatabase;
    d.UserName = aUser;
    // The engines here trust the login; a password keeps the login dialog away.
    d.Password = "masterkey";
    if (aPort) {
      d.HostName = "127.0.0.1";
      d.Port = aPort;
    }
    return d;
  }
  static TDatabaseData PgAlias(const std::string& aName, const std::string& aDb, int aPort) {
    return Alias(aName, TDatabaseType::dbPostgreSQL, static_cast<std::int32_t>(TPGSQLServerVersionType::st_PostgreSQL_12x),
                 aDb, "postgres", aPort);
  }
  static TDatabaseData FbAlias(const std::string& aName, const std::string& aDb) {
    return Alias(aName, TDatabaseType::dbInterBase, static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30),
                 aDb, "SYSDBA");
  }
  void Open() {
    form = std::make_unique<TIBDBForm>(*store, *config);
    SetShowMsgSink([this](const std::string& m) { boxes.push_back(m); });
    form->ShowLoadMessages = [this](TMsgManager& m) {
      viewerCounts = {m.MsgCount(), m.ErrCount(), m.WrnCount()};
    };
    // Execute script asks first: the tests answer Yes and keep the question.
    form->AskExecuteScript = [this](const QString& aText) {
      questions.push_back(aText.toStdString());
      return true;
    };
    form->resize(1100, 700);
    form->PageControl1->setCurrentWidget(form->TabSheetUpdScript);
  }
  TUpdScriptPage& Page() { return *form->UpdPage; }
  void Choose(QComboBox* aBox, const std::string& aAlias) {
    const int i = aBox->findText(QString::fromStdString(aAlias));
    ASSERT_GE(i, 0) << aAlias;
    aBox->setCurrentIndex(i);
  }
  std::string Write(const std::string& aName, const std::string& aText) {
    std::ofstream(dir + "/" + aName, std::ios::binary) << aText;
    return dir + "/" + aName;
  }
  bool CompareNow() {
    std::optional<bool> result;
    auto c = QObject::connect(form.get(), &TIBDBForm::CompareFinished, [&](bool r) { result = r; });
    EXPECT_TRUE(form->CmdCompareExecute());
    // A comparison holds the update page's commands too.
    EXPECT_FALSE(Page().CmdUpdScriptLoad->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
    QObject::disconnect(c);
    return result.value_or(false);
  }
  // Starts a run and waits for its end; the result.
  bool RunNow(const std::function<bool()>& aStart) {
    std::optional<bool> result;
    auto c = QObject::connect(form.get(), &TIBDBForm::RunFinished, [&](bool r) { result = r; });
    if (!aStart()) {
      QObject::disconnect(c);
      return false;
    }
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
    QObject::disconnect(c);
    return result.value_or(false);
  }
  TUpdNode* NodeByText(const std::string& aText) {
    for (TUpdNode* n = Page().Script.Tree.First(); n; n = Page().Script.Tree.Next(n))
      if (TUpdTree::Text(*n) == aText) return n;
    ADD_FAILURE() << "no node " << aText << "\n" << Page().Script.Tree.Dump();
    return nullptr;
  }
  void Key(int aKey) {
    QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier);
    QApplication::sendEvent(Page().TreeView, &press);
  }
  std::string MemoLine(int aLine) { return Page().UpdMemo->text(aLine).trimmed().toStdString(); }

  std::unique_ptr<TIBDBForm> form;
  std::vector<std::string> boxes;
  std::vector<std::string> questions;
  std::optional<std::tuple<int, int, int>> viewerCounts;
};

TEST_F(UpdatePage, ComparisonModesFocusKeysWarningsAndScreenshots) {
  ASSERT_NO_FATAL_FAILURE(Open());
  form->cbDbScM->setCurrentIndex(1);
  form->cbDbScT->setCurrentIndex(1);
  form->FilenameEditM->setText(SORVANE_EXAMPLES "/shop-v2.sql");
  form->FilenameEditT->setText(SORVANE_EXAMPLES "/shop-v1.sql");
  form->EditFileNameUpd->setText(QString::fromStdString(dir + "/result.sql"));
  ASSERT_TRUE(CompareNow());
  TUpdScriptPage& page = Page();
  ASSERT_NE(page.Script.Exec, nullptr);
  ASSERT_FALSE(page.Script.Tree.Empty());
  EXPECT_EQ(page.Script.Mode, 0);

  // The focused statement shows its line and highlights it in the script view.
  form->show();
  TUpdNode* second = page.Script.Tree.Next(page.Script.Tree.First());
  ASSERT_NE(second, nullptr);
  page.TreeView->setCurrentIndex(page.Model->IndexOf(second));
  EXPECT_EQ(page.FocusedNode(), second);
  const int line = second->statement->Line;
  EXPECT_EQ(page.LabelLine->text().toStdString(), "Line: " + std::to_string(line + 1));
  EXPECT_EQ(page.LightLine(), line + 1);
  EXPECT_NE(page.UpdMemo->markersAtLine(line), 0u);
  EXPECT_EQ(MemoLine(line).rfind(second->statement->Text().ToVector().front(), 0), 0u) << MemoLine(line);
  // The editor tells its caret's moves as it updates.
  const QString caret = QString("%1:%2").arg(line + 1, 5).arg(1, 5);
  EXPECT_TRUE(WaitFor([&] { return form->statusBar()->currentMessage() == caret; }, 5000))
      << form->statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(page.CmdItemDisable->isEnabled());
  EXPECT_FALSE(page.CmdItemEnable->isEnabled());

  // Space disables the statement and moves on; the saved script leaves it out.
  TStatement* left = second->statement;
  Key(Qt::Key_Space);
  EXPECT_TRUE(left->Disabled);
  EXPECT_EQ(page.FocusedNode(), page.Script.Tree.Next(second));
  EXPECT_TRUE(page.CmdUpdScriptSave->isEnabled());
  EXPECT_EQ(page.Model->data(page.Model->IndexOf(second), Qt::ForegroundRole).value<QColor>(),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));

  // An error of a statement becomes a one-line warning; focusing it
  // focuses the statement and shows the error below the script.
  TStatement* failed = page.Script.Tree.First()->statement;
  failed->SetErrMsg("unsuccessful metadata update\r\nTable in use\nretry");
  // The comparer's own warnings come first; the error is appended and focused.
  const int warnings = page.WrnTree->topLevelItemCount();
  page.AddErrorWarnings(*page.Script.Exec);
  ASSERT_EQ(page.WrnTree->topLevelItemCount(), warnings + 1);
  EXPECT_FALSE(page.WrnTree->isHidden());
  EXPECT_EQ(page.WrnTree->currentItem(), page.WrnTree->topLevelItem(warnings));
  EXPECT_EQ(page.WrnTree->topLevelItem(warnings)->text(0).toStdString(),
            "unsuccessful metadata update Table in use retry");
  page.FocusWarning(warnings);
  EXPECT_EQ(page.FocusedNode()->statement, failed);
  EXPECT_FALSE(page.UpdErrMemo->isHidden());
  EXPECT_EQ(page.UpdErrMemo->toPlainText().toStdString(), "unsuccessful metadata update\nTable in use\nretry");
  // Both panes take the room of what they hold; the script view the rest.
  QApplication::processEvents();
  const int rowHeight = page.WrnTree->visualItemRect(page.WrnTree->topLevelItem(0)).height();
  EXPECT_LE(page.WrnTree->height(), page.WrnTree->topLevelItemCount() * rowHeight + 12);
  EXPECT_LE(page.UpdErrMemo->height(), 3 * page.UpdErrMemo->fontMetrics().lineSpacing() + 16);
  page.Refresh();

  // Every mode, with a screenshot; the cycle command goes round to mode 0.
  for (int mode = 0; mode < kUpdTreeModes; ++mode) {
    page.CmdUpdateTree[mode]->trigger();
    EXPECT_EQ(page.Script.Mode, mode);
    EXPECT_EQ(form->UpdateTreeMode, mode);
    EXPECT_EQ(page.CmdStatSeqTree->toolTip().toStdString(), UpdTreeMode(mode).Hint);
    SaveScreenshot(*form, "update-page-mode-" + std::to_string(mode));
  }
  EXPECT_EQ(page.Script.Tree.Roots().size(), 1u);  // mode 4: the one failed statement
  page.CmdStatSeqTree->trigger();
  EXPECT_EQ(page.Script.Mode, 0);
  EXPECT_EQ(page.FocusedNode()->statement, failed);
  EXPECT_TRUE(page.CmdUpdateTree[4]->isChecked());  // cycling keeps the mark
}

// One F9 in the window, pressed where the user works: on the update page's
// statement tree and script view and on the Compare page's object tree it
// runs Execute script once (the empty script of the start); the page's
// button and the window's menu run the same command. Show errors of the
// window shows the page's error pane.
TEST_F(UpdatePage, F9AndShowErrorsReachTheUpdatePageFromTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  int runs = 0;
  QObject::connect(form.get(), &TIBDBForm::RunFinished, [&] { ++runs; });
  auto runsOnce = [&](const std::function<void()>& aPress, const std::string& aWhere) {
    const int before = runs;
    aPress();
    EXPECT_TRUE(form->CompareRunning()) << aWhere;
    // A run holds the commands of both pages.
    for (QAction* a : {Page().CmdExecuteScript, Page().CmdUpdScriptLoad, form->CmdExecuteScript, form->CmdShowDiff})
      EXPECT_FALSE(a->isEnabled()) << aWhere << " " << a->objectName().toStdString();
    EXPECT_TRUE(WaitFor([&] { return runs > before; }, 60000)) << aWhere;
    EXPECT_EQ(runs, before + 1) << aWhere;
  };
  form->PageControl2->setCurrentWidget(form->TabSheetDBTree);
  struct Case {
    QWidget* page;
    QWidget* focus;
  };
  for (const Case& c : {Case{form->TabSheetUpdScript, Page().TreeView}, Case{form->TabSheetComp, form->DBTree},
                        Case{form->TabSheetUpdScript, Page().UpdMemo}}) {
    form->PageControl1->setCurrentWidget(c.page);
    c.focus->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.focus->hasFocus(); }, 2000)) << c.focus->objectName().toStdString();
    runsOnce([&] { QTest::keyClick(c.focus, Qt::Key_F9); }, c.focus->objectName().toStdString());
  }
  runsOnce([&] { Page().CmdExecuteScript->trigger(); }, "the page's button");
  runsOnce([&] { form->CmdExecuteScript->trigger(); }, "the window's menu");
  EXPECT_EQ(form->LogMemoSum->toPlainText().count("Execute script: started."), 5);

  // Show errors opens and closes the page's error pane once it holds something.
  form->PageControl1->setCurrentWidget(form->TabSheetUpdScript);
  form->CmdShowErr->setChecked(true);
  EXPECT_FALSE(Page().UpdErrMemo->isVisible());
  form->CmdShowErr->setChecked(false);
  Page().UpdErrMemo->setPlainText("ERROR: relation \"t\" does not exist");
  form->CmdShowErr->setChecked(true);
  EXPECT_TRUE(Page().UpdErrMemo->isVisible());
  form->CmdShowErr->setChecked(false);
  EXPECT_FALSE(Page().UpdErrMemo->isVisible());
}

TEST_F(UpdatePage, LoadScriptFromFileThroughTheAliasType) {
  WriteAliases({FbAlias("FB", dir + "/none.fdb"), PgAlias("PG", "postgres", 1),
                Alias("ACCESS", TDatabaseType::dbMSAccess, 0, dir + "/x.mdb", "")});
  ASSERT_NO_FATAL_FAILURE(Open());
  TUpdScriptPage& page = Page();

  // No alias chosen.
  form->CmdUpdScriptLoadExecute(Write("none.sql", "CREATE TABLE A (X INTEGER);\n"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back(), "Please select database to script executing...");

  const struct {
    const char* alias;
    const char* script;
    const char* first;  // the first statement shown
    int statements;
  } cases[] = {
      {"FB", "CREATE TABLE A (X INTEGER);\nCREATE VIEW V AS SELECT X FROM A;\n", "CREATE TABLE A (X INTEGER)", 2},
      {"PG", "CREATE TABLE a (x integer);\nCREATE SEQUENCE s;\nCREATE INDEX ix ON a (x);\n",
       "CREATE TABLE a (x integer)", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    Choose(form->ComboTreeSc, c.alias);
    page.CmdUpdateTree[4]->trigger();  // a load shows mode 4 as mode 0
    form->CmdUpdScriptLoadExecute(Write(std::string(c.alias) + ".sql", c.script));
    EXPECT_EQ(page.Script.Mode, 0);
    ASSERT_NE(page.Script.Exec, nullptr);
    EXPECT_EQ(page.Script.Exec, form->DataMod().Sorvane.SQLExec());
    int shown = 0;
    for (TUpdNode* n = page.Script.Tree.First(); n; n = page.Script.Tree.Next(n))
      if (n->statement && n->statement->Typ != TStatType::stSet && n->statement->Typ != TStatType::stConnect) ++shown;
    EXPECT_EQ(shown, c.statements) << page.Script.Tree.Dump();
    EXPECT_TRUE(page.UpdMemo->text().contains(c.first)) << page.UpdMemo->text().toStdString();
    EXPECT_FALSE(viewerCounts.has_value());
  }

  // A script with errors opens the viewer with the counts.
  Choose(form->ComboTreeSc, "FB");
  form->CmdUpdScriptLoadExecute(Write("bad.sql", "CREATE TABLE A (X INTEGER;\nCREATE TABLE B (Y INTEGER);\n"));
  ASSERT_TRUE(viewerCounts.has_value());
  EXPECT_GE(std::get<0>(*viewerCounts), 1);
  EXPECT_GE(std::get<1>(*viewerCounts), 1);
  // The viewer itself: the counts, the file shown with the caret at the message.
  TMsgManager& messages = *page.Script.Exec->MsgManager();
  TFormShowErr viewer;
  viewer.ShowMessages(messages);
  EXPECT_EQ(viewer.Panels[1]->text().toStdString(), "Messages: " + std::to_string(messages.MsgCount()));
  EXPECT_EQ(viewer.Panels[2]->text().toStdString(), "Errors: " + std::to_string(messages.ErrCount()));
  EXPECT_EQ(viewer.Panels[3]->text().toStdString(), "Warnings: " + std::to_string(messages.WrnCount()));
  ASSERT_GE(viewer.Tree->topLevelItemCount(), 1);
  const TMsgData* m = viewer.FocusedMessage();
  ASSERT_NE(m, nullptr);
  if (!m->FileName.empty()) {
    EXPECT_EQ(viewer.ScriptFileName, m->FileName);
    EXPECT_TRUE(viewer.Memo->text().contains("CREATE TABLE B"));
  }
  EXPECT_EQ(TFormShowErr::RowText("  first\r\nsecond \n"), "first | second");
  viewer.resize(800, 500);
  SaveScreenshot(viewer, "message-viewer");

  // A type without an executor: the message, and F8 and F9 afterwards refuse.
  boxes.clear();
  Choose(form->ComboTreeSc, "ACCESS");
  form->CmdUpdScriptLoadExecute(Write("acc.sql", "CREATE TABLE A (X INTEGER);\n"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back(), "Script loading not supported for selected database...");
  EXPECT_EQ(form->DataMod().Sorvane.SQLExec(), nullptr);
  EXPECT_FALSE(form->CmdExecuteStatementExecute());
  EXPECT_FALSE(form->CmdExecuteScriptExecute());
  EXPECT_FALSE(form->CompareRunning());
  // No alias for F8.
  form->ComboTreeSc->setCurrentIndex(-1);
  boxes.clear();
  EXPECT_FALSE(form->CmdExecuteStatementExecute());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back(), "Database not select...");
}

TEST_F(UpdatePage, ExecuteStatementAgainstALiveFirebirdDatabaseKeepsItsError) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  const std::string db = dir + "/f8.fdb";
  Write("create.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\nCREATE TABLE T (ID INTEGER);\nCOMMIT;\n");
  const testutil::RunResult made =
      testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", "create.sql"}, dir, {{"FIREBIRD_LOCK", testutil::EngineLockDir()}});
  ASSERT_EQ(made.ExitCode, 0) << made.Out << made.Err;
  WriteAliases({FbAlias("FB", db)});
  ASSERT_NO_FATAL_FAILURE(Open());
  Choose(form->ComboTreeSc, "FB");
  form->CmdUpdScriptLoadExecute(
      Write("f8.sql", "CREATE TABLE T (ID INTEGER);\nCREATE TABLE U (ID INTEGER);\nCREATE TABLE W (ID INTEGER);\n"));
  TUpdScriptPage& page = Page();
  TUpdNode* t = NodeByText("T: create");
  TUpdNode* u = NodeByText("U: create");
  ASSERT_TRUE(t && u);
  TStatement* st = t->statement;

  // The table exists: the statement fails and keeps the server's error.
  page.FocusNode(t);
  ASSERT_TRUE(page.CmdExecuteStatement->isEnabled());
  EXPECT_FALSE(RunNow([&] { return form->CmdExecuteStatementExecute(); }));
  EXPECT_FALSE(st->ErrMsg().empty());
  EXPECT_EQ(TUpdTree::StateImage(*t), 5);
  EXPECT_EQ(page.FocusedNode(), page.Script.Tree.Next(t));
  EXPECT_TRUE(page.TreeView->isEnabled());

  // Mended, it runs again and loses the error it had.
  st->SetLines({"CREATE TABLE SV_RERUN (A INTEGER)"});
  page.FocusNode(t);
  EXPECT_TRUE(RunNow([&] { return form->CmdExecuteStatementExecute(); }));
  EXPECT_TRUE(st->ErrMsg().empty()) << st->ErrMsg();

  // A disabled statement runs too, and its table is there afterwards: the
  // same statement a second time fails.
  page.FocusNode(u);
  page.CmdItemDisableExecute();
  ASSERT_TRUE(u->statement->Disabled);
  page.FocusNode(u);
  EXPECT_TRUE(RunNow([&] { return form->CmdExecuteStatementExecute(); }));
  EXPECT_TRUE(u->statement->ErrMsg().empty()) << u->statement->ErrMsg();
  page.FocusNode(u);
  EXPECT_FALSE(RunNow([&] { return form->CmdExecuteStatementExecute(); }));
  EXPECT_FALSE(u->statement->ErrMsg().empty());
}

TEST_F(UpdatePage, ExecuteLeavesOnlyTheDisabledStatementsDifference) {
  if (!std::filesystem::exists(testutil::kPGBin + "/initdb")) GTEST_SKIP() << "PostgreSQL 15 is not installed";
  testutil::PostgresCluster cluster;
  ASSERT_TRUE(cluster.Start()) << cluster.Error();
  auto psql = [&](const std::string& aDb, const std::string& aSql) {
    const std::string file = Write("q.sql", aSql);
    return testutil::RunProgram("psql",
                                {"-h", "127.0.0.1", "-p", std::to_string(cluster.Port()), "-U", "postgres", "-d", aDb,
                                 "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-f", file},
                                dir);
  };
  ASSERT_EQ(psql("postgres", "CREATE DATABASE master;\nCREATE DATABASE target;\n").ExitCode, 0);
  ASSERT_EQ(psql("master",
                 "CREATE TABLE victim (id integer NOT NULL PRIMARY KEY, name varchar(40), note varchar(20));\n"
                 "CREATE TABLE extra (id integer NOT NULL PRIMARY KEY);\n")
                .ExitCode,
            0);
  ASSERT_EQ(psql("target",
                 "CREATE TABLE victim (id integer NOT NULL PRIMARY KEY, name varchar(40));\n"
                 "INSERT INTO victim VALUES (1, 'kept'), (2, 'also kept');\n")
                .ExitCode,
            0);
  WriteAliases({PgAlias("M", "master", cluster.Port()), PgAlias("T", "target", cluster.Port())});
  ASSERT_NO_FATAL_FAILURE(Open());
  form->cbDbScM->setCurrentIndex(0);
  form->cbDbScT->setCurrentIndex(0);
  Choose(form->ComboTreeM, "M");
  Choose(form->ComboTreeT, "T");
  form->EditFileNameUpd->setText(QString::fromStdString(dir + "/result.sql"));
  ASSERT_TRUE(CompareNow());
  TUpdScriptPage& page = Page();
  // The page's commands now run against the compared target, and it says so.
  EXPECT_EQ(form->ComboTreeSc->currentText(), "T");
  EXPECT_EQ(form->LabelUpdTarget->text(), "Runs against: target");
  SaveScreenshot(*form, "update-page-names-its-database");
  // The new column is left out; the new table (and its key) go in.
  TUpdNode* note = NodeByText("victim (note): create");
  ASSERT_NE(note, nullptr);
  page.FocusNode(note);
  Key(Qt::Key_Space);
  ASSERT_TRUE(note->statement->Disabled);

  EXPECT_TRUE(RunNow([&] { return form->CmdExecuteScriptExecute(); })) << page.Script.Tree.Dump();
  // One question before the run, naming the database and what it destroys.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("against the database \"127.0.0.1:target\"?"), std::string::npos) << questions[0];
  EXPECT_NE(questions[0].find("None of its statements destroys data."), std::string::npos) << questions[0];
  QMessageBox question(QMessageBox::Question, "Sorvane", QString::fromStdString(questions[0]),
                       QMessageBox::Yes | QMessageBox::No, form.get());
  SaveScreenshot(question, "execute-question");
  question.close();
  EXPECT_TRUE(page.WrnTree->isHidden());
  EXPECT_FALSE(form->CompareRunning());
  ASSERT_TRUE(CompareNow());
  std::string captions;
  for (TUpdNode* n = page.Script.Tree.First(); n; n = page.Script.Tree.Next(n))
    if (n->statement && n->statement->Typ != TStatType::stConnect && n->statement->Typ != TStatType::stSet)
      captions += TUpdTree::Text(*n) + "\n";
  EXPECT_EQ(captions, "victim (note): create\n");
  // The victim's rows are where they were, still without the left-out column.
  const testutil::RunResult rows =
      psql("target", "SELECT id || ':' || name FROM victim ORDER BY id;\nSELECT count(*) FROM extra;\n");
  EXPECT_EQ(rows.Out, "1:kept\n2:also kept\n0\n") << rows.Err;

  // Compare & Update over the ticked target: compared, updated, compared
  // again finding nothing; the alias is unticked at the end.
  for (const TAliasNode* node : form->Aliases.Nodes())
    if (node->Data().DbData().DatabaseAlias == "T") form->SetChecked(node, true);
  ASSERT_EQ(form->CheckedAliases(), std::vector<std::string>{"T"});
  EXPECT_TRUE(RunNow([&] { return form->CmdCompareUpdateExecute(); })) << form->LogMemoSum->toPlainText().toStdString();
  EXPECT_TRUE(form->CheckedAliases().empty());
  EXPECT_TRUE(form->LogMemoSum->toPlainText().contains("## Batch Compare/Update started."));
  ASSERT_TRUE(CompareNow());
  captions.clear();
  for (TUpdNode* n = page.Script.Tree.First(); n; n = page.Script.Tree.Next(n))
    if (n->statement && n->statement->Typ != TStatType::stConnect && n->statement->Typ != TStatType::stSet)
      captions += TUpdTree::Text(*n) + "\n";
  EXPECT_EQ(captions, "");
  EXPECT_EQ(psql("target", "SELECT id || ':' || name || ':' || coalesce(note, '-') FROM victim ORDER BY id;\n").Out,
            "1:kept:-\n2:also kept:-\n");
}

// Compare & Update changes only the target alias: a target that is a script
// stays one, read from its file on the pass of each ticked alias.
TEST_F(UpdatePage, CompareUpdateKeepsAScriptTarget) {
  const std::string table = "CREATE TABLE t (id integer NOT NULL);\n";
  const std::string master = Write("master.sql", table), target = Write("target.sql", table);
  // Nothing listens there: reading the alias as a database would fail.
  WriteAliases({PgAlias("T", "target", 1)});
  ASSERT_NO_FATAL_FAILURE(Open());
  form->cbDbScM->setCurrentIndex(1);
  form->cbDbScT->setCurrentIndex(1);
  form->cbDBTypeM->setCurrentIndex(5);
  form->cbDBTypeT->setCurrentIndex(5);
  form->FilenameEditM->setText(QString::fromStdString(master));
  form->FilenameEditT->setText(QString::fromStdString(target));
  Choose(form->ComboTreeT, "T");
  for (const TAliasNode* node : form->Aliases.Nodes()) form->SetChecked(node, true);
  ASSERT_EQ(form->CheckedAliases(), std::vector<std::string>{"T"});
  RunNow([&] { return form->CmdCompareUpdateExecute(); });
  // The log view is fed by its own thread.
  const QString line = QString::fromStdString("Extracting target metadata from script(s): " + target);
  EXPECT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains(line); }, 10000))
      << form->LogMemo->toPlainText().toStdString();
  EXPECT_TRUE(form->CheckedAliases().empty());
  EXPECT_EQ(form->cbDbScT->currentIndex(), 1);
  EXPECT_EQ(form->ComboTreeT->currentText(), "T");
}

TEST_F(UpdatePage, TerminateStopsAnExecutionWhileTheWindowGoesOn) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  const std::string db = dir + "/stop.fdb";
  Write("create.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA';\nCOMMIT;\n");
  const auto isql = [&](const std::string& aFile) {
    return testutil::RunProgram("isql-fb", {"-q", "-bail", "-user", "SYSDBA", "-i", aFile},
                                dir, {{"FIREBIRD_LOCK", testutil::EngineLockDir()}});
  };
  ASSERT_EQ(isql("create.sql").ExitCode, 0);
  WriteAliases({FbAlias("FB", db)});
  ASSERT_NO_FATAL_FAILURE(Open());
  Choose(form->ComboTreeSc, "FB");
  constexpr int kTables = 1500;
  std::string script;
  for (int i = 0; i < kTables; ++i) script += "CREATE TABLE T" + std::to_string(i) + " (ID INTEGER);\n";
  form->CmdUpdScriptLoadExecute(Write("many.sql", script));
  ASSERT_EQ(Page().Script.Exec->StatementsCount() > kTables - 1, true);

  std::optional<bool> result;
  QObject::connect(form.get(), &TIBDBForm::RunFinished, [&](bool r) { result = r; });
  ASSERT_TRUE(form->CmdExecuteScriptExecute());
  // While it runs: Terminate offered, the list's commands and a second run refused.
  EXPECT_TRUE(form->CmdTerminate->isEnabled());
  EXPECT_FALSE(Page().TreeView->isEnabled());
  EXPECT_FALSE(Page().CmdItemEdt->isEnabled());
  EXPECT_FALSE(form->CmdExecuteScriptExecute());
  EXPECT_FALSE(form->CmdCompareExecute());
  // The page's tool bar offers one Terminate, which stops this run too.
  QAction* terminate = nullptr;
  int terminates = 0;
  for (QAction* a : Page().ToolBarUpd->actions())
    if (a->text() == "Terminate") {
      terminate = a;
      ++terminates;
    }
  EXPECT_EQ(terminates, 1);
  ASSERT_NE(terminate, nullptr);
  EXPECT_TRUE(terminate->isEnabled());
  form->PageControl1->setCurrentWidget(form->TabSheetUpdScript);
  SaveScreenshot(*form, "update-page-running");
  terminate->trigger();
  ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
  EXPECT_FALSE(*result);
  EXPECT_FALSE(form->CmdTerminate->isEnabled());
  EXPECT_TRUE(Page().TreeView->isEnabled());
  EXPECT_FALSE(TerminateFlag);
  // Stopped early: not every table was made.
  Write("count.sql", "CONNECT '" + db + "';\nSELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0;\n");
  const testutil::RunResult count = isql("count.sql");
  ASSERT_EQ(count.ExitCode, 0) << count.Err;
  std::istringstream out(count.Out);
  std::string word;
  int made = -1;
  while (out >> word)
    if (std::all_of(word.begin(), word.end(), ::isdigit)) made = std::stoi(word);
  EXPECT_GE(made, 0) << count.Out;
  EXPECT_LT(made, kTables) << count.Out;
}

}  // namespace
}  // namespace qor
