// The Sybase ASE script extractor: ddlgen output and hand-written scripts
// with go batches, read by the ASE parser.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TASEScriptExtract : public TCustomScriptExtract {
 public:
  TASEScriptExtract() { fDatabaseType = TDatabaseType::dbSybaseASE; }
  std::string ClassName() const override { return "TASEScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
