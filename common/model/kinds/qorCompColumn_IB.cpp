// InterBase/Firebird column alteration: ALTER TABLE where the server version
// has it, direct system-table updates where the user allows them.
#include <memory>

#include "model/kinds/qorCompColumn.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/compare/qorSorvane.h"

namespace qor {

using enum TDBFieldType;
using V = TIBSQLServerVersionType;

namespace {

// ---- versions and options

V TargetVersion(TSorvane& s) { return s.TObjs()->IBServerOptions().SQLServerVersion; }

// ALTER COLUMN .. TYPE: everything from InterBase 6 on.
bool AlterTypeServer(TSorvane& s) { return TargetVersion(s) >= V::st_InterBase_6x; }
// ALTER COLUMN .. SET DEFAULT / DROP DEFAULT: Firebird 2.1 and later.
bool AlterDefaultServer(TSorvane& s) { return TargetVersion(s) >= V::st_Firebird_21; }
// ALTER .. SET NOT NULL / DROP NOT NULL: Firebird 3.0 and later.
bool AlterNullServer(TSorvane& s) { return TargetVersion(s) >= V::st_Firebird_30; }
// Firebird 3.0, 4.0 and InterBase 2020 refuse direct updates of the system tables.
bool SysTableServer(TSorvane& s) { return TargetVersion(s) < V::st_Firebird_30; }
// Versions are compared by their place in the enumeration, so this takes in 5.x and whatever is
// listed before it. DomainInPlaceStep uses it to keep such servers away from ALTER COLUMN .. TYPE.
bool OldInterBase(TSorvane& s) { return TargetVersion(s) <= V::st_InterBase_5x; }

// ---- texts

std::string Lit(const std::string& aText) { return SQLQuotedStr(aText, TDatabaseType::dbInterBase); }
std::string Num(long long aValue) { return IntToStr(aValue); }


// The WHERE tail that finds the column's own domain in RDB$FIELDS.
std::string FieldSourceWhere(const std::string& aTbl, const std::string& aCol, bool aSpaced) {
  // The flag changes the spacing around the equals signs and nothing else; both forms find the
  // same row.
  const std::string eq = aSpaced ? " = " : "=";
  // Even a column of a plain type has a domain, one the server made for it, and RDB$FIELD_SOURCE
  // names it. An update with this tail changes that domain's row, not the column's, so it would
  // reach every column built on the same domain.
  return "  WHERE RDB$FIELD_NAME" + eq + "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n  WHERE RDB$FIELD_NAME" +
         eq + Lit(aCol) + " AND RDB$RELATION_NAME" + eq + Lit(aTbl) + ")";
}

// The context of one column change, passed through all the steps. It holds references, so it must
// not outlive the call that built it. The names tbl and col are kept unquoted: as identifiers they
// go through q(), as string values in system-table queries through Lit().
struct TAlter {
  TSorvane& s;
  TTblData& Table;
  TFldData& M;
  TFldData& T;
  std::string tbl;
  std::string col;

  TAlter(TSorvane& aSorvane, TTblData& aTable, TFldData& aM, TFldData& aT)
      : s(aSorvane), Table(aTable), M(aM), T(aT), tbl(aTable.RefObjName()), col(aM.ObjName()) {}

  std::string q(const std::string& aName) const { return s.QuoteIdent(aName); }
  // "/tbl(col)/", the tail of most warnings.
  std::string Where() const { return "/" + tbl + "(" + col + ")/"; }

