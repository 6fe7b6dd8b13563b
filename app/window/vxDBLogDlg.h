// The InterBase/Firebird login dialog, and the login asker the window hands
// to the engine: it asks on the window's thread whichever thread needs it.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "vxEngineHost.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace qor {

class TLoginDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginDlg(QWidget* aParent = nullptr);

  QFrame* Panel = nullptr;
  QLabel* DatabaseName = nullptr;
  QLineEdit* UserName = nullptr;
  QLineEdit* Password = nullptr;
  QLineEdit* Role = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // Shows aDatabase; the user-name edit gets the focus when aUserName is
  // empty, else the password edit has it.
  void Prepare(const std::string& aDatabase, const std::string& aUserName, const std::string& aRoleName);

 protected:
  void showEvent(QShowEvent* aEvent) override;
};

// Asks for the login in a modal dialog; on OK the three values take the
// edits' texts and the result is True, else they stay as they were.
bool AskDatabaseLogin(const std::string& aDatabaseName, std::string& aUserName, std::string& aPassword,
                      std::string& aRoleName, QWidget* aParent = nullptr);

// The engine's login asker over the dialog; a call from a worker thread
// waits while the window's thread asks.
class TDialogLoginAsker : public TLoginAsker {
 public:
  explicit TDialogLoginAsker(QWidget* aParent = nullptr) : fParent(aParent) {}
  void AskDatabaseLogin(const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                        std::string& aRoleName) override;
  // Runs the question on the window's thread for a worker and waits for it;
  // unset, a blocking call on the application object does.
  std::function<void(const std::function<void()>&)> RunOnGui;

 private:
  QWidget* fParent;
};

}  // namespace qor
