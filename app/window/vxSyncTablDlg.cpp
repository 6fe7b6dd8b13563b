#include "window/vxSyncTablDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/base/qorMsg.h"
#include "model/objects/qorCompObj.h"
#include "vxDropConstraints.h"
#include "vxEngineHost.h"
#include "vxSync_Tabl.h"
#include "window/vxQtText.h"

namespace qor {

namespace {
void SyncDlgLog(const std::string& aLine) {
  if (LogNextLineProc) LogNextLineProc(aLine);
}
}  // namespace

TSyncTablDlg::TSyncTablDlg(const QStringList& aAliases, const QString& aMaster, const QString& aTarget,
                           std::function<const TDatabaseData*(const QString&)> aAliasOf, TLoginAsker* aLogin,
                           bool aBreakOnError, QWidget* aParent)
    : QDialog(aParent), fAliasOf(std::move(aAliasOf)), fLogin(aLogin), fBreakOnError(aBreakOnError) {
  setObjectName("SyncTablDlg");
  setWindowTitle("Sync Tables...");
  auto combo = [&](QComboBox*& aBox, const char* aName, const QString& aChosen) {
    aBox = new QComboBox(this);
    aBox->setObjectName(aName);
    aBox->addItems(aAliases);
    aBox->setCurrentIndex(static_cast<int>(aAliases.indexOf(aChosen)));
    aBox->setMinimumContentsLength(24);
    connect(aBox, &QComboBox::currentIndexChanged, this, [this] { ClearLists(); });
  };
  combo(Edit1, "Edit1", aMaster);
  combo(Edit2, "Edit2", aTarget);
  auto list = [&](QListWidget*& aList, const char* aName) {
    aList = new QListWidget(this);
    aList->setObjectName(aName);
    aList->setSortingEnabled(true);
    aList->setMinimumHeight(220);
  };
  list(ListBox1, "ListBox1");
  list(ListBox2, "ListBox2");
  auto arrow = [&](QToolButton*& aButton, const char* aName, const char* aText, void (TSyncTablDlg::*aClick)()) {
    aButton = new QToolButton(this);
    aButton->setObjectName(aName);
    aButton->setText(aText);
    connect(aButton, &QToolButton::clicked, this, aClick);
  };
  arrow(BtnAddOne, "BtnAddOne", ">", &TSyncTablDlg::BtnAddOneClick);
  arrow(BtnAddAll, "BtnAddAll", ">>", &TSyncTablDlg::BtnAddAllClick);
  arrow(BtnDelOne, "BtnDelOne", "<", &TSyncTablDlg::BtnDelOneClick);
  arrow(BtnDelAll, "BtnDelAll", "<<", &TSyncTablDlg::BtnDelAllClick);
  auto button = [&](QPushButton*& aButton, const char* aName, const char* aText) {
    aButton = new QPushButton(aText, this);
    aButton->setObjectName(aName);
    aButton->setAutoDefault(false);
  };
  button(BtnShow, "BtnShow", "Show Tables");
  button(BtnMove, "BtnMove", "Move Data");
  button(BtnClose, "BtnClose", "Close");
  connect(BtnShow, &QPushButton::clicked, this, [this] { BtnShowClick(); });
  connect(BtnMove, &QPushButton::clicked, this, [this] { BtnMoveClick(); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { reject(); });

  auto* aliases = new QFormLayout;
  aliases->addRow("Master DataBase:", Edit1);
  aliases->addRow("Target DataBase:", Edit2);
  auto* arrows = new QVBoxLayout;
  arrows->addStretch();
  for (QToolButton* b : {BtnAddOne, BtnAddAll, BtnDelOne, BtnDelAll}) arrows->addWidget(b);
  arrows->addStretch();
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel("Tables of the master:", this), 0, 0);
  lists->addWidget(new QLabel("Tables to move:", this), 0, 2);
  lists->addWidget(ListBox1, 1, 0);
  lists->addLayout(arrows, 1, 1);
  lists->addWidget(ListBox2, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnShow);
  buttons->addStretch();
  buttons->addWidget(BtnMove);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(aliases);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);
}

TSyncTablDlg::~TSyncTablDlg() {
  if (fWorker.joinable()) fWorker.join();
  fMaster.SetConnected(false);
  fTarget.SetConnected(false);
}

void TSyncTablDlg::closeEvent(QCloseEvent* aEvent) {
  if (fRunning) {
    aEvent->ignore();
    return;
  }
  QDialog::closeEvent(aEvent);
}

