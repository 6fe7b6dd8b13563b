// Oracle script parser: the SQL*Plus script driver, data types, the HR
// index-then-key pattern, constraints, sequences, packages, triggers,
// object types, COMMENT ON and stored object texts.
#include <gtest/gtest.h>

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
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/oracle/qorOracleParser.h"

namespace qor {
namespace {

using T = TDBFieldType;

// One statement as the parser reports it. SetUp fills it by position, so the fields must keep the
// order of the push_back there; swapping ObjName and OwnName would still compile, as both are
// strings. Strings are held by value, so a report stays valid after the callback returns.
struct TOracleReport {
  // The statement without its closing ";" ("COMMIT;" is reported as "COMMIT") but with CR LF
  // between its lines. A PL/SQL block keeps the ";" after its END.
  std::string Text;
  TStatType Typ;
  // As the model names it, so "regions" arrives as REGIONS. For a CONNECT it holds the user name.
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
  // For a CONNECT this carries the password instead of an owner.
  std::string OwnName;
};

// GoogleTest builds a new fixture for each test, so model, parser and reports start empty there.
// Inside one test they accumulate: a test that parses several scripts has to clear the model and
// either clear the parser's messages or make a new parser, or the checks of one case see what the
// case before it left.
class OracleParserTest : public testing::Test {
 protected:
  // Also called by hand from a test that wants a new parser for each case. It replaces the parser
  // and its handlers but leaves model and reports as they are.
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbOracle);
    parser = std::make_unique<TOracleParser>();
    // Captures the fixture by this, which is valid as long as the parser is, since the fixture
    // owns the parser. Tests that make their own TOracleParser don't get this handler, so nothing
    // is added to reports there.
    parser->OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                    TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                    TObject*& aStatement) {
      reports.push_back({aText, aTyp, aObjName, aObjType, aOperation, aOwnName});
      // An out parameter, passed as a reference to a pointer: null hands the parser no statement
      // object, as the tests keep their own copy in reports.
      aStatement = nullptr;
    };
    // Does nothing on purpose: the tests read errors from the message manager, which also holds
    // the line. Only the test that counts announcements puts its own handler here.
    parser->OnErrorMessage = [](TObject*, const std::string&) {};
  }

  // Written with LF line ends, as on this platform; the reader makes them CR LF.
  void Parse(const std::string& aText) { ParseInto(aText, model); }
  // Goes through a real file, so that reading and the conversion of line ends are tested along
  // with the parsing. The file is named after the running test; a second parse in the same test
  // overwrites the first one's script, which does no harm as each file is read to its end before
  // the next is written.
  void ParseInto(const std::string& aText, TObjs& aModel) {
    const auto& dir = testutil::ProcessTempDir("oraparser");
    // current_test_info() is null outside a running test, so this helper can be used only from a
    // test body or its SetUp.
    const std::string file =
        (dir / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sql"))
            .generic_string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it; a named stream would still hold the text in its buffer.
    // Binary mode keeps the LF ends on every platform.
    std::ofstream(file, std::ios::binary) << aText;
    parser->SetScriptFileName(file);
    parser->ParseFile(file, &aModel);
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser->MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg + " (line " + std::to_string(m->PosY) + ")");
    return result;
  }
  // All errors in one string, each closed by a line feed. Comparing it with "" checks that there
  // are none and, on failure, prints every one; a test that expects an error must write the final
  // "\n" too.
  std::string ErrorText() const {
    std::string s;
    for (const auto& e : Errors()) s += e + "\n";
    return s;
  }

  // Names are looked up as stored: upper case if the script wrote them unquoted, as written if
  // quoted.
  TTblData* Table(const std::string& aName) const { return model.GetTable(aName); }
  TFldData* Column(const std::string& aTable, const std::string& aName) const {
    return model.GetTableField(aTable, aName);
  }
  // Collects the table's constraints in model order, which tests with several of them sort away
  // before comparing. The pointers belong to the model and must not be used after model.Clear().
  std::vector<TCtrData*> Constraints(const std::string& aTable) const {
    std::vector<TCtrData*> result;
    for (const auto& e : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(e.Obj.get()); c && c->TblName() == aTable) result.push_back(c);
    return result;
  }
  // Compares addresses, not names, so both objects must come from the same model. Only the
  // object's own use list is searched, so a use through a third object doesn't count.
  static bool Uses(const TDbObj* aObj, const TDbObj* aUsed) {
    for (const auto& e : aObj->UseOf())
      if (e.Obj->Obj.get() == aUsed) return true;
    return false;
  }

  // Declared before the parser, hence destroyed after it: members go in reverse order, so the
  // parser never outlives the model it filled.
  TObjs model;
  std::unique_ptr<TOracleParser> parser;
  // In script order, over all parses of the test; nothing empties it between them.
  std::vector<TOracleReport> reports;
};

// ---- script driver -------------------------------------------------------------------

TEST_F(OracleParserTest, SqlPlusScriptIsSplitIntoReportedStatements) {
  // The "@@" line below really reads this file, and a missing one would be an error. It holds only
  // a comment, so it adds no statement that would shift the report numbers.
  std::ofstream(testutil::ProcessTempDir("oraparser") / "other_script.sql") << "-- nothing to make\n";
  Parse(
      "REM ***** a sample schema *****\n"
      "rem lower case too\n"
      "SET FEEDBACK 1\n"
      "SET NUMWIDTH 10\n"
      "PROMPT\n"
      "PROMPT creating REGIONS table ....\n"
      "SPOOL hr.log\n"
      "CONNECT hr/secret@orcl AS SYSDBA\n"
      "CREATE TABLE regions (region_id NUMBER CONSTRAINT region_id_nn NOT NULL, region_name VARCHAR2(25));\n"
      "INSERT INTO regions VALUES (1, 'Europe');\n"
      "UPDATE regions SET region_name = 'x';\n"
      "DELETE FROM regions;\n"
      "SELECT * FROM regions;\n"
      "COMMIT;\n"
      "BEGIN\n"
      "  DBMS_OUTPUT.PUT_LINE('a;');\n"
      "END;\n"
      "/\n"
      "@@other_script.sql\n"
      "COL region_name FORMAT a20\n"
      "SHOW ERRORS\n"
      "WHENEVER SQLERROR EXIT FAILURE;\n"
      "EXIT;\n");
  EXPECT_EQ(ErrorText(), "");
  std::vector<std::string> texts;
  for (const auto& r : reports) texts.push_back(r.Text);
  // Guards the fixed indexes up to 13 below: after a shorter list the test must stop instead of
  // reading past the end. More reports are allowed, since the lines after "@@" are checked only
  // for raising no error.
  ASSERT_GE(reports.size(), 14u) << testing::PrintToString(texts);
  // SET, PROMPT and SPOOL lines are statements of their own; REM lines are comments.
  EXPECT_EQ(reports[0].Text, "SET FEEDBACK 1");
  EXPECT_EQ(reports[1].Text, "SET NUMWIDTH 10");
  EXPECT_EQ(reports[2].Text, "PROMPT");
  EXPECT_EQ(reports[3].Text, "PROMPT creating REGIONS table ....");
  EXPECT_EQ(reports[4].Text, "SPOOL hr.log");
  const TOracleReport& connect = reports[5];
  EXPECT_EQ(connect.Typ, TStatType::stConnect);
  // The unquoted user name is folded to upper case like any other name; the password keeps its
  // case.
  EXPECT_EQ(connect.ObjName, "HR");
  // "@orcl" names the database, not a part of the password.
  EXPECT_EQ(connect.OwnName, "secret");
  // The same CONNECT also sets the parser's own options. "hr/secret@orcl" is split at "/" and "@"
  // into user HR, password secret and database orcl.
  EXPECT_EQ(parser->ConnectionOptions().UserName, "HR");
  EXPECT_EQ(parser->ConnectionOptions().Password, "secret");
  EXPECT_EQ(parser->ConnectionOptions().DatabaseName, "orcl");
  const TOracleReport& create = reports[6];
  EXPECT_EQ(create.Typ, TStatType::stStatement);
  EXPECT_EQ(create.ObjType, TDbObject::dboTable);
  EXPECT_EQ(create.Operation, TDbOperation::odbCreate);
  EXPECT_EQ(create.ObjName, "REGIONS");
  EXPECT_EQ(reports[7].Typ, TStatType::stInsert);
  EXPECT_EQ(reports[7].ObjName, "REGIONS");
  EXPECT_EQ(reports[8].Typ, TStatType::stUpdate);
  EXPECT_EQ(reports[9].Typ, TStatType::stDelete);
  EXPECT_EQ(reports[10].Typ, TStatType::stSelect);
  EXPECT_EQ(reports[11].Text, "COMMIT");
  // An anonymous block runs to its "/" line, its ";" included.
  EXPECT_EQ(reports[12].Text, "BEGIN\r\n  DBMS_OUTPUT.PUT_LINE('a;');\r\nEND;");
  // The line is reported as a statement and its file is read as well; the two don't exclude each
  // other.
  EXPECT_EQ(reports[13].Text, "@@other_script.sql");
  ASSERT_NE(Table("REGIONS"), nullptr);
  EXPECT_EQ(Table("REGIONS")->Flds.Count(), 2);
}

