// The connection-parameters frame and the alias dialog: the controls of
// every database type, showing and reading a description, the folder
// selector, and the dialog's screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include "WindowFixture.h"
#include "vxDbAliasMngr.h"
#include "window/vxDbInfDlg.h"
#include "vxEngineHost.h"
#include "window/vxFrameDBParams.h"

namespace qor {
namespace {

using testutil::SaveScreenshot;

// Exercises the connection frame in three ways: a type picked in the selector, which rearranges
// the controls; a description put in with SetData and read back with Data; and the frame inside
// the alias dialog with its folder list and OK button. None of the tests connects to a server. A
// frame carries its state from one pick or description to the next, so within a test the order of
// steps decides what is checked. The helpers between the tests build a small alias tree and
// measure whether fields are seen whole.
class Frame : public testutil::WindowTest {};

// Picks a type in the selector as the user does.
void Pick(TFrameDBParams& aFrame, TDatabaseType aType) {
  const int index = DatabaseTypeToTypeIndex(aType);
  aFrame.EditDbType1->setCurrentIndex(index);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is sent by hand; the index must be set first, as the frame may read it from the box.
  emit aFrame.EditDbType1->activated(index);
}

// The three controls that can hold the database name: EditDbName1Fn, ComboEdit1 and
// EditDbName1Edit, in this order. After a pick exactly one of them is not hidden.
enum Editor { kFileName, kDataLink, kPlain };

// What the frame must look like after one type is picked. The rows are filled by position, so a
// new field has to be added at the same place in each row; two bools exchanged would still
// compile.
struct LayoutRow {
  TDatabaseType Type;
  Editor NameEditor;
  bool ConnectString;  // "Connection string" offered
  bool Host;           // protocol, host and port enabled
  // True when picking the type sets the protocol to index 1, whatever was chosen before.
  bool ForcedTcp;
  bool ClientLibShown, ClientLibEnabled;
  bool WinEnabled;   // "Windows" may be chosen
  bool WinChecked;   // and is chosen
  bool SqlEnabled;
  bool CharSet;
  bool Quoting;      // quoting and system tables
  const char* Label;
  // Zero stands for a type without versions: the box is then empty, DefaultVersion is "" and
  // ServerVersion() gives -1.
  int Versions;
  const char* DefaultVersion;
};

TEST_F(Frame, EveryTypeSetsItsControlsAsTheLayoutTableSays) {
  using enum TDatabaseType;
  // The MS SQL row, for example, reads: plain name box, connection string offered, host enabled,
  // protocol left alone, client library hidden, both logins possible with the server's chosen, no
  // character set, no quoting, eight versions.
  const LayoutRow rows[] = {
      {dbInterBase, kFileName, false, true, true, true, true, false, false, true, true, false, "Database name", 14,
       "FireBird 4.0"},
      {dbSybaseASA, kFileName, true, true, false, false, false, false, false, true, false, false, "Database name", 5,
       "ASA 9"},
      {dbMySQL, kPlain, false, true, true, true, false, false, false, true, true, false, "Database name", 6,
       "My SQL 8.x"},
      {dbOracle, kPlain, false, true, false, true, false, false, false, true, false, false, "Database name", 5,
       "Oracle 11.x"},
      {dbMSSQL, kPlain, true, true, false, false, false, true, false, true, false, false, "Database name", 8,
       "MS SQL 2017"},
      {dbPostgreSQL, kPlain, false, true, false, true, false, false, false, true, false, false, "Database name", 11,
       "PostgreSQL 17.x"},
      {dbDB2, kPlain, false, true, true, true, false, false, false, true, false, false, "Database name", 4,
       "DB2 11.x"},
      {dbSybaseASE, kPlain, true, true, true, false, false, false, false, true, false, false, "Database name", 1,
       "ASE 12"},
      {dbPervasiveSQL, kPlain, true, true, false, false, false, false, false, true, false, false, "Database name", 0,
       ""},
      {dbMSAccess, kDataLink, false, false, false, true, false, false, true, false, false, true, "Connect. string",
       0, ""},
      {dbCustomOLEDB, kDataLink, false, false, false, true, false, false, true, false, false, true,
       "Connect. string", 0, ""},
  };
  TFrameDBParams frame;
  // One entry for each row. Pervasive SQL is counted too, since its entry is hidden in the list
  // and not removed.
  ASSERT_EQ(frame.EditDbType1->count(), 11);
  for (const LayoutRow& row : rows) {
    // Every type is reached from another one with a free protocol, so that
    // the forced protocol is seen being set.
    Pick(frame, dbOracle);
    // Oracle leaves the protocol alone, so index 2 stands until the next pick. Afterwards 1 means
    // that the type forced it and 2 that it did not.
    frame.EditProtocol1->setCurrentIndex(2);
    Pick(frame, row.Type);
    SCOPED_TRACE(frame.EditDbType1->currentText().toStdString());
    EXPECT_EQ(frame.DatabaseType(), row.Type);
    // The frame is never shown in this test, so isVisible() would be false for every control;
    // isHidden() tells what the frame itself has hidden.
    EXPECT_EQ(!frame.EditDbName1Fn->isHidden(), row.NameEditor == kFileName);
    EXPECT_EQ(!frame.ComboEdit1->isHidden(), row.NameEditor == kDataLink);
    EXPECT_EQ(!frame.EditDbName1Edit->isHidden(), row.NameEditor == kPlain);
    EXPECT_EQ(frame.LabelDbName1->text().toStdString(), row.Label);
    EXPECT_TRUE(frame.LabelDbName1->isEnabled());
    EXPECT_EQ(!frame.cbConnectString->isHidden(), row.ConnectString);
    EXPECT_EQ(!frame.ComboEditADO->isHidden(), row.ConnectString);
    // Even where the connection string is offered, its edit stays disabled until the box beside it
    // is checked.
    EXPECT_FALSE(frame.ComboEditADO->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(frame.EditProtocol1), static_cast<QWidget*>(frame.EditHostName1),
                       static_cast<QWidget*>(frame.EditPort1), static_cast<QWidget*>(frame.LabelHostName)})
      EXPECT_EQ(w->isEnabled(), row.Host) << w->objectName().toStdString();
    EXPECT_EQ(frame.EditProtocol1->currentIndex(), row.ForcedTcp ? 1 : 2);
    EXPECT_EQ(!frame.EditClientLibrary1->isHidden(), row.ClientLibShown);
    EXPECT_EQ(!frame.LabelClientLibrary->isHidden(), row.ClientLibShown);
    EXPECT_EQ(frame.EditClientLibrary1->isEnabled(), row.ClientLibEnabled);
    EXPECT_EQ(frame.rbLoginWin1->isEnabled(), row.WinEnabled);
    EXPECT_EQ(frame.rbLoginSql1->isEnabled(), row.SqlEnabled);
    EXPECT_EQ(frame.rbLoginWin1->isChecked(), row.WinChecked);
    // The user name can be typed exactly when the Windows login is not the chosen one.
    EXPECT_EQ(frame.EditUserName1->isEnabled(), !row.WinChecked);
    EXPECT_EQ(frame.EditDbCharSet->isEnabled(), row.CharSet);
    EXPECT_EQ(frame.EditQuote1->isEnabled(), row.Quoting);
    EXPECT_EQ(frame.cbSysTables1->isEnabled(), row.Quoting);
    EXPECT_EQ(frame.EditServerVer->isEnabled(), row.Type != dbMSAccess && row.Type != dbCustomOLEDB);
    EXPECT_EQ(frame.EditServerVer->count(), row.Versions);
    EXPECT_EQ(frame.EditServerVer->currentText().toStdString(), row.DefaultVersion);
    EXPECT_EQ(frame.ServerVersion(), row.Versions ? frame.EditServerVer->currentIndex() : -1);
  }
}

TEST_F(Frame, ANewFrameIsAFirebirdAliasWithAServerLogin) {
  TFrameDBParams frame;
  EXPECT_EQ(frame.PageControl->currentWidget(), frame.TabSheetParams);
  EXPECT_EQ(frame.DatabaseType(), TDatabaseType::dbInterBase);
  EXPECT_EQ(frame.EditServerVer->currentText(), "FireBird 4.0");
  EXPECT_EQ(frame.EditProtocol1->currentText(), "TCP/IP");
  EXPECT_EQ(frame.EditUserName1->text(), "SYSDBA");
  EXPECT_EQ(frame.EditPassword1->text(), "vindrauke");
  EXPECT_EQ(frame.EditPassword1->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(frame.rbLoginSql1->isChecked());
  EXPECT_FALSE(frame.rbLoginWin1->isEnabled());
  EXPECT_TRUE(frame.rbFromDatabase->isChecked());
  EXPECT_TRUE(frame.EditClientLibrary1->isEnabled());
  EXPECT_TRUE(frame.EditBkp->isEnabled());
  EXPECT_TRUE(frame.EditRst->isEnabled());
  EXPECT_TRUE(frame.cbConnectString->isHidden());
  const TDatabaseData& d = frame.Data();
  EXPECT_EQ(d.DatabaseType(), TDatabaseType::dbInterBase);
  // The number is the position in the version list, and the default need not be the last entry:
  // this is index 12 of 14 entries.
  EXPECT_EQ(d.InternalServerVersion, 12);  // Firebird 4.0, the newest
  EXPECT_EQ(d.InternalProtocol, 1);
  EXPECT_EQ(d.InternalAuthType, 1);
}

// A type chosen brings its own login and port while the former type's stand
// untouched; what the user typed stays.
TEST_F(Frame, EachTypeBringsItsOwnLoginAndPort) {
  TFrameDBParams frame;
  EXPECT_EQ(frame.EditPort1->value(), 0);
  struct Step {
    TDatabaseType type;
    const char *user, *password;
    int port;
  };
  // Each step starts from the untouched defaults of the step before, so the order matters. The
  // last one returns to the first type and shows the port going from 1433 back to 0.
  for (const Step& step : {Step{TDatabaseType::dbPostgreSQL, "postgres", "", 5432},
                           Step{TDatabaseType::dbMySQL, "root", "", 3306},
                           Step{TDatabaseType::dbMSSQL, "sa", "", 1433},
                           Step{TDatabaseType::dbInterBase, "SYSDBA", "vindrauke", 0}}) {
    Pick(frame, step.type);
    SCOPED_TRACE(frame.EditDbType1->currentText().toStdString());
    EXPECT_EQ(frame.EditUserName1->text().toStdString(), step.user);
    EXPECT_EQ(frame.EditPassword1->text().toStdString(), step.password);
    EXPECT_EQ(frame.EditPort1->value(), step.port);
  }
  frame.EditUserName1->setText("owner");
  // With the user name typed over, the port is not brought either: it stays at 0, where the same
  // pick gave 5432 in the loop above.
  Pick(frame, TDatabaseType::dbPostgreSQL);
  EXPECT_EQ(frame.EditUserName1->text(), "owner");
  EXPECT_EQ(frame.EditPort1->value(), 0);
}

TEST_F(Frame, LoginKindsAndTheCustomConnectionString) {
  TFrameDBParams frame;
  // MS SQL Server offers both logins; "Windows" empties the login.
  Pick(frame, TDatabaseType::dbMSSQL);
  frame.EditUserName1->setText("sa");
  frame.EditPassword1->setText("pw");
  EXPECT_TRUE(frame.rbLoginWin1->isEnabled());
  // click() sends the signals of a real click as well as checking the button, so the frame's
  // handlers run.
  frame.rbLoginWin1->click();
  EXPECT_TRUE(frame.EditUserName1->text().isEmpty());
  EXPECT_TRUE(frame.EditPassword1->text().isEmpty());
  EXPECT_FALSE(frame.EditUserName1->isEnabled());
  // The login kind is stored as a number: 0 for the Windows login, 1 for the server's own, as the
  // test of a new frame shows.
  EXPECT_EQ(frame.Data().InternalAuthType, 0);
  frame.rbLoginSql1->click();
  EXPECT_TRUE(frame.EditUserName1->isEnabled());

  // A connection string for Sybase ASA hides the name, disables the host
  // and empties the login.
  Pick(frame, TDatabaseType::dbSybaseASA);
  frame.EditUserName1->setText("dba");
  frame.cbConnectString->click();
  EXPECT_TRUE(frame.EditDbName1Fn->isHidden());
  EXPECT_FALSE(frame.LabelDbName1->isEnabled());
  EXPECT_FALSE(frame.EditHostName1->isEnabled());
  EXPECT_FALSE(frame.EditProtocol1->isEnabled());
  EXPECT_FALSE(frame.EditPort1->isEnabled());
  EXPECT_TRUE(frame.EditUserName1->text().isEmpty());
  EXPECT_FALSE(frame.EditUserName1->isEnabled());
  // The string's edit is the reverse of the login and host controls: it opens up when they are
  // closed, since the string takes their place.
  EXPECT_TRUE(frame.ComboEditADO->isEnabled());
  frame.ComboEditADO->setText("Provider=SAOLEDB;ENG=demo");
  EXPECT_EQ(frame.Data().ConnectionString, "Provider=SAOLEDB;ENG=demo");
  // A type without the string drops it.
  Pick(frame, TDatabaseType::dbOracle);
  // Oracle does not offer the string. Were the box left checked, a hidden text would still go into
  // the description.
  EXPECT_FALSE(frame.cbConnectString->isChecked());
  EXPECT_TRUE(frame.Data().ConnectionString.empty());
  EXPECT_TRUE(frame.Modified);
}

// Sends one filled description through the controls and back, then shows others on the same frame,
// so that leftovers of the former one would be noticed.
TEST_F(Frame, ShowingAndReadingADescription) {
  TFrameDBParams frame;
  TDatabaseData d;
  d.ID = 7;
  d.ParentID = 3;
  d.DatabaseAlias = "Prod";
  d.SetDatabaseType(TDatabaseType::dbInterBase);
  d.InternalServerVersion = 11;
  d.InternalProtocol = 0;  // Local: shown and read back as it is stored
  d.DatabaseName = "/srv/db/prod.fdb";
  d.HostName = "db1";
  d.Port = 3051;
  d.UserName = "SYSDBA";
  d.Password = "masterkey";
  d.RoleName = "ADMIN";
  d.InternalAuthType = 1;
  d.ClientLibrary = "/usr/lib/libfbclient.so";
  d.InclObjsNames = "EMP*\r\nDEPT*";
  d.DbCharSet = "UTF8";
  d.db_prefix = "p_";
  d.BkpFileName = "/tmp/prod.gbk";
  d.RstFileName = "/tmp/prod2.gbk";
  d.ScriptFileName = "/tmp/prod.sql";
  d.ExtractFromScript = true;
  frame.SetData(d);
  EXPECT_EQ(frame.EditProtocol1->currentText(), "Local");
  EXPECT_EQ(frame.EditServerVer->currentText(), "FireBird 3.0");
  EXPECT_TRUE(frame.rbFromScript->isChecked());
  const TDatabaseData& r = frame.Data();
  // The tree places an alias by its ID and its parent's ID, so the frame must hand both back
  // unchanged although this test sets them only through the description.
  EXPECT_EQ(r.ID, 7);
  EXPECT_EQ(r.ParentID, 3);
  EXPECT_EQ(r.DatabaseAlias, "Prod");
  EXPECT_EQ(r.InternalProtocol, 0);
  EXPECT_EQ(r.InternalServerVersion, 11);
  for (auto [got, want] : {std::pair{r.DatabaseName, d.DatabaseName}, std::pair{r.HostName, d.HostName},
                           std::pair{r.UserName, d.UserName}, std::pair{r.Password, d.Password},
                           std::pair{r.RoleName, d.RoleName}, std::pair{r.ClientLibrary, d.ClientLibrary},
                           std::pair{r.DbCharSet, d.DbCharSet}, std::pair{r.db_prefix, d.db_prefix},
                           std::pair{r.BkpFileName, d.BkpFileName}, std::pair{r.RstFileName, d.RstFileName},
                           std::pair{r.ScriptFileName, d.ScriptFileName}})
    EXPECT_EQ(got, want);
  // The list of masks must come back with its CR LF line ends, not with bare line feeds.
  EXPECT_EQ(r.InclObjsNames, "EMP*\r\nDEPT*");
  EXPECT_EQ(r.Port, 3051);
  EXPECT_TRUE(r.ExtractFromScript);

  // Picking another type keeps the backup files; showing a description of
  // another type empties and disables them.
  Pick(frame, TDatabaseType::dbMySQL);
  EXPECT_EQ(frame.EditBkp->text(), "/tmp/prod.gbk");
  TDatabaseData pg;
  pg.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  pg.InternalServerVersion = 4;
  pg.InternalAuthType = 1;
  pg.BkpFileName = "/tmp/ignored.gbk";
  frame.SetData(pg);
  // The description names a backup file, yet the field is empty: for this type the stored name is
  // passed over and not shown in a disabled field.
  EXPECT_TRUE(frame.EditBkp->text().isEmpty());
  EXPECT_FALSE(frame.EditBkp->isEnabled());
  // Index 4 is PostgreSQL 11.x; the 12.x entry follows at 5.
  EXPECT_EQ(frame.EditServerVer->currentText(), "PostgreSQL 11.x");

  // Types without versions read -1; custom OLE DB always logs in through
  // the system.
  for (TDatabaseType t : {TDatabaseType::dbPervasiveSQL, TDatabaseType::dbMSAccess, TDatabaseType::dbCustomOLEDB}) {
    TDatabaseData o;
    o.SetDatabaseType(t);
    // A version that such a type cannot have. It must read back as -1, not as 2.
    o.InternalServerVersion = 2;
    o.InternalAuthType = 1;
    o.DatabaseName = "Provider=Microsoft.Jet.OLEDB.4.0";
    frame.SetData(o);
    EXPECT_EQ(frame.Data().InternalServerVersion, -1);
    EXPECT_EQ(frame.Data().DatabaseName, o.DatabaseName);
  }
  // The frame still shows the last type of the loop, custom OLE DB, so this line depends on that
  // order. The description said 1 and the frame gives back 0.
  EXPECT_EQ(frame.Data().InternalAuthType, 0);

  // A stored custom connection string comes back checked and read.
  TDatabaseData ase;
  ase.SetDatabaseType(TDatabaseType::dbSybaseASE);
  ase.InternalAuthType = 1;
  ase.ConnectionString = "Provider=ASEOLEDB;Data Source=h:5000";
  frame.SetData(ase);
  // Nothing but the non-empty string tells the frame to check the box; the description has no flag
  // for it that is set here.
  EXPECT_TRUE(frame.cbConnectString->isChecked());
  EXPECT_EQ(frame.Data().ConnectionString, ase.ConnectionString);
}

TEST_F(Frame, TheTestWithoutAConnectionSaysSo) {
  TFrameDBParams frame;
  // A frame standing alone has no connection object; the dialog is what gives it one. The handler
  // is called directly here, and the message is awaited because it may reach the log later.
  frame.BtnTest1Click();
  EXPECT_TRUE(testutil::WaitFor([&] { return !frame.LogMemo->toPlainText().isEmpty(); }));
  EXPECT_EQ(frame.LogMemo->toPlainText(), "Connection property not assigned.");
  int called = 0;
  // With a handler of its owner set, a click on the button calls it, once for each click.
  frame.OnTestConnect = [&] { ++called; };
  frame.BtnTest1->click();
  EXPECT_EQ(called, 1);
}

// An alias tree of two folders, one inside the other, and an alias.
TAliasTree FolderTree() {
  TAliasTree tree;
  // Both numbers are stored twice: in the description, which is saved and edited, and as KeyValue
  // and ParentValue, by which the tree finds its nodes. The two pairs must agree. The tree takes
  // over the object, so d is empty after Add.
  auto node = [&](std::int32_t aID, std::int32_t aParent, bool aFolder, const char* aName) {
    auto d = std::make_unique<TDBInfo_Data>();
    d->DbData().ID = aID;
    d->DbData().ParentID = aParent;
    d->DbData().SetIsFolder(aFolder);
    d->DbData().DatabaseAlias = aName;
    d->Caption = aName;
    d->KeyValue = aID;
    d->ParentValue = aParent;
    tree.Add(std::move(d));
  };
  // Parent 0 means the root. The nodes go in as a flat list that names parents by number, and they
  // are linked only when all three are there, then sorted.
  node(1, 0, true, "Servers");
  node(2, 1, true, "Test");
  node(3, 2, false, "Employee");
  LinkAliasTree(tree);
  tree.Sort();
  return tree;
}

TEST_F(Frame, TheDialogOffersTheFoldersOfTheTree) {
  // The dialog is given a pointer to the tree, so the tree is declared first and outlives it.
  const TAliasTree tree = FolderTree();
  TDbInfDlg dlg(&tree);
  EXPECT_EQ(dlg.windowTitle(), "New alias");
  // The root entry and two folders; the alias "Employee" is left out.
  ASSERT_EQ(dlg.EditFolder->count(), 3);
  EXPECT_EQ(dlg.EditFolder->itemText(0), "< Root folder... >");
  EXPECT_EQ(dlg.EditFolder->itemText(1), "Servers");
  // A folder within a folder is indented in the list, hence the trimming; "Servers" above needs
  // none.
  EXPECT_EQ(dlg.EditFolder->itemText(2).trimmed(), "Test");
  EXPECT_EQ(dlg.FolderID(), 0);
  dlg.SetFolderID(2);
  EXPECT_EQ(dlg.FolderID(), 2);
  dlg.SetFolderID(3);  // an alias, not a folder: nothing changes
  EXPECT_EQ(dlg.FolderID(), 2);
  dlg.SetFolderID(0);
  EXPECT_EQ(dlg.FolderID(), 0);
  EXPECT_NE(dlg.FrameDB->Connection, nullptr);
  EXPECT_TRUE(dlg.BitBtn1->isDefault());
}

// Whether aField is shown in aWindow, whole and unobscured by its edges.
bool ShownWhole(const QWidget& aWindow, const QWidget& aField) {
  // isVisibleTo() answers whether the field would be seen if the window were shown, so this works
  // on a dialog that was only grabbed. A field without any width or height counts as not shown.
  if (!aField.isVisibleTo(&aWindow) || aField.width() <= 0 || aField.height() <= 0) return false;
  const QRect place(aField.mapTo(&aWindow, QPoint(0, 0)), aField.size());
  return aWindow.rect().contains(place);
}

// Whether aText, shown in the line or choice box aField, fits in it uncut.
bool TextFits(QWidget& aField, const QString& aText) {
  QRect room;
  if (auto* box = qobject_cast<QComboBox*>(&aField)) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.currentText = aText;
    // The style gives the part of the box left for the text, without the frame and the arrow,
    // which a comparison with the full width would miss.
    room = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&aField)) {
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    // With contents 100 pixels wide and no text margins, 96 remain after the next line: a text of
    // 96 pixels fits and one of 97 is cut.
    room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit) - edit->textMargins();
    room.adjust(2, 0, -2, 0);  // the line edit's own margin either side
  } else {
    // Other widgets, the buttons among them, are not measured and count as fitting.
    return true;
  }
  return aField.fontMetrics().horizontalAdvance(aText) <= room.width();
}

