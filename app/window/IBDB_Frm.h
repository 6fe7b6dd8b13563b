// The main window: its pages, commands and menus, the settings it keeps,
// the process-wide log writer, and comparisons run off its thread with
// progress and a Terminate command.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "model/objects/qorCompObj.h"
#include "qorLogFile.h"
#include "vxCompareCmd.h"
#include "vxDbAliasMngr.h"
#include "vxEngineHost.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qor {

class TSettingsStore;
class TDialogLoginAsker;
class TqorDataMod;
class TThreadRichEdit;
class TThreadSynMemo;
class TUpdScriptPage;
class TFormSQLEditor;
class TFormTableDataComparer;
class tqorConfig;
class TVTDataTree;
class TDiffGrid;
class TObjTree;
class TProfileData;
class TComboTreeProfile;
class TSrvThread;
class TSrvOptionsDlg;
class TDataMod;
class TGenMaskDlg;

class TIBDBForm : public QMainWindow, public TSideInputs, public TEngineViews, public TCompareWindow {
  Q_OBJECT
 public:
  // The window reads and writes its settings in aStore and the comparison
  // options in aConfig; it installs its log writer as the engine's.
  TIBDBForm(TSettingsStore& aStore, tqorConfig& aConfig, QWidget* aParent = nullptr);
  ~TIBDBForm() override;

  static constexpr const char* kCaption = "Sorvane (x64)";
  // An alias selector entry's depth in the alias tree (0: top level).
  static constexpr int kAliasDepthRole = Qt::UserRole + 20;

  // ---- pages
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheetComp = nullptr, *TabSheetUpdScript = nullptr, *TabSheetCompDb = nullptr, *TabSheetSrv = nullptr,
          *TabSheetOpt = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget *TabSheetProfile = nullptr, *TabSheetDBTree = nullptr, *TabSheetCompMetadata = nullptr;
  // Profiles
  TComboTreeProfile* EditProfile = nullptr;
  QTreeView* TreeProfiles = nullptr;
  QWidget* PanelProfilesCmpLog = nullptr;
  // DB-Tree
  QWidget *PanelDbTreeMain = nullptr, *PanelDbTreeMaster = nullptr, *PanelDbTreeTarget = nullptr;
  TVTDataTree* DBTree = nullptr;
  TDiffGrid* DiffGrid1 = nullptr;
  // Metadata
  QSplitter* SplitterMD = nullptr;
  QGroupBox *GroupBoxMDM = nullptr, *GroupBoxMDT = nullptr;
  QPlainTextEdit *MemoMetaDataM = nullptr, *MemoMetaDataT = nullptr;
  // Update script: the page's tree, script view, warnings and commands.
  TUpdScriptPage* UpdPage = nullptr;
  QWidget* PanelUpdScript = nullptr;
  QComboBox *ComboTreeSc = nullptr, *cbDbTypeSc = nullptr;
  // The database the update page's commands (F8, F9, Load) run against.
  QLabel* LabelUpdTarget = nullptr;
  QLineEdit* EditFileNameUpd = nullptr;
  QProgressBar* GaugeUpd = nullptr;
  // Databases
  QWidget* PanelDbAliases = nullptr;
  QTreeWidget* VTSrv = nullptr;
  QLabel* PanelAliasCount = nullptr;  // "Selected: N" below the alias tree
  QMenu* PopupMenuDb = nullptr;
  QWidget* PanelComp = nullptr;  // hidden: filled by the command line and the profile commands
  QToolBar* ToolBarCompDb = nullptr;
  QComboBox *cbDBTypeM = nullptr, *cbDBTypeT = nullptr, *cbDbScM = nullptr, *cbDbScT = nullptr;
  QComboBox *ComboTreeM = nullptr, *ComboTreeT = nullptr;
  QLineEdit *FilenameEditM = nullptr, *FilenameEditT = nullptr;
  // Browse for a side's script files, beside their field.
  QToolButton *BtnBrowseM = nullptr, *BtnBrowseT = nullptr;
  QLabel *LabelDbNameM = nullptr, *LabelDbNameT = nullptr;
  // IB/FB services
  TThreadRichEdit* LogMemoGbk = nullptr;
  QComboBox* ComboTreeS = nullptr;
  QLabel *LabelDBNameS = nullptr, *LabelFileBkp = nullptr, *LabelFileRst = nullptr;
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
  // The maintenance tools on the Tools menu; those still hidden have no
  // menu entry (IBDB_Frm_Tools.cpp says which).
  QAction *CmdSyncData = nullptr, *CmdSyncTables = nullptr, *CmdDropCtr = nullptr, *CmdDBCreateScript = nullptr,
          *CmdDropObjects = nullptr, *CmdExtractDbSeparate = nullptr, *CmdCheckVersion = nullptr,
          *CmdGetNewVersion = nullptr;
  QMenu *MenuFile = nullptr, *MenuTools = nullptr, *MenuHelp = nullptr;
  // The alias and folder commands of the alias tree.
  QAction *CmdAddAlias = nullptr, *CmdCpyAlias = nullptr, *CmdEdtAlias = nullptr, *CmdDelAlias = nullptr;
  QAction *CmdFolderAdd = nullptr, *CmdFolderEdt = nullptr, *CmdFolderDel = nullptr;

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
  // A run of the window's goes, or the table-data page's, which fills the
  // executors the window's runs use.
  bool CompareRunning() const;
  void cbSaveLogCmpClick();
  void cbSaveLogSrvClick();

