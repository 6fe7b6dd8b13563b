// Runs a program and reports its processor time and peak resident memory
// on descriptor 3: "EXIT CPU-SECONDS PEAK-KB". A benchmark starts its runs
// through this small program: a child forked from the benchmark itself
// would count the benchmark's own pages (shared with it until the exec) in
// its peak, which a run on a small input then reports as its own.
//
//   peak_run PROGRAM [ARGUMENT...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const pid_t pid = ::fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    ::close(3);
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return 2;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (std::FILE* report = ::fdopen(3, "w")) {
    std::fprintf(report, "%d %.6f %ld\n", code, cpu, usage.ru_maxrss);
    std::fclose(report);
  }
  return 0;
}
