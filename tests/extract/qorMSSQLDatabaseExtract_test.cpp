// The MS SQL Server live extractor on recorded catalog rows. No MS SQL
// Server runs here: the extractor sends its real query texts through the
// facade to a connection kind that answers them with the rows the server
// would give for a small shop database (two schemas, a user type, tables
// with identity and computed columns, a view, a procedure, a function, a
// trigger, an index with an included column, keys, a check, a default, roles,
// a user in two roles, grants and a deny).
//
// Where each row's shape comes from (column names, types, NULLs), in
// Microsoft's reference pages of the catalog views and procedures:
//   "sys.schemas", "sys.database_principals" (principal_id int),
//   "sys.types" (max_length smallint in bytes, precision/scale tinyint,
//   is_nullable bit, collation_name sysname NULL for non-character types),
//   "sys.objects" (type char(2): 'U ', 'V ', 'P ', 'FN', 'TR', padded),
//   "sys.columns" (column_id int, max_length smallint, -1 for max,
//   is_identity/is_computed/is_rowguidcol/is_xml_document bit,
//   xml_collection_id int 0 when untyped), "sys.identity_columns"
//   (seed_value/increment_value sql_variant), "sys.computed_columns"
//   (definition nvarchar(max) as the server rewrites it: "([Qty]*[Price])"),
//   "sys.sql_modules" (definition nvarchar(max) with the CR LF line ends the
//   text was created with, NULL when encrypted; uses_ansi_nulls and
//   uses_quoted_identifier bit), "sys.triggers" (parent_class tinyint),
//   "sys.indexes" (index_id int, type tinyint, fill_factor tinyint,
//   is_unique/is_padded/ignore_dup_key/allow_row_locks/allow_page_locks/
//   has_filter bit, filter_definition NULL without a filter),
//   "sys.index_columns" (key_ordinal tinyint 0 for included columns),
//   "sys.key_constraints" (is_system_named bit), "sys.foreign_keys"
//   (update_/delete_referential_action tinyint: 0 NO ACTION, 1 CASCADE,
//   2 SET NULL, 3 SET DEFAULT), "sys.check_constraints" and
//   "sys.default_constraints" (definition as the server rewrites it:
//   "([Qty]>(0))", "('N')"), "sys.sysprotects" (action and protecttype
//   tinyint: 204 GRANT_W_GRANT, 205 GRANT, 206 DENY), "sys.sysdepends",
//   "sp_helpindex" (index_name, index_description, index_keys),
//   "sp_helprole" (RoleName, RoleId, IsAppRole), "sp_helpuser" (UserName,
//   RoleName (GroupName before 2008), LoginName, DefDBName, DefSchemaName,
//   UserID, SID; one row per role of a user), "xp_msver" (Index, Name,
//   Internal_Value, Character_Value), "DATABASEPROPERTYEX" and
//   "INFORMATION_SCHEMA.SCHEMATA". The rows of a query have its select
//   list's names in their letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "GoldenFile.h"
#include "ProcessTempDir.h"
#include "RecordedConnection.h"
#include "access/qorMSSQLExec.h"
#include "extract/qorMSSQLDatabaseExtract.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"

namespace qor {
namespace {

using testutil::Null;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;

// A bit column's value, as the server types it.
TDataValue B(bool aValue) {
  TDataValue v;
  v.SetAsBoolean(aValue);
  return v;
}

bool Has(const TSentQuery& q, const char* aText) { return q.SQL.find(aText) != std::string::npos; }
bool Starts(const TSentQuery& q, const char* aText) { return q.SQL.starts_with(aText); }

// The recorded server: which catalog family the alias asks for decides the
// shape of some answers; the compatibility level is the database's.
struct TShop {
  int Level = 110;
  // Rows that differ by family are given for the later family only; the
  // 2000 family's own queries are answered from Answer2000.
  bool Family2000 = false;
  bool SplitVersion2008 = true;  // RoleName (2008 and later) or GroupName
  std::string FailOn;            // a query text part that the server refuses
  std::function<void(const TSentQuery&)> OnQuery;

  TRecordedRows Answer(const TSentQuery& q) const {
    if (OnQuery) OnQuery(q);
    if (!FailOn.empty() && Has(q, FailOn.c_str())) throw EDatabaseError("Invalid object name 'sys.key_constraints'.");
    // ---- the database's facts
    if (Has(q, "from INFORMATION_SCHEMA.SCHEMATA")) return {{"DEFAULT_CHARACTER_SET_NAME"}, {{V("iso_1")}}};
    if (Has(q, "DATABASEPROPERTYEX("))
      return {{"Collation", "AnsiNullDefault", "AnsiNullsEnabled", "QuotedIdentifiersEnabled", "RecursiveTriggersEnabled",
               "Version"},
              {{V("SQL_Latin1_General_CP1_CI_AS"), V(0), V(0), V(0), V(0), V(706)}}};
    if (Has(q, "master.dbo.sysdatabases")) return {{"cmptlevel"}, {{V(Level)}}};
    // The facade's server information after connecting asks these too.
    if (Starts(q, "Use ")) return {};
    if (Starts(q, "master.dbo.xp_msver 'ProductName'") || Starts(q, "xp_msver 'ProductName'"))
      return {{"Index", "Name", "Internal_Value", "Character_Value"},
              {{V(1), V("ProductName"), Null(), V("Microsoft SQL Server")}}};
    if (Starts(q, "xp_msver 'Language'"))
      return {{"Index", "Name", "Internal_Value", "Character_Value"},
              {{V(3), V("Language"), V(1033), V("English (United States)")}}};
    if (Starts(q, "Select ServerProperty("))
      return {{"Edition", "ProductLevel", "ProductVersion", "Collation"},
              {{V("Developer Edition (64-bit)"), V("SP4"), V("11.0.7001.0"), V("SQL_Latin1_General_CP1_CI_AS")}}};
    if (Family2000) return Answer2000(q);
    return Answer2005(q);
  }

