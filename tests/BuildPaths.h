// Files the build makes beside the test programs.
//
// A test program's own code is compiled alike in every configuration, so that
// the compiler cache serves the second configuration's build the objects of
// the first: nothing that differs between build folders is compiled into it.
// What it needs of its build folder it finds from where it runs: the test
// programs live in <build>/tests/.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

extern "C" [[gnu::weak]] int __asan_address_is_poisoned(void const volatile* aAddress);

namespace testutil {

// The build folder the running test program belongs to.
inline const std::filesystem::path& BuildDir() {
  static const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  return dir;
}

// The sorvane program of the same build.
inline const std::string& SorvaneBin() {
  static const std::string program = (BuildDir() / "sorvane").string();
  return program;
}

// Whether the program runs with the address sanitizer's runtime: the engine
// under test is instrumented then, although the test's own code is not.
inline bool UnderAddressSanitizer() { return &__asan_address_is_poisoned != nullptr; }

}  // namespace testutil
