// Conversion of the master model to PostgreSQL: plain names lower-cased,
// objects in schema public, types and current-moment defaults mapped.
#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "model/dialects/qorDialect.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/dialects/qorResWords.h"
#include "model/convert/qorSorvane_Convert.h"
#include "model/kinds/qorComp_Dmn.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

// PostgreSQL keeps six fractional digits of a second at most; a master
// type of no digits written keeps its dialect's default.
void PGFraction(TFldData& aFld, const TWarn& aWarn) {
  if (aFld.Precision > 6) {
    aWarn("Column " + ColumnLabel(aFld) + ": " + std::to_string(aFld.Precision) +
          " fractional digits of a second become 6: PostgreSQL keeps no more");
    aFld.Precision = 0;
  }
}

// The integer type of PostgreSQL that holds every value of an unsigned one.
// PostgreSQL has none wider than bigint: an unsigned BIGINT stays a bigint,
// which keys and the foreign keys that refer to them must share, and aWarn
// names the values it cannot hold.
void PGUnsigned(TFldData& aFld, const TWarn& aWarn) {
  if (!aFld.Unsigned) return;
  aFld.Unsigned = false;
  switch (aFld.FieldType) {
    case T::iftTinyInt: aFld.FieldType = T::iftSmallInt; break;
    case T::iftSmallInt:
    case T::iftMediumInt: aFld.FieldType = T::iftInteger; break;
    case T::iftInteger: aFld.FieldType = T::iftBigInt; break;
    case T::iftBigInt:
      aWarn("Column " + ColumnLabel(aFld) + ": BIGINT UNSIGNED becomes bigint: values above " +
            "9223372036854775807 do not fit");
      break;
    default: break;
  }
}

