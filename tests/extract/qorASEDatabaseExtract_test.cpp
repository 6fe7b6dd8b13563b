// The Sybase ASE live extractor on recorded system-table rows: its query
// texts, the decoding of types, defaults, status bits, index columns and
// privileges, the dependency links by catalog id, the run's preconditions,
// progress, stop and failure, and a whole shop database read, written out,
// read back by the script extractor and compared.
//
// The recorded rows have the columns and value forms of the system tables
// as the Adaptive Server Enterprise "Reference Manual: Tables" gives them
// (15.7, infocenter.sybase.com/help/topic/com.sybase.infocenter.dc36274.1570;
// the same shapes in 12.5.1 and 16.0):
//   sysobjects (type char(2) padded with a blank, 'U ' table,
//   'V ' view, 'P ' procedure, 'TR' trigger, 'R ' rule or check, 'D '
//   default, 'RI' referential constraint),
//   syscolumns (X14340: status bit 8 nulls allowed, bit 0x80 identity;
//   length in bytes, so an nvarchar of n characters has 2n; cdefault the id
//   of the default's object; prec and scale of numeric columns),
//   systypes (usertype < 100 for the server's types; a user type has the
//   base type's type and variable; prec and scale null but for numerics;
//   allownulls 0/1),
//   syscomments (text varchar(255) pieces ordered by colid; a column default
//   declared in CREATE TABLE is kept as "DEFAULT  value", a default made by
//   CREATE DEFAULT as its whole statement, a check as "CONSTRAINT name CHECK
//   (...)"),
//   sysindexes (indid 1 the clustered index of an allpages table; status 0x2
//   unique, 0x800 the primary key's index; status2 0x2 an index that
//   supports a primary key or unique constraint), index_col and
//   index_colorder ("ASC"/"DESC", null past the last key column),
//   sysreferences (fokey1..16, refkey1..16 column ids turned into names by
//   col_name; no referential actions: ASE declares no ON DELETE CASCADE,
//   cascades are written as triggers), sysconstraints (X20320: status 0x80
//   check, 0x40 referential),
//   sysprotects (X16615: action 151 references, 193 select, 195 insert, 196
//   delete, 197 update, 224 execute, 282 delete statistics, 320 truncate
//   table, 326 update statistics; protecttype 0 grant with grant, 1 grant),
//   sysusers (uid 1 dbo, 2 guest, uid = gid for groups and roles;
//   suid -1 no login), sysroles, master..syssrvroles (srid >= 32 user
//   roles), master..sysloginroles, master..syslogins, sysdepends (id uses
//   depid), master..sysdatabases (status, status2, status3 as sp_dboption
//   sets them) and the result of sp_helpdb (name, db_size, owner, dbid,
//   created, status).
// Column labels come back as the select list writes them.
#include "MsgErrors.h"
#include "extract/qorASEDatabaseExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "CatalogRoundTrip.h"
#include "GoldenFile.h"
#include "ProcessTempDir.h"
#include "RecordedConnection.h"
#include "access/qorASESQLExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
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

namespace {

using Row = std::vector<TDataValue>;

// The columns of an index, primary key or unique constraint row.
std::vector<std::string> IndexColumns() {
  // Labels for the 38 values that Index() puts in a row, in the same order: four leading values,
  // sixteen key names, sixteen key orders, then indid and status. A change to the order here has
  // to be made in Index() as well, since rows are matched to labels by position.
  std::vector<std::string> cols{"idx_name", "tbl_name", "status2", "keys1"};
  for (int n = 1; n <= 16; ++n) cols.push_back("c" + std::to_string(n));
  for (int n = 1; n <= 16; ++n) cols.push_back("o" + std::to_string(n));
  cols.push_back("indid");
  cols.push_back("status");
  return cols;
}

// An index row: index_col and index_colorder give null past the last key.
Row Index(const char* aName, const char* aTable, int aIndid, int aStatus, int aStatus2,
          const std::vector<std::pair<std::string, std::string>>& aKeys) {
  // The row's order is not the argument order: status2 stands third and keys1 carries the number
  // of keys, while indid and status close the row. For the keys {cust_id ASC, placed DESC} the row
  // has keys1 2, c1 and c2 with the names, o1 and o2 with ASC and DESC, and null in the other 28
  // key places.
  Row r{V(aName), V(aTable), V(aStatus2), V(static_cast<int>(aKeys.size()))};
  for (std::size_t n = 0; n < 16; ++n) r.push_back(n < aKeys.size() ? V(aKeys[n].first) : Null());
  for (std::size_t n = 0; n < 16; ++n) r.push_back(n < aKeys.size() ? V(aKeys[n].second) : Null());
  r.push_back(V(aIndid));
  r.push_back(V(aStatus));
  return r;
}

// 37 labels for the rows of ForeignKey(): five leading values, then the sixteen referencing
// columns f1..f16 and the sixteen referenced columns r1..r16.
std::vector<std::string> ForeignKeyColumns() {
  std::vector<std::string> cols{"id", "indexid", "fkname", "tblname", "reftblname"};
  for (int n = 1; n <= 16; ++n) cols.push_back("f" + std::to_string(n));
  for (int n = 1; n <= 16; ++n) cols.push_back("r" + std::to_string(n));
  return cols;
}

// Each pair is the referencing column first and the referenced column second, so {"cust_id", "id"}
// fills f1 with cust_id and r1 with id and leaves the other places null. The indexid is the same 2
// in every row built here.
Row ForeignKey(int aId, const char* aName, const char* aTable, const char* aRefTable,
               const std::vector<std::pair<std::string, std::string>>& aColumns) {
  Row r{V(aId), V(2), V(aName), V(aTable), V(aRefTable)};
  for (std::size_t n = 0; n < 16; ++n) r.push_back(n < aColumns.size() ? V(aColumns[n].first) : Null());
  for (std::size_t n = 0; n < 16; ++n) r.push_back(n < aColumns.size() ? V(aColumns[n].second) : Null());
  return r;
}

// A syscolumns row joined to systypes and the default's syscomments text.
Row Column(int aColid, const char* aName, const char* aType, bool aNulls, int aLength, TDataValue aDefText = Null(),
           int aStatus = 0, int aPrec = 0, int aScale = 0, int aDefault = 0) {
  // Nullability is given twice in a row, as bit 8 inside status and as the separate Nulls value,
  // and both come from aNulls so that they can't disagree. An identity column declared not null
  // gets status 0x80 and Nulls 0; a nullable one without further bits gets 8 and 8.
  const int status = aStatus | (aNulls ? 8 : 0);
  // A precision of 0 stands for a type without one and makes all four numeric values null,
  // whatever aScale says. With a precision the same pair is given for the type and for the column,
  // and a scale of 0 stays a real 0: 9 and 2 come out as 9, 2, 9, 2.
  return {V(aColid), V(aName), V(aType), V(aNulls ? 8 : 0), V(aLength), V(aDefault), std::move(aDefText), V(status),
          aPrec ? V(aPrec) : Null(), aPrec ? V(aScale) : Null(), aPrec ? V(aPrec) : Null(),
          aPrec ? V(aScale) : Null()};
}

// A sysprotects row of a user, joined to its object.
Row UserGrant(int aObjId, int aUid, const char* aUser, int aAction, const char* aObject, const char* aType) {
  // The user's suid is made up as uid + 1000, so uid 3 gives 1003. Protecttype and grantor are
  // both fixed at 1, a plain grant made by dbo; a test that needs a revoke has to write its row
  // out by hand.
  return {V(aObjId), V(aUid), V(aUid + 1000), V(aUser), V(aAction), V(1), V(1), V("dbo"), V(aObject), V(aType)};
}

// The catalog of one ASE database, per catalog query; the per-object
// queries are answered by the object's id.
struct ASECatalog {
  // These first three members have values of their own, so even an ASECatalog{} answers the
  // queries for the database's facts. The lists after them start empty and then give a result with
  // labels and no rows.
  std::string Version = "Adaptive Server Enterprise/15.7/EBF 22779 SMP SP122/P/x86_64/Enterprise Linux/ase157sp122";
  // The size keeps the leading blanks of the recorded form, which lets a test see that the
  // extractor trims it.
  std::vector<Row> HelpDb{{V("shop"), V("      40.0 MB"), V("sa"), V(5), V("Dec 01, 2026"),
                           V("select into/bulkcopy/pllsort, trunc log on chkpt")}};
  // The creation date here is spelled differently from the one in HelpDb, so the test of the facts
  // can tell which of the two the extractor files. The status bits 0x4 and 0x8 and the status2 bit
  // 0x1 become three options.
  std::vector<Row> Database{{V("Dec  1 2026 10:15AM"), V(0x4 | 0x8), V(0x1), V(0)}};
  std::vector<Row> Rules, Defaults, Types, Tables, Views, Procedures, Triggers, Indexes, PrimaryKeys, Uniques,
      ForeignKeys, Checks, Roles, Users, Memberships, RoleGrants, UserGrants, Depends;
  // Keyed by the table's id, which must be the id in the Tables row; a table without an entry
  // reads as one without columns.
  std::map<int, std::vector<Row>> Columns;
  // Keyed by the id of the rule, default, view, procedure or trigger. The strings are the pieces
  // of its text in colid order, the first being colid 1.
  std::map<int, std::vector<std::string>> Comments;

