// Rules: the MS SQL Server / Sybase ASE bound check rule and the PostgreSQL
// rewrite rule share one kind.
#pragma once

#include <string>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Trg.h"

namespace qor {

class TRulData : public TDbObj {
 public:
  explicit TRulData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TRulData"; }

  std::string Def() const override;
  // The Def text, also for an object excluded from comparison.
  std::string CreateDef() const override;
  std::string DropDef() const override;

  bool Bracket = false;
  // MS SQL/ASE: the expression after AS; PostgreSQL: the commands after DO.
  std::string RuleExpr;
  TInsUpdDelType Event = TInsUpdDelType::iudUnknown;
  std::string TblName;
  std::string SchName;
  std::string Cond;  // the WHERE condition, parentheses included
  std::string Action;  // "ALSO", "INSTEAD" or empty
  bool Nothing = false;
};

}  // namespace qor
