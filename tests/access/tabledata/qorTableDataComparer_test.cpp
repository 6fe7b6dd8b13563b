// The table-data comparer without a server: the literals of values in each
// target dialect, the settings checks, and the catalog queries of the
// database types that cannot run here, answered by recorded catalog rows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "access/tabledata/qorTableDataComparer.h"
#include "extract/RecordedConnection.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;

namespace {

// Checks how the comparer turns field values and names into SQL text, refuses incomplete settings
// and finds a table's columns. Literals and catalog lookups are driven by tables of cases: one
// test body runs per case, and the small functions stored in a literal case prepare its value and
// options. Settings errors are collected through the OnErrorMessage event. Catalog lookups run
// against a recorded server that picks its answer by how many queries it has received, so each
// case must reset that shared server before its first query.
TDateTime At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int us = 0) {
  using namespace std::chrono;
  // The parts are plain durations added to midnight of the day, so nothing limits them to their
  // usual range: 25 hours would land on the next day. The last part counts microseconds, so 100 is
  // 0.0001 seconds and 345000 is 0.345.
  return TDateTime(sys_days(year{y} / month{mo} / day{d}) + hours(h) + minutes(mi) + seconds(s) + microseconds(us));
}

struct LiteralCase {
  // Becomes the last part of the gtest test name, so it has to be unique within the table and made
  // of letters, digits and underscores.
  const char* name;
  TDatabaseType target;
  TFieldType type;
  // Stores the value in the form the case is about, which need not match the field type. A decimal
  // is set as text, for example, so its digits never pass through a double.
  std::function<void(TDataValue&)> set;
  // Compared character by character, so the leading blank matters: 1234.5 gives " 1.2345E3", while
  // -0.25 has its minus sign in that place. Whole numbers such as 3 have no blank.
  const char* expected;
  // Left empty when the case runs with the default script options; the test body checks for that,
  // because calling an empty std::function throws.
  std::function<void(TScriptOptions&)> options = nullptr;
};

class Literals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literals, ValueIsWrittenInTheTargetsDialect) {
  const LiteralCase& c = GetParam();
  TTableDataComparer cmp;
  TQORConnection target;
  target.SetDatabaseType(c.target);
  // Only the target connection is assigned, yet the literal below is asked of the master's
  // options. Master values end up in a script for the target, so the target's database type
  // decides how they are written.
  cmp.SetQORConnectionTarget(&target);
  if (c.options) c.options(cmp.ScriptOptions);
  // The field name matters only when script generation is off: the result is then the parameter
  // :VAL instead of a literal.
  TField field("VAL", c.type, 0);
  c.set(field.MutableValue());
  EXPECT_EQ(cmp.TableOptionsMaster().FieldValueSQL(field), c.expected);
}

// These helpers return a setter that runs long after the helper has returned, so the argument is
// captured by value; a reference would dangle.
const auto Str = [](std::string s) { return [s](TDataValue& v) { v.SetAsString(s); }; };
const auto Num = [](double d) { return [d](TDataValue& v) { v.SetAsFloat(d); }; };
const auto Moment = [](TDateTime t) { return [t](TDataValue& v) { v.SetAsDateTime(t); }; };

using enum TDatabaseType;
using enum TFieldType;

