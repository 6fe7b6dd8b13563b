// The generator-values dialog: for one InterBase/Firebird alias it lists
// every user table with its record count, the largest value of its ID
// column and the current value of the generator a mask names after it,
// reports the differences to the log and, in update mode, sets each
// differing generator; "Empty table" deletes the rows of the chosen table.
// Runs and emptyings go on a worker thread of their own; the window stays
// free, and the dialog closes only when the work has ended.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

namespace qor {

class TAliasTree;
class TDBInfo_Data;
class TDataMod;
class TDBGridEhEx;
class TSettingsStore;
struct TGenValueRow;

class TGenMaskDlg : public QDialog {
  Q_OBJECT
 public:
  // aLog writes a line to the window's log (from any thread); aClearLog
  // empties it (on the window's thread).
  TGenMaskDlg(TSettingsStore& aStore, const TAliasTree& aAliases, TDataMod& aResources,
              std::function<void(const std::string&)> aLog, std::function<void()> aClearLog,
              QWidget* aParent = nullptr);
  ~TGenMaskDlg() override;

  QComboBox* EditDb;
  QComboBox* EditGenMask;
  QLineEdit* EditID;
  QRadioButton *rbCheck, *rbUpdate;
  QPushButton *RunBtn, *BitBtn2, *EmptyTableBtn;
  QProgressBar* Gauge;
  TDBGridEhEx* DBGrid;
  QStandardItemModel* Table;

  // Chooses the alias of that name; False when there is none.
  bool FindAlias(const std::string& aName);
  // The alias used when none is chosen (the window's target alias).
  std::function<const TDBInfo_Data*()> FallbackAlias;
  // The message and confirmation boxes; tests replace them.
  std::function<void(const QString&)> ShowError;
  std::function<bool(const QString&)> Confirm;

  void RunBtnClick();
  void EmptyTableBtnClick();
  bool Running() const { return fWorker.joinable() && !fDone; }

 signals:
  // A run or an emptying has ended (aOk: without an error).
  void WorkDone(bool aOk);

 protected:
  void done(int aResult) override;

 private:
  const TDBInfo_Data* ChosenAlias() const;
  void AddRow(const TGenValueRow& aRow);
  void StartWork(std::function<bool(std::string& aError)> aWork);
  void Post(std::function<void()> aWork);

  TSettingsStore& fStore;
  const TAliasTree& fAliases;
  TDataMod& fResources;
  std::function<void(const std::string&)> fLog;
  std::function<void()> fClearLog;
  // The alias of the database the grid's rows were read from.
  std::unique_ptr<TDBInfo_Data> fGridAlias;
  std::thread fWorker;
  std::atomic<bool> fStop{false}, fDone{true};
  bool fCloseWhenDone = false;
  int fCloseResult = 0;
};

}  // namespace qor
