// The profile dialog and the variable dialog.
#include "window/vxProfileEdit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

#include "access/qorDBEngine.h"
#include "window/vxDialogButtons.h"
#include "window/vxFrameDBParams.h"
#include "window/vxProfileTree.h"
#include "window/vxQtText.h"

namespace qor {

// ---- variable dialog -----------------------------------------------------------------------

TVarEditDlg::TVarEditDlg(QWidget* aParent) : QDialog(aParent) {
  setObjectName("VarEditDlg");
  setWindowTitle("Variable...");
  resize(458, 301);
  EditName = Named(new QLineEdit(this), "EditName");
  EditName->setMaxLength(255);
  rbValue = Named(new QRadioButton("Value", this), "rbValue");
  // Set before the signals are connected, so nothing reacts to it; the call of rbValueClick() at
  // the end of the constructor gives the two editors their first enabled state.
  rbValue->setChecked(true);
  EditValue = Named(new QLineEdit(this), "EditValue");
  rbMasterSQL = Named(new QRadioButton("Select from master database", this), "rbMasterSQL");
  rbTargetSQL = Named(new QRadioButton("Select from target database", this), "rbTargetSQL");
  EditSQL = Named(new QPlainTextEdit(this), "EditSQL");
  EditSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The three buttons have the same parent, so Qt keeps them exclusive. A switch toggles two of
  // them and the slot runs twice, which does no harm because it only reads the current state.
  for (QRadioButton* rb : {rbValue, rbMasterSQL, rbTargetSQL})
    connect(rb, &QRadioButton::toggled, this, [this] { rbValueClick(); });
  auto* layout = new QVBoxLayout(this);
  auto* name = new QFormLayout;
  name->addRow("Name", EditName);
  layout->addLayout(name);
  auto* value = new QHBoxLayout;
  value->addWidget(rbValue);
  value->addWidget(EditValue, 1);
  layout->addLayout(value);
  layout->addWidget(rbMasterSQL);
  layout->addWidget(rbTargetSQL);
  layout->addWidget(EditSQL, 1);
  layout->addWidget(OkCancelButtons(this, BtnOK, BtnCancel));
  BtnOK->setText("OK");
  rbValueClick();
}

// Derives the state of both editors from rbValue alone, since the two SELECT choices share one
// editor. A disabled editor keeps its text, so switching back and forth loses nothing that was
// typed.
void TVarEditDlg::rbValueClick() {
  const bool value = rbValue->isChecked();
  EditValue->setEnabled(value);
  EditSQL->setEnabled(!value);
}

// Refuses an empty name only; the text is not trimmed. accept() calls it, so pressing OK shows the
// warning and leaves the dialog open.
bool TVarEditDlg::ValidateData() {
  if (EditName->text().isEmpty()) {
    QMessageBox::warning(this, QApplication::applicationName(), "Variable name missing...");
    return false;
  }
  return true;
}

void TVarEditDlg::accept() {
  // The dialog stays open until it holds a name.
  if (ValidateData()) QDialog::accept();
}

// Reads only the editor that belongs to the ticked choice; text left in the other one is dropped.
// With rbTargetSQL ticked the result has type 2 and the text of EditSQL.
TVarData TVarEditDlg::Var() const {
  TVarData v;
  v.VarName = S(EditName->text());
  if (rbMasterSQL->isChecked() || rbTargetSQL->isChecked()) {
    v.VarType = rbMasterSQL->isChecked() ? 1 : 2;
    v.VarValue = S(EditSQL->toPlainText());
  } else {
    // VarType keeps the default of TVarData here; SetVar() treats whatever is neither 1 nor 2 as a
    // plain value, so the two methods agree.
    v.VarValue = S(EditValue->text());
  }
  return v;
}

// The reverse of Var(): types 1 and 2 go to the SQL editor, any other type to the value editor.
void TVarEditDlg::SetVar(const TVarData& aVar) {
  EditName->setText(Q(aVar.VarName));
  if (aVar.VarType == 1 || aVar.VarType == 2) {
    (aVar.VarType == 1 ? rbMasterSQL : rbTargetSQL)->setChecked(true);
    EditSQL->setPlainText(Q(aVar.VarValue));
  } else {
    rbValue->setChecked(true);
    EditValue->setText(Q(aVar.VarValue));
  }
  // A button that is already ticked emits no toggled signal, as when a plain value is set in a
  // fresh dialog, so the enabled state is set here in any case.
  rbValueClick();
}

// ---- profile dialog ------------------------------------------------------------------------

namespace {

// One check box of the "Compare..." group: its object name, its caption and whether it starts
// ticked. The position in the table below is what ties a box to its object kind, so a row must not
// be moved on its own.
struct TProfileKindBox {
  const char* Name;
  const char* Caption;
  bool Default;
};

// In the order of TCmpObjType.
constexpr TProfileKindBox kProfileKindBoxes[23] = {
    {"cbCmpDmn", "Domain", true},       {"cbCmpFnc", "Function (UDF)", true}, {"cbCmpGnr", "Generator", true},
    {"cbCmpExc", "Exception", true},    {"cbCmpTbl", "Table", true},          {"cbCmpViw", "View", true},
    {"cbCmpPrc", "Procedure", true},    {"cbCmpTrg", "Trigger", true},        {"cbCmpIdx", "Index", true},
    {"cbCmpRol", "Role", true},         {"cbCmpGnt", "Grant", true},          {"cbCmpRoleGnt", "Role grant", true},
    {"cbCmpUserGnt", "User grant", true}, {"cbCmpObjGnt", "Object grant", true}, {"cbCmpPrk", "Primary key", true},
    {"cbCmpFrk", "Foreign key", true},  {"cbCmpUnq", "Unique", true},         {"cbCmpChk", "Check", true},
    {"cbCmpRul", "Rule", false},        {"cbCmpDef", "Default", false},       {"cbCmpDefCtr", "Def. Constraint", false},
    {"cbCmpPkg", "Package", false},     {"cbCmpDsc", "Description", true},
};

// The position is at once the radio button's id and the page number in Notebook: "InterBase / FB"
// is 0, "My SQL" is 2, "MS SQL" is 4. BuildCompareOptions() puts the option boxes on pages by
// these numbers, so reordering the names means moving the boxes too.
constexpr const char* kProfileSpecItems[] = {"InterBase / FB", "Sybase ASA", "My SQL",        "Oracle",
                                             "MS SQL",         "PostgreSQL", "IBM DB2",       "Sybase ASE",
                                             "Pervasive SQL",  "MS Access",  "Custom OLE DB..."};

QCheckBox* ProfileBox(QWidget* aParent, const char* aName, const char* aCaption, bool aChecked) {
  auto* box = Named(new QCheckBox(aCaption, aParent), aName);
  box->setChecked(aChecked);
  return box;
}

}  // namespace

// Creates every control before any is used: the three Build methods add their tabs and fill the
// member pointers, and only then may SetqorEditMode() run, because it looks up the tabs they made.
// The order of the addTab calls is the order of the tabs on screen.
TvxProfileEditDlg::TvxProfileEditDlg(QWidget* aParent)
    : QDialog(aParent), fConnection(std::make_unique<TQORConnection>()) {
  setObjectName("vxProfileEditDlg");
  resize(737, 480);

  EditProfileName = Named(new QLineEdit("Profile1", this), "EditProfileName");
  EditFolderName = Named(new TComboTreeProfile(this), "EditFolderName");
  rbCompare = Named(new QRadioButton("Compare Databases", this), "rbCompare");
  rbPump = Named(new QRadioButton("Data Pump", this), "rbPump");
  // The two modes are one choice: a click on the ticked one leaves it ticked,
  // and the other radio buttons of the dialog are no part of it.
  auto* modes = new QButtonGroup(this);
  modes->addButton(rbCompare);
  modes->addButton(rbPump);
  rbCompare->setChecked(true);
  // The clicked signal comes from the user only, not from setChecked(), so SetqorEditMode() can
  // tick a button itself without being called again. Both buttons pass the state of rbCompare:
  // true after a click on it, false after a click on rbPump.
  connect(rbCompare, &QRadioButton::clicked, this, [this] { SetqorEditMode(rbCompare->isChecked()); });
  connect(rbPump, &QRadioButton::clicked, this, [this] { SetqorEditMode(rbCompare->isChecked()); });

  PageControl = Named(new QTabWidget(this), "PageControl");
  // The frames start without a parent; addTab() below gives them to the tab widget, which deletes
  // them together with the dialog.
  FrameDB1 = Named(new TFrameDBParams, "FrameDB1");
  FrameDB2 = Named(new TFrameDBParams, "FrameDB2");
  // Both frames borrow the one connection that the dialog owns, so it must stay alive for as long
  // as either frame may use it; the destructor sees to that.
  FrameDB1->Connection = fConnection.get();
  FrameDB2->Connection = fConnection.get();
  TabMaster = FrameDB1;
  TabTarget = FrameDB2;
  PageControl->addTab(TabMaster, "Master database");
  PageControl->addTab(TabTarget, "Target database");
  BuildCompareOptions();
  BuildPumpOptions();
  BuildVariables();
  PageControl->setCurrentIndex(0);

  auto* head = new QGridLayout;
  head->addWidget(new QLabel("Profile name:", this), 0, 0);
  head->addWidget(EditProfileName, 0, 1);
  head->addWidget(rbCompare, 0, 2);
  head->addWidget(new QLabel("Folder:", this), 1, 0);
  head->addWidget(EditFolderName, 1, 1);
  head->addWidget(rbPump, 1, 2);
  head->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(PageControl, 1);
  layout->addWidget(OkCancelButtons(this, BtnOK, BtnCancel));
  BtnOK->setText("OK");

  SetqorEditMode(rbCompare->isChecked());
  // The folder picker reads the file again, folders only; it never writes it.
  EditFolderName->SetFoldersOnly(true);
  EditFolderName->Tree.DefDisplayEmpty = " < Folder > ";
  EditFolderName->Tree.DisplayText = " < Folder > ";
  EditFolderName->LoadProfiles();
}

// Waits for both frames first because fConnection is destroyed right after this body, while the
// frames, being child widgets, are deleted later by the base class. Without the wait, work still
// going on in a frame could use a connection that is gone.
TvxProfileEditDlg::~TvxProfileEditDlg() {
  FrameDB1->WaitForTest();
  FrameDB2->WaitForTest();
}

// Builds the tab from two linked parts, a list of database systems and a stack of option pages
// that follows it, with the boxes for the object kinds below. The check boxes made here are the
// ones SetProfileData() fills and ProfileData() reads.
void TvxProfileEditDlg::BuildCompareOptions() {
  TabCompare = Named(new QWidget, "TabCompare");
  PageControl->addTab(TabCompare, "Compare options");
  auto* specBox = Named(new QGroupBox("Specific options...", TabCompare), "rgSpec");
  auto* specLayout = new QGridLayout(specBox);
  auto* specGroup = new QButtonGroup(specBox);
  for (int i = 0; i < 11; ++i) {
    auto* rb = new QRadioButton(kProfileSpecItems[i], specBox);
    specGroup->addButton(rb, i);
    // Fills columns of six: entries 0 to 5 go to column 0 and 6 to 10 to column 1, so entry 7
    // lands in row 1 of column 1.
    specLayout->addWidget(rb, i % 6, i / 6);
    rgSpec.push_back(rb);
  }
  GroupSpec = Named(new QGroupBox(TabCompare), "GroupSpec");
  Notebook = Named(new QStackedWidget(GroupSpec), "Notebook");
  (new QVBoxLayout(GroupSpec))->addWidget(Notebook);
  std::vector<QWidget*> pages;
  // Every system gets a page, even those without options (3 and 5 to 10), so that a button's id
  // can serve directly as the page number.
  for (int i = 0; i < 11; ++i) {
    auto* page = new QWidget;
    new QVBoxLayout(page);
    Notebook->addWidget(page);
    pages.push_back(page);
  }
  // The cast holds because each page was given a QVBoxLayout in the loop above.
  auto add = [&](int aPage, QWidget* aWidget) { static_cast<QVBoxLayout*>(pages[aPage]->layout())->addWidget(aWidget); };
  QWidget* p0 = pages[0];
  cbDbCharSet = ProfileBox(p0, "cbDbCharSet", "Database: DEFAULT CHARACTER SET", true);
  // The ampersand is shown: doubled, it marks no accelerator key.
  cbFldCharSet = ProfileBox(p0, "cbFldCharSet", "Fields: CHARACTER SET && COLLATE", true);
  cbDataTypeConversion = ProfileBox(p0, "cbDataTypeConversion", "Allow datatype conversion", false);
  cbUpdateFieldPosition = ProfileBox(p0, "cbUpdateFieldPosition", "Update field position", true);
  cbGenerateCommit = ProfileBox(p0, "cbGenerateCommit", "Generate COMMIT WORK statement", false);
  cbIgnoreIBEObjs = ProfileBox(p0, "cbIgnoreIBEObjs", "Ignore RUZ$... objects", true);
  cbUseReconnect = ProfileBox(p0, "cbUseReconnect", "Use RECONNECT", true);
  for (QWidget* w : std::initializer_list<QWidget*>{cbDbCharSet, cbFldCharSet, cbDataTypeConversion,
                                                    cbUpdateFieldPosition, cbGenerateCommit, cbIgnoreIBEObjs,
                                                    cbUseReconnect})
    add(0, w);
  auto* desc = new QGroupBox("Update DESCRIPTION using...", p0);
  auto* descLayout = new QVBoxLayout(desc);
  // These three have the group box as their parent, which makes them a choice of their own, apart
  // from the other radio buttons of the tab.
  rbDescriptionSysTbl = Named(new QRadioButton("Update system tables (RDB$DESCRIPTION)", desc), "rbDescriptionSysTbl");
  rbDescriptionDescribe = Named(new QRadioButton("DESCRIBE statement (IBExpert only)", desc), "rbDescriptionDescribe");
  rbDescriptionComment = Named(new QRadioButton("COMMENT statement (FireBird 2.x)", desc), "rbDescriptionComment");
  rbDescriptionSysTbl->setChecked(true);
  for (QRadioButton* rb : {rbDescriptionSysTbl, rbDescriptionDescribe, rbDescriptionComment}) descLayout->addWidget(rb);
  add(0, desc);
  cbASA_CaseSensitiveIdents = ProfileBox(pages[1], "cbASA_CaseSensitiveIdents", "Case-sensitive identifiers", false);
  add(1, cbASA_CaseSensitiveIdents);
  cbMy_CaseSensitiveIdents = ProfileBox(pages[2], "cbMy_CaseSensitiveIdents", "Case-sensitive identifiers", true);
  add(2, cbMy_CaseSensitiveIdents);
  cbMS_CaseSensitiveIdents = ProfileBox(pages[4], "cbMS_CaseSensitiveIdents", "Case-sensitive identifiers", false);
  cbMS_IgnoreFileGroup = ProfileBox(pages[4], "cbMS_IgnoreFileGroup", "Ignore FILEGROUP", false);
  cbMS_UpdColPos = ProfileBox(pages[4], "cbMS_UpdColPos", "Update column position (! recreate tables)", false);
  for (QWidget* w : std::initializer_list<QWidget*>{cbMS_CaseSensitiveIdents, cbMS_IgnoreFileGroup, cbMS_UpdColPos})
    add(4, w);
  // Added after the last box of each page, so the stretch takes the space below the boxes and
  // keeps them at the top.
  for (QWidget* page : pages) static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  connect(specGroup, &QButtonGroup::idClicked, this, [this](int aId) { rgSpecClick(aId); });
  // Ticking a button in code does not emit idClicked, so the title and the page for entry 0 have
  // to be set by the explicit call that follows.
  rgSpec[0]->setChecked(true);
  rgSpecClick(0);

  cbExtractOnlyCmpObjs = ProfileBox(TabCompare, "cbExtractOnlyCmpObjs", "Extract only compared objects", true);
  auto* kinds = Named(new QGroupBox("Compare...", TabCompare), "GroupCompare");
  auto* kindsLayout = new QGridLayout(kinds);
  cbCmpAll = ProfileBox(kinds, "cbCmpAll", "ALL objects", false);
  QFont bold = cbCmpAll->font();
  bold.setBold(true);
  cbCmpAll->setFont(bold);
  kindsLayout->addWidget(cbCmpAll, 0, 0);
  for (int i = 0; i < 23; ++i) {
    const TProfileKindBox& k = kProfileKindBoxes[i];
    cbCmp[static_cast<std::size_t>(i)] = ProfileBox(kinds, k.Name, k.Caption, k.Default);
    // Cell 0 is taken by "ALL objects", so each kind moves on by one in columns of eight: kind 6
    // goes to row 7 of column 0, kind 7 to row 0 of column 1, and kind 22 to row 7 of column 2.
    kindsLayout->addWidget(cbCmp[static_cast<std::size_t>(i)], (i + 1) % 8, (i + 1) / 8);
  }
  // A click sets every kind to the new state.
  connect(cbCmpAll, &QCheckBox::clicked, this, [this](bool aChecked) {
    // Works in one direction: ticking or clearing a single kind leaves cbCmpAll as it is. As only
    // a real click gets here, SetCompareObjects() can set cbCmpAll without overwriting the single
    // boxes.
    for (QCheckBox* box : cbCmp) box->setChecked(aChecked);
  });

  auto* layout = new QGridLayout(TabCompare);
  layout->addWidget(specBox, 0, 0);
  layout->addWidget(GroupSpec, 0, 1);
  layout->addWidget(cbExtractOnlyCmpObjs, 1, 0, 1, 2);
  layout->addWidget(kinds, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);
}

// Keeps the group's title and the visible page in step. An index outside the list is ignored; one
// inside it is valid for Notebook too, since both hold eleven entries. The ticked system only
// selects what is shown: the options of all pages are read and written, whichever is in front.
void TvxProfileEditDlg::rgSpecClick(int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(rgSpec.size())) return;
  GroupSpec->setTitle(rgSpec[static_cast<std::size_t>(aIndex)]->text() + " options...");
  Notebook->setCurrentIndex(aIndex);
}

