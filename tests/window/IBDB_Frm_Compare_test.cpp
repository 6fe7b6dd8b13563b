// The Compare page end to end: the window compares two live Firebird
// databases (a server that checks passwords, aliases made for it) and two
// PostgreSQL scripts, off its thread, and shows the object tree with every
// state and the difference grid with coloured lines; the commands of a
// comparison on the menus and toolbars; the tree's exclusions and pairing
// through its context menu. Screenshots of the tree and the grid are saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <Qsci/qsciscintilla.h>

#include "WindowFixture.h"
#include "app/firebird_server_harness.h"
#include "model/objects/qorCompObj.h"
#include "qor_DataProfile.h"
#include "qor_ObjTree.h"
#include "vxDbAliasMngr.h"
#include "window/Diff_Grid.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/qor_VTDataTree.h"
#include "window/vxUpdScriptPage.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;
using testutil::WaitFor;

QStringList ActionTexts(const QList<QAction*>& aActions) {
  QStringList out;
  for (const QAction* a : aActions)
    if (!a->isSeparator() && a->isVisible()) out << a->text();
  return out;
}

class ComparePage : public testutil::WindowTest {
 protected:
  std::unique_ptr<TIBDBForm> Open() {
    auto form = std::make_unique<TIBDBForm>(*store, *config);
    form->resize(1280, 800);
    return form;
  }
  bool Run(TIBDBForm& aForm) {
    std::optional<bool> result;
    const auto c = QObject::connect(&aForm, &TIBDBForm::CompareFinished, [&](bool r) { result = r; });
    aForm.CmdCompare->trigger();
    EXPECT_TRUE(aForm.CompareRunning());
    EXPECT_FALSE(aForm.DBTree->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
    QObject::disconnect(c);
    EXPECT_TRUE(aForm.DBTree->isEnabled());
    return result.value_or(false);
  }
  // "caption[state]" of a node's children.
  static std::string Kids(TObjTreeNode& aNode) {
    std::string s;
    for (auto& c : aNode.Children()) s += (s.empty() ? "" : " ") + TObjTree::Text(*c) + "[" + std::to_string(c->StateIndex) + "]";
    return s;
  }
  static TObjTreeNode* Group(TIBDBForm& aForm, const std::string& aCaption) {
    for (auto& r : aForm.DBTree->Data().Roots())
      if (TObjTree::Text(*r) == aCaption) return r.get();
    return nullptr;
  }
  static TObjTreeNode* Child(TObjTreeNode& aNode, const std::string& aCaption) {
    for (auto& c : aNode.Children())
      if (TObjTree::Text(*c) == aCaption) return c.get();
    return nullptr;
  }
  // Selects a node in the view, its groups opened, as a click would.
  static void Select(TIBDBForm& aForm, TObjTreeNode* aNode) {
    ASSERT_TRUE(aNode);
    const QModelIndex i = aForm.DBTree->Model().IndexOf(aNode);
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) aForm.DBTree->expand(p);
    aForm.DBTree->expand(i);
    aForm.DBTree->setCurrentIndex(i);
    // The grid aligns the object's texts on a thread of its own.
    EXPECT_TRUE(testutil::WaitFor([&] { return !aForm.DiffGrid1->Comparing(); }));
  }
  // The grid's row whose text column aColumn contains aText; -1 when none.
  static int RowWith(const TDiffGrid& aGrid, int aColumn, const QString& aText) {
    for (int r = 0; r < aGrid.RowCount(); ++r)
      if (aGrid.Cell(r, aColumn).contains(aText)) return r;
    return -1;
  }
};

