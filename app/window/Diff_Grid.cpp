/*
 * Shows two texts side by side and aligns them on a worker thread. SetSide splits a text into
 * lines and computes a hash and a key for each; Compare hands copies of these to the worker, whose
 * result comes back through a queued call to Aligned on the window's thread, where the model
 * switches from plain lines to compare records. fGeneration ties a result to its run, so one that
 * arrives after a new text, a new run or a cancel is dropped. A new run starts only after
 * StopWorker has joined the previous thread.
 */
#include "window/Diff_Grid.h"

#include <chrono>

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QResizeEvent>

#include "window/vxQtText.h"

namespace qor {

const QColor TDiffGrid::kAddColor(170, 170, 255);
const QColor TDiffGrid::kDeleteColor(255, 170, 170);
const QColor TDiffGrid::kModifyColor(170, 255, 170);

// The rows of the grid: unaligned, each side's lines by their index; after
// Compare, one row per compare record.
class TDiffGridModel : public QAbstractTableModel {
 public:
  TDiffGridModel(TDiffGrid& aGrid, const std::vector<std::string>* aSource, QObject* aParent)
      : QAbstractTableModel(aParent), fGrid(aGrid), fSource(aSource) {}

  int rowCount(const QModelIndex& aParent) const override {
    if (aParent.isValid()) return 0;
    if (fAligned) return fGrid.Diff().Count();
    // The counts come from fShown, which changes only inside a model reset, and not from the line
    // vectors, which SetSide and Clear alter before they tell the model.
    return static_cast<int>(std::max(fShown[0], fShown[1]));
  }
  int columnCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : 4; }

  // The line of a side a row shows; -1 for none.
  int LineOf(int aRow, int aSide) const {
    // An added line has no master side and a deleted one no target side, so that half of the row
    // stays empty. Unaligned, with 3 lines on the left and 1 on the right, rows 1 and 2 give -1
    // for side 1.
    if (fAligned) {
      const TCompareRec& r = fGrid.Diff().Compares(aRow);
      if (aSide == 0) return r.Kind == TChangeKind::ckAdd ? -1 : r.oldIndex1;
      return r.Kind == TChangeKind::ckDelete ? -1 : r.oldIndex2;
    }
    return static_cast<std::size_t>(aRow) < fShown[aSide] ? aRow : -1;
  }

