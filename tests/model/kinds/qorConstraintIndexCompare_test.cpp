// Constraints and indexes end to end: models built in code, compared by the
// comparer, written into a statement list of the target's dialect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "access/qorCompareFixture.h"

namespace qor {
namespace {

using enum TDatabaseType;
using enum TConstraintType;
using T = TDBFieldType;

// One constraint as the tests write it, filled by position in a brace list. The last two members
// have defaults, so primary keys and checks stop after Cols and only foreign keys name a
// referenced table and its columns.
struct Key {
  std::string Name;
  TConstraintType Type;
  std::string Table;
  std::vector<std::string> Cols;
  std::string RefTable = {};
  std::vector<std::string> RefCols = {};
};

// M() holds the wanted state and Tg() the state to be changed: what only M() has is created, what
// only Tg() has is dropped. Each test wires a dialect, fills the models, and compares the
// statements collected in exec, or calls Def and DropDef directly.
class ConstraintCompare : public CompareFixture {
 protected:
  // Hides the two-argument Wire of the base and passes it a new TDialectExec of the same type, so
  // a test that loops over cases starts each turn with an empty statement list.
  void Wire(TDatabaseType aType) {
    CompareFixture::Wire(aType, std::make_unique<TDialectExec>(aType));
    for (TCustomObjs* model : {&M(), &Tg()})
      model->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  }

  // Builds a table of integer columns. {"ID", "T_ID"} gives ID INTEGER NOT NULL and T_ID INTEGER,
  // the texts the creation test expects.
  static TTblData* AddTable(TCustomObjs& aModel, const std::string& aName, const std::vector<std::string>& aCols) {
    auto t = std::make_unique<TTblData>(&aModel);
    t->SetObjName(aName);
    for (const std::string& c : aCols) {
      auto f = std::make_unique<TFldData>(&aModel, t.get());
      f->SetObjName(c);
      f->OwnName = aName;
      f->FieldType = T::iftInteger;
      // Nullability hangs on the exact name: only a column called ID is NOT NULL.
      f->Nullable = c != "ID";
      // Read before the column is added, so positions start at 0: the first column gets 0, the
      // second 1.
      f->Position = t->Flds.Count();
      t->Flds.Add(c, std::move(f));
    }
    // The model takes the table over; callers get a plain pointer they must not delete.
    return aModel.AddObj(std::move(t));
  }

  // Files a constraint with the links the script parsers record: to its
  // table and columns, to the referenced table and columns, and from a
  // foreign key to the key it refers to.
  static TCtrData* AddKey(TCustomObjs& aModel, const Key& k) {
    auto c = std::make_unique<TCtrData>(&aModel);
    c->SetObjName(k.Name);
    c->SetctType(k.Type);
    c->SetTblName(k.Table);
    // The constraint's own lists hold names with no objects. The ties to real columns are made
    // below by Link, from the columns of the table.
    for (const std::string& f : k.Cols) c->Flds.Add(f, nullptr);
    c->SetRefTblName(k.RefTable);
    for (const std::string& f : k.RefCols) c->RefFlds.Add(f, nullptr);
    // The constraint is filed before it is linked. From here on c is empty and only ctr may be
    // used.
    TCtrData* ctr = aModel.AddObj(std::move(c));
    auto& objs = static_cast<TObjs&>(aModel);
    // The table has to be in the model already. If it is not, the constraint is still filed but
    // stays without links.
    Link(aModel, ctr, objs.GetTable(k.Table), k.Cols);
    if (k.Type == ctFKey) {
      Link(aModel, ctr, objs.GetTable(k.RefTable), k.RefCols);
      // Finds only keys filed earlier, so a test must add the primary key before the foreign keys
      // that refer to it. With the order reversed the foreign key would have no link to the key,
      // and the comparer could not learn from it that dropping the key affects the foreign key.
      for (auto& entry : aModel.Ctr) {
        auto* key = dynamic_cast<TCtrData*>(entry.Obj.get());
        if (key && key->ctType() == ctPKey && key->TblName() == k.RefTable) aModel.LinkDepend(ctr, key);
      }
    }
    return ctr;
  }

