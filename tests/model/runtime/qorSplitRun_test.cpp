#include "model/runtime/qorSplitRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qor;

namespace {

// How often RunSplit(aCount, aThreads) visits each index, and the ranges it
// gave, checked to be whole runs that cover [0, aCount) once.
void ExpectEachIndexOnce(std::size_t aCount, std::size_t aThreads) {
  std::vector<std::atomic<int>> visits(aCount);
  std::atomic<std::size_t> runs{0};
  RunSplit(aCount, aThreads, [&](std::size_t aFrom, std::size_t aTo) {
    ASSERT_LE(aFrom, aTo);
    ++runs;
    for (std::size_t i = aFrom; i < aTo; ++i) ++visits[i];
  });
  for (std::size_t i = 0; i < aCount; ++i) EXPECT_EQ(visits[i].load(), 1) << "index " << i;
  const std::size_t expected = aCount == 0 ? 1 : std::max<std::size_t>(1, std::min(aThreads, aCount));
  EXPECT_EQ(runs.load(), expected) << aCount << " in " << aThreads;
}

// The threads that a split of aThreads runs ran on.
std::set<std::thread::id> ThreadsOfSplit(std::size_t aThreads) {
  std::mutex mutex;
  std::set<std::thread::id> ids;
  RunSplit(aThreads, aThreads, [&](std::size_t, std::size_t) {
    std::lock_guard<std::mutex> lock(mutex);
    ids.insert(std::this_thread::get_id());
  });
  return ids;
}

}  // namespace

TEST(RunSplit, VisitsEveryIndexOnceInAsManyRunsAsThreads) {
  const struct {
    std::size_t Count, Threads;
  } cases[] = {{0, 4}, {1, 4}, {3, 8}, {7, 1}, {100, 2}, {100, 7}, {1000, 8}, {5, 5}};
  for (const auto& c : cases) ExpectEachIndexOnce(c.Count, c.Threads);
}

// Every run ends before the split returns, and the exception raised is the
// calling thread's (the last run's), else the first run's in order.
TEST(RunSplit, RaisesTheFirstExceptionOnceEveryRunEnded) {
  const struct {
    std::vector<std::size_t> Throwing;
    const char* Raised;
  } cases[] = {{{3}, "run 3"}, {{1, 2}, "run 1"}, {{0, 3}, "run 3"}, {{}, ""}};
  for (const auto& c : cases) {
    std::atomic<int> ended{0};
    std::string raised;
    try {
      RunSplit(4, 4, [&](std::size_t aFrom, std::size_t) {
        std::this_thread::yield();
        ++ended;
        for (std::size_t r : c.Throwing)
          if (r == aFrom) throw std::runtime_error("run " + std::to_string(r));
      });
    } catch (const std::runtime_error& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, c.Raised);
    EXPECT_EQ(ended.load(), 4);
  }
}

// Splits run on threads kept from the splits before, not on new ones: a
// split of four runs takes three workers at most (a worker done with its run
// may take another of the same split), and later splits take the same ones.
TEST(RunSplit, KeepsItsThreadsForTheNextSplit) {
  std::set<std::thread::id> all;
  for (int i = 0; i < 20; ++i) {
    const std::set<std::thread::id> ids = ThreadsOfSplit(4);
    EXPECT_TRUE(ids.count(std::this_thread::get_id()));
    EXPECT_GE(ids.size(), 2u);
    all.insert(ids.begin(), ids.end());
  }
  EXPECT_LE(all.size(), 4u);
}

// A run may split its own work, and several threads may split at once: the
// workers busy with one split are not waited for by another.
TEST(RunSplit, SplitsInsideRunsAndFromSeveralThreadsAtOnce) {
  std::atomic<std::size_t> sum{0};
  auto nested = [&] {
    RunSplit(4, 4, [&](std::size_t aFrom, std::size_t aTo) {
      for (std::size_t r = aFrom; r < aTo; ++r)
        RunSplit(100, 3, [&](std::size_t aInnerFrom, std::size_t aInnerTo) {
          for (std::size_t i = aInnerFrom; i < aInnerTo; ++i) sum += i;
        });
    });
  };
  std::thread other(nested);
  nested();
  other.join();
  EXPECT_EQ(sum.load(), 2u * 4u * (99u * 100u / 2u));
}

// A child made by fork has none of its parent's workers: its splits run on
// its own thread.
TEST(RunSplit, RunsInAForkedChildOnItsOwnThread) {
  ThreadsOfSplit(4);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::set<std::thread::id> ids = ThreadsOfSplit(4);
    ::_exit(ids.size() == 1 && *ids.begin() == std::this_thread::get_id() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
