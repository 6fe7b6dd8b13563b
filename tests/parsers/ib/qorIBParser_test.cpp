// InterBase/Firebird script parser: statements, reports, data types,
// constraints, options, INPUT files and a whole schema script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCustomExtract.h"
#include "model/objects/qorDBStructure.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {
namespace {

using enum TIBSQLServerVersionType;

// A constraint as the parser handed it to the model (unnamed constraints
// are keyed by their definition there).
struct TCtrSnap {
  // The texts are copies, so a snapshot still reads as it was filed after the model drops the
  // constraint or keys it by another name. Name is empty for a constraint that the script left
  // unnamed.
  std::string Name, Table, RefTable, Body, UsingIndex;
  std::vector<std::string> Flds;
  // The type as it was at filing. A second primary key has already been turned into a unique key
  // by then, so it is found here as ctUnique.
  TConstraintType Type;
  TUDAction OnUpdate, OnDelete;
  bool UsingDesc;
};

// Takes the values that the tests compare out of a live constraint. The braces fill the struct by
// position, so a field added to or moved in TCtrSnap needs the same change in this list.
TCtrSnap Snap(const TCtrData& c) {
  // The empty braces hold the place of Flds, which is filled in the loop below.
  TCtrSnap s{c.ObjName(), c.TblName(), c.RefTblName(), c.Body(), c.Rare().UsingIndex, {}, c.ctType(), c.OnUpdate,
             c.OnDelete, c.UsingDescIndex};
  // Columns are copied in key order, so comparing Flds also checks the order of a composite key.
  for (int i = 0; i < c.Flds.Count(); ++i) s.Flds.push_back(c.Flds.Names(i));
  return s;
}

// One call of OnAddStatement. The handlers push a braced list in the order of their parameters, so
// these fields have to keep that order. Text is the statement without its terminator.
struct TIBReport {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
  std::string OwnName;
};

// Writes a script for the parser and returns its path with forward slashes, the form in which the
// tests expect it back in messages. Missing parent folders are made first, so a test can name a
// file in a new subfolder directly.
std::string WriteFile(const std::filesystem::path& aPath, const std::string& aText) {
  std::filesystem::create_directories(aPath.parent_path());
  // Binary mode keeps the line breaks of the text as given on every platform. The stream is a
  // temporary, so the file is flushed and closed at the end of this statement, before a parser
  // opens it.
  std::ofstream(aPath, std::ios::binary) << aText;
  return aPath.generic_string();
}

// Gives an empty folder for the name. Whatever an earlier call with the same name left there is
// removed, so paths obtained from that call no longer lead to a file; a test that expects a file
// to be missing depends on this.
std::filesystem::path TempDir(const std::string& aName) {
  auto dir = testutil::ProcessTempDir("ibparser") / aName;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A parser bound to a model of the given server version and dialect, with
// its reports, announced errors and the order in which objects were filed.
class IbParserTest : public testing::Test {
 protected:
  // Starts each test as Firebird 2.5 in dialect 3. A test that needs another version or dialect
  // changes the options before it parses. The handlers are set here so that the vectors record
  // from the first object on.
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbInterBase);
    SetVersion(st_Firebird_25);
    model.IBServerOptions().SQLDialect = 3;
    // Called when an object is filed in the model. It records and leaves the accept argument as it
    // came. The order matters to the tests: a table's constraints arrive before the table itself.
    model.OnAccept_Obj = [this](TObject*, TDbObj* aObj, bool&) {
      filed.push_back(aObj->ObjName());
      // The cast gives null for other kinds of object, so just constraints are kept. The snapshot
      // is taken now because an unnamed constraint still has its empty name at this point.
      if (auto* c = dynamic_cast<TCtrData*>(aObj)) ctrs.push_back(Snap(*c));
    };
    Hook(parser);
  }

  // Sends a parser's reports and announced errors into the fixture's vectors, replacing the
  // handlers it had. It stands apart from SetUp so that a test which installs its own handler can
  // put these back.
  void Hook(TIbParser& p) {
    p.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                              TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                              TObject*&) { reports.push_back({aText, aTyp, aObjName, aObjType, aOperation, aOwnName}); };
    // Announced errors are fewer than the logged ones: a run with two unknown words logs two
    // messages and announces the first. Tests read the full list through Errors().
    p.OnErrorMessage = [this](TObject*, const std::string& aText) { announced.push_back(aText); };
  }

  // Changes the model's option and nothing else. The parser is given the model at each run, so a
  // version set between two calls of Parse governs the second one.
  void SetVersion(TIBSQLServerVersionType v) { model.IBServerOptions().SQLServerVersion = v; }

  // Parses the text as a script file (the dialect stays as set).
  void Parse(const std::string& aText) {
    // Each call rewrites the same script.sql in the test's own folder. Model, messages, reports
    // and snapshots are not cleared here, so a test that parses twice clears those it wants to
    // count afresh.
    const std::string file = WriteFile(TempDir(test_info_name()) / "script.sql", aText);
    // The parser is told the script's name as well as given the file to read; messages carry that
    // name, and INPUT tests resolve nested files from its folder.
    parser.SetScriptFileName(file);
    parser.ParseFile(file, &model);
  }

  // GoogleTest gives a test info while a test is running, SetUp included; outside of one the
  // pointer is null, so this may be called from a running test and not from static initialisation.
  static std::string test_info_name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

  // The texts of the logged errors in the order they were logged. Comparing the result with an
  // empty vector, instead of asking whether it is empty, makes a failing test print the messages.
  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
    return result;
  }
  // Same walk as Errors() for the warnings. A run can log a warning with an empty text, so the
  // size of the result is not the number of problems found.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Wrn) result.push_back(m->Msg);
    return result;
  }

  // Looks in the model as it stands now: a dropped constraint gives null. Unnamed constraints are
  // easier to reach through ConstraintsOf, since their key here is their definition.
  TCtrData* Constraint(const std::string& aKey) const { return model.GetConstraint(aKey); }
  // Searches the snapshots, not the model, so the result is in filing order, holds unnamed
  // constraints with an empty name, and still holds those that a later ALTER TABLE dropped.
  std::vector<TCtrSnap> ConstraintsOf(const std::string& aTable, TConstraintType aType) const {
    std::vector<TCtrSnap> result;
    for (const TCtrSnap& c : ctrs)
      if (c.Table == aTable && c.Type == aType) result.push_back(c);
    return result;
  }

  // Members are destroyed in reverse order of declaration, so the parser goes before the model it
  // was given. Keep the model first.
  TObjs model;
  TIbExParser parser;
  std::vector<TIBReport> reports;
  std::vector<std::string> announced;
  std::vector<std::string> filed;
  std::vector<TCtrSnap> ctrs;
};

// ---- tables --------------------------------------------------------------------------

TEST_F(IbParserTest, CreateTableReadsColumnsAndConstraintsAndReportsOnce) {
  model.IBServerOptions().SetDBCharSet("WIN1252");
  Parse(
      "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(30) CHARACTER SET WIN1252 COLLATE PXW_CYRL,\r\n"
      "  CONSTRAINT PK_T PRIMARY KEY (ID));\r\n");
  EXPECT_TRUE(Errors().empty());
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Flds.Count(), 2);
  TFldData* id = t->Flds[0];
  TFldData* name = t->Flds[1];
  EXPECT_EQ(id->ObjName(), "ID");
  EXPECT_EQ(id->Position, 0);
  EXPECT_EQ(id->FieldType, TDBFieldType::iftInteger);
  EXPECT_FALSE(id->Nullable);
  EXPECT_EQ(id->OwnName, "T");
  EXPECT_EQ(name->ObjName(), "NAME");
  EXPECT_EQ(name->Position, 1);
  EXPECT_EQ(name->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(name->FieldLength, 30);
  EXPECT_EQ(name->CharLength, 30);
  // An empty character set means the database's own. The column says WIN1252, which is what the
  // model was given as its default above, so nothing is stored; a different set would be kept by
  // name.
  EXPECT_EQ(name->CharSet, "");
  EXPECT_EQ(name->Collation(), "PXW_CYRL");
  EXPECT_TRUE(name->Nullable);

  TCtrData* pk = Constraint("PK_T");
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ctType(), TConstraintType::ctPKey);
  EXPECT_EQ(pk->ObjType(), TDbObject::dboPKey);
  EXPECT_EQ(pk->TblName(), "T");
  ASSERT_EQ(pk->Flds.Count(), 1);
  EXPECT_EQ(pk->Flds.Names(0), "ID");
  // The table is filed after the constraint inside its parentheses. Code that reacts to a filed
  // constraint can therefore not count on finding its table in the model yet.
  EXPECT_EQ(filed, (std::vector<std::string>{"PK_T", "T"}));

  // Two objects were filed but the script has one statement, so there is one report. Its text runs
  // from CREATE to the closing parenthesis, without the semicolon and the line break after it.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text,
            "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(30) CHARACTER SET WIN1252 COLLATE PXW_CYRL,\r\n"
            "  CONSTRAINT PK_T PRIMARY KEY (ID))");
  EXPECT_EQ(reports[0].Typ, TStatType::stStatement);
  EXPECT_EQ(reports[0].ObjName, "T");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
}

// One row of the data type table: the definition is read under Version, and Expect checks the
// column that came out of it.
struct TTypeCase {
  TIBSQLServerVersionType Version;
  std::string Column;  // the column definition after the name
  std::function<void(const TFldData&)> Expect;
};

