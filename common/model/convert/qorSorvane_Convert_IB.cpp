// Conversion of the master model to InterBase/Firebird: names cut to the
// server's length, types and defaults of the other dialects mapped.
#include "model/convert/qorSorvane_Convert.h"

#include "model/kinds/qorComp_Prc.h"

#include <algorithm>
#include <functional>

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;
using V = TIBSQLServerVersionType;

namespace {

// What every column conversion needs to know of the two sides.
struct TIBTarget {
  bool MSSQLMaster = false;
  std::string Unicode;  // the target's Unicode character set
  V Version = V::st_Firebird_25;
  TIBSQLDialectType Dialect = 3;
  bool Live = false;  // the target model was read from a database
  std::string DBCharSet;
  std::function<void(const std::string&)> Warn;  // names a mapping that changes values
};

std::string IBDefault(std::string_view aDefault, T aType, const TIBTarget& aTarget) {
  std::string s = WithoutParens(aDefault);
  if (s.size() >= 3 && (s[0] == 'N' || s[0] == 'n') && s[1] == '\'') s.erase(0, 1);
  const std::string upper = UpperCase(s);
  if (upper == "GETDATE()") {
    // GETDATE() is the date with the time: InterBase 4 and 5 spell it 'NOW',
    // the later servers CURRENT_TIMESTAMP, cut to what the column holds.
    if (aTarget.Version == V::st_InterBase_4x || aTarget.Version == V::st_InterBase_5x) return "'NOW'";
    if (aType == T::iftDate) return "CURRENT_DATE";
    if (aType == T::iftTime) return "CURRENT_TIME";
    return "CURRENT_TIMESTAMP";
  }
  if (upper == "NEWID()") return {};
  return s;
}

int BytesPerChar(const std::string& aCharSet) {
  const std::string cs = UpperCase(aCharSet);
  if (cs == "UTF8" || cs == "GB18030") return 4;
  if (cs == "UNICODE_FSS") return 3;
  if (cs == "SJIS_0208" || cs == "EUCJ_0208" || cs == "KSC_5601" || cs == "BIG_5" || cs == "GB_2312" ||
      cs == "CP943C" || cs == "GBK")
    return 2;
  return 1;
}

// The storage length the target reads for a column of this type: as its
// script parser does (the declared length of the length types, nothing for
// the others), or as the server stores it in RDB$FIELD_LENGTH.
std::int32_t IBFieldLength(const TFldData& aFld, const TIBTarget& aTarget) {
  switch (aFld.FieldType) {
    case T::iftChar:
    case T::iftVarchar:
    case T::iftCstring:
      if (!aTarget.Live) return aFld.CharLength;
      return aFld.CharLength * BytesPerChar(aFld.CharSet.empty() ? aTarget.DBCharSet : aFld.CharSet.str());
    case T::iftBinary:
    case T::iftVarBinary: return aFld.CharLength;
    default: break;
  }
  if (!aTarget.Live) return 0;
  switch (aFld.FieldType) {
    case T::iftSmallInt: return 2;
    case T::iftInteger:
    case T::iftFloat:
    case T::iftDate:
    case T::iftTime: return aFld.WithTimeZone ? 8 : 4;
    case T::iftBigInt:
    case T::iftDoublePrecision:
    case T::iftBlob: return 8;
    case T::iftTimeStamp: return aFld.WithTimeZone ? 12 : 8;
    case T::iftBoolean: return 1;
    case T::iftDecFloat: return aFld.Precision == 16 ? 8 : 16;
    case T::iftNumeric:
    case T::iftDecimal:
      if (aFld.Precision <= 4) return 2;
      if (aFld.Precision <= 9) return 4;
      if (aFld.Precision <= 18) return 8;
      return 16;
    default: return aFld.FieldLength;
  }
}

void ToBlob(TFldData& aFld, std::int32_t aSubType) {
  aFld.FieldType = T::iftBlob;
  aFld.BlobSubType = aSubType;
  aFld.CharLength = 0;
}

// The type mapping, then the default rewrite; the collation goes (the
// collations of the other dialects mean nothing here).
void MapToIB(TFldData& aFld, const TIBTarget& aTarget) {
  switch (aFld.FieldType) {
    case T::iftNVarChar:
      aFld.CharSet = aTarget.Unicode;
      if (aFld.CharLength == -1 && aTarget.MSSQLMaster)
        ToBlob(aFld, 1);
      else
        aFld.FieldType = T::iftVarchar;
      break;
    case T::iftVarchar:
      if (aFld.CharLength == -1 && aTarget.MSSQLMaster) ToBlob(aFld, 1);
      break;
    case T::iftNChar:
      aFld.FieldType = T::iftChar;
      aFld.CharSet = aTarget.Unicode;
      break;
    case T::iftText: ToBlob(aFld, 1); break;
    case T::iftNText:
    case T::iftXml:
      ToBlob(aFld, 1);
      aFld.CharSet = aTarget.Unicode;
      break;
    case T::iftMoney:
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 18;
      aFld.Scale = 4;
      break;
    case T::iftSmallMoney:
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 9;
      aFld.Scale = 4;
      break;
    case T::iftBit:
      aFld.FieldType = T::iftSmallInt;
      // A BIT default is a number in parentheses as often as not: it is
      // judged without them.
      if (!aFld.DefValue().empty() && !IsIntegerText(WithoutParens(aFld.DefValue()))) aFld.SetDefValue("");
      break;
    case T::iftDateTime:
    case T::iftDateTime2:
    case T::iftSmallDateTime:
    case T::iftDateTimeOffset: aFld.FieldType = T::iftTimeStamp; break;
    case T::iftBoolean:
    case T::iftTinyInt: aFld.FieldType = T::iftSmallInt; break;
    case T::iftReal: aFld.FieldType = T::iftFloat; break;
    case T::iftDouble: aFld.FieldType = T::iftDoublePrecision; break;
    case T::iftVarBinary:
    case T::iftImage: aFld.FieldType = T::iftBlob; break;
    case T::iftUniqueIdent:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 38;
      break;
    case T::iftSysName:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 256;
      aFld.CharSet = aTarget.Unicode;
      break;
    // MySQL's and PostgreSQL's types.
    case T::iftTinyText:
    case T::iftMediumText:
    case T::iftLongText:
    case T::iftClob:
    case T::iftNClob:
    case T::iftDbClob: ToBlob(aFld, 1); break;
    case T::iftTinyBlob:
    case T::iftMediumBlob:
    case T::iftLongBlob:
    case T::iftByteA:
    case T::iftRaw:
    case T::iftLongRaw: ToBlob(aFld, 0); break;
    case T::iftMediumInt:
    case T::iftYear: aFld.FieldType = aFld.FieldType == T::iftYear ? T::iftSmallInt : T::iftInteger; break;
    case T::iftSerial: aFld.FieldType = T::iftInteger; break;
    case T::iftBigSerial: aFld.FieldType = T::iftBigInt; break;
    case T::iftSmallSerial: aFld.FieldType = T::iftSmallInt; break;
    case T::iftEnum:
    case T::iftSet: {
      // The labels as a text that holds the longest (a SET all of them).
      std::int32_t length = 1;
      for (const std::string& value : aFld.Rare().EnumValues) {
        // Each label with its quotes; a SET's labels with commas between.
        const auto size = static_cast<std::int32_t>(value.size() >= 2 && value.front() == '\'' ? value.size() - 2
                                                                                               : value.size());
        length = aFld.FieldType == T::iftSet ? length + size + 1 : std::max(length, size);
      }
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = length;
      aFld.EditRare().EnumValues.clear();
      break;
    }
    default: break;
  }
  // An unsigned integer takes the next wider type; Firebird has none wider than BIGINT.
  if (aFld.Unsigned) {
    aFld.Unsigned = false;
    if (aFld.FieldType == T::iftSmallInt) aFld.FieldType = T::iftInteger;
    else if (aFld.FieldType == T::iftInteger) aFld.FieldType = T::iftBigInt;
    else if (aFld.FieldType == T::iftBigInt && aTarget.Warn)
      aTarget.Warn("Column " + ColumnLabel(aFld) + ": BIGINT UNSIGNED becomes BIGINT: values above " +
                   "9223372036854775807 do not fit");
  }
  // MySQL's utf8mb4 is Firebird's UTF8.
  if (!aFld.CharSet.empty() && UpperCase(aFld.CharSet.str()).starts_with("UTF8")) aFld.CharSet = aTarget.Unicode;
  // Firebird before version 4 keeps 18 digits.
  if ((aFld.FieldType == T::iftNumeric || aFld.FieldType == T::iftDecimal) && aFld.Precision > 18 &&
      aTarget.Version != V::st_Firebird_40) {
    if (aTarget.Warn)
      aTarget.Warn("Column " + ColumnLabel(aFld) + ": DECIMAL(" + std::to_string(aFld.Precision) + "," +
                   std::to_string(aFld.Scale) + ") becomes NUMERIC(18," + std::to_string(std::min<std::int32_t>(aFld.Scale, 18)) +
                   "): the server keeps 18 digits");
    aFld.FieldType = T::iftNumeric;
    aFld.Scale = std::min<std::int32_t>(aFld.Scale, 18);
    aFld.Precision = 18;
  }
  // MySQL's ON UPDATE CURRENT_TIMESTAMP: Firebird sets a value on update only in a trigger.
  if (const std::string def = aFld.DefValue(); !def.empty() && DefaultMeaning(def).OnUpdateNow) {
    const std::size_t on = UpperCase(def).find("ON UPDATE");
    aFld.SetDefValue(Trim(def.substr(0, on)));
    if (aTarget.Warn)
      aTarget.Warn("Column " + ColumnLabel(aFld) + ": ON UPDATE CURRENT_TIMESTAMP is not carried: Firebird sets a " +
                   "value on update only in a trigger");
  }
  if (!aFld.DefValue().empty()) aFld.SetDefValue(IBDefault(aFld.DefValue(), aFld.FieldType, aTarget));
  aFld.SetCollation({});
}

// The target's side of the conversion, read from the two models.
TIBTarget IBTargetOf(const TObjs& aMaster, const TObjs& aTarget) {
  TIBTarget target;
  target.MSSQLMaster = aMaster.DatabaseType() == dbMSSQL;
  target.Version = aTarget.IBServerOptions().SQLServerVersion;
  target.Dialect = aTarget.IBServerOptions().SQLDialect;
  target.Unicode = (target.Version == V::st_Firebird_20 || target.Version == V::st_Firebird_21 ||
                    target.Version == V::st_Firebird_25)
                       ? "UTF8"
                       : "UNICODE_FSS";
  target.Live = aTarget.ExtractFrom == TExtractFromType::efDatabase;
  target.DBCharSet = aTarget.IBServerOptions().DBCharSet();
  return target;
}

// Fits the names of one name space to the target's length.
struct TIBNames {
  std::size_t Limit;
  std::function<void(const std::string&)> Warn;

