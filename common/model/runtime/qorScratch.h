// Large scratch arrays of the passes that pair and compare the models: the
// findings per column or per entry, the pairs of tables, the marks. While a
// TScratchScope is open, a freed block is kept and handed to the next array
// that fits in it, rather than faulted in again (see docs/performance.md,
// "Scratch arrays").
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qor {

// Blocks of at least this size are kept: smaller ones come from the heap's
// own memory, which is in use already (the size from which the C library
// gives a block a mapping of its own in batch mode).
inline constexpr std::size_t kScratchBlockBytes = 128 * 1024;

// A block of at least aBytes: a kept one where one fits, else a new one,
// the kept ones freed first.
void* TakeScratch(std::size_t aBytes);
// Gives back a block TakeScratch made for aBytes: kept while a scope is
// open (up to a few), else freed.
void GiveScratch(void* aBlock, std::size_t aBytes) noexcept;

// Keeps the scratch blocks freed while it is open; the outermost scope
// frees what is kept when it closes. Scopes nest, on one thread.
class TScratchScope {
 public:
  TScratchScope();
  ~TScratchScope();
  TScratchScope(const TScratchScope&) = delete;
  TScratchScope& operator=(const TScratchScope&) = delete;
  // Frees the blocks kept so far (where the passes are done with them but
  // the scope goes on).
  static void FreeKept() noexcept;
  // How many blocks are kept, and their bytes.
  static std::size_t KeptBlocks();
  static std::size_t KeptBytes();
};

template <class T>
struct TScratchAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "scratch blocks have the default alignment");
  using value_type = T;
  TScratchAllocator() = default;
  template <class U>
  TScratchAllocator(const TScratchAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TakeScratch(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { GiveScratch(p, n * sizeof(T)); }
  friend bool operator==(const TScratchAllocator&, const TScratchAllocator&) { return true; }
};

template <class T>
using TScratchVector = std::vector<T, TScratchAllocator<T>>;

// An array of elements in a scratch block that its user makes in place
// (Make), each where it is first written: the threads that fill parts of a
// large array then fault its fresh pages in side by side, rather than the
// thread that made the array alone, as a vector's zeroing would. Only the
// elements made may be read.
template <class T>
class TScratchArray {
  static_assert(std::is_trivially_destructible_v<T>, "a scratch array's elements are never destroyed");

 public:
  TScratchArray() = default;
  explicit TScratchArray(std::size_t aCount)
      : fData(aCount ? static_cast<T*>(TakeScratch(aCount * sizeof(T))) : nullptr), fSize(aCount) {}
  TScratchArray(TScratchArray&& aOther) noexcept
      : fData(std::exchange(aOther.fData, nullptr)), fSize(std::exchange(aOther.fSize, 0)) {}
  TScratchArray& operator=(TScratchArray&& aOther) noexcept {
    std::swap(fData, aOther.fData);
    std::swap(fSize, aOther.fSize);
    return *this;
  }
  ~TScratchArray() {
    if (fData) GiveScratch(fData, fSize * sizeof(T));
  }

  // Makes the element at aIndex, value-initialized.
  T& Make(std::size_t aIndex) { return *::new (static_cast<void*>(fData + aIndex)) T(); }

  T* data() { return fData; }
  const T* data() const { return fData; }
  std::size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  T& operator[](std::size_t i) { return fData[i]; }
  const T& operator[](std::size_t i) const { return fData[i]; }
  T* begin() { return fData; }
  T* end() { return fData + fSize; }
  const T* begin() const { return fData; }
  const T* end() const { return fData + fSize; }

 private:
  T* fData = nullptr;
  std::size_t fSize = 0;
};

}  // namespace qor
