// The general script executor: comment and reconnect statements and the
// reset of its options.
#include "qorSQL_Exec.h"

namespace qor {

TStatement* TSQLExec::AddComment(const std::string& Comment) {
  return Add(Comment, TStatType::stComment, "/*  */", TDbObject::dboUnknown, TDbOperation::odbComment);
}

void TSQLExec::AddReConnect() {
  // Only an InterBase/Firebird script has to reconnect (after a character-set
  // change and around dropped keys and tables).
  if (DatabaseType() != TDatabaseType::dbInterBase) return;
  if (fIBServerOptions.IBCompareOptions().UseRECONNECT) {
    Add("RECONNECT", TStatType::stReconnect);
    return;
  }
  const std::string connect = fIBServerOptions.ConnectDatabaseDef(fConnectionOptions);
  if (!connect.empty()) Add(connect, TStatType::stConnect);
}

void TSQLExec::Clear() {
  fConnectionOptions.Clear();
  fIBServerOptions.Clear();
  fMSSQLServerOptions.Clear();
  fMySQLServerOptions.Clear();
  fASAServerOptions.Clear();
  fASEServerOptions.Clear();
  fOracleServerOptions.Clear();
  fPGSQLServerOptions.Clear();
  fDB2ServerOptions.Clear();
  TCustomSQLExec::Clear();
}

}  // namespace qor
