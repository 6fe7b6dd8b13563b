// The InterBase/Firebird live-database extractor: the run, the catalog
// probe, the type decoding and the readers of collations, functions and
// domains.
#include "extract/qorIBDatabaseExtract.h"

#include <algorithm>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBExParser.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// ---- reading a catalog row

std::string RowText(TQORQuery& q, std::string_view aField) { return q.FieldByName(aField).AsString(); }
std::string RowName(TQORQuery& q, std::string_view aField) { return Trim(RowText(q, aField)); }
std::int32_t RowInt(TQORQuery& q, std::string_view aField) { return q.FieldByName(aField).AsInteger(); }
// A column of a "select *" that older servers do not have: empty there.
std::string RowTextIfAny(TQORQuery& q, std::string_view aField) {
  const TField* f = q.FindField(aField);
  return f ? f->AsString() : std::string();
}
std::optional<std::int32_t> RowOptInt(TQORQuery& q, std::string_view aField) {
  const TField& f = q.FieldByName(aField);
  if (f.IsNull()) return std::nullopt;
  return f.AsInteger();
}

// Full width of a scaled-integer storage code: SMALLINT, INTEGER, BIGINT
// (INT64), the DOUBLE PRECISION that dialect-1 NUMERIC(15..18) used, and the
// INT128 of Firebird 4 (NUMERIC and DECIMAL of 19 to 38 digits).
std::int32_t ScaledIntegerWidth(std::int32_t aFieldType) {
  switch (aFieldType) {
    case 7: return 4;
    case 8: return 9;
    case 16: return 18;
    case 26: return 38;
    case 27: return 15;
    default: return 0;
  }
}

// Reads the rows of an open query until the end or the user's stop.
template <class Row>
void ForEachRow(TQORQuery& q, const std::function<bool()>& aStop, Row&& aRow) {
  for (; !q.Eof(); q.Next()) {
    aRow();
    if (aStop()) break;
  }
}

}  // namespace

// ---- rows of a set query, handed to their owners -------------------------------------------

