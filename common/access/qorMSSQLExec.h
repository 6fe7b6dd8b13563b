// The MS SQL Server script executor.
// It sets its database type, which selects its script text forms.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TMSSQLExec : public TSQLExec {
 public:
  TMSSQLExec() { fDatabaseType = TDatabaseType::dbMSSQL; }
  std::string ClassName() const override { return "TMSSQLExec"; }
};

}  // namespace qor
