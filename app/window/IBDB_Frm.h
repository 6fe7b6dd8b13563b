// The main window: its pages, commands and menus, the settings it keeps,
// the process-wide log writer, and comparisons run off its thread with
// progress and a Terminate command.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QMainWindow>

#include "qorLogFile.h"
#include "vxCompareCmd.h"
#include "vxDbAliasMngr.h"
#include "vxEngineHost.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QWidget;

namespace qor {

class TSettingsStore;
class TDialogLoginAsker;
class TqorDataMod;
class TThreadRichEdit;
class TThreadSynMemo;
class tqorConfig;

// The log writer's prefix: "dd/mm/yyyy " with the date on; then
// "hh:mm:ss " with both on, "hh:mm:ss.zzz " with the time alone.
std::string LogLinePrefix(bool aDate, bool aTime, const std::tm& aNow, int aMilliseconds);

class TIBDBForm : public QMainWindow, public TSideInputs, public TEngineViews, public TCompareWindow {
  Q_OBJECT
 public:
  // The window reads and writes its settings in aStore and the comparison
  // options in aConfig; it installs its log writer as the engine's.
  TIBDBForm(TSettingsStore& aStore, tqorConfig& aConfig, QWidget* aParent = nullptr);
  ~TIBDBForm() override;

  static constexpr const char* kCaption = "Sorvane (x64)";

  // ---- pages
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheetComp = nullptr, *TabSheetUpdScript = nullptr, *TabSheetCompDb = nullptr, *TabSheetSrv = nullptr,
          *TabSheetOpt = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget *TabSheetProfile = nullptr, *TabSheetDBTree = nullptr, *TabSheetCompMetadata = nullptr;
  // Profiles
  QComboBox* EditProfile = nullptr;
  QTreeWidget* TreeProfiles = nullptr;
  QWidget* PanelProfilesCmpLog = nullptr;
  // DB-Tree
  QWidget *PanelDbTreeMain = nullptr, *PanelDbTreeMaster = nullptr, *PanelDbTreeTarget = nullptr;
  QTreeWidget* DBTree = nullptr;
  QTreeWidget* DiffGrid1 = nullptr;
  // Metadata
  QSplitter* SplitterMD = nullptr;
  QGroupBox *GroupBoxMDM = nullptr, *GroupBoxMDT = nullptr;
  QPlainTextEdit *MemoMetaDataM = nullptr, *MemoMetaDataT = nullptr;
  // Update script
  QWidget* PanelUpdScript = nullptr;
  QComboBox *ComboTreeSc = nullptr, *cbDbTypeSc = nullptr;
  QLineEdit* EditFileNameUpd = nullptr;
  QProgressBar* GaugeUpd = nullptr;
  TThreadSynMemo *UpdMemo = nullptr, *UpdErrMemo = nullptr;
  QTreeWidget *WrnTree = nullptr, *TreeView = nullptr;
  // Databases
  QWidget* PanelDbAliases = nullptr;
  QTreeWidget* VTSrv = nullptr;
  QWidget* PanelComp = nullptr;  // hidden: filled by the command line and the profile commands
  QToolBar* ToolBarCompDb = nullptr;
  QComboBox *cbDBTypeM = nullptr, *cbDBTypeT = nullptr, *cbDbScM = nullptr, *cbDbScT = nullptr;
  QComboBox *ComboTreeM = nullptr, *ComboTreeT = nullptr;
  QLineEdit *FilenameEditM = nullptr, *FilenameEditT = nullptr;
  // IB/FB services
  TThreadRichEdit* LogMemoGbk = nullptr;
  QComboBox* ComboTreeS = nullptr;
  QCheckBox* cbSaveLogSrv = nullptr;
  QLineEdit* FilenameEditLogSrv = nullptr;
  // Log
  TThreadSynMemo* LogMemoSum = nullptr;
  // The compare log panel, moved between "Databases" and "Profiles".
  QWidget* PanelCmpLog = nullptr;
  TThreadSynMemo* LogMemo = nullptr;
  QProgressBar* Gauge = nullptr;
  QCheckBox *cbLogDate = nullptr, *cbLogTime = nullptr, *cbFullLog = nullptr, *cbSaveLogCmp = nullptr;
  QLineEdit* FilenameEditLogCmp = nullptr;
  QLabel* PanelCmpErr = nullptr;

