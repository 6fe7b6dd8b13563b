// Table constraints of every dialect: primary, unique and foreign keys,
// checks, column defaults, not-null constraints and column references.
#include "model/kinds/qorComp_Ctr.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <typeinfo>
#include <utility>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorComparePasses.h"
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorPGForms.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

using enum TConstraintType;
using enum TDatabaseType;

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocCtr) {
  SetctType(TConstraintType::ctFKey);
  SetObjType(TDbObject::dboConstraint);
}

TCtrData::~TCtrData() = default;

void TCtrData::SetctType(TConstraintType aValue) {
  fCtType = aValue;
  switch (aValue) {
    case TConstraintType::ctPKey: SetObjType(TDbObject::dboPKey); break;
    case TConstraintType::ctUnique: SetObjType(TDbObject::dboUnique); break;
    case TConstraintType::ctFKey: SetObjType(TDbObject::dboFKey); break;
    case TConstraintType::ctCheck: SetObjType(TDbObject::dboCheck); break;
    case TConstraintType::ctDefault: SetObjType(TDbObject::dboDefault); break;
    case TConstraintType::ctReferences: SetObjType(TDbObject::dboReferences); break;
    case TConstraintType::ctKey:
    case TConstraintType::ctNotNull: break;
  }
}

std::string TCtrData::TableNameCase(const std::string& aValue) const {
  if (DatabaseType() == TDatabaseType::dbMSSQL && Objs() &&
      !Objs()->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers)
    return AnsiUpperCase(aValue);
  return aValue;
}

// The columns of a filed table hold its name already: a constraint on it, or
// a foreign key that refers to it, shares their text. (Foreign keys come at
// a script's end, long after the text of their tables was assigned last.)
void TCtrData::AssignTableName(TSharedText& aText, const std::string& aValue) const {
  std::string name = TableNameCase(aValue);
  if (Objs() && aText != name)
    if (const TTblData* table = Objs()->Tbl.FindObject(name); table && table->Flds.Count() > 0)
      if (const TSharedText& owner = table->Flds[0]->OwnName; owner == name) {
        aText = owner;
        return;
      }
  aText = name;
}

void TCtrData::SetTblName(const std::string& aValue) { AssignTableName(fTblName, aValue); }
void TCtrData::SetRefTblName(const std::string& aValue) { AssignTableName(fRefTblName, aValue); }
void TCtrData::SetRefSchema(const std::string& aValue) { fRefSchema = TableNameCase(aValue); }

// ---- SQL texts ----------------------------------------------------------------------

void TCtrData::AppendQuotedIdent(std::string& aOut, std::string_view Ident) const {
  if (fDialect1Key && DatabaseType() == dbInterBase) {
    aOut += Ident;
    return;
  }
  TDbObj::AppendQuotedIdent(aOut, Ident);
}

// The texts are appended to one string: the parsers log the text of every
// constraint they read, and the comparer writes it again for each new one.

namespace {

// The quoted column names joined by ", "; a name that quotes to nothing
// adds no separator.
void AppendColumnSeq(std::string& aOut, const TCtrData& aCtr, const TOwnedNamedList<TFldData>& aFlds) {
  const std::size_t start = aOut.size();
  for (const auto& entry : aFlds) {
    if (aOut.size() != start) aOut += ", ";
    aCtr.AppendQuotedIdent(aOut, entry.Name);
  }
}

// aOpen, the quoted column names and aClose; nothing when the names give
// no text.
void AppendColumnList(std::string& aOut, const TCtrData& aCtr, const TOwnedNamedList<TFldData>& aFlds,
                      std::string_view aOpen, std::string_view aClose) {
  const std::size_t mark = aOut.size();
  aOut += aOpen;
  AppendColumnSeq(aOut, aCtr, aFlds);
  if (aOut.size() == mark + aOpen.size())
    aOut.resize(mark);
  else
    aOut += aClose;
}

const char* ActionText(TUDAction aAction) {
  switch (aAction) {
    case TUDAction::udaRestrict: return "RESTRICT";
    case TUDAction::udaCascade: return "CASCADE";
    case TUDAction::udaDefault: return "SET DEFAULT";
    case TUDAction::udaNull: return "SET NULL";
    case TUDAction::udaNoAction: break;
  }
  return "";
}

}  // namespace

