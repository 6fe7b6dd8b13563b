// The head of MS SQL Server's update script: the database's character set
// and collation as comments, USE, and recursive triggers switched on where
// the master has them.
#include "model/compare/qorSorvane_Header.h"

#include <string>

#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

void MSSQLScriptHead(TSorvane& sorvane, TCustomSQLExec& exec, const TCustomObjs& master,
                     const TCustomObjs& target) {
  const std::string& dbName = sorvane.ConnectionOptions().DatabaseName;
  const TMSSQLServerOptions& ms = target.MSSQLServerOptions();
  if (!ms.DBCharSet.empty())
    exec.Add(LineComment("Default character set: " + ms.DBCharSet) + "\r\n", TStatType::stComment);
  if (!ms.Collation.empty()) exec.Add(LineComment("Default collation: " + ms.Collation) + "\r\n", TStatType::stComment);
  if (!dbName.empty()) exec.Add("USE " + dbName, TStatType::stConnect);
  // Only switching recursive triggers on is written; a target that has them
  // on while the master has not keeps them.
  if (master.MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled &&
      !ms.MSSQLDatabaseOptions().RecursiveTriggersEnabled)
    exec.Add("ALTER DATABASE " + sorvane.QuoteIdent(dbName) + " SET RECURSIVE_TRIGGERS ON", TStatType::stStatement,
             dbName, TDbObject::dboDatabase, TDbOperation::odbAlter);
}

}  // namespace

constinit const TScriptHead kMSSQLScriptHead{
    .Type = TDatabaseType::dbMSSQL,
    .Write = &MSSQLScriptHead,
};

}  // namespace qor