  // Files the statement under the column with its table as parent. The pointer returned is what
  // Warn ties a warning to.
  TStatement* Add(const std::string& aText) const {
    return s.SQLExec()->Add(aText, TStatType::stStatement, col, TDbObject::dboField, TDbOperation::odbAlter, tbl);
  }
  TStatement* Comment(const TFldData& aBy, const std::string& aText) const {
    return s.SQLExec()->AddComment(aBy.GenComment(aText));
  }
  // aStatement may be null, for a warning that has no statement in the script to point at.
  void Warn(const std::string& aText, TStatement* aStatement) const { s.WrnScript().Add(aText, aStatement); }
  // A change the server cannot make: a comment in the script and an entry in
  // the warnings, never a statement it refuses.
  void Warning(const std::string& aText) const {
    const std::string text = "column " + q(tbl) + "." + q(col) + ": " + aText;
    Warn(text, Comment(M, "WARNING: " + text));
  }
  // Const here covers the reference, not the table behind it, so the mark lands on the caller's
  // table.
  void MarkViews() const { Table.SetViewsReCreateFlag(); }
  // Serves as the statement itself and, where the server cannot make the change, as the text
  // quoted in a comment.
  std::string AlterTypeText() const {
    return "ALTER TABLE " + q(tbl) + " ALTER COLUMN " + q(col) + " TYPE " + M.FieldTypeDef();
  }
};

// The base data of a column's domain in the column's own model, or null.
const TFldData* DomainBase(const TFldData& aFld) {
  // Null has three causes: the column has no domain, it belongs to no model, or its model does not
  // know the domain. Callers have to test for it. The result stays owned by the domain.
  if (aFld.DomainName.empty()) return nullptr;
  auto* objs = AsObjs(aFld.Objs());
  TDmnData* dmn = objs ? objs->GetDomain(aFld.DomainName) : nullptr;
  return dmn ? dmn->fData.get() : nullptr;
}

bool HasDomain(const TFldData& aFld) { return !aFld.DomainName.empty(); }

bool IsOneOf(TDBFieldType aType, std::initializer_list<TDBFieldType> aTypes) {
  for (TDBFieldType t : aTypes)
    if (aType == t) return true;
  return false;
}

bool IsString(TDBFieldType aType) { return IsOneOf(aType, {iftVarchar, iftChar, iftCstring}); }

}  // namespace

namespace {

// The characters the server asks of a text column to take every value of
// a column of type aType (scale aScale) in place; -1 when it takes none.
int IBTextLengthNeeded(TDBFieldType aType, int aScale) {
  // A scaled number needs one more character for its decimal point: the SMALLINT -32768 takes 6
  // characters, with scale 2 it reads -327.68 and takes 7.
  const int point = aScale != 0 ? 1 : 0;
  switch (aType) {
    // The integer lengths count the sign and the digits of the lowest value: -32768 has 6
    // characters, -2147483648 has 11, and the lowest BIGINT has a sign and 19 digits, 20 in all.
    case iftSmallInt: return 6 + point;
    case iftInteger: return 11 + point;
    case iftBigInt: return 20 + point;
    case iftFloat: return 15;
    case iftDoublePrecision: return 24;
    case iftDate: return 10;
    case iftTime: return 13;
    case iftTimeStamp: return 24;
    case iftBoolean: return 5;
    default: return -1;
  }
}

}  // namespace

bool IBSysTablesAllowed(TSorvane& s) { return s.IBCompareOptions().AllowDataTypeConversion && SysTableServer(s); }

int IBConversionSafety(const TFldData& M, const TFldData& T) {
  // Domains are replaced by their base data first, so that the comparison is between real types
  // and not between domain names.
  const TFldData* m = &M;
  const TFldData* t = &T;
  if (HasDomain(M)) m = DomainBase(M);
  if (HasDomain(T)) t = DomainBase(T);
  // A domain that cannot be resolved gives nothing to compare, and the change counts as a widening
  // one, which lets the callers go on with ALTER.
  if (!m || !t) return 1;

  int result;
  // The storage type has to match as well as the declared one: two NUMERIC columns stored in
  // different types are judged in the else branch. Among equal types only the lengths of VARCHAR
  // and CHAR are weighed: 20 to 30 gives 1, 30 to 20 gives -1.
  if (m->FieldType == t->FieldType && m->NumericFieldType == t->NumericFieldType) {
    result = 0;
    if (m->FieldType == iftVarchar || m->FieldType == iftChar)
      result = m->CharLength > t->CharLength ? 1 : (m->CharLength < t->CharLength ? -1 : 0);
  } else {
    // NUMERIC and DECIMAL are judged by the type they are stored in, so one stored as an integer
    // follows the INTEGER rules. Without a known storage type the declared one stands.
    auto storage = [](const TFldData& f) {
      if ((f.FieldType == iftNumeric || f.FieldType == iftDecimal) && f.NumericFieldType != iftUnknown)
        return f.NumericFieldType;
      return f.FieldType;
    };
    const TDBFieldType oldType = storage(*t);
    const TDBFieldType newType = storage(*m);
    // The old type picks the rule, the new one the answer. INTEGER to BIGINT gives 1, while
    // INTEGER to SMALLINT, FLOAT or DOUBLE PRECISION gives -1.
    switch (oldType) {
      case iftDoublePrecision: result = -1; break;
      case iftInteger: result = IsOneOf(newType, {iftFloat, iftDoublePrecision, iftSmallInt}) ? -1 : 1; break;
      case iftBigInt:
        result = IsOneOf(newType, {iftInteger, iftFloat, iftDoublePrecision, iftSmallInt}) ? -1 : 1;
        break;
      case iftFloat: result = newType == iftDoublePrecision ? 1 : -1; break;
      case iftVarchar:
      case iftChar: result = IsOneOf(newType, {iftVarchar, iftChar}) ? 1 : -1; break;
      case iftBlob: result = -1; break;
      case iftSmallInt:
        result = IsOneOf(newType, {iftInteger, iftBigInt, iftFloat, iftDoublePrecision}) ? 1 : -1;
        break;
      default: result = 1; break;
    }
    // The server turns a number, date or time into text only where the text
    // holds its longest value ("must be at least N characters").
    if (result > 0 && IsString(newType) && !IsString(oldType)) {
      // An INTEGER with scale 2 needs 11 + 1 = 12 characters: VARCHAR(12) keeps the 1, VARCHAR(11)
      // turns it into -1. The scale is that of the old column, whose values have to fit.
      const int needed = IBTextLengthNeeded(oldType, t->Scale);
      if (needed < 0 || m->CharLength < needed) result = -1;
    }
  }
  // Tested last because it overrides whatever the element types gave: other array bounds are never
  // a safe conversion.
  if (m->ArrayBoundsDiff(*t)) result = -1;
  return result;
}

// ---- the system-table way -----------------------------------------------------------------

namespace {

// The RDB$FIELDS update that gives the column M's plain type; empty for a
// type without one.
std::string SysTableTypeUpdate(const TAlter& a) {
  const TFldData& M = a.M;
  const std::string s1 = FieldSourceWhere(a.tbl, a.col, false);
  // The shared head ends at the length, so each case that uses it goes on with its own length and
  // type code.
  const std::string typeSet = "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=";
  TDBFieldType type = M.FieldType;
  // Dialect 1 keeps a DATE with its time of day: the type of TIMESTAMP.
  if (type == iftDate && a.s.TObjs()->IBServerOptions().SQLDialect == 1) type = iftTimeStamp;
  switch (type) {
    case iftDoublePrecision: return typeSet + "8, RDB$FIELD_TYPE=27\r\n" + s1;
    case iftFloat: return typeSet + "4, RDB$FIELD_TYPE=10\r\n" + s1 + "\r\n";
    case iftNumeric:
    case iftDecimal: {
      // The precision picks the storage: up to 4 digits take 2 bytes, up to 9 take 4, more take 8,
      // where the type code depends on the on-disk structure. NUMERIC(9,2) is written with length
      // 4, type 8, precision 9, scale -2 and sub-type 1.
      std::string length = "8", code;
      if (M.Precision <= 4) {
        length = "2";
        code = "7";
      } else if (M.Precision <= 9) {
        length = "4";
        code = "8";
      } else {
        code = a.s.TObjs()->IBServerOptions().ODS_GE10() ? "16" : "27";
      }
      // The system tables keep the scale negated, hence the minus sign; the cast comes first so
      // that the negation is done on a wide signed number.
      return "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + length + ", RDB$FIELD_TYPE=" + code +
             ",\r\nRDB$CHARACTER_LENGTH=0, RDB$FIELD_PRECISION=" + Num(M.Precision) +
             ", RDB$FIELD_SCALE=" + Num(-static_cast<long long>(M.Scale)) +
             ", RDB$FIELD_SUB_TYPE=" + (type == iftNumeric ? "1" : "2") + "\r\n" + s1;
    }
    case iftBigInt: return typeSet + "8, RDB$FIELD_TYPE=16\r\n" + s1;
    case iftInteger: return typeSet + "4, RDB$FIELD_TYPE=8\r\n" + s1;
    case iftSmallInt: return typeSet + "2, RDB$FIELD_TYPE=7\r\n" + s1;
    case iftVarchar:
    case iftChar:
      // Without a length there is nothing valid to write, and the empty text makes the caller add
      // no statement. Otherwise both lengths are set together: RDB$FIELD_LENGTH counts bytes,
      // RDB$CHARACTER_LENGTH characters, and they differ in a multi-byte character set.
      if (M.FieldLength == 0) return {};
      return typeSet + Num(M.FieldLength) + ", RDB$CHARACTER_LENGTH=" + Num(M.CharLength) +
             ",\r\n RDB$FIELD_TYPE=" + (type == iftVarchar ? "37" : "14") + "\r\n" + s1 + "\r\n";
    case iftBlob:
      return "UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=8,\r\n RDB$FIELD_TYPE=261, RDB$FIELD_SUB_TYPE=" +
             Num(M.BlobSubType) + "\r\n" + s1 + "\r\n";
    case iftDate:
    case iftTime:
    case iftTimeStamp: {
      // A DATE of dialect 1 has become iftTimeStamp by now and takes 8 bytes and type 35; in the
      // other dialects it keeps 4 bytes and type 12.
      const char* length = type == iftTimeStamp ? "8" : "4";
      const char* code = type == iftDate ? "12" : (type == iftTime ? "13" : "35");
      return std::string("UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=") + length + ",\r\n  RDB$FIELD_TYPE = " + code +
             "\r\n" + FieldSourceWhere(a.tbl, a.col, true) + "\r\n";
    }
    default: return {};
  }
}

}  // namespace

void IBAlterColumnSysTables(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  // The permission is tested here too, so a call made without the test writes nothing on a server
  // that would refuse the update.
  if (!IBSysTablesAllowed(s)) return;
  const TAlter a(s, aTable, M, T);
  // This tail finds the column's own row in RDB$RELATION_FIELDS, unlike FieldSourceWhere, which
  // finds the row of its domain.
  const std::string where = "WHERE RDB$FIELD_NAME=" + Lit(a.col) + " AND RDB$RELATION_NAME=" + Lit(a.tbl);

  // The domain exists under its own name, so it is enough to point the column at it. The return
  // keeps the plain-type part below from running on a domain column.
  if (HasDomain(M) && !HasDomain(T)) {
    TStatement* st = a.Add("Update rdb$Relation_Fields set Rdb$Field_Source = " + Lit(M.DomainName) + "\r\n" + where);
    a.Warn("SimpleType > Domain conversion", st);
    a.MarkViews();
    return;
  }
  if (!HasDomain(M) && HasDomain(T)) {
    // A temporary column of the new plain type lends the column its domain.
    auto temp = std::make_unique<TFldData>(M.Objs(), nullptr);
    // The copy lives just long enough to give the text of its definition, under a name that the
    // two statements below repeat literally.
    temp->Assign(M);
    temp->SetObjName("IBCTEMP");
    // The order counts: adding IBCTEMP makes the server create a domain of the new type, the
    // update points the column at that domain, and only then can IBCTEMP be dropped. Dropped
    // earlier, it would leave the update's subquery without a row.
    a.Add("Alter Table " + a.q(a.tbl) + " ADD " + temp->Def());
    TStatement* st = a.Add(
        "Update Rdb$Relation_Fields Set Rdb$Field_Source=\r\n(Select R.Rdb$Field_Source from Rdb$Relation_Fields "
        "R\r\nwhere R.Rdb$Relation_Name = " +
        Lit(a.tbl) + " and R.Rdb$Field_Name='IBCTEMP')\r\n" + where);
    a.Add("Alter Table " + a.q(a.tbl) + " DROP IBCTEMP");
    a.Warn("Domain > SimpleType conversion", st);
    a.MarkViews();
    return;
  }
  // What remains is plain type against plain type. One domain against another is left to
  // AlterTypeStep, and a computed column has no type of its own to set.
  if (HasDomain(M) || M.FieldTypeDef() == T.FieldTypeDef() || M.Computed()) return;

  const std::string alterField =
      "Alter Field: " + a.q(a.tbl) + "." + a.q(a.col) + ": (" + T.TypeDef() + " -> " + M.TypeDef() + ")";
  a.Comment(M, alterField);
  // Follows the latest entry added below, so that the one warning at the end points at it. It
  // stays null when no update applies, and then the views are not marked.
  TStatement* last = nullptr;
  if (const std::string update = SysTableTypeUpdate(a); !update.empty()) last = a.Add(update);
  const bool numeric = [](const TFldData& f) { return f.FieldType == iftNumeric || f.FieldType == iftDecimal; }(M);
  // Between two NUMERIC or DECIMAL types the scale and the precision also get a statement each
  // where they differ. From scale 0 to 2 the first one sets RDB$FIELD_SCALE = -2.
  if (numeric && (T.FieldType == iftNumeric || T.FieldType == iftDecimal)) {
    const std::string s3 = FieldSourceWhere(a.tbl, a.col, true);
    if (M.Scale != T.Scale)
      last = a.Add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + Num(-static_cast<long long>(M.Scale)) + "\r\n" + s3 +
                   "\r\n");
    if (M.Precision != T.Precision)
      last = a.Add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + Num(M.Precision) + "\r\n" + s3 + "\r\n");
  }
  if (M.ArrayBoundsDiff(T)) {
    // Bounds can be rewritten row by row only while the number of dimensions stays the same. The
    // rows count from 0: a change from [1:5,1:3] to [1:5,1:4] skips dimension 0 and updates
    // dimension 1 alone.
    if (M.Rare().ArrayBounds.size() == T.Rare().ArrayBounds.size()) {
      for (std::size_t i = 0; i < M.Rare().ArrayBounds.size(); ++i) {
        const TDbArrayBound& mb = M.Rare().ArrayBounds[i];
        const TDbArrayBound& tb = T.Rare().ArrayBounds[i];
        if (mb.LowerBound == tb.LowerBound && mb.UpperBound == tb.UpperBound) continue;
        last = a.Add("update rdb$field_dimensions set rdb$lower_bound = " + Num(mb.LowerBound) +
                     ", rdb$upper_bound = " + Num(mb.UpperBound) +
                     "\r\nwhere rdb$field_name = (select rdb$field_source from rdb$relation_fields\r\nwhere "
                     "rdb$relation_name = " +
                     Lit(a.tbl) + " and rdb$field_name = " + Lit(a.col) + ")\r\nand rdb$dimension = " + Num(i));
      }
    } else {
      // Another number of dimensions would need rows added or removed, so a comment is written,
      // and the warning below points at it.
      last = a.Comment(T, "Array conversion - not supported: " + a.q(a.tbl) + "(" + a.q(a.col) + ")");
    }
  }
  a.Warn(alterField, last);
  if (last) a.MarkViews();
}

