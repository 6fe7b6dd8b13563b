// PostgreSQL column alteration: ALTER COLUMN TYPE with its USING cast,
// serial columns and their sequences, defaults and statistics.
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

// ---- PostgreSQL --------------------------------------------------------------------------

namespace {

bool PGSerial(const TFldData& aFld) {
  return PGSerialType(aFld.FieldType);
}

// The type a column holds: a serial column is an integer column.
std::string PGStoredType(const TFldData& aFld) {
  switch (aFld.FieldType) {
    case T_::iftSmallSerial: return "smallint";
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
    case T_::iftSmallSerial:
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
void PGSerialDefault(TSorvane& s, TTblData& aTable, TFldData& M, const TFldData& T, const std::string& aHead) {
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
    exec.Add("CREATE SEQUENCE " + name + (M.FieldType != T_::iftBigSerial ? " AS " + PGStoredType(M) : ""),
             TStatType::stStatement,
             implicitName, TDbObject::dboGenerator, TDbOperation::odbCreate);
  // A default that draws from it already stays.
  const std::string draw = "nextval(" + QuotedStr(name) + "::regclass)";
  if (!SameText(T.DefValue(), draw)) AddColumnAlter(s, aTable, M, aHead + " SET DEFAULT " + draw);
  if (!sequence || sequence->OwnedBy != owner)
    exec.Add("ALTER SEQUENCE " + name + " OWNED BY " + owner, TStatType::stStatement,
             sequence ? sequence->ObjName() : implicitName, TDbObject::dboGenerator, TDbOperation::odbAlter);
  if (sequence) {
    // It takes the shape serial gives its sequences: a new one's options, of
    // the column's type.
    std::string clauses;
    for (const std::string& c : PGSequenceClauses(nullptr, PGStoredType(M), sequence, PGSequenceType(*sequence)))
      clauses += " " + c;
    if (!clauses.empty())
      exec.Add("ALTER SEQUENCE " + name + clauses, TStatType::stStatement, sequence->ObjName(), TDbObject::dboGenerator,
               TDbOperation::odbAlter);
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
  const TTblData* targetTable = TargetTableOf(aTable);
  // A default, NOT NULL or identity changes in place: nothing that depends
  // on the column sees it.
  auto alter = [&](const std::string& aClause) { AddColumnAlter(s, aTable, M, head + aClause); };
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
  if (const std::string type = PGStoredType(M); (type != PGStoredType(T) || M.Collation() != T.Collation()) &&
                                                 !T.Rare().ReadByMatViews.empty()) {
    // A materialized view passed over reads the column: the server refuses
    // the new type under it, and the rest of the update with it.
    const std::string text = "Column " + aTable.ObjFullName() + "." + s.QuoteIdent(M.ObjName()) +
                             " is read by the materialized view " + T.Rare().ReadByMatViews.str() +
                             ": its new type " + type + " is left out";
    s.WrnScript().Add(text, nullptr);
    s.DoLogNextLine("Warning: " + text);
  } else if (type != PGStoredType(T) || M.Collation() != T.Collation()) {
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
    PGSerialDefault(s, aTable, M, T, head);
  } else if (!serial && PGSerial(T)) {
    alter(M.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + M.DefValue());
    // The sequence serial made goes with the default that used it, unless
    // the master holds it as a sequence of its own (the sequence creation
    // left it standing): then it only leaves the column, with its value.
    const std::string implicitName = aTable.RefObjName() + "_" + M.ObjName() + "_seq";
    const TGnrData* kept = s.MObjs()->GetGenerator(QualifiedName(aTable.Schema(), implicitName));
    // It takes the master's options, serial's being a new sequence's of the
    // column's type.
    std::string options;
    if (kept)
      for (const std::string& c : PGSequenceClauses(kept, PGSequenceType(*kept), nullptr, PGStoredType(T)))
        options += " " + c;
    s.SQLExec()->Add((kept ? "ALTER SEQUENCE " : "DROP SEQUENCE IF EXISTS ") + PGSerialSequence(aTable, M) +
                         (kept ? options + " OWNED BY NONE" : ""),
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
    const std::string seq = "pg_catalog.pg_get_serial_sequence(" + QuotedStr(aTable.ObjFullName()) + ", " +
                            QuotedStr(M.ObjName()) + ")";
    if (const std::string into = PGSequenceIntoBounds(M.Rare().SeqData.get(), type, T.Rare().SeqData.get(),
                                                      T.PgIdentityType(), seq);
        !into.empty())
      s.SQLExec()->Add(into, TStatType::stStatement, aTable.ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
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
  AddColumnAlter(s, aTable, M,
           "ALTER TABLE " + aTable.ObjFullName() + " ALTER COLUMN " + s.QuoteIdent(M.ObjName()) + " SET STATISTICS " +
               IntToStr(M.Rare().Statistics));
}

extern const TColumnAlterer kPGColumnAlterer{
    dbPostgreSQL, [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun&) {
      PGAlterColumn(s, aTable, M, T);
    }};

}  // namespace qor
