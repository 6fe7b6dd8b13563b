// Tables and their columns, the column data types of every dialect, and the
// two small kinds that live beside tables: publications and schemas. The
// pieces of CREATE TABLE that are a dialect's own are its record's
// (qorComp_Tbl_<dialect>.cpp).
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Tbl_Text.h"
#include "model/kinds/qorComp_Tbl_Keys.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <typeinfo>
#include <utility>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorPGForms.h"
#include "model/runtime/qorStackRoom.h"

namespace qor {

// ---- data types ---------------------------------------------------------------

namespace {

// The shared form of CREATE TABLE whole and the InterBase/Firebird column
// types: the types without a dialect of their own.
constexpr TTblRender kOtherTblRender{};

const std::array<const char*, 99> kFieldTypeNames = {
    "? DataType", "INTEGER", "BIGINT", "FLOAT", "DOUBLE PRECISION", "FLOAT4", "FLOAT8", "DECFLOAT", "TINYINT",
    "REAL", "DOUBLE", "NUMBER", "LONG", "LONG RAW", "VARCHAR", "CHAR", "LONG VARCHAR", "VARCHAR2", "DATE",
    "TIME", "TIMESTAMP", "TIME", "TIMESTAMP", "DATETIME", "DATETIME2", "SMALLDATETIME", "DATETIMEOFFSET",
    "GRAPHIC", "VARGRAPHIC", "Geometry", "Point", "Curve", "LineString", "Surface", "Polygon",
    "GeometryCollection", "MultiPoint", "MultiCurve", "MultiLineString", "MultiSurface", "MultiPolygon", "BLOB",
    "CLOB", "DBCLOB", "BINARY", "LONG BINARY", "NUMERIC", "DECIMAL", "TEXT", "NCHAR", "NVARCHAR", "NVARCHAR2",
    "NTEXT", "NCLOB", "SMALLINT", "QUAD", "CSTRING", "NATIONAL CHAR", "RAW", "ROWID", "UROWID", "MEDIUMINT",
    "YEAR", "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "ENUM", "SET", "BIT",
    "VARBIT", "MONEY", "SMALLMONEY", "GUID", "VARBINARY", "IMAGE", "BFILE", "UNIQUEIDENTIFIER", "SYSNAME",
    "SQL_VARIANT", "CURSOR", "CURSOR VARYING", "TABLE", "XML", "INTERVAL YEAR TO MONTH",
    "INTERVAL DAY TO SECOND", "SERIAL", "BIGSERIAL", "BYTEA", "INTERVAL", "INT2", "INT4", "INT8", "OID",
    "BOOLEAN", "", "SMALLSERIAL"};

}  // namespace

std::string FieldTypeName(TDBFieldType aType) {
  auto i = static_cast<std::size_t>(aType);
  return i < kFieldTypeNames.size() ? kFieldTypeNames[i] : std::string();
}

// Appended piece by piece: GCC 12 warns falsely about "(" + a temporary.
std::string Parens(std::int32_t aNumber) {
  std::string s = "(";
  s += IntToStr(aNumber);
  s += ')';
  return s;
}

std::string PrecisionScale(std::int32_t aPrecision, std::int32_t aScale) {
  if (aScale == 0) return Parens(aPrecision);
  return PrecisionAndScale(aPrecision, aScale);
}

std::string PrecisionAndScale(std::int32_t aPrecision, std::int32_t aScale) {
  std::string s = "(";
  s += IntToStr(aPrecision);
  s += ',';
  s += IntToStr(aScale);
  s += ')';
  return s;
}

TDBFieldType FldTypeFromName(std::string_view Name) {
  const std::string upper = UpperCase(Name);
  // A user type (iftDomain) has no text of its own to be found by.
  if (upper.empty()) return TDBFieldType::iftUnknown;
  for (std::size_t i = 0; i < kFieldTypeNames.size(); ++i)
    if (upper == kFieldTypeNames[i]) return static_cast<TDBFieldType>(i);
  return TDBFieldType::iftUnknown;
}

// ---- TFldData: data -------------------------------------------------------------

TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs, TObjClass::ocFld), OwnObj(aOwnObj) {
  SetObjType(TDbObject::dboField);
}

TFldData::~TFldData() = default;

TFldData::TRarePart::TRarePart() = default;
TFldData::TRarePart::~TRarePart() = default;

TGnrData& TFldData::IdentitySeq() {
  TRarePart& rare = EditRare();
  if (!rare.SeqData) rare.SeqData = std::make_unique<TGnrData>(Objs(), nullptr);
  return *rare.SeqData;
}

void TFldData::SetTypeOfOwner(TDbObj* aTable) {
  OwnObj = aTable;
  std::unique_ptr<TOwnerWatch>& watch = EditRare().OwnerWatch;
  if (!watch) watch = std::make_unique<TOwnerWatch>(OwnObj);
  *watch = aTable;
}

std::string TFldData::DefValue() const {
  const std::string& value = FDefValue();
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return QuotedStr(std::string_view(value).substr(1, value.size() - 2));
  return value;
}

TDmnData* TFldData::DmnData() const {
  if (FieldType != TDBFieldType::iftDomain || !Objs()) return nullptr;
  return Objs()->Dmn.FindObject(DomainName);
}

namespace {

// The routine a parameter belongs to; nullptr for a column. Every routine
// says so through its kind, so a column's table is passed over without a
// type check (column texts ask this of every column).
const TPrcData* OwnerRoutine(const TFldData& aFld) {
  const TDbObj* owner = aFld.OwnObj.get();
  return owner && owner->ObjType() == TDbObject::dboProcedure ? ObjAs<const TPrcData>(owner) : nullptr;
}

}  // namespace

bool TFldData::ProcedureOwner() const { return OwnerRoutine(*this) != nullptr; }

bool TFldData::ArrayBoundsDiff(const TFldData& fData) const {
  if (Rare().ArrayBounds.size() != fData.Rare().ArrayBounds.size()) return true;
  for (std::size_t i = 0; i < Rare().ArrayBounds.size(); ++i)
    if (Rare().ArrayBounds[i].LowerBound != fData.Rare().ArrayBounds[i].LowerBound ||
        Rare().ArrayBounds[i].UpperBound != fData.Rare().ArrayBounds[i].UpperBound)
      return true;
  return false;
}