// ---- the ALTER COLUMN .. TYPE way ---------------------------------------------------------

void IBAlterColumnType(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  // The texts are compared before anything is written, so a call for equal types leaves neither a
  // statement nor a warning.
  if (M.FieldTypeDef() == T.FieldTypeDef()) return;
  const TAlter a(s, aTable, M, T);
  const TFldData* mBase = DomainBase(M);
  const TFldData* tBase = DomainBase(T);
  // Gives 0 for whatever is not a string, and for a computed column unless its domain is one. A
  // string domain's length goes before the column's own.
  auto stringLength = [](const TFldData& f, const TFldData* aBase) {
    int length = IsString(f.FieldType) && !f.Computed() ? f.CharLength : 0;
    if (aBase && IsString(aBase->FieldType)) length = aBase->CharLength;
    return length;
  };
  const int lm = stringLength(M, mBase);
  const int lt = stringLength(T, tBase);
  // A BLOB on either side, directly or through a domain, rules the conversion out, so both sides
  // and both bases are looked at.
  const bool blob = M.FieldType == iftBlob || T.FieldType == iftBlob || (mBase && mBase->FieldType == iftBlob) ||
                    (tBase && tBase->FieldType == iftBlob);

  // Stays null when the change is handed to IBAlterColumnSysTables, which adds its own statements
  // and warning; the warning at the end then has no statement.
  TStatement* st = nullptr;
  if (blob) {
    // Both lengths above 0 mean that both sides are strings. From VARCHAR(30) to VARCHAR(20) lm is
    // 20 and lt 30, a cut that goes to the system tables or becomes a comment; from INTEGER to
    // VARCHAR(20) lt is 0 and the ALTER below is used.
    st = a.Comment(T, "WARNING: BLOB-datatype conversion not supported:\r\n" + a.AlterTypeText());
  } else if (lm > 0 && lt > 0 && lm < lt) {
    if (IBSysTablesAllowed(s)) {
      IBAlterColumnSysTables(s, aTable, M, T);
    } else {
      st = a.Comment(T, "WARNING: String-length truncation not supported:\r\n" + a.AlterTypeText());
    }
  } else {
    // Has to run before the ALTER text is added, so that its work on the target column comes ahead
    // of the change.
    T.DoBeforeDrop();
    if (M.ArrayBoundsDiff(T))
      st = a.Comment(T, "WARNING: Array conversion not supported:\r\n" + a.AlterTypeText());
    else
      st = a.Add(a.AlterTypeText());
  }
  a.Warn("DataType conversion: " + T.FieldTypeDef() + " -> " + M.FieldTypeDef() + " " + a.Where(), st);
}

