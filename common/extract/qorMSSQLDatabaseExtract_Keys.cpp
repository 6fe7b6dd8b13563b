// The MS SQL Server live extractor's readers of indexes, primary keys and
// unique constraints, foreign keys, checks and default constraints, and of
// roles, users and privileges.
#include <exception>
#include <unordered_map>

#include "extract/qorMSSQLDatabaseExtract.h"
#include "extract/qorMSSQLDatabaseExtract_Rows.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "parsers/base/qorSQLParser.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// A column name appended to a key or index list.
void MSSQLAddColumn(TCustomObjs* aModel, TOwnedNamedList<TFldData>& aList, const std::string& aName) {
  auto fld = std::make_unique<TFldData>(aModel, nullptr);
  fld->SetObjName(aName);
  aList.Add(aName, std::move(fld));
}

// sysprotects.protecttype of a DENY (204 is a grant WITH GRANT OPTION, 205 a grant).
constexpr std::int32_t kMSSQLDeny = 206;

// Plain A to Z upper-casing, as the 2000 family's index names are matched.
std::string MSSQLAsciiUpper(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

}  // namespace

void TMSSQLDBExtract::ExtractIndexes() {
  LogLine("Extracting indexes...");
  TCustomObjs* model = Model();
  const bool y2000 = Family2000();
  const bool level90 = Level90();
  const bool v2008 = SQLServerVersion() >= TMSSQLServerVersionType::st_MSSQL2008;
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  std::vector<std::string> lines;
  if (!y2000) {
    lines = {"select i.name idx_name, o.name tbl_name, s.name sch_name,",
             "i.index_id id, i.object_id, i.fill_factor as OrigFillFactor, i.type, o.type otype,",
             "objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,",
             "objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,",
             "cast(i.is_padded as integer) IsPadIndex, cast(i.is_unique as integer) is_unique,",
             "IndexProperty(o.object_id, i.name, 'IsStatistics') IsStatistics,",
             "IndexProperty(o.object_id, i.name, 'IsAutoStatistics') IsAutoStatistics,"};
    if (level90)
      for (const char* l : {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                            " 'TABLE', o.name, 'INDEX', i.name) where o.type = 'U ' ", "union",
                            "select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                            " 'VIEW', o.name, 'INDEX', i.name) where o.type = 'V ' ) as description,"})
        lines.emplace_back(l);
    lines.emplace_back("g.name FileGroupName, i1.secondary_type, i1.using_xml_index_id, x1.name idx1_name,");
    lines.emplace_back("i.ignore_dup_key, i.is_disabled, i.allow_row_locks, i.allow_page_locks,");
    if (v2008) lines.emplace_back("i.has_filter, i.filter_definition,");
    for (const std::string& l :
         {std::string("i.is_hypothetical"), std::string("from sys.indexes i"),
          std::string("join sys.objects o on o.object_id = i.object_id and (o.type <> 'S ')"),
          std::string("left join sys.key_constraints kc on kc.parent_object_id=o.object_id and kc.unique_index_id = i.index_id"),
          std::string("left join sys.xml_indexes i1 on i1.object_id = i.object_id and i1.index_id = i.index_id"),
          std::string(32, ' ') + "and i.type = 3 and i1.type=3",
          std::string("left join sys.indexes x1 on x1.object_id=i.object_id and x1.index_id = i1.using_xml_index_id"),
          std::string(28, ' ') + "and x1.type=3 and i1.type=3",
          std::string("left join sys.schemas s on s.schema_id = o.schema_id"),
          std::string("left join sys.data_spaces g on g.data_space_id = i.data_space_id"),
          std::string("where i.index_id > 0 and i.type > 0 and kc.object_id is null"),
          std::string("and coalesce(i.is_primary_key, 0) = 0 and coalesce(i.is_unique_constraint, 0) = 0"),
          std::string("and coalesce(o.is_ms_shipped, 0) = 0"), std::string("order by o.name, i.name")})
      lines.push_back(l);
  } else {
    lines = {"select i.name idx_name, o.name tbl_name,  u.name sch_name,",
             "i.indid id, i.OrigFillFactor, (i.status & 2) as is_unique, o.type otype,",
             "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
             "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN,",
             "IndexProperty(o.id, i.name, 'IsPadIndex') IsPadIndex,",
             "IndexProperty(o.id, i.name, 'IsStatistics') IsStatistics,",
             "IndexProperty(o.id, i.name, 'IsAutoStatistics') IsAutoStatistics,",
             "g.groupname FileGroupName",
             "from dbo.sysindexes i",
             "join dbo.sysobjects o on o.id = i.id and (o.xtype <> 'S')",
             "left join dbo.sysusers u on u.uid = o.uid",
             "left join dbo.sysfilegroups g on g.groupid = i.groupid",
             "where i.indid > 0 and i.indid < 255 and ((i.status & 64) = 0)",
             "and not exists (select c.name from sysobjects c",
             "where c.name = i.name and c.xtype in ('PK','F', 'UQ'))",
             "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1",
             "order by o.name, i.name"};
  }
  SetQueryLines(lines);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto idx = std::make_unique<TIdxData>(model);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    idx->SetObjName(MSSQLRowText(q, "IDX_NAME"));
    idx->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    const std::string tblName = MSSQLRowText(q, "TBL_NAME");
    idx->TblName = tblName;
    idx->Clustered = id == 1;
    TIdxData::TRarePart& rare = idx->EditRare();
    rare.FillFactor = MSSQLRowInt(q, "ORIGFILLFACTOR");
    idx->Unique = MSSQLRowInt(q, "IS_UNIQUE") != 0;
    idx->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    idx->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    if (MSSQLRowInt(q, "ISPADINDEX") != 0) rare.IndexOptions.PadIndex = true;
    if (!y2000) {
      rare.IndexOptions.IgnoreDupKey = MSSQLRowFlag(q, "IGNORE_DUP_KEY");
      rare.IndexOptions.AllowRowLocks = MSSQLRowFlag(q, "ALLOW_ROW_LOCKS");
      rare.IndexOptions.AllowPageLocks = MSSQLRowFlag(q, "ALLOW_PAGE_LOCKS");
      if (MSSQLRowInt(q, "TYPE") == 3) {
        idx->Xml = true;
        const TField& secondary = q.FieldByName("SECONDARY_TYPE");
        idx->Primary = secondary.IsNull();
        if (!secondary.IsNull()) {
          const std::string kind = secondary.AsString();
          std::string using_ = "USING XML INDEX " + idx->QuoteIdent(MSSQLRowText(q, "IDX1_NAME")) + " FOR ";
          if (!kind.empty() && kind[0] == 'P')
            using_ += "PATH";
          else if (!kind.empty() && kind[0] == 'R')
            using_ += "PROPERTY";
          else if (!kind.empty() && kind[0] == 'V')
            using_ += "VALUE";
          rare.UsingIndex = using_;
        }
      }
      if (level90)
        idx->SetDescription(MSSQLRowText(q, "DESCRIPTION"));
      else
        idx->SetDescription(GetDescription("SCHEMA", idx->Schema(), MSSQLRowText(q, "OTYPE") != "V " ? "TABLE" : "VIEW",
                                           tblName, "INDEX", idx->ObjName()));
    }
    if (!idx->Xml && !IgnoreFileGroup()) idx->FileGroup = UpperCase(MSSQLRowText(q, "FILEGROUPNAME"));
    if (v2008 && !y2000 && MSSQLRowFlag(q, "HAS_FILTER")) rare.WhereCond = Trim(MSSQLRowText(q, "FILTER_DEFINITION"));

    if (!y2000) {
      columns->AddSQL("select ic.column_id, cast(ic.is_included_column as integer) is_included_column, ic.key_ordinal, oc.name");
      columns->AddSQL("from sys.index_columns ic");
      columns->AddSQL("join sys.columns oc on oc.object_id = ic.object_id and oc.column_id = ic.column_id");
      columns->AddSQL("where ic.object_id = " + std::to_string(MSSQLRowInt(q, "OBJECT_ID")));
      columns->AddSQL("and ic.index_id = " + std::to_string(id));
      columns->AddSQL("order by ic.is_included_column, ic.key_ordinal");
      columns->Open();
      for (; !columns->Eof(); columns->Next()) {
        std::string name = MSSQLRowText(*columns, "NAME");
        if (!CaseSensitive()) name = UpperCase(name);
        MSSQLAddColumn(model, MSSQLRowInt(*columns, "IS_INCLUDED_COLUMN") != 0 ? rare.IncludeCols : idx->Flds, name);
      }
    } else {
      columns->AddSQL("exec sp_helpindex " +
                      MSSQLLiteral(idx->QuoteIdent(idx->Schema()) + "." + idx->QuoteIdent(tblName)));
      columns->Open();
      for (; !columns->Eof(); columns->Next()) {
        if (MSSQLAsciiUpper(MSSQLRowText(*columns, "INDEX_NAME")) != MSSQLAsciiUpper(idx->ObjName())) continue;
        std::string keys = MSSQLRowText(*columns, "INDEX_KEYS");
        if (!CaseSensitive()) keys = UpperCase(keys);
        MSSQLAddColumn(model, idx->Flds, keys);
      }
    }
    columns->Close();
    columns->ClearSQL();
    LogObject(idx->ObjFullName());
    AddWithID(std::move(idx), ikIndex, id);
    AppProcessMessages();
  }
  CloseQuery();
}

