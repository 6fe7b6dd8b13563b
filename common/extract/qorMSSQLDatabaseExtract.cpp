// The MS SQL Server live extractor: the run's steps, the database's facts,
// the routines the readers share, schemas, types, bound defaults and rules,
// the dependency rows and the body pass. Tables and code objects are read in
// qorMSSQLDatabaseExtract_Tables.cpp, keys, roles and grants in _Keys.cpp.
#include "extract/qorMSSQLDatabaseExtract.h"

#include "extract/qorMSSQLDatabaseExtract_Rows.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "model/base/qorUtils.h"

namespace qor {

std::string MSSQLRowText(TQORQuery& aQuery, std::string_view aName) {
  const TField& f = aQuery.FieldByName(aName);
  return f.IsNull() ? std::string() : f.AsString();
}

std::int32_t MSSQLRowInt(TQORQuery& aQuery, std::string_view aName) {
  const TField& f = aQuery.FieldByName(aName);
  return f.IsNull() ? 0 : f.AsInteger();
}

bool MSSQLRowFlag(TQORQuery& aQuery, std::string_view aName) {
  const TField& f = aQuery.FieldByName(aName);
  return !f.IsNull() && f.AsBoolean();
}

std::string MSSQLLiteral(const std::string& aText) { return "'" + ReplaceAll(aText, "'", "''") + "'"; }

std::string MSSQLDefinitionText(const std::string& aText) {
  return Trim(ReplaceAll(ReplaceAll(ReplaceAll(aText, "\r\n", "\n"), "\r", "\n"), "\n", "\r\n"));
}

TMSSQLDBExtract::TMSSQLDBExtract() { fDatabaseType = TDatabaseType::dbMSSQL; }

TMSSQLDBExtract::~TMSSQLDBExtract() = default;

// ---- the run ----------------------------------------------------------------------------

void TMSSQLDBExtract::ExtractAll() {
  for (auto& ids : fIds) ids.clear();
  using C = TCmpObjType;
  const auto caption = [this](const char* aText) {
    DoProgressUpdateEx(false, aText, fProgressValue, fProgressMaxValue);
  };
  const auto progress = [this](int aValue) {
    fProgressValue = aValue;
    DoProgressUpdate(aValue, fProgressMaxValue);
  };
  const bool domains = GetExtractObjects().Contains(C::coDomain);

  ExtractDatabaseProperties();
  caption("Schemas");
  ExtractSchemas();
  caption("Types");
  if (domains) {
    ExtractRules();
    ExtractDefaults();
    ExtractUserTypes();
  }
  progress(1);
  if (StopRequested()) return;
  progress(2);
  if (StopRequested()) return;

  struct TStep {
    const char* Caption;
    C Bit;
    void (TMSSQLDBExtract::*Reader)();
    void (TMSSQLDBExtract::*Second)();
  };
  static constexpr TStep kSteps[] = {
      {"Tables", C::coTable, &TMSSQLDBExtract::ExtractTables, nullptr},
      {"Views", C::coView, &TMSSQLDBExtract::ExtractViews, nullptr},
      {"Procedures", C::coProcedure, &TMSSQLDBExtract::ExtractProcedures, nullptr},
      {"Triggers", C::coTrigger, &TMSSQLDBExtract::ExtractTriggers, nullptr},
      {"Indexes", C::coIndex, &TMSSQLDBExtract::ExtractIndexes, nullptr},
      {"Primary keys", C::coPrimaryKey, &TMSSQLDBExtract::ExtractPrimaryKeys, nullptr},
      {"Unique's", C::coUnique, &TMSSQLDBExtract::ExtractUniques, nullptr},
      {"Foreign keys", C::coForeignKey, &TMSSQLDBExtract::ExtractForeignKeys, nullptr},
      {"Checks", C::coCheck, &TMSSQLDBExtract::ExtractChecks, &TMSSQLDBExtract::ExtractDefaultConstraints},
      {"Roles", C::coRole, &TMSSQLDBExtract::ExtractRoles, nullptr},
      {"Grants", C::coGrant, &TMSSQLDBExtract::ExtractGrants, nullptr},
  };
  int n = 3;
  for (const TStep& step : kSteps) {
    caption(step.Caption);
    if (GetExtractObjects().Contains(step.Bit)) {
      (this->*step.Reader)();
      if (step.Second) (this->*step.Second)();
    }
    progress(n++);
    if (StopRequested()) return;
  }

  caption("Dependencies");
  ExtractDependencies();
  ExtractBodies();
  fProgressValue = fProgressMaxValue;
  DoProgressUpdateEx(false, "Finished", fProgressMaxValue, fProgressMaxValue);
  DoProgressUpdate(fProgressMaxValue, fProgressMaxValue);
}

// ---- the database's facts -----------------------------------------------------------------

void TMSSQLDBExtract::ExtractDatabaseProperties() {
  TCustomObjs* model = Model();
  const TConnectionOptions& from = QORConnection()->ConnectionOptions();
  TConnectionOptions& to = model->ConnectionOptions();
  to.DatabaseName = from.DatabaseName;
  to.HostName = from.HostName;
  to.Port = from.Port;
  to.UserName = from.UserName;
  to.Password = from.Password;
  TMSSQLServerOptions& options = model->MSSQLServerOptions();
  TMSSQLDatabaseOptions& facts = options.MSSQLDatabaseOptions();
  const std::string dbLit = MSSQLLiteral(from.DatabaseName);
  TQORQuery& q = Query();

  SetQueryLines({"select DEFAULT_CHARACTER_SET_NAME", "from INFORMATION_SCHEMA.SCHEMATA",
                 "where CATALOG_NAME = " + dbLit});
  q.Open();
  options.DBCharSet = q.Eof() ? std::string() : AnsiUpperCase(MSSQLRowText(q, "DEFAULT_CHARACTER_SET_NAME"));
  CloseQuery();

  // One statement of six items, each a line of the query.
  const auto item = [&dbLit](const char* aProperty, const char* aClosing) {
    return "Cast(DATABASEPROPERTYEX(" + dbLit + ", " + MSSQLLiteral(aProperty) + aClosing;
  };
  SetQueryLines({"SELECT", item("Collation", ") as nvarchar(128)) Collation,"),
                 item("IsAnsiNullDefault", ") as Integer) AnsiNullDefault,"),
                 item("IsAnsiNullsEnabled", ") as Integer) AnsiNullsEnabled,"),
                 item("IsQuotedIdentifiersEnabled", ") as Integer) QuotedIdentifiersEnabled,"),
                 item("IsRecursiveTriggersEnabled", ") as Integer) RecursiveTriggersEnabled,"),
                 item("Version", ") as Integer) Version")});
  q.Open();
  const bool row = !q.Eof();
  options.Collation = row ? AnsiUpperCase(MSSQLRowText(q, "COLLATION")) : std::string();
  facts.Collation = options.Collation;
  facts.AnsiNullDefault = row && MSSQLRowInt(q, "ANSINULLDEFAULT") != 0;
  facts.AnsiNullsEnabled = row && MSSQLRowInt(q, "ANSINULLSENABLED") != 0;
  facts.QuotedIdentifiersEnabled = row && MSSQLRowInt(q, "QUOTEDIDENTIFIERSENABLED") != 0;
  facts.RecursiveTriggersEnabled = row && MSSQLRowInt(q, "RECURSIVETRIGGERSENABLED") != 0;
  facts.Version = row ? MSSQLRowInt(q, "VERSION") : 0;
  CloseQuery();

  SetQueryLines({"select cmptlevel from master.dbo.sysdatabases where name = :NAME"});
  q.ParamByName("NAME").SetAsString(model->ConnectionOptions().DatabaseName);
  q.Open();
  facts.CompatibilityLevel = q.Eof() || q.Fields()[0].IsNull() ? 0 : q.Fields()[0].AsInteger();
  CloseQuery();

  SetQueryLines({"master.dbo.xp_msver 'ProductName'"});
  q.Open();
  std::string info = q.Eof() ? std::string() : MSSQLRowText(q, "CHARACTER_VALUE");
  CloseQuery();
  SetQueryLines({"Select ServerProperty('Edition') Edition, ServerProperty('ProductLevel') ProductLevel, "
                 "ServerProperty('ProductVersion') ProductVersion"});
  q.Open();
  if (!q.Eof()) {
    info += " [" + MSSQLRowText(q, "EDITION") + "] v." + MSSQLRowText(q, "PRODUCTVERSION");
    const std::string level = MSSQLRowText(q, "PRODUCTLEVEL");
    if (!level.empty()) info += " (" + level + ")";
  }
  CloseQuery();
  LogLine(info + ", " + "CompatibilityLevel = " + std::to_string(facts.CompatibilityLevel));
}

// ---- shared routines ----------------------------------------------------------------------

TMSSQLServerVersionType TMSSQLDBExtract::SQLServerVersion() const {
  const TCustomObjs* model = Model();
  return model ? model->MSSQLServerOptions().SQLServerVersion : TMSSQLServerVersionType::st_MSSQL2000;
}

std::int32_t TMSSQLDBExtract::CompatibilityLevel() const {
  const TCustomObjs* model = Model();
  return model ? model->MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel : 0;
}

bool TMSSQLDBExtract::CaseSensitive() const {
  return Model()->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers;
}

std::string TMSSQLDBExtract::NameCase(const std::string& aName) const {
  return CaseSensitive() ? aName : UpperCase(aName);
}

bool TMSSQLDBExtract::IgnoreFileGroup() const {
  return Model()->MSSQLServerOptions().MSSQLCompareOptions().IgnoreFileGroup;
}

namespace {

// The query of one extended property of an object, or null for the first
// column when there is no such property.
std::unique_ptr<TQORQuery> MSSQLPropertyQuery(std::unique_ptr<TQORQuery> aQuery, const char* aProperty,
                                              const std::string (&aArgs)[6]) {
  std::string line = std::string("select value from ::fn_listextendedproperty(") + "'" + aProperty + "'";
  for (const std::string& a : aArgs) line += ", " + (a.empty() ? std::string("null") : MSSQLLiteral(a));
  line += ")";
  aQuery->SetParamCheck(false);
  aQuery->AddSQL(line);
  aQuery->Open();
  return aQuery;
}

}  // namespace

std::string TMSSQLDBExtract::GetDescription(const std::string& a0Type, const std::string& a0Name,
                                            const std::string& a1Type, const std::string& a1Name,
                                            const std::string& a2Type, const std::string& a2Name) {
  const std::string args[6] = {a0Type, a0Name, a1Type, a1Name, a2Type, a2Name};
  std::unique_ptr<TQORQuery> q = MSSQLPropertyQuery(NewQuery(), "MS_Description", args);
  std::string result = q->Eof() || q->Fields()[0].IsNull() ? std::string() : q->Fields()[0].AsString();
  q->Close();
  return result;
}

bool TMSSQLDBExtract::IsToolsObject(const std::string& a0Type, const std::string& a0Name, const std::string& a1Type,
                                    const std::string& a1Name, const std::string& a2Type, const std::string& a2Name) {
  const std::string args[6] = {a0Type, a0Name, a1Type, a1Name, a2Type, a2Name};
  std::unique_ptr<TQORQuery> q = MSSQLPropertyQuery(NewQuery(), "microsoft_database_tools_support", args);
  const bool result = !q->Eof() && !q->Fields()[0].IsNull() && q->Fields()[0].AsBoolean();
  q->Close();
  return result;
}

std::string TMSSQLDBExtract::NotToolsTableFilter(const std::string& aTableAlias, const std::string& aSchemaAlias) const {
  if (!Level90()) return {};
  return "AND (isnull((select value from [fn_listextendedproperty] ('microsoft_database_tools_support', 'SCHEMA', " +
         aSchemaAlias + ".name," + " 'TABLE', " + aTableAlias + ".name, null, null))" + ", 0) = 0)";
}

std::string TMSSQLDBExtract::ReadCommentText(std::int32_t aObjID, std::int32_t aColumnID) {
  std::unique_ptr<TQORQuery> q = NewQuery();
  q->AddSQL("Select c.id, c.colid, c.text");
  q->AddSQL("from syscomments c");
  q->AddSQL("where c.id = " + std::to_string(aObjID));
  if (aColumnID >= 0) q->AddSQL("and c.number = " + std::to_string(aColumnID));
  q->AddSQL("order by c.colid");
  q->Open();
  std::string text;
  for (; !q->Eof(); q->Next()) text += MSSQLRowText(*q, "TEXT");
  q->Close();
  return MSSQLDefinitionText(text);
}

void TMSSQLDBExtract::ReadIndexOptions(TQORQuery& aQuery, TIndexOptions& aOptions) const {
  if (Family2000()) return;
  aOptions.FillFactor = MSSQLRowInt(aQuery, "FILL_FACTOR");
  aOptions.PadIndex = MSSQLRowFlag(aQuery, "IS_PADDED");
  aOptions.IgnoreDupKey = MSSQLRowFlag(aQuery, "IGNORE_DUP_KEY");
  aOptions.AllowRowLocks = MSSQLRowFlag(aQuery, "ALLOW_ROW_LOCKS");
  aOptions.AllowPageLocks = MSSQLRowFlag(aQuery, "ALLOW_PAGE_LOCKS");
}

void TMSSQLDBExtract::SetFieldType(TFldData& aFld, const std::string& aTypeName, std::int32_t aLength,
                                   std::int32_t aPrecision, std::int32_t aScale, bool aNullable) const {
  using enum TDBFieldType;
  static const std::unordered_map<std::string, TDBFieldType> kTypes{
      {"bigint", iftBigInt},        {"binary", iftBinary},
      {"bit", iftBit},              {"char", iftChar},
      {"datetime", iftDateTime},    {"datetime2", iftDateTime2},
      {"datetimeoffset", iftDateTimeOffset}, {"decimal", iftDecimal},
      {"float", iftFloat},          {"image", iftImage},
      {"int", iftInteger},          {"money", iftMoney},
      {"nchar", iftNChar},          {"ntext", iftNText},
      {"numeric", iftNumeric},      {"date", iftDate},
      {"nvarchar", iftNVarChar},    {"real", iftReal},
      {"smalldatetime", iftSmallDateTime}, {"smallint", iftSmallInt},
      {"smallmoney", iftSmallMoney}, {"sql_variant", iftSqlVariant},
      {"sysname", iftSysName},      {"text", iftText},
      {"timestamp", iftTimeStamp},  {"tinyint", iftTinyInt},
      {"uniqueidentifier", iftUniqueIdent}, {"varbinary", iftVarBinary},
      {"varchar", iftVarchar},      {"xml", iftXml},
      {"time", iftTime},
  };
  if (auto it = kTypes.find(aTypeName); it != kTypes.end()) {
    aFld.FieldType = it->second;
  } else if (TObjs* objs = Model()->AsObjs(); objs && objs->GetDomain(aTypeName)) {
    aFld.FieldType = iftDomain;
    aFld.DomainName = aTypeName;
  }
  switch (aFld.FieldType) {
    case iftVarchar:
    case iftChar:
    case iftBinary:
    case iftVarBinary: aFld.CharLength = aLength; break;
    case iftNChar:
    case iftNVarChar: aFld.CharLength = aLength == -1 ? -1 : aLength / 2; break;
    case iftTime:
    case iftDateTime2:
    case iftDateTimeOffset: aFld.Precision = aScale; break;
    case iftFloat:
    case iftNumeric:
    case iftDecimal:
      aFld.Precision = aPrecision;
      aFld.Scale = aScale;
      break;
    default: break;
  }
  aFld.Nullable = aNullable;
}

TGrantPrivilege TMSSQLDBExtract::DecodePrivilege(std::int32_t aAction) {
  using enum TGrantPrivilege;
  switch (aAction) {
    case 26: return gntReferences;
    case 178: return gntCreateFunction;
    case 193: return gntSelect;
    case 195: return gntInsert;
    case 196: return gntDelete;
    case 197: return gntUpdate;
    case 198: return gntCreateTable;
    case 203: return gntCreateDatabase;
    case 207: return gntCreateView;
    case 222: return gntCreateProcedure;
    case 224: return gntExecute;
    case 228: return gntBackupDatabase;
    case 233: return gntCreateDefault;
    case 235: return gntBackupLog;
    case 236: return gntCreateRule;
    default: break;
  }
  DoErrorMessage("Unknown privige value on grant decode: " + std::to_string(aAction));
  return gntSelect;
}

TDbObj* TMSSQLDBExtract::AddWithID(std::unique_ptr<TDbObj> aObj, TIdKind aKind, std::int32_t aID) {
  TDbObj* filed = AddObj(std::move(aObj));
  if (filed && aID != 0) fIds[aKind].emplace(aID, filed);
  return filed;
}

TDbObj* TMSSQLDBExtract::FindObjByID(std::int32_t aID) const {
  if (aID == 0) return nullptr;
  for (const auto& ids : fIds)
    if (auto it = ids.find(aID); it != ids.end()) return it->second;
  return nullptr;
}

// ---- schemas, rules, bound defaults and types ---------------------------------------------

void TMSSQLDBExtract::ExtractSchemas() {
  if (Family2000() || !Level90()) return;
  TQORQuery& q = Query();
  SetQueryLines({"select s.name, s.schema_id, s.principal_id,",
                 "(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                 " null, null, null, null)) as description,", "p.name pname", "from sys.schemas s",
                 "left join sys.database_principals p on p.principal_id = s.principal_id"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto sch = std::make_unique<TSchData>(Model());
    sch->SetObjName(MSSQLRowText(q, "NAME"));
    sch->OwnName = MSSQLRowText(q, "PNAME");
    sch->SetDescription(MSSQLRowText(q, "DESCRIPTION"));
    const std::string lower = LowerCase(sch->ObjName());
    if (MSSQLRowInt(q, "PRINCIPAL_ID") >= 16384 || lower == "dbo" || lower == "guest" ||
        lower == "information_schema" || lower == "sys")
      sch->SetSysName(sch->ObjName());
    AddObj(std::move(sch));
  }
  CloseQuery();
}

