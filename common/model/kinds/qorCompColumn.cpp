// Changes existing columns in place, one routine per dialect, and rebuilds
// MS SQL Server tables whose column order differs from the master's.
#include "model/kinds/qorCompColumn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorPGForms.h"
#include "model/dialects/qorResWords.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

using enum TDatabaseType;
using T_ = TDBFieldType;

namespace {

// The name the table bears in the target database.

// One column change: a statement about the column, owned by its table.
TStatement* AddAlter(TSorvane& s, const TTblData& aTable, const TFldData& M, const std::string& aText) {
  return s.SQLExec()->Add(aText, TStatType::stStatement, M.ObjName(), TDbObject::dboField, TDbOperation::odbAlter,
                          aTable.RefObjName());
}

void Warn(TSorvane& s, const std::string& aText, TStatement* aStatement) { s.WrnScript().Add(aText, aStatement); }

TTblData* Counterpart(TTblData& aTable) { return ObjAs<TTblData>(aTable.RefObj()); }

// A column of its table's primary key, which the servers hold NOT NULL.
bool PrimaryKeyColumn(const TTblData* aTable, const TFldData& aFld) {
  const TCustomObjs* model = aTable ? aTable->Objs() : nullptr;
  if (!model) return false;
  auto isKey = [&](const TDbObj* aObj) {
    const auto* key = ObjAs<const TCtrData>(aObj);
    return key && key->ctType() == TConstraintType::ctPKey && key->TblName() == aTable->ObjName() &&
           (key->Schema().empty() || aTable->Schema().empty() || key->Schema() == aTable->Schema());
  };
  const TCtrData* key = nullptr;
  if (const TDbObj* filed = model->PrimaryKeyOf(aTable->ObjName()); isKey(filed)) {
    key = ObjAs<const TCtrData>(filed);
  } else if (filed) {
    // Tables of one name in two schemas: the key filed first is the other's.
    for (const auto& entry : model->Ctr)
      if (isKey(entry.Obj.get())) key = ObjAs<const TCtrData>(entry.Obj.get());
  }
  return key && key->Flds.IndexOf(aFld.ObjName()) >= 0;
}

}  // namespace

// ---- MySQL -----------------------------------------------------------------------------

void MySQLColumnOrder(TSorvane& s, TTblData& aMaster, TTblData& aTarget) {
  if (aMaster.Flds.Count() != aTarget.Flds.Count()) return;
  const std::string tbl = s.QuoteIdent(aMaster.RefObjName());
  for (int i = 0; i < aMaster.Flds.Count(); ++i) {
    TFldData& m = *aMaster.Flds[i];
    if (SameText(m.ObjName(), aTarget.Flds.Names(i))) continue;
    const std::string place = i == 0 ? " FIRST" : " AFTER " + s.QuoteIdent(aMaster.Flds.Names(i - 1));
    AddAlter(s, aMaster, m,
             "ALTER TABLE " + tbl + " MODIFY COLUMN " + s.QuoteIdent(m.ObjName()) + " " + m.TypeDef() + place);
  }
}

void MySQLAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  // Column names differ in case only here (the server takes them without
  // case): the column is renamed in place, its type with it.
  if (M.ObjName() != T.ObjName()) {
    TStatement* st = AddAlter(s, aTable, M,
                              "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName()) + " CHANGE COLUMN " +
                                  s.QuoteIdent(T.ObjName()) + " " + s.QuoteIdent(M.ObjName()) + " " + M.TypeDef());
    Warn(s, "Modify column: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
    return;
  }
  if (M.TypeDef() == T.TypeDef() || MySQLColumnKey(M) == MySQLColumnKey(T)) return;
  // A generated column's text holds its expression (see MySQLTypeDef).
  auto isGenerated = [](const TFldData& f) { return !f.Identity && f.Rare().GeneratedAs.str().starts_with('('); };
  const bool generated = isGenerated(M);
  if (generated != isGenerated(T) || (generated && M.Persisted != T.Persisted)) {
    // The server changes neither a column into a generated one nor how a
    // generated column is kept: the column is made anew, in its place.
    const std::string table = s.QuoteIdent(aTable.RefObjName());
    const int at = aTable.Flds.IndexOf(M.ObjName());
    const std::string place = at <= 0 ? " FIRST" : " AFTER " + s.QuoteIdent(aTable.Flds.Names(at - 1));
    AddAlter(s, aTable, M, "ALTER TABLE " + table + " DROP COLUMN " + s.QuoteIdent(T.ObjName()));
    TStatement* st = AddAlter(s, aTable, M,
                              "ALTER TABLE " + table + " ADD COLUMN " + s.QuoteIdent(M.ObjName()) + " " +
                                  M.TypeDef() + place);
    Warn(s, "Column made anew: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
    return;
  }
  TStatement* st = AddAlter(s, aTable, M,
                            "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName()) + " MODIFY COLUMN " +
                                s.QuoteIdent(M.ObjName()) + " " + M.TypeDef());
  Warn(s, "Modify column: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
}

// ---- Oracle ------------------------------------------------------------------------------

namespace {

// The identity clause of an Oracle column, its options included.
std::string OracleIdentityDef(const TFldData& aFld) {
  std::string s = aFld.Generated == 'D' ? "GENERATED BY DEFAULT AS IDENTITY" : "GENERATED ALWAYS AS IDENTITY";
  if (!aFld.Rare().GeneratedAs.empty()) s += " (" + aFld.Rare().GeneratedAs + ")";
  return s;
}

bool OracleNotNull(const TTblData* aTable, const TFldData& aFld) {
  return !aFld.Nullable || aFld.Identity || PrimaryKeyColumn(aTable, aFld);
}

}  // namespace

void OracleAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string table = s.QuoteIdent(aTable.RefObjName());
  const std::string head = "ALTER TABLE " + table + " MODIFY(" + s.QuoteIdent(M.ObjName());
  if (M.Identity && !T.Identity) {
    // The server makes no existing column an identity column (ORA-30673),
    // and making the column anew would replace the values its rows hold
    // (keys other tables refer to): the change is left to the DBA, named
    // in the script and in the warnings.
    TStatement* st = s.SQLExec()->AddComment(BlockComment("An existing column cannot become an identity column: " +
                                                          table + "." + s.QuoteIdent(M.ObjName()) + " " +
                                                          OracleIdentityDef(M)));
    Warn(s, "Identity not added: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
  } else if (!M.Identity && T.Identity) {
    AddAlter(s, aTable, M, head + " DROP IDENTITY)");
  } else if (M.Identity && OracleIdentityDef(M) != OracleIdentityDef(T)) {
    AddAlter(s, aTable, M, head + " " + OracleIdentityDef(M) + ")");
  }
  // The null word goes with the type in one MODIFY; alone where only the
  // nullability changes. The server refuses a NOT NULL it already holds
  // (a key's or an identity's column), so only a change is written.
  // An identity left to the DBA brings its NOT NULL with it.
  const bool notNull = OracleNotNull(&aTable, M);
  const bool sameNull = notNull == OracleNotNull(Counterpart(aTable), T) || (M.Identity && !T.Identity);
  const std::string nullWord = sameNull ? "" : notNull ? " NOT NULL" : " NULL";
  if (M.FieldTypeDef() != T.FieldTypeDef()) {
    AddAlter(s, aTable, M, head + " " + M.FieldTypeDef() + nullWord + ")");
    aTable.SetViewsReCreateFlag();
  } else if (!nullWord.empty()) {
    AddAlter(s, aTable, M, head + nullWord + ")");
  }
  if (M.DefValue() != T.DefValue()) {
    // A removed default is a NULL default: "DEFAULT )" would not parse.
    const std::string value = M.DefValue().empty() ? std::string("NULL") : M.DefValue();
    AddAlter(s, aTable, M, head + " DEFAULT " + value + ")");
  }
}

// ---- PostgreSQL --------------------------------------------------------------------------

namespace {

bool PGSerial(const TFldData& aFld) {
  return aFld.FieldType == T_::iftSerial || aFld.FieldType == T_::iftBigSerial;
}

// The type a column holds: a serial column is an integer column.
std::string PGStoredType(const TFldData& aFld) {
  switch (aFld.FieldType) {
    case T_::iftSerial: return "integer";
    case T_::iftBigSerial: return "bigint";
    default: return aFld.FieldTypeDef();
  }
}

// The sequence serial makes for a column, in its table's schema.
std::string PGSerialSequence(const TTblData& aTable, const TFldData& aFld) {
  return PGQuoteIdent(aTable.Schema()) + "." + PGQuoteIdent(aTable.RefObjName() + "_" + aFld.ObjName() + "_seq");
}

// The server holds a serial, an identity and a primary-key column NOT
// NULL, whatever their definition says.
bool PGNotNull(const TTblData* aTable, const TFldData& aFld) {
  return !aFld.Nullable || PGSerial(aFld) || aFld.Identity || PrimaryKeyColumn(aTable, aFld);
}

// The enum type a column is of, looked up as the server finds it: by its
// schema, else in the table's schema.
const TDmnData* PGEnumOf(const TTblData& aTable, const TFldData& aFld) {
  if (aFld.FieldType != T_::iftDomain || !aFld.Objs()) return nullptr;
  const TDmnData* type = aFld.Objs()->Dmn.FindObject(aFld.DomainName);
  if (!type && aFld.DomainName.find('.') == std::string::npos)
    type = aFld.Objs()->Dmn.FindObject(aTable.Schema() + "." + aFld.DomainName);
  return type && type->PGOptions->PGType && !type->PGOptions->EnumLabels.empty() ? type : nullptr;
}

// How the server converts a column's values between the built-in types:
// ALTER COLUMN TYPE takes an assignment cast by itself, anything else only
// by an explicit one in USING.
enum class TPGTypeGroup : std::uint8_t { Other, String, Number, Boolean };

TPGTypeGroup PGTypeGroup(T_ aType) {
  switch (aType) {
    case T_::iftVarchar:
    case T_::iftChar:
    case T_::iftText: return TPGTypeGroup::String;
    case T_::iftInteger:
    case T_::iftSmallInt:
    case T_::iftBigInt:
    case T_::iftInt2:
    case T_::iftInt4:
    case T_::iftInt8:
    case T_::iftSerial:
    case T_::iftBigSerial:
    case T_::iftNumeric:
    case T_::iftDecimal:
    case T_::iftReal:
    case T_::iftFloat4:
    case T_::iftFloat8:
    case T_::iftDoublePrecision: return TPGTypeGroup::Number;
    case T_::iftBoolean: return TPGTypeGroup::Boolean;
    default: return TPGTypeGroup::Other;
  }
}

// A text column converts to no other type but by an explicit cast; a
// number and a boolean convert to each other only so.
bool PGNeedsExplicitCast(const TFldData& M, const TFldData& T) {
  const TPGTypeGroup from = PGTypeGroup(T.FieldType);
  const TPGTypeGroup to = PGTypeGroup(M.FieldType);
  if (from == to || to == TPGTypeGroup::String) return false;
  if (from == TPGTypeGroup::String) return to != TPGTypeGroup::Other || M.FieldType != T_::iftDomain;
  return (from == TPGTypeGroup::Number && to == TPGTypeGroup::Boolean) ||
         (from == TPGTypeGroup::Boolean && to == TPGTypeGroup::Number);
}

// The new type's USING: there is no cast to an enum but through text, and
// none without USING where the server has no assignment cast.
std::string PGUsing(const TTblData& aTable, const TFldData& M, const TFldData& T) {
  const std::string array = M.Rare().ArrayBounds.empty() ? "" : "[]";
  if (PGEnumOf(aTable, M)) return " USING " + M.QuoteIdent(M.ObjName()) + "::text" + array + "::" + M.FieldTypeDef();
  if (!PGNeedsExplicitCast(M, T)) return {};
  return " USING " + M.QuoteIdent(M.ObjName()) + "::" + PGStoredType(M);
}

// A serial column of the master against a column that is not: the default
// and the ownership are added, to the target's own sequence of the column
// where it has one (so that the sequence keeps its value and is not
// dropped), else to a new one.
void PGSerialDefault(TSorvane& s, TTblData& aTable, TFldData& M, const std::string& aHead) {
  const std::string& schema = aTable.Schema();
  const std::string owner =
      PGQuoteIdent(schema) + "." + PGQuoteIdent(aTable.RefObjName()) + "." + PGQuoteIdent(M.ObjName());
  const std::string implicitName = aTable.RefObjName() + "_" + M.ObjName() + "_seq";
  TGnrData* sequence = nullptr;
  for (int i = 0; i < s.TObjs()->Gnr.Count(); ++i) {
    TGnrData* g = s.TObjs()->Gnr[i];
    if (!g || g->RefObj()) continue;
    if (g->OwnedBy == owner) {
      sequence = g;
      break;
    }
    if (!sequence && g->Schema() == schema && g->ObjName() == implicitName) sequence = g;
  }
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string name = sequence ? sequence->ObjFullName() : PGSerialSequence(aTable, M);
  // serial's sequence is of its column's type; bigint is the sequences' own.
  if (!sequence)
    exec.Add("CREATE SEQUENCE " + name + (M.FieldType == T_::iftSerial ? " AS integer" : ""), TStatType::stStatement,
             implicitName, TDbObject::dboGenerator, TDbOperation::odbCreate);
  AddAlter(s, aTable, M, aHead + " SET DEFAULT nextval(" + QuotedStr(name) + "::regclass)");
  if (!sequence || sequence->OwnedBy != owner)
    exec.Add("ALTER SEQUENCE " + name + " OWNED BY " + owner, TStatType::stStatement,
             sequence ? sequence->ObjName() : implicitName, TDbObject::dboGenerator, TDbOperation::odbAlter);
  if (sequence) {
    // The sequence is the column's now, as the master's is: the drop of the
    // sequences the master lacks passes it over.
    sequence->OwnedBy = owner;
    sequence->SetObjCreated(false);
  }
}

// A default the server cannot cast by itself (a text one to an enum)
// refuses the new type: it goes before, and the master's comes after.
bool PGDefaultAroundType(const TTblData& aTable, const TFldData& M, const TFldData& T) {
  return !PGUsing(aTable, M, T).empty() && !T.DefValue().empty() && !PGSerial(M) && !PGSerial(T);
}

}  // namespace

bool PGDefaultSetAnew(const TTblData& aTable, const TFldData& M, const TFldData& T) {
  if (PGSerial(M) != PGSerial(T)) return true;
  return (PGStoredType(M) != PGStoredType(T) || M.Collation() != T.Collation()) && PGDefaultAroundType(aTable, M, T);
}

// A serial column is an integer column whose default takes the next value of
// a sequence the column owns, whichever way a side writes it: there is no
// type serial to change a column to, and each piece is altered on its own.
void PGAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string head = "ALTER TABLE " + aTable.ObjFullName() + " ALTER COLUMN " + s.QuoteIdent(M.ObjName());
  const TTblData* targetTable = Counterpart(aTable);
  // A default, NOT NULL or identity changes in place: nothing that depends
  // on the column sees it.
  auto alter = [&](const std::string& aClause) { AddAlter(s, aTable, M, head + aClause); };
  // A stored generated column becomes plain in place, keeping its values;
  // the server gives no column a new expression: it is made anew, and its
  // values, all computed, come back with it.
  if (const std::string& generated = M.Rare().GeneratedAs.str(); generated != T.Rare().GeneratedAs.str()) {
    if (!generated.empty()) {
      T.DropDependDef();
      M.CreateDependDef();
      aTable.SetViewsReCreateFlag();
      return;
    }
    alter(" DROP EXPRESSION");
  }
  // An identity that goes, goes first: while it stands the server refuses
  // to drop the column's NOT NULL.
  if (T.Identity && !M.Identity) alter(" DROP IDENTITY");
  const bool serial = PGSerial(M);
  bool defaultAgain = false;
  if (const std::string type = PGStoredType(M); type != PGStoredType(T) || M.Collation() != T.Collation()) {
    T.BeforeTypeChange();
    const std::string cast = PGUsing(aTable, M, T);
    defaultAgain = PGDefaultAroundType(aTable, M, T);
    if (defaultAgain) alter(" DROP DEFAULT");
    // A collation goes with the type; without one the type's default.
    alter(" TYPE " + type + (M.Collation().empty() ? std::string() : " COLLATE " + s.QuoteIdent(M.Collation())) +
          cast);
    if (serial && PGSerial(T))
      s.SQLExec()->Add("ALTER SEQUENCE IF EXISTS " + PGSerialSequence(aTable, M) + " AS " + type,
                       TStatType::stStatement, aTable.RefObjName() + "_" + M.ObjName() + "_seq",
                       TDbObject::dboGenerator, TDbOperation::odbAlter);
  }
  if (serial && !PGSerial(T)) {
    PGSerialDefault(s, aTable, M, head);
  } else if (!serial && PGSerial(T)) {
    alter(M.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + M.DefValue());
    // The sequence serial made goes with the default that used it, unless
    // the master holds it as a sequence of its own (the sequence creation
    // left it standing): then it only leaves the column, with its value.
    const std::string implicitName = aTable.RefObjName() + "_" + M.ObjName() + "_seq";
    const TGnrData* kept = s.MObjs()->GetGenerator(QualifiedName(aTable.Schema(), implicitName));
    s.SQLExec()->Add((kept ? "ALTER SEQUENCE " : "DROP SEQUENCE IF EXISTS ") + PGSerialSequence(aTable, M) +
                         (kept ? " AS " + PGSequenceType(*kept) + " OWNED BY NONE" : ""),
                     TStatType::stStatement, implicitName, TDbObject::dboGenerator,
                     kept ? TDbOperation::odbAlter : TDbOperation::odbDrop);
  } else if (!serial && (M.DefValue() != T.DefValue() || defaultAgain)) {
    PGCreateRoutinesCalledBy(M, M.DefValue());
    if (!defaultAgain || !M.DefValue().empty())
      alter(M.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + M.DefValue());
  }
  const bool notNull = PGNotNull(&aTable, M);
  if (notNull != PGNotNull(targetTable, T)) alter(notNull ? " SET NOT NULL" : " DROP NOT NULL");
  // The identity, its kind and its sequence's options, once the column is
  // NOT NULL and without a default.
  const std::string type = M.PgIdentityType();
  const std::string kind = M.Generated == 'D' ? "BY DEFAULT" : "ALWAYS";
  if (M.Identity && !T.Identity) {
    std::string options;
    for (const std::string& c : PGSequenceClauses(M.Rare().SeqData.get(), type, nullptr, type))
      options += (options.empty() ? "" : " ") + c;
    alter(" ADD GENERATED " + kind + " AS IDENTITY" + (options.empty() ? "" : " (" + options + ")"));
  } else if (M.Identity) {
    std::string clauses;
    if (M.Generated != T.Generated) clauses += " SET GENERATED " + kind;
    for (const std::string& c : PGSequenceClauses(M.Rare().SeqData.get(), type, T.Rare().SeqData.get(), type))
      clauses += " SET " + c;
    if (!clauses.empty()) alter(clauses);
  }
}

void PGFreeSerialName(TSorvane& s, const TTblData& aTable, const TFldData& aFld) {
  if (!PGSerial(aFld)) return;
  const std::string name = aTable.RefObjName() + "_" + aFld.ObjName() + "_seq";
  TGnrData* g = s.TObjs()->GetGenerator(QualifiedName(aTable.Schema(), name));
  if (!g || g->CompExclude || g->RefObj() || !g->ObjCreated()) return;
  g->DropDependDef();
  g->SetObjCreated(false);
}

std::unordered_set<std::string> PGSerialSequences(const TObjs& aTarget) {
  std::unordered_set<std::string> names;
  for (int i = 0; i < aTarget.Tbl.Count(); ++i) {
    const TTblData* t = aTarget.Tbl[i];
    const TTblData* m = t ? ObjAs<TTblData>(t->RefObj()) : nullptr;
    if (!m) continue;
    for (const auto& entry : t->Flds) {
      // Only a column the master keeps, not serial: a dropped column takes
      // its sequence along.
      const TFldData* kept = entry.Obj && PGSerial(*entry.Obj) ? m->Flds.FindObject(entry.Obj->ObjName()) : nullptr;
      if (kept && !PGSerial(*kept))
        names.insert(QualifiedName(t->Schema(), t->RefObjName() + "_" + entry.Obj->ObjName() + "_seq"));
    }
  }
  return names;
}

void PGSetStatistics(TSorvane& s, TTblData& aTable, TFldData& M, const TFldData* T) {
  if (M.DatabaseType() != dbPostgreSQL || M.Rare().Statistics == (T ? T->Rare().Statistics : -1)) return;
  AddAlter(s, aTable, M,
           "ALTER TABLE " + aTable.ObjFullName() + " ALTER COLUMN " + s.QuoteIdent(M.ObjName()) + " SET STATISTICS " +
               IntToStr(M.Rare().Statistics));
}

// ---- Sybase ASA and ASE ----------------------------------------------------------------------

void ASAAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  std::string table = s.QuoteIdent(aTable.RefObjName());
  if (!aTable.OwnUser().empty()) table = s.QuoteIdent(aTable.OwnUser()) + "." + table;
  const std::string col = s.QuoteIdent(M.ObjName());
  if (M.FieldTypeDef() != T.FieldTypeDef())
    AddAlter(s, aTable, M, "ALTER TABLE " + table + " MODIFY " + col + " " + M.FieldTypeDef());
  if (M.Nullable != T.Nullable)
    AddAlter(s, aTable, M, "ALTER TABLE " + table + " MODIFY " + col + (M.Nullable ? " NULL" : " NOT NULL"));
  if (M.DefValue() != T.DefValue()) {
    if (M.DefValue().empty())
      AddAlter(s, aTable, M, "ALTER TABLE " + table + " ALTER " + col + " DROP DEFAULT");
    else if (!T.DefValue().empty())
      AddAlter(s, aTable, M, "ALTER TABLE " + table + " MODIFY " + col + " DEFAULT " + M.DefValue());
    else
      AddAlter(s, aTable, M, "ALTER TABLE " + table + " ALTER " + col + " SET DEFAULT " + M.DefValue());
  }
}

void ASEAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string head = "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName());
  const std::string col = s.QuoteIdent(M.ObjName());
  // MODIFY takes the type and the nullability together; without the word
  // the server would give the column its type's nullability, not the master's.
  // A computed column's expression is not changed by MODIFY.
  if (!M.Computed() && !T.Computed() && (M.ASEDataType() != T.ASEDataType() || M.Nullable != T.Nullable))
    AddAlter(s, aTable, M, head + " MODIFY " + col + " " + M.ASEDataType() + (M.Nullable ? " NULL" : " NOT NULL"));
  if (M.DefValue() != T.DefValue())
    AddAlter(s, aTable, M,
             head + " REPLACE " + col + " DEFAULT " + (M.DefValue().empty() ? std::string("NULL") : M.DefValue()));
}

// ---- IBM DB2 ----------------------------------------------------------------------------------

namespace {

std::string DB2Table(TSorvane& s, const TTblData& aTable) {
  const std::string& schema = aTable.Schema();
  return (schema.empty() ? std::string() : s.QuoteIdent(schema) + ".") + s.QuoteIdent(aTable.RefObjName());
}

}  // namespace

void AddDB2Reorg(TSorvane& s, const TTblData& aTable) {
  s.SQLExec()->Add("CALL SYSPROC.ADMIN_CMD(" + SQLQuotedStr("REORG TABLE " + DB2Table(s, aTable), dbDB2) + ")",
                   TStatType::stStatement, aTable.ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
}

bool DB2AlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string head = "ALTER TABLE " + DB2Table(s, aTable) + " ALTER COLUMN " + s.QuoteIdent(M.ObjName());
  bool reorg = false;
  if (M.DB2DataType() != T.DB2DataType()) {
    AddAlter(s, aTable, M, head + " SET DATA TYPE " + M.DB2DataType());
    aTable.SetViewsReCreateFlag();
    reorg = true;
  }
  if (M.DefValue() != T.DefValue())
    AddAlter(s, aTable, M, head + (M.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + M.DefValue()));
  if (M.Nullable != T.Nullable) {
    AddAlter(s, aTable, M, head + (M.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
    reorg = true;
  }
  // An identity, a generated expression or the LOB options change only by
  // rebuilding the column: the script says so instead of keeping silent.
  if (M.DB2GeneratedDef() != T.DB2GeneratedDef() || M.Rare().Logged != T.Rare().Logged ||
      M.Rare().Compact != T.Rare().Compact) {
    const std::string what = "Column " + aTable.RefObjName() + "." + M.ObjName() +
                             ": the GENERATED clause or the LOB options differ (wanted: " + Trim(M.TypeDef()) +
                             "); DB2 cannot alter them in place, change the column by hand";
    TStatement* st = s.SQLExec()->AddComment(aTable.GenComment(what));
    Warn(s, what, st);
  }
  return reorg;
}

// ---- MS SQL Server ------------------------------------------------------------------------

namespace {

// The table as ALTER TABLE names it: schema-qualified when the table has a
// schema (a bare name would reach the default schema's table).
std::string MSSQLTable(TSorvane& s, const TFldData& M) {
  if (const TDbObj* owner = M.OwnObj.get()) return owner->ObjFullName();
  return s.QuoteIdent(M.OwnName);
}

}  // namespace

void MSSQLAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string table = MSSQLTable(s, M);
  const std::string col = s.QuoteIdent(M.ObjName());
  // A column that becomes NOT NULL needs its default in place first.
  if (!M.Nullable && T.Nullable) {
    for (int i = 0; i < M.UseIn().Count(); ++i) {
      auto* ctr = ObjAs<TCtrData>(M.UseIn()[i]->Obj.get());
      if (ctr && ctr->ctType() == TConstraintType::ctDefault) ctr->CreateDependDef();
    }
  }
  if (M.DefValue() != T.DefValue()) {
    // Dropping what depends on T also drops T's own default constraint.
    T.DoBeforeDrop();
    // Without a master default there is nothing to add.
    if (!M.DefValue().empty()) {
      AddAlter(s, aTable, M, "ALTER TABLE " + table + " ADD DEFAULT " + M.DefValue() + " FOR " + col);
      aTable.SetViewsReCreateFlag();
    }
  }
  if (M.FieldTypeDef() != T.FieldTypeDef() || M.Collation() != T.Collation() || M.Nullable != T.Nullable) {
    T.DoBeforeDrop();
    if (M.Computed() || T.Computed()) {
      T.DropDependDef();
      M.CreateDependDef();
      aTable.SetViewsReCreateFlag();
    } else {
      std::string text = "ALTER TABLE " + table + " ALTER COLUMN " + col + " " + M.FieldTypeDef();
      if (!M.Collation().empty()) text += " COLLATE " + M.Collation();
      text += M.Nullable ? " NULL" : " NOT NULL";
      if (MSSQLConversionAllowed(M, T)) {
        AddAlter(s, aTable, M, text);
        aTable.SetViewsReCreateFlag();
      } else {
        s.SQLExec()->AddComment(BlockComment("Datatype conversion is not allowed: " + T.FieldTypeDef() + " -> " +
                                             M.FieldTypeDef() + "\r\n" + text));
      }
    }
  }
  if (M.RowGuidCol != T.RowGuidCol) {
    AddAlter(s, aTable, M,
             "ALTER TABLE " + table + " ALTER COLUMN " + col + (M.RowGuidCol ? " ADD ROWGUIDCOL" : " DROP ROWGUIDCOL"));
    aTable.SetViewsReCreateFlag();
  }
}

namespace {

using TTypeSet = EnumSet<TDBFieldType, 98>;

const TTypeSet kExactNumeric{T_::iftInteger, T_::iftBigInt,  T_::iftTinyInt, T_::iftSmallInt,
                             T_::iftBit,     T_::iftNumeric, T_::iftDecimal};

// The types SQL Server converts an old type (T) into in place; an old type
// without an entry allows no change of type.
TTypeSet MSSQLAllowedNewTypes(TDBFieldType aOld) {
  using enum TDBFieldType;
  switch (aOld) {
    case iftInteger:
    case iftBigInt:
    case iftTinyInt:
    case iftSmallInt:
    case iftBit:
    case iftNumeric:
    case iftDecimal:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar,
                                      iftTimeStamp, iftDateTime, iftSmallDateTime, iftBinary, iftVarBinary,
                                      iftMoney, iftSmallMoney, iftSqlVariant};
    case iftFloat:
    case iftReal:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar, iftDateTime,
                                      iftSmallDateTime, iftBinary, iftVarBinary, iftMoney, iftSmallMoney,
                                      iftSqlVariant};
    case iftVarchar:
    case iftChar:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar, iftText,
                                      iftNText, iftDateTime, iftSmallDateTime, iftImage, iftUniqueIdent,
                                      iftSqlVariant};
    case iftNChar:
    case iftNVarChar:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar, iftText,
                                      iftNText, iftDateTime, iftSmallDateTime, iftUniqueIdent, iftSqlVariant};
    case iftTimeStamp:
      return kExactNumeric + TTypeSet{iftVarchar, iftChar, iftDateTime, iftSmallDateTime, iftBinary,
                                      iftVarBinary, iftImage, iftMoney, iftSmallMoney};
    case iftDateTime:
    case iftSmallDateTime:
      return TTypeSet{iftVarchar, iftChar, iftNChar, iftNVarChar, iftDateTime, iftSmallDateTime, iftSqlVariant};
    case iftBinary:
    case iftVarBinary:
      return kExactNumeric + TTypeSet{iftVarchar, iftChar, iftNChar, iftNVarChar, iftTimeStamp, iftDateTime,
                                      iftSmallDateTime, iftBinary, iftVarBinary, iftImage, iftUniqueIdent,
                                      iftMoney, iftSmallMoney, iftSqlVariant};
    case iftMoney:
    case iftSmallMoney:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftTimeStamp, iftDateTime, iftSmallDateTime, iftBinary,
                                      iftVarBinary, iftMoney, iftSmallMoney, iftSqlVariant};
    case iftText: return TTypeSet{iftVarchar, iftChar, iftNText};
    case iftNText: return TTypeSet{iftText, iftNChar, iftNVarChar};
    case iftImage: return TTypeSet{iftTimeStamp, iftBinary, iftVarBinary};
    case iftUniqueIdent:
      return TTypeSet{iftVarchar, iftChar, iftNChar, iftNVarChar, iftBinary, iftVarBinary, iftSqlVariant};
    default: return TTypeSet{};
  }
}

}  // namespace