// An alias of a Firebird server on this machine opened and confirmed with
// OK keeps its Local protocol; the dialog shows it so again.
TEST_F(Frame, ALocalAliasKeepsItsProtocolThroughOK) {
  const TAliasTree tree = FolderTree();
  TDatabaseData d;
  d.SetDatabaseType(TDatabaseType::dbInterBase);
  d.InternalServerVersion = DefaultServerVersion(TDatabaseType::dbInterBase);
  // A new frame starts at 1, TCP/IP, so a value lost on the way would show up as 1 and not pass
  // unnoticed.
  d.InternalProtocol = 0;
  d.InternalAuthType = 1;
  d.DatabaseName = "/var/lib/firebird/employee.fdb";
  d.UserName = "SYSDBA";
  d.Password = "secret";
  TDatabaseData stored;
  {
    TDbInfDlg dlg(&tree);
    dlg.FrameDB->SetData(d);
    dlg.EditAlias->setText("Employee");
    dlg.show();
    // The dialog is shown without exec(), so the click returns at once and result() holds the
    // answer.
    dlg.BitBtn1->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The description is copied out because the dialog and its frame end with this block.
    stored.Assign(dlg.FrameDB->Data());
  }
  EXPECT_EQ(stored.InternalProtocol, 0);
  TDbInfDlg again(&tree);
  again.FrameDB->SetData(stored);
  again.EditAlias->setText("Employee");
  EXPECT_EQ(again.FrameDB->EditProtocol1->currentText(), "Local");
  SaveScreenshot(again, "alias-dialog-local-after-ok");
}