// Each definition is put in as the third of four columns. Expect checks what was read, and finding
// D after it shows that the definition ended where it should and took nothing of the next column.
TEST_F(IbParserTest, DataTypesAndDefaults) {
  using T = TDBFieldType;
  const std::vector<TTypeCase> cases = {
      {st_Firebird_25, "VARCHAR", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftVarchar);
         // Without a length VARCHAR holds one character.
         EXPECT_EQ(f.FieldLength, 1);
       }},
      {st_Firebird_25, "CHAR(10)", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftChar);
         EXPECT_EQ(f.FieldLength, 10);
         EXPECT_EQ(f.CharLength, 10);
       }},
      {st_Firebird_25, "CHARACTER VARYING (12)", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftVarchar);
         EXPECT_EQ(f.FieldLength, 12);
       }},
      {st_Firebird_25, "NCHAR(5)", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftChar);
         // NCHAR is read as CHAR with a fixed character set, not as a type of its own.
         EXPECT_EQ(f.CharSet, "ISO8859_1");
       }},
      {st_Firebird_25, "NUMERIC", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftNumeric);
         // NUMERIC without arguments gets precision 9 and scale 0, so it equals a column that
         // spells out NUMERIC(9, 0) in these two values.
         EXPECT_EQ(f.Precision, 9);
         EXPECT_EQ(f.Scale, 0);
       }},
      {st_Firebird_25, "NUMERIC(15,2)", [](const TFldData& f) {
         EXPECT_EQ(f.Precision, 15);
         EXPECT_EQ(f.Scale, 2);
       }},
      {st_Firebird_25, "DECIMAL(18,4)", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftDecimal);
         EXPECT_EQ(f.Precision, 18);
         EXPECT_EQ(f.Scale, 4);
       }},
      {st_Firebird_40, "DECFLOAT", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftDecFloat);
         // 34 digits is what DECFLOAT means without an argument; the next case gives 16 and gets
         // 16.
         EXPECT_EQ(f.Precision, 34);
       }},
      {st_Firebird_40, "DECFLOAT(16)", [](const TFldData& f) { EXPECT_EQ(f.Precision, 16); }},
      {st_Firebird_25, "DOUBLE PRECISION", [](const TFldData& f) { EXPECT_EQ(f.FieldType, T::iftDoublePrecision); }},
      {st_Firebird_25, "BIGINT", [](const TFldData& f) { EXPECT_EQ(f.FieldType, T::iftBigInt); }},
      {st_Firebird_30, "BOOLEAN", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftBoolean);
         // BOOLEAN has to be recognised as a type. If it were taken for an ordinary identifier in
         // the type's place, it would end up here as the name of a domain.
         EXPECT_EQ(f.DomainName, "");
       }},
      {st_Firebird_25, "CSTRING(8)", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftCstring);
         EXPECT_EQ(f.FieldLength, 8);
       }},
      {st_Firebird_25, "BLOB", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftBlob);
         // A bare BLOB gets segment size 80 and subtype 0. The cases below replace one or both of
         // these values.
         EXPECT_EQ(f.BlobSegSize, 80);
         EXPECT_EQ(f.BlobSubType, 0);
       }},
      {st_Firebird_25, "BLOB SUB_TYPE TEXT SEGMENT SIZE 100", [](const TFldData& f) {
         // Named subtypes are stored as numbers: TEXT is 1 here, and BINARY and BLR are 0 and 2 in
         // the cases below. A number, even a negative one such as -1, is kept as written.
         EXPECT_EQ(f.BlobSubType, 1);
         EXPECT_EQ(f.BlobSegSize, 100);
       }},
      {st_Firebird_25, "BLOB(4096, 1)", [](const TFldData& f) {
         // The short form gives the segment size first and the subtype second, the reverse of the
         // long form above.
         EXPECT_EQ(f.BlobSegSize, 4096);
         EXPECT_EQ(f.BlobSubType, 1);
       }},
      {st_Firebird_25, "BLOB SUB_TYPE -1", [](const TFldData& f) { EXPECT_EQ(f.BlobSubType, -1); }},
      {st_Firebird_40, "BLOB SUB_TYPE BINARY", [](const TFldData& f) { EXPECT_EQ(f.BlobSubType, 0); }},
      {st_Firebird_30, "BLOB SUB_TYPE BLR", [](const TFldData& f) { EXPECT_EQ(f.BlobSubType, 2); }},
      {st_Firebird_25, "INTEGER [1:10, 0:5]", [](const TFldData& f) {
         // A failed ASSERT leaves the lambda and not the test, which is enough to guard the index
         // reads below; the loop still goes on to check column D.
         ASSERT_EQ(f.Rare().ArrayBounds.size(), 2u);
         EXPECT_EQ(f.Rare().ArrayBounds[0].LowerBound, 1);
         EXPECT_EQ(f.Rare().ArrayBounds[0].UpperBound, 10);
         EXPECT_EQ(f.Rare().ArrayBounds[1].LowerBound, 0);
         EXPECT_EQ(f.Rare().ArrayBounds[1].UpperBound, 5);
       }},
      // A single bound n is 1..n, as the server reads it.
      {st_Firebird_25, "INTEGER [10]", [](const TFldData& f) {
         ASSERT_EQ(f.Rare().ArrayBounds.size(), 1u);
         EXPECT_EQ(f.Rare().ArrayBounds[0].LowerBound, 1);
         EXPECT_EQ(f.Rare().ArrayBounds[0].UpperBound, 10);
       }},
      {st_Firebird_25, "TIMESTAMP DEFAULT CURRENT_TIMESTAMP(3)",
       [](const TFldData& f) { EXPECT_EQ(f.DefValue(), "CURRENT_TIMESTAMP(3)"); }},
      {st_Firebird_25, "TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL", [](const TFldData& f) {
         // The default ends before NOT NULL, which is a clause of the column. Were it read as part
         // of the default, the text would be longer and the column would stay nullable.
         EXPECT_EQ(f.DefValue(), "CURRENT_TIMESTAMP");
         EXPECT_FALSE(f.Nullable);
       }},
      {st_Firebird_25, "INTEGER DEFAULT -1", [](const TFldData& f) { EXPECT_EQ(f.DefValue(), "-1"); }},
      // An introducer on plain ASCII text changes nothing: the literal is the plain one.
      {st_Firebird_25, "VARCHAR(10) DEFAULT _UTF8 'x'", [](const TFldData& f) { EXPECT_EQ(f.DefValue(), "'x'"); }},
      {st_Firebird_25, "VARCHAR(31) DEFAULT current_role",
       [](const TFldData& f) { EXPECT_EQ(f.DefValue(), "current_role"); }},
      {st_Firebird_25, "VARCHAR(10) DEFAULT 'it''s'", [](const TFldData& f) { EXPECT_EQ(f.DefValue(), "'it''s'"); }},
      {st_Firebird_25, "DATE DEFAULT (CURRENT_DATE + 1)",
       [](const TFldData& f) { EXPECT_EQ(f.DefValue(), "(CURRENT_DATE + 1)"); }},
      {st_Firebird_40, "TIMESTAMP WITH TIME ZONE", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftTimeStamp);
         EXPECT_TRUE(f.WithTimeZone);
       }},
      {st_Firebird_30, "INTEGER GENERATED BY DEFAULT AS IDENTITY", [](const TFldData& f) { EXPECT_TRUE(f.Identity); }},
      {st_Firebird_25, "COMPUTED BY (A * (B + 1))", [](const TFldData& f) {
         // The outer parentheses belong to the body, and the inner pair must not end it early.
         // With no type written in front of COMPUTED BY the type is left unknown, unlike in the
         // next case, which states NUMERIC(18,2).
         EXPECT_EQ(f.Body(), "(A * (B + 1))");
         EXPECT_EQ(f.FieldType, T::iftUnknown);
       }},
      {st_Firebird_30, "NUMERIC(18,2) COMPUTED BY (A / 2)", [](const TFldData& f) {
         EXPECT_EQ(f.FieldType, T::iftNumeric);
         EXPECT_EQ(f.Body(), "(A / 2)");
       }},
  };
  for (const TTypeCase& c : cases) {
    // All cases share the same lines below, so the trace is what tells a failing definition from
    // the others.
    SCOPED_TRACE(c.Column);
    // Each case creates a table T. Without the clear the model would refuse the new T as a
    // duplicate and the case would check the columns of the previous one.
    model.Clear();
    // An error logged by one case would otherwise fail each case after it as well.
    parser.MsgManager()->Clear();
    SetVersion(c.Version);
    // A and B stand before the tested column so that computed expressions such as (A * (B + 1))
    // have columns to refer to.
    Parse("CREATE TABLE T (A INTEGER, B INTEGER, C " + c.Column + ", D INTEGER);");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    TTblData* t = model.GetTable("T");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Flds.Count(), 4);
    c.Expect(*t->Flds[2]);
    EXPECT_EQ(t->Flds[3]->ObjName(), "D");
  }
}

// The domain supplies 0. Column A repeats that 0 and so keeps no default of its own, B differs and
// keeps 1, and C wrote none. A and C therefore read alike, although their script texts differ.
TEST_F(IbParserTest, ColumnDropsDefaultItsDomainSupplies) {
  Parse(
      "CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0;\n"
      "CREATE TABLE T (A D_QTY DEFAULT 0, B D_QTY DEFAULT 1, C D_QTY);\n");
  EXPECT_TRUE(Errors().empty());
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  // A column based on a domain has the type iftDomain and the domain's name; the INTEGER behind it
  // is not copied into the column.
  EXPECT_EQ(t->Flds[0]->FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(t->Flds[0]->DomainName, "D_QTY");
  EXPECT_EQ(t->Flds[0]->DefValue(), "");
  EXPECT_EQ(t->Flds[1]->DefValue(), "1");
  EXPECT_EQ(t->Flds[2]->DefValue(), "");
}

// Mixes column constraints with table constraints, named and unnamed, in one table. C yields four
// foreign keys, three checks, one unique key and one primary key, nine in all, while P yields one
// primary and one unique key.
TEST_F(IbParserTest, TableConstraintsOfEveryForm) {
  Parse(
      "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, CODE CHAR(4) UNIQUE);\n"
      "CREATE TABLE C (\n"
      "  ID INTEGER NOT NULL,\n"
      "  P_ID INTEGER REFERENCES P (ID) ON DELETE CASCADE,\n"
      "  P2 INTEGER CONSTRAINT FK_C_P2 REFERENCES P,\n"
      "  QTY INTEGER CHECK (QTY > 0),\n"
      "  CONSTRAINT FK_C_P FOREIGN KEY (P_ID) REFERENCES P (ID) ON UPDATE CASCADE ON DELETE SET NULL,\n"
      "  CONSTRAINT CHK_C CHECK (ID <> P_ID),\n"
      "  CHECK (QTY < 100),\n"
      "  FOREIGN KEY (P2) REFERENCES P (ID) ON DELETE SET DEFAULT,\n"
      "  UNIQUE (P_ID, P2) USING DESC INDEX IX_C_U,\n"
      "  PRIMARY KEY (ID));\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});

  TCtrData* named = Constraint("FK_C_P");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->ctType(), TConstraintType::ctFKey);
  EXPECT_EQ(named->RefTblName(), "P");
  // ON UPDATE and ON DELETE are kept apart: CASCADE belongs to the first and SET NULL to the
  // second, so a mix-up of the two clauses would show here.
  EXPECT_EQ(named->OnUpdate, TUDAction::udaCascade);
  EXPECT_EQ(named->OnDelete, TUDAction::udaNull);

  TCtrData* columnFk = Constraint("FK_C_P2");
  ASSERT_NE(columnFk, nullptr);
  EXPECT_EQ(columnFk->TblName(), "C");
  // A constraint written behind a column has no column list; its single column is the one it
  // stands behind, here P2. The reference to P names no column either.
  ASSERT_EQ(columnFk->Flds.Count(), 1);
  EXPECT_EQ(columnFk->Flds.Names(0), "P2");

  const auto fks = ConstraintsOf("C", TConstraintType::ctFKey);
  ASSERT_EQ(fks.size(), 4u);
  // In script order: the two column references, then the table elements.
  EXPECT_EQ(fks[0].Name, "");
  // The snapshots are used here because two of the four keys have no name to look up. Both columns
  // P_ID and P2 occur twice, once in a column reference and once in a table element.
  EXPECT_EQ(fks[0].Flds, std::vector<std::string>{"P_ID"});
  EXPECT_EQ(fks[0].RefTable, "P");
  EXPECT_EQ(fks[0].OnDelete, TUDAction::udaCascade);
  EXPECT_EQ(fks[1].Name, "FK_C_P2");
  EXPECT_EQ(fks[2].Name, "FK_C_P");
  EXPECT_EQ(fks[3].Name, "");
  EXPECT_EQ(fks[3].Flds, std::vector<std::string>{"P2"});
  EXPECT_EQ(fks[3].OnDelete, TUDAction::udaDefault);

  const auto checks = ConstraintsOf("C", TConstraintType::ctCheck);
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].Body, "(QTY > 0)");
  // A check written behind a column is tied to that column. The condition itself keeps its
  // parentheses.
  EXPECT_EQ(checks[0].Flds, std::vector<std::string>{"QTY"});
  EXPECT_EQ(checks[1].Body, "(ID <> P_ID)");
  EXPECT_EQ(checks[1].Name, "CHK_C");
  EXPECT_EQ(checks[2].Body, "(QTY < 100)");

  const auto uniques = ConstraintsOf("C", TConstraintType::ctUnique);
  ASSERT_EQ(uniques.size(), 1u);
  EXPECT_EQ(uniques[0].UsingIndex, "IX_C_U");
  // USING DESC INDEX sets two things, the name of the supporting index and its direction.
  EXPECT_TRUE(uniques[0].UsingDesc);
  EXPECT_EQ(uniques[0].Flds, (std::vector<std::string>{"P_ID", "P2"}));
  EXPECT_EQ(ConstraintsOf("C", TConstraintType::ctPKey).size(), 1u);
  EXPECT_EQ(ConstraintsOf("P", TConstraintType::ctPKey).size(), 1u);
  EXPECT_EQ(ConstraintsOf("P", TConstraintType::ctUnique).size(), 1u);

  // Only the two tables are statements; their constraints are part of them.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].ObjName, "C");
}

