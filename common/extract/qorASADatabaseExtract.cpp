// The Sybase ASA live-database extractor: its steps, the database options,
// rules, defaults, user data types, tables, publications, views, routines,
// triggers and events.
#include "extract/qorASADatabaseExtract.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/asa/qorASAParser.h"

namespace qor {

namespace {

// The owner of an ASA object, which is also its schema in the model's keys.
void SetASAOwner(TDbObj& aObj, const std::string& aUser) {
  // Schema and owner come from the same user name, so two objects of one name under different
  // owners stay apart. Publications and events don't pass through here and set their owner alone.
  aObj.SetOwnUser(aUser);
  aObj.SetSchema(aUser);
}

// A schedule's time or date in the text a CREATE EVENT writes.
std::string ASATimeText(const TField& aField) {
  // Subtracting the start of the day leaves the time since midnight, and the inner floor to
  // seconds drops any fraction: 14:05:09.7 gives 14:05:09. Floor rounds downwards for moments
  // before 1970 as well, so the remainder stays between 0 and 24 hours whatever date part the
  // field carries; a plain truncating cast would make it negative there.
  const auto t = aField.AsDateTime();
  const std::chrono::hh_mm_ss hms(std::chrono::floor<std::chrono::seconds>(t - std::chrono::floor<std::chrono::days>(t)));
  // Eight characters and the closing zero fit easily, and snprintf is bounded by the buffer's size
  // anyway.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return text;
}
std::string ASADateText(const TField& aField) {
  // A calendar date can be built from whole days only, so the time of day is floored away first;
  // floor also keeps dates before 1970 on their own day.
  const std::chrono::year_month_day d(std::chrono::floor<std::chrono::days>(aField.AsDateTime()));
  char text[16];
  // Year first with slashes and leading zeros: 7 March 2024 gives 2024/03/07.
  std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return text;
}

// A bit set of days written in decimal; anything else ends the run.
std::uint32_t ASADaySet(const std::string& aText) {
  // Blanks around the number are accepted, but everything between them must be digits with at most
  // a leading minus: " 42 " gives 42, which is bits 1, 3 and 5, while "12a" stops at the a and
  // throws, as does an empty text. The message quotes the text as it came, untrimmed.
  const std::string text = Trim(aText);
  // Read as 64 bits so that a set with the highest of its 32 bits, 2147483648, parses; a signed
  // 32-bit value would report it as out of range.
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw EDatabaseError("'" + aText + "' is not a valid integer value");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

TASADBExtract::TASADBExtract() : TCatalogDBExtract(TDatabaseType::dbSybaseASA) {}

// The base class copies its part first and the ASA options follow. With no model there is nothing
// to take them from, and the connection keeps the ones it has.
void TASADBExtract::CopyServerOptionsToConnection() {
  TCatalogDBExtract::CopyServerOptionsToConnection();
  if (TCustomObjs* model = Model()) QORConnection()->SetASAServerOptions(model->ASAServerOptions());
}

// Asks the model's server version, not the connection's, and counts later versions in, which
// relies on the enumerators standing in version order. The routine and trigger queries use the
// answer to choose between the source column and the stored definition. The model must exist when
// this is called.
bool TASADBExtract::ModelFromASA8() const {
  return Model()->ASAServerOptions().SQLServerVersion >= TASAServerVersionType::st_ASA8;
}

// Looks at the connection's copy of the options, the one CopyServerOptionsToConnection fills, and
// matches version 9 alone, unlike the open-ended test in ModelFromASA8.
bool TASADBExtract::ConnectionASA9() const {
  return QORConnection()->ASAServerOptions().SQLServerVersion == TASAServerVersionType::st_ASA9;
}

std::array<TCatalogDBExtract::TCatalogStep, TCatalogDBExtract::kCatalogSteps> TASADBExtract::CatalogSteps() {
  using C = TCmpObjType;
  // User types stand before tables because ExtractTables looks up each column's user type in the
  // model; with the order reversed, such columns would keep just their base type. The empty pairs
  // hold places in the fixed-size array that ASA has no work for. The lambdas capture this, so the
  // array must not outlive the extractor.
  return {{
      {C::coDomain,
       [this] {
         // Rules and defaults have no entry of their own and are read under the domain kind,
         // together with the user types.
         ExtractRulesOrDefaults(true);
         ExtractRulesOrDefaults(false);
         ExtractUserTypes();
       }},
      {{}, {}},
      {C::coTable,
       [this] {
         ExtractTables();
         // A stop during the tables leaves the publications unread too.
         if (!TerminateFlag) ExtractPublications();
       }},
      {C::coView, [this] { ExtractViews(); }},
      {C::coProcedure, [this] { ExtractProcedures(); }},
      {C::coTrigger, [this] { ExtractTriggers(); }},
      {C::coIndex, [this] { ExtractIndexes(); }},
      {C::coPrimaryKey, [this] { ExtractPrimaryKeys(); }},
      {C::coUnique, [this] { ExtractUniques(); }},
      {C::coForeignKey, [this] { ExtractForeignKeys(); }},
      {C::coCheck, [this] { ExtractChecks(); }},
      // Events are read whatever kinds are chosen.
      {{}, [this] { ExtractEvents(); }},
      {{}, {}},
  }};
}

std::unique_ptr<TCustomSQLParser> TASADBExtract::NewBodyParser() {
  // The parser is given this extractor by raw pointer, while the caller owns the parser.
  auto parser = std::make_unique<TASAParser>(this);
  // The server keeps its texts with double-quoted names.
  parser->SetQuotedIdent(true);
  return parser;
}

std::vector<TCustomObjs::TObjList*> TASADBExtract::ParsedLists() {
  TCustomObjs* m = Model();
  // These are addresses of the model's own lists, valid as long as the model is. A kind left out
  // here, such as events or publications, is not handed on for parsing, and ReadDependencies
  // counts on the parse phase for the links between objects.
  return {&m->Rul, &m->Def, &m->Viw, &m->Prc, &m->Trg};
}

void TASADBExtract::ReadServerFacts() {
  CopyConnectionFacts();
  // The two settings are those of the PUBLIC user, which in ASA hold for every user without a
  // setting of their own. Subqueries bring them and the collation together in one row, so a
  // setting with no row gives a null column and does not lose the rest.
  TQORQuery& q = OpenLines({"SELECT", "(select o1.setting from sysoption o1",
                            "where o1.user_id = U.user_id and o1.\"option\" = 'Quoted_identifier') QI,",
                            "(select o2.setting from sysoption o2",
                            "where o2.user_id=U.user_id and o2.\"option\" = 'Ansinull') AN,",
                            "(select default_collation from SYSINFO) DC", "from SYSUSERPERM U where U.user_name = 'PUBLIC'"});
  // Without a PUBLIC row the model's options stay as they were.
  if (!q.Eof()) {
    TASADatabaseOptions& options = Model()->ASAServerOptions().ASADatabaseOptions();
    // Blanks and case don't matter, so "on" counts as ON; any other value turns the option off.
    options.QuotedIdentifier = UpperCase(TrimStr(q, "QI")) == "ON";
    options.AnsiNull = UpperCase(TrimStr(q, "AN")) == "ON";
    options.DefaultCollation = TrimStr(q, "DC");
  }
  CloseQuery();
}

void TASADBExtract::ExtractRulesOrDefaults(bool aRules) {
  DoLogNextLine(aRules ? "Extracting rules..." : "Extracting defaults...");
  TCustomObjs* model = Model();
  // Both kinds come from sysobjects and differ by the type letter, R or D, so one loop serves for
  // both. Only names are read into the objects here; the id is selected but not used.
  TQORQuery& q = OpenLines({"select o.id, o.name", "from sysobjects o",
                            aRules ? "where o.type = 'R'" : "where (o.type = 'D')", "order by o.name"});
  for (; !q.Eof(); q.Next()) {
    const std::string name = Str(q, "NAME");
    if (aRules) {
      auto rul = std::make_unique<TRulData>(model);
      rul->SetObjName(name);
      model->Rul.Add(name, std::move(rul));
    } else {
      auto def = std::make_unique<TDefData>(model);
      def->SetObjName(name);
      model->Def.Add(name, std::move(def));
    }
    AppProcessMessages();
  }
  CloseQuery();
}

void TASADBExtract::ResolveType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision,
                                int aScale, bool aNullable) {
  using T = TDBFieldType;
  // ASA's own names beside the shared ones; its float keeps no precision.
  static constexpr TCatalogType kTypes[] = {
      {"double", T::iftDouble},           {"float", T::iftFloat},
      {"integer", T::iftInteger},         {"money", T::iftMoney},
      {"date", T::iftDate},               {"long varchar", T::iftLongVarchar},
      {"sql_variant", T::iftSqlVariant},  {"time", T::iftTime},
      {"uniqueidentifier", T::iftUniqueIdent}, {"long binary", T::iftLongBinary},
  };
  // The local table supplies the names special to ASA, and the base class's method does the
  // matching and stores the sizes. Nullability is no part of the type and is set separately.
  SetTypeByName(aFld, aTypeName, kTypes, aLength, aPrecision, aScale);
  aFld.Nullable = aNullable;
}

void TASADBExtract::ExtractUserTypes() {
  DoLogNextLine("Extracting user datatypes...");
  TCustomObjs* model = Model();
  // The catalog keeps one width for both purposes, so it is selected twice: a char(30) gives
  // length 30 and prec 30, a numeric(10,2) gives 10 and 10 with scale 2. The words default and
  // check are reserved in SQL and need their quotes as column names. Types belonging to the system
  // owners are left out.
  TQORQuery& q = OpenLines({"select t.type_name, t.nulls nullable, u.user_name,",
                            "d.domain_name, t.width length, t.width prec, t.scale,", "t.\"default\", t.\"check\"",
                            "from SYS.SYSUSERTYPE t", "join SYS.SYSDOMAIN d on d.domain_id = t.domain_id",
                            "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                            "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')"});
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(model);
    dmn->SetObjName(Str(q, "TYPE_NAME"));
    SetASAOwner(*dmn, Str(q, "USER_NAME"));
    // A reference into the domain's own field record: what is set through it belongs to dmn, and
    // it must not be used once dmn has been handed over below.
    TFldData& data = *dmn->fData;
    const std::string base = Str(q, "DOMAIN_NAME");
    ResolveType(data, base, Int(q, "LENGTH"), Int(q, "PREC"), Int(q, "SCALE"), Str(q, "NULLABLE") == "Y");
    data.SetDefValue(TrimStr(q, "DEFAULT"));
    data.SetBody(TrimStr(q, "CHECK"));
    // The length is added only where resolving the type has set one: varchar with a CharLength of
    // 30 becomes VARCHAR(30), while integer with 0 stays INTEGER. This must therefore come after
    // ResolveType.
    dmn->SysDataType = UpperCase(base);
    if (data.CharLength != 0) dmn->SysDataType += "(" + std::to_string(static_cast<int>(data.CharLength)) + ")";
    // The name is copied before the move, since dmn is empty afterwards and could no longer be
    // asked for it. The other readers do the same before they pass an object on.
    const std::string name = dmn->ObjName();
    model->Dmn.Add(name, std::move(dmn));
    AppProcessMessages();
  }
  CloseQuery();
}

void TASADBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  TCustomObjs* model = Model();
  // May be null, in which case the user type lookup below is skipped and columns keep their base
  // types.
  TObjs* objs = model->AsObjs();
  // The column query is separate because the table query stays open around it. Its text is written
  // once and run again for each table with a new :ID.
  std::unique_ptr<TQORQuery> cols = NewQuery();
  for (const char* line : {"select c.column_id, c.column_name, d.domain_name TYPE_NAME,",
                           "c.nulls NULLABLE, c.width length, c.width prec, c.scale,",
                           "c.remarks, t.type_name UTYPE_NAME, c.\"default\" as DEFVALUE", "from SYS.SYSCOLUMN c",
                           "left outer join SYS.SYSDOMAIN d on d.domain_id = c.domain_id",
                           "left outer join SYS.SYSUSERTYPE t on t.type_id = c.user_type", "where c.table_id = :ID",
                           "order by c.column_id"})
    cols->AddSQL(line);
  // The type filter leaves views out, which share SYSTABLE and are read by ExtractViews.
  TQORQuery& q = OpenLines({"select t.table_id, t.table_name, t.remarks, u.user_name,", "t.table_type, t.last_page",
                            "from SYS.SYSTABLE T", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                            "where t.table_type in('BASE', 'GBL TEMP')",
                            "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')"});
  for (; !q.Eof(); q.Next()) {
    auto tbl = std::make_unique<TTblData>(model);
    tbl->SetObjName(Str(q, "TABLE_NAME"));
    SetASAOwner(*tbl, Str(q, "USER_NAME"));
    tbl->SetDescription(Str(q, "REMARKS"));
    if (Str(q, "TABLE_TYPE") == "GBL TEMP") {
      tbl->GlobalTemporary = true;
      // For a global temporary table, last_page serves as the ON COMMIT flag: nonzero means the
      // rows are deleted at commit, zero that they are preserved.
      tbl->TblOnCommit = Int(q, "LAST_PAGE") != 0 ? TTblOnCommit::tocDelete : TTblOnCommit::tocPreserve;
    }
    cols->ParamByName("ID").SetAsInteger(Int(q, "TABLE_ID"));
    cols->Open();
    for (; !cols->Eof(); cols->Next()) {
      TQORQuery& c = *cols;
      auto fld = std::make_unique<TFldData>(model, nullptr);
      fld->OwnName = tbl->ObjName();
      // A raw pointer back to the table. It survives the later std::move of tbl, because moving a
      // unique_ptr hands over the object without relocating it.
      fld->OwnObj = tbl.get();
      fld->SetObjName(Str(c, "COLUMN_NAME"));
      fld->SetDefValue(TrimStr(c, "DEFVALUE"));
      fld->SetDescription(Str(c, "REMARKS"));
      // The base type is always resolved first, so type, length and scale are already filled when
      // the column turns out to have a user type.
      ResolveType(*fld, Str(c, "TYPE_NAME"), Int(c, "LENGTH"), Int(c, "PREC"), Int(c, "SCALE"),
                  Str(c, "NULLABLE") == "Y");
      if (const std::string user = Str(c, "UTYPE_NAME"); !user.empty() && objs)
        if (TDmnData* dmn = objs->GetDomain(user)) {
          // A user type that GetDomain finds replaces the field type and adds the domain's name;
          // if it finds none, the column stays on the base type resolved above.
          fld->FieldType = TDBFieldType::iftDomain;
          fld->DomainName = dmn->ObjName();
        }
      // Taken before the field is added, so positions count from 0 in column_id order: the third
      // column gets 2.
      fld->Position = tbl->Flds.Count();
      const std::string name = fld->ObjName();
      tbl->Flds.Add(name, std::move(fld));
    }
    // Closed but not cleared, as the same text is opened again for the next table.
    cols->Close();
    const std::string name = tbl->ObjName();
    FileObj(std::move(tbl), name);
    // Leaves by break, not return, so that the table query is still closed below.
    if (StopAfterObject()) break;
  }
  CloseQuery();
}

void TASADBExtract::ExtractPublications() {
  DoLogNextLine("Extracting publications...");
  TCustomObjs* model = Model();
  // Three result sets are open at once, publications, their articles and the articles' columns, so
  // the two inner levels need queries of their own.
  std::unique_ptr<TQORQuery> articles = NewQuery();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  TQORQuery& q = OpenLines({"select p.publication_id, p.publication_name, u.user_name, p.remarks",
                            "from SYS.SYSPUBLICATION p", "join SYS.SYSUSERPERM u on u.user_id = p.creator",
                            "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')",
                            "order by p.publication_name"});
  for (; !q.Eof(); q.Next()) {
    auto pbl = std::make_unique<TPblData>(model);
    // A publication's and an event's name is the database's own, not an
    // owner's: their keys carry no schema, as a script's CREATE gives them.
    pbl->SetOwnUser(Str(q, "USER_NAME"));
    pbl->SetObjName(Str(q, "PUBLICATION_NAME"));
    pbl->SetDescription(Str(q, "REMARKS"));
    const std::string publication = Str(q, "PUBLICATION_ID");
    // The publication's id is written into the text, not passed as a parameter, so the lines
    // differ each round and are cleared after use.
    OpenLines(*articles, {"select a.publication_id, a.table_id,", "a.where_expr, a.subscribe_by_expr, a.query,",
                          "t.table_name, u.user_name", "from SYS.SYSARTICLE a",
                          "join SYS.SYSTABLE t on t.table_id = a.table_id",
                          "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                          "where a.publication_id = " + publication});
    for (; !articles->Eof(); articles->Next()) {
      TQORQuery& a = *articles;
      auto art = std::make_unique<TPblArtData>(pbl.get());
      art->OwnUser = Str(a, "USER_NAME");
      art->TblName = Str(a, "TABLE_NAME");
      art->WhereClause = Str(a, "WHERE_EXPR");
      art->SubscribeBy = Str(a, "SUBSCRIBE_BY_EXPR");
      // Column ids are numbered within their table, so the join needs the table id too; on the
      // column id alone, column 1 of every table would match.
      OpenLines(*columns, {"select c.column_id, cl.column_name", "from SYS.SYSARTICLECOL c",
                           "join SYS.SYSCOLUMN cl on cl.column_id = c.column_id and c.table_id = cl.table_id",
                           "where c.publication_id = " + publication, "and c.table_id = " + Str(a, "TABLE_ID"),
                           "order by c.column_id"});
      for (; !columns->Eof(); columns->Next()) {
        const std::string column = Str(*columns, "COLUMN_NAME");
        // A repeated column name is skipped and the first one kept.
        if (art->Flds().IndexOf(column) >= 0) continue;
        auto fld = std::make_unique<TFldData>(model, nullptr);
        fld->SetObjName(column);
        art->Flds().Add(column, std::move(fld));
      }
      columns->Close();
      // The next article's lines carry another table id, so the old ones must go before OpenLines
      // is given the new.
      columns->ClearSQL();
      // The owner is part of the key, so tables of the same name under two owners make two
      // articles, such as DBA.orders and sales.orders. If a key comes twice, the first article
      // stays and the later one is freed with its unique_ptr.
      const std::string key = art->OwnUser + "." + art->TblName;
      if (pbl->Articles().IndexOf(key) < 0) pbl->Articles().Add(key, std::move(art));
    }
    articles->Close();
    articles->ClearSQL();
    const std::string name = pbl->ObjName();
    FileObj(std::move(pbl), name, false);
  }
  CloseQuery();
}

void TASADBExtract::ExtractViews() {
  DoLogNextLine("Extracting views...");
  // Views are rows of SYSTABLE marked VIEW, with their definition in view_def.
  TQORQuery& q = OpenLines({"Select v.table_id, v.table_name, v.view_def, u.user_name, v.remarks",
                            "from SYS.SYSTABLE v", "join SYS.SYSUSERPERM u on u.user_id = v.creator",
                            "where v.table_type = 'VIEW' ",
                            "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')",
                            "order by v.table_name"});
  for (; !q.Eof(); q.Next()) {
    auto viw = std::make_unique<TViwData>(Model());
    viw->SetObjName(Str(q, "TABLE_NAME"));
    SetASAOwner(*viw, Str(q, "USER_NAME"));
    // The definition is stored as read, while routine and trigger texts go through SourceText.
    viw->SetText(Str(q, "VIEW_DEF"));
    viw->SetDescription(Str(q, "REMARKS"));
    const std::string name = viw->ObjName();
    FileObj(std::move(viw), name);
    if (StopAfterObject()) break;
  }
  CloseQuery();
}

void TASADBExtract::ExtractProcedures() {
  DoLogNextLine("Extracting procedures...");
  // Read once and used twice: it decides whether the source column is selected and which column is
  // read from each row. The two must agree, or the loop would ask for a column that the result
  // does not have.
  const bool fromASA8 = ModelFromASA8();
  std::vector<std::string> lines{"select p.proc_name, u.user_name, p.proc_defn, p.remarks"};
  // The line starts with a comma because it continues the select list. It must stay at the end of
  // that list, since "order by 1, 2" below sorts by position, meaning procedure name and then
  // owner.
  if (fromASA8) lines.push_back(", p.source");
  for (const char* line : {"from sys.sysprocedure p", "join sys.sysuserperm u on u.user_id = p.creator",
                           "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')", "order by 1, 2"})
    lines.push_back(line);
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(Model());
    SetASAOwner(*prc, Str(q, "USER_NAME"));
    prc->SetObjName(Str(q, "PROC_NAME"));
    prc->SetDescription(Str(q, "REMARKS"));
    // The source column is taken where the model's server is ASA 8 or later, otherwise the
    // definition the catalog keeps.
    prc->SetText(SourceText(Str(q, fromASA8 ? "SOURCE" : "PROC_DEFN")));
    const std::string name = prc->ObjName();
    FileObj(std::move(prc), name);
  }
  CloseQuery();
}

void TASADBExtract::ExtractTriggers() {
  DoLogNextLine("Extracting triggers...");
  const bool fromASA8 = ModelFromASA8();
  // The user is joined through the table's creator, so a trigger gets the owner of its table. The
  // condition on foreign_key_id leaves out the triggers the server itself keeps for a foreign
  // key's referential actions. Event, time and order are selected, but the loop relies on the
  // trigger's text.
  std::vector<std::string> lines{"select tr.trigger_id, tr.trigger_name TRG_NAME, t.table_name TBL_NAME,",
                                 "tr.event, tr.trigger_time, tr.trigger_order, tr.trigger_defn,",
                                 "tr.Remarks, u.user_name"};
  if (fromASA8) lines.push_back(", tr.source");
  for (const char* line : {"from SYS.SYSTRIGGER tr", "join SYS.SYSTABLE t on t.table_id = tr.table_id",
                           "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                           "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')",
                           "and tr.foreign_key_id is Null", "order by tr.trigger_name"})
    lines.push_back(line);
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(Model());
    SetASAOwner(*trg, Str(q, "USER_NAME"));
    trg->SetObjName(Str(q, "TRG_NAME"));
    // The owning name is the table's, without its user; the user is already set as owner and
    // schema.
    trg->SetOwnName(Str(q, "TBL_NAME"));
    trg->SetDescription(Str(q, "REMARKS"));
    trg->SetText(SourceText(Str(q, fromASA8 ? "SOURCE" : "TRIGGER_DEFN")));
    const std::string name = trg->ObjName();
    FileObj(std::move(trg), name);
  }
  CloseQuery();
}

void TASADBExtract::ExtractEvents() {
  DoLogNextLine("Extracting events...");
  TCustomObjs* model = Model();
  std::unique_ptr<TQORQuery> schedules = NewQuery();
  // The event type is joined from the left, so an event without one, such as a purely scheduled
  // event, still comes through with a null type name.
  TQORQuery& q = OpenLines({"select e.event_id, e.event_name, u.user_name, e.remarks, et.name type_name,",
                            "e.event_type_id, e.location, e.action", "from SYS.SYSEVENT e",
                            "join SYS.SYSUSERPERM u on u.user_id = e.creator",
                            "left outer join SYS.SYSEVENTTYPE et on et.event_type_id = e.event_type_id",
                            "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')",
                            "order by e.event_name"});
  for (; !q.Eof(); q.Next()) {
    auto evt = std::make_unique<TEvtData>(model);
    evt->SetOwnUser(Str(q, "USER_NAME"));
    evt->SetObjName(Str(q, "EVENT_NAME"));
    evt->SetDescription(Str(q, "REMARKS"));
    evt->EventType = Str(q, "TYPE_NAME");
    const std::string location = Str(q, "LOCATION");
    // One letter per place: R gives REMOTE, for instance. Any other value, an empty one included,
    // leaves the text empty.
    evt->EnableAt = location == "C" ? "CONSOLIDATED" : location == "R" ? "REMOTE" : location == "A" ? "ALL" : "";
    evt->SetBody(NormalizeLineBreaksOutsideQuotes(TrimStr(q, "ACTION")));
    // Both day sets are cast to text because ASADaySet parses them from decimal digits. The
    // event's id is part of the text, so the query is cleared after each event.
    OpenLines(*schedules,
              {"select s.sched_name, s.event_id, s.start_time, s.stop_time, s.start_date,",
               "cast(s.days_of_week as varchar(20)) as days_of_week, cast(s.days_of_month as varchar(20)) "
               "days_of_month, s.interval_units, s.interval_amt,",
               "s.recurring", "from SYS.SYSSCHEDULE s", "where s.event_id = " + Str(q, "EVENT_ID")});
    for (; !schedules->Eof(); schedules->Next()) {
      TQORQuery& s = *schedules;
      auto sdl = std::make_unique<TEvtSdlData>(evt.get());
      sdl->ObjName = Str(s, "SCHED_NAME");
      const int amount = Int(s, "INTERVAL_AMT");
      const std::string units = Str(s, "INTERVAL_UNITS");
      // At most one of the three intervals is set: 15 with NN gives EveryMinutes 15. A zero
      // amount, missing units or an unknown unit leaves all three as they were.
      if (amount != 0 && !units.empty()) {
        if (units == "HH") sdl->EveryHours = amount;
        else if (units == "NN") sdl->EveryMinutes = amount;
        else if (units == "SS") sdl->EverySeconds = amount;
      }
      // Null is tested before conversion, since ASADaySet throws on text that is no number.
      // Columns that are null leave the schedule's members at their initial values, here and for
      // the times and the date below.
      if (!Col(s, "DAYS_OF_WEEK").IsNull()) sdl->DaysOfWeek = ASADaySet(Str(s, "DAYS_OF_WEEK"));
      if (!Col(s, "DAYS_OF_MONTH").IsNull()) sdl->DaysOfMonth = ASADaySet(Str(s, "DAYS_OF_MONTH"));
      if (!Col(s, "START_TIME").IsNull()) sdl->StartTime = ASATimeText(Col(s, "START_TIME"));
      if (!Col(s, "STOP_TIME").IsNull()) sdl->EndTime = ASATimeText(Col(s, "STOP_TIME"));
      if (!Col(s, "START_DATE").IsNull()) sdl->StartDate = ASADateText(Col(s, "START_DATE"));
      const std::string name = sdl->ObjName;
      // Schedules are keyed by name within their event; of two with the same name the first is
      // kept.
      if (evt->Schedules.IndexOf(name) < 0) evt->Schedules.Add(name, std::move(sdl));
    }
    schedules->Close();
    schedules->ClearSQL();
    const std::string name = evt->ObjName();
    FileObj(std::move(evt), name, false);
  }
  CloseQuery();
}

void TASADBExtract::ReadDependencies() {
  // The links come from the parse phase; the rows are only stepped through.
  DoLogNextLine("Extracting dependencies...");
  // The outer joins keep a link even when one of its ends has no row in sysobjects, with that
  // end's type and name null.
  TQORQuery& q = OpenLines({"select d.id, d.depid, o1.type type1, o2.type type2, o1.Name o1name, o2.Name o2name",
                            "from sysdepends d", "left outer join sysobjects o1 on o1.id = d.id",
                            "left outer join sysobjects o2 on o2.id = d.depid"});
  for (; !q.Eof(); q.Next()) {
  }
  CloseQuery();
}

}  // namespace qor
