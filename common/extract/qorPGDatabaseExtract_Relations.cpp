// The PostgreSQL live-database extractor: the readers of sequences, tables,
// views, rules, functions and procedures (each definition read by the
// parser), triggers, indexes (element lists from pg_get_indexdef) and
// constraints.
#include <cctype>
#include <string_view>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsg.h"
#include "extract/qorPGDatabaseExtract.h"
#include "extract/qorPGDatabaseExtract_Rows.h"
#include "parsers/pg/qorPGSQLParser.h"
#include "model/dialects/qorResWords.h"

namespace qor {

using TLines = std::vector<std::string>;
using namespace pgrows;

namespace {

// A definition as the server gives it, without the blanks and control
// characters around it: its line breaks made CR LF, as a script's are read,
// except inside its literals and quoted names.
std::string ServerText(const std::string& aText) { return Trim(NormalizeLineBreaksOutsideQuotes(Trim(aText))); }

// Quoted names and literals as the server prints them.
constexpr TSqlQuotes kPGExtractQuotes{"\"'", ""};
// A warning names this many objects of its kind, and counts the rest.
constexpr int kPassedOverNamed = 10;

// The text from aOpen (a "(") to its matching ")", both included; quoted
// names and literals are passed over whole. Empty when it does not close.
std::string Parenthesized(const std::string& aText, std::size_t aOpen) {
  const std::size_t close = ClosingParen(aText, aOpen, kPGExtractQuotes);
  return close == std::string::npos ? std::string() : aText.substr(aOpen, close - aOpen + 1);
}

// The elements of "(a, b DESC, lower(c))" split at the commas outside
// parentheses and quotes, trimmed.
std::vector<std::string> SplitElements(const std::string& aList) {
  return SplitOutsideParens(aList.size() < 2 ? std::string_view() : std::string_view(aList).substr(1, aList.size() - 2),
                            ',', kPGExtractQuotes);
}

// A column name as the server prints it, unquoted; empty when aText is more
// than a name.
std::string PlainName(const std::string& aText) {
  if (aText.size() >= 2 && aText.front() == '"' && aText.back() == '"') {
    std::string name;
    for (std::size_t i = 1; i + 1 < aText.size(); ++i) {
      if (aText[i] == '"') {
        if (aText[i + 1] != '"') return {};
        ++i;
      }
      name += aText[i];
    }
    return name;
  }
  for (const char c : aText)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80))
      return {};
  return aText;
}

void SetOnAction(TUDAction& aAction, const std::string& aCode) {
  switch (aCode.empty() ? ' ' : aCode[0]) {
    case 'a': aAction = TUDAction::udaNoAction; break;
    case 'r': aAction = TUDAction::udaRestrict; break;
    case 'c': aAction = TUDAction::udaCascade; break;
    case 'n': aAction = TUDAction::udaNull; break;
    case 'd': aAction = TUDAction::udaDefault; break;
    default: break;
  }
}

}  // namespace

// ---- sequences ---------------------------------------------------------------------------------

// A sequence that an identity column or a serial column owns is the
// column's: the column is read as identity or serial, and creating it
// creates the sequence. Any other owning column is kept in OwnedBy.
TLines TPGDBExtract::SequencesSQL() const {
  const bool v10 = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x);
  TLines lines{" SELECT n.nspname AS schemaname, c.relname AS SEQNAME,"};
  if (v10)
    lines.insert(lines.end(), {"s.seqstart, s.seqincrement, s.seqmax, s.seqmin, s.seqcache, s.seqcycle,",
                               "pg_catalog.format_type(s.seqtypid, null) as seqtype,"});
  lines.insert(lines.end(),
               {"dep.deptype as owndeptype, dn.nspname as ownschema, dt.relname as owntable, da.attname as owncolumn,",
                "(da.atttypid in (20, 21, 23) and exists (select 1 from pg_catalog.pg_attrdef ad",
                "   where ad.adrelid = da.attrelid and ad.adnum = da.attnum",
                "   and pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) like 'nextval(%')",
                "   and c.relname = dt.relname || '_' || da.attname || '_seq'",
                "   and c.relnamespace = dt.relnamespace" +
                    (v10 ? " and " + PGSerialShapeSQL("c.oid", "da.atttypid") : std::string()) + ") as ownserial,",
                "pg_catalog.obj_description(c.oid, 'pg_class') as description,",
                "pg_get_userbyid(c.relowner) AS seqowner",
                " FROM pg_catalog.pg_class c",
                " LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"});
  if (v10) lines.push_back(" LEFT JOIN pg_catalog.pg_sequence s ON s.seqrelid = c.oid");
  lines.insert(lines.end(),
               {" LEFT JOIN pg_catalog.pg_depend dep ON dep.classid = 'pg_catalog.pg_class'::pg_catalog.regclass",
                "   AND dep.objid = c.oid AND dep.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass",
                "   AND dep.refobjsubid > 0 AND dep.deptype in ('a', 'i')",
                " LEFT JOIN pg_catalog.pg_class dt ON dt.oid = dep.refobjid",
                " LEFT JOIN pg_catalog.pg_namespace dn ON dn.oid = dt.relnamespace",
                " LEFT JOIN pg_catalog.pg_attribute da ON da.attrelid = dep.refobjid AND da.attnum = dep.refobjsubid",
                " WHERE c.relkind = 'S' ", " AND " + PGSystemSchemaFilter("n"),
                " AND " + PGNotExtensionMember("pg_class", "c.oid"), " ORDER BY n.nspname, c.relname"});
  return lines;
}

