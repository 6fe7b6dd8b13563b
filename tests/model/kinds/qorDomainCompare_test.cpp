// Domains and user types end to end: their texts in every dialect, the
// create, alter and drop passes, the InterBase/Firebird alteration by server
// version and the PostgreSQL check change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "access/qorCompareFixture.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {
namespace {

using enum TDatabaseType;
using FT = TDBFieldType;
using IBVer = TIBSQLServerVersionType;

// A member routine with a fixed text, standing in for its own rendering.
class TFixedMember : public TMemberPrcData {
 public:
  TFixedMember(TCustomObjs* aObjs, std::string aText) : TMemberPrcData(aObjs), fText(std::move(aText)) {}
  // Returning the stored text unchanged lets the Oracle test check the commas, line breaks and
  // closing parenthesis that the type puts around its members, apart from how a member renders
  // itself.
  std::string Def() const override { return fText; }

 private:
  std::string fText;
};

// Builds domains in the two models and reads back what a comparison produced. The usual order is
// Wire for the dialect, then Domain or Pair for the objects, Server for the version and option,
// and ComparePasses; Statements and Warnings then show the outcome. Several tests change the same
// objects and compare again, so they rely on a run reporting its own results and not those of the
// run before.
class DomainCompare : public CompareFixture {
 protected:
  // The returned pointer stays usable after the model takes the domain, and the tests go on to set
  // defaults, checks or scale through it. A length of 0 serves types that have none, such as
  // INTEGER.
  TDmnData* Domain(TCustomObjs& aModel, const std::string& aName, FT aType, std::int32_t aLength = 0) {
    TDmnData* d = Add<TDmnData>(aModel, aName);
    d->fData->FieldType = aType;
    d->fData->CharLength = aLength;
    // Character and field length start out equal. A test that then lowers CharLength alone, as the
    // widening test does, leaves a pair that differs in characters but still agrees in
    // FieldLength.
    d->fData->FieldLength = aLength;
    return d;
  }
  // A domain in a pair: one in each model, alike.
  std::pair<TDmnData*, TDmnData*> Pair(const std::string& aName, FT aType, std::int32_t aLength = 0) {
    // The order matters: callers unpack the pair as [m, t], so the domain from M() has to come
    // first and the one from Tg() second. Both are alike until the test changes one of them.
    return {Domain(M(), aName, aType, aLength), Domain(Tg(), aName, aType, aLength)};
  }
  // Both settings are written on every call, so leaving out the second argument switches
  // conversion off again even if an earlier call allowed it. The version is set on the target's
  // model, whose server has to run the script.
  void Server(IBVer aVersion, bool aAllowConversion = false) {
    Tg().IBServerOptions().SQLServerVersion = aVersion;
    cmp.IBCompareOptions().AllowDataTypeConversion = aAllowConversion;
  }
  // The texts of the statements that change the database, in script order.
  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    // Comment statements are skipped, so headings such as "Alter Domain" and warnings written as
    // script comments do not show up here. Tests that care about them compare the whole text from
    // ComparePasses instead.
    for (const auto& st : exec->StatSeq)
      if (st->Typ != TStatType::stComment) out.push_back(JoinLines(st->Text()));
    return out;
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    // The list pairs a message with a statement: Names(i) gives the message, while indexing the
    // list gives the statement it belongs to, which some tests compare with exec->GetStatement.
    for (int i = 0; i < cmp.WrnScript().Count(); ++i) out.push_back(cmp.WrnScript().Names(i));
    return out;
  }
};

// ---- texts ---------------------------------------------------------------------------

TEST_F(DomainCompare, FirebirdDomainWithDefaultNotNullAndCheck) {
  // Pins the order of the clauses: default, then NOT NULL, then check. The parentheses round the
  // condition come from the stored check text, so "(VALUE >= 0)" ends up as CHECK(VALUE >= 0) with
  // no second pair. TypeDef gives the same clauses without the CREATE DOMAIN part.
  Wire(dbInterBase);
  TDmnData* d = Domain(M(), "QTY", FT::iftInteger);
  d->fData->SetDefValue("0");
  d->fData->Nullable = false;
  d->fData->SetCheckDef("(VALUE >= 0)");
  EXPECT_EQ(d->Def(), "CREATE DOMAIN QTY AS INTEGER DEFAULT 0 NOT NULL CHECK(VALUE >= 0)");
  EXPECT_EQ(d->DropDef(), "/* Drop: QTY (TDmnData) */\r\nDROP DOMAIN QTY");
  EXPECT_EQ(d->TypeDef(), "INTEGER DEFAULT 0 NOT NULL CHECK(VALUE >= 0)");
}

