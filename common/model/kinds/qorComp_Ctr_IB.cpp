// The InterBase/Firebird constraint texts: the USING INDEX clause, the
// referential actions by on-disk structure, and the drops of keys and
// constraints the server named itself.
#include "model/kinds/qorComp_Ctr.h"

#include <algorithm>
#include <string>

#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

using enum TConstraintType;

namespace {

void IBIndexClause(const TCtrData& aCtr, std::string& s) {
  s += aCtr.UsingDescIndex ? "\r\nUSING DESC INDEX " : "\r\nUSING INDEX ";
  aCtr.AppendQuotedIdent(s, aCtr.Rare().UsingIndex);
}

// Servers of on-disk structure 8 and older know no referential actions.
bool IBWritesActions(const TCtrData& aCtr) {
  const int ods = aCtr.Objs() ? aCtr.Objs()->ODSMajorVersionOfTarget() : 0;
  return ods == 0 || ods > 8;
}

std::string IBDropUnnamed(const TCtrData& aCtr, const std::string& aAlterTable) {
  const TConstraintType kind = aCtr.ctType();
  const auto version = aCtr.IBserverOptions().SQLServerVersion;
  if (kind == ctPKey && version < TIBSQLServerVersionType::st_Firebird_30)
    return "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = " + QuotedStr(aCtr.TblName()) +
           "\r\nand Rdb$Constraint_Type = " + QuotedStr("PRIMARY KEY");
  // Firebird 3 and later refuse the system-table update: the server's own
  // name of the table's one primary key is looked up and dropped there, in a
  // transaction of its own, so that the key added next (by the transaction
  // of the DDL) finds the old one gone.
  if (kind == ctPKey)
    return TCtrData::IBDropByFoundName(
        aAlterTable, "  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS\r\n  WHERE RDB$RELATION_NAME = " +
                         QuotedStr(aCtr.TblName()) + " AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
  // A foreign key, unique key or check that isql -x wrote without its name
  // (the server named it INTEG_nn): the server's name is looked up by what
  // the constraint is, and the constraint dropped by it.
  if ((kind == ctUnique || kind == ctFKey || kind == ctCheck) && version >= TIBSQLServerVersionType::st_Firebird_25)
    return aCtr.IBDropUnnamedDef(aAlterTable);
  return {};
}

}  // namespace

constinit const TCtrRender kIBCtrRender{
    .Type = TDatabaseType::dbInterBase,
    .KeyNamesBare = true,
    .IndexClause = &IBIndexClause,
    .WritesActions = &IBWritesActions,
    .DropUnnamedDef = &IBDropUnnamed,
    .ReconnectBeforeKeyDrop = true,
};

std::string TCtrData::IBDropUnnamedDef(const std::string& aAlterTable) const {
  std::string find = "  SELECT FIRST 1 RC.RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS RC\r\n  WHERE RC.RDB$RELATION_NAME = " +
                     QuotedStr(fTblName) + " AND RC.RDB$CONSTRAINT_TYPE = " +
                     QuotedStr(fCtType == ctUnique ? "UNIQUE" : fCtType == ctFKey ? "FOREIGN KEY" : "CHECK");
  if (fCtType == ctCheck) {
    // Its source as the server keeps it, blanks and line breaks aside.
    std::string source = "CHECK" + Body();
    std::erase_if(source, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    find += "\r\n  AND EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS CC JOIN RDB$TRIGGERS TR"
            " ON TR.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\r\n    WHERE CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME"
            " AND REPLACE(REPLACE(REPLACE(REPLACE(TR.RDB$TRIGGER_SOURCE, ' ', ''), ASCII_CHAR(9), ''),"
            " ASCII_CHAR(10), ''), ASCII_CHAR(13), '') = " +
            QuotedStr(source) + ")";
  } else {
    // Its key's columns, each in its place, and no others.
    find += "\r\n  AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME) = " +
            std::to_string(Flds.Count());
    for (int i = 0; i < Flds.Count(); ++i)
      find += "\r\n  AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME"
              " AND S.RDB$FIELD_NAME = " +
              QuotedStr(Flds.Names(i)) + " AND S.RDB$FIELD_POSITION = " + std::to_string(i) + ")";
    if (fCtType == ctFKey)
      find += "\r\n  AND EXISTS (SELECT 1 FROM RDB$REF_CONSTRAINTS F JOIN RDB$RELATION_CONSTRAINTS U"
              " ON U.RDB$CONSTRAINT_NAME = F.RDB$CONST_NAME_UQ\r\n    WHERE F.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME"
              " AND U.RDB$RELATION_NAME = " +
              QuotedStr(fRefTblName) + ")";
  }
  return IBDropByFoundName(aAlterTable, find);
}

std::string TCtrData::IBDropByFoundName(const std::string& aAlterTable, const std::string& aFind) {
  return "EXECUTE BLOCK AS\r\nDECLARE VARIABLE C TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
         "BEGIN\r\n" +
         aFind + "\r\n  INTO :C;\r\n  IF (C IS NOT NULL) THEN\r\n    EXECUTE STATEMENT " +
         QuotedStr(aAlterTable + " DROP CONSTRAINT \"") + " || TRIM(C) || '\"'\r\n    WITH AUTONOMOUS TRANSACTION;\r\nEND";
}

}  // namespace qor
