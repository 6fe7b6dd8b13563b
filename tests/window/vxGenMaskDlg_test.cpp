// The generator-values dialog and its grid: the column layout the user left
// (hidden column, width, order, sort marker) comes back when the dialog
// opens again, the column menu shows and hides columns and sets display
// formats; from the main window's Tools menu, on a live Firebird 3
// database, a check run fills the grid and the log, and "Empty table"
// empties the quoted mixed-case table chosen in the grid and no other, in
// the database the grid was filled from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>

#include "WindowFixture.h"
#include "app/firebird_service_fixture.h"
#include "model/base/qorUtils.h"
#include "vxDataMd.h"
#include "vxDbAliasMngr.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/vxDBGridEx.h"
#include "window/vxGenMaskDlg.h"

using namespace qor;
using testutil::WaitFor;

namespace {

// Lists the entries in menu order and appends "*" to a checked one, so a single comparison covers
// order, captions and check marks: a ticked "#" comes out as "#*".
QStringList MenuTexts(QMenu& aMenu) {
  QStringList texts;
  for (QAction* a : aMenu.actions()) texts << a->text() + (a->isChecked() ? "*" : "");
  return texts;
}

// The whole text has to match, without the star MenuTexts adds. Null means no such entry, and
// callers here use the result directly, so the entry must exist.
QAction* MenuItem(QMenu& aMenu, const QString& aText) {
  for (QAction* a : aMenu.actions())
    if (a->text() == aText) return a;
  return nullptr;
}

using GridLayout = testutil::WindowTest;

}  // namespace

TEST_F(GridLayout, HiddenColumnWidthsOrderAndSortMarkerSurviveReopening) {
  TAliasTree aliases;
  TDataMod resources;
  {
    // This dialog lives in the inner block and is destroyed before OpenStore(), so the second
    // dialog cannot take its layout from a live widget.
    TGenMaskDlg dlg(*store, aliases, resources, nullptr, nullptr);
    TDBGridEhEx& grid = *dlg.DBGrid;
    EXPECT_EQ(grid.SectionName(), "TDBGridEhEx\\TGenMaskDlgDBGrid");
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), grid.ColumnByName("rec_cnt"));
    EXPECT_EQ(grid.ColumnByName("table_name"), 1);
    QMenu& menu = *grid.ColumnMenu();
    EXPECT_EQ(MenuTexts(menu), (QStringList{"#*", "Table Name*", "Records*", "Max. ID*", "Gen. Value*",
                                            QString::fromUtf8("\u258E Формат")}));
    MenuItem(menu, "Max. ID")->trigger();
    testutil::SaveScreenshot(*grid.ColumnMenu(), "grid_column_menu");
    menu.close();
    EXPECT_TRUE(grid.isColumnHidden(grid.ColumnByName("MAX_ID")));

    // The number columns' box starts empty; the format chosen shows the
    // column again.
    QString prompt, start;
    // Answers the format question in place of a box. aValue goes both ways: it arrives holding the
    // column's current format and leaves holding the new one. The blanks around " #,##0 " are
    // deliberate, since the format kept is expected to be "#,##0".
    grid.AskFormat = [&](const QString& aPrompt, QString& aValue) {
      prompt = aPrompt;
      start = aValue;
      aValue = " #,##0 ";
      return true;
    };
    QMenu* formats = MenuItem(menu, QString::fromUtf8("\u258E Формат"))->menu();
    ASSERT_NE(formats, nullptr);
    MenuItem(*formats, "Gen. Value")->trigger();
    EXPECT_EQ(prompt, "Gen. Value");
    EXPECT_EQ(start, "");
    EXPECT_EQ(grid.DisplayFormat(4), "#,##0");

    // One column left: the menu answers anywhere in the grid.
    for (const int c : {0, 1, 2, 4}) grid.setColumnHidden(c, true);
    dlg.show();
    ASSERT_FALSE(menu.isVisible());
    // The event is sent straight to the viewport, so it needs both the local point and the same
    // point in screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), grid.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(grid.viewport(), &event);
    EXPECT_TRUE(grid.findChild<QMenu*>("ColumnMenu")->isVisible());
    grid.findChild<QMenu*>("ColumnMenu")->close();
    // Column 3, hidden through the menu, is left out, so it is still hidden when the dialog closes
    // while column 1 is visible again. The reopened dialog is checked for both states.
    for (const int c : {0, 1, 2, 4}) grid.setColumnHidden(c, false);

    grid.setColumnWidth(1, 251);
    // moveSection takes visual positions, hence the visualIndex lookup. Logical numbers do not
    // change: column 4 is now drawn first but is still column 4 in the later checks.
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(4), 0);
    // The marker started on rec_cnt, so finding it on column 0 after reopening cannot be the
    // dialog's default.
    grid.sortByColumn(0, Qt::AscendingOrder);
  }
  OpenStore();
  // Reads the settings file itself, not through the store, to show that the layout reached the
  // disk. The doubled backslash in the expected section name is one backslash in the file.
  std::ifstream ini(IniFile());
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("[TDBGridEhEx\\TGenMaskDlgDBGrid]"), std::string::npos) << text.str();

  TGenMaskDlg again(*store, aliases, resources, nullptr, nullptr);
  TDBGridEhEx& grid = *again.DBGrid;
  EXPECT_TRUE(grid.isColumnHidden(3));
  EXPECT_FALSE(grid.isColumnHidden(1));
  EXPECT_EQ(grid.columnWidth(1), 251);
  EXPECT_EQ(grid.horizontalHeader()->visualIndex(4), 0);
  EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 0);
  EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  // Check mode each time the dialog opens.
  EXPECT_TRUE(again.rbCheck->isChecked());
  EXPECT_EQ(again.EditGenMask->currentText(), "%_ID");
  EXPECT_EQ(again.EditID->text(), "ID");
}

