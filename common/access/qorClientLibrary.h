// A database client library loaded when a connection first needs it, not
// when the program starts: a comparison of scripts never maps the client
// libraries (with the dozens of libraries under them they cost a run more
// time at its start than reading a small script), and the program runs
// where one of them is not installed.
//
// A connection kind lists the functions it calls in a table of pointers
// named as the functions, filled at the first use:
//
//   #define LIBFOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct TLibFoo {
//     LIBFOO_FUNCTIONS(SORVANE_CLIENT_POINTER)
//     void Resolve(TClientLibrary& aLib) { LIBFOO_FUNCTIONS(SORVANE_CLIENT_RESOLVE) }
//   };
//   const TLibFoo& Foo() { return ClientTable<TLibFoo>("Foo client library", {"libfoo.so.1", "libfoo.so"}); }
//
// and calls Foo().foo_open(...). A library or function that cannot be had
// raises EDatabaseError naming it, at the first call, inside the
// connection's own error handling; the next call tries again.
#pragma once

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace qor {

class TClientLibrary {
 public:
  // aWhat names the library in messages; aFiles are tried in their order.
  TClientLibrary(std::string aWhat, std::initializer_list<const char*> aFiles);
  // Never unloaded: client libraries keep threads and exit handlers.
  ~TClientLibrary() = default;
  TClientLibrary(const TClientLibrary&) = delete;
  TClientLibrary& operator=(const TClientLibrary&) = delete;

  // The address of function aName, the library loaded first if it is not.
  void* Function(const char* aName);

 private:
  void* Handle();

  std::string fWhat;
  std::vector<std::string> fFiles;
  std::mutex fMutex;
  void* fHandle = nullptr;
};

// The table of TTable's library, filled once: aWhat and aFiles as for
// TClientLibrary (the first call's count).
template <class TTable>
const TTable& ClientTable(const char* aWhat, std::initializer_list<const char*> aFiles) {
  static const TTable table = [&] {
    static TClientLibrary library(aWhat, aFiles);
    TTable t{};
    t.Resolve(library);
    return t;
  }();
  return table;
}

// A library that runs threads of its own (the Firebird client's) must stop
// them before the process ends: threads still running while the process's
// static objects and the libraries' own exit handlers go away (and while a
// leak checker stops every thread to look) may crash it. A kind registers
// what stops its library when it first loads it; ShutdownClientLibraries
// runs those, once, after the last connection is closed.
void AtClientLibrariesShutdown(std::function<void()> aStop);
void ShutdownClientLibraries();

}  // namespace qor

#define SORVANE_CLIENT_POINTER(f) decltype(&::f) f = nullptr;
#define SORVANE_CLIENT_RESOLVE(f) f = reinterpret_cast<decltype(&::f)>(aLib.Function(#f));