const TCustomObjs* RenderingModel(const TDbObj& aObj) {
  const TCustomObjs* model = aObj.Objs();
  return model && model->GenTargetDef() && model->LinkedObjs() ? model->LinkedObjs() : model;
}

bool RenderAlike(const TDbObj& a, const TDbObj& b) {
  const TCustomObjs* model = RenderingModel(a);
  return model && a.Objs() && b.Objs() && model == RenderingModel(b) &&
         model->DatabaseType() != TDatabaseType::dbCustomOLEDB;
}

bool SameNames(const TOwnedNamedList<TFldData>& a, const TOwnedNamedList<TFldData>& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a.Names(i) != b.Names(i)) return false;
  return true;
}

bool TFldData::SameColumn(const TFldData& aOther) const {
  const std::optional<bool> same = SameColumnUnrendered(aOther);
  return same ? *same : FieldTypeDef() == aOther.FieldTypeDef();
}

std::optional<bool> TFldData::SameColumnUnrendered(const TFldData& aOther) const {
  // A computed column is its expression; nothing else of it can be altered.
  if (Computed()) return Body() == aOther.Body();
  const bool sameDefault = FDefValue() == aOther.FDefValue() || DefValue() == aOther.DefValue();
  // A column based on a domain takes its type from the domain, but its own
  // nullability and default still count.
  if (FieldType == TDBFieldType::iftDomain && aOther.FieldType == TDBFieldType::iftDomain)
    return DomainName == aOther.DomainName && Nullable == aOther.Nullable && sameDefault;
  if (FieldLength != aOther.FieldLength || Nullable != aOther.Nullable || DomainName != aOther.DomainName ||
      !sameDefault)
    return false;
  if (SameTextsAs(aOther)) return true;
  return std::nullopt;
}

bool TFldData::SameTextsAs(const TFldData& aOther) const {
  // What few columns carry (the rare part), the columns of views, domains
  // and functions, identity columns (a DB2 one writes its model's sequence
  // defaults) and kinds derived from a column are left to the texts.
  const TFldData& o = aOther;
  if (fRare.Made() || o.fRare.Made() || Identity || o.Identity) return false;
  if (typeid(*this) != typeid(TFldData) || typeid(o) != typeid(TFldData)) return false;
  const TDbObj* owner = OwnObj.get();
  const TDbObj* otherOwner = o.OwnObj.get();
  if (!owner || !otherOwner || owner->ObjType() != otherOwner->ObjType()) return false;
  if (owner->ObjType() == TDbObject::dboProcedure) {
    // A parameter: an external routine's take their direction, and an MS SQL
    // Server one of a table type is READONLY (a look-up in its own model).
    const TPrcData* routine = OwnerRoutine(*this);
    const TPrcData* otherRoutine = OwnerRoutine(o);
    if (!routine || !otherRoutine || routine->Language.empty() != otherRoutine->Language.empty()) return false;
    if (FieldType == TDBFieldType::iftDomain && IsTableType() != o.IsTableType()) return false;
  } else if (owner->ObjType() != TDbObject::dboTable) {
    return false;
  }
  if (!RenderAlike(*this, o)) return false;
  const bool sameFlags =
      Nullable == o.Nullable && Unsigned == o.Unsigned && ZeroFill == o.ZeroFill && Binary == o.Binary &&
      AutoInc == o.AutoInc && TypeOf == o.TypeOf && FncByValue == o.FncByValue &&
      FncByDescriptor == o.FncByDescriptor && FncDeterministic == o.FncDeterministic &&
      NotForReplication == o.NotForReplication && RowGuidCol == o.RowGuidCol && Persisted == o.Persisted &&
      RefToType == o.RefToType && WithTimeZone == o.WithTimeZone && WithLocalTimeZone == o.WithLocalTimeZone &&
      ForBitData == o.ForBitData && JavaLang == o.JavaLang && LengthInChars == o.LengthInChars &&
      ZeroPrecision == o.ZeroPrecision;
  const bool sameNumbers = FieldType == o.FieldType && NumericFieldType == o.NumericFieldType &&
                           FieldLength == o.FieldLength && CharLength == o.CharLength && FldType == o.FldType &&
                           Precision == o.Precision && Scale == o.Scale && BlobSubType == o.BlobSubType &&
                           BlobSegSize == o.BlobSegSize && InOut == o.InOut && Generated == o.Generated;
  if (!sameFlags || !sameNumbers) return false;
  if (ObjName() != o.ObjName() || Body() != o.Body() || FDefValue() != o.FDefValue() || DomainName != o.DomainName ||
      CharSet != o.CharSet || CheckDef() != o.CheckDef() || Collation() != o.Collation() ||
      BlobSubTypeIdent() != o.BlobSubTypeIdent())
    return false;
  // An InterBase/Firebird table column leaves out a default that its domain
  // gives, and each side's domain is that of its own model.
  if (FDefValue().empty() || ProcedureOwner() || (Objs() && Objs()->Dmn.Empty() && o.Objs() && o.Objs()->Dmn.Empty())) return true;
  return DomainDefault() == o.DomainDefault();
}

// ---- TFldData: InterBase/Firebird helpers ------------------------------------------

bool TFldData::IsCharType() const {
  switch (FieldType) {
    case TDBFieldType::iftVarchar:
    case TDBFieldType::iftChar:
    case TDBFieldType::iftNChar:
    case TDBFieldType::iftCstring: return true;
    case TDBFieldType::iftBlob: return BlobSubType == 1;
    case TDBFieldType::iftDomain: {
      TDmnData* dmn = DmnData();
      return dmn && dmn->fData && dmn->fData->IsCharType();
    }
    default: return false;
  }
}

