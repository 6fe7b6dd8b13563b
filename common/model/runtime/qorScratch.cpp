// The scratch blocks kept from one pass to the next.
#include "model/runtime/qorScratch.h"

#include <algorithm>
#include <mutex>

namespace qor {

namespace {

struct TBlock {
  void* Ptr;
  std::size_t Bytes;
};

// A few blocks are kept: the passes hold one or two arrays at a time.
constexpr std::size_t kMaxKept = 8;
// A kept block serves an array of at least a quarter of its size: a much
// smaller one would take a block that a later array of its size needs.
constexpr std::size_t kMaxOversize = 4;

struct TScratchStore {
  std::mutex Mutex;
  int Scopes = 0;
  std::vector<TBlock> Kept;
  // The kept blocks handed out again, with their real sizes.
  std::vector<TBlock> Lent;
};

// Never destroyed: a static's array may still be freed after it would be.
TScratchStore& Store() {
  alignas(TScratchStore) static unsigned char storage[sizeof(TScratchStore)];
  static TScratchStore* const store = ::new (storage) TScratchStore;
  return *store;
}

void FreeBlocks(std::vector<TBlock>& aBlocks) noexcept {
  for (const TBlock& b : aBlocks) ::operator delete(b.Ptr);
  aBlocks.clear();
}

}  // namespace

void* TakeScratch(std::size_t aBytes) {
  if (aBytes >= kScratchBlockBytes) {
    TScratchStore& s = Store();
    std::lock_guard<std::mutex> lock(s.Mutex);
    auto best = s.Kept.end();
    for (auto it = s.Kept.begin(); it != s.Kept.end(); ++it)
      if (it->Bytes >= aBytes && it->Bytes / kMaxOversize <= aBytes && (best == s.Kept.end() || it->Bytes < best->Bytes))
        best = it;
    if (best != s.Kept.end()) {
      s.Lent.push_back(*best);
      void* block = best->Ptr;
      s.Kept.erase(best);
      return block;
    }
    // None fits: the kept blocks go before a new one is made, so that the
    // memory in use is never more than without them.
    FreeBlocks(s.Kept);
  }
  return ::operator new(aBytes);
}

void GiveScratch(void* aBlock, std::size_t aBytes) noexcept {
  if (!aBlock) return;
  if (aBytes < kScratchBlockBytes) {
    ::operator delete(aBlock);
    return;
  }
  TScratchStore& s = Store();
  std::lock_guard<std::mutex> lock(s.Mutex);
  TBlock block{aBlock, aBytes};
  const auto lent = std::find_if(s.Lent.begin(), s.Lent.end(), [aBlock](const TBlock& b) { return b.Ptr == aBlock; });
  if (lent != s.Lent.end()) {
    block = *lent;
    s.Lent.erase(lent);
  }
  if (s.Scopes > 0) {
    if (s.Kept.size() >= kMaxKept) {
      // The smallest goes: the larger ones cost more to fault in again.
      const auto smallest = std::min_element(s.Kept.begin(), s.Kept.end(),
                                             [](const TBlock& a, const TBlock& b) { return a.Bytes < b.Bytes; });
      if (smallest->Bytes < block.Bytes) std::swap(*smallest, block);
    } else {
      try {
        s.Kept.push_back(block);
        return;
      } catch (...) {
      }
    }
  }
  ::operator delete(block.Ptr);
}

TScratchScope::TScratchScope() {
  TScratchStore& s = Store();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (s.Scopes == 0) s.Kept.reserve(kMaxKept);
  ++s.Scopes;
}

TScratchScope::~TScratchScope() {
  TScratchStore& s = Store();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (--s.Scopes == 0) FreeBlocks(s.Kept);
}

void TScratchScope::FreeKept() noexcept {
  TScratchStore& s = Store();
  std::lock_guard<std::mutex> lock(s.Mutex);
  FreeBlocks(s.Kept);
}

std::size_t TScratchScope::KeptBlocks() {
  TScratchStore& s = Store();
  std::lock_guard<std::mutex> lock(s.Mutex);
  return s.Kept.size();
}

std::size_t TScratchScope::KeptBytes() {
  TScratchStore& s = Store();
  std::lock_guard<std::mutex> lock(s.Mutex);
  std::size_t bytes = 0;
  for (const TBlock& b : s.Kept) bytes += b.Bytes;
  return bytes;
}

}  // namespace qor
