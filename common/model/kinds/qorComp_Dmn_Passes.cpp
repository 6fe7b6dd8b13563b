// The compare passes of domains and user types (create, alter, drop, with the
// PostgreSQL domain's pieces and checks altered in place and the types that
// cannot be, taking their columns along) and of PostgreSQL conversions.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "model/compare/qorComparePasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorPGForms.h"
#include "model/compare/qorSorvane.h"

namespace qor {

using enum TDatabaseType;

// ---- domains --------------------------------------------------------------------

void CreateDomains(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TPassHeader header(exec, DmnRenderOf(s.TObjs()->DatabaseType()).CreateHeader);
  ForEachOf<TDmnData>(s.MObjs()->Dmn, [&](TDmnData& d) {
    if (d.CompExclude || d.RefObj() || d.ObjCreated()) return;
    header.Write();
    d.CreateDependDef();
    // The description may have been read onto the base type; the domain's
    // own is written once either way.
    if (Descriptions(s) && (!d.fData->Description().empty() || !d.Description().empty())) exec.AddDescription(&d);
  });
  header.Close();
}

void AlterDomains(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TDmnRender& render = DmnRenderOf(s.TObjs()->DatabaseType());
  ForEachOf<TDmnData>(s.MObjs()->Dmn, [&](TDmnData& m) {
    auto* t = ObjAs<TDmnData>(m.RefObj());
    if (m.CompExclude || !t) return;
    if (render.Alter) render.Alter(s, &m, t);
    if (Descriptions(s) && m.Description() != t->Description()) exec.AddDescription(&m);
  });
}

namespace {

// The types that columns of kept tables have in the master, by
// the names the columns give them (upper case), found once per pass.
class TKeptColumnTypes {
 public:
  explicit TKeptColumnTypes(TObjs& aMaster) : fMaster(aMaster) {}
  // A type of the target that such a column still has (the master names it
  // otherwise, or holds it elsewhere): the server would refuse its drop,
  // and the rest of the script with it.
  bool Uses(const TDmnData& aType) {
    if (!DmnRenderOf(aType.DatabaseType()).KeepsTypesInUse) return false;
    if (!fFound) {
      fFound = true;
      ForEachOf<TTblData>(fMaster.Tbl, [&](TTblData& tbl) {
        if (!tbl.RefObj()) return;
        for (auto& entry : tbl.Flds)
          if (entry.Obj && entry.Obj->FieldType == TDBFieldType::iftDomain)
            fNames.insert(UpperCase(entry.Obj->DomainName));
      });
    }
    return fNames.contains(UpperCase(aType.ObjName())) ||
           (!aType.Schema().empty() && fNames.contains(UpperCase(aType.Schema() + "." + aType.ObjName())));
  }

