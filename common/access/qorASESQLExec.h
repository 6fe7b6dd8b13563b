// The Sybase ASE script executor: DDL sent outside any transaction, and the
// connection opened before a run.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TASESQLExec : public TSQLExec {
 public:
  TASESQLExec() { fDatabaseType = TDatabaseType::dbSybaseASE; }
  std::string ClassName() const override { return "TASESQLExec"; }

  // Splits the script at its GO lines into statements. The Transact-SQL
  // parser of MS SQL Server reads it, with the terminators of Sybase ASE.
  void LoadScript(const std::vector<std::string>& aScript) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }
};

}  // namespace qor
