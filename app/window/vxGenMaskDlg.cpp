/*
 * Lets the user pick a database alias, runs the generator check or update over it and lists the
 * results in a grid, from which a table can also be emptied. Both actions read the controls on the
 * window's thread, then hand copies to StartWork, which runs them on the one worker thread with
 * the connection in fResources. The worker touches no widget: rows, log lines and its end come
 * back through Post as queued calls. fStop asks the worker to end, and fCloseWhenDone carries a
 * close over to that end.
 */
#include "window/vxGenMaskDlg.h"

#include <exception>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

#include "vxDataMd.h"
#include "vxDbAliasMngr.h"
#include "vxGenValues.h"
#include "window/vxDBGridEx.h"
#include "window/vxQtText.h"

namespace qor {

namespace {
// The grid's columns: field name, title, width (0: the grid's own).
struct TGenColumn {
  const char* Field;
  const char* Title;
  int Width;
};
// AddRow appends its values in this same order and the kGenCol indexes below count from it, so a
// moved or added column has to change in all three places.
constexpr TGenColumn kGenColumns[] = {
    {"NO", "#", 60}, {"TABLE_NAME", "Table Name", 0}, {"REC_CNT", "Records", 0}, {"MAX_ID", "Max. ID", 0},
    {"GEN_VAL", "Gen. Value", 0}};
constexpr int kGenColTable = 1, kGenColRecCnt = 2, kGenColMaxId = 3, kGenColGenVal = 4;
}  // namespace

TGenMaskDlg::TGenMaskDlg(TSettingsStore& aStore, const TAliasTree& aAliases, TDataMod& aResources,
                         std::function<void(const std::string&)> aLog, std::function<void()> aClearLog,
                         QWidget* aParent)
    : QDialog(aParent),
      fStore(aStore),
      fAliases(aAliases),
      fResources(aResources),
      fLog(std::move(aLog)),
      fClearLog(std::move(aClearLog)) {
  setObjectName("GenMaskDlg");
  setWindowTitle("Update generator Values (IB / FB databasaes only)");
  EditDb = Named(new QComboBox(this), "EditDb");
  EditGenMask = Named(new QComboBox(this), "EditGenMask");
  EditGenMask->setEditable(true);
  EditGenMask->addItems({"GEN_%", "%_ID"});
  EditGenMask->setCurrentText("%_ID");
  EditID = Named(new QLineEdit("ID", this), "EditID");
  rbCheck = Named(new QRadioButton("Check values only", this), "rbCheck");
  rbUpdate = Named(new QRadioButton("Update generator values", this), "rbUpdate");
  rbCheck->setChecked(true);
  RunBtn = Named(new QPushButton("Update Generators", this), "RunBtn");
  BitBtn2 = Named(new QPushButton("Close", this), "BitBtn2");
  EmptyTableBtn = Named(new QPushButton("Empty table", this), "EmptyTableBtn");
  Gauge = Named(new QProgressBar(this), "Gauge");
  Gauge->setTextVisible(false);
  // A range of 0 to 0 would turn the bar into a moving busy indicator, so an idle gauge has the
  // range 0 to 1 and the value 0.
  Gauge->setRange(0, 1);
  Gauge->setValue(0);

  DBGrid = Named(new TDBGridEhEx(this), "DBGrid");
  Table = new QStandardItemModel(0, std::size(kGenColumns), DBGrid);
  Table->setObjectName("Table");
  for (int c = 0; c < static_cast<int>(std::size(kGenColumns)); ++c) {
    Table->setHeaderData(c, Qt::Horizontal, kGenColumns[c].Title, Qt::DisplayRole);
    Table->setHeaderData(c, Qt::Horizontal, kGenColumns[c].Field, Qt::UserRole);
  }
  auto* sorted = new QSortFilterProxyModel(DBGrid);
  sorted->setSourceModel(Table);
  sorted->setSortRole(Qt::DisplayRole);
  DBGrid->setModel(sorted);
  DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 0; c < static_cast<int>(std::size(kGenColumns)); ++c) {
    DBGrid->SetColumnReadOnly(c, true);
    if (kGenColumns[c].Width) DBGrid->setColumnWidth(c, kGenColumns[c].Width);
  }
  // Zeros of the numbers show as empty cells. Their fields are 64-bit,
  // whose format the format box does not offer.
  for (const int c : {kGenColRecCnt, kGenColMaxId, kGenColGenVal}) DBGrid->SetFieldFormat(c, "#", false);
  DBGrid->setSortingEnabled(true);
  DBGrid->sortByColumn(kGenColRecCnt, Qt::DescendingOrder);
  DBGrid->SetSettings(&fStore);

