// The IBM DB2 live extractor on recorded syscat rows: its query texts, the
// column, index and key decoding, the run's preconditions, progress, stop
// and failure, and a whole shop database read, written out, read back by
// the script extractor and compared.
//
// The recorded rows have the columns and value forms of the catalog views
// as the Db2 SQL Reference gives them ("Catalog views" chapter, Db2 for
// Linux, UNIX and Windows 11.1, ibm.com/docs/SSEPGG_11.1.0):
//   SYSCAT.TABLES (TYPE 'T' table, 'V' view), SYSCAT.VIEWS (TEXT the full
//   CREATE VIEW, FUNC_PATH the path it was created under),
//   SYSCAT.COLUMNS (r0001038: TYPENAME in capitals, LENGTH the precision of
//   a DECIMAL, NULLS/IDENTITY 'Y'/'N', LOGGED/COMPACT 'Y'/'N'/blank for
//   non-LOB columns, GENERATED 'A'/'D'/blank, TEXT "AS (...)" of a
//   generated column, DEFAULT null when there is none),
//   SYSCAT.COLIDENTATTRIBUTES (r0009872: START, INCREMENT, MINVALUE,
//   MAXVALUE as DECIMAL(31,0), CYCLE 'Y'/'N', CACHE INTEGER),
//   SYSCAT.INDEXES (r0001047: COLNAMES "+COL-COL", COLCOUNT,
//   UNIQUE_COLCOUNT -1 for a non-unique index, REVERSE_SCANS 'Y'/'N',
//   NULLKEYS 'Y'/'N' from DB2 10.5 on; SYSCAT.COLUMNS tells whether the
//   view has that column),
//   SYSCAT.TABCONST (TYPE 'P', 'U', 'F', 'K'), SYSCAT.KEYCOLUSE (COLSEQ
//   from 1), SYSCAT.REFERENCES (DELETERULE 'A','C','N','R'; UPDATERULE
//   'A','R'), SYSCAT.TRIGGERS (TEXT the full CREATE TRIGGER, TRIGTIME
//   'B','A','I', TRIGEVENT 'I','U','D'), SYSCAT.PROCEDURES.
// Column names come back in capitals, as DB2 folds unquoted select names.
#include "MsgErrors.h"
#include "extract/qorDB2DatabaseExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "CatalogRoundTrip.h"
#include "ProcessTempDir.h"
#include "RecordedConnection.h"
#include "access/qorDB2SQLExec.h"
#include "access/qorSorvaneExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Gnr.h"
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

namespace {

using Row = std::vector<TDataValue>;

// The catalog of one DB2 database, per catalog query; the per-object
// queries are answered by the outer row's names.
struct DB2Catalog {
  // SYSCAT.INDEXES has NULLKEYS (DB2 10.5 and later); an older catalog
  // gives the same index rows without it.
  bool NullKeysColumn = true;
  // Each row holds its values in the column order that Answer names for that query. Answer pairs
  // names and values by position alone, so a value left out or added shifts all that follow it.
  std::vector<Row> Tables, Views, Procedures, Triggers, Indexes, PrimaryKeys, Uniques, References;
  // The columns of tables and views are keyed by schema and name joined with a dot, such as
  // "SHOP.ORDERS". The columns of keys and references are keyed by the constraint name alone, so
  // two tables of one catalog cannot have constraints of the same name here.
  std::map<std::string, std::vector<Row>> TableColumns, ViewColumns, KeyColumns, RefColumns;