void TPGDBExtract::ReadSequenceValues(TQORQuery& aQuery, TGnrData& aGnr, const std::string& aType) {
  const std::string increment = RowText(aQuery, "SEQINCREMENT");
  const bool descending = !increment.empty() && increment[0] == '-';
  const std::string min = RowText(aQuery, "SEQMIN");
  const std::string max = RowText(aQuery, "SEQMAX");
  const std::string start = RowText(aQuery, "SEQSTART");
  if (min != (descending ? PGSequenceTypeMin(aType) : "1")) {
    aGnr.MinValue = min;
    aGnr.NoMinValue = false;
  }
  if (max != (descending ? "-1" : PGSequenceTypeMax(aType))) {
    aGnr.SetMaxValue(max);
    aGnr.NoMaxValue = false;
  }
  if (start != (descending ? max : min)) aGnr.StartWith = start;
  aGnr.Cycle = RowBool(aQuery, "SEQCYCLE");
  aGnr.IncrementBy = increment;
  aGnr.SetCache(RowText(aQuery, "SEQCACHE"));
}

void TPGDBExtract::ExtractSequences() {
  DoLogNextLine("Extracting sequences...");
  const bool v10 = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x);
  TQORQuery& q = Query();
  SetQueryLines(SequencesSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string depType = RowText(q, "OWNDEPTYPE");
    if (depType == "i" || (depType == "a" && RowBool(q, "OWNSERIAL"))) continue;
    auto gnr = std::make_unique<TGnrData>(Model(), nullptr);
    gnr->SetObjName(RowText(q, "SEQNAME"));
    gnr->SetOwnUser(RowText(q, "SEQOWNER"));
    gnr->SetSchema(RowText(q, "SCHEMANAME"));
    gnr->SetDescription(Description(q));
    if (depType == "a")
      gnr->OwnedBy = PGQuoteIdent(RowText(q, "OWNSCHEMA")) + "." + PGQuoteIdent(RowText(q, "OWNTABLE")) + "." +
                     PGQuoteIdent(RowText(q, "OWNCOLUMN"));
    if (v10) {
      const std::string type = RowText(q, "SEQTYPE");
      // bigint is what a sequence without AS has.
      if (type != "bigint") ApplyTypeName(*gnr->FldData(), type, 0, 0, 0);
      ReadSequenceValues(q, *gnr, type);
    }
    LogObject(gnr->ObjFullName());
    AddObj(std::move(gnr));
    AppProcessMessages();
    if (StopRequested()) break;
  }
  CloseQuery();
  if (v10 || StopRequested()) return;
  // Older servers keep a sequence's settings in the sequence itself.
  for (const auto& entry : Model()->Gnr) {
    auto* gnr = entry.Obj.get();
    if (!gnr) continue;
    SetQueryLines({"SELECT * FROM " + gnr->ObjFullName()});
    q.Open();
    gnr->StartWith = RowText(q, "START_VALUE");
    const std::string min = RowText(q, "MIN_VALUE");
    if (min != "1") gnr->MinValue = min;
    gnr->Cycle = RowBool(q, "IS_CYCLED");
    gnr->SetCache(RowText(q, "CACHE_VALUE"));
    gnr->IncrementBy = RowText(q, "INCREMENT_BY");
    const std::string max = RowText(q, "MAX_VALUE");
    if (max != "9223372036854775807") gnr->SetMaxValue(max);
    CloseQuery();
  }
}

// ---- tables and views ----------------------------------------------------------------------------

namespace {

// The relation kinds of the relation queries and their column queries.
const std::string kPGTableKinds = "in ('r', 'p') ";
const std::string kPGViewKinds = "= 'v'";

}  // namespace

// The tables and the views: the same relation query, the columns and the
// relation kinds of each.
TLines TPGDBExtract::RelationsSQL(const TLines& aColumns, const std::string& aKinds) const {
  TLines select = aColumns;
  TLines from{"   FROM pg_catalog.pg_class c", "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
              "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
              "   LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid",
              "                                            and (d.objsubid = 0 or d.objsubid is null)",
              "                                            and d.classoid = " + std::to_string(PGClassOID)};
  AddOwner(select, from, "c.relowner");
  from.insert(from.end(), {"  WHERE c.relkind " + aKinds, "  AND " + PGSystemSchemaFilter("n"),
                           "  AND " + PGNotExtensionMember("pg_class", "c.oid"), "  ORDER BY n.nspname, c.relname"});
  select.insert(select.end(), from.begin(), from.end());
  return select;
}