  // Chooses the answer by how the statement begins, case and CR LF line breaks included, so a
  // change to the start of an extractor query has to be followed here. A statement that matches
  // nothing gets an empty result and no error, which also lets the connection's set-up statements
  // pass.
  TRecordedRows Answer(const TSentQuery& q) const {
    const std::string& s = q.SQL;
    // The rows are copied into the answer, so the catalog stays whole and a second run over it
    // gets the same rows.
    auto rows = [](std::vector<std::string> cols, const std::vector<Row>& r) { return TRecordedRows{std::move(cols), r}; };
    if (s == "select @@version") return rows({""}, {{V(Version)}});
    if (s.starts_with("exec sp_helpdb ")) return rows({"name", "db_size", "owner", "dbid", "created", "status"}, HelpDb);
    if (s.starts_with("select d.crdate")) return rows({"crdate", "status", "status2", "status3"}, Database);
    // The queries for rules and defaults have the same select list, so the prefix has to reach
    // past the line break into the joins or the where clause to tell them apart.
    if (s.starts_with("select o.id, o.name\r\nfrom dbo.sysobjects o\r\nleft join sysconstraints"))
      return rows({"id", "name"}, Rules);
    if (s.starts_with("select o.id, o.name\r\nfrom sysobjects o\r\nwhere (o.type = 'D')")) return rows({"id", "name"}, Defaults);
    if (s.starts_with("select u.name, t.name type_name,"))
      return rows({"name", "type_name", "length", "prec", "scale", "nullable"}, Types);
    if (s.starts_with("Select o.id, o.name, u.name uname")) return rows({"id", "name", "uname"}, Tables);
    if (s.starts_with("select c.colid, c.name COLUMN_NAME")) {
      // The table's id arrives as the bound parameter :ID. The at() makes a query sent without it
      // throw instead of quietly reading some table.
      const auto it = Columns.find(std::stoi(q.Params.at(0)));
      return rows({"colid", "COLUMN_NAME", "TYPE_NAME", "Nulls", "length", "cdefault", "def_text", "status", "prec",
                   "scale", "cprec", "cscale"},
                  it == Columns.end() ? std::vector<Row>{} : it->second);
    }
    if (s.starts_with("Select c.id, c.colid, c.text")) {
      // Unlike the column query, this one has the id written into its text. The 13 is the length
      // of "where c.id = ", and stoi stops at the line break behind the digits, so "where c.id =
      // 3001" followed by the order clause gives 3001.
      const int id = std::stoi(s.substr(s.find("where c.id = ") + 13));
      std::vector<Row> pieces;
      if (const auto it = Comments.find(id); it != Comments.end())
        for (std::size_t n = 0; n < it->second.size(); ++n) pieces.push_back({V(id), V(static_cast<int>(n + 1)), V(it->second[n])});
      return rows({"id", "colid", "text"}, pieces);
    }
    if (s.starts_with("Select o.id, o.name\r\nfrom sysobjects o\r\nwhere o.type = 'V '")) return rows({"id", "name"}, Views);
    if (s.starts_with("Select o.id, o.name, o.type")) return rows({"id", "name", "type"}, Procedures);
    if (s.starts_with("select o.id, o.name TRG_NAME")) return rows({"id", "TRG_NAME", "USR_NAME"}, Triggers);
    // Three queries share this beginning and differ only in their where clause. Those for primary
    // keys and unique constraints are known by their last condition; whatever else begins like
    // this is taken for the query of the plain indexes, so the two tests on the ending have to
    // come first.
    if (s.starts_with("select i.name idx_name")) {
      if (s.ends_with("i.status & 2048 = 2048")) return rows(IndexColumns(), PrimaryKeys);
      if (s.ends_with("i.status & 2048 = 0")) return rows(IndexColumns(), Uniques);
      return rows(IndexColumns(), Indexes);
    }
    if (s.starts_with("select id = r.constrid")) return rows(ForeignKeyColumns(), ForeignKeys);
    if (s.starts_with("select o.id, cname = o.name")) return rows({"id", "cname", "tname", "text"}, Checks);
    if (s.starts_with("select u.name, r.id srid")) return rows({"name", "srid", "suid", "password"}, Roles);
    if (s.starts_with("SELECT sl.name lname")) return rows({"lname", "uname", "gname"}, Users);
    if (s.starts_with("select lr.srid, lr.suid, r.name rname"))
      return rows({"srid", "suid", "rname", "lname", "uname"}, Memberships);
    // The two privilege queries part only at their third column, u.gid for roles and u.suid for
    // users, so neither prefix may be cut shorter.
    if (s.starts_with("select p.id, p.uid, u.gid"))
      return rows({"id", "uid", "gid", "srid", "action", "protecttype", "columns", "grantor", "uname", "oname", "otype",
                   "ugname"},
                  RoleGrants);
    if (s.starts_with("select p.id, p.uid, u.suid"))
      return rows({"id", "uid", "suid", "uname", "action", "protecttype", "grantor", "ugname", "oname", "otype"},
                  UserGrants);
    // Two columns carry the label "type", the using object's first and the used object's second,
    // just as the select list of o1.type and o2.type labels them.
    if (s.starts_with("select d.id, d.depid")) return rows({"id", "depid", "type", "type", "o1name", "o2name"}, Depends);
    return {};
  }
};

// A shop: customers with an identity key and a user-typed code, orders
// with a bound default, a typed amount and a check, a clustered primary
// key, a unique constraint, an index with a descending column, a foreign
// key, a view whose source spans three syscomments rows, a procedure, a
// trigger, a role, a user with its login, and grants.
ASECatalog ASEShop() {
  // The ids tie the lists together: a text or column list is found by the id in its object's row,
  // and the dependency and grant rows name the same ids. The thousands keep the kinds apart, 1001
  // on for rules and defaults, 2001 on for tables, 3001 on for objects with source, 4001 on for
  // constraints.
  ASECatalog c;
  c.Rules = {{V(1001), V("r_positive")}};
  c.Comments[1001] = {"create rule r_positive as @value > 0"};
  c.Defaults = {{V(1002), V("d_zero")}};
  c.Comments[1002] = {"create default d_zero as 0"};
  // amount_t is a nullable numeric(12,4) and code_t a varchar(30) that allows no nulls and has no
  // precision. The tables below use both as column types, so they have to be listed here for those
  // columns to be resolved.
  c.Types = {{V("amount_t"), V("numeric"), V(7), V(12), V(4), V(1)}, {V("code_t"), V("varchar"), V(30), Null(), Null(), V(0)}};
  c.Tables = {{V(2001), V("customers"), V("dbo")}, {V(2002), V("orders"), V("dbo")}};
  // The note column's 80 bytes stand for 40 characters, and id carries the identity bit 0x80. The
  // rating column has a default declared in place, so its text is the DEFAULT clause and its
  // default id stays 0.
  c.Columns[2001] = {Column(1, "id", "int", false, 4, Null(), 0x80),
                     Column(2, "name", "varchar", false, 40),
                     Column(3, "code", "code_t", false, 30),
                     Column(4, "rating", "numeric", true, 5, V("DEFAULT  0"), 0, 9, 2),
                     Column(5, "note", "nvarchar", true, 80)};
  // The qty column has the bound default: its cdefault is 1002, the id of d_zero, and its text is
  // that default's whole CREATE statement. The placed column has a default of its own, written as
  // a DEFAULT clause.
  c.Columns[2002] = {Column(1, "id", "int", false, 4),
                     Column(2, "cust_id", "int", false, 4),
                     Column(3, "qty", "smallint", false, 2, V("create default d_zero as 0"), 0, 0, 0, 1002),
                     Column(4, "amount", "amount_t", true, 7),
                     Column(5, "placed", "datetime", false, 8, V("DEFAULT  getdate()"))};
  c.Views = {{V(3001), V("v_big_orders")}};
  // A text longer than a syscomments row goes on in the next rows.
  c.Comments[3001] = {"create view v_big_orders\nas\nselect o.id, o.qty, c.na", "me\nfrom orders o, customers c\n",
                      "where c.id = o.cust_id and o.qty > 10\n"};
  c.Procedures = {{V(3002), V("p_orders_of"), V("P ")}};
  c.Comments[3002] = {"create procedure p_orders_of @cust int\nas\nselect id, qty from orders where cust_id = @cust\n"};
  c.Triggers = {{V(3003), V("t_orders_ins"), V("dbo")}};
  c.Comments[3003] = {"create trigger t_orders_ins on orders for insert\nas\n"
                      "update orders set qty = 1 where qty = 0\n"};
  // Neither status nor status2 has a bit set, so this is a plain index that is not unique and
  // supports no constraint.
  c.Indexes = {Index("ix_orders_cust", "orders", 3, 0, 0, {{"cust_id", "ASC"}, {"placed", "DESC"}})};
  // The status 0x802 is 0x800 for the primary key plus 0x2 for unique. The indid sets the two keys
  // apart: 1 makes pk_customers clustered, while pk_orders with 2 is not.
  c.PrimaryKeys = {Index("pk_customers", "customers", 1, 0x802, 0x2, {{"id", "ASC"}}),
                   Index("pk_orders", "orders", 2, 0x802, 0x2, {{"id", "ASC"}})};
  // Status2 has the constraint bit as for a primary key, but status lacks 0x800, and that alone
  // makes it a unique constraint.
  c.Uniques = {Index("uq_customers_code", "customers", 2, 0x2, 0x2, {{"code", "ASC"}})};
  c.ForeignKeys = {ForeignKey(4001, "fk_orders_cust", "orders", "customers", {{"cust_id", "id"}})};
  c.Checks = {{V(4002), V("ck_orders_qty"), V("orders"), V("CONSTRAINT ck_orders_qty CHECK (qty >= 0)")}};
  c.Roles = {{V("clerk_role"), V(33), V(4), Null()}};
  c.Users = {{V("anna"), V("anna"), V("public")}};
  // The same srid 33 and suid 4 as in the role row above; this row makes the role's grant to anna.
  c.Memberships = {{V(33), V(4), V("clerk_role"), V("anna"), V("anna")}};
  // Action 224 is execute. The grantee is known by srid 33, and the null is the columns value, as
  // the privilege is on the whole procedure.
  c.RoleGrants = {{V(3002), V(16390), V(16390), V(33), V(224), V(1), Null(), V(1), V("clerk_role"), V("p_orders_of"),
                   V("P "), V("dbo")}};
  c.UserGrants = {UserGrant(2001, 3, "anna", 193, "customers", "U "), UserGrant(2001, 3, "anna", 195, "customers", "U "),
                  UserGrant(3001, 3, "anna", 193, "v_big_orders", "V ")};
  // Each row reads "the first id uses the second". The last one points at 9999, an id that no list
  // above holds, to show what happens to a link whose target was not read.
  c.Depends = {{V(3001), V(2001), V("V "), V("U "), V("v_big_orders"), V("customers")},
               {V(3001), V(2002), V("V "), V("U "), V("v_big_orders"), V("orders")},
               {V(3002), V(2002), V("P "), V("U "), V("p_orders_of"), V("orders")},
               {V(3003), V(9999), V("TR"), V("U "), V("t_orders_ins"), V("dropped")}};
  return c;
}

using testutil::Errors;

// Runs the extractor against a recorded server in place of a live one. SetUp wires connection,
// model and extractor together and serves the shop; a test may call Serve() with another catalog
// before it runs the extraction, then looks at the model, at the statements sent and at the three
// lists filled by the callbacks.
class ASERecorded : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::RegisterRecordedKind();
    // The recorded server is shared by all the tests, so statements, connection count and answers
    // left by the test before have to go before anything is set on it.
    RecordedServer() = {};
    // The facts come from the statements a connection's set-up sends too.
    RecordedServer().RecordServerInfo = true;
    // The stop flag is global as well. It is cleared here and in TearDown, since a flag left up by
    // one of the stop tests would end the next run early.
    TerminateFlag = false;
    conn.SetDatabaseType(TDatabaseType::dbSybaseASE);
    // A connection type has to be set, because the extractor refuses a connection without one
    // before it connects.
    conn.SetConnectionType(TconnectionType::cnIBX);
    conn.ConnectionOptions().DatabaseName = "shop";
    conn.ConnectionOptions().HostName = "asehost";
    conn.ConnectionOptions().UserName = "sa";
    structure.SetDatabaseType(TDatabaseType::dbSybaseASE);
    ex.SetQORConnection(&conn);
    ex.SetDBStructure(&structure);
    // The callbacks write into this object's lists. A test that sets its own log callback takes
    // over the filling of log as well.
    ex.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    ex.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    // Kept as "value/maximum", so a whole run's progress can be compared as one list of strings
    // such as "3/16".
    ex.SetOnProgressUpdate([this](TObject*, int v, int m) { progress.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    Serve(ASEShop());
  }
  void TearDown() override { TerminateFlag = false; }
  void Serve(ASECatalog aCatalog) {
    catalog = std::move(aCatalog);
    // The answer function looks into the catalog member at the time of each query, so the catalog
    // must stay a member and not a local of the test. It is set anew on each call, which also puts
    // back the normal answers.
    RecordedServer().Answer = [this](const TSentQuery& q) { return catalog.Answer(q); };
  }
  TCustomObjs& Model() { return *structure.Objs(); }
  // What the extractor sent, after what the connection's set-up sent when it connected.
  std::vector<std::string> Sent() const {
    // Every "Use " statement empties the list, so what remains is what followed the last one.
    // After two runs on one server only the second run's statements are left, unless Sent was
    // cleared in between.
    std::vector<std::string> out;
    for (const TSentQuery& q : RecordedServer().Sent) {
      if (q.SQL.starts_with("Use ")) out.clear();
      else out.push_back(Plain(q.SQL));
    }
    return out;
  }
  // Gives the first constraint of the kind, or null. The shop has two primary keys, so a test that
  // wants a certain one has to look by name.
  const TCtrData* Constraint(TConstraintType aType) {
    for (const auto& e : Model().Ctr)
      if (e.Obj->ctType() == aType) return e.Obj;
    return nullptr;
  }

  // The extractor holds the addresses of conn and structure, so it is declared after them and is
  // destroyed before them.
  ASECatalog catalog;
  TQORConnection conn;
  TDBStructure structure;
  TASEDBExtract ex;
  std::vector<std::string> shown, log, progress;
};

// Builds the select list that the three index queries share, with only the where clause left to
// the caller. All 32 key lines end in a comma because indid and status follow them.
std::string IndexQuery(const std::string& aWhere) {
  std::string s = "select i.name idx_name, o.name tbl_name, i.status2, i.keys1,\n";
  for (int n = 1; n <= 16; ++n) s += "c" + std::to_string(n) + " = index_col(o.name, i.indid, " + std::to_string(n) + "),\n";
  for (int n = 1; n <= 16; ++n)
    s += "o" + std::to_string(n) + " = index_colorder(o.name, i.indid, " + std::to_string(n) + "),\n";
  return s + "i.indid, i.status\n from dbo.sysindexes i\njoin dbo.sysobjects o on o.id = i.id and (o.type = 'U ')\n" + aWhere;
}

}  // namespace

