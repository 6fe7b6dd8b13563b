// The Sybase ASA live extractor on recorded SYS-table rows, in the forms of
// ASA 7, 8 and 9: its query texts, what the rows become, the run's
// preconditions, progress, stop and failure, and a whole shop database
// read, written out, read back by the script extractor and compared.
//
// The recorded rows have the columns and value forms of the system tables
// as the "ASA SQL Reference", chapter "System Tables", of Adaptive Server
// Anywhere 9 gives them (dcx/infocenter pages dbrfen9: SYSTABLE 00000528,
// SYSINDEX 00000500, SYSIXCOL 00000502, SYSCONSTRAINT 00000490, SYSCHECK
// 00000484, SYSFOREIGNKEY 00000498, SYSFKCOL 00000497, and the SYSCOLUMN,
// SYSDOMAIN, SYSUSERTYPE, SYSUSERPERM, SYSPROCEDURE, SYSTRIGGER, SYSEVENT,
// SYSSCHEDULE, SYSPUBLICATION, SYSARTICLE pages of the same chapter):
// table_type 'BASE', 'GBL TEMP' or 'VIEW'; last_page of a global temporary
// table 0 for ON COMMIT PRESERVE ROWS; nulls, pkey, check_on_commit 'Y'/'N';
// "unique" 'Y', 'N' or 'U' (a unique constraint); "order" 'A'/'D';
// constraint_type 'C', 'T', 'P', 'F', 'U'; an action trigger's event 'C'
// (update) or 'D' (delete) and referential_action 'C', 'D', 'N', 'R';
// interval_units 'HH', 'NN', 'SS'; location 'C', 'R', 'A'. Result columns
// come back named as the select list writes them.
#include "MsgErrors.h"
#include "extract/qorASADatabaseExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>

#include "CatalogRoundTrip.h"
#include "ProcessTempDir.h"
#include "RecordedConnection.h"
#include "access/qorASASQLExec.h"
#include "access/qorSorvaneExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"

using namespace qor;
using testutil::Null;
using testutil::Plain;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;
using Ver = TASAServerVersionType;

namespace {

using Row = std::vector<TDataValue>;


// The decimal written after aMarker in a query text.
std::string After(const std::string& aSQL, const std::string& aMarker) {
  // The marker has to run right up to the number. With "where a.publication_id = " as marker, a
  // text ending in "where a.publication_id = 7" gives "7". A text without the marker gives an
  // empty string, so the lookup key built from it matches no rows.
  const std::size_t at = aSQL.find(aMarker);
  if (at == std::string::npos) return {};
  const std::size_t from = at + aMarker.size();
  // When the digits run to the end of the text, the search gives npos, and the count npos - from
  // is so large that substr takes the rest of the string. When no digit follows the marker the
  // count is 0 and the result is empty.
  return aSQL.substr(from, aSQL.find_first_not_of("0123456789", from) - from);
}

// The day 2000-01-01 only carries the time of day. The extractor keeps just the time part: Time(8,
// 30) is expected back as "08:30:00".
TDataValue Time(int aHour, int aMinute) {
  TDataValue v;
  v.SetAsDateTime(TDateTime(std::chrono::sys_days{std::chrono::year{2000} / 1 / 1} + std::chrono::hours(aHour) +
                            std::chrono::minutes(aMinute)));
  return v;
}
// Midnight of the given day. Date(2026, 3, 2) is expected back from a schedule as "2026/03/02".
TDataValue Date(int aYear, unsigned aMonth, unsigned aDay) {
  TDataValue v;
  v.SetAsDateTime(TDateTime(std::chrono::sys_days{std::chrono::year{aYear} / aMonth / aDay}));
  return v;
}

// The SYS tables of one ASA database, per catalog query; the per-object
// queries are answered by the ids their texts or parameters carry.
struct ASACatalog {
  // Rows are positional: the values of a row must stand in the order of the column list that
  // Answer gives for its query. PrimaryKeys and Checks take a different row shape for versions
  // before ASA 9, so a test that switches the version supplies its own rows for them.
  std::vector<Row> Options, Rules, Defaults, UserTypes, Tables, Publications, Views, Procedures, Triggers, Events,
      Indexes, PrimaryKeys, Uniques, ForeignKeys, Checks;
  // The keys are ids as decimal text. Columns and KeyColumns go by table id, Articles by
  // publication id and Schedules by event id. The others join two ids with a slash: ArticleColumns
  // publication/table, IndexColumns table/index, FkColumns foreign table/foreign key, as in
  // "102/3" for index 3 of table 102.
  std::map<std::string, std::vector<Row>> Columns, Articles, ArticleColumns, IndexColumns, KeyColumns, FkColumns,
      Schedules;

