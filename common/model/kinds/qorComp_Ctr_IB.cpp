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

namespace {

// A check's source without the blanks and line breaks outside its literals
// and quoted names, which the server keeps as they were written; those
// inside are the check's own ('x y' is not 'xy'). A doubled quote inside
// closes and opens again.
std::string IBCheckSourceKey(std::string_view aSource) {
  std::string out;
  out.reserve(aSource.size());
  char quote = 0;
  for (const char c : aSource) {
    if (quote == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) continue;
    if (c == '\'' || c == '"') {
      if (quote == 0)
        quote = c;
      else if (quote == c)
        quote = 0;
    }
    out += c;
  }
  return out;
}

// The longest key the lookup compares, in characters (a UTF8 VARCHAR holds 8191).
constexpr std::size_t kCheckKeyLimit = 8000;

// The block that reduces the server's source of each check of the table as
// the key is reduced, character by character, compares it with the key, and
// drops the check only when exactly one matches: a lookup that finds several
// drops none of them. A check has a trigger (and a source) per event: its
// rows come together, in the order of the names, and count once.
std::string IBDropCheckByKey(const std::string& aAlterTable, const std::string& aTable, const std::string& aKey) {
  const std::size_t length = std::max<std::size_t>(Utf8Length(aKey), 1);
  return "EXECUTE BLOCK AS\r\n"
         "DECLARE VARIABLE C TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
         "DECLARE VARIABLE F TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
         "DECLARE VARIABLE S BLOB SUB_TYPE TEXT;\r\n"
         "DECLARE VARIABLE K VARCHAR(" + std::to_string(length) + ") CHARACTER SET UTF8 = " + QuotedStr(aKey) +
         ";\r\n"
         "DECLARE VARIABLE CH VARCHAR(1) CHARACTER SET UTF8;\r\n"
         "DECLARE VARIABLE Q VARCHAR(1) CHARACTER SET UTF8;\r\n"
         "DECLARE VARIABLE I INTEGER;\r\n"
         "DECLARE VARIABLE L INTEGER;\r\n"
         "DECLARE VARIABLE P INTEGER;\r\n"
         "DECLARE VARIABLE OK INTEGER;\r\n"
         "DECLARE VARIABLE N INTEGER = 0;\r\n"
         "BEGIN\r\n"
         "  FOR SELECT RC.RDB$CONSTRAINT_NAME, TR.RDB$TRIGGER_SOURCE FROM RDB$RELATION_CONSTRAINTS RC\r\n"
         "    JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME\r\n"
         "    JOIN RDB$TRIGGERS TR ON TR.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\r\n"
         "    WHERE RC.RDB$RELATION_NAME = " + QuotedStr(aTable) + " AND RC.RDB$CONSTRAINT_TYPE = 'CHECK'\r\n"
         "    ORDER BY 1\r\n"
         "    INTO :F, :S DO\r\n"
         "  BEGIN\r\n"
         "    I = 1; P = 1; Q = ''; OK = 1; L = CHAR_LENGTH(S);\r\n"
         "    WHILE (OK = 1 AND I <= L) DO\r\n"
         "    BEGIN\r\n"
         "      CH = SUBSTRING(S FROM I FOR 1);\r\n"
         "      IF (NOT (Q = '' AND CH IN (' ', ASCII_CHAR(9), ASCII_CHAR(10), ASCII_CHAR(13)))) THEN\r\n"
         "      BEGIN\r\n"
         "        IF (P > CHAR_LENGTH(K)) THEN OK = 0;\r\n"
         "        ELSE IF (CH <> SUBSTRING(K FROM P FOR 1)) THEN OK = 0;\r\n"
         "        IF (CH = '''' OR CH = '\"') THEN\r\n"
         "          IF (Q = '') THEN Q = CH; ELSE IF (Q = CH) THEN Q = '';\r\n"
         "        P = P + 1;\r\n"
         "      END\r\n"
         "      I = I + 1;\r\n"
         "    END\r\n"
         "    IF (OK = 1 AND P = CHAR_LENGTH(K) + 1 AND C IS DISTINCT FROM F) THEN\r\n"
         "    BEGIN\r\n"
         "      N = N + 1;\r\n"
         "      C = F;\r\n"
         "    END\r\n"
         "  END\r\n"
         "  IF (N = 1) THEN\r\n"
         "    EXECUTE STATEMENT " + QuotedStr(aAlterTable + " DROP CONSTRAINT \"") +
         " || TRIM(C) || '\"'\r\n    WITH AUTONOMOUS TRANSACTION;\r\n"
         "END";
}

}  // namespace

bool TCtrData::SameTextCheckBeside(const std::string& aKey) const {
  // The unnamed checks of the table stand together in the model's sorted
  // list: their keys are their texts, which begin with the table's ALTER
  // TABLE ... ADD CHECK.
  if (!Objs()) return false;
  const auto& list = Objs()->Ctr;
  const std::string own = ObjKeyDef();
  const std::size_t at = own.find(" ADD CHECK", 12);
  if (!list.Sorted() || at == std::string::npos) return false;
  const std::string prefix = own.substr(0, at + 10);
  int i = 0;
  list.Find(prefix, i);
  for (; i < list.Count() && list.Names(i).starts_with(prefix); ++i) {
    const auto* other = ObjAs<const TCtrData>(list[i]);
    if (!other || other == this || !other->ObjName().empty() || !other->SysName().empty() ||
        other->fCtType != ctCheck || other->fTblName != fTblName)
      continue;
    if (IBCheckSourceKey("CHECK" + other->Body()) == aKey) return true;
  }
  return false;
}

std::string TCtrData::IBDropUnnamedDef(const std::string& aAlterTable) const {
  if (fCtType == ctCheck) {
    // Its source as the server keeps it, blanks and line breaks outside its
    // literals aside; a text too long for the lookup's variable is dropped
    // by no guess.
    const std::string key = IBCheckSourceKey("CHECK" + Body());
    if (Utf8Length(key) > kCheckKeyLimit) return {};
    if (SameTextCheckBeside(key))
      return BlockComment("drop constraint: " + Def() + " (the table has another unnamed check of this text: neither is "
                          "dropped)") + "\r\n";
    return IBDropCheckByKey(aAlterTable, fTblName, key);
  }
  std::string find = "  SELECT FIRST 1 RC.RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS RC\r\n  WHERE RC.RDB$RELATION_NAME = " +
                     QuotedStr(fTblName) + " AND RC.RDB$CONSTRAINT_TYPE = " +
                     QuotedStr(fCtType == ctUnique ? "UNIQUE" : "FOREIGN KEY");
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
  return IBDropByFoundName(aAlterTable, find);
}

std::string TCtrData::IBDropByFoundName(const std::string& aAlterTable, const std::string& aFind) {
  return "EXECUTE BLOCK AS\r\nDECLARE VARIABLE C TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
         "BEGIN\r\n" +
         aFind + "\r\n  INTO :C;\r\n  IF (C IS NOT NULL) THEN\r\n    EXECUTE STATEMENT " +
         QuotedStr(aAlterTable + " DROP CONSTRAINT \"") + " || TRIM(C) || '\"'\r\n    WITH AUTONOMOUS TRANSACTION;\r\nEND";
}

}  // namespace qor