// ---- query texts -------------------------------------------------------------------------------

TEST_F(ASERecorded, QueryTextsAreSentLineByLineInReaderOrder) {
  // Without objects no query per object is sent, so the list below holds each catalog query once.
  // The facts are still answered from the catalog's own default values.
  Serve({});
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  std::string fk = "select id = r.constrid, r.indexid, fkname = o1.name,\ntblname = t1.name, reftblname = t2.name,\n";
  for (int n = 1; n <= 16; ++n) fk += "f" + std::to_string(n) + " = col_name(r.tableid, r.fokey" + std::to_string(n) + "),\n";
  // The loop stops at 15 because r16 closes the select list and must have no comma before "from".
  for (int n = 1; n <= 15; ++n) fk += "r" + std::to_string(n) + " = col_name(r.reftabid, r.refkey" + std::to_string(n) + "),\n";
  fk += "r16 = col_name(r.reftabid, r.refkey16)\nfrom sysreferences r\njoin sysobjects o1 on o1.id = r.constrid\n"
        "join sysobjects t1 on t1.id = r.tableid and t1.type = 'U ' \njoin sysobjects t2 on t2.id = r.reftabid";
  // The order is part of the expectation: the facts first, then the 21 statements' kinds from
  // rules to dependencies. Tables have to be read before indexes and constraints, and the
  // dependency query comes last, when the objects its ids point to have been read.
  const std::vector<std::string> expected{
      "select @@version",
      "exec sp_helpdb shop",
      "select d.crdate, d.status, d.status2, d.status3\nfrom master.dbo.sysdatabases d\nwhere d.dbid = db_id()",
      "select o.id, o.name\nfrom dbo.sysobjects o\nleft join sysconstraints c on c.constrid = o.id\n"
      "where o.type = 'R ' and c.constrid is null",
      "select o.id, o.name\nfrom sysobjects o\nwhere (o.type = 'D')\n"
      "and o.id not in (select c.constrid from sysconstraints c)\n"
      "and o.name not like ('%' || Convert(varchar(20), o.id))",
      "select u.name, t.name type_name,\nu.length, u.prec, u.scale, u.allownulls nullable\n"
      "from dbo.systypes u, dbo.systypes t\n"
      "where t.type = u.type and u.usertype > 100 and t.usertype < 100 and\nt.variable = u.variable and\n"
      "t.name not in ('sysname', 'intn', 'nvarchar', 'nchar')\norder by u.name",
      "Select o.id, o.name, u.name uname\nfrom dbo.sysobjects o, dbo.sysusers u\n"
      "where o.type = 'U ' and u.uid = o.uid\norder by o.name, u.name",
      "Select o.id, o.name\nfrom sysobjects o\nwhere o.type = 'V '\norder by o.name",
      "Select o.id, o.name, o.type\nfrom sysobjects o\nwhere o.type in ('P ','FN')\norder by o.name",
      "select o.id, o.name TRG_NAME, u.name USR_NAME\nfrom dbo.sysobjects o, dbo.sysusers u\n"
      "where o.type = 'TR' and u.uid = o.uid\norder by o.name",
      IndexQuery("where i.indid > 0 and i.indid < 255 and ((i.status2 & 0x03) = 0)"),
      IndexQuery("where i.indid > 0 and i.indid < 255\nand (i.status2 & 0x2 = 0x02) and i.status & 2048 = 2048"),
      IndexQuery("where i.indid > 0 and i.indid < 255\nand (i.status2 & 0x2 = 0x02) and i.status & 2048 = 0"),
      fk,
      "select o.id, cname = o.name, tname = t.name, cc.text\nfrom sysobjects o\n"
      "join sysconstraints c on c.constrid = o.id\njoin sysobjects t on t.id = c.tableid\n"
      "join syscomments cc on cc.id = o.id\nwhere o.type = 'R ' and t.type = 'U ' and ((c.status & 0x80) <> 0)",
      "select u.name, r.id srid, u.suid, sr.password\nfrom sysusers u\njoin sysroles r on r.lrid = u.uid\n"
      "join master.dbo.syssrvroles sr on sr.srid = r.id\nwhere sr.srid >= 32 and u.uid = u.gid\nunion\n"
      "select r.name, lr.srid, lr.suid, r.password\nfrom master.dbo.sysloginroles lr\n"
      "join master.dbo.syssrvroles r on r.srid = lr.srid\njoin master.dbo.syslogins l on l.suid = lr.suid\n"
      "join sysusers u on u.suid = lr.suid\nwhere lr.srid >= 32",
      "SELECT sl.name lname, su.name uname, sg.name gname\nFROM sysusers su, sysusers sg, master.dbo.syslogins sl\n"
      "WHERE su.uid  <= 16383 AND su.uid   > 1\nAND su.suid *= sl.suid AND su.gid  *= sg.uid",
      "select lr.srid, lr.suid, r.name rname, l.name lname, u.name uname\nfrom master.dbo.sysloginroles lr\n"
      "join master.dbo.syssrvroles r on r.srid = lr.srid\njoin master.dbo.syslogins l on l.suid = lr.suid\n"
      "join sysusers u on u.suid = lr.suid\nwhere lr.srid >= 32",
      "select p.id, p.uid, u.gid, r.id srid, p.action, p.protecttype, p.columns, p.grantor,\n"
      "u.name uname, o.name oname, o.type otype, ug.name ugname\nfrom sysprotects p\n"
      "join sysusers u on u.uid = p.uid\njoin sysroles r on r.lrid = u.uid and r.id >= 32\n"
      "left join sysobjects o on o.id = p.id\nleft join sysusers ug on ug.uid = p.grantor\nwhere u.uid = u.gid",
      "select p.id, p.uid, u.suid, u.name uname, p.action, p.protecttype,\n"
      "p.grantor, ug.name ugname, o.name oname, o.type otype\nfrom dbo.sysprotects p\n"
      "join dbo.sysusers u on u.uid = p.uid\njoin master.dbo.syslogins sl on sl.suid = u.suid\n"
      "left join dbo.sysusers ug on ug.uid = p.grantor\nleft join dbo.sysobjects o on o.id = p.id\n"
      "where u.uid > 1 and u.uid <= 16383",
      "select d.id, d.depid, o1.type, o2.type, o1.name o1name, o2.name o2name\nfrom sysdepends d\n"
      "join sysobjects o1 on o1.id = d.id and o1.type in('U ', 'V ','TR', 'P ')\n"
      "join sysobjects o2 on o2.id = d.depid and o2.type in('U ', 'V ','TR', 'P ')",
  };
  const std::vector<std::string> sent = Sent();
  // An assertion and not an expectation, since the loop below uses the sent list's positions in
  // expected.
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], expected[i]) << i;
}

