// Runs a program as a child process in a given folder, with standard output
// and standard error captured, for the tests that drive whole programs.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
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
// always removed.
inline RunResult RunProgram(const std::string& aProgram, const std::vector<std::string>& aArgs,
                            const std::string& aDir,
                            const std::vector<std::pair<std::string, std::string>>& aEnv = {}) {
  const std::string out = aDir + "/.stdout.txt", err = aDir + "/.stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(aDir.c_str()) != 0) ::_exit(127);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    for (const auto& [name, value] : aEnv) {
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) ::_exit(127);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(aProgram.c_str())};
    for (const std::string& a : aArgs) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(aProgram.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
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