void TvxProfileEditDlg::BuildPumpOptions() {
  TabPump = Named(new QWidget, "TabPump");
  PageControl->addTab(TabPump, "Pump options");
  const QString filter = "SQL-files (*.SQL *.sql);;All files (*)";
  // Builds the group for one database. The two edits are passed as references to pointers, so the
  // call itself sets the dialog's members, which SetProfileData() and ProfileData() use later.
  auto side = [&](const char* aTitle, TFileNameEdit*& aBefore, TFileNameEdit*& aAfter, const char* aBeforeName,
                  const char* aAfterName) {
    auto* box = new QGroupBox(aTitle, TabPump);
    auto* form = new QFormLayout(box);
    aBefore = new TFileNameEdit(box, aBeforeName, filter);
    aAfter = new TFileNameEdit(box, aAfterName, filter);
    form->addRow("Run SQL-script before Pump", aBefore);
    form->addRow("Run SQL-script after Pump", aAfter);
    return box;
  };
  auto* master = side("Master database...", EditScriptBefore1, EditScriptAfter1, "EditScriptBefore1", "EditScriptAfter1");
  auto* target = side("Target database...", EditScriptBefore2, EditScriptAfter2, "EditScriptBefore2", "EditScriptAfter2");
  cbDisableIdx = ProfileBox(TabPump, "cbDisableIdx", "Disable indexes before Pump", false);
  cbDisableFK = ProfileBox(TabPump, "cbDisableFK", "Disable foreign keys before Pump", false);
  cbDisableTrg = ProfileBox(TabPump, "cbDisableTrg", "Disable triggers before Pump", false);
  cbEmptyTables = ProfileBox(TabPump, "cbEmptyTables", "Empty target tables before Pump", true);
  cbUpdGenValues = ProfileBox(TabPump, "cbUpdGenValues", "IB/FB: Update generator values", true);
  cbNoCaseTblFldRef = ProfileBox(TabPump, "cbNoCaseTblFldRef", "Case-insensitive tables/fields comparison", false);
  cbAllowInsertIntoSelectFrom =
      ProfileBox(TabPump, "cbAllowInsertIntoSelectFrom", "Allow: INSERT INTO... SELECT FROM...", true);
  cbRecomputeIdx = ProfileBox(TabPump, "cbRecomputeIdx", "Recompute indexes after Pump", true);
  // Disabling the indexes disables the foreign keys too; clearing it leaves them.
  connect(cbDisableIdx, &QCheckBox::toggled, this, [this](bool aOn) {
    // Reacts to toggled, so it also runs when code ticks the box; SetProfileData() has to set the
    // two boxes in the right order because of this.
    if (aOn) cbDisableFK->setChecked(true);
  });
  EditCommitCount = Named(new QSpinBox(TabPump), "EditCommitCount");
  // The range must come before the value: a new QSpinBox ends at 99 and would cut 1000 down to
  // that.
  EditCommitCount->setRange(0, INT_MAX);
  EditCommitCount->setValue(1000);
  auto* commit = new QHBoxLayout;
  commit->addWidget(new QLabel("Commit after each", TabPump));
  commit->addWidget(EditCommitCount);
  commit->addWidget(new QLabel("records", TabPump));
  commit->addStretch(1);
  auto* layout = new QGridLayout(TabPump);
  layout->addWidget(master, 0, 0, 1, 2);
  layout->addWidget(target, 1, 0, 1, 2);
  // Rows 0 and 1 hold the two database groups, so both columns of boxes start at row 2. After four
  // boxes the counter stands at 6, which is the row of the commit line, and row 7 takes the spare
  // height.
  int row = 2;
  for (QCheckBox* box : {cbDisableIdx, cbDisableFK, cbDisableTrg, cbEmptyTables}) layout->addWidget(box, row++, 0);
  row = 2;
  for (QCheckBox* box : {cbUpdGenValues, cbNoCaseTblFldRef, cbAllowInsertIntoSelectFrom, cbRecomputeIdx})
    layout->addWidget(box, row++, 1);
  layout->addLayout(commit, row, 0, 1, 2);
  layout->setRowStretch(row + 1, 1);
}