namespace {

// The 2005 family's primary-key and unique-constraint query: aKind "PK" or "UQ".
std::vector<std::string> MSSQLKeyLines(const char* aKind, bool aLevel90, bool aLevel130, const std::string& aToolsFilter) {
  const bool pk = std::string_view(aKind) == "PK";
  std::vector<std::string> lines;
  if (pk) {
    lines = {"select o.object_id as id, t.name table_name, o.name pk_name,", "s.name as sch_name, i.fill_factor, i.type,"};
  } else {
    lines = {"select o.object_id id, t.name table_name, o.name uq_name, s.name sch_name,", "i.fill_factor, i.type,"};
  }
  lines.emplace_back("objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,");
  lines.emplace_back("objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,");
  lines.emplace_back("i.is_padded, i.ignore_dup_key, i.allow_row_locks, i.allow_page_locks,");
  if (aLevel130) lines.emplace_back("i.auto_created,");
  if (aLevel90) {
    lines.emplace_back("(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', 'SCHEMA', s.name,");
    lines.emplace_back(" 'TABLE', t.name, null, null)) as ms_tools,");
  }
  lines.emplace_back("o.is_system_named");
  lines.emplace_back("from sys.key_constraints o");
  lines.emplace_back("join sys.objects t on t.object_id = o.parent_object_id and t.type = 'U ' ");
  lines.emplace_back("join sys.indexes i on i.object_id = o.parent_object_id and i.index_id = o.unique_index_id");
  lines.emplace_back("left join sys.schemas s on s.schema_id = t.schema_id");
  if (pk) {
    lines.emplace_back("where o.type = 'PK'");
    lines.emplace_back("and coalesce(o.is_ms_shipped, 0) <> 1");
  } else {
    lines.emplace_back("where o.type = 'UQ'");
    lines.emplace_back("and isnull(objectproperty(t.object_id, 'ISMSShipped'), 1) <> 1");
    lines.push_back(aToolsFilter);
  }
  lines.emplace_back("order by t.name, o.name");
  return lines;
}

}  // namespace