  // Plays the server: the query is known by how its text starts, and the rows come from the field
  // of that kind. The starts are compared with the text as sent, CRLF included, so a changed line
  // break or word in the extractor's query leads to the empty answer at the end and the test
  // misses its objects.
  TRecordedRows Answer(const TSentQuery& q) const {
    const std::string& s = q.SQL;
    auto rows = [](std::vector<std::string> cols, const std::vector<Row>& r) { return TRecordedRows{std::move(cols), r}; };
    // An object without an entry in the map gives no rows instead of an exception, so a catalog
    // may leave out the columns of what a test does not look at.
    auto byParam = [&](const std::map<std::string, std::vector<Row>>& m, const std::string& key) {
      auto it = m.find(key);
      return it == m.end() ? std::vector<Row>{} : it->second;
    };
    // The line break belongs to the match: the view query starts with the same two columns but
    // goes on with ", v.text", and without the break it would be answered with the tables.
    if (s.starts_with("select o.tabschema, o.tabname\r\n")) return rows({"TABSCHEMA", "TABNAME"}, Tables);
    // The column queries of tables and views have the same first line and part on the second,
    // where this one goes on with c.logged and the other ends the line after c.default. The key is
    // made of the first two parameters, "SHOP" and "ORDERS" giving "SHOP.ORDERS".
    if (s.starts_with("select c.colno, c.colname, c.typename, c.nulls, c.length,\r\nc.scale, c.default, c.logged"))
      return rows({"COLNO", "COLNAME", "TYPENAME", "NULLS", "LENGTH", "SCALE", "DEFAULT", "LOGGED", "COMPACT",
                   "IDENTITY", "GENERATED", "TEXT", "SEQID", "START", "INCREMENT", "MINVALUE", "MAXVALUE", "CYCLE",
                   "CACHE"},
                  byParam(TableColumns, q.Params[0] + "." + q.Params[1]));
    if (s.starts_with("select o.tabschema, o.tabname, v.text")) return rows({"TABSCHEMA", "TABNAME", "TEXT", "FUNC_PATH"}, Views);
    if (s.starts_with("select c.colno, c.colname, c.typename, c.nulls, c.length,\r\nc.scale, c.default\r\n"))
      return rows({"COLNO", "COLNAME", "TYPENAME", "NULLS", "LENGTH", "SCALE", "DEFAULT"},
                  byParam(ViewColumns, q.Params[0] + "." + q.Params[1]));
    if (s.starts_with("Select o.procschema")) return rows({"PROCSCHEMA", "PROCNAME"}, Procedures);
    if (s.starts_with("select o.trigschema"))
      return rows({"TRIGSCHEMA", "TRIGNAME", "TABSCHEMA", "TABNAME", "TEXT", "TRIGTIME", "TRIGEVENT", "REMARKS"}, Triggers);
    // The question whether the catalog view has NULLKEYS: one row means yes, no row means no. The
    // extractor builds its index query by this answer.
    if (s.starts_with("select c.colname\r\nfrom syscat.columns c\r\nwhere c.tabschema = 'SYSCAT'"))
      return rows({"COLNAME"}, NullKeysColumn ? std::vector<Row>{{V("NULLKEYS")}} : std::vector<Row>{});
    if (s.starts_with("select i.indschema")) {
      std::vector<std::string> cols{"INDSCHEMA", "INDNAME", "TABSCHEMA", "TABNAME", "COLNAMES", "COLCOUNT",
                                    "UNIQUE_COLCOUNT", "REMARKS", "REVERSE_SCANS"};
      // A query that does not name the column must not get its value either: each row of ten
      // values is cut to the nine columns listed so far. The cut reads the size of cols, so it has
      // to be done before cols is moved into the answer.
      if (s.find("i.nullkeys") == std::string::npos) {
        std::vector<Row> older;
        for (const Row& r : Indexes) older.emplace_back(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(cols.size()));
        return rows(std::move(cols), older);
      }
      cols.push_back("NULLKEYS");
      return rows(std::move(cols), Indexes);
    }
    // Primary and unique keys are asked for with the same text up to the condition on the type, so
    // the start cannot tell them apart and the condition is searched for in the whole text.
    if (s.starts_with("select o.constname"))
      return rows({"CONSTNAME", "TABSCHEMA", "TABNAME", "REMARKS"},
                  s.find("o.type = 'P'") != std::string::npos ? PrimaryKeys : Uniques);
    if (s.starts_with("select c.colname, c.colseq")) return rows({"COLNAME", "COLSEQ"}, byParam(KeyColumns, q.Params[0]));
    if (s.starts_with("select r.constname"))
      return rows({"CONSTNAME", "TABSCHEMA", "TABNAME", "REFKEYNAME", "REFTABSCHEMA", "REFTABNAME", "DELETERULE",
                   "UPDATERULE"},
                  References);
    if (s.starts_with("select c1.colname col1")) return rows({"COL1", "COL2", "COLSEQ"}, byParam(RefColumns, q.Params[0]));
    // A query that none of the starts fits is answered with nothing rather than with a failure.
    return {};
  }
};

// A column row of SYSCAT.COLUMNS left-joined to SYSCAT.COLIDENTATTRIBUTES.
Row Col(int aNo, const char* aName, const char* aType, const char* aNulls, int aLength, int aScale,
        TDataValue aDefault = Null(), const char* aLogged = " ", const char* aCompact = " ") {
  // Nineteen values, as many as the table column query names. IDENTITY is 'N' and GENERATED blank,
  // and the eight nulls are the text and the seven sequence values that the left join leaves empty
  // for a column that is no identity.
  return {V(aNo), V(aName), V(aType), V(aNulls), V(aLength), V(aScale), std::move(aDefault), V(aLogged), V(aCompact),
          V("N"), V(" "), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()};
}
// An identity column has the seven sequence values filled in and no generation text. Start,
// increment and the limits are given as strings, the sequence number and the cache size as
// integers.
Row IdentityCol(int aNo, const char* aName, const char* aGenerated, const char* aStart, const char* aIncrement) {
  return {V(aNo), V(aName), V("INTEGER"), V("N"), V(4), V(0), Null(), V(" "), V(" "), V("Y"), V(aGenerated), Null(),
          V(1), V(aStart), V(aIncrement), V("1"), V("2147483647"), V("N"), V(20)};
}
// GENERATED is 'A' here as it is for the identity column of the shop. The two differ in IDENTITY,
// which is 'N', and in the text, which here holds the expression.
Row GeneratedCol(int aNo, const char* aName, const char* aText) {
  return {V(aNo), V(aName), V("INTEGER"), V("Y"), V(4), V(0), Null(), V(" "), V(" "), V("N"), V("A"), V(aText),
          Null(), Null(), Null(), Null(), Null(), Null(), Null()};
}

// A small shop: customers and their orders, a view, a trigger, an index,
// named and generated keys and a reference. No procedure: the catalog
// gives procedures by name only, which no script can write back.
DB2Catalog DB2Shop() {
  // The columns are chosen so that each decoding has a case: an identity, a decimal with a
  // default, a CLOB with both LOB flags, a computed column and plain ones. Several tests change a
  // copy of this shop and count on its parts, for instance on its single index and single
  // reference.
  DB2Catalog c;
  c.Tables = {{V("SHOP"), V("CUSTOMERS")}, {V("SHOP"), V("ORDERS")}};
  c.TableColumns["SHOP.CUSTOMERS"] = {IdentityCol(0, "ID", "A", "1", "1"),
                                      Col(1, "NAME", "VARCHAR", "N", 40, 0),
                                      Col(2, "RATING", "DECIMAL", "Y", 9, 2, V("0")),
                                      Col(3, "NOTE", "CLOB", "Y", 1048576, 0, Null(), "N", "Y")};
  c.TableColumns["SHOP.ORDERS"] = {Col(0, "ID", "INTEGER", "N", 4, 0), Col(1, "CUST_ID", "INTEGER", "Y", 4, 0),
                                   Col(2, "QTY", "SMALLINT", "N", 2, 0, V("1")),
                                   GeneratedCol(3, "QTY2", "AS (QTY * 2)"),
                                   Col(4, "CODE", "CHARACTER", "Y", 10, 0)};
  c.Views = {{V("SHOP"), V("BIG_ORDERS"),
              V("CREATE VIEW SHOP.BIG_ORDERS AS SELECT ID, QTY FROM SHOP.ORDERS WHERE QTY > 10"),
              V("\"SYSIBM\",\"SYSFUN\",\"SYSPROC\",\"SYSIBMADM\",\"SHOP\"")}};
  // View columns have seven values, as their query stops after the default.
  c.ViewColumns["SHOP.BIG_ORDERS"] = {{V(0), V("ID"), V("INTEGER"), V("N"), V(4), V(0), Null()},
                                      {V(1), V("QTY"), V("SMALLINT"), V("N"), V(2), V(0), Null()}};
  // The table's schema and name stand beside the full trigger text, so the trigger can be tied to
  // its table even when tables are not read.
  c.Triggers = {{V("SHOP"), V("ORDERS_BI"), V("SHOP"), V("ORDERS"),
                 V("CREATE TRIGGER SHOP.ORDERS_BI NO CASCADE BEFORE INSERT ON SHOP.ORDERS\n"
                   "REFERENCING NEW AS N FOR EACH ROW MODE DB2SQL\nSET N.CODE = UPPER(N.CODE)"),
                 V("B"), V("I"), Null()}};
  // NULLKEYS has to stay the last value: Answer cuts it off for an older catalog, and the test of
  // null keys overwrites it through back().
  c.Indexes = {{V("SHOP"), V("IX_ORDERS_CUST"), V("SHOP"), V("ORDERS"), V("+CUST_ID+QTY"), V(2), V(-1), Null(), V("Y"),
                V("Y")}};
  // The second name is "SQL" and fifteen digits, 18 characters, which the extractor takes for a
  // name made by the server. The first has a remark, which becomes the description of the key.
  c.PrimaryKeys = {{V("PK_CUSTOMERS"), V("SHOP"), V("CUSTOMERS"), V("The customers' key")},
                   {V("SQL141214101500123"), V("SHOP"), V("ORDERS"), Null()}};
  c.Uniques = {{V("UQ_CUSTOMERS_NAME"), V("SHOP"), V("CUSTOMERS"), Null()}};
  c.KeyColumns["PK_CUSTOMERS"] = {{V("ID"), V(1)}};
  c.KeyColumns["SQL141214101500123"] = {{V("ID"), V(1)}};
  c.KeyColumns["UQ_CUSTOMERS_NAME"] = {{V("NAME"), V(1)}};
  c.References = {{V("FK_ORDERS_CUST"), V("SHOP"), V("ORDERS"), V("PK_CUSTOMERS"), V("SHOP"), V("CUSTOMERS"), V("C"),
                   V("R")}};
  // The referencing column comes first, then the referenced one, then their place in the key.
  c.RefColumns["FK_ORDERS_CUST"] = {{V("CUST_ID"), V("ID"), V(1)}};
  return c;
}

using testutil::Errors;

// Sets up a live extractor on a connection whose queries are answered from a catalog in memory,
// and collects its errors, log lines and progress as text for the tests to compare.
class DB2Recorded : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::RegisterRecordedKind();
    // The server and TerminateFlag are shared by the whole program. Without the reset a test would
    // see the queries and connects counted by the one before it, or be stopped at once by a flag
    // left set.
    RecordedServer() = {};
    TerminateFlag = false;
    conn.SetDatabaseType(TDatabaseType::dbDB2);
    // A connection without a type is refused before the first query, as the test of the
    // preconditions shows, so one has to be set.
    conn.SetConnectionType(TconnectionType::cnIBX);
    conn.ConnectionOptions().DatabaseName = "SHOPDB";
    conn.ConnectionOptions().HostName = "db2host";
    conn.ConnectionOptions().UserName = "db2inst1";
    structure.SetDatabaseType(TDatabaseType::dbDB2);
    ex.SetQORConnection(&conn);
    ex.SetDBStructure(&structure);
    ex.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    ex.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    ex.SetOnProgressUpdate([this](TObject*, int v, int m) { progress.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    Serve(DB2Shop());
  }
  // The test of a stop sets the flag and does not take it back itself.
  void TearDown() override { TerminateFlag = false; }
  // The answer reads the catalog member at each query, so a later call changes what the next run
  // sees. The record of sent queries is kept: a test that runs twice and looks at them has to
  // clear it.
  void Serve(DB2Catalog aCatalog) {
    catalog = std::move(aCatalog);
    RecordedServer().Answer = [this](const TSentQuery& q) { return catalog.Answer(q); };
  }
  TCustomObjs& Model() { return *structure.Objs(); }
  // The queries are sent with CRLF line ends. Plain makes them comparable with the expected texts,
  // which are written with a bare line feed.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const TSentQuery& q : RecordedServer().Sent) out.push_back(Plain(q.SQL));
    return out;
  }