  TRecordedRows Answer2005(const TSentQuery& q) const {
    const bool l90 = Level >= 90;
    // Columns of a query whose description and tools columns come only at level 90.
    const auto cols = [l90](std::vector<std::string> aAll, std::vector<std::string> aLevel90) {
      std::vector<std::string> out;
      for (std::string& c : aAll)
        if (l90 || std::find(aLevel90.begin(), aLevel90.end(), c) == aLevel90.end()) out.push_back(std::move(c));
      return out;
    };
    // A row without the values of the level-90 columns below level 90.
    const auto row = [l90](std::vector<TDataValue> aAll, std::vector<std::size_t> aLevel90At) {
      if (l90) return aAll;
      std::vector<TDataValue> out;
      for (std::size_t i = 0; i < aAll.size(); ++i)
        if (std::find(aLevel90At.begin(), aLevel90At.end(), i) == aLevel90At.end()) out.push_back(aAll[i]);
      return out;
    };
    // One extended property of one object (below level 90): its value is a sql_variant.
    if (Starts(q, "select value from ::fn_listextendedproperty("))
      return {{"value"},
              Has(q, "'microsoft_database_tools_support'") && Has(q, "'TABLE', 'SYSDIAGRAMS', null, null")
                  ? std::vector<std::vector<TDataValue>>{{V(1)}}
              : Has(q, "'MS_Description'") && Has(q, "'TABLE', 'ORDERS', null, null")
                  ? std::vector<std::vector<TDataValue>>{{V("Every order")}}
                  : std::vector<std::vector<TDataValue>>{}};
    if (Has(q, "from sys.schemas s\r\nleft join sys.database_principals"))
      return {{"name", "schema_id", "principal_id", "description", "pname"},
              {{V("dbo"), V(1), V(1), Null(), V("dbo")},
               {V("guest"), V(2), V(2), Null(), V("guest")},
               {V("INFORMATION_SCHEMA"), V(3), V(3), Null(), V("INFORMATION_SCHEMA")},
               {V("sys"), V(4), V(4), Null(), V("sys")},
               {V("sales"), V(5), V(1), V("Orders and customers"), V("dbo")},
               {V("db_owner"), V(16384), V(16384), Null(), V("db_owner")}}};
    if (Has(q, "where o.xtype = 'R'") || Has(q, "where (o.xtype = 'D')"))
      return {{"id", "name", "sch_name", "QI", "AN"}, {}};
    if (Has(q, "from sys.types t"))
      return {cols({"user_type_id", "name", "sch_name", "is_nullable", "sys_name", "max_length", "precision", "scale",
                    "description", "collation_name"},
                   {"description"}),
              {row({V(257), V("Phone"), V("dbo"), V(1), V("varchar"), V(20), V(0), V(0), V("A telephone number"),
                    V("SQL_Latin1_General_CP1_CI_AS")},
                   {8})}};
    if (Has(q, "from sys.xml_schema_collections c"))
      return {cols({"id", "name", "sch_name", "description", "xml_expr"}, {"description"}), {}};
    if (Has(q, "from sys.objects o\r\nleft join sys.schemas s on s.schema_id = o.schema_id\r\nwhere o.type = 'U '"))
      return {cols({"id", "name", "schemaname", "schema_id", "description", "ms_tools", "QI", "AN", "RG"},
                   {"description", "ms_tools"}),
              {row({V(101), V("Customers"), V("sales"), V(5), Null(), Null(), V(1), V(1), V(0)}, {4, 5}),
               row({V(102), V("Orders"), V("sales"), V(5), V("Every order"), Null(), V(1), V(1), V(0)}, {4, 5}),
               // A diagram table of the database tools: left out.
               row({V(103), V("sysdiagrams"), V("dbo"), V(1), Null(), V(1), V(1), V(1), V(0)}, {4, 5})}};
    if (Has(q, "FROM sysindexes AS i"))
      return {{"FileGroupName", "TableName", "IndexName"}, {{V("PRIMARY"), V("Orders"), V("PK_Orders")}}};
    if (Has(q, "from sys.columns c"))
      return Columns2005(q.Params.empty() ? 0 : std::stoi(q.Params.back()), cols);
    if (Has(q, "from sys.views o"))
      return {cols({"id", "name", "sch_name", "definition", "description", "QI", "AN"}, {"description"}),
              {row({V(201), V("BigOrders"), V("sales"),
                    V("CREATE VIEW sales.BigOrders\r\nAS\r\nSELECT OrderID, Qty   \r\nFROM sales.Orders\r\nWHERE Qty > 10\r\n"),
                    Null(), V(1), V(1)},
                   {4}),
               // Created with QUOTED_IDENTIFIER and ANSI_NULLS off.
               row({V(202), V("SmallOrders"), V("sales"),
                    V("CREATE VIEW sales.SmallOrders\r\nAS\r\nSELECT OrderID FROM sales.Orders WHERE Qty <= 10"),
                    V("Orders of ten or less"), V(0), V(0)},
                   {4})}};
    if (Has(q, "from sys.procedures o"))
      return {cols({"id", "name", "type", "definition", "sch_name", "description", "MS_Tools", "QI", "AN"},
                   {"description", "MS_Tools"}),
              {row({V(301), V("AddOrder"), V("P "),
                    V("CREATE PROCEDURE sales.AddOrder @CustomerID int, @Qty int\r\nAS\r\nBEGIN\r\n  INSERT INTO "
                      "sales.Orders (CustomerID, Qty, Price, Status) VALUES (@CustomerID, @Qty, 0, 'N')\r\nEND\r\n"),
                    V("sales"), Null(), Null(), V(1), V(1)},
                   {5, 6}),
               row({V(302), V("OrderCount"), V("FN"),
                    V("CREATE FUNCTION dbo.OrderCount (@CustomerID int)\r\nRETURNS int\r\nAS\r\nBEGIN\r\n  RETURN "
                      "(SELECT COUNT(*) FROM sales.Orders WHERE CustomerID = @CustomerID)\r\nEND"),
                    V("dbo"), Null(), Null(), V(1), V(1)},
                   {5, 6})}};
    if (Has(q, "from sys.triggers o"))
      return {cols({"id", "TRG_NAME", "TBL_NAME", "parent_class", "sch_name", "description", "is_disabled",
                    "definition", "NR", "is_instead_of_trigger", "QI", "AN"},
                   {"description"}),
              {row({V(401), V("trOrders_Ins"), V("Orders"), V(1), V("sales"), Null(), V(0),
                    V("CREATE TRIGGER sales.trOrders_Ins ON sales.Orders AFTER INSERT\r\nAS\r\nSET NOCOUNT ON\r\n"),
                    V(0), V(0), V(1), V(1)},
                   {5})}};
    if (Has(q, "from sys.indexes i\r\njoin sys.objects o"))
      return {cols({"idx_name", "tbl_name", "sch_name", "id", "object_id", "OrigFillFactor", "type", "otype", "QI", "AN",
                    "IsPadIndex", "is_unique", "IsStatistics", "IsAutoStatistics", "description", "FileGroupName",
                    "secondary_type", "using_xml_index_id", "idx1_name", "ignore_dup_key", "is_disabled",
                    "allow_row_locks", "allow_page_locks", "has_filter", "filter_definition", "is_hypothetical"},
                   {"description"}),
              {row({V("IX_Orders_Customer"), V("Orders"), V("sales"), V(2), V(102), V(0), V(2), V("U "), V(1), V(1),
                    V(0), V(0), V(0), V(0), Null(), V("PRIMARY"), Null(), Null(), Null(), B(false), B(false),
                    B(true), B(true), B(false), Null(), B(false)},
                   {14})}};
    if (Has(q, "from sys.index_columns ic"))
      return {{"column_id", "is_included_column", "key_ordinal", "name"},
              {{V(2), V(0), V(1), V("CustomerID")}, {V(3), V(1), V(0), V("Qty")}}};
    if (Has(q, "where o.type = 'PK'"))
      return KeyRows(true, cols);
    if (Has(q, "where o.type = 'UQ'"))
      return KeyRows(false, cols);
    if (Starts(q, "exec sp_helpindex "))
      return {{"index_name", "index_description", "index_keys"},
              // The server finds the table whatever the letter case of its name.
              Has(q, "Customers") || Has(q, "CUSTOMERS")
                  ? std::vector<std::vector<TDataValue>>{{V("PK_Customers"), V("clustered, unique, primary key located on PRIMARY"),
                                                          V("CustomerID")},
                                                         {V("UQ_Customers_Name"),
                                                          V("nonclustered, unique, unique key located on PRIMARY"), V("Name")}}
                  : std::vector<std::vector<TDataValue>>{
                        {V("IX_Orders_Customer"), V("nonclustered located on PRIMARY"), V("CustomerID")},
                        {V("PK_Orders"), V("clustered, unique, primary key located on PRIMARY"), V("OrderID")}}};
    if (Has(q, "from sys.foreign_keys fk"))
      return {{"id", "fk_name", "parent_object_id", "referenced_object_id", "ft_name", "rt_name", "fk_schema", "fr_schema",
               "update_referential_action", "delete_referential_action", "QI", "AN", "NR"},
              {{V(601), V("FK_Orders_Customers"), V(102), V(101), V("Orders"), V("Customers"), V("sales"), V("sales"), V(0),
                V(1), V(1), V(1), V(0)}}};
    if (Has(q, "from sys.foreign_key_columns fk"))
      return {{"constid", "fc_name", "rc_name"}, {{V(1), V("CustomerID"), V("CustomerID")}}};
    if (Has(q, "from sys.check_constraints o"))
      return {{"id", "table_name", "pk_name", "sch_name", "QI", "AN", "NR", "definition"},
              {{V(701), V("Orders"), V("CK_Orders_Qty"), V("sales"), V(1), V(1), V(0), V("([Qty]>(0))")}}};
    if (Has(q, "from sys.default_constraints c"))
      return {{"id", "ctr_name", "tbl_name", "col_name", "definition", "sch_name", "no_check", "QI", "AN"},
              {{V(801), V("DF_Orders_Status"), V("Orders"), V("Status"), V("('N')"), V("sales"), V(0), V(1), V(1)}}};
    return AnswerShared(q);
  }

