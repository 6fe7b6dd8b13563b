// The InterBase/Firebird script executor: "SET TERM" blocks and "^" body
// terminators in its script text.
#pragma once

#include <string>

#include "qorSQL_Exec.h"

namespace qor {

class TIBSQLExec : public TSQLExec {
 public:
  TIBSQLExec() { fDatabaseType = TDatabaseType::dbInterBase; }
  std::string ClassName() const override { return "TIBSQLExec"; }
};

}  // namespace qor