// ---- the entry point ------------------------------------------------------------------------

namespace {

// 1. and 2. The type: another type, another domain, another computed expression, another
// length of the same string type or another character set.
void AlterTypeStep(const TAlter& a, bool allow, bool& Flag) {
  // The branches below form one chain and the first match wins: a column with both a new type and
  // a new character set goes through the type branch alone.
  TSorvane& s = a.s;
  TTblData& aTable = a.Table;
  TFldData& M = a.M;
  TFldData& T = a.T;
  const TIBCompareOptions& options = a.s.IBCompareOptions();
  // A type change that only the system tables can make, where they may not
  // be updated, is named in the script: left out in silence, the target
  // would keep its type and every later comparison find it again.
  auto sysTablesOrWarning = [&] {
    if (allow) {
      IBAlterColumnSysTables(s, aTable, M, T);
      return;
    }
    // Named for the DBA, in the warnings too: the column keeps its type.
    const std::string what = "Cannot perform safe conversion of " + a.q(a.tbl) + "." + a.q(a.col) +
                             " datatype from " + T.FieldTypeDef() + " to " + M.FieldTypeDef();
    a.Warn(what, a.Comment(T, "WARNING:\r\n" + what));
  };
  // A master column of type iftDomain is left to the next branch or to DomainInPlaceStep, a
  // computed one to the comparison of expressions.
  if (M.FieldTypeDef() != T.FieldTypeDef() && !M.Computed() && M.FieldType != iftDomain) {
    if (AlterTypeServer(s)) {
      // This pair needs a test of its own because IBConversionSafety has no case for an old
      // TIMESTAMP and would answer 1 for its change to FLOAT, sending it to ALTER.
      auto real = [](TDBFieldType t) { return IsOneOf(t, {iftFloat, iftDoublePrecision, iftDouble}); };
      const bool realAndTimestamp = (real(M.FieldType) && T.FieldType == iftTimeStamp) ||
                                    (real(T.FieldType) && M.FieldType == iftTimeStamp);
      // INTEGER to BIGINT gives 1 and is altered in place. BIGINT to INTEGER gives -1 and goes to
      // the system tables, or becomes a warning where they may not be updated.
      if (!realAndTimestamp && IBConversionSafety(M, T) >= 0)
        IBAlterColumnType(s, aTable, M, T);
      else
        sysTablesOrWarning();
    } else {
      sysTablesOrWarning();
    }
  } else if (M.FieldType == iftDomain && T.FieldType == iftDomain && M.DomainName != T.DomainName) {
    // 2.1 Another domain.
    if (AlterTypeServer(s) && !allow) {
      IBAlterColumnType(s, aTable, M, T);
    } else if (allow) {
      // With direct updates allowed the column is just pointed at the other domain; ALTER COLUMN
      // .. TYPE is the choice when they are not.
      TStatement* st = a.Add("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE=" + Lit(M.DomainName) +
                             " WHERE RDB$FIELD_NAME=" + Lit(a.col) + " AND RDB$RELATION_NAME=" + Lit(a.tbl) + "\r\n");
      a.Warn("DataType conversion: replace DOMAIN /" + a.tbl + " (" + a.col + ")/", st);
    }
    a.MarkViews();
  } else if (M.Body() != T.Body()) {
    // 2.2 Another computed expression: the column is dropped and added again.
    a.Comment(M, "Alter Field (Computed)...");
    // The steps set Flag but do not clear it, so one column that needs the blank line is enough
    // for the whole run.
    Flag = true;
    // The old column has to go first, as a table cannot hold two columns of one name. M's created
    // mark is cleared in between, so that it counts as not yet made when CreateDependDef runs.
    T.DropDependDef();
    M.SetObjCreated(false);
    M.CreateDependDef();
    a.MarkViews();
  } else if (M.CharLength != T.CharLength && !M.Computed() && IsString(M.FieldType) && T.FieldType == M.FieldType) {
    // 2.3 Another length of the same string type.
    a.Comment(M, "Alter Field (Length): from " + Num(T.CharLength) + " to " + Num(M.CharLength) + "...");
    Flag = true;
    if (AlterTypeServer(s)) {
      IBAlterColumnType(s, aTable, M, T);
    } else if (allow) {
      // The byte length and the character length have to change together: 10 characters in a set
      // of 4 bytes each are 40 and 10.
      TStatement* st = a.Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + Num(M.FieldLength) +
                             ", RDB$CHARACTER_LENGTH=" + Num(M.CharLength) +
                             "\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n  WHERE "
                             "RDB$RELATION_NAME=" +
                             Lit(a.tbl) + " AND  RDB$FIELD_NAME=" + Lit(a.col) + ")\r\n");
      a.Warn("DataType conversion: field LENGTH change " + a.Where() + " from " + Num(T.CharLength) + " to " +
                 Num(M.CharLength),
             st);
    }
    a.MarkViews();
  } else if (options.FldCharsetCompare && M.CharSet != T.CharSet &&
             IsOneOf(M.FieldType, {iftVarchar, iftChar, iftLongBinary, iftCstring}) && allow) {
    // 2.4 Another character set.
    TStatement* st = nullptr;
    // No set in the master, or NONE, clears the target's set id. A named set is looked up by name
    // in the branch below, because the system tables store ids.
    if ((M.CharSet.empty() || M.CharSet == "NONE") && T.CharSet != "NONE") {
      T.DoBeforeDrop();
      st = a.Add(
          "UPDATE RDB$FIELDS SET RDB$Character_Set_ID = NULL\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE "
          "FROM RDB$RELATION_FIELDS\r\n  WHERE RDB$RELATION_NAME=" +
          Lit(a.tbl) + " and RDB$FIELD_NAME=" + Lit(a.col) + ")\r\n");
    } else if (!M.CharSet.empty() && M.CharSet != "NONE") {
      T.DoBeforeDrop();
      st = a.Add(
          "UPDATE RDB$FIELDS SET RDB$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets "
          "C\r\nwhere C.Rdb$Character_Set_Name=" +
          Lit(M.CharSet) + ")\r\n" + FieldSourceWhere(a.tbl, a.col, false) + "\r\n");
    }
    a.Warn("DataType conversion: Charset difference " + a.Where(), st);
    a.MarkViews();
  } else if (options.FldCharsetCompare && M.CharSet != T.CharSet &&
             IsOneOf(M.FieldType, {iftVarchar, iftChar, iftCstring}) && M.FieldType == T.FieldType && !M.Computed()) {
    // Firebird 3 passes over the set of an ALTER ... TYPE: never written
    // silently, the change is named for the DBA.
    auto setOf = [&a](const TFldData& f) {
      // An empty set means the one of the database, so the warning names that instead of showing a
      // blank.
      return f.CharSet.empty() ? "the database's default (" + a.s.TObjs()->IBServerOptions().DBCharSet() + ")"
                               : f.CharSet;
    };
    a.Warning("the character set changes from " + setOf(T) + " to " + setOf(M) +
              ", which the server cannot change in place");
  }
}