  // The rows of a table's columns (the column query's first parameter is the table's id).
  template <class TCols>
  TRecordedRows Columns2005(int aTable, const TCols& cols) const {
    const bool l90 = Level >= 90;
    TRecordedRows r{cols({"colid", "COLUMN_NAME", "TYPE_NAME", "NULLABLE", "length", "collation_name", "is_rowguidcol",
                          "system_type_id", "user_type_id", "type_schema", "description", "is_identity", "is_computed",
                          "t_prec", "t_scale", "is_not_for_replication", "SEED", "INCR", "cprec", "cscale",
                          "is_xml_document", "xml_collection_id", "xml_col_name", "xml_schema", "is_computed",
                          "computed_expr", "is_persisted", "uses_database_collation"},
                         {"description"}),
                    {}};
    // id, name, type, nullable, length, collation, system/user type, type schema,
    // description, identity (seed, increment), computed (expression, persisted), precision, scale
    struct TCol {
      int Id;
      const char* Name;
      const char* Type;
      int Nullable;
      int Length;
      const char* Collation;
      int SystemType, UserType;
      const char* TypeSchema;
      const char* Description;
      int Seed, Incr;  // identity when Incr != 0
      const char* Computed;
      int Precision, Scale;
    };
    std::vector<TCol> columns;
    if (aTable == 101)
      columns = {{1, "CustomerID", "int", 0, 4, nullptr, 56, 56, "sys", nullptr, 1, 1, nullptr, 10, 0},
                 {2, "Name", "nvarchar", 0, 200, "SQL_Latin1_General_CP1_CI_AS", 231, 231, "sys", "Customer name", 0, 0,
                  nullptr, 0, 0},
                 {3, "Phone", "Phone", 1, 20, "SQL_Latin1_General_CP1_CI_AS", 167, 257, "dbo", nullptr, 0, 0, nullptr,
                  0, 0}};
    else if (aTable == 102)
      columns = {{1, "OrderID", "int", 0, 4, nullptr, 56, 56, "sys", nullptr, 1000, 10, nullptr, 10, 0},
                 {2, "CustomerID", "int", 0, 4, nullptr, 56, 56, "sys", nullptr, 0, 0, nullptr, 10, 0},
                 {3, "Qty", "int", 0, 4, nullptr, 56, 56, "sys", nullptr, 0, 0, nullptr, 10, 0},
                 {4, "Price", "decimal", 0, 9, nullptr, 106, 106, "sys", nullptr, 0, 0, nullptr, 10, 2},
                 {5, "Total", "decimal", 1, 13, nullptr, 106, 106, "sys", nullptr, 0, 0, "([Qty]*[Price])", 21, 2},
                 {6, "Status", "char", 0, 1, "SQL_Latin1_General_CP1_CI_AS", 175, 175, "sys", nullptr, 0, 0, nullptr, 0,
                  0}};
    const auto text = [](const char* s) { return s ? V(s) : Null(); };
    for (const TCol& c : columns) {
      const bool computed = c.Computed != nullptr;
      std::vector<TDataValue> v{V(c.Id), V(c.Name), V(c.Type), V(c.Nullable), V(c.Length), text(c.Collation), B(false),
                                V(c.SystemType), V(c.UserType), V(c.TypeSchema)};
      if (l90) v.push_back(text(c.Description));
      for (TDataValue x : {V(c.Incr != 0 ? 1 : 0), B(computed), V(c.Precision), V(c.Scale),
                           c.Incr != 0 ? B(false) : Null(), c.Incr != 0 ? V(c.Seed) : Null(),
                           c.Incr != 0 ? V(c.Incr) : Null(), V(c.Precision), V(c.Scale), B(false), V(0), Null(), Null(),
                           B(computed), text(c.Computed), computed ? B(true) : Null(), computed ? B(false) : Null()})
        v.push_back(x);
      r.Rows.push_back(std::move(v));
    }
    return r;
  }

