// The Oracle live extractor over recorded rows of Oracle's data dictionary:
// no Oracle server or client runs on this platform, so the extractor sends
// its real query texts through the facade to the recorded kind, which
// answers as the server would for a small shop schema (object types,
// sequences with NOMAXVALUE and NOCACHE, tables with a system-named primary
// key and foreign keys with ON DELETE actions, a view, a procedure and a
// function of several source lines, a package with head and body
// and one without body, an enabled and a disabled trigger, an index with a
// DESC column). Checked: the text of every query and sub-query, the model
// the run builds, its whole-database DDL, that DDL read back by the Oracle
// script extractor comparing equal to the live model, the update script
// from a changed copy, the exclude mask on user types and a stop during the
// tables.
//
// Where each recorded shape comes from (Oracle Database Reference, "Static
// Data Dictionary Views", the ALL_ view of each USER_ view, 19c:
// https://docs.oracle.com/en/database/oracle/oracle-database/19/refrn/):
// - USER_TYPES (TYPE_NAME), USER_TABLES (TABLE_NAME, TABLESPACE_NAME),
//   USER_VIEWS (VIEW_NAME, TEXT: the view's query as stored),
//   USER_OBJECTS (OBJECT_NAME, OBJECT_TYPE "PROCEDURE", "FUNCTION",
//   "PACKAGE", "PACKAGE BODY").
// - USER_SEQUENCES: MIN_VALUE, MAX_VALUE, INCREMENT_BY, LAST_NUMBER are
//   NUMBER (the queries cast them to VARCHAR2); CYCLE_FLAG and ORDER_FLAG
//   "Y" or "N"; CACHE_SIZE NUMBER, 0 for NOCACHE; a sequence made with
//   NOMAXVALUE shows MAX_VALUE 999999999999999999999999999 (10^27 - 1).
// - USER_SOURCE: NAME, TYPE, LINE, TEXT; one row per source line, TEXT
//   holding the line with its line feed, the first line starting at
//   PROCEDURE or FUNCTION (CREATE OR REPLACE is not stored).
// - USER_PROCEDURES: OBJECT_NAME, PROCEDURE_NAME; PROCEDURE_NAME is null on
//   the row of a stand-alone procedure or function and filled only for the
//   subprograms of packages and types.
// - USER_TRIGGERS: TRIGGER_TYPE ("BEFORE EACH ROW"), TRIGGERING_EVENT,
//   BASE_OBJECT_TYPE ("TABLE"), COLUMN_NAME, REFERENCING_NAMES, WHEN_CLAUSE,
//   STATUS ("ENABLED" or "DISABLED"), DESCRIPTION (the header as written),
//   TRIGGER_BODY.
// - USER_INDEXES: INDEX_TYPE ("NORMAL"; "FUNCTION-BASED NORMAL" for an index
//   with a DESC column), TABLE_OWNER, TABLE_TYPE, UNIQUENESS ("UNIQUE" or
//   "NONUNIQUE"), COMPRESSION ("DISABLED"), TABLESPACE_NAME, LOGGING.
// - USER_IND_COLUMNS: COLUMN_POSITION, DESCEND ("ASC" or "DESC"); a DESC
//   column is kept as a function-based one, listed under a hidden column
//   "SYS_NCnnnnn$", with USER_IND_EXPRESSIONS.COLUMN_EXPRESSION (LONG)
//   holding the quoted column name.
// - USER_CONSTRAINTS: CONSTRAINT_TYPE "P", "U", "R"; DELETE_RULE "CASCADE",
//   "SET NULL" or "NO ACTION"; R_CONSTRAINT_NAME; a constraint named by the
//   server is "SYS_C" and digits. USER_CONS_COLUMNS: COLUMN_NAME, POSITION.
// - The DDL texts: Oracle Database PL/SQL Packages and Types Reference,
//   DBMS_METADATA, GET_DDL with the default transform parameters (SQLTERMINATOR
//   FALSE: no ";" or "/"; SEGMENT_ATTRIBUTES, STORAGE, TABLESPACE, CONSTRAINTS
//   and REF_CONSTRAINTS TRUE): each statement on lines of its own, indented by
//   two blanks after a line feed; names quoted and qualified with the owner;
//   EDITIONABLE on the PL/SQL units and views of Oracle 12 and later; a
//   package's body after its head; a trigger's ALTER TRIGGER ...
//   ENABLE or DISABLE after it; constraint names the server made are not
//   written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GoldenFile.h"
#include "ProcessTempDir.h"
#include "RecordedConnection.h"
#include "access/qorOracleSQLExec.h"
#include "extract/qorOracleDatabaseExtract.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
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

// The segment attributes DBMS_METADATA writes for a table or an index of
// the USERS tablespace.
const std::string kStorage =
    "  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n"
    "  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n"
    "  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n"
    "  TABLESPACE \"USERS\"";
