// The Sybase ASA indexes: the table named after its owner in CREATE and
// DROP INDEX.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void ASAAppendIdxDef(const TIdxData& aIdx, std::string& s) {
  aIdx.AppendHead(s);
  aIdx.AppendQuotedIdent(s, aIdx.ObjName());
  s += " ON ";
  aIdx.AppendQuotedIdent(s, aIdx.OwnUser());
  s += ".";
  aIdx.AppendQuotedIdent(s, aIdx.TblName);
  aIdx.AppendColumns(s);
  aIdx.AppendSpaceTail(s);
}

std::string ASAIdxDropDef(const TIdxData& aIdx) {
  return "DROP INDEX " + aIdx.QuoteIdent(aIdx.OwnUser()) + "." + aIdx.QuoteIdent(aIdx.TblName.str()) + "." +
         aIdx.QuoteIdent(aIdx.ObjName());
}

}  // namespace

constinit const TIdxRender kASAIdxRender{
    .Type = TDatabaseType::dbSybaseASA,
    .AppendDef = &ASAAppendIdxDef,
    .DropDef = &ASAIdxDropDef,
};

}  // namespace qor
