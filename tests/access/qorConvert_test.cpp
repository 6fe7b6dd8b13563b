// The conversion of the master model to the target's dialect end to end:
// models built in code, extracted through do-nothing extractors, converted,
// compared and written in the target's dialect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qorCompareFixture.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/ib/qorIBParser.h"
#include "access/qorMySQLExec.h"
#include "model/convert/qorSorvane_Convert.h"

namespace qor {
namespace {

using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;
using IBVer = TIBSQLServerVersionType;

// An extractor whose source is the model the test has built; it can fail.
class TBuiltExtract : public TCustomExtract {
 public:
  std::string Error;
  bool ExtractDatabase() override {
    TCustomExtract::ExtractDatabase();
    if (!Error.empty()) DoErrorMessage(Error);
    return Error.empty();
  }
};

struct ConvCol {
  std::string Name{};
  T Type = T::iftInteger;
  std::int32_t Length = 0;
  bool Nullable = true;
  std::string Default{};
  std::string CharSet{};
  std::int32_t Precision = 0;
  std::int32_t Scale = 0;
  std::int32_t SubType = 0;
  std::string Domain{};
};

class Convert : public CompareFixture {
 protected:
  Convert() {
    cmp.OnLogNextLine = [this](TObject*, const std::string& l) { log.push_back(l); };
    for (TBuiltExtract* e : {&mExtract, &tExtract})
      e->SetOnErrorMessage([this](TObject*, const std::string& t) { errors.push_back(t); });
  }

  // Master and target of two types, the statement list of the target's.
  void Wire(TDatabaseType aMaster, TDatabaseType aTarget) {
    CompareFixture::Wire(aTarget);
    master.SetDatabaseType(aMaster);
    cmp.SetExtractorMaster(&mExtract);
    cmp.SetExtractorTarget(&tExtract);
  }

  TTblData* Table(TCustomObjs& aModel, const std::string& aName, const std::vector<ConvCol>& aCols,
                  const std::string& aSchema = "") {
    auto t = std::make_unique<TTblData>(&aModel);
    t->SetSchema(aSchema);
    t->SetObjName(aName);
    TTblData* table = t.get();
    for (const ConvCol& c : aCols) {
      auto f = std::make_unique<TFldData>(&aModel, table);
      Fill(*f, c);
      f->OwnName = table->ObjName();
      f->Position = table->Flds.Count();
      const std::string name = f->ObjName();
      table->Flds.Add(name, std::move(f));
    }
    EXPECT_NE(aModel.AddObj(std::move(t)), nullptr) << aName;
    return table;
  }

  static void Fill(TFldData& f, const ConvCol& c) {
    f.SetObjName(c.Name);
    f.FieldType = c.Domain.empty() ? c.Type : T::iftDomain;
    f.DomainName = c.Domain;
    f.CharLength = c.Length;
    f.Nullable = c.Nullable;
    f.SetDefValue(c.Default);
    f.CharSet = c.CharSet;
    f.Precision = c.Precision;
    f.Scale = c.Scale;
    f.BlobSubType = c.SubType;
  }

  TDmnData* Domain(TCustomObjs& aModel, const std::string& aName, const ConvCol& aBase) {
    auto d = std::make_unique<TDmnData>(&aModel);
    d->SetObjName(aName);
    Fill(*d->fData, aBase);
    d->fData->SetObjName("");
    TDmnData* dmn = d.get();
    EXPECT_NE(aModel.AddObj(std::move(d)), nullptr) << aName;
    return dmn;
  }

  TCtrData* Key(TCustomObjs& aModel, TConstraintType aType, const std::string& aName, const std::string& aTable,
                const std::vector<std::string>& aCols, const std::string& aSchema = "") {
    auto c = std::make_unique<TCtrData>(&aModel);
    c->SetctType(aType);
    c->SetSchema(aSchema);
    c->SetObjName(aName);
    c->SetTblName(aTable);
    for (const std::string& col : aCols) c->Flds.Add(col, nullptr);
    TCtrData* ctr = c.get();
    EXPECT_NE(aModel.AddObj(std::move(c)), nullptr) << aName;
    return ctr;
  }

  TCtrData* ForeignKey(TCustomObjs& aModel, const std::string& aName, const std::string& aTable,
                       const std::string& aColumn, const std::string& aRefTable, const std::string& aRefColumn,
                       TUDAction aOnDelete = TUDAction::udaNoAction, TUDAction aOnUpdate = TUDAction::udaNoAction) {
    auto c = std::make_unique<TCtrData>(&aModel);
    c->SetctType(TConstraintType::ctFKey);
    c->SetObjName(aName);
    c->SetTblName(aTable);
    c->SetRefTblName(aRefTable);
    c->Flds.Add(aColumn, nullptr);
    c->RefFlds.Add(aRefColumn, nullptr);
    c->OnDelete = aOnDelete;
    c->OnUpdate = aOnUpdate;
    TCtrData* ctr = c.get();
    EXPECT_NE(aModel.AddObj(std::move(c)), nullptr) << aName;
    return ctr;
  }

  TIdxData* Index(TCustomObjs& aModel, const std::string& aName, const std::string& aTable,
                  const std::vector<std::string>& aCols, bool aDesc = false) {
    auto i = std::make_unique<TIdxData>(&aModel);
    i->SetObjName(aName);
    i->TblName = aTable;
    i->Desc = aDesc;
    for (const std::string& col : aCols) i->Flds.Add(col, nullptr);
    TIdxData* idx = i.get();
    EXPECT_NE(aModel.AddObj(std::move(i)), nullptr) << aName;
    return idx;
  }

  TTblData* MTable(int i) { return dynamic_cast<TTblData*>(M().Tbl[i]); }
  TFldData* MCol(const std::string& aTable, const std::string& aCol) {
    auto* t = dynamic_cast<TTblData*>(M().Tbl.FindObject(aTable));
    return t ? t->Flds.FindObject(aCol) : nullptr;
  }
  // Reads an InterBase/Firebird script into a model, as its script extractor does.
  void ParseIB(TCustomObjs& aModel, const std::string& aText) {
    TIbParser parser;
    parser.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    parser.ParseScript(SplitLines(aText), &aModel);
  }

  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }
  std::vector<std::string> Warnings() {
    std::vector<std::string> w;
    for (const auto& e : cmp.WrnScript()) w.push_back(e.Name);
    return w;
  }