  // Recognises a query by how its text begins, and by a fragment further in where several queries
  // begin alike. The first matching test wins, so a changed select list in the extractor needs the
  // same change here; otherwise the query falls through to the empty answer at the end.
  TRecordedRows Answer(const TSentQuery& q) const {
    const std::string& s = q.SQL;
    auto has = [&](const char* t) { return s.find(t) != std::string::npos; };
    auto rows = [](std::vector<std::string> cols, const std::vector<Row>& r) { return TRecordedRows{std::move(cols), r}; };
    // An id without an entry gives an empty result, as a table without such rows would. The lookup
    // uses find because the map is const and because operator[] would add an entry.
    auto by = [](const std::map<std::string, std::vector<Row>>& m, const std::string& key) {
      auto it = m.find(key);
      return it == m.end() ? std::vector<Row>{} : it->second;
    };
    // The texts arrive here as they were sent, with CRLF line ends, so the patterns spell out
    // \r\n. The tests compare texts that went through Plain and therefore write \n.
    if (s.starts_with("SELECT\r\n(select o1.setting")) return rows({"QI", "AN", "DC"}, Options);
    // The rule and the default query share their opening. The type literal 'R' in the where clause
    // picks the rules; the other query asks for 'D'.
    if (s.starts_with("select o.id, o.name")) return rows({"id", "name"}, has("'R'") ? Rules : Defaults);
    if (s.starts_with("select t.type_name, t.nulls nullable"))
      return rows({"type_name", "nullable", "user_name", "domain_name", "length", "prec", "scale", "default", "check"},
                  UserTypes);
    // Three queries open this way. Before ASA 9 the extractor also finds primary keys and checks
    // through SYSTABLE: the check query adds t.view_def to the select list, and the key query adds
    // an "and exists" on the pkey columns. Without either mark it is the plain table list.
    if (s.starts_with("select t.table_id, t.table_name, t.remarks, u.user_name,")) {
      std::vector<std::string> cols{"table_id", "table_name", "remarks", "user_name", "table_type", "last_page"};
      if (has("t.view_def")) {
        cols.push_back("view_def");
        return rows(cols, Checks);
      }
      return rows(cols, has("and exists") ? PrimaryKeys : Tables);
    }
    // This query carries its table id as a bound parameter instead of in the text, so the key
    // comes from Params. A query sent without a parameter looks up the empty key and gets no rows.
    if (s.starts_with("select c.column_id, c.column_name, d.domain_name TYPE_NAME"))
      return rows({"column_id", "column_name", "TYPE_NAME", "NULLABLE", "length", "prec", "scale", "remarks",
                   "UTYPE_NAME", "DEFVALUE"},
                  by(Columns, q.Params.empty() ? "" : q.Params[0]));
    if (s.starts_with("select p.publication_id"))
      return rows({"publication_id", "publication_name", "user_name", "remarks"}, Publications);
    if (s.starts_with("select a.publication_id"))
      return rows({"publication_id", "table_id", "where_expr", "subscribe_by_expr", "query", "table_name", "user_name"},
                  by(Articles, After(s, "where a.publication_id = ")));
    // The second marker includes the line break on purpose. The join above it already contains
    // "and c.table_id = cl.table_id"; a marker without the break would stop there, find no digit
    // and give the key "7/" instead of "7/102".
    if (s.starts_with("select c.column_id, cl.column_name"))
      return rows({"column_id", "column_name"},
                  by(ArticleColumns, After(s, "where c.publication_id = ") + "/" + After(s, "\r\nand c.table_id = ")));
    if (s.starts_with("Select v.table_id"))
      return rows({"table_id", "table_name", "view_def", "user_name", "remarks"}, Views);
    // The source column is in the select list from ASA 8 on. The recorded rows hold it as their
    // fifth value, so the answer follows the query text and not the version setting.
    if (s.starts_with("select p.proc_name")) {
      std::vector<std::string> cols{"proc_name", "user_name", "proc_defn", "remarks"};
      if (has(", p.source")) cols.push_back("source");
      std::vector<Row> r = Procedures;
      // Cuts or pads each row to the columns asked for. A five-value row loses its source for ASA
      // 7, and a row recorded without one gets an empty value. The work is done on a copy, so the
      // catalog can answer a later run of another version.
      for (Row& row : r) row.resize(cols.size());
      return rows(cols, r);
    }
    // Same handling as for the procedures: ten values are recorded, and the tenth, the source, is
    // dropped when the query does not ask for it.
    if (s.starts_with("select tr.trigger_id")) {
      std::vector<std::string> cols{"trigger_id", "TRG_NAME", "TBL_NAME", "event", "trigger_time", "trigger_order",
                                    "trigger_defn", "Remarks", "user_name"};
      if (has(", tr.source")) cols.push_back("source");
      std::vector<Row> r = Triggers;
      for (Row& row : r) row.resize(cols.size());
      return rows(cols, r);
    }
    if (s.starts_with("select e.event_id"))
      return rows({"event_id", "event_name", "user_name", "remarks", "type_name", "event_type_id", "location", "action"},
                  Events);
    if (s.starts_with("select s.sched_name"))
      return rows({"sched_name", "event_id", "start_time", "stop_time", "start_date", "days_of_week", "days_of_month",
                   "interval_units", "interval_amt", "recurring"},
                  by(Schedules, After(s, "where s.event_id = ")));
    if (s.starts_with("select i.index_id"))
      return rows({"index_id", "table_id", "index_name", "unique", "table_name", "user_name", "remarks"}, Indexes);
    // Serves both the indexes and the unique constraints, since a unique constraint names its
    // index. In the shop "102/3" is the index ix_orders_cust and "101/2" the index behind
    // uq_customer_name.
    if (s.starts_with("select ic.sequence"))
      return rows({"sequence", "column_id", "index_id", "column_name", "order"},
                  by(IndexColumns, After(s, "where ic.table_id = ") + "/" + After(s, "and ic.index_id = ")));
    // The ASA 9 form of the key query. The text is matched up to the second line because the
    // unique and check queries start with the same three columns; those go on with " c.table_id",
    // with a leading blank, and this one with "c.table_id".
    if (s.starts_with("select c.constraint_id, c.constraint_name, t.table_name,\r\nc.table_id, u.user_name"))
      return rows({"constraint_id", "constraint_name", "table_name", "table_id", "user_name", "clustered_obj_id"},
                  PrimaryKeys);
    // The line break after "c.column_id," tells this query from the column query of a table and
    // from the article column query, which both go on in the same line.
    if (s.starts_with("select c.column_id,\r\nc.column_name"))
      return rows({"column_id", "column_name"}, by(KeyColumns, After(s, "where c.table_id = ")));
    // The unique and the check query of ASA 9 agree up to c.index_id, so the check query has to be
    // excluded here by its check_defn column. Otherwise it would be answered with unique
    // constraints.
    if (s.starts_with("select c.constraint_id, c.constraint_name, t.table_name,\r\n c.table_id, c.index_id") &&
        !has("check_defn"))
      return rows({"constraint_id", "constraint_name", "table_name", "table_id", "index_id", "index_name", "user_name"},
                  Uniques);
    if (has("check_defn"))
      return rows({"constraint_id", "constraint_name", "table_name", "table_id", "index_id", "index_name", "user_name",
                   "constraint_type", "check_defn"},
                  Checks);
    // Both forms of the foreign key query select this column. They differ in the two leading
    // constraint columns, which the ASA 9 form has and the earlier form lacks.
    if (has("tu.referential_action u_action")) {
      std::vector<std::string> cols{"table_name",   "ref_user_name", "table_id", "user_name", "ref_table_name",
                                    "ref_table_id", "check_on_commit", "nulls", "remarks",  "foreign_key_id",
                                    "role",         "u_action",      "d_action"};
      if (s.starts_with("select c.constraint_id")) {
        cols.insert(cols.begin(), {"constraint_id", "constraint_name"});
        return rows(cols, ForeignKeys);
      }
      // ForeignKeys is recorded in the ASA 9 form with 15 values. For the earlier query the
      // constraint id and name are taken off the front of a copy, which leaves the 13 values from
      // table_name to d_action. A recorded row must therefore have at least two values.
      std::vector<Row> r = ForeignKeys;
      for (Row& row : r) row.erase(row.begin(), row.begin() + 2);
      return rows(cols, r);
    }
    if (s.starts_with("select pc.column_id"))
      return rows({"pk_column_id", "pk_column_name", "fk_column_id", "fk_column_name"},
                  by(FkColumns, After(s, "where f.foreign_table_id = ") + "/" + After(s, "and f.foreign_key_id = ")));
    // Unmatched texts get no columns and no rows. The sysdepends query at the end of a run is
    // answered this way, so the recorded databases have no dependencies.
    return {};
  }
};

// A row of the column query of a table.
Row Column(int aId, const char* aName, const char* aType, const char* aNulls, int aWidth, int aScale,
           TDataValue aDefault = Null(), TDataValue aUserType = Null()) {
  // aWidth fills both length and prec. The user type comes before the default in the row, the
  // reverse of the parameter order, because the select list has UTYPE_NAME before DEFVALUE. The
  // remarks value stays NULL.
  return {V(aId), V(aName), V(aType), V(aNulls), V(aWidth), V(aWidth), V(aScale), Null(), std::move(aUserType),
          std::move(aDefault)};
}

// A shop in ASA 9: customers, their orders, a user data type, a view, a
// procedure, a trigger, an index, keys with generated and own names, a
// reference, a check, a publication and a scheduled event.
ASACatalog Shop() {
  // The rows are tied together by ids that have to agree: 101 is customer, 102 is orders and 103
  // is the view. Several tests change single values by position, so moving a row or a value here
  // changes what those tests set.
  ASACatalog c;
  c.Options = {{V("On"), V("On"), V("1252LATIN1")}};
  c.UserTypes = {{V("email_t"), V("Y"), V("DBA"), V("varchar"), V(60), V(60), V(0), Null(), Null()}};
  c.Tables = {{V(101), V("customer"), V("Who buys"), V("DBA"), V("BASE"), V(12)},
              {V(102), V("orders"), Null(), V("DBA"), V("BASE"), V(40)}};
  // The email column has both a base type, varchar of width 60, and the user type email_t. A run
  // that reads user types makes it a column of that type; a run without them falls back to the
  // base type.
  c.Columns["101"] = {Column(1, "id", "integer", "N", 4, 0), Column(2, "name", "varchar", "N", 40, 0),
                      Column(3, "email", "varchar", "Y", 60, 0, Null(), V("email_t")),
                      Column(4, "rating", "numeric", "Y", 9, 2, V("0"))};
  c.Columns["102"] = {Column(1, "id", "integer", "N", 4, 0), Column(2, "cust_id", "integer", "Y", 4, 0),
                      Column(3, "qty", "smallint", "N", 2, 0, V("1")), Column(4, "note", "long varchar", "Y", 32767, 0)};
  c.Views = {{V(103), V("big_orders"), V("create view DBA.big_orders as select id, qty from DBA.orders where qty > 10"),
              V("DBA"), Null()}};
  // proc_defn and source hold the same text, so the shop reads alike whichever of the two columns
  // the version uses. The trigger below does the same.
  c.Procedures = {{V("add_order"), V("DBA"), V("create procedure DBA.add_order(in p_cust integer)\nbegin\n  insert into DBA.orders(cust_id) values(p_cust)\nend"), Null(),
                   V("create procedure DBA.add_order(in p_cust integer)\nbegin\n  insert into DBA.orders(cust_id) values(p_cust)\nend")}};
  const char* trigger =
      "create trigger orders_bi before insert on DBA.orders\nreferencing new as n\nfor each row\nbegin\n"
      "  set n.qty = coalesce(n.qty, 1)\nend";
  c.Triggers = {{V(1), V("orders_bi"), V("orders"), V("I"), V("B"), V(1), V(trigger), Null(), V("DBA"), V(trigger)}};
  c.Indexes = {{V(3), V(102), V("ix_orders_cust"), V("N"), V("orders"), V("DBA"), Null()}};
  // Rows are sequence, column id, index id, column name and order. "A" and "D" here become
  // "(cust_id, qty DESC)" in the written script.
  c.IndexColumns["102/3"] = {{V(0), V(2), V(3), V("cust_id"), V("A")}, {V(1), V(3), V(3), V("qty"), V("D")}};
  // The first key has a generated name, which the extractor keeps apart from names given by a
  // user; the second has its own. They end up as "ADD PRIMARY KEY" and "ADD CONSTRAINT pk_orders
  // PRIMARY KEY".
  c.PrimaryKeys = {{V(1), V("ASA71"), V("customer"), V(101), V("DBA"), Null()},
                   {V(2), V("pk_orders"), V("orders"), V(102), V("DBA"), Null()}};
  c.KeyColumns["101"] = {{V(1), V("id")}};
  c.KeyColumns["102"] = {{V(1), V("id")}};
  // The fifth value is index id 2. The columns of the constraint are found through it, under
  // "101/2" below.
  c.Uniques = {{V(4), V("uq_customer_name"), V("customer"), V(101), V(2), V("uq_customer_name"), V("DBA")}};
  c.IndexColumns["101/2"] = {{V(0), V(2), V(2), V("name"), V("A")}};
  // The role equals the constraint name, so the name is held as the role. The last two values are
  // the update and the delete action: NULL gives no action, and "C" gives ON DELETE CASCADE.
  c.ForeignKeys = {{V(5), V("fk_orders_customer"), V("orders"), V("DBA"), V(102), V("DBA"), V("customer"), V(101), V("N"),
                    V("Y"), Null(), V(1), V("fk_orders_customer"), Null(), V("C")}};
  // The referenced column comes first, then the referencing one: orders.cust_id points to
  // customer.id. The key "102/1" is made of the table id and the foreign_key_id of the row above,
  // not its constraint id 5.
  c.FkColumns["102/1"] = {{V(1), V("id"), V(2), V("cust_id")}};
  c.Checks = {{V(6), V("ck_orders_qty"), V("orders"), V(102), Null(), Null(), V("DBA"), V("T"), V("check (qty > 0)")}};
  // Event type, type id and location are NULL, so this event runs by its schedule alone. The
  // schedule is found under the event id 1.
  c.Events = {{V(1), V("nightly"), V("DBA"), Null(), Null(), Null(), Null(),
               V("begin\n  delete from DBA.orders where qty = 0\nend")}};
  c.Schedules["1"] = {{V("sched_nightly"), V(1), Time(2, 0), Null(), Null(), Null(), Null(), V("HH"), V(24), V("Y")}};
  return c;
}

using testutil::Errors;

// Joins an ASA extractor to the recorded server and collects what it reports. A test sets a
// catalog with Serve and a version with Version, calls ExtractDatabase, and then looks at the
// model, the sent queries and the three lists of reports. After SetUp alone the shop is served as
// ASA 9.
class ASARecorded : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::RegisterRecordedKind();
    // The recorded server is one object for the whole program. Resetting it drops the queries of
    // the previous test and also its answer function, which refers to a fixture that is gone.
    RecordedServer() = {};
    // The stop flag is global too. Left set by an earlier test, it would stop the run of this one.
    TerminateFlag = false;
    conn.SetDatabaseType(TDatabaseType::dbSybaseASA);
    // The recorded kind is registered under cnIBX, so this type makes the connection create
    // recorded databases and queries.
    conn.SetConnectionType(TconnectionType::cnIBX);
    conn.ConnectionOptions().DatabaseName = "shop";
    structure.SetDatabaseType(TDatabaseType::dbSybaseASA);
    ex.SetQORConnection(&conn);
    ex.SetDBStructure(&structure);
    ex.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    ex.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    // Progress is kept as "value/maximum", for example "3/16", so that a test can compare whole
    // sequences as text.
    ex.SetOnProgressUpdate([this](TObject*, int v, int m) { progress.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    Version(Ver::st_ASA9);
    Serve(Shop());
  }
  void TearDown() override { TerminateFlag = false; }
  // The version lives in the options of the structure the extractor fills. Changing it between two
  // runs is enough to make the next run send the other query texts.
  void Version(Ver aVersion) { structure.Objs()->ASAServerOptions().SQLServerVersion = aVersion; }
  // The answer function reads the catalog member when a query comes, so a later Serve takes effect
  // at once. It leaves the list of sent queries as it is; a test that compares that list over
  // several runs clears it itself.
  void Serve(ASACatalog aCatalog) {
    catalog = std::move(aCatalog);
    RecordedServer().Answer = [this](const TSentQuery& q) { return catalog.Answer(q); };
  }
  TCustomObjs& Model() { return *structure.Objs(); }
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const TSentQuery& q : RecordedServer().Sent) out.push_back(Plain(q.SQL));
    return out;
  }
  // Gives the first constraint of the type, or null when there is none. The object belongs to the
  // model, so the loops fetch it anew after each run.
  const TCtrData* Constraint(TConstraintType aType) {
    for (const auto& e : Model().Ctr)
      if (e.Obj->ctType() == aType) return e.Obj;
    return nullptr;
  }

  // Members are destroyed from the last to the first. The extractor comes after the connection and
  // the structure whose addresses it was given, so it goes before them.
  ASACatalog catalog;
  TQORConnection conn;
  TDBStructure structure;
  TASADBExtract ex;
  std::vector<std::string> shown, log, progress;
};

}  // namespace

