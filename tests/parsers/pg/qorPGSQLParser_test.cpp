// PostgreSQL script parser: scanner tokens, names and the search path, the
// statement loop, column types and defaults, keys, indexes, views and the
// dependencies they record, and a whole pg_dump schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {
namespace {

using T = TDBFieldType;
using P = TPGSQLParser;

// One entry for a call of OnAddStatement, kept so that a test can look at the calls after the
// parse has ended. It holds copies of five of the handler's arguments; the sender, the sixth
// argument (a string the handler leaves unnamed) and the statement pointer are dropped. The
// handler fills it with a braced list by position, so the members must stay in the order Text,
// Typ, ObjName, ObjType, Operation.
struct TPGReport {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
};

// GoogleTest builds a new fixture for each TEST_F, so a test starts with an empty model, a new
// parser and no reports. Inside one test nothing is reset between calls of Parse: a test that
// loops over a table of cases has to clear the model and the message manager itself, or call SetUp
// again for a new parser. Otherwise objects and messages of one case would be judged as those of
// the next.
class PGParserTest : public testing::Test {
 protected:
  // Runs before a test's body, and some tests call it again by hand to replace the parser in the
  // middle of a loop. It sets the model's database type and builds the parser with its two
  // handlers, but it clears neither the model nor the reports, so such a caller clears the model
  // separately.
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    parser = std::make_unique<TPGSQLParser>();
    // The handler captures the fixture and copies what it is given, so the reports outlive the
    // parse. The last parameter is a reference to a pointer through which a handler can hand a
    // statement object back; it is set to null because the tests build no such objects.
    parser->OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                    TDbObject aObjType, TDbOperation aOperation, const std::string&,
                                    TObject*& aStatement) {
      reports.push_back({aText, aTyp, aObjName, aObjType, aOperation});
      aStatement = nullptr;
    };
    // Errors are not collected here, since the tests read them from the parser's message manager
    // through Errors() or Messages(). The empty handler gives the event a target that does
    // nothing.
    parser->OnErrorMessage = [](TObject*, const std::string&) {};
  }

  // Takes a script through the path a user's file takes: the text is written to a file in the
  // temporary directory and ParseFile reads it into the model. The file is named after the running
  // test plus ".sql", which the tests of message places rely on when they compare the end of
  // FileName. A second call in one test overwrites the file but adds to the same model, messages
  // and reports.
  void Parse(const std::string& aText) {
    const auto& dir = testutil::ProcessTempDir("pgparser");
    const std::string file =
        (dir / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sql"))
            .generic_string();
    // Binary mode writes the bytes as given; in text mode Windows would turn each line feed into
    // CR LF and the tests that compare function bodies byte for byte would read another script.
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before ParseFile opens it.
    std::ofstream(file, std::ios::binary) << aText;
    parser->SetScriptFileName(file);
    parser->ParseFile(file, &model);
  }

  // Returns the messages of type mt_Err as text, in the manager's order, with the line appended at
  // the end so that a test can still compare the start of a message. Warnings are left out; a test
  // that wants complete silence looks at Messages() itself. The tests write Errors().front()
  // behind a failed-check "<<", which GoogleTest evaluates just on failure, so front() is not
  // reached on an empty list.
  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser->MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err)
        result.push_back(m->Msg + " (line " + std::to_string(m->PosY) + ")");
    return result;
  }

  TTblData* Table(const std::string& aKey) const { return model.GetTable(aKey); }
  // Finds a column by the table's key with its schema ("public.t") and the column's bare name
  // ("c"). A table that is not in the model gives null rather than a crash, so a test may compare
  // the result with nullptr to show that a column was not made; a test that goes on to use the
  // column should assert it first.
  TFldData* Column(const std::string& aTable, const std::string& aName) const {
    TTblData* t = Table(aTable);
    return t ? t->Flds.FindObject(aName) : nullptr;
  }
  // Returns the first constraint of the wanted type on a table, in the model's order, or null. The
  // table is compared by TblName(), which has no schema: the key of public.c is found with "c". It
  // serves for constraints a test cannot or need not name, such as a primary key whose ObjName is
  // empty; where a table has several of one type, the tests look them up by key instead.
  TCtrData* Constraint(TConstraintType aType, const std::string& aTable) const {
    for (const auto& e : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(e.Obj.get()); c && c->ctType() == aType && c->TblName() == aTable)
        return c;
    return nullptr;
  }
  // Tells whether aObj recorded a dependency on aUsed. The used object is compared by address, so
  // aUsed must come from the same model, and the field must match exactly: with the default empty
  // field an entry recorded for one column of the object does not count. A column can also be
  // asked for as an object of its own, by passing what Column() returns.
  static bool Uses(const TDbObj* aObj, const TDbObj* aUsed, const std::string& aField = "") {
    for (const auto& e : aObj->UseOf())
      if (e.Obj->Obj.get() == aUsed && e.Obj->ObjField() == aField) return true;
    return false;
  }

  // Declared before the parser so that it is destroyed after it: members go in reverse order, and
  // ParseFile was given this object's address.
  TObjs model;
  // Holds more than the current script: its messages, and the names earlier scripts took, stay
  // with it from one Parse to the next. Assigning a new parser in SetUp is therefore the way to
  // start a case with nothing left over.
  std::unique_ptr<TPGSQLParser> parser;
  // Grows with each reported statement of the test and is not emptied by SetUp, so indexes into it
  // count from the first Parse of the test.
  std::vector<TPGReport> reports;
};

// ---- scanner ---------------------------------------------------------------------------

struct TTokenCase {
  // The piece of SQL given to the scanner, without a file and without a statement loop around it.
  const char* Text;
  // The text is compared for identifiers, operators and string values alone. For other symbols it
  // is left empty and stands for nothing: in "a := 1..2" the test checks that two integer symbols
  // come out with the range symbol between them, but not that their values are 1 and 2.
  std::vector<std::pair<std::uint8_t, std::string>> Tokens;  // symbol and its text (ident, string value)
};

// Drives the scanner directly, with SetBuffer and NextSym, and compares symbol after symbol.
// Unquoted words come out in lower case, words in double quotes keep their case, and the quotes
// also turn a keyword into a plain identifier: "select" in quotes is syIdent while SELECT is
// P::sySelect.
TEST_F(PGParserTest, ScannerTokens) {
  // Some cases rest on what stands next to a character. A tag such as $body$ ends at the same tag,
  // so the $$ inside it is text. E opens an escape string just when a quote follows, so Ex is a
  // name. A backslash or slash at the start of a line drops that line, while a backslash later in
  // a line is a symbol. The C++ literal with the umlaut is split before its last "e" because the
  // hex escape would otherwise take the "e" as a digit.
  const TTokenCase cases[] = {
      {"Foo \"Bar\" foo", {{syIdent, "foo"}, {syIdent, "Bar"}, {syIdent, "foo"}}},
      {"\"select\" SELECT", {{syIdent, "select"}, {P::sySelect, ""}}},
      {"$$it's; here$$", {{syStringValue, "it's; here"}}},
      {"$body$ a $$ b $body$", {{syStringValue, " a $$ b "}}},
      {"$$$$ x", {{syStringValue, ""}, {syIdent, "x"}}},
      // A positional parameter is no dollar quote.
      {"$1 + $23*$2", {{syIdent, "$1"}, {syPlus, ""}, {syIdent, "$23"}, {syStar, ""}, {syIdent, "$2"}}},
      {"E'a\\'b' e'c' Ex", {{syStringValue, "a'b"}, {syStringValue, "c"}, {syIdent, "ex"}}},
      {"a := 1..2", {{syIdent, "a"}, {P::syAssign, ""}, {syIntegerValue, ""}, {P::syRange, ""}, {syIntegerValue, ""}}},
      {"x::text", {{syIdent, "x"}, {P::syDoubleColon, ""}, {syIdent, "text"}}},
      {"a << b >> c", {{syIdent, "a"}, {P::syShiftLeft, ""}, {syIdent, "b"}, {P::syShiftRight, ""}, {syIdent, "c"}}},
      {"a ~~ b ->> c @> d", {{syIdent, "a"}, {P::syOperator, "~~"}, {syIdent, "b"}, {P::syOperator, "->>"},
                             {syIdent, "c"}, {P::syOperator, "@>"}, {syIdent, "d"}}},
      {"a<>b||c>=d", {{syIdent, "a"}, {syNotEqual, ""}, {syIdent, "b"}, {syConcat, ""}, {syIdent, "c"},
                      {syGreaterEqual, ""}, {syIdent, "d"}}},
      {"a=-1", {{syIdent, "a"}, {syEqual, ""}, {syMinus, ""}, {syIntegerValue, ""}}},
      {"\\connect db\nx \\ y", {{syIdent, "x"}, {syBackslash, ""}, {syIdent, "y"}}},
      {"/* a\nb */ x", {{syIdent, "x"}}},
      {"/ skipped line\nx", {{syIdent, "x"}}},
      {"gr\xC3\xBC\xC3\x9F" "e", {{syIdent, "gr\xC3\xBC\xC3\x9F" "e"}}},
  };
  for (const TTokenCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // SetBuffer leaves no current symbol, so the loop calls NextSym before its first comparison.
    // The same order is needed wherever a test sets a buffer by hand.
    parser->SetBuffer(c.Text);
    for (const auto& [sy, text] : c.Tokens) {
      parser->NextSym();
      EXPECT_EQ(parser->Sy, sy) << parser->SymbolName(parser->Sy);
      if (sy == syIdent || sy == P::syOperator) {
        EXPECT_EQ(parser->Ident, text);
      }
      if (sy == syStringValue) {
        EXPECT_EQ(parser->StrVal, text);
      }
    }
    // One more step has to reach the end of the text. Without it a scanner that split the last
    // token in two, or found a symbol nobody expected, would still pass.
    parser->NextSym();
    EXPECT_EQ(parser->Sy, syEOF);
  }
}