std::string TCtrData::FieldsSeq() const {
  std::string s;
  AppendColumnSeq(s, *this, Flds);
  return s;
}

std::string TCtrData::RefFldsSeq() const {
  std::string s;
  AppendColumnSeq(s, *this, RefFlds);
  return s;
}

void TCtrData::AppendIndexClause(std::string& s) const {
  if (Rare().UsingIndex.empty()) return;
  switch (DatabaseType()) {
    case dbInterBase:
      s += UsingDescIndex ? "\r\nUSING DESC INDEX " : "\r\nUSING INDEX ";
      AppendQuotedIdent(s, Rare().UsingIndex);
      return;
    // MySQL's method and PostgreSQL's NULLS NOT DISTINCT stand before the columns.
    case dbMySQL: case dbPostgreSQL: return;
    default: s.append(" ").append(Rare().UsingIndex.str());
  }
}

void TCtrData::AppendReferencedTable(std::string& s) const {
  switch (DatabaseType()) {
    case dbSybaseASA:
      AppendQuotedIdent(s, RefUser());
      s += ".";
      break;
    case dbMSSQL:
      if (!fRefSchema.empty()) {
        AppendQuotedIdent(s, fRefSchema);
        s += ".";
      }
      break;
    case dbPostgreSQL:
    case dbOracle:
    case dbDB2: {
      // The referenced table lives in its own schema when one was read; the
      // constraint's schema is only the likely place.
      const std::string& schema = fRefSchema.empty() ? Schema() : fRefSchema.str();
      if (!schema.empty()) {
        AppendQuotedIdent(s, schema);
        s += ".";
      }
      break;
    }
    default: break;
  }
  AppendQuotedIdent(s, fRefTblName);
}

std::string TCtrData::ConstraintDef(bool ForField) const {
  std::string s;
  AppendConstraintDef(s, ForField);
  return s;
}