TLines TPGDBExtract::TablesSQL() const {
  // Partitioned tables are tables too. A partition names its parent and its
  // bound, a partitioned table its key, a child the parents it inherits
  // from (quoted as a script writes them, in their order).
  TLines columns{" SELECT n.nspname AS schemaname, c.relname AS tablename, pg_get_userbyid(c.relowner) AS tableowner,",
                 "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
                 AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x) ? "        c.relhastriggers AS hastriggers,"
                                                                     : "        c.reltriggers > 0 AS hastriggers,",
                 AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x) ? "        c.relpersistence," : "",
                 "        pg_catalog.array_to_string(c.reloptions, chr(10)) as reloptions,",
                 "        (select pg_catalog.array_to_string(tt.reloptions, chr(10)) from pg_catalog.pg_class tt"
                 " where tt.oid = c.reltoastrelid) as toast_options,",
                 "        c.oid, d.description"};
  const std::string parents =
      "(select string_agg(pg_catalog.quote_ident(pn.nspname) || '.' || pg_catalog.quote_ident(pc.relname), ', '"
      " order by i.inhseqno) from pg_catalog.pg_inherits i join pg_catalog.pg_class pc on pc.oid = i.inhparent"
      " join pg_catalog.pg_namespace pn on pn.oid = pc.relnamespace where i.inhrelid = c.oid)";
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x))
    Append(columns, {"        , c.relispartition,",
                     "        case when c.relkind = 'p' then pg_catalog.pg_get_partkeydef(c.oid) end as partkey,",
                     "        case when c.relispartition then " + parents +
                         " || ' ' || pg_catalog.pg_get_expr(c.relpartbound, c.oid) end as partof,",
                     "        case when not c.relispartition then " + parents + " end as parents"});
  else if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x))
    columns.push_back("        , " + parents + " as parents");
  return RelationsSQL(columns, kPGTableKinds);
}

TLines TPGDBExtract::ViewsSQL() const {
  return RelationsSQL({" SELECT n.nspname AS schemaname, c.relname AS tablename,",
                       "        pg_get_userbyid(c.relowner) AS tableowner,",
                       "        t.spcname AS \"tablespace\", d.description,",
                       "        pg_catalog.array_to_string(c.reloptions, chr(10)) as reloptions,",
                       "        c.oid, pg_catalog.pg_get_viewdef(c.oid) as view_def"},
                      kPGViewKinds);
}

void TPGDBExtract::ReadRelation(TRelationColumns& aColumns, TDbObj& aRelation, TOwnedNamedList<TFldData>& aFlds,
                                bool aOwnOnly) {
  TQORQuery& q = Query();
  aRelation.SetObjName(RowText(q, "TABLENAME"));
  aRelation.SetOwnUser(HasOwnerSource() ? RowText(q, "ROLNAME") : RowText(q, "TABLEOWNER"));
  aRelation.SetSchema(RowText(q, "SCHEMANAME"));
  aRelation.SetDescription(Description(q));
  if (const auto found = aColumns.find(RowOid(q, "OID")); found != aColumns.end()) {
    auto* table = ObjAs<TTblData>(&aRelation);
    for (TRelationColumn& column : found->second) {
      if (aOwnOnly && column.Inherited) {
        // What the child holds of a column it inherits: its default, of
        // which the model keeps what differs from the inherited one.
        const TFldData& fld = *column.Fld;
        if (table && !fld.Identity && fld.Rare().GeneratedAs.empty())
          PGSetChildDefault(*table, fld.ObjName(), fld.DefValue());
        continue;
      }
      column.Fld->OwnName = aRelation.ObjName();
      column.Fld->OwnObj = &aRelation;
      const std::string name = column.Fld->ObjName();
      aFlds.Add(name, std::move(column.Fld));
    }
    aColumns.erase(found);
  }
  LogObject(aRelation.ObjFullName());
}

void TPGDBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  TQORQuery& q = Query();
  TRelationColumns columns = ReadRelationColumns(q, kPGTableKinds);
  SetQueryLines(TablesSQL());
  q.Open();
  const bool v9 = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x);
  const bool v10 = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x);
  std::vector<TTblData*> children;
  for (; !q.Eof(); q.Next()) {
    auto tbl = std::make_unique<TTblData>(Model());
    // A partition has its parent's columns as a script's PARTITION OF
    // gives them; a child of INHERITS its own columns alone.
    const bool partition = v10 && RowBool(q, "RELISPARTITION");
    if (partition) tbl->EditRare().Partition2 = RowText(q, "PARTOF");
    if (v10) {
      if (const std::string key = RowText(q, "PARTKEY"); !key.empty()) tbl->EditRare().Partition1 = key;
    }
    if (v9 && !partition) {
      if (const std::string parents = RowText(q, "PARENTS"); !parents.empty()) tbl->EditRare().Inherits = parents;
    }
    ReadRelation(columns, *tbl, tbl->Flds, !partition);
    tbl->NoLogging = v9 && RowText(q, "RELPERSISTENCE") == "u";
    // The options of its TOAST table are the table's, named toast.*, as a
    // script sets them.
    std::vector<std::string> options = SplitLines(RowText(q, "RELOPTIONS"));
    for (const std::string& option : SplitLines(RowText(q, "TOAST_OPTIONS")))
      if (!option.empty()) options.push_back("toast." + option);
    std::erase_if(options, [](const std::string& aOption) { return aOption.empty(); });
    if (!options.empty()) tbl->Storage = PgWithOptions(std::move(options));
    TTblData* filed = AddObj(std::move(tbl));
    if (filed && (!filed->Rare().Partition2.empty() || !filed->Rare().Inherits.empty())) children.push_back(filed);
    AppProcessMessages();
    if (StopRequested()) break;
  }
  CloseQuery();
  // A partition or child is made after its parents, as in a script.
  for (TTblData* child : children) {
    std::vector<std::string> parents = PGParentKeys(child->Rare().Inherits);
    if (!child->Rare().Partition2.empty())
      parents.push_back(PGTableKey(PGPartitionParts(child->Rare().Partition2).first));
    for (const std::string& key : parents)
      if (TTblData* parent = fParser->Objs->GetTable(key)) fParser->AddDependency(child, parent, "");
  }
  if (!children.empty()) PGKeepOwnChildDefaults(*fParser->Objs);
}