// 3. The collation.
void AlterCollationStep(const TAlter& a, bool allow) {
  TFldData& M = a.M;
  TFldData& T = a.T;
  const TIBCompareOptions& options = a.s.IBCompareOptions();
  // A collation is set on the column's row in RDB$RELATION_FIELDS, so other columns of the same
  // domain keep theirs.
  if (options.FldCharsetCompare && M.Collation() != T.Collation() && !M.Computed() && allow && M.IsCharType()) {
    const std::string where = "  WHERE RDB$FIELD_NAME=" + Lit(a.col) + " AND RDB$RELATION_NAME=" + Lit(a.tbl) + "\r\n";
    if (!M.Collation().empty()) {
      // Collation ids are numbered within a character set, so the lookup needs the set as well as
      // the name; by name and id alone it could not tell whose collation it is.
      TStatement* st = a.Add(
          "UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations "
          "C\r\nwhere C.Rdb$Collation_Name=" +
          Lit(M.Collation()) +
          "\r\n and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from Rdb$character_Sets where "
          "Rdb$character_set_name = " +
          Lit(M.DefaultCharSet()) + "))\r\n" + where);
      a.Warn("DataType conversion: Collation difference (replace) " + a.Where(), st);
    } else {
      TStatement* st = a.Add("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID = Null\r\n" + where);
      a.Warn("DataType conversion: Collation difference (clear) " + a.Where(), st);
    }
    a.MarkViews();
  }
}

