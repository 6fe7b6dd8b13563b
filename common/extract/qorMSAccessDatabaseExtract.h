// The MS Access extractor: the OLE DB extractor preset for MS Access files.
#pragma once

#include <string>

#include "extract/qorOLEDBDatabaseExtract.h"

namespace qor {

class TMSAccessDBExtract : public TOLEDBExtract {
 public:
  TMSAccessDBExtract();
  std::string ClassName() const override { return "TMSAccessDBExtract"; }
};

}  // namespace qor