void TCtrData::AppendConstraintDef(std::string& s, bool ForField) const {
  const TDatabaseType db = DatabaseType();
  if (!ObjName().empty()) {
    s += "CONSTRAINT ";
    AppendQuotedIdent(s, ObjName());
    s += " ";
  }
  switch (fCtType) {
    case ctFKey: {
      s += "FOREIGN KEY ";
      if (db == dbSybaseASA && !Rare().FkRoleName.empty()) {
        AppendQuotedIdent(s, Rare().FkRoleName);
        s += " ";
      }
      s += "(";
      AppendColumnSeq(s, *this, Flds);
      s += ") REFERENCES ";
      AppendReferencedTable(s);
      AppendColumnList(s, *this, RefFlds, " (", ")");
      if (db == dbPostgreSQL) {
        if (Match == TMatchAction::maFull) s += " MATCH FULL";
        if (Match == TMatchAction::maPartial) s += " MATCH PARTIAL";
      }
      // Servers of on-disk structure 8 and older know no referential actions.
      const int ods = Objs() ? Objs()->ODSMajorVersionOfTarget() : 0;
      if (db != dbInterBase || ods == 0 || ods > 8) {
        if (OnUpdate != TUDAction::udaNoAction) s.append(" ON UPDATE ").append(ActionText(OnUpdate));
        if (OnDelete != TUDAction::udaNoAction) s.append(" ON DELETE ").append(ActionText(OnDelete));
      }
      if (NotForReplication) s += " NOT FOR REPLICATION";
      AppendIndexClause(s);
      if (CheckOnCommit) s += " CHECK ON COMMIT";
      break;
    }
    case ctCheck:
      if (Exclusion) {
        s.append("EXCLUDE ").append(Body());
        break;
      }
      s += "CHECK";
      if (NotForReplication) s += " NOT FOR REPLICATION";
      s += Body();
      if (NoInherit && db == dbPostgreSQL) s += " NO INHERIT";
      break;
    case ctPKey:
      s += "PRIMARY KEY ";
      if (db == dbSybaseASA && Clustered) s += "CLUSTERED ";
      if (db == dbMSSQL && !Clustered) s += "NONCLUSTERED ";
      s += "(";
      AppendColumnSeq(s, *this, Flds);
      s += ")";
      AppendIndexClause(s);
      break;
    case ctUnique:
      s += "UNIQUE ";
      if (db == dbMSSQL && Clustered) s += "CLUSTERED ";
      // The words before the columns: MySQL's index method, PostgreSQL's
      // NULLS NOT DISTINCT.
      if ((db == dbMySQL || db == dbPostgreSQL) && !Rare().UsingIndex.empty())
        s.append(Rare().UsingIndex.str()).append(" ");
      s += "(";
      AppendColumnSeq(s, *this, Flds);
      s += ")";
      AppendIndexClause(s);
      break;
    case ctReferences:
      s += "REFERENCES ";
      AppendQuotedIdent(s, fRefTblName);
      AppendColumnList(s, *this, RefFlds, "(", ")");
      break;
    default: break;
  }
  if (DeferrableInitiallyDeferred) s += "\r\nDEFERRABLE INITIALLY DEFERRED";
  if (DialectTraits(db).TransactSQL && fCtType == ctDefault) {
    s.append("DEFAULT ").append(Body());
    // Inside its only column's definition the column goes without saying.
    if (!Flds.Empty() && !(ForField && Flds.Count() == 1)) {
      s += " FOR ";
      AppendColumnSeq(s, *this, Flds);
    }
  }
  if (db == dbPostgreSQL) {
    if (Deferrable) s += " DEFERRABLE";
    if (InitiallyDeferred) s += " INITIALLY DEFERRED";
  }
  // A constraint without the rare part has the default storage, which
  // writes nothing.
  if (fRare.Made())
    if (const std::string space = Rare().TblSpace.Def(); !space.empty()) s.append("\r\n").append(space);
}

std::string TCtrData::TableRef() const {
  std::string s;
  AppendTableRef(s);
  return s;
}

void TCtrData::AppendTableRef(std::string& s) const {
  switch (DatabaseType()) {
    case dbSybaseASA:
      AppendQuotedIdent(s, OwnUser());
      s += ".";
      break;
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
    case dbDB2:
      if (!Schema().empty()) {
        AppendQuotedIdent(s, Schema());
        s += ".";
      }
      break;
    default: break;
  }
  AppendQuotedIdent(s, TableNameInTarget(Objs(), fTblName.str()));
}

std::string TCtrData::Def() const {
  std::string s;
  s.reserve(128);
  s += "ALTER TABLE ";
  AppendTableRef(s);
  if (DatabaseType() == dbOracle && fCtType == ctNotNull) {
    if (!Flds.Empty()) {
      s += " MODIFY (";
      AppendQuotedIdent(s, Flds.Names(0));
      if (!ObjName().empty()) {
        s += " CONSTRAINT ";
        AppendQuotedIdent(s, ObjName());
      }
      s += " NOT NULL)";
    }
    return s;
  }
  s += " ADD ";
  AppendConstraintDef(s, false);
  return s;
}

