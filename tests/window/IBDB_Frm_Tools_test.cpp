// The maintenance tools of the Tools menu on a real Firebird 3 server, each
// through its dialog: dropping the ticked kinds of constraints, moving the
// rows of chosen tables between two databases, the database create script
// (run on an empty database, which then compares equal with the master),
// the drop-objects script (which empties its database) and the structure
// written as one UTF-16 file per object. Screenshots of each dialog with
// its content are saved.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "access/qorIBSQLExec.h"
#include "access/qorSQL_Exec.h"
#include "app/ExecutorRun.h"
#include "app/firebird_service_fixture.h"
#include "model/base/qorCodec.h"
#include "model/base/qorMsg.h"
#include "vxDbAliasMngr.h"
#include "vxQorDataMod.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/vxExtractSeparate.h"
#include "window/vxSelCtrDg.h"
#include "window/vxSyncTablDlg.h"
#include "window/vxUpdScriptPage.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testutil::SaveScreenshot;
using testutil::WaitFor;

// The service schema with a trigger, a check and a procedure besides.
const std::string kToolsSchema = std::string(testutil::kServiceSchema) + R"(
ALTER TABLE ORDERS ADD CONSTRAINT CK_ORDERS_TOTAL CHECK (TOTAL >= 0);
CREATE EXCEPTION E_TOOLS 'tools';
SET TERM ^;
CREATE TRIGGER ORDERS_BI FOR ORDERS BEFORE INSERT AS BEGIN IF (NEW.TOTAL IS NULL) THEN NEW.TOTAL = 0; END^
CREATE PROCEDURE CUSTOMER_COUNT RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM CUSTOMER INTO :N; SUSPEND; END^
SET TERM ;^
)";