  // The extractor is given the addresses of the connection and the structure. They are declared
  // before it and so are destroyed after it.
  DB2Catalog catalog;
  TQORConnection conn;
  TDBStructure structure;
  TDB2DBExtract ex;
  std::vector<std::string> shown, log, progress;
};

// The expected condition is written out here instead of taken from the extractor, so a schema
// added to or dropped from its list is noticed. The leading space and the double space after "and"
// are part of the compared text.
std::string Filter(const std::string& c) {
  return " (" + c + " not like 'SYSCAT%' and  " + c +
         " not in ('QSYS2', 'SYSFUN', 'SYSIBM', 'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))";
}

}  // namespace

// ---- query texts -------------------------------------------------------------------------------

TEST_F(DB2Recorded, QueryTextsAreSentLineByLineInReaderOrder) {
  ex.SetShowFullLog(false);
  // An empty catalog has no outer rows, so no query for the columns of an object is sent and just
  // the nine queries for the kinds remain. NullKeysColumn is still true, which is why the index
  // query expected below names i.nullkeys.
  Serve({});
  ASSERT_TRUE(ex.ExtractDatabase());
  // The order counts as much as the texts. The question about NULLKEYS has to come before the
  // index query that depends on it. That query joins the constraints and keeps the indexes without
  // a match, so an index with the name of a constraint on its own table is left to the key
  // queries.
  const std::vector<std::string> expected{
      "select o.tabschema, o.tabname\n from syscat.tables o\n where " + Filter("o.tabschema") + "\nand o.type = 'T' ",
      "select o.tabschema, o.tabname, v.text, v.func_path\n from syscat.tables o\n"
      " join syscat.views v on v.viewschema = o.tabschema and v.viewname = o.tabname\n where " +
          Filter("o.tabschema") + "\nand o.type = 'V'  ",
      "Select o.procschema, o.procname\nfrom syscat.procedures o\nwhere  " + Filter("o.procschema"),
      "select o.trigschema, o.trigname, o.tabschema, o.tabname, o.text,\no.trigtime, o.trigevent, o.remarks\n"
      "from syscat.triggers o\nwhere " +
          Filter("o.trigschema"),
      "select c.colname\nfrom syscat.columns c\n"
      "where c.tabschema = 'SYSCAT' and c.tabname = 'INDEXES' and c.colname = 'NULLKEYS'",
      "select i.indschema, i.indname, i.tabschema, i.tabname, i.colnames,\n"
      "i.colcount, i.unique_colcount, i.remarks, i.reverse_scans, i.nullkeys\nfrom syscat.indexes i\n"
      "left join syscat.tabconst c on c.constname = i.indname and\n"
      "                               c.tabschema = i.tabschema and\n"
      "                               c.tabname = i.tabname\nwhere " +
          Filter("i.indschema") + "\n and c.constname is null",
      "select o.constname, o.tabschema, o.tabname,\no.remarks\nfrom syscat.tabconst o\nwhere o.type = 'P' \nand " +
          Filter("o.tabschema"),
      "select o.constname, o.tabschema, o.tabname,\no.remarks\nfrom syscat.tabconst o\nwhere o.type = 'U' \nand " +
          Filter("o.tabschema"),
      "select r.constname, r.tabschema, r.tabname,\nr.refkeyname, r.reftabschema, r.reftabname,\n"
      "r.deleterule, r.updaterule\nfrom syscat.references r\nwhere " +
          Filter("r.tabschema"),
  };
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(TDB2DBExtract::SchemaFilter("o.tabschema"), Filter("o.tabschema"));
}

