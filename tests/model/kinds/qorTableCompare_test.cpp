// The table passes end to end: models built in code, compared by the
// comparer, written into the statement list of the target's dialect and
// rendered as the script file holds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorDBStructure.h"
#include "access/qorIBSQLExec.h"
#include "access/qorMSSQLExec.h"
#include "access/qorMySQLExec.h"
#include "model/dialects/qorQuoteIdent.h"
#include "access/qorSQL_Exec.h"
#include "model/compare/qorSorvane.h"
#include "access/qorSorvaneExec.h"
#include "access/qorCompareFixture.h"

namespace qor {
namespace {

using enum TDatabaseType;
using T = TDBFieldType;

// Runs the table passes over a master and a target model and compares the resulting script with
// the exact text for each dialect. This function picks the statement list that Wire hands to the
// fixture, with the general list as the fallback. A case wires the dialect, builds tables and
// their dependants, then calls PassesScript for the passes alone or Compare for the full run with
// its header. Keys, indexes and defaults written inside a table statement are flagged ObjCreated,
// and several cases check that flag because it keeps a later pass from creating them again.
std::unique_ptr<TSQLExec> TableDialectExec(TDatabaseType aType) {
  switch (aType) {
    case dbInterBase: return std::make_unique<TIBSQLExec>();
    case dbMySQL: return std::make_unique<TMySQLExec>();
    case dbMSSQL: return std::make_unique<TMSSQLExec>();
    default: return std::make_unique<TSQLExec>();
  }
}

// A column in short form: {"ID", T::iftInteger} gives a nullable column with no length, as the
// last two members have defaults.
struct TblCol {
  std::string Name;
  T Type;
  std::int32_t Length = 0;
  bool Nullable = true;
};

// Its Wire hides the fixture's own, so a case naming just the database type gets the matching
// statement list as well.
class TableCompare : public CompareFixture {
 protected:
  // Each dialect's statement list as these cases write it: MySQL's own
  // among them, the general one for the dialects without their cases here.
  void Wire(TDatabaseType aType) { CompareFixture::Wire(aType, TableDialectExec(aType)); }

  static TTblData* AddTable(TCustomObjs& aModel, const std::string& aName, const std::vector<TblCol>& aCols) {
    auto t = std::make_unique<TTblData>(&aModel);
    t->SetObjName(aName);
    // Taken before the move below empties t; it stays valid because the model then owns the table.
    TTblData* table = t.get();
    for (const TblCol& c : aCols) AddColumn(*table, c);
    EXPECT_NE(aModel.AddObj(std::move(t)), nullptr);
    return table;
  }

  // Gives the column the next free place in the table, so the order of the calls is the column
  // order the passes compare.
  static TFldData* AddColumn(TTblData& aTable, const TblCol& c) {
    auto f = std::make_unique<TFldData>(aTable.Objs(), &aTable);
    f->SetObjName(c.Name);
    f->OwnName = aTable.ObjName();
    f->FieldType = c.Type;
    f->CharLength = c.Length;
    f->Nullable = c.Nullable;
    // Read before the column is added, so positions start at 0, whereas the POSITION clauses in
    // the scripts count from 1.
    f->Position = aTable.Flds.Count();
    // The Add call below reads the name through this pointer, not through f: arguments may be
    // evaluated in any order, and f could already be empty by then.
    TFldData* fld = f.get();
    aTable.Flds.Add(fld->ObjName(), std::move(f));
    return fld;
  }