void MapToPG(TFldData& aFld, TDatabaseType aMaster, const TWarn& aWarn) {
  aFld.CharSet.clear();
  aFld.SetCollation({});
  aFld.SetBody("");
  aFld.ZeroFill = false;
  aFld.Binary = false;
  PGUnsigned(aFld, aWarn);
  // A character type of binary data (DB2's FOR BIT DATA) holds bytes.
  if (aFld.ForBitData) {
    aFld.ForBitData = false;
    aFld.FieldType = T::iftByteA;
    aFld.CharLength = 0;
  }
  switch (aFld.FieldType) {
    case T::iftVarChar2:
    case T::iftNVarChar2: aFld.FieldType = T::iftVarchar; break;
    // MS SQL Server's types: VARCHAR(MAX) is a text without length, BIT a
    // boolean, the moments timestamps, a GUID a uuid.
    case T::iftVarchar:
      if (aFld.CharLength < 0) aFld.FieldType = T::iftText;
      break;
    case T::iftNText:
    case T::iftSqlVariant:
    case T::iftTinyText:
    case T::iftMediumText:
    case T::iftClob:
    case T::iftNClob:
    case T::iftDbClob:
    case T::iftLong:
      aFld.FieldType = T::iftText;
      aFld.CharLength = 0;
      break;
    case T::iftXml: aFld.FieldType = T::iftText; break;
    case T::iftSysName:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 128;
      break;
    case T::iftImage:
    case T::iftTinyBlob:
    case T::iftMediumBlob:
    case T::iftLongBlob:
    case T::iftLongRaw:
    case T::iftRaw:
    case T::iftLongBinary:
      aFld.FieldType = T::iftByteA;
      aFld.CharLength = 0;
      break;
    case T::iftBit:
      // MySQL's BIT(n) is a string of n bits; MS SQL Server's BIT a 0 or 1.
      if (aMaster == dbMySQL) {
        aFld.CharLength = std::max<std::int32_t>(aFld.Precision, 1);
        aFld.Precision = 0;
      } else {
        aFld.FieldType = T::iftBoolean;
      }
      break;
    case T::iftSmallMoney:
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 10;
      aFld.Scale = 4;
      break;
    case T::iftMoney:
      // MS SQL Server's money keeps four digits after the point, PostgreSQL's two.
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 19;
      aFld.Scale = 4;
      break;
    case T::iftDateTime:
    case T::iftDateTime2:
    case T::iftSmallDateTime:
      aFld.FieldType = T::iftTimeStamp;
      PGFraction(aFld, aWarn);
      break;
    case T::iftDateTimeOffset:
      aFld.FieldType = T::iftTimeStampTZ;
      PGFraction(aFld, aWarn);
      break;
    case T::iftTimeStamp:
      // Oracle's TIMESTAMP WITH (LOCAL) TIME ZONE holds a moment, as timestamptz does.
      if (aFld.WithTimeZone || aFld.WithLocalTimeZone) aFld.FieldType = T::iftTimeStampTZ;
      aFld.WithTimeZone = aFld.WithLocalTimeZone = false;
      PGFraction(aFld, aWarn);
      break;
    case T::iftDate:
      // Oracle's DATE holds the time of day to the second.
      if (aMaster == dbOracle) {
        aFld.FieldType = T::iftTimeStamp;
        aFld.Precision = 0;
        aFld.ZeroPrecision = true;
      }
      break;
    case T::iftTime:
      PGFraction(aFld, aWarn);
      break;
    case T::iftUniqueIdent:
    case T::iftGuid:
      aFld.FieldType = T::iftDomain;
      aFld.DomainName = "uuid";
      break;
    case T::iftLongText: aFld.FieldType = T::iftText; break;
    // The types an OLE DB catalog (or MS SQL Server) reports: national
    // characters are PostgreSQL's characters, a text without length its text.
    case T::iftNVarChar:
    case T::iftVarGraphic: aFld.FieldType = aFld.CharLength > 0 ? T::iftVarchar : T::iftText; break;
    case T::iftNChar:
    case T::iftGraphic: aFld.FieldType = T::iftChar; break;
    case T::iftLongVarchar: aFld.FieldType = T::iftText; break;
    case T::iftBinary:
    case T::iftVarBinary:
      aFld.FieldType = T::iftByteA;
      aFld.CharLength = 0;
      break;
    case T::iftTinyInt: aFld.FieldType = T::iftSmallInt; break;
    case T::iftMediumInt: aFld.FieldType = T::iftInteger; break;
    case T::iftYear: aFld.FieldType = T::iftSmallInt; break;
    case T::iftDouble: aFld.FieldType = T::iftDoublePrecision; break;
    case T::iftFloat:
      // MySQL's and Firebird's FLOAT is a single; MS SQL Server's, Oracle's
      // and DB2's a double unless its binary digits fit a single.
      if (DialectTraits(aMaster).FloatIsSingle ? aFld.Precision > 24 : aFld.Precision == 0 || aFld.Precision > 24)
        aFld.FieldType = T::iftDoublePrecision;
      else
        aFld.FieldType = T::iftReal;
      aFld.Precision = 0;
      break;
    // PostgreSQL reads DECIMAL as numeric.
    case T::iftDecimal: aFld.FieldType = T::iftNumeric; break;
    case T::iftDecFloat:
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 0;
      aFld.Scale = 0;
      break;
    case T::iftBlob:
      aFld.FieldType = aFld.BlobSubType == 1 ? T::iftText : T::iftByteA;
      aFld.CharLength = 0;
      break;
    case T::iftNumber:
      // A whole NUMBER goes to the smallest integer type that holds all its
      // digits; one of more digits, or of unknown precision, stays exact.
      if (aFld.Scale != 0 || aFld.Precision <= 0 || aFld.Precision > 18)
        aFld.FieldType = T::iftNumeric;
      else
        aFld.FieldType = aFld.Precision <= 9 ? T::iftInteger : T::iftBigInt;
      if (aFld.Scale < 0) aFld.Scale = 0;
      break;
    case T::iftIntervalDayToSecond:
    case T::iftIntervalYearToMonth:
      aFld.FieldType = T::iftInterval;
      aFld.Precision = aFld.Scale = 0;
      break;
    case T::iftRowID:
    case T::iftURowID:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 4000;
      break;
    case T::iftSet:
      aWarn("Column " + ColumnLabel(aFld) + ": SET becomes text: PostgreSQL has no sets, the values are kept as " +
            "their text and any member list is taken");
      aFld.FieldType = T::iftText;
      aFld.EditRare().EnumValues.clear();
      break;
    case T::iftDomain:
      switch (NamedBuiltInType(aFld.DomainName.str())) {
        case TNamedType::ntBinaryDouble: aFld.FieldType = T::iftDoublePrecision; break;
        case TNamedType::ntBinaryFloat: aFld.FieldType = T::iftReal; break;
        case TNamedType::ntXml: aFld.FieldType = T::iftText; break;
        default: break;
      }
      if (aFld.FieldType != T::iftDomain) aFld.DomainName.clear();
      break;
    default: break;
  }
  KeepPrecisionOfDecimalsOnly(aFld);
  // PostgreSQL reads no storage length.
  aFld.FieldLength = 0;
}