const std::string kUsingIndex = "\n  USING INDEX PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS \n" + kStorage;
const std::string kTableTail =
    "\n   ) SEGMENT CREATION IMMEDIATE \n  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING\n" +
    kStorage + " ";

// The dictionary of the shop schema, as the USER_ views show it to its owner.
struct TShopDictionary {
  TRecordedRows Types{{"TYPE_NAME", "DDL"},
                      {{V("ADDRESS_T"),
                        V("\n  CREATE OR REPLACE EDITIONABLE TYPE \"SHOP\".\"ADDRESS_T\" AS OBJECT\n"
                          "  ( street VARCHAR2(40),\n    city   VARCHAR2(30)\n  )\n")},
                       {V("PHONE_LIST_T"),
                        V("\n  CREATE OR REPLACE EDITIONABLE TYPE \"SHOP\".\"PHONE_LIST_T\" AS VARRAY(5) OF VARCHAR2(25)\n")}}};
  TRecordedRows Sequences{
      {"SEQUENCE_NAME", "MIN_VALUE", "MAX_VALUE", "INCREMENT_BY", "LAST_NUMBER", "CYCLE_FLAG", "ORDER_FLAG", "CACHE_SIZE"},
      {{V("INVOICE_SEQ"), V("1"), V("99999999"), V("10"), V("500"), V("Y"), V("Y"), V(0)},
       {V("ORDER_SEQ"), V("1"), V("999999999999999999999999999"), V("1"), V("1001"), V("N"), V("N"), V(20)}}};
  TRecordedRows Tables{
      {"TABLE_NAME", "TABLESPACE_NAME", "DDL"},
      {{V("CUSTOMERS"), V("USERS"),
        V("\n  CREATE TABLE \"SHOP\".\"CUSTOMERS\" \n   (\t\"CUSTOMER_ID\" NUMBER(6,0), \n"
          "\t\"NAME\" VARCHAR2(40) CONSTRAINT \"CUST_NAME_NN\" NOT NULL ENABLE, \n"
          "\t\"EMAIL\" VARCHAR2(60), \n\t\"ADDRESS\" \"SHOP\".\"ADDRESS_T\" , \n"
          "\t\"CREATED_AT\" DATE DEFAULT SYSDATE, \n\t PRIMARY KEY (\"CUSTOMER_ID\")" +
          kUsingIndex + "  ENABLE, \n\t CONSTRAINT \"CUST_EMAIL_UK\" UNIQUE (\"EMAIL\")" + kUsingIndex + "  ENABLE" +
          kTableTail)},
       {V("ORDERS"), V("USERS"),
        V("\n  CREATE TABLE \"SHOP\".\"ORDERS\" \n   (\t\"ORDER_ID\" NUMBER(12,0), \n"
          "\t\"CUSTOMER_ID\" NUMBER(6,0), \n\t\"ORDER_DATE\" DATE NOT NULL ENABLE, \n"
          "\t\"STATUS\" VARCHAR2(10) DEFAULT 'NEW', \n\t CONSTRAINT \"ORDERS_PK\" PRIMARY KEY (\"ORDER_ID\")" +
          kUsingIndex +
          "  ENABLE, \n\t CONSTRAINT \"ORDERS_CUST_FK\" FOREIGN KEY (\"CUSTOMER_ID\")\n"
          "\t  REFERENCES \"SHOP\".\"CUSTOMERS\" (\"CUSTOMER_ID\") ON DELETE SET NULL ENABLE" +
          kTableTail)},
       {V("ORDER_ITEMS"), V("USERS"),
        V("\n  CREATE TABLE \"SHOP\".\"ORDER_ITEMS\" \n   (\t\"ORDER_ID\" NUMBER(12,0), \n"
          "\t\"LINE_NO\" NUMBER(3,0), \n\t\"PRODUCT\" VARCHAR2(30), \n\t\"QTY\" NUMBER(5,0) DEFAULT 1, \n"
          "\t CONSTRAINT \"ORDER_ITEMS_PK\" PRIMARY KEY (\"ORDER_ID\", \"LINE_NO\")" +
          kUsingIndex +
          "  ENABLE, \n\t CONSTRAINT \"ITEMS_ORDER_FK\" FOREIGN KEY (\"ORDER_ID\")\n"
          "\t  REFERENCES \"SHOP\".\"ORDERS\" (\"ORDER_ID\") ON DELETE CASCADE ENABLE" +
          kTableTail)}}};
  TRecordedRows Views{
      {"VIEW_NAME", "TEXT", "DDL"},
      {{V("ORDER_TOTALS"),
        V("SELECT o.order_id, o.customer_id, SUM(i.qty) AS items\n"
          "FROM orders o JOIN order_items i ON i.order_id = o.order_id\n"
          "GROUP BY o.order_id, o.customer_id"),
        V("\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW \"SHOP\".\"ORDER_TOTALS\" (\"ORDER_ID\", \"CUSTOMER_ID\", "
          "\"ITEMS\") AS \n  SELECT o.order_id, o.customer_id, SUM(i.qty) AS items\n"
          "FROM orders o JOIN order_items i ON i.order_id = o.order_id\n"
          "GROUP BY o.order_id, o.customer_id\n")}}};
  TRecordedRows Routines{{"OBJECT_NAME", "OBJECT_TYPE"},
                         {{V("ADD_ORDER"), V("PROCEDURE")}, {V("ORDER_COUNT"), V("FUNCTION")}}};
  // USER_SOURCE by routine name.
  std::map<std::string, TRecordedRows> Source{
      {"ADD_ORDER",
       {{"NAME", "TYPE", "LINE", "TEXT"},
        {{V("ADD_ORDER"), V("PROCEDURE"), V(1), V("PROCEDURE add_order(p_customer IN NUMBER, p_id OUT NUMBER) AS\n")},
         {V("ADD_ORDER"), V("PROCEDURE"), V(2), V("BEGIN\n")},
         {V("ADD_ORDER"), V("PROCEDURE"), V(3), V("  INSERT INTO orders (order_id, customer_id, order_date)\n")},
         {V("ADD_ORDER"), V("PROCEDURE"), V(4), V("  VALUES (order_seq.NEXTVAL, p_customer, SYSDATE)\n")},
         {V("ADD_ORDER"), V("PROCEDURE"), V(5), V("  RETURNING order_id INTO p_id;\n")},
         {V("ADD_ORDER"), V("PROCEDURE"), V(6), V("END add_order;")}}}},
      {"ORDER_COUNT",
       {{"NAME", "TYPE", "LINE", "TEXT"},
        {{V("ORDER_COUNT"), V("FUNCTION"), V(1), V("FUNCTION order_count(p_customer IN NUMBER) RETURN NUMBER AS\n")},
         {V("ORDER_COUNT"), V("FUNCTION"), V(2), V("  n NUMBER;\n")},
         {V("ORDER_COUNT"), V("FUNCTION"), V(3), V("BEGIN\n")},
         {V("ORDER_COUNT"), V("FUNCTION"), V(4), V("  SELECT COUNT(*) INTO n FROM orders WHERE customer_id = p_customer;\n")},
         {V("ORDER_COUNT"), V("FUNCTION"), V(5), V("  RETURN n;\n")},
         {V("ORDER_COUNT"), V("FUNCTION"), V(6), V("END;")}}}}};
  TRecordedRows Packages{
      {"OBJECT_NAME", "DDL"},
      {{V("ORDER_API"),
        V("\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"SHOP\".\"ORDER_API\" AS\n"
          "  PROCEDURE cancel(p_id IN NUMBER);\nEND order_api;\n"
          "\n  CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"SHOP\".\"ORDER_API\" AS\n"
          "  PROCEDURE cancel(p_id IN NUMBER) IS\n  BEGIN\n"
          "    UPDATE orders SET status = 'CANCELLED' WHERE order_id = p_id;\n  END cancel;\nEND order_api;\n")},
       {V("ORDER_CONST"),
        V("\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"SHOP\".\"ORDER_CONST\" AS\n"
          "  c_new CONSTANT VARCHAR2(10) := 'NEW';\nEND order_const;\n")}}};
  TRecordedRows Triggers{
      {"TRIGGER_NAME", "TABLE_NAME", "TRIGGER_TYPE", "TRIGGERING_EVENT", "BASE_OBJECT_TYPE", "COLUMN_NAME",
       "REFERENCING_NAMES", "WHEN_CLAUSE", "STATUS", "DESCRIPTION", "TRIGGER_BODY", "DDL"},
      {{V("ITEMS_AUDIT"), V("ORDER_ITEMS"), V("AFTER EACH ROW"), V("UPDATE"), V("TABLE"), Null(),
        V("REFERENCING NEW AS NEW OLD AS OLD"), Null(), V("DISABLED"),
        V("items_audit\nAFTER UPDATE OF qty ON order_items\nFOR EACH ROW\n"), V("BEGIN\n  NULL;\nEND;"),
        V("\n  CREATE OR REPLACE EDITIONABLE TRIGGER \"SHOP\".\"ITEMS_AUDIT\" \n"
          "AFTER UPDATE OF qty ON order_items\nFOR EACH ROW\nBEGIN\n  NULL;\nEND;\n"
          "ALTER TRIGGER \"SHOP\".\"ITEMS_AUDIT\" DISABLE")},
       {V("ORDERS_BI"), V("ORDERS"), V("BEFORE EACH ROW"), V("INSERT"), V("TABLE"), Null(),
        V("REFERENCING NEW AS NEW OLD AS OLD"), Null(), V("ENABLED"),
        V("orders_bi\nBEFORE INSERT ON orders\nFOR EACH ROW\n"), V("BEGIN\n  :NEW.status := NVL(:NEW.status, 'NEW');\nEND;"),
        V("\n  CREATE OR REPLACE EDITIONABLE TRIGGER \"SHOP\".\"ORDERS_BI\" \n"
          "BEFORE INSERT ON orders\nFOR EACH ROW\nBEGIN\n  :NEW.status := NVL(:NEW.status, 'NEW');\nEND;\n"
          "ALTER TRIGGER \"SHOP\".\"ORDERS_BI\" ENABLE")}}};
  // USER_INDEXES without the indexes of the keys and those named SYS...,
  // as the query's conditions leave them.
  TRecordedRows Indexes{{"INDEX_NAME", "INDEX_TYPE", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "UNIQUENESS",
                         "COMPRESSION", "TABLESPACE_NAME", "LOGGING"},
                        {{V("CUST_NAME_EMAIL_UX"), V("NORMAL"), V("SHOP"), V("CUSTOMERS"), V("TABLE"), V("UNIQUE"),
                          V("DISABLED"), V("USERS"), V("YES")},
                         {V("ORDERS_CUST_DATE_IX"), V("FUNCTION-BASED NORMAL"), V("SHOP"), V("ORDERS"), V("TABLE"),
                          V("NONUNIQUE"), V("DISABLED"), V("USERS"), V("YES")}}};
  // USER_IND_COLUMNS joined with USER_IND_EXPRESSIONS, by index name.
  std::map<std::string, TRecordedRows> IndexColumns{
      {"CUST_NAME_EMAIL_UX",
       {{"INDEX_NAME", "TABLE_NAME", "COLUMN_NAME", "COLUMN_POSITION", "DESCEND", "COLUMN_EXPRESSION"},
        {{V("CUST_NAME_EMAIL_UX"), V("CUSTOMERS"), V("NAME"), V(1), V("ASC"), Null()},
         {V("CUST_NAME_EMAIL_UX"), V("CUSTOMERS"), V("EMAIL"), V(2), V("ASC"), Null()}}}},
      {"ORDERS_CUST_DATE_IX",
       {{"INDEX_NAME", "TABLE_NAME", "COLUMN_NAME", "COLUMN_POSITION", "DESCEND", "COLUMN_EXPRESSION"},
        {{V("ORDERS_CUST_DATE_IX"), V("ORDERS"), V("CUSTOMER_ID"), V(1), V("ASC"), Null()},
         {V("ORDERS_CUST_DATE_IX"), V("ORDERS"), V("SYS_NC00005$"), V(2), V("DESC"), V("\"ORDER_DATE\"")}}}}};
  TRecordedRows PrimaryKeys{{"CONSTRAINT_NAME", "TABLE_NAME", "CONSTRAINT_TYPE"},
                            {{V("SYS_C0010421"), V("CUSTOMERS"), V("P")},
                             {V("ORDERS_PK"), V("ORDERS"), V("P")},
                             {V("ORDER_ITEMS_PK"), V("ORDER_ITEMS"), V("P")}}};
  TRecordedRows Uniques{{"CONSTRAINT_NAME", "TABLE_NAME", "CONSTRAINT_TYPE"},
                        {{V("CUST_EMAIL_UK"), V("CUSTOMERS"), V("U")}}};
  TRecordedRows ForeignKeys{
      {"CONSTRAINT_NAME", "TABLE_NAME", "CONSTRAINT_TYPE", "DELETE_RULE", "R_CONSTRAINT_NAME", "R_TABLE_NAME"},
      {{V("ORDERS_CUST_FK"), V("ORDERS"), V("R"), V("SET NULL"), V("SYS_C0010421"), V("CUSTOMERS")},
       {V("ITEMS_ORDER_FK"), V("ORDER_ITEMS"), V("R"), V("CASCADE"), V("ORDERS_PK"), V("ORDERS")}}};
  // USER_CONS_COLUMNS by constraint name; a foreign key's with the columns
  // of the key it refers to.
  std::map<std::string, TRecordedRows> KeyColumns{
      {"SYS_C0010421", {{"COLUMN_NAME", "POSITION"}, {{V("CUSTOMER_ID"), V(1)}}}},
      {"ORDERS_PK", {{"COLUMN_NAME", "POSITION"}, {{V("ORDER_ID"), V(1)}}}},
      {"ORDER_ITEMS_PK", {{"COLUMN_NAME", "POSITION"}, {{V("ORDER_ID"), V(1)}, {V("LINE_NO"), V(2)}}}},
      {"CUST_EMAIL_UK", {{"COLUMN_NAME", "POSITION"}, {{V("EMAIL"), V(1)}}}},
      {"ORDERS_CUST_FK", {{"COLUMN_NAME", "POSITION", "R_COLUMN_NAME"}, {{V("CUSTOMER_ID"), V(1), V("CUSTOMER_ID")}}}},
      {"ITEMS_ORDER_FK", {{"COLUMN_NAME", "POSITION", "R_COLUMN_NAME"}, {{V("ORDER_ID"), V(1), V("ORDER_ID")}}}}};
};