// Nothing reads a Pervasive SQL database: the type is not offered, yet an
// alias file that names it still loads and its alias shows its type.
TEST_F(Frame, PervasiveSQLIsNotOfferedAndItsStoredAliasStillShows) {
  TFrameDBParams frame;
  auto* view = qobject_cast<QListView*>(frame.EditDbType1->view());
  auto* model = qobject_cast<QStandardItemModel*>(frame.EditDbType1->model());
  ASSERT_TRUE(view && model);
  const int pervasive = DatabaseTypeToTypeIndex(TDatabaseType::dbPervasiveSQL);
  for (int row = 0; row < frame.EditDbType1->count(); ++row) {
    SCOPED_TRACE(frame.EditDbType1->itemText(row).toStdString());
    // Two separate marks are needed: the hidden row keeps the type out of the opened list, and the
    // disabled item makes the arrow keys pass over it.
    EXPECT_EQ(view->isRowHidden(row), row == pervasive);
    EXPECT_EQ(model->item(row)->isEnabled(), row != pervasive);
  }
  // The keys step over it as the list does.
  Pick(frame, TDatabaseType::dbSybaseASE);
  frame.EditDbType1->setFocus();
  // The hidden type sits between Sybase ASE and MS Access, so a single Down must land on MS
  // Access. The key counts as the user's choice, so the frame changes its type too.
  QTest::keyClick(frame.EditDbType1, Qt::Key_Down);
  EXPECT_EQ(frame.DatabaseType(), TDatabaseType::dbMSAccess);

  TAliasTree tree;
  auto d = std::make_unique<TDBInfo_Data>();
  d->DbData().ID = 1;
  d->DbData().DatabaseAlias = "Old Pervasive";
  d->DbData().SetDatabaseType(TDatabaseType::dbPervasiveSQL);
  d->DbData().DatabaseName = "DEMODATA";
  d->Caption = "Old Pervasive";
  d->KeyValue = 1;
  tree.Add(std::move(d));
  LinkAliasTree(tree);
  TDbManager manager;
  // The alias goes through the real file and back, so writing and reading the type are both
  // covered, not just showing it.
  ASSERT_TRUE(manager.SaveAliases(tree));
  TAliasTree loaded;
  ASSERT_TRUE(manager.LoadAliases(loaded));
  ASSERT_EQ(loaded.Nodes().size(), 1u);
  // This refers into the loaded tree, which therefore has to stay alive as long as the description
  // is used.
  const TDatabaseData& stored = loaded.Nodes().front()->Data().DbData();
  EXPECT_EQ(stored.DatabaseType(), TDatabaseType::dbPervasiveSQL);
  TDbInfDlg dlg(&loaded);
  dlg.FrameDB->SetData(stored);
  EXPECT_EQ(dlg.FrameDB->EditDbType1->currentText(), "Pervasive SQL");
  EXPECT_EQ(dlg.FrameDB->Data().DatabaseType(), TDatabaseType::dbPervasiveSQL);
  EXPECT_EQ(dlg.FrameDB->Data().DatabaseName, "DEMODATA");
}

