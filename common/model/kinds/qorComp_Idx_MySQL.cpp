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

}  // namespace

constinit const TIdxRender kMySQLIdxRender{
    .Type = TDatabaseType::dbMySQL,
    .AppendDef = &MySQLAppendIdxDef,
    .DropDef = &MySQLIdxDropDef,
    .PrefixLengths = true,
    // A key with functional parts keeps its list as written.
    .ElementsAsWritten = true,
    .KeyWithTable = true,
};

}  // namespace qor