// Fixture for the maintenance tools. A test builds its databases, calls Open to save them as
// aliases and show the window, and replaces the modal dialog with a callback in ExecToolDialog
// that fills in the fields. RunTool starts the command and waits for its end; afterwards the
// queries below read the database itself, so a test checks the real effect and not just the log.
class ToolsWindow : public testutil::FirebirdServiceTestOn<testutil::WindowTest> {
 protected:
  // The window was built on the base fixture's store and config, so it is destroyed before the
  // base class tears down. The message sink captures this and is removed before the fixture goes
  // away.
  void TearDown() override {
    form.reset();
    SetShowMsgSink(nullptr);
    FirebirdServiceTestOn::TearDown();
  }
  // Saves the aliases before the window is constructed, so that they are already stored when it
  // starts. The ASSERT inside returns from this helper alone, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE. An empty list is allowed.
  void Open(const std::vector<TDatabaseData>& aAliases) {
    TAliasTree tree;
    int id = 0;
    for (const TDatabaseData& a : aAliases) {
      auto d = std::make_unique<TDBInfo_Data>();
      d->DbData().Assign(a);
      // IDs count up from 1 in list order, and KeyValue below takes the same number.
      d->DbData().ID = ++id;
      d->Caption = a.DatabaseAlias;
      d->KeyValue = id;
      tree.Add(std::move(d));
    }
    LinkAliasTree(tree);
    TDbManager manager;
    ASSERT_TRUE(manager.SaveAliases(tree));
    form = std::make_unique<TIBDBForm>(*store, *config);
    form->resize(1100, 700);
    // Message texts are collected in boxes, where a test can compare them. The sink is set after
    // the constructor, so a message raised during construction would not be among them.
    SetShowMsgSink([this](const std::string& aText) { boxes.push_back(aText); });
    form->PageControl1->setCurrentWidget(form->TabSheetCompDb);
  }
  // Starts a tool and waits for its run to end; its result.
  bool RunTool(const std::function<void()>& aStart) {
    std::optional<bool> result;
    // Connected before aStart, so a run that ends quickly is not missed. The lambda writes to a
    // local by reference, hence the disconnect before returning.
    const auto c = QObject::connect(form.get(), &TIBDBForm::RunFinished, [&](bool r) { result = r; });
    aStart();
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 180000));
    QObject::disconnect(c);
    // False means either a run that reported failure or no RunFinished within the limit; in the
    // second case the EXPECT above has already failed the test.
    return result.value_or(false);
  }
  std::string Log() const { return form->LogMemo->toPlainText().toStdString(); }
  // findText gives -1 for an unknown alias, and setting that index clears the selection, so a
  // misspelt name shows up as a box with nothing chosen.
  static void Choose(QComboBox* aBox, const std::string& aAlias) {
    aBox->setCurrentIndex(aBox->findText(QString::fromStdString(aAlias)));
  }
  // The user objects left, one "kind name" a line.
  std::string Objects(const std::string& aPath) {
    // The rows are sorted, so the results of two databases can be compared as plain strings. A
    // null system flag counts as a user object. Views appear as relations; triggers and indexes
    // are not covered. Domains starting with RDB$ are skipped because Firebird creates them itself
    // for columns declared without a named domain.
    return Query(aPath,
                 "SELECT 'relation ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) "
                 "= 0 UNION ALL SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                 "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 UNION ALL SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) FROM "
                 "RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 UNION ALL SELECT 'exception ' || "
                 "TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 UNION ALL "
                 "SELECT 'domain ' || TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                 "RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1");
  }
  std::string Constraints(const std::string& aPath) {
    // NOT NULL constraints are left out since Firebird generates names for them when none is
    // given. What remains is sorted by type and then name, so a snapshot taken before a run can be
    // compared with one taken after it.
    return Query(aPath,
                 "SELECT TRIM(RDB$CONSTRAINT_TYPE) || ' ' || TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                 "WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' ORDER BY 1");
  }
  // Runs a saved script of the window on a database through the
  // program's own executor, as the update page would.
  void RunScript(const std::string& aPath, const std::string& aScript) {
    // The connection is made from a temporary alias, independent of the window. A failed ASSERT
    // here leaves this helper but not the calling test, whose next comparison still runs.
    TQORConnection conn;
    conn.SetConnectionType(TconnectionType::cnFIB);
    Alias("run", aPath).AssignToConnection(conn);
    TIBSQLExec exec;
    const testutil::RunResult r = testutil::RunThroughExecutor(exec, conn, aScript);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }
  // Waits for a line of the compare log.
  bool Logged(const std::string& aLine) {
    // Polls instead of looking once, because a line may reach the view after RunFinished. Any
    // substring of the log matches, so a mark must be distinctive enough not to occur in another
    // line.
    return WaitFor([&] { return Log().find(aLine) != std::string::npos; }, 10000);
  }
  // Compares two aliases in the window: True when no statement is needed.
  bool SameStructure(const std::string& aMaster, const std::string& aTarget) {
    form->cbDbScM->setCurrentIndex(0);
    form->cbDbScT->setCurrentIndex(0);
    Choose(form->ComboTreeM, aMaster);
    Choose(form->ComboTreeT, aTarget);
    EXPECT_TRUE(RunTool([this] { form->CmdCompareExecute(); }));
    // The answer is read from the executor's state left by the compare that just ended, so it has
    // to be taken before another run starts.
    return !form->DataMod().Sorvane.SQLExec()->IsUpdateScript();
  }

  // Null until Open has run.
  std::unique_ptr<TIBDBForm> form;
  std::vector<std::string> boxes;
};

// Checks the texts that are really shown in the menu, then the visible flag of three hidden
// actions. Sync Data is one of them: its code is still exercised by the last test, which calls the
// command's method directly.
TEST_F(ToolsWindow, TheToolsAreOnTheToolsMenuAndTheVersionCommandsAreNot) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  QStringList shown;
  for (const QAction* a : form->MenuTools->actions())
    if (!a->isSeparator() && a->isVisible()) shown << a->text();
  for (const char* tool : {"Drop constraints...", "Sync tables...", "Database create script...", "Drop DB-objects...",
                           "Extract metadata in separate files..."})
    EXPECT_TRUE(shown.contains(tool)) << tool;
  EXPECT_FALSE(form->CmdSyncData->isVisible());
  EXPECT_FALSE(form->CmdCheckVersion->isVisible());
  EXPECT_FALSE(form->CmdGetNewVersion->isVisible());
}

