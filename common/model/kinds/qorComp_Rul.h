// Rules: the MS SQL Server / Sybase ASE bound check rule and the PostgreSQL
// rewrite rule share one kind.
#pragma once

#include <string>
#include <vector>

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

// The sp_bindrule and sp_bindefault statements that bind aObjs' rules and
// default objects where its columns and user types name them: the user
// types first, then the tables' columns, so that a column's own binding
// outlasts its type's.
std::vector<std::string> RuleAndDefaultBindings(const TCustomObjs& aObjs);

}  // namespace qor