  template <class TCols>
  TRecordedRows KeyRows(bool aPrimary, const TCols& cols) const {
    std::vector<std::string> names{"id", "table_name", aPrimary ? "pk_name" : "uq_name", "sch_name", "fill_factor", "type",
                                   "QI", "AN", "is_padded", "ignore_dup_key", "allow_row_locks", "allow_page_locks"};
    if (Level >= 130) names.push_back("auto_created");
    names.push_back("ms_tools");
    names.push_back("is_system_named");
    TRecordedRows r{cols(names, {"ms_tools"}), {}};
    const auto add = [&](int aId, const char* aTable, const char* aName, int aType) {
      std::vector<TDataValue> v{V(aId), V(aTable), V(aName), V("sales"), V(0), V(aType), V(1), V(1), B(false), B(false),
                                B(true), B(true)};
      if (Level >= 130) v.push_back(B(false));
      if (Level >= 90) v.push_back(Null());
      v.push_back(B(false));
      r.Rows.push_back(std::move(v));
    };
    if (aPrimary) {
      add(501, "Customers", "PK_Customers", 1);
      add(502, "Orders", "PK_Orders", 1);
    } else {
      add(503, "Customers", "UQ_Customers_Name", 2);
    }
    return r;
  }

  // The answers both families share: roles, users, privileges, dependencies.
  TRecordedRows AnswerShared(const TSentQuery& q) const {
    if (q.SQL == "exec sp_helprole")
      return {{"RoleName", "RoleId", "IsAppRole"},
              {{V("public"), V(0), V(0)},
               {V("clerks"), V(5), V(0)},
               {V("auditors"), V(6), V(0)},
               {V("Reporting"), V(7), V(1)},
               {V("db_owner"), V(16384), V(0)},
               {V("db_datareader"), V(16390), V(0)}}};
    if (q.SQL == "exec sp_helpuser")
      return {{"UserName", SplitVersion2008 ? "RoleName" : "GroupName", "LoginName", "DefDBName", "DefSchemaName", "UserID",
               "SID"},
              {{V("dbo"), V("db_owner"), V("sa"), V("master"), V("dbo"), V(1), V("0x01")},
               {V("clerk1"), V("clerks"), V("clerk1"), V("shop"), V("sales"), V(5), V("0x5E1A")},
               {V("clerk1"), V("auditors"), V("clerk1"), V("shop"), V("sales"), V(5), V("0x5E1A")}}};
    if (Has(q, "from sysprotects p\r\njoin sys.objects"))
      return {{"id", "action", "protecttype", "xtype", "obj_name", "ms_tools", "schemaname", "schema_id", "user_name"},
              {{V(101), V(193), V(205), V("U "), V("Customers"), Null(), V("sales"), V(5), V("clerks")},
               {V(102), V(193), V(205), V("U "), V("Orders"), Null(), V("sales"), V(5), V("clerks")},
               {V(102), V(195), V(205), V("U "), V("Orders"), Null(), V("sales"), V(5), V("clerks")},
               {V(102), V(196), V(206), V("U "), V("Orders"), Null(), V("sales"), V(5), V("clerks")},
               {V(301), V(224), V(204), V("P "), V("AddOrder"), Null(), V("sales"), V(5), V("clerks")}}};
    if (Has(q, "from sysprotects p\r\njoin sysobjects"))
      return {{"id", "action", "protecttype", "xtype", "obj_name", "user_name"},
              {{V(101), V(193), V(205), V("U "), V("Customers"), V("clerks")},
               {V(102), V(196), V(206), V("U "), V("Orders"), V("clerks")}}};
    if (Has(q, "where (p.id is Null or p.id = 0)"))
      return {{"action", "protecttype", "user_name"}, {{V(198), V(205), V("auditors")}, {V(207), V(206), V("clerks")}}};
    if (Has(q, "from sysdepends d"))
      return {{"id", "depid", "xtype", "xtype", "o1name", "o2name"},
              {{V(201), V(102), V("V "), V("U "), V("BigOrders"), V("Orders")},
               {V(301), V(102), V("P "), V("U "), V("AddOrder"), V("Orders")},
               // An object no reader kept: no link.
               {V(301), V(9999), V("P "), V("U "), V("AddOrder"), V("gone")}}};
    return {};
  }

