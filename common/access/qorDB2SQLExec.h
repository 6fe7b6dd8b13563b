// The IBM DB2 script executor.
// It sets its database type, which selects its script text forms, and loads
// scripts through the DB2 parser, which reports every statement, and opens
// the connection before a run.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TDB2SQLExec : public TSQLExec {
 public:
  TDB2SQLExec() { fDatabaseType = TDatabaseType::dbDB2; }
  std::string ClassName() const override { return "TDB2SQLExec"; }

  // Splits the script at its ";" into statements, each with its text.
  void LoadScript(const std::vector<std::string>& aScript) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }
};

}  // namespace qor
