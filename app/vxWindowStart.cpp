/*
 * Decides whether a window can open, loads the module that holds it and hands over the program's
 * arguments. StartWindow checks the environment, then the module, then its entry; a failure at one
 * of these steps ends in Refuse, so the caller gets either the entry's own result or ceRefused.
 */
#include "vxWindowStart.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "vxCmdLineRun.h"

namespace qor {

namespace {

constexpr const char* kModuleName = "sorvane-window.so";
constexpr const char* kEntryName = "SorvaneRunWindow";

int Refuse(const std::string& aWhy) {
  for (const std::string& line : UsageLines()) std::cout << line << '\n';
  std::cout.flush();
  std::cerr << aWhy << '\n';
  return ceRefused;
}

}  // namespace

// A variable set to an empty string counts as unset. Only the environment is read, no display is
// contacted.
bool WindowDisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::string WindowModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // The bare name holds no slash, so dlopen then looks along the library search path instead of
  // beside the program.
  if (error) return kModuleName;
  return (program.parent_path() / kModuleName).string();
}

int StartWindow(int argc, char** argv) {
  if (!WindowDisplayAvailable())
    return Refuse("No display for the window: set DISPLAY, or give the scripts on the command line.");
  const std::string path = WindowModulePath();
  // Loaded for good: the window runs until the process ends.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    return Refuse("The window cannot start: " + std::string(why ? why : path) +
                  ". Give the scripts on the command line to compare them without it.");
  }
  using TEntry = int (*)(int, char**);
  auto entry = reinterpret_cast<TEntry>(::dlsym(module, kEntryName));
  if (!entry) return Refuse("The window cannot start: " + path + " has no entry " + kEntryName + ".");
  return entry(argc, argv);
}

}  // namespace qor