TEST_F(ToolsWindow, DropConstraintsDropsTheTickedKindsOfTheChosenDatabase) {
  const std::string db = Build("tools-drop", kToolsSchema);
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB drop", db)}));
  ASSERT_EQ(Constraints(db),
            "CHECK CK_ORDERS_TOTAL\nFOREIGN KEY FK_ORDERS_CUSTOMER\nPRIMARY KEY PK_CUSTOMER\nPRIMARY KEY PK_ORDERS\n");
  // The callback takes the place of the modal dialog: returning true confirms it and false cancels
  // it. The foreign key and check boxes keep their ticked default, so with primary and unique keys
  // unticked the two PRIMARY KEY lines must survive.
  form->ExecToolDialog = [](QDialog& aDlg) {
    auto& dlg = dynamic_cast<TSelCtrDlg&>(aDlg);
    Choose(dlg.EditDb, "FB drop");
    dlg.cbPrk->setChecked(false);
    dlg.cbUnq->setChecked(false);
    SaveScreenshot(dlg, "drop-constraints-dialog");
    return true;
  };
  EXPECT_TRUE(RunTool([this] { form->CmdDropCtr->trigger(); }));
  EXPECT_EQ(Constraints(db), "PRIMARY KEY PK_CUSTOMER\nPRIMARY KEY PK_ORDERS\n");
  EXPECT_TRUE(Logged("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;")) << Log();
  EXPECT_TRUE(Logged("< Process finished! >")) << Log();
}

TEST_F(ToolsWindow, TheCreateScriptBuildsAnEmptyDatabaseThatComparesEqual) {
  const std::string master = Build("tools-create-m", kToolsSchema);
  const std::string empty = Build("tools-create-e", "");
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB master", master), Alias("FB empty", empty)}));
  const std::string script = dir + "/create.sql";
  form->ExecToolDialog = [&](QDialog& aDlg) {
    auto& dlg = dynamic_cast<TExtrSepDlg&>(aDlg);
    EXPECT_EQ(dlg.windowTitle(), "Database create script");
    Choose(dlg.EditDb, "FB master");
    dlg.EditDirName->setText(QString::fromStdString(script));
    SaveScreenshot(dlg, "create-script-dialog");
    return true;
  };
  EXPECT_TRUE(RunTool([this] { form->CmdDBCreateScript->trigger(); })) << Log();
  EXPECT_TRUE(Logged("< Extracting finished! >")) << Log();
  // The create-script mode must be off again after the run, because SameStructure below starts an
  // ordinary compare in the same window.
  EXPECT_FALSE(form->DBCreateScript());
  RunScript(empty, script);
  // Equal lists prove just that the same names exist; the compare that follows looks at the
  // structure behind them.
  EXPECT_EQ(Objects(empty), Objects(master));
  EXPECT_TRUE(SameStructure("FB master", "FB empty")) << form->UpdPage->UpdMemo->text().toStdString();
}

TEST_F(ToolsWindow, TheDropObjectsScriptEmptiesItsDatabase) {
  const std::string db = Build("tools-dropobj", kToolsSchema);
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB victim", db)}));
  // Guards the final check: without objects at the start, an empty result at the end would prove
  // nothing.
  ASSERT_NE(Objects(db), "");
  const std::string script = dir + "/drop.sql";
  form->ExecToolDialog = [&](QDialog& aDlg) {
    auto& dlg = dynamic_cast<TExtrSepDlg&>(aDlg);
    EXPECT_EQ(dlg.windowTitle(), "Drop DB-objects");
    Choose(dlg.EditDb, "FB victim");
    dlg.EditDirName->setText(QString::fromStdString(script));
    SaveScreenshot(dlg, "drop-objects-dialog");
    return true;
  };
  EXPECT_TRUE(RunTool([this] { form->CmdDropObjects->trigger(); })) << Log();
  EXPECT_TRUE(Logged("< Process finished! >")) << Log();
  EXPECT_FALSE(form->DropDbObjects());
  // The tool's product is a script file. The database is checked for emptiness after that script
  // has run, which also proves that its drops come in an order the dependencies allow.
  RunScript(db, script);
  EXPECT_EQ(Objects(db), "");
}