TEST_F(DB2Recorded, PerObjectQueriesCarryTheOuterRowsNames) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const std::vector<TSentQuery>& sent = RecordedServer().Sent;
  // Finds the first query with that start. The rows are read in the catalog's order, so the
  // parameters checked below are those of the first table, key or reference of the shop.
  auto find = [&](const std::string& aStart) {
    return std::find_if(sent.begin(), sent.end(), [&](const TSentQuery& q) { return q.SQL.starts_with(aStart); });
  };
  auto columns = find("select c.colno, c.colname, c.typename, c.nulls, c.length,\r\nc.scale, c.default, c.logged");
  ASSERT_NE(columns, sent.end());
  EXPECT_EQ(Plain(columns->SQL),
            "select c.colno, c.colname, c.typename, c.nulls, c.length,\n"
            "c.scale, c.default, c.logged, c.compact, c.identity, c.generated, c.text,\n"
            "a.seqid, a.start, a.increment, a.minvalue, a.maxvalue, a.cycle, a.cache\n"
            "from syscat.columns c\n"
            "left join syscat.colidentattributes a on a.tabschema = c.tabschema and\n"
            "                                         a.tabname = c.tabname and\n"
            "                                         a.colname = c.colname\n"
            "where c.tabschema = :SCH and c.tabname = :TBL\n"
            "order by c.colno");
  EXPECT_EQ(columns->Params, (std::vector<std::string>{"SHOP", "CUSTOMERS"}));
  auto viewColumns = find("select c.colno, c.colname, c.typename, c.nulls, c.length,\r\nc.scale, c.default\r\n");
  ASSERT_NE(viewColumns, sent.end());
  EXPECT_EQ(Plain(viewColumns->SQL),
            "select c.colno, c.colname, c.typename, c.nulls, c.length,\nc.scale, c.default\nfrom syscat.columns c\n"
            "where c.tabschema = :SCH and c.tabname = :TBL\norder by c.colno");
  auto keyColumns = find("select c.colname, c.colseq");
  ASSERT_NE(keyColumns, sent.end());
  EXPECT_EQ(Plain(keyColumns->SQL), "select c.colname, c.colseq\nfrom syscat.keycoluse c\n"
                                    "where c.constname = :CON and c.tabschema = :SCH and c.tabname = :TBL\n"
                                    "order by c.colseq");
  // The parameters are recorded in the order in which the text names them: the constraint first,
  // then schema and table.
  EXPECT_EQ(keyColumns->Params, (std::vector<std::string>{"PK_CUSTOMERS", "SHOP", "CUSTOMERS"}));
  auto refColumns = find("select c1.colname col1");
  ASSERT_NE(refColumns, sent.end());
  // The columns of both sides are paired by their place in the key, c2.colseq = c1.colseq. Without
  // that condition a key of two columns would give four pairs instead of two.
  EXPECT_EQ(Plain(refColumns->SQL),
            "select c1.colname col1, c2.colname col2, c1.colseq\n"
            "from syscat.references r\n"
            "join syscat.tabconst p on p.constname = r.refkeyname and\n"
            "                          p.tabschema = r.reftabschema and\n"
            "                          p.tabname = r.reftabname\n"
            "join syscat.keycoluse c1 on c1.constname = r.constname and\n"
            "                            c1.tabschema = r.tabschema and\n"
            "                            c1.tabname = r.tabname\n"
            "join syscat.keycoluse c2 on c2.constname = r.refkeyname and\n"
            "                            c2.tabschema = r.reftabschema and\n"
            "                            c2.tabname = r.reftabname and\n"
            "                            c2.colseq = c1.colseq\n"
            "where r.constname = :CON and r.tabname = :TBL and r.tabschema = :SCH\n"
            "order by c1.colseq");
  // This query names the table before the schema, the other way round from the key query above, so
  // "ORDERS" comes before "SHOP".
  EXPECT_EQ(refColumns->Params, (std::vector<std::string>{"FK_ORDERS_CUST", "ORDERS", "SHOP"}));
}

