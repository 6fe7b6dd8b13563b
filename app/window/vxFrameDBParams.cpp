// The connection-parameters frame.
#include "window/vxFrameDBParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "access/qorDBEngine.h"
#include "model/base/qorUtils.h"
#include "model/dialects/qorDialect.h"
#include "vxEngineHost.h"
#include "window/vxQtText.h"

namespace qor {

namespace {


// The types read through OLE DB: no server, a connection string.
bool IsOleDb(TDatabaseType t) { return t == TDatabaseType::dbMSAccess || t == TDatabaseType::dbCustomOLEDB; }
bool IsBde(TDatabaseType t) { return t == TDatabaseType::dbParadox || t == TDatabaseType::dbDBASE; }

// Sybase ASA, MS SQL Server, Sybase ASE and Pervasive SQL may be reached
// through a connection string of the user's own.
bool OffersConnectString(TDatabaseType t) {
  return DefaultConnectionType(t) == TconnectionType::cnADO && !IsOleDb(t);
}

// The name masks are stored one a line with CR LF, as the alias file has
// always held them; the memo edits plain lines.
QString FromMaskLines(const std::string& aText) { return Q(aText).replace("\r\n", "\n"); }
std::string ToMaskLines(QString aText) { return S(aText.replace("\r\n", "\n").replace('\n', "\r\n")); }

// The protocol selector's rows are the stored protocol codes.
constexpr int kProtocolTcp = 1;

// What a new description of a type starts with: the servers' own
// installation defaults (no port: the client's default).
struct TTypeLoginDefaults {
  const char* User;
  const char* Password;
  int Port;
};

TTypeLoginDefaults LoginDefaults(TDatabaseType aType) {
  const TDialectTraits& d = DialectTraits(aType);
  return {d.DefaultUser, d.DefaultPassword, d.DefaultPort};
}

const char* const kFilterDb = "All files (*);;IB/FB databases (*.gdb *.fdb *.ib *.GDB *.FDB *.IB)";
const char* const kFilterLib = "Shared libraries (*.so *.so.* *.DLL *.dll);;All files (*)";
const char* const kFilterSql = "SQL files (*.sql *.SQL);;All files (*)";
const char* const kFilterGbk = "GBK-files (*.gbk *.GBK);;All Files (*)";

}  // namespace

// ---- file-name edit ------------------------------------------------------------------------

TFileNameEdit::TFileNameEdit(QWidget* aParent, const char* aName, QString aFilter, QString aDialogTitle)
    : QWidget(aParent), fFilter(std::move(aFilter)), fTitle(std::move(aDialogTitle)) {
  setObjectName(aName);
  Edit = new QLineEdit(this);
  Button = new QToolButton(this);
  Button->setText("...");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(Edit, 1);
  row->addWidget(Button);
  setFocusProxy(Edit);
  connect(Edit, &QLineEdit::textEdited, this, &TFileNameEdit::Edited);
  connect(Button, &QToolButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, fTitle, Edit->text(), fFilter);
    if (file.isEmpty()) return;
    Edit->setText(file);
    emit Edited();
  });
}

QString TFileNameEdit::text() const { return Edit->text(); }
void TFileNameEdit::setText(const QString& aText) { Edit->setText(aText); }

void LeaveOutUnreadTypes(QComboBox& aBox) {
  // The rows stay (a row is the stored type's number, and an alias of the
  // type still shows its name), hidden from the list and not to be chosen.
  const int row = DatabaseTypeToTypeIndex(TDatabaseType::dbPervasiveSQL);
  if (auto* view = qobject_cast<QListView*>(aBox.view())) view->setRowHidden(row, true);
  if (auto* model = qobject_cast<QStandardItemModel*>(aBox.model()))
    if (QStandardItem* item = model->item(row)) item->setEnabled(false);
}

// ---- creation ------------------------------------------------------------------------------

