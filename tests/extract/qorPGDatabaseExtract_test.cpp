// The PostgreSQL live extractor on recorded catalog rows: the type mapping,
// the query texts of the older server versions and of each owner catalog,
// the probe's answers, a failing reader query and the progress of a run.
#include "extract/qorPGDatabaseExtract.h"

#include <gtest/gtest.h>

#include "RecordedConnection.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorDBStructure.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorUtils.h"

using namespace qor;
using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;
using V_ = TPGSQLServerVersionType;

namespace {

// Joins with a plain line feed, so a query can be compared or searched across its line breaks as
// one string.
std::string Text(const std::vector<std::string>& aLines) { return JoinLines(aLines, "\n"); }

// Runs the extractor without a server. Queries go to the Answer function of RecordedServer, which
// returns rows or throws, and each query sent is kept in Sent with its parameters. A test can thus
// check what was asked as well as what was built from the answers.
class PGRecorded : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::RegisterRecordedKind();
    // The recorded server and TerminateFlag outlive the fixture object, so both are reset here.
    // Otherwise a test would see the answers, the sent queries or a stop request of the one before
    // it.
    RecordedServer() = {};
    TerminateFlag = false;
    conn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    conn.SetConnectionType(TconnectionType::cnIBX);
    conn.ConnectionOptions().DatabaseName = "shop";
    ex.SetQORConnection(&conn);
    ex.SetDBStructure(&structure);
    ex.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    ex.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
    // The default for tests that do not care about the version. A test for an older server calls
    // Version again before it asks for a query text or starts a run.
    Version(V_::st_PostgreSQL_12x);
  }
  // The flag is cleared again at the end, so that tests of other fixtures do not start with a stop
  // request.
  void TearDown() override { TerminateFlag = false; }
  void Version(V_ aVersion) { structure.Objs()->PGSQLServerOptions().SQLServerVersion = aVersion; }
  // A server whose probe finds the relations of aCodes (OID 1000 + code).
  void Serve(std::vector<int> aCodes, std::function<TRecordedRows(const TSentQuery&)> aOther = {}) {
    // The probe is recognised by its opening words and answered here, and other queries go to
    // aOther. With no aOther, or for a query it does not know, the answer has no columns and no
    // rows, which the readers must take as nothing found. Both arguments are captured by value
    // because the function is called long after Serve has returned.
    RecordedServer().Answer = [aCodes, aOther](const TSentQuery& q) {
      if (q.SQL.starts_with("select cast(1 as integer) as typ")) {
        TRecordedRows rows{{"TYP", "OID"}, {}};
        // For example code 1 gives OID 1001 and code 11 gives OID 1011, so a test can tell from a
        // stored OID which branch of the probe it came from.
        for (int c : aCodes) rows.Rows.push_back({V(c), V(1000 + c)});
        return rows;
      }
      return aOther ? aOther(q) : TRecordedRows{};
    };
  }

  // The extractor is declared after the connection and the structure it is given, so it is
  // destroyed before them.
  TQORConnection conn;
  TDBStructure structure;
  TPGDBExtract ex;
  std::vector<std::string> shown, log;
};

// ---- type mapping ------------------------------------------------------------------------------

TEST(PGTypeMapping, TypeNamesLengthsAndArrays) {
  using T = TDBFieldType;
  // The first four members are what the catalog query delivers, and the rest is what the field
  // must hold afterwards.
  struct Case {
    std::string Name;
    int Len, Prec, Scale;
    T Type;
    int WantLen, WantPrec, WantScale, Dims;
    std::string Domain;
  };
  // A name that is not in the type table is taken as a domain. Each trailing pair of brackets adds
  // one dimension and is removed before the lookup, so "text[][]" gives the text type with 2
  // dimensions. A leading underscore is not read as an array, and "_int4" stays a domain name.
  // Quotes around a name are removed, but its case and blanks are kept.
  const Case cases[] = {
      {"character varying", 40, 0, 0, T::iftVarchar, 40, 0, 0, 0, ""},
      {"numeric", 0, 10, 2, T::iftNumeric, 0, 10, 2, 0, ""},
      {"integer", 0, 32, 0, T::iftInteger, 0, 0, 0, 0, ""},  // precision untouched
      {"_int4", 0, 0, 0, T::iftDomain, 0, 0, 0, 0, "_int4"},
      {"int4[]", 0, 0, 0, T::iftInteger, 0, 0, 0, 1, ""},
      {"text[][]", 0, 0, 0, T::iftText, 0, 0, 0, 2, ""},
      {"\"Money Type\"", 0, 0, 0, T::iftDomain, 0, 0, 0, 0, "Money Type"},
      {"oid", 0, 0, 0, T::iftOID, 0, 0, 0, 0, ""},
      {"bit", 5, 0, 0, T::iftBit, 5, 0, 0, 0, ""},  // bit(n) keeps its length
      {"varbit", 7, 0, 0, T::iftVarBit, 7, 0, 0, 0, ""},
      {"bit varying", 7, 0, 0, T::iftVarBit, 7, 0, 0, 0, ""},  // format_type's name
      {"timestamp with time zone", 0, 0, 0, T::iftTimeStampTZ, 0, 0, 0, 0, ""},
      {"time with time zone", 0, 0, 0, T::iftTimeTZ, 0, 0, 0, 0, ""},
      {"Integer", 0, 0, 0, T::iftDomain, 0, 0, 0, 0, "Integer"},  // exact, case-sensitive
  };
  for (const Case& c : cases) {
    // A new field for each case, so no length or array bound carries over from the case before.
    TFldData f(nullptr, nullptr);
    TPGDBExtract::ApplyTypeName(f, c.Name, c.Len, c.Prec, c.Scale);
    EXPECT_EQ(f.FieldType, c.Type) << c.Name;
    EXPECT_EQ(f.CharLength, c.WantLen) << c.Name;
    EXPECT_EQ(f.Precision, c.WantPrec) << c.Name;
    EXPECT_EQ(f.Scale, c.WantScale) << c.Name;
    EXPECT_EQ(static_cast<int>(f.Rare().ArrayBounds.size()), c.Dims) << c.Name;
    // Each dimension is stored with lower bound 1 and upper bound 0, a range with no elements,
    // which stands for an array without a declared size. For a type that is not an array the loop
    // has nothing to check.
    for (const TDbArrayBound& b : f.Rare().ArrayBounds) EXPECT_TRUE(b.LowerBound == 1 && b.UpperBound == 0) << c.Name;
    EXPECT_EQ(f.DomainName, c.Domain) << c.Name;
  }
}

