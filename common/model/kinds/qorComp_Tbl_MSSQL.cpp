// The column type texts of the Transact-SQL family: MS SQL Server, Sybase ASE
// and Sybase ASA.
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Tbl_Text.h"

namespace qor {

namespace {

using T = TDBFieldType;

// The character and binary types that carry a length, MAX for -1.
bool TransactLengthType(T aType) {
  // Types outside this list get no length even when CharLength is set, which keeps a stray length
  // off types such as INT or TEXT.
  switch (aType) {
    case T::iftVarchar:
    case T::iftChar:
    case T::iftBinary:
    case T::iftNChar:
    case T::iftNVarChar:
    case T::iftVarBinary: return true;
    default: return false;
  }
}

// 50 gives the length in parentheses and -1 gives (MAX). Zero and other negative values give
// nothing, which leaves the length to the server's default.
std::string TransactLength(std::int32_t aCharLength) {
  if (aCharLength > 0) return Parens(aCharLength);
  if (aCharLength == -1) return "(MAX)";
  return {};
}

// " (seed, increment)".
std::string IdentityArgs(std::int32_t aSeed, std::int32_t aIncrement) {
  std::string s = " (";
  s += IntToStr(aSeed);
  s += ", ";
  s += IntToStr(aIncrement);
  s += ')';
  return s;
}

}  // namespace

// Tells whether the field's domain is a user table type, judged by the domain's own field type in
// the model. A domain with a schema is sought as schema.name first and then by its bare name, so
// one listed without its schema is still found. Without a model or a match the answer is false.
bool TFldData::IsTableType() const {
  const TCustomObjs* model = Objs();
  if (!model || DomainName.empty()) return false;
  const auto* dmn = ObjAs<const TDmnData>(
      model->Dmn.FindObject(Rare().DomainSchema.empty() ? DomainName.str() : Rare().DomainSchema + "." + DomainName));
  if (!dmn) dmn = model->Dmn.FindObject(DomainName);
  return dmn && dmn->fData && dmn->fData->FieldType == T::iftTable;
}

// Picks the type text by the first branch that fits, then adds the clauses in Transact-SQL's
// order. A domain is tested before a computed column, and a table type returns early because it
// takes no clauses of its own.
std::string TFldData::MSSQLTypeDef() const {
  std::string s;
  if (FieldType == T::iftDomain) {
    // Schema and name are quoted apart: quoted as one, the dot would become part of a single name.
    s = (Rare().DomainSchema.empty() ? std::string() : QuoteIdent(Rare().DomainSchema) + ".") + QuoteIdent(DomainName);
  } else if (Computed()) {
    s = "AS " + Body();
    if (Persisted) s += " PERSISTED";
  } else if (FieldType == T::iftXml) {
    s = "XML";
    if (!Rare().XmlBody.empty()) s += " " + Rare().XmlBody;
  } else if (FieldType == T::iftTable) {
    // A result table or a user table type: its columns without a name.
    if (!Rare().tblData) return "TABLE";
    // Each nested column is rendered through its own Def, so it carries its complete clauses, and
    // the columns are joined with commas.
    std::string cols;
    for (const auto& entry : Rare().tblData->Flds) {
      if (!cols.empty()) cols += ",\r\n";
      cols += entry.Obj->Def();
    }
    return "TABLE (" + cols + ")";
  } else {
    s = FieldTypeName(FieldType);
    if (TransactLengthType(FieldType)) s += TransactLength(CharLength);
    // The time types stand apart because a zero means something else for them. DATETIME2 with
    // precision 0 must say so, while DECIMAL with precision 0 has none stated and stays bare;
    // DECIMAL with 10 and 2 gets both numbers.
    const bool timeType = FieldType == T::iftTime || FieldType == T::iftDateTime2 || FieldType == T::iftDateTimeOffset;
    const bool precisionType =
        timeType || FieldType == T::iftFloat || FieldType == T::iftNumeric || FieldType == T::iftDecimal;
    // Seven digits are the time types' default: nothing is written for them,
    // while 0 digits must be written as (0).
    if (precisionType && !(timeType && Scale == 0 && Precision == 7) && (Precision != 0 || timeType))
      s += PrecisionScale(Precision, Scale);
  }
  if (const std::string def = DefValue(); !def.empty()) s += (ProcedureOwner() ? " = " : " DEFAULT ") + def;
  // OUTPUT has to follow the default, as in "INT = 5 OUTPUT".
  if (InOut == TParamInOutType::ioOut) s += " OUTPUT";
  // SQL Server accepts a table-valued parameter only as READONLY. The domain must be found in the
  // model for this, since its name alone does not show that it is a table type.
  if (FieldType == T::iftDomain && ProcedureOwner() && IsTableType()) s += " READONLY";
  // A field owned by a domain gets no COLLATE, because CREATE TYPE has no such clause.
  if (!Collation().empty() && !ObjAs<const TDmnData>(OwnObj.get())) s += " COLLATE " + Collation();
  if (Identity) {
    s += " IDENTITY";
    // An increment of 0 is not valid on the server and so stands for "not stated": the bare
    // IDENTITY then means (1, 1).
    if (Rare().IdentityIncrement != 0) s += IdentityArgs(Rare().IdentitySeed, Rare().IdentityIncrement);
  }
  if (RowGuidCol) s += " ROWGUIDCOL";
  // Nullability is spelled out both ways, since a column that leaves it out takes it from the
  // session's and database's settings. Parameters and computed columns get neither word.
  if (!ProcedureOwner() && !Computed()) s += Nullable ? " NULL" : " NOT NULL";
  return s;
}

// Gives the data type alone; ASETypeDef adds the column clauses. The order of the tests matters
// there too, as a Java or domain column returns before it can count as computed.
std::string TFldData::ASEDataType() const {
  if (JavaLang) return "java.lang." + Rare().JavaLangType + (Precision != 0 ? PrecisionScale(Precision, Scale) : "");
  if (FieldType == T::iftDomain) return QuoteIdent(DomainName);
  if (Computed()) return "AS " + Body();
  if (FieldType == T::iftTable) return Rare().tblData ? Rare().tblData->TableDef() : std::string("TABLE");
  // unsigned int, unsigned smallint, unsigned bigint.
  std::string s = (Unsigned ? "UNSIGNED " : "") + FieldTypeName(FieldType);
  // The UTF-16 types are the server's own; it has no NTEXT, whose place
  // unitext takes.
  if (FieldType == T::iftNText) s = "UNITEXT";
  // These replace the whole of s, so they must run before the length is added: a Unicode NCHAR of
  // 20 ends as UNICHAR with its length.
  if (Unicode && FieldType == T::iftNChar) s = "UNICHAR";
  if (Unicode && FieldType == T::iftNVarChar) s = "UNIVARCHAR";
  if (TransactLengthType(FieldType)) s += TransactLength(CharLength);
  if ((FieldType == T::iftFloat || FieldType == T::iftNumeric || FieldType == T::iftDecimal) && Precision != 0)
    s += PrecisionScale(Precision, Scale);
  return s;
}

std::string TFldData::ASETypeDef() const {
  // The Java and domain tests mirror the early returns of ASEDataType. Such a column has a plain
  // type as its text even if it is also marked computed, and so still takes its clauses.
  std::string s = ASEDataType();
  // A computed column and a table type carry no column clauses.
  if (!JavaLang && FieldType != T::iftDomain && (Computed() || FieldType == T::iftTable)) return s;
  if (const std::string def = DefValue(); !def.empty()) s += (ProcedureOwner() ? " = " : " DEFAULT ") + def;
  if (!Collation().empty()) s += " COLLATE " + Collation();
  if (Identity) s += " IDENTITY";
  if (!ProcedureOwner()) s += Nullable ? " NULL" : " NOT NULL";
  return s;
}

// Goes by the domain's name and not by the field type, so a field that names a domain is written
// as that domain whatever its type.
std::string TFldData::ASATypeDef() const {
  std::string s;
  if (!DomainName.empty()) {
    s = QuoteIdent(DomainName);
  } else {
    s = FieldTypeName(FieldType);
    // A length of 1 is left out as the server's default, and -1 writes nothing here, not (MAX).
    if (TransactLengthType(FieldType) && CharLength > 1) s += Parens(CharLength);
    // Without them ASA would fall back to its own defaults (NUMERIC(30,6)).
    if ((FieldType == T::iftFloat || FieldType == T::iftNumeric || FieldType == T::iftDecimal) && Precision != 0)
      s += PrecisionScale(Precision, Scale);
  }
  if (const std::string def = DefValue(); !def.empty()) s += (ProcedureOwner() ? " = " : " DEFAULT ") + def;
  if (InOut == TParamInOutType::ioOut) s += " OUTPUT";
  if (!Collation().empty()) s += " COLLATE " + Collation();
  if (Identity) s += " IDENTITY" + IdentityArgs(Rare().IdentitySeed, Rare().IdentityIncrement);
  if (RowGuidCol) s += " ROWGUIDCOL";
  if (!ProcedureOwner()) s += Nullable ? " NULL" : " NOT NULL";
  // A check written with the column (or its domain) stays with it.
  if (!CheckDef().empty() && !ProcedureOwner()) s += " CHECK " + CheckDef();
  return s;
}

namespace {

// The column's name is put in as given, so the caller passes it already quoted. Without an owner
// object the table is named by the column's OwnName, which is quoted here.
std::string MSSQLDropColumnDef(const TFldData& aColumn, const std::string& aName) {
  const TDbObj* owner = aColumn.OwnObj.get();
  return "ALTER TABLE " + (owner ? owner->ObjFullName() : aColumn.QuoteIdent(aColumn.OwnName)) + " DROP COLUMN " +
         aName;
}

}  // namespace

// ComputedWord repeats the words with which MSSQLTypeDef begins a computed column, so the two have
// to change together.
constinit const TTblRender kMSSQLTblRender{
    .Type = TDatabaseType::dbMSSQL,
    .TypeDef = &TFldData::MSSQLTypeDef,
    .DropColumnDef = &MSSQLDropColumnDef,
    .ComputedWord = "AS ",
    .ParamBareName = true,
    .SameOptions = &SameTemporaryKind,
};

// ASETypeDef writes no OUTPUT itself, unlike the MS SQL and ASA texts.
constinit const TTblRender kASETblRender{
    .Type = TDatabaseType::dbSybaseASE,
    .TypeDef = &TFldData::ASETypeDef,
    .ParamDirectionAfter = true,
};

}  // namespace qor
