// MySQL script parser: the scanner (names, variables, introducers, comments,
// versioned comments), the statement loop and its reports, tables, keys and
// indexes, views, routines, triggers and the stored texts of the live reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {
namespace {

using T = TDBFieldType;

struct TMySQLReport {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
};

std::string ReadShopScript() {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/mysql/shop-v2.sql", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MySQLParserTest : public testing::Test {
 protected:
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbMySQL);
    parser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                   TDbObject aObjType, TDbOperation aOperation, const std::string&,
                                   TObject*&) { reports.push_back({aText, aTyp, aObjName, aObjType, aOperation}); };
    parser.OnErrorMessage = [this](TObject*, const std::string& aText) { announced.push_back(aText); };
  }

  void CaseSensitive(bool aValue) {
    model.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = aValue;
  }

  // Parses the text as a script file.
  void Parse(const std::string& aText) {
    const auto dir = testutil::ProcessTempDir("mysqlparser") / testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    file = (dir / "script.sql").generic_string();
    std::ofstream(file, std::ios::binary) << aText;
    parser.SetScriptFileName(file);
    parser.ParseFile(file, &model);
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
    return result;
  }

  TCtrData* ConstraintOf(const std::string& aTable, TConstraintType aType) const {
    for (const auto& e : model.Ctr) {
      auto* c = dynamic_cast<TCtrData*>(e.Obj.get());
      if (c && c->TblName() == aTable && c->ctType() == aType) return c;
    }
    return nullptr;
  }
  static std::vector<std::string> Names(const TOwnedNamedList<TFldData>& aList) {
    std::vector<std::string> result;
    for (const auto& e : aList) result.push_back(e.Name);
    return result;
  }

  TObjs model;
  TMySQLParser parser;
  std::string file;
  std::vector<TMySQLReport> reports;
  std::vector<std::string> announced;
};

// ---- tables ------------------------------------------------------------------