// The two queries sent per object pass the id in different ways, the column query as a bound
// parameter and the text query inside its statement, so each is checked where its id is found.
TEST_F(ASERecorded, PerObjectQueriesCarryTheObjectsId) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const std::vector<TSentQuery>& sent = RecordedServer().Sent;
  // Finds the first column query, which is the one for customers, as its row comes first in
  // Tables.
  auto columns = std::find_if(sent.begin(), sent.end(), [](const TSentQuery& q) { return q.SQL.starts_with("select c.colid"); });
  ASSERT_NE(columns, sent.end());
  EXPECT_EQ(Plain(columns->SQL),
            "select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, Nulls = convert(int, (c.status & 8)),\n"
            "c.length, c.cdefault, def_text = cc.text,\nc.status, t.prec, t.scale,\nc.prec cprec, c.scale cscale\n"
            "from syscolumns c\nleft join systypes t on t.usertype=c.usertype\n"
            "left join sysobjects d on d.id = c.cdefault\nleft join syscomments cc on cc.id = d.id\n"
            "where c.id = :ID\norder by c.colid");
  EXPECT_EQ(columns->Params, std::vector<std::string>{"2001"});
  // Constraint texts are missing from this list on purpose: the check query joins syscomments
  // itself, so no statement is sent for id 4002.
  std::vector<std::string> texts;
  for (const TSentQuery& q : sent)
    if (q.SQL.starts_with("Select c.id, c.colid, c.text")) texts.push_back(Plain(q.SQL));
  // One per rule, default, view, procedure and trigger, in that order.
  const auto text = [](int aId) {
    return "Select c.id, c.colid, c.text\nfrom syscomments c\nwhere c.id = " + std::to_string(aId) + "\norder by c.colid";
  };
  EXPECT_EQ(texts, (std::vector<std::string>{text(1001), text(1002), text(3001), text(3002), text(3003)}));
}

// ---- what the rows become ------------------------------------------------------------------------

