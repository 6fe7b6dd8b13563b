// The PostgreSQL script executor: scripts loaded through the PostgreSQL
// parser, the connection opened before a run, and the search path switched
// whenever the model renders an object of another schema.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TPGSQLExec : public TSQLExec {
 public:
  TPGSQLExec() { fDatabaseType = TDatabaseType::dbPostgreSQL; }
  std::string ClassName() const override { return "TPGSQLExec"; }

  // A new, non-empty schema adds "SET SEARCH_PATH=<schema>" (the name quoted
  // where PostgreSQL needs it, the schemas of SearchPathTail after it)
  // before it is stored.
  void SetCurrentSchema(const std::string& aValue) override;
  void LoadScript(const std::vector<std::string>& aScript) override;
  // A script that changes anything begins by setting what its literals rely
  // on, so that psql reads it as our sessions do whatever the server sets.
  void WriteScriptHead(TScriptLines& aOut) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }
  // A run that breaks on an error is one transaction: a failure leaves the
  // target as it was.
  bool RunsAsOneTransaction() const override { return BreakOnError(); }

 private:
  std::string fSearchPath;  // as the last SET SEARCH_PATH wrote it
};

}  // namespace qor
