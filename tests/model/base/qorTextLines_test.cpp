// A statement's text read line by line in place, and texts packed into one
// block: the lines are those SplitCrLfLines cuts, and each text reads back
// as it was set, whatever its neighbours.
#include "model/base/qorTextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/base/qorUtils.h"

using namespace qor;

TEST(TextLines, LinesAreThoseSplitCrLfLinesCuts) {
  for (const std::string text : {"", "\r\n", "a", "a\r\n", "a\r\n\r\n", "a\r\nb", "\r\nb\r\n", "one\nline\r\ntwo\r",
                                 "x\r\n\r\n\r\ny"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::vector<std::string> expected = SplitCrLfLines(text);
    const TTextLines lines(WithoutClosingCrLf(text), CrLfLineCount(text));
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines.ToVector(), expected);
    EXPECT_TRUE(lines == expected);
    EXPECT_EQ(lines.Whole(), JoinLines(expected));
    EXPECT_EQ(JoinLines(lines, "\n"), JoinLines(expected, "\n"));
    if (!expected.empty()) {
      EXPECT_EQ(lines.front(), expected.front());
      EXPECT_EQ(lines.back(), expected.back());
      EXPECT_EQ(lines[expected.size() - 1], expected.back());
    }
  }
}

TEST(TextLines, PackedTextsReadBackAsSet) {
  TPackedTexts<3> pack;
  EXPECT_EQ(pack.Get(1), "");
  pack.SetAll({"first", "", "third"});
  EXPECT_EQ(pack.Get(0), "first");
  EXPECT_EQ(pack.Get(1), "");
  EXPECT_EQ(pack.Get(2), "third");
  pack.Set(1, "second, longer than the others");
  EXPECT_EQ(pack.Get(0), "first");
  EXPECT_EQ(pack.Get(1), "second, longer than the others");
  EXPECT_EQ(pack.Get(2), "third");
  // A text set from the pack's own block is copied before the block goes.
  pack.Set(0, pack.Get(2));
  EXPECT_EQ(pack.Get(0), "third");
  pack.SetAll({"", "", ""});
  EXPECT_EQ(pack.Get(2), "");
}