TEST_F(ComparePage, CommandsSitOnMenusAndToolbars) {
  auto form = Open();
  QStringList menus;
  for (const QAction* a : form->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"File", "Compare", "Databases", "Tools", "Help"}));
  EXPECT_EQ(ActionTexts(form->MenuCompare->actions()),
            QStringList({"Compare", "Compare && Update (batch mode)", "Execute script: Update target database",
                         "Terminate", "Save update script", "Save metadata (master database)",
                         "Save metadata (target database)", "Show errors", "Break on error",
                         "Show differences only"}));
  EXPECT_EQ(ActionTexts(form->MenuDatabases->actions()),
            QStringList({"New database alias", "Copy database alias", "Edit database alias", "Delete database alias",
                         "New folder...", "Edit folder...", "Delete folder..."}));
  // "&&" stands for one "&" on a menu (a single one would underline the
  // next letter and vanish).
  EXPECT_EQ(form->CmdCompareUpdate->iconText(), "Compare & Update (batch mode)");
  EXPECT_EQ(form->CmdExecuteScript->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(ActionTexts(form->ToolBarCompare->actions()),
            QStringList({"Compare", "Compare && Update (batch mode)", "Execute script: Update target database"}));
  EXPECT_EQ(ActionTexts(form->ToolBarDBTree->actions()).mid(0, 4),
            QStringList({"DB-Tree: Expand all", "DB-Tree: Collapse all", "Show differences only",
                         "Cancel line comparison"}));
  // The grid's line comparison is stopped from the tree's page as well (Esc).
  EXPECT_TRUE(form->TabSheetDBTree->actions().contains(form->DiffGrid1->CmdCancel));
  EXPECT_GE(ActionTexts(form->ToolBarAliases->actions()).size(), 7);
  for (QAction* a : {form->CmdCompare, form->CmdCompareUpdate, form->CmdExecuteScript, form->CmdUpdScriptSave,
                     form->CmdSaveMetadataM, form->CmdShowDiff, form->CmdAddAlias})
    EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  EXPECT_FALSE(form->CmdTerminate->isEnabled());
  EXPECT_FALSE(form->CmdUpdScriptSave->isEnabled());
  EXPECT_FALSE(form->CmdGenUpdate->isEnabled());  // its dialog does not exist
  // Help opens the manual shipped beside the program.
  EXPECT_TRUE(QString::fromStdString(form->HelpFile).endsWith("/sorvane-manual.html"));
  EXPECT_TRUE(std::filesystem::exists(testutil::BuildDir() / "sorvane-manual.html"));
  // The sides can be chosen: the inputs are on the "Databases" page.
  form->PageControl1->setCurrentWidget(form->TabSheetCompDb);
  form->show();
  EXPECT_TRUE(form->PanelComp->isVisible());
  EXPECT_TRUE(form->ComboTreeM->isVisible() || form->FilenameEditM->isVisible());
  // Each source shows its own controls: the alias and its type (shown, not
  // chosen), or the script files and the type they are read in.
  for (auto [source, combo, file, type] : {std::tuple{form->cbDbScM, form->ComboTreeM, form->FilenameEditM, form->cbDBTypeM},
                                           std::tuple{form->cbDbScT, form->ComboTreeT, form->FilenameEditT, form->cbDBTypeT}}) {
    SCOPED_TRACE(source->objectName().toStdString());
    source->setCurrentIndex(1);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_TRUE(file->isVisible());
    EXPECT_TRUE(type->isEnabled());
    source->setCurrentIndex(0);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_FALSE(file->isVisible());
    EXPECT_FALSE(type->isEnabled());
  }
}

// Two live Firebird databases on a server that checks passwords.
TEST_F(ComparePage, TwoLiveFirebirdDatabases) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  testutil::FirebirdServer server;
  if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
  const std::string common = R"(
CREATE GENERATOR GEN_ORDER;
CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER);
)";
  const std::string master = common + R"(
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40), CITY VARCHAR(30), ZIP CHAR(5));
CREATE TABLE NEW_TABLE (ID INTEGER NOT NULL, NOTE VARCHAR(100));
SET TERM ^ ;
CREATE PROCEDURE GET_TOTAL (ID INTEGER) RETURNS (TOTAL INTEGER) AS
BEGIN
  SELECT SUM(QTY) FROM ORDERS WHERE ID = :ID INTO :TOTAL;
  IF (TOTAL IS NULL) THEN TOTAL = 0;
  SUSPEND;
END ^
SET TERM ; ^
COMMENT ON TABLE CUSTOMER IS 'People who buy';
)";
  const std::string target = common + R"(
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(30), CITY VARCHAR(30), OLD_COL INTEGER);
CREATE TABLE OLD_TABLE (ID INTEGER NOT NULL);
SET TERM ^ ;
CREATE PROCEDURE GET_TOTAL (ID INTEGER) RETURNS (TOTAL INTEGER) AS
BEGIN
  SELECT SUM(QTY) FROM ORDERS WHERE ID = :ID INTO :TOTAL;
  SUSPEND;
