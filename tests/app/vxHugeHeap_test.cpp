// Batch mode's restart with its heap in huge pages: when it restarts, what
// the restarted program is given, and how the environment is put back.
#include "vxHugeHeap.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(HugeHeap, RestartPlan) {
  struct TCase {
    const char* Tunables;
    bool OnAdvice, UnderTool;
    bool Restart;
    const char* Given;
  } const cases[] = {
      {nullptr, true, false, true, "glibc.malloc.hugetlb=1"},
      {"", true, false, true, "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", true, false, true, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      // The user's own choice stands, and a restarted program never restarts.
      {"glibc.malloc.hugetlb=0", true, false, false, ""},
      {"glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1", true, false, false, ""},
      // Huge pages for all memory or for none, or a tool that would lose the program.
      {nullptr, false, false, false, ""},
      {nullptr, true, true, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tunables ? c.Tunables : "(unset)");
    const THeapRestart plan = PlanHeapRestart(c.Tunables, c.OnAdvice, c.UnderTool);
    EXPECT_EQ(plan.Restart, c.Restart);
    EXPECT_EQ(plan.Tunables, c.Given);
    // The restarted program gets back exactly what was there: unset, empty or a value.
    if (plan.Restart) {
      const auto before = TunablesBefore(plan.Before);
      ASSERT_EQ(before.has_value(), c.Tunables != nullptr);
      if (before) {
        EXPECT_EQ(*before, c.Tunables);
      }
    }
  }
}

}  // namespace
}  // namespace qor