 private:
  TObjs& fMaster;
  bool fFound = false;
  std::unordered_set<std::string> fNames;
};

}  // namespace

void DropDomains(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TObjs& master = *s.MObjs();
  TObjs& targetModel = *s.TObjs();
  TKeptColumnTypes kept(master);
  auto dropped = [&kept](TDmnData& d) { return !d.CompExclude && !d.RefObj() && d.ObjCreated() && !kept.Uses(d); };
  // Views that the master keeps are created again once the domains are gone.
  ForEachOf<TDmnData>(targetModel.Dmn, [&](TDmnData& d) {
    if (!dropped(d)) return;
    for (auto& entry : d.UseIn())
      if (auto* viw = ObjAs<TViwData>(entry.Obj->Obj.get()))
        if (master.GetView(viw->ObjKeyDef())) viw->SetReCreate(true);
  });
  TPassHeader header(exec, DmnRenderOf(targetModel.DatabaseType()).DropHeader);
  ForEachOf<TDmnData>(targetModel.Dmn, [&](TDmnData& d) {
    if (!dropped(d)) return;
    header.Write();
    d.DropDependDef();
  });
  header.Close();
  ForEachOf<TViwData>(targetModel.Viw, [&](TViwData& v) {
    if (!v.ReCreate()) return;
    v.DropDependDef();
    if (auto* m = ObjAs<TViwData>(v.RefObj())) {
      m->CreateDependDef();
      v.SetCurrentDefinition(m->CurrentDefinition());
      m->SetReCreate(false);
    }
    v.SetReCreate(false);
  });
}

// ---- PostgreSQL -------------------------------------------------------------------

namespace {

// The target's labels stand in the master's list in the same order: the
// master only added labels.
bool OnlyLabelsAdded(const std::vector<std::string>& aMaster, const std::vector<std::string>& aTarget) {
  std::size_t at = 0;
  for (const std::string& label : aTarget) {
    while (at < aMaster.size() && aMaster[at] != label) ++at;
    if (at == aMaster.size()) return false;
    ++at;
  }
  return true;
}

// The column names the type: bare, or with its schema.
bool ColumnOfType(const TFldData& aFld, const TDmnData& aType) {
  if (aFld.FieldType != TDBFieldType::iftDomain) return false;
  return SameText(aFld.DomainName, aType.ObjName()) ||
         (!aType.Schema().empty() && SameText(aFld.DomainName, aType.Schema() + "." + aType.ObjName()));
}

// A type whose columns cannot follow it in place: an enum whose labels were
// removed or reordered, a domain whose base type changed. While columns
// hold its values, the old type is renamed aside, the new one created, each
// column converted (an enum through text; a value the new type refuses
// stops the script, so nothing is lost unseen) and the old type dropped.
// Views over the columns would block the change: they are dropped first,
// and the view passes create them again.
void RecreatePGType(TSorvane& s, TDmnData& M, TDmnData& T) {
  TCustomSQLExec& exec = *s.SQLExec();
  TObjs& target = *s.TObjs();
  const bool domain = !T.PGOptions->PGType;
  std::vector<std::pair<TTblData*, TFldData*>> columns;
  ForEachOf<TTblData>(target.Tbl, [&](TTblData& tbl) {
    if (!tbl.ObjCreated()) return;
    for (auto& entry : tbl.Flds)
      if (entry.Obj && entry.Obj->ObjCreated() && ColumnOfType(*entry.Obj, T)) columns.emplace_back(&tbl, entry.Obj.get());
  });
  // Routines whose parameters or result are of the type, and domains over
  // it, keep the old type from being dropped: they are carried along.
  std::vector<std::pair<TPrcData*, TPrcData*>> routines;
  ForEachOf<TPrcData>(target.Prc, [&](TPrcData& prc) {
    auto* m = ObjAs<TPrcData>(prc.RefObj());
    if (!prc.ObjCreated() || !m) return;
    for (const TOwnedNamedList<TFldData>* list : {&prc.Params, &prc.Returns})
      for (const auto& entry : *list)
        if (entry.Obj && ColumnOfType(*entry.Obj, T)) {
          routines.emplace_back(m, &prc);
          return;
        }
  });
  std::vector<std::pair<TDmnData*, TDmnData*>> domains;
  ForEachOf<TDmnData>(target.Dmn, [&](TDmnData& dmn) {
    auto* m = ObjAs<TDmnData>(dmn.RefObj());
    if (&dmn != &T && dmn.ObjCreated() && m && dmn.fData && ColumnOfType(*dmn.fData, T)) domains.emplace_back(m, &dmn);
  });
  const int start = exec.StatementsCount();
  if (columns.empty() && routines.empty() && domains.empty()) {
    T.DropDependDef();
    M.CreateDependDef();
  } else {
    std::vector<TViwData*> views;
    for (auto [tbl, fld] : columns)
      for (TDbObj* used : {static_cast<TDbObj*>(tbl), static_cast<TDbObj*>(fld)})
        for (auto& entry : used->UseIn())
          if (auto* viw = ObjAs<TViwData>(entry.Obj->Obj.get());
              viw && viw->ObjCreated() && std::find(views.begin(), views.end(), viw) == views.end())
            views.push_back(viw);
    for (TViwData* viw : views) viw->DropDependDef();

    std::string aside = T.ObjName() + "_old";
    for (int n = 1; target.Dmn.Contains((T.Schema().empty() ? "" : T.Schema() + ".") + aside); ++n)
      aside = T.ObjName() + "_old" + IntToStr(n);
    const std::string asideName = (T.Schema().empty() ? "" : T.QuoteIdent(T.Schema()) + ".") + T.QuoteIdent(aside);
    const std::string kind = domain ? "DOMAIN " : "TYPE ";
    auto add = [&](const std::string& aText) {
      exec.Add(aText, TStatType::stStatement, M.ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
    };
    // A routine is dropped while its signature still names the type, and
    // made anew over the new one; a domain over the type is made anew over
    // the new one in its turn, taking its own columns along.
    for (auto [m, t] : routines) {
      t->DropDependDef();
      m->SetObjCreated(false);
    }
    add("ALTER " + kind + T.ObjFullName() + " RENAME TO " + T.QuoteIdent(aside));
    T.SetObjCreated(false);
    M.SetObjCreated(false);
    M.CreateDependDef();
    for (auto [m, t] : domains) RecreatePGType(s, *m, *t);
    for (auto [m, t] : routines) m->CreateDependDef();
    for (auto [tbl, fld] : columns) {
      const std::string alter = "ALTER TABLE " + tbl->ObjFullName() + " ALTER COLUMN " + fld->QuoteIdent(fld->ObjName());
      // A default of the old type cannot be cast: it goes and comes back.
      if (!fld->DefValue().empty()) add(alter + " DROP DEFAULT");
      // An array of the type goes through an array of text.
      const std::string array = fld->Rare().ArrayBounds.empty() ? "" : "[]";
      add(alter + " TYPE " + M.ObjFullName() + array + " USING " + fld->QuoteIdent(fld->ObjName()) +
          (domain ? "" : "::text" + array) + "::" + M.ObjFullName() + array);
      if (!fld->DefValue().empty()) add(alter + " SET DEFAULT " + fld->DefValue());
    }
    add("DROP " + kind + asideName);
  }
  if (exec.StatementsCount() > start)
    s.WrnScript().Add((domain ? "Domain " : "Type ") + M.ObjFullName() + ": Drop and create again",
                      exec.GetStatement(start));
}

// A composite type whose attributes changed is altered in place: the server
// refuses to drop a type a column uses. The attributes kept must stay in the
// master's order, with the new ones after them (ADD ATTRIBUTE appends);
// False when they do not, and the type is to be made anew.
bool AlterPGAttributes(TSorvane& s, TDmnData& M, TDmnData& T) {
  const TOwnedNamedList<TFldData>& mine = M.PGOptions->Flds;
  const TOwnedNamedList<TFldData>& theirs = T.PGOptions->Flds;
  if (mine.Empty() || theirs.Empty() || !M.PGOptions->PGType || !T.PGOptions->PGType) return false;
  std::vector<const TFldData*> order;
  for (const auto& entry : theirs)
    if (entry.Obj && mine.IndexOf(entry.Obj->ObjName()) >= 0) order.push_back(mine[mine.IndexOf(entry.Obj->ObjName())]);
  for (const auto& entry : mine)
    if (entry.Obj && theirs.IndexOf(entry.Obj->ObjName()) < 0) order.push_back(entry.Obj.get());
  for (int i = 0; i < mine.Count(); ++i)
    if (i >= static_cast<int>(order.size()) || order[i] != mine[i]) return false;
  std::vector<std::string> actions;
  for (const auto& entry : theirs)
    if (entry.Obj && mine.IndexOf(entry.Obj->ObjName()) < 0)
      actions.push_back("DROP ATTRIBUTE " + T.QuoteIdent(entry.Obj->ObjName()));
  for (const auto& entry : mine) {
    const TFldData* m = entry.Obj.get();
    const int at = m ? theirs.IndexOf(m->ObjName()) : -1;
    if (m && at < 0)
      actions.push_back("ADD ATTRIBUTE " + M.QuoteIdent(m->ObjName()) + " " + m->TypeDef());
    else if (m && theirs[at]->TypeDef() != m->TypeDef())
      actions.push_back("ALTER ATTRIBUTE " + M.QuoteIdent(m->ObjName()) + " TYPE " + m->TypeDef());
  }
  TStatement* first = nullptr;
  for (const std::string& action : actions) {
    TStatement* st = s.SQLExec()->Add("ALTER TYPE " + M.ObjFullName() + " " + action, TStatType::stStatement,
                                      M.ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
    if (!first) first = st;
  }
  if (first) s.WrnScript().Add("Type " + M.ObjFullName() + ": Alter attributes", first);
  return true;
}

// An enum type of both sides to which the master only added labels.
bool PGLabelsAdded(const TDmnData& M, const TDmnData& T) {
  const std::vector<std::string>& labels = M.PGOptions->EnumLabels;
  const std::vector<std::string>& old = T.PGOptions->EnumLabels;
  return M.PGOptions->PGType && T.PGOptions->PGType && !labels.empty() && !old.empty() &&
         OnlyLabelsAdded(labels, old);
}

// A type of CREATE TYPE (enum, composite or base) that differs.
void AlterPGType(TSorvane& s, TDmnData& M, TDmnData& T) {
  if (M.PGOptions->PGType == T.PGOptions->PGType && M.Def() == T.Def()) return;
  TCustomSQLExec& exec = *s.SQLExec();
  const std::vector<std::string>& labels = M.PGOptions->EnumLabels;
  const std::vector<std::string>& old = T.PGOptions->EnumLabels;
  // The new labels were added at the start of the script, in a transaction
  // of their own (AddPGEnumLabels).
  if (PGLabelsAdded(M, T)) return;
  if (M.PGOptions->PGType && T.PGOptions->PGType && !labels.empty() && !old.empty()) {
    RecreatePGType(s, M, T);
    return;
  }
  if (AlterPGAttributes(s, M, T)) return;
  // A changed option: the type is dropped and created again.
  const int start = exec.StatementsCount();
  T.DropDependDef();
  M.CreateDependDef();
  if (exec.StatementsCount() > start)
    s.WrnScript().Add("Type " + M.ObjFullName() + ": Drop and create again", exec.GetStatement(start));
}

}  // namespace

namespace {

// The base type of a domain as CREATE DOMAIN writes it, without its
// nullability, default and checks.
std::string PGDomainBaseType(const TFldData& aFld) {
  TFldData base(aFld.Objs(), nullptr);
  base.AssignDataType(aFld);
  if (!aFld.Rare().ArrayBounds.empty()) base.EditRare().ArrayBounds = aFld.Rare().ArrayBounds;
  return base.TypeDef();
}

bool SamePGCheck(const TDmnData::TPGCheck& a, const TDmnData::TPGCheck& b) {
  return a.Expr == b.Expr && (a.Generated ? b.Generated : a.Name == b.Name);
}

bool HasPGCheck(const std::vector<TDmnData::TPGCheck>& aChecks, const TDmnData::TPGCheck& aCheck) {
  return std::any_of(aChecks.begin(), aChecks.end(), [&](const auto& c) { return SamePGCheck(c, aCheck); });
}

// The checks of a domain; one made in another dialect has its one check
// text only.
std::vector<TDmnData::TPGCheck> PGChecksOf(const TDmnData& aDmn) {
  if (!aDmn.PGChecks.empty() || aDmn.fData->CheckDef().empty()) return aDmn.PGChecks;
  TDmnData::TPGCheck check{aDmn.fData->Rare().CtrName.str(), aDmn.fData->CheckDef()};
  check.Generated = check.Name.empty() || aDmn.IsGeneratedCheckName(check.Name);
  if (check.Name.empty()) check.Name = aDmn.ObjName() + "_check";
  return {check};
}

}  // namespace

// The labels the master added to an enum type of the target are added first,
// in place; the columns of the type keep their values. The server lets a new
// label be used only once the transaction that added it has committed: that
// transaction ends before the rest of the update, which may use the labels
// (a view, a default, a check).
void AddPGEnumLabels(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  bool any = false;
  ForEachOf<TDmnData>(s.MObjs()->Dmn, [&](TDmnData& M) {
    auto* T = ObjAs<TDmnData>(M.RefObj());
    if (M.CompExclude || !T || !M.PGOptions || !T->PGOptions || !PGLabelsAdded(M, *T)) return;
    const std::vector<std::string>& labels = M.PGOptions->EnumLabels;
    const std::vector<std::string>& old = T->PGOptions->EnumLabels;
    TStatement* first = nullptr;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (std::find(old.begin(), old.end(), labels[i]) != old.end()) continue;
      std::string text = "ALTER TYPE " + M.ObjFullName() + " ADD VALUE " + SQLQuotedStr(labels[i], dbPostgreSQL);
      text += i == 0 ? " BEFORE " + SQLQuotedStr(old.front(), dbPostgreSQL)
                     : " AFTER " + SQLQuotedStr(labels[i - 1], dbPostgreSQL);
      TStatement* st =
          exec.Add(text, TStatType::stStatement, M.ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
      if (!first) first = st;
    }
    if (first) s.WrnScript().Add("Type " + M.ObjFullName() + ": Add enum labels", first);
    any = any || first;
  });
  if (!any) return;
  // psql -1 and the program's own run both go on in a new transaction.
  exec.AddComment("/* The new enum labels are committed here, before the rest of the update uses them */");
  exec.Add("COMMIT", TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbCommit);
  exec.Add("BEGIN", TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown);
}

void EndPGEnumLabels(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  bool begun = false;
  for (int i = 0; i < exec.StatementsCount() && !begun; ++i) {
    const TStatement* st = exec.GetStatement(i);
    if (st->Typ != TStatType::stStatement || st->Operation != TDbOperation::odbUnknown || !st->ObjName().empty())
      continue;
    const TTextLines text = st->Text();
    begun = text.size() == 1 && text.front() == "BEGIN";
  }
  if (!begun) return;
  // The transaction begun after the labels ends with the script: psql
  // without -1 would otherwise roll the rest back as it exits.
  exec.AddComment("/* The update begun after the new enum labels is committed */");
  exec.Add("COMMIT", TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbCommit);
}

// PostgreSQL alters a domain's default, nullability and checks in place; a
// new base type takes a new domain.
void AlterPGDomain(TSorvane& s, TDmnData* M, TDmnData* T) {
  // A domain made anew over a type made anew before it is the master's.
  if (!M || !T || !T->ObjCreated()) return;
  if (M->PGOptions->PGType || T->PGOptions->PGType) {
    AlterPGType(s, *M, *T);
    return;
  }
  const TFldData& m = *M->fData;
  const TFldData& t = *T->fData;
  if (PGDomainBaseType(m) != PGDomainBaseType(t)) {
    RecreatePGType(s, *M, *T);
    return;
  }
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string alter = "ALTER DOMAIN " + M->ObjFullName();
  // Each kind of change is warned about once, at its first statement.
  std::string warned;
  TStatement* last = nullptr;
  auto add = [&](const std::string& aText, const std::string& aWarning) {
    TStatement* st =
        exec.Add(alter + aText, TStatType::stStatement, M->ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
    last = st;
    if (aWarning == warned) return;
    warned = aWarning;
    s.WrnScript().Add("Domain " + M->ObjFullName() + ": " + aWarning, st);
  };
  // A new default or check that calls a routine the target lacks comes after it.
  if (m.DefValue() != t.DefValue()) {
    PGCreateRoutinesCalledBy(*M, m.DefValue());
    add(m.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + m.DefValue(), "Alter default");
  }
  // The server checks the values the domain's columns hold.
  auto onRows = [&](const std::string& aWhat) {
    exec.MarkRowRisk(last, aWhat + ": may fail where the table holds rows");
  };
  if (m.Nullable != t.Nullable) {
    add(m.Nullable ? " DROP NOT NULL" : " SET NOT NULL", "Alter NOT NULL");
    if (!m.Nullable) onRows("Domain " + M->ObjFullName() + " is set NOT NULL");
  }
  // Each check by its own name: those the master lacks go, then those the
  // target lacks come.
  const std::vector<TDmnData::TPGCheck> mChecks = PGChecksOf(*M), tChecks = PGChecksOf(*T);
  for (const TDmnData::TPGCheck& c : tChecks)
    if (!HasPGCheck(mChecks, c)) add(" DROP CONSTRAINT " + T->QuoteIdent(c.Name), "Alter constraint");
  for (const TDmnData::TPGCheck& c : mChecks)
    if (!HasPGCheck(tChecks, c)) {
      PGCreateRoutinesCalledBy(*M, c.Expr);
      add(" ADD " + (c.Generated ? std::string() : "CONSTRAINT " + M->QuoteIdent(c.Name) + " ") + "CHECK" + c.Expr,
          "Alter constraint");
      onRows("Check " + M->QuoteIdent(c.Name) + " of domain " + M->ObjFullName() + " is added");
    }
}

// ---- conversions (PostgreSQL) ---------------------------------------------------

void CreateConversions(TSorvane& s) {
  ForEachOf<TCnvData>(s.MObjs()->Cnv, [](TCnvData& c) {
    if (!c.RefObj() && !c.ObjCreated()) c.CreateDependDef();
  });
}

void AlterConversions(TSorvane& s) {
  ForEachOf<TCnvData>(s.MObjs()->Cnv, [](TCnvData& m) {
    TDbObj* t = m.RefObj();
    if (!t || m.Def() == t->Def()) return;
    t->DropDependDef();
    m.CreateDependDef();
  });
}

void DropConversions(TSorvane& s) {
  ForEachOf<TCnvData>(s.TObjs()->Cnv, [](TCnvData& c) {
    if (!c.RefObj() && c.ObjCreated()) c.DropDependDef();
  });
}

// ---- extensions (PostgreSQL) ----------------------------------------------------

// An extension comes before everything that may use its types, operators
// and functions, and goes after everything that used them.
void CreateExtensions(TSorvane& s) {
  std::vector<std::string>& tail = s.SQLExec()->SearchPathTail;
  tail.clear();
  ForEachOf<TExtData>(s.MObjs()->Ext, [&](TExtData& e) {
    if (!e.RefObj() && !e.ObjCreated()) e.CreateDependDef();
    // An extension created without a schema goes to the first of the
    // search path, public where nobody changed it.
    const auto* t = ObjAs<TExtData>(e.RefObj());
    const std::string schema = !e.InSchema.empty() ? e.InSchema : t && !t->InSchema.empty() ? t->InSchema : "public";
    if (std::find(tail.begin(), tail.end(), schema) == tail.end()) tail.push_back(schema);
  });
}

void AlterExtensions(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  ForEachOf<TExtData>(s.MObjs()->Ext, [&](TExtData& m) {
    const auto* t = ObjAs<TExtData>(m.RefObj());
    if (!t) return;
    for (const std::string& def : m.AlterDefs(*t))
      exec.Add(def, TStatType::stStatement, m.ObjName(), TDbObject::dboExtension, TDbOperation::odbAlter);
  });
}

void DropExtensions(TSorvane& s) {
  ForEachOf<TExtData>(s.TObjs()->Ext, [](TExtData& e) {
    if (!e.RefObj() && e.ObjCreated()) e.DropDependDef();
  });
}

}  // namespace qor
