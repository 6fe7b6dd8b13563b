/*
 * Lets the user pick a database alias, connect, run the typed SQL and browse the rows in a grid.
 * Connecting and executing each run on fWorker, which leaves the widgets alone and posts
 * ConnectDone or RunDone to the window's thread; these join the worker before they read its
 * outcome. SetRunning locks the commands meanwhile, and fStopped marks an outcome to be thrown
 * away. A query shown in the grid still reads through fConnection, so the grid is cleared before
 * the connection is closed or used for another run. The alias, text and history are loaded in the
 * constructor and saved in the destructor.
 */
#include "window/vxSQLEditor.h"

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "access/qorConnection_ADODB.h"
#include "access/qorDBQuery.h"
#include "vxDbAliasMngr.h"
#include "vxSettingsIni.h"
#include "window/vxDBGridEx.h"
#include "window/vxDBLogDlg.h"
#include "window/vxQtText.h"

namespace qor {

namespace {

using TSqlEdClock = std::chrono::steady_clock;

// What the connection kinds of ZeosLib raise when a statement gave no rows
// to open: the statement ran, and there is nothing to show.
constexpr const char* kSqlEdNoResultSet = "The statement gives no result set";

// "hh:mm:ss.zzz" of a span.
std::string SqlEdSpan(TSqlEdClock::duration aSpan) {
  // Each unit is divided out and cut to its range, except the hours, which may grow past two
  // digits. For 3723004 ms this gives 1, 62 % 60 = 2, 3723 % 60 = 3 and 4, so "01:02:03.004".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(aSpan).count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

}  // namespace

// What a run off the window's thread hands back.
struct TFormSQLEditor::TRunResult {
  std::unique_ptr<TQORQuery> Query;  // open on its first row when the statement gave rows
  // False together with an empty Error means that the statement ran and had no rows to show.
  bool Rows = false;
  std::string Error;
  TSqlEdClock::time_point T1, T2, T3;  // before prepare, after prepare, after execute
  // Set once the whole run has succeeded. Until then some of the time points may be unset and must
  // not be subtracted.
  bool Timed = false;
};

TFormSQLEditor::TFormSQLEditor(TSettingsStore& aStore, const TAliasTree& aAliases, QWidget* aParent)
    : QWidget(aParent), fStore(aStore), fAliases(aAliases) {
  setObjectName("FormSQLEditor");
  setWindowTitle("SQL editor");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  auto* top = new QHBoxLayout;
  ComboTree = Named(new QComboBox(this), "ComboTree");
  ComboTree->setMaxVisibleItems(16);
  ComboTree->setMinimumWidth(260);
  ToolBar = Named(new QToolBar(this), "ToolBarSQLEditor");
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  CmdConnect = Named(new QAction(style()->standardIcon(QStyle::SP_DriveNetIcon), "Connect", this), "CmdConnect");
  // A click flips the check mark before the handler runs, so each path that refuses or fails to
  // connect has to set it back itself.
  CmdConnect->setCheckable(true);
  CmdExecSQL = Named(new QAction(style()->standardIcon(QStyle::SP_MediaPlay), "Execute query", this), "CmdExecSQL");
  // F9 is the window's: it runs this command while the page is shown.
  CmdExecSQL->setToolTip("Execute query <F9>");
  CmdExecSQL->setEnabled(false);
  // Never active: there is no such command yet.
  CmdExecFetch = Named(new QAction("Execute and fetch all", this), "CmdExecFetch");
  CmdExecFetch->setShortcut(Qt::SHIFT | Qt::Key_F9);
  CmdExecFetch->setEnabled(false);
  CmdExecFetch->setVisible(false);
  CmdTerminate = Named(new QAction(style()->standardIcon(QStyle::SP_BrowserStop), "Terminate", this), "CmdTerminate");
  CmdTerminate->setEnabled(false);
  ToolBar->addAction(CmdConnect);
  ToolBar->addSeparator();
  ToolBar->addAction(CmdExecSQL);
  ToolBar->addAction(CmdExecFetch);
  ToolBar->addAction(CmdTerminate);
  ProgressBar = Named(new QProgressBar(this), "ProgressBar");
  ProgressBar->setMaximumWidth(160);
  ProgressBar->setTextVisible(false);
  ProgressBar->setVisible(false);
  top->addWidget(new QLabel("Database:", this));
  top->addWidget(ComboTree, 1);
  top->addWidget(ToolBar);
  top->addWidget(ProgressBar);
  layout->addLayout(top);

  PageControl = Named(new QTabWidget(this), "PageControl");
  TabEdit = Named(new QWidget, "TabEdit");
  auto* editLayout = new QVBoxLayout(TabEdit);
  editLayout->setContentsMargins(2, 2, 2, 2);
  EditHistory = Named(new QComboBox(TabEdit), "EditHistory");
  EditHistory->setMaxVisibleItems(20);
  editLayout->addWidget(EditHistory);
  auto* splitter = new QSplitter(Qt::Vertical, TabEdit);
  MemoSql = Named(new QsciScintilla(splitter), "MemoSql");
  Lexer = new QsciLexerSQL(MemoSql);
  Lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  MemoSql->setLexer(Lexer);
  MemoSql->setMarginType(0, QsciScintilla::NumberMargin);
  MemoSql->setMarginWidth(0, "0000");
  // Margin 1 is the editor's symbol margin; zero width hides it and leaves just the line numbers.
  MemoSql->setMarginWidth(1, 0);
  MemoSql->setUtf8(true);
  MemoLog = Named(new QPlainTextEdit(splitter), "MemoLog");
  MemoLog->setReadOnly(true);
  MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  editLayout->addWidget(splitter, 1);
  PageControl->addTab(TabEdit, "Edit");

  TabResults = Named(new QWidget, "TabResults");
  auto* resLayout = new QVBoxLayout(TabResults);
  resLayout->setContentsMargins(2, 2, 2, 2);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel("Records: ", TabResults));
  LabelRecCnt = Named(new QLabel("0", TabResults), "LabelRecCnt");
  countRow->addWidget(LabelRecCnt, 1);
  resLayout->addLayout(countRow);
  DBGrid = Named(new TDBGridEx(TabResults), "DBGrid");
  resLayout->addWidget(DBGrid, 1);
  PageControl->addTab(TabResults, "Results");
  layout->addWidget(PageControl, 1);