namespace {

// Two names in the catalog's order: its CHAR columns compare as though the
// shorter name were padded with blanks, byte by byte.
int CompareCatalogNames(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

bool TIBOwnedRows::Of(const std::string& aOwner) {
  if (!fOpened) {
    fQuery.Open();
    fOpened = true;
  }
  for (; !fQuery.Eof(); Next()) {
    if (!fKeyRead) {
      fKey = RowName(fQuery, fKeyField);
      fKeyRead = true;
    }
    const int order = CompareCatalogNames(fKey, aOwner);
    if (order >= 0) return order == 0;
    // Rows of an owner the list does not hold are passed over: left in
    // place they would stop the walk, and every owner after them would be
    // read without its rows (a table without its columns, which an update
    // script would then drop).
  }
  return false;
}

void TIBOwnedRows::Next() {
  fQuery.Next();
  fKeyRead = false;
}

// ---- the probe -------------------------------------------------------------------------------

const std::vector<TIBCatalogProbe>& IBCatalogProbes() {
  using F = TIBCatalogFeatures;
  static const std::vector<TIBCatalogProbe> probes = {
      {2, "RDB$FIELDS", "RDB$FIELD_PRECISION", &F::fRdbFldPrecision},
      {6, "RDB$RELATIONS", "RDB$RELATION_TYPE", &F::fRdbRelationType},
      {7, "RDB$GENERATORS", "RDB$DESCRIPTION", &F::fRdbGnrDescription},
      {8, "RDB$ROLES", "RDB$DESCRIPTION", &F::fRdbRolDescription},
      {9, "RDB$ROLES", "RDB$SYSTEM_FLAG", &F::fRdbRolSysFlag},
      {10, "RDB$ROLES", "", &F::fRdbRoles},
      {11, "RDB$REF_CONSTRAINTS", "RDB$UPDATE_RULE", &F::fRdbUpdateRule},
      {12, "RDB$REF_CONSTRAINTS", "RDB$DELETE_RULE", &F::fRdbDeleteRule},
      {14, "RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_MECHANISM", &F::fRdbProcParamParameterMechanism},
      {15, "RDB$PROCEDURE_PARAMETERS", "RDB$DEFAULT_SOURCE", &F::fRdbProcParamDefaultSource},
      {16, "RDB$PROCEDURE_PARAMETERS", "RDB$COLLATION_ID", &F::fRdbProcParamCollationID},
      {13, "RDB$FUNCTION_ARGUMENTS", "RDB$FIELD_PRECISION", &F::fRdbUdfPrecision},
      {17, "RDB$RELATION_FIELDS", "RDB$GENERATOR_NAME", &F::fRdbRelFldGeneratorName},
      {18, "RDB$RELATION_FIELDS", "RDB$IDENTITY_TYPE", &F::fRdbRelFldIdentityType},
      {19, "RDB$PROCEDURE_PARAMETERS", "RDB$RELATION_NAME", &F::fRdbParamTableColumn},
      {20, "RDB$GENERATORS", "RDB$GENERATOR_INCREMENT", &F::fRdbGeneratorIncrement},
      {21, "RDB$PROCEDURE_PARAMETERS", "RDB$NULL_FLAG", &F::fRdbProcParamNullFlag},
      {22, "RDB$FUNCTIONS", "RDB$FUNCTION_SOURCE", &F::fRdbFunctionSource},
      {23, "RDB$FUNCTION_ARGUMENTS", "RDB$ARGUMENT_NAME", &F::fRdbFuncArgName},
      {24, "RDB$FUNCTION_ARGUMENTS", "RDB$DESCRIPTION", &F::fRdbFuncArgDesc},
      {25, "RDB$PACKAGES", "", &F::fRdbPackages},
      {26, "RDB$PROCEDURES", "RDB$PACKAGE_NAME", &F::fRdbProcPackageName},
      {27, "RDB$COLLATIONS", "RDB$BASE_COLLATION_NAME", &F::fRdbBaseCollationName},
      {28, "RDB$FUNCTIONS", "RDB$OWNER_NAME", &F::fRdbFuncOwnerName},
  };
  return probes;
}

std::string IBCatalogProbeSQL() {
  std::string sql =
      "select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
      "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join rdb$character_sets c ON "
      "(d.rdb$character_set_name = c.rdb$character_set_name)";
  for (const TIBCatalogProbe& p : IBCatalogProbes()) {
    const std::string code = std::to_string(p.Code);
    const std::string relation(p.Relation);
    sql += " union ";
    if (p.Field.empty())
      sql += "select cast(" + code +
             " as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as varchar(64))  from rdb$relations "
             "where (rdb$relation_name = '" +
             relation + "')";
    else
      sql += "select cast(" + code +
             " as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64)) from "
             "rdb$relation_fields where (rdb$relation_name = '" +
             relation + "') and (rdb$field_name = '" + std::string(p.Field) + "')";
  }
  return sql;
}

// ---- default sources --------------------------------------------------------------------------

std::string StripComments(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  std::size_t i = 0;
  while (i < aText.size()) {
    const char c = aText[i];
    if (c == '\'' || c == '"') {
      // A doubled quote inside the literal is two closing-and-opening
      // quotes in a row, so copying up to each quote keeps it.
      const std::size_t close = aText.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? aText.size() : close + 1;
      out.append(aText.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < aText.size() && aText[i + 1] == '*') {
      const std::size_t close = aText.find("*/", i + 2);
      i = close == std::string_view::npos ? aText.size() : close + 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string NormalizeDefaultSource(std::string_view aText) {
  std::string s = Trim(StripComments(aText));
  if (s.size() >= 8 && UpperCase(s.substr(0, 8)) == "DEFAULT ")
    s.erase(0, 8);
  else if (!s.empty() && s.front() == '=')
    s.erase(0, 1);
  return Trim(s);
}

// ---- TIBDBExtract: the run --------------------------------------------------------------------

TIBDBExtract::TIBDBExtract() { fDatabaseType = TDatabaseType::dbInterBase; }

void TIBDBExtract::PrepareServer() {
  TCustomObjs* model = Model();
  const TQORCustomConnection& c = *QORConnection();
  model->ConnectionOptions().Assign(c.ConnectionOptions());
  TIBServerOptions& options = model->IBServerOptions();
  options.SetIBDatabaseOptions(c.IBServerOptions().IBDatabaseOptions());
  options.SetDBCharSet(c.IBServerOptions().DBCharSet());
  options.SQLDialect = c.IBServerOptions().SQLDialect;
}

void TIBDBExtract::ExtractAll() {
  // What the last run read of the catalog is not this one's.
  fIndexSegments.reset();
  fArrayBounds.reset();
  ProbeCatalog();
  if (StopRequested()) return;

  // Columns look their domains up in the model, views link to the tables
  // read before them, constraints to their tables: the order matters.
  struct TStep {
    const char* Caption;
    std::optional<TCmpObjType> Gate;
    std::function<void()> Readers;
  };
  using C = TCmpObjType;
  const TStep steps[] = {
      {"Collations", std::nullopt, [this] { ReadCollations(); }},
      {"Functions", C::coFunction, [this] { ReadFunctions(); }},
      {"Domains", C::coDomain, [this] { ReadDomains(); }},
      {"Tables", C::coTable, [this] { ReadTables(); }},
      {"Views", C::coView, [this] { ReadViews(); }},
      {"Generators", C::coGenerator, [this] { ReadGenerators(); }},
      {"Procedures", C::coProcedure, [this] {
         ReadProcedures();
         if (fFeatures.fRdbPackages && !StopRequested()) ReadPackages();
       }},
      {"Triggers", C::coTrigger, [this] { ReadTriggers(); }},
      {"Indexes", C::coIndex, [this] { ReadIndices(); }},
      {"Exceptions", C::coException, [this] { ReadExceptions(); }},
      {"Unique's", C::coUnique, [this] { ReadUniques(); }},
      {"Primary keys", C::coPrimaryKey, [this] { ReadPrimaryKeys(); }},
      {"Foreign keys", C::coForeignKey, [this] { ReadForeignKeys(); }},
      {"Checks", C::coCheck, [this] { ReadChecks(); }},
      {"Roles", C::coRole, [this] { ReadRoles(); }},
      {"Grants", C::coGrant, [this] { ReadGrants(); }},
  };
  for (const TStep& step : steps)
    if (!RunStep(step.Caption, step.Gate, step.Readers)) return;
  fIndexSegments.reset();
  fArrayBounds.reset();

  DoProgressUpdateEx(false, "Parsing bodies", fProgressValue, fProgressMaxValue);
  ParseBodies();
  ++fProgressValue;
  DoProgressUpdate(fProgressValue, fProgressMaxValue);
  DoProgressUpdateEx(false, "Finished", fProgressValue, fProgressMaxValue);
}

void TIBDBExtract::ProbeCatalog() {
  fFeatures = TIBCatalogFeatures{};
  TQORQuery& q = Query();
  SetQueryLines({IBCatalogProbeSQL()});
  q.Open();
  TIBServerOptions& options = Model()->IBServerOptions();
  for (; !q.Eof(); q.Next()) {
    const std::int32_t code = q.Fields()[0].AsInteger();
    if (code == 1) {
      if (options.DBCharSet().empty()) options.SetDBCharSet(Trim(q.Fields()[1].AsString()));
      continue;
    }
    for (const TIBCatalogProbe& p : IBCatalogProbes())
      if (p.Code == code) fFeatures.*(p.Flag) = true;
  }
  CloseQuery();
}

// ---- type decoding ----------------------------------------------------------------------------

void TIBDBExtract::SetNumericType(std::int32_t aFieldType, std::int32_t aSubType,
                                  std::optional<std::int32_t> aPrecision, std::optional<std::int32_t> aScale,
                                  TFldData& aFld, bool aPrecisionSelected) const {
  // Before ODS 10 code 16 was not an INT64, so it never held a scaled value.
  const bool ods10 = Model() && Model()->IBServerOptions().ODS_GE10();
  const bool scaledInteger =
      aFieldType == 7 || aFieldType == 8 || aFieldType == 26 || aFieldType == 27 || (ods10 && aFieldType == 16);
  const std::int32_t precision = aPrecision.value_or(0);

  if (aPrecisionSelected) {
    aFld.Precision = precision;
    if (scaledInteger && precision > 0) {
      const std::int32_t capped = std::min(precision, ScaledIntegerWidth(aFieldType));
      aFld.NumericFieldType = aFld.FieldType;
      if (aSubType == 1 || aSubType == 2) {
        aFld.FieldType = aSubType == 1 ? TDBFieldType::iftNumeric : TDBFieldType::iftDecimal;
        aFld.Precision = capped;
        aFld.Scale = -aScale.value_or(0);
        return;
      }
    }
  } else {
    aFld.Precision = 0;
  }
  if (!aScale || *aScale >= 0) return;
  aFld.Precision = ScaledIntegerWidth(aFieldType);
  aFld.Scale = -*aScale;
  if (aSubType == 0) {
    aFld.NumericFieldType = aFld.FieldType;
    aFld.FieldType = TDBFieldType::iftNumeric;
  }
}

// ---- collations -------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::CollationsSQL() const {
  const bool base = fFeatures.fRdbBaseCollationName;
  std::vector<std::string> sql = {"select c.*, CS.RDB$CHARACTER_SET_NAME,",
                                  base ? "cc.RDB$SPECIFIC_ATTRIBUTES BASE_ATTR" : "CAST ('' AS varchar(10)) BASE_ATTR",
                                  "from rdb$collations c",
                                  "left join RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID=C.RDB$CHARACTER_SET_ID"};
  if (base) sql.push_back("left join RDB$COLLATIONS cc ON cc.RDB$COLLATION_NAME=C.RDB$BASE_COLLATION_NAME");
  sql.push_back("where (c.rdb$system_flag = 0 or c.rdb$system_flag is null)");
  sql.push_back("order by c.rdb$collation_name");
  return sql;
}

void TIBDBExtract::ReadCollations() {
  DoLogNextLine("Extracting collations...");
  TQORQuery& q = Query();
  SetQueryLines(CollationsSQL());
  try {
    q.Open();
    ForEachRow(q, [this] { return StopRequested(); }, [&] {
      auto clt = std::make_unique<TCltData>(Model());
      clt->SetObjName(RowName(q, "RDB$COLLATION_NAME"));
      clt->SetDescription(Trim(RowText(q, "RDB$DESCRIPTION")));
      // Servers before Firebird 2.1 have no base collation and no specific
      // attributes; their collations are read all the same.
      clt->BaseCollation = Trim(RowTextIfAny(q, "RDB$BASE_COLLATION_NAME"));
      clt->Charset = RowName(q, "RDB$CHARACTER_SET_NAME");
      const std::int32_t attributes = RowInt(q, "RDB$COLLATION_ATTRIBUTES");
      clt->PadSpace = (attributes & 1) != 0;
      clt->CaseSensitive = (attributes & 2) == 0;
      clt->AccentSensitive = (attributes & 4) == 0;
      // The ICU version the server adds to a Unicode collation is left out,
      // as the script reader leaves it out of an isql -x extract.
      const std::string specific = TCltData::OwnAttributes(RowTextIfAny(q, "RDB$SPECIFIC_ATTRIBUTES"));
      if (specific != TCltData::OwnAttributes(RowText(q, "BASE_ATTR"))) clt->Attributes = specific;
      LogObject(clt->ObjName());
      AddObj(std::move(clt));
    });
  } catch (const std::exception& e) {
    // A server that is gone ends the run with this one error.
    if (!QORConnection() || !QORConnection()->Connected()) throw;
    // The collations do not end the run, but both messages stand as errors,
    // so the comparison does not go on without them.
    DoErrorMessage("\r\n" + q.SQLText());
    DoErrorMessage(e.what());
  }
  CloseQuery();
}

// ---- functions --------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::FunctionsSQL() const {
  std::vector<std::string> sql = {"select * from rdb$Functions",
                                  "where (rdb$system_flag<>1 or rdb$system_flag is null)"};
  if (fFeatures.fRdbProcPackageName) sql.push_back("AND RDB$PACKAGE_NAME IS NULL");
  sql.push_back("order by Rdb$Function_Name");
  return sql;
}

std::string TIBDBExtract::FunctionArgumentsSQL() const {
  const bool named = fFeatures.fRdbFuncArgName;
  std::string sql = " SELECT FN.Rdb$Function_Name KEY_NAME,";
  if (named) {
    for (const char* column :
         {"Rdb$Field_Type", "Rdb$Field_Length", "Rdb$Field_Scale", "Rdb$Field_Sub_Type", "Rdb$Character_Set_ID"})
      sql += std::string(" CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.") + column + " ELSE F." + column +
             " END AS " + column + ",";
    sql += " ";
  } else {
    sql += " A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale,";
    sql += " A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, ";
  }
  sql += " A.Rdb$Mechanism, A.Rdb$Argument_Position,";
  if (fFeatures.fRdbUdfPrecision) sql += " A.Rdb$Field_Precision,";
  if (named) sql += " A.RDB$ARGUMENT_NAME, A.RDB$FIELD_SOURCE,";
  if (fFeatures.fRdbFuncArgDesc) sql += " A.RDB$DESCRIPTION,";
  sql += " C.RDB$Character_Set_Name,";
  sql += " C.RDB$Bytes_Per_Character";
  sql += " from Rdb$Functions FN JOIN Rdb$Function_Arguments A ON A.Rdb$Function_Name=FN.Rdb$Function_Name";
  if (named) {
    sql += " LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=A.RDB$FIELD_SOURCE";
    sql += " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=";
    sql += " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID END";
  } else {
    sql += " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID";
  }
  // The functions of the list, in its order.
  sql += " where (FN.rdb$system_flag<>1 or FN.rdb$system_flag is null)";
  // A packaged function may share its name with a standalone one; its
  // arguments must not join the standalone function's.
  if (fFeatures.fRdbProcPackageName) sql += " and FN.RDB$PACKAGE_NAME IS NULL and A.RDB$PACKAGE_NAME IS NULL";
  sql += " Order by FN.Rdb$Function_Name, A.Rdb$Argument_Position";
  return sql;
}

void TIBDBExtract::ReadFunctionArgument(TQORQuery& aQuery, TFldData& aFld) const {
  TQORQuery& a = aQuery;
  if (fFeatures.fRdbFuncArgName) aFld.SetObjName(RowName(a, "RDB$ARGUMENT_NAME"));
  if (fFeatures.fRdbFuncArgDesc) aFld.SetDescription(Trim(RowText(a, "RDB$DESCRIPTION")));
  const std::int32_t type = RowInt(a, "RDB$FIELD_TYPE");
  const std::int32_t subType = RowInt(a, "RDB$FIELD_SUB_TYPE");
  aFld.FldType = static_cast<std::int16_t>(type);
  aFld.FieldType = aFld.FldTypeFromIbType(type, subType);
  aFld.FieldLength = aFld.CharLength = RowInt(a, "RDB$FIELD_LENGTH");
  if (aFld.FieldType == TDBFieldType::iftVarchar || aFld.FieldType == TDBFieldType::iftChar ||
      aFld.FieldType == TDBFieldType::iftCstring)
    aFld.CharLength = aFld.FieldLength / std::max(1, RowInt(a, "RDB$BYTES_PER_CHARACTER"));
  const std::optional<std::int32_t> precision =
      fFeatures.fRdbUdfPrecision ? RowOptInt(a, "RDB$FIELD_PRECISION") : std::nullopt;
  SetNumericType(type, subType, precision, RowOptInt(a, "RDB$FIELD_SCALE"), aFld, fFeatures.fRdbUdfPrecision);
  aFld.BlobSubType = subType;
  aFld.GetCharsetCollation(RowInt(a, "RDB$CHARACTER_SET_ID"), RowName(a, "RDB$CHARACTER_SET_NAME"), 0, "");
}

void TIBDBExtract::ReadFunctions() {
  DoLogNextLine("Extracting functions...");
  // A failing query is an error that ends the run: functions missing from
  // the model would be dropped by the update script.
  TQORQuery& q = Query();
  SetQueryLines(FunctionsSQL());
  q.Open();
  // The arguments of every function come in one query, in the list's order.
  std::unique_ptr<TQORQuery> argsQuery = NewQuery();
  argsQuery->SetSQL(FunctionArgumentsSQL());
  TIBOwnedRows args(*argsQuery, "KEY_NAME");
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    if (!Trim(RowText(q, "RDB$ENTRYPOINT")).empty() || !Trim(RowText(q, "RDB$MODULE_NAME")).empty() ||
        !fFeatures.fRdbFunctionSource)
      ReadUdf(args);
    else
      ReadPSQLFunction(args);
  });
  argsQuery->Close();
  CloseQuery();
}

void TIBDBExtract::ReadUdf(TIBOwnedRows& aArgs) {
  TQORQuery& q = Query();
  auto udf = std::make_unique<TUdfData>(Model());
  const std::string name = RowName(q, "RDB$FUNCTION_NAME");
  udf->SetObjName(name);
  udf->EntryPoint = RowName(q, "RDB$ENTRYPOINT");
  udf->ModuleName = RowName(q, "RDB$MODULE_NAME");
  udf->SetDescription(RowText(q, "RDB$DESCRIPTION"));
  const std::int32_t returnArgument = RowInt(q, "RDB$RETURN_ARGUMENT");

  TQORQuery& arg = aArgs.Row();
  for (; aArgs.Of(name); aArgs.Next()) {
    const std::int32_t position = RowInt(arg, "RDB$ARGUMENT_POSITION");
    const std::int32_t mechanism = RowInt(arg, "RDB$MECHANISM");
    if (position == returnArgument) {
      TFldData& rtn = *udf->RtnFld;
      rtn.OwnObj = udf.get();
      rtn.OwnName = name;
      ReadFunctionArgument(arg, rtn);
      if (mechanism == -1) udf->FreeIt = true;
      if (mechanism == 0) rtn.FncByValue = true;
      if (mechanism == 2) rtn.FncByDescriptor = true;
      if (returnArgument != 0) rtn.EditRare().FncParameter = returnArgument;
    }
    // A return value that is one of the parameters (RETURNS PARAMETER n)
    // is also a parameter.
    if (position != 0) {
      auto param = std::make_unique<TFldData>(Model(), udf.get());
      param->OwnObj = udf.get();
      param->OwnName = name;
      ReadFunctionArgument(arg, *param);
      param->FncByDescriptor = mechanism == 2;
      udf->PrmList.Add("", std::move(param));
    }
  }
  LogObject(name);
  AddObj(std::move(udf));
}

void TIBDBExtract::ReadPSQLFunction(TIBOwnedRows& aArgs) {
  TQORQuery& q = Query();
  auto prc = std::make_unique<TPrcData>(Model());
  prc->Func = true;
  const std::string name = RowName(q, "RDB$FUNCTION_NAME");
  prc->SetObjName(name);
  prc->SetDescription(RowText(q, "RDB$DESCRIPTION"));
  prc->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$FUNCTION_SOURCE"))));
  prc->SourceBody = prc->Body();
  const std::int32_t returnArgument = RowInt(q, "RDB$RETURN_ARGUMENT");

  TQORQuery& arg = aArgs.Row();
  for (; aArgs.Of(name); aArgs.Next()) {
    auto param = std::make_unique<TFldData>(Model(), prc.get());
    param->OwnObj = prc.get();
    param->OwnName = name;
    param->SetObjType(TDbObject::dboParam);
    ReadFunctionArgument(arg, *param);
    std::string paramName = param->ObjName();
    const bool isReturn = RowInt(arg, "RDB$ARGUMENT_POSITION") == returnArgument;
    (isReturn ? prc->Returns : prc->Params).Add(std::move(paramName), std::move(param));
  }
  LogObject(name);
  if (AcceptObjName(name, TDbObject::dboFunction)) Model()->AddObj(std::move(prc));
}

// ---- domains ----------------------------------------------------------------------------------

std::string TIBDBExtract::DomainsSQL() {
  return "select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
         "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name from "
         "Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
         "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where (F.rdb$system_flag<>1 or "
         "F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') order by F.rdb$field_name ";
}

void TIBDBExtract::ReadDomains() {
  DoLogNextLine("Extracting domains...");
  TQORQuery& q = Query();
  SetQueryLines({DomainsSQL()});
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto dmn = std::make_unique<TDmnData>(Model());
    dmn->SetObjCreated(true);
    const std::string name = RowName(q, "RDB$FIELD_NAME");
    dmn->SetObjName(name);
    TFldData& f = *dmn->fData;
    f.SetSysName(name);
    const std::int32_t type = RowInt(q, "RDB$FIELD_TYPE");
    const std::int32_t subType = RowInt(q, "RDB$FIELD_SUB_TYPE");
    f.FldType = static_cast<std::int16_t>(type);
    f.FieldType = f.FldTypeFromIbType(type, subType);
    f.SetDefValue(NormalizeDefaultSource(RowText(q, "RDB$DEFAULT_SOURCE")));
    f.FieldLength = RowInt(q, "RDB$FIELD_LENGTH");
    f.CharLength = RowInt(q, "RDB$CHARACTER_LENGTH");
    f.SetBody(Trim(RowText(q, "RDB$COMPUTED_SOURCE")));
    f.Nullable = RowInt(q, "RDB$NULL_FLAG") == 0;
    const std::optional<std::int32_t> precision =
        fFeatures.fRdbFldPrecision ? RowOptInt(q, "RDB$FIELD_PRECISION") : std::nullopt;
    SetNumericType(type, subType, precision, RowOptInt(q, "RDB$FIELD_SCALE"), f, fFeatures.fRdbFldPrecision);
    f.BlobSubType = subType;
    f.SetBlobSubTypeIdent(subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "");
    f.BlobSegSize = RowInt(q, "RDB$SEGMENT_LENGTH");
    f.GetCharsetCollation(RowInt(q, "RDB$CHARACTER_SET_ID"), RowName(q, "RDB$CHARACTER_SET_NAME"),
                          RowInt(q, "RDB$COLLATION_ID"), RowName(q, "RDB$COLLATION_NAME"));
    std::string check = Trim(RowText(q, "RDB$VALIDATION_SOURCE"));
    if (StartsText("CONSTRAINT", check)) check = Trim(check.substr(10));
    if (StartsText("CHECK", check)) check.erase(0, 5);
    f.SetCheckDef(Trim(check));
    dmn->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    LogObject(name);
    AddObj(std::move(dmn));
  });
  CloseQuery();
}

