// The Oracle CREATE INDEX: schema-qualified, with its index type,
// parameters, compression, logging and table space.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// Each optional clause is written only when its member is set, so a plain index is just the
// schema-qualified statement and the space tail. The index type comes before its parameters, and
// both come before compression, logging and table space. The texts from the rare part are appended
// unquoted.
void OracleAppendIdxDef(const TIdxData& aIdx, std::string& s) {
  const TIdxData::TRarePart& rare = aIdx.Rare();
  aIdx.AppendSchemaQualified(s);
  if (!rare.IndexType.empty()) s.append("\r\n   INDEXTYPE IS ").append(rare.IndexType.str());
  if (!rare.Parameters.empty()) s.append("\r\n   PARAMETERS ").append(rare.Parameters.str());
  if (aIdx.Compress) s += "\r\nCOMPRESS";
  if (aIdx.NoCompress) s += "\r\nNOCOMPRESS";
  if (aIdx.NoLogging) s += "\r\nNOLOGGING";
  if (!rare.TableSpace.empty()) s.append("\r\nTABLESPACE ").append(rare.TableSpace.str());
  aIdx.AppendSpaceTail(s);
}

}  // namespace

// No DropDef is set here, so the record supplies no drop text of its own.
constinit const TIdxRender kOracleIdxRender{
    .Type = TDatabaseType::dbOracle,
    .AppendDef = &OracleAppendIdxDef,
    .ElementsAsWritten = true,
};

}  // namespace qor