  // The editor's menu: Paste, and the paste of a string copied from source.
  CmdPaste = Named(new QAction("Paste", this), "CmdPaste");
  CmdPasteSourceString = Named(new QAction("Paste from source string", this), "CmdPasteSourceString");
  CmdPasteSourceString->setToolTip("Paste a quoted string of program source as SQL text");
  PopupMenuSql = new QMenu(MemoSql);
  PopupMenuSql->addAction(CmdPaste);
  PopupMenuSql->addAction(CmdPasteSourceString);
  MemoSql->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MemoSql, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aAt) { PopupMenuSql->popup(MemoSql->mapToGlobal(aAt)); });

  connect(CmdConnect, &QAction::triggered, this, [this](bool aDown) { CmdConnectExecute(aDown); });
  connect(CmdExecSQL, &QAction::triggered, this, [this] { CmdExecSQLExecute(); });
  connect(CmdTerminate, &QAction::triggered, this, [this] { CmdTerminateExecute(); });
  connect(CmdPaste, &QAction::triggered, this, [this] { CmdPasteExecute(); });
  connect(CmdPasteSourceString, &QAction::triggered, this, [this] { CmdPasteSourceStringExecute(); });
  connect(EditHistory, &QComboBox::activated, this, [this](int aIndex) { EditHistoryChange(aIndex); });
  connect(ComboTree, &QComboBox::currentIndexChanged, this, [this] {
    // Another alias: the open connection closes; the new one is not opened.
    if (!fSyncing && Connected()) {
      // setChecked() does not emit triggered, so the disconnect has to be called explicitly.
      CmdConnect->setChecked(false);
      CmdConnectExecute(false);
    }
  });
  connect(DBGrid->Model(), &TQueryModel::Fetched, this, [this] { ShowRecordCount(); });
  connect(DBGrid->Model(), &TQueryModel::FetchFailed, this, [this](const QString& aText) { AddToLog(S(aText)); });

  // The settings: the alias, the history, the text.
  PageControl->setCurrentWidget(TabEdit);
  // The list must be filled before the stored alias can be looked up in it. This call already
  // selects the first usable alias, which stays when the stored name is gone or belongs to a
  // disabled folder row.
  SyncAliases();
  const std::string alias = fStore.ReadString(kSection, "Database", "");
  if (!alias.empty()) {
    const int at = ComboTree->findText(Q(alias));
    if (at >= 0 && (ComboTree->model()->flags(ComboTree->model()->index(at, 0)) & Qt::ItemIsEnabled))
      ComboTree->setCurrentIndex(at);
  }
  fHistory.Load(fStore);
  ShowHistory();
  MemoSql->setText(Q(UnescapeSettingText(fStore.ReadString(kSection, "SQLText", ""))));
  // Nothing is connected yet; the call just puts the button, the command and the editor's colour
  // into their disconnected state.
  BeforeDisconnect();
  AskLogin = [this](const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                    std::string& aRoleName) {
    return AskDatabaseLogin(aDatabase, aUserName, aPassword, aRoleName, this);
  };
}