// Three kinds of type share one class, and its fields choose the statement: sp_addtype by default,
// CREATE TYPE when MSSQLType is set, and CREATE XML SCHEMA COLLECTION when SysDataType says so.
TEST_F(DomainCompare, MSSQLUserTypes) {
  Wire(dbMSSQL);
  TDmnData* added = Domain(M(), "PHONE", FT::iftVarchar, 20);
  // The type text is taken from SysDataType as it stands, in lower case. CODE below leaves
  // SysDataType unset and gets CHAR(3) from its field type and length.
  added->SysDataType = "varchar(20)";
  EXPECT_EQ(added->Def(), "EXEC sp_addtype N'PHONE', N'varchar(20)', N'NULL'");
  EXPECT_EQ(added->TypeDef(), "varchar(20) NULL");

  TDmnData* fromType = Domain(M(), "CODE", FT::iftChar, 3);
  fromType->SetSchema("dbo");
  fromType->MSSQLType = true;
  fromType->fData->Nullable = false;
  EXPECT_EQ(fromType->Def(), "CREATE TYPE DBO.CODE FROM CHAR(3) NOT NULL");

  TDmnData* xml = Domain(M(), "ORDERSCHEMA", FT::iftUnknown);
  xml->SetSchema("dbo");
  xml->SysDataType = "XML SCHEMA COLLECTION";
  // The apostrophe is there on purpose: the body goes into an N'...' literal, so "it's" has to
  // come out as "it''s" or the literal would end early.
  xml->SetBody("<xsd:schema>it's</xsd:schema>");
  EXPECT_EQ(xml->Def(), "CREATE XML SCHEMA COLLECTION DBO.ORDERSCHEMA AS N'<xsd:schema>it''s</xsd:schema>'");

  // SQL Server 2000 drops through sp_droptype, later versions by DROP.
  EXPECT_EQ(added->DropDef(), "exec sp_droptype 'PHONE'");
  M().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
  EXPECT_EQ(fromType->DropDef(), "DROP TYPE DBO.CODE");
  EXPECT_EQ(xml->DropDef(), "DROP XML SCHEMA COLLECTION DBO.ORDERSCHEMA");
}

TEST_F(DomainCompare, PostgreSQLTypesAndDomains) {
  Wire(dbPostgreSQL);
  TDmnData* base = Domain(M(), "box3", FT::iftUnknown);
  base->SetSchema("public");
  // PGType decides between CREATE TYPE and CREATE DOMAIN. The expected text also holds ALIGNMENT =
  // int4 and STORAGE = plain, which the test never sets, so it pins the defaults of the options
  // too.
  base->PGOptions->PGType = true;
  base->PGOptions->Input = "box3_in";
  base->PGOptions->Output = "box3_out";
  EXPECT_EQ(base->Def(),
            "CREATE TYPE public.box3(\r\n"
            "INPUT = box3_in,\r\n"
            "OUTPUT = box3_out,\r\n"
            "ALIGNMENT = int4,\r\n"
            "STORAGE = plain)");
  EXPECT_EQ(base->DropDef(), "DROP TYPE public.box3");

  // The second round covers the optional lines. A length of 16 adds INTERNALLENGTH, PassedByValue
  // adds a bare keyword without a value, and an emptied Storage removes its line altogether.
  base->PGOptions->InternalLength = 16;
  base->PGOptions->PassedByValue = true;
  base->PGOptions->Alignment = FT::iftDouble;
  base->PGOptions->Storage.clear();
  // A delimiter that is itself a quote is the hard case: doubled inside its own quotes it becomes
  // four in a row, DELIMITER = ''''.
  base->PGOptions->Delimiter = "'";
  EXPECT_EQ(base->Def(),
            "CREATE TYPE public.box3(\r\n"
            "INPUT = box3_in,\r\n"
            "OUTPUT = box3_out,\r\n"
            "INTERNALLENGTH = 16,\r\n"
            "PASSEDBYVALUE,\r\n"
            "ALIGNMENT = double,\r\n"
            "DELIMITER = '''')");

  // Attributes make a composite type, whatever the options hold.
  TDmnData* composite = Domain(M(), "pair", FT::iftUnknown);
  composite->PGOptions->PGType = true;
  // The attributes belong to the composite and are expected in the order they were added, one to a
  // line, with the last one closing the parenthesis.
  for (const char* name : {"a", "b"}) {
    auto f = std::make_unique<TFldData>(&M(), composite);
    f->SetObjName(name);
    f->FieldType = FT::iftInteger;
    composite->PGOptions->Flds.Add(name, std::move(f));
  }
  EXPECT_EQ(composite->Def(), "CREATE TYPE pair AS (\r\na integer,\r\nb integer)");

  // With PGType left unset the same class writes a domain. PostgreSQL's text has no AS before the
  // type and spells the type in lower case, unlike the Firebird text above.
  TDmnData* domain = Domain(M(), "posint", FT::iftInteger);
  domain->fData->SetCheckDef("(VALUE > 0)");
  EXPECT_EQ(domain->Def(), "CREATE DOMAIN posint integer CHECK(VALUE > 0)");
  EXPECT_EQ(domain->DropDef(), "DROP DOMAIN posint");
}