void TPGDBExtract::WarnPassedOver() {
  // One warning per kind, naming its first few objects, as a script's
  // reader names them. An owner is named where it is not the database's and
  // the update gives it to no object it makes (a relation's, routine's,
  // type's or domain's it gives back).
  TQORQuery& q = Query();
  SetQueryLines({"select 'CREATE MATERIALIZED VIEW' as kind, 1 as k, m.schemaname || '.' || m.matviewname as name",
                 "from pg_catalog.pg_matviews m",
                 "where m.schemaname not in ('information_schema', 'pg_catalog')",
                 "union all",
                 "select 'CREATE POLICY', 2, p.policyname || ' ON ' || p.schemaname || '.' || p.tablename",
                 "from pg_catalog.pg_policies p",
                 "where p.schemaname not in ('information_schema', 'pg_catalog')",
                 "union all",
                 "select 'OWNER TO of', 3, o.name from (",
                 "  select n.nspname, n.nspname || '.' || c.relname as name, c.relowner as owner, c.oid,",
                 "    'pg_class'::regclass as cls",
                 "  from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
                 "  where c.relkind in ('m', 'f')",
                 "  union all",
                 "  select n.nspname, n.nspname, n.nspowner, n.oid, 'pg_namespace'::regclass",
                 "  from pg_catalog.pg_namespace n where n.nspname <> 'public'",
                 ") o",
                 "where o.owner <> (select d.datdba from pg_catalog.pg_database d",
                 "    where d.datname = current_database())",
                 "  and o.nspname not in ('information_schema', 'pg_catalog')",
                 "  and o.nspname not like 'pg\\_temp\\_%' and o.nspname not like 'pg\\_toast%'",
                 "  and not exists (select 1 from pg_catalog.pg_depend e",
                 "    where e.classid = o.cls and e.objid = o.oid and e.deptype = 'e')",
                 "union all",
                 "select 'ROW LEVEL SECURITY of', 4, n.nspname || '.' || c.relname",
                 "from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
                 "where c.relrowsecurity or c.relforcerowsecurity", "order by 2, 3"});
  q.Open();
  std::string kind, names;
  int named = 0;
  auto warn = [&] {
    if (named > kPassedOverNamed) names += " and " + std::to_string(named - kPassedOverNamed) + " more";
    if (!kind.empty()) MsgManager()->AddMsg("Not compared: " + kind + names + " passed over", TMsgType::mt_Wrn);
  };
  for (; !q.Eof(); q.Next()) {
    if (RowText(q, "KIND") != kind) {
      warn();
      kind = RowText(q, "KIND");
      names.clear();
      named = 0;
    }
    if (++named <= kPassedOverNamed) names += (named == 1 ? " " : ", ") + RowText(q, "NAME");
    if (kind == "CREATE MATERIALIZED VIEW") fParser->Objs->PGMatViews.push_back(RowText(q, "NAME"));
  }
  warn();
  CloseQuery();
  // The columns the materialized views read: the server refuses to change
  // their type under them (the comparison leaves such a change out).
  SetQueryLines({"select n.nspname as sch, c.relname as tbl, a.attname as col,",
                 "  string_agg(distinct mn.nspname || '.' || mv.relname, ', ') as readers",
                 "from pg_catalog.pg_depend d",
                 "join pg_catalog.pg_rewrite r on r.oid = d.objid",
                 "join pg_catalog.pg_class mv on mv.oid = r.ev_class and mv.relkind = 'm'",
                 "join pg_catalog.pg_namespace mn on mn.oid = mv.relnamespace",
                 "join pg_catalog.pg_class c on c.oid = d.refobjid and c.oid <> mv.oid",
                 "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
                 "join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum = d.refobjsubid",
                 "where d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass",
                 "  and d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass and d.refobjsubid > 0",
                 "group by 1, 2, 3"});
  q.Open();
  for (; !q.Eof(); q.Next())
    if (TFldData* fld = fParser->Objs->GetTableField(QualifiedName(RowText(q, "SCH"), RowText(q, "TBL")),
                                                     RowText(q, "COL")))
      fld->EditRare().ReadByMatViews = RowText(q, "READERS");
  CloseQuery();
}

void TPGDBExtract::ExtractViews() {
  DoLogNextLine("Extracting views...");
  TQORQuery& q = Query();
  TRelationColumns columns = ReadRelationColumns(q, kPGViewKinds);
  SetQueryLines(ViewsSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto viw = std::make_unique<TViwData>(Model());
    // The server ends the query it prints with ";", which the view's text
    // as a script holds it does not.
    std::string body = ServerText(RowText(q, "VIEW_DEF"));
    if (!body.empty() && body.back() == ';') body = TrimRight(body.substr(0, body.size() - 1));
    viw->SetBody(body);
    if (const std::string options = RowText(q, "RELOPTIONS"); !options.empty())
      viw->Options = PgWithOptions(SplitLines(options));
    ReadRelation(columns, *viw, viw->Flds);
    AddObj(std::move(viw));
    AppProcessMessages();
    if (StopRequested()) break;
  }
  CloseQuery();
}

// ---- rules -----------------------------------------------------------------------------------------