// An escape string is its value, as the server reads it; a plain literal
// keeps its backslashes.
TEST_F(PGParserTest, EscapeStringsAreTheirValues) {
  const struct {
    const char* Text;
    std::string Value;
  } cases[] = {
      {R"(E'a\nb')", "a\nb"},
      {R"(E'it\'s' )", "it's"},
      {R"(E'it''s')", "it's"},
      {R"(E'\\''')", "\\'"},
      {R"(E'\b\f\r\t\q\"')", "\b\f\r\tq\""},
      {R"(e'\101\x42\x4a\7\0101')", "ABJ\a\b" "1"},
      {R"(E'\xC3\xA9 \u00e9 \U0001F600 \uD83D\uDE00')", "\xC3\xA9 \xC3\xA9 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},
      {R"(E'\xg \u12')", "xg u12"},
      {R"('C:\dir\n')", "C:\\dir\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    parser->SetBuffer(c.Text);
    parser->NextSym();
    EXPECT_EQ(parser->Sy, syStringValue);
    EXPECT_EQ(parser->StrVal, c.Value);
    // The next symbol must be the end of the text: this shows that an escaped or doubled quote
    // inside the literal did not close it early and leave a rest to be scanned.
    parser->NextSym();
    EXPECT_EQ(parser->Sy, syEOF) << parser->SymbolName(parser->Sy);
  }
}

// Texts kept as written (defaults) hold escape strings as plain literals of
// the same value; nothing else of them changes.
TEST(PGPlainLiterals, EscapeStringsBecomePlainLiteralsOfTheirValue) {
  // The function works on a whole expression, so the cases also hold what it must leave alone: an
  // E' inside a plain literal, a quoted name, a dollar-quoted text or a comment, and the tail of a
  // longer word as in fE'x'. In the second case \n becomes a real line break between the plain
  // quotes, and in the first \' becomes a doubled quote because a plain literal has no other way
  // to hold one.
  const struct {
    const char* Text;
    const char* Plain;
  } cases[] = {
      {R"(E'a\'b')", "'a''b'"},
      {R"(E'a\nb'::text)", "'a\nb'::text"},
      {R"(lower(E'\\x') || e'y')", R"(lower('\x') || 'y')"},
      {R"('E''x' || "E'q" || $$E'\n'$$ || $t$ E'\t' $t$)", R"('E''x' || "E'q" || $$E'\n'$$ || $t$ E'\t' $t$)"},
      {R"(fE'x' /* E'\n' */)", R"(fE'x' /* E'\n' */)"},
      {R"('C:\dir')", R"('C:\dir')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PGPlainLiterals(c.Text), c.Plain);
  }
}

// The opening $$ has no partner, so the quote runs to the end of the file, past the semicolon
// inside it. The assertion on the list comes first because front() on an empty vector is
// undefined; the test then asks for the words "dollar-quoted" rather than the complete message.
TEST_F(PGParserTest, UnclosedDollarQuoteIsAnError) {
  Parse("CREATE FUNCTION f() RETURNS int AS $$ select 1;\n");
  ASSERT_FALSE(Errors().empty());
  EXPECT_NE(Errors().front().find("dollar-quoted"), std::string::npos);
}

// ---- names, search path and the statement loop ------------------------------------------------

TEST_F(PGParserTest, SearchPathGivesTheDefaultSchema) {
  // The cases fix the order of choice: a schema written with the table wins over the path, else
  // the first entry of the path counts, else "public". With "a, b" the table is filed under a, and
  // b plays no part. A path entry in quotes keeps its capitals, so the key is "Quoted.t".
  struct {
    const char* Script;
    const char* Key;
  } cases[] = {
      {"CREATE TABLE t (a int);", "public.t"},
      {"SET search_path = a, b;\nCREATE TABLE t (a int);", "a.t"},
      {"SET search_path TO sales;\nCREATE TABLE t (a int);", "sales.t"},
      {"SET search_path = 'Quoted', public;\nCREATE TABLE t (a int);", "Quoted.t"},
      {"SET search_path = x;\nCREATE TABLE other.t (a int);", "other.t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    // A new parser is made for each case, so that a path set by an earlier script, or a message it
    // left, cannot decide the next one. The model is cleared on the next line because SetUp leaves
    // its objects in place.
    SetUp();
    model.Clear();
    Parse(c.Script);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_NE(Table(c.Key), nullptr);
  }
}

// Asked for a field, ReadObjName gives the last part of the name to the field and fills the rest
// backwards: "t.c" is table and column with an empty schema, "s.t.c" has all three. NextSym has to
// load the first part before the call. The second reading uses the same parser, which shows that
// the parts of the first name do not stay behind.
TEST_F(PGParserTest, ReadObjNameParts) {
  parser->SetBuffer("t.c");
  parser->NextSym();
  parser->ReadObjName(nullptr, TDbObject::dboField);
  EXPECT_EQ(parser->IdentSchName, "");
  EXPECT_EQ(parser->IdentObjName, "t");
  EXPECT_EQ(parser->IdentFldName, "c");
  parser->SetBuffer("s.t.c");
  parser->NextSym();
  parser->ReadObjName(nullptr, TDbObject::dboField);
  EXPECT_EQ(parser->IdentSchName, "s");
  EXPECT_EQ(parser->IdentFldName, "c");
}

// The script has six terminators and five reports: the lone semicolon makes none, and END
// TRANSACTION is the fifth, counted but not looked at further. A report's text ends before the
// semicolon, and for this CREATE TABLE the object's name is reported as written, "t", not as the
// model's key "public.t". USE is reported as a connect with the database as its name.
TEST_F(PGParserTest, StatementReports) {
  Parse("SET client_encoding = 'UTF8';\nCOMMIT;\nUSE mydb;\nCREATE TABLE t (a int);\nEND TRANSACTION;\n;\n");
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[0].Typ, TStatType::stSet);
  EXPECT_EQ(reports[1].Typ, TStatType::st_Commit);
  EXPECT_EQ(reports[2].Typ, TStatType::stConnect);
  EXPECT_EQ(reports[2].ObjName, "mydb");
  EXPECT_EQ(reports[3].Typ, TStatType::stStatement);
  EXPECT_EQ(reports[3].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[3].ObjName, "t");
  EXPECT_EQ(reports[3].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(reports[3].Text, "CREATE TABLE t (a int)");
  // The empty statement is passed over, as psql passes it over.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The error does not cost the statement: the second table is still read into the model although
// the file ends before its semicolon. The count of one also shows that the first statement, which
// is closed properly, causes no message.
TEST_F(PGParserTest, MissingLastTerminatorIsAnError) {
  Parse("CREATE TABLE t (a int);\nCREATE TABLE u (b int)\n");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Missing: <TERM>"), std::string::npos);
  EXPECT_NE(Table("public.u"), nullptr);
}

// The rows after COPY ... FROM stdin are data up to the line with a backslash and a dot. The first
// row holds a semicolon and a complete CREATE TABLE, so a parser that read the rows as SQL would
// create "junk". The table made at the end shows that reading goes on in the right place after the
// data, and that the SELECT of set_config before it leaves the default schema at public.
TEST_F(PGParserTest, CopyDataAndOtherStatementsArePassedOver) {
  Parse(
      "CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;\n"
      "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ select 1; $$;\n"
      "COMMENT ON TABLE x IS 'a; b';\n"
      "GRANT SELECT ON x TO PUBLIC;\nREVOKE ALL ON x FROM PUBLIC;\n"
      "ALTER SEQUENCE s OWNED BY t.a;\nALTER VIEW v OWNER TO me;\nDROP TRIGGER tr ON t;\nDROP RULE r ON t;\n"
      "COPY public.t (a, b) FROM stdin;\n1\tx; CREATE TABLE junk (a int);\n2\t\\N\n\\.\n"
      "SELECT pg_catalog.set_config('search_path', '', false);\n"
      "CREATE TABLE after_copy (a int);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(Table("public.junk"), nullptr);
  EXPECT_NE(Table("public.after_copy"), nullptr);
}

// A statement the parser does not know costs one message, however many words it has. The parser
// goes on behind its semicolon, which is why the table after it is found.
TEST_F(PGParserTest, UnknownStatementIsOneError) {
  Parse("FROBNICATE the database now;\nCREATE TABLE t (a int);\n");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Table("public.t"), nullptr);
}

// The first table of a name stays as it was: the column of the second is neither added nor put in
// place of the first one's. The test does not ask for a message; what it guards is that the
// refusal leaves the model usable and the next statement is still read.
TEST_F(PGParserTest, SecondTableOfANameIsRefusedSafely) {
  Parse("CREATE TABLE t (a int);\nCREATE TABLE t (b int);\nCREATE TABLE u (c int);\n");
  ASSERT_NE(Column("public.t", "a"), nullptr);
  EXPECT_EQ(Column("public.t", "b"), nullptr);
  EXPECT_NE(Table("public.u"), nullptr);
}

// The type is kept with its schema although the script writes a bare "pt": it is completed from
// the search path in the way a table's name is. An ordinary table has an empty OfType, which is
// how the two kinds are told apart.
TEST_F(PGParserTest, TypedTableIsOfItsType) {
  Parse("CREATE TYPE pt AS (x int);\nCREATE TABLE typed OF pt (x WITH OPTIONS NOT NULL);\nCREATE TABLE plain (a int);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_NE(Table("public.typed"), nullptr);
  EXPECT_EQ(Table("public.typed")->OfType(), "public.pt");
  EXPECT_EQ(Table("public.plain")->OfType(), "");
}

// ---- column types ---------------------------------------------------------------------------

// A user type's modifiers may be words; they are kept with the type as the
// server prints them, and the serial words are serial types.
TEST_F(PGParserTest, UserTypeModifiersAndSerialWords) {
  // Modifiers are normalised in one respect: the blank after the comma goes, so "(Polygon, 4326)"
  // becomes "(Polygon,4326)", while the words keep their letter case. A schema is kept if it was
  // written and not added if it was not, as "public.geometry" and "geometry" show. A type that is
  // not built in is stored as iftDomain with its text in DomainName.
  Parse("CREATE TABLE public.zone (z public.geometry(Polygon, 4326), p geometry(POINT,4326)[], v vector(3),\n"
        "  s smallserial, t serial2, u serial4, w serial8);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  const TTblData* zone = Table("public.zone");
  ASSERT_NE(zone, nullptr);
  const struct {
    const char* Column;
    T Type;
    const char* Domain;
  } want[] = {
      {"z", T::iftDomain, "public.geometry(Polygon,4326)"}, {"p", T::iftDomain, "geometry(POINT,4326)"},
      {"v", T::iftDomain, "vector(3)"},                     {"s", T::iftSmallSerial, ""},
      {"t", T::iftSmallSerial, ""},                         {"u", T::iftSerial, ""},
      {"w", T::iftBigSerial, ""},
  };
  for (const auto& c : want) {
    const TFldData* f = zone->Flds.FindObject(c.Column);
    ASSERT_NE(f, nullptr) << c.Column;
    EXPECT_EQ(f->FieldType, c.Type) << c.Column;
    EXPECT_EQ(f->DomainName, c.Domain) << c.Column;
  }
  // The brackets after the type are an array bound of the column and no part of the type's name,
  // so they show up here and not in DomainName.
  EXPECT_EQ(zone->Flds.FindObject("p")->Rare().ArrayBounds.size(), 1u);
}

// Two tables may each have a check of one name: each keeps its own, and a
// drop takes only its table's.
TEST_F(PGParserTest, ChecksOfOneNameOnTwoTables) {
  // Works because a constraint's key holds its table: "public.orgs.c_pos" and "public.inv.c_pos"
  // are two entries. If the key were the schema and the name alone, the second CREATE would be
  // reported as a duplicate or the DROP would take the wrong check. The loop over the messages
  // looks at those of every type, since a duplicate need not be an error.
  Parse("CREATE TABLE public.orgs (x int, CONSTRAINT c_pos CHECK (x >= 0));\n"
        "CREATE TABLE public.inv (x int, CONSTRAINT c_pos CHECK (x > 0));\n"
        "ALTER TABLE public.orgs DROP CONSTRAINT c_pos;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  for (const auto& m : parser->MsgManager()->Messages()) EXPECT_EQ(m->Msg.find("Duplicate"), std::string::npos) << m->Msg;
  EXPECT_EQ(model.GetConstraint("public.orgs.c_pos"), nullptr);
  ASSERT_NE(model.GetConstraint("public.inv.c_pos"), nullptr);
  EXPECT_EQ(model.GetConstraint("public.inv.c_pos")->Body(), "(x > 0)");
}

TEST_F(PGParserTest, ColumnTypes) {
  // A number in brackets goes to a different member by type: 30 of varchar(30) and 4 of bit
  // varying(4) to the length, 6 of timestamp(6) to the precision, 10 and 2 of numeric(10,2) to
  // precision and scale. The 5 of integer(5) is read and dropped. A float has its number used up
  // in the choice of type: 24 still gives real and 25 gives double precision.
  struct {
    const char* Type;
    T Field;
    int Length, Precision, Scale;
    std::size_t Dims;
    const char* Domain;
  } cases[] = {
      {"numeric(10,2)", T::iftNumeric, 0, 10, 2, 0, ""},
      {"character varying(30)", T::iftVarchar, 30, 0, 0, 0, ""},
      {"varchar(30)", T::iftVarchar, 30, 0, 0, 0, ""},
      {"character(8)", T::iftChar, 8, 0, 0, 0, ""},
      {"integer(5)", T::iftInteger, 0, 0, 0, 0, ""},
      {"timestamp(6) with time zone", T::iftTimeStampTZ, 0, 6, 0, 0, ""},
      {"timestamp without time zone", T::iftTimeStamp, 0, 0, 0, 0, ""},
      {"time with time zone", T::iftTimeTZ, 0, 0, 0, 0, ""},
      {"double precision", T::iftDoublePrecision, 0, 0, 0, 0, ""},
      {"bigserial", T::iftBigSerial, 0, 0, 0, 0, ""},
      {"integer[][]", T::iftInteger, 0, 0, 0, 1, ""},
      {"int ARRAY", T::iftInteger, 0, 0, 0, 1, ""},
      {"decimal(5,2)", T::iftNumeric, 0, 5, 2, 0, ""},
      {"dec", T::iftNumeric, 0, 0, 0, 0, ""},
      {"float", T::iftDoublePrecision, 0, 0, 0, 0, ""},
      {"float(24)", T::iftReal, 0, 0, 0, 0, ""},
      {"float(25)", T::iftDoublePrecision, 0, 0, 0, 0, ""},
      {"text[3]", T::iftText, 0, 0, 0, 1, ""},
      {"public.mood", T::iftDomain, 0, 0, 0, 0, "public.mood"},
      {"uuid", T::iftDomain, 0, 0, 0, 0, "uuid"},
      {"bit varying(4)", T::iftVarBit, 4, 0, 0, 0, ""},
      {"interval day to second", T::iftInterval, 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    // Without this the table of the previous case would still be there, and a second table of one
    // name is refused, so the old column would be compared with the new case's values.
    model.Clear();
    Parse(std::string("CREATE TABLE t (c ") + c.Type + ");");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    TFldData* f = Column("public.t", "c");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Field);
    EXPECT_EQ(f->CharLength, c.Length);
    EXPECT_EQ(f->Precision, c.Precision);
    EXPECT_EQ(f->Scale, c.Scale);
    EXPECT_EQ(f->Rare().ArrayBounds.size(), c.Dims);
    EXPECT_EQ(f->DomainName, c.Domain);
    // Clears at the end of a round what the errors check at its start would otherwise see in the
    // next one.
    parser->MsgManager()->Clear();
  }
  // The server keeps one dimension, without its size, whatever the script says.
  Parse("CREATE TABLE m (c integer[3][3]);");
  // Two sizes of 3 end as one bound from 1 to 0. An upper bound below the lower one is how a
  // dimension without a size is held here, so code that works out the number of elements from the
  // two must expect it.
  ASSERT_EQ(Column("public.m", "c")->Rare().ArrayBounds.size(), 1u);
  EXPECT_EQ(Column("public.m", "c")->Rare().ArrayBounds[0].LowerBound, 1);
  EXPECT_EQ(Column("public.m", "c")->Rare().ArrayBounds[0].UpperBound, 0);
}

TEST_F(PGParserTest, ColumnDefaultsAndNullability) {
  // now() and CURRENT_TIMESTAMP are both stored as "current_timestamp", and DEFAULT NULL, with a
  // cast or without, as an empty text, the same as no default. Identity columns and an inline
  // primary key make the column not nullable without the words NOT NULL. In "'a'::text ||
  // 'b'::text" the casts stay, because the default is an expression and not one literal with a
  // cast.
  struct {
    const char* Clause;
    const char* Default;
    bool Nullable;
  } cases[] = {
      {"integer DEFAULT 0 NOT NULL", "0", false},
      {"timestamp DEFAULT now()", "current_timestamp", true},
      {"text DEFAULT NULL", "", true},
      {"text DEFAULT ''::text", "''", true},
      {"character varying(5) DEFAULT ''::character varying", "''", true},
      {"integer DEFAULT nextval('public.s'::regclass) NOT NULL", "nextval('public.s'::regclass)", false},
      // The cast the server adds to a literal of the column's own type is
      // no part of the default; a cast to another type is.
      {"public.mood DEFAULT 'ok'::public.mood", "'ok'", true},
      {"public.mood DEFAULT 'ok'::mood", "'ok'", true},
      {"public.mood DEFAULT 'ok'::other.mood", "'ok'::other.mood", true},
      {"character varying(10) DEFAULT 'x'::character varying", "'x'", true},
      {"varchar(10) DEFAULT 'it''s'", "'it''s'", true},
      {"character(3) DEFAULT 'ab'::bpchar", "'ab'", true},
      {"text[] DEFAULT '{}'::text[]", "'{}'", true},
      {"text DEFAULT '{}'::text[]", "'{}'::text[]", true},
      {"text DEFAULT 'x'::character varying", "'x'::character varying", true},
      {"text DEFAULT 'a'::text || 'b'::text", "'a'::text || 'b'::text", true},
      {"timestamp without time zone DEFAULT '2024-01-01 00:00:00'::timestamp without time zone",
       "'2024-01-01 00:00:00'", true},
      {"character varying DEFAULT NULL::character varying", "", true},
      {"text DEFAULT E'a\\'b\\\\'::text", "'a''b\\'", true},
      {"timestamp without time zone DEFAULT CURRENT_TIMESTAMP", "current_timestamp", true},
      {"boolean DEFAULT (1 > 0) NULL", "(1 > 0)", true},
      {"integer GENERATED ALWAYS AS IDENTITY", "", false},
      {"integer GENERATED BY DEFAULT AS IDENTITY (START WITH 10)", "", false},
      {"integer PRIMARY KEY", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Clause);
    model.Clear();
    Parse(std::string("CREATE TABLE t (c ") + c.Clause + ");");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    TFldData* f = Column("public.t", "c");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DefValue(), c.Default);
    EXPECT_EQ(f->Nullable, c.Nullable);
    parser->MsgManager()->Clear();
  }
  // The two GENERATED forms look alike and mean different things. Column a is an identity column,
  // and 'D' in Generated stands for its BY DEFAULT form. Column b is computed from an expression
  // and must not be taken for an identity.
  model.Clear();
  Parse("CREATE TABLE i (a integer GENERATED BY DEFAULT AS IDENTITY, b integer GENERATED ALWAYS AS (a * 2) STORED);");
  EXPECT_TRUE(Column("public.i", "a")->Identity);
  EXPECT_EQ(Column("public.i", "a")->Generated, 'D');
  EXPECT_FALSE(Column("public.i", "b")->Identity);
}

// ---- constraints and indexes ----------------------------------------------------------------

TEST_F(PGParserTest, ForeignKeysWithAndWithoutColumnList) {
  // The three keys differ in the way they are written: on the column, in the table's list with its
  // options after the reference, and added by ALTER TABLE. The table p names its primary key
  // before c refers to it, which is what lets a reference without columns be filled in with "id".
  Parse(
      "CREATE TABLE p (id int CONSTRAINT p_pkey PRIMARY KEY, k int);\n"
      "CREATE TABLE c (pid int REFERENCES p, k int, CONSTRAINT c_fk FOREIGN KEY (k) REFERENCES p ON DELETE SET NULL "
      "ON UPDATE CASCADE MATCH FULL);\n"
      "ALTER TABLE ONLY public.c ADD CONSTRAINT c_fk2 FOREIGN KEY (k) REFERENCES public.p(k) "
      "DEFERRABLE INITIALLY DEFERRED;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TCtrData* inline_ = nullptr;
  TCtrData* named = model.GetConstraint("public.c.c_fk");
  TCtrData* altered = model.GetConstraint("public.c.c_fk2");
  // The key written on the column has no name the test could ask for, so it is found by its type
  // and its first column. "pid" is enough, because the other two keys are on k.
  for (const auto& e : model.Ctr)
    if (auto* k = dynamic_cast<TCtrData*>(e.Obj.get()); k && k->ctType() == TConstraintType::ctFKey && k->Flds.Names(0) == "pid")
      inline_ = k;
  ASSERT_NE(inline_, nullptr);
  ASSERT_NE(named, nullptr);
  ASSERT_NE(altered, nullptr);
  // Both forms without a column list take the primary key of p.
  EXPECT_EQ(inline_->RefFlds.Count(), 1);
  // No column list was written after "REFERENCES p" for this key, so "id" can have come from the
  // primary key of p alone; the altered key below names k itself and keeps it.
  EXPECT_EQ(named->RefFlds.Names(0), "id");
  EXPECT_EQ(named->OnDelete, TUDAction::udaNull);
  EXPECT_EQ(named->OnUpdate, TUDAction::udaCascade);
  EXPECT_EQ(named->Match, TMatchAction::maFull);
  EXPECT_EQ(altered->RefFlds.Names(0), "k");
  EXPECT_TRUE(altered->Deferrable);
  EXPECT_TRUE(altered->InitiallyDeferred);
  EXPECT_EQ(altered->TblName(), "c");
  EXPECT_EQ(altered->Schema(), "public");
  // A name the server would have made itself is kept apart from the user's.
  TCtrData* pk = Constraint(TConstraintType::ctPKey, "p");
  // The script does name this key, but with the very name the server would build from the table,
  // "p" plus "_pkey". It is therefore filed in SysName and ObjName stays empty, and code that
  // needs a name to show or to drop the key must look at both.
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ObjName(), "");
  EXPECT_EQ(pk->SysName(), "p_pkey");
}

// Three checks come from the script (two on columns and one in the table's list) and two unique
// keys (b alone, and the pair a, b). The double brackets of c_ok lose one pair: the outer pair
// belongs to the CHECK clause, though a single pair stays in the body.
TEST_F(PGParserTest, ChecksAndUniqueKeys) {
  Parse(
      "CREATE TABLE t (a int CHECK (a > 0), b text UNIQUE, c int CONSTRAINT c_ok CHECK ((c < 10)),\n"
      "  CONSTRAINT t_ab UNIQUE (a, b), CHECK (a <> c));\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TCtrData* named = model.GetConstraint("public.t.c_ok");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->Body(), "(c < 10)");
  TCtrData* unique = model.GetConstraint("public.t.t_ab");
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->Flds.Count(), 2);
  // A bool is added as 0 or 1. Counting by type shows that no constraint was filed twice, once for
  // its column and once for its table.
  int checks = 0, uniques = 0;
  for (const auto& e : model.Ctr) {
    auto* k = dynamic_cast<TCtrData*>(e.Obj.get());
    checks += k->ctType() == TConstraintType::ctCheck;
    uniques += k->ctType() == TConstraintType::ctUnique;
  }
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(uniques, 2);
}

TEST_F(PGParserTest, IndexMethodsAndForms) {
  // Read the table by its members: btree is the default method and stored as an empty text,
  // whether it was written or not. An index on an expression has no columns and keeps its text in
  // Body. An index on a column with an operator class has both, the column for the lists and the
  // complete text in Body, since the class would be lost in a list of names.
  struct {
    const char* Statement;
    const char* Key;
    const char* Method;
    bool Unique;
    const char* Columns;  // names joined by ","; empty for an expression index
    const char* Body;
    const char* Where;
    const char* Seq;  // the columns with their orders, as the index writes them
  } cases[] = {
      {"CREATE INDEX i ON t USING btree (a);", "public.t.i", "", false, "a", "", "", "a"},
      {"CREATE UNIQUE INDEX i ON public.t USING btree (a, b DESC);", "public.t.i", "", true, "a,b", "", "", "a, b DESC"},
      {"CREATE INDEX i ON t USING gist (a);", "public.t.i", "gist", false, "a", "", "", "a"},
      {"CREATE INDEX i ON t USING gin (a);", "public.t.i", "gin", false, "a", "", "", "a"},
      {"CREATE INDEX i ON t USING hash (a);", "public.t.i", "hash", false, "a", "", "", "a"},
      {"CREATE INDEX i ON t USING brin (a);", "public.t.i", "brin", false, "a", "", "", "a"},
      {"CREATE INDEX i ON t (a);", "public.t.i", "", false, "a", "", "", "a"},
      {"CREATE INDEX CONCURRENTLY IF NOT EXISTS i ON ONLY t (a);", "public.t.i", "", false, "a", "", "", "a"},
      {"CREATE INDEX i ON t USING btree (lower((b)::text));", "public.t.i", "", false, "", "(lower((b)::text))", "", ""},
      {"CREATE INDEX i ON t (a) WHERE (a > 0);", "public.t.i", "", false, "a", "", "(a > 0)", "a"},
      {"CREATE INDEX i ON t USING btree (b text_pattern_ops);", "public.t.i", "", false, "b", "(b text_pattern_ops)", "", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Statement);
    model.Clear();
    Parse(std::string("CREATE TABLE t (a int, b text);\n") + c.Statement);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // The key is schema, table and index, though the statement names the index without either. The
    // schema comes from the table the index is on.
    TIdxData* idx = model.GetIndex(c.Key);
    ASSERT_NE(idx, nullptr);
    EXPECT_EQ(idx->Rare().IndexType, c.Method);
    EXPECT_EQ(idx->Unique, c.Unique);
    std::string cols;
    // Joins the plain names; the orders such as DESC are no part of them and are compared through
    // FieldsSeq() below. For "(a, b DESC)" this gives "a,b" and the other "a, b DESC".
    for (const auto& e : idx->Flds) cols += (cols.empty() ? "" : ",") + e.Name;
    EXPECT_EQ(cols, c.Columns);
    EXPECT_EQ(idx->FieldsSeq(), c.Seq);
    EXPECT_EQ(idx->Body(), c.Body);
    EXPECT_EQ(idx->Rare().WhereCond, c.Where);
    EXPECT_TRUE(Uses(idx, Table("public.t")));
    parser->MsgManager()->Clear();
  }
}

// The actions arrive as pg_dump and users write them: one to a statement, or several with commas
// between, where the second may start with another verb. Row-level security and the replica
// identity have no member checked here; they must merely pass without an error.
TEST_F(PGParserTest, AlterTableActions) {
  Parse(
      "CREATE TABLE t (id integer NOT NULL, n text);\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN id SET DEFAULT nextval('public.t_id_seq'::regclass);\n"
      "ALTER TABLE public.t ALTER COLUMN n SET NOT NULL, ADD COLUMN x numeric(5,1) DEFAULT 1;\n"
      "ALTER TABLE public.t OWNER TO alice;\n"
      "ALTER TABLE public.t ALTER COLUMN id ADD GENERATED ALWAYS AS IDENTITY (SEQUENCE NAME public.t_id\n"
      "  START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1);\n"
      "ALTER TABLE ONLY public.t ADD CONSTRAINT t_pkey PRIMARY KEY (id);\n"
      "ALTER TABLE public.t ENABLE ROW LEVEL SECURITY;\n"
      "ALTER TABLE ONLY public.t REPLICA IDENTITY FULL;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // Set by the second statement and still there after a later one made the column an identity:
  // adding GENERATED does not empty the default.
  EXPECT_EQ(Column("public.t", "id")->DefValue(), "nextval('public.t_id_seq'::regclass)");
  EXPECT_TRUE(Column("public.t", "id")->Identity);
  EXPECT_FALSE(Column("public.t", "n")->Nullable);
  ASSERT_NE(Column("public.t", "x"), nullptr);
  EXPECT_EQ(Column("public.t", "x")->Precision, 5);
  EXPECT_EQ(Table("public.t")->OwnUser(), "alice");
  EXPECT_NE(Constraint(TConstraintType::ctPKey, "t"), nullptr);
}

// ---- views, expressions and queries ------------------------------------------------------------

TEST_F(PGParserTest, ViewColumnsAndDependencies) {
  // The names of the view's columns come from its SELECT list: an alias with or without AS, else
  // the last part of a column's name, so "o.id" gives "id". Commas inside calls, CASE and
  // numeric(10,2) must not split the list, which is why nine names have to come out. The body's
  // joins, subquery and operators are there to be walked through for dependencies.
  Parse(
      "CREATE TABLE public.c (id int, name text, email text);\n"
      "CREATE TABLE sales.o (id int, cid int, total numeric);\n"
      "CREATE VIEW v AS SELECT o.id, c.name AS who, count(*) AS n, sum(o.total) total,\n"
      "  CASE WHEN o.total > 100 THEN 'big' ELSE 'small' END AS size, COALESCE(c.email, '') AS mail,\n"
      "  CAST(o.total AS numeric(10,2)) AS t2, o.total::text AS t3, EXTRACT(epoch FROM now()) AS e\n"
      "FROM (sales.o o JOIN public.c ON ((c.id = o.cid)))\n"
      "WHERE c.email ~~ '%@%'::text AND o.id IN (SELECT id FROM sales.o WHERE total IS NOT NULL)\n"
      "  AND o.cid = ANY (ARRAY[1, 2]) AND c.name IS NOT DISTINCT FROM 'x'\n"
      "GROUP BY o.id, c.name ORDER BY o.id DESC NULLS LAST LIMIT ALL OFFSET 5 ROWS;\n"
      "CREATE VIEW w (a, b) AS SELECT id, name FROM c;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TViwData* v = model.GetView("public.v");
  ASSERT_NE(v, nullptr);
  std::string cols;
  for (const auto& e : v->Flds) cols += (cols.empty() ? "" : ",") + e.Name;
  EXPECT_EQ(cols, "id,who,n,total,size,mail,t2,t3,e");
  // rfind with position 0 tests whether the text starts this way and does not search further. The
  // same idiom is used throughout these tests.
  EXPECT_EQ(v->Body().rfind("SELECT o.id", 0), 0u);
  EXPECT_TRUE(Uses(v, Table("public.c")));
  EXPECT_TRUE(Uses(v, Table("sales.o")));
  // A column used in an expression or in the WHERE clause counts as used, not just one that is
  // listed. email occurs inside COALESCE and in a condition, total inside sum, CASE and two casts.
  EXPECT_TRUE(Uses(v, Column("public.c", "email")));
  EXPECT_TRUE(Uses(v, Column("sales.o", "total")));
  TViwData* w = model.GetView("public.w");
  ASSERT_NE(w, nullptr);
  // The list after the view's name gives the columns their names here, so "id" and "name" are
  // overruled by "a" and "b". The dependency is still on the table's own column, found although
  // the query writes it without a table.
  EXPECT_EQ(w->Flds.Count(), 2);
  EXPECT_EQ(w->Flds.Names(0), "a");
  EXPECT_TRUE(Uses(w, Column("public.c", "name")));
}

TEST_F(PGParserTest, QueryAndPredicateForms) {
  // These scripts have to be read without an error and nothing more; what they mean is tested
  // elsewhere. Many name tables such as u or v that the script does not create, so a name the
  // model does not hold must not be an error in a query. The last cases show that OLD and NEW are
  // ordinary names outside rules and triggers, and rows inside them.
  const char* cases[] = {
      "SELECT a FROM t WHERE a LIKE 'x' = b;",
      "SELECT a FROM t WHERE a IS NOT DISTINCT FROM b AND b IS TRUE;",
      "SELECT * FROM t FETCH NEXT 5 ROWS ONLY;",
      "SELECT * INTO TEMP newt FROM t;",
      "SELECT a FROM t JOIN u USING (a) JOIN v ON v.a = t.a;",
      "SELECT a FROM t WHERE a BETWEEN 1 AND 2 AND b NOT IN (1, 2) AND a SIMILAR TO 'x' ESCAPE '!';",
      "SELECT row_number() OVER (PARTITION BY a ORDER BY b) FROM t;",
      "SELECT count(*) FILTER (WHERE a > 0), string_agg(b, ',' ORDER BY b) FROM t;",
      "SELECT substring(b FROM 1 FOR 2), trim(BOTH ' ' FROM b), position('a' IN b), overlay(b placing 'x' from 1) FROM t;",
      "WITH x AS (SELECT a FROM t) SELECT * FROM x;",
      "SELECT a FROM t UNION ALL SELECT a FROM u ORDER BY 1;",
      "SELECT (a).f, b[1], b[1:2], a AT TIME ZONE 'UTC', interval '1 day', -a FROM t;",
      "INSERT INTO public.t (a, b) VALUES (1, 'x'), (2, E'y\\'z') ON CONFLICT (a) DO NOTHING;",
      "INSERT INTO t OVERRIDING SYSTEM VALUE VALUES (1) RETURNING a;",
      "UPDATE t SET a = 1, b = DEFAULT FROM u WHERE t.a = u.a RETURNING *;",
      "DELETE FROM t WHERE CURRENT OF c;",
      "DELETE FROM ONLY public.t AS x USING u WHERE x.a = u.a;",
      // pg_dump names an operator outside pg_catalog with its schema.
      "SELECT a FROM t WHERE (b OPERATOR(public.~~) 'x%'::text) AND a OPERATOR(pg_catalog.>) 0;",
      "SELECT OPERATOR(pg_catalog.-) a, a OPERATOR (pg_catalog.+) 1 FROM t;",
      "CREATE DOMAIN d AS text CHECK ((VALUE OPERATOR(public.~~) 'a%'::text));",
      // A parenthesised set operation in FROM, and a parenthesised join
      // that starts with a subquery.
      "SELECT * FROM ((SELECT t.a FROM t JOIN u USING (a)) UNION ALL (SELECT a FROM t)) x;",
      "SELECT x.a FROM ((SELECT a FROM t) x JOIN t y ON y.a = x.a);",
      "SELECT s.a FROM (((SELECT a FROM t) EXCEPT (SELECT a FROM t ORDER BY a LIMIT 2))) s;",
      // OLD and NEW are names but for a rule's or trigger's rows.
      "CREATE TABLE public.old (new int, old text);\nCREATE INDEX old_new ON old (new);\n"
      "SELECT old.new, new.old FROM public.old JOIN public.new ON old.new = new.old;",
      "CREATE RULE r AS ON INSERT TO t WHERE NEW.a < 0 DO INSTEAD INSERT INTO t VALUES (NEW.a, OLD.b);",
      "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.a := 1; RETURN NEW; END $$;\n"
      "CREATE TRIGGER tr AFTER UPDATE ON t REFERENCING OLD TABLE AS o NEW TABLE AS n\n"
      "  FOR EACH STATEMENT EXECUTE FUNCTION f();",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    // Model and messages are cleared at the start of the round, so the state left by the last case
    // is cleared separately before the check below the loop.
    model.Clear();
    parser->MsgManager()->Clear();
    Parse(std::string("CREATE TABLE t (a int, b text);\n") + c);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
  model.Clear();
  parser->MsgManager()->Clear();
  Parse("SELECT a FROM t FETCH 5 ROWS ONLY;");
  ASSERT_FALSE(Errors().empty());
  // The opposite of the accepted "FETCH NEXT 5 ROWS ONLY": without FIRST or NEXT the parser says
  // which words it wanted. Just the start is compared, because Errors() puts the line behind the
  // message.
  EXPECT_EQ(Errors()[0].rfind("Must be (FETCH): FIRST / NEXT", 0), 0u);
}

TEST_F(PGParserTest, ReplacedViewTakesTheNewText) {
  // Both versions of the view have a column "a". The checks below make sure that the second text
  // takes the place of the first, that the column is not listed twice, and that the dependencies
  // are those of the new query: the first one used no table.
  Parse(
      "CREATE TABLE t (a int);\n"
      "CREATE VIEW v AS SELECT NULL::integer AS a;\n"
      "CREATE OR REPLACE VIEW v AS SELECT t.a FROM t;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TViwData* v = model.GetView("public.v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Body(), "SELECT t.a FROM t");
  EXPECT_EQ(v->Flds.Count(), 1);
  EXPECT_TRUE(Uses(v, Column("public.t", "a")));
}

// ---- a whole pg_dump schema -------------------------------------------------------------------

TEST_F(PGParserTest, PgDumpSchemaParsesWithoutMessages) {
  // Reads a file of the test data directly instead of going through Parse, so messages carry that
  // file's own name. The numbers below are counts of what the file holds and have to be changed
  // together with it.
  parser->SetScriptFileName(SORVANE_TEST_DATA "/pg/pg_dump_schema.sql");
  parser->ParseFile(SORVANE_TEST_DATA "/pg/pg_dump_schema.sql", &model);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(model.Tbl.Count(), 8);
  EXPECT_EQ(model.Viw.Count(), 2);
  EXPECT_EQ(model.Idx.Count(), 6);
  // SQL and PL/pgSQL functions ($$ and $_$), a procedure, a trigger, a rule;
  // the aggregate is read and kept out of the model.
  EXPECT_EQ(model.Prc.Count(), 8);
  EXPECT_EQ(model.Trg.Count(), 2);
  EXPECT_EQ(model.Rul.Count(), 1);
  // A routine's key holds the types of its parameters, since one name may have several signatures.
  // A routine without parameters needs the empty brackets, as "public.customer_count()" below.
  TPrcData* label = model.GetProcedure("public.ticket_label(integer)");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Body(), " SELECT 'T-' || $1::text ");
  EXPECT_EQ(label->Description(), "The label shown for a ticket");
  TPrcData* count = model.GetProcedure("public.customer_count()");
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(Uses(count, Table("public.customers")));
  // The sequence's owner is kept as one text of schema, table and column.
  EXPECT_EQ(dynamic_cast<TGnrData*>(model.Gnr.FindObject("public.ticket_seq"))->OwnedBy, "public.tickets.id");
  TFldData* id = Column("public.customers", "id");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->DefValue(), "nextval('public.customers_id_seq'::regclass)");
  EXPECT_TRUE(Column("public.products", "id")->Identity);
  EXPECT_EQ(Column("public.customers", "mood")->DomainName, "public.mood");
  EXPECT_EQ(Column("public.customers", "CamelCase")->FieldType, T::iftInteger);
  // The two texts belong to different sides: Partition1 to the table that is partitioned,
  // Partition2 to the table that is a partition of it.
  EXPECT_FALSE(Table("public.measurements")->Rare().Partition1.empty());
  EXPECT_FALSE(Table("public.measurements_2024")->Rare().Partition2.empty());
  TViwData* totals = model.GetView("sales.order_totals");
  ASSERT_NE(totals, nullptr);
  EXPECT_NE(totals->Body().find("count(l.line_no)"), std::string::npos);
  EXPECT_TRUE(Uses(totals, Column("sales.order_lines", "qty")));
}

// ---- functions, triggers and rules ------------------------------------------------------------------

std::string ParamText(const TPrcData& aPrc) {
  // Puts a routine's parameters into one line so that a test can compare them with one literal:
  // mode, name, type and default, in their order. An IN parameter gets no mode, so "IN a int" and
  // "a int" read the same, and a parameter without a name leaves just its type. For example "OUT b
  // text" gives "out b text", and a default 'a' is added as " = 'a'".
  std::string s;
  for (const auto& e : aPrc.Params) {
    const TFldData& p = *e.Obj;
    const char* mode = p.InOut == TParamInOutType::ioOut        ? "out "
                       : p.InOut == TParamInOutType::ioInout    ? "inout "
                       : p.InOut == TParamInOutType::ioVariadic ? "variadic "
                                                                : "";
    // The first parameter gets no comma in front, which the empty string tells. The type is
    // brought to lower case so that a comparison does not depend on the letter case in which
    // FieldTypeDef() writes it.
    s += (s.empty() ? "" : ", ") + std::string(mode) + (p.ObjName().empty() ? "" : p.ObjName() + " ") +
         LowerCase(p.FieldTypeDef()) + (p.DefValue().empty() ? "" : " = " + p.DefValue());
  }
  return s;
}

TEST_F(PGParserTest, FunctionHeadersAndOptions) {
  // Strict and Volatile stand for several spellings. "RETURNS NULL ON NULL INPUT", STRICT and the
  // old "isstrict" all set the first, while CALLED ON NULL INPUT leaves it false; the old
  // "iscachable" is filed as IMMUTABLE. What has no member of its own stays as text in Options, in
  // the order written.
  struct TCase {
    const char* Text;
    // The key names the types a caller passes. With "a int, OUT b text, INOUT c numeric(10,2),
    // VARIADIC d int[]" the OUT parameter is left out and the other three stay: "f(integer,
    // numeric(10,2), integer[])". Short names are written out, so int4 and int both become
    // integer, and two spellings of one signature meet in one key.
    const char* Key;
    const char* Params;
    const char* Result;  // RetValue, else the result column's type
    bool SetOf;
    const char* Volatile;
    bool Strict;
    const char* Language;
    const char* Options;
  };
  const TCase cases[] = {
      {"CREATE FUNCTION f(integer, text) RETURNS integer AS 'select 1' LANGUAGE sql;", "public.f(integer, text)",
       "integer, text", "integer", false, "", false, "sql", ""},
      {"CREATE FUNCTION f(a int, OUT b text, INOUT c numeric(10,2), VARIADIC d int[]) LANGUAGE sql AS $$select 1$$;",
       "public.f(integer, numeric(10,2), integer[])",
       "a integer, out b text, inout c numeric(10,2), variadic d integer[]", "", false, "", false, "sql", ""},
      {"CREATE FUNCTION s.f(date date, x character varying DEFAULT 'a', y double precision = 1.5) RETURNS SETOF "
       "public.mood STABLE STRICT LANGUAGE plpgsql AS $_$BEGIN RETURN; END$_$;",
       "s.f(date, varchar, double precision)", "date date, x varchar = 'a', y double precision = 1.5", "public.mood",
       true, "STABLE", true, "plpgsql", ""},
      {"CREATE OR REPLACE FUNCTION f() RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path TO public, "
       "pg_temp PARALLEL SAFE COST 10 AS $$BEGIN END$$;",
       "public.f()", "", "void", false, "", false, "plpgsql",
       "SECURITY DEFINER SET search_path TO public, pg_temp PARALLEL SAFE COST 10"},
      {"CREATE FUNCTION f(timestamp with time zone) RETURNS SETOF record AS 'x' LANGUAGE 'sql' IMMUTABLE "
       "RETURNS NULL ON NULL INPUT;",
       "public.f(timestamp with time zone)", "timestamp with time zone", "record", true, "IMMUTABLE", true, "sql", ""},
      {"CREATE FUNCTION f(int4) RETURNS int4 AS 'select $1' LANGUAGE 'sql' WITH (isstrict, iscachable);",
       "public.f(integer)", "integer", "integer", false, "IMMUTABLE", true, "sql", ""},
      {"CREATE FUNCTION f(a int) RETURNS TABLE(id integer, name text) LANGUAGE sql CALLED ON NULL INPUT AS "
       "'select 1, ''x''';",
       "public.f(integer)", "a integer", "TABLE(id integer, name text)", false, "", false, "sql", ""},
      {"CREATE PROCEDURE p(IN a int, INOUT b int) LANGUAGE plpgsql AS $$BEGIN b := a; END$$;",
       "public.p(integer, integer)", "a integer, inout b integer", "", false, "", false, "plpgsql", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    model.Clear();
    parser->MsgManager()->Clear();
    Parse(c.Text);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    ASSERT_EQ(model.Prc.Count(), 1);
    auto* f = dynamic_cast<TPrcData*>(model.Prc[0]);
    EXPECT_EQ(f->ObjKeyDef(), c.Key);
    // Looks the routine up again by its own key. It fails if the model was given the object before
    // its parameters were known, since it would then be filed under a shorter key.
    EXPECT_EQ(model.GetProcedure(c.Key), f);
    EXPECT_EQ(ParamText(*f), c.Params);
    // Brings the ways a result is stored to one text. A result that is no type of a column is in
    // RetValue; a table result is in Returns with ReturnsTable set, and is written out here as
    // "TABLE(id integer, name text)"; otherwise the type is that of the first entry of Returns. If
    // both are empty, as for a procedure, the text stays empty.
    std::string result = f->RetValue;
    if (f->ReturnsTable) {
      for (const auto& e : f->Returns)
        result += (result.empty() ? "TABLE(" : ", ") + e.Obj->ObjName() + " " + LowerCase(e.Obj->FieldTypeDef());
      result += ")";
    } else if (result.empty() && !f->Returns.Empty()) {
      result = LowerCase(f->Returns[0]->FieldTypeDef());
    }
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(f->RetSetOf, c.SetOf);
    EXPECT_EQ(f->Volatile, c.Volatile);
    EXPECT_EQ(f->ProcStrict, c.Strict);
    EXPECT_EQ(f->Language, c.Language);
    EXPECT_EQ(f->ProcOption, c.Options);
  }
  // The body keeps the text between the tags.
  auto* p = dynamic_cast<TPrcData*>(model.Prc[0]);
  // Looks at what the last round of the loop left in the model, so the procedure has to stay the
  // last case of the table. A case added behind it would be compared with this body.
  EXPECT_EQ(p->Body(), "BEGIN b := a; END");
  EXPECT_FALSE(p->Func);
}

// A routine's body is a string: the server keeps it byte for byte, its
// line breaks and the blanks around it included (a literal spanning lines
// is data), whatever line ends the script has around it.
TEST_F(PGParserTest, FunctionBodiesKeepTheirBytes) {
  // Depends on Parse writing in binary mode, as the cases differ just in their line ends and
  // blanks. In a body between plain quotes the doubled quote is one character of the value, so
  // 'SELECT ''x ... ''' is compared with single quotes inside; between dollar quotes nothing is
  // changed at all.
  const struct {
    const char* Name;
    std::string Script;
    std::string Body;
  } cases[] = {
      {"line feeds",
       "CREATE FUNCTION f() RETURNS text LANGUAGE plpgsql AS $$\nBEGIN\n  RETURN 'line1\nline2';\nEND\n$$;\n",
       "\nBEGIN\n  RETURN 'line1\nline2';\nEND\n"},
      {"CR LF",
       "CREATE FUNCTION f() RETURNS text LANGUAGE plpgsql AS $$\r\nBEGIN\r\n  RETURN 'a\r\nb';\r\nEND\r\n$$;\r\n",
       "\r\nBEGIN\r\n  RETURN 'a\r\nb';\r\nEND\r\n"},
      {"CR LF around, line feeds inside",
       "SET search_path = public;\r\nCREATE FUNCTION f() RETURNS text LANGUAGE sql AS $x$ SELECT 'a\nb' $x$;\r\n",
       " SELECT 'a\nb' "},
      {"a lone CR", "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS $$SELECT 'a\rb'$$;\n", "SELECT 'a\rb'"},
      {"blanks and a tab at the ends", "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ \t SELECT 1 \n\n$$;\n",
       " \t SELECT 1 \n\n"},
      {"a quoted body", "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS 'SELECT ''x\ny''';\n", "SELECT 'x\ny'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    model.Clear();
    parser->MsgManager()->Clear();
    Parse(c.Script);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // The same key serves for each case, which works because the model is emptied at the start of
    // the round.
    TPrcData* f = model.GetProcedure("public.f()");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Body(), c.Body);
    // Written back between its quotes as it was read.
    EXPECT_NE(f->Def().find(c.Body), std::string::npos) << f->Def();
  }
}

TEST_F(PGParserTest, FunctionTextRendersAsItWasWritten) {
  Parse(
      "CREATE FUNCTION public.f(a integer, b text DEFAULT 'x') RETURNS TABLE(id integer, name text)\n"
      "    LANGUAGE plpgsql STABLE SECURITY DEFINER\n"
      "    AS $$\nBEGIN\n  RETURN QUERY SELECT 1, b;\nEND\n$$;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(model.Prc.Count(), 1);
  // The text is put together anew rather than copied: IN is written out, the parameters stand on
  // lines of their own, and the language and options move behind the body. The parts are joined
  // with CR LF, while the body keeps its bare line feeds, so the two kinds of line end in the
  // wanted text are intended and must not be made alike.
  EXPECT_EQ(model.Prc[0]->Def(),
            "CREATE FUNCTION public.f(IN a integer,\r\nIN b text DEFAULT 'x')\r\nRETURNS TABLE(id integer, name text)\r\n"
            "AS $$\nBEGIN\n  RETURN QUERY SELECT 1, b;\nEND\n$$\r\nLANGUAGE 'plpgsql' STABLE SECURITY DEFINER");
}

TEST_F(PGParserTest, PlpgsqlBodiesLinkWhatTheyUse) {
  // Three of the tables can be reached in one way each: w through the cursor in the DECLARE part,
  // u through a SELECT ... INTO, log through an INSERT. If one of those statement kinds were
  // skipped over instead of read, its table would be missing from the dependencies. The remaining
  // statements have to be read without an error and keep the nesting of LOOP, IF, CASE and BEGIN
  // right.
  Parse(
      "CREATE TABLE t (a int, b text);\n"
      "CREATE TABLE u (a int);\n"
      "CREATE TABLE w (a int);\n"
      "CREATE TABLE log (msg text);\n"
      "CREATE FUNCTION f(p int) RETURNS int LANGUAGE plpgsql AS $_$\n"
      "DECLARE\n"
      "  n integer DEFAULT 0;\n"
      "  c CONSTANT integer := 5;\n"
      "  r record;\n"
      "  cur CURSOR FOR SELECT a FROM w;\n"
      "BEGIN\n"
      "  n := n + 1;\n"
      "  <<outer>>\n"
      "  FOR r IN SELECT * FROM t WHERE t.a > p LOOP\n"
      "    EXIT WHEN r.a > 5;\n"
      "    CONTINUE outer WHEN r.a = 2;\n"
      "  END LOOP outer;\n"
      "  FOR i IN 1..10 BY 2 LOOP NULL; END LOOP;\n"
      "  FOR i IN REVERSE 10..1 LOOP NULL; END LOOP;\n"
      "  IF p > 1 THEN n := 1; ELSIF p > 0 THEN n := 2; ELSE n := 3; END IF;\n"
      "  CASE p WHEN 1 THEN n := 1; ELSE NULL; END CASE;\n"
      "  WHILE n < 10 LOOP n := n + 1; END LOOP;\n"
      "  SELECT count(*) INTO STRICT n FROM u;\n"
      "  PERFORM 1 FROM t;\n"
      "  INSERT INTO log (msg) VALUES ('x');\n"
      "  RAISE NOTICE 'value %', n USING HINT = 'h';\n"
      "  EXECUTE 'DELETE FROM t' INTO n USING p;\n"
      "  GET DIAGNOSTICS n = ROW_COUNT;\n"
      "  OPEN cur; CLOSE cur;\n"
      "  BEGIN\n"
      "    UPDATE t SET b = 'y' WHERE a = p;\n"
      "  EXCEPTION WHEN unique_violation OR division_by_zero THEN RAISE;\n"
      "    WHEN others THEN NULL;\n"
      "  END;\n"
      "  RETURN n;\n"
      "END\n"
      "$_$;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TPrcData* f = model.GetProcedure("public.f(integer)");
  ASSERT_NE(f, nullptr);
  for (const char* used : {"public.t", "public.u", "public.w", "public.log"}) {
    SCOPED_TRACE(used);
    EXPECT_TRUE(Uses(f, Table(used)));
  }
}

TEST_F(PGParserTest, BodyErrorsNameTheFunctionAndTheirPlaceInTheFile) {
  Parse(
      "CREATE FUNCTION f() RETURNS void LANGUAGE plpgsql AS $$\n"
      "BEGIN\n"
      "  ELSIF x THEN\n"
      "END$$;\n"
      "CREATE FUNCTION g() RETURNS int LANGUAGE sql AS $$ this is no PL/pgSQL $$;\n"
      "CREATE FUNCTION h() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN NEW.x := ; END $body$;\n");
  // The body of g is SQL, read for its links alone and without messages.
  const auto& messages = parser->MsgManager()->Messages();
  ASSERT_FALSE(messages.empty());
  std::vector<std::string> places;
  for (const auto& m : messages) {
    EXPECT_TRUE(m->FileName.ends_with("BodyErrorsNameTheFunctionAndTheirPlaceInTheFile.sql")) << m->FileName;
    // "Procedure " is ten characters long, so the search for the colon starts at the routine's
    // name and the text is cut behind it: "Procedure f: Unknown ..." leaves "Procedure f". Line
    // and column are added, so that one comparison checks routine, place and order of the
    // messages.
    places.push_back(m->Msg.substr(0, m->Msg.find(':', 10)) + " " + std::to_string(m->PosY) + ":" +
                     std::to_string(m->PosX));
  }
  EXPECT_EQ(messages.front()->Msg.rfind("Procedure f: Unknown statement - StatementCompound(", 0), 0u)
      << messages.front()->Msg;
  // As everywhere, a message stands just after the symbol it is about.
  EXPECT_EQ(places,
            (std::vector<std::string>{"Procedure f 3:8", "Procedure f 3:15", "Procedure f 3:15", "Procedure h 6:80"}));
}

TEST_F(PGParserTest, TriggersAndRules) {
  // The triggers and rules are created after what they refer to, so that their dependencies can be
  // found. The function missing() of tr4 is the exception: a name that is in no statement of the
  // script must not be an error.
  Parse(
      "CREATE TABLE t (a int, b text);\n"
      "CREATE TABLE t2 (a int);\n"
      "CREATE TABLE t3 (a int);\n"
      "CREATE VIEW v AS SELECT a FROM t;\n"
      "CREATE FUNCTION trg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;\n"
      "CREATE TRIGGER tr1 BEFORE INSERT OR UPDATE ON t FOR EACH ROW EXECUTE PROCEDURE trg();\n"
      "CREATE TRIGGER tr2 AFTER DELETE OR UPDATE OF a, b ON public.t FOR EACH STATEMENT EXECUTE FUNCTION "
      "public.trg();\n"
      "CREATE TRIGGER tr3 BEFORE UPDATE ON t FOR EACH ROW WHEN (old.a IS DISTINCT FROM new.a) "
      "EXECUTE FUNCTION trg('x', 1);\n"
      "CREATE TRIGGER tr4 INSTEAD OF INSERT ON v FOR EACH ROW EXECUTE FUNCTION missing();\n"
      "CREATE RULE r1 AS ON DELETE TO t WHERE old.a > 0 DO INSTEAD (DELETE FROM t2 WHERE a = old.a; "
      "INSERT INTO t3 VALUES (old.a));\n"
      "CREATE RULE r2 AS ON UPDATE TO t DO ALSO NOTHING;\n"
      "CREATE RULE r3 AS ON INSERT TO public.v DO INSTEAD INSERT INTO t (a) VALUES (new.a);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TPrcData* fn = model.GetProcedure("public.trg()");
  ASSERT_NE(fn, nullptr);
  ASSERT_EQ(model.Trg.Count(), 4);
  // Finds a trigger by name, so the checks do not depend on where the model puts it. The null at
  // the end is cast because a lambda with two returns needs one type for both.
  auto trigger = [this](const char* aName) {
    for (const auto& e : model.Trg)
      if (e.Obj->ObjName() == aName) return dynamic_cast<TTrgData*>(e.Obj.get());
    return static_cast<TTrgData*>(nullptr);
  };
  TTrgData* tr1 = trigger("tr1");
  ASSERT_NE(tr1, nullptr);
  EXPECT_EQ(tr1->BefAft, TBefAftType::baBefore);
  EXPECT_TRUE(tr1->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(tr1->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_FALSE(tr1->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  EXPECT_TRUE(tr1->ForEachRow);
  // The body starts at EXECUTE and keeps the word that was written, PROCEDURE here and FUNCTION
  // for the others. For tr3 below, the WHEN condition and the arguments of the call belong to it
  // as well.
  EXPECT_EQ(tr1->Body(), "EXECUTE PROCEDURE trg()");
  EXPECT_EQ(tr1->OwnName(), "t");
  EXPECT_TRUE(Uses(tr1, fn));
  EXPECT_EQ(tr1->Def(), "CREATE TRIGGER tr1\r\n  BEFORE INSERT OR UPDATE\r\n  ON public.t\r\n  FOR EACH ROW\r\n"
                        "EXECUTE PROCEDURE trg()");
  TTrgData* tr2 = trigger("tr2");
  ASSERT_NE(tr2, nullptr);
  EXPECT_TRUE(tr2->ForEachStatement);
  EXPECT_TRUE(Uses(tr2, fn));
  // The script says "DELETE OR UPDATE OF a, b" and the definition puts UPDATE first. The events
  // are a set without an order of their own, so two triggers that differ just in the order of
  // their events are written alike. The two blanks before OF are part of the text as it is
  // rendered.
  EXPECT_EQ(tr2->Def(), "CREATE TRIGGER tr2\r\n  AFTER UPDATE  OF a, b OR DELETE\r\n  ON public.t\r\n"
                        "  FOR EACH STATEMENT\r\nEXECUTE FUNCTION public.trg()");
  EXPECT_EQ(trigger("tr3")->Body(), "WHEN (old.a IS DISTINCT FROM new.a) EXECUTE FUNCTION trg('x', 1)");
  TTrgData* tr4 = trigger("tr4");
  ASSERT_NE(tr4, nullptr);
  EXPECT_EQ(tr4->BefAft, TBefAftType::baInsteadOf);

  ASSERT_EQ(model.Rul.Count(), 3);
  // The action list in brackets is one RuleExpr, including the semicolon between its two
  // statements, which must not end the CREATE RULE. The condition is held apart in Cond. The rule
  // depends on the table it is on as well as on those its statements change.
  auto* r1 = dynamic_cast<TRulData*>(model.Rul[0]);
  EXPECT_EQ(r1->Event, TInsUpdDelType::iudDelete);
  EXPECT_EQ(r1->Action, "INSTEAD");
  EXPECT_EQ(r1->Cond, "old.a > 0");
  EXPECT_EQ(r1->RuleExpr, "(DELETE FROM t2 WHERE a = old.a; INSERT INTO t3 VALUES (old.a))");
  EXPECT_TRUE(Uses(r1, Table("public.t")));
  EXPECT_TRUE(Uses(r1, Table("public.t2")));
  EXPECT_TRUE(Uses(r1, Table("public.t3")));
  EXPECT_EQ(r1->Def(), "CREATE RULE r1 AS ON DELETE TO public.t WHERE old.a > 0 DO INSTEAD\r\n "
                       "(DELETE FROM t2 WHERE a = old.a; INSERT INTO t3 VALUES (old.a))");
  auto* r2 = dynamic_cast<TRulData*>(model.Rul[1]);
  // NOTHING is a flag, not a statement, so RuleExpr stays empty and the definition has to take the
  // word from the flag.
  EXPECT_TRUE(r2->Nothing);
  EXPECT_EQ(r2->RuleExpr, "");
  EXPECT_EQ(r2->Def(), "CREATE RULE r2 AS ON UPDATE TO public.t DO ALSO NOTHING");
  auto* r3 = dynamic_cast<TRulData*>(model.Rul[2]);
  // A rule's relation may be a view. It is recorded as used just as a table is, next to the table
  // its statement writes to.
  EXPECT_TRUE(Uses(r3, model.GetView("public.v")));
  EXPECT_TRUE(Uses(r3, Table("public.t")));
}

TEST_F(PGParserTest, TruncateTriggersAndStandardBodies) {
  // BEGIN ATOMIC bodies hold semicolons without any quotes around them, so the statement loop must
  // find the END that closes the body. The END of the CASE in f comes earlier and must not be
  // taken for it. If it were, the rest would be read as statements of the script, and the table at
  // the end is there to show that reading is back in step.
  Parse(
      "CREATE TABLE t (a int);\n"
      "CREATE FUNCTION trg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;\n"
      "CREATE TRIGGER tr AFTER TRUNCATE OR INSERT ON t FOR EACH STATEMENT EXECUTE FUNCTION trg();\n"
      // As pg_dump writes SQL-standard bodies.
      "CREATE FUNCTION public.f(x integer) RETURNS integer\n    LANGUAGE sql\n    BEGIN ATOMIC\n"
      " SELECT CASE WHEN (x > 0) THEN (SELECT count(*) FROM t) ELSE 0 END AS \"case\";\nEND;\n"
      "CREATE FUNCTION public.g(x integer) RETURNS integer\n    LANGUAGE sql IMMUTABLE\n    RETURN (x * 2);\n"
      "CREATE PROCEDURE public.p(IN x integer)\n    LANGUAGE sql\n    BEGIN ATOMIC\n"
      " INSERT INTO public.t (a)\n   VALUES (p.x);\n DELETE FROM public.t\n   WHERE (t.a < 0);\nEND;\n"
      "CREATE TABLE after_them (b int);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(model.Trg.Count(), 1);
  auto* tr = dynamic_cast<TTrgData*>(model.Trg[0]);
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudTruncate));
  // TRUNCATE was written first and comes out second: as with the other events the order in the
  // definition is fixed.
  EXPECT_EQ(tr->Def(), "CREATE TRIGGER tr\r\n  AFTER INSERT OR TRUNCATE\r\n  ON public.t\r\n  FOR EACH STATEMENT\r\n"
                       "EXECUTE FUNCTION trg()");
  TPrcData* f = model.GetProcedure("public.f(integer)");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Uses(f, Table("public.t")));
  // A body of this kind is written without AS and without quotes, in the place where the language
  // and options end. Its inside keeps its layout, and the semicolon of the CREATE statement itself
  // is no part of the definition.
  EXPECT_EQ(f->Def(),
            "CREATE FUNCTION public.f(IN x integer)\r\nRETURNS integer\r\nLANGUAGE 'sql'\r\nBEGIN ATOMIC\r\n"
            " SELECT CASE WHEN (x > 0) THEN (SELECT count(*) FROM t) ELSE 0 END AS \"case\";\r\nEND");
  TPrcData* g = model.GetProcedure("public.g(integer)");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Def(), "CREATE FUNCTION public.g(IN x integer)\r\nRETURNS integer\r\nLANGUAGE 'sql' IMMUTABLE\r\n"
                      "RETURN (x * 2)");
  TPrcData* p = model.GetProcedure("public.p(integer)");
  ASSERT_NE(p, nullptr);
  // The statements inside the body are read for what they use although no string holds them. "p.x"
  // is the parameter named through its procedure, not a column of some table p, and causes no
  // error.
  EXPECT_TRUE(Uses(p, Table("public.t")));
  EXPECT_NE(Table("public.after_them"), nullptr);
}

// Found by the fuzzer: the body pass reads an SQL-standard body again, and
// placed what it found there in no file.
TEST_F(PGParserTest, StandardBodyMessagesArePlacedInTheFile) {
  Parse(
      "CREATE TABLE t (a int);\n"
      "CREATE FUNCTION f(x int) RETURNS int LANGUAGE sql\n"
      "  BEGIN ATOMIC\n"
      "  SELECT CASE WHEN (x > 0) v THEN 1 END;\n"
      "END;\n");
  const auto& messages = parser->MsgManager()->Messages();
  ASSERT_FALSE(messages.empty());
  for (const auto& m : messages) {
    EXPECT_TRUE(m->FileName.ends_with("StandardBodyMessagesArePlacedInTheFile.sql")) << m->Msg;
    EXPECT_EQ(m->PosY, 4) << m->Msg;
  }
}

TEST_F(PGParserTest, RangeTypesKeepTheirOptions) {
  // The options are kept as one text instead of being split into members. Line breaks and indents
  // between them shrink to one blank, while the words keep their letter case, as SUBTYPE in the
  // second type shows. The comma inside numeric(10,2) does not end an option.
  Parse(
      "CREATE TYPE public.floatrange AS RANGE (\n    subtype = double precision,\n"
      "    multirange_type_name = public.floatmultirange,\n    subtype_diff = float8mi\n);\n"
      "CREATE TYPE r2 AS RANGE (SUBTYPE = numeric(10,2));\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TDmnData* range = model.GetDomain("public.floatrange");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->PGOptions->RangeOptions,
            "subtype = double precision, multirange_type_name = public.floatmultirange, subtype_diff = float8mi");
  EXPECT_EQ(range->Def(), "CREATE TYPE public.floatrange AS RANGE (subtype = double precision, "
                          "multirange_type_name = public.floatmultirange, subtype_diff = float8mi)");
  EXPECT_EQ(model.GetDomain("public.r2")->PGOptions->RangeOptions, "SUBTYPE = numeric(10,2)");
}

// The dummy body that stands in while a routine's dependencies change is
// PL/pgSQL whatever the routine's language, and fits its result shape.
TEST_F(PGParserTest, EmptyBodiesFitTheResultShape) {
  // The routines cover the shapes a result can take, most of them in the language sql, so that a
  // dummy body in the routine's own language would be noticed.
  Parse(
      "CREATE FUNCTION f1(a int) RETURNS int LANGUAGE sql AS $$ SELECT a $$;\n"
      "CREATE FUNCTION f2() RETURNS void LANGUAGE sql AS $$ SELECT 1 $$;\n"
      "CREATE FUNCTION f3() RETURNS SETOF int LANGUAGE sql AS $$ SELECT 1 $$;\n"
      "CREATE FUNCTION f4() RETURNS TABLE(x int) LANGUAGE sql AS $$ SELECT 1 $$;\n"
      "CREATE FUNCTION f5(a int, OUT b int) LANGUAGE sql AS $$ SELECT a $$;\n"
      "CREATE FUNCTION f6() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
      "CREATE PROCEDURE p1(INOUT a int) LANGUAGE sql AS $$ SELECT a $$;\n"
      "CREATE FUNCTION f7() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN END $$;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // The choice follows the result. A single value or a trigger returns NULL; a set, a table or an
  // OUT parameter ends with a bare RETURN, since a value there is an error in PL/pgSQL; void, a
  // procedure and an event trigger need no RETURN. f5 has no RETURNS clause, so its OUT parameter
  // decides.
  const std::pair<const char*, const char*> cases[] = {
      {"public.f1(integer)", " BEGIN RETURN NULL; END "}, {"public.f2()", " BEGIN END "},
      {"public.f3()", " BEGIN RETURN; END "},           {"public.f4()", " BEGIN RETURN; END "},
      {"public.f5(integer)", " BEGIN RETURN; END "},    {"public.f6()", " BEGIN RETURN NULL; END "},
      {"public.p1(integer)", " BEGIN END "},            {"public.f7()", " BEGIN END "}};
  for (const auto& [key, body] : cases) {
    SCOPED_TRACE(key);
    TPrcData* prc = model.GetProcedure(key);
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(prc->EmptyBody(), body);
    const std::string def = prc->EmptyDef();
    EXPECT_NE(def.find(std::string("AS $$") + body + "$$\r\nLANGUAGE 'plpgsql'"), std::string::npos) << def;
    // "CREATE" has six letters, so substr(6) leaves the text from the blank before FUNCTION or
    // PROCEDURE on. The two definitions may differ in "OR REPLACE" and in nothing else.
    EXPECT_EQ(prc->AlterEmptyDef(), "CREATE OR REPLACE" + def.substr(6));
  }
}

TEST_F(PGParserTest, StoredFunctionTextReplacesItsParameters) {
  // The table comes from a script and has to be in the model first, because the function's text is
  // linked against it further down.
  Parse("CREATE TABLE u (a int);\n");
  // Builds by hand a function as it stands when it holds its complete text but has not been read
  // yet. The parameter "old" is put in on purpose: reading the text has to replace the list, not
  // add to it. AddObj takes over the object, so from there on the returned pointer is used and no
  // longer f.
  auto f = std::make_unique<TPrcData>(&model);
  f->SetObjName("f");
  f->SetSchema("public");
  f->Func = true;
  f->Params.Add("old", std::make_unique<TFldData>(&model, f.get()));
  f->SetText("CREATE OR REPLACE FUNCTION public.f(a integer, b text)\n RETURNS integer\n LANGUAGE plpgsql\n"
             "AS $function$BEGIN RETURN (SELECT count(*) FROM u); END$function$\n");
  TPrcData* fn = model.AddObj(std::move(f));
  ASSERT_NE(fn, nullptr);
  parser->ParseObjText(fn);
  EXPECT_TRUE(parser->MsgManager()->Messages().empty());
  EXPECT_EQ(ParamText(*fn), "a integer, b text");
  // The text is given up once its parts are in the members, so a later change to a member is not
  // contradicted by an old copy of the statement.
  EXPECT_TRUE(fn->Text().empty());
  EXPECT_TRUE(Uses(fn, Table("public.u")));
}

TEST_F(PGParserTest, PlpgsqlStatementForms) {
  struct TCase {
    const char* Body;
    // An empty text demands that there is no message of any type, not just no error. Otherwise the
    // first message must start with the text, which includes the routine's name, and later
    // messages are not looked at.
    const char* Error;  // the start of the first message, or empty
  };
  const TCase cases[] = {
      {"DECLARE N integer DEFAULT 0; BEGIN N := N + 1; END", ""},
      {"BEGIN TRANSACTION ISOLATION LEVEL SERIALIZABLE READ ONLY;", ""},
      {"BEGIN <<l1>> LOOP EXIT l1 WHEN 1 > 0; END LOOP; END", ""},
      {"BEGIN RAISE NOTICE 'value %', 1 USING HINT = 'h'; RAISE EXCEPTION USING MESSAGE = 'm'; END", ""},
      {"BEGIN RETURN NEXT 1; RETURN QUERY EXECUTE 'select 1' USING 2; RETURN; END", ""},
      {"BEGIN FOREACH x IN ARRAY ARRAY[1,2] LOOP NULL; END LOOP; END", ""},
      {"BEGIN x[1] := 2; rec.f := 3; NEW.a := 1; END", ""},
      {"BEGIN ELSIF x THEN NULL; END", "Procedure p: Unknown statement - StatementCompound("},
      {"BEGIN x 1; END", "Procedure p: Invalid statement (? assignment)"},
      // Queries with common table expressions and MERGE, as PL/pgSQL takes them.
      {"DECLARE n int; BEGIN WITH c AS (SELECT 1 AS a) SELECT a INTO n FROM c; END", ""},
      {"DECLARE n int; BEGIN WITH c AS (SELECT 1 AS a) SELECT a FROM c INTO STRICT n; END", ""},
      {"BEGIN WITH c AS (DELETE FROM t RETURNING a) INSERT INTO t SELECT a FROM c; END", ""},
      {"BEGIN RETURN QUERY WITH c AS (SELECT 1 AS a) SELECT a FROM c; END", ""},
      {"BEGIN RETURN QUERY (SELECT 1) UNION (SELECT 2); RETURN QUERY VALUES (1); END", ""},
      {"BEGIN MERGE INTO t AS d USING (SELECT 1 AS a) s ON d.a = s.a WHEN MATCHED THEN UPDATE SET a = s.a "
       "WHEN NOT MATCHED THEN INSERT (a) VALUES (s.a); END",
       ""},
      {"BEGIN MERGE INTO t USING t2 ON t.a = t2.a WHEN MATCHED THEN DELETE; END", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    model.Clear();
    parser->MsgManager()->Clear();
    // The body goes between $$ without being escaped, so a case must not hold $$ itself. The
    // function is named p in every case, which is why the wanted messages start with "Procedure
    // p:".
    Parse(std::string("CREATE FUNCTION p() RETURNS void LANGUAGE plpgsql AS $$") + c.Body + "$$;");
    const auto& messages = parser->MsgManager()->Messages();
    if (c.Error[0] == 0) {
      EXPECT_TRUE(messages.empty()) << messages.front()->Msg;
    } else {
      ASSERT_FALSE(messages.empty()) << c.Error;
      EXPECT_EQ(messages.front()->Msg.rfind(c.Error, 0), 0u) << messages.front()->Msg;
    }
  }
  // MERGE and a query after WITH use the tables they name.
  model.Clear();
  parser->MsgManager()->Clear();
  // MERGE is written with both its target and its source as bare names, and the query after WITH
  // names a table just inside the common table expression. "c" is the name of that expression and
  // no table, so it must not be reported as unknown.
  Parse("CREATE TABLE t (a int);\nCREATE TABLE t2 (a int);\nCREATE TABLE t3 (a int);\n"
        "CREATE FUNCTION m() RETURNS SETOF int LANGUAGE plpgsql AS $$BEGIN MERGE INTO t USING t2 ON t.a = t2.a "
        "WHEN NOT MATCHED THEN INSERT VALUES (t2.a); RETURN QUERY WITH c AS (SELECT a FROM t3) SELECT a FROM c; "
        "END$$;\n");
  EXPECT_TRUE(parser->MsgManager()->Messages().empty());
  TPrcData* m = model.GetProcedure("public.m()");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(Uses(m, Table("public.t")));
  EXPECT_TRUE(Uses(m, Table("public.t2")));
  // Either form of the entry will do: the table as a whole or the table with its column a. The
  // test holds to the fact that t3 is used, not to the detail in which it is recorded.
  EXPECT_TRUE(Uses(m, Table("public.t3")) || Uses(m, Table("public.t3"), "a"));
  // CREATE TABLE in a body is handled as in a script.
  model.Clear();
  parser->MsgManager()->Clear();
  Parse("CREATE FUNCTION p() RETURNS void LANGUAGE plpgsql AS $$BEGIN CREATE TABLE made_here (a int); END$$;");
  EXPECT_TRUE(parser->MsgManager()->Messages().empty());
  // A table made inside a body is added to the model under the default schema, as if the script
  // had created it itself.
  EXPECT_NE(Table("public.made_here"), nullptr);
}

// The keys of one CREATE TABLE on the same columns with the same options are
// one constraint to the server: the primary key, else the first, named by
// the first of them that has a name. ALTER TABLE adds a key of its own.
TEST_F(PGParserTest, KeysOnTheSameColumnsAreOneAsTheServerMakesThem) {
  // "The same" is taken strictly. The pair (b, id) is another key than (id, b), and a key that is
  // DEFERRABLE or has an INCLUDE list stays apart from a plain one on the same column. Where two
  // do merge, the primary key wins over the unique one whichever was written first, and a name
  // given to either is kept, as y gives way to p.
  const struct {
    const char* Script;
    const char* Keys;  // type and name of each key of t, in the model's order
  } cases[] = {
      {"CREATE TABLE t (id int PRIMARY KEY UNIQUE);", "P t_pkey"},
      {"CREATE TABLE t (id int UNIQUE PRIMARY KEY);", "P t_pkey"},
      {"CREATE TABLE t (id int, b int, PRIMARY KEY (id), UNIQUE (id));", "P t_pkey"},
      {"CREATE TABLE t (id int, b int, UNIQUE (id), PRIMARY KEY (id));", "P t_pkey"},
      {"CREATE TABLE t (id int CONSTRAINT p PRIMARY KEY, b int, CONSTRAINT y UNIQUE (id));", "P p"},
      {"CREATE TABLE t (a int UNIQUE, b int, UNIQUE (a));", "U t_a_key"},
      {"CREATE TABLE t (id int, b int, PRIMARY KEY (id, b), UNIQUE (b, id));", "P t_pkey, U t_b_id_key"},
      {"CREATE TABLE t (id int, b int, PRIMARY KEY (id), UNIQUE (id) DEFERRABLE);", "P t_pkey, U t_id_key"},
      {"CREATE TABLE t (id int PRIMARY KEY, b int, UNIQUE (id) INCLUDE (b));", "P t_pkey, U t_id_key"},
      {"CREATE TABLE t (id int PRIMARY KEY);\nALTER TABLE t ADD UNIQUE (id);", "P t_pkey, U t_id_key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    // A parser of its own: the names a script took are the parser's.
    model.Clear();
    SetUp();
    Parse(c.Script);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    std::vector<std::string> keys;
    for (const auto& e : model.Ctr) {
      const auto* k = dynamic_cast<const TCtrData*>(e.Obj.get());
      // Keeps to the keys of table t. Everything that is no primary key is then marked "U", which
      // holds because the scripts contain no checks or foreign keys.
      if (!k || k->TblName() != "t") continue;
      keys.push_back(std::string(k->ctType() == TConstraintType::ctPKey ? "P " : "U ") +
                     (k->ObjName().empty() ? k->SysName() : k->ObjName()));
    }
    // Sorted by their text, so an entry with "P" comes before one with "U" and the wanted lists do
    // not depend on where the model puts a key.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(JoinLines(keys, ", "), c.Keys);
  }
}

// Materialized views, policies, row-level security and a schema's owner are
// not compared: each kind is named in one warning, with the objects that
// have it (the first ten of a long list), and a script holding only such
// views is read as one without objects, not refused. The owners of
// relations and routines are read, the last one each.
TEST_F(PGParserTest, MaterializedViewsPoliciesRowSecurityAndOwnersAreNamedInWarnings) {
  // The kinds are mixed and repeated so that gathering can be seen: two materialized views with
  // other statements between them, two policies, and row-level security both enabled and forced on
  // one table. The table t changes its owner twice, and DISABLE TRIGGER is there to pass without a
  // warning.
  std::string script =
      "CREATE TABLE t (a int);\nCREATE MATERIALIZED VIEW IF NOT EXISTS mv AS SELECT a FROM t WITH NO DATA;\n"
      "CREATE POLICY p ON t USING (a > 0);\nCREATE POLICY q ON public.t USING (a < 9);\n"
      "ALTER TABLE t OWNER TO ann;\nALTER TABLE ONLY public.t ENABLE ROW LEVEL SECURITY;\n"
      "ALTER TABLE t FORCE ROW LEVEL SECURITY;\nALTER TABLE t DISABLE TRIGGER ALL;\n"
      "CREATE MATERIALIZED VIEW s.mv2 AS SELECT 1;\nALTER TABLE t OWNER TO bob;\n"
      "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS 'SELECT 1';\nALTER FUNCTION f() OWNER TO ann;\n"
      "CREATE VIEW v AS SELECT a FROM t;\nALTER VIEW v OWNER TO ann;\n";
  for (int i = 0; i < 12; ++i)
    script += "CREATE TABLE t" + std::to_string(i) + " (a int);\nALTER TABLE t" + std::to_string(i) + " OWNER TO ann;\n";
  script += "CREATE SCHEMA s2;\nALTER SCHEMA s2 OWNER TO ann;\n";
  Parse(script);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::vector<std::string> warnings;
  for (const auto& m : parser->MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) warnings.push_back(m->Msg + " @" + std::to_string(m->PosY));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Not compared: CREATE MATERIALIZED VIEW public.mv, s.mv2 passed over @2",
                          "Not compared: CREATE POLICY p ON public.t, q ON public.t passed over @3",
                          "Not compared: ROW LEVEL SECURITY of public.t passed over @6",
                          "Not compared: OWNER TO of s2 passed over @40"}));
  EXPECT_EQ(model.Viw.Count(), 1);
  ASSERT_NE(model.GetTable("public.t"), nullptr);
  EXPECT_EQ(model.GetTable("public.t")->OwnUser(), "bob");
  ASSERT_NE(model.GetView("public.v"), nullptr);
  EXPECT_EQ(model.GetView("public.v")->OwnUser(), "ann");
}

// ---- types, domains, sequences, schemas, conversions, operators -------------------------------------

TEST_F(PGParserTest, TypesDomainsAndSequences) {
  // The sequences of ALTER TYPE and ALTER SEQUENCE change objects made earlier in the same script,
  // so the order of the statements matters. The type other.unknown is altered without having been
  // created: that must neither be an error nor put such a type into the model.
  Parse(
      "CREATE TYPE pair AS (a integer, b text);\n"
      "CREATE TYPE pair AS (a integer, b text, c numeric(10,2));\n"
      "CREATE TYPE s.mood AS ENUM ('sad', 'ok');\n"
      "ALTER TYPE s.mood ADD VALUE 'happy';\n"
      "ALTER TYPE s.mood ADD VALUE IF NOT EXISTS 'meh' BEFORE 'ok';\n"
      "ALTER TYPE s.mood ADD VALUE 'low' AFTER 'sad';\n"
      "ALTER TYPE s.mood RENAME VALUE 'ok' TO 'fine';\n"
      "ALTER TYPE s.mood OWNER TO bob;\n"
      "ALTER TYPE other.unknown OWNER TO bob;\n"
      "CREATE TYPE b1 (INPUT = b1_in, OUTPUT = public.b1_out, INTERNALLENGTH = VARIABLE, ALIGNMENT = double);\n"
      "CREATE TYPE b2 (INPUT = b2_in, OUTPUT = b2_out, INTERNALLENGTH = -4, ALIGNMENT = int4, PASSEDBYVALUE);\n"
      "CREATE TYPE b3 (INPUT = b3_in, OUTPUT = b3_out, ALIGNMENT = char, STORAGE = extended, DELIMITER = ';');\n"
      "CREATE TYPE b4 (INPUT = b4_in, OUTPUT = b4_out, ALIGNMENT = nothing);\n"
      "CREATE DOMAIN d AS integer NOT NULL CHECK (VALUE > 0);\n"
      "CREATE DOMAIN d2 varchar(10) DEFAULT 'x' CONSTRAINT d2_check CHECK (length(VALUE) > 1) "
      "CONSTRAINT d2_more CHECK (VALUE <> 'zz');\n"
      "CREATE TEMP SEQUENCE s1 START WITH 10 INCREMENT BY 5 NO CYCLE;\n"
      "CREATE SEQUENCE s2 AS integer START 1 MINVALUE -5 MAXVALUE 100 CACHE 3 CYCLE OWNED BY public.t.c;\n"
      "CREATE SEQUENCE s3 OWNED BY t.c;\n"
      "CREATE SEQUENCE s4;\n"
      "ALTER SEQUENCE s4 OWNED BY public.t.c;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // The second CREATE TYPE of a name fills the first object again.
  bool alterReported = false;
  // The second CREATE TYPE is reported as a change of the object, not as a creation. The name in
  // this report carries its schema, "public.pair".
  for (const TPGReport& r : reports)
    alterReported |= r.ObjName == "public.pair" && r.ObjType == TDbObject::dboDomain && r.Operation == TDbOperation::odbAlter;
  EXPECT_TRUE(alterReported);
  TDmnData* pair = model.GetDomain("public.pair");
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->PGOptions->PGType);
  EXPECT_EQ(pair->PGOptions->Flds.Count(), 3);
  EXPECT_EQ(model.GetDomain("other.unknown"), nullptr);
  TDmnData* mood = model.GetDomain("s.mood");
  ASSERT_NE(mood, nullptr);
  // Step by step: "sad, ok" gets happy at the end, then meh before ok, then low after sad, which
  // gives "sad, low, meh, ok, happy". The last step renames ok to fine in its place. The order is
  // checked because it is the order in which the server compares the values.
  EXPECT_EQ(mood->PGOptions->EnumLabels, (std::vector<std::string>{"sad", "low", "meh", "fine", "happy"}));
  EXPECT_EQ(mood->OwnUser(), "bob");
  struct TBase {
    const char* Name;
    std::int32_t Length;
    TDBFieldType Alignment;
  };
  // A length that is VARIABLE or not given is held as -1, while a written number such as -4 is
  // taken over with its sign. An alignment the parser does not know, as "nothing" in b4, becomes
  // iftUnknown without an error.
  for (const TBase& b : {TBase{"public.b1", -1, T::iftDouble}, TBase{"public.b2", -4, T::iftInt4},
                         TBase{"public.b3", -1, T::iftChar}, TBase{"public.b4", -1, T::iftUnknown}}) {
    SCOPED_TRACE(b.Name);
    TDmnData* t = model.GetDomain(b.Name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->PGOptions->InternalLength, b.Length);
    EXPECT_EQ(t->PGOptions->Alignment, b.Alignment);
  }
  EXPECT_EQ(model.GetDomain("public.b1")->PGOptions->Output, "b1_out");
  EXPECT_TRUE(model.GetDomain("public.b2")->PGOptions->PassedByValue);
  EXPECT_EQ(model.GetDomain("public.b3")->PGOptions->Delimiter, ";");
  EXPECT_EQ(model.GetDomain("public.b3")->PGOptions->Storage, "extended");

  TDmnData* d = model.GetDomain("public.d");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->PGOptions->PGType);
  EXPECT_FALSE(d->fData->Nullable);
  EXPECT_EQ(d->fData->CheckDef(), "(VALUE > 0)");
  // The checks of a domain stay with the domain's own data, and the model's list of constraints
  // holds none of them.
  EXPECT_EQ(model.Ctr.Count(), 0);
  TDmnData* d2 = model.GetDomain("public.d2");
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->fData->Rare().CtrName, "");  // the name the server gives
  // A domain with two checks keeps them in one text. The first has its words CONSTRAINT and CHECK
  // removed, as its name is held apart in CtrName; the second follows with both, so that the text
  // can be written back after one leading CHECK. d2_check is the name the server would give, which
  // leaves CtrName empty.
  EXPECT_EQ(d2->fData->CheckDef(), "(length(VALUE) > 1) CONSTRAINT d2_more CHECK (VALUE <> 'zz')");
  EXPECT_EQ(d2->fData->DefValue(), "'x'");

  TGnrData* s1 = model.GetGenerator("public.s1");
  ASSERT_NE(s1, nullptr);
  EXPECT_TRUE(s1->Temporary);
  EXPECT_EQ(s1->StartWith, "10");
  EXPECT_EQ(s1->IncrementBy, "5");
  EXPECT_FALSE(s1->Cycle);
  TGnrData* s2 = model.GetGenerator("public.s2");
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->MinValue, "-5");
  EXPECT_EQ(s2->MaxValue(), "100");
  EXPECT_EQ(s2->Cache(), "3");
  EXPECT_TRUE(s2->Cycle);
  EXPECT_EQ(s2->OwnedBy, "public.t.c");
  // table.column takes the table's schema from the search path.
  EXPECT_EQ(model.GetGenerator("public.s3")->OwnedBy, "public.t.c");
  EXPECT_EQ(model.GetGenerator("public.s4")->OwnedBy, "public.t.c");
  // s4 was created without options, so the increment and the cache shown are the defaults written
  // out. The owner came from the later ALTER SEQUENCE and is part of the sequence's own
  // definition.
  EXPECT_EQ(model.GetGenerator("public.s4")->Def(), "CREATE SEQUENCE public.s4 INCREMENT BY 1 CACHE 1 OWNED BY public.t.c");
}

TEST_F(PGParserTest, PgDumpSerialColumnsAreFiledAsSerial) {
  // pg_dump's spelling of "id serial" and "big bigserial"; the other columns
  // use sequences serial would not have made: another name, another start,
  // or one that no column owns.
  Parse(
      "CREATE TABLE public.t (id integer NOT NULL, big bigint NOT NULL, other integer, started integer, "
      "shared integer);\n"
      "CREATE SEQUENCE public.t_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
      "ALTER SEQUENCE public.t_id_seq OWNED BY public.t.id;\n"
      "CREATE SEQUENCE public.t_big_seq START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
      "ALTER SEQUENCE public.t_big_seq OWNED BY public.t.big;\n"
      "CREATE SEQUENCE public.renamed START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
      "ALTER SEQUENCE public.renamed OWNED BY public.t.other;\n"
      "CREATE SEQUENCE public.t_started_seq START WITH 100 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
      "ALTER SEQUENCE public.t_started_seq OWNED BY public.t.started;\n"
      "CREATE SEQUENCE public.t_shared_seq;\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN id SET DEFAULT nextval('public.t_id_seq'::regclass);\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN big SET DEFAULT nextval('public.t_big_seq'::regclass);\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN other SET DEFAULT nextval('public.renamed'::regclass);\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN started SET DEFAULT nextval('public.t_started_seq'::regclass);\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN shared SET DEFAULT nextval('public.t_shared_seq'::regclass);\n");
  EXPECT_TRUE(Errors().empty()) << JoinLines(Errors());
  // The columns cannot be judged while the script is read, as the sequence, its owner and the
  // default come in separate statements. Link_Depend does it when everything is there: it needs
  // the default's sequence to be owned by that same column and to be just what serial would make.
  parser->Link_Depend();
  std::vector<std::string> sequences;
  for (const auto& e : model.Gnr) sequences.push_back(e.Obj->ObjName());
  // The sequences of id and big are gone, since a serial column brings its own. The other three
  // stay, because their columns still refer to them by name.
  EXPECT_EQ(sequences, (std::vector<std::string>{"renamed", "t_shared_seq", "t_started_seq"}));
  struct TCase {
    const char* Column;
    TDBFieldType Type;
    bool KeepsDefault;
  };
  for (const TCase& c : std::vector<TCase>{{"id", TDBFieldType::iftSerial, false},
                                           {"big", TDBFieldType::iftBigSerial, false},
                                           {"other", TDBFieldType::iftInteger, true},
                                           {"started", TDBFieldType::iftInteger, true},
                                           {"shared", TDBFieldType::iftInteger, true}}) {
    const TFldData* f = Column("public.t", c.Column);
    ASSERT_NE(f, nullptr) << c.Column;
    EXPECT_EQ(f->FieldType, c.Type) << c.Column;
    // Serial implies the nextval default, so the two columns that became serial lose it. Keeping
    // both would state the same thing twice.
    EXPECT_EQ(!f->DefValue().empty(), c.KeepsDefault) << c.Column;
  }
  // Linking again changes nothing.
  parser->Link_Depend();
  EXPECT_EQ(model.Gnr.Count(), 3);
}

TEST_F(PGParserTest, SchemasConversionsAndOperators) {
  // Several names come in an unusual form: an operator with a comment in front of it, one with a
  // schema, one that is written != and one without a left operand. In the operator class the
  // symbols ">" and "=" stand directly before a comma.
  Parse(
      "CREATE SCHEMA s;\n"
      "CREATE SCHEMA IF NOT EXISTS s2 AUTHORIZATION carol;\n"
      "ALTER SCHEMA s OWNER TO bob;\n"
      "CREATE DEFAULT CONVERSION c1 FOR 'ISO-8859-1' TO UTF8 FROM iso8859_1_to_utf8;\n"
      "CREATE OPERATOR === (LEFTARG = integer, RIGHTARG = integer, PROCEDURE = int4eq, COMMUTATOR = ===, "
      "NEGATOR = !=, RESTRICT = eqsel, JOIN = eqjoinsel, HASHES, MERGES);\n"
      "CREATE OPERATOR != (LEFTARG = text, RIGHTARG = text, FUNCTION = textne);\n"
      "CREATE OPERATOR s.+ (RIGHTARG = integer, FUNCTION = int4abs);\n"
      "CREATE OPERATOR /* a comment */ ## (LEFTARG = box, RIGHTARG = box, FUNCTION = f);\n"
      "ALTER OPERATOR s.+ (NONE, integer) OWNER TO bob;\n"
      "CREATE OPERATOR CLASS rev_ops DEFAULT FOR TYPE integer USING btree AS OPERATOR 1 >, OPERATOR 3 = , "
      "FUNCTION 1 rev_cmp(integer, integer);\n"
      "CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;\n"
      "CREATE DATABASE shop WITH OWNER = bob ENCODING = 'UTF8' CONNECTION LIMIT = 5;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TSchData* s = model.GetSchema("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->OwnUser(), "bob");
  ASSERT_NE(model.GetSchema("s2"), nullptr);
  EXPECT_EQ(model.GetSchema("s2")->OwnUser(), "carol");
  EXPECT_EQ(model.Sch.Count(), 2);
  ASSERT_EQ(model.Cnv.Count(), 1);
  auto* c1 = dynamic_cast<TCnvData*>(model.Cnv[0]);
  EXPECT_TRUE(c1->DefConv);
  // An encoding is filed in the server's spelling, with underscores for the hyphens, and without
  // its quotes, so 'ISO-8859-1' and a bare name would be compared alike.
  EXPECT_EQ(c1->ForSource, "ISO_8859_1");
  EXPECT_EQ(c1->ToDest, "UTF8");
  EXPECT_EQ(c1->ConvFunc, "iso8859_1_to_utf8");
  std::vector<std::string> keys;
  for (const auto& e : model.Opr) keys.push_back(e.Obj->ObjKeyDef());
  // An operator's key holds its operand types, with NONE for an absent one. The operator written
  // != is filed as <>, which the server treats as the same one, and the negator of === is changed
  // in the same way. The indexes 2 and 3 used below follow the order of this list.
  EXPECT_EQ(keys, (std::vector<std::string>{"public.## (box, box)", "public.<> (text, text)",
                                            "public.=== (integer, integer)", "s.+ (NONE, integer)"}));
  auto* eq = dynamic_cast<TOprData*>(model.Opr[2]);
  EXPECT_EQ(eq->Proc, "int4eq");
  EXPECT_EQ(eq->Commutator, "===");
  EXPECT_EQ(eq->Negator, "<>");
  EXPECT_EQ(eq->Join, "eqjoinsel");
  EXPECT_TRUE(eq->Hashes);
  EXPECT_TRUE(eq->Merges);
  EXPECT_EQ(model.Opr[3]->OwnUser(), "bob");
  ASSERT_EQ(model.Opc.Count(), 1);
  auto* opc = dynamic_cast<TOpcData*>(model.Opc[0]);
  EXPECT_TRUE(opc->DefOpClass);
  EXPECT_EQ(opc->IdxMethod, "btree");
  EXPECT_EQ(opc->Opr.Count(), 2);
  ASSERT_EQ(opc->Fnc.Count(), 1);
  EXPECT_EQ(opc->Fnc[0]->Params.Count(), 2);
}

TEST_F(PGParserTest, CommentsAndGrants) {
  // Two of the comments are for things the model does not hold, a schema that was not created and
  // an extension. They must be passed over without an error, like the grants, which name an
  // unknown schema and roles.
  Parse(
      "CREATE TABLE public.t (c int);\n"
      "CREATE VIEW v AS SELECT c FROM t;\n"
      "CREATE FUNCTION f(a int) RETURNS int LANGUAGE sql AS 'select 1';\n"
      "CREATE SEQUENCE sq;\n"
      "CREATE TYPE ty AS ENUM ('a');\n"
      "COMMENT ON TABLE public.t IS 'text';\n"
      "COMMENT ON COLUMN t.c IS 'x';\n"
      "COMMENT ON VIEW v IS 'a view';\n"
      "COMMENT ON FUNCTION f(integer) IS 'a function';\n"
      "COMMENT ON SEQUENCE sq IS 'a sequence';\n"
      "COMMENT ON TYPE ty IS 'a type';\n"
      "COMMENT ON SCHEMA missing IS 'nothing';\n"
      "COMMENT ON EXTENSION pgcrypto IS 'crypto';\n"
      "GRANT SELECT, INSERT ON SCHEMA s TO u;\n"
      "GRANT SELECT ON TABLE public.t TO PUBLIC;\n"
      "GRANT ALL ON ALL TABLES IN SCHEMA public TO u WITH GRANT OPTION;\n"
      "GRANT EXECUTE ON FUNCTION f(integer) TO u;\n"
      "GRANT admins TO u;\n"
      "REVOKE ALL ON SCHEMA public FROM PUBLIC;\n"
      "REVOKE GRANT OPTION FOR SELECT ON t FROM u;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(Table("public.t")->Description(), "text");
  EXPECT_EQ(Column("public.t", "c")->Description(), "x");
  EXPECT_EQ(model.GetView("public.v")->Description(), "a view");
  EXPECT_EQ(model.GetProcedure("public.f(integer)")->Description(), "a function");
  EXPECT_EQ(model.GetGenerator("public.sq")->Description(), "a sequence");
  EXPECT_EQ(model.GetDomain("public.ty")->Description(), "a type");
  const TPGReport* table = nullptr;
  const TPGReport* column = nullptr;
  // Keeps pointers into the vector, which is not changed any more at this point. The name in such
  // a report is the first part of the name as written: "public" for the table public.t, and "t"
  // for the column t.c. It is not the name of the object the comment is on.
  for (const TPGReport& r : reports) {
    if (r.Text.rfind("COMMENT ON TABLE", 0) == 0) table = &r;
    if (r.Text.rfind("COMMENT ON COLUMN", 0) == 0) column = &r;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Typ, TStatType::stDescription);
  EXPECT_EQ(table->ObjName, "public");
  EXPECT_EQ(table->ObjType, TDbObject::dboTable);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->ObjName, "t");
  EXPECT_EQ(column->ObjType, TDbObject::dboField);
}

TEST_F(PGParserTest, TypesAndOperatorsDependOnEveryOverloadOfTheirFunctions) {
  // The functions' names stand in the type and the operators without their parameters, so a name
  // may fit several functions. The functions come first in the script, and b_in even mentions the
  // type before it is created.
  Parse(
      "CREATE FUNCTION b_in(cstring) RETURNS b AS 'x' LANGUAGE internal;\n"
      "CREATE FUNCTION b_in(cstring, oid) RETURNS b AS 'x' LANGUAGE internal;\n"
      "CREATE FUNCTION \"B_OUT\"(b) RETURNS cstring AS 'x' LANGUAGE internal;\n"
      "CREATE TYPE b (INPUT = b_in, OUTPUT = b_out);\n"
      "CREATE FUNCTION eq(int, int) RETURNS boolean AS 'x' LANGUAGE internal;\n"
      "CREATE OPERATOR === (LEFTARG = integer, RIGHTARG = integer, FUNCTION = eq, SORT1 = <);\n"
      "CREATE FUNCTION cmp(integer, integer) RETURNS integer AS 'x' LANGUAGE internal;\n"
      "CREATE OPERATOR CLASS c FOR TYPE integer USING btree AS OPERATOR 3 ===(integer, integer), "
      "FUNCTION 1 cmp(integer, integer);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  parser->Link_Depend();
  TDmnData* b = model.GetDomain("public.b");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(Uses(b, model.GetProcedure("public.b_in(cstring)")));
  EXPECT_TRUE(Uses(b, model.GetProcedure("public.b_in(cstring, oid)")));
  // Another letter case names another function.
  EXPECT_FALSE(Uses(b, model.GetProcedure("public.B_OUT(public.b)")));
  // The exact count shows that the two overloads of b_in are the complete list, with nothing
  // recorded for the function in other letters. In the same way the operator has one entry: SORT1
  // is read, but "<" adds no dependency.
  EXPECT_EQ(b->UseOf().Count(), 2);
  auto* opr = dynamic_cast<TOprData*>(model.Opr[0]);
  EXPECT_TRUE(Uses(opr, model.GetProcedure("public.eq(integer, integer)")));
  EXPECT_EQ(opr->UseOf().Count(), 1);
  auto* opc = dynamic_cast<TOpcData*>(model.Opc[0]);
  EXPECT_TRUE(Uses(opc, model.GetProcedure("public.cmp(integer, integer)")));
  // The class depends on its operator as an object, besides the function. Something that orders
  // objects for a script can so place the operator before the class.
  EXPECT_TRUE(Uses(opc, opr));
}

// pg_dump names an operator class's operators with their schema: the search
// path's first schema is the operator named bare, another stays named.
TEST_F(PGParserTest, OperatorClassOperatorsNamedWithTheirSchema) {
  Parse(
      "CREATE FUNCTION eq(int, int) RETURNS boolean AS 'x' LANGUAGE internal;\n"
      "CREATE OPERATOR public.=== (LEFTARG = integer, RIGHTARG = integer, FUNCTION = eq);\n"
      "CREATE FUNCTION cmp(integer, integer) RETURNS integer AS 'x' LANGUAGE internal;\n"
      "CREATE OPERATOR CLASS public.c FOR TYPE integer USING btree AS\n"
      "    OPERATOR 3 public.===(integer,integer) ,\n    OPERATOR 4 other.<@(integer,integer),\n"
      "    FUNCTION 1 public.cmp(integer,integer);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  parser->Link_Depend();
  ASSERT_EQ(model.Opc.Count(), 1);
  auto* opc = dynamic_cast<TOpcData*>(model.Opc[0]);
  EXPECT_TRUE(Uses(opc, model.Opr[0]));
  // "public." is taken off operator 3, as public is the default schema, and "other." stays on
  // operator 4. The second operator is not in the model, so it can be written from its text alone.
  EXPECT_NE(opc->Def().find("OPERATOR 3 === (integer, integer)"), std::string::npos) << opc->Def();
  EXPECT_NE(opc->Def().find("OPERATOR 4 other.<@ (integer, integer)"), std::string::npos) << opc->Def();
}

// ---- what psql reads, the server's names and the statements that change a model ----------------

// Forms psql reads: each is read without a message, and what psql refuses
// is still refused.
TEST_F(PGParserTest, ScriptsPsqlReadsAreReadAndWhatItRefusesIsRefused) {
  const struct {
    const char* Script;
    bool Refused;
  } cases[] = {
      {"CREATE TABLE t (a int, b int, UNIQUE (a, b) NOT DEFERRABLE INITIALLY IMMEDIATE);", false},
      {"CREATE TABLE t (a int PRIMARY KEY NOT DEFERRABLE NOT NULL);", false},
      {"CREATE TABLE t (a int, CHECK (a > 0) NO INHERIT);", false},
      {"CREATE TABLE t (a int CONSTRAINT c CHECK (a > 0) NO INHERIT NOT NULL);", false},
      {"CREATE TABLE t (a int);\nCREATE UNIQUE INDEX i ON t (a) NULLS NOT DISTINCT;", false},
      {"CREATE TABLE t (a int);\nCREATE UNIQUE INDEX i ON t (a) INCLUDE (a) NULLS DISTINCT WHERE a > 0;", false},
      {"CREATE TABLE t (a interval DEFAULT interval '1' year, b interval DEFAULT interval '1:2' hour to minute);",
       false},
      {"CREATE TABLE t (a int);\nCREATE VIEW v AS (SELECT a FROM t) UNION (SELECT a FROM t) ORDER BY 1 LIMIT 5;",
       false},
      {"CREATE TABLE t (a int);\nCREATE VIEW v AS ((SELECT a FROM t) EXCEPT ALL SELECT 1);", false},
      {"CREATE TABLE t (a int, r int, EXCLUDE USING gist (a WITH =, r WITH <>));", false},
      {"CREATE TABLE t (a int, CONSTRAINT x EXCLUDE USING gist (a WITH =) WHERE (a > 0));", false},
      {"CREATE TABLE t (a int, exclude int);\nALTER TABLE t ADD EXCLUDE (a WITH =), ADD exclude2 int;", false},
      {"/* in /*line*/ comment */ CREATE TABLE t (a int);", false},
      {"/* a /* b /* c */ d */ e */\nCREATE TABLE t (a int /* x /* y */ z */);", false},
      {"CREATE TABLE t (a int);\nCREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;\n"
       "CREATE TRIGGER tr AFTER UPDATE ON t REFERENCING OLD TABLE AS o NEW TABLE AS n\n"
       "  FOR EACH STATEMENT EXECUTE FUNCTION f();",
       false},
      {"CREATE TABLE t (id int NOT NULL);\nCREATE UNIQUE INDEX t_i ON t (id);\n"
       "ALTER TABLE t ADD CONSTRAINT t_pk PRIMARY KEY USING INDEX t_i;",
       false},
      {";\nCREATE TABLE t (a int);;\n;;\nCREATE TABLE u (a int);", false},
      // What psql refuses.
      {"/* never /* closed */ CREATE TABLE t (a int);", true},
      {"CREATE TABLE t (a int, UNIQUE (a) NOT IMMEDIATE);", true},
      {"CREATE TABLE t (a int, CHECK (a > 0) NO INHERITS);", true},
      {"CREATE TABLE t (a int);\nCREATE TRIGGER tr AFTER UPDATE ON t REFERENCING OLD ROWS AS o FOR EACH ROW "
       "EXECUTE FUNCTION f();",
       true},
      {"CREATE TABLE t (a int);\nCREATE VIEW v AS (SELECT a FROM t) UNION;", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    model.Clear();
    parser->MsgManager()->Clear();
    Parse(c.Script);
    // For a refused script one error of whatever text is enough, and what the model holds
    // afterwards is left open.
    if (c.Refused) {
      EXPECT_FALSE(Errors().empty());
    } else {
      EXPECT_TRUE(Errors().empty()) << Errors().front();
      EXPECT_NE(Table("public.t"), nullptr);
    }
  }
}

// What those forms mean is kept: the key built on an index takes its
// columns and the index goes, the transition tables and NULLS NOT DISTINCT
// are written back, the columns of a parenthesised query are the first
// query's, and the statement after an empty one is whole.
TEST_F(PGParserTest, FormsPsqlReadsKeepTheirMeaning) {
  Parse(
      "CREATE TABLE t (id int NOT NULL, a int);\n"
      "CREATE UNIQUE INDEX t_i ON t (id);\n"
      "ALTER TABLE t ADD CONSTRAINT t_pk PRIMARY KEY USING INDEX t_i;\n"
      "CREATE UNIQUE INDEX t_a_nn ON t (a) INCLUDE (id) NULLS NOT DISTINCT;\n"
      "ALTER TABLE t ADD CONSTRAINT t_u UNIQUE NULLS NOT DISTINCT (a);\n"
      "CREATE VIEW v AS (SELECT a AS x, id FROM t) UNION (SELECT 1, 2);\n"
      "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;\n"
      "CREATE TRIGGER tr AFTER UPDATE ON t REFERENCING NEW TABLE AS n OLD TABLE o\n"
      "  FOR EACH STATEMENT EXECUTE FUNCTION f();\n"
      ";;\n"
      "CREATE TABLE u (a interval DEFAULT interval '1' year);\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  TCtrData* pk = model.GetConstraint("public.t.t_pk");
  ASSERT_NE(pk, nullptr);
  // The statement that made the key names no column; "id" was taken from the index t_i, which must
  // stand in the model when ALTER TABLE is read. The next check shows the index gone, so the two
  // are not both written out for one thing.
  EXPECT_EQ(pk->Def(), "ALTER TABLE public.t ADD CONSTRAINT t_pk PRIMARY KEY (id)");
  EXPECT_EQ(model.GetIndex("public.t.t_i"), nullptr);
  TIdxData* nn = model.GetIndex("public.t.t_a_nn");
  ASSERT_NE(nn, nullptr);
  EXPECT_EQ(nn->Def(), "CREATE UNIQUE INDEX t_a_nn ON public.t(a)\r\n  INCLUDE (id) NULLS NOT DISTINCT");
  EXPECT_EQ(model.GetConstraint("public.t.t_u")->Def(), "ALTER TABLE public.t ADD CONSTRAINT t_u UNIQUE NULLS NOT DISTINCT (a)");
  TViwData* v = model.GetView("public.v");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Flds.Count(), 2);
  EXPECT_EQ(v->Flds.Names(0), "x");
  EXPECT_EQ(v->Body(), "(SELECT a AS x, id FROM t) UNION (SELECT 1, 2)");
  ASSERT_EQ(model.Trg.Count(), 1);
  TTrgData* tr = model.Trg[0];
  // The script names the NEW table first and leaves out AS for the old one; the definition has OLD
  // first and AS with both. Just the start is compared, so the call of the function at the end is
  // not part of this check.
  EXPECT_EQ(tr->Def().rfind(
                "CREATE TRIGGER tr\r\n  AFTER UPDATE\r\n  ON public.t\r\n  REFERENCING OLD TABLE AS o NEW TABLE AS n\r\n"
                "  FOR EACH STATEMENT\r\n",
                0),
            0u)
      << tr->Def();
  EXPECT_EQ(Column("public.u", "a")->DefValue(), "interval '1' year");
}

// A comment after the last word of a text read from a script is no part of
// it (written back before a ";", a line comment would hide it); a comment
// inside a kept text stays there with its line end.
TEST_F(PGParserTest, TrailingCommentsStayOutOfTheTexts) {
  // The comments hold brackets, numbers and words on purpose: taken into the text they would
  // change a default or a condition. In the ALTER TABLE and the CREATE INDEX the semicolon is on
  // the next line, so the comment stands between the last word and the end of the statement.
  Parse(
      "CREATE TABLE t (a int DEFAULT 0 -- (1) the default\n"
      "  , b int CHECK (b > 0) /* why */ , c int);\n"
      "ALTER TABLE t ADD loyalty_points integer not null default 0   -- (6) new column\n;\n"
      "CREATE INDEX t_c ON t (c) WHERE c > 1 -- (7) partial\n;\n"
      "CREATE VIEW v AS SELECT a -- the first\n  , b FROM t -- all rows\n;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(Column("public.t", "a")->DefValue(), "0");
  EXPECT_EQ(Column("public.t", "loyalty_points")->DefValue(), "0");
  EXPECT_EQ(Constraint(TConstraintType::ctCheck, "t")->Body(), "(b > 0)");
  EXPECT_EQ(model.GetIndex("public.t.t_c")->Rare().WhereCond, "c > 1");
  // The first comment is inside the text and stays, with its line break written as CR LF; the
  // second follows the last word and goes. Dropping the line break after the first would make the
  // rest of the query part of the comment.
  EXPECT_EQ(model.GetView("public.v")->Body(), "SELECT a -- the first\r\n  , b FROM t");
  // A text that runs to the end of what is read keeps its last character.
  model.Clear();
  parser->MsgManager()->Clear();
  // The script ends right behind the 1, without a semicolon or a line end. Cutting the text one
  // character before the next symbol, as might suit the other cases, would leave "a > " here.
  Parse("CREATE TABLE t (a int);\nCREATE INDEX i ON t (a) WHERE a > 1");
  EXPECT_EQ(model.GetIndex("public.t.i")->Rare().WhereCond, "a > 1");
}

// What the script leaves unnamed gets the name the server gives it, clashes
// and the length limit included (the names a PostgreSQL 15 server gave the
// same script).
TEST_F(PGParserTest, UnnamedKeysChecksAndIndexesGetTheServersNames) {
  // A check is named after its column if it uses one, and after the table alone if it uses
  // several: "c > 0 AND c < a" gives t_check. A clash adds a number, as in t_d_check1. Tables and
  // indexes share their names, so the table t_a_idx2 makes the next index on a t_a_idx3. In w the
  // name w_a_check3 is taken by the script itself.
  Parse(
      "CREATE TABLE t (id int PRIMARY KEY, a int CHECK (a > 0), b text UNIQUE, c int CHECK (c > 0 AND c < a),\n"
      "  d int, CHECK (d > 1), CHECK (d < 9), UNIQUE (a, b), e int REFERENCES t, f int REFERENCES t (id));\n"
      "CREATE INDEX ON t (a);\nCREATE INDEX ON t (a);\nCREATE INDEX ON t (lower(b));\n"
      "CREATE INDEX ON t ((a + d));\nCREATE INDEX ON t ((b::varchar));\nCREATE INDEX ON t (a) INCLUDE (d);\n"
      "CREATE INDEX ON t (a, a);\nCREATE TABLE t_a_idx2 (x int);\nCREATE INDEX ON t (a);\n"
      "CREATE TABLE abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_lo (\n"
      "  aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa int primary key,\n"
      "  bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb int unique check (bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb > 0));\n"
      "CREATE TABLE u (a int, b int);\nALTER TABLE u ADD PRIMARY KEY (a);\nALTER TABLE u ADD UNIQUE (b);\n"
      "ALTER TABLE u ADD CHECK (a > b);\nALTER TABLE u ADD FOREIGN KEY (b) REFERENCES t;\n"
      "CREATE TABLE w (a int CHECK (a > 0) CHECK (a < 10), CONSTRAINT w_a_check3 CHECK (a <> 5), CHECK (a <> 6));\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::vector<std::string> constraints, indexes;
  for (const auto& e : model.Ctr) {
    const auto* c = e.Obj.get();
    // The first three letters of the table are put in front to tell the tables apart; for t, u and
    // w that is the complete name, for the long one "abc". The name is the user's if there is one
    // and otherwise the server's.
    constraints.push_back(c->TblName().substr(0, 3) + ":" + (c->ObjName().empty() ? c->SysName() : c->ObjName()));
  }
  for (const auto& e : model.Idx) indexes.push_back(e.Obj->ObjName());
  std::sort(constraints.begin(), constraints.end());
  std::sort(indexes.begin(), indexes.end());
  // 58 characters, which with "_pkey" make 63, the longest name PostgreSQL keeps by default. In
  // the names with a column both parts are cut to the same length: 28 + 1 + 28 + 6 is 63 for the
  // check, and 29 + 1 + 29 + 4 is 63 for the unique key.
  const std::string longName = "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefgh";
  std::vector<std::string> wantConstraints = {
      "abc:abcdefghijabcdefghijabcdefgh_bbbbbbbbbbbbbbbbbbbbbbbbbbbb_check",
      "abc:abcdefghijabcdefghijabcdefghi_bbbbbbbbbbbbbbbbbbbbbbbbbbbbb_key", "abc:" + longName + "_pkey",
      "t:t_a_b_key", "t:t_a_check", "t:t_b_key", "t:t_check", "t:t_d_check", "t:t_d_check1", "t:t_e_fkey",
      "t:t_f_fkey", "t:t_pkey", "u:u_b_fkey", "u:u_b_key", "u:u_check", "u:u_pkey", "w:w_a_check", "w:w_a_check1",
      "w:w_a_check2", "w:w_a_check3"};
  std::sort(wantConstraints.begin(), wantConstraints.end());
  EXPECT_EQ(constraints, wantConstraints);
  EXPECT_EQ(indexes, (std::vector<std::string>{"t_a_a1_idx", "t_a_d_idx", "t_a_idx", "t_a_idx1", "t_a_idx3",
                                               "t_b_idx", "t_expr_idx", "t_lower_idx"}));
  // A key the server named is dropped by that name.
  EXPECT_EQ(Constraint(TConstraintType::ctPKey, "u")->DropDef(), "ALTER TABLE public.u DROP CONSTRAINT u_pkey");
  // The index is found in the model under schema, table and name, but DROP INDEX takes it with its
  // schema alone. The table must not be written there.
  EXPECT_EQ(model.GetIndex("public.t.t_a_idx")->DropDef(), "DROP INDEX public.t_a_idx");
}

// A view column without a name lists no columns; a table without columns
// of its own is written with "()", and with INHERITS.
TEST_F(PGParserTest, ViewsAndTablesWithoutColumnNames) {
  Parse(
      "CREATE VIEW v AS SELECT 2;\n"
      "CREATE VIEW w AS SELECT 2 AS two;\n"
      "CREATE TABLE t ();\n"
      "CREATE TABLE p (a int, b text);\n"
      "CREATE TABLE c (CONSTRAINT c_chk CHECK (a > 0)) INHERITS (p);\n"
      "CREATE TABLE d (x int) INHERITS (public.p, t);\n"
      "CREATE TABLE q ();\nALTER TABLE d NO INHERIT t, INHERIT q;\n"
      "CREATE VIEW s1 AS SELECT * FROM p;\nCREATE VIEW s2 AS SELECT p.*, 1 AS one, a * 2 FROM p;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // The server's name for a column without one has question marks, so it can be written in double
  // quotes alone.
  EXPECT_EQ(model.GetView("public.v")->Def(), "CREATE VIEW public.v(\r\n\"?column?\")\r\n AS \r\nSELECT 2");
  EXPECT_EQ(model.GetView("public.w")->Def(), "CREATE VIEW public.w(\r\ntwo)\r\n AS \r\nSELECT 2 AS two");
  // "*" stands for the table's columns, as the server lists them; an
  // expression is named "?column?" even when it starts with a column.
  EXPECT_EQ(model.GetView("public.s1")->Def(), "CREATE VIEW public.s1(\r\na,\r\nb)\r\n AS \r\nSELECT * FROM p");
  EXPECT_EQ(model.GetView("public.s2")->Def(),
            "CREATE VIEW public.s2(\r\na,\r\nb,\r\none,\r\n\"?column?\")\r\n AS \r\n"
            "SELECT p.*, 1 AS one, a * 2 FROM p");
  EXPECT_EQ(Table("public.t")->TableDef(), "TABLE public.t()");
  EXPECT_EQ(Table("public.c")->TableDef(), "TABLE public.c()\r\nINHERITS (public.p)");
  // Columns that come from a parent are not copied into the child's own list. The check of c uses
  // the inherited column a, and must be read without an error although Flds is empty.
  EXPECT_EQ(Table("public.c")->Flds.Count(), 0);
  // The list of parents follows ALTER TABLE: d starts with p and t, loses t and gets q in the same
  // statement. The dependencies checked below follow the new list.
  EXPECT_EQ(Table("public.d")->TableDef(), "TABLE public.d(x integer)\r\nINHERITS (public.p, public.q)");
  EXPECT_TRUE(Uses(Table("public.d"), Table("public.p")));
  EXPECT_TRUE(Uses(Table("public.d"), Table("public.q")));
}

// A child holds a default of its own of a column it inherits as the server
// does: ALTER TABLE ONLY sets the child's, or the parent's alone while its
// children keep theirs; without ONLY a parent's default reaches every table
// below it. What a child holds as it inherits it is none of its own.
TEST_F(PGParserTest, ChildrensOwnDefaultsAreThoseTheServerHolds) {
  // A chain of three tables, p above c above g, of which g has no column of its own. It lets a
  // case show whether a change stops at one table or goes on below.
  const std::string family = "CREATE TABLE p (a int DEFAULT 1, b text);\nCREATE TABLE c (x int) INHERITS (p);\n"
                             "CREATE TABLE g () INHERITS (c);\n";
  const struct {
    const char* Name;
    std::string Script;
    // An entry means the child differs from what it inherits, and an empty value after "=" means
    // it has no default where its parent has one. With "ONLY p ... SET DEFAULT 5" the child c
    // still has 1, so "c.a=1" is listed; g has 1 as well, but that is what it gets from c, so it
    // is not listed.
    const char* Held;  // table.column=default of every child's own, in table order
  } cases[] = {
      {"on the child alone: its child keeps its own", family + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 0;\n",
       "c.a=0 g.a=1"},
      {"on the child and below", family + "ALTER TABLE c ALTER COLUMN a SET DEFAULT 0;\n", "c.a=0"},
      {"a parent's default reaches its children",
       family + "ALTER TABLE ONLY c ALTER a SET DEFAULT 0;\nALTER TABLE ONLY g ALTER a SET DEFAULT 2;\n"
                "ALTER TABLE p ALTER COLUMN a SET DEFAULT 5;\n",
       ""},
      {"a parent's default dropped reaches its children",
       family + "ALTER TABLE ONLY c ALTER a SET DEFAULT 0;\nALTER TABLE p ALTER a DROP DEFAULT;\n", ""},
      {"a parent's default alone: its children keep theirs",
       family + "ALTER TABLE ONLY p ALTER COLUMN a SET DEFAULT 5;\n"
                "ALTER TABLE ONLY p ALTER COLUMN b SET DEFAULT 'y';\n",
       "c.a=1 c.b="},
      {"a child's default dropped, pg_dump's SET DEFAULT NULL and a text cast",
       family + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT NULL;\nALTER TABLE ONLY g ALTER COLUMN a DROP DEFAULT;\n"
                "ALTER TABLE ONLY g ALTER COLUMN b SET DEFAULT 'x'::text;\n",
       "c.a= g.b='x'"},
      {"pg_dump's defaults equal to the parents'",
       family + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 1;\nALTER TABLE ONLY g ALTER COLUMN a SET DEFAULT 1;\n"
                "ALTER TABLE ONLY c ALTER COLUMN b SET DEFAULT NULL;\n",
       ""},
      {"a column declared again with a default of its own, or with none",
       "CREATE TABLE p (a int DEFAULT 1, b text DEFAULT 'y');\n"
       "CREATE TABLE c (a int DEFAULT 7, b text, x int) INHERITS (p);\n"
       "CREATE TABLE d (a integer DEFAULT NULL, b text DEFAULT 'y') INHERITS (p);\n",
       "c.a=7 d.a="},
      {"a serial parent's default set apart, before or after its children's",
       "CREATE TABLE a (id integer NOT NULL);\nCREATE TABLE z () INHERITS (a);\nCREATE TABLE b () INHERITS (z);\n"
       "CREATE SEQUENCE a_id_seq AS integer;\nALTER SEQUENCE a_id_seq OWNED BY a.id;\n"
       "ALTER TABLE ONLY a ALTER COLUMN id SET DEFAULT nextval('public.a_id_seq'::regclass);\n"
       "ALTER TABLE ONLY b ALTER COLUMN id SET DEFAULT nextval('public.a_id_seq'::regclass);\n"
       "ALTER TABLE ONLY z ALTER COLUMN id SET DEFAULT nextval('a_id_seq'::regclass);\n",
       ""},
      {"the first parent that has a default gives it",
       "CREATE TABLE p (a int);\nCREATE TABLE q (a int DEFAULT 2);\nCREATE TABLE m () INHERITS (p, q);\n"
       "ALTER TABLE ONLY m ALTER COLUMN a SET DEFAULT 2;\nCREATE TABLE n () INHERITS (q, p);\n"
       "ALTER TABLE ONLY n ALTER COLUMN a SET DEFAULT 3;\n",
       "n.a=3"},
      {"a column the parent drops",
       family + "ALTER TABLE ONLY c ALTER COLUMN a SET DEFAULT 0;\nALTER TABLE p DROP COLUMN a;\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    model.Clear();
    parser->MsgManager()->Clear();
    Parse(c.Script);
    // Linking comes before the comparison, as a default can be set before its parent's is known.
    // The case with the serial parent has both orders, and its three tables must end with no
    // default of their own.
    parser->Link_Depend();
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    std::string held;
    // Walks the tables in the model's order and joins the entries with blanks, so the wanted text
    // holds table and column in that order. A table without own defaults adds nothing.
    for (const auto& entry : model.Tbl)
      for (const auto& [column, value] : entry.Obj->Rare().ChildDefaults)
        held += (held.empty() ? "" : " ") + entry.Obj->ObjName() + "." + column + "=" + value;
    EXPECT_EQ(held, c.Held);
  }
  // A partitioned table's default reaches the partitions' columns, made
  // or attached before it, unless set on the table alone.
  model.Clear();
  // The partitions arise in three ways: p1 is made before the default, p2 is a table attached
  // before it, and p3 is made after it. They all end with 5. The last statement says ONLY, so p
  // alone goes on to 6, as the checks below show.
  Parse("CREATE TABLE p (a int, b int) PARTITION BY RANGE (b);\n"
        "CREATE TABLE p1 PARTITION OF p FOR VALUES FROM (0) TO (10);\n"
        "CREATE TABLE p2 (a int, b int);\nALTER TABLE p ATTACH PARTITION p2 FOR VALUES FROM (10) TO (20);\n"
        "ALTER TABLE p ALTER COLUMN a SET DEFAULT 5;\nCREATE TABLE p3 PARTITION OF p FOR VALUES FROM (20) TO (30);\n"
        "ALTER TABLE ONLY p ALTER COLUMN a SET DEFAULT 6;\n");
  parser->Link_Depend();
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  for (const char* partition : {"public.p1", "public.p2", "public.p3"})
    EXPECT_EQ(Column(partition, "a")->DefValue(), "5") << partition;
  EXPECT_EQ(Column("public.p", "a")->DefValue(), "6");
  // The whole-database script sets them once every table stands.
  model.Clear();
  Parse(family + "ALTER TABLE ONLY g ALTER COLUMN a SET DEFAULT 0;\n"
                 "ALTER TABLE ONLY c ALTER COLUMN b SET DEFAULT 'x';\n");
  parser->Link_Depend();
  model.ExtractMetadata();
  const std::string script = JoinLines(model.MetaData);
  // The place is kept because it is compared as well. The statement needs its table and the tables
  // above it, so it has to come behind the last CREATE TABLE of the family, that of g, and not
  // merely be present.
  const std::size_t set = script.find("ALTER TABLE ONLY public.c ALTER COLUMN b SET DEFAULT 'x';");
  EXPECT_NE(set, std::string::npos) << script;
  EXPECT_GT(set, script.find("CREATE TABLE public.g")) << script;
  EXPECT_NE(script.find("ALTER TABLE ONLY public.g ALTER COLUMN a SET DEFAULT 0;"), std::string::npos) << script;
}

// DROP statements and ALTER TABLE ... DROP take their objects out of the
// model, with what belongs to them.
TEST_F(PGParserTest, DropStatementsChangeTheModel) {
  // The script builds more than it drops, so that each DROP also has something it must leave:
  // another overload of f, the view "keep", the primary key of t. IF EXISTS with an unknown name
  // must pass without an error, and the column "brief" is added and dropped in one statement with
  // its check.
  Parse(
      "CREATE TABLE t (id serial PRIMARY KEY, a int CHECK (a > 0), b int, c int);\n"
      "CREATE TABLE r (id int REFERENCES t, x int);\n"
      "CREATE INDEX t_b ON t (b);\nCREATE INDEX ON t (c);\nCREATE UNIQUE INDEX t_bc ON t (b, c);\n"
      "CREATE VIEW v AS SELECT id FROM t;\nCREATE VIEW keep AS SELECT 1 AS one;\n"
      "CREATE SEQUENCE s;\nCREATE TYPE e AS ENUM ('a');\nCREATE DOMAIN dm AS int;\n"
      "CREATE FUNCTION f(a int) RETURNS int LANGUAGE sql AS 'select 1';\n"
      "CREATE FUNCTION f(a text) RETURNS int LANGUAGE sql AS 'select 2';\n"
      "CREATE FUNCTION g() RETURNS int LANGUAGE sql AS 'select 3';\n"
      "ALTER TABLE t DROP COLUMN a, DROP c;\n"
      "ALTER TABLE r DROP CONSTRAINT r_id_fkey, DROP COLUMN IF EXISTS nothing;\n"
      "DROP INDEX public.t_b;\nDROP VIEW IF EXISTS v, nothing CASCADE;\nDROP SEQUENCE s;\n"
      "DROP TYPE e;\nDROP DOMAIN dm;\nDROP FUNCTION f(integer);\nDROP FUNCTION g;\n"
      "CREATE TABLE gone (id int PRIMARY KEY);\nCREATE INDEX gone_i ON gone (id);\n"
      "CREATE TABLE s2.uses (g int REFERENCES public.gone);\nDROP TABLE gone CASCADE;\n"
      "ALTER TABLE t ADD COLUMN brief int CHECK (brief > 0), DROP COLUMN brief;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::string columns;
  for (const auto& f : Table("public.t")->Flds) columns += f.Name + ":" + std::to_string(f.Obj->Position) + " ";
  // Dropping a and c closes the gaps: b moves from place 2 to place 1, so the positions stay a run
  // from 0 without holes.
  EXPECT_EQ(columns, "id:0 b:1 ");
  // Two checks are gone here, that of the dropped column a and that of "brief". A check left
  // behind would name a column the table does not have.
  EXPECT_EQ(Constraint(TConstraintType::ctCheck, "t"), nullptr);
  EXPECT_EQ(Constraint(TConstraintType::ctFKey, "r"), nullptr);
  EXPECT_NE(Constraint(TConstraintType::ctPKey, "t"), nullptr);
  EXPECT_EQ(model.Idx.Count(), 0);  // t_b dropped, t_c_idx and t_bc with their column
  EXPECT_EQ(model.GetView("public.v"), nullptr);
  EXPECT_NE(model.GetView("public.keep"), nullptr);
  EXPECT_EQ(model.GetGenerator("public.s"), nullptr);
  EXPECT_EQ(model.GetDomain("public.e"), nullptr);
  EXPECT_EQ(model.GetDomain("public.dm"), nullptr);
  EXPECT_EQ(model.GetProcedure("public.f(integer)"), nullptr);
  // DROP FUNCTION with a parameter list takes the one overload it names. Without a list, as for g,
  // the name is enough since there is one function of it.
  EXPECT_NE(model.GetProcedure("public.f(text)"), nullptr);
  EXPECT_EQ(model.GetProcedure("public.g()"), nullptr);
  EXPECT_EQ(Table("public.gone"), nullptr);
  EXPECT_EQ(Constraint(TConstraintType::ctPKey, "gone"), nullptr);
  // The table s2.uses is in another schema and is not dropped itself. Its foreign key goes with
  // the table it refers to, so no reference to a missing table stays in the model.
  EXPECT_EQ(Constraint(TConstraintType::ctFKey, "uses"), nullptr);
}

// A conversion's function keeps its own schema.
TEST_F(PGParserTest, ConversionFunctionKeepsItsSchema) {
  Parse(
      "CREATE SCHEMA s;\n"
      "CREATE CONVERSION s.c1 FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8;\n"
      "CREATE CONVERSION s.c2 FOR 'LATIN1' TO 'UTF8' FROM s.own_fn;\n");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(model.Cnv.Count(), 2);
  // Both schemas are written out, also for the second conversion, where the function's schema
  // equals the conversion's. Leaving it off there would make the name depend on the search path.
  EXPECT_EQ(model.Cnv[0]->Def(),
            "CREATE CONVERSION s.c1 FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8");
  EXPECT_EQ(model.Cnv[1]->Def(), "CREATE CONVERSION s.c2 FOR 'LATIN1' TO 'UTF8' FROM s.own_fn");
}

// A later CREATE OR REPLACE FUNCTION of the same signature replaces the
// earlier one, as the server does; another signature is another function.
TEST_F(PGParserTest, ALaterCreateOrReplaceFunctionReplacesTheEarlierOne) {
  Parse(
      "CREATE OR REPLACE FUNCTION public.f(a integer) RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;\n"
      "CREATE OR REPLACE FUNCTION public.f(a text) RETURNS integer LANGUAGE sql AS $$ SELECT 3 $$;\n"
      "CREATE OR REPLACE FUNCTION public.f(a integer) RETURNS integer LANGUAGE sql AS $$ SELECT 2 $$;\n");
  EXPECT_TRUE(Errors().empty());
  // Looks through the messages of every type, since the check on Errors() above would not show a
  // duplicate that was reported as a warning.
  for (const auto& m : parser->MsgManager()->Messages())
    EXPECT_EQ(m->Msg.find("Duplicate"), std::string::npos) << m->Msg;
  TPrcData* f = model.GetProcedure("public.f(integer)");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->Body().find("SELECT 2"), std::string::npos) << f->Body();
  ASSERT_NE(model.GetProcedure("public.f(text)"), nullptr);
  EXPECT_NE(model.GetProcedure("public.f(text)")->Body().find("SELECT 3"), std::string::npos);
  // Two functions from three statements: the third replaced the first, as both have the signature
  // f(integer), and the one for text was left alone in between.
  EXPECT_EQ(model.Prc.Count(), 2);
}

}  // namespace
}  // namespace qor
