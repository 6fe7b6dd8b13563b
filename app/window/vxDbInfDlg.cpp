// The alias dialog.
#include "window/vxDbInfDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/qorDBEngine.h"
#include "vxDbAliasMngr.h"
#include "window/vxDialogButtons.h"
#include "window/vxFrameDBParams.h"

namespace qor {

TDbInfDlg::TDbInfDlg(const TAliasTree* aAliases, QWidget* aParent)
    : QDialog(aParent), fConnection(std::make_unique<TQORConnection>()) {
  setObjectName("DbInfDlg");
  setWindowTitle("New alias");
  resize(520, 470);
  EditAlias = new QLineEdit(this);
  EditAlias->setObjectName("EditAlias");
  EditFolder = new QComboBox(this);
  EditFolder->setObjectName("EditFolder");
  EditFolder->addItem("< Root folder... >", 0);
  if (aAliases) {
    // Folders only, indented by their depth, in tree order.
    for (const TAliasNode* node : aAliases->Nodes()) {
      if (!node->Data().DbData().IsFolder()) continue;
      int depth = 0;
      for (const TAliasNode* p = node->Parent(); p; p = p->Parent()) ++depth;
      EditFolder->addItem(QString(depth * 4, ' ') + QString::fromStdString(node->Data().Caption),
                          node->Data().DbData().ID);
    }
  }
  FrameDB = new TFrameDBParams(this);
  FrameDB->Connection = fConnection.get();
  auto* head = new QFormLayout;
  head->addRow("Alias name:", EditAlias);
  head->addRow("Folder:", EditFolder);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(FrameDB, 1);
  layout->addWidget(OkCancelButtons(this, BitBtn1, BitBtn2));
  BitBtn1->setText("OK");
}

TDbInfDlg::~TDbInfDlg() {
  // The frame's test may still use the connection.
  FrameDB->WaitForTest();
}

std::int32_t TDbInfDlg::FolderID() const {
  return EditFolder->currentIndex() > 0 ? EditFolder->currentData().toInt() : 0;
}

void TDbInfDlg::SetFolderID(std::int32_t aValue) {
  if (aValue == 0) {
    EditFolder->setCurrentIndex(0);
    return;
  }
  const int index = EditFolder->findData(aValue);
  if (index > 0) EditFolder->setCurrentIndex(index);
}

void TDbInfDlg::done(int aResult) {
  // A running test ends first; the dialog closes as asked when it has,
  // and the window stays responsive meanwhile.
  if (FrameDB->TestRunning()) {
    if (fPendingResult < 0)
      connect(FrameDB, &TFrameDBParams::TestFinished, this, [this] { QDialog::done(fPendingResult); },
              Qt::SingleShotConnection);
    fPendingResult = aResult;
    return;
  }
  QDialog::done(aResult);
}

}  // namespace qor