  // ---- aliases. Every command that changes the tree saves the alias file.
  // New alias (aCopy: a copy of the focused alias) through the alias dialog.
  void CmdAddAliasExecute(bool aCopy = false);
  void CmdCpyAliasExecute() { CmdAddAliasExecute(true); }
  void CmdEdtAliasExecute();
  void CmdDelAliasExecute();
  void CmdFolderAddExecute();
  void CmdFolderEdtExecute();
  void CmdFolderDelExecute();
  void CmdDbListViewExecute(bool aShow);
  // The focused node of the alias tree; nullptr when none.
  TAliasNode* CurSrvNode() const;
  TDBInfo_Data* CurSrvDbInfoData() const;
  void SetCurSrvNode(const TAliasNode* aNode);
  // The largest ID of the tree; 0 when empty.
  std::int32_t CurSrvMaxID() const;
  // The database names of the checked aliases, in tree order (aDatabases may
  // be null); none checked: the service page's alias, and False.
  bool VTSrvChecked(std::vector<std::string>* aDatabases) const;
  bool IsChecked(const TAliasNode* aNode) const { return fChecked.contains(aNode); }
  void SetChecked(const TAliasNode* aNode, bool aChecked);
  int AliasCheckCount() const { return fAliasCheckCount; }
  // The alias an alias selector shows; nullptr when none.
  const TDBInfo_Data* ComboAlias(const QComboBox* aBox) const;
  // Fills every alias selector from the tree, keeping each one's choice.
  void SyncComboBoxes();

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

  // ---- the Compare page and the commands of a comparison (IBDB_Frm_Compare.cpp)
  QToolBar *ToolBarDBTree = nullptr, *ToolBarCompare = nullptr, *ToolBarAliases = nullptr;
  QLineEdit* EditSearchTree = nullptr;  // finds an object of the tree by its name
  QAction *CmdShowDiff = nullptr, *CmdDBTreeExpand = nullptr, *CmdDBTreeCollapse = nullptr;
  QAction *CmdCompareUpdate = nullptr, *CmdExecuteScript = nullptr, *CmdUpdScriptSave = nullptr,
          *CmdSaveMetadataM = nullptr, *CmdSaveMetadataT = nullptr, *CmdShowErr = nullptr;
  QMenu *MenuCompare = nullptr, *MenuDatabases = nullptr;
  void BuildDataTree(TObjs* aMaster, TObjs* aTarget) override;
  void CmdShowDiffExecute();
  void CmdSaveMetadataExecute(bool aTarget);
  // ---- the update page's commands (IBDB_Frm_Update.cpp)
  // "Load script from file...": aFileName, or the open dialog when empty.
  void CmdUpdScriptLoadExecute(const std::string& aFileName = {});
  // F8 and F9 off the window's thread; False when a run is going on or
  // nothing can run. RunFinished tells the end.
  bool CmdExecuteStatementExecute();
  bool CmdExecuteScriptExecute();
  // Compare & Update over the ticked aliases (or the chosen target).
  bool CmdCompareUpdateExecute();
  void CmdUpdScriptSaveExecute();
  // The modal message viewer after a load; tests replace it.
  std::function<void(TMsgManager&)> ShowLoadMessages;
  // The open dialog of the load command; tests replace it.
  std::function<std::string()> AskScriptFileName;
  void BuildUpdateTree() override;
  void FillWarningsTree(TSorvane& aSorvane) override;
  void AddErrorWarnings(TCustomSQLExec& aExec) override;
  // ---- TCompareWindow: the alias tree for Compare & Update
  std::vector<std::string> CheckedAliases() const override;
  void SetAliasChecked(const std::string& aCaption, bool aChecked) override;
  bool FocusTargetAlias(const std::string& aCaption) override;
  std::string TargetAliasCaption() const override;

