// The main window's "Profiles" page: the profile tree read from the file
// (renumbered and rewritten), the commands and their enabling, the refusal
// of a folder, the placeholder once nothing is left; the profile dialog's
// defaults, its folder picker that never writes the file, its object kinds,
// pump boxes and variables; and the profile-driven Compare on a Firebird
// script against a live Firebird database, Compare & Update of a live
// PostgreSQL target with repetition, and an exception during extraction.
// Screenshots of the tree and of both dialogs are saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest/QTest>
#include <Qsci/qsciscintilla.h>

#include "WindowFixture.h"
#include "app/firebird_server_harness.h"
#include "app/postgres_harness.h"
#include "model/objects/qorClasses.h"
#include "model/base/qorMsg.h"
#include "qor_DataProfile.h"
#include "qor_ObjTree.h"
#include "vxQorDataMod.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/qor_VTDataTree.h"
#include "window/vxProfileEdit.h"
#include "window/vxProfileTree.h"
#include "window/vxUpdScriptPage.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;
using testutil::WaitFor;

// Answers the next modal window once it is open.
void Answer(std::function<void(QWidget*)> aAnswer) {
  // The timer lives on the heap because this function returns before the modal window exists. It
  // polls every 10 ms, and keeps firing inside the window's own event loop, so a test has to arm
  // the answer before the call that opens the window: that call blocks until the window closes.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, aAnswer] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    // Stopping comes before the answer because the answer may open a modal box itself. That box
    // runs a nested event loop in which a live timer would fire again and hand the wrong window to
    // the same answer.
    timer->stop();
    // The timer is deleted later, not here, since this code still runs inside its signal and uses
    // the captured answer on the next line.
    timer->deleteLater();
    aAnswer(box);
  });
  timer->start();
}

void AnswerYes() {
  Answer([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
  });
}

// Reads in binary mode so that comparisons see the bytes as stored, without newline translation. A
// file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One row of a test profile file. ParentID holds the ID of the folder the entry belongs to, 0 for
// the top level; the tests also use 0 as a missing ID, duplicate IDs and a parent that matches no
// entry.
struct Entry {
  std::int32_t ID, ParentID;
  bool IsFolder;
  std::string Name;
};

// Fixture for the Profiles page. A test writes profile.cfg first and then calls Open, because the
// form is expected to show what the file held when it was built; afterwards the test triggers
// commands and checks the widgets, the collected messages and the file itself.
class ProfilePage : public testutil::WindowTest {
 protected:
  std::string ProfileFile() const { return GetDataFolder() + "/profile.cfg"; }
  // Takes ownership of the entries and replaces the whole file, so a second call in one test
  // leaves nothing of the first.
  void WriteProfiles(std::vector<std::unique_ptr<TProfileData>> aProfiles) {
    TProfileList list;
    for (auto& p : aProfiles) list.Add(std::move(p));
    // An output stream does not create missing folders, so the data folder has to exist before the
    // file is opened.
    std::filesystem::create_directories(GetDataFolder());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a form can be opened on them.
    std::ofstream(ProfileFile(), std::ios::binary | std::ios::trunc) << TProfileManager::Encode(list);
  }
  void WriteEntries(const std::vector<Entry>& aEntries) {
    std::vector<std::unique_ptr<TProfileData>> list;
    for (const Entry& e : aEntries) {
      auto p = std::make_unique<TProfileData>();
      p->ID = e.ID;
      p->ParentID = e.ParentID;
      p->IsFolder = e.IsFolder;
      p->ProfileName = e.Name;
      list.push_back(std::move(p));
    }
    WriteProfiles(std::move(list));
  }
  void Open() {
    form = std::make_unique<TIBDBForm>(*store, *config);
    // The sink captures the fixture, which is why TearDown has to remove it. Messages land in
    // boxes instead of needing an answer from the test.
    SetShowMsgSink([this](const std::string& m) { boxes.push_back(m); });
    form->resize(1100, 700);
    form->PageControl1->setCurrentWidget(form->TabSheetComp);
    form->PageControl2->setCurrentWidget(form->TabSheetProfile);
  }
  void TearDown() override {
    // The form goes first because it was built on the store and config of the base fixture, which
    // must outlive it. The sink goes next, as it points at this object, and the base cleans up
    // last.
    form.reset();
    SetShowMsgSink(nullptr);
    WindowTest::TearDown();
  }
  // Chooses an entry in the linked tree, as a click does.
  void Click(const std::string& aCaption) {
    // Looks the node up by caption, so a test should use a caption that occurs once. A fatal
    // assertion here leaves just this helper; the caller continues.
    TProfileNode* n = form->EditProfile->Tree.FindCaption(aCaption);
    ASSERT_NE(n, nullptr) << aCaption;
    emit form->TreeProfiles->clicked(form->EditProfile->Model->IndexOf(n));
    ASSERT_EQ(form->EditProfile->Focused(), n);
  }
  // The captions of the linked tree, children in brackets.
  std::string Shown(const QModelIndex& aParent = {}) const {
    const QAbstractItemModel& m = *form->TreeProfiles->model();
    std::string out;
    // Siblings are joined by one space and a node with children adds them in brackets, so a folder
    // F holding two profiles named src reads "F[src src]". An empty folder gets no brackets and
    // looks like a profile here.
    for (int r = 0; r < m.rowCount(aParent); ++r) {
      const QModelIndex i = m.index(r, 0, aParent);
      out += (out.empty() ? "" : " ") + i.data().toString().toStdString();
      if (m.rowCount(i)) out += "[" + Shown(i) + "]";
    }
    return out;
  }
  // Starts a run and waits for its RunFinished signal. The result is false when the start is
  // refused, when the run reports failure and when it does not finish in time, so a test that
  // cares which one it was must look at the log or the messages too.
  bool RunNow(const std::function<bool()>& aStart) {
    std::optional<bool> result;
    // Connected before the start so that an early finish is not missed. The lambda writes to a
    // local variable, so both ways out of this function have to disconnect it.
    auto c = QObject::connect(form.get(), &TIBDBForm::RunFinished, [&](bool r) { result = r; });
    // A refused start has no finish to wait for, and the checks on the running state below do not
    // apply to it.
    if (!aStart()) {
      QObject::disconnect(c);
      return false;
    }
    EXPECT_TRUE(form->CmdProfileTerminate->isEnabled());
    EXPECT_FALSE(form->EditProfile->isEnabled());
    // The update page, where the run's statements show, can stop it too,
    // by the one Terminate of its tool bar.
    EXPECT_TRUE(form->UpdPage->ToolBarUpd->actions().contains(form->CmdProfileTerminate));
    int terminates = 0;
    // Each comparison adds 0 or 1, so the sum is the number of actions captioned Terminate.
    for (const QAction* a : form->UpdPage->ToolBarUpd->actions()) terminates += a->text() == "Terminate";
    EXPECT_EQ(terminates, 1);
    // The limit is 120000 ms, two minutes. EXPECT is used throughout because the fatal ASSERT
    // macros cannot be used in a function that returns a value.
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
    QObject::disconnect(c);
    EXPECT_FALSE(form->CmdProfileTerminate->isEnabled());
    return result.value_or(false);
  }
  // Describes a side that is read from a script file. The version is the number of an enumerator
  // from the version type that belongs to the database type, so the same number means different
  // servers for different types.
  static TDatabaseData Script(TDatabaseType aType, std::int32_t aVersion, const std::string& aFile) {
    TDatabaseData d;
    d.SetDatabaseType(aType);
    d.InternalServerVersion = aVersion;
    d.ExtractFromScript = true;
    d.ScriptFileName = aFile;
    return d;
  }
  static TDatabaseData Live(TDatabaseType aType, std::int32_t aVersion, const std::string& aDatabase,
                            const std::string& aUser, const std::string& aPassword, int aPort) {
    TDatabaseData d;
    d.SetDatabaseType(aType);
    d.InternalServerVersion = aVersion;
    d.SetProtocol(TQORProtocol::ptTCP);
    d.SetWinAuth(false);
    d.HostName = aType == TDatabaseType::dbInterBase ? "localhost" : "127.0.0.1";
    d.Port = aPort;
    d.DatabaseName = aDatabase;
    d.UserName = aUser;
    d.Password = aPassword;
    return d;
  }
  static std::unique_ptr<TProfileData> Profile(const std::string& aName, TDatabaseData aMaster, TDatabaseData aTarget) {
    auto p = std::make_unique<TProfileData>();
    // Fits a file with a single entry. A test that adds more entries has to give this one another
    // ID, as the copy test does when its folder already has 1.
    p->ID = 1;
    p->ProfileName = aName;
    p->CompareMode = true;
    p->MasterDB.Assign(aMaster);
    p->TargetDB.Assign(aTarget);
    return p;
  }
  // Writes into the test's own folder and truncates an existing file, so a name can be used again,
  // as the psql helper does with q.sql for each statement it runs.
  std::string Write(const std::string& aName, const std::string& aText) {
    const std::string file = dir + "/" + aName;
    std::ofstream(file, std::ios::binary) << aText;
    return file;
  }

