// Bound defaults (MS SQL Server, Sybase ASE and ASA) and InterBase/Firebird
// collations.
#pragma once

#include <string>
#include <string_view>

#include "model/objects/qorClasses.h"

namespace qor {

// A named default created with CREATE DEFAULT and bound elsewhere.
class TDefData : public TDbObj {
 public:
  explicit TDefData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TDefData"; }

  std::string Def() const override;
  // The Def text, also for an object excluded from comparison.
  std::string CreateDef() const override;

  bool Bracket = false;
  std::string DefExpr;  // as written after AS
};

// An InterBase/Firebird collation.
class TCltData : public TDbObj {
 public:
  explicit TCltData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TCltData"; }

  // CREATE COLLATION; empty for every dialect but InterBase/Firebird.
  std::string Def() const override;
  std::string CreateDef() const override;
  // The specific attributes without the ICU version the server adds to a
  // Unicode collation (COLL-VERSION=...): it is none of the collation's own.
  static std::string OwnAttributes(std::string_view aStored);

  std::string Charset;
  std::string BaseCollation;
  std::string ExtCollation;  // used when there is no base collation
  bool PadSpace = false;
  bool CaseSensitive = true;
  bool AccentSensitive = true;
  std::string Attributes;
};

}  // namespace qor
