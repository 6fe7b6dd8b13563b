// Indexes of every dialect, with the MS SQL Server, Oracle, MySQL and DB2
// options that the producers read.
#include "qorComp_Idx.h"

#include <typeinfo>

#include "qorCompObj.h"
#include "qorComparePasses.h"
#include "qorSorvane.h"

namespace qor {

using enum TDatabaseType;

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocIdx) { SetObjType(TDbObject::dboIndex); }

TIdxData::~TIdxData() = default;

void TIdxData::ClearFlds() {
  Flds.Clear();
  if (fRare.Made()) EditRare().IncludeCols.Clear();
}

// ---- SQL texts ----------------------------------------------------------------------

std::string TIdxData::FieldsSeq() const {
  const bool mysql = DatabaseType() == dbMySQL;
  std::string s;
  for (const auto& entry : Flds) {
    if (!s.empty()) s += ", ";
    s += QuoteIdent(entry.Name);
    if (!entry.Obj) continue;
    // MySQL takes the prefix length right after the name, the order after it.
    if (mysql && entry.Obj->CharLength > 0) s.append("(").append(IntToStr(entry.Obj->CharLength)).append(")");
    if (entry.Obj->Rare().IndexSortType == 2) s += " DESC";
  }
  return s;
}

std::string TIdxData::Def() const {
  switch (DatabaseType()) {
    case dbMSSQL: return MSSQLDef();
    case dbOracle: return OracleDef();
    case dbMySQL: return MySQLDef();
    case dbPostgreSQL: return PGDef();
    case dbSybaseASA:
      return Head() + QuoteIdent(ObjName()) + " ON " + QuoteIdent(OwnUser) + "." + QuoteIdent(TblName) + Columns() +
             SpaceTail();
    case dbDB2:
      // The index is made in the table's schema, as db2look writes it.
      return Head() + SchemaDot() + QuoteIdent(ObjName()) + " ON " + SchemaDot() + QuoteIdent(TblName) + Columns() +
             SpaceTail() + (AllowReverseScans ? "\r\n  ALLOW REVERSE SCANS" : "");
    default: return PlainDef();
  }
}

std::string TIdxData::Head(const std::string& aKindWords) const {
  std::string s = "CREATE ";
  if (Unique) s += "UNIQUE ";
  if (Bitmap) s += "BITMAP ";
  s += aKindWords;
  if (FullText) s += "FULLTEXT ";
  if (Spatial) s += "SPATIAL ";
  if (Desc) s += "DESC ";
  return s + "INDEX ";
}

std::string TIdxData::Columns() const {
  std::string s;
  if (Body().empty())
    s.append("(").append(FieldsSeq()).append(")");
  else if (DatabaseType() == dbOracle || DatabaseType() == dbPostgreSQL)
    // The element list as written: expressions, operator classes, NULLS.
    s += Body();
  else
    s += " COMPUTED BY" + Body();
  if (!Rare().IncludeCols.Empty()) {
    std::string cols;
    for (const auto& entry : Rare().IncludeCols) {
      if (!cols.empty()) cols += ", ";
      cols += QuoteIdent(entry.Name);
    }
    s += "\r\n  INCLUDE (" + cols + ")";
  }
  return s;
}

std::string TIdxData::SchemaDot() const { return Schema().empty() ? std::string() : QuoteIdent(Schema()) + "."; }

std::string TIdxData::SpaceTail() const {
  const std::string space = Rare().TblSpace.Def();
  return space.empty() ? space : "\r\n" + space;
}

std::string TIdxData::PlainDef() const {
  return Head() + QuoteIdent(ObjName()) + " ON " + QuoteIdent(TblName) + Columns() + SpaceTail();
}

std::string TIdxData::MSSQLDef() const {
  std::string kind;
  if (Clustered) kind += "CLUSTERED ";
  if (Primary) kind += "PRIMARY ";
  if (Xml) kind += "XML ";
  std::string s = Head(kind) + QuoteIdent(ObjName()) + " ON " + SchemaDot() + QuoteIdent(TblName) + Columns();
  if (!Rare().WhereCond.empty()) s += "\r\nWHERE " + Rare().WhereCond;
  if (!Rare().UsingIndex.empty()) s += "\r\n   " + Rare().UsingIndex;
  if (!Rare().FileGroup.empty()) s += "\r\nON " + QuoteIdent(Rare().FileGroup);
  return s + SpaceTail();
}

std::string TIdxData::OracleDef() const {
  std::string s = Head() + SchemaDot() + QuoteIdent(ObjName()) + " ON " + SchemaDot() + QuoteIdent(TblName) + Columns();
  if (!Rare().IndexType.empty()) s += "\r\n   INDEXTYPE IS " + Rare().IndexType;
  if (!Rare().Parameters.empty()) s += "\r\n   PARAMETERS " + Rare().Parameters;
  if (Compress) s += "\r\nCOMPRESS";
  if (NoCompress) s += "\r\nNOCOMPRESS";
  if (NoLogging) s += "\r\nNOLOGGING";
  if (!Rare().TableSpace.empty()) s += "\r\nTABLESPACE " + Rare().TableSpace;
  return s + SpaceTail();
}

std::string TIdxData::PGDef() const {
  std::string s = Head() + QuoteIdent(ObjName()) + " ON " + SchemaDot() + QuoteIdent(TblName);
  if (!Rare().IndexType.empty()) s += " USING " + Rare().IndexType;
  s += Columns();
  if (!Rare().WhereCond.empty()) s += " WHERE " + Rare().WhereCond;
  return s + SpaceTail();
}

std::string TIdxData::MySQLDef() const {
  std::string s = Head() + QuoteIdent(ObjName());
  if (!Rare().IndexOptions.Using.empty()) s += " USING " + Rare().IndexOptions.Using;
  return s + " ON " + QuoteIdent(TblName) + Columns() + SpaceTail();
}

