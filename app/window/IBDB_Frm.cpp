// The main window.
#include "window/IBDB_Frm.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QHeaderView>
#include <QToolButton>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "model/base/qorMsgMngr.h"
#include "window/qorThreadLogView.h"
#include "model/base/qorUtils.h"
#include "qor_DataProfile.h"
#include "qor_ObjTree.h"
#include "window/Diff_Grid.h"
#include "window/qor_VTDataTree.h"
#include "window/vxAbout.h"
#include "vxConfig.h"
#include "window/vxConfigDlg.h"
#include "window/vxDBLogDlg.h"
#include "window/vxDbInfDlg.h"
#include "window/vxFrameDBParams.h"
#include "window/vxProfileTree.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"
#include "vxSrvThread.h"
#include "window/vxQtText.h"
#include "window/vxSQLEditor.h"
#include "window/vxTableDataComparer.h"
#include "window/vxUpdScriptPage.h"

namespace qor {

namespace {

// The position in this list is the type number: it is stored as DatabaseTypeM and DatabaseTypeT,
// passed on as TypeIndex, and matched with an alias's InternalDatabaseType. Reordering the names
// or inserting one in the middle would change what stored settings mean. The first eight are also
// the ones the update page keeps.
const char* const kDatabaseTypes[] = {"InterBase / FB", "Sybase ASA", "My SQL",        "Oracle",
                                      "MS SQL",         "PostgreSQL", "IBM DB2",       "Sybase ASE",
                                      "Pervasive SQL",  "MS Access",  "Custom OLE DB..."};
constexpr int kDatabaseTypeCount = static_cast<int>(std::size(kDatabaseTypes));

// Where the window keeps its size and position.
constexpr const char* kFormSection = "IBDBForm";


QComboBox* TypeBox(QWidget* aParent, const char* aName) {
  auto* box = new QComboBox(aParent);
  box->setObjectName(aName);
  for (const char* t : kDatabaseTypes) box->addItem(t);
  LeaveOutUnreadTypes(*box);
  return box;
}

// The row is the meaning: ReadSide takes row 1 for a script and any other for a database, and the
// settings ExtractFrom_M and ExtractFrom_T store the row itself.
QComboBox* SourceBox(QWidget* aParent, const char* aName) {
  auto* box = new QComboBox(aParent);
  box->setObjectName(aName);
  box->addItems({"Database", "Script"});
  return box;
}


QTreeWidget* Tree(QWidget* aParent, const char* aName, const QStringList& aColumns) {
  auto* tree = Named(new QTreeWidget(aParent), aName);
  tree->setHeaderLabels(aColumns);
  return tree;
}

QPlainTextEdit* MetadataMemo(QWidget* aParent, const char* aName) {
  auto* memo = Named(new QPlainTextEdit(aParent), aName);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  return memo;
}

// Unlike std::clamp this has a defined result when aHigh is below aLow, as with a page count of 0:
// Clamp(0, 0, -1) gives -1, which a tab widget takes as no page.
int Clamp(int aValue, int aLow, int aHigh) { return aValue < aLow ? aLow : aValue > aHigh ? aHigh : aValue; }

// Without a program folder the bare name is used, which is then looked up in the current
// directory.
std::string ProgramFile(const char* aName) {
  const std::string folder = GetProgramFolder();
  return folder.empty() ? std::string(aName) : folder + "/" + aName;
}

// What the window writes goes where its user may write: its results and
// logs into the user's data folder (a system install's program folder is
// neither writable nor the user's own, and the folder it was started from
// is whatever the desktop chose).
std::string DataFile(const char* aName) {
  // The folder is there before anything is written into it.
  std::error_code ec;
  // The overload with an error code does not throw. A folder that cannot be made shows up later,
  // when a file in it is opened for writing.
  std::filesystem::create_directories(GetDataFolder(), ec);
  return GetDataFolder() + "/" + aName;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------

TIBDBForm::TIBDBForm(TSettingsStore& aStore, tqorConfig& aConfig, QWidget* aParent)
    : QMainWindow(aParent), fStore(aStore), fConfig(aConfig) {
  // The order of the steps below matters. The actions come first, because the pages put them into
  // menus and toolbars; the pages come before the log hook, because WriteLogLine writes into
  // LogMemo; the aliases are loaded before the selectors are filled, and the settings after that,
  // because they select aliases by name. NoteSavedSettings follows the loading, so that what was
  // just read counts as unchanged.
  setObjectName("IBDBForm");
  QApplication::setApplicationName("Sorvane");
  HelpFile = ProgramFile("sorvane-manual.html");
  const std::string version = GetProgramVersion();
  setWindowTitle(Q(std::string(kCaption) + " v. " + version));
  resize(792, 498);

  fLoginAsker = std::make_unique<TDialogLoginAsker>(this);
  // The login question may come from the thread of a run. It is asked on the window's thread, and
  // the run waits for the answer.
  fLoginAsker->RunOnGui = [this](const std::function<void()>& aAsk) { OnGui(aAsk, true); };
  fDataMod = std::make_unique<TqorDataMod>(this, this, fLoginAsker.get(), &fConfig);
  fCommands = std::make_unique<TCompareCommands>(*fDataMod, *this, *this, fConfig);

  for (TLogFile* f : {&LogFileCmp, &LogFileSrv}) {
    f->LogOptions = {TLogFileOptions::lfDate, TLogFileOptions::lfTime};
    f->LogLevelShow = TLogLevelShowType::lloLetter;
  }

  BuildActions();
  BuildCompareActions();
  BuildPages();
  BuildCompareMenus();
  BuildProfileCommands();

  // Every engine log line reaches the compare log and its file; message
  // boxes of the engine open on the window's thread without stopping it.
  LogNextLineProc = [this](const std::string& aLine) { WriteLogLine(aLine); };
  SetShowMsgSink([this](const std::string& aText) {
    OnGui([this, text = Q(aText)] { QMessageBox::warning(this, QApplication::applicationName(), text); }, false);
  });

  // Log lines can arrive far faster than a status bar can usefully be repainted, and from another
  // thread. WriteLogLine only stores the latest one, and while a run goes this timer shows it five
  // times a second.
  fStatusTimer = new QTimer(this);
  fStatusTimer->setInterval(200);
  connect(fStatusTimer, &QTimer::timeout, this, [this] {
    std::lock_guard lock(fStatusSection);
    statusBar()->showMessage(Q(fStatusLine));
  });

  // An alias or profile file that cannot be read is told to the user once
  // the window is up; the window then keeps it as it is (Aliases, Profiles
  // stay empty) unless the user changes what it holds.
  std::string startErrors;
  // Holds a reference to the local startErrors, so it must not stay installed in fDbManager after
  // the constructor; the handler is replaced as soon as the aliases are loaded.
  auto startError = [this, &startErrors](const std::string& aText) {
    AddToLogSum(aText);
    startErrors += (startErrors.empty() ? "" : "\n\n") + aText;
  };
  fDbManager.OnErrorMessage = startError;
  // Set when the alias file could not be read. SaveMainSettings then leaves the file alone, where
  // it would otherwise overwrite it with the empty list.
  fKeepAliasFile = !fDbManager.LoadAliases(Aliases);
  fDbManager.OnErrorMessage = [this](const std::string& aText) { AddToLogSum(aText); };
  LoadProfilesAtStart(startError);
  ShowAliasTree();
  SyncComboBoxes();
  BuildToolPages();
  BuildGenValues();
  LoadMainSettings();
  PageControl1->setCurrentIndex(0);
  // Called directly, because setCurrentIndex emits no signal when the page is already current, and
  // the compare log panel has no parent until this has run once.
  PageControl1Change();
  NoteSavedSettings();
  // Runs from the event loop, after the constructor has returned, and therefore with a copy of the
  // text.
  if (!startErrors.empty()) QTimer::singleShot(0, this, [startErrors] { ShowMsg(startErrors); });
}

TIBDBForm::~TIBDBForm() {
  // Threads still running end before the window they report to (closing
  // waits for them; only a window destroyed unclosed meets them here). What
  // they wait for on this thread is let go unrun, so that no event loop runs
  // inside the destructor: a command could start there.
  {
    // The flag is set under the mutex that OnGui's waiting thread holds while it tests it. Set
    // without it, the change could fall between the test and the wait, the notification would be
    // missed, and the join below would never return.
    std::lock_guard lock(fGuiWaitSection);
    fGuiClosing = true;
  }
  fGuiWaitDone.notify_all();
  fRunStop.Request();
  // A std::thread that is still joinable when it is destroyed ends the program. The join can
  // finish because the stop has been requested and waiting calls have been let go.
  if (fWorker.joinable()) fWorker.join();
  for (const auto& thread : fSrvOwned) thread->Join();
  SaveMainSettings();
  // Both hooks hold this window. They are taken down only after the threads have ended, as a
  // running one could still be logging, and before the members they use are gone.
  LogNextLineProc = nullptr;
  SetShowMsgSink(nullptr);
  SaveModifiedProfile();
  // The trees' own objects go before the models they were made for.
  fBuiltTree.reset();
  DBTree->Clear();
}

void TIBDBForm::BuildActions() {
  auto action = [this](const char* aName, const QString& aText) {
    auto* a = new QAction(aText, this);
    a->setObjectName(aName);
    return a;
  };
  CmdConfig = action("CmdConfig", "Configuration");
  CmdExit = action("CmdExit", "Exit");
  CmdExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  CmdHelp = action("CmdHelp", "Help");
  CmdHelp->setShortcut(QKeySequence::HelpContents);
  CmdAbout = action("CmdAbout", QString("About %1...").arg(kCaption));
  CmdAbout->setToolTip(CmdAbout->text());
  CmdClearLog = action("CmdClearLog", "Clear log");
  CmdWindowSize = action("CmdWindowSize", "-> 800x600");
  CmdDbListView = action("CmdDbListView", "Hide databases");
  CmdDbListView->setCheckable(true);
  // Checked before the handler is connected further down: the handler would otherwise run now,
  // when the database panel does not exist yet.
  CmdDbListView->setChecked(true);
  CmdAddAlias = action("CmdAddAlias", "New database alias");
  CmdAddAlias->setToolTip("New database alias <Ins>");
  CmdCpyAlias = action("CmdCpyAlias", "Copy database alias");
  CmdEdtAlias = action("CmdEdtAlias", "Edit database alias");
  CmdEdtAlias->setToolTip("Edit database alias <Enter>");
  CmdDelAlias = action("CmdDelAlias", "Delete database alias");
  CmdDelAlias->setToolTip("Delete database alias <Del>");
  CmdFolderAdd = action("CmdFolderAdd", "New folder...");
  CmdFolderEdt = action("CmdFolderEdt", "Edit folder...");
  CmdFolderDel = action("CmdFolderDel", "Delete folder...");
  connect(CmdAddAlias, &QAction::triggered, this, [this] { CmdAddAliasExecute(); });
  connect(CmdCpyAlias, &QAction::triggered, this, [this] { CmdCpyAliasExecute(); });
  connect(CmdEdtAlias, &QAction::triggered, this, [this] { CmdEdtAliasExecute(); });
  connect(CmdDelAlias, &QAction::triggered, this, [this] { CmdDelAliasExecute(); });
  connect(CmdFolderAdd, &QAction::triggered, this, [this] { CmdFolderAddExecute(); });
  connect(CmdFolderEdt, &QAction::triggered, this, [this] { CmdFolderEdtExecute(); });
  connect(CmdFolderDel, &QAction::triggered, this, [this] { CmdFolderDelExecute(); });
  CmdBreakOnError = action("CmdBreakOnError", "Break on error");
  CmdBreakOnError->setCheckable(true);
  CmdBreakOnError->setToolTip("Break on Error: Ignore errors");
  // The state reaches whichever executor runs the next script.
  connect(CmdBreakOnError, &QAction::toggled, this, [this](bool aChecked) {
    CmdBreakOnError->setToolTip(aChecked ? "Break on Error: Stop after 1-st error" : "Break on Error: Ignore errors");
    fCommands->CmdBreakOnErrorExecute(aChecked);
  });
  CmdCompare = action("CmdCompare", "Compare");
  CmdTerminate = action("CmdTerminate", "Terminate");
  // Enabled and disabled by SetCommandsRunning alone, so that it is offered just while a run of
  // this window goes.
  CmdTerminate->setEnabled(false);
  CmdGenUpdate = action("CmdGenUpdate", "Update generator values (IB/FB)");
  CmdSyncData = action("CmdSyncData", "Synchronize data");
  CmdSyncTables = action("CmdSyncTables", "Synchronize tables");
  CmdDropCtr = action("CmdDropCtr", "Drop constraints");
  CmdDBCreateScript = action("CmdDBCreateScript", "Database create script");
  CmdDropObjects = action("CmdDropObjects", "Drop objects");
  CmdExtractDbSeparate = action("CmdExtractDbSeparate", "Extract in separate files");
  CmdCheckVersion = action("CmdCheckVersion", "Check version");
  CmdGetNewVersion = action("CmdGetNewVersion", "Get new version");
  for (QAction* hidden : {CmdSyncData, CmdSyncTables, CmdDropCtr, CmdDBCreateScript, CmdDropObjects,
                          CmdExtractDbSeparate, CmdCheckVersion, CmdGetNewVersion})
    hidden->setVisible(false);

  connect(CmdConfig, &QAction::triggered, this, [this] { CmdConfigExecute(); });
  // Goes through close() and so through closeEvent, which holds the window open while services or
  // runs are active.
  connect(CmdExit, &QAction::triggered, this, [this] { close(); });
  connect(CmdHelp, &QAction::triggered, this, [this] { CmdHelpExecute(); });
  connect(CmdAbout, &QAction::triggered, this, [this] { CmdAboutExecute(); });
  connect(CmdClearLog, &QAction::triggered, this, [this] { CmdClearLogExecute(); });
  connect(CmdWindowSize, &QAction::triggered, this, [this] { CmdWindowSizeExecute(); });
  connect(CmdCompare, &QAction::triggered, this, [this] { CmdCompareExecute(); });
  connect(CmdTerminate, &QAction::triggered, this, [this] { CmdTerminateExecute(); });
  connect(CmdDbListView, &QAction::toggled, this, [this](bool aOn) { CmdDbListViewExecute(aOn); });

  MenuFile = menuBar()->addMenu("File");
  MenuFile->setObjectName("MenuFile");
  MenuFile->addAction(CmdConfig);
  MenuFile->addSeparator();
  MenuFile->addAction(CmdExit);
  MenuTools = menuBar()->addMenu("Tools");
  MenuTools->setObjectName("MenuTools");
  for (QAction* a : {CmdGenUpdate, CmdSyncData, CmdSyncTables, CmdDropCtr, CmdDBCreateScript, CmdDropObjects,
                     CmdExtractDbSeparate})
    MenuTools->addAction(a);
  MenuTools->addSeparator();
  MenuTools->addAction(CmdDbListView);
  MenuTools->addAction(CmdBreakOnError);
  MenuTools->addAction(CmdClearLog);
  MenuTools->addAction(CmdWindowSize);
  MenuHelp = menuBar()->addMenu("Help");
  MenuHelp->setObjectName("MenuHelp");
  MenuHelp->addAction(CmdHelp);
  MenuHelp->addAction(CmdAbout);

  auto* bar = addToolBar("Commands");
  bar->setObjectName("ToolBarMain");
  bar->addAction(CmdTerminate);
  bar->addAction(CmdClearLog);
  bar->addAction(CmdConfig);
}

// The order in which the pages add their tabs is the page number stored as MainWindowPage, so
// moving a page changes which one a stored number means. The signals are connected after the pages
// are built, so that filling the boxes does not run handlers that reach for widgets of a later
// page.
void TIBDBForm::BuildPages() {
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  setCentralWidget(PageControl1);
  BuildComparePage();
  BuildUpdateScriptPage();
  BuildDatabasesPage();
  BuildServicesPage();
  BuildServices();
  BuildTools();
  BuildLogPage();
  BuildCmpLogPanel();

  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  for (const bool target : {false, true}) {
    connect(target ? cbDBTypeT : cbDBTypeM, &QComboBox::currentIndexChanged, this, [this, target](int aIndex) {
      // Remembers only a type chosen for a script. While fShowingAliasType is set the box merely
      // displays the type of an alias, and -1 means nothing is selected; neither may replace the
      // script type, which MainSettings stores.
      if (!fShowingAliasType && aIndex >= 0) fScriptType[target ? 1 : 0] = aIndex;
    });
    connect(target ? cbDbScT : cbDbScM, &QComboBox::currentIndexChanged, this, [this, target] { cbDbScChange(target); });
  }
  for (QComboBox* box : {ComboTreeM, ComboTreeT, ComboTreeS})
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { ComboTreeMChange(box); });
  connect(ComboTreeSc, &QComboBox::currentIndexChanged, this, [this] {
    const TDBInfo_Data* d = ComboAlias(ComboTreeSc);
    // The alias's type number serves as the row. The box holds at most eight rows, so type 9 falls
    // outside and gives -1, which leaves the box blank instead of showing a wrong type.
    const int row = d ? d->DbData().InternalDatabaseType : -1;
    cbDbTypeSc->setCurrentIndex(row >= 0 && row < cbDbTypeSc->count() ? row : -1);
    LabelUpdTarget->setText(d ? "Runs against: " + Q(d->Db_Caption()) : QString("Runs against: no database chosen"));
  });
}

// "Compare": profiles, the object tree and the metadata of both sides.
void TIBDBForm::BuildComparePage() {
  TabSheetComp = Named(new QWidget, "TabSheetComp");
  PageControl2 = Named(new QTabWidget(TabSheetComp), "PageControl2");
  (new QVBoxLayout(TabSheetComp))->addWidget(PageControl2);
  BuildProfilesPage();
  BuildDBTreePage();
  PageControl2->addTab(TabSheetDBTree, "DB-Tree");
  BuildMetadataPage();
  PageControl1->addTab(TabSheetComp, "Compare");
}

// The profile combo and tree beside the profile's compare log.
void TIBDBForm::BuildProfilesPage() {
  TabSheetProfile = Named(new QWidget, "TabSheetProfile");
  EditProfile = Named(new TComboTreeProfile(TabSheetProfile), "EditProfile");
  TreeProfiles = Named(new QTreeView(TabSheetProfile), "TreeProfiles");
  // Left empty here, with a layout of its own, because PageControl1Change adds the shared compare
  // log panel to that layout whenever a page other than Databases is current.
  PanelProfilesCmpLog = Named(new QWidget(TabSheetProfile), "PanelProfilesCmpLog");
  new QVBoxLayout(PanelProfilesCmpLog);
  PanelProfilesCmpLog->layout()->setContentsMargins(0, 0, 0, 0);
  auto* profileLeft = new QWidget(TabSheetProfile);
  auto* profileLeftLayout = new QVBoxLayout(profileLeft);
  profileLeftLayout->setContentsMargins(0, 0, 0, 0);
  profileLeftLayout->addWidget(EditProfile);
  profileLeftLayout->addWidget(TreeProfiles);
  auto* profileSplit = new QSplitter(TabSheetProfile);
  profileSplit->addWidget(profileLeft);
  profileSplit->addWidget(PanelProfilesCmpLog);
  profileSplit->setStretchFactor(1, 2);
  (new QVBoxLayout(TabSheetProfile))->addWidget(profileSplit);
  PageControl2->addTab(TabSheetProfile, "Profiles");
}

// The metadata of the object chosen in the tree, master beside target.
void TIBDBForm::BuildMetadataPage() {
  TabSheetCompMetadata = Named(new QWidget, "TabSheetCompMetadata");
  // Both group boxes get the splitter as parent, which places them side by side in the order they
  // are made, master on the left. resizeEvent later keeps the halves equal.
  SplitterMD = Named(new QSplitter(TabSheetCompMetadata), "SplitterMD");
  GroupBoxMDM = Named(new QGroupBox("Master", SplitterMD), "GroupBoxMDM");
  GroupBoxMDT = Named(new QGroupBox("Target", SplitterMD), "GroupBoxMDT");
  MemoMetaDataM = MetadataMemo(GroupBoxMDM, "MemoMetaDataM");
  MemoMetaDataT = MetadataMemo(GroupBoxMDT, "MemoMetaDataT");
  (new QVBoxLayout(GroupBoxMDM))->addWidget(MemoMetaDataM);
  (new QVBoxLayout(GroupBoxMDT))->addWidget(MemoMetaDataT);
  // The two memos scroll together.
  for (auto [from, to] : {std::pair{MemoMetaDataM, MemoMetaDataT}, std::pair{MemoMetaDataT, MemoMetaDataM}})
    connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(), &QScrollBar::setValue);
  (new QVBoxLayout(TabSheetCompMetadata))->addWidget(SplitterMD);
  PageControl2->addTab(TabSheetCompMetadata, "Metadata");
}

// "Update script": the update page under its row of target, type and file.
void TIBDBForm::BuildUpdateScriptPage() {
  TabSheetUpdScript = Named(new QWidget, "TabSheetUpdScript");
  UpdPage = new TUpdScriptPage(TabSheetUpdScript);
  // The panel belongs to the update page; the window only fills it with its own row of widgets, so
  // the panel lives and dies with UpdPage.
  PanelUpdScript = UpdPage->PanelTop;
  ComboTreeSc = Named(new QComboBox(PanelUpdScript), "ComboTreeSc");
  cbDbTypeSc = TypeBox(PanelUpdScript, "cbDbTypeSc");
  // Display only: the types an update script is written for.
  while (cbDbTypeSc->count() > 8) cbDbTypeSc->removeItem(cbDbTypeSc->count() - 1);
  // The type follows the alias chosen in ComboTreeSc and cannot be set by hand.
  cbDbTypeSc->setEnabled(false);
  EditFileNameUpd = Named(new QLineEdit(PanelUpdScript), "EditFileNameUpd");
  auto* updRow = new QHBoxLayout(PanelUpdScript);
  updRow->setContentsMargins(0, 0, 0, 0);
  updRow->addWidget(ComboTreeSc);
  updRow->addWidget(cbDbTypeSc);
  LabelUpdTarget = Named(new QLabel("Runs against: no database chosen", PanelUpdScript), "LabelUpdTarget");
  updRow->addWidget(LabelUpdTarget);
  updRow->addWidget(new QLabel("Save To:", PanelUpdScript));
  updRow->addWidget(EditFileNameUpd, 1);
  GaugeUpd = Named(new QProgressBar(TabSheetUpdScript), "GaugeUpd");
  auto* updLayout = new QVBoxLayout(TabSheetUpdScript);
  updLayout->addWidget(UpdPage, 1);
  updLayout->addWidget(GaugeUpd);
  BuildUpdPage();
  PageControl1->addTab(TabSheetUpdScript, "Update script");
}

// "Databases": the alias tree; the compare inputs stay hidden.
void TIBDBForm::BuildDatabasesPage() {
  TabSheetCompDb = Named(new QWidget, "TabSheetCompDb");
  PanelDbAliases = Named(new QWidget(TabSheetCompDb), "PanelDbAliases");
  VTSrv = Tree(PanelDbAliases, "VTSrv", {"Alias", "Database"});
  VTSrv->setSelectionBehavior(QAbstractItemView::SelectRows);
  VTSrv->setExpandsOnDoubleClick(true);
  VTSrv->installEventFilter(this);
  PopupMenuDb = Named(new QMenu(VTSrv), "PopupMenuDb");
  for (QAction* a : {CmdAddAlias, CmdCpyAlias, CmdEdtAlias, CmdDelAlias}) PopupMenuDb->addAction(a);
  PopupMenuDb->addSeparator();
  for (QAction* a : {CmdFolderAdd, CmdFolderEdt, CmdFolderDel}) PopupMenuDb->addAction(a);
  VTSrv->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(VTSrv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { PopupMenuDb->popup(VTSrv->viewport()->mapToGlobal(aPos)); });
  connect(VTSrv, &QTreeWidget::itemDoubleClicked, this, [this] { CmdEdtAliasExecute(); });
  connect(VTSrv, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* aItem) {
    // Filling the tree sets check states too and emits this same signal. The flag keeps those
    // changes from being written back to the aliases as if the user had ticked them.
    if (fShowingAliases) return;
    // The item carries the address of its alias node as a number and does not own the node. Once
    // nodes are freed the tree has to be filled again, or a later click would follow a dead
    // address.
    const auto* node = reinterpret_cast<const TAliasNode*>(aItem->data(0, Qt::UserRole).value<quintptr>());
    if (node) SetChecked(node, aItem->checkState(0) == Qt::Checked);
  });
  PanelAliasCount = Named(new QLabel(" ", PanelDbAliases), "PanelAliasCount");
  auto* aliasLayout = new QVBoxLayout(PanelDbAliases);
  aliasLayout->addWidget(VTSrv, 1);
  aliasLayout->addWidget(PanelAliasCount);
  aliasLayout->setContentsMargins(0, 0, 0, 0);
  PanelComp = Named(new QWidget(TabSheetCompDb), "PanelComp");
  ToolBarCompDb = Named(new QToolBar(PanelComp), "ToolBarCompDb");
  ToolBarCompDb->addAction(CmdCompare);
  auto* aliases = Named(new QWidget(PanelComp), "PanelCompAliases");
  cbDbScM = SourceBox(aliases, "cbDbScM");
  cbDbScT = SourceBox(aliases, "cbDbScT");
  cbDBTypeM = TypeBox(aliases, "cbDBTypeM");
  cbDBTypeT = TypeBox(aliases, "cbDBTypeT");
  ComboTreeM = Named(new QComboBox(aliases), "ComboTreeM");
  ComboTreeT = Named(new QComboBox(aliases), "ComboTreeT");
  FilenameEditM = Named(new QLineEdit(aliases), "FilenameEditM");
  FilenameEditT = Named(new QLineEdit(aliases), "FilenameEditT");
  BtnBrowseM = Named(new QToolButton(aliases), "BtnBrowseM");
  BtnBrowseT = Named(new QToolButton(aliases), "BtnBrowseT");
  LabelDbNameM = Named(new QLabel(" ", aliases), "LabelDbNameM");
  LabelDbNameT = Named(new QLabel(" ", aliases), "LabelDbNameT");
  auto* sides = new QGridLayout(aliases);
  // Counts grid rows, two for a side: the master takes rows 0 and 1, the target rows 2 and 3.
  int row = 0;
  for (auto [label, src, type, alias, file, browse, name] :
       {std::tuple{"Master:", cbDbScM, cbDBTypeM, ComboTreeM, FilenameEditM, BtnBrowseM, LabelDbNameM},
        std::tuple{"Target:", cbDbScT, cbDBTypeT, ComboTreeT, FilenameEditT, BtnBrowseT, LabelDbNameT}}) {
    // The boxes show their longest item whole ("InterBase / FB", "Database");
    // the alias or the script files take the rest of the row.
    src->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    alias->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    alias->setMinimumContentsLength(12);
    file->setPlaceholderText("Script file(s)");
    browse->setText("...");
    browse->setToolTip("Choose the script file(s)");
    connect(browse, &QToolButton::clicked, this, [this, file] {
      const QStringList names = QFileDialog::getOpenFileNames(
          this, "Script file(s)", {}, "SQL-fiels (*.SQL *.sql);;DDL-files (*.DDL *.ddl);;All files (*)");
      // Cancelling the dialog gives an empty list, and the names already in the edit stay.
      if (names.isEmpty()) return;
      // Several files are a list of names in double quotation marks.
      QString text;
      // One file is written as it is, even with blanks in its path. Two files a.sql and b.sql
      // become "a.sql" "b.sql", each in its own marks with a blank between them.
      for (const QString& n : names) text += (text.isEmpty() ? "" : " ") + (names.size() > 1 ? "\"" + n + "\"" : n);
      file->setText(text);
    });
    src->setMinimumWidth(src->sizeHint().width());
    type->setMinimumWidth(type->sizeHint().width());
    // The alias with its database, or the script files with their browse
    // button: one place of the row, whichever the source shows.
    auto* input = new QHBoxLayout;
    input->setContentsMargins(0, 0, 0, 0);
    alias->setMinimumWidth(200);
    alias->setMaximumWidth(280);
    input->addWidget(alias);
    input->addWidget(file, 1);
    input->addWidget(browse);
    input->addWidget(name, 1);
    // Two lines a side: the source and type whole, then the alias or the
    // files over the width of the panel, also in the smallest window.
    sides->addWidget(new QLabel(label, aliases), row, 0);
    sides->addWidget(src, row, 1);
    sides->addWidget(type, row, 2);
    // The second line starts in column 1, under the source box, and spans three columns; column 3
    // is the one that stretches, so the alias or file input grows with the panel.
    sides->addLayout(input, row + 1, 1, 1, 3);
    row += 2;
  }
  sides->setColumnStretch(3, 1);
  auto* compLayout = new QVBoxLayout(PanelComp);
  compLayout->addWidget(ToolBarCompDb);
  compLayout->addWidget(aliases);
  auto* dbLayout = new QHBoxLayout(TabSheetCompDb);
  dbLayout->addWidget(PanelDbAliases);
  dbLayout->addWidget(PanelComp, 1);
  PanelDbAliases->setFixedWidth(232);
  // The Alias column fits its longest alias; the database path takes the rest.
  VTSrv->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  PageControl1->addTab(TabSheetCompDb, "Databases");
}

