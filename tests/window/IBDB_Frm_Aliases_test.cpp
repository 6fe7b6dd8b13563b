// The main window's alias tree: new, copy, edit and delete of aliases and
// folders through their dialogs (each command rewrites the alias file, which
// reloads to the same tree), check marks and keys, the alias selectors, and
// the tree's screenshot; the settings a batch run stores while the window is
// open, and damaged alias and profile files.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QStyleOptionViewItem>

#include <fstream>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "window/IBDB_Frm.h"
#include "WindowFixture.h"
#include "model/base/qorMsg.h"
#include "window/vxDbInfDlg.h"
#include "window/vxFrameDBParams.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;
using testutil::WaitFor;

// Answers the next modal box once it is open.
void Answer(std::function<void(QWidget*)> aAnswer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, aAnswer] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    timer->stop();
    timer->deleteLater();
    aAnswer(box);
  });
  timer->start();
}

// Answers the next message box with aButton and keeps its text.
void AnswerBox(QMessageBox::StandardButton aButton, std::string* aText = nullptr) {
  Answer([=](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    if (aText) *aText = box->text().toStdString();
    box->button(aButton)->click();
  });
}

void AnswerInput(const QString& aText, QString* aShown = nullptr) {
  Answer([=](QWidget* w) {
    auto* input = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(input, nullptr);
    if (aShown) *aShown = input->windowTitle() + "|" + input->labelText() + "|" + input->textValue();
    input->setTextValue(aText);
    input->accept();
  });
}

void AnswerAlias(std::function<void(TDbInfDlg&)> aFill) {
  Answer([=](QWidget* w) {
    auto* dlg = qobject_cast<TDbInfDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    aFill(*dlg);
    dlg->BitBtn1->click();
  });
}