// The name a sub-query compares, from its literal after aBefore.
std::string LiteralAfter(const std::string& aSQL, const std::string& aBefore) {
  const std::size_t at = aSQL.find(aBefore + "'");
  if (at == std::string::npos) return {};
  std::string name;
  for (std::size_t i = at + aBefore.size() + 1; i < aSQL.size(); ++i) {
    if (aSQL[i] == '\'') {
      if (i + 1 < aSQL.size() && aSQL[i + 1] == '\'') {
        name += '\'';
        ++i;
        continue;
      }
      break;
    }
    name += aSQL[i];
  }
  return name;
}

TRecordedRows Lookup(const std::map<std::string, TRecordedRows>& aMap, const std::string& aKey) {
  const auto it = aMap.find(aKey);
  return it == aMap.end() ? TRecordedRows{} : it->second;
}

TRecordedRows Answer(const TShopDictionary& d, const std::string& sql) {
  auto has = [&sql](const char* aText) { return sql.find(aText) != std::string::npos; };
  if (has("from sys.user_types")) return d.Types;
  if (has("from sys.user_sequences")) return d.Sequences;
  if (has("from sys.user_tables")) return d.Tables;
  if (has("from sys.user_views")) return d.Views;
  if (has("from sys.user_objects o")) return d.Routines;
  if (has("from user_source")) return Lookup(d.Source, LiteralAfter(sql, "and Name = "));
  if (has("from sys.user_objects t")) return d.Packages;
  if (has("from sys.user_triggers")) return d.Triggers;
  if (has("from sys.user_indexes")) return d.Indexes;
  if (has("from sys.user_ind_columns")) return Lookup(d.IndexColumns, LiteralAfter(sql, "where c.index_name = "));
  if (has("from sys.user_cons_columns")) return Lookup(d.KeyColumns, LiteralAfter(sql, "where c.constraint_name = "));
  if (has("where c.constraint_type = 'P'")) return d.PrimaryKeys;
  if (has("where c.constraint_type = 'U'")) return d.Uniques;
  if (has("where c.constraint_type = 'R'")) return d.ForeignKeys;
  return {};
}