// In the date patterns the slash stands for the date separator, which comes out as a dot:
// yyyy/mm/dd gives 2020.12.31. The letters mm mean the month, but minutes after hh, so dd/mm/yy
// hh:mm gives 31.12.20 07:08. The MySQL bytes case passes an explicit length of 2, because a plain
// C string starting with a zero byte would be read as empty.
INSTANTIATE_TEST_SUITE_P(
    TableData, Literals,
    ::testing::Values(
        // floats: whole numbers as integers, the compact scientific form,
        // and every digit of a value that needs more than 15
        LiteralCase{"FloatWhole", dbInterBase, ftFloat, Num(3.0), "3"},
        LiteralCase{"FloatWholeNegative", dbInterBase, ftFloat, Num(-7.0), "-7"},
        LiteralCase{"FloatScientific", dbInterBase, ftFloat, Num(1234.5), " 1.2345E3"},
        LiteralCase{"FloatHalf", dbPostgreSQL, ftFloat, Num(0.5), " 5.E-1"},
        LiteralCase{"FloatNoExponent", dbPostgreSQL, ftFloat, Num(2.5), " 2.5"},
        LiteralCase{"FloatLargeWhole", dbMySQL, ftFloat, Num(1e10), " 1.E10"},
        LiteralCase{"FloatNegative", dbMySQL, ftFloat, Num(-0.25), "-2.5E-1"},
        LiteralCase{"FloatSixteenDigits", dbMySQL, ftFloat, Num(0.1 + 0.2), "0.30000000000000004"},
        LiteralCase{"FloatLocalSQL", dbParadox, ftFloat, Num(2.125), "2.125",
                    [](TScriptOptions& o) { o.LocalSQL = true; }},
        LiteralCase{"FloatPattern", dbInterBase, ftFloat, Num(2.5), "2.50",
                    [](TScriptOptions& o) { o.FloatFormat = "0.00"; }},
        // dates: the day-first form of InterBase/Firebird, ISO elsewhere
        // (MySQL included), fractions of a second where there are any
        LiteralCase{"DateFirebird", dbInterBase, ftDate, Moment(At(2020, 12, 31)), "'31.12.2020'"},
        LiteralCase{"DateMSSQL", dbMSSQL, ftDate, Moment(At(2020, 12, 31)), "'2020-12-31'"},
        LiteralCase{"DateMySQL", dbMySQL, ftDate, Moment(At(2020, 12, 31)), "'2020-12-31'"},
        LiteralCase{"DateTimeMySQL", dbMySQL, ftDateTime, Moment(At(2020, 1, 2, 3, 4, 5)), "'2020-01-02 03:04:05'"},
        LiteralCase{"DateTimeFractionPG", dbPostgreSQL, ftDateTime, Moment(At(2020, 12, 31, 10, 11, 12, 345000)),
                    "'2020-12-31 10:11:12.345'"},
        LiteralCase{"DateTimeFractionFirebird", dbInterBase, ftDateTime,
                    Moment(At(2020, 12, 31, 23, 59, 58, 100)), "'31.12.2020 23:59:58.0001'"},
        LiteralCase{"TimeFraction", dbPostgreSQL, ftTime, Moment(At(1970, 1, 1, 10, 11, 12, 500000)), "'10:11:12.5'"},
        LiteralCase{"DatePattern", dbInterBase, ftDate, Moment(At(2020, 12, 31)), "'2020.12.31'",
                    [](TScriptOptions& o) { o.DateFormat = "yyyy/mm/dd"; }},
        LiteralCase{"DateTimePattern", dbMSSQL, ftDateTime, Moment(At(2020, 12, 31, 7, 8, 9)), "'31.12.20 07:08'",
                    [](TScriptOptions& o) { o.DateTimeFormat = "dd/mm/yy hh:mm"; }},
        LiteralCase{"ZeroDateText", dbMySQL, ftDate, Str("0000-00-00"), "'0000-00-00'"},
        // currency and decimals keep their digits
        LiteralCase{"CurrencyValue", dbMSSQL, ftCurrency, Num(12.5), "12.5"},
        LiteralCase{"CurrencyText", dbPostgreSQL, ftCurrency, Str("-$1,234.50"), "-1234.50"},
        LiteralCase{"DecimalText", dbInterBase, ftBCD, Str("12345678901234.5678"), "12345678901234.5678"},
        LiteralCase{"DecimalNaN", dbPostgreSQL, ftBCD, Str("NaN"), "'NaN'"},
        // bytes in each dialect's binary literal
        LiteralCase{"BytesPG", dbPostgreSQL, ftVarBytes, [](TDataValue& v) { v.SetAsBytes("\xDE\xAD"); },
                    "'\\xDEAD'::bytea"},
        LiteralCase{"BytesMySQL", dbMySQL, ftBytes, [](TDataValue& v) { v.SetAsBytes(std::string("\x00\x01", 2)); },
                    "X'0001'"},
        LiteralCase{"BytesMSSQL", dbMSSQL, ftVarBytes, [](TDataValue& v) { v.SetAsBytes("\xFF"); }, "0xFF"},
        LiteralCase{"BytesOracle", dbOracle, ftVarBytes, [](TDataValue& v) { v.SetAsBytes("\x0A"); },
                    "HEXTORAW('0A')"},
        LiteralCase{"BytesFirebird", dbInterBase, ftBytes, [](TDataValue& v) { v.SetAsBytes(""); }, "X''"},
        // strings with each dialect's escapes
        LiteralCase{"StringMySQL", dbMySQL, ftString, Str("It's a\\b\r\n\"q\""), "'It\\'s a\\\\b\\r\\n\\\"q\\\"'"},
        LiteralCase{"StringPG", dbPostgreSQL, ftString, Str("It's a\\b"), "'It''s a\\b'"},
        LiteralCase{"StringFirebird", dbInterBase, ftFixedChar, Str("O'Neil  "), "'O''Neil  '"},
        LiteralCase{"GuidMSSQL", dbMSSQL, ftGuid, Str(" {A} "), "' {A} '"},
        // the rest
        LiteralCase{"Null", dbMySQL, ftInteger, [](TDataValue& v) { v.Clear(); }, "Null"},
        LiteralCase{"Integer", dbMySQL, ftLargeint, [](TDataValue& v) { v.SetAsInteger(-9000000000LL); },
                    "-9000000000"},
        LiteralCase{"BooleanMySQL", dbMySQL, ftBoolean, [](TDataValue& v) { v.SetAsBoolean(true); }, "1"},
        LiteralCase{"BooleanMSSQL", dbMSSQL, ftBoolean, [](TDataValue& v) { v.SetAsBoolean(false); }, "0"},
        LiteralCase{"BooleanPG", dbPostgreSQL, ftBoolean, [](TDataValue& v) { v.SetAsBoolean(true); }, "TRUE"},
        LiteralCase{"NoScript", dbMySQL, ftInteger, [](TDataValue& v) { v.SetAsInteger(1); }, ":VAL",
                    [](TScriptOptions& o) { o.GenerateScript = false; }}),
    [](const ::testing::TestParamInfo<LiteralCase>& i) { return std::string(i.param.name); });

