// The worker threads that split work runs on, kept from one call to the next.
#include "model/runtime/qorSplitRun.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace qor {

namespace {

// The runs of one call that went to workers: how many have not ended yet,
// and the exception each raised.
struct TBatch {
  void (*Run)(void*, std::size_t) = nullptr;
  void* Context = nullptr;
  std::mutex Mutex;
  std::condition_variable Ended;
  std::size_t Running = 0;
  std::vector<std::exception_ptr> Errors;
};

struct TWorker {
  std::thread Thread;
  std::mutex Mutex;
  std::condition_variable Wake;
  // The call whose run the worker is given, null while it is idle.
  TBatch* Batch = nullptr;
  std::size_t Run = 0;
  bool Stop = false;
};

class TWorkerPool {
 public:
  // Gives run r of aBatch to an idle worker, or to a new one; False where
  // none is to be had (no thread can be made, or the pool is closed): the
  // caller then runs it itself.
  bool Start(TBatch& aBatch, std::size_t r) {
    TWorker* worker = nullptr;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      if (fClosed) return false;
      if (!fIdle.empty()) {
        worker = fIdle.back();
        fIdle.pop_back();
      }
    }
    if (!worker) return StartNew(aBatch, r);
    {
      std::lock_guard<std::mutex> lock(worker->Mutex);
      worker->Batch = &aBatch;
      worker->Run = r;
    }
    worker->Wake.notify_one();
    return true;
  }

  // At the program's end: the idle workers end and are joined, so that
  // their thread-local storage is freed; later calls run on the caller.
  void Close() {
    std::vector<TWorker*> idle;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fClosed = true;
      idle.swap(fIdle);
    }
    for (TWorker* w : idle) {
      {
        std::lock_guard<std::mutex> lock(w->Mutex);
        w->Stop = true;
      }
      w->Wake.notify_one();
    }
    std::lock_guard<std::mutex> lock(fMutex);
    for (const std::unique_ptr<TWorker>& w : fWorkers) {
      if (std::find(idle.begin(), idle.end(), w.get()) != idle.end())
        w->Thread.join();
      else
        // Busy where the program ends while a thread of its own still
        // splits work: it is left to the end of the process.
        w->Thread.detach();
    }
  }

  // A child made by fork has none of the workers: it forgets them, leaving
  // their memory as it is, and runs every run itself.
  void LockForFork() { fMutex.lock(); }
  void UnlockAfterFork() { fMutex.unlock(); }
  void ForgetAfterFork() {
    for (std::unique_ptr<TWorker>& w : fWorkers) (void)w.release();
    fWorkers.clear();
    fIdle.clear();
    fClosed = true;
    fMutex.unlock();
  }

 private:
  bool StartNew(TBatch& aBatch, std::size_t r) {
    auto worker = std::make_unique<TWorker>();
    worker->Batch = &aBatch;
    worker->Run = r;
    TWorker& w = *worker;
    // The worker is filed before its thread starts: its thread may file it
    // as idle at once.
    std::lock_guard<std::mutex> lock(fMutex);
    try {
      w.Thread = std::thread([this, &w] { Loop(w); });
    } catch (const std::system_error&) {
      return false;
    }
    fWorkers.push_back(std::move(worker));
    return true;
  }

  void Loop(TWorker& w) {
    for (;;) {
      TBatch* batch;
      std::size_t run;
      {
        std::unique_lock<std::mutex> lock(w.Mutex);
        w.Wake.wait(lock, [&w] { return w.Batch || w.Stop; });
        if (!w.Batch) return;
        batch = w.Batch;
        run = w.Run;
      }
      std::exception_ptr error;
      try {
        batch->Run(batch->Context, run);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(w.Mutex);
        w.Batch = nullptr;
      }
      // Idle before its call hears that the run ended, so that the call's
      // next split finds it.
      {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fClosed) fIdle.push_back(&w);
      }
      // The call may end and its batch go as soon as the lock is let go.
      std::lock_guard<std::mutex> lock(batch->Mutex);
      batch->Errors[run] = error;
      if (--batch->Running == 0) batch->Ended.notify_one();
    }
  }

  std::mutex fMutex;
  std::vector<std::unique_ptr<TWorker>> fWorkers;
  std::vector<TWorker*> fIdle;
  bool fClosed = false;
};

// Never destroyed: a static's destructor may still split work after the
// pool closed.
TWorkerPool& Pool() {
  alignas(TWorkerPool) static unsigned char storage[sizeof(TWorkerPool)];
  static TWorkerPool* const pool = [] {
    auto* p = ::new (storage) TWorkerPool;
    std::atexit([] { Pool().Close(); });
    ::pthread_atfork([] { Pool().LockForFork(); }, [] { Pool().UnlockAfterFork(); },
                     [] { Pool().ForgetAfterFork(); });
    return p;
  }();
  return *pool;
}

}  // namespace

void RunOnWorkers(std::size_t aRuns, void (*aRun)(void*, std::size_t), void* aContext) {
  if (aRuns == 0) return;
  TBatch batch;
  batch.Run = aRun;
  batch.Context = aContext;
  batch.Errors.resize(aRuns - 1);
  batch.Running = aRuns - 1;
  // The runs no worker took, run here after the calling thread's own.
  std::vector<std::size_t> left;
  TWorkerPool& pool = Pool();
  for (std::size_t r = 0; r + 1 < aRuns; ++r)
    if (!pool.Start(batch, r)) left.push_back(r);
  if (!left.empty()) {
    std::lock_guard<std::mutex> lock(batch.Mutex);
    batch.Running -= left.size();
  }
  std::exception_ptr own;
  try {
    aRun(aContext, aRuns - 1);
  } catch (...) {
    own = std::current_exception();
  }
  for (const std::size_t r : left) {
    try {
      aRun(aContext, r);
    } catch (...) {
      batch.Errors[r] = std::current_exception();
    }
  }
  {
    std::unique_lock<std::mutex> lock(batch.Mutex);
    batch.Ended.wait(lock, [&batch] { return batch.Running == 0; });
  }
  if (own) std::rethrow_exception(own);
  for (const std::exception_ptr& e : batch.Errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace qor