TEST_F(ASERecorded, TypeNamesAndTheirSizes) {
  using T = TDBFieldType;
  // The name, length, precision and scale are what the catalog gives; CharLength, WantPrecision
  // and WantScale are what the field must hold afterwards.
  struct Case {
    std::string Name;
    int Length, Precision, Scale;
    T Type;
    int CharLength, WantPrecision, WantScale;
  };
  // The national types halve the byte length, so nvarchar 40 becomes 20 characters, while the
  // other character and binary types keep it. Numbers that mean nothing for a type are dropped:
  // int comes with precision 10 and ends with 0, and text loses its length of 16.
  const Case cases[] = {
      {"nvarchar", 40, 0, 0, T::iftNVarChar, 20, 0, 0},  {"nchar", 10, 0, 0, T::iftNChar, 5, 0, 0},
      {"varchar", 40, 0, 0, T::iftVarchar, 40, 0, 0},    {"char", 8, 0, 0, T::iftChar, 8, 0, 0},
      {"varbinary", 16, 0, 0, T::iftVarBinary, 16, 0, 0}, {"binary", 4, 0, 0, T::iftBinary, 4, 0, 0},
      {"decimal", 9, 10, 2, T::iftDecimal, 0, 10, 2},    {"numeric", 7, 12, 4, T::iftNumeric, 0, 12, 4},
      {"float", 8, 15, 0, T::iftFloat, 0, 15, 0},        {"int", 4, 10, 0, T::iftInteger, 0, 0, 0},
      {"bigint", 8, 0, 0, T::iftBigInt, 0, 0, 0},        {"tinyint", 1, 0, 0, T::iftTinyInt, 0, 0, 0},
      {"money", 8, 0, 0, T::iftMoney, 0, 0, 0},          {"smallmoney", 4, 0, 0, T::iftSmallMoney, 0, 0, 0},
      {"smalldatetime", 4, 0, 0, T::iftSmallDateTime, 0, 0, 0}, {"datetime", 8, 0, 0, T::iftDateTime, 0, 0, 0},
      {"text", 16, 0, 0, T::iftText, 0, 0, 0},           {"image", 16, 0, 0, T::iftImage, 0, 0, 0},
      {"timestamp", 8, 0, 0, T::iftTimeStamp, 0, 0, 0},  {"sysname", 30, 0, 0, T::iftSysName, 0, 0, 0},
      {"bit", 1, 0, 0, T::iftBit, 0, 0, 0},              {"real", 4, 0, 0, T::iftReal, 0, 0, 0},
      // Names are compared as the catalog spells them, and no message is given.
      {"INT", 4, 0, 0, T::iftUnknown, 0, 0, 0},          {"unitext", 16, 0, 0, T::iftUnknown, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new field for every case, so that no size set by the case before can pass for this one's
    // result.
    TFldData f(structure.Objs(), nullptr);
    // Called directly, without a run or a connection. The last argument is the nullability, which
    // has to arrive in the field even when the type stays unknown.
    ex.ResolveType(f, c.Name, c.Length, c.Precision, c.Scale, true);
    EXPECT_EQ(f.FieldType, c.Type) << c.Name;
    EXPECT_EQ(f.CharLength, c.CharLength) << c.Name;
    EXPECT_EQ(f.Precision, c.WantPrecision) << c.Name;
    EXPECT_EQ(f.Scale, c.WantScale) << c.Name;
    EXPECT_TRUE(f.Nullable) << c.Name;
  }
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
}

TEST_F(ASERecorded, DatabaseStatusBitsBecomeOptions) {
  using O = TASEDBOption;
  // The three numbers are the status words of one database, each with its own meaning for a bit:
  // 0x1 is an option in Status2 and none in Status.
  struct Case {
    std::int64_t Status, Status2, Status3;
    std::vector<O> Options;
  };
  // The options of a case form a set, so their order says nothing about the bits: in the second
  // case 0x8 is the truncation of the log and 0x10 the missing checkpoint, though they are listed
  // the other way round.
  const Case cases[] = {
      {0x4, 0, 0, {O::asedboSelectIntoBulkCopyPllSort}},
      {0x8 | 0x10, 0, 0, {O::asedboNoChkptOnRecovery, O::asedboTruncLogOnChkpt}},
      {0x200 | 0x400 | 0x800 | 0x1000 | 0x2000, 0, 0,
       {O::asedboAllowNullsByDefault, O::asedboDboUseOnly, O::asedboDdlInTran, O::asedboReadOnly,
        O::asedboSingleUser}},
      {0, 0x1 | 0x2 | 0x4 | 0x8, 0,
       {O::asedboAbortTranOnLogFull, O::asedboAutoIdentity, O::asedboIdentityInNonUniqueIndex,
        O::asedboNoFreeSpaceAcctg}},
      {0, 0x40 | 0x800, 0x400,
       {O::asedboAsyncLogService, O::asedboDisableAliasAccess, O::asedboUniqueAutoIdentityIndex}},
      // Bits the table does not name are no option.
      {0x1 | 0x2 | 0x100, 0x10 | 0x20, 0x1, {}},
  };
  for (const Case& c : cases) {
    TASEDBOptions want;
    for (O o : c.Options) want.Insert(o);
    EXPECT_EQ(TASEDBExtract::DatabaseOptions(c.Status, c.Status2, c.Status3), want) << c.Status << "/" << c.Status2;
  }
}

// The facts come from three statements. @@version gives the server's version, sp_helpdb the size,
// owner, creation date and the option text, and sysdatabases the status words that become the
// option set.
TEST_F(ASERecorded, TheDatabasesFactsAndOptions) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const TASEDatabaseOptions& facts = Model().ASEServerOptions().ASEDatabaseOptions();
  EXPECT_EQ(facts.ServerVersion, catalog.Version);
  // Recorded with leading blanks and filed without them.
  EXPECT_EQ(facts.Db_Size, "40.0 MB");
  EXPECT_EQ(facts.DbOwner, "sa");
  // This is the spelling of sp_helpdb; the crdate of sysdatabases is written "Dec  1 2026 10:15AM"
  // and does not show up here.
  EXPECT_EQ(facts.DbCreated, "Dec 01, 2026");
  EXPECT_EQ(facts.DbOptions, "select into/bulkcopy/pllsort, trunc log on chkpt");
  // Worked out from the recorded words: status 0x4 | 0x8 gives the first two options and status2
  // 0x1 the third.
  TASEDBOptions want;
  want.Insert(TASEDBOption::asedboSelectIntoBulkCopyPllSort);
  want.Insert(TASEDBOption::asedboTruncLogOnChkpt);
  want.Insert(TASEDBOption::asedboAbortTranOnLogFull);
  EXPECT_EQ(facts.ASEDBOptions, want);
  // The model takes over the connection's database and host, so it can be known later where it was
  // read from.
  EXPECT_EQ(Model().ConnectionOptions().DatabaseName, "shop");
  EXPECT_EQ(Model().ConnectionOptions().HostName, "asehost");
}

TEST_F(ASERecorded, StoredTextsColumnsAndDefaults) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  TObjs& m = *Model().AsObjs();
  // Three syscomments rows joined in colid order, line breaks CR LF, outer blanks gone.
  const TViwData* view = m.Viw.Objects(0);
  // The first piece ends in "c.na" and the second begins with "me", so the pieces must be joined
  // with nothing between them and without trimming each one; only the finished text may be
  // trimmed.
  EXPECT_EQ(view->Text(), "create view v_big_orders\r\nas\r\nselect o.id, o.qty, c.name\r\nfrom orders o, customers c\r\n"
                          "where c.id = o.cust_id and o.qty > 10");
  // A view's body starts behind the "as" line, so the CREATE part is not in it.
  EXPECT_EQ(view->Body(), "select o.id, o.qty, c.name\r\nfrom orders o, customers c\r\nwhere c.id = o.cust_id and o.qty > 10");
  const TDefData* def = m.Def.Objects(0);
  // A default keeps its whole statement as the body and has the bare expression beside it in
  // DefExpr.
  EXPECT_EQ(def->Body(), "create default d_zero as 0");
  EXPECT_EQ(def->DefExpr, "0");
  EXPECT_EQ(m.Rul.Objects(0)->RuleExpr, "@value > 0");

  // Names come in the model's case, as the script reader gives them.
  const TTblData* customers = m.GetTable("customers");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->ObjName(), "CUSTOMERS");
  EXPECT_EQ(customers->OwnUser(), "dbo");
  const TFldData* id = customers->Flds.FindObject("ID");
  // Comes from bit 0x80 of the column's status; the missing bit 8 makes the column not null.
  EXPECT_TRUE(id->Identity);
  EXPECT_FALSE(id->Nullable);
  const TFldData* code = customers->Flds.FindObject("CODE");
  // The name code_t is no server type and is found among the user types read before the tables, so
  // the field becomes a domain field that refers to the type by name.
  EXPECT_EQ(code->FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(code->DomainName, "CODE_T");
  EXPECT_EQ(customers->Flds.FindObject("RATING")->DefValue(), "0");
  EXPECT_EQ(customers->Flds.FindObject("NOTE")->CharLength, 40);
  const TTblData* orders = m.GetTable("orders");
  const TFldData* qty = orders->Flds.FindObject("QTY");
  // A bound default is kept as a reference to the default object and must not appear as a value
  // too, or the column would be written out with a default of its own.
  EXPECT_EQ(qty->DefValue(), "");
  EXPECT_EQ(std::string(qty->Rare().BoundDefault), "D_ZERO");
  EXPECT_EQ(orders->Flds.FindObject("PLACED")->DefValue(), "getdate()");
  EXPECT_EQ(orders->Flds.FindObject("AMOUNT")->DomainName, "AMOUNT_T");
}