// A default in PostgreSQL's words: a value as the column's literal, the
// current moment and user as PostgreSQL's expressions. What PostgreSQL
// cannot compute as the master does is left out, and aWarn says so.
void PGDefault(TFldData& aFld, TDatabaseType aMasterType, const TWarn& aWarn) {
  using enum TDefaultKind;
  NormalizeColumnDefault(aFld, aMasterType, false);
  const std::string was = aFld.DefValue();
  if (was.empty()) return;
  const TDefaultMeaning m = DefaultMeaning(was);
  if (m.OnUpdateNow)
    aWarn("Column " + ColumnLabel(aFld) + ": ON UPDATE CURRENT_TIMESTAMP is not carried: PostgreSQL sets a value " +
          "on update only in a trigger");
  auto leftOut = [&](const std::string& aWhy) {
    aFld.SetDefValue("");
    aWarn("Column " + ColumnLabel(aFld) + ": the default " + was + " is left out: " + aWhy);
  };
  const bool boolean = aFld.FieldType == T::iftBoolean;
  switch (m.Kind) {
    case dkNone: aFld.SetDefValue(""); return;
    case dkNull: aFld.SetDefValue("NULL"); return;
    case dkCurrentTimestamp: aFld.SetDefValue("current_timestamp"); return;
    case dkCurrentDate: aFld.SetDefValue("current_date"); return;
    case dkCurrentTime: aFld.SetDefValue("current_time"); return;
    case dkCurrentUser: aFld.SetDefValue("CURRENT_USER"); return;
    case dkNextValue: aFld.SetDefValue(""); return;  // a serial, where the master counts
    case dkBoolean:
      aFld.SetDefValue(boolean ? (m.Text == "1" ? "true" : "false") : m.Text);
      return;
    case dkNumber:
      if (boolean && (m.Text == "1" || m.Text == "0"))
        aFld.SetDefValue(m.Text == "1" ? "true" : "false");
      else
        aFld.SetDefValue(m.Text);
      return;
    case dkString: {
      const std::string value = m.Text.substr(1, m.Text.size() - 2);
      if (boolean && (value == "1" || value == "0"))
        aFld.SetDefValue(value == "1" ? "true" : "false");
      else if (NumberText(value) && !boolean && FieldTypeName(aFld.FieldType) != "" &&
               (aFld.FieldType == T::iftInteger || aFld.FieldType == T::iftSmallInt || aFld.FieldType == T::iftBigInt ||
                aFld.FieldType == T::iftNumeric || aFld.FieldType == T::iftReal ||
                aFld.FieldType == T::iftDoublePrecision))
        // A number written as a string ('0' of MySQL) is the number PostgreSQL keeps.
        aFld.SetDefValue(value);
      else
        aFld.SetDefValue(m.Text);
      return;
    }
    case dkExpression:
      // The master's own dialect is PostgreSQL's where both read SQL alike
      // in no way that can be told: another dialect's expression is left out.
      return leftOut("it is an expression of the master's dialect, not translated");
  }
}

