#include "access/qorClientLibrary.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

#include "access/qorDBQuery.h"

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build, for every program that loads a client library.
// The address sanitizer records the thread-local blocks of the libraries
// loaded at run time (the Firebird client's and its plugins') by a guess
// at the C library's layout, which now and then takes a block's first
// bytes for its bounds: the leak checker, reading those at exit, crashed
// (one run in tens). Left unrecorded, the blocks are no longer roots of the
// leak check, and what the Firebird client keeps through them for the
// process (its character-set converters, its SRP numbers) would be called
// leaked: leaks whose allocation passes through that library are not
// reported. Our own frames are never matched.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libfbclient.so\nleak:libtommath.so\n"; }
#endif

namespace qor {

TClientLibrary::TClientLibrary(std::string aWhat, std::initializer_list<const char*> aFiles)
    : fWhat(std::move(aWhat)), fFiles(aFiles.begin(), aFiles.end()) {}

void* TClientLibrary::Handle() {
  std::lock_guard<std::mutex> lock(fMutex);
  if (fHandle) return fHandle;
  std::string why;
  for (const std::string& file : fFiles) {
    // Its functions stay its own (RTLD_LOCAL): they are reached through
    // the table of the kind that loaded it.
    fHandle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fHandle) return fHandle;
    if (why.empty())
      if (const char* error = ::dlerror()) why = error;
  }
  throw EDatabaseError("The " + fWhat + " cannot be loaded: " + (why.empty() ? fFiles.front() : why));
}

void* TClientLibrary::Function(const char* aName) {
  void* handle = Handle();
  ::dlerror();
  void* address = ::dlsym(handle, aName);
  if (!address) throw EDatabaseError("The " + fWhat + " has no function " + aName);
  return address;
}

namespace {

struct TShutdowns {
  std::mutex Mutex;
  std::vector<std::function<void()>> Stops;
};

TShutdowns& Shutdowns() {
  static TShutdowns shutdowns;
  return shutdowns;
}

}  // namespace

void AtClientLibrariesShutdown(std::function<void()> aStop) {
  TShutdowns& s = Shutdowns();
  std::lock_guard<std::mutex> lock(s.Mutex);
  s.Stops.push_back(std::move(aStop));
}

void ShutdownClientLibraries() {
  std::vector<std::function<void()>> stops;
  {
    TShutdowns& s = Shutdowns();
    std::lock_guard<std::mutex> lock(s.Mutex);
    stops.swap(s.Stops);
  }
  for (const std::function<void()>& stop : stops) stop();
}

}  // namespace qor