std::string TFldData::DefaultCharSet() const {
  if (!IsCharType()) return {};
  if (!CharSet.empty()) return CharSet;
  if (std::string_view implied = IBCollationCharSet(Collation()); !implied.empty()) return std::string(implied);
  if (TDmnData* dmn = DmnData(); dmn && dmn->fData && !dmn->fData->CharSet.empty()) return dmn->fData->CharSet;
  // Only InterBase/Firebird keeps a database's default character set in the
  // model, from its server options.
  if (Objs() && DatabaseType() == TDatabaseType::dbInterBase) return IBserverOptions().DBCharSet();
  return {};
}

std::string TFldData::OwnCharSet() const {
  if (!CharSet.empty() || !IsCharType()) return CharSet;
  if (std::string_view implied = IBCollationCharSet(Collation()); !implied.empty()) return std::string(implied);
  if (TDmnData* dmn = DmnData(); dmn && dmn->fData) {
    if (!dmn->fData->CharSet.empty()) return dmn->fData->CharSet;
    if (std::string_view implied = IBCollationCharSet(dmn->fData->Collation()); !implied.empty())
      return std::string(implied);
  }
  // Each side's own database, also while the master writes for the target.
  return Objs() ? Objs()->IBServerOptions().DBCharSet() : std::string();
}

bool TFldData::SameCharSet(const TFldData& aOther) const {
  if (SameText(CharSet, aOther.CharSet)) return true;
  const std::string mine = OwnCharSet();
  const std::string other = aOther.OwnCharSet();
  return mine.empty() || other.empty() || SameText(mine, other);
}

void TFldData::GetCharsetCollation(std::int32_t aCharsetID, const std::string& aCharsetName,
                                   std::int32_t aCollationID, const std::string& aCollationName) {
  if (IsCharType()) {
    CharSetID = static_cast<std::int16_t>(aCharsetID);
    CharSet = aCharsetName;
    CollationID = static_cast<std::int16_t>(aCollationID);
    SetCollation(aCollationName);
    // The database's or the domain's own choice is not repeated on the column.
    TDmnData* dmn = DmnData();
    if (dmn && dmn->fData) {
      if (Collation() == dmn->fData->Collation()) {
        SetCollation({});
        CollationID = 0;
      }
    } else if (Collation() == DefaultCharSet()) {
      SetCollation({});
      CollationID = 0;
    }
    const std::string dbCharSet = Objs() ? IBserverOptions().DBCharSet() : std::string();
    if (CharSet == dbCharSet || (CharSet == "NONE" && dbCharSet.empty())) {
      CharSet.clear();
      CharSetID = 0;
    }
  } else {
    SetCollation({});
    CollationID = 0;
  }
  if (Computed()) {
    CharSet.clear();
    CharSetID = 0;
    SetCollation({});
    CollationID = 0;
  }
}

TDBFieldType TFldData::FldTypeFromIbType(std::int32_t IbType, std::int32_t IbSubType) {
  switch (IbType) {
    case 7: return TDBFieldType::iftSmallInt;
    case 8: return TDBFieldType::iftInteger;
    case 9: return TDBFieldType::iftQuad;
    case 10: return TDBFieldType::iftFloat;
    case 12: return TDBFieldType::iftDate;
    case 13: return TDBFieldType::iftTime;
    case 14: return IbSubType == 1 ? TDBFieldType::iftBinary : TDBFieldType::iftChar;
    case 16: return TDBFieldType::iftBigInt;
    case 17:
    case 23: return TDBFieldType::iftBoolean;
    case 24:
    case 25: return TDBFieldType::iftDecFloat;
    case 26: return TDBFieldType::iftNumeric;
    case 27: return TDBFieldType::iftDoublePrecision;
    case 28: WithTimeZone = true; return TDBFieldType::iftTime;
    case 29: WithTimeZone = true; return TDBFieldType::iftTimeStamp;
    case 35:
      // Dialect 1 stores DATE as a timestamp.
      return (Objs() ? IBserverOptions().SQLDialect : 3) == 3 ? TDBFieldType::iftTimeStamp : TDBFieldType::iftDate;
    case 37: return IbSubType == 1 ? TDBFieldType::iftVarBinary : TDBFieldType::iftVarchar;
    case 40: return TDBFieldType::iftCstring;
    case 261: return TDBFieldType::iftBlob;
    default: return TDBFieldType::iftUnknown;
  }
}

// ---- TFldData: copying -----------------------------------------------------------

void TFldData::AssignDataType(const TFldData& fData) {
  FieldType = fData.FieldType;
  FieldLength = fData.FieldLength;
  CharLength = fData.CharLength;
  LengthInChars = fData.LengthInChars;
  ZeroPrecision = fData.ZeroPrecision;
  FldType = fData.FldType;
  Precision = fData.Precision;
  Scale = fData.Scale;
  DomainName = fData.DomainName.str();
  CharSet = fData.CharSet.str();
  CharSetID = fData.CharSetID;
  SetBody(fData.Body());
  SetCollation(fData.Collation());
  CollationID = fData.CollationID;
  BlobSubType = fData.BlobSubType;
  SetBlobSubTypeIdent(fData.BlobSubTypeIdent());
  BlobSegSize = fData.BlobSegSize;
  TypeOf = fData.TypeOf;
  Unicode = fData.Unicode;
  if (fData.fRare.Made() || fRare.Made()) {
    const TRarePart& from = fData.Rare();
    TRarePart& rare = EditRare();
    rare.TypeOfTbl = from.TypeOfTbl;
    rare.TypeOfFld = from.TypeOfFld;
  }
}

