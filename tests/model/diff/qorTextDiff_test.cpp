// Line hashes and the line-difference run: insert, delete and change runs,
// paired delete/add runs, the switches of the hash, cancelling, and that the
// records always rebuild both texts in order.
#include "model/diff/qorTextDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace qor;

namespace {

std::vector<std::uint32_t> Hashes(const std::vector<std::string>& aLines) {
  std::vector<std::uint32_t> out;
  for (const auto& l : aLines) out.push_back(HashLine(l));
  return out;
}

// The records as a compact text: "=" equal, "+" added, "-" deleted, "~"
// changed, each with its line numbers.
std::string Runs(const TDiff& aDiff) {
  std::string out;
  for (const auto& r : aDiff.Records()) {
    const char* k = r.Kind == TChangeKind::ckNone ? "=" : r.Kind == TChangeKind::ckAdd ? "+"
                    : r.Kind == TChangeKind::ckDelete                                  ? "-"
                                                                                       : "~";
    out += k + std::to_string(r.oldIndex1) + "," + std::to_string(r.oldIndex2) + " ";
  }
  return out;
}

// The records walk both sequences in order, each line once, and equal
// records pair equal lines.
void ExpectConsistent(const TDiff& d, const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int i = 0, j = 0;
  for (const auto& r : d.Records()) {
    if (r.Kind != TChangeKind::ckAdd) {
      ASSERT_EQ(r.oldIndex1, i);
      ++i;
    }
    if (r.Kind != TChangeKind::ckDelete) {
      ASSERT_EQ(r.oldIndex2, j);
      ++j;
    }
    if (r.Kind == TChangeKind::ckNone) {
      ASSERT_EQ(a[r.oldIndex1], b[r.oldIndex2]);
    }
  }
  EXPECT_EQ(i, static_cast<int>(a.size()));
  EXPECT_EQ(j, static_cast<int>(b.size()));
}

}  // namespace

TEST(HashLine, CrcOfLowBytesAndItsSwitches) {
  EXPECT_EQ(HashLine("abc"), 0x352441C2u);
  EXPECT_EQ(HashLine(""), 0u);
  EXPECT_EQ(HashLine("123456789"), 0xCBF43926u);
  // Latin-1 characters hash as their one byte; higher ones by the low byte.
  EXPECT_EQ(HashLine("caf\xC3\xA9"), 0xABB3B01Bu);  // the CRC-32 of the Latin-1 bytes
  EXPECT_EQ(HashLine("\xC5\x81"), HashLine("A"));  // U+0141 and U+0041 share their low byte
  EXPECT_NE(HashLine("a b"), HashLine("ab"));
  EXPECT_EQ(HashLine("a b", false, true), HashLine("ab"));
  EXPECT_EQ(HashLine("\ta  b ", false, true), HashLine("ab", false, true));
  EXPECT_EQ(HashLine("   ", false, true), 0u);
  EXPECT_NE(HashLine("ABC"), HashLine("abc"));
  EXPECT_EQ(HashLine("ABC", true), HashLine("abc"));
  EXPECT_EQ(HashLine("\xD0\x90\xC3\x89", true), HashLine("\xD0\xB0\xC3\xA9"));  // Cyrillic A, E acute
  EXPECT_EQ(HashLine("Create Table  T", true, true), HashLine("createtablet"));
}