// What the changed copy changes in the schema's script, each text once.
std::vector<std::pair<std::string, std::string>> ReplacePairs() {
  return {
      // A new column, a new increment, a foreign key without its action.
      {"STATUS VARCHAR2(10) DEFAULT 'NEW')", "STATUS VARCHAR2(10) DEFAULT 'NEW',\r\nNOTE VARCHAR2(200))"},
      {"maxvalue 99999999\r\nincrement by 10", "maxvalue 99999999\r\nincrement by 5"},
      {"(CUSTOMER_ID) ON DELETE SET NULL;", "(CUSTOMER_ID);"},
      // The index column ascending, the disabled trigger enabled.
      {"ORDER_DATE DESC)", "ORDER_DATE)"},
      {"  FOR EACH ROW\r\n  DISABLE\r\n", "  FOR EACH ROW\r\n"},
      // The procedure's body one line longer.
      {"  RETURNING order_id INTO p_id;\r\n", "  RETURNING order_id INTO p_id;\r\n  COMMIT;\r\n"},
  };
}

class OracleRecordedExtract : public testing::Test {
 protected:
  void SetUp() override {
    testutil::RegisterRecordedKind();
    RecordedServer() = {};
    RecordedServer().Answer = [this](const TSentQuery& q) { return Answer(dictionary, q.SQL); };
    conn.SetDatabaseType(TDatabaseType::dbOracle);
    conn.SetConnectionType(TconnectionType::cnIBX);
    // The connect identifier as host and database: the alias names no
    // other schema than the user's own.
    conn.ConnectionOptions().HostName = "ORCL";
    conn.ConnectionOptions().DatabaseName = "ORCL";
    conn.ConnectionOptions().UserName = "SHOP";
    conn.ConnectionOptions().Password = "secret";
    structure.SetDatabaseType(TDatabaseType::dbOracle);
    live.SetQORConnection(&conn);
    live.SetDBStructure(&structure);
    live.SetOnErrorMessage([this](TObject*, const std::string& t) { errors.push_back(t); });
    live.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    live.SetOnProgressUpdate([this](TObject*, int v, int m) { progress.emplace_back(v, m); });
  }
  void TearDown() override {
    TerminateFlag = false;
    SetAppProcessMessagesHook({});
    RecordedServer() = {};
  }