  TBuiltExtract mExtract, tExtract;
  std::vector<std::string> log;
};

const TCmpObjSetType kNotCarriedToIB{coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault};

// ---- InterBase/Firebird target ----------------------------------------------------------

// An MS SQL Server table whose name is 40 characters long.
const std::string kLongName = "CUSTOMER_ADDRESSES_WITH_A_VERY_LONG_NAME";
const std::string kCutName = "CUSTOMER_ADDRESSES_WITH_A_VERY_";

class ConvertToIB : public Convert {
 protected:
  void MSSQLMaster() {
    Table(M(), kLongName,
          {{.Name = "ID", .Nullable = false},
           {.Name = "NAME", .Type = T::iftNVarChar, .Length = 50},
           {.Name = "BALANCE", .Type = T::iftMoney},
           {.Name = "ROW_ID", .Type = T::iftUniqueIdent, .Default = "(newid())"},
           {.Name = "CREATED", .Type = T::iftDateTime, .Default = "(getdate())"},
           {.Name = "ACTIVE", .Type = T::iftBit, .Default = "((1))"},
           {.Name = "NOTE", .Type = T::iftNVarChar, .Length = -1},
           {.Name = "OWNER", .Type = T::iftDomain, .Domain = "SYSNAME"}},
          "dbo");
    Key(M(), TConstraintType::ctPKey, "PK_CUSTOMER_ADDRESSES", kLongName, {"ID"}, "dbo");
    // A default held as a constraint moves into its column.
    Table(M(), "ORDERS", {{.Name = "ID"}, {.Name = "KIND", .Type = T::iftVarchar, .Length = 10}}, "dbo");
    Key(M(), TConstraintType::ctDefault, "DF_ORDERS_KIND", "ORDERS", {"KIND"}, "dbo")->SetBody("(N'web')");
  }
};

TEST_F(ConvertToIB, MSSQLMasterToFirebird25) {
  Wire(dbMSSQL, dbInterBase);
  Tg().IBServerOptions().SQLServerVersion = IBVer::st_Firebird_25;
  MSSQLMaster();

  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(Logged("Convert master-database to IB/FB-database..."));
  EXPECT_EQ(M().DatabaseType(), dbInterBase);
  EXPECT_EQ(cmp.CompareObjects(), TCmpObjSetType::All() - kNotCarriedToIB);
  // A name cut to the server's length is named.
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Table DBO." + kLongName + " is named " + kCutName +
                                                 " in the target: its names hold 31 bytes at most"});

  ASSERT_NE(M().Tbl.FindObject(kCutName), nullptr);
  EXPECT_EQ(M().Tbl.FindObject(kCutName)->Schema(), "");
  TFldData* name = MCol(kCutName, "NAME");
  EXPECT_EQ(name->FieldType, T::iftVarchar);
  EXPECT_EQ(name->CharSet, "UTF8");
  EXPECT_EQ(name->CharLength, 50);
  EXPECT_EQ(MCol(kCutName, "NOTE")->CharSet, "UTF8");
  auto* pk = dynamic_cast<TCtrData*>(M().Ctr.FindObject("PK_CUSTOMER_ADDRESSES"));
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->TblName(), kCutName);
  EXPECT_EQ(pk->Schema(), "");

  // Against an empty Firebird database the tables are written in its dialect:
  // MONEY as NUMERIC(18,4), NEWID() gone, GETDATE() with its time, the BIT
  // default kept, NVARCHAR(MAX) a text BLOB, SYSNAME a Unicode VARCHAR, and
  // the default constraint in its column.
  const std::string created =
      "/* Create Table... */\r\n"
      "CREATE TABLE CUSTOMER_ADDRESSES_WITH_A_VERY_(ID INTEGER NOT NULL,\r\n"
      "NAME VARCHAR(50),\r\n"
      "BALANCE NUMERIC(18,4),\r\n"
      "ROW_ID VARCHAR(38),\r\n"
      "CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP,\r\n"
      "ACTIVE SMALLINT DEFAULT 1,\r\n"
      "NOTE BLOB SUB_TYPE 1,\r\n"
      "OWNER VARCHAR(256));\r\n"
      "\r\n"
      "\r\n"
      "CREATE TABLE ORDERS(ID INTEGER,\r\n"
      "KIND VARCHAR(10) DEFAULT 'web');\r\n"
      "\r\n"
      "\r\n"
      "\r\n"
      "/* Create Primary Key... */\r\n"
      "ALTER TABLE CUSTOMER_ADDRESSES_WITH_A_VERY_ ADD CONSTRAINT PK_CUSTOMER_ADDRESSES PRIMARY KEY (ID);\r\n"
      "\r\n";
  EXPECT_EQ(ComparePasses(), created);
  // The kinds left out apply to that comparison only.
  EXPECT_EQ(cmp.CompareObjects(), TCmpObjSetType::All());
}

TEST_F(ConvertToIB, AFirebirdTargetHoldingTheConvertedTablesGetsNoStatement) {
  Wire(dbMSSQL, dbInterBase);
  Tg().IBServerOptions().SQLServerVersion = IBVer::st_Firebird_25;
  MSSQLMaster();
  ParseIB(Tg(),
          "SET SQL DIALECT 3;\r\n"
          "CREATE TABLE CUSTOMER_ADDRESSES_WITH_A_VERY_ (ID INTEGER NOT NULL,\r\n"
          "  NAME VARCHAR(50) CHARACTER SET UTF8, BALANCE NUMERIC(18,4), ROW_ID VARCHAR(38),\r\n"
          "  CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP, \"ACTIVE\" SMALLINT DEFAULT 1,\r\n"
          "  NOTE BLOB SUB_TYPE 1 CHARACTER SET UTF8, OWNER VARCHAR(256) CHARACTER SET UTF8,\r\n"
          "  CONSTRAINT PK_CUSTOMER_ADDRESSES PRIMARY KEY (ID));\r\n"
          "CREATE TABLE ORDERS (ID INTEGER, KIND VARCHAR(10) DEFAULT 'web');\r\n");
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(ComparePasses(), "");
}