// SQL*Plus line commands end at their line, with or without a ";": none
// takes the CREATE TABLE after it along (which the update would then drop).
TEST_F(OracleParserTest, LineCommandsEndAtTheirLine) {
  // Each command stands for one way to misjudge the end of a line command: no ";", a ";" after it,
  // a ";" inside a literal ('a; b'), and a line ending in "-", which SQL*Plus continues on the
  // next line, so that command covers two lines.
  const struct {
    const char* Command;
  } cases[] = {
      {"WHENEVER SQLERROR EXIT SQL.SQLCODE"},
      {"WHENEVER OSERROR CONTINUE;"},
      {"EXEC DBMS_OUTPUT.ENABLE"},
      {"EXECUTE DBMS_STATS.GATHER_SCHEMA_STATS('HR')"},
      {"exec dbms_session.set_identifier('a; b')"},
      {"EXEC DBMS_OUTPUT.PUT_LINE( -\n  'continued')"},
      {"VARIABLE n NUMBER"},
      {"COLUMN name FORMAT a20"},
      {"SET SERVEROUTPUT ON SIZE 1000000"},
      {"SPOOL install.log"},
      {"PROMPT creating the next table"},
      {"DEFINE owner = HR"},
      {"PRINT n"},
  };
  // A new parser for each case keeps one command's messages and state out of the next. It has no
  // OnAddStatement handler, as the tables in the model are all that is checked.
  for (const auto& c : cases) {
    model.Clear();
    parser = std::make_unique<TOracleParser>();
    parser->OnErrorMessage = [](TObject*, const std::string&) {};
    // A command that ran on to the next ";" would swallow the first CREATE and leave the second.
    // AFTER_IT is therefore the real check, and SECOND shows that reading goes on normally
    // afterwards.
    Parse(std::string(c.Command) + "\nCREATE TABLE after_it (id NUMBER);\nCREATE TABLE second (id NUMBER);\n");
    EXPECT_EQ(ErrorText(), "") << c.Command;
    EXPECT_NE(Table("AFTER_IT"), nullptr) << c.Command;
    EXPECT_NE(Table("SECOND"), nullptr) << c.Command;
  }
}

// START, @ and @@ read the script they name, beside the calling one, in
// place; a missing one is an error naming it, never a silent part.
TEST_F(OracleParserTest, StartAndAtLinesReadTheNamedScript) {
  // A folder of its own, so that the relative names in these scripts can meet no file written by
  // another test. The scripts are parsed directly and not through Parse(), which would write a
  // file of its own elsewhere.
  const std::filesystem::path dir = testutil::ProcessTempDir("oraparser") / "started";
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "one.sql") << "CREATE TABLE one_t (id NUMBER);\n";
  // A nested call: main.sql runs two.sql, which runs sub/one.sql. ONE_T in the model therefore
  // proves that a called script can call another one in a subfolder.
  std::ofstream(dir / "two.sql") << "CREATE TABLE two_t (id NUMBER);\n@@sub/one.sql\n";
  std::ofstream(dir / "three four.sql") << "CREATE TABLE three_t (id NUMBER);\n";
  std::ofstream(dir / "loop.sql") << "@@loop.sql\n";
  // Covers three spellings at once: START with a name that lacks its extension (two is found as
  // two.sql), a quoted name with a space in it, and arguments after the name, which must not
  // become part of the file name.
  std::ofstream(dir / "main.sql") << "WHENEVER SQLERROR EXIT SQL.SQLCODE\n"
                                      "START two\n"
                                      "@\"three four.sql\" arg1 arg2\n"
                                      "CREATE TABLE main_t (id NUMBER);\n"
                                      "ALTER TABLE one_t ADD (name VARCHAR2(10));\n";
  parser->SetScriptFileName((dir / "main.sql").string());
  parser->ParseFile((dir / "main.sql").string(), &model);
  EXPECT_EQ(ErrorText(), "");
  for (const char* t : {"ONE_T", "TWO_T", "THREE_T", "MAIN_T"}) EXPECT_NE(Table(t), nullptr) << t;
  // The called script ran before the ALTER that follows its line.
  EXPECT_NE(Column("ONE_T", "NAME"), nullptr);

  // Both the tables and the messages of the first run have to go, or the count of exactly one
  // error below would mean nothing.
  model.Clear();
  std::ofstream(dir / "missing.sql") << "@@not_there.sql\nCREATE TABLE kept (id NUMBER);\n";
  parser->MsgManager()->Clear();
  parser->SetScriptFileName((dir / "missing.sql").string());
  parser->ParseFile((dir / "missing.sql").string(), &model);
  ASSERT_EQ(Errors().size(), 1u) << ErrorText();
  // The message gives the full path, built from the calling script's folder. The expected path is
  // put together the same way, so the platform's separators match.
  EXPECT_NE(Errors()[0].find("Script file not found: " + (dir / "not_there.sql").string()), std::string::npos)
      << ErrorText();
  // The missing script doesn't stop the calling one: the statement on the line after it is still
  // read.
  EXPECT_NE(Table("KEPT"), nullptr);

  parser->MsgManager()->Clear();
  parser->SetScriptFileName((dir / "loop.sql").string());
  parser->ParseFile((dir / "loop.sql").string(), &model);
  // Exactly one error shows that the call is refused the first time the script comes round to
  // itself, not after some depth of nesting.
  ASSERT_EQ(Errors().size(), 1u) << ErrorText();
  EXPECT_NE(Errors()[0].find("The script runs itself"), std::string::npos) << ErrorText();
}

// An update script the executor splits runs no other file: "@x" is a
// statement of its own there, and nothing is read.
TEST_F(OracleParserTest, AnUpdateScriptSplitByTheExecutorReadsNoOtherFile) {
  // ParseScript takes statements that are already split, with no script file behind them. The
  // named file doesn't exist, so an attempt to read it would show up as the "not found" error of
  // the test above.
  parser->ParseScript({"@@not_there.sql", "CREATE TABLE t (id NUMBER);"}, &model);
  EXPECT_EQ(ErrorText(), "");
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0].Text, "@@not_there.sql");
  EXPECT_NE(Table("T"), nullptr);
}

TEST_F(OracleParserTest, SlashAndDotLinesEndStatementsOnlyAtTheStartOfALine) {
  Parse(
      "CREATE TABLE a (x NUMBER)\n"
      "/\n"
      "CREATE TABLE b (x NUMBER)\n"
      ".\n"
      "/* a comment that starts a line */\n"
      "CREATE TABLE c (x NUMBER DEFAULT 4 / 2);\n"
      "CREATE TABLE remarks_t (id NUMBER,\n"
      "REMARKS VARCHAR2(100));\n");
  EXPECT_EQ(ErrorText(), "");
  // C depends on both other meanings of the slash: it is lost if the comment before it counts as
  // an end, and broken if the division does.
  for (const char* t : {"A", "B", "C"}) EXPECT_NE(Table(t), nullptr) << t;
  // A column called REMARKS at the start of a line is no REM comment.
  EXPECT_NE(Column("REMARKS_T", "REMARKS"), nullptr);
}