// ---- what the rows become ------------------------------------------------------------------------

TEST_F(DB2Recorded, TypeNamesLengthsAndUnknownTypes) {
  using T = TDBFieldType;
  // Name, Length and Scale are what the catalog gives, the rest what the field must hold after
  // ResolveType. A zero means that the type does not use that property.
  struct Case {
    std::string Name;
    int Length, Scale;
    T Type;
    int CharLength, Precision, WantScale;
  };
  // The length goes to a different place by type. VARCHAR 40 gives a character length of 40,
  // DECIMAL 9 and 2 a precision of 9 and a scale of 2, and INTEGER 4 gives neither. NVARCHAR 20
  // becomes 10 characters, half the given length, and the scale 6 of the TIMESTAMP is not taken
  // over.
  const Case cases[] = {
      {"INTEGER", 4, 0, T::iftInteger, 0, 0, 0},        {"BIGINT", 8, 0, T::iftBigInt, 0, 0, 0},
      {"CHARACTER", 10, 0, T::iftChar, 10, 0, 0},       {"VARCHAR", 40, 0, T::iftVarchar, 40, 0, 0},
      {"DECIMAL", 9, 2, T::iftDecimal, 0, 9, 2},        {"CLOB", 1048576, 0, T::iftClob, 1048576, 0, 0},
      {"TIMESTAMP", 10, 6, T::iftTimeStamp, 0, 0, 0},   {"NVARCHAR", 20, 0, T::iftNVarChar, 10, 0, 0},
      {"GRAPHIC", 10, 0, T::iftUnknown, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The fixture's handler adds to this list for the whole test, so an earlier report would
    // otherwise be counted against the next type.
    shown.clear();
    TFldData f(structure.Objs(), nullptr);
    ex.ResolveType(f, c.Name, c.Length, c.Length, c.Scale, false);
    EXPECT_EQ(f.FieldType, c.Type) << c.Name;
    EXPECT_EQ(f.CharLength, c.CharLength) << c.Name;
    EXPECT_EQ(f.Precision, c.Precision) << c.Name;
    EXPECT_EQ(f.Scale, c.WantScale) << c.Name;
    EXPECT_FALSE(f.Nullable) << c.Name;
    // An unknown type does not throw: the field stays iftUnknown and one message names the type in
    // small letters, "Unknown datatype: graphic". The known types must report nothing.
    EXPECT_EQ(shown, c.Type == T::iftUnknown ? std::vector<std::string>{"Unknown datatype: " + LowerCase(c.Name)}
                                             : std::vector<std::string>{})
        << c.Name;
  }
}

// The function is called on the class, without a connection or a catalog, so no fixture is needed.
// An empty text gives an empty list rather than one empty name.
TEST(DB2IndexColumns, PlusSignsSeparateTheColumns) {
  struct Case {
    std::string Text;
    std::vector<std::string> Columns;
  };
  const Case cases[] = {
      {"+ID+NAME", {"ID", "NAME"}},
      {"+ID-NAME", {"ID-NAME"}},  // a descending column runs into the one before it
      {"-ID+NAME", {}},
      {"+ID", {"ID"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TDB2DBExtract::IndexColumns(c.Text), c.Columns) << c.Text;
}

TEST_F(DB2Recorded, ColumnsKeysAndReferencesOfTheShop) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  TObjs& m = *Model().AsObjs();
  // The count is asserted, not just expected, because the lines below take the tables by their
  // place in the list.
  ASSERT_EQ(m.Tbl.Count(), 2);
  // Looks the table up under the name the list itself gives, so the key of the list and the search
  // by name are checked together.
  const TTblData* customers = m.Tbl.FindObject(m.Tbl.Names(0));
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->ObjName(), "CUSTOMERS");
  EXPECT_EQ(customers->Schema(), "SHOP");
  const TFldData* id = customers->Flds.Objects(0);
  // Generated is 'A' both for this column and for the computed QTY2 further down. Identity is what
  // tells the two apart, so both are checked on each column.
  EXPECT_TRUE(id->Identity);
  EXPECT_EQ(id->Generated, 'A');
  // The sequence values are held apart from the field, and the lines below go through the pointer,
  // so its presence has to be asserted first.
  ASSERT_TRUE(id->Rare().SeqData);
  EXPECT_EQ(id->Rare().SeqData->StartWith, "1");
  EXPECT_EQ(id->Rare().SeqData->IncrementBy, "1");
  EXPECT_EQ(id->Rare().SeqData->Cache(), "20");
  const TFldData* note = customers->Flds.Objects(3);
  // Logged has three states: 'N' becomes 0, as here, and a blank becomes -1, as for NAME below.
  // COMPACT 'Y' becomes 1 in the same way.
  EXPECT_EQ(note->Logged, 0);
  EXPECT_EQ(note->Compact, 1);
  EXPECT_EQ(customers->Flds.Objects(1)->Logged, -1);  // blank: not a LOB column
  EXPECT_EQ(customers->Flds.Objects(2)->DefValue(), "0");

  const TTblData* orders = m.Tbl.Objects(1);
  const TFldData* qty2 = orders->Flds.Objects(3);
  EXPECT_EQ(qty2->Generated, 'A');
  EXPECT_FALSE(qty2->Identity);
  // The catalog text is "AS (QTY * 2)". The word and the outer brackets are taken off, since the
  // script writer puts its own around the expression.
  EXPECT_EQ(std::string(qty2->Rare().GeneratedAs), "QTY * 2");

  const TViwData* view = m.Viw.Objects(0);
  // The path is kept as the catalog gives it, quotes and commas included.
  EXPECT_EQ(view->SchemaPath(), "\"SYSIBM\",\"SYSFUN\",\"SYSPROC\",\"SYSIBMADM\",\"SHOP\"");
  ASSERT_EQ(view->Flds.Count(), 2);
  EXPECT_EQ(view->Flds.Names(1), "QTY");

  const TIdxData* index = m.Idx.Objects(0);
  EXPECT_FALSE(index->Unique);  // 2 columns, -1 of them unique
  EXPECT_TRUE(index->AllowReverseScans);
  ASSERT_EQ(index->Flds.Count(), 2);

  // A key named by the server has an empty ObjName and its name in SysName. Taking whichever is
  // filled gives each key an entry of its own in the map.
  std::map<std::string, const TCtrData*> keys;
  for (const auto& e : m.Ctr) if (const TCtrData* ctr = e.Obj) keys[ctr->ObjName().empty() ? ctr->SysName() : ctr->ObjName()] = ctr;
  // Two primary keys, one unique key and one reference. The primary key index is not in the
  // catalog's index rows, so the single index above is no part of this count.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys["PK_CUSTOMERS"]->ObjName(), "PK_CUSTOMERS");
  EXPECT_EQ(keys["PK_CUSTOMERS"]->Description(), "The customers' key");
  // The server's own name of 18 characters: the key is unnamed.
  EXPECT_EQ(keys["SQL141214101500123"]->ObjName(), "");
  EXPECT_EQ(keys["SQL141214101500123"]->ctType(), TConstraintType::ctPKey);
  EXPECT_EQ(keys["UQ_CUSTOMERS_NAME"]->ctType(), TConstraintType::ctUnique);
  const TCtrData* fk = keys["FK_ORDERS_CUST"];
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaRestrict);
  EXPECT_EQ(fk->RefTblName(), "CUSTOMERS");
  EXPECT_EQ(fk->Flds.Names(0), "CUST_ID");
  EXPECT_EQ(fk->RefFlds.Names(0), "ID");

  // The run copies where it read from into the model, so the model can tell its database without
  // the connection.
  EXPECT_EQ(Model().ConnectionOptions().DatabaseName, "SHOPDB");
  EXPECT_EQ(Model().ConnectionOptions().HostName, "db2host");
  EXPECT_EQ(Model().ConnectionOptions().UserName, "db2inst1");
}