// ---- shared by the readers of the later kinds -------------------------------------------------

bool TIBDBExtract::IgnoreIBEObjects() const { return Model()->IBServerOptions().IBCompareOptions().IgnoreIBEObjects; }

void TIBDBExtract::AddToolObjectFilter(std::vector<std::string>& aSQL, const std::string& aLine) const {
  if (IgnoreIBEObjects()) aSQL.push_back(aLine);
}

std::int32_t TIBDBExtract::CountForProgress(const std::string& aCaption, std::vector<std::string> aSQL) {
  if (!OnProgressUpdateEx) return 0;
  TQORQuery& q = Query();
  SetQueryLines(aSQL);
  q.Open();
  const std::int32_t count = q.Eof() ? 0 : q.Fields()[0].AsInteger();
  CloseQuery();
  DoProgressUpdateEx(true, aCaption, 0, count);
  return count;
}

// ---- tables -----------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::TablesSQL() const {
  std::vector<std::string> sql = {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,"};
  if (fFeatures.fRdbRelationType) sql.push_back(" rdb$Relation_Type, ");
  sql.insert(sql.end(), {" rdb$System_Flag, rdb$View_BLR", " from rdb$relations ",
                         " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ", " and Rdb$View_BLR is null "});
  AddToolObjectFilter(sql, " and rdb$relation_name not like 'RUZ$%' ");
  sql.push_back(" order by rdb$relation_name ");
  return sql;
}

namespace {
// The collation of a table column: its own, else (for a column of no domain)
// that of the field the server made for it.
const std::string kColumnCollationID =
    "CASE WHEN R.Rdb$Collation_ID IS NULL AND R.Rdb$Field_Source STARTING WITH 'RDB$' "
    "THEN F.Rdb$Collation_ID ELSE R.Rdb$Collation_ID END";
}  // namespace

std::vector<std::string> TIBDBExtract::TableColumnsSQL() const {
  std::vector<std::string> sql = {"Select T.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name, R.rdb$field_position,",
                                  "R.Rdb$default_Value,R.Rdb$default_source,",
                                  " R.Rdb$null_flag,",
                                  // A column that names no COLLATE has no collation of its
                                  // own: its character set is that of its field's collation.
                                  // A domain's column takes its set from the domain.
                                  kColumnCollationID + " Rdb$Collation_ID,",
                                  "F.Rdb$Character_Set_ID F_Character_Set_ID,",
                                  "R.Rdb$DESCRIPTION,",
                                  "F.Rdb$field_name F_Fld_Name,",
                                  "F.Rdb$field_type,",
                                  "F.Rdb$field_length F_Fld_length,",
                                  "F.Rdb$character_length F_chr_length,",
                                  "F.Rdb$field_sub_type F_Fld_sub_type,",
                                  "F.Rdb$Segment_Length F_Segment_Length,",
                                  "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,",
                                  "F.Rdb$default_Value F_DEFAULT_VALUE,",
                                  "F.Rdb$default_Source F_DEFAULT_SOURCE,",
                                  "F.Rdb$COMPUTED_Source,"};
  if (fFeatures.fRdbFldPrecision) sql.push_back("F.RDB$FIELD_PRECISION,");
  sql.insert(sql.end(), {"F.Rdb$Field_Scale F_Field_Scale,", "F.Rdb$Dimensions,"});
  if (fFeatures.fRdbRelFldGeneratorName) sql.push_back("R.Rdb$GENERATOR_NAME,");
  if (fFeatures.fRdbRelFldIdentityType) sql.push_back("R.Rdb$IDENTITY_TYPE,");
  // The start and step of an identity column live with its sequence; the
  // round trip would lose them otherwise.
  if (fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbGeneratorIncrement)
    sql.insert(sql.end(), {"(Select G.Rdb$Initial_Value from Rdb$Generators G",
                           "where G.Rdb$Generator_Name=R.Rdb$Generator_Name) IDENTITY_START,",
                           "(Select G.Rdb$Generator_Increment from Rdb$Generators G",
                           "where G.Rdb$Generator_Name=R.Rdb$Generator_Name) IDENTITY_INCREMENT,"});
  sql.insert(sql.end(), {"(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                         "where C1.Rdb$Collation_ID=" + kColumnCollationID,
                         "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
                         "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                         "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                         "from rdb$relations T",
                         "join rdb$Relation_Fields R on R.Rdb$Relation_Name = T.Rdb$Relation_Name",
                         "join RDB$FIELDS F on F.rdb$field_name=R.Rdb$field_source",
                         // The tables of the list, in its order.
                         "where (T.rdb$system_flag <> 1 or T.Rdb$System_Flag is null) and T.Rdb$View_BLR is null"});
  AddToolObjectFilter(sql, " and T.rdb$relation_name not like 'RUZ$%' ");
  sql.push_back("order by T.rdb$relation_name, R.rdb$field_position, R.rdb$field_name");
  return sql;
}