void TMSSQLDBExtract::ReadKeyRow(TQORQuery& aRow, TQORQuery& aHelp, TCtrData& aCtr, const std::string& aTableRef,
                                 bool aFamily2000) {
  aCtr.Clustered = MSSQLRowInt(aRow, "TYPE") == 1;
  aCtr.MsQuotedIdent = MSSQLRowInt(aRow, "QI") != 0;
  aCtr.MsAnsiNulls = MSSQLRowInt(aRow, "AN") != 0;
  ReadIndexOptions(aRow, aCtr.EditRare().IndexOptions);
  // The key's columns come from the server's own index listing of its table.
  aHelp.AddSQL("exec sp_helpindex " + MSSQLLiteral(aTableRef));
  aHelp.Open();
  for (; !aHelp.Eof(); aHelp.Next()) {
    if (AnsiUpperCase(MSSQLRowText(aHelp, "INDEX_NAME")) != AnsiUpperCase(aCtr.ObjName())) continue;
    std::string keys = MSSQLRowText(aHelp, "INDEX_KEYS");
    if (!CaseSensitive()) keys = UpperCase(keys);
    MSSQLAddColumn(Model(), aCtr.Flds, keys);
  }
  aHelp.Close();
  aHelp.ClearSQL();
  if (!aFamily2000) {
    if (MSSQLRowFlag(aRow, "IS_SYSTEM_NAMED")) {
      aCtr.SetSysName(aCtr.ObjName());
      aCtr.SetObjName("");
    }
  } else {
    aCtr.MSSQLCheckSysName();
  }
}