TEST(PGTypeMapping, SerialDetection) {
  using T = TDBFieldType;
  // Owned: the column owns the sequence serial makes for it; a sequence made
  // apart (an older pg_dump's, a hand-made schema's) keeps the default.
  struct Case {
    // Type and Default are the field before the call, Want and WantDefault the field after it.
    T Type;
    std::string Default;
    bool Owned;
    T Want;
    std::string WantDefault;
  };
  // Three things must hold together: an integer type of one of the three sizes, a default that
  // calls nextval in any letter case, with or without the regclass cast, and ownership of the
  // sequence. If one is missing, both type and default stay as they were. On success the default
  // is emptied, because the serial type already implies it and a script with both would be wrong.
  const Case cases[] = {
      {T::iftInteger, "nextval('t_id_seq'::regclass)", true, T::iftSerial, ""},
      {T::iftInteger, "NEXTVAL('t_id_seq')", true, T::iftSerial, ""},
      {T::iftBigInt, "nextval('t_id_seq'::regclass)", true, T::iftBigSerial, ""},
      {T::iftSmallInt, "nextval('t_id_seq'::regclass)", true, T::iftSmallSerial, ""},
      {T::iftNumeric, "nextval('t_id_seq'::regclass)", true, T::iftNumeric, "nextval('t_id_seq'::regclass)"},
      {T::iftInteger, "0", true, T::iftInteger, "0"},
      {T::iftInteger, "nextval('t_id_seq'::regclass)", false, T::iftInteger, "nextval('t_id_seq'::regclass)"},
      {T::iftBigInt, "nextval('other_seq'::regclass)", false, T::iftBigInt, "nextval('other_seq'::regclass)"},
  };
  for (const Case& c : cases) {
    TFldData f(nullptr, nullptr);
    f.FieldType = c.Type;
    f.SetDefValue(c.Default);
    TPGDBExtract::DetectSerial(f, c.Owned);
    EXPECT_EQ(f.FieldType, c.Want) << c.Default << " owned " << c.Owned;
    EXPECT_EQ(f.DefValue(), c.WantDefault) << c.Default << " owned " << c.Owned;
  }
}

TEST(PGTypeMapping, NextWordSplitsAtTheFirstBlank) {
  std::string s = "23 25 1043";
  // The word is returned and cut from the argument together with the blank after it, so repeated
  // calls walk through a list such as an argument type list.
  EXPECT_EQ(TPGDBExtract::NextWord(s), "23");
  EXPECT_EQ(s, "25 1043");
  s = "23";
  EXPECT_EQ(TPGDBExtract::NextWord(s), "23");
  EXPECT_EQ(s, "");
  // An exhausted string gives an empty word again and again, so a caller can stop on empty without
  // testing the length first.
  EXPECT_EQ(TPGDBExtract::NextWord(s), "");
}

// ---- golden query texts -------------------------------------------------------------------------

TEST_F(PGRecorded, ProbeTextHasElevenBranchesInCodeOrder) {
  const std::string sql = Text(TPGDBExtract::ProbeSQL());
  // The blank before the line break at the end of the branch is part of the expected text.
  EXPECT_TRUE(sql.starts_with("select cast(1 as integer) as typ, c.oid\n"
                              "from pg_catalog.pg_class c, pg_catalog.pg_namespace ns\n"
                              "where c.relname = 'pg_class' and ns.oid = c.relnamespace\n"
                              "      and ns.nspname = 'pg_catalog' \nunion all\n"));
  // This branch looks for a column, not a relation: it gives a row only where pg_proc has
  // proargmodes. The run reads that row as permission to ask for argument modes, which older
  // servers would reject as an unknown column.
  EXPECT_NE(sql.find("union all\nselect cast(8 as integer) as typ, c.oid\nfrom pg_catalog.pg_class c\n"
                     "join pg_catalog.pg_namespace ns on ns.oid = c.relnamespace\n"
                     "join pg_catalog.pg_attribute cc on cc.attrelid = c.oid\n"
                     "where c.relname = 'pg_proc' and ns.nspname = 'pg_catalog' \n"
                     "and cc.attname = 'proargmodes' \nunion all\nselect cast(9 as integer)"),
            std::string::npos);
  std::size_t last = 0;
  for (int code = 1; code <= 11; ++code) {
    // The search text includes the words after the number, so the search for 1 does not stop at 10
    // or 11. The position of each branch is compared with that of the one before.
    const std::size_t at = sql.find("select cast(" + std::to_string(code) + " as integer)");
    ASSERT_NE(at, std::string::npos) << code;
    EXPECT_GE(at, last) << code;
    last = at;
  }
}

