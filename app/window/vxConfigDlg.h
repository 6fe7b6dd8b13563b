// The configuration dialog over the settings object: the options of
// comparisons and batches, and where the program keeps its files.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qor {

class tqorConfig;

class TvxConfigDlg : public QDialog {
  Q_OBJECT
 public:
  // Shows the values of aConfig; only OK stores them back (and saves them).
  explicit TvxConfigDlg(tqorConfig& aConfig, QWidget* aParent = nullptr);

  QTabWidget* PageControl = nullptr;
  QCheckBox* cbShowMetadata = nullptr;
  QCheckBox* cbShowDbTree = nullptr;
  QCheckBox* cbRepeatCompareUpdate = nullptr;
  QSpinBox* EditRepeatCount = nullptr;
  QComboBox* cbEncode = nullptr;
  QLineEdit* EditCfgPath = nullptr;
  QLineEdit* EditRegPath = nullptr;
  QPushButton* BtnArrDataPath = nullptr;
  QPushButton* BtnRegPath = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void accept() override;

 private:
  tqorConfig& fConfig;
};

}  // namespace qor