TFrameDBParams::TFrameDBParams(QWidget* aParent) : QWidget(aParent) {
  setObjectName("FrameDBParams");
  PageControl = Named(new QTabWidget(this), "PageControl");
  (new QVBoxLayout(this))->addWidget(PageControl);
  layout()->setContentsMargins(0, 0, 0, 0);

  // ---- "Params"
  TabSheetParams = Named(new QWidget, "TabSheetParams");
  QWidget* p = TabSheetParams;
  rbFromDatabase = Named(new QRadioButton("Database", p), "rbFromDatabase");
  rbFromScript = Named(new QRadioButton("Script", p), "rbFromScript");
  rbFromDatabase->setChecked(true);
  EditDbType1 = Named(new QComboBox(p), "EditDbType1");
  EditDbType1->setMaxVisibleItems(15);
  EditDbType1->addItems({"InterBase / FB", "Sybase ASA", "My SQL", "Oracle", "MS SQL", "PostgreSQL", "IBM DB2",
                         "Sybase ASE", "Pervasive SQL", "MS Access", "Custom OLE DB..."});
  LeaveOutUnreadTypes(*EditDbType1);
  EditServerVer = Named(new QComboBox(p), "EditServerVer");
  EditServerVer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  LabelServerVer = Named(new QLabel("Server version", p), "LabelServerVer");
  EditProtocol1 = Named(new QComboBox(p), "EditProtocol1");
  EditProtocol1->addItems({"Local", "TCP/IP", "NamedPipe", "SPX"});
  LabelProtocol = Named(new QLabel("Protocol", p), "LabelProtocol");
  EditHostName1 = Named(new QLineEdit(p), "EditHostName1");
  LabelHostName = Named(new QLabel("Server name (host)", p), "LabelHostName");
  EditPort1 = Named(new QSpinBox(p), "EditPort1");
  EditPort1->setRange(0, 65535);
  EditPort1->setSpecialValueText(" ");  // no port: the client's default
  LabelPort = Named(new QLabel("Port", p), "LabelPort");
  LabelDbName1 = Named(new QLabel("Database name", p), "LabelDbName1");
  EditDbName1Fn = new TFileNameEdit(p, "EditDbName1Fn", kFilterDb);
  ComboEdit1 = Named(new QLineEdit(p), "ComboEdit1");
  EditDbName1Edit = Named(new QLineEdit(p), "EditDbName1Edit");
  cbConnectString = Named(new QCheckBox("Connection string", p), "cbConnectString");
  cbConnectString->setToolTip("Build custom\nconnection string");
  ComboEditADO = Named(new QLineEdit(p), "ComboEditADO");
  LabelClientLibrary = Named(new QLabel("Client library", p), "LabelClientLibrary");
  EditClientLibrary1 = new TFileNameEdit(p, "EditClientLibrary1", kFilterLib);
  auto* labelScript = new QLabel("DDL Script", p);
  EditDdlScript1 = new TFileNameEdit(p, "EditDdlScript1", kFilterSql);
  LabelUserName = Named(new QLabel("Username", p), "LabelUserName");
  EditUserName1 = Named(new QLineEdit("SYSDBA", p), "EditUserName1");
  LabelPassword = Named(new QLabel("Password", p), "LabelPassword");
  EditPassword1 = Named(new QLineEdit("vindrauke", p), "EditPassword1");
  EditPassword1->setEchoMode(QLineEdit::Password);
  LabelRoleName = Named(new QLabel("Role", p), "LabelRoleName");
  EditRoleName1 = Named(new QLineEdit(p), "EditRoleName1");
  LabelDbCharSet = Named(new QLabel("DB charset", p), "LabelDbCharSet");
  EditDbCharSet = Named(new QLineEdit(p), "EditDbCharSet");
  // What the field means is not what its name suggests to a new user: it is
  // the connection's character set, not the database's.
  for (QWidget* w : {static_cast<QWidget*>(LabelDbCharSet), static_cast<QWidget*>(EditDbCharSet)})
    w->setToolTip(
        "The character set the connection speaks in (Firebird's lc_ctype), not the database's own.\n"
        "Leave it empty for most databases: text then crosses the connection as UTF-8,\n"
        "and the server converts it to and from each column's character set.\n"
        "A set named here is converted to and from UTF-8 by the program; text it cannot\n"
        "hold is refused. NONE passes bytes as they are.");
  EditDbCharSet->setPlaceholderText("empty: UTF8");
  PanelAuth = Named(new QWidget(p), "PanelAuth");
  rbLoginSql1 = Named(new QRadioButton("SQL server", PanelAuth), "rbLoginSql1");
  rbLoginWin1 = Named(new QRadioButton("Windows", PanelAuth), "rbLoginWin1");
  rbLoginSql1->setChecked(true);
  rbLoginWin1->setEnabled(false);
  auto* authRow = new QHBoxLayout(PanelAuth);
  authRow->setContentsMargins(0, 0, 0, 0);
  authRow->addWidget(new QLabel("Authentication:", PanelAuth));
  authRow->addWidget(rbLoginSql1);
  authRow->addWidget(rbLoginWin1);
  authRow->addStretch();

  auto* grid = new QGridLayout(p);
  auto* sourceRow = new QHBoxLayout;
  sourceRow->addWidget(rbFromDatabase);
  sourceRow->addWidget(rbFromScript);
  sourceRow->addStretch();
  int r = 0;
  grid->addLayout(sourceRow, r++, 0, 1, 4);
  grid->addWidget(new QLabel("Database type", p), r, 0);
  grid->addWidget(EditDbType1, r, 1);
  grid->addWidget(LabelServerVer, r, 2);
  grid->addWidget(EditServerVer, r++, 3);
  grid->addWidget(LabelProtocol, r, 0);
  grid->addWidget(EditProtocol1, r, 1);
  grid->addWidget(cbConnectString, r++, 2, 1, 2);
  grid->addWidget(LabelHostName, r, 0);
  grid->addWidget(EditHostName1, r, 1);
  grid->addWidget(LabelPort, r, 2);
  grid->addWidget(EditPort1, r++, 3);
  grid->addWidget(LabelDbName1, r, 0);
  auto* nameBox = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(EditDbName1Fn), static_cast<QWidget*>(ComboEdit1),
                     static_cast<QWidget*>(EditDbName1Edit), static_cast<QWidget*>(ComboEditADO)})
    nameBox->addWidget(w);
  grid->addLayout(nameBox, r++, 1, 1, 3);
  grid->addWidget(LabelClientLibrary, r, 0);
  grid->addWidget(EditClientLibrary1, r++, 1, 1, 3);
  grid->addWidget(labelScript, r, 0);
  grid->addWidget(EditDdlScript1, r++, 1, 1, 3);
  grid->addWidget(PanelAuth, r++, 0, 1, 4);
  grid->addWidget(LabelUserName, r, 0);
  grid->addWidget(EditUserName1, r, 1);
  grid->addWidget(LabelPassword, r, 2);
  grid->addWidget(EditPassword1, r++, 3);
  grid->addWidget(LabelRoleName, r, 0);
  grid->addWidget(EditRoleName1, r, 1);
  grid->addWidget(LabelDbCharSet, r, 2);
  grid->addWidget(EditDbCharSet, r++, 3);
  // The test sits where the connection is typed, its lines below it.
  BtnTest1 = Named(new QPushButton("Test connect", p), "BtnTest1");
  BtnTest1->setToolTip("Connect with these settings and show what the server says");
  LogMemo = Named(new QPlainTextEdit(p), "LogMemo");
  LogMemo->setReadOnly(true);
  // A line of Test connect (the server's version, the connection string)
  // is read whole: it wraps at the field's width rather than being cut.
  LogMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  LogMemo->setMinimumHeight(LogMemo->fontMetrics().lineSpacing() * 4);
  auto* testRow = new QHBoxLayout;
  testRow->addWidget(BtnTest1);
  testRow->addStretch();
  grid->addLayout(testRow, r++, 0, 1, 4);
  grid->addWidget(LogMemo, r, 0, 1, 4);
  grid->setRowStretch(r, 1);
  PageControl->addTab(TabSheetParams, "Params");

  // ---- "Additional"
  TabSheetAdditional = Named(new QWidget, "TabSheetAdditional");
  QWidget* a = TabSheetAdditional;
  EditInclNames = Named(new QPlainTextEdit(a), "EditInclNames");
  EditExclNames = Named(new QPlainTextEdit(a), "EditExclNames");
  for (QPlainTextEdit* m : {EditInclNames, EditExclNames}) m->setLineWrapMode(QPlainTextEdit::NoWrap);
  LabelBkp = Named(new QLabel("Backup to file:", a), "LabelBkp");
  EditBkp = new TFileNameEdit(a, "EditBkp", kFilterGbk, "Select backup file");
  LabelRst = Named(new QLabel("Restore from file:", a), "LabelRst");
  EditRst = new TFileNameEdit(a, "EditRst", kFilterGbk, "Select backup file");
  EditQuote1 = Named(new QComboBox(a), "EditQuote1");
  EditQuote1->addItems({"Auto", "None", "'Ident'", "\"Ident\"", "[Ident]"});
  cbSysTables1 = Named(new QCheckBox("Allow sys. tables", a), "cbSysTables1");
  cbSysTables1->setToolTip("Check it for spreadsheet files read through OLE DB");
  EditDbPrefix = Named(new QLineEdit(a), "EditDbPrefix");
  auto* ag = new QGridLayout(a);
  ag->addWidget(new QLabel("Include objects names", a), 0, 0);
  ag->addWidget(new QLabel("Exclude objects names", a), 0, 1);
  ag->addWidget(EditInclNames, 1, 0);
  ag->addWidget(EditExclNames, 1, 1);
  auto* files = new QGridLayout;
  files->addWidget(LabelBkp, 0, 0);
  files->addWidget(EditBkp, 0, 1, 1, 3);
  files->addWidget(LabelRst, 1, 0);
  files->addWidget(EditRst, 1, 1, 1, 3);
  files->addWidget(new QLabel("Quote identifiers", a), 2, 0);
  files->addWidget(EditQuote1, 2, 1);
  files->addWidget(cbSysTables1, 2, 2);
  files->addWidget(new QLabel("db_prefix", a), 3, 0);
  files->addWidget(EditDbPrefix, 3, 1);
  ag->addLayout(files, 2, 0, 1, 2);
  ag->setRowStretch(1, 1);
  PageControl->addTab(TabSheetAdditional, "Additional");

  PageControl->setCurrentWidget(TabSheetParams);
  cbConnectString->hide();
  ComboEditADO->hide();

  // The type is set before the type-change handler exists: no event.
  SetDatabaseType(TDatabaseType::dbInterBase);
  OnDatabaseTypeChange = [this](TDatabaseType aType) { BackupRestoreForType(aType); };

  // Every editable control but the database names and the source runs the
  // change handler when the user changes it.
  connect(EditDbType1, &QComboBox::activated, this, [this] { EditChange(EditDbType1); });
  for (QComboBox* box : {EditServerVer, EditProtocol1, EditQuote1})
    connect(box, &QComboBox::activated, this, [this, box] { EditChange(box); });
  for (QCheckBox* box : {cbConnectString, cbSysTables1})
    connect(box, &QCheckBox::clicked, this, [this, box] { EditChange(box); });
  for (QRadioButton* rb : {rbLoginSql1, rbLoginWin1})
    connect(rb, &QRadioButton::clicked, this, [this, rb] { EditChange(rb); });
  for (QLineEdit* e : {EditHostName1, ComboEditADO, EditUserName1, EditPassword1, EditRoleName1, EditDbCharSet,
                       EditDbPrefix})
    connect(e, &QLineEdit::textEdited, this, [this, e] { EditChange(e); });
  connect(EditRoleName1, &QLineEdit::textEdited, this, [this](const QString& aText) {
    if (aText != aText.toUpper()) EditRoleName1->setText(aText.toUpper());
  });
  for (TFileNameEdit* e : {EditClientLibrary1, EditDdlScript1, EditBkp, EditRst})
    connect(e, &TFileNameEdit::Edited, this, [this, e] { EditChange(e); });
  connect(EditPort1, &QSpinBox::valueChanged, this, [this] { EditChange(EditPort1); });
  for (QPlainTextEdit* m : {EditInclNames, EditExclNames})
    connect(m, &QPlainTextEdit::textChanged, this, [this] { Modified = true; });
  connect(BtnTest1, &QPushButton::clicked, this, [this] { BtnTest1Click(); });
}

