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

  // Splits the script at its go lines into statements, read by the ASE parser.
  void LoadScript(const std::vector<std::string>& aScript) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }
};

}  // namespace qor