void TIBDBExtract::ReadArrayBounds(const std::string& aFieldName, TFldData& aFld) {
  if (!fArrayBounds) {
    // Array columns are few: the bounds of all of them come in one query.
    fArrayBounds.emplace();
    std::unique_ptr<TQORQuery> bounds = NewQuery();
    bounds->SetSQL(
        "Select dm.Rdb$Field_Name, dm.Rdb$Lower_Bound, dm.Rdb$Upper_Bound\nfrom rdb$field_dimensions dm\n"
        "order by dm.rdb$field_name, dm.rdb$dimension");
    bounds->Open();
    for (; !bounds->Eof(); bounds->Next())
      (*fArrayBounds)[RowName(*bounds, "RDB$FIELD_NAME")].emplace_back(RowInt(*bounds, "RDB$LOWER_BOUND"),
                                                                        RowInt(*bounds, "RDB$UPPER_BOUND"));
    bounds->Close();
  }
  aFld.EditRare().ArrayBounds.clear();
  if (const auto found = fArrayBounds->find(aFieldName); found != fArrayBounds->end())
    for (const auto& [lower, upper] : found->second) aFld.EditRare().ArrayBounds.push_back({lower, upper});
}

void TIBDBExtract::ReadTables() {
  std::vector<std::string> count = {" select Count(*)", " from rdb$relations ",
                                    " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                                    " and Rdb$View_BLR is null "};
  AddToolObjectFilter(count, " and rdb$relation_name not like 'RUZ$%' ");
  const std::int32_t total = CountForProgress("Tables", count);
  DoLogNextLine("Extracting tables...");

  std::unique_ptr<TQORQuery> list = NewQuery();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  list->SetSQL(JoinLines(TablesSQL()));
  // The columns of every table come in one query, in the list's order.
  columns->SetSQL(JoinLines(TableColumnsSQL()));
  TIBOwnedRows tableColumns(*columns, "KEY_NAME");
  const bool identities = fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbRelFldIdentityType;
  const bool identityOptions = fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbGeneratorIncrement;
  std::int32_t done = 0;

  TQORQuery& q = *list;
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto tbl = std::make_unique<TTblData>(Model());
    const std::string name = RowName(q, "RDB$RELATION_NAME");
    tbl->SetObjName(name);
    if (const std::string description = RowText(q, "RDB$DESCRIPTION"); !description.empty())
      tbl->SetDescription(description);
    tbl->EditRare().ExternalFile = RowText(q, "RDB$EXTERNAL_FILE");
    if (fFeatures.fRdbRelationType) {
      const std::string type = RowName(q, "RDB$RELATION_TYPE");
      if (type == "GLOBAL TEMPORARY") {
        tbl->GlobalTemporary = true;
      } else if (type == "GLOBAL TEMPORARY DELETE" || type == "5") {
        tbl->GlobalTemporary = true;
        tbl->TblOnCommit = TTblOnCommit::tocDelete;
      } else if (type == "GLOBAL TEMPORARY PRESERVE" || type == "4") {
        tbl->GlobalTemporary = true;
        tbl->TblOnCommit = TTblOnCommit::tocPreserve;
      }
    }

    TQORQuery& c = *columns;
    std::int32_t position = 0;
    for (; tableColumns.Of(name); tableColumns.Next()) {
      auto fld = std::make_unique<TFldData>(Model(), tbl.get());
      const std::string column = RowName(c, "RDB$FIELD_NAME");
      const std::string source = RowName(c, "F_FLD_NAME");
      fld->SetObjName(column);
      fld->SetSysName(source);
      fld->OwnName = name;
      fld->OwnObj = tbl.get();
      fld->DBPosition = static_cast<std::int16_t>(RowInt(c, "RDB$FIELD_POSITION"));
      fld->Position = position++;
      const std::int32_t type = RowInt(c, "RDB$FIELD_TYPE");
      const std::int32_t subType = RowInt(c, "F_FLD_SUB_TYPE");
      fld->FldType = static_cast<std::int16_t>(type);
      fld->FieldType = fld->FldTypeFromIbType(type, subType);
      fld->SetDescription(RowText(c, "RDB$DESCRIPTION"));
      fld->SetDefValue(NormalizeDefaultSource(c.FieldByName("RDB$DEFAULT_VALUE").IsNull()
                                                  ? RowText(c, "F_DEFAULT_SOURCE")
                                                  : RowText(c, "RDB$DEFAULT_SOURCE")));
      fld->Nullable = RowInt(c, "RDB$NULL_FLAG") == 0;
      const std::optional<std::int32_t> precision =
          fFeatures.fRdbFldPrecision ? RowOptInt(c, "RDB$FIELD_PRECISION") : std::nullopt;
      SetNumericType(type, subType, precision, RowOptInt(c, "F_FIELD_SCALE"), *fld, fFeatures.fRdbFldPrecision);
      fld->SetCheckDef(Trim(RowText(c, "F_VALIDATION_SOURCE")));
      fld->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(RowText(c, "RDB$COMPUTED_SOURCE"))));
      fld->BlobSubType = subType;
      fld->SetBlobSubTypeIdent(subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "");
      fld->BlobSegSize = RowInt(c, "F_SEGMENT_LENGTH");
      fld->FieldLength = RowInt(c, "F_FLD_LENGTH");
      const std::int32_t charLength = RowInt(c, "F_CHR_LENGTH");
      const bool text = fld->FieldType == TDBFieldType::iftVarchar || fld->FieldType == TDBFieldType::iftChar ||
                        fld->FieldType == TDBFieldType::iftCstring;
      fld->CharLength = text && charLength == 0 ? fld->FieldLength : charLength;
      if (fld->CheckDef().size() > 5) fld->SetCheckDef(Trim(fld->CheckDef().substr(5)));

      if (!StartsText("RDB$", source)) {
        fld->DomainName = source;
        auto* dmn = Model()->Dmn.FindObject(source);
        if (!dmn)
          DoErrorMessage("Domain: " + source + " not found for: " + name + "(" + column + ").");
        else if (dmn->fData && !fld->DefValue().empty() && fld->DefValue() == dmn->fData->DefValue())
          fld->SetDefValue("");
        fld->FieldType = TDBFieldType::iftDomain;
        fld->SetCheckDef({});
      }
      if (!c.FieldByName("F_CHARACTER_SET_ID").IsNull() && !c.FieldByName("RDB$COLLATION_ID").IsNull())
        fld->GetCharsetCollation(RowInt(c, "F_CHARACTER_SET_ID"), RowName(c, "RDB$CHARACTER_SET_NAME"),
                                 RowInt(c, "RDB$COLLATION_ID"), RowName(c, "RDB$COLLATION_NAME"));
      if (!c.FieldByName("RDB$DIMENSIONS").IsNull()) ReadArrayBounds(source, *fld);
      // Firebird 4 tells ALWAYS (0) from BY DEFAULT (1); either is an identity
      // column, and one read as a plain column would lose its sequence.
      if (identities && !c.FieldByName("RDB$GENERATOR_NAME").IsNull() && !c.FieldByName("RDB$IDENTITY_TYPE").IsNull()) {
        fld->Identity = true;
        fld->Generated = RowInt(c, "RDB$IDENTITY_TYPE") == 0 ? 'A' : 'D';
        if (identityOptions) {
          fld->EditRare().IdentitySeed = RowInt(c, "IDENTITY_START");
          const std::int32_t step = RowInt(c, "IDENTITY_INCREMENT");
          fld->EditRare().IdentityIncrement = step == 1 ? 0 : step;
        }
      }
      tbl->Flds.Add(column, std::move(fld));
    }
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, total);
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboTable)) Model()->AddObj(std::move(tbl));
  });
  q.Close();
  columns->Close();
}

// ---- views ------------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::ViewsSQL() const {
  std::vector<std::string> sql = {"select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description ",
                                  "from Rdb$Relations R ",
                                  "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
                                  "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 "};
  AddToolObjectFilter(sql, " and R.Rdb$relation_name not like 'RUZ$%' ");
  sql.push_back("Order by R.Rdb$Relation_Name ");
  return sql;
}

std::vector<std::string> TIBDBExtract::ViewColumnsSQL() const {
  std::vector<std::string> sql = {
      "Select V.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source,",
      "R.Rdb$Description, S.Rdb$Relation_Name SOURCE_RELATION, S.Rdb$Field_Name SOURCE_FIELD",
      "from Rdb$Relations V",
      "join Rdb$Relation_Fields R on R.Rdb$Relation_Name = V.Rdb$Relation_Name",
      // A column whose source is a table's column shares that column's
      // source; the user's tables are the only ones it can link to.
      "left join (Rdb$Relation_Fields S join Rdb$Relations T on T.Rdb$Relation_Name = S.Rdb$Relation_Name",
      "and (T.Rdb$System_Flag <> 1 or T.Rdb$System_Flag is Null) and T.Rdb$View_BLR is null)",
      "on S.Rdb$Field_Source = R.Rdb$Field_Source and R.Rdb$Field_Source like '%RDB$%'",
      // The views of the list, in its order.
      "where (V.Rdb$System_Flag <> 1 or V.Rdb$System_Flag is Null) ",
      "and not V.Rdb$View_BLR is null and V.Rdb$Flags = 1 "};
  AddToolObjectFilter(sql, " and V.Rdb$relation_name not like 'RUZ$%' ");
  sql.push_back("order by V.Rdb$Relation_Name, R.Rdb$Field_Position, R.Rdb$Field_Name");
  return sql;
}