TEST(TableDataLiterals, TrimmedCharactersWhenAsked) {
  TTableDataComparer cmp;
  cmp.TrimCharFields = true;
  TField field("NAME", ftString, 0);
  // Blanks on both sides and a tab, so that trimming at one end only, or of blanks only, would
  // fail.
  field.MutableValue().SetAsString("  Ann \t");
  EXPECT_EQ(cmp.TableOptionsMaster().FieldValueSQL(field), "'Ann'");
  // the master's literal passes the host's event, the target's never does
  cmp.OnGetDataValue = [](TObject*, const TField&, std::string& v) { v = "UPPER(" + v + ")"; };
  // The handler receives the finished literal with its quotes, so it can wrap it in an expression;
  // it got 'Ann', not the bare Ann.
  EXPECT_EQ(cmp.TableOptionsMaster().FieldValueSQL(field), "UPPER('Ann')");
  // The handler is still assigned here and the field is the same. Trimming applies to both sides,
  // the event to the master alone.
  EXPECT_EQ(cmp.TableOptionsTarget().FieldValueSQL(field), "'Ann'");
}

TEST(TableDataLiterals, AValueWithoutALiteralStopsInsteadOfWritingAWrongOne) {
  TTableDataComparer cmp;
  // The value does hold text, so it is the unknown field type that leads to the exception, not a
  // missing value.
  TField field("GRID", ftUnknown, 0);
  field.MutableValue().SetAsString("(ARRAY)");
  EXPECT_THROW(cmp.TableOptionsMaster().FieldValueSQL(field), EDatabaseError);
}

// ---- names and the SELECT ----------------------------------------------------------------

