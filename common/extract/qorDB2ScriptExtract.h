// The IBM DB2 script extractor: db2look and CLP scripts read by the DB2 parser.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TDB2ScriptExtract : public TCustomScriptExtract {
 public:
  TDB2ScriptExtract() { fDatabaseType = TDatabaseType::dbDB2; }
  std::string ClassName() const override { return "TDB2ScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
