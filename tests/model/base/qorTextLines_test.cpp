// A statement's text read line by line in place, and texts packed into one
// block: the lines are those SplitCrLfLines cuts, and each text reads back
// as it was set, whatever its neighbours.
#include "model/base/qorTextLines.h"

#include <gtest/gtest.h>

#include <array>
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

// Each of six texts, set alone after the others, reads back whole at every
// length a header varint changes its size at (and at a length of megabytes),
// the others and the count unchanged.
TEST(TextLines, PackedTextsReadBackAtEveryLengthOfTheirHeader) {
  TPackedTexts<6> pack;
  std::array<std::string, 6> expected;
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = std::string(i + 3, static_cast<char>('a' + i));
  pack.SetAll({expected[0], expected[1], expected[2], expected[3], expected[4], expected[5]}, 7);
  for (const std::size_t length : {0u, 1u, 127u, 128u, 16383u, 16384u, 2097151u, 2097152u, 3u << 20}) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "text " << i << ", " << length << " bytes");
      std::string text(length, static_cast<char>('A' + i));
      if (length > 0) text.back() = '$';
      pack.Set(i, text);
      expected[i] = text;
      for (std::size_t j = 0; j < expected.size(); ++j) ASSERT_EQ(pack.Get(j), expected[j]) << "text " << j;
      const std::array<std::string_view, 6> all = pack.GetAll();
      for (std::size_t j = 0; j < expected.size(); ++j) ASSERT_EQ(all[j], expected[j]) << "text " << j;
      ASSERT_EQ(pack.Count(), 7u);
    }
  }
}

// A later text that stands in the first costs its place there, not its
// bytes, and stays as it was when the first text changes.
TEST(TextLines, PackedTextsKeepATextFoundInTheFirstAsItsPlace) {
  const std::string far(300, ' ');
  struct TCase {
    std::string first, name;
  };
  for (const TCase& c : std::vector<TCase>{{"CREATE TABLE CUSTOMER_ACCOUNTS (ID INTEGER)", "CUSTOMER_ACCOUNTS"},
                                           {far + "CUSTOMER_ACCOUNTS", "CUSTOMER_ACCOUNTS"},
                                           {"AB", "AB"},
                                           {far + "AB", "AB"},
                                           {"ABC", "ABCD"},
                                           {"X", "X"}}) {
    SCOPED_TRACE(c.first.substr(c.first.find_first_not_of(' ')) + " / " + c.name);
    TPackedTexts<3> pack;
    pack.SetAll({c.first, c.name, ";"}, 1);
    EXPECT_EQ(pack.Get(0), c.first);
    EXPECT_EQ(pack.Get(1), c.name);
    EXPECT_EQ(pack.Get(2), ";");
    if (c.name.size() > 4 && c.first.find(c.name) != std::string::npos) {
      EXPECT_LE(pack.BlockSize(), c.first.size() + 1 + 8);
    }
    pack.Set(0, "DROP TABLE T");
    EXPECT_EQ(pack.Get(0), "DROP TABLE T");
    EXPECT_EQ(pack.Get(1), c.name);
    EXPECT_EQ(pack.Get(2), ";");
    EXPECT_EQ(pack.Count(), 1u);
  }
}

// A pack of empty texts holds a block only for a count: zero lines and one
// empty line stay apart.
TEST(TextLines, PackedTextsOfEmptyTextsKeepTheirCount) {
  TPackedTexts<2> pack;
  EXPECT_EQ(pack.BlockSize(), 0u);
  EXPECT_EQ(pack.Count(), 0u);
  pack.SetAll({"", ""}, 1);
  EXPECT_EQ(pack.Count(), 1u);
  EXPECT_EQ(pack.Get(0), "");
  EXPECT_EQ(pack.Get(1), "");
  pack.SetAll({"", ""}, 0);
  EXPECT_EQ(pack.BlockSize(), 0u);
}