TLines TPGDBExtract::RulesSQL() {
  return {"select r.oid, r.rulename, r.ev_class, r.ev_type,",
          "r.ev_enabled, r.is_instead, r.ev_qual, r.ev_action, c.relname,",
          "pg_catalog.pg_get_ruledef(r.oid) rule_defn, n.nspname SCHNAME",
          "from pg_catalog.pg_rewrite r",
          "left join pg_catalog.pg_class c on c.oid=r.ev_class",
          "LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
          " where r.rulename <> '_RETURN' ",
          "  AND " + PGSystemSchemaFilter("n"),
          // The rules of an extension's table (postgis's geometry_columns) are the extension's.
          "  AND " + PGNotExtensionMember("pg_class", "r.ev_class"),
          "order by r.rulename"};
}

void TPGDBExtract::ExtractRules() {
  DoLogNextLine("Extracting rules...");
  TQORQuery& q = Query();
  SetQueryLines(RulesSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto rul = std::make_unique<TRulData>(Model());
    rul->SetObjName(RowText(q, "RULENAME"));
    rul->TblName = RowText(q, "RELNAME");
    rul->SetSchema(RowText(q, "SCHNAME"));
    switch (RowInt(q, "EV_TYPE")) {
      case 1: rul->Event = TInsUpdDelType::iudSelect; break;
      case 2: rul->Event = TInsUpdDelType::iudUpdate; break;
      case 3: rul->Event = TInsUpdDelType::iudInsert; break;
      case 4: rul->Event = TInsUpdDelType::iudDelete; break;
      default: break;
    }
    if (RowBool(q, "IS_INSTEAD")) rul->Action = "INSTEAD";
    rul->SetText(fParser->ExprRemoveParents(ServerText(RowText(q, "RULE_DEFN"))));
    LogObject(rul->ObjFullName());
    AddObj(std::move(rul));
    AppProcessMessages();
  }
  CloseQuery();
}

// ---- functions and triggers -----------------------------------------------------------------------

// Aggregates have no definition the server prints (pg_get_functiondef
// raises on them) and no place in the model: they are left out by their
// kind, as are the members of extensions, which the extension creates.
TLines TPGDBExtract::FunctionsSQL() const {
  TLines select{"select p.proname, p.prosrc, ns.nspname, l.lanname, p.provolatile,",
                "p.proisstrict, p.pronargs, p.proretset, p.probin,", "p.prorettype,",
                "array_to_string(p.proargnames, cast(' ' as text)) as argnames,"};
  if (IsPgProArgModes) select.push_back("array_to_string(p.proargmodes, cast(' ' as text)) as argmodes,");
  select.push_back("p.proargtypes as argtypes, pg_catalog.pg_get_functiondef(p.oid) as func_defn,");
  select.push_back("pg_catalog.obj_description(p.oid, 'pg_proc') as description");
  TLines from{"from pg_catalog.pg_proc p", "join pg_catalog.pg_namespace ns on ns.oid = p.pronamespace",
              "join pg_catalog.pg_language l on l.oid = p.prolang and l.lanname not in ('internal')"};
  AddOwner(select, from, "p.proowner");
  from.push_back("where " + PGSystemSchemaFilter("ns"));
  from.push_back(AtLeast(TPGSQLServerVersionType::st_PostgreSQL_11x) ? "and p.prokind in ('f', 'p', 'w')"
                                                                      : "and not p.proisagg");
  from.insert(from.end(), {"and not exists (select 1 from pg_catalog.pg_depend e",
                           "  where e.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass and e.objid = p.oid",
                           "  and e.deptype = 'e')",
                           "order by ns.nspname, p.proname, p.oid"});
  select.insert(select.end(), from.begin(), from.end());
  return select;
}

void TPGDBExtract::ExtractFunctions() {
  DoLogNextLine("Extracting functions...");
  TQORQuery& q = Query();
  SetQueryLines(FunctionsSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(Model());
    prc->Func = true;
    prc->SetObjName(RowText(q, "PRONAME"));
    prc->SetSchema(RowText(q, "NSPNAME"));
    prc->SetDescription(Description(q));
    if (HasOwnerSource()) prc->SetOwnUser(RowText(q, "ROLNAME"));
    prc->Language = RowText(q, "LANNAME");
    // The source as the server keeps it, byte for byte (its literals'
    // line breaks are data); the parser reads the whole definition the same
    // way.
    std::string body = RowText(q, "PROSRC");
    if (!body.empty() && body.back() == ';') body.pop_back();
    prc->SetBody(body);
    prc->ObjFile = RowText(q, "PROBIN");
    if (prc->ObjFile == "-") prc->ObjFile.clear();
    prc->SetText(Trim(RowText(q, "FUNC_DEFN")));
    const std::string volatility = RowText(q, "PROVOLATILE");
    if (volatility == "i") prc->Volatile = "IMMUTABLE";
    else if (volatility == "s") prc->Volatile = "STABLE";
    prc->ProcStrict = RowBool(q, "PROISSTRICT");
    prc->RetSetOf = RowBool(q, "PRORETSET");
    // The server's whole definition gives parameters, result and options
    // (and tells a procedure from a function).
    fParser->ParseObjText(prc.get());
    prc->SetText({});
    LogObject(prc->ObjFullName());
    AddObj(std::move(prc));
    AppProcessMessages();
  }
  CloseQuery();
}