  // ---- the profile page's commands (IBDB_Frm_Profiles.cpp)
  QToolBar *ToolBarProfiles = nullptr, *ToolBarProfilesActions = nullptr;
  QLabel* PanelProfilesCmpErr = nullptr;
  QAction *CmdProfileAdd = nullptr, *CmdProfileCpy = nullptr, *CmdProfileEdit = nullptr, *CmdProfileDel = nullptr,
          *CmdProfileFolderAdd = nullptr, *CmdProfileFolderEdit = nullptr, *CmdProfileFolderDel = nullptr,
          *CmdProfileSaveToINI = nullptr;
  QAction *CmdProfileCompareDatabases = nullptr, *CmdProfileCompareUpdate = nullptr, *CmdProfileBreakOnError = nullptr,
          *CmdProfileTerminate = nullptr, *CmdProfileExtractMetadata = nullptr;
  // Compare the selected profile's databases, or compare and update its
  // target (repeatedly when the settings say so), off the window's thread;
  // False when refused or a run is going on. RunFinished tells the end.
  bool CmdProfileCompareDatabasesExecute();
  bool CmdProfileCompareUpdateExecute();
  void CmdProfileTerminateExecute();
  void CmdProfileBreakOnErrorExecute();
  void ShowProfilesCmpMsg(TMsgManager& aMessages) override;
  void HideProfilesCmpMsg() override;

  // ---- the InterBase/Firebird services page (IBDB_Frm_Services.cpp)
  QToolBar* ToolBarSrv = nullptr;
  QLabel* LabelDbS = nullptr;      // "Database:" before ComboTreeS
  QLabel* StatusPanel1 = nullptr;  // the status bar's second panel: the state of the last task
  QAction *CmdDatabaseBackup = nullptr, *CmdDatabaseRestore = nullptr, *CmdDatabaseValidate = nullptr,
          *CmdOptionsVerbose = nullptr;
  // The options of the last confirmed dialog, given to the tasks it starts.
  int CurBackupOptions = 10, CurRestoreOptions = 48, CurValidateOptions = 194;
  // Ask for the options, then start the task for every ticked alias, or
  // for the alias of ComboTreeS when none is ticked.
  void CmdDatabaseBackupExecute();
  void CmdDatabaseRestoreExecute();
  void CmdDatabaseValidateExecute();
  void BatchBackup();
  void BatchRestore();
  void BatchValidate();
  // Start one task for aAlias; return once its thread runs.
  void DatabaseBackup(const TDBInfo_Data* aAlias);
  void DatabaseRestore(const TDBInfo_Data* aAlias);
  void DatabaseValidate(const TDBInfo_Data* aAlias);
  // A task's line, and its end (on the window's thread).
  void ServiceTextNotify(TSrvThread& aSender, const std::string& aText);
  void ServiceThreadTerminate(TSrvThread& aSender);
  // True while a task runs; the window then refuses to close.
  bool ServicesRunning();
  // Shows an option dialog modally, True on OK; tests replace it.
  std::function<bool(TSrvOptionsDlg&)> ExecServiceOptions;