TEST_F(MySQLParserTest, ShowCreateTableTextReadsWhole) {
  CaseSensitive(true);
  Parse(
      "CREATE TABLE `orders` (\n"
      "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
      "  `code` varchar(20) CHARACTER SET latin1 COLLATE latin1_bin NOT NULL,\n"
      "  `customer_id` int(11) DEFAULT NULL,\n"
      "  `changed` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
      "  PRIMARY KEY (`id`),\n"
      "  UNIQUE KEY `uk_code` (`code`),\n"
      "  KEY `ix_code` (`code`(8)),\n"
      "  CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customers` (`id`) ON DELETE CASCADE\n"
      ") ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8 COMMENT='x';\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TTblData* t = model.GetTable("orders");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Names(t->Flds), (std::vector<std::string>{"id", "code", "customer_id", "changed"}));
  EXPECT_TRUE(t->Flds[0]->AutoInc);
  EXPECT_FALSE(t->Flds[0]->Nullable);
  EXPECT_EQ(t->Flds[1]->CharLength, 20);
  EXPECT_EQ(t->Flds[1]->CharSet, "latin1");
  EXPECT_EQ(t->Flds[1]->Collation(), "latin1_bin");
  EXPECT_EQ(t->Flds[2]->DefValue(), "");
  EXPECT_EQ(t->Flds[3]->DefValue(), "CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP");
  EXPECT_EQ(t->MySQLOptions().Engine, "InnoDB");
  // utf8 by the name the server gives it now.
  EXPECT_EQ(t->MySQLOptions().DefCharSet(), "utf8mb3");
  EXPECT_EQ(t->MySQLOptions().AutoIncrement, 0);
  EXPECT_EQ(t->Description(), "x");
  TCtrData* pk = ConstraintOf("orders", TConstraintType::ctPKey);
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(Names(pk->Flds), std::vector<std::string>{"id"});
  TCtrData* fk = model.GetConstraint("fk_customer");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->RefTblName(), "customers");
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  TIdxData* uk = model.GetIndex("orders.uk_code");
  ASSERT_NE(uk, nullptr);
  EXPECT_TRUE(uk->Unique);
  TIdxData* ix = model.GetIndex("orders.ix_code");
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->Flds[0]->CharLength, 8);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Typ, TStatType::stStatement);
  EXPECT_EQ(reports[0].ObjName, "orders");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboTable);

  // MariaDB writes the same defaults as function calls.
  Parse("CREATE TABLE t2 (c timestamp(3) NOT NULL DEFAULT current_timestamp(3) ON UPDATE current_timestamp(3),\n"
        "  d datetime DEFAULT now(), b bit(1) DEFAULT b'0') ENGINE=InnoDB;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TTblData* t2 = model.GetTable("t2");
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->Flds[0]->DefValue(), "CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3)");
  EXPECT_EQ(t2->Flds[1]->DefValue(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(t2->Flds[2]->DefValue(), "b'0'");
}

TEST_F(MySQLParserTest, DataTypesAttributesAndDefaults) {
  CaseSensitive(false);
  Parse(
      "CREATE TABLE t (a int(11) unsigned NOT NULL, b varchar(50), c decimal(10,2) DEFAULT '1.50',\n"
      "  d boolean, e enum('a','b','it''s','C:\\\\x') DEFAULT NULL, f int DEFAULT -1, g double precision,\n"
      "  h national char(3), i set('x','y') NOT NULL DEFAULT 'x', j mediumtext, k year(4), date date,\n"
      "  l tinyint(1) zerofill, m json, n varbinary(16), o point NOT NULL, p char(2) binary COMMENT 'it''s',\n"
      "  q serial);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  auto col = [&](const char* n) { return t->Flds.FindObject(n); };
  EXPECT_EQ(col("A")->FieldType, T::iftInteger);
  EXPECT_EQ(col("A")->Precision, 11);
  EXPECT_TRUE(col("A")->Unsigned);
  EXPECT_FALSE(col("A")->Nullable);
  EXPECT_EQ(col("B")->CharLength, 50);
  EXPECT_EQ(col("C")->Precision, 10);
  EXPECT_EQ(col("C")->Scale, 2);
  // A number in quotes is the number to a numeric column.
  EXPECT_EQ(col("C")->DefValue(), "1.50");
  EXPECT_EQ(col("D")->FieldType, T::iftTinyInt);
  EXPECT_EQ(col("D")->Precision, 1);
  EXPECT_EQ(col("E")->Rare().EnumValues, (std::vector<std::string>{"'a'", "'b'", "'it\\'s'", "'C:\\\\x'"}));
  EXPECT_EQ(col("E")->DefValue(), "");
  EXPECT_EQ(col("F")->DefValue(), "-1");
  EXPECT_EQ(col("G")->FieldType, T::iftDouble);
  EXPECT_EQ(col("H")->FieldType, T::iftNationalChar);
  EXPECT_EQ(col("H")->CharLength, 3);
  EXPECT_EQ(col("I")->FieldType, T::iftSet);
  EXPECT_EQ(col("I")->DefValue(), "'x'");
  EXPECT_EQ(col("J")->FieldType, T::iftMediumText);
  EXPECT_EQ(col("K")->FieldType, T::iftYear);
  // A type word is a name where a name stands.
  EXPECT_EQ(col("date")->FieldType, T::iftDate);
  EXPECT_TRUE(col("L")->ZeroFill);
  EXPECT_EQ(col("M")->FieldType, T::iftLongText);
  EXPECT_EQ(col("N")->FieldType, T::iftVarBinary);
  EXPECT_EQ(col("O")->FieldType, T::iftPoint);
  EXPECT_TRUE(col("P")->Binary);
  EXPECT_EQ(col("P")->Description(), "it's");
  // SERIAL: BIGINT UNSIGNED NOT NULL AUTO_INCREMENT UNIQUE.
  EXPECT_EQ(col("Q")->FieldType, T::iftBigInt);
  EXPECT_TRUE(col("Q")->Unsigned && col("Q")->AutoInc && !col("Q")->Nullable);
  ASSERT_NE(model.GetIndex("T.Q"), nullptr);
  EXPECT_TRUE(model.GetIndex("T.Q")->Unique);

  // The server's own display width of an integer type is no width.
  Parse("CREATE TABLE w (a int(11), b int(10) unsigned, c tinyint(4), d bigint(20) unsigned, e int(5));\n");
  TTblData* w = model.GetTable("W");
  ASSERT_NE(w, nullptr);
  for (const char* n : {"A", "B", "C", "D"}) EXPECT_EQ(w->Flds.FindObject(n)->Precision, 0) << n;
  EXPECT_EQ(w->Flds.FindObject("E")->Precision, 5);

  Parse("CREATE TABLE u (a whatever(3));\n");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().front(), "Invalid field-type: <Ident> WHATEVER");
}

// Every name the server takes for a column type, with the words that may
// follow it, as the model keeps it: the type, where a length goes (digits
// or characters), the character set a national type brings, and the marks
// of JSON, BOOL and SERIAL. A name the reader does not know is refused.
TEST(MySQLParserTypes, EveryTypeNameReadsAsTheServerKeepsIt) {
  struct Case {
    const char* Text;  // the type as written after the column's name
    T Type;
    std::int32_t Precision = 0;
    std::int32_t Scale = 0;
    std::int32_t CharLength = 0;
    const char* CharSet = "";
    const char* Subtype = "";
    bool Serial = false;
    const char* Error = "";  // the first error, if any
  };
  const Case kCases[] = {
      // Integers: INTEGER is INT, BOOL and BOOLEAN are TINYINT(1), the
      // server's own display width is none.
      {"INT", T::iftInteger},
      {"INTEGER(5)", T::iftInteger, 5},
      {"int(11)", T::iftInteger},
      {"INT(10) UNSIGNED", T::iftInteger},
      {"TINYINT", T::iftTinyInt},
      {"TINYINT(1)", T::iftTinyInt, 1},
      {"TINYINT(4)", T::iftTinyInt},
      {"BOOL", T::iftTinyInt, 1},
      {"bool", T::iftTinyInt, 1},
      {"BOOL(3)", T::iftTinyInt, 3},
      {"BOOLEAN", T::iftTinyInt, 1},
      {"Boolean(2)", T::iftTinyInt, 2},
      {"SMALLINT(6)", T::iftSmallInt},
      {"SMALLINT(3)", T::iftSmallInt, 3},
      {"MEDIUMINT", T::iftMediumInt},
      {"BIGINT(20)", T::iftBigInt},
      {"BIGINT(8)", T::iftBigInt, 8},
      {"INT1", T::iftTinyInt},
      {"INT2", T::iftSmallInt},
      {"INT3", T::iftMediumInt},
      {"MIDDLEINT", T::iftMediumInt},
      {"INT4(7)", T::iftInteger, 7},
      {"INT8", T::iftBigInt},
      {"SERIAL", T::iftBigInt, 0, 0, 0, "", "", true},
      {"BIT(3)", T::iftBit, 3},
      {"YEAR", T::iftYear},
      {"YEAR(4)", T::iftYear},
      {"YEAR(2)", T::iftYear, 2},
      // Approximate and exact numbers: REAL is DOUBLE, DEC, NUMERIC and FIXED
      // are DECIMAL.
      {"REAL", T::iftDouble},
      {"DOUBLE", T::iftDouble},
      {"DOUBLE PRECISION(10,4)", T::iftDouble, 10, 4},
      {"double precision", T::iftDouble},
      {"FLOAT", T::iftFloat},
      {"FLOAT(7,3)", T::iftFloat, 7, 3},
      {"FLOAT4", T::iftFloat},
      {"FLOAT8", T::iftDouble},
      {"DECIMAL(10,2)", T::iftDecimal, 10, 2},
      {"DEC(5)", T::iftDecimal, 5},
      {"NUMERIC(8,3)", T::iftDecimal, 8, 3},
      {"FIXED(6,2)", T::iftDecimal, 6, 2},
      // Characters: the length counts characters; CHAR VARYING is VARCHAR,
      // and a national type VARCHAR is in the national character set.
      {"CHAR(3)", T::iftChar, 0, 0, 3},
      {"CHARACTER(4)", T::iftChar, 0, 0, 4},
      {"CHAR VARYING(5)", T::iftVarchar, 0, 0, 5},
      {"CHARACTER VARYING(6)", T::iftVarchar, 0, 0, 6},
      {"VARCHAR(7)", T::iftVarchar, 0, 0, 7},
      {"NATIONAL CHAR(3)", T::iftNationalChar, 0, 0, 3},
      {"NATIONAL CHARACTER(2)", T::iftNationalChar, 0, 0, 2},
      {"NATIONAL VARCHAR(4)", T::iftVarchar, 0, 0, 4, "utf8mb3"},
      {"NATIONAL CHAR VARYING(5)", T::iftVarchar, 0, 0, 5, "utf8mb3"},
      {"NATIONAL CHARACTER VARYING(6)", T::iftVarchar, 0, 0, 6, "utf8mb3"},
      {"NATIONAL VARCHAR(8) CHARACTER SET latin1", T::iftVarchar, 0, 0, 8, "latin1"},
      {"NCHAR(2)", T::iftNationalChar, 0, 0, 2},
      {"NCHAR VARYING(3)", T::iftVarchar, 0, 0, 3, "utf8mb3"},
      {"NVARCHAR(4)", T::iftVarchar, 0, 0, 4, "utf8mb3"},
      {"NVARCHAR VARYING(5)", T::iftVarchar, 0, 0, 5, "utf8mb3"},
      {"BINARY(8)", T::iftBinary, 0, 0, 8},
      {"VARBINARY(9)", T::iftVarBinary, 0, 0, 9},
      // Texts and blobs: LONG and LONG VARCHAR are MEDIUMTEXT, LONG
      // VARBINARY MEDIUMBLOB; a length of theirs is digits.
      {"TINYTEXT", T::iftTinyText},
      {"TEXT", T::iftText},
      {"TEXT(100)", T::iftText, 100},
      {"MEDIUMTEXT", T::iftMediumText},
      {"LONGTEXT", T::iftLongText},
      {"TINYBLOB", T::iftTinyBlob},
      {"BLOB(50)", T::iftBlob, 50},
      {"MEDIUMBLOB", T::iftMediumBlob},
      {"LONGBLOB", T::iftLongBlob},
      {"LONG", T::iftMediumText},
      {"LONG VARCHAR", T::iftMediumText},
      {"LONG CHAR VARYING", T::iftMediumText},
      {"LONG VARBINARY", T::iftMediumBlob},
      {"JSON", T::iftLongText, 0, 0, 0, "", "JSON"},
      {"`json`", T::iftLongText, 0, 0, 0, "", "JSON"},
      {"JSON CHARACTER SET utf8mb4", T::iftLongText, 0, 0, 0, "", "JSON"},
      {"ENUM('a','b')", T::iftEnum},
      {"SET('x')", T::iftSet},
      // Dates and times.
      {"DATE", T::iftDate},
      {"TIME", T::iftTime},
      {"TIME(3)", T::iftTime, 3},
      {"DATETIME(6)", T::iftDateTime, 6},
      {"TIMESTAMP", T::iftTimeStamp},
      {"timestamp(3)", T::iftTimeStamp, 3},
      // Spatial types.
      {"GEOMETRY", T::iftGeometry},
      {"POINT", T::iftPoint},
      {"CURVE", T::iftCurve},
      {"LINESTRING", T::iftLineString},
      {"SURFACE", T::iftSurface},
      {"POLYGON", T::iftPolygon},
      {"GEOMETRYCOLLECTION", T::iftGeometryCollection},
      {"MULTIPOINT", T::iftMultiPoint},
      {"MULTICURVE", T::iftMultiCurve},
      {"MULTILINESTRING", T::iftMultiLineString},
      {"MULTISURFACE", T::iftMultiSurface},
      {"MULTIPOLYGON", T::iftMultiPolygon},
      // Refused: a name no type has, a word of the word table that is no
      // type, a type word in back-ticks, and a national or LONG form cut short.
      {"WHATEVER(3)", T::iftUnknown, 3, 0, 0, "", "", false, "Invalid field-type: <Ident> WHATEVER"},
      {"KEY", T::iftUnknown, 0, 0, 0, "", "", false, "Invalid field-type: KEY KEY"},
      {"`int`", T::iftUnknown, 0, 0, 0, "", "", false, "Invalid field-type: <Ident> INT"},
      {"NATIONAL TEXT", T::iftNationalChar, 0, 0, 0, "", "", false, "Missing: CHARACTER (TEXT)"},
      {"LONG CHAR", T::iftMediumText, 0, 0, 0, "", "", false, "Must be: VARYING"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Text);
    TObjs model;
    model.SetDatabaseType(TDatabaseType::dbMySQL);
    model.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = false;
    TMySQLParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.ParseScript({std::string("CREATE TABLE t (c ") + c.Text + ");"}, &model);
    std::string error;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err && error.empty()) error = m->Msg;
    EXPECT_EQ(error, c.Error);
    const TTblData* t = model.GetTable("T");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Flds.Count(), 1);
    const TFldData& f = *t->Flds[0];
    EXPECT_EQ(f.FieldType, c.Type);
    EXPECT_EQ(f.Precision, c.Precision);
    EXPECT_EQ(f.Scale, c.Scale);
    EXPECT_EQ(f.CharLength, c.CharLength);
    EXPECT_EQ(f.CharSet, c.CharSet);
    EXPECT_EQ(f.BlobSubTypeIdent(), c.Subtype);
    EXPECT_EQ(f.Unsigned && f.AutoInc && !f.Nullable, c.Serial);
    EXPECT_EQ(model.GetIndex("T.C") != nullptr, c.Serial);
  }
}

