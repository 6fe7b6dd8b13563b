// Object kinds: each kind's object kind and class name, the lists it owns,
// and the small property rules that keep both sides of a pair in step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

using namespace qor;

namespace {

// Builds a column that belongs to no list yet. aOwner only becomes the OwnObj back-reference;
// ownership goes to the caller, who normally moves the column into a list. The first constructor
// argument, the model, stays null, so no database type influences these columns.
std::unique_ptr<TFldData> Column(TDbObj* aOwner, const std::string& aName, TDBFieldType aType) {
  auto f = std::make_unique<TFldData>(nullptr, aOwner);
  f->SetObjName(aName);
  f->FieldType = aType;
  return f;
}

}  // namespace

TEST(ObjectKinds, KindAndClassName) {
  struct Case {
    // Held through the base class, so the kind and class name are asked through the TDbObj
    // interface, and each object is also destroyed through it.
    std::unique_ptr<TDbObj> obj;
    TDbObject kind;
    const char* className;
  };
  Case cases[] = {
      {std::make_unique<TTblData>(nullptr), TDbObject::dboTable, "TTblData"},
      {std::make_unique<TFldData>(nullptr, nullptr), TDbObject::dboField, "TFldData"},
      {std::make_unique<TCtrData>(nullptr), TDbObject::dboConstraint, "TCtrData"},
      {std::make_unique<TIdxData>(nullptr), TDbObject::dboIndex, "TIdxData"},
      {std::make_unique<TViwData>(nullptr), TDbObject::dboView, "TViwData"},
      {std::make_unique<TPrcData>(nullptr), TDbObject::dboProcedure, "TPrcData"},
      {std::make_unique<TMemberPrcData>(nullptr), TDbObject::dboProcedure, "TMemberPrcData"},
      {std::make_unique<TOprData>(nullptr), TDbObject::dboOperator, "TOprData"},
      {std::make_unique<TOpcData>(nullptr), TDbObject::dboOperatorClass, "TOpcData"},
      {std::make_unique<TTrgData>(nullptr), TDbObject::dboTrigger, "TTrgData"},
      {std::make_unique<TDmnData>(nullptr), TDbObject::dboDomain, "TDmnData"},
      {std::make_unique<TCnvData>(nullptr), TDbObject::dboConversion, "TCnvData"},
      {std::make_unique<TGnrData>(nullptr, nullptr), TDbObject::dboGenerator, "TGnrData"},
      {std::make_unique<TExcData>(nullptr), TDbObject::dboException, "TExcData"},
      {std::make_unique<TEvtData>(nullptr), TDbObject::dboEvent, "TEvtData"},
      {std::make_unique<TUdfData>(nullptr), TDbObject::dboFunction, "TUdfData"},
      {std::make_unique<TRolData>(nullptr), TDbObject::dboRole, "TRolData"},
      {std::make_unique<TGntData>(nullptr), TDbObject::dboGrant, "TGntData"},
      {std::make_unique<TPkgData>(nullptr), TDbObject::dboPackage, "TPkgData"},
      {std::make_unique<TDefData>(nullptr), TDbObject::dboDefault, "TDefData"},
      {std::make_unique<TCltData>(nullptr), TDbObject::dboCollation, "TCltData"},
      {std::make_unique<TRulData>(nullptr), TDbObject::dboRule, "TRulData"},
      {std::make_unique<TPblData>(nullptr), TDbObject::dboPublication, "TPblData"},
      // A schema keeps the base constructor: its class alone tells its kind.
      {std::make_unique<TSchData>(nullptr), TDbObject::dboUnknown, "TSchData"},
  };
  // Bound by reference because a Case holds a unique_ptr and cannot be copied. The class name is
  // printed on failure, since two rows, TPrcData and TMemberPrcData, share one kind and the kind
  // alone would not identify the row.
  for (const auto& c : cases) {
    EXPECT_EQ(c.obj->ObjType(), c.kind) << c.className;
    EXPECT_EQ(c.obj->ClassName(), c.className);
  }
}