TEST_F(DomainCompare, OracleObjectTypeWithAttributesAndMembers) {
  Wire(dbOracle);
  TDmnData* t = Domain(M(), "SHAPE", FT::iftUnknown);
  t->OracleType = TOracleDataType::odObject;
  // Spelling out std::tuple for the first element fixes the element type, so the second can be a
  // plain braced list. The length of 0 for SIDES has to give NUMBER with no parentheses after it.
  for (auto [name, type, length] : {std::tuple{"NAME", FT::iftVarChar2, 30}, {"SIDES", FT::iftNumber, 0}}) {
    auto f = std::make_unique<TFldData>(&M(), t);
    f->SetObjName(name);
    f->FieldType = type;
    f->CharLength = length;
    t->OracleObjFlds.Add(name, std::move(f));
  }
  // Members continue the attribute list: the last attribute ends in a comma, and the closing
  // parenthesis moves behind the last member.
  t->MemberPrcs.Add("AREA", std::make_unique<TFixedMember>(&M(), "MEMBER FUNCTION AREA RETURN NUMBER"));
  t->MemberPrcs.Add("SCALE", std::make_unique<TFixedMember>(&M(), "MEMBER PROCEDURE SCALE(F NUMBER)"));
  // The directive follows the closing parenthesis on a line of its own, and the expected text
  // keeps the blank after NOT FINAL.
  t->TypeDirective.NotFinal = true;
  EXPECT_EQ(t->Def(),
            "CREATE OR REPLACE TYPE SHAPE AS OBJECT\r\n"
            "  (NAME VARCHAR2(30),\r\n"
            "   SIDES NUMBER,\r\n"
            "MEMBER FUNCTION AREA RETURN NUMBER,\r\n"
            "MEMBER PROCEDURE SCALE(F NUMBER))\r\n"
            "   NOT FINAL ");
  EXPECT_EQ(t->DropDef(), "DROP TYPE SHAPE");

  // Without members the attribute list closes itself; a later ADD ATTRIBUTE
  // follows in the same text.
  t->MemberPrcs.Clear();
  t->TypeDirective.NotFinal = false;
  auto added = std::make_unique<TFldData>(&M(), t);
  added->SetObjName("COLOR");
  added->FieldType = FT::iftVarChar2;
  added->CharLength = 10;
  // Attribute is a separate list from OracleObjFlds: COLOR must not appear in the CREATE text but
  // in the ALTER TYPE after it. The semicolon and empty line between the two are part of Def,
  // while the last statement is left without a terminator.
  t->Attribute.Add("COLOR", std::move(added));
  t->AttrCascade = true;
  EXPECT_EQ(t->Def(),
            "CREATE OR REPLACE TYPE SHAPE AS OBJECT\r\n"
            "  (NAME VARCHAR2(30),\r\n"
            "   SIDES NUMBER);\r\n"
            "\r\n"
            "ALTER TYPE SHAPE ADD ATTRIBUTE\r\n"
            "  (COLOR VARCHAR2(10))\r\n"
            "   CASCADE");
}

TEST_F(DomainCompare, OracleCollectionTypes) {
  Wire(dbOracle);
  // For a collection the domain's own field data describes the element, so VARCHAR2 with length 40
  // appears after OF and not as the type itself.
  TDmnData* v = Domain(M(), "NAMES", FT::iftVarChar2, 40);
  v->OracleType = TOracleDataType::odVArray;
  v->OracleVArray = 10;
  EXPECT_EQ(v->Def(), "CREATE OR REPLACE TYPE NAMES AS VARRAY(10) OF VARCHAR2(40)");
  // The same object is switched to a nested table. OracleVArray still holds 10, and the expected
  // text shows that it no longer counts once the kind has changed.
  v->OracleType = TOracleDataType::odIsTable;
  v->OID = "19A57209ECB73F91E03400400B40BBE3";
  EXPECT_EQ(v->Def(),
            "CREATE OR REPLACE TYPE NAMES\r\n"
            " OID '19A57209ECB73F91E03400400B40BBE3'\r\n"
            " IS TABLE OF VARCHAR2(40)");

  // A subtype names its supertype and adds its own attributes only.
  TDmnData* sub = Domain(M(), "SQUARE", FT::iftUnknown);
  sub->OracleType = TOracleDataType::odObject;
  // A supertype puts UNDER SHAPE where AS OBJECT would stand. The test needs no SHAPE in the
  // model, as the name alone is written.
  sub->UnderType = "SHAPE";
  auto side = std::make_unique<TFldData>(&M(), sub);
  side->SetObjName("SIDE");
  side->FieldType = FT::iftNumber;
  sub->OracleObjFlds.Add("SIDE", std::move(side));
  EXPECT_EQ(sub->Def(), "CREATE OR REPLACE TYPE SQUARE UNDER SHAPE\r\n  (SIDE NUMBER)");
}

TEST_F(DomainCompare, SybaseASEDropsThroughTheSystemProcedure) {
  Wire(dbSybaseASE);
  TDmnData* d = Domain(M(), "ssn", FT::iftVarchar, 11);
  d->SysDataType = "varchar(11)";
  // The nullability goes to the procedure as a literal of its own, so a NOT NULL type passes N'NOT
  // NULL' where the nullable MS SQL Server type above passes N'NULL'.
  d->fData->Nullable = false;
  EXPECT_EQ(d->Def(), "EXEC sp_addtype N'ssn', N'varchar(11)', N'NOT NULL'");
  EXPECT_EQ(d->DropDef(), "exec sp_droptype 'ssn'");
}