  // The 2000 family's answers: the same shop on system tables.
  TRecordedRows Answer2000(const TSentQuery& q) const {
    if (Has(q, "where o.xtype = 'R'") || Has(q, "where (o.xtype = 'D')"))
      return {{"id", "name", "sch_name", "QI", "AN"}, {}};
    if (Has(q, "from dbo.systypes u"))
      return {{"name", "xtype", "xusertype", "type_xtype", "type_name", "length", "prec", "scale", "nullable", "sch_name"},
              {{V("Phone"), V(167), V(257), V(167), V("varchar"), V(20), V(20), Null(), V(1), V("dbo")}}};
    if (Has(q, "where o.xtype = 'U '"))
      return {{"id", "name", "schemaname", "schema_id", "QI", "AN", "RG"},
              {{V(101), V("Customers"), V("sales"), V(5), V(1), V(1), V(0)}}};
    if (Has(q, "FROM sysindexes AS i"))
      return {{"FileGroupName", "TableName", "IndexName"}, {{V("PRIMARY"), V("Customers"), V("PK_Customers")}}};
    if (Has(q, "from syscolumns c"))
      return {{"colid", "COLUMN_NAME", "TYPE_NAME", "NULLABLE", "length", "collation_name", "status", "xprec", "xscale",
               "prec", "scale", "SEED", "INCR", "type_schema", "cprec", "cscale", "user_type_id", "system_type_id",
               "is_computed"},
              {{V(1), V("CustomerID"), V("int"), V(0), V(4), Null(), V(128), V(10), V(0), V(10), V(0), V(1), V(1),
                V("dbo"), V(10), V(0), V(56), V(56), Null()},
               {V(2), V("Name"), V("nvarchar"), V(0), V(200), V("SQL_Latin1_General_CP1_CI_AS"), V(0), V(0), V(0),
                V(100), Null(), V(1), V(1), V("dbo"), V(100), Null(), V(231), V(231), Null()}}};
    if (Has(q, "from syscomments c")) return {{"id", "colid", "text"}, {}};
    if (Has(q, "where o.xtype = 'V '")) return {{"id", "name", "sch_name", "QI", "AN"}, {}};
    if (Has(q, "where o.xtype in ('P ','FN', 'TF', 'IF')")) return {{"id", "name", "type", "sch_name", "QI", "AN"}, {}};
    if (Has(q, "where o.xtype = 'TR'")) return {{"id", "TRG_NAME", "TBL_NAME", "QI", "AN", "NR"}, {}};
    if (Has(q, "from dbo.sysindexes i")) return {{"idx_name"}, {}};
    if (Has(q, "where o.xtype = 'PK'"))
      return {{"id", "table_name", "pk_name", "sch_name", "fill_factor", "status", "type", "QI", "AN"},
              {{V(501), V("Customers"), V("PK__Customers__0AD2A005"), V("sales"), V(0), V(2066), V(1), V(1), V(1)}}};
    if (Starts(q, "exec sp_helpindex "))
      return {{"index_name", "index_description", "index_keys"},
              {{V("PK__Customers__0AD2A005"), V("clustered, unique, primary key located on PRIMARY"), V("CustomerID")}}};
    if (Has(q, "where o.xtype = 'UQ'")) return {{"id"}, {}};
    if (Has(q, "from sysreferences r")) return {{"id"}, {}};
    if (Has(q, "where o.xtype = 'C '")) return {{"id"}, {}};
    if (Has(q, "from sysconstraints c")) return {{"id"}, {}};
    return AnswerShared(q);
  }
};

// One run of the extractor on the recorded shop.
struct TRun {
  explicit TRun(TShop aShop, TMSSQLServerVersionType aVersion = TMSSQLServerVersionType::st_MSSQL2012) : Shop(std::move(aShop)) {
    testutil::RegisterRecordedKind();
    RecordedServer() = {};
    RecordedServer().RecordServerInfo = true;
    RecordedServer().Answer = [this](const TSentQuery& q) { return Shop.Answer(q); };
    Conn.SetDatabaseType(TDatabaseType::dbMSSQL);
    Conn.SetConnectionType(TconnectionType::cnIBX);
    Conn.ConnectionOptions().DatabaseName = "shop";
    Conn.ConnectionOptions().HostName = "db1";
    Structure.SetDatabaseType(TDatabaseType::dbMSSQL);
    Structure.Objs()->MSSQLServerOptions().SQLServerVersion = aVersion;
    Ex.SetQORConnection(&Conn);
    Ex.SetDBStructure(&Structure);
    Ex.SetShowFullLog(false);
    Ex.SetOnLogNextLine([this](TObject*, const std::string& t) { Log.push_back(t); });
    Ex.SetOnErrorMessage([this](TObject*, const std::string& t) { Errors.push_back(t); });
  }
  bool Extract() { return Ex.ExtractDatabase(); }
  TCustomObjs& M() { return *Structure.Objs(); }
  // Every statement the extractor sent, with its parameter values, as a
  // golden file holds them (the facade's server information left out).
  std::string SentText() const {
    std::string s;
    for (const TSentQuery& q : RecordedServer().Sent) {
      if (testutil::IsServerInfoStatement(q.SQL) && !q.SQL.ends_with("ServerProperty('ProductVersion') ProductVersion"))
        continue;
      s += ReplaceAll(q.SQL, "\r\n", "\n") + "\n";
      for (const std::string& p : q.Params) s += "-- :" + p + "\n";
      s += "-- ----\n";
    }
    return s;
  }

