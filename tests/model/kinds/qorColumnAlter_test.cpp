// Column alteration end to end: paired tables whose columns differ, compared
// by the comparer into a statement list of the target's dialect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/kinds/qorCompColumn.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "access/qorCompareFixture.h"

namespace qor {
namespace {

using enum TDatabaseType;
using T = TDBFieldType;
using IBVer = TIBSQLServerVersionType;

// One column of a test table, written as a brace list in the order name, type, length, nullable,
// default. Whatever a test leaves out falls back to a nullable INTEGER without a default, so {"A"}
// is a complete column and {"C", T::iftInteger, 0, false} is its NOT NULL form.
struct Col {
  std::string Name;
  T Type = T::iftInteger;
  std::int32_t Length = 0;
  bool Nullable = true;
  // The default as SQL text, copied as it stands into the expected scripts: "5" gives DEFAULT 5
  // and "(1)" keeps its parentheses.
  std::string Default = {};
};

// The fixture for the column tests: Wire chooses the dialect, AddTable or OneColumn fills the two
// models, and ComparePasses returns the script that turns the target's columns into the master's.
// Exact script texts are compared, so a change of spacing or line ends in a dialect shows up here.
class ColumnAlter : public CompareFixture {
 protected:
  // May be called again within one test to compare the same tables under another version or
  // option, because the tables already added stay in the models. A test that wants other tables
  // has to clear M() and Tg() itself.
  void Wire(TDatabaseType aType, IBVer aVersion = IBVer::st_Firebird_25, bool aConversion = false) {
    CompareFixture::Wire(aType, std::make_unique<TDialectExec>(aType));
    // Both models get the same server version, so the differences a test sees come from its
    // columns and not from two unlike servers.
    for (TCustomObjs* model : {&M(), &Tg()}) {
      model->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
      model->IBServerOptions().SQLServerVersion = aVersion;
    }
    // Written on every call, so a later Wire without the third argument turns the conversion
    // option off again. The InterBase 5 step of the narrowing test relies on this.
    cmp.IBCompareOptions().AllowDataTypeConversion = aConversion;
  }

  // Builds the table completely before handing it to the model. The model owns it afterwards; the
  // returned pointer lets a test set what Col cannot express, such as precision, identity or a
  // domain name, before it compares.
  static TTblData* AddTable(TCustomObjs& aModel, const std::string& aName, const std::vector<Col>& aCols,
                            const std::string& aSchema = "") {
    auto t = std::make_unique<TTblData>(&aModel);
    t->SetSchema(aSchema);
    t->SetObjName(aName);
    for (const Col& c : aCols) {
      auto f = std::make_unique<TFldData>(&aModel, t.get());
      f->SetObjName(c.Name);
      // A field carries the name of its table here, not its own, which SetObjName has already set.
      f->OwnName = aName;
      f->FieldType = c.Type;
      f->CharLength = c.Length;
      // InterBase/Firebird stores one byte a character without a character set.
      f->FieldLength = c.Length;
      f->Nullable = c.Nullable;
      f->SetDefValue(c.Default);
      // Taken before the field is added, so positions count from 0: the first column finds an
      // empty list and gets 0, the second gets 1. Moved below Flds.Add, the count would start at
      // 1.
      f->Position = t->Flds.Count();
      t->Flds.Add(c.Name, std::move(f));
    }
    return aModel.AddObj(std::move(t));
  }

  // One table T holding the one column C, different on the two sides.
  void OneColumn(const Col& aMaster, const Col& aTarget, const std::string& aTable = "T") {
    // The master holds the wanted shape and the target the present one. Swapping the two turns
    // every widening below into a narrowing.
    AddTable(M(), aTable, {aMaster});
    AddTable(Tg(), aTable, {aTarget});
  }

  // Runs the comparison and returns the text of the statements it produced. CompareFromPasses
  // supplies the statement from which StatementsText starts, the same kind of number that a test
  // takes from StatementsCount before a later step.
  std::string ComparePasses() { return StatementsText(*exec, CompareFromPasses()); }

  // The names of the warnings in the order they were entered, so tests can compare the whole list
  // and notice an extra warning as well as a lacking one.
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const auto& entry : cmp.WrnScript()) out.push_back(entry.Name);
    return out;
  }
};

// ---- InterBase/Firebird ---------------------------------------------------------------

TEST_F(ColumnAlter, FirebirdWidensAStringByAlterType) {
  // Without a version argument the server is Firebird 2.5, which has ALTER COLUMN ... TYPE, so
  // widening from 10 to 20 needs no update of system tables.
  Wire(dbInterBase);
  OneColumn({"C", T::iftVarchar, 20}, {"C", T::iftVarchar, 10});
  EXPECT_EQ(ComparePasses(), "ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(20);\r\n");
  ASSERT_EQ(Warnings(), std::vector<std::string>{"DataType conversion: VARCHAR(10) -> VARCHAR(20) /T(C)/"});
  // A warning entry also leads to its statement: it must equal the last one written, whose index
  // is the count less one.
  EXPECT_EQ(cmp.WrnScript()[0], exec->GetStatement(exec->StatementsCount() - 1));
}