// The foreign keys at a script's end name their table and the table they
// refer to by the text that the columns of those tables share, however many
// tables came between.
TEST_F(IbParserTest, ForeignKeysShareTheTableNamesOfTheColumns) {
  // Enough tables for a shared name to be separated from its next use by hundreds of other texts:
  // all 300 tables come first and the 299 foreign keys follow them.
  constexpr int kTables = 300;
  auto name = [](int i) { return "TABLE_NUMBER_" + std::to_string(i); };
  // Each table brings texts of its own, the number in the default and in the key's name, so the
  // many names between two uses are different ones.
  std::string script;
  for (int i = 0; i < kTables; ++i)
    script += "CREATE TABLE " + name(i) + " (ID INTEGER NOT NULL, PARENT_ID INTEGER, NOTE VARCHAR(20) DEFAULT '" +
              std::to_string(i) + "', CONSTRAINT PK_" + std::to_string(i) + " PRIMARY KEY (ID));\n";
  // Table i refers to table i / 2, so table 7 refers to table 3 and table 1 to table 0. The loop
  // starts at 1 because table 0 would refer to itself.
  for (int i = 1; i < kTables; ++i)
    script += "ALTER TABLE " + name(i) + " ADD CONSTRAINT FK_" + std::to_string(i) +
              " FOREIGN KEY (PARENT_ID) REFERENCES " + name(i / 2) + " (ID);\n";
  Parse(script);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  for (int i = 1; i < kTables; ++i) {
    const TCtrData* fk = Constraint("FK_" + std::to_string(i));
    // Stops at the first missing key, since the lines below would read through a null pointer. The
    // index in the message says which of the 299 it was.
    ASSERT_NE(fk, nullptr) << i;
    const TTblData* table = model.GetTable(name(i));
    const TTblData* parent = model.GetTable(name(i / 2));
    ASSERT_TRUE(table && parent) << i;
    EXPECT_EQ(fk->TblName(), name(i));
    EXPECT_EQ(fk->RefTblName(), name(i / 2));
    // Compares addresses, not texts: the key's table name and the owner name of the column have to
    // be one and the same string object. A key with its own copy of the name passes the comparison
    // above and fails here.
    EXPECT_EQ(&fk->TblName(), &table->Flds[0]->OwnName.str()) << i;
    EXPECT_EQ(&fk->RefTblName(), &parent->Flds[0]->OwnName.str()) << i;
  }
}

// The first primary key is written behind column A and has no name; PK2 is added by a later
// statement. The table keeps the first one and the second is turned into a unique key under its
// own name.
TEST_F(IbParserTest, SecondPrimaryKeyBecomesUniqueKey) {
  Parse(
      "CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY, B INTEGER NOT NULL);\n"
      "ALTER TABLE T ADD CONSTRAINT PK2 PRIMARY KEY (B);\n");
  EXPECT_TRUE(Errors().empty());
  // Counted in the snapshots, which shows that the conversion happens before the constraint is
  // filed: at no time does a second primary key reach the model.
  ASSERT_EQ(ConstraintsOf("T", TConstraintType::ctPKey).size(), 1u);
  ASSERT_EQ(ConstraintsOf("T", TConstraintType::ctUnique).size(), 1u);
  TCtrData* second = Constraint("PK2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ctType(), TConstraintType::ctUnique);
  const auto warnings = Warnings();
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[0], "Duplicate Primary Key, Table: T (convert to Unique)");
  // The warnings end with one of empty text, so the test looks at the first and the last entry and
  // does not fix their number.
  EXPECT_EQ(warnings.back(), "");
}

// Followed through the statements: T has A; then A and B; B grows from 5 to 10 characters; B moves
// to the front; A is dropped. One column is left, B, at position 0. The last statement names a
// table that is not in the model.
TEST_F(IbParserTest, AlterTableActionsAndReports) {
  Parse(
      "CREATE TABLE T (A INTEGER);\n"
      "ALTER TABLE T ADD B VARCHAR(5) NOT NULL;\n"
      "ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE (B);\n"
      "ALTER TABLE T ALTER B TYPE VARCHAR(10);\n"
      "ALTER TABLE T ALTER COLUMN B POSITION 1;\n"
      "ALTER TABLE T DROP A;\n"
      "ALTER TABLE T DROP CONSTRAINT UQ_T;\n"
      "ALTER TABLE MISSING ADD X INTEGER;\n");
  EXPECT_TRUE(Errors().empty());
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  // Each action changes the model as the server changes the table: B moved
  // first, A dropped, UQ_T dropped.
  ASSERT_EQ(t->Flds.Count(), 1);
  EXPECT_EQ(t->Flds[0]->ObjName(), "B");
  // Positions in the script count from 1 and in the model from 0, so POSITION 1 and Position 0 are
  // the same place.
  EXPECT_EQ(t->Flds[0]->Position, 0);
  // NOT NULL came with ADD and the later change of type leaves it alone.
  EXPECT_FALSE(t->Flds[0]->Nullable);
  EXPECT_EQ(t->Flds[0]->CharLength, 10);  // ALTER ... TYPE gives the new type
  EXPECT_EQ(Constraint("UQ_T"), nullptr);

  // One report for each of the eight statements, the one for the absent table included: it changes
  // nothing in the model and is no error, yet an executor gets to see it.
  ASSERT_EQ(reports.size(), 8u);
  // Checks one report against its expected values; the trace gives its index. Report 0 is the
  // CREATE TABLE and is left out here.
  auto expect = [&](std::size_t i, const std::string& text, const std::string& name, TDbObject kind,
                    TDbOperation op, const std::string& owner) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reports[i].Text, text);
    EXPECT_EQ(reports[i].ObjName, name);
    EXPECT_EQ(reports[i].ObjType, kind);
    EXPECT_EQ(reports[i].Operation, op);
    EXPECT_EQ(reports[i].OwnName, owner);
  };
  expect(1, "ALTER TABLE T ADD B VARCHAR(5) NOT NULL", "B", TDbObject::dboField, TDbOperation::odbCreate, "T");
  // An added constraint is reported as its real kind and with an empty owner. The drop below has
  // the table as its owner and the general kind dboConstraint, as DROP CONSTRAINT does not say
  // what kind it drops.
  expect(2, "ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE (B)", "UQ_T", TDbObject::dboUnique, TDbOperation::odbCreate,
         "");
  expect(3, "ALTER TABLE T ALTER B TYPE VARCHAR(10)", "B", TDbObject::dboField, TDbOperation::odbAlter, "T");
  expect(4, "ALTER TABLE T ALTER COLUMN B POSITION 1", "B", TDbObject::dboField, TDbOperation::odbAlter, "T");
  expect(5, "ALTER TABLE T DROP A", "A", TDbObject::dboField, TDbOperation::odbDrop, "T");
  expect(6, "ALTER TABLE T DROP CONSTRAINT UQ_T", "UQ_T", TDbObject::dboConstraint, TDbOperation::odbDrop, "T");
  expect(7, "ALTER TABLE MISSING ADD X INTEGER", "X", TDbObject::dboField, TDbOperation::odbCreate, "MISSING");
}

TEST_F(IbParserTest, GlobalTemporaryAndExternalTables) {
  Parse(
      "CREATE GLOBAL TEMPORARY TABLE G (A INTEGER) ON COMMIT PRESERVE ROWS;\n"
      "CREATE GLOBAL TEMPORARY TABLE H (A INTEGER) ON COMMIT DELETE ROWS;\n"
      "CREATE TABLE E EXTERNAL FILE '/data/e.txt' (A CHAR(10));\n");
  EXPECT_TRUE(Errors().empty());
  ASSERT_NE(model.GetTable("G"), nullptr);
  EXPECT_TRUE(model.GetTable("G")->GlobalTemporary);
  EXPECT_EQ(model.GetTable("G")->TblOnCommit, TTblOnCommit::tocPreserve);
  EXPECT_EQ(model.GetTable("H")->TblOnCommit, TTblOnCommit::tocDelete);
  // The quotes of the file name are not part of the stored value.
  EXPECT_EQ(model.GetTable("E")->Rare().ExternalFile, "/data/e.txt");
}

// In dialect 3, which SetUp chose, double quotes make a name whose case and spaces are kept, so
// the table is looked up by exactly that text.
TEST_F(IbParserTest, QuotedNamesFollowTheDialect) {
  Parse("CREATE TABLE \"Mixed Case\" (\"Col\" INTEGER);");
  EXPECT_TRUE(Errors().empty());
  ASSERT_NE(model.GetTable("Mixed Case"), nullptr);
  EXPECT_EQ(model.GetTable("Mixed Case")->Flds[0]->ObjName(), "Col");

  // A script run starts in dialect 1, where the same text is a string.
  model.Clear();
  // ParseScript sets the model's dialect to 1, unlike ParseFile, which leaves it as set. A script
  // passed this way needs its own SET SQL DIALECT 3 before it can use quoted names.
  parser.ParseScript({"CREATE TABLE \"Mixed Case\" (A INTEGER);"}, &model);
  EXPECT_EQ(model.IBServerOptions().SQLDialect, 1);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0], "Missing: <Ident> (<String value>)");
}

// ---- domains, sequences, exceptions, indexes, views --------------------------------------

