// The InterBase/Firebird script executor: "SET TERM" blocks and "^" body
// terminators in its script text, and scripts loaded through the Firebird parser.
#pragma once

#include <string>
#include <vector>

#include "qorSQL_Exec.h"

namespace qor {

class TIBSQLExec : public TSQLExec {
 public:
  TIBSQLExec() { fDatabaseType = TDatabaseType::dbInterBase; }
  std::string ClassName() const override { return "TIBSQLExec"; }

  // Parses the script into statements. The script starts in SQL dialect 1
  // with the executor's server version; afterwards the connection, dialect
  // and character set the script named are the executor's.
  void LoadScript(const std::vector<std::string>& aScript) override;
};

}  // namespace qor