  // Some tests reset the form and call Open again, to see what was really stored or to load
  // another profile file.
  std::unique_ptr<TIBDBForm> form;
  // The messages in the order they came. Tests compare the whole vector, so an extra message fails
  // them, and clear it between two checks.
  std::vector<std::string> boxes;
};

TEST_F(ProfilePage, TreeCommandsFolderRefusalAndThePlaceholder) {
  // Two entries without an ID and two sharing one: renumbered at start and
  // the file rewritten; folders before profiles, profiles in their folders.
  WriteEntries({{0, 0, false, "beta"},
                {0, 0, false, "Alpha"},
                {5, 0, true, "Prod"},
                {5, 0, true, "Dev"},
                {3, 5, false, "nightly"},
                {4, 5, false, "weekly"},
                {6, 99, false, "ABC"}});
  // Kept to prove the rewrite: the file has to differ once the form has repaired the IDs.
  const std::string before = ReadBytes(ProfileFile());
  store->WriteString("Common", "CurrentProfile", "abc");
  ASSERT_TRUE(store->UpdateFile());
  OpenStore();
  // A fatal assertion inside a helper ends just the helper; this wrapper ends the test as well, so
  // nothing below runs on a form that failed to open.
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(boxes.empty());
  // Traced from the file: nightly and weekly name parent 5, which Prod and Dev share, and they
  // land in Prod, the first entry with that ID. ABC names parent 99, which no entry has, and is
  // shown at the top level. Within folders and within profiles the captions are in order, though
  // the file lists beta before Alpha and Prod before Dev.
  EXPECT_EQ(Shown(), "Dev Prod[nightly weekly] ABC Alpha beta");
  EXPECT_NE(ReadBytes(ProfileFile()), before);
  {
    TProfileList list;
    TProfileManager::Decode(ReadBytes(ProfileFile()), list);
    // A set drops duplicates, so seven distinct values for the seven entries written above mean
    // that no ID is shared.
    std::set<std::int32_t> ids;
    for (int i = 0; i < list.Count(); ++i) ids.insert(list[i]->ID);
    EXPECT_EQ(ids.size(), 7u) << "every entry has an ID of its own";
    EXPECT_EQ(ids.count(0), 0u);
  }
  // "abc" is not "ABC": the first entry is chosen.
  ASSERT_NE(form->EditProfile->Focused(), nullptr);
  EXPECT_EQ(form->EditProfile->Focused()->Caption(), "Dev");
  EXPECT_EQ(form->EditProfile->currentText(), "Dev");

  // A folder: only the folder commands, and Compare refuses it.
  EXPECT_FALSE(form->CmdProfileCpy->isEnabled());
  EXPECT_FALSE(form->CmdProfileEdit->isEnabled());
  EXPECT_FALSE(form->CmdProfileDel->isEnabled());
  EXPECT_FALSE(form->CmdProfileCompareDatabases->isEnabled());
  EXPECT_TRUE(form->CmdProfileFolderEdit->isEnabled());
  EXPECT_TRUE(form->CmdProfileFolderDel->isEnabled());
  EXPECT_FALSE(form->CmdProfileExtractMetadata->isEnabled());
  EXPECT_FALSE(form->CmdProfileCompareDatabasesExecute());
  EXPECT_EQ(boxes, std::vector<std::string>{"Please select Databases-profile. Folder selected..."});
  boxes.clear();
  // The batch command also ends without success on a folder, but unlike the plain compare it
  // writes its opening and closing lines to the summary, which the checks below look for.
  EXPECT_TRUE(RunNow([&] { return form->CmdProfileCompareUpdateExecute(); }) == false);
  EXPECT_EQ(boxes, std::vector<std::string>{"Please select Databases-profile..."});
  const QString sum = form->LogMemoSum->toPlainText();
  EXPECT_TRUE(sum.contains("## Batch Compare/Update started.")) << sum.toStdString();
  EXPECT_TRUE(sum.contains("## Batch Compare/Update finisted.")) << sum.toStdString();

  // The drop-down shows the whole tree; Enter on an entry inside a folder chooses it.
  form->show();
  form->EditProfile->showPopup();
  QTreeView* drop = form->EditProfile->DropDown;
  ASSERT_TRUE(WaitFor([&] { return drop->isVisible(); }, 5000));
  // This moves the highlight alone; the Enter key that follows makes the choice. The entry sits
  // inside Prod, so its index has a parent, unlike the rows of a flat drop-down.
  drop->setCurrentIndex(form->EditProfile->Model->IndexOf(form->EditProfile->Tree.FindCaption("nightly")));
  QTest::keyClick(drop, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return !drop->isVisible(); }, 5000));
  ASSERT_NE(form->EditProfile->Focused(), nullptr);
  EXPECT_EQ(form->EditProfile->Focused()->Caption(), "nightly");
  EXPECT_EQ(form->EditProfile->currentText(), "nightly");
  // The tree on the page has to follow a choice made in the drop-down, since both stand for the
  // same focused entry.
  EXPECT_EQ(form->TreeProfiles->currentIndex().data().toString(), "nightly");

  // A profile in a folder: the profile commands.
  Click("weekly");
  EXPECT_EQ(form->EditProfile->currentText(), "weekly");
  EXPECT_TRUE(form->CmdProfileEdit->isEnabled());
  EXPECT_TRUE(form->CmdProfileCompareDatabases->isEnabled());
  EXPECT_FALSE(form->CmdProfileFolderEdit->isEnabled());
  SaveScreenshot(*form, "profile-tree");

  // A new folder from the command, then its name changed.
  Answer([](QWidget* w) {
    auto* input = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->windowTitle() + "|" + input->labelText() + "|" + input->textValue(),
              "New folder...|Folder name: |Profiles");
    // The blanks around the name are deliberate: the tree and the edit below show "Test", so the
    // name is trimmed before it is stored.
    input->setTextValue(" Test ");
    input->accept();
  });
  form->CmdProfileFolderAdd->trigger();
  // The new folder is at the top level, in order after Prod, although the profile chosen at that
  // moment lies inside Prod.
  EXPECT_EQ(Shown(), "Dev Prod[nightly weekly] Test ABC Alpha beta");
  EXPECT_EQ(form->EditProfile->currentText(), "Test");

  // Deleting the folder Prod takes its profiles; deleting all leaves the placeholder.
  Click("Prod");
  Answer([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete Folder: Prod?");
    box->button(QMessageBox::Yes)->click();
  });
  form->CmdProfileFolderDel->trigger();
  EXPECT_EQ(Shown(), "Dev Test ABC Alpha beta");
  // Each deletion asks once, so each pass arms one answer. After a deletion another entry becomes
  // the focused one, and the loop ends when nothing is left to focus.
  while (form->EditProfile->Focused()) {
    AnswerYes();
    form->EditProfile->ProfileDelete();
  }
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(form->EditProfile->currentIndex(), -1);
  EXPECT_EQ(form->EditProfile->placeholderText(), " < Profile is not specified > ");
  // Decoded from the file, so this shows that the deletions were saved and not just removed from
  // the tree.
  TProfileList left;
  TProfileManager::Decode(ReadBytes(ProfileFile()), left);
  EXPECT_EQ(left.Count(), 0);
}

