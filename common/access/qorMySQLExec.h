// The MySQL script executor: scripts loaded through the MySQL parser, and
// the connection opened before a run.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TMySQLExec : public TSQLExec {
 public:
  TMySQLExec() { fDatabaseType = TDatabaseType::dbMySQL; }
  std::string ClassName() const override { return "TMySQLExec"; }

  // Splits the script at its terminators (DELIMITER changes them) into statements.
  void LoadScript(const std::vector<std::string>& aScript) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }
};

}  // namespace qor