  // ---- the maintenance tools (IBDB_Frm_Tools.cpp): each runs off the
  // window's thread, the log lines going to the compare log.
  // Drops the chosen kinds of constraints of one Firebird alias.
  void CmdDropCtrExecute();
  // The dialog that moves the rows of chosen tables between two Firebird aliases.
  void CmdSyncTablesExecute();
  // Moves every table's rows and the generators from the master alias to the target alias.
  void CmdSyncDataExecute();
  // The script that creates the whole database of an alias, and the one
  // that drops every object of it, saved to a file; the structure of an
  // alias written as one file per object into a directory.
  bool CmdDBCreateScriptExecute();
  bool CmdDropObjectsExecute();
  bool CmdExtractDbSeparateExecute();
  // Shows a tool's dialog modally, True on OK; and asks a Yes/No question.
  // Tests replace them.
  std::function<bool(QDialog&)> ExecToolDialog;
  std::function<bool(const QString&)> AskToolQuestion;
  // Asked once before Execute script runs the update script (Yes runs it).
  std::function<bool(const QString&)> AskExecuteScript;
  // The question: the database the script runs against and how many of its
  // statements destroy data.
  QString ExecuteScriptQuestion() const;
  // The database the update script's executor is aimed at ("host:database"); empty when none.
  std::string ExecutorDatabase() const;
  bool DropDbObjects() const override { return fDropDbObjects; }
  bool DBCreateScript() const override { return fDBCreateScript; }

 signals:
  void CompareFinished(bool aResult);
  void RunFinished(bool aResult);
  // Every alias selector was refilled from the alias tree.
  void AliasesSynced();

 public:
  // ---- the tool pages (IBDB_Frm_SqlEditor.cpp): made once, shown by their commands
  TFormSQLEditor* SqlEditor = nullptr;
  TFormTableDataComparer* TableDataComparer = nullptr;
  QWidget *TabSheetSqlEditor = nullptr, *TabSheetTableData = nullptr;
  QAction *CmdSqlEditor = nullptr, *CmdTableDataComparer = nullptr;
  void CmdSqlEditorExecute();
  void CmdTableDataComparerExecute();