TFrameDBParams::~TFrameDBParams() { WaitForTest(); }

// ---- type, version, layout -------------------------------------------------------------------

TDatabaseType TFrameDBParams::DatabaseType() const { return TypeIndexToDatabaseType(EditDbType1->currentIndex()); }

void TFrameDBParams::SetDatabaseType(TDatabaseType aValue) {
  EditDbType1->setCurrentIndex(aValue == TDatabaseType::dbAbstract ? -1 : DatabaseTypeToTypeIndex(aValue));
  EditChange(EditDbType1);
  if (OnDatabaseTypeChange) OnDatabaseTypeChange(aValue);
}

int TFrameDBParams::ServerVersion() const { return EditServerVer->currentIndex(); }

void TFrameDBParams::FillServerVersions() {
  const TDatabaseType type = DatabaseType();
  EditServerVer->clear();
  for (int i = 0;; ++i) {
    const std::string name = ServerVersionName(type, i);
    if (name.empty()) break;
    EditServerVer->addItem(Q(name));
  }
  EditServerVer->setCurrentIndex(EditServerVer->count() ? DefaultServerVersion(type) : -1);
  // The layout would narrow the box below its longest version and cut it.
  EditServerVer->setMinimumWidth(EditServerVer->sizeHint().width());
}

void TFrameDBParams::BackupRestoreForType(TDatabaseType aType) {
  const bool ib = DialectTraits(aType).ServiceBackup;
  for (QWidget* w : {static_cast<QWidget*>(EditBkp), static_cast<QWidget*>(EditRst),
                     static_cast<QWidget*>(LabelBkp), static_cast<QWidget*>(LabelRst)})
    w->setEnabled(ib);
  if (!ib) {
    EditBkp->setText({});
    EditRst->setText({});
  }
}