std::string ReadBytes(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AliasTree : public testutil::WindowTest {
 protected:
  std::unique_ptr<TIBDBForm> Open() { return std::make_unique<TIBDBForm>(*store, *config); }
  std::string AliasFile() const { return GetDataFolder() + "/Vantrel.cfg"; }

  // The file holds the window's tree, and a fresh load of it gives the same.
  void ExpectSaved(const TIBDBForm& aForm) {
    const std::string bytes = ReadBytes(AliasFile());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(TDbManager::Encode(aForm.Aliases), bytes);
    TDbManager manager;
    TAliasTree reloaded;
    ASSERT_TRUE(manager.LoadAliases(reloaded));
    EXPECT_EQ(TDbManager::Encode(reloaded), bytes);
  }

  static TAliasNode* Find(const TIBDBForm& aForm, const std::string& aCaption) {
    for (TAliasNode* n : aForm.Aliases.Nodes())
      if (n->Data().Caption == aCaption) return n;
    return nullptr;
  }
};

TEST_F(AliasTree, CommandsEditTheTreeAndRewriteTheFile) {
  auto form = Open();
  EXPECT_TRUE(form->Aliases.Empty());

  // A new folder starts at the top level.
  QString shown;
  AnswerInput("Servers", &shown);
  form->CmdFolderAddExecute();
  EXPECT_EQ(shown, "New folder...|Folder name: |Databases");
  TAliasNode* servers = Find(*form, "Servers");
  ASSERT_NE(servers, nullptr);
  EXPECT_TRUE(servers->Data().DbData().IsFolder());
  EXPECT_EQ(servers->Data().DbData().ID, 1);
  EXPECT_EQ(form->CurSrvNode(), servers);
  ExpectSaved(*form);

  // New with the folder focused lands in the folder.
  std::int32_t offered = -1;
  AnswerAlias([&](TDbInfDlg& d) {
    offered = d.FolderID();
    d.EditAlias->setText("Employee");
    d.FrameDB->EditDbName1Fn->setText("/db/employee.fdb");
  });
  form->CmdAddAliasExecute();
  EXPECT_EQ(offered, 1);
  TAliasNode* employee = Find(*form, "Employee");
  ASSERT_NE(employee, nullptr);
  EXPECT_EQ(employee->Parent(), servers);
  EXPECT_EQ(employee->Data().DbData().ID, 2);
  EXPECT_EQ(employee->Data().DbData().ParentID, 1);
  EXPECT_EQ(employee->Data().DbData().DatabaseName, "/db/employee.fdb");
  EXPECT_EQ(employee->Data().DbData().RecType, 0);
  ExpectSaved(*form);

  // New with an alias in a folder focused lands in that alias's folder.
  AnswerAlias([&](TDbInfDlg& d) {
    offered = d.FolderID();
    d.EditAlias->setText("Archive");
  });
  form->CmdAddAliasExecute();
  EXPECT_EQ(offered, 1);
  ASSERT_NE(Find(*form, "Archive"), nullptr);
  EXPECT_EQ(Find(*form, "Archive")->Parent(), servers);

  // Copy proposes the name with "_1" and the same description, and lands at
  // the top level.
  form->SetCurSrvNode(employee);
  std::string title, proposed, database;
  AnswerAlias([&](TDbInfDlg& d) {
    title = d.windowTitle().toStdString();
    proposed = d.EditAlias->text().toStdString();
    database = d.FrameDB->EditDbName1Fn->text().toStdString();
    offered = d.FolderID();
  });
  form->CmdCpyAliasExecute();
  EXPECT_EQ(title, "Adding alias (copy)");
  EXPECT_EQ(proposed, "Employee_1");
  EXPECT_EQ(database, "/db/employee.fdb");
  EXPECT_EQ(offered, 0);
  TAliasNode* copy = Find(*form, "Employee_1");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->Data().DbData().ID, 4);
  EXPECT_EQ(copy->Data().DbData().DatabaseName, "/db/employee.fdb");
  ExpectSaved(*form);

  // Edit trims the name and moves the alias into the chosen folder.
  AnswerAlias([&](TDbInfDlg& d) {
    title = d.windowTitle().toStdString();
    d.EditAlias->setText("  Employee copy \t");
    d.SetFolderID(1);
  });
  form->CmdEdtAliasExecute();
  EXPECT_EQ(title, "Editing alias");
  EXPECT_EQ(copy->Data().Caption, "Employee copy");
  EXPECT_EQ(copy->Data().DbData().DatabaseAlias, "Employee copy");
  EXPECT_EQ(copy->Parent(), servers);
  EXPECT_EQ(form->CurSrvNode(), copy);
  ExpectSaved(*form);

  // Renaming a folder keeps the text as typed; Edit on a folder renames it.
  form->SetCurSrvNode(servers);
  AnswerInput(" Servers ", &shown);
  form->CmdEdtAliasExecute();
  EXPECT_EQ(shown, "Edit folder...|Folder name: |Servers");
  EXPECT_EQ(servers->Data().Caption, " Servers ");
  ExpectSaved(*form);

  // A full folder is not deleted.
  std::string text;
  const std::string before = ReadBytes(AliasFile());
  AnswerBox(QMessageBox::Ok, &text);
  form->CmdDelAliasExecute();
  EXPECT_EQ(text, "Folder is not empty (3 elements)....");
  EXPECT_EQ(Find(*form, " Servers "), servers);
  EXPECT_EQ(ReadBytes(AliasFile()), before);

  // Delete asks first: No keeps the alias, Yes deletes it.
  form->SetCurSrvNode(employee);
  AnswerBox(QMessageBox::No, &text);
  form->CmdDelAliasExecute();
  EXPECT_EQ(text, "Delete alias: Employee?");
  ASSERT_NE(Find(*form, "Employee"), nullptr);
  AnswerBox(QMessageBox::Yes);
  form->CmdDelAliasExecute();
  EXPECT_EQ(Find(*form, "Employee"), nullptr);
  EXPECT_NE(form->CurSrvNode(), nullptr);
  ExpectSaved(*form);

  // An empty folder is deleted after its question.
  form->SetCurSrvNode(nullptr);
  AnswerInput("Old");
  form->CmdFolderAddExecute();
  AnswerBox(QMessageBox::Yes, &text);
  form->CmdFolderDelExecute();
  EXPECT_EQ(text, "Delete folder ?\r\nFolder name: \"Old\"");
  EXPECT_EQ(Find(*form, "Old"), nullptr);
  ExpectSaved(*form);

  // A new start of the window shows the same tree.
  const std::string saved = TDbManager::Encode(form->Aliases);
  form.reset();
  form = Open();
  EXPECT_EQ(TDbManager::Encode(form->Aliases), saved);
  EXPECT_EQ(form->VTSrv->topLevelItemCount(), 1);
}