TEST_F(DomainCompare, ConversionTexts) {
  Wire(dbPostgreSQL);
  TCnvData* c = Add<TCnvData>(M(), "latin_to_utf", "public");
  c->DefConv = true;
  c->ForSource = "LATIN1";
  c->ToDest = "UTF8";
  // The function is given without a schema, yet the text qualifies it with the conversion's own:
  // public.iso8859_1_to_utf8. DefConv adds the word DEFAULT.
  c->ConvFunc = "iso8859_1_to_utf8";
  EXPECT_EQ(c->Def(),
            "CREATE DEFAULT CONVERSION public.latin_to_utf FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8");
  EXPECT_EQ(c->DropDef(), "DROP CONVERSION public.latin_to_utf");
  // Without a schema no stray dot is written.
  c->SetSchema("");
  EXPECT_EQ(c->DropDef(), "DROP CONVERSION latin_to_utf");
}

// ---- create and drop ------------------------------------------------------------------

TEST_F(DomainCompare, NewDomainsComeAfterTheDomainsTheyUse) {
  Wire(dbInterBase);
  TDmnData* derived = Domain(M(), "AMOUNT", FT::iftNumeric);
  derived->fData->Precision = 15;
  derived->fData->Scale = 2;
  TDmnData* base = Domain(M(), "ZBASE", FT::iftInteger);
  // The first argument depends on the second. AMOUNT comes first both by name and by order of
  // adding, so only this link can explain ZBASE being created ahead of it.
  M().LinkDepend(derived, base);
  // A pair that is alike in both models must leave no trace in the script.
  Pair("SAME", FT::iftInteger);
  EXPECT_EQ(ComparePasses(),
            "/* Create Domains... */\r\n"
            "CREATE DOMAIN ZBASE AS INTEGER;\r\n\r\n"
            "CREATE DOMAIN AMOUNT AS NUMERIC(15,2);\r\n\r\n"
            "\r\n");
}

// PHONE exists only in the master and is created; FAX exists only in the target and is dropped,
// after the creation. Both headings speak of user datatypes where the InterBase script says
// Domains, and statements end with GO instead of a semicolon.
TEST_F(DomainCompare, HeadersNameTheTargetsKindOfType) {
  Wire(dbMSSQL);
  Domain(M(), "PHONE", FT::iftVarchar, 20)->SysDataType = "varchar(20)";
  Domain(Tg(), "FAX", FT::iftVarchar, 20)->SysDataType = "varchar(20)";
  EXPECT_EQ(ComparePasses(),
            "/* Create User datatypes... */\r\n"
            "EXEC sp_addtype N'PHONE', N'varchar(20)', N'NULL'\r\nGO\r\n\r\n"
            "\r\n"
            "/* Drop user datatypes... */\r\n"
            "exec sp_droptype 'FAX'\r\nGO\r\n\r\n"
            "\r\n");
}

TEST_F(DomainCompare, TargetOnlyDomainTakesItsViewAlongAndTheViewComesBack) {
  Wire(dbInterBase);
  TViwData* masterView = Add<TViwData>(M(), "V");
  TViwData* targetView = Add<TViwData>(Tg(), "V");
  for (TViwData* v : {masterView, targetView}) v->SetBody("SELECT 1 FROM RDB$DATABASE");
  TDmnData* old = Domain(Tg(), "OLDTYPE", FT::iftInteger);
  // The link is made in the target, where the view stands in the way of the drop: the server would
  // refuse to drop a domain that a view still uses.
  Tg().LinkDepend(targetView, old);
  // Views are not selected for comparison, and the two bodies are equal. The DROP VIEW and the
  // later CREATE therefore come from handling the domain and not from a difference between the
  // views.
  cmp.SetCompareObjects(TCmpObjSetType{TCmpObjType::coDomain});
  ComparePasses();
  EXPECT_EQ(Statements(), (std::vector<std::string>{"DROP VIEW V", "/* Drop: OLDTYPE (TDmnData) */\r\nDROP DOMAIN OLDTYPE",
                                                    masterView->Def()}));
  // The view that returns is written from the master's definition and marked as created there.
  // Neither copy may keep its ReCreate flag, or a later pass could take the view for one still
  // waiting to be written.
  EXPECT_TRUE(masterView->ObjCreated());
  EXPECT_FALSE(targetView->ReCreate());
  EXPECT_FALSE(masterView->ReCreate());
}

// ---- InterBase/Firebird alteration ----------------------------------------------------

TEST_F(DomainCompare, Firebird25WideningChangesTheType) {
  Wire(dbInterBase);
  Server(IBVer::st_Firebird_25);
  auto [m, t] = Pair("NAME", FT::iftVarchar, 20);
  // The target is narrower, 10 against 20 characters, so every value it holds fits the new type.
  // ALTER DOMAIN is used even though conversion is not allowed here.
  t->fData->CharLength = 10;
  EXPECT_EQ(ComparePasses(), "ALTER DOMAIN NAME TYPE VARCHAR(20);\r\n\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain NAME: DataType conversion VARCHAR(10) -> VARCHAR(20)"});
  // The warning is tied to the ALTER statement itself and not to a comment, so someone reading the
  // warnings can get to the statement concerned.
  EXPECT_EQ(cmp.WrnScript()[0], exec->GetStatement(0));
}

