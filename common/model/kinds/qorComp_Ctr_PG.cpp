// The PostgreSQL constraint texts: MATCH, NO INHERIT and the deferrable
// clauses, the key of a check in the server's print of its condition, and
// what the drop of a key takes with it.
#include "model/kinds/qorComp_Ctr.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "model/dialects/qorPGForms.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void PGMatchClause(const TCtrData& aCtr, std::string& s) {
  if (aCtr.Match == TMatchAction::maFull) s += " MATCH FULL";
  if (aCtr.Match == TMatchAction::maPartial) s += " MATCH PARTIAL";
}

void PGNoInherit(const TCtrData& aCtr, std::string& s) {
  if (aCtr.NoInherit) s += " NO INHERIT";
}

void PGDeferrable(const TCtrData& aCtr, std::string& s) {
  if (aCtr.Deferrable) s += " DEFERRABLE";
  if (aCtr.InitiallyDeferred) s += " INITIALLY DEFERRED";
}

// The condition is reduced as the server prints it; what names its table
// is kept as written.
std::string PGCheckKey(const std::string& aDef) {
  if (const std::size_t at = aDef.find("CHECK"); at != std::string::npos)
    return aDef.substr(0, at + 5) + " " + PGComparedForm(std::string_view(aDef).substr(at + 5));
  return aDef;
}

}  // namespace

constinit const TCtrRender kPGCtrRender{
    .Type = TDatabaseType::dbPostgreSQL,
    // NULLS NOT DISTINCT stands before the columns.
    .IndexWordsBeforeColumns = true,
    .AfterReferences = &PGMatchClause,
    .AfterCheck = &PGNoInherit,
    .AfterConstraint = &PGDeferrable,
    .CheckKey = &PGCheckKey,
    .KeyDropDropsViews = true,
    .Comments = true,
};

}  // namespace qor