void TFldData::Assign(const TFldData& fData) {
  SetObjType(fData.ObjType());
  SetObjName(fData.ObjName());
  SetDescription(fData.Description());
  AssignDataType(fData);
  Nullable = fData.Nullable;
  Position = fData.Position;
  SetDefValue(fData.DefValue());
  Exists = fData.Exists;
  Compare = fData.Compare;
  SetCheckDef(fData.CheckDef());
  InOut = fData.InOut;
  FncByValue = fData.FncByValue;
  FncByDescriptor = fData.FncByDescriptor;
  Binary = fData.Binary;
  AutoInc = fData.AutoInc;
  DBPosition = fData.DBPosition;
  Identity = fData.Identity;
  Generated = fData.Generated;
  NotForReplication = fData.NotForReplication;
  RowGuidCol = fData.RowGuidCol;
  Persisted = fData.Persisted;
  RefToType = fData.RefToType;
  WithTimeZone = fData.WithTimeZone;
  WithLocalTimeZone = fData.WithLocalTimeZone;
  ForBitData = fData.ForBitData;
  JavaLang = fData.JavaLang;
  IndexSortType = fData.IndexSortType;
  Logged = fData.Logged;
  Compact = fData.Compact;
  // Arrays, enum members and the owned sequence and table type stay the
  // column's own.
  if (fData.fRare.Made() || fRare.Made()) {
    const TRarePart& from = fData.Rare();
    TRarePart& rare = EditRare();
    rare.DomainSchema = from.DomainSchema;
    rare.CtrName = from.CtrName;
    rare.FncParameter = from.FncParameter;
    rare.IdentitySeed = from.IdentitySeed;
    rare.IdentityIncrement = from.IdentityIncrement;
    rare.GeneratedAs = from.GeneratedAs;
    rare.RuleName = from.RuleName;
    rare.BoundDefault = from.BoundDefault;
    rare.XmlBody = from.XmlBody;
    rare.KeyName = from.KeyName;
    rare.JavaLangType = from.JavaLangType;
    rare.Invisible = from.Invisible;
    rare.Compressed = from.Compressed;
  }
}

// ---- TFldData: SQL texts ------------------------------------------------------------

std::string TFldData::FieldTypeDef() const {
  using T = TDBFieldType;
  if (Rare().FncParameter != 0) return "PARAMETER " + IntToStr(Rare().FncParameter);
  // The type text the dialects' TypeDef routines start from: the few words
  // where the servers' forms part (PostgreSQL's lower case, schemas and
  // arrays, InterBase/Firebird's versions and dialects, Oracle's CHAR
  // lengths) are asked here, in one place, rather than copied into each.
  const TDatabaseType db = DatabaseType();
  if (FieldType == T::iftDomain) {
    std::string s = TypeOf ? "TYPE OF " : "";
    if (!Rare().TypeOfTbl.empty() && !Rare().TypeOfFld.empty())
      return s + "COLUMN " + QuoteIdent(Rare().TypeOfTbl) + "." + QuoteIdent(Rare().TypeOfFld);
    // A PostgreSQL type name may carry its schema: each part is quoted alone.
    // Its modifiers (geometry(Polygon,4326)) follow the quoted name as they are.
    if (db == TDatabaseType::dbPostgreSQL) {
      const std::string& full = DomainName;
      const std::size_t open = full.find('(');
      const std::string name = full.substr(0, open), modifiers = open == std::string::npos ? "" : full.substr(open);
      if (const std::size_t dot = name.find('.'); dot != std::string::npos)
        return QuoteIdent(name.substr(0, dot)) + "." + QuoteIdent(name.substr(dot + 1)) + modifiers +
               PgArraySuffix(Rare().ArrayBounds);
      return s + PGTypeSchemaDot() + QuoteIdent(name) + modifiers + PgArraySuffix(Rare().ArrayBounds);
    }
    return s + QuoteIdent(DomainName);
  }
  if (Computed()) return TblRenderOf(db).ComputedWord + Body();

  const bool ib = db == TDatabaseType::dbInterBase;
  const TIBServerOptions& ibOptions = IBserverOptions();
  std::string s = FieldTypeName(FieldType);
  if (db == TDatabaseType::dbPostgreSQL) {
    s = LowerCase(s);
    if (FieldType == T::iftTime || FieldType == T::iftTimeStamp || FieldType == T::iftTimeTZ ||
        FieldType == T::iftTimeStampTZ) {
      if (Precision != 0 || ZeroPrecision) s += Parens(Precision);
      if (FieldType == T::iftTimeTZ || FieldType == T::iftTimeStampTZ) s += " with time zone";
    }
    if ((FieldType == T::iftBit || FieldType == T::iftVarBit) && CharLength > 0) s += Parens(CharLength);
  }
  if (ib) {
    const auto version = ibOptions.SQLServerVersion;
    if (FieldType == T::iftBigInt && version == TIBSQLServerVersionType::st_InterBase_2020) s = "INTEGER";
    if ((FieldType == T::iftChar || FieldType == T::iftNChar) && CharLength > 1) s += Parens(CharLength);
    if ((FieldType == T::iftVarchar || FieldType == T::iftNVarChar || FieldType == T::iftCstring) && CharLength > 0)
      s += Parens(CharLength);
    if (version == TIBSQLServerVersionType::st_Firebird_40) {
      if (FieldType == T::iftBinary || FieldType == T::iftVarBinary) s += Parens(CharLength);
      if ((FieldType == T::iftTime || FieldType == T::iftTimeStamp) && WithTimeZone) s += " WITH TIME ZONE";
    }
  } else {
    switch (FieldType) {
      case T::iftVarchar:
      case T::iftChar:
      case T::iftVarChar2:
      case T::iftBinary:
      case T::iftNChar:
      case T::iftNVarChar:
      case T::iftCstring:
      case T::iftVarBinary:
        if (LengthInChars && db == TDatabaseType::dbOracle && CharLength > 0)
          s += "(" + IntToStr(CharLength) + " CHAR)";
        else if (CharLength > 1)
          s += Parens(CharLength);
        else if (CharLength == -1)
          s += "(MAX)";
        break;
      default: break;
    }
  }
  if (ib && !Rare().ArrayBounds.empty()) {
    s += " [";
    for (std::size_t i = 0; i < Rare().ArrayBounds.size(); ++i) {
      if (i > 0) s += ", ";
      s += IntToStr(Rare().ArrayBounds[i].LowerBound) + ":" + IntToStr(Rare().ArrayBounds[i].UpperBound);
    }
    s += "]";
  }
  if (FieldType == T::iftBlob) {
    if (BlobSubType != 0) s += " SUB_TYPE " + IntToStr(BlobSubType);
    // 80 is the server's default segment size.
    if (BlobSegSize != 0 && BlobSegSize != 80 && !ObjAs<const TUdfData>(OwnObj.get()))
      s += " SEGMENT SIZE " + IntToStr(BlobSegSize);
  }
  if ((FieldType == T::iftNumber || FieldType == T::iftNumeric || FieldType == T::iftDecimal) && Precision != 0)
    s += PrecisionScale(Precision, Scale);
  // 34 digits is DECFLOAT's default precision.
  if (FieldType == T::iftDecFloat && Precision != 0 && Precision != 34) s += Parens(Precision);
  // Dialect 1 has no TIME type, and its DATE holds a timestamp.
  if (ib && ibOptions.SQLDialect != 3 && (FieldType == T::iftTime || FieldType == T::iftTimeStamp)) s = "DATE";
  if (db == TDatabaseType::dbPostgreSQL) s += PgArraySuffix(Rare().ArrayBounds);
  return s;
}

