// The configuration dialog.
#include "window/vxConfigDlg.h"

#include <climits>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "qor_DataProfile.h"
#include "vxConfig.h"
#include "window/vxDialogButtons.h"
#include "vxSettingsIni.h"

namespace qor {

namespace {

// Opens a folder in the desktop's file manager, creating it first so that
// there is something to open on a first start.
void ExploreFolder(const QString& aFolder) {
  QDir().mkpath(aFolder);
  QDesktopServices::openUrl(QUrl::fromLocalFile(aFolder));
}

QLineEdit* ReadOnlyEdit(QWidget* aParent, const char* aName, const std::string& aText) {
  auto* edit = new QLineEdit(QString::fromStdString(aText), aParent);
  edit->setObjectName(aName);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

TvxConfigDlg::TvxConfigDlg(tqorConfig& aConfig, QWidget* aParent) : QDialog(aParent), fConfig(aConfig) {
  setObjectName("vxConfigDlg");
  setWindowTitle("Configuration");
  resize(512, 298);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");

  auto* opt = new QWidget;
  opt->setObjectName("TabSheetOpt");
  cbShowMetadata = new QCheckBox("Show metadata", opt);
  cbShowDbTree = new QCheckBox("Show DB-Tree", opt);
  cbRepeatCompareUpdate = new QCheckBox("Repeat compare && update", opt);
  EditRepeatCount = new QSpinBox(opt);
  // The count is not limited: 0 passes is a valid choice.
  EditRepeatCount->setRange(INT_MIN, INT_MAX);
  cbEncode = new QComboBox(opt);
  cbEncode->addItems({"Default", "ANSI", "Unicode", "BigEndianUnicode", "UTF8", "UTF7"});
  auto* repeatRow = new QHBoxLayout;
  repeatRow->addWidget(cbRepeatCompareUpdate);
  repeatRow->addWidget(EditRepeatCount);
  repeatRow->addWidget(new QLabel("pass", opt));
  repeatRow->addStretch();
  auto* encodeRow = new QHBoxLayout;
  encodeRow->addWidget(new QLabel("Text encoding", opt));
  encodeRow->addWidget(cbEncode);
  encodeRow->addStretch();
  auto* optLayout = new QVBoxLayout(opt);
  optLayout->addWidget(cbShowMetadata);
  optLayout->addWidget(cbShowDbTree);
  optLayout->addLayout(repeatRow);
  optLayout->addLayout(encodeRow);
  optLayout->addStretch();
  PageControl->addTab(opt, "Options");

  // Where the aliases and profiles live, and the settings file that takes
  // the place of a registry key here.
  auto* paths = new QWidget;
  paths->setObjectName("TabSheetPaths");
  EditCfgPath = ReadOnlyEdit(paths, "EditCfgPath", GetDataFolder());
  EditRegPath = ReadOnlyEdit(paths, "EditRegPath", SettingsFileName());
  BtnArrDataPath = new QPushButton("...", paths);
  BtnRegPath = new QPushButton("...", paths);
  connect(BtnArrDataPath, &QPushButton::clicked, this, [this] { ExploreFolder(EditCfgPath->text()); });
  connect(BtnRegPath, &QPushButton::clicked, this,
          [this] { ExploreFolder(QFileInfo(EditRegPath->text()).absolutePath()); });
  auto* pathGrid = new QGridLayout(paths);
  pathGrid->addWidget(new QLabel("AppData path (Vantrel.Cfg, Profile.Cfg)", paths), 0, 0, 1, 2);
  pathGrid->addWidget(EditCfgPath, 1, 0);
  pathGrid->addWidget(BtnArrDataPath, 1, 1);
  pathGrid->addWidget(new QLabel("Settings file:", paths), 2, 0, 1, 2);
  pathGrid->addWidget(EditRegPath, 3, 0);
  pathGrid->addWidget(BtnRegPath, 3, 1);
  pathGrid->setRowStretch(4, 1);
  PageControl->addTab(paths, "Paths");

  QDialogButtonBox* buttons = OkCancelButtons(this, OKButton, CancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  layout->addWidget(buttons);

  PageControl->setCurrentIndex(0);
  cbShowMetadata->setChecked(fConfig.ShowMetadata);
  cbShowDbTree->setChecked(fConfig.ShowDbTree);
  cbRepeatCompareUpdate->setChecked(fConfig.RepeatCompareUpdate);
  EditRepeatCount->setValue(fConfig.RepeatCmpUpdCount);
  cbEncode->setCurrentIndex(fConfig.EncodeIdx >= 0 && fConfig.EncodeIdx < cbEncode->count() ? fConfig.EncodeIdx : 0);
}

void TvxConfigDlg::accept() {
  fConfig.ShowMetadata = cbShowMetadata->isChecked();
  fConfig.ShowDbTree = cbShowDbTree->isChecked();
  fConfig.RepeatCompareUpdate = cbRepeatCompareUpdate->isChecked();
  fConfig.RepeatCmpUpdCount = EditRepeatCount->value();
  fConfig.EncodeIdx = cbEncode->currentIndex();
  fConfig.SaveOptions();
  QDialog::accept();
}

}  // namespace qor
