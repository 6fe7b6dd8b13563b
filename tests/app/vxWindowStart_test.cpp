#include "vxWindowStart.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "BuildPaths.h"

namespace {

// Sets or removes an environment variable for the span of a test.
class TEnvScope {
 public:
  TEnvScope(const char* aName, const char* aValue) : fName(aName) {
    if (const char* old = std::getenv(aName)) fOld = old;
    if (aValue)
      ::setenv(aName, aValue, 1);
    else
      ::unsetenv(aName);
  }
  ~TEnvScope() {
    if (fOld)
      ::setenv(fName, fOld->c_str(), 1);
    else
      ::unsetenv(fName);
  }
  TEnvScope(const TEnvScope&) = delete;
  TEnvScope& operator=(const TEnvScope&) = delete;

 private:
  const char* fName;
  std::optional<std::string> fOld;
};

TEST(WindowStart, ADisplayOrAQtPlatformIsNeeded) {
  struct TCase {
    const char* Display;
    const char* Wayland;
    const char* Platform;
    bool Available;
  };
  const TCase cases[] = {
      {nullptr, nullptr, nullptr, false}, {"", "", "", false},         {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true}, {nullptr, nullptr, "offscreen", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Display ? c.Display : "-") + "/" + (c.Wayland ? c.Wayland : "-") + "/" +
                 (c.Platform ? c.Platform : "-"));
    TEnvScope display("DISPLAY", c.Display), wayland("WAYLAND_DISPLAY", c.Wayland),
        platform("QT_QPA_PLATFORM", c.Platform);
    EXPECT_EQ(qor::WindowDisplayAvailable(), c.Available);
  }
}

#ifdef SORVANE_WITH_WINDOW_MODULE
// This test program is linked as the real one is: the module must find
// every engine symbol it uses in it, and its entry by name.
TEST(WindowStart, TheModuleLoadsIntoTheProgramAndHasItsEntry) {
  void* module = ::dlopen((testutil::BuildDir() / "sorvane-window.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(module, "SorvaneRunWindow"), nullptr);
}
#endif

}  // namespace
