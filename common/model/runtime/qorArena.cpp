#include "model/runtime/qorArena.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "model/runtime/qorSanitizer.h"

#if defined(__GLIBC__)
// The end of the program's data, as the linker marks it: the data segment's
// heap lies above it.
extern "C" char end;
#endif

namespace qor {

namespace {

// The address sanitizer finds a use of a freed object only in memory it
// hands out itself: under it, the arena passes every object to the heap.
constexpr bool kArenaOn = !kAddressSanitizer;

constexpr std::size_t kGrain = 16;                  // operator new's alignment
constexpr std::size_t kLargest = 4096;              // larger objects go to the heap
constexpr std::size_t kHugePage = 2u << 20;         // what the kernel can map in one fault
constexpr std::size_t kBlock = 4 * kHugePage;       // taken from the system at once
// What a thread's cache cuts its objects from; the caches take their pieces
// one after the other from the same run of blocks (see NewPiece). What a
// cache holds past its last object counts as the program's memory while
// nothing uses it, and a run ends with a cache per thread that allocated.
constexpr std::size_t kPiece = 256u << 10;

struct TFreeCell {
  TFreeCell* Next;
};

// What one thread allocates from and frees to without a lock: a free list
// per size and the rest of a block to cut new objects from. A cache is
// taken by a thread on its first allocation or release and handed back at
// its end, for the next thread to go on with (free lists, block rest and
// count alike).
struct TThreadCache {
  std::array<TFreeCell*, kLargest / kGrain + 1> Free{};
  char* Next = nullptr;
  char* End = nullptr;
  // Objects made through this cache less those freed through it; a thread
  // that frees more than it made first takes the difference over from
  // other caches, so that no count goes below zero and their sum is the
  // number of live objects. Written by its thread, and by a thread that
  // takes count over (under the arena's lock).
  std::atomic<std::int64_t> Live{0};
  // The arena's generation the free lists and block rest belong to.
  std::uint64_t Generation = 0;
  bool Taken = false;
};

class TArenaState {
 public:
  void* Allocate(TThreadCache& c, std::size_t aSize) {
    const std::size_t size = RoundUp(aSize);
    // Counted first: blocks are given back only while every count is zero.
    c.Live.fetch_add(1);
    Refresh(c);
    TFreeCell*& head = c.Free[size / kGrain];
    if (head) {
      void* p = head;
      head = head->Next;
      return p;
    }
    if (static_cast<std::size_t>(c.End - c.Next) < size) NewPiece(c);
    void* p = c.Next;
    c.Next += size;
    return p;
  }

  void Release(TThreadCache& c, void* aPtr, std::size_t aSize) noexcept {
    const std::size_t size = RoundUp(aSize);
    Refresh(c);
    auto* cell = static_cast<TFreeCell*>(aPtr);
    TFreeCell*& head = c.Free[size / kGrain];
    cell->Next = head;
    head = cell;
    std::int64_t live = c.Live.load();
    while (live > 0 && !c.Live.compare_exchange_weak(live, live - 1)) {
    }
    if (live == 1 || (live <= 0 && TakeOverCount(c))) GiveBackIfEmpty();
  }

  TThreadCache* TakeCache() {
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto& c : fCaches)
      if (!c->Taken) {
        c->Taken = true;
        return c.get();
      }
    fCaches.push_back(std::make_unique<TThreadCache>());
    fCaches.back()->Taken = true;
    fCaches.back()->Generation = fGeneration.load();
    return fCaches.back().get();
  }

  void HandBackCache(TThreadCache* aCache) noexcept {
    std::lock_guard<std::mutex> lock(fMutex);
    aCache->Taken = false;
  }

  std::size_t Live() {
    std::lock_guard<std::mutex> lock(fMutex);
    return static_cast<std::size_t>(SumLive());
  }
  std::size_t Reserved() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fBlocks.size() * kBlock;
  }

