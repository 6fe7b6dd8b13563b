// The MySQL script executor: scripts loaded through the MySQL parser, the
// statements that set a routine's or trigger's sql_mode around its CREATE,
// and the connection opened before a run.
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
  // A routine or trigger created under its own sql_mode (SET STATEMENT ...
  // FOR CREATE, see MySQLModeApart) is added as the SET of the session's
  // mode, the CREATE and the SET that restores the mode: the client and the
  // server then read its body under the mode it was made in. A view,
  // routine or trigger made in its own session character set is added
  // between the SETs of character_set_client and collation_connection and
  // their restore, as the server then records them. A loaded
  // script's statements are added as they were written.
  TStatement* Add(const std::string& aText, TStatType aTyp, const std::string& aObjName = "",
                  TDbObject aObjType = TDbObject::dboUnknown, TDbOperation aOperation = TDbOperation::odbUnknown,
                  const std::string& aOwnName = "", const std::string& aTerm = "") override;

 private:
  bool fLoading = false;
};

}  // namespace qor