  auto* form = new QFormLayout;
  form->addRow("Database", EditDb);
  form->addRow("Generator mask (% - tablename)", EditGenMask);
  form->addRow("ID field name", EditID);
  auto* modes = new QHBoxLayout;
  modes->addWidget(rbCheck);
  modes->addWidget(rbUpdate);
  modes->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(RunBtn);
  buttons->addWidget(EmptyTableBtn);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(modes);
  layout->addWidget(DBGrid, 1);
  layout->addWidget(Gauge);
  layout->addLayout(buttons);
  resize(620, 480);

  int first = -1;
  for (const TAliasNode* node : fAliases.Nodes()) {
    const TDatabaseData& db = node->Data().DbData();
    if (db.IsFolder()) {
      EditDb->addItem(style()->standardIcon(QStyle::SP_DirIcon), Q(node->Data().Caption));
      // QStandardItemModel keeps an item's flags under Qt::UserRole - 1. Zero clears them, so a
      // folder shows as a heading that can't be picked, and FindAlias skips it for the same
      // reason.
      EditDb->model()->setData(EditDb->model()->index(EditDb->count() - 1, 0), 0, Qt::UserRole - 1);
      continue;
    }
    EditDb->addItem(Q(db.DatabaseAlias));
    if (first < 0) first = EditDb->count() - 1;
  }
  // Selects the first entry that is no folder: with a folder at 0 and an alias at 1, that is 1.
  // With no alias at all it stays -1, nothing is selected and ChosenAlias turns to FallbackAlias.
  EditDb->setCurrentIndex(first);