TEST_F(PGRecorded, OwnerColumnsFollowTheProbeAndUseCatalogsEveryRoleReads) {
  // The OIDs and flags that a probe would set are written by hand, so the text can be built
  // without a run. The OID ends up in the classoid condition, which is needed because an object
  // OID is unique only within its own catalog.
  ex.PGNamespaceOID = 2615;
  ex.IsPgAuthid = true;
  // The owner's name comes through pg_roles, a view that hides the password and is open to
  // ordinary roles. The join is a left join, so a schema whose owner is not found would still be
  // listed. The last condition leaves out members of extensions, which CREATE EXTENSION brings
  // back by itself.
  EXPECT_EQ(Text(ex.SchemasSQL()),
            "select ns.nspname, ns.oid, ns.nspowner, d.description\n, a.rolname\n"
            "from pg_catalog.pg_namespace ns\n"
            "left join pg_catalog.pg_description d on d.objoid = ns.oid and d.classoid = 2615\n"
            "   LEFT JOIN pg_catalog.pg_roles a on a.oid = ns.nspowner\n"
            "where ns.nspname not in ('information_schema', 'pg_catalog', 'pg_toast') and ns.nspname !~ '^pg_(toast_)?temp_[0-9]+$'"
            " and not exists (select 1 from pg_catalog.pg_depend e where e.classid = "
            "'pg_catalog.pg_namespace'::pg_catalog.regclass and e.objid = ns.oid and e.deptype = 'e')");
  // A server before roles (7.x, 8.0): the user view, readable by everyone.
  ex.IsPgAuthid = false;
  ex.IsPgShadow = true;
  ex.PGTypeOID = 1247;
  // The owner column is renamed to ROLNAME here, so the code that reads the rows needs only one
  // column name for both sources.
  const std::string domains = Text(ex.DomainsSQL());
  EXPECT_NE(domains.find("d.description, s.nspname SCHNAME\n, a.usename as ROLNAME\nfrom pg_catalog.pg_type t\n"),
            std::string::npos);
  EXPECT_NE(domains.find("d.classoid = 1247\nLEFT JOIN pg_catalog.pg_user a on a.usesysid = t.typowner\n"
                         "where t.typtype = 'd' \nand s.nspname not in"),
            std::string::npos);
  // Neither: no owner column at all.
  ex.IsPgShadow = false;
  // With both flags off the query must leave out the join as well as the column, or it would name
  // a relation that the server does not have.
  const std::string conversions = Text(ex.ConversionsSQL());
  EXPECT_EQ(conversions.find("rolname"), std::string::npos);
  EXPECT_EQ(conversions.find("usename"), std::string::npos);
  // Repeats the search for the other readers while both flags are still off.
  for (const std::string& s : {Text(ex.SchemasSQL()), Text(ex.DomainsSQL()), Text(ex.TypesSQL()),
                               Text(ex.OperatorsSQL()), Text(ex.OperatorClassesSQL())}) {
    EXPECT_EQ(s.find("pg_authid"), std::string::npos);
    EXPECT_EQ(s.find("pg_shadow"), std::string::npos);
  }
}

