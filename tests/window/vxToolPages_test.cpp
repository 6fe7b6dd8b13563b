// The SQL editor and the table-data comparer pages end to end, on live
// servers started for the test: Firebird (a server that checks passwords),
// PostgreSQL 15 and MariaDB. The editor connects, runs queries and DDL and
// keeps its history in the settings; the data page lists tables of each
// server, compares two tables into the update page, and the window's
// Execute script makes the target equal to the master. Screenshots of both
// pages are saved, and one of the alias dialog's Test connect on
// PostgreSQL. Aliases of the OLE DB kinds go through ODBC: a custom
// one to PostgreSQL through psqlODBC and an MS Access file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

#include "WindowFixture.h"
#include "BuildPaths.h"
#include "ProcessTempDir.h"
#include "access/qorConnection_ADODB.h"
#include "access/qorSQL_Exec.h"
#include "model/base/qorMsg.h"
#include "model/objects/qorCompObj.h"
#include "app/firebird_server_harness.h"
#include "app/mariadb_harness.h"
#include "app/postgres_harness.h"
#include "vxDbAliasMngr.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"
#include "window/IBDB_Frm.h"
#include "window/vxDBGridEx.h"
#include "window/vxDbInfDlg.h"
#include "window/vxFrameDBParams.h"
#include "window/vxSQLEditor.h"
#include "window/vxTableDataComparer.h"
#include "window/vxUpdScriptPage.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;

// The ODBC driver entries of the program, in a folder of its own (the
// machine's own entries are neither read nor changed); the reason to skip
// when psqlODBC is missing.
std::string ToolPagesODBCMissing() {
  static const std::string missing = [] {
    const std::string drivers = "/usr/lib/x86_64-linux-gnu/odbc/";
    if (!std::filesystem::exists(drivers + "psqlodbca.so"))
      return std::string("the ODBC driver psqlodbca.so is not installed (Debian package odbc-postgresql)");
    static testutil::TempDir folder("sorvane-odbc");
    std::ofstream(folder.Str() + "/odbcinst.ini") << "[PostgreSQL ANSI]\nDriver=" << drivers << "psqlodbca.so\n";
    std::ofstream(folder.Str() + "/odbc.ini") << "";
    ::setenv("ODBCSYSINI", folder.Str().c_str(), 1);
    ::setenv("ODBCINI", (folder.Str() + "/odbc.ini").c_str(), 1);
    return std::string();
  }();
  return missing;
}
using testutil::WaitFor;

// Presses Connect: the editor connects on its worker, and the press is done
// when the worker is (a press that disconnects is done at once).
void PressConnect(TFormSQLEditor& aEditor) {
  aEditor.CmdConnect->trigger();
  EXPECT_TRUE(WaitFor([&] { return !aEditor.Running(); }, 60000));
}

struct AliasSpec {
  std::string Name;
  TDatabaseType Type;
  std::string Host;
  int Port;
  std::string Database, User, Password;
  std::string ConnectionString = {};
};

class ToolPages : public testutil::PostgresHarness {
 protected:
  ToolPages() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    OpenStore();
  }
  void TearDown() override {
    config.reset();
    store.reset();
    PostgresHarness::TearDown();
  }
  void OpenStore() {
    config.reset();
    store = std::make_unique<TIniSettings>(dir + "/Sorvane.ini");
    config = std::make_unique<tqorConfig>(store.get());
  }
  static void SaveAliases(const std::vector<AliasSpec>& aAliases) {
    TAliasTree tree;
    int id = 0;
    for (const AliasSpec& a : aAliases) {
      auto d = std::make_unique<TDBInfo_Data>();
      TDatabaseData& db = d->DbData();
      db.ID = ++id;
      db.DatabaseAlias = a.Name;
      db.SetDatabaseType(a.Type);
      db.InternalAuthType = 1;
      db.SetProtocol(TQORProtocol::ptTCP);
      if (a.Type == TDatabaseType::dbInterBase) db.InternalServerVersion = 11;
      db.HostName = a.Host;
      db.Port = a.Port;
      db.DatabaseName = a.Database;
      db.UserName = a.User;
      db.Password = a.Password;
      db.ConnectionString = a.ConnectionString;
      d->Caption = a.Name;
      d->KeyValue = id;
      tree.Add(std::move(d));
    }
    LinkAliasTree(tree);
    TDbManager manager;
    ASSERT_TRUE(manager.SaveAliases(tree));
  }
  std::unique_ptr<TIBDBForm> Open() {
    auto form = std::make_unique<TIBDBForm>(*store, *config);
    form->AskExecuteScript = [](const QString&) { return true; };
    form->resize(1100, 760);
    return form;
  }
  void Pg(const std::string& aDb, const std::string& aSQL) {
    WriteFile("pg.sql", aSQL);
    const testutil::RunResult r = Psql(aDb, "pg.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  std::string PgRows(const std::string& aDb, const std::string& aSQL) {
    std::vector<std::string> args = Connection(aDb);
    args.insert(args.end(), {"-X", "-A", "-t", "-c", aSQL});
    return testutil::RunProgram("psql", args, dir).Out;
  }
  // The log's entries without their time stamps; a message of several
  // lines is one entry.
  static QStringList LogLines(const QPlainTextEdit* aLog) {
    QStringList entries;
    const QRegularExpression stamp("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d ");
    for (const QString& l : aLog->toPlainText().split('\n', Qt::SkipEmptyParts)) {
      if (stamp.match(l).hasMatch())
        entries << l.mid(20);
      else if (!entries.isEmpty())
        entries.last() += "\n" + l;
      else
        ADD_FAILURE() << "no time stamp: " << l.toStdString();
    }
    return entries;
  }
  // F9 on the editor's page: the window's Execute script runs the editor's query.
  static bool Exec(TIBDBForm& aForm, const QString& aText) {
    TFormSQLEditor& ed = *aForm.SqlEditor;
    aForm.PageControl1->setCurrentWidget(aForm.TabSheetSqlEditor);
    ed.MemoSql->setText(aText);
    std::optional<bool> done;
    auto c = QObject::connect(&ed, &TFormSQLEditor::ExecFinished, [&](bool r) { done = r; });
    aForm.CmdExecuteScript->trigger();
    EXPECT_TRUE(ed.Running() || done.has_value());
    EXPECT_TRUE(WaitFor([&] { return done.has_value(); }, 60000));
    QObject::disconnect(c);
    return done.value_or(false);
  }
  // "Connect" on a side of the data page, waited for: True when its tables
  // were listed.
  static bool ListTables(TFormTableDataComparer& aPage, bool aTarget) {
    std::optional<bool> listed;
    auto c = QObject::connect(&aPage, &TFormTableDataComparer::TablesListed, [&](bool aSide, bool aListed) {
      if (aSide == aTarget) listed = aListed;
    });
    const bool waited = aPage.GetTables(aTarget) && WaitFor([&] { return listed.has_value(); }, 60000);
    QObject::disconnect(c);
    return waited && *listed;
  }
  static void Choose(QComboBox* aBox, const std::string& aName) {
    const int at = aBox->findText(QString::fromStdString(aName));
    ASSERT_GE(at, 0) << aName;
    aBox->setCurrentIndex(at);
  }

  std::unique_ptr<TIniSettings> store;
  std::unique_ptr<tqorConfig> config;
};