// The forms isql -x writes: computed columns as COMPUTED BY (NULL) placeholders
// given their expression later, domain checks added after the routines, and
// several actions in one ALTER TABLE.
TEST_F(IbParserTest, IsqlExtractFormsChangeTheModel) {
  // The first three statements create the objects and the other five change them. What is checked
  // below is the state after the last change, so each value comes from a later statement than the
  // one that created the object.
  Parse(
      "CREATE DOMAIN D_MONEY AS NUMERIC(15, 2) DEFAULT 0 NOT NULL;\n"
      "CREATE DOMAIN D_RATIO AS REAL;\n"
      "CREATE TABLE T (QTY INTEGER, PRICE D_MONEY, NOTE VARCHAR(10),\n"
      "  AMOUNT NUMERIC(18, 2) COMPUTED BY (NULL));\n"
      "ALTER DOMAIN D_MONEY ADD CONSTRAINT\n  CHECK (VALUE >= 0);\n"
      "ALTER DOMAIN D_MONEY SET DEFAULT 1 DROP NOT NULL;\n"
      "ALTER DOMAIN D_RATIO TYPE DOUBLE PRECISION;\n"
      "ALTER TABLE T ALTER AMOUNT TYPE NUMERIC(18, 2) COMPUTED BY (QTY * PRICE);\n"
      "ALTER TABLE T ADD CODE CHAR(3), ADD CONSTRAINT UQ_T UNIQUE (CODE),\n"
      "  ALTER NOTE SET DEFAULT 'x', ALTER COLUMN QTY SET NOT NULL;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // One report a statement, whole, named as its first action.
  ASSERT_EQ(reports.size(), 8u);
  // The script has plain line feeds, while the report has a carriage return and a line feed.
  // Reported texts have their line breaks brought to that form.
  EXPECT_EQ(reports[7].Text,
            "ALTER TABLE T ADD CODE CHAR(3), ADD CONSTRAINT UQ_T UNIQUE (CODE),\r\n"
            "  ALTER NOTE SET DEFAULT 'x', ALTER COLUMN QTY SET NOT NULL");
  EXPECT_EQ(reports[7].ObjName, "CODE");
  EXPECT_EQ(reports[7].Operation, TDbOperation::odbCreate);
  TDmnData* money = model.GetDomain("D_MONEY");
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(money->fData->CheckDef(), "(VALUE >= 0)");
  // One ALTER DOMAIN carries two actions: the default goes from 0 to 1 and NOT NULL is taken back.
  // A reader that stopped after the first action would leave the domain not nullable.
  EXPECT_EQ(money->fData->DefValue(), "1");
  EXPECT_TRUE(money->fData->Nullable);
  EXPECT_EQ(model.GetDomain("D_RATIO")->fData->FieldType, TDBFieldType::iftDoublePrecision);

  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  // QTY, PRICE, NOTE and AMOUNT from CREATE TABLE, and CODE from the last statement, which is
  // therefore at position 4.
  ASSERT_EQ(t->Flds.Count(), 5);
  TFldData* amount = t->Flds.FindObject("AMOUNT");
  // The (NULL) placeholder is gone and the real expression took its place, while the type stays
  // NUMERIC.
  EXPECT_EQ(amount->Body(), "(QTY * PRICE)");
  EXPECT_EQ(amount->FieldType, TDBFieldType::iftNumeric);
  EXPECT_EQ(t->Flds.FindObject("CODE")->Position, 4);
  EXPECT_EQ(t->Flds.FindObject("NOTE")->DefValue(), "'x'");
  EXPECT_FALSE(t->Flds.FindObject("QTY")->Nullable);
  ASSERT_NE(Constraint("UQ_T"), nullptr);
  // The expression's columns are linked to the computed column.
  std::vector<std::string> used;
  // An entry may have no object behind it, so both pointers are tested before the name is read.
  // The names come out in the order in which the expression uses them.
  for (const auto& entry : amount->UseOf())
    if (entry.Obj && entry.Obj->Obj) used.push_back(entry.Obj->Obj->ObjName());
  EXPECT_EQ(used, (std::vector<std::string>{"QTY", "PRICE"}));
}

// The identity's kind is kept: ALWAYS, BY DEFAULT, and the ALTER COLUMN
// forms of Firebird 4 that change it or drop the identity.
TEST_F(IbParserTest, IdentityKeepsItsKind) {
  // The model is set to Firebird 3, yet the ALTER COLUMN forms of Firebird 4 are read as well.
  SetVersion(st_Firebird_30);
  Parse(
      "CREATE TABLE T (A INTEGER GENERATED ALWAYS AS IDENTITY, B INTEGER GENERATED BY DEFAULT AS IDENTITY,\n"
      "  C INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 10), D INTEGER GENERATED ALWAYS AS IDENTITY,\n"
      "  E INTEGER);\n"
      "ALTER TABLE T ALTER COLUMN C SET GENERATED ALWAYS, ALTER D SET GENERATED BY DEFAULT,\n"
      "  ALTER COLUMN B DROP IDENTITY, ALTER E SET GENERATED ALWAYS;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  auto fld = [&](const char* aName) { return t->Flds.FindObject(aName); };
  EXPECT_TRUE(fld("A")->Identity);
  EXPECT_EQ(fld("A")->Generated, 'A');
  // Dropping the identity clears both the flag and the kind, so B looks like a column that never
  // had one.
  EXPECT_FALSE(fld("B")->Identity);
  EXPECT_EQ(fld("B")->Generated, '\0');
  EXPECT_EQ(fld("C")->Generated, 'A');
  // Changing the kind of C leaves its start value of 10 in place.
  EXPECT_EQ(fld("C")->Rare().IdentitySeed, 10);
  EXPECT_EQ(fld("D")->Generated, 'D');
  // A column without an identity does not become one.
  EXPECT_FALSE(fld("E")->Identity);
  EXPECT_EQ(fld("E")->Generated, '\0');
}

TEST_F(IbParserTest, RealIsTheServersFloat) {
  Parse("CREATE TABLE T (A REAL, B FLOAT);");
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Flds[0]->FieldType, TDBFieldType::iftFloat);
  // Comparing the type texts too makes sure that nothing of the word REAL is left over that would
  // make the two columns look different.
  EXPECT_EQ(t->Flds[0]->FieldTypeDef(), t->Flds[1]->FieldTypeDef());
}

// Statements the model holds nothing of are read, reported and named in a
// warning; ALTER VIEW replaces the view.
TEST_F(IbParserTest, StatementsOutsideTheModelAreAcceptedWithAWarning) {
  Parse(
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE VIEW V (A) AS SELECT A FROM T;\n"
      "ALTER VIEW V (A) AS SELECT A FROM T WHERE A > 0;\n"
      "ALTER DATABASE ADD FILE 'x.fdb2' STARTING AT PAGE 5000;\n"
      "ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_CI;\n"
      "CREATE SHADOW 1 AUTO 'x.shd';\n"
      "CREATE USER JOE PASSWORD 'secret' FIRSTNAME 'Joe';\n"
      "CREATE OR ALTER USER ANN PASSWORD 'x';\n"
      "ALTER USER JOE SET PASSWORD 'other';\n"
      "DROP USER JOE;\n"
      "DROP SHADOW 1;\n"
      "CREATE TABLE U (B INTEGER);\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // The whole list is compared, so the test also shows what gives no warning: the two views and
  // the two tables. CREATE OR ALTER USER is named in the short form CREATE USER.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Not compared: ALTER DATABASE ADD",
                                                  "Not compared: ALTER CHARACTER SET",
                                                  "Not compared: CREATE SHADOW 1", "Not compared: CREATE USER JOE",
                                                  "Not compared: CREATE USER ANN", "Not compared: ALTER USER JOE",
                                                  "Not compared: DROP USER JOE", "Not compared: DROP SHADOW 1"}));
  ASSERT_NE(model.GetView("V"), nullptr);
  // The body is the one from ALTER VIEW, with the WHERE clause that the created view lacked.
  EXPECT_EQ(model.GetView("V")->Body(), "SELECT A FROM T WHERE A > 0");
  EXPECT_NE(model.GetTable("U"), nullptr);
  // All twelve statements are reported, those that the model cannot hold included. Table U, the
  // last one, shows that the reader went on after each of them.
  EXPECT_EQ(reports.size(), 12u);
}

TEST_F(IbParserTest, DomainWithDefaultNotNullAndCheck) {
  Parse("CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT 0 NOT NULL CHECK (VALUE >= 0);");
  EXPECT_TRUE(Errors().empty());
  TDmnData* d = model.GetDomain("D_MONEY");
  ASSERT_NE(d, nullptr);
  // A domain keeps its type, default and check in a field object of its own, the same class of
  // data that a column has, so NOT NULL is found there as Nullable being false.
  EXPECT_EQ(d->fData->FieldType, TDBFieldType::iftNumeric);
  EXPECT_EQ(d->fData->Precision, 15);
  EXPECT_EQ(d->fData->Scale, 2);
  EXPECT_EQ(d->fData->DefValue(), "0");
  EXPECT_FALSE(d->fData->Nullable);
  EXPECT_EQ(d->fData->CheckDef(), "(VALUE >= 0)");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text, "CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT 0 NOT NULL CHECK (VALUE >= 0)");
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboDomain);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
}

TEST_F(IbParserTest, AlterDomainIsReportedInEveryVersion) {
  // No CREATE DOMAIN precedes the ALTER, so the domain is not in the model in either pass; the
  // statement is reported and gives no error.
  for (auto v : {st_Firebird_25, st_Firebird_30}) {
    // The helper does not clear the reports, and each pass counts on exactly one.
    reports.clear();
    SetVersion(v);
    Parse("ALTER DOMAIN D SET DEFAULT 1;");
    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].ObjName, "D");
    EXPECT_EQ(reports[0].Operation, TDbOperation::odbAlter);
  }
}

TEST_F(IbParserTest, SequenceValuesAreReadFromFirebird3On) {
  SetVersion(st_Firebird_30);
  Parse("CREATE SEQUENCE S START WITH 100 INCREMENT BY 1;");
  EXPECT_TRUE(Errors().empty());
  ASSERT_NE(model.GetGenerator("S"), nullptr);
  EXPECT_EQ(model.GetGenerator("S")->StartWith, "100");
  // An increment of 1 is what a sequence has anyway and is stored as empty, the same as when the
  // clause is missing. Another value, such as 10, is kept as text.
  EXPECT_EQ(model.GetGenerator("S")->IncrementBy, "");

  model.Clear();
  parser.MsgManager()->Clear();
  // A script side set to an older server reads them all the same.
  SetVersion(st_Firebird_25);
  Parse("CREATE SEQUENCE S START WITH 100 INCREMENT BY 1;");
  EXPECT_TRUE(Errors().empty());
  ASSERT_NE(model.GetGenerator("S"), nullptr);
  EXPECT_EQ(model.GetGenerator("S")->StartWith, "100");
}

TEST_F(IbParserTest, GeneratorValueAndSequenceStatements) {
  Parse(
      "CREATE GENERATOR G;\n"
      "SET GENERATOR G TO -5;\n"
      "ALTER SEQUENCE G RESTART WITH 10;\n");
  EXPECT_TRUE(Errors().empty());
  // SET GENERATOR stores its value, sign included. RESTART WITH 10 comes later and is reported,
  // but Value stays at -5.
  EXPECT_EQ(model.GetGenerator("G")->Value, -5);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].Text, "SET GENERATOR G TO -5");
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(reports[2].ObjType, TDbObject::dboGenerator);
  EXPECT_EQ(reports[2].Operation, TDbOperation::odbAlter);
}

TEST_F(IbParserTest, ExceptionsAreCreatedAndChangedInPlace) {
  Parse(
      "CREATE EXCEPTION E 'old text';\n"
      "ALTER EXCEPTION E 'new text';\n"
      "ALTER EXCEPTION F 'made by alter';\n");
  EXPECT_TRUE(Errors().empty());
  // Two exceptions from three statements: the first ALTER changes the message of E in place, and
  // the second finds no F and creates it.
  EXPECT_EQ(model.Exc.Count(), 2);
  EXPECT_EQ(model.GetException("E")->Msg, "new text");
  EXPECT_EQ(model.GetException("F")->Msg, "made by alter");
  ASSERT_EQ(reports.size(), 3u);
  // ALTER EXCEPTION is reported as a creation as well, so code that reads the reports cannot tell
  // the two statements apart by Operation.
  for (const TIBReport& r : reports) EXPECT_EQ(r.Operation, TDbOperation::odbCreate);
}

TEST_F(IbParserTest, IndexesAndTheirActivation) {
  Parse(
      "CREATE TABLE T (A INTEGER, B INTEGER, NAME VARCHAR(10));\n"
      "CREATE DESC INDEX IX ON T (A, B);\n"
      "CREATE UNIQUE INDEX IX_U ON T (NAME);\n"
      "CREATE INDEX IX2 ON T COMPUTED BY (UPPER(NAME));\n"
      "ALTER INDEX IX INACTIVE;\n");
  EXPECT_TRUE(Errors().empty());
  TIdxData* ix = model.GetIndex("IX");
  ASSERT_NE(ix, nullptr);
  // The direction and the columns come from CREATE and the inactive state from the ALTER INDEX at
  // the end, which must leave the rest of the index as it is.
  EXPECT_TRUE(ix->Desc);
  EXPECT_FALSE(ix->Unique);
  EXPECT_EQ(ix->TblName, "T");
  ASSERT_EQ(ix->Flds.Count(), 2);
  EXPECT_EQ(ix->Flds.Names(0), "A");
  EXPECT_EQ(ix->Flds.Names(1), "B");
  EXPECT_FALSE(ix->Active);
  EXPECT_TRUE(model.GetIndex("IX_U")->Unique);
  // An index on an expression has a body, kept with its parentheses, in the place of a column
  // list.
  EXPECT_EQ(model.GetIndex("IX2")->Body(), "(UPPER(NAME))");
  ASSERT_EQ(reports.size(), 5u);  // ALTER INDEX too, so that an executor loading the script runs it
  EXPECT_EQ(reports[4].Text, "ALTER INDEX IX INACTIVE");
  EXPECT_EQ(reports[4].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(reports[1].Text, "CREATE DESC INDEX IX ON T (A, B)");
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboIndex);
}

TEST_F(IbParserTest, ViewsKeepTheirBodyText) {
  Parse(
      "CREATE TABLE T (A INTEGER, B INTEGER);\n"
      "CREATE VIEW V (X, Y) AS\n  SELECT A, B FROM T WHERE A > 0;\n"
      "SET TERM ^ ;\n"
      "CREATE VIEW W AS SELECT A FROM T WHERE B IN (1, 2)\n  WITH CHECK OPTION^\n"
      "SET TERM ; ^\n"
      "CREATE VIEW Z AS SELECT (SELECT COUNT(*) FROM T) AS N FROM RDB$DATABASE;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  TViwData* v = model.GetView("V");
  ASSERT_NE(v, nullptr);
  // The body starts at SELECT: the line break and the spaces after AS are left out, and so is the
  // terminator.
  EXPECT_EQ(v->Body(), "SELECT A, B FROM T WHERE A > 0");
  ASSERT_EQ(v->Flds.Count(), 2);
  EXPECT_EQ(v->Flds.Names(1), "Y");
  // WITH CHECK OPTION is part of the body, with the line break in front of it. The terminator was
  // ^ for this view and is not in the text either.
  EXPECT_EQ(model.GetView("W")->Body(), "SELECT A FROM T WHERE B IN (1, 2)\r\n  WITH CHECK OPTION");
  EXPECT_EQ(model.GetView("Z")->Body(), "SELECT (SELECT COUNT(*) FROM T) AS N FROM RDB$DATABASE");
  // The table and the three views. The two SET TERM statements give no report.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[1].Text, "CREATE VIEW V (X, Y) AS\r\n  SELECT A, B FROM T WHERE A > 0");
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboView);
}