END ^
SET TERM ; ^
)";
  std::vector<std::string> paths;
  for (const auto& [name, ddl] : {std::pair{"master.fdb", master}, std::pair{"target.fdb", target}}) {
    const std::string path = server.DatabasePath(name);
    auto r = server.CreateDatabase(path);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::string script = dir + "/" + name + ".sql";
    std::ofstream(script) << "CONNECT '" << server.Remote(path) << "' USER 'SYSDBA' PASSWORD '" << server.Password()
                          << "';\n"
                          << ddl << "COMMIT;\n";
    r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", script}, dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    paths.push_back(path);
  }
  // The aliases, as the alias dialog would store them.
  {
    TAliasTree tree;
    int id = 0;
    for (const auto& [alias, path] : {std::pair{"FB master", paths[0]}, std::pair{"FB target", paths[1]}}) {
      auto d = std::make_unique<TDBInfo_Data>();
      TDatabaseData& db = d->DbData();
      db.ID = ++id;
      db.DatabaseAlias = alias;
      db.SetDatabaseType(TDatabaseType::dbInterBase);
      db.InternalServerVersion = 11;
      db.InternalAuthType = 1;
      db.SetProtocol(TQORProtocol::ptTCP);
      db.HostName = "localhost";
      db.Port = server.Port();
      db.DatabaseName = path;
      db.UserName = "SYSDBA";
      db.Password = server.Password();
      d->Caption = alias;
      d->KeyValue = id;
      tree.Add(std::move(d));
    }
    LinkAliasTree(tree);
    TDbManager manager;
    ASSERT_TRUE(manager.SaveAliases(tree));
  }
  auto form = Open();
  form->cbDbScM->setCurrentIndex(0);
  form->cbDbScT->setCurrentIndex(0);
  form->ComboTreeM->setCurrentIndex(form->ComboTreeM->findText("FB master"));
  form->ComboTreeT->setCurrentIndex(form->ComboTreeT->findText("FB target"));
  form->EditFileNameUpd->setText(QString::fromStdString(dir + "/result.sql"));
  ASSERT_TRUE(Run(*form)) << form->LogMemo->toPlainText().toStdString();

  // Every state: the database, equal, master only, differ, target only, and
  // groups with and without differences.
  TObjTree& tree = form->DBTree->Data();
  ASSERT_FALSE(tree.Roots().empty());
  EXPECT_EQ(TObjTree::Text(*tree.Roots()[0]), "Database");
  EXPECT_EQ(tree.Roots()[0]->StateIndex, tsDatabase);
  TObjTreeNode* tables = Group(*form, "Tables");
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->StateIndex, tsGroupDiffer);
  EXPECT_EQ(Kids(*tables), "NEW_TABLE[2] CUSTOMER[3] OLD_TABLE[4] ORDERS[1]");
  ASSERT_TRUE(Group(*form, "Generators"));
  EXPECT_EQ(Group(*form, "Generators")->StateIndex, tsEqual);
  TObjTreeNode* procs = Group(*form, "Procedures");
  ASSERT_TRUE(procs);
  EXPECT_EQ(Kids(*procs), "GET_TOTAL[3]");

  // The changed table in the grid: the master's lines left, the target's
  // right, the changed column paired, the description after it.
  form->PageControl1->setCurrentWidget(form->TabSheetComp);
  form->PageControl2->setCurrentWidget(form->TabSheetDBTree);
  Select(*form, Child(*tables, "CUSTOMER"));
  TDiffGrid& grid = *form->DiffGrid1;
  ASSERT_GT(grid.RowCount(), 3);
  const int name = RowWith(grid, 1, "VARCHAR(40)");
  ASSERT_GE(name, 0);
  EXPECT_EQ(grid.RowKind(name), TChangeKind::ckModify);
  EXPECT_TRUE(grid.Cell(name, 3).contains("VARCHAR(30)")) << grid.Cell(name, 3).toStdString();
  const int city = RowWith(grid, 1, "CITY");
  ASSERT_GE(city, 0);
  EXPECT_EQ(grid.RowKind(city), TChangeKind::ckNone);
  EXPECT_EQ(grid.Cell(city, 0).toInt(), city + 1);
  EXPECT_GE(RowWith(grid, 1, "People who buy"), 0);
  bool changedRows = false;
  for (int r = 0; r < grid.RowCount(); ++r) changedRows |= grid.RowKind(r) != TChangeKind::ckNone;
  EXPECT_TRUE(changedRows);
  EXPECT_EQ(grid.model()->data(grid.model()->index(name, 1), Qt::BackgroundRole).value<QColor>(),
            TDiffGrid::kModifyColor);
  SaveScreenshot(*form, "compare-tree-table");

  // A changed procedure: the added line only in the master.
  Select(*form, Child(*procs, "GET_TOTAL"));
  const int added = RowWith(grid, 1, "TOTAL IS NULL");
  ASSERT_GE(added, 0);
  EXPECT_EQ(grid.RowKind(added), TChangeKind::ckDelete);
  EXPECT_TRUE(grid.Cell(added, 3).isEmpty());
  SaveScreenshot(*form, "compare-tree-procedure");

  // "Show differences only" hides the equal table and the equal group.
  form->CmdShowDiff->trigger();
  EXPECT_FALSE(Group(*form, "Generators"));
  EXPECT_EQ(Kids(*Group(*form, "Tables")), "NEW_TABLE[2] CUSTOMER[3] OLD_TABLE[4]");
  form->CmdShowDiff->trigger();
  EXPECT_TRUE(Group(*form, "Generators"));

  // With a profile, the context menu excludes the selected object (drawn
  // grey) and pairs a master-only table with a target-only one.
  TProfileData profile;
  form->DBTree->SetProfileData(&profile);
  tables = Group(*form, "Tables");
  Select(*form, Child(*tables, "ORDERS"));
  form->DBTree->ExcludeItem->trigger();
  EXPECT_TRUE(TObjTree::Excluded(*Child(*tables, "ORDERS")));
  ASSERT_EQ(profile.CompCfg.size(), 1u);
  EXPECT_EQ(profile.CompCfg[0]->Obj1, "ORDERS");
  const QModelIndex orders = form->DBTree->Model().IndexOf(Child(*tables, "ORDERS"));
  EXPECT_TRUE(form->DBTree->Model().data(orders, Qt::ForegroundRole).isValid());
  Select(*form, Child(*tables, "NEW_TABLE"));
  form->DBTree->ChooseReference = [](const TObjTree::TCandidates& aOffer) {
    for (std::size_t i = 0; i < aOffer.Items.size(); ++i)
      if (aOffer.Items[i].second == "OLD_TABLE") return static_cast<int>(i);
    return -2;
  };
  form->DBTree->PropItem->trigger();
  tables = Group(*form, "Tables");
  EXPECT_EQ(Kids(*tables), "CUSTOMER[3] OLD_TABLE[3] ORDERS[1]");
  EXPECT_EQ(profile.CompCfg.back()->ItemType, TCompCfgType::cfcLinkTable);
  SaveScreenshot(*form, "compare-tree-edited");

  // A second Compare rebuilds the tree from new models.
  ASSERT_TRUE(Run(*form));
  EXPECT_EQ(Kids(*Group(*form, "Tables")), "NEW_TABLE[2] CUSTOMER[3] OLD_TABLE[4] ORDERS[1]");
}