// ---- query texts -------------------------------------------------------------------------------

namespace {

// The owner filter shared by the expected texts. It is spelled out here and not taken from the
// extractor, so that a change of the filter there shows up as a difference.
const std::string kUsers = "u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')";

// The outer queries of a run on an empty database, in order, for aVersion.
std::vector<std::string> OuterQueries(Ver aVersion) {
  // Relies on the enumerators standing in version order. From ASA 8 on routines and triggers have
  // a source column; ASA 9 alone reads keys, unique constraints and checks from SYSCONSTRAINT.
  const bool asa8 = aVersion >= Ver::st_ASA8, asa9 = aVersion == Ver::st_ASA9;
  // Both joins are outer joins, so a foreign key without a recorded action stays in the result
  // with NULL actions. The blanks before the line ends belong to the expected text.
  const std::string triggers =
      "left outer join SYS.SYSTRIGGER tu on tu.foreign_table_id = fk.foreign_table_id\n"
      "                           and tu.foreign_key_id = fk.foreign_key_id and tu.event = 'C' \n"
      "left outer join SYS.SYSTRIGGER td on td.foreign_table_id = fk.foreign_table_id\n"
      "                           and td.foreign_key_id = fk.foreign_key_id and td.event = 'D' \n";
  // The list is compared as a whole, so the order of the entries is the order in which the run has
  // to send them. Per-object queries do not occur, because an empty database gives no rows to ask
  // about.
  std::vector<std::string> q{
      "SELECT\n(select o1.setting from sysoption o1\n"
      "where o1.user_id = U.user_id and o1.\"option\" = 'Quoted_identifier') QI,\n"
      "(select o2.setting from sysoption o2\n"
      "where o2.user_id=U.user_id and o2.\"option\" = 'Ansinull') AN,\n"
      "(select default_collation from SYSINFO) DC\nfrom SYSUSERPERM U where U.user_name = 'PUBLIC'",
      "select o.id, o.name\nfrom sysobjects o\nwhere o.type = 'R'\norder by o.name",
      "select o.id, o.name\nfrom sysobjects o\nwhere (o.type = 'D')\norder by o.name",
      "select t.type_name, t.nulls nullable, u.user_name,\nd.domain_name, t.width length, t.width prec, t.scale,\n"
      "t.\"default\", t.\"check\"\nfrom SYS.SYSUSERTYPE t\njoin SYS.SYSDOMAIN d on d.domain_id = t.domain_id\n"
      "join SYS.SYSUSERPERM u on u.user_id = t.creator\nwhere " + kUsers,
      "select t.table_id, t.table_name, t.remarks, u.user_name,\nt.table_type, t.last_page\nfrom SYS.SYSTABLE T\n"
      "join SYS.SYSUSERPERM u on u.user_id = t.creator\nwhere t.table_type in('BASE', 'GBL TEMP')\nand " + kUsers,
      "select p.publication_id, p.publication_name, u.user_name, p.remarks\nfrom SYS.SYSPUBLICATION p\n"
      "join SYS.SYSUSERPERM u on u.user_id = p.creator\nwhere " + kUsers + "\norder by p.publication_name",
      "Select v.table_id, v.table_name, v.view_def, u.user_name, v.remarks\nfrom SYS.SYSTABLE v\n"
      "join SYS.SYSUSERPERM u on u.user_id = v.creator\nwhere v.table_type = 'VIEW' \nand " + kUsers +
          "\norder by v.table_name",
      std::string("select p.proc_name, u.user_name, p.proc_defn, p.remarks\n") + (asa8 ? ", p.source\n" : "") +
          "from sys.sysprocedure p\njoin sys.sysuserperm u on u.user_id = p.creator\nwhere " + kUsers +
          "\norder by 1, 2",
      std::string("select tr.trigger_id, tr.trigger_name TRG_NAME, t.table_name TBL_NAME,\n"
                  "tr.event, tr.trigger_time, tr.trigger_order, tr.trigger_defn,\ntr.Remarks, u.user_name\n") +
          (asa8 ? ", tr.source\n" : "") +
          "from SYS.SYSTRIGGER tr\njoin SYS.SYSTABLE t on t.table_id = tr.table_id\n"
          "join SYS.SYSUSERPERM u on u.user_id = t.creator\nwhere " + kUsers +
          "\nand tr.foreign_key_id is Null\norder by tr.trigger_name",
      "select i.index_id, i.table_id, i.index_name, \ni.\"unique\", t.table_name, u.user_name, i.remarks\n"
      "from SYS.SYSINDEX i\njoin SYS.SYSTABLE t on t.table_id = i.table_id\n"
      "join SYS.SYSUSERPERM u on u.user_id = i.creator\nwhere " + kUsers + "\n" +
          (asa9 ? "and not exists\n(select c.index_id from SYS.SYSCONSTRAINT c\n"
                  "where c.table_id = i.table_id and c.constraint_type = 'U' and c.index_id = i.index_id)"
                : "and i.\"unique\" in ('Y', 'N')"),
      asa9 ? "select c.constraint_id, c.constraint_name, t.table_name,\n"
             "c.table_id, u.user_name, a.object_id as clustered_obj_id\nfrom SYS.SYSCONSTRAINT c\n"
             "join SYS.SYSTABLE t on t.table_id = c.table_id\njoin SYS.SYSUSERPERM u on u.user_id = t.creator\n"
             "left join SYS.SYSATTRIBUTE a on a.attribute_id = 2 and a.object_type = 'T' \n"
             "and a.object_id = c.table_id and sub_object_id1 is null and a.sub_object_id2 is null\n"
             "where c.constraint_type = 'P' \nand " + kUsers
           : "select t.table_id, t.table_name, t.remarks, u.user_name,\nt.table_type, t.last_page\nfrom SYS.SYSTABLE T\n"
             "join SYS.SYSUSERPERM u on u.user_id = t.creator\nwhere t.table_type in('BASE', 'GBL TEMP')\nand " +
                 kUsers +
                 "\nand exists\n(select c.column_id from SYS.SYSCOLUMN c where c.table_id = t.table_id and c.pkey = 'Y')",
  };
  // The query for unique constraints exists for ASA 9 alone and sits between the primary and the
  // foreign keys. Earlier versions go straight on to the foreign keys.
  if (asa9)
    q.push_back("select c.constraint_id, c.constraint_name, t.table_name,\n c.table_id, c.index_id, i.index_name, u.user_name\n"
                "from SYS.SYSCONSTRAINT c\njoin SYS.SYSTABLE t on t.table_id = c.table_id\n"
                "join SYS.SYSINDEX i on i.index_id = c.index_id and i.table_id = c.table_id\n"
                "join SYS.SYSUSERPERM u on u.user_id = t.creator\nwhere c.constraint_type = 'U' \nand " + kUsers);
  // The ASA 9 text starts from the constraint and finds the foreign key by fkey_id; the earlier
  // one starts from the table and has no constraint name to select. The trigger joins are common
  // to both.
  q.push_back(asa9 ? "select c.constraint_id, c.constraint_name, t.table_name, pu.user_name ref_user_name,\n"
                     "c.table_id, u.user_name, pt.table_name ref_table_name, pt.table_id ref_table_id,\n"
                     "fk.check_on_commit, fk.nulls, fk.remarks, fk.foreign_key_id, fk.role,\n"
                     "tu.referential_action u_action, td.referential_action d_action\nfrom SYS.SYSCONSTRAINT c\n"
                     "join SYS.SYSTABLE t on t.table_id = c.table_id\n"
                     "join SYS.SYSFOREIGNKEY fk on fk.foreign_key_id = c.fkey_id and fk.foreign_table_id = c.table_id\n"
                     "join SYS.SYSTABLE pt on pt.table_id = fk.primary_table_id\n"
                     "join SYS.SYSUSERPERM u on u.user_id = t.creator\njoin SYS.SYSUSERPERM pu on pu.user_id = pt.creator\n" +
                         triggers + "where c.constraint_type = 'F' \nand " + kUsers
                   : "select t.table_name, pu.user_name ref_user_name,\n"
                     "t.table_id, u.user_name, pt.table_name ref_table_name, pt.table_id ref_table_id,\n"
                     "fk.check_on_commit, fk.nulls, fk.remarks, fk.foreign_key_id, fk.role,\n"
                     "tu.referential_action u_action, td.referential_action d_action\nfrom SYS.SYSTABLE t\n"
                     "join SYS.SYSUSERPERM u on u.user_id = t.creator\n"
                     "join SYS.SYSFOREIGNKEY fk on fk.foreign_table_id = t.table_id\n"
                     "join SYS.SYSTABLE pt on pt.table_id = fk.primary_table_id\n"
                     "join SYS.SYSUSERPERM pu on pu.user_id = pt.creator\n" +
                         triggers + "WHERE " + kUsers);
  // In the ASA 9 form the index is joined with a left join, since a check has none and an inner
  // join would lose it. Before ASA 9 the check text is read from view_def of the table itself.
  q.push_back(asa9 ? "select c.constraint_id, c.constraint_name, t.table_name,\n"
                     " c.table_id, c.index_id, i.index_name, u.user_name, c.constraint_type,\nk.check_defn\n"
                     "from SYS.SYSCONSTRAINT c\njoin SYS.SYSTABLE t on t.table_id = c.table_id\n"
                     "left join SYS.SYSINDEX i on i.index_id = c.index_id and i.table_id = c.table_id\n"
                     "join SYS.SYSUSERPERM u on u.user_id = t.creator\n"
                     "left join SYS.SYSCHECK k on k.check_id = c.constraint_id\n"
                     "where c.constraint_type in ('C', 'T') \nand " + kUsers
                   : "select t.table_id, t.table_name, t.remarks, u.user_name,\nt.table_type, t.last_page, t.view_def\n"
                     "from SYS.SYSTABLE T\njoin SYS.SYSUSERPERM u on u.user_id = t.creator\n"
                     "where t.table_type in('BASE', 'GBL TEMP')\nand " + kUsers + "\nand t.view_def is not null");
  q.push_back("select e.event_id, e.event_name, u.user_name, e.remarks, et.name type_name,\n"
              "e.event_type_id, e.location, e.action\nfrom SYS.SYSEVENT e\n"
              "join SYS.SYSUSERPERM u on u.user_id = e.creator\n"
              "left outer join SYS.SYSEVENTTYPE et on et.event_type_id = e.event_type_id\nwhere " + kUsers +
              "\norder by e.event_name");
  q.push_back("select d.id, d.depid, o1.type type1, o2.type type2, o1.Name o1name, o2.Name o2name\nfrom sysdepends d\n"
              "left outer join sysobjects o1 on o1.id = d.id\nleft outer join sysobjects o2 on o2.id = d.depid");
  return q;
}

}  // namespace