void TMSSQLDBExtract::ExtractPrimaryKeys() {
  LogLine("Extracting primary keys...");
  TCustomObjs* model = Model();
  const bool y2000 = Family2000();
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> help = NewQuery();
  if (!y2000)
    SetQueryLines(MSSQLKeyLines("PK", Level90(), IsCompatLevel130(), {}));
  else
    SetQueryLines({"select o.id, t.name table_name, o.name pk_name, u.name sch_name,",
                   "i.OrigFillFactor fill_factor, i.status, i.indid as type,",
                   "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN",
                   "from dbo.sysobjects o", "join dbo.sysobjects t on t.id = o.parent_obj and t.xtype in ('U ', 'V ') ",
                   "left join dbo.sysusers u on u.uid = o.uid", "join dbo.sysindexes i on i.name = o.name",
                   "where o.xtype = 'PK'", "and isnull(objectproperty(t.id, 'ISMSShipped'), 1) <> 1",
                   "order by t.name, o.name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    if (!y2000 && Level90() && MSSQLRowFlag(q, "MS_TOOLS")) continue;
    auto ctr = std::make_unique<TCtrData>(model);
    ctr->SetctType(TConstraintType::ctPKey);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    ctr->SetObjName(MSSQLRowText(q, "PK_NAME"));
    const std::string table = MSSQLRowText(q, "TABLE_NAME"), schema = MSSQLRowText(q, "SCH_NAME");
    ctr->SetTblName(table);
    ctr->SetSchema(schema);
    ReadKeyRow(q, *help, *ctr,
               y2000 ? ctr->QuoteIdent(table) : ctr->QuoteIdent(schema) + "." + ctr->QuoteIdent(table), y2000);
    LogObject(ctr->Def());
    AddWithID(std::move(ctr), ikConstraint, id);
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractUniques() {
  LogLine("Extracting unique constraints...");
  TCustomObjs* model = Model();
  const bool y2000 = Family2000();
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> help = NewQuery();
  if (!y2000)
    SetQueryLines(MSSQLKeyLines("UQ", Level90(), IsCompatLevel130(), NotToolsTableFilter("t", "s")));
  else
    SetQueryLines({"select o.id, t.name table_name, o.name uq_name, u.name sch_name,",
                   "i.OrigFillFactor fill_factor, i.indid type,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                   "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from sysobjects o",
                   "left join sysobjects t on t.id = o.parent_obj", "left join sysindexes i on i.name = o.name",
                   "left join sysusers u on u.uid = t.uid", "where o.xtype = 'UQ'",
                   "and isnull(objectproperty(t.id, 'ISMSShipped'), 1) <> 1", "order by t.name, o.name"});
  // A unique constraint the server does not describe is reported, and the
  // run goes on with the keys read so far.
  try {
    q.Open();
    for (; !q.Eof(); q.Next()) {
      auto ctr = std::make_unique<TCtrData>(model);
      ctr->SetctType(TConstraintType::ctUnique);
      const std::int32_t id = MSSQLRowInt(q, "ID");
      ctr->SetObjName(MSSQLRowText(q, "UQ_NAME"));
      ctr->SetTblName(MSSQLRowText(q, "TABLE_NAME"));
      ctr->SetSchema(MSSQLRowText(q, "SCH_NAME"));
      ReadKeyRow(q, *help, *ctr, ctr->Schema() + "." + ctr->TblName(), y2000);
      LogObject(ctr->Def());
      AddWithID(std::move(ctr), ikConstraint, id);
      AppProcessMessages();
    }
  } catch (const std::exception& e) {
    LogLine(q.SQLText());
    LogLine("---");
    LogLine(help->SQLText());
    LogLine("---");
    DoErrorMessage(e.what());
  }
  CloseQuery();
  help->ClearSQL();
}

void TMSSQLDBExtract::ExtractForeignKeys() {
  LogLine("Extracting foreign keys...");
  TCustomObjs* model = Model();
  const bool y2000 = Family2000();
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> pairs = NewQuery();
  if (!y2000)
    SetQueryLines({"select fk.object_id id, fk.name fk_name,", "fk.parent_object_id, fk.referenced_object_id,",
                   "ft.name ft_name, rt.name rt_name,", "fs.name fk_schema, fr.name fr_schema,",
                   "fk.update_referential_action, fk.delete_referential_action,",
                   "objectproperty(fk.object_id, 'ExecIsQuotedIdentOn') QI,",
                   "objectproperty(fk.object_id, 'ExecIsAnsiNullsOn') AN,",
                   "objectproperty(fk.object_id, 'CnstIsNotRepl') NR", "from sys.foreign_keys fk",
                   "join sys.objects ft on ft.object_id = fk.parent_object_id and ft.type = 'U ' ",
                   "join sys.objects rt on rt.object_id = fk.referenced_object_id and rt.type = 'U ' ",
                   "join sys.schemas fs on fs.schema_id = ft.schema_id",
                   "join sys.schemas fr on fr.schema_id = rt.schema_id", "where coalesce(fk.is_ms_shipped, 0) <> 1",
                   NotToolsTableFilter("ft", "fs"), "order by ft.name, fk.name"});
  else
    SetQueryLines({"select r.constid id, fk.name fk_name, ft.name ft_name, rt.name rt_name,",
                   "i.status, i.OrigFillFactor, i.indid, rc.DELETE_RULE, rc.UPDATE_RULE,",
                   "objectproperty(fk.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(fk.id, 'ExecIsAnsiNullsOn') AN,",
                   "objectproperty(fk.id, 'CnstIsNotRepl') NR,", "fu.name as fk_schema, ru.name as fr_schema",
                   "from sysreferences r", "left join sysobjects fk on fk.id = r.constid",
                   "left join sysobjects ft on ft.id = r.fkeyid", "left join sysobjects rt on rt.id = r.rkeyid",
                   "left join sysindexes i on i.name = fk.name", "left join dbo.sysusers fu on fu.uid = ft.uid",
                   "left join dbo.sysusers ru on ru.uid = rt.uid",
                   "left join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc on rc.CONSTRAINT_NAME = fk.name",
                   "where isnull(objectproperty(ft.id, 'ISMSShipped'), 1) <> 1", "order by ft.name, fk.name"});
  const auto action2005 = [](std::int32_t aCode, TUDAction& aAction) {
    switch (aCode) {
      case 0: aAction = TUDAction::udaNoAction; break;
      case 1: aAction = TUDAction::udaCascade; break;
      case 2: aAction = TUDAction::udaNull; break;
      case 3: aAction = TUDAction::udaDefault; break;
      default: break;
    }
  };
  const auto action2000 = [](const std::string& aRule, TUDAction& aAction) {
    if (aRule == "NO ACTION")
      aAction = TUDAction::udaNoAction;
    else if (aRule == "CASCADE")
      aAction = TUDAction::udaCascade;
    else if (aRule == "SET NULL")
      aAction = TUDAction::udaNull;
  };
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(model);
    ctr->SetctType(TConstraintType::ctFKey);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    ctr->SetObjName(MSSQLRowText(q, "FK_NAME"));
    ctr->SetTblName(MSSQLRowText(q, "FT_NAME"));
    ctr->SetRefTblName(MSSQLRowText(q, "RT_NAME"));
    ctr->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    ctr->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    ctr->NotForReplication = MSSQLRowInt(q, "NR") != 0;
    ctr->SetSchema(MSSQLRowText(q, "FK_SCHEMA"));
    ctr->SetRefSchema(MSSQLRowText(q, "FR_SCHEMA"));
    if (!y2000) {
      action2005(MSSQLRowInt(q, "UPDATE_REFERENTIAL_ACTION"), ctr->OnUpdate);
      action2005(MSSQLRowInt(q, "DELETE_REFERENTIAL_ACTION"), ctr->OnDelete);
      pairs->AddSQL("select fk.constraint_column_id constid,");
      pairs->AddSQL("fc.name fc_name, rc.name rc_name");
      pairs->AddSQL("from sys.foreign_key_columns fk");
      pairs->AddSQL("join sys.columns fc on fc.object_id = fk.parent_object_id and fc.column_id = fk.parent_column_id");
      pairs->AddSQL("join sys.columns rc on rc.object_id = fk.referenced_object_id and rc.column_id = fk.referenced_column_id");
      pairs->AddSQL("where fk.constraint_object_id = " + std::to_string(id));
      pairs->AddSQL("order by fk.constraint_column_id");
    } else {
      action2000(MSSQLRowText(q, "UPDATE_RULE"), ctr->OnUpdate);
      action2000(MSSQLRowText(q, "DELETE_RULE"), ctr->OnDelete);
      pairs->AddSQL("select fk.constid, fk.fkeyid, fk.rkeyid, fk.fkey, fk.rkey,");
      pairs->AddSQL("fk.keyno, fc.name fc_name, rc.name rc_name");
      pairs->AddSQL("from sysforeignkeys fk");
      pairs->AddSQL("join syscolumns fc on fc.id = fk.fkeyid and fc.colid = fk.fkey");
      pairs->AddSQL("join syscolumns rc on rc.id = fk.rkeyid and rc.colid = fk.rkey");
      pairs->AddSQL("where fk.constid = " + std::to_string(id));
      pairs->AddSQL("order by fk.keyno");
    }
    pairs->Open();
    for (; !pairs->Eof(); pairs->Next()) {
      std::string from = MSSQLRowText(*pairs, "FC_NAME"), to = MSSQLRowText(*pairs, "RC_NAME");
      if (!CaseSensitive()) {
        from = UpperCase(from);
        to = UpperCase(to);
      }
      MSSQLAddColumn(model, ctr->Flds, from);
      MSSQLAddColumn(model, ctr->RefFlds, to);
    }
    pairs->Close();
    pairs->ClearSQL();
    ctr->MSSQLCheckSysName();
    LogObject(ctr->Def());
    AddWithID(std::move(ctr), ikConstraint, id);
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractChecks() {
  LogLine("Extracting check constraints...");
  const bool y2000 = Family2000();
  TQORQuery& q = Query();
  if (!y2000)
    SetQueryLines({"select o.object_id id, t.name table_name, o.name pk_name, s.name as sch_name,",
                   "objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,",
                   "objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,",
                   "objectproperty(o.object_id, 'CnstIsNotRepl') NR,", "o.definition", "from sys.check_constraints o",
                   "left join sys.objects t on t.object_id = o.parent_object_id",
                   "left join sys.schemas s on s.schema_id = t.schema_id", "where o.type = 'C '",
                   "and isnull(objectproperty(t.object_id, 'ISMSShipped'), 1) <> 1", NotToolsTableFilter("t", "s"),
                   "order by t.name, o.name"});
  else
    SetQueryLines({"select o.id, t.name table_name, o.name pk_name, u.name as sch_name,",
                   "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN,",
                   "objectproperty(o.id, 'CnstIsNotRepl') NR", "from dbo.sysobjects o",
                   "left join dbo.sysobjects t on t.id = o.parent_obj", "left join dbo.sysusers u on u.uid = t.uid",
                   "where o.xtype = 'C '", "and isnull(objectproperty(t.id, 'ISMSShipped'), 1) <> 1",
                   "order by t.name, o.name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctCheck);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    ctr->SetObjName(MSSQLRowText(q, "PK_NAME"));
    ctr->SetTblName(MSSQLRowText(q, "TABLE_NAME"));
    ctr->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    ctr->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    ctr->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    ctr->NotForReplication = MSSQLRowInt(q, "NR") != 0;
    if (!y2000) {
      ctr->SetBody(RemoveDoubleParens(MSSQLDefinitionText(MSSQLRowText(q, "DEFINITION"))));
    } else {
      ctr->SetText(ReadCommentText(id));
      ctr->SetBody(ctr->Text());
    }
    ctr->MSSQLCheckSysName();
    LogObject(ctr->Def());
    AddWithID(std::move(ctr), ikConstraint, id);
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractDefaultConstraints() {
  LogLine("Extracting default constraints...");
  const bool y2000 = Family2000();
  TQORQuery& q = Query();
  if (!y2000)
    SetQueryLines({"select c.object_id as id, c.name ctr_name, t.name tbl_name,",
                   "col.name col_name, c.definition, s.name sch_name,",
                   "ObjectProperty(c.object_id, 'CnstIsNotTrusted') no_check,",
                   "objectproperty(c.object_id, 'ExecIsQuotedIdentOn') QI,",
                   "objectproperty(c.object_id, 'ExecIsAnsiNullsOn') AN", "from sys.default_constraints c",
                   "left join sys.objects t on t.object_id = c.parent_object_id",
                   "left join sys.schemas s on s.schema_id = t.schema_id",
                   "left join sys.columns col on col.object_id = t.object_id and col.column_id = c.parent_column_id",
                   "where coalesce(c.is_ms_shipped, 0) <> 1", NotToolsTableFilter("t", "s"), "order by t.name, c.name"});
  else
    SetQueryLines({"select c.constid id, o.name ctr_name, t.name tbl_name,", "col.name col_name, u.name as sch_name,",
                   "ObjectProperty(c.constid, 'CnstIsNotTrusted') no_check,",
                   "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN",
                   "from sysconstraints c", "left join sysobjects o on o.id = c.constid",
                   "left join sysobjects t on t.id = c.id", "left join syscolumns col on col.id = t.id and col.colid = c.colid",
                   "left join syscomments cc on cc.id = c.constid", "left join dbo.sysusers u on u.uid = t.uid",
                   "where (c.status & 7) = 5", "and isnull(objectproperty(t.id, 'ISMSShipped'), 1) <> 1",
                   "order by t.name, o.name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctDefault);
    const std::int32_t id = MSSQLRowInt(q, "ID");
    ctr->SetObjName(MSSQLRowText(q, "CTR_NAME"));
    ctr->SetSchema(MSSQLRowText(q, "SCH_NAME"));
    ctr->SetTblName(MSSQLRowText(q, "TBL_NAME"));
    ctr->WithNoCheck = MSSQLRowInt(q, "NO_CHECK") != 0;
    const std::string column = MSSQLRowText(q, "COL_NAME");
    if (!column.empty()) MSSQLAddColumn(Model(), ctr->Flds, column);
    if (!y2000) {
      ctr->SetBody(RemoveDoubleParens(MSSQLDefinitionText(MSSQLRowText(q, "DEFINITION"))));
    } else {
      ctr->SetText(ReadCommentText(id));
      ctr->SetBody(ctr->Text());
    }
    ctr->MSSQLCheckSysName();
    ctr->MsQuotedIdent = MSSQLRowInt(q, "QI") != 0;
    ctr->MsAnsiNulls = MSSQLRowInt(q, "AN") != 0;
    LogObject(ctr->Def());
    AddWithID(std::move(ctr), ikConstraint, id);
    AppProcessMessages();
  }
  CloseQuery();
}

// ---- roles, users and privileges ------------------------------------------------------------

void TMSSQLDBExtract::ExtractRoles() {
  TCustomObjs* model = Model();
  TQORQuery& q = Query();
  LogLine("Extracting roles...");
  SetQueryLines({"exec sp_helprole"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::int32_t id = MSSQLRowInt(q, "ROLEID");
    const std::string name = AnsiUpperCase(MSSQLRowText(q, "ROLENAME"));
    if ((id < 16384 || id > 16393) && name != "DBO" && name != "PUBLIC") {
      auto rol = std::make_unique<TRolData>(model);
      rol->SetObjName(name);
      rol->IsAppRole = MSSQLRowInt(q, "ISAPPROLE");
      AddObj(std::move(rol));
    }
  }
  CloseQuery();

  LogLine("Extracting users...");
  SetQueryLines({"exec sp_helpuser"});
  q.Open();
  const bool v2008 = SQLServerVersion() >= TMSSQLServerVersionType::st_MSSQL2008;
  // sp_helpuser lists a user once per role: a user in several roles is one
  // user whose roles are all kept, in the order listed.
  std::unordered_map<std::string, TRolData*> users;
  for (; !q.Eof(); q.Next()) {
    const std::string name = UpperCase(MSSQLRowText(q, "USERNAME"));
    const std::string role = UpperCase(MSSQLRowText(q, v2008 ? "RoleName" : "GROUPNAME"));
    if (auto it = users.find(name); it != users.end()) {
      if (!role.empty()) it->second->OwnName += (it->second->OwnName.empty() ? "" : ", ") + role;
    } else if (name != "DBO") {
      auto usr = std::make_unique<TRolData>(model);
      usr->UserType = TUserType::usrUsr;
      usr->SetObjName(name);
      usr->OwnName = role;
      usr->LoginName = UpperCase(MSSQLRowText(q, "LOGINNAME"));
      LogObject(usr->ObjName());
      if (TRolData* filed = AddObj(std::move(usr))) users.emplace(name, filed);
    }
    AppProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ExtractGrants() {
  LogLine("Extracting privileges...");
  TCustomObjs* model = Model();
  TQORQuery& q = Query();
  const bool level90 = Level90();
  if (!level90)
    SetQueryLines({"select o.id, p.action, p.protecttype,  o.xtype, o.name obj_name,", "u.name user_name",
                   "from sysprotects p", "join sysobjects o on o.id = p.id and o.xtype in ('U ', 'P ','V ')",
                   "left join sysusers u on u.uid = p.uid", "where isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1"});
  else
    SetQueryLines({"select o.object_id AS id, p.action, p.protecttype,  o.type xtype, o.name obj_name,",
                   "(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', 'SCHEMA', s.name,",
                   "CASE (o.type)", " when 'U ' then 'TABLE' ", " when 'P ' then 'PROCEDURE' ", " when 'V ' then 'VIEW' ",
                   "ELSE Null END,", " o.name, null, null)) as ms_tools,", " s.name schemaname, o.schema_id,",
                   "u.name user_name", "from sysprotects p",
                   "join sys.objects o on o.object_id = p.id and o.type in ('U ', 'P ','V ')",
                   "left join sys.schemas s on s.schema_id = o.schema_id", "left join sysusers u on u.uid = p.uid",
                   "where isnull(objectproperty(o.object_id, 'ISMSShipped'), 1) <> 1"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    if (level90 && MSSQLRowFlag(q, "MS_TOOLS")) continue;
    // A DENY (protect type 206) refuses the privilege: it grants nothing.
    if (MSSQLRowInt(q, "PROTECTTYPE") == kMSSQLDeny) continue;
    auto gnt = std::make_unique<TGntData>(model);
    const std::string type = MSSQLRowText(q, "XTYPE");
    if (type == "U ")
      gnt->GntObjType = TDbObject::dboTable;
    else if (type == "P ")
      gnt->GntObjType = TDbObject::dboProcedure;
    else if (type == "V ")
      gnt->GntObjType = TDbObject::dboView;
    // Names in the model's letter case, and the object's schema where the
    // query gives it, as a script's GRANT ... ON schema.object is read, so
    // that a database's grants compare with a script's.
    gnt->User = NameCase(MSSQLRowText(q, "USER_NAME"));
    gnt->GntObjName = NameCase(MSSQLRowText(q, "OBJ_NAME"));
    if (level90) gnt->SetSchema(MSSQLRowText(q, "SCHEMANAME"));
    gnt->Option = MSSQLRowInt(q, "PROTECTTYPE") == 204 ? 1 : 0;
    gnt->Privilege.Insert(DecodePrivilege(MSSQLRowInt(q, "ACTION")));
    LogObject(gnt->Def());
    model->AddGrant(std::move(gnt));
    AppProcessMessages();
  }
  CloseQuery();

  SetQueryLines({"select p.action, p.protecttype, u.name user_name", "from sysprotects p",
                 "left join sysusers u on u.uid = p.uid", "where (p.id is Null or p.id = 0)"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    if (MSSQLRowInt(q, "PROTECTTYPE") == kMSSQLDeny) continue;
    auto gnt = std::make_unique<TGntData>(model);
    gnt->User = NameCase(MSSQLRowText(q, "USER_NAME"));
    gnt->Option = MSSQLRowInt(q, "PROTECTTYPE") == 204 ? 1 : 0;
    gnt->Privilege.Insert(DecodePrivilege(MSSQLRowInt(q, "ACTION")));
    LogObject(gnt->Def());
    AddObj(std::move(gnt));
    AppProcessMessages();
  }
  CloseQuery();
  model->SortGrants();
}

}  // namespace qor
