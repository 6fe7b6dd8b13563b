#include "model/runtime/qorScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

using namespace qor;

namespace {

constexpr std::size_t KB = 1024;

// Whether an array of aSecond bytes, made after one of aFirst bytes was
// freed inside a scope, gets the first one's block. A block far larger than
// either is kept too: it fits neither, and goes when a new block is made.
bool SecondGetsFirstsBlock(std::size_t aFirst, std::size_t aSecond) {
  const TScratchScope scope;
  const std::size_t large = 64 * 1024 * 1024;
  void* first = TakeScratch(aFirst);
  GiveScratch(TakeScratch(large), large);
  GiveScratch(first, aFirst);
  void* second = TakeScratch(aSecond);
  const bool kept = TScratchScope::KeptBlocks() == 1 && TScratchScope::KeptBytes() == large;
  GiveScratch(second, aSecond);
  return kept;
}

}  // namespace

// A kept block serves the next array that fits in it and is not much
// smaller; small arrays come from the heap and are never kept.
TEST(ScratchBlocks, AFreedBlockServesTheNextArrayThatFitsIt) {
  const struct {
    std::size_t First, Second;
    bool Reused;
  } cases[] = {
      {1024 * KB, 1024 * KB, true},  {1024 * KB, 512 * KB, true},  {1024 * KB, 256 * KB, true},
      {1024 * KB, 200 * KB, false},  {1024 * KB, 1025 * KB, false}, {kScratchBlockBytes, kScratchBlockBytes, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SecondGetsFirstsBlock(c.First, c.Second), c.Reused) << c.First << " then " << c.Second;
  EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
}

// A new block is made only once the kept ones are freed: keeping them never
// holds more memory than freeing each at once would.
TEST(ScratchBlocks, ANewBlockFreesTheKeptOnesFirst) {
  const TScratchScope scope;
  const std::size_t sizes[] = {256 * KB, 512 * KB, 1024 * KB};
  for (const std::size_t bytes : sizes) GiveScratch(TakeScratch(bytes), bytes);
  EXPECT_EQ(TScratchScope::KeptBlocks(), 1u);
  void* fits = TakeScratch(300 * KB);
  EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
  GiveScratch(fits, 300 * KB);
  EXPECT_EQ(TScratchScope::KeptBytes(), 1024 * KB);
  void* larger = TakeScratch(2048 * KB);
  EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
  GiveScratch(larger, 2048 * KB);
  EXPECT_EQ(TScratchScope::KeptBytes(), 2048 * KB);
}

// Blocks are kept while a scope is open, the outermost one frees them, and
// FreeKept frees them at once; without a scope nothing is kept, nor are
// small blocks.
TEST(ScratchBlocks, KeptOnlyWhileAScopeIsOpen) {
  const std::size_t big = 512 * KB;
  GiveScratch(TakeScratch(big), big);
  EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
  {
    const TScratchScope outer;
    GiveScratch(TakeScratch(64 * KB), 64 * KB);
    EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
    {
      const TScratchScope inner;
      GiveScratch(TakeScratch(big), big);
      EXPECT_EQ(TScratchScope::KeptBlocks(), 1u);
    }
    EXPECT_EQ(TScratchScope::KeptBlocks(), 1u);
    EXPECT_EQ(TScratchScope::KeptBytes(), big);
    TScratchScope::FreeKept();
    EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
    GiveScratch(TakeScratch(big), big);
  }
  EXPECT_EQ(TScratchScope::KeptBlocks(), 0u);
}

// A few blocks are kept, the largest ones; a block handed out again goes
// back with its own size, not the smaller size it was asked for.
TEST(ScratchBlocks, KeepsTheLargestFewWithTheirOwnSizes) {
  const TScratchScope scope;
  std::vector<std::pair<void*, std::size_t>> blocks;
  for (std::size_t i = 1; i <= 10; ++i) blocks.emplace_back(TakeScratch(i * 200 * KB), i * 200 * KB);
  for (const auto& [block, bytes] : blocks) GiveScratch(block, bytes);
  EXPECT_EQ(TScratchScope::KeptBlocks(), 8u);
  EXPECT_EQ(TScratchScope::KeptBytes(), (3 + 4 + 5 + 6 + 7 + 8 + 9 + 10) * 200 * KB);
  void* block = TakeScratch(1900 * KB);
  EXPECT_EQ(block, blocks.back().first);
  GiveScratch(block, 1900 * KB);
  EXPECT_EQ(TScratchScope::KeptBytes(), (3 + 4 + 5 + 6 + 7 + 8 + 9 + 10) * 200 * KB);
  TScratchScope::FreeKept();
}

// An array in a reused block holds what it was made with, not what the
// block held before.
TEST(ScratchBlocks, AnArrayInAReusedBlockStartsAfresh) {
  const TScratchScope scope;
  const std::size_t count = 100000;
  const int* first = nullptr;
  {
    TScratchVector<int> dirty(count, 7);
    first = dirty.data();
  }
  TScratchVector<int> fresh(count);
  EXPECT_EQ(fresh.data(), first);
  EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](int v) { return v == 0; }));
  fresh.resize(count * 3, 5);
  EXPECT_EQ(fresh[count - 1], 0);
  EXPECT_EQ(fresh[count], 5);
}

// A scratch array made in parts on several threads holds what each part
// made, gives its block back when it ends, and a moved array owns the block
// alone.
TEST(ScratchBlocks, AnArrayMadeInPartsHoldsEveryPartAndGivesItsBlockBack) {
  const TScratchScope scope;
  struct TFinding {
    int Value = -1;
    bool Made = true;
  };
  const std::size_t count = 200000;
  const TFinding* block = nullptr;
  {
    TScratchArray<TFinding> findings(count);
    block = findings.data();
    std::vector<std::thread> parts;
    for (std::size_t part = 0; part < 4; ++part)
      parts.emplace_back([&findings, part] {
        for (std::size_t i = part; i < count; i += 4) findings.Make(i).Value = static_cast<int>(i % 7 == 0 ? -1 : i);
      });
    for (std::thread& t : parts) t.join();
    TScratchArray<TFinding> moved(std::move(findings));
    EXPECT_TRUE(findings.empty());
    ASSERT_EQ(moved.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(moved[i].Made) << i;
      ASSERT_EQ(moved[i].Value, i % 7 == 0 ? -1 : static_cast<int>(i)) << i;
    }
  }
  EXPECT_EQ(TScratchScope::KeptBlocks(), 1u);
  EXPECT_EQ(TakeScratch(count * sizeof(TFinding)), static_cast<const void*>(block));
  GiveScratch(const_cast<TFinding*>(block), count * sizeof(TFinding));
  const TScratchArray<TFinding> none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
}