TEST_F(IbParserTest, CollationOptions) {
  Parse("CREATE COLLATION C_NOPAD FOR UTF8 FROM UNICODE NO PAD CASE INSENSITIVE ACCENT INSENSITIVE 'NUMERIC-SORT=1';");
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(model.Clt.Count(), 1);
  auto* c = dynamic_cast<TCltData*>(model.Clt[0]);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Charset, "UTF8");
  EXPECT_EQ(c->BaseCollation, "UNICODE");
  EXPECT_FALSE(c->PadSpace);
  // Each option is a flag that is true by default in meaning and turned off by its own clause: NO
  // PAD, CASE INSENSITIVE and ACCENT INSENSITIVE.
  EXPECT_FALSE(c->CaseSensitive);
  EXPECT_FALSE(c->AccentSensitive);
  EXPECT_EQ(c->Attributes, "NUMERIC-SORT=1");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboCollation);
}

// The form isql -x writes: the base collation as an external name, the pad
// form the server gave it, and the ICU version it added.
TEST_F(IbParserTest, CollationReadsAsTheServerStoresIt) {
  Parse(
      "CREATE COLLATION C1 FOR UTF8 FROM UNICODE CASE INSENSITIVE;\n"
      "CREATE COLLATION C2 FOR UTF8 FROM EXTERNAL ('UNICODE') PAD SPACE CASE INSENSITIVE "
      "'COLL-VERSION=153.120';\n"
      "CREATE COLLATION C3 FOR UTF8 FROM EXTERNAL ('UNICODE') PAD SPACE 'COLL-VERSION=153.120;NUMERIC-SORT=1';\n");
  EXPECT_TRUE(Errors().empty());
  auto* c1 = dynamic_cast<TCltData*>(model.Clt.FindObject("C1"));
  auto* c2 = dynamic_cast<TCltData*>(model.Clt.FindObject("C2"));
  auto* c3 = dynamic_cast<TCltData*>(model.Clt.FindObject("C3"));
  ASSERT_TRUE(c1 && c2 && c3);
  // C1 has no pad clause, which means the same as the PAD SPACE that C2 spells out.
  EXPECT_TRUE(c1->PadSpace);
  EXPECT_EQ(c2->BaseCollation, "UNICODE");
  // COLL-VERSION is left out of the attributes. C2 had nothing else and ends up empty; C3 keeps
  // its NUMERIC-SORT=1 without the separator.
  EXPECT_EQ(c2->Attributes, "");
  // The two definitions are to differ in nothing but the name, so C2 gets the name of C1 before
  // the texts are compared.
  c2->SetObjName("C1");
  EXPECT_EQ(c1->Def(), c2->Def());
  EXPECT_EQ(c3->Attributes, "NUMERIC-SORT=1");
}

// Without a column list a view's columns are the names its select list
// gives, as the server names them (isql -x lists them).
TEST_F(IbParserTest, ViewColumnsComeFromTheSelectList) {
  // A select statement and the column names that the view should get from it. An empty list means
  // that the names cannot be told from the script.
  struct TCase {
    std::string Query;
    std::vector<std::string> Columns;
  };
  // Unquoted names come out in upper case, so t.Name gives NAME, while the quoted alias Mixed
  // keeps its case. FIRST 5 and DISTINCT are no columns, commented items do not count, and a UNION
  // is named by its first SELECT. An expression without an alias has no name, so A + 1 leaves the
  // list empty, and a star is resolved where the WITH clause lists the columns.
  const std::vector<TCase> cases = {
      {"SELECT ID, t.Name FROM T t", {"ID", "NAME"}},
      {"SELECT FIRST 5 DISTINCT A AS X, COUNT(*) N, CAST(B AS INTEGER) AS \"Mixed\" FROM T GROUP BY A, B",
       {"X", "N", "Mixed"}},
      {"SELECT A, /* B, */ C -- D, E\n FROM T UNION SELECT B, C FROM U", {"A", "C"}},
      // T is not in the model: its columns are not known.
      {"SELECT * FROM T", {}},
      {"SELECT T.* FROM T", {}},
      {"SELECT A + 1 FROM T", {}},
      {"WITH X AS (SELECT A FROM T) SELECT A FROM X", {"A"}},
      {"WITH X AS (SELECT A, B AS C FROM T) SELECT * FROM X", {"A", "C"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Query);
    // Each case creates a view V again. The clear also keeps T out of the model, which the cases
    // with a star depend on.
    model.Clear();
    Parse("CREATE VIEW V AS " + c.Query + ";");
    TViwData* v = model.GetView("V");
    ASSERT_NE(v, nullptr);
    std::vector<std::string> columns;
    for (int i = 0; i < v->Flds.Count(); ++i) columns.push_back(v->Flds.Names(i));
    EXPECT_EQ(columns, c.Columns);
  }
}

// A literal with a character-set introducer that holds printable ASCII is
// the plain literal; others stay as written.
TEST_F(IbParserTest, IntroducedLiteralsReadAsPlainOnes) {
  Parse(
      "CREATE TABLE T (A VARCHAR(9) DEFAULT _WIN1252 X'616263', B VARCHAR(9) DEFAULT _UTF8 'it''s',\n"
      "  C VARCHAR(9) DEFAULT _WIN1252 X'E9', D VARCHAR(9) DEFAULT _OCTETS X'0001');");
  EXPECT_TRUE(Errors().empty());
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  // The bytes 61, 62 and 63 are the characters a, b and c, so the hexadecimal literal becomes
  // 'abc'.
  EXPECT_EQ(t->Flds[0]->DefValue(), "'abc'");
  // The doubled quote stays doubled, since the stored default is a literal as it would stand in a
  // script and not its value.
  EXPECT_EQ(t->Flds[1]->DefValue(), "'it''s'");
  // Byte E9 is outside ASCII, and the bytes 00 and 01 of the next column are not printable, so in
  // both the introducer and the hexadecimal form are kept.
  EXPECT_EQ(t->Flds[2]->DefValue(), "_WIN1252 X'E9'");
  EXPECT_EQ(t->Flds[3]->DefValue(), "_OCTETS X'0001'");
}

TEST_F(IbParserTest, IBExpertObjectsAreDiscardedWhenAsked) {
  const std::string script =
      "CREATE TABLE RUZ$T (A INTEGER);\n"
      "CREATE DOMAIN RUZ$D INTEGER;\n"
      "CREATE TABLE X (A INTEGER NOT NULL, CONSTRAINT RUZ$PK PRIMARY KEY (A));\n"
      "ALTER TABLE RUZ$T ADD CONSTRAINT UQ_R UNIQUE (A);\n";
  // The option is read while the script is parsed, so it has to be set first; changing it later
  // calls for another run, as below.
  model.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = true;
  Parse(script);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(model.GetTable("RUZ$T"), nullptr);
  EXPECT_EQ(model.GetDomain("RUZ$D"), nullptr);
  EXPECT_NE(model.GetTable("X"), nullptr);
  // Both constraints are gone for different reasons: RUZ$PK because of its own name, although its
  // table X stays, and UQ_R because its table RUZ$T was discarded.
  EXPECT_EQ(model.Ctr.Count(), 0);

  model.Clear();
  model.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = false;
  Parse(script);
  EXPECT_NE(model.GetTable("RUZ$T"), nullptr);
  EXPECT_NE(model.GetDomain("RUZ$D"), nullptr);
  // The same script with the option off: both constraints are now filed, which shows that the
  // script itself was sound.
  EXPECT_EQ(model.Ctr.Count(), 2);
}

// ---- statement loop, reports and option statements ------------------------------------------

TEST_F(IbParserTest, SetTermBlocksGiveOneReportPerStatement) {
  // The closing semicolon may follow the new terminator with or without a space; in the second
  // spelling it must not be taken as part of the terminator, or no statement would end at ^ alone.
  for (const std::string setTerm : {"SET TERM ^ ;", "SET TERM ^;"}) {
    SCOPED_TRACE(setTerm);
    reports.clear();
    model.Clear();
    Parse(setTerm +
          "\nCREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS\n"
          "DECLARE VARIABLE X INTEGER;\nBEGIN\n  B = A; SUSPEND;\nEND^\n"
          "CREATE TABLE T (A INTEGER)^\n"
          "SET TERM ; ^\n"
          "CREATE TABLE U (A INTEGER);\n");
    EXPECT_TRUE(Errors().empty());
    // One procedure and two tables. SET TERM itself is not reported, and the semicolons in the
    // procedure's body split nothing while ^ is the terminator.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].Text,
              "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS\r\n"
              "DECLARE VARIABLE X INTEGER;\r\nBEGIN\r\n  B = A; SUSPEND;\r\nEND");
    EXPECT_EQ(reports[0].ObjName, "P");
    EXPECT_EQ(reports[0].ObjType, TDbObject::dboProcedure);
    EXPECT_EQ(reports[0].Typ, TStatType::stStatement);
    EXPECT_EQ(reports[1].Text, "CREATE TABLE T (A INTEGER)");
    EXPECT_EQ(reports[2].Text, "CREATE TABLE U (A INTEGER)");
    EXPECT_NE(model.GetTable("U"), nullptr);
  }
}

TEST_F(IbParserTest, RoutinesWithoutSetTermRunToTheirEnd) {
  SetVersion(st_Firebird_30);
  // With the semicolon as terminator, the end of a routine has to be found by pairing BEGIN and
  // CASE with their END. Procedure P has an inner BEGIN block and a CASE expression, whose END
  // must not be taken for that of the procedure.
  Parse(
      "CREATE OR ALTER PROCEDURE P AS\nDECLARE X INTEGER;\nBEGIN\n  IF (1 = 1) THEN BEGIN X = 1; END\n"
      "  X = CASE WHEN X = 1 THEN 2 ELSE 3 END;\nEND;\n"
      "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.A = 1; END;\n"
      "ALTER TRIGGER TR INACTIVE;\n"
      "EXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (1); END;\n"
      "CREATE PACKAGE PK AS BEGIN PROCEDURE X; END;\n"
      "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
      "CREATE TABLE AFTERWARDS (A INTEGER);\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // A member of the package is reported by the reader of the package's
  // text, from the start of the package statement to the member's end.
  std::erase_if(reports, [](const TIBReport& r) {
    // The predicate checks the member's report and removes it, so that the indexes below count the
    // statements of the script.
    if (r.ObjName != "X") return false;
    EXPECT_EQ(r.ObjType, TDbObject::dboProcedure);
    EXPECT_EQ(r.Text, "CREATE PACKAGE PK AS BEGIN PROCEDURE X");
    return true;
  });
  // The procedure, the trigger, its ALTER, the block, the package, the external function and the
  // table. The table at the end shows that none of the routines ran on into the next statement.
  ASSERT_EQ(reports.size(), 7u);
  EXPECT_EQ(reports[0].ObjName, "P");
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboTrigger);
  EXPECT_EQ(reports[1].Text, "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.A = 1; END");
  EXPECT_EQ(reports[2].Text, "ALTER TRIGGER TR INACTIVE");
  EXPECT_EQ(reports[3].Typ, TStatType::stExecuteBlock);
  EXPECT_EQ(reports[4].ObjType, TDbObject::dboPackage);
  EXPECT_EQ(reports[5].ObjType, TDbObject::dboFunction);
  EXPECT_EQ(reports[6].ObjName, "AFTERWARDS");
}