void TSyncTablDlg::reject() {
  if (!fRunning) QDialog::reject();
}

void TSyncTablDlg::ClearLists() {
  if (fRunning) return;
  ListBox1->clear();
  ListBox2->clear();
}

void TSyncTablDlg::MoveOne(QListWidget* aFrom, QListWidget* aTo) {
  const int row = aFrom->currentRow();
  if (row < 0) return;
  std::unique_ptr<QListWidgetItem> item(aFrom->takeItem(row));
  const QString text = item->text();
  aTo->addItem(item.release());
  const QList<QListWidgetItem*> found = aTo->findItems(text, Qt::MatchExactly);
  if (!found.isEmpty()) aTo->setCurrentItem(found.front());
  // The source keeps its selection where it was, or on its last entry.
  if (aFrom->count() > 0) aFrom->setCurrentRow(std::min(row, aFrom->count() - 1));
}

void TSyncTablDlg::MoveAll(QListWidget* aFrom, QListWidget* aTo) {
  aTo->clear();
  while (aFrom->count() > 0) aTo->addItem(aFrom->takeItem(0));
  if (aTo->count() > 0) aTo->setCurrentRow(0);
}

void TSyncTablDlg::SetRunning(bool aRunning) {
  fRunning = aRunning;
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, BtnShow, BtnMove, BtnClose, BtnAddOne, BtnDelOne,
                                                    BtnAddAll, BtnDelAll, ListBox1, ListBox2})
    w->setEnabled(!aRunning);
  if (aRunning) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
}

void TSyncTablDlg::Run(std::function<bool()> aWork, std::function<void(bool)> aDone) {
  if (fWorker.joinable()) fWorker.join();
  SetRunning(true);
  fWorker = std::thread([this, work = std::move(aWork), done = std::move(aDone)] {
    bool result = false;
    try {
      result = work();
    } catch (const std::exception& e) {
      SyncDlgLog(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, result, done] {
          if (fWorker.joinable()) fWorker.join();
          SetRunning(false);
          if (done) done(result);
          emit WorkFinished(result);
        },
        Qt::QueuedConnection);
  });
}

bool TSyncTablDlg::AliasData(const QComboBox* aBox, TDatabaseData& aData, const char* aMissing) {
  const TDatabaseData* d = aBox->currentIndex() >= 0 && fAliasOf ? fAliasOf(aBox->currentText()) : nullptr;
  if (!d) {
    ShowMsg(aMissing);
    return false;
  }
  aData.Assign(*d);
  if ((aData.UserName.empty() || aData.Password.empty()) && fLogin) {
    fLogin->AskDatabaseLogin(aData.DatabaseName, aData.UserName, aData.Password, aData.RoleName);
    if (aData.Password.empty()) return false;
  }
  return true;
}

void TSyncTablDlg::BtnShowClick() {
  if (fRunning) return;
  ClearLists();
  auto master = std::make_shared<TDatabaseData>();
  auto target = std::make_shared<TDatabaseData>();
  if (!AliasData(Edit1, *master, "Master alias not defined...")) return;
  if (!AliasData(Edit2, *target, "Target alias not defined...")) return;
  auto listed = std::make_shared<QStringList>();
  Run(
      [this, master, target, listed] {
        std::string error;
        if (!ConnectFirebirdAlias(fMaster, *master, "Master ", error) ||
            !ConnectFirebirdAlias(fTarget, *target, "Target ", error)) {
          SyncDlgLog(error);
          fMaster.SetConnected(false);
          fTarget.SetConnected(false);
          return false;
        }
        for (const std::string& t : TTableSync::ListTables(fMaster)) listed->push_back(Q(t));
        return true;
      },
      [this, listed](bool aResult) {
        if (!aResult) return;
        ListBox1->addItems(*listed);
        if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
      });
}

void TSyncTablDlg::BtnMoveClick() {
  if (fRunning || ListBox2->count() == 0) return;
  std::vector<std::string> tables;
  for (int i = 0; i < ListBox2->count(); ++i) tables.push_back(S(ListBox2->item(i)->text()));
  const bool breakOnError = fBreakOnError;
  Run(
      [this, tables, breakOnError] {
        if (!fMaster.Connected() || !fTarget.Connected()) {
          SyncDlgLog("Show the tables first: the databases are not connected.");
          return false;
        }
        TTableSync sync(fMaster, fTarget);
        sync.BreakOnError = breakOnError;
        const bool ok = sync.MoveTables(tables);
        SyncDlgLog("< Process finished! >");
        return ok;
      },
      {});
}

}  // namespace qor