// The servers people run today are offered, newest last and chosen for a
// new alias; the list as the user opens it.
TEST_F(Frame, TheServerVersionsReachTodaysServers) {
  const TAliasTree tree = FolderTree();
  TDbInfDlg dlg(&tree);
  TFrameDBParams& f = *dlg.FrameDB;
  // Reads the box anew at each call, since every pick refills it.
  auto versions = [&] {
    QStringList v;
    for (int i = 0; i < f.EditServerVer->count(); ++i) v << f.EditServerVer->itemText(i);
    return v;
  };
  Pick(f, TDatabaseType::dbMySQL);
  // Skips the two oldest of the six entries. The default for a new alias, My SQL 8.x, is at index
  // 3, ahead of the MariaDB entries.
  EXPECT_EQ(versions().mid(2), QStringList({"My SQL 5.x", "My SQL 8.x", "MariaDB 10.x", "MariaDB 11.x"}));
  Pick(f, TDatabaseType::dbPostgreSQL);
  // From index 5 on there are six of the eleven entries, ending with 17.x at index 10.
  EXPECT_EQ(versions().mid(5), QStringList({"PostgreSQL 12.x", "PostgreSQL 13.x", "PostgreSQL 14.x", "PostgreSQL 15.x",
                                            "PostgreSQL 16.x", "PostgreSQL 17.x"}));
  EXPECT_EQ(f.EditServerVer->currentText(), "PostgreSQL 17.x");
  // An alias of an older server keeps its version.
  TDatabaseData old;
  old.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  // The enumerator's value is the position in the list, here 5, and that number is what gets
  // stored. A new version therefore belongs at the end: inserted earlier, it would change the
  // version of stored aliases.
  old.InternalServerVersion = static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_12x);
  f.SetData(old);
  EXPECT_EQ(f.EditServerVer->currentText(), "PostgreSQL 12.x");
  EXPECT_EQ(f.Data().InternalServerVersion, 5);
  Pick(f, TDatabaseType::dbPostgreSQL);
  dlg.EditAlias->setText("Sales");
  dlg.show();
  f.EditServerVer->showPopup();
  // The list is a top-level window of its own, not a child of the dialog, which is why it is
  // reached through its view and grabbed separately below.
  QWidget* popup = f.EditServerVer->view()->window();
  EXPECT_TRUE(testutil::WaitFor([&] { return popup->isVisible(); }, 2000));
  // The dialog with the list opened over it, as the user sees it.
  QPixmap shot = dlg.grab();
  {
    QPainter p(&shot);
    // The list's corner goes from screen to dialog coordinates: with the dialog at (100, 100) and
    // the list at (150, 300) it is drawn at (50, 200).
    p.drawPixmap(dlg.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  const std::string file = (testutil::BuildDir() / "screenshots" / "alias-dialog-postgresql-versions.png").string();
  // Saving fails if the folder does not exist or cannot be written; the path in the message then
  // tells where it was meant to go.
  EXPECT_TRUE(shot.save(QString::fromStdString(file))) << file;
  f.EditServerVer->hidePopup();
}

// The character set of a description is rarely needed: its field says so.
TEST_F(Frame, TheCharSetFieldSaysWhatItIsAndThatEmptyIsRightForMost) {
  TFrameDBParams frame;
  EXPECT_TRUE(frame.EditDbCharSet->toolTip().contains("character set")) << frame.EditDbCharSet->toolTip().toStdString();
  EXPECT_TRUE(frame.EditDbCharSet->toolTip().contains("empty for most databases"));
  // The test sits on the first tab, where the connection is typed.
  EXPECT_TRUE(frame.TabSheetParams->isAncestorOf(frame.BtnTest1));
  EXPECT_TRUE(frame.TabSheetParams->isAncestorOf(frame.LogMemo));
}

TEST_F(Frame, AliasDialogScreenshots) {
  const TAliasTree tree = FolderTree();
  struct Shot {
    TDatabaseType Type;
    const char* Alias;
    const char* Database;
    const char* Host;
    int Port;
    const char* User;
    const char* File;
    const char* TypeName;
    const char* Version;
  };
  // The type and version names are written out in full, so a changed default version has to be
  // changed here as well as in the layout table.
  for (const Shot& s : {Shot{TDatabaseType::dbInterBase, "Employee", "/var/lib/firebird/employee.fdb", "", 0,
                             "SYSDBA", "alias-dialog-firebird", "InterBase / FB", "FireBird 4.0"},
                        Shot{TDatabaseType::dbPostgreSQL, "Sales", "sales", "127.0.0.1", 5432, "postgres",
                             "alias-dialog-postgresql", "PostgreSQL", "PostgreSQL 17.x"},
                        Shot{TDatabaseType::dbMySQL, "Shop", "shop", "localhost", 3306, "root",
                             "alias-dialog-mysql", "My SQL", "My SQL 8.x"}}) {
    SCOPED_TRACE(s.File);
    TDbInfDlg dlg(&tree);
    TDatabaseData d;
    d.SetDatabaseType(s.Type);
    d.InternalServerVersion = DefaultServerVersion(s.Type);
    d.InternalAuthType = 1;
    d.DatabaseName = s.Database;
    d.HostName = s.Host;
    d.Port = s.Port;
    d.UserName = s.User;
    d.Password = "secret";
    dlg.FrameDB->SetData(d);
    dlg.EditAlias->setText(s.Alias);
    // Folder 2 is "Test" in the tree, the text expected in the folder box below.
    dlg.SetFolderID(2);
    const std::string file = SaveScreenshot(dlg, s.File);

    // The picture is the whole dialog, drawn.
    const QImage shot(QString::fromStdString(file));
    ASSERT_FALSE(shot.isNull()) << file;
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    // The saved picture is read back from disk and measured against a fresh grab, so a cut or
    // scaled one fails.
    EXPECT_EQ(shot.size(), dlg.grab().size());
    // Below its minimum hint the layout would have to squeeze or overlap the fields.
    EXPECT_GE(dlg.width(), dlg.minimumSizeHint().width());
    EXPECT_GE(dlg.height(), dlg.minimumSizeHint().height());
    const QImage gray = shot.convertToFormat(QImage::Format_Grayscale8);
    std::set<int> shades;
    // Every fourth pixel in both directions is enough: a dialog of 600 by 400 gives 150 by 100
    // samples. A picture filled with one colour has a single shade and fails.
    for (int y = 0; y < gray.height(); y += 4)
      for (int x = 0; x < gray.width(); x += 4) shades.insert(qGray(gray.pixel(x, y)));
    EXPECT_GT(shades.size(), 3u) << "a blank picture";

    // It shows the alias, its folder and the description, each field whole.
    TFrameDBParams& f = *dlg.FrameDB;
    // The file-name control is made of several parts; the text is in its inner edit, and that is
    // what can be cut.
    QLineEdit* name = s.Type == TDatabaseType::dbInterBase ? f.EditDbName1Fn->Edit : f.EditDbName1Edit;
    const std::pair<QWidget*, QString> fields[] = {
        {dlg.EditAlias, s.Alias},
        {dlg.EditFolder, "Test"},
        {f.EditDbType1, s.TypeName},
        {f.EditServerVer, s.Version},
        {name, s.Database},
        {f.EditUserName1, s.User},
        {f.EditPassword1, "secret"},
        {dlg.BitBtn1, "OK"},
        {dlg.BitBtn2, "Cancel"},
        {f.BtnTest1, "Test connect"},  // on the first tab, seen while the connection is typed
    };
    for (const auto& [field, text] : fields) {
      SCOPED_TRACE(field->objectName().toStdString());
      EXPECT_TRUE(ShownWhole(dlg, *field));
      // Each field matches one of the three casts. A field of another kind would leave the text
      // empty and fail the comparison.
      QString shown;
      if (auto* edit = qobject_cast<QLineEdit*>(field)) shown = edit->text();
      if (auto* box = qobject_cast<QComboBox*>(field)) shown = box->currentText().trimmed();
      // Qt marks a button's shortcut letter with '&', which is not part of the words seen.
      if (auto* button = qobject_cast<QPushButton*>(field)) shown = button->text().remove('&');
      EXPECT_EQ(shown, text);
      // The password is drawn as mask characters, so the width of its letters says nothing about
      // the space it takes.
      if (field != f.EditPassword1) {
        EXPECT_TRUE(TextFits(*field, text)) << "cut: " << text.toStdString();
      }
    }
    EXPECT_EQ(f.EditPassword1->echoMode(), QLineEdit::Password);
    // A server's host and port are shown and may be edited; the embedded
    // Firebird file needs neither filled in.
    EXPECT_TRUE(ShownWhole(dlg, *f.EditHostName1));
    EXPECT_TRUE(ShownWhole(dlg, *f.EditPort1));
    EXPECT_EQ(f.EditHostName1->text(), s.Host);
    // The Firebird alias has port 0, meaning none given, so only the two server types have a
    // number to compare.
    if (s.Port != 0) {
      EXPECT_EQ(f.EditPort1->value(), s.Port);
    }
  }
}

}  // namespace
}  // namespace qor
