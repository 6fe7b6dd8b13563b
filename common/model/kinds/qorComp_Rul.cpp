// Rules: the MS SQL Server / Sybase ASE bound check rule and the PostgreSQL
// rewrite rule share one kind; their texts and their compare passes.
#include "model/kinds/qorComp_Rul.h"

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"

namespace qor {

TRulData::TRulData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocRul) { SetObjType(TDbObject::dboRule); }

std::string TRulData::Def() const {
  if (const TRulRender& render = RulRenderOf(DatabaseType()); render.Def) return render.Def(*this);
  return "CREATE RULE " + ObjFullName() + " AS " + RuleExpr;
}

const TRulRender& RulRenderOf(TDatabaseType aType) {
  static constexpr TRulRender kOtherRulRender{};
  static const TDialectRenders<TRulRender> kRenders({&kMSSQLRulRender, &kPGRulRender}, kOtherRulRender);
  return kRenders[aType];
}

std::string TRulData::CreateDef() const { return Def(); }

std::string TRulData::DropDef() const {
  if (const TRulRender& render = RulRenderOf(DatabaseType()); render.DropDef) return render.DropDef(*this);
  return TDbObj::DropDef();
}

// ---- passes --------------------------------------------------------------------

void CreateRules(TSorvane& s) { CreateKind(s, &TCustomObjs::Rul, "Create Rule..."); }
void AlterRules(TSorvane& s) { AlterKind(s, &TCustomObjs::Rul, "Alter Rule..."); }
void DropRules(TSorvane& s) {
  // A rule that goes with its table is gone with a dropped one already.
  TObjs& target = *s.TObjs();
  if (RulRenderOf(target.DatabaseType()).GoesWithTable)
    ForEachOf<TRulData>(target.Rul, [&](TRulData& r) {
      if (r.RefObj() || !r.ObjCreated()) return;
      const std::string key = QualifiedName(r.Schema(), r.TblName);
      TDbObj* owner = target.Tbl.FindObject(key);
      if (!owner) owner = target.Viw.FindObject(key);
      if (owner && !owner->ObjCreated()) r.SetObjCreated(false);
    });
  DropKind(s, &TCustomObjs::Rul, "Drop Rule...");
}


// ---- MS SQL Server bindings of rules and defaults ------------------------------

namespace {

// A binding of a rule (sp_bindrule) or of a default object (sp_bindefault).
struct TRulBinding {
  TRareString TFldData::TRarePart::*Bound;
  bool Rule;  // a rule, else a default object
  const char* Bind;
  const char* Unbind;
};
constexpr TRulBinding kRulBindings[] = {
    {&TFldData::TRarePart::RuleName, true, "sp_bindrule", "sp_unbindrule"},
    {&TFldData::TRarePart::BoundDefault, false, "sp_bindefault", "sp_unbindefault"},
};

const std::string kRulNoBinding;

const std::string& RulBoundName(const TFldData& aFld, const TRulBinding& aBinding) {
  return aFld.Rare().*aBinding.Bound;
}

// The rule or default is dropped and made anew by the update (its text
// differs): the server drops no bound one, and the new one is bound again.
bool RulRemade(TSorvane& s, const std::string& aName, const TRulBinding& aBinding) {
  auto find = [&](TCustomObjs& aObjs) -> const TDbObj* {
    if (aBinding.Rule) return aObjs.Rul.FindObject(aName);
    return aObjs.Def.FindObject(aName);
  };
  const TDbObj* master = find(*s.MObjs());
  const TDbObj* target = find(*s.TObjs());
  return master && target && master->Def() != target->Def();
}

// The binding differs between the two sides' columns or types (a missing
// counterpart has none), or its rule or default is made anew.
bool RulBindingChanges(TSorvane& s, const TFldData* aFrom, const TFldData* aTo, const TRulBinding& aBinding) {
  const std::string& from = aFrom ? RulBoundName(*aFrom, aBinding) : kRulNoBinding;
  if (from.empty()) return false;
  const std::string& to = aTo ? RulBoundName(*aTo, aBinding) : kRulNoBinding;
  return !SameText(from, to) || RulRemade(s, from, aBinding);
}

// 'schema.table.column' of a table's column, or the user type's name.
std::string RulBoundObject(const TTblData* aTable, const TFldData& aFld) {
  if (!aTable) {
    const TDbObj* type = aFld.OwnObj.get();
    return type ? type->ObjName() : aFld.ObjName();
  }
  return QualifiedName(aTable->Schema(), aTable->RefObjName()) + "." + aFld.ObjName();
}

void RulAddBinding(TSorvane& s, bool& aAny, const char* aHeader, const std::string& aText, const std::string& aName,
                   const std::string& aOwner) {
  TCustomSQLExec& exec = *s.SQLExec();
  if (!aAny) exec.AddComment("/* " + std::string(aHeader) + " */");
  aAny = true;
  exec.Add(aText, TStatType::stStatement, aName, aOwner.empty() ? TDbObject::dboDomain : TDbObject::dboField,
           TDbOperation::odbAlter, aOwner);
}

// Each column of the tables both sides hold, and each user type, with its
// counterpart on the other side (null where there is none); aFromTarget
// walks the target's.
template <class F>
void RulForEachBound(TSorvane& s, bool aFromTarget, F aVisit) {
  TCustomObjs& from = aFromTarget ? *s.TObjs() : *s.MObjs();
  TCustomObjs& to = aFromTarget ? *s.MObjs() : *s.TObjs();
  for (int i = 0; i < from.Dmn.Count(); ++i) {
    const TDmnData* dmn = ObjAs<TDmnData>(from.Dmn[i]);
    if (!dmn || !dmn->fData) continue;
    const TDmnData* other = ObjAs<TDmnData>(to.Dmn.FindObject(dmn->ObjName()));
    aVisit(nullptr, *dmn->fData, other ? other->fData.get() : nullptr);
  }
  for (int i = 0; i < from.Tbl.Count(); ++i) {
    const TTblData* table = ObjAs<TTblData>(from.Tbl[i]);
    if (!table || table->CompExclude) continue;
    const TTblData* other = ObjAs<TTblData>(table->RefObj());
    // A table the update drops takes its bindings along.
    if (aFromTarget && !other) continue;
    for (int f = 0; f < table->Flds.Count(); ++f) {
      const TFldData& fld = *table->Flds[f];
      aVisit(aFromTarget ? other : table, fld, other ? other->Flds.FindObject(fld.ObjName()) : nullptr);
    }
  }
}

}  // namespace