TEST_F(ToolPages, SqlEditorOnLiveFirebirdAndPostgreSQL) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  testutil::FirebirdServer server;
  if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
  const std::string fdb = server.DatabasePath("ed.fdb");
  auto r = server.CreateDatabase(fdb);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  ASSERT_EQ(CreateDb("ed").ExitCode, 0);
  SaveAliases({{"FB ed", TDatabaseType::dbInterBase, "localhost", server.Port(), fdb, "SYSDBA", server.Password()},
               {"PG ed", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "ed", "postgres", "secret-pw"}});
  {
    auto form = Open();
    TFormSQLEditor& ed = *form->SqlEditor;
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(ed.CmdExecSQL->isEnabled());

    // Firebird through its own client: the connect lines, a query, DDL.
    Choose(ed.ComboTree, "FB ed");
    PressConnect(ed);
    ASSERT_TRUE(ed.Connected()) << ed.MemoLog->toPlainText().toStdString();
    TDBInfo_Data fbAlias;
    fbAlias.DbData().SetDatabaseType(TDatabaseType::dbInterBase);
    fbAlias.DbData().SetProtocol(TQORProtocol::ptTCP);
    fbAlias.DbData().HostName = "localhost";
    fbAlias.DbData().Port = server.Port();
    fbAlias.DbData().DatabaseName = fdb;
    EXPECT_EQ(LogLines(ed.MemoLog),
              QStringList({QString::fromStdString("FIB Connecting: " + fbAlias.Database_Name()), "Connecting (FIB): Ok."}));
    EXPECT_TRUE(ed.CmdExecSQL->isEnabled());
    EXPECT_FALSE(ed.MemoLog->toPlainText().contains(QString::fromStdString(server.Password())));
    ASSERT_TRUE(Exec(*form, "select 1 as one from rdb$database"));
    EXPECT_EQ(ed.PageControl->currentWidget(), ed.TabResults);
    EXPECT_EQ(ed.DBGrid->model()->rowCount(), 1);
    // The count, then the times of the steps that took a millisecond or more.
    EXPECT_TRUE(QRegularExpression("^1( Prepare: [0-9:.]+)?( Execute: [0-9:.]+)?$").match(ed.LabelRecCnt->text()).hasMatch())
        << ed.LabelRecCnt->text().toStdString();
    EXPECT_TRUE(LogLines(ed.MemoLog).last().startsWith("Query executing")) << ed.MemoLog->toPlainText().toStdString();
    ASSERT_TRUE(Exec(*form, "create table t1 (id integer, name varchar(20))"));
    ASSERT_TRUE(Exec(*form, "insert into t1 values (5, 'five')"));
    ASSERT_TRUE(Exec(*form, "  select id, name from t1  "));
    ASSERT_EQ(ed.DBGrid->model()->rowCount(), 1);
    EXPECT_EQ(ed.DBGrid->model()->index(0, 1).data().toString(), "five");
    EXPECT_EQ(ed.DBGrid->model()->headerData(0, Qt::Horizontal).toString(), "ID");
    // An error is logged; nothing opens.
    EXPECT_FALSE(Exec(*form, "select * from no_such_table"));
    EXPECT_TRUE(ed.MemoLog->toPlainText().contains("NO_SUCH_TABLE")) << ed.MemoLog->toPlainText().toStdString();
    EXPECT_EQ(ed.LabelRecCnt->text(), "0");

    // Another alias disconnects and does not connect.
    Choose(ed.ComboTree, "PG ed");
    EXPECT_FALSE(ed.Connected());
    EXPECT_EQ(LogLines(ed.MemoLog).last(), "Disconnected...");
    EXPECT_FALSE(ed.CmdConnect->isChecked());
    EXPECT_FALSE(ed.CmdExecSQL->isEnabled());

    // PostgreSQL through the multi-database kind.
    PressConnect(ed);
    ASSERT_TRUE(ed.Connected()) << ed.MemoLog->toPlainText().toStdString();
    EXPECT_EQ(LogLines(ed.MemoLog), QStringList({"Connecting (ZEOS): Ok."}));
    ASSERT_TRUE(Exec(*form, "select 1"));
    EXPECT_EQ(ed.DBGrid->model()->rowCount(), 1);
    EXPECT_TRUE(QRegularExpression("^1( |$)").match(ed.LabelRecCnt->text()).hasMatch())
        << ed.LabelRecCnt->text().toStdString();
    ASSERT_TRUE(Exec(*form, "create table city (id int primary key, name text)"));
    EXPECT_EQ(ed.PageControl->currentWidget(), ed.TabResults);  // the page stays where it was
    ASSERT_TRUE(Exec(*form, "insert into city select g, 'City ' || g from generate_series(1, 40) g"));
    EXPECT_EQ(PgRows("ed", "select count(*) from city"), "40\n");
    // A million rows: the grid holds the first batch, more come as it scrolls.
    ASSERT_TRUE(Exec(*form, "select g, g * 2 as twice from generate_series(1, 1000000) g"));
    TQueryModel& model = *ed.DBGrid->Model();
    EXPECT_EQ(model.RecordCount(), TQueryModel::kFetchRows);
    EXPECT_FALSE(model.AllFetched());
    EXPECT_TRUE(ed.LabelRecCnt->text().startsWith(QString::number(TQueryModel::kFetchRows) + "+"));
    ed.DBGrid->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(model.RecordCount(), TQueryModel::kFetchRows);
    EXPECT_LT(model.RecordCount(), 100000);
    EXPECT_EQ(model.index(TQueryModel::kFetchRows, 1).data().toString(),
              QString::number((TQueryModel::kFetchRows + 1) * 2));
    ASSERT_TRUE(Exec(*form, "select id, name from city where id <= 12 order by id"));
    ed.PageControl->setCurrentWidget(ed.TabEdit);
    SaveScreenshot(*form, "sql_editor_edit");
    ed.PageControl->setCurrentWidget(ed.TabResults);
    SaveScreenshot(*form, "sql_editor_results");

    // Terminate: the statement's result is dropped when it comes.
    {
      ed.MemoSql->setText("select g from generate_series(1, 50000) g");
      std::optional<bool> done;
      auto c = QObject::connect(&ed, &TFormSQLEditor::ExecFinished, [&](bool r) { done = r; });
      ASSERT_TRUE(ed.CmdExecSQLExecute());
      EXPECT_TRUE(ed.CmdTerminate->isEnabled());
      EXPECT_TRUE(ed.ProgressBar->isVisible() || !form->isVisible());
      ed.CmdTerminate->trigger();
      ASSERT_TRUE(WaitFor([&] { return done.has_value(); }, 60000));
      QObject::disconnect(c);
      EXPECT_FALSE(*done);
      EXPECT_EQ(LogLines(ed.MemoLog).last(), "Query terminated.");
      EXPECT_EQ(ed.DBGrid->model()->rowCount(), 0);
      EXPECT_FALSE(ed.CmdTerminate->isEnabled());
      EXPECT_TRUE(ed.CmdExecSQL->isEnabled());
    }
    // A string copied from program source pastes as plain SQL.
    QApplication::clipboard()->setText("'select id'#$D#$A'from city' +");
    ed.CmdPasteSourceString->trigger();
    EXPECT_EQ(ed.MemoSql->text(), "select id\r\n'from city' +");

    // The history: one item per statement, newest first, blanks ignored.
    ASSERT_TRUE(Exec(*form, "select 1   "));
    const std::vector<std::string>& h = ed.History().Items();
    ASSERT_GE(h.size(), 3u);
    EXPECT_EQ(h[0], "select 1");
    EXPECT_EQ(h[1], "select g from generate_series(1, 50000) g");  // a terminated run is history too
    EXPECT_EQ(h[2], "select id, name from city where id <= 12 order by id");
    EXPECT_EQ(std::count(h.begin(), h.end(), "select 1"), 1);
    EXPECT_EQ(ed.EditHistory->itemText(0), "select 1");
    // Choosing an item puts its whole text in the editor.
    ed.EditHistoryChange(2);
    EXPECT_EQ(ed.MemoSql->text(), "select id, name from city where id <= 12 order by id");
  }
  // The next start has the alias, the text and the history back.
  OpenStore();
  EXPECT_EQ(store->ReadString("SQLEditor", "Database", ""), "PG ed");
  EXPECT_EQ(store->ReadString("SQLEditor\\History", "History0", ""), "select 1");
  auto form = Open();
  TFormSQLEditor& ed = *form->SqlEditor;
  EXPECT_EQ(ed.ComboTree->currentText(), "PG ed");
  EXPECT_EQ(ed.MemoSql->text(), "select id, name from city where id <= 12 order by id");
  EXPECT_EQ(ed.EditHistory->itemText(0), "select 1");
  EXPECT_EQ(ed.History().Items().size(), 11u);
}