void TFrameDBParams::EditChange(QObject* aSender) {
  Modified = true;
  const TDatabaseType type = DatabaseType();
  if (aSender == EditDbType1 && type != fShownType) {
    // The login and port the former type started with give way to the new
    // type's; what the user typed stays.
    const TTypeLoginDefaults before = LoginDefaults(fShownType), after = LoginDefaults(type);
    if (EditUserName1->text() == before.User && EditPassword1->text() == before.Password &&
        EditPort1->value() == before.Port) {
      EditUserName1->setText(after.User);
      EditPassword1->setText(after.Password);
      EditPort1->setValue(after.Port);
    }
    // These servers are reached over TCP/IP; a stored protocol shown later
    // (SetData) is kept as it was.
    if (DialectTraits(type).OverTcp) EditProtocol1->setCurrentIndex(kProtocolTcp);
    fShownType = type;
  }
  if (aSender == EditDbType1 || aSender == cbConnectString) {
    if (aSender == EditDbType1) FillServerVersions();
    const bool offered = OffersConnectString(type);
    if (!offered) cbConnectString->setChecked(false);
    cbConnectString->setVisible(offered);
    LayoutStep();
    ComboEditADO->setVisible(offered);
    ComboEditADO->setEnabled(cbConnectString->isChecked());
    EditClientLibrary1->setVisible(!offered);
    LabelClientLibrary->setVisible(!offered);
  }
  const bool charSet = DialectTraits(type).HasCharSet;
  EditDbCharSet->setEnabled(charSet);
  LabelDbCharSet->setEnabled(charSet);
  if (!charSet) EditDbCharSet->clear();
  LayoutStep();
  if (aSender == rbLoginSql1 || aSender == rbLoginWin1) {
    const bool sql = rbLoginSql1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(EditUserName1), static_cast<QWidget*>(EditPassword1),
                       static_cast<QWidget*>(EditRoleName1), static_cast<QWidget*>(LabelUserName),
                       static_cast<QWidget*>(LabelPassword), static_cast<QWidget*>(LabelRoleName)})
      w->setEnabled(sql);
    if (rbLoginWin1->isChecked())
      for (QLineEdit* e : {EditUserName1, EditPassword1, EditRoleName1}) e->clear();
  }
}