// The count of errors per statement is part of the expectation. After an unknown first word the
// next word is tried as a statement too, so "FROBNICATE everything;" gives two errors; COMMIT is
// known, so only WORK is named; an unknown CREATE gives one error for the whole statement.
TEST_F(OracleParserTest, ErrorsNameTheLineAndParsingGoesOn) {
  Parse(
      "FROBNICATE everything;\n"
      "CREATE TABLE t (x NUMBER);\n"
      "COMMIT WORK;\n"
      "CREATE WIDGET w;\n");
  const std::vector<std::string> errors = Errors();
  // An exact count, which also guards the indexes below.
  ASSERT_EQ(errors.size(), 4u) << ErrorText();
  EXPECT_EQ(errors[0], "Unknown statement: FROBNICATE (line 1)");
  EXPECT_EQ(errors[1], "Unknown statement: EVERYTHING (line 1)");
  EXPECT_EQ(errors[2], "Unknown statement: WORK (line 3)");
  EXPECT_EQ(errors[3], "Unknown CREATE statement. (line 4)");
  EXPECT_NE(Table("T"), nullptr);
}

// A type declared twice is an error of the script, with its line, announced
// once like every other error (it used to be announced without being recorded,
// and the next error was announced again).
TEST_F(OracleParserTest, ATypeDeclaredTwiceIsOneRecordedError) {
  // Counts calls of the handler, as opposed to errors recorded in the message manager. The two
  // differ by design: the handler is called for the first error only, later ones are just
  // recorded.
  int announced = 0;
  // Replaces the silent handler from SetUp. It refers to a local variable, so the parser must not
  // be used for parsing once this test body has ended.
  parser->OnErrorMessage = [&](TObject*, const std::string&) { ++announced; };
  Parse(
      "CREATE TYPE o AS OBJECT (a NUMBER);\n"
      "/\n"
      "CREATE TYPE o AS OBJECT (b NUMBER);\n"
      "/\n"
      "FROBNICATE;\n");
  const std::vector<std::string> errors = Errors();
  ASSERT_GE(errors.size(), 2u) << ErrorText();
  EXPECT_EQ(errors[0], "Data type: O already declared. (line 3)");
  EXPECT_EQ(announced, 1);
}

// Three spellings that a simple name reader would get wrong: quoted parts around the dot, blanks
// around the dot, and "#" and "$" inside unquoted names.
TEST_F(OracleParserTest, SchemaQualifiedAndQuotedNames) {
  Parse(
      "CREATE TABLE \"HR\".\"Mixed\" (\"Id\" NUMBER);\n"
      "CREATE TABLE hr . plain (id NUMBER);\n"
      "CREATE TABLE t# (c$ NUMBER);\n");
  EXPECT_EQ(ErrorText(), "");
  // The schema is not kept; a quoted name keeps its case.
  ASSERT_NE(Table("Mixed"), nullptr);
  EXPECT_NE(Column("Mixed", "Id"), nullptr);
  EXPECT_NE(Table("PLAIN"), nullptr);
  EXPECT_NE(Column("T#", "C$"), nullptr);
}

// ---- tables and types ---------------------------------------------------------------------

TEST_F(OracleParserTest, DataTypes) {
  // One column type and what the parser should store for it. A value the type doesn't state is 0,
  // false or empty, so every case also checks that nothing is left set that shouldn't be.
  struct TCase {
    const char* Type;
    TDBFieldType FieldType;
    // CharLength serves the character types and RAW. Precision holds the first number of the
    // others, even where it isn't a decimal precision: the fractional digits of TIMESTAMP(6), the
    // day digits of an INTERVAL, the 100 of UROWID(100). INTERVAL DAY(3) TO SECOND(6) thus gives
    // Precision 3 and Scale 6.
    int CharLength, Precision, Scale;
    bool Tz, LocalTz;
    // Filled only for a name that is no built-in type. Such a column gets iftDomain and the
    // upper-case name, even though the script never declares the type.
    const char* Domain;
  };
  // NCHAR without a length has length 1, as Oracle defines it. NUMBER(*,2) keeps Scale 2 while
  // Precision stays 0, since "*" states none.
  const TCase cases[] = {
      {"VARCHAR2(30 CHAR)", T::iftVarChar2, 30, 0, 0, false, false, ""},
      {"VARCHAR2(30 BYTE)", T::iftVarChar2, 30, 0, 0, false, false, ""},
      {"VARCHAR2(30)", T::iftVarChar2, 30, 0, 0, false, false, ""},
      {"NCHAR", T::iftNChar, 1, 0, 0, false, false, ""},
      {"NVARCHAR2(10)", T::iftNVarChar2, 10, 0, 0, false, false, ""},
      {"CHAR(1 BYTE)", T::iftChar, 1, 0, 0, false, false, ""},
      {"RAW(16)", T::iftRaw, 16, 0, 0, false, false, ""},
      {"NUMBER", T::iftNumber, 0, 0, 0, false, false, ""},
      {"NUMBER(*,2)", T::iftNumber, 0, 0, 2, false, false, ""},
      {"NUMBER(8,2)", T::iftNumber, 0, 8, 2, false, false, ""},
      {"FLOAT(126)", T::iftFloat, 0, 126, 0, false, false, ""},
      {"INTEGER", T::iftInteger, 0, 0, 0, false, false, ""},
      {"DATE", T::iftDate, 0, 0, 0, false, false, ""},
      {"TIMESTAMP", T::iftTimeStamp, 0, 0, 0, false, false, ""},
      {"TIMESTAMP(6) WITH TIME ZONE", T::iftTimeStamp, 0, 6, 0, true, false, ""},
      {"TIMESTAMP WITH LOCAL TIME ZONE", T::iftTimeStamp, 0, 0, 0, false, true, ""},
      {"INTERVAL YEAR(2) TO MONTH", T::iftIntervalYearToMonth, 0, 2, 0, false, false, ""},
      {"INTERVAL DAY(3) TO SECOND(6)", T::iftIntervalDayToSecond, 0, 3, 6, false, false, ""},
      {"LONG RAW", T::iftLongRaw, 0, 0, 0, false, false, ""},
      {"LONG", T::iftLong, 0, 0, 0, false, false, ""},
      {"DOUBLE PRECISION", T::iftDoublePrecision, 0, 0, 0, false, false, ""},
      {"CLOB", T::iftClob, 0, 0, 0, false, false, ""},
      {"BLOB", T::iftBlob, 0, 0, 0, false, false, ""},
      {"BFILE", T::iftBFile, 0, 0, 0, false, false, ""},
      {"ROWID", T::iftRowID, 0, 0, 0, false, false, ""},
      {"UROWID(100)", T::iftURowID, 0, 100, 0, false, false, ""},
      {"address_t", T::iftDomain, 0, 0, 0, false, false, "ADDRESS_T"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    model.Clear();
    // The parser is kept over the cases, so its messages have to be cleared, or one failing type
    // would fail all those after it.
    parser->MsgManager()->Clear();
    // NOT NULL and a second column follow the type, to show that it is read to its last word and
    // no further. If LONG RAW stopped after LONG, or WITH TIME ZONE took too much, the nullability
    // or column d would be wrong.
    Parse(std::string("CREATE TABLE t (c ") + c.Type + " NOT NULL, d NUMBER);\n");
    EXPECT_EQ(ErrorText(), "");
    TFldData* f = Column("T", "C");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.FieldType);
    EXPECT_EQ(f->CharLength, c.CharLength);
    EXPECT_EQ(f->Precision, c.Precision);
    EXPECT_EQ(f->Scale, c.Scale);
    EXPECT_EQ(f->WithTimeZone, c.Tz);
    EXPECT_EQ(f->WithLocalTimeZone, c.LocalTz);
    EXPECT_EQ(f->DomainName, c.Domain);
    EXPECT_FALSE(f->Nullable);
    EXPECT_NE(Column("T", "D"), nullptr);
  }
}

