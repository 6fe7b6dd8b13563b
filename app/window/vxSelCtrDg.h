// The drop-constraints dialog: one InterBase/Firebird alias and the kinds
// of constraints to drop from it.
#pragma once

#include <QDialog>
#include <QStringList>

#include "vxDropConstraints.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qor {

class TSelCtrDlg : public QDialog {
  Q_OBJECT
 public:
  // aAliases: the aliases to offer; aChosen is selected when among them.
  TSelCtrDlg(const QStringList& aAliases, const QString& aChosen, QWidget* aParent = nullptr);

  QComboBox* EditDb = nullptr;
  QCheckBox *cbPrk = nullptr, *cbUnq = nullptr, *cbFrk = nullptr, *cbChk = nullptr;
  QPushButton *BtnDrop = nullptr, *BtnCancel = nullptr;

  TCtrDropKinds Kinds() const;
};

}  // namespace qor