TEST_F(ProfilePage, NewProfileWithOkKeepsTheDefaults) {
  // The folder has ID 1, so the new profile is expected to get 2. It also gives the folder picker
  // an entry, which makes the empty choice checked below a real default and not a lack of folders.
  WriteEntries({{1, 0, true, "Folder"}});
  ASSERT_NO_FATAL_FAILURE(Open());
  Answer([](QWidget* w) {
    auto* dlg = qobject_cast<TvxProfileEditDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "New Profile");
    // A new profile compares databases: its mode ticked, its pages shown,
    // and it opens on the compare options.
    QStringList pages;
    // Hidden pages still count as tabs and keep their index, so the visible ones have to be
    // filtered out one by one.
    for (int i = 0; i < dlg->PageControl->count(); ++i)
      if (dlg->PageControl->isTabVisible(i)) pages << dlg->PageControl->tabText(i);
    EXPECT_EQ(pages, QStringList({"Master database", "Target database", "Compare options"}));
    EXPECT_TRUE(dlg->rbCompare->isChecked());
    EXPECT_EQ(dlg->PageControl->currentWidget(), dlg->TabCompare);
    // The two modes are one choice: clicking the ticked one keeps it, the
    // other shows the pump pages and unticks it.
    dlg->rbCompare->click();
    EXPECT_TRUE(dlg->rbCompare->isChecked());
    dlg->rbPump->click();
    EXPECT_TRUE(dlg->rbPump->isChecked());
    EXPECT_FALSE(dlg->rbCompare->isChecked());
    EXPECT_TRUE(dlg->PageControl->isTabVisible(dlg->PageControl->indexOf(dlg->TabPump)));
    EXPECT_FALSE(dlg->PageControl->isTabVisible(dlg->PageControl->indexOf(dlg->TabCompare)));
    dlg->rbPump->click();
    EXPECT_TRUE(dlg->rbPump->isChecked());
    dlg->rbCompare->click();
    EXPECT_TRUE(dlg->rbCompare->isChecked());
    // No folder chosen means index -1 and the placeholder, and it is stored as ParentID 0, which
    // is checked after the dialog closes.
    EXPECT_EQ(dlg->EditFolderName->currentIndex(), -1);
    EXPECT_EQ(dlg->EditFolderName->placeholderText(), " < Folder > ");
    dlg->BtnOK->click();
  });
  form->CmdProfileAdd->trigger();
  const TProfileNode* n = form->EditProfile->Focused();
  ASSERT_NE(n, nullptr);
  TProfileList list;
  TProfileManager::Decode(ReadBytes(ProfileFile()), list);
  ASSERT_EQ(list.Count(), 2);
  // The order of entries in the file is not taken for granted: whichever of the two is not the
  // folder is the new profile.
  const TProfileData* p = list[0]->IsFolder ? list[1] : list[0];
  // The same checks run on the entry in the tree and on the one decoded from the file, so a
  // default lost in saving fails as well. The cast gives both list elements one type, which the
  // braced list needs.
  for (const TProfileData* q : {static_cast<const TProfileData*>(n->Data.get()), p}) {
    EXPECT_EQ(q->ProfileName, "Profile1");
    EXPECT_EQ(q->ID, 2);
    EXPECT_EQ(q->ParentID, 0);
    EXPECT_TRUE(q->CompareMode);
    // Built from the full set by taking four kinds away, so a kind added to the full set later is
    // expected to be on by default too.
    TCmpObjSetType kinds = TCmpObjSetType::All();
    for (TCmpObjType k : {TCmpObjType::coRule, TCmpObjType::coDefault, TCmpObjType::coCtrDefault, TCmpObjType::coPackage})
      kinds.Erase(k);
    EXPECT_EQ(q->CompareObjects.ToInt(), kinds.ToInt());
    EXPECT_TRUE(q->ExtractOnlyComparedObjects);
    EXPECT_EQ(q->CommitAfterEach, 1000);
    EXPECT_TRUE(q->optEmptyTables);
    EXPECT_TRUE(q->optRecomputeIndexes);
    EXPECT_TRUE(q->optUpdateGeneratorValues);
    EXPECT_TRUE(q->IBCompareOptions().DbCharsetCompare);
    EXPECT_TRUE(q->IBCompareOptions().FldCharsetCompare);
    EXPECT_TRUE(q->MySQLCompareOptions().CaseSensitiveIdentifiers);
    EXPECT_EQ(q->VarList.Count(), 0);
  }
}

