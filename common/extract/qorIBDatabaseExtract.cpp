// The InterBase/Firebird live-database extractor: the run, the catalog
// probe, the type decoding and the readers of collations, functions and
// domains.
#include "qorIBDatabaseExtract.h"

#include <algorithm>

#include "qorCompObj.h"
#include "qorComp_Ctr.h"
#include "qorComp_Def.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fnc.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorIBExParser.h"
#include "qorMsg.h"
#include "qorUtils.h"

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
// (INT64) and the DOUBLE PRECISION that dialect-1 NUMERIC(15..18) used.
std::int32_t ScaledIntegerWidth(std::int32_t aFieldType) {
  switch (aFieldType) {
    case 7: return 4;
    case 8: return 9;
    case 16: return 18;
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
  ProbeCatalog();
  if (StopRequested()) return;

  // Columns look their domains up in the model, views link to the tables
  // read before them, constraints to their tables: the order matters.
  // The readers of tables and later kinds come with their own units.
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
      {"Tables", std::nullopt, [this] { RefuseKindsNotYetRead(); }},
      {"Views", C::coView, {}},
      {"Generators", C::coGenerator, {}},
      {"Procedures", C::coProcedure, {}},
      {"Triggers", C::coTrigger, {}},
      {"Indexes", C::coIndex, {}},
      {"Exceptions", C::coException, {}},
      {"Unique's", C::coUnique, {}},
      {"Primary keys", C::coPrimaryKey, {}},
      {"Foreign keys", C::coForeignKey, {}},
      {"Checks", C::coCheck, {}},
      {"Roles", C::coRole, {}},
      {"Grants", C::coGrant, {}},
  };
  for (const TStep& step : steps)
    if (!RunStep(step.Caption, step.Gate, step.Readers)) return;

  DoProgressUpdateEx(false, "Parsing bodies", fProgressValue, fProgressMaxValue);
  ParseBodies();
  ++fProgressValue;
  DoProgressUpdate(fProgressValue, fProgressMaxValue);
  DoProgressUpdateEx(false, "Finished", fProgressValue, fProgressMaxValue);
}

// The readers of tables and the kinds after them are not written yet. A
// database holding such objects would reach the comparison without them, and
// the update script would drop them from the target: refuse it instead.
void TIBDBExtract::RefuseKindsNotYetRead() {
  struct TKind {
    TCmpObjType Gate;
    const char* Name;
    std::string Count;
  };
  const bool packaged = fFeatures.fRdbProcPackageName;
  std::vector<TKind> kinds = {
      {TCmpObjType::coTable, "tables or views",
       "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"},
      {TCmpObjType::coGenerator, "generators",
       "select count(*) from rdb$generators where coalesce(rdb$system_flag, 0) = 0"},
      {TCmpObjType::coProcedure, "procedures",
       std::string("select count(*) from rdb$procedures where rdb$procedure_name not starting with 'RDB$'") +
           (packaged ? " and rdb$package_name is null" : "")},
      {TCmpObjType::coException, "exceptions",
       "select count(*) from rdb$exceptions where rdb$exception_name not starting with 'RDB$'"},
  };
  if (fFeatures.fRdbPackages)
    kinds.push_back({TCmpObjType::coProcedure, "packages",
                     "select count(*) from rdb$packages where coalesce(rdb$system_flag, 0) = 0"});
  if (fFeatures.fRdbRoles)
    kinds.push_back({TCmpObjType::coRole, "roles",
                     fFeatures.fRdbRolSysFlag
                         ? "select count(*) from rdb$roles where coalesce(rdb$system_flag, 0) = 0"
                         : "select count(*) from rdb$roles where rdb$role_name not starting with 'RDB$'"});
  std::string held;
  TQORQuery& q = Query();
  for (const TKind& kind : kinds) {
    if (!GetExtractObjects().Contains(kind.Gate)) continue;
    SetQueryLines({kind.Count});
    q.Open();
    const bool any = !q.Eof() && q.Fields()[0].AsInteger() > 0;
    q.Close();
    if (any) held += std::string(held.empty() ? "" : ", ") + kind.Name;
  }
  if (!held.empty())
    throw EDatabaseError("The database holds " + held +
                         ", which are not yet read from a live InterBase/Firebird database. Compare a script of "
                         "it (isql -x) instead.");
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
  const bool scaledInteger = aFieldType == 7 || aFieldType == 8 || aFieldType == 27 || (ods10 && aFieldType == 16);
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
      const std::string specific = Trim(RowTextIfAny(q, "RDB$SPECIFIC_ATTRIBUTES"));
      if (specific != Trim(RowText(q, "BASE_ATTR"))) clt->Attributes = specific;
      LogObject(clt->ObjName());
      AddObj(std::move(clt));
    });
  } catch (const std::exception& e) {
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
  std::string sql = " SELECT";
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
  sql += " from Rdb$Function_Arguments A";
  if (named) {
    sql += " LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=A.RDB$FIELD_SOURCE";
    sql += " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=";
    sql += " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID END";
  } else {
    sql += " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID";
  }
  // The name is bound, never pasted: a name may hold any character.
  sql += " where A.Rdb$Function_Name=:FUNCTION_NAME";
  // A packaged function may share its name with a standalone one; its
  // arguments must not join the standalone function's.
  if (fFeatures.fRdbProcPackageName) sql += " and A.RDB$PACKAGE_NAME IS NULL";
  sql += " Order by A.Rdb$Argument_Position";
  return sql;
}