// Runs the extractor on an empty catalog once per version and compares the complete list of texts.
// An empty catalog also leaves out the option row, and the run still has to succeed.
TEST_F(ASARecorded, OuterQueriesOfASA7To9) {
  for (Ver version : {Ver::st_ASA7, Ver::st_ASA8, Ver::st_ASA9}) {
    Version(version);
    Serve({});
    // Sent queries pile up over runs, so the list is emptied before each version. Otherwise the
    // ASA 8 run would be compared together with the texts of the ASA 7 run.
    RecordedServer().Sent.clear();
    ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
    EXPECT_EQ(Sent(), OuterQueries(version)) << static_cast<int>(version);
  }
}

// Uses the shop, whose rows make the extractor ask for details. The ids in the expected texts come
// from those rows, such as table 102 with index 3.
TEST_F(ASARecorded, PerObjectQueriesWriteTheOuterRowsIds) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const std::vector<std::string> sent = Sent();
  // Looks for the whole text anywhere in the run, so the order is not checked here. On a failure
  // the missing text is printed.
  auto expectSent = [&](const std::string& aText) {
    EXPECT_NE(std::find(sent.begin(), sent.end(), aText), sent.end()) << aText;
  };
  expectSent("select c.column_id, c.column_name, d.domain_name TYPE_NAME,\n"
             "c.nulls NULLABLE, c.width length, c.width prec, c.scale,\n"
             "c.remarks, t.type_name UTYPE_NAME, c.\"default\" as DEFVALUE\nfrom SYS.SYSCOLUMN c\n"
             "left outer join SYS.SYSDOMAIN d on d.domain_id = c.domain_id\n"
             "left outer join SYS.SYSUSERTYPE t on t.type_id = c.user_type\nwhere c.table_id = :ID\n"
             "order by c.column_id");
  // The condition on c.table_id matters because column ids start again in each table: id is column
  // 1 of both customer and orders. The same text with 101 and 2 is used for the unique constraint.
  expectSent("select ic.sequence, ic.column_id, ic.index_id,\nc.column_name, ic.\"order\"\nfrom SYS.SYSIXCOL ic\n"
             "join SYS.SYSCOLUMN c on c.column_id = ic.column_id\nwhere ic.table_id = 102\nand ic.index_id = 3\n"
             "and c.table_id = ic.table_id\norder by ic.sequence");
  expectSent("select c.column_id,\nc.column_name\nfrom SYS.SYSCOLUMN c\nwhere c.table_id = 101\nand c.pkey = 'Y' \n"
             "order by c.column_id");
  // Both sides are joined by column id and table id. For key 1 of table 102 this pairs
  // orders.cust_id with customer.id.
  expectSent("select pc.column_id pk_column_id,\npc.column_name pk_column_name, \n"
             "fc.column_id fk_column_id, fc.column_name fk_column_name\nfrom SYS.SYSFKCOL f\n"
             "join SYS.SYSFOREIGNKEY fk on fk.foreign_key_id = f.foreign_key_id and fk.foreign_table_id = f.foreign_table_id\n"
             "join SYS.SYSCOLUMN fc on fc.column_id = f.foreign_column_id and fc.table_id = fk.foreign_table_id\n"
             "join SYS.SYSCOLUMN pc on pc.column_id = f.primary_column_id and pc.table_id = fk.primary_table_id\n"
             "where f.foreign_table_id = 102\nand f.foreign_key_id = 1\norder by pc.column_id");
  expectSent("select s.sched_name, s.event_id, s.start_time, s.stop_time, s.start_date,\n"
             "cast(s.days_of_week as varchar(20)) as days_of_week, cast(s.days_of_month as varchar(20)) days_of_month, "
             "s.interval_units, s.interval_amt,\ns.recurring\nfrom SYS.SYSSCHEDULE s\nwhere s.event_id = 1");
  // The column query's parameter is each table's id in turn.
  std::vector<std::string> ids;
  // Gathers the ids in the order sent. at(0) throws if the column query came without a parameter,
  // which fails the test instead of reading past the end.
  for (const TSentQuery& q : RecordedServer().Sent)
    if (q.SQL.starts_with("select c.column_id, c.column_name, d.domain_name")) ids.push_back(q.Params.at(0));
  EXPECT_EQ(ids, (std::vector<std::string>{"101", "102"}));
}

