// The login dialog.
#include "window/vxDBLogDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "window/vxDialogButtons.h"

namespace qor {

namespace {

// The server's limit on user names, passwords and roles.
constexpr int kLoginFieldLength = 31;

QLineEdit* LoginEdit(QWidget* aParent, const char* aName, bool aHidden) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  edit->setMaxLength(kLoginFieldLength);
  if (aHidden) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

}  // namespace

TLoginDlg::TLoginDlg(QWidget* aParent) : QDialog(aParent) {
  setObjectName("LoginDlg");
  setWindowTitle("Database Login");
  resize(273, 170);

  Panel = new QFrame(this);
  Panel->setFrameShape(QFrame::StyledPanel);
  auto* panelRow = new QHBoxLayout(Panel);
  panelRow->addWidget(new QLabel("Database:", Panel));
  DatabaseName = new QLabel(Panel);
  DatabaseName->setObjectName("DatabaseName");
  DatabaseName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  panelRow->addWidget(DatabaseName, 1);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);

  UserName = LoginEdit(this, "UserName", false);
  Password = LoginEdit(this, "Password", true);
  Role = LoginEdit(this, "Role", true);
  auto* form = new QFormLayout;
  form->addRow("&User Name:", UserName);
  form->addRow("&Password:", Password);
  form->addRow("Role:", Role);

  QDialogButtonBox* buttons = OkCancelButtons(this, OKButton, CancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel);
  layout->addWidget(separator);
  layout->addLayout(form);
  layout->addWidget(buttons);
  Password->setFocus();
}

void TLoginDlg::Prepare(const std::string& aDatabase, const std::string& aUserName, const std::string& aRoleName) {
  DatabaseName->setText(QString::fromStdString(aDatabase));
  DatabaseName->setToolTip(DatabaseName->text());
  UserName->setText(QString::fromStdString(aUserName));
  Role->setText(QString::fromStdString(aRoleName));
  Password->clear();
  (aUserName.empty() ? UserName : Password)->setFocus();
}

void TLoginDlg::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  // A long database name is cut at the panel's edge rather than widening
  // the dialog; the whole name stays in the tooltip.
  const int room = Panel->contentsRect().width() - DatabaseName->x() - 5;
  if (room > 0) {
    DatabaseName->setMaximumWidth(room);
    DatabaseName->setText(DatabaseName->fontMetrics().elidedText(DatabaseName->toolTip(), Qt::ElideMiddle, room));
  }
}

bool AskDatabaseLogin(const std::string& aDatabaseName, std::string& aUserName, std::string& aPassword,
                      std::string& aRoleName, QWidget* aParent) {
  TLoginDlg dlg(aParent);
  dlg.Prepare(aDatabaseName, aUserName, aRoleName);
  if (dlg.exec() != QDialog::Accepted) return false;
  aUserName = dlg.UserName->text().toStdString();
  aPassword = dlg.Password->text().toStdString();
  aRoleName = dlg.Role->text().toStdString();
  return true;
}

void TDialogLoginAsker::AskDatabaseLogin(const std::string& aDatabase, std::string& aUserName,
                                         std::string& aPassword, std::string& aRoleName) {
  auto ask = [&] { qor::AskDatabaseLogin(aDatabase, aUserName, aPassword, aRoleName, fParent); };
  QObject* gui = qApp;
  if (!gui || QThread::currentThread() == gui->thread())
    ask();
  else if (RunOnGui)
    RunOnGui(ask);
  else
    QMetaObject::invokeMethod(gui, ask, Qt::BlockingQueuedConnection);
}

}  // namespace qor