void TFrameDBParams::LayoutStep() {
  const TDatabaseType type = DatabaseType();
  const bool custom = cbConnectString->isChecked();
  LabelDbName1->setEnabled(!custom);

  const bool fileName = DialectTraits(type).ConnectsByFileName;
  EditDbName1Fn->setVisible(!custom && fileName);
  ComboEdit1->setVisible(!custom && IsOleDb(type));
  EditDbName1Edit->setVisible(!custom && !fileName && !IsOleDb(type));

  if (IsOleDb(type)) {
    for (QWidget* w : {static_cast<QWidget*>(EditServerVer), static_cast<QWidget*>(LabelServerVer),
                       static_cast<QWidget*>(EditProtocol1), static_cast<QWidget*>(LabelProtocol),
                       static_cast<QWidget*>(EditHostName1), static_cast<QWidget*>(LabelHostName),
                       static_cast<QWidget*>(EditPort1), static_cast<QWidget*>(LabelPort),
                       static_cast<QWidget*>(EditUserName1), static_cast<QWidget*>(EditPassword1),
                       static_cast<QWidget*>(EditRoleName1), static_cast<QWidget*>(LabelUserName),
                       static_cast<QWidget*>(LabelPassword), static_cast<QWidget*>(LabelRoleName)})
      w->setEnabled(false);
    LabelDbName1->setText("Connect. string");
    EditQuote1->setEnabled(true);
    cbSysTables1->setEnabled(true);
  } else {
    EditServerVer->setEnabled(true);
    LabelServerVer->setEnabled(true);
    HostStep(!custom);
    LabelDbName1->setText("Database name");
    EditQuote1->setEnabled(false);
    EditQuote1->setCurrentIndex(0);
    cbSysTables1->setEnabled(false);
    cbSysTables1->setChecked(false);
  }
  if (IsBde(type)) {
    LabelDbName1->setText("Alias Name (BDE)");
    EditProtocol1->setCurrentIndex(0);
    EditHostName1->clear();
    EditPort1->setValue(0);
    EditServerVer->setEnabled(false);
    LabelServerVer->setEnabled(false);
  }
  EditClientLibrary1->setEnabled(DialectTraits(type).HasClientLibrary);
  LabelClientLibrary->setEnabled(DialectTraits(type).HasClientLibrary);

  if (DialectTraits(type).OsLogin) {
    rbLoginSql1->setEnabled(true);
    rbLoginWin1->setEnabled(true);
  } else if (IsOleDb(type) || IsBde(type)) {
    rbLoginSql1->setEnabled(false);
    rbLoginWin1->setEnabled(false);
    rbLoginWin1->setChecked(true);
  } else {
    rbLoginWin1->setEnabled(false);
    rbLoginSql1->setEnabled(true);
    rbLoginSql1->setChecked(true);
  }
  HostStep(!custom);
}

