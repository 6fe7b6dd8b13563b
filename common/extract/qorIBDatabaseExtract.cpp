// The InterBase/Firebird live-database extractor: the run, the catalog
// probe, the type decoding, the readers of collations, functions and
// domains, and the body pass. Tables, views and generators are read in
// _Tables.cpp, indices, keys, roles and grants in _Keys.cpp, procedures,
// packages, triggers and exceptions in _Routines.cpp.
#include "extract/qorIBDatabaseExtract.h"

#include <algorithm>

#include "extract/qorIBDatabaseExtract_Rows.h"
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
      fKey = IBRowName(fQuery, fKeyField);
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
  // The database's default set is read from its catalog (ProbeCatalog): the
  // connection's is only the one its text crosses in.
  options.SetDBCharSet("");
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
      options.SetDBCharSet(Trim(q.Fields()[1].AsString()));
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
    IBForEachRow(q, [this] { return StopRequested(); }, [&] {
      auto clt = std::make_unique<TCltData>(Model());
      clt->SetObjName(IBRowName(q, "RDB$COLLATION_NAME"));
      clt->SetDescription(Trim(IBRowText(q, "RDB$DESCRIPTION")));
      // Servers before Firebird 2.1 have no base collation and no specific
      // attributes; their collations are read all the same.
      clt->BaseCollation = Trim(IBRowTextIfAny(q, "RDB$BASE_COLLATION_NAME"));
      clt->Charset = IBRowName(q, "RDB$CHARACTER_SET_NAME");
      const std::int32_t attributes = IBRowInt(q, "RDB$COLLATION_ATTRIBUTES");
      clt->PadSpace = (attributes & 1) != 0;
      clt->CaseSensitive = (attributes & 2) == 0;
      clt->AccentSensitive = (attributes & 4) == 0;
      // The ICU version the server adds to a Unicode collation is left out,
      // as the script reader leaves it out of an isql -x extract.
      const std::string specific = TCltData::OwnAttributes(IBRowTextIfAny(q, "RDB$SPECIFIC_ATTRIBUTES"));
      if (specific != TCltData::OwnAttributes(IBRowText(q, "BASE_ATTR"))) clt->Attributes = specific;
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
  if (fFeatures.fRdbFuncArgName) aFld.SetObjName(IBRowName(a, "RDB$ARGUMENT_NAME"));
  if (fFeatures.fRdbFuncArgDesc) aFld.SetDescription(Trim(IBRowText(a, "RDB$DESCRIPTION")));
  const std::int32_t type = IBRowInt(a, "RDB$FIELD_TYPE");
  const std::int32_t subType = IBRowInt(a, "RDB$FIELD_SUB_TYPE");
  aFld.FldType = static_cast<std::int16_t>(type);
  aFld.FieldType = aFld.FldTypeFromIbType(type, subType);
  aFld.FieldLength = aFld.CharLength = IBRowInt(a, "RDB$FIELD_LENGTH");
  if (aFld.FieldType == TDBFieldType::iftVarchar || aFld.FieldType == TDBFieldType::iftChar ||
      aFld.FieldType == TDBFieldType::iftCstring)
    aFld.CharLength = aFld.FieldLength / std::max(1, IBRowInt(a, "RDB$BYTES_PER_CHARACTER"));
  const std::optional<std::int32_t> precision =
      fFeatures.fRdbUdfPrecision ? IBRowOptInt(a, "RDB$FIELD_PRECISION") : std::nullopt;
  SetNumericType(type, subType, precision, IBRowOptInt(a, "RDB$FIELD_SCALE"), aFld, fFeatures.fRdbUdfPrecision);
  aFld.BlobSubType = subType;
  aFld.GetCharsetCollation(IBRowInt(a, "RDB$CHARACTER_SET_ID"), IBRowName(a, "RDB$CHARACTER_SET_NAME"), 0, "");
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
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    if (!Trim(IBRowText(q, "RDB$ENTRYPOINT")).empty() || !Trim(IBRowText(q, "RDB$MODULE_NAME")).empty() ||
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
  const std::string name = IBRowName(q, "RDB$FUNCTION_NAME");
  udf->SetObjName(name);
  udf->EntryPoint = IBRowName(q, "RDB$ENTRYPOINT");
  udf->ModuleName = IBRowName(q, "RDB$MODULE_NAME");
  udf->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
  const std::int32_t returnArgument = IBRowInt(q, "RDB$RETURN_ARGUMENT");

  TQORQuery& arg = aArgs.Row();
  for (; aArgs.Of(name); aArgs.Next()) {
    const std::int32_t position = IBRowInt(arg, "RDB$ARGUMENT_POSITION");
    const std::int32_t mechanism = IBRowInt(arg, "RDB$MECHANISM");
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
  const std::string name = IBRowName(q, "RDB$FUNCTION_NAME");
  prc->SetObjName(name);
  prc->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
  prc->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$FUNCTION_SOURCE"))));
  prc->SourceBody = prc->Body();
  const std::int32_t returnArgument = IBRowInt(q, "RDB$RETURN_ARGUMENT");

  TQORQuery& arg = aArgs.Row();
  for (; aArgs.Of(name); aArgs.Next()) {
    auto param = std::make_unique<TFldData>(Model(), prc.get());
    param->OwnObj = prc.get();
    param->OwnName = name;
    param->SetObjType(TDbObject::dboParam);
    ReadFunctionArgument(arg, *param);
    std::string paramName = param->ObjName();
    const bool isReturn = IBRowInt(arg, "RDB$ARGUMENT_POSITION") == returnArgument;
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
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto dmn = std::make_unique<TDmnData>(Model());
    dmn->SetObjCreated(true);
    const std::string name = IBRowName(q, "RDB$FIELD_NAME");
    dmn->SetObjName(name);
    TFldData& f = *dmn->fData;
    f.SetSysName(name);
    const std::int32_t type = IBRowInt(q, "RDB$FIELD_TYPE");
    const std::int32_t subType = IBRowInt(q, "RDB$FIELD_SUB_TYPE");
    f.FldType = static_cast<std::int16_t>(type);
    f.FieldType = f.FldTypeFromIbType(type, subType);
    f.SetDefValue(NormalizeDefaultSource(IBRowText(q, "RDB$DEFAULT_SOURCE")));
    f.FieldLength = IBRowInt(q, "RDB$FIELD_LENGTH");
    f.CharLength = IBRowInt(q, "RDB$CHARACTER_LENGTH");
    f.SetBody(Trim(IBRowText(q, "RDB$COMPUTED_SOURCE")));
    f.Nullable = IBRowInt(q, "RDB$NULL_FLAG") == 0;
    const std::optional<std::int32_t> precision =
        fFeatures.fRdbFldPrecision ? IBRowOptInt(q, "RDB$FIELD_PRECISION") : std::nullopt;
    SetNumericType(type, subType, precision, IBRowOptInt(q, "RDB$FIELD_SCALE"), f, fFeatures.fRdbFldPrecision);
    f.BlobSubType = subType;
    f.SetBlobSubTypeIdent(subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "");
    f.BlobSegSize = IBRowInt(q, "RDB$SEGMENT_LENGTH");
    f.GetCharsetCollation(IBRowInt(q, "RDB$CHARACTER_SET_ID"), IBRowName(q, "RDB$CHARACTER_SET_NAME"),
                          IBRowInt(q, "RDB$COLLATION_ID"), IBRowName(q, "RDB$COLLATION_NAME"));
    std::string check = Trim(IBRowText(q, "RDB$VALIDATION_SOURCE"));
    if (StartsText("CONSTRAINT", check)) check = Trim(check.substr(10));
    if (StartsText("CHECK", check)) check.erase(0, 5);
    f.SetCheckDef(Trim(check));
    dmn->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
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