// Adds a publication with two articles to the shop. One has a where clause and a column list, the
// other a subscribe expression and no column rows, so both forms pass through one run.
TEST_F(ASARecorded, PublicationQueriesWriteThePublicationAndTableIds) {
  ASACatalog shop = Shop();
  shop.Publications = {{V(7), V("pub_orders"), V("DBA"), V("To the field")}};
  shop.Articles["7"] = {{V(7), V(102), V("qty > 0"), Null(), Null(), V("orders"), V("DBA")},
                        {V(7), V(101), Null(), V("name"), Null(), V("customer"), V("DBA")}};
  // There is an entry for table 102 and none for 101. The column query for customer therefore gets
  // an empty answer.
  shop.ArticleColumns["7/102"] = {{V(1), V("id")}, {V(3), V("qty")}};
  Serve(shop);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const std::vector<std::string> sent = Sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(),
                      "select a.publication_id, a.table_id,\na.where_expr, a.subscribe_by_expr, a.query,\n"
                      "t.table_name, u.user_name\nfrom SYS.SYSARTICLE a\njoin SYS.SYSTABLE t on t.table_id = a.table_id\n"
                      "join SYS.SYSUSERPERM u on u.user_id = t.creator\nwhere a.publication_id = 7"),
            sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(),
                      "select c.column_id, cl.column_name\nfrom SYS.SYSARTICLECOL c\n"
                      "join SYS.SYSCOLUMN cl on cl.column_id = c.column_id and c.table_id = cl.table_id\n"
                      "where c.publication_id = 7\nand c.table_id = 102\norder by c.column_id"),
            sent.end());
  ASSERT_EQ(Model().Pbl.Count(), 1);
  const TPblData* pbl = Model().Pbl.Objects(0);
  EXPECT_EQ(pbl->Description(), "To the field");
  ASSERT_EQ(pbl->Articles().Count(), 2);
  // Articles are found by owner and table name together, here "DBA.orders", and not by the bare
  // table name.
  const TPblArtData* orders = pbl->Articles().FindObject("DBA.orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->WhereClause, "qty > 0");
  EXPECT_EQ(orders->Flds().Count(), 2);
  EXPECT_EQ(pbl->Articles().FindObject("DBA.customer")->SubscribeBy, "name");
}

// ---- what the rows become ------------------------------------------------------------------------

TEST_F(ASARecorded, TypeNamesAreComparedExactly) {
  using T = TDBFieldType;
  // CharLength and Precision are the values expected after the type is resolved; 0 stands for a
  // type that does not use them.
  struct Case {
    std::string Name;
    int Width, Scale;
    T Type;
    int CharLength, Precision;
  };
  // National character types are given in bytes and stored in characters, so the width is halved
  // with the remainder dropped: nchar 20 gives 10 and nvarchar 41 gives 20. For char and varchar
  // the width is the length, and for numeric and decimal it is the precision.
  const Case cases[] = {
      {"integer", 4, 0, T::iftInteger, 0, 0},     {"int", 4, 0, T::iftInteger, 0, 0},
      {"char", 10, 0, T::iftChar, 10, 0},          {"varchar", 40, 0, T::iftVarchar, 40, 0},
      {"nchar", 20, 0, T::iftNChar, 10, 0},        {"nvarchar", 41, 0, T::iftNVarChar, 20, 0},
      {"numeric", 9, 2, T::iftNumeric, 0, 9},      {"decimal", 12, 4, T::iftDecimal, 0, 12},
      {"float", 8, 0, T::iftFloat, 0, 0},          {"long binary", 0, 0, T::iftLongBinary, 0, 0},
      {"uniqueidentifier", 16, 0, T::iftUniqueIdent, 0, 0},
      {"INTEGER", 4, 0, T::iftUnknown, 0, 0},  // letter case counts
  };
  for (const Case& c : cases) {
    shown.clear();
    TFldData f(structure.Objs(), nullptr);
    // Calls the type step directly, without a run. The width is passed twice, as length and as
    // precision, which is how the recorded column rows deliver it.
    ex.ResolveType(f, c.Name, c.Width, c.Width, c.Scale, true);
    EXPECT_EQ(f.FieldType, c.Type) << c.Name;
    EXPECT_EQ(f.CharLength, c.CharLength) << c.Name;
    EXPECT_EQ(f.Precision, c.Precision) << c.Name;
    // An unknown name is reported as one message and leaves iftUnknown; it does not raise. The
    // other names must report nothing, which is why the list is emptied before each case.
    EXPECT_EQ(shown, c.Type == T::iftUnknown ? std::vector<std::string>{"Unknown datatype: " + c.Name}
                                             : std::vector<std::string>{})
        << c.Name;
  }
}