void TIBDBExtract::ReadViews() {
  std::unique_ptr<TQORQuery> list = NewQuery();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  DoLogNextLine("Extracting views...");
  list->SetSQL(JoinLines(ViewsSQL()));
  // The columns of every view come in one query, in the list's order.
  columns->SetSQL(JoinLines(ViewColumnsSQL()));
  TIBOwnedRows viewColumns(*columns, "KEY_NAME");

  TQORQuery& q = *list;
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto viw = std::make_unique<TViwData>(Model());
    const std::string name = RowName(q, "RDB$RELATION_NAME");
    viw->SetObjName(name);
    viw->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    std::string body = Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$VIEW_SOURCE")));
    if (body.size() >= 10 && UpperCase(body.substr(body.size() - 10)) == "WITH CHECK")
      body.replace(body.size() - 10, 10, "WITH CHECK OPTION");
    viw->SetBody(body);
    LogObject(name);

    TQORQuery& c = *columns;
    while (viewColumns.Of(name)) {
      auto fld = std::make_unique<TFldData>(Model(), viw.get());
      const std::string column = RowName(c, "RDB$FIELD_NAME");
      fld->SetObjName(column);
      fld->OwnName = name;
      fld->OwnObj = viw.get();
      fld->SetDescription(RowText(c, "RDB$DESCRIPTION"));
      viw->Flds.Add(column, std::move(fld));
      const std::string source = RowName(c, "RDB$FIELD_SOURCE");
      const bool tableSource = source.find("RDB$") != std::string::npos;
      if (!tableSource)
        if (auto* dmn = Model()->Dmn.FindObject(source)) Model()->LinkDepend(viw.get(), dmn);
      // The column's rows, one for each table column that shares its
      // source: the first of the model's tables is the one used.
      bool linked = !tableSource;
      do {
        if (!linked)
          if (auto* tbl = Model()->Tbl.FindObject(RowName(c, "SOURCE_RELATION"))) {
            Model()->LinkDepend(viw.get(), tbl, RowName(c, "SOURCE_FIELD"));
            linked = true;
          }
        viewColumns.Next();
      } while (viewColumns.Of(name) && RowName(c, "RDB$FIELD_NAME") == column);
    }
    if (AcceptObjName(name, TDbObject::dboView)) Model()->AddObj(std::move(viw));
  });
  q.Close();
  columns->Close();
}

// ---- generators -------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::GeneratorsSQL() const {
  std::vector<std::string> sql = {"select * from rdb$generators ",
                                  "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) "};
  AddToolObjectFilter(sql, " and rdb$generator_name not like 'RUZ$%' ");
  sql.push_back("order by rdb$generator_name ");
  return sql;
}

void TIBDBExtract::ReadGenerators() {
  DoLogNextLine("Extracting generators...");
  std::vector<std::string> count = {"select Count(*)", "from rdb$generators",
                                    "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) "};
  AddToolObjectFilter(count, " and rdb$generator_name not like 'RUZ$%' ");
  const std::int32_t total = CountForProgress("Generators", count);
  TQORQuery& q = Query();
  SetQueryLines(GeneratorsSQL());
  q.Open();
  std::int32_t done = 0;
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto gnr = std::make_unique<TGnrData>(Model(), nullptr);
    const std::string name = RowName(q, "RDB$GENERATOR_NAME");
    gnr->SetObjName(name);
    if (fFeatures.fRdbGnrDescription) gnr->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    if (fFeatures.fRdbGeneratorIncrement)
      if (const std::int32_t step = RowInt(q, "RDB$GENERATOR_INCREMENT"); step != 1)
        gnr->IncrementBy = std::to_string(step);
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, total);
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboGenerator)) Model()->AddObj(std::move(gnr));
  });
  CloseQuery();
}

// ---- indices and constraints ------------------------------------------------------------------

namespace {

// A key's or an index's columns: their names are all the catalog says of
// them there.
void AddColumnNames(TOwnedNamedList<TFldData>& aList, const std::vector<std::string>& aNames) {
  for (const std::string& name : aNames) aList.Add(name, nullptr);
}

TUDAction UpdateDeleteRule(const std::string& aRule) {
  if (aRule == "CASCADE") return TUDAction::udaCascade;
  if (aRule == "SET DEFAULT") return TUDAction::udaDefault;
  if (aRule == "SET NULL") return TUDAction::udaNull;
  return TUDAction::udaNoAction;
}

}  // namespace

const std::vector<std::string>& TIBDBExtract::IndexSegments(const std::string& aIndexName) {
  if (!fIndexSegments) {
    fIndexSegments.emplace();
    std::unique_ptr<TQORQuery> segments = NewQuery();
    segments->SetSQL(
        "Select S.Rdb$Index_Name, S.Rdb$Field_Name from Rdb$index_segments S\n"
        "Order By S.rdb$index_name, S.rdb$field_position");
    segments->Open();
    for (; !segments->Eof(); segments->Next())
      (*fIndexSegments)[RowName(*segments, "RDB$INDEX_NAME")].push_back(RowName(*segments, "RDB$FIELD_NAME"));
    segments->Close();
  }
  static const std::vector<std::string> kNone;
  const auto found = fIndexSegments->find(aIndexName);
  return found == fIndexSegments->end() ? kNone : found->second;
}

bool TIBDBExtract::SetKeyNameAndIndex(TCtrData& aCtr, const std::string& aName, const std::string& aIndexName,
                                      std::int32_t aIndexType) {
  if (StartsText("INTEG_", aName))
    aCtr.SetSysName(aName);
  else
    aCtr.SetObjName(aName);
  const bool descending = aIndexType == 1;
  if (!StartsText("RDB$", aIndexName) && (aIndexName != aCtr.ObjName() || descending)) {
    aCtr.EditRare().UsingIndex = aIndexName;
    aCtr.UsingDescIndex = descending;
  }
  if (aCtr.ObjName().empty()) return AcceptObjName(aCtr.TblName(), TDbObject::dboTable);
  return AcceptObjName(aCtr.ObjName(), aCtr.ObjType());
}

std::vector<std::string> TIBDBExtract::IndicesSQL() const {
  std::vector<std::string> sql = {"Select I.* from RDB$Indices I ",
                                  "where Not Exists ",
                                  "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
                                  "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ",
                                  "and I.rdb$index_name not like 'RDB$%' "};
  AddToolObjectFilter(sql, " and I.rdb$index_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and I.rdb$relation_name not like 'RUZ$%' ");
  sql.push_back("Order By I.rdb$index_name ");
  return sql;
}

void TIBDBExtract::ReadIndices() {
  DoLogNextLine("Extracting indices...");
  std::unique_ptr<TQORQuery> list = NewQuery();
  list->SetSQL(JoinLines(IndicesSQL()));
  TQORQuery& q = *list;
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto idx = std::make_unique<TIdxData>(Model());
    const std::string name = RowName(q, "RDB$INDEX_NAME");
    idx->SetObjName(name);
    idx->Unique = RowInt(q, "RDB$UNIQUE_FLAG") != 0;
    idx->TblName = RowName(q, "RDB$RELATION_NAME");
    idx->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    idx->Active = RowInt(q, "RDB$INDEX_INACTIVE") == 0;
    idx->Desc = RowInt(q, "RDB$INDEX_TYPE") == 1;
    idx->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$EXPRESSION_SOURCE"))));
    idx->SegmentCount = RowInt(q, "RDB$SEGMENT_COUNT");
    if (idx->SegmentCount > 0) AddColumnNames(idx->Flds, IndexSegments(name));
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboIndex)) Model()->AddObj(std::move(idx));
  });
  q.Close();
}

std::vector<std::string> TIBDBExtract::UniquesSQL() const {
  std::vector<std::string> sql = {
      "Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, ", "I.Rdb$Index_Type ",
      "from Rdb$Relation_Constraints C ",
      "JOIN Rdb$Relations R ON R.RDB$RELATION_NAME=C.RDB$RELATION_NAME AND R.RDB$SYSTEM_FLAG <> 1 ",
      "left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name ", "where C.Rdb$Constraint_Type = 'UNIQUE' "};
  AddToolObjectFilter(sql, " and C.rdb$constraint_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and C.rdb$Relation_Name not like 'RUZ$%' ");
  sql.push_back("order by C.Rdb$Constraint_Name");
  return sql;
}

void TIBDBExtract::ReadUniques() {
  DoLogNextLine("Extracting unique constraints...");
  std::unique_ptr<TQORQuery> list = NewQuery();
  list->SetSQL(JoinLines(UniquesSQL()));
  TQORQuery& q = *list;
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctUnique);
    ctr->SetTblName(RowName(q, "RDB$RELATION_NAME"));
    const std::string index = RowName(q, "RDB$INDEX_NAME");
    const bool accepted = SetKeyNameAndIndex(*ctr, RowName(q, "RDB$CONSTRAINT_NAME"), index, RowInt(q, "RDB$INDEX_TYPE"));
    AddColumnNames(ctr->Flds, IndexSegments(index));
    if (ShowFullLog()) DoLogNextLine(ctr->Def());
    if (!accepted) return;
    if (auto* filed = Model()->AddObj(std::move(ctr)))
      if (auto* tbl = Model()->Tbl.FindObject(static_cast<TCtrData*>(filed)->TblName()))
        Model()->LinkDepend(filed, tbl);
  });
  q.Close();
}

std::vector<std::string> TIBDBExtract::PrimaryKeysFromSQL() const {
  std::vector<std::string> sql = {"from Rdb$Relation_Constraints C",
                                  "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name",
                                  "where C.Rdb$Constraint_Type='PRIMARY KEY'"};
  AddToolObjectFilter(sql, " and C.rdb$constraint_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and C.rdb$Relation_Name not like 'RUZ$%' ");
  return sql;
}