std::vector<std::string> RuleAndDefaultBindings(const TCustomObjs& aObjs) {
  std::vector<std::string> out;
  // The model's own names: no counterpart renames them here.
  auto bind = [&out](const TTblData* aTable, const TFldData& aFld) {
    for (const TRulBinding& b : kRulBindings)
      if (const std::string& name = RulBoundName(aFld, b); !name.empty())
        out.push_back(std::string("EXEC ") + b.Bind + " " + QuotedStr(name) + ", " +
                      QuotedStr(aTable ? QualifiedName(aTable->Schema(), aTable->ObjName()) + "." + aFld.ObjName()
                                       : RulBoundObject(nullptr, aFld)));
  };
  for (int i = 0; i < aObjs.Dmn.Count(); ++i)
    if (const TDmnData* dmn = ObjAs<TDmnData>(aObjs.Dmn[i]); dmn && dmn->fData) bind(nullptr, *dmn->fData);
  for (int i = 0; i < aObjs.Tbl.Count(); ++i)
    if (const TTblData* table = ObjAs<TTblData>(aObjs.Tbl[i]))
      for (int f = 0; f < table->Flds.Count(); ++f) bind(table, *table->Flds[f]);
  return out;
}

void UnbindRulesAndDefaults(TSorvane& s) {
  bool any = false;
  RulForEachBound(s, true, [&](const TTblData* aTable, const TFldData& aTarget, const TFldData* aMaster) {
    for (const TRulBinding& b : kRulBindings)
      if (RulBindingChanges(s, &aTarget, aMaster, b))
        RulAddBinding(s, any, "Unbind rules and defaults...",
                      std::string("EXEC ") + b.Unbind + " " + QuotedStr(RulBoundObject(aTable, aTarget)),
                      aTable ? aTarget.ObjName() : RulBoundObject(nullptr, aTarget),
                      aTable ? aTable->RefObjName() : std::string());
  });
  if (any) s.SQLExec()->AddComment("\r\n");
}

void BindRulesAndDefaults(TSorvane& s) {
  bool any = false;
  RulForEachBound(s, false, [&](const TTblData* aTable, const TFldData& aMaster, const TFldData* aTarget) {
    for (const TRulBinding& b : kRulBindings)
      if (RulBindingChanges(s, &aMaster, aTarget, b))
        RulAddBinding(s, any, "Bind rules and defaults...",
                      std::string("EXEC ") + b.Bind + " " + QuotedStr(RulBoundName(aMaster, b)) + ", " +
                          QuotedStr(RulBoundObject(aTable, aMaster)),
                      aTable ? aMaster.ObjName() : RulBoundObject(nullptr, aMaster),
                      aTable ? aTable->RefObjName() : std::string());
  });
  if (any) s.SQLExec()->AddComment("\r\n");
}

}  // namespace qor
