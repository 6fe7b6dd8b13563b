// The thread-fed log views: batching at the writer's pace, the line cap of
// the memo, line splitting, and producers on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include "WindowFixture.h"
#include "window/qorThreadLogView.h"

namespace qor {
namespace {

using testutil::WaitFor;

// Fills a memo with aCount lines and waits until they are shown.
void Fill(TThreadSynMemo& aMemo, int aCount) {
  for (int i = 0; i < aCount; ++i) aMemo.AddToBuffer("old " + std::to_string(i));
  ASSERT_TRUE(WaitFor([&] { return aMemo.LineCount() == aCount; }));
}

TEST(LogThread, EightProducersOfAThousandLinesHandOverEightThousandIntactLines) {
  // The writer hands its batches to a taker on yet another thread, as the
  // view's thread takes them; nothing is lost, doubled or torn.
  std::mutex takenSection;
  std::vector<std::string> taken;
  std::atomic<int> flushes{0};
  TLogThread* writer = nullptr;
  TLogThread thread([&] {
    ++flushes;
    std::vector<std::string> batch = writer->TakeBatch();
    std::lock_guard lock(takenSection);
    taken.insert(taken.end(), batch.begin(), batch.end());
  });
  writer = &thread;
  thread.SleepPause = 5;
  thread.Start();
  constexpr int kThreads = 8, kLines = 1000;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&thread, t] {
      for (int i = 0; i < kLines; ++i) thread.AddToBuffer(std::to_string(t) + ":" + std::to_string(i));
    });
  for (auto& p : producers) p.join();
  ASSERT_TRUE(WaitFor(
      [&] {
        std::lock_guard lock(takenSection);
        return taken.size() >= kThreads * kLines;
      },
      10000));
  std::lock_guard lock(takenSection);
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kThreads * kLines));
  // Each producer's lines arrive whole and in the order written.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : taken) {
    const std::size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    const int t = std::stoi(line.substr(0, colon)), i = std::stoi(line.substr(colon + 1));
    ASSERT_EQ(i, next[t]++) << line;
  }
  EXPECT_GE(flushes.load(), 1);
}

TEST(ThreadLogView, FiveThousandLinesInABurstArriveAsOneBatch) {
  TThreadSynMemo memo(nullptr, 200);
  std::vector<std::string> batches;
  memo.OnAddString = [&](std::string& s) { batches.push_back(s); };
  // Written from another thread, as the service workers do. The window's
  // thread is busy meanwhile (it waits here), so even a burst slower than the
  // pause on a loaded machine must not reach the view in pieces.
  std::thread producer([&] {
    for (int i = 0; i < 5000; ++i) memo.AddToBuffer("line " + std::to_string(i));
  });
  producer.join();
  ASSERT_TRUE(WaitFor([&] { return memo.BatchCount() > 0; }, 2000));
  // Nothing more arrives later: all 5000 came in the one batch.
  WaitFor([] { return false; }, 500);
  EXPECT_EQ(memo.BatchCount(), 1);
  ASSERT_EQ(batches.size(), 1u);
  // "hh:mm:ss.zzz", three blanks, then each line ended by CR LF.
  EXPECT_EQ(batches[0].substr(12, 3), "   ");
  EXPECT_EQ(batches[0].substr(15, 8), "line 0\r\n");
  EXPECT_TRUE(batches[0].ends_with("line 4999\r\n"));
  // The cap applies before a batch is added, not to the batch itself.
  EXPECT_EQ(memo.LineCount(), 5000);
  EXPECT_EQ(memo.document()->lastBlock().text().toStdString(), "line 4999");
}

TEST(ThreadLogView, MemoKeepsItsLastLinesBeforeEachBatch) {
  struct Case {
    int Before, Added, After;
  };
  for (const Case c : {Case{1500, 10, 1009}, Case{1000, 10, 1010}, Case{1001, 1, 1000}, Case{10, 5, 15}}) {
    SCOPED_TRACE(c.Before);
    TThreadSynMemo memo(nullptr, 20);
    Fill(memo, c.Before);
    const int batches = memo.BatchCount();
    for (int i = 0; i < c.Added; ++i) memo.AddToBuffer("new " + std::to_string(i));
    ASSERT_TRUE(WaitFor([&] { return memo.BatchCount() > batches; }));
    EXPECT_EQ(memo.LineCount(), c.After);
    EXPECT_EQ(memo.document()->blockCount(), c.After);
    EXPECT_EQ(memo.document()->lastBlock().text().toStdString(), "new " + std::to_string(c.Added - 1));
  }
  // Without AutoClear nothing is cut.
  TThreadSynMemo memo(nullptr, 20);
  memo.SetAutoClear(false);
  Fill(memo, 1500);
  memo.AddToBuffer("new");
  ASSERT_TRUE(WaitFor([&] { return memo.LineCount() == 1501; }));
}

TEST(ThreadLogView, MemoSplitsAtLineBreaksRichEditKeepsOneItem) {
  TThreadSynMemo memo(nullptr, 20);
  memo.AddToBuffer("one\r\ntwo\r\n");
  ASSERT_TRUE(WaitFor([&] { return memo.BatchCount() == 1; }));
  // A text ending in a line break gives a final empty line.
  EXPECT_EQ(memo.LineCount(), 3);
  EXPECT_EQ(memo.toPlainText(), "one\ntwo\n");

  TThreadRichEdit rich(nullptr, 20);
  std::vector<std::string> batches;
  rich.OnAddString = [&](std::string& s) { batches.push_back(s.substr(15)); };
  rich.AddToBuffer("one\r\ntwo");
  ASSERT_TRUE(WaitFor([&] { return rich.BatchCount() == 1; }));
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0], "one\r\ntwo\r\n");
  EXPECT_EQ(rich.LineCount(), 1);
}

// The threads this process runs now.
int ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

TEST(ThreadLogView, ClosingWithLinesPendingEndsTheThreadCleanly) {
  // A view destroyed while its writer holds lines, at every stage of their
  // way (none shown yet, some, all), ends its writer thread, and a batch
  // posted before the end never reaches the view: the view handed on
  // exactly the lines it shows, and nothing after it is gone.
  QApplication::processEvents();
  const int threads = ThreadCount();
  for (int wait : {0, 1, 2, 5, -1}) {
    SCOPED_TRACE(wait);
    int handed = 0;
    auto memo = std::make_unique<TThreadSynMemo>(nullptr, 1);
    memo->OnAddString = [&](std::string& s) {
      for (std::size_t at = 0; (at = s.find("\r\n", at)) != std::string::npos; at += 2) ++handed;
    };
    EXPECT_EQ(ThreadCount(), threads + 1) << "the view runs one writer thread";
    for (int i = 0; i < 1000; ++i) memo->AddToBuffer("x");
    if (wait < 0)
      ASSERT_TRUE(WaitFor([&] { return memo->LineCount() == 1000; }));
    else
      WaitFor([] { return false; }, wait);
    const int shown = memo->LineCount();
    EXPECT_EQ(shown, handed);
    const QString text = memo->toPlainText();
    EXPECT_EQ(text, shown ? QString("x\n").repeated(shown).chopped(1) : QString());
    memo.reset();
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads; }, 2000)) << ThreadCount() << " threads";
    WaitFor([] { return false; }, 20);
    EXPECT_EQ(handed, shown) << "a batch reached a view that was gone";
  }
}

}  // namespace
}  // namespace qor