void TvxProfileEditDlg::BuildVariables() {
  TabVars = Named(new QWidget, "TabVars");
  PageControl->addTab(TabVars, "Variables");
  auto* bar = new QToolBar(TabVars);
  CmdVarAdd = bar->addAction("Add variable...", this, &TvxProfileEditDlg::CmdVarAddExecute);
  CmdVarEdt = bar->addAction("Edit variable...", this, &TvxProfileEditDlg::CmdVarEdtExecute);
  CmdVarDel = bar->addAction("Delete variable...", this, &TvxProfileEditDlg::CmdVarDelExecute);
  DBGridEhEx1 = Named(new QTableWidget(0, 2, TabVars), "DBGridEhEx1");
  DBGridEhEx1->setHorizontalHeaderLabels({"Name", "Value"});
  DBGridEhEx1->setColumnWidth(0, 200);
  DBGridEhEx1->setColumnWidth(1, 320);
  DBGridEhEx1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridEhEx1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be edited in place, so a change has to go through TVarEditDlg, which checks the
  // name and knows the variable's type.
  DBGridEhEx1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEhEx1->verticalHeader()->hide();
  // Lets eventFilter() see the grid's keys before the grid does.
  DBGridEhEx1->installEventFilter(this);
  connect(DBGridEhEx1, &QTableWidget::cellDoubleClicked, this, [this] { CmdVarEdtExecute(); });
  auto* layout = new QVBoxLayout(TabVars);
  layout->addWidget(bar);
  layout->addWidget(DBGridEhEx1, 1);
  // The grid is still empty, so this starts with the edit and delete actions disabled.
  VarsChanged();
}