// A table's column of a bare type name means the type the reading found on
// its search path, public's where the table's own schema has none of that
// name. The update names the table's schema first on the search path: such
// a type is written with its schema, which the path may not reach.
std::string TFldData::PGTypeSchemaDot() const {
  const auto* table = ObjAs<const TTblData>(OwnObj.get());
  const TCustomObjs* model = Objs();
  if (!table || !model || DomainName.find('.') != std::string::npos) return {};
  const std::string& schema = table->Schema();
  const std::string_view builtIn = DialectTraits(TDatabaseType::dbPostgreSQL).DefaultSchema;
  if (schema.empty() || schema == builtIn || model->Dmn.Contains(QualifiedName(schema, DomainName))) return {};
  const std::string home(builtIn);
  if (!model->Dmn.Contains(QualifiedName(home, DomainName))) return {};
  return QuoteIdent(home) + ".";
}

std::string TFldData::TypeDef() const { return (this->*TblRenderOf(DatabaseType()).TypeDef)(); }

std::string TFldData::Def() const {
  const TTblRender& render = TblRenderOf(DatabaseType());
  const TPrcData* prc = OwnerRoutine(*this);
  auto direction = [this](const char* in, const char* out, const char* inout) -> std::string {
    switch (InOut) {
      case TParamInOutType::ioIn: return in;
      case TParamInOutType::ioOut: return out;
      case TParamInOutType::ioInout: return inout;
      default: return {};
    }
  };
  std::string s;
  const bool external = prc && !prc->Language.empty();
  if (external) s = direction("in ", "out ", "inout ");
  if (!ObjName().empty()) s += (render.ParamBareName && prc ? ObjName() : ObjFullName()) + " ";
  s += TypeDef();
  if (render.ParamDirectionAfter && !external) s += direction(" in", " out", " inout");
  return s;
}

std::string TFldData::AlterTableName() const {
  const TDbObj* owner = OwnObj.get();
  if (!owner) return QuoteIdent(OwnName);
  switch (DialectTraits(DatabaseType()).Qualifier) {
    case TNameQualifier::Schema:
      if (!owner->Schema().empty()) return QuoteIdent(owner->Schema()) + "." + QuoteIdent(owner->RefObjName());
      break;
    case TNameQualifier::Owner: return QuoteIdent(owner->OwnUser()) + "." + QuoteIdent(owner->RefObjName());
    case TNameQualifier::None: break;
  }
  return QuoteIdent(owner->RefObjName());
}

namespace {

// The key that a new MySQL AUTO_INCREMENT column needs, when the model's
// table has one not yet created: its ADD clause, and it is marked created.
std::string MySQLAutoIncKeyOf(const TFldData& aFld, const TTblData& aTable) {
  TCustomObjs* objs = aFld.Objs();
  if (!objs) return {};
  for (const auto& entry : objs->Ctr) {
    TCtrData* ctr = entry.Obj.get();
    if (!ctr || ctr->ctType() != TConstraintType::ctPKey || ctr->TblName() != aTable.ObjName() ||
        ctr->Flds.IndexOf(aFld.ObjName()) < 0)
      continue;
    if (ctr->ObjCreated()) return {};
    ctr->SetObjCreated(true);
    return ",\r\n  ADD " + ctr->ConstraintDef(false);
  }
  for (const auto& entry : objs->Idx) {
    TIdxData* idx = entry.Obj.get();
    if (!idx || idx->TblName != aTable.ObjName() || idx->Flds.Empty() || !SameText(idx->Flds.Names(0), aFld.ObjName()))
      continue;
    if (idx->ObjCreated()) return {};
    idx->SetObjCreated(true);
    return ",\r\n  ADD " + std::string(idx->Unique ? "UNIQUE " : "") + "KEY " + idx->QuoteIdent(idx->ObjName()) +
           " (" + idx->FieldsSeq() + ")";
  }
  return {};
}

}  // namespace

std::string TFldData::CreateDef() const {
  std::string s = "ALTER TABLE " + AlterTableName() + " ADD " + Def();
  // MySQL adds a column at the end unless told where: it takes the place it
  // has in its table, so that the columns stand in the table's order (no
  // other server places a new column).
  if (DatabaseType() == TDatabaseType::dbMySQL)
    if (const auto* table = ObjAs<const TTblData>(OwnObj.get())) {
      const int index = table->Flds.IndexOfObject(this);
      if (index == 0) s += " FIRST";
      else if (index > 0) s += " AFTER " + QuoteIdent(table->Flds.Names(index - 1));
      // The server refuses an AUTO_INCREMENT column without a key that
      // begins with it: a new key comes in the same statement.
      if (AutoInc) s += MySQLAutoIncKeyOf(*this, *table);
    }
  // SQL Server refuses a NOT NULL column on a filled table unless its default
  // comes with it: a one-column default constraint is written inline.
  if (DatabaseType() == TDatabaseType::dbMSSQL && !Nullable) {
    for (const auto& entry : UseIn()) {
      auto* ctr = ObjAs<TCtrData>(entry.Obj->Obj.get());
      if (!ctr || ctr->ctType() != TConstraintType::ctDefault || ctr->Flds.Count() != 1 ||
          !SameText(ctr->Flds.Names(0), ObjName()))
        continue;
      s += " " + ctr->ConstraintDef(true);
      ctr->SetObjCreated(true);
    }
  }
  return s;
}