  TShop Shop;
  TQORConnection Conn;
  TDBStructure Structure;
  TMSSQLDBExtract Ex;
  std::vector<std::string> Log, Errors;
};

// ---- the catalog family and the queries sent --------------------------------------------------

struct TFamilyCase {
  const char* Golden;
  TMSSQLServerVersionType Version;
  int Level;
  bool Family2000;
};

class MSSQLQueryTexts : public ::testing::TestWithParam<TFamilyCase> {};

TEST_P(MSSQLQueryTexts, AreTheFamilysQueriesExactly) {
  const TFamilyCase& c = GetParam();
  TShop shop;
  shop.Level = c.Level;
  shop.Family2000 = c.Family2000;
  shop.SplitVersion2008 = c.Version >= TMSSQLServerVersionType::st_MSSQL2008;
  TRun run(shop, c.Version);
  ASSERT_TRUE(run.Extract()) << JoinLines(run.Errors);
  EXPECT_TRUE(run.Errors.empty()) << JoinLines(run.Errors);
  testutil::ExpectGolden(run.SentText(), std::string("mssql/") + c.Golden);
  // The server line, after the connection's and the alias's lines.
  EXPECT_NE(std::find(run.Log.begin(), run.Log.end(),
                      "Microsoft SQL Server [Developer Edition (64-bit)] v.11.0.7001.0 (SP4), CompatibilityLevel = " +
                          std::to_string(c.Level)),
            run.Log.end())
      << JoinLines(run.Log);
  EXPECT_EQ(run.M().MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel, c.Level);
  EXPECT_EQ(run.M().MSSQLServerOptions().Collation, "SQL_LATIN1_GENERAL_CP1_CI_AS");
  EXPECT_EQ(run.M().MSSQLServerOptions().DBCharSet, "ISO_1");
  if (!c.Family2000) {
    // Below level 90 too, the tools' table is left out and descriptions are read.
    EXPECT_EQ(run.M().Tbl.Count(), 2);
    ASSERT_NE(run.M().Tbl.FindObject("SALES.ORDERS"), nullptr);
    EXPECT_EQ(run.M().Tbl.FindObject("SALES.ORDERS")->Description(), "Every order");
  }
}

INSTANTIATE_TEST_SUITE_P(Families, MSSQLQueryTexts,
                         ::testing::Values(TFamilyCase{"live_2005_level110.queries", TMSSQLServerVersionType::st_MSSQL2012, 110, false},
                                           TFamilyCase{"live_2005_level80.queries", TMSSQLServerVersionType::st_MSSQL2005, 80, false},
                                           TFamilyCase{"live_2000.queries", TMSSQLServerVersionType::st_MSSQL2000, 80, true}),
                         [](const auto& aInfo) {
                           std::string n = aInfo.param.Golden;
                           return ReplaceAll(ReplaceAll(n.substr(0, n.find('.')), "_", ""), "live", "Live");
                         });

}  // namespace
}  // namespace qor