void TIBDBExtract::ReadPrimaryKeys() {
  DoLogNextLine("Extracting primary keys...");
  std::vector<std::string> count = PrimaryKeysFromSQL();
  count.insert(count.begin(), "Select Count(*)");
  const std::int32_t total = CountForProgress("Primary keys", count);
  std::vector<std::string> sql = PrimaryKeysFromSQL();
  sql.insert(sql.begin(), "Select C.*, I.Rdb$Index_Type");
  sql.push_back("Order by C.rdb$relation_name");
  TQORQuery& q = Query();
  SetQueryLines(sql);
  q.Open();
  std::int32_t done = 0;
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctPKey);
    ctr->SetTblName(RowName(q, "RDB$RELATION_NAME"));
    const std::string index = RowName(q, "RDB$INDEX_NAME");
    AddColumnNames(ctr->Flds, IndexSegments(index));
    const bool accepted = SetKeyNameAndIndex(*ctr, RowName(q, "RDB$CONSTRAINT_NAME"), index, RowInt(q, "RDB$INDEX_TYPE"));
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, ctr->GetCaption(), done, total);
    if (ShowFullLog()) DoLogNextLine("---" + ctr->Def());
    if (!accepted) return;
    if (auto* filed = static_cast<TCtrData*>(Model()->AddObj(std::move(ctr))))
      if (auto* tbl = Model()->Tbl.FindObject(filed->TblName())) {
        Model()->LinkDepend(filed, tbl);
        for (int i = 0; i < filed->Flds.Count(); ++i) Model()->LinkDepend(filed, tbl, filed->Flds.Names(i));
      }
  });
  CloseQuery();
}

std::string TIBDBExtract::ForeignKeysSQL() const {
  std::string sql =
      "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, C.rdb$index_name "
      "FK_INDEX_NAME, ";
  if (fFeatures.fRdbUpdateRule) sql += "R.rdb$UPDATE_RULE, ";
  if (fFeatures.fRdbDeleteRule) sql += "R.rdb$DELETE_RULE, ";
  sql += "I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type FK_INDEX_TYPE, "
         "I2.RDB$Index_Type PK_INDEX_TYPE ";
  sql += "from Rdb$Relation_Constraints C, rdb$ref_constraints R, rdb$indices I1, rdb$indices I2 "
         "where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = C.Rdb$index_name "
         "and I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name ";
  if (IgnoreIBEObjects())
    sql += " and C.rdb$constraint_name not like 'RUZ$%'  and C.rdb$Relation_Name not like 'RUZ$%' ";
  sql += "Order by C.rdb$relation_name, C.rdb$constraint_name ";
  return sql;
}

void TIBDBExtract::ReadForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  std::string count = ForeignKeysSQL();
  count = "Select Count(*) " + count.substr(count.find("from Rdb$Relation_Constraints"));
  count.erase(count.find("Order by"));
  const std::int32_t total = CountForProgress("Foreign keys", {count});
  std::unique_ptr<TQORQuery> list = NewQuery();
  list->SetSQL(ForeignKeysSQL());
  TQORQuery& q = *list;
  q.Open();
  std::int32_t done = 0;
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctFKey);
    ctr->SetTblName(RowName(q, "FK_RELATION_NAME"));
    ctr->SetRefTblName(RowName(q, "PK_RELATION_NAME"));
    const std::string index = RowName(q, "FK_INDEX_NAME");
    const bool accepted =
        SetKeyNameAndIndex(*ctr, RowName(q, "RDB$CONSTRAINT_NAME"), index, RowInt(q, "FK_INDEX_TYPE"));
    AddColumnNames(ctr->Flds, IndexSegments(index));
    // The referenced columns are those of the index the key's own refers to.
    AddColumnNames(ctr->RefFlds, IndexSegments(RowName(q, "PK_INDEX_NAME")));
    if (fFeatures.fRdbUpdateRule) ctr->OnUpdate = UpdateDeleteRule(RowName(q, "RDB$UPDATE_RULE"));
    if (fFeatures.fRdbDeleteRule) ctr->OnDelete = UpdateDeleteRule(RowName(q, "RDB$DELETE_RULE"));
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, ctr->GetCaption(), done, total);
    if (ShowFullLog()) DoLogNextLine("---" + ctr->Def());
    if (!accepted) return;
    if (auto* filed = static_cast<TCtrData*>(Model()->AddObj(std::move(ctr)))) {
      if (auto* tbl = Model()->Tbl.FindObject(filed->TblName())) {
        Model()->LinkDepend(filed, tbl);
        for (int i = 0; i < filed->Flds.Count(); ++i) Model()->LinkDepend(filed, tbl, filed->Flds.Names(i));
      }
      if (auto* ref = Model()->Tbl.FindObject(filed->RefTblName())) {
        Model()->LinkDepend(filed, ref);
        for (int i = 0; i < filed->RefFlds.Count(); ++i) Model()->LinkDepend(filed, ref, filed->RefFlds.Names(i));
      }
    }
  });
  q.Close();
}

std::vector<std::string> TIBDBExtract::ChecksSQL() const {
  std::vector<std::string> sql = {"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ",
                                  "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ",
                                  "from Rdb$Check_Constraints C, ",
                                  "Rdb$Triggers T ",
                                  "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ",
                                  "and T.Rdb$Trigger_Type = 1 ",
                                  "and T.Rdb$Trigger_Name like 'CHECK_%' "};
  AddToolObjectFilter(sql, " and C.rdb$constraint_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and T.rdb$Relation_name not like 'RUZ$%' ");
  sql.push_back("Order by C.Rdb$Constraint_Name ");
  return sql;
}

void TIBDBExtract::ReadChecks() {
  DoLogNextLine("Extracting check constraints...");
  TQORQuery& q = Query();
  SetQueryLines(ChecksSQL());
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctCheck);
    ctr->SetTblName(RowName(q, "RDB$RELATION_NAME"));
    std::string body = Trim(RowText(q, "RDB$TRIGGER_SOURCE"));
    ctr->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(body.size() > 5 ? body.substr(5) : std::string())));
    const std::string name = RowName(q, "RDB$CONSTRAINT_NAME");
    if (StartsText("INTEG_", name))
      ctr->SetSysName(name);
    else
      ctr->SetObjName(name);
    if (ShowFullLog()) DoLogNextLine(ctr->Def());
    if (auto* filed = static_cast<TCtrData*>(Model()->AddObj(std::move(ctr))))
      if (auto* tbl = Model()->Tbl.FindObject(filed->TblName()))
        Model()->LinkDepend(filed, tbl);
  });
  CloseQuery();
}

// ---- procedures and packages ------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::ProceduresSQL() const {
  std::vector<std::string> sql = {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ",
                                  " rdb$Procedure_Source, rdb$Procedure_BLR ", " from rdb$procedures ",
                                  " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) "};
  if (fFeatures.fRdbProcPackageName) sql.push_back("AND RDB$PACKAGE_NAME IS NULL");
  AddToolObjectFilter(sql, " and rdb$procedure_name not like 'RUZ$%' ");
  sql.push_back(" order by rdb$procedure_name ");
  return sql;
}

std::vector<std::string> TIBDBExtract::ProcedureParametersSQL() const {
  std::vector<std::string> sql = {"select PR.RDB$PROCEDURE_NAME KEY_NAME, P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,",
                                  "P.RDB$DESCRIPTION,", "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,",
                                  "F.RDB$FIELD_LENGTH F_FLD_LENGTH,", "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,",
                                  "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,", "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,",
                                  "F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,"};
  if (fFeatures.fRdbFldPrecision) sql.push_back("F.RDB$FIELD_PRECISION F_FLD_PRECISION,");
  if (fFeatures.fRdbProcParamParameterMechanism) sql.push_back("P.Rdb$Parameter_Mechanism,");
  if (fFeatures.fRdbProcParamDefaultSource) sql.push_back("P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE,");
  if (fFeatures.fRdbProcParamCollationID) sql.push_back("P.Rdb$COLLATION_ID as PROC_COLLATION_ID,");
  if (fFeatures.fRdbProcParamNullFlag) sql.push_back("P.Rdb$NULL_FLAG as PROC_NULL_FLAG,");
  sql.insert(sql.end(), {"F.RDB$FIELD_SCALE F_FLD_SCALE,", "F.RDB$Character_Set_ID,",
                         "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
                         "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                         "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                         "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,"});
  if (fFeatures.fRdbProcParamCollationID)
    sql.insert(sql.end(), {"(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                           "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                           "and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,"});
  if (fFeatures.fRdbParamTableColumn) sql.push_back("P.RDB$RELATION_NAME, P.RDB$FIELD_NAME,");
  sql.insert(sql.end(), {"(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                         "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                         "from rdb$procedures PR",
                         "join rdb$procedure_parameters P on P.rdb$procedure_name = PR.rdb$procedure_name",
                         "join rdb$fields F on F.rdb$field_name = P.rdb$field_source",
                         // The procedures of the list, in its order.
                         "where (PR.Rdb$System_Flag <> 1 or PR.Rdb$System_Flag is Null)"});
  // A packaged procedure may share its name with a standalone one; its
  // parameters must not join the standalone procedure's.
  if (fFeatures.fRdbProcPackageName) sql.push_back("and PR.RDB$PACKAGE_NAME IS NULL and P.RDB$PACKAGE_NAME IS NULL");
  AddToolObjectFilter(sql, " and PR.rdb$procedure_name not like 'RUZ$%' ");
  sql.push_back("Order by PR.rdb$procedure_name, P.rdb$parameter_type, P.rdb$parameter_number");
  return sql;
}