TEST_F(OracleParserTest, DefaultsIdentityAndTableClauses) {
  Parse(
      "CREATE TABLE t (\n"
      "  id NUMBER GENERATED BY DEFAULT ON NULL AS IDENTITY (START WITH 10) NOT NULL,\n"
      "  a NUMBER DEFAULT -1,\n"
      "  b VARCHAR2(10) DEFAULT 'it''s',\n"
      "  c DATE DEFAULT SYSDATE,\n"
      "  d NUMBER DEFAULT seq_d.NEXTVAL,\n"
      "  e VARCHAR2(30) DEFAULT USER,\n"
      "  f DATE DEFAULT TRUNC(SYSDATE) NOT NULL\n"
      ") ORGANIZATION INDEX PCTFREE 10 INITRANS 2 TABLESPACE users\n"
      "  STORAGE (INITIAL 64K NEXT 1M) LOGGING NOCOMPRESS;\n"
      "CREATE GLOBAL TEMPORARY TABLE g (x NUMBER) ON COMMIT PRESERVE ROWS;\n"
      "CREATE TABLE r (x NUMBER) ON COMMIT PRESERVE ROWS;\n");
  const std::vector<std::string> errors = Errors();
  // ON COMMIT belongs to temporary tables only: the rest of the statement
  // is not read.
  ASSERT_EQ(errors.size(), 3u) << ErrorText();
  // Only the first error is compared. The other two come from the same statement once its ON is
  // refused, and their wording isn't part of the test.
  EXPECT_EQ(errors[0], "Missing / unknown: DDL-statement: ON (line 12)");
  TFldData* id = Column("T", "ID");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->Identity);
  // 'D' stands for GENERATED BY DEFAULT.
  EXPECT_EQ(id->Generated, 'D');
  // The identity options are kept as text, without the parentheses around them.
  EXPECT_EQ(id->Rare().GeneratedAs, "START WITH 10");
  EXPECT_FALSE(id->Nullable);
  EXPECT_EQ(Column("T", "A")->DefValue(), "-1");
  // A default is kept as source text, not as a value: the quotes and the doubled quote stay.
  // Descriptions from COMMENT ON are treated differently and are unquoted.
  EXPECT_EQ(Column("T", "B")->DefValue(), "'it''s'");
  EXPECT_EQ(Column("T", "C")->DefValue(), "SYSDATE");
  // Unquoted names in a default are folded to upper case, so seq_d.NEXTVAL becomes SEQ_D.NEXTVAL.
  EXPECT_EQ(Column("T", "D")->DefValue(), "SEQ_D.NEXTVAL");
  EXPECT_EQ(Column("T", "E")->DefValue(), "USER");
  // The default must end after the call's own closing parenthesis and before NOT NULL, which
  // belongs to the column and is checked on the next line.
  EXPECT_EQ(Column("T", "F")->DefValue(), "TRUNC(SYSDATE)");
  EXPECT_FALSE(Column("T", "F")->Nullable);
  TTblData* t = Table("T");
  EXPECT_EQ(t->Rare().TableSpace, "USERS");
  EXPECT_EQ(t->TblSpace().PctFree, 10);
  EXPECT_EQ(t->TblSpace().IniTrans, 2);
  // Unlike the identity options, the storage clause is kept with its parentheses.
  EXPECT_EQ(t->TblSpace().Storage, "(INITIAL 64K NEXT 1M)");
  EXPECT_FALSE(t->NoLogging);
  ASSERT_NE(Table("G"), nullptr);
  EXPECT_TRUE(Table("G")->GlobalTemporary);
  EXPECT_EQ(Table("G")->TblOnCommit, TTblOnCommit::tocPreserve);
}

// ---- constraints, indexes, ALTER TABLE --------------------------------------------------------

TEST_F(OracleParserTest, UniqueIndexThenPrimaryKeyOfTheSameNameLeavesTheKey) {
  // The HR pattern: the index first, then the key that uses it.
  Parse(
      "CREATE TABLE regions (region_id NUMBER CONSTRAINT region_id_nn NOT NULL, region_name VARCHAR2(25));\n"
      "CREATE UNIQUE INDEX reg_id_pk ON regions (region_id);\n"
      "ALTER TABLE regions ADD ( CONSTRAINT reg_id_pk PRIMARY KEY (region_id) );\n"
      "CREATE INDEX reg_name_ix ON regions (region_name DESC) COMPRESS;\n");
  EXPECT_EQ(ErrorText(), "");
  // The key takes the place of the index with the same name. If both stayed in the model, the same
  // object would be there twice, once as an index and once as a constraint.
  EXPECT_EQ(model.GetIndex("REG_ID_PK"), nullptr);
  TIdxData* ix = model.GetIndex("REG_NAME_IX");
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->TblName, "REGIONS");
  // 2 is the value for a descending column.
  EXPECT_EQ(ix->Flds.Objects(0)->IndexSortType, 2);
  EXPECT_TRUE(ix->Compress);
  const auto ctrs = Constraints("REGIONS");
  ASSERT_EQ(ctrs.size(), 2u);
  std::vector<std::string> kinds;
  // Written as name:columns and sorted, so that the order in which the constraints entered the
  // model has no influence on the comparison.
  for (TCtrData* c : ctrs) kinds.push_back(c->ObjName() + ":" + c->FieldsSeq());
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"REGION_ID_NN:REGION_ID", "REG_ID_PK:REGION_ID"}));
  // A named NOT NULL is a constraint of its own; the column stays nullable.
  EXPECT_TRUE(Column("REGIONS", "REGION_ID")->Nullable);
}

TEST_F(OracleParserTest, ForeignKeysAndConstraintStates) {
  Parse(
      "CREATE TABLE p (id NUMBER, code VARCHAR2(5), CONSTRAINT p_pk PRIMARY KEY (id),\n"
      "  CONSTRAINT p_uk UNIQUE (code) USING INDEX TABLESPACE users ENABLE);\n"
      "CREATE TABLE q (code VARCHAR2(5), CONSTRAINT q_uk UNIQUE (code));\n"
      "CREATE TABLE c (id NUMBER PRIMARY KEY, p_id NUMBER, q_code VARCHAR2(5), r_id CONSTRAINT c_r_fk REFERENCES p (id),\n"
      "  amount NUMBER CHECK (amount > 0),\n"
      "  CONSTRAINT c_p_fk FOREIGN KEY (p_id) REFERENCES p ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED,\n"
      "  CONSTRAINT c_q_fk FOREIGN KEY (q_code) REFERENCES q ON DELETE CASCADE);\n"
      "ALTER TABLE c ADD CONSTRAINT c_amount_ck CHECK (amount < 1000) ENABLE NOVALIDATE;\n"
      "ALTER TABLE c DROP CONSTRAINT c_amount_ck CASCADE;\n"
      "ALTER TABLE c MODIFY (amount NUMBER(10,2) NOT NULL);\n"
      "ALTER TABLE c ADD note VARCHAR2(100);\n"
      "ALTER TABLE c DISABLE CONSTRAINT c_q_fk;\n");
  EXPECT_EQ(ErrorText(), "");
  // Gives null if the model has no constraint of that name, which is also how the dropped one is
  // checked further down.
  auto get = [&](const std::string& aName) { return model.GetConstraint(aName); };
  // FK without columns: the referenced table's primary key, else its unique key.
  ASSERT_NE(get("C_P_FK"), nullptr);
  // Table p has both a primary key on id and a unique key on code, so ID shows that the primary
  // key is preferred. Table q has only a unique key, which is why c_q_fk below falls back to CODE.
  EXPECT_EQ(get("C_P_FK")->RefFldsSeq(), "ID");
  EXPECT_EQ(get("C_P_FK")->OnDelete, TUDAction::udaNull);
  EXPECT_TRUE(get("C_P_FK")->DeferrableInitiallyDeferred);
  ASSERT_NE(get("C_Q_FK"), nullptr);
  EXPECT_EQ(get("C_Q_FK")->RefFldsSeq(), "CODE");
  EXPECT_EQ(get("C_Q_FK")->OnDelete, TUDAction::udaCascade);
  // A column without a type takes the type of the column it references.
  ASSERT_NE(get("C_R_FK"), nullptr);
  EXPECT_EQ(get("C_R_FK")->FieldsSeq(), "R_ID");
  // r_id is declared without a type; p.id is a NUMBER, so r_id becomes one as well.
  EXPECT_EQ(Column("C", "R_ID")->FieldType, T::iftNumber);
  // DROP CONSTRAINT takes the constraint out of the model, as the server does.
  EXPECT_EQ(get("C_AMOUNT_CK"), nullptr);
  // Unnamed inline keys and checks.
  int unnamedChecks = 0, unnamedKeys = 0;
  for (TCtrData* c : Constraints("C")) {
    // Skips constraints the script named itself. Unnamed ones may have an empty name or one
    // starting with SYS_; rfind with position 0 tests just the start of the name.
    if (!c->ObjName().empty() && c->ObjName().rfind("SYS_", 0) != 0) continue;
    if (c->ctType() == TConstraintType::ctCheck) ++unnamedChecks;
    if (c->ctType() == TConstraintType::ctPKey) ++unnamedKeys;
  }
  // The one check left is amount > 0: c_amount_ck was dropped, and the unnamed NOT NULL of the
  // MODIFY is kept in the column's Nullable, not as a check constraint.
  EXPECT_EQ(unnamedChecks, 1);
  EXPECT_EQ(unnamedKeys, 1);
  EXPECT_EQ(Column("C", "AMOUNT")->Precision, 10);
  EXPECT_FALSE(Column("C", "AMOUNT")->Nullable);
  EXPECT_NE(Column("C", "NOTE"), nullptr);
}