TEST_F(DomainCompare, Firebird25NarrowingByOption) {
  Wire(dbInterBase);
  // Narrowing from 20 to 10 is written only because conversion is allowed, and then through
  // RDB$FIELDS, as ALTER DOMAIN would be refused. The same pair is compared twice more below with
  // other settings.
  Server(IBVer::st_Firebird_25, true);
  auto [m, t] = Pair("NAME", FT::iftVarchar, 10);
  t->fData->CharLength = 20;
  t->fData->FieldLength = 20;
  EXPECT_EQ(ComparePasses(),
            "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=10, RDB$CHARACTER_LENGTH=10\r\n"
            "  WHERE RDB$FIELD_NAME='NAME';\r\n\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain NAME: character length alter"});

  // The server refuses to narrow a domain's type: a warning, never the
  // statement. Firebird 3 takes no system-table update even when conversions
  // are allowed.
  const std::string warning =
      "/* WARNING: domain NAME: the type is narrowed (VARCHAR(20) -> VARCHAR(10)); the server converts only to a "
      "type that holds every value */\r\n";
  // Two ways to the same result: 2.5 with conversion off, and 3.0 with it on. The single entry in
  // the last check of Warnings also shows that the messages of the earlier runs are gone.
  Server(IBVer::st_Firebird_25, false);
  EXPECT_EQ(ComparePasses(), warning);
  Server(IBVer::st_Firebird_30, true);
  EXPECT_EQ(ComparePasses(), warning);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain NAME: the type is narrowed (VARCHAR(20) -> VARCHAR(10)); "
                                                 "the server converts only to a type that holds every value"});
}

// The lengths are those of the Firebird 2.5 widening test, 10 to 20. On this version, with
// conversion off, the difference is passed over without a statement or a warning.
TEST_F(DomainCompare, InterBase5WideningWithoutConversionWritesNothing) {
  Wire(dbInterBase);
  Server(IBVer::st_InterBase_5x, false);
  auto [m, t] = Pair("NAME", FT::iftVarchar, 20);
  t->fData->CharLength = 10;
  EXPECT_EQ(ComparePasses(), "");
  EXPECT_TRUE(Warnings().empty());
}

// One difference, three outcomes: a plain ALTER DOMAIN without a warning on 3.0, an update of
// Rdb$Null_Flag with a warning on 2.5 when conversion is allowed, and a warning alone when it is
// not.
TEST_F(DomainCompare, NullabilityBySeverGroup) {
  Wire(dbInterBase);
  auto [m, t] = Pair("FLAG", FT::iftSmallInt);
  m->fData->Nullable = false;
  Server(IBVer::st_Firebird_30);
  EXPECT_EQ(ComparePasses(), "ALTER DOMAIN FLAG SET NOT NULL;\r\n\r\n");
  EXPECT_TRUE(Warnings().empty());
  Server(IBVer::st_Firebird_25, true);
  EXPECT_EQ(ComparePasses(), "Update Rdb$Fields set Rdb$Null_Flag = 1\r\nwhere Rdb$Field_Name='FLAG';\r\n\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Convert: Domain FLAG: Nullable difference"});
  // Without system-table updates the version cannot: a warning, not silence.
  Server(IBVer::st_Firebird_25, false);
  EXPECT_EQ(ComparePasses(),
            "/* WARNING: domain FLAG: NOT NULL is added in the master; the server version cannot add it */\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "Domain FLAG: NOT NULL is added in the master; the server version cannot add it"});
}

// The server turns the check into its binary form while creating IBC$TEMP. The update then copies
// source and BLR to QTY together, so the two cannot disagree, and the helper domain is dropped
// last because the update reads from it.
TEST_F(DomainCompare, InterBase5CheckGoesThroughTheTemporaryDomain) {
  Wire(dbInterBase);
  Server(IBVer::st_InterBase_5x);
  auto [m, t] = Pair("QTY", FT::iftInteger);
  m->fData->SetCheckDef("(VALUE > 0)");
  t->fData->SetCheckDef("(VALUE >= 0)");
  EXPECT_EQ(ComparePasses(),
            "/* Alter Domain: QTY - Check(...) */\r\n"
            "CREATE DOMAIN IBC$TEMP AS INTEGER CHECK(VALUE > 0);\r\n\r\n"
            "Update RDB$Fields set Rdb$Validation_Source =\r\n"
            "(Select Rdb$Validation_Source from Rdb$Fields where Rdb$Field_Name='IBC$TEMP'),\r\n"
            "Rdb$Validation_BLR =\r\n"
            "(Select Rdb$Validation_BLR from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')\r\n"
            "where RDB$FIELD_NAME='QTY';\r\n\r\n"
            "DROP DOMAIN IBC$TEMP;\r\n\r\n");
  // The helper is the master's domain written under another name, so this guards against the name
  // IBC$TEMP staying on the object.
  EXPECT_EQ(m->ObjName(), "QTY");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain QTY: check expression alter"});
  // Index 2 is the UPDATE: the heading comment is statement 0 and the creation of IBC$TEMP is
  // statement 1.
  EXPECT_EQ(cmp.WrnScript()[0], exec->GetStatement(2));
}

