// The Sybase ASA script executor.
// It sets its database type, which selects its script text forms.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TASASQLExec : public TSQLExec {
 public:
  TASASQLExec() { fDatabaseType = TDatabaseType::dbSybaseASA; }
  std::string ClassName() const override { return "TASASQLExec"; }
};

}  // namespace qor
