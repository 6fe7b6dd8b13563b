// The option dialogs of the InterBase/Firebird services: backup, restore
// (with the page size) and validation. Each shows the databases the
// command will act on and one check box per stored option bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace qor {

class TSrvOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  QGroupBox* GroupBox = nullptr;
  std::vector<QCheckBox*> OptionBoxes;  // bit 0 first
  QCheckBox* cbDefault = nullptr;
  QPushButton *OkBtn = nullptr, *BitBtn2 = nullptr;
  QLabel* Label1 = nullptr;
  QTextEdit* EditDatabases = nullptr;

  // Bit n set when check box n + 1 is checked.
  std::uint32_t Options() const;
  // Check box n + 1 := bit n, for the boxes the dialog has.
  void SetOptions(std::uint32_t aBits);
  void SetDatabases(const std::vector<std::string>& aNames);

 protected:
  struct TBox {
    const char* Name;
    const char* Caption;
    const char* Hint;  // nullptr: none
  };
  TSrvOptionsDlg(QWidget* aParent, const char* aObjectName, const char* aCaption, const char* aGroupCaption,
                 const std::vector<TBox>& aBoxes, const char* aOkCaption);
  // Where a dialog puts its own widgets, below the option boxes.
  QWidget* fExtra = nullptr;
};

class TOptionsBackupDlg : public TSrvOptionsDlg {
  Q_OBJECT
 public:
  explicit TOptionsBackupDlg(QWidget* aParent = nullptr);
  std::uint32_t BackupOptions() const { return Options(); }
  void SetBackupOptions(std::uint32_t aBits) { SetOptions(aBits); }
};

class TOptionsRestoreDlg : public TSrvOptionsDlg {
  Q_OBJECT
 public:
  explicit TOptionsRestoreDlg(QWidget* aParent = nullptr);
  std::uint32_t RestoreOptions() const { return Options(); }
  void SetRestoreOptions(std::uint32_t aBits) { SetOptions(aBits); }
  QComboBox* cbPageSize = nullptr;  // 1024 to 16384, the first chosen
  // The chosen item as a number.
  std::int32_t PageSize() const;
  // Chooses the item of aPageSize; none: the choice stays.
  void SelectPageSize(std::int32_t aPageSize);
};

class TOptionsValidateDlg : public TSrvOptionsDlg {
  Q_OBJECT
 public:
  explicit TOptionsValidateDlg(QWidget* aParent = nullptr);
  std::uint32_t ValidateOptions() const { return Options(); }
  void SetValidateOptions(std::uint32_t aBits) { SetOptions(aBits); }
};

}  // namespace qor
