// Temporary folders of the tests: one per test process, and inside it one per
// test, removed when it goes out of scope.
//
// ctest runs the cases of one test program at once, each in its own process,
// and other checkouts may run the same tests on the machine at the same time:
// a fixed folder name under /tmp lets one run read another's files.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testutil {

// A folder of this test process, removed when the process ends.
inline const std::filesystem::path& ProcessTempDir(const std::string& aPrefix) {
  struct TDir {
    std::filesystem::path Path;
    pid_t Owner = ::getpid();
    ~TDir() {
      // A forked child that ends through exit() runs this too: the folder is its parent's.
      if (::getpid() != Owner) return;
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

// A new, empty folder inside the process's folder of aPrefix, removed with
// everything in it at scope end: a fixture member gives each test its own,
// even when one process runs them all.
class TempDir {
 public:
  explicit TempDir(const std::string& aPrefix) {
    static std::atomic<unsigned> counter{0};
    fPath = ProcessTempDir(aPrefix) / std::to_string(++counter);
    std::filesystem::remove_all(fPath);
    std::filesystem::create_directories(fPath);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(fPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return fPath; }
  std::string Str() const { return fPath.string(); }

 private:
  std::filesystem::path fPath;
};

// The temporary folder (TMPDIR) set to aDir for the object's lifetime; as
// before after. Set it after the process's folders are made: they are made
// in the temporary folder.
class TempDirEnvAs {
 public:
  explicit TempDirEnvAs(const std::string& aDir) {
    if (const char* was = std::getenv("TMPDIR")) fWas = was;
    ::setenv("TMPDIR", aDir.c_str(), 1);
  }
  ~TempDirEnvAs() {
    if (fWas)
      ::setenv("TMPDIR", fWas->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TempDirEnvAs(const TempDirEnvAs&) = delete;
  TempDirEnvAs& operator=(const TempDirEnvAs&) = delete;

 private:
  std::optional<std::string> fWas;
};

}  // namespace testutil
