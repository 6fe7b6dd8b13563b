// The PostgreSQL live extractor against a real PostgreSQL 15 server started
// for the test program: schemas, conversions, domains, base and composite types,
// operators and operator classes read as a superuser and as an ordinary role.
#include <gtest/gtest.h>

#include "app/postgres_harness.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorDBStructure.h"
#include "model/base/qorMsgMngr.h"
#include "parsers/pg/qorPGSQLParser.h"
#include "extract/qorPGDatabaseExtract.h"

using namespace qor;

namespace {

// The order of the statements matters. The role comes before the schema it owns, and the empty
// type myint comes before its input and output functions, which in turn come before its full
// definition. The dropped column gone leaves a hole in the attribute numbers of sales.t, so a
// column reader that did not filter dropped attributes would return one row too many. The default
// of small borrows the sequence that id owns, to tell a serial column from one that merely calls
// nextval.
const char* const kSchema = R"(
CREATE ROLE reader LOGIN;
CREATE SCHEMA sales AUTHORIZATION reader;
COMMENT ON SCHEMA sales IS 'Sales
data';
CREATE DOMAIN sales.pos AS integer DEFAULT 5 NOT NULL CHECK (VALUE > 0) CONSTRAINT pos_small CHECK (VALUE < 100);
COMMENT ON DOMAIN sales.pos IS 'positive';
CREATE DOMAIN sales.code AS character varying(12) DEFAULT 'x'::character varying CONSTRAINT code_len CHECK (length(VALUE) > 1);
CREATE DOMAIN sales.amount AS numeric(10,2);
CREATE TYPE sales.pair AS (a integer, b numeric(10,2), c character varying(20), d text[]);
CREATE TYPE sales.myint;
CREATE FUNCTION sales.myint_in(cstring) RETURNS sales.myint AS 'int4in' LANGUAGE internal IMMUTABLE STRICT;
CREATE FUNCTION sales.myint_out(sales.myint) RETURNS cstring AS 'int4out' LANGUAGE internal IMMUTABLE STRICT;
CREATE TYPE sales.myint (INPUT = sales.myint_in, OUTPUT = sales.myint_out, INTERNALLENGTH = 4,
                         PASSEDBYVALUE, ALIGNMENT = int4, STORAGE = plain, DELIMITER = ';');
CREATE CONVERSION sales.my_latin FOR 'LATIN1' TO 'UTF8' FROM iso8859_1_to_utf8;
CREATE OPERATOR sales.=== (LEFTARG = integer, RIGHTARG = integer, FUNCTION = int4eq, COMMUTATOR = OPERATOR(sales.===),
                           RESTRICT = eqsel, JOIN = eqjoinsel);
CREATE OPERATOR sales.!! (RIGHTARG = integer, FUNCTION = int4abs);
CREATE FUNCTION sales.rev_cmp(a integer, b integer) RETURNS integer LANGUAGE sql IMMUTABLE AS 'select btint4cmp(b, a)';
CREATE OPERATOR CLASS sales.int4_rev_ops FOR TYPE integer USING btree AS
  OPERATOR 1 >, OPERATOR 2 >=, OPERATOR 3 =, OPERATOR 4 <=, OPERATOR 5 <,
  FUNCTION 1 sales.rev_cmp(integer, integer);
COMMENT ON OPERATOR CLASS sales.int4_rev_ops USING btree IS 'reverse order';
CREATE TABLE sales.t (id serial, big bigserial, small smallint DEFAULT nextval('sales.t_id_seq'),
                      d date DEFAULT CURRENT_DATE, ts timestamptz DEFAULT now(), gone integer,
                      name character varying(30) NOT NULL DEFAULT ''::character varying, amount numeric(12,3),
                      tags text[]);
ALTER TABLE sales.t DROP COLUMN gone;
COMMENT ON COLUMN sales.t.name IS 'the
name';
CREATE TYPE sales.mood AS ENUM ('sad', 'ok', 'it''s "fine"');
ALTER TYPE sales.mood ADD VALUE 'meh' BEFORE 'ok';
ALTER TYPE sales.mood ADD VALUE 'happy';
)";

// The enum's statements as a script holds them.
const char* const kEnumScript = R"(
CREATE SCHEMA sales;
CREATE TYPE sales.mood AS ENUM ('sad', 'ok', 'it''s "fine"');
ALTER TYPE sales.mood ADD VALUE 'meh' BEFORE 'ok';
ALTER TYPE sales.mood ADD VALUE 'happy';
)";