void TIBDBExtract::OpenFunctionArguments(TQORQuery& aArgs, const std::string& aName) {
  aArgs.Close();
  aArgs.ParamByName("FUNCTION_NAME").SetAsString(aName);
  aArgs.Open();
}

void TIBDBExtract::ReadFunctionArgument(TQORQuery& aQuery, TFldData& aFld) const {
  TQORQuery& a = aQuery;
  if (fFeatures.fRdbFuncArgName) aFld.SetObjName(RowName(a, "RDB$ARGUMENT_NAME"));
  if (fFeatures.fRdbFuncArgDesc) aFld.SetDescription(Trim(RowText(a, "RDB$DESCRIPTION")));
  const std::int32_t type = RowInt(a, "RDB$FIELD_TYPE");
  const std::int32_t subType = RowInt(a, "RDB$FIELD_SUB_TYPE");
  aFld.FldType = type;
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
  // One argument query for the reader: the server prepares it once, not
  // once per function.
  std::unique_ptr<TQORQuery> args = NewQuery();
  args->SetSQL(FunctionArgumentsSQL());
  ForEachRow(q, [this] { return StopRequested(); }, [&] {
    if (!Trim(RowText(q, "RDB$ENTRYPOINT")).empty() || !Trim(RowText(q, "RDB$MODULE_NAME")).empty() ||
        !fFeatures.fRdbFunctionSource)
      ReadUdf(*args);
    else
      ReadPSQLFunction(*args);
  });
  args->Close();
  CloseQuery();
}

void TIBDBExtract::ReadUdf(TQORQuery& aArgs) {
  TQORQuery& q = Query();
  auto udf = std::make_unique<TUdfData>(Model());
  const std::string name = RowName(q, "RDB$FUNCTION_NAME");
  udf->SetObjName(name);
  udf->EntryPoint = RowName(q, "RDB$ENTRYPOINT");
  udf->ModuleName = RowName(q, "RDB$MODULE_NAME");
  udf->SetDescription(RowText(q, "RDB$DESCRIPTION"));
  const std::int32_t returnArgument = RowInt(q, "RDB$RETURN_ARGUMENT");

  OpenFunctionArguments(aArgs, name);
  for (; !aArgs.Eof(); aArgs.Next()) {
    const std::int32_t position = RowInt(aArgs, "RDB$ARGUMENT_POSITION");
    const std::int32_t mechanism = RowInt(aArgs, "RDB$MECHANISM");
    if (position == returnArgument) {
      TFldData& rtn = *udf->RtnFld;
      rtn.OwnObj = udf.get();
      rtn.OwnName = name;
      ReadFunctionArgument(aArgs, rtn);
      if (mechanism == -1) udf->FreeIt = true;
      if (mechanism == 0) rtn.FncByValue = true;
      if (mechanism == 2) rtn.FncByDescriptor = true;
      if (returnArgument != 0) rtn.FncParameter = returnArgument;
    }
    // A return value that is one of the parameters (RETURNS PARAMETER n)
    // is also a parameter.
    if (position != 0) {
      auto param = std::make_unique<TFldData>(Model(), udf.get());
      param->OwnObj = udf.get();
      param->OwnName = name;
      ReadFunctionArgument(aArgs, *param);
      param->FncByDescriptor = mechanism == 2;
      udf->PrmList.Add("", std::move(param));
    }
  }
  aArgs.Close();
  LogObject(name);
  AddObj(std::move(udf));
}

