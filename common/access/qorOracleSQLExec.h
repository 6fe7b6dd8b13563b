// The Oracle script executor.
// It sets its database type, which selects its script text forms.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TOracleSQLExec : public TSQLExec {
 public:
  TOracleSQLExec() { fDatabaseType = TDatabaseType::dbOracle; }
  std::string ClassName() const override { return "TOracleSQLExec"; }
};

}  // namespace qor
