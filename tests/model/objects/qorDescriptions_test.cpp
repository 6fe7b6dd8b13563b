// Description statements of every dialect: the InterBase/Firebird forms by
// mode and server version, the COMMENT ON forms, and the MS SQL Server
// extended properties chosen by what the target already holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

using namespace qor;
using enum TDatabaseType;
using enum TIBSQLServerVersionType;
using enum TUpdateDescriptionType;

namespace {

class Descriptions : public ::testing::Test {
 protected:
  // The model takes the object over and the returned pointer is a borrowed one. Schema and name
  // are set before AddObj, so the object is complete when it is filed.
  template <class T>
  T* Add(TObjs& aModel, const std::string& aName, const std::string& aDescription, const std::string& aSchema = "") {
    auto obj = std::make_unique<T>(&aModel);
    obj->SetSchema(aSchema);
    obj->SetObjName(aName);
    obj->SetDescription(aDescription);
    return aModel.AddObj(std::move(obj));
  }
  // The list takes the column over, so the pointer is read before the move. OwnName is copied from
  // the owner at this point and would not follow a later change of the owner's name.
  TFldData* Column(TDbObj* aOwner, TOwnedNamedList<TFldData>& aList, const std::string& aName,
                   const std::string& aDescription) {
    auto fld = std::make_unique<TFldData>(aOwner->Objs(), aOwner);
    fld->SetObjName(aName);
    fld->OwnName = aOwner->ObjName();
    // A column needs a type for MySQL, whose MODIFY COLUMN statement repeats the column's
    // definition next to the comment.
    fld->FieldType = TDBFieldType::iftInteger;
    fld->SetDescription(aDescription);
    TFldData* p = fld.get();
    aList.Add(aName, std::move(fld));
    return p;
  }
  // Can be called on a model that is already filled. DescriptionDef reads these options when it is
  // called, so one set of objects can be rendered for one version and mode after another.
  void InterBase(TIBSQLServerVersionType aVersion, TUpdateDescriptionType aMode) {
    m.SetDatabaseType(dbInterBase);
    m.IBServerOptions().SQLServerVersion = aVersion;
    m.IBServerOptions().IBCompareOptions().UpdateDescriptionMode = aMode;
  }

  TObjs m;
};

TEST_F(Descriptions, InterBaseByModeAndVersion) {
  TTblData* orders = Add<TTblData>(m, "ORDERS", "it's");
  struct Case {
    TIBSQLServerVersionType version;
    TUpdateDescriptionType mode;
    std::string expected;
  } cases[] = {
      {st_FireBird_15, udSysTables,
       "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = \r\n'it''s'\r\nWHERE RDB$RELATION_NAME = 'ORDERS'"},
      {st_InterBase_75, udDescribe, "DESCRIBE TABLE ORDERS\r\n'it''s'"},
      {st_FireBird_15, udComment, "COMMENT ON TABLE ORDERS IS\r\n'it''s'"},
      // Firebird 2.0 and later always comment: 3.0 and 4.0 refuse system
      // table updates, and no Firebird knows DESCRIBE.
      {st_Firebird_20, udSysTables, "COMMENT ON TABLE ORDERS IS\r\n'it''s'"},
      {st_Firebird_25, udDescribe, "COMMENT ON TABLE ORDERS IS\r\n'it''s'"},
      {st_Firebird_30, udSysTables, "COMMENT ON TABLE ORDERS IS\r\n'it''s'"},
      {st_Firebird_40, udDescribe, "COMMENT ON TABLE ORDERS IS\r\n'it''s'"},
      {st_InterBase_2020, udSysTables, "ALTER DESCRIPTION FOR TABLE ORDERS SET\r\n'it''s'"},
      {st_InterBase_2020, udDescribe, "ALTER DESCRIPTION FOR TABLE ORDERS SET\r\n'it''s'"},
  };
  // The mode decides for the older servers only. Firebird 1.5 gives UPDATE or COMMENT ON as the
  // mode says, while InterBase 2020 gives ALTER DESCRIPTION for both modes tried. The quote in
  // "it's" is doubled in each form.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    InterBase(c.version, c.mode);
    EXPECT_EQ(orders->DescriptionDef(), c.expected);
  }
}