// Internal triggers (those of foreign keys and deferrable keys) belong to
// their constraints.
TLines TPGDBExtract::TriggersSQL() const {
  TLines lines{"select t.tgname, t.tgtype, t.tgenabled, tb.relname, ns.nspname,",
               "pg_catalog.pg_get_triggerdef(t.oid) as trg_defn,",
               "pg_catalog.obj_description(t.oid, 'pg_trigger') as description",
               "from pg_catalog.pg_trigger t",
               "join pg_catalog.pg_class tb on tb.oid = t.tgrelid",
               "join pg_catalog.pg_namespace ns on ns.oid = tb.relnamespace",
               "where " + PGSystemSchemaFilter("ns"),
               // The triggers of an extension's table are the extension's.
               "and " + PGNotExtensionMember("pg_class", "tb.oid"),
               "and (t.tgconstrrelid = 0 or t.tgconstrrelid is Null)"};
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) lines.push_back("and not t.tgisinternal");
  // A partition's clone of its parent's trigger is the parent's.
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_11x))
    Append(lines, {"and not exists (select 1 from pg_catalog.pg_depend pd where pd.classid = "
                   "'pg_catalog.pg_trigger'::pg_catalog.regclass and pd.objid = t.oid and pd.deptype = 'P')"});
  lines.push_back("order by ns.nspname, tb.relname, t.tgname");
  return lines;
}

void TPGDBExtract::ExtractTriggers() {
  DoLogNextLine("Extracting triggers...");
  TQORQuery& q = Query();
  SetQueryLines(TriggersSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(Model());
    trg->SetObjName(RowText(q, "TGNAME"));
    // The trigger lives in its table's schema, which also finds the table.
    trg->SetSchema(RowText(q, "NSPNAME"));
    trg->SetOwnName(RowText(q, "RELNAME"));
    const std::int32_t type = RowInt(q, "TGTYPE");
    if (type & 1) trg->ForEachRow = true;
    else trg->ForEachStatement = true;
    trg->BefAft = (type & 64) ? TBefAftType::baInsteadOf : (type & 2) ? TBefAftType::baBefore : TBefAftType::baAfter;
    if (type & 4) trg->InsUpdDel.Insert(TInsUpdDelType::iudInsert);
    if (type & 8) trg->InsUpdDel.Insert(TInsUpdDelType::iudDelete);
    if (type & 16) trg->InsUpdDel.Insert(TInsUpdDelType::iudUpdate);
    trg->SetText(ServerText(RowText(q, "TRG_DEFN")));
    // ALTER TABLE ... DISABLE TRIGGER.
    trg->Active = RowText(q, "TGENABLED") != "D";
    trg->SetDescription(Description(q));
    LogObject(trg->ObjFullName());
    AddObj(std::move(trg));
    AppProcessMessages();
  }
  CloseQuery();
}

// ---- indexes and constraints -------------------------------------------------------------------------

std::string TPGDBExtract::KeyColumnsSQL(const std::string& aRelation, const std::string& aKeyArray,
                                        const std::string& aPrefix, bool aFromZero) {
  std::string s;
  for (int i = 1; i <= kMaxKeyColumns; ++i) {
    const std::string n = std::to_string(i);
    const std::string a = "a" + n;
    s += "\r\n ,(select " + a + ".attname from pg_attribute " + a + " where " + a + ".attrelid = " + aRelation +
         " and " + a + ".attnum = " + aKeyArray + "[" + std::to_string(aFromZero ? i - 1 : i) + "]) as " + aPrefix +
         n;
  }
  return s;
}

void TPGDBExtract::ReadKeyColumns(TQORQuery& aQuery, TOwnedNamedList<TFldData>& aList, const std::string& aPrefix) {
  for (int i = 1; i <= kMaxKeyColumns; ++i) {
    const std::string name = RowText(aQuery, aPrefix + std::to_string(i));
    if (name.empty()) break;
    aList.Add(name, nullptr);
  }
}

// An index is left out when it is its own table's primary key, unique or
// exclusion constraint (the constraint that owns it), whatever other
// constraints in the database are named.
TLines TPGDBExtract::IndexesSQL() const {
  const bool owned = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x);
  return {"select ic.relname as index_name, tc.relname as table_name, i.indnatts,",
          "i.indisunique, i.indisprimary, i.indisclustered, i.indkey,",
          "i.indexrelid, i.indrelid, ic.relam, am.amname, n.nspname,",
          "pg_catalog.pg_get_indexdef(i.indexrelid) as index_def,",
          "pg_catalog.pg_get_expr(i.indpred, i.indrelid) as index_where,",
          "pg_catalog.array_to_string(ic.reloptions, chr(10)) as index_options,",
          "pg_catalog.obj_description(i.indexrelid, 'pg_class') as description",
          "from pg_index i",
          "join pg_class ic on ic.oid = indexrelid",
          "join pg_class tc on tc.oid = indrelid",
          owned ? "left join pg_constraint c on c.conindid = i.indexrelid and c.conrelid = i.indrelid"
                  " and c.contype in ('p', 'u', 'x')"
                : "left join pg_constraint c on c.conname = ic.relname and c.conrelid = i.indrelid"
                  " and c.contype in ('p', 'u', 'x')",
          "left join pg_catalog.pg_am am on am.oid = ic.relam",
          "join pg_catalog.pg_namespace n on n.oid = tc.relnamespace",
          "where (not i.indisprimary)",
          " and c.conname is null",
          "and " + PGSystemSchemaFilter("n"),
          // The indexes of an extension's table are the extension's.
          "and " + PGNotExtensionMember("pg_class", "tc.oid"),
          // A partition's index attached to its parent's is the parent's.
          AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x) ? "and not ic.relispartition" : "and true",
          "order by ic.relname"};
}