// Checks painted pixels instead of properties: column 0 is read-only, column 1 is not, and their
// colours may differ just while edit triggers are set and UseReadOnlyColor is on.
TEST_F(GridLayout, EditableAndReadOnlyCellsAreColouredApartWhileEditingIsAllowed) {
  QWidget form;
  auto* grid = new TDBGridEhEx(&form);
  auto* items = new QStandardItemModel(2, 2, grid);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) items->setItem(r, c, new QStandardItem(""));
  grid->setModel(items);
  grid->resize(300, 120);
  grid->SetColumnReadOnly(0, true);
  grid->ReadOnlyColor = QColor(200, 30, 30);
  grid->NotReadOnlyColor = QColor(30, 200, 30);
  // Selection and current cell are cleared first because their highlight would tint the sample.
  // The condition that is never true makes WaitFor a plain 50 ms pause in which the form can
  // paint. The items hold empty text, so the centre pixel is background and not part of a letter.
  const auto cellColour = [&](int aColumn) {
    grid->clearSelection();
    grid->setCurrentIndex({});
    form.show();
    WaitFor([] { return false; }, 50);
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(items->index(1, aColumn));
    return QColor(shot.pixel(cell.center()));
  };
  // With editing off, or with the colours off, both columns must show the palette's Base colour.
  struct Case {
    QAbstractItemView::EditTriggers triggers;
    bool use;
    QColor readOnly, editable;
  } const cases[] = {
      {QAbstractItemView::DoubleClicked, true, QColor(200, 30, 30), QColor(30, 200, 30)},
      {QAbstractItemView::NoEditTriggers, true, grid->palette().color(QPalette::Base),
       grid->palette().color(QPalette::Base)},
      {QAbstractItemView::DoubleClicked, false, grid->palette().color(QPalette::Base),
       grid->palette().color(QPalette::Base)},
  };
  for (const Case& c : cases) {
    grid->setEditTriggers(c.triggers);
    grid->UseReadOnlyColor = c.use;
    EXPECT_EQ(cellColour(0), c.readOnly) << c.use;
    EXPECT_EQ(cellColour(1), c.editable) << c.use;
  }
}

