// The Oracle script executor: scripts loaded through the Oracle parser, the
// connection opened before a run, CONNECT user/password as a new login,
// CREATE DATABASE sent as a statement, and bodies sent with LF line ends.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TOracleSQLExec : public TSQLExec {
 public:
  TOracleSQLExec() { fDatabaseType = TDatabaseType::dbOracle; }
  std::string ClassName() const override { return "TOracleSQLExec"; }

  // Splits the script at its ";" and "/" lines into statements.
  void LoadScript(const std::vector<std::string>& aScript) override;
  bool ExecuteScript() override { return ExecuteScriptOnOpenConnection(); }

 protected:
  // Logs in again as the statement's user (ObjName) with its password
  // (OwnName), whatever the connection held before.
  bool ExecConnect() override;
  bool ExecCreateDatabase() override { return ExecCreateDatabaseAsDDL(); }
  // The text of a procedure, function, trigger or package with LF line ends
  // only: the server keeps a body's text as sent, and CR would become part
  // of its source.
  std::string DDLText(const TStatement& st) const override;
};

}  // namespace qor