// 4. and 5. BLOB sub-type and segment size.
void AlterBlobStep(const TAlter& a, bool allow) {
  TFldData& M = a.M;
  TFldData& T = a.T;
  // A change between BLOB and another type belongs to the type step; here both sides are BLOBs and
  // only their properties differ.
  const bool blobs = M.FieldType == iftBlob && T.FieldType == iftBlob;
  if (blobs && M.BlobSubType != T.BlobSubType && allow) {
    TStatement* st = a.Add("UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = " + Num(M.BlobSubType) + "\r\n" +
                           FieldSourceWhere(a.tbl, a.col, false) + "\r\n");
    a.Warn("DataType conversion: Blob SUB_TYPE " + a.Where(), st);
  }
  // Tested apart from the sub-type, so one column can get both updates. A size of 0 in the master
  // leaves the target's size as it is.
  if (blobs && M.BlobSegSize != T.BlobSegSize && M.BlobSegSize != 0 && allow) {
    TStatement* st = a.Add("UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = " + Num(M.BlobSegSize) + "\r\n" +
                           FieldSourceWhere(a.tbl, a.col, false) + "\r\n");
    a.Warn("DataType conversion: Blob SEGMENT_SIZE " + a.Where(), st);
  }
}

// 7. Nullability.
void AlterNullStep(const TAlter& a, bool allow, bool& Flag) {
  TSorvane& s = a.s;
  TFldData& M = a.M;
  TFldData& T = a.T;
  if (M.Nullable != T.Nullable && !M.Computed()) {
    a.Comment(M, "Alter Field (Null / Not Null)...");
    // The server's own ALTER goes before the system tables, even where those could be updated.
    // Where neither is possible the difference ends as a warning.
    if (AlterNullServer(s)) {
      Flag = true;
      a.Add("ALTER TABLE " + a.q(a.tbl) + " ALTER " + a.q(a.col) + (M.Nullable ? " DROP NOT NULL" : " SET NOT NULL") +
            "\r\n");
    } else if (allow) {
      Flag = true;
      // A null flag of 1 means NOT NULL and an empty one means nullable, so a column that becomes
      // nullable gets NULL here, not 0.
      TStatement* st = a.Add("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = " +
                             std::string(M.Nullable ? "NULL" : "1") + " WHERE RDB$FIELD_NAME=" + Lit(a.col) +
                             " AND RDB$RELATION_NAME=" + Lit(a.tbl) + "\r\n");
      a.Warn("DataType conversion: Nullable difference " + a.Where(), st);
    } else {
      a.Warning(M.Nullable ? std::string("NOT NULL is dropped in the master; the server version cannot drop it")
                           : std::string("NOT NULL is added in the master; the server version cannot add it"));
    }
  }
}

