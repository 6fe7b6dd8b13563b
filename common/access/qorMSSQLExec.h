// The MS SQL Server script executor: scripts loaded through the MS SQL
// Server parser, DDL sent outside any transaction, and CREATE DATABASE sent
// as a statement. A run leaves the connection as it found it.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TMSSQLExec : public TSQLExec {
 public:
  TMSSQLExec() { fDatabaseType = TDatabaseType::dbMSSQL; }
  std::string ClassName() const override { return "TMSSQLExec"; }

  // Splits the script at its GO lines into statements.
  void LoadScript(const std::vector<std::string>& aScript) override;

 protected:
  bool ExecCreateDatabase() override { return ExecCreateDatabaseAsDDL(); }
};

}  // namespace qor