// Writes a tree of a folder with two aliases and one alias at the top.
void WriteAliases() {
  TAliasTree tree;
  auto add = [&](std::int32_t aID, std::int32_t aParent, bool aFolder, const char* aName, TDatabaseType aType,
                 const char* aDatabase) {
    auto d = std::make_unique<TDBInfo_Data>();
    TDatabaseData& db = d->DbData();
    db.ID = aID;
    db.ParentID = aParent;
    db.SetIsFolder(aFolder);
    db.DatabaseAlias = aName;
    db.SetDatabaseType(aType);
    db.DatabaseName = aDatabase;
    db.BkpFileName = aFolder ? "" : std::string(aDatabase) + ".gbk";
    d->Caption = aName;
    d->KeyValue = aID;
    d->ParentValue = aParent;
    tree.Add(std::move(d));
  };
  add(1, 0, true, "Production", TDatabaseType::dbInterBase, "");
  add(2, 1, false, "Orders", TDatabaseType::dbInterBase, "/srv/orders.fdb");
  add(3, 1, false, "Sales", TDatabaseType::dbPostgreSQL, "sales");
  add(4, 0, false, "Shop", TDatabaseType::dbMySQL, "shop");
  LinkAliasTree(tree);
  TDbManager manager;
  ASSERT_TRUE(manager.SaveAliases(tree));
}

void Key(QWidget* aWidget, QEvent::Type aType, int aKey) {
  QKeyEvent event(aType, aKey, Qt::NoModifier, aKey == Qt::Key_Space ? " " : "");
  QApplication::sendEvent(aWidget, &event);
}

