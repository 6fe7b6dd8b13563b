#include "window/vxTableDataComparer.h"

#include <QApplication>
#include <filesystem>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "access/qorSQL_Exec.h"
#include "model/base/qorMsg.h"
#include "model/objects/qorCompObj.h"
#include "vxDbAliasMngr.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"
#include "vxSQLEditorText.h"
#include "vxTableDataPage.h"
#include "vxUpdScriptExec.h"
#include "window/vxDBLogDlg.h"
#include "window/vxQtText.h"

namespace qor {

namespace {
constexpr const char* kTdcNoTable = " < Table-name >";
constexpr const char* kTdcNotConnected = " < not connected > ";
constexpr const char* kTdcConnecting = " < connecting... > ";
constexpr const char* kTdcNeedsLogin = " < Connect to log in > ";
}  // namespace

TFormTableDataComparer::TFormTableDataComparer(TSettingsStore& aStore, const TAliasTree& aAliases,
                                               TqorDataMod& aDataMod, QWidget* aParent)
    : QWidget(aParent), fStore(aStore), fAliases(aAliases), fDataMod(aDataMod) {
  setObjectName("FormTableDataComparer");
  setWindowTitle("Table Data Comparer");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  // The two sides: alias, "Connect", table.
  auto* sides = new QGridLayout;
  auto side = [&](bool aTarget, int aColumn) {
    auto* box = new QGroupBox(aTarget ? "Target" : "Master", this);
    auto* grid = new QGridLayout(box);
    QComboBox* db = Named(new QComboBox(box), aTarget ? "EditDBT" : "EditDBM");
    db->setMaxVisibleItems(16);
    QToolButton* get = Named(new QToolButton(box), aTarget ? "BtnT" : "BtnM");
    get->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    get->setText("Connect");
    get->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    get->setToolTip("Connect and list the tables");
    QLabel* label = Named(new QLabel(aTarget ? "Target table" : "Master table", box), aTarget ? "LabelTableT" : "LabelTableM");
    QComboBox* table = Named(new QComboBox(box), aTarget ? "EditTableT" : "EditTableM");
    table->setEditable(false);
    table->setPlaceholderText(kTdcNotConnected);
    table->setMaxVisibleItems(20);
    QProgressBar* bar = Named(new QProgressBar(box), aTarget ? "ProgressBarT" : "ProgressBarM");
    bar->setTextVisible(true);
    bar->setValue(0);
    grid->addWidget(new QLabel("Database:", box), 0, 0);
    grid->addWidget(db, 0, 1);
    grid->addWidget(get, 0, 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(table, 1, 1, 1, 2);
    grid->addWidget(bar, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    sides->addWidget(box, 0, aColumn);
    (aTarget ? EditDBT : EditDBM) = db;
    (aTarget ? BtnT : BtnM) = get;
    (aTarget ? LabelTableT : LabelTableM) = label;
    (aTarget ? EditTableT : EditTableM) = table;
    (aTarget ? ProgressBarT : ProgressBarM) = bar;
    connect(get, &QToolButton::clicked, this, [this, aTarget] { GetTables(aTarget); });
    connect(db, &QComboBox::currentIndexChanged, this, [this, aTarget] {
      if (fSyncing) return;
      AliasChanged(aTarget);
      // A chosen alias is connected to at once: its tables are what the
      // user chose it for.
      GetTables(aTarget, true);
    });
    connect(table, &QComboBox::currentIndexChanged, this, [this, aTarget, table] {
      const std::string name = S(table->currentText());
      if (fSyncing || name.empty()) return;
      (aTarget ? TableTarget : TableMaster) = name;
      // The target follows the master's choice where it has a table of that name.
      if (!aTarget && EditTableT->findText(table->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        SelectTable(EditTableT, name);
      }
    });
  };
  side(false, 0);
  side(true, 1);
  layout->addLayout(sides);

  // Fields, operations, script options and files.
  auto* options = new QHBoxLayout;
  auto* fields = new QFormLayout;
  EditKeyFields = Named(new QLineEdit(this), "EditKeyFields");
  EditDataFields = Named(new QLineEdit(this), "EditDataFields");
  EditExcludeFields = Named(new QLineEdit(this), "EditExcludeFields");
  ScriptFileName = Named(new QLineEdit(this), "ScriptFileName");
  BlobFileName = Named(new QLineEdit(this), "BlobFileName");
  cbEncode = Named(new QComboBox(this), "cbEncode");
  cbEncode->addItems({"Default", "ANSI", "Unicode", "BigEndianUnicode", "UTF8", "UTF7"});
  fields->addRow("Key fields:", EditKeyFields);
  fields->addRow("Data fields:", EditDataFields);
  fields->addRow("Exclude fields:", EditExcludeFields);
  fields->addRow("SCRIPT file-name:", ScriptFileName);
  fields->addRow("BLOBs file-name:", BlobFileName);
  fields->addRow("Text encoding", cbEncode);
  options->addLayout(fields, 3);
  auto* checks = new QGridLayout;
  auto check = [this](const char* aName, const char* aText) { return Named(new QCheckBox(aText, this), aName); };
  EditInsert = check("EditInsert", "Insert");
  EditUpdate = check("EditUpdate", "Update");
  EditDelete = check("EditDelete", "Delete");
  cbConnect = check("cbConnect", "CONNECT <database>");
  cbNames = check("cbNames", "SET NAMES <charset>");
  cbDialect = check("cbDialect", "SET SQL DIALECT <dialect>");
  cbLocalSQL = check("cbLocalSQL", "Local SQL");
  cbUpdImm = check("cbUpdImm", "Update immediately");
  checks->addWidget(EditInsert, 0, 0);
  checks->addWidget(EditUpdate, 1, 0);
  checks->addWidget(EditDelete, 2, 0);
  checks->addWidget(cbUpdImm, 3, 0);
  checks->addWidget(cbConnect, 0, 1);
  checks->addWidget(cbNames, 1, 1);
  checks->addWidget(cbDialect, 2, 1);
  checks->addWidget(cbLocalSQL, 3, 1);
  options->addLayout(checks, 2);
  layout->addLayout(options);

  // The SELECTs, the compare button, and the result panes.
  auto* selects = new QHBoxLayout;
  for (bool target : {false, true}) {
    auto* col = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Select-SQL:", this));
    QPushButton* def = Named(new QPushButton("Default SQL ->", this), target ? "DefSQLTBtn" : "DefSQLMBtn");
    row->addWidget(def);
    row->addStretch();
    QPlainTextEdit* edit = Named(new QPlainTextEdit(this), target ? "EditSQLT" : "EditSQLM");
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setMaximumHeight(70);
    col->addLayout(row);
    col->addWidget(edit);
    selects->addLayout(col);
    (target ? DefSQLTBtn : DefSQLMBtn) = def;
    (target ? EditSQLT : EditSQLM) = edit;
    connect(def, &QPushButton::clicked, this, [this, target] { DefSQLClick(target); });
  }
  layout->addLayout(selects);
  auto* run = new QHBoxLayout;
  BtnCompare = Named(new QPushButton("Compare data", this), "BtnCompare");
  BtnTerminate = Named(new QPushButton("Terminate", this), "BtnTerminate");
  BtnTerminate->setEnabled(false);
  run->addWidget(BtnCompare);
  run->addWidget(BtnTerminate);
  run->addStretch();
  layout->addLayout(run);
  connect(BtnCompare, &QPushButton::clicked, this, [this] { BtnCompareClick(); });
  connect(BtnTerminate, &QPushButton::clicked, this, [this] { CmdTerminateExecute(); });

  auto* results = new QTabWidget(this);
  MemoScript = Named(new QsciScintilla(results), "MemoScript");
  auto* lexer = new QsciLexerSQL(MemoScript);
  lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  MemoScript->setLexer(lexer);
  MemoScript->setMarginType(0, QsciScintilla::NumberMargin);
  MemoScript->setMarginWidth(0, "00000");
  MemoScript->setMarginWidth(1, 0);
  MemoScript->setUtf8(true);
  MemoScript->setReadOnly(true);
  MemoScript->setText("/* Update script */");
  MemoLog = Named(new QPlainTextEdit("{ Log }", results), "MemoLog");
  MemoErr = Named(new QPlainTextEdit("{ Errors }", results), "MemoErr");
  for (QPlainTextEdit* pane : {MemoLog, MemoErr}) {
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  }
  auto* panes = new QSplitter(Qt::Horizontal, results);
  panes->addWidget(MemoLog);
  panes->addWidget(MemoErr);
  results->addTab(MemoScript, "Script");
  results->addTab(panes, "Log");
  layout->addWidget(results, 1);

  connect(ScriptFileName, &QLineEdit::textEdited, this, [this](const QString& aText) {
    TableDataComparer.SetScriptFileName(S(aText));
    BlobFileName->setText(Q(TableDataComparer.BlobFileName));
  });

  // The comparer's and the connections' reports come from the run's thread.
  auto post = [this](QPlainTextEdit* aPane) {
    return [this, aPane](TObject*, const std::string& aLine) {
      QMetaObject::invokeMethod(this, [this, aPane, aLine] { AddLine(aPane, aLine); }, Qt::QueuedConnection);
    };
  };
  TableDataComparer.SetQORConnectionMaster(&ConnectionMaster);
  TableDataComparer.SetQORConnectionTarget(&ConnectionTarget);
  TableDataComparer.OnLogNextLine = post(MemoLog);
  TableDataComparer.OnErrorMessage = post(MemoErr);
  for (TQORConnection* c : {&ConnectionMaster, &ConnectionTarget}) {
    c->OnLogNextLine = post(MemoLog);
    // A refused connection is an error of the run.
    c->OnErrorMessage = post(MemoErr);
  }
  auto progress = [this](QProgressBar* aBar) {
    return [this, aBar](TObject*, int aValue, int aMax) {
      QMetaObject::invokeMethod(
          this,
          [aBar, aValue, aMax] {
            aBar->setMaximum(aMax > 0 ? aMax : 1);
            aBar->setValue(aValue < 0 ? 0 : aValue > aMax ? aMax : aValue);
          },
          Qt::QueuedConnection);
    };
  };
  TableDataComparer.OnProgressUpdateMaster = progress(ProgressBarM);
  TableDataComparer.OnProgressUpdateTarget = progress(ProgressBarT);
  for (TQORConnection* c : {&ConnectionMaster, &ConnectionTarget}) c->SetDatabaseType(TDatabaseType::dbInterBase);

  AskLogin = [this](const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                    std::string& aRoleName) {
    return AskDatabaseLogin(aDatabase, aUserName, aPassword, aRoleName, this);
  };
  LoadSettings();
  SyncAliases();
  // Nothing stored for the target: it starts on the alias after the
  // master's, not on the same database.
  if (fStore.ReadString(kSection, "DatabaseTarget", "").empty()) {
    for (int i = EditDBT->currentIndex() + 1; i >= 1 && i < EditDBT->count(); ++i)
      if (EditDBT->model()->flags(EditDBT->model()->index(i, 0)) & Qt::ItemIsEnabled) {
        fSyncing = true;
        EditDBT->setCurrentIndex(i);
        fSyncing = false;
        break;
      }
  }
  for (bool target : {false, true}) {
    QComboBox* db = target ? EditDBT : EditDBM;
    // The page's own choice, else that of the structure page: its master
    // and target are the databases whose data the user compares next.
    std::string name = fStore.ReadString(kSection, target ? "DatabaseTarget" : "DatabaseMaster", "");
    if (name.empty()) name = fStore.ReadString("DataBase", target ? "TargetAlias" : "MasterAlias", "");
    const int at = name.empty() ? -1 : db->findText(Q(name));
    if (at >= 0 && (db->model()->flags(db->model()->index(at, 0)) & Qt::ItemIsEnabled)) {
      fSyncing = true;
      db->setCurrentIndex(at);
      fSyncing = false;
    }
    AliasChanged(target);
    (target ? EditTableT : EditTableM)->setPlaceholderText(kTdcNotConnected);
  }
}

TFormTableDataComparer::~TFormTableDataComparer() {
  if (fWorker.joinable()) {
    TableDataComparer.Stop = true;
    fWorker.join();
  }
  // A list being read ends at the connection's timeout at the latest; its
  // result, posted to the page, is dropped with it.
  for (TListing& l : fListings) l.Worker.join();
  SaveSettings();
}

void TFormTableDataComparer::showEvent(QShowEvent* aEvent) {
  QWidget::showEvent(aEvent);
  for (bool target : {false, true})
    if (!fTried[target ? 1 : 0]) GetTables(target, true);
}

// ---- settings ---------------------------------------------------------------------------------

void TFormTableDataComparer::LoadSettings() {
  // The results go to the user's data folder unless the user chose another
  // place: never beside the program, where a system install cannot write.
  const std::string base = GetDataFolder() + "/";
  std::error_code ec;
  std::filesystem::create_directories(GetDataFolder(), ec);
  // A name of its own: the structure update's script is Result.SQL.
  ScriptFileName->setText(Q(fStore.ReadString(kSection, "ScriptFileName", base + "TableData.SQL")));
  BlobFileName->setText(Q(fStore.ReadString(kSection, "BlobFileName", base + "TableData.LOB")));
  TableMaster = fStore.ReadString(kSection, "TableMaster", "");
  TableTarget = fStore.ReadString(kSection, "TableTarget", "");
  EditKeyFields->setText(Q(fStore.ReadString(kSection, "KeyFields", "")));
  EditExcludeFields->setText(Q(fStore.ReadString(kSection, "ExcludeFields", "")));
  EditDataFields->setText(Q(fStore.ReadString(kSection, "DataFields", "")));
  EditInsert->setChecked(fStore.ReadBool(kSection, "AllowInsert", true));
  EditUpdate->setChecked(fStore.ReadBool(kSection, "AllowUpdate", true));
  EditDelete->setChecked(fStore.ReadBool(kSection, "AllowDelete", true));
  cbConnect->setChecked(fStore.ReadBool(kSection, "InclConnect", true));
  cbNames->setChecked(fStore.ReadBool(kSection, "InclCharSet", true));
  cbDialect->setChecked(fStore.ReadBool(kSection, "InclDialect", true));
  cbLocalSQL->setChecked(fStore.ReadBool(kSection, "LocalSQL", false));
  EditSQLM->setPlainText(Q(UnescapeSettingText(fStore.ReadString(kSection, "SelectSQLMaster", ""))));
  EditSQLT->setPlainText(Q(UnescapeSettingText(fStore.ReadString(kSection, "SelectSQLTarget", ""))));
  const int encode = fStore.ReadInteger(kSection, "Encode", 0);
  cbEncode->setCurrentIndex(encode >= 0 && encode < cbEncode->count() ? encode : 0);
}

void TFormTableDataComparer::SaveSettings() {
  fStore.WriteString(kSection, "ScriptFileName", S(ScriptFileName->text()));
  fStore.WriteString(kSection, "BlobFileName", S(BlobFileName->text()));
  fStore.WriteString(kSection, "DatabaseMaster", S(EditDBM->currentText()));
  fStore.WriteString(kSection, "DatabaseTarget", S(EditDBT->currentText()));
  fStore.WriteString(kSection, "TableMaster", TableMaster);
  fStore.WriteString(kSection, "TableTarget", TableTarget);
  fStore.WriteString(kSection, "KeyFields", S(EditKeyFields->text()));
  fStore.WriteString(kSection, "ExcludeFields", S(EditExcludeFields->text()));
  fStore.WriteString(kSection, "DataFields", S(EditDataFields->text()));
  fStore.WriteBool(kSection, "AllowInsert", EditInsert->isChecked());
  fStore.WriteBool(kSection, "AllowUpdate", EditUpdate->isChecked());
  fStore.WriteBool(kSection, "AllowDelete", EditDelete->isChecked());
  fStore.WriteBool(kSection, "InclConnect", cbConnect->isChecked());
  fStore.WriteBool(kSection, "InclCharSet", cbNames->isChecked());
  fStore.WriteBool(kSection, "InclDialect", cbDialect->isChecked());
  fStore.WriteBool(kSection, "LocalSQL", cbLocalSQL->isChecked());
  fStore.WriteString(kSection, "SelectSQLMaster", EscapeSettingText(S(EditSQLM->toPlainText())));
  fStore.WriteString(kSection, "SelectSQLTarget", EscapeSettingText(S(EditSQLT->toPlainText())));
  fStore.WriteInteger(kSection, "Encode", cbEncode->currentIndex());
  fStore.UpdateFile();
}

// ---- aliases and tables -------------------------------------------------------------------------

void TFormTableDataComparer::SyncAliases() {
  fSyncing = true;
  for (QComboBox* box : {EditDBM, EditDBT}) {
    const QString chosen = box->currentIndex() >= 0 ? box->currentText() : QString();
    box->clear();
    int first = -1, at = -1;
    for (const TAliasNode* node : fAliases.Nodes()) {
      const TDatabaseData& db = node->Data().DbData();
      if (db.IsFolder()) {
        box->addItem(style()->standardIcon(QStyle::SP_DirIcon), Q(node->Data().Caption));
        box->model()->setData(box->model()->index(box->count() - 1, 0), 0, Qt::UserRole - 1);
        continue;
      }
      box->addItem(Q(db.DatabaseAlias));
      if (first < 0) first = box->count() - 1;
      if (at < 0 && !chosen.isNull() && box->itemText(box->count() - 1) == chosen) at = box->count() - 1;
    }
    box->setCurrentIndex(at >= 0 ? at : first);
  }
  fSyncing = false;
}

const TDBInfo_Data* TFormTableDataComparer::Alias(bool aTarget) const {
  const QComboBox* box = aTarget ? EditDBT : EditDBM;
  if (box->currentIndex() < 0) return nullptr;
  const std::string name = S(box->currentText());
  for (const TAliasNode* node : fAliases.Nodes())
    if (!node->Data().DbData().IsFolder() && node->Data().DbData().DatabaseAlias == name) return &node->Data();
  return nullptr;
}

void TFormTableDataComparer::AliasChanged(bool aTarget) {
  if (aTarget) {
    // The script options the target's script head has no use for are not
    // offered (CONNECT and SET SQL DIALECT are Firebird's); the choice
    // stays stored for a target that has them.
    const TDBInfo_Data* alias = Alias(true);
    const TTableDataDialect& d =
        TableDataDialect(alias ? alias->DbData().DatabaseType() : TDatabaseType::dbInterBase);
    cbConnect->setVisible(d.HeadConnect);
    cbNames->setVisible(d.HeadCharSet);
    cbDialect->setVisible(d.HeadDialect);
  }
  // A list still being read for the alias chosen before is not this one's.
  ++fListGeneration[aTarget ? 1 : 0];
  fTried[aTarget ? 1 : 0] = false;
  QComboBox* table = aTarget ? EditTableT : EditTableM;
  fSyncing = true;
  table->clear();
  table->setCurrentIndex(-1);
  table->setPlaceholderText(kTdcNoTable);
  fSyncing = false;
  table->setEnabled(false);
  (aTarget ? LabelTableT : LabelTableM)->setEnabled(false);
}

void TFormTableDataComparer::SelectTable(QComboBox* aBox, const std::string& aName) {
  const int at = aBox->findText(Q(aName), Qt::MatchExactly | Qt::MatchCaseSensitive);
  aBox->setCurrentIndex(at);
}

bool TFormTableDataComparer::GetTables(bool aTarget, bool aChosen) {
  const int side = aTarget ? 1 : 0;
  const TDBInfo_Data* alias = Alias(aTarget);
  if (!alias) return false;
  fTried[side] = true;
  TDatabaseData db;
  db.Assign(alias->DbData());
  QComboBox* box = aTarget ? EditTableT : EditTableM;
  // A missing login is asked for an InterBase/Firebird alias only, as the
  // page has always done (the SQL editor asks for every type), and only
  // when the user presses Connect: choosing aliases in the box asks nothing.
  if (db.DatabaseType() == TDatabaseType::dbInterBase && (db.UserName.empty() || db.Password.empty()) && AskLogin) {
    if (aChosen) {
      ++fListGeneration[side];
      box->setPlaceholderText(kTdcNeedsLogin);
      return false;
    }
    if (!AskLogin(alias->Database_Name(), db.UserName, db.Password, db.RoleName)) return false;
  }
  // The threads of lists read before are done with.
  std::erase_if(fListings, [](TListing& l) {
    if (!l.Done->load()) return false;
    l.Worker.join();
    return true;
  });
  const int generation = ++fListGeneration[side];
  ++fListing[side];
  if (box->count() == 0) box->setPlaceholderText(kTdcConnecting);
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Connecting may wait on the network: the list is read on a thread and
  // connection of its own, and the window stays responsive meanwhile.
  fListings.push_back({std::thread([this, aTarget, aChosen, generation, db = std::move(db), done] {
                         auto connection = std::make_unique<TQORConnection>();
                         std::vector<std::string> names;
                         std::string error;
                         const bool listed = LoadTableList(*connection, db, names, error);
                         connection.reset();
                         QMetaObject::invokeMethod(
                             this,
                             [this, aTarget, generation, listed, names = std::move(names), error, aChosen] {
                               TablesArrived(aTarget, generation, listed, names, error, aChosen);
                             },
                             Qt::QueuedConnection);
                         done->store(true);
                       }),
                       done});
  return true;
}

void TFormTableDataComparer::TablesArrived(bool aTarget, int aGeneration, bool aListed,
                                           const std::vector<std::string>& aNames, const std::string& aError,
                                           bool aChosen) {
  const int side = aTarget ? 1 : 0;
  --fListing[side];
  // The user chose another alias meanwhile: this list is not its.
  if (aGeneration != fListGeneration[side]) return;
  QComboBox* box = aTarget ? EditTableT : EditTableM;
  if (!aListed) {
    box->setPlaceholderText(kTdcNotConnected);
    const TDBInfo_Data* alias = Alias(aTarget);
    const std::string what = std::string(aTarget ? "Target" : "Master") + " (" +
                             (alias ? alias->DbData().DatabaseAlias : std::string()) + "): " + aError;
    AddLine(MemoErr, what);
    // Pressed Connect: the failure is said at once. Only chosen: it is in
    // the errors pane, and no box interrupts the choosing.
    if (!aChosen) ShowMsg(aError);
    emit TablesListed(aTarget, false);
    return;
  }
  std::string& remembered = aTarget ? TableTarget : TableMaster;
  const std::string keep = remembered;
  QComboBox* other = aTarget ? EditTableM : EditTableT;
  fSyncing = true;
  box->clear();
  for (const std::string& name : aNames) box->addItem(Q(name));
  remembered = keep;
  if (!keep.empty())
    SelectTable(box, keep);
  else
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  // The table of the other side's name, when that side has one chosen.
  if (other->currentIndex() >= 0 && box->findText(other->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
    SelectTable(box, S(other->currentText()));
  fSyncing = false;
  if (box->currentIndex() >= 0) remembered = S(box->currentText());
  box->setEnabled(true);
  (aTarget ? LabelTableT : LabelTableM)->setEnabled(true);
  box->setPlaceholderText({});
  emit TablesListed(aTarget, true);
}

void TFormTableDataComparer::DefSQLClick(bool aTarget) {
  QComboBox* box = aTarget ? EditTableT : EditTableM;
  QPlainTextEdit* edit = aTarget ? EditSQLT : EditSQLM;
  const std::string table = box->currentIndex() >= 0 ? TrimSQLText(S(box->currentText())) : std::string();
  if (table.empty()) {
    edit->setPlainText(aTarget ? "/* target table is not specified */" : "/* master table is not specified */");
    return;
  }
  TCmpTableOptions& options = aTarget ? TableDataComparer.TableOptionsTarget() : TableDataComparer.TableOptionsMaster();
  // The quoting goes by the side's database type.
  if (const TDBInfo_Data* alias = Alias(aTarget)) (aTarget ? ConnectionTarget : ConnectionMaster).SetDatabaseType(alias->DbData().DatabaseType());
  options.SetConnection(aTarget ? &ConnectionTarget : &ConnectionMaster);
  const std::string sql = DefaultSelectSQL(options.QuoteIdent(table), S(EditDataFields->text()), S(EditKeyFields->text()));
  std::string shown = sql;
  if (const std::size_t cr = shown.find("\r\n"); cr != std::string::npos) shown.erase(cr, 1);  // the CR of the first CR LF
  edit->setPlainText(Q(shown));
}

void TFormTableDataComparer::AddLine(QPlainTextEdit* aPane, const std::string& aLine) {
  aPane->appendPlainText(QTime::currentTime().toString("hh:mm:ss ") + Q(aLine));
  aPane->verticalScrollBar()->setValue(aPane->verticalScrollBar()->maximum());
}

// ---- the comparison -----------------------------------------------------------------------------

bool TFormTableDataComparer::BtnCompareClick() {
  if (Running() || (CanRun && !CanRun())) return false;
  TTableDataComparer& cmp = TableDataComparer;
  cmp.Encode = static_cast<TqorEncode>(cbEncode->currentIndex() < 0 ? 0 : cbEncode->currentIndex());
  MemoErr->clear();
  const TDBInfo_Data* master = Alias(false);
  const TDBInfo_Data* target = Alias(true);
  const std::string tableM = EditTableM->currentIndex() >= 0 ? TrimSQLText(S(EditTableM->currentText())) : "";
  const std::string tableT = EditTableT->currentIndex() >= 0 ? TrimSQLText(S(EditTableT->currentText())) : "";
  const char* missing = !master          ? "Please select the master-database..."
                        : !target        ? "Please select the target-database..."
                        : tableM.empty() ? "Please select the master-table..."
                        : tableT.empty() ? "Please select the target-table..."
                                         : nullptr;
  if (missing) {
    ShowMsg(missing);
    return false;
  }
  if (OnScriptAlias) OnScriptAlias(target->DbData().DatabaseAlias);
  if (tableM != tableT) cmp.DoWrnMsg("Table names is difference...");
  const std::string sqlM = TrimSQLText(S(EditSQLM->toPlainText())), sqlT = TrimSQLText(S(EditSQLT->toPlainText()));
  if (!sqlM.empty() || !sqlT.empty())
    cmp.OnGetSelectSQL = [sqlM, sqlT](TObject*, std::string& aM, std::string& aT) {
      aM = sqlM;
      aT = sqlT;
    };
  else
    cmp.OnGetSelectSQL = nullptr;
  cmp.ScriptOptions.Connect = cbConnect->isChecked();
  cmp.ScriptOptions.SQLDialect = cbDialect->isChecked();
  cmp.ScriptOptions.DBCharSet = cbNames->isChecked();
  cmp.ScriptOptions.LocalSQL = cbLocalSQL->isChecked();
  cmp.SetScriptFileName(S(ScriptFileName->text()));
  cmp.BlobFileName = S(BlobFileName->text());
  cmp.TableOptionsMaster().Clear();
  cmp.TableOptionsTarget().Clear();
  cmp.SetTableNameMaster(tableM);
  cmp.SetTableNameTarget(tableT);
  cmp.CustomDataFields = ParseFieldList(S(EditDataFields->text()));
  cmp.CustomKeyFields = ParseFieldList(S(EditKeyFields->text()));
  cmp.ExcludeDataFields = ParseFieldList(S(EditExcludeFields->text()));
  cmp.AllowedOperations = {};
  if (EditInsert->isChecked()) cmp.AllowedOperations.Insert(TDataCompareOperation::dcopInsert);
  if (EditUpdate->isChecked()) cmp.AllowedOperations.Insert(TDataCompareOperation::dcopUpdate);
  if (EditDelete->isChecked()) cmp.AllowedOperations.Insert(TDataCompareOperation::dcopDelete);
  // "Update immediately" changes the target's rows as they are read. The
  // rows that would change are first counted by a run that changes nothing;
  // the target is updated only when the question naming its database and
  // those rows is answered Yes.
  fPreview = cbUpdImm->isChecked() && !fConfirmed;
  const bool immediate = cbUpdImm->isChecked() && fConfirmed;
  fConfirmed = false;
  cmp.SetUpdateImmediately(immediate);
  for (auto [connection, alias] : {std::pair{&ConnectionMaster, master}, std::pair{&ConnectionTarget, target}}) {
    connection->SetConnected(false);
    connection->SetConnectionType(DefaultConnectionType(alias->DbData().DatabaseType()));
    alias->AssignToConnection(*connection);
  }
  // The statements go to the executor of the target's type, which becomes
  // the update page's, aimed at the target.
  TSQLExec* exec = UseAliasExecutor(fDataMod, target->DbData());
  if (!exec && !cbUpdImm->isChecked()) {
    ShowMsg("Script executing not supported for selected database...");
    return false;
  }
  cmp.SQLExec = exec;
  if (OnResult) OnResult(nullptr);  // the update page empties
  MemoScript->setText("/* Update script */");
  ProgressBarM->setValue(0);
  ProgressBarT->setValue(0);
  TableDataComparer.Stop = false;
  SetRunning(true);
  fWorker = std::thread([this, exec] {
    bool result = false;
    try {
      ConnectionMaster.SetConnected(true);
      ConnectionTarget.SetConnected(true);
      result = TableDataComparer.CompareData();
    } catch (const std::exception& e) {
      TableDataComparer.DoErrMsg(e.what());
    }
    for (TQORConnection* c : {&ConnectionMaster, &ConnectionTarget}) {
      try {
        c->SetConnected(false);
      } catch (const std::exception&) {
      }
    }
    QMetaObject::invokeMethod(this, [this, result, exec] { CompareDone(result, exec); }, Qt::QueuedConnection);
  });
  return true;
}

QString TFormTableDataComparer::UpdateImmediatelyQuestion() const {
  const TTableDataComparer& c = TableDataComparer;
  const TConnectionOptions& o = ConnectionTarget.ConnectionOptions();
  const std::string database = o.HostName.empty() ? o.DatabaseName : o.HostName + ":" + o.DatabaseName;
  return QString("Update the table \"%1\" in the database \"%2\" now (%3 rows)?\n\n"
                 "%4 inserted, %5 updated, %6 deleted.")
      .arg(Q(c.TableNameTarget()))
      .arg(Q(database))
      .arg(c.RecInserted + c.RecUpdated + c.RecDeleted)
      .arg(c.RecInserted)
      .arg(c.RecUpdated)
      .arg(c.RecDeleted);
}

void TFormTableDataComparer::CompareDone(bool aResult, TSQLExec* aExec) {
  if (fWorker.joinable()) fWorker.join();
  SetRunning(false);
  const TTableDataComparer& c = TableDataComparer;
  const bool preview = std::exchange(fPreview, false);
  const int changes = c.RecInserted + c.RecUpdated + c.RecDeleted;
  if (preview && aResult && !c.Terminated() && changes > 0) {
    const bool yes = AskUpdateImmediately ? AskUpdateImmediately(UpdateImmediatelyQuestion())
                                          : QMessageBox::question(this, QApplication::applicationName(),
                                                                  UpdateImmediatelyQuestion(),
                                                                  QMessageBox::Yes | QMessageBox::No,
                                                                  QMessageBox::No) == QMessageBox::Yes;
    if (yes) {
      fConfirmed = true;
      if (BtnCompareClick()) return;
      fConfirmed = false;
    } else {
      AddLine(MemoLog, "TableDataComparer: The target was not updated.");
    }
  }
  const std::string database = ConnectionTarget.ConnectionOptions().DatabaseName;
  std::string line;
  if (c.UpdateImmediately() && aResult && !c.Terminated())
    // The rows were changed as they were read: no statement is left, the
    // log says what was changed.
    line = changes > 0 ? "TableDataComparer: Target-DB updated (" + database + "): Inserted: " +
                             std::to_string(c.RecInserted) + ", Updated: " + std::to_string(c.RecUpdated) +
                             ", Deleted: " + std::to_string(c.RecDeleted) +
                             (c.Errors > 0 ? ", Errors: " + std::to_string(c.Errors) : std::string())
                       : "TableDataComparer: No differences encountered...";
  else if (aExec && !c.UpdateImmediately())
    line = aExec->IsUpdateScript() ? "TableDataComparer: Need Update Target-DB (" + database + ")"
                                   : "TableDataComparer: No differences encountered...";
  if (aExec) {
    std::vector<std::string> lines;
    aExec->GetScript(lines, true);
    if (OnResult) OnResult(aExec);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    MemoScript->setText(Q(text));
  }
  if (!aResult && c.Failed() && !c.Terminated()) {
    // An update rolled back (or refused before it began) is a failure the
    // user is told of, not a line in the Log tab only.
    std::string error;
    for (const auto& m : TableDataComparer.MsgManager().Messages())
      if (m->MsgType == TMsgType::mt_Err) error = m->Msg;
    line = "TableDataComparer: The target was not updated (" + database + ").";
    ShowMsg(line + "\n\n" + error);
  }
  if (!line.empty()) {
    AddLine(MemoLog, line);
    if (OnLogLine) OnLogLine(line);
  }
  emit CompareFinished(aResult && !TableDataComparer.Terminated());
}

void TFormTableDataComparer::SetRunning(bool aRunning) {
  BtnCompare->setEnabled(!aRunning);
  BtnTerminate->setEnabled(aRunning);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnM, BtnT, EditDBM, EditDBT}) w->setEnabled(!aRunning);
  emit RunningChanged(aRunning);
}

void TFormTableDataComparer::CmdTerminateExecute() {
  if (Running()) TableDataComparer.Stop = true;
}

}  // namespace qor