  // ---- the generator-values tool (IBDB_Frm_GenValues.cpp)
  // The direct InterBase/Firebird connections of the maintenance tools.
  std::unique_ptr<TDataMod> Resources;
  void CmdGenUpdateExecute();
  // Shows the dialog modally; tests replace it.
  std::function<void(TGenMaskDlg&)> ExecGenValues;

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  // The pages in tab order, one builder each, then the links between them.
  void BuildPages();
  void BuildComparePage();
  void BuildProfilesPage();
  void BuildDBTreePage();
  void BuildMetadataPage();
  void BuildUpdateScriptPage();
  void BuildDatabasesPage();
  void BuildServicesPage();
  void BuildLogPage();
  void BuildCmpLogPanel();
  void BuildActions();
  void BuildCompareActions();
  void BuildCompareMenus();
  void LoadMainSettings();
  // One value the window keeps in the settings, as the window shows it now.
  struct TMainSetting {
    const char* Section;
    const char* Ident;
    std::string Value;
  };
  std::vector<TMainSetting> MainSettings() const;
  // Remembers every value as shown now: a later save writes only those the
  // user changed since.
  void NoteSavedSettings();
  // The source box of a side changed: the type box shows the alias's type
  // for a database, the script type for a script.
  void cbDbScChange(bool aTarget);
  void ShowAliasTree();
  void SetAliasCheckCount(int aValue);
  void ComboTreeMChange(QComboBox* aBox);
  // After a command changed the tree: sort, show, focus aFocus, refill the
  // selectors and save the alias file.
  void AliasesChanged(const TAliasNode* aFocus);
  // Deletes a node with what it holds and focuses its neighbour.
  void DeleteAliasNode(TAliasNode* aNode);
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;
  // Runs aWork on the window's thread: at once when called there, else
  // queued (aWait: the caller waits for it).
  void OnGui(std::function<void()> aWork, bool aWait);
  void SetCommandsRunning(bool aRunning);
  // The commands a run holds greyed, each with its state before the run.
  std::vector<std::pair<QAction*, bool>> fHeldCommands;
  void CompareDone(bool aResult);
  TSideInput ReadSide(bool aTarget) const;
  // Before a run off the window's thread: the settings saved and the sides read.
  void SnapInputs();
  // The update page, built into its tab and wired to the commands.
  void BuildUpdPage();
  void BuildToolPages();
  void BuildGenValues();
  // F9 runs the SQL editor's statement while its page is shown.
  bool SqlEditorTakesF9();
  bool SqlEditorExecute();
  // Runs aWork on the worker thread with Terminate offered; aDone on the
  // window's thread with its result.
  bool RunOffThread(std::function<bool()> aWork, std::function<void(bool)> aDone);
  // Work of the window or its tool pages running off the window's thread;
  // each asked to stop; the window closed when the last has ended after a
  // close asked for it.
  bool WorkRunning() const;
  void StopRuns();
  void CloseAfterRuns();
  // The profile page: its commands, the profiles read at start, the stored
  // current profile, and a profile whose pairings changed saved.
  void BuildProfileCommands();
  void LoadProfilesAtStart(const std::function<void(const std::string&)>& aOnError);
  void SelectCurrentProfile(const std::string& aCaption);
  void SaveModifiedProfile();
  void EditProfileChange();
  void ProfileCommandsRunning(bool aRunning);
  // The alias chosen on the update page; nullptr when none.
  const TDBInfo_Data* ScriptAlias() const;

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
  // The object tree the running comparison built, shown when it ends.
  std::unique_ptr<TObjTree> fBuiltTree;
  // Without a profile the tree records its exclusions and pairings here;
  // the next comparison of the same sides replays them.
  std::unique_ptr<TProfileData> fSessionProfile;
  std::string fSessionSides;
  std::atomic<bool> fShowDiffOn{false};  // CmdShowDiff, read by the comparison's thread
  // The stop of the run on fWorker: a new one per run, so that a Terminate
  // meant for one run never reaches the next.
  TRunStop fRunStop;
  // Closing while work runs: the work is asked to stop, the window closes
  // when the last run has ended.
  bool fCloseAfterRuns = false;
  // Calls a worker hands to the window's thread and waits for. The window
  // going away lets waiting workers go without their calls, so that it can
  // wait for its threads without running an event loop of its own.
  std::mutex fGuiWaitSection;
  std::condition_variable fGuiWaitDone;
  bool fGuiClosing = false;
  std::mutex fStatusSection;
  std::string fStatusLine;  // the last log line, shown by fStatusTimer
  QTimer* fStatusTimer = nullptr;
  // Check marks last until the program ends; they are never stored.
  std::unordered_set<const TAliasNode*> fChecked;
  int fAliasCheckCount = 0;
  bool fShowingAliases = false;
  // The values of MainSettings as last read or written, by section and name.
  std::map<std::string, std::string> fSavedSettings;
  // The script type of each side (master, target): what the type box shows
  // when the user chose it, not when it shows an alias's type.
  int fScriptType[2] = {0, 0};
  bool fShowingAliasType = false;
  // The alias file could not be read: it is kept as it is until the user
  // changes the aliases.
  bool fKeepAliasFile = false;
  // ---- maintenance tools
  void BuildTools();
  enum class TScriptTool : std::uint8_t { CreateScript, DropObjects, ExtractSeparate };
  bool RunScriptTool(TScriptTool aTool);
  // The aliases the tools offer (no folders), and one of them by name.
  QStringList ToolAliases() const;
  const TDatabaseData* ToolAlias(const QString& aName) const;
  // Asks the login of an alias stored without it; False when refused.
  bool ToolLogin(TDatabaseData& aAlias);
  std::atomic<bool> fDropDbObjects{false}, fDBCreateScript{false};
  // ---- services
  void BuildServices();
  // The task kinds' words: the batch and error lines, the command's options.
  enum class TSrvTask : std::uint8_t { Backup, Restore, Validate };
  void CmdServiceExecute(TSrvTask aTask);
  void BatchService(TSrvTask aTask);
  void StartService(TSrvTask aTask, const TDBInfo_Data* aAlias);
  // The running tasks, changed inside srvSection.
  std::mutex srvSection;
  std::vector<TSrvThread*> srvThreads;
  // Every task's thread object, freed once its run has ended.
  std::vector<std::unique_ptr<TSrvThread>> fSrvOwned;
};

}  // namespace qor