TEST_F(Convert, UnicodeCharacterSetAndCurrentMomentByServerVersion) {
  struct Case {
    IBVer Version;
    const char* Unicode;
    const char* Now;
  } cases[] = {
      {IBVer::st_Firebird_20, "UTF8", "CURRENT_TIMESTAMP"},
      {IBVer::st_Firebird_25, "UTF8", "CURRENT_TIMESTAMP"},
      {IBVer::st_Firebird_30, "UTF8", "CURRENT_TIMESTAMP"},
      {IBVer::st_InterBase_6x, "UNICODE_FSS", "CURRENT_TIMESTAMP"},
      {IBVer::st_InterBase_5x, "UNICODE_FSS", "'NOW'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Version));
    M().Clear();
    Wire(dbMSSQL, dbInterBase);
    Tg().IBServerOptions().SQLServerVersion = c.Version;
    Table(M(), "T",
          {{.Name = "A", .Type = T::iftNChar, .Length = 2},
           {.Name = "B", .Type = T::iftDateTime, .Default = "(GETDATE())"},
           {.Name = "C", .Type = T::iftDate, .Default = "(getdate())"}});
    ASSERT_TRUE(cmp.ExtractDatabases());
    EXPECT_EQ(MCol("T", "A")->FieldType, T::iftChar);
    EXPECT_EQ(MCol("T", "A")->CharSet, c.Unicode);
    EXPECT_EQ(MCol("T", "B")->DefValue(), c.Now);
    EXPECT_EQ(MCol("T", "C")->DefValue(), std::string(c.Now) == "'NOW'" ? "'NOW'" : "CURRENT_DATE");
  }
}

TEST_F(Convert, StorageLengthsAsTheFirebirdTargetReadsThem) {
  struct Case {
    TExtractFromType From;
    std::vector<std::int32_t> Lengths;
  } cases[] = {
      // A script gives the declared length of the length types.
      {TExtractFromType::efScript, {50, 0, 0, 0, 10}},
      // A database gives RDB$FIELD_LENGTH: bytes, by the character set.
      {TExtractFromType::efDatabase, {200, 4, 8, 8, 10}},
  };
  for (const Case& c : cases) {
    Wire(dbMSSQL, dbInterBase);
    M().Clear();
    Tg().ExtractFrom = c.From;
    Tg().IBServerOptions().SetDBCharSet("UTF8");
    Table(M(), "T",
          {{.Name = "A", .Type = T::iftNVarChar, .Length = 50},
           {.Name = "B"},
           {.Name = "C", .Type = T::iftMoney},
           {.Name = "D", .Type = T::iftDateTime},
           {.Name = "E", .Type = T::iftChar, .Length = 10, .CharSet = "WIN1252"}});
    ASSERT_TRUE(cmp.ExtractDatabases());
    std::vector<std::int32_t> lengths;
    for (const auto& col : dynamic_cast<TTblData*>(M().Tbl[0])->Flds) lengths.push_back(col.Obj->FieldLength);
    EXPECT_EQ(lengths, c.Lengths) << static_cast<int>(c.From);
  }
}

TEST_F(Convert, DefaultsOnTheWayToFirebird) {
  Wire(dbMSSQL, dbInterBase);
  Table(M(), "T",
        {{.Name = "ZERO", .Default = "((0))"},
         {.Name = "BIT_ONE", .Type = T::iftBit, .Default = "(1)"},
         {.Name = "BIT_TEXT", .Type = T::iftBit, .Default = "('yes')"},
         {.Name = "EXPR", .Default = "(1)+(2)"},
         {.Name = "TEXT", .Type = T::iftVarchar, .Length = 5, .Default = "('(a)')"}});
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(MCol("T", "ZERO")->DefValue(), "0");
  EXPECT_EQ(MCol("T", "BIT_ONE")->DefValue(), "1");
  EXPECT_EQ(MCol("T", "BIT_TEXT")->DefValue(), "");
  // Firebird takes a literal or a context variable as a default, no other expression.
  EXPECT_EQ(MCol("T", "EXPR")->DefValue(), "");
  EXPECT_EQ(MCol("T", "TEXT")->DefValue(), "'(a)'");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Column T.EXPR: the default (1)+(2) is left out: it is no value "
                                                 "Firebird can compute as the master does"});
}

// MySQL's own types into Firebird 3: long texts and blobs are BLOBs, an
// unsigned integer the next wider type, ENUM a text of its longest label,
// utf8mb4 Firebird's Unicode set; an exact number of more than 18 digits is
// cut to 18 and ON UPDATE CURRENT_TIMESTAMP left out, which warnings name.
TEST_F(Convert, MySQLTypesIntoFirebird) {
  Wire(dbMySQL, dbInterBase);
  Tg().IBServerOptions().SQLServerVersion = IBVer::st_Firebird_30;
  TTblData* t = Table(M(), "T",
                      {{.Name = "NOTES", .Type = T::iftMediumText},
                       {.Name = "PIC", .Type = T::iftLongBlob},
                       {.Name = "MI", .Type = T::iftMediumInt},
                       {.Name = "YR", .Type = T::iftYear},
                       {.Name = "N", .Type = T::iftInteger},
                       {.Name = "KIND", .Type = T::iftEnum},
                       {.Name = "NAME", .Type = T::iftVarchar, .Length = 10, .CharSet = "utf8mb4"},
                       {.Name = "PRICE", .Type = T::iftDecimal, .Precision = 20, .Scale = 4},
                       {.Name = "UPDATED", .Type = T::iftTimeStamp,
                        .Default = "CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP"}});
  t->Flds.FindObject("N")->Unsigned = true;
  t->Flds.FindObject("KIND")->EditRare().EnumValues = {"'a'", "'longer'"};
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(MCol("T", "NOTES")->FieldType, T::iftBlob);
  EXPECT_EQ(MCol("T", "NOTES")->BlobSubType, 1);
  EXPECT_EQ(MCol("T", "PIC")->FieldType, T::iftBlob);
  EXPECT_EQ(MCol("T", "PIC")->BlobSubType, 0);
  EXPECT_EQ(MCol("T", "MI")->FieldType, T::iftInteger);
  EXPECT_EQ(MCol("T", "YR")->FieldType, T::iftSmallInt);
  EXPECT_EQ(MCol("T", "N")->FieldType, T::iftBigInt);
  EXPECT_EQ(MCol("T", "KIND")->FieldType, T::iftVarchar);
  EXPECT_EQ(MCol("T", "KIND")->CharLength, 6);
  EXPECT_EQ(MCol("T", "NAME")->CharSet.str(), "UTF8");
  EXPECT_EQ(MCol("T", "PRICE")->Precision, 18);
  EXPECT_EQ(MCol("T", "PRICE")->Scale, 4);
  EXPECT_EQ(MCol("T", "UPDATED")->DefValue(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Column T.PRICE: DECIMAL(20,4) becomes DECIMAL(18,4): the server keeps 18 digits, "
                            "larger values do not fit",
                            "Column T.UPDATED: ON UPDATE CURRENT_TIMESTAMP is not carried: Firebird sets a value on "
                            "update only in a trigger"}));
}