  TObjs& Model() { return *AsObjs(structure.Objs()); }
  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }

  // The whole-database DDL of the model read.
  std::string WholeDDL() {
    std::vector<std::string> ddl;
    Model().ExtractMetadata(ddl);
    return JoinLines(ddl);
  }

  // The update script that makes the live schema match the script aMaster,
  // without its blank lines.
  std::string UpdateFrom(const std::string& aMaster) {
    const std::string file = (testutil::ProcessTempDir("oraextract") / "master.sql").generic_string();
    std::ofstream(file, std::ios::binary) << aMaster;
    TDBStructure master;
    master.SetDatabaseType(TDatabaseType::dbOracle);
    TOracleScriptExtract script;
    script.SetScriptFileName(file);
    script.SetOnErrorMessage([this](TObject*, const std::string& t) { errors.push_back(t); });
    TSorvane sorvane;
    TOracleSQLExec exec;
    sorvane.SetSQLExec(&exec);
    sorvane.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    sorvane.SetDBStructureMaster(&master);
    sorvane.SetDBStructureTarget(&structure);
    sorvane.SetExtractorMaster(&script);
    sorvane.SetExtractorTarget(&live);
    EXPECT_TRUE(sorvane.ExtractAndCompareDatabases()) << JoinLines(errors);
    std::vector<std::string> lines;
    exec.GetScript(lines, false);
    sorvane.SetSQLExec(nullptr);
    std::string s;
    for (const std::string& line : lines)
      if (!Trim(line).empty()) s += line + "\n";
    return s;
  }

  TShopDictionary dictionary;
  TQORConnection conn;
  TDBStructure structure;
  TOracleDBExtract live;
  std::vector<std::string> errors, log;
  std::vector<std::pair<int, int>> progress;
};