namespace {

// Both databases are built from this script. CUSTOMER's largest ID, 3000000000, is above the
// 32-bit limit of 2147483647 and is inserted before the smaller one; its generator is still 0.
// ORDERS already agrees with its generator at 2. "Orders" differs from ORDERS by case alone and
// lags at 0 against 7. NOGEN is empty and has no generator.
const char* const kGenSchema = R"(CREATE TABLE CUSTOMER (ID BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE GENERATOR CUSTOMER_ID;
INSERT INTO CUSTOMER VALUES (3000000000, 'big');
INSERT INTO CUSTOMER VALUES (4, 'small');
CREATE TABLE ORDERS (ID INTEGER);
CREATE GENERATOR ORDERS_ID;
SET GENERATOR ORDERS_ID TO 2;
INSERT INTO ORDERS VALUES (2);
CREATE TABLE "Orders" (ID INTEGER, N INTEGER);
CREATE GENERATOR "Orders_ID";
INSERT INTO "Orders" VALUES (7, 1);
INSERT INTO "Orders" VALUES (3, 2);
CREATE TABLE NOGEN (ID INTEGER);
)";

class GenValuesWindow : public testutil::FirebirdServiceTestOn<testutil::WindowTest> {
 protected:
  void TearDown() override {
    // The form was built on *store and *config, so it goes before the base class tears down.
    form.reset();
    FirebirdServiceTestOn::TearDown();
  }
  // Saves the aliases before building the form, which is to start with them. A failed ASSERT
  // leaves just this function, with form still null, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Open(const std::vector<TDatabaseData>& aAliases) {
    TAliasTree tree;
    for (const TDatabaseData& alias : aAliases) {
      auto d = std::make_unique<TDBInfo_Data>();
      d->DbData().Assign(alias);
      // Taken before the node is added, so IDs run 1, 2 and so on; KeyValue repeats the same
      // number.
      d->DbData().ID = static_cast<std::int32_t>(tree.Nodes().size()) + 1;
      d->Caption = alias.DatabaseAlias;
      d->KeyValue = d->DbData().ID;
      tree.Add(std::move(d));
    }
    LinkAliasTree(tree);
    TDbManager manager;
    ASSERT_TRUE(manager.SaveAliases(tree));
    form = std::make_unique<TIBDBForm>(*store, *config);
  }
  std::unique_ptr<TIBDBForm> form;
};

// The texts of a grid's rows in the order shown, one a line.
std::string GridRows(TDBGridEhEx& aGrid) {
  std::string rows;
  for (int r = 0; r < aGrid.model()->rowCount(); ++r) {
    QStringList cells;
    // Starts at 1 to skip the "#" column. Empty cells keep their separators: CUSTOMER without a
    // generator value gives "CUSTOMER|2|3000000000|".
    for (int c = 1; c < aGrid.model()->columnCount(); ++c) cells << aGrid.CellText(aGrid.model()->index(r, c));
    rows += cells.join('|').toStdString() + "\n";
  }
  return rows;
}

}  // namespace

