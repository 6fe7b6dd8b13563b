// The alteration of paired columns: what the dialects' routines share, and
// the run over every table pair that hands each column to the target
// dialect's routine.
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
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorPGForms.h"
#include "model/dialects/qorResWords.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

using enum TDatabaseType;
using T_ = TDBFieldType;

TStatement* AddColumnAlter(TSorvane& s, const TTblData& aTable, const TFldData& M, const std::string& aText) {
  return s.SQLExec()->Add(aText, TStatType::stStatement, M.ObjName(), TDbObject::dboField, TDbOperation::odbAlter,
                          aTable.RefObjName());
}

void WarnColumnAlter(TSorvane& s, const std::string& aText, TStatement* aStatement) {
  s.WrnScript().Add(aText, aStatement);
}

TTblData* TargetTableOf(TTblData& aTable) { return ObjAs<TTblData>(aTable.RefObj()); }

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
    case iftTinyInt: case iftSmallInt: case iftInt2: case iftSmallSerial: case iftMediumInt: case iftInteger:
    case iftInt4: case iftSerial: case iftBigInt: case iftInt8: case iftBigSerial: return tfInteger;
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
    case iftSmallInt: case iftInt2: case iftSmallSerial: return 5;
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

bool RealIsDouble(TDBFieldType t, const TDialectTraits& aDialect) {
  if (t == TDBFieldType::iftFloat) return !aDialect.FloatIsSingle;
  return t != TDBFieldType::iftFloat4 && t != TDBFieldType::iftReal;
}

// The fractional digits of seconds a time type keeps; -1 when unknown. A
// precision of 0 is none where the dialect writes none for no digits.
int FractionDigits(const TFldData& f, const TDialectTraits& aDialect) {
  if (f.Precision != 0 || f.ZeroPrecision) return f.Precision;
  return aDialect.TimeFractionByDefault;
}

bool FewerFractionDigits(const TFldData& aFrom, const TFldData& aTo, const TDialectTraits& aDialect) {
  const int was = FractionDigits(aFrom, aDialect);
  const int now = FractionDigits(aTo, aDialect);
  return was >= 0 && now >= 0 && now < was;
}

}  // namespace

bool TypeChangeCutsValues(const TFldData& aFrom, const TFldData& aTo, TDatabaseType aType) {
  const TDialectTraits& dialect = DialectTraits(aType);
  using enum TTypeFamily;
  using enum TDBFieldType;
  const TTypeFamily from = FamilyOf(aFrom.FieldType);
  const TTypeFamily to = FamilyOf(aTo.FieldType);
  if (aFrom.FieldType == iftUnknown || aTo.FieldType == iftUnknown || aFrom.FieldType == iftDomain ||
      aTo.FieldType == iftDomain)
    return false;
  // A moment with its zone and a local time are different values: the
  // server converts between them by the session's zone.
  auto zoned = [](const TFldData& f) {
    return f.FieldType == iftTimeTZ || f.FieldType == iftTimeStampTZ || f.FieldType == iftDateTimeOffset ||
           f.WithTimeZone || f.WithLocalTimeZone;
  };
  if ((from == tfTime || from == tfTimeStamp) && (to == tfTime || to == tfTimeStamp) && zoned(aFrom) != zoned(aTo))
    return true;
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
      if (from == tfFloat) return RealIsDouble(aFrom.FieldType, dialect) && !RealIsDouble(aTo.FieldType, dialect);
      return from != tfInteger && from != tfExact;
    case tfDate: return from != tfDate;
    case tfTime: return from != tfTime || FewerFractionDigits(aFrom, aTo, dialect);
    case tfTimeStamp:
      if (from == tfTimeStamp) return FewerFractionDigits(aFrom, aTo, dialect);
      return from != tfDate;
    case tfOther: return aFrom.FieldType != aTo.FieldType;
  }
  return false;
}