// Two PostgreSQL scripts: the sides are script files of that type.
TEST_F(ComparePage, TwoPostgreSQLScripts) {
  const std::string m = dir + "/master.sql", t = dir + "/target.sql";
  std::ofstream(m) << "CREATE TYPE addr AS (street text, city text);\n"
                      "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
                      "CREATE FUNCTION one() RETURNS integer LANGUAGE sql AS 'SELECT 1';\n"
                      "CREATE SEQUENCE seq_a;\n"
                      "CREATE TABLE client (id integer NOT NULL, name varchar(40), home addr);\n"
                      "CREATE VIEW v_client AS SELECT id, name FROM client;\n";
  std::ofstream(t) << "CREATE TYPE addr AS (street text, city text);\n"
                      "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
                      "CREATE SEQUENCE seq_a;\n"
                      "CREATE TABLE client (id integer NOT NULL, name varchar(20));\n"
                      "CREATE TABLE legacy (id integer);\n";
  auto form = Open();
  form->cbDbScM->setCurrentIndex(1);
  form->cbDbScT->setCurrentIndex(1);
  form->cbDBTypeM->setCurrentIndex(5);
  form->cbDBTypeT->setCurrentIndex(5);
  form->FilenameEditM->setText(QString::fromStdString(m));
  form->FilenameEditT->setText(QString::fromStdString(t));
  form->EditFileNameUpd->setText(QString::fromStdString(dir + "/result.sql"));
  ASSERT_TRUE(Run(*form)) << form->LogMemo->toPlainText().toStdString();
  TObjTreeNode* tables = Group(*form, "Tables");
  ASSERT_TRUE(tables);
  EXPECT_EQ(Kids(*tables), "public.client[3] public.legacy[4]");
  ASSERT_TRUE(Group(*form, "Views"));
  EXPECT_EQ(Kids(*Group(*form, "Views")), "public.v_client[2]");
  // The groups in PostgreSQL's words: its types (enum and composite ones
  // among them), sequences, and functions.
  EXPECT_FALSE(Group(*form, "Domains"));
  EXPECT_FALSE(Group(*form, "Generators"));
  EXPECT_FALSE(Group(*form, "Procedures"));
  TObjTreeNode* domains = Group(*form, "Types");
  std::string groups;
  for (auto& r : form->DBTree->Data().Roots()) groups += TObjTree::Text(*r) + "; ";
  ASSERT_TRUE(domains) << groups;
  EXPECT_NE(Kids(*domains).find("mood"), std::string::npos) << Kids(*domains);
  ASSERT_TRUE(Group(*form, "Sequences"));
  EXPECT_NE(Kids(*Group(*form, "Sequences")).find("seq_a"), std::string::npos) << Kids(*Group(*form, "Sequences"));
  ASSERT_TRUE(Group(*form, "Functions and procedures"));
  TObjTreeNode* addr = Child(*domains, "addr");
  ASSERT_TRUE(addr) << Kids(*domains);
  EXPECT_EQ(TObjTree::StaticText(*addr), "composite type");
  EXPECT_EQ(Kids(*Child(*Child(*tables, "public.client"), "Fields")), "home[2] id[1] name[3]");
  form->PageControl2->setCurrentWidget(form->TabSheetDBTree);
  Select(*form, Child(*tables, "public.client"));
  EXPECT_GE(RowWith(*form->DiffGrid1, 1, "varchar(40)"), 0);
  SaveScreenshot(*form, "compare-tree-postgresql");
}