// Every query and sub-query the run sends, in order, as exact text.
TEST_F(OracleRecordedExtract, TheQueriesOfEveryReaderAreSentAsWritten) {
  ASSERT_TRUE(live.ExtractDatabase()) << JoinLines(errors);
  std::string sent;
  for (const TSentQuery& q : RecordedServer().Sent) {
    EXPECT_TRUE(q.Params.empty()) << q.SQL;
    sent += q.SQL + "\n;\n";
  }
  testutil::ExpectGolden(sent, "oracle/live_queries.expected");
}

TEST_F(OracleRecordedExtract, TheRunReadsEachKindIntoTheModel) {
  ASSERT_TRUE(live.ExtractDatabase()) << JoinLines(errors);
  EXPECT_TRUE(errors.empty()) << JoinLines(errors);
  // The keys the table's DDL repeats are the ones already read: no message.
  for (const auto& msg : live.MsgManager()->Messages()) ADD_FAILURE() << msg->Msg;
  TObjs& m = Model();

  // The sequences: NOMAXVALUE and NOCACHE as the server shows them.
  auto* orderSeq = ObjAs<TGnrData>(m.Gnr.FindObject("ORDER_SEQ"));
  ASSERT_NE(orderSeq, nullptr);
  EXPECT_TRUE(orderSeq->NoMaxValue);
  EXPECT_EQ(orderSeq->MaxValue(), "");
  EXPECT_EQ(orderSeq->Cache(), "20");
  EXPECT_FALSE(orderSeq->Cycle || orderSeq->Order);
  auto* invoiceSeq = ObjAs<TGnrData>(m.Gnr.FindObject("INVOICE_SEQ"));
  ASSERT_NE(invoiceSeq, nullptr);
  EXPECT_TRUE(invoiceSeq->NoCache());
  EXPECT_EQ(invoiceSeq->MaxValue(), "99999999");
  EXPECT_TRUE(invoiceSeq->Cycle && invoiceSeq->Order);

  // A procedure and a function on their own, each from its source lines.
  auto* addOrder = ObjAs<TPrcData>(m.Prc.FindObject("ADD_ORDER"));
  ASSERT_NE(addOrder, nullptr);
  EXPECT_FALSE(addOrder->Func);
  EXPECT_NE(addOrder->Body().find("RETURNING order_id INTO p_id;"), std::string::npos) << addOrder->Body();
  auto* count = ObjAs<TPrcData>(m.Prc.FindObject("ORDER_COUNT"));
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->Func);

  // A package's head and body; one without a body keeps its text.
  auto* api = ObjAs<TPkgData>(m.Pkg.FindObject("ORDER_API"));
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->HeaderBody, "AS\r\n  PROCEDURE cancel(p_id IN NUMBER);\r\nEND order_api;");
  EXPECT_NE(api->Body().find("WHERE order_id = p_id;"), std::string::npos) << api->Body();
  ASSERT_NE(m.Pkg.FindObject("ORDER_CONST"), nullptr);

  // The disabled trigger stays disabled; both have their tables.
  auto* audit = ObjAs<TTrgData>(m.Trg.FindObject("ITEMS_AUDIT"));
  ASSERT_NE(audit, nullptr);
  EXPECT_FALSE(audit->Active);
  EXPECT_EQ(audit->OwnName(), "ORDER_ITEMS");
  auto* bi = ObjAs<TTrgData>(m.Trg.FindObject("ORDERS_BI"));
  ASSERT_NE(bi, nullptr);
  EXPECT_TRUE(bi->Active);

  // The DESC column under its own name; the unique index.
  auto* ix = ObjAs<TIdxData>(m.Idx.FindObject("ORDERS_CUST_DATE_IX"));
  ASSERT_NE(ix, nullptr);
  ASSERT_EQ(ix->Flds.Count(), 2);
  EXPECT_EQ(ix->Flds.Names(0), "CUSTOMER_ID");
  EXPECT_EQ(ix->Flds.Names(1), "ORDER_DATE");
  EXPECT_EQ(ix->Flds[1]->IndexSortType, 2);
  EXPECT_EQ(ix->Flds[0]->IndexSortType, 0);
  EXPECT_FALSE(ix->Unique);
  auto* ux = ObjAs<TIdxData>(m.Idx.FindObject("CUST_NAME_EMAIL_UX"));
  ASSERT_NE(ux, nullptr);
  EXPECT_TRUE(ux->Unique);

  // Keys: the server-named one by its text, the foreign keys' actions.
  int keys = 0;
  for (const auto& e : m.Ctr) {
    auto* ctr = ObjAs<TCtrData>(e.Obj.get());
    if (!ctr) continue;
    if (ctr->ctType() == TConstraintType::ctNotNull) {
      // Named in the table's DDL, read with it.
      EXPECT_EQ(ctr->ObjName(), "CUST_NAME_NN");
      continue;
    }
    ++keys;
    if (ctr->TblName() == "CUSTOMERS" && ctr->ctType() == TConstraintType::ctPKey) {
      EXPECT_EQ(ctr->ObjName(), "");
      EXPECT_EQ(ctr->SysName(), "SYS_C0010421");
      EXPECT_EQ(ctr->FieldsSeq(), "CUSTOMER_ID");
    }
    if (ctr->ObjName() == "ORDERS_CUST_FK") {
      EXPECT_EQ(ctr->OnDelete, TUDAction::udaNull);
    }
    if (ctr->ObjName() == "ITEMS_ORDER_FK") {
      EXPECT_EQ(ctr->OnDelete, TUDAction::udaCascade);
    }
  }
  EXPECT_EQ(keys, 6);

  // The owner the DDL names is the connection's own: no object keeps it, as
  // no object of a script of one schema does.
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&m.Tbl, &m.Viw, &m.Prc, &m.Trg, &m.Ctr})
    for (const auto& e : *list) EXPECT_EQ(e.Obj->Schema(), "") << e.Obj->ObjName();
  EXPECT_EQ(m.Dmn.Count(), 2);
  EXPECT_EQ(m.Tbl.Count(), 3);
  EXPECT_EQ(m.Viw.Count(), 1);

  // Progress: the thirteen steps, then the end, from the run and its frame.
  ASSERT_GE(progress.size(), 15u);
  for (int step = 0; step <= 13; ++step) EXPECT_EQ(progress[step], std::make_pair(step, 16)) << step;
  EXPECT_EQ(progress[progress.size() - 1], std::make_pair(16, 16));
  EXPECT_EQ(progress[progress.size() - 2], std::make_pair(16, 16));
  EXPECT_TRUE(Logged("Parsing bodies...") && Logged("Linking dependencies..."));
}