// NULLKEYS 'N' is an index that excludes null keys, written so; 'Y' is the
// default. A catalog before DB2 10.5 has no such column: the index query
// does not name it, and its indexes keep their null keys.
TEST_F(DB2Recorded, NullKeysOfTheCatalogAndOfAnOlderOne) {
  struct Case {
    bool Column;
    const char* NullKeys;
    bool Exclude;
  };
  // In the last case the row does say 'N', but the older catalog cuts that value off before the
  // extractor sees it, so the index must come out with its null keys kept.
  const Case cases[] = {{true, "N", true}, {true, "Y", false}, {false, "N", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Column ? "10.5: " : "older: ") + c.NullKeys);
    DB2Catalog shop = DB2Shop();
    shop.NullKeysColumn = c.Column;
    shop.Indexes[0].back() = V(c.NullKeys);
    Serve(shop);
    // The extractor and the server are the same for all three cases. Without clearing, the search
    // below would find the index query of the first run each time.
    RecordedServer().Sent.clear();
    ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
    const auto indexes = std::find_if(RecordedServer().Sent.begin(), RecordedServer().Sent.end(),
                                      [](const TSentQuery& q) { return q.SQL.starts_with("select i.indschema"); });
    ASSERT_NE(indexes, RecordedServer().Sent.end());
    EXPECT_EQ(indexes->SQL.find("i.nullkeys") != std::string::npos, c.Column);
    // One index after the second and third runs too: a new run replaces what the model held
    // instead of adding to it.
    ASSERT_EQ(Model().Idx.Count(), 1);
    const TIdxData* index = Model().Idx.Objects(0);
    EXPECT_EQ(index->ExcludeNullKeys, c.Exclude);
    EXPECT_FALSE(index->HasRare());
    // The comparison works both ways: the definition has to end with the clause in the first case
    // and must not end with it in the other two.
    EXPECT_EQ(index->Def().ends_with("ALLOW REVERSE SCANS\r\n  EXCLUDE NULL KEYS"), c.Exclude) << index->Def();
  }
}

TEST_F(DB2Recorded, ReferentialRulesAndGeneratedNames) {
  struct Case {
    const char* Delete;
    const char* Update;
    TUDAction OnDelete, OnUpdate;
    const char* Name;
    bool Named;
  };
  // 'C', 'N', 'R' and 'A' become cascade, set null, restrict and no action, and an update rule of
  // 'X', which is none of them, falls back to no action. The names try the rule for server names
  // from both sides: "SQL" with fifteen digits counts as one, while one digit fewer or a bare
  // "SQLX" is kept as a real name.
  const Case cases[] = {
      {"C", "R", TUDAction::udaCascade, TUDAction::udaRestrict, "FK_A", true},
      {"N", "A", TUDAction::udaNull, TUDAction::udaNoAction, "SQL141214101500777", false},
      {"R", "X", TUDAction::udaRestrict, TUDAction::udaNoAction, "SQL14121410150077", true},  // 17 characters
      {"A", "A", TUDAction::udaNoAction, TUDAction::udaNoAction, "SQLX", true},
  };
  for (const Case& c : cases) {
    DB2Catalog shop = DB2Shop();
    shop.References = {{V(c.Name), V("SHOP"), V("ORDERS"), V("PK_CUSTOMERS"), V("SHOP"), V("CUSTOMERS"), V(c.Delete),
                        V(c.Update)}};
    // The column pairs are looked up by the constraint's name, so the new name needs its own entry
    // or the reference would come without columns.
    shop.RefColumns[c.Name] = {{V("CUST_ID"), V("ID"), V(1)}};
    Serve(shop);
    ASSERT_TRUE(ex.ExtractDatabase()) << c.Name;
    // The shop has a single reference, so the loop can keep the last foreign key it meets.
    const TCtrData* fk = nullptr;
    for (const auto& e : Model().Ctr)
      if (e.Obj->ctType() == TConstraintType::ctFKey) fk = e.Obj;
    ASSERT_NE(fk, nullptr) << c.Name;
    EXPECT_EQ(fk->OnDelete, c.OnDelete) << c.Name;
    EXPECT_EQ(fk->OnUpdate, c.OnUpdate) << c.Name;
    // The name goes to one of the two places and the other stays empty, so a script can leave out
    // a name that the server would make anew.
    EXPECT_EQ(fk->ObjName(), c.Named ? c.Name : "") << c.Name;
    EXPECT_EQ(fk->SysName(), c.Named ? "" : c.Name) << c.Name;
  }
}

