// Work split into runs of about equal length, each on a thread of its own.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include "model/runtime/qorScratch.h"

namespace qor {

// The processors this process may run on (fewer than the machine has where
// it is pinned to some, as a container or taskset does).
inline int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Threads for aWork items, one per aWorthAThread of them, as many as the
// process runs at once and at most eight.
inline std::size_t ThreadsFor(std::size_t aWork, std::size_t aWorthAThread) {
  constexpr std::size_t kMaxThreads = 8;
  return std::max<std::size_t>(
      1, std::min<std::size_t>({aWork / aWorthAThread, static_cast<std::size_t>(UsableProcessors()), kMaxThreads}));
}

// Runs aRun(aContext, r) for r in [0, aRuns): the last on the calling
// thread, each other on a worker thread of its own, all at once. The workers
// are kept for later calls rather than started and ended each time (see
// docs/performance.md, "Threads: split runs"); a call finds idle ones, or
// makes more. The first exception of a run, the calling thread's first and
// then in run order, is raised once all ended.
void RunOnWorkers(std::size_t aRuns, void (*aRun)(void*, std::size_t), void* aContext);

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
  auto run = [&](std::size_t r) { aRun(aCount * r / aThreads, aCount * (r + 1) / aThreads); };
  RunOnWorkers(
      aThreads, [](void* aContext, std::size_t r) { (*static_cast<decltype(run)*>(aContext))(r); }, &run);
}

// Makes a list ready to be looked up on several threads at once: its side
// run merged and its name index built first, as a look-up would otherwise
// do them on its own.
template <class List>
void ReadyForLookups(const List& aList) {
  if (!aList.Empty()) aList.IndexOf(aList.Names(0));
}

// The findings of the entries of a model's kind list, made by aFind(entry's
// object, finding) before a pass writes anything, on several threads where
// there are enough entries for them (aWorthAThread each: fewer where each
// finding renders long texts), else none (empty: the pass then reads each
// object as it comes to it). aFind only reads: the list is settled first,
// and aFind must ask no list of the objects that is not. Each finding
// names the object it was made for in its member Obj, so that a pass uses
// it only while the entry still holds that object.
template <class Finding, class List, class F>
TScratchVector<Finding> FindPerEntry(const List& aList, F&& aFind, std::size_t aWorthAThread = 16384) {
  const std::size_t count = static_cast<std::size_t>(aList.Count());
  const std::size_t threads = ThreadsFor(count, aWorthAThread);
  if (threads <= 1) return {};
  TScratchVector<Finding> findings(count);
  ReadyForLookups(aList);
  RunSplit(count, threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo; ++i) {
      findings[i].Obj = aList[static_cast<int>(i)];
      if (findings[i].Obj) aFind(*findings[i].Obj, findings[i]);
    }
  });
  return findings;
}

// The findings of the master columns of table pairs (Master, Target, and
// First, the place of the first column's finding), made by aFind(pair,
// column, its position, finding) for the pairs that have a target, and on
// several threads when there are many columns: aFind then only reads the
// models, and looks up the domains and the column lists of its own pair
// alone. The domains are made ready first; each pair's column lists by the
// run that finds its columns, before it looks into them. Two tables that
// point to each other are the only pair (the pairs holding each master
// table once) that holds either's columns: the lists of other pairs, which
// may share a table, are made ready first too. The pairs that have a
// target place their columns' findings one after the other in [0,
// aColumns): each finding there is made.
template <class Finding, class Model, class Pairs, class F>
TScratchArray<Finding> FindPerColumn(const Model& aMaster, const Model& aTarget, const Pairs& aPairs,
                                     std::size_t aColumns, F&& aFind) {
  constexpr std::size_t kColumnsWorthAThread = 16384;
  // Each finding is made by the run that finds it: the runs fault the
  // array's fresh pages in side by side.
  TScratchArray<Finding> findings(aColumns);
  const std::size_t threads = ThreadsFor(aColumns, kColumnsWorthAThread);
  if (threads > 1) {
    ReadyForLookups(aMaster.Dmn);
    ReadyForLookups(aTarget.Dmn);
    for (const auto& p : aPairs)
      if (p.Target && !(p.Master->RefObj() == p.Target && p.Target->RefObj() == p.Master)) {
        ReadyForLookups(p.Master->Flds);
        ReadyForLookups(p.Target->Flds);
      }
  }
  RunSplit(aPairs.size(), threads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t k = aFrom; k < aTo; ++k) {
      const auto& p = aPairs[k];
      if (!p.Target) continue;
      if (threads > 1) {
        ReadyForLookups(p.Master->Flds);
        ReadyForLookups(p.Target->Flds);
      }
      std::size_t at = p.First;
      int position = 0;
      for (const auto& entry : std::as_const(p.Master->Flds)) aFind(p, *entry.Obj, position++, findings.Make(at++));
    }
  });
  return findings;
}

}  // namespace qor
