// Work split into runs of about equal length, each on a thread of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace qor {

// Threads for aWork items, one per aWorthAThread of them, as many as the
// machine runs at once and at most eight.
inline std::size_t ThreadsFor(std::size_t aWork, std::size_t aWorthAThread) {
  constexpr std::size_t kMaxThreads = 8;
  return std::max<std::size_t>(
      1, std::min<std::size_t>({aWork / aWorthAThread, std::max(1u, std::thread::hardware_concurrency()), kMaxThreads}));
}

// Calls aRun(from, to) for aThreads runs of [0, aCount) of about equal
// length, each on a thread of its own but the last, which the calling
// thread takes; the first exception of a run is raised once all have ended.
template <class F>
void RunSplit(std::size_t aCount, std::size_t aThreads, F&& aRun) {
  aThreads = std::max<std::size_t>(1, std::min(aThreads, aCount));
  if (aThreads <= 1) {
    aRun(0, aCount);
    return;
  }
  auto bound = [&](std::size_t r) { return aCount * r / aThreads; };
  std::vector<std::exception_ptr> errors(aThreads - 1);
  std::vector<std::thread> workers;
  workers.reserve(aThreads - 1);
  try {
    for (std::size_t r = 0; r + 1 < aThreads; ++r)
      workers.emplace_back([&, r] {
        try {
          aRun(bound(r), bound(r + 1));
        } catch (...) {
          errors[r] = std::current_exception();
        }
      });
    aRun(bound(aThreads - 1), aCount);
  } catch (...) {
    for (std::thread& w : workers) w.join();
    throw;
  }
  for (std::thread& w : workers) w.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// Makes a list ready to be looked up on several threads at once: its side
// run merged and its name index built first, as a look-up would otherwise
// do them on its own.
template <class List>
void ReadyForLookups(const List& aList) {
  if (!aList.Empty()) aList.IndexOf(aList.Names(0));
}

}  // namespace qor