// "IB/FB services": the chosen database, its backup and restore files and
// the services' log.
void TIBDBForm::BuildServicesPage() {
  TabSheetSrv = Named(new QWidget, "TabSheetSrv");
  ComboTreeS = Named(new QComboBox(TabSheetSrv), "ComboTreeS");
  LabelDBNameS = Named(new QLabel(" ", TabSheetSrv), "LabelDBNameS");
  LabelFileBkp = Named(new QLabel(" ", TabSheetSrv), "LabelFileBkp");
  LabelFileRst = Named(new QLabel(" ", TabSheetSrv), "LabelFileRst");
  cbSaveLogSrv = Named(new QCheckBox("Save log to file:", TabSheetSrv), "cbSaveLogSrv");
  FilenameEditLogSrv = Named(new QLineEdit(TabSheetSrv), "FilenameEditLogSrv");
  LogMemoGbk = Named(new TThreadRichEdit(TabSheetSrv, 300), "LogMemoGbk");
  auto* srvRow = new QHBoxLayout;
  srvRow->addWidget(ComboTreeS);
  srvRow->addWidget(cbSaveLogSrv);
  srvRow->addWidget(FilenameEditLogSrv, 1);
  auto* srvLayout = new QVBoxLayout(TabSheetSrv);
  srvLayout->addLayout(srvRow);
  auto* srvFiles = new QFormLayout;
  srvFiles->addRow("Database:", LabelDBNameS);
  srvFiles->addRow("Backup file:", LabelFileBkp);
  srvFiles->addRow("Restore file:", LabelFileRst);
  srvLayout->addLayout(srvFiles);
  srvLayout->addWidget(LogMemoGbk, 1);
  // Connected to clicked, which setChecked does not emit. Loading the settings can therefore tick
  // the box without this handler replacing the file name just loaded. The edit takes effect when
  // editing ends, not at each key.
  connect(cbSaveLogSrv, &QCheckBox::clicked, this, [this] { cbSaveLogSrvClick(); });
  connect(FilenameEditLogSrv, &QLineEdit::editingFinished, this, [this] { cbSaveLogSrvClick(); });
  PageControl1->addTab(TabSheetSrv, "IB/FB services");
}