TEST_F(MySQLParserTest, KeysIndexesAndForeignKeys) {
  CaseSensitive(true);
  Parse(
      "CREATE TABLE p (id INT PRIMARY KEY, a INT, b INT, c TEXT,\n"
      "  UNIQUE KEY uk (a), UNIQUE (b), UNIQUE ub (a, b), KEY k1 (a) USING BTREE, KEY k2 USING HASH (b),\n"
      "  INDEX (b), FULLTEXT KEY ft (c)) TYPE=HEAP;\n"
      "CREATE TABLE c (id INT, p_id INT, q_id INT,\n"
      "  CONSTRAINT fk FOREIGN KEY (p_id) REFERENCES p (id) ON UPDATE NO ACTION ON DELETE SET NULL,\n"
      "  FOREIGN KEY (q_id) REFERENCES p);\n"
      "CREATE UNIQUE INDEX ux ON c (q_id);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TCtrData* pk = ConstraintOf("p", TConstraintType::ctPKey);
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(Names(pk->Flds), std::vector<std::string>{"id"});
  // Every unique key is a unique index, named as written or after its first
  // column, as the server names it.
  std::vector<std::string> uniques;
  for (const auto& e : model.Idx)
    if (auto* u = dynamic_cast<TIdxData*>(e.Obj.get()); u && u->Unique)
      uniques.push_back(u->ObjName() + ":" + JoinLines(Names(u->Flds), ","));
  std::sort(uniques.begin(), uniques.end());
  EXPECT_EQ(uniques, (std::vector<std::string>{"b:b", "ub:a,b", "uk:a", "ux:q_id"}));
  EXPECT_EQ(ConstraintOf("p", TConstraintType::ctUnique), nullptr);
  EXPECT_EQ(model.GetIndex("p.k1")->Rare().IndexOptions.Using, "BTREE");
  EXPECT_EQ(model.GetIndex("p.k2")->Rare().IndexOptions.Using, "HASH");
  // An index without a name takes its first column's, numbered on when that is taken.
  ASSERT_NE(model.GetIndex("p.b_2"), nullptr);
  EXPECT_FALSE(model.GetIndex("p.b_2")->Unique);
  EXPECT_TRUE(model.GetIndex("p.ft")->FullText);
  EXPECT_EQ(model.GetTable("p")->MySQLOptions().Engine, "MEMORY");
  TCtrData* fk = model.GetConstraint("fk");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaNoAction);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaNull);
  EXPECT_EQ(Names(fk->RefFlds), std::vector<std::string>{"id"});
  // Without a column list the key refers to the primary key read before.
  TCtrData* unnamed = nullptr;
  for (const auto& e : model.Ctr)
    if (auto* f = dynamic_cast<TCtrData*>(e.Obj.get()); f && f->ctType() == TConstraintType::ctFKey && f != fk)
      unnamed = f;
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(Names(unnamed->RefFlds), std::vector<std::string>{"id"});
  ASSERT_NE(model.GetIndex("c.ux"), nullptr);
  EXPECT_EQ(model.GetIndex("c.ux")->TblName, "c");
}

// Character sets and collations in the server's form: the table's and a
// column's, each given as written.
TEST_F(MySQLParserTest, CharacterSetsInTheServersForm) {
  CaseSensitive(true);
  struct Case {
    const char* Table;    // the table options
    const char* Column;   // the column's attributes
    const char* CharSet;  // the table's, then the column's, as read
    const char* Collation;
    const char* ColumnCharSet;
    const char* ColumnCollation;
  };
  const Case cases[] = {
      {"DEFAULT CHARSET=utf8", "", "utf8mb3", "", "", ""},
      {"CHARSET=UTF8MB3 COLLATE=utf8mb3_general_ci", "", "utf8mb3", "", "", ""},
      {"COLLATE=utf8_general_ci", "", "utf8mb3", "", "", ""},
      {"COLLATE utf8mb4_unicode_ci", "", "utf8mb4", "utf8mb4_unicode_ci", "", ""},
      {"CHARSET=utf8", "CHARACTER SET utf8 COLLATE utf8_general_ci", "utf8mb3", "", "", ""},
      {"CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci", "COLLATE utf8mb4_unicode_ci", "utf8mb4", "utf8mb4_unicode_ci", "",
       ""},
      {"CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci", "CHARACTER SET utf8mb4", "utf8mb4", "utf8mb4_unicode_ci",
       "utf8mb4", ""},
      {"CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci", "CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci", "utf8mb4",
       "utf8mb4_unicode_ci", "utf8mb4", ""},
      {"CHARSET=latin1", "COLLATE utf8mb4_bin", "latin1", "", "utf8mb4", "utf8mb4_bin"},
      {"", "CHARACTER SET latin1 COLLATE latin1_swedish_ci", "", "", "latin1", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "t" + std::to_string(++n);
    SCOPED_TRACE(name);
    Parse("CREATE TABLE " + name + " (a varchar(5) " + c.Column + ") " + c.Table + ";\n");
    ASSERT_TRUE(Errors().empty()) << Errors().front();
    TTblData* t = model.GetTable(name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->MySQLOptions().DefCharSet(), c.CharSet);
    EXPECT_EQ(t->MySQLOptions().DefCollate, c.Collation);
    EXPECT_EQ(t->Flds[0]->CharSet, c.ColumnCharSet);
    EXPECT_EQ(t->Flds[0]->Collation(), c.ColumnCollation);
  }
}

// What the server makes of a script's keys and types, read so from the script.
TEST_F(MySQLParserTest, KeysAndTypesAsTheServerKeepsThem) {
  CaseSensitive(true);
  Parse(
      "CREATE TABLE p (id int PRIMARY KEY, y YEAR, z year(4), doc JSON,\n"
      "  d longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin CHECK (json_valid(`d`)), e longtext CHECK (e <> ''));\n"
      "CREATE TABLE c (p1 int, p2 int, p3 int, p4 int, p5 int, KEY k4 (p4, p1),\n"
      "  CONSTRAINT named FOREIGN KEY (p1) REFERENCES p (id) ON DELETE RESTRICT ON UPDATE RESTRICT,\n"
      "  FOREIGN KEY (p2) REFERENCES p (id), FOREIGN KEY ix3 (p3) REFERENCES p (id),\n"
      "  FOREIGN KEY (p4) REFERENCES p (id));\n"
      "ALTER TABLE c ADD FOREIGN KEY (p5) REFERENCES p (id);\n");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  parser.Link_Depend();
  TTblData* p = model.GetTable("p");
  ASSERT_NE(p, nullptr);
  // The primary key's column is NOT NULL; YEAR is year(4).
  EXPECT_FALSE(p->Flds.FindObject("id")->Nullable);
  EXPECT_EQ(p->Flds.FindObject("y")->Precision, 0);
  EXPECT_EQ(p->Flds.FindObject("z")->Precision, 0);
  // JSON, and the LONGTEXT with its check that MariaDB writes for it.
  for (const char* json : {"doc", "d"}) {
    SCOPED_TRACE(json);
    const TFldData* f = p->Flds.FindObject(json);
    EXPECT_EQ(f->FieldType, T::iftLongText);
    EXPECT_EQ(f->BlobSubTypeIdent(), "JSON");
    EXPECT_EQ(f->CharSet, "");
    EXPECT_EQ(f->Collation(), "");
  }
  EXPECT_EQ(p->Flds.FindObject("e")->BlobSubTypeIdent(), "");
  // Any other check of the column is the column's own, as MariaDB keeps it.
  EXPECT_EQ(p->Flds.FindObject("e")->CheckDef(), "(e <> '')");
  EXPECT_EQ(ConstraintOf("p", TConstraintType::ctCheck), nullptr);
  // RESTRICT is the server's default, written by neither.
  TCtrData* named = model.GetConstraint("named");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->OnDelete, TUDAction::udaNoAction);
  EXPECT_EQ(named->OnUpdate, TUDAction::udaNoAction);
  // Unnamed foreign keys take the server's names, numbered on.
  for (const char* fk : {"c_ibfk_1", "c_ibfk_2", "c_ibfk_3", "ix3"}) EXPECT_NE(model.GetConstraint(fk), nullptr) << fk;
  // Each key that no index begins with has the server's index: named as
  // the constraint, or as its column where the server named the key.
  std::vector<std::string> indexes;
  for (const auto& e : model.Idx)
    if (auto* idx = dynamic_cast<TIdxData*>(e.Obj.get()))
      indexes.push_back(idx->TblName + "." + idx->ObjName() + ":" + JoinLines(Names(idx->Flds), ","));
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{"c.ix3:p3", "c.k4:p4,p1", "c.named:p1", "c.p2:p2", "c.p5:p5"}));
}

