// The IBM DB2 script executor.
// It sets its database type, which selects its script text forms.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TDB2SQLExec : public TSQLExec {
 public:
  TDB2SQLExec() { fDatabaseType = TDatabaseType::dbDB2; }
  std::string ClassName() const override { return "TDB2SQLExec"; }
};

}  // namespace qor
