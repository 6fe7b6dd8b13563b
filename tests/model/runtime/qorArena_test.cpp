#include "model/runtime/qorArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"

using namespace qor;

namespace {

struct TCell {
  unsigned char* Ptr;
  std::size_t Size;
  unsigned char Fill;
};

void Check(const TCell& c) {
  for (std::size_t i = 0; i < c.Size; ++i) ASSERT_EQ(c.Ptr[i], c.Fill) << "size " << c.Size << " byte " << i;
}

}  // namespace

// Objects of every size, freed and made again in a mixed order, keep their
// own bytes (no two share storage), are aligned as operator new aligns, and
// when the last one is gone the arena gives its blocks back.
TEST(TObjArena, KeepsObjectsApartReusesFreedStorageAndGivesBlocksBack) {
  const std::size_t liveBefore = TObjArena::LiveObjects();
  const std::size_t sizes[] = {8, 24, 120, 784, 1072, 4096, 5000, 64 * 1024};
  std::vector<TCell> cells;
  unsigned char fill = 1;
  auto make = [&](std::size_t size) {
    auto* p = static_cast<unsigned char*>(TObjArena::Allocate(size));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    std::memset(p, fill, size);
    cells.push_back({p, size, fill});
    fill = static_cast<unsigned char>(fill % 250 + 1);
  };
  for (int round = 0; round < 3000; ++round) make(sizes[round % 8]);
  // Free every third, make as many again (they reuse the freed cells).
  std::vector<TCell> kept;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i % 3 == 0)
      TObjArena::Release(cells[i].Ptr, cells[i].Size);
    else
      kept.push_back(cells[i]);
  }
  cells = kept;
  for (int round = 0; round < 1000; ++round) make(sizes[(round * 5) % 8]);
  for (const TCell& c : cells) Check(c);
  std::map<unsigned char*, std::size_t> spans;
  for (const TCell& c : cells) spans[c.Ptr] = c.Size;
  for (auto it = spans.begin(); std::next(it) != spans.end(); ++it)
    ASSERT_LE(it->first + it->second, std::next(it)->first);
  for (const TCell& c : cells) TObjArena::Release(c.Ptr, c.Size);
  EXPECT_EQ(TObjArena::LiveObjects(), liveBefore);
  if (liveBefore == 0) {
    EXPECT_EQ(TObjArena::ReservedBytes(), 0u);
  }
}

// The model's objects and links are made and freed through the arena.
TEST(TObjArena, HoldsTheModelsObjects) {
  const std::size_t liveBefore = TObjArena::LiveObjects();
  {
    TObjs objs;
    auto tbl = std::make_unique<TTblData>(&objs);
    tbl->SetObjName("T");
    auto fld = std::make_unique<TFldData>(&objs, tbl.get());
    fld->SetObjName("C");
    tbl->Flds.Add("C", std::move(fld));
    ASSERT_NE(objs.AddObj(std::move(tbl)), nullptr);
    if (TObjArena::ReservedBytes() > 0) {
      EXPECT_GE(TObjArena::LiveObjects(), liveBefore + 2);
    }
  }
  EXPECT_EQ(TObjArena::LiveObjects(), liveBefore);
}