TEST_F(PGRecorded, OperatorQueriesOfServersBefore9) {
  ex.PGOperatorOID = 2617;
  ex.PGOpClassOID = 2616;
  Version(V_::st_PostgreSQL_8x);
  // Functions, types and related operators are joined with left joins, because an operator may
  // lack any of them: a prefix operator has no left type, and many have no commutator. An inner
  // join would drop such operators from the result. The four sort operator columns belong to this
  // older form only.
  EXPECT_EQ(Text(ex.OperatorsSQL()),
            "select o.oprname, s.nspname, d.description, o.oprkind, o.oprcanhash,\n"
            "o.oprleft, o.oprright, o.oprresult, o.oprcode, o.oprrest, o.oprjoin,\n"
            "p1.proname as opr_code, p2.proname as opr_rest, p3.proname as opr_join,\n"
            "t1.typname as opr_left, t2.typname as opr_right, t3.typname as opr_result,\n"
            "o1.oprname as opr_com, o2.oprname as opr_negate\n"
            ", o3.oprname as opr_lsortop, o4.oprname as opr_rsortop,\n"
            "o5.oprname as opr_ltcmpop, o6.oprname as opr_gtcmpop\n"
            "from pg_catalog.pg_operator o\n"
            "join pg_catalog.pg_namespace s on s.oid = o.oprnamespace\n"
            "left join pg_catalog.pg_description d on d.objoid = o.oid and d.classoid = 2617\n"
            "left join pg_catalog.pg_proc p1 on p1.oid = o.oprcode\n"
            "left join pg_catalog.pg_proc p2 on p2.oid = o.oprrest\n"
            "left join pg_catalog.pg_proc p3 on p3.oid = o.oprjoin\n"
            "left join pg_catalog.pg_type t1 on t1.oid = o.oprleft\n"
            "left join pg_catalog.pg_type t2 on t2.oid = o.oprright\n"
            "left join pg_catalog.pg_type t3 on t3.oid = o.oprresult\n"
            "left join pg_catalog.pg_operator o1 on o1.oid = o.oprcom\n"
            "left join pg_catalog.pg_operator o2 on o2.oid = o.oprnegate\n"
            "left join pg_catalog.pg_operator o3 on o3.oid = o.oprlsortop\n"
            "left join pg_catalog.pg_operator o4 on o4.oid = o.oprrsortop\n"
            "left join pg_catalog.pg_operator o5 on o5.oid = o.oprltcmpop\n"
            "left join pg_catalog.pg_operator o6 on o6.oid = o.oprgtcmpop\n"
            "where s.nspname not in ('information_schema', 'pg_catalog', 'pg_toast') and s.nspname !~ '^pg_(toast_)?temp_[0-9]+$'\n"
            "and not exists (select 1 from pg_catalog.pg_depend e where e.classid = "
            "'pg_catalog.pg_operator'::pg_catalog.regclass and e.objid = o.oid and e.deptype = 'e')");
  // In this form the access method is read from opcamid under the alias opcmethod, so the reader
  // sees the same column name for both forms. The join to pg_am is an inner one, as a class always
  // has a method, while the key type may be absent.
  EXPECT_EQ(Text(ex.OperatorClassesSQL()),
            "select o.oid, o.opcname, s.nspname, d.description,\n"
            "o.opcamid opcmethod,\n"
            "am.amname,\n"
            "o.opcintype, o.opckeytype, t1.typname as opc_intype, t2.typname as opc_keytype,\n"
            "o.opcdefault\n"
            "from pg_catalog.pg_opclass o\n"
            "join pg_catalog.pg_namespace s on s.oid = o.opcnamespace\n"
            "join pg_catalog.pg_am am on am.oid = o.opcamid\n"
            "left join pg_catalog.pg_description d on d.objoid = o.oid and d.classoid = 2616\n"
            "left join pg_catalog.pg_type t1 on t1.oid = o.opcintype\n"
            "left join pg_catalog.pg_type t2 on t2.oid = o.opckeytype\n"
            "where s.nspname not in ('information_schema', 'pg_catalog', 'pg_toast') and s.nspname !~ '^pg_(toast_)?temp_[0-9]+$'\n"
            "and not exists (select 1 from pg_catalog.pg_depend e where e.classid = "
            "'pg_catalog.pg_opclass'::pg_catalog.regclass and e.objid = o.oid and e.deptype = 'e')");
  // On these servers an operator entry points straight at its class through amopclaid. The order
  // by strategy number gives the items the order of a written CREATE OPERATOR CLASS.
  EXPECT_EQ(Text(ex.OpClassOperatorsSQL(16400)),
            "select o.amopstrategy, o.amopopr, op.oprname, o.amopreqcheck,\n"
            "t1.typname as opr_left, t2.typname as opr_right\n"
            "from pg_catalog.pg_amop o\n"
            "left join pg_catalog.pg_operator op on op.oid = o.amopopr\n"
            "left join pg_catalog.pg_type t1 on t1.oid = op.oprleft\n"
            "left join pg_catalog.pg_type t2 on t2.oid = op.oprright\n"
            "where o.amopclaid = 16400\n"
            "order by o.amopstrategy");
  // Set by hand so that the text asks for proargmodes too. Names and modes come back as one string
  // joined with blanks, the form that NextWord takes apart.
  ex.IsPgProArgModes = true;
  EXPECT_EQ(Text(ex.OpClassFunctionsSQL(16400)),
            "select o.amprocnum, o.amproc, p.proname, o.amprocsubtype,\n"
            "t1.typname as proc_subtype,\n"
            "array_to_string(p.proargnames, cast(' ' as text)) as argnames,\n"
            "array_to_string(p.proargmodes, cast(' ' as text)) as argmodes,\n"
            "p.proargtypes as argtypes\n"
            "from pg_catalog.pg_amproc o\n"
            "left join pg_catalog.pg_proc p on p.oid = o.amproc\n"
            "left join pg_catalog.pg_type t1 on t1.oid = o.amprocsubtype\n"
            "where o.amopclaid = 16400\n"
            "order by o.amprocnum");
  // 9.x and later: no sort operators, the method column, items through the family.
  Version(V_::st_PostgreSQL_9x);
  EXPECT_EQ(Text(ex.OperatorsSQL()).find("oprlsortop"), std::string::npos);
  EXPECT_NE(Text(ex.OperatorClassesSQL()).find("o.opcmethod opcmethod,\nam.amname,"), std::string::npos);
  // In the newer form the items hang on the operator family. The class's OID therefore selects the
  // class row c first, and its opcfamily leads to the items, so the call keeps the same argument
  // for both forms.
  for (const std::string& s : {Text(ex.OpClassOperatorsSQL(16400)), Text(ex.OpClassFunctionsSQL(16400))}) {
    EXPECT_EQ(s.find("amopclaid"), std::string::npos);
    EXPECT_NE(s.find("family = c.opcfamily"), std::string::npos);
    EXPECT_NE(s.find("where c.oid = 16400"), std::string::npos);
  }
}

