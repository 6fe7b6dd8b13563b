#include "window/vxSelCtrDg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {

TSelCtrDlg::TSelCtrDlg(const QStringList& aAliases, const QString& aChosen, QWidget* aParent) : QDialog(aParent) {
  setObjectName("SelCtrDlg");
  setWindowTitle("  ");
  EditDb = new QComboBox(this);
  EditDb->setObjectName("EditDb");
  EditDb->addItems(aAliases);
  EditDb->setCurrentIndex(static_cast<int>(aAliases.indexOf(aChosen)));
  EditDb->setMinimumContentsLength(30);
  auto* group = new QGroupBox("Drop Constraints...", this);
  auto* boxes = new QVBoxLayout(group);
  auto box = [&](QCheckBox*& aBox, const char* aName, const char* aCaption) {
    aBox = new QCheckBox(aCaption, group);
    aBox->setObjectName(aName);
    aBox->setChecked(true);
    boxes->addWidget(aBox);
  };
  box(cbPrk, "cbPrk", "Primary Keys");
  box(cbUnq, "cbUnq", "Unique's");
  box(cbFrk, "cbFrk", "Foreign Keys");
  box(cbChk, "cbChk", "Checks");
  auto* buttons = new QDialogButtonBox(this);
  BtnDrop = buttons->addButton("Drop", QDialogButtonBox::AcceptRole);
  BtnCancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  BtnDrop->setObjectName("BtnDrop");
  BtnDrop->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow("DataBase...", EditDb);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

TCtrDropKinds TSelCtrDlg::Kinds() const {
  return {cbChk->isChecked(), cbFrk->isChecked(), cbUnq->isChecked(), cbPrk->isChecked()};
}

}  // namespace qor
