// The Sybase ASE script executor.
// It sets its database type, which selects its script text forms.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TASESQLExec : public TSQLExec {
 public:
  TASESQLExec() { fDatabaseType = TDatabaseType::dbSybaseASE; }
  std::string ClassName() const override { return "TASESQLExec"; }
};

}  // namespace qor