// The old check has to go first, since a Firebird domain holds a single one. The target's default
// of 1 has no counterpart in the master, so it is dropped and not replaced. No warning is expected
// for either change.
TEST_F(DomainCompare, CheckAndDefaultOnLaterServers) {
  Wire(dbInterBase);
  Server(IBVer::st_Firebird_21);
  auto [m, t] = Pair("QTY", FT::iftInteger);
  m->fData->SetCheckDef("(VALUE > 0)");
  t->fData->SetCheckDef("(VALUE >= 0)");
  t->fData->SetDefValue("1");
  EXPECT_EQ(ComparePasses(),
            "/* Alter Domain: QTY - Check(...) */\r\n"
            "ALTER DOMAIN QTY DROP CONSTRAINT;\r\n\r\n"
            "ALTER DOMAIN QTY ADD CHECK(VALUE > 0);\r\n\r\n"
            "ALTER DOMAIN QTY DROP DEFAULT;\r\n\r\n");
  EXPECT_TRUE(Warnings().empty());
}

// Defaults take the same road as checks on this version, with the source text and the compiled
// value copied together. Unlike the check, the change gets no heading comment.
TEST_F(DomainCompare, InterBase5DefaultGoesThroughTheTemporaryDomain) {
  Wire(dbInterBase);
  Server(IBVer::st_InterBase_5x);
  auto [m, t] = Pair("QTY", FT::iftInteger);
  m->fData->SetDefValue("5");
  EXPECT_EQ(ComparePasses(),
            "CREATE DOMAIN IBC$TEMP AS INTEGER DEFAULT 5;\r\n\r\n"
            "Update RDB$Fields set Rdb$Default_Source =\r\n"
            "(Select Rdb$Default_Source from Rdb$Fields where Rdb$Field_Name='IBC$TEMP'),\r\n"
            "Rdb$Default_Value =\r\n"
            "(Select Rdb$Default_Value from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')\r\n"
            "where RDB$FIELD_NAME='QTY';\r\n\r\n"
            "DROP DOMAIN IBC$TEMP;\r\n\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain QTY: Default-value alter"});
}

TEST_F(DomainCompare, BlobSegmentSizeBySeverGroup) {
  Wire(dbInterBase);
  auto [m, t] = Pair("MEMO", FT::iftBlob);
  m->fData->BlobSubType = 1;
  t->fData->BlobSubType = 1;
  m->fData->BlobSegSize = 100;
  // Both versions run with conversion off and still update the system table, so the segment size
  // does not depend on that option.
  for (IBVer version : {IBVer::st_InterBase_5x, IBVer::st_Firebird_25}) {
    Server(version);
    EXPECT_EQ(ComparePasses(),
              "Update Rdb$Fields set RDB$SEGMENT_LENGTH = 100\r\nwhere Rdb$Field_Name='MEMO';\r\n\r\n");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain MEMO: Blob SEGMENT SIZE difference"});
  }
  // The newest servers refuse system-table updates and change no BLOB
  // domain's type ("Changing datatype is not supported for BLOB"): a warning.
  Server(IBVer::st_Firebird_40);
  // Makes the subtype differ as well, 1 in the target and 0 in the master, on top of the segment
  // size of 0 against 100. The two get separate warnings, subtype first, and nothing is written
  // that changes the database.
  m->fData->BlobSubType = 0;
  EXPECT_EQ(ComparePasses(),
            "/* WARNING: domain MEMO: the BLOB SUB_TYPE differs (1 -> 0); the server changes no BLOB domain's "
            "type */\r\n"
            "/* WARNING: domain MEMO: the BLOB SEGMENT SIZE differs (0 -> 100); the server changes no BLOB "
            "domain's type */\r\n");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Domain MEMO: the BLOB SUB_TYPE differs (1 -> 0); the server changes no BLOB domain's type",
                            "Domain MEMO: the BLOB SEGMENT SIZE differs (0 -> 100); the server changes no BLOB "
                            "domain's type"}));
}

