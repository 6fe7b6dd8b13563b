// The storage of the model's objects (metadata objects and dependency links).
// A large schema makes hundreds of thousands of them and keeps them to the
// end of a comparison; the general heap spends much of a large run faulting
// in its memory one small page at a time. The arena takes that memory in big
// blocks that the kernel may back with huge pages, and keeps freed objects
// on a free list per size for the next object of that size. The objects'
// classes route their operator new and delete here, so no caller sees it.
#pragma once

#include <cstddef>

namespace qor {

class TObjArena {
 public:
  // Storage for one object of aSize bytes (aligned like operator new);
  // throws std::bad_alloc when the system has no memory left.
  static void* Allocate(std::size_t aSize);
  // Gives back what Allocate returned for the same size. When the last
  // object is given back, the blocks go back to the system.
  static void Release(void* aPtr, std::size_t aSize) noexcept;
  // Objects of the arena that are alive, and bytes of the blocks it holds
  // (for tests and the benchmark).
  static std::size_t LiveObjects();
  static std::size_t ReservedBytes();
};

// Anonymous memory of aBytes (a multiple of the page size) that starts on a huge page and is advised to be
// backed by huge pages: one fault maps a huge page where the kernel allows
// it, in place of one fault per small page (each of which costs several
// microseconds on a virtual machine). Throws std::bad_alloc when the system
// has no memory left. UnmapHugePages takes the same size back.
char* MapHugePages(std::size_t aBytes);
void UnmapHugePages(char* aStart, std::size_t aBytes) noexcept;

// How far the C library's heaps grow at a time (M_TOP_PAD), which is also
// what a heap keeps at its top when memory there is freed: 16 MB while the
// readers build the models, whose heaps then take fresh pages in huge-page
// steps, and 1 MB once both sides are read, so that what the comparison
// frees at the top of a heap goes back instead of staying in its peak.
void SetHeapGrowthForReading() noexcept;
void SetHeapGrowthForComparing() noexcept;

// Advises the calling thread's own C library heap to be backed by huge pages,
// for a thread that builds a large model: its heap's fresh pages then cost
// one fault per huge page. The heap that threads share with the program's
// first thread is left as it is, as are heaps the C library already gives
// huge pages (its hugetlb tunable), and no heap is advised under the address
// sanitizer, whose heap is its own.
void AdviseThreadHeapHugePages() noexcept;

}  // namespace qor