TEST_F(Convert, NamesFitTheTargetVersionAndStayUnique) {
  // Two names with the same first 31 characters, and one name in two schemas.
  const std::string a = kLongName, b = kLongName.substr(0, 35) + "_COPY";
  auto build = [&](IBVer aVersion) {
    Wire(dbMSSQL, dbInterBase);
    Tg().IBServerOptions().SQLServerVersion = aVersion;
    M().Clear();
    Table(M(), a, {{.Name = "ID"}, {.Name = "B_ID"}}, "dbo");
    Table(M(), b, {{.Name = "ID"}}, "dbo");
    Table(M(), "T", {{.Name = "ID"}}, "dbo");
    Table(M(), "T", {{.Name = "ID"}}, "sales");
    Key(M(), TConstraintType::ctPKey, "PK_" + a, a, {"ID"}, "dbo");
    Key(M(), TConstraintType::ctPKey, "PK_" + b, b, {"ID"}, "dbo");
    ForeignKey(M(), "FK_A_B", a, "B_ID", b, "ID")->SetSchema("dbo");
    Index(M(), "IX_" + a, a, {"B_ID"})->SetSchema("dbo");
    ASSERT_TRUE(cmp.ExtractDatabases());
  };

  // The names are fitted in list order: b's name sorts first and keeps the cut.
  build(IBVer::st_Firebird_25);
  const std::string a1 = kCutName.substr(0, 29) + "_1";
  std::vector<std::string> tables;
  for (const auto& e : M().Tbl) tables.push_back(e.Name);
  EXPECT_EQ(tables, (std::vector<std::string>{kCutName, a1, "T", "T_1"}));
  // Keys and indexes follow their tables' new names.
  auto* fk = dynamic_cast<TCtrData*>(M().Ctr.FindObject("FK_A_B"));
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->TblName(), a1);
  EXPECT_EQ(fk->RefTblName(), kCutName);
  auto* ix = dynamic_cast<TIdxData*>(M().Idx[0]);
  EXPECT_EQ(ix->ObjName(), "IX_CUSTOMER_ADDRESSES_WITH_A_VE");
  EXPECT_EQ(ix->TblName, a1);
  const std::vector<std::string> warnings = {
      "Table DBO." + b + " is named " + kCutName + " in the target: its names hold 31 bytes at most",
      "Table DBO." + a + " is named " + a1 + " in the target: " + kCutName + " is already in use",
      "Table SALES.T is named T_1 in the target: T is already in use",
      "Constraint DBO.PK_" + b + " is named PK_CUSTOMER_ADDRESSES_WITH_A_VE in the target: its names hold 31 "
      "bytes at most",
      "Constraint DBO.PK_" + a + " is named PK_CUSTOMER_ADDRESSES_WITH_A__1 in the target: "
      "PK_CUSTOMER_ADDRESSES_WITH_A_VE is already in use",
      "Index DBO.IX_" + a + " is named IX_CUSTOMER_ADDRESSES_WITH_A_VE in the target: its names hold 31 bytes at most"};
  EXPECT_EQ(Warnings(), warnings);
  EXPECT_TRUE(Logged(warnings[1]));
  // They are the comparison's warnings as well.
  ComparePasses();
  EXPECT_EQ(Warnings(), warnings);

  // Firebird 4 takes names of up to 63 characters.
  build(IBVer::st_Firebird_40);
  EXPECT_NE(M().Tbl.FindObject(a), nullptr);
  EXPECT_NE(M().Tbl.FindObject(b), nullptr);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Table SALES.T is named T_1 in the target: T is already in use"});
}

// Firebird 3 keeps 31 bytes of a name: a column's name of more is cut
// between two characters, made unique within its table, and the keys and
// indexes naming it follow.
TEST_F(Convert, ColumnNamesFitTheBytesOfFirebird3) {
  Wire(dbPostgreSQL, dbInterBase);
  Tg().IBServerOptions().SQLServerVersion = IBVer::st_Firebird_30;
  // 30 bytes, then an "\xC3\xB6" of two: the 31st byte is half a character.
  const std::string cut = "lieferadresse_des_kunden_gross", first = cut + "\xC3\xB6_a", other = cut + "\xC3\xB6_b";
  Table(M(), "t", {{.Name = "id"}, {.Name = first}, {.Name = other}});
  Key(M(), TConstraintType::ctUnique, "uq_t", "t", {other});
  Index(M(), "ix_t", "t", {first});
  ASSERT_TRUE(cmp.ExtractDatabases());
  ASSERT_NE(MCol("t", cut), nullptr);
  ASSERT_NE(MCol("t", cut.substr(0, 29) + "_1"), nullptr);
  auto* uq = dynamic_cast<TCtrData*>(M().Ctr.FindObject("uq_t"));
  ASSERT_NE(uq, nullptr);
  EXPECT_EQ(uq->Flds.Names(0), cut.substr(0, 29) + "_1");
  EXPECT_EQ(dynamic_cast<TIdxData*>(M().Idx[0])->Flds.Names(0), cut);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Column t." + first + " is named " + cut +
                                " in the target: its names hold 31 bytes at most",
                            "Column t." + other + " is named " + cut.substr(0, 29) + "_1 in the target: " + cut +
                                " is already in use"}));
}

// ---- MySQL target -------------------------------------------------------------------------

TEST_F(Convert, FirebirdMasterToMySQL) {
  Wire(dbInterBase, dbMySQL);
  ParseIB(M(),
          "SET SQL DIALECT 3;\r\n"
          "CREATE TABLE \"Order Items\" (ID INTEGER NOT NULL, \"KEY\" VARCHAR(10),\r\n"
          "  CREATED TIMESTAMP DEFAULT 'NOW', CHANGED TIMESTAMP DEFAULT 'NOW', STAMP TIMESTAMP,\r\n"
          "  NOTE BLOB SUB_TYPE 1, PICTURE BLOB, PRICE DOUBLE PRECISION DEFAULT 2.0,\r\n"
          "  AMOUNT NUMERIC(10,2) DEFAULT 1.5, QTY INTEGER DEFAULT NULL, DAY_ DATE DEFAULT 'TODAY',\r\n"
          "  CONSTRAINT PK_ITEMS PRIMARY KEY (ID));\r\n"
          "CREATE TABLE \"Key\" (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER);\r\n"
          "ALTER TABLE \"Key\" ADD CONSTRAINT FK_KEY_ITEM FOREIGN KEY (ITEM_ID) REFERENCES \"Order Items\" (ID);\r\n"
          "CREATE DESC INDEX IX_ITEMS_KEY ON \"Order Items\" (\"KEY\");\r\n");
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_TRUE(Logged("Convert master-database to MySQL-database..."));
  EXPECT_EQ(M().DatabaseType(), dbMySQL);
  // One TIMESTAMP column takes the current moment; the TIMESTAMP columns
  // without it become DATETIME; 'TODAY' has no MySQL form; numbers become
  // literals in the column's notation; NULL stays no value; names that are
  // MySQL words keep their words, quoted, names with blanks are renamed,
  // with every reference to them; a descending index keeps its order on its
  // column; the foreign key has the index MySQL makes for it, named after it.
  EXPECT_EQ(ComparePasses(),
            "/* Create Table... */\r\n"
            "CREATE TABLE `key`(ID INTEGER NOT NULL,\r\n"
            "ITEM_ID INTEGER,\r\n"
            "PRIMARY KEY(ID),\r\n"
            "KEY FK_KEY_ITEM (ITEM_ID));\r\n"
            "\r\n"
            "\r\n"
            "CREATE TABLE `order_items`(ID INTEGER NOT NULL,\r\n"
            "`KEY` VARCHAR(10),\r\n"
            "CREATED TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\r\n"
            "CHANGED DATETIME,\r\n"
            "STAMP DATETIME,\r\n"
            "NOTE LONGTEXT,\r\n"
            "PICTURE LONGBLOB,\r\n"
            "PRICE DOUBLE DEFAULT 2,\r\n"
            "AMOUNT DECIMAL(10,2) DEFAULT 1.50,\r\n"
            "QTY INTEGER DEFAULT NULL,\r\n"
            "DAY_ DATE,\r\n"
            "PRIMARY KEY(ID),\r\n"
            "KEY IX_ITEMS_KEY (`KEY` DESC));\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "/* Create Foreign Key... */\r\n"
            "ALTER TABLE `key` ADD CONSTRAINT FK_KEY_ITEM FOREIGN KEY (ITEM_ID) REFERENCES `order_items` (ID);\r\n"
            "\r\n");
}