std::string TFldData::DropDef() const {
  const std::string name = QuoteIdent(ObjName());
  if (const TTblRender& render = TblRenderOf(DatabaseType()); render.DropColumnDef)
    if (std::string s = render.DropColumnDef(*this, name); !s.empty()) return s;
  return "ALTER TABLE " + QuoteIdent(OwnName) + " DROP " + name;
}

std::string ColumnDropInSchema(const TFldData& aColumn, const std::string& aName) {
  return "ALTER TABLE " + aColumn.AlterTableName() + " DROP " + aName;
}

bool SameTemporaryKind(const TTblData& aMaster, const TTblData& aTarget) {
  return aMaster.GlobalTemporary == aTarget.GlobalTemporary && aMaster.TblOnCommit == aTarget.TblOnCommit;
}

// ---- TFldData: dependency order ---------------------------------------------------

void TFldData::DoBeforeCreate() {
  TDbObj::DoBeforeCreate();
  TDependGuard guard(fInBeforeCreate);
  if (!guard.Entered()) return;
  if (FieldType == TDBFieldType::iftDomain && Objs()) {
    if (TCustomObjs* master = Objs()->ObjsMaster()) {
      TDbObj* dmn = master->Dmn.FindObject(DomainName);
      if (dmn && !dmn->ObjCreated()) dmn->CreateDependDef();
    }
  }
  // PostgreSQL's routines are created whole in any order (CreateProcedures):
  // one that a default or a computed column calls is created before it.
  if (DatabaseType() == TDatabaseType::dbPostgreSQL) PGCreateRoutinesCalledBy(*this, Computed() ? Body() : DefValue());
  // So do a stored generated column's expression and the column's check.
  if (DatabaseType() == TDatabaseType::dbPostgreSQL) PGCreateRoutinesCalledInColumn(*this);
  if (Computed()) {
    for (auto& entry : UseOf()) {
      TDependObj* link = entry.Obj.get();
      auto* udf = ObjAs<TUdfData>(link->Obj.get());
      if (!link->Active || !udf) continue;
      udf->CreateDependDef();
      link->Active = false;
    }
  }
}

void TFldData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  {
    TDependGuard guard(fInBeforeDrop);
    TCustomSQLExec* exec = SQLExec();
    const std::string self = OwnName + "(" + ObjName() + ")";
    for (int i = 0; i < UseIn().Count(); ++i) {
      TDependObj* link = UseIn()[i];
      TDbObj* obj = link->Obj.get();
      if (!link->Active || !obj) continue;
      if (auto* prc = ObjAs<TPrcData>(obj)) {
        if (prc->Body() == prc->EmptyBody()) continue;
        if (exec) exec->AddComment(prc->GenComment("Empty " + prc->ObjName() + " for drop " + self));
        prc->AssignEmptyBody(true);
        link->Active = false;
      } else if (auto* fld = ObjAs<TFldData>(obj); fld && fld->Computed()) {
        if (exec)
          exec->AddComment(
              fld->GenComment("Drop " + fld->OwnName + "(" + fld->ObjName() + ") for drop " + self));
        fld->DropDependDef();
        link->Active = false;
      } else if (ObjAs<TIdxData>(obj) || ObjAs<TCtrData>(obj) || ObjAs<TPblData>(obj)) {
        obj->DropDependDef();
        link->Active = false;
      }
    }
    DropViewsOfTable();
  }
  TDbObj::DoBeforeDrop();
}

void TFldData::DropViewsOfTable() {
  // A view that reads the table may name the column without a link to it.
  TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr;
  if (!target) return;
  // A copy: dropping a view may reach this again for another column.
  std::vector<TDbObj*> views;
  for (const TDbObjRef& ref : target->ViewsUsingTable(OwnName))
    if (ref) views.push_back(ref.get());
  for (TDbObj* viw : views) {
    bool uses = false;
    for (const auto& entry : std::as_const(viw->UseOf())) {
      TDependObj* link = entry.Obj.get();
      TDbObj* used = link->Obj.get();
      // The name first: it rules out nearly every link without a cast.
      if (link->Active && used && used->ObjName() == OwnName && ObjAs<TTblData>(used)) {
        link->Active = false;
        uses = true;
      }
    }
    if (uses) viw->DropDependDef();
  }
}

void TFldData::BeforeTypeChange() {
  if (fInBeforeDrop) return;
  TDependGuard guard(fInBeforeDrop);
  TCustomSQLExec* exec = SQLExec();
  const std::string self = OwnName + "(" + ObjName() + ")";
  for (int i = 0; i < UseIn().Count(); ++i) {
    TDependObj* link = UseIn()[i];
    TDbObj* obj = link->Obj.get();
    if (!link->Active || !obj || !obj->ObjCreated()) continue;
    if (auto* prc = ObjAs<TPrcData>(obj)) {
      if (!prc->PGStandardBody()) continue;
      if (exec) exec->AddComment(prc->GenComment("Empty " + prc->ObjName() + " for the new type of " + self));
      prc->AssignEmptyBody(true);
    } else if (auto* fld = ObjAs<TFldData>(obj); fld && fld->Computed()) {
      fld->DropDependDef();
    } else if (ObjAs<TViwData>(obj)) {
      obj->DropDependDef();
      if (!obj->DroppingInOrder()) obj->SetObjCreated(false);
    } else if (auto* ctr = ObjAs<TCtrData>(obj); ctr && ctr->ctType() == TConstraintType::ctFKey) {
      ctr->DropDependDef();
    } else {
      continue;
    }
    link->Active = false;
  }
  DropViewsOfTable();
}

void TFldData::DoAfterDrop() {
  TDbObj::DoAfterDrop();
  if (auto* tbl = ObjAs<TTblData>(OwnObj.get())) tbl->SetUpdateFieldPosition(true);
}

// ---- TTblData -------------------------------------------------------------------

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocTbl) {
  SetObjType(TDbObject::dboTable);
  if (aObjs != nullptr && DialectTraits(aObjs->DatabaseType()).FoldsNameCase) Flds.SetCaseSensitive(false);
}

