// The storage of a parser's text (see qorScriptBuffer.h).
#include "parsers/base/qorScriptBuffer.h"

#include "model/runtime/qorArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace qor {

namespace {

std::size_t PageSize() {
  static const std::size_t size = [] {
    const long s = ::sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
  }();
  return size;
}

std::size_t RoundToPages(std::size_t aBytes) {
  const std::size_t page = PageSize();
  return (aBytes + page - 1) / page * page;
}

// Text is given back in huge pages: giving back part of one would make the
// kernel split it. A step smaller than that (in tests) gives back small
// pages; a build with assertions gives back small pages and takes them out
// of reach, so that a reader that looks back into them faults where it
// reads rather than reading zeros.
#ifdef NDEBUG
constexpr bool kGuardGivenBack = false;
#else
constexpr bool kGuardGivenBack = true;
#endif
constexpr std::size_t kHugeGrain = std::size_t{2} << 20;

std::size_t GiveBackGrain() {
  return kGuardGivenBack || TScriptBuffer::GiveBackSettings().Step < kHugeGrain ? PageSize() : kHugeGrain;
}

// A room from 1 MB up is a mapping of its own, of huge pages where the
// kernel has them: the heap would hand out fresh memory of that size anyway,
// and fault it in a small page at a time.
#ifdef SORVANE_TEXT_GIVE_BACK_STEP
// A build for tests maps every text and gives it back statement after
// statement.
constexpr TScriptBuffer::TGiveBackSettings kGiveBackDefault{SORVANE_TEXT_GIVE_BACK_STEP, 0, 0};
#else
constexpr TScriptBuffer::TGiveBackSettings kGiveBackDefault{std::size_t{8} << 20, std::size_t{1} << 20,
                                                            std::size_t{1} << 20};
#endif

}  // namespace

char* TScriptBuffer::Allocate(std::size_t aCapacity) {
  const std::size_t room = aCapacity + 1;
  if (fData && !fMapped && fRoom >= room) {
    fSize = 0;
    return fData;
  }
  Free();
  if (room >= GiveBackSettings().MapFrom) {
    const std::size_t bytes = RoundToPages(room);
    fData = MapHugePages(bytes);
    fRoom = bytes;
    fMapped = true;
  } else {
    fHeap = std::make_unique_for_overwrite<char[]>(room);
    fData = fHeap.get();
    fRoom = room;
  }
  return fData;
}

void TScriptBuffer::Prepare(std::size_t aEnd) {
  if (!fMapped) return;
  const std::size_t end = std::min(RoundToPages(aEnd), fRoom);
  if (end <= fPrepared) return;
#ifdef MADV_POPULATE_WRITE
  // Kernels without the advice refuse it, and the pages fault one by one.
  (void)::madvise(fData + fPrepared, end - fPrepared, MADV_POPULATE_WRITE);
#endif
  fPrepared = end;
}

// The threads take stretches in turn from the start. Each faults its
// stretch in writable (as Prepare does) and then reads a byte of each of its
// pages: where the first touch of a page from the program costs the most
// (a virtual machine that maps the program's pages on its first use of
// each), that cost is paid here rather than by the writer, which fills it
// meanwhile. Reading writes nothing: the writer may reach a page first.
struct TScriptBuffer::TFaultAhead::TState {
  static constexpr std::size_t kStretch = std::size_t{256} << 10;
  char* Data = nullptr;
  std::size_t End = 0;
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Stop{false};
  std::vector<std::thread> Threads;

  void Run() {
    const std::size_t page = PageSize();
    for (;;) {
      const std::size_t from = Next.fetch_add(kStretch, std::memory_order_relaxed);
      if (from >= End || Stop.load(std::memory_order_relaxed)) return;
      const std::size_t to = std::min(from + kStretch, End);
#ifdef MADV_POPULATE_WRITE
      (void)::madvise(Data + from, to - from, MADV_POPULATE_WRITE);
#endif
      for (std::size_t at = from; at < to; at += page) (void)__atomic_load_n(Data + at, __ATOMIC_RELAXED);
    }
  }
};

TScriptBuffer::TFaultAhead::TFaultAhead(char* aData, std::size_t aEnd, int aThreads)
    : fState(std::make_unique<TState>()) {
  fState->Data = aData;
  fState->End = aEnd;
  // Where no more threads can be made, the writer faults the rest in
  // itself: a failure here must not fail the read.
  try {
    for (int k = 0; k < aThreads; ++k) fState->Threads.emplace_back([state = fState.get()] { state->Run(); });
  } catch (const std::system_error&) {
  }
}

TScriptBuffer::TFaultAhead::~TFaultAhead() {
  // What they have not come to yet the writer has faulted in itself.
  fState->Stop = true;
  for (std::thread& thread : fState->Threads) thread.join();
}

std::unique_ptr<TScriptBuffer::TFaultAhead> TScriptBuffer::FaultAhead(std::size_t aEnd, int aThreads) {
  if (!fMapped || aThreads <= 0) return nullptr;
  return std::make_unique<TFaultAhead>(fData, std::min(RoundToPages(aEnd), fRoom), aThreads);
}

void TScriptBuffer::Assign(std::string_view aText) {
  // A part of the text itself moves to the front of its room.
  const std::less<const char*> before;
  if (fData && !before(aText.data(), fData) && before(aText.data(), fData + fRoom)) {
    std::memmove(fData, aText.data(), aText.size());
    SetSize(aText.size());
    return;
  }
  char* out = Allocate(aText.size());
  Prepare(aText.size() + 1);
  if (!aText.empty()) std::memcpy(out, aText.data(), aText.size());
  SetSize(aText.size());
}

std::size_t TScriptBuffer::GiveBack(std::size_t aBegin, std::size_t aEnd) {
  if (!fMapped) return aBegin;
  const std::size_t grain = GiveBackGrain();
  const std::size_t from = (aBegin + grain - 1) / grain * grain;
  const std::size_t to = std::min(aEnd, fRoom) / grain * grain;
  if (to <= from) return aBegin;
  (void)::madvise(fData + from, to - from, MADV_DONTNEED);
  if constexpr (kGuardGivenBack) (void)::mprotect(fData + from, to - from, PROT_NONE);
  return to;
}

TScriptBuffer::TGiveBackSettings& TScriptBuffer::GiveBackSettings() {
  static TGiveBackSettings settings = kGiveBackDefault;
  return settings;
}

void TScriptBuffer::Free() {
  if (fMapped) UnmapHugePages(fData, fRoom);
  fHeap.reset();
  fData = nullptr;
  fSize = fRoom = fPrepared = 0;
  fMapped = false;
}

}  // namespace qor