// Gives the two text columns different contents, so the result shows which one was read. ASA 7
// must give p7 and t7 from the definition column; ASA 8 and 9 must give p8 and t8 from source.
TEST_F(ASARecorded, RoutineAndTriggerTextsComeFromTheVersionsColumn) {
  struct Case {
    Ver Version;
    std::string Procedure, Trigger;
  };
  const Case cases[] = {
      {Ver::st_ASA7, "create procedure DBA.p7() begin end", "create trigger t7 before insert on DBA.orders for each row begin end"},
      {Ver::st_ASA8, "create procedure DBA.p8() begin end", "create trigger t8 before insert on DBA.orders for each row begin end"},
      {Ver::st_ASA9, "create procedure DBA.p8() begin end", "create trigger t8 before insert on DBA.orders for each row begin end"},
  };
  for (const Case& c : cases) {
    ASACatalog shop = Shop();
    // proc_defn holds the ASA 7 form, source the later one, with LF line ends.
    shop.Procedures = {{V("p"), V("DBA"), V("create procedure DBA.p7() begin end"), Null(),
                        V("\n create procedure DBA.p8() begin end \n")}};
    // The two texts stand at positions seven and ten of the row. For ASA 7 the tenth is cut off by
    // the answer, as that query has no source column.
    shop.Triggers = {{V(1), V("t"), V("orders"), V("I"), V("B"), V(1),
                      V("create trigger t7 before insert on DBA.orders for each row begin end"), Null(), V("DBA"),
                      V("create trigger t8 before insert on DBA.orders for each row begin end")}};
    Serve(shop);
    Version(c.Version);
    ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
    // The same extractor and structure are used for all three versions. A count of one after each
    // run shows that the objects of the run before are gone.
    ASSERT_EQ(Model().Prc.Count(), 1);
    // The recorded source has a line break and blanks around it and the expected text has none, so
    // the extractor trims the outside of the text.
    EXPECT_EQ(Model().Prc.Objects(0)->Text(), c.Procedure) << static_cast<int>(c.Version);
    ASSERT_EQ(Model().Trg.Count(), 1);
    EXPECT_EQ(Model().Trg.Objects(0)->Text(), c.Trigger) << static_cast<int>(c.Version);
  }
}

TEST_F(ASARecorded, GlobalTemporaryTablesUserTypesEventsAndSchedules) {
  ASACatalog shop = Shop();
  // The two temporary tables differ in name and in last_page: 0 has to give tocPreserve and 1
  // tocDelete. For the base table customer, with last_page 12, the setting stays unknown.
  shop.Tables.push_back({V(110), V("tmp_keep"), Null(), V("DBA"), V("GBL TEMP"), V(0)});
  shop.Tables.push_back({V(111), V("tmp_drop"), Null(), V("DBA"), V("GBL TEMP"), V(1)});
  // The default and the check have blanks around them, which must be gone in the model. The nchar
  // width 20 has to become length 10, as for a column.
  shop.UserTypes.push_back({V("code_t"), V("N"), V("DBA"), V("nchar"), V(20), V(20), V(0), V(" 'X' "), V(" check (@code <> '') ")});
  // One event has a schedule and no type, the other a type and no schedule. The locations "R" and
  // "A" are expected as "REMOTE" and "ALL".
  shop.Events = {{V(1), V("replicate"), V("DBA"), V("Sends"), Null(), Null(), V("R"), V("begin\n  message 'x'\nend")},
                 {V(2), V("on_connect"), V("DBA"), Null(), V("Connect"), V(1), V("A"), V("begin\nend")}};
  // The unit "NN" with amount 15 must set EveryMinutes and leave hours and seconds at 0. Start and
  // stop time, start date and the list of week days are filled too, while the list of month days
  // is NULL.
  shop.Schedules["1"] = {{V("every15"), V(1), Time(8, 30), Time(17, 0), Date(2026, 3, 2), V("62"), Null(), V("NN"),
                          V(15), V("Y")}};
  Serve(shop);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  TObjs& m = *Model().AsObjs();
  // Tables are looked up by name so that the checks do not depend on the order in which the model
  // holds them.
  std::map<std::string, const TTblData*> tables;
  for (const auto& e : m.Tbl) tables[e.Obj->ObjName()] = e.Obj;
  EXPECT_FALSE(tables["customer"]->GlobalTemporary);
  EXPECT_EQ(tables["customer"]->TblOnCommit, TTblOnCommit::tocUnknown);
  EXPECT_EQ(tables["customer"]->Description(), "Who buys");
  EXPECT_TRUE(tables["tmp_keep"]->GlobalTemporary);
  EXPECT_EQ(tables["tmp_keep"]->TblOnCommit, TTblOnCommit::tocPreserve);
  EXPECT_EQ(tables["tmp_drop"]->TblOnCommit, TTblOnCommit::tocDelete);

  const TDmnData* code = m.GetDomain("code_t");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->fData->CharLength, 10);
  // The written type is built from the resolved type, in capitals and with the length in
  // characters, not from the recorded width 20.
  EXPECT_EQ(code->SysDataType, "NCHAR(10)");
  EXPECT_FALSE(code->fData->Nullable);
  EXPECT_EQ(code->fData->DefValue(), "'X'");
  EXPECT_EQ(code->fData->Body(), "check (@code <> '')");
  EXPECT_EQ(m.GetDomain("email_t")->SysDataType, "VARCHAR(60)");
  // A column of a user data type names it.
  const TFldData* email = tables["customer"]->Flds.FindObject("email");
  // The column takes the type iftDomain and the name of the user type, although its row also gives
  // varchar as base type.
  EXPECT_EQ(email->FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(email->DomainName, "email_t");

  ASSERT_EQ(m.Evt.Count(), 2);
  // The rows bring replicate first, but the model holds on_connect at 0 and replicate at 1.
  const TEvtData* replicate = m.Evt.FindObject(m.Evt.Names(1));
  EXPECT_EQ(replicate->ObjName(), "replicate");
  EXPECT_EQ(replicate->EnableAt, "REMOTE");
  EXPECT_EQ(replicate->EventType, "");
  // The recorded body has LF line ends; the model keeps CRLF.
  EXPECT_EQ(replicate->Body(), "begin\r\n  message 'x'\r\nend");
  ASSERT_EQ(replicate->Schedules.Count(), 1);
  const TEvtSdlData* every15 = replicate->Schedules.Objects(0);
  EXPECT_EQ(every15->EveryMinutes, 15);
  EXPECT_EQ(every15->EveryHours, 0);
  EXPECT_EQ(every15->EverySeconds, 0);
  EXPECT_EQ(every15->StartTime, "08:30:00");
  EXPECT_EQ(every15->EndTime, "17:00:00");
  EXPECT_EQ(every15->StartDate, "2026/03/02");
  // The query casts the day list to text, so the row brings "62" and the extractor turns it into a
  // number. The NULL list of month days becomes 0.
  EXPECT_EQ(every15->DaysOfWeek, 62u);
  EXPECT_EQ(every15->DaysOfMonth, 0u);
  const TEvtData* connect = m.Evt.Objects(0);
  EXPECT_EQ(connect->EventType, "Connect");
  EXPECT_EQ(connect->EnableAt, "ALL");

  // The recorded setting is the text "On", which has to become a true flag. The collation is taken
  // over as it stands.
  EXPECT_TRUE(Model().ASAServerOptions().ASADatabaseOptions().QuotedIdentifier);
  EXPECT_EQ(Model().ASAServerOptions().ASADatabaseOptions().DefaultCollation, "1252LATIN1");
}

