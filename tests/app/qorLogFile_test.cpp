// The log file: the line prefix of every option set, the level marks and
// filter, appending, and a file that cannot be opened.
#include "qorLogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "ProcessTempDir.h"

namespace qor {
namespace {

// A fixed time, 3 February 2026 09:05:07, so that the expected prefixes can be written out. tm_mon
// counts from 0 and tm_year from 1900, hence 1 and 126.
std::tm Moment() {
  std::tm t{};
  t.tm_mday = 3;
  t.tm_mon = 1;  // February
  t.tm_year = 126;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

TEST(LogFile, PrefixFollowsOptionsAndMark) {
  using O = TLogFileOptions;
  using S = TLogLevelShowType;
  struct Case {
    TLogFileOptionSet Options;
    S Show;
    TLogLevelType Level;
    const char* Expected;
  };
  const Case cases[] = {
      {{O::lfDate, O::lfTime}, S::lloLetter, TLogLevelType::llInformation, "03.02.2026 09:05:07(I)  "},
      {{O::lfDate, O::lfTime, O::lfMillisecond}, S::lloShort, TLogLevelType::llWarning, "03.02.2026 09:05:07.045(Warn)  "},
      {{O::lfTime}, S::lloNormal, TLogLevelType::llError, "09:05:07(Error)        "},
      // milliseconds without the time follow the date directly
      {{O::lfDate, O::lfMillisecond}, S::lloNone, TLogLevelType::llInformation, "03.02.2026.045  "},
      {{}, S::lloLetter, TLogLevelType::llDebug, "(D)  "},
      // no stamp and no mark: the text alone, without blanks
      {{}, S::lloNone, TLogLevelType::llInformation, ""},
  };
  for (const Case& c : cases) {
    // A fresh log for each case, so that no option carries over. Prefix is called directly with 45
    // milliseconds, which must come out padded to three digits as ".045"; no file is involved.
    TLogFile f;
    f.LogOptions = c.Options;
    f.LogLevelShow = c.Show;
    EXPECT_EQ(f.Prefix(Moment(), 45, c.Level), c.Expected);
  }
  // The full-word marks are padded to one width so that the texts line up: "(Error)" has 7
  // characters and gets 6 blanks to make 13. The two blanks before the text come on top, which
  // gives the 8 in the table above.
  for (TLogLevelType l : {TLogLevelType::llInformation, TLogLevelType::llWarning, TLogLevelType::llError,
                          TLogLevelType::llDebug})
    EXPECT_EQ(std::string(LogLevelMark(TLogLevelShowType::lloNormal, l)).size(), 13u);
}

class LogFileOnDisk : public ::testing::Test {
 protected:
  // Binary mode keeps the "\r\n" line ends as they are on disk. A file that cannot be opened reads
  // as an empty string.
  std::string Read(const std::string& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Must stay above dir, whose initializer calls tmp.Str(): members are initialized in the order
  // they are declared.
  testutil::TempDir tmp{"sorvane-logfile"};
  const std::string dir = tmp.Str();
};

TEST_F(LogFileOnDisk, AppendsLevelledLinesAndSkipsFilteredOnes) {
  TLogFile f;
  f.Add("nowhere");  // no file name: nothing happens
  f.FileName = dir + "/cmp.log";
  f.LogOptions = {};
  f.LogLevelShow = TLogLevelShowType::lloNone;
  f.Add("first");
  f.Add("debug", TLogLevelType::llDebug);  // not in the default levels
  f.LogLevelShow = TLogLevelShowType::lloLetter;
  f.Add("second", TLogLevelType::llError);
  // Read while f still exists, so each Add must have brought its line to the file by the time it
  // returns.
  EXPECT_EQ(Read(f.FileName), "first\r\n(E)  second\r\n");

  // With the window's settings: date, time, mark, two blanks, text.
  TLogFile stamped;
  stamped.FileName = dir + "/stamped.log";
  stamped.Add("text");
  const std::string line = Read(stamped.FileName);
  // The clock is the real one, so only the length is compared: 19 for the stamp, 3 for the mark, 2
  // blanks, 4 for the text and 2 for the line end, 30 in all. The ASSERT also keeps substr(19)
  // from throwing on a shorter line.
  ASSERT_EQ(line.size(), std::string("dd.mm.yyyy hh:mm:ss(I)  text\r\n").size()) << line;
  EXPECT_EQ(line.substr(19), "(I)  text\r\n");
}

TEST_F(LogFileOnDisk, LinesFromManyThreadsStayWholeAndAFileThatCannotOpenLosesTheLine) {
  TLogFile f;
  f.FileName = dir + "/threads.log";
  f.LogOptions = {};
  f.LogLevelShow = TLogLevelShowType::lloNone;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) f.Add(std::string(50, 'a'));
    });
  for (auto& t : threads) t.join();
  const std::string text = Read(f.FileName);
  // 4 threads of 200 lines, each 50 letters and "\r\n". The size alone would not show two lines
  // mixed together, so the loop below compares each one.
  EXPECT_EQ(text.size(), 800u * 52u);
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) ASSERT_EQ(l, std::string(50, 'a') + "\r");

  TLogFile bad;
  bad.FileName = dir + "/missing-folder/x.log";
  bad.Add("lost");  // no exception, no file
  EXPECT_FALSE(std::filesystem::exists(bad.FileName));
}

TEST_F(LogFileOnDisk, EightThreadsOfAThousandLinesLeaveEightThousandIntactLines) {
  TLogFile f;
  f.FileName = dir + "/eight.log";
  f.LogOptions = {TLogFileOptions::lfDate, TLogFileOptions::lfTime, TLogFileOptions::lfMillisecond};
  constexpr int kThreads = 8, kLines = 1000;
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop changes it while the threads run; the
  // log is shared by reference.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&f, t] {
      for (int i = 0; i < kLines; ++i)
        f.Add("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(40, 'x'));
    });
  for (auto& t : threads) t.join();
  // Every line whole, stamped, and each thread's lines in the order written.
  const std::regex whole(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\(I\)  thread (\d) line (\d+) x{40}\r)");
  // next[t] is the line number expected next from thread t. Lines of different threads may
  // interleave freely.
  std::vector<int> next(kThreads, 0);
  std::istringstream lines(Read(f.FileName));
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, whole)) << l;
    const int t = std::stoi(m[1]), i = std::stoi(m[2]);
    ASSERT_EQ(i, next[t]++) << l;
  }
  // Catches lines lost at the end of a thread's run, which the order check cannot notice.
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
}  // namespace qor