void TFrameDBParams::HostStep(bool aNoConnectString) {
  const TDatabaseType type = DatabaseType();
  const bool host = aNoConnectString && !IsOleDb(type) && !IsBde(type);
  for (QWidget* w : {static_cast<QWidget*>(EditProtocol1), static_cast<QWidget*>(LabelProtocol),
                     static_cast<QWidget*>(EditHostName1), static_cast<QWidget*>(LabelHostName),
                     static_cast<QWidget*>(EditPort1), static_cast<QWidget*>(LabelPort)})
    w->setEnabled(host);
  const bool login = rbLoginSql1->isChecked() && aNoConnectString;
  for (QWidget* w : {static_cast<QWidget*>(EditUserName1), static_cast<QWidget*>(EditPassword1),
                     static_cast<QWidget*>(EditRoleName1), static_cast<QWidget*>(LabelUserName),
                     static_cast<QWidget*>(LabelPassword), static_cast<QWidget*>(LabelRoleName)})
    w->setEnabled(login);
  if (rbLoginWin1->isChecked() || !aNoConnectString)
    for (QLineEdit* e : {EditUserName1, EditPassword1, EditRoleName1}) e->clear();
}

// ---- showing and reading a description ----------------------------------------------------------

QString TFrameDBParams::EditDbName() const {
  const TDatabaseType type = DatabaseType();
  if (DialectTraits(type).ConnectsByFileName) return EditDbName1Fn->text();
  if (IsOleDb(type)) return ComboEdit1->text();
  return EditDbName1Edit->text();
}

