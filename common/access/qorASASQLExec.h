// The Sybase ASA script executor.
// It sets its database type, which selects its script text forms ("Commit
// Work" and "go"), loads scripts through the ASA parser, which reports every
// statement, opens the connection before a run and sends CREATE DATABASE as
// a statement.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TASASQLExec : public TSQLExec {
 public:
  TASASQLExec() { fDatabaseType = TDatabaseType::dbSybaseASA; }
  std::string ClassName() const override { return "TASASQLExec"; }

  // Splits the script at its GO lines (and ";") into statements.
  void LoadScript(const std::vector<std::string>& aScript) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }

 protected:
  bool ExecCreateDatabase() override { return ExecCreateDatabaseAsDDL(); }
};

}  // namespace qor
