// The Sybase ASA script extractor: reload scripts read by the ASA parser.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TASAScriptExtract : public TCustomScriptExtract {
 public:
  TASAScriptExtract() { fDatabaseType = TDatabaseType::dbSybaseASA; }
  std::string ClassName() const override { return "TASAScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
