// The Oracle script extractor: SQL*Plus scripts and DBMS_METADATA output
// read by the Oracle parser.
#pragma once

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TOracleScriptExtract : public TCustomScriptExtract {
 public:
  TOracleScriptExtract() { fDatabaseType = TDatabaseType::dbOracle; }
  std::string ClassName() const override { return "TOracleScriptExtract"; }

 protected:
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