TEST_F(IbParserTest, DataStatementsAndSilentStatements) {
  Parse(
      "INSERT INTO T (A) VALUES ('x;y');\n"
      "UPDATE T SET A = 1;\n"
      "DELETE FROM T WHERE A = 2;\n"
      "SELECT * FROM T;\n"
      "EXECUTE PROCEDURE P;\n"
      "COMMIT WORK;\n"
      "COMMIT;\n"
      "GRANT SELECT ON T TO PUBLIC;\n"
      "REVOKE SELECT ON T FROM PUBLIC;\n"
      "DROP TABLE T;\n"
      "RECONNECT;\n"
      "SET AUTODDL OFF;\n"
      "SET TRANSACTION READ COMMITTED;\n"
      "SET STATISTICS INDEX IX;\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Fourteen statements and eleven reports: EXECUTE PROCEDURE and the two COMMIT forms are read
  // without one, so GRANT follows SELECT directly at index 4.
  ASSERT_EQ(reports.size(), 11u);
  // The semicolon inside the string does not end the statement.
  EXPECT_EQ(reports[0].Text, "INSERT INTO T (A) VALUES ('x;y')");
  EXPECT_EQ(reports[0].Typ, TStatType::stInsert);
  EXPECT_EQ(reports[0].ObjName, "T");
  EXPECT_EQ(reports[1].Typ, TStatType::stUpdate);
  EXPECT_EQ(reports[2].Typ, TStatType::stDelete);
  EXPECT_EQ(reports[3].Typ, TStatType::stSelect);
  // GRANT is reported, so that an executor loading the script runs it.
  EXPECT_EQ(reports[4].Text, "GRANT SELECT ON T TO PUBLIC");
  EXPECT_EQ(reports[4].ObjType, TDbObject::dboGrant);
  EXPECT_EQ(reports[4].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(reports[5].ObjType, TDbObject::dboGrant);
  // GRANT and REVOKE have the same object type and are told apart by the operation, create for the
  // first and drop for the second.
  EXPECT_EQ(reports[5].Operation, TDbOperation::odbDrop);
  EXPECT_EQ(reports[6].ObjType, TDbObject::dboTable);
  EXPECT_EQ(reports[6].Operation, TDbOperation::odbDrop);
  EXPECT_EQ(reports[7].Typ, TStatType::stReconnect);
  EXPECT_EQ(reports[8].Typ, TStatType::stSet);
  // SET AUTODDL is reported and also acted on: the parser keeps the switch in its own state.
  EXPECT_FALSE(parser.AutoDDL);
  EXPECT_EQ(reports[9].Typ, TStatType::stSet);
  EXPECT_EQ(reports[10].ObjType, TDbObject::dboIndex);
  EXPECT_EQ(reports[10].Operation, TDbOperation::odbSet);
}

TEST_F(IbParserTest, UnknownStatementsAreErrorsWithoutReports) {
  Parse("FOO BAR;\nCREATE TABLE T (A INTEGER);");
  // The message names the word that begins no statement.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Unknown statement: FOO", "Unknown statement: BAR"}));
  ASSERT_EQ(announced.size(), 1u);
  // Searching from position 0 and expecting 0 asks whether the text starts this way. What follows
  // is the path of the script, which differs from run to run.
  EXPECT_EQ(announced[0].rfind("Unknown statement: FOO\r\nScript: ", 0), 0u);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ObjName, "T");
}

TEST_F(IbParserTest, DialectAndNamesStatements) {
  // Begins in dialect 1, where the quoted table name would be a string. The statement in the
  // script has to take effect before the third statement is scanned.
  model.IBServerOptions().SQLDialect = 1;
  Parse(
      "SET SQL DIALECT 3;\n"
      "SET NAMES WIN1251;\n"
      "CREATE TABLE \"lower\" (A INTEGER);\n");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(model.IBServerOptions().SQLDialect, 3);
  EXPECT_EQ(model.IBServerOptions().DBCharSet(), "WIN1251");
  EXPECT_NE(model.GetTable("lower"), nullptr);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].Typ, TStatType::stSqlDialect);
  // For option statements the name in the report is the value that was set.
  EXPECT_EQ(reports[0].ObjName, "3");
  EXPECT_EQ(reports[0].Text, "SET SQL DIALECT 3");
  EXPECT_EQ(reports[1].Typ, TStatType::stSetNames);
  EXPECT_EQ(reports[1].ObjName, "WIN1251");

  // Firebird 3 does not reserve NAMES; the statement is read all the same.
  model.IBServerOptions().SetDBCharSet("NONE");
  // The character set goes to another value first, so that UTF8 below can come from this run
  // alone.
  reports.clear();
  SetVersion(st_Firebird_30);
  Parse("SET NAMES UTF8;");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Typ, TStatType::stSetNames);
  EXPECT_EQ(model.IBServerOptions().DBCharSet(), "UTF8");
}

TEST_F(IbParserTest, CreateDatabaseAndConnect) {
  // ParseScript begins in dialect 1, so the script chooses dialect 3 itself.
  parser.ParseScript({"SET SQL DIALECT 3;", "CREATE DATABASE 'x.fdb' PAGE_SIZE = 8192 DEFAULT CHARACTER SET win1252;",
                      "CONNECT 'y.fdb' USER 'SYSDBA' PASSWORD 'secret' ROLE 'R1';"},
                     &model);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(model.IBServerOptions().IBDatabaseOptions().PageSize, 8192);
  // The name of the character set is stored in upper case, while the report keeps the lower case
  // of the script.
  EXPECT_EQ(model.IBServerOptions().DBCharSet(), "WIN1252");
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].Typ, TStatType::stCreateDb);
  EXPECT_EQ(reports[1].ObjName, "x.fdb");
  EXPECT_EQ(reports[1].Text, "CREATE DATABASE 'x.fdb' PAGE_SIZE = 8192 DEFAULT CHARACTER SET win1252");
  EXPECT_EQ(reports[2].Typ, TStatType::stConnect);
  EXPECT_EQ(reports[2].ObjName, "y.fdb");
  // The script's connection facts reach the model at the end of the run.
  EXPECT_EQ(model.ConnectionOptions().DatabaseName, "y.fdb");
  EXPECT_EQ(model.ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(model.ConnectionOptions().Password, "secret");
  EXPECT_EQ(model.ConnectionOptions().RoleName, "R1");

  reports.clear();
  // LENGTH is not accepted here, so the statement is an error and has no report, but the run goes
  // on with the table after it.
  parser.ParseScript({"CREATE DATABASE 'x.fdb' LENGTH 100;", "CREATE TABLE T (A INTEGER);"}, &model);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Unknown token in DB-declaration."});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ObjName, "T");
}

TEST_F(IbParserTest, ServerVersionGatesTheScanner) {
  // Drives the scanner alone: the model goes in first, since its server version decides how the
  // text is split, then the text, then one symbol at a time until the end. An identifier is given
  // by Ident and other symbols by StrVal. The parser keeps the state of the last symbols, which
  // the checks of IntVal use.
  auto scan = [this](const std::string& aText) {
    parser.SetObjs(&model);
    parser.SetBuffer(aText);
    std::vector<std::pair<std::uint8_t, std::string>> symbols;
    for (parser.NextSym(); parser.Sy != syEOF; parser.NextSym())
      symbols.emplace_back(parser.Sy, parser.Sy == syIdent ? parser.Ident : parser.StrVal);
    return symbols;
  };
  using TSymbols = std::vector<std::pair<std::uint8_t, std::string>>;
  SetVersion(st_Firebird_25);
  // The text of a hexadecimal number is its digits without the prefix, and the value is 1 * 16 +
  // 15 = 31.
  EXPECT_EQ(scan("0x1F"), (TSymbols{{syIntegerValue, "1F"}}));
  EXPECT_EQ(parser.IntVal, 31);
  // Each pair of digits is one byte: 41 is A and 42 is B.
  EXPECT_EQ(scan("X'4142'"), (TSymbols{{syStringValue, "AB"}}));
  EXPECT_EQ(scan("A := 1").at(1).first, TIbParser::syAssign);
  // Every Firebird version reads the literals of the newest.
  SetVersion(st_Firebird_21);
  EXPECT_EQ(scan("0x1F"), (TSymbols{{syIntegerValue, "1F"}}));
  SetVersion(st_InterBase_6x);
  // Without hexadecimal numbers the scanner stops the number at the x. The rest is an identifier,
  // in upper case as unquoted names are.
  EXPECT_EQ(scan("0x1F"), (TSymbols{{syIntegerValue, "0"}, {syIdent, "X1F"}}));

  // The introducer is one symbol with its name.
  const auto intro = scan("_WIN1252 'x'");
  // The introducer and the string make two symbols; the underscore is not split from the name.
  ASSERT_EQ(intro.size(), 2u);
  EXPECT_EQ(intro[0].first, TIbParser::syCharsetIntro);
  // Adjacent literals are joined by the compiler. In one piece the text would hold two question
  // marks followed by >, which older C++ standards read as a trigraph.
  EXPECT_EQ(parser.SymbolName(TIbParser::syAssign), "<?" "?" "?>");

  // A table word that the version does not reserve is a plain identifier.
  SetVersion(st_FireBird_15);
  // The same word is a keyword symbol for Firebird 1.5 and a plain identifier for 2.5 and 3.0,
  // which lets newer scripts use it as a name.
  EXPECT_EQ(scan("domain").at(0).first, TIbParser::syDomain);
  SetVersion(st_Firebird_25);
  EXPECT_EQ(scan("domain"), (TSymbols{{syIdent, "DOMAIN"}}));
  SetVersion(st_Firebird_30);
  EXPECT_EQ(scan("domain"), (TSymbols{{syIdent, "DOMAIN"}}));
  SetVersion(st_InterBase_2020);
  EXPECT_EQ(scan("describe").at(0).first, TIbParser::syDescribe);
}

TEST_F(IbParserTest, SymbolConstantsMatchTheWordTable) {
  const std::vector<std::pair<std::string, std::uint8_t>> words = {
      {"TABLE", TIbParser::syTable},       {"CREATE", TIbParser::syCreate},     {"DOMAIN", TIbParser::syDomain},
      {"CHARACTER", TIbParser::syChar},    {"VARYING", TIbParser::syVarying},   {"PAGE_SIZE", TIbParser::syPageSize},
      {"COMPUTED", TIbParser::syComputed}, {"BOOLEAN", TIbParser::syBoolean},   {"STATISTICS", TIbParser::syStatistics},
      {"RECREATE", TIbParser::syRecreate}, {"TYPE", TIbParser::syType},         {"PRESERVE", TIbParser::syPreserve},
      {"CASE", TIbParser::syCase},         {"END", TIbParser::syEnd},           {"REFERENCES", TIbParser::syReferences},
      {"COLUMN", TIbParser::syColumn}, {"NCHAR", TIbParser::syNChar},
      {"BINARY", TIbParser::syBinary},     {"DESCRIPTOR", TIbParser::syDescriptor}, {"USING", TIbParser::syUsing},
      {"CURRENT_TIMESTAMP", TIbParser::syCurrentTimeStamp}, {"ROWS", TIbParser::syRows}, {"FILE", TIbParser::syFile}};
  // The parser compares symbols with these constants, while the scanner gets them from the word
  // table, so the two have to stay in step when a word is added. CHARACTER has no symbol of its
  // own and gives syChar.
  for (const auto& [word, sy] : words) EXPECT_EQ(IBResWordSymbol(word), sy) << word;
}

TEST_F(IbParserTest, TerminateFlagStopsBeforeTheNextStatement) {
  // The flag is up before the run starts, so not even the first statement is read. It is taken
  // down again right after, because it would stop the next run too.
  TerminateFlag = true;
  Parse("CREATE TABLE T (A INTEGER);");
  TerminateFlag = false;
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(model.GetTable("T"), nullptr);
}

