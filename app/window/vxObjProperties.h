// The "Properties..." dialog of the object tree: chooses the counterpart of
// a table or a table's field in the other model (" < None >" breaks a pair).
#pragma once

#include <QDialog>

#include "qor_ObjTree.h"

class QComboBox;
class QLabel;

namespace qor {

class TObjPropDlg : public QDialog {
  Q_OBJECT
 public:
  TObjPropDlg(const TObjTree::TCandidates& aCandidates, QWidget* aParent = nullptr);
  // The chosen candidate's index; -1 for " < None >".
  int Choice() const;
  QLabel *LabelName = nullptr, *LabelName1 = nullptr;
  QComboBox* EditName = nullptr;
};

}  // namespace qor