TEST_F(DomainCompare, Firebird3ChangesTheCharacterSetThroughTheType) {
  Wire(dbInterBase);
  Server(IBVer::st_Firebird_30);
  // Character sets are compared only on request, so the test has to switch this on before the
  // difference between WIN1251 and UTF8 can count.
  cmp.IBCompareOptions().FldCharsetCompare = true;
  auto [m, t] = Pair("NAME", FT::iftVarchar, 50);
  m->fData->CharSet = "WIN1251";
  t->fData->CharSet = "UTF8";
  // The master has no collation here, but while the sets differ just the set is changed and warned
  // of. The collation is reported in the next step, once both sets are UTF8.
  t->fData->SetCollation("UNICODE_CI");
  EXPECT_EQ(ComparePasses(), "ALTER DOMAIN NAME TYPE VARCHAR(50) CHARACTER SET WIN1251;\r\n\r\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Domain NAME: CharSet difference"});

  // The server takes no COLLATE in ALTER DOMAIN.
  m->fData->CharSet = "UTF8";
  m->fData->SetCollation("UNICODE");
  EXPECT_EQ(ComparePasses(),
            "/* WARNING: domain NAME: the collation differs (UNICODE_CI -> UNICODE); the server sets no collation "
            "in ALTER DOMAIN: recreate the domain */\r\n");

  // A set left out where it is the database's default is that set.
  M().IBServerOptions().SetDBCharSet("UTF8");
  // The master's set is now empty and resolves to the UTF8 default given above, which equals the
  // target's explicit UTF8. Both collations are cleared so that the set is all that could still
  // differ.
  m->fData->CharSet.clear();
  m->fData->SetCollation({});
  t->fData->SetCollation({});
  EXPECT_EQ(ComparePasses(), "");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(DomainCompare, SystemTableUpdatesQuoteTheName) {
  Wire(dbInterBase);
  Server(IBVer::st_Firebird_25, true);
  // The name has to be written in two ways: as a string literal in the system-table updates,
  // 'It''s', and as a quoted identifier in the warnings, "It's".
  auto [m, t] = Pair("It's", FT::iftChar, 5);
  // Going from 8 characters to 5 is a narrowing, which brings in the length update. The script
  // puts it before the update of the character set.
  t->fData->CharLength = 8;
  m->fData->CharSet = "UTF8";
  // The target's domain has its database's set, which is another.
  Tg().IBServerOptions().SetDBCharSet("NONE");
  cmp.IBCompareOptions().FldCharsetCompare = true;
  EXPECT_EQ(ComparePasses(),
            "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=5, RDB$CHARACTER_LENGTH=5\r\n"
            "  WHERE RDB$FIELD_NAME='It''s';\r\n\r\n"
            "Update Rdb$Fields set Rdb$Character_Set_ID =\r\n"
            "(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\n"
            "where C.Rdb$Character_Set_Name='UTF8')\r\n"
            "where Rdb$Field_Name='It''s';\r\n\r\n");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Domain \"It's\": character length alter",
                                                  "Domain \"It's\": CharSet difference"}));
}

TEST_F(DomainCompare, InterBase5ScaleAndPrecisionInTheSystemTable) {
  Wire(dbInterBase);
  Server(IBVer::st_InterBase_5x);
  auto [m, t] = Pair("PRICE", FT::iftNumeric);
  m->fData->Precision = 15;
  // Scale is stored negated in RDB$FIELDS, so 4 decimal places are written as -4, whereas the
  // precision of 15 goes in as it is. The two changes are separate statements with their own
  // headings and warnings, scale first.
  m->fData->Scale = 4;
  t->fData->Precision = 9;
  t->fData->Scale = 2;
  EXPECT_EQ(ComparePasses(),
            "/* Alter Domain: PRICE - scale conversion */\r\n"
            "UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = -4\r\n  WHERE RDB$FIELD_NAME = 'PRICE';\r\n\r\n"
            "/* Alter Domain: PRICE - precision conversion */\r\n"
            "UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = 15\r\n  WHERE RDB$FIELD_NAME = 'PRICE';\r\n\r\n");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Domain PRICE: Scale conversion", "Domain PRICE: Precision conversion"}));
}

// ---- PostgreSQL -------------------------------------------------------------------

TEST_F(DomainCompare, PostgreSQLCheckIsDroppedByNameBeforeTheNewOne) {
  Wire(dbPostgreSQL);
  auto [m, t] = Pair("posint", FT::iftInteger);
  m->fData->SetCheckDef("(VALUE > 0)");
  t->fData->SetCheckDef("(VALUE >= 0)");
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "ALTER DOMAIN posint DROP CONSTRAINT posint_check;\r\n\r\n"
            "ALTER DOMAIN posint ADD CHECK(VALUE > 0);\r\n\r\n");
  // The new check is named as one that the values the domain's columns hold
  // may refuse.
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{"Domain posint: Alter constraint",
                                      "Check posint_check of domain posint is added: may fail where the table holds "
                                      "rows"}));

  // A name that was read takes the place of the derived one, and its capital letter forces the
  // quotes. With the master's check emptied, the script stops after the drop.
  t->fData->EditRare().CtrName = "Positive";
  m->fData->SetCheckDef({});
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "ALTER DOMAIN posint DROP CONSTRAINT \"Positive\";\r\n\r\n");
}

