#include "model/runtime/qorStackRoom.h"

#include <cstdint>
#include <stdexcept>

#include <pthread.h>

namespace qor {

namespace {

struct TStackBounds {
  std::uintptr_t Bottom = 0;  // the lowest address; 0 when not found
  std::size_t Size = 0;
};

// The calling thread's stack, found once for each thread.
const TStackBounds& ThreadStack() {
  thread_local const TStackBounds bounds = [] {
    TStackBounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
    void* base = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
      b.Bottom = reinterpret_cast<std::uintptr_t>(base);
      b.Size = size;
    }
    pthread_attr_destroy(&attr);
    return b;
  }();
  return bounds;
}

// What a walk step keeps free below it, for its error and the unwinding.
constexpr std::size_t kWalkReserve = 256 * 1024;

}  // namespace

bool StackNearlyUsed(std::size_t aReserve) {
  const TStackBounds& stack = ThreadStack();
  if (stack.Bottom == 0) return false;
  const std::size_t reserve = stack.Size < 2 * aReserve ? stack.Size / 2 : aReserve;
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < stack.Bottom + reserve;
}

void DependWalkStep(const std::string& aObjName) {
  if (StackNearlyUsed(kWalkReserve)) [[unlikely]]
    throw std::runtime_error("Dependencies nested too deeply at " + aObjName);
}

}  // namespace qor