TEST_F(ColumnAlter, FirebirdNarrowingNeedsTheConversionOption) {
  // The refusal is itself an SQL comment, so running the script leaves the column alone. Three of
  // the four runs below must give exactly this text.
  const std::string refused =
      "/* WARNING:\r\nCannot perform safe conversion of T.C datatype from VARCHAR(20) to VARCHAR(10) */\r\n";
  Wire(dbInterBase);
  OneColumn({"C", T::iftVarchar, 10}, {"C", T::iftVarchar, 20});
  EXPECT_EQ(ComparePasses(), refused);
  // Named in the warnings as well: the column keeps its type.
  EXPECT_EQ(Warnings(),
            std::vector<std::string>{"Cannot perform safe conversion of T.C datatype from VARCHAR(20) to VARCHAR(10)"});

  // The tables from the first run are still in place, so the same narrowing from 20 to 10 is now
  // compared with the option on. It goes through RDB$FIELDS, where the length is set both in bytes
  // and in characters.
  Wire(dbInterBase, IBVer::st_Firebird_25, true);
  EXPECT_EQ(ComparePasses(),
            "/* Alter Field: T.C: (VARCHAR(20) -> VARCHAR(10)) */\r\n"
            "UPDATE RDB$FIELDS SET\r\n"
            " RDB$FIELD_LENGTH=10, RDB$CHARACTER_LENGTH=10,\r\n"
            " RDB$FIELD_TYPE=37\r\n"
            "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
            "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T');\r\n");
  // The shorter text cuts longer values: that is said too.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Alter Field: T.C: (VARCHAR(20) -> VARCHAR(10))",
                                                  "Column T.C changes from VARCHAR(20) to VARCHAR(10): values may be "
                                                  "cut or lost"}));

  // Firebird 4.0 refuses system-table updates: the option changes nothing.
  Wire(dbInterBase, IBVer::st_Firebird_40, true);
  EXPECT_EQ(ComparePasses(), refused);

  // InterBase 5 has no ALTER COLUMN ... TYPE: without the option the change
  // is named, never left out in silence.
  Wire(dbInterBase, IBVer::st_InterBase_5x);
  EXPECT_EQ(ComparePasses(), refused);
}

// A change to NUMERIC has to write the whole field description: storage type, length, precision,
// scale and subtype. The column's RDB$FIELDS row is found through its RDB$FIELD_SOURCE.
TEST_F(ColumnAlter, FirebirdNumericOverDoubleBySystemTables) {
  Wire(dbInterBase, IBVer::st_Firebird_25, true);
  Col numeric{"C", T::iftNumeric};
  AddTable(M(), "T", {numeric});
  AddTable(Tg(), "T", {{"C", T::iftDoublePrecision}});
  // Col has no precision or scale, so they are set on the master's field once it is in the model.
  auto* m = static_cast<TTblData*>(M().Tbl[0])->Flds[0];
  m->Precision = 12;
  m->Scale = 2;
  // The storage type behind the NUMERIC decides the length and type code: 12 digits do not fit
  // into 32 bits, so BIGINT gives length 8 and type 16. The scale of 2 is stored as -2.
  m->NumericFieldType = T::iftBigInt;
  EXPECT_EQ(ComparePasses(),
            "/* Alter Field: T.C: (DOUBLE PRECISION -> NUMERIC(12,2)) */\r\n"
            "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16,\r\n"
            "RDB$CHARACTER_LENGTH=0, RDB$FIELD_PRECISION=12, RDB$FIELD_SCALE=-2, RDB$FIELD_SUB_TYPE=1\r\n"
            "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
            "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T');\r\n");
}

// The master's column is NOT NULL and the target's is nullable. Which statement adds the
// constraint depends on the version first, and on the conversion option only for the version that
// cannot alter nullability.
TEST_F(ColumnAlter, FirebirdNullabilityByServerVersion) {
  struct Case {
    IBVer Version;
    bool Conversion;
    std::string Script;
  };
  // The heading stands in front of the statement, and also in front of the warning that replaces
  // it, so each expected script begins with it.
  const std::string comment = "/* Alter Field (Null / Not Null)... */\r\n";
  const std::string alter = comment + "ALTER TABLE T ALTER C SET NOT NULL;\r\n\r\n";
  const std::vector<Case> cases = {
      // The version cannot, and no system-table update is allowed: a warning.
      {IBVer::st_Firebird_25, false,
       comment + "/* WARNING: column T.C: NOT NULL is added in the master; the server version cannot add it */\r\n"},
      {IBVer::st_Firebird_25, true,
       comment + "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C' AND "
                 "RDB$RELATION_NAME='T';\r\n\r\n"},
      // Firebird 3 and 4 alter nullability and never update the system tables.
      {IBVer::st_Firebird_30, false, alter},
      {IBVer::st_Firebird_30, true, alter},
      {IBVer::st_Firebird_40, true, alter},
  };
  for (const Case& c : cases) {
    // Every round adds a table T again, so both models are emptied first; otherwise the T of the
    // round before would still be there.
    M().Clear();
    Tg().Clear();
    Wire(dbInterBase, c.Version, c.Conversion);
    OneColumn({"C", T::iftInteger, 0, false}, {"C", T::iftInteger, 0, true});
    // Version and option are printed on failure, since the cases have no names.
    EXPECT_EQ(ComparePasses(), c.Script) << static_cast<int>(c.Version) << c.Conversion;
  }
}

// Firebird 4 changes an identity's kind and drops an identity in place;
// Firebird 3 knows only BY DEFAULT, so the kind is no difference there, and
// what it cannot change is a warning.
TEST_F(ColumnAlter, FirebirdIdentityByServerVersion) {
  // The two letters are the identity kinds of master and target. A case reads from target to
  // master: 'A' against 'D' means the target's BY DEFAULT has to become ALWAYS.
  struct Case {
    IBVer Version;
    char Master;  // 'A', 'D', or '\0' for no identity
    char Target;
    std::string Script;
  };
  const std::vector<Case> cases = {
      {IBVer::st_Firebird_40, 'A', 'D', "ALTER TABLE T ALTER COLUMN C SET GENERATED ALWAYS;\r\n"},
      {IBVer::st_Firebird_40, 'D', 'A', "ALTER TABLE T ALTER COLUMN C SET GENERATED BY DEFAULT;\r\n"},
      {IBVer::st_Firebird_40, '\0', 'A', "ALTER TABLE T ALTER COLUMN C DROP IDENTITY;\r\n"},
      {IBVer::st_Firebird_30, 'A', 'D', ""},
      {IBVer::st_Firebird_30, '\0', 'D',
       "/* WARNING: column T.C: the identity is dropped in the master; the server version cannot drop it */\r\n"},
      {IBVer::st_Firebird_40, 'D', '\0',
       "/* WARNING: column T.C: the column is an identity column in the master; the server cannot make an "
       "existing column one */\r\n"},
  };
  for (const Case& c : cases) {
    M().Clear();
    Tg().Clear();
    Wire(dbInterBase, c.Version);
    // Both sides are NOT NULL, so no nullability statement mixes into the script and the identity
    // is the one difference.
    OneColumn({"C", T::iftInteger, 0, false}, {"C", T::iftInteger, 0, false});
    for (auto [model, kind] : {std::pair{&M(), c.Master}, std::pair{&Tg(), c.Target}}) {
      TFldData* f = static_cast<TTblData*>(model->Tbl[0])->Flds[0];
      // The kind sets two members that belong together: the flag says whether there is an
      // identity, Generated which kind it is. '\0' clears both.
      f->Identity = kind != '\0';
      f->Generated = kind;
    }
    EXPECT_EQ(ComparePasses(), c.Script) << static_cast<int>(c.Version) << c.Master << c.Target;
  }
}