// A PostgreSQL domain's default, NOT NULL and each of its checks are
// altered on their own; a new base type takes a new domain, to which the
// columns of the old one move before it goes.
TEST_F(DomainCompare, PostgreSQLDomainPiecesAndItsChecks) {
  struct TCheck {
    const char* Name;
    const char* Expr;
  };
  // The member defaults are the baseline, a nullable varchar(200) without default or checks. A
  // case writes {} for a side that stays at it and fills in just what differs.
  struct TSide {
    std::int32_t Length = 200;
    const char* Default = "";
    bool Nullable = true;
    std::vector<TCheck> Checks = {};
  };
  struct TCase {
    const char* Case;
    TSide M, T;
    std::vector<std::string> Expected;
  };
  const std::string a = "ALTER DOMAIN public.d";
  // Unnamed checks are matched through the names the server would give them: the first is d_check,
  // the second d_check1. So an unnamed (VALUE > 0) equals one called d_check and needs no
  // statement, while a changed check is dropped and then added under its old name.
  const TCase cases[] = {
      {"same checks, one named", {200, "", true, {{"", "(VALUE > 0)"}, {"small", "(VALUE < 9)"}}},
       {200, "", true, {{"d_check", "(VALUE > 0)"}, {"small", "(VALUE < 9)"}}}, {}},
      {"a second check added", {200, "", true, {{"", "(VALUE > 0)"}, {"", "(VALUE < 9)"}}},
       {200, "", true, {{"", "(VALUE > 0)"}}}, {a + " ADD CHECK(VALUE < 9)"}},
      {"the second of two checks changed", {200, "", true, {{"", "(VALUE > 0)"}, {"small", "(VALUE < 8)"}}},
       {200, "", true, {{"", "(VALUE > 0)"}, {"small", "(VALUE < 9)"}}},
       {a + " DROP CONSTRAINT small", a + " ADD CONSTRAINT small CHECK(VALUE < 8)"}},
      {"both checks gone", {}, {200, "", true, {{"", "(VALUE > 0)"}, {"", "(VALUE < 9)"}}},
       {a + " DROP CONSTRAINT d_check", a + " DROP CONSTRAINT d_check1"}},
      {"default set", {200, "'x'"}, {}, {a + " SET DEFAULT 'x'"}},
      {"default dropped", {}, {200, "'x'"}, {a + " DROP DEFAULT"}},
      {"NOT NULL dropped", {}, {200, "", false}, {a + " DROP NOT NULL"}},
      {"NOT NULL set", {200, "", false}, {}, {a + " SET NOT NULL"}},
      {"a longer type, no column of it", {254}, {}, {"DROP DOMAIN public.d", "CREATE DOMAIN public.d varchar(254)"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    // The fixture is shared by the whole table, so both models are emptied for each case; a domain
    // left from the case before would otherwise join the comparison.
    M().Clear();
    Tg().Clear();
    Wire(dbPostgreSQL);
    for (auto [model, side] : {std::pair{&M(), &c.M}, std::pair{&Tg(), &c.T}}) {
      TDmnData* d = Add<TDmnData>(*model, "d", "public");
      d->fData->FieldType = FT::iftVarchar;
      d->fData->CharLength = side->Length;
      d->fData->SetDefValue(side->Default);
      d->fData->Nullable = side->Nullable;
      for (const TCheck& check : side->Checks) d->AddPGCheck(check.Name, check.Expr);
    }
    ComparePasses();
    std::vector<std::string> statements = Statements();
    // Session settings are removed so that the expected lists hold nothing but changes to the
    // domain. An empty list then means that no change was written.
    std::erase(statements, "SET standard_conforming_strings = on");
    std::erase(statements, "SET SEARCH_PATH=public");
    EXPECT_EQ(statements, c.Expected);
  }
}

TEST_F(DomainCompare, PostgreSQLDomainOfANewTypeTakesItsColumnsAlong) {
  Wire(dbPostgreSQL);
  for (TCustomObjs* model : {&M(), &Tg()}) {
    TDmnData* d = Add<TDmnData>(*model, "d", "public");
    d->fData->FieldType = FT::iftVarchar;
    // The one difference between the models is the length, 254 in the master and 200 in the
    // target. The tables and their columns are built alike.
    d->fData->CharLength = model == &M() ? 254 : 200;
    TTblData* t = Add<TTblData>(*model, "t", "public");
    auto f = std::make_unique<TFldData>(model, t);
    f->SetObjName("c");
    f->OwnName = "t";
    f->FieldType = FT::iftDomain;
    // The column is tied to the domain by name. This makes the target's domain one in use, unlike
    // the "no column of it" case above, where dropping and creating it is enough.
    f->DomainName = "d";
    t->Flds.Add("c", std::move(f));
  }
  ComparePasses();
  std::vector<std::string> statements = Statements();
  std::erase(statements, "SET standard_conforming_strings = on");
  std::erase(statements, "SET SEARCH_PATH=public");
  // The rename frees the name d for the new domain while the column goes on using the old one. The
  // column then moves with a cast, and d_old is dropped last because PostgreSQL refuses to drop a
  // domain that a column still uses.
  EXPECT_EQ(statements, (std::vector<std::string>{"ALTER DOMAIN public.d RENAME TO d_old",
                                                  "CREATE DOMAIN public.d varchar(254)",
                                                  "ALTER TABLE public.t ALTER COLUMN c TYPE public.d USING c::public.d",
                                                  "DROP DOMAIN public.d_old"}));
}

TEST_F(DomainCompare, PostgreSQLConversionPasses) {
  Wire(dbPostgreSQL);
  auto conversion = [this](TCustomObjs& aModel, const std::string& aName, const std::string& aFunc) {
    TCnvData* c = Add<TCnvData>(aModel, aName, "public");
    c->ForSource = "LATIN1";
    c->ToDest = "UTF8";
    c->ConvFunc = aFunc;
    return c;
  };
  // One conversion for each outcome: new in the master, present in both with another function, and
  // left only in the target. The changed one is dropped and created anew, and the drop of the
  // leftover comes at the end.
  conversion(M(), "added", "f");
  conversion(M(), "changed", "f2");
  conversion(Tg(), "changed", "f1");
  conversion(Tg(), "gone", "f");
  ComparePasses();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"SET SEARCH_PATH=public", "public.added: create", "changed: drop", "public.changed: create",
                                                  "gone: drop"}));
}

}  // namespace
}  // namespace qor
