// Packages, bound defaults, collations and rules: their texts and their
// compare passes, end to end.
#include <gtest/gtest.h>

#include "access/qorCompareFixture.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Rul.h"

namespace qor {
namespace {

using enum TDatabaseType;
using IBVer = TIBSQLServerVersionType;

// Helpers that add one object to a given model, fill the fields its text needs and return a
// pointer the test must not free. M() holds the wanted state and Tg() the state to be updated:
// what only M() has gets created, what only Tg() has gets dropped.
class PkgDefRul : public CompareFixture {
 protected:
  TPkgData* Package(TCustomObjs& aModel, const std::string& aName, const std::string& aHeader,
                    const std::string& aBody) {
    TPkgData* pkg = Add<TPkgData>(aModel, aName);
    pkg->HeaderBody = aHeader;
    pkg->SetBody(aBody);
    return pkg;
  }
  TDefData* Default(TCustomObjs& aModel, const std::string& aName, const std::string& aExpr,
                    const std::string& aSchema = "") {
    TDefData* def = Add<TDefData>(aModel, aName, aSchema);
    def->DefExpr = aExpr;
    return def;
  }
  TRulData* MSSQLRule(TCustomObjs& aModel, const std::string& aName, const std::string& aExpr) {
    TRulData* rul = Add<TRulData>(aModel, aName);
    rul->RuleExpr = aExpr;
    return rul;
  }
  // Name, schema and table are fixed, so a rule made in each model forms a pair, and the condition
  // is the one thing a test can make different.
  TRulData* PgRule(TCustomObjs& aModel, const std::string& aCond) {
    TRulData* rul = Add<TRulData>(aModel, "no_neg", "public");
    rul->Event = TInsUpdDelType::iudInsert;
    rul->TblName = "t";
    rul->SchName = "public";
    rul->Cond = aCond;
    rul->Action = "INSTEAD";
    // With Action set to INSTEAD this yields DO INSTEAD NOTHING, and no rule expression is needed.
    rul->Nothing = true;
    return rul;
  }
  // Padding and accent sensitivity keep their defaults, which print as NO PAD and ACCENT
  // SENSITIVE.
  TCltData* Collation(TCustomObjs& aModel, const std::string& aName, bool aCaseSensitive) {
    TCltData* clt = Add<TCltData>(aModel, aName);
    clt->Charset = "UTF8";
    clt->BaseCollation = "UNICODE";
    clt->CaseSensitive = aCaseSensitive;
    return clt;
  }
};

// ---- packages -------------------------------------------------------------------

TEST_F(PkgDefRul, PackageFormsByServerVersion) {
  Wire(dbInterBase);
  // Package names are written as stored; one that cannot stand bare (a
  // blank would let the name add words to the statement) is quoted.
  TPkgData* pkg = Package(M(), "my pkg", "BEGIN END", "BEGIN END");
  // Header and body are two statements in one text, parted by a line holding only the caret
  // terminator. The last statement carries no terminator; the comparison passes add it when they
  // write the script.
  const std::string firebird =
      "CREATE OR ALTER PACKAGE \"my pkg\"\r\n    AS\r\nBEGIN END\r\n^\r\n\r\n"
      "RECREATE PACKAGE BODY \"my pkg\"\r\n    AS\r\nBEGIN END";
  // A script side set to an older server still writes the forms isql takes.
  for (IBVer version : {IBVer::st_Firebird_25, IBVer::st_Firebird_30, IBVer::st_Firebird_40}) {
    // The version is changed on the model after the package was made, and Def() is asked again
    // each time, so the check covers the setting in force at the call.
    M().IBServerOptions().SQLServerVersion = version;
    EXPECT_EQ(pkg->Def(), firebird);
  }
  EXPECT_EQ(pkg->DropDef(), "DROP PACKAGE \"my pkg\"");
  // Without a body only the header.
  pkg->SetBody("");
  EXPECT_EQ(pkg->Def(), "CREATE OR ALTER PACKAGE \"my pkg\"\r\n    AS\r\nBEGIN END");
  // A name that stands bare is written as stored, even in lower case.
  TPkgData* plain = Package(M(), "my_pkg", "BEGIN END", "");
  EXPECT_EQ(plain->Def(), "CREATE OR ALTER PACKAGE my_pkg\r\n    AS\r\nBEGIN END");
  EXPECT_EQ(plain->DropDef(), "DROP PACKAGE my_pkg");
}

TEST_F(PkgDefRul, OraclePackagesWhateverTheFirebirdOptions) {
  Wire(dbOracle);
  // The Firebird version is set on an Oracle model to show that the database type alone selects
  // the form of the text.
  M().IBServerOptions().SQLServerVersion = IBVer::st_Firebird_30;
  TPkgData* pkg = Package(M(), "PKG", "AS\r\n  PROCEDURE P;\r\nEND;", "AS\r\n  PROCEDURE P IS BEGIN NULL; END;\r\nEND;");
  // Oracle parts are separated by a slash line, and the stored text already starts with AS, so
  // none is added, unlike in the Firebird form.
  EXPECT_EQ(pkg->Def(),
            "CREATE OR REPLACE PACKAGE PKG\r\nAS\r\n  PROCEDURE P;\r\nEND;\r\n/\r\n\r\n"
            "CREATE OR REPLACE PACKAGE BODY PKG\r\nAS\r\n  PROCEDURE P IS BEGIN NULL; END;\r\nEND;");
}

TEST_F(PkgDefRul, ChangedOraclePackageIsReplaced) {
  Wire(dbOracle);
  Package(M(), "PKG", "AS\r\n  PROCEDURE P;\r\nEND;", "AS\r\n  PROCEDURE P IS BEGIN NULL; END;\r\nEND;");
  Package(Tg(), "PKG", "AS\r\n  PROCEDURE Q;\r\nEND;", "AS\r\n  PROCEDURE Q IS BEGIN NULL; END;\r\nEND;");
  // A change needs no DROP, because CREATE OR REPLACE covers it. Header and body are both written
  // here since both differ, and each one is closed by its own slash.
  EXPECT_EQ(ComparePasses(),
            "/* Alter package... */\r\n"
            "CREATE OR REPLACE PACKAGE PKG\r\nAS\r\n  PROCEDURE P;\r\nEND;\r\n/\r\n\r\n"
            "CREATE OR REPLACE PACKAGE BODY PKG\r\nAS\r\n  PROCEDURE P IS BEGIN NULL; END;\r\nEND;\r\n/\r\n\r\n"
            "\r\n");
}

TEST_F(PkgDefRul, FirebirdPackagesDroppedChangedAndCreated) {
  Wire(dbInterBase);
  for (TCustomObjs* model : {&M(), &Tg()}) model->IBServerOptions().SQLServerVersion = IBVer::st_Firebird_40;
  // One package for each outcome: NEWP is new, SAME must leave no trace in the script, BODY
  // differs only in its body, HEAD has a new header and loses its body, and OLDP is gone from the
  // master.
  Package(M(), "NEWP", "BEGIN PROCEDURE A; END", "BEGIN PROCEDURE A AS BEGIN END END");
  Package(M(), "SAME", "BEGIN END", "BEGIN END");
  Package(Tg(), "SAME", "BEGIN END", "BEGIN END");
  Package(M(), "BODY", "BEGIN PROCEDURE A; END", "BEGIN PROCEDURE A AS BEGIN EXIT; END END");
  Package(Tg(), "BODY", "BEGIN PROCEDURE A; END", "BEGIN PROCEDURE A AS BEGIN END END");
  Package(M(), "HEAD", "BEGIN PROCEDURE B; END", "");
  Package(Tg(), "HEAD", "BEGIN PROCEDURE A; END", "BEGIN PROCEDURE A AS BEGIN END END");
  Package(Tg(), "OLDP", "BEGIN END", "");
  // Drops come first, then changes, then new packages. BODY gets only its body recreated. For HEAD
  // the old body is dropped before the header changes, and that plain statement ends in a
  // semicolon, so the terminator is switched back and forth around it. The caret set for HEAD
  // stays in force through the create section and is reset at the very end.
  EXPECT_EQ(ComparePasses(),
            "/* Drop package... */\r\n"
            "DROP PACKAGE OLDP;\r\n\r\n"
            "\r\n"
            "/* Alter package... */\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "RECREATE PACKAGE BODY BODY\r\n    AS\r\nBEGIN PROCEDURE A AS BEGIN EXIT; END END\r\n^\r\n\r\n"
            "SET TERM ; ^\r\n\r\n"
            "DROP PACKAGE BODY HEAD;\r\n\r\n"
            "SET TERM ^ ;\r\n\r\n"
            "CREATE OR ALTER PACKAGE HEAD\r\n    AS\r\nBEGIN PROCEDURE B; END\r\n^\r\n\r\n"
            "\r\n"
            "/* Create package... */\r\n"
            "CREATE OR ALTER PACKAGE NEWP\r\n    AS\r\nBEGIN PROCEDURE A; END\r\n^\r\n\r\n"
            "RECREATE PACKAGE BODY NEWP\r\n    AS\r\nBEGIN PROCEDURE A AS BEGIN END END\r\n^\r\n\r\n"
            "\r\n"
            "SET TERM ; ^\r\n\r\n");
}

TEST_F(PkgDefRul, PackagePassesRunForFirebirdAndOracleOnly) {
  Wire(dbPostgreSQL);
  // The package exists in the master only and would need creating, so an empty script shows that
  // the passes were skipped, not that there was no difference.
  Package(M(), "NEWP", "x", "");
  EXPECT_EQ(ComparePasses(), "");
}

// ---- defaults -------------------------------------------------------------------

TEST_F(PkgDefRul, DefaultTexts) {
  Wire(dbMSSQL);
  TDefData* zero = Default(M(), "Zero", "0");
  // MS SQL Server names are folded to upper case and bracketed, so Zero is written as [ZERO].
  EXPECT_EQ(zero->Def(), "CREATE DEFAULT [ZERO] AS 0");
  TDefData* stored = Default(M(), "Stored", "");
  // A default that carries its full text returns it unchanged; the name in it is neither folded
  // nor bracketed, and no text is put together from DefExpr.
  stored->SetText("CREATE DEFAULT Stored AS 'x'");
  EXPECT_EQ(stored->Def(), "CREATE DEFAULT Stored AS 'x'");
  // An excluded default still has its text.
  zero->CompExclude = true;
  EXPECT_EQ(zero->CreateDef(), "CREATE DEFAULT [ZERO] AS 0");
  Wire(dbSybaseASA);
  TDefData* asa = Default(M(), "One", "1");
  EXPECT_EQ(asa->Def(), "CREATE DEFAULT One AS 1");
  // For Sybase ASA the name keeps its case and has no brackets. The drop text starts with a
  // comment line naming the object and its class.
  EXPECT_EQ(asa->DropDef(), "/* Drop: One (TDefData) */\r\nDROP DEFAULT One");
}

TEST_F(PkgDefRul, MSSQLDefaultsCreatedChangedAndDropped) {
  Wire(dbMSSQL);
  Default(M(), "NEWD", "0");
  // Same name, different expression. A default is not altered in place: the old one is dropped and
  // the new one created, both under the Alter heading.
  Default(M(), "CHG", "1");
  Default(Tg(), "CHG", "2");
  // Schema-qualified defaults pair by their keys.
  Default(M(), "SAME", "3", "dbo");
  Default(Tg(), "SAME", "3", "dbo");
  Default(Tg(), "OLDD", "4");
  // The sections run create, alter, drop, which is a different order from the Firebird packages.
  // SAME does not appear, because its two sides are equal.
  EXPECT_EQ(ComparePasses(),
            "/* Create Default... */\r\n"
            "CREATE DEFAULT [NEWD] AS 0\r\nGO\r\n\r\n"
            "\r\n"
            "/* Alter Default... */\r\n"
            "/* Drop: CHG (TDefData) */\r\nDROP DEFAULT CHG\r\nGO\r\n\r\n"
            "CREATE DEFAULT [CHG] AS 1\r\nGO\r\n\r\n"
            "\r\n"
            "/* Drop Default... */\r\n"
            "/* Drop: OLDD (TDefData) */\r\nDROP DEFAULT OLDD\r\nGO\r\n\r\n"
            "\r\n");
}

// ---- collations -----------------------------------------------------------------

TEST_F(PkgDefRul, CollationLayout) {
  Wire(dbInterBase);
  TCltData* clt = Collation(M(), "UNICODE_CI", false);
  // Both sources are set to prove precedence: while a base collation is present, the external name
  // is left out.
  clt->ExtCollation = "ignored when there is a base";
  clt->Attributes = "NUMERIC-SORT=1";
  EXPECT_EQ(clt->Def(),
            "CREATE COLLATION UNICODE_CI\r\n"
            "FOR UTF8\r\n"
            "FROM UNICODE\r\n"
            "NO PAD\r\n"
            "CASE INSENSITIVE\r\n"
            "ACCENT SENSITIVE\r\n"
            "'NUMERIC-SORT=1'\r\n");
  clt->BaseCollation = "";
  // Without a base collation the external name is used as a quoted literal, so the apostrophe is
  // doubled and the clause becomes FROM EXTERNAL('it''s').
  clt->ExtCollation = "it's";
  clt->Attributes = "";
  clt->PadSpace = true;
  clt->AccentSensitive = false;
  EXPECT_EQ(clt->Def(),
            "CREATE COLLATION UNICODE_CI\r\n"
            "FOR UTF8\r\n"
            "FROM EXTERNAL('it''s')\r\n"
            "PAD SPACE\r\n"
            "CASE INSENSITIVE\r\n"
            "ACCENT INSENSITIVE\r\n");
  clt->ExtCollation = "";
  // With neither source set, the FROM clause disappears altogether instead of being written with
  // nothing after it.
  EXPECT_EQ(clt->Def().find("FROM"), std::string::npos);
  Wire(dbPostgreSQL);
  // The same object now belongs to a PostgreSQL model and produces no text, so this layout is not
  // offered for that database.
  EXPECT_EQ(clt->Def(), "");
}

TEST_F(PkgDefRul, ChangedCollationIsDroppedAndCreated) {
  Wire(dbInterBase);
  Collation(M(), "CI", false);
  // The pair differs in case sensitivity alone, and that is enough to count as a change.
  Collation(Tg(), "CI", true);
  Collation(M(), "SAME", true);
  Collation(Tg(), "SAME", true);
  // The drop must precede the create, since both statements use the name CI.
  EXPECT_EQ(ComparePasses(),
            "/* Alter Collation... */\r\n"
            "/* Drop: CI (TCltData) */\r\nDROP COLLATION CI;\r\n\r\n"
            "CREATE COLLATION CI\r\nFOR UTF8\r\nFROM UNICODE\r\nNO PAD\r\nCASE INSENSITIVE\r\nACCENT SENSITIVE;\r\n\r\n"
            "\r\n");
}

// ---- rules ----------------------------------------------------------------------

TEST_F(PkgDefRul, MSSQLRules) {
  Wire(dbMSSQL);
  // Mixed case in the models comes out as POSITIVE in the drop, in the create and in the comment
  // line, so both sides fold the name alike.
  MSSQLRule(M(), "Positive", "@v > 0");
  MSSQLRule(Tg(), "Positive", "@v >= 0");
  MSSQLRule(M(), "NEWR", "@v < 9");
  MSSQLRule(Tg(), "OLDR", "@v < 8");
  EXPECT_EQ(ComparePasses(),
            "/* Create Rule... */\r\n"
            "CREATE RULE [NEWR] AS @v < 9\r\nGO\r\n\r\n"
            "\r\n"
            "/* Alter Rule... */\r\n"
            "/* Drop: POSITIVE (TRulData) */\r\nDROP RULE POSITIVE\r\nGO\r\n\r\n"
            "CREATE RULE [POSITIVE] AS @v > 0\r\nGO\r\n\r\n"
            "\r\n"
            "/* Drop Rule... */\r\n"
            "/* Drop: OLDR (TRulData) */\r\nDROP RULE OLDR\r\nGO\r\n\r\n"
            "\r\n");
}

TEST_F(PkgDefRul, PostgreSQLRuleTexts) {
  Wire(dbPostgreSQL);
  TRulData* rul = PgRule(M(), "");
  EXPECT_EQ(rul->Def(), "CREATE RULE no_neg AS ON INSERT TO public.t DO INSTEAD NOTHING");
  // The condition is copied as it stands, parentheses included, between the table and DO.
  rul->Cond = "(new.qty < 0)";
  EXPECT_EQ(rul->Def(), "CREATE RULE no_neg AS ON INSERT TO public.t WHERE (new.qty < 0) DO INSTEAD NOTHING");
  // With Nothing off, the rule expression takes the place of NOTHING and starts on a line of its
  // own after DO.
  rul->Nothing = false;
  rul->Action = "";
  rul->Event = TInsUpdDelType::iudInsUpd;
  rul->SchName = "";
  rul->RuleExpr = "UPDATE t SET qty = 0";
  EXPECT_EQ(rul->Def(), "CREATE RULE no_neg AS ON TO t WHERE (new.qty < 0) DO\r\n UPDATE t SET qty = 0");
  // SchName was emptied above, so the public in the drop text does not come from that field.
  EXPECT_EQ(rul->DropDef(), "DROP RULE IF EXISTS no_neg ON public.t");
  // Under Sybase ASE the same object uses the short form: just the name and the expression. The
  // PostgreSQL condition set earlier is ignored.
  Wire(dbSybaseASE);
  rul->RuleExpr = "@v > 0";
  EXPECT_EQ(rul->Def(), "CREATE RULE no_neg AS @v > 0");
}

// A rule whose condition alone changed must not become unconditional.
TEST_F(PkgDefRul, PostgreSQLRuleWithChangedConditionIsRecreated) {
  Wire(dbPostgreSQL);
  PgRule(M(), "(new.qty < 0)");
  PgRule(Tg(), "(new.qty < 1)");
  // The old rule is dropped first because the new one has the same name. The created rule carries
  // the master's condition, qty below 0, and not the target's, qty below 1.
  EXPECT_EQ(ComparePasses(),
            "SET standard_conforming_strings = on;\r\n\r\n"
            "/* Alter Rule... */\r\n"
            "DROP RULE IF EXISTS no_neg ON public.t;\r\n\r\n"
            "SET SEARCH_PATH=public;\r\n\r\n"
            "CREATE RULE no_neg AS ON INSERT TO public.t WHERE (new.qty < 0) DO INSTEAD NOTHING;\r\n\r\n"
            "\r\n");
}

}  // namespace
}  // namespace qor