// A NOT NULL column added to a table that exists (and may hold rows) without
// a default is added with a warning in the script; one with a default is not.
TEST_F(ColumnAlter, FirebirdNewNotNullColumnWithoutDefaultIsWarned) {
  Wire(dbInterBase, IBVer::st_Firebird_30);
  // A is on both sides and makes T an existing table. C and D are both new and NOT NULL and differ
  // in the default, so the warning must come from the lacking default alone.
  AddTable(M(), "T", {{"A"}, {"C", T::iftInteger, 0, false}, {"D", T::iftInteger, 0, false, "0"}});
  AddTable(Tg(), "T", {{"A"}});
  const std::string script = ComparePasses();
  const std::string warning = "column T.C is added NOT NULL without a default: rows the table holds get no value for it";
  // The searched text runs without a gap from C's warning over C's ADD to D's ADD. A warning for D
  // would stand between the two statements and make the search fail.
  EXPECT_NE(script.find("/* WARNING: " + warning + " */\r\nALTER TABLE T ADD C INTEGER NOT NULL;\r\n"
                        "ALTER TABLE T ADD D INTEGER DEFAULT 0 NOT NULL;"),
            std::string::npos)
      << script;
  EXPECT_EQ(Warnings(), std::vector<std::string>{warning});
}

// One pair of names shows both kinds of quoting. As literals in a system-table update they stand
// in single quotes with the apostrophe doubled; as identifiers they stand in double quotes, where
// the apostrophe needs no doubling.
TEST_F(ColumnAlter, FirebirdNamesAreQuotedAsIdentifiersAndAsLiterals) {
  Wire(dbInterBase, IBVer::st_Firebird_25, true);
  // The lower-case c matters too: unquoted, Firebird would read it as C and look for another
  // column.
  OneColumn({"c", T::iftInteger, 0, false}, {"c", T::iftInteger, 0, true}, "Ord'ers");
  EXPECT_EQ(ComparePasses(),
            "/* Alter Field (Null / Not Null)... */\r\n"
            "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='c' AND "
            "RDB$RELATION_NAME='Ord''ers';\r\n\r\n");
  M().Clear();
  Tg().Clear();
  // The version changes from 2.5 to 3.0 so that the same difference is written as ALTER TABLE,
  // which uses the names as identifiers.
  Wire(dbInterBase, IBVer::st_Firebird_30);
  OneColumn({"c", T::iftInteger, 0, false}, {"c", T::iftInteger, 0, true}, "Ord'ers");
  EXPECT_EQ(ComparePasses(),
            "/* Alter Field (Null / Not Null)... */\r\n"
            "ALTER TABLE \"Ord'ers\" ALTER \"c\" SET NOT NULL;\r\n\r\n");
}