// "Log": the summary log of every run.
void TIBDBForm::BuildLogPage() {
  TabSheetOpt = Named(new QWidget, "TabSheetOpt");
  LogMemoSum = Named(new TThreadSynMemo(TabSheetOpt, 500), "LogMemoSum");
  (new QVBoxLayout(TabSheetOpt))->addWidget(LogMemoSum);
  PageControl1->addTab(TabSheetOpt, "Log");
}

// The compare log panel, which the Profiles page and the Databases page
// take in turn (PageControl1Change).
void TIBDBForm::BuildCmpLogPanel() {
  // Made without a parent, since two pages share the one panel. PageControl1Change gives it its
  // first place and moves it afterwards.
  PanelCmpLog = Named(new QWidget, "PanelCmpLog");
  LogMemo = Named(new TThreadSynMemo(PanelCmpLog, 200), "LogMemo");
  Gauge = Named(new QProgressBar(PanelCmpLog), "Gauge");
  cbLogDate = Named(new QCheckBox("Date", PanelCmpLog), "cbLogDate");
  cbLogTime = Named(new QCheckBox("Time", PanelCmpLog), "cbLogTime");
  cbFullLog = Named(new QCheckBox("Full Log", PanelCmpLog), "cbFullLog");
  cbSaveLogCmp = Named(new QCheckBox("Save log to file:", PanelCmpLog), "cbSaveLogCmp");
  FilenameEditLogCmp = Named(new QLineEdit(PanelCmpLog), "FilenameEditLogCmp");
  PanelCmpErr = Named(new QLabel(PanelCmpLog), "PanelCmpErr");
  PanelCmpErr->setWordWrap(true);
  PanelCmpErr->hide();
  auto* logRow = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(cbLogDate), static_cast<QWidget*>(cbLogTime),
                     static_cast<QWidget*>(cbFullLog), static_cast<QWidget*>(cbSaveLogCmp)})
    logRow->addWidget(w);
  logRow->addWidget(FilenameEditLogCmp, 1);
  auto* logLayout = new QVBoxLayout(PanelCmpLog);
  logLayout->setContentsMargins(0, 0, 0, 0);
  logLayout->addWidget(PanelCmpErr);
  logLayout->addWidget(LogMemo, 1);
  logLayout->addWidget(Gauge);
  logLayout->addLayout(logRow);
  for (QCheckBox* box : {cbLogDate, cbLogTime, cbFullLog}) box->setChecked(true);
  // The three switches are mirrored into plain members because WriteLogLine can be called from the
  // thread of a run, which must not read a check box.
  connect(cbLogDate, &QCheckBox::toggled, this, [this](bool aOn) { fLogDate = aOn; });
  connect(cbLogTime, &QCheckBox::toggled, this, [this](bool aOn) { fLogTime = aOn; });
  connect(cbFullLog, &QCheckBox::toggled, this, [this](bool aOn) { fFullLog = aOn; });
  // Connected to clicked and not to toggled, for the same reason as the services' log switch:
  // ApplyLogFileName sets the box and the file name itself while loading.
  connect(cbSaveLogCmp, &QCheckBox::clicked, this, [this] { cbSaveLogCmpClick(); });
  connect(FilenameEditLogCmp, &QLineEdit::editingFinished, this, [this] { cbSaveLogCmpClick(); });
}