// Covers how a default's text is taken apart: a DEFAULT clause gives a value, a CREATE DEFAULT
// statement gives the name of a bound default, and null gives neither.
TEST_F(ASERecorded, ColumnDefaultTexts) {
  struct Case {
    TDataValue Text;
    std::string DefValue, Bound;
  };
  // The keyword is found in either case and with blanks around it. In the CREATE DEFAULT case the
  // owner is cut off and the name put in the model's case, so dbo.d_zero becomes D_ZERO.
  const Case cases[] = {
      {V("DEFAULT  'open'"), "'open'", ""},
      {V("default getdate()"), "getdate()", ""},
      {V("  DEFAULT 0  "), "0", ""},
      {V("create default dbo.d_zero as 0"), "", "D_ZERO"},
      {V("'open'"), "'open'", ""},  // a text that is no DEFAULT clause stays whole
      {Null(), "", ""},
  };
  for (const Case& c : cases) {
    ASECatalog shop;
    shop.Tables = {{V(2001), V("t"), V("dbo")}};
    // The default id stays 0 in every case, so it is the text alone that decides between a value
    // and a bound name.
    shop.Columns[2001] = {Column(1, "c", "varchar", true, 10, c.Text)};
    Serve(shop);
    ASSERT_TRUE(ex.ExtractDatabase());
    const TFldData* f = Model().AsObjs()->GetTable("t")->Flds.Objects(0);
    EXPECT_EQ(f->DefValue(), c.DefValue) << c.Text.AsString();
    EXPECT_EQ(std::string(f->Rare().BoundDefault), c.Bound) << c.Text.AsString();
  }
}

TEST_F(ASERecorded, UserTypesAreFiledWhateverTheMasksSay) {
  // The two masks match both user types of the shop, amount_t and code_t. If masks applied to
  // types, the count below would be 0 and the columns of these types would refer to something not
  // in the model.
  ex.SetExcludeObjsNames({"AMOUNT%", "CODE%"});
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  TObjs& m = *Model().AsObjs();
  ASSERT_EQ(m.Dmn.Count(), 2);
  const TDmnData* amount = m.GetDomain("amount_t");
  const TDmnData* code = m.GetDomain("code_t");
  ASSERT_TRUE(amount && code);
  // The declared type is put together from the base type's name and its sizes: numeric with 12 and
  // 4 becomes NUMERIC(12,4), and varchar with length 30 and null precision becomes VARCHAR(30).
  EXPECT_EQ(amount->SysDataType, "NUMERIC(12,4)");
  EXPECT_TRUE(amount->fData->Nullable);
  EXPECT_EQ(code->SysDataType, "VARCHAR(30)");
  EXPECT_FALSE(code->fData->Nullable);
  EXPECT_EQ(code->fData->CharLength, 30);
}

TEST_F(ASERecorded, WithoutDomainsNoRulesDefaultsOrTypesAndUserTypedColumnsStayUnknown) {
  // One kind, coDomain, switches three readers: rules, defaults and user types are read or left
  // out together.
  ex.ExtractObjects = TCmpObjSetType::All().Erase(TCmpObjType::coDomain);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  EXPECT_EQ(Model().Rul.Count(), 0);
  EXPECT_EQ(Model().Def.Count(), 0);
  EXPECT_EQ(Model().Dmn.Count(), 0);
  const TTblData* customers = Model().AsObjs()->GetTable("customers");
  // With no user types read, code_t can't be resolved. The column is still filed, with an unknown
  // type and no domain name, and no message is given.
  EXPECT_EQ(customers->Flds.FindObject("CODE")->FieldType, TDBFieldType::iftUnknown);
  EXPECT_EQ(customers->Flds.FindObject("CODE")->DomainName, "");
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
}

TEST_F(ASERecorded, IndexAndKeyColumns) {
  // Names and Sorts are what the key columns must become, position by position. A sort of 0 stands
  // for ASC and 2 for DESC.
  struct Case {
    bool CaseSensitive;
    std::vector<std::pair<std::string, std::string>> Keys;
    std::vector<std::string> Names;
    std::vector<int> Sorts;
  };
  // With all sixteen places filled there is no null to mark the end, so the reader has to stop by
  // itself after the sixteenth.
  std::vector<std::pair<std::string, std::string>> sixteen;
  std::vector<std::string> sixteenNames;
  for (int n = 1; n <= 16; ++n) {
    sixteen.emplace_back("k" + std::to_string(n), "ASC");
    sixteenNames.push_back("K" + std::to_string(n));
  }
  const Case cases[] = {
      {false, {{"cust_id", "ASC"}, {"placed", "DESC"}}, {"CUST_ID", "PLACED"}, {0, 2}},
      {true, {{"cust_id", "ASC"}, {"placed", "DESC"}}, {"cust_id", "placed"}, {0, 2}},
      {false, {{"placed", "DESC"}}, {"PLACED"}, {2}},
      // The catalog gives sixteen columns at most; all are read.
      {false, sixteen, sixteenNames, std::vector<int>(16, 0)},
  };
  for (const Case& c : cases) {
    ASECatalog shop;
    // The same keys are served for an index and for a primary key, so both readers are checked
    // with the one expectation.
    shop.Indexes = {Index("ix", "orders", 3, 0, 0, c.Keys)};
    shop.PrimaryKeys = {Index("pk", "orders", 1, 0x802, 0x2, c.Keys)};
    Serve(shop);
    // Set on the model before the run and expected to act during it, so clearing the model at the
    // start must leave the compare options alone. It decides whether names are put in capitals or
    // kept as the catalog spells them.
    Model().ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = c.CaseSensitive;
    ASSERT_TRUE(ex.ExtractDatabase());
    // One extractor and one model serve all the cases. A count of 1 in each round also shows that
    // a run begins by dropping the objects of the run before.
    ASSERT_EQ(Model().Idx.Count(), 1);
    const TIdxData* idx = Model().Idx.Objects(0);
    const TCtrData* pk = Constraint(TConstraintType::ctPKey);
    ASSERT_NE(pk, nullptr);
    for (const TOwnedNamedList<TFldData>* flds : {&idx->Flds, &pk->Flds}) {
      std::vector<std::string> names;
      std::vector<int> sorts;
      for (const auto& e : *flds) {
        names.push_back(e.Name);
        sorts.push_back(e.Obj->IndexSortType);
      }
      EXPECT_EQ(names, c.Names) << c.Keys.front().first;
      EXPECT_EQ(sorts, c.Sorts) << c.Keys.front().first;
    }
  }
}

TEST_F(ASERecorded, IndexesKeysReferencesAndChecks) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  TObjs& m = *Model().AsObjs();
  const TIdxData* idx = m.Idx.Objects(0);
  EXPECT_EQ(idx->TblName, "ORDERS");
  // The index has indid 3 and status 0, so neither flag may be set.
  EXPECT_FALSE(idx->Clustered);
  EXPECT_FALSE(idx->Unique);
  // Looked up by name because Constraint() would give whichever of the two primary keys was filed
  // first.
  const TCtrData* pk = nullptr;
  for (const auto& e : m.Ctr)
    if (e.Obj->ObjName() == "PK_CUSTOMERS") pk = e.Obj;
  ASSERT_NE(pk, nullptr);
  // Follows from indid 1 in the recorded row.
  EXPECT_TRUE(pk->Clustered);
  const TCtrData* fk = Constraint(TConstraintType::ctFKey);
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->RefTblName(), "CUSTOMERS");
  // Reference columns are named as the tables' columns are.
  EXPECT_EQ(fk->Flds.Names(0), "CUST_ID");
  EXPECT_EQ(fk->RefFlds.Names(0), "ID");
  const TCtrData* check = Constraint(TConstraintType::ctCheck);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->TblName(), "ORDERS");
  // The text stays as stored, small letters and constraint name included, while the body begins at
  // the bracket of the condition.
  EXPECT_EQ(check->Text(), "CONSTRAINT ck_orders_qty CHECK (qty >= 0)");
  EXPECT_EQ(check->Body(), "(qty >= 0)");
}

