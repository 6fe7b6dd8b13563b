// The main window's side of the generator-values tool: its command on the
// Tools menu opens the dialog on the alias focused in the alias tree, over
// the window's direct InterBase/Firebird connections and its log.
#include <QAction>

#include "vxDataMd.h"
#include "window/IBDB_Frm.h"
#include "window/qorThreadLogView.h"
#include "window/vxGenMaskDlg.h"

namespace qor {

void TIBDBForm::BuildGenValues() {
  Resources = std::make_unique<TDataMod>();
  CmdGenUpdate->setToolTip("Update generator values (IB/FB)...");
  connect(CmdGenUpdate, &QAction::triggered, this, [this] { CmdGenUpdateExecute(); });
  ExecGenValues = [](TGenMaskDlg& aDialog) { aDialog.exec(); };
}

void TIBDBForm::CmdGenUpdateExecute() {
  TGenMaskDlg dialog(
      fStore, Aliases, *Resources, [this](const std::string& aLine) { WriteLogLine(aLine); },
      [this] { LogMemo->Clear(); }, this);
  dialog.FallbackAlias = [this] { return ComboAlias(ComboTreeT); };
  if (const TDBInfo_Data* focused = CurSrvDbInfoData(); focused && !focused->DbData().IsFolder())
    dialog.FindAlias(focused->DbData().DatabaseAlias);
  if (ExecGenValues) ExecGenValues(dialog);
}

}  // namespace qor