// Where the server can set a default in place, one statement is enough. In the other run the
// default is given to a temporary domain, whose source and compiled value are then copied from the
// system tables to the column.
TEST_F(ColumnAlter, FirebirdDefaultByAlterOrByATemporaryDomain) {
  Wire(dbInterBase);
  OneColumn({"C", T::iftInteger, 0, true, "5"}, {"C", T::iftInteger});
  EXPECT_EQ(ComparePasses(), "ALTER TABLE T ALTER COLUMN C SET DEFAULT 5;\r\n");

  Wire(dbInterBase, IBVer::st_InterBase_75, true);
  // The order matters: the domain must exist while its two default columns are read and can be
  // dropped only after that. The last update clears the default in the column's own RDB$FIELDS
  // row.
  EXPECT_EQ(ComparePasses(),
            "CREATE DOMAIN IBCXXX INTEGER DEFAULT 5;\r\n"
            "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n"
            "(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where RDB$FIELD_NAME='IBCXXX'),\r\n"
            "RDB$DEFAULT_VALUE=\r\n"
            "(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where RDB$FIELD_NAME='IBCXXX')\r\n"
            "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T';\r\n"
            "DROP DOMAIN IBCXXX;\r\n"
            "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\n"
            "RDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =\r\n"
            "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
            "WHERE RDB$FIELD_NAME = 'C' AND RDB$RELATION_NAME = 'T');\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"DataType conversion: DEFAULT difference /T(C)/"});
}

TEST_F(ColumnAlter, FirebirdSmallerIntegerTypeNeedsTheSystemTables) {
  Wire(dbInterBase, IBVer::st_Firebird_25, true);
  // INTEGER to SMALLINT may lose values, so it takes the system-table way like a shorter VARCHAR:
  // length 2 and type code 7. No character length is written, as the type has none.
  OneColumn({"C", T::iftSmallInt}, {"C", T::iftInteger});
  EXPECT_EQ(ComparePasses(),
            "/* Alter Field: T.C: (INTEGER -> SMALLINT) */\r\n"
            "UPDATE RDB$FIELDS SET\r\n"
            " RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7\r\n"
            "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
            "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T');\r\n");
}

// Checks the rating alone, without a script. The first argument is the wanted type and the second
// the present one: 1 means the new type holds every old value, 0 that nothing changes, and -1 that
// the change is not a safe one.
TEST_F(ColumnAlter, ConversionSafety) {
  Wire(dbInterBase);
  // Makes a field that belongs to no table, since the rating is given two fields and nothing else.
  // The caller owns it; in the one-line checks it lives to the end of the comparison.
  auto fld = [&](T aType, int aLength = 0) {
    auto f = std::make_unique<TFldData>(&M(), nullptr);
    f->FieldType = aType;
    f->CharLength = aLength;
    return f;
  };
  EXPECT_EQ(IBConversionSafety(*fld(T::iftVarchar, 20), *fld(T::iftVarchar, 10)), 1);
  EXPECT_EQ(IBConversionSafety(*fld(T::iftVarchar, 10), *fld(T::iftVarchar, 20)), -1);
  EXPECT_EQ(IBConversionSafety(*fld(T::iftInteger), *fld(T::iftInteger)), 0);
  EXPECT_EQ(IBConversionSafety(*fld(T::iftBigInt), *fld(T::iftInteger)), 1);
  EXPECT_EQ(IBConversionSafety(*fld(T::iftSmallInt), *fld(T::iftInteger)), -1);
  EXPECT_EQ(IBConversionSafety(*fld(T::iftDoublePrecision), *fld(T::iftFloat)), 1);
  EXPECT_EQ(IBConversionSafety(*fld(T::iftVarchar, 10), *fld(T::iftBlob)), -1);
  // The element type is the same on both sides, which alone would give 0. Array bounds on one side
  // must turn that into -1.
  auto withArray = fld(T::iftInteger);
  withArray->EditRare().ArrayBounds = {{1, 10}};
  EXPECT_EQ(IBConversionSafety(*withArray, *fld(T::iftInteger)), -1);
}

// ---- the other dialects ----------------------------------------------------------------------

TEST_F(ColumnAlter, MSSQLConvertsOnlyWhatTheServerAllows) {
  Wire(dbMSSQL);
  // A goes from INTEGER to FLOAT, which the server converts. B goes from DATETIME to INTEGER,
  // which is refused: its statement stays readable inside a comment, and no GO follows it.
  AddTable(M(), "T", {{"A", T::iftFloat}, {"B", T::iftInteger}});
  AddTable(Tg(), "T", {{"A", T::iftInteger}, {"B", T::iftDateTime}});
  EXPECT_EQ(ComparePasses(),
            "ALTER TABLE T ALTER COLUMN A FLOAT NULL\r\nGO\r\n"
            "/* Datatype conversion is not allowed: DATETIME -> INTEGER\r\n"
            "ALTER TABLE T ALTER COLUMN B INTEGER NULL */\r\n");
  // Not symmetric: INTEGER may become TIMESTAMP, FLOAT may not.
  TFldData integer(&M(), nullptr), real(&M(), nullptr), timestamp(&M(), nullptr);
  integer.FieldType = T::iftInteger;
  real.FieldType = T::iftFloat;
  timestamp.FieldType = T::iftTimeStamp;
  // The wanted type comes first and the present one second, as in IBConversionSafety. Exchanging
  // the arguments asks a different question, because the table of allowed conversions is not
  // symmetric.
  EXPECT_TRUE(MSSQLConversionAllowed(timestamp, integer));
  EXPECT_FALSE(MSSQLConversionAllowed(timestamp, real));
}

TEST_F(ColumnAlter, MSSQLDefaults) {
  Wire(dbMSSQL);
  // A has a default in the master only and B in the target only, so one run covers both
  // directions.
  AddTable(M(), "T", {{"A", T::iftInteger, 0, true, "(1)"}, {"B", T::iftInteger}});
  AddTable(Tg(), "T", {{"A", T::iftInteger}, {"B", T::iftInteger, 0, true, "(0)"}});
  // A master column without default adds none.
  EXPECT_EQ(ComparePasses(), "ALTER TABLE T ADD DEFAULT (1) FOR A\r\nGO\r\n");
}

TEST_F(ColumnAlter, MySQLMovesColumnsToTheirMasterPlace) {
  Wire(dbMySQL);
  // Id is the one name in mixed case, and the one that the script puts in back quotes.
  AddTable(M(), "T", {{"Id"}, {"NAME"}, {"CODE"}});
  AddTable(Tg(), "T", {{"CODE"}, {"Id"}, {"NAME"}});
  // The target starts as CODE, Id, NAME. Moving Id to the front gives Id, CODE, NAME; placing NAME
  // after Id gives Id, NAME, CODE, the master's order. Each step counts on the one before it, so
  // the two statements cannot change places.
  EXPECT_EQ(ComparePasses(),
            "ALTER TABLE T MODIFY COLUMN `Id` INTEGER FIRST;\r\n"
            "ALTER TABLE T MODIFY COLUMN NAME INTEGER AFTER `Id`;\r\n");
  // CODE stands last once the two before it have moved: no move of its own.
}

TEST_F(ColumnAlter, MySQLModifiesAChangedColumn) {
  Wire(dbMySQL);
  OneColumn({"C", T::iftVarchar, 20}, {"C", T::iftVarchar, 10});
  // MODIFY COLUMN restates the column's definition, so the new length appears as part of the full
  // type.
  EXPECT_EQ(ComparePasses(), "ALTER TABLE T MODIFY COLUMN C VARCHAR(20);\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Modify column: T(C)/"});
}