// The worker uses this object and its connection, so it is joined before anything is torn down.
// Setting fStopped does not shorten the wait: the join lasts until the running connect or
// statement returns.
TFormSQLEditor::~TFormSQLEditor() {
  if (fWorker.joinable()) {
    fStopped = true;
    fWorker.join();
  }
  DBGrid->Model()->Clear();
  // An exception must not leave a destructor, and a failed disconnect should not keep the settings
  // from being saved.
  try {
    fConnection.SetConnected(false);
  } catch (const std::exception&) {
  }
  SaveSettings();
}

bool TFormSQLEditor::Connected() const { return fConnection.Connected(); }

void TFormSQLEditor::SaveSettings() {
  fStore.WriteString(kSection, "Database", S(ComboTree->currentText()));
  // The editor's text is kept as the history is: its secrets masked, the
  // file owner-only.
  fStore.KeepPrivate();
  // Masking comes before escaping, so it sees the literals as they were typed. The constructor
  // undoes only the escaping, so a masked password comes back masked in the next session.
  fStore.WriteString(kSection, "SQLText", EscapeSettingText(MaskPasswordLiterals(S(MemoSql->text()))));
  fHistory.Save(fStore);
  fStore.UpdateFile();
}

void TFormSQLEditor::SyncAliases() {
  // Clearing and refilling the list changes the current index several times. The flag keeps the
  // combo's handler from taking that for a new choice and closing the open connection.
  fSyncing = true;
  const QString chosen = ComboTree->currentIndex() >= 0 ? ComboTree->currentText() : QString();
  ComboTree->clear();
  int first = -1, at = -1;
  for (const TAliasNode* node : fAliases.Nodes()) {
    const TDatabaseData& db = node->Data().DbData();
    if (db.IsFolder()) {
      ComboTree->addItem(style()->standardIcon(QStyle::SP_DirIcon), Q(node->Data().Caption));
      // Qt::UserRole - 1 is the role under which the combo's standard item model keeps an item's
      // flags. Zero clears them all, so a folder is shown as a heading that cannot be chosen.
      ComboTree->model()->setData(ComboTree->model()->index(ComboTree->count() - 1, 0), 0, Qt::UserRole - 1);
      continue;
    }
    ComboTree->addItem(Q(db.DatabaseAlias));
    if (first < 0) first = ComboTree->count() - 1;
    if (at < 0 && !chosen.isNull() && ComboTree->itemText(ComboTree->count() - 1) == chosen) at = ComboTree->count() - 1;
  }
  // The combo may have selected the first row added, even a folder, so the choice is always set
  // here. With a folder, A and B in the list and B chosen before, B's row 2 is taken; if B has
  // gone, A's row 1; with only folders, -1.
  ComboTree->setCurrentIndex(at >= 0 ? at : first);
  fSyncing = false;
}