// ---- the run -------------------------------------------------------------------------------------

TEST_F(DB2Recorded, PreconditionsEndTheRunAtNoughtOfSixteen) {
  // This connection is never given a type, which is what the second case needs. The third uses the
  // fixture's complete connection, so that just the structure is missing.
  TQORConnection abstract;
  struct Case {
    TQORCustomConnection* Connection;
    bool Structure;
    std::string Message;
  };
  const Case cases[] = {
      {nullptr, true, "TDB2DBExtract.ExtractDatabase(): Connection property not assigned."},
      {&abstract, true, "TDB2DBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
      {&conn, false, "TDB2DBExtract.ExtractDatabase(): DBStructure not assigned."},
  };
  for (const Case& c : cases) {
    // The fixture's extractor already has its connection and structure, so each case starts with a
    // new one that has neither.
    TDB2DBExtract fresh;
    std::vector<std::string> errors, steps;
    fresh.SetOnErrorMessage([&](TObject*, const std::string& t) { errors.push_back(t); });
    fresh.SetOnProgressUpdate([&](TObject*, int v, int m) { steps.push_back(std::to_string(v) + "/" + std::to_string(m)); });
    fresh.SetQORConnection(c.Connection);
    if (c.Structure) fresh.SetDBStructure(&structure);
    EXPECT_FALSE(fresh.ExtractDatabase()) << c.Message;
    EXPECT_EQ(errors, std::vector<std::string>{c.Message});
    // A refused run reports its start and nothing more, without the closing 16/16. It fails before
    // anything is connected or sent.
    EXPECT_EQ(steps, std::vector<std::string>{"0/16"});
    EXPECT_TRUE(RecordedServer().Sent.empty());
    EXPECT_EQ(RecordedServer().Connects, 0);
  }
}

TEST_F(DB2Recorded, ProgressPassesEveryStepAndAnEmptyKindSetReadsNothing) {
  // Sixteen reports: 0, then 1 to 13, then the full 16 twice. Steps 14 and 15 are not reported one
  // by one, so a progress bar jumps from 13 to the end.
  std::vector<std::string> expected{"0/16"};
  for (int step = 1; step <= 13; ++step) expected.push_back(std::to_string(step) + "/16");
  expected.push_back("16/16");
  expected.push_back("16/16");
  // A connection open before the run is closed, reopened and closed after.
  conn.SetConnected(true);
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(RecordedServer().Connects, 2);
  EXPECT_FALSE(RecordedServer().Connected);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Linking dependencies..."), 1);

  progress.clear();
  RecordedServer().Sent.clear();
  // With no kinds chosen the steps are still passed and reported, so the progress is the same as
  // for a full run. Not even the question about NULLKEYS is sent, and the tables of the first run
  // are gone from the model.
  ex.ExtractObjects = TCmpObjSetType{};
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(progress, expected);
  EXPECT_TRUE(RecordedServer().Sent.empty());
  EXPECT_EQ(Model().Tbl.Count(), 0);
}

TEST_F(DB2Recorded, WithoutTablesTheOtherKindsAreStillRead) {
  ex.ExtractObjects = TCmpObjSetType::All().Erase(TCmpObjType::coTable);
  ASSERT_TRUE(ex.ExtractDatabase());
  EXPECT_EQ(Model().Tbl.Count(), 0);
  EXPECT_EQ(Model().Viw.Count(), 1);
  ASSERT_EQ(Model().Trg.Count(), 1);
  // The trigger still knows its table by name, though no such table is in the model.
  EXPECT_EQ(Model().Trg.Objects(0)->OwnName(), "ORDERS");
}

TEST_F(DB2Recorded, AStopWhileViewsAreReadKeepsWhatWasRead) {
  DB2Catalog shop = DB2Shop();
  // A second view is needed so that something is left to read when the stop comes after the first.
  shop.Views.push_back({V("SHOP"), V("SMALL_ORDERS"),
                        V("CREATE VIEW SHOP.SMALL_ORDERS AS SELECT ID FROM SHOP.ORDERS WHERE QTY < 2"), V("\"SHOP\"")});
  Serve(shop);
  ex.SetShowFullLog(true);
  // This takes the place of the fixture's handler, so it has to collect the lines itself. The flag
  // is set from inside the run, while the first view is being logged, which puts the stop at the
  // same place each time.
  ex.SetOnLogNextLine([this](TObject*, const std::string& t) {
    log.push_back(t);
    if (t == "---BIG_ORDERS") TerminateFlag = true;
  });
  EXPECT_FALSE(ex.ExtractDatabase());
  EXPECT_TRUE(ex.Terminated());
  // The run breaks off at step 4 but still closes with 16/16. That sets a stop apart from a failed
  // query, whose last report is the step it failed at.
  EXPECT_EQ(progress, (std::vector<std::string>{"0/16", "1/16", "2/16", "3/16", "4/16", "16/16"}));
  EXPECT_EQ(Model().Tbl.Count(), 2);
  // The view being read when the flag was set is kept whole, and the next one is not begun. The
  // bodies are not parsed afterwards, so what is kept has been read but not linked.
  ASSERT_EQ(Model().Viw.Count(), 1);
  EXPECT_EQ(Model().Viw.Objects(0)->ObjName(), "BIG_ORDERS");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);
  EXPECT_EQ(Errors(ex.MsgManager()), std::vector<std::string>{std::string(TCustomDBExtract::TerminatedText)});
  EXPECT_FALSE(RecordedServer().Connected);
}

