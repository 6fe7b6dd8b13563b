#include "vxHugeHeap.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace qor {

namespace {

constexpr const char* kTunablesVar = "GLIBC_TUNABLES";
// Set only in the restarted program: "0" when GLIBC_TUNABLES was unset, else
// "1" followed by its value.
constexpr const char* kBeforeVar = "SORVANE_GLIBC_TUNABLES_BEFORE";
constexpr const char* kHugeHeapTunable = "glibc.malloc.hugetlb";

bool HugePagesOnAdvice() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

// Valgrind runs the program natively after an exec unless told to follow it.
bool UnderTool() {
  const char* preload = ::getenv("LD_PRELOAD");
  return preload && std::strstr(preload, "vgpreload");
}

// GLIBC_TUNABLES as the marker says it was; the marker goes.
void PutTunablesBack(const std::string& aMarker) {
  if (const std::optional<std::string> before = TunablesBefore(aMarker))
    ::setenv(kTunablesVar, before->c_str(), 1);
  else
    ::unsetenv(kTunablesVar);
  ::unsetenv(kBeforeVar);
}

}  // namespace

THeapRestart PlanHeapRestart(const char* aTunables, bool aHugePagesOnAdvice, bool aUnderTool) {
  THeapRestart plan;
  const std::string tunables = aTunables ? aTunables : "";
  if (!aHugePagesOnAdvice || aUnderTool || tunables.find(kHugeHeapTunable) != std::string::npos) return plan;
  plan.Restart = true;
  plan.Tunables = (tunables.empty() ? "" : tunables + ":") + kHugeHeapTunable + "=1";
  plan.Before = aTunables ? "1" + tunables : "0";
  return plan;
}

std::optional<std::string> TunablesBefore(const std::string& aMarker) {
  if (aMarker.empty() || aMarker[0] != '1') return std::nullopt;
  return aMarker.substr(1);
}

void StartWithHugeHeap(char** argv) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  if (const char* marker = ::getenv(kBeforeVar)) {
    PutTunablesBack(marker);
    return;
  }
  const THeapRestart plan = PlanHeapRestart(::getenv(kTunablesVar), HugePagesOnAdvice(), UnderTool());
  if (!plan.Restart) return;
  ::setenv(kTunablesVar, plan.Tunables.c_str(), 1);
  ::setenv(kBeforeVar, plan.Before.c_str(), 1);
  ::execv("/proc/self/exe", argv);
  // Not restarted: the program goes on as it is, its environment as it was.
  PutTunablesBack(plan.Before);
#else
  // The address sanitizer's allocator has no use for the tunable.
  (void)argv;
#endif
}

}  // namespace qor