TEST_F(ToolPages, TableDataListsTablesComparesAndExecutes) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  testutil::FirebirdServer server;
  if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
  const std::string fdb = server.DatabasePath("list.fdb");
  auto r = server.CreateDatabase(fdb);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string script = dir + "/fb.sql";
  std::ofstream(script) << "CONNECT '" << server.Remote(fdb) << "' USER 'SYSDBA' PASSWORD '" << server.Password()
                        << "';\nCREATE TABLE ORDERS (ID INTEGER NOT NULL);\nCREATE TABLE CUSTOMER (ID INTEGER);\n"
                           "COMMIT;\n";
  r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", script}, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  std::string skip;
  testutil::MariaDBServer* maria = testutil::ProgramMariaDB(skip);
  if (!maria) SORVANE_ENGINE_MISSING(skip);
  r = maria->Sql(dir, "CREATE DATABASE tdl; CREATE TABLE tdl.zeta (id int); CREATE TABLE tdl.alpha (id int);");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  ASSERT_EQ(CreateDb("src").ExitCode, 0);
  ASSERT_EQ(CreateDb("dst").ExitCode, 0);
  const std::string items =
      "CREATE TABLE items (id integer PRIMARY KEY, name varchar(40), price numeric(10,2), born date);\n"
      "CREATE TABLE other (x int);\n";
  Pg("src", items + "INSERT INTO items SELECT g, 'Item ' || g, g * 1.25, date '2020-01-01' + g "
                    "FROM generate_series(1, 12) g;\n");
  Pg("dst", items + "INSERT INTO items SELECT g, 'Item ' || g, g * 1.25, date '2020-01-01' + g "
                    "FROM generate_series(3, 14) g;\n"
                    "UPDATE items SET name = 'Changed', price = 0 WHERE id IN (5, 7);\n");
  SaveAliases({{"FB list", TDatabaseType::dbInterBase, "localhost", server.Port(), fdb, "SYSDBA", ""},
               {"My list", TDatabaseType::dbMySQL, "127.0.0.1", maria->Port(), "tdl", "root", ""},
               {"PG dst", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "dst", "postgres", ""},
               {"PG src", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "src", "postgres", ""}});
  std::optional<bool> finished;
  {
    auto form = Open();
    TFormTableDataComparer& page = *form->TableDataComparer;
    form->CmdTableDataComparer->trigger();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetTableData);
    auto tables = [](QComboBox* aBox) {
      QStringList names;
      for (int i = 0; i < aBox->count(); ++i) names << aBox->itemText(i);
      return names;
    };
    // "Get tables" on each server; the Firebird alias has no password: the
    // login is asked, prefilled, at each listing.
    int asked = 0;
    page.AskLogin = [&](const std::string& aDb, std::string& aUser, std::string& aPassword, std::string&) {
      ++asked;
      EXPECT_NE(aDb.find(fdb), std::string::npos) << aDb;
      EXPECT_EQ(aUser, "SYSDBA");
      aPassword = server.Password();
      return true;
    };
    EXPECT_FALSE(page.EditTableM->isEnabled());
    Choose(page.EditDBM, "FB list");
    ASSERT_TRUE(ListTables(page, false));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tables(page.EditTableM).filter(QRegularExpression("^[A-Z]+$")), QStringList({"CUSTOMER", "ORDERS"}));
    EXPECT_TRUE(page.EditTableM->isEnabled());
    EXPECT_EQ(page.EditTableM->currentText(), "CUSTOMER");  // nothing remembered: the first
    Choose(page.EditDBM, "My list");
    EXPECT_FALSE(page.EditTableM->isEnabled());
    EXPECT_EQ(page.EditTableM->count(), 0);
    ASSERT_TRUE(ListTables(page, false));
    EXPECT_EQ(tables(page.EditTableM), QStringList({"alpha", "zeta"}));

    // Two PostgreSQL tables: the target side's table chosen first, then the
    // master's list takes the same name.
    Choose(page.EditDBT, "PG dst");
    ASSERT_TRUE(ListTables(page, true));
    EXPECT_EQ(tables(page.EditTableT), QStringList({"items", "other"}));
    Choose(page.EditTableT, "items");
    Choose(page.EditDBM, "PG src");
    ASSERT_TRUE(ListTables(page, false));
    EXPECT_EQ(page.EditTableM->currentText(), "items");
    page.DefSQLClick(false);
    EXPECT_EQ(page.EditSQLM->toPlainText(), "select * from items\norder by 1");
    page.EditSQLM->clear();
    page.EditKeyFields->setText(" id ");
    page.ScriptFileName->setText(QString::fromStdString(dir + "/data.sql"));
    page.BlobFileName->setText(QString::fromStdString(dir + "/data.LOB"));

    QObject::connect(&page, &TFormTableDataComparer::CompareFinished, [&](bool aResult) { finished = aResult; });
    ASSERT_TRUE(page.BtnCompareClick());
    EXPECT_FALSE(page.BtnCompare->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    EXPECT_TRUE(*finished) << page.MemoErr->toPlainText().toStdString();
    EXPECT_TRUE(page.BtnCompare->isEnabled());
    EXPECT_EQ(page.MemoErr->toPlainText(), "");
    // The statements are the update page's, held by the target type's executor.
    EXPECT_EQ(form->UpdPage->Script.Exec, &form->DataMod().PGSQLExec);
    EXPECT_EQ(form->ComboTreeSc->currentText(), "PG dst");
    const QString shown = form->UpdPage->UpdMemo->text();
    // the two master-only rows in one INSERT
    EXPECT_EQ(shown.count("INSERT INTO"), 1) << shown.toStdString();
    EXPECT_EQ(shown.count("UPDATE "), 2) << shown.toStdString();
    EXPECT_EQ(shown.count("DELETE FROM"), 2) << shown.toStdString();
    EXPECT_EQ(page.MemoScript->text().count("INSERT INTO"), 1);
    EXPECT_EQ(page.MemoScript->text().count("SET standard_conforming_strings = on;"), 1)
        << page.MemoScript->text().toStdString();
    EXPECT_TRUE(page.cbConnect->isHidden());  // no CONNECT for a PostgreSQL target
    EXPECT_TRUE(page.MemoLog->toPlainText().contains("TableDataComparer: Need Update Target-DB (dst)"))
        << page.MemoLog->toPlainText().toStdString();
    EXPECT_EQ(page.ProgressBarM->value(), page.ProgressBarM->maximum());
    EXPECT_TRUE(std::filesystem::exists(dir + "/data.sql"));
    SaveScreenshot(*form, "table_data_comparer");
    form->PageControl1->setCurrentWidget(form->TabSheetUpdScript);
    SaveScreenshot(*form, "table_data_update_page");

    // Execute script runs the statements on the target.
    std::optional<bool> ran;
    QObject::connect(form.get(), &TIBDBForm::RunFinished, [&](bool aResult) { ran = aResult; });
    form->CmdExecuteScript->trigger();
    ASSERT_TRUE(WaitFor([&] { return ran.has_value(); }, 60000));
    EXPECT_TRUE(*ran);
    const std::string rows = "select id, name, price, born from items order by id";
    EXPECT_EQ(PgRows("dst", rows), PgRows("src", rows));

    // A second comparison finds nothing.
    form->PageControl1->setCurrentWidget(form->TabSheetTableData);
    finished.reset();
    ASSERT_TRUE(page.BtnCompareClick());
    ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    EXPECT_TRUE(page.MemoLog->toPlainText().contains("TableDataComparer: No differences encountered..."));
    EXPECT_EQ(form->UpdPage->UpdMemo->text().count("INSERT INTO"), 0);

    // The checks: no table on a side.
    Choose(page.EditDBT, "My list");
    std::vector<std::string> shownMsgs;
    SetShowMsgSink([&](const std::string& aText) { shownMsgs.push_back(aText); });
    EXPECT_FALSE(page.BtnCompareClick());
    SetShowMsgSink(nullptr);
    EXPECT_EQ(shownMsgs, std::vector<std::string>{"Please select the target-table..."});

    // Terminate stops a run: no statements, no script file.
    Choose(page.EditDBT, "PG dst");
    ASSERT_TRUE(ListTables(page, true));
    Choose(page.EditTableT, "items");
    std::filesystem::remove(dir + "/data.sql");
    finished.reset();
    ASSERT_TRUE(page.BtnCompareClick());
    EXPECT_TRUE(page.BtnTerminate->isEnabled());
    page.BtnTerminate->click();
    ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    EXPECT_FALSE(*finished);
    EXPECT_TRUE(page.TableDataComparer.Terminated());
    EXPECT_TRUE(page.MemoErr->toPlainText().contains("The comparison was stopped")) << page.MemoErr->toPlainText().toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir + "/data.sql"));
    // The page's stop is its own: the window's other runs are not stopped.
    EXPECT_FALSE(TerminateFlag);
    // And the window's Terminate is the window's runs': a run of this page
    // goes on to its end.
    finished.reset();
    ASSERT_TRUE(page.BtnCompareClick());
    // Its run fills the executors the window's runs use: none starts meanwhile.
    EXPECT_FALSE(form->CmdProfileCompareDatabases->isEnabled());
    EXPECT_FALSE(form->CmdProfileCompareUpdate->isEnabled());
    EXPECT_FALSE(form->CmdCompareExecute());
    form->CmdTerminateExecute();
    ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    EXPECT_TRUE(*finished) << page.MemoErr->toPlainText().toStdString();
    EXPECT_FALSE(page.TableDataComparer.Terminated());
    EXPECT_TRUE(std::filesystem::exists(dir + "/data.sql"));
    // Closing the window while the page compares: the close is put off, the
    // run asked to stop, and the window closes once the run has ended.
    form->show();
    finished.reset();
    ASSERT_TRUE(page.BtnCompareClick());
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(page.Running());
    ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_FALSE(page.Running());
  }
  // The settings of the page come back.
  OpenStore();
  EXPECT_EQ(store->ReadString("TableDataComparer", "DatabaseMaster", ""), "PG src");
  EXPECT_EQ(store->ReadString("TableDataComparer", "TableMaster", ""), "items");
  EXPECT_EQ(store->ReadString("TableDataComparer", "KeyFields", ""), " id ");
  EXPECT_EQ(store->ReadString("TableDataComparer", "ScriptFileName", ""), dir + "/data.sql");
}

