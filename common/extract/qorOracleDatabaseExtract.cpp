// The Oracle live-database extractor: the run's steps, the readers of the
// USER_ views and the pass that parses the stored DDL texts.
#include "extract/qorOracleDatabaseExtract.h"

#include <optional>
#include <utility>
#include <vector>

#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/oracle/qorOracleParser.h"

namespace qor {

namespace {

std::string OracleField(TQORQuery& aQuery, std::string_view aName) { return aQuery.FieldByName(aName).AsString(); }

// A DDL text of DBMS_METADATA with CR LF line breaks, as scripts are read,
// without the blank line and indentation it starts with.
std::string OracleDDLText(const std::string& aText) { return Trim(NormalizeLineBreaksOutsideQuotes(aText)); }

// The column an index expression names when the expression is nothing but
// a quoted column name: the form the server gives the column of a DESC
// index, which it keeps as an expression over a hidden column ("SYS_NC...$").
std::optional<std::string> OracleQuotedColumn(std::string_view aExpr) {
  if (aExpr.size() < 3 || aExpr.front() != '"' || aExpr.back() != '"') return std::nullopt;
  std::string name;
  for (std::size_t i = 1; i + 1 < aExpr.size(); ++i) {
    if (aExpr[i] == '"') {
      if (i + 2 >= aExpr.size() || aExpr[i + 1] != '"') return std::nullopt;
      ++i;
    }
    name += aExpr[i];
  }
  return name;
}

// The sub-query's lines end with the name compared, and are cleared after use.
void OracleOpenSub(TQORQuery& aSub, const std::vector<std::string>& aLines) {
  aSub.Close();
  aSub.ClearSQL();
  for (const std::string& line : aLines) aSub.AddSQL(line);
  aSub.Open();
}

void OracleCloseSub(TQORQuery& aSub) {
  aSub.Close();
  aSub.ClearSQL();
}

// A constraint name the server made up ("SYS_C0012345") pairs by the
// constraint's text, as the other servers' generated names do.
void SetOracleConstraintName(TCtrData& aCtr, const std::string& aName) {
  if (aName.starts_with("SYS_"))
    aCtr.SetSysName(aName);
  else
    aCtr.SetObjName(aName);
}

}  // namespace

std::string OracleStringLiteral(std::string_view aName) { return "'" + ReplaceAll(std::string(aName), "'", "''") + "'"; }

TOracleDBExtract::TOracleDBExtract() { fDatabaseType = TDatabaseType::dbOracle; }

TOracleDBExtract::~TOracleDBExtract() = default;

void TOracleDBExtract::File(std::unique_ptr<TDbObj> aObj, const std::string& aLogName) {
  // Logged before the hand-over: the model frees an object it refuses.
  LogObject(aLogName);
  AddObj(std::move(aObj));
}

void TOracleDBExtract::ExtractAll() {
  Model()->ConnectionOptions().Assign(QORConnection()->ConnectionOptions());
  using C = TCmpObjType;
  // Packages share the procedures' bit; the last three steps keep the
  // progress figures of the other servers.
  const bool done = RunStep("User datatypes", C::coDomain, [this] { ExtractUserTypes(); }) &&
                    RunStep("Sequences", C::coGenerator, [this] { ExtractSequences(); }) &&
                    RunStep("Tables", C::coTable, [this] { ExtractTables(); }) &&
                    RunStep("Views", C::coView, [this] { ExtractViews(); }) &&
                    RunStep("Procedures", C::coProcedure,
                            [this] {
                              ExtractProcedures();
                              ExtractPackages();
                            }) &&
                    RunStep("Triggers", C::coTrigger, [this] { ExtractTriggers(); }) &&
                    RunStep("Indexes", C::coIndex, [this] { ExtractIndexes(); }) &&
                    RunStep("Primary keys", C::coPrimaryKey, [this] { ExtractPrimaryKeys(); }) &&
                    RunStep("Unique's", C::coUnique, [this] { ExtractUniques(); }) &&
                    RunStep("Foreign keys", C::coForeignKey, [this] { ExtractForeignKeys(); }) &&
                    RunStep("Checks", {}, {}) && RunStep("Descriptions", {}, {}) && RunStep("Grants", {}, {});
  if (!done) return;
  ExtractBodies();
  fProgressValue = fProgressMaxValue;
  DoProgressUpdate(fProgressValue, fProgressMaxValue);
}

// ---- types, sequences, tables, views ---------------------------------------------------------

void TOracleDBExtract::ExtractUserTypes() {
  DoLogNextLine("Extracting user datatypes...");
  TQORQuery& q = Query();
  SetQueryLines({"select type_name, dbms_metadata.get_ddl('TYPE', type_name) as ddl", "from sys.user_types"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(Model());
    dmn->SetObjName(OracleField(q, "TYPE_NAME"));
    dmn->SetSourceDefinition(OracleDDLText(OracleField(q, "DDL")));
    // Through the filter as every other kind: a type the user leaves out
    // by name stays out.
    File(std::move(dmn), OracleField(q, "TYPE_NAME"));
    AppProcessMessages();
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractSequences() {
  DoLogNextLine("Extracting sequences...");
  TQORQuery& q = Query();
  SetQueryLines({"select s.sequence_name,", "cast(s.min_value as varchar2(100)) min_value,",
                 "Cast(s.max_value as varchar2(100)) max_value,", "cast(s.increment_by as varchar2(100)) increment_by,",
                 "cast(s.last_number as varchar2(100)) last_number,", "s.cycle_flag, s.order_flag,", "s.cache_size",
                 "from sys.user_sequences s", "order by s.sequence_name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto gnr = std::make_unique<TGnrData>(Model(), nullptr);
    gnr->SetObjName(OracleField(q, "SEQUENCE_NAME"));
    gnr->MinValue = OracleField(q, "MIN_VALUE");
    gnr->NoMinValue = gnr->MinValue.empty();
    // 27 nines is the server's "no maximum".
    gnr->SetMaxValue(OracleField(q, "MAX_VALUE"));
    gnr->NoMaxValue = gnr->MaxValue().empty();
    gnr->IncrementBy = OracleField(q, "INCREMENT_BY");
    gnr->StartWith = OracleField(q, "LAST_NUMBER");
    gnr->SetCache(OracleField(q, "CACHE_SIZE"));
    gnr->Order = OracleField(q, "ORDER_FLAG") == "Y";
    gnr->Cycle = OracleField(q, "CYCLE_FLAG") == "Y";
    const std::string name = gnr->ObjName();
    File(std::move(gnr), name);
    AppProcessMessages();
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  TQORQuery& q = Query();
  SetQueryLines({"Select t.table_name, t.tablespace_name,", "dbms_metadata.get_ddl('TABLE', t.table_name) as DDL",
                 "from sys.user_tables t"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto tbl = std::make_unique<TTblData>(Model());
    tbl->SetObjName(OracleField(q, "TABLE_NAME"));
    if (const std::string space = OracleField(q, "TABLESPACE_NAME"); !space.empty()) tbl->EditRare().TableSpace = space;
    // The columns and all else the DDL states come from the body pass.
    tbl->SetSourceDefinition(OracleDDLText(OracleField(q, "DDL")));
    const std::string name = tbl->ObjName();
    File(std::move(tbl), name);
    if (StopRequested()) return;
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractViews() {
  DoLogNextLine("Extracting views...");
  TQORQuery& q = Query();
  SetQueryLines({"Select v.view_name, v.text,", "DBMS_METADATA.GET_DDL('VIEW', v.view_name) as DDL",
                 "from sys.user_views v"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto viw = std::make_unique<TViwData>(Model());
    viw->SetObjName(OracleField(q, "VIEW_NAME"));
    viw->SetBody(OracleField(q, "TEXT"));
    viw->SetSourceDefinition(OracleDDLText(OracleField(q, "DDL")));
    const std::string name = viw->ObjName();
    File(std::move(viw), name);
    if (StopRequested()) return;
  }
  CloseQuery();
}

// ---- routines, packages, triggers ------------------------------------------------------------

void TOracleDBExtract::ExtractProcedures() {
  DoLogNextLine("Extracting procedures...");
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> sub = NewQuery();
  // A stand-alone procedure or function has its own row in USER_OBJECTS;
  // in USER_PROCEDURES its PROCEDURE_NAME is null, which only the
  // subprograms of packages fill.
  SetQueryLines({"Select o.object_name, o.object_type", "from sys.user_objects o",
                 "where o.object_type in ('PROCEDURE', 'FUNCTION') ", "order by o.object_name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(Model());
    const std::string name = OracleField(q, "OBJECT_NAME");
    const std::string type = OracleField(q, "OBJECT_TYPE");
    prc->SetObjName(name);
    prc->Func = type == "FUNCTION";
    // The stored source lines bring their own line ends.
    OracleOpenSub(*sub, {"select name, type, line, text", "from user_source where type = " + OracleStringLiteral(type) + " ",
                   "and Name = " + OracleStringLiteral(name), "order by Line"});
    std::string text;
    for (; !sub->Eof(); sub->Next()) text += OracleField(*sub, "TEXT");
    OracleCloseSub(*sub);
    prc->SetSourceDefinition(text);
    File(std::move(prc), name);
    AppProcessMessages();
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractPackages() {
  DoLogNextLine("Extracting packages...");
  TQORQuery& q = Query();
  SetQueryLines({"Select t.object_name,", "dbms_metadata.get_ddl('PACKAGE', t.object_name) as DDL",
                 "from sys.user_objects t", "where object_type = 'PACKAGE' "});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto pkg = std::make_unique<TPkgData>(Model());
    pkg->SetObjName(OracleField(q, "OBJECT_NAME"));
    // The package head (its declarations), then the body's CREATE when the package has one.
    pkg->SetSourceDefinition(NormalizeLineBreaksOutsideQuotes(OracleField(q, "DDL")));
    const std::string name = pkg->ObjName();
    File(std::move(pkg), name);
    if (StopRequested()) return;
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractTriggers() {
  DoLogNextLine("Extracting triggers...");
  TQORQuery& q = Query();
  SetQueryLines({"select t.trigger_name, t.table_name, t.trigger_type,", "t.triggering_event, t.base_object_type, t.column_name,",
                 "t.referencing_names, t.when_clause, t.status,", "t.description, t.trigger_body,",
                 "DBMS_METADATA.GET_DDL('TRIGGER', t.trigger_name) as DDL", "from sys.user_triggers t",
                 "order by t.trigger_name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(Model());
    trg->SetObjName(OracleField(q, "TRIGGER_NAME"));
    // Its table, else its view, as the model holds them by now.
    trg->SetOwnName(OracleField(q, "TABLE_NAME"));
    trg->SetBody(NormalizeLineBreaksOutsideQuotes(OracleField(q, "TRIGGER_BODY")));
    // DESCRIPTION is the trigger's header as written (name, timing, events,
    // table), not a comment: Oracle keeps no comments on triggers, and the
    // header is read from the DDL.
    trg->Active = OracleField(q, "STATUS") != "DISABLED";
    // The ALTER TRIGGER that the DDL ends with is left to the status above.
    trg->SetSourceDefinition(OracleDDLText(OracleField(q, "DDL")));
    const std::string name = trg->ObjName();
    File(std::move(trg), name);
    AppProcessMessages();
  }
  CloseQuery();
}

// ---- indexes and keys --------------------------------------------------------------------------

void TOracleDBExtract::ExtractIndexes() {
  DoLogNextLine("Extracting indexes...");
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> sub = NewQuery();
  // The indexes of primary and unique keys come with their constraints.
  SetQueryLines({"select i.index_name, i.index_type, i.table_owner, i.table_name,",
                 "i.table_type, i.uniqueness, i.compression, i.tablespace_name,", "i.logging",
                 "from sys.user_indexes i", "where i.table_type = 'TABLE' and i.index_name not like 'SYS%' ",
                 "and not exists (select c.constraint_name from sys.user_constraints c",
                 "where c.index_name = i.index_name and c.constraint_type in ('P', 'U') )", "order by i.index_name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto idx = std::make_unique<TIdxData>(Model());
    idx->SetObjName(OracleField(q, "INDEX_NAME"));
    idx->TblName = OracleField(q, "TABLE_NAME");
    idx->Unique = OracleField(q, "UNIQUENESS") == "UNIQUE";
    // A DESC column is listed under a hidden name; its expression names
    // the table's column.
    OracleOpenSub(*sub, {"select c.index_name, c.table_name, c.column_name,", "c.column_position, c.descend, e.column_expression",
                   "from sys.user_ind_columns c", "left join sys.user_ind_expressions e on e.index_name = c.index_name",
                   "                                    and e.column_position = c.column_position",
                   "where c.index_name = " + OracleStringLiteral(idx->ObjName()), "order by c.column_position"});
    for (; !sub->Eof(); sub->Next()) {
      std::string column = OracleField(*sub, "COLUMN_NAME");
      if (auto named = OracleQuotedColumn(OracleField(*sub, "COLUMN_EXPRESSION"))) column = *named;
      auto fld = std::make_unique<TFldData>(Model(), nullptr);
      fld->SetObjName(column);
      if (OracleField(*sub, "DESCEND") == "DESC") fld->IndexSortType = 2;
      idx->Flds.Add(column, std::move(fld));
    }
    OracleCloseSub(*sub);
    const std::string name = idx->ObjName();
    File(std::move(idx), name);
    AppProcessMessages();
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractPrimaryKeys() {
  DoLogNextLine("Extracting primary keys...");
  ExtractKeys('P', TConstraintType::ctPKey);
}

void TOracleDBExtract::ExtractUniques() {
  DoLogNextLine("Extracting unique constraints...");
  ExtractKeys('U', TConstraintType::ctUnique);
}

void TOracleDBExtract::ReadKeyColumns(TQORQuery& aSub, TCtrData& aCtr, const std::string& aServerName, bool aForeign) {
  // By the server's full name, also when it went to SysName.
  std::vector<std::string> lines;
  if (aForeign)
    lines = {"select c.column_name, c.position, c2.column_name r_column_name", "from sys.user_cons_columns c",
             "join sys.user_constraints c1 on c1.constraint_name = c.constraint_name",
             "join sys.user_cons_columns c2 on c2.constraint_name = c1.r_constraint_name",
             "                             and c2.position = c.position"};
  else
    lines = {"select c.column_name, c.position", "from sys.user_cons_columns c"};
  lines.insert(lines.end(), {"where c.constraint_name = " + OracleStringLiteral(aServerName),
                             "and c.table_name = " + OracleStringLiteral(aCtr.TblName()), "order by c.position"});
  OracleOpenSub(aSub, lines);
  for (; !aSub.Eof(); aSub.Next()) {
    aCtr.Flds.Add(OracleField(aSub, "COLUMN_NAME"), nullptr);
    if (aForeign) aCtr.RefFlds.Add(OracleField(aSub, "R_COLUMN_NAME"), nullptr);
  }
  OracleCloseSub(aSub);
}

void TOracleDBExtract::ExtractKeys(char aType, TConstraintType aCtType) {
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> sub = NewQuery();
  SetQueryLines({"select c.constraint_name, c.table_name, c.constraint_type", "from sys.user_constraints c",
                 std::string("where c.constraint_type = '") + aType + "' ", "order by c.table_name, c.constraint_name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(aCtType);
    const std::string serverName = OracleField(q, "CONSTRAINT_NAME");
    SetOracleConstraintName(*ctr, serverName);
    ctr->SetTblName(OracleField(q, "TABLE_NAME"));
    ReadKeyColumns(*sub, *ctr, serverName, false);
    const std::string def = ctr->Def();
    File(std::move(ctr), def);
    AppProcessMessages();
  }
  CloseQuery();
}

void TOracleDBExtract::ExtractForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  TQORQuery& q = Query();
  std::unique_ptr<TQORQuery> sub = NewQuery();
  SetQueryLines({"select c.constraint_name, c.table_name, c.constraint_type,",
                 "c.delete_rule, c.r_constraint_name, c1.table_name r_table_name", "from sys.user_constraints c",
                 "join sys.user_constraints c1 on c1.constraint_name = c.r_constraint_name",
                 "where c.constraint_type = 'R' ", "order by c.table_name, c.constraint_name"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctFKey);
    const std::string serverName = OracleField(q, "CONSTRAINT_NAME");
    SetOracleConstraintName(*ctr, serverName);
    ctr->SetTblName(OracleField(q, "TABLE_NAME"));
    ctr->SetRefTblName(OracleField(q, "R_TABLE_NAME"));
    const std::string rule = OracleField(q, "DELETE_RULE");
    if (rule == "CASCADE")
      ctr->OnDelete = TUDAction::udaCascade;
    else if (rule == "SET NULL")
      ctr->OnDelete = TUDAction::udaNull;
    else if (rule == "NO ACTION")
      ctr->OnDelete = TUDAction::udaNoAction;
    ReadKeyColumns(*sub, *ctr, serverName, true);
    const std::string def = ctr->Def();
    File(std::move(ctr), def);
    AppProcessMessages();
  }
  CloseQuery();
}

// ---- the body pass -----------------------------------------------------------------------------

void TOracleDBExtract::ExtractBodies() {
  DoLogNextLine("Parsing bodies...");
  TCustomObjs* model = Model();
  auto parser = std::make_unique<TOracleParser>(this);
  parser->SetObjs(model);
  parser->OnErrorMessage = fOnErrorMessage;
  // The line feeds of each text report the line reached within it.
  parser->OnProgressUpdate = fOnProgressUpdate;
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&model->Dmn, &model->Tbl, &model->Viw, &model->Prc, &model->Trg, &model->Pkg}) {
    const int count = list->Count();
    for (int i = 0; i < count; ++i) {
      parser->ParseObjText((*list)[i]);
      AppProcessMessages();
    }
  }
  DoLogNextLine("Linking dependencies...");
  parser->Link_Depend();
  MsgManager()->CopyFrom(parser->MsgManager());
}

}  // namespace qor