  ShowError = [this](const QString& aText) { QMessageBox::warning(this, windowTitle(), aText); };
  Confirm = [this](const QString& aText) {
    return QMessageBox::question(this, windowTitle(), aText, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  connect(RunBtn, &QPushButton::clicked, this, [this] { RunBtnClick(); });
  connect(EmptyTableBtn, &QPushButton::clicked, this, [this] { EmptyTableBtnClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  DBGrid->LoadColumns();
}

TGenMaskDlg::~TGenMaskDlg() {
  // The thread is joined before any member goes away, since its work uses them through this. Calls
  // it has posted but that were not yet delivered are dropped along with the dialog.
  fStop = true;
  if (fWorker.joinable()) fWorker.join();
  DBGrid->SaveColumns();
  // The grid is a child widget and is destroyed only after this body, so it is parted from the
  // store once its columns are saved.
  DBGrid->SetSettings(nullptr);
}

// While work runs, a close only asks it to stop and keeps the result; the final call posted by
// StartWork then closes the dialog with it.
void TGenMaskDlg::done(int aResult) {
  // The work ends first: its connection and thread are the dialog's.
  if (Running()) {
    fStop = true;
    fCloseWhenDone = true;
    fCloseResult = aResult;
    return;
  }
  QDialog::done(aResult);
}

// Selects the entry of that name if it is enabled; otherwise returns false and leaves the
// selection as it was.
bool TGenMaskDlg::FindAlias(const std::string& aName) {
  for (int i = 0; i < EditDb->count(); ++i)
    if (EditDb->itemText(i) == Q(aName) && (EditDb->model()->flags(EditDb->model()->index(i, 0)) & Qt::ItemIsEnabled)) {
      EditDb->setCurrentIndex(i);
      return true;
    }
  return false;
}

// Gives a pointer into the alias tree or whatever FallbackAlias returns, and null when neither has
// one. Callers copy the data before starting work.
const TDBInfo_Data* TGenMaskDlg::ChosenAlias() const {
  if (EditDb->currentIndex() >= 0) {
    const std::string name = S(EditDb->currentText());
    for (const TAliasNode* node : fAliases.Nodes())
      if (!node->Data().DbData().IsFolder() && node->Data().DbData().DatabaseAlias == name) return &node->Data();
  }
  return FallbackAlias ? FallbackAlias() : nullptr;
}

// Queues aWork for the dialog's thread and returns at once. Calls posted from one thread run in
// the order they were posted, which the worker relies on: clearing the grid comes before its rows,
// and the end comes after them.
void TGenMaskDlg::Post(std::function<void()> aWork) {
  QMetaObject::invokeMethod(this, std::move(aWork), Qt::QueuedConnection);
}

void TGenMaskDlg::AddRow(const TGenValueRow& aRow) {
  QList<QStandardItem*> items;
  // The numbers are stored as numbers, not text, so the proxy sorts 9 below 10.
  for (const QVariant& value : {QVariant(static_cast<qlonglong>(aRow.No)), QVariant(Q(aRow.TableName)),
                                QVariant(static_cast<qlonglong>(aRow.RecCnt)),
                                QVariant(static_cast<qlonglong>(aRow.MaxId)),
                                QVariant(static_cast<qlonglong>(aRow.GenVal))}) {
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setEditable(false);
    items.append(item);
  }
  Table->appendRow(items);
  // The gauge follows the row's number within the table count: number 3 of 12 fills a quarter.
  Gauge->setValue(static_cast<int>(aRow.No));
}

void TGenMaskDlg::StartWork(std::function<bool(std::string& aError)> aWork) {
  if (Running()) return;
  // A finished thread stays joinable until it is joined, and assigning a new one over it would end
  // the program.
  if (fWorker.joinable()) fWorker.join();
  fStop = false;
  fDone = false;
  RunBtn->setEnabled(false);
  EmptyTableBtn->setEnabled(false);
  fWorker = std::thread([this, work = std::move(aWork)] {
    std::string error;
    bool ok = false;
    try {
      ok = work(error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The connection is each piece of work's own.
    fResources.TrSQL.reset();
    fResources.TDB.SetConnected(false);
    Post([this, ok, error] {
      fDone = true;
      RunBtn->setEnabled(true);
      EmptyTableBtn->setEnabled(true);
      // Work that fails with an empty error text ends without a message, but WorkDone still
      // reports false.
      if (!ok && !error.empty() && ShowError) ShowError(Q(error));
      emit WorkDone(ok);
      if (fCloseWhenDone) QDialog::done(fCloseResult);
    });
  });
}

void TGenMaskDlg::RunBtnClick() {
  const TDBInfo_Data* chosen = ChosenAlias();
  if (!chosen || Running()) return;
  TDBInfo_Data alias;
  alias.Assign(*chosen);
  TGenValuesOptions options;
  options.Mask = S(EditGenMask->currentText());
  options.IdField = S(EditID->text());
  options.Update = rbUpdate->isChecked();
  StartWork([this, alias, options](std::string& aError) {
    const auto log = [this](const std::string& aLine) {
      Post([this, aLine] {
        if (fLog) fLog(aLine);
      });
    };
    // A failed connection returns before the grid is cleared, so the old rows stay together with
    // the fGridAlias they came from.
    if (!TDbConnect(fResources, &alias, {}, log, aError)) return false;
    // Connected: the grid and the log start afresh, the grid now of this
    // alias's database.
    Post([this, alias] {
      Table->removeRows(0, Table->rowCount());
      fGridAlias = std::make_unique<TDBInfo_Data>();
      fGridAlias->Assign(alias);
      if (fClearLog) fClearLog();
    });
    TGenValuesHost host;
    host.Log = log;
    host.TableCount = [this](int aCount) {
      Post([this, aCount] {
        Gauge->setRange(0, aCount > 0 ? aCount : 1);
        Gauge->setValue(0);
      });
    };
    host.Row = [this](const TGenValueRow& aRow) { Post([this, aRow] { AddRow(aRow); }); };
    RunGenValues(fResources.TDB, options, host, &fStop);
    return true;
  });
}

void TGenMaskDlg::EmptyTableBtnClick() {
  if (Table->rowCount() == 0 || Running()) return;
  QModelIndex current = DBGrid->currentIndex();
  if (!current.isValid()) current = DBGrid->model()->index(0, 0);
  // The view's row is a sorted position, not the row in Table: the top line may be row 7 there.
  // With no current cell, the first line shown is taken.
  const int row = static_cast<QSortFilterProxyModel*>(DBGrid->model())->mapToSource(current).row();
  const std::string table = S(Table->item(row, kGenColTable)->text());
  // The table is one of the database the grid was filled from, whichever
  // alias is chosen now: that database is emptied, and named in the question.
  if (!fGridAlias) return;
  TDBInfo_Data alias;
  alias.Assign(*fGridAlias);
  const TDatabaseData& db = alias.DbData();
  if (Confirm && !Confirm(Q("Empty table: " + table + " of the database " + db.DatabaseAlias + " (" +
                            db.DatabaseName + ")?")))
    return;
  // The row is found again by its table's name: the grid may be sorted
  // meanwhile.
  StartWork([this, alias, table](std::string& aError) {
    const auto log = [this](const std::string& aLine) {
      Post([this, aLine] {
        if (fLog) fLog(aLine);
      });
    };
    if (!TDbConnect(fResources, &alias, {}, log, aError)) return false;
    EmptyGenTable(fResources.TDB, table);
    // Queued only once EmptyGenTable has returned; an exception from it skips this and leaves the
    // figures alone. The generator value keeps its old figure, while the two zeros show as empty
    // cells.
    Post([this, table] {
      for (int r = 0; r < Table->rowCount(); ++r)
        if (S(Table->item(r, kGenColTable)->text()) == table) {
          Table->item(r, kGenColRecCnt)->setData(QVariant(qlonglong{0}), Qt::DisplayRole);
          Table->item(r, kGenColMaxId)->setData(QVariant(qlonglong{0}), Qt::DisplayRole);
        }
    });
    return true;
  });
}

}  // namespace qor