  // Records that aUser depends on the table and on each named column. A missing table is skipped
  // without an error, which lets a test file a constraint whose tables it never added.
  static void Link(TCustomObjs& aModel, TDbObj* aUser, TTblData* aTable, const std::vector<std::string>& aCols) {
    if (!aTable) return;
    aModel.LinkDepend(aUser, aTable);
    for (const std::string& f : aCols) aModel.LinkDepend(aUser, aTable->Flds.FindObject(f));
  }

  // The counterpart of AddKey for indexes: the table must be added first for the links to be made,
  // and the model owns the index that the returned pointer refers to.
  static TIdxData* AddIndex(TCustomObjs& aModel, const std::string& aName, const std::string& aTable,
                            const std::vector<std::string>& aCols) {
    auto x = std::make_unique<TIdxData>(&aModel);
    x->SetObjName(aName);
    x->TblName = aTable;
    for (const std::string& f : aCols) x->Flds.Add(f, nullptr);
    TIdxData* idx = aModel.AddObj(std::move(x));
    Link(aModel, idx, static_cast<TObjs&>(aModel).GetTable(aTable), aCols);
    return idx;
  }

  std::string Compare() {
    // An EXPECT rather than an ASSERT, as ASSERT cannot be used in a function that returns a
    // value. After a failure the text is still returned and compared.
    EXPECT_TRUE(cmp.CompareDatabases());
    return StatementsText(*exec);
  }

