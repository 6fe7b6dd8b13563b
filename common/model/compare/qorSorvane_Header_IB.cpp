// The head of InterBase/Firebird's update script: the database's facts as a
// comment, the character set, the SQL dialect, CONNECT, and AUTODDL where
// the script commits nothing itself.
#include "model/compare/qorSorvane_Header.h"

#include <string>

#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

void IBScriptHead(TSorvane& /*aSorvane*/, TCustomSQLExec& exec, const TCustomObjs& /*master*/,
                  const TCustomObjs& target) {
  const TIBServerOptions& ib = target.IBServerOptions();
  std::string info = ib.DBInfoDef();
  if (!Trim(info).empty()) exec.AddComment(info + "\r\n");
  const std::string names = ib.DBCharSetDef(exec.Encode());
  exec.Add(names, TStatType::stSetNames, names.empty() ? std::string() : IBFileCharSet(exec.Encode()));
  // Dialect 2 has no statement of its own: SQLDialectDef is empty for it.
  if (ib.SQLDialect == 2 || ib.SQLDialect == 3)
    exec.Add(ib.SQLDialectDef(), TStatType::stSqlDialect, IntToStr(ib.SQLDialect));
  exec.Add(ib.ConnectDatabaseDef(target.ConnectionOptions()), TStatType::stConnect);
  if (!ib.IBCompareOptions().GenerateCOMMIT) exec.Add("SET AUTODDL ON", TStatType::stSet);
}

}  // namespace

constinit const TScriptHead kIBScriptHead{
    .Type = TDatabaseType::dbInterBase,
    .Write = &IBScriptHead,
};

}  // namespace qor