bool MSSQLConversionAllowed(const TFldData& M, const TFldData& T) {
  if (M.FieldType == T.FieldType) return true;
  return MSSQLAllowedNewTypes(T.FieldType).Contains(M.FieldType);
}

// ---- the MS SQL Server rebuild for column order ------------------------------------------

namespace {

bool MSSQLRebuildWanted(TSorvane& s) {
  const TObjs& target = *s.TObjs();
  return target.DatabaseType() == dbMSSQL && target.MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition;
}

// The columns of the table that are stored (not computed), quoted.
std::string StoredColumns(TSorvane& s, const TTblData& aTable) {
  std::string cols;
  for (const auto& entry : aTable.Flds) {
    if (entry.Obj->Computed()) continue;
    if (!cols.empty()) cols += ", ";
    cols += s.QuoteIdent(entry.Name);
  }
  return cols;
}

void CopyTableRows(TSorvane& s, const TTblData& aTable, const std::string& aFrom, const std::string& aInto) {
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string cols = StoredColumns(s, aTable);
  const bool identity = aTable.HasIdentity();
  if (identity)
    exec.Add("SET IDENTITY_INSERT " + aInto + " ON", TStatType::stStatement, aInto, TDbObject::dboTable,
             TDbOperation::odbUnknown);
  exec.Add("insert into " + aInto + "(" + cols + ")\r\nselect " + cols + " from " + aFrom, TStatType::stInsert, aInto,
           TDbObject::dboTable, TDbOperation::odbInsert);
  if (identity)
    exec.Add("SET IDENTITY_INSERT " + aInto + " OFF", TStatType::stStatement, aInto, TDbObject::dboTable,
             TDbOperation::odbUnknown);
}

// Drops the target table with what depends on it. The general drop keeps a
// table the master still has; the rebuild must drop it all the same, or the
// rows would be copied back into the old table.
void DropTargetTable(TSorvane& s, TTblData& R) {
  R.DoBeforeDrop();
  if (R.ObjCreated()) {
    for (auto& entry : R.Flds) entry.Obj->SetObjCreated(false);
    s.SQLExec()->Add(R.DropDef(), TStatType::stStatement, R.ObjName(), TDbObject::dboTable, TDbOperation::odbDrop);
    R.SetObjCreated(false);
  }
  R.DoAfterDrop();
}

// Copies the rows into "qor$" + the table's name, drops the table, creates it
// in the master's column order, copies the rows back and drops the copy.
void RecreateTable(TSorvane& s, TTblData& T, TTblData& R) {
  TCustomSQLExec& exec = *s.SQLExec();
  s.DoLogNextLine("ReCreate table (upd. column position): " + T.ObjFullName());
  const std::string fullName = T.ObjFullName();
  const std::string name = T.ObjName();
  T.SetObjName("qor$" + name);
  const std::string copyName = T.ObjFullName();
  exec.Add(T.CreateDef(), TStatType::stStatement, copyName, TDbObject::dboTable, TDbOperation::odbCreate);
  T.SetObjName(name);

  CopyTableRows(s, T, fullName, copyName);
  DropTargetTable(s, R);
  T.CreateDependDef();
  CopyTableRows(s, T, copyName, fullName);

  T.SetObjName("qor$" + name);
  exec.Add(T.DropDef(), TStatType::stStatement, copyName, TDbObject::dboTable, TDbOperation::odbDrop);
  T.SetObjName(name);
}

// Whether the target's column order will differ from the master's once the
// table passes are through: columns added or to be dropped, or the same
// columns in another order.
bool ColumnOrderChanges(TTblData& T, TTblData& R) {
  if (T.UpdateFieldPosition()) return true;
  if (!R.CompExclude)
    for (const auto& entry : R.Flds)
      if (entry.Obj->ObjCreated() && T.Flds.IndexOf(entry.Name) < 0) return true;
  if (T.Flds.Count() != R.Flds.Count()) return false;
  for (const auto& entry : T.Flds) {
    TFldData* r = R.Flds.FindObject(entry.Name);
    if (!r) return false;
    if (r->Position != entry.Obj->Position) return true;
  }
  return false;
}

// After the rebuild the target's columns stand where the master's do.
void TakeOverPositions(TTblData& T, TTblData& R) {
  for (auto& entry : R.Flds) {
    TFldData* m = T.Flds.FindObject(entry.Name);
    if (!m) continue;
    entry.Obj->Position = m->Position;
    entry.Obj->PositionTarget = m->Position;
    m->PositionTarget = m->Position;
  }
}

bool KindCompared(const TDbObj& aObj, TCmpObjSetType aCompared) {
  using enum TCmpObjType;
  if (ObjAs<const TIdxData>(&aObj)) return aCompared.Contains(coIndex);
  if (ObjAs<const TTrgData>(&aObj)) return aCompared.Contains(coTrigger);
  if (ObjAs<const TViwData>(&aObj)) return aCompared.Contains(coView);
  if (auto* ctr = ObjAs<const TCtrData>(&aObj)) {
    switch (ctr->ctType()) {
      case TConstraintType::ctPKey: return aCompared.Contains(coPrimaryKey);
      case TConstraintType::ctUnique: return aCompared.Contains(coUnique);
      case TConstraintType::ctFKey: return aCompared.Contains(coForeignKey);
      case TConstraintType::ctCheck:
      case TConstraintType::ctDefault:
      case TConstraintType::ctNotNull: return aCompared.Contains(coCheck);
      default: return true;
    }
  }
  return true;
}

// The order in which dropped dependants come back: views, indexes, the
// constraints in the order of the constraint phases, triggers.
int RestoreRank(const TDbObj& aObj) {
  if (ObjAs<const TViwData>(&aObj)) return 0;
  if (ObjAs<const TIdxData>(&aObj)) return 1;
  if (auto* ctr = ObjAs<const TCtrData>(&aObj)) {
    switch (ctr->ctType()) {
      case TConstraintType::ctNotNull: return 2;
      case TConstraintType::ctPKey: return 3;
      case TConstraintType::ctUnique: return 4;
      case TConstraintType::ctFKey: return 5;
      case TConstraintType::ctCheck: return 6;
      default: return 7;
    }
  }
  return 8;
}

// Whether a pass after the column alteration creates the master's version of
// a dropped target object again.
bool CreatedByLaterPass(const TDbObj& aObj, TCmpObjSetType aCompared) {
  using enum TCmpObjType;
  if (!aObj.RefObj() || !KindCompared(aObj, aCompared)) return false;
  if (auto* ctr = ObjAs<const TCtrData>(&aObj)) {
    switch (ctr->ctType()) {
      // Defaults have their run of the constraint pass only with procedures.
      case TConstraintType::ctDefault: return aCompared.Contains(coProcedure);
      case TConstraintType::ctKey:
      case TConstraintType::ctReferences: return false;
      default: return true;
    }
  }
  return true;
}

// Rebuilds the tables and gives back every view, index, constraint and
// trigger of the target that the rebuild dropped: the master's version when
// the kind is compared and the master has it, else the target's own, so that
// nothing the user chose to keep is lost. With aPassesFollow the master's
// versions are left to the creating passes still to come.
void RebuildTables(TSorvane& s, const std::vector<TTblData*>& aTables, bool aPassesFollow) {
  if (aTables.empty()) return;
  TObjs& target = *s.TObjs();
  std::vector<TDbObj*> dependants;
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&target.Viw, &target.Idx, &target.Ctr, &target.Trg})
    for (int i = 0; i < list->Count(); ++i)
      if ((*list)[i]->ObjCreated()) dependants.push_back((*list)[i]);

  // What depends on any of the tables goes first, so that no table is
  // dropped while another one still refers to it.
  for (TTblData* T : aTables) Counterpart(*T)->DoBeforeDrop();
  for (TTblData* T : aTables) {
    TTblData& R = *Counterpart(*T);
    RecreateTable(s, *T, R);
    T->SetUpdateFieldPosition(false);
    TakeOverPositions(*T, R);
  }

  const TCmpObjSetType compared = s.CompareObjects();
  for (int rank = 0; rank <= 8; ++rank) {
    for (TDbObj* obj : dependants) {
      if (RestoreRank(*obj) != rank || obj->ObjCreated()) continue;
      if (aPassesFollow && CreatedByLaterPass(*obj, compared)) continue;
      TDbObj* master = obj->RefObj();
      TDbObj& restored = master && KindCompared(*obj, compared) ? *master : *obj;
      restored.CreateDependDef();
      // Created with its real body: nothing is owed to the trigger passes.
      if (auto* trg = ObjAs<TTrgData>(&restored)) trg->SetRestoreBody(false);
    }
  }
}

