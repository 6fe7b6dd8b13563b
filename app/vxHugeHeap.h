// Batch mode's heap in huge pages. A large comparison spends much of its time
// faulting in fresh memory a page at a time (on a virtual machine each first
// touch of a small page costs microseconds). Where the kernel gives huge pages
// only to memory advised so, the C library advises its heap only when its
// "glibc.malloc.hugetlb" tunable is set at start, from the environment: so the
// program starts itself again once, at once, with the tunable set, and then
// puts the environment back as it was for whatever it starts in turn.
#pragma once

#include <optional>
#include <string>

namespace qor {

// What to do at start, decided from the environment as found.
struct THeapRestart {
  bool Restart = false;
  std::string Tunables;  // GLIBC_TUNABLES for the restarted program
  std::string Before;    // the marker telling it what GLIBC_TUNABLES was
};

// aTunables: GLIBC_TUNABLES (null when unset). No restart where the tunable is
// given already (a user's own choice, e.g. "glibc.malloc.hugetlb=0", is kept),
// where the kernel gives huge pages without advice or never
// (aHugePagesOnAdvice false), or under a tool that would lose the program
// across the restart (aUnderTool).
THeapRestart PlanHeapRestart(const char* aTunables, bool aHugePagesOnAdvice, bool aUnderTool);

// What GLIBC_TUNABLES was before the restart, from the marker's value:
// nullopt for unset.
std::optional<std::string> TunablesBefore(const std::string& aMarker);

// Restarts the program as planned (returning only where there is nothing to
// do or the restart failed), or, in the restarted program, puts
// GLIBC_TUNABLES back.
void StartWithHugeHeap(char** argv);

}  // namespace qor