// MySQL keeps a unique key as its unique index, as the MySQL reader reads a
// live database: a named key keeps its name, an unnamed one takes its first
// column's, numbered on where an index of the table holds that name already.
TEST_F(Convert, UniqueKeysIntoMySQLAreTheIndexesTheServerKeeps) {
  Wire(dbPostgreSQL, dbMySQL);
  Table(M(), "t", {{.Name = "a"}, {.Name = "b"}, {.Name = "c"}}, "public");
  Table(M(), "u", {{.Name = "a"}}, "public");
  Index(M(), "a", "t", {"c"});
  Key(M(), TConstraintType::ctUnique, "", "t", {"a", "b"}, "public");
  Key(M(), TConstraintType::ctUnique, "uq_t_c", "t", {"c"}, "public");
  Key(M(), TConstraintType::ctUnique, "", "t", {"b"}, "public");
  Key(M(), TConstraintType::ctUnique, "", "u", {"a"}, "public");
  ASSERT_TRUE(cmp.ExtractDatabases());
  for (const auto& entry : M().Ctr)
    EXPECT_NE(dynamic_cast<TCtrData*>(entry.Obj.get())->ctType(), TConstraintType::ctUnique) << entry.Name;
  std::vector<std::string> indexes;
  for (const auto& entry : M().Idx) {
    const auto* idx = dynamic_cast<TIdxData*>(entry.Obj.get());
    std::string columns;
    for (int i = 0; i < idx->Flds.Count(); ++i) columns += (i ? "," : "") + idx->Flds.Names(i);
    indexes.push_back(idx->TblName.str() + "." + idx->ObjName() + (idx->Unique ? " unique (" : " (") + columns + ")");
  }
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{"t.a (c)", "t.a_2 unique (a,b)", "t.b unique (b)",
                                               "t.uq_t_c unique (c)", "u.a unique (a)"}));
}

// Firebird's VICTIM, read there in any letter case, is the target's VICTIM
// (MySQL and PostgreSQL tell letter case apart), and so are its columns,
// key and index: the table is neither made anew nor dropped, and nothing
// differs.
TEST_F(Convert, ANameReadInAnyCaseIsTheTargetsNameInAnotherCase) {
  for (const TDatabaseType type : {dbMySQL, dbPostgreSQL}) {
    SCOPED_TRACE(static_cast<int>(type));
    master.Clear();
    target.Clear();
    Wire(dbInterBase, type);
    Table(M(), "VICTIM", {{.Name = "ID", .Nullable = false}, {.Name = "NAME", .Type = T::iftVarchar, .Length = 20}});
    Key(M(), TConstraintType::ctPKey, "", "VICTIM", {"ID"});
    Index(M(), "IX_VICTIM_NAME", "VICTIM", {"NAME"});
    const std::string schema = type == dbPostgreSQL ? "public" : "";
    Table(Tg(), "VICTIM", {{.Name = "Id", .Nullable = false}, {.Name = "Name", .Type = T::iftVarchar, .Length = 20}},
          schema);
    Key(Tg(), TConstraintType::ctPKey, "", "VICTIM", {"Id"}, schema);
    Index(Tg(), "IX_VICTIM_NAME", "VICTIM", {"Name"})->SetSchema(schema);
    ASSERT_TRUE(cmp.ExtractDatabases());
    const std::string script = ComparePasses();
    EXPECT_EQ(script, "") << script;
    EXPECT_EQ(script.find("victim"), std::string::npos) << script;
  }
}

// ---- MS SQL Server target ----------------------------------------------------------------

TEST_F(Convert, FirebirdMasterToMSSQL) {
  Wire(dbInterBase, dbMSSQL);
  Tg().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
  M().IBServerOptions().SQLServerVersion = IBVer::st_Firebird_30;
  ParseIB(M(),
          "SET SQL DIALECT 3;\r\n"
          "CREATE DOMAIN D_CODE AS VARCHAR(20) CHARACTER SET UTF8;\r\n"
          "CREATE DOMAIN D_AMOUNT AS NUMERIC(10,2);\r\n"
          "CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY);\r\n"
          "CREATE TABLE CHILD (ID INTEGER NOT NULL, PARENT_ID INTEGER, STATE INTEGER DEFAULT -1,\r\n"
          "  BORN DATE DEFAULT 'NOW', NAME VARCHAR(30) CHARACTER SET UTF8, TAG VARCHAR(5) DEFAULT 'abc',\r\n"
          "  MEMO BLOB SUB_TYPE 1 CHARACTER SET UTF8, RATE DOUBLE PRECISION, FLAG BOOLEAN,\r\n"
          "  CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID)\r\n"
          "    ON DELETE CASCADE ON UPDATE SET DEFAULT);\r\n");
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_TRUE(Logged("Convert master-database to MSSQL-database..."));
  EXPECT_EQ(M().DatabaseType(), dbMSSQL);
  // Every length type keeps its length in the user type, NUMERIC its
  // precision and scale.
  EXPECT_EQ(dynamic_cast<TDmnData*>(M().Dmn.FindObject("D_CODE"))->SysDataType, "NVARCHAR(20)");
  EXPECT_EQ(dynamic_cast<TDmnData*>(M().Dmn.FindObject("D_AMOUNT"))->SysDataType, "NUMERIC(10,2)");
  // DATE is DATETIME, UTF8 text the N types, BOOLEAN a BIT; column defaults
  // become default constraints ('NOW' the current moment); the referential
  // actions stay, as MS SQL Server 2005 knows them; the tables and their
  // keys belong to dbo, as those of an MS SQL Server target do.
  EXPECT_EQ(ComparePasses(),
            "/* Create User datatypes... */\r\n"
            "EXEC sp_addtype N'D_AMOUNT', N'NUMERIC(10,2)', N'NULL'\r\n"
            "GO\r\n"
            "\r\n"
            "EXEC sp_addtype N'D_CODE', N'NVARCHAR(20)', N'NULL'\r\n"
            "GO\r\n"
            "\r\n"
            "\r\n"
            "/* Create Table... */\r\n"
            "CREATE TABLE DBO.CHILD(ID INTEGER NOT NULL,\r\n"
            "PARENT_ID INTEGER NULL,\r\n"
            "STATE INTEGER NULL,\r\n"
            "BORN DATETIME NULL,\r\n"
            "NAME NVARCHAR(30) NULL,\r\n"
            "TAG VARCHAR(5) NULL,\r\n"
            "MEMO NTEXT NULL,\r\n"
            "RATE FLOAT NULL,\r\n"
            "FLAG BIT NULL)\r\n"
            "GO\r\n"
            "\r\n"
            "\r\n"
            "CREATE TABLE DBO.PARENT(ID INTEGER NOT NULL)\r\n"
            "GO\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE DBO.PARENT ADD PRIMARY KEY (ID)\r\n"
            "GO\r\n"
            "\r\n"
            "/* Create Foreign Key... */\r\n"
            "ALTER TABLE DBO.CHILD ADD CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PARENT_ID) REFERENCES DBO.PARENT (ID) "
            "ON UPDATE SET DEFAULT ON DELETE CASCADE\r\n"
            "GO\r\n"
            "\r\n"
            "/* Create Default... */\r\n"
            "ALTER TABLE DBO.CHILD ADD DEFAULT ('abc') FOR TAG\r\n"
            "GO\r\n"
            "\r\n"
            "ALTER TABLE DBO.CHILD ADD DEFAULT ((-1)) FOR STATE\r\n"
            "GO\r\n"
            "\r\n"
            "ALTER TABLE DBO.CHILD ADD DEFAULT (getdate()) FOR BORN\r\n"
            "GO\r\n"
            "\r\n");
}