// The master tables with a counterpart that satisfy aWanted.
template <class Pred>
std::vector<TTblData*> TablesToRebuild(TSorvane& s, Pred aWanted) {
  std::vector<TTblData*> tables;
  TObjs& master = *s.MObjs();
  for (int i = 0; i < master.Tbl.Count(); ++i) {
    auto* T = master.Tbl[i];
    if (!T || T->CompExclude) continue;
    TTblData* R = Counterpart(*T);
    if (R && aWanted(*T, *R)) tables.push_back(T);
  }
  return tables;
}

}  // namespace

void RecreateTablesForColumnOrder(TSorvane& s) {
  if (!MSSQLRebuildWanted(s)) return;
  // The tables found by AlterTableColumns are rebuilt already; this catches
  // any table marked since.
  RebuildTables(s, TablesToRebuild(s, [](TTblData& T, TTblData&) { return T.UpdateFieldPosition(); }), false);
  // A table of the master alone is created in the master's order anyway.
  TObjs& master = *s.MObjs();
  for (int i = 0; i < master.Tbl.Count(); ++i)
    if (auto* T = master.Tbl[i]; T && !T->RefObj() && T->UpdateFieldPosition())
      T->SetUpdateFieldPosition(false);
}

// ---- the entry point -------------------------------------------------------------------