TEST_F(ProfilePage, CopyKeepsFolderItemsAndVariablesAndEditRenames) {
  std::vector<std::unique_ptr<TProfileData>> profiles;
  auto folder = std::make_unique<TProfileData>();
  folder->ID = 1;
  folder->IsFolder = true;
  folder->ProfileName = "F";
  profiles.push_back(std::move(folder));
  auto src = Profile("src", Script(TDatabaseType::dbInterBase, 11, "/m.sql"), Script(TDatabaseType::dbInterBase, 11, "/t.sql"));
  // The helper gives ID 1, which the folder above already has. The profile moves to 2 and names
  // the folder as its parent.
  src->ID = 2;
  src->ParentID = 1;
  // One compare item, one pump item and one variable: these are lists inside the profile that a
  // copy of the plain fields would miss. Each count has to be 1 again in the copy.
  auto item = std::make_unique<TCompCfgItem>();
  item->ItemType = TCompCfgType::cfcExcludeObject;
  item->Obj1 = "LOG";
  src->AddCompCfgItem(std::move(item));
  auto pump = std::make_unique<TPumpCfgItem>();
  pump->Tbl1 = "A";
  src->AddPumpCfgItem(std::move(pump));
  auto var = std::make_unique<TVarData>();
  var->VarName = "V";
  var->VarValue = "1";
  src->AddVar(std::move(var));
  profiles.push_back(std::move(src));
  WriteProfiles(std::move(profiles));
  ASSERT_NO_FATAL_FAILURE(Open());
  Click("src");
  Answer([](QWidget* w) {
    auto* dlg = qobject_cast<TvxProfileEditDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Copy Profile");
    EXPECT_EQ(dlg->EditProfileName->text(), "src");
    EXPECT_EQ(dlg->FolderID(), 1);
    EXPECT_EQ(dlg->EditFolderName->currentText(), "F");
    dlg->BtnOK->click();
  });
  form->CmdProfileCpy->trigger();
  // A copy may keep the name of its source. The two are told apart by ID: 1 and 2 are taken, so
  // the copy gets 3.
  EXPECT_EQ(Shown(), "F[src src]");
  const TProfileNode* copy = form->EditProfile->Focused();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Data->ID, 3);
  EXPECT_EQ(copy->Data->ParentID, 1);
  EXPECT_EQ(copy->Data->CompCfg.size(), 1u);
  EXPECT_EQ(copy->Data->PumpCfg.size(), 1u);
  EXPECT_EQ(copy->Data->VarList.Count(), 1);
  EXPECT_EQ(copy->Data->MasterDB.ScriptFileName, "/m.sql");

  Answer([](QWidget* w) {
    auto* dlg = qobject_cast<TvxProfileEditDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Edit Profile");
    dlg->EditProfileName->setText("renamed");
    dlg->BtnOK->click();
  });
  // The edit applies to the focused entry, which after copying is the copy. It moves before src
  // because the order follows the new name.
  form->CmdProfileEdit->trigger();
  EXPECT_EQ(Shown(), "F[renamed src]");
  EXPECT_EQ(form->EditProfile->currentText(), "renamed");
  // A new form has to build its tree from the file, so the same text again shows that the rename
  // was saved.
  form.reset();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Shown(), "F[renamed src]");
}

