// One run of the sorvane program on a script pair, as a user runs it: its
// wall and processor time and its peak resident memory.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Writes the settings that make the program read both scripts in the
// dialect of the type box's index aTypeIndex, under aDir/Sorvane.
inline bool WriteDialectSettings(const std::string& aDir, int aTypeIndex) {
  ::mkdir((aDir + "/Sorvane").c_str(), 0755);
  return WriteTextFile(aDir + "/Sorvane/Sorvane.ini", "[Database]\nDatabaseTypeM=" + std::to_string(aTypeIndex) +
                                                          "\nDatabaseTypeT=" + std::to_string(aTypeIndex) + "\n");
}

// Runs the program on aDir's master.sql and target.sql, writing result.sql,
// its log thrown away, with aDir as its settings folder (XDG_CONFIG_HOME) so
// that no user's settings change the run.
inline TProgramRun RunProgram(const std::string& aProgram, const std::string& aDir) {
  using Clock = std::chrono::steady_clock;
  TProgramRun run;
  const std::string master = aDir + "/master.sql", target = aDir + "/target.sql", result = aDir + "/result.sql";
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    ::setenv("XDG_CONFIG_HOME", aDir.c_str(), 1);
    ::execl(aProgram.c_str(), aProgram.c_str(), master.c_str(), target.c_str(), result.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.Wall = std::chrono::duration<double>(Clock::now() - start).count();
  run.Cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.PeakKb = usage.ru_maxrss;
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace qor::bench