TEST_F(AliasTree, CheckMarksSelectorsAndScreenshot) {
  WriteAliases();
  auto form = Open();
  ASSERT_EQ(form->VTSrv->topLevelItemCount(), 2);
  QTreeWidgetItem* folder = form->VTSrv->topLevelItem(0);
  EXPECT_EQ(folder->text(0), "Production");
  EXPECT_FALSE(folder->flags() & Qt::ItemIsUserCheckable);
  ASSERT_EQ(folder->childCount(), 2);
  QTreeWidgetItem* orders = folder->child(0);
  EXPECT_EQ(orders->checkState(0), Qt::Unchecked);
  EXPECT_EQ(form->PanelAliasCount->text(), " ");

  // Space ticks the focused alias, draws it bold, counts it and moves on.
  form->VTSrv->setCurrentItem(orders);
  Key(form->VTSrv, QEvent::KeyPress, Qt::Key_Space);
  Key(form->VTSrv, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(orders->checkState(0), Qt::Checked);
  EXPECT_TRUE(orders->font(0).bold());
  EXPECT_EQ(form->PanelAliasCount->text(), "Selected: 1");
  EXPECT_EQ(form->VTSrv->currentItem(), folder->child(1));
  std::vector<std::string> databases;
  EXPECT_TRUE(form->VTSrvChecked(&databases));
  EXPECT_EQ(databases, std::vector<std::string>{"/srv/orders.fdb"});
  // A tick by mouse counts too; Space again takes it off.
  folder->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(form->AliasCheckCount(), 2);
  Key(form->VTSrv, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(form->AliasCheckCount(), 1);
  EXPECT_FALSE(folder->child(1)->font(0).bold());
  // Space on a folder ticks nothing.
  form->VTSrv->setCurrentItem(folder);
  Key(form->VTSrv, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(form->AliasCheckCount(), 1);

  // The selectors show the folders before their aliases, but offer the
  // aliases only; a choice shows its database and type.
  QStringList offered, enabled;
  for (int i = 0; i < form->ComboTreeM->count(); ++i) {
    offered << form->ComboTreeM->itemText(i);
    if (form->ComboTreeM->model()->flags(form->ComboTreeM->model()->index(i, 0)) & Qt::ItemIsEnabled)
      enabled << form->ComboTreeM->itemText(i);
  }
  EXPECT_EQ(offered, QStringList({"Production", "Orders", "Sales", "Shop"}));
  EXPECT_EQ(enabled, QStringList({"Orders", "Sales", "Shop"}));
  // The aliases of a folder stand indented under it in the list.
  QList<int> depths;
  for (int i = 0; i < form->ComboTreeM->count(); ++i)
    depths << form->ComboTreeM->itemData(i, TIBDBForm::kAliasDepthRole).toInt();
  EXPECT_EQ(depths, QList<int>({0, 1, 1, 0}));
  {
    QStyleOptionViewItem opt;
    opt.initFrom(form->ComboTreeM->view());
    QAbstractItemDelegate* draw = form->ComboTreeM->itemDelegate();
    QAbstractItemModel* items = form->ComboTreeM->model();
    // "Orders" (in the folder) takes an indent more than "Shop" of about its length.
    EXPECT_GE(draw->sizeHint(opt, items->index(1, 0)).width(), draw->sizeHint(opt, items->index(3, 0)).width() + 12);
    form->show();
    form->ComboTreeM->showPopup();
    SaveScreenshot(*form->ComboTreeM->view()->window(), "alias-selector");
    form->ComboTreeM->hidePopup();
  }
  form->ComboTreeT->setCurrentIndex(form->ComboTreeT->findText("Sales"));
  EXPECT_EQ(form->LabelDbNameT->text(), "sales");
  EXPECT_EQ(form->cbDBTypeT->currentText(), "PostgreSQL");
  form->ComboTreeS->setCurrentIndex(form->ComboTreeS->findText("Shop"));
  EXPECT_EQ(form->LabelDBNameS->text(), "shop");
  EXPECT_EQ(form->LabelFileBkp->text(), "shop.gbk");
  form->ComboTreeSc->setCurrentIndex(form->ComboTreeSc->findText("Shop"));
  EXPECT_EQ(form->cbDbTypeSc->currentText(), "My SQL");

  form->PageControl1->setCurrentWidget(form->TabSheetCompDb);
  form->VTSrv->setCurrentItem(orders);
  SaveScreenshot(*form, "alias-tree");
  // The Alias column fits its longest alias, the compare panel's boxes
  // their longest item.
  EXPECT_EQ(form->VTSrv->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
  for (QComboBox* box : {form->cbDbScM, form->cbDBTypeM})
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
  // A script side: its field over the panel's width, with a browse button.
  form->cbDbScM->setCurrentIndex(1);
  EXPECT_TRUE(form->BtnBrowseM->isVisible());
  EXPECT_FALSE(form->BtnBrowseT->isVisible());
  EXPECT_GE(form->FilenameEditM->width(), 200);
  form->FilenameEditM->setText("/srv/schema/shop-v2.sql");
  SaveScreenshot(*form, "databases-page-script");
  form->cbDbScM->setCurrentIndex(0);
  EXPECT_FALSE(form->BtnBrowseM->isVisible());

  // With nothing ticked, the service page's alias is the one database.
  orders->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(form->PanelAliasCount->text(), " ");
  EXPECT_FALSE(form->VTSrvChecked(&databases));
  EXPECT_EQ(databases, std::vector<std::string>{"shop"});

  // Hiding the list names the way back.
  form->CmdDbListView->setChecked(false);
  EXPECT_EQ(form->CmdDbListView->text(), "Show Databases");
  EXPECT_TRUE(form->PanelDbAliases->isHidden());
  form->CmdDbListView->setChecked(true);
  EXPECT_EQ(form->CmdDbListView->text(), "Hide Databases");
}

// A batch run stores its inputs while the window is open: the window, closed,
// writes over none of them, only what the user changed in it. Choosing an
// alias changes no stored script type; choosing a script type does.
TEST_F(AliasTree, ClosingKeepsWhatABatchRunStoredAndWritesOnlyTheUsersChanges) {
  WriteAliases();
  store->WriteString("DataBase", "MasterAlias", "Orders");
  store->WriteString("DataBase", "TargetAlias", "Sales");
  store->WriteString("DataBase", "UpdateScript", dir + "/window.sql");
  store->WriteInteger("Database", "DatabaseTypeM", 0);
  store->WriteInteger("Database", "DatabaseTypeT", 0);
  store->WriteInteger("Database", "ExtractFrom_T", 0);
  ASSERT_TRUE(store->UpdateFile());
  OpenStore();
  // MasterAlias, TargetAlias, UpdateScript, DatabaseTypeM, DatabaseTypeT, ExtractFrom_T
  using Stored = std::vector<std::string>;
  auto stored = [this] {
    const TIniSettings file(IniFile());
    Stored values;
    for (const char* name :
         {"MasterAlias", "TargetAlias", "UpdateScript", "DatabaseTypeM", "DatabaseTypeT", "ExtractFrom_T"})
      values.push_back(file.ReadString("Database", name, "(none)"));
    return values;
  };
  auto batchRun = [this](const char* aMaster, const char* aTarget, const std::string& aResult) {
    TIniSettings batch(IniFile());
    batch.WriteString("DataBase", "MasterAlias", aMaster);
    batch.WriteString("DataBase", "TargetAlias", aTarget);
    batch.WriteString("DataBase", "UpdateScript", aResult);
    ASSERT_TRUE(batch.UpdateFile());
  };
  const struct Case {
    const char* what;
    std::function<void(TIBDBForm&)> user;
    Stored expected;
  } cases[] = {
      {"the user changes nothing", [](TIBDBForm&) {},
       {"Shop", "Orders", dir + "/batch.sql", "0", "0", "0"}},
      {"the user picks a target alias of another type",
       [](TIBDBForm& f) {
         f.ComboTreeT->setCurrentIndex(f.ComboTreeT->findText("Shop"));
         EXPECT_EQ(f.cbDBTypeT->currentText(), "My SQL");
       },
       {"Shop", "Shop", dir + "/batch.sql", "0", "0", "0"}},
      {"the user makes the target a MySQL script",
       [](TIBDBForm& f) {
         // The type box shows the alias's type until the side is a script.
         EXPECT_EQ(f.cbDBTypeT->currentText(), "PostgreSQL");
         f.cbDbScT->setCurrentIndex(1);
         EXPECT_EQ(f.cbDBTypeT->currentText(), "InterBase / FB");
         f.cbDBTypeT->setCurrentIndex(2);
       },
       {"Shop", "Orders", dir + "/batch.sql", "0", "2", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    batchRun("Orders", "Sales", dir + "/window.sql");
    OpenStore();
    auto form = Open();
    ASSERT_EQ(form->ComboTreeM->currentText(), "Orders");
    batchRun("Shop", "Orders", dir + "/batch.sql");
    c.user(*form);
    form.reset();
    EXPECT_EQ(stored(), c.expected);
    TIniSettings reset(IniFile());
    reset.WriteInteger("Database", "DatabaseTypeT", 0);
    reset.WriteInteger("Database", "ExtractFrom_T", 0);
    ASSERT_TRUE(reset.UpdateFile());
  }
}

// A damaged alias or profile file is shown to the user at start and kept as
// it is; a change of the aliases replaces the alias file, the damaged one
// kept aside.
TEST_F(AliasTree, ADamagedFileIsShownAtStartAndReplacedOnlyByAChange) {
  const std::string damaged("\x0E\0\0\0\x02\0\0\0\x01", 9);
  for (const char* name : {"Vantrel.cfg", "profile.cfg"}) {
    SCOPED_TRACE(name);
    const std::string file = GetDataFolder() + "/" + name;
    std::filesystem::create_directories(GetDataFolder());
    std::ofstream(file, std::ios::binary) << damaged;
    auto form = Open();
    std::string shown;
    SetShowMsgSink([&shown](const std::string& aText) { shown += aText; });
    EXPECT_TRUE(WaitFor([&] { return !shown.empty(); }));
    EXPECT_NE(shown.find("File " + file + " is damaged at byte "), std::string::npos) << shown;
    EXPECT_TRUE(form->Aliases.Empty());
    form.reset();
    EXPECT_EQ(ReadBytes(file), damaged);
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
  }
  std::filesystem::remove(GetDataFolder() + "/profile.cfg");
  auto form = Open();
  SetShowMsgSink([](const std::string&) {});
  AnswerInput("Servers");
  form->CmdFolderAddExecute();
  ExpectSaved(*form);
  EXPECT_EQ(ReadBytes(AliasFile() + ".damaged"), damaged);
  form.reset();
  form = Open();
  EXPECT_EQ(form->Aliases.Count(), 1u);
}

}  // namespace
}  // namespace qor