  // The objects of the lists, in list order; aKind names them in warnings
  // (null: "Index" or "Constraint" by the object). aRenames, when given,
  // learns every new name.
  void Fit(std::vector<TCustomObjs::TObjList*> aLists, const char* aKind, TRenames* aRenames) const {
    std::vector<TNameSlot> slots;
    std::vector<TDbObj*> objs;
    for (TCustomObjs::TObjList* list : aLists)
      for (auto& entry : *list) {
        TDbObj* obj = entry.Obj.get();
        const char* kind = aKind ? aKind : (ObjAs<TIdxData>(obj) ? "Index" : "Constraint");
        slots.push_back({obj->Schema(), obj->ObjName(), kind});
        objs.push_back(obj);
      }
    const std::vector<std::string> names = FitNames(slots, Limit, Warn);
    for (std::size_t i = 0; i < objs.size(); ++i) {
      if (aRenames) aRenames->Add(slots[i].Schema, slots[i].Name, names[i]);
      if (names[i] != objs[i]->ObjName()) objs[i]->SetObjName(names[i]);
    }
  }
  std::string Shorten(const std::string& aName) const { return Utf8Substr(aName, 0, Limit); }
};

// Domains: their names, their base types.
void ConvertDomainsToIB(TObjs& m, const TIBTarget& target, const TIBNames& names, TRenames& domains) {
  names.Fit({&m.Dmn}, "Domain", &domains);
  for (auto& entry : m.Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    dmn->SetSchema("");
    TFldData& data = *dmn->fData;
    MapToIB(data, target);
    // An XML schema collection holds XML text; the other types keep the
    // sub-type their mapping gave (a binary type stays binary).
    if (dmn->XmlSchemaCollection()) ToBlob(data, 1);
    data.FieldLength = IBFieldLength(data, target);
  }
}

// Tables and their columns.
void ConvertTablesToIB(TObjs& m, const TIBTarget& target, const TIBNames& names, const TRenames& domains,
                       TRenames& tables) {
  names.Fit({&m.Tbl}, "Table", &tables);
  for (auto& entry : m.Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    tbl->SetSchema("");
    tbl->Flds.SetCaseSensitive(true);
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      fld.OwnName = tbl->ObjName();
      // SYSNAME is MS SQL Server's own name type, a Unicode text.
      if (fld.DomainName == "SYSNAME" && target.MSSQLMaster) {
        fld.FieldType = T::iftVarchar;
        fld.CharLength = 256;
        fld.CharSet = target.Unicode;
        fld.DomainName.clear();
        fld.EditRare().DomainSchema.clear();
      }
      if (fld.FieldType == T::iftDomain && !fld.DomainName.empty()) {
        if (auto name = domains.Find(fld.Rare().DomainSchema, fld.DomainName)) fld.DomainName = *name;
        fld.EditRare().DomainSchema.clear();
      }
      MapToIB(fld, target);
      fld.FieldLength = IBFieldLength(fld, target);
    }
  }
}