void TPGDBExtract::ExtractIndexes() {
  DoLogNextLine("Extracting indexes...");
  TQORQuery& q = Query();
  SetQueryLines(IndexesSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto idx = std::make_unique<TIdxData>(Model());
    idx->SetObjName(RowText(q, "INDEX_NAME"));
    idx->TblName = RowText(q, "TABLE_NAME");
    idx->SetSchema(RowText(q, "NSPNAME"));
    idx->Unique = RowBool(q, "INDISUNIQUE");
    idx->Clustered = RowBool(q, "INDISCLUSTERED");
    idx->SetDescription(Description(q));
    const std::string method = RowText(q, "AMNAME");
    if (method != "btree") idx->EditRare().IndexType = method;
    // The element list as the server prints it: plain columns (with DESC)
    // become the index's columns; expressions, operator classes, collations
    // and NULLS orders keep the list as written, as a script's index does.
    const std::string def = RowText(q, "INDEX_DEF");
    const std::string usingMethod = " USING " + method + " ";
    const std::size_t at = def.find(usingMethod);
    const std::string list = at == std::string::npos ? std::string() : Parenthesized(def, at + usingMethod.size());
    bool plain = !list.empty();
    std::vector<std::pair<std::string, bool>> columns;
    for (const std::string& element : plain ? SplitElements(list) : std::vector<std::string>()) {
      std::string text = element;
      bool desc = false;
      if (text.size() > 5 && text.compare(text.size() - 5, 5, " DESC") == 0) {
        desc = true;
        text = TrimRight(text.substr(0, text.size() - 5));
      }
      const std::string name = PlainName(text);
      if (name.empty()) {
        plain = false;
        break;
      }
      columns.emplace_back(name, desc);
    }
    if (plain) {
      for (const auto& [name, desc] : columns) {
        auto fld = std::make_unique<TFldData>(Model(), nullptr);
        fld->SetObjName(name);
        if (desc) fld->IndexSortType = 2;
        idx->Flds.Add(name, std::move(fld));
      }
    } else {
      idx->SetBody(list);
    }
    // After the elements: INCLUDE (columns) and NULLS NOT DISTINCT; the
    // storage options come from the catalog, as the server keeps them.
    std::string tail = list.empty() ? std::string() : def.substr(at + usingMethod.size() + list.size());
    tail = tail.substr(0, tail.find(" WHERE "));
    if (tail.starts_with(" INCLUDE (")) {
      for (const std::string& element : SplitElements(Parenthesized(tail, 9))) {
        const std::string name = PlainName(element);
        auto fld = std::make_unique<TFldData>(Model(), nullptr);
        fld->SetObjName(name);
        idx->EditRare().IncludeCols.Add(name, std::move(fld));
      }
    }
    std::string parameters = tail.find(" NULLS NOT DISTINCT") != std::string::npos ? "NULLS NOT DISTINCT" : "";
    const std::string options = RowText(q, "INDEX_OPTIONS");
    if (!options.empty()) {
      const std::string with = PgWithOptions(SplitLines(options));
      parameters += (parameters.empty() ? "" : " ") + with;
    }
    if (!parameters.empty()) idx->EditRare().Parameters = parameters;
    idx->EditRare().WhereCond = RowText(q, "INDEX_WHERE");
    LogObject(idx->ObjName());
    AddObj(std::move(idx));
    AppProcessMessages();
  }
  CloseQuery();
}

std::string TPGDBExtract::ExclusionBody(const std::string& aDefinition, const std::string& aIndexOptions,
                                        const std::string& aIndexSpace) const {
  // "EXCLUDE USING gist (c WITH =) INCLUDE (d) WITH (fillfactor='70')
  // WHERE ((c > 0)) DEFERRABLE": the words after EXCLUDE, the storage
  // options as the catalog keeps them and the index's tablespace (which the
  // server leaves out) before the predicate, the predicate in the form a
  // script's reads to, the deferral left to the constraint's flags.
  std::string body = ServerText(aDefinition);
  if (body.starts_with("EXCLUDE ")) body.erase(0, 8);
  for (const std::string_view tail : {" INITIALLY DEFERRED", " DEFERRABLE"})
    if (body.ends_with(tail)) body.erase(body.size() - tail.size());
  std::string where;
  if (const std::size_t at = body.find(" WHERE ("); at != std::string::npos) {
    where = " WHERE " + fParser->ExprRemoveParents(body.substr(at + 7));
    body.erase(at);
  }
  const std::size_t open = body.find('(');
  const std::size_t close = open == std::string::npos ? open : ClosingParen(body, open, kPGExtractQuotes);
  if (close != std::string::npos) {
    std::string tail = body.substr(close + 1);
    body.erase(close + 1);
    if (tail.starts_with(" INCLUDE (")) body += tail.substr(0, ClosingParen(tail, 9, kPGExtractQuotes) + 1);
  }
  if (const std::string with = PgWithOptions(SplitLines(aIndexOptions)); !with.empty()) body += " " + with;
  if (!aIndexSpace.empty()) body += " USING INDEX TABLESPACE " + PGQuoteIdent(aIndexSpace);
  return body + where;
}