TEST_F(Descriptions, InterBaseColumnsParametersAndOtherKinds) {
  TTblData* tbl = Add<TTblData>(m, "T", "");
  TFldData* col = Column(tbl, tbl->Flds, "C", "col");
  TViwData* viw = Add<TViwData>(m, "V", "");
  TFldData* viewCol = Column(viw, viw->Flds, "VC", "vc");
  TPrcData* prc = Add<TPrcData>(m, "P", "");
  TFldData* param = Column(prc, prc->Params, "A", "a");
  TPrcData* fnc = Add<TPrcData>(m, "F", "fn");
  // The same class stands for procedures and functions, and this flag makes the difference. It
  // matters where the dialect has a separate FUNCTION form: Firebird 3.0 writes one, while
  // InterBase 2020 still names F as a procedure.
  fnc->Func = true;
  TFldData* fncParam = Column(fnc, fnc->Params, "X", "x");
  TCltData* clt = Add<TCltData>(m, "UNICODE_CI", "ci");
  TCtrData* ctr = Add<TCtrData>(m, "PK_T", "key */ here");
  TDataBaseObj db(&m);
  db.SetDescription("whole");
  // A column without an owner has no table or routine to be named with, so no statement can be
  // formed for it.
  TFldData loose(&m, nullptr);
  loose.SetObjName("L");
  loose.SetDescription("l");

  InterBase(st_FireBird_15, udSysTables);
  EXPECT_EQ(col->DescriptionDef(),
            "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'col'\r\nWHERE RDB$RELATION_NAME = 'T' AND "
            "RDB$FIELD_NAME = 'C'");
  EXPECT_EQ(param->DescriptionDef(),
            "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'a'\r\nWHERE RDB$PROCEDURE_NAME = 'P' AND "
            "RDB$PARAMETER_NAME = 'A'");
  EXPECT_EQ(ctr->DescriptionDef(), "/* key * / here */");
  EXPECT_EQ(clt->DescriptionDef(), "/* ci */");
  EXPECT_EQ(loose.DescriptionDef(), "");

  InterBase(st_FireBird_15, udDescribe);
  EXPECT_EQ(col->DescriptionDef(), "DESCRIBE FIELD C TABLE T\r\n'col'");
  EXPECT_EQ(viewCol->DescriptionDef(), "DESCRIBE FIELD VC VIEW V\r\n'vc'");
  EXPECT_EQ(param->DescriptionDef(), "DESCRIBE PARAMETER A PROCEDURE P\r\n'a'");
  // The answer for a kind without its own form depends on the mode: the collation had a comment in
  // system table mode and has nothing here.
  EXPECT_EQ(clt->DescriptionDef(), "");
  EXPECT_EQ(db.DescriptionDef(), "");

  InterBase(st_Firebird_30, udComment);
  EXPECT_EQ(col->DescriptionDef(), "COMMENT ON COLUMN T.C IS\r\n'col'");
  EXPECT_EQ(viewCol->DescriptionDef(), "COMMENT ON COLUMN V.VC IS\r\n'vc'");
  EXPECT_EQ(param->DescriptionDef(), "COMMENT ON PARAMETER P.A IS\r\n'a'");
  // The bare PARAMETER form names a procedure's parameter.
  EXPECT_EQ(fncParam->DescriptionDef(), "COMMENT ON FUNCTION PARAMETER F.X IS\r\n'x'");
  EXPECT_EQ(fnc->DescriptionDef(), "COMMENT ON FUNCTION F IS\r\n'fn'");
  EXPECT_EQ(clt->DescriptionDef(), "COMMENT ON COLLATION UNICODE_CI IS\r\n'ci'");
  EXPECT_EQ(db.DescriptionDef(), "COMMENT ON DATABASE IS\r\n'whole'");
  // Under COMMENT ON the constraint gives an empty text, while the system table mode above and
  // InterBase 2020 below give the SQL comment.
  EXPECT_EQ(ctr->DescriptionDef(), "");

  InterBase(st_InterBase_2020, udSysTables);
  EXPECT_EQ(col->DescriptionDef(), "ALTER DESCRIPTION FOR COLUMN T.C SET\r\n'col'");
  EXPECT_EQ(param->DescriptionDef(), "ALTER DESCRIPTION FOR PARAMETER P.A SET\r\n'a'");
  EXPECT_EQ(fnc->DescriptionDef(), "ALTER DESCRIPTION FOR PROCEDURE F SET\r\n'fn'");
  EXPECT_EQ(db.DescriptionDef(), "ALTER DESCRIPTION FOR DATABASE SET\r\n'whole'");
  EXPECT_EQ(ctr->DescriptionDef(), "/* key * / here */");

  // Without descriptions in the compare set, and for an excluded object, nothing.
  m.SetCompareObjects(TCmpObjSetType::All() - TCmpObjSetType{TCmpObjType::coDescription});
  EXPECT_EQ(col->DescriptionDef(), "");
  // The full set is put back first, so that the empty result that follows can come from
  // CompExclude alone.
  m.SetCompareObjects(TCmpObjSetType::All());
  col->CompExclude = true;
  EXPECT_EQ(col->DescriptionDef(), "");
}