// ---- settings ----------------------------------------------------------------------------

namespace {

// An empty name changes nothing; a name no alias has selects the first.
// Folders shown in a selector are never chosen.
void SelectAliasByName(QComboBox* aBox, const std::string& aName) {
  if (aName.empty()) return;
  int index = -1, first = -1;
  for (int i = 0; i < aBox->count() && index < 0; ++i) {
    if (!(aBox->model()->flags(aBox->model()->index(i, 0)) & Qt::ItemIsEnabled)) continue;
    if (first < 0) first = i;
    if (aBox->itemText(i) == Q(aName)) index = i;
  }
  // With a folder at row 0 and aliases at rows 1 and 2, an unknown name selects row 1. If no row
  // can be chosen, first is still -1 and the box ends up with no selection.
  aBox->setCurrentIndex(index >= 0 ? index : first);
}

// The stored log-file name goes to the file and the edit; an empty edit
// shows the default beside the program, and the switch shows whether a
// file is written.
void ApplyLogFileName(TLogFile& aFile, QCheckBox* aSwitch, QLineEdit* aEdit, const std::string& aStored,
                      const char* aDefault) {
  // The default name is only offered in the edit. The log file's own name stays empty, so nothing
  // is written until the user ticks the switch and the click handler copies the edit's text into
  // it.
  aFile.FileName = aStored;
  aEdit->setText(Q(aStored));
  if (aEdit->text().isEmpty()) aEdit->setText(Q(DataFile(aDefault)));
  aSwitch->setChecked(!aFile.FileName.empty());
  aEdit->setEnabled(aSwitch->isChecked());
}

}  // namespace

