// The PostgreSQL script executor: it sets its database type and switches the
// search path whenever the model renders an object of another schema.
#pragma once

#include "qorSQL_Exec.h"

namespace qor {

class TPGSQLExec : public TSQLExec {
 public:
  TPGSQLExec() { fDatabaseType = TDatabaseType::dbPostgreSQL; }
  std::string ClassName() const override { return "TPGSQLExec"; }

  // A new, non-empty schema adds "SET SEARCH_PATH=<schema>" before it is stored.
  void SetCurrentSchema(const std::string& aValue) override {
    if (aValue.empty() || aValue == fCurrentSchema) return;
    Add("SET SEARCH_PATH=" + aValue, TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "",
        StatementTerminator(DatabaseType()));
    fCurrentSchema = aValue;
  }
};

}  // namespace qor