TTblData::~TTblData() = default;

void TTblData::SetUpdateFieldPosition(bool aValue) {
  fUpdFldPos = aValue;
  if (auto* ref = ObjAs<TTblData>(RefObj())) ref->fUpdFldPos = true;
}

bool TTblData::HasIdentity() const {
  for (const auto& e : Flds)
    if (e.Obj && e.Obj->Identity) return true;
  return false;
}

void TTblData::SetViewsReCreateFlag() {
  for (auto& entry : UseIn())
    if (auto* viw = ObjAs<TViwData>(entry.Obj->Obj.get())) viw->SetReCreate(true);
}

const TTblRender& TblRenderOf(TDatabaseType aType) {
  static const TDialectRenders<TTblRender> kRenders(
      {&kIBTblRender, &kASATblRender, &kASETblRender, &kMySQLTblRender, &kOracleTblRender, &kMSSQLTblRender,
       &kPGTblRender, &kDB2TblRender},
      kOtherTblRender);
  return kRenders[aType];
}

std::string TTblData::TableDef() const {
  const TTblRender& render = TblRenderOf(DatabaseType());
  std::string s = GlobalTemporary ? "GLOBAL TEMPORARY " : "";
  if (render.BeforeTable) render.BeforeTable(*this, s);
  s += "TABLE " + ObjFullName();
  if (render.AfterName && render.AfterName(*this, s)) return s;
  if (!Flds.Empty() || (render.EmptyColumnList && render.EmptyColumnList(*this))) {
    std::string cols;
    for (const auto& entry : Flds) {
      if (fSkipComputedDef && entry.Obj->Computed()) continue;
      if (!cols.empty()) cols += ",\r\n";
      cols += entry.Obj->Def();
    }
    s += "(" + cols + ")";
  }
  if (render.AfterColumns) render.AfterColumns(*this, s);
  if (!Rare().AsSelect.empty()) s += "\r\nAS " + Rare().AsSelect;
  if (render.AfterQuery) render.AfterQuery(*this, s);
  if (WithOids) s += " WITH OIDS";
  if (TblOnCommit == TTblOnCommit::tocDelete && !render.NoOnCommitDelete) s += "\r\n ON COMMIT DELETE ROWS";
  if (TblOnCommit == TTblOnCommit::tocPreserve) s += "\r\n ON COMMIT PRESERVE ROWS";
  if (render.Options) render.Options(*this, s);
  return s;
}

// ---- a table's keys found by its name --------------------------------------------

struct TTableKeysScope::TIndex {
  // The places in one of the model's lists, ordered by the hash of their
  // table's name and then by place: a table's keys lie side by side, in the
  // list's order. Only the hash is kept (four bytes and a place per key, in
  // place of a table of names that cost a model of 80,000 new tables some
  // 20 MB at the peak of its comparison): a key under another table of the
  // same hash is told apart by its table's name when it is read.
  struct TPlaces {
    int Count = -1;  // the list's length it was made for; made anew when it changes
    std::vector<std::pair<std::uint32_t, int>> ByTable;

    template <class T, class TTableOf>
    void Ready(const TKindList<T>& aList, TTableOf aTableOf) {
      if (Count == aList.Count()) return;
      Count = aList.Count();
      ByTable.clear();
      for (int i = 0; i < Count; ++i)
        if (const T* obj = aList[i]) ByTable.emplace_back(HashOf(aTableOf(*obj)), i);
      std::sort(ByTable.begin(), ByTable.end());
      ByTable.shrink_to_fit();
    }
    // The places of the keys whose table's name has aTable's hash, in order.
    std::span<const std::pair<std::uint32_t, int>> Of(std::string_view aTable) const {
      const std::uint32_t hash = HashOf(aTable);
      const auto first = std::lower_bound(ByTable.begin(), ByTable.end(), std::pair{hash, INT_MIN});
      auto last = first;
      while (last != ByTable.end() && last->first == hash) ++last;
      return {first, last};
    }
    static std::uint32_t HashOf(std::string_view aName) {
      return static_cast<std::uint32_t>(std::hash<std::string_view>{}(aName));
    }
  };
  const TCustomObjs* Objs = nullptr;
  TIndex* Outer = nullptr;
  TPlaces CtrOf, IdxOf;
};

namespace {

thread_local TTableKeysScope::TIndex* tTableKeys = nullptr;

// The keys or indexes naming aTable as their table, in the order of aList:
// through the open scope's index of aObjs, else by a pass over the list.
// aSameTable tells whether a key is aTable's.
template <class T, class TTableOf, class TSameTable>
std::vector<T*> KeysOfTable(const TCustomObjs& aObjs, const TKindList<T>& aList,
                            TTableKeysScope::TIndex::TPlaces TTableKeysScope::TIndex::*aOf, TTableOf aTableOf,
                            const std::string& aTable, TSameTable aSameTable) {
  std::vector<T*> own;
  if (TTableKeysScope::TIndex* index = tTableKeys; index && index->Objs == &aObjs) {
    auto& places = index->*aOf;
    places.Ready(aList, aTableOf);
    for (const auto& [hash, i] : places.Of(aTable))
      if (T* obj = aList[i]; obj && aSameTable(*obj)) own.push_back(obj);
    return own;
  }
  for (const auto& entry : aList)
    if (T* obj = entry.Obj.get(); obj && aSameTable(*obj)) own.push_back(obj);
  return own;
}

}  // namespace

TTableKeysScope::TTableKeysScope(const TCustomObjs& aObjs) : fIndex(std::make_unique<TIndex>()) {
  fIndex->Objs = &aObjs;
  fIndex->Outer = tTableKeys;
  tTableKeys = fIndex.get();
}

TTableKeysScope::~TTableKeysScope() { tTableKeys = fIndex->Outer; }