TEST_F(PGRecorded, CheckAndDefaultColumnsOfTheServerVersions) {
  ex.PGClassOID = 1259;
  Version(V_::st_PostgreSQL_11x);
  // The domain's OID is a bound parameter, so the same text serves every domain. The order by OID
  // decides which check comes first, and the first one is treated differently when the checks are
  // put together.
  EXPECT_EQ(Text(ex.DomainChecksSQL()),
            "select c.oid OID, c.contypid, c.conname CONNAME, c.connamespace,\n"
            "c.consrc CONSRC,\n"
            "c.contype\n"
            "from pg_catalog.pg_constraint c\n"
            "where c.contypid=:CONTYPID and c.contype='c' \n"
            "order by c.oid");
  Version(V_::st_PostgreSQL_12x);
  // PostgreSQL 12 removed consrc, so the expression is printed from its stored form. The alias
  // stays CONSRC and the reading code does not change.
  EXPECT_NE(Text(ex.DomainChecksSQL()).find("\npg_get_expr(c.conbin, c.conrelid) AS CONSRC,\n"), std::string::npos);

  Version(V_::st_PostgreSQL_9x);
  // A modifier on an array column describes its elements, so length, precision and scale are asked
  // for the element type when the category is 'A'. With the array's own type, a column of
  // numeric(10,2)[] would lose its 10 and 2. The collation is given only where it differs from the
  // type's own. The two conditions at the end leave out system columns and dropped ones.
  EXPECT_EQ(Text(ex.ColumnsSQL(16385)),
            "select a.attname AS column_name, a.atttypid, a.atttypmod,\n"
            "pg_catalog.format_type(a.atttypid, null) as data_type,\n"
            "pg_catalog.format_type(a.atttypid, a.atttypmod) as full_type,\n"
            "information_schema._pg_char_max_length((case when t.typcategory = 'A' then t.typelem else a.atttypid end), "
            "a.atttypmod) as char_length,\n"
            "information_schema._pg_numeric_precision((case when t.typcategory = 'A' then t.typelem else a.atttypid end), "
            "a.atttypmod) as prec,\n"
            "information_schema._pg_numeric_scale((case when t.typcategory = 'A' then t.typelem else a.atttypid end), "
            "a.atttypmod) as scale,\n"
            "case when a.atttypmod >= 0 and (case when t.typcategory = 'A' then t.typelem else a.atttypid end) "
            "in (1083, 1114, 1184, 1266) then a.atttypmod end as time_prec,\n"
            "case when a.attcollation <> t.typcollation then (select co.collname from pg_catalog.pg_collation co "
            "where co.oid = a.attcollation) end as collname,\n"
            "ad.adsrc,\n" +
                PGOwnsSerialSequenceSQL("a", false) +
                " as owns_serial,\n"
                "a.attnotnull as is_notnull, a.attstattarget, d.description\n"
            "from pg_attribute a\n"
            "join pg_type t on t.oid = a.atttypid\n"
            "left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum\n"
            "left join pg_description d on d.objoid = a.attrelid and d.objsubid = a.attnum\n"
            "                              and d.classoid = 1259\n"
            "where a.attrelid = 16385 and a.attnum >= 1\n"
            "and not a.attisdropped\n"
            "order by a.attnum");
  Version(V_::st_PostgreSQL_10x);
  // The default's text switches to pg_get_expr from the setting for 10 on, earlier than the text
  // of a check, which switches at 12.
  EXPECT_NE(Text(ex.ColumnsSQL(16385)).find("\npg_get_expr(ad.adbin, ad.adrelid) AS adsrc,\n"), std::string::npos);

  // The columns of every relation of a kind: the relation query's filter,
  // each row keyed by its relation.
  Version(V_::st_PostgreSQL_9x);
  // The argument is the comparison put after relkind, so one builder serves tables and views.
  const std::string set = Text(ex.RelationColumnsSQL("= 'v'"));
  EXPECT_TRUE(set.starts_with("select a.attrelid, a.attinhcount, a.attname AS column_name, a.atttypid, a.atttypmod,\n"))
      << set;
  EXPECT_NE(set.find("from pg_attribute a\n"
                     "join pg_catalog.pg_class c on c.oid = a.attrelid\n"
                     "left join pg_catalog.pg_namespace n on n.oid = c.relnamespace\n"
                     "join pg_type t on t.oid = a.atttypid\n"),
            std::string::npos)
      << set;
  // Ordering by relation and then by attribute number keeps the columns of one relation together
  // and in table order. The schema and extension filters match those of the relation query, so no
  // columns arrive for a relation that was not listed.
  EXPECT_TRUE(set.ends_with("where c.relkind = 'v'\nand " + PGSystemSchemaFilter("n") + "\nand " +
                            PGNotExtensionMember("pg_class", "c.oid") +
                            "\nand a.attnum >= 1\nand not a.attisdropped\norder by a.attrelid, a.attnum"))
      << set;
}

// ---- runs on recorded rows ---------------------------------------------------------------------

TEST_F(PGRecorded, ProbeSetsExactlyOneOwnerSource) {
  struct Case {
    std::vector<int> Codes;
    bool Authid, Shadow, ArgModes;
  };
  // Code 6 stands for the role catalog, 7 for pg_shadow and 8 for the argument modes. In the first
  // case 6 and 7 are both there and only Authid is set; in the second 6 is missing, so Shadow
  // takes its place.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true, false, true},  // 8.1 and later: both, roles win
      {{1, 2, 3, 4, 5, 7, 9, 10, 11}, false, true, false},        // 8.0: only pg_shadow
      {{1, 2, 3, 4, 5, 9, 10, 11}, false, false, false},          // neither
  };
  // The same extractor runs three times. The second case expects Authid to be off after the first
  // had it on, so a run must clear the flags of the one before and not only add to them.
  for (const Case& c : cases) {
    Serve(c.Codes);
    ASSERT_TRUE(ex.ExtractDatabase()) << (shown.empty() ? "" : shown[0]);
    EXPECT_EQ(ex.IsPgAuthid, c.Authid);
    EXPECT_EQ(ex.IsPgShadow, c.Shadow);
    EXPECT_EQ(ex.IsPgProArgModes, c.ArgModes);
    // The answer for code 1 must land in PGClassOID and the one for code 11 in PGOpClassOID,
    // whatever rows are missing between them.
    EXPECT_EQ(ex.PGClassOID, 1001u);
    EXPECT_EQ(ex.PGOpClassOID, 1011u);
  }
}