// The folder picker holds only the folders: it renumbers them for itself and
// never writes the file, whatever the dialog does.
TEST_F(ProfilePage, DialogFolderPickerNeverWritesTheFile) {
  // All IDs are missing, which made the main page rewrite the file in the first test. The picker
  // loads two of the three entries, so a save from it would also lose the profile p.
  WriteEntries({{0, 0, true, "A"}, {0, 0, true, "B"}, {0, 0, false, "p"}});
  const std::string bytes = ReadBytes(ProfileFile());
  // Moving the time back an hour makes a rewrite visible even if it produced identical bytes, or
  // came too soon for the file system's clock to tell the difference.
  std::filesystem::last_write_time(ProfileFile(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // Read back instead of reusing the computed value, because the file system may store it with
  // less precision.
  const auto time = std::filesystem::last_write_time(ProfileFile());
  TProfileData edited;
  edited.ProfileName = "p";
  {
    // The dialog lives in its own scope so that it is destroyed before the file is checked; a save
    // on closing would be caught too.
    auto dlg = std::make_unique<TvxProfileEditDlg>();
    EXPECT_EQ(dlg->EditFolderName->Tree.Nodes().size(), 2u);
    EXPECT_EQ(dlg->FolderID(), 0);
    dlg->EditFolderName->SelectNode(dlg->EditFolderName->Tree.FindCaption("B"));
    EXPECT_NE(dlg->FolderID(), 0);
    // Marks the picker's tree as changed, the state in which a save would be most expected.
    dlg->EditFolderName->Tree.SetModified(true);
    EXPECT_EQ(dlg->EditFolderName->data()->ProfileName, "B");
    // Copied out because the dialog is gone when the parent ID is checked at the end.
    edited.Assign(dlg->ProfileData());
  }
  EXPECT_EQ(ReadBytes(ProfileFile()), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(ProfileFile()), time);
  EXPECT_NE(edited.ParentID, 0);
}

TEST_F(ProfilePage, DialogKindsPumpBoxesVariablesAndScreenshots) {
  TvxProfileEditDlg dlg;
  TProfileData p;
  p.ProfileName = "Nightly";
  p.CompareMode = true;
  p.MasterDB.Assign(Script(TDatabaseType::dbPostgreSQL, 4, "/srv/schema.sql"));
  auto v = std::make_unique<TVarData>();
  v->VarName = "LIMIT";
  // The variable types used here: 0 is a plain value, 1 a SELECT on the master, 2 a SELECT on the
  // target. This one opens with the master choice ticked, is switched to 0 below, and the added
  // one is stored as 2.
  v->VarType = 1;
  v->VarValue = "SELECT 1 FROM RDB$DATABASE";
  p.AddVar(std::move(v));
  dlg.SetProfileData(p);
  EXPECT_TRUE(dlg.cbCmpAll->isChecked()) << "all 23 kinds";
  EXPECT_FALSE(dlg.PageControl->isTabVisible(dlg.PageControl->indexOf(dlg.TabPump)));
  p.CompareObjects.Erase(TCmpObjType::coView);
  // The dialog is loaded again because changing p does not reach the widgets by itself.
  dlg.SetProfileData(p);
  EXPECT_FALSE(dlg.cbCmpAll->isChecked());
  // Box 5 belongs to the views, so it is the one box expected to be clear after that kind was
  // erased.
  for (std::size_t i = 0; i < dlg.cbCmp.size(); ++i) EXPECT_EQ(dlg.cbCmp[i]->isChecked(), i != 5) << i;
  // From a partial choice the first click ticks all 23 kinds, the second clears them and the third
  // ticks them again.
  dlg.cbCmpAll->click();
  EXPECT_EQ(dlg.CompareObjects().Size(), 23u);
  dlg.cbCmpAll->click();
  EXPECT_TRUE(dlg.CompareObjects().Empty());
  dlg.cbCmpAll->click();
  dlg.rgSpec[4]->click();
  EXPECT_EQ(dlg.GroupSpec->title(), "MS SQL options...");
  dlg.rgSpec[0]->click();
  dlg.PageControl->setCurrentWidget(dlg.TabCompare);
  dlg.setWindowTitle("Edit Profile");
  dlg.resize(737, 560);
  SaveScreenshot(dlg, "profile-dialog-compare");

  // Pump mode: the pump pages; disabling indexes disables the foreign keys.
  dlg.rbPump->click();
  EXPECT_FALSE(dlg.PageControl->isTabVisible(dlg.PageControl->indexOf(dlg.TabCompare)));
  EXPECT_TRUE(dlg.PageControl->isTabVisible(dlg.PageControl->indexOf(dlg.TabPump)));
  dlg.cbDisableIdx->click();
  EXPECT_TRUE(dlg.cbDisableFK->isChecked());
  // The link works one way: switching the indexes back on leaves the foreign keys disabled, and
  // the profile read at the end still has that option set.
  dlg.cbDisableIdx->click();
  EXPECT_TRUE(dlg.cbDisableFK->isChecked());

  // A SELECT variable switched to a value keeps the value's text only.
  ASSERT_EQ(dlg.VarCount(), 1);
  // The edit command needs a selected row to know which variable to open.
  dlg.DBGridEhEx1->selectRow(0);
  Answer([](QWidget* w) {
    auto* var = qobject_cast<TVarEditDlg*>(w);
    ASSERT_NE(var, nullptr);
    EXPECT_TRUE(var->rbMasterSQL->isChecked());
    EXPECT_FALSE(var->EditValue->isEnabled());
    var->rbValue->click();
    EXPECT_TRUE(var->EditValue->isEnabled());
    EXPECT_FALSE(var->EditSQL->isEnabled());
    var->EditValue->setText("100");
    var->BtnOK->click();
  });
  dlg.CmdVarEdt->trigger();
  // A variable without a name: the message, and the dialog stays open.
  std::string warned;
  Answer([&warned](QWidget* w) {
    auto* var = qobject_cast<TVarEditDlg*>(w);
    ASSERT_NE(var, nullptr);
    // The inner answer is armed before OK is clicked, because the click blocks in the warning box.
    // Once that box closes, the click returns and the outer answer goes on with the dialog still
    // open.
    Answer([&warned](QWidget* box) {
      warned = qobject_cast<QMessageBox*>(box)->text().toStdString();
      qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    var->BtnOK->click();
    EXPECT_TRUE(var->isVisible());
    var->EditName->setText("MODE");
    var->rbTargetSQL->click();
    var->EditSQL->setPlainText("SELECT 'x' FROM RDB$DATABASE");
    var->resize(458, 301);
    SaveScreenshot(*var, "profile-variable-dialog");
    var->BtnOK->click();
  });
  // Returns after the dialog has closed, so the warning text is complete when it is compared on
  // the next line.
  dlg.CmdVarAdd->trigger();
  EXPECT_EQ(warned, "Variable name missing...");
  const TProfileData& read = dlg.ProfileData();
  ASSERT_EQ(read.VarList.Count(), 2);
  std::map<std::string, std::pair<int, std::string>> vars;
  // Keyed by name so that the checks do not depend on the order of the variables.
  for (const auto& e : read.VarList) vars[e.Obj->VarName] = {e.Obj->VarType, e.Obj->VarValue};
  EXPECT_EQ(vars["LIMIT"], (std::pair<int, std::string>{0, "100"}));
  EXPECT_EQ(vars["MODE"], (std::pair<int, std::string>{2, "SELECT 'x' FROM RDB$DATABASE"}));
  EXPECT_FALSE(read.CompareMode);
  EXPECT_TRUE(read.optDisableFk());
  EXPECT_EQ(read.MasterDB.ScriptFileName, "/srv/schema.sql");
}

// A Firebird script as the master, a live Firebird database as the target.
TEST_F(ProfilePage, CompareFirebirdScriptWithLiveDatabase) {
  SORVANE_REQUIRE_ENGINE_PROGRAM("isql-fb", "firebird3.0-utils");
  testutil::FirebirdServer server;
  if (!server.Start()) SORVANE_ENGINE_MISSING(server.Error());
  const std::string path = server.DatabasePath("target.fdb");
  auto r = server.CreateDatabase(path);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // The script connects by itself, since isql gets no database on its command line.
  const std::string ddl = Write("target.sql", "CONNECT '" + server.Remote(path) + "' USER 'SYSDBA' PASSWORD '" +
                                                   server.Password() +
                                                   "';\nCREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(30));\n"
                                                   "CREATE TABLE OLD_TABLE (ID INTEGER NOT NULL);\nCOMMIT;\n");
  // With -bail isql stops at the first failing statement and reports it through its exit code, so
  // a half-built target fails here and not later in the comparison.
  r = testutil::RunProgram("isql-fb", {"-q", "-bail", "-i", ddl}, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // Covers the three cases a comparison has: NEW_TABLE exists in the master alone, CUSTOMER in
  // both but with a wider NAME and an extra CITY, and OLD_TABLE in the target alone.
  const std::string master = Write("master.sql",
                                   "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40), CITY VARCHAR(30));\n"
                                   "CREATE TABLE NEW_TABLE (ID INTEGER NOT NULL);\n");
  std::vector<std::unique_ptr<TProfileData>> profiles;
  profiles.push_back(Profile("FB", Script(TDatabaseType::dbInterBase, 11, master),
                             Live(TDatabaseType::dbInterBase, 11, path, "SYSDBA", server.Password(), server.Port())));
  WriteProfiles(std::move(profiles));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(form->EditProfile->currentText(), "FB");
  ASSERT_TRUE(RunNow([&] { return form->CmdProfileCompareDatabasesExecute(); }))
      << form->LogMemo->toPlainText().toStdString();
  EXPECT_FALSE(form->DataMod().fUseProfile);
  TObjTree& tree = form->DBTree->Data();
  EXPECT_EQ(tree.ProfileData, form->EditProfile->Focused()->Data.get()) << "the tree records into the profile";
  std::string tables;
  for (auto& g : tree.Roots())
    if (TObjTree::Text(*g) == "Tables")
      for (auto& c : g->Children()) tables += TObjTree::Text(*c) + " ";
  // The order is part of the check and is not alphabetical: first the table to create, then the
  // changed one, then the one to drop.
  EXPECT_EQ(tables, "NEW_TABLE CUSTOMER OLD_TABLE ");
  const QString script = form->UpdPage->UpdMemo->text();
  EXPECT_TRUE(script.contains("CREATE TABLE NEW_TABLE")) << script.toStdString();
  EXPECT_TRUE(script.contains("DROP TABLE OLD_TABLE")) << script.toStdString();
  EXPECT_TRUE(script.contains("CITY")) << script.toStdString();
}

// Compare & Update with repetition: updated, compared again finding
// nothing; the victim's rows stay.
TEST_F(ProfilePage, CompareAndUpdateLivePostgresWithRepetition) {
  if (!std::filesystem::exists(testutil::kPGBin + "/initdb")) SORVANE_ENGINE_MISSING("PostgreSQL 15 is not installed");
  testutil::PostgresCluster cluster;
  ASSERT_TRUE(cluster.Start()) << cluster.Error();
  // ON_ERROR_STOP makes psql return an error code when a statement in the file fails, and -X keeps
  // a user's own settings out. With -t and -A it prints bare rows without header or padding, so
  // the output can be compared as a whole.
  auto psql = [&](const std::string& aDb, const std::string& aSql) {
    const std::string file = Write("q.sql", aSql);
    return testutil::RunProgram("psql",
                                {"-h", "127.0.0.1", "-p", std::to_string(cluster.Port()), "-U", "postgres", "-d", aDb,
                                 "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-f", file},
                                dir);
  };
  // A call of its own, because the next one already connects to the new database.
  ASSERT_EQ(psql("postgres", "CREATE DATABASE target;\n").ExitCode, 0);
  ASSERT_EQ(psql("target",
                 "CREATE TABLE victim (id integer NOT NULL PRIMARY KEY, name varchar(40));\n"
                 "INSERT INTO victim VALUES (1, 'kept'), (2, 'also kept');\n")
                .ExitCode,
            0);
  // The new column allows nulls, so it can be added while the table has rows; the existing rows
  // then have no note.
  const std::string master = Write("master.sql",
                                   "CREATE TABLE victim (id integer NOT NULL PRIMARY KEY, name varchar(40), "
                                   "note varchar(20));\nCREATE TABLE extra (id integer NOT NULL PRIMARY KEY);\n");
  const auto v12 = static_cast<std::int32_t>(TPGSQLServerVersionType::st_PostgreSQL_12x);
  std::vector<std::unique_ptr<TProfileData>> profiles;
  profiles.push_back(Profile("PG", Script(TDatabaseType::dbPostgreSQL, v12, master),
                             Live(TDatabaseType::dbPostgreSQL, v12, "target", "postgres", "masterkey", cluster.Port())));
  WriteProfiles(std::move(profiles));
  // Allows up to three passes, more than are needed, so the single script run counted below shows
  // that the repetition ended because nothing was left to change.
  config->RepeatCompareUpdate = true;
  config->RepeatCmpUpdCount = 3;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(RunNow([&] { return form->CmdProfileCompareUpdateExecute(); }))
      << form->LogMemo->toPlainText().toStdString();
  const QString sum = form->LogMemoSum->toPlainText();
  EXPECT_EQ(sum.count("Running Result Script..."), 1) << "the second pass found nothing and ran nothing"
                                                      << sum.toStdString();
  // Joining a null with || gives null for the whole row, so coalesce turns the missing note into
  // "-": row 1 becomes "1:kept:-". The final 0 shows that the table extra exists and is empty.
  EXPECT_EQ(psql("target", "SELECT id || ':' || name || ':' || coalesce(note, '-') FROM victim ORDER BY id;\n"
                           "SELECT count(*) FROM extra;\n")
                .Out,
            "1:kept:-\n2:also kept:-\n0\n");
  // One more plain compare after the update: an empty result confirms from the outside that target
  // and master now agree.
  ASSERT_TRUE(RunNow([&] { return form->CmdProfileCompareDatabasesExecute(); }));
  ASSERT_NE(form->DataMod().Sorvane.SQLExec(), nullptr);
  EXPECT_FALSE(form->DataMod().Sorvane.SQLExec()->IsUpdateScript()) << form->UpdPage->UpdMemo->text().toStdString();
  // Execute script runs against the profile's target, and the update page
  // names it as the confirmation does.
  EXPECT_EQ(form->LabelUpdTarget->text(), "Runs against: 127.0.0.1:target");
  EXPECT_NE(form->ExecuteScriptQuestion().indexOf("\"127.0.0.1:target\""), -1)
      << form->ExecuteScriptQuestion().toStdString();
}

// A target read from a script is written for the profile's server version.
TEST_F(ProfilePage, AScriptTargetIsUpdatedForTheProfilesServerVersion) {
  // The sides differ in one point: X refuses nulls in the master and allows them in the target.
  // How that is written depends on the server version.
  const std::string master = Write("m.sql", "CREATE TABLE T (ID INTEGER NOT NULL, X INTEGER NOT NULL);\n");
  const std::string target = Write("t.sql", "CREATE TABLE T (ID INTEGER NOT NULL, X INTEGER);\n");
  // Has must occur in the script and HasNot must not, so each version is checked for its own form
  // and against the other one.
  struct Case {
    TIBSQLServerVersionType Version;
    const char* Has;
    const char* HasNot;
  } cases[] = {
      {TIBSQLServerVersionType::st_Firebird_30, "SET NOT NULL", "RDB$NULL_FLAG"},
      {TIBSQLServerVersionType::st_Firebird_25, "the server version cannot add it", "SET NOT NULL"},
  };
  for (const Case& c : cases) {
    // Adds the version number to the failure messages, since both cases run the same checks.
    SCOPED_TRACE(static_cast<int>(c.Version));
    const auto v = static_cast<std::int32_t>(c.Version);
    std::vector<std::unique_ptr<TProfileData>> profiles;
    // The master's own version differs: the target's counts.
    profiles.push_back(Profile("P", Script(TDatabaseType::dbInterBase, 12, master), Script(TDatabaseType::dbInterBase, v, target)));
    WriteProfiles(std::move(profiles));
    Open();
    ASSERT_TRUE(RunNow([&] { return form->CmdProfileCompareDatabasesExecute(); }))
        << form->LogMemo->toPlainText().toStdString();
    const QString script = form->UpdPage->UpdMemo->text();
    EXPECT_TRUE(script.contains(c.Has)) << script.toStdString();
    EXPECT_FALSE(script.contains(c.HasNot)) << script.toStdString();
    // The next case writes another profile file and opens a new form on it, so the old form is
    // closed first.
    form.reset();
  }
}

// Terminate pressed while a side is read: the batch stops before anything
// is executed, and the commands come back.
TEST_F(ProfilePage, TerminateStopsCompareAndUpdate) {
  const std::string master = Write("m.sql", "CREATE TABLE A (X INTEGER);\n");
  const std::string target = Write("t.sql", "CREATE TABLE B (X INTEGER);\n");
  std::vector<std::unique_ptr<TProfileData>> profiles;
  profiles.push_back(Profile("P", Script(TDatabaseType::dbInterBase, 11, master), Script(TDatabaseType::dbInterBase, 11, target)));
  WriteProfiles(std::move(profiles));
  ASSERT_NO_FATAL_FAILURE(Open());
  TIBDBForm* f = form.get();
  // Replaces the log hook to act at an exact moment of the run. Lines are still passed on to the
  // form, because the checks below read its log.
  LogNextLineProc = [f](const std::string& aLine) {
    f->WriteLogLine(aLine);
    // Searching at position 0 alone makes this a test for the start of the line. The blocking call
    // then waits until Terminate has been triggered on the form's thread, so the stop is in place
    // before reading goes on. It has to come from another thread, since Qt deadlocks when a
    // blocking call targets its own thread.
    if (aLine.rfind("Extracting target metadata", 0) == 0)
      QMetaObject::invokeMethod(f, [f] { f->CmdProfileTerminate->trigger(); }, Qt::BlockingQueuedConnection);
  };
  EXPECT_FALSE(RunNow([&] { return form->CmdProfileCompareUpdateExecute(); }));
  LogNextLineProc = [f](const std::string& aLine) { f->WriteLogLine(aLine); };
  const QString sum = form->LogMemoSum->toPlainText();
  EXPECT_TRUE(sum.contains("## Batch Compare/Update finisted.")) << sum.toStdString();
  // The run ended before the step that executes a script, so the target was not touched.
  EXPECT_FALSE(sum.contains("Running Result Script...")) << sum.toStdString();
  // The flag is not part of the form, so it has to be down again or the stop would carry over into
  // the next run.
  EXPECT_FALSE(TerminateFlag);
  EXPECT_TRUE(form->CmdProfileCompareUpdate->isEnabled());
  EXPECT_TRUE(form->CmdProfileCompareDatabases->isEnabled());
  EXPECT_TRUE(form->EditProfile->isEnabled());
  // Waits because the line may reach the memo after the run has finished.
  EXPECT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains("Terminate..."); }, 5000));
  // Break on Error checks and unchecks itself.
  form->CmdProfileBreakOnError->trigger();
  EXPECT_TRUE(form->CmdProfileBreakOnError->isChecked());
  EXPECT_EQ(form->CmdProfileBreakOnError->toolTip(), "Break on Error: Stop after 1-st error");
  form->CmdProfileBreakOnError->trigger();
  EXPECT_FALSE(form->CmdProfileBreakOnError->isChecked());
  EXPECT_EQ(form->CmdProfileBreakOnError->toolTip(), "Break on Error: Ignore errors");
}

// An exception while a side is read ends the run and leaves profile mode.
TEST_F(ProfilePage, AnExceptionDuringExtractionLeavesProfileModeOff) {
  const std::string master = Write("m.sql", "CREATE TABLE A (X INTEGER);\n");
  const std::string target = Write("t.sql", "CREATE TABLE B (X INTEGER);\n");
  std::vector<std::unique_ptr<TProfileData>> profiles;
  profiles.push_back(Profile("P", Script(TDatabaseType::dbInterBase, 11, master), Script(TDatabaseType::dbInterBase, 11, target)));
  WriteProfiles(std::move(profiles));
  ASSERT_NO_FATAL_FAILURE(Open());
  // The log line that announces the target's reading throws.
  TIBDBForm* f = form.get();
  // The hook throws before passing the line on, in the middle of the run, and the run has to turn
  // that into an ordinary failed result.
  LogNextLineProc = [f](const std::string& aLine) {
    if (aLine.rfind("Extracting target metadata", 0) == 0) throw std::runtime_error("disk gone");
    f->WriteLogLine(aLine);
  };
  EXPECT_FALSE(RunNow([&] { return form->CmdProfileCompareDatabasesExecute(); }));
  // The throwing hook has to go before the second run below, which would otherwise fail at the
  // same line.
  LogNextLineProc = [f](const std::string& aLine) { f->WriteLogLine(aLine); };
  // Three things must be undone together: the mode flag, the data module's pointer and the tree's
  // pointer to the profile. After a successful compare the tree keeps its pointer, as the Firebird
  // test shows; after a failure it is null.
  EXPECT_FALSE(form->DataMod().fUseProfile);
  EXPECT_EQ(form->DataMod().fProfileData, nullptr);
  EXPECT_EQ(form->DBTree->Data().ProfileData, nullptr);
  // The text of the exception has to reach the user through the log, possibly a little after the
  // run has ended.
  EXPECT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains("disk gone"); }, 5000))
      << form->LogMemo->toPlainText().toStdString();
  // The next run goes through as usual.
  EXPECT_TRUE(RunNow([&] { return form->CmdProfileCompareDatabasesExecute(); }))
      << form->LogMemo->toPlainText().toStdString();
}

}  // namespace
}  // namespace qor