TLines TPGDBExtract::ConstraintsSQL(char aKind) const {
  TLines lines{"select c.oid, c.conname, t1.relname, c.conrelid, n.nspname,",
               "c.condeferrable, c.condeferred, pg_catalog.obj_description(c.oid, 'pg_constraint') as description,"};
  if (aKind == 'f')
    lines.insert(lines.end(), {"t2.relname as relfname, n2.nspname as relfschema, c.confrelid,",
                               "c.confupdtype, c.confdeltype, c.confmatchtype,"});
  if (aKind == 'u') lines.push_back("pg_catalog.pg_get_constraintdef(c.oid) as condef,");
  if (aKind == 'x')
    lines.insert(lines.end(),
                 {"pg_catalog.pg_get_constraintdef(c.oid) as condef,",
                  "(select pg_catalog.array_to_string(ci.reloptions, chr(10)) from pg_catalog.pg_class ci"
                  " where ci.oid = c.conindid) as index_options,",
                  "(select ts.spcname from pg_catalog.pg_class ci join pg_catalog.pg_tablespace ts"
                  " on ts.oid = ci.reltablespace where ci.oid = c.conindid) as index_space,"});
  if (aKind == 'c')
    lines.push_back(AtLeast(TPGSQLServerVersionType::st_PostgreSQL_12x)
                        ? "pg_get_expr(c.conbin, c.conrelid) AS consrc,"
                        : "c.consrc,");
  if (aKind == 'c' && AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) lines.push_back("c.connoinherit,");
  lines.push_back("c.contype" + KeyColumnsSQL("c.conrelid", "c.conkey", "fld", false) +
                  (aKind == 'f' ? KeyColumnsSQL("c.confrelid", "c.confkey", "ffld", false) : std::string()));
  lines.insert(lines.end(), {"from pg_catalog.pg_constraint c", "join pg_catalog.pg_class t1 on t1.oid = c.conrelid",
                             "join pg_catalog.pg_namespace n on n.oid = t1.relnamespace"});
  if (aKind == 'f')
    lines.insert(lines.end(), {"join pg_catalog.pg_class t2 on t2.oid = c.confrelid",
                               "join pg_catalog.pg_namespace n2 on n2.oid = t2.relnamespace"});
  lines.push_back("where c.contype = '" + std::string(1, aKind) + "' ");
  lines.push_back("and " + PGSystemSchemaFilter("n"));
  // The keys and checks of an extension's table (spatial_ref_sys's) are the
  // extension's.
  lines.push_back("and " + PGNotExtensionMember("pg_class", "c.conrelid"));
  // Constraints a partition inherits from its parent are the parent's.
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_11x)) lines.push_back("and c.conparentid = 0");
  // A check a child inherits is its parent's.
  if (aKind == 'c' && AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) lines.push_back("and c.conislocal");
  lines.push_back("order by n.nspname, t1.relname, c.conname");
  return lines;
}

void TPGDBExtract::ExtractConstraints(char aKind) {
  switch (aKind) {
    case 'p': DoLogNextLine("Extracting primary keys..."); break;
    case 'u': DoLogNextLine("Extracting unique constraints..."); break;
    case 'f': DoLogNextLine("Extracting foreign keys..."); break;
    case 'x': DoLogNextLine("Extracting exclusion constraints..."); break;
    default: DoLogNextLine("Extracting check constraints..."); break;
  }
  TQORQuery& q = Query();
  SetQueryLines(ConstraintsSQL(aKind));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(aKind == 'p'   ? TConstraintType::ctPKey
                   : aKind == 'u' ? TConstraintType::ctUnique
                   : aKind == 'f' ? TConstraintType::ctFKey
                                  : TConstraintType::ctCheck);
    ctr->SetTblName(RowText(q, "RELNAME"));
    ctr->SetObjName(RowText(q, "CONNAME"));
    ctr->SetSchema(RowText(q, "NSPNAME"));
    ctr->Deferrable = RowBool(q, "CONDEFERRABLE");
    ctr->InitiallyDeferred = RowBool(q, "CONDEFERRED");
    ctr->SetDescription(Description(q));
    if (aKind == 'f') {
      ctr->SetRefTblName(RowText(q, "RELFNAME"));
      ctr->SetRefSchema(RowText(q, "RELFSCHEMA"));
      SetOnAction(ctr->OnUpdate, RowText(q, "CONFUPDTYPE"));
      SetOnAction(ctr->OnDelete, RowText(q, "CONFDELTYPE"));
      const std::string match = RowText(q, "CONFMATCHTYPE");
      switch (match.empty() ? ' ' : match[0]) {
        case 'f': ctr->Match = TMatchAction::maFull; break;
        case 'p': ctr->Match = TMatchAction::maPartial; break;
        case 's': ctr->Match = TMatchAction::maSimple; break;
        default: break;
      }
      ReadKeyColumns(q, ctr->RefFlds, "ffld");
    }
    // NULLS NOT DISTINCT is kept as a script's reader keeps it.
    if (aKind == 'u' && RowText(q, "CONDEF").starts_with("UNIQUE NULLS NOT DISTINCT"))
      ctr->EditRare().UsingIndex = "NULLS NOT DISTINCT";
    if (aKind == 'c') ctr->SetBody(fParser->ExprRemoveParents(ServerText(RowText(q, "CONSRC"))));
    if (aKind == 'c' && AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) ctr->NoInherit = RowBool(q, "CONNOINHERIT");
    if (aKind == 'x') {
      ctr->Exclusion = true;
      ctr->SetBody(ExclusionBody(RowText(q, "CONDEF"), RowText(q, "INDEX_OPTIONS"), RowText(q, "INDEX_SPACE")));
    }
    ReadKeyColumns(q, ctr->Flds, "fld");
    ctr->CheckSysName();
    LogObject(ctr->Def());
    AddObj(std::move(ctr));
    AppProcessMessages();
  }
  CloseQuery();
}

}  // namespace qor
