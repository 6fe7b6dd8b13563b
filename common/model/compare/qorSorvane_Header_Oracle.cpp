// The head of Oracle's update script: the CONNECT as a comment (never the
// password) and the current schema.
#include "model/compare/qorSorvane_Header.h"

#include <string>

#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

void OracleScriptHead(TSorvane& aSorvane, TCustomSQLExec& exec, const TCustomObjs& /*master*/,
                      const TCustomObjs& /*target*/) {
  const TConnectionOptions& conn = aSorvane.ConnectionOptions();
  // The password is never written into the script.
  if (!conn.UserName.empty())
    exec.AddComment(LineComment("CONNECT " + conn.UserName + "/*****" + "@" + conn.DatabaseName + ";"));
  if (!conn.DatabaseName.empty() && conn.DatabaseName != conn.HostName)
    exec.Add("ALTER SESSION SET CURRENT_SCHEMA = " + conn.DatabaseName, TStatType::stSet);
}

}  // namespace

constinit const TScriptHead kOracleScriptHead{
    .Type = TDatabaseType::dbOracle,
    .Write = &OracleScriptHead,
};

}  // namespace qor
