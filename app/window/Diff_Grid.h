// The difference grid: two texts side by side, line numbers and lines of the
// master (left) and the target (right), aligned by the engine's line
// difference run and coloured by what happened to each line: added light
// blue, deleted light red, changed light green.
#pragma once

#include <QTableView>

class QAction;

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/diff/qorTextDiff.h"

namespace qor {

class TDiffGridModel;

class TDiffGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDiffGrid(QWidget* aParent = nullptr);
  ~TDiffGrid() override;

  static const QColor kAddColor, kDeleteColor, kModifyColor;

  // Each side's lines, each followed by a line break when read.
  std::string Text1() const;
  std::string Text2() const;
  // Replaces a side; the grid shows its lines unaligned until Compare.
  void SetText1(const std::string& aText);
  void SetText2(const std::string& aText);
  void Clear(bool aLeft, bool aRight);
  // Aligns the two sides and colours the rows (nothing unless both sides
  // have lines). The alignment runs on a thread of its own: the grid shows
  // the unaligned lines meanwhile and the aligned rows when it is done
  // (Compared); a new text, a new Compare or Cancel drops a running one.
  void Compare();
  void Cancel();
  bool Comparing() const { return fWorker.joinable(); }
  // Cancel for the user (Esc, the grid's menu): enabled while a run goes.
  QAction* CmdCancel = nullptr;

  bool IgnoreCase = false;
  bool IgnoreWhiteSpace = false;

  // What a row shows, for tests and the screenshots' checks.
  int RowCount() const;
  // The compare record of a row; ckNone when the grid is not aligned.
  TChangeKind RowKind(int aRow) const;
  QString Cell(int aRow, int aColumn) const;
  const TDiff& Diff() const { return *fDiff; }

 signals:
  void Compared();

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void SetSide(bool aLeft, const std::string& aText);
  void BuildHashList(bool aLeft, bool aRight);
  std::vector<std::string> fSource[2];
  std::vector<std::uint32_t> fHash[2];
  // Each line's key (LineKey): a changed line pairs only with its like.
  std::vector<std::uint32_t> fKey[2];
  // Stops and waits for a running alignment; its result is dropped.
  void StopWorker();
  // The busy cursor and the Cancel command while an alignment runs.
  void ShowComparing(bool aOn);
  void Aligned(std::uint64_t aGeneration, std::shared_ptr<TDiff> aDiff);

  std::shared_ptr<TDiff> fDiff = std::make_shared<TDiff>();
  // The running alignment and the generation of the texts it aligns.
  std::shared_ptr<TDiff> fRunning;
  std::shared_ptr<std::atomic<bool>> fRunningDone;
  std::thread fWorker;
  std::uint64_t fGeneration = 0;
  TDiffGridModel* fModel;
};

}  // namespace qor
