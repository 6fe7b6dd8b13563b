// The Sybase ASA CREATE TABLE: a temporary table deletes its rows on commit
// unless told otherwise, and says nothing of it. (Its column types are
// those of the Transact-SQL family, qorComp_Tbl_MSSQL.cpp.)
#include "model/kinds/qorComp_Render.h"

namespace qor {

constinit const TTblRender kASATblRender{
    .Type = TDatabaseType::dbSybaseASA,
    .TypeDef = &TFldData::ASATypeDef,
    .NoOnCommitDelete = true,
};

}  // namespace qor
