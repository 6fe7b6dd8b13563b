// A log file that appends one time-stamped line per call, with a mark of the
// line's level; each line opens, writes and closes the file under a lock, so
// several threads may log into one file and no handle stays open.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "model/base/qorUtils.h"

namespace qor {

enum class TLogFileOptions : std::uint8_t { lfDate, lfTime, lfMillisecond };
using TLogFileOptionSet = EnumSet<TLogFileOptions, 3>;

enum class TLogLevelType : std::uint8_t { llInformation, llWarning, llError, llDebug };
using TLogLevelSet = EnumSet<TLogLevelType, 4>;

enum class TLogLevelShowType : std::uint8_t { lloNone, lloLetter, lloShort, lloNormal };

// The local time now, with its milliseconds.
std::tm LocalNow(int& aMilliseconds);

// The stamp the log writer puts before every log line: "dd/mm/yyyy " with
// aDate, "hh:mm:ss " with aTime, the time with milliseconds
// ("hh:mm:ss.zzz ") when the date is off; empty with neither.
std::string LogLinePrefix(bool aDate, bool aTime, const std::tm& aNow, int aMilliseconds);

// The mark written after the time stamp: "(I)", "(Info)", "(Information)" ...
const char* LogLevelMark(TLogLevelShowType aShow, TLogLevelType aLevel);

class TLogFile {
 public:
  // Empty: nothing is written.
  std::string FileName;
  TLogFileOptionSet LogOptions{TLogFileOptions::lfDate, TLogFileOptions::lfTime};
  TLogLevelSet LogLevel{TLogLevelType::llInformation, TLogLevelType::llWarning, TLogLevelType::llError};
  TLogLevelShowType LogLevelShow = TLogLevelShowType::lloLetter;

  // Appends S as one line (CR LF) when its level is logged and a file is
  // named. A file that cannot be opened loses the line; write errors are
  // ignored, so logging never stops the work it reports.
  void Add(const std::string& S, TLogLevelType aLevel = TLogLevelType::llInformation);

  // The prefix of a line stamped at aTime (local time) with aMilliseconds.
  std::string Prefix(const std::tm& aTime, int aMilliseconds, TLogLevelType aLevel) const;

  std::mutex& CriticalSection() { return fSection; }

 private:
  std::mutex fSection;
};

}  // namespace qor
