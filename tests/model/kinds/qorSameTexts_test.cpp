// Texts vouched for without rendering them: SameTextsAs of columns,
// constraints and indexes never says two texts are equal that differ.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"

namespace qor {
namespace {

using enum TDatabaseType;
using T = TDBFieldType;

// Every table of changes below is run through these dialects, because a field that leaves the text
// alone in one dialect may alter it in another. A dialect missing from this list is not covered by
// those loops.
const TDatabaseType kDialects[] = {dbInterBase, dbMSSQL,     dbMySQL,    dbPostgreSQL,
                                   dbOracle,    dbDB2,       dbSybaseASA, dbSybaseASE};

// The dialect is printed as its enumerator's number, so a failure has to be looked up in
// TDatabaseType. Callers append the owner or the constraint kind where they loop over one.
std::string Trace(const char* aChange, TDatabaseType aDialect) {
  return std::string(aChange) + " / dialect " + std::to_string(static_cast<int>(aDialect));
}

// A master model that renders for its target, as during the compare passes.
struct TRenderingPair {
  // Both models get the same dialect, so a difference in the texts can only come from the objects
  // or from what each model contains. The links go both ways, but only the master is switched to
  // render for its target; SameTextsAs of a column depends on that switch, as
  // NeedsOneRenderingModel shows.
  explicit TRenderingPair(TDatabaseType aType) {
    master.SetDatabaseType(aType);
    target.SetDatabaseType(aType);
    master.SetCompareRole(TCompareRoleType::crMasterRole);
    target.SetCompareRole(TCompareRoleType::crTargetRole);
    master.SetLinkedObjs(&target);
    target.SetLinkedObjs(&master);
    master.SetGenTargetDef(true);
  }
  // Each model holds the other's address, so the pair has to stay where it was built. The tests
  // declare it before the objects that point into it, so those objects are destroyed first.
  TObjs master, target;
};

// One change a case makes to the master's object, named for the trace.
template <class TObj>
struct TChange {
  // This is more than a label: the loops look for the exact word "nothing" to find the unchanged
  // case. Renaming that entry would silently drop the only check that equal objects are vouched
  // for.
  const char* Id;
  // Runs on the master's object alone, after both sides were filled alike.
  std::function<void(TObj&)> Apply;
};

// Whatever one side changes, SameTextsAs never vouches for texts that differ;
// for two equal table columns it does, and so saves their rendering.
TEST(SameTexts, OnlyForEqualTexts) {
  // Each entry must set a value that differs from the common fill further down, such as length 20
  // against 10 or default 'b' against 'a', or it tests nothing new. An entry need not alter the
  // text in every dialect, since equal texts are accepted too. A field added to the column's
  // rendering needs its own entry here.
  const TChange<TFldData> changes[] = {
      {"nothing", [](TFldData&) {}},
      {"name", [](TFldData& f) { f.SetObjName("D"); }},
      {"type", [](TFldData& f) { f.FieldType = T::iftChar; }},
      {"numeric type", [](TFldData& f) { f.FieldType = T::iftNumeric; }},
      {"length", [](TFldData& f) { f.CharLength = 20; }},
      {"precision", [](TFldData& f) { f.Precision = 7; }},
      {"scale", [](TFldData& f) { f.Scale = 1; }},
      {"nullable", [](TFldData& f) { f.Nullable = true; }},
      {"default", [](TFldData& f) { f.SetDefValue("'b'"); }},
      {"default in double quotes", [](TFldData& f) { f.SetDefValue("\"a\""); }},
      {"no default", [](TFldData& f) { f.SetDefValue(""); }},
      {"domain", [](TFldData& f) { f.DomainName = "D_CODE"; }},
      {"character set", [](TFldData& f) { f.CharSet = "WIN1252"; }},
      {"collation", [](TFldData& f) { f.SetCollation("PXW_INTL"); }},
      {"check", [](TFldData& f) { f.SetCheckDef("(C <> '')"); }},
      {"computed", [](TFldData& f) { f.SetBody("(A || B)"); }},
      {"blob sub type", [](TFldData& f) { f.BlobSubType = 1; }},
      {"segment size", [](TFldData& f) { f.BlobSegSize = 4096; }},
      {"unsigned", [](TFldData& f) { f.Unsigned = true; }},
      {"zero fill", [](TFldData& f) { f.ZeroFill = true; }},
      {"binary", [](TFldData& f) { f.Binary = true; }},
      {"auto increment", [](TFldData& f) { f.AutoInc = true; }},
      {"type of", [](TFldData& f) { f.TypeOf = true; }},
      {"row guid", [](TFldData& f) { f.RowGuidCol = true; }},
      {"persisted", [](TFldData& f) { f.Persisted = true; }},
      {"ref", [](TFldData& f) { f.RefToType = true; }},
      {"time zone", [](TFldData& f) { f.WithTimeZone = true; }},
      {"local time zone", [](TFldData& f) { f.WithLocalTimeZone = true; }},
      {"for bit data", [](TFldData& f) { f.ForBitData = true; }},
      {"java", [](TFldData& f) { f.JavaLang = true; }},
      {"direction", [](TFldData& f) { f.InOut = TParamInOutType::ioOut; }},
      {"generated", [](TFldData& f) { f.Generated = 'A'; }},
      {"identity", [](TFldData& f) { f.Identity = true; }},
      {"by value", [](TFldData& f) { f.FncByValue = true; }},
      {"by descriptor", [](TFldData& f) { f.FncByDescriptor = true; }},
      {"array", [](TFldData& f) { f.EditRare().ArrayBounds = {{1, 3}}; }},
      {"enum values", [](TFldData& f) { f.EditRare().EnumValues = {"'x'"}; }},
      {"generated as", [](TFldData& f) { f.EditRare().GeneratedAs = "(A + 1)"; }},
      {"routine made external or internal",
       [](TFldData& f) {
         // This changes the owner, not the column, since a parameter's text may depend on its
         // routine. An empty Language becomes "C" and the reverse, so owner 1 turns external and
         // owner 2 internal on the master's side only. For a table the cast gives null and nothing
         // changes.
         if (auto* p = dynamic_cast<TPrcData*>(f.OwnObj.get())) p->Language = p->Language.empty() ? "C" : "";
       }},
  };
  // The owners: a table, a routine, an external routine.
  for (int owner = 0; owner < 3; ++owner) {
    for (TDatabaseType dialect : kDialects) {
      for (const TChange<TFldData>& change : changes) {
        SCOPED_TRACE(Trace(change.Id, dialect) + " / owner " + std::to_string(owner));
        // Models and objects are built anew for each change, so no change carries over into the
        // next case.
        TRenderingPair models(dialect);
        TTblData mTbl(&models.master), tTbl(&models.target);
        TPrcData mPrc(&models.master), tPrc(&models.target);
        // Owner 2 is the external routine; owners 0 and 1 leave the language empty. The routines
        // are built for owner 0 as well, where no column refers to them.
        for (TPrcData* p : {&mPrc, &tPrc}) p->Language = owner == 2 ? "C" : "";
        // The cast gives both branches a common type; a table pointer and a routine pointer would
        // not convert to each other in the conditional.
        TDbObj* mOwner = owner == 0 ? static_cast<TDbObj*>(&mTbl) : &mPrc;
        TDbObj* tOwner = owner == 0 ? static_cast<TDbObj*>(&tTbl) : &tPrc;
        TFldData m(&models.master, mOwner), t(&models.target, tOwner);
        // Both columns start out identical, down to the name of their owner, so the change applied
        // next is the only difference between them.
        for (TFldData* f : {&m, &t}) {
          f->SetObjName("C");
          f->OwnName = "T";
          f->FieldType = T::iftVarchar;
          f->CharLength = 10;
          f->FieldLength = 10;
          f->Nullable = false;
          f->SetDefValue("'a'");
          f->InOut = TParamInOutType::ioIn;
        }
        // This has to follow the fill, which would otherwise overwrite changes such as the name,
        // the type or the default.
        change.Apply(m);
        // All four texts count: a column whose definition agrees but whose type text or default
        // differs must not be vouched for.
        const bool sameTexts = m.Def() == t.Def() && m.TypeDef() == t.TypeDef() &&
                               m.FieldTypeDef() == t.FieldTypeDef() && m.DefValue() == t.DefValue();
        // The check goes one way only. If SameTextsAs says no although the texts agree, the case
        // passes, because that merely costs a rendering; a yes with differing texts is the error
        // looked for.
        if (m.SameTextsAs(t)) {
          EXPECT_TRUE(sameTexts) << m.Def() << " / " << t.Def();
        }
        // Without this case an implementation that always answers no would pass. The Id is turned
        // into a std::string because comparing two char pointers would compare addresses, not
        // words.
        if (std::string(change.Id) == "nothing") {
          EXPECT_TRUE(m.SameTextsAs(t));
        }
      }
    }
  }
}

// An MS SQL Server parameter of a table type is READONLY, which each side's
// own model tells.
TEST(SameTexts, LooksAtTheTableTypesOfBothModels) {
  TRenderingPair models(dbMSSQL);
  // The domain goes into the master's model only. Its column has to be set up before AddObj,
  // because the move leaves dmn empty.
  auto dmn = std::make_unique<TDmnData>(&models.master);
  dmn->SetObjName("TT_ROWS");
  dmn->fData = std::make_unique<TFldData>(&models.master, dmn.get());
  dmn->fData->FieldType = T::iftTable;
  models.master.AddObj(std::move(dmn));
  TPrcData mPrc(&models.master), tPrc(&models.target);
  TFldData m(&models.master, &mPrc), t(&models.target, &tPrc);
  // The two parameters agree in every field set here; they differ only in whether their own model
  // knows TT_ROWS.
  for (TFldData* f : {&m, &t}) {
    f->SetObjName("@ROWS");
    f->FieldType = T::iftDomain;
    f->DomainName = "TT_ROWS";
  }
  // This secures the premise: if both texts came out equal, the refusal expected below would prove
  // nothing about looking up the domain, so the test stops here.
  ASSERT_NE(m.Def(), t.Def());
  EXPECT_FALSE(m.SameTextsAs(t));
}

// Each side's domain is its own model's: a default that only the master's
// domain gives is left out of the master's text alone.
TEST(SameTexts, LooksAtTheDomainsOfBothModels) {
  TRenderingPair models(dbInterBase);
  // The domain's column is created for the same model as the domain, so each call gives that model
  // a domain of its own, with default 'a'.
  auto addDomain = [](TObjs& model) {
    auto dmn = std::make_unique<TDmnData>(&model);
    dmn->SetObjName("D_CODE");
    dmn->fData = std::make_unique<TFldData>(&model, dmn.get());
    dmn->fData->SetDefValue("'a'");
    model.AddObj(std::move(dmn));
  };
  // At first only the master has D_CODE, so the same domain name leads to a domain on one side and
  // to none on the other.
  addDomain(models.master);
  TTblData mTbl(&models.master), tTbl(&models.target);
  TFldData m(&models.master, &mTbl), t(&models.target, &tTbl);
  // The column's default repeats the domain's 'a' on purpose: that is what makes it redundant
  // where the domain is found, while the target still writes it out.
  for (TFldData* f : {&m, &t}) {
    f->SetObjName("C");
    f->FieldType = T::iftDomain;
    f->DomainName = "D_CODE";
    f->SetDefValue("'a'");
  }
  ASSERT_NE(m.Def(), t.Def());
  EXPECT_FALSE(m.SameTextsAs(t));
  // The same two columns are asked again after the target's model has changed. Their own fields
  // are untouched, so an answer or a text kept from the first round would fail here.
  addDomain(models.target);
  EXPECT_EQ(m.Def(), t.Def());
  EXPECT_TRUE(m.SameTextsAs(t));
}

// Without the rendering model in common (the master renders for itself),
// nothing is vouched for.
TEST(SameTexts, NeedsOneRenderingModel) {
  TRenderingPair models(dbInterBase);
  // Takes back the switch the pair's constructor had set, leaving the roles and links in place.
  models.master.SetGenTargetDef(false);
  TTblData mTbl(&models.master), tTbl(&models.target);
  TFldData m(&models.master, &mTbl), t(&models.target, &tTbl);
  // Both columns are freshly built and equal, so the refusal can only come from the switch;
  // turning it on again below makes the same pair acceptable.
  EXPECT_FALSE(m.SameTextsAs(t));
  models.master.SetGenTargetDef(true);
  EXPECT_TRUE(m.SameTextsAs(t));
}

// ---- routine parameter lists

TEST(RoutineEquality, SameParamTextsOnlyForEqualTexts) {
  // The list takes ownership of the column, and the returned pointer is good only as long as the
  // entry stays in the list. The column is created for its routine's own model, so the helper
  // serves both sides.
  auto param = [](TOwnedNamedList<TFldData>& aList, TPrcData& aOwner, const std::string& aName) {
    auto f = std::make_unique<TFldData>(aOwner.Objs(), &aOwner);
    f->SetObjName(aName);
    f->FieldType = T::iftInteger;
    TFldData* fld = f.get();
    aList.Add(aName, std::move(f));
    return fld;
  };
  // Entries that use index 0 rely on the one parameter and one result filled in below. "parameter
  // without column" keeps the name P but holds a null column, so SameParamTextsAs has to cope with
  // an entry that has nothing behind it.
  const TChange<TPrcData> changes[] = {
      {"nothing", [](TPrcData&) {}},
      {"function", [](TPrcData& p) { p.Func = !p.Func; }},
      {"returns table", [](TPrcData& p) { p.ReturnsTable = true; }},
      {"returns set", [](TPrcData& p) { p.RetSetOf = true; }},
      {"result value", [](TPrcData& p) { p.RetValue = "text"; }},
      {"language", [](TPrcData& p) { p.Language = "C"; }},
      {"transact dialect", [](TPrcData& p) { p.ASADialect = TASASQLDialect::asaTransactSQL; }},
      {"parameter type", [](TPrcData& p) { p.Params[0]->FieldType = T::iftBigInt; }},
      {"parameter name", [](TPrcData& p) { p.Params[0]->SetObjName("Q"); }},
      {"parameter direction", [](TPrcData& p) { p.Params[0]->InOut = TParamInOutType::ioOut; }},
      {"parameter default", [](TPrcData& p) { p.Params[0]->SetDefValue("1"); }},
      {"one more parameter", [&](TPrcData& p) { param(p.Params, p, "Q"); }},
      {"no parameter", [](TPrcData& p) { p.Params.Clear(); }},
      {"parameter without column", [](TPrcData& p) { p.Params.Clear(); p.Params.Add("P", nullptr); }},
      {"result type", [](TPrcData& p) { p.Returns[0]->FieldType = T::iftVarchar; }},
      {"deterministic result", [](TPrcData& p) { p.Returns[0]->FncDeterministic = true; }},
      {"one more result", [&](TPrcData& p) { param(p.Returns, p, "S"); }},
  };
  for (TDatabaseType dialect : kDialects) {
    for (const TChange<TPrcData>& change : changes) {
      SCOPED_TRACE(Trace(change.Id, dialect));
      TRenderingPair models(dialect);
      TPrcData m(&models.master), t(&models.target);
      for (TPrcData* p : {&m, &t}) {
        p->SetObjName("P");
        // Both sides start as a function for MySQL and as a procedure elsewhere. The "function"
        // change flips this, so it is a real difference in each dialect.
        p->Func = dialect == dbMySQL;
        param(p->Params, *p, "P");
        param(p->Returns, *p, "R");
      }
      change.Apply(m);
      // The lists are rendered only once they are vouched for, and then in both forms of ParamDef,
      // because one yes has to hold for both.
      if (m.SameParamTextsAs(t)) {
        EXPECT_EQ(m.ParamDef(true), t.ParamDef(true));
        EXPECT_EQ(m.ParamDef(false), t.ParamDef(false));
      }
      if (std::string(change.Id) == "nothing") {
        EXPECT_TRUE(m.SameParamTextsAs(t));
      }
    }
  }
}

// ---- constraints

// A foreign key, a primary key, a check and a default of each dialect: a
// change of anything their texts are made of changes no text or makes
// SameTextsAs say nothing.
TEST(ConstraintEquality, SameTextsOnlyForEqualTexts) {
  // "kind" turns a unique constraint into a primary key and all others into a unique one, so it
  // never sets the kind already there. "column" deletes A before adding B, so the count stays at
  // one and only the name differs, while "more columns" keeps A and changes the count.
  const TChange<TCtrData> changes[] = {
      {"nothing", [](TCtrData&) {}},
      {"name", [](TCtrData& c) { c.SetObjName("FK_OTHER"); }},
      {"kind", [](TCtrData& c) { c.SetctType(c.ctType() == TConstraintType::ctUnique ? TConstraintType::ctPKey : TConstraintType::ctUnique); }},
      {"table", [](TCtrData& c) { c.SetTblName("U"); }},
      {"schema", [](TCtrData& c) { c.SetSchema("S2"); }},
      {"owner", [](TCtrData& c) { c.SetOwnUser("DBA2"); }},
      {"column", [](TCtrData& c) { c.Flds.Delete(0); c.Flds.Add("B", nullptr); }},
      {"more columns", [](TCtrData& c) { c.Flds.Add("B", nullptr); }},
      {"referenced table", [](TCtrData& c) { c.SetRefTblName("P2"); }},
      {"referenced schema", [](TCtrData& c) { c.SetRefSchema("S3"); }},
      {"referenced column", [](TCtrData& c) { c.RefFlds.Delete(0); c.RefFlds.Add("K", nullptr); }},
      {"match", [](TCtrData& c) { c.Match = TMatchAction::maFull; }},
      {"on update", [](TCtrData& c) { c.OnUpdate = TUDAction::udaCascade; }},
      {"on delete", [](TCtrData& c) { c.OnDelete = TUDAction::udaNull; }},
      {"not for replication", [](TCtrData& c) { c.NotForReplication = true; }},
      {"check on commit", [](TCtrData& c) { c.CheckOnCommit = true; }},
      {"clustered", [](TCtrData& c) { c.Clustered = true; }},
      {"deferrable", [](TCtrData& c) { c.Deferrable = true; }},
      {"initially deferred", [](TCtrData& c) { c.InitiallyDeferred = true; }},
      {"deferrable initially deferred", [](TCtrData& c) { c.DeferrableInitiallyDeferred = true; }},
      {"descending index", [](TCtrData& c) { c.UsingDescIndex = true; }},
      {"body", [](TCtrData& c) { c.SetBody("(A > 1)"); }},
      {"using index", [](TCtrData& c) { c.EditRare().UsingIndex = "IX_A"; }},
      {"role name", [](TCtrData& c) { c.EditRare().FkRoleName = "R"; }},
  };
  // The 7 kinds, 8 dialects and 24 changes give 1344 combinations.
  for (TConstraintType kind :
       {TConstraintType::ctFKey, TConstraintType::ctPKey, TConstraintType::ctCheck, TConstraintType::ctDefault,
        TConstraintType::ctUnique, TConstraintType::ctNotNull, TConstraintType::ctReferences}) {
    for (TDatabaseType dialect : kDialects) {
      for (const TChange<TCtrData>& change : changes) {
        SCOPED_TRACE(Trace(change.Id, dialect) + " / kind " + std::to_string(static_cast<int>(kind)));
        TRenderingPair models(dialect);
        TCtrData m(&models.master), t(&models.target);
        // Each kind gets the full fill, including a referenced table and a body, whether or not
        // its text uses them. That way each change has the same starting point for all kinds.
        for (TCtrData* c : {&m, &t}) {
          c->SetctType(kind);
          c->SetObjName("FK_T");
          c->SetTblName("T");
          c->SetSchema("S");
          c->SetOwnUser("DBA");
          c->Flds.Add("A", nullptr);
          c->SetRefTblName("P");
          c->RefFlds.Add("ID", nullptr);
          c->SetBody("(0)");
        }
        change.Apply(m);
        // A yes covers the drop statement as well as the definition, so a change that shows up in
        // only one of them must still prevent it.
        const bool sameTexts = m.Def() == t.Def() && m.DropDef() == t.DropDef();
        if (m.SameTextsAs(t)) {
          EXPECT_TRUE(sameTexts) << m.Def() << " / " << t.Def();
        }
        if (std::string(change.Id) == "nothing") {
          EXPECT_TRUE(m.SameTextsAs(t));
        }
      }
    }
  }
}

// ---- indexes

TEST(IndexEquality, SameTextsOnlyForEqualTexts) {
  // The column is owned by the index and created for the index's model. The changes call this
  // helper too, so an added column is built just like the first one.
  auto column = [](TIdxData& aIndex, const std::string& aName) {
    auto f = std::make_unique<TFldData>(aIndex.Objs(), &aIndex);
    f->SetObjName(aName);
    TFldData* fld = f.get();
    aIndex.Flds.Add(aName, std::move(f));
    return fld;
  };
  // "column without object" keeps the name A but drops the column behind it, so comparing names
  // alone would not notice the change. "descending column" and "prefix length" write to the first
  // column and need the A that the fill adds.
  const TChange<TIdxData> changes[] = {
      {"nothing", [](TIdxData&) {}},
      {"name", [](TIdxData& x) { x.SetObjName("IX_OTHER"); }},
      {"table", [](TIdxData& x) { x.TblName = "U"; }},
      {"schema", [](TIdxData& x) { x.SetSchema("S2"); }},
      {"owner", [](TIdxData& x) { x.SetOwnUser("DBA2"); }},
      {"column", [&](TIdxData& x) { x.Flds.Clear(); column(x, "B"); }},
      {"more columns", [&](TIdxData& x) { column(x, "B"); }},
      {"column without object", [](TIdxData& x) { x.Flds.Clear(); x.Flds.Add("A", nullptr); }},
      {"descending column", [](TIdxData& x) { x.Flds[0]->IndexSortType = 2; }},
      {"prefix length", [](TIdxData& x) { x.Flds[0]->CharLength = 10; }},
      {"expression", [](TIdxData& x) { x.SetBody("(UPPER(A))"); }},
      {"unique", [](TIdxData& x) { x.Unique = true; }},
      {"bitmap", [](TIdxData& x) { x.Bitmap = true; }},
      {"descending", [](TIdxData& x) { x.Desc = true; }},
      {"clustered", [](TIdxData& x) { x.Clustered = true; }},
      {"primary", [](TIdxData& x) { x.Primary = true; }},
      {"xml", [](TIdxData& x) { x.Xml = true; }},
      {"no logging", [](TIdxData& x) { x.NoLogging = true; }},
      {"compress", [](TIdxData& x) { x.Compress = true; }},
      {"no compress", [](TIdxData& x) { x.NoCompress = true; }},
      {"full text", [](TIdxData& x) { x.FullText = true; }},
      {"spatial", [](TIdxData& x) { x.Spatial = true; }},
      {"reverse scans", [](TIdxData& x) { x.AllowReverseScans = true; }},
      {"null keys excluded", [](TIdxData& x) { x.ExcludeNullKeys = true; }},
      {"where", [](TIdxData& x) { x.EditRare().WhereCond = "A > 0"; }},
      {"index type", [](TIdxData& x) { x.EditRare().IndexType = "gist"; }},
  };
  for (TDatabaseType dialect : kDialects) {
    for (const TChange<TIdxData>& change : changes) {
      SCOPED_TRACE(Trace(change.Id, dialect));
      TRenderingPair models(dialect);
      TIdxData m(&models.master), t(&models.target);
      for (TIdxData* x : {&m, &t}) {
        x->SetObjName("IX_T");
        x->TblName = "T";
        x->SetSchema("S");
        x->SetOwnUser("DBA");
        column(*x, "A");
      }
      // Comes after the fill, since entries such as "column" clear the list that the fill has
      // built.
      change.Apply(m);
      const bool sameTexts = m.Def() == t.Def() && m.DropDef() == t.DropDef();
      // As with columns and constraints, an unneeded no is accepted; only a yes for differing
      // texts fails.
      if (m.SameTextsAs(t)) {
        EXPECT_TRUE(sameTexts) << m.Def() << " / " << t.Def();
      }
      if (std::string(change.Id) == "nothing") {
        EXPECT_TRUE(m.SameTextsAs(t));
      }
    }
  }
}

}  // namespace
}  // namespace qor
