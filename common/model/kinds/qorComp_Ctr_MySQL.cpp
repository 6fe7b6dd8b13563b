// The MySQL constraint texts: a key's index method before its columns, the
// drops by kind (a unique key is its index, a column's check part of the
// column), and the key of a check in the server's rewrite of its condition.
#include "model/kinds/qorComp_Ctr.h"

#include <cstddef>
#include <string>

#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

using enum TConstraintType;

namespace {

std::string MySQLDropDef(const TCtrData& aCtr, const std::string& aAlterTable) {
  const bool named = !aCtr.ObjName().empty();
  switch (aCtr.ctType()) {
    case ctPKey: {
      // The server keeps an AUTO_INCREMENT column only with a key: the
      // key's column loses its AUTO_INCREMENT in the same statement, and a
      // new AUTO_INCREMENT column can then come with its own key.
      std::string autoInc;
      if (const TTblData* table = aCtr.Objs() ? aCtr.Objs()->Tbl.FindObject(aCtr.TblName()) : nullptr)
        for (int i = 0; i < aCtr.Flds.Count(); ++i)
          if (const TFldData* column = table->Flds.FindObject(aCtr.Flds.Names(i)); column && column->AutoInc) {
            std::string type = column->TypeDef();
            if (const std::size_t at = type.find(" AUTO_INCREMENT"); at != std::string::npos) type.erase(at, 15);
            autoInc += " MODIFY COLUMN " + aCtr.QuoteIdent(column->ObjName()) + " " + type +
                       MySQLCommentClause(column->Description()) + ",";
          }
      return aAlterTable + autoInc + " DROP PRIMARY KEY";
    }
    case ctUnique: {
      // A unique key is its index: named as written, or after its first column.
      const std::string index = named                             ? aCtr.ObjName()
                                : !aCtr.Rare().UsingIndex.empty() ? aCtr.Rare().UsingIndex.str()
                                : !aCtr.Flds.Empty()              ? aCtr.Flds.Names(0)
                                                                  : std::string();
      if (!index.empty()) return aAlterTable + " DROP INDEX " + aCtr.QuoteIdent(index);
      return {};
    }
    case ctFKey:
      if (named) return aAlterTable + " DROP FOREIGN KEY " + aCtr.QuoteIdent(aCtr.ObjName());
      return {};
    default:
      // A check written in its column (MariaDB names it by the column) is
      // part of the column: the column is written again without it.
      if (aCtr.ctType() == ctCheck && !named && aCtr.Objs())
        if (const TTblData* table = aCtr.Objs()->Tbl.FindObject(aCtr.TblName()))
          if (const TFldData* column = table->Flds.FindObject(aCtr.SysName()))
            return aAlterTable + " MODIFY COLUMN " + aCtr.QuoteIdent(column->ObjName()) + " " + column->TypeDef() +
                   MySQLCommentClause(column->Description());
      if (named || !aCtr.SysName().empty())
        return aAlterTable + " DROP CONSTRAINT " + aCtr.QuoteIdent(named ? aCtr.ObjName() : aCtr.SysName());
      return {};
  }
}

std::string MySQLCheckKey(const std::string& aDef) { return MySQLExprKey(aDef); }

}  // namespace

constinit const TCtrRender kMySQLCtrRender{
    .Type = TDatabaseType::dbMySQL,
    // The index method stands before the columns.
    .IndexWordsBeforeColumns = true,
    .DropDef = &MySQLDropDef,
    .CheckKey = &MySQLCheckKey,
    .DropComparesCheckKeys = true,
};

}  // namespace qor