// A counter of the master (AUTO_INCREMENT, IDENTITY of MS SQL Server) is a
// serial of PostgreSQL, whose sequence counts as the master's counter does.
void PGCounter(TFldData& aFld, TDatabaseType aMaster, const TWarn& aWarn) {
  const bool counter = aFld.AutoInc || (aFld.Identity && (aMaster == dbMSSQL || aMaster == dbSybaseASE ||
                                                          aMaster == dbSybaseASA));
  if (!counter) return;
  PGUnsigned(aFld, aWarn);
  aFld.AutoInc = false;
  aFld.Identity = false;
  aFld.Generated = '\0';
  switch (aFld.FieldType) {
    case T::iftBigInt: aFld.FieldType = T::iftBigSerial; break;
    case T::iftSmallInt:
    case T::iftTinyInt: aFld.FieldType = T::iftSmallSerial; break;
    case T::iftInteger:
    case T::iftMediumInt: aFld.FieldType = T::iftSerial; break;
    case T::iftNumeric:
    case T::iftDecimal: aFld.FieldType = T::iftBigSerial; break;
    default:
      aWarn("Column " + ColumnLabel(aFld) + ": its counter is not carried: PostgreSQL counts integer columns");
      return;
  }
  aFld.Precision = aFld.Scale = 0;
  aFld.SetDefValue("");
  aFld.Nullable = false;
}

// A MySQL ENUM column is of a PostgreSQL enum type of the same labels,
// named after its table and column and made in the table's schema.
void PGEnumType(TObjs& aModel, const TTblData& aTable, TFldData& aFld) {
  auto dmn = std::make_unique<TDmnData>(&aModel);
  dmn->SetObjName(aTable.ObjName() + "_" + aFld.ObjName());
  dmn->SetSchema(aTable.Schema());
  dmn->PGOptions->PGType = true;
  for (const std::string& value : aFld.Rare().EnumValues)
    dmn->PGOptions->EnumLabels.push_back(value.size() >= 2 && value.front() == '\'' ? value.substr(1, value.size() - 2)
                                                                                   : value);
  aFld.FieldType = T::iftDomain;
  aFld.DomainName = dmn->ObjName();
  aFld.EditRare().DomainSchema = aTable.Schema();
  aFld.EditRare().EnumValues.clear();
  aModel.AddObj(std::move(dmn));
}

// The master's default schema (MS SQL Server's dbo) is PostgreSQL's public;
// every other schema is named as PostgreSQL folds it and created.
std::string PGSchemaName(const std::string& aSchema, std::string_view aMasterDefault,
                         const std::function<std::string(const std::string&)>& aName) {
  if (aSchema.empty() || (!aMasterDefault.empty() && SameText(aSchema, aMasterDefault))) return "public";
  return aName(aSchema);
}