namespace {

// A master table with a counterpart, and the place of its columns' findings.
struct TAlteredTable {
  TTblData* Master;
  TTblData* Target;
  bool Aligned;
  std::size_t First;
};

// What the alteration reads of a master column before it writes anything:
// the target's column it is compared with, whether their texts are
// certainly the same (SameTextsAs), and whether the column has nothing to
// write at all: no counterpart, left out, or the same texts and, where
// descriptions are compared, the same description. No alteration changes
// what Quiet reads of another column.
struct TColumnTexts {
  TFldData* Counterpart = nullptr;
  bool SameTexts = false;
  bool Quiet = false;
};

}  // namespace

namespace {

enum class TTypeFamily : std::uint8_t { tfOther, tfText, tfLongText, tfInteger, tfExact, tfFloat, tfDate, tfTime,
                                         tfTimeStamp };

TTypeFamily FamilyOf(TDBFieldType t) {
  using enum TTypeFamily;
  using enum TDBFieldType;
  switch (t) {
    case iftVarchar: case iftChar: case iftLongVarchar: case iftVarChar2: case iftNChar: case iftNVarChar:
    case iftNVarChar2: case iftCstring: case iftNationalChar: case iftSysName: case iftGraphic:
    case iftVarGraphic: case iftTinyText: return tfText;
    case iftText: case iftNText: case iftClob: case iftNClob: case iftDbClob: case iftMediumText:
    case iftLongText: case iftLong: return tfLongText;
    case iftTinyInt: case iftSmallInt: case iftInt2: case iftMediumInt: case iftInteger: case iftInt4:
    case iftSerial: case iftBigInt: case iftInt8: case iftBigSerial: return tfInteger;
    case iftNumeric: case iftDecimal: case iftNumber: case iftMoney: case iftSmallMoney: return tfExact;
    case iftFloat: case iftFloat4: case iftReal: case iftDoublePrecision: case iftFloat8: case iftDouble:
    case iftDecFloat: return tfFloat;
    case iftDate: return tfDate;
    case iftTime: case iftTimeTZ: return tfTime;
    case iftTimeStamp: case iftTimeStampTZ: case iftDateTime: case iftDateTime2: case iftSmallDateTime:
    case iftDateTimeOffset: return tfTimeStamp;
    default: return tfOther;
  }
}

// The decimal digits of the largest value of an integer type.
int IntegerDigits(TDBFieldType t) {
  using enum TDBFieldType;
  switch (t) {
    case iftTinyInt: return 3;
    case iftSmallInt: case iftInt2: return 5;
    case iftMediumInt: return 8;
    case iftBigInt: case iftInt8: case iftBigSerial: return 19;
    default: return 10;
  }
}

int TextLength(const TFldData& f) {
  using enum TDBFieldType;
  if (f.FieldType == iftTinyText) return 255;
  return f.CharLength != 0 ? f.CharLength : f.FieldLength;
}

bool RealIsDouble(TDBFieldType t) { return t != TDBFieldType::iftFloat4 && t != TDBFieldType::iftReal; }

}  // namespace