// A key keeps storage only where its statement writes it: the same script
// read into two models gives keys whose texts are certainly equal without
// rendering them (nothing rare was made for them).
TEST_F(OracleParserTest, KeysWithoutStorageCarryNothingRare) {
  // The four keys differ in how they are written: inside CREATE TABLE without storage, there with
  // a tablespace, and added by ALTER TABLE with and without a state such as ENABLE. The shortcut
  // has to hold for each of them.
  const std::string text =
      "CREATE TABLE p (id NUMBER, code VARCHAR2(5), CONSTRAINT p_pk PRIMARY KEY (id));\n"
      "CREATE TABLE c (id NUMBER, p_id NUMBER, CONSTRAINT c_pk PRIMARY KEY (id) USING INDEX TABLESPACE users);\n"
      "ALTER TABLE c ADD CONSTRAINT c_p_fk FOREIGN KEY (p_id) REFERENCES p (id) ENABLE;\n"
      "ALTER TABLE p ADD CONSTRAINT p_uk UNIQUE (code);\n";
  Parse(text);
  TObjs other;
  other.SetDatabaseType(TDatabaseType::dbOracle);
  // A new parser, so that the second model is filled under the same conditions as the first.
  parser = std::make_unique<TOracleParser>();
  parser->OnErrorMessage = [](TObject*, const std::string&) {};
  ParseInto(text, other);
  EXPECT_EQ(ErrorText(), "");
  // The first model renders for the second, as a master for its target.
  model.SetCompareRole(TCompareRoleType::crMasterRole);
  other.SetCompareRole(TCompareRoleType::crTargetRole);
  // Each model has to know the other one, as rendering for a target looks at both sides. The links
  // and roles are set after both scripts are read and before the first definition is asked for.
  model.SetLinkedObjs(&other);
  other.SetLinkedObjs(&model);
  model.SetGenTargetDef(true);
  for (const char* name : {"P_PK", "C_PK", "C_P_FK", "P_UK"}) {
    TCtrData* mine = model.GetConstraint(name);
    TCtrData* theirs = other.GetConstraint(name);
    ASSERT_TRUE(mine && theirs) << name;
    // SameTextsAs is the quick answer, Def() the rendered text. Checking both makes sure that the
    // shortcut never claims an equality that rendering would disprove.
    EXPECT_TRUE(mine->SameTextsAs(*theirs)) << name;
    EXPECT_EQ(mine->Def(), theirs->Def()) << name;
  }
}

// ---- views, sequences, routines, packages, triggers, grants, roles -----------------------------

TEST_F(OracleParserTest, ViewsAndSequences) {
  Parse(
      "CREATE OR REPLACE FORCE VIEW emp_v (id, name) AS\n"
      "  SELECT id, name FROM emp\n"
      "  WITH READ ONLY;\n"
      "CREATE VIEW v2 AS SELECT 1 x FROM dual\n"
      "/\n"
      "CREATE SEQUENCE s1 START WITH 1 INCREMENT BY 1 ORDER NOCYCLE;\n"
      "CREATE SEQUENCE s2 MINVALUE 1 MAXVALUE 999999999999999999999999999 NOCACHE;\n"
      "CREATE SEQUENCE s3 START WITH 5 NOMAXVALUE CACHE 50 CYCLE;\n"
      "ALTER SEQUENCE s3 INCREMENT BY 2;\n"
      "ALTER SEQUENCE missing INCREMENT BY 2;\n");
  EXPECT_EQ(ErrorText(), "");
  TViwData* v = model.GetView("EMP_V");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->Force);
  // The columns come from the list in front of AS; emp isn't in the model, so they can't have been
  // taken from the table.
  EXPECT_EQ(v->Flds.Count(), 2);
  // The body starts after AS and is kept as written, WITH READ ONLY included, with the line end
  // turned into CR LF and the final ";" left out.
  EXPECT_EQ(v->Body(), "SELECT id, name FROM emp\r\n  WITH READ ONLY");
  ASSERT_NE(model.GetView("V2"), nullptr);
  EXPECT_EQ(model.GetView("V2")->Body(), "SELECT 1 x FROM dual");
  TGnrData* s1 = model.GetGenerator("S1");
  ASSERT_NE(s1, nullptr);
  // Sequence numbers are kept as text, so values beyond the range of a 64-bit integer fit as well.
  EXPECT_EQ(s1->StartWith, "1");
  EXPECT_EQ(s1->IncrementBy, "1");
  EXPECT_TRUE(s1->Order);
  EXPECT_FALSE(s1->Cycle);
  TGnrData* s2 = model.GetGenerator("S2");
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->MinValue, "1");
  // The script does write a MAXVALUE, but one made of that long row of nines is treated as no
  // maximum, the same as NOMAXVALUE in s3. Otherwise a sequence with and one without the clause
  // would look different.
  EXPECT_TRUE(s2->NoMaxValue);
  EXPECT_TRUE(s2->NoCache());
  TGnrData* s3 = model.GetGenerator("S3");
  ASSERT_NE(s3, nullptr);
  EXPECT_TRUE(s3->NoMaxValue);
  EXPECT_EQ(s3->Cache(), "50");
  EXPECT_TRUE(s3->Cycle);
  // CREATE didn't state an increment for s3; the 2 comes from the ALTER, which changes the
  // existing sequence.
  EXPECT_EQ(s3->IncrementBy, "2");
  // An ALTER of an unknown sequence is passed over: it neither creates the sequence nor raises an
  // error.
  EXPECT_EQ(model.GetGenerator("MISSING"), nullptr);
}