void TFrameDBParams::SetData(const TDatabaseData& aValue) {
  fData.Assign(aValue);
  const TDatabaseType type = fData.DatabaseType();
  if (type == TDatabaseType::dbCustomOLEDB) fData.InternalAuthType = 0;
  SetDatabaseType(type);
  if (OffersConnectString(type) && !fData.ConnectionString.empty()) {
    cbConnectString->setChecked(true);
    ComboEditADO->setText(Q(fData.ConnectionString));
    EditChange(cbConnectString);
  }
  const int version = fData.InternalServerVersion;
  EditServerVer->setCurrentIndex(version >= 0 && version < EditServerVer->count() ? version : -1);
  // The row is the stored code; an unknown code shows as Local.
  EditProtocol1->setCurrentIndex(fData.InternalProtocol >= 0 && fData.InternalProtocol <= 3 ? fData.InternalProtocol : 0);
  EditPort1->setValue(std::clamp(fData.Port, 0, 65535));
  const QString name = Q(fData.DatabaseName);
  if (DialectTraits(type).ConnectsByFileName)
    EditDbName1Fn->setText(name);
  else if (IsOleDb(type))
    ComboEdit1->setText(name);
  else
    EditDbName1Edit->setText(name);
  EditDdlScript1->setText(Q(fData.ScriptFileName));
  (fData.ExtractFromScript ? rbFromScript : rbFromDatabase)->setChecked(true);
  EditHostName1->setText(Q(fData.HostName));
  EditUserName1->setText(Q(fData.UserName));
  EditPassword1->setText(Q(fData.Password));
  EditRoleName1->setText(Q(fData.RoleName));
  (fData.InternalAuthType != 0 ? rbLoginSql1 : rbLoginWin1)->setChecked(true);
  EditChange(rbLoginSql1);
  EditClientLibrary1->setText(Q(fData.ClientLibrary));
  EditQuote1->setCurrentIndex(static_cast<int>(fData.IdentQuote));
  cbSysTables1->setChecked(fData.AllowSystemTables);
  EditInclNames->setPlainText(FromMaskLines(fData.InclObjsNames));
  EditExclNames->setPlainText(FromMaskLines(fData.ExclObjsNames));
  EditDbCharSet->setText(Q(fData.DbCharSet));
  EditDbPrefix->setText(Q(fData.db_prefix));
  // Backup and restore are InterBase/Firebird services: other types keep
  // them empty, as the type change left them.
  if (EditBkp->isEnabled()) {
    EditBkp->setText(Q(fData.BkpFileName));
    EditRst->setText(Q(fData.RstFileName));
  }
}