bool TypeChangeCutsValues(const TFldData& aFrom, const TFldData& aTo) {
  using enum TTypeFamily;
  using enum TDBFieldType;
  const TTypeFamily from = FamilyOf(aFrom.FieldType);
  const TTypeFamily to = FamilyOf(aTo.FieldType);
  if (aFrom.FieldType == iftUnknown || aTo.FieldType == iftUnknown || aFrom.FieldType == iftDomain ||
      aTo.FieldType == iftDomain)
    return false;
  // Digits before and after the point; a precision of 0 is the type's widest.
  auto wholeDigits = [](const TFldData& f) { return f.Precision > 0 ? f.Precision - f.Scale : 1000; };
  switch (to) {
    case tfLongText: return from == tfOther && aFrom.FieldType != aTo.FieldType;
    case tfText: {
      const int length = TextLength(aTo);
      if (length < 0) return false;  // MAX
      switch (from) {
        case tfText: {
          const int was = TextLength(aFrom);
          return was < 0 || length < was;
        }
        // The longest value with its sign.
        case tfInteger: return length < IntegerDigits(aFrom.FieldType) + 1;
        case tfExact: return aFrom.Precision <= 0 || length < aFrom.Precision + 2;
        case tfDate: return length < 10;
        case tfTime: return length < 13;
        case tfTimeStamp: return length < 24;
        default: return true;
      }
    }
    case tfInteger:
      if (from == tfInteger) return IntegerDigits(aTo.FieldType) < IntegerDigits(aFrom.FieldType);
      if (from == tfExact) return aFrom.Scale > 0 || wholeDigits(aFrom) > IntegerDigits(aTo.FieldType);
      return true;
    case tfExact:
      if (aTo.Precision <= 0) return from != tfInteger && from != tfExact;
      if (from == tfInteger) return wholeDigits(aTo) < IntegerDigits(aFrom.FieldType);
      if (from == tfExact) return aTo.Scale < aFrom.Scale || wholeDigits(aTo) < wholeDigits(aFrom);
      return true;
    case tfFloat:
      if (from == tfFloat) return RealIsDouble(aFrom.FieldType) && !RealIsDouble(aTo.FieldType);
      return from != tfInteger && from != tfExact;
    case tfDate: return from != tfDate;
    case tfTime: return from != tfTime;
    case tfTimeStamp: return from != tfDate && from != tfTimeStamp;
    case tfOther: return aFrom.FieldType != aTo.FieldType;
  }
  return false;
}