// An MS SQL Server index condition in PostgreSQL's words: each column by
// aName (its converted name), a bit column compared with 0 or 1 as the
// boolean it becomes compared with false or true, N'..' as '..'. Empty
// where the condition holds any other word (a function, a column of another
// table) or a bit column compared with anything else.
std::optional<std::string> PGFilterOfTransactSQL(std::string_view aCond, const TTblData& aTable,
                                                 const std::function<std::string(const std::string&)>& aName) {
  static constexpr std::string_view kWords[] = {"AND", "OR", "NOT", "IS", "NULL", "IN", "BETWEEN", "LIKE"};
  std::string out;
  // A bit column compared: the number after its operator is 0 or 1.
  bool bitCompared = false;
  auto nameByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#'; };
  for (std::size_t i = 0; i < aCond.size();) {
    const char c = aCond[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      ++i;
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < aCond.size() && aCond[i + 1] == '\'')) {
      const std::size_t from = c == '\'' ? i : i + 1;
      std::size_t k = from + 1;
      while (k < aCond.size() && !(aCond[k] == '\'' && (k + 1 >= aCond.size() || aCond[k + 1] != '\''))) k += aCond[k] == '\'' ? 2 : 1;
      if (k >= aCond.size() || bitCompared) return std::nullopt;
      out.append(aCond.substr(from, k + 1 - from));
      i = k + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      std::size_t k = i;
      while (k < aCond.size() && (std::isdigit(static_cast<unsigned char>(aCond[k])) || aCond[k] == '.')) ++k;
      const std::string_view number = aCond.substr(i, k - i);
      if (bitCompared) {
        if (number != "0" && number != "1") return std::nullopt;
        out += number == "1" ? "true" : "false";
        bitCompared = false;
      } else {
        out.append(number);
      }
      i = k;
    } else if (c == '[' || c == '"' || nameByte(c)) {
      std::string name;
      bool delimited = c != '[' && c != '"' ? false : true;
      if (delimited) {
        const std::size_t close = aCond.find(c == '[' ? ']' : '"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        name = std::string(aCond.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        std::size_t k = i;
        while (k < aCond.size() && nameByte(aCond[k])) ++k;
        name = std::string(aCond.substr(i, k - i));
        i = k;
      }
      const std::string upper = UpperCase(name);
      if (!delimited && std::find(std::begin(kWords), std::end(kWords), upper) != std::end(kWords)) {
        if (bitCompared && upper != "IS" && upper != "NULL" && upper != "NOT") return std::nullopt;
        if (upper == "NULL") bitCompared = false;
        out += upper;
        continue;
      }
      const TFldData* fld = FindColumn(&aTable, name);
      if (!fld || bitCompared) return std::nullopt;
      out += PGQuoteIdent(aName(fld->ObjName()));
      bitCompared = fld->FieldType == T::iftBit;
    } else if (c == '=' || c == '<' || c == '>' || c == '!') {
      std::size_t k = i;
      while (k < aCond.size() && (aCond[k] == '=' || aCond[k] == '<' || aCond[k] == '>' || aCond[k] == '!')) ++k;
      std::string op(aCond.substr(i, k - i));
      // A bit is equal or not; PostgreSQL writes "not equal" as <>.
      if (op == "!=") op = "<>";
      if (bitCompared && op != "=" && op != "<>") return std::nullopt;
      out += op;
      i = k;
    } else if (c == '(' || c == ')' || c == ',' || c == '-' || c == '+') {
      if (bitCompared && c != '(' && c != ')') return std::nullopt;
      out += c;
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (bitCompared) return std::nullopt;
  return Trim(out);
}

}  // namespace

void TSorvane::ConvertMasterToPG() {
  BeginConversion("Convert master-database to PostgreSQL-database...",
                  {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
                   coUserGrant, coObjGrant});
  qor::TObjs* m = MObjs();
  if (!m) return;
  const TDatabaseType masterType = m->DatabaseType();
  WarnNotCarried(*m, "PostgreSQL", {coFunction, coGenerator, coException, coView, coProcedure, coTrigger});
  const TWarn warn = [this](const std::string& aText) { AddConversionWarning(aText); };
  // PostgreSQL indexes expressions and rows of a condition, in its own
  // words only; INCLUDE columns since version 11.
  const TIBSQLServerVersionType version = m->IBServerOptions().SQLServerVersion;
  // A name that needs no quotes is written in lower case, as PostgreSQL
  // folds it; one that does keeps its letters.
  auto pgName = [version](const std::string& aName) {
    return QuoteIdentFor(aName, dbSybaseASA, version, 3) == aName ? LowerCase(aName) : aName;
  };
  // An MS SQL Server filter's condition is carried where it has
  // PostgreSQL's words.
  TCarryFilter carryFilter;
  if (TransactSQLMaster(masterType))
    carryFilter = [&](const TIdxData& aIdx) -> std::optional<std::string> {
      const TTblData* table = FindTable(*m, aIdx.Schema(), aIdx.TblName);
      if (!table) return std::nullopt;
      return PGFilterOfTransactSQL(aIdx.Rare().WhereCond.str(), *table, pgName);
    };
  FitIndexes(*m, {.Expressions = false, .Filters = true, .Include = true}, false, "PostgreSQL", warn, carryFilter);
  LeaveOutComputedColumns(*m, "PostgreSQL", warn);
  // Sybase ASA's case-insensitive lists and its quoting rule serve while the
  // names change; the model is PostgreSQL's at the end.
  m->SetDatabaseType(dbSybaseASA);
  MoveDefaultsIntoColumns(*m, TransactSQLMaster(masterType), false);
  const std::string_view masterDefault = DialectTraits(masterType).DefaultSchema;
  auto schemaOf = [&](TDbObj& aObj) { aObj.SetSchema(PGSchemaName(aObj.Schema(), masterDefault, pgName)); };

  // The master's own schemas, as PostgreSQL creates them; its default one
  // and its system schemas are none of PostgreSQL's.
  for (int i = m->Sch.Count() - 1; i >= 0; --i) {
    TDbObj* sch = m->Sch[i];
    if (!sch) continue;
    const std::string name = PGSchemaName(sch->ObjName(), masterDefault, pgName);
    if (IsBuiltInSchema(masterType, sch->ObjName(), sch->SysName()) || name == "public") {
      m->Sch.Delete(i);
      continue;
    }
    sch->SetObjName(name);
  }

  for (auto& entry : m->Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    dmn->SetObjName(pgName(dmn->ObjName()));
    schemaOf(*dmn);
    MapToPG(*dmn->fData, masterType, warn);
    PGDefault(*dmn->fData, masterType, warn);
  }

  for (auto& entry : m->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    tbl->SetObjName(pgName(tbl->ObjName()));
    schemaOf(*tbl);
    // A MySQL partitioning names its partitions in a form PostgreSQL lacks.
    if (masterType == TDatabaseType::dbMySQL && !tbl->Rare().Partition1.empty()) tbl->EditRare().Partition1 = "";
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      fld.SetObjName(pgName(fld.ObjName()));
      col.Name = fld.ObjName();
      fld.OwnName = pgName(fld.OwnName);
      if (!fld.DomainName.empty()) fld.DomainName = pgName(fld.DomainName);
      if (!fld.Rare().DomainSchema.empty())
        fld.EditRare().DomainSchema = PGSchemaName(fld.Rare().DomainSchema, masterDefault, pgName);
      PGCounter(fld, masterType, warn);
      if (fld.FieldType == T::iftEnum) PGEnumType(*m, *tbl, fld);
      MapToPG(fld, masterType, warn);
      PGDefault(fld, masterType, warn);
    }
  }

  // A PostgreSQL index is a relation named once in its schema, beside the
  // tables; where the master names indexes per table (MySQL, an Access
  // file), a name taken already is prefixed with its table's.
  std::unordered_set<std::string> relations;
  for (const auto& entry : m->Tbl)
    if (entry.Obj) relations.insert(entry.Obj->Schema() + "." + entry.Obj->ObjName());
  for (auto& entry : m->Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->SetObjName(pgName(idx->ObjName()));
    schemaOf(*idx);
    idx->TblName = pgName(idx->TblName);
    if (!idx->ObjName().empty() && !relations.insert(idx->Schema() + "." + idx->ObjName()).second) {
      std::string name = pgName(idx->TblName + "_" + idx->ObjName());
      for (int n = 2; !relations.insert(idx->Schema() + "." + name).second; ++n)
        name = pgName(idx->TblName + "_" + idx->ObjName() + std::to_string(n));
      idx->SetObjName(name);
    }
    RenameEntries(idx->Flds, pgName);
    if (!idx->Rare().IncludeCols.Empty()) RenameEntries(idx->EditRare().IncludeCols, pgName);
    DescToColumnOrder(*idx);
  }

  for (auto& entry : m->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    schemaOf(*ctr);
    if (!ctr->RefSchema().empty()) ctr->SetRefSchema(PGSchemaName(ctr->RefSchema(), masterDefault, pgName));
    ctr->SetObjName(pgName(ctr->ObjName()));
    ctr->SetTblName(pgName(ctr->TblName()));
    if (!ctr->RefTblName().empty()) ctr->SetRefTblName(pgName(ctr->RefTblName()));
    RenameEntries(ctr->Flds, pgName);
    RenameEntries(ctr->RefFlds, pgName);
  }

  // Another dialect's owner (a schema's user) names no PostgreSQL role: an
  // object the update makes is given none of them.
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&m->Tbl, &m->Viw, &m->Gnr, &m->Prc, &m->Dmn})
    for (auto& entry : *list)
      if (entry.Obj) entry.Obj->SetOwnUser("");
  m->SetDatabaseType(dbPostgreSQL);
  // An OLE DB catalog gives a key's name as the server made it up
  // (item_pkey): named so, it is the server's own name, as the native
  // reader takes it, and pairs with the target's key by its columns.
  if (masterType == dbCustomOLEDB)
    for (auto& entry : m->Ctr)
      if (entry.Obj) entry.Obj->CheckSysName();
  // Filed as the model files objects of its type: schema and name.
  RefileByKey(m->Sch);
  RefileByKey(m->Dmn);
  RefileByKey(m->Tbl);
  RefileByKey(m->Idx);
  RefileByKey(m->Ctr);
}

}  // namespace qor
