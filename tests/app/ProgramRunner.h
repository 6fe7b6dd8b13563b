// Runs a program as a child process in a given folder, with standard output
// and standard error captured, for the tests that drive whole programs.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testutil {

struct RunResult {
  int ExitCode = -1;
  std::string Out, Err;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool OnPath(const std::string& aProgram) {
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + aProgram).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A port nobody listens on now; the server may still lose it to another
// process before it binds, which the start retries.
inline int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// True when the run must not skip a real-engine test: CI sets
// SORVANE_REQUIRE_ENGINES=1, so that a green CI run always ran them.
inline bool EnginesRequired() {
  const char* env = std::getenv("SORVANE_REQUIRE_ENGINES");
  return env && *env && std::string(env) != "0";
}

// aProgram is looked up in PATH when it has no "/". aEnv entries with an
// empty value are removed from the environment; the display variables are
// always removed. The child is spawned, not forked: a fork copies the page
// tables of all the memory the test has touched (hundreds of megabytes
// under the address sanitizer, which keeps freed memory in quarantine),
// and the tests that drive psql or isql run hundreds of programs.
inline RunResult RunProgram(const std::string& aProgram, const std::vector<std::string>& aArgs,
                            const std::string& aDir,
                            const std::vector<std::pair<std::string, std::string>>& aEnv = {}) {
  const std::string out = aDir + "/.stdout.txt", err = aDir + "/.stderr.txt";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
    for (const auto& change : aEnv) replaced |= change.first == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : aEnv)
    if (!value.empty()) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(aProgram.c_str())};
  for (const std::string& a : aArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addchdir_np(&actions, aDir.c_str());
  ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // The program is looked up on the test's own PATH, which no caller changes.
  const int spawned = ::posix_spawnp(&pid, aProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  RunResult r;
  if (spawned != 0) {
    r.ExitCode = 127;
    return r;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadFile(out);
  r.Err = ReadFile(err);
  return r;
}

}  // namespace testutil

// Skips a real-engine test whose engine is missing for the reason given, or
// fails it where EnginesRequired says so.
#define SORVANE_ENGINE_MISSING(reason)                \
  do {                                               \
    if (testutil::EnginesRequired()) FAIL() << reason; \
    GTEST_SKIP() << reason;                          \
  } while (0)

// The same when the engine's program is not on PATH.
#define SORVANE_REQUIRE_ENGINE_PROGRAM(program, package)                                           \
  do {                                                                                            \
    if (!testutil::OnPath(program))                                                               \
      SORVANE_ENGINE_MISSING(program " is not installed (Debian package " package ")");           \
  } while (0)