// "Update immediately" asks before it changes a row, naming the table, the
// target database and the rows; No leaves the target as it was, Yes updates
// it and the log says what was changed. The boxes start on two aliases, the
// target's table follows the master's, and a partitioned table is listed.
TEST_F(ToolPages, TableDataUpdateImmediatelyAsksFirstAndReportsTheChange) {
  ASSERT_EQ(CreateDb("src").ExitCode, 0);
  ASSERT_EQ(CreateDb("dst").ExitCode, 0);
  const std::string tables =
      "CREATE TABLE aaa (id int);\n"
      "CREATE TABLE items (id integer PRIMARY KEY, name varchar(40));\n"
      "CREATE TABLE parted (id int, at date) PARTITION BY RANGE (at);\n"
      "CREATE TABLE parted_2024 PARTITION OF parted FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n";
  Pg("src", tables + "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three');\n");
  Pg("dst", tables + "INSERT INTO items VALUES (2, 'old'), (3, 'three'), (4, 'four');\n");
  SaveAliases({{"PG dst", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "dst", "postgres", ""},
               {"PG src", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "src", "postgres", ""},
               {"FB far", TDatabaseType::dbInterBase, "localhost", 3050, "/nowhere.fdb", "SYSDBA", ""},
               {"My far", TDatabaseType::dbMySQL, "127.0.0.1", 1, "shop", "root", ""}});
  auto form = Open();
  TFormTableDataComparer& page = *form->TableDataComparer;
  form->CmdTableDataComparer->trigger();
  EXPECT_EQ(page.cbUpdImm->text(), "Update immediately");
  // nothing stored: the results go to the user's data folder
  // apart from the structure update's Result.SQL
  EXPECT_EQ(page.ScriptFileName->text().toStdString(), GetDataFolder() + "/TableData.SQL");
  EXPECT_EQ(page.BlobFileName->text().toStdString(), GetDataFolder() + "/TableData.LOB");
  // nothing stored: the two sides start on two databases
  EXPECT_EQ(page.EditDBM->currentText(), "FB far");
  EXPECT_EQ(page.EditDBT->currentText(), "My far");
  // The target's script head takes only its own options: CONNECT and SET SQL
  // DIALECT are Firebird's, SET NAMES Firebird's and MySQL's.
  const struct {
    const char* alias;
    bool connect, names, dialect;
  } heads[] = {{"FB far", true, true, true}, {"My far", true, true, false}, {"PG dst", false, false, false}};
  for (const auto& h : heads) {
    SCOPED_TRACE(h.alias);
    Choose(page.EditDBT, h.alias);
    EXPECT_EQ(!page.cbConnect->isHidden(), h.connect);
    EXPECT_EQ(!page.cbNames->isHidden(), h.names);
    EXPECT_EQ(!page.cbDialect->isHidden(), h.dialect);
  }
  Choose(page.EditDBT, "PG src");
  Choose(page.EditDBM, "PG src");
  Choose(page.EditDBT, "PG dst");
  ASSERT_TRUE(ListTables(page, false));
  ASSERT_TRUE(ListTables(page, true));
  QStringList listed;
  for (int i = 0; i < page.EditTableM->count(); ++i) listed << page.EditTableM->itemText(i);
  EXPECT_EQ(listed, QStringList({"aaa", "items", "parted", "parted_2024"}));
  // the target's table follows the master's choice
  Choose(page.EditTableM, "items");
  EXPECT_EQ(page.EditTableT->currentText(), "items");
  page.EditKeyFields->setText("id");
  page.ScriptFileName->setText(QString::fromStdString(dir + "/data.sql"));
  page.cbUpdImm->setChecked(true);

  const std::string rows = "select id, name from items order by id";
  const std::string before = PgRows("dst", rows);
  std::vector<QString> asked;
  bool answer = false;
  page.AskUpdateImmediately = [&](const QString& aQuestion) {
    asked.push_back(aQuestion);
    return answer;
  };
  std::optional<bool> finished;
  QObject::connect(&page, &TFormTableDataComparer::CompareFinished, [&](bool aResult) { finished = aResult; });
  const QString question = "Update the table \"items\" in the database \"127.0.0.1:dst\" now (3 rows)?\n\n"
                           "1 inserted, 1 updated, 1 deleted.";
  struct Case {
    bool answer;
    bool changed;
    const char* log;
  };
  for (const Case& c : {Case{false, false, "TableDataComparer: The target was not updated."},
                        Case{true, true, "TableDataComparer: Target-DB updated (dst): Inserted: 1, Updated: 1, Deleted: 1"}}) {
    SCOPED_TRACE(c.answer ? "Yes" : "No");
    answer = c.answer;
    asked.clear();
    finished.reset();
    ASSERT_TRUE(page.BtnCompareClick());
    ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    EXPECT_TRUE(*finished) << page.MemoErr->toPlainText().toStdString();
    EXPECT_EQ(asked, std::vector<QString>{question});
    EXPECT_EQ(PgRows("dst", rows), c.changed ? PgRows("src", rows) : before);
    const QString log = page.MemoLog->toPlainText();
    EXPECT_TRUE(log.contains(c.log)) << log.toStdString();
    if (c.changed) {
      EXPECT_FALSE(log.contains("No differences encountered")) << log.toStdString();
    }
    page.MemoLog->clear();
  }
  // equal now: nothing is asked
  asked.clear();
  finished.reset();
  ASSERT_TRUE(page.BtnCompareClick());
  ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(page.MemoLog->toPlainText().contains("TableDataComparer: No differences encountered..."));
}