// Gives the grid its keys: Insert adds, Enter edits and Delete removes. Returning true ends the
// event here; otherwise Enter could travel on to the dialog, where QDialog presses the default
// button. Other keys and other objects take the normal path.
bool TvxProfileEditDlg::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aObject == DBGridEhEx1 && aEvent->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(aEvent)->key()) {
      case Qt::Key_Insert: CmdVarAddExecute(); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: CmdVarEdtExecute(); return true;
      case Qt::Key_Delete: CmdVarDelExecute(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(aObject, aEvent);
}

int TvxProfileEditDlg::VarCount() const { return DBGridEhEx1->rowCount(); }

// Has to be called after each change in the number of rows, as adding, deleting and loading a
// profile do. Editing a variable keeps the number and needs no call.
void TvxProfileEditDlg::VarsChanged() {
  const bool any = DBGridEhEx1->rowCount() > 0;
  CmdVarEdt->setEnabled(any);
  CmdVarDel->setEnabled(any);
}

// Writes both cells of a row that must already exist. The grid takes ownership of the new items
// and deletes those they replace, so the same method serves new and edited variables.
void TvxProfileEditDlg::SetVarRow(int aRow, const TVarData& aVar) {
  auto* name = new QTableWidgetItem(Q(aVar.VarName));
  // The type has no column of its own; it is stored with the name item, and VarRow() reads it back
  // from the same role.
  name->setData(Qt::UserRole, aVar.VarType);
  DBGridEhEx1->setItem(aRow, 0, name);
  DBGridEhEx1->setItem(aRow, 1, new QTableWidgetItem(Q(aVar.VarValue)));
}

// Uses both items without a null check, which holds because each insertRow() in this class is
// followed at once by SetVarRow(). Code that adds rows in another way must fill both cells as
// well.
TVarData TvxProfileEditDlg::VarRow(int aRow) const {
  TVarData v;
  v.VarName = S(DBGridEhEx1->item(aRow, 0)->text());
  v.VarType = DBGridEhEx1->item(aRow, 0)->data(Qt::UserRole).toInt();
  v.VarValue = S(DBGridEhEx1->item(aRow, 1)->text());
  return v;
}

void TvxProfileEditDlg::CmdVarAddExecute() {
  TVarEditDlg dlg(this);
  // The dialog itself stays open until it holds a name.
  if (dlg.exec() != QDialog::Accepted) return;
  const int row = DBGridEhEx1->rowCount();
  DBGridEhEx1->insertRow(row);
  SetVarRow(row, dlg.Var());
  // Makes the new variable the current row, which is the one that the edit and delete actions work
  // on.
  DBGridEhEx1->selectRow(row);
  VarsChanged();
}

void TvxProfileEditDlg::CmdVarEdtExecute() {
  const int row = DBGridEhEx1->currentRow();
  // The actions are enabled as soon as the grid has a row, but there may still be no current one;
  // currentRow() is then -1 and nothing happens.
  if (DBGridEhEx1->rowCount() == 0 || row < 0) return;
  TVarEditDlg dlg(this);
  // The dialog works on a copy of the row, so Cancel leaves the grid as it was.
  dlg.SetVar(VarRow(row));
  // The dialog itself stays open until it holds a name.
  if (dlg.exec() != QDialog::Accepted) return;
  SetVarRow(row, dlg.Var());
}

void TvxProfileEditDlg::CmdVarDelExecute() {
  const int row = DBGridEhEx1->currentRow();
  if (DBGridEhEx1->rowCount() == 0 || row < 0) return;
  const QString question = "Delete variable: " + DBGridEhEx1->item(row, 0)->text() + "?";
  // Anything other than Yes keeps the variable, including closing the box with Esc.
  if (QMessageBox::question(this, QApplication::applicationName(), question, QMessageBox::Yes | QMessageBox::No) !=
      QMessageBox::Yes)
    return;
  DBGridEhEx1->removeRow(row);
  VarsChanged();
}

// True stands for comparing, false for pumping. The two database tabs are shown in both modes;
// "Compare options" is shown only for true, "Pump options" and "Variables" only for false. Hidden
// tabs keep their controls and values, so ProfileData() still reads them.
void TvxProfileEditDlg::SetqorEditMode(bool aValue) {
  fEditMode = aValue;
  // The pages shown are always those of the mode ticked.
  (aValue ? rbCompare : rbPump)->setChecked(true);
  PageControl->setTabVisible(PageControl->indexOf(TabCompare), aValue);
  PageControl->setTabVisible(PageControl->indexOf(TabPump), !aValue);
  PageControl->setTabVisible(PageControl->indexOf(TabVars), !aValue);
}

// Turns box positions into kinds by casting the index, which relies on the order of
// kProfileKindBoxes: with only boxes 0 and 4 ticked the set holds the kinds of "Domain" and
// "Table". cbCmpAll is not consulted.
TCmpObjSetType TvxProfileEditDlg::CompareObjects() const {
  TCmpObjSetType set;
  for (std::size_t i = 0; i < cbCmp.size(); ++i)
    if (cbCmp[i]->isChecked()) set.Insert(static_cast<TCmpObjType>(i));
  return set;
}

void TvxProfileEditDlg::SetCompareObjects(const TCmpObjSetType& aValue) {
  // "ALL objects" is ticked only for a full set: 23 kinds tick it, 22 do not.
  const bool all = aValue.Size() == cbCmp.size();
  cbCmpAll->setChecked(all);
  for (QCheckBox* box : cbCmp) box->setChecked(all);
  for (std::size_t i = 0; i < cbCmp.size(); ++i) cbCmp[i]->setChecked(aValue.Contains(static_cast<TCmpObjType>(i)));
}

std::int32_t TvxProfileEditDlg::FolderID() const {
  const TProfileNode* n = EditFolderName->Focused();
  return n ? n->Data->ID : 0;
}

void TvxProfileEditDlg::SetFolderID(std::int32_t aValue) {
  // The ID 0 and an ID that is not in the tree are treated alike: no folder is focused and the
  // picker shows its placeholder.
  TProfileNode* folder = aValue ? EditFolderName->Tree.FindID(aValue) : nullptr;
  if (!folder) EditFolderName->Tree.DisplayText = " < Folder > ";
  EditFolderName->Tree.SetFocused(folder);
}

// Copies the profile into fProfileData first and fills the controls from that copy. ProfileData()
// later writes into the same object, so copied values without a control on the dialog are kept.
// The caller's profile is not changed.
void TvxProfileEditDlg::SetProfileData(const TProfileData& aProfile) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  fProfileData.Assign(aProfile);
  const TProfileData& p = fProfileData;
  EditProfileName->setText(Q(p.ProfileName));
  SetFolderID(p.ParentID);
  (p.CompareMode ? rbCompare : rbPump)->setChecked(true);
  // Setting the radio button in code emits no clicked signal, so the tabs are switched by this
  // call.
  SetqorEditMode(rbCompare->isChecked());
  // Has to come before cbDisableFK: ticking this box ticks that one through its toggled signal,
  // and the next line then puts back the profile's own value. With indexes on and foreign keys
  // off, the reverse order would show both as on.
  cbDisableIdx->setChecked(p.optDisableIndexes());
  cbDisableFK->setChecked(p.optDisableFk());
  cbDisableTrg->setChecked(p.optDisableTriggers);
  cbEmptyTables->setChecked(p.optEmptyTables);
  cbRecomputeIdx->setChecked(p.optRecomputeIndexes);
  cbUpdGenValues->setChecked(p.optUpdateGeneratorValues);
  cbNoCaseTblFldRef->setChecked(p.optCaseInsensitiveTblFldRef);
  EditScriptBefore1->setText(Q(p.fnMasterScriptBefore));
  EditScriptAfter1->setText(Q(p.fnMasterScriptAfter));
  EditScriptBefore2->setText(Q(p.fnTargetScriptBefore));
  EditScriptAfter2->setText(Q(p.fnTargetScriptAfter));
  EditCommitCount->setValue(p.CommitAfterEach);
  cbAllowInsertIntoSelectFrom->setChecked(p.AllowInsertIntoSelectFrom);
  SetCompareObjects(p.CompareObjects);
  cbExtractOnlyCmpObjs->setChecked(p.ExtractOnlyComparedObjects);
  const TIBCompareOptions& ib = fProfileData.IBCompareOptions();
  cbDbCharSet->setChecked(ib.DbCharsetCompare);
  cbFldCharSet->setChecked(ib.FldCharsetCompare);
  cbDataTypeConversion->setChecked(ib.AllowDataTypeConversion);
  cbUpdateFieldPosition->setChecked(ib.UpdateFieldPosition);
  cbGenerateCommit->setChecked(ib.GenerateCOMMIT);
  cbIgnoreIBEObjs->setChecked(ib.IgnoreIBEObjects);
  cbUseReconnect->setChecked(ib.UseRECONNECT);
  switch (ib.UpdateDescriptionMode) {
    case TUpdateDescriptionType::udSysTables: rbDescriptionSysTbl->setChecked(true); break;
    case TUpdateDescriptionType::udDescribe: rbDescriptionDescribe->setChecked(true); break;
    case TUpdateDescriptionType::udComment: rbDescriptionComment->setChecked(true); break;
  }
  cbASA_CaseSensitiveIdents->setChecked(fProfileData.ASACompareOptions().CaseSensitiveIdentifiers);
  cbMS_CaseSensitiveIdents->setChecked(fProfileData.MSSQLCompareOptions().CaseSensitiveIdentifiers);
  cbMS_IgnoreFileGroup->setChecked(fProfileData.MSSQLCompareOptions().IgnoreFileGroup);
  cbMS_UpdColPos->setChecked(fProfileData.MSSQLCompareOptions().UpdateColumnPosition);
  cbMy_CaseSensitiveIdents->setChecked(fProfileData.MySQLCompareOptions().CaseSensitiveIdentifiers);
  FrameDB1->SetData(p.MasterDB);
  FrameDB2->SetData(p.TargetDB);
  // Drops the rows of an earlier profile, so filling the dialog a second time replaces the
  // variables and does not add to them.
  DBGridEhEx1->setRowCount(0);
  for (const auto& v : p.VarList) {
    const int row = DBGridEhEx1->rowCount();
    DBGridEhEx1->insertRow(row);
    SetVarRow(row, *v.Obj);
  }
  // Also needed for a profile without variables, where the two actions must become disabled.
  VarsChanged();
  QApplication::restoreOverrideCursor();
}