namespace qor {
namespace {

std::string WholeDDL(TCustomObjs& aModel) {
  std::vector<std::string> lines;
  aModel.ExtractMetadata(lines);
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The update script that makes the recorded database (target) match the
// script aScript (master): its statements, comments and blank lines left out.
std::string UpdateScript(const std::string& aScript, std::vector<std::string>& aErrors) {
  testutil::TempDir dir("sorvane_mssql_live");
  const std::string file = dir.Str() + "/master.sql";
  std::ofstream(file, std::ios::binary) << aScript;
  TRun live{TShop{}};
  TDBStructure master;
  master.SetDatabaseType(TDatabaseType::dbMSSQL);
  master.Objs()->MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2012;
  TMSSQLScriptExtract script;
  script.SetOnErrorMessage([&aErrors](TObject*, const std::string& t) { aErrors.push_back(t); });
  script.SetScriptFileName(file);
  TSorvane sorvane;
  TMSSQLExec exec;
  sorvane.SetSQLExec(&exec);
  sorvane.OnErrorMessage = [&aErrors](TObject*, const std::string& t) { aErrors.push_back(t); };
  sorvane.SetDBStructureMaster(&master);
  sorvane.SetDBStructureTarget(&live.Structure);
  sorvane.SetExtractorMaster(&script);
  sorvane.SetExtractorTarget(&live.Ex);
  // The script reader keeps no roles or users (the DDL gives a user as its
  // login): they are checked on the model itself.
  sorvane.SetCompareObjects(TCmpObjSetType::All() - TCmpObjSetType{TCmpObjType::coRole});
  EXPECT_TRUE(sorvane.ExtractAndCompareDatabases()) << JoinLines(aErrors);
  std::vector<std::string> lines;
  exec.GetScript(lines, false);
  sorvane.SetSQLExec(nullptr);
  std::string s;
  for (const std::string& line : lines) {
    const std::string t = Trim(line);
    if (!t.empty() && !t.starts_with("--") && !t.starts_with("/*")) s += line + "\n";
  }
  for (const std::string& e : live.Errors) aErrors.push_back(e);
  return s;
}

// The whole database read from the recorded rows: its DDL as the model
// writes it, read back by the script extractor equal to the database, and a
// changed copy of it giving the update script of the change.
TEST(MSSQLRecordedExtract, WholeDatabaseRoundTrip) {
  TRun run{TShop{}};
  ASSERT_TRUE(run.Extract()) << JoinLines(run.Errors);
  EXPECT_TRUE(run.Errors.empty()) << JoinLines(run.Errors);
  const std::string ddl = WholeDDL(run.M());
  testutil::ExpectGolden(ddl, "mssql/live_shop.expected");

  std::vector<std::string> errors;
  EXPECT_EQ(UpdateScript(ddl, errors), "USE shop\nGO\n");
  EXPECT_TRUE(errors.empty()) << JoinLines(errors);

  // The master gains a column, a stricter check and one view less.
  std::string changed = ReplaceAll(ddl, "QTY INTEGER NOT NULL,\r\n", "QTY INTEGER NOT NULL,\r\nNOTE VARCHAR(40) NULL,\r\n");
  changed = ReplaceAll(changed, "CHECK([Qty]>(0))", "CHECK([Qty]>(1))");
  const std::size_t view = changed.find("CREATE VIEW SALES.SMALLORDERS");
  ASSERT_NE(view, std::string::npos);
  changed.erase(view, changed.find("go\r\n", view) + 4 - view);
  ASSERT_NE(changed, ddl);
  errors.clear();
  testutil::ExpectGolden(UpdateScript(changed, errors), "mssql/live_shop_update.expected");
  EXPECT_TRUE(errors.empty()) << JoinLines(errors);
}

// What the readers put into the model, fact by fact.
TEST(MSSQLRecordedExtract, ModelHoldsWhatTheCatalogSays) {
  TRun run{TShop{}};
  ASSERT_TRUE(run.Extract()) << JoinLines(run.Errors);
  TCustomObjs& m = run.M();
  const auto* schemaSales = m.Sch.FindObject("SALES");
  ASSERT_NE(schemaSales, nullptr);
  EXPECT_EQ(schemaSales->SysName(), "");
  EXPECT_EQ(schemaSales->OwnName, "dbo");
  for (const char* sys : {"DBO", "GUEST", "INFORMATION_SCHEMA", "SYS", "DB_OWNER"}) {
    const auto* sch = m.Sch.FindObject(sys);
    ASSERT_NE(sch, nullptr) << sys;
    EXPECT_EQ(sch->SysName(), sys);
  }
  // The tools' diagram table is not read.
  EXPECT_EQ(m.Tbl.Count(), 2);
  auto* orders = m.Tbl.FindObject("SALES.ORDERS");
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->Description(), "Every order");
  EXPECT_EQ(orders->FileGroup.str(), "PRIMARY");
  const TFldData* id = orders->Flds.FindObject("ORDERID");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->Identity);
  EXPECT_EQ(id->Rare().IdentitySeed, 1000);
  EXPECT_EQ(id->Rare().IdentityIncrement, 10);
  const TFldData* total = orders->Flds.FindObject("TOTAL");
  ASSERT_NE(total, nullptr);
  // One pair of parentheses is the expression's own: only doubled ones go.
  EXPECT_EQ(total->Body(), "([Qty]*[Price])");
  EXPECT_TRUE(total->Persisted);
  EXPECT_EQ(static_cast<int>(total->Position), 4);
  const TFldData* phone = m.Tbl.FindObject("SALES.CUSTOMERS")->Flds.FindObject("PHONE");
  EXPECT_EQ(phone->FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(std::string(phone->DomainName), "PHONE");
  EXPECT_EQ(m.Tbl.FindObject("SALES.CUSTOMERS")->Flds.FindObject("NAME")->CharLength, 100);

  const auto* view = m.Viw.FindObject("SALES.SMALLORDERS");
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->MsQuotedIdent);
  EXPECT_TRUE(m.Viw.FindObject("SALES.BIGORDERS")->MsQuotedIdent);
  // The definition keeps its CR LF line ends, its lines' trailing blanks cut.
  EXPECT_EQ(m.Viw.FindObject("SALES.BIGORDERS")->Text(),
            "CREATE VIEW sales.BigOrders\r\nAS\r\nSELECT OrderID, Qty\r\nFROM sales.Orders\r\nWHERE Qty > 10");
  EXPECT_TRUE(m.Prc.FindObject("DBO.ORDERCOUNT")->Func);
  EXPECT_FALSE(m.Prc.FindObject("SALES.ADDORDER")->Func);
  EXPECT_EQ(m.Trg.FindObject("SALES.TRORDERS_INS")->OwnObj(), orders);

  ASSERT_EQ(m.Idx.Count(), 1);
  auto* index = m.Idx[0];
  EXPECT_EQ(index->ObjName(), "IX_ORDERS_CUSTOMER");
  EXPECT_EQ(std::string(index->TblName), "Orders");
  EXPECT_EQ(index->Flds.Count(), 1);
  EXPECT_EQ(index->Flds.Names(0), "CUSTOMERID");
  ASSERT_EQ(index->Rare().IncludeCols.Count(), 1);
  EXPECT_EQ(index->Rare().IncludeCols.Names(0), "QTY");
  EXPECT_FALSE(index->Clustered);

  std::map<std::string, TCtrData*> ctrs;
  for (const auto& e : m.Ctr) ctrs[e.Obj->ObjName()] = static_cast<TCtrData*>(e.Obj.get());
  ASSERT_EQ(ctrs.size(), 6u);
  EXPECT_TRUE(ctrs["PK_CUSTOMERS"]->Clustered);
  EXPECT_EQ(ctrs["UQ_CUSTOMERS_NAME"]->Flds.Names(0), "NAME");
  EXPECT_EQ(ctrs["FK_ORDERS_CUSTOMERS"]->OnDelete, TUDAction::udaCascade);
  EXPECT_EQ(ctrs["FK_ORDERS_CUSTOMERS"]->OnUpdate, TUDAction::udaNoAction);
  EXPECT_EQ(ctrs["FK_ORDERS_CUSTOMERS"]->RefTblName(), "CUSTOMERS");
  EXPECT_EQ(ctrs["CK_ORDERS_QTY"]->Body(), "([Qty]>(0))");
  EXPECT_EQ(ctrs["DF_ORDERS_STATUS"]->Body(), "('N')");
  // Read as the catalog spells it, then split by the body pass as a script's list.
  EXPECT_EQ(ctrs["DF_ORDERS_STATUS"]->Flds.Names(0), "STATUS");

  // The fixed roles and public are not read; an application role is.
  std::map<std::string, TRolData*> principals;
  for (const auto& e : m.Rol) principals[e.Obj->ObjKeyDef()] = static_cast<TRolData*>(e.Obj.get());
  EXPECT_EQ(principals.size(), 4u);
  ASSERT_TRUE(principals.contains("Role: REPORTING"));
  EXPECT_EQ(principals["Role: REPORTING"]->IsAppRole, 1);
  // A user in two roles is one user that keeps both.
  ASSERT_TRUE(principals.contains("User: CLERK1"));
  EXPECT_EQ(principals["User: CLERK1"]->OwnName, "CLERKS, AUDITORS");
  EXPECT_EQ(principals["User: CLERK1"]->LoginName, "CLERK1");

