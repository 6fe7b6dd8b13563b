// The main window's "Profiles" page: the profile combo over its tree, the
// profile and folder commands, and Compare and Compare & Update of the
// selected profile, run off the window's thread with Terminate.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

#include "model/base/qorMsg.h"
#include "model/base/qorMsgMngr.h"
#include "qor_ObjTree.h"
#include "window/IBDB_Frm.h"
#include "window/qor_VTDataTree.h"
#include "window/vxProfileTree.h"
#include "window/vxQtText.h"
#include "window/vxUpdScriptPage.h"
#include "vxQorDataMod.h"

namespace qor {

namespace {

QString ProfileMessagesText(const TMsgManager& aMessages) {
  QStringList lines;
  for (const auto& m : aMessages.Messages()) {
    QString line;
    if (!m->FileName.empty()) line = Q(m->Place() + ": ");
    lines << line + Q(m->Msg);
  }
  return lines.join('\n');
}

}  // namespace

void TIBDBForm::BuildProfileCommands() {
  auto action = [this](const char* aName, const char* aText, auto aHandler, QStyle::StandardPixmap aIcon) {
    auto* a = new QAction(style()->standardIcon(aIcon), aText, this);
    a->setObjectName(aName);
    a->setToolTip(aText);
    connect(a, &QAction::triggered, this, aHandler);
    return a;
  };
  CmdProfileAdd = action("CmdProfileAdd", "New profile...", [this] { EditProfile->ProfileAdd(); }, QStyle::SP_FileIcon);
  CmdProfileCpy = action("CmdProfileCpy", "Copy profile...", [this] { EditProfile->ProfileCopy(); }, QStyle::SP_FileLinkIcon);
  CmdProfileEdit = action("CmdProfileEdit", "Edit profile...", [this] { EditProfile->ProfileEdit(); }, QStyle::SP_FileDialogInfoView);
  CmdProfileDel = action("CmdProfileDel", "Delete profile...", [this] { EditProfile->ProfileDelete(); }, QStyle::SP_TrashIcon);
  CmdProfileFolderAdd = action("CmdProfileFolderAdd", "Profile Folder Add", [this] { EditProfile->FolderAdd(); }, QStyle::SP_FileDialogNewFolder);
  CmdProfileFolderEdit = action("CmdProfileFolderEdit", "Profile Folder Edit", [this] { EditProfile->FolderEdit(); }, QStyle::SP_DirIcon);
  CmdProfileFolderDel = action("CmdProfileFolderDel", "Profile Folder Delete", [this] { EditProfile->FolderDelete(); }, QStyle::SP_DirClosedIcon);
  CmdProfileSaveToINI = action("CmdProfileSaveToINI", "Save profile to INI-file...", [this] { EditProfile->ProfileSaveToINI(); }, QStyle::SP_DialogSaveButton);
  CmdProfileExtractMetadata = action("CmdProfileExtractMetadata", "Extract metadata...", [] {}, QStyle::SP_ArrowDown);
  CmdProfileExtractMetadata->setEnabled(false);
  CmdProfileCompareDatabases =
      action("CmdProfileCompareDatabases", "Compare databases", [this] { CmdProfileCompareDatabasesExecute(); }, QStyle::SP_MediaPlay);
  CmdProfileCompareUpdate =
      action("CmdProfileCompareUpdate", "Compare && Update (batch mode)", [this] { CmdProfileCompareUpdateExecute(); }, QStyle::SP_MediaSeekForward);
  CmdProfileBreakOnError = action("CmdProfileBreakOnError", "Break on Error", [this] { CmdProfileBreakOnErrorExecute(); }, QStyle::SP_BrowserStop);
  CmdProfileBreakOnError->setCheckable(true);
  CmdProfileBreakOnError->setToolTip("Break on Error: Ignore errors");
  CmdProfileTerminate = action("CmdProfileTerminate", "Terminate", [this] { CmdProfileTerminateExecute(); }, QStyle::SP_MediaStop);
  CmdProfileTerminate->setEnabled(false);

  // The list's toolbar above the combo, the comparison's above the log.
  ToolBarProfiles = Named(new QToolBar(TabSheetProfile), "ToolBarProfiles");
  ToolBarProfiles->setIconSize(QSize(16, 16));
  for (QAction* a : {CmdProfileAdd, CmdProfileCpy, CmdProfileEdit, CmdProfileDel}) ToolBarProfiles->addAction(a);
  ToolBarProfiles->addSeparator();
  for (QAction* a : {CmdProfileFolderAdd, CmdProfileFolderEdit, CmdProfileFolderDel}) ToolBarProfiles->addAction(a);
  ToolBarProfiles->addSeparator();
  ToolBarProfiles->addAction(CmdProfileExtractMetadata);
  if (auto* left = qobject_cast<QBoxLayout*>(EditProfile->parentWidget()->layout())) left->insertWidget(0, ToolBarProfiles);
  ToolBarProfilesActions = Named(new QToolBar(PanelProfilesCmpLog), "ToolBarProfilesActions");
  ToolBarProfilesActions->setIconSize(QSize(16, 16));
  ToolBarProfilesActions->addAction(CmdProfileCompareDatabases);
  ToolBarProfilesActions->addAction(CmdExecuteScript);
  ToolBarProfilesActions->addAction(CmdProfileCompareUpdate);
  ToolBarProfilesActions->addAction(CmdProfileBreakOnError);
  ToolBarProfilesActions->addAction(CmdProfileTerminate);
  // The update page's one Terminate: it stops a profile's Compare & Update,
  // whose statements show there, and any other run of the window.
  if (UpdPage && UpdPage->ToolBarUpd) UpdPage->ToolBarUpd->addAction(CmdProfileTerminate);
  PanelProfilesCmpErr = Named(new QLabel(PanelProfilesCmpLog), "PanelProfilesCmpErr");
  PanelProfilesCmpErr->setWordWrap(true);
  PanelProfilesCmpErr->setTextInteractionFlags(Qt::TextSelectableByMouse);
  PanelProfilesCmpErr->hide();
  if (auto* right = qobject_cast<QBoxLayout*>(PanelProfilesCmpLog->layout())) {
    right->insertWidget(0, ToolBarProfilesActions);
    right->addWidget(PanelProfilesCmpErr);
  }
  // The list narrow, the log wide.
  if (auto* split = qobject_cast<QSplitter*>(PanelProfilesCmpLog->parentWidget())) split->setSizes({300, 700});
  EditProfile->SetVirtualTree(TreeProfiles);
  TreeProfiles->setHeaderHidden(true);
  TreeProfiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(TreeProfiles, &QTreeView::doubleClicked, this, [this](const QModelIndex& aIndex) {
    const TProfileNode* n = EditProfile->Model->Node(aIndex);
    if (!n) return;
    (n->IsFolder() ? CmdProfileFolderEdit : CmdProfileEdit)->trigger();
  });
  EditProfile->OnBeforeChange = [this] { SaveModifiedProfile(); };
  EditProfile->OnChange = [this] { EditProfileChange(); };
  EditProfileChange();
}

void TIBDBForm::LoadProfilesAtStart(const std::function<void(const std::string&)>& aOnError) {
  EditProfile->Tree.OnErrorMessage = aOnError;
  EditProfile->LoadProfiles();
  EditProfile->Tree.OnErrorMessage = [this](const std::string& aText) { AddToLogSum(aText); };
}

void TIBDBForm::SelectCurrentProfile(const std::string& aCaption) {
  // An exact match, else the first entry (letter case counts).
  TProfileNode* n = EditProfile->Tree.FindCaption(aCaption);
  if (!n && !EditProfile->Tree.Empty()) n = EditProfile->Tree.Roots().front().get();
  EditProfile->SelectNode(n);
}

void TIBDBForm::SaveModifiedProfile() {
  // Pairings and exclusions the object tree recorded in the profile.
  TObjTree& tree = DBTree->Data();
  if (tree.ProfileData && tree.ProfileModified) {
    EditProfile->SaveProfiles();
    tree.ProfileModified = false;
  }
}

void TIBDBForm::EditProfileChange() {
  DBTree->SetProfileData(nullptr);
  const TProfileNode* n = EditProfile->Focused();
  const bool profile = n && !n->IsFolder();
  const bool folder = n && n->IsFolder();
  const bool idle = !CompareRunning();
  CmdProfileAdd->setEnabled(idle);
  CmdProfileFolderAdd->setEnabled(idle);
  for (QAction* a : {CmdProfileCpy, CmdProfileEdit, CmdProfileDel, CmdProfileCompareDatabases})
    a->setEnabled(idle && profile);
  for (QAction* a : {CmdProfileFolderEdit, CmdProfileFolderDel}) a->setEnabled(idle && folder);
}

void TIBDBForm::ProfileCommandsRunning(bool aRunning) {
  if (!CmdProfileTerminate) return;
  CmdProfileTerminate->setEnabled(aRunning);
  CmdProfileCompareUpdate->setEnabled(!aRunning);
  // The profile a run uses stays where it is until the run ends.
  EditProfile->setEnabled(!aRunning);
  TreeProfiles->setEnabled(!aRunning);
  EditProfileChange();
}

bool TIBDBForm::CmdProfileCompareDatabasesExecute() {
  if (CompareRunning()) return false;
  SaveModifiedProfile();
  TProfileData* profile = EditProfile->data();
  if (!profile || profile->IsFolder) {
    ShowMsg("Please select Databases-profile. Folder selected...");
    return false;
  }
  cbSaveLogCmpClick();
  HideProfilesCmpMsg();
  Gauge->setValue(0);
  return RunOffThread([this, profile] { return fCommands->CmdProfileCompareDatabasesExecute(profile); },
                      [this, profile](bool aResult) {
                        // Pairings and exclusions made in the tree from now on go into the profile.
                        if (aResult) DBTree->SetProfileData(profile);
                        // Execute script runs against the profile's target now: the
                        // update page names it, as the confirmation does.
                        if (aResult && !ExecutorDatabase().empty())
                          LabelUpdTarget->setText("Runs against: " + Q(ExecutorDatabase()));
                        AddToLogSum(aResult ? "Compare: finished." : "Compare: finished abnormally.");
                        emit CompareFinished(aResult);
                      });
}

bool TIBDBForm::CmdProfileCompareUpdateExecute() {
  if (CompareRunning()) return false;
  cbSaveLogCmpClick();
  SaveModifiedProfile();
  // A folder or no profile is refused by the command itself, with its lines.
  TProfileData* profile = EditProfile->data();
  HideProfilesCmpMsg();
  Gauge->setValue(0);
  return RunOffThread([this, profile] { return fCommands->CmdProfileCompareUpdateExecute(profile); },
                      [this, profile](bool aResult) {
                        if (aResult && profile && !profile->IsFolder) DBTree->SetProfileData(profile);
                      });
}

void TIBDBForm::CmdProfileTerminateExecute() { CmdTerminateExecute(); }

void TIBDBForm::CmdProfileBreakOnErrorExecute() {
  const bool on = CmdProfileBreakOnError->isChecked();
  CmdProfileBreakOnError->setToolTip(on ? "Break on Error: Stop after 1-st error" : "Break on Error: Ignore errors");
  fCommands->CmdBreakOnErrorExecute(on);
}

void TIBDBForm::ShowProfilesCmpMsg(TMsgManager& aMessages) {
  OnGui(
      [this, &aMessages] {
        PanelProfilesCmpErr->setText(ProfileMessagesText(aMessages));
        PanelProfilesCmpErr->setVisible(!PanelProfilesCmpErr->text().isEmpty());
        if (CmdShowErr) CmdShowErr->setChecked(PanelProfilesCmpErr->isVisible());
      },
      true);
}

void TIBDBForm::HideProfilesCmpMsg() {
  OnGui(
      [this] {
        if (!PanelProfilesCmpErr) return;
        PanelProfilesCmpErr->clear();
        PanelProfilesCmpErr->hide();
        if (CmdShowErr) CmdShowErr->setChecked(false);
      },
      true);
}

}  // namespace qor