// A dump writes the same options on every table: the tables share one copy,
// and a table whose options change afterwards gets its own.
TEST_F(MySQLParserTest, TablesOfEqualOptionsShareThem) {
  Parse(
      "CREATE TABLE a (id INT) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
      "CREATE TABLE b (id INT) ENGINE=InnoDB AUTO_INCREMENT=7 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
      "CREATE TABLE c (id INT) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
      "CREATE TABLE d (id INT) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
      "ALTER TABLE b AUTO_INCREMENT = 100;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  const TTblData* a = model.GetTable("a");
  const TTblData* b = model.GetTable("b");
  const TTblData* c = model.GetTable("c");
  const TTblData* d = model.GetTable("d");
  ASSERT_TRUE(a && b && c && d);
  // utf8mb4 alone names the set's default collation, as the server keeps it.
  EXPECT_EQ(&a->MySQLOptions(), &d->MySQLOptions());
  EXPECT_NE(&a->MySQLOptions(), &c->MySQLOptions());
  EXPECT_EQ(c->MySQLOptions().Engine, "MyISAM");
  EXPECT_EQ(a->MySQLOptions().Engine, "InnoDB");
  // The ALTER gave b a copy of its own: a keeps its counter.
  EXPECT_NE(&a->MySQLOptions(), &b->MySQLOptions());
  EXPECT_EQ(b->MySQLOptions().AutoIncrement, 100);
  EXPECT_EQ(a->MySQLOptions().AutoIncrement, 0);
  EXPECT_EQ(b->MySQLOptions().DefCollate, a->MySQLOptions().DefCollate);
  EXPECT_FALSE(a->HasRare());
}

TEST_F(MySQLParserTest, AlterTable) {
  Parse(
      "CREATE TABLE t (id INT NOT NULL, c VARCHAR(10));\n"
      "ALTER TABLE t MODIFY COLUMN c VARCHAR(100) NOT NULL;\n"
      "ALTER TABLE t AUTO_INCREMENT = 100;\n"
      "ALTER TABLE t ADD PRIMARY KEY (id), ADD COLUMN x INT AFTER id;\n"
      "/*!40000 ALTER TABLE `t` DISABLE KEYS */;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TTblData* t = model.GetTable("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Names(t->Flds), (std::vector<std::string>{"id", "x", "c"}));
  EXPECT_EQ(t->Flds.FindObject("c")->CharLength, 100);
  EXPECT_FALSE(t->Flds.FindObject("c")->Nullable);
  EXPECT_EQ(t->MySQLOptions().AutoIncrement, 100);
  EXPECT_NE(ConstraintOf("t", TConstraintType::ctPKey), nullptr);

  // A DROP clause is applied (see DropFormsOfUpdateScriptsAreReadAndReported).
  Parse("ALTER TABLE t DROP COLUMN x;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_FALSE(parser.MsgManager()->IsWrn());
  EXPECT_EQ(Names(t->Flds), (std::vector<std::string>{"id", "c"}));
}

TEST_F(MySQLParserTest, GeneratedColumnsPartitioningAndChecksAreKept) {
  CaseSensitive(true);
  Parse(
      "CREATE TABLE g (a INT, v VARCHAR(9) AS (CONCAT(a, 'x')) VIRTUAL, s INT GENERATED ALWAYS AS (a * 2) STORED,\n"
      "  p INT AS (a) PERSISTENT, c INT CHECK (c > 0), CHECK (a > 0), CONSTRAINT ck CHECK (a < 9), CHECK (a <> 5),\n"
      "  PRIMARY KEY (a) COMMENT 'key')\n"
      "/*!50100 PARTITION BY RANGE (a)\n(PARTITION p0 VALUES LESS THAN (10) ENGINE = InnoDB,\n"
      " PARTITION p1 VALUES LESS THAN MAXVALUE ENGINE = InnoDB) */;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TTblData* t = model.GetTable("g");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Flds.FindObject("v")->Rare().GeneratedAs, "(CONCAT(a, 'x'))");
  EXPECT_FALSE(t->Flds.FindObject("v")->Persisted);
  EXPECT_EQ(t->Flds.FindObject("s")->Rare().GeneratedAs, "(a * 2)");
  EXPECT_TRUE(t->Flds.FindObject("s")->Persisted);
  EXPECT_TRUE(t->Flds.FindObject("p")->Persisted);
  // One line, without the end of the versioned comment.
  EXPECT_EQ(t->Rare().Partition1,
            "RANGE (a) (PARTITION p0 VALUES LESS THAN (10) ENGINE = InnoDB, PARTITION p1 VALUES LESS THAN MAXVALUE "
            "ENGINE = InnoDB)");
  EXPECT_EQ(ConstraintOf("g", TConstraintType::ctPKey)->Description(), "key");
  // A check written in its column is the column's; MariaDB names the
  // unnamed checks of the table CONSTRAINT_<n>.
  EXPECT_EQ(t->Flds.FindObject("c")->CheckDef(), "(c > 0)");
  std::vector<std::string> checks;
  for (const auto& e : model.Ctr)
    if (auto* c = dynamic_cast<TCtrData*>(e.Obj.get()); c && c->ctType() == TConstraintType::ctCheck)
      checks.push_back(c->ObjName() + "/" + c->SysName());
  std::sort(checks.begin(), checks.end());
  EXPECT_EQ(checks, (std::vector<std::string>{"/CONSTRAINT_1", "/CONSTRAINT_2", "ck/"}));
}

// The session character set a view, routine or trigger is made in, as the
// script's SET NAMES (its COLLATE) or a dump's SET character_set_client and
// collation_connection put it; a restore from a variable or DEFAULT leaves
// it unknown.
TEST_F(MySQLParserTest, ObjectsKeepTheSessionCharacterSetTheScriptSays) {
  CaseSensitive(true);
  Parse(
      "CREATE TABLE t (a int);\n"
      "CREATE VIEW v0 AS SELECT a FROM t;\n"
      "/*!40101 SET NAMES utf8mb4 */;\n"
      "CREATE VIEW v1 AS SELECT a FROM t;\n"
      "SET NAMES latin1 COLLATE latin1_german1_ci;\n"
      "CREATE PROCEDURE p1() SELECT 1;\n"
      "/*!50003 SET @saved_cs_client      = @@character_set_client */ ;\n"
      "/*!50003 SET character_set_client  = utf8mb3 */ ;\n"
      "/*!50003 SET collation_connection  = utf8mb3_general_ci */ ;\n"
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;\n"
      "/*!50003 SET character_set_client  = @saved_cs_client */ ;\n"
      "CREATE PROCEDURE p2() SELECT 1;\n");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(model.GetView("v0")->Charset, TMySQLClientCharset{});
  EXPECT_EQ(model.GetView("v1")->Charset, (TMySQLClientCharset{"utf8mb4", ""}));
  EXPECT_EQ(model.GetProcedure("p1")->MySQLContext.Charset, (TMySQLClientCharset{"latin1", "latin1_german1_ci"}));
  EXPECT_EQ(model.GetTrigger("tr")->MySQLContext.Charset, (TMySQLClientCharset{"utf8mb3", "utf8mb3_general_ci"}));
  EXPECT_EQ(model.GetProcedure("p2")->MySQLContext.Charset, TMySQLClientCharset{});
}

// What the server keeps with a routine or trigger besides its text: the
// sql_mode in force where the script creates it, and its DEFINER; the
// characteristics that are the server's defaults go unsaid.
TEST_F(MySQLParserTest, RoutinesKeepTheirSqlModeDefinerAndCharacteristics) {
  CaseSensitive(true);
  Parse(
      "CREATE TABLE t (a int);\n"
      "CREATE PROCEDURE p0() SELECT 1;\n"
      "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
      "CREATE DEFINER=`Shop``s`@`%` PROCEDURE p1() LANGUAGE SQL NOT DETERMINISTIC CONTAINS SQL SQL SECURITY DEFINER "
      "SELECT 1;\n"
      "/*!50003 SET sql_mode = 'error_for_division_by_zero, STRICT_TRANS_TABLES' */ ;\n"
      "CREATE DEFINER=root@localhost FUNCTION f(a INT UNSIGNED) RETURNS INT DETERMINISTIC READS SQL DATA RETURN a;\n"
      "SET @@SESSION.sql_mode = '';\n"
      "CREATE DEFINER='app'@'10.0.%' PROCEDURE p2() SQL SECURITY INVOKER SELECT 1;\n"
      "SET GLOBAL sql_mode = 'ANSI';\n"
      "CREATE DEFINER=CURRENT_USER() TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;\n"
      "SET STATEMENT sql_mode = 'ANSI_QUOTES', max_statement_time = 5 FOR CREATE DEFINER=`x`@`y` PROCEDURE p3() "
      "SELECT 1;\n"
      "SET sql_mode = @OLD_SQL_MODE;\n"
      "CREATE PROCEDURE p4() SELECT 1;\n");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  struct Expected {
    const char* Name;
    std::optional<std::string> SqlMode;
    const char* Definer;
  };
  const Expected routines[] = {{"p0", std::nullopt, ""},
                               {"p1", "NO_AUTO_VALUE_ON_ZERO", "`Shop``s`@`%`"},
                               {"f", "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO", "`root`@`localhost`"},
                               {"p2", "", "`app`@`10.0.%`"},
                               {"p3", "ANSI_QUOTES", "`x`@`y`"},
                               {"p4", std::nullopt, ""}};
  for (const Expected& e : routines) {
    SCOPED_TRACE(e.Name);
    const TPrcData* prc = model.GetProcedure(e.Name);
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(prc->MySQLContext.SqlMode, e.SqlMode);
    EXPECT_EQ(prc->MySQLContext.Definer, e.Definer);
  }
  // A global mode is not the session's; CURRENT_USER is whoever runs it.
  const TTrgData* trigger = model.GetTrigger("tr");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->MySQLContext.SqlMode, std::optional<std::string>(""));
  EXPECT_EQ(trigger->MySQLContext.Definer, "");
  using O = TMySQLProcOptions;
  EXPECT_TRUE(model.GetProcedure("p1")->MySqlOptions.Empty());
  EXPECT_EQ(model.GetProcedure("f")->MySqlOptions, (TMySqlProcOptionsSet{O::mpDeterministic, O::mpReadsSqlData}));
  EXPECT_EQ(model.GetProcedure("p2")->MySqlOptions, (TMySqlProcOptionsSet{O::mpSqlSecurityInvoker}));
  EXPECT_TRUE(model.GetProcedure("f")->Params[0]->Unsigned);
}

// ---- scanner and statement loop ------------------------------------------------------

TEST_F(MySQLParserTest, CaseRules) {
  CaseSensitive(false);
  Parse("CREATE TABLE `MyTab` (a INT);\nCREATE TABLE mytab (b INT);\n");
  EXPECT_EQ(model.Tbl.Count(), 1);
  EXPECT_NE(model.GetTable("MYTAB"), nullptr);

  model.Clear();
  CaseSensitive(true);
  Parse("CREATE TABLE `MyTab` (a INT);\nCREATE TABLE mytab (b INT);\n");
  EXPECT_EQ(model.Tbl.Count(), 2);
  EXPECT_NE(model.GetTable("MyTab"), nullptr);
  EXPECT_NE(model.GetTable("mytab"), nullptr);
}

TEST_F(MySQLParserTest, ScannerWords) {
  CaseSensitive(false);
  parser.SetObjs(&model);
  auto symbols = [&](const std::string& aText) {
    parser.SetBuffer(aText);
    std::vector<std::string> result;
    for (parser.NextSym(); !(parser.Sy == syEOF && parser.AtEnd()); parser.NextSym())
      result.push_back(std::to_string(parser.Sy) + ":" + parser.Ident);
    return result;
  };
  EXPECT_EQ(symbols("@@global.sql_mode @x"),
            (std::vector<std::string>{"1:@@GLOBAL", "15:", "1:SQL_MODE", "1:@X"}));
  EXPECT_EQ(symbols("_utf8'a'"), (std::vector<std::string>{"45:_utf8", "3:"}));
  // A comment to the end of the line; a "#" in a string is no comment.
  EXPECT_EQ(symbols("a # comment\r\nb '#c'"), (std::vector<std::string>{"1:A", "1:B", "3:"}));
  EXPECT_EQ(parser.Comment, " comment\r");
  CaseSensitive(true);
  EXPECT_EQ(symbols("@@global.x `select`"), (std::vector<std::string>{"1:@@global", "15:", "1:x", "1:select"}));
}

TEST_F(MySQLParserTest, StatementsAndReports) {
  Parse(
      "USE shop;\n"
      "SET NAMES 'utf8';\n"
      "SET @a = 1, b = (1 + 2);\n"
      "INSERT INTO t VALUES (1, 'x;y', 'O\\'Brien');\n"
      "LOCK TABLES t WRITE; UNLOCK TABLES;\n"
      "COMMIT;\n"
      "SELECT 1;\n"
      "BOGUS 1;\n");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Missing: DDL-statement. <Proc: ParseText>",
                                               "Missing: DDL-statement. <Proc: ParseText>"}));
  // Every statement is reported, also those that build nothing here (the
  // executor sends them); the statement the script reader refuses is not.
  ASSERT_EQ(reports.size(), 8u);
  EXPECT_EQ(reports[0].Typ, TStatType::stConnect);
  EXPECT_EQ(reports[0].ObjName, "shop");
  EXPECT_EQ(parser.ConnectionOptions().DatabaseName, "shop");
  EXPECT_EQ(reports[1].Typ, TStatType::stSetNames);
  EXPECT_EQ(model.MySQLServerOptions().Names, "'utf8'");
  EXPECT_EQ(reports[2].Typ, TStatType::stStatement);
  EXPECT_EQ(reports[2].Text, "SET @a = 1, b = (1 + 2)");
  EXPECT_EQ(reports[3].Typ, TStatType::stInsert);
  EXPECT_EQ(reports[3].ObjName, "t");
  EXPECT_EQ(reports[3].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[3].Operation, TDbOperation::odbInsert);
  EXPECT_EQ(reports[3].Text, "INSERT INTO t VALUES (1, 'x;y', 'O\\'Brien')");
  EXPECT_EQ(reports[4].Text, "LOCK TABLES t WRITE");
  EXPECT_EQ(reports[5].Text, "UNLOCK TABLES");
  EXPECT_EQ(reports[6].Typ, TStatType::st_Commit);
  EXPECT_EQ(reports[7].Typ, TStatType::stStatement);
  EXPECT_EQ(reports[7].Text, "SELECT 1");
  // Only the first error is announced, with the place it was found.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_NE(announced[0].find("Script: " + file + " Line:8"), std::string::npos) << announced[0];
}

