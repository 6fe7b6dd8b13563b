// The one-word vector behind the named lists: the same elements, in the same
// order, as std::vector through every operation the lists use, and owned
// elements freed exactly once.
#include "model/base/qorCompactVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace qor;

namespace {

// Short texts stay inside std::string and long ones do not: moving either
// kind to a new block must leave both intact.
std::string Text(unsigned aSeed) {
  std::string s = std::to_string(aSeed);
  if (aSeed % 3 == 0) s += std::string(40, 'x');
  return s;
}

void ExpectSame(const TCompactVector<std::string>& aGot, const std::vector<std::string>& aWant) {
  ASSERT_EQ(aGot.size(), aWant.size());
  ASSERT_GE(aGot.capacity(), aGot.size());
  EXPECT_EQ(aGot.empty(), aWant.empty());
  for (std::size_t i = 0; i < aWant.size(); ++i) ASSERT_EQ(aGot[i], aWant[i]) << "at " << i;
}

}  // namespace

TEST(TCompactVector, FollowsStdVectorThroughRandomEdits) {
  std::mt19937 random(7);
  TCompactVector<std::string> got;
  std::vector<std::string> want;
  EXPECT_EQ(got.begin(), got.end());
  for (unsigned step = 0; step < 4000; ++step) {
    const unsigned op = random() % 10;
    const std::size_t n = want.size();
    if (op < 4 || n == 0) {
      got.push_back(Text(step));
      want.push_back(Text(step));
    } else if (op < 6) {
      const std::size_t at = random() % (n + 1);
      EXPECT_EQ(*got.insert(got.begin() + at, Text(step)), Text(step));
      want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), Text(step));
    } else if (op == 6) {
      const std::size_t at = random() % n;
      got.erase(got.begin() + at);
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op == 7) {
      const std::size_t from = random() % n, to = from + random() % (n - from + 1);
      got.erase(got.begin() + from, got.begin() + to);
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(from), want.begin() + static_cast<std::ptrdiff_t>(to));
    } else if (op == 8) {
      const char digit = static_cast<char>('0' + random() % 10);
      const auto pred = [digit](const std::string& s) { return s.back() == digit; };
      EXPECT_EQ(erase_if(got, pred), std::erase_if(want, pred));
    } else if (step % 50 == 0) {
      got.shrink_to_fit();
      EXPECT_EQ(got.capacity(), want.size());
    } else {
      got.reserve(n + 5);
      EXPECT_GE(got.capacity(), n + 5);
    }
    ExpectSame(got, want);
  }
  // A copy holds its own elements; a move leaves its source empty.
  TCompactVector<std::string> copy = got;
  ExpectSame(copy, want);
  TCompactVector<std::string> moved = std::move(got);
  ExpectSame(moved, want);
  EXPECT_TRUE(got.empty());
  moved.clear();
  EXPECT_TRUE(moved.empty());
  moved.shrink_to_fit();
  EXPECT_EQ(moved.capacity(), 0u);
  EXPECT_THROW((void)copy.at(copy.size()), std::out_of_range);
}

TEST(TCompactVector, FreesOwnedElementsOnce) {
  int alive = 0;
  struct TCounted {
    explicit TCounted(int& aAlive) : Alive(aAlive) { ++Alive; }
    ~TCounted() { --Alive; }
    int& Alive;
  };
  {
    TCompactVector<std::unique_ptr<TCounted>> v;
    for (int i = 0; i < 100; ++i) v.push_back(std::make_unique<TCounted>(alive));
    EXPECT_EQ(alive, 100);
    v.erase(v.begin() + 10, v.begin() + 30);
    v.erase(v.end() - 1);
    EXPECT_EQ(alive, 79);
    v.insert(v.begin(), std::make_unique<TCounted>(alive));
    v.shrink_to_fit();
    EXPECT_EQ(alive, 80);
    TCompactVector<std::unique_ptr<TCounted>> other;
    other.push_back(std::make_unique<TCounted>(alive));
    other = std::move(v);  // the one element other held goes
    EXPECT_EQ(alive, 80);
  }
  EXPECT_EQ(alive, 0);
}