// Each run has its own stop. A run stopped at its first statement lets a run
// of another thread, begun at that moment under its own stop, read its whole
// script; the stopped run ends before its next statement; and a run begun
// after the stop on the stopped run's thread reads its whole script too.
TEST_F(IbParserTest, EachRunStopsOnlyItself) {
  const std::vector<std::string> script = {"CREATE TABLE A (X INTEGER);", "CREATE TABLE B (X INTEGER);",
                                           "CREATE TABLE C (X INTEGER);"};
  // Joins the names of the tables that were read, in a fixed order, so a full run gives "ABC" and
  // a run stopped after its first statement gives "A".
  auto tables = [](const TObjs& aModel) {
    std::string names;
    for (const char* t : {"A", "B", "C"})
      if (aModel.GetTable(t)) names += t;
    return names;
  };
  // A complete run with its own model and parser. It runs on another thread too, so it uses
  // nothing of the fixture. The guard makes aStop the current stop of the calling thread until the
  // function returns.
  auto parseRun = [&](const TRunStop& aStop) {
    TCurrentRunStop run(aStop);
    TObjs other;
    other.SetDatabaseType(TDatabaseType::dbInterBase);
    other.IBServerOptions().SQLServerVersion = st_Firebird_25;
    other.IBServerOptions().SQLDialect = 3;
    TIbParser p;
    p.ParseScript(script, &other);
    return tables(other);
  };
  const TRunStop stopped;
  std::string otherThread, otherStop;
  parser.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string& aObjName, TDbObject,
                              TDbOperation, const std::string&, TObject*&) {
    // Acts on the first table. The report comes once that statement has been read, so A is in the
    // model although the run is told to stop here.
    if (aObjName != "A") return;
    stopped.Request();
    // The other run starts now, as this one is told to stop, and ends
    // before this one reads on.
    std::thread([&] {
      // The thread is joined before the handler returns. That orders its writes before the reads
      // below, keeps the captured locals alive, and guarantees that the other run was complete
      // while this one stood still.
      otherThread = parseRun(TRunStop());
      // A thread outside any run has a stop of its own too.
      otherStop = TerminateFlag ? "stopped" : "not stopped";
    }).join();
  };
  {
    // The guard has to cover the whole run and the check of the flag after it; leaving the block
    // gives the thread back the stop it had before.
    TCurrentRunStop run(stopped);
    parser.ParseScript(script, &model);
    EXPECT_TRUE(TerminateFlag);
  }
  EXPECT_EQ(tables(model), "A");
  EXPECT_EQ(otherThread, "ABC");
  EXPECT_EQ(otherStop, "not stopped");
  // Outside the stopped run this thread is not stopped, and a new run reads
  // everything.
  EXPECT_FALSE(TerminateFlag);
  // The handler set above holds references to locals of this test, and the parser outlives them as
  // a member of the fixture, so it gets the fixture's handlers back.
  Hook(parser);
  EXPECT_EQ(parseRun(TRunStop()), "ABC");
  // A request is not taken back by the end of its run. Whoever wants to run again needs a new
  // stop.
  EXPECT_TRUE(stopped.Requested());
}

TEST_F(IbParserTest, EveryRunStartsWithTheSemicolonTerminator) {
  Parse("SET TERM ^ ;\nCREATE TABLE A (X INTEGER)^\n");
  // The terminator is left as the script set it and is set back when the next run starts, not when
  // this one ends.
  EXPECT_EQ(parser.TermStr(), "^");
  Parse("CREATE TABLE B (X INTEGER);\n");
  parser.ParseScript({"SET TERM ! ;", "CREATE TABLE C (X INTEGER)!"}, &model);
  parser.ParseScript({"CREATE TABLE D (X INTEGER);"}, &model);
  EXPECT_TRUE(Errors().empty());
  // B and D come from runs that follow a changed terminator. With the old one still in force their
  // semicolon would not end the statement. The model is not cleared, so all four tables are
  // expected together.
  for (const char* t : {"A", "B", "C", "D"}) EXPECT_NE(model.GetTable(t), nullptr) << t;
}

TEST_F(IbParserTest, ErrorsInsideCreateTableNameTheTableAndColumn) {
  // The length x is not a number, so the error arises within column B, and the message has to say
  // where that was.
  Parse("CREATE TABLE T (A INTEGER, B VARCHAR(x));");
  ASSERT_FALSE(announced.empty());
  EXPECT_NE(announced[0].find(" Table:T Field:B "), std::string::npos);
  // The name used for messages is cleared after the statement; otherwise a later error would be
  // put down to table T.
  EXPECT_EQ(parser.TableName, "");
}

TEST_F(IbParserTest, StoredTextsNameTheirObjectInMessages) {
  // No script is run here, so the model is handed to the parser directly.
  parser.SetObjs(&model);
  auto check = std::make_unique<TCtrData>(&model);
  check->SetObjName("CHK_Q");
  check->SetctType(TConstraintType::ctCheck);
  check->SetTblName("T");
  // The condition lacks its parentheses on purpose. That gives two errors: the opening one is
  // missing where QTY stands, and the closing one where the text ends.
  check->SetBody("QTY > 0");
  // The model takes the object over, so from here on it is reached through the returned pointer;
  // the unique pointer is empty after the move.
  TCtrData* c = model.AddObj(std::move(check));
  auto pk = std::make_unique<TCtrData>(&model);
  pk->SetObjName("PK_T");
  pk->SetctType(TConstraintType::ctPKey);
  TCtrData* p = model.AddObj(std::move(pk));
  auto domain = std::make_unique<TDmnData>(&model);
  domain->SetObjName("D");
  domain->fData->SetCheckDef("(VALUE > 0)");
  domain->fData->SetDefValue("0");
  TDmnData* d = model.AddObj(std::move(domain));
  ASSERT_TRUE(c && p && d);

  // The domain has a proper check and default and is parsed first, while the list of errors is
  // still empty.
  parser.ParseObjBody(d);
  EXPECT_TRUE(Errors().empty());
  parser.ParseObjBody(c);
  parser.ParseObjBody(p);
  parser.ParseObjBody(nullptr);
  const auto& msgs = parser.MsgManager()->Messages();
  // Two messages for the check, one for the primary key, whose kind has no parser for its body,
  // and one for the null pointer, which is answered with a message instead of a crash.
  ASSERT_EQ(msgs.size(), 4u);
  // Without a script file a message about a stored text is attached to its object.
  EXPECT_EQ(msgs[0]->Msg, "Check-constraint CHK_Q: Missing: <(> (<Ident>: QTY)");
  EXPECT_EQ(msgs[0]->Obj, c);
  EXPECT_EQ(msgs[0]->FileName, "");
  EXPECT_EQ(msgs[1]->Msg, "Check-constraint CHK_Q: Missing: <)> (<EOF>)");
  EXPECT_EQ(msgs[2]->Msg, "Body parsing for DB-Obj: (TCtrData) not implemented.");
  EXPECT_EQ(msgs[3]->Msg, "Expression / body parsing not implemented.");
  // Of the four messages just the first is announced.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].rfind("Check-constraint CHK_Q: Missing: <(>", 0), 0u);
  // The parsed object is named for messages during the call and is let go afterwards, so a later
  // message is not attached to it.
  EXPECT_EQ(parser.ParsedObj, nullptr);
}

// ---- INPUT ------------------------------------------------------------------------------------

class IbInputTest : public testing::Test {
 protected:
  // The parsers of these tests get the extractor, which is what lets INPUT open a nested file. It
  // is connected to the structure first; the options are then set on the model that belongs to
  // this structure.
  void SetUp() override {
    extractor.SetDBStructure(&structure);
    model().SetDatabaseType(TDatabaseType::dbInterBase);
    model().IBServerOptions().SQLServerVersion = st_Firebird_25;
    dir = TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // Disconnects the extractor while both objects still exist, before the members are destroyed.
  void TearDown() override { extractor.SetDBStructure(nullptr); }
  // The model is that of the structure, so the main script and the nested files it reads end up in
  // the same one.
  TObjs& model() { return *structure.Metadata(); }

  TDBStructure structure;
  TCustomExtract extractor;
  std::filesystem::path dir;
};

TEST_F(IbInputTest, NestedFileIsReadIntoTheSameModel) {
  // The nested file leaves ^ as its terminator. The main script goes on with semicolons after it,
  // so the change has to stay within the nested file. The name in INPUT has no folder and is found
  // next to the main script.
  WriteFile(dir / "sub" / "part.sql", "SET TERM ^ ;\nCREATE TABLE B (Y INTEGER)^\n");
  const std::string main =
      WriteFile(dir / "sub" / "main.sql", "INPUT 'part.sql';\nCREATE TABLE A (X INTEGER);\nINPUT 'part.sql';\n");
  TIbExParser parser(&extractor);
  std::vector<std::string> reported;
  parser.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string& aName, TDbObject,
                              TDbOperation, const std::string&, TObject*&) { reported.push_back(aName); };
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.SetScriptFileName(main);
  parser.ParseFile(main, &model());
  // The second INPUT meets B again: the model refuses the duplicate, the
  // parse itself has no error.
  EXPECT_FALSE(parser.MsgManager()->IsErr());
  EXPECT_NE(model().GetTable("A"), nullptr);
  EXPECT_NE(model().GetTable("B"), nullptr);
  // The nested file's statements are not this parser's statements.
  EXPECT_EQ(reported, std::vector<std::string>{"A"});
}

TEST_F(IbInputTest, ErrorsOfTheNestedFileAreErrorsOfTheRun) {
  // BOGUS is on the second line of the nested file and WRONG on the third line of the main one,
  // after a table in each, so both files have to be read on past the nested error.
  const std::string part = WriteFile(dir / "part.sql", "CREATE TABLE B (Y INTEGER);\nBOGUS;\n");
  const std::string main = WriteFile(dir / "main.sql", "INPUT 'part.sql';\nCREATE TABLE A (X INTEGER);\nWRONG;\n");
  TIbExParser parser(&extractor);
  std::vector<std::string> announced;
  parser.OnErrorMessage = [&](TObject*, const std::string& aText) { announced.push_back(aText); };
  parser.SetScriptFileName(main);
  parser.ParseFile(main, &model());
  ASSERT_TRUE(parser.MsgManager()->IsErr());
  const auto& msgs = parser.MsgManager()->Messages();
  // Both errors are in the one list of the outer parser, the nested one first, each with the file
  // it arose in and its position there.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0]->Msg, "Unknown statement: BOGUS");
  EXPECT_EQ(msgs[0]->FileName, part);
  EXPECT_EQ(msgs[0]->PosY, 2);
  EXPECT_EQ(msgs[1]->FileName, main);
  // One run, one announced error: the nested file's.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_NE(announced[0].find("Script: " + part), std::string::npos);
  EXPECT_NE(model().GetTable("B"), nullptr);
  EXPECT_NE(model().GetTable("A"), nullptr);
}

TEST_F(IbInputTest, MissingFileIsAnError) {
  const std::string main = WriteFile(dir / "main.sql", "INPUT 'missing.sql';\nCREATE TABLE A (X INTEGER);\n");
  TIbExParser parser(&extractor);
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.SetScriptFileName(main);
  parser.ParseFile(main, &model());
  ASSERT_EQ(parser.MsgManager()->Messages().size(), 1u);
  const TMsgData& m = *parser.MsgManager()->Messages()[0];
  // The message has the full path, resolved from the folder of the main script, and the position
  // of the message is the INPUT statement itself.
  EXPECT_EQ(m.Msg, "Cannot open file: " + (dir / "missing.sql").generic_string());
  EXPECT_EQ(m.FileName, main);
  EXPECT_EQ(m.PosY, 1);
  // A file that cannot be opened does not end the run; the table after it is read.
  EXPECT_NE(model().GetTable("A"), nullptr);
}

TEST_F(IbInputTest, ParserWithoutExtractorReadsTheStatementOnly) {
  const std::string main = WriteFile(dir / "main.sql", "INPUT 'missing.sql';\nCREATE TABLE A (X INTEGER);\n");
  // The same script as in the test before, without an extractor. INPUT is then read as a statement
  // and its file is not opened, so the missing file gives no error.
  TIbExParser parser;
  parser.SetScriptFileName(main);
  parser.ParseFile(main, &model());
  EXPECT_FALSE(parser.MsgManager()->IsErr());
  EXPECT_NE(model().GetTable("A"), nullptr);
}

// ---- a whole schema ----------------------------------------------------------------------------

