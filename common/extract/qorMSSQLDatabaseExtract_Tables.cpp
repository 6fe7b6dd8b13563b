// The MS SQL Server live extractor's readers of tables with their columns,
// of views, procedures and functions, and of triggers.
#include "extract/qorMSSQLDatabaseExtract.h"
#include "extract/qorMSSQLDatabaseExtract_Rows.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "parsers/base/qorSQLParser.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// The lines of a query, those marked by aLevel90 only at compatibility level
// 90 or more.
struct TMSSQLLine {
  const char* Text;
  bool Level90 = false;
};

std::vector<std::string> MSSQLLines(std::initializer_list<TMSSQLLine> aLines, bool aLevel90) {
  std::vector<std::string> lines;
  for (const TMSSQLLine& l : aLines)
    if (!l.Level90 || aLevel90) lines.emplace_back(l.Text);
  return lines;
}

}  // namespace

void TMSSQLDBExtract::ExtractTables() {
  LogLine("Extracting tables...");
  TCustomObjs* model = Model();
  const bool y2000 = Family2000();
  const bool level90 = Level90();
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  std::unique_ptr<TQORQuery> fileGroup = NewQuery();

  if (!y2000)
    SetQueryLines(MSSQLLines(
        {{"Select o.object_id as id, o.name, s.name schemaname, o.schema_id,"},
         {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,", true},
         {" 'TABLE', o.name, null, null)) as description,", true},
         {"(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', 'SCHEMA', s.name,", true},
         {" 'TABLE', o.name, null, null)) as ms_tools,", true},
         {"objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,"},
         {"objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,"},
         {"objectproperty(o.object_id, 'TableHasRowGuidCol') RG"},
         {"from sys.objects o"},
         {"left join sys.schemas s on s.schema_id = o.schema_id"},
         {"where o.type = 'U '"},
         {"and o.is_ms_shipped = 0"},
         {"order by s.name, o.name"}},
        level90));
  else
    SetQueryLines({"Select o.id, o.name, u.name as schemaname, u.uid schema_id,",
                   "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN,",
                   "objectproperty(o.id, 'TableHasRowGuidCol') RG", "from dbo.sysobjects o",
                   "left join dbo.sysusers u on u.uid = o.uid", "where o.xtype = 'U '",
                   "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name"});

  // The column query, prepared once and opened per table.
  std::vector<std::string> columnLines =
      !y2000 ? MSSQLLines({{"select c.column_id as colid, c.name COLUMN_NAME, t.name TYPE_NAME, "},
                           {"cast(c.is_nullable as integer) NULLABLE, c.max_length as length,"},
                           {"c.collation_name, c.is_rowguidcol, t.system_type_id, t.user_type_id, ts.name type_schema,"},
                           {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', :SNAME,", true},
                           {" 'TABLE', :TNAME, 'COLUMN', c.name)) as description,", true},
                           {"cast(c.is_identity as integer) is_identity, c.is_computed,"},
                           {"t.precision as t_prec, t.scale as t_scale, ic.is_not_for_replication,"},
                           {"ic.seed_value as SEED, ic.increment_value as INCR,"},
                           {"c.precision cprec, c.scale cscale, c.is_xml_document,"},
                           {"c.xml_collection_id, x.name as xml_col_name, xs.name xml_schema,"},
                           {"c.is_computed, cc.definition as computed_expr, cc.is_persisted,"},
                           {"cc.uses_database_collation"},
                           {"from sys.columns c"},
                           {"left join sys.types t on t.user_type_id = c.user_type_id"},
                           {"left join sys.schemas ts on ts.schema_id = t.schema_id"},
                           {"left join sys.identity_columns ic on ic.object_id = c.object_id and ic.column_id = c.column_id"},
                           {"left join sys.xml_schema_collections x on x.xml_collection_id = c.xml_collection_id"},
                           {"left join sys.schemas xs on xs.schema_id = x.schema_id"},
                           {"left join sys.computed_columns cc on cc.object_id = c.object_id and cc.column_id = c.column_id"},
                           {"where c.object_id = :ID"},
                           {"order by c.column_id"}},
                          level90)
             : std::vector<std::string>{
                   "select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, c.isnullable NULLABLE, c.length,",
                   "collation_name = BCPCollationName(c.tdscollation, c.xtype),",
                   "c.status, c.xprec, c.xscale, t.prec, t.scale,",
                   "IDENT_SEED(:NAME1) SEED,",
                   "IDENT_INCR(:NAME2) INCR, u.name as type_schema,",
                   "c.prec cprec, c.scale cscale, t.xusertype as user_type_id, t.xtype as system_type_id,",
                   "(select cast(1 as bit) where exists(select sc.colid from dbo.syscomments sc",
                   "where sc.id = c.id and sc.colid = 1 and sc.number = c.colid)) as is_computed",
                   "from syscolumns c",
                   "left join systypes t on t.xusertype=c.xusertype",
                   "left join dbo.sysusers u on u.uid = t.uid",
                   "where c.id = :ID",
                   "order by c.colorder"};
  for (const std::string& l : columnLines) columns->AddSQL(l);

  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto tbl = std::make_unique<TTblData>(model);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    tbl->SetObjName(MSSQLRowText(q, "NAME"));
    tbl->SetSchema(MSSQLRowText(q, "SCHEMANAME"));
    tbl->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    tbl->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    const bool hasRowGuid = MSSQLRowInt(q, "RG") != 0;
    bool tools = false;
    if (!y2000 && !level90) {
      tbl->SetDescription(GetDescription("SCHEMA", tbl->Schema(), "TABLE", tbl->ObjName(), "", ""));
      tools = IsToolsObject("SCHEMA", tbl->Schema(), "TABLE", tbl->ObjName(), "", "");
    } else if (!y2000) {
      tbl->SetDescription(MSSQLRowText(q, "DESCRIPTION"));
      tools = MSSQLRowFlag(q, "MS_TOOLS");
    }

    if (!IgnoreFileGroup()) {
      fileGroup->AddSQL("SELECT FILEGROUP_NAME( i.groupid ) AS FileGroupName,");
      fileGroup->AddSQL("       OBJECT_NAME( i.\"id\" ) AS TableName,");
      fileGroup->AddSQL("       i.\"name\" AS IndexName");
      fileGroup->AddSQL("FROM sysindexes AS i");
      fileGroup->AddSQL("WHERE ( i.indid IN ( 0 , 1 ) Or i.indid < 255 ) And");
      fileGroup->AddSQL("i.id = " + std::to_string(id));
      fileGroup->AddSQL("ORDER BY FileGroupName , TableName , IndexName");
      fileGroup->Open();
      const std::string group = fileGroup->Eof() ? std::string() : UpperCase(MSSQLRowText(*fileGroup, "FILEGROUPNAME"));
      tbl->FileGroup = group;
      fileGroup->Close();
      fileGroup->ClearSQL();
    }

    columns->ParamByName("ID").SetAsInteger(id);
    if (!y2000 && level90) {
      columns->ParamByName("SNAME").SetAsString(tbl->Schema());
      columns->ParamByName("TNAME").SetAsString(tbl->ObjName());
    } else if (y2000) {
      columns->ParamByName("NAME1").SetAsString(tbl->ObjName());
      columns->ParamByName("NAME2").SetAsString(tbl->ObjName());
    }
    columns->Open();
    TQORQuery& c = *columns;
    for (; !c.Eof(); c.Next()) {
      auto fld = std::make_unique<TFldData>(model, nullptr);
      fld->OwnName = tbl->ObjName();
      fld->OwnObj = tbl.get();
      const std::int32_t colid = MSSQLRowInt(c, "COLID");
      fld->SetObjName(MSSQLRowText(c, "COLUMN_NAME"));
      std::string typeName = MSSQLRowText(c, "TYPE_NAME");
      if (UpperCase(typeName) == "SYSNAME") typeName = "SYSNAME";
      const bool nullable = MSSQLRowInt(c, "NULLABLE") != 0;
      if (MSSQLRowInt(c, "SYSTEM_TYPE_ID") == MSSQLRowInt(c, "USER_TYPE_ID")) {
        SetFieldType(*fld, typeName, MSSQLRowInt(c, "LENGTH"), MSSQLRowInt(c, "CPREC"), MSSQLRowInt(c, "CSCALE"),
                     nullable);
      } else {
        // In the model's letter case, as a script's column of the type is read.
        fld->FieldType = TDBFieldType::iftDomain;
        fld->DomainName = NameCase(typeName);
        const std::string typeSchema = MSSQLRowText(c, "TYPE_SCHEMA");
        if (LowerCase(typeSchema) != "sys" && !typeSchema.empty()) fld->EditRare().DomainSchema = NameCase(typeSchema);
        fld->Nullable = nullable;
      }
      if (!y2000) {
        if (MSSQLRowFlag(c, "IS_ROWGUIDCOL")) fld->RowGuidCol = true;
        if (MSSQLRowInt(c, "IS_IDENTITY") != 0) {
          fld->Identity = true;
          fld->EditRare().IdentitySeed = MSSQLRowInt(c, "SEED");
          fld->EditRare().IdentityIncrement = MSSQLRowInt(c, "INCR");
        }
        if (MSSQLRowInt(c, "XML_COLLECTION_ID") != 0) {
          const std::string xmlSchema = MSSQLRowText(c, "XML_SCHEMA");
          const std::string name = (xmlSchema.empty() ? std::string() : tbl->QuoteIdent(xmlSchema) + ".") +
                                   tbl->QuoteIdent(MSSQLRowText(c, "XML_COL_NAME"));
          fld->EditRare().XmlBody =
              std::string("(") + (MSSQLRowFlag(c, "IS_XML_DOCUMENT") ? "DOCUMENT " : "CONTENT ") + name + ")";
        }
        if (MSSQLRowFlag(c, "IS_COMPUTED")) {
          fld->SetBody(RemoveDoubleParens(MSSQLDefinitionText(MSSQLRowText(c, "COMPUTED_EXPR"))));
          fld->Persisted = MSSQLRowFlag(c, "IS_PERSISTED");
        }
        fld->SetDescription(level90 ? MSSQLRowText(c, "DESCRIPTION")
                                    : GetDescription("SCHEMA", tbl->Schema(), "TABLE", tbl->ObjName(), "COLUMN",
                                                     fld->ObjName()));
      } else {
        if (fld->FieldType == TDBFieldType::iftUniqueIdent && hasRowGuid) fld->RowGuidCol = true;
        if ((MSSQLRowInt(c, "STATUS") & 128) != 0) {
          fld->Identity = true;
          fld->EditRare().IdentitySeed = MSSQLRowInt(c, "SEED");
          fld->EditRare().IdentityIncrement = MSSQLRowInt(c, "INCR");
        }
        if (MSSQLRowFlag(c, "IS_COMPUTED")) fld->SetBody(ReadCommentText(id, colid));
      }
      fld->Position = tbl->Flds.Count();
      const std::string name = fld->ObjName();
      tbl->Flds.Add(name, std::move(fld));
    }
    columns->Close();

    if (!tools) {
      LogObject(tbl->ObjFullName());
      AddWithID(std::move(tbl), ikTable, id);
    }
    AppProcessMessages();
    if (TerminateFlag) break;
  }
  CloseQuery();
  columns->ClearSQL();
  fileGroup->ClearSQL();
  q.SetParamCheck(true);
}

void TMSSQLDBExtract::ExtractViews() {
  LogLine("Extracting views...");
  const bool y2000 = Family2000();
  const bool level90 = Level90();
  TQORQuery& q = Query();
  if (!y2000)
    SetQueryLines(MSSQLLines({{"Select o.object_id id, o.name, s.name as sch_name, m.definition,"},
                              {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,", true},
                              {" 'VIEW', o.name, null, null)) as description,", true},
                              {"objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,"},
                              {"objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN"},
                              {"from sys.views o"},
                              {"left join sys.schemas s on s.schema_id = o.schema_id"},
                              {"left join sys.sql_modules m on m.object_id = o.object_id"},
                              {"where o.is_ms_shipped = 0"},
                              {"order by o.name"}},
                             level90));
  else
    SetQueryLines({"Select o.id, o.name, u.name as sch_name,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                   "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from dbo.sysobjects o",
                   "left join dbo.sysusers u on u.uid = o.uid", "where o.xtype = 'V '",
                   "and isnull(objectproperty([id], 'ISMSShipped'), 1) <> 1", "order by o.name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto viw = std::make_unique<TViwData>(Model());
    const std::int32_t id = MSSQLRowInt(q, "ID");
    viw->SetObjName(MSSQLRowText(q, "NAME"));
    viw->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    viw->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    viw->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    if (!y2000) {
      viw->SetDescription(level90 ? MSSQLRowText(q, "DESCRIPTION")
                                  : GetDescription("SCHEMA", viw->Schema(), "VIEW", viw->ObjName(), "", ""));
      viw->SetText(TrimTextLines(MSSQLRowText(q, "DEFINITION")));
    } else {
      viw->SetText(ReadCommentText(id));
    }
    LogObject(viw->ObjFullName());
    AddWithID(std::move(viw), ikView, id);
    AppProcessMessages();
    // The view read is kept; the next are not read.
    if (TerminateFlag) break;
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractProcedures() {
  LogLine("Extracting procedures...");
  const bool y2000 = Family2000();
  const bool level90 = Level90();
  TQORQuery& q = Query();
  if (!y2000)
    SetQueryLines(MSSQLLines(
        {{"Select o.object_id as id, o.name, o.type, m.definition, s.name as sch_name,"},
         {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,", true},
         {" 'PROCEDURE', o.name, null, null)) as description,", true},
         {"(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', 'SCHEMA', s.name,", true},
         {" 'PROCEDURE', o.name, null, null)) as MS_Tools,", true},
         {"cast(m.uses_quoted_identifier as integer) QI,"},
         {"cast(m.uses_ansi_nulls as integer) AN"},
         {"from sys.procedures o"},
         {"left join sys.schemas s on s.schema_id = o.schema_id"},
         {"left join sys.sql_modules m on m.object_id = o.object_id"},
         {"where o.is_ms_shipped = 0"},
         {"union all"},
         {"select o.object_id as id, o.name, o.type, m.definition, s.name as sch_name,"},
         {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,", true},
         {" 'FUNCTION', o.name, null, null)) as description,", true},
         {"(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', 'SCHEMA', s.name,", true},
         {" 'FUNCTION', o.name, null, null)) as MS_Tools,", true},
         {"cast(m.uses_quoted_identifier as integer) QI,"},
         {"cast(m.uses_ansi_nulls as integer) AN"},
         {"from sys.objects o"},
         {"left join sys.schemas s on s.schema_id = o.schema_id"},
         {"join sys.sql_modules m on m.object_id = o.object_id"},
         {"where o.type in('FN', 'TF', 'IF')"},
         {"and o.is_ms_shipped = 0"}},
        level90));
  else
    SetQueryLines({"Select o.id, o.name, o.xtype as type, u.name as sch_name,",
                   "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN",
                   "from dbo.sysobjects o", "left join dbo.sysusers u on u.uid = o.uid",
                   "where o.xtype in ('P ','FN', 'TF', 'IF')",
                   "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(Model());
    const std::int32_t id = MSSQLRowInt(q, "ID");
    prc->SetObjName(MSSQLRowText(q, "NAME"));
    prc->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    const std::string type = MSSQLRowText(q, "TYPE");
    prc->Func = type == "FN" || type == "TF" || type == "IF";
    prc->ReturnsTable = type == "IF";
    bool tools = false;
    if (!y2000) {
      prc->SetText(MSSQLDefinitionText(MSSQLRowText(q, "DEFINITION")));
      if (level90) {
        prc->SetDescription(MSSQLRowText(q, "DESCRIPTION"));
        tools = MSSQLRowFlag(q, "MS_TOOLS");
      } else {
        const std::string level1 = prc->Func ? "FUNCTION" : "PROCEDURE";
        prc->SetDescription(GetDescription("SCHEMA", prc->Schema(), level1, prc->ObjName(), "", ""));
        tools = IsToolsObject("SCHEMA", prc->Schema(), level1, prc->ObjName(), "", "");
      }
    } else {
      prc->SetText(ReadCommentText(id));
    }
    prc->SetText(TrimTextLines(prc->Text()));
    prc->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    prc->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    if (!tools) {
      LogObject(prc->ObjFullName());
      AddWithID(std::move(prc), ikProcedure, id);
    }
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractTriggers() {
  LogLine("Extracting triggers...");
  const bool y2000 = Family2000();
  const bool level90 = Level90();
  TQORQuery& q = Query();
  if (!y2000)
    SetQueryLines(MSSQLLines(
        {{"select o.object_id id, o.name TRG_NAME, t.name TBL_NAME, o.parent_class, s.name as sch_name,"},
         {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,", true},
         {" 'TABLE', t.name, 'TRIGGER', o.name) where o.parent_class = 1", true},
         {"union", true},
         {"select value from [fn_listextendedproperty] ('MS_Description', 'TRIGGER', o.name,", true},
         {" Null, Null, Null, Null) where o.parent_class = 0) as description,", true},
         {"cast(o.is_disabled as integer) is_disabled, m.definition,"},
         {"cast(o.is_not_for_replication as integer) NR,"},
         {"cast(o.is_instead_of_trigger as integer) is_instead_of_trigger,"},
         {"cast(m.uses_quoted_identifier as integer) QI,"},
         {"cast(m.uses_ansi_nulls as integer) AN"},
         {"from sys.triggers o"},
         {"left join sys.objects t on t.object_id = o.parent_id"},
         {"left join sys.schemas s on s.schema_id = t.schema_id"},
         {"left join sys.sql_modules m on m.object_id = o.object_id"},
         {"where o.type = 'TR'"},
         {"and o.is_ms_shipped = 0"},
         {"order by o.name"}},
        level90));
  else
    SetQueryLines({"select o.id, o.name TRG_NAME, t.name TBL_NAME,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                   "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN,", "objectproperty(o.id, 'ExecIsTriggerNotForRepl') NR",
                   "from sysobjects o", "left join sysobjects t on t.id = o.parent_obj", "where o.xtype = 'TR'",
                   "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(Model());
    const std::int32_t id = MSSQLRowInt(q, "ID");
    trg->SetObjName(MSSQLRowText(q, "TRG_NAME"));
    trg->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    trg->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    if (!y2000) {
      trg->SetOwnName(MSSQLRowInt(q, "PARENT_CLASS") != 0 ? MSSQLRowText(q, "TBL_NAME") : std::string("DATABASE"));
      trg->SetSchema(MSSQLRowText(q, "SCH_NAME"));
      trg->NotForReplication = MSSQLRowInt(q, "NR") != 0;
      trg->SetText(MSSQLDefinitionText(MSSQLRowText(q, "DEFINITION")));
      if (level90)
        trg->SetDescription(MSSQLRowText(q, "DESCRIPTION"));
      else if (trg->OwnName() == "DATABASE")
        trg->SetDescription(GetDescription("TRIGGER", trg->ObjName(), "", "", "", ""));
      else
        trg->SetDescription(GetDescription("SCHEMA", trg->Schema(),
                                           trg->OwnObj() && ObjAs<TViwData>(trg->OwnObj()) ? "VIEW" : "TABLE",
                                           trg->OwnName(), "TRIGGER", trg->ObjName()));
    } else {
      trg->SetOwnName(MSSQLRowText(q, "TBL_NAME"));
      trg->NotForReplication = MSSQLRowInt(q, "NR") != 0;
      trg->SetText(ReadCommentText(id));
    }
    trg->SetText(TrimTextLines(trg->Text()));
    LogObject(trg->ObjFullName());
    AddWithID(std::move(trg), ikTrigger, id);
    AppProcessMessages();
  }
  CloseQuery();
}

}  // namespace qor
