// The log file: one open-append-close per line under the file's lock.
#include "qorLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace qor {

std::tm LocalNow(int& aMilliseconds) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  aMilliseconds =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::string LogLinePrefix(bool aDate, bool aTime, const std::tm& aNow, int aMilliseconds) {
  char buf[40];
  std::string prefix;
  if (aDate) {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d ", aNow.tm_mday, aNow.tm_mon + 1, aNow.tm_year + 1900);
    prefix += buf;
  }
  if (aTime) {
    if (aDate)
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d ", aNow.tm_hour, aNow.tm_min, aNow.tm_sec);
    else
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d ", aNow.tm_hour, aNow.tm_min, aNow.tm_sec,
                    aMilliseconds % 1000);
    prefix += buf;
  }
  return prefix;
}

const char* LogLevelMark(TLogLevelShowType aShow, TLogLevelType aLevel) {
  static const char* const kMarks[4][4] = {
      {"", "", "", ""},
      {"(I)", "(W)", "(E)", "(D)"},
      {"(Info)", "(Warn)", "(Err.)", "(Dbg.)"},
      // all 13 characters wide, so that the texts line up
      {"(Information)", "(Warning)    ", "(Error)      ", "(Debug)      "},
  };
  return kMarks[static_cast<int>(aShow)][static_cast<int>(aLevel)];
}

std::string TLogFile::Prefix(const std::tm& aTime, int aMilliseconds, TLogLevelType aLevel) const {
  std::string prefix;
  char buf[32];
  if (LogOptions.Contains(TLogFileOptions::lfDate)) {
    std::snprintf(buf, sizeof buf, "%2.2d.%2.2d.%4.4d", aTime.tm_mday, aTime.tm_mon + 1, aTime.tm_year + 1900);
    prefix += buf;
  }
  if (LogOptions.Contains(TLogFileOptions::lfTime)) {
    std::snprintf(buf, sizeof buf, "%s%2.2d:%2.2d:%2.2d", prefix.empty() ? "" : " ", aTime.tm_hour, aTime.tm_min,
                  aTime.tm_sec);
    prefix += buf;
  }
  if (LogOptions.Contains(TLogFileOptions::lfMillisecond)) {
    std::snprintf(buf, sizeof buf, ".%3.3d", aMilliseconds % 1000);
    prefix += buf;
  }
  prefix += LogLevelMark(LogLevelShow, aLevel);
  if (!prefix.empty()) prefix += "  ";
  return prefix;
}

void TLogFile::Add(const std::string& S, TLogLevelType aLevel) {
  if (!LogLevel.Contains(aLevel) || FileName.empty()) return;
  std::lock_guard lock(fSection);
  // A new log is owner-only: its lines name servers, users and the
  // statements run. One that exists keeps its permissions.
  const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::FILE* f = ::fdopen(fd, "ab");
  if (!f) {
    ::close(fd);
    return;
  }
  int ms = 0;
  const std::tm local = LocalNow(ms);
  const std::string prefix = Prefix(local, ms, aLevel);
  const std::string line = prefix + S + "\r\n";
  (void)std::fwrite(line.data(), 1, line.size(), f);
  (void)std::fclose(f);
}

}  // namespace qor