TEST(TableDataNames, FieldListsQuoteByTheSidesDialect) {
  TTableDataComparer cmp;
  TQORConnection pg, paradox;
  pg.SetDatabaseType(dbPostgreSQL);
  paradox.SetDatabaseType(dbParadox);
  cmp.SetQORConnectionMaster(&pg);
  cmp.SetQORConnectionTarget(&paradox);
  // The target needs its table name here because Paradox puts it before a quoted column, as in
  // ORDERS."DATE".
  cmp.SetTableNameTarget("ORDERS");
  // Plain id stays bare, the mixed-case reserved word gets quotes, and a name already in quotes is
  // not quoted twice. An empty name keeps its place in the list, which is why the text ends in a
  // comma and a blank.
  EXPECT_EQ(cmp.TableOptionsMaster().FieldList({"id", "Order", "\"Given\"", ""}), "id, \"Order\", \"Given\", ");
  EXPECT_EQ(cmp.TableOptionsTarget().FieldList({"ID", "DATE"}), "ID, ORDERS.\"DATE\"");
}

// ---- the settings checks -----------------------------------------------------------------

TEST(TableDataSettings, EachMissingSettingIsReportedFirstOfAll) {
  struct Case {
    // Receives a fresh comparer and a connection that is not attached yet, so the first case can
    // leave the master missing by doing nothing.
    std::function<void(TTableDataComparer&, TQORConnection&)> set;
    std::string error;
  };
  const std::vector<Case> cases{
      {[](TTableDataComparer&, TQORConnection&) {}, "Error: TTableDataComparer: Master connection not assigned..."},
      {[](TTableDataComparer& c, TQORConnection& m) {
         c.SetQORConnectionMaster(&m);
         // The table name is what makes the missing target connection an error here. The two cases
         // after this one set neither a target name nor a target connection, and they get the
         // field count message instead.
         c.SetTableNameTarget("T");
       },
       "Error: TTableDataComparer: Target connection not assigned..."},
      {[](TTableDataComparer& c, TQORConnection& m) {
         c.SetQORConnectionMaster(&m);
         // One name against the target's empty list, a count of 1 to 0. The key field case below
         // turns the sides round, so both directions of a mismatch are covered.
         c.TableOptionsMaster().DataFields = {"A"};
       },
       "Error: The number of data fields in Master and Target do not match.\r\nPlease correct: "
       "TableOptionsMaster.DataFields, TableOptionsTarget.DataFields properties."},
      {[](TTableDataComparer& c, TQORConnection& m) {
         c.SetQORConnectionMaster(&m);
         c.TableOptionsTarget().KeyFields = {"A"};
       },
       "Error: The number of key fields in Master and Target do not match.\r\nPlease correct: "
       "TableOptionsMaster.KeyFields, TableOptionsTarget.KeyFields properties."}};
  for (const Case& c : cases) {
    // A new comparer for each case, so the error counter checked below starts afresh and no
    // setting carries over.
    TTableDataComparer cmp;
    TQORConnection master;
    std::vector<std::string> errors;
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
    c.set(cmp, master);
    EXPECT_FALSE(cmp.CompareData());
    // Stops the test here when the count is wrong, since reading errors[0] from an empty vector
    // would be undefined.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.error);
    EXPECT_EQ(cmp.Errors, 1);
  }
}

TEST(TableDataSettings, ScriptNameGivesTheSideFilesName) {
  TTableDataComparer cmp;
  // a name of its own, apart from the structure update's Result.SQL
  EXPECT_EQ(cmp.ScriptFileName(), "TableData.SQL");
  EXPECT_EQ(cmp.BlobFileName, "TableData.LOB");
  cmp.SetScriptFileName("/tmp/out/data.sql");
  // The extension is replaced, not appended, and the directory is kept.
  EXPECT_EQ(cmp.BlobFileName, "/tmp/out/data.LOB");
  // The only dot is in the directory name. Cutting at the last dot of the whole path would give
  // /tmp/out.LOB, so the extension has to be looked for in the file name alone.
  cmp.SetScriptFileName("/tmp/out.d/data");
  EXPECT_EQ(cmp.BlobFileName, "/tmp/out.d/data.LOB");
}

// ---- discovery on recorded catalogs ------------------------------------------------------