TEST_F(Convert, ForeignKeyActionsTheTargetSupportsStay) {
  struct Case {
    TDatabaseType Target;
    TMSSQLServerVersionType Version;
    TUDAction Delete, Update, WantDelete, WantUpdate;
  } cases[] = {
      {dbMSSQL, TMSSQLServerVersionType::st_MSSQL2005, TUDAction::udaNull, TUDAction::udaCascade, TUDAction::udaNull,
       TUDAction::udaCascade},
      {dbMSSQL, TMSSQLServerVersionType::st_MSSQL2000, TUDAction::udaNull, TUDAction::udaDefault,
       TUDAction::udaNoAction, TUDAction::udaNoAction},
      {dbMSSQL, TMSSQLServerVersionType::st_MSSQL2000, TUDAction::udaCascade, TUDAction::udaRestrict,
       TUDAction::udaCascade, TUDAction::udaNoAction},
      {dbSybaseASA, TMSSQLServerVersionType::st_MSSQL2000, TUDAction::udaCascade, TUDAction::udaNull,
       TUDAction::udaCascade, TUDAction::udaNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Target));
    Wire(dbInterBase, c.Target);
    M().Clear();
    Tg().MSSQLServerOptions().SQLServerVersion = c.Version;
    Table(M(), "P", {{.Name = "ID"}});
    Table(M(), "C", {{.Name = "P_ID"}});
    TCtrData* fk = ForeignKey(M(), "FK_C_P", "C", "P_ID", "P", "ID", c.Delete, c.Update);
    ASSERT_TRUE(cmp.ExtractDatabases());
    EXPECT_EQ(fk->OnDelete, c.WantDelete);
    EXPECT_EQ(fk->OnUpdate, c.WantUpdate);
  }
}

// DB2's EXCLUDE NULL KEYS has no like in any target (PostgreSQL's NULLS
// NOT DISTINCT is another thing): the index has an entry for every row
// there, and a warning names it; an index that keeps its null keys is
// named in none.
TEST_F(Convert, AnIndexThatExcludesNullKeysCoversEveryRowInEachTarget) {
  const std::pair<TDatabaseType, std::string> targets[] = {{dbPostgreSQL, "PostgreSQL"},
                                                           {dbMySQL, "MySQL"},
                                                           {dbInterBase, "Firebird"},
                                                           {dbMSSQL, "MS SQL Server"},
                                                           {dbSybaseASA, "Sybase ASA"}};
  for (const auto& [type, name] : targets) {
    SCOPED_TRACE(name);
    Wire(dbDB2, type);
    M().Clear();
    Table(M(), "T", {{.Name = "A"}, {.Name = "B"}});
    TIdxData* excluding = Index(M(), "IX_A", "T", {"A"});
    excluding->Unique = true;
    excluding->ExcludeNullKeys = true;
    TIdxData* keeping = Index(M(), "IX_B", "T", {"B"});
    ASSERT_TRUE(cmp.ExtractDatabases());
    EXPECT_FALSE(excluding->ExcludeNullKeys);
    EXPECT_FALSE(excluding->HasRare());
    EXPECT_FALSE(excluding->CompExclude);
    EXPECT_FALSE(keeping->CompExclude);
    std::vector<std::string> named;
    for (const std::string& w : Warnings())
      if (w.find("NULL KEYS") != std::string::npos) named.push_back(w);
    ASSERT_EQ(named.size(), 1u) << JoinLines(Warnings());
    EXPECT_NE(named[0].find("IX_A of T"), std::string::npos) << named[0];
    EXPECT_NE(named[0].find("its EXCLUDE NULL KEYS is not carried into " + name + "; it has an entry for every row"),
              std::string::npos)
        << named[0];
  }
}

// ---- PostgreSQL target ---------------------------------------------------------------------

TEST_F(Convert, FirebirdMasterToPostgreSQL) {
  Wire(dbInterBase, dbPostgreSQL);
  ParseIB(M(),
          "SET SQL DIALECT 3;\r\n"
          "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, \"Nick Name\" VARCHAR(20),\r\n"
          "  CREATED TIMESTAMP DEFAULT 'NOW', BORN DATE DEFAULT 'TODAY', NOTES BLOB SUB_TYPE 1, PHOTO BLOB,\r\n"
          "  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID));\r\n"
          "CREATE DESC INDEX IX_CUSTOMERS_BORN ON CUSTOMERS (BORN);\r\n");
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_TRUE(Logged("Convert master-database to PostgreSQL-database..."));
  EXPECT_EQ(M().DatabaseType(), dbPostgreSQL);
  auto* t = dynamic_cast<TTblData*>(M().Tbl.FindObject("public.customers"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ObjName(), "customers");
  EXPECT_EQ(t->Schema(), "public");
  EXPECT_EQ(t->Flds.FindObject("created")->DefValue(), "current_timestamp");
  // Names that need no quotes are lower-cased, the others keep their
  // letters; the current-moment literals are PostgreSQL's; text BLOBs are
  // text, the others bytea; a descending index keeps its order on its column.
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "/* Create Table... */\r\n"
            "SET SEARCH_PATH=public;\r\n"
            "\r\n"
            "CREATE TABLE public.customers(id integer not null,\r\n"
            "\"Nick Name\" varchar(20),\r\n"
            "created timestamp default current_timestamp,\r\n"
            "born date default current_date,\r\n"
            "notes text,\r\n"
            "photo bytea);\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "/* Create index... */\r\n"
            "CREATE INDEX ix_customers_born ON public.customers(born DESC);\r\n"
            "\r\n"
            "\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE public.customers ADD CONSTRAINT pk_customers PRIMARY KEY (id);\r\n"
            "\r\n");
}

