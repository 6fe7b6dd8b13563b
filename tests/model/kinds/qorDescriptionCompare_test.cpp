// Descriptions in update scripts: MS SQL Server extended properties added,
// updated or dropped as the target holds them and never written twice, and
// Firebird descriptions as COMMENT ON, Oracle's view comments as a table's,
// and a view read without its text (an OLE DB catalog) never written.
#include <memory>
#include <string>
#include <vector>

#include "access/qorCompareFixture.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {
namespace {

using enum TDatabaseType;

class DescriptionCompare : public CompareFixture {
 protected:
  TFldData* Column(TTblData* aTable, const std::string& aName, const std::string& aDescription) {
    auto f = std::make_unique<TFldData>(aTable->Objs(), aTable);
    f->SetObjName(aName);
    f->OwnName = aTable->ObjName();
    f->FieldType = TDBFieldType::iftInteger;
    f->SetDescription(aDescription);
    TFldData* p = f.get();
    aTable->Flds.Add(aName, std::move(f));
    return p;
  }
  TPrcData* Procedure(TCustomObjs& aModel, const std::string& aBody, const std::string& aParamDescription) {
    TPrcData* p = Add<TPrcData>(aModel, "P", "DBO");
    p->SetBody(aBody);
    auto f = std::make_unique<TFldData>(&aModel, p);
    f->SetObjName("@A");
    f->OwnName = p->ObjName();
    f->FieldType = TDBFieldType::iftInteger;
    f->SetDescription(aParamDescription);
    p->Params.Add("@A", std::move(f));
    return p;
  }
  // The texts of the description statements, in script order.
  std::vector<std::string> DescriptionStatements() const {
    std::vector<std::string> out;
    for (const auto& st : exec->StatSeq)
      if (st->Operation == TDbOperation::odbDescription) out.push_back(JoinLines(st->Text()));
    return out;
  }
};

TEST_F(DescriptionCompare, MSSQLColumnsAddedUpdatedAndDropped) {
  Wire(dbMSSQL);
  for (TCustomObjs* model : {&M(), &Tg()})
    model->MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
  TTblData* mt = Add<TTblData>(M(), "T1", "DBO");
  TTblData* tt = Add<TTblData>(Tg(), "T1", "DBO");
  Column(mt, "C1", "new");
  Column(tt, "C1", "old");
  Column(mt, "C2", "");
  Column(tt, "C2", "gone");
  Column(mt, "C3", "kept");
  Column(tt, "C3", "kept");
  Column(mt, "C4", "first");
  ComparePasses();
  // The default schema is written as the server spells it.
  const std::string levels = ", @level0type=N'SCHEMA', @level0name=N'dbo', @level1type=N'TABLE', @level1name=N'T1', "
                             "@level2type=N'COLUMN', @level2name=N'";
  EXPECT_EQ(DescriptionStatements(),
            (std::vector<std::string>{
                "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'first'" + levels + "C4'",
                "exec sys.sp_updateextendedproperty @name=N'MS_Description', @value=N'new'" + levels + "C1'",
                "exec sys.sp_dropextendedproperty @name=N'MS_Description'" + levels + "C2'"}));
}

TEST_F(DescriptionCompare, MSSQLAlteredRoutineWritesEachParameterDescriptionOnce) {
  Wire(dbMSSQL);
  for (TCustomObjs* model : {&M(), &Tg()})
    model->MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
  Procedure(M(), "AS\r\nBEGIN\r\n  RETURN 2\r\nEND", "new");
  Procedure(Tg(), "AS\r\nBEGIN\r\n  RETURN 1\r\nEND", "old");
  ComparePasses();
  EXPECT_EQ(DescriptionStatements(),
            std::vector<std::string>{
                "exec sys.sp_updateextendedproperty @name=N'MS_Description', @value=N'new', @level0type=N'SCHEMA', "
                "@level0name=N'dbo', @level1type=N'PROCEDURE', @level1name=N'P', @level2type=N'PARAMETER', "
                "@level2name=N'@A'"});

  // An unchanged description is not written at all.
  M().Clear();
  Tg().Clear();
  Procedure(M(), "AS\r\nBEGIN\r\n  RETURN 2\r\nEND", "same");
  Procedure(Tg(), "AS\r\nBEGIN\r\n  RETURN 1\r\nEND", "same");
  ComparePasses();
  EXPECT_EQ(DescriptionStatements(), std::vector<std::string>{});
}

TEST_F(DescriptionCompare, Firebird3CommentsWhateverTheMode) {
  Wire(dbInterBase);
  cmp.IBCompareOptions().UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  Tg().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  TTblData* mt = Add<TTblData>(M(), "T1");
  mt->SetDescription("People");
  Column(mt, "C1", "Number");
  TTblData* tt = Add<TTblData>(Tg(), "T1");
  Column(tt, "C1", "");
  ComparePasses();
  EXPECT_EQ(DescriptionStatements(), (std::vector<std::string>{"COMMENT ON TABLE T1 IS\r\n'People'",
                                                               "COMMENT ON COLUMN T1.C1 IS\r\n'Number'"}));
}

// The server has no COMMENT ON VIEW: a view's comment is set as a table's.
TEST_F(DescriptionCompare, OracleViewCommentIsWrittenAsATables) {
  Wire(dbOracle);
  TViwData* v = Add<TViwData>(M(), "V_EMP");
  v->SetBody("SELECT 1 AS ONE FROM DUAL");
  v->SetDescription("Employees seen");
  ComparePasses();
  EXPECT_EQ(DescriptionStatements(), (std::vector<std::string>{"COMMENT ON TABLE V_EMP IS\r\n'Employees seen'"}));
}

// A view known by its name alone has nothing to be made from: the update
// names it in a comment and a warning, and holds no CREATE VIEW.
TEST_F(DescriptionCompare, AViewWithoutItsTextIsNamedNeverCreated) {
  Wire(dbPostgreSQL);
  Add<TViwData>(M(), "v_items");
  const std::string script = ComparePasses();
  EXPECT_EQ(script.find("CREATE VIEW"), std::string::npos) << script;
  EXPECT_NE(script.find("View v_items is not created: its text was not read"), std::string::npos) << script;
}

}  // namespace
}  // namespace qor
