#include "qorArena.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace qor {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer finds a use of a freed object only in memory it
// hands out itself: under it, the arena passes every object to the heap.
constexpr bool kArenaOn = false;
#else
constexpr bool kArenaOn = true;
#endif

constexpr std::size_t kGrain = 16;                  // operator new's alignment
constexpr std::size_t kLargest = 4096;              // larger objects go to the heap
constexpr std::size_t kHugePage = 2u << 20;         // what the kernel can map in one fault
constexpr std::size_t kBlock = 4 * kHugePage;       // taken from the system at once

struct TFreeCell {
  TFreeCell* Next;
};

class TArenaState {
 public:
  void* Allocate(std::size_t aSize) {
    const std::size_t size = RoundUp(aSize);
    std::lock_guard<std::mutex> lock(fMutex);
    TFreeCell*& head = fFree[size / kGrain];
    void* p;
    if (head) {
      p = head;
      head = head->Next;
    } else {
      if (static_cast<std::size_t>(fEnd - fNext) < size) NewBlock();
      p = fNext;
      fNext += size;
    }
    ++fLive;
    return p;
  }

  void Release(void* aPtr, std::size_t aSize) noexcept {
    const std::size_t size = RoundUp(aSize);
    std::lock_guard<std::mutex> lock(fMutex);
    auto* cell = static_cast<TFreeCell*>(aPtr);
    TFreeCell*& head = fFree[size / kGrain];
    cell->Next = head;
    head = cell;
    if (--fLive == 0) ReleaseBlocks();
  }

  std::size_t Live() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fLive;
  }
  std::size_t Reserved() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fBlocks.size() * kBlock;
  }

 private:
  static std::size_t RoundUp(std::size_t aSize) { return (aSize + kGrain - 1) / kGrain * kGrain; }

  // A block aligned on a huge page, so that where the system backs memory
  // with huge pages on its own, each of its huge pages can be mapped whole.
  // It is not advised as huge pages: where the system compacts memory for
  // such advice at fault time (transparent_hugepage/defrag = madvise), a
  // large run spent more system time and more wall time than it saved.
  void NewBlock() {
    const std::size_t span = kBlock + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* begin = static_cast<char*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    char* aligned = begin + ((kHugePage - address % kHugePage) % kHugePage);
    if (aligned > begin) ::munmap(begin, static_cast<std::size_t>(aligned - begin));
    char* end = aligned + kBlock;
    if (end < begin + span) ::munmap(end, static_cast<std::size_t>(begin + span - end));
    fBlocks.push_back(aligned);
    fNext = aligned;
    fEnd = end;
  }

  // Every object is gone: the free lists point only into the blocks.
  void ReleaseBlocks() noexcept {
    for (char* block : fBlocks) ::munmap(block, kBlock);
    fBlocks.clear();
    fFree.fill(nullptr);
    fNext = fEnd = nullptr;
  }

  std::mutex fMutex;
  std::array<TFreeCell*, kLargest / kGrain + 1> fFree{};
  std::vector<char*> fBlocks;
  char* fNext = nullptr;
  char* fEnd = nullptr;
  std::size_t fLive = 0;
};

// Never destroyed: objects of static lifetime may be freed after the
// program's other statics are gone.
TArenaState& State() {
  alignas(TArenaState) static unsigned char storage[sizeof(TArenaState)];
  static TArenaState* const state = ::new (storage) TArenaState;
  return *state;
}

bool InArena(std::size_t aSize) { return kArenaOn && aSize <= kLargest; }

}  // namespace

void* TObjArena::Allocate(std::size_t aSize) {
  if (!InArena(aSize)) return ::operator new(aSize);
  return State().Allocate(aSize);
}

void TObjArena::Release(void* aPtr, std::size_t aSize) noexcept {
  if (!aPtr) return;
  if (!InArena(aSize)) {
    ::operator delete(aPtr);
    return;
  }
  State().Release(aPtr, aSize);
}

std::size_t TObjArena::LiveObjects() { return kArenaOn ? State().Live() : 0; }
std::size_t TObjArena::ReservedBytes() { return kArenaOn ? State().Reserved() : 0; }

}  // namespace qor