// Constraints and indexes share one name space: a constraint's index
// takes the constraint's name. Their tables take the tables' new names.
void ConvertKeysToIB(TObjs& m, const TIBNames& names, const TRenames& tables) {
  names.Fit({&m.Ctr, &m.Idx}, nullptr, nullptr);
  auto tableName = [&](const std::string& aSchema, const std::string& aName) {
    if (auto name = tables.Find(aSchema, aName)) return *name;
    return names.Shorten(aName);
  };
  for (auto& entry : m.Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    const std::string schema = ctr->Schema();
    const std::string refSchema = ctr->RefSchema().empty() ? schema : ctr->RefSchema();
    ctr->SetSchema("");
    ctr->SetSysName(names.Shorten(ctr->SysName()));
    ctr->SetTblName(tableName(schema, ctr->TblName()));
    if (!ctr->RefTblName().empty()) ctr->SetRefTblName(tableName(refSchema, ctr->RefTblName()));
    ctr->SetRefSchema("");
  }
  for (auto& entry : m.Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->TblName = tableName(idx->Schema(), idx->TblName);
    idx->SetSchema("");
  }
}

}  // namespace

void TSorvane::ConvertMasterToIB() {
  BeginConversion("Convert master-database to IB/FB-database...",
                  {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault});
  qor::TObjs* m = MObjs();
  qor::TObjs* tg = TObjs();
  if (!m || !tg) return;

  TIBTarget target = IBTargetOf(*m, *tg);
  target.Warn = [this](const std::string& aText) { AddConversionWarning(aText); };
  // Firebird 4 allows names of 63 characters, every other server 31.
  const TIBNames names{target.Version == V::st_Firebird_40 ? std::size_t{63} : std::size_t{31},
                       [this](const std::string& aText) { AddConversionWarning(aText); }};

  // The names below are stored as they are: no rule of the master's dialect
  // (MS SQL Server upper-casing) applies to them any more.
  m->SetDatabaseType(dbInterBase);
  // The default rewrite below knows the column types; the values go over as they are.
  MoveDefaultsIntoColumns(*m, false, false);

  TRenames domains, tables;
  ConvertDomainsToIB(*m, target, names, domains);
  ConvertTablesToIB(*m, target, names, domains, tables);
  ConvertKeysToIB(*m, names, tables);

  m->SetDatabaseType(dbInterBase);
  RefileByKey(m->Dmn);
  RefileByKey(m->Tbl);
  RefileByKey(m->Ctr);
  RefileByKey(m->Idx);
}