namespace {

// The query of the bound defaults and rules (both families): aKindLines
// select the kind.
std::vector<std::string> MSSQLBoundObjectLines(std::vector<std::string> aKindLines) {
  std::vector<std::string> lines{"select o.id, o.name, u.name as sch_name,",
                                 "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                                 "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from dbo.sysobjects o",
                                 "left join dbo.sysusers u on u.uid = o.uid"};
  for (std::string& l : aKindLines) lines.push_back(std::move(l));
  lines.push_back("order by o.name");
  return lines;
}

}  // namespace

void TMSSQLDBExtract::ExtractRules() {
  LogLine("Extracting rules...");
  TQORQuery& q = Query();
  SetQueryLines(MSSQLBoundObjectLines({"where o.xtype = 'R'"}));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto rul = std::make_unique<TRulData>(Model());
    const std::int32_t id = MSSQLRowInt(q, "ID");
    rul->SetObjName(MSSQLRowText(q, "NAME"));
    rul->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    rul->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    rul->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    rul->SetText(ReadCommentText(id));
    AddWithID(std::move(rul), ikRule, id);
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractDefaults() {
  LogLine("Extracting defaults...");
  TQORQuery& q = Query();
  SetQueryLines(
      MSSQLBoundObjectLines({"where (o.xtype = 'D')", "and o.id not in (select c.constid from sysconstraints c)"}));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto def = std::make_unique<TDefData>(Model());
    const std::int32_t id = MSSQLRowInt(q, "ID");
    def->SetObjName(MSSQLRowText(q, "NAME"));
    def->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    def->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    def->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    def->SetText(ReadCommentText(id));
    def->SetBody(def->Text());
    AddWithID(std::move(def), ikDefault, id);
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractUserTypes() {
  TQORQuery& q = Query();
  TCustomObjs* model = Model();
  if (Family2000()) {
    LogLine("Extracting user datatypes...");
    SetQueryLines({"select u.name, u.xtype, u.xusertype, t.xtype type_xtype, t.name type_name,",
                   "u.length, u.prec, u.scale, u.allownulls nullable, s.name as sch_name", "from dbo.systypes u",
                   "left join dbo.systypes t on t.xtype = u.xtype and t.xtype=t.xusertype",
                   "left join dbo.sysusers s on s.uid = u.uid", "where u.xtype <> u.xusertype and u.name <> 'sysname'",
                   "order by u.name"});
    q.Open();
    for (; !q.Eof(); q.Next()) {
      auto dmn = std::make_unique<TDmnData>(model);
      dmn->SetObjName(MSSQLRowText(q, "NAME"));
      dmn->SetSchema(MSSQLRowText(q, "SCH_NAME"));
      const std::string typeName = MSSQLRowText(q, "TYPE_NAME");
      TFldData& f = *dmn->fData;
      SetFieldType(f, typeName, MSSQLRowInt(q, "LENGTH"), MSSQLRowInt(q, "PREC"), MSSQLRowInt(q, "SCALE"),
                   MSSQLRowFlag(q, "NULLABLE"));
      dmn->SysDataType = UpperCase(typeName);
      if (f.CharLength != 0) dmn->SysDataType += "(" + std::to_string(static_cast<int>(f.CharLength)) + ")";
      if ((f.FieldType == TDBFieldType::iftNumeric || f.FieldType == TDBFieldType::iftDecimal) && f.Precision != 0)
        dmn->SysDataType += "(" + std::to_string(static_cast<int>(f.Precision)) + "," +
                            std::to_string(static_cast<int>(f.Scale)) + ")";
      AddObj(std::move(dmn));
      AppProcessMessages();
    }
    CloseQuery();
    return;
  }

  LogLine("Extracting types...");
  std::vector<std::string> lines{"select t.user_type_id, t.name, s.name as sch_name,",
                                 "cast(t.is_nullable as integer) is_nullable,",
                                 "st.name as sys_name, t.max_length, t.precision, t.scale,"};
  if (Level90()) {
    lines.push_back("(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,");
    lines.push_back(" 'TYPE', t.name, null, null)) as description,");
  }
  for (const char* l : {"t.collation_name", "from sys.types t", "left join sys.types st on st.system_type_id = t.system_type_id",
                        "and st.user_type_id = t.system_type_id", "left join sys.schemas s on s.schema_id = t.schema_id",
                        "where t.is_user_defined = 1"})
    lines.push_back(l);
  SetQueryLines(lines);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(model);
    const std::int32_t id = MSSQLRowInt(q, "USER_TYPE_ID");
    dmn->SetObjName(MSSQLRowText(q, "NAME"));
    dmn->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    dmn->MSSQLType = true;
    TFldData& f = *dmn->fData;
    SetFieldType(f, MSSQLRowText(q, "SYS_NAME"), MSSQLRowInt(q, "MAX_LENGTH"), MSSQLRowInt(q, "PRECISION"),
                 MSSQLRowInt(q, "SCALE"), MSSQLRowInt(q, "IS_NULLABLE") != 0);
    const std::string collation = MSSQLRowText(q, "COLLATION_NAME");
    f.SetCollation(collation == model->MSSQLServerOptions().Collation ? std::string() : collation);
    dmn->SetDescription(Level90() ? MSSQLRowText(q, "DESCRIPTION")
                                  : GetDescription("SCHEMA", dmn->Schema(), "TYPE", dmn->ObjName(), "", ""));
    AddWithID(std::move(dmn), ikType, id);
    AppProcessMessages();
  }
  CloseQuery();

  LogLine("Extracting xml schema collections...");
  lines = {"select c.xml_collection_id as id, c.name, s.name as sch_name,"};
  if (Level90()) {
    lines.push_back("(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,");
    lines.push_back(" 'XML SCHEMA COLLECTION', c.name, null, null)) as description,");
  }
  for (const char* l : {"(select xml_schema_namespace(s.name,c.name)) as xml_expr", "from sys.xml_schema_collections c",
                        "left join sys.schemas s on s.schema_id = c.schema_id",
                        "where (not (c.name = 'sys' and s.name = 'sys'))"})
    lines.push_back(l);
  SetQueryLines(lines);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(model);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    dmn->SetObjName(MSSQLRowText(q, "NAME"));
    dmn->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    dmn->SysDataType = "XML SCHEMA COLLECTION";
    dmn->SetDescription(Level90() ? MSSQLRowText(q, "DESCRIPTION")
                                  : GetDescription("SCHEMA", dmn->Schema(), "XML SCHEMA COLLECTION", dmn->ObjName(),
                                                   "", ""));
    dmn->SetBody(ReplaceAll(MSSQLRowText(q, "XML_EXPR"), "/>", " />"));
    AddWithID(std::move(dmn), ikType, id);
    AppProcessMessages();
    if (TerminateFlag) break;
  }
  CloseQuery();
}