std::string TTblData::MySQLCreateDef(bool aMarkCreated) const {
  std::string s = "CREATE TABLE " + QuoteIdent(RefObjName());
  if (!Flds.Empty()) {
    std::vector<std::string> items;
    for (const auto& entry : Flds) items.push_back(entry.Obj->Def());
    TCustomObjs* objs = Objs();
    if (objs) {
      for (TCtrData* ctr : KeysOfTable(
               *objs, objs->Ctr, &TTableKeysScope::TIndex::CtrOf,
               [](const TCtrData& c) -> const std::string& { return c.TblName(); }, ObjName(),
               [&](const TCtrData& c) { return c.TblName() == ObjName(); })) {
        const char* kind;
        if (ctr->ctType() == TConstraintType::ctPKey)
          kind = "PRIMARY KEY";
        else if (ctr->ctType() == TConstraintType::ctUnique)
          kind = "UNIQUE";
        else
          continue;
        const std::string cols = "(" + ctr->FieldsSeq() + ")";
        if (!ctr->ObjName().empty())
          items.push_back("CONSTRAINT " + ctr->QuoteIdent(ctr->RefObjName()) + " " + kind + cols);
        else
          items.push_back(kind + cols);
        if (aMarkCreated) ctr->SetObjCreated(true);
      }
      for (TIdxData* idx : KeysOfTable(
               *objs, objs->Idx, &TTableKeysScope::TIndex::IdxOf,
               [](const TIdxData& i) -> const std::string& { return i.TblName; }, ObjName(),
               [&](const TIdxData& i) { return !i.CompExclude && i.TblName == ObjName(); })) {
        std::string key = idx->Unique ? "UNIQUE " : idx->FullText ? "FULLTEXT " : idx->Spatial ? "SPATIAL " : "";
        key += "KEY " + idx->QuoteIdent(idx->ObjName());
        if (!idx->Rare().IndexOptions.Using.empty()) key += " USING " + idx->Rare().IndexOptions.Using;
        // Functional key parts keep the list as written.
        key += idx->Body().empty() ? " (" + idx->FieldsSeq() + ")" : " " + idx->Body();
        if (!idx->Rare().Parser.empty()) key += " WITH PARSER " + idx->Rare().Parser.str();
        items.push_back(key);
        if (aMarkCreated) idx->SetObjCreated(true);
      }
    }
    s += "(" + JoinLines(items, ",\r\n") + ")";
  }
  s += MySQLOptions().Def();
  if (const std::string& partitions = Rare().Partition1; !partitions.empty()) s += "\r\nPARTITION BY " + partitions;
  return s;
}

std::string TTblData::Def() const {
  if (const TTblRender& render = TblRenderOf(DatabaseType()); render.CreateDef) return (this->*render.CreateDef)(false);
  return "CREATE " + TableDef();
}

std::string TTblData::CreateDef() const {
  if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
  if (CompExclude) return {};
  if (const TTblRender& render = TblRenderOf(DatabaseType()); render.CreateDef) return (this->*render.CreateDef)(true);
  return "CREATE " + TableDef();
}

std::string TTblData::DropDef() const { return "DROP TABLE " + ObjFullName(); }

void TTblData::CreateDependDef() {
  DependWalkStep(ObjName());
  TDependGuard guard(fInCreate);
  if (!guard.Entered()) return;
  if (ObjCreated()) {
    if (fSkipComputedDef) return;
    for (auto& entry : Flds) {
      TFldData* fld = entry.Obj.get();
      if (!fld->Computed() || fld->ObjCreated() || fld->UseOfActive()) continue;
      fld->CreateDependDef();
      SetUpdateFieldPosition(true);
    }
    return;
  }
  DoBeforeCreate();
  if (ObjCreated()) return;
  if (TCustomSQLExec* exec = SQLExec()) {
    exec->Add(CreateDef(), TStatType::stStatement, ObjName(), TDbObject::dboTable, TDbOperation::odbCreate);
    exec->AddComment("\r\n");
    NoteMade();
  }
  SetObjCreated(true);
  DoAfterCreate();
}

void TTblData::DoBeforeCreate() {
  // The columns are part of the CREATE TABLE text; the table's own links are
  // not followed (what its columns use is created by earlier passes).
  TDependGuard guard(fInBeforeCreate);
  if (!guard.Entered()) return;
  // PostgreSQL: the routines that the defaults call, as TFldData::DoBeforeCreate.
  const bool pg = DatabaseType() == TDatabaseType::dbPostgreSQL;
  for (auto& entry : Flds) {
    TFldData* fld = entry.Obj.get();
    if (fld->Computed() && fSkipComputedDef) continue;
    fld->SetObjCreated(true);
    if (fld->Computed()) fld->DoBeforeCreate();
    else if (pg) PGCreateRoutinesCalledBy(*fld, fld->DefValue());
    if (pg && !fld->Computed()) PGCreateRoutinesCalledInColumn(*fld);
  }
}

void TTblData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  {
    TDependGuard guard(fInBeforeDrop);
    if (TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr) {
      for (int i = 0; i < target->Trg.Count(); ++i) {
        auto* trg = target->Trg[i];
        if (trg && trg->OwnObj() == this && trg->ObjCreated()) trg->DropDependDef();
      }
      for (int i = 0; i < target->Idx.Count(); ++i) {
        auto* idx = target->Idx[i];
        if (idx && idx->TblName == ObjName()) idx->DropDependDef();
      }
    }
    for (int i = 0; i < UseIn().Count(); ++i) {
      TDependObj* link = UseIn()[i];
      TDbObj* obj = link->Obj.get();
      if (!obj) continue;
      if (obj == this) {
        link->Active = false;
        continue;
      }
      if (!link->Active) continue;
      if (ObjAs<TCtrData>(obj) || ObjAs<TPblData>(obj)) {
        obj->DropDependDef();
        link->Active = false;
      } else if (auto* fld = ObjAs<TFldData>(obj); fld && fld->Computed()) {
        fld->DropDependDef();
      }
    }
    for (auto& entry : Flds)
      if (entry.Obj->Computed() && entry.Obj->ObjCreated()) entry.Obj->DoBeforeDrop();
  }
  TDbObj::DoBeforeDrop();
}

// ---- TPblData ---------------------------------------------------------------

TPblData::TPblData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocPbl) {
  SetObjType(TDbObject::dboPublication);
  fArticles.SetSorted(true);
}

TPblData::~TPblData() = default;

}  // namespace qor