TEST_F(ToolsWindow, ExtractIntoSeparateFilesWritesOneUtf16FilePerObjectAndKeepsTheDirectory) {
  const std::string db = Build("tools-extract", kToolsSchema);
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB extract", db)}));
  const std::string out = dir + "/objects";
  fs::create_directories(out);
  form->ExecToolDialog = [&](QDialog& aDlg) {
    auto& dlg = dynamic_cast<TExtrSepDlg&>(aDlg);
    EXPECT_EQ(dlg.windowTitle(), "Extract Metadata in separate files");
    Choose(dlg.EditDb, "FB extract");
    dlg.EditDirName->setText(QString::fromStdString(out));
    SaveScreenshot(dlg, "extract-separate-dialog");
    return true;
  };
  EXPECT_TRUE(RunTool([this] { form->CmdExtractDbSeparate->trigger(); })) << Log();
  EXPECT_TRUE(Logged("< Extracting finished! >")) << Log();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Procedures and triggers are expected as a header and a body file, the other kinds here as a
  // body. Just the presence of these names is tested, so further files in the directory do no
  // harm.
  for (const char* name : {"table_CUSTOMER_body.sql", "table_ORDERS_body.sql", "view_V_TOTALS_body.sql",
                           "procedure_CUSTOMER_COUNT_body.sql", "procedure_CUSTOMER_COUNT_header.sql",
                           "trigger_ORDERS_BI_body.sql", "trigger_ORDERS_BI_header.sql",
                           "generator_GEN_ORDERS_body.sql", "domain_D_NAME_body.sql", "exception_E_TOOLS_body.sql"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // UTF-16 little-endian code units without a byte-order mark.
  std::ifstream in(out + "/table_CUSTOMER_body.sql", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  ASSERT_GT(text.size(), 4u);
  // The length 4 is needed because the literal contains zero bytes; without it the string would
  // end after "C". In little-endian UTF-16 "CR" is 43 00 52 00, so this also shows that no FF FE
  // mark precedes the text.
  EXPECT_EQ(text.substr(0, 4), std::string("C\0R\0", 4));
  // The mark missing from the file is put in front so that DecodeText can recognise the encoding.
  // The reverse step below yields a mark of its own, and substr(2) cuts those two bytes off before
  // comparing with the file.
  const std::string decoded = DecodeText("\xFF\xFE" + text);
  EXPECT_EQ(decoded.rfind("CREATE TABLE CUSTOMER(", 0), 0u) << decoded;
  EXPECT_EQ(EncodeText(decoded, TqorEncode::encUnicode).substr(2), text);
  // No update script is written, and the dialog offers the directory again.
  form->ExecToolDialog = [&](QDialog& aDlg) {
    // The directory confirmed in the first run must be offered again. This dialog is then
    // cancelled, and the command returns false without starting a run, so RunTool is not used
    // here.
    EXPECT_EQ(dynamic_cast<TExtrSepDlg&>(aDlg).EditDirName->text().toStdString(), out);
    return false;
  };
  EXPECT_FALSE(form->CmdExtractDbSeparateExecute());
}

TEST_F(ToolsWindow, SyncTablesMovesTheChosenTablesRowsWithKeysAndTriggersBack) {
  const std::string master = Build("tools-sync-m", kToolsSchema + "INSERT INTO CUSTOMER VALUES (3, 'Cid');\n");
  // ORDERS is emptied before CUSTOMER because its foreign key refers to CUSTOMER rows. The master
  // has a third customer besides, so the rows found later can only have come from the move.
  const std::string target = Build("tools-sync-t", kToolsSchema + "DELETE FROM ORDERS;\nDELETE FROM CUSTOMER;\n");
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB from", master), Alias("FB to", target)}));
  const std::string constraints = Constraints(target);
  std::optional<bool> moved;
  form->ExecToolDialog = [&](QDialog& aDlg) {
    auto& dlg = dynamic_cast<TSyncTablDlg&>(aDlg);
    std::optional<bool> done;
    QObject::connect(&dlg, &TSyncTablDlg::WorkFinished, [&](bool r) { done = r; });
    Choose(dlg.Edit1, "FB from");
    Choose(dlg.Edit2, "FB to");
    dlg.BtnShow->click();
    EXPECT_TRUE(WaitFor([&] { return done.has_value(); }, 60000));
    EXPECT_TRUE(done.value_or(false));
    // The two entries are the tables CUSTOMER and ORDERS; the view V_TOTALS of the same schema is
    // not offered.
    EXPECT_EQ(dlg.ListBox1->count(), 2);
    dlg.BtnAddAllClick();
    dlg.BtnDelOneClick();  // CUSTOMER back: ORDERS alone
    EXPECT_EQ(dlg.ListBox2->count(), 1);
    SaveScreenshot(dlg, "sync-tables-dialog");
    // CUSTOMER is the one entry left on the first list, so this chooses it again and both tables
    // take part in the move.
    dlg.BtnAddOneClick();
    // done still holds the result of the Show step. Without the reset, the wait after BtnMove
    // would end at once with that old value.
    done.reset();
    dlg.BtnMove->click();
    EXPECT_TRUE(dlg.Running());
    EXPECT_FALSE(dlg.BtnClose->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return done.has_value(); }, 120000));
    moved = done;
    return false;
  };
  form->CmdSyncTables->trigger();
  // Comparing optionals tells three cases apart: true for success, false for a failed move, and
  // empty when the dialog callback never got as far as a result.
  EXPECT_EQ(moved, std::optional<bool>(true)) << Log();
  EXPECT_EQ(Query(target, "SELECT ID || ' ' || NAME FROM CUSTOMER ORDER BY ID"), "1 Ann\n2 Bob\n3 Cid\n");
  EXPECT_EQ(Query(target, "SELECT ID || ' ' || CUSTOMER_ID || ' ' || TOTAL FROM ORDERS ORDER BY ID"),
            "10 1 12.50\n11 2 7.25\n");
  EXPECT_EQ(Constraints(target), constraints);
  // An inactive flag of 0 means the trigger is active, so ORDERS_BI must be in force once the move
  // has ended.
  EXPECT_EQ(
      Query(target, "SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ORDERS_BI'"),
      "0\n");
}

TEST_F(ToolsWindow, SyncDataAsksFirstThenMovesEveryTableAndTheGeneratorsOfFirebirdAliasesOnly) {
  // 3000000000 is above 2147483647, the largest signed 32-bit number, so the generator value
  // arrives intact only if it is carried in 64 bits.
  const std::string master = Build("tools-syncdata-m", kToolsSchema + "SET GENERATOR GEN_ORDERS TO 3000000000;\n");
  const std::string target = Build("tools-syncdata-t", kToolsSchema + "DELETE FROM ORDERS;\nDELETE FROM CUSTOMER;\n");
  // This alias points at the same Firebird database as the target and differs in its type, so the
  // refusal below depends on the alias type and not on a failed connection.
  TDatabaseData other = Alias("PG", target);
  other.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB from", master), Alias("FB to", target), other}));
  const std::string constraints = Constraints(target);
  std::vector<std::string> asked;
  bool answer = false;
  // The callback captures answer by reference, so setting it to true further down changes the
  // reply without installing a new callback.
  form->AskToolQuestion = [&](const QString& aText) {
    asked.push_back(aText.toStdString());
    return answer;
  };
  form->cbDbScM->setCurrentIndex(0);
  form->cbDbScT->setCurrentIndex(0);
  Choose(form->ComboTreeM, "PG");
  Choose(form->ComboTreeT, "FB to");
  form->CmdSyncDataExecute();
  EXPECT_EQ(boxes, (std::vector<std::string>{"\"Sync Data\" implemented only for Interbase/Firebird databases."}));
  EXPECT_TRUE(asked.empty());
  Choose(form->ComboTreeM, "FB from");
  form->CmdSyncDataExecute();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Move ALL DATA from Master-DataBase(FB from) to Target-DataBase(FB to)?\n All data into Target-DataBase "
            "will be loss!!!");
  // Answering no must leave no run active and the target untouched, still without customers.
  EXPECT_FALSE(form->CompareRunning());
  EXPECT_EQ(Query(target, "SELECT COUNT(*) FROM CUSTOMER"), "0\n");
  answer = true;
  EXPECT_TRUE(RunTool([this] { form->CmdSyncDataExecute(); })) << Log();
  EXPECT_EQ(Query(target, "SELECT ID || ' ' || CUSTOMER_ID || ' ' || TOTAL FROM ORDERS ORDER BY ID"),
            "10 1 12.50\n11 2 7.25\n");
  // GEN_ID with a step of 0 reads the current value without advancing the generator.
  EXPECT_EQ(Query(target, "SELECT GEN_ID(GEN_ORDERS, 0) FROM RDB$DATABASE"), "3000000000\n");
  EXPECT_EQ(Constraints(target), constraints);
  EXPECT_TRUE(Logged("< Process finished! >")) << Log();
}

}  // namespace
}  // namespace qor