TEST_F(ColumnAlter, PostgreSQLTypeDefaultAndNullability) {
  Wire(dbPostgreSQL);
  // Type, default and nullability differ at once. PostgreSQL gets a statement for each, in a fixed
  // order: type, default, then NOT NULL.
  OneColumn({"c", T::iftInteger, 0, false, "1"}, {"c", T::iftSmallInt}, "t");
  EXPECT_EQ(ComparePasses(),
            "ALTER TABLE t ALTER COLUMN c TYPE integer;\r\n"
            "ALTER TABLE t ALTER COLUMN c SET DEFAULT 1;\r\n"
            "ALTER TABLE t ALTER COLUMN c SET NOT NULL;\r\n");
  M().Clear();
  Tg().Clear();
  Wire(dbPostgreSQL);
  // The way back for default and nullability. The types are equal this time, so no TYPE statement
  // may appear.
  OneColumn({"c"}, {"c", T::iftInteger, 0, false, "1"}, "t");
  EXPECT_EQ(ComparePasses(),
            "ALTER TABLE t ALTER COLUMN c DROP DEFAULT;\r\n"
            "ALTER TABLE t ALTER COLUMN c DROP NOT NULL;\r\n");
}

// A serial column against the plain integer column: the column takes the
// target's sequence of it, owned or not and under any name it is owned by,
// or a new one; no type serial is written and no sequence is dropped. A
// sequence of another shape than serial's (a bigint one) takes serial's.
TEST_F(ColumnAlter, PostgreSQLSerialTakesTheColumnsSequence) {
  // The two statements that recur below: def lets the column draw from the sequence, own ties the
  // sequence to the column. A case whose sequence is already owned expects no own.
  const std::string def = "ALTER TABLE public.t ALTER COLUMN id SET DEFAULT nextval('public.t_id_seq'::regclass);\r\n";
  const std::string own = "ALTER SEQUENCE public.t_id_seq OWNED BY public.t.id;\r\n";
  const struct {
    const char* Case;
    T Master;
    // The sequence the target already has, or an empty text for none, in which case the script has
    // to create it.
    const char* Sequence;
    const char* OwnedBy;
    std::string Script;
  } cases[] = {
      {"owned", T::iftSerial, "t_id_seq", "public.t.id", def},
      {"not owned", T::iftSerial, "t_id_seq", "", def + own},
      {"owned under another name", T::iftSerial, "ids", "public.t.id",
       "ALTER TABLE public.t ALTER COLUMN id SET DEFAULT nextval('public.ids'::regclass);\r\n"},
      {"of bigint", T::iftSerial, "ids", "public.t.id",
       "ALTER TABLE public.t ALTER COLUMN id SET DEFAULT nextval('public.ids'::regclass);\r\n"
       "ALTER SEQUENCE public.ids as integer no maxvalue;\r\n"},
      {"none", T::iftSerial, "", "", "CREATE SEQUENCE public.t_id_seq AS integer;\r\n" + def + own},
      {"bigserial", T::iftBigSerial, "t_id_seq", "public.t.id", "ALTER TABLE public.t ALTER COLUMN id TYPE bigint;\r\n" + def},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    M().Clear();
    Tg().Clear();
    Wire(dbPostgreSQL);
    AddTable(M(), "t", {{"id", c.Master, 0, false}}, "public");
    AddTable(Tg(), "t", {{"id", T::iftInteger, 0, false}}, "public");
    // Tests the first character, so the case without a sequence adds no object to the target.
    if (*c.Sequence) {
      auto g = std::make_unique<TGnrData>(&Tg(), nullptr);
      g->SetObjName(c.Sequence);
      g->SetSchema("public");
      g->OwnedBy = c.OwnedBy;
      // As the server holds serial's sequence: of the column's type, the
      // default options.
      g->IncrementBy = "1";
      g->SetCache("1");
      // The sequence type follows the serial: integer for serial, bigint for bigserial, so the
      // bigserial case expects no change of the sequence. The case "of bigint" leaves the type
      // unset and must get "as integer no maxvalue". The string_view makes this a comparison of
      // texts; two char pointers would compare addresses.
      if (std::string_view(c.Case) != "of bigint")
        g->FldData()->FieldType = c.Master == T::iftSerial ? T::iftInteger : T::iftBigInt;
      Tg().AddObj(std::move(g));
    }
    EXPECT_EQ(ComparePasses(), c.Script);
  }
}

