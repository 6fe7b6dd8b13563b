// Sybase ASA publications with their articles, and schemas: their texts and
// the passes that create, re-create and drop them.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/compare/qorComparePasses.h"
#include "model/dialects/qorDialect.h"
#include "model/compare/qorSorvane.h"

namespace qor {

// ---- publications ------------------------------------------------------------------

std::string TPblArtData::Def() const {
  auto q = [this](const std::string& s) { return fOwner ? fOwner->QuoteIdent(s) : s; };
  std::string s = "    TABLE " + q(OwnUser) + "." + q(TblName);
  if (fFlds.Empty()) return s;
  s += "(";
  for (int i = 0; i < fFlds.Count(); ++i) s += (i ? ", " : "") + q(fFlds.Names(i));
  return s + ")";
}

std::string TPblData::Def() const {
  std::string s = "CREATE PUBLICATION " + OwnedName() + " (\r\n";
  for (int i = 0; i < fArticles.Count(); ++i) {
    s += fArticles[i]->Def();
    if (i + 1 < fArticles.Count()) s += ", ";
    s += "\r\n";
  }
  return s + ")";
}

std::string TPblData::DropDef() const {
  return "DROP PUBLICATION " + OwnedName();
}

std::string TPblData::OwnedName() const {
  // A publication read without its owner is written without one.
  return OwnUser().empty() ? QuoteIdent(ObjName()) : QuoteIdent(OwnUser()) + "." + QuoteIdent(ObjName());
}

void TPblData::DoBeforeCreate() {
  if (fInBeforeCreate) return;
  TDbObj::DoBeforeCreate();
  TDependGuard guard(fInBeforeCreate);
  for (int i = 0; i < UseOf().Count(); ++i) {
    TDbObj* obj = UseOf()[i]->Obj.get();
    if (!obj || obj->ObjCreated()) continue;
    if (ObjAs<TTblData>(obj) || ObjAs<TFldData>(obj)) obj->CreateDependDef();
  }
}

void DropPublications(TSorvane& s) {
  ForEachOf<TPblData>(s.TObjs()->Pbl, [](TPblData& p) {
    if (!p.CompExclude && !p.RefObj() && p.ObjCreated()) p.DropDependDef();
  });
}

// A publication is never altered in place: a changed one is dropped and
// created again with all its articles.
void AlterPublications(TSorvane& s) {
  ForEachOf<TPblData>(s.MObjs()->Pbl, [](TPblData& p) {
    TDbObj* old = p.RefObj();
    if (!old || old->Def() == p.Def()) return;
    old->DropDependDef();
    p.CreateDependDef();
  });
}

void CreatePublications(TSorvane& s) {
  ForEachOf<TPblData>(s.MObjs()->Pbl, [](TPblData& p) {
    if (!p.RefObj() || !p.ObjCreated()) p.CreateDependDef();
  });
}

// ---- schemas ------------------------------------------------------------------------

std::string TSchData::Def() const {
  std::string s = "CREATE SCHEMA " + QuoteIdent(ObjName());
  // Only MS SQL Server's CREATE SCHEMA names the schema's owner. Names
  // compare without case, as the server compares them.
  if (DatabaseType() == TDatabaseType::dbMSSQL && !OwnName.empty() && !SameText(OwnName, ObjName()))
    s += " AUTHORIZATION " + QuoteIdent(OwnName);
  return s;
}

std::string TSchData::DropDef() const { return "DROP SCHEMA " + QuoteIdent(ObjName()); }

namespace {

bool SchemaTarget(TSorvane& s) {
  return DialectTraits(s.TObjs()->DatabaseType()).Qualifier == TNameQualifier::Schema;
}

// PostgreSQL's public schema and the MS SQL Server system schemas come with
// every database: they are never created or dropped.
bool BuiltInSchema(const TSchData& aSchema, TDatabaseType aTarget) {
  return IsBuiltInSchema(aTarget, aSchema.ObjName(), aSchema.SysName());
}

// The schema an extension kept on both sides lives in, read on this side
// only: CREATE EXTENSION made it (postgis_topology's topology), where the
// other side's script names no schema, so it exists there as well.
bool ExtensionsOwnSchema(const TSchData& aSchema, const TCustomObjs& aSide) {
  for (const auto& entry : aSide.Ext) {
    const TDbObj* ext = entry.Obj.get();
    if (ext && ext->RefObj() && static_cast<const TExtData*>(ext)->InSchema == aSchema.ObjName()) return true;
  }
  return false;
}

}  // namespace

void CreateSchemas(TSorvane& s) {
  if (!SchemaTarget(s)) return;
  const TDatabaseType target = s.TObjs()->DatabaseType();
  const bool descriptions = Descriptions(s);
  ForEachOf<TSchData>(s.MObjs()->Sch, [&](TSchData& sch) {
    if (sch.CompExclude || BuiltInSchema(sch, target)) return;
    if (sch.RefObj() && sch.ObjCreated()) return;
    if (!sch.RefObj() && ExtensionsOwnSchema(sch, *s.MObjs())) return;
    const bool created = sch.ObjCreated();
    sch.CreateDependDef();
    if (!created && descriptions && !sch.Description().empty()) s.SQLExec()->AddDescription(&sch);
  });
}

void UpdateSchemaDescriptions(TSorvane& s) {
  if (!SchemaTarget(s)) return;
  const std::string_view builtIn = DialectTraits(s.TObjs()->DatabaseType()).BuiltInSchema;
  ForEachOf<TSchData>(s.MObjs()->Sch, [&](TSchData& sch) {
    if (!sch.RefObj() || sch.Description() == sch.RefObj()->Description()) return;
    if (!builtIn.empty() && sch.ObjName() == builtIn) return;
    s.SQLExec()->AddDescription(&sch);
  });
}

void DropSchemas(TSorvane& s) {
  if (!SchemaTarget(s)) return;
  const TDatabaseType target = s.TObjs()->DatabaseType();
  ForEachOf<TSchData>(s.TObjs()->Sch, [&](TSchData& sch) {
    if (sch.CompExclude || BuiltInSchema(sch, target)) return;
    if (!sch.RefObj() && ExtensionsOwnSchema(sch, *s.TObjs())) return;
    if (!sch.RefObj() && sch.ObjCreated()) sch.DropDependDef();
  });
}

}  // namespace qor
