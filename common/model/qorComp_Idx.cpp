// Indexes of every dialect, with the MS SQL Server, Oracle, MySQL and DB2
// options that the producers read.
#include "qorComp_Idx.h"

#include <functional>

#include "qorCompObj.h"
#include "qorSorvane.h"

namespace qor {

using enum TDatabaseType;

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboIndex); }

TIdxData::~TIdxData() = default;

void TIdxData::ClearFlds() {
  Flds.Clear();
  IncludeCols.Clear();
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
    if (entry.Obj->IndexSortType == 2) s += " DESC";
  }
  return s;
}

std::string TIdxData::Def() const {
  const TDatabaseType db = DatabaseType();
  auto q = [this](const std::string& aName) { return QuoteIdent(aName); };
  auto schemaDot = [&]() { return Schema().empty() ? std::string() : q(Schema()) + "."; };

  std::string s = "CREATE ";
  if (Unique) s += "UNIQUE ";
  if (Bitmap) s += "BITMAP ";
  if (db == dbMSSQL) {
    if (Clustered) s += "CLUSTERED ";
    if (Primary) s += "PRIMARY ";
    if (Xml) s += "XML ";
  }
  if (FullText) s += "FULLTEXT ";
  if (Spatial) s += "SPATIAL ";
  if (Desc) s += "DESC ";

  switch (db) {
    case dbMSSQL: s += "INDEX " + q(ObjName()) + " ON " + schemaDot() + q(TblName); break;
    case dbPostgreSQL:
      s += "INDEX " + q(ObjName()) + " ON " + schemaDot() + q(TblName);
      if (!IndexType.empty()) s += " USING " + IndexType;
      break;
    case dbSybaseASA: s += "INDEX " + q(ObjName()) + " ON " + q(OwnUser) + "." + q(TblName); break;
    case dbOracle:
      s += "INDEX " + schemaDot() + q(ObjName()) + " ON " + schemaDot() + q(TblName);
      break;
    case dbMySQL:
      s += "INDEX " + q(ObjName());
      if (!IndexOptions.Using.empty()) s += " USING " + IndexOptions.Using;
      s += " ON " + q(TblName);
      break;
    default: s += "INDEX " + q(ObjName()) + " ON " + q(TblName); break;
  }

  if (Body().empty())
    s.append("(").append(FieldsSeq()).append(")");
  else if (db == dbOracle || db == dbPostgreSQL)
    // The element list as written: expressions, operator classes, NULLS.
    s += Body();
  else
    s += " COMPUTED BY" + Body();

  if (!IncludeCols.Empty()) {
    std::string cols;
    for (const auto& entry : IncludeCols) {
      if (!cols.empty()) cols += ", ";
      cols += q(entry.Name);
    }
    s += "\r\n  INCLUDE (" + cols + ")";
  }
  if (db == dbPostgreSQL && !WhereCond.empty()) s += " WHERE " + WhereCond;
  if (db == dbMSSQL) {
    if (!WhereCond.empty()) s += "\r\nWHERE " + WhereCond;
    if (!UsingIndex.empty()) s += "\r\n   " + UsingIndex;
    if (!FileGroup.empty()) s += "\r\nON " + q(FileGroup);
  }
  if (db == dbOracle) {
    if (!IndexType.empty()) s += "\r\n   INDEXTYPE IS " + IndexType;
    if (!Parameters.empty()) s += "\r\n   PARAMETERS " + Parameters;
    if (Compress) s += "\r\nCOMPRESS";
    if (NoCompress) s += "\r\nNOCOMPRESS";
    if (NoLogging) s += "\r\nNOLOGGING";
    if (!TableSpace.empty()) s += "\r\nTABLESPACE " + TableSpace;
  }
  if (const std::string space = fTblSpace.Def(); !space.empty()) s += "\r\n" + space;
  if (db == dbDB2 && AllowReverseScans) s += "\r\n  ALLOW REVERSE SCANS";
  return s;
}

std::string TIdxData::DropDef() const {
  auto q = [this](const std::string& aName) { return QuoteIdent(aName); };
  switch (DatabaseType()) {
    case dbMSSQL:
      return "DROP INDEX " + (Schema().empty() ? std::string() : q(Schema()) + ".") + q(TblName) + "." + q(ObjName());
    case dbSybaseASE: return "DROP INDEX " + q(TblName) + "." + q(ObjName());
    case dbSybaseASA: return "DROP INDEX " + q(OwnUser) + "." + q(TblName) + "." + q(ObjName());
    case dbMySQL: return "DROP INDEX " + q(ObjName()) + " ON " + q(TblName);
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

void ForEachIndex(TCustomObjs& aModel, const std::function<void(TIdxData&)>& aDo) {
  for (int i = 0; i < aModel.Idx.Count(); ++i)
    if (auto* idx = dynamic_cast<TIdxData*>(aModel.Idx[i]); idx && !idx->CompExclude) aDo(*idx);
}

bool Descriptions(TSorvane& aSorvane) { return aSorvane.CompareObjects().Contains(TCmpObjType::coDescription); }

}  // namespace

void DropIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  bool any = false;
  ForEachIndex(*aSorvane.TObjs(), [&](TIdxData& r) {
    if (r.RefObj() || !r.ObjCreated()) return;
    if (!any) exec.AddComment("/* Drop Index... */");
    any = true;
    r.DropDependDef();
  });
  if (any) exec.AddComment("\r\n");
}

void CreateIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  bool any = false;
  ForEachIndex(*aSorvane.MObjs(), [&](TIdxData& m) {
    // An index written inline by a MySQL CREATE TABLE is created already.
    if (m.ObjCreated()) return;
    if (!any) exec.AddComment("/* Create index... */");
    any = true;
    m.CreateDependDef();
    if (!m.Active)
      exec.Add("ALTER INDEX " + m.QuoteIdent(m.ObjName()) + " INACTIVE", TStatType::stStatement, m.ObjName(),
               TDbObject::dboIndex, TDbOperation::odbAlter);
    if (Descriptions(aSorvane) && !m.Description().empty()) exec.AddDescription(&m);
  });
  if (any) exec.AddComment("\r\n");
}

void AlterIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  bool any = false;
  auto header = [&] {
    if (!any) exec.AddComment("/* Alter index (Drop, Create)... */");
    any = true;
  };
  ForEachIndex(*aSorvane.MObjs(), [&](TIdxData& m) {
    auto* r = dynamic_cast<TIdxData*>(m.RefObj());
    if (!r) return;
    const std::string mine = m.Def();
    const std::string theirs = r->Def();
    // SQL Server gives names and keywords back in its own letter case.
    const bool same = r->DatabaseType() == dbMSSQL ? SameText(mine, theirs) : mine == theirs;
    if (same) {
      if (m.Active != r->Active) {
        header();
        exec.Add("ALTER INDEX " + m.ObjFullName() + (m.Active ? " ACTIVE" : " INACTIVE"), TStatType::stStatement,
                 m.ObjName(), TDbObject::dboIndex, TDbOperation::odbAlter);
        r->Active = m.Active;
      }
    } else if (r->ObjCreated() || !m.ObjCreated()) {
      // An index already dropped with what it depends on was created again
      // by the creation pass; there is nothing left to do for it.
      header();
      r->DropDependDef();
      m.CreateDependDef();
    }
    if (Descriptions(aSorvane) && m.Description() != r->Description()) exec.AddDescription(&m);
  });
  if (any) exec.AddComment("\r\n");
}

}  // namespace qor