// One database type's catalog: what it answers to the exists query and to
// the column query, and the texts the comparer must send.
struct CatalogCase {
  const char* name;
  TDatabaseType type;
  // Written in lower or mixed case in the table, while the expected queries, the log line and the
  // error message all carry the name in upper case.
  const char* given;
  // the catalog rows, as the server's documented system tables give them
  TRecordedRows exists;
  // Answers every query after the first. Pervasive needs a single call, so its column rows stand
  // in the exists member and this one is empty.
  TRecordedRows columns;
  // The complete texts in the order they are sent, with plain line feeds that the test turns into
  // CR LF before comparing.
  std::vector<std::string> sent;
  // An empty list marks the case of a missing table and switches the test to the error checks.
  std::vector<std::string> found;
};

void PrintTo(const CatalogCase& c, std::ostream* os) { *os << c.name; }
// Without a PrintTo gtest would show a failing parameter as a dump of its bytes, as these structs
// have no stream operator.
void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.name; }

class RecordedCatalog : public ::testing::TestWithParam<CatalogCase> {};

TEST_P(RecordedCatalog, ColumnsComeFromTheDialectsCatalogQueries) {
  const CatalogCase& c = GetParam();
  testutil::RegisterRecordedKind();
  // The recorded server outlives a single test. Queries left from an earlier case would make the
  // count below start above 1, and the exists rows would never be served.
  RecordedServer() = {};
  RecordedServer().Answer = [&](const TSentQuery&) {
    // Relies on the query being answered already standing in Sent: the size is 1 during the first
    // query, which gets the exists rows, and larger for later ones.
    return RecordedServer().Sent.size() == 1 ? c.exists : c.columns;
  };
  TQORConnection conn;
  conn.SetDatabaseType(c.type);
  conn.SetConnectionType(TconnectionType::cnIBX);
  // Comes back in the message for a missing table, which names the database.
  conn.ConnectionOptions().DatabaseName = "shop";
  conn.SetConnected(true);
  TTableDataComparer cmp;
  std::vector<std::string> errors, log;
  cmp.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  cmp.OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
  cmp.SetQORConnectionMaster(&conn);
  cmp.SetTableNameMaster(c.given);
  // The test owns the query and lends it to GetTableFields as a raw pointer. Being declared after
  // the connection, it is destroyed before it.
  std::unique_ptr<TQORQuery> q = conn.CreateQuery();
  const bool ok = cmp.TableOptionsMaster().GetTableFields(q.get());
  // the lines of each text reach the server separated by CR LF
  std::vector<std::string> sent, expected;
  for (const TSentQuery& s : RecordedServer().Sent) sent.push_back(s.SQL);
  for (const std::string& s : c.sent) expected.push_back(ReplaceAll(s, "\n", "\r\n"));
  // Comparing the whole lists also catches a query too many, which is how the missing table case
  // proves that no column query follows.
  EXPECT_EQ(sent, expected);
  // Names arrive without padding: the SQL Anywhere rows hold "ID  " and the expected name is "ID".
  // An apostrophe inside a name, as in O'NOTE, stays as it is.
  EXPECT_EQ(cmp.TableOptionsMaster().Discovered(), c.found);
  if (c.found.empty()) {
    EXPECT_FALSE(ok);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error: Table: " + std::string(UpperCase(c.given)) + " not exists.\r\nDatabase: shop");
  } else {
    EXPECT_TRUE(ok) << JoinLines(errors);
    ASSERT_FALSE(log.empty());
    // The last log line sums up the result, for the first case "ORDERS: ID TOTAL", with the names
    // in the order of the catalog rows.
    EXPECT_EQ(log.back(), UpperCase(c.given) + ": " + [&] {
      std::string s;
      for (const std::string& f : c.found) s += (s.empty() ? "" : " ") + f;
      return s;
    }());
  }
  conn.SetConnected(false);
}

// Takes both lists by value and moves them on, so the braced lists in the case table are not
// copied a second time. The values of a row follow the order of the column names.
TRecordedRows Rows(std::vector<std::string> aColumns, std::vector<std::vector<TDataValue>> aRows) {
  return {std::move(aColumns), std::move(aRows)};
}