// The shop is widened by rows that are easy to get wrong: a role held by two logins, a user
// without a login, an action without a known privilege and a revoke. The run must still succeed,
// although it reports one error message.
TEST_F(ASERecorded, RolesLoginsUsersAndPrivilegesMerged) {
  ASECatalog shop = ASEShop();
  // A role two logins hold comes once per login.
  shop.Roles.push_back({V("clerk_role"), V(33), V(5), Null()});
  // The null is the login's name. Guest must therefore appear as a user while no login entry is
  // made for it.
  shop.Users.push_back({Null(), V("guest"), V("public")});
  shop.UserGrants.push_back(UserGrant(2002, 3, "anna", 300, "orders", "U "));
  // A revoke (protecttype 2) of delete on customers from anna, as sysprotects
  // holds it beside the grants a group gave.
  shop.UserGrants.push_back(
      {V(2001), V(3), V(1003), V("anna"), V(196), V(2), V(1), V("dbo"), V("customers"), V("U ")});
  Serve(shop);
  ASSERT_TRUE(ex.ExtractDatabase());
  // The names in the list carry the kind in front, which keeps the login ANNA and the user ANNA
  // apart.
  std::map<std::string, const TRolData*> principals;
  for (const auto& e : Model().Rol) principals[e.Name] = static_cast<const TRolData*>(e.Obj.get());
  std::vector<std::string> keys;
  for (const auto& [key, rol] : principals) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Login: ANNA", "Role: CLERK_ROLE", "User: ANNA", "User: GUEST"}));
  const TRolData* anna = principals["User: ANNA"];
  EXPECT_EQ(anna->LoginName, "ANNA");
  // OwnName holds the user's group, public in the recorded row.
  EXPECT_EQ(anna->OwnName, "PUBLIC");

  // Keyed by grantee and object, so two grants with the same pair would fall together here.
  std::map<std::string, const TGntData*> grants;
  for (const auto& e : Model().Gnt) {
    const auto* g = static_cast<const TGntData*>(e.Obj.get());
    grants[g->User + " " + g->GntObjName] = g;
  }
  // An action the decoding does not know adds no privilege: no grant on ORDERS.
  ASSERT_EQ(grants.size(), 4u);
  EXPECT_EQ(grants.count("ANNA ORDERS"), 0u);
  const TGntData* customers = grants["ANNA CUSTOMERS"];
  // Select and insert rows of one user and object are one grant; the revoke
  // is no grant of delete.
  EXPECT_TRUE(customers->Privilege.Contains(TGrantPrivilege::gntSelect));
  EXPECT_TRUE(customers->Privilege.Contains(TGrantPrivilege::gntInsert));
  EXPECT_FALSE(customers->Privilege.Contains(TGrantPrivilege::gntDelete));
  // The revoke is reported as a warning in the message list and does not reach the error callback,
  // whose list further down holds only the unknown action.
  std::vector<std::string> warnings;
  for (const auto& msg : ex.MsgManager()->Messages())
    if (msg->MsgType == TMsgType::mt_Wrn) warnings.push_back(msg->Msg);
  EXPECT_EQ(warnings, std::vector<std::string>{"Not compared: a revoke of privilege 196 on CUSTOMERS from ANNA passed over"});
  EXPECT_EQ(customers->GntObjType, TDbObject::dboTable);
  EXPECT_EQ(customers->GntUserType, TDbObject::dboUser);
  EXPECT_EQ(grants["ANNA V_BIG_ORDERS"]->GntObjType, TDbObject::dboView);
  // Membership in a role is filed as a grant too, with the role as the object and the user as the
  // receiver.
  EXPECT_EQ(grants["ANNA CLERK_ROLE"]->GntObjType, TDbObject::dboRole);
  const TGntData* execute = grants["CLERK_ROLE P_ORDERS_OF"];
  EXPECT_TRUE(execute->Privilege.Contains(TGrantPrivilege::gntExecute));
  EXPECT_EQ(execute->GntUserType, TDbObject::dboRole);
  EXPECT_EQ(execute->GntObjType, TDbObject::dboProcedure);
  EXPECT_EQ(shown, std::vector<std::string>{"Unknown privige value on grant decode: 300"});
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{"Unknown privige value on grant decode: 300"});
}

// Checks the decoding of action numbers by itself, without a run.
TEST_F(ASERecorded, PrivilegeActionCodes) {
  using G = TGrantPrivilege;
  const std::pair<int, G> cases[] = {
      {151, G::gntReferences},      {193, G::gntSelect},          {195, G::gntInsert},
      {196, G::gntDelete},          {197, G::gntUpdate},          {198, G::gntCreateTable},
      {203, G::gntCreateDatabase},  {207, G::gntCreateView},      {222, G::gntCreateProcedure},
      {224, G::gntExecute},         {228, G::gntDumpDatabase},    {233, G::gntCreateDefault},
      {235, G::gntDumpTransaction}, {236, G::gntCreateRule},      {282, G::gntDeleteStatistics},
      {320, G::gntTruncateTable},   {326, G::gntUpdateStatistics},
  };
  for (const auto& [code, want] : cases) {
    // Starts with a value that none of the codes stands for, so a call that returned true without
    // setting its result would be noticed.
    G got = G::gntAll;
    EXPECT_TRUE(TASEDBExtract::PrivilegeOf(code, got)) << code;
    EXPECT_EQ(got, want) << code;
  }
  G got = G::gntAll;
  // For these numbers the result says that there is no privilege; the caller then decides what to
  // report.
  for (int code : {0, 167, 221, 253, 300}) EXPECT_FALSE(TASEDBExtract::PrivilegeOf(code, got)) << code;
}

// The links are found by id, so they depend on the objects having been filed with their catalog
// ids during the same run.
TEST_F(ASERecorded, DependenciesLinkTheObjectsOfBothIds) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  TObjs& m = *Model().AsObjs();
  const TViwData* view = m.Viw.Objects(0);
  EXPECT_TRUE(view->UseOf().Holds(m.GetTable("customers"), ""));
  EXPECT_TRUE(view->UseOf().Holds(m.GetTable("orders"), ""));
  EXPECT_TRUE(m.Prc.Objects(0)->UseOf().Holds(m.GetTable("orders"), ""));
  // A row whose second id is no object read links nothing.
  EXPECT_TRUE(m.Trg.Objects(0)->UseOf().Empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Extracting dependencies..."), 1);
}

// ---- the run -------------------------------------------------------------------------------------