// Two threads make objects at the same time and each frees the other's:
// no two objects share storage, the count of live objects stays exact, and
// when the last one is gone the blocks go back; the arena then serves both
// threads' successors again.
TEST(TObjArena, ObjectsFreedOnAnotherThreadAreCountedOnceAndGiveTheBlocksBack) {
  const std::size_t liveBefore = TObjArena::LiveObjects();
  const std::size_t sizes[] = {16, 40, 104, 200, 392};
  constexpr int kPerThread = 30000;
  for (int round = 0; round < 2; ++round) {
    std::vector<TCell> a, b;
    auto makeAll = [&](std::vector<TCell>& cells, unsigned char fill) {
      for (int i = 0; i < kPerThread; ++i) {
        const std::size_t size = sizes[i % 5];
        auto* p = static_cast<unsigned char*>(TObjArena::Allocate(size));
        std::memset(p, fill, size);
        cells.push_back({p, size, fill});
      }
    };
    std::thread ta(makeAll, std::ref(a), static_cast<unsigned char>(7));
    std::thread tb(makeAll, std::ref(b), static_cast<unsigned char>(9));
    ta.join();
    tb.join();
    // (Under the address sanitizer the objects come from the heap, uncounted.)
    if (TObjArena::ReservedBytes() > 0) {
      EXPECT_EQ(TObjArena::LiveObjects(), liveBefore + 2 * kPerThread);
    }
    std::map<unsigned char*, std::size_t> spans;
    for (const auto* cells : {&a, &b})
      for (const TCell& c : *cells) {
        Check(c);
        spans[c.Ptr] = c.Size;
      }
    ASSERT_EQ(spans.size(), static_cast<std::size_t>(2 * kPerThread));
    for (auto it = spans.begin(); std::next(it) != spans.end(); ++it)
      ASSERT_LE(it->first + it->second, std::next(it)->first);

    // Each frees the other's, while the main thread makes and frees objects too.
    auto freeAll = [](const std::vector<TCell>* cells) {
      for (const TCell& c : *cells) TObjArena::Release(c.Ptr, c.Size);
    };
    std::thread fa(freeAll, &b);
    std::thread fb(freeAll, &a);
    for (int i = 0; i < 1000; ++i) TObjArena::Release(TObjArena::Allocate(64), 64);
    fa.join();
    fb.join();
    EXPECT_EQ(TObjArena::LiveObjects(), liveBefore);
    if (liveBefore == 0) {
      EXPECT_EQ(TObjArena::ReservedBytes(), 0u);
    }
  }
}

#if defined(__GLIBC__)
namespace {

// The flags of the mapping that holds aAddress, as /proc/self/smaps lists
// them ("rd wr mr ... hg"); empty when no mapping holds it.
std::string MappingFlags(const void* aAddress) {
  const auto address = reinterpret_cast<std::uintptr_t>(aAddress);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long long begin = 0, end = 0;
    // Only a mapping's own line starts with its range; its fields start with
    // their names.
    if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2)
      inside = address >= begin && address < end;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line.substr(8);
  }
  return {};
}

bool HasFlag(const std::string& aFlags, const char* aFlag) {
  return (" " + aFlags + " ").find(std::string(" ") + aFlag + " ") != std::string::npos;
}

}  // namespace
#endif

// A thread's own heap is advised as huge pages, also the part it grows into
// later; the heap of the first thread, which any thread may share, is not.
TEST(AdviseThreadHeapHugePages, AdvisesTheThreadsOwnHeapOnly) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "the heap is not the C library's";
#else
  if (testutil::UnderAddressSanitizer()) GTEST_SKIP() << "the heap is not the C library's";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no huge pages here";
  std::string own, grown;
  std::thread thread([&] {
    AdviseThreadHeapHugePages();
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.push_back(std::make_unique<char[]>(64));
    own = MappingFlags(blocks.back().get());
    // Some 20 MB in small blocks: past what the heap first made writable.
    for (int i = 0; i < 20 * 1024; ++i) blocks.push_back(std::make_unique<char[]>(1000));
    grown = MappingFlags(blocks.back().get());
  });
  thread.join();
  EXPECT_TRUE(HasFlag(own, "hg")) << own;
  EXPECT_TRUE(HasFlag(grown, "hg")) << grown;

  AdviseThreadHeapHugePages();
  auto shared = std::make_unique<char[]>(64);
  const std::string sharedFlags = MappingFlags(shared.get());
  EXPECT_FALSE(sharedFlags.empty());
  EXPECT_FALSE(HasFlag(sharedFlags, "hg")) << sharedFlags;
#endif
}