const TDatabaseData& TFrameDBParams::Data() {
  fData.SetDatabaseType(DatabaseType());
  fData.InternalServerVersion = ServerVersion();
  fData.InternalProtocol = EditProtocol1->currentIndex();
  fData.DatabaseName = S(EditDbName());
  fData.ScriptFileName = S(EditDdlScript1->text());
  fData.ExtractFromScript = rbFromScript->isChecked();
  fData.ConnectionString = cbConnectString->isChecked() ? S(ComboEditADO->text()) : std::string();
  fData.HostName = S(EditHostName1->text());
  fData.Port = EditPort1->value();
  fData.UserName = S(EditUserName1->text());
  fData.Password = S(EditPassword1->text());
  fData.RoleName = S(EditRoleName1->text());
  fData.InternalAuthType = rbLoginWin1->isChecked() ? 0 : 1;
  fData.ClientLibrary = S(EditClientLibrary1->text());
  fData.IdentQuote = static_cast<TIdentQuoteType>(std::max(0, EditQuote1->currentIndex()));
  fData.AllowSystemTables = cbSysTables1->isChecked();
  fData.InclObjsNames = ToMaskLines(EditInclNames->toPlainText());
  fData.ExclObjsNames = ToMaskLines(EditExclNames->toPlainText());
  fData.DbCharSet = S(EditDbCharSet->text());
  fData.db_prefix = S(EditDbPrefix->text());
  fData.BkpFileName = S(EditBkp->text());
  fData.RstFileName = S(EditRst->text());
  return fData;
}

// ---- connection test --------------------------------------------------------------------------

void TFrameDBParams::LogLine(const std::string& aLine) {
  // Lines of the server come with CR LF; the view shows plain lines.
  QString text = Q(aLine);
  text.replace("\r\n", "\n");
  while (text.endsWith('\n')) text.chop(1);
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        LogMemo->appendPlainText(text);
        LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
      },
      Qt::AutoConnection);
}

void TFrameDBParams::BtnTest1Click() {
  if (OnTestConnect) {
    OnTestConnect();
    return;
  }
  if (!Connection) {
    LogLine("Connection property not assigned.");
    return;
  }
  if (TestRunning()) return;
  BtnTest1->setEnabled(false);
  LogMemo->clear();
  Data().AssignToConnection(*Connection);
  TQORConnection* conn = Connection;
  conn->OnErrorMessage = [this](TObject*, const std::string& aText) { LogLine(aText); };
  conn->OnLogNextLine = [this](TObject*, const std::string& aText) { LogLine(aText); };
  std::string failure;
  try {
    conn->SetConnectionType(DefaultConnectionType(conn->DatabaseType()));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Connecting may wait on the network: it runs on a thread of its own,
  // and the window stays responsive meanwhile.
  fTestWorker = std::thread([this, conn, failure] {
    bool passed = false;
    if (!failure.empty()) {
      LogLine("Error: " + failure);
    } else {
      try {
        conn->SetConnected(true);
        if (conn->Connected()) {
          LogLine(conn->TestConnectInfo(false));
          passed = true;
        } else {
          LogLine("Error: Not connected.");
        }
      } catch (const std::exception& e) {
        LogLine(std::string("Error: ") + e.what());
      }
    }
    LogLine("Connecting to database: " + conn->DBConnectionString() + (passed ? "... Passed." : "... Failed!"));
    conn->SetConnected(false);
    QMetaObject::invokeMethod(
        this,
        [this, passed] {
          if (fTestWorker.joinable()) fTestWorker.join();
          BtnTest1->setEnabled(true);
          emit TestFinished(passed);
        },
        Qt::QueuedConnection);
  });
}

void TFrameDBParams::WaitForTest() {
  if (fTestWorker.joinable()) fTestWorker.join();
}

}  // namespace qor
