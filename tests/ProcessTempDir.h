// A temporary folder of this test process, removed when the process ends.
//
// ctest runs the cases of one test program at once, each in its own process,
// and other checkouts may run the same tests on the machine at the same time:
// a fixed folder name under /tmp lets one run read another's files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testutil {

inline const std::filesystem::path& ProcessTempDir(const std::string& aPrefix) {
  struct TDir {
    std::filesystem::path Path;
    ~TDir() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static std::map<std::string, TDir> dirs;
  auto [it, added] = dirs.try_emplace(aPrefix);
  if (added) {
    it->second.Path = std::filesystem::temp_directory_path() / (aPrefix + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(it->second.Path);
  }
  return it->second.Path;
}

}  // namespace testutil