// The model's script of the whole database, and that script read by the
// Oracle script extractor comparing equal to the live model.
TEST_F(OracleRecordedExtract, TheWholeDDLReadsBackAsTheSameSchema) {
  ASSERT_TRUE(live.ExtractDatabase()) << JoinLines(errors);
  const std::string ddl = WholeDDL();
  testutil::ExpectGolden(ddl, "oracle/live_shop_create.expected");
  // Nothing to do but the script's head.
  EXPECT_EQ(UpdateFrom(ddl), "-- CONNECT SHOP/*****@ORCL;\n");
  EXPECT_TRUE(errors.empty()) << JoinLines(errors);
}

// A changed copy of the schema's script as master: the update script that
// makes the live schema match it.
TEST_F(OracleRecordedExtract, AChangedCopyGivesTheUpdateScript) {
  ASSERT_TRUE(live.ExtractDatabase()) << JoinLines(errors);
  std::string ddl = WholeDDL();
  auto change = [&ddl](const std::string& aFrom, const std::string& aTo) {
    const std::size_t at = ddl.find(aFrom);
    ASSERT_NE(at, std::string::npos) << aFrom;
    ddl.replace(at, aFrom.size(), aTo);
  };
  for (const auto& [from, to] : ReplacePairs()) change(from, to);
  testutil::ExpectGolden(UpdateFrom(ddl), "oracle/live_shop_update.expected");
  EXPECT_TRUE(errors.empty()) << JoinLines(errors);
}

