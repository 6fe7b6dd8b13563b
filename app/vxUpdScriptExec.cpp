#include "vxUpdScriptExec.h"

#include "vxQorDataMod.h"

namespace qor {

namespace {

// The connection kind of the alias's type; False when this build has none.
bool UpdScriptConnectionKind(TqorDataMod& aDataMod, TDatabaseType aType) {
  try {
    aDataMod.QORConnection.SetConnectionType(DefaultConnectionType(aType));
  } catch (const std::exception&) {
    return false;
  }
  aDataMod.QORConnection.SetDatabaseType(aType);
  return true;
}

}  // namespace

TSQLExec* UseAliasExecutor(TqorDataMod& aDataMod, const TDatabaseData& aAlias) {
  const TDatabaseType type = aAlias.DatabaseType();
  UpdScriptConnectionKind(aDataMod, type);
  TSQLExec* exec = aDataMod.GetSQLExec(type);
  if (exec) {
    // The server version decides how the script is read and run.
    switch (type) {
      case TDatabaseType::dbInterBase: exec->IBServerOptions().SQLServerVersion = aAlias.IBVersion(); break;
      case TDatabaseType::dbSybaseASA: exec->ASAServerOptions().SQLServerVersion = aAlias.ASAVersion(); break;
      case TDatabaseType::dbMySQL: exec->MySQLServerOptions().SQLServerVersion = aAlias.MySQLVersion(); break;
      case TDatabaseType::dbOracle: exec->OracleServerOptions().SQLServerVersion = aAlias.OracleVersion(); break;
      case TDatabaseType::dbMSSQL: exec->MSSQLServerOptions().SQLServerVersion = aAlias.MSSQLVersion(); break;
      case TDatabaseType::dbPostgreSQL: exec->PGSQLServerOptions().SQLServerVersion = aAlias.PGVersion(); break;
      case TDatabaseType::dbDB2: exec->DB2ServerOptions().SQLServerVersion = aAlias.DB2Version(); break;
      case TDatabaseType::dbSybaseASE: exec->ASEServerOptions().SQLServerVersion = aAlias.ASEVersion(); break;
      default: break;
    }
  }
  aDataMod.Sorvane.SetSQLExec(exec);
  if (!exec) return nullptr;
  return AimExecutorAt(aDataMod, aAlias);
}

TSQLExec* AimExecutorAt(TqorDataMod& aDataMod, const TDatabaseData& aAlias) {
  auto* exec = dynamic_cast<TSQLExec*>(aDataMod.Sorvane.SQLExec());
  if (!exec) return nullptr;
  // The executor keeps its own type; the alias may be of another, and then
  // the server refuses what it cannot run.
  UpdScriptConnectionKind(aDataMod, aAlias.DatabaseType());
  aAlias.AssignToConnection(aDataMod.QORConnection);
  exec->SetQORConnection(&aDataMod.QORConnection);
  exec->ConnectionOptions().Assign(aDataMod.QORConnection.ConnectionOptions());
  return exec;
}

bool ExecuteOneStatement(TSQLExec& aExec, TStatement& aStatement) {
  aStatement.ErrMsg.clear();
  aExec.ConnectToDatabase();
  aExec.ExecuteStatement(&aStatement);
  aExec.DisconnectFromDatabase();
  return aStatement.ErrMsg.empty();
}

}  // namespace qor