TEST_F(GenValuesWindow, ToolsMenuChecksEmptiesTheChosenTableAndUpdates) {
  const std::string db = Build("gen", kGenSchema);
  const std::string other = Build("other", kGenSchema);
  ASSERT_NO_FATAL_FAILURE(Open({Alias("FB gen", db), Alias("FB other", other)}));
  form->PageControl1->setCurrentWidget(form->TabSheetCompDb);
  ASSERT_TRUE(form->CmdGenUpdate->isEnabled());
  for (TAliasNode* n : form->Aliases.Nodes())
    if (n->Data().Caption == "FB gen") form->SetCurSrvNode(n);
  bool shown = false;
  // Stands in for showing the dialog, and runs when the menu command is triggered below. An ASSERT
  // in here ends just this callback; the database queries after the trigger still run.
  form->ExecGenValues = [&](TGenMaskDlg& dlg) {
    shown = true;
    EXPECT_EQ(dlg.EditDb->currentText(), "FB gen");
    QStringList errors;
    dlg.ShowError = [&](const QString& aText) { errors << aText; };
    dlg.RunBtnClick();
    ASSERT_TRUE(WaitFor([&] { return !dlg.Running(); }, 60000));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Sorted by the record count, most first; zeros are empty cells.
    EXPECT_EQ(GridRows(*dlg.DBGrid), "CUSTOMER|2|3000000000|\nOrders|2|7|\nORDERS|1|2|2\nNOGEN|||\n");
    // The log is waited for separately, as its last line may arrive after the run has ended.
    ASSERT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains("< Process finished >"); }));
    const QString log = form->LogMemo->toPlainText();
    EXPECT_TRUE(log.contains("Generator: CUSTOMER_ID = 0 must be update to 3000000000")) << log.toStdString();
    EXPECT_TRUE(log.contains("Generator: Orders_ID = 0 must be update to 7")) << log.toStdString();
    // The name comes from the mask "%_ID" with the table name in place of "%": NOGEN gives
    // NOGEN_ID.
    EXPECT_TRUE(log.contains("Generator: NOGEN_ID not exists.")) << log.toStdString();
    testutil::SaveScreenshot(dlg, "generator_values_dialog");

    // "Empty table" on the row of the quoted mixed-case table: it empties
    // the table of the database the grid shows, though another alias is
    // chosen now, and the question names that database.
    QString asked;
    dlg.Confirm = [&](const QString& aText) {
      asked = aText;
      return true;
    };
    ASSERT_TRUE(dlg.FindAlias("FB other"));
    // Row 1 is "Orders" in the order checked above; a different sort would aim the emptying at
    // another table.
    dlg.DBGrid->setCurrentIndex(dlg.DBGrid->model()->index(1, 1));
    dlg.EmptyTableBtnClick();
    EXPECT_EQ(asked.toStdString(), "Empty table: Orders of the database FB gen (" + db + ")?");
    ASSERT_TRUE(WaitFor([&] { return !dlg.Running(); }, 60000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The emptied row sorts last now; the generator's value stays.
    EXPECT_EQ(GridRows(*dlg.DBGrid), "CUSTOMER|2|3000000000|\nORDERS|1|2|2\nNOGEN|||\nOrders|||\n");

    // Check mode set nothing; update mode sets the generator.
    EXPECT_EQ(Query(db, "SELECT GEN_ID(CUSTOMER_ID, 0) FROM RDB$DATABASE"), "0\n");
    // The alias was switched to "FB other" for the emptying, so it is set back before the update
    // run.
    ASSERT_TRUE(dlg.FindAlias("FB gen"));
    dlg.rbUpdate->setChecked(true);
    dlg.RunBtnClick();
    ASSERT_TRUE(WaitFor([&] { return !dlg.Running(); }, 60000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(WaitFor([&] { return form->LogMemo->toPlainText().contains("< Process finished >"); }));
    EXPECT_TRUE(form->LogMemo->toPlainText().contains("Set Generator CUSTOMER_ID to 3000000000"))
        << form->LogMemo->toPlainText().toStdString();
  };
  form->CmdGenUpdate->trigger();
  // Without this, a callback that never ran would let its expectations go unchecked.
  EXPECT_TRUE(shown);
  // Counts tell the possible mix-ups apart: 0 here, still 2 in the other database's "Orders", and
  // still 1 in the unquoted ORDERS.
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM \"Orders\""), "0\n");
  EXPECT_EQ(Query(other, "SELECT COUNT(*) FROM \"Orders\""), "2\n");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM ORDERS"), "1\n");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM CUSTOMER"), "2\n");
  EXPECT_EQ(Query(db, "SELECT GEN_ID(CUSTOMER_ID, 0) FROM RDB$DATABASE"), "3000000000\n");
}