// 8. The default.
void AlterDefaultStep(const TAlter& a, bool allow) {
  TSorvane& s = a.s;
  TFldData& M = a.M;
  TFldData& T = a.T;
  if (M.DefValue() != T.DefValue() && !M.Computed()) {
    if (AlterDefaultServer(s)) {
      T.DoBeforeDrop();
      a.Add("ALTER TABLE " + a.q(a.tbl) + " ALTER COLUMN " + a.q(a.col) + " " +
            (M.DefValue().empty() ? std::string("DROP DEFAULT") : "SET DEFAULT " + M.DefValue()));
    } else if (allow) {
      // A temporary domain carries the new default into the system tables.
      auto temp = std::make_unique<TFldData>(M.Objs(), nullptr);
      // As in the change from domain to plain type, the copy only supplies a definition; nothing
      // keeps it after this block.
      temp->Assign(M);
      // A domain cannot be based on another domain, so for a domain column the copy takes the base
      // type. The default is set after that, so that it is the column's own.
      if (const TFldData* base = HasDomain(M) ? DomainBase(M) : nullptr) temp->AssignDataType(*base);
      temp->SetObjName("IBCXXX");
      temp->SetDefValue(M.DefValue());
      a.Add("CREATE DOMAIN " + temp->Def());
      // The server stores a default as source text and in compiled form. A script cannot write the
      // compiled one, so both are copied from the temporary domain, which has to exist before this
      // update and is dropped after it.
      TStatement* st = a.Add(
          "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where "
          "RDB$FIELD_NAME='IBCXXX'),\r\nRDB$DEFAULT_VALUE=\r\n(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where "
          "RDB$FIELD_NAME='IBCXXX')\r\nWHERE RDB$FIELD_NAME=" +
          Lit(a.col) + " AND RDB$RELATION_NAME=" + Lit(a.tbl));
      a.Add("DROP DOMAIN IBCXXX");
      // The domain behind a plain column may still carry the old default, so it is cleared. A
      // named domain is left alone, since its default serves its other columns too.
      if (!HasDomain(M))
        a.Add(
            "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\nRDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME "
            "=\r\n(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\nWHERE RDB$FIELD_NAME = " +
            Lit(a.col) + " AND RDB$RELATION_NAME = " + Lit(a.tbl) + ")");
      a.Warn("DataType conversion: DEFAULT difference " + a.Where(), st);
    }
  }
}