TEST_F(Convert, OracleNumbersByTheirDigits) {
  struct Case {
    std::int32_t Precision, Scale;
    T Want;
  } cases[] = {{5, 0, T::iftInteger},  {9, 0, T::iftInteger}, {10, 0, T::iftBigInt}, {18, 0, T::iftBigInt},
               {19, 0, T::iftNumeric}, {38, 0, T::iftNumeric}, {10, 2, T::iftNumeric}, {0, 0, T::iftNumeric}};
  Wire(dbOracle, dbPostgreSQL);
  std::vector<ConvCol> cols;
  for (const Case& c : cases)
    cols.push_back({.Name = "N" + IntToStr(c.Precision) + "_" + IntToStr(c.Scale), .Type = T::iftNumber,
                    .Precision = c.Precision, .Scale = c.Scale});
  Table(M(), "T", cols);
  ASSERT_TRUE(cmp.ExtractDatabases());
  auto* t = dynamic_cast<TTblData*>(M().Tbl.FindObject("public.t"));
  ASSERT_NE(t, nullptr);
  for (const Case& c : cases) {
    const TFldData* f = t->Flds.FindObject("n" + IntToStr(c.Precision) + "_" + IntToStr(c.Scale));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Want) << c.Precision << "," << c.Scale;
  }
  EXPECT_EQ(t->Flds.FindObject("n10_2")->FieldTypeDef(), "numeric(10,2)");
  EXPECT_EQ(t->Flds.FindObject("n38_0")->FieldTypeDef(), "numeric(38)");
}

// ---- Sybase ASA target ---------------------------------------------------------------------

TEST_F(Convert, MSSQLMasterToSybaseASA) {
  Wire(dbMSSQL, dbSybaseASA);
  Domain(M(), "D_NAME", {.Type = T::iftNVarChar, .Length = 50});
  Domain(M(), "D_PRICE", {.Type = T::iftDecimal, .Precision = 12, .Scale = 3});
  Table(M(), "ITEMS", {{.Name = "A"}, {.Name = "B"}, {.Name = "C", .Type = T::iftDoublePrecision}});
  Key(M(), TConstraintType::ctUnique, "UQ_ITEMS", "ITEMS", {"C", "A"});
  Key(M(), TConstraintType::ctPKey, "PK_ITEMS", "ITEMS", {"B"});
  // Default constraints go into their columns; ASA knows NEWID().
  Table(M(), "LOG", {{.Name = "AT", .Type = T::iftDateTime}, {.Name = "ID", .Type = T::iftUniqueIdent}});
  Key(M(), TConstraintType::ctDefault, "DF_LOG_AT", "LOG", {"AT"})->SetBody("(getdate())");
  Key(M(), TConstraintType::ctDefault, "DF_LOG_ID", "LOG", {"ID"})->SetBody("(newid())");
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_TRUE(Logged("Convert master-database to Sybase-database..."));
  EXPECT_EQ(dynamic_cast<TDmnData*>(M().Dmn.FindObject("D_NAME"))->SysDataType, "NVARCHAR(50)");
  EXPECT_EQ(dynamic_cast<TDmnData*>(M().Dmn.FindObject("D_PRICE"))->SysDataType, "DECIMAL(12,3)");
  // Every object belongs to DBA; the columns of a unique key are NOT NULL
  // and the key lists them in the table's order.
  EXPECT_EQ(ComparePasses(),
            "/* Create Domains... */\r\n"
            "CREATE DOMAIN D_NAME NVARCHAR(50) NULL\r\n"
            "go\r\n"
            "\r\n"
            "CREATE DOMAIN D_PRICE DECIMAL(12,3) NULL\r\n"
            "go\r\n"
            "\r\n"
            "\r\n"
            "% Create Table...\r\n"
            "CREATE TABLE DBA.ITEMS(A INTEGER NOT NULL,\r\n"
            "B INTEGER NULL,\r\n"
            "C DOUBLE NOT NULL)\r\n"
            "go\r\n"
            "\r\n"
            "\r\n"
            "CREATE TABLE DBA.LOG(AT DATETIME DEFAULT CURRENT_TIMESTAMP NULL,\r\n"
            "ID UNIQUEIDENTIFIER DEFAULT newid() NULL)\r\n"
            "go\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE DBA.ITEMS ADD CONSTRAINT PK_ITEMS PRIMARY KEY CLUSTERED (B)\r\n"
            "go\r\n"
            "\r\n"
            "/* Create Unique... */\r\n"
            "ALTER TABLE DBA.ITEMS ADD CONSTRAINT UQ_ITEMS UNIQUE (A, C)\r\n"
            "go\r\n"
            "\r\n");
}

// ---- no conversion -------------------------------------------------------------------------

TEST_F(Convert, SameTypesOrAnExtractionErrorLeaveTheMasterAlone) {
  auto build = [&] {
    M().Clear();
    Table(M(), kLongName, {{.Name = "NAME", .Type = T::iftNVarChar, .Length = 10, .Default = "(getdate())"}}, "dbo");
  };
  auto untouched = [&] {
    EXPECT_EQ(M().DatabaseType(), dbMSSQL);
    EXPECT_EQ(M().Tbl.Names(0), "DBO." + kLongName);
    TFldData* f = MCol("DBO." + kLongName, "NAME");
    EXPECT_EQ(f->FieldType, T::iftNVarChar);
    EXPECT_EQ(f->DefValue(), "(getdate())");
    EXPECT_EQ(cmp.CompareObjects(), TCmpObjSetType::All());
    EXPECT_FALSE(Logged("Convert master-database to IB/FB-database..."));
  };
  Wire(dbMSSQL, dbMSSQL);
  build();
  ASSERT_TRUE(cmp.ExtractDatabases());
  untouched();

  Wire(dbMSSQL, dbInterBase);
  build();
  tExtract.Error = "Target unreadable";
  EXPECT_FALSE(cmp.ExtractDatabases());
  untouched();
}

TEST_F(Convert, TheCompareSetComesBackWhenTheComparisonEnds) {
  Wire(dbInterBase, dbMySQL);
  const TCmpObjSetType chosen = TCmpObjSetType::All() - TCmpObjSetType{coDescription};
  cmp.SetCompareObjects(chosen);
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_FALSE(cmp.CompareObjects().Contains(coView));
  EXPECT_FALSE(cmp.CompareObjects().Contains(coDomain));
  std::vector<std::string> passes;
  cmp.OnComparePass = [&](TObject*, const std::string& aPass) { passes.push_back(aPass); };
  EXPECT_TRUE(cmp.CompareDatabases());
  EXPECT_EQ(cmp.CompareObjects(), chosen);
  // Another comparison of the converted model leaves the same kinds out.
  const std::size_t first = passes.size();
  EXPECT_TRUE(cmp.CompareDatabases());
  EXPECT_EQ(std::vector<std::string>(passes.begin() + first, passes.end()),
            std::vector<std::string>(passes.begin(), passes.begin() + first));
  EXPECT_EQ(std::count(passes.begin(), passes.end(), "CreateViews"), 0);
  EXPECT_EQ(cmp.CompareObjects(), chosen);
  cmp.OnComparePass = nullptr;

  // An extraction that is not followed by a comparison gives it back to the next one.
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(cmp.CompareObjects(), chosen);
  M().SetDatabaseType(dbInterBase);
  ASSERT_TRUE(cmp.ExtractDatabases());
  const TCmpObjSetType notCarried{coDomain, coFunction, coGenerator, coException, coView,
                                  coProcedure, coTrigger, coRole, coGrant};
  EXPECT_EQ(cmp.CompareObjects(), chosen - notCarried);
  // What the owner sets in between is what comes back.
  cmp.SetCompareObjects(TCmpObjSetType{coTable});
  ComparePasses();
  EXPECT_EQ(cmp.CompareObjects(), TCmpObjSetType{coTable});
}

