// The IBM DB2 indexes: made in the table's schema, as db2look writes them,
// with ALLOW REVERSE SCANS and EXCLUDE NULL KEYS; DROP INDEX by schema.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void DB2AppendIdxDef(const TIdxData& aIdx, std::string& s) {
  aIdx.AppendSchemaQualified(s);
  aIdx.AppendSpaceTail(s);
  if (aIdx.AllowReverseScans) s += "\r\n  ALLOW REVERSE SCANS";
  // Last, where the server's grammar places it; INCLUDE NULL KEYS is the
  // default and writes nothing.
  if (aIdx.ExcludeNullKeys) s += "\r\n  EXCLUDE NULL KEYS";
}

}  // namespace

constinit const TIdxRender kDB2IdxRender{
    .Type = TDatabaseType::dbDB2,
    .AppendDef = &DB2AppendIdxDef,
    .DropDef = &IdxDropInSchema,
};

}  // namespace qor