// Names go into the sub-queries as string literals.
TEST(OracleStringLiteral, DoublesTheSingleQuotes) {
  EXPECT_EQ(OracleStringLiteral("ORDERS"), "'ORDERS'");
  EXPECT_EQ(OracleStringLiteral("O'BRIEN's"), "'O''BRIEN''s'");
  EXPECT_EQ(OracleStringLiteral(""), "''");
}

// Which views the run asks for under each set of kinds to read: packages
// come with the procedures' kind only, and with no kind at all the run still
// connects, parses nothing and succeeds.
TEST_F(OracleRecordedExtract, TheKindsToReadChooseTheReaders) {
  using C = TCmpObjType;
  struct Case {
    std::vector<C> Kinds;
    std::vector<std::string> Views;
  };
  const Case cases[] = {
      {{}, {}},
      {{C::coPackage}, {}},
      {{C::coProcedure}, {"sys.user_objects o", "user_source", "sys.user_objects t"}},
      {{C::coTable, C::coTrigger}, {"sys.user_tables t", "sys.user_triggers t"}},
      {{C::coDomain, C::coGenerator, C::coUnique},
       {"sys.user_types", "sys.user_sequences s", "sys.user_constraints c", "sys.user_cons_columns c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Views.empty() ? std::string("(none)") : c.Views.front());
    RecordedServer().Sent.clear();
    log.clear();
    live.ExtractObjects = {};
    for (C kind : c.Kinds) live.ExtractObjects.Insert(kind);
    ASSERT_TRUE(live.ExtractDatabase()) << JoinLines(errors);
    std::vector<std::string> views;
    for (const TSentQuery& q : RecordedServer().Sent) {
      const std::size_t at = q.SQL.find("from ");
      ASSERT_NE(at, std::string::npos) << q.SQL;
      std::string view = q.SQL.substr(at + 5, q.SQL.find_first_of("\r\n", at) - at - 5);
      if (view.starts_with("user_source")) view = "user_source";
      if (views.empty() || views.back() != view) views.push_back(view);
    }
    EXPECT_EQ(views, c.Views);
    EXPECT_TRUE(Logged("Parsing bodies..."));
    EXPECT_EQ(RecordedServer().Connects, static_cast<int>(&c - cases) + 1);
  }
}

// The exclude mask keeps a user type out as it keeps a table out.
TEST_F(OracleRecordedExtract, TheExcludeMaskAppliesToUserTypes) {
  live.SetExcludeObjsNames({"PHONE%", "ORDER_ITEMS"});
  ASSERT_TRUE(live.ExtractDatabase()) << JoinLines(errors);
  EXPECT_NE(Model().Dmn.FindObject("ADDRESS_T"), nullptr);
  EXPECT_EQ(Model().Dmn.FindObject("PHONE_LIST_T"), nullptr);
  EXPECT_EQ(Model().Tbl.FindObject("ORDER_ITEMS"), nullptr);
  EXPECT_NE(Model().Tbl.FindObject("ORDERS"), nullptr);
}

// A stop while the tables are read ends the reader after the current row:
// no later reader runs, no text is parsed, and the run says it was stopped.
TEST_F(OracleRecordedExtract, AStopDuringTheTablesEndsAfterTheCurrentRow) {
  SetAppProcessMessagesHook([this] {
    if (structure.Objs() && structure.Objs()->Tbl.Count() == 1) TerminateFlag = true;
  });
  EXPECT_FALSE(live.ExtractDatabase());
  EXPECT_TRUE(live.Terminated());
  EXPECT_EQ(Model().Tbl.Count(), 1);
  EXPECT_NE(Model().Tbl.FindObject("CUSTOMERS"), nullptr);
  EXPECT_EQ(Model().Viw.Count(), 0);
  EXPECT_FALSE(Logged("Extracting views..."));
  EXPECT_FALSE(Logged("Parsing bodies..."));
  ASSERT_FALSE(RecordedServer().Sent.empty());
  EXPECT_NE(RecordedServer().Sent.back().SQL.find("from sys.user_tables"), std::string::npos);
  EXPECT_FALSE(conn.Connected());
}

}  // namespace
}  // namespace qor