TEST(ObjectKinds, ItemClassNames) {
  // The owners are declared before the temporary items that point back to them, so each owner
  // outlives its items.
  TOpcData opc(nullptr);
  TEvtData evt(nullptr);
  TPblData pbl(nullptr);
  TDmnData dmn(nullptr);
  EXPECT_EQ(TOpcOprData(&opc).ClassName(), "TOpcOprData");
  EXPECT_EQ(TOpcFncData(&opc).ClassName(), "TOpcFncData");
  EXPECT_EQ(TEvtSdlData(&evt).ClassName(), "TEvtSdlData");
  EXPECT_EQ(TPblArtData(&pbl).ClassName(), "TPblArtData");
  EXPECT_EQ(dmn.PGOptions->ClassName(), "TPGTypeOptions");
  // PGOptions is there as soon as the domain is constructed and already points back at it; nothing
  // has to be wired by the caller.
  EXPECT_EQ(dmn.PGOptions->dmnData, &dmn);
}

TEST(Tables, ColumnsKeepDeclarationOrder) {
  TTblData tbl(nullptr);
  // ZETA goes in first on purpose: a list that sorted its keys would put ALPHA at index 0.
  // Publication articles do sort, so the two list kinds must not be swapped.
  tbl.Flds.Add("ZETA", Column(&tbl, "ZETA", TDBFieldType::iftInteger));
  tbl.Flds.Add("ALPHA", Column(&tbl, "ALPHA", TDBFieldType::iftVarchar));
  // Asserted rather than expected, because the indexed reads below need both entries to exist.
  ASSERT_EQ(tbl.Flds.Count(), 2);
  EXPECT_EQ(tbl.Flds.Names(0), "ZETA");
  EXPECT_EQ(tbl.Flds.Names(1), "ALPHA");
  EXPECT_EQ(tbl.Flds[1]->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(tbl.Flds.IndexOf("ALPHA"), 1);
  // Outside MS SQL Server column names are case-sensitive.
  EXPECT_EQ(tbl.Flds.IndexOf("alpha"), -1);
}

// A column's identity sequence exists only once the column has one: most
// columns have none, and each sequence is a whole object.
TEST(Tables, ColumnOfTableGetsIdentitySequenceWhenAsked) {
  TTblData tbl(nullptr);
  auto col = Column(&tbl, "ID", TDBFieldType::iftInteger);
  // Reading through Rare() must not create the sequence, otherwise merely inspecting a column
  // would give it one.
  EXPECT_EQ(col->Rare().SeqData, nullptr);
  // The first call creates the sequence and stores it in the column, which owns it. The reference
  // stays good for as long as the column keeps that object.
  TGnrData& seq = col->IdentitySeq();
  EXPECT_EQ(col->Rare().SeqData.get(), &seq);
  // A second call hands back the same object. Creating a new one each time would lose settings
  // already made and leave the earlier reference dangling.
  EXPECT_EQ(&col->IdentitySeq(), &seq);
  EXPECT_EQ(seq.ObjType(), TDbObject::dboGenerator);
  EXPECT_EQ(col->OwnObj, &tbl);
  TViwData viw(nullptr);
  EXPECT_EQ(Column(&viw, "A", TDBFieldType::iftInteger)->Rare().SeqData, nullptr);
}

TEST(Columns, Defaults) {
  TFldData f(nullptr, nullptr);
  EXPECT_TRUE(f.Nullable);
  // The three integer settings start at -1, so 0 remains distinguishable from a value that was not
  // set.
  EXPECT_EQ(f.PositionTarget, -1);
  EXPECT_EQ(f.Logged, -1);
  EXPECT_EQ(f.Compact, -1);
  EXPECT_EQ(f.FieldType, TDBFieldType::iftUnknown);
  EXPECT_FALSE(f.Computed());
  // Computed() follows the body: the field type is still iftUnknown here, and giving the column an
  // expression is enough to turn the answer to true.
  f.SetBody("A + B");
  EXPECT_TRUE(f.Computed());
}

TEST(Columns, DefaultValueInDoubleQuotesReadsAsLiteral) {
  TFldData f(nullptr, nullptr);
  // Worked example: the stored text "O'Brien" in double quotes reads back in single quotes with
  // the inner apostrophe doubled, giving 'O''Brien'. A lone double quote is not a quoted pair and
  // stays as it is, as do text already in single quotes and plain numbers.
  const struct {
    const char* stored;
    const char* read;
  } cases[] = {
      {"\"O'Brien\"", "'O''Brien'"},
      {"'abc'", "'abc'"},
      {"0", "0"},
      {"\"", "\""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // One column serves all rows, so each write must fully replace the previous default.
    f.SetDefValue(c.stored);
    EXPECT_EQ(f.DefValue(), c.read) << c.stored;
  }
}

// The values keep their places; smallserial came last.
TEST(DataTypes, NinetyNineValues) {
  // The last value is 98 and numbering starts at 0, hence 99 values. A new value put in the middle
  // would shift the later ones and break the fixed positions checked below.
  EXPECT_EQ(EnumTraits<TDBFieldType>::Count, 99u);
  EXPECT_EQ(static_cast<int>(TDBFieldType::iftDomain), 97);
  EXPECT_EQ(static_cast<int>(TDBFieldType::iftSmallSerial), 98);
  EXPECT_EQ(FieldTypeName(TDBFieldType::iftSmallSerial), "SMALLSERIAL");
  EXPECT_EQ(FieldTypeName(TDBFieldType::iftDomain), "");
  EXPECT_EQ(FldTypeFromName(""), TDBFieldType::iftUnknown);
  EXPECT_EQ(static_cast<int>(TDBFieldType::iftSmallInt), 54);
  EXPECT_EQ(static_cast<int>(TDBFieldType::iftBoolean), 96);
}

// The owning lists free their items; the sanitizer build reports a leak or a
// double free here.
TEST(OwnedLists, FreeTheirItems) {
  TTblData tbl(nullptr);
  auto col = Column(&tbl, "T", TDBFieldType::iftTable);
  // A column of table type owns a whole nested table. EditRare() is the way to write the rarely
  // used fields; Rare() is the way to read them.
  col->EditRare().tblData = std::make_unique<TTblData>(nullptr);
  col->Rare().tblData->Flds.Add("X", Column(col->Rare().tblData.get(), "X", TDBFieldType::iftInteger));
  // Moving the column in completes a chain of ownership: tbl frees T, T frees its nested table,
  // and that table frees X.
  tbl.Flds.Add("T", std::move(col));

  TCtrData ctr(nullptr);
  // A constraint may list a column by name with no column object behind it, so the list has to
  // cope with a null item both when adding and when freeing.
  ctr.Flds.Add("A", nullptr);
  ctr.Flds.Add("B", Column(nullptr, "B", TDBFieldType::iftInteger));
  ctr.RefFlds.Add("C", Column(nullptr, "C", TDBFieldType::iftInteger));

  TIdxData idx(nullptr);
  idx.Flds.Add("A", Column(nullptr, "A", TDBFieldType::iftInteger));
  idx.EditRare().IncludeCols.Add("B", Column(nullptr, "B", TDBFieldType::iftInteger));
  // One call empties both the key columns and the included columns, although the latter live in
  // the rare part. Adding C afterwards shows the list is still usable and leaves the destructor
  // something to free.
  idx.ClearFlds();
  EXPECT_TRUE(idx.Flds.Empty());
  EXPECT_TRUE(idx.Rare().IncludeCols.Empty());
  idx.Flds.Add("C", Column(nullptr, "C", TDBFieldType::iftInteger));

  TViwData viw(nullptr);
  viw.Flds.Add("A", Column(&viw, "A", TDBFieldType::iftInteger));

  TPrcData prc(nullptr);
  prc.Params.Add("P", Column(&prc, "P", TDBFieldType::iftInteger));
  prc.Returns.Add("R", Column(&prc, "R", TDBFieldType::iftInteger));
  // Clears the returned columns along with the parameters. R is added again below so that
  // destruction is exercised on a list that was cleared and refilled.
  prc.ClearParams();
  EXPECT_TRUE(prc.Params.Empty());
  EXPECT_TRUE(prc.Returns.Empty());
  prc.Returns.Add("R", Column(&prc, "R", TDBFieldType::iftInteger));

  TOpcData opc(nullptr);
  opc.Opr.Add("=", std::make_unique<TOpcOprData>(&opc));
  auto fnc = std::make_unique<TOpcFncData>(&opc);
  // The parameter is added before the function item moves into the class, because fnc is null once
  // it has been moved.
  fnc->Params.Add("integer", Column(nullptr, "", TDBFieldType::iftInteger));
  opc.Fnc.Add("btint4cmp", std::move(fnc));

  TTrgData trg(nullptr);
  trg.Flds.Add("A", Column(nullptr, "A", TDBFieldType::iftInteger));

  TDmnData dmn(nullptr);
  // The domain creates its own field in the constructor, with itself as owner.
  EXPECT_EQ(dmn.fData->OwnObj, &dmn);
  // The domain and its PGOptions hold separate owning lists. Each gets one item here, so a list
  // that forgot to free its content would show up as a leak.
  dmn.OracleObjFlds.Add("A", Column(&dmn, "A", TDBFieldType::iftInteger));
  dmn.MemberPrcs.Add("M", std::make_unique<TMemberPrcData>(nullptr));
  dmn.Attribute.Add("B", Column(&dmn, "B", TDBFieldType::iftInteger));
  dmn.PGOptions->Flds.Add("C", Column(&dmn, "C", TDBFieldType::iftInteger));

  TEvtData evt(nullptr);
  evt.Schedules.Add("S", std::make_unique<TEvtSdlData>(&evt));

  TUdfData udf(nullptr);
  // The return field exists from construction, before a return type has been described.
  ASSERT_NE(udf.RtnFld, nullptr);
  udf.PrmList.Add("", Column(nullptr, "", TDBFieldType::iftCstring));

  TPblData pbl(nullptr);
  auto art = std::make_unique<TPblArtData>(&pbl);
  // Ownership nests here too: the publication owns the article and the article owns its columns.
  // The article is filled first, since art is empty after the move below.
  art->Flds().Add("A", Column(nullptr, "A", TDBFieldType::iftInteger));
  pbl.Articles().Add("DBA.T", std::move(art));
}

TEST(Publications, ArticlesAreSortedByKey) {
  TPblData pbl(nullptr);
  // Added in reverse order, so finding DBA.ALPHA at index 0 proves that the list orders by key and
  // not by insertion.
  pbl.Articles().Add("DBA.ZETA", std::make_unique<TPblArtData>(&pbl));
  pbl.Articles().Add("DBA.ALPHA", std::make_unique<TPblArtData>(&pbl));
  ASSERT_EQ(pbl.Articles().Count(), 2);
  EXPECT_EQ(pbl.Articles().Names(0), "DBA.ALPHA");
  EXPECT_EQ(pbl.Articles()[0]->Owner(), &pbl);
}

TEST(Constraints, TypeGivesKind) {
  TCtrData ctr(nullptr);
  // A new constraint starts as a foreign key by type, while its object kind is still the general
  // dboConstraint until SetctType is called.
  EXPECT_EQ(ctr.ctType(), TConstraintType::ctFKey);
  // The order of these rows matters. One constraint is reused throughout, and the last two types
  // leave the kind alone, so they show dboReferences only because the ctReferences row runs just
  // before them.
  const struct {
    TConstraintType type;
    TDbObject kind;
  } cases[] = {
      {TConstraintType::ctPKey, TDbObject::dboPKey},
      {TConstraintType::ctUnique, TDbObject::dboUnique},
      {TConstraintType::ctFKey, TDbObject::dboFKey},
      {TConstraintType::ctCheck, TDbObject::dboCheck},
      {TConstraintType::ctDefault, TDbObject::dboDefault},
      {TConstraintType::ctReferences, TDbObject::dboReferences},
      // These two keep the kind they had.
      {TConstraintType::ctKey, TDbObject::dboReferences},
      {TConstraintType::ctNotNull, TDbObject::dboReferences},
  };
  for (const auto& c : cases) {
    // Writes the type and, for the types that have a matching kind, the object kind as well. Code
    // that set the type some other way would leave the two out of step.
    ctr.SetctType(c.type);
    EXPECT_EQ(ctr.ctType(), c.type);
    EXPECT_EQ(ctr.ObjType(), c.kind) << static_cast<int>(c.type);
  }
}

TEST(Sequences, DefaultsAndWriters) {
  TGnrData g(nullptr, nullptr);
  // Cache and limits are kept as text, so an unset or refused value reads back as an empty string
  // instead of a number.
  EXPECT_EQ(g.Cache(), "20");
  EXPECT_FALSE(g.NoCache());
  EXPECT_TRUE(g.NoMinValue);
  EXPECT_TRUE(g.NoMaxValue);
  ASSERT_NE(g.FldData(), nullptr);
  // A sequence without a column brings its own field data and is the owner of it.
  EXPECT_EQ(g.FldData()->OwnObj, &g);

  // Lowered first, so that the check after SetMaxValue proves the setter raised the flag itself.
  g.NoMaxValue = false;
  // This run of nines lies far beyond the signed 64-bit maximum of roughly 9.2 times 10 to the
  // 18th. The setter treats it as no limit: the text is dropped and NoMaxValue goes back on. An
  // ordinary value such as 1000 is kept as written.
  g.SetMaxValue("999999999999999999999999999");
  EXPECT_EQ(g.MaxValue(), "");
  EXPECT_TRUE(g.NoMaxValue);
  g.SetMaxValue("1000");
  EXPECT_EQ(g.MaxValue(), "1000");

  // Zero means no caching: the text is emptied and NoCache turns on. A later 50 is stored
  // normally, and SetNoCache(true) then clears it again, so the text and the flag do not
  // contradict each other.
  g.SetCache("0");
  EXPECT_EQ(g.Cache(), "");
  EXPECT_TRUE(g.NoCache());
  g.SetCache("50");
  EXPECT_EQ(g.Cache(), "50");
  g.SetNoCache(true);
  EXPECT_EQ(g.Cache(), "");

  // A column's identity sequence uses the column's type.
  TFldData col(nullptr, nullptr);
  EXPECT_EQ(TGnrData(nullptr, &col).FldData(), nullptr);
}

TEST(Pairs, MarksReachTheCounterpart) {
  TPrcData mp(nullptr), tp(nullptr);
  // The link is set on the master side only, and marks written there reach the object it refers
  // to. The same holds for the trigger and view pairs below.
  mp.SetRefObj(&tp);
  mp.SetRestoreBody(true);
  EXPECT_TRUE(tp.RestoreBody());

  TTrgData mt(nullptr), tt(nullptr);
  mt.SetRefObj(&tt);
  mt.SetRestoreBody(true);
  EXPECT_TRUE(tt.RestoreBody());

  TViwData mv(nullptr), tv(nullptr);
  mv.SetRefObj(&tv);
  mv.SetReCreate(true);
  EXPECT_TRUE(tv.ReCreate());

  // Any write raises the counterpart's renumbering flag.
  TTblData mtbl(nullptr), ttbl(nullptr);
  ttbl.SetRefObj(&mtbl);
  // The link runs from target to master this time. Writing false leaves ttbl itself false and
  // still raises the flag on mtbl, so even a write that seems to change nothing has an effect.
  ttbl.SetUpdateFieldPosition(false);
  EXPECT_FALSE(ttbl.UpdateFieldPosition());
  EXPECT_TRUE(mtbl.UpdateFieldPosition());
}

TEST(RoutineKinds, HasReturnsTable) {
  TPrcData prc(nullptr);
  EXPECT_FALSE(prc.HasReturnsTable());
  // There are two ways to return a table: a returned column of table type, as here, or the
  // ReturnsTable flag, tested on a separate routine so that this column cannot influence it.
  prc.Returns.Add("R", Column(&prc, "R", TDBFieldType::iftTable));
  EXPECT_TRUE(prc.HasReturnsTable());
  TPrcData tvf(nullptr);
  tvf.ReturnsTable = true;
  EXPECT_TRUE(tvf.HasReturnsTable());
}

TEST(Triggers, TypeCodeTable) {
  EXPECT_EQ(IBTriggerTypes.front().Typ, 1);
  EXPECT_EQ(IBTriggerTypes.back().Typ, 114);
  // Worked example: code 1 is odd, so it must be a before trigger whose text starts with BEFORE;
  // code 114 is even and must start with AFTER.
  for (const auto& t : IBTriggerTypes) {
    // Odd codes fire before, even ones after.
    EXPECT_EQ(t.befAft, t.Typ % 2 ? TBefAftType::baBefore : TBefAftType::baAfter) << t.Typ;
    // rfind with position 0 can only match at the start, so a result of 0 means the text begins
    // with that word.
    EXPECT_EQ(std::string(t.TypStr).rfind(t.Typ % 2 ? "BEFORE " : "AFTER ", 0), 0u) << t.Typ;
  }
}

TEST(ObjectKinds, FieldDefaults) {
  TTrgData trg(nullptr);
  EXPECT_TRUE(trg.Active);
  EXPECT_EQ(trg.OwnObj(), nullptr);
  trg.SetOwnName("T");  // without a model nothing is looked up
  EXPECT_EQ(trg.OwnName(), "T");
  EXPECT_EQ(trg.OwnObj(), nullptr);
  EXPECT_TRUE(TIdxData(nullptr).Active);
  EXPECT_TRUE(TEvtData(nullptr).Enabled);
  TCltData clt(nullptr);
  EXPECT_TRUE(clt.CaseSensitive);
  EXPECT_TRUE(clt.AccentSensitive);
  TGntData gnt(nullptr);
  EXPECT_EQ(gnt.CmpGrantType, TCmpObjType::coGrant);
  EXPECT_EQ(gnt.GntObjType, TDbObject::dboUnknown);
  EXPECT_EQ(TRolData(nullptr).UserType, TUserType::usrRol);
  TDmnData dmn(nullptr);
  EXPECT_EQ(dmn.PGOptions->Alignment, TDBFieldType::iftInt4);
  EXPECT_EQ(dmn.PGOptions->Storage, "plain");
  EXPECT_EQ(dmn.PGOptions->InternalLength, -1);
  EXPECT_FALSE(dmn.XmlSchemaCollection());
  // The answer is derived from the system type text each time, not stored as a flag, so changing
  // the text is all it takes.
  dmn.SysDataType = "XML SCHEMA COLLECTION";
  EXPECT_TRUE(dmn.XmlSchemaCollection());
}

TEST(ModelRules, MSSQLTablesIgnoreCase) {
  TCustomObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbMSSQL);
  TTblData tbl(&objs);
  tbl.Flds.Add("ALPHA", Column(&tbl, "ALPHA", TDBFieldType::iftInteger));
  // The model decides how names are matched. The same lookup on a table without a model gives -1;
  // with an MS SQL Server model it finds ALPHA.
  EXPECT_EQ(tbl.Flds.IndexOf("alpha"), 0);

  TCtrData ctr(&objs);
  // Table and schema names given to the constraint come back in upper case under the default
  // options, matching the case-insensitive lookup above.
  ctr.SetTblName("Orders");
  ctr.SetRefTblName("Customers");
  ctr.SetRefSchema("dbo");
  EXPECT_EQ(ctr.TblName(), "ORDERS");
  EXPECT_EQ(ctr.RefTblName(), "CUSTOMERS");
  EXPECT_EQ(ctr.RefSchema(), "DBO");

  // The option also affects constraints that already exist: ctr was built before the change, yet
  // the next name written to it keeps its case.
  objs.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  ctr.SetTblName("Orders");
  EXPECT_EQ(ctr.TblName(), "Orders");

  TCustomObjs pg;
  pg.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  TCtrData pgCtr(&pg);
  pgCtr.SetTblName("Orders");
  EXPECT_EQ(pgCtr.TblName(), "Orders");
}

TEST(ModelRules, TriggerFindsItsOwner) {
  TCustomObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbInterBase);
  auto tbl = std::make_unique<TTblData>(&objs);
  tbl->SetObjName("T");
  // The raw pointer is taken before the move, because tbl is null afterwards. The list owns the
  // table; the pointer is used for comparison only.
  TTblData* table = tbl.get();
  objs.Tbl.Add("T", std::move(tbl));
  auto viw = std::make_unique<TViwData>(&objs);
  viw->SetObjName("V");
  TViwData* view = viw.get();
  objs.Viw.Add("V", std::move(viw));

  TTrgData trg(&objs);
  // Setting the name is what ties the trigger to its owner: T is found among the tables and V
  // among the views. A name found in neither is kept, with a null owner.
  trg.SetOwnName("T");
  EXPECT_EQ(trg.OwnObj(), table);
  trg.SetOwnName("V");
  EXPECT_EQ(trg.OwnObj(), view);
  trg.SetOwnName("MISSING");
  EXPECT_EQ(trg.OwnObj(), nullptr);
  EXPECT_EQ(trg.OwnName(), "MISSING");

  // The owner reference does not outlive the owner.
  trg.SetOwnName("T");
  // Clearing the list destroys the table while the trigger still refers to it. The reference has
  // to turn null, or the next read would follow a dangling pointer.
  objs.Tbl.Clear();
  EXPECT_EQ(trg.OwnObj(), nullptr);
}

TEST(ModelRules, ASATriggerOwnerIsKeyedByUser) {
  TCustomObjs objs;
  objs.SetDatabaseType(TDatabaseType::dbSybaseASA);
  auto tbl = std::make_unique<TTblData>(&objs);
  TTblData* table = tbl.get();
  // The table gets no name of its own here, so the match can only come from the list key, which is
  // the user, a dot and the name.
  objs.Tbl.Add("DBA.T", std::move(tbl));
  TTrgData trg(&objs);
  // Set before the name, so both halves of the key DBA.T are known when the owner name is
  // assigned.
  trg.SetOwnUser("DBA");
  trg.SetOwnName("T");
  EXPECT_EQ(trg.OwnObj(), table);
}