// 9. A domain in place of a plain type.
void DomainInPlaceStep(const TAlter& a, bool allow) {
  TSorvane& s = a.s;
  TTblData& aTable = a.Table;
  TFldData& M = a.M;
  TFldData& T = a.T;
  // The type step takes no iftDomain column whose target is plain, so that change is made here. An
  // unresolved domain has no base to judge, and the step is passed over.
  if (const TFldData* base = HasDomain(M) && !HasDomain(T) ? DomainBase(M) : nullptr) {
    const bool unsafe = IBConversionSafety(*base, T) < 0;
    if (allow) {
      // A conversion that may lose values goes to the system tables, which do not check the stored
      // data; a harmless one goes by ALTER, if the server has it.
      if (unsafe || OldInterBase(s))
        IBAlterColumnSysTables(s, aTable, M, T);
      else
        IBAlterColumnType(s, aTable, M, T);
    } else if (unsafe) {
      a.Comment(T, "DataType conversion not supported: \r\nALTER TABLE " + a.q(a.tbl) + " ALTER COLUMN " +
                       a.q(a.col) + " TYPE " + M.FieldTypeDef());
    } else if (OldInterBase(s)) {
      IBAlterColumnSysTables(s, aTable, M, T);
    } else {
      IBAlterColumnType(s, aTable, M, T);
    }
  }
}

// 10. The identity: its kind (Firebird 4.0 has both) or the identity itself.
void IdentityStep(const TAlter& a) {
  const TIBServerOptions& ib = a.s.TObjs()->IBServerOptions();
  TFldData& M = a.M;
  TFldData& T = a.T;
  // A server without identity columns has nothing to compare, and a computed column cannot be one.
  if (!ib.IdentityColumns() || M.Computed()) return;
  const std::string alter = "ALTER TABLE " + a.q(a.tbl) + " ALTER COLUMN " + a.q(a.col);
  if (M.Identity && T.Identity) {
    // The kind can differ only on a server that knows both; on an older one two identity columns
    // count as equal here.
    if (ib.IdentityAlways() && M.GeneratedAlways() != T.GeneratedAlways())
      a.Add(alter + (M.GeneratedAlways() ? " SET GENERATED ALWAYS" : " SET GENERATED BY DEFAULT"));
  } else if (T.Identity) {
    // DROP IDENTITY hangs on the same test as the kinds; a server that fails it gets a warning
    // instead of a statement it would refuse.
    if (ib.IdentityAlways())
      a.Add(alter + " DROP IDENTITY");
    else
      a.Warning("the identity is dropped in the master; the server version cannot drop it");
  } else if (M.Identity) {
    a.Warning("the column is an identity column in the master; the server cannot make an existing column one");
  }
}

}  // namespace

void IBAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, bool& Flag) {
  // Each step compares M and T afresh, so one column can pass through several. The type comes
  // first, so that collation, nullability and default are then set on the column in its new form.
  const TAlter a(s, aTable, M, T);
  // Where the server refuses system-table updates the option changes
  // nothing: a change takes the ALTER form or becomes a comment as without it.
  const bool allow = IBSysTablesAllowed(s);
  AlterTypeStep(a, allow, Flag);
  AlterCollationStep(a, allow);
  AlterBlobStep(a, allow);
  // 6. Columns whose type only their domains know.
  if (M.FieldType == iftUnknown && T.FieldType == iftUnknown && M.DomainName != T.DomainName)
    a.Warn("-- Table: " + a.tbl + " Field: " + a.col + " [Domain-defined Field's difference]", nullptr);
  AlterNullStep(a, allow, Flag);
  AlterDefaultStep(a, allow);
  DomainInPlaceStep(a, allow);
  IdentityStep(a);
}

// The InterBase/Firebird alteration, after which the run ends with a blank line.
extern const TColumnAlterer kIBColumnAlterer{
    // BlankLineAtEnd is passed by reference and belongs to the run, so what one column sets is
    // still there after the others.
    TDatabaseType::dbInterBase,
    [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun& aRun) {
      IBAlterColumn(s, aTable, M, T, aRun.BlankLineAtEnd);
    }};

}  // namespace qor