// ---- dependencies and the body pass -------------------------------------------------------

void TMSSQLDBExtract::ExtractDependencies() {
  LogLine("Extracting dependencies...");
  TQORQuery& q = Query();
  SetQueryLines({"select d.id, d.depid, o1.xtype, o2.xtype, o1.name o1name, o2.name o2name", "from sysdepends d",
                 "left join sysobjects o1 on o1.id = d.id", "left join sysobjects o2 on o2.id = d.depid",
                 "where isnull(objectproperty(d.id, 'ISMSShipped'), 1) <> 1",
                 "and isnull(objectproperty(d.depid, 'ISMSShipped'), 1) <> 1"});
  q.Open();
  TCustomObjs* model = Model();
  for (; !q.Eof(); q.Next()) {
    TDbObj* user = FindObjByID(MSSQLRowInt(q, "ID"));
    TDbObj* used = FindObjByID(MSSQLRowInt(q, "DEPID"));
    if (user && used) model->LinkDepend(user, used, "", 0, 0);
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractBodies() {
  LogLine("Parsing bodies...");
  TCustomObjs* model = Model();
  auto parser = std::make_unique<TMSSQLParser>(this);
  parser->SetObjs(model);
  parser->OnErrorMessage = [this](TObject*, const std::string& aText) { DoLogNextLine(aText); };
  parser->OnProgressUpdate = fOnProgressUpdate;
  parser->SetQuotedIdent(true);
  const auto parseAll = [&parser](auto& aList) {
    for (const auto& entry : aList) {
      parser->ParseObjText(entry.Obj.get());
      AppProcessMessages();
    }
  };
  parseAll(model->Rul);
  parseAll(model->Def);
  parseAll(model->Idx);
  model->Ctr.SetSorted(false);
  for (auto& entry : model->Ctr) {
    auto* ctr = static_cast<TCtrData*>(entry.Obj.get());
    if (ctr && ctr->ctType() != TConstraintType::ctFKey) {
      parser->ParseObjText(ctr);
      entry.Name = ctr->ObjKeyDef();
    }
    AppProcessMessages();
  }
  model->Ctr.SetSorted(true);
  parseAll(model->Viw);
  parseAll(model->Prc);
  parseAll(model->Trg);
  LogLine("Linking dependencies...");
  parser->Link_Depend();
  MsgManager()->CopyFrom(parser->MsgManager());
}

}  // namespace qor
