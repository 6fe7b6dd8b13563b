// The indexes of the Transact-SQL family: MS SQL Server's CREATE INDEX with
// its kinds, filter and filegroup, its full-text indexes, and the DROP INDEX
// forms of MS SQL Server and Sybase ASE.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// A full-text index has no name of its own (one per table): it is made on
// its table's key index and, where given, its catalog. (Without the rare
// part the key index and catalog are empty.)
void MSSQLAppendFullTextIdxDef(const TIdxData& aIdx, std::string& s) {
  s += "CREATE FULLTEXT INDEX ON ";
  aIdx.AppendSchemaDot(s);
  aIdx.AppendQuotedIdent(s, aIdx.TblName);
  aIdx.AppendColumns(s);
  const TIdxData::TRarePart& rare = aIdx.Rare();
  if (!rare.KeyIndex.empty()) {
    s += "\r\nKEY INDEX ";
    aIdx.AppendQuotedIdent(s, rare.KeyIndex.str());
  }
  if (rare.CatalogName.empty() && rare.CatalogFileGroup.empty()) return;
  s += "\r\nON ";
  if (rare.CatalogFileGroup.empty()) {
    aIdx.AppendQuotedIdent(s, rare.CatalogName.str());
    return;
  }
  s += "(";
  if (!rare.CatalogName.empty()) {
    aIdx.AppendQuotedIdent(s, rare.CatalogName.str());
    s += ", ";
  }
  s += "FILEGROUP ";
  aIdx.AppendQuotedIdent(s, rare.CatalogFileGroup.str());
  s += ")";
}

void MSSQLAppendIdxDef(const TIdxData& aIdx, std::string& s) {
  if (aIdx.FullText) {
    MSSQLAppendFullTextIdxDef(aIdx, s);
    return;
  }
  std::string kind;
  if (aIdx.Clustered) kind += "CLUSTERED ";
  if (aIdx.Primary) kind += "PRIMARY ";
  if (aIdx.Xml) kind += "XML ";
  aIdx.AppendHead(s, kind);
  aIdx.AppendQuotedIdent(s, aIdx.ObjName());
  s += " ON ";
  aIdx.AppendSchemaDot(s);
  aIdx.AppendQuotedIdent(s, aIdx.TblName);
  aIdx.AppendColumns(s);
  if (!aIdx.Rare().WhereCond.empty()) s.append("\r\nWHERE ").append(aIdx.Rare().WhereCond.str());
  if (!aIdx.Rare().UsingIndex.empty()) s.append("\r\n   ").append(aIdx.Rare().UsingIndex.str());
  if (!aIdx.FileGroup.empty()) {
    s += "\r\nON ";
    aIdx.AppendQuotedIdent(s, aIdx.FileGroup);
  }
  aIdx.AppendSpaceTail(s);
}

std::string MSSQLIdxDropDef(const TIdxData& aIdx) {
  auto q = [&aIdx](const std::string& aName) { return aIdx.QuoteIdent(aName); };
  const std::string schema = aIdx.Schema().empty() ? std::string() : q(aIdx.Schema()) + ".";
  if (aIdx.FullText) return "DROP FULLTEXT INDEX ON " + schema + q(aIdx.TblName);
  return "DROP INDEX " + schema + q(aIdx.TblName) + "." + q(aIdx.ObjName());
}

// The shared form with CLUSTERED, which a change between clustered and
// nonclustered makes anew.
void ASEAppendIdxDef(const TIdxData& aIdx, std::string& s) {
  aIdx.AppendHead(s, aIdx.Clustered ? "CLUSTERED " : "");
  aIdx.AppendQuotedIdent(s, aIdx.ObjName());
  s += " ON ";
  aIdx.AppendQuotedIdent(s, TableNameInTarget(aIdx.Objs(), aIdx.TblName.str()));
  aIdx.AppendColumns(s);
  aIdx.AppendSpaceTail(s);
}

std::string ASEIdxDropDef(const TIdxData& aIdx) {
  return "DROP INDEX " + aIdx.QuoteIdent(aIdx.TblName.str()) + "." + aIdx.QuoteIdent(aIdx.ObjName());
}

}  // namespace

constinit const TIdxRender kMSSQLIdxRender{
    .Type = TDatabaseType::dbMSSQL,
    .AppendDef = &MSSQLAppendIdxDef,
    .DropDef = &MSSQLIdxDropDef,
};

constinit const TIdxRender kASEIdxRender{
    .Type = TDatabaseType::dbSybaseASE,
    .AppendDef = &ASEAppendIdxDef,
    .DropDef = &ASEIdxDropDef,
};

}  // namespace qor