  // ---- commands
  QAction *CmdConfig = nullptr, *CmdExit = nullptr, *CmdHelp = nullptr, *CmdAbout = nullptr;
  QAction *CmdClearLog = nullptr, *CmdWindowSize = nullptr, *CmdDbListView = nullptr, *CmdBreakOnError = nullptr;
  QAction *CmdCompare = nullptr, *CmdTerminate = nullptr, *CmdGenUpdate = nullptr;
  // Present, never shown: the tools that have no menu entry.
  QAction *CmdSyncData = nullptr, *CmdSyncTables = nullptr, *CmdDropCtr = nullptr, *CmdDBCreateScript = nullptr,
          *CmdDropObjects = nullptr, *CmdExtractDbSeparate = nullptr, *CmdCheckVersion = nullptr,
          *CmdGetNewVersion = nullptr;
  QMenu *MenuFile = nullptr, *MenuTools = nullptr, *MenuHelp = nullptr;

  // ---- fields
  TLogFile LogFileCmp, LogFileSrv;
  int BackupOptions = 10, RestoreOptions = 48, ValidateOptions = 194, RestorePageSize = 1024;
  int UpdateTreeMode = 0;
  std::string HelpFile;
  TAliasTree Aliases;  // the alias tree VTSrv shows

  // ---- operations
  void WriteLogLine(const std::string& LogLine);
  void AddToLogSum(const std::string& Str) override;
  void SaveMainSettings() override;
  void PageControl1Change();
  void CmdClearLogExecute();
  void CmdWindowSizeExecute();
  void CmdHelpExecute();
  void CmdConfigExecute();
  void CmdAboutExecute();
  // Runs the Compare command of the hidden inputs off the window's thread;
  // False when one is running already. CompareFinished tells its end.
  bool CmdCompareExecute();
  void CmdTerminateExecute();
  bool CompareRunning() const { return fWorker.joinable(); }
  void cbSaveLogCmpClick();
  void cbSaveLogSrvClick();

  // ---- TSideInputs: a snapshot taken when the command starts
  TSideInput MasterSide() const override;
  TSideInput TargetSide() const override;
  bool FullLog() const override { return fFullLog; }
  // ---- TCompareWindow
  std::string ResultFileName() const override;
  void ClearViews() override;
  void ShowCmpMsg(TMsgManager& aMessages) override;
  void HideCmpMsg() override;
  // ---- TEngineViews, called from the comparison's thread
  void ShowMetadata(const std::vector<std::string>& aMaster, const std::vector<std::string>& aTarget) override;
  void ShowUpdateScript(const std::vector<std::string>& aLines, TDatabaseType aDialect) override;
  void ShowErrors(TMsgManager& aMessages) override;
  void SetProgress(int aValue, int aMaxValue) override;
  void StepProgress() override;
  void SetUpdateProgress(int aValue, int aMaxValue) override;

  TqorDataMod& DataMod() { return *fDataMod; }

 signals:
  void CompareFinished(bool aResult);

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void BuildPages();
  void BuildActions();
  void LoadMainSettings();
  void SyncComboBoxes();
  // Runs aWork on the window's thread: at once when called there, else
  // queued (aWait: the caller waits for it).
  void OnGui(std::function<void()> aWork, bool aWait);
  void SetCommandsRunning(bool aRunning);
  void CompareDone(bool aResult);
  TSideInput ReadSide(bool aTarget) const;

  TSettingsStore& fStore;
  tqorConfig& fConfig;
  std::unique_ptr<TDialogLoginAsker> fLoginAsker;
  std::unique_ptr<TqorDataMod> fDataMod;
  std::unique_ptr<TCompareCommands> fCommands;
  TDbManager fDbManager;
  // Read by the log writer on any thread.
  std::atomic<bool> fLogDate{true}, fLogTime{true}, fFullLog{true};
  TSideInput fMasterSnap, fTargetSnap;
  std::string fResultSnap;
  std::thread fWorker;
  std::atomic<bool> fWorkerDone{true};
  bool fCloseAfterCompare = false;
  std::mutex fStatusSection;
  std::string fStatusLine;  // the last log line, shown by fStatusTimer
  QTimer* fStatusTimer = nullptr;
};

}  // namespace qor