std::string TCtrData::DropDef() const {
  const TDatabaseType db = DatabaseType();
  const std::string t = "ALTER TABLE " + TableRef();
  const bool named = !ObjName().empty();
  if (db == dbMySQL) {
    switch (fCtType) {
      case ctPKey: {
        // The server keeps an AUTO_INCREMENT column only with a key: the
        // key's column loses its AUTO_INCREMENT in the same statement, and a
        // new AUTO_INCREMENT column can then come with its own key.
        std::string autoInc;
        if (const TTblData* table = Objs() ? Objs()->Tbl.FindObject(TblName()) : nullptr)
          for (int i = 0; i < Flds.Count(); ++i)
            if (const TFldData* column = table->Flds.FindObject(Flds.Names(i)); column && column->AutoInc) {
              std::string type = column->TypeDef();
              if (const std::size_t at = type.find(" AUTO_INCREMENT"); at != std::string::npos) type.erase(at, 15);
              autoInc += " MODIFY COLUMN " + QuoteIdent(column->ObjName()) + " " + type + ",";
            }
        return t + autoInc + " DROP PRIMARY KEY";
      }
      case ctUnique: {
        // A unique key is its index: named as written, or after its first column.
        const std::string index = named                          ? ObjName()
                                  : !Rare().UsingIndex.empty() ? Rare().UsingIndex.str()
                                  : !Flds.Empty()              ? Flds.Names(0)
                                                               : std::string();
        if (!index.empty()) return t + " DROP INDEX " + QuoteIdent(index);
        break;
      }
      case ctFKey:
        if (named) return t + " DROP FOREIGN KEY " + QuoteIdent(ObjName());
        break;
      default:
        // A check written in its column (MariaDB names it by the column) is
        // part of the column: the column is written again without it.
        if (fCtType == ctCheck && !named && Objs())
          if (const TTblData* table = Objs()->Tbl.FindObject(TblName()))
            if (const TFldData* column = table->Flds.FindObject(SysName()))
              return t + " MODIFY COLUMN " + QuoteIdent(column->ObjName()) + " " + column->TypeDef();
        if (named || !SysName().empty()) return t + " DROP CONSTRAINT " + QuoteIdent(named ? ObjName() : SysName());
        break;
    }
    return BlockComment("drop constraint: " + Def()) + "\r\n";
  }
  if (named || !SysName().empty()) return t + " DROP CONSTRAINT " + QuoteIdent(named ? ObjName() : SysName());
  if (db == dbSybaseASA) {
    switch (fCtType) {
      case ctPKey: return t + " DROP PRIMARY KEY";
      case ctUnique: return t + " DROP UNIQUE(" + FieldsSeq() + ")";
      case ctFKey: {
        const TRareString& role = Rare().FkRoleName;
        return t + " DROP FOREIGN KEY " + QuoteIdent(role.empty() ? fRefTblName : role.str());
      }
      case ctCheck: return t + " DROP CHECK";
      default: break;
    }
  }
  if (db == dbInterBase && fCtType == ctPKey &&
      IBserverOptions().SQLServerVersion < TIBSQLServerVersionType::st_Firebird_30)
    return "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = " + QuotedStr(fTblName) +
           "\r\nand Rdb$Constraint_Type = " + QuotedStr("PRIMARY KEY");
  // Firebird 3 and later refuse the system-table update: the server's own
  // name of the table's one primary key is looked up and dropped there, in a
  // transaction of its own, so that the key added next (by the transaction
  // of the DDL) finds the old one gone.
  if (db == dbInterBase && fCtType == ctPKey)
    return IBDropByFoundName(t, "  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS\r\n  WHERE RDB$RELATION_NAME = " +
                                    QuotedStr(fTblName) + " AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
  // A foreign key, unique key or check that isql -x wrote without its name
  // (the server named it INTEG_nn): the server's name is looked up by what
  // the constraint is, and the constraint dropped by it.
  if (db == dbInterBase && (fCtType == ctUnique || fCtType == ctFKey || fCtType == ctCheck) &&
      IBserverOptions().SQLServerVersion >= TIBSQLServerVersionType::st_Firebird_25)
    return IBDropUnnamedDef(t);
  // Without a name there is nothing the server could be told to drop.
  return BlockComment("drop constraint: " + Def()) + "\r\n";
}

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

bool TCtrData::SameTextsAs(const TCtrData& aOther) const {
  // What few constraints carry (the rare part) is left to the texts.
  const TCtrData& o = aOther;
  if (fRare.Made() || o.fRare.Made() || fDialect1Key || o.fDialect1Key) return false;
  if (typeid(*this) != typeid(TCtrData) || typeid(o) != typeid(TCtrData) || !RenderAlike(*this, o)) return false;
  // Foreign keys leave out their actions for the target's on-disk structure.
  if (Objs()->ODSMajorVersionOfTarget() != o.Objs()->ODSMajorVersionOfTarget()) return false;
  const bool sameFlags = fCtType == o.fCtType && Match == o.Match && OnUpdate == o.OnUpdate &&
                         OnDelete == o.OnDelete && UsingDescIndex == o.UsingDescIndex &&
                         CheckOnCommit == o.CheckOnCommit && Clustered == o.Clustered && WithCheck == o.WithCheck &&
                         WithNoCheck == o.WithNoCheck && NotForReplication == o.NotForReplication &&
                         Deferrable == o.Deferrable && InitiallyDeferred == o.InitiallyDeferred &&
                         DeferrableInitiallyDeferred == o.DeferrableInitiallyDeferred && Exclusion == o.Exclusion &&
                         NoInherit == o.NoInherit;
  return sameFlags && ObjName() == o.ObjName() && fTblName == o.fTblName && Schema() == o.Schema() &&
         OwnUser() == o.OwnUser() && SysName() == o.SysName() && fRefTblName == o.fRefTblName &&
         fRefSchema.SamePair(o.fRefSchema) && Body() == o.Body() && SameNames(Flds, o.Flds) &&
         SameNames(RefFlds, o.RefFlds);
}

std::string TCtrData::GetCaption() const {
  if (!ObjName().empty()) return ObjName();
  if (!SysName().empty()) return SysName();
  return Def();
}

std::string TCtrData::ObjKeyDef() const {
  if (!ObjName().empty()) return TDbObj::ObjKeyDef();
  // An unnamed constraint pairs by its text; InterBase/Firebird keys it in
  // dialect 1 so that quoting never makes two equal constraints differ.
  fDialect1Key = true;
  std::string key = Def();
  fDialect1Key = false;
  // A MySQL check pairs with the server's rewrite of its condition.
  if (fCtType == ctCheck && DatabaseType() == dbMySQL) return MySQLExprKey(key);
  // So does a PostgreSQL one with the server's print of it: its condition
  // is reduced, what names its table is kept as written.
  if (fCtType == ctCheck && DatabaseType() == dbPostgreSQL)
    if (const std::size_t at = key.find("CHECK"); at != std::string::npos)
      return key.substr(0, at + 5) + " " + PGComparedForm(std::string_view(key).substr(at + 5));
  return key;
}

// ---- dependency order -----------------------------------------------------------------

void TCtrData::DoBeforeCreate() {
  TDependGuard guard(fInBeforeCreate);
  if (!guard.Entered()) return;
  for (int i = 0; i < UseOf().Count(); ++i) {
    TDbObj* obj = UseOf()[i]->Obj.get();
    if (!obj) continue;
    auto* fld = ObjAs<TFldData>(obj);
    if (ObjAs<TTblData>(obj) || (fld && ObjAs<TTblData>(fld->OwnObj.get()))) obj->CreateDependDef();
  }
}

void TCtrData::DoBeforeDrop() {
  if (fCtType != ctPKey && fCtType != ctUnique) return;
  TDependGuard guard(fInBeforeDrop);
  if (!guard.Entered()) return;
  if (DatabaseType() == dbInterBase)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
  for (int i = 0; i < UseIn().Count(); ++i) {
    TDbObj* user = UseIn()[i]->Obj.get();
    auto* fk = ObjAs<TCtrData>(user);
    if (fk && fk->ctType() == ctFKey) fk->DropDependDef();
    // A PostgreSQL view that groups by the key selects the table's other
    // columns through it: the server refuses to drop the key under it.
    if (ObjAs<TViwData>(user) && user->ObjCreated() && DatabaseType() == dbPostgreSQL) user->DropDependDef();
  }
}

// ---- passes -----------------------------------------------------------------------------

namespace {

using enum TCmpObjType;

// Whether the compare set asks for constraints of this kind; defaults and
// not-null constraints follow the checks.
bool ConstraintKindCompared(const TCtrData& aCtr, TCmpObjSetType aCompared) {
  switch (aCtr.ctType()) {
    case ctPKey: return aCompared.Contains(coPrimaryKey);
    case ctUnique: return aCompared.Contains(coUnique);
    case ctFKey: return aCompared.Contains(coForeignKey);
    case ctCheck:
    case ctDefault:
    case ctNotNull: return aCompared.Contains(coCheck);
    default: return true;
  }
}

// Whether a target constraint stays, as far as the drop pass can tell
// before it drops anything.
struct TCtrStays {
  const TCtrData* Obj = nullptr;
  bool Stays = false;
};

// A constraint whose counterpart has certainly the same texts. Column lists
// kept sorted may still settle when read, and are left to the pass.
bool SameTextsAsCounterpart(const TCtrData& aCtr) {
  const auto* m = ObjAs<const TCtrData>(aCtr.RefObj());
  return m && !m->Flds.Sorted() && !m->RefFlds.Sorted() && !aCtr.Flds.Sorted() && !aCtr.RefFlds.Sorted() &&
         m->SameTextsAs(aCtr);
}

}  // namespace

void DropConstraints(TSorvane& aSorvane) {
  const TCmpObjSetType compared = aSorvane.CompareObjects();
  if ((compared * TCmpObjSetType{coPrimaryKey, coForeignKey, coUnique, coCheck, coCtrDefault}).Empty()) return;
  auto& list = aSorvane.TObjs()->Ctr;
  // Dropping a constraint changes no other's texts: the constraints that
  // stay whatever is dropped are found first. Comparing the texts of a pair
  // takes some hundreds of instructions.
  constexpr std::size_t kConstraintsWorthAThread = 4096;
  const TScratchVector<TCtrStays> stays = FindPerEntry<TCtrStays>(
      list,
      [compared](const TCtrData& ctr, TCtrStays& aFinding) {
        aFinding.Stays = ctr.CompExclude || !ConstraintKindCompared(ctr, compared) || SameTextsAsCounterpart(ctr);
      },
      kConstraintsWorthAThread);
  for (int i = list.Count() - 1; i >= 0; --i) {
    TCtrData* ctr = list[i];
    if (static_cast<std::size_t>(i) < stays.size() && stays[i].Obj == ctr && stays[i].Stays) continue;
    if (!ctr || ctr->CompExclude || !ConstraintKindCompared(*ctr, compared)) continue;
    if (TDbObj* master = ctr->RefObj()) {
      const auto* m = ObjAs<const TCtrData>(master);
      if ((m && m->SameTextsAs(*ctr)) || master->Def() == ctr->Def()) continue;
      // A MySQL check equals the server's rewrite of its condition.
      if (m && ctr->ctType() == ctCheck && ctr->DatabaseType() == dbMySQL &&
          MySQLExprKey(master->Def()) == MySQLExprKey(ctr->Def()))
        continue;
    }
    if (ctr->ObjCreated()) ctr->DropDependDef();
  }
}

void CreateConstraints(TSorvane& aSorvane, TConstraintTypeSet CtrTypes) {
  struct TPhase {
    TCmpObjType Guard;
    TConstraintTypeSet Kinds;
    const char* Comment;
  };
  static const TPhase phases[] = {
      {coCheck, {ctNotNull}, "/* Create check(not null)... */"},
      {coCheck, {ctDefault}, "/* Create Default... */"},
      {coPrimaryKey, {ctPKey}, "/* Create Primary Key... */"},
      {coUnique, {ctUnique}, "/* Create Unique... */"},
      {coForeignKey, {ctFKey}, "/* Create Foreign Key... */"},
      {coCheck, {ctCheck, ctNotNull}, "/* Create Check... */"},
      {coCheck, {ctDefault}, "/* Create Default... */"},
  };
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const TCmpObjSetType compared = aSorvane.CompareObjects();
  const bool mssqlTarget = aSorvane.TObjs()->DatabaseType() == dbMSSQL;
  const bool descriptions = Descriptions(aSorvane);
  auto& list = aSorvane.MObjs()->Ctr;
  // The places and kinds of the constraints of the kinds the run creates,
  // in list order, read once for every phase: a constraint keeps its kind,
  // and creating one files or moves none. Should the list change all the
  // same, its places are read again from the place where the change shows.
  struct TPlace {
    int At;
    TConstraintType Kind;
    const TCtrData* Ctr;
  };
  std::vector<TPlace> places;
  int gathered = 0;
  auto gather = [&] {
    places.clear();
    gathered = list.Count();
    places.reserve(static_cast<std::size_t>(gathered));
    for (int i = 0; i < gathered; ++i)
      if (const TCtrData* ctr = list[i]; ctr && CtrTypes.Contains(ctr->ctType()))
        places.push_back({i, ctr->ctType(), ctr});
  };
  bool read = false;
  bool lastPhaseWrote = false;
  for (std::size_t p = 0; p < std::size(phases); ++p) {
    const TPhase& phase = phases[p];
    if (!compared.Contains(phase.Guard)) continue;
    // Defaults go first only where a new NOT NULL column may need them.
    if (p == 1 && !mssqlTarget) continue;
    bool any = false;
    // A phase of none of this run's kinds finds nothing to create.
    const TConstraintTypeSet phaseKinds = phase.Kinds * CtrTypes;
    if (phaseKinds.Empty()) continue;
    if (!std::exchange(read, true)) gather();
    for (std::size_t k = 0; k < places.size(); ++k) {
      if (!phaseKinds.Contains(places[k].Kind)) continue;
      if (list.Count() != gathered || list[places[k].At] != places[k].Ctr) {
        const int from = places[k].At;
        gather();
        // The first place of the phase's kinds from there.
        k = static_cast<std::size_t>(
            std::partition_point(places.begin(), places.end(), [from](const TPlace& c) { return c.At < from; }) -
            places.begin());
        while (k < places.size() && !phaseKinds.Contains(places[k].Kind)) ++k;
        if (k == places.size()) break;
      }
      TCtrData* ctr = list[places[k].At];
      if (ctr->CompExclude) continue;
      // The comments on PostgreSQL constraints, which its readers read: a
      // paired constraint's changed one, a created constraint's own.
      const bool comment = descriptions && ctr->DatabaseType() == dbPostgreSQL;
      if (ctr->ObjCreated()) {
        if (auto* other = ObjAs<TCtrData>(ctr->RefObj());
            comment && other && other->Description() != ctr->Description()) {
          exec.AddDescription(ctr);
          other->SetDescription(ctr->Description());
        }
        continue;
      }
      if (!any) {
        exec.AddComment(phase.Comment);
        // InterBase/Firebird creates foreign keys on a fresh connection.
        if (phase.Kinds.Contains(ctFKey)) exec.AddReConnect();
      }
      any = true;
      ctr->CreateDependDef();
      if (comment && !ctr->Description().empty()) exec.AddDescription(ctr);
    }
    if (p == std::size(phases) - 1) lastPhaseWrote = any;
  }
  if (lastPhaseWrote) exec.AddComment("\r\n");
}

std::vector<std::string> PgExclusionIncluded(std::string_view aBody) {
  std::vector<std::string> names;
  const std::size_t at = aBody.find(" INCLUDE (");
  if (at == std::string_view::npos) return names;
  std::string name;
  bool quoted = false;
  for (std::size_t i = at + 10; i < aBody.size(); ++i) {
    const char c = aBody[i];
    if (c == '"') {
      if (quoted && i + 1 < aBody.size() && aBody[i + 1] == '"') {
        name += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && (c == ',' || c == ')')) {
      names.push_back(name);
      name.clear();
      if (c == ')') break;
    } else if (quoted || c != ' ') {
      name += c;
    }
  }
  return names;
}

}  // namespace qor
