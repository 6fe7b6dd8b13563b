/*
 * Shows two labels and a combo box of candidates; the constructor fills them from the candidates,
 * and once the dialog has closed Choice() turns the chosen row back into a candidate index.
 */
#include "window/vxObjProperties.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "window/vxDialogButtons.h"
#include "window/vxQtText.h"

namespace qor {

TObjPropDlg::TObjPropDlg(const TObjTree::TCandidates& aCandidates, QWidget* aParent) : QDialog(aParent) {
  setObjectName("ObjPropDlg");
  setWindowTitle("Properties...");
  LabelName = Named(new QLabel(Q(aCandidates.Label), this), "LabelName");
  LabelName1 = Named(new QLabel(Q(aCandidates.Label1), this), "LabelName1");
  EditName = Named(new QComboBox(this), "EditName");
  EditName->addItem(" < None >");
  for (const auto& item : aCandidates.Items) EditName->addItem(Q(item.second));
  // Row 0 is " < None >", so candidate i sits at row i + 1: Selected 2 gives row 3, -1 gives row
  // 0.
  EditName->setCurrentIndex(aCandidates.Selected + 1);
  EditName->setMinimumWidth(300);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelName);
  layout->addWidget(LabelName1);
  layout->addWidget(EditName);
  QPushButton *ok = nullptr, *cancel = nullptr;
  layout->addWidget(OkCancelButtons(this, ok, cancel));
}

int TObjPropDlg::Choice() const { return EditName->currentIndex() - 1; }

}  // namespace qor