TEST(TDiff, RunsOfInsertDeleteAndChange) {
  struct Case {
    const char* name;
    std::vector<std::string> left, right;
    const char* runs;
  };
  const Case cases[] = {
      {"equal", {"a", "b", "c"}, {"a", "b", "c"}, "=0,0 =1,1 =2,2 "},
      {"insert in the middle", {"a", "b", "c"}, {"a", "x", "b", "c"}, "=0,0 +1,1 =1,2 =2,3 "},
      {"insert at the end", {"a"}, {"a", "x", "y"}, "=0,0 +1,1 +1,2 "},
      {"delete at the start", {"x", "a", "b"}, {"a", "b"}, "-0,0 =1,0 =2,1 "},
      {"change pairs delete with add", {"a", "b", "c"}, {"a", "B", "c"}, "=0,0 ~1,1 =2,2 "},
      {"longer delete run keeps its rest", {"a", "b1", "b2", "b3", "c"}, {"a", "X", "c"},
       "=0,0 ~1,1 -2,2 -3,2 =4,2 "},
      {"longer add run keeps its rest", {"a", "b", "c"}, {"a", "X", "Y", "c"}, "=0,0 ~1,1 +2,2 =2,3 "},
      {"left empty", {}, {"a", "b"}, "+0,0 +0,1 "},
      {"right empty", {"a", "b"}, {}, "-0,0 -1,0 "},
      {"nothing alike", {"a", "b"}, {"x", "y", "z"}, "~0,0 ~1,1 +2,2 "},
      {"moved line", {"a", "b", "c", "d"}, {"b", "c", "d", "a"}, "-0,0 =1,0 =2,1 =3,2 +4,3 "},
  };
  for (const auto& c : cases) {
    TDiff d;
    const auto a = Hashes(c.left), b = Hashes(c.right);
    ASSERT_TRUE(d.Execute(a, b)) << c.name;
    EXPECT_EQ(Runs(d), c.runs) << c.name;
    ExpectConsistent(d, a, b);
    EXPECT_FALSE(d.Cancelled());
  }
}

// With each line's key, a deleted and an added line are one changed line
// only where they name the same thing: a dropped column never stands beside
// another, added column as "changed".
TEST(TDiff, KeysPairOnlyLinesOfOneName) {
  struct Case {
    const char* name;
    std::vector<std::string> left, right;
    const char* runs;
  };
  const Case cases[] = {
      {"a column changed", {"CREATE TABLE T (", "  ID INTEGER,", "  NAME VARCHAR(20)", ");"},
       {"CREATE TABLE T (", "  ID INTEGER,", "  NAME VARCHAR(40)", ");"}, "=0,0 =1,1 ~2,2 =3,3 "},
      {"one column dropped, another added", {"CREATE TABLE T (", "  ID INTEGER,", "  OLD_COL INTEGER", ");"},
       {"CREATE TABLE T (", "  ID INTEGER,", "  NEW_COL DATE", ");"}, "=0,0 =1,1 -2,2 +3,2 =3,3 "},
      {"the changed one after an added one", {"a", "  NAME VARCHAR(20)", "z"},
       {"a", "  EMAIL VARCHAR(50)", "  NAME VARCHAR(40)", "z"}, "=0,0 +1,1 ~1,2 =2,3 "},
      {"quoted names", {"x", "  \"Name\" int", "y"}, {"x", "  \"name\" bigint", "y"}, "=0,0 ~1,1 =2,2 "},
  };
  for (const auto& c : cases) {
    TDiff d;
    const auto a = Hashes(c.left), b = Hashes(c.right);
    std::vector<std::uint32_t> ka, kb;
    for (const auto& l : c.left) ka.push_back(LineKey(l));
    for (const auto& l : c.right) kb.push_back(LineKey(l));
    ASSERT_TRUE(d.Execute(a, b, ka, kb)) << c.name;
    EXPECT_EQ(Runs(d), c.runs) << c.name;
    ExpectConsistent(d, a, b);
  }
}

TEST(TDiff, FindsAShortestEditOnRandomTexts) {
  // Few distinct lines make many equal candidates: the number of changes
  // must be the least possible (checked against the classic table).
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint32_t> a(rng() % 40), b(rng() % 40);
    for (auto& v : a) v = rng() % 4;
    for (auto& v : b) v = rng() % 4;
    TDiff d;
    ASSERT_TRUE(d.Execute(a, b));
    ExpectConsistent(d, a, b);
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;)
      for (std::size_t j = b.size(); j-- > 0;)
        lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    int equal = 0;
    for (const auto& r : d.Records()) equal += r.Kind == TChangeKind::ckNone;
    EXPECT_EQ(equal, lcs[0][0]) << "round " << round;
  }
}

TEST(TDiff, LargeTextWithFewChanges) {
  std::vector<std::uint32_t> a(100000), b;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint32_t>(i * 2654435761u);
  b = a;
  b.erase(b.begin() + 500);
  b.insert(b.begin() + 70000, 1u);
  b[90000] = 2u;
  TDiff d;
  ASSERT_TRUE(d.Execute(a, b));
  ExpectConsistent(d, a, b);
  int changed = 0;
  for (const auto& r : d.Records()) changed += r.Kind != TChangeKind::ckNone;
  EXPECT_EQ(changed, 3);
}