TEST_F(ASARecorded, WithoutUserTypesAColumnKeepsItsBaseType) {
  // Takes the user types out of the set of kinds to read. With no domain in the model to refer to,
  // the email column has to be resolved from varchar and width 60.
  ex.ExtractObjects = TCmpObjSetType::All().Erase(TCmpObjType::coDomain);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const TTblData* customer = Model().Tbl.Objects(0);
  const TFldData* email = customer->Flds.FindObject("email");
  EXPECT_EQ(email->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(email->CharLength, 60);
  EXPECT_EQ(Model().Dmn.Count(), 0);
}

// Runs the shop once per combination of constraint name and role. A role equal to the name is kept
// and the name dropped; a role equal to the referenced table is dropped; a generated name moves
// from ObjName to SysName.
TEST_F(ASARecorded, KeyNamesRolesAndChecksOfASA9) {
  struct Case {
    const char* Name;
    const char* Role;
    std::string WantName, WantSysName, WantRole;
  };
  const Case cases[] = {
      {"fk_orders_customer", "fk_orders_customer", "", "", "fk_orders_customer"},  // role is its name
      {"fk_orders_customer", "customer", "fk_orders_customer", "", ""},              // the server's default role
      {"ASA75", "customer", "", "ASA75", ""},
  };
  for (const Case& c : cases) {
    ASACatalog shop = Shop();
    // The positions follow the ASA 9 column list: 1 is the constraint name, 12 the role and 8
    // check_on_commit. A change of that list moves them.
    shop.ForeignKeys[0][1] = V(c.Name);
    shop.ForeignKeys[0][12] = V(c.Role);
    shop.ForeignKeys[0][8] = V("Y");
    // A column check, type "C", with a generated name and a keyword in capitals between blanks.
    // The table check of the shop, by contrast, is of type "T" and has a name of its own.
    shop.Checks = {{V(6), V("ASA76"), V("orders"), V(102), Null(), Null(), V("DBA"), V("C"), V(" CHECK (qty > 0) ")}};
    Serve(shop);
    ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
    const TCtrData* fk = Constraint(TConstraintType::ctFKey);
    ASSERT_NE(fk, nullptr) << c.Name;
    EXPECT_EQ(fk->ObjName(), c.WantName) << c.Name << " " << c.Role;
    EXPECT_EQ(fk->SysName(), c.WantSysName) << c.Name << " " << c.Role;
    EXPECT_EQ(fk->Rare().FkRoleName.str(), c.WantRole) << c.Name << " " << c.Role;
    EXPECT_EQ(fk->RefUser(), "DBA");
    EXPECT_TRUE(fk->CheckOnCommit);
    // The shop row has "C" as delete action and NULL as update action. NULL is read as no action
    // and not as unknown.
    EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
    EXPECT_EQ(fk->OnUpdate, TUDAction::udaNoAction);
    const TCtrData* check = Constraint(TConstraintType::ctCheck);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->SysName(), "ASA76");
    EXPECT_EQ(check->OwnUser(), "");
    // The keyword CHECK and the outer blanks are removed, but the parentheses stay part of the
    // body.
    EXPECT_EQ(check->Body(), "(qty > 0)");
  }
  // The checks from here on look at the model of the last run. The rows behind them are the same
  // in the three cases, so one look is enough.
  std::map<std::string, const TCtrData*> keys;
  for (const auto& e : Model().Ctr)
    if (e.Obj->ctType() == TConstraintType::ctPKey) keys[e.Obj->TblName()] = e.Obj;
  EXPECT_EQ(keys["customer"]->ObjName(), "");
  EXPECT_EQ(keys["customer"]->SysName(), "ASA71");
  EXPECT_EQ(keys["orders"]->ObjName(), "pk_orders");
  const TCtrData* unique = Constraint(TConstraintType::ctUnique);
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->ObjName(), "uq_customer_name");
  ASSERT_EQ(unique->Flds.Count(), 1);
  const TIdxData* index = Model().Idx.Objects(0);
  ASSERT_EQ(index->Flds.Count(), 2);
  // The order "A" is held as 1 and "D" as 2, in the sequence of the index column rows.
  EXPECT_EQ(index->Flds.Objects(0)->IndexSortType, 1);
  EXPECT_EQ(index->Flds.Objects(1)->IndexSortType, 2);
}

TEST_F(ASARecorded, ASA7ReadsKeysAndChecksUnnamedOnePerTable) {
  ASACatalog shop = Shop();
  // These rows have the SYSTABLE form: table id, name, remarks, owner, type and last page. There
  // is no constraint name in it, which is why the keys must come out without names.
  shop.PrimaryKeys = {{V(101), V("customer"), Null(), V("DBA"), V("BASE"), V(12)},
                      {V(102), V("orders"), Null(), V("DBA"), V("BASE"), V(40)}};
  // The SYSTABLE form with view_def as seventh value, which holds the text of the check.
  shop.Checks = {{V(102), V("orders"), Null(), V("DBA"), V("BASE"), V(40), V("check (qty > 0)")}};
  Serve(shop);
  Version(Ver::st_ASA7);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  int keys = 0;
  for (const auto& e : Model().Ctr) {
    EXPECT_EQ(e.Obj->ObjName(), "") << e.Name;
    EXPECT_EQ(e.Obj->SysName(), "") << e.Name;
    // The shop still has a row in Uniques. It would turn up here if the extractor asked for unique
    // constraints on ASA 7.
    EXPECT_NE(e.Obj->ctType(), TConstraintType::ctUnique);
    if (e.Obj->ctType() == TConstraintType::ctPKey) ++keys;
  }
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(Constraint(TConstraintType::ctCheck)->Body(), "(qty > 0)");
  // The unique-constraint step logs its line and asks nothing.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Extracting unique constraints..."), 1);
  for (const std::string& q : Sent()) EXPECT_EQ(q.find("constraint_type = 'U'"), std::string::npos);
}

// ---- the run -------------------------------------------------------------------------------------

