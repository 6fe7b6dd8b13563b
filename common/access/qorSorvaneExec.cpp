// The comparer's statement-list hooks for the general script executor.
#include "access/qorSorvaneExec.h"

#include "access/qorSQL_Exec.h"
#include "model/compare/qorSorvane.h"

namespace qor {

void InstallSorvaneSQLExec() {
  TSQLExecHooks hooks;
  hooks.Create = [](TSorvane&) -> std::unique_ptr<TCustomSQLExec> { return std::make_unique<TSQLExec>(); };
  hooks.AssignTargetOptions = [](TCustomSQLExec& aSQLExec, const TCustomObjs& aTarget) {
    auto* exec = dynamic_cast<TSQLExec*>(&aSQLExec);
    if (!exec) return;
    exec->SetIBServerOptions(aTarget.IBServerOptions());
    // Assign leaves UseRECONNECT: the list writes RECONNECT only when the target's options ask for it.
    exec->IBServerOptions().IBCompareOptions().UseRECONNECT = aTarget.IBServerOptions().IBCompareOptions().UseRECONNECT;
    exec->SetMSSQLServerOptions(aTarget.MSSQLServerOptions());
    exec->SetMySQLServerOptions(aTarget.MySQLServerOptions());
    exec->ConnectionOptions().Assign(aTarget.ConnectionOptions());
  };
  TSorvane::SetSQLExecHooks(std::move(hooks));
}

}  // namespace qor
