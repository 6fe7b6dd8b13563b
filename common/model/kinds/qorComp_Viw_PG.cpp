// The PostgreSQL view: its WITH options, altered in place where they alone
// differ; the defaults of its columns, set apart from it; its texts,
// which the server gives back with its own spacing; and its rules, which go
// with it when it is made again.
#include "model/kinds/qorComp_Viw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"
#include "model/dialects/qorPGForms.h"
#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// The defaults of a PostgreSQL view's columns (which an INSERT through the
// view takes) are set apart from the view: those of aViw that aTarget's
// columns lack or hold otherwise are set, those aTarget has alone dropped.
// Without aTarget, the view is new.
void PGAlterViewDefaults(const TViwData& aViw, const TViwData* aTarget, TCustomSQLExec& aExec) {
  const std::string head = "ALTER VIEW " + (aTarget ? aTarget->ObjFullName() : aViw.ObjFullName()) + " ALTER COLUMN ";
  const auto add = [&](const TFldData& aColumn, const std::string& aChange) {
    aExec.Add(head + aColumn.QuoteIdent(aColumn.ObjName()) + aChange, TStatType::stStatement, aViw.ObjName(),
              TDbObject::dboView, TDbOperation::odbAlter);
  };
  for (const auto& entry : aViw.Flds) {
    const TFldData* fld = entry.Obj.get();
    if (!fld) continue;
    const TFldData* other = aTarget ? aTarget->Flds.FindObject(entry.Name) : nullptr;
    const std::string mine = fld->DefValue();
    const std::string theirs = other ? other->DefValue() : std::string();
    if (mine == theirs || (!mine.empty() && !theirs.empty() && PGComparedForm(mine) == PGComparedForm(theirs)))
      continue;
    add(*fld, mine.empty() ? " DROP DEFAULT" : " SET DEFAULT " + mine);
  }
}

std::string PGViwDef(const TViwData& v) {
  return "CREATE VIEW " + v.ObjFullName() + v.GetFlds() + (v.Options.empty() ? std::string() : " " + v.Options) +
         "\r\n AS \r\n" + v.Body();
}

// A view that differs from its counterpart in its options alone: they are
// set and reset in place, which keeps what depends on the view.
bool PGViewOptionsOnly(TViwData& aMaster, const TViwData& aTarget) {
  if (aMaster.Options == aTarget.Options) return false;
  const std::string mine = aMaster.Options;
  aMaster.Options = aTarget.Options;
  const bool same = SameViewDefinition(aMaster.Def(), aTarget.CurrentDefinition(), TDatabaseType::dbPostgreSQL);
  aMaster.Options = mine;
  return same;
}

bool PGAlterViewOptionsOnly(TViwData& M, TViwData& T, TCustomSQLExec& aExec) {
  if (!PGViewOptionsOnly(M, T)) return false;
  const auto [reset, set] = PGOptionChanges(M.Options, T.Options);
  const std::string head = "ALTER VIEW " + T.ObjFullName();
  for (const std::string& change :
       {reset.empty() ? reset : " RESET (" + reset + ")", set.empty() ? set : " SET (" + set + ")"})
    if (!change.empty())
      aExec.Add(head + change, TStatType::stStatement, T.ObjName(), TDbObject::dboView, TDbOperation::odbAlter);
  T.SetCurrentDefinition(M.CurrentDefinition());
  return true;
}

}  // namespace

constinit const TViwRender kPGViwRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .Def = &PGViwDef,
    .WhiteSpaceApart = true,
    .AlterColumnDefaults = &PGAlterViewDefaults,
    .RulesGoWithView = true,
    .AlterOptionsOnly = &PGAlterViewOptionsOnly,
};

// A new view that reads a materialized view the target lacks cannot be
// made: materialized views are passed over, so it is left out and named.
void LeavePGViewsOverMatViews(TSorvane& s) {
  const std::vector<std::string>& mine = s.MObjs()->PGMatViews;
  const std::vector<std::string>& theirs = s.TObjs()->PGMatViews;
  if (mine.empty()) return;
  std::vector<std::string> missing;
  for (const std::string& name : mine)
    if (std::find(theirs.begin(), theirs.end(), name) == theirs.end()) missing.push_back(name);
  if (missing.empty()) return;
  for (int i = 0; i < s.MObjs()->Viw.Count(); ++i) {
    TViwData* viw = s.MObjs()->Viw[i];
    if (!viw || viw->CompExclude || viw->RefObj() || viw->ObjCreated()) continue;
    const std::string read = PGRelationNamed(viw->Body(), missing, viw->Schema());
    if (read.empty()) continue;
    viw->SetObjCreated(true);
    const std::string text = "View " + viw->ObjFullName() + " reads the materialized view " + read +
                             ", which the comparison passes over and the target lacks: it is left out";
    s.WrnScript().Add(text, nullptr);
    s.DoLogNextLine("Warning: " + text);
  }
}

}  // namespace qor