 private:
  static std::size_t RoundUp(std::size_t aSize) { return (aSize + kGrain - 1) / kGrain * kGrain; }

  // Free lists and block rests of a generation whose blocks went back to
  // the system are forgotten.
  void Refresh(TThreadCache& c) noexcept {
    const std::uint64_t generation = fGeneration.load();
    if (c.Generation == generation) return;
    c.Free.fill(nullptr);
    c.Next = c.End = nullptr;
    c.Generation = generation;
  }

  std::int64_t SumLive() const {
    std::int64_t sum = 0;
    for (const auto& c : fCaches) sum += c->Live.load();
    return sum;
  }

  // This cache's count is zero: takes up to a batch over from the others,
  // and counts the release just made. True when the cache's count is then
  // zero (the last object may be gone).
  bool TakeOverCount(TThreadCache& c) noexcept {
    constexpr std::int64_t kBatch = 4096;
    std::lock_guard<std::mutex> lock(fMutex);
    std::int64_t got = 0;
    for (auto& other : fCaches) {
      if (other.get() == &c) continue;
      std::int64_t v = other->Live.load();
      while (v > 0 && !other->Live.compare_exchange_weak(v, v - std::min(v, kBatch))) {
      }
      if (v > 0) {
        got = std::min(v, kBatch);
        break;
      }
    }
    // Nothing to take over would be a release of what was never allocated.
    if (got == 0) return false;
    return c.Live.fetch_add(got - 1) + got - 1 == 0;
  }

  // Every object is gone: the blocks go back to the system, and every
  // cache forgets its free lists and block rest (they point into them). A
  // thread that allocates meanwhile has counted its object first and sees
  // the new generation (or this sees its count).
  void GiveBackIfEmpty() noexcept {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fBlocks.empty() || SumLive() != 0) return;
    fGeneration.fetch_add(1);
    if (SumLive() != 0) return;
    for (char* block : fBlocks) UnmapHugePages(block, kBlock);
    fBlocks.clear();
    fRunNext = fRunEnd = fRunFaulted = nullptr;
  }

  // The next piece of the run for this cache. The run, shared by all caches,
  // is faulted in a huge page at a time ahead of the pieces (see
  // docs/performance.md, "Huge pages and first touches" and "The object arena").
  void NewPiece(TThreadCache& c) {
    char* fault = nullptr;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      if (fRunNext == fRunEnd) {
        try {
          NewBlock();
        } catch (...) {
          c.Live.fetch_sub(1);
          throw;
        }
      }
      Refresh(c);
      c.Next = fRunNext;
      c.End = fRunNext += kPiece;
      if (fRunNext > fRunFaulted) {
        fault = fRunFaulted;
        fRunFaulted += kHugePage;
      }
    }
    // Outside the lock: a thread whose piece is on the page meanwhile faults
    // it in itself.
#ifdef MADV_POPULATE_WRITE
    if (fault) (void)::madvise(fault, kHugePage, MADV_POPULATE_WRITE);
#endif
  }

  // A block of huge pages, to continue the run with.
  void NewBlock() {
    char* aligned = MapHugePages(kBlock);
    char* end = aligned + kBlock;
    fBlocks.push_back(aligned);
    fRunNext = fRunFaulted = aligned;
    fRunEnd = end;
  }

  std::mutex fMutex;
  std::vector<std::unique_ptr<TThreadCache>> fCaches;
  std::vector<char*> fBlocks;
  // The rest of the last block, pieces are cut from; up to fRunFaulted it
  // is faulted in.
  char* fRunNext = nullptr;
  char* fRunEnd = nullptr;
  char* fRunFaulted = nullptr;
  std::atomic<std::uint64_t> fGeneration{0};
};

// Never destroyed: objects of static lifetime may be freed after the
// program's other statics are gone.
TArenaState& State() {
  alignas(TArenaState) static unsigned char storage[sizeof(TArenaState)];
  static TArenaState* const state = ::new (storage) TArenaState;
  return *state;
}