// serial and identity columns are altered piece by piece: the integer type,
// the default and its sequence, the NOT NULL the server holds them to, and
// the identity's kind and options; never a type serial, never a DROP NOT
// NULL while the identity stands.
TEST_F(ColumnAlter, PostgreSQLSerialAndIdentityPieces) {
  const std::string head = "ALTER TABLE public.t ALTER COLUMN id";
  // One side's id column. The defaults describe a plain nullable integer, so a case names just
  // what departs from that.
  struct TSide {
    T Type = T::iftInteger;
    bool Nullable = true;
    char Identity = 0;  // 'A' always, 'D' by default
    // The identity's start value. Left empty, the identity's sequence options are not touched at
    // all, which the last case sets against a written start of 1.
    const char* Start = "";
    const char* Default = "";
  };
  struct TCase {
    const char* Case;
    // Inside TCase, T is the target's side. The list of cases stands outside the struct, so T::
    // there is still the field type.
    TSide M, T;
    bool Key = false;  // id is the primary key on both sides
    std::string Script;
  };
  // Order carries weight in these scripts. The default goes before the sequence it draws from,
  // since the server will not drop a sequence still in use; NOT NULL comes before ADD GENERATED,
  // which demands it; and DROP IDENTITY comes before DROP NOT NULL, which an identity column
  // refuses.
  const TCase cases[] = {
      {"serial to integer", {T::iftInteger, false}, {T::iftSerial, false}, false,
       head + " DROP DEFAULT;\r\nDROP SEQUENCE IF EXISTS public.t_id_seq;\r\n"},
      {"serial to integer with a default", {T::iftInteger, false, 0, "", "0"}, {T::iftSerial}, false,
       head + " SET DEFAULT 0;\r\nDROP SEQUENCE IF EXISTS public.t_id_seq;\r\n"},
      {"serial to bigserial", {T::iftBigSerial}, {T::iftSerial}, false,
       head + " TYPE bigint;\r\nALTER SEQUENCE IF EXISTS public.t_id_seq AS bigint;\r\n"},
      {"serial written nullable", {T::iftSerial}, {T::iftSerial, false}, false, ""},
      {"key column written nullable", {T::iftInteger}, {T::iftInteger, false}, true, ""},
      {"key column made nullable", {T::iftInteger}, {T::iftInteger, false}, false, head + " DROP NOT NULL;\r\n"},
      {"identity dropped", {T::iftInteger}, {T::iftInteger, false, 'A'}, false,
       head + " DROP IDENTITY;\r\n" + head + " DROP NOT NULL;\r\n"},
      {"identity dropped, NOT NULL kept", {T::iftInteger, false}, {T::iftInteger, false, 'D'}, false,
       head + " DROP IDENTITY;\r\n"},
      {"identity added", {T::iftInteger, false, 'D', "10"}, {T::iftInteger}, false,
       head + " SET NOT NULL;\r\n" + head + " ADD GENERATED BY DEFAULT AS IDENTITY (start with 10);\r\n"},
      {"identity added over a serial", {T::iftInteger, false, 'A'}, {T::iftSerial}, false,
       head + " DROP DEFAULT;\r\nDROP SEQUENCE IF EXISTS public.t_id_seq;\r\n" + head +
           " ADD GENERATED ALWAYS AS IDENTITY;\r\n"},
      {"identity kind", {T::iftInteger, false, 'D'}, {T::iftInteger, false, 'A'}, false,
       head + " SET GENERATED BY DEFAULT;\r\n"},
      {"identity options", {T::iftBigInt, false, 'A', "5"}, {T::iftBigInt, false, 'A', "1"}, false,
       head + " SET start with 5;\r\n"},
      {"identity options as the server's defaults", {T::iftInteger, false, 'A', "1"}, {T::iftInteger, false, 'A'},
       false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    M().Clear();
    Tg().Clear();
    Wire(dbPostgreSQL);
    for (auto [model, side] : {std::pair{&M(), &c.M}, std::pair{&Tg(), &c.T}}) {
      // The second column, n, is the same on both sides and must leave no trace in the script.
      // Flds[0] is id, kept by reference so that the identity can be set on it.
      TFldData& f = *AddTable(*model, "t", {{"id", side->Type, 0, side->Nullable, side->Default}, {"n"}}, "public")->Flds[0];
      if (side->Identity) {
        f.Identity = true;
        f.Generated = side->Identity;
        if (*side->Start) {
          // The cache is set with the start value so that the start remains the one option that
          // can differ from the server's defaults.
          f.IdentitySeq().SetCache("1");
          f.IdentitySeq().StartWith = side->Start;
        }
      }
      // The key is added to both models, so it is no difference itself. It is there because a key
      // column is NOT NULL whatever its definition says, and a DROP NOT NULL would fail.
      if (c.Key) {
        auto key = std::make_unique<TCtrData>(model);
        key->SetObjName("t_pkey");
        key->SetSchema("public");
        key->SetTblName("t");
        key->SetctType(TConstraintType::ctPKey);
        key->Flds.Add("id", nullptr);
        model->AddObj(std::move(key));
      }
    }
    EXPECT_EQ(ComparePasses(), c.Script);
  }
}

// A column moved to another enum type converts through text, as the server
// requires; a type the master keeps using is not dropped.
TEST_F(ColumnAlter, PostgreSQLEnumColumnToAnotherEnum) {
  Wire(dbPostgreSQL);
  for (TCustomObjs* model : {&M(), &Tg()})
    for (const char* name : {"mood", "feeling"}) {
      // The master lacks mood, so the comparison has to drop it from the target, while feeling is
      // on both sides and stays.
      if (model == &M() && std::string(name) == "mood") continue;
      auto type = std::make_unique<TDmnData>(model);
      type->SetSchema("public");
      type->SetObjName(name);
      type->PGOptions->PGType = true;
      // Both enums have the same labels. Even so PostgreSQL has no direct cast from one enum to
      // another, hence the way through text in the expected USING clause.
      type->PGOptions->EnumLabels = {"sad", "happy"};
      model->AddObj(std::move(type));
    }
  TFldData& m = *AddTable(M(), "t", {{"c", T::iftDomain}}, "public")->Flds[0];
  m.DomainName = "feeling";
  TFldData& t = *AddTable(Tg(), "t", {{"c", T::iftDomain}}, "public")->Flds[0];
  t.DomainName = "mood";
  const std::string script = ComparePasses();
  EXPECT_NE(script.find("ALTER TABLE public.t ALTER COLUMN c TYPE feeling USING c::text::feeling;\r\n"),
            std::string::npos)
      << script;
  const std::size_t alter = script.find("ALTER COLUMN c TYPE");
  const std::size_t drop = script.find("DROP TYPE public.mood");
  ASSERT_NE(drop, std::string::npos) << script;
  // The column must have left mood before the type is dropped, as the server refuses to drop a
  // type that a column still uses.
  EXPECT_LT(alter, drop) << script;
}

TEST_F(ColumnAlter, OracleQuotesAndDropsADefault) {
  Wire(dbOracle);
  OneColumn({"c", T::iftNumber}, {"c", T::iftNumber, 0, true, "0"});
  // Oracle has no clause that removes a default, so it is set to NULL. The lower-case column name
  // needs its quotes; T does not.
  EXPECT_EQ(ComparePasses(), "ALTER TABLE T MODIFY(\"c\" DEFAULT NULL);\r\n");
}

// DB2 alters a column in place; a new type or nullability leaves the table
// waiting for a REORG, which the script runs once per table.
TEST_F(ColumnAlter, DB2AltersAColumnInPlace) {
  // The expected script also serves as the name of the case in a failure message.
  struct Case {
    Col Master, Target;
    std::string Expected;
  };
  const std::string head = "ALTER TABLE S.T ALTER COLUMN C ";
  const std::string reorg = "CALL SYSPROC.ADMIN_CMD('REORG TABLE S.T');\r\n";
  // The REORG follows changes of type and nullability; the two cases that touch just the default
  // expect none.
  const Case cases[] = {
      {{"C", T::iftVarchar, 20}, {"C", T::iftVarchar, 10}, head + "SET DATA TYPE VARCHAR(20);\r\n" + reorg},
      {{"C", T::iftInteger, 0, true, "5"}, {"C", T::iftInteger}, head + "SET DEFAULT 5;\r\n"},
      {{"C", T::iftInteger}, {"C", T::iftInteger, 0, true, "5"}, head + "DROP DEFAULT;\r\n"},
      {{"C", T::iftInteger, 0, false}, {"C", T::iftInteger}, head + "SET NOT NULL;\r\n" + reorg},
      {{"C", T::iftInteger}, {"C", T::iftInteger, 0, false}, head + "DROP NOT NULL;\r\n" + reorg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    M().Clear();
    Tg().Clear();
    Wire(dbDB2);
    AddTable(M(), "T", {c.Master}, "S");
    AddTable(Tg(), "T", {c.Target}, "S");
    EXPECT_EQ(ComparePasses(), c.Expected);
  }
}

TEST_F(ColumnAlter, DB2NamesWhatItCannotAlter) {
  Wire(dbDB2);
  // Both columns start out equal. The master's is then changed through the reference, which works
  // because AddTable returns the table that the model holds.
  TFldData& generated = *AddTable(M(), "T", {{"C", T::iftInteger, 0, false}})->Flds[0];
  AddTable(Tg(), "T", {{"C", T::iftInteger, 0, false}});
  // Generated is set without Identity: together with an expression this makes a computed column,
  // not an identity.
  generated.Generated = 'A';
  generated.EditRare().GeneratedAs = "C2 * 2";
  // The same sentence is expected twice, as a comment in the script and as the warning's name, so
  // a user sees it in either place.
  const std::string what =
      "Column T.C: the GENERATED clause or the LOB options differ (wanted: INTEGER NOT NULL GENERATED ALWAYS AS(C2 * 2)); "
      "DB2 cannot alter them in place, change the column by hand";
  EXPECT_EQ(ComparePasses(), "/* " + what + " */\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{what});
}

// ---- the MS SQL Server rebuild for column order ----------------------------------------------

class ColumnOrderRebuild : public ColumnAlter {
 protected:
  // Tables T (ID, NAME) and C, with T's key, an index on T and a foreign key
  // of C that refers to T; the target holds T's columns the other way round.
  void Build(bool aIdentity) {
    // Wire comes first, as in the other tests; the option for column order is then set on the
    // target's model, and the last test below switches it there too.
    Wire(dbMSSQL);
    Tg().MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition = true;
    AddTable(M(), "T", {{"ID", T::iftInteger, 0, false}, {"NAME", T::iftVarchar, 20}});
    AddTable(Tg(), "T", {{"NAME", T::iftVarchar, 20}, {"ID", T::iftInteger, 0, false}});
    for (TCustomObjs* model : {&M(), &Tg()}) {
      // The lookups by name, GetTable and GetTableField, are reached through TObjs, so the model
      // is cast once for the steps below.
      auto& objs = static_cast<TObjs&>(*model);
      TFldData* id = objs.GetTableField("T", "ID");
      id->Identity = aIdentity;
      // Seed and increment are set even when the column is no identity. The Identity flag decides
      // whether IDENTITY (1, 1) is written.
      id->EditRare().IdentitySeed = id->EditRare().IdentityIncrement = 1;
      AddTable(*model, "C", {{"ID", T::iftInteger, 0, false}, {"T_ID", T::iftInteger}});
      TTblData* t = objs.GetTable("T");
      TCtrData* pk = Key(*model, "PK_T", TConstraintType::ctPKey, "T");
      pk->Flds.Add("ID", nullptr);
      // The dependent object comes first and the one it needs second. These links tell the rebuild
      // what has to go before T can be dropped.
      model->LinkDepend(pk, t);
      TCtrData* fk = Key(*model, "FK_C", TConstraintType::ctFKey, "C");
      fk->Flds.Add("T_ID", nullptr);
      fk->SetRefTblName("T");
      fk->RefFlds.Add("ID", nullptr);
      model->LinkDepend(fk, objs.GetTable("C"));
      model->LinkDepend(fk, t);
      // The foreign key hangs on three objects: its own table C, the table T it refers to, and T's
      // key. It therefore has to be dropped before PK_T and created again after it, as the
      // expected script shows.
      model->LinkDepend(fk, pk);
      auto ix = std::make_unique<TIdxData>(model);
      ix->SetObjName("IX_NAME");
      ix->TblName = "T";
      ix->Flds.Add("NAME", nullptr);
      // AddObj takes ownership and returns the object, so it can be linked in the same statement;
      // ix is empty afterwards.
      model->LinkDepend(model->AddObj(std::move(ix)), t);
      auto trg = std::make_unique<TTrgData>(model);
      trg->SetObjName("TR_T");
      trg->SetOwnName("T");
      trg->BefAft = TBefAftType::baAfter;
      trg->InsUpdDel = {TInsUpdDelType::iudInsert};
      trg->SetBody("BEGIN SET NOCOUNT ON END");
      model->LinkDepend(model->AddObj(std::move(trg)), t);
      auto viw = std::make_unique<TViwData>(model);
      viw->SetObjName("V_T");
      viw->SetBody("SELECT ID, NAME FROM T");
      model->LinkDepend(model->AddObj(std::move(viw)), t);
    }
  }

  // Adds a constraint without columns and returns it. The caller fills in the columns, and for a
  // foreign key the referred table, before anything is compared.
  static TCtrData* Key(TCustomObjs& aModel, const std::string& aName, TConstraintType aType,
                       const std::string& aTable) {
    auto c = std::make_unique<TCtrData>(&aModel);
    c->SetObjName(aName);
    c->SetctType(aType);
    c->SetTblName(aTable);
    return aModel.AddObj(std::move(c));
  }
};

TEST_F(ColumnOrderRebuild, TableComesBackWithItsRowsKeysIndexesTriggersAndViews) {
  // With an identity, both copies of the rows need IDENTITY_INSERT, so that ID keeps its values
  // and C's T_ID still finds its rows. It is switched off after the first copy, as SQL Server
  // allows it for one table at a time in a session.
  Build(true);
  const std::string go = "\r\nGO\r\n";
  // What depends on T goes first, then the rows move through the copy, and
  // the passes that follow create everything again on the new table.
  EXPECT_EQ(ComparePasses(),
            "DROP TRIGGER TR_T" + go +
                "DROP INDEX T.IX_NAME" + go +
                "ALTER TABLE C DROP CONSTRAINT FK_C" + go +
                "ALTER TABLE T DROP CONSTRAINT PK_T" + go +
                "DROP VIEW V_T" + go +
                "CREATE TABLE qor$T(ID INTEGER IDENTITY (1, 1) NOT NULL,\r\nNAME VARCHAR(20) NULL)" + go +
                "SET IDENTITY_INSERT qor$T ON" + go +
                "insert into qor$T(ID, NAME)\r\nselect ID, NAME from T" + go +
                "SET IDENTITY_INSERT qor$T OFF" + go +
                "DROP TABLE T" + go +
                "CREATE TABLE T(ID INTEGER IDENTITY (1, 1) NOT NULL,\r\nNAME VARCHAR(20) NULL)" + go +
                "\r\n"
                "SET IDENTITY_INSERT T ON" + go +
                "insert into T(ID, NAME)\r\nselect ID, NAME from qor$T" + go +
                "SET IDENTITY_INSERT T OFF" + go +
                "DROP TABLE qor$T" + go +
                "/* Create Views... */\r\n"
                "/* Create view: V_T (ViwData.CreateDependDef) */\r\n"
                "CREATE VIEW V_T\r\n AS \r\nSELECT ID, NAME FROM T" + go +
                "\r\n"
                "/* Create index... */\r\n"
                "CREATE INDEX IX_NAME ON T(NAME)" + go +
                "\r\n"
                "/* Create Primary Key... */\r\n"
                "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (ID)" + go +
                "/* Create Foreign Key... */\r\n"
                "ALTER TABLE C ADD CONSTRAINT FK_C FOREIGN KEY (T_ID) REFERENCES T (ID)" + go +
                "CREATE TRIGGER TR_T ON T\r\n AFTER INSERT\r\n AS\r\nBEGIN SET NOCOUNT ON END" + go);
  // The mark sits on the master's table and must be cleared by the rebuild, or a later call would
  // rebuild T once more.
  EXPECT_FALSE(static_cast<TObjs&>(M()).GetTable("T")->UpdateFieldPosition());
}

TEST_F(ColumnOrderRebuild, WithoutIdentityNoIdentityInsert) {
  Build(false);
  const std::string script = ComparePasses();
  EXPECT_EQ(script.find("IDENTITY_INSERT"), std::string::npos);
  // The rows are copied once into the copy and once back.
  int inserts = 0;
  // Adds 1 for every insert statement, as the comparison yields a bool. It goes through the
  // statement list, so text that merely contains the word insert does not count.
  for (const auto& st : exec->StatSeq) inserts += st->Typ == TStatType::stInsert;
  EXPECT_EQ(inserts, 2);
  EXPECT_NE(script.find("DROP TABLE T\r\nGO\r\n"), std::string::npos);
}

TEST_F(ColumnOrderRebuild, KeptTargetObjectsComeBackAsTheyWere) {
  Build(false);
  // Indexes are not compared: the target's own index is created again.
  TCmpObjSetType kinds = TCmpObjSetType::All();
  kinds.Erase(TCmpObjType::coIndex);
  cmp.SetCompareObjects(kinds);
  // The target's index alone is made unique. UNIQUE in the script therefore proves that the index
  // was rebuilt from the target's definition and not from the master's.
  static_cast<TObjs&>(Tg()).GetIndex("T.IX_NAME")->Unique = true;
  const std::string script = ComparePasses();
  EXPECT_NE(script.find("CREATE UNIQUE INDEX IX_NAME ON T(NAME)"), std::string::npos);
}

TEST_F(ColumnOrderRebuild, ALaterRebuildCreatesWhatItDroppedAtOnce) {
  Build(false);
  // The comparison leaves T marked for a new column order; the rebuild runs
  // only afterwards, when the passes that create dependants are through.
  Tg().MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition = false;
  ComparePasses();
  TTblData* t = static_cast<TObjs&>(M()).GetTable("T");
  // Makes sure the comparison left the mark set; without it the direct call below would have
  // nothing to rebuild.
  ASSERT_TRUE(t->UpdateFieldPosition());
  Tg().MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition = true;
  // The statement count before the rebuild. Printing from here leaves out whatever the comparison
  // itself wrote.
  const int first = exec->StatementsCount();
  RecreateTablesForColumnOrder(cmp);
  const std::string script = StatementsText(*exec, first);
  // Dropping the copy is the last step of moving the rows, so whatever is created after this
  // position stands on the finished table.
  const std::size_t copyDropped = script.find("DROP TABLE qor$T");
  ASSERT_NE(copyDropped, std::string::npos) << script;
  for (const char* back : {"CREATE VIEW V_T", "CREATE INDEX IX_NAME ON T(NAME)", "ADD CONSTRAINT PK_T PRIMARY KEY",
                           "ADD CONSTRAINT FK_C FOREIGN KEY", "CREATE TRIGGER TR_T ON T"})
  {
    // A missing statement gives npos, which is larger than any position, so it is tested on its
    // own before the order is.
    const std::size_t at = script.find(back);
    EXPECT_TRUE(at != std::string::npos && at > copyDropped) << back << "\n" << script;
  }
  EXPECT_FALSE(t->UpdateFieldPosition());
}

}  // namespace
}  // namespace qor