void TIBDBExtract::ReadProcedureParameter(TQORQuery& aQuery, TFldData& aFld) const {
  TQORQuery& p = aQuery;
  aFld.SetObjType(TDbObject::dboParam);
  aFld.SetDescription(RowText(p, "RDB$DESCRIPTION"));
  const std::int32_t type = RowInt(p, "F_FLD_TYPE");
  const std::int32_t subType = RowInt(p, "F_FLD_SUB_TYPE");
  aFld.FldType = static_cast<std::int16_t>(type);
  aFld.FieldType = aFld.FldTypeFromIbType(type, subType);
  aFld.FieldLength = RowInt(p, "F_FLD_LENGTH");
  aFld.CharLength = RowInt(p, "F_CHR_LENGTH");
  aFld.BlobSubType = subType;
  aFld.SetBlobSubTypeIdent(subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "");
  aFld.BlobSegSize = RowInt(p, "F_SEGMENT_LENGTH");
  aFld.SetDefValue(NormalizeDefaultSource(RowText(p, "RDB$DEFAULT_SOURCE")));
  const std::optional<std::int32_t> precision =
      fFeatures.fRdbFldPrecision ? RowOptInt(p, "F_FLD_PRECISION") : std::nullopt;
  SetNumericType(type, subType, precision, RowOptInt(p, "F_FLD_SCALE"), aFld, fFeatures.fRdbFldPrecision);
  const std::string source = RowName(p, "RDB$FIELD_SOURCE");
  if (!StartsText("RDB$", source)) {
    aFld.FieldType = TDBFieldType::iftDomain;
    aFld.DomainName = source;
  }
  if (fFeatures.fRdbProcParamDefaultSource) {
    aFld.SetDefValue("");
    if (!p.FieldByName("PROC_DEFAULT_SOURCE").IsNull())
      aFld.SetDefValue(NormalizeDefaultSource(RowText(p, "PROC_DEFAULT_SOURCE")));
    else if (!p.FieldByName("FLD_DEFAULT_SOURCE").IsNull())
      aFld.SetDefValue(NormalizeDefaultSource(RowText(p, "FLD_DEFAULT_SOURCE")));
  }
  if (fFeatures.fRdbProcParamCollationID && !p.FieldByName("PROC_COLLATION_ID").IsNull())
    aFld.GetCharsetCollation(RowInt(p, "RDB$CHARACTER_SET_ID"), RowName(p, "RDB$CHARACTER_SET_NAME"),
                             RowInt(p, "PROC_COLLATION_ID"), RowName(p, "PROC_COLLATION_NAME"));
  else
    aFld.GetCharsetCollation(RowInt(p, "RDB$CHARACTER_SET_ID"), RowName(p, "RDB$CHARACTER_SET_NAME"),
                             RowInt(p, "RDB$COLLATION_ID"), RowName(p, "RDB$COLLATION_NAME"));
  if (fFeatures.fRdbProcParamParameterMechanism && RowInt(p, "RDB$PARAMETER_MECHANISM") != 0) {
    aFld.TypeOf = true;
    aFld.FieldType = TDBFieldType::iftDomain;
    if (fFeatures.fRdbParamTableColumn) {
      const std::string relation = RowName(p, "RDB$RELATION_NAME");
      const std::string field = RowName(p, "RDB$FIELD_NAME");
      if (!relation.empty() && !field.empty()) {
        aFld.EditRare().TypeOfTbl = relation;
        aFld.EditRare().TypeOfFld = field;
      }
    }
  }
  if (fFeatures.fRdbProcParamNullFlag && RowInt(p, "PROC_NULL_FLAG") != 0) aFld.Nullable = false;
  // Parameters keep no collation.
  aFld.SetCollation({});
  aFld.CollationID = 0;
}

void TIBDBExtract::ReadProcedures() {
  DoLogNextLine("Extracting procedures...");
  std::unique_ptr<TQORQuery> list = NewQuery();
  std::unique_ptr<TQORQuery> params = NewQuery();
  list->SetSQL(JoinLines(ProceduresSQL()));
  // The parameters of every procedure come in one query, in the list's order.
  params->SetSQL(JoinLines(ProcedureParametersSQL()));
  TIBOwnedRows procedureParams(*params, "KEY_NAME");
  TQORQuery& q = *list;
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto prc = std::make_unique<TPrcData>(Model());
    const std::string name = RowName(q, "RDB$PROCEDURE_NAME");
    prc->SetObjName(name);
    prc->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    prc->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$PROCEDURE_SOURCE"))));
    prc->SourceBody = prc->Body();
    TQORQuery& p = *params;
    for (; procedureParams.Of(name); procedureParams.Next()) {
      auto param = std::make_unique<TFldData>(Model(), prc.get());
      std::string paramName = RowName(p, "RDB$PARAMETER_NAME");
      param->SetObjName(paramName);
      param->OwnName = name;
      param->OwnObj = prc.get();
      ReadProcedureParameter(p, *param);
      (RowInt(p, "RDB$PARAMETER_TYPE") == 0 ? prc->Params : prc->Returns).Add(std::move(paramName), std::move(param));
    }
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboProcedure)) Model()->AddObj(std::move(prc));
  });
  q.Close();
  params->Close();
}

std::vector<std::string> TIBDBExtract::PackagesSQL() {
  return {"SELECT P.RDB$PACKAGE_NAME, P.RDB$SYSTEM_FLAG, P.RDB$DESCRIPTION, ",
          "P.RDB$PACKAGE_HEADER_SOURCE, P.RDB$PACKAGE_BODY_SOURCE, P.RDB$VALID_BODY_FLAG", "FROM RDB$PACKAGES P",
          "WHERE (P.RDB$SYSTEM_FLAG=0 OR P.RDB$SYSTEM_FLAG IS NULL)", "ORDER BY P.RDB$PACKAGE_NAME"};
}

void TIBDBExtract::ReadPackages() {
  TQORQuery& q = Query();
  SetQueryLines(PackagesSQL());
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto pkg = std::make_unique<TPkgData>(Model());
    const std::string name = RowName(q, "RDB$PACKAGE_NAME");
    pkg->SetObjName(name);
    pkg->HeaderBody = Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$PACKAGE_HEADER_SOURCE")));
    pkg->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$PACKAGE_BODY_SOURCE"))));
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboPackage)) Model()->AddObj(std::move(pkg));
  });
  CloseQuery();
}

// ---- triggers ---------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::TriggerConditionsSQL() {
  return {" where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
          " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
          " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ",
          " and not (R.rdb$view_blr is not null",
          " and T.rdb$trigger_name like 'CHECK_%' ",
          " and T.rdb$trigger_source is null)"};
}

std::vector<std::string> TIBDBExtract::TriggersSQL() const {
  std::vector<std::string> sql = {
      " select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,",
      " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
      " T.RDB$SYSTEM_FLAG ", " from rdb$triggers T ",
      " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"};
  for (const std::string& line : TriggerConditionsSQL()) sql.push_back(line);
  AddToolObjectFilter(sql, " and T.rdb$trigger_name not like 'RUZ$%' ");
  sql.push_back(" order by T.rdb$trigger_name ");
  return sql;
}

void TIBDBExtract::ReadTriggers() {
  DoLogNextLine("Extracting triggers...");
  std::vector<std::string> count = {" select Count(*)", " from rdb$triggers T ",
                                    " join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"};
  for (const std::string& line : TriggerConditionsSQL()) count.push_back(line);
  AddToolObjectFilter(count, " and T.rdb$trigger_name not like 'RUZ$%' ");
  const std::int32_t total = CountForProgress("Triggers", count);
  TQORQuery& q = Query();
  SetQueryLines(TriggersSQL());
  q.Open();
  std::int32_t done = 0;
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto trg = std::make_unique<TTrgData>(Model());
    const std::string name = RowName(q, "RDB$TRIGGER_NAME");
    trg->SetObjName(name);
    trg->Position = RowInt(q, "RDB$TRIGGER_SEQUENCE");
    trg->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(RowText(q, "RDB$TRIGGER_SOURCE"))));
    trg->SourceBody = trg->Body();
    trg->Active = RowInt(q, "RDB$TRIGGER_INACTIVE") == 0;
    trg->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    trg->Typ = RowInt(q, "RDB$TRIGGER_TYPE");
    if (trg->Typ > 8191) {
      trg->SetOwnName("DATABASE");
      static const char* const kEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                            "TRANSACTION ROLLBACK"};
      if (trg->Typ - 8192 < 5) trg->EventType = kEvents[trg->Typ - 8192];
    } else {
      trg->SetOwnName(RowName(q, "RDB$RELATION_NAME"));
      // Odd codes fire before; each event takes two bits of the code + 1
      // (1 INSERT, 2 UPDATE, 3 DELETE), as a script's trigger is coded.
      trg->BefAft = trg->Typ % 2 != 0 ? TBefAftType::baBefore : TBefAftType::baAfter;
      trg->InsUpdDel = {};
      for (int k = 1; k <= 3; ++k) switch (((trg->Typ + 1) >> (2 * k - 1)) & 3) {
          case 1: trg->InsUpdDel.Insert(TInsUpdDelType::iudInsert); break;
          case 2: trg->InsUpdDel.Insert(TInsUpdDelType::iudUpdate); break;
          case 3: trg->InsUpdDel.Insert(TInsUpdDelType::iudDelete); break;
          default: break;
        }
    }
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, total);
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboTrigger)) Model()->AddObj(std::move(trg));
  });
  CloseQuery();
}

// ---- exceptions -------------------------------------------------------------------------------

void TIBDBExtract::ReadExceptions() {
  // Servers before Firebird 2.1 (and InterBase 2020) store the messages in
  // no character set: read over NONE they arrive untranslated.
  const TIBServerOptions& options = Model()->IBServerOptions();
  const std::string dbCharSet = options.DBCharSet();
  const bool untranslated = (options.SQLServerVersion <= TIBSQLServerVersionType::st_Firebird_20 ||
                             options.SQLServerVersion == TIBSQLServerVersionType::st_InterBase_2020) &&
                            !dbCharSet.empty() && !SameText(dbCharSet, "NONE");
  if (untranslated) QORConnection()->ReConnect("NONE");
  DoLogNextLine("Extracting exceptions...");
  TQORQuery& q = Query();
  std::vector<std::string> sql = {"select * from rdb$exceptions",
                                  "where (rdb$system_flag = 0 or rdb$system_flag is null)"};
  AddToolObjectFilter(sql, " and rdb$exception_name not like 'RUZ$%' ");
  sql.push_back("order by rdb$exception_name");
  SetQueryLines(sql);
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto exc = std::make_unique<TExcData>(Model());
    const std::string name = RowName(q, "RDB$EXCEPTION_NAME");
    exc->SetObjName(name);
    exc->Msg = RowText(q, "RDB$MESSAGE");
    exc->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboException)) Model()->AddObj(std::move(exc));
  });
  CloseQuery();
  if (untranslated) QORConnection()->ReConnect(dbCharSet);
}

// ---- roles and grants -------------------------------------------------------------------------