// The table id in an exists row has to turn up again in the column query: 581577110, 16003078 and
// 704 are each repeated in the second text. This shows that the id was read from the first answer.
// Oracle has no such id and filters both queries by the table name.
INSTANTIATE_TEST_SUITE_P(
    TableData, RecordedCatalog,
    ::testing::Values(
        // Microsoft's sysobjects and syscolumns compatibility views
        CatalogCase{"MSSQL", dbMSSQL, "orders", Rows({"ID", "NAME", "QI", "AN"}, {{V(581577110), V("ORDERS"), V(1), V(1)}}),
                    Rows({"COLUMN_NAME"}, {{V("ID")}, {V("TOTAL")}}),
                    {"Select o.id, o.name,\nobjectproperty(o.id, 'ExecIsQuotedIdentOn') QI,\n"
                     "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN\nfrom sysobjects o\nwhere o.xtype = 'U '\n"
                     "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1\nand o.name = 'ORDERS'",
                     "select c.name COLUMN_NAME\nfrom syscolumns c\nwhere c.id = 581577110\norder by c.colorder"},
                    {"ID", "TOTAL"}},
        // Sybase ASE's sysobjects and syscolumns
        CatalogCase{"ASE", dbSybaseASE, "orders", Rows({"ID", "NAME"}, {{V(16003078), V("ORDERS")}}),
                    Rows({"COLUMN_NAME"}, {{V("ID")}}),
                    {"Select o.id, o.name\nfrom sysobjects o\nwhere o.type = 'U '\nand o.name = 'ORDERS'",
                     "select c.name COLUMN_NAME\nfrom syscolumns c\nwhere c.id = 16003078\norder by c.colid"},
                    {"ID"}},
        // SQL Anywhere's SYS.SYSTABLE and SYS.SYSCOLUMN
        CatalogCase{"ASA", dbSybaseASA, "Orders", Rows({"TABLE_NAME", "TABLE_ID"}, {{V("ORDERS"), V(704)}}),
                    Rows({"COLUMN_ID", "COLUMN_NAME"}, {{V(1), V("ID  ")}, {V(2), V("NOTE")}}),
                    {"Select table_name, table_id\nfrom SYS.SYSTABLE\nwhere table_name = 'ORDERS'",
                     "Select c.column_id, c.column_name\nfrom SYS.SYSCOLUMN c\nwhere c.table_id = 704\n"
                     "order by c.column_id, c.column_name"},
                    {"ID", "NOTE"}},
        // Oracle's USER_TABLES and USER_TAB_COLUMNS
        CatalogCase{"Oracle", dbOracle, "orders", Rows({"NAME", "TABLESPACE_NAME"}, {{V("ORDERS"), V("USERS")}}),
                    Rows({"COLUMN_NAME"}, {{V("ID")}, {V("O'NOTE")}}),
                    {"Select t.table_name as name, t.tablespace_name\nfrom user_tables t\nwhere t.table_name = 'ORDERS'",
                     "select c.column_name, c.data_type, c.data_length,\nc.data_precision, c.data_scale, c.column_id,\n"
                     "c.character_set_name, c.char_col_decl_length,\nc.char_length, c.Nullable\n"
                     "from user_tab_columns c\nwhere c.table_name = 'ORDERS'\norder by c.column_id"},
                    {"ID", "O'NOTE"}},
        // a missing table: the exists query finds no row and no column query follows
        CatalogCase{"OracleMissing", dbOracle, "gone", Rows({"NAME"}, {}), Rows({"COLUMN_NAME"}, {}),
                    {"Select t.table_name as name, t.tablespace_name\nfrom user_tables t\nwhere t.table_name = 'GONE'"},
                    {}},
        // Pervasive's psp_columns catalog procedure
        CatalogCase{"Pervasive", dbPervasiveSQL, "orders", Rows({"COLUMN_NAME"}, {{V("ID")}, {V("QTY")}}), Rows({}, {}),
                    {"call psp_columns (null, 'ORDERS', null)"}, {"ID", "QTY"}}),
    [](const ::testing::TestParamInfo<CatalogCase>& i) { return std::string(i.param.name); });

}  // namespace