TEST_F(ASERecorded, PreconditionsEndTheRunAtNoughtOfSixteen) {
  // A connection that has never been given a connection type, for the second case.
  TQORConnection abstract;
  struct Case {
    TQORCustomConnection* Connection;
    bool Structure;
    std::string Message;
  };
  // Each case lacks one thing only, so its message is the one expected. The connection of the
  // third case is complete, which shows that a missing structure is noticed before connecting.
  const Case cases[] = {
      {nullptr, true, "TASEDBExtract.ExtractDatabase(): Connection property not assigned."},
      {&abstract, true, "TASEDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
      {&conn, false, "TASEDBExtract.ExtractDatabase(): DBStructure not assigned."},
  };
  for (const Case& c : cases) {
    // A new extractor per case, as the one of the test class already has both connection and
    // structure.
    TASEDBExtract fresh;
    std::vector<std::string> errors, steps;
    fresh.SetOnErrorMessage([&](TObject*, const std::string& t) { errors.push_back(t); });
    fresh.SetOnProgressUpdate([&](TObject*, int v, int m) { steps.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    fresh.SetQORConnection(c.Connection);
    if (c.Structure) fresh.SetDBStructure(&structure);
    EXPECT_FALSE(fresh.ExtractDatabase()) << c.Message;
    EXPECT_EQ(errors, std::vector<std::string>{c.Message});
    // The first step is reported before the checks are made and nothing follows it, not even the
    // closing 16/16.
    EXPECT_EQ(steps, std::vector<std::string>{"0/16"});
    EXPECT_EQ(Errors(fresh.MsgManager()), std::vector<std::string>{c.Message});
    EXPECT_TRUE(RecordedServer().Sent.empty());
    EXPECT_EQ(RecordedServer().Connects, 0);
  }
}

TEST_F(ASERecorded, ProgressPassesEveryStepAndAnEmptyKindSetReadsOnlyTheFacts) {
  // Steps 0 to 13 come one by one, 14 and 15 are not reported, and a run that goes through reports
  // 16/16 twice. A stopped run reports it once.
  std::vector<std::string> expected{"0/16"};
  for (int step = 1; step <= 13; ++step) expected.push_back(std::to_string(step) + "/16");
  expected.push_back("16/16");
  expected.push_back("16/16");
  // The connection is open before the run starts. The count of 2 below is this opening plus the
  // one made by the run, and at the end the connection is closed even though it was open at first.
  conn.SetConnected(true);
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(RecordedServer().Connects, 2);
  EXPECT_FALSE(RecordedServer().Connected);
  const std::vector<std::string> phases{"Extracting rules...", "Extracting defaults...", "Extracting user datatypes...",
                                        "Extracting tables...", "Extracting views...", "Extracting procedures...",
                                        "Extracting triggers...", "Extracting indexes...", "Extracting primary keys...",
                                        "Extracting unique constraints...", "Extracting foreign keys...",
                                        "Extracting check constraints...", "Extracting roles...",
                                        "Extracting logins/users...", "Extracting privileges...",
                                        "Extracting dependencies...", "Parsing bodies...", "Linking dependencies..."};
  // The log also holds lines other than the phase titles, so only the titles are picked out, in
  // the order they came.
  std::vector<std::string> seen;
  for (const std::string& line : log)
    if (std::find(phases.begin(), phases.end(), line) != phases.end()) seen.push_back(line);
  EXPECT_EQ(seen, phases);

  // Progress and sent statements would otherwise add up over the two runs; the connection count is
  // not looked at again.
  progress.clear();
  RecordedServer().Sent.clear();
  ex.ExtractObjects = TCmpObjSetType{};
  ASSERT_TRUE(ex.ExtractDatabase());
  // The steps are counted even when their kind is left out, so the progress does not depend on the
  // chosen kinds.
  EXPECT_EQ(progress, expected);
  // The facts and the dependency step run whatever kinds are chosen.
  const std::vector<std::string> sent = Sent();
  // Three statements for the facts and one for the dependencies.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], "select @@version");
  EXPECT_TRUE(sent[3].starts_with("select d.id, d.depid"));
  EXPECT_EQ(Model().Tbl.Count(), 0);
}

TEST_F(ASERecorded, AStopWhileViewsAreReadKeepsWhatWasRead) {
  ASECatalog shop = ASEShop();
  // A second view after the one that triggers the stop, so that there is something left for the
  // stop to keep out.
  shop.Views.push_back({V(3004), V("v_small_orders")});
  shop.Comments[3004] = {"create view v_small_orders as select id from orders where qty < 2"};
  Serve(shop);
  // The stop hangs on the line logged for a single object, "---V_BIG_ORDERS", so the full log is
  // switched on.
  ex.SetShowFullLog(true);
  ex.SetOnLogNextLine([this](TObject*, const std::string& t) {
    log.push_back(t);
    if (t == "---V_BIG_ORDERS") TerminateFlag = true;
  });
  // A stop leaves an incomplete structure: the run says so rather than succeed.
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_TRUE(ex.Terminated());
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{std::string(TCustomDBExtract::TerminatedText)});
  // The views are step 4, so that is the last step counted before the run goes straight to 16/16.
  EXPECT_EQ(progress, (std::vector<std::string>{"0/16", "1/16", "2/16", "3/16", "4/16", "16/16"}));
  EXPECT_EQ(Model().Tbl.Count(), 2);
  // The view during which the flag went up is still filed; the flag is heeded before the next one.
  ASSERT_EQ(Model().Viw.Count(), 1);
  EXPECT_EQ(Model().Viw.Objects(0)->ObjName(), "V_BIG_ORDERS");
  EXPECT_EQ(Model().Prc.Count(), 0);
  // Parsing and linking are left out after a stop, so bodies and dependencies of the objects kept
  // are not worked out.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Extracting dependencies..."), 0);
  EXPECT_FALSE(RecordedServer().Connected);
}

// The stop also has to end the reading within the tables: orders would be next and must not be
// filed, and no later kind is begun.
TEST_F(ASERecorded, AStopWhileTablesAreReadEndsTheTables) {
  ex.SetShowFullLog(true);
  ex.SetOnLogNextLine([this](TObject*, const std::string& t) {
    if (t == "---CUSTOMERS") TerminateFlag = true;
  });
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_TRUE(ex.Terminated());
  ASSERT_EQ(Model().Tbl.Count(), 1);
  EXPECT_EQ(Model().Tbl.Objects(0)->ObjName(), "CUSTOMERS");
  EXPECT_EQ(Model().Viw.Count(), 0);
  EXPECT_EQ(progress.back(), "16/16");
  EXPECT_EQ(progress[progress.size() - 2], "3/16");
}

TEST_F(ASERecorded, AQueryFailingAtTheIndexesEndsTheRun) {
  // Only the index queries fail; everything else still gets its answer from the catalog, so the
  // run reaches the indexes in the normal way.
  RecordedServer().Answer = [this](const TSentQuery& q) {
    if (q.SQL.starts_with("select i.name idx_name"))
      throw EDatabaseError("Msg 10330, Level 14: SELECT permission denied on object sysindexes");
    return catalog.Answer(q);
  };
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{"Msg 10330, Level 14: SELECT permission denied on object sysindexes"});
  // What was read before the failure stays in the model: tables, views, procedures and triggers
  // come before the indexes, the constraints after them.
  EXPECT_EQ(Model().Tbl.Count(), 2);
  EXPECT_EQ(Model().Viw.Count(), 1);
  EXPECT_EQ(Model().Prc.Count(), 1);
  EXPECT_EQ(Model().Trg.Count(), 1);
  EXPECT_EQ(Model().Idx.Count(), 0);
  EXPECT_EQ(Model().Ctr.Count(), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);
  EXPECT_FALSE(RecordedServer().Connected);
  // The triggers' step is the last one counted. Unlike a stop, a failing query gives no closing
  // 16/16.
  EXPECT_EQ(progress.back(), "6/16");
}

// The failure comes from a query for one object, here the text of p_orders_of, and must end the
// run like one of the catalog queries and not just skip the object.
TEST_F(ASERecorded, AFailingObjectTextEndsTheRunToo) {
  RecordedServer().Answer = [this](const TSentQuery& q) {
    if (q.SQL.find("where c.id = 3002") != std::string::npos) throw EDatabaseError("Msg 208: syscomments not found");
    return catalog.Answer(q);
  };
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_EQ(shown, std::vector<std::string>{"Msg 208: syscomments not found"});
  EXPECT_EQ(Model().Viw.Count(), 1);
  // The procedure's row had been read, but an object whose text could not be had is not filed.
  EXPECT_EQ(Model().Prc.Count(), 0);
  EXPECT_FALSE(RecordedServer().Connected);
}

// ---- the whole database --------------------------------------------------------------------------

// The whole shop, its rules, defaults, bound default and database options
// included, written out and read back by the script reader.
TEST_F(ASERecorded, TheShopWrittenOutReadsBackEqualAndAChangedCopyGivesItsUpdate) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  EXPECT_TRUE(Errors(ex.MsgManager()).empty()) << JoinLines(Errors(ex.MsgManager()));
  // The script is brought to plain line breaks once, and the same text is then both compared with
  // the expected file and used as the script side of the comparison.
  std::vector<std::string> script;
  Model().AsObjs()->ExtractMetadata(script);
  const std::string ddl = Plain(JoinLines(script, "\n"));
  testutil::ExpectGolden(ddl, "ase/live-shop.expected");

  testutil::TempDir tmp{"sorvane-aselive"};
  // The script passed in is the wanted state and the live model in ex the one to be changed. The
  // result is the update script that leads from the second to the first.
  const auto compare = [&](const std::string& aMaster) {
    return testutil::CompareScriptWithLive<TASEScriptExtract, TASESQLExec>(TDatabaseType::dbSybaseASE, aMaster, ex,
                                                                            tmp.Str());
  };
  // Nothing to do: the update script holds only its head, the target's facts.
  const std::string head = testutil::GoldenText("ase/live-shop-update.expected");
  // The head is cut from the expected update script itself, so one file serves both comparisons.
  // The 12 is the length of "use shop\ngo\n", which keeps those two lines in the head.
  const std::string nothing = head.substr(0, head.find("use shop\ngo\n") + 12);
  // The same live model is compared again further down, so this comparison must leave it as it was
  // read.
  EXPECT_EQ(compare(ddl), nothing);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);

  // The next release: the log is no longer cut at checkpoints, customers'
  // names are longer, orders get a shipping date and the clerk may delete
  // orders.
  std::string changed = ddl;
  const std::string option = "exec master.dbo.sp_dboption shop, 'trunc log on chkpt', True\ngo\n\n";
  // Each text to be changed is first looked for with an assertion. If the writer's layout changes,
  // the test ends here with a clear failure and does not go on to call erase or replace with npos,
  // which would throw.
  ASSERT_NE(changed.find(option), std::string::npos);
  changed.erase(changed.find(option), option.size());
  const std::string name = "NAME VARCHAR(40) NOT NULL";
  ASSERT_NE(changed.find(name), std::string::npos);
  changed.replace(changed.find(name), name.size(), "NAME VARCHAR(60) NOT NULL");
  // The closing bracket is part of the text because PLACED is the last column; the new column goes
  // in front of it, after a comma.
  const std::string column = "PLACED DATETIME DEFAULT getdate() NOT NULL)";
  ASSERT_NE(changed.find(column), std::string::npos);
  changed.replace(changed.find(column), column.size(), "PLACED DATETIME DEFAULT getdate() NOT NULL,\nSHIPPED DATETIME NULL)");
  changed += "GRANT DELETE ON ORDERS TO CLERK_ROLE\ngo\n";
  testutil::ExpectGolden(compare(changed), "ase/live-shop-update.expected");
}
