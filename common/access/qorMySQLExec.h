// The MySQL script executor.
// It sets its database type, which selects its script text forms.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TMySQLExec : public TSQLExec {
 public:
  TMySQLExec() { fDatabaseType = TDatabaseType::dbMySQL; }
  std::string ClassName() const override { return "TMySQLExec"; }
};

}  // namespace qor