// Not const, because it stores the controls in fProfileData and returns a reference to it. The
// reference is valid only while the dialog exists, and the next call overwrites what it refers to,
// so callers copy the result.
const TProfileData& TvxProfileEditDlg::ProfileData() {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  TProfileData& p = fProfileData;
  p.ProfileName = S(EditProfileName->text());
  p.ParentID = FolderID();
  p.CompareMode = rbCompare->isChecked();
  p.optEmptyTables = cbEmptyTables->isChecked();
  p.optDisableTriggers = cbDisableTrg->isChecked();
  p.SetOptDisableFk(cbDisableFK->isChecked());
  p.SetOptDisableIndexes(cbDisableIdx->isChecked());
  p.optRecomputeIndexes = cbRecomputeIdx->isChecked();
  p.optUpdateGeneratorValues = cbUpdGenValues->isChecked();
  p.optCaseInsensitiveTblFldRef = cbNoCaseTblFldRef->isChecked();
  p.fnMasterScriptBefore = S(EditScriptBefore1->text());
  p.fnMasterScriptAfter = S(EditScriptAfter1->text());
  p.fnTargetScriptBefore = S(EditScriptBefore2->text());
  p.fnTargetScriptAfter = S(EditScriptAfter2->text());
  p.CommitAfterEach = EditCommitCount->value();
  p.AllowInsertIntoSelectFrom = cbAllowInsertIntoSelectFrom->isChecked();
  p.CompareObjects = CompareObjects();
  p.ExtractOnlyComparedObjects = cbExtractOnlyCmpObjs->isChecked();
  TIBCompareOptions& ib = p.IBCompareOptions();
  ib.DbCharsetCompare = cbDbCharSet->isChecked();
  ib.FldCharsetCompare = cbFldCharSet->isChecked();
  ib.AllowDataTypeConversion = cbDataTypeConversion->isChecked();
  ib.UpdateFieldPosition = cbUpdateFieldPosition->isChecked();
  ib.GenerateCOMMIT = cbGenerateCommit->isChecked();
  ib.IgnoreIBEObjects = cbIgnoreIBEObjs->isChecked();
  ib.UseRECONNECT = cbUseReconnect->isChecked();
  // If none of the three were ticked, the mode held in fProfileData would stay as it is.
  if (rbDescriptionSysTbl->isChecked())
    ib.UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  else if (rbDescriptionDescribe->isChecked())
    ib.UpdateDescriptionMode = TUpdateDescriptionType::udDescribe;
  else if (rbDescriptionComment->isChecked())
    ib.UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  p.ASACompareOptions().CaseSensitiveIdentifiers = cbASA_CaseSensitiveIdents->isChecked();
  p.MSSQLCompareOptions().CaseSensitiveIdentifiers = cbMS_CaseSensitiveIdents->isChecked();
  p.MSSQLCompareOptions().IgnoreFileGroup = cbMS_IgnoreFileGroup->isChecked();
  p.MSSQLCompareOptions().UpdateColumnPosition = cbMS_UpdColPos->isChecked();
  p.MySQLCompareOptions().CaseSensitiveIdentifiers = cbMy_CaseSensitiveIdents->isChecked();
  p.MasterDB.Assign(FrameDB1->Data());
  p.TargetDB.Assign(FrameDB2->Data());
  // Cleared before the grid is read, or a second call would add every variable again.
  p.VarListClear();
  for (int row = 0; row < DBGridEhEx1->rowCount(); ++row) p.AddVar(std::make_unique<TVarData>(VarRow(row)));
  QApplication::restoreOverrideCursor();
  return p;
}

