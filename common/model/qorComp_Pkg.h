// Packages of stored routines (Firebird 3, Oracle): header and body texts.
#pragma once

#include <string>

#include "qorClasses.h"

namespace qor {

// A package; the body's text is Body, the header's HeaderBody.
class TPkgData : public TDbObj {
 public:
  explicit TPkgData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TPkgData"; }

  bool ParseBody = false;  // the statement read was the package body
  std::string HeaderBody;
};

}  // namespace qor