  // The whole script.
  std::string Compare() {
    // The full run also writes the script header, which PassesScript leaves out.
    EXPECT_TRUE(cmp.CompareDatabases());
    return ScriptText();
  }
};

// One NOT NULL column without a length and one nullable column with a length, so both forms of a
// column text appear in the scripts.
const std::vector<TblCol> kTableT = {{"ID", T::iftInteger, 0, false}, {"NAME", T::iftVarchar, 20}};

TEST_F(TableCompare, NewTableOnFirebird) {
  Wire(dbInterBase);
  AddTable(M(), "T", kTableT);
  // Firebird leaves a nullable column unmarked: NAME carries no NULL, while ID says NOT NULL.
  EXPECT_EQ(Compare(),
            "SET SQL DIALECT 3;\r\n\r\n"
            "SET AUTODDL ON;\r\n\r\n"
            "/* Create Table... */\r\n"
            "CREATE TABLE T(ID INTEGER NOT NULL,\r\n"
            "NAME VARCHAR(20));\r\n\r\n"
            "\r\n"
            "\r\n");
  EXPECT_TRUE(errors.empty());
}

TEST_F(TableCompare, NewTableOnMySQLCarriesItsKeysAndEngine) {
  Wire(dbMySQL);
  TTblData* t = AddTable(M(), "T", kTableT);
  t->EditMySQLOptions().Engine = "InnoDB";
  auto pk = std::make_unique<TCtrData>(&M());
  pk->SetObjName("PK_T");
  pk->SetctType(TConstraintType::ctPKey);
  pk->SetTblName("T");
  // A null field object is enough here, as the key needs just the column's name.
  pk->Flds.Add("ID", nullptr);
  TCtrData* key = M().AddObj(std::move(pk));
  auto ix = std::make_unique<TIdxData>(&M());
  ix->SetObjName("IX_Name");
  ix->TblName = "T";
  // A descending prefix: MySQL wants the length right after the name.
  auto prefix = std::make_unique<TFldData>(&M(), nullptr);
  // Sort type 2 renders as DESC. The CharLength below is the indexed prefix, 10 characters of the
  // 20 in NAME, hence NAME(10) DESC.
  prefix->IndexSortType = 2;
  prefix->CharLength = 10;
  ix->Flds.Add("NAME", std::move(prefix));
  // Without a field object the column is written plain, with neither prefix nor direction.
  ix->Flds.Add("ID", nullptr);
  TIdxData* index = M().AddObj(std::move(ix));
  // The key and the index stand inside the CREATE TABLE, before the engine. IX_Name gets
  // backquotes for its mixed case, PK_T does not.
  EXPECT_EQ(PassesScript(),
            "/* Create Table... */\r\n"
            "CREATE TABLE T(ID INTEGER NOT NULL,\r\n"
            "NAME VARCHAR(20),\r\n"
            "CONSTRAINT PK_T PRIMARY KEY(ID),\r\n"
            "KEY `IX_Name` (NAME(10) DESC, ID))\r\n"
            "ENGINE=InnoDB;\r\n\r\n"
            "\r\n"
            "\r\n");
  // Written inline, the key and the index are not created again.
  EXPECT_TRUE(key->ObjCreated());
  EXPECT_TRUE(index->ObjCreated());
}

// The pass that makes new MySQL tables finds each table's keys through the
// hashes of their tables' names: tables whose names share a hash still get
// only their own keys.
TEST_F(TableCompare, NewMySQLTablesOfOneNameHashGetOnlyTheirOwnKeys) {
  // Maps each hash to the first name that gave it, so that a later name with the same hash can be
  // paired with it.
  std::unordered_map<std::uint32_t, std::string> seen;
  std::string first, second;
  // Tries T0, T1, T2 and so on until second is filled. With 32-bit hashes spread evenly, a pair
  // turns up after roughly eighty thousand names, so the search stays short.
  for (int i = 0; second.empty(); ++i) {
    std::string name = "T" + std::to_string(i);
    // The hash is cut to 32 bits; at the full width of a 64-bit std::hash, a search like this
    // would be hopeless.
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
    // The generated names all differ, so a refused insertion means two different names share one
    // hash.
    if (auto [it, added] = seen.emplace(hash, name); !added) {
      first = it->second;
      second = std::move(name);
    }
  }
  Wire(dbMySQL);
  // OTHER is an ordinary third table beside the colliding pair.
  for (const std::string& name : {first, second, std::string("OTHER")}) {
    AddTable(M(), name, kTableT);
    auto pk = std::make_unique<TCtrData>(&M());
    pk->SetObjName("PK_" + name);
    pk->SetctType(TConstraintType::ctPKey);
    pk->SetTblName(name);
    pk->Flds.Add("ID", nullptr);
    M().AddObj(std::move(pk));
    auto ix = std::make_unique<TIdxData>(&M());
    ix->SetObjName("IX_" + name);
    ix->TblName = name;
    ix->Flds.Add("NAME", nullptr);
    M().AddObj(std::move(ix));
  }
  const std::string script = PassesScript();
  for (const std::string& name : {first, second, std::string("OTHER")}) {
    // The opening parenthesis ends the name, so a search for T12 cannot stop at T123.
    const std::size_t at = script.find("CREATE TABLE " + name + "(");
    ASSERT_NE(at, std::string::npos) << script;
    // Takes the text up to the terminator, leaving out the semicolon. No engine is set, so the
    // statement ends at the closing parenthesis.
    const std::string create = script.substr(at, script.find(";\r\n", at) - at);
    // Compared whole: a key or index taken from the table with the same hash would add a line
    // here, and a missed one would remove a line.
    EXPECT_EQ(create,
              "CREATE TABLE " + name + "(ID INTEGER NOT NULL,\r\n" + "NAME VARCHAR(20),\r\n" + "CONSTRAINT PK_" + name +
                  " PRIMARY KEY(ID),\r\n" + "KEY IX_" + name + " (NAME))");
  }
}

TEST_F(TableCompare, NewTableOnMSSQLEndsWithGo) {
  Wire(dbMSSQL);
  AddTable(M(), "T", kTableT);
  // NAME is marked NULL explicitly in this dialect, and GO on its own line replaces the semicolon.
  EXPECT_EQ(PassesScript(),
            "/* Create Table... */\r\n"
            "CREATE TABLE T(ID INTEGER NOT NULL,\r\n"
            "NAME VARCHAR(20) NULL)\r\nGO\r\n\r\n"
            "\r\n"
            "\r\n");
}

TEST_F(TableCompare, AddedAndDroppedColumnsRenumberPositions) {
  Wire(dbInterBase);
  AddTable(M(), "T", {{"ID", T::iftInteger}, {"NAME", T::iftVarchar, 20}, {"EMAIL", T::iftVarchar, 50}});
  AddTable(Tg(), "T", {{"ID", T::iftInteger}, {"NAME", T::iftVarchar, 20}, {"Old", T::iftInteger}});
  // EMAIL is added behind Old and Old is then dropped, which already leaves ID, NAME, EMAIL. The
  // positions are still written for all three columns, after the add and the drop.
  EXPECT_EQ(PassesScript(),
            "ALTER TABLE T ADD EMAIL VARCHAR(50);\r\n\r\n"
            "/* Drop table-fields... */\r\n"
            "ALTER TABLE T DROP \"Old\";\r\n\r\n"
            "\r\n"
            "ALTER TABLE T ALTER COLUMN ID POSITION 1;\r\n\r\n"
            "ALTER TABLE T ALTER COLUMN NAME POSITION 2;\r\n\r\n"
            "ALTER TABLE T ALTER COLUMN EMAIL POSITION 3;\r\n\r\n");
  // Column statements are captioned by table and column, although the SQL itself is an ALTER
  // TABLE.
  EXPECT_EQ(Captions()[0], "T (EMAIL): create");
  // an added column is named a create, the dropped one a drop, not "alter"
  const std::vector<std::string> captions = Captions();
  EXPECT_NE(std::find(captions.begin(), captions.end(), "T (Old): drop"), captions.end());
}

TEST_F(TableCompare, ReorderedColumnsOnFirebird) {
  Wire(dbInterBase);
  AddTable(M(), "T", {{"A", T::iftInteger}, {"B", T::iftInteger}});
  AddTable(Tg(), "T", {{"B", T::iftInteger}, {"A", T::iftInteger}});
  // A put first puts B second: B is not placed again.
  EXPECT_EQ(PassesScript(), "ALTER TABLE T ALTER COLUMN A POSITION 1;\r\n\r\n");
  // Moving a column with ALTER COLUMN is ordinary DDL, so no warning is recorded, unlike the
  // system table updates of the next case.
  EXPECT_EQ(cmp.WrnScript().Count(), 0);
}

TEST_F(TableCompare, ReorderedColumnsOnInterBase5UpdateTheSystemTable) {
  Wire(dbInterBase);
  // The version is set on the target, since that is the server the script runs on.
  Tg().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_InterBase_5x;
  AddTable(M(), "T", {{"A", T::iftInteger}, {"B", T::iftInteger}});
  AddTable(Tg(), "T", {{"B", T::iftInteger}, {"A", T::iftInteger}});
  // Setting one row's position does not shift the other rows, so B needs its own update here,
  // while a single POSITION statement was enough above.
  EXPECT_EQ(PassesScript(),
            "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 1\r\n"
            " WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'A';\r\n\r\n"
            "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 2\r\n"
            " WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'B';\r\n\r\n");
  // Each direct system-table update is a warning with its statement.
  ASSERT_EQ(cmp.WrnScript().Count(), 2);
  // The warning list holds the statement itself, so the first warning leads to the first update.
  EXPECT_EQ(cmp.WrnScript()[0], exec->GetStatement(0));
}

TEST_F(TableCompare, ColumnNamesMatchWithoutCaseOnMSSQLOnly) {
  for (TDatabaseType type : {dbMSSQL, dbInterBase}) {
    // The loop uses the same two models twice; without clearing, the second round would find the
    // tables of the first.
    master.Objs()->Clear();
    target.Objs()->Clear();
    Wire(type);
    // Identifiers are declared case-sensitive in both models, and SQL Server columns are matched
    // without case all the same.
    for (TCustomObjs* model : {&M(), &Tg()})
      model->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
    AddTable(M(), "T", {{"Name", T::iftInteger}});
    AddTable(Tg(), "T", {{"NAME", T::iftInteger}});
    const std::string script = PassesScript();
    if (type == dbMSSQL) {
      EXPECT_EQ(script, "");
    } else {
      // To Firebird, "Name" and NAME are two columns. The new one is added before the old one
      // goes, so the table is never left without a column.
      EXPECT_EQ(script,
                "ALTER TABLE T ADD \"Name\" INTEGER;\r\n\r\n"
                "/* Drop table-fields... */\r\n"
                "ALTER TABLE T DROP NAME;\r\n\r\n"
                "\r\n"
                "ALTER TABLE T ALTER COLUMN \"Name\" POSITION 1;\r\n\r\n");
    }
  }
}

TEST_F(TableCompare, DroppedTablesFollowOneReconnect) {
  Wire(dbInterBase);
  AddTable(M(), "T", kTableT);
  AddTable(Tg(), "T", kTableT);
  AddTable(Tg(), "X", kTableT);
  AddTable(Tg(), "Y", kTableT);
  // X and Y share a single COMMIT WORK ahead of the first drop; T exists on both sides and is left
  // alone.
  EXPECT_EQ(PassesScript(),
            "COMMIT WORK;\r\n\r\n"
            "/* Drop tables... */\r\n"
            "DROP TABLE X;\r\n\r\n"
            "DROP TABLE Y;\r\n\r\n"
            "\r\n");
}

TEST_F(TableCompare, NothingDroppedNoReconnect) {
  Wire(dbInterBase);
  // With equal tables the drop pass has nothing to do, and it must not leave a lone COMMIT WORK
  // behind.
  AddTable(M(), "T", kTableT);
  AddTable(Tg(), "T", kTableT);
  EXPECT_EQ(PassesScript(), "");
}

TEST_F(TableCompare, GlobalTemporaryChangeRecreatesWithDependantsAndWarns) {
  Wire(dbInterBase);
  TTblData* mt = AddTable(M(), "T", kTableT);
  // The one difference between the two tables. It cannot be altered in place here, so the table is
  // replaced.
  mt->GlobalTemporary = true;
  TTblData* tt = AddTable(Tg(), "T", kTableT);
  // An index on the target table goes with it: InterBase/Firebird reconnects
  // before the index is dropped, and the index pass creates it again.
  auto mix = std::make_unique<TIdxData>(&M());
  mix->SetObjName("IX_T");
  mix->TblName = "T";
  mix->Flds.Add("NAME", nullptr);
  TIdxData* masterIndex = M().AddObj(std::move(mix));
  auto tix = std::make_unique<TIdxData>(&Tg());
  tix->SetObjName("IX_T");
  tix->TblName = "T";
  tix->Flds.Add("NAME", nullptr);
  TIdxData* targetIndex = Tg().AddObj(std::move(tix));
  // This link is how the drop of T learns about IX_T; the index has to go before its table.
  Tg().LinkDepend(targetIndex, tt);

  EXPECT_EQ(PassesScript(),
            "COMMIT WORK;\r\n\r\n"
            "/* Drop: IX_T (TIdxData) */\r\n"
            "DROP INDEX IX_T;\r\n\r\n"
            "DROP TABLE T;\r\n\r\n"
            "CREATE GLOBAL TEMPORARY TABLE T(ID INTEGER NOT NULL,\r\n"
            "NAME VARCHAR(20));\r\n\r\n"
            "\r\n"
            "/* Create index... */\r\n"
            "CREATE INDEX IX_T ON T(NAME);\r\n\r\n"
            "\r\n");
  // Captions show the order in short: reconnect, dependant dropped, table dropped, table created,
  // dependant created again.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"RECONNECT", "IX_T: drop", "T: drop", "T: create", "IX_T: create"}));
  EXPECT_TRUE(masterIndex->ObjCreated());
  EXPECT_TRUE(targetIndex->ObjCreated());
  // Two objects are dropped but one warning is given, because the table is the one that loses
  // data.
  ASSERT_EQ(cmp.WrnScript().Count(), 1);
  // Names holds the warning's text, while the index operator gives the statement it belongs to.
  EXPECT_EQ(cmp.WrnScript().Names(0),
            "Table T is dropped and created again to change GLOBAL TEMPORARY: its data is lost");
  // The warning points at the table's DROP.
  EXPECT_EQ(cmp.WrnScript()[0], exec->GetStatement(2));
  // Index 2 is the third caption above, "T: drop".
  EXPECT_EQ(JoinLines(exec->GetStatement(2)->Text()), "DROP TABLE T");
}

TEST_F(TableCompare, ComputedColumnsFollowTheirTable) {
  Wire(dbInterBase);
  TTblData* t = AddTable(M(), "T", {{"A", T::iftInteger}});
  // A computed column declares no type of its own; the body set below is what gets rendered.
  TFldData* c = AddColumn(*t, {"C", T::iftUnknown});
  c->SetBody("(A * 2)");
  // Records that C is computed from column A of the same table.
  M().LinkDepend(c, t, "A");
  // C is left out of the CREATE TABLE and follows in its own ALTER, once A exists. The positions
  // of both columns are then written.
  EXPECT_EQ(PassesScript(),
            "/* Create Table... */\r\n"
            "CREATE TABLE T(A INTEGER);\r\n\r\n"
            "\r\n"
            "ALTER TABLE T ADD C COMPUTED BY (A * 2);\r\n\r\n"
            "\r\n"
            "ALTER TABLE T ALTER COLUMN A POSITION 1;\r\n\r\n"
            "ALTER TABLE T ALTER COLUMN C POSITION 2;\r\n\r\n");
}

TEST_F(TableCompare, DroppedColumnTakesItsComputedColumnFirst) {
  Wire(dbInterBase);
  AddTable(M(), "T", {{"B", T::iftInteger}});
  TTblData* t = AddTable(Tg(), "T", {{"A", T::iftInteger}, {"B", T::iftInteger}});
  TFldData* c = AddColumn(*t, {"C", T::iftUnknown});
  c->SetBody("(A * 2)");
  // The drop pass needs this link to see that C uses A and must be dropped first.
  Tg().LinkDepend(c, t, "A");
  // The master lacks C as well, yet C is dropped once: having gone ahead of A, it is not dropped
  // again on its own account.
  EXPECT_EQ(PassesScript(),
            "/* Drop table-fields... */\r\n"
            "/* Drop T(C) for drop T(A) */\r\n"
            "ALTER TABLE T DROP C;\r\n\r\n"
            "ALTER TABLE T DROP A;\r\n\r\n"
            "\r\n"
            "ALTER TABLE T ALTER COLUMN B POSITION 1;\r\n\r\n");
}

TEST_F(TableCompare, NotNullColumnOnMSSQLCarriesItsDefault) {
  Wire(dbMSSQL);
  TTblData* t = AddTable(M(), "T", {{"ID", T::iftInteger}, {"FLAG", T::iftInteger, 0, false}});
  auto df = std::make_unique<TCtrData>(&M());
  df->SetObjName("DF_T_FLAG");
  df->SetctType(TConstraintType::ctDefault);
  df->SetTblName("T");
  df->SetBody("(0)");
  df->Flds.Add("FLAG", nullptr);
  TCtrData* dflt = M().AddObj(std::move(df));
  // Ties the default to FLAG, the column whose ADD statement has to carry it.
  M().LinkDepend(dflt, t, "FLAG");
  AddTable(Tg(), "T", {{"ID", T::iftInteger}});
  // SQL Server refuses a NOT NULL column without a default on a table that has rows, so the
  // constraint goes into the same statement and not into a later one.
  EXPECT_EQ(PassesScript(), "ALTER TABLE T ADD FLAG INTEGER NOT NULL CONSTRAINT DF_T_FLAG DEFAULT (0)\r\nGO\r\n\r\n");
  EXPECT_TRUE(dflt->ObjCreated());
}

// A column whose text cannot be rendered.
class TBrokenFld : public TFldData {
 public:
  using TFldData::TFldData;
  // The exception's text reappears at the end of the error message the last case expects.
  std::string CreateDef() const override { throw std::runtime_error("cannot render"); }
};

TEST_F(TableCompare, FailedColumnIsAnErrorOfTheComparer) {
  Wire(dbInterBase);
  TTblData* t = AddTable(M(), "T", {{"ID", T::iftInteger}});
  // Built by hand because AddColumn makes plain TFldData objects.
  auto broken = std::make_unique<TBrokenFld>(&M(), t);
  broken->SetObjName("BAD");
  broken->OwnName = "T";
  t->Flds.Add("BAD", std::move(broken));
  // GOOD comes after the failing column, so its statement shows that the pass carries on after the
  // error.
  AddColumn(*t, {"GOOD", T::iftInteger});
  AddTable(Tg(), "T", {{"ID", T::iftInteger}});
  const std::string script = PassesScript();
  EXPECT_NE(script.find("ALTER TABLE T ADD GOOD INTEGER;"), std::string::npos);
  // The error names the table and the column and ends with the exception's text. It reaches both
  // the error callback and the message manager's count.
  EXPECT_EQ(errors, std::vector<std::string>{"Create field: T/BAD: cannot render"});
  EXPECT_EQ(cmp.MsgManager()->ErrCount(), 1);
}

}  // namespace
}  // namespace qor