// ---- SQL dialect 1 master, dialect 3 target -------------------------------------------

namespace conv {

std::string IBDialect1Literals(std::string_view aText) {
  if (aText.find('"') == std::string_view::npos) return std::string(aText);
  std::string out;
  out.reserve(aText.size() + 8);
  const std::size_t n = aText.size();
  std::size_t i = 0;
  // Copies up to and including the closing text of a comment or literal;
  // an unclosed one runs to the end.
  auto copyThrough = [&](std::string_view aClose, std::size_t aFrom) {
    const std::size_t end = aText.find(aClose, aFrom);
    const std::size_t stop = end == std::string_view::npos ? n : end + aClose.size();
    out.append(aText.substr(i, stop - i));
    i = stop;
  };
  while (i < n) {
    const char c = aText[i];
    if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
      copyThrough("*/", i + 2);
    } else if (c == '-' && i + 1 < n && aText[i + 1] == '-') {
      copyThrough("\n", i + 2);
    } else if (c == '\'') {
      // '' inside a literal is a quote: the literal goes on after it.
      std::size_t j = i + 1;
      while (j < n) {
        if (aText[j] == '\'') {
          if (j + 1 < n && aText[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const std::size_t stop = j < n ? j + 1 : n;
      out.append(aText.substr(i, stop - i));
      i = stop;
    } else if (c == '"') {
      std::string value;
      std::size_t j = i + 1;
      bool closed = false;
      for (; j < n; ++j) {
        if (aText[j] == '"') {
          if (j + 1 < n && aText[j + 1] == '"') {
            value += '"';
            ++j;
            continue;
          }
          closed = true;
          break;
        }
        value += aText[j];
      }
      if (!closed) {
        // Not a literal the reader accepted: left as written.
        out.append(aText.substr(i));
        break;
      }
      out += '\'';
      for (char v : value) {
        if (v == '\'') out += '\'';
        out += v;
      }
      out += '\'';
      i = j + 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace conv

namespace {

void Dialect1Field(TFldData& aFld) {
  aFld.SetBody(IBDialect1Literals(aFld.Body()));
  aFld.SetDefValue(IBDialect1Literals(aFld.DefValue()));
  aFld.SetCheckDef(IBDialect1Literals(aFld.CheckDef()));
}

void Dialect1Fields(TOwnedNamedList<TFldData>& aFlds) {
  for (auto& entry : aFlds)
    if (entry.Obj) Dialect1Field(*entry.Obj);
}

}  // namespace

void TSorvane::ConvertDialect1Literals() {
  qor::TObjs* master = MObjs();
  qor::TObjs* target = TObjs();
  if (!master || !target || master->DatabaseType() != dbInterBase || target->DatabaseType() != dbInterBase) return;
  if (master->IBServerOptions().SQLDialect != 1 || target->IBServerOptions().SQLDialect != 3) return;
  // Idempotent: a converted text holds no double-quoted literal any more.
  for (TCustomObjs::TObjList* list :
       TCustomObjs::TObjLists{&master->Dmn, &master->Tbl, &master->Viw, &master->Prc, &master->Trg, &master->Ctr,
                              &master->Idx, &master->Udf, &master->Pkg}) {
    for (auto& entry : *list) {
      TDbObj* obj = entry.Obj.get();
      if (!obj) continue;
      obj->SetBody(IBDialect1Literals(obj->Body()));
      if (auto* tbl = ObjAs<TTblData>(obj)) {
        Dialect1Fields(tbl->Flds);
      } else if (auto* dmn = ObjAs<TDmnData>(obj); dmn && dmn->fData) {
        Dialect1Field(*dmn->fData);
      } else if (auto* prc = ObjAs<TPrcData>(obj)) {
        Dialect1Fields(prc->Params);
        Dialect1Fields(prc->Returns);
        prc->SourceBody = IBDialect1Literals(prc->SourceBody);
      }
    }
  }
}

}  // namespace qor