// A partition operation the partitioning read cannot follow is warned
// about; one on rows only is passed over with an information; the script
// is read on.
TEST_F(MySQLParserTest, PartitionOperationsTheModelCannotFollowAreWarnedAbout) {
  Parse(
      "CREATE TABLE n (id INT NOT NULL) PARTITION BY HASH (id) PARTITIONS 2;\n"
      "ALTER TABLE n DROP PARTITION p9;\n"
      "ALTER TABLE n TRUNCATE PARTITION ALL;\n"
      "CREATE TABLE later (a INT);\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_NE(model.GetTable("later"), nullptr);
  EXPECT_EQ(model.GetTable("n")->Rare().Partition1, "HASH (id) PARTITIONS 2");
  std::vector<std::string> infos, warnings;
  for (const auto& m : parser.MsgManager()->Messages())
    (m->MsgType == TMsgType::mt_Inf ? infos : warnings).push_back(m->Msg);
  EXPECT_EQ(infos, std::vector<std::string>{"Not compared: ALTER TABLE n TRUNCATE PARTITION ALL passed over"});
  EXPECT_EQ(warnings, std::vector<std::string>{"Not applied to the model: ALTER TABLE n DROP PARTITION p9"});
}

TEST_F(MySQLParserTest, StatementsThatBuildNothingArePassedOverWithAnInformation) {
  Parse(
      "SELECT 'x;y' AS info;\n"
      "source more.sql\n"
      "  \\. more.sql\n"
      "CALL p(1);\n"
      "SHOW TABLES;\n"
      "\\d //\n"
      "CREATE TABLE t (a INT)//\n"
      "\\d ;\n"
      "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t;\n"
      "ALTER DATABASE db CHARACTER SET utf8;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_NE(model.GetTable("t"), nullptr);
  std::vector<std::string> infos, warnings;
  for (const auto& m : parser.MsgManager()->Messages())
    (m->MsgType == TMsgType::mt_Inf ? infos : warnings).push_back(m->Msg);
  EXPECT_EQ(infos, (std::vector<std::string>{"Not compared: SELECT statement passed over",
                                             "Not compared: client command source more.sql passed over",
                                             "Not compared: client command \\. more.sql passed over",
                                             "Not compared: CALL statement passed over",
                                             "Not compared: SHOW statement passed over"}));
  EXPECT_EQ(warnings, (std::vector<std::string>{"Not compared: CREATE EVENT statement passed over",
                                                "Not compared: ALTER DATABASE statement passed over"}));
  // What the server runs is reported for the executor; the client's own
  // commands are not.
  std::vector<std::string> texts;
  for (const TMySQLReport& r : reports) texts.push_back(r.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"SELECT 'x;y' AS info", "CALL p(1)", "SHOW TABLES",
                                             "CREATE TABLE t (a INT)",
                                             "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t",
                                             "ALTER DATABASE db CHARACTER SET utf8"}));
}

