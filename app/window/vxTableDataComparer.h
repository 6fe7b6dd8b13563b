// The "Table data comparer" page: two aliases and a table of each, the key,
// data and exclude fields, optional SELECTs and script options; "Compare
// data" runs the table-data comparer off the window's thread with a
// progress bar per side and Terminate, and hands the statements to the
// update page through the executor of the target's type.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QWidget>

#include "access/qorDBEngine.h"
#include "access/tabledata/qorTableDataComparer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QsciScintilla;

namespace qor {

class TAliasTree;
class TDBInfo_Data;
class TSettingsStore;
class TSQLExec;
class TqorDataMod;

class TFormTableDataComparer : public QWidget {
  Q_OBJECT
 public:
  TFormTableDataComparer(TSettingsStore& aStore, const TAliasTree& aAliases, TqorDataMod& aDataMod,
                         QWidget* aParent = nullptr);
  ~TFormTableDataComparer() override;

  static constexpr const char* kSection = "TableDataComparer";

  // ---- controls
  QComboBox *EditDBM = nullptr, *EditDBT = nullptr;
  QToolButton *BtnM = nullptr, *BtnT = nullptr;
  QComboBox *EditTableM = nullptr, *EditTableT = nullptr;
  QLabel *LabelTableM = nullptr, *LabelTableT = nullptr;
  QLineEdit *EditKeyFields = nullptr, *EditDataFields = nullptr, *EditExcludeFields = nullptr;
  QCheckBox *EditInsert = nullptr, *EditUpdate = nullptr, *EditDelete = nullptr;
  QCheckBox *cbConnect = nullptr, *cbNames = nullptr, *cbDialect = nullptr, *cbLocalSQL = nullptr, *cbUpdImm = nullptr;
  QLineEdit *ScriptFileName = nullptr, *BlobFileName = nullptr;
  QPlainTextEdit *EditSQLM = nullptr, *EditSQLT = nullptr;
  QPushButton *DefSQLMBtn = nullptr, *DefSQLTBtn = nullptr;
  QComboBox* cbEncode = nullptr;
  QPushButton *BtnCompare = nullptr, *BtnTerminate = nullptr;
  QProgressBar *ProgressBarM = nullptr, *ProgressBarT = nullptr;
  QsciScintilla* MemoScript = nullptr;
  QPlainTextEdit *MemoLog = nullptr, *MemoErr = nullptr;

  TTableDataComparer TableDataComparer;
  TQORConnection ConnectionMaster, ConnectionTarget;
  std::string TableMaster, TableTarget;

  // ---- hooks of the main window
  // The target alias's name for the update page's "Save To:" selector.
  std::function<void(const std::string&)> OnScriptAlias;
  // The statements of a finished run, for the update page.
  std::function<void(TSQLExec*)> OnResult;
  // A line for the program's log.
  std::function<void(const std::string&)> OnLogLine;
  // The login of an InterBase/Firebird alias stored without user name or
  // password, asked at each "Connect"; the login dialog unless replaced.
  std::function<bool(const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                     std::string& aRoleName)>
      AskLogin;
  // The question before "Update immediately" changes the target's rows;
  // a Yes/No box unless replaced.
  std::function<bool(const QString& aQuestion)> AskUpdateImmediately;
  // False while the window's own run holds the executors.
  std::function<bool()> CanRun;

  // ---- commands
  void SyncAliases();
  // "Connect" of a side: connects to its alias and reads its tables off the
  // window's thread; TablesListed tells the end. Choosing an alias does the
  // same by itself (aChosen: no message box, and an alias that needs a
  // login first waits for Connect). False when nothing was started (no
  // alias, or the login was cancelled).
  bool GetTables(bool aTarget, bool aChosen = false);
  bool ListingTables(bool aTarget) const { return fListing[aTarget ? 1 : 0] != 0; }
  void DefSQLClick(bool aTarget);
  // Starts the comparison off the window's thread; False when it did not
  // start (a check failed or a run is going on). CompareFinished tells the end.
  bool BtnCompareClick();
  void CmdTerminateExecute();
  bool Running() const { return fWorker.joinable(); }

 signals:
  // The table list of a side arrived (aListed) or could not be read; a
  // list asked for before the side's last choice is dropped unannounced.
  void TablesListed(bool aTarget, bool aListed);
  void CompareFinished(bool aResult);
  // A run started (True) or ended.
  void RunningChanged(bool aRunning);

 protected:
  // The page connects its sides when it is first shown.
  void showEvent(QShowEvent* aEvent) override;

 private:
  const TDBInfo_Data* Alias(bool aTarget) const;
  void TablesArrived(bool aTarget, int aGeneration, bool aListed, const std::vector<std::string>& aNames,
                     const std::string& aError, bool aChosen);
  void AliasChanged(bool aTarget);
  void SelectTable(QComboBox* aBox, const std::string& aName);
  void AddLine(QPlainTextEdit* aPane, const std::string& aLine);
  void CompareDone(bool aResult, TSQLExec* aExec);
  QString UpdateImmediatelyQuestion() const;
  void SetRunning(bool aRunning);
  void LoadSettings();
  void SaveSettings();

  TSettingsStore& fStore;
  const TAliasTree& fAliases;
  TqorDataMod& fDataMod;
  std::thread fWorker;
  // The table lists being read, each on a thread and connection of its own
  // (a slow server never holds the window, nor the comparison's connections).
  struct TListing {
    std::thread Worker;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  std::vector<TListing> fListings;
  // Per side: the number of the last list asked for (a result of an older
  // one is dropped), whether one is being read, and whether the side's
  // alias was connected to (or tried) since it was chosen.
  int fListGeneration[2] = {0, 0};
  int fListing[2] = {0, 0};
  bool fTried[2] = {false, false};
  bool fSyncing = false;
  // The run counts the rows "Update immediately" would change; the next run
  // changes them (the question was answered Yes).
  bool fPreview = false, fConfirmed = false;
};

}  // namespace qor