std::unique_ptr<TProfileData> ExecuteNewProfileDlg(const TProfileData* aSource, bool aEditMode, QWidget* aParent) {
  TvxProfileEditDlg dlg(aParent);
  if (aSource) {
    dlg.SetqorEditMode(aEditMode);
    dlg.SetProfileData(*aSource);
    dlg.setWindowTitle("Copy Profile");
  } else {
    // A new profile compares databases, and opens on what it compares.
    dlg.SetqorEditMode(true);
    // Follows SetqorEditMode(true), which makes sure that this tab is visible.
    dlg.PageControl->setCurrentWidget(dlg.TabCompare);
    dlg.setWindowTitle("New Profile");
  }
  if (dlg.exec() != QDialog::Accepted) return nullptr;
  auto result = std::make_unique<TProfileData>();
  // The dialog and the profile inside it are destroyed on return, so the result is a separate copy
  // that belongs to the caller. aSource itself is only read.
  result->Assign(dlg.ProfileData());
  return result;
}

TProfileData* ExecuteEditProfileDlg(TProfileData& aProfile, bool aEditMode, QWidget* aParent) {
  TvxProfileEditDlg dlg(aParent);
  dlg.setWindowTitle("Edit Profile");
  dlg.SetqorEditMode(aEditMode);
  dlg.SetProfileData(aProfile);
  dlg.FrameDB1->SetData(aProfile.MasterDB);
  dlg.FrameDB2->SetData(aProfile.TargetDB);
  if (dlg.exec() != QDialog::Accepted) return nullptr;
  // The first change to aProfile: until OK the edits live in the dialog's own copy, so after
  // Cancel the profile is untouched. The returned pointer is the caller's own object and passes on
  // no ownership.
  aProfile.Assign(dlg.ProfileData());
  return &aProfile;
}

}  // namespace qor
