// The profile dialog (name, folder, mode, both databases, the object kinds
// and compare options, the pump options and the variables) and the
// variable dialog.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QDialog>

#include "qor_DataProfile.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QAction;

namespace qor {

class TComboTreeProfile;
class TFrameDBParams;
class TFileNameEdit;
class TQORConnection;

class TVarEditDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVarEditDlg(QWidget* aParent = nullptr);
  QLineEdit *EditName = nullptr, *EditValue = nullptr;
  QRadioButton *rbValue = nullptr, *rbMasterSQL = nullptr, *rbTargetSQL = nullptr;
  QPlainTextEdit* EditSQL = nullptr;
  QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;
  // The value edit for a value, the SQL edit for a SELECT.
  void rbValueClick();
  // A name is needed ("Variable name missing..." otherwise).
  bool ValidateData();
  // The variable as entered: type 0 with the value, 1 or 2 with the SELECT.
  TVarData Var() const;
  void SetVar(const TVarData& aVar);

 protected:
  void accept() override;
};

class TvxProfileEditDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TvxProfileEditDlg(QWidget* aParent = nullptr);
  ~TvxProfileEditDlg() override;

  QLineEdit* EditProfileName = nullptr;
  TComboTreeProfile* EditFolderName = nullptr;
  QRadioButton *rbCompare = nullptr, *rbPump = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget *TabMaster = nullptr, *TabTarget = nullptr, *TabCompare = nullptr, *TabPump = nullptr, *TabVars = nullptr;
  TFrameDBParams *FrameDB1 = nullptr, *FrameDB2 = nullptr;
  // "Compare options"
  std::vector<QRadioButton*> rgSpec;
  QGroupBox* GroupSpec = nullptr;
  QStackedWidget* Notebook = nullptr;
  QCheckBox *cbDbCharSet = nullptr, *cbFldCharSet = nullptr, *cbDataTypeConversion = nullptr,
            *cbUpdateFieldPosition = nullptr, *cbGenerateCommit = nullptr, *cbIgnoreIBEObjs = nullptr,
            *cbUseReconnect = nullptr;
  QRadioButton *rbDescriptionSysTbl = nullptr, *rbDescriptionDescribe = nullptr, *rbDescriptionComment = nullptr;
  QCheckBox *cbASA_CaseSensitiveIdents = nullptr, *cbMy_CaseSensitiveIdents = nullptr,
            *cbMS_CaseSensitiveIdents = nullptr, *cbMS_IgnoreFileGroup = nullptr, *cbMS_UpdColPos = nullptr;
  QCheckBox *cbExtractOnlyCmpObjs = nullptr, *cbCmpAll = nullptr;
  // One box per object kind, in the kinds' order.
  std::array<QCheckBox*, 23> cbCmp{};
  // "Pump options"
  TFileNameEdit *EditScriptBefore1 = nullptr, *EditScriptAfter1 = nullptr, *EditScriptBefore2 = nullptr,
                *EditScriptAfter2 = nullptr;
  QCheckBox *cbDisableIdx = nullptr, *cbDisableFK = nullptr, *cbDisableTrg = nullptr, *cbEmptyTables = nullptr,
            *cbUpdGenValues = nullptr, *cbNoCaseTblFldRef = nullptr, *cbAllowInsertIntoSelectFrom = nullptr,
            *cbRecomputeIdx = nullptr;
  QSpinBox* EditCommitCount = nullptr;
  // "Variables": columns "Name" and "Value"; the type rides on the name.
  QTableWidget* DBGridEhEx1 = nullptr;
  QAction *CmdVarAdd = nullptr, *CmdVarEdt = nullptr, *CmdVarDel = nullptr;
  QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

  // Writing fills every control; reading copies every control back.
  void SetProfileData(const TProfileData& aProfile);
  const TProfileData& ProfileData();
  bool qorEditMode() const { return fEditMode; }
  void SetqorEditMode(bool aValue);
  TCmpObjSetType CompareObjects() const;
  void SetCompareObjects(const TCmpObjSetType& aValue);
  // The chosen folder's ID; 0 when none.
  std::int32_t FolderID() const;
  void SetFolderID(std::int32_t aValue);
  void rgSpecClick(int aIndex);

  void CmdVarAddExecute();
  void CmdVarEdtExecute();
  void CmdVarDelExecute();
  // The number of variables in the grid.
  int VarCount() const;

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;

 private:
  void BuildCompareOptions();
  void BuildPumpOptions();
  void BuildVariables();
  void SetVarRow(int aRow, const TVarData& aVar);
  TVarData VarRow(int aRow) const;
  void VarsChanged();

  std::unique_ptr<TQORConnection> fConnection;
  TProfileData fProfileData;
  bool fEditMode = true;
};

// "New Profile", or "Copy Profile" of aSource: the new profile on OK,
// nullptr on Cancel.
std::unique_ptr<TProfileData> ExecuteNewProfileDlg(const TProfileData* aSource, bool aEditMode, QWidget* aParent);
// "Edit Profile": on OK the edited values are assigned into aProfile, which
// is returned; nullptr on Cancel.
TProfileData* ExecuteEditProfileDlg(TProfileData& aProfile, bool aEditMode, QWidget* aParent);

}  // namespace qor
