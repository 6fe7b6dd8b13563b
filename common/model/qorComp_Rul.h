// Rules: the MS SQL Server / Sybase ASE bound check rule and the PostgreSQL
// rewrite rule share one kind.
#pragma once

#include <string>

#include "qorClasses.h"
#include "qorComp_Trg.h"

namespace qor {

class TRulData : public TDbObj {
 public:
  explicit TRulData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TRulData"; }

  bool Bracket = false;
  // MS SQL/ASE: the expression after AS; PostgreSQL: the commands after DO.
  std::string RuleExpr;
  TInsUpdDelType Event = TInsUpdDelType::iudUnknown;
  std::string TblName;
  std::string SchName;
  std::string Cond;
  std::string Action;  // "ALSO", "INSTEAD" or empty
  bool Nothing = false;
};

}  // namespace qor
