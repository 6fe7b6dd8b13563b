// The PostgreSQL script extractor: scripts read by the PostgreSQL parser
// with the model's server options.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TPGScriptExtract : public TCustomScriptExtract {
 public:
  TPGScriptExtract() { fDatabaseType = TDatabaseType::dbPostgreSQL; }
  std::string ClassName() const override { return "TPGScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