// A missing entry yields the default given with its read. Numbers used as a row or an index are
// clamped first, because the stored text can hold anything: an UpdateTreeMode of 7 becomes 4, the
// last mode. Setting a widget to a new value runs its connected handler, so the pages have to be
// complete before this is called.
void TIBDBForm::LoadMainSettings() {
  TSettingsStore& s = fStore;
  ApplyLogFileName(LogFileCmp, cbSaveLogCmp, FilenameEditLogCmp, s.ReadString("Common", "LogFileNameCmp", ""),
                   "qorCompare.Log");
  ApplyLogFileName(LogFileSrv, cbSaveLogSrv, FilenameEditLogSrv, s.ReadString("Common", "LogFileNameSrv", ""),
                   "qorService.Log");
  PanelDbAliases->setFixedWidth(std::max(40, s.ReadInteger("Common", "DBListWidth", PanelDbAliases->width())));
  CmdDbListView->setChecked(s.ReadBool("Common", "DBListVisible", true));
  // Set directly as well, because the command's handler does not run when the stored state equals
  // the one it already has.
  PanelDbAliases->setVisible(CmdDbListView->isChecked());

  const std::string profile = s.ReadString("Common", "CurrentProfile", "");
  SelectCurrentProfile(profile);

  const std::string masterAlias = s.ReadString("DataBase", "MasterAlias", "");
  const std::string targetAlias = s.ReadString("DataBase", "TargetAlias", "");
  const std::string srvAlias = s.ReadString("DataBase", "SrvAlias", "");
  const std::string scriptAlias = s.ReadString("DataBase", "ScriptAlias", "");
  const std::string masterScript = s.ReadString("DataBase", "MasterScript", "");
  const std::string targetScript = s.ReadString("DataBase", "TargetScript", "");
  // The masks keep the low eight bits of each option set: a stored 266, which is 256 + 10, is read
  // as 10, and -1 as 255. MainSettings applies the same masks when writing.
  BackupOptions = s.ReadInteger("IBServices", "BackupOptions", 10) & 0xFF;
  RestoreOptions = s.ReadInteger("IBServices", "RestoreOptions", 48) & 0xFF;
  ValidateOptions = s.ReadInteger("IBServices", "ValidateOptions", 194) & 0xFF;
  RestorePageSize = s.ReadInteger("IBServices", "RestorePageSize", 1024);
  cbLogDate->setChecked(s.ReadBool("Common", "LogDate", true));
  cbLogTime->setChecked(s.ReadBool("Common", "LogTime", true));
  cbFullLog->setChecked(s.ReadBool("Common", "FullLog", true));
  PageControl1->setCurrentIndex(Clamp(s.ReadInteger("Common", "MainWindowPage", 0), 0, PageControl1->count() - 1));
  CmdBreakOnError->setChecked(s.ReadBool("Common", "BreakOnError", false));
  EditFileNameUpd->setText(Q(s.ReadString("DataBase", "UpdateScript", DataFile("Result.SQL"))));
  SelectAliasByName(ComboTreeM, masterAlias);
  SelectAliasByName(ComboTreeT, targetAlias);
  SelectAliasByName(ComboTreeS, srvAlias);
  SelectAliasByName(ComboTreeSc, scriptAlias);
  // The types are stored in fScriptType before the boxes are set, because the boxes may later show
  // an alias's type while fScriptType keeps the one chosen for scripts.
  fScriptType[0] = Clamp(s.ReadInteger("Database", "DatabaseTypeM", 0), 0, kDatabaseTypeCount - 1);
  fScriptType[1] = Clamp(s.ReadInteger("Database", "DatabaseTypeT", 0), 0, kDatabaseTypeCount - 1);
  cbDBTypeM->setCurrentIndex(fScriptType[0]);
  cbDBTypeT->setCurrentIndex(fScriptType[1]);
  // The mode is held in three places that have to agree: the member that is saved, the script page
  // that builds the tree, and the checked command.
  UpdateTreeMode = Clamp(s.ReadInteger("Common", "UpdateTreeMode", 0), 0, 4);
  UpdPage->Script.Mode = UpdateTreeMode;
  UpdPage->CmdUpdateTree[UpdateTreeMode]->setChecked(true);
  cbDbScM->setCurrentIndex(Clamp(s.ReadInteger("Database", "ExtractFrom_M", 0), 0, 1));
  // Called explicitly: the box may already stand at the stored row, and then no signal is emitted
  // to adapt the inputs to the source.
  cbDbScChange(false);
  // An empty stored name does not wipe what the edit holds.
  if (!masterScript.empty()) FilenameEditM->setText(Q(masterScript));
  cbDbScT->setCurrentIndex(Clamp(s.ReadInteger("Database", "ExtractFrom_T", 0), 0, 1));
  cbDbScChange(true);
  if (!targetScript.empty()) FilenameEditT->setText(Q(targetScript));

  // The window's own size and position; a stored size smaller than a
  // usable window is ignored.
  const int w = s.ReadInteger(kFormSection, "Width", 0), h = s.ReadInteger(kFormSection, "Height", 0);
  // The width and height default to 0, so a store without them fails this test and the size set in
  // the constructor remains.
  if (w >= 200 && h >= 150) {
    resize(w, h);
    move(s.ReadInteger(kFormSection, "Left", x()), s.ReadInteger(kFormSection, "Top", y()));
  }
  // The normal size is set first, so that leaving the maximized state goes back to it.
  if (s.ReadBool(kFormSection, "Maximized", false)) setWindowState(windowState() | Qt::WindowMaximized);
}

