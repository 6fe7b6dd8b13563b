// The connection-parameters frame: edits one database description, adapts
// its controls to the chosen database type, and tests a connection off the
// window's thread.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include <QWidget>

#include "model/base/qorTypes.h"
#include "qor_DataProfile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qor {

class TQORConnection;

// Leaves Pervasive SQL out of a box of database types: nothing reads it.
void LeaveOutUnreadTypes(QComboBox& aBox);

// A line edit with a button that picks a file.
class TFileNameEdit : public QWidget {
  Q_OBJECT
 public:
  // aFilter in the file dialog's form ("SQL files (*.sql *.SQL);;All files (*)").
  TFileNameEdit(QWidget* aParent, const char* aName, QString aFilter, QString aDialogTitle = {});
  QString text() const;
  void setText(const QString& aText);
  QLineEdit* Edit = nullptr;
  QToolButton* Button = nullptr;

 signals:
  void Edited();

 private:
  QString fFilter, fTitle;
};

class TFrameDBParams : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameDBParams(QWidget* aParent = nullptr);
  ~TFrameDBParams() override;

  // ---- page "Params"
  QTabWidget* PageControl = nullptr;
  QWidget *TabSheetParams = nullptr, *TabSheetAdditional = nullptr;
  QRadioButton *rbFromDatabase = nullptr, *rbFromScript = nullptr;
  QComboBox *EditDbType1 = nullptr, *EditServerVer = nullptr, *EditProtocol1 = nullptr;
  QLabel *LabelServerVer = nullptr, *LabelProtocol = nullptr, *LabelHostName = nullptr, *LabelPort = nullptr;
  QLineEdit* EditHostName1 = nullptr;
  QSpinBox* EditPort1 = nullptr;
  TFileNameEdit* EditDbName1Fn = nullptr;
  QLineEdit* ComboEdit1 = nullptr;
  QLineEdit* EditDbName1Edit = nullptr;
  QLabel* LabelDbName1 = nullptr;
  QCheckBox* cbConnectString = nullptr;
  QLineEdit* ComboEditADO = nullptr;
  TFileNameEdit* EditClientLibrary1 = nullptr;
  QLabel* LabelClientLibrary = nullptr;
  TFileNameEdit* EditDdlScript1 = nullptr;
  QLineEdit *EditUserName1 = nullptr, *EditPassword1 = nullptr, *EditRoleName1 = nullptr;
  QLabel *LabelUserName = nullptr, *LabelPassword = nullptr, *LabelRoleName = nullptr;
  QLineEdit* EditDbCharSet = nullptr;
  QLabel* LabelDbCharSet = nullptr;
  QWidget* PanelAuth = nullptr;
  QRadioButton *rbLoginSql1 = nullptr, *rbLoginWin1 = nullptr;
  // ---- page "Additional"
  QPlainTextEdit *EditInclNames = nullptr, *EditExclNames = nullptr;
  TFileNameEdit *EditBkp = nullptr, *EditRst = nullptr;
  QLabel *LabelBkp = nullptr, *LabelRst = nullptr;
  QComboBox* EditQuote1 = nullptr;
  QCheckBox* cbSysTables1 = nullptr;
  QLineEdit* EditDbPrefix = nullptr;
  QPushButton* BtnTest1 = nullptr;
  QPlainTextEdit* LogMemo = nullptr;

  // Set by every change of a control.
  bool Modified = false;

  // Shows a description (a copy is kept).
  void SetData(const TDatabaseData& aValue);
  // Takes the controls into the working copy and returns it.
  const TDatabaseData& Data();

  TDatabaseType DatabaseType() const;
  // Selects the type, adapts the controls and raises OnDatabaseTypeChange;
  // a type the user picks in the selector does not raise it.
  void SetDatabaseType(TDatabaseType aValue);
  // The server-version row; -1 when none.
  int ServerVersion() const;
  // The database-name editor's text for the current type.
  QString EditDbName() const;

  // The connection the test uses; not owned. It must outlive the frame or
  // the end of a running test (WaitForTest).
  TQORConnection* Connection = nullptr;
  // Replaces the built-in test when assigned.
  std::function<void()> OnTestConnect;
  // Starts as the frame's own: backup and restore only for InterBase/Firebird.
  std::function<void(TDatabaseType)> OnDatabaseTypeChange;

  // The change handler of the editable controls (aSender: the control).
  void EditChange(QObject* aSender);
  // The connection test: connects on a thread of its own and reports in
  // LogMemo; TestFinished tells its end.
  void BtnTest1Click();
  bool TestRunning() const { return fTestWorker.joinable(); }
  // Blocks until a running test has ended.
  void WaitForTest();

  // Appends one line to the log (from any thread).
  void LogLine(const std::string& aLine);

 signals:
  void TestFinished(bool aPassed);

 private:
  void LayoutStep();
  void HostStep(bool aNoConnectString);
  void FillServerVersions();
  void BackupRestoreForType(TDatabaseType aType);
  void Connect(QObject* aSender);

  TDatabaseData fData;
  // The type the controls were last laid out for (its login defaults).
  TDatabaseType fShownType = TDatabaseType::dbAbstract;
  std::thread fTestWorker;
};

}  // namespace qor