namespace {

// Marks the first statement of a column's alteration when its type change
// can cut values (written from aFirst on).
void MarkCutValues(TSorvane& s, const TTblData& aTable, const TFldData& M, const TFldData& T, int aFirst) {
  TCustomSQLExec& exec = *s.SQLExec();
  if (aFirst >= exec.StatementsCount() || !TypeChangeCutsValues(T, M)) return;
  for (int i = aFirst; i < exec.StatementsCount(); ++i)
    if (TStatement* st = exec.GetStatement(i); st->Typ != TStatType::stComment) {
      exec.MarkDataLoss(st, "Column " + aTable.ObjFullName() + "." + s.QuoteIdent(M.ObjName()) + " changes from " +
                                T.FieldTypeDef() + " to " + M.FieldTypeDef() + ": values may be cut or lost");
      return;
    }
}

}  // namespace

void AlterTableColumns(TSorvane& s) {
  const TDatabaseType targetType = s.TObjs()->DatabaseType();
  const bool descriptions = s.CompareObjects().Contains(TCmpObjType::coDescription);
  bool flag = false;
  TObjs& master = *s.MObjs();
  TScratchVector<TAlteredTable> tables;
  tables.reserve(static_cast<std::size_t>(master.Tbl.Count()));
  std::size_t columns = 0;
  for (int i = 0; i < master.Tbl.Count(); ++i) {
    auto* table = master.Tbl[i];
    if (!table || table->CompExclude) continue;
    TTblData* R = Counterpart(*table);
    if (!R) continue;
    tables.push_back({table, R, s.ColumnsAligned(*table, *R), columns});
    columns += static_cast<std::size_t>(table->Flds.Count());
  }
  // The alterations write the script and marks that no finding reads: the
  // findings are made first.
  const TScratchArray<TColumnTexts> findings = FindPerColumn<TColumnTexts>(
      master, *s.TObjs(), tables, columns,
      [descriptions](const TAlteredTable& t, const TFldData& M, int f, TColumnTexts& aFinding) {
        TFldData* T = t.Aligned ? t.Target->Flds[f] : t.Target->Flds.FindObject(M.ObjName());
        aFinding.Counterpart = T;
        aFinding.SameTexts = T && !M.CompExclude && M.SameTextsAs(*T);
        aFinding.Quiet = !T || M.CompExclude ||
                         (aFinding.SameTexts && (!descriptions || M.Description() == T->Description()));
      });
  for (const TAlteredTable& altered : tables) {
    TTblData* table = altered.Master;
    TTblData* R = altered.Target;
    if (targetType == dbMySQL && table->Flds.Count() == R->Flds.Count()) MySQLColumnOrder(s, *table, *R);
    // Most tables of a pair have nothing to alter: their columns are not
    // visited again.
    const auto first = findings.begin() + static_cast<std::ptrdiff_t>(altered.First);
    if (std::all_of(first, first + table->Flds.Count(), [](const TColumnTexts& c) { return c.Quiet; })) continue;
    bool reorg = false;
    for (int f = 0; f < table->Flds.Count(); ++f) {
      TFldData& M = *table->Flds[f];
      const TColumnTexts& finding = findings[altered.First + static_cast<std::size_t>(f)];
      TFldData* T = finding.Counterpart;
      if (!T || M.CompExclude) continue;
      if (!finding.SameTexts && M.Def() != T->Def()) {
        const int first = s.SQLExec()->StatementsCount();
        switch (targetType) {
          case dbInterBase: IBAlterColumn(s, *table, M, *T, flag); break;
          case dbSybaseASA: ASAAlterColumn(s, *table, M, *T); break;
          case dbMySQL: MySQLAlterColumn(s, *table, M, *T); break;
          case dbOracle: OracleAlterColumn(s, *table, M, *T); break;
          case dbMSSQL: MSSQLAlterColumn(s, *table, M, *T); break;
          case dbPostgreSQL: PGAlterColumn(s, *table, M, *T); break;
          case dbSybaseASE: ASEAlterColumn(s, *table, M, *T); break;
          case dbDB2: reorg = DB2AlterColumn(s, *table, M, *T) || reorg; break;
          default: break;
        }
        MarkCutValues(s, *table, M, *T, first);
      }
      if (!finding.SameTexts) PGSetStatistics(s, *table, M, T);
      if (descriptions && M.Description() != T->Description()) s.SQLExec()->AddDescription(&M);
    }
    if (reorg) AddDB2Reorg(s, *table);
  }
  if (flag) s.SQLExec()->AddComment("\r\n");

  // SQL Server rebuilds a table to change its column order. It is done here,
  // before the passes that create indexes, keys, triggers and views and
  // restore routine bodies run, so that they give back what the rebuild
  // drops or empties.
  if (MSSQLRebuildWanted(s)) RebuildTables(s, TablesToRebuild(s, ColumnOrderChanges), true);
}

}  // namespace qor
