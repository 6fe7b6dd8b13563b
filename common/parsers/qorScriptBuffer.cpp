// The storage of a parser's text (see qorScriptBuffer.h).
#include "qorScriptBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace qor {

namespace {

// A room from this size up is a mapping of its own: the heap would hand
// out fresh memory of that size anyway, and fault it in a page at a time.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;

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

}  // namespace

char* TScriptBuffer::Allocate(std::size_t aCapacity) {
  const std::size_t room = aCapacity + 1;
  if (fData && !fMapped && fRoom >= room) {
    fSize = 0;
    return fData;
  }
  Free();
  if (room >= kMapFrom) {
    const std::size_t bytes = RoundToPages(room);
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    fData = static_cast<char*>(at);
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

void TScriptBuffer::Free() {
  if (fMapped) ::munmap(fData, fRoom);
  fHeap.reset();
  fData = nullptr;
  fSize = fRoom = fPrepared = 0;
  fMapped = false;
}

}  // namespace qor