TEST_F(Descriptions, SybaseASAMySQLAndOracle) {
  TTblData* tbl = Add<TTblData>(m, "T", "it's", "S");
  TFldData* col = Column(tbl, tbl->Flds, "C", "c\\d");
  TViwData* viw = Add<TViwData>(m, "V", "");
  TFldData* viewCol = Column(viw, viw->Flds, "VC", "vc");
  TPrcData* prc = Add<TPrcData>(m, "P", "proc");
  TFldData* param = Column(prc, prc->Params, "A", "a");
  TExcData* exc = Add<TExcData>(m, "E", "e");
  TTrgData* trg = Add<TTrgData>(m, "TR", "t");
  trg->SetOwnName("T");

  m.SetDatabaseType(dbSybaseASA);
  // Owned objects are named with their owner ("DBA" when none is set).
  tbl->SetOwnUser("U");
  // The table's schema S is not used here: Sybase ASA names it by its owner U. The procedure, with
  // no owner set, falls back to DBA.
  EXPECT_EQ(tbl->DescriptionDef(), "COMMENT ON TABLE U.T IS\r\n'it''s'");
  EXPECT_EQ(prc->DescriptionDef(), "COMMENT ON PROCEDURE DBA.P IS\r\n'proc'");
  EXPECT_EQ(col->DescriptionDef(), "COMMENT ON COLUMN U.T.C IS\r\n'c\\d'");
  EXPECT_EQ(trg->DescriptionDef(), "COMMENT ON TRIGGER DBA.T.TR IS\r\n't'");
  // An empty description still gives a statement, with '' as its text. DB2 does the same for this
  // view further down.
  EXPECT_EQ(viw->DescriptionDef(), "COMMENT ON VIEW DBA.V IS\r\n''");
  // With the owner cleared, the names that Oracle and DB2 give below come from the schema S.
  tbl->SetOwnUser({});
  // COMMENT ON has no form for routine parameters.
  EXPECT_EQ(param->DescriptionDef(), "");
  EXPECT_EQ(exc->DescriptionDef(), "");

  m.SetDatabaseType(dbMySQL);
  // MySQL escapes the quote with a backslash where the other dialects double it. For the same
  // reason the backslash in the column's description below is doubled, though Sybase ASA, Oracle
  // and DB2 leave it as written.
  EXPECT_EQ(tbl->DescriptionDef(), "ALTER TABLE T COMMENT = 'it\\'s'");
  // MODIFY COLUMN sets the whole column definition, so the type has to be repeated or the
  // statement would not be complete. The expected text takes it from TypeDef and does not depend
  // on how an integer is spelled.
  EXPECT_EQ(col->DescriptionDef(), "ALTER TABLE T MODIFY COLUMN C " + col->TypeDef() + " COMMENT 'c\\\\d'");
  // ALTER TABLE reaches neither a routine's parameters nor a view's columns.
  EXPECT_EQ(param->DescriptionDef(), "");
  EXPECT_EQ(viewCol->DescriptionDef(), "");
  EXPECT_EQ(prc->DescriptionDef(), "");

  m.SetDatabaseType(dbOracle);
  EXPECT_EQ(exc->DescriptionDef(), "/* COMMENT ON... */");
  EXPECT_EQ(tbl->DescriptionDef(), "COMMENT ON TABLE S.T IS\r\n'it''s'");
  EXPECT_EQ(col->DescriptionDef(), "COMMENT ON COLUMN S.T.C IS\r\n'c\\d'");
  // The trigger was added without a schema. The S in front comes from table T, which its owner
  // name leads to.
  EXPECT_EQ(trg->DescriptionDef(), "COMMENT ON TRIGGER S.T.TR IS\r\n't'");
  EXPECT_EQ(param->DescriptionDef(), "");

  m.SetDatabaseType(dbDB2);
  // Views are commented on as tables.
  EXPECT_EQ(tbl->DescriptionDef(), "COMMENT ON TABLE S.T IS 'it''s'");
  EXPECT_EQ(col->DescriptionDef(), "COMMENT ON COLUMN S.T.C IS 'c\\d'");
  EXPECT_EQ(viw->DescriptionDef(), "COMMENT ON TABLE V IS ''");
  EXPECT_EQ(param->DescriptionDef(), "");
  m.SetDatabaseType(dbSybaseASE);
  EXPECT_EQ(tbl->DescriptionDef(), "");
}