void TIBDBExtract::ReadPSQLFunction(TQORQuery& aArgs) {
  TQORQuery& q = Query();
  auto prc = std::make_unique<TPrcData>(Model());
  prc->Func = true;
  const std::string name = RowName(q, "RDB$FUNCTION_NAME");
  prc->SetObjName(name);
  prc->SetDescription(RowText(q, "RDB$DESCRIPTION"));
  prc->SetBody(Trim(NormalizeLineBreaks(RowText(q, "RDB$FUNCTION_SOURCE"))));
  prc->SourceBody = prc->Body();
  const std::int32_t returnArgument = RowInt(q, "RDB$RETURN_ARGUMENT");

  OpenFunctionArguments(aArgs, name);
  for (; !aArgs.Eof(); aArgs.Next()) {
    auto param = std::make_unique<TFldData>(Model(), prc.get());
    param->OwnObj = prc.get();
    param->OwnName = name;
    param->SetObjType(TDbObject::dboParam);
    ReadFunctionArgument(aArgs, *param);
    std::string paramName = param->ObjName();
    const bool isReturn = RowInt(aArgs, "RDB$ARGUMENT_POSITION") == returnArgument;
    (isReturn ? prc->Returns : prc->Params).Add(std::move(paramName), std::move(param));
  }
  aArgs.Close();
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
    f.SysName = name;
    const std::int32_t type = RowInt(q, "RDB$FIELD_TYPE");
    const std::int32_t subType = RowInt(q, "RDB$FIELD_SUB_TYPE");
    f.FldType = type;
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
    f.BlobSubTypeIdent = subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "";
    f.BlobSegSize = RowInt(q, "RDB$SEGMENT_LENGTH");
    f.GetCharsetCollation(RowInt(q, "RDB$CHARACTER_SET_ID"), RowName(q, "RDB$CHARACTER_SET_NAME"),
                          RowInt(q, "RDB$COLLATION_ID"), RowName(q, "RDB$COLLATION_NAME"));
    std::string check = Trim(RowText(q, "RDB$VALIDATION_SOURCE"));
    if (StartsText("CONSTRAINT", check)) check = Trim(check.substr(10));
    if (StartsText("CHECK", check)) check.erase(0, 5);
    f.CheckDef = Trim(check);
    dmn->SetDescription(RowText(q, "RDB$DESCRIPTION"));
    LogObject(name);
    AddObj(std::move(dmn));
  });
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

  for (TCustomObjs::TObjList* list : {&model->Dmn, &model->Prc, &model->Trg, &model->Viw, &model->Idx})
    for (const auto& entry : *list) parser.ParseObjBody(entry.Obj.get());
  for (const auto& entry : model->Tbl)
    if (auto* tbl = dynamic_cast<TTblData*>(entry.Obj.get()))
      for (const auto& fld : tbl->Flds)
        if (!fld.Obj->Body().empty()) parser.ParseObjBody(fld.Obj.get());
  for (const auto& entry : model->Ctr)
    if (auto* ctr = dynamic_cast<TCtrData*>(entry.Obj.get()))
      if (ctr->ctType() == TConstraintType::ctCheck && !ctr->Body().empty()) parser.ParseObjBody(ctr);

  DoLogNextLine("Linking dependencies...");
  parser.Link_Depend();
  MsgManager()->CopyFrom(parser.MsgManager());
}

}  // namespace qor