// The cache of this thread; handed back when the thread ends.
thread_local TThreadCache* tCache = nullptr;
thread_local bool tEnded = false;

struct TCacheLease {
  ~TCacheLease() {
    if (tCache) State().HandBackCache(tCache);
    tCache = nullptr;
    tEnded = true;
  }
};

void TakeThreadCache() {
  static thread_local TCacheLease lease;
  tCache = State().TakeCache();
}

// Runs aStep with this thread's cache; a thread past its end (freeing in
// the destructors of statics) takes a cache for the one step.
template <class F>
auto WithCache(F&& aStep) {
  if (!tCache && !tEnded) TakeThreadCache();
  if (tCache) return aStep(*tCache);
  struct TOneStep {
    TThreadCache* Cache = State().TakeCache();
    ~TOneStep() { State().HandBackCache(Cache); }
  } step;
  return aStep(*step.Cache);
}

bool InArena(std::size_t aSize) { return kArenaOn && aSize <= kLargest; }

}  // namespace

char* MapHugePages(std::size_t aBytes) {
  // Mapped a huge page longer, and the ends cut to where the huge pages are.
  const std::size_t span = aBytes + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto* begin = static_cast<char*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(begin);
  char* aligned = begin + ((kHugePage - address % kHugePage) % kHugePage);
  if (aligned > begin) ::munmap(begin, static_cast<std::size_t>(aligned - begin));
  char* end = aligned + aBytes;
  if (end < begin + span) ::munmap(end, static_cast<std::size_t>(begin + span - end));
#ifdef MADV_HUGEPAGE
  (void)::madvise(aligned, aBytes, MADV_HUGEPAGE);
#endif
  return aligned;
}

void UnmapHugePages(char* aStart, std::size_t aBytes) noexcept { ::munmap(aStart, aBytes); }

void SetHeapGrowthForReading() noexcept {
#if defined(__GLIBC__)
  (void)::mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void SetHeapGrowthForComparing() noexcept {
#if defined(__GLIBC__)
  (void)::mallopt(M_TOP_PAD, 1 << 20);
#endif
}

void AdviseThreadHeapHugePages() noexcept {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if constexpr (kAddressSanitizer) return;
  // The C library gives a thread a heap of its own as a reservation of 64 MB
  // (twice its largest mapping threshold) aligned to that size, and makes it
  // writable as the heap grows; advised whole, the parts made writable later
  // keep the advice. The first thread's heap lies in the data segment, below
  // the program break, and may be shared by any thread, so it is not advised.
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables && std::strstr(tunables, "hugetlb")) return;
  void* probe = std::malloc(1);
  if (!probe) return;
  const auto address = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  const auto dataHeapBegin = reinterpret_cast<std::uintptr_t>(&end);
  const auto programBreak = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  if (address >= dataHeapBegin && address < programBreak) return;
  constexpr std::uintptr_t kThreadHeap = std::uintptr_t{64} << 20;
  (void)::madvise(reinterpret_cast<void*>(address & ~(kThreadHeap - 1)), kThreadHeap, MADV_HUGEPAGE);
#endif
}

void* TObjArena::Allocate(std::size_t aSize) {
  if (!InArena(aSize)) return ::operator new(aSize);
  return WithCache([aSize](TThreadCache& c) { return State().Allocate(c, aSize); });
}

void TObjArena::Release(void* aPtr, std::size_t aSize) noexcept {
  if (!aPtr) return;
  if (!InArena(aSize)) {
    ::operator delete(aPtr);
    return;
  }
  WithCache([aPtr, aSize](TThreadCache& c) { State().Release(c, aPtr, aSize); });
}

std::size_t TObjArena::LiveObjects() { return kArenaOn ? State().Live() : 0; }
std::size_t TObjArena::ReservedBytes() { return kArenaOn ? State().Reserved() : 0; }

}  // namespace qor