TEST_F(DB2Recorded, AQueryFailingAtTheIndexesEndsTheRun) {
  // Replaces the answer set by Serve and passes on everything but the index query to the catalog,
  // so the kinds read before the indexes arrive as usual.
  RecordedServer().Answer = [this](const TSentQuery& q) {
    if (q.SQL.starts_with("select i.indschema")) throw EDatabaseError("SQL0551N  \"DB2INST2\" does not have the required authorization");
    return catalog.Answer(q);
  };
  EXPECT_FALSE(ex.ExtractDatabase());
  // The exception does not leave ExtractDatabase: its text is reported once, unchanged, and the
  // run returns false.
  EXPECT_EQ(shown, std::vector<std::string>{"SQL0551N  \"DB2INST2\" does not have the required authorization"});
  EXPECT_EQ(Model().Tbl.Count(), 2);
  EXPECT_EQ(Model().Viw.Count(), 1);
  EXPECT_EQ(Model().Trg.Count(), 1);
  // The indexes are read before the keys and references, so both lists stay empty, while the
  // tables, views and triggers read earlier remain in the model.
  EXPECT_EQ(Model().Idx.Count(), 0);
  EXPECT_EQ(Model().Ctr.Count(), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parsing bodies..."), 0);
  EXPECT_FALSE(RecordedServer().Connected);
  EXPECT_EQ(progress.back(), "6/16");
}

// ---- the whole database --------------------------------------------------------------------------

TEST_F(DB2Recorded, TheShopWrittenOutReadsBackEqualAndAChangedCopyGivesItsUpdate) {
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  std::vector<std::string> script;
  Model().AsObjs()->ExtractMetadata(script);
  const std::string ddl = Plain(JoinLines(script, "\n"));
  // The tables come first and the reference after the keys, so the key it refers to exists when it
  // is made. The server's name appears in a comment alone and the key itself is written without
  // one. CHARACTER comes out as CHAR, and the limits of the identity column, though the catalog
  // gives them, are not written.
  const std::string expected =
      "\n\n\n\n"
      "CREATE TABLE SHOP.CUSTOMERS(ID INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY(START WITH 1, INCREMENT BY 1, CACHE 20),\n"
      "NAME VARCHAR(40) NOT NULL,\n"
      "RATING DECIMAL(9,2) WITH DEFAULT 0,\n"
      "NOTE CLOB(1048576) NOT LOGGED COMPACT);\n"
      "\n"
      "CREATE TABLE SHOP.ORDERS(ID INTEGER NOT NULL,\n"
      "CUST_ID INTEGER,\n"
      "QTY SMALLINT NOT NULL WITH DEFAULT 1,\n"
      "QTY2 INTEGER GENERATED ALWAYS AS(QTY * 2),\n"
      "CODE CHAR(10));\n"
      "\n"
      "CREATE INDEX SHOP.IX_ORDERS_CUST ON SHOP.ORDERS(CUST_ID, QTY)\n"
      "  ALLOW REVERSE SCANS;\n"
      "/* SQL141214101500123 */\n"
      "ALTER TABLE SHOP.ORDERS ADD PRIMARY KEY (ID);\n"
      "\n"
      "/* PK_CUSTOMERS */\n"
      "ALTER TABLE SHOP.CUSTOMERS ADD CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID);\n"
      "\n"
      "/* UQ_CUSTOMERS_NAME */\n"
      "ALTER TABLE SHOP.CUSTOMERS ADD CONSTRAINT UQ_CUSTOMERS_NAME UNIQUE (NAME);\n"
      "\n"
      "/* FK_ORDERS_CUST */\n"
      "ALTER TABLE SHOP.ORDERS ADD CONSTRAINT FK_ORDERS_CUST FOREIGN KEY (CUST_ID) REFERENCES SHOP.CUSTOMERS (ID) "
      "ON UPDATE RESTRICT ON DELETE CASCADE;\n"
      "\n\n\n"
      "CREATE VIEW SHOP.BIG_ORDERS(\n"
      "ID,\n"
      "QTY)\n"
      " AS \n"
      "SELECT ID, QTY FROM SHOP.ORDERS WHERE QTY > 10;\n"
      "\n"
      "CREATE TRIGGER SHOP.ORDERS_BI\n"
      "  NO CASCADE BEFORE INSERT ON SHOP.ORDERS\n"
      "  REFERENCING\n"
      "  NEW AS N\n"
      "  FOR EACH ROW MODE DB2SQL\n"
      "SET N.CODE = UPPER(N.CODE);\n"
      "\n\n\n";
  EXPECT_EQ(ddl, expected);

  testutil::TempDir tmp{"sorvane-db2live"};
  // The script is the master and the live database the target, so the returned text is what would
  // bring the database to the script. Each call reads the database again through ex.
  const auto compare = [&](const std::string& aMaster) {
    return testutil::CompareScriptWithLive<TDB2ScriptExtract, TDB2SQLExec>(TDatabaseType::dbDB2, aMaster, ex,
                                                                           tmp.Str());
  };
  // An empty update means that nothing was lost or altered on the way through the script and back.
  // The empty list of errors covers this second reading as well as the first.
  EXPECT_EQ(compare(ddl), "");
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);

  std::string changed = ddl;
  const std::string from = "NAME VARCHAR(40)";
  // The text to replace has to be there: replace would throw on a position of npos, and a changed
  // way of writing the column would then show as an exception instead of a failed check.
  ASSERT_NE(changed.find(from), std::string::npos);
  changed.replace(changed.find(from), from.size(), "NAME VARCHAR(60)");
  // The master now asks for 60 where the database has 40, so that one column is widened and no
  // other object is touched. The table's reorganisation follows as a statement of its own, after
  // the change it belongs to.
  EXPECT_EQ(compare(changed),
            "ALTER TABLE SHOP.CUSTOMERS ALTER COLUMN NAME SET DATA TYPE VARCHAR(60);\n"
            "\n"
            "CALL SYSPROC.ADMIN_CMD('REORG TABLE SHOP.CUSTOMERS');\n");
}
