// The compare passes of domains and user types (create, alter, drop, with the
// PostgreSQL check change) and of PostgreSQL conversions.
#include <algorithm>

#include "model/compare/qorComparePasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorSorvane.h"

namespace qor {

using enum TDatabaseType;

// ---- domains --------------------------------------------------------------------

void CreateDomains(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TDatabaseType target = s.TObjs()->DatabaseType();
  TPassHeader header(exec, target == dbMSSQL    ? "/* Create User datatypes... */"
                       : target == dbOracle ? "/* Create types... */"
                                            : "/* Create Domains... */");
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
  const TDatabaseType target = s.TObjs()->DatabaseType();
  ForEachOf<TDmnData>(s.MObjs()->Dmn, [&](TDmnData& m) {
    auto* t = ObjAs<TDmnData>(m.RefObj());
    if (m.CompExclude || !t) return;
    if (target == dbInterBase)
      AlterIBDomain(s, &m, t);
    else if (target == dbPostgreSQL)
      AlterPGDomain(s, &m, t);
    if (Descriptions(s) && m.Description() != t->Description()) exec.AddDescription(&m);
  });
}

void DropDomains(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TObjs& master = *s.MObjs();
  TObjs& targetModel = *s.TObjs();
  auto dropped = [](TDmnData& d) { return !d.CompExclude && !d.RefObj() && d.ObjCreated(); };
  // Views that the master keeps are created again once the domains are gone.
  ForEachOf<TDmnData>(targetModel.Dmn, [&](TDmnData& d) {
    if (!dropped(d)) return;
    for (auto& entry : d.UseIn())
      if (auto* viw = ObjAs<TViwData>(entry.Obj->Obj.get()))
        if (master.GetView(viw->ObjKeyDef())) viw->SetReCreate(true);
  });
  const TDatabaseType target = targetModel.DatabaseType();
  TPassHeader header(exec, target == dbMSSQL    ? "/* Drop user datatypes... */"
                       : target == dbOracle ? "/* Drop types... */"
                                            : "/* Drop domains... */");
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

// An enum whose labels were removed or reordered, while columns hold its
// values: the old type is renamed aside, the new one created, each column
// converted through text (a value whose label is gone stops the script, so
// nothing is lost unseen) and the old type dropped. Views over the columns
// would block the change: they are dropped first, and the view passes
// create them again.
void RecreatePGEnum(TSorvane& s, TDmnData& M, TDmnData& T) {
  TCustomSQLExec& exec = *s.SQLExec();
  TObjs& target = *s.TObjs();
  std::vector<std::pair<TTblData*, TFldData*>> columns;
  ForEachOf<TTblData>(target.Tbl, [&](TTblData& tbl) {
    if (!tbl.ObjCreated()) return;
    for (auto& entry : tbl.Flds)
      if (entry.Obj && entry.Obj->ObjCreated() && ColumnOfType(*entry.Obj, T)) columns.emplace_back(&tbl, entry.Obj.get());
  });
  const int start = exec.StatementsCount();
  if (columns.empty()) {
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
    auto add = [&](const std::string& aText) {
      exec.Add(aText, TStatType::stStatement, M.ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
    };
    add("ALTER TYPE " + T.ObjFullName() + " RENAME TO " + T.QuoteIdent(aside));
    T.SetObjCreated(false);
    M.SetObjCreated(false);
    M.CreateDependDef();
    for (auto [tbl, fld] : columns) {
      const std::string alter = "ALTER TABLE " + tbl->ObjFullName() + " ALTER COLUMN " + fld->QuoteIdent(fld->ObjName());
      // A default of the old type cannot be cast: it goes and comes back.
      if (!fld->DefValue().empty()) add(alter + " DROP DEFAULT");
      // An array of the type goes through an array of text.
      const std::string array = fld->Rare().ArrayBounds.empty() ? "" : "[]";
      add(alter + " TYPE " + M.ObjFullName() + array + " USING " + fld->QuoteIdent(fld->ObjName()) + "::text" + array +
          "::" + M.ObjFullName() + array);
      if (!fld->DefValue().empty()) add(alter + " SET DEFAULT " + fld->DefValue());
    }
    add("DROP TYPE " + asideName);
  }
  if (exec.StatementsCount() > start)
    s.WrnScript().Add("Type " + M.ObjFullName() + ": Drop and create again", exec.GetStatement(start));
}

// A type of CREATE TYPE (enum, composite or base) that differs.
void AlterPGType(TSorvane& s, TDmnData& M, TDmnData& T) {
  if (M.PGOptions->PGType == T.PGOptions->PGType && M.Def() == T.Def()) return;
  TCustomSQLExec& exec = *s.SQLExec();
  const std::vector<std::string>& labels = M.PGOptions->EnumLabels;
  const std::vector<std::string>& old = T.PGOptions->EnumLabels;
  if (M.PGOptions->PGType && T.PGOptions->PGType && !labels.empty() && !old.empty() &&
      OnlyLabelsAdded(labels, old)) {
    // New labels go in their place; the columns of the type keep their values.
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
    return;
  }
  if (M.PGOptions->PGType && T.PGOptions->PGType && !labels.empty() && !old.empty()) {
    RecreatePGEnum(s, M, T);
    return;
  }
  // A changed attribute or option: the type is dropped and created again.
  const int start = exec.StatementsCount();
  T.DropDependDef();
  M.CreateDependDef();
  if (exec.StatementsCount() > start)
    s.WrnScript().Add("Type " + M.ObjFullName() + ": Drop and create again", exec.GetStatement(start));
}

}  // namespace

void AlterPGDomain(TSorvane& s, TDmnData* M, TDmnData* T) {
  if (!M || !T) return;
  if (M->PGOptions->PGType || T->PGOptions->PGType) {
    AlterPGType(s, *M, *T);
    return;
  }
  const TFldData& m = *M->fData;
  const TFldData& t = *T->fData;
  if (m.CheckDef() == t.CheckDef()) return;
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string alter = "ALTER DOMAIN " + M->ObjFullName();
  TStatement* first = nullptr;
  auto add = [&](const std::string& aText) {
    TStatement* st = exec.Add(aText, TStatType::stStatement, M->ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
    if (!first) first = st;
  };
  // A domain check is dropped by its name: the stored one, or the name the
  // server gives an unnamed one (which the extraction does not keep).
  if (!t.CheckDef().empty()) {
    const TRareString& ctrName = t.Rare().CtrName;
    add(alter + " DROP CONSTRAINT " + T->QuoteIdent(ctrName.empty() ? T->ObjName() + "_check" : ctrName.str()));
  }
  if (!m.CheckDef().empty()) add(alter + " ADD CHECK" + m.CheckDef());
  if (first) s.WrnScript().Add("Domain " + M->ObjFullName() + ": Alter constraint", first);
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

}  // namespace qor
