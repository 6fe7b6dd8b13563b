// One run of the sorvane program on a script pair, as a user runs it: its
// wall and processor time and its peak resident memory.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qor::bench {

inline bool WriteTextFile(const std::string& aName, const std::string& aText) {
  std::ofstream f(aName, std::ios::binary);
  f << aText;
  return static_cast<bool>(f);
}

struct TProgramRun {
  bool Ok = false;
  double Wall = 0;  // seconds
  double Cpu = 0;   // seconds of user and system time, all threads
  long PeakKb = 0;  // peak resident set of the child
};

// A folder of its own that a benchmark writes its scripts and the program's
// results to, under /tmp, removed with all in it when the benchmark ends:
// a run of every dialect at 100 MB leaves a few hundred megabytes there.
// A folder the user named (-dir:) is kept instead, for a heap profiler.
class TRunDir {
 public:
  // aGiven when not empty, else a new folder aPrefix-XXXXXX under /tmp.
  TRunDir(const std::string& aGiven, const std::string& aPrefix) : fPath(aGiven) {
    if (!fPath.empty()) return;
    std::string tmpl = "/tmp/" + aPrefix + "-XXXXXX";
    if (::mkdtemp(tmpl.data())) fPath = fMade = tmpl;
  }
  ~TRunDir() {
    std::error_code ignored;
    if (!fMade.empty()) std::filesystem::remove_all(fMade, ignored);
  }
  TRunDir(const TRunDir&) = delete;
  TRunDir& operator=(const TRunDir&) = delete;
  // Empty when no folder could be made.
  const std::string& Path() const { return fPath; }

 private:
  std::string fPath;
  std::string fMade;
};

// Writes the settings that make the program read both scripts in the
// dialect of the type box's index aTypeIndex, under aDir/Sorvane.
inline bool WriteDialectSettings(const std::string& aDir, int aTypeIndex) {
  ::mkdir((aDir + "/Sorvane").c_str(), 0755);
  return WriteTextFile(aDir + "/Sorvane/Sorvane.ini", "[Database]\nDatabaseTypeM=" + std::to_string(aTypeIndex) +
                                                          "\nDatabaseTypeT=" + std::to_string(aTypeIndex) + "\n");
}

// The launcher each run goes through (peak_run, built beside the
// benchmarks): the run's peak is then its own, not that of the benchmark it
// was forked from.
inline std::string PeakRunPath() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "peak_run";
  std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "peak_run";
}

// Runs the program on aDir's master.sql and target.sql, writing result.sql,
// its log thrown away, with aDir as its settings folder (XDG_CONFIG_HOME) so
// that no user's settings change the run.
inline TProgramRun RunProgram(const std::string& aProgram, const std::string& aDir) {
  using Clock = std::chrono::steady_clock;
  TProgramRun run;
  const std::string master = aDir + "/master.sql", target = aDir + "/target.sql", result = aDir + "/result.sql";
  static const std::string launcher = PeakRunPath();
  int report[2];
  if (::pipe(report) != 0) return run;
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return run;
  }
  if (pid == 0) {
    if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    ::close(report[0]);
    if (report[1] != 3) {
      ::dup2(report[1], 3);
      ::close(report[1]);
    }
    ::setenv("XDG_CONFIG_HOME", aDir.c_str(), 1);
    ::execl(launcher.c_str(), launcher.c_str(), aProgram.c_str(), master.c_str(), target.c_str(), result.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(report[1]);
  std::string line;
  char buf[256];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(report[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return run;
  run.Wall = std::chrono::duration<double>(Clock::now() - start).count();
  int code = -1;
  if (std::sscanf(line.c_str(), "%d %lf %ld", &code, &run.Cpu, &run.PeakKb) != 3) {
    std::fprintf(stderr, "no report from %s (is it built beside the benchmark?)\n", launcher.c_str());
    return run;
  }
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && code == 0;
  return run;
}

}  // namespace qor::bench
