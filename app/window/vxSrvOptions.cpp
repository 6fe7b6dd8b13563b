#include "window/vxSrvOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "window/vxDialogButtons.h"
#include "window/vxQtText.h"

namespace qor {

TSrvOptionsDlg::TSrvOptionsDlg(QWidget* aParent, const char* aObjectName, const char* aCaption,
                               const char* aGroupCaption, const std::vector<TBox>& aBoxes, const char* aOkCaption)
    : QDialog(aParent) {
  setObjectName(aObjectName);
  setWindowTitle(aCaption);
  setModal(true);
  GroupBox = new QGroupBox(aGroupCaption, this);
  GroupBox->setObjectName("GroupBox1");
  auto* boxes = new QVBoxLayout(GroupBox);
  for (const TBox& b : aBoxes) {
    auto* box = new QCheckBox(b.Caption, GroupBox);
    box->setObjectName(b.Name);
    if (b.Hint) box->setToolTip(b.Hint);
    boxes->addWidget(box);
    OptionBoxes.push_back(box);
  }
  fExtra = new QWidget(GroupBox);
  boxes->addWidget(fExtra);
  boxes->addStretch();
  cbDefault = new QCheckBox("Set as Default options", this);
  cbDefault->setObjectName("cbDefault");
  Label1 = new QLabel("Databases", this);
  Label1->setObjectName("Label1");
  EditDatabases = new QTextEdit(this);
  EditDatabases->setObjectName("EditDatabases");
  EditDatabases->setReadOnly(true);
  EditDatabases->setLineWrapMode(QTextEdit::NoWrap);
  EditDatabases->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  EditDatabases->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QDialogButtonBox* buttons = OkCancelButtons(this, OkBtn, BitBtn2);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setText(aOkCaption);
  BitBtn2->setObjectName("BitBtn2");

  auto* left = new QVBoxLayout;
  left->addWidget(GroupBox, 1);
  left->addWidget(cbDefault);
  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addWidget(EditDatabases, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(buttons);
  resize(520, 330);
}

std::uint32_t TSrvOptionsDlg::Options() const {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < OptionBoxes.size(); ++i)
    if (OptionBoxes[i]->isChecked()) bits |= 1u << i;
  return bits;
}

void TSrvOptionsDlg::SetOptions(std::uint32_t aBits) {
  for (std::size_t i = 0; i < OptionBoxes.size(); ++i) OptionBoxes[i]->setChecked((aBits >> i) & 1u);
}

void TSrvOptionsDlg::SetDatabases(const std::vector<std::string>& aNames) {
  QString text;
  for (const std::string& name : aNames) text += (text.isEmpty() ? "" : "\n") + Q(name);
  EditDatabases->setPlainText(text);
}

TOptionsBackupDlg::TOptionsBackupDlg(QWidget* aParent)
    : TSrvOptionsDlg(aParent, "OptionsBackupDlg", "Backup...", "Backup Options...",
                     {{"cbb1", "Ignore Checksums", "Backs up even pages whose checksum is wrong"},
                      {"cbb2", "Ignore Limbo", "Leaves out the versions of transactions in limbo"},
                      {"cbb3", "Metadata Only", "Backs up the structure without the data"},
                      {"cbb4", "No Garbage Collection", "Leaves old record versions where they are while reading"},
                      {"cbb5", "Old Metadata Desc", "Writes the structure in the old description format"},
                      {"cbb6", "Non Transportable", "Writes the data in this platform's format only"},
                      {"cbb7", "Convert Ext Tables", "Backs up external tables as internal ones"}},
                     "Backup") {
  SetOptions(10);
}

TOptionsRestoreDlg::TOptionsRestoreDlg(QWidget* aParent)
    : TSrvOptionsDlg(aParent, "OptionsRestoreDlg", "Restore...", "Restore Options...",
                     {{"cbr1", "Deactivate Indexes", "Restores the indexes inactive, to be built later"},
                      {"cbr2", "No Shadow", "Restores without the database's shadow files"},
                      {"cbr3", "No Validity Check", "Restores the data without checking its constraints"},
                      {"cbr4", "One Relation At a Time", "Commits after each table, so that a failure keeps the rest"},
                      {"cbr5", "Replace Old Database", "Overwrites the database when it exists"},
                      {"cbr6", "Create New Database", "Creates the database when it does not exist"},
                      {"cbr7", "Use All Space", "Fills the data pages completely, leaving no room for updates"}},
                     "Restore") {
  SetOptions(48);
  auto* row = new QHBoxLayout(fExtra);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel("Page Size:", fExtra);
  cbPageSize = new QComboBox(fExtra);
  cbPageSize->setObjectName("cbPageSize");
  for (const char* size : {"1024", "2048", "4096", "8192", "16384"}) cbPageSize->addItem(size);
  cbPageSize->setCurrentIndex(0);
  row->addWidget(label);
  row->addWidget(cbPageSize, 1);
}

std::int32_t TOptionsRestoreDlg::PageSize() const { return cbPageSize->currentText().toInt(); }

void TOptionsRestoreDlg::SelectPageSize(std::int32_t aPageSize) {
  const int index = cbPageSize->findText(QString::number(aPageSize));
  if (index >= 0) cbPageSize->setCurrentIndex(index);
}

TOptionsValidateDlg::TOptionsValidateDlg(QWidget* aParent)
    : TSrvOptionsDlg(aParent, "OptionsValidateDlg", "Validate...", "Validate Options...",
                     {{"cbv1", "Limbo Transactions", nullptr},
                      {"cbv2", "Check DB", nullptr},
                      {"cbv3", "IgnoreChecksum", nullptr},
                      {"cbv4", "Kill Shadows", nullptr},
                      {"cbv5", "Mend DB", nullptr},
                      {"cbv6", "Sweep DB", nullptr},
                      {"cbv7", "Validate DB", nullptr},
                      {"cbv8", "Validate Full", nullptr}},
                     "Validate") {
  SetOptions(194);
}

}  // namespace qor
