#include "window/vxExtractSeparate.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "qor_DataProfile.h"
#include "vxSettingsIni.h"
#include "window/vxDialogButtons.h"
#include "window/vxQtText.h"

namespace qor {

namespace {
constexpr const char* kExtrSepSection = "ExtractMetadataSeparate";
constexpr const char* kExtrSepIdent = "SaveDirectory";
}  // namespace

TExtrSepDlg::TExtrSepDlg(TTarget aTarget, const QString& aCaption, const QStringList& aAliases, const QString& aChosen,
                         const QString& aPath, TSettingsStore* aStore, QWidget* aParent)
    : QDialog(aParent), fTarget(aTarget), fStore(aStore) {
  setObjectName("ExtrSepDlg");
  setWindowTitle(aCaption);
  EditDb = new QComboBox(this);
  EditDb->setObjectName("EditDb");
  EditDb->addItems(aAliases);
  EditDb->setCurrentIndex(static_cast<int>(aAliases.indexOf(aChosen)));
  EditDb->setMinimumContentsLength(30);
  EditDirName = new QLineEdit(this);
  EditDirName->setObjectName("EditDirName");
  EditDirName->setMinimumWidth(360);
  QString path = aPath;
  if (fStore) {
    // The program's own folder until the user chose one.
    std::string folder = GetProgramFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    path = Q(fStore->ReadString(kExtrSepSection, kExtrSepIdent, folder));
  }
  EditDirName->setText(path);
  BtnBrowse = new QToolButton(this);
  BtnBrowse->setText("...");
  connect(BtnBrowse, &QToolButton::clicked, this, [this] {
    const QString chosen = fTarget == TTarget::Directory
                               ? QFileDialog::getExistingDirectory(this, windowTitle(), EditDirName->text())
                               : QFileDialog::getSaveFileName(this, windowTitle(), EditDirName->text(),
                                                              "SQL scripts (*.sql);;All files (*)");
    if (!chosen.isEmpty()) EditDirName->setText(chosen);
  });
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(EditDirName, 1);
  pathRow->addWidget(BtnBrowse);
  auto* form = new QFormLayout;
  form->addRow("Database", EditDb);
  form->addRow(fTarget == TTarget::Directory ? "Directory for output files" : "Script file", pathRow);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancelButtons(this, OkBtn, CancelBtn));
}

TExtrSepDlg::~TExtrSepDlg() {
  if (!fStore) return;
  fStore->WriteString(kExtrSepSection, kExtrSepIdent, S(EditDirName->text()));
  fStore->UpdateFile();
}

}  // namespace qor