// Connect returns at once: the window goes on while the worker tries the
// server, which here refuses; the failure comes back to the log.
TEST_F(ToolPages, SqlEditorConnectsOffTheWindowsThread) {
  SaveAliases({{"PG nowhere", TDatabaseType::dbPostgreSQL, "127.0.0.1", 1, "none", "postgres", "pw"}});
  auto form = Open();
  TFormSQLEditor& ed = *form->SqlEditor;
  Choose(ed.ComboTree, "PG nowhere");
  ed.CmdConnect->trigger();
  EXPECT_TRUE(ed.Running());
  EXPECT_FALSE(ed.CmdConnect->isEnabled());
  EXPECT_TRUE(ed.CmdTerminate->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return !ed.Running(); }, 60000));
  EXPECT_FALSE(ed.Connected());
  EXPECT_FALSE(ed.CmdConnect->isChecked());
  EXPECT_TRUE(ed.CmdConnect->isEnabled());
  EXPECT_EQ(LogLines(ed.MemoLog).last(), "Connecting (ZEOS)... failed!") << ed.MemoLog->toPlainText().toStdString();
}

// The alias dialog's Test connect on PostgreSQL, on the first tab where the
// connection is typed, whose version line is the longest a server gives
// ("PostgreSQL 15.x (Debian …) on x86_64-pc-linux-gnu, compiled by gcc …,
// 64-bit"): at the dialog's own size the line is read whole, wrapped, with
// nothing to scroll sideways. A wrong password fails, and says so there.
TEST_F(ToolPages, TestConnectShowsThePostgreSQLServersWholeVersionLine) {
  TDbInfDlg dlg(nullptr);
  TDatabaseData d;
  d.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  d.InternalServerVersion = static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_15x);
  d.HostName = "127.0.0.1";
  d.Port = port;
  d.DatabaseName = "postgres";
  d.InternalAuthType = 1;
  d.UserName = "postgres";
  d.Password = "secret";
  dlg.FrameDB->SetData(d);
  dlg.EditAlias->setText("Sales");
  dlg.show();
  EXPECT_EQ(dlg.FrameDB->PageControl->currentWidget(), dlg.FrameDB->TabSheetParams);
  EXPECT_EQ(dlg.FrameDB->EditServerVer->currentText(), "PostgreSQL 15.x");
  EXPECT_TRUE(dlg.FrameDB->BtnTest1->isVisible());
  std::optional<bool> passed;
  QObject::connect(dlg.FrameDB, &TFrameDBParams::TestFinished, [&](bool aPassed) { passed = aPassed; });
  dlg.FrameDB->BtnTest1->click();
  ASSERT_TRUE(WaitFor([&] { return passed.has_value(); }, 60000));
  EXPECT_TRUE(*passed);
  QPlainTextEdit* log = dlg.FrameDB->LogMemo;
  const QString text = log->toPlainText();
  const QStringList lines = text.split('\n');
  const auto version = std::find_if(lines.begin(), lines.end(), [](const QString& aLine) {
    return aLine.contains("PostgreSQL 15") && aLine.contains("64-bit");
  });
  ASSERT_NE(version, lines.end()) << text.toStdString();
  EXPECT_TRUE(text.contains("... Passed.")) << text.toStdString();
  WaitFor([] { return false; }, 100);
  // Wider than the field: it wraps, and no part of it lies beyond a scroll.
  EXPECT_GT(log->fontMetrics().horizontalAdvance(*version), log->viewport()->width());
  EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
  SaveScreenshot(dlg, "alias-dialog-test-connect-postgresql");

  // The same server with a wrong password.
  dlg.FrameDB->EditPassword1->setText("wrong");
  dlg.FrameDB->EditUserName1->setText("nobody_here");
  passed.reset();
  dlg.FrameDB->BtnTest1->click();
  ASSERT_TRUE(WaitFor([&] { return passed.has_value(); }, 60000));
  EXPECT_FALSE(*passed);
  const QString failed = log->toPlainText();
  EXPECT_TRUE(failed.contains("... Failed!")) << failed.toStdString();
  EXPECT_TRUE(failed.contains("nobody_here")) << failed.toStdString();
  EXPECT_FALSE(failed.contains("... Passed.")) << failed.toStdString();
  EXPECT_TRUE(dlg.FrameDB->BtnTest1->isEnabled());
  SaveScreenshot(dlg, "alias-dialog-test-connect-failed");
}

