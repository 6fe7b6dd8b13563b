// The "Sync Tables..." dialog: a master and a target InterBase/Firebird
// alias, the master's tables, and the ones whose rows move into the
// target. Connecting, listing and moving run on a thread of the dialog's
// own; the dialog cannot be closed while one runs.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

#include "access/qorDBEngine.h"
#include "qor_DataProfile.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qor {

class TLoginAsker;

class TSyncTablDlg : public QDialog {
  Q_OBJECT
 public:
  // aAliasOf gives an alias's description by its name (null when none).
  TSyncTablDlg(const QStringList& aAliases, const QString& aMaster, const QString& aTarget,
               std::function<const TDatabaseData*(const QString&)> aAliasOf, TLoginAsker* aLogin, bool aBreakOnError,
               QWidget* aParent = nullptr);
  ~TSyncTablDlg() override;

  QComboBox *Edit1 = nullptr, *Edit2 = nullptr;
  QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
  QPushButton *BtnShow = nullptr, *BtnMove = nullptr, *BtnClose = nullptr;
  QToolButton *BtnAddOne = nullptr, *BtnDelOne = nullptr, *BtnAddAll = nullptr, *BtnDelAll = nullptr;

  void BtnShowClick();
  void BtnMoveClick();
  void BtnAddOneClick() { MoveOne(ListBox1, ListBox2); }
  void BtnDelOneClick() { MoveOne(ListBox2, ListBox1); }
  void BtnAddAllClick() { MoveAll(ListBox1, ListBox2); }
  void BtnDelAllClick() { MoveAll(ListBox2, ListBox1); }
  bool Running() const { return fRunning; }

 signals:
  // A connection with its listing, or a move, ended (True: without error).
  void WorkFinished(bool aResult);

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void reject() override;

 private:
  void MoveOne(QListWidget* aFrom, QListWidget* aTo);
  void MoveAll(QListWidget* aFrom, QListWidget* aTo);
  void ClearLists();
  void SetRunning(bool aRunning);
  void Run(std::function<bool()> aWork, std::function<void(bool)> aDone);
  // The alias's description with its login asked for when it has none;
  // False when there is no such alias or the login was refused.
  bool AliasData(const QComboBox* aBox, TDatabaseData& aData, const char* aMissing);

  std::function<const TDatabaseData*(const QString&)> fAliasOf;
  TLoginAsker* fLogin;
  bool fBreakOnError;
  bool fRunning = false;
  TQORConnection fMaster, fTarget;
  std::thread fWorker;
  std::shared_ptr<QStringList> fListed;
};

}  // namespace qor
