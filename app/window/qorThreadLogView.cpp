// The writer thread and the views it feeds.
#include "window/qorThreadLogView.h"

#include <QDateTime>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace qor {

// ---- TLogThread ------------------------------------------------------------

TLogThread::TLogThread(std::function<void()> aFlush) : fFlush(std::move(aFlush)) {}

// Both flags are set under PutSection so that the writer cannot test its wait condition, miss the
// change and then sleep on. Lines not yet handed to the view are dropped.
TLogThread::~TLogThread() {
  {
    std::lock_guard lock(PutSection);
    fTerminated = true;
    fSignalled = true;
  }
  Event.notify_all();
  if (fThread.joinable()) fThread.join();
}

void TLogThread::Start() {
  if (!fThread.joinable()) fThread = std::thread([this] { Execute(); });
}

void TLogThread::AddToBuffer(std::string aTxt) {
  {
    std::lock_guard lock(PutSection);
    if (fTerminated) return;
    fLogBuffer.push_back(std::move(aTxt));
    fSignalled = true;
  }
  // The lock is already released here, so the woken writer does not run straight into a held
  // mutex.
  Event.notify_one();
}

std::vector<std::string> TLogThread::TakeBatch() {
  std::lock_guard lock(GetSection);
  return std::exchange(fTempBuffer, {});
}

void TLogThread::Execute() {
  while (!fTerminated) {
    {
      std::unique_lock lock(PutSection);
      // A timeout without a signal goes back to the loop's test of fTerminated; leaving the block
      // releases the lock.
      if (!Event.wait_for(lock, std::chrono::milliseconds(SleepPause.load()), [this] { return fSignalled; }))
        continue;
      fSignalled = false;
      // A signal can come with an empty buffer: a line added after the pause but before the swap
      // below leaves with that batch, while its signal stays set for the next round.
      if (fLogBuffer.empty() || fTerminated) continue;
      // The pace: the first line waits one pause for those that follow it,
      // so that a burst reaches the view as one batch.
      Event.wait_for(lock, std::chrono::milliseconds(SleepPause.load()), [this] { return fTerminated.load(); });
      if (fTerminated) break;
      // Lines added during the pause have set the flag again, but they go out with this batch.
      fSignalled = false;
    }
    bool ready = false;
    {
      // This is the one place that holds both locks. AddToBuffer takes only PutSection and
      // TakeBatch only GetSection, so producers and the view do not wait for each other in a
      // circle.
      std::lock_guard get(GetSection);
      std::lock_guard put(PutSection);
      // A batch the view has not taken yet stays in front of the new lines:
      // nothing is lost when the view lags behind.
      if (fTempBuffer.empty())
        fTempBuffer.swap(fLogBuffer);
      else
        fTempBuffer.insert(fTempBuffer.end(), std::make_move_iterator(fLogBuffer.begin()),
                           std::make_move_iterator(fLogBuffer.end()));
      // After the moving insert the buffer still holds emptied strings, which would otherwise come
      // out as blank lines.
      fLogBuffer.clear();
      ready = !fTempBuffer.empty();
    }
    // The call is made with both locks released, so the view can take the batch at once.
    if (ready && !fTerminated) fFlush();
  }
}

// ---- TThreadLogView --------------------------------------------------------

TThreadLogView::TThreadLogView(QWidget* aParent, int aSleepPause)
    : QPlainTextEdit(aParent),
      // Posted to the view's thread; Qt drops the call once the view is gone.
      fLogThread([this] { QMetaObject::invokeMethod(this, [this] { LogFlush(); }, Qt::QueuedConnection); }) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  fLogThread.SleepPause = aSleepPause;
  fLogThread.Start();
}

// The member fLogThread is destroyed before the QPlainTextEdit base, so the writer is joined while
// the object it posts to still exists.
TThreadLogView::~TThreadLogView() = default;

void TThreadLogView::Clear() {
  clear();
  fLineCount = 0;
}

void TThreadLogView::LogFlush() {
  // Several posted calls may be waiting; the first takes all the lines handed over, and the later
  // ones find nothing and return.
  std::vector<std::string> batch = fLogThread.TakeBatch();
  if (batch.empty()) return;
  fBusy = true;
  setUpdatesEnabled(false);
  if (fAutoClear && LineCount() > 1000 && document()->blockCount() > 999) {
    QTextCursor cut(document());
    cut.movePosition(QTextCursor::Start);
    // With 1200 blocks the cut runs to the start of block 201 (1200 - 999), which leaves blocks
    // 201 to 1199, that is 999.
    cut.setPosition(document()->findBlockByNumber(document()->blockCount() - 999).position(),
                    QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    fLineCount = 999;
  }
  QString text;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += QString::fromStdString(batch[i]);
  }
  appendPlainText(text);
  fLineCount += static_cast<int>(batch.size());
  if (OnAddString) {
    std::string s = QTime::currentTime().toString("hh:mm:ss.zzz").toStdString() + "   ";
    for (const std::string& line : batch) s += line + "\r\n";
    OnAddString(s);
  }
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  setUpdatesEnabled(true);
  ++fBatchCount;
  fBusy = false;
}

// ---- TThreadSynMemo, TThreadRichEdit ----------------------------------------

TThreadSynMemo::TThreadSynMemo(QWidget* aParent, int aSleepPause) : TThreadLogView(aParent, aSleepPause) {
  fAutoClear = true;
}

void TThreadSynMemo::AddToBuffer(const std::string& aTxt) {
  // "a\r\nb" gives "a" and "b"; a text that ends in CR LF gives a last empty line, and an empty
  // text gives one empty line.
  std::size_t start = 0;
  for (std::size_t pos; (pos = aTxt.find("\r\n", start)) != std::string::npos; start = pos + 2)
    LogThread().AddToBuffer(aTxt.substr(start, pos - start));
  LogThread().AddToBuffer(aTxt.substr(start));
}

TThreadRichEdit::TThreadRichEdit(QWidget* aParent, int aSleepPause) : TThreadLogView(aParent, aSleepPause) {}

void TThreadRichEdit::AddToBuffer(const std::string& aTxt) { LogThread().AddToBuffer(aTxt); }

}  // namespace qor
