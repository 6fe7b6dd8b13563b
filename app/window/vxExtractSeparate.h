// The dialog of the tools that write one database's structure to files: a
// database alias and where the files go. Extracting into separate files
// asks for a directory, kept in the settings; the create and drop scripts
// ask for the script file.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qor {

class TSettingsStore;

class TExtrSepDlg : public QDialog {
  Q_OBJECT
 public:
  enum class TTarget : std::uint8_t { Directory, ScriptFile };
  // With aStore (directory mode) the directory is read from the settings
  // and written back when the dialog goes, also after Cancel.
  TExtrSepDlg(TTarget aTarget, const QString& aCaption, const QStringList& aAliases, const QString& aChosen,
              const QString& aPath, TSettingsStore* aStore, QWidget* aParent = nullptr);
  ~TExtrSepDlg() override;

  QComboBox* EditDb = nullptr;
  QLineEdit* EditDirName = nullptr;
  QToolButton* BtnBrowse = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 private:
  TTarget fTarget;
  TSettingsStore* fStore;
};

}  // namespace qor