bool TIdxData::SameTextsAs(const TIdxData& aOther) const {
  // What few indexes carry (the rare part) is left to the texts.
  const TIdxData& o = aOther;
  if (fRare.Made() || o.fRare.Made()) return false;
  if (typeid(*this) != typeid(TIdxData) || typeid(o) != typeid(TIdxData) || !RenderAlike(*this, o)) return false;
  const bool sameFlags = Unique == o.Unique && Bitmap == o.Bitmap && Desc == o.Desc && Clustered == o.Clustered &&
                         Primary == o.Primary && Xml == o.Xml && NoLogging == o.NoLogging &&
                         Compress == o.Compress && NoCompress == o.NoCompress && FullText == o.FullText &&
                         Spatial == o.Spatial && AllowReverseScans == o.AllowReverseScans;
  if (!sameFlags || ObjName() != o.ObjName() || TblName != o.TblName || Schema() != o.Schema() ||
      OwnUser != o.OwnUser || Body() != o.Body() || !SameNames(Flds, o.Flds))
    return false;
  // A column entry adds its MySQL prefix length and its order.
  for (int i = 0; i < Flds.Count(); ++i) {
    const TFldData* a = Flds[i];
    const TFldData* b = o.Flds[i];
    if (!a || !b) {
      if (a != b) return false;
      continue;
    }
    if (a->CharLength != b->CharLength || a->Rare().IndexSortType != b->Rare().IndexSortType) return false;
  }
  return true;
}

std::string TIdxData::DropDef() const {
  auto q = [this](const std::string& aName) { return QuoteIdent(aName); };
  switch (DatabaseType()) {
    case dbMSSQL:
      return "DROP INDEX " + (Schema().empty() ? std::string() : q(Schema()) + ".") + q(TblName) + "." + q(ObjName());
    case dbSybaseASE: return "DROP INDEX " + q(TblName) + "." + q(ObjName());
    case dbSybaseASA: return "DROP INDEX " + q(OwnUser) + "." + q(TblName) + "." + q(ObjName());
    case dbMySQL: return "DROP INDEX " + q(ObjName()) + " ON " + q(TblName);
    case dbDB2:
    case dbPostgreSQL:
      // An index without a schema is found on the search path.
      return "DROP INDEX " + (Schema().empty() ? std::string() : q(Schema()) + ".") + q(ObjName());
    default: return TDbObj::DropDef();
  }
}

std::string TIdxData::ObjKeyDef() const {
  if (DatabaseType() == dbMySQL) return TblName + "." + ObjName();
  return TDbObj::ObjKeyDef();
}

void TIdxData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  TDbObj::DoBeforeDrop();
  // InterBase/Firebird drops an index only on a connection that has not used it.
  if (DatabaseType() == dbInterBase)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
}

// ---- passes -----------------------------------------------------------------------------

namespace {

// The indexes of a model that take part in the comparison.
template <class F>
void ForEachIndex(TCustomObjs& aModel, F&& aDo) {
  ForEachOf<TIdxData>(aModel.Idx, [&](TIdxData& idx) {
    if (!idx.CompExclude) aDo(idx);
  });
}

}  // namespace

void DropIndexes(TSorvane& aSorvane) {
  TPassHeader header(*aSorvane.SQLExec(), "/* Drop Index... */");
  ForEachIndex(*aSorvane.TObjs(), [&](TIdxData& r) {
    if (r.RefObj() || !r.ObjCreated()) return;
    header.Write();
    r.DropDependDef();
  });
  header.Close();
}

void CreateIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  TPassHeader header(exec, "/* Create index... */");
  ForEachIndex(*aSorvane.MObjs(), [&](TIdxData& m) {
    // An index written inline by a MySQL CREATE TABLE is created already.
    if (m.ObjCreated()) return;
    header.Write();
    m.CreateDependDef();
    if (!m.Active)
      exec.Add("ALTER INDEX " + m.QuoteIdent(m.ObjName()) + " INACTIVE", TStatType::stStatement, m.ObjName(),
               TDbObject::dboIndex, TDbOperation::odbAlter);
    if (Descriptions(aSorvane) && !m.Description().empty()) exec.AddDescription(&m);
  });
  header.Close();
}

void AlterIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  TPassHeader header(exec, "/* Alter index (Drop, Create)... */");
  ForEachIndex(*aSorvane.MObjs(), [&](TIdxData& m) {
    auto* r = ObjAs<TIdxData>(m.RefObj());
    if (!r) return;
    // SQL Server gives names and keywords back in its own letter case.
    auto sameDefs = [&m, r] {
      const std::string mine = m.Def();
      const std::string theirs = r->Def();
      return r->DatabaseType() == dbMSSQL ? SameText(mine, theirs) : mine == theirs;
    };
    const bool same = m.SameTextsAs(*r) || sameDefs();
    if (same) {
      if (m.Active != r->Active) {
        header.Write();
        exec.Add("ALTER INDEX " + m.ObjFullName() + (m.Active ? " ACTIVE" : " INACTIVE"), TStatType::stStatement,
                 m.ObjName(), TDbObject::dboIndex, TDbOperation::odbAlter);
        r->Active = m.Active;
      }
    } else if (r->ObjCreated() || !m.ObjCreated()) {
      // An index already dropped with what it depends on was created again
      // by the creation pass; there is nothing left to do for it.
      header.Write();
      r->DropDependDef();
      m.CreateDependDef();
    }
    if (Descriptions(aSorvane) && m.Description() != r->Description()) exec.AddDescription(&m);
  });
  header.Close();
}

}  // namespace qor