TEST_F(ToolPages, SqlEditorAsksTheFirebirdLoginOfAnAliasWithoutPassword) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  testutil::FirebirdServer server;
  if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
  const std::string fdb = server.DatabasePath("login.fdb");
  auto r = server.CreateDatabase(fdb);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  SaveAliases({{"FB login", TDatabaseType::dbInterBase, "localhost", server.Port(), fdb, "SYSDBA", ""}});
  auto form = Open();
  TFormSQLEditor& ed = *form->SqlEditor;
  int asked = 0;
  std::string given;
  ed.AskLogin = [&](const std::string& aDb, std::string& aUser, std::string& aPassword, std::string&) {
    ++asked;
    EXPECT_NE(aDb.find(fdb), std::string::npos) << aDb;
    EXPECT_EQ(aUser, "SYSDBA");
    aPassword = given;
    return !given.empty();
  };
  Choose(ed.ComboTree, "FB login");
  // Cancelled: nothing is tried.
  PressConnect(ed);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(ed.Connected());
  EXPECT_FALSE(ed.CmdConnect->isChecked());
  EXPECT_EQ(LogLines(ed.MemoLog).last(), "Connecting (FIB)... failed!");
  // Given: it connects, and the password is in no log line.
  given = server.Password();
  PressConnect(ed);
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(ed.Connected()) << ed.MemoLog->toPlainText().toStdString();
  EXPECT_EQ(LogLines(ed.MemoLog).last(), "Connecting (FIB): Ok.");
  EXPECT_FALSE(ed.MemoLog->toPlainText().contains(QString::fromStdString(given)));
  ASSERT_TRUE(Exec(*form, "select 1 as one from rdb$database"));
  EXPECT_EQ(ed.DBGrid->model()->rowCount(), 1);
  // The stored alias keeps no password.
  form.reset();
  TAliasTree tree;
  TDbManager manager;
  ASSERT_TRUE(manager.LoadAliases(tree));
  for (const TAliasNode* node : tree.Nodes()) EXPECT_EQ(node->Data().DbData().Password, "");
}

