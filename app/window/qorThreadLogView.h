// Log views fed by a writer thread: producers on any thread add lines, the
// writer hands them to the view in batches at a set pace, so that a flood of
// lines costs one view update per pause.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QPlainTextEdit>

namespace qor {

// Collects lines under a lock and hands them over in batches.
class TLogThread {
 public:
  // aFlush runs on the writer thread when a batch is ready; it must only
  // post the work to the view's thread.
  explicit TLogThread(std::function<void()> aFlush);
  ~TLogThread();  // terminates, wakes and joins the thread
  TLogThread(const TLogThread&) = delete;
  TLogThread& operator=(const TLogThread&) = delete;

  void Start();
  // Any thread; ignored once the thread is terminating.
  void AddToBuffer(std::string aTxt);
  // The view's side: takes the batch handed over so far (empty when none).
  std::vector<std::string> TakeBatch();

  std::atomic<int> SleepPause{300};

 private:
  void Execute();

  std::function<void()> fFlush;
  std::mutex PutSection;  // guards fLogBuffer and the event
  std::mutex GetSection;  // guards fTempBuffer
  std::condition_variable Event;
  bool fSignalled = false;
  std::atomic<bool> fTerminated{false};
  std::vector<std::string> fLogBuffer;
  std::vector<std::string> fTempBuffer;
  std::thread fThread;
};

// A read-only text view with its own writer thread.
class TThreadLogView : public QPlainTextEdit {
  Q_OBJECT
 public:
  TThreadLogView(QWidget* aParent, int aSleepPause);
  ~TThreadLogView() override;

  int SleepPause() const { return fLogThread.SleepPause; }
  void SetSleepPause(int aValue) { fLogThread.SleepPause = aValue; }
  // The lines the view shows (an empty view has none).
  int LineCount() const { return fLineCount; }
  void Clear();

  // Called on the view's thread with the time "hh:mm:ss.zzz", three blanks
  // and the batch as one text, each line ended by CR LF.
  std::function<void(std::string& S)> OnAddString;
  // Batches added so far; True while one is being added.
  int BatchCount() const { return fBatchCount; }
  bool Busy() const { return fBusy; }

 protected:
  TLogThread& LogThread() { return fLogThread; }
  // Whether the view keeps only its last lines before each batch.
  bool fAutoClear = false;

 private:
  void LogFlush();

  TLogThread fLogThread;
  int fBatchCount = 0;
  int fLineCount = 0;
  bool fBusy = false;
};

// The log memo: a text with line breaks becomes several lines, and with
// AutoClear (on by default) a view of more than 1000 lines is cut to its
// last 999 before a batch is added.
class TThreadSynMemo : public TThreadLogView {
  Q_OBJECT
 public:
  explicit TThreadSynMemo(QWidget* aParent = nullptr, int aSleepPause = 200);
  void AddToBuffer(const std::string& aTxt);
  bool AutoClear() const { return fAutoClear; }
  void SetAutoClear(bool aValue) { fAutoClear = aValue; }
};

// The services' log: every text is one item of a batch, and the view is
// never trimmed.
class TThreadRichEdit : public TThreadLogView {
  Q_OBJECT
 public:
  explicit TThreadRichEdit(QWidget* aParent = nullptr, int aSleepPause = 300);
  void AddToBuffer(const std::string& aTxt);
};

}  // namespace qor