// Reads the present state of the widgets, so it belongs on the window's thread. NoteSavedSettings
// and SaveMainSettings both use it, which makes their comparison one of like with like. A new
// setting has to be added here and read under the same section and name in LoadMainSettings, or it
// will not survive a restart.
std::vector<TIBDBForm::TMainSetting> TIBDBForm::MainSettings() const {
  auto b = [](bool aValue) { return std::string(aValue ? "1" : "0"); };
  auto i = [](int aValue) { return IntToStr(aValue); };
  std::vector<TMainSetting> v{
      {"Common", "LogFileNameCmp", LogFileCmp.FileName},
      {"Common", "LogFileNameSrv", LogFileSrv.FileName},
      {"Common", "DBListVisible", b(CmdDbListView->isChecked())},
      {"Common", "DBListWidth", i(PanelDbAliases->width())},
      {"Common", "CurrentProfile", S(EditProfile->currentText())},
      {"DataBase", "MasterAlias", S(ComboTreeM->currentText())},
      {"DataBase", "TargetAlias", S(ComboTreeT->currentText())},
      {"DataBase", "SrvAlias", S(ComboTreeS->currentText())},
      {"DataBase", "ScriptAlias", S(ComboTreeSc->currentText())},
      {"DataBase", "MasterScript", S(FilenameEditM->text())},
      {"DataBase", "TargetScript", S(FilenameEditT->text())},
      // The script types, not the alias types the boxes may show.
      {"Database", "DatabaseTypeM", i(fScriptType[0])},
      {"Database", "DatabaseTypeT", i(fScriptType[1])},
      {"IBServices", "BackupOptions", i(BackupOptions & 0xFF)},
      {"IBServices", "RestoreOptions", i(RestoreOptions & 0xFF)},
      {"IBServices", "ValidateOptions", i(ValidateOptions & 0xFF)},
      {"IBServices", "RestorePageSize", i(RestorePageSize)},
      {"Database", "ExtractFrom_M", i(cbDbScM->currentIndex())},
      {"Database", "ExtractFrom_T", i(cbDbScT->currentIndex())},
      {"Common", "LogDate", b(cbLogDate->isChecked())},
      {"Common", "LogTime", b(cbLogTime->isChecked())},
      {"Common", "FullLog", b(cbFullLog->isChecked())},
      {"Common", "BreakOnError", b(CmdBreakOnError->isChecked())},
      {"DataBase", "UpdateScript", S(EditFileNameUpd->text())},
      {"Common", "UpdateTreeMode", i(UpdateTreeMode)},
      {"Common", "MainWindowPage", i(PageControl1->currentIndex())},
  };
  // A maximized window reports the size of the screen. Leaving the four values out keeps the
  // stored normal size and position as they were.
  const bool maximized = isMaximized();
  v.push_back({kFormSection, "Maximized", b(maximized)});
  if (!maximized) {
    v.push_back({kFormSection, "Left", i(x())});
    v.push_back({kFormSection, "Top", i(y())});
    v.push_back({kFormSection, "Width", i(width())});
    v.push_back({kFormSection, "Height", i(height())});
  }
  return v;
}

namespace {

// Upper case makes the spellings "DataBase" and "Database" one section. The line break between the
// parts keeps pairs apart that would run together, such as "AB" with "C" and "A" with "BC".
std::string SettingKey(const char* aSection, const char* aIdent) {
  return UpperCase(aSection) + '\n' + UpperCase(aIdent);
}

}  // namespace

// Takes the present values as the ones already stored. It must run after the settings have been
// loaded into the widgets; before that, the widgets' initial values would be the baseline and
// loaded ones would look like changes.
void TIBDBForm::NoteSavedSettings() {
  for (const TMainSetting& v : MainSettings()) fSavedSettings[SettingKey(v.Section, v.Ident)] = v.Value;
}

// May be called from the thread of a run. The call then moves to the window's thread and waits
// there, so the settings have been dealt with when it returns, unless the window is going away.
void TIBDBForm::SaveMainSettings() {
  if (QThread::currentThread() != thread()) {
    OnGui([this] { SaveMainSettings(); }, true);
    return;
  }
  // Only what the user changed here: a batch run may have stored its own
  // inputs since the window read them, and what the window shows unchanged
  // must not overwrite them.
  TSettingsStore& s = fStore;
  for (const TMainSetting& v : MainSettings()) {
    // An entry that was not noted before is written even though there is nothing to compare it
    // with. A window that started maximized, for example, has no noted Width; once it is restored
    // to normal size, Width appears here for the first time and is stored.
    auto [it, added] = fSavedSettings.try_emplace(SettingKey(v.Section, v.Ident), v.Value);
    if (!added && it->second == v.Value) continue;
    it->second = v.Value;
    s.WriteString(v.Section, v.Ident, v.Value);
  }
  std::string error;
  if (!s.UpdateFile(&error)) AddToLogSum("Settings not saved: " + error);
  if (!fKeepAliasFile && !fDbManager.SaveAliases(Aliases))
    AddToLogSum("Aliases not saved: " + fDbManager.CfgFileName());
}

// ---- log -------------------------------------------------------------------------------------

void TIBDBForm::WriteLogLine(const std::string& LogLine) {
  // Called on whichever thread logs. The line goes to the log file and to the memo's buffer with
  // its date and time prefix; the status line keeps the bare text, under the mutex it shares with
  // the timer that shows it.
  int ms = 0;
  const std::tm local = LocalNow(ms);
  const std::string line = LogLinePrefix(fLogDate, fLogTime, local, ms) + LogLine;
  LogFileCmp.Add(line, TLogLevelType::llInformation);
  LogMemo->AddToBuffer(line);
  std::lock_guard lock(fStatusSection);
  fStatusLine = LogLine;
}

// The time is put together on the calling thread, before the line is queued, so it tells when the
// event happened and not when the window got round to showing it.
void TIBDBForm::AddToLogSum(const std::string& Str) {
  OnGui(
      [this, line = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss ") + Q(Str)] {
        LogMemoSum->appendPlainText(line);
      },
      false);
}

void TIBDBForm::cbSaveLogCmpClick() {
  // An empty file name stands for no log file. It is also what MainSettings stores, so an unticked
  // switch comes back unticked at the next start, with the default name in the edit.
  FilenameEditLogCmp->setEnabled(cbSaveLogCmp->isChecked());
  LogFileCmp.FileName = cbSaveLogCmp->isChecked() ? S(FilenameEditLogCmp->text()) : std::string();
}

void TIBDBForm::cbSaveLogSrvClick() {
  FilenameEditLogSrv->setEnabled(cbSaveLogSrv->isChecked());
  LogFileSrv.FileName = cbSaveLogSrv->isChecked() ? S(FilenameEditLogSrv->text()) : std::string();
}

void TIBDBForm::CmdClearLogExecute() {
  LogMemoSum->Clear();
  LogMemo->Clear();
  LogMemoGbk->Clear();
}

// ---- pages and commands ----------------------------------------------------------------------

void TIBDBForm::PageControl1Change() {
  const bool databases = PageControl1->currentWidget() == TabSheetCompDb;
  QWidget* host = databases ? PanelComp : PanelProfilesCmpLog;
  // Moving the panel is needed only when it changes between Databases and another page; among the
  // other pages it stays where it is.
  if (PanelCmpLog->parentWidget() != host) {
    // Changing the parent hides a widget, so it has to be shown again after it has been put into
    // the new layout.
    PanelCmpLog->setParent(host);
    host->layout()->addWidget(PanelCmpLog);
    PanelCmpLog->show();
  }
  // These commands need the Databases page and no comparison under way. SetCommandsRunning calls
  // this method again because the second condition changes without a page change.
  for (QAction* a : {CmdDBCreateScript, CmdSyncData, CmdSyncTables, CmdDropCtr, CmdDropObjects, CmdExtractDbSeparate})
    a->setEnabled(databases && !CompareRunning());
  CmdGenUpdate->setEnabled(databases && !CompareRunning());
}