TEST_F(MySQLParserTest, DropFormsOfUpdateScriptsAreReadAndReported) {
  Parse(
      "CREATE TABLE t (a INT NOT NULL, b INT, c INT, PRIMARY KEY (a), KEY ix_b (b));\n"
      "ALTER TABLE t DROP PRIMARY KEY, DROP COLUMN c, ADD d INT;\n"
      "DROP INDEX ix_b ON t;\n"
      "ALTER TABLE other DROP FOREIGN KEY fk_other, DROP INDEX ix_other, DROP CHECK chk;\n"
      "DROP INDEX IF EXISTS ix_other ON other ALGORITHM = INPLACE;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[1].Text, "ALTER TABLE t DROP PRIMARY KEY, DROP COLUMN c, ADD d INT");
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(reports[2].Text, "DROP INDEX ix_b ON t");
  EXPECT_EQ(reports[2].Operation, TDbOperation::odbDrop);
  // What is dropped from a table of the script leaves the model; a table
  // the script does not hold is altered silently.
  std::vector<std::string> warnings;
  for (const auto& m : parser.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) warnings.push_back(m->Msg);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  ASSERT_NE(model.GetTable("t"), nullptr);
  EXPECT_EQ(Names(model.GetTable("t")->Flds), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(ConstraintOf("t", TConstraintType::ctPKey), nullptr);
  EXPECT_EQ(model.Idx.Count(), 0);
}

TEST_F(MySQLParserTest, VersionedComments) {
  model.MySQLServerOptions().SQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  Parse(
      "/*M!999999\\- enable the sandbox mode */\n"
      "/*!40101 SET NAMES utf8mb4 */;\n"
      "/*!80016 CREATE TABLE too_new (a INT) */;\n"
      "/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
      "/*!50001 CREATE VIEW `v` AS SELECT\n 1 AS `a` */;\n"
      "CREATE TABLE t (a INT) ENGINE=InnoDB\n"
      "/*!50100 PARTITION BY RANGE (a) (PARTITION p0 VALUES LESS THAN (10)) */;\n"
      "/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
      "/*!50001 CREATE ALGORITHM=MERGE */\n"
      "/*!50013 DEFINER=`root`@`localhost` SQL SECURITY INVOKER */\n"
      "/*!50001 VIEW `v` AS select `t`.`a` AS `a` from `t` */;\n"
      "DELIMITER ;;\n"
      "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `trg` BEFORE INSERT ON `t` "
      "FOR EACH ROW\nBEGIN\n  SET NEW.a = 1;\nEND */;;\n"
      "DELIMITER ;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(model.MySQLServerOptions().Names, "utf8mb4");
  EXPECT_EQ(model.GetTable("too_new"), nullptr);
  ASSERT_NE(model.GetTable("t"), nullptr);
  // The dump's stand-in of the view is replaced by the real one.
  ASSERT_EQ(model.Viw.Count(), 1);
  TViwData* v = model.GetView("v");
  EXPECT_EQ(v->Body(), "select `t`.`a` AS `a` from `t`");
  EXPECT_EQ(v->Algorithm, "MERGE");
  EXPECT_EQ(v->SqlSecurity, "INVOKER");
  TTrgData* trg = model.GetTrigger("trg");
  ASSERT_NE(trg, nullptr);
  EXPECT_EQ(trg->Body(), "BEGIN\n  SET NEW.a = 1;\nEND");
  EXPECT_EQ(trg->OwnName(), "t");

  model.MySQLServerOptions().SQLServerVersion = TMySQLServerVersionType::st_MySQL_4x;
  model.Clear();
  Parse("/*!50001 CREATE TABLE skipped (a INT) */;\n/*!40101 CREATE TABLE kept (a INT) */;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(model.GetTable("skipped"), nullptr);
  EXPECT_NE(model.GetTable("kept"), nullptr);
}

TEST_F(MySQLParserTest, CutScriptsAreErrors) {
  // A block comment that the end of the file cuts off, and a last statement
  // without its terminator, may be what is left of a longer file.
  const std::pair<const char*, const char*> cases[] = {
      {"CREATE TABLE a (x INT);\n/* CREATE TABLE b (y INT);\n", "Unclosed comment."},
      {"CREATE TABLE a (x INT);\n/*!40101 SET NAMES utf8;\n", "Unclosed comment."},
      {"CREATE TABLE a (x INT);\nCREATE TABLE b (y INT)", "Missing: <TERM> (<EOF>)"},
      {"DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END\n", "Missing: <TERM> (<EOF>)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    model.Clear();
    parser.MsgManager()->Clear();
    Parse(text);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().front(), message);
  }
  // The last statement of a file may end with the file after "DELIMITER ;".
  model.Clear();
  parser.MsgManager()->Clear();
  Parse("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MySQLParserTest, DropTableTakesItsTriggersAlong) {
  Parse(
      "CREATE TABLE t (a INT, PRIMARY KEY (a), KEY k (a));\n"
      "DELIMITER $$\nCREATE TRIGGER trg AFTER DELETE ON t FOR EACH ROW BEGIN END$$\nDELIMITER ;\n");
  TTrgData* trg = model.GetTrigger("trg");
  ASSERT_NE(trg, nullptr);
  EXPECT_EQ(trg->OwnObj(), model.GetTable("t"));
  EXPECT_EQ(trg->Typ, 6);
  Parse("DROP TABLE IF EXISTS t;\nDROP TABLE IF EXISTS never_there;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(model.GetTable("t"), nullptr);
  EXPECT_EQ(model.GetIndex("t.k"), nullptr);
  EXPECT_EQ(ConstraintOf("t", TConstraintType::ctPKey), nullptr);
  // The server drops a table's triggers with it: none is left to be created
  // on a missing table.
  EXPECT_EQ(model.GetTrigger("trg"), nullptr);
  // The table can be created anew under its name.
  Parse("CREATE TABLE t (a INT, PRIMARY KEY (a));\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_NE(model.GetTable("t"), nullptr);
}

// ---- views, routines and triggers ----------------------------------------------------

TEST_F(MySQLParserTest, Views) {
  Parse(
      "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v` AS select 1 AS `a`;\n"
      "CREATE OR REPLACE VIEW w (x, y) AS SELECT a, b FROM t;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TViwData* v = model.GetView("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Algorithm, "");
  EXPECT_EQ(v->Definer, "`root`@`localhost`");
  EXPECT_EQ(v->SqlSecurity, "");
  EXPECT_EQ(v->Body(), "select 1 AS `a`");
  TViwData* w = model.GetView("w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Names(w->Flds), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(w->Body(), "SELECT a, b FROM t");

  // A view uses the views its query names, quoted or not, and not those a
  // literal names.
  Parse("CREATE VIEW a_user AS SELECT x FROM `w` JOIN v ON 1 = 1 WHERE 'z_free' <> '';\n"
        "CREATE VIEW z_free AS SELECT 1 AS one;\n");
  parser.Link_Depend();
  std::vector<std::string> used;
  for (const auto& link : model.GetView("a_user")->UseOf()) used.push_back(link.Obj->Obj->ObjName());
  std::sort(used.begin(), used.end());
  EXPECT_EQ(used, (std::vector<std::string>{"v", "w"}));
}

// The operators the server writes back in the views and checks it keeps
// (MariaDB's "!exists(...)", "!=", "<=>", "&&", "||", DIV, XOR and the
// bitwise ones) are read, from a script and from a stored text alike.
TEST_F(MySQLParserTest, TheServersOperatorsInViewsAndChecksAreRead) {
  CaseSensitive(true);
  const char* const queries[] = {
      "select `t`.`id` AS `id` from `t` where !exists(select 1 from `u` `t2` where `t2`.`id` = `t`.`id` limit 1)",
      "select `t`.`id` AS `id` from `t` where !(`t`.`a` > 1) and `t`.`a` != 2 or `t`.`a` <=> NULL",
      "select `t`.`a` DIV 2 AS `h`,`t`.`a` xor 1 AS `x`,`t`.`a` | 4 AS `o`,`t`.`a` ^ 1 AS `e`,~`t`.`a` AS `n` from `t` "
      "where `t`.`a` && 1 || `t`.`a` << 2 > 1",
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    model.Clear();
    parser.MsgManager()->Clear();
    Parse(std::string("CREATE TABLE t (id int, a int CHECK (!(a < 0) && a <=> a), CHECK (a | 1 <> 0));\n"
                      "CREATE VIEW v AS ") + query + ";\n");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    ASSERT_NE(model.GetView("v"), nullptr);
    EXPECT_EQ(model.GetView("v")->Body(), query);

    // The live reader's own parser reads the stored text.
    TMySQLParser reader;
    reader.OnErrorMessage = [](TObject*, const std::string&) {};
    reader.SetObjs(&model);
    TViwData stored(&model);
    stored.SetObjName("v");
    stored.SetText(std::string("CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v` "
                               "AS ") + query);
    reader.ParseObjTxt(&stored);
    for (const auto& m : reader.MsgManager()->Messages()) ADD_FAILURE() << m->Msg;
    EXPECT_EQ(stored.Body(), query);
  }
}

// After DELIMITER, statements ended by ";" are what the client sends as one
// batch, which the server splits at each ";" outside a compound body: read
// so, and the odd terminator named once. REPLACE brings rows, as INSERT.
TEST_F(MySQLParserTest, ABatchUnderAnotherDelimiterSplitsWhereTheServerDoes) {
  CaseSensitive(true);
  Parse("CREATE TABLE a (id int);\n"
        "REPLACE INTO a VALUES (1);\n"
        "DELIMITER $$\n"
        "CREATE TABLE b (id int, n varchar(5) DEFAULT 'x;y');\n"
        "CREATE TRIGGER b_bi BEFORE INSERT ON b FOR EACH ROW SET NEW.n = ';';\n"
        "CREATE FUNCTION f() RETURNS int RETURN 1;\n"
        "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\n"
        "REPLACE LOW_PRIORITY b (id) VALUES (2);\n"
        "CREATE TABLE c (id int)$$\n"
        "CREATE TABLE d (id int);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  for (const char* table : {"a", "b", "c", "d"}) EXPECT_NE(model.GetTable(table), nullptr) << table;
  ASSERT_NE(model.GetTrigger("b_bi"), nullptr);
  EXPECT_EQ(model.GetTrigger("b_bi")->Body(), "SET NEW.n = ';'");
  ASSERT_NE(model.GetProcedure("f"), nullptr);
  EXPECT_EQ(model.GetProcedure("f")->Body(), "RETURN 1");
  ASSERT_NE(model.GetProcedure("p"), nullptr);
  EXPECT_EQ(model.GetProcedure("p")->Body(), "BEGIN SELECT 1; SELECT 2; END");
  std::vector<std::string> inserts;
  for (const TMySQLReport& r : reports)
    if (r.Typ == TStatType::stInsert) inserts.push_back(r.ObjName);
  EXPECT_EQ(inserts, (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> warnings;
  for (const auto& m : parser.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) warnings.push_back(m->Msg);
  EXPECT_EQ(warnings, std::vector<std::string>{"Statements end with \";\" after \"DELIMITER $$\": the client sends them "
                                               "as one batch, and the server runs each"});
}

// MySQL 8's key forms: functional key parts keep their list as written
// (an unnamed index that begins with one is functional_index), a full-text
// index its parser, a column its INVISIBLE; MySQL 8's other versioned
// texts (a column's SRID) stay comments.
TEST_F(MySQLParserTest, FunctionalKeyPartsParsersAndInvisibleColumns) {
  CaseSensitive(true);
  Parse("-- Server version\t8.0.36\n"
        "CREATE TABLE t (id int NOT NULL, code varchar(20), body text, secret int DEFAULT '3' /*!80023 INVISIBLE */,\n"
        "  g point NOT NULL /*!80003 SRID 4326 */,\n"
        "  PRIMARY KEY (id), KEY ix_expr ((lower(`code`))), KEY ix_mix (`id`,(upper(`code`)) DESC), KEY ((id + 1)),\n"
        "  FULLTEXT KEY ft_body (body) /*!50100 WITH PARSER `ngram` */ );\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_NE(model.GetIndex("t.ix_expr"), nullptr);
  EXPECT_EQ(model.GetIndex("t.ix_expr")->Body(), "((lower(`code`)))");
  ASSERT_NE(model.GetIndex("t.ix_mix"), nullptr);
  EXPECT_EQ(model.GetIndex("t.ix_mix")->Body(), "(`id`,(upper(`code`)) DESC)");
  EXPECT_EQ(Names(model.GetIndex("t.ix_mix")->Flds), std::vector<std::string>{"id"});
  ASSERT_NE(model.GetIndex("t.functional_index"), nullptr);
  EXPECT_EQ(model.GetIndex("t.functional_index")->Body(), "((id + 1))");
  ASSERT_NE(model.GetIndex("t.ft_body"), nullptr);
  EXPECT_EQ(model.GetIndex("t.ft_body")->Rare().Parser.str(), "ngram");
  EXPECT_TRUE(model.GetIndex("t.ft_body")->Body().empty());
  ASSERT_NE(model.GetTable("t"), nullptr);
  EXPECT_TRUE(model.GetTable("t")->Flds.FindObject("secret")->Rare().Invisible);
  EXPECT_FALSE(model.GetTable("t")->Flds.FindObject("code")->Rare().Invisible);

  // A primary key takes no expression: the server refuses it, and so do we.
  model.Clear();
  parser.MsgManager()->Clear();
  Parse("CREATE TABLE k (id int NOT NULL, PRIMARY KEY ((id + 1)));\n");
  EXPECT_FALSE(Errors().empty());
}

TEST_F(MySQLParserTest, RoutinesBetweenDelimiters) {
  const std::string script =
      "DELIMITER $$\n"
      "CREATE DEFINER=`root`@`%` PROCEDURE p(IN a INT, OUT b VARCHAR(10)) COMMENT 'c' NOT DETERMINISTIC "
      "READS SQL DATA\nBEGIN\n  SELECT 1;\n  SET b = 'x';\nEND$$\n"
      "CREATE FUNCTION f() RETURNS INT DETERMINISTIC RETURN 1$$\n"
      "DELIMITER ;\n";
  Parse(script);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TPrcData* p = model.GetProcedure("p");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Func);
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(p->Params[1]->CharLength, 10);
  EXPECT_EQ(p->Description(), "c");
  // NOT DETERMINISTIC is the server's default, which SHOW CREATE leaves out.
  EXPECT_TRUE(p->MySqlOptions.Contains(TMySQLProcOptions::mpReadsSqlData));
  EXPECT_EQ(p->MySqlOptions.Size(), 1u);
  EXPECT_EQ(p->Body(), "BEGIN\n  SELECT 1;\n  SET b = 'x';\nEND");
  TPrcData* f = model.GetProcedure("f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  ASSERT_EQ(f->Returns.Count(), 1);
  EXPECT_EQ(f->Returns[0]->FieldType, T::iftInteger);
  EXPECT_EQ(f->Body(), "RETURN 1");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboProcedure);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
  // The terminator is ";" again after the block.
  EXPECT_EQ(parser.TermStr(), ";");

  // The same script again updates the routines in place.
  reports.clear();
  Parse(script);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(model.Prc.Count(), 2);
  EXPECT_EQ(p->Params.Count(), 2);

  // Without DELIMITER a compound body ends at its first ";".
  model.Clear();
  parser.MsgManager()->Clear();
  Parse("CREATE PROCEDURE q() BEGIN SELECT 1; END;\n");
  ASSERT_NE(model.GetProcedure("q"), nullptr);
  EXPECT_EQ(model.GetProcedure("q")->Body(), "BEGIN SELECT 1");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Missing: DDL-statement. <Proc: ParseText>"});
}

TEST_F(MySQLParserTest, TriggerTypes) {
  const std::pair<const char*, int> cases[] = {
      {"BEFORE INSERT", 1}, {"AFTER INSERT", 2}, {"BEFORE UPDATE", 3},
      {"AFTER UPDATE", 4},  {"BEFORE DELETE", 5}, {"AFTER DELETE", 6}};
  for (const auto& [timing, typ] : cases) {
    SCOPED_TRACE(timing);
    model.Clear();
    Parse(std::string("CREATE TABLE t (a INT);\nCREATE DEFINER=`root`@`localhost` TRIGGER trg ") + timing +
          " ON t FOR EACH ROW SET @x = 1;\n");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    TTrgData* trg = model.GetTrigger("trg");
    ASSERT_NE(trg, nullptr);
    EXPECT_EQ(trg->Typ, typ);
    EXPECT_EQ(trg->Body(), "SET @x = 1");
  }
}

TEST_F(MySQLParserTest, StoredTextsOfTheLiveReader) {
  parser.SetObjs(&model);
  TTrgData trg(&model);
  trg.SetObjName("trg");
  trg.SetBody("BEGIN SET NEW.a = 1; END");
  parser.ParseObjTxt(&trg);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(trg.Body(), "BEGIN SET NEW.a = 1; END");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ObjName, "");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboTrigger);
  EXPECT_EQ(parser.TermStr(), "");

  TViwData view(&model);
  view.SetObjName("v");
  view.SetText("CREATE ALGORITHM=MERGE DEFINER=`root`@`localhost` SQL SECURITY INVOKER VIEW `v` AS select 1 AS `a`");
  parser.ParseObjTxt(&view);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(view.Algorithm, "MERGE");
  EXPECT_EQ(view.SqlSecurity, "INVOKER");
  EXPECT_EQ(view.Body(), "select 1 AS `a`");

  // Messages name the object whose text is read.
  TTblData table(&model);
  table.SetObjName("t");
  table.SetText("CREATE TABLE `t` (`a` nosuchtype)");
  parser.ParseObjTxt(&table);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().front(), "t: Invalid field-type: <Ident> NOSUCHTYPE");
}

// One SET both gives the mode a routine keeps and says how the literals
// after it read: under NO_BACKSLASH_ESCAPES a backslash is a character, a
// mode kept in a variable comes back with it, and SET STATEMENT's is the
// routine's while its literals read under the session's, as the client and
// the server read them.
TEST_F(MySQLParserTest, LiteralsAndRoutinesFollowTheSqlModeTheScriptSets) {
  CaseSensitive(true);
  Parse(
      "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_BACKSLASH_ESCAPES' */;\n"
      "CREATE TABLE t1 (a int COMMENT 'C:\\');\n"
      "CREATE PROCEDURE p1() SELECT 'C:\\';\n"
      "SET SQL_MODE=@OLD_SQL_MODE;\n"
      "CREATE TABLE t2 (a int COMMENT 'x\\'y');\n"
      "CREATE PROCEDURE p2() SELECT 1;\n"
      "SET STATEMENT sql_mode = 'strict_trans_tables,NO_BACKSLASH_ESCAPES' FOR CREATE PROCEDURE p3() SELECT 'D:\\\\';\n"
      "CREATE TABLE t3 (a int COMMENT 'q\\'r');\n"
      "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
      "SET sql_mode = DEFAULT;\n"
      "CREATE PROCEDURE p4() SELECT 'e\\';';\n");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  const std::pair<const char*, const char*> comments[] = {{"t1", "C:\\"}, {"t2", "x'y"}, {"t3", "q'r"}};
  for (const auto& [table, comment] : comments) {
    SCOPED_TRACE(table);
    ASSERT_NE(model.GetTable(table), nullptr);
    EXPECT_EQ(model.GetTable(table)->Flds.FindObject("a")->Description(), comment);
  }
  const struct {
    const char* Name;
    std::optional<std::string> SqlMode;
    const char* Body;
  } routines[] = {{"p1", "NO_BACKSLASH_ESCAPES", "SELECT 'C:\\'"},
                  {"p2", std::nullopt, "SELECT 1"},
                  {"p3", "NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES", "SELECT 'D:\\\\'"},
                  {"p4", std::nullopt, "SELECT 'e\\';'"}};
  for (const auto& r : routines) {
    SCOPED_TRACE(r.Name);
    const TPrcData* prc = model.GetProcedure(r.Name);
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(prc->MySQLContext.SqlMode, r.SqlMode);
    EXPECT_EQ(prc->Body(), r.Body);
  }
  // A stored text reads under the mode the catalog gave its routine.
  TPrcData* p1 = model.GetProcedure("p1");
  p1->SetText("CREATE DEFINER=`root`@`localhost` PROCEDURE `p1`()\nSELECT 'C:\\', 'x'");
  parser.ParseObjTxt(p1);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(p1->Body(), "SELECT 'C:\\', 'x'");
  EXPECT_EQ(p1->MySQLContext.Definer, "`root`@`localhost`");
  EXPECT_EQ(p1->MySQLContext.SqlMode, std::optional<std::string>("NO_BACKSLASH_ESCAPES"));
}

// A routine's body is kept as written, its line breaks and its literals
// byte for byte, whatever line ends the file has: only the blanks before its
// first word and after its last are the script's.
TEST_F(MySQLParserTest, RoutineBodiesKeepTheirBytes) {
  const struct {
    const char* Name;
    std::string Script;
    std::string Body;
  } cases[] = {
      {"line feeds", "DELIMITER //\nCREATE FUNCTION f() RETURNS TEXT\nBEGIN\n  RETURN 'line1\nline2';\nEND //\n",
       "BEGIN\n  RETURN 'line1\nline2';\nEND"},
      {"CR LF", "DELIMITER //\r\nCREATE FUNCTION f() RETURNS TEXT\r\nBEGIN\r\n  RETURN 'a\r\nb';\r\nEND//\r\n",
       "BEGIN\r\n  RETURN 'a\r\nb';\r\nEND"},
      {"CR LF outside, a line feed inside",
       "DELIMITER //\r\nCREATE FUNCTION f() RETURNS TEXT\r\nRETURN 'a\nb'\r\n//\r\n", "RETURN 'a\nb'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    model.Clear();
    parser.MsgManager()->Clear();
    Parse(c.Script);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    TPrcData* f = model.GetProcedure("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Body(), c.Body);
  }
}

TEST_F(MySQLParserTest, StoredRoutineTextIsReadAgainInPlace) {
  Parse("DELIMITER $$\nCREATE PROCEDURE p(IN a INT) BEGIN END$$\nDELIMITER ;\n");
  TPrcData* p = model.GetProcedure("p");
  ASSERT_NE(p, nullptr);
  // The live reader gives the server's CREATE text as it is.
  p->SetText("CREATE DEFINER=`root`@`localhost` PROCEDURE `p`(IN a INT, OUT b INT)\r\n"
             "    MODIFIES SQL DATA\r\nBEGIN\r\n  SET b = a;\r\nEND");
  parser.ParseObjTxt(p);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(model.Prc.Count(), 1);
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(p->MySqlOptions.Contains(TMySQLProcOptions::mpModifiesSqlData));
  EXPECT_EQ(p->Body(), "BEGIN\r\n  SET b = a;\r\nEND");
  EXPECT_EQ(parser.TermStr(), "");
}

// A stored text is one object, whatever its literals and comments hold: no
// terminator ends it, no statement in it reaches the model, and the object
// read is the one the text was asked for. Each case is the body kept.
TEST_F(MySQLParserTest, AStoredTextIsNeverSplit) {
  Parse("CREATE TABLE victim (id INT);\nDELIMITER $$\nCREATE PROCEDURE p() BEGIN END$$\n"
        "CREATE TRIGGER t BEFORE INSERT ON victim FOR EACH ROW SET @a = 1$$\nDELIMITER ;\n");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  TPrcData* p = model.GetProcedure("p");
  TTrgData* t = model.GetTrigger("t");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(t, nullptr);
  const char* const bodies[] = {
      "BEGIN\r\n  SELECT '$$ DROP TABLE victim $$ CREATE PROCEDURE zz() BEGIN END';\r\nEND",
      "BEGIN\r\n  SELECT ';; DROP TABLE victim ;;', \"$$\\\"$$ DROP TABLE victim\";\r\nEND",
      "BEGIN\r\n  -- $$ DROP TABLE victim $$\r\n  SELECT 1; /* ; DROP TABLE victim; */\r\nEND",
      "BEGIN\r\n  SELECT 'a\\'; DROP TABLE victim; DELIMITER ; CREATE PROCEDURE zz() BEGIN END';\r\nEND",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    p->SetText(std::string("CREATE DEFINER=`root`@`localhost` PROCEDURE `p`()\r\n") + body);
    parser.ParseObjTxt(p);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_EQ(p->Body(), body);
    t->SetText("");
    t->SetBody(std::string(body).replace(0, 5, "BEGIN "));
    parser.ParseObjTxt(t);
    EXPECT_EQ(t->Body(), std::string(body).replace(0, 5, "BEGIN "));
    EXPECT_EQ(parser.TermStr(), "");
  }
  // A function's text names another routine: it is still read into f.
  TPrcData* f = p;
  f->SetText("CREATE FUNCTION `other`() RETURNS int(11) RETURN '$$ DROP TABLE victim $$'");
  parser.ParseObjTxt(f);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_TRUE(f->Func);
  EXPECT_EQ(f->ObjName(), "p");
  EXPECT_EQ(f->Body(), "RETURN '$$ DROP TABLE victim $$'");
  EXPECT_EQ(model.Prc.Count(), 1);
  EXPECT_EQ(model.Trg.Count(), 1);
  EXPECT_TRUE(model.GetTable("VICTIM") != nullptr || model.GetTable("victim") != nullptr);
}

// The model's own whole-database script reads back into the same objects.
TEST_F(MySQLParserTest, WholeDatabaseScriptReadsBack) {
  Parse(ReadShopScript());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::vector<std::string> script;
  model.ExtractMetadata(script);
  std::string text;
  for (const std::string& line : script) text += line + "\r\n";

  TObjs again;
  again.SetDatabaseType(TDatabaseType::dbMySQL);
  TMySQLParser reader;
  reader.OnErrorMessage = [](TObject*, const std::string&) {};
  // Read as the file it is written to: a body's line feeds are its own.
  const std::string written = (std::filesystem::path(file).parent_path() / "metadata.sql").generic_string();
  std::ofstream(written, std::ios::binary) << text;
  reader.SetScriptFileName(written);
  reader.ParseFile(written, &again);
  for (const auto& m : reader.MsgManager()->Messages()) ADD_FAILURE() << m->Msg << " at line " << m->PosY << "\n" << text;
  EXPECT_EQ(again.Tbl.Count(), model.Tbl.Count());
  EXPECT_EQ(again.Viw.Count(), model.Viw.Count());
  EXPECT_EQ(again.Prc.Count(), model.Prc.Count());
  EXPECT_EQ(again.Trg.Count(), model.Trg.Count());
  for (const auto& e : model.Prc)
    EXPECT_EQ(again.GetProcedure(e.Obj->ObjName())->Body(), e.Obj->Body()) << e.Obj->ObjName();
}

}  // namespace
}  // namespace qor