TEST_F(OracleParserTest, RoutinesPackagesTriggersGrantsAndRoles) {
  // Every PL/SQL object here has ";" inside it and so has to run to its "/" line, while GRANT and
  // CREATE ROLE end at their ";". The comment line inside add_job starts with a slash and must not
  // end the procedure.
  Parse(
      "CREATE OR REPLACE PROCEDURE add_job (p_id IN VARCHAR2) IS\n"
      "BEGIN\n"
      "  INSERT INTO jobs (job_id) VALUES (p_id);\n"
      "/* a comment that starts a line */\n"
      "END add_job;\n"
      "/\n"
      "CREATE FUNCTION f RETURN NUMBER AS BEGIN RETURN 1; END;\n"
      "/\n"
      "CREATE OR REPLACE PACKAGE emp_pkg AS\n"
      "  FUNCTION get(p_id NUMBER) RETURN NUMBER;\n"
      "  FUNCTION get(p_name VARCHAR2) RETURN NUMBER;\n"
      "END emp_pkg;\n"
      "/\n"
      "CREATE OR REPLACE PACKAGE BODY emp_pkg AS\n"
      "  FUNCTION get(p_id NUMBER) RETURN NUMBER IS BEGIN RETURN p_id; END;\n"
      "  FUNCTION get(p_name VARCHAR2) RETURN NUMBER IS BEGIN RETURN 0; END;\n"
      "END emp_pkg;\n"
      "/\n"
      "CREATE OR REPLACE TRIGGER emp_trg\n"
      "  BEFORE INSERT OR UPDATE OF salary, job_id ON employees\n"
      "  REFERENCING NEW AS n OLD AS o\n"
      "  FOR EACH ROW\n"
      "  WHEN (n.salary > 0)\n"
      "BEGIN\n"
      "  :n.updated := SYSDATE;\n"
      "END;\n"
      "/\n"
      "ALTER TRIGGER emp_trg DISABLE;\n"
      "CREATE TRIGGER stmt_trg AFTER DELETE ON employees\n"
      "BEGIN NULL; END;\n"
      "/\n"
      "GRANT SELECT ON employees TO scott;\n"
      "GRANT SELECT ON employees TO scott;\n"
      "CREATE ROLE app_role IDENTIFIED BY pw;\n");
  EXPECT_EQ(ErrorText(), "");
  TPrcData* p = model.GetProcedure("ADD_JOB");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Func);
  // A routine's body is everything after its name, parameter list included. The name itself is
  // kept apart in the object.
  EXPECT_EQ(p->Body(),
            "(p_id IN VARCHAR2) IS\r\nBEGIN\r\n  INSERT INTO jobs (job_id) VALUES (p_id);\r\n"
            "/* a comment that starts a line */\r\nEND add_job;");
  ASSERT_NE(model.GetProcedure("F"), nullptr);
  EXPECT_TRUE(model.GetProcedure("F")->Func);
  TPkgData* pkg = model.GetPackage("EMP_PKG");
  ASSERT_NE(pkg, nullptr);
  // Head and body are two statements but one object: CREATE PACKAGE BODY completes the package
  // already there instead of adding a second one.
  EXPECT_EQ(model.Pkg.Count(), 1);
  // The second overload of get has to be there too; a reader that identified the functions by name
  // alone would lose one of them.
  EXPECT_NE(pkg->HeaderBody.find("FUNCTION get(p_name VARCHAR2) RETURN NUMBER;"), std::string::npos);
  // The stored head begins at AS, that is after CREATE OR REPLACE, the kind and the name.
  EXPECT_EQ(pkg->HeaderBody.rfind("AS", 0), 0u);
  EXPECT_NE(pkg->Body().find("RETURN p_id;"), std::string::npos);
  TTrgData* t = model.GetTrigger("EMP_TRG");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->BefAft, TBefAftType::baBefore);
  EXPECT_TRUE(t->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(t->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  // The columns of UPDATE OF: salary and job_id.
  EXPECT_EQ(t->Flds.Count(), 2);
  // The table is kept by name, and the trigger is accepted although employees isn't defined in
  // this script.
  EXPECT_EQ(t->OwnName(), "EMPLOYEES");
  EXPECT_EQ(t->RefNew, "N");
  EXPECT_EQ(t->RefOld, "O");
  EXPECT_TRUE(t->ForEachRow);
  // Kept as written, with parentheses and lower case, whereas the REFERENCING names above are
  // folded to upper case.
  EXPECT_EQ(t->WhenExpr, "(n.salary > 0)");
  EXPECT_EQ(t->Body(), "BEGIN\r\n  :n.updated := SYSDATE;\r\nEND;");
  // Set by the separate ALTER TRIGGER after the CREATE.
  EXPECT_FALSE(t->Active);
  TTrgData* s = model.GetTrigger("STMT_TRG");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->ForEachRow);
  EXPECT_EQ(s->BefAft, TBefAftType::baAfter);
  // The same GRANT is written twice and must give one object.
  EXPECT_EQ(model.Gnt.Count(), 1);
  EXPECT_NE(model.GetRole("APP_ROLE"), nullptr);
  // A function is reported without kind and name, a procedure with them.
  bool sawProcedure = false;
  for (const auto& r : reports) {
    if (r.Text.rfind("CREATE FUNCTION", 0) == 0) {
      EXPECT_EQ(r.ObjType, TDbObject::dboUnknown);
    }
    // Assigned, not accumulated: the last report of a procedure decides. The test thus also fails
    // if a later statement is reported as a procedure with another name.
    if (r.ObjType == TDbObject::dboProcedure) sawProcedure = r.ObjName == "ADD_JOB";
  }
  EXPECT_TRUE(sawProcedure);
}

// ---- object types, COMMENT ON, stored texts ------------------------------------------------------