void TIBDBForm::CmdWindowSizeExecute() {
  // Three sizes in turn; the caption names the next one.
  static constexpr struct {
    int Width, Height;
    const char* Next;
  } kSizes[] = {{808, 578, "-> 1024x768"}, {1032, 746, "-> 640x480"}, {648, 480, "-> 800x600"}};
  // The step is kept in the action's own data. An action that has none yet gives 0, so the first
  // use takes 808 x 578, the caption then offers 1024x768, and after the third size the step
  // returns to 0.
  const int step = CmdWindowSize->data().toInt();
  // A maximized window would not take on the new size, so that state is removed first.
  setWindowState(windowState() & ~Qt::WindowMaximized);
  move(-4, -4);
  resize(kSizes[step].Width, kSizes[step].Height);
  CmdWindowSize->setText(kSizes[step].Next);
  CmdWindowSize->setToolTip(kSizes[step].Next);
  CmdWindowSize->setData((step + 1) % 3);
}

void TIBDBForm::CmdHelpExecute() {
  if (HelpFile.empty()) return;
  if (QFileInfo::exists(Q(HelpFile))) {
    // Without a program that opens web pages (xdg-open and a browser) the
    // request fails silently: the window says where the manual is instead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Q(HelpFile))))
      QMessageBox::information(this, QApplication::applicationName(),
                               Q("No program to show the manual was found. Open it in a web browser:\n" + HelpFile));
  } else {
    QMessageBox::information(this, QApplication::applicationName(), Q("Help-file not found: " + HelpFile));
  }
}

void TIBDBForm::CmdConfigExecute() {
  TvxConfigDlg dlg(fConfig, this);
  dlg.exec();
}

void TIBDBForm::CmdAboutExecute() {
  TAboutDlg dlg(this);
  dlg.exec();
}

// ---- the comparison off the window's thread -------------------------------------------------------

void TIBDBForm::OnGui(std::function<void()> aWork, bool aWait) {
  // On the window's own thread the work runs at once. Queuing it and then waiting would block the
  // very event loop that has to run it.
  if (QThread::currentThread() == thread()) {
    aWork();
    return;
  }
  if (!aWait) {
    // The caller goes on before the work runs, so the work must own what it uses; references to
    // the caller's locals are only possible with aWait.
    QMetaObject::invokeMethod(this, std::move(aWork), Qt::QueuedConnection);
    return;
  }
  // The worker waits until the call has run here, or until the window goes
  // away, which runs no more calls.
  auto ran = std::make_shared<bool>(false);
  {
    std::lock_guard lock(fGuiWaitSection);
    // After closing has begun the work is dropped and the caller returns at once. Code that waits
    // for an answer has to cope with finding it unset.
    if (fGuiClosing) return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, ran, work = std::move(aWork)] {
        // Runs without the mutex, because the work can be long or open a dialog, and the
        // destructor and other waiting threads need the mutex meanwhile. Only the flag is set
        // under it. The flag is shared, not a local of the waiting thread, since that thread may
        // leave before this call is reached.
        work();
        {
          std::lock_guard lock(fGuiWaitSection);
          *ran = true;
        }
        fGuiWaitDone.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(fGuiWaitSection);
  // The condition is tested before the first wait, so work that has already finished is not waited
  // for, and again at each wake-up, because several threads may wait on the same variable and are
  // all notified.
  fGuiWaitDone.wait(lock, [this, &ran] { return *ran || fGuiClosing; });
}

TSideInput TIBDBForm::ReadSide(bool aTarget) const {
  TSideInput side;
  // Both kinds of input are read whatever the source is; Source tells the reader of the snapshot
  // which of them counts. Without a chosen alias AliasData keeps its default value.
  side.Source = (aTarget ? cbDbScT : cbDbScM)->currentIndex() == 1 ? TSideSource::ssScript : TSideSource::ssDatabase;
  side.FileName = S((aTarget ? FilenameEditT : FilenameEditM)->text());
  side.TypeIndex = (aTarget ? cbDBTypeT : cbDBTypeM)->currentIndex();
  side.Alias = S((aTarget ? ComboTreeT : ComboTreeM)->currentText());
  if (const TDBInfo_Data* d = ComboAlias(aTarget ? ComboTreeT : ComboTreeM)) side.AliasData = d->DbData();
  return side;
}

// These answer from the copies SnapInputs made. The commands ask for them on the run's thread,
// where reading the widgets is not allowed, and edits made during a run do not reach it.
TSideInput TIBDBForm::MasterSide() const { return fMasterSnap; }
TSideInput TIBDBForm::TargetSide() const { return fTargetSnap; }
std::string TIBDBForm::ResultFileName() const { return fResultSnap; }

void TIBDBForm::SetCommandsRunning(bool aRunning) {
  CmdTerminate->setEnabled(aRunning);
  // Unlike the commands held below, these are simply enabled again after a run, whatever state
  // they had before it.
  for (QAction* a : {CmdCompare, CmdConfig, CmdCompareUpdate, CmdExecuteScript, CmdShowDiff}) a->setEnabled(!aRunning);
  // Saving reads the statement list and the metadata views the run is
  // filling, and the alias commands would change the aliases the run reads:
  // each is greyed while the run works and gets its own state back after.
  if (aRunning) {
    // The earlier states are noted at the start and given back at the end, so starts and ends have
    // to alternate. A second start in a row would note the greyed states, and the commands would
    // stay grey after the run.
    fHeldCommands.clear();
    for (QAction* a : {CmdUpdScriptSave, UpdPage->CmdUpdScriptSave, CmdSaveMetadataM, CmdSaveMetadataT, CmdAddAlias,
                       CmdCpyAlias, CmdEdtAlias, CmdDelAlias, CmdFolderAdd, CmdFolderEdt, CmdFolderDel}) {
      fHeldCommands.emplace_back(a, a->isEnabled());
      a->setEnabled(false);
    }
  } else {
    for (auto [a, enabled] : fHeldCommands) a->setEnabled(enabled);
    fHeldCommands.clear();
  }
  ComboTreeM->setEnabled(!aRunning);
  ComboTreeT->setEnabled(!aRunning);
  DBTree->setEnabled(!aRunning);
  UpdPage->SetRunning(aRunning);
  ProfileCommandsRunning(aRunning);
  PageControl1Change();
  if (aRunning) {
    fStatusTimer->start();
  } else {
    fStatusTimer->stop();
    // The timer may have stopped before showing the last line logged, so it is shown once more
    // here.
    std::lock_guard lock(fStatusSection);
    statusBar()->showMessage(Q(fStatusLine));
  }
}

bool TIBDBForm::CmdCompareExecute() {
  if (CompareRunning()) return false;
  SnapInputs();
  ClearViews();
  HideCmpMsg();
  Gauge->setValue(0);
  // The value returned tells whether a run was started, not how the comparison went; that reaches
  // CompareDone later. The inputs are copied and the views emptied before this point, so the run
  // finds both settled.
  return RunOffThread([this] { return fCommands->CmdCompareExecute(); }, [this](bool aResult) { CompareDone(aResult); });
}

void TIBDBForm::SnapInputs() {
  // The settings are written, the log-file switch applied and the inputs
  // read here; the comparison's thread never touches a widget.
  cbSaveLogCmpClick();
  fMasterSnap = ReadSide(false);
  fTargetSnap = ReadSide(true);
  fResultSnap = S(EditFileNameUpd->text());
  SaveMainSettings();
  // Exclusions and pairings made on other sides mean nothing for these.
  std::string sides;
  // Describes both sides as text to compare with the previous run: master script a.sql of type 0
  // and target alias Main give "S:a.sql:0" and "D:Main", one to a line. As long as this stays the
  // same, exclusions and pairings carry over to the next comparison. An alias counts by its name
  // alone, so editing its data does not reset them.
  for (const TSideInput* side : {&fMasterSnap, &fTargetSnap})
    sides += (side->Source == TSideSource::ssScript ? "S:" + side->FileName + ":" + std::to_string(side->TypeIndex)
                                                    : "D:" + side->Alias) +
             '\n';
  if (!fSessionProfile) fSessionProfile = std::make_unique<TProfileData>();
  if (sides != fSessionSides) fSessionProfile->CompCfgClear();
  fSessionSides = sides;
}

bool TIBDBForm::RunOffThread(std::function<bool()> aWork, std::function<void(bool)> aDone) {
  // Only one run at a time: assigning to fWorker while it is still joinable would end the program.
  if (CompareRunning()) return false;
  // Each run its own stop, made before Terminate is offered: a press from
  // then on stops this run, and one made for an earlier run is not seen.
  fRunStop = TRunStop();
  SetCommandsRunning(true);
  fWorker = std::thread([this, stop = fRunStop, work = std::move(aWork), done = std::move(aDone)] {
    TCurrentRunStop run(stop);
    // Nothing on this thread catches an exception, and one that escaped would end the program, so
    // work has to report failure through its result.
    const bool result = work();
    // Posted without waiting, because the handler joins this thread. If the thread waited for the
    // handler, each would wait for the other.
    OnGui(
        [this, result, done] {
          // The join comes first: it makes CompareRunning stop counting this run, which
          // PageControl1Change asks when the commands are released and CloseAfterRuns asks at the
          // end.
          if (fWorker.joinable()) fWorker.join();
          SetCommandsRunning(false);
          // The tree a comparison of this run built is shown once its thread
          // is done with the models.
          if (fBuiltTree) DBTree->ShowTree(std::move(fBuiltTree));
          // Called after the tree is shown and the commands are enabled, so aDone and the
          // receivers of RunFinished find the window idle and its results in place. Closing comes
          // last, when they are through.
          if (done) done(result);
          emit RunFinished(result);
          CloseAfterRuns();
        },
        false);
  });
  return true;
}

// The thread stays joinable until its end handler has run here. Work that has finished but whose
// handler is still queued therefore counts as running, and no second run can slip in between.
bool TIBDBForm::CompareRunning() const {
  return fWorker.joinable() || (TableDataComparer && TableDataComparer->Running());
}

// The SQL editor's run does not stand in the way of a comparison, but the window may not close
// while it goes.
bool TIBDBForm::WorkRunning() const { return CompareRunning() || (SqlEditor && SqlEditor->Running()); }

// Only asks; nothing is waited for. The runs end in their own time, and the work is over when
// WorkRunning says so.
void TIBDBForm::StopRuns() {
  if (fWorker.joinable()) fRunStop.Request();
  if (TableDataComparer && TableDataComparer->Running()) TableDataComparer->CmdTerminateExecute();
  if (SqlEditor && SqlEditor->Running()) SqlEditor->CmdTerminateExecute();
}

// The close request passes through closeEvent again, which accepts it only if no service or new
// run has started in the meantime.
void TIBDBForm::CloseAfterRuns() {
  // Closed from the event loop, after the ending run's own handlers.
  if (fCloseAfterRuns && !WorkRunning()) QTimer::singleShot(0, this, [this] { close(); });
}

// A script as target leaves the update page's database as it was, since there is no alias to run
// against.
void TIBDBForm::CompareDone(bool aResult) {
  // The script was written for the compared target: the update page's
  // commands run against it.
  if (fTargetSnap.Source == TSideSource::ssDatabase && !fTargetSnap.Alias.empty())
    SelectAliasByName(ComboTreeSc, fTargetSnap.Alias);
  AddToLogSum(aResult ? "Compare: finished." : "Compare: finished abnormally.");
  emit CompareFinished(aResult);
}

void TIBDBForm::CmdTerminateExecute() {
  // The window's run alone (the tool pages' runs have Terminates of their
  // own). Pressed as a run starts, before its thread exists, it stops that
  // run; pressed idle, it stops the run that has ended and none after it.
  fRunStop.Request();
  if (LogNextLineProc) LogNextLineProc("Terminate...");
}

namespace {

// One line per message: the file and position when known, then the text.
QString MessagesText(const TMsgManager& aMessages) {
  // No messages give an empty text, by which ShowCmpMsg decides whether its panel appears at all.
  QStringList lines;
  for (const auto& m : aMessages.Messages()) {
    QString line;
    if (!m->FileName.empty())
      line = Q(m->Place() + ": ");
    lines << line + Q(m->Msg);
  }
  return lines.join('\n');
}

}  // namespace

void TIBDBForm::ClearViews() {
  OnGui(
      [this] {
        // A tree from an earlier run that was never shown is dropped as well; otherwise the end
        // handler of the next run could show it as its own.
        fBuiltTree.reset();
        DBTree->Clear();
        UpdPage->ClearPage();
        MemoMetaDataM->clear();
        MemoMetaDataT->clear();
        GaugeUpd->setValue(0);
      },
      true);
}

// The messages are captured by reference and not copied, which works only because the call waits
// until the window has read them. The same holds for ShowErrors.
void TIBDBForm::ShowCmpMsg(TMsgManager& aMessages) {
  OnGui(
      [this, &aMessages] {
        PanelCmpErr->setText(MessagesText(aMessages));
        PanelCmpErr->setVisible(!PanelCmpErr->text().isEmpty());
      },
      true);
}

void TIBDBForm::HideCmpMsg() {
  OnGui(
      [this] {
        PanelCmpErr->clear();
        PanelCmpErr->hide();
      },
      true);
}

void TIBDBForm::ShowErrors(TMsgManager& aMessages) {
  OnGui(
      [this, &aMessages] {
        // Appended and not replaced, so errors of several calls stay readable together until the
        // page is cleared.
        UpdPage->UpdErrMemo->appendPlainText(MessagesText(aMessages));
        UpdPage->UpdErrMemo->show();
      },
      true);
}

void TIBDBForm::ShowMetadata(const std::vector<std::string>& aMaster, const std::vector<std::string>& aTarget) {
  auto join = [](const std::vector<std::string>& aLines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(aLines.size()));
    for (const std::string& l : aLines) list << Q(l);
    return list.join('\n');
  };
  // The lines are joined on the calling thread and the finished texts moved into the call, so the
  // caller may change or free its vectors as soon as this returns.
  OnGui([this, m = join(aMaster), t = join(aTarget)] {
    MemoMetaDataM->setPlainText(m);
    MemoMetaDataT->setPlainText(t);
  }, false);
}