// The readers of tables, functions and checks too: a failing query ends
// the run as an error, it is not logged and passed over.
TEST_F(PGRecorded, AFailingReaderQueryStopsTheRunWithTheServersText) {
  // Query is a piece of the text that is made to fail, NextReader a piece of what would follow if
  // the run went on.
  struct Case {
    std::string Query, NextReader;
  };
  const Case cases[] = {
      {"from pg_catalog.pg_operator o", "pg_opclass"},
      {"WHERE c.relkind in ('r', 'p')", "relkind = 'v'"},
      {"pg_get_functiondef", "pg_trigger"},
      {"where c.contype = 'c'", "Parsing bodies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Query);
    shown.clear();
    // The fixture is shared by all cases of the loop, so messages and objects of the pass before
    // are removed.
    structure.Objs()->Clear();
    const std::string query = c.Query;
    Serve({1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, [query](const TSentQuery& q) -> TRecordedRows {
      // Thrown while the query is being answered, as a database driver would do it. Queries sent
      // before this one get empty answers, so the run reaches the reader under test without
      // building any objects.
      if (q.SQL.find(query) != std::string::npos) throw EDatabaseError("ERROR:  column x does not exist");
      return {};
    });
    // The exception must not leave ExtractDatabase. It turns into a false result, one message to
    // the handler with the server's text unchanged, and an error entry in the message manager.
    EXPECT_FALSE(ex.ExtractDatabase());
    EXPECT_EQ(shown, std::vector<std::string>{"ERROR:  column x does not exist"});
    bool errorKept = false;
    for (const auto& m : ex.MsgManager()->Messages()) errorKept |= m->MsgType == TMsgType::mt_Err;
    EXPECT_TRUE(errorKept);
    // The connection has to be closed on the failure path too, not just after a complete run.
    EXPECT_FALSE(RecordedServer().Connected);
    // Nothing after the failing reader was asked.
    EXPECT_EQ(RecordedServer().Sent.back().SQL.find(c.NextReader), std::string::npos);
  }
}

// Before 10 a sequence's settings are its own row; before 11 aggregates are
// told apart by proisagg; before 9 an index belongs to the key of its name
// on its own table.
TEST_F(PGRecorded, OlderServersReadSequencesFunctionsAndIndexesInTheirForms) {
  Version(V_::st_PostgreSQL_8x);
  // Answers two queries only: the list of sequences and the settings row of order_no. The second
  // sequence is marked as owned by a serial column, with OWNSERIAL "t", and gets no settings row,
  // because it should not be asked for.
  Serve({1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, [](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.find("WHERE c.relkind = 'S'") != std::string::npos)
      return {{"SCHEMANAME", "SEQNAME", "SEQOWNER", "OWNDEPTYPE", "OWNSERIAL", "DESCRIPTION"},
              {{V("public"), V("order_no"), V("bob"), V(""), V("f"), V("order numbers")},
               {V("public"), V("t_id_seq"), V("bob"), V("a"), V("t"), V("")}}};
    // Compared as a whole, since this query reads the sequence as if it were a table with one row.
    // The columns are deliberately not in the order the model uses, so they must be found by name.
    if (q.SQL == "SELECT * FROM public.order_no")
      return {{"START_VALUE", "MIN_VALUE", "IS_CYCLED", "CACHE_VALUE", "INCREMENT_BY", "MAX_VALUE"},
              {{V("5"), V("1"), V("t"), V("1"), V("2"), V("9223372036854775807")}}};
    return {};
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << (shown.empty() ? "" : shown[0]);
  TCustomObjs& m = *structure.Objs();
  // The serial column's sequence is the column's.
  ASSERT_EQ(m.Gnr.Count(), 1);
  auto* gnr = dynamic_cast<TGnrData*>(m.Gnr.begin()->Obj.get());
  ASSERT_NE(gnr, nullptr);
  EXPECT_EQ(gnr->StartWith, "5");
  EXPECT_EQ(gnr->Description(), "order numbers");
  EXPECT_EQ(gnr->IncrementBy, "2");
  // The row says 1 and 9223372036854775807, which are the defaults of an ascending sequence, the
  // latter being the largest 64-bit number. Defaults are stored as empty so that they stay out of
  // the definition. The start value 5 and the increment 2 are kept.
  EXPECT_EQ(gnr->MinValue, "");
  EXPECT_EQ(gnr->MaxValue(), "");
  EXPECT_EQ(gnr->Cache(), "1");
  EXPECT_TRUE(gnr->Cycle);
  bool perSequence = false, functions = false, indexes = false;
  // Goes through what was really sent. The sequence of the serial column must not appear in any
  // query text, as it is dropped before its settings are read. The other two flags need the older
  // condition inside the query in question, not just somewhere in the run.
  for (const TSentQuery& q : RecordedServer().Sent) {
    perSequence |= q.SQL.find("t_id_seq") != std::string::npos;
    if (q.SQL.find("pg_get_functiondef") != std::string::npos)
      functions = q.SQL.find("and not p.proisagg") != std::string::npos;
    if (q.SQL.find("from pg_index i") != std::string::npos)
      indexes = q.SQL.find("c.conname = ic.relname and c.conrelid = i.indrelid") != std::string::npos;
  }
  EXPECT_FALSE(perSequence);
  EXPECT_TRUE(functions);
  EXPECT_TRUE(indexes);
}

TEST_F(PGRecorded, DomainsKeepEveryCheckAndOperatorClassesTheirItems) {
  // Each query is recognised by a piece of its text that the others do not contain. The rows are
  // linked by OID: domain 16390 leads to its checks, class 16400 to its operators and functions.
  Serve({1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, [](const TSentQuery& q) -> TRecordedRows {
    if (q.SQL.find("where t.typtype = 'd'") != std::string::npos)
      return {{"OID", "TYPNAME", "TYPNOTNULL", "TYPDEFAULT", "DATA_TYPE", "CHAR_LENGTH", "PREC", "SCALE",
               "DESCRIPTION", "SCHNAME", "ROLNAME"},
              {{V(16390), V("pos"), V("t"), V("((5))"), V("integer"), V(0), V(32), V(0), V("line1\nline2"),
                V("public"), V("alice")}}};
    // The names pos_check and pos_check1 have the form the server makes up for a domain called
    // pos, while pos_small was given by hand. The second expression comes without parentheses, the
    // other two with them.
    if (q.SQL.find("contypid=:CONTYPID") != std::string::npos)
      return {{"OID", "CONNAME", "CONSRC"},
              {{V(1), V("pos_check"), V("(VALUE > 0)")}, {V(2), V("pos_small"), V("VALUE < 100")},
               {V(3), V("pos_check1"), V("(VALUE <> 7)")}}};
    if (q.SQL.find("from pg_catalog.pg_opclass o") != std::string::npos)
      return {{"OID", "OPCNAME", "NSPNAME", "DESCRIPTION", "AMNAME", "OPC_INTYPE", "OPC_KEYTYPE", "OPCDEFAULT",
               "ROLNAME"},
              {{V(16400), V("int4_rev_ops"), V("public"), V(""), V("btree"), V("int4"), V(""), V("f"), V("bob")}}};
    if (q.SQL.find("pg_amop o") != std::string::npos)
      return {{"AMOPSTRATEGY", "OPRNAME", "AMOPREQCHECK", "OPR_LEFT", "OPR_RIGHT"},
              {{V(1), V("<"), V("f"), V("int4"), V("int4")}, {V(3), V("="), V("f"), V("int4"), V("int4")},
               {V(5), V(">"), V("f"), V("int4"), V("int4")}}};
    // ARGTYPES holds two type OIDs separated by a blank. Each is looked up with the query by type
    // OID answered below, which gives int4 and from that the parameter type integer.
    if (q.SQL.find("pg_amproc o") != std::string::npos)
      return {{"AMPROCNUM", "PRONAME", "ARGNAMES", "ARGMODES", "ARGTYPES"},
              {{V(1), V("rev_cmp"), V("a b"), V(""), V("23 23")}}};
    if (q.SQL.find("where t.oid = :OID") != std::string::npos)
      return {{"TYPNAME", "CHAR_LENGTH", "PREC", "SCALE"}, {{V("int4"), V(0), V(32), V(0)}}};
    return {};
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << (shown.empty() ? "" : shown[0]);
  TCustomObjs& m = *structure.Objs();
  ASSERT_EQ(m.Dmn.Count(), 1);
  auto* dmn = dynamic_cast<TDmnData*>(m.Dmn.begin()->Obj.get());
  ASSERT_NE(dmn, nullptr);
  EXPECT_EQ(dmn->OwnUser(), "alice");
  EXPECT_EQ(dmn->Description(), "line1\nline2");
  EXPECT_FALSE(dmn->fData->Nullable);
  // The server's text was "((5))". One outer pair of parentheses is removed and the inner pair
  // stays.
  EXPECT_EQ(dmn->fData->DefValue(), "(5)");
  EXPECT_EQ(dmn->fData->Rare().CtrName, "");  // the server's own name for the first check
  // Made up names disappear and pos_small stays. Parentheses are added to "VALUE < 100", which had
  // none, but not doubled for "(VALUE <> 7)". The first check stands without the word CHECK, which
  // the definition puts in front of the field.
  EXPECT_EQ(dmn->fData->CheckDef(), "(VALUE > 0) CONSTRAINT pos_small CHECK (VALUE < 100) CHECK (VALUE <> 7)");
  // The domain's check parameter is the type's OID.
  bool bound = false;
  // Parameters are recorded as text, so the OID 16390 is compared as a string.
  for (const TSentQuery& q : RecordedServer().Sent)
    if (q.SQL.find("contypid=:CONTYPID") != std::string::npos) bound = q.Params == std::vector<std::string>{"16390"};
  EXPECT_TRUE(bound);

  ASSERT_EQ(m.Opc.Count(), 1);
  auto* opc = dynamic_cast<TOpcData*>(m.Opc.begin()->Obj.get());
  ASSERT_NE(opc, nullptr);
  EXPECT_EQ(opc->OwnUser(), "bob");
  EXPECT_EQ(opc->IdxMethod, "btree");
  std::vector<std::string> oprs;
  for (const auto& e : opc->Opr) oprs.push_back(std::to_string(e.Obj->Number) + e.Obj->ObjName);
  // The strategy numbers 1, 3 and 5 are kept with their gaps, because the number says what an
  // operator means to the index method. Counting the rows from 1 would change the class.
  EXPECT_EQ(oprs, (std::vector<std::string>{"1<", "3=", "5>"}));
  ASSERT_EQ(opc->Fnc.Count(), 1);
  const TOpcFncData& fnc = *opc->Fnc.begin()->Obj;
  EXPECT_EQ(fnc.ObjName, "rev_cmp");
  std::vector<std::string> params;
  for (const auto& e : fnc.Params) params.push_back(e.Name);
  EXPECT_EQ(params, (std::vector<std::string>{"integer", "integer"}));
}

// Rows of the named columns; the columns a row does not give are NULL.
TRecordedRows PGNamedRows(const std::vector<std::string>& aColumns,
                        const std::vector<std::vector<std::pair<std::string, TDataValue>>>& aRows) {
  // The columns keep the order of aColumns whatever order a row names its values in.
  TRecordedRows rows{aColumns, {}};
  for (const auto& given : aRows) {
    std::vector<TDataValue> row(aColumns.size());
    // The position of the name in aColumns is the index in the row. A name must therefore be one
    // of aColumns, since for another one find returns the end and the index would lie just past
    // the row.
    for (const auto& [name, value] : given)
      row[static_cast<std::size_t>(std::find(aColumns.begin(), aColumns.end(), name) - aColumns.begin())] = value;
    rows.Rows.push_back(std::move(row));
  }
  return rows;
}

TEST_F(PGRecorded, ColumnsOfEveryRelationComeInOneQueryPerKind) {
  // Rows of the set query come in relation OID order; a child's inherited
  // column is its parent's and stays out of it.
  Serve({1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, [](const TSentQuery& q) -> TRecordedRows {
    // Both the relation query and the column query of a kind carry the same relkind condition, so
    // these two flags give only the kind. The piece "from pg_attribute a" then tells the column
    // query apart, and it is tested first.
    const bool tables = q.SQL.find("relkind in ('r', 'p')") != std::string::npos;
    const bool views = q.SQL.find("relkind = 'v'") != std::string::npos;
    if (q.SQL.find("from pg_attribute a") != std::string::npos && (tables || views)) {
      const std::vector<std::string> columns{"ATTRELID", "ATTINHCOUNT", "COLUMN_NAME", "DATA_TYPE", "CHAR_LENGTH",
                                             "PREC", "SCALE", "TIME_PREC", "COLLNAME", "ADSRC", "ATTIDENTITY",
                                             "ATTGENERATED", "OWNS_SERIAL", "IS_NOTNULL", "ATTSTATTARGET",
                                             "DESCRIPTION"};
      // Fills in what the tests vary and leaves the rest, such as default, collation and comment,
      // as NULL, which the reader has to accept. The value -1 for the statistics target means that
      // none was set.
      auto column = [](int aRel, int aInherited, const char* aName, const char* aType, const char* aNotNull) {
        return std::vector<std::pair<std::string, TDataValue>>{
            {"ATTRELID", V(aRel)},         {"ATTINHCOUNT", V(aInherited)}, {"COLUMN_NAME", V(aName)},
            {"DATA_TYPE", V(aType)},       {"CHAR_LENGTH", V(0)},          {"PREC", V(0)},
            {"SCALE", V(0)},               {"IS_NOTNULL", V(aNotNull)},    {"ATTSTATTARGET", V(-1)},
            {"OWNS_SERIAL", V("f")}};
      };
      // Table 2001 is the parent and 2002 its child. The child's id has an inheritance count of 1,
      // its extra a count of 0.
      if (tables)
        return PGNamedRows(columns, {column(2001, 0, "id", "integer", "t"), column(2001, 0, "name", "text", "f"),
                                   column(2002, 1, "id", "integer", "t"), column(2002, 0, "extra", "date", "f")});
      return PGNamedRows(columns, {column(3001, 0, "id", "integer", "f")});
    }
    const std::vector<std::string> relations{"SCHEMANAME", "TABLENAME",   "TABLEOWNER", "ROLNAME",       "OID",
                                             "DESCRIPTION", "RELISPARTITION", "PARTOF",  "PARTKEY",       "PARENTS",
                                             "RELPERSISTENCE", "RELOPTIONS", "TOAST_OPTIONS", "VIEW_DEF"};
    // The child comes first here, while its columns come second in the column rows. A reader that
    // walked both results in step would give the tables each other's columns, so they must be
    // matched by OID.
    if (q.SQL.find("FROM pg_catalog.pg_class c") != std::string::npos && tables)
      return PGNamedRows(relations, {{{"SCHEMANAME", V("public")}, {"TABLENAME", V("child")}, {"ROLNAME", V("bob")},
                                    {"OID", V(2002)}, {"RELISPARTITION", V("f")}, {"PARENTS", V("public.parent")}},
                                   {{"SCHEMANAME", V("public")}, {"TABLENAME", V("parent")}, {"ROLNAME", V("bob")},
                                    {"OID", V(2001)}, {"RELISPARTITION", V("f")}}});
    if (q.SQL.find("FROM pg_catalog.pg_class c") != std::string::npos && views)
      return PGNamedRows(relations, {{{"SCHEMANAME", V("public")}, {"TABLENAME", V("ids")}, {"ROLNAME", V("bob")},
                                    {"OID", V(3001)}, {"VIEW_DEF", V(" SELECT parent.id FROM parent;")}}});
    return {};
  });
  ASSERT_TRUE(ex.ExtractDatabase()) << (shown.empty() ? "" : shown[0]);
  TObjs& m = *structure.Metadata();
  // Also checks each field's link to its owner. The pointer must lead to the very object that
  // ended up in the model, not to a temporary one used while reading, and the name must be that
  // object's.
  auto names = [](const TOwnedNamedList<TFldData>& aFlds, const TDbObj& aOwner) {
    std::vector<std::string> out;
    for (const auto& e : aFlds) {
      EXPECT_EQ(e.Obj->OwnObj, &aOwner) << e.Obj->ObjName();
      EXPECT_EQ(e.Obj->OwnName, aOwner.ObjName()) << e.Obj->ObjName();
      out.push_back(e.Obj->ObjName() + (e.Obj->Nullable ? "" : " not null"));
    }
    return out;
  };
  const TTblData* parent = m.GetTable("public.parent");
  const TTblData* child = m.GetTable("public.child");
  // Stops the test if either table is missing, because both pointers are followed right below.
  ASSERT_TRUE(parent && child);
  EXPECT_EQ(names(parent->Flds, *parent), (std::vector<std::string>{"id not null", "name"}));
  EXPECT_EQ(names(child->Flds, *child), (std::vector<std::string>{"extra"}));
  ASSERT_EQ(m.Viw.Count(), 1);
  const TViwData& viw = *m.Viw.begin()->Obj;
  EXPECT_EQ(names(viw.Flds, viw), (std::vector<std::string>{"id"}));
  int columnQueries = 0;
  for (const TSentQuery& q : RecordedServer().Sent) columnQueries += q.SQL.find(" AS column_name,") != std::string::npos;
  // Two tables and one view take two column queries, one for each kind. A query for each relation
  // would make it three here and grow with the size of the database.
  EXPECT_EQ(columnQueries, 2);
}

TEST_F(PGRecorded, ProgressOfARunWithoutKinds) {
  Serve({1, 2, 3, 4, 5, 6, 8, 9, 10, 11});
  std::vector<int> progress;
  // The maximum is checked at every call, so the scale must not change during a run even though no
  // kinds are selected.
  ex.SetOnProgressUpdate([&](TObject*, int v, int m) {
    EXPECT_EQ(m, 16);
    progress.push_back(v);
  });
  // An empty set selects no kind of object. Readers tied to a kind are then passed over, but their
  // steps are still reported.
  ex.ExtractObjects = TCmpObjSetType{};
  ASSERT_TRUE(ex.ExtractDatabase());
  // The values may repeat or jump, as with 6 twice and 13 to 16, but they do not go back, and the
  // last one is the maximum.
  EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 16, 16}));
  // The schemas are read whatever the kinds; none of the domain group is.
  bool schemas = false, domains = false;
  for (const TSentQuery& q : RecordedServer().Sent) {
    schemas |= q.SQL.find("from pg_catalog.pg_namespace ns") != std::string::npos;
    // Conversions and domains stand for the whole group here: one query of either would set the
    // flag.
    domains |= q.SQL.find("pg_conversion t") != std::string::npos || q.SQL.find("typtype = 'd'") != std::string::npos;
  }
  EXPECT_TRUE(schemas);
  EXPECT_FALSE(domains);
  // The step that parses bodies is announced in the log even when nothing was read that has a
  // body.
  EXPECT_NE(std::find(log.begin(), log.end(), "Parsing bodies..."), log.end());
}

}  // namespace