TEST_F(OracleParserTest, ObjectTypesWithMembersUnderAndCollections) {
  Parse(
      "CREATE TYPE t AS OBJECT (a NUMBER, MEMBER FUNCTION f RETURN NUMBER) NOT FINAL;\n"
      "/\n"
      "CREATE TYPE t2 UNDER t (b DATE);\n"
      "/\n"
      "CREATE TYPE v AS VARRAY(10) OF t;\n"
      "/\n"
      "CREATE TYPE n AS TABLE OF t;\n"
      "/\n"
      "CREATE TABLE holder (x t, y v);\n"
      "CREATE TABLE things OF t;\n");
  EXPECT_EQ(ErrorText(), "");
  // Has to run before the Uses() checks, which follow the links between objects and not just the
  // type names that were read.
  parser->Link_Depend();
  TDmnData* t = model.GetDomain("T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->OracleType, TOracleDataType::odObject);
  // Attributes and member functions are kept in separate lists, so the type has one field, a, and
  // one member, f.
  EXPECT_EQ(t->OracleObjFlds.Count(), 1);
  ASSERT_EQ(t->MemberPrcs.Count(), 1);
  const TMemberPrcData* f = t->MemberPrcs.Objects(0);
  EXPECT_TRUE(f->Func);
  EXPECT_EQ(f->Returns.Count(), 1);
  EXPECT_EQ(f->Returns.Objects(0)->FieldType, T::iftNumber);
  EXPECT_TRUE(t->TypeDirective.NotFinal);
  TDmnData* t2 = model.GetDomain("T2");
  ASSERT_NE(t2, nullptr);
  // UnderType is just the name; the next line checks that it also led to a link to the object T.
  EXPECT_EQ(t2->UnderType, "T");
  EXPECT_TRUE(Uses(t2, t));
  TDmnData* v = model.GetDomain("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->OracleType, TOracleDataType::odVArray);
  EXPECT_EQ(v->OracleVArray, 10);
  // The element type of a collection is described like a column's, with the object type named as
  // its domain.
  EXPECT_EQ(v->fData->DomainName, "T");
  EXPECT_TRUE(Uses(v, t));
  ASSERT_NE(model.GetDomain("N"), nullptr);
  EXPECT_EQ(model.GetDomain("N")->OracleType, TOracleDataType::odAsTable);
  // The use is recorded at the column, not at its table. An object table such as THINGS has no
  // column to carry it and holds the use itself.
  EXPECT_TRUE(Uses(Column("HOLDER", "X"), t));
  // An object table is of its type, uses it, and says so when created; a
  // table of columns is of none.
  TTblData* things = Table("THINGS");
  ASSERT_NE(things, nullptr);
  EXPECT_EQ(things->OfType(), "T");
  EXPECT_TRUE(Uses(things, t));
  EXPECT_EQ(things->TableDef(), "TABLE THINGS OF T");
  EXPECT_EQ(Table("HOLDER")->OfType(), "");
}

TEST_F(OracleParserTest, CommentsOnTablesAndColumns) {
  Parse(
      "CREATE TABLE \"HR\".\"EMP\" (\"SAL\" NUMBER, bonus NUMBER);\n"
      "COMMENT ON TABLE emp IS 'Employees\n"
      "of the company';\n"
      "COMMENT ON COLUMN \"HR\".\"EMP\".\"SAL\" IS 'Monthly ''gross''';\n"
      "COMMENT ON COLUMN emp.bonus IS 'Yearly';\n"
      "COMMENT ON SEQUENCE s IS 'x';\n");
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << ErrorText();
  EXPECT_EQ(errors[0], "Unknown COMMENT-statement. (line 6)");
  ASSERT_NE(Table("EMP"), nullptr);
  // The literal keeps the line feed the script holds between its quotes.
  EXPECT_EQ(Table("EMP")->Description(), "Employees\nof the company");
  // Here the doubled quotes become single ones, as a description is a value and not source text.
  EXPECT_EQ(Column("EMP", "SAL")->Description(), "Monthly 'gross'");
  EXPECT_EQ(Column("EMP", "BONUS")->Description(), "Yearly");
  for (const auto& r : reports)
    if (r.Text.rfind("COMMENT", 0) == 0) {
      EXPECT_EQ(r.Typ, TStatType::stDescription);
    }
}

// A view's comment, written as COMMENT ON VIEW or as DBMS_METADATA writes
// it (COMMENT ON TABLE), is the view's description; comments on kinds the
// comparison holds no object for are passed over with a warning.
TEST_F(OracleParserTest, CommentsOnViewsAndPassedOverKinds) {
  Parse(
      "CREATE TABLE emp (id NUMBER, name VARCHAR2(20));\n"
      "CREATE VIEW v_emp (id, name) AS SELECT id, name FROM emp;\n"
      "CREATE VIEW v_two AS SELECT id FROM emp;\n"
      "COMMENT ON VIEW v_emp IS 'Employees seen';\n"
      "COMMENT ON TABLE \"HR\".\"V_TWO\" IS 'Second';\n"
      "COMMENT ON COLUMN v_emp.name IS 'Full name';\n"
      "COMMENT ON MATERIALIZED VIEW mv_emp IS 'Snapshot';\n");
  // The materialized view must not appear here: it gives a warning, which ErrorText() leaves out
  // and the loop below counts.
  EXPECT_EQ(ErrorText(), "");
  ASSERT_NE(model.GetView("V_EMP"), nullptr);
  EXPECT_EQ(model.GetView("V_EMP")->Description(), "Employees seen");
  EXPECT_EQ(model.GetView("V_TWO")->Description(), "Second");
  ASSERT_NE(model.GetViewField("V_EMP", "NAME"), nullptr);
  // The column is found through the list in v_emp's own CREATE VIEW, so it belongs to the view and
  // not to table emp, which has a NAME of its own.
  EXPECT_EQ(model.GetViewField("V_EMP", "NAME")->Description(), "Full name");
  // Line and text are checked inside the loop, the number after it; without the final count the
  // test would pass with no warning at all.
  int warnings = 0;
  for (const auto& m : parser->MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) {
      ++warnings;
      EXPECT_EQ(m->PosY, 7);
      EXPECT_NE(m->Msg.find("COMMENT ON MATERIALIZED"), std::string::npos) << m->Msg;
    }
  EXPECT_EQ(warnings, 1);
}

// An index on expressions keeps its element list as written; one on
// columns keeps its columns.
TEST_F(OracleParserTest, FunctionBasedIndexesKeepTheirExpressions) {
  // Body is the expected element list, empty for an index on plain columns. Columns counts the
  // plain columns among the elements: (UPPER("NAME"), "ID" DESC) gives 1, for ID, while id + 1 and
  // NVL(name, 'x') give 0, as a column inside an expression doesn't count.
  const struct {
    const char* Index;
    const char* Body;
    int Columns;
  } cases[] = {
      {"CREATE INDEX ix ON emp (UPPER(name))", "(UPPER(name))", 0},
      {"CREATE INDEX \"HR\".\"IX\" ON \"HR\".\"EMP\" (UPPER(\"NAME\"), \"ID\" DESC)",
       "(UPPER(\"NAME\"), \"ID\" DESC)", 1},
      {"CREATE UNIQUE INDEX ix ON emp (CASE WHEN id > 0 THEN name END)", "(CASE WHEN id > 0 THEN name END)", 0},
      {"CREATE INDEX ix ON emp (id + 1, NVL(name, 'x')) TABLESPACE users", "(id + 1, NVL(name, 'x'))", 0},
      {"CREATE INDEX ix ON emp (name, id DESC)", "", 2},
  };
  for (const auto& c : cases) {
    model.Clear();
    parser->MsgManager()->Clear();
    Parse(std::string("CREATE TABLE emp (id NUMBER, name VARCHAR2(20));\n") + c.Index + ";\n");
    EXPECT_EQ(ErrorText(), "") << c.Index;
    // Must be fatal, because the first index is taken unchecked on the next line.
    ASSERT_EQ(model.Idx.Count(), 1) << c.Index;
    const TIdxData* idx = model.Idx[0];
    EXPECT_EQ(idx->Body(), c.Body) << c.Index;
    EXPECT_EQ(idx->Flds.Count(), c.Columns) << c.Index;
    EXPECT_EQ(idx->TblName.str(), "EMP") << c.Index;
  }
}

// An index-organized table is read; the user is told that the model keeps
// it as a heap table.
TEST_F(OracleParserTest, AnIndexOrganizedTableIsNamedInAWarning) {
  // The clauses after ORGANIZATION INDEX have to be read as well; an unknown word among them would
  // be an error.
  Parse(
      "CREATE TABLE lookup (code VARCHAR2(5), label VARCHAR2(40), CONSTRAINT lookup_pk PRIMARY KEY (code))\n"
      "  ORGANIZATION INDEX PCTTHRESHOLD 20 INCLUDING label OVERFLOW TABLESPACE users;\n");
  EXPECT_EQ(ErrorText(), "");
  ASSERT_NE(Table("LOOKUP"), nullptr);
  std::vector<std::string> warnings;
  for (const auto& m : parser->MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) warnings.push_back(m->Msg);
  // One warning for the table, not one for each of its clauses.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("LOOKUP: ORGANIZATION INDEX"), std::string::npos) << warnings[0];
}

TEST_F(OracleParserTest, StoredTextsOfPackagesAndTriggers) {
  // These objects are filled by hand and not by a script: ParseObjText takes the text set with
  // SetSourceDefinition and writes its results back into the same object.
  TPkgData pkg(&model);
  pkg.SetObjName("P");
  // Head and body come in one text with no "/" line between them, so the second CREATE is the only
  // sign that the head has ended.
  pkg.SetSourceDefinition(
      "CREATE OR REPLACE PACKAGE \"HR\".\"P\" AS\n  PROCEDURE x;\nEND p;\n"
      "CREATE OR REPLACE PACKAGE BODY \"HR\".\"P\" AS\n  PROCEDURE x IS BEGIN NULL; END;\nEND p;\n");
  parser->ParseObjText(&pkg);
  EXPECT_EQ(pkg.HeaderBody, "AS\r\n  PROCEDURE x;\r\nEND p;");
  EXPECT_EQ(pkg.Body(), "AS\r\n  PROCEDURE x IS BEGIN NULL; END;\r\nEND p;");
  TTrgData trg(&model);
  trg.SetObjName("TR");
  // The ALTER TRIGGER behind the trigger is a statement of its own. It must not end up in the
  // body, and it is accepted without a ";".
  trg.SetSourceDefinition(
      "CREATE OR REPLACE TRIGGER \"HR\".\"TR\" AFTER INSERT ON \"HR\".\"EMP\"\nBEGIN NULL; END;\n"
      "ALTER TRIGGER \"HR\".\"TR\" ENABLE\n");
  parser->ParseObjText(&trg);
  EXPECT_EQ(trg.Body(), "BEGIN NULL; END;");
  EXPECT_EQ(trg.OwnName(), "EMP");
  // The parser must let go of the object when it is done. The objects here are locals, and a
  // pointer kept beyond the call would soon point to nothing.
  EXPECT_EQ(parser->ParsedObj, nullptr);
  // Checked before the next part, which provokes an error on purpose.
  EXPECT_EQ(ErrorText(), "");
  // Errors in a stored text name the object.
  TViwData viw(&model);
  viw.SetObjName("V");
  viw.SetSourceDefinition("CREATE VIEW v WITH x");
  parser->ParseObjText(&viw);
  ASSERT_FALSE(Errors().empty());
  // The prefix names kind and object, as a line number alone wouldn't tell which of many stored
  // texts is meant. rfind with position 0 requires it at the very start.
  EXPECT_EQ(Errors()[0].rfind("View V: ", 0), 0u) << ErrorText();
}

// The stored texts as DBMS_METADATA.GET_DDL gives them since Oracle 12:
// indented, EDITIONABLE, a package's body after its head or no
// body at all, FORCE before EDITIONABLE on a view.
TEST_F(OracleParserTest, StoredTextsInTheFormsOfDbmsMetadata) {
  struct Case {
    std::string Text;
    std::string Header, Body;
  };
  // The second package has only a head. Its Body() must be empty rather than repeat the head, and
  // the ";" and ":=" inside the head must not cut it short.
  const Case packages[] = {
      {"\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"HR\".\"P\" AS\n  PROCEDURE x;\nEND p;\n"
       "\n  CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"HR\".\"P\" AS\n  PROCEDURE x IS BEGIN NULL; END;\nEND p;\n",
       "AS\r\n  PROCEDURE x;\r\nEND p;", "AS\r\n  PROCEDURE x IS BEGIN NULL; END;\r\nEND p;"},
      {"CREATE OR REPLACE NONEDITIONABLE PACKAGE \"HR\".\"P\" AS\n  c CONSTANT NUMBER := 1;\nEND p;\n",
       "AS\r\n  c CONSTANT NUMBER := 1;\r\nEND p;", ""},
  };
  for (const Case& c : packages) {
    SCOPED_TRACE(c.Text);
    TPkgData pkg(&model);
    pkg.SetObjName("P");
    pkg.SetSourceDefinition(c.Text);
    parser->ParseObjText(&pkg);
    EXPECT_EQ(pkg.HeaderBody, c.Header);
    EXPECT_EQ(pkg.Body(), c.Body);
  }
  TViwData viw(&model);
  viw.SetObjName("V");
  viw.SetSourceDefinition(
      "\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW \"HR\".\"V\" (\"ID\") AS \n  SELECT id FROM t\n");
  parser->ParseObjText(&viw);
  // The text has a blank and a line end between AS and SELECT. Trim leaves the white space around
  // the body out of the comparison; what counts is that the column list and EDITIONABLE aren't
  // part of it.
  EXPECT_EQ(Trim(viw.Body()), "SELECT id FROM t");
  EXPECT_EQ(ErrorText(), "");
}

}  // namespace

// ---- forms of the tools' scripts ------------------------------------------------------------

// SQL Developer and DBMS_METADATA write a column's NOT NULL as a named
// constraint in a MODIFY of its own; the column keeps its type.
TEST_F(OracleParserTest, ModifyOfAConstraintOrNullabilityKeepsTheType) {
  // The MODIFY forms differ in what they leave out: none states a type, two name the constraint,
  // one has no parentheses and gives just a default. The last one alters a table the script never
  // created, which must not be an error.
  Parse(
      "CREATE TABLE \"HR\".\"REGIONS\"\n"
      "   (\t\"REGION_ID\" NUMBER,\n"
      "\t\"REGION_NAME\" VARCHAR2(25 BYTE),\n"
      "\t\"CODE\" CHAR(3 CHAR)\n"
      "   ) ;\n"
      "ALTER TABLE \"HR\".\"REGIONS\" MODIFY (\"REGION_ID\" CONSTRAINT \"REGION_ID_NN\" NOT NULL ENABLE);\n"
      "ALTER TABLE regions MODIFY (region_name CONSTRAINT rn_nn NOT NULL);\n"
      "ALTER TABLE regions MODIFY (code NOT NULL);\n"
      "ALTER TABLE regions MODIFY code DEFAULT 'ABC';\n"
      "ALTER TABLE gone MODIFY (x CONSTRAINT x_nn NOT NULL);\n");
  EXPECT_EQ(ErrorText(), "");
  struct TCase {
    const char* Column;
    TDBFieldType Type;
    int Length;
  };
  // The types and lengths of the CREATE TABLE. A MODIFY that took the missing type for a new one
  // would reset them.
  for (const TCase& c : {TCase{"REGION_ID", T::iftNumber, 0}, TCase{"REGION_NAME", T::iftVarChar2, 25},
                         TCase{"CODE", T::iftChar, 3}}) {
    TFldData* f = Column("REGIONS", c.Column);
    ASSERT_NE(f, nullptr) << c.Column;
    EXPECT_EQ(f->FieldType, c.Type) << c.Column;
    EXPECT_EQ(f->CharLength, c.Length) << c.Column;
  }
  // A named NOT NULL is a constraint of its own, an unnamed one the column's.
  std::vector<std::string> kinds;
  for (TCtrData* c : Constraints("REGIONS")) kinds.push_back(c->ObjName() + ":" + c->FieldsSeq());
  std::sort(kinds.begin(), kinds.end());
  // Only the two named ones are listed; the unnamed NOT NULL on CODE shows in the column's
  // Nullable instead.
  EXPECT_EQ(kinds, (std::vector<std::string>{"REGION_ID_NN:REGION_ID", "RN_NN:REGION_NAME"}));
  EXPECT_FALSE(Column("REGIONS", "CODE")->Nullable);
  EXPECT_EQ(Column("REGIONS", "CODE")->DefValue(), "'ABC'");
}

// A later CREATE OR REPLACE replaces what the script defined before, as on
// the server; our own update scripts write a stub before each routine.
TEST_F(OracleParserTest, ALaterCreateOrReplaceReplacesTheEarlierDefinition) {
  Parse(
      "CREATE OR REPLACE FUNCTION f RETURN NUMBER AS\nBEGIN RETURN NULL; END;\n/\n"
      "CREATE OR REPLACE VIEW v AS SELECT 1 a FROM dual;\n"
      "CREATE OR REPLACE TRIGGER trg BEFORE INSERT OR UPDATE ON t FOR EACH ROW\nBEGIN NULL; END;\n/\n"
      "CREATE OR REPLACE FUNCTION f RETURN NUMBER IS\nBEGIN\n  RETURN 2;\nEND;\n/\n"
      "CREATE OR REPLACE VIEW v (x, y) AS SELECT 1, 2 FROM dual;\n"
      "CREATE OR REPLACE TRIGGER trg AFTER DELETE ON t\nBEGIN NULL; END;\n/\n");
  EXPECT_EQ(ErrorText(), "");
  // Looks at messages of every kind, as a replaced object mentioned only in a warning would pass
  // the error check above.
  for (const auto& m : parser->MsgManager()->Messages()) EXPECT_EQ(m->Msg.find("Duplicate"), std::string::npos) << m->Msg;
  TPrcData* f = model.GetProcedure("F");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->Body().find("RETURN 2;"), std::string::npos) << f->Body();
  TViwData* v = model.GetView("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Body(), "SELECT 1, 2 FROM dual");
  // The first version had no column list, so two columns can come only from the second.
  EXPECT_EQ(v->Flds.Count(), 2);
  TTrgData* trg = model.GetTrigger("TRG");
  ASSERT_NE(trg, nullptr);
  EXPECT_EQ(trg->BefAft, TBefAftType::baAfter);
  // The events of the new trigger replace the old ones. If they were added to the earlier INSERT
  // OR UPDATE, the next check would find iudInsert still in the set.
  EXPECT_TRUE(trg->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  EXPECT_FALSE(trg->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_FALSE(trg->ForEachRow);
}

// A DML statement without its ";" used to run on to the next ";" and take
// the CREATE after it along: now an error on the line it runs into.
TEST_F(OracleParserTest, ADmlStatementMissingItsSemicolonIsAnErrorNotALostObject) {
  struct TCase {
    const char* Text;
    const char* Error;  // empty: reads without a message
  };
  // The words "lost" and "kept" in a text also select the check made after parsing, so a new case
  // that should have its table checked needs one of them.
  const TCase cases[] = {
      {"INSERT INTO t (a) VALUES (1)\nCREATE TABLE lost (x NUMBER);\n",
       "Missing: ; (the statement before runs into CREATE) (line 2)\n"},
      {"UPDATE t SET a = 1\n  WHERE b = 2\nALTER TABLE t ADD (c NUMBER);\n",
       "Missing: ; (the statement before runs into ALTER) (line 3)\n"},
      {"DELETE FROM t WHERE a = 1\nINSERT INTO t (a) VALUES (2);\n",
       "Missing: ; (the statement before runs into INSERT) (line 2)\n"},
      {"SELECT 1 FROM dual\nDROP TABLE t;\n", "Missing: ; (the statement before runs into DROP) (line 2)\n"},
      // Words of the statement itself at a line start stay in it.
      {"INSERT INTO t (a)\nSELECT a FROM u\nWHERE a IN (SELECT b FROM w);\nCREATE TABLE kept (x NUMBER);\n", ""},
      {"MERGE INTO t USING u ON (t.a = u.a)\nWHEN MATCHED THEN\nUPDATE SET t.b = u.b\nWHEN NOT MATCHED THEN\n"
       "INSERT (a) VALUES (u.a);\nCREATE TABLE kept (x NUMBER);\n",
       ""},
  };
  for (const TCase& c : cases) {
    // Gives each case a new parser and with it an empty message list. The model isn't touched by
    // that and is cleared separately.
    SetUp();
    model.Clear();
    Parse(c.Text);
    EXPECT_EQ(ErrorText(), c.Error) << c.Text;
    if (std::string(c.Text).find("lost") != std::string::npos) {
      // Besides the error, the CREATE itself has to be read: the unfinished statement ends in
      // front of it instead of taking it along.
      EXPECT_NE(Table("LOST"), nullptr);
    }
    if (std::string(c.Text).find("kept") != std::string::npos) {
      EXPECT_NE(Table("KEPT"), nullptr) << c.Text;
    }
  }
}

}  // namespace qor