TEST(IbSchemaScript, OrderSchemaParsesWithoutErrors) {
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  model.IBServerOptions().SQLServerVersion = st_Firebird_30;
  model.IBServerOptions().SQLDialect = 3;
  std::vector<TCtrSnap> ctrs;
  // This test has no fixture, so it sets up its model, snapshots and reports in the same way as
  // the fixture does.
  model.OnAccept_Obj = [&](TObject*, TDbObj* aObj, bool&) {
    if (auto* c = dynamic_cast<TCtrData*>(aObj)) ctrs.push_back(Snap(*c));
  };
  TIbExParser parser;
  std::vector<TIBReport> reports;
  parser.OnAddStatement = [&](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                              TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                              TObject*&) { reports.push_back({aText, aTyp, aObjName, aObjType, aOperation, aOwnName}); };
  std::vector<std::string> announced;
  parser.OnErrorMessage = [&](TObject*, const std::string& aText) { announced.push_back(aText); };
  const std::string file = std::string(SORVANE_TEST_DATA) + "/ib_orders_schema.sql";
  parser.SetScriptFileName(file);
  parser.ParseFile(file, &model);
  // Comes before the ASSERT so that a failing schema prints the announced error; the counts below
  // would say little after a parse that went wrong.
  EXPECT_EQ(announced, std::vector<std::string>{});
  ASSERT_FALSE(parser.MsgManager()->IsErr());
  // No warning either, so the schema has no statement that the model leaves out and no second
  // primary key.
  EXPECT_FALSE(parser.MsgManager()->IsWrn());

  // Options from the script.
  EXPECT_EQ(model.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_EQ(model.IBServerOptions().IBDatabaseOptions().PageSize, 8192);

  // Object counts per kind.
  EXPECT_EQ(model.Dmn.Count(), 10);
  EXPECT_EQ(model.Tbl.Count(), 9);
  EXPECT_EQ(model.Gnr.Count(), 3);
  EXPECT_EQ(model.Exc.Count(), 2);
  EXPECT_EQ(model.Clt.Count(), 1);
  EXPECT_EQ(model.Idx.Count(), 5);
  EXPECT_EQ(model.Viw.Count(), 2);
  EXPECT_EQ(ctrs.size(), 21u);
  // Unnamed ones are filed under their definition; one is dropped by ALTER TABLE.
  EXPECT_EQ(model.Ctr.Count(), 20);

  // Domains.
  TDmnData* name = model.GetDomain("D_NAME");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->fData->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(name->fData->FieldLength, 60);
  EXPECT_EQ(name->fData->CharSet, "");  // the database's own character set
  EXPECT_EQ(name->fData->Collation(), "UNICODE_CI");
  EXPECT_EQ(model.GetDomain("D_EMAIL")->fData->CheckDef(), "(VALUE IS NULL OR VALUE LIKE '%@%')");
  EXPECT_EQ(model.GetDomain("D_BOOL")->fData->FieldType, TDBFieldType::iftBoolean);
  EXPECT_EQ(model.GetDomain("D_BOOL")->fData->DefValue(), "FALSE");
  EXPECT_EQ(model.GetDomain("D_NOTE")->fData->BlobSubType, 1);
  EXPECT_EQ(model.GetDomain("D_NOTE")->fData->BlobSegSize, 100);

  // Tables and columns.
  TTblData* customer = model.GetTable("CUSTOMER");
  ASSERT_NE(customer, nullptr);
  ASSERT_EQ(customer->Flds.Count(), 10);
  EXPECT_EQ(customer->Flds[5]->ObjName(), "CREDIT");
  EXPECT_EQ(customer->Flds[5]->DomainName, "D_MONEY");
  EXPECT_EQ(customer->Flds[5]->DefValue(), "");  // D_MONEY's own default
  EXPECT_EQ(customer->Flds[6]->DefValue(), "-1.5");
  EXPECT_EQ(customer->Flds[9]->DefValue(), "TRUE");
  TTblData* product = model.GetTable("PRODUCT");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->Flds.Count(), 13);
  // This set is kept because it differs from the UTF8 of the database, unlike that of D_NAME
  // above.
  EXPECT_EQ(product->Flds[2]->CharSet, "WIN1252");
  EXPECT_EQ(product->Flds[2]->Collation(), "PXW_CYRL");
  EXPECT_EQ(product->Flds[9]->Rare().ArrayBounds.size(), 2u);
  EXPECT_EQ(product->Flds[10]->DefValue(), "CURRENT_TIMESTAMP(3)");
  EXPECT_EQ(product->Flds[11]->Body(), "(PRICE * QTY)");
  // The second computed column has a nested pair of parentheses, which must not end the body
  // early.
  EXPECT_EQ(product->Flds[12]->Body(), "((PRICE * QTY) / 1.2)");
  TTblData* orders = model.GetTable("ORDERS");
  ASSERT_NE(orders, nullptr);
  EXPECT_TRUE(orders->Flds[0]->Identity);
  EXPECT_EQ(orders->Flds.Count(), 8);  // SHIPPED_AT added by ALTER TABLE
  EXPECT_EQ(orders->Flds[7]->ObjName(), "SHIPPED_AT");
  TTblData* audit = model.GetTable("Audit Log");
  // The table and its column were written in quotes, so spaces and case count in each lookup.
  ASSERT_NE(audit, nullptr);
  EXPECT_EQ(audit->Flds[0]->ObjName(), "Id");
  // RAW_DATA is dropped by ALTER TABLE; PAYLOAD is the last column.
  ASSERT_EQ(audit->Flds.Count(), 4);
  EXPECT_EQ(audit->Flds[3]->BlobSegSize, 4096);
  EXPECT_EQ(model.GetTable("TMP_REPORT")->TblOnCommit, TTblOnCommit::tocPreserve);
  EXPECT_EQ(model.GetTable("EXT_IMPORT")->Rare().ExternalFile, "/data/import.txt");
  EXPECT_EQ(model.GetTable("SETTINGS")->Flds[1]->DefValue(), "'none'");

  // Constraints.
  TCtrData* fk = model.GetConstraint("FK_CUSTOMER_COUNTRY");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->RefTblName(), "COUNTRY");
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaCascade);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaNull);
  EXPECT_EQ(model.GetConstraint("CHK_CUSTOMER_DISCOUNT")->Body(), "(DISCOUNT BETWEEN 0 AND 50)");
  TCtrData* auditPk = model.GetConstraint("PK_Audit");
  ASSERT_NE(auditPk, nullptr);
  EXPECT_EQ(auditPk->Rare().UsingIndex, "IX_Audit_Id");
  EXPECT_TRUE(auditPk->UsingDescIndex);
  EXPECT_EQ(model.GetConstraint("FK_LINE_PRODUCT")->OnDelete, TUDAction::udaNoAction);
  EXPECT_EQ(model.GetConstraint("UQ_ORDERS_NOTE"), nullptr);  // dropped by ALTER TABLE, as the server drops it

  // Indexes, sequences, exceptions, views.
  EXPECT_TRUE(model.GetIndex("IX_ORDERS_DATE")->Desc);
  EXPECT_TRUE(model.GetIndex("IX_ORDERS_DATE")->Active);
  EXPECT_FALSE(model.GetIndex("IX_PRODUCT_TITLE")->Active);
  EXPECT_TRUE(model.GetIndex("IX_PRODUCT_TITLE")->Unique);
  EXPECT_EQ(model.GetIndex("IX_CUSTOMER_UPPER")->Body(), "(UPPER(NAME))");
  EXPECT_EQ(model.GetIndex("IX_AUDIT_WHEN")->TblName, "Audit Log");
  EXPECT_EQ(model.GetGenerator("SEQ_ORDER_NO")->StartWith, "1000");
  // An increment other than 1 is kept, as text like the start value.
  EXPECT_EQ(model.GetGenerator("SEQ_ORDER_NO")->IncrementBy, "10");
  EXPECT_EQ(model.GetException("E_NO_STOCK")->Msg, "Product is out of stock");
  TViwData* totals = model.GetView("V_ORDER_TOTALS");
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(totals->Flds.Count(), 4);
  // Just the two ends of the long body are compared: nothing in front of SELECT and nothing after
  // the last column of GROUP BY. The body is printed when this fails.
  EXPECT_TRUE(totals->Body().starts_with("SELECT O.ID, C.NAME")) << totals->Body();
  EXPECT_TRUE(totals->Body().ends_with("GROUP BY O.ID, C.NAME")) << totals->Body();
  EXPECT_EQ(model.GetView("V_ACTIVE_CUSTOMERS")->Body(),
            "SELECT ID, CODE, NAME FROM CUSTOMER WHERE IS_ACTIVE = TRUE\r\n  WITH CHECK OPTION");

  // The routines of the script are reported, one statement each.
  std::vector<std::string> routines;
  for (const TIBReport& r : reports)
    if (r.ObjType == TDbObject::dboProcedure || r.ObjType == TDbObject::dboTrigger) routines.push_back(r.ObjName);
  // The order is that of the script. P_ORDER_TOTAL is there twice because two statements of the
  // script name it, and each has its own report.
  EXPECT_EQ(routines, (std::vector<std::string>{"P_ORDER_TOTAL", "F_NET", "TR_CUSTOMER_BI", "TR_ORDERS_BU",
                                                "TR_LOG_CONNECT", "P_ORDER_TOTAL"}));
  // The script closes with a data statement, so its being the last report shows that the file was
  // read to its end.
  EXPECT_EQ(reports.back().Typ, TStatType::stDelete);
}

// A script side set to an older server reads the DDL of every Firebird
// version; non-reserved keywords are names; what the server makes NOT NULL
// is NOT NULL in the model too.
TEST_F(IbParserTest, AnOlderScriptSideReadsEveryFirebirdSyntax) {
  // The model stays at Firebird 2.5 although the script uses identity columns, BOOLEAN and stored
  // functions. The version must not decide which DDL is read.
  SetVersion(st_Firebird_25);
  Parse(
      "CREATE SEQUENCE S START WITH 100;\n"
      "CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,\n"
      "  ID2 BIGINT GENERATED ALWAYS AS IDENTITY (START WITH 5 INCREMENT BY 2),\n"
      "  ACTIVE SMALLINT, INACTIVE SMALLINT, TYPE VARCHAR(10), KEY INTEGER, FLAG BOOLEAN,\n"
      "  UNAME GENERATED ALWAYS AS (UPPER(TYPE)));\n"
      "CREATE TABLE K (A INTEGER, B INTEGER, PRIMARY KEY (A, B));\n"
      "SET TERM ^ ;\n"
      "CREATE FUNCTION F (X INTEGER) RETURNS INTEGER AS\n"
      "  DECLARE FUNCTION SUB (Y INTEGER) RETURNS INTEGER AS BEGIN RETURN Y * 2; END\n"
      "  DECLARE C SCROLL CURSOR FOR (SELECT ID FROM T);\n"
      "BEGIN\n"
      "  RETURN SUB(X) + (SELECT ID FROM T ORDER BY ID OFFSET 1 ROWS FETCH NEXT 1 ROWS ONLY)\n"
      "    + CHAR_LENGTH(SUBSTRING('abc' SIMILAR 'a%' ESCAPE '#'));\n"
      "END^\n"
      "SET TERM ; ^\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_NE(model.GetGenerator("S"), nullptr);
  EXPECT_EQ(model.GetGenerator("S")->StartWith, "100");
  TTblData* t = model.GetTable("T");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Flds.Count(), 8);
  EXPECT_TRUE(t->Flds[0]->Identity);
  // Nothing in the script says NOT NULL for ID; it follows from the primary key and the identity.
  EXPECT_FALSE(t->Flds[0]->Nullable);
  EXPECT_TRUE(t->Flds[1]->Identity);
  // The options in parentheses give the start value 5 and the increment 2, and the increment is
  // kept as a number here.
  EXPECT_EQ(t->Flds[1]->Rare().IdentitySeed, 5);
  EXPECT_EQ(t->Flds[1]->Rare().IdentityIncrement, 2);
  EXPECT_EQ(t->Flds[2]->ObjName(), "ACTIVE");
  // ACTIVE, INACTIVE, TYPE and KEY stand where a column name is expected and are taken as names,
  // although they are keywords elsewhere.
  EXPECT_EQ(t->Flds[4]->ObjName(), "TYPE");
  EXPECT_EQ(t->Flds[6]->FieldType, TDBFieldType::iftBoolean);
  // GENERATED ALWAYS AS with an expression makes a computed column, not an identity, and the body
  // is kept as with COMPUTED BY.
  EXPECT_EQ(t->Flds[7]->Body(), "(UPPER(TYPE))");
  TTblData* k = model.GetTable("K");
  ASSERT_NE(k, nullptr);
  // A and B are declared without NOT NULL; the table's composite primary key sets it on both of
  // its columns.
  EXPECT_FALSE(k->Flds[0]->Nullable);
  EXPECT_FALSE(k->Flds[1]->Nullable);
  // Stored functions are filed with the procedures. Finding F also shows that its nested function,
  // the scroll cursor and the FETCH clause were read without losing the end of the body.
  EXPECT_NE(model.GetProcedure("F"), nullptr);
}

}  // namespace
}  // namespace qor
