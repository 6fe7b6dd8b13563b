// The MS SQL Server script extractor: T-SQL scripts (SSMS "Generate
// Scripts", migration tools, hand-written scripts with GO batches) read by
// the MS SQL Server parser, bodies statement by statement.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TMSSQLScriptExtract : public TCustomScriptExtract {
 public:
  TMSSQLScriptExtract() { fDatabaseType = TDatabaseType::dbMSSQL; }
  std::string ClassName() const override { return "TMSSQLScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