// Matches on the bare name and takes the first hit, whatever its schema. Null means either that no
// object has the name or that the object found is not a T, since dynamic_cast gives null for the
// wrong type. The list keeps ownership, so the pointer is good only while the structure lives.
template <class T>
T* FindPGObject(TCustomObjs::TObjList& aList, const std::string& aName) {
  for (const auto& e : aList)
    if (e.Obj->ObjName() == aName) return dynamic_cast<T*>(e.Obj.get());
  return nullptr;
}

// The base class supplies the server, the port and the psql helpers. This class adds a database
// filled from kSchema and one way to run the extractor on it. The extractor stays a member after
// the run so that a test can read the answers of its catalog probe.
class PGExtract : public testutil::PostgresHarness {
 protected:
  PGExtract() : PostgresHarness("") {}
  void SetUp() override {
    PostgresHarness::SetUp();
    // An ASSERT or a skip in the base SetUp returns only from that function, so without this check
    // the code below would go on without a server.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(CreateDb("shop").ExitCode, 0);
    WriteFile("schema.sql", kSchema);
    const testutil::RunResult r = Psql("shop", "schema.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }

  // Reads the database as aUser; the messages of the run in aShown.
  bool Extract(const std::string& aUser, TDBStructure& aStructure, std::vector<std::string>& aShown) {
    conn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    conn.SetConnectionType(TconnectionType::cnZEOS);
    // A reference, so the assignments below change the options of conn itself.
    TConnectionOptions& o = conn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = port;
    o.DatabaseName = "shop";
    o.UserName = aUser;
    // Both handlers keep a reference to aShown, so the vector must live as long as messages can
    // arrive. Connection errors and extractor errors land in the same list, and a further call of
    // Extract replaces both handlers.
    conn.OnErrorMessage = [&aShown](TObject*, const std::string& t) { aShown.push_back(t); };
    // The query texts follow this setting of the model, not what the server says of itself: the
    // server is a 15, yet it is asked in the form for 12 and later.
    aStructure.Objs()->PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
    ex = std::make_unique<TPGDBExtract>();
    ex->SetQORConnection(&conn);
    ex->SetDBStructure(&aStructure);
    ex->SetOnErrorMessage([&aShown](TObject*, const std::string& t) { aShown.push_back(t); });
    return ex->ExtractDatabase();
  }

  TQORConnection conn;
  std::unique_ptr<TPGDBExtract> ex;
};

TEST_F(PGExtract, SuperuserAndOrdinaryRoleReadTheSameObjectsWithTheirOwners) {
  // Both roles go through the same expectations. An ordinary role may not read pg_authid or
  // pg_shadow, so an owner lookup through those would pass for postgres and fail for reader. The
  // structure and the messages are made anew in each pass, so nothing found as postgres can
  // satisfy a check for reader.
  for (const std::string user : {"postgres", "reader"}) {
    SCOPED_TRACE(user);
    TDBStructure structure;
    std::vector<std::string> shown;
    ASSERT_TRUE(Extract(user, structure, shown)) << (shown.empty() ? "" : shown[0]);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(ex->IsPgAuthid);
    // A server 15 has both pg_authid and pg_shadow. The probe still leaves this flag off, because
    // the role catalog wins and only one owner source may be set.
    EXPECT_FALSE(ex->IsPgShadow);
    EXPECT_TRUE(ex->IsPgProArgModes);
    EXPECT_NE(ex->PGClassOID, 0u);
    TCustomObjs& m = *structure.Objs();

    auto* sales = FindPGObject<TSchData>(m.Sch, "sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->OwnUser(), "reader");
    EXPECT_EQ(sales->Description(), "Sales\ndata");
    auto* pub = FindPGObject<TSchData>(m.Sch, "public");
    ASSERT_NE(pub, nullptr);
    // From PostgreSQL 15 on the public schema belongs to this built-in role, so an older server
    // would fail here.
    EXPECT_EQ(pub->OwnUser(), "pg_database_owner");
    EXPECT_EQ(FindPGObject<TSchData>(m.Sch, "pg_catalog"), nullptr);

    auto* cnv = FindPGObject<TCnvData>(m.Cnv, "my_latin");
    ASSERT_NE(cnv, nullptr);
    EXPECT_EQ(cnv->Schema(), "sales");
    EXPECT_EQ(cnv->OwnUser(), "postgres");
    EXPECT_EQ(cnv->ForSource, "LATIN1");
    EXPECT_EQ(cnv->ToDest, "UTF8");
    // The function is kept by its bare name, without the pg_catalog schema it lives in.
    EXPECT_EQ(cnv->ConvFunc, "iso8859_1_to_utf8");
    EXPECT_FALSE(cnv->DefConv);

    auto* pos = FindPGObject<TDmnData>(m.Dmn, "pos");
    ASSERT_NE(pos, nullptr);
    // Domains, composite types, base types and enums share the list Dmn. PGType is false for a
    // domain and true for what CREATE TYPE makes, so it has to be checked before the other options
    // are read.
    EXPECT_FALSE(pos->PGOptions->PGType);
    // The owner is the role that created the domain, not reader, who owns the schema around it.
    EXPECT_EQ(pos->OwnUser(), "postgres");
    EXPECT_EQ(pos->Description(), "positive");
    EXPECT_EQ(pos->fData->FieldType, TDBFieldType::iftInteger);
    EXPECT_FALSE(pos->fData->Nullable);
    EXPECT_EQ(pos->fData->DefValue(), "5");
    // The first check had no name in the script, so the server named it itself, and such a name is
    // left out. The first expression goes bare into CheckDef and further checks are appended with
    // their own CONSTRAINT and CHECK words, so two checks fit in one field.
    EXPECT_EQ(pos->fData->Rare().CtrName, "");
    EXPECT_EQ(pos->fData->CheckDef(), "(VALUE > 0) CONSTRAINT pos_small CHECK (VALUE < 100)");
    auto* code = FindPGObject<TDmnData>(m.Dmn, "code");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->fData->FieldType, TDBFieldType::iftVarchar);
    EXPECT_EQ(code->fData->CharLength, 12);
    // As a column's default: without the cast to its own type.
    EXPECT_EQ(code->fData->DefValue(), "'x'");
    // A first check with a name given by hand keeps it here, apart from the expression. The cast
    // to text in the expression is the server's own, as it prints the stored expression and not
    // the script's text.
    EXPECT_EQ(code->fData->Rare().CtrName, "code_len");
    EXPECT_EQ(code->fData->CheckDef(), "(length((VALUE)::text) > 1)");
    auto* amount = FindPGObject<TDmnData>(m.Dmn, "amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->fData->FieldType, TDBFieldType::iftNumeric);
    EXPECT_EQ(amount->fData->Precision, 10);
    EXPECT_EQ(amount->fData->Scale, 2);
    EXPECT_TRUE(amount->fData->Nullable);
    EXPECT_EQ(amount->fData->CheckDef(), "");

    auto* pair = FindPGObject<TDmnData>(m.Dmn, "pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->PGOptions->PGType);
    // Each attribute becomes one string of name, type, length, precision with scale, and number of
    // array dimensions. For example b numeric(10,2) ends in ":0:10,2:0" and d text[] in
    // ":0:0,0:1", so one comparison covers the order and all the values.
    std::vector<std::string> attrs;
    for (const auto& e : pair->PGOptions->Flds) {
      const TFldData& f = *e.Obj;
      attrs.push_back(e.Name + ":" + std::to_string(static_cast<int>(f.FieldType)) + ":" +
                      std::to_string(f.CharLength) + ":" + std::to_string(f.Precision) + "," +
                      std::to_string(f.Scale) + ":" + std::to_string(f.Rare().ArrayBounds.size()));
      EXPECT_EQ(f.OwnName, "pair");
    }
    const auto t = [](TDBFieldType x) { return std::to_string(static_cast<int>(x)); };
    EXPECT_EQ(attrs, (std::vector<std::string>{"a:" + t(TDBFieldType::iftInteger) + ":0:0,0:0",
                                               "b:" + t(TDBFieldType::iftNumeric) + ":0:10,2:0",
                                               "c:" + t(TDBFieldType::iftVarchar) + ":20:0,0:0",
                                               "d:" + t(TDBFieldType::iftText) + ":0:0,0:1"}));
    auto* myint = FindPGObject<TDmnData>(m.Dmn, "myint");
    ASSERT_NE(myint, nullptr);
    const TPGTypeOptions& o = *myint->PGOptions;
    EXPECT_TRUE(o.PGType);
    EXPECT_EQ(o.Input, "myint_in");
    EXPECT_EQ(o.Output, "myint_out");
    // The script names no RECEIVE function, and an absent function reads as an empty name.
    EXPECT_EQ(o.Receive, "");
    EXPECT_EQ(o.InternalLength, 4);
    EXPECT_TRUE(o.PassedByValue);
    EXPECT_EQ(o.Alignment, TDBFieldType::iftInt4);
    EXPECT_EQ(o.Storage, "plain");
    EXPECT_EQ(o.Delimiter, ";");
    EXPECT_TRUE(o.Flds.Empty());

    auto* eq = FindPGObject<TOprData>(m.Opr, "===");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->OwnUser(), "postgres");
    // Operator arguments carry the short catalog name int4, while the parameters of an operator
    // class function further down come out as integer.
    EXPECT_EQ(eq->LeftArg, "int4");
    EXPECT_EQ(eq->RightArg, "int4");
    EXPECT_EQ(eq->Proc, "int4eq");
    // The operator names itself as its commutator, so the link leads back to the same row.
    EXPECT_EQ(eq->Commutator, "===");
    EXPECT_EQ(eq->Restrict, "eqsel");
    EXPECT_EQ(eq->Join, "eqjoinsel");
    EXPECT_EQ(eq->Sort1, "");
    auto* bang = FindPGObject<TOprData>(m.Opr, "!!");
    ASSERT_NE(bang, nullptr);
    // A prefix operator has no left operand. It must still be found, with an empty name for the
    // missing type.
    EXPECT_EQ(bang->LeftArg, "");
    EXPECT_EQ(bang->RightArg, "int4");

    auto* opc = FindPGObject<TOpcData>(m.Opc, "int4_rev_ops");
    ASSERT_NE(opc, nullptr);
    EXPECT_EQ(opc->Schema(), "sales");
    EXPECT_EQ(opc->OwnUser(), "postgres");
    EXPECT_EQ(opc->Description(), "reverse order");
    EXPECT_EQ(opc->IdxMethod, "btree");
    EXPECT_EQ(opc->ForType, "int4");
    EXPECT_FALSE(opc->DefOpClass);
    std::vector<std::string> oprs;
    for (const auto& e : opc->Opr)
      oprs.push_back(std::to_string(e.Obj->Number) + " " + e.Obj->ObjName + "(" + e.Obj->lArg + "," + e.Obj->rArg + ")");
    EXPECT_EQ(oprs, (std::vector<std::string>{"1 >(int4,int4)", "2 >=(int4,int4)", "3 =(int4,int4)",
                                              "4 <=(int4,int4)", "5 <(int4,int4)"}));
    ASSERT_EQ(opc->Fnc.Count(), 1);
    const TOpcFncData& fnc = *opc->Fnc.begin()->Obj;
    EXPECT_EQ(fnc.Number, 1);
    EXPECT_EQ(fnc.ObjName, "rev_cmp");
    std::vector<std::string> params;
    for (const auto& e : fnc.Params) params.push_back(e.Name + "/" + e.Obj->ObjName());
    // The entry's name is the parameter's type and the object's name is the argument, the reverse
    // of what one may expect. Two parameters of one type therefore share an entry name, and the
    // list has to keep both.
    EXPECT_EQ(params, (std::vector<std::string>{"integer/a", "integer/b"}));
  }
}

// Reads the columns of one relation the way the table and type readers do.
class ColumnReader : public TPGDBExtract {
 public:
  // The server resolves this text through regclass, so it needs its schema unless that is on the
  // search path.
  std::string Relation;
  // Declared before Columns, so it is destroyed after the fields that were read for it.
  std::unique_ptr<TTblData> Owner;
  TOwnedNamedList<TFldData> Columns;

 protected:
  // Replaces the whole run by the reading of one relation. The probe must come first because the
  // column query puts the OID of pg_class into its text to find the column comments. The query
  // object that looked up the OID is then used again for the columns.
  void ExtractAll() override {
    ProbeCatalog();
    std::unique_ptr<TQORQuery> q = NewQuery();
    q->SetSQL("select cast('" + Relation + "' as regclass)::oid as oid");
    q->Open();
    // An OID is an unsigned 32-bit number, so values above 2147483647 are valid and a signed
    // conversion would reject them. An unknown relation makes the cast fail on the server, so a
    // row is there once Open has returned.
    const auto oid = static_cast<std::uint32_t>(std::stoul(q->Fields()[0].AsString()));
    Owner = std::make_unique<TTblData>(Model());
    Owner->SetObjName("t");
    ExtractColumns(*q, oid, *Owner, Columns);
  }
};

TEST_F(PGExtract, ColumnsDetectSerialsAndNormaliseDefaults) {
  conn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  conn.SetConnectionType(TconnectionType::cnZEOS);
  conn.ConnectionOptions().HostName = "127.0.0.1";
  conn.ConnectionOptions().Port = port;
  conn.ConnectionOptions().DatabaseName = "shop";
  // The table belongs to postgres and reader has no grant on it. The columns must be readable from
  // the catalogs alone.
  conn.ConnectionOptions().UserName = "reader";
  // Declared before the reader, which holds objects built on this model and so has to go first.
  TDBStructure structure;
  structure.Objs()->PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
  ColumnReader reader;
  std::vector<std::string> shown;
  reader.SetOnErrorMessage([&](TObject*, const std::string& t) { shown.push_back(t); });
  reader.Relation = "sales.t";
  reader.SetQORConnection(&conn);
  reader.SetDBStructure(&structure);
  ASSERT_TRUE(reader.ExtractDatabase()) << (shown.empty() ? "" : shown[0]);
  using T = TDBFieldType;
  struct Want {
    std::string Name;
    T Type;
    std::string Default;
    bool Nullable;
    int Len, Prec, Scale, Dims;
  };
  // In table order, without gone. The columns id and big own their sequences, so they become
  // serial types and lose the default. The column small uses the sequence of id, so it keeps its
  // type and its nextval text. The defaults CURRENT_DATE and now() come out as current_date and
  // current_timestamp, and the empty string loses its cast to the column's own type.
  const Want want[] = {
      {"id", T::iftSerial, "", false, 0, 0, 0, 0},
      {"big", T::iftBigSerial, "", false, 0, 0, 0, 0},
      {"small", T::iftSmallInt, "nextval('sales.t_id_seq'::regclass)", true, 0, 0, 0, 0},
      {"d", T::iftDate, "current_date", true, 0, 0, 0, 0},
      {"ts", T::iftTimeStampTZ, "current_timestamp", true, 0, 0, 0, 0},
      {"name", T::iftVarchar, "''", false, 30, 0, 0, 0},
      {"amount", T::iftNumeric, "", true, 0, 12, 3, 0},
      {"tags", T::iftText, "", true, 0, 0, 0, 1},
  };
  // Must stop the test on a mismatch, because the loop below takes one entry of want for each
  // column it meets.
  ASSERT_EQ(reader.Columns.Count(), static_cast<int>(std::size(want)));
  int i = 0;
  for (const auto& e : reader.Columns) {
    const Want& w = want[i++];
    const TFldData& f = *e.Obj;
    EXPECT_EQ(e.Name, w.Name);
    EXPECT_EQ(f.FieldType, w.Type) << w.Name;
    EXPECT_EQ(f.DefValue(), w.Default) << w.Name;
    EXPECT_EQ(f.Nullable, w.Nullable) << w.Name;
    EXPECT_EQ(f.CharLength, w.Len) << w.Name;
    EXPECT_EQ(f.Precision, w.Prec) << w.Name;
    EXPECT_EQ(f.Scale, w.Scale) << w.Name;
    EXPECT_EQ(static_cast<int>(f.Rare().ArrayBounds.size()), w.Dims) << w.Name;
    EXPECT_EQ(f.OwnName, "t") << w.Name;
    EXPECT_EQ(f.Description(), w.Name == "name" ? "the\nname" : "") << w.Name;
  }
}

}  // namespace

TEST_F(PGExtract, EnumTypeReadsAsTheScriptDoes) {
  TDBStructure structure;
  std::vector<std::string> shown;
  ASSERT_TRUE(Extract("postgres", structure, shown)) << (shown.empty() ? "" : shown[0]);
  auto* live = FindPGObject<TDmnData>(structure.Objs()->Dmn, "mood");
  ASSERT_NE(live, nullptr);
  // The labels in their sort order, not in the order they were added.
  EXPECT_EQ(live->PGOptions->EnumLabels,
            (std::vector<std::string>{"sad", "meh", "ok", "it's \"fine\"", "happy"}));

  TObjs script;
  script.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  TPGSQLParser parser;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.ParseScript({kEnumScript}, &script);
  EXPECT_FALSE(parser.MsgManager()->IsErr());
  // The parser's model is asked with the schema in the name, whereas FindPGObject above takes the
  // bare name.
  TDmnData* read = script.GetDomain("sales.mood");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->PGOptions->EnumLabels, live->PGOptions->EnumLabels);
  // The definition is built from the model, so equal texts show that reading a script and reading
  // a server give the same type. The two ADD VALUE statements are folded into one CREATE TYPE, and
  // the quote in the label, single in the model, is doubled again on output.
  EXPECT_EQ(read->Def(), live->Def());
  EXPECT_EQ(live->Def(), "CREATE TYPE sales.mood AS ENUM (\r\n  'sad',\r\n  'meh',\r\n  'ok',\r\n  "
                         "'it''s \"fine\"',\r\n  'happy')");
}
