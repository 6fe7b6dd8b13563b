// The difference grid: a side alone, a side written after the other, equal
// texts, an inserted line, the ignore switches, and the colours and numbers
// of the aligned rows; the properties dialog's choices.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include "WindowFixture.h"
#include "window/Diff_Grid.h"
#include "window/vxObjProperties.h"

namespace qor {
namespace {

// Each row as "n:left|n:right:kind", the kind as + - ~ or = (or . when the
// grid is not aligned).
std::string Rows(const TDiffGrid& aGrid) {
  std::string s;
  for (int r = 0; r < aGrid.RowCount(); ++r) {
    const char* k = ".";
    if (aGrid.Diff().Count() > 0) switch (aGrid.RowKind(r)) {
        case TChangeKind::ckAdd: k = "+"; break;
        case TChangeKind::ckDelete: k = "-"; break;
        case TChangeKind::ckModify: k = "~"; break;
        case TChangeKind::ckNone: k = "="; break;
      }
    s += (aGrid.Cell(r, 0) + ":" + aGrid.Cell(r, 1) + "|" + aGrid.Cell(r, 2) + ":" + aGrid.Cell(r, 3)).toStdString() +
         k + " ";
  }
  return s;
}

// Compare aligns on a thread of its own; the grid shows the result once the
// event loop takes it.
void CompareNow(TDiffGrid& aGrid) {
  aGrid.Compare();
  EXPECT_TRUE(testutil::WaitFor([&] { return !aGrid.Comparing(); }));
}

TEST(DiffGrid, AlignsAndColoursTheTwoSides) {
  struct Case {
    const char* name;
    const char* left;
    const char* right;
    bool ignoreCase, ignoreSpace;
    const char* rows;
  };
  const Case cases[] = {
      {"left alone", "a\r\nb", "", false, false, "1:a|:. 2:b|:. "},
      {"right alone", "", "x\r\n", false, false, ":|1:x. "},
      {"equal", "a\r\nb", "a\r\nb", false, false, "1:a|1:a= 2:b|2:b= "},
      {"inserted on the right", "a\r\nc", "a\r\nb\r\nc", false, false, "1:a|1:a= :|2:b+ 2:c|3:c= "},
      {"changed and deleted", "a\r\nB1\r\nB2\r\nc", "a\r\nB1 x\r\nc", false, false,
       "1:a|1:a= 2:B1|2:B1 x~ 3:B2|:- 4:c|3:c= "},
      // unrelated lines never stand side by side as one changed line
      {"one dropped, another added", "a\r\n  OLD int\r\nc", "a\r\n  NEW date\r\nc", false, false,
       "1:a|1:a= 2:  OLD int|:- :|2:  NEW date+ 3:c|3:c= "},
      {"white space ignored", "a b", "ab", false, true, "1:a b|1:ab= "},
      {"case ignored", "ABC", "abc", true, false, "1:ABC|1:abc= "},
      {"case counts", "ABC", "abc", false, false, "1:ABC|1:abc~ "},
  };
  for (const auto& c : cases) {
    TDiffGrid grid;
    grid.IgnoreCase = c.ignoreCase;
    grid.IgnoreWhiteSpace = c.ignoreSpace;
    grid.Clear(true, true);
    grid.SetText1(c.left);
    grid.SetText2(c.right);
    CompareNow(grid);
    EXPECT_EQ(Rows(grid), c.rows) << c.name;
  }
  // A side written after the other shows only its own lines until Compare.
  TDiffGrid grid;
  grid.SetText2("a x\r\ny");
  grid.SetText1("a");
  EXPECT_EQ(Rows(grid), "1:a|:. ");
  EXPECT_EQ(grid.Text1(), "a\r\n");
  CompareNow(grid);
  EXPECT_EQ(Rows(grid), "1:a|1:a x~ :|2:y+ ");
  const QAbstractItemModel& m = *grid.model();
  EXPECT_EQ(m.data(m.index(0, 1), Qt::BackgroundRole).value<QColor>(), TDiffGrid::kModifyColor);
  EXPECT_EQ(m.data(m.index(1, 3), Qt::BackgroundRole).value<QColor>(), TDiffGrid::kAddColor);
  EXPECT_EQ(m.data(m.index(1, 1), Qt::BackgroundRole).value<QColor>(), TDiffGrid::kAddColor);
  grid.Clear(true, true);
  EXPECT_EQ(grid.RowCount(), 0);
}

// Two long texts: Compare returns at once, the window's thread goes on, and
// Cancel (or new text) drops the run, whose result never shows.
TEST(DiffGrid, LongTextsAlignOffTheWindowsThreadAndCancelDropsThem) {
  std::string left, right;
  for (int i = 0; i < 20000; ++i) {
    left += "line " + std::to_string(i) + "\r\n";
    right += "line " + std::to_string(i % 3 == 0 ? i + 100000 : i) + "\r\n";
  }
  TDiffGrid grid;
  grid.SetText1(left);
  grid.SetText2(right);
  grid.Compare();
  EXPECT_TRUE(grid.Comparing());
  EXPECT_EQ(grid.RowKind(0), TChangeKind::ckNone);  // not aligned yet
  grid.Cancel();
  EXPECT_FALSE(grid.Comparing());
  testutil::WaitFor([] { return false; }, 50);
  EXPECT_EQ(grid.Diff().Count(), 0);
  // The user's Cancel (Esc, the grid's menu): offered while a run goes, and
  // it drops that run.
  ASSERT_NE(grid.CmdCancel, nullptr);
  EXPECT_TRUE(grid.actions().contains(grid.CmdCancel));
  EXPECT_EQ(grid.CmdCancel->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_FALSE(grid.CmdCancel->isEnabled());
  grid.Compare();
  EXPECT_TRUE(grid.CmdCancel->isEnabled());
  grid.CmdCancel->trigger();
  EXPECT_FALSE(grid.Comparing());
  EXPECT_FALSE(grid.CmdCancel->isEnabled());
  testutil::WaitFor([] { return false; }, 50);
  EXPECT_EQ(grid.Diff().Count(), 0);
  CompareNow(grid);
  EXPECT_FALSE(grid.CmdCancel->isEnabled());
  ASSERT_GT(grid.Diff().Count(), 0);
  EXPECT_NE(grid.RowKind(0), TChangeKind::ckNone);
  EXPECT_EQ(grid.RowKind(1), TChangeKind::ckNone);
}

TEST(ObjPropDlg, OffersTheCandidatesWithTheCurrentOneChosen) {
  TObjTree::TCandidates offer;
  offer.Allowed = true;
  offer.Label = "Select reference for table:";
  offer.Label1 = "CUSTOMER";
  offer.Items = {{nullptr, "CLIENT"}, {nullptr, "CUSTOMERS"}};
  offer.Selected = 1;
  TObjPropDlg dlg(offer);
  EXPECT_EQ(dlg.windowTitle(), "Properties...");
  EXPECT_EQ(dlg.LabelName->text(), "Select reference for table:");
  EXPECT_EQ(dlg.LabelName1->text(), "CUSTOMER");
  ASSERT_EQ(dlg.EditName->count(), 3);
  EXPECT_EQ(dlg.EditName->itemText(0), " < None >");
  EXPECT_EQ(dlg.Choice(), 1);
  dlg.EditName->setCurrentIndex(0);
  EXPECT_EQ(dlg.Choice(), -1);
  offer.Selected = -1;
  TObjPropDlg none(offer);
  EXPECT_EQ(none.Choice(), -1);
  testutil::SaveScreenshot(dlg, "properties-dialog");
}

}  // namespace
}  // namespace qor
