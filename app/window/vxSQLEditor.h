// The "SQL editor" page: a statement typed or recalled from the history is
// run against a chosen alias through the connection kind of its type, off
// the window's thread; a result set opens in the grid, which reads its rows
// as the user scrolls, and every step is logged with its time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QWidget>

#include "access/qorDBEngine.h"
#include "vxSQLEditorText.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolBar;
class QsciScintilla;
class QsciLexerSQL;

namespace qor {

class TAliasTree;
class TDBInfo_Data;
class TDBGridEx;
class TSettingsStore;

class TFormSQLEditor : public QWidget {
  Q_OBJECT
 public:
  // Reads the chosen alias, the text and the history from aStore; the alias
  // selector shows aAliases (refilled by SyncAliases).
  TFormSQLEditor(TSettingsStore& aStore, const TAliasTree& aAliases, QWidget* aParent = nullptr);
  ~TFormSQLEditor() override;

  static constexpr const char* kSection = "SQLEditor";

  // ---- controls
  QComboBox* ComboTree = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction *CmdConnect = nullptr, *CmdExecSQL = nullptr, *CmdExecFetch = nullptr, *CmdTerminate = nullptr;
  QAction *CmdPaste = nullptr, *CmdPasteSourceString = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget *TabEdit = nullptr, *TabResults = nullptr;
  QComboBox* EditHistory = nullptr;
  QsciScintilla* MemoSql = nullptr;
  QsciLexerSQL* Lexer = nullptr;
  QPlainTextEdit* MemoLog = nullptr;
  QLabel* LabelRecCnt = nullptr;
  TDBGridEx* DBGrid = nullptr;
  QMenu* PopupMenuSql = nullptr;

  // ---- state
  TDatabaseType SqlDatabaseType = TDatabaseType::dbAbstract;
  TconnectionType SQLConnectionType = TconnectionType::cnAbstract;
  const TSQLHistory& History() const { return fHistory; }
  bool Connected() const;
  bool Running() const { return fWorker.joinable(); }
  // The login of an InterBase/Firebird alias stored without user name or
  // password, asked at each connect; the login dialog unless replaced.
  std::function<bool(const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                     std::string& aRoleName)>
      AskLogin;

  // ---- commands
  // Refills the alias selector, keeping its alias while it exists.
  void SyncAliases();
  // The toggle down: connects to the chosen alias; up: disconnects.
  void CmdConnectExecute(bool aDown);
  // Runs the editor's text off the window's thread; False when nothing
  // started (not connected, or a run is going on). ExecFinished tells the end.
  bool CmdExecSQLExecute();
  void CmdTerminateExecute();
  // The clipboard's text pasted at the caret, or as a source string.
  void CmdPasteExecute();
  void CmdPasteSourceStringExecute();
  // The history item chosen: its whole text into the editor.
  void EditHistoryChange(int aIndex);
  // Writes the alias, the text and the history.
  void SaveSettings();
  void AddToLog(const std::string& aText);

 signals:
  void ExecFinished(bool aResult);
  // A connection made on the worker is there (or failed).
  void ConnectFinished(bool aConnected);

 private:
  struct TRunResult;
  void AddToHistory(const std::string& aText);
  void ShowHistory();
  const TDBInfo_Data* ChosenAlias() const;
  void Disconnect();
  void AfterConnect();
  void BeforeDisconnect();
  void ReleaseToggle(const std::string& aMessage);
  void RunDone(std::shared_ptr<TRunResult> aResult);
  void ConnectDone(const std::vector<std::string>& aLines, const std::string& aKind);
  void SetRunning(bool aRunning);
  void ShowRecordCount();

  TSettingsStore& fStore;
  const TAliasTree& fAliases;
  TSQLHistory fHistory;
  TQORConnection fConnection;
  std::thread fWorker;
  std::atomic<bool> fStopped{false};
  std::string fTimesText;  // the prepare and execute times after the count
  bool fSyncing = false;
};

}  // namespace qor