// The data page starts on the structure page's master and target and
// connects to a chosen alias by itself, on a thread of its own: its table
// lists fill while the window goes on, and an alias that cannot be reached
// says why in the errors pane, with no box in the way of the choosing.
TEST_F(ToolPages, TableDataConnectsWhenAnAliasIsChosen) {
  ASSERT_EQ(CreateDb("src").ExitCode, 0);
  ASSERT_EQ(CreateDb("dst").ExitCode, 0);
  Pg("src", "CREATE TABLE items (id int PRIMARY KEY, name text);\nCREATE TABLE orders (id int);\n");
  Pg("dst", "CREATE TABLE items (id int PRIMARY KEY, name text);\nCREATE TABLE stock (id int);\n");
  SaveAliases({{"FB far", TDatabaseType::dbInterBase, "localhost", 3050, "/nowhere.fdb", "SYSDBA", ""},
               {"PG down", TDatabaseType::dbPostgreSQL, "127.0.0.1", 1, "src", "postgres", ""},
               {"PG dst", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "dst", "postgres", ""},
               {"PG src", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "src", "postgres", ""}});
  // The structure page was left on PG src against PG dst.
  store->WriteString("DataBase", "MasterAlias", "PG src");
  store->WriteString("DataBase", "TargetAlias", "PG dst");
  ASSERT_TRUE(store->UpdateFile());
  auto form = Open();
  TFormTableDataComparer& page = *form->TableDataComparer;
  EXPECT_EQ(page.EditDBM->currentText(), "PG src");
  EXPECT_EQ(page.EditDBT->currentText(), "PG dst");
  for (QToolButton* b : {page.BtnM, page.BtnT}) {
    EXPECT_EQ(b->text(), "Connect");
    EXPECT_TRUE(b->toolTip().startsWith("Connect")) << b->toolTip().toStdString();
  }
  std::vector<std::string> boxes;
  SetShowMsgSink([&](const std::string& aText) { boxes.push_back(aText); });
  auto names = [](QComboBox* aBox) {
    QStringList n;
    for (int i = 0; i < aBox->count(); ++i) n << aBox->itemText(i);
    return n;
  };

  // Shown, the page connects both sides.
  form->show();
  form->CmdTableDataComparer->trigger();
  ASSERT_TRUE(WaitFor([&] { return page.EditTableM->count() > 0 && page.EditTableT->count() > 0; }, 60000))
      << page.MemoErr->toPlainText().toStdString();
  EXPECT_EQ(names(page.EditTableM), QStringList({"items", "orders"}));
  EXPECT_EQ(names(page.EditTableT), QStringList({"items", "stock"}));
  EXPECT_TRUE(page.EditTableM->isEnabled());
  EXPECT_TRUE(page.EditTableT->isEnabled());

  // Choosing another alias connects to it; the list arrives later, the
  // window's thread never waiting for it.
  Choose(page.EditDBM, "PG dst");
  EXPECT_TRUE(page.ListingTables(false));
  EXPECT_EQ(page.EditTableM->count(), 0);
  EXPECT_FALSE(page.EditTableM->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return !page.ListingTables(false); }, 60000));
  EXPECT_EQ(names(page.EditTableM), QStringList({"items", "stock"}));
  Choose(page.EditDBM, "PG src");
  ASSERT_TRUE(WaitFor([&] { return page.EditTableM->count() > 0; }, 60000));
  EXPECT_EQ(names(page.EditTableM), QStringList({"items", "orders"}));
  EXPECT_EQ(page.EditTableT->currentText(), "items");
  SaveScreenshot(*form, "table-data-connected-on-choosing");

  // A server that is down: the reason is in the errors pane, no box.
  Choose(page.EditDBT, "PG down");
  ASSERT_TRUE(WaitFor([&] { return !page.ListingTables(true); }, 60000));
  EXPECT_EQ(page.EditTableT->count(), 0);
  EXPECT_EQ(page.EditTableT->placeholderText(), " < not connected > ");
  EXPECT_TRUE(page.MemoErr->toPlainText().contains("Target (PG down): ")) << page.MemoErr->toPlainText().toStdString();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  // A Firebird alias without a password waits for Connect, which asks.
  int asked = 0;
  page.AskLogin = [&](const std::string&, std::string&, std::string&, std::string&) {
    ++asked;
    return false;
  };
  Choose(page.EditDBT, "FB far");
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(page.ListingTables(true));
  EXPECT_EQ(page.EditTableT->placeholderText(), " < Connect to log in > ");
  page.BtnT->click();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(page.ListingTables(true));  // the login was cancelled
  // Pressed Connect on a server that is down: that is said at once.
  Choose(page.EditDBT, "PG down");
  ASSERT_TRUE(WaitFor([&] { return !page.ListingTables(true); }, 60000));
  EXPECT_FALSE(ListTables(page, true));
  ASSERT_EQ(boxes.size(), 1u);
  SetShowMsgSink(nullptr);
}