  // What the passes after the script header wrote.
  std::string ComparePasses() { return StatementsText(*exec, CompareFromPasses()); }
};

// ---- constraints ------------------------------------------------------------------------

TEST_F(ConstraintCompare, NewTablesWithKeysOnFirebird) {
  // Tg() stays empty, so everything in M() is new. C is written before T although T was added
  // first. That order does no harm, because the keys follow in statements of their own: PK_T
  // exists by the time FK_C_T refers to it.
  Wire(dbInterBase);
  AddTable(M(), "T", {"ID"});
  AddTable(M(), "C", {"ID", "T_ID"});
  AddKey(M(), {"PK_T", ctPKey, "T", {"ID"}});
  AddKey(M(), {"FK_C_T", ctFKey, "C", {"T_ID"}, "T", {"ID"}});
  EXPECT_EQ(Compare(),
            "SET SQL DIALECT 3;\r\n"
            "SET AUTODDL ON;\r\n"
            "/* Create Table... */\r\n"
            "CREATE TABLE C(ID INTEGER NOT NULL,\r\n"
            "T_ID INTEGER);\r\n"
            "\r\n"
            "CREATE TABLE T(ID INTEGER NOT NULL);\r\n"
            "\r\n"
            "\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID);\r\n"
            "/* Create Foreign Key... */\r\n"
            "RECONNECT;\r\n"
            "ALTER TABLE C ADD CONSTRAINT FK_C_T FOREIGN KEY (T_ID) REFERENCES T (ID);\r\n");
}

// FK_C1 is equal in both models and is still dropped and created again, because PK_T cannot go
// while a foreign key refers to it. FK_C2 has two reasons to be dropped, its own change and the
// key's, yet must appear in a single DROP.
TEST_F(ConstraintCompare, DroppedPrimaryKeyTakesItsForeignKeysOnce) {
  Wire(dbInterBase);
  for (TCustomObjs* model : {&M(), &Tg()}) {
    AddTable(*model, "T", {"ID"});
    AddTable(*model, "C1", {"ID", "T_ID"});
    AddTable(*model, "C2", {"ID", "T_ID"});
  }
  // The key is renamed; one foreign key changes as well.
  AddKey(M(), {"PK_T2", ctPKey, "T", {"ID"}});
  AddKey(M(), {"FK_C1", ctFKey, "C1", {"T_ID"}, "T", {"ID"}});
  // The action is set after filing, through the returned pointer. It is the only difference
  // between the two FK_C2.
  AddKey(M(), {"FK_C2", ctFKey, "C2", {"T_ID"}, "T", {"ID"}})->OnDelete = TUDAction::udaCascade;
  AddKey(Tg(), {"PK_T", ctPKey, "T", {"ID"}});
  AddKey(Tg(), {"FK_C1", ctFKey, "C1", {"T_ID"}, "T", {"ID"}});
  AddKey(Tg(), {"FK_C2", ctFKey, "C2", {"T_ID"}, "T", {"ID"}});
  EXPECT_EQ(ComparePasses(),
            "RECONNECT;\r\n"
            "ALTER TABLE C1 DROP CONSTRAINT FK_C1;\r\n"
            "ALTER TABLE C2 DROP CONSTRAINT FK_C2;\r\n"
            "ALTER TABLE T DROP CONSTRAINT PK_T;\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (ID);\r\n"
            "/* Create Foreign Key... */\r\n"
            "RECONNECT;\r\n"
            "ALTER TABLE C1 ADD CONSTRAINT FK_C1 FOREIGN KEY (T_ID) REFERENCES T (ID);\r\n"
            "ALTER TABLE C2 ADD CONSTRAINT FK_C2 FOREIGN KEY (T_ID) REFERENCES T (ID) ON DELETE CASCADE;\r\n");
}

TEST_F(ConstraintCompare, ChangedChecksFollowTheCheckKind) {
  for (bool checks : {true, false}) {
    // The models outlive a turn of the loop. Without clearing them the second turn would add T and
    // CHK_A to models that already hold them.
    M().Clear();
    Tg().Clear();
    Wire(dbInterBase);
    for (TCustomObjs* model : {&M(), &Tg()}) AddTable(*model, "T", {"ID", "A"});
    // A check names no columns here, so it is linked to its table alone.
    AddKey(M(), {"CHK_A", ctCheck, "T", {}})->SetBody("(A > 0)");
    AddKey(Tg(), {"CHK_A", ctCheck, "T", {}})->SetBody("(A >= 0)");
    TCmpObjSetType kinds = TCmpObjSetType::All();
    // With the check kind taken out of the set, the same difference must yield no statement at
    // all.
    if (!checks) kinds.Erase(TCmpObjType::coCheck);
    cmp.SetCompareObjects(kinds);
    EXPECT_EQ(ComparePasses(), checks ? "ALTER TABLE T DROP CONSTRAINT CHK_A;\r\n"
                                        "/* Create Check... */\r\n"
                                        "ALTER TABLE T ADD CONSTRAINT CHK_A CHECK(A > 0);\r\n"
                                      : "");
  }
}

// The expected block compares each check's source with K character by character. Blanks outside
// quotes are skipped, so (A > 0) matches A>0, while Q remembers an open quote and keeps blanks
// inside literals significant. K, CHECK(A>0), has 10 characters: P starts at 1 and must end at 11.
// A longer source fails inside the loop, a shorter one leaves P too low.
TEST_F(ConstraintCompare, UnnamedConstraintsPairByTheirText) {
  Wire(dbInterBase);
  for (TCustomObjs* model : {&M(), &Tg()}) AddTable(*model, "T", {"ID", "A"});
  AddKey(M(), {"", ctPKey, "T", {"ID"}});
  AddKey(Tg(), {"", ctPKey, "T", {"ID"}});
  // Firebird keeps a check in more than one trigger, so the query can return the same name
  // repeatedly. ORDER BY 1 brings those rows together and C IS DISTINCT FROM F counts the name
  // once. Two different checks with the same text give N = 2, and then nothing is dropped, as the
  // block cannot tell which one is meant.
  AddKey(Tg(), {"", ctCheck, "T", {}})->SetBody("(A > 0)");
  // The equal keys pair; the check is found by its text, blanks outside its
  // literals aside, and dropped by the name the server gave it, where one
  // alone has that text.
  EXPECT_EQ(ComparePasses(),
            "EXECUTE BLOCK AS\r\n"
            "DECLARE VARIABLE C TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
            "DECLARE VARIABLE F TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
            "DECLARE VARIABLE S BLOB SUB_TYPE TEXT;\r\n"
            "DECLARE VARIABLE K VARCHAR(10) CHARACTER SET UTF8 = 'CHECK(A>0)';\r\n"
            "DECLARE VARIABLE CH VARCHAR(1) CHARACTER SET UTF8;\r\n"
            "DECLARE VARIABLE Q VARCHAR(1) CHARACTER SET UTF8;\r\n"
            "DECLARE VARIABLE I INTEGER;\r\n"
            "DECLARE VARIABLE L INTEGER;\r\n"
            "DECLARE VARIABLE P INTEGER;\r\n"
            "DECLARE VARIABLE OK INTEGER;\r\n"
            "DECLARE VARIABLE N INTEGER = 0;\r\n"
            "BEGIN\r\n"
            "  FOR SELECT RC.RDB$CONSTRAINT_NAME, TR.RDB$TRIGGER_SOURCE FROM RDB$RELATION_CONSTRAINTS RC\r\n"
            "    JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME\r\n"
            "    JOIN RDB$TRIGGERS TR ON TR.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\r\n"
            "    WHERE RC.RDB$RELATION_NAME = 'T' AND RC.RDB$CONSTRAINT_TYPE = 'CHECK'\r\n"
            "    ORDER BY 1\r\n"
            "    INTO :F, :S DO\r\n"
            "  BEGIN\r\n"
            "    I = 1; P = 1; Q = ''; OK = 1; L = CHAR_LENGTH(S);\r\n"
            "    WHILE (OK = 1 AND I <= L) DO\r\n"
            "    BEGIN\r\n"
            "      CH = SUBSTRING(S FROM I FOR 1);\r\n"
            "      IF (NOT (Q = '' AND CH IN (' ', ASCII_CHAR(9), ASCII_CHAR(10), ASCII_CHAR(13)))) THEN\r\n"
            "      BEGIN\r\n"
            "        IF (P > CHAR_LENGTH(K)) THEN OK = 0;\r\n"
            "        ELSE IF (CH <> SUBSTRING(K FROM P FOR 1)) THEN OK = 0;\r\n"
            "        IF (CH = '''' OR CH = '\"') THEN\r\n"
            "          IF (Q = '') THEN Q = CH; ELSE IF (Q = CH) THEN Q = '';\r\n"
            "        P = P + 1;\r\n"
            "      END\r\n"
            "      I = I + 1;\r\n"
            "    END\r\n"
            "    IF (OK = 1 AND P = CHAR_LENGTH(K) + 1 AND C IS DISTINCT FROM F) THEN\r\n"
            "    BEGIN\r\n"
            "      N = N + 1;\r\n"
            "      C = F;\r\n"
            "    END\r\n"
            "  END\r\n"
            "  IF (N = 1) THEN\r\n"
            "    EXECUTE STATEMENT 'ALTER TABLE T DROP CONSTRAINT \"' || TRIM(C) || '\"'\r\n"
            "    WITH AUTONOMOUS TRANSACTION;\r\n"
            "END;\r\n");
  // A server older than Firebird 2.5 runs no such block: the check is named
  // in a comment.
  Tg().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_21;
  // The same models are compared again with only the server version changed. The comment shows the
  // check as written, blanks included, not the squeezed text used for matching.
  EXPECT_EQ(ComparePasses(), "/* drop constraint: ALTER TABLE T ADD CHECK(A > 0) */;\r\n");
}

// Before Firebird 3 an unnamed primary key is deleted from the system
// table; Firebird 3 and later refuse that, so there it is dropped by the
// name the server gave it, or found by its table when that name is unknown.
TEST_F(ConstraintCompare, UnnamedFirebirdKeyIsDroppedFromTheSystemTable) {
  Wire(dbInterBase);
  AddTable(Tg(), "T", {"ID"});
  TCtrData* pk = AddKey(Tg(), {"", ctPKey, "T", {"ID"}});
  // Table and constraint type are enough to find the row, since a table has at most one primary
  // key.
  EXPECT_EQ(pk->DropDef(),
            "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = 'T'\r\n"
            "and Rdb$Constraint_Type = 'PRIMARY KEY'");
  // The text is built on each call from the current server version, so the same key object now
  // gives a different statement.
  Tg().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  EXPECT_EQ(pk->DropDef(),
            "EXECUTE BLOCK AS\r\nDECLARE VARIABLE C TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;\r\n"
            "BEGIN\r\n  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS\r\n"
            "  WHERE RDB$RELATION_NAME = 'T' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\r\n  INTO :C;\r\n"
            "  IF (C IS NOT NULL) THEN\r\n    EXECUTE STATEMENT 'ALTER TABLE T DROP CONSTRAINT \"' || TRIM(C) || '\"'\r\n"
            "    WITH AUTONOMOUS TRANSACTION;\r\nEND");
  // A known system name takes precedence over the lookup: the version is still Firebird 3, but a
  // plain ALTER TABLE replaces the block.
  pk->SetSysName("INTEG_7");
  EXPECT_EQ(pk->DropDef(), "ALTER TABLE T DROP CONSTRAINT INTEG_7");
}

TEST_F(ConstraintCompare, FirebirdKeyOfAnUnnamedConstraintIsItsDialect1Text) {
  Wire(dbInterBase);
  AddTable(M(), "Orders", {"ID"});
  TCtrData* pk = AddKey(M(), {"", ctPKey, "Orders", {"ID"}});
  // The mixed-case name needs quotes in the statement that is run, while the key text leaves them
  // out. The two must not be used in place of each other.
  EXPECT_EQ(pk->Def(), "ALTER TABLE \"Orders\" ADD PRIMARY KEY (ID)");
  EXPECT_EQ(pk->ObjKeyDef(), "ALTER TABLE Orders ADD PRIMARY KEY (ID)");
}

TEST_F(ConstraintCompare, ForeignKeyActionsNeedODS9OnFirebird) {
  Wire(dbInterBase);
  // Neither C nor T is in the model, so the key is filed without links. Def needs only the names.
  TCtrData* fk = AddKey(M(), {"FK", ctFKey, "C", {"T_ID"}, "T", {"ID"}});
  fk->OnUpdate = TUDAction::udaNull;
  fk->OnDelete = TUDAction::udaCascade;
  EXPECT_EQ(fk->Def(), "ALTER TABLE C ADD CONSTRAINT FK FOREIGN KEY (T_ID) REFERENCES T (ID) ON UPDATE SET NULL "
                       "ON DELETE CASCADE");
  // The version is set on the target although the key belongs to M(): the text follows the server
  // it will run on. At 8 both action clauses disappear.
  Tg().IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 8;
  EXPECT_EQ(fk->Def(), "ALTER TABLE C ADD CONSTRAINT FK FOREIGN KEY (T_ID) REFERENCES T (ID)");
}

// The creation and drop texts of the dialects that qualify a table by its
// schema: both parts quoted, and a foreign key refers to the schema of the
// referenced table when one was read.
TEST_F(ConstraintCompare, SchemaQualifiedTextsAreQuoted) {
  // An empty RefSchema stands for a referenced schema that was not read. The text then falls back
  // to the constraint's own schema, as in the second case, where customer becomes sales.customer.
  struct Case {
    TDatabaseType Type;
    std::string RefSchema;
    std::string Def;
    std::string DropDef;
  };
  // Quoting depends on the case each dialect folds names to. PostgreSQL quotes Orders but not
  // customer, Oracle quotes customer but not CRM, and SQL Server needs no quotes for any of these
  // names.
  const std::vector<Case> cases = {
      {dbPostgreSQL, "crm",
       "ALTER TABLE sales.\"Orders\" ADD CONSTRAINT fk_cust FOREIGN KEY (cust_id) REFERENCES crm.customer (id)",
       "ALTER TABLE sales.\"Orders\" DROP CONSTRAINT fk_cust"},
      {dbPostgreSQL, "",
       "ALTER TABLE sales.\"Orders\" ADD CONSTRAINT fk_cust FOREIGN KEY (cust_id) REFERENCES sales.customer (id)",
       "ALTER TABLE sales.\"Orders\" DROP CONSTRAINT fk_cust"},
      {dbOracle, "CRM",
       "ALTER TABLE \"sales\".\"Orders\" ADD CONSTRAINT \"fk_cust\" FOREIGN KEY (\"cust_id\") REFERENCES "
       "CRM.\"customer\" (\"id\")",
       "ALTER TABLE \"sales\".\"Orders\" DROP CONSTRAINT \"fk_cust\""},
      {dbMSSQL, "crm",
       "ALTER TABLE sales.Orders ADD CONSTRAINT fk_cust FOREIGN KEY (cust_id) REFERENCES crm.customer (id)",
       "ALTER TABLE sales.Orders DROP CONSTRAINT fk_cust"},
  };
  for (const Case& c : cases) {
    Wire(c.Type);
    // A local object that is never added to the model, which is enough for the text methods. It is
    // destroyed at the end of each turn, before Wire runs again.
    TCtrData fk(&M());
    fk.SetObjName("fk_cust");
    fk.SetSchema("sales");
    fk.SetctType(ctFKey);
    fk.SetTblName("Orders");
    fk.Flds.Add("cust_id", nullptr);
    fk.SetRefSchema(c.RefSchema);
    fk.SetRefTblName("customer");
    fk.RefFlds.Add("id", nullptr);
    EXPECT_EQ(fk.Def(), c.Def);
    EXPECT_EQ(fk.DropDef(), c.DropDef);
  }
}

TEST_F(ConstraintCompare, MSSQLDefaultInsideItsColumnHasNoForClause) {
  Wire(dbMSSQL);
  TCtrData df(&M());
  df.SetObjName("DF_T_A");
  df.SetctType(ctDefault);
  df.SetTblName("T");
  df.Flds.Add("A", nullptr);
  df.SetBody("(0)");
  // Within a column definition the column is already known, so FOR A appears only in the ALTER
  // TABLE form.
  EXPECT_EQ(df.ConstraintDef(true), "CONSTRAINT DF_T_A DEFAULT (0)");
  EXPECT_EQ(df.Def(), "ALTER TABLE T ADD CONSTRAINT DF_T_A DEFAULT (0) FOR A");
}

// ---- indexes ------------------------------------------------------------------------------

TEST_F(ConstraintCompare, InactiveFirebirdIndexIsCreatedThenDeactivated) {
  Wire(dbInterBase);
  for (TCustomObjs* model : {&M(), &Tg()}) AddTable(*model, "T", {"ID", "A"});
  // CREATE INDEX does not carry the inactive state, so a second statement has to follow it.
  AddIndex(M(), "IX_A", "T", {"A"})->Active = false;
  EXPECT_EQ(ComparePasses(),
            "/* Create index... */\r\n"
            "CREATE INDEX IX_A ON T(A);\r\n"
            "ALTER INDEX IX_A INACTIVE;\r\n"
            "\r\n");
}

TEST_F(ConstraintCompare, ActivityAloneIsOneAlterIndex) {
  Wire(dbInterBase);
  for (TCustomObjs* model : {&M(), &Tg()}) AddTable(*model, "T", {"ID", "A"});
  AddIndex(M(), "IX_A", "T", {"A"});
  // The pointer is kept because the comparison also changes the target's object, which is checked
  // at the end.
  TIdxData* theirs = AddIndex(Tg(), "IX_A", "T", {"A"});
  theirs->Active = false;
  EXPECT_EQ(ComparePasses(),
            "/* Alter index (Drop, Create)... */\r\n"
            "ALTER INDEX IX_A ACTIVE;\r\n"
            "\r\n");
  // The comparer writes the new state back into the target model and does not only emit the
  // statement.
  EXPECT_TRUE(theirs->Active);
}

// Two kinds of drop in a fixed order: IX_OLD, which only the target has, goes in the drop pass,
// then IX, whose columns change from (A) to (A, B), is dropped and created again in the alter
// pass.
TEST_F(ConstraintCompare, ChangedIndexIsDroppedAndCreated) {
  Wire(dbInterBase);
  for (TCustomObjs* model : {&M(), &Tg()}) AddTable(*model, "T", {"ID", "A", "B"});
  AddIndex(M(), "IX", "T", {"A", "B"});
  AddIndex(Tg(), "IX", "T", {"A"});
  AddIndex(Tg(), "IX_OLD", "T", {"B"});
  EXPECT_EQ(ComparePasses(),
            "/* Drop Index... */\r\n"
            "RECONNECT;\r\n"
            "/* Drop: IX_OLD (TIdxData) */\r\nDROP INDEX IX_OLD;\r\n"
            "\r\n"
            "/* Alter index (Drop, Create)... */\r\n"
            "RECONNECT;\r\n"
            "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX;\r\n"
            "CREATE INDEX IX ON T(A, B);\r\n"
            "\r\n");
}

TEST_F(ConstraintCompare, MSSQLIndexTextsDifferingInCaseAreEqual) {
  Wire(dbMSSQL);
  for (TCustomObjs* model : {&M(), &Tg()}) AddTable(*model, "T", {"ID", "A"});
  // The conditions differ only in the case of the column name. They must count as equal even
  // though Wire turned on case-sensitive identifiers for both models.
  AddIndex(M(), "IX_A", "T", {"A"})->EditRare().WhereCond = "A > 0";
  AddIndex(Tg(), "IX_A", "T", {"A"})->EditRare().WhereCond = "a > 0";
  EXPECT_EQ(ComparePasses(), "");
}

// One index with every property set is written in four dialects, and each text leaves out what its
// dialect does not use: the filegroup shows only for SQL Server, the prefix length only for MySQL,
// the condition and the schema only for SQL Server and PostgreSQL.
TEST_F(ConstraintCompare, IndexTextsOfTheDialects) {
  struct Case {
    TDatabaseType Type;
    std::string Def;
    std::string DropDef;
  };
  const std::vector<Case> cases = {
      // A filtered index on its filegroup.
      {dbMSSQL, "CREATE UNIQUE INDEX IX ON dbo.T(A DESC, B)\r\n  INCLUDE (C)\r\nWHERE A > 0\r\nON [PRIMARY]",
       "DROP INDEX dbo.T.IX"},
      // The prefix length follows the name, the order the length.
      {dbMySQL, "CREATE UNIQUE INDEX IX ON T(A(10) DESC, B)\r\n  INCLUDE (C)", "DROP INDEX IX ON T"},
      // A partial index keeps its predicate.
      {dbPostgreSQL, "CREATE UNIQUE INDEX \"IX\" ON dbo.\"T\"(\"A\" DESC, \"B\")\r\n  INCLUDE (\"C\") WHERE A > 0",
       "DROP INDEX dbo.\"IX\""},
      {dbInterBase, "CREATE UNIQUE INDEX IX ON T(A DESC, B)\r\n  INCLUDE (C)",
       "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
  };
  for (const Case& c : cases) {
    Wire(c.Type);
    TIdxData x(&M());
    x.SetObjName("IX");
    x.SetSchema("dbo");
    x.TblName = "T";
    x.Unique = true;
    // Column A gets a field object of its own, without a table, to carry its order and prefix
    // length. B and C have none and are written as bare names.
    auto a = std::make_unique<TFldData>(&M(), nullptr);
    a->IndexSortType = 2;
    a->CharLength = 10;
    x.Flds.Add("A", std::move(a));
    x.Flds.Add("B", nullptr);
    x.EditRare().IncludeCols.Add("C", nullptr);
    x.EditRare().WhereCond = "A > 0";
    x.FileGroup = "PRIMARY";
    // The type is printed on failure because all cases share these two lines.
    EXPECT_EQ(x.Def(), c.Def) << static_cast<int>(c.Type);
    EXPECT_EQ(x.DropDef(), c.DropDef) << static_cast<int>(c.Type);
  }
}

TEST_F(ConstraintCompare, PostgreSQLIndexWithoutSchemaIsDroppedByItsName) {
  Wire(dbPostgreSQL);
  TIdxData x(&M());
  // With no schema set, the name must stand alone, without a leading dot. The table is not needed
  // for the drop either.
  x.SetObjName("ix");
  EXPECT_EQ(x.DropDef(), "DROP INDEX ix");
}

TEST_F(ConstraintCompare, FirebirdExpressionIndex) {
  Wire(dbInterBase);
  TIdxData x(&M());
  x.SetObjName("IX");
  x.TblName = "T";
  // The body takes the place of the column list, which is empty here, and brings its own
  // parentheses.
  x.SetBody("(UPPER(NAME))");
  EXPECT_EQ(x.Def(), "CREATE INDEX IX ON T COMPUTED BY(UPPER(NAME))");
}

TEST_F(ConstraintCompare, MySQLIndexKeyCarriesItsTable) {
  Wire(dbMySQL);
  AddTable(M(), "A", {"ID"});
  AddTable(M(), "B", {"ID"});
  // MySQL index names are unique only within a table, so the second IX must neither be refused nor
  // replace the first. The count of 2 confirms that both are kept.
  EXPECT_NE(AddIndex(M(), "IX", "A", {"ID"}), nullptr);
  EXPECT_NE(AddIndex(M(), "IX", "B", {"ID"}), nullptr);
  EXPECT_EQ(M().Idx.Count(), 2);
}

}  // namespace
}  // namespace qor
