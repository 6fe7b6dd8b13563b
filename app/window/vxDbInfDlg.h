// The alias dialog: an alias name, the folder it goes into, and the
// connection-parameters frame.
#pragma once

#include <cstdint>
#include <memory>

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qor {

class TAliasTree;
class TFrameDBParams;
class TQORConnection;

class TDbInfDlg : public QDialog {
  Q_OBJECT
 public:
  // The folder selector offers the folders of aAliases (none when null).
  explicit TDbInfDlg(const TAliasTree* aAliases, QWidget* aParent = nullptr);
  ~TDbInfDlg() override;

  QLineEdit* EditAlias = nullptr;
  QComboBox* EditFolder = nullptr;
  TFrameDBParams* FrameDB = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel

  // The chosen folder's ID; 0 for the root.
  std::int32_t FolderID() const;
  // 0 chooses the root; an ID no folder has changes nothing.
  void SetFolderID(std::int32_t aValue);

 protected:
  void done(int aResult) override;

 private:
  // The frame's test connects through a connection of the dialog's own, so
  // that it never meets a comparison running on the engine's connection.
  std::unique_ptr<TQORConnection> fConnection;
  int fPendingResult = -1;  // a close asked for during a test
};

}  // namespace qor
