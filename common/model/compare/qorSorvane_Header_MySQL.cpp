// The head of MySQL's update script: the character sets, the session's SQL
// mode and USE.
#include "model/compare/qorSorvane_Header.h"

#include <string>

#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

void MySQLScriptHead(TSorvane& aSorvane, TCustomSQLExec& exec, const TCustomObjs& /*master*/,
                     const TCustomObjs& target) {
  const std::string& dbName = aSorvane.ConnectionOptions().DatabaseName;
  const TMySQLServerOptions& my = target.MySQLServerOptions();
  if (!my.CharSet.empty()) exec.Add("SET CHARACTER SET " + my.CharSet, TStatType::stCharSet);
  if (!my.Names.empty()) exec.Add("SET NAMES " + my.Names, TStatType::stSetNames);
  // The mariadb client running the written script reads its literals as our
  // own sessions do, before any of them.
  exec.Add(TMySQLServerOptions::kSessionSqlMode, TStatType::stSet);
  if (!dbName.empty()) exec.Add("USE " + dbName, TStatType::stConnect);
}

}  // namespace

constinit const TScriptHead kMySQLScriptHead{
    .Type = TDatabaseType::dbMySQL,
    .Write = &MySQLScriptHead,
};

}  // namespace qor