// A comparison run without a profile: while it works, saving and the alias
// commands are greyed and come back as they were; the tree's exclusion is
// kept for the next comparison of the same sides, which leaves the excluded
// table's change out of the update script, and dropped when the sides change.
TEST_F(ComparePage, RunHoldsSavingAndExclusionsLastWithoutProfile) {
  const std::string m = dir + "/master.sql", t = dir + "/target.sql", other = dir + "/other.sql";
  std::ofstream(m) << "CREATE TABLE client (id integer NOT NULL, name varchar(40));\n";
  std::ofstream(t) << "CREATE TABLE client (id integer NOT NULL, name varchar(20));\n"
                      "CREATE TABLE legacy (id integer);\n";
  std::ofstream(other) << "CREATE TABLE client (id integer NOT NULL, name varchar(20));\n"
                          "CREATE TABLE legacy (id integer);\n";
  auto form = Open();
  form->cbDbScM->setCurrentIndex(1);
  form->cbDbScT->setCurrentIndex(1);
  form->cbDBTypeM->setCurrentIndex(5);
  form->cbDBTypeT->setCurrentIndex(5);
  form->FilenameEditM->setText(QString::fromStdString(m));
  form->FilenameEditT->setText(QString::fromStdString(t));
  form->EditFileNameUpd->setText(QString::fromStdString(dir + "/result.sql"));
  ASSERT_TRUE(Run(*form)) << form->LogMemo->toPlainText().toStdString();
  const auto script = [&] { return form->UpdPage->UpdMemo->text().toStdString(); };
  ASSERT_NE(script().find("ALTER TABLE public.client"), std::string::npos) << script();
  QAction* const held[] = {form->CmdUpdScriptSave, form->CmdSaveMetadataM, form->CmdSaveMetadataT,
                           form->CmdAddAlias,      form->CmdEdtAlias,      form->CmdFolderAdd};
  for (QAction* a : held) ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();

  // No profile is attached, and the context menu excludes all the same.
  TObjTreeNode* client = Child(*Group(*form, "Tables"), "public.client");
  Select(*form, client);
  form->DBTree->ExcludeItem->trigger();
  EXPECT_TRUE(TObjTree::Excluded(*client));

  std::optional<bool> result;
  const auto c = QObject::connect(form.get(), &TIBDBForm::CompareFinished, [&](bool r) { result = r; });
  ASSERT_TRUE(form->CmdCompareExecute());
  for (QAction* a : held) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(form->UpdPage->CmdUpdScriptSave->isEnabled());
  EXPECT_FALSE(form->ComboTreeT->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
  QObject::disconnect(c);
  ASSERT_TRUE(*result);
  for (QAction* a : held) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(form->ComboTreeT->isEnabled());
  // The exclusion held through the second comparison.
  client = Child(*Group(*form, "Tables"), "public.client");
  ASSERT_TRUE(client);
  EXPECT_TRUE(TObjTree::Excluded(*client));
  EXPECT_EQ(script().find("client"), std::string::npos) << script();
  EXPECT_NE(script().find("DROP TABLE public.legacy"), std::string::npos) << script();

  // Other sides: the exclusion is gone.
  form->FilenameEditT->setText(QString::fromStdString(other));
  ASSERT_TRUE(Run(*form));
  EXPECT_FALSE(TObjTree::Excluded(*Child(*Group(*form, "Tables"), "public.client")));
  EXPECT_NE(script().find("ALTER TABLE public.client"), std::string::npos) << script();
}

}  // namespace
}  // namespace qor