  QVariant data(const QModelIndex& aIndex, int aRole) const override {
    // Columns 0 and 1 belong to side 0, columns 2 and 3 to side 1; the even ones hold the line
    // number, the odd ones the text.
    const int row = aIndex.row(), col = aIndex.column(), side = col / 2;
    if (aRole == Qt::DisplayRole) {
      const int line = LineOf(row, side);
      if (line < 0) return {};
      if (col % 2 == 0) return line + 1;
      return Q(fSource[side][static_cast<std::size_t>(line)]);
    }
    if (aRole == Qt::BackgroundRole) {
      if (!fAligned) return QColor(Qt::white);
      if (col % 2 == 0) return QApplication::palette().color(QPalette::Button);
      switch (fGrid.Diff().Compares(row).Kind) {
        case TChangeKind::ckAdd: return TDiffGrid::kAddColor;
        case TChangeKind::ckDelete: return TDiffGrid::kDeleteColor;
        case TChangeKind::ckModify: return TDiffGrid::kModifyColor;
        case TChangeKind::ckNone: return QColor(Qt::white);
      }
    }
    if (aRole == Qt::ForegroundRole) return QColor(Qt::black);
    if (aRole == Qt::TextAlignmentRole && col % 2 == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }

  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override {
    if (aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole) return {};
    static const char* const kHeads[] = {"#", "Master", "#", "Target"};
    return kHeads[aSection];
  }

  void Reset(bool aAligned) {
    beginResetModel();
    fAligned = aAligned;
    fShown[0] = fSource[0].size();
    fShown[1] = fSource[1].size();
    endResetModel();
  }
  void ShowSide(int aSide, bool aAligned) {
    beginResetModel();
    fAligned = aAligned;
    // A side written after the other shows only its own lines until the
    // two are compared.
    fShown[aSide] = fSource[aSide].size();
    fShown[1 - aSide] = 0;
    endResetModel();
  }
  bool Aligned() const { return fAligned; }

 private:
  TDiffGrid& fGrid;
  const std::vector<std::string>* fSource;
  bool fAligned = false;
  std::size_t fShown[2] = {0, 0};
};

TDiffGrid::TDiffGrid(QWidget* aParent) : QTableView(aParent) {
  // The model keeps a pointer to fSource, not a copy, so a change of the lines has to be followed
  // by Reset or ShowSide before the view reads them again.
  fModel = new TDiffGridModel(*this, fSource, this);
  setModel(fModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(17);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  setFont(mono);
  setColumnWidth(0, 40);
  setColumnWidth(1, 250);
  setColumnWidth(2, 40);
  setColumnWidth(3, 250);
  // Both sides stand in the view's own colours: a dark desktop theme must
  // not paint the white lines' text white.
  setStyleSheet("QTableView { background: white; color: black; }");
  // Two long texts may take a while to align: Esc, or the grid's menu, drops
  // the run; the window offers the same command on the grid's page.
  CmdCancel = new QAction("Cancel line comparison", this);
  CmdCancel->setObjectName("CmdCancelLineDiff");
  CmdCancel->setShortcut(Qt::Key_Escape);
  CmdCancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  CmdCancel->setEnabled(false);
  connect(CmdCancel, &QAction::triggered, this, [this] { Cancel(); });
  addAction(CmdCancel);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The worker's lambda holds this, and destroying a thread that is still joinable ends the program,
// so the run is stopped and joined while the members still exist.
TDiffGrid::~TDiffGrid() { StopWorker(); }

namespace {
std::string JoinSide(const std::vector<std::string>& aLines) {
  std::string s;
  for (const auto& l : aLines) s += l + "\r\n";
  return s;
}
}  // namespace

std::string TDiffGrid::Text1() const { return JoinSide(fSource[0]); }
std::string TDiffGrid::Text2() const { return JoinSide(fSource[1]); }

// A line ends at LF, a CR just before it is dropped, and a final line break adds no empty line:
// "a", CR LF, CR LF, "b", LF gives the three lines "a", "" and "b". The old result is replaced by
// an empty TDiff because its indexes no longer fit the lines.
void TDiffGrid::SetSide(bool aLeft, const std::string& aText) {
  const int side = aLeft ? 0 : 1;
  StopWorker();
  fDiff = std::make_shared<TDiff>();
  auto& lines = fSource[side];
  lines.clear();
  std::size_t start = 0;
  while (start < aText.size()) {
    std::size_t end = aText.find('\n', start);
    if (end == std::string::npos) end = aText.size();
    std::size_t stop = end;
    if (stop > start && aText[stop - 1] == '\r') --stop;
    lines.emplace_back(aText, start, stop - start);
    start = end + 1;
  }
  BuildHashList(aLeft, !aLeft);
  fModel->ShowSide(side, false);
}

void TDiffGrid::SetText1(const std::string& aText) { SetSide(true, aText); }
void TDiffGrid::SetText2(const std::string& aText) { SetSide(false, aText); }

// IgnoreCase and IgnoreWhiteSpace are read here, when a side is set. Changing them later takes
// effect only once both texts are set again.
void TDiffGrid::BuildHashList(bool aLeft, bool aRight) {
  for (int side : {0, 1}) {
    if ((side == 0 && !aLeft) || (side == 1 && !aRight)) continue;
    fHash[side].clear();
    fHash[side].reserve(fSource[side].size());
    for (const auto& l : fSource[side]) fHash[side].push_back(HashLine(l, IgnoreCase, IgnoreWhiteSpace));
    fKey[side].clear();
    fKey[side].reserve(fSource[side].size());
    for (const auto& l : fSource[side]) fKey[side].push_back(LineKey(l));
  }
}

void TDiffGrid::Clear(bool aLeft, bool aRight) {
  for (int side : {0, 1})
    if ((side == 0 && aLeft) || (side == 1 && aRight)) {
      fSource[side].clear();
      fHash[side].clear();
      fKey[side].clear();
    }
  StopWorker();
  fDiff = std::make_shared<TDiff>();
  fModel->Reset(false);
}

void TDiffGrid::Compare() {
  if (fHash[0].empty() || fHash[1].empty()) {
    // One side alone shows its lines, numbered, on white.
    fModel->Reset(false);
    return;
  }
  // Two long texts take a while: the window goes on meanwhile.
  StopWorker();
  const std::uint64_t generation = ++fGeneration;
  auto diff = std::make_shared<TDiff>();
  fRunning = diff;
  fRunningDone = std::make_shared<std::atomic<bool>>(false);
  // A changed line stands beside the other side's line of its name, never
  // beside an unrelated one.
  fWorker = std::thread([this, diff, generation, done = fRunningDone, a = fHash[0], b = fHash[1], ka = fKey[0],
                         kb = fKey[1]] {
    // A cancelled run posts nothing; StopWorker, which asked for the cancel, restores the cursor
    // and the command itself.
    const bool aligned = diff->Execute(a, b, ka, kb);
    done->store(true);
    if (aligned)
      QMetaObject::invokeMethod(this, [this, diff, generation] { Aligned(generation, diff); }, Qt::QueuedConnection);
  });
  ShowComparing(true);
}

void TDiffGrid::ShowComparing(bool aOn) {
  CmdCancel->setEnabled(aOn);
  if (aOn)
    viewport()->setCursor(Qt::BusyCursor);
  else
    viewport()->unsetCursor();
}

void TDiffGrid::Aligned(std::uint64_t aGeneration, std::shared_ptr<TDiff> aDiff) {
  // A result of texts since replaced is dropped.
  if (aGeneration != fGeneration || aDiff != fRunning) return;
  // The thread posts this call as its last step, so the join is short. It also makes Comparing
  // false before Compared is emitted, and a handler may start a new run.
  if (fWorker.joinable()) fWorker.join();
  fRunning.reset();
  ShowComparing(false);
  // The result is stored before the reset, since the model reads its rows from Diff() as soon as
  // it is aligned.
  fDiff = std::move(aDiff);
  fModel->Reset(true);
  emit Compared();
}

void TDiffGrid::Cancel() { StopWorker(); }

void TDiffGrid::StopWorker() {
  // Counting up makes a result that is already queued stale, even when the thread finished before
  // it could be cancelled.
  ++fGeneration;
  if (fWorker.joinable()) {
    // The run clears a request made before it began: it is asked until it ends.
    while (!fRunningDone->load()) {
      fRunning->Cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fWorker.join();
  }
  fRunning.reset();
  ShowComparing(false);
}

int TDiffGrid::RowCount() const { return fModel->rowCount({}); }

TChangeKind TDiffGrid::RowKind(int aRow) const {
  return fModel->Aligned() ? fDiff->Compares(aRow).Kind : TChangeKind::ckNone;
}

QString TDiffGrid::Cell(int aRow, int aColumn) const {
  return fModel->data(fModel->index(aRow, aColumn), Qt::DisplayRole).toString();
}

void TDiffGrid::resizeEvent(QResizeEvent* aEvent) {
  QTableView::resizeEvent(aEvent);
  // The two number columns take 40 each and the text columns share the rest: a viewport of 580
  // gives 250 each. Below 200 the columns stay at 60 and the view scrolls.
  const int text = std::max(60, (viewport()->width() - 80) / 2);
  setColumnWidth(1, text);
  setColumnWidth(3, text);
}

}  // namespace qor