namespace {

// An RDB$USER_TYPE or RDB$OBJECT_TYPE code as the model's object kind.
TDbObject DbObjectFromIbType(std::int32_t aType) {
  using O = TDbObject;
  switch (aType) {
    case 0: return O::dboTable;
    case 1: return O::dboView;
    case 2: return O::dboTrigger;
    case 3: return O::dboComputed;
    case 4: return O::dboValidation;
    case 5: return O::dboProcedure;
    case 6: return O::dboExprIndex;
    case 7: return O::dboException;
    case 8: return O::dboUser;
    case 9: return O::dboField;
    case 10: return O::dboIndex;
    case 11: return O::dboCount;
    case 12: return O::dboUserGroup;
    case 13: return O::dboRole;
    case 14: return O::dboGenerator;
    case 15: return O::dboFunction;
    case 18: return O::dboPackage;
    default: return O::dboUnknown;
  }
}

// The privilege of an RDB$PRIVILEGE letter; none for a role membership (M).
TGrantPrivilegeSet PrivilegeFromChar(char aChar) {
  switch (aChar) {
    case 'S': return {TGrantPrivilege::gntSelect};
    case 'I': return {TGrantPrivilege::gntInsert};
    case 'U': return {TGrantPrivilege::gntUpdate};
    case 'D': return {TGrantPrivilege::gntDelete};
    case 'R': return {TGrantPrivilege::gntReferences};
    case 'X': return {TGrantPrivilege::gntExecute};
    case 'G': return {TGrantPrivilege::gntUsageOn};
    default: return {};
  }
}

TCmpObjType GrantClassOf(std::int32_t aUserType) {
  if (aUserType == 8) return TCmpObjType::coUserGrant;
  if (aUserType == 13) return TCmpObjType::coRoleGrant;
  return TCmpObjType::coObjGrant;
}

}  // namespace

std::vector<std::string> TIBDBExtract::RolesSQL() const {
  std::vector<std::string> sql = {"Select R.* from RDB$Roles R"};
  if (fFeatures.fRdbRolSysFlag) sql.push_back("where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)");
  // RDB$ADMIN, the server's own role, is no object of the user's.
  sql.push_back(std::string(fFeatures.fRdbRolSysFlag ? "and" : "where") + " R.Rdb$Role_Name <> 'RDB$ADMIN'");
  if (IgnoreIBEObjects()) sql.push_back("and R.Rdb$Role_Name not like 'RUZ$%'");
  sql.push_back("Order By R.Rdb$Role_Name");
  return sql;
}

void TIBDBExtract::ReadRoles() {
  if (!fFeatures.fRdbRoles) return;
  DoLogNextLine("Extracting roles...");
  TQORQuery& q = Query();
  SetQueryLines(RolesSQL());
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto rol = std::make_unique<TRolData>(Model());
    const std::string name = RowName(q, "RDB$ROLE_NAME");
    rol->SetObjName(name);
    rol->OwnName = RowName(q, "RDB$OWNER_NAME");
    if (fFeatures.fRdbRolDescription) rol->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    if (ShowFullLog()) DoLogNextLine("--- " + name);
    Model()->AddObj(std::move(rol));
  });
  CloseQuery();
}

std::vector<std::string> TIBDBExtract::GrantQueries() const {
  const std::string select =
      " SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE, PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, "
      "PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT FROM RDB$USER_PRIVILEGES PRV";
  std::vector<std::string> sql = {
      select + " WHERE   PRV.RDB$OBJECT_TYPE = 13   AND PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE = 'M'   AND "
               "PRV.RDB$RELATION_NAME <> 'RDB$ADMIN' ",
      select + " JOIN RDB$RELATIONS REL ON PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME WHERE  PRV.RDB$PRIVILEGE <> "
               "'M'   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER  AND REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$'   AND "
               "(REL.RDB$SYSTEM_FLAG IS NULL OR REL.RDB$SYSTEM_FLAG = 0) ",
      select + " JOIN RDB$PROCEDURES PRC ON PRC.RDB$PROCEDURE_NAME = PRV.RDB$RELATION_NAME WHERE  "
               "PRV.RDB$OBJECT_TYPE = 5  AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND PRC.RDB$OWNER_NAME <> PRV.RDB$USER "};
  if (fFeatures.fRdbFuncOwnerName)
    sql.push_back(select +
                  "  JOIN RDB$FUNCTIONS FNC ON FNC.RDB$FUNCTION_NAME = PRV.RDB$RELATION_NAME WHERE  "
                  "PRV.RDB$OBJECT_TYPE = 15   AND PRV.RDB$PRIVILEGE IN ('X', 'G')   AND FNC.RDB$OWNER_NAME <> "
                  "PRV.RDB$USER ");
  if (fFeatures.fRdbPackages)
    sql.push_back(select +
                  " JOIN RDB$PACKAGES PKG ON PKG.RDB$PACKAGE_NAME=PRV.RDB$RELATION_NAME WHERE  PRV.RDB$OBJECT_TYPE = "
                  "18   AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND PKG.RDB$OWNER_NAME <> PRV.RDB$USER ");
  sql.push_back(select +
                " JOIN RDB$TRIGGERS TRG ON TRG.RDB$TRIGGER_NAME = PRV.RDB$USER JOIN RDB$RELATIONS REL ON "
                "REL.RDB$RELATION_NAME = TRG.RDB$RELATION_NAME WHERE  PRV.RDB$USER_TYPE = 2   AND PRV.RDB$PRIVILEGE IN "
                "('X', 'G')   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER ");
  sql.push_back(select +
                " JOIN RDB$RELATIONS REL ON REL.RDB$RELATION_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 1  AND "
                "PRV.RDB$PRIVILEGE IN ('G')   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER ");
  sql.push_back(select +
                " JOIN RDB$ROLES ROL ON ROL.RDB$ROLE_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 13  AND "
                "PRV.RDB$PRIVILEGE IN ('G')   AND ROL.RDB$OWNER_NAME <> PRV.RDB$USER ");
  sql.push_back(select +
                " WHERE  PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE IN ('G') AND PRV.RDB$USER NOT IN "
                "('SYSDBA','PUBLIC')  ");
  return sql;
}

void TIBDBExtract::ReadGrants() {
  DoLogNextLine("Extracting grants...");
  for (const std::string& sql : GrantQueries()) {
    ReadGrantQuery(sql);
    if (Terminated()) return;
  }
  CloseQuery();
  Model()->SortGrants();
}

void TIBDBExtract::FlushGrant(std::unique_ptr<TGntData> aGrant) {
  if (aGrant && !aGrant->User.empty()) Model()->AddGrant(std::move(aGrant));
}

void TIBDBExtract::ReadGrantQuery(const std::string& aSQL) {
  std::unique_ptr<TGntData> current;
  TQORQuery& q = Query();
  std::vector<std::string> sql = {aSQL};
  AddToolObjectFilter(sql, " and PRV.RDB$RELATION_NAME not like 'RUZ$%' ");
  sql.push_back(" ORDER BY  9, 1, 6, 4");
  SetQueryLines(sql);
  q.Open();
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    const std::string user = RowName(q, "RDB$USER");
    const std::string object = RowName(q, "RDB$RELATION_NAME");
    const std::string privilegeText = RowName(q, "RDB$PRIVILEGE");
    const TGrantPrivilegeSet privileges = privilegeText.empty() ? TGrantPrivilegeSet{} : PrivilegeFromChar(privilegeText[0]);
    const std::int32_t userType = RowInt(q, "RDB$USER_TYPE");
    const std::int32_t objectType = RowInt(q, "RDB$OBJECT_TYPE");
    const std::string column = RowName(q, "RDB$FIELD_NAME");
    // The model keeps one mark for WITH GRANT OPTION and WITH ADMIN OPTION;
    // the catalog stores 2 for the admin option of a role membership.
    const std::int32_t option = RowInt(q, "RDB$GRANT_OPTION") != 0 ? 1 : 0;

    const bool same = current && current->User == user && current->GntObjName == object && current->Option == option;
    if (same && column.empty() && current->Flds.empty()) {
      current->Privilege = current->Privilege + privileges;
    } else if (same && !column.empty() && current->Privilege == privileges) {
      if (std::find(current->Flds.begin(), current->Flds.end(), column) == current->Flds.end())
        current->Flds.push_back(column);
    } else {
      FlushGrant(std::move(current));
      current = std::make_unique<TGntData>(Model());
      current->User = user;
      current->GntObjName = object;
      current->GntUserType = DbObjectFromIbType(userType);
      current->GntObjType = DbObjectFromIbType(objectType);
      current->Option = option;
      current->CmpGrantType = GrantClassOf(userType);
      if (!column.empty()) current->Flds.push_back(column);
      current->Privilege = privileges;
    }
  });
  FlushGrant(std::move(current));
  CloseQuery();
}

// ---- the body pass ----------------------------------------------------------------------------

void TIBDBExtract::ParseBodies() {
  DoLogNextLine("Parsing bodies...");
  TCustomObjs* model = Model();
  // The Firebird parser takes its server version, dialect and character
  // set from the model it is bound to.
  TIbExParser parser(this);
  parser.SetObjs(model);
  parser.OnErrorMessage = fOnErrorMessage;
  parser.OnLogNextLine = fOnLogNextLine;
  parser.UpdateProgress = false;

  for (TCustomObjs::TObjList* list :
       TCustomObjs::TObjLists{&model->Dmn, &model->Prc, &model->Trg, &model->Viw, &model->Idx})
    for (const auto& entry : *list) parser.ParseObjBody(entry.Obj.get());
  for (const auto& entry : model->Tbl)
    if (auto* tbl = entry.Obj.get())
      for (const auto& fld : tbl->Flds)
        if (!fld.Obj->Body().empty()) parser.ParseObjBody(fld.Obj.get());
  for (const auto& entry : model->Ctr)
    if (auto* ctr = entry.Obj.get())
      if (ctr->ctType() == TConstraintType::ctCheck && !ctr->Body().empty()) parser.ParseObjBody(ctr);

  DoLogNextLine("Linking dependencies...");
  parser.Link_Depend();
  MsgManager()->CopyFrom(parser.MsgManager());
}

}  // namespace qor
