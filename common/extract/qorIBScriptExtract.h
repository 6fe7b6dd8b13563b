// The InterBase/Firebird script extractor: scripts read by the Firebird
// parser with the model's server version, dialect and character set.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TIBScriptExtract : public TCustomScriptExtract {
 public:
  TIBScriptExtract() { fDatabaseType = TDatabaseType::dbInterBase; }
  std::string ClassName() const override { return "TIBScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