// Aliases of the OLE DB kinds: a custom one whose ODBC string reaches
// PostgreSQL through psqlODBC, and an MS Access file.
TEST_F(ToolPages, OLEDBAliasesInTheEditorAndTheDataPage) {
  if (const std::string missing = ToolPagesODBCMissing(); !missing.empty()) SORVANE_ENGINE_MISSING(missing);
  ASSERT_EQ(CreateDb("src").ExitCode, 0);
  ASSERT_EQ(CreateDb("dst").ExitCode, 0);
  const std::string items = "CREATE TABLE items (id integer PRIMARY KEY, name varchar(40), qty integer);\n"
                            "CREATE TABLE other (x int);\n";
  Pg("src", items + "INSERT INTO items SELECT g, 'Item ' || g, g * 3 FROM generate_series(1, 10) g;\n");
  Pg("dst", items + "INSERT INTO items SELECT g, 'Item ' || g, g * 3 FROM generate_series(4, 12) g;\n"
                    "UPDATE items SET name = 'Changed' WHERE id = 6;\n");
  const std::string odbc = "Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=" + std::to_string(port) +
                           ";Database=src;UID=postgres;PWD={se;cr}}et}";
  // The file name the compiler gives is relative to the build folder.
  const std::string mdb =
      (testutil::BuildDir() / std::filesystem::path(__FILE__).parent_path().parent_path() / "data/access/nwind.mdb")
          .lexically_normal()
          .string();
  SaveAliases({{"ODBC src", TDatabaseType::dbCustomOLEDB, "", 0, "", "", "", odbc},
               {"Access nwind", TDatabaseType::dbMSAccess, "", 0, mdb, "", "secret-mdb"},
               {"PG dst", TDatabaseType::dbPostgreSQL, "127.0.0.1", port, "dst", "postgres", ""}});
  auto form = Open();

  // The editor: the alias's own connection string in the log, its password
  // hidden; a query through the driver.
  TFormSQLEditor& ed = *form->SqlEditor;
  Choose(ed.ComboTree, "ODBC src");
  PressConnect(ed);
  ASSERT_TRUE(ed.Connected()) << ed.MemoLog->toPlainText().toStdString();
  EXPECT_EQ(LogLines(ed.MemoLog),
            QStringList({QString::fromStdString(HidePasswordInConnectionString(odbc)), "Connecting (ADO): Ok."}));
  EXPECT_FALSE(ed.MemoLog->toPlainText().contains("se;cr")) << ed.MemoLog->toPlainText().toStdString();
  ASSERT_TRUE(Exec(*form, "select 1"));
  EXPECT_EQ(ed.PageControl->currentWidget(), ed.TabResults);
  EXPECT_EQ(ed.DBGrid->model()->rowCount(), 1);
  EXPECT_EQ(ed.DBGrid->model()->index(0, 0).data().toString(), "1");
  EXPECT_EQ(LogLines(ed.MemoLog), QStringList({"Query executing..."}));
  ASSERT_TRUE(Exec(*form, "create table made_here (a int)"));
  EXPECT_EQ(PgRows("src", "select count(*) from made_here"), "0\n");
  EXPECT_FALSE(Exec(*form, "select * from no_such_table"));
  EXPECT_TRUE(ed.MemoLog->toPlainText().contains("no_such_table")) << ed.MemoLog->toPlainText().toStdString();
  EXPECT_EQ(LogLines(ed.MemoLog).last(), "Query executing...");
  ASSERT_TRUE(Exec(*form, "drop table made_here"));

  // An MS Access alias has no connection string of its own: the built one
  // is logged, its password hidden.
  Choose(ed.ComboTree, "Access nwind");
  PressConnect(ed);
  ASSERT_TRUE(ed.Connected()) << ed.MemoLog->toPlainText().toStdString();
  const QStringList access = LogLines(ed.MemoLog);
  ASSERT_EQ(access.size(), 2) << ed.MemoLog->toPlainText().toStdString();
  EXPECT_EQ(access[0], QString::fromStdString("ADO Connect: " + GetADOConnectionString(TDatabaseType::dbMSAccess, "", mdb, "",
                                                                                       "secret-mdb", false, true, 0,
                                                                                       TQORProtocol::ptLocal)));
  EXPECT_TRUE(access[0].contains(QString::fromStdString(mdb))) << access[0].toStdString();
  EXPECT_FALSE(access[0].contains("secret-mdb")) << access[0].toStdString();
  EXPECT_EQ(access[1], "Connecting (ADO): Ok.");
  // Its rows come through the MDBTools driver.
  ASSERT_TRUE(Exec(*form, "select * from Shippers")) << ed.MemoLog->toPlainText().toStdString();
  EXPECT_EQ(ed.DBGrid->model()->rowCount(), 3);
  EXPECT_EQ(ed.DBGrid->model()->index(0, 1).data().toString(), "Speedy Express");
  PressConnect(ed);
  EXPECT_FALSE(ed.Connected());

  // The data page: the tables of each source's catalog, each once.
  TFormTableDataComparer& page = *form->TableDataComparer;
  form->CmdTableDataComparer->trigger();
  auto tables = [](QComboBox* aBox) {
    QStringList names;
    for (int i = 0; i < aBox->count(); ++i) names << aBox->itemText(i);
    return names;
  };
  Choose(page.EditDBM, "Access nwind");
  ASSERT_TRUE(ListTables(page, false));
  ASSERT_TRUE(ListTables(page, false));
  const QStringList nwind = tables(page.EditTableM);
  EXPECT_TRUE(nwind.contains("Customers")) << nwind.join(",").toStdString();
  EXPECT_EQ(nwind.count("Customers"), 1);
  EXPECT_TRUE(nwind.filter(QRegularExpression("^MSys")).isEmpty()) << nwind.join(",").toStdString();
  EXPECT_TRUE(page.EditTableM->isEnabled());
  Choose(page.EditDBM, "ODBC src");
  ASSERT_TRUE(ListTables(page, false));
  EXPECT_EQ(tables(page.EditTableM), QStringList({"items", "other"}));

  // A table read through the driver against one read by PostgreSQL's own
  // kind: Execute makes the target equal to the master.
  Choose(page.EditDBT, "PG dst");
  ASSERT_TRUE(ListTables(page, true));
  Choose(page.EditTableM, "items");
  Choose(page.EditTableT, "items");
  page.EditSQLM->clear();
  page.EditSQLT->clear();
  // The comparer reads no column list of a custom OLE DB source: the
  // fields are named.
  page.EditKeyFields->setText("id");
  page.EditDataFields->setText("id, name, qty");
  page.ScriptFileName->setText(QString::fromStdString(dir + "/odbc.sql"));
  page.BlobFileName->setText(QString::fromStdString(dir + "/odbc.LOB"));
  std::optional<bool> finished;
  QObject::connect(&page, &TFormTableDataComparer::CompareFinished, [&](bool aResult) { finished = aResult; });
  ASSERT_TRUE(page.BtnCompareClick());
  ASSERT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
  ASSERT_TRUE(*finished) << page.MemoErr->toPlainText().toStdString();
  EXPECT_EQ(page.MemoErr->toPlainText(), "") << page.MemoLog->toPlainText().toStdString();
  const QString shown = form->UpdPage->UpdMemo->text();
  // the three master-only rows in one INSERT
  EXPECT_EQ(shown.count("INSERT INTO"), 1) << shown.toStdString();
  EXPECT_EQ(shown.count("UPDATE "), 1) << shown.toStdString();
  EXPECT_EQ(shown.count("DELETE FROM"), 2) << shown.toStdString();
  std::optional<bool> ran;
  QObject::connect(form.get(), &TIBDBForm::RunFinished, [&](bool aResult) { ran = aResult; });
  form->CmdExecuteScript->trigger();
  ASSERT_TRUE(WaitFor([&] { return ran.has_value(); }, 60000));
  EXPECT_TRUE(*ran);
  const std::string rows = "select id, name, qty from items order by id";
  EXPECT_EQ(PgRows("dst", rows), PgRows("src", rows));

  // An Access table against a PostgreSQL one: the columns of each from its
  // catalog, the Access rows ordered by the program; Execute makes the
  // target equal and a second comparison finds nothing.
  Pg("dst", "CREATE TABLE shippers (shipperid integer PRIMARY KEY, companyname varchar(40), phone varchar(24));\n"
            "INSERT INTO shippers VALUES (2, 'Old name', '(503) 555-3199'), (7, 'Gone', NULL);\n");
  Choose(page.EditDBM, "Access nwind");
  ASSERT_TRUE(ListTables(page, false));
  ASSERT_TRUE(ListTables(page, true));
  Choose(page.EditTableM, "Shippers");
  Choose(page.EditTableT, "shippers");
  page.EditKeyFields->setText("ShipperID");
  page.EditDataFields->clear();
  page.ScriptFileName->setText(QString::fromStdString(dir + "/access.sql"));
  page.BlobFileName->setText(QString::fromStdString(dir + "/access.LOB"));
  const auto compareShippers = [&] {
    finished.reset();
    EXPECT_TRUE(page.BtnCompareClick());
    EXPECT_TRUE(WaitFor([&] { return finished.has_value(); }, 60000));
    return finished.value_or(false);
  };
  ASSERT_TRUE(compareShippers()) << page.MemoErr->toPlainText().toStdString();
  EXPECT_TRUE(page.MemoLog->toPlainText().contains("Shippers: ShipperID CompanyName Phone"))
      << page.MemoLog->toPlainText().toStdString();
  const QString script = form->UpdPage->UpdMemo->text();
  EXPECT_EQ(script.count("INSERT INTO"), 2) << script.toStdString();
  EXPECT_EQ(script.count("UPDATE "), 1) << script.toStdString();
  EXPECT_EQ(script.count("DELETE FROM"), 1) << script.toStdString();
  form->PageControl1->setCurrentWidget(form->TabSheetTableData);
  SaveScreenshot(*form, "table-data-access-compared");
  ran.reset();
  form->CmdExecuteScript->trigger();
  ASSERT_TRUE(WaitFor([&] { return ran.has_value(); }, 60000));
  EXPECT_TRUE(*ran);
  EXPECT_EQ(PgRows("dst", "select shipperid, companyname from shippers order by 1"),
            "1|Speedy Express\n2|United Package\n3|Federal Shipping\n");
  ASSERT_TRUE(compareShippers());
  EXPECT_TRUE(page.MemoLog->toPlainText().contains("TableDataComparer: No differences encountered..."))
      << page.MemoLog->toPlainText().toStdString();
}

}  // namespace
}  // namespace qor