namespace {

// A column's type as the warning shows it: with the fractional digits of
// its seconds where the type text leaves them out.
std::string ShownType(const TFldData& f) {
  std::string s = f.FieldTypeDef();
  const TTypeFamily family = FamilyOf(f.FieldType);
  if ((family == TTypeFamily::tfTime || family == TTypeFamily::tfTimeStamp) && f.Precision != 0 &&
      s.find('(') == std::string::npos)
    s += "(" + std::to_string(f.Precision) + ")";
  return s;
}

// Marks the first statement of a column's alteration when its type change
// can cut values (written from aFirst on).
void MarkCutValues(TSorvane& s, const TTblData& aTable, const TFldData& M, const TFldData& T, int aFirst) {
  TCustomSQLExec& exec = *s.SQLExec();
  if (aFirst >= exec.StatementsCount() || !TypeChangeCutsValues(T, M, s.TObjs()->DatabaseType())) return;
  for (int i = aFirst; i < exec.StatementsCount(); ++i)
    if (TStatement* st = exec.GetStatement(i); st->Typ != TStatType::stComment) {
      exec.MarkDataLoss(st, "Column " + aTable.ObjFullName() + "." + s.QuoteIdent(M.ObjName()) + " changes from " +
                                ShownType(T) + " to " + ShownType(M) + ": values may be cut or lost");
      return;
    }
}

}  // namespace

void AlterTableColumns(TSorvane& s) {
  // The types without a dialect of their own alter no column.
  static const TColumnAlterer kNoAlterer{};
  static const TDialectRenders<TColumnAlterer> kAlterers(
      {&kIBColumnAlterer, &kASAColumnAlterer, &kASEColumnAlterer, &kMySQLColumnAlterer, &kOracleColumnAlterer,
       &kMSSQLColumnAlterer, &kPGColumnAlterer, &kDB2ColumnAlterer},
      kNoAlterer);
  const TColumnAlterer& alterer = kAlterers[s.TObjs()->DatabaseType()];
  const bool descriptions = s.CompareObjects().Contains(TCmpObjType::coDescription);
  TColumnAlterRun run;
  TObjs& master = *s.MObjs();
  TScratchVector<TAlteredTable> tables;
  tables.reserve(static_cast<std::size_t>(master.Tbl.Count()));
  std::size_t columns = 0;
  for (int i = 0; i < master.Tbl.Count(); ++i) {
    auto* table = master.Tbl[i];
    if (!table || table->CompExclude) continue;
    TTblData* R = TargetTableOf(*table);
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
    if (alterer.BeforeColumns) alterer.BeforeColumns(s, *table, *R);
    // Most tables of a pair have nothing to alter: their columns are not
    // visited again.
    const auto first = findings.begin() + static_cast<std::ptrdiff_t>(altered.First);
    if (std::all_of(first, first + table->Flds.Count(), [](const TColumnTexts& c) { return c.Quiet; })) continue;
    run.Reorg = false;
    for (int f = 0; f < table->Flds.Count(); ++f) {
      TFldData& M = *table->Flds[f];
      const TColumnTexts& finding = findings[altered.First + static_cast<std::size_t>(f)];
      TFldData* T = finding.Counterpart;
      if (!T || M.CompExclude) continue;
      run.DescriptionWritten = false;
      if (!finding.SameTexts && M.Def() != T->Def()) {
        const int first = s.SQLExec()->StatementsCount();
        if (alterer.AlterColumn) alterer.AlterColumn(s, *table, M, *T, run);
        MarkCutValues(s, *table, M, *T, first);
        // Rows that hold NULL in the column make the server refuse it.
        if (!M.Nullable && T->Nullable)
          s.SQLExec()->MarkRowRiskFrom(first,
                                       "Column " + table->ObjFullName() + "." + s.QuoteIdent(M.ObjName()) +
                                           " is set NOT NULL: may fail where the table holds rows",
                                       "NOT NULL");
      }
      if (!finding.SameTexts) PGSetStatistics(s, *table, M, T);
      if (descriptions && M.Description() != T->Description() && !run.DescriptionWritten)
        s.SQLExec()->AddDescription(&M);
    }
    if (run.Reorg) AddDB2Reorg(s, *table);
  }
  if (run.BlankLineAtEnd) s.SQLExec()->AddComment("\r\n");
  if (alterer.AfterTables) alterer.AfterTables(s);
}

}  // namespace qor
