// The MySQL indexes: CREATE INDEX with its method, DROP INDEX on its table,
// prefix lengths, and names unique within their table only.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void MySQLAppendIdxDef(const TIdxData& aIdx, std::string& s) {
  aIdx.AppendHead(s);
  aIdx.AppendQuotedIdent(s, aIdx.ObjName());
  if (!aIdx.Rare().IndexOptions.Using.empty()) s.append(" USING ").append(aIdx.Rare().IndexOptions.Using);
  s += " ON ";
  aIdx.AppendQuotedIdent(s, aIdx.TblName);
  aIdx.AppendColumns(s);
  if (!aIdx.Rare().Parser.empty()) s.append(" WITH PARSER ").append(aIdx.Rare().Parser.str());
  aIdx.AppendSpaceTail(s);
}

std::string MySQLIdxDropDef(const TIdxData& aIdx) {
  return "DROP INDEX " + aIdx.QuoteIdent(aIdx.ObjName()) + " ON " + aIdx.QuoteIdent(aIdx.TblName.str());
}

// MariaDB refuses to drop an index a foreign key needs (ERROR 1553), and
// its DDL is not transactional: the index is dropped and added in one
// ALTER TABLE, which the server takes whole or not at all.
std::string MySQLIdxRedefineDef(const TIdxData& m) {
  std::string s = "ALTER TABLE ";
  m.AppendQuotedIdent(s, m.TblName);
  s += " DROP INDEX ";
  m.AppendQuotedIdent(s, m.ObjName());
  s += ", ADD ";
  if (m.Unique) s += "UNIQUE ";
  if (m.FullText) s += "FULLTEXT ";
  if (m.Spatial) s += "SPATIAL ";
  s += "INDEX ";
  m.AppendQuotedIdent(s, m.ObjName());
  if (!m.Rare().IndexOptions.Using.empty()) s.append(" USING ").append(m.Rare().IndexOptions.Using);
  s += " ";
  m.AppendColumns(s);
  if (!m.Rare().Parser.empty()) s.append(" WITH PARSER ").append(m.Rare().Parser.str());
  return s;
}

}  // namespace

constinit const TIdxRender kMySQLIdxRender{
    .Type = TDatabaseType::dbMySQL,
    .AppendDef = &MySQLAppendIdxDef,
    .DropDef = &MySQLIdxDropDef,
    .PrefixLengths = true,
    // A key with functional parts keeps its list as written.
    .ElementsAsWritten = true,
    .KeyWithTable = true,
    .RedefineDef = &MySQLIdxRedefineDef,
};

}  // namespace qor