  // SELECT and INSERT on Orders merge; the DENY of DELETE grants nothing.
  std::vector<std::string> grants;
  for (const auto& e : m.Gnt) grants.push_back(e.Obj->Def());
  EXPECT_EQ(grants, (std::vector<std::string>{"GRANT CREATE TABLE TO AUDITORS",
                                              "GRANT EXECUTE ON SALES.ADDORDER TO CLERKS WITH GRANT OPTION",
                                              "GRANT INSERT, SELECT ON SALES.ORDERS TO CLERKS",
                                              "GRANT SELECT ON SALES.CUSTOMERS TO CLERKS"}));

  // The dependency rows link the view and the procedure to the table.
  const auto uses = [](const TDbObj* aUser, const TDbObj* aUsed) {
    for (const auto& link : aUser->UseOf())
      if (link.Obj->Obj.get() == aUsed) return true;
    return false;
  };
  EXPECT_TRUE(uses(m.Viw.FindObject("SALES.BIGORDERS"), orders));
  EXPECT_TRUE(uses(m.Prc.FindObject("SALES.ADDORDER"), orders));
}

// A stop asked for while the views are read: the view read is kept, the
// others and every later step are not read, and the run says it was stopped.
TEST(MSSQLRecordedExtract, TerminateDuringViewsStopsAfterTheCurrentView) {
  TShop shop;
  shop.OnQuery = [](const TSentQuery& q) {
    if (Has(q, "from sys.views o")) TerminateFlag = true;
  };
  TRun run{shop};
  const bool done = run.Extract();
  TerminateFlag = false;
  EXPECT_FALSE(done);
  EXPECT_TRUE(run.Ex.Terminated());
  ASSERT_EQ(run.M().Viw.Count(), 1);
  EXPECT_NE(run.M().Viw.FindObject("SALES.BIGORDERS"), nullptr);
  EXPECT_EQ(run.M().Tbl.Count(), 2);
  for (const TSentQuery& q : RecordedServer().Sent) {
    EXPECT_FALSE(Has(q, "from sys.procedures o")) << "procedures read after the stop";
    EXPECT_FALSE(Has(q, "from sysdepends d")) << "dependencies read after the stop";
  }
}

// A failing unique-constraint query is reported with the two query texts and
// the run goes on with the foreign keys; a failing primary-key query ends it.
TEST(MSSQLRecordedExtract, AFailingReaderLogsAndGoesOnWhereItMay) {
  struct Case {
    const char* FailOn;
    bool GoesOn;
  };
  for (const Case& c : {Case{"where o.type = 'UQ'", true}, Case{"where o.type = 'PK'", false}}) {
    TShop shop;
    shop.FailOn = c.FailOn;
    TRun run{shop};
    run.Extract();
    ASSERT_EQ(run.Errors, std::vector<std::string>{"Invalid object name 'sys.key_constraints'."}) << c.FailOn;
    EXPECT_TRUE(run.Ex.MsgManager()->IsErr());
    bool foreignKeysRead = false;
    for (const TSentQuery& q : RecordedServer().Sent) foreignKeysRead |= Has(q, "from sys.foreign_keys fk");
    EXPECT_EQ(foreignKeysRead, c.GoesOn) << c.FailOn;
    if (!c.GoesOn) continue;
    // The run query's text, "---", the sp_helpindex query's (empty: it was
    // not reached), "---", then the error.
    const auto at = std::find_if(run.Log.begin(), run.Log.end(),
                                 [](const std::string& l) { return l.starts_with("select o.object_id id, t.name table_name, o.name uq_name"); });
    ASSERT_NE(at, run.Log.end()) << JoinLines(run.Log);
    ASSERT_GE(run.Log.end() - at, 4);
    EXPECT_NE(at->find("\r\nwhere o.type = 'UQ'\r\n"), std::string::npos);
    EXPECT_EQ(*(at + 1), "---");
    EXPECT_EQ(*(at + 2), "");
    EXPECT_EQ(*(at + 3), "---");
    EXPECT_EQ(*(at + 4), "Extracting foreign keys...");
    // The keys read before stay, the unique constraint is missing.
    EXPECT_EQ(run.M().Ctr.Count(), 5);
  }
}

// The 2000 family: key lists from sp_helpindex split by the body pass, a
// generated key name moved out of the name, the user's role from GroupName.
TEST(MSSQLRecordedExtract, Family2000ReadsTheSystemTables) {
  TShop shop;
  shop.Family2000 = true;
  shop.Level = 80;
  shop.SplitVersion2008 = false;
  TRun run(shop, TMSSQLServerVersionType::st_MSSQL2000);
  ASSERT_TRUE(run.Extract()) << JoinLines(run.Errors);
  TCustomObjs& m = run.M();
  EXPECT_EQ(m.Sch.Count(), 0);
  ASSERT_EQ(m.Dmn.Count(), 1);
  EXPECT_EQ(m.Dmn[0]->SysDataType, "VARCHAR(20)");
  const TTblData* customers = m.Tbl.FindObject("SALES.CUSTOMERS");
  ASSERT_NE(customers, nullptr);
  EXPECT_TRUE(customers->Flds.FindObject("CUSTOMERID")->Identity);
  EXPECT_EQ(customers->Flds.FindObject("NAME")->CharLength, 100);
  ASSERT_EQ(m.Ctr.Count(), 1);
  const auto* pk = static_cast<const TCtrData*>(m.Ctr[0]);
  EXPECT_EQ(pk->ObjName(), "");
  EXPECT_EQ(pk->SysName(), "PK__CUSTOMERS__0AD2A005");
  ASSERT_EQ(pk->Flds.Count(), 1);
  EXPECT_EQ(pk->Flds.Names(0), "CUSTOMERID");
  // Below level 90 the privileges come from sysobjects; the DENY is no grant.
  ASSERT_EQ(m.Gnt.Count(), 2);
}

}  // namespace
}  // namespace qor