void TIBDBForm::ShowUpdateScript(const std::vector<std::string>& aLines, TDatabaseType aDialect) {
  // Takes the lines by copy, as the call is queued and the caller's vector may be gone when it
  // runs.
  OnGui([this, aLines, aDialect] { UpdPage->ShowScript(aLines, aDialect); }, false);
}

void TIBDBForm::SetProgress(int aValue, int aMaxValue) {
  OnGui([this, aValue, aMaxValue] {
    // A negative maximum is raised to 0, which also keeps the bounds of the clamp below in order,
    // as std::clamp requires. A value of 12 of 10 shows as 10. With a maximum of 0 the range is 0
    // to 0, which a progress bar displays as busy without a percentage.
    Gauge->setRange(0, std::max(aMaxValue, 0));
    Gauge->setValue(std::clamp(aValue, 0, std::max(aMaxValue, 0)));
  }, false);
}

void TIBDBForm::StepProgress() {
  OnGui([this] {
    // The value is read inside the queued call, so several steps queued together add up instead of
    // setting the same value. At the maximum further steps are ignored.
    if (Gauge->value() < Gauge->maximum()) Gauge->setValue(Gauge->value() + 1);
  }, false);
}

void TIBDBForm::SetUpdateProgress(int aValue, int aMaxValue) {
  // Works as SetProgress does, on the update page's own bar, so a script execution does not
  // disturb the bar of the comparison.
  OnGui([this, aValue, aMaxValue] {
    GaugeUpd->setRange(0, std::max(aMaxValue, 0));
    GaugeUpd->setValue(std::clamp(aValue, 0, std::max(aMaxValue, 0)));
  }, false);
}

// ---- window ------------------------------------------------------------------------------------

void TIBDBForm::closeEvent(QCloseEvent* aEvent) {
  // Services are not asked to stop: the user is told to wait and has to close the window again
  // later, while other runs are stopped below and the window then closes by itself.
  if (ServicesRunning()) {
    ShowMsg("Service thread(s) active! Wait for finish...");
    aEvent->ignore();
    return;
  }
  // Running work is asked to stop; the window closes when it has ended.
  if (WorkRunning()) {
    // Set before the stop is requested, so that the end of the run finds it and closes the window
    // through CloseAfterRuns.
    fCloseAfterRuns = true;
    StopRuns();
    aEvent->ignore();
    return;
  }
  aEvent->accept();
}

void TIBDBForm::resizeEvent(QResizeEvent* aEvent) {
  QMainWindow::resizeEvent(aEvent);
  // A resize can arrive before the metadata page and its splitter have been built.
  if (SplitterMD) {
    // The handle's width is taken off before halving: a splitter 605 wide with a handle of 5 gives
    // two panes of 300. This runs at each resize of the window, so a division the user has dragged
    // goes back to equal halves then.
    const int half = (SplitterMD->width() - SplitterMD->handleWidth()) / 2;
    SplitterMD->setSizes({half, half});
  }
}

}  // namespace qor
