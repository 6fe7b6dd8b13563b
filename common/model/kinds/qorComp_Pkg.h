// Packages of stored routines (Firebird 3, Oracle): header and body texts.
#pragma once

#include <string>

#include "model/objects/qorClasses.h"

namespace qor {

// A package; the body's text is Body, the header's HeaderBody.
class TPkgData : public TDbObj {
 public:
  explicit TPkgData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TPkgData"; }

  // The header, then (when there is one) a terminator line and the body.
  std::string Def() const override;
  std::string DropDef() const override;
  std::string HeaderDef() const;
  std::string BodyDef() const;
  // Firebird's CREATE OR ALTER / RECREATE form rather than CREATE OR REPLACE,
  // chosen by the server version of the package's own model.
  bool FirebirdForm() const;

  bool ParseBody = false;  // the statement read was the package body
  std::string HeaderBody;
};

}  // namespace qor
