// The MySQL script extractor: scripts read by the MySQL parser.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TMySQLScriptExtract : public TCustomScriptExtract {
 public:
  TMySQLScriptExtract() { fDatabaseType = TDatabaseType::dbMySQL; }
  std::string ClassName() const override { return "TMySQLScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