// The alias is looked up by name, not by row, and folders are passed over even when their caption
// matches. The first alias with the name wins. The pointer leads into the alias tree, so it should
// not be kept across changes to it.
const TDBInfo_Data* TFormSQLEditor::ChosenAlias() const {
  if (ComboTree->currentIndex() < 0) return nullptr;
  const std::string name = S(ComboTree->currentText());
  for (const TAliasNode* node : fAliases.Nodes())
    if (!node->Data().DbData().IsFolder() && node->Data().DbData().DatabaseAlias == name) return &node->Data();
  return nullptr;
}

// This writes to a widget and so belongs to the window's thread. The workers collect their
// messages and leave the logging to ConnectDone and RunDone.
void TFormSQLEditor::AddToLog(const std::string& aText) {
  MemoLog->appendPlainText(QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss ") + Q(aText));
  MemoLog->verticalScrollBar()->setValue(MemoLog->verticalScrollBar()->maximum());
}

// ---- connecting ---------------------------------------------------------------------------------

void TFormSQLEditor::AfterConnect() {
  CmdExecSQL->setEnabled(true);
  // Both papers are set together: the lexer's lies behind the styled text, the editor's behind the
  // rest.
  MemoSql->setPaper(palette().color(QPalette::Base));
  Lexer->setPaper(palette().color(QPalette::Base));
  CmdConnect->setChecked(true);
  CmdConnect->setText("Disconnect");
}

void TFormSQLEditor::BeforeDisconnect() {
  CmdExecSQL->setEnabled(false);
  // Grey while not connected, as a button face.
  MemoSql->setPaper(palette().color(QPalette::Button));
  Lexer->setPaper(palette().color(QPalette::Button));
  CmdConnect->setChecked(false);
  CmdConnect->setText("Connect");
}

void TFormSQLEditor::ReleaseToggle(const std::string& aMessage) {
  AddToLog(aMessage);
  CmdConnect->setChecked(false);
  SqlDatabaseType = TDatabaseType::dbAbstract;
  SQLConnectionType = TconnectionType::cnAbstract;
}

void TFormSQLEditor::CmdConnectExecute(bool aDown) {
  if (Running()) {
    // The click has already flipped the button; this puts it back without starting anything, as
    // setChecked() does not emit triggered.
    CmdConnect->setChecked(!aDown);
    return;
  }
  if (!aDown) {
    Disconnect();
    return;
  }
  MemoLog->clear();
  SqlDatabaseType = TDatabaseType::dbAbstract;
  SQLConnectionType = TconnectionType::cnAbstract;
  const TDBInfo_Data* alias = ChosenAlias();
  if (!alias) {
    CmdConnect->setChecked(false);
    return;
  }
  SqlDatabaseType = alias->DbData().DatabaseType();
  SQLConnectionType = DefaultConnectionType(SqlDatabaseType);
  // These two kinds have no connection of their own here, so their databases are reached through
  // ADO.
  if (SQLConnectionType == TconnectionType::cnSAVCL || SQLConnectionType == TconnectionType::cnODAC)
    SQLConnectionType = TconnectionType::cnADO;
  const char* kind = nullptr;
  switch (SQLConnectionType) {
    case TconnectionType::cnIBX:
    case TconnectionType::cnFIB: kind = "FIB"; break;
    case TconnectionType::cnADO: kind = "ADO"; break;
    case TconnectionType::cnZEOS: kind = "ZEOS"; break;
    default: break;
  }
  // A kind not named in the switch ends here, before the connection object is touched.
  if (!kind) {
    ReleaseToggle("Unknown Connection select!");
    return;
  }
  // The grid's query depends on the connection, so it goes first; then the connection is closed
  // before its kind is changed.
  DBGrid->Model()->Clear();
  fConnection.SetConnected(false);
  fConnection.SetConnectionType(SQLConnectionType);
  // Work goes on with a copy, so a login typed into the dialog serves this connection and is not
  // written into the alias.
  TDatabaseData db;
  db.Assign(alias->DbData());
  if (std::string(kind) == "FIB") {
    AddToLog("FIB Connecting: " + alias->Database_Name());
    // An alias stored without its login has it asked for, as "Connect"
    // of the data page does: the server would only refuse it.
    if ((db.UserName.empty() || db.Password.empty()) && AskLogin &&
        !AskLogin(alias->Database_Name(), db.UserName, db.Password, db.RoleName)) {
      ReleaseToggle("Connecting (FIB)... failed!");
      BeforeDisconnect();
      return;
    }
  } else if (std::string(kind) == "ADO") {
    // The log never shows the password.
    AddToLog(!db.ConnectionString.empty()
                 ? HidePasswordInConnectionString(db.ConnectionString)
                 : "ADO Connect: " + GetADOConnectionString(SqlDatabaseType, db.HostName, db.DatabaseName, db.UserName,
                                                            db.Password, db.WinAuth(), true, 0, TQORProtocol::ptLocal));
  }
  // All settings are passed on before the thread starts, so the worker needs neither the alias nor
  // a widget.
  db.AssignToConnection(fConnection);
  // The server may be slow or out of reach: the connection is made on the
  // worker, as a query is, and its messages come back with its end.
  const bool fib = std::string(kind) == "FIB";
  const std::string kindText = kind;
  // The flag may still be set from an earlier Terminate, which would make ConnectDone drop the new
  // connection.
  fStopped = false;
  SetRunning(true);
  fWorker = std::thread([this, fib, kindText] {
    // The lines are shared because the worker's function ends before the queued call that logs
    // them runs. The message handler captures only this list, so a message raised on the worker
    // never reaches the log widget directly.
    auto lines = std::make_shared<std::vector<std::string>>();
    fConnection.OnErrorMessage = [lines](TObject*, const std::string& aText) { lines->push_back(aText); };
    try {
      fConnection.SetConnected(true);
      if (fConnection.Connected() && fib) {
        // The database's own character set, when it has one, for the texts.
        std::unique_ptr<TQORQuery> q = fConnection.CreateQuery();
        q->SetSQL("select rdb$character_set_name from rdb$database");
        q->Open();
        // No row or a null name leaves the charset empty, and the connection is then kept as it
        // was opened.
        const std::string charset = q->Eof() || q->Fields()[0].IsNull() ? "" : TrimSQLText(q->Fields()[0].AsString());
        // The query is freed and its transaction ended before ReConnect, which would otherwise
        // pull the connection from under them.
        q.reset();
        if (fConnection.InTransaction()) fConnection.Commit();
        if (!charset.empty()) fConnection.ReConnect(charset);
      }
    } catch (const std::exception& e) {
      // A failure while reading the character set lands here too, perhaps with the connection
      // already open. ConnectDone therefore goes by Connected() and not by whether there are
      // messages.
      lines->push_back(e.what());
    }
    fConnection.OnErrorMessage = nullptr;
    QMetaObject::invokeMethod(this, [this, lines, kindText] { ConnectDone(*lines, kindText); }, Qt::QueuedConnection);
  });
}

void TFormSQLEditor::ConnectDone(const std::vector<std::string>& aLines, const std::string& aKind) {
  // Posting this call is the worker's last step, so the join hardly waits. It is needed because
  // assigning a new thread to a joinable std::thread ends the program.
  if (fWorker.joinable()) fWorker.join();
  SetRunning(false);
  for (const std::string& line : aLines) AddToLog(line);
  if (fStopped && fConnection.Connected()) {
    // Terminate pressed while connecting: the connection is not kept.
    try {
      fConnection.SetConnected(false);
    } catch (const std::exception& e) {
      AddToLog(e.what());
    }
  }
  if (fConnection.Connected()) {
    AddToLog("Connecting (" + aKind + "): Ok.");
    AfterConnect();
  } else {
    ReleaseToggle("Connecting (" + aKind + ")... failed!");
    BeforeDisconnect();
  }
  emit ConnectFinished(fConnection.Connected());
}

void TFormSQLEditor::Disconnect() {
  BeforeDisconnect();
  DBGrid->Model()->Clear();
  // Closing runs on the window's thread, so messages can go straight to the log here, unlike while
  // connecting.
  fConnection.OnErrorMessage = [this](TObject*, const std::string& aText) { AddToLog(aText); };
  try {
    // A SELECT leaves its transaction open for the grid, so one may still be pending when the user
    // disconnects.
    if (fConnection.InTransaction()) fConnection.Commit();
    fConnection.SetConnected(false);
  } catch (const std::exception& e) {
    AddToLog(e.what());
  }
  fConnection.OnErrorMessage = nullptr;
  AddToLog("Disconnected...");
  SqlDatabaseType = TDatabaseType::dbAbstract;
  SQLConnectionType = TconnectionType::cnAbstract;
}

// ---- executing ----------------------------------------------------------------------------------

bool TFormSQLEditor::CmdExecSQLExecute() {
  // False means that nothing was started. True says only that the run has begun; its outcome comes
  // later with ExecFinished.
  if (Running() || !Connected()) return false;
  MemoLog->clear();
  const std::string text = TrimSQLText(S(MemoSql->text()));
  // The old rows are dropped here, on the window's thread, because the worker's first step commits
  // the transaction they are read in.
  DBGrid->Model()->Clear();
  fTimesText.clear();
  LabelRecCnt->setText("0");
  // The statement is recorded before it runs, so one that fails can still be picked from the
  // history and corrected.
  AddToHistory(text);
  fStopped = false;
  SetRunning(true);
  auto result = std::make_shared<TRunResult>();
  const bool fib = SQLConnectionType == TconnectionType::cnFIB || SQLConnectionType == TconnectionType::cnIBX;
  TQORConnection* connection = &fConnection;
  fWorker = std::thread([this, result, text, fib, connection] {
    try {
      // A SELECT keeps its transaction open for the grid; the next run ends it.
      if (connection->InTransaction()) connection->Commit();
      result->Query = connection->CreateQuery();
      if (!result->Query) throw EDatabaseError("The connection kind runs no statements");
      TQORQuery& q = *result->Query;
      // Nothing here fills in parameters, so the text is not searched for them.
      q.SetParamCheck(false);
      q.SetSQL(text);
      result->T1 = TSqlEdClock::now();
      q.Prepare();
      result->T2 = TSqlEdClock::now();
      // After Prepare, a FIB statement without fields is known to return no rows, so it is
      // executed and committed at once. The other kinds are simply opened, and a missing result
      // set is recognised by its error below.
      if (fib && q.Fields().Count() == 0) {
        q.ExecSQL();
        result->T3 = TSqlEdClock::now();
        if (connection->InTransaction()) connection->Commit();
      } else {
        try {
          q.Open();
          result->Rows = true;
        } catch (const EDatabaseError& e) {
          // Only the start of the message is compared, so the text may go on with details after
          // the known words. Any other database error is thrown on to the outer handler, which
          // rolls back.
          if (std::string_view(e.what()).substr(0, std::string_view(kSqlEdNoResultSet).size()) != kSqlEdNoResultSet)
            throw;
        }
        result->T3 = TSqlEdClock::now();
      }
      result->Timed = true;
    } catch (const std::exception& e) {
      result->Error = e.what();
      result->Rows = false;
      // The query is released before the rollback ends its transaction. An error from the rollback
      // itself is swallowed, so the user sees the one that caused it.
      result->Query.reset();
      try {
        if (connection->InTransaction()) connection->Rollback();
      } catch (const std::exception&) {
      }
    }
    // A query that has nothing to show is freed on the worker, before the window's thread may use
    // the connection again.
    if (!result->Rows) result->Query.reset();
    QMetaObject::invokeMethod(this, [this, result] { RunDone(result); }, Qt::QueuedConnection);
  });
  return true;
}

void TFormSQLEditor::RunDone(std::shared_ptr<TRunResult> aResult) {
  if (fWorker.joinable()) fWorker.join();
  SetRunning(false);
  // The result is dropped even if the statement succeeded, and its error is not logged. Its effect
  // is not undone: a FIB statement without rows has been committed by now.
  if (fStopped) {
    aResult->Query.reset();
    AddToLog("Query terminated.");
    emit ExecFinished(false);
    return;
  }
  std::string prepare, execute;
  if (SQLConnectionType == TconnectionType::cnADO) {
    // The OLE DB kind takes no times: its error, and the run's end.
    if (!aResult->Error.empty()) AddToLog(aResult->Error);
    AddToLog("Query executing...");
  } else if (!aResult->Error.empty()) {
    AddToLog(aResult->Error);
  } else if (!aResult->Timed) {
    AddToLog("Query executing...");
  } else {
    // A step shorter than a millisecond shows no time.
    using std::chrono::milliseconds;
    const auto prepared = std::chrono::duration_cast<milliseconds>(aResult->T2 - aResult->T1);
    const auto executed = std::chrono::duration_cast<milliseconds>(aResult->T3 - aResult->T2);
    // With 0 ms to prepare and 1250 ms to execute, the log reads "Query executing: Execute:
    // 00:00:01.250".
    if (prepared.count() != 0) prepare = " Prepare: " + SqlEdSpan(prepared);
    if (executed.count() != 0) execute = " Execute: " + SqlEdSpan(executed);
    AddToLog("Query executing:" + prepare + execute);
  }
  // Kept for ShowRecordCount(), which repeats the times after each further batch. It is empty
  // after an error and for ADO.
  fTimesText = prepare + execute;
  if (aResult->Rows) {
    // The grid's model takes over the query and reads on from its first row as the user scrolls.
    DBGrid->Model()->SetQuery(std::move(aResult->Query));
    // The first batch at once: the count shows at least what it holds.
    if (DBGrid->Model()->canFetchMore({})) DBGrid->Model()->fetchMore({});
    PageControl->setCurrentWidget(TabResults);
  }
  ShowRecordCount();
  emit ExecFinished(aResult->Error.empty());
}

void TFormSQLEditor::ShowRecordCount() {
  const TQueryModel& model = *DBGrid->Model();
  // The plus sign says that more rows may follow: 200 rows read so far show as "200+", and as
  // "200" once the end is reached.
  const QString count = QString::number(model.RecordCount()) + (model.AllFetched() ? "" : "+");
  LabelRecCnt->setText(count + Q(fTimesText));
}

void TFormSQLEditor::SetRunning(bool aRunning) {
  // After a run the command comes back only if the connection is still open, so a failed connect
  // leaves it disabled.
  CmdExecSQL->setEnabled(!aRunning && Connected());
  CmdConnect->setEnabled(!aRunning);
  ComboTree->setEnabled(!aRunning);
  CmdTerminate->setEnabled(aRunning);
  // A range from 0 to 0 makes the bar show activity without a percentage, as the length of a run
  // is unknown.
  ProgressBar->setRange(0, aRunning ? 0 : 1);
  ProgressBar->setVisible(aRunning);
}

void TFormSQLEditor::CmdTerminateExecute() {
  // The server is not interrupted: the statement's result is dropped when
  // it comes.
  if (!Running()) return;
  // The worker does not look at this flag. It takes effect when ConnectDone or RunDone reads it.
  fStopped = true;
  AddToLog("Terminating...");
}

// ---- history and paste --------------------------------------------------------------------------

void TFormSQLEditor::AddToHistory(const std::string& aText) {
  if (!fHistory.Add(aText)) return;
  ShowHistory();
}

// Each row shows just the first line of its statement, but keeps the position it has in fHistory,
// which EditHistoryChange relies on. Refilling does not overwrite the editor, since only a choice
// made by the user emits activated.
void TFormSQLEditor::ShowHistory() {
  EditHistory->clear();
  for (const std::string& item : fHistory.Items()) EditHistory->addItem(Q(FirstLine(item)));
  if (EditHistory->count() > 0) EditHistory->setCurrentIndex(0);
}

void TFormSQLEditor::EditHistoryChange(int aIndex) {
  if (aIndex >= 0 && aIndex < static_cast<int>(fHistory.Items().size()))
    MemoSql->setText(Q(fHistory.Items()[static_cast<std::size_t>(aIndex)]));
}

void TFormSQLEditor::CmdPasteExecute() {
  if (QApplication::clipboard()->text().isEmpty() || MemoSql->isReadOnly()) return;
  MemoSql->paste();
}

void TFormSQLEditor::CmdPasteSourceStringExecute() {
  const QString clip = QApplication::clipboard()->text();
  if (clip.isEmpty() || MemoSql->isReadOnly()) return;
  // Unlike Paste, which inserts at the cursor, this replaces the editor's whole text.
  MemoSql->setText(Q(PasteFromSourceString(S(clip))));
}

}  // namespace qor