TEST_F(Descriptions, MSSQLExtendedProperties) {
  m.SetDatabaseType(dbMSSQL);
  m.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
  TTblData* t1 = Add<TTblData>(m, "T1", "");
  TFldData* col = Column(t1, t1->Flds, "C1", "it's");
  // The schema is set after the table was filed and still appears as the level 0 name, since the
  // levels are read when the text is asked for.
  t1->SetSchema("dbo");
  const std::string add =
      "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'it''s', @level0type=N'SCHEMA', "
      "@level0name=N'dbo', @level1type=N'TABLE', @level1name=N'T1', @level2type=N'COLUMN', @level2name=N'C1'";
  EXPECT_EQ(col->DescriptionDef(), add);
  m.MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel = 80;
  // "exec sys." is nine characters long, so substr(9) leaves the procedure name and its arguments,
  // and the expected call differs in the dbo prefix alone. The compatibility level of 80 brings
  // this about although the server version is still 2005.
  EXPECT_EQ(col->DescriptionDef(), "exec dbo." + add.substr(9));
  m.MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel = 100;
  EXPECT_EQ(col->DescriptionDef(), add);

  TTrgData* trg = Add<TTrgData>(m, "TR", "t");
  // With no schema and no table the trigger is named at level 0 itself, and no further level
  // follows.
  EXPECT_EQ(trg->DescriptionDef(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N't', @level0type=N'TRIGGER', "
            "@level0name=N'TR'");
  Add<TViwData>(m, "V", "", "dbo");
  TIdxData* idx = Add<TIdxData>(m, "IX", "i", "dbo");
  // The index knows its owner by name only. The name leads to the view added above, and that makes
  // the level 1 type VIEW; for a table it would have to be TABLE.
  idx->TblName = "V";
  EXPECT_EQ(idx->DescriptionDef(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'i', @level0type=N'SCHEMA', "
            "@level0name=N'dbo', @level1type=N'VIEW', @level1name=N'V', @level2type=N'INDEX', @level2name=N'IX'");
  // A table without a schema has no level 0 name: no statement.
  EXPECT_EQ(Add<TTblData>(m, "NOSCHEMA", "x")->DescriptionDef(), "");

  // The server version alone rules the statement out here: the compatibility level is still at
  // 100, for which the same column gave one above.
  m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
  EXPECT_EQ(col->DescriptionDef(), "");
}

// A master object rendering for the target: the procedure follows what the
// target holds and what the script has written so far.
TEST_F(Descriptions, MSSQLAddUpdateDropAndNeverTwice) {
  TObjs target;
  TCustomSQLExec exec;
  for (TObjs* model : {&m, &target}) {
    model->SetDatabaseType(dbMSSQL);
    model->MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
    model->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
    model->SetSQLExec(&exec);
  }
  m.SetLinkedObjs(&target);
  target.SetLinkedObjs(&m);
  m.SetGenTargetDef(true);
  // The comparison leads from either side to the other, so both pointers are set. An object left
  // unpaired, like column C4 below, counts as new in the target.
  auto pair = [](TDbObj* a, TDbObj* b) {
    a->SetRefObj(b);
    b->SetRefObj(a);
  };
  TTblData* mt = Add<TTblData>(m, "T1", "", "dbo");
  TTblData* tt = Add<TTblData>(target, "T1", "", "dbo");
  pair(mt, tt);
  TFldData* changed = Column(mt, mt->Flds, "C1", "new");
  pair(changed, Column(tt, tt->Flds, "C1", "old"));
  TFldData* cleared = Column(mt, mt->Flds, "C2", "");
  pair(cleared, Column(tt, tt->Flds, "C2", "gone"));
  TFldData* same = Column(mt, mt->Flds, "C3", "kept");
  pair(same, Column(tt, tt->Flds, "C3", "kept"));
  TFldData* fresh = Column(mt, mt->Flds, "C4", "first");
  // Parameters are not paired: the routine's counterpart leads to them.
  TPrcData* mp = Add<TPrcData>(m, "P", "", "dbo");
  TPrcData* tp = Add<TPrcData>(target, "P", "", "dbo");
  pair(mp, tp);
  TFldData* param = Column(mp, mp->Params, "@A", "par");
  // The target's parameter is not paired with the master's, yet its text "was" is what turns the
  // statement for @A into an update: it is found by name in the paired routine.
  Column(tp, tp->Params, "@A", "was");

  const std::string levels = ", @level0type=N'SCHEMA', @level0name=N'dbo', @level1type=N'TABLE', @level1name=N'T1', "
                             "@level2type=N'COLUMN', @level2name=N'";
  // The pair of texts chooses the procedure. "old" against "new" updates, "gone" against an empty
  // text drops and so has no @value, equal texts give nothing, and a column without a counterpart
  // adds.
  EXPECT_EQ(changed->DescriptionDef(),
            "exec sys.sp_updateextendedproperty @name=N'MS_Description', @value=N'new'" + levels + "C1'");
  EXPECT_EQ(cleared->DescriptionDef(), "exec sys.sp_dropextendedproperty @name=N'MS_Description'" + levels + "C2'");
  EXPECT_EQ(same->DescriptionDef(), "");
  EXPECT_EQ(fresh->DescriptionDef(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'first'" + levels + "C4'");
  EXPECT_EQ(param->DescriptionDef(),
            "exec sys.sp_updateextendedproperty @name=N'MS_Description', @value=N'par', @level0type=N'SCHEMA', "
            "@level0name=N'dbo', @level1type=N'PROCEDURE', @level1name=N'P', @level2type=N'PARAMETER', "
            "@level2name=N'@A'");

  // Added once, a description is not added again; what the script added
  // is there to update.
  exec.AddDescription(fresh);
  exec.AddDescription(fresh);
  exec.AddDescription(param);
  exec.AddDescription(param);
  // Four calls leave two statements, one for C4 and one for @A: the second call finds that the
  // script already holds the same description.
  EXPECT_EQ(exec.StatementsCount(), 2);
  fresh->SetDescription("second");
  // The target had no C4 at first, but the script has added its description by now. Another add
  // would fail on the existing property, so the changed text goes out as an update.
  EXPECT_EQ(fresh->DescriptionDef(),
            "exec sys.sp_updateextendedproperty @name=N'MS_Description', @value=N'second'" + levels + "C4'");

  // A table created again by the script has lost its properties.
  exec.Add("DROP TABLE dbo.T1", TStatType::stStatement, "T1", TDbObject::dboTable, TDbOperation::odbDrop);
  EXPECT_EQ(changed->DescriptionDef(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'new'" + levels + "C1'");
  // The dropped table took the old text of C2 with it. Nothing is left to remove, so the drop
  // procedure asked for earlier must not be written.
  EXPECT_EQ(cleared->DescriptionDef(), "");

  // Outside a comparison every description is new.
  m.SetGenTargetDef(false);
  // The column is still paired with one of the same text. With GenTargetDef off that counterpart
  // is not looked at, so the text that gave nothing before is now added.
  EXPECT_EQ(same->DescriptionDef(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'kept'" + levels + "C3'");
  // The fixture's model outlives the local target, so the link is cut before the target is
  // destroyed.
  m.SetLinkedObjs(nullptr);
}

TEST_F(Descriptions, PostgreSQLComments) {
  TTblData* tbl = Add<TTblData>(m, "T", "it's", "s");
  TFldData* col = Column(tbl, tbl->Flds, "c", "C:\\x");
  TCtrData* ctr = Add<TCtrData>(m, "PK_T", "key", "s");
  ctr->SetTblName("T");
  TTrgData* trg = Add<TTrgData>(m, "tr", "t", "s");
  trg->SetOwnName("T");
  TPrcData* prc = Add<TPrcData>(m, "f", "fn", "s");
  prc->Func = true;
  Column(prc, prc->Params, "a", "");
  // Set so that the function has a return type which could slip into the text. The expected
  // statement ends right after the argument list.
  prc->RetValue = "integer";
  TDmnData* dmn = Add<TDmnData>(m, "d", "dm", "s");
  TViwData* viw = Add<TViwData>(m, "V", "v");
  TFldData* viewCol = Column(viw, viw->Flds, "VC", "vc");
  m.SetDatabaseType(dbPostgreSQL);

  // Names with capitals are quoted because PostgreSQL folds unquoted ones to lower case. The
  // lower-case schema s goes without quotes.
  EXPECT_EQ(ctr->DescriptionDef(), "COMMENT ON CONSTRAINT \"PK_T\" ON s.\"T\" IS 'key'");
  EXPECT_EQ(tbl->DescriptionDef(), "COMMENT ON TABLE s.\"T\" IS 'it''s'");
  // Backslashes stay as written (standard_conforming_strings).
  EXPECT_EQ(col->DescriptionDef(), "COMMENT ON COLUMN s.\"T\".c IS 'C:\\x'");
  EXPECT_EQ(trg->DescriptionDef(), "COMMENT ON TRIGGER tr ON s.\"T\" IS 't'");
  // The argument list names the function; COMMENT ON takes no RETURNS clause.
  EXPECT_EQ(prc->DescriptionDef(), "COMMENT ON FUNCTION s.f(a " + prc->Params[0]->FieldTypeDef() + ") IS 'fn'");
  EXPECT_EQ(viw->DescriptionDef(), "COMMENT ON VIEW \"V\" IS 'v'");
  // A view's column is commented on as a table's is.
  EXPECT_EQ(viewCol->DescriptionDef(), "COMMENT ON COLUMN \"V\".\"VC\" IS 'vc'");
  // An unnamed constraint goes by the name the server gave it.
  auto unnamed = std::make_unique<TCtrData>(&m);
  unnamed->SetSchema("s");
  unnamed->SetTblName("T");
  // No object name is set, so the system name takes its place in the statement. It holds a capital
  // T and is quoted like any other such name.
  unnamed->SetSysName("T_pkey");
  unnamed->SetDescription("key");
  EXPECT_EQ(unnamed->DescriptionDef(), "COMMENT ON CONSTRAINT \"T_pkey\" ON s.\"T\" IS 'key'");
  EXPECT_EQ(dmn->DescriptionDef(), "COMMENT ON DOMAIN s.d IS 'dm'");
  // A user type is no domain.
  dmn->PGOptions = std::make_unique<TPGTypeOptions>(dmn);
  // The flag turns the same object from a domain into a type. The name and the text stay, and just
  // the keyword changes from DOMAIN to TYPE.
  dmn->PGOptions->PGType = true;
  EXPECT_EQ(dmn->DescriptionDef(), "COMMENT ON TYPE s.d IS 'dm'");
}

}  // namespace