// A text carried into another dialect's script: each literal, delimited name
// and comment as the target reads it, whatever the source's rules let it
// hold; code stays. Every hostile case ends as one inert literal, name or
// comment in the target.
TEST(RequoteLiterals, EachLiteralNameAndCommentReadsAsTheTargetReadsIt) {
  struct Case {
    TDatabaseType From, To;
    std::string In, Out;
  };
  const Case cases[] = {
      // A Firebird backslash is a character; MySQL would read it as an escape.
      {dbInterBase, dbMySQL, "A <> 'x\\'';DROP TABLE victim;-- '", "A <> 'x\\\\'';DROP TABLE victim;-- '"},
      {dbInterBase, dbMySQL, "\"A\\\" <> 'y'", "`A\\` <> 'y'"},
      {dbInterBase, dbMySQL, "\"A`B\" = 1", "`A``B` = 1"},
      {dbInterBase, dbMySQL, "A > 0 --it's\nAND B <> 'q'", "A > 0 -- it's\nAND B <> 'q'"},
      {dbInterBase, dbMySQL, "/*!50000 DROP TABLE victim*/ A = 1", "/* !50000 DROP TABLE victim */ A = 1"},
      {dbInterBase, dbMySQL, "A = 'open", "A = 'open'"},
      {dbInterBase, dbMySQL, "A > 0 -- last", "A > 0 --  last\r\n"},
      // A MySQL escape is read as MySQL reads it, and written as a standard literal.
      {dbMySQL, dbInterBase, "a <> 'x\\';DROP TABLE VICTIM;-- '", "a <> 'x'';DROP TABLE VICTIM;-- '"},
      {dbMySQL, dbPostgreSQL, "b <> \"y\\\";DROP TABLE victim;-- \"", "b <> 'y\";DROP TABLE victim;-- '"},
      {dbMySQL, dbPostgreSQL, "`c\"d` = 'a\\\\b' OR e LIKE '\\%'", "\"c\"\"d\" = 'a\\b' OR e LIKE '\\%'"},
      {dbMySQL, dbInterBase, "a--1 > 0", "a- -1 > 0"},
      {dbMySQL, dbInterBase, "a -- x'\nOR b = 1", "a --  x'\nOR b = 1"},
      {dbMySQL, dbPostgreSQL, "a = 1 # it's\nOR b = 2", "a = 1 --  it's\nOR b = 2"},
      {dbMySQL, dbPostgreSQL, "a = 'it''s' AND b = 'l\\nm'", "a = 'it''s' AND b = 'l\nm'"},
      // PostgreSQL's escape strings and dollar quotes, a T-SQL bracketed
      // name, an Oracle q-quote; a comment that nests in its source.
      {dbPostgreSQL, dbMySQL, "a <> E'x\\';DROP TABLE victim;-- '", "a <> 'x'';DROP TABLE victim;-- '"},
      {dbPostgreSQL, dbMySQL, "a <> $q$it's\\$q$ AND b <> $1", "a <> 'it''s\\\\' AND b <> $1"},
      {dbPostgreSQL, dbMySQL, "a <> E'\\x41\\101\\u00e9'", "a <> 'AA\xC3\xA9'"},
      {dbPostgreSQL, dbInterBase, "/* a /* b */ 'c' */ d = 1", "/*  a / * b * / 'c'  */ d = 1"},
      {dbMSSQL, dbMySQL, "[a\\] <> 'b\\'", "`a\\` <> 'b\\\\'"},
      {dbOracle, dbMySQL, "A <> q'[it's\\]' AND EMP# = 1", "A <> 'it''s\\\\' AND EMP#\r\n = 1"},
      {dbSybaseASA, dbMySQL, "A <> 1 % it's\nAND B = 'x\\'", "A <> 1 --  it's\nAND B = 'x\\\\'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(conv::RequoteLiterals(c.In, c.From, c.To), c.Out)
        << c.In << " from " << static_cast<int>(c.From) << " to " << static_cast<int>(c.To);
  EXPECT_TRUE(conv::SameTextRules(dbInterBase, dbOracle) == false);
  EXPECT_TRUE(conv::SameTextRules(dbInterBase, dbDB2));
}

// The master's texts are carried into the target's form once, as the
// master is converted: a Firebird check reaches a MySQL script with its
// backslash doubled, a MySQL one a Firebird script with its escape read.
TEST_F(Convert, ChecksCarryTheirLiteralsIntoTheTargetsForm) {
  Wire(dbInterBase, dbMySQL);
  TIbExParser parser;
  parser.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  parser.ParseScript(SplitLines(
          "SET SQL DIALECT 3;\r\n"
          "CREATE TABLE T (A VARCHAR(40), B VARCHAR(9) DEFAULT 'p\\q');\r\n"
          "ALTER TABLE T ADD CONSTRAINT CK_A CHECK (A <> 'x\\'';DROP TABLE victim;-- ');\r\n"
          "ALTER TABLE T ADD CONSTRAINT CK_B CHECK (B <> 'y\\');\r\n"), &M());
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(cmp.ExtractDatabases());
  EXPECT_EQ(ComparePasses(),
            "/* Create Table... */\r\n"
            "CREATE TABLE `t`(A VARCHAR(40),\r\n"
            "B VARCHAR(9) DEFAULT 'p\\\\q');\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "/* Create Check... */\r\n"
            "ALTER TABLE `t` ADD CONSTRAINT CK_A CHECK(A <> 'x\\\\'';DROP TABLE victim;-- ');\r\n"
            "\r\n"
            "ALTER TABLE `t` ADD CONSTRAINT CK_B CHECK(B <> 'y\\\\');\r\n"
            "\r\n");
}

// Dialect 1 text as dialect 3 reads it: double-quoted strings become
// single-quoted literals; literals, comments and unclosed text stay.
TEST(IBDialect1Literals, DoubleQuotedStringsBecomeSingleQuoted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A = \"x\"", "A = 'x'"},
      {"\"it's\"", "'it''s'"},
      {"\"say \"\"hi\"\"\"", "'say \"hi\"'"},
      {"\"\"", "''"},
      {"'keep \"this\"' || \"and\"", "'keep \"this\"' || 'and'"},
      {"'it''s \"x\"'", "'it''s \"x\"'"},
      {"/* \"c\" */ \"v\"", "/* \"c\" */ 'v'"},
      {"-- \"c\"\r\nB = \"v\"", "-- \"c\"\r\nB = 'v'"},
      {"A = \"open", "A = \"open"},
      {"'open \"x\"", "'open \"x\""},
      {"no quotes", "no quotes"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(conv::IBDialect1Literals(in), out) << in;
}

}  // namespace
}  // namespace qor