TEST_F(ASARecorded, PreconditionsEndTheRunAtNoughtOfSixteen) {
  // A connection on which no type has been set. It is there to be refused, unlike conn from the
  // fixture.
  TQORConnection abstract;
  struct Case {
    TQORCustomConnection* Connection;
    bool Structure;
    std::string Message;
  };
  // Each case leaves out one thing and supplies what is tested before it. The third has a usable
  // connection, so the run gets as far as the missing structure.
  const Case cases[] = {
      {nullptr, true, "TASADBExtract.ExtractDatabase(): Connection property not assigned."},
      {&abstract, true, "TASADBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
      {&conn, false, "TASADBExtract.ExtractDatabase(): DBStructure not assigned."},
  };
  for (const Case& c : cases) {
    // The extractor of the fixture already has its connection and structure, so each case starts
    // from a new one.
    TASADBExtract fresh;
    std::vector<std::string> errors, steps;
    fresh.SetOnErrorMessage([&](TObject*, const std::string& t) { errors.push_back(t); });
    fresh.SetOnProgressUpdate([&](TObject*, int v, int m) { steps.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    fresh.SetQORConnection(c.Connection);
    if (c.Structure) fresh.SetDBStructure(&structure);
    EXPECT_FALSE(fresh.ExtractDatabase()) << c.Message;
    EXPECT_EQ(errors, std::vector<std::string>{c.Message});
    // The run reports its start and nothing more. A refused run does not move on to 16/16, and as
    // the next check shows, it sends no query.
    EXPECT_EQ(steps, std::vector<std::string>{"0/16"});
    EXPECT_TRUE(RecordedServer().Sent.empty());
  }
}

TEST_F(ASARecorded, AnEmptyKindSetStillReadsOptionsEventsAndDependencies) {
  // No kind of object is selected. What is still asked for shows which steps do not depend on the
  // set.
  ex.ExtractObjects = TCmpObjSetType{};
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  // Steps without a selected kind still count, so 1 to 13 come in full. After them progress goes
  // to 16/16, which is reported twice, without showing 14 or 15.
  std::vector<std::string> expected{"0/16"};
  for (int step = 1; step <= 13; ++step) expected.push_back(std::to_string(step) + "/16");
  expected.push_back("16/16");
  expected.push_back("16/16");
  EXPECT_EQ(progress, expected);
  const std::vector<std::string> sent = Sent();
  // An assertion, since the lines below index the list. The third query is there because the shop
  // has an event, whose schedules are then asked for.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_TRUE(sent[0].starts_with("SELECT\n(select o1.setting"));
  EXPECT_TRUE(sent[1].starts_with("select e.event_id"));
  EXPECT_TRUE(sent[2].starts_with("select s.sched_name"));
  EXPECT_TRUE(sent[3].starts_with("select d.id, d.depid"));
  EXPECT_EQ(Model().Evt.Count(), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodys..."), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Extracting dependencies..."), 1);
  EXPECT_FALSE(RecordedServer().Connected);
}

// Sets the global stop flag from inside the log handler, at the line for a chosen object. The
// object being read is still kept, the next one of that kind is not, and the later kinds are not
// read.
TEST_F(ASARecorded, AStopStopsTheTableOrViewReaderAfterTheCurrentObject) {
  struct Case {
    std::string StopAt;
    int Tables, Views;
    std::string LastProgress;
  };
  // Stopping at customer leaves one of two tables and no view. Stopping at big_orders leaves both
  // tables and one of two views.
  const Case cases[] = {{"---customer", 1, 0, "3/16"}, {"---big_orders", 2, 1, "4/16"}};
  for (const Case& c : cases) {
    ASACatalog shop = Shop();
    // A second view is needed to see the stop. With one view, a reader that went on would give the
    // same count.
    shop.Views.push_back({V(104), V("small_orders"), V("create view DBA.small_orders as select id from DBA.orders"),
                          V("DBA"), Null()});
    Serve(shop);
    progress.clear();
    // The case before has set the flag, and it would stop this run before it reached its own
    // object.
    TerminateFlag = false;
    // The stop depends on the log lines for single objects, such as "---customer", so the full log
    // is turned on. The handler set below replaces the one from SetUp and goes on filling the same
    // list.
    ex.SetShowFullLog(true);
    ex.SetOnLogNextLine([&](TObject*, const std::string& t) {
      log.push_back(t);
      if (t == c.StopAt) TerminateFlag = true;
    });
    EXPECT_FALSE(ex.ExtractDatabase()) << c.StopAt;
    EXPECT_TRUE(ex.Terminated());
    EXPECT_EQ(Model().Tbl.Count(), c.Tables) << c.StopAt;
    EXPECT_EQ(Model().Viw.Count(), c.Views) << c.StopAt;
    EXPECT_EQ(Model().Pbl.Count(), 0) << c.StopAt;
    EXPECT_EQ(Model().Evt.Count(), 0) << c.StopAt;
    ASSERT_GE(progress.size(), 2u);
    // The last entry but one is the step at which the run stopped. A stopped run still closes with
    // 16/16, so the final entry alone does not tell whether it was completed.
    EXPECT_EQ(progress[progress.size() - 2], c.LastProgress) << c.StopAt;
    EXPECT_EQ(progress.back(), "16/16");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodys..."), 0);
    // Exactly one message is expected in the second case too, so the messages of the first run
    // must not be carried over.
    EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{std::string(TCustomDBExtract::TerminatedText)});
    EXPECT_FALSE(RecordedServer().Connected);
  }
}

TEST_F(ASARecorded, AQueryFailingAtTheIndexesEndsTheRun) {
  // Wraps the usual answer and raises for the index query alone. The steps before it therefore
  // fill the model as they do in a normal run.
  RecordedServer().Answer = [this](const TSentQuery& q) {
    if (q.SQL.starts_with("select i.index_id")) throw EDatabaseError("Table 'SYSCONSTRAINT' not found");
    return catalog.Answer(q);
  };
  EXPECT_FALSE(ex.ExtractDatabase());
  // The exception does not leave ExtractDatabase: the run returns false and its text is shown
  // once, unchanged.
  EXPECT_EQ(shown, std::vector<std::string>{"Table 'SYSCONSTRAINT' not found"});
  // Objects read before the failure stay in the model, and the kinds after it are empty. A caller
  // has to go by the return value, not by whether the model has contents.
  EXPECT_EQ(Model().Tbl.Count(), 2);
  EXPECT_EQ(Model().Viw.Count(), 1);
  EXPECT_EQ(Model().Prc.Count(), 1);
  EXPECT_EQ(Model().Trg.Count(), 1);
  EXPECT_EQ(Model().Idx.Count(), 0);
  EXPECT_EQ(Model().Ctr.Count(), 0);
  EXPECT_EQ(Model().Evt.Count(), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodys..."), 0);
  EXPECT_FALSE(RecordedServer().Connected);
  // A failed run stays at the step it had reached, unlike a stopped one, which goes on to 16/16.
  EXPECT_EQ(progress.back(), "6/16");
}

TEST_F(ASARecorded, ADayListThatIsNoNumberEndsTheRun) {
  ASACatalog shop = Shop();
  // Position 5 of the schedule row is days_of_week, which the extractor converts to a number. The
  // failed conversion has to end the run with a message that contains the value.
  shop.Schedules["1"][0][5] = V("Monday");
  Serve(shop);
  EXPECT_FALSE(ex.ExtractDatabase());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Monday"), std::string::npos);
}

// ---- the whole database --------------------------------------------------------------------------

TEST_F(ASARecorded, TheShopWrittenOutReadsBackEqualAndAChangedCopyGivesItsUpdate) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  // A successful run can still report messages, for example for an unknown type. The shop must
  // give none.
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  std::vector<std::string> script;
  Model().AsObjs()->ExtractMetadata(script);
  const std::string ddl = Plain(JoinLines(script, "\n"));
  const std::string expected =
      "\n"
      "\n"
      "\n"
      "\n"
      "CREATE DOMAIN email_t VARCHAR(60) NULL\n"
      "go\n"
      "\n"
      "CREATE TABLE DBA.customer(id INTEGER NOT NULL,\n"
      "name VARCHAR(40) NOT NULL,\n"
      "email email_t NULL,\n"
      "rating NUMERIC(9,2) DEFAULT 0 NULL)\n"
      "go\n"
      "\n"
      "COMMENT ON TABLE DBA.customer IS\n"
      "'Who buys'\n"
      "go\n"
      "\n"
      "CREATE TABLE DBA.orders(id INTEGER NOT NULL,\n"
      "cust_id INTEGER NULL,\n"
      "qty SMALLINT DEFAULT 1 NOT NULL,\n"
      "note LONG VARCHAR NULL)\n"
      "go\n"
      "\n"
      "CREATE INDEX ix_orders_cust ON DBA.orders(cust_id, qty DESC)\n"
      "go\n"
      "/* ASA71 */\n"
      "ALTER TABLE DBA.customer ADD PRIMARY KEY (id)\n"
      "go\n"
      "\n"
      "/* pk_orders */\n"
      "ALTER TABLE DBA.orders ADD CONSTRAINT pk_orders PRIMARY KEY (id)\n"
      "go\n"
      "\n"
      "/* uq_customer_name */\n"
      "ALTER TABLE DBA.customer ADD CONSTRAINT uq_customer_name UNIQUE (name)\n"
      "go\n"
      "\n"
      "ALTER TABLE DBA.orders ADD FOREIGN KEY fk_orders_customer (cust_id) REFERENCES DBA.customer (id) ON DELETE CASCADE\n"
      "go\n"
      "\n"
      "/* ck_orders_qty */\n"
      "ALTER TABLE DBA.orders ADD CONSTRAINT ck_orders_qty CHECK(qty > 0)\n"
      "go\n"
      "\n"
      "\n"
      "\n"
      "CREATE VIEW DBA.big_orders\n"
      " AS \n"
      "select id, qty from DBA.orders where qty > 10\n"
      "go\n"
      "\n"
      "CREATE PROCEDURE DBA.add_order(In p_cust INTEGER)\n"
      "begin\n"
      "  insert into DBA.orders(cust_id) values(p_cust)\n"
      "end\n"
      "go\n"
      "\n"
      "CREATE TRIGGER \n"
      "orders_bi BEFORE INSERT ON\n"
      "DBA.orders\n"
      "REFERENCING NEW AS n\n"
      "FOR EACH ROW\n"
      "begin\n"
      "  set n.qty = coalesce(n.qty, 1)\n"
      "end\n"
      "go\n"
      "\n"
      "\n"
      "CREATE EVENT nightly\n"
      " SCHEDULE sched_nightly START TIME '02:00:00' EVERY 24 HOURS\n"
      " ENABLE\n"
      "HANDLER\n"
      "begin\n"
      "  delete from DBA.orders where qty = 0\n"
      "end\n"
      "go\n"
      "\n";
  EXPECT_EQ(ddl, expected);

  testutil::TempDir tmp{"sorvane-asalive"};
  // Takes a script as the master and the live database read by ex as the copy to be updated, and
  // gives back the update script. An empty result means that both sides are equal.
  const auto compare = [&](const std::string& aMaster) {
    return testutil::CompareScriptWithLive<TASAScriptExtract, TASASQLExec>(TDatabaseType::dbSybaseASA, aMaster, ex,
                                                                           tmp.Str());
  };
  // The extractor's own script, read back by the script extractor, must show no difference to the
  // live database. This catches details that are written in a form the reader takes differently.
  EXPECT_EQ(compare(ddl), "");
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);

  std::string changed = ddl;
  const std::string from = "name VARCHAR(40)";
  // Checked first because replace with the position npos would throw, and the test would then not
  // say that the text was missing.
  ASSERT_NE(changed.find(from), std::string::npos);
  changed.replace(changed.find(from), from.size(), "name VARCHAR(60)");
  // The master now has the wider column, so the update widens the live one from 40 to 60. A single
  // statement is expected, which shows that the change of one column touches neither the unique
  // constraint on it nor other objects.
  EXPECT_EQ(compare(changed), "ALTER TABLE DBA.customer MODIFY name VARCHAR(60)\ngo\n");
}
